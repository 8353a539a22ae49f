// A character's resident effects against a recording effect manager: the timeline as a frame
// table (negative start and end frames, the end kill, the loop back to its start), hidden and
// faded characters, entries that are off, sets that finish and start again, the player's model
// rule, sets without data, stopping a set and the timer's stop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CharaTestSupport.h"
#include "TableFiles.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/character/ResidentEffectData.h"
#include "event/chara/CharaResidentEffects.h"

namespace {

using namespace charatest;

// Hands out handles 100, 101, ... and writes down what is started and removed.
class ResidentRecordingHost final : public CharaEffectHost {
public:
    // Gives no handle and records nothing, so an effect started through this call would be missing
    // from `started`; the placed and free create calls below do the recording.
    int32_t createNodeEffect(const Create&) override { return -1; }
    void startEffect(int32_t) override {}
    void setEffectValue(int32_t, float) override {}
    void setEffectAlpha(int32_t, float) override {}
    void fadeOutEffect(int32_t) override {}
    void removeEffect(int32_t handle) override {
        alive.erase(handle);
        // The number comes from effectOf, which keeps its entries after an effect has gone. at()
        // throws for a handle this host did not give out, so a wrong removal fails the test.
        removed.push_back(effectOf.at(handle));
    }
    bool isEffectAlive(int32_t handle) const override { return alive.count(handle) != 0; }
    bool execEffectCommand(const EventCmdArgList&, int32_t&) override { return true; }
    bool isEffectCommandDone(const EventCmdArgList&, int32_t&) override { return true; }
    // Adds one entry to started, onNode, followModes and placements per call, so the same index in
    // these four lists describes the same effect. Of the node it keeps just whether there was one.
    int32_t createPlacedEffect(ambrix::AXEffectNode* node, int32_t effectId, const Placement& placement) override {
        const int32_t handle = next++;
        alive.insert(handle);
        effectOf[handle] = effectId;
        started.push_back(effectId);
        onNode.push_back(node != nullptr);
        followModes.push_back(placement.followMode);
        placements.push_back(placement);
        return handle;
    }
    int32_t createFreeEffect(int32_t effectId, float lifeTime, float effectParam, const Vector4& colour,
                             int32_t group) override {
        // A free effect goes through the placed path with a default Placement, so it takes its
        // turn in `started` and `placements` too. Its place in freeRecords can differ: effect 11
        // is third in `started` but first there.
        const int32_t handle = createPlacedEffect(nullptr, effectId, Placement());
        freeRecords.push_back({effectId, lifeTime, effectParam, colour, group});
        return handle;
    }
    struct FreeRecord {
        int32_t effectId;
        float lifeTime, effectParam;
        Vector4 colour;
        int32_t group;
    };
    std::vector<Placement> placements;
    std::vector<FreeRecord> freeRecords;
    void setEffectFollow(int32_t, const Matrix4&, const Matrix4*) override {}
    // The effect of that number ends by itself.
    void endByItself(int32_t effectId) {
        // Takes the handle out of `alive` without writing to `removed`, so a test can tell an
        // effect that ran out from one that was stopped. The return right after the erase matters,
        // because the erase invalidates the iterator.
        for (auto it = alive.begin(); it != alive.end(); ++it)
            if (effectOf.at(*it) == effectId) {
                alive.erase(it);
                return;
            }
    }
    // Empties the record lists but keeps alive, effectOf and next: effects started earlier can
    // still be removed and named afterwards, and new handles stay unique.
    void forget() {
        started.clear();
        removed.clear();
        onNode.clear();
        followModes.clear();
        placements.clear();
        freeRecords.clear();
    }

    std::set<int32_t> alive;
    std::map<int32_t, int32_t> effectOf;
    std::vector<int32_t> started, removed, followModes;
    std::vector<bool> onNode;
    int32_t next = 100;
};

// The resolver is handed nothing but the character, so the host it answers with has to be
// reachable from here. Pointing this at another host in mid-test plays a change of manager.
ResidentRecordingHost* g_residentHost = nullptr;
CharaEffectHost* resolveResidentHost(const Chara&) { return g_residentHost; }

struct EffectLine {
    int32_t effectNo;
    int32_t startFrame;
    int32_t endFrame;
    int32_t onGround = 0;
    int32_t camera = 0;
    bool activity = true;
};

// Warm-up and fade-out frames are derived from the effect number, plus 1 and plus 2, so effect 10
// gets 11 and 12. A test can then work out the expected values from the number and notice swapped
// fields.
std::string groupXml(const char* name, int32_t loopStart, int32_t loopEnd, const std::vector<EffectLine>& lines) {
    std::string xml = std::string("<Group Name='") + name + "' LoopStartFrame='" + std::to_string(loopStart) +
                      "' LoopEndFrame='" + std::to_string(loopEnd) + "'>";
    for (const EffectLine& line : lines)
        xml += "<Effect EffectNo='" + std::to_string(line.effectNo) + "' StartFrame='" +
               std::to_string(line.startFrame) + "' EndFrame='" + std::to_string(line.endFrame) +
               "' OnGroundType='" + std::to_string(line.onGround) + "' CameraEffect='" +
               std::to_string(line.camera) + "' WarmupFrameNum='" + std::to_string(line.effectNo + 1) +
               "' FadeoutFrameNum='" + std::to_string(line.effectNo + 2) +
               "' SourceColor='1,0.5,0,1' ParentObjectName='head' Activity='" +
               (line.activity ? "true" : "false") + "'/>";
    return xml + "</Group>";
}

// Characters 5 (RE_MOB02A), 0 (RE_MOB02B), 7 (RE_MOB02D) and 6 (RE_MOB02C, which has no data).
class CharaResidentEffectsTest : public CharaFixtureTest {
protected:
    void SetUp() override {
        CharaFixtureTest::SetUp();
        CharaTableSet set;
        set[RESIDENT_EFFECT].row().set("tag", "RE_MOB02A").set("charaTag", charaTag(5));
        set[RESIDENT_EFFECT].row().set("tag", "RE_MOB02B").set("charaTag", charaTag(0));
        set[RESIDENT_EFFECT].row().set("tag", "RE_MOB02C").set("charaTag", charaTag(6));
        set[RESIDENT_EFFECT].row().set("tag", "RE_MOB02D").set("charaTag", charaTag(7));
        load(set);
        // The group names lack the "RE_" of the table's tags. MOB02A loops from frame 30 to 120;
        // MOB02B (-1, 0) and MOB02D (0, 0) have no usable loop range and run through once.
        const std::string xml =
            "<ResidentEffect>" +
            groupXml("MOB02A", 30, 120,
                     {{10, -1, -1, 1}, {11, 60, 90, 0, 1}, {12, 0, -1, 1, 0, false}, {13, 0, 30, 2}}) +
            groupXml("MOB02B", -1, 0, {{20, 0, -1, 2}}) + groupXml("MOB02D", 0, 0, {{30, 0, 6, 2}}) +
            "</ResidentEffect>";
        // The effect table is read through the game's data files, from the English folder.
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        // The sink's folder has to match the language installed above, and the table must be
        // written before load() reads it.
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable(ResidentEffectData::kPath, xml, true));
        ASSERT_TRUE(ResidentEffectData::getInstance()->load());
        ASSERT_EQ(ResidentEffectData::getInstance()->getGroups().size(), 3u);
        g_residentHost = &host;
        Chara::setEffectHostResolver(&resolveResidentHost);
    }
    void TearDown() override {
        // The character goes first, while the host, the resolver and the effect data still exist:
        // stopping a character's effects calls the manager that started them.
        chara.reset();
        Chara::setEffectHostResolver(nullptr);
        g_residentHost = nullptr;
        ResidentEffectData::releaseInstance();
        uninstallDataFileSystemAccess();
        CharaFixtureTest::TearDown();
    }
    // Replaces the previous character, so a reference from an earlier make() dangles afterwards.
    // The host is not reset, and its records run on across characters.
    Chara& make(int32_t charaId, int32_t baseId = 0) {
        chara = std::make_unique<Chara>(charaId, baseId);
        return *chara;
    }
    // Reads the current character, so make() has to come first. An update can take sets out of
    // this list, which is why the tests fetch it anew after updating.
    const std::vector<std::unique_ptr<ResidentEffectSet>>& sets() { return chara->getResidentEffects().getSets(); }

    // Declared before the character so that it is destroyed after it.
    ResidentRecordingHost host;
    std::unique_ptr<Chara> chara;
};

TEST_F(CharaResidentEffectsTest, TimelineStartsEndsAndLoopsBackToItsStart) {
    Chara& c = make(5);
    struct Frame {
        // One update: its time step, the effects it starts and removes, and the timer afterwards.
        // The steps are multiples of 0.25, which floats hold exactly, so the timer meets 0.5, 1.0
        // and 1.5 without rounding.
        float dt;
        std::vector<int32_t> started;
        std::vector<int32_t> removed;
        float timer;
    };
    // Effect 10 starts at once (negative start) and lives on, 13 ends at 0.5 s, 11 runs from 1.0 s
    // to 1.5 s, 12 is off. At 2.0 s the loop kills everything and goes back to 0.5 s, where 13 is
    // already past its end.
    const Frame frames[] = {
        {0.0f, {10, 13}, {}, 0.0f},  {0.25f, {}, {}, 0.25f},   {0.25f, {}, {13}, 0.5f},
        {0.5f, {11}, {}, 1.0f},      {0.5f, {}, {11}, 1.5f},   {0.5f, {}, {10}, 0.5f},
        {0.0f, {10}, {}, 0.5f},      {0.5f, {11}, {}, 1.0f},
    };
    // In step 5 the timer reaches the loop end at 2.0 s and goes back to 0.5 s; 10 is the one
    // effect still running, so it alone is removed. It starts again in step 6, the next update,
    // even with a time step of 0.
    int step = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "step " << step++);
        host.forget();
        c.updateResidentEffects(f.dt);
        ASSERT_EQ(sets().size(), 1u);
        EXPECT_EQ(host.started, f.started);
        EXPECT_EQ(host.removed, f.removed);
        EXPECT_FLOAT_EQ(sets()[0]->getTimer(), f.timer);
    }
    EXPECT_EQ(c.getResidentEffects().getManager(), &host);
    // Entries keep the order of the XML rows: 0 is effect 10, 1 is 11, 2 is 12 and 3 is 13.
    const ResidentEffectSet& set = *sets()[0];
    EXPECT_FLOAT_EQ(set.getLoopStart(), 0.5f);
    EXPECT_FLOAT_EQ(set.getLoopEnd(), 2.0f);
    // A negative frame stays the mark -1 and is not turned into seconds, which would give -1/60.
    EXPECT_FLOAT_EQ(set.getEntries()[0].start, -1.0f);
    EXPECT_FLOAT_EQ(set.getEntries()[0].end, -1.0f);
    EXPECT_TRUE(set.getEntries()[2].done) << "an entry that is off counts as done";
    EXPECT_TRUE(set.getEntries()[0].groundFlags[2]) << "ground type 1 turns with its node";
}

TEST_F(CharaResidentEffectsTest, PlacementRulesByEntry) {
    Chara& c = make(5);
    // The first update starts 10 and 13 at 0 s, the second brings the timer to 1.0 s and starts
    // 11. Nothing is forgotten in between, so the lists hold three effects in that order.
    c.updateResidentEffects(0.0f);
    c.updateResidentEffects(1.0f);
    // 10 and 13 on the ground with their type as follow mode, 11 a free camera effect (no model:
    // no node to hang on).
    EXPECT_EQ(host.started, (std::vector<int32_t>{10, 13, 11}));
    EXPECT_EQ(host.followModes, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(host.onNode, (std::vector<bool>{false, false, false}));
    // The placed ones carry their warm-up and fade-out frames, ground type and camera value, in
    // resident group 0.
    for (size_t i = 0; i < 2; ++i) {
        const CharaEffectHost::Placement& placed = host.placements[i];
        SCOPED_TRACE(host.started[i]);
        EXPECT_EQ(placed.warmupFrames, host.started[i] + 1);
        EXPECT_EQ(placed.fadeoutFrames, host.started[i] + 2);
        EXPECT_EQ(placed.cameraEffect, 0);
        EXPECT_EQ(placed.group, 0);
        EXPECT_EQ(placed.colour, Vector4(1.0f, 0.5f, 0.0f, 1.0f));
    }
    // The free camera effect: the plain record, life time -1, parameter 0, its colour, group 0.
    ASSERT_EQ(host.freeRecords.size(), 1u);
    EXPECT_EQ(host.freeRecords[0].effectId, 11);
    EXPECT_EQ(host.freeRecords[0].lifeTime, -1.0f);
    EXPECT_EQ(host.freeRecords[0].effectParam, 0.0f);
    EXPECT_EQ(host.freeRecords[0].colour, Vector4(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(host.freeRecords[0].group, 0);
    EXPECT_EQ(sets()[0]->getEntries()[1].node, -1);
    EXPECT_FALSE(sets()[0]->getEntries()[3].groundFlags[2]);
    EXPECT_TRUE(sets()[0]->getEntries()[3].groundFlags[0]);
    // The ground flags reach the created effect's record: all three for type 1, two for type 2,
    // none for the free camera effect.
    const bool expectedFlags[3][3] = {{true, true, true}, {true, true, false}, {false, false, false}};
    // Guards the indexing below: the free effect counts as the third placement, with the default
    // flags.
    ASSERT_EQ(host.placements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        for (size_t f = 0; f < 3; ++f)
            EXPECT_EQ(host.placements[i].groundFlags[f], expectedFlags[i][f]) << host.started[i] << " flag " << f;
}

TEST_F(CharaResidentEffectsTest, HiddenOrFadedCharactersLoseTheirEffectsUntilShown) {
    Chara& c = make(5);
    c.updateResidentEffects(0.0f);
    host.forget();
    c.setVisible(false);
    c.updateResidentEffects(0.1f);
    EXPECT_EQ(host.removed, (std::vector<int32_t>{10, 13}));
    // Clearing the entry's started mark is what lets the effect start again once the character is
    // shown.
    EXPECT_FALSE(sets()[0]->getEntries()[0].started);
    EXPECT_FLOAT_EQ(sets()[0]->getTimer(), 0.1f) << "the timer runs on";
    c.updateResidentEffects(0.1f);
    EXPECT_TRUE(host.started.empty());
    c.setVisible(true);
    // The timer stands at 0.3 s here, before the end of 13 at 0.5 s, so 13 comes back together
    // with 10.
    c.updateResidentEffects(0.1f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{10, 13}));

    host.forget();
    c.setColorNow(Vector4(1.0f, 1.0f, 1.0f, 0.99f));
    c.updateResidentEffects(0.0f);
    EXPECT_EQ(host.removed, (std::vector<int32_t>{10, 13})) << "not fully opaque counts as hidden";
    c.setColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    c.updateResidentEffects(0.0f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{10, 13}));
}

TEST_F(CharaResidentEffectsTest, AFinishedSetGoesInTheSameUpdateAndCanStartAgain) {
    Chara& c = make(7);
    c.updateResidentEffects(0.0f);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(host.started, (std::vector<int32_t>{30}));
    // End frame 6 is 0.1 s, so this one step reaches the end of the set's single effect and leaves
    // nothing to wait for.
    c.updateResidentEffects(0.1f);
    EXPECT_EQ(host.removed, (std::vector<int32_t>{30}));
    EXPECT_TRUE(sets().empty()) << "removed in the update that finished it";
    // bind() puts the character's set back at once, without an update in between.
    c.getResidentEffects().bind(&host);
    ASSERT_EQ(sets().size(), 1u);
    c.getResidentEffects().bind(&host);
    EXPECT_EQ(sets().size(), 1u) << "a running set is not started twice";

    // An effect without an end is done once it ends by itself.
    Chara& player = make(0, CharaResidentEffects::kPlayerResidentBase);
    player.updateResidentEffects(0.0f);
    ASSERT_EQ(sets().size(), 1u);
    // Five seconds change nothing: effect 20 has no end frame and its group does not loop, so the
    // set waits for the host to report the effect as gone.
    player.updateResidentEffects(5.0f);
    EXPECT_EQ(sets().size(), 1u);
    host.endByItself(20);
    player.updateResidentEffects(0.1f);
    EXPECT_TRUE(sets().empty());
}

TEST_F(CharaResidentEffectsTest, ThePlayerNeedsItsModelAndSetsNeedData) {
    make(0, 2).updateResidentEffects(0.0f);
    EXPECT_TRUE(sets().empty()) << "character 0 with another model";
    make(6).updateResidentEffects(0.0f);
    EXPECT_TRUE(sets().empty()) << "a set id without data";
    make(8).updateResidentEffects(0.0f);
    EXPECT_TRUE(sets().empty()) << "no set for the character";
    EXPECT_TRUE(host.started.empty());
    // The counterpart to the first case: the same character with the expected base gets its set,
    // so it was the base that kept it away.
    make(0, CharaResidentEffects::kPlayerResidentBase).updateResidentEffects(0.0f);
    EXPECT_EQ(sets().size(), 1u);
}

TEST_F(CharaResidentEffectsTest, StopSetAndTheTimersStop) {
    Chara& c = make(0, CharaResidentEffects::kPlayerResidentBase);
    c.updateResidentEffects(0.0f);
    c.updateResidentEffects(9999.5f);
    // The timer is at 9999.5 s, still below the limit, so the whole step is added and it
    // overshoots to 10000.5 s; the next step is then ignored.
    c.updateResidentEffects(1.0f);
    EXPECT_FLOAT_EQ(sets()[0]->getTimer(), 10000.5f);
    c.updateResidentEffects(1.0f);
    EXPECT_FLOAT_EQ(sets()[0]->getTimer(), 10000.5f) << "stopped at 10000 s";

    c.getResidentEffects().stopSet(2);
    c.getResidentEffects().stopSet(-1);
    c.getResidentEffects().stopSet(32);
    EXPECT_TRUE(host.removed.empty()) << "other ids and ids outside 0..31";
    // Stopping removes the effect at once and marks the set done, but the set stays in the list
    // until the next update, for which a time step of 0 is enough.
    c.getResidentEffects().stopSet(1);
    EXPECT_EQ(host.removed, (std::vector<int32_t>{20}));
    EXPECT_TRUE(sets()[0]->isDone());
    c.updateResidentEffects(0.0f);
    EXPECT_TRUE(sets().empty());
}

TEST_F(CharaResidentEffectsTest, ReleasingTheCharacterStopsItsEffectsAndAManagerChangeRebinds) {
    Chara& c = make(5);
    c.updateResidentEffects(0.0f);
    ResidentRecordingHost other;
    g_residentHost = &other;
    // The update asks the resolver again, finds another manager and binds to it, so 10 and 13
    // start afresh there.
    c.updateResidentEffects(0.0f);
    EXPECT_EQ(c.getResidentEffects().getManager(), &other);
    EXPECT_TRUE(host.removed.empty()) << "the old manager is not touched";
    EXPECT_EQ(other.started, (std::vector<int32_t>{10, 13}));
    // Has to happen inside the test: `other` is a local and is gone before TearDown() destroys the
    // character, which must not hold it as manager by then.
    c.releaseAll();
    EXPECT_EQ(other.removed, (std::vector<int32_t>{10, 13}));
    EXPECT_EQ(c.getResidentEffects().getManager(), nullptr);
    EXPECT_TRUE(sets().empty());
    g_residentHost = &host;
}

} // namespace
