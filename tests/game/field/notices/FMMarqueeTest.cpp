// The marquee table read from an encoded fixture, the news queue's rules and its round trip
// through the field map's save section.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MountedRootSupport.h"
#include "../hud/HudLayoutFixtures.h"
#include "TableFiles.h"
#include "data/files/ByteBuffer.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "ambrix/layout/AXLayout.h"
#include "field/notices/FMAdvertiseCore.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"
#include "field/data/FMDataMarqueeXml.h"
#include "field/notices/FMMarquee.h"
#include "field/notices/FMMarqueeManager.h"
#include "save/archive/SaveArchive.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Tags come back with the prefix but the table's rows carry names without it, so six characters
// are cut. The event needs a tag at least that long, as substr throws std::out_of_range when the
// start lies past the end.
std::string marqueeEventName(int32_t event) {
    return std::string(getTagName(TagGroup::Event, event, "")).substr(6);  // without "EVENT_"
}

// The sections, the table and the layout system are shared by the whole test program, so each test
// starts from reset ones and clears them again afterwards.
class FMMarqueeTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        UserDataEvent::reset();
        UserDataFMap::reset();
    }
    void TearDown() override {
        // Only the save test turns the service on. Turning it off here also covers a test that an
        // ASSERT ended early.
        installMarqueeSaveService(false);
        uninstallDataFileSystemAccess();
        // The next test writes other rows, so the loaded table must not outlive this one.
        FMDataMarqueeXml::destroyInstance();
        ambrix::AXLayoutSystem::destroyInstance();
        UserDataEvent::reset();
        UserDataFMap::reset();
        MountedRootTest::TearDown();
    }
    // Puts the rows into the English table folder. A loaded table does not change by this:
    // reloadAllXml has to follow. A failed ASSERT in here leaves only the helper, not the test
    // that called it.
    void writeMarquee(const std::string& rows) {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable(FMDataMarqueeXml::kFile, "<?xml version=\"1.0\"?>\n<root>\n" + rows + "</root>\n", true));
    }
    // Every kind open from event 10 until event 11 runs, with the given priorities.
    void writeOpenKinds(const std::vector<int32_t>& priorities) {
        // A name's place in this array is its kind number: JUKEBOX_UPDATE is kind 1,
        // TALK_MATTER_GET kind 5. With six names, at most six priorities may be passed.
        const char* names[] = {"CHAT_UPDATE",       "JUKEBOX_UPDATE",         "TALVO_NEWS_UPDATE",
                               "TRAIN_GAME_UPDATE", "TODAYS_PREMBO_UPDATE", "TALK_MATTER_GET"};
        std::string rows;
        // A shorter list leaves the later kinds without a row. {5, 3, 3, 1} writes kinds 0 to 3
        // with the texts 500 to 503 and nothing for 4 and 5.
        for (size_t k = 0; k < priorities.size(); ++k)
            rows += std::string("<m FM_MARQUEE_TAG=\"") + names[k] + "\" sEventTag=\"" + marqueeEventName(10) +
                    "\" fEventTag=\"" + marqueeEventName(11) + "\" STRING_ID=\"" + std::to_string(500 + k) +
                    "\" Num=\"" + std::to_string(priorities[k]) + "\"/>\n";
        writeMarquee(rows);
        ASSERT_TRUE(FMDataMarqueeXml::getInstance()->reloadAllXml());
        // Event 11 has not run since the reset in SetUp, so running 10 opens the window of each
        // kind written.
        UserDataEvent::setExecuted(10, true, 0);
    }
    // Reduces the queue to pairs of kind and value, front first, so a whole order can be compared
    // in one check.
    static std::vector<std::pair<int32_t, int32_t>> queueOf(const FMMarqueeManager& m) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const FMMarqueeEntry& e : m.entries())
            out.emplace_back(e.kind, e.value);
        return out;
    }
};

TEST_F(FMMarqueeTest, TableReadsKindsWindowsAndTexts) {
    writeMarquee("<m FM_MARQUEE_TAG=\"JUKEBOX_UPDATE\" sEventTag=\"" + marqueeEventName(36) + "\" fEventTag=\"" +
                 marqueeEventName(1097) + "\" STRING_ID=\"812\" Num=\"4\"/>\n"
                 "<m FM_MARQUEE_TAG=\"TALK_MATTER_GET\" sEventTag=\"\" fEventTag=\"NO_SUCH_EVENT\" STRING_ID=\"0\"/>\n"
                 "<m FM_MARQUEE_TAG=\"NOT_A_KIND\" STRING_ID=\"9\"/>\n");
    FMDataMarqueeXml* table = FMDataMarqueeXml::getInstance();
    ASSERT_TRUE(table->reloadAllXml());
    const FMMarqueeRecord jukebox = table->getRecord(1);
    EXPECT_EQ(jukebox.startEvent, 36);
    EXPECT_EQ(jukebox.endEvent, 1097);
    EXPECT_EQ(jukebox.textId, 812);
    EXPECT_EQ(jukebox.priority, 4);
    const FMMarqueeRecord talk = table->getRecord(5);
    // An empty event tag and a name that no event has both read as -1.
    EXPECT_EQ(talk.startEvent, -1);
    EXPECT_EQ(talk.endEvent, -1);
    EXPECT_EQ(talk.textId, -1);  // 0 means no text
    // The row has no Num at all, which counts as priority 0.
    EXPECT_EQ(talk.priority, 0);
    EXPECT_EQ(table->getRecord(-1).textId, 9);  // an unknown tag is kept under -1
    // A kind without a record answers a zero record.
    EXPECT_EQ(table->getRecord(2).startEvent, 0);
    // These zeros differ from the -1 of a row whose tags name no event, so a missing record and an
    // empty one can be told apart.
    EXPECT_EQ(table->getRecord(2).endEvent, 0);

    // A new instance holds nothing from the first load, so the reload below has only the deleted
    // folder to go by and must report failure.
    FMDataMarqueeXml::destroyInstance();
    std::filesystem::remove_all(m_folder / "Saves_EN");
    EXPECT_FALSE(FMDataMarqueeXml::getInstance()->reloadAllXml());
}

TEST_F(FMMarqueeTest, QueueRefusesDuplicatesBadKindsAndClosedWindows) {
    writeOpenKinds({1, 1, 1, 1, 1, 1});
    FMMarqueeManager manager;
    EXPECT_TRUE(manager.addEntry(1, -1));
    // An entry is a duplicate when both kind and value match. The save test queues each kind twice
    // with different values.
    EXPECT_FALSE(manager.addEntry(1, -1));
    // Valid kinds run from 0 to 5; 6 and -1 lie just outside on either side.
    EXPECT_FALSE(manager.addEntry(6, -1));
    EXPECT_FALSE(manager.addEntry(-1, -1));
    EXPECT_EQ(manager.entries().size(), 1u);

    UserDataEvent::setExecuted(11, true, 0);  // the window closes
    // Kind 2 is asked for because kind 1 is still queued and would be refused as a duplicate
    // whatever its window.
    EXPECT_FALSE(manager.addEntry(2, -1));
    UserDataEvent::setExecuted(10, false, 0);
    UserDataEvent::setExecuted(11, false, 0);
    EXPECT_FALSE(manager.addEntry(2, -1));  // not yet open

    // The entry outlived the closing of its window: that only stops new entries, and removal does
    // not look at it.
    EXPECT_TRUE(manager.remove(1, -1));
    EXPECT_FALSE(manager.remove(1, -1));
    EXPECT_EQ(manager.front(), nullptr);
}

TEST_F(FMMarqueeTest, HigherPriorityFirstAndNewestFirstAmongEquals) {
    writeOpenKinds({5, 3, 3, 1});
    FMMarqueeManager manager;
    ASSERT_TRUE(manager.addEntry(0, -1));  // A, priority 5
    ASSERT_TRUE(manager.addEntry(1, -1));  // B, priority 3
    ASSERT_TRUE(manager.addEntry(3, -1));  // priority 1, last
    ASSERT_TRUE(manager.addEntry(2, -1));  // new, priority 3: before B
    using Q = std::vector<std::pair<int32_t, int32_t>>;
    // Before the last call the queue was 0, 1, 3 with priorities 5, 3, 1. Kind 2 goes behind the 5
    // and ahead of the first entry that is not above its own 3.
    EXPECT_EQ(queueOf(manager), (Q{{0, -1}, {2, -1}, {1, -1}, {3, -1}}));
    manager.popFront();
    ASSERT_NE(manager.front(), nullptr);
    EXPECT_EQ(manager.front()->kind, 2);
}

TEST_F(FMMarqueeTest, SaveKeepsTheFirstTenInOrder) {
    writeOpenKinds({0, 0, 0, 0, 0, 0});
    installMarqueeSaveService(true);
    std::vector<std::pair<int32_t, int32_t>> expected;
    {
        FMMarqueeManager manager;
        // Twelve distinct pairs from six kinds: kind 0, for example, comes with the values 0 and
        // 6. With equal priorities the newest leads, so the queue runs from value 11 down to 0 and
        // the cut to ten drops 1 and 0.
        for (int32_t i = 0; i < 12; ++i)
            ASSERT_TRUE(manager.addEntry(i % 6, i));
        expected = queueOf(manager);
        expected.resize(10);

        ByteBuffer buffer;
        buffer.reserve(kGameArchiveBytes);
        UserDataFMap section;
        section.attachAppend(&buffer);
        section.beginRecord(section.getRecordName());
        section.write();
        section.endRecord();

        // Clears the section so that whatever the reader finds can only come from the buffer.
        UserDataFMap::reset();
        UserDataFMap reader;
        reader.resetCursor();
        reader.attach(&buffer, 0);
        ASSERT_TRUE(reader.findRecord(reader.getRecordName()));
        ASSERT_TRUE(reader.read());
    }
    // The first manager is gone with its scope. The next one holds the saved queue as soon as it
    // is constructed, with no further call.
    EXPECT_EQ(FMMarqueeManager::getInstance(), nullptr);
    FMMarqueeManager restored;
    EXPECT_EQ(queueOf(restored), expected);
}

class MarqueeField : public FMMarqueeHost {
public:
    bool normal = true;
    int32_t areaKind = 0;
    // Indexed by app number, 0 to 4, without a range check. App 1 is locked and only app 2 has
    // news, so a picture or badge in the wrong slot shows up.
    bool unlocked[5] = {true, false, true, true, true};
    bool news[5] = {false, false, true, false, false};
    std::vector<int32_t> sounds;
    bool isNormalFieldState() const override { return normal; }
    int32_t getCurrentAreaKind() const override { return areaKind; }
    bool isAppUnlocked(int32_t app) const override { return unlocked[app]; }
    bool appHasNews(int32_t app) const override { return news[app]; }
    bool hasNewMission() const override { return true; }
    void playSe(int32_t id) override { sounds.push_back(id); }
};

// The header's panes as the layout names them, its animations half a second long, and the app
// pictures it takes.
ambrix::AXLayout* loadHeaderLayout() {
    hudtest::addLayout("field_header",
                       {{"Null_mission_upd_icon", 0}, {"fld_icon_msn", 1}, {"Tex_fld_icon_upd", 1},
                        {"Null_freespe_upd_icon_00", 0}, {"fld_icon_frsp_00", 1}, {"Tex_fld_icon_upd_00", 1},
                        {"Null_freespe_upd_icon_01", 0}, {"fld_icon_frsp_01", 1}, {"Tex_fld_icon_upd_01", 1},
                        {"Null_freespe_upd_icon_02", 0}, {"fld_icon_frsp_02", 1}, {"Tex_fld_icon_upd_02", 1},
                        {"Null_freespe_upd_icon_03", 0}, {"fld_icon_frsp_03", 1}, {"Tex_fld_icon_upd_03", 1},
                        {"Null_freespe_upd_icon_04", 0}, {"fld_icon_frsp_04", 1}, {"Tex_fld_icon_upd_04", 1},
                        {"Txt_update_msg", 2}},
                       {{"Tag_header_in", 30}, {"Tag_header_out", 30}, {"Tag_update_msg_in", 30},
                        {"Tag_update_msg_out", 30}},
                       0, {"fld_icon_frsp_00", "fld_icon_frsp_01", "fld_icon_frsp_02", "fld_icon_frsp_03",
                           "fld_icon_frsp_04"});
    // The caller owns the layout and must delete it; the result is null if none could be created.
    ambrix::AXLayout* layout = ambrix::AXLayout::create();
    if (layout != nullptr)
        layout->load("field_header");
    return layout;
}

// Answers null as soon as the pane, its first texture stage or the stage's property is missing.
const vxgl::scl::prvt::S_LAYOUT_TEXELEM* paneTexture(const ambrix::AXLayout* layout, const char* pane) {
    vxgl::scl::CPaneBase* found = layout->findPane(pane);
    vxgl::scl::S_TEXTURE_STAGE* stage = found != nullptr ? found->getTextureStage(0, 0) : nullptr;
    return stage != nullptr && stage->property != nullptr ? stage->property->getTextureHandle() : nullptr;
}

TEST_F(FMMarqueeTest, HeaderShowsEachLineForTwoSecondsInTheNormalState) {
    writeOpenKinds({1, 1, 1, 1, 1, 1});
    ambrix::AXLayout* layout = loadHeaderLayout();
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->findPane("Root_field_header"), nullptr);
    MarqueeField field;
    FMMarqueeManager manager;
    FMMarquee header(layout, &field, &manager);
    EXPECT_FALSE(fmhud::isVisible(layout->findPane("Root_field_header"))) << "hidden until it comes in";
    ASSERT_TRUE(manager.addEntry(0, -1));
    constexpr float kStep = 0.1f;
    // The header decides first and the layout then advances its animations by the same time, so
    // half a second takes about five calls.
    auto step = [&] {
        header.update(kStep);
        layout->update(kStep);
    };

    // Kind 0 waits for its story stretch (events 36 and 1098 run, 1097 not yet).
    step();
    EXPECT_FALSE(header.isIn());
    UserDataEvent::setExecuted(36, true, 0);
    UserDataEvent::setExecuted(1098, true, 0);
    // The stretch is now open, yet area kind 2 still holds the line back; going back to 0 below
    // lets it in.
    field.areaKind = 2;
    step();
    EXPECT_FALSE(header.isIn());
    field.areaKind = 0;
    step();
    ASSERT_TRUE(header.isIn());
    step();
    EXPECT_TRUE(fmhud::isVisible(layout->findPane("Root_field_header")));
    // The icons leave no gap for the locked app 1; each slot shows its app's picture and badge.
    EXPECT_TRUE(header.getMissionIcon().badge);
    EXPECT_TRUE(fmhud::isVisible(layout->findPane("Tex_fld_icon_upd")));
    const struct {
        int32_t app;
        bool badge;
    } slots[] = {{0, false}, {2, true}, {3, false}, {4, false}};
    for (int32_t slot = 0; slot < 4; ++slot) {
        char pane[32];
        std::snprintf(pane, sizeof pane, "fld_icon_frsp_0%d", slot);
        char texture[32];
        std::snprintf(texture, sizeof texture, "fld_icon_frsp_0%d", slots[slot].app);
        // Without this, a missing texture and a pane without one would both be null and the
        // comparison below would pass.
        ASSERT_NE(layout->findTexture(texture), nullptr);
        EXPECT_EQ(header.getAppIcons()[size_t(slot)].icon, slots[slot].app);
        EXPECT_EQ(paneTexture(layout, pane), layout->findTexture(texture)) << pane;
        std::snprintf(pane, sizeof pane, "Tex_fld_icon_upd_0%d", slot);
        EXPECT_EQ(fmhud::isVisible(layout->findPane(pane)), slots[slot].badge) << pane;
    }
    EXPECT_FALSE(fmhud::isVisible(layout->findPane("Null_freespe_upd_icon_04")));

    // The line waits for the header's in animation (half a second), then comes in with its sound.
    int32_t steps = 0;
    // The limit turns a line that never comes into a failed check instead of an endless loop.
    while (!header.getLog().isIn() && steps < 20) {
        step();
        ++steps;
    }
    // Two steps have already run since the header came in, which leaves roughly three or four of
    // its five.
    EXPECT_GE(steps, 3);
    EXPECT_LE(steps, 6);
    EXPECT_EQ(field.sounds, std::vector<int32_t>{266});
    // An entry leaves the queue when its line comes in, not when it has been shown.
    EXPECT_EQ(manager.front(), nullptr);
    // Its in animation, then two seconds, then it goes out.
    steps = 0;
    while (header.getLog().isIn() && steps < 60) {
        step();
        ++steps;
    }
    // 0.5 s of animation and 2 s of standing make 25 steps; the tolerance allows one step either
    // way.
    EXPECT_NEAR(float(steps) * kStep, 2.5f, 0.15f);
    EXPECT_TRUE(header.getLog().isBusy()) << "its out animation plays";
    EXPECT_TRUE(header.isIn()) << "the header waits for it";
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_FALSE(header.isIn()) << "nothing more queued";

    // A talk topic shows in any stretch, but only in the normal state.
    for (int i = 0; i < 8; ++i)
        step();
    // Event 1097 ends the stretch that kind 0 needed, so kind 5 coming in shows that it does not
    // depend on it.
    UserDataEvent::setExecuted(1097, true, 0);
    ASSERT_TRUE(manager.addEntry(5, -1));
    field.normal = false;
    step();
    EXPECT_FALSE(header.isIn());
    field.normal = true;
    step();
    EXPECT_TRUE(header.isIn());
    ambrix::deleteLayout(layout);
}

// A field where nothing else is on screen: only the event flag matters.
class QuietNoticeField : public FMAdvertiseHost {
public:
    bool eventRunning = false;
    bool isNumberedEventRunning() const override { return eventRunning; }
    int32_t getFrontStateId() const override { return 0; }
    int32_t getCurrentAreaKind() const override { return 0; }
    bool hasPlayer() const override { return true; }
    int32_t getPlayerBrainState() const override { return 0; }
    const char* getAreaNameText(int32_t) const override { return nullptr; }
    bool projectCharacterByKey(int32_t, Vector3&) const override { return false; }
    bool projectCharacterByCharaId(int32_t, Vector3&) const override { return false; }
    bool projectLeadCharacter(Vector3&) const override { return false; }
    bool projectGimmick(int32_t, Vector3&, bool&) const override { return false; }
    float getScreenWidth() const override { return 1280.0f; }
    float getScreenHeight() const override { return 720.0f; }
};

TEST_F(FMMarqueeTest, TheNoticesStepTheHeaderUnlessSuppressedOrBusy) {
    writeOpenKinds({1, 1, 1, 1, 1, 1});
    MarqueeField news;
    QuietNoticeField field;
    FMMarqueeManager manager;
    // Kind 5 needs no story stretch, so only the suppression and the running event can hold the
    // header back here.
    ASSERT_TRUE(manager.addEntry(5, -1));
    FMAdvertiseCore notices(&field, &news);
    notices.load();
    ASSERT_NE(notices.getMarquee(), nullptr);

    // The entry is queued once and must survive both blocked updates, since the third has to find
    // it.
    notices.setSuppressed(true);
    notices.update(0.1f);
    EXPECT_FALSE(notices.getMarquee()->isIn());
    notices.setSuppressed(false);
    field.eventRunning = true;
    notices.update(0.1f);
    EXPECT_FALSE(notices.getMarquee()->isIn());
    field.eventRunning = false;
    notices.update(0.1f);
    EXPECT_TRUE(notices.getMarquee()->isIn());
}

} // namespace
