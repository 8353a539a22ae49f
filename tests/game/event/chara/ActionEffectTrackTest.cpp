// The action's effect keys against the motion time (firing, wrapping, ending, a start in
// mid-motion, a hidden character, hand-over between actions, following on the ground) and its model
// keys, against a recording effect manager; and the timeline over an owner that is only the owner
// interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "CharaTestSupport.h"
#include "data/character/WrenActionList.h"
#include "event/chara/CharaActionTimeline.h"

namespace {

using namespace charatest;

// Hands out handles 100, 101, ... for placed effects and writes down what happens to them.
class TimelineRecordingHost final : public CharaEffectHost {
public:
    int32_t createNodeEffect(const Create&) override { return -1; }
    void startEffect(int32_t) override {}
    void setEffectValue(int32_t, float) override {}
    void setEffectAlpha(int32_t, float) override {}
    // Fading is only written down: the handle stays in alive, so an effect asked to fade still
    // counts as running until it is removed.
    void fadeOutEffect(int32_t handle) override { faded.push_back(handle); }
    // Each call is recorded, even for a handle already gone, so a double removal shows up as a
    // repeated entry.
    void removeEffect(int32_t handle) override {
        alive.erase(handle);
        removed.push_back(handle);
    }
    bool isEffectAlive(int32_t handle) const override { return alive.count(handle) != 0; }
    bool execEffectCommand(const EventCmdArgList&, int32_t&) override { return true; }
    bool isEffectCommandDone(const EventCmdArgList&, int32_t&) override { return true; }
    // Handles count up from 100 in the order of creation, so the expected handle follows from the
    // order in which keys fire. The lists started, onNode and followModes grow together: entry i
    // of each describes the same effect.
    int32_t createPlacedEffect(ambrix::AXEffectNode* node, int32_t effectId, const Placement& placement) override {
        const int32_t handle = next++;
        alive.insert(handle);
        started.push_back(effectId);
        onNode.push_back(node != nullptr);
        followModes.push_back(placement.followMode);
        return handle;
    }
    void setEffectFollow(int32_t handle, const Matrix4& translation, const Matrix4* rotation) override {
        // Only the translation part of the matrix is kept. A null rotation means that the effect
        // follows the position alone, and the flag records which of the two was asked for.
        follows.push_back({handle, translation.translation(), rotation != nullptr});
    }

    struct Follow {
        int32_t handle;
        Vector3 position;
        bool rotation;
    };
    std::set<int32_t> alive;
    std::vector<int32_t> started, faded, removed, followModes;
    std::vector<bool> onNode;
    std::vector<Follow> follows;
    int32_t next = 100;
};

// The resolver is a plain function and cannot hold the fixture, so it reaches the host through
// this pointer, which each fixture sets before use and clears afterwards.
TimelineRecordingHost* g_timelineHost = nullptr;
CharaEffectHost* resolveTimelineHost(const Chara&) {
    return g_timelineHost;
}
// Every node name but "missing" names node 3.
int32_t findTimelineNode(const CharaActionOwner&, const char* name) {
    // An answer of -1 means that the node does not exist, and the track then makes no instance for
    // the key.
    return std::string(name) == "missing" ? -1 : 3;
}

struct GroundRayCall {
    Vector3 start;
    Vector3 direction;
    float length;
    uint32_t mask;
};
// Filled by the ray function below and emptied in TearDown, so that one test's rays are not
// counted in the next.
std::vector<GroundRayCall> g_groundRays;
bool recordGroundRay(const Vector3& start, const Vector3& direction, float length, uint32_t mask, Vector3& hit) {
    g_groundRays.push_back({start, direction, length, mask});
    // The hit lies straight below the start at height -5, a value no other part of the setup
    // gives, so a followed position of -5 can only come from the ray.
    hit = Vector3(start.getX(), -5.0f, start.getZ());
    return true;
}

// Builds a key that is in use, names a node that can be found and continues no earlier action.
// Frames count 60 to the second while the track is updated in seconds, so a start frame of 30 is
// due at 0.5. An end frame of -1 sets no end.
ResidentEffectEntry timelineKey(int32_t effect, int32_t startFrame, int32_t endFrame, int32_t hash = 0) {
    ResidentEffectEntry key;
    key.effectNo = effect;
    key.effectHashId = hash;
    key.startFrame = startFrame;
    key.endFrame = endFrame;
    key.parentObjectName = "node";
    key.continuousActionNo = -1;
    key.activity = true;
    return key;
}

class ActionEffectTrackTest : public CharaFixtureTest {
protected:
    void SetUp() override {
        // The base fixture comes first and the character last, once the host, the resolver and the
        // node finder are in place for it.
        CharaFixtureTest::SetUp();
        g_timelineHost = &host;
        Chara::setEffectHostResolver(&resolveTimelineHost);
        CharaActionEffectTrack::setNodeFinder(&findTimelineNode);
        chara = std::make_unique<Chara>(5, 0);
    }
    void TearDown() override {
        // The character goes first, while the host and the hooks still stand, so whatever its
        // destruction asks of them is still answered.
        chara.reset();
        CharaActionEffectTrack::setNodeFinder(nullptr);
        CharaActionEffectTrack::setGroundRay(nullptr);
        Chara::setEffectHostResolver(nullptr);
        g_timelineHost = nullptr;
        g_groundRays.clear();
        CharaFixtureTest::TearDown();
    }
    CharaActionEffectTrack& track() { return chara->getTimeline().getEffectTrack(); }

    TimelineRecordingHost host;
    std::unique_ptr<Chara> chara;
};

TEST_F(ActionEffectTrackTest, KeysFireAfterTheirStartFrameAndAcrossAWrapInKeyOrder) {
    WrenAction action;
    action.ActNo = 1;
    // In seconds the keys lie at 0 (10), 1.8 (12), 0.5 (13) and 0.1 (14). Key 11 has start frame
    // -1: it gets an instance but never fires.
    action.effects = {timelineKey(10, 0, -1), timelineKey(11, -1, -1), timelineKey(12, 108, -1),
                      timelineKey(13, 30, -1), timelineKey(14, 6, -1)};
    action.effects.push_back(timelineKey(15, 0, -1));
    action.effects.back().activity = false;
    action.effects.push_back(timelineKey(16, 0, -1));
    action.effects.back().parentObjectName = "missing";
    // Both range values are -1 here, so the action starts without a range of its own and from the
    // beginning of the motion.
    track().start(&action, -1.0f, -1.0f);
    EXPECT_EQ(track().getInstances().size(), 5u) << "unused keys and keys without a node make nothing";

    // The arguments are the present time and the start and end of the motion range. A key fires
    // only once the time has moved past its start, so the key at 0 waits for the next update.
    track().updateAt(0.0f, 0.0f, 2.0f);
    EXPECT_TRUE(host.started.empty()) << "no time has passed";
    track().updateAt(0.05f, 0.0f, 2.0f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{10}));
    track().updateAt(1.5f, 0.0f, 2.0f);
    // Both keys fall into the step from 0.05 to 1.5. Key 13 at 0.5 s comes before key 14 at 0.1 s,
    // because the order is that of the action's list and not that of time.
    EXPECT_EQ(host.started, (std::vector<int32_t>{10, 13, 14}));
    host.started.clear();
    // From 1.5 past the range end to 0.2: the key at 1.8 and none of the early ones again.
    track().updateAt(0.2f, 0.0f, 2.0f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{12}));
    EXPECT_TRUE(std::all_of(host.onNode.begin(), host.onNode.end(), [](bool b) { return b; }));
}

TEST_F(ActionEffectTrackTest, AStartInMidMotionFiresOnlyTheKeysAfterItAndEndsEffectsAtTheirEndFrame) {
    WrenAction action;
    action.ActNo = 2;
    // The first key lies at 30 / 60 = 0.5 s; the second starts at 63 / 60 = 1.05 s and ends at 90
    // / 60 = 1.5 s.
    action.effects = {timelineKey(20, 30, -1), timelineKey(21, 63, 90)};
    track().start(&action, 1.0f, -1.0f);
    // The start time becomes the previous time, so the first step runs from 1.0 to 1.1 and passes
    // over whatever lies earlier.
    EXPECT_FLOAT_EQ(track().getPrevTime(), 1.0f);
    track().updateAt(1.1f, 0.0f, 3.0f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{21})) << "the key at 0.5 s lies before the start";
    track().updateAt(1.5f, 0.0f, 3.0f);
    // At exactly 1.5 s the end frame is reached but not yet passed, so the fade waits for the next
    // update.
    EXPECT_TRUE(host.faded.empty());
    track().updateAt(1.6f, 0.0f, 3.0f);
    EXPECT_EQ(host.faded, (std::vector<int32_t>{100}));
    // The host still reports the fading effect as alive, so the track itself has to remember that
    // it has already asked for the end.
    track().updateAt(1.7f, 0.0f, 3.0f);
    EXPECT_EQ(host.faded.size(), 1u) << "asked to end once";
}

TEST_F(ActionEffectTrackTest, AHiddenCharacterFadesItsEffectsAndStartsNone) {
    WrenAction action;
    action.ActNo = 3;
    // The second key lies at 1.0 s, inside the step from 0.5 to 1.5, so a visible character would
    // start it.
    action.effects = {timelineKey(30, 0, -1), timelineKey(31, 60, -1)};
    track().start(&action, -1.0f, -1.0f);
    track().updateAt(0.5f, 0.0f, 2.0f);
    chara->setVisible(false);
    track().updateAt(1.5f, 0.0f, 2.0f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{30}));
    EXPECT_EQ(host.faded, (std::vector<int32_t>{100}));
}

TEST_F(ActionEffectTrackTest, ANewActionTakesOverLinkedEffectsAndRemovesTheOthersUnlessFlagged) {
    WrenAction first;
    first.ActNo = 4;
    // The last argument is the hash id by which a later action can name the effect. Keys 40 and 41
    // receive handles 100 and 101.
    first.effects = {timelineKey(40, 0, -1, 7), timelineKey(41, 0, -1, 8), timelineKey(42, 0, -1, 9)};
    first.effects[2].blFlag = true;
    track().start(&first, -1.0f, -1.0f);
    track().updateAt(0.1f, 0.0f, 2.0f);
    ASSERT_EQ(host.alive.size(), 2u) << "a key with Bl creates nothing";

    // The same action from its end on keeps everything.
    track().start(&first, 0.0f, 1.0f);
    track().start(&first, 1.0f, 2.0f);
    EXPECT_TRUE(host.removed.empty());

    WrenAction second;
    second.ActNo = 5;
    second.effects = {timelineKey(50, 0, -1)};
    // A key takes over a running effect when it names both the earlier action's number and the
    // effect's hash id. Action 4 with hash 7 is handle 100; handle 101 has hash 8, which no key
    // names, so it is removed at the start.
    second.effects[0].continuousActionNo = 4;
    second.effects[0].continuousEffectHashId = 7;
    track().start(&second, -1.0f, -1.0f);
    EXPECT_EQ(host.removed, (std::vector<int32_t>{101})) << "the unlinked effect goes";
    ASSERT_EQ(track().getInstances().size(), 1u);
    EXPECT_EQ(track().getInstances()[0].handle, 100) << "the linked one plays on";
    // Key 50 is due in this step, but its instance already holds handle 100, so the count of
    // started effects stays at the two from the first action.
    track().updateAt(0.1f, 0.0f, 2.0f);
    EXPECT_EQ(host.started.size(), 2u) << "nothing new for the key that took the effect";
}

TEST_F(ActionEffectTrackTest, LeavingTheRendererRemovesTheActionsEffects) {
    WrenAction action;
    action.ActNo = 9;
    action.effects = {timelineKey(90, 0, -1), timelineKey(91, 0, -1)};
    track().start(&action, -1.0f, -1.0f);
    track().updateAt(0.1f, 0.0f, 2.0f);
    ASSERT_EQ(host.alive.size(), 2u);
    // The effects live in the host and not in the character, so leaving the renderer has to remove
    // them there and drop the instances that hold their handles.
    chara->removeFromRenderer(nullptr);
    EXPECT_EQ(host.removed, (std::vector<int32_t>{100, 101}));
    EXPECT_TRUE(track().getInstances().empty());
}

TEST_F(ActionEffectTrackTest, GroundEffectsFollowTheirNodeOntoTheGround) {
    CharaActionEffectTrack::setGroundRay(&recordGroundRay);
    WrenAction action;
    action.ActNo = 6;
    action.effects = {timelineKey(60, 0, -1), timelineKey(61, 0, -1)};
    // Both types put the effect on the ground, and the value is passed on as the follow mode. Type
    // 2 follows by position only, while type 1 takes the node's rotation as well.
    action.effects[0].onGroundType = 2;
    action.effects[1].onGroundType = 1;
    track().start(&action, -1.0f, -1.0f);
    track().updateAt(0.1f, 0.0f, 2.0f);
    // A ground effect is created without a node to hang on, so it moves only when follow is
    // called.
    EXPECT_EQ(host.onNode, (std::vector<bool>{false, false}));
    EXPECT_EQ(host.followModes, (std::vector<int32_t>{2, 1}));
    track().follow();
    ASSERT_EQ(g_groundRays.size(), 2u);
    // The ray starts at height 100 and runs 1000 straight down, so it finds ground above the node
    // as well as below it, down to height -900.
    EXPECT_FLOAT_EQ(g_groundRays[0].start.getY(), 100.0f);
    EXPECT_FLOAT_EQ(g_groundRays[0].direction.getY(), -1.0f);
    EXPECT_FLOAT_EQ(g_groundRays[0].length, 1000.0f);
    EXPECT_EQ(g_groundRays[0].mask, 7u);
    ASSERT_EQ(host.follows.size(), 2u);
    EXPECT_FLOAT_EQ(host.follows[0].position.getY(), -5.0f) << "the hit point";
    EXPECT_FALSE(host.follows[0].rotation);
    EXPECT_TRUE(host.follows[1].rotation);
}

// A following effect takes its node's place once the frame's post step has put the moved model in
// the world: the animation alone leaves it where the node was.
class ActionEffectFollowTest : public CharaModelTest {
protected:
    // No node finder is installed in this fixture, so the key's node name has to be found on the
    // real model.
    void SetUp() override {
        CharaModelTest::SetUp();
        g_timelineHost = &host;
        Chara::setEffectHostResolver(&resolveTimelineHost);
    }
    void TearDown() override {
        Chara::setEffectHostResolver(nullptr);
        g_timelineHost = nullptr;
        CharaModelTest::TearDown();
    }
    TimelineRecordingHost host;
};

TEST_F(ActionEffectFollowTest, FollowingEffectsTakeTheNodesPlaceAfterThePostStep) {
    // The model needs a node called "node", the name that timelineKey puts into each key; without
    // it the key would make no instance and nothing would follow.
    Chara* chara = buildOnModel(5, 0, namedNodeModel({"node"}));
    ASSERT_TRUE(chara->isModelBuilt());
    WrenAction action;
    action.ActNo = 3;
    action.effects = {timelineKey(30, 0, -1)};
    action.effects[0].onGroundType = 1;
    CharaActionEffectTrack& effects = chara->getTimeline().getEffectTrack();
    effects.start(&action, -1.0f, -1.0f);
    effects.updateAt(0.1f, 0.0f, 2.0f);
    ASSERT_EQ(host.started.size(), 1u);

    // The character moves before the animation runs. Following during the animation would still
    // read the node's old place and leave the effect one step behind.
    chara->setPosition(Vector3(10.0f, 0.0f, 0.0f));
    chara->animate(1.0f / 60.0f);
    EXPECT_TRUE(host.follows.empty()) << "the animation leaves the following to the post step";
    chara->updateIfActive();
    ASSERT_EQ(host.follows.size(), 1u);
    EXPECT_NEAR(host.follows[0].position.getX(), 10.0f, 1e-4f) << "the node where the model now is";
}

TEST_F(ActionEffectTrackTest, ModelKeysShowAndHideTheAttachedCharacter) {
    // The prop lives on the stack, so it must be detached before the test ends: the owner outlives
    // it and would keep a dangling pointer.
    Chara prop(7, 0);
    chara->attachChild(&prop);
    WrenAction action;
    action.ActNo = 8;
    WrenActionModel model;
    model.charaId = 7;
    // The pair is the frame to show at and the frame to hide at, with -1 for no such change. Frame
    // 60 is second 1.
    model.keys = {{60, -1}};
    action.models = {model};
    chara->getTimeline().start(&action, -1.0f, -1.0f, 0.0f, false, true);
    // Hidden only after the start, so the checks below depend on the key alone and not on the
    // state the prop began with.
    prop.setVisible(false);
    chara->getTimeline().updateModels(0.5f, 0.0f);
    EXPECT_FALSE(prop.isShown());
    // A model key takes effect at exactly its frame, whereas an effect key waits until the time
    // has passed it.
    chara->getTimeline().updateModels(1.0f, 0.0f);
    EXPECT_TRUE(prop.isShown()) << "shown from second 1 on";

    // Now only the hide frame is set: 120 / 60 = 2.0 s. The prop is still visible from the first
    // half, so it stays so at 1.9.
    action.models[0].keys = {{-1, 120}};
    chara->getTimeline().start(&action, -1.0f, -1.0f, 0.0f, false, true);
    chara->getTimeline().updateModels(1.9f, 0.0f);
    EXPECT_TRUE(prop.isShown());
    chara->getTimeline().updateModels(2.0f, 0.0f);
    EXPECT_FALSE(prop.isShown()) << "hidden at second 2";
    chara->detachChildChara(&prop);
}

TEST_F(ActionEffectTrackTest, WeaponKeysPlayOnlyOnTheNamedCarrierAndKillingClearsTheirInstances) {
    Chara* weapon = new Chara(2, 0);
    chara->addWeaponChara(weapon, nullptr);
    ResidentEffectEntry onWeapon = timelineKey(50, 0, -1);
    onWeapon.isAttachWeapon = true;
    // The carrier is named by character id, and 2 is the id of the weapon added above.
    onWeapon.chara = 2;
    ResidentEffectEntry onNobody = timelineKey(51, 0, -1);
    onNobody.isAttachWeapon = true;
    onNobody.chara = -1; // no carrier: not the owner's first weapon either
    ResidentEffectEntry onOwner = timelineKey(52, 0, -1);
    WrenAction action;
    action.ActNo = 4;
    action.effects = {onWeapon, onNobody, onOwner};
    track().start(&action, -1.0f, -1.0f);
    track().updateAt(0.1f, 0.0f, 2.0f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{50, 52}));
    // The effect is also listed with the character that carries it: 100 belongs to the weapon's
    // key, while 101 is the owner's and is missing here.
    EXPECT_EQ(weapon->getTimelineEffects(), (std::vector<int32_t>{100}));

    // Killing by handles clears the instances that hold them, and removes each effect once.
    chara->getTimeline().killEffectsIn({101, 100});
    EXPECT_EQ(host.removed, (std::vector<int32_t>{100, 101}));
    for (const CharaActionEffectInstance& instance : track().getInstances())
        EXPECT_EQ(instance.handle, -1) << instance.key->effectNo;
    // The weapon's own list names an effect of its carrier's action: it goes too.
    host.alive.insert(7);
    weapon->getTimeline().killEffectsIn({7});
    EXPECT_EQ(host.removed.back(), 7);
}

// A key may name the owner's weapon character by its id while an attached character that shares
// its data stands in for it (the weapon record's same-data character).
TEST_F(ActionEffectTrackTest, KeysReachTheCharacterThatStandsInForTheNamedWeapon) {
    CharaTableSet set;
    // The weapon row refers to characters 5, 7 and 9, so their rows have to exist before the
    // tables are loaded.
    for (int32_t id = 0; id < 10; ++id)
        set.chara("", baseTag(0));
    set[WEAPON]
        .row()
        .set("equipChara", charaTag(5))
        .set("weaponChara", charaTag(9))
        .set("attach", "B_Hand")
        .set("sameData", charaTag(7));
    load(set);
    Chara prop(7, 0);
    Chara other(8, 0);
    // The unrelated character is attached first, so a search that simply took the first child
    // would return the wrong one.
    chara->attachChild(&other);
    chara->attachChild(&prop);
    EXPECT_EQ(track().findCarrier(7), &prop);
    EXPECT_EQ(track().findCarrier(9), &prop) << "the stand-in of weapon 9";
    // Character 6 is neither attached nor named by the weapon row, so there is no carrier.
    EXPECT_EQ(track().findCarrier(6), nullptr);

    WrenAction action;
    action.ActNo = 8;
    WrenActionModel model;
    model.charaId = 9;
    model.keys = {{60, -1}};
    action.models = {model};
    chara->getTimeline().start(&action, -1.0f, -1.0f, 0.0f, false, true);
    prop.setVisible(false);
    chara->getTimeline().updateModels(1.0f, 0.0f);
    EXPECT_TRUE(prop.isShown());

    // An effect key on weapon 9's node is kept (its node is looked up on the stand-in).
    ResidentEffectEntry key = timelineKey(40, 0, -1);
    key.chara = 9;
    action.effects = {key};
    action.ActNo = 9;
    track().start(&action, -1.0f, -1.0f);
    EXPECT_EQ(track().getInstances().size(), 1u);
    // Both characters are locals, so they are detached before they go out of scope and the owner
    // is left without pointers to them.
    chara->detachChildChara(&prop);
    chara->detachChildChara(&other);
}

} // namespace

namespace {

// An action's owner that is only the owner interface: what the timeline and its effect track
// ask of it is all they get.
class BareActionOwner final : public CharaActionOwner {
public:
    BareActionOwner(int32_t id, CharaEffectHost* host) : id(id), host(host) {}
    int32_t actionCharaId() const override { return id; }
    int32_t actionBaseId() const override { return 0; }
    bool isActionShown() const override { return shown; }
    void showForAction(bool value) override { shown = value; }
    void playActionMotion(int32_t motion, float blend) override {
        played = motion;
        playedBlend = blend;
        // Playing a motion leaves a frame that can be recognised, so the test can tell that the
        // timeline reads its start frame after it has started the motion.
        state.frame = 12.0f;
    }
    void setActionMotionRange(float start, float end) override {
        state.start = start;
        state.end = end;
    }
    void setActionMotionLoop(bool value) override { state.loop = value; }
    const ambrix::MotionState& getActionMotion() const override { return state; }
    bool isActionMotionAtEnd() const override { return state.ended; }
    CharaEffectHost* getActionEffectManager() const override { return host; }
    ambrix::AXEffectNode* getActionEffectNode(int32_t) override { return nullptr; }
    // Neither a node nor a matrix exists here, yet each name resolves to index 3. Keys are
    // therefore kept, and effects must still start without a node pointer.
    const Matrix4* getActionNodeWorldMatrix(int32_t) const override { return nullptr; }
    int32_t findActionNode(const char*) const override { return 3; }
    void keepActionEffect(int32_t handle) override { kept.push_back(handle); }
    int32_t getCarriedCount() const override { return int32_t(carried.size()); }
    // The index is not checked, so it has to stay below getCarriedCount, and the entry returned
    // may be null.
    CharaActionOwner* getCarried(int32_t index) const override { return carried[size_t(index)]; }

    int32_t id;
    // Only borrowed: the test owns the host and keeps it alive longer than the owner.
    CharaEffectHost* host;
    bool shown = true;
    int32_t played = -1;
    float playedBlend = -1.0f;
    ambrix::MotionState state;
    std::vector<int32_t> kept;
    std::vector<CharaActionOwner*> carried;
};

TEST(CharaActionOwnerTest, TheTimelineDrivesItsOwnerAndTheCarriedOnlyThroughTheOwnerInterface) {
    TimelineRecordingHost host;
    BareActionOwner owner(5, &host);
    BareActionOwner weapon(2, &host);
    weapon.shown = false;
    owner.carried = {nullptr, &weapon};
    // The timeline keeps a pointer to its owner. Declared last, it is destroyed first, before the
    // owner, the weapon and the host.
    CharaActionTimeline timeline(&owner);

    WrenAction action;
    action.ActNo = 3;
    action.BMotNo = 41;
    WrenActionModel model;
    model.charaId = 2;
    model.keys = {{60, -1}};
    action.models = {model};
    ResidentEffectEntry onWeapon = timelineKey(50, 0, -1);
    onWeapon.isAttachWeapon = true;
    onWeapon.chara = 2;
    action.effects = {onWeapon, timelineKey(52, 0, -1)};
    // The arguments are the action, the start and end of the range, the blend and the loop flag,
    // followed by one more flag. The first four values after the action reach the owner through
    // its motion calls, as the checks below show.
    timeline.start(&action, 0.5f, 2.0f, 0.25f, true, false);
    EXPECT_EQ(owner.played, 41);
    EXPECT_FLOAT_EQ(owner.playedBlend, 0.25f);
    EXPECT_FLOAT_EQ(owner.state.start, 0.5f);
    EXPECT_FLOAT_EQ(owner.state.end, 2.0f);
    EXPECT_TRUE(owner.state.loop);
    EXPECT_FLOAT_EQ(timeline.getStartFrame(), 12.0f) << "the frame the owner's motion stands at";

    EXPECT_EQ(timeline.getEffectTrack().findCarrier(2), &weapon) << "a null carried entry is passed over";
    EXPECT_EQ(timeline.getEffectTrack().findCarrier(9), nullptr);
    timeline.updateModels(1.0f, 0.0f);
    EXPECT_TRUE(weapon.shown) << "the model key shows the carried weapon";

    timeline.getEffectTrack().updateAt(0.1f, 0.0f, 2.0f);
    EXPECT_EQ(host.started, (std::vector<int32_t>{50, 52}));
    // The weapon's key fires first and gets handle 100. The key for node effect 52 gets 101, which
    // the owner is not asked to keep.
    EXPECT_EQ(weapon.kept, (std::vector<int32_t>{100})) << "the weapon keeps the effect on it";
    EXPECT_TRUE(owner.kept.empty());

    // The handle belongs to no instance of this timeline, so the removal can only have gone
    // through the manager that the owner supplies.
    host.alive.insert(7);
    timeline.killEffectsIn({7});
    EXPECT_EQ(host.removed, (std::vector<int32_t>{7})) << "removed through the owner's effect manager";
}

} // namespace
