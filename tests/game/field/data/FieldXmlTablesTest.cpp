// The field's XML tables: the shared two-step loading, the map controls and their visibility
// rules, the simple events and the visual effect groups, read from small fixture documents.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../FieldSyncJobs.h"
#include "MountedRootSupport.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlLoaderParseArg.h"
#include "field/mode/FMFieldWorldHosts.h"
#include "field/data/FMDataMapControlXml.h"
#include "field/data/FMDataNpcPartsConfigXml.h"
#include "field/data/FMDataSimpleEventXml.h"
#include "field/effect/FMVisualEffectTable.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/world/FMStage.h"
#include "field/states/FMStateEvent.h"
#include "field/sky/FMSkyManager.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldEventBridge.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "core/event/EventStateSeams.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMapEffect.h"

namespace {

constexpr const char* kPlain02 = "FIELDMAP_S12_M_HAP_PLAIN_02";

// Writes small documents to the English folder and lets the table singletons read them through the
// game's own file access. TearDown destroys those singletons, so each test starts with tables that
// have read nothing, and it also resets the job queue and the stored visibility flags.
class FieldXmlTablesTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    void TearDown() override {
        uninstallDataFileSystemAccess();
        FMDataMapControlXml::destroyInstance();
        FMDataSimpleEventXml::destroyInstance();
        FMVisualEffectTable::destroyInstance();
        FMDataNpcPartsConfigXml::destroyInstance();
        // One test puts its own queue in place to hold jobs back. Left there, it would keep the
        // deferred loads of later tests from being parsed.
        setDataLoadJobQueue(nullptr);
        UserDataFMapEffect::reset();
        MountedRootTest::TearDown();
    }
    // The English folder the game reads "Saves/" from.
    static std::string english(const char* path) { return "Saves_EN/" + std::string(path).substr(6); }
    // The path is one the game uses, beginning with "Saves/". Its first 6 characters are exchanged
    // for the language folder, so "Saves/x.xml" is written to "Saves_EN/x.xml".
    void writeRows(const char* path, const std::string& rows) {
        writeHostFile(english(path), "<?xml version=\"1.0\"?>\n<root>\n" + rows + "</root>\n");
    }
    // The table reads three documents in the order animation, visibility and rail camera, and all
    // of them have to exist for load() to succeed. Only the visibility rows differ between tests;
    // the other two are fixed.
    void writeMapControls(const std::string& visibleRows) {
        writeRows(FMDataMapControlXml::kAnimationFile,
                  std::string("<r field=\"") + kPlain02 + "\" mainID=\"3\" subID=\"12abc\"/>\n");
        writeRows(FMDataMapControlXml::kVisibleFile, visibleRows);
        writeRows(FMDataMapControlXml::kRailCameraFile,
                  std::string("<r field=\"") + kPlain02 + "\" mainID=\"1\" subID=\"2\"/>\n" + "<r field=\"" +
                      kPlain02 + "\" mainID=\"1\" subID=\"3\" nonDisp=\"0\"/>\n");
    }
    static int32_t plain02() { return findFieldMapTag(kPlain02); }
};

TEST_F(FieldXmlTablesTest, MapControlDocumentsAndPartIds) {
    // Row 0 names no field and sets no condition. Row 1 names an unknown map, which reads as -1,
    // and leaves out its mainID. The comment between them checks that rows are numbered by
    // elements.
    writeMapControls("<r mainID=\"2\" subID=\"-1\"/>\n<!-- a comment is no row -->\n"
                     "<r field=\"FIELDMAP_NO_SUCH\" subID=\"4\" enableCondition=\"1\" defaultVisible=\"1\"/>\n");
    FMDataMapControlXml* table = FMDataMapControlXml::getInstance();
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->getVisibleRows().size(), 2u);
    EXPECT_EQ(table->getVisibleRows()[1].rowNo, 1) << "the comment shifts no row";
    EXPECT_EQ(table->getVisibleRows()[1].fieldMap, -1);
    EXPECT_EQ(table->getVisibleRows()[1].evStart, -1);
    // A part id puts mainID in the upper and subID in the lower 16 bits: 3 x 65536 + 12 = 196620.
    EXPECT_EQ(getMapAnimationId(0, plain02()), 3 * 65536 + 12) << "\"12abc\" reads 12";
    EXPECT_EQ(getMapAnimationId(0, 0), -1);
    EXPECT_EQ(getMapAnimationId(1, plain02()), -1) << "beyond the rows read";
    EXPECT_EQ(getMapAnimationId(0, -1), -1);
    // The subID is added with its sign, so mainID 2 and subID -1 give 131072 - 1 = 131071. A
    // mainID of -1 gives -1 whatever the subID is.
    EXPECT_EQ(makeMapPartId(2, -1), 2 * 65536 - 1) << "subID is sign-extended";
    EXPECT_EQ(makeMapPartId(-1, 5), -1);
    // Row 1 itself carries map -1, so a plain comparison of map numbers would match here.
    EXPECT_EQ(getMapVisibleId(1, -1), -1) << "-1 is never a map asked for";

    MapVisibleList out;
    applyMapVisibleConditional(plain02(), out);
    // Only row 1 is judged, since row 0 has no enableCondition and so belongs to the unconditional
    // rows.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out.at(-1)) << "an absent mainID fills part -1; a row of every map with no condition shows";

    ASSERT_NE(getRailCameraHiddenParts(plain02()), nullptr);
    // Both rail camera rows name the same map and are split by nonDisp into a hidden and a shown
    // list. A map without any rows gives null, not an empty list.
    EXPECT_EQ(*getRailCameraHiddenParts(plain02()), (std::vector<FMMapPartPair>{{1, 2}})) << "nonDisp absent hides";
    EXPECT_EQ(*getRailCameraShownParts(plain02()), (std::vector<FMMapPartPair>{{1, 3}}));
    EXPECT_EQ(getRailCameraShownParts(0), nullptr);
}

TEST_F(FieldXmlTablesTest, LoadingStopsAtTheFirstMissingDocument) {
    writeMapControls("<r/>\n");
    // Removes the second of the three documents, so that the result shows both that the first was
    // read and that the third was never reached.
    std::filesystem::remove(hostPath(english(FMDataMapControlXml::kVisibleFile)));
    FMDataMapControlXml* table = FMDataMapControlXml::getInstance();
    EXPECT_FALSE(table->load());
    EXPECT_EQ(table->getAnimationRows().size(), 1u) << "the first document was read";
    EXPECT_TRUE(table->getHiddenGroups().empty()) << "the third was not";

    writeRows(FMDataSimpleEventXml::kFile, "");
    // Only a missing document makes this load fail. An empty root, and below it a root that is
    // never closed, both report success with no rows, so the return value does not tell whether
    // there are any.
    EXPECT_TRUE(FMDataSimpleEventXml::getInstance()->load()) << "an empty root is an empty table";
    EXPECT_TRUE(FMDataSimpleEventXml::getInstance()->getRows().empty());
    writeHostFile(english(FMDataSimpleEventXml::kFile), "<root><r end=\"3\"/>");
    EXPECT_TRUE(FMDataSimpleEventXml::getInstance()->load()) << "a document that does not parse gives no rows";
    EXPECT_TRUE(FMDataSimpleEventXml::getInstance()->getRows().empty());
}

TEST_F(FieldXmlTablesTest, ConditionalRowsFollowTimeAndWeather) {
    // The bits count from 0: weatherBit 4 is bit 2 and stands for weather 2, timeZoneBit 8 is bit
    // 3 and stands for time zone 3. The third row has no condition and is there to be left out.
    writeMapControls(std::string("<r field=\"") + kPlain02 +
                     "\" mainID=\"1\" subID=\"0\" enableCondition=\"1\" defaultVisible=\"1\" weatherBit=\"4\"/>\n" + "<r field=\"" +
                     kPlain02 + "\" mainID=\"2\" subID=\"0\" enableCondition=\"1\" defaultVisible=\"1\" timeZoneBit=\"8\"/>\n" +
                     "<r field=\"" + kPlain02 + "\" mainID=\"3\" subID=\"0\" defaultVisible=\"1\"/>\n");
    ASSERT_TRUE(FMDataMapControlXml::getInstance()->load());
    const auto& rows = FMDataMapControlXml::getInstance()->getVisibleRows();
    struct Case {
        int32_t timePart, skyId;
        bool rain, night;
    };
    // Sky preset = time zone x 5 + weather; light rain is weather 2.
    for (const Case& c : {Case{0, 2, true, false}, Case{0, 0, false, false}, Case{0, 3, false, false},
                          Case{0, -1, false, false}, Case{5, 3 * 5 + 2, true, true}, Case{4, 2 * 5, false, false}}) {
        MapVisibleList out;
        const MapVisibleCondition condition = MapVisibleCondition::make(plain02(), c.timePart, c.skyId);
        // The condition is built from the values passed in, so these cases need neither a world
        // nor a sky manager.
        judgeMapVisibleRow(rows[0], condition, out);
        judgeMapVisibleRow(rows[1], condition, out);
        // A row of this map whose condition fails is entered as false rather than left out, or
        // at() would throw here. Only rows of another map add no entry, as the check after the
        // loop shows.
        EXPECT_EQ(out.at(65536), c.rain) << "part " << c.timePart << " sky " << c.skyId;
        EXPECT_EQ(out.at(2 * 65536), c.night) << "part " << c.timePart << " sky " << c.skyId;
    }
    MapVisibleList out;
    judgeMapVisibleRow(rows[0], MapVisibleCondition::make(0, 0, 2), out);
    EXPECT_TRUE(out.empty()) << "a row of another map is skipped";

    // The weather is the sky manager's: with none, the calendar's light rain does not count.
    UserDataDate::resetToStartDate();
    // Moves the calendar on to the first day with light rain. The limit of 1000 days keeps the
    // loop from running for ever if there is none, and the check behind it reports that.
    for (int32_t day = 0; day < 1000 && UserDataDate::getWeather() != 2; ++day)
        UserDataDate::advanceDays(1);
    ASSERT_EQ(UserDataDate::getWeather(), 2);
    setEventSkyControl({});
    applyMapVisibleConditional(plain02(), out);
    EXPECT_FALSE(out.at(65536)) << "no sky manager: out of its weather condition";
    // Stands in for the sky manager with a fixed answer: sky 2 is time zone 0 with weather 2. The
    // calendar stays the same in both checks, so only the sky can have changed the result.
    EventSkyControl sky;
    sky.exists = [] { return true; };
    sky.currentSkyId = [] { return 2; };
    setEventSkyControl(sky);
    applyMapVisibleConditional(plain02(), out);
    EXPECT_TRUE(out.at(65536)) << "the sky shows light rain";
    // The sky control and the date are shared and not covered by TearDown, so the test puts them
    // back.
    setEventSkyControl({});
    UserDataDate::reset();
}

TEST_F(FieldXmlTablesTest, UnconditionalRowsUseTheStoredFlags) {
    writeMapControls(std::string("<r field=\"") + kPlain02 + "\" mainID=\"1\" subID=\"0\" defaultVisible=\"0\"/>\n" +
                     "<r field=\"" + kPlain02 + "\" mainID=\"2\" subID=\"0\" defaultVisible=\"1\"/>\n");
    ASSERT_TRUE(FMDataMapControlXml::getInstance()->load());
    EXPECT_EQ(mapControlDefaultVisibility(0), 0);
    EXPECT_EQ(mapControlDefaultVisibility(1), 1);
    EXPECT_EQ(mapControlDefaultVisibility(2), -1);
    // Both flags are first set to the opposite of what entering map 11 must produce, so that a
    // reset that does nothing cannot pass.
    UserDataFMapEffect::setVisible(0, false);
    UserDataFMapEffect::setVisible(1, true);
    ASSERT_EQ(plain02(), 11);
    // Map 11 gets a result of its own here, not the document's defaults: these are 0 for row 0 and
    // 1 for row 1, yet row 0 ends up shown and row 1 hidden.
    resetMapVisibleForMap(plain02());
    MapVisibleList out;
    applyMapVisibleUnconditional(plain02(), out);
    EXPECT_TRUE(out.at(65536)) << "entering map 11 shows row 0";
    EXPECT_FALSE(out.at(2 * 65536)) << "and hides row 1";
    UserDataFMapEffect::setVisible(1, true);
    // Applies a single row from its stored flag and overwrites the entry the list already has. Row
    // 360 is past the rows read and adds nothing, so the size stays 2.
    applyMapVisibleRow(1, plain02(), out);
    EXPECT_TRUE(out.at(2 * 65536));
    applyMapVisibleRow(360, plain02(), out);
    EXPECT_EQ(out.size(), 2u);
    resetMapVisibleForMap(12);
    EXPECT_TRUE(UserDataFMapEffect::isVisible(1)) << "other maps reset nothing";
}

TEST_F(FieldXmlTablesTest, SimpleEventRows) {
    // The three rows cover absent numbers, names that no tag table knows, and flags given as
    // numbers. Unknown names do not fail the load; they read as -1, the same as an absent one.
    writeRows(FMDataSimpleEventXml::kFile,
              "<r end=\"7\"/>\n"
              "<r loop=\"4\" sysMess=\"SYSTEM_MESSAGE_NO_SUCH\" se=\"\" next=\"FM_SIMPLE_EVENT_NO_SUCH\"/>\n"
              "<r waitMotionEnd=\"2\" useObjMotion=\"0\" loopNum=\"3\"/>\n");
    ASSERT_TRUE(FMDataSimpleEventXml::getInstance()->load());
    const auto* only = FMDataSimpleEventXml::getInstance()->getRow(0);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->end, 7);
    EXPECT_EQ(only->start, -1);
    EXPECT_EQ(only->loop, -1);
    const auto* loop = FMDataSimpleEventXml::getInstance()->getRow(1);
    EXPECT_EQ(loop->loop, 4);
    EXPECT_EQ(loop->loopNum, -1) << "an absent loopNum loops for ever";
    EXPECT_EQ(loop->sysMess, -1);
    EXPECT_EQ(loop->se, -1);
    EXPECT_EQ(loop->next, -1);
    const auto* wait = FMDataSimpleEventXml::getInstance()->getRow(2);
    EXPECT_TRUE(wait->waitMotionEnd) << "2 reads as true";
    EXPECT_FALSE(wait->useObjMotion);
    EXPECT_EQ(wait->loopNum, 3);
    EXPECT_EQ(FMDataSimpleEventXml::getInstance()->getRow(3), nullptr);
}

// Loading has two steps: loadAsync() reads the document and hands a job to the queue, and the
// job's parse() fills the table. Between the two the table must report that it is not parsed and
// show no rows.
TEST_F(FieldXmlTablesTest, DeferredParsingIsVisibleOnlyAfterTheJobRan) {
    writeRows(FMDataSimpleEventXml::kFile, "<r end=\"7\"/>\n");
    // The variable is static because a lambda that captures nothing, as the queue is given here,
    // can still reach it.
    static XmlLoader::parseArg::base* s_heldJob = nullptr;
    setDataLoadJobQueue([](XmlLoader::parseArg::base* job) { s_heldJob = job; });
    FMDataSimpleEventXml* table = FMDataSimpleEventXml::getInstance();
    ASSERT_TRUE(table->loadAsync());
    EXPECT_FALSE(table->isParsed());
    EXPECT_TRUE(table->getRows().empty());
    ASSERT_NE(s_heldJob, nullptr);
    EXPECT_TRUE(s_heldJob->parse());
    // Whoever takes a job from the queue owns it, so the test deletes it after parsing. Setting
    // the pointer to null lets the last check see whether another job arrived.
    delete s_heldJob;
    s_heldJob = nullptr;
    EXPECT_TRUE(table->isParsed());
    EXPECT_EQ(table->getRows().size(), 1u);
    std::filesystem::remove(hostPath(english(FMDataSimpleEventXml::kFile)));
    EXPECT_FALSE(table->loadAsync()) << "a missing document queues nothing";
    EXPECT_EQ(s_heldJob, nullptr);
}

TEST_F(FieldXmlTablesTest, VisualEffectGroupsFollowRunsOfIndex) {
    // A new group starts whenever index differs from the row before. The indices 5, 5, 2, 5
    // therefore give three groups of 2, 1 and 1 entries, and the last 5 does not join the first
    // two. Groups are looked up by their position, 0 to 2, not by index.
    writeRows(FMVisualEffectTable::kFile,
              "<r index=\"5\" no=\"1\" offset=\"1,0,0\" rot=\"180,0,90\" scale=\"1,2,3\" color=\"0.5,0.5,0.5,1\"/>\n"
              "<r index=\"5\" no=\"2\"/>\n"
              "<r index=\"2\" no=\"3\" ztest=\"1\"/>\n"
              "<r index=\"5\" no=\"4\" eLife=\"1.5\"/>\n");
    FMVisualEffectTable* table = FMVisualEffectTable::getInstance();
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->getGroups().size(), 3u);
    ASSERT_NE(getVisualEffectGroup(0), nullptr);
    EXPECT_EQ(getVisualEffectGroup(0)->size(), 2u);
    EXPECT_EQ(getVisualEffectGroup(1)->size(), 1u);
    EXPECT_EQ(getVisualEffectGroup(2)->front().no, 4);
    EXPECT_EQ(getVisualEffectGroup(3), nullptr);
    EXPECT_EQ(getVisualEffectGroup(33), nullptr);
    EXPECT_EQ(getVisualEffectGroup(-1), nullptr);
    const FMVisualEffectEntry& first = getVisualEffectGroup(0)->front();
    // Offsets are multiplied by 100 when read, and rotations go from degrees to radians: 180
    // becomes pi and 90 becomes half of it.
    EXPECT_FLOAT_EQ(first.offset.getX(), 100.0f) << "metres to field units";
    EXPECT_NEAR(first.rotation.getX(), std::numbers::pi_v<float>, 1e-5f);
    EXPECT_NEAR(first.rotation.getZ(), std::numbers::pi_v<float> / 2, 1e-5f);
    EXPECT_FLOAT_EQ(first.scale.getY(), 2.0f);
    EXPECT_FLOAT_EQ(first.color.getX(), 0.5f);
    // The second row leaves out everything but its numbers. Its scale becomes 0, not 1, while the
    // fourth part of its color becomes 1.
    const FMVisualEffectEntry& bare = (*getVisualEffectGroup(0))[1];
    EXPECT_FLOAT_EQ(bare.scale.getX() + bare.scale.getY() + bare.scale.getZ(), 0.0f) << "no scale plays at 0";
    EXPECT_FLOAT_EQ(bare.color.w(), 1.0f);
    EXPECT_EQ(getVisualEffectGroup(1)->front().ztest, 1);
    writeHostFile(english(FMVisualEffectTable::kFile), "<root><r");
    // Here a document that does not parse makes the load fail, unlike the simple events, which
    // report success. The groups of the earlier load must be gone as well.
    EXPECT_FALSE(table->load());
    EXPECT_TRUE(table->getGroups().empty());
}

TEST_F(FieldXmlTablesTest, NpcCostumePartRows) {
    std::string rows = "<r skirt=\"2\" hair_color=\"255,128,0\" skin_color=\"10,20,30\"/>\n";
    // Together with the first row this makes 50 rows, 0 to 49, so 49 is the last one that gives a
    // record.
    for (int i = 1; i < 50; ++i)
        rows += "<r attach_glasses=\"1\"/>\n";
    writeRows(FMDataNpcPartsConfigXml::kFile, rows);
    FMDataNpcPartsConfigXml* table = FMDataNpcPartsConfigXml::getInstance();
    ASSERT_TRUE(table->load());
    const FMDataNpcPartsConfig* first = table->getPartsConfig(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->skirt, 2);
    EXPECT_EQ(first->attachGlasses, -1) << "absent reads -1, not 0";
    EXPECT_EQ(first->shoes, -1);
    // Colors keep the 0 to 255 values of the document and are not scaled to 1. Only three parts
    // are given, and the fourth stays 0.
    EXPECT_FLOAT_EQ(first->hairColor.getX(), 255.0f);
    EXPECT_FLOAT_EQ(first->hairColor.getY(), 128.0f);
    EXPECT_FLOAT_EQ(first->hairColor[2], 0.0f);
    EXPECT_FLOAT_EQ(first->hairColor.w(), 0.0f);
    EXPECT_FLOAT_EQ(first->skinColor[2], 30.0f);
    EXPECT_EQ(table->getPartsConfig(49)->attachGlasses, 1);
    EXPECT_EQ(table->getPartsConfig(50), nullptr) << "a valid tag index beyond the rows read";
    EXPECT_EQ(table->getPartsConfig(-1), nullptr);
    EXPECT_EQ(table->getPartsConfig(109), nullptr);
}

// A field object that writes down the motion range it is given and when it plays.
class MotionRecordingObject final : public ambrix::AXFieldObject {
public:
    // Writes the numbers without decimals, so a call can be compared as text: start 5, end 20,
    // speed 2, flag 1 and no loop give "range 5 20 2 1 0". One list for both kinds of call also
    // records their order.
    void setMotionRange(float start, float end, float speed, uint8_t flag, bool loop) override {
        calls.push_back("range " + std::to_string(int(start)) + " " + std::to_string(int(end)) + " " +
                        std::to_string(int(speed)) + " " + std::to_string(flag) + " " + std::to_string(loop));
    }
    void replayMotion() override { calls.push_back("play"); }
    std::vector<std::string> calls;
};

TEST_F(FieldXmlTablesTest, TheEventBridgeStartsTheMotionOfEveryObjectOfAnAnimationGroup) {
    // The world takes its job manager from this source, so it has to be set before the world is
    // made. The second function deletes what the first one creates.
    FMWorld::setJobManagerSource([]() -> ambrix::IJobManager* { return new FieldSyncJobs(); },
                                 [](ambrix::IJobManager* jobs) { delete jobs; });
    FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
    FMWorldEventBridge bridge(world);
    EXPECT_FALSE(bridge.startGroupAnimation(makeMapPartId(3, 1), 0.0f, 10.0f, 1.0f, false, true)) << "no field";
    ambrix::AXField field;
    MotionRecordingObject first, second, other;
    // Two objects share the pair 3 and 1, which makeMapPartId turns into 196609, and the third
    // differs only in its second number. The bridge must reach both of the first two and leave the
    // third alone.
    first.setIdPair(3, 1);
    second.setIdPair(3, 1);
    other.setIdPair(3, 2);
    field.addObject(&first, "first");
    field.addObject(&second, "second");
    field.addObject(&other, "other");
    world.getStage()->setField(&field);
    EXPECT_TRUE(bridge.startGroupAnimation(makeMapPartId(3, 1), 5.0f, 20.0f, 2.0f, true, false));
    // The range has to be set before the motion is played, or it would start with the old one.
    const std::vector<std::string> expected = {"range 5 20 2 1 0", "play"};
    EXPECT_EQ(first.calls, expected);
    EXPECT_EQ(second.calls, expected);
    EXPECT_TRUE(other.calls.empty()) << "another group";
    EXPECT_FALSE(bridge.startGroupAnimation(makeMapPartId(4, 1), 0.0f, 0.0f, 1.0f, false, false)) << "no such group";
    // The field and its objects are declared after the world and so are destroyed before it. The
    // stage must let go of the field first, or it would keep a pointer to an object that no longer
    // exists.
    world.getStage()->setField(nullptr);
    FMWorld::setJobManagerSource(nullptr, nullptr);
}

// The world shows and hides the placed objects of a visibility group: row 0 follows a saved flag,
// row 1 shows its part only while event 40 has run.
TEST_F(FieldXmlTablesTest, TheWorldShowsAndHidesTheObjectsOfVisibilityGroups) {
    writeMapControls(std::string("<r field=\"") + kPlain02 + "\" mainID=\"3\" subID=\"1\" defaultVisible=\"1\"/>\n" +
                     "<r field=\"" + kPlain02 + "\" mainID=\"3\" subID=\"2\" enableCondition=\"1\" evStart=\"" +
                     getTagName(TagGroup::Event, 40, "") + "\" defaultVisible=\"1\"/>\n");
    ASSERT_TRUE(FMDataMapControlXml::getInstance()->load());
    FMWorld::setJobManagerSource([]() -> ambrix::IJobManager* { return new FieldSyncJobs(); },
                                 [](ambrix::IJobManager* jobs) { delete jobs; });
    FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
    // The visibility rows are picked by map, so the world must be on the map that both rows name.
    world.setMapNo(plain02());
    ambrix::AXField field;
    ambrix::AXFieldObject saved;
    saved.setIdPair(3, 1);
    ambrix::AXFieldObject conditional;
    conditional.setIdPair(3, 2);
    field.addObject(&saved, "saved");
    field.addObject(&conditional, "conditional");
    world.getStage()->setField(&field);

    // The first argument is the row number and the last says whether to store the change. Stored,
    // it reaches three places: the object, the world's visibility set and the save data.
    world.setMapVisible(0, false, true);
    EXPECT_FALSE(saved.isDrawEnabled());
    EXPECT_FALSE(UserDataFMapEffect::isVisible(0)) << "stored";
    EXPECT_FALSE(world.getMapVisibility().at(makeMapPartId(3, 1)));
    // Not stored: the objects change, the set and the save data keep what they had.
    world.setMapVisible(0, true, false);
    EXPECT_TRUE(saved.isDrawEnabled());
    // The set still says hidden, because the change before was not stored, so applying it undoes
    // what was only shown.
    world.applyMapVisibility();
    EXPECT_FALSE(saved.isDrawEnabled()) << "the set hides it again";
    // An event may show a part without storing it; its end puts the set back.
    world.setMapVisible(0, true, false);
    // The event state is created and destroyed at once, as only what its end does matters here.
    destroyGameObject(createGameObject<FMStateEvent>(1, false, 0, true));
    EXPECT_FALSE(saved.isDrawEnabled()) << "the event's end applies the set";
    // The map's knowledge level raised at the event's end made the goals in this test's heaps.
    AchievementManager::release();
    AchievementXml::release();

    struct Case {
        bool eventRan;
        bool shown;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        UserDataEvent::setExecuted(40, c.eventRan, 0);
        // Changing the event flag alone moves nothing; the world has to judge the rows again to
        // see it. The order of the cases makes the object go from hidden to shown.
        world.reapplyMapVisibility();
        EXPECT_EQ(conditional.isDrawEnabled(), c.shown) << c.eventRan;
    }
    // The world's sky tells it of a new preset, and the world re-judges the groups then too.
    UserDataEvent::setExecuted(40, false, 0);
    // The flag has just been taken back, but no one has judged the rows since, so the object is
    // still drawn. This makes sure that it is the new sky that hides it.
    ASSERT_TRUE(conditional.isDrawEnabled());
    world.getSkyManager()->setSky(3);
    EXPECT_FALSE(conditional.isDrawEnabled()) << "a new sky re-judges the conditional groups";
    world.getStage()->setField(nullptr);
    // This fixture does not reset the event flags in TearDown, so event 40 is cleared here.
    UserDataEvent::reset();
    FMWorld::setJobManagerSource(nullptr, nullptr);
}

} // namespace
