// The school map menu over fixture layouts and place records: which windows it builds, which rows
// the cursor may rest on or decide, the markers and their shared clones, the way down to a floor
// and back, the changing-room question, cancelling, and a chosen place reaching the field; and the
// demo set's layouts leading to the changing room.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataLoadTestSupport.h"
#include "DemoDataSet.h"
#include "DemoDataTables.h"
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "LayoutFromDescription.h"
#include "../../core/SmallModeTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "core/smallmode/GameModeSchoolMap.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"
#include "data/story/SchoolMapData.h"
#include "field/world/FMWorld.h"
#include "field/schoolmap/SchoolMapIcon.h"
#include "field/schoolmap/SchoolMapMenuController.h"
#include "field/schoolmap/SchoolMapPlaceWindow.h"
#include "field/schoolmap/SchoolMapTopSelect.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/CommonDialogWindow.h"

using namespace modetest;

namespace {

constexpr float kSchoolMapDt = 1.0f / 60.0f;
constexpr int32_t kGateEvent = 50;

// Records: three areas (0 the building, 1 facilities, 2 an area without places); the building
// lists floor 4 (rooms 5 and 6) and place 7; the facilities list the gated place 3, place 8 and
// the changing room 26. Places 9 to 25, 27 and 28 belong to nobody.
struct SchoolMapFixture {
    std::map<int32_t, int32_t> links = {{3, 13}, {5, 10}, {6, 11}, {7, 12}, {8, 14}};
    std::set<int32_t> mapsWithPeople;
    std::set<int32_t> mapsWithEvents;
    std::set<int32_t> placesWithLinkEvents;
    int32_t timeZone = 0;
};
SchoolMapFixture g_school;

std::vector<SchoolMapEntry> schoolMapRecords() {
    std::vector<SchoolMapEntry> records(29);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].parent = 99;
    records[0].parent = records[1].parent = records[2].parent = -1;
    records[4].parent = records[7].parent = 0;
    records[5].parent = records[6].parent = 4;
    records[3].parent = records[8].parent = records[26].parent = 1;
    records[3].ev_begin = kGateEvent;
    records[8].time_zone[2] = 1;  // closed in the afternoon
    return records;
}

std::vector<std::string> numbered(const char* pattern, int32_t first, int32_t count) {
    std::vector<std::string> names;
    char name[48];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, pattern, int(first + i));
        names.push_back(name);
    }
    return names;
}

void addPanes(layoutfile::LayoutDescription& layout, const std::vector<std::string>& names, const char* parent = "") {
    for (const std::string& name : names) {
        layout.panes.push_back({name, uint8_t(name.rfind("Txt_", 0) == 0 ? 2 : 0), false});
        if (*parent != '\0')
            layout.parents.emplace_back(name, parent);
    }
}

void addTags(layoutfile::LayoutDescription& layout, const std::vector<std::string>& names, const char* pane,
             uint16_t frames) {
    for (const std::string& name : names)
        layout.animationTags.push_back({name, 0, frames, {pane}});
}

// The rows of a list: the frame, selected mark and cursor panes from the picture base, the
// switch panes from the switch base.
void addListRows(layoutfile::LayoutDescription& layout, const char* switchPattern, int32_t switchBase,
                 int32_t pictureBase, int32_t rows) {
    addPanes(layout, numbered(switchPattern, switchBase, rows));
    for (const char* pattern : {"pic_select_l_%02d", "pic_selected_%02d", "cursor_%02d"})
        addPanes(layout, numbered(pattern, pictureBase, rows));
}

void registerSchoolMapLayouts() {
    layoutfile::LayoutDescription map;
    addPanes(map, {"Root_school_map", "Txt_msg_00", "Top_pic", "Select_00_pic", "Select_01_pic", "Select_00_00_pic"});
    addListRows(map, "Swt_menu_pic_%02d", 0, 0, 3);
    addPanes(map, numbered("Top_menu_%02d", 0, 3));
    addPanes(map, numbered("Pos_add_m_%02d", 0, 3));
    addListRows(map, "Swt_select_pic_%02d", 0, 3, 2);   // the building
    addListRows(map, "Swt_select_pic_%02d", 4, 7, 3);   // facilities
    addListRows(map, "Swt_select_pic_%02d", 9, 12, 2);  // the building's first floor
    addPanes(map, numbered("Select_00_%02d", 0, 2));
    addPanes(map, numbered("Select_01_%02d", 0, 3));
    addPanes(map, numbered("Select_00_00_%02d", 0, 2));
    addPanes(map, numbered("Pos_add_s_00_%02d", 0, 2));
    addPanes(map, numbered("Pos_add_s_01_%02d", 0, 3));
    addPanes(map, numbered("Pos_add_s_00_00_%02d", 0, 2));
    addTags(map, {"Tag_school_map_in", "Tag_school_map_out"}, "Root_school_map", 10);
    addTags(map,
            {"Tag_1st_sele_in", "Tag_1st_select", "Tag_1st_school_map", "Tag_1st_school_map_01",
             "Tag_1st_sele_enter_00", "Tag_1st_sele_enter"},
            "Top_pic", 6);
    for (const char* kind : {"sclhouse", "facility"})
        for (const char* pattern : {"Tag_2nd_%s", "Tag_2nd_%s_sele_enter", "Tag_2nd_%s_select", "Tag_2nd_%s_out"}) {
            char name[48];
            std::snprintf(name, sizeof name, pattern, kind);
            addTags(map, {name}, kind[0] == 's' ? "Select_00_pic" : "Select_01_pic", 6);
        }
    addTags(map, {"Tag_2nd_sclhouse_sele_enter_00", "Tag_2nd_sclhouse_sele_enter_01", "Tag_2nd_facility_00"},
            "Select_00_pic", 6);
    addTags(map,
            {"Tag_3rd_sclhouse_00", "Tag_3rd_sclhouse_00_sele_in", "Tag_3rd_sclhouse_00_select",
             "Tag_3rd_sclhouse_00_out"},
            "Select_00_00_pic", 6);
    layoutfile::cacheLayoutDescription(SchoolMapMenuController::kLayoutName, map);

    layoutfile::LayoutDescription markers;
    addPanes(markers, {"Root_school_map_add", "Root_sclmap_add_m", "Root_sclmap_add_s"});
    addPanes(markers, numbered("scl_map_icn_m_%02d", 0, 4), "Root_sclmap_add_m");
    addPanes(markers, numbered("scl_map_icn_s_%02d", 0, 4), "Root_sclmap_add_s");
    addTags(markers, {"Tag_schoolmap_add_m_in", "Tag_schoolmap_add_m_out"}, "Root_sclmap_add_m", 5);
    addTags(markers, {"Tag_schoolmap_add_s_in", "Tag_schoolmap_add_s_out"}, "Root_sclmap_add_s", 5);
    layoutfile::cacheLayoutDescription(SchoolMapMenuController::kMarkerLayoutName, markers);
}

class SchoolMapMenuTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        g_school = SchoolMapFixture();
        UserDataEvent::reset();
        SchoolMapData::getInstance()->setEntries(schoolMapRecords());
        SchoolMapData::Services services;
        services.eventExecCount = &UserDataEvent::getExecCount;
        services.timeZone = []() { return g_school.timeZone; };
        services.linkedFieldMap = [](int32_t index, int32_t* map) {
            const auto found = g_school.links.find(index);
            if (found == g_school.links.end())
                return false;
            *map = found->second;
            return true;
        };
        services.mapHasPeople = [](int32_t map) { return g_school.mapsWithPeople.count(map) != 0; };
        services.placeHasLinkEvent = [](int32_t index) { return g_school.placesWithLinkEvents.count(index) != 0; };
        services.mapHasNpcEvent = [](int32_t map) { return g_school.mapsWithEvents.count(map) != 0; };
        SchoolMapData::setServices(services);
        registerSchoolMapLayouts();
        m_world = std::make_unique<FMWorld>();
        m_world->setMapNo(40);
    }
    void TearDown() override {
        m_menu.reset();
        m_world.reset();
        SchoolMapData::setServices({});
        SchoolMapData::releaseInstance();
        UserDataEvent::reset();
        SchoolMapMenu::setFactory(nullptr);
        SmallModeTest::TearDown();
    }

    SchoolMapMenuController& open() {
        m_menu = std::make_unique<SchoolMapMenuController>();
        m_menu->start();
        return *m_menu;
    }
    void step(std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        m_menu->update(kSchoolMapDt);
    }
    // Runs idle frames until the menu waits in mode, or fails after a second.
    void settleIn(int32_t mode) {
        for (int i = 0; i < 60 && m_menu->getMode() != mode; ++i)
            step();
        ASSERT_EQ(m_menu->getMode(), mode);
    }
    // One press (held one frame, released the next) and the modes entered until the menu waits
    // in expected.
    std::vector<int32_t> press(const char* key, int32_t expected) {
        std::vector<int32_t> modes;
        step({key});
        for (int i = 0; i < 60; ++i) {
            if (modes.empty() || modes.back() != m_menu->getMode())
                modes.push_back(m_menu->getMode());
            if (m_menu->getMode() == expected && i > 0)
                break;
            step();
        }
        EXPECT_EQ(m_menu->getMode(), expected) << "after " << key;
        return modes;
    }

    std::unique_ptr<FMWorld> m_world;
    std::unique_ptr<SchoolMapMenuController> m_menu;
};

bool paneShown(const ambrix::AXLayout* layout, const char* name) {
    const vxgl::scl::CPaneBase* pane = layout->findPane(name);
    return pane != nullptr && pane->isVisible();
}

std::string schoolMapCursorOf(int32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "cursor_%02d", int(number));
    return name;
}

std::vector<bool> iconsOf(const SchoolMapIcon* marker) {
    std::vector<bool> icons;
    for (int32_t n = 0; n < SchoolMapIcon::kIconCount; ++n)
        icons.push_back(marker->getIconPane(n) != nullptr && marker->getIconPane(n)->isVisible());
    return icons;
}

} // namespace

TEST_F(SchoolMapMenuTest, WindowsFollowThePlaceTreeAndMarksSumUpwards) {
    g_school.mapsWithPeople = {10};  // room 5, on the building's first floor
    g_school.mapsWithEvents = {12};  // place 7, in the building
    SchoolMapMenuController& menu = open();
    // The building, its first floor and the facilities; the third area lists nothing.
    ASSERT_EQ(menu.getPlaceWindows().size(), size_t(3));
    SchoolMapPlaceWindow* building = menu.findWindowOf(0);
    SchoolMapPlaceWindow* floor = menu.findWindowOf(4);
    SchoolMapPlaceWindow* facilities = menu.findWindowOf(1);
    ASSERT_TRUE(building != nullptr && floor != nullptr && facilities != nullptr);
    EXPECT_EQ(menu.findWindowOf(2), nullptr);
    EXPECT_FALSE(building->isFloor());
    EXPECT_EQ(floor->getKind(), 0);
    EXPECT_EQ(floor->getFloor(), 0);
    EXPECT_EQ(facilities->getKind(), 1);
    EXPECT_EQ(building->getRows(), (std::vector<int32_t>{4, 7}));

    // The floor's person mark reaches the building's row of the floor and the top row of the
    // building; the building's own event mark reaches the top row too.
    EXPECT_TRUE(floor->getPersonFlag());
    EXPECT_TRUE(building->getPersonFlag());
    EXPECT_TRUE(building->getEventFlag());
    const std::vector<SchoolMapIcon*>& top = menu.getTopSelect()->getMarks();
    ASSERT_EQ(top.size(), size_t(1)) << "only the building has something to show";
    EXPECT_EQ(top[0]->getRecordIndex(), 0);
    EXPECT_EQ(top[0]->getParentKind(), -1);
    EXPECT_EQ(iconsOf(top[0]), (std::vector<bool>{false, false, true, true}));
}

TEST_F(SchoolMapMenuTest, RowsAreDecidableOnlyWhenOpenAndNotTheCurrentMap) {
    m_world->setMapNo(11);  // room 6 is where the player stands
    SchoolMapMenuController& menu = open();
    const SchoolMapPlaceWindow* floor = menu.findWindowOf(4);
    const SchoolMapPlaceWindow* facilities = menu.findWindowOf(1);
    ASSERT_TRUE(floor != nullptr && facilities != nullptr);
    EXPECT_TRUE(floor->getCursor()->isCellDecidable(0, 0)) << "room 5";
    EXPECT_TRUE(floor->getCursor()->isCellEnabled(0, 1)) << "room 6 is listed";
    EXPECT_FALSE(floor->getCursor()->isCellDecidable(0, 1)) << "but is the current map";
    EXPECT_TRUE(paneShown(menu.getLayout(), "Select_00_00_01"));

    // The gated place is hidden and skipped until its begin event has run once.
    EXPECT_FALSE(facilities->getCursor()->isCellEnabled(0, 0));
    EXPECT_FALSE(paneShown(menu.getLayout(), "Select_01_00"));
    EXPECT_EQ(facilities->getCursorRow(), 1) << "the cursor does not start on the hidden row";
    EXPECT_TRUE(facilities->getCursor()->isCellEnabled(0, 2)) << "the changing room, open";

    // Afternoon: place 8 closes (listed, undecidable); the gate event has run, so place 3 shows.
    g_school.timeZone = 2;
    ASSERT_TRUE(UserDataEvent::setExecuted(kGateEvent, true, 0));
    SchoolMapMenuController& again = open();
    const SchoolMapPlaceWindow* later = again.findWindowOf(1);
    EXPECT_TRUE(later->getCursor()->isCellDecidable(0, 0)) << "place 3";
    EXPECT_TRUE(paneShown(again.getLayout(), "Select_01_00"));
    EXPECT_TRUE(later->getCursor()->isCellEnabled(0, 1));
    EXPECT_FALSE(later->getCursor()->isCellDecidable(0, 1)) << "place 8, closed";
}

TEST_F(SchoolMapMenuTest, AClosedRowThatIsTheCurrentMapShowsOnlyTheHereMark) {
    m_world->setMapNo(14);  // place 8
    g_school.timeZone = 2;  // place 8 closed
    g_school.mapsWithPeople = {14};
    SchoolMapMenuController& menu = open();
    const SchoolMapPlaceWindow* facilities = menu.findWindowOf(1);
    ASSERT_NE(facilities, nullptr);
    const SchoolMapIcon* marker = nullptr;
    for (const SchoolMapIcon* candidate : facilities->getMarkers())
        if (candidate != nullptr && candidate->getRecordIndex() == 8)
            marker = candidate;
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(iconsOf(marker), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(facilities->getHereFlag());
    EXPECT_FALSE(facilities->getPersonFlag()) << "a closed place has no person mark";
}

TEST_F(SchoolMapMenuTest, MarkersOfOnePlaceShareOneClone) {
    g_school.mapsWithPeople = {12};  // place 7: its row of the building window has a marker
    SchoolMapMenuController& menu = open();
    // The building window adds its row markers twice (its second row has no window below).
    std::vector<const SchoolMapIcon*> ofPlace7;
    for (const SchoolMapIcon* marker : menu.findWindowOf(0)->getMarkers())
        if (marker != nullptr && marker->getRecordIndex() == 7)
            ofPlace7.push_back(marker);
    ASSERT_EQ(ofPlace7.size(), size_t(2));
    EXPECT_TRUE(ofPlace7[0]->madeClone());
    EXPECT_FALSE(ofPlace7[1]->madeClone());
    EXPECT_EQ(ofPlace7[0]->getRoot(), ofPlace7[1]->getRoot());
    EXPECT_NE(ofPlace7[0]->getRoot(), menu.getMarkerLayout()->findPane("Root_sclmap_add_s"));
    EXPECT_NE(ofPlace7[1]->getIconPane(SchoolMapIcon::kIconPerson), nullptr) << "found by its prefixed name";
    EXPECT_FALSE(paneShown(menu.getMarkerLayout(), "Root_sclmap_add_s")) << "the template stays hidden";
}

TEST_F(SchoolMapMenuTest, DownToAFloorAndBackUpOneLevelAtATime) {
    SchoolMapMenuController& menu = open();
    settleIn(4);
    EXPECT_TRUE(menu.getTopSelect()->areMarksShown() || menu.getTopSelect()->getMarks().empty());
    press("ENTER", 7);  // the building
    SchoolMapPlaceWindow* building = menu.findWindowOf(0);
    ASSERT_EQ(menu.getCurrentWindow(), building);
    EXPECT_EQ(menu.getTopSelect()->getPhase(), SchoolMapTopSelect::kPhaseEntering);
    EXPECT_EQ(press("ENTER", 7), (std::vector<int32_t>{12, 13, 7})) << "row 0 is the first floor";
    EXPECT_EQ(menu.getCurrentWindow(), menu.findWindowOf(4));
    EXPECT_EQ(menu.getParentWindow(), building);

    // Cancel on the floor goes back to the building, not to the top list.
    EXPECT_EQ(press("ESC", 7), (std::vector<int32_t>{12, 13, 7}));
    EXPECT_EQ(menu.getCurrentWindow(), building);
    EXPECT_EQ(menu.getParentWindow(), nullptr);
    EXPECT_FALSE(menu.findWindowOf(4)->isOpen());

    // Back to the top list: modes 19, 20, 2 and 3 pass before input is read again.
    EXPECT_EQ(press("ESC", 4), (std::vector<int32_t>{19, 20, 2, 3, 4}));
    step();
    EXPECT_EQ(menu.getCurrentWindow(), nullptr);
    EXPECT_FALSE(building->isOpen());
    EXPECT_FALSE(menu.isFinished());
}

TEST_F(SchoolMapMenuTest, ChoosingAPlaceEndsDecidedAndCancellingEndsWithNothing) {
    SchoolMapMenuController& menu = open();
    settleIn(4);
    press("ENTER", 7);
    press("DOWN_ARROW", 7);
    EXPECT_EQ(menu.findWindowOf(0)->getCursorRow(), 1);
    press("ENTER", 9);  // place 7 has no window of its own
    EXPECT_TRUE(menu.isDecided());
    EXPECT_FALSE(menu.isConfirmed());
    ASSERT_NE(menu.getChosenPlace(), nullptr);
    EXPECT_EQ(*menu.getChosenPlace(), 7);
    EXPECT_FALSE(menu.isFinished()) << "while the out animation plays";
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_TRUE(menu.isFinished());

    SchoolMapMenuController& other = open();
    settleIn(4);
    press("ESC", 24);
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_TRUE(other.isFinished());
    EXPECT_FALSE(other.isDecided());
    EXPECT_EQ(other.getChosenPlace(), nullptr);
}

TEST_F(SchoolMapMenuTest, TheChangingRoomAsksFirstWithTheCursorOnNo) {
    SchoolMapMenuController& menu = open();
    settleIn(4);
    press("DOWN_ARROW", 4);
    press("ENTER", 7);  // facilities: 3 (hidden), 8, 26
    ASSERT_EQ(menu.getCurrentWindow(), menu.findWindowOf(1));
    press("DOWN_ARROW", 7);
    EXPECT_EQ(menu.getCurrentWindow()->getCursorRow(), 2);
    press("ENTER", 16);
    ASSERT_NE(menu.getDialog(), nullptr);
    EXPECT_EQ(menu.getDialog()->getCursor(), 1);
    EXPECT_EQ(menu.getDialog()->getEntryCount(), size_t(2));
    // Deciding the second item goes back to the place list.
    press("ENTER", 7);
    EXPECT_FALSE(menu.isConfirmed());
    press("ENTER", 16);
    press("UP_ARROW", 16);
    EXPECT_EQ(menu.getDialog()->getCursor(), 0);
    press("ENTER", 11);
    EXPECT_TRUE(menu.isConfirmed());
    EXPECT_FALSE(menu.isDecided());
}

TEST_F(SchoolMapMenuTest, MovingWhileTheSelectAnimationPlaysJumpsItToItsEnd) {
    SchoolMapMenuController& menu = open();
    settleIn(4);
    press("ENTER", 7);
    vxgl::scl::CAnimatorBase* select = menu.getLayout()->findAnimator("Tag_2nd_sclhouse_select");
    ASSERT_NE(select, nullptr);
    step({"DOWN_ARROW"});
    EXPECT_TRUE(select->isPlaying());
    step();
    step({"UP_ARROW"});
    EXPECT_FALSE(select->isPlaying());
    EXPECT_FLOAT_EQ(select->getCurrentFrame(), select->getEndFrame());
    EXPECT_EQ(menu.findWindowOf(0)->getCursorRow(), 0);
}

TEST_F(SchoolMapMenuTest, ThePlaceChosenOnTheScreenReachesTheField) {
    SchoolMapMenuController::registerFactory();
    std::vector<int32_t> changes;
    static std::vector<int32_t>* s_changes = nullptr;
    s_changes = &changes;
    setMapLinkLookup([](MapLinkEntry& out, const int32_t key[3], bool) {
        if (key[0] != GameModeSchoolMap::kLinkKeyKind)
            return false;
        out.kind = 0;
        out.destination.mapNumber = 100 + key[1];
        return true;
    });
    GameModeSchoolMap::setFieldMapChanger([](const FieldMapDestination& destination) {
        s_changes->push_back(destination.mapNumber);
        return true;
    });
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SCHOOL_MAP));
    manager->processRequests();
    auto* screen = top<GameModeSchoolMap>(0);
    ASSERT_NE(screen, nullptr);
    auto* menu = dynamic_cast<SchoolMapMenuController*>(screen->getController());
    ASSERT_NE(menu, nullptr);
    auto run = [&](std::initializer_list<const char*> keys, int frames) {
        for (int i = 0; i < frames && top<GameModeSchoolMap>(0) != nullptr; ++i) {
            holdKeys(i == 0 ? keys : std::initializer_list<const char*>{});
            frame(kSchoolMapDt);
        }
    };
    run({}, 30);
    ASSERT_EQ(menu->getMode(), 4);
    run({"ENTER"}, 20);  // the building
    run({"DOWN_ARROW"}, 5);
    run({"ENTER"}, 60);  // place 7
    EXPECT_EQ(changes, (std::vector<int32_t>{107}));
    EXPECT_EQ(top<GameModeSchoolMap>(0), nullptr) << "the screen closed itself";
    setMapLinkLookup(nullptr);
    GameModeSchoolMap::setFieldMapChanger(nullptr);
}

// The demo set's screen: its layouts and a place table of its shape (four areas, the places from
// 4 on under area p % 4, so the changing room is the last of the third area's six rows). Every row
// of every window finds its panes, and the playthrough's presses reach the costume screen's choice.
TEST_F(SchoolMapMenuTest, TheDemoSetsLayoutsLeadToTheChangingRoom) {
    for (const auto& [name, description] : demodata::schoolMapLayoutDescriptions())
        ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
    std::vector<SchoolMapEntry> places(29);
    for (size_t p = 0; p < places.size(); ++p)
        places[p].parent = p < 4 ? -1 : int32_t(p % 4);
    SchoolMapData::getInstance()->setEntries(places);
    SchoolMapMenuController& menu = open();
    // Areas 0 to 2 have windows of their own; area 3 has no window kind, so nothing is built for it.
    ASSERT_EQ(menu.getPlaceWindows().size(), size_t(4));
    for (const SchoolMapPlaceWindow* window : menu.getPlaceWindows()) {
        if (window->getKind() > 2)
            continue;
        for (int32_t row = 0; row < int32_t(window->getRows().size()); ++row)
            EXPECT_NE(window->getRowPane(row), nullptr) << "kind " << window->getKind() << " row " << row;
    }
    for (const char* pane : {"Txt_msg_00", "Top_pic", "Select_02_pic", "Swt_select_pic_13", "cursor_16"})
        EXPECT_NE(menu.getLayout()->findPane(pane), nullptr) << pane;
    settleIn(4);
    press("DOWN_ARROW", 4);
    press("DOWN_ARROW", 4);
    press("ENTER", 7);
    ASSERT_EQ(menu.getCurrentWindow(), menu.findWindowOf(2));
    EXPECT_EQ(menu.getCurrentWindow()->getRows(), (std::vector<int32_t>{6, 10, 14, 18, 22, 26}));
    for (int32_t step = 0; step < 5; ++step)
        press("DOWN_ARROW", 7);
    press("ENTER", 16);
    press("UP_ARROW", 16);
    press("ENTER", 11);
    EXPECT_TRUE(menu.isCostumeChosen());
}

// Backing out of a place window leaves nothing of it on the demo screen: its panel and its rows'
// frame, cursor and mark go with its out animation, so the next window opened shows one list and
// one cursor; opening the first again brings it back with its cursor.
TEST_F(SchoolMapMenuTest, TheDemoSetsWindowGoesWhollyWhenBackedOutOf) {
    for (const auto& [name, description] : demodata::schoolMapLayoutDescriptions())
        ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
    std::vector<SchoolMapEntry> places(29);
    for (size_t p = 0; p < places.size(); ++p)
        places[p].parent = p < 4 ? -1 : int32_t(p % 4);
    SchoolMapData::getInstance()->setEntries(places);
    SchoolMapMenuController& menu = open();
    const ambrix::AXLayout* layout = menu.getLayout();
    settleIn(4);
    press("ENTER", 7);
    press("DOWN_ARROW", 7);
    ASSERT_EQ(menu.findWindowOf(0)->getCursorRow(), 1);
    // The building's second row is number 4 of the rows' marks.
    EXPECT_TRUE(paneShown(layout, "Select_00_pic"));
    EXPECT_TRUE(paneShown(layout, "cursor_04"));
    EXPECT_TRUE(paneShown(layout, "pic_select_l_04"));
    press("ESC", 4);
    // The window goes with its out animation, over the frames after the top list has the cursor.
    const SchoolMapPlaceWindow* building = menu.findWindowOf(0);
    for (int i = 0; i < 60 && building->isAnimating(); ++i)
        step();
    ASSERT_FALSE(building->isAnimating());
    ASSERT_EQ(menu.getCurrentWindow(), nullptr);
    for (const char* pane : {"Select_00_pic", "cursor_04", "pic_select_l_04", "cursor_03", "pic_select_l_03"})
        EXPECT_FALSE(paneShown(layout, pane)) << pane << " stays after backing out";
    // The other places: its own list alone, one cursor on its first row (number 11).
    press("DOWN_ARROW", 4);
    press("DOWN_ARROW", 4);
    press("ENTER", 7);
    ASSERT_EQ(menu.getCurrentWindow(), menu.findWindowOf(2));
    EXPECT_TRUE(paneShown(layout, "Select_02_pic"));
    EXPECT_FALSE(paneShown(layout, "Select_00_pic"));
    std::vector<std::string> cursors;
    for (int32_t number = 0; number < 17; ++number) {
        const std::string name = schoolMapCursorOf(number);
        if (paneShown(layout, name.c_str()))
            cursors.push_back(name);
    }
    EXPECT_EQ(cursors, (std::vector<std::string>{"cursor_11"}));
    // Back, up to the building and in again: its panel and its cursor row come back.
    press("ESC", 4);
    step();
    press("UP_ARROW", 4);
    press("UP_ARROW", 4);
    press("ENTER", 7);
    ASSERT_EQ(menu.getCurrentWindow(), menu.findWindowOf(0));
    EXPECT_TRUE(paneShown(layout, "Select_00_pic"));
    EXPECT_TRUE(paneShown(layout, schoolMapCursorOf(menu.findWindowOf(0)->getCursorRow() + 3).c_str()));
}

namespace {

// The demo set's texts hold the changing room's question and its answers, and the question the
// costume screen it leads to asks before it closes (a question without its text opens an empty
// window over Yes and No).
class SchoolMapDemoTextTest : public dataloadtest::DataLoadFileTest {
protected:
    void SetUp() override {
        DataLoadFileTest::SetUp();
        demodata::DemoDataSet set;
        demodata::writeTextTables(set);
        demodata::DemoSetTableSink sink(set);
        ASSERT_TRUE(writeDemoSchoolMap(sink));
        std::string error;
        ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
        ASSERT_TRUE(ambrix::mountArchive(5, "ROOT:/Data/PACK02_1.PAK"));
    }
    void TearDown() override {
        SchoolMapData::releaseInstance();
        TextDataXml::releaseInstance();
        DataLoadFileTest::TearDown();
    }
};

} // namespace

TEST_F(SchoolMapDemoTextTest, TheChangingRoomsAndTheCostumeScreensQuestionsHaveTheirTexts) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    for (const int32_t id : {SchoolMapMenuController::kTextChangingRoomQuestion,
                             SchoolMapMenuController::kTextChangingRoomYes, SchoolMapMenuController::kTextChangingRoomNo,
                             TextTable::nameToId("STR_SYSTEM_MESSAGE_122")})
        EXPECT_STRNE(TextTable::getText(id), "") << std::hex << id;
}

// The line under the lists tells what the place under the cursor is: every place of the demo
// set's school map, the top areas among them, has a comment of its own (a comment id of 0 left
// the line empty on every row).
TEST_F(SchoolMapDemoTextTest, EveryPlaceHasACommentOfItsOwn) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    SchoolMapData* map = SchoolMapData::getInstance();
    ASSERT_TRUE(map->loadAll());
    ASSERT_EQ(map->getEntries().size(), size_t(kDemoSchoolMapPlaces));
    std::set<std::string> comments;
    for (int32_t place = 0; place < kDemoSchoolMapPlaces; ++place) {
        const char* text = map->getCommentText(place);
        ASSERT_NE(text, nullptr) << place;
        EXPECT_STRNE(text, "") << place;
        comments.insert(text);
    }
    EXPECT_EQ(comments.size(), size_t(kDemoSchoolMapPlaces));
}
