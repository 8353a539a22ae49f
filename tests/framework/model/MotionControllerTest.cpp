// The character motion controller: play and its repeat test, the cross-fade keep rule, range
// clamping, pose evaluation with the cross-fade weight, and the bounded pose buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ambrix/curve/Easing.h"
#include "ambrix/model/MotionController.h"

namespace {

using ambrix::MotionController;
using ambrix::MotionEntry;
using ambrix::MotionState;

constexpr int32_t kM1 = 1, kM2 = 2, kM3 = 3;
constexpr float kLength = 30.0f;

vxgl::S_POSE_BONE restBone(float height = 0.0f) {
    return {Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(0, height, 0, 1)};
}

// A motion that holds bone 0 at translation x for its whole length.
std::unique_ptr<vxgl::CMotionData> motionAt(float x, float length = kLength) {
    vxgl::CMotionData::Key key{0.0f, Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(x, 3.0f, 0, 1)};
    std::vector<vxgl::CMotionData::Track> tracks = {{0, {key}}, {1, {key}}};
    return std::make_unique<vxgl::CMotionData>(length, tracks);
}

class MotionControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t id : {kM1, kM2, kM3}) {
            m_data.push_back(motionAt(10.0f * id));
            MotionEntry entry;
            entry.id = id;
            entry.motionData = m_data.back().get();
            m_controller.addMotion(entry);
        }
        m_controller.setModel(&m_model);
    }
    void play(int32_t id, float blend) { m_controller.play(id, blend, 0.0f, -1.0f, true, 1.0f); }

    std::vector<std::unique_ptr<vxgl::CMotionData>> m_data;
    vxgl::CModelObject m_model{{restBone(), restBone(2.0f)}};
    MotionController m_controller;
};

TEST_F(MotionControllerTest, PlayingTheMotionAlreadyPlayingChangesNothing) {
    play(kM1, 0.0f);
    play(kM2, 0.5f);
    m_controller.update(0.1f);
    const float frame = m_controller.current().frame;
    play(kM2, 0.5f);
    EXPECT_EQ(m_controller.previous().id, kM1);
    EXPECT_FLOAT_EQ(m_controller.blendElapsed(), 0.1f);
    EXPECT_EQ(m_controller.current().frame, frame);
    // Another range of the same motion plays again; 20 percent into the fade, M1 keeps fading.
    m_controller.play(kM2, 0.5f, 5.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(m_controller.current().start, 5.0f);
    EXPECT_EQ(m_controller.previous().id, kM1);
    EXPECT_EQ(m_controller.blendElapsed(), 0.0f);
}

TEST_F(MotionControllerTest, CrossFadeKeepsTheFadingMotionEarlyInAFade) {
    struct Case {
        float progress; // of the M1 -> M2 fade when the next play comes
        int32_t next;
        int32_t fading;
    };
    const Case cases[] = {{0.2f, kM3, kM1}, {0.4f, kM3, kM2}, {0.2f, kM1, kM2}, {0.32f, kM3, kM1}};
    for (const Case& c : cases) {
        MotionController controller;
        for (const auto& data : m_data) {
            MotionEntry entry;
            entry.id = static_cast<int32_t>(&data - &m_data[0]) + 1;
            entry.motionData = data.get();
            controller.addMotion(entry);
        }
        controller.play(kM1, 0.0f, 0.0f, -1.0f, true, 1.0f);
        controller.play(kM2, 1.0f, 0.0f, -1.0f, true, 1.0f);
        controller.update(c.progress);
        controller.play(c.next, 0.5f, 0.0f, -1.0f, true, 1.0f);
        EXPECT_EQ(controller.previous().id, c.fading) << c.progress << " " << c.next;
        EXPECT_EQ(controller.current().id, c.next);
        EXPECT_EQ(controller.blendDuration(), 0.5f);
        EXPECT_EQ(controller.blendElapsed(), 0.0f);
    }
}

TEST_F(MotionControllerTest, RangesAreClampedToTheMotionsLength) {
    struct Case {
        float start, end, wantStart, wantEnd;
    };
    const Case cases[] = {
        {-1, -1, 0, kLength}, {40, 10, kLength, kLength}, {5, 50, 5, kLength}, {12, 8, 12, 12}, {3, 9, 3, 9}};
    for (const Case& c : cases) {
        m_controller.playWithSub(kM1, -1, 0.0f, c.start, c.end, false, 1.0f);
        float start = 0, end = 0;
        m_controller.getCurrentRange(&start, &end);
        EXPECT_EQ(start, c.wantStart) << c.start << " " << c.end;
        EXPECT_EQ(end, c.wantEnd) << c.start << " " << c.end;
        EXPECT_EQ(m_controller.current().frame, c.wantStart);
    }
    EXPECT_EQ(m_controller.getMotionLength(kM2), kLength);
    EXPECT_EQ(m_controller.getMotionLength(99), 0.0f);
}

TEST_F(MotionControllerTest, PoseBlendsTheFadingMotionByTheEasedWeight) {
    play(kM1, 0.0f);
    play(kM2, 1.0f);
    m_controller.update(0.25f);
    m_controller.applyPose();
    const float w = evaluateEasing(11, 0.25f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(w, 8.0f * std::pow(0.25f, 4.0f), 1e-6f);
    EXPECT_NEAR(m_model.getPose()[0].translation[0], w * 20.0f + (1.0f - w) * 10.0f, 1e-4f);

    m_controller.update(0.75f); // the fade is over: only the current motion is sampled
    EXPECT_EQ(m_controller.previous().id, -1);
    m_controller.applyPose();
    EXPECT_FLOAT_EQ(m_model.getPose()[0].translation[0], 20.0f);
}

TEST_F(MotionControllerTest, ReferenceHeightRescalesBoneOne) {
    MotionEntry tall;
    tall.id = 7;
    tall.referenceHeight = 4.0f;
    tall.motionData = m_data[0].get();
    m_controller.addMotion(tall);
    play(7, 0.0f);
    m_controller.applyPose();
    EXPECT_FLOAT_EQ(m_model.getPose()[1].translation[1], 3.0f * 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(m_model.getPose()[0].translation[1], 3.0f);
}

TEST_F(MotionControllerTest, AModelBeyondThePoseBufferKeepsItsBindPose) {
    for (uint32_t bones : {MotionController::kMaxPoseBones, MotionController::kMaxPoseBones + 1}) {
        vxgl::CModelObject big(std::vector<vxgl::S_POSE_BONE>(bones, restBone()));
        m_controller.setModel(&big);
        play(kM3, 0.0f);
        m_controller.applyPose();
        const float expected = bones <= MotionController::kMaxPoseBones ? 30.0f : 0.0f;
        EXPECT_EQ(big.getPose()[0].translation[0], expected) << bones;
        EXPECT_EQ(big.getPose().size(), bones);
    }
    m_controller.setModel(&m_model);
}

TEST_F(MotionControllerTest, WithoutMotionDataThePoseStaysTheBindPose) {
    m_controller.play(42, 0.0f, 0.0f, -1.0f, true, 1.0f); // no entry: current is set anyway
    EXPECT_EQ(m_controller.currentMotionId(), 42);
    m_controller.applyPose();
    EXPECT_EQ(m_model.getPose()[0].translation[0], 0.0f);
    m_controller.start(-1, 0, 0, 0, false, 1.0f);
    EXPECT_EQ(m_controller.current().id, -1);
}

TEST(MotionStateTest, AdvanceWrapsLoopsAndHoldsTheEnd) {
    struct Case {
        bool loop;
        float start, end, dt, frame;
    };
    const Case cases[] = {
        {true, 0, 10, 12, 2}, {true, 5, 10, 27, 7}, {false, 0, 10, 12, 10}, {true, 4, 4, 1, 4}};
    for (const Case& c : cases) {
        MotionState state;
        state.loop = c.loop;
        state.start = state.frame = c.start;
        state.end = c.end;
        state.advance(c.dt);
        EXPECT_FLOAT_EQ(state.frame, c.frame) << c.start << ".." << c.end << " +" << c.dt;
        EXPECT_TRUE(state.ended);
    }
    // Reaching the end exactly is not the end yet; the first step past it is.
    MotionState state;
    state.end = 2.0f;
    state.advance(2.0f);
    EXPECT_FALSE(state.ended);
    EXPECT_FLOAT_EQ(state.frame, 2.0f);
    state.advance(0.5f);
    EXPECT_TRUE(state.ended);
    EXPECT_FLOAT_EQ(state.frame, 2.0f);
}

TEST(MotionHelpersTest, FacePartIndexAndFaceParts) {
    EXPECT_EQ(ambrix::facePartIndex("chr_Brw_01"), 0);
    EXPECT_EQ(ambrix::facePartIndex("chr_Eye_01"), 1);
    EXPECT_EQ(ambrix::facePartIndex("chr_Mth_Eye_01"), 1);
    EXPECT_EQ(ambrix::facePartIndex("chr_Nose_01"), -1);

    vxgl::CMotionData brow(1.0f, {}), eye(1.0f, {}), other(1.0f, {});
    MotionController controller;
    MotionEntry entry;
    entry.id = 0;
    entry.sub = 0;
    entry.motionData = &brow;
    entry.faceParts = {&brow, &eye};
    controller.addMotion(entry);
    controller.setFacePartCount(3);
    controller.playWithSub(0, 0, 0.0f, 0, -1, true, 1.0f);
    controller.selectFacePart("a_Eye_b");
    EXPECT_EQ(controller.facePartSlots()[1].motion, &eye);
    controller.selectFacePart("a_Mth_b"); // the list has no mouth part
    EXPECT_EQ(controller.facePartSlots()[2].motion, nullptr);
    EXPECT_TRUE(controller.facePartSlots()[2].enabled);

    EXPECT_EQ(controller.findModelResource("face"), -1); // no list set
    controller.setModelResources({"body", "face_a", "face_b", "face_c"},
                                 {{&brow, &eye, &other}, {&other, &eye}});
    EXPECT_EQ(controller.findModelResource("face"), 1);
    EXPECT_EQ(controller.findModelResource(""), -1);
    controller.assignFacePartResource("face_c", true); // index 3: group 1, element 0
    EXPECT_EQ(controller.facePartSlots()[0].motion, &other);
    EXPECT_FALSE(controller.facePartSlots()[0].enabled);
}

// A resource that settles after a number of polls.
class SlowResource final : public ambrix::MotionResource {
public:
    SlowResource(vxgl::CMotionData* data, int polls) : m_data(data), m_polls(polls) {}
    bool isSettled() const override { return --m_polls <= 0; }
    vxgl::CMotionData* getMotionData() override { return m_polls <= 0 ? m_data : nullptr; }
    void release() override { ++released; }
    int released = 0;

private:
    vxgl::CMotionData* m_data;
    mutable int m_polls;
};

TEST(MotionLoadTest, PreloadEntriesWaitForTheirResources) {
    vxgl::CMotionData data(5.0f, {});
    SlowResource resource(&data, 3);
    MotionController controller;
    MotionEntry entry;
    entry.id = 4;
    entry.preload = true;
    entry.resource = &resource;
    controller.addMotion(entry); // a preload entry is waited for
    EXPECT_EQ(controller.findEntryData(4, -1), &data);
    EXPECT_TRUE(controller.areMotionsReady());
    std::vector<bool> temporary;
    EXPECT_EQ(controller.listTemporaryFlags(&temporary), 1);
    EXPECT_FALSE(temporary[0]);
    controller.releaseAll();
    EXPECT_EQ(resource.released, 1);
    EXPECT_EQ(controller.findEntryData(4, -1), nullptr);
}

TEST(MotionLoadTest, ReplacedEntriesLetGoOfTheirResources) {
    vxgl::CMotionData data(5.0f, {});
    SlowResource first(&data, 0), second(&data, 0), layerFirst(&data, 0), layerSecond(&data, 0);
    SlowResource expressionFirst(&data, 0), expressionSecond(&data, 0);
    auto entryWith = [](int32_t id, SlowResource* resource) {
        MotionEntry entry;
        entry.id = id;
        entry.resource = resource;
        return entry;
    };
    MotionController controller;
    controller.addMotion(entryWith(4, &first));
    controller.addMotion(*controller.findEntry(4, -1)); // the same resource again: kept
    EXPECT_EQ(first.released, 0);
    controller.addMotion(entryWith(4, &second));
    EXPECT_EQ(first.released, 1);
    controller.setMotionTable({});
    EXPECT_EQ(second.released, 1);

    controller.setLayerTable(0, {{0, entryWith(0, &layerFirst)}});
    controller.addLayerMotion(0, entryWith(0, &layerSecond));
    EXPECT_EQ(layerFirst.released, 1);
    controller.setLayerTable(0, {});
    EXPECT_EQ(layerSecond.released, 1);

    controller.setExpressionEntry(entryWith(9, &expressionFirst));
    controller.setExpressionEntry(entryWith(9, &expressionSecond));
    EXPECT_EQ(expressionFirst.released, 1);
    controller.releaseAll();
    EXPECT_EQ(expressionSecond.released, 1);
    EXPECT_EQ(first.released + second.released + layerFirst.released + layerSecond.released, 4);
}

TEST(FaceStateTest, BlinksForAFifthOfASecondAfterPausesOfAboutThreeSeconds) {
    ambrix::FaceState face;
    face.update(0.1f);
    EXPECT_EQ(face.blinkTimer, -1.0f); // disabled: both timers idle
    face.enabled = 1;
    face.update(0.1f);
    EXPECT_GE(face.blinkTimer, 1.9999f);
    EXPECT_LE(face.blinkTimer, 4.0f);
    face.update(face.blinkTimer + 0.01f); // the pause runs out: a blink starts
    EXPECT_FLOAT_EQ(face.blinkDuration, 0.2f);
    EXPECT_EQ(face.blinkTimer, -1.0f);
    face.update(0.1f);
    EXPECT_FLOAT_EQ(face.blinkDuration, 0.1f);
    face.update(0.1f); // the blink runs out and the next pause starts in the same step
    EXPECT_GE(face.blinkTimer, 1.9999f);
    EXPECT_EQ(face.blinkDuration, -1.0f);
    face.enabled = 0;
    face.update(0.1f);
    EXPECT_EQ(face.blinkTimer, -1.0f);
    EXPECT_EQ(face.blinkDuration, -1.0f);
}

TEST(FaceStateTest, StoppingAndStartingTheBlink) {
    ambrix::FaceState face;
    face.setStopped(true); // off and stopped: stays off
    EXPECT_EQ(face.enabled, 0);
    EXPECT_EQ(face.blinkTimer, -1.0f);
    face.setStopped(false); // on, with the first blink scheduled
    EXPECT_EQ(face.enabled, 1);
    EXPECT_GE(face.blinkTimer, 1.9999f);
    const float scheduled = face.blinkTimer;
    face.setStopped(false); // already on: nothing changes
    EXPECT_EQ(face.blinkTimer, scheduled);
    face.setStopped(true);
    EXPECT_EQ(face.enabled, 0);
    EXPECT_EQ(face.blinkTimer, -1.0f);
    EXPECT_EQ(face.blinkDuration, -1.0f);
}

TEST(FaceStateTest, TheBlinkRampsUpAndDownOverItsFirstAndLastFifteenthOfASecond) {
    const struct {
        float left, weight;
    } cases[] = {{0.2f, 0.0f}, {0.167f, 0.5f}, {0.134f, 1.0f}, {0.1f, 1.0f}, {0.066f, 1.0f}, {0.033f, 0.5f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        ambrix::FaceState face;
        face.blinkDuration = c.left;
        EXPECT_NEAR(face.blinkWeight(), c.weight, 1e-5f) << c.left;
    }
}

// Face layers: a body motion on bone 0 and layer motions on bone 1 whose translation x carries a
// value, so the pose's bone-1 x is the weighted sum of the layers added to it.
class FaceLayerTest : public ::testing::Test {
protected:
    static constexpr int32_t kBody = 1;

    void SetUp() override {
        m_body = bodyMotion();
        MotionEntry body;
        body.id = kBody;
        body.motionData = m_body.get();
        m_controller.addMotion(body);
        m_controller.setModel(&m_model);
        m_controller.play(kBody, 0.0f, 0.0f, -1.0f, true, 1.0f);
    }
    void TearDown() override { MotionController::setLayer4Enabled(false); }

    static std::unique_ptr<vxgl::CMotionData> bodyMotion() {
        vxgl::CMotionData::Key key{0.0f, Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(0, 0, 0, 1)};
        return std::make_unique<vxgl::CMotionData>(kLength, std::vector<vxgl::CMotionData::Track>{{0, {key}}});
    }
    // Gives layer `layer` a motion `id` that moves bone 1 by x (and turns it by `rotation`).
    vxgl::CMotionData* addLayerMotion(int layer, int32_t id, float x,
                                      Quaternion rotation = Quaternion(0, 0, 0, 1)) {
        vxgl::CMotionData::Key key{0.0f, Vector4(1, 1, 1, 0), rotation, Vector4(x, 2.0f, 0, 1)};
        m_layerData.push_back(
            std::make_unique<vxgl::CMotionData>(kLength, std::vector<vxgl::CMotionData::Track>{{1, {key}}}));
        MotionEntry entry;
        entry.id = id;
        entry.motionData = m_layerData.back().get();
        m_controller.addLayerMotion(layer, entry);
        return entry.motionData;
    }
    // Layer 0's motion 0 makes the face-layer state, without which no layer is added.
    void enableFaceLayers() { addLayerMotion(0, 0, 0.0f); }
    float boneOneX() {
        m_controller.applyPose();
        return m_model.getPose()[1].translation[0];
    }

    std::unique_ptr<vxgl::CMotionData> m_body;
    std::vector<std::unique_ptr<vxgl::CMotionData>> m_layerData;
    vxgl::CModelObject m_model{{restBone(), restBone(2.0f)}};
    MotionController m_controller;
};

TEST_F(FaceLayerTest, LayersAreAddedOnlyOnceTheFaceLayerStateExists) {
    addLayerMotion(2, 5, 10.0f);
    m_controller.setLayerMotion(2, 5, true);
    EXPECT_FALSE(m_controller.hasFaceLayerState());
    EXPECT_EQ(boneOneX(), 0.0f);
    enableFaceLayers();
    EXPECT_TRUE(m_controller.hasFaceLayerState());
    EXPECT_FLOAT_EQ(boneOneX(), 10.0f);
    EXPECT_EQ(m_controller.layerState(2).end, kLength);
    EXPECT_TRUE(m_controller.layerState(2).loop);
}

TEST_F(FaceLayerTest, LayerTwoAndThreeShareTheFaceLayerWeight) {
    enableFaceLayers();
    addLayerMotion(2, 5, 10.0f);
    addLayerMotion(3, 6, 100.0f);
    m_controller.setLayerMotion(2, 5, true);
    m_controller.setLayerMotion(3, 6, true);
    m_controller.update(MotionController::kLayerFadeSeconds); // layer 3's fade-in is over
    EXPECT_FLOAT_EQ(boneOneX(), 0.75f * 10.0f + 0.25f * 100.0f);
    m_controller.setFaceLayerWeight(1.5f); // layer 3 never weighs below 0
    EXPECT_FLOAT_EQ(boneOneX(), 1.5f * 10.0f);
}

TEST_F(FaceLayerTest, ChangingLayerThreeFadesTheOldMotionOut) {
    enableFaceLayers();
    addLayerMotion(3, 5, 40.0f);
    addLayerMotion(3, 6, 80.0f);
    m_controller.setLayerMotion(3, 5, true);
    m_controller.update(1.0f);
    m_controller.setLayerMotion(3, 6, true);
    m_controller.update(MotionController::kLayerFadeSeconds / 2.0f);
    // Motion 5 fades out by 1 - p; motion 6 comes in at layer 3's weight times p.
    EXPECT_NEAR(boneOneX(), 0.5f * 40.0f + 0.25f * 0.5f * 80.0f, 1e-4f);
    m_controller.update(MotionController::kLayerFadeSeconds);
    EXPECT_NEAR(boneOneX(), 0.25f * 80.0f, 1e-4f);
}

TEST_F(FaceLayerTest, LayerZeroFadesInAndTheMotionItPlaysStopsTheFade) {
    enableFaceLayers();
    addLayerMotion(0, 7, 30.0f);
    m_controller.setLayerMotion(0, 7, true); // nothing played before: the fading slot adds nothing
    m_controller.update(MotionController::kLayerFadeSeconds / 3.0f);
    EXPECT_NEAR(boneOneX(), 10.0f, 1e-4f);
    m_controller.setLayerMotion(0, 7, true); // already playing: the fade stops, full weight
    EXPECT_NEAR(boneOneX(), 30.0f, 1e-4f);
    m_controller.setLayerMotion(0, -1, false); // without reset the layer plays on
    EXPECT_EQ(m_controller.layerState(0).id, 7);
}

TEST_F(FaceLayerTest, TheBlinkIsMotionZeroOfLayerOneWhileTheLayerPlaysNothing) {
    enableFaceLayers();
    addLayerMotion(1, 0, 20.0f);
    addLayerMotion(1, 3, 5.0f);
    m_controller.update(0.0f); // the face state was enabled with the face-layer state
    m_controller.update(m_controller.faceState().blinkTimer + 0.01f);
    m_controller.update(0.1f); // 0.1 s into the blink: full weight
    EXPECT_NEAR(boneOneX(), 20.0f, 1e-4f);
    m_controller.setLayerMotion(1, 3, true);
    EXPECT_NEAR(boneOneX(), 5.0f, 1e-4f);
}

TEST_F(FaceLayerTest, ASinglePlayStopsAtTheEndAndResetLayersStop) {
    enableFaceLayers();
    addLayerMotion(2, 5, 10.0f);
    m_controller.setLayerMotion(2, 5, true);
    m_controller.setLayerLoop(2, false);
    m_controller.setAllLayerSpeeds(2.0f);
    m_controller.update(kLength / 2.0f + 1.0f);
    EXPECT_EQ(m_controller.layerState(2).frame, kLength);
    EXPECT_TRUE(m_controller.layerState(2).ended);
    m_controller.setLayerSpeed(-1, 5.0f); // no such layer: nothing changes
    EXPECT_EQ(m_controller.layerState(2).speed, 2.0f);
    m_controller.resetLayer(2);
    EXPECT_EQ(m_controller.layerState(2).id, -1);
    EXPECT_EQ(boneOneX(), 0.0f);
}

TEST_F(FaceLayerTest, LayerFourOnlyWhileItsSwitchIsOn) {
    enableFaceLayers();
    addLayerMotion(4, 2, 7.0f);
    m_controller.setLayerMotion(4, 2, true);
    EXPECT_EQ(boneOneX(), 0.0f);
    MotionController::setLayer4Enabled(true);
    EXPECT_FLOAT_EQ(boneOneX(), 7.0f);
}

TEST_F(FaceLayerTest, LayerRotationsTurnRelativeToTheRestPose) {
    // Rest turned a quarter about z; the layer turns a half: half of the quarter difference is added.
    const float r = std::sqrt(0.5f);
    vxgl::CModelObject turned{{restBone(), {Vector4(1, 1, 1, 0), Quaternion(0, 0, r, r), Vector4(0, 2, 0, 1)}}};
    m_controller.setModel(&turned);
    enableFaceLayers();
    addLayerMotion(2, 5, 0.0f, Quaternion(0, 0, 1, 0));
    addLayerMotion(3, 6, 0.0f, Quaternion(0, 0, r, r));
    m_controller.setLayerMotion(3, 6, true);
    m_controller.setLayerMotion(2, 5, true);
    m_controller.setFaceLayerWeight(0.5f);
    m_controller.update(MotionController::kLayerFadeSeconds);
    m_controller.applyPose();
    const Quaternion& q = turned.getPose()[1].rotation;
    // Layer 3 holds the rest rotation (no change); layer 2 adds a 45-degree turn: 135 degrees.
    const float half = 135.0f * 3.14159265f / 360.0f;
    EXPECT_NEAR(std::fabs(q.z()), std::sin(half), 1e-3f);
    EXPECT_NEAR(std::fabs(q.w()), std::cos(half), 1e-3f);
    m_controller.setModel(&m_model);
}

} // namespace
