// The item, door, event, topic and enemy gimmicks on a running field, from the gimmick-execution
// state through the reaction stream: the items reach the stock and the item log, the box keeps its
// emptiness and respawn day (also through a save file read back and the field's gimmick resets),
// a gather point counts the collect, goes and starts the event its
// item starts; doors, event gimmicks and forced encounters request their states.
#include "field/FieldProbe.h"
#include "../FieldStateFixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "EventFileWriter.h"
#include "GimmickXmlWriter.h"
#include "TempFolder.h"
#include "../../save/SectionTestSupport.h"
#include "data/files/EncodedDataFile.h"
#include "data/tags/TagTables.h"
#include "field/mode/FieldAppSteps.h"
#include "event/chara/Chara.h"
#include "field/brain/FMScriptCall.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "FieldDataTables.h"
#include "event/EventConditionCodes.h"
#include "field/data/FMDataCollect.h"
#include "field/hud/FMItemLog.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/item/FMGimmickEnemyForceAttack.h"
#include "field/item/FMGimmickFieldMapChange.h"
#include "field/item/FMGimmickItemBox.h"
#include "field/item/FMGimmickItemDMultiple.h"
#include "field/item/FMGimmickReactComponents.h"
#include "field/item/FMGimmickTalkMatter.h"
#include "field/item/FMStateGimmickExec.h"
#include "field/item/FMStateGimmickReactMainStream.h"
#include "field/item/FieldItemGimmicks.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/states/FMStateChangeFieldMap.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataItem.h"

namespace {

using fieldstate::g_startedEvents;
using fieldstate::kMap;

// These tags go into gimmickTypeTag and choose the class addGimmick builds: the tests below cast 0
// to FMGimmickItemDMultiple, 1 to FMGimmickFieldMapChange, 25 to FMGimmickEnemyForceAttack and 26
// to FMGimmickItemBox.
constexpr int32_t kTypeGather = 0;
constexpr int32_t kTypeDoor = 1;
constexpr int32_t kTypeEvent = 7;
constexpr int32_t kTypeForceAttack = 25;
constexpr int32_t kTypeBox = 26;
constexpr int32_t kTypeTopic = 31;
// The groups and the gather point must match the rows SetUp parses. With a single drop in each
// group the drawn item is certain, so the tests can expect exact counts.
constexpr int32_t kBoxGroup = 3;    // one drop: item 20
constexpr int32_t kMixedGroup = 4;  // one drop: item 21
constexpr int32_t kGatherPoint = 0; // two rolls of group 4

// Filled by the onFound callback of the topic test, a lambda without captures that can only reach
// a global. SetUp empties it for each test.
std::vector<int32_t> g_foundTopics;

// The visual of a gimmick with a character on it.
class CharacterObject final : public FMIGimmickObject {
public:
    // The character is borrowed and not deleted here, so it has to outlive the object.
    explicit CharacterObject(FMICharacter* character) : m_character(character) {}
    FMICharacter* getCharacter() const override { return m_character; }

private:
    FMICharacter* m_character;
};
// The maker's own parameters carry no character, so it reads this pointer when it runs; a test
// sets it before adding the gimmick.
FMICharacter* g_objectCharacter = nullptr;
FMIGimmickObject* makeCharacterObject(FMGimmickBase&, int32_t) { return new CharacterObject(g_objectCharacter); }

// The script functions the field called, each with its arguments.
std::vector<std::pair<std::string, std::vector<int32_t>>> g_scriptCalls;
// Stands in for the script host's callFunction. The arguments are copied into a vector because a
// span only views the caller's memory, while the test reads them after the call has returned.
int32_t recordScriptCall(const char* name, std::span<const int32_t> arguments) {
    g_scriptCalls.emplace_back(name, std::vector<int32_t>(arguments.begin(), arguments.end()));
    return 0;
}

// The placement files of a test, served from memory by their file name, whatever folder the
// game path names; the data files are read through it while it lives.
class PlacementFiles final : public IDataFileReader {
public:
    // The initializer saves the current reader before the body replaces it, so the destructor can
    // put it back. Two of these alive at once must end in reverse order, or the wrong reader stays
    // installed.
    PlacementFiles() : m_previous(getDataFileReader()) { setDataFileReader(this); }
    ~PlacementFiles() override { setDataFileReader(m_previous); }
    PlacementFiles(const PlacementFiles&) = delete;
    PlacementFiles& operator=(const PlacementFiles&) = delete;
    // Only the file name is the key: a second text with the same name replaces the first, even if
    // its folder differs.
    void add(const std::string& path, std::string text) { files[fileNameOf(path)] = std::move(text); }
    // An unknown name answers 0, the same as a known file with an empty text.
    uint32_t getFileSize(const char* name) override {
        const std::string* text = find(name);
        return text != nullptr ? uint32_t(text->size()) : 0;
    }
    // The size must be exactly that of the text, as getFileSize gives it; a shorter or longer
    // request fails and leaves the destination untouched.
    bool readFile(const char* name, uint8_t* destination, uint32_t size) override {
        const std::string* text = find(name);
        if (text == nullptr || text->size() != size)
            return false;
        std::copy(text->begin(), text->end(), destination);
        return true;
    }

private:
    // Cuts after the last slash, backslash or colon, so "a:/b/c.xml" becomes "c.xml". Without a
    // separator find_last_of gives npos, npos + 1 wraps to 0 and the whole name is kept.
    static std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of("/\\:") + 1); }
    // The pointer leads into the map's own entry, which stays in place when other files are added.
    const std::string* find(const std::string& name) const {
        auto it = files.find(fileNameOf(name));
        return it != files.end() ? &it->second : nullptr;
    }
    std::map<std::string, std::string> files;
    IDataFileReader* m_previous;
};

// The field-map save section written into a game file in folder and read back from that file
// into emptied save lists, as a save and a later Continue do.
void saveAndReloadFieldMapSection(const nerith_test::TempFolder& folder) {
    // The ASSERT macros return from this helper only, not from the test that called it, so the
    // caller has to check HasFatalFailure before it goes on.
    UserDataFMap section;
    ByteBuffer written;
    savetest::writeSection(section, written);
    {
        // The inner scope closes the stream, which flushes it; the file is then complete when it
        // is opened for reading below.
        std::ofstream out(folder.file("GAMEDATA00.pcsave"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
        ASSERT_TRUE(out.good());
    }
    // Emptied between writing and reading, so whatever the lists hold afterwards can only come
    // from the file.
    UserDataFMap::reset();
    ASSERT_TRUE(UserDataFMap::gimmickList(kMap) != nullptr && UserDataFMap::gimmickList(kMap)->empty())
        << "the lists start empty";
    std::ifstream in(folder.file("GAMEDATA00.pcsave"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), written.size());
    ByteBuffer read;
    ASSERT_TRUE(read.resize(uint32_t(bytes.size())));
    std::memcpy(read.data(), bytes.data(), bytes.size());
    bool answer = false;
    // Two results are checked: the return value of the read and the answer it hands out through
    // the pointer.
    ASSERT_TRUE(savetest::readSection(section, read, &answer));
    ASSERT_TRUE(answer);
}

// Gives each test a running field with emptied item and field-map saves, tables with one gather
// point and two drops, and an item log. The save sections are static and shared by all tests, so
// they are reset both before and after each one.
class FieldItemGimmickTest : public fieldstate::FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        UserDataItem::reset();
        UserDataFMap::reset();
        // Comes before the first addGimmick, whose results the tests cast to the item gimmick
        // classes.
        installItemGimmickClasses();
        // Equal minRolls and maxRolls fix the number of rolls at 2. Both draw from group 4, whose
        // one drop is item 21, so a collect gives exactly two of item 21.
        const std::string points = fieldTableDocument({{{"row", "0"}, {"dropGroup", std::to_string(kMixedGroup)},
                                                        {"minRolls", "2"}, {"maxRolls", "2"}, {"afterEvent", "-1"},
                                                        {"beforeEvent", "-1"}, {"map", "0"}, {"chance", "100"}}});
        const std::string drops = fieldTableDocument(
            {{{"row", "0"}, {"dropGroup", std::to_string(kBoxGroup)}, {"item", "20"}, {"weight", "1"},
              {"afterEvent", "-1"}, {"beforeEvent", "-1"}},
             {{"row", "1"}, {"dropGroup", std::to_string(kMixedGroup)}, {"item", "21"}, {"weight", "1"},
              {"afterEvent", "-1"}, {"beforeEvent", "-1"}}});
        ASSERT_TRUE(m_collect.parse(points, drops));
        startField();
        // Created once the field runs and released in TearDown before the field is destroyed.
        m_log = std::make_unique<FMItemLog>();
        g_foundTopics.clear();
    }
    void TearDown() override {
        // Default services replace those of the topic test, so that its callbacks do not reach
        // into the next test.
        FMGimmickTalkMatter::setTopicServices(FMTalkTopicServices());
        m_log.reset();
        // GoogleTest calls TearDown even when an assertion in SetUp fails. If the tables did not
        // parse, startField was not reached, hence the check.
        if (field != nullptr)
            manager->destroyMode(0, field);
        field = nullptr;
        UserDataItem::reset();
        UserDataFMap::reset();
        FieldStateTest::TearDown();
    }

    static FMGimmickManager& gimmicks() { return *FMGlobal::getGimmickManager(); }
    // A gimmick of a type next to the player with its parameters, placed on map 0.
    FMGimmickBase* place(int32_t type, std::vector<int32_t> values, int32_t enumTag = -1) {
        FMGimmickProperty r;
        // The id follows the number of placed gimmicks. A gimmick that was refused its place does
        // not raise that number, so the next one gets the same id.
        r.fixID = int32_t(gimmicks().getPlacedGimmicks().size()) + 1;
        r.gimmickTypeTag = type;
        r.formTag = 1;
        r.saveFlag = true;
        r.enumTag = enumTag;
        // Surplus values are dropped and absent ones keep the record's default: {12} sets
        // values[0] alone.
        for (size_t i = 0; i < values.size() && i < r.values.size(); ++i)
            r.values[i] = values[i];
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. A null
        // gimmick therefore reaches the caller.
        FMGimmickBase* gimmick = gimmicks().addGimmick(kMap, r);
        EXPECT_NE(gimmick, nullptr);
        gimmicks().placeGimmicks(kMap, -1);
        return gimmick;
    }
    // Runs frames until only free movement is left (at most 200); the frames taken.
    int runOut() {
        // A frame runs before each look at the state, so a field that is already free answers 1,
        // not 0. Callers test for more than 0 because -1 means the limit was reached.
        for (int i = 1; i <= 200; ++i) {
            frames(1);
            if (states().getCurrentStateId() == FM_STATE_NORMAL)
                return i;
        }
        return -1;
    }
    static void itemEvent(int32_t event, int32_t item) {
        // The table gets an entry for each event, but only the given one has a condition: the
        // trigger sits in its second group and the first stays empty. The event indexes the vector
        // directly and must lie between 0 and kEventCheckEventCount - 1.
        std::vector<eventfiles::EventCheckEntry> entries(kEventCheckEventCount);
        entries[size_t(event)].groups = {{}, {EVENT_TRIGGER_ITEM_GET, item}};
        getEventCheckData()->parse(eventfiles::writeEventCheckData(entries));
    }

    FMDataCollect m_collect;
    std::unique_ptr<FMItemLog> m_log;
};

TEST_F(FieldItemGimmickTest, AnOpenedBoxGivesItsMergedDrawsStaysEmptyAndKeepsItsRespawnDay) {
    // The first case draws three times and ends with 3 of item 20, the second asks for 0 draws and
    // still gives 1. A respawnAfter of -1 means the respawn day is left as it was.
    struct Case {
        int32_t draws;
        int32_t respawnAfter;
        int32_t expectedCount;
    };
    const int32_t today = UserDataDate::getDate().getDay();
    for (const Case& c : {Case{3, 2, 3}, Case{0, -1, 1}}) {
        // Without this the second case would count 3 + 1 = 4 items instead of 1.
        UserDataItem::reset();
        FMGimmickBase* box = place(kTypeBox, {0, kBoxGroup, c.draws, c.respawnAfter});
        ASSERT_NE(dynamic_cast<FMGimmickItemBox*>(box), nullptr);
        // Taken before the box opens, since the case with -1 must show the same day afterwards.
        const int32_t respawnBefore = box->getRespawnDay();
        // Even a prompt a person near the player holds goes while the box opens.
        FMGlobal::getAdvertiseCore()->showAccessIcon(FMAdvertiseCore::kAccessOwnerNearPerson, 0, -1);
        ASSERT_TRUE(states().requestGimmickExec(box->getIndex()));
        // Two frames take the field from the execution state to the reaction stream. The items are
        // looked at now, because the stream is gone once runOut returns.
        frames(2);
        ASSERT_EQ(states().getCurrentStateId(), FMStateGimmickReactMainStream::kStateId);
        EXPECT_EQ(FMGlobal::getAdvertiseCore()->getAccessOwner(), -1) << "no access prompt while the box opens";
        // The cast relies on the state id asserted above; with another state in front it would be
        // undefined behaviour.
        const auto* stream = static_cast<FMStateGimmickReactMainStream*>(states().getFrontState());
        ASSERT_EQ(stream->getItemsToGive().size(), 1u) << "repeated draws raise one entry";
        EXPECT_EQ(stream->getItemsToGive()[0].count, c.expectedCount);
        // This player has no model, so its gesture has no motion to wait on.
        EXPECT_GT(runOut(), 0) << "the stream runs out";
        EXPECT_EQ(UserDataItem::getCount(20), c.expectedCount);
        EXPECT_FALSE(box->isAvailable()) << "empty for good";
        EXPECT_FALSE(box->isEnabled()) << "the box reaction disables it";
        EXPECT_EQ(box->getRespawnDay(), c.respawnAfter >= 0 ? today + c.respawnAfter : respawnBefore);
        // Asserted first because back() on an empty list is undefined.
        ASSERT_FALSE(m_log->entries().empty());
        EXPECT_EQ(m_log->entries().back().count, c.expectedCount);
    }
}

TEST_F(FieldItemGimmickTest, ABoxOpenedBeforeASaveStandsOpenedAfterTheFileIsReadBack) {
    createFieldMapLists();
    const int32_t today = UserDataDate::getDate().getDay();
    // Zero draws still give one item, and the last value sets the respawn day to today + 2.
    FMGimmickBase* box = place(kTypeBox, {0, kBoxGroup, 0, 2});
    // A copy, because the record is needed again after destroyAllGimmicks. Its unchanged fixID
    // ties the rebuilt box to the saved entry.
    const FMGimmickProperty record = *box->getData();
    ASSERT_TRUE(states().requestGimmickExec(box->getIndex()));
    ASSERT_GT(runOut(), 0);
    ASSERT_EQ(UserDataItem::getCount(20), 1);
    // The save point stores every gimmick's state before the file is written.
    gimmicks().storeStates(-1);
    nerith_test::TempFolder folder;
    saveAndReloadFieldMapSection(folder);
    // A failed assertion inside the helper has only left the helper, so the test stops here
    // itself.
    if (HasFatalFailure())
        return;

    // The field comes back with new lists built from the map's records.
    gimmicks().destroyAllGimmicks();
    FMGimmickBase* again = gimmicks().addGimmick(kMap, record);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(gimmicks().placeGimmicks(kMap, -1));
    EXPECT_FALSE(again->isAvailable()) << "still empty";
    EXPECT_FALSE(again->isPlaced());
    EXPECT_EQ(gimmicks().findGimmickByIndex(again->getIndex()), nullptr) << "not among the placed gimmicks";
    EXPECT_EQ(again->getRespawnDay(), today + 2);
    const FMapGimmickEntry* saved = UserDataFMap::findGimmick(kMap, record.fixID);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->secondFlag, 0) << "placing the map keeps the record of the opened box";
    EXPECT_EQ(saved->secondValue, today + 2);
    // It cannot be opened a second time.
    states().requestGimmickExec(again->getIndex());
    // The request's answer is not checked; the frames give a reaction the chance to start, and the
    // item count then shows that nothing was given.
    frames(3);
    runOut();
    EXPECT_EQ(UserDataItem::getCount(20), 1) << "no second helping";
}

TEST_F(FieldItemGimmickTest, ResettingTheFieldsGimmicksKeepsABoxOpenedSinceTheLastStore) {
    createFieldMapLists();
    // Built by hand and not through place(), because this box has to come from the placement file
    // that resetFieldGimmicks reads.
    FMGimmickProperty r;
    r.fixID = 4;
    r.gimmickTypeTag = kTypeBox;
    r.formTag = 1;
    r.saveFlag = true;
    r.values[1] = kBoxGroup;
    r.values[3] = -1;
    PlacementFiles files;
    // The name is made from the map's tag name, as the lookup compares file names; the folder in
    // the requested path plays no part.
    files.add(gimmickFileName(getFieldMapTagName(kMap)), gimmickXmlDocument({r}));
    resetFieldGimmicks(); // the map's list from its placement file
    const std::vector<FMGimmickBase*>* list = gimmicks().getMapGimmicks(kMap);
    ASSERT_TRUE(list != nullptr && list->size() == 1u);
    FMGimmickBase* box = list->front();
    ASSERT_TRUE(box->isPlaced());
    EXPECT_TRUE(states().requestGimmickExec(box->getIndex()));
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ(UserDataItem::getCount(20), 1);
    EXPECT_FALSE(box->isAvailable());

    // No store since the box was opened: the reset itself keeps what happened to it.
    resetFieldGimmicks();
    // The list is fetched again, and the boxes are reached only through it from here on: box
    // belongs to the list before the reset.
    list = gimmicks().getMapGimmicks(kMap);
    ASSERT_TRUE(list != nullptr && list->size() == 1u);
    EXPECT_FALSE(list->front()->isAvailable());
    EXPECT_FALSE(list->front()->isPlaced());
    EXPECT_TRUE(gimmicks().getPlacedGimmicks().empty());

    // An event's reset of the boxes alone rebuilds them from their records as well.
    gimmicks().storeStates(kTypeBox);
    // Here the store is a separate step that must come first, since the rebuilt boxes take their
    // emptied state from the records it writes.
    gimmicks().reloadGimmicks(kTypeBox, false);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_FALSE(list->front()->isAvailable());
    EXPECT_FALSE(list->front()->isPlaced());
    EXPECT_TRUE(gimmicks().getPlacedGimmicks().empty());
}

TEST_F(FieldItemGimmickTest, AGatherPointCountsTheCollectGoesAndStartsTheEventOfItsItem) {
    // The event table has to be ready before the point is collected, because the item's event is
    // looked up in it once the item is obtained.
    itemEvent(77, 21);
    FMGimmickBase* point = place(kTypeGather, {kGatherPoint, -1, -1, 1});
    ASSERT_NE(dynamic_cast<FMGimmickItemDMultiple*>(point), nullptr);
    ASSERT_TRUE(states().requestGimmickExec(point->getIndex()));
    frames(2);
    ASSERT_EQ(states().getCurrentStateId(), FMStateGimmickReactMainStream::kStateId) << "contents rolled";
    // The stream is in front after two frames; the player's gesture motion shows one frame later.
    frames(1);
    EXPECT_EQ(FMGlobal::getPlayer()->getMotionTag(), 160);
    // Stops as soon as the event state is in front. After 60 frames without it the loop ends and
    // the assertion below fails, so the test cannot hang.
    for (int i = 0; i < 60 && states().getCurrentStateId() != FM_STATE_EVENT; ++i)
        frames(1);
    ASSERT_EQ(states().getCurrentStateId(), FM_STATE_EVENT) << "the item's event stands in front";
    EXPECT_EQ(g_startedEvents, (std::vector<int32_t>{77}));
    // Two rolls give two of item 21, yet they make one collect and start event 77 once.
    EXPECT_EQ(UserDataItem::getCount(21), 2);
    EXPECT_EQ(UserDataFMap::getCollectCount(), 1u);
    EXPECT_TRUE(point->isDisappearing()) << "type 0 goes after a collect";
    // The event state does not end by itself in this test; taking it off lets the stream behind it
    // run on to its end.
    states().removeFront();
    EXPECT_GT(runOut(), 0) << "the stream finishes behind the event";
}

// A reaction that is only what its components see of it: the items it was given and the
// follow-up events it was told of.
class RecordingReaction final : public FMGimmickReaction {
public:
    FMICharacter* getPlayer() const override { return player; }
    FMGimmickBase* getGimmick() const override { return gimmick; }
    int32_t getCollectKey() const override { return -1; }
    // Returns the same list as getObtained, so a component sees every offered item as already
    // obtained.
    const FMItemList& getItemsToGive() const override { return obtained; }
    FMItemList& getObtained() override { return obtained; }
    // Both flags are returned by reference, so a component can write them and the test can read or
    // preset them in the fields below.
    bool& obtainedFlag() override { return flag; }
    bool& secondFlag() override { return second; }
    void requestFollowUpEvent(int32_t eventId) override { followUps.push_back(eventId); }

    // Player and gimmick are borrowed and null until the test sets them, which must happen before
    // the component is started.
    FMICharacter* player = nullptr;
    FMGimmickBase* gimmick = nullptr;
    FMItemList obtained;
    bool flag = false;
    bool second = false;
    std::vector<int32_t> followUps;
};

// The closing phase of a collect runs on the reaction it is bound to, not on the stream's state:
// the obtained item's event is told to the reaction, the collect counted and the point goes.
TEST_F(FieldItemGimmickTest, TheCollectsLastPhaseTellsTheReactionItIsBoundToOfTheItemsEvent) {
    itemEvent(77, 21);
    RecordingReaction reaction;
    reaction.player = FMGlobal::getPlayer();
    reaction.gimmick = place(kTypeGather, {kGatherPoint, -1, -1, 1});
    ASSERT_NE(reaction.gimmick, nullptr);
    // Stands for what the earlier phases leave behind: two of item 21, with the obtained flag set.
    // No frame runs in this test, so the effects come from start() alone.
    reaction.obtained = {FMItemEntry{21, 2}};
    reaction.flag = true;
    FMGimmickReactCmpAfterCollect after;
    after.bind(&reaction);
    after.start();
    EXPECT_EQ(reaction.followUps, (std::vector<int32_t>{77}));
    EXPECT_EQ(UserDataFMap::getCollectCount(), 1u);
    EXPECT_TRUE(reaction.gimmick->isDisappearing()) << "type 0 goes after a collect";
}

// The treasure gesture waits on the player model's own motion time, which keeps counting through a
// motion that cannot wrap or advance its frame (no motion data here, so the frame stands at 0).
TEST_F(FieldItemGimmickTest, TheTreasureGestureWaitsForTheModelsMotionTimePastItsMark) {
    Chara model(101);
    FMICharacter* player = FMGlobal::getPlayer();
    ASSERT_NE(player, nullptr);
    // The model is a local object, so the player has to let go of it before the test ends.
    player->setModel(&model);
    RecordingReaction reaction;
    reaction.player = player;
    FMGimmickReactCmpPlayerTreasureCollect gesture;
    gesture.bind(&reaction);
    gesture.start();
    // Starts the motion after the gesture has begun, so the time measured from here is 0.
    model.changeMotion(0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    model.advanceMotion(0.7f);
    EXPECT_FLOAT_EQ(model.getMotionTime(), 0.7f);
    // The model stands at 0.7 s, short of the mark. If the gesture added up its own dt, this 0.5
    // would count towards it.
    EXPECT_FALSE(gesture.update(0.5f)) << "the phase's own dt is not the measure";
    // Brings the model to 0.73 s, and the gesture ends even with a dt of 0; the mark thus lies
    // between 0.7 and 0.73 s.
    model.advanceMotion(0.03f);
    EXPECT_TRUE(gesture.update(0.0f));
    model.changeMotion(0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    EXPECT_FLOAT_EQ(model.getMotionTime(), 0.0f) << "a motion started again counts from 0";
    EXPECT_FALSE(gesture.update(1.0f));
    player->setModel(nullptr);
    EXPECT_TRUE(gesture.update(0.0f)) << "a player without a model has nothing to wait for";
}

TEST_F(FieldItemGimmickTest, AGatherPointWhoseTableGivesNothingHidesWithoutAReaction) {
    // Row -1 names no gather point, so there is nothing to roll and the reaction stream is not
    // entered.
    FMGimmickBase* point = place(kTypeGather, {-1, -1, -1, 1});
    ASSERT_TRUE(states().requestGimmickExec(point->getIndex()));
    EXPECT_EQ(runOut(), 3) << "the execution state's three steps only";
    EXPECT_FALSE(point->isEnabled());
    EXPECT_FALSE(point->isActive());
}

TEST_F(FieldItemGimmickTest, ADoorTakesThePlayerToItsDestinationInMetres) {
    // The values are map, angle, x, y, z and entry. Positions are in hundredths of a metre and are
    // divided by 100, so 150 becomes 1.5 and -2500 becomes -25; the angle stays as it is.
    auto* door = dynamic_cast<FMGimmickFieldMapChange*>(place(kTypeDoor, {90, 90, 150, 0, -2500, 2}));
    ASSERT_NE(door, nullptr);
    const FMMapEntry& to = door->getDestination();
    EXPECT_EQ(to.mapNo, 90);
    EXPECT_FLOAT_EQ(to.angle, 90.0f);
    EXPECT_FLOAT_EQ(to.x, 1.5f);
    EXPECT_FLOAT_EQ(to.y, 0.0f);
    EXPECT_FLOAT_EQ(to.z, -25.0f);
    EXPECT_EQ(to.entry, 2);
    EXPECT_EQ(door->getInfoKind(false), 3) << "map 0 is a school map";
    EXPECT_EQ(door->getInfoKind(true), -1);
    EXPECT_EQ(door->getActionTextId(0), 0x400034);
    // execute() puts the map change in front at once, with no frame in between.
    door->execute();
    ASSERT_EQ(states().getCurrentStateId(), FM_STATE_CHANGE_FIELD_MAP);
    EXPECT_EQ(static_cast<FMStateChangeFieldMap*>(states().getFrontState())->destination.mapNo, 90);
}

TEST_F(FieldItemGimmickTest, AnEventGimmickStartsOnlyEventsOfTheTable) {
    // The count is the first number past the table, whose events run from 0 to count - 1, so
    // nothing is started.
    FMGimmickBase* outside = place(kTypeEvent, {kEventCheckEventCount});
    outside->execute();
    EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL);
    FMGimmickBase* event = place(kTypeEvent, {40});
    event->execute();
    ASSERT_EQ(states().getCurrentStateId(), FM_STATE_EVENT);
    EXPECT_EQ(states().getFrontState()->getEventId(), 40);
    states().removeFront();
}

TEST_F(FieldItemGimmickTest, AFoundTopicPlaysItsGestureMovesOnAndGoes) {
    FMGimmickBase* hidden = place(kTypeTopic, {12});
    EXPECT_FALSE(hidden->isAvailable()) << "without talk topics there is nothing to find";
    EXPECT_FALSE(hidden->isPlaced());
    FMTalkTopicServices services;
    services.isFindable = [](int32_t id) { return id == 12; };
    services.onFound = [](int32_t id) { g_foundTopics.push_back(id); };
    FMGimmickTalkMatter::setTopicServices(services);
    // A second topic is placed because the first was refused before the services were set.
    FMGimmickBase* topic = place(kTypeTopic, {12});
    EXPECT_TRUE(topic->isAvailable());
    // Goes straight to the reaction stream, without the execution state and its frames that a
    // requested gimmick passes through.
    topic->execute();
    ASSERT_EQ(states().getCurrentStateId(), FMStateGimmickReactMainStream::kStateId);
    frames(1);
    EXPECT_EQ(FMGlobal::getPlayer()->getMotionTag(), 110);
    // With the frame before, 81 frames have run and the gesture still holds the stream.
    frames(80);
    EXPECT_EQ(states().getCurrentStateId(), FMStateGimmickReactMainStream::kStateId) << "1.45 s of gesture";
    EXPECT_GT(runOut(), 0);
    ASSERT_FALSE(g_foundTopics.empty());
    EXPECT_EQ(g_foundTopics.back(), 12);
    EXPECT_TRUE(topic->isDisappearing());
    EXPECT_EQ(UserDataItem::getCount(20), 0) << "no items";
}

TEST_F(FieldItemGimmickTest, AForcedEncounterAreaExistsOnlyWithItsEnemy) {
    // The first value, 55, is the enemy the area waits for; the character added further down
    // carries the same number.
    FMGimmickBase* area = place(kTypeForceAttack, {55, 90, 0, 0, 0});
    ASSERT_NE(dynamic_cast<FMGimmickEnemyForceAttack*>(area), nullptr);
    area->update(0.016f);
    EXPECT_FALSE(area->isEnabled());
    EXPECT_FALSE(area->isActive());
    area->execute();
    // execute() only queues this state and no frame runs here, so the queue is checked and not the
    // current state.
    EXPECT_FALSE(states().isStateQueued(FM_STATE_GIMMICK_FORCE_ENCOUNT));

    FMICharacter enemy(55, 55);
    FieldProbe::addEnemy(*FMGlobal::getCharacterCore(), &enemy);
    // The area looks for its enemy on update, so the enemy's arrival shows only after another one.
    area->update(0.016f);
    EXPECT_TRUE(area->isEnabled());
    area->execute();
    EXPECT_TRUE(states().isStateQueued(FM_STATE_GIMMICK_FORCE_ENCOUNT));
    // The enemy is a local object and has to leave the character core before it is destroyed.
    FMGlobal::getCharacterCore()->remove(&enemy);
}

// The item's use on a gimmick runs the item's script with the player's and the gimmick
// character's model ids; a gimmick without a character (its stand-in object) is named -1.
TEST_F(FieldItemGimmickTest, AnItemUsedOnAGimmickRunsTheItemsScriptBetweenTheModels) {
    FMScriptHost host;
    host.callFunction = &recordScriptCall;
    setFieldScriptHost(host);
    Chara playerModel(101);
    Chara targetModel(202);
    FMICharacter target(33, -1, 0, 0);
    target.setModel(&targetModel);
    g_objectCharacter = &target;
    // The maker has to be installed before the gimmicks that are to get this object are added.
    FMGimmickBase::setObjectMakers({&makeCharacterObject, nullptr, nullptr});
    FMICharacter* player = FMGlobal::getPlayer();
    ASSERT_NE(player, nullptr);
    player->setModel(&playerModel);
    struct Case {
        int32_t model;
        int32_t targetId;
    };
    // Model 1 gets the object with the target character, so its model id 202 is passed; model -1
    // gets none with a character, so -1 is passed.
    for (const Case c : {Case{1, 202}, Case{-1, -1}}) {
        g_scriptCalls.clear();
        FMGimmickProperty r;
        // Gives the two gimmicks different ids, 91 and 89, so they do not clash on the map.
        r.fixID = 90 + c.model;
        r.gimmickTypeTag = kTypeEvent;
        r.formTag = 1;
        r.model = c.model;
        FMGimmickBase* gimmick = gimmicks().addGimmick(kMap, r);
        ASSERT_NE(gimmick, nullptr);
        gimmicks().placeGimmicks(kMap, -1);
        // The stream is built and initialized by hand, outside the field's states, only to serve
        // as the reaction the component is bound to.
        FMStateGimmickReactMainStream stream(gimmick->getIndex());
        stream.initialize();
        ASSERT_EQ(stream.getGimmick(), gimmick);
        FMGimmickReactCmpGimmickItemUse use;
        use.bind(&stream);
        use.start();
        ASSERT_EQ(g_scriptCalls.size(), 1u) << c.model;
        EXPECT_EQ(g_scriptCalls[0].first, "useFlameBomb");
        EXPECT_EQ(g_scriptCalls[0].second, (std::vector<int32_t>{101, c.targetId}));
        stream.finalize();
    }
    // The player, the object makers and the script host outlive this test's local models, so they
    // are all set back here.
    player->setModel(nullptr);
    FMGimmickBase::setObjectMakers({});
    setFieldScriptHost(FMScriptHost{});
}

TEST(FMGimmickReactSelectionTest, EachPhaseBuildsItsComponentByKindAndTheBaseForAnyOther) {
    using Stream = FMStateGimmickReactMainStream;
    // The sample's value is not used, only its type: the typed null pointer tells the lambda which
    // class to expect, and the dynamic_cast then checks the built component against it.
    const auto is = [](int32_t phase, int32_t kind, auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        const std::unique_ptr<FMGimmickReactComponentBase> component = Stream::makeComponent(phase, kind);
        return dynamic_cast<T*>(component.get()) != nullptr;
    };
    EXPECT_TRUE(is(Stream::PHASE_PLAYER, 0, (FMGimmickReactCmpPlayerNormalCollect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_PLAYER, 1, (FMGimmickReactCmpPlayerTalkMatterCollect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_PLAYER, 2, (FMGimmickReactCmpPlayerTreasureCollect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_PLAYER, 3, (FMGimmickReactCmpPlayerItemUse*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_GIMMICK, 0, (FMGimmickReactCmpGimmickWandAction*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_GIMMICK, 1, (FMGimmickReactCmpGimmickTreasureBox*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_GIMMICK, 2, (FMGimmickReactCmpGimmickItemUse*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_GET_ITEM, 0, (FMGimmickReactCmpGetItemCollect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_WAIT, 0, (FMGimmickReactCmpWaitTimeNormalCollect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_WAIT, 1, (FMGimmickReactCmpWaitTimeMissionCollect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_WAIT, 2, (FMGimmickReactCmpWaitTimeEffect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_AFTER, 0, (FMGimmickReactCmpAfterCollect*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_AFTER, 1, (FMGimmickReactCmpAfterTalkMatter*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_AFTER, 2, (FMGimmickReactCmpAfterTreasure*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_AFTER, 3, (FMGimmickReactCmpAfterTeleportDim*)nullptr));
    EXPECT_TRUE(is(Stream::PHASE_AFTER, 4, (FMGimmickReactCmpAfterEvent*)nullptr));
    struct Unselected {
        int32_t phase;
        int32_t kind;
    };
    // The kinds just past each phase's last one, such as 4 for the player phase with its 0 to 3,
    // and also -1 and a far larger one.
    for (const Unselected u : {Unselected{Stream::PHASE_PLAYER, 4}, Unselected{Stream::PHASE_GIMMICK, 3},
                               Unselected{Stream::PHASE_GET_ITEM, 1}, Unselected{Stream::PHASE_WAIT, 3},
                               Unselected{Stream::PHASE_AFTER, 5}, Unselected{Stream::PHASE_AFTER, -1},
                               Unselected{Stream::PHASE_PLAYER, 8}}) {
        const std::unique_ptr<FMGimmickReactComponentBase> component = Stream::makeComponent(u.phase, u.kind);
        // Has to come first, since typeid on a dereferenced null pointer throws.
        ASSERT_NE(component, nullptr);
        // Compares the exact type; a dynamic_cast to the base would also succeed for every derived
        // component.
        EXPECT_EQ(typeid(*component), typeid(FMGimmickReactComponentBase)) << u.phase << " " << u.kind;
    }
}

} // namespace
