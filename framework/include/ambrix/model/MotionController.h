// A framework character's motion controller: the table of motions the character can play, one
// main motion at a time with a timed cross-fade from the previous one, five layers of partial
// motions, the face-part slots (brow, eye, mouth) and the blink timers. Once per frame update
// advances the states and applyPose samples the motions into the model's pose.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ambrix/model/MotionEntry.h"
#include "vxgl/model/ModelObject.h"

namespace ambrix {

class AXCamera;

struct FacePartSlot {
    bool enabled = true;
    vxgl::CMotionData* motion = nullptr;
    float value0 = 0.0f;
    float value1 = 1.0f;
};

// The face layers' own state, made when layer 0 first holds a loaded motion.
struct FaceLayerState {
    int32_t first = 0;
    float values[4] = {};
    int32_t flags[6] = {};
    int32_t last0 = 1;
    int32_t last1 = -1;
};

// Blinking: pauses of 2 to 4 seconds between blinks of 0.2 s while enabled.
struct FaceState {
    static constexpr float kBlinkSeconds = 0.2f;
    static constexpr float kPauseSeconds = 3.0f;
    static constexpr float kPauseJitterSeconds = 1.0f;
    // The blink's weight ramps up over its first and down over its last this many seconds.
    static constexpr float kBlinkRampSeconds = 0.066f;

    int32_t enabled = 0;
    float blinkTimer = -1.0f;    // the pause before the next blink
    float blinkDuration = -1.0f; // what is left of the running blink

    void update(float dt);
    // Stopping turns blinking off and clears both timers; starting turns it on and schedules the
    // first blink. Blinking that already runs goes on.
    void setStopped(bool stop);
    // The running blink's weight in [0, 1]; 0 when no blink runs.
    float blinkWeight() const;
};

// A bone's target for blendBoneTransforms.
struct BoneTransform {
    int32_t bone;
    Vector4 scale;
    Quaternion rotation;
    Vector4 translation;
};

using MotionTable = std::map<uint32_t, MotionEntry>;

// A character's look toward the camera: the head rotation captured as reference (all zero: none
// captured), the six pose weights last computed, the strength and the bone captured (negative:
// bone 12).
struct LookAtState {
    int32_t reserved = 0;
    Quaternion headRotation{0.0f, 0.0f, 0.0f, 0.0f};
    float weights[6] = {};
    float weight = 0.0f;
    int32_t bone = -1;
};

class MotionController {
public:
    static constexpr int kLayerCount = 5;
    static constexpr float kKeepFadingBelow = 0.33f; // of the blend duration
    static constexpr int kCrossFadeEasing = 11;      // in-out quartic
    // Bones a pose buffer holds at most; a model with more keeps its bind pose.
    static constexpr uint32_t kMaxPoseBones = 1024;
    static constexpr float kLayerFadeSeconds = 0.3f;

    MotionController() = default;
    ~MotionController();
    MotionController(const MotionController&) = delete;
    MotionController& operator=(const MotionController&) = delete;

    void setModel(vxgl::CModelObject* model) { m_model = model; }
    void resetStates();
    // Setting a table or an entry releases the resources of the entries it replaces (those the new
    // entries do not hold too).
    void setMotionTable(const MotionTable& table);
    void addMotion(const MotionEntry& entry);
    void setLayerTable(int layer, const std::map<int32_t, MotionEntry>& table);
    void addLayerMotion(int layer, const MotionEntry& entry);
    // Plays motion id of the layer's table on the layer (looping, speed 1, over the motion's
    // length). Layers 0 and 3 cross-fade from the motion they played over kLayerFadeSeconds; the
    // motion a layer already plays only stops its cross-fade. With reset the layer starts from its
    // reset state; a negative id then leaves it stopped, without reset playing on.
    void setLayerMotion(int layer, int32_t id, bool reset);
    void setLayerSpeed(int layer, float speed);
    void setAllLayerSpeeds(float speed);
    void setLayerLoop(int layer, bool loop);
    // The layer's state (0 to 4) takes its reset values.
    void resetLayer(int layer);
    void resetAllLayers();
    void setBlinkStopped(bool stop) { m_faceState.setStopped(stop); }
    // Layer 4 is sampled only while this process-wide switch is on (off at start).
    static void setLayer4Enabled(bool enabled);
    static bool isLayer4Enabled();
    // The look toward the camera is applied only while this process-wide switch is on (off at
    // start); events switch it on while they run.
    static void setLookAtEnabled(bool enabled);
    static bool isLookAtEnabled();
    void setExpressionEntry(const MotionEntry& entry);

    // The look toward the camera: the character's state (null: no look) and the motion whose
    // frames 0 to 5 are the six look poses (null: no look).
    void setLookAt(LookAtState* state) { m_lookAt = state; }
    LookAtState* getLookAt() const { return m_lookAt; }
    void setLookAtMotion(vxgl::CMotionData* motion) { m_lookAtMotion = motion; }
    const vxgl::CMotionData* getLookAtMotion() const { return m_lookAtMotion; }
    // The camera the looks turn toward (process-wide; the render manager's view). Null: no look.
    static void setLookCamera(const AXCamera* camera);
    // Takes the look bone's current rotation (bone 12 when the state names a negative one) as the
    // head's reference; nothing without a state, a model with bone matrices or the bone.
    void captureHeadRotation();
    // Without a state these do nothing (getLookWeights leaves out as it is).
    void clearHeadRotation();
    void getLookWeights(float out[6]) const;
    void setLookWeight(float weight);
    void setLookBone(int32_t bone);
    // Adds the six look poses, weighted by the look weights toward the camera times strength, to
    // a pose; nothing unless the motion, the model, the camera, the state, a captured head
    // rotation and the process-wide switch are all there.
    void applyLook(vxgl::S_POSE_BONE* pose, uint32_t boneCount, float strength);

    MotionEntry* findEntry(int32_t id, int32_t sub);
    vxgl::CMotionData* findEntryData(int32_t id, int32_t sub);
    vxgl::CMotionData* currentMotionData();
    vxgl::CMotionData* previousMotionData();
    int32_t currentMotionId() const { return m_current.id & 0xFFFF; }
    std::string currentMotionName();
    void getCurrentRange(float* start, float* end) const;
    // The played range of the current motion (seconds; a negative start plays from 0, a negative
    // end to the motion's end); a time outside it goes to its start.
    void setCurrentRange(float start, float end);
    Vector4 motionOffset(int32_t id) const { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    float getMotionLength(int32_t id);

    void play(int32_t id, float blend, float start, float end, bool loop, float speed);
    void playWithSub(int32_t id, int32_t sub, float blend, float start, float end, bool loop, float speed);
    void startDefault(int32_t id, float start, float end, bool loop, float speed);
    void start(int32_t id, int32_t sub, float start, float end, bool loop, float speed);
    void setSpeed(float speed) { m_current.speed = speed; }
    // Places the current motion at a time (seconds) without advancing it: screens scrub motions.
    void setCurrentFrame(float frame) { m_current.frame = frame; }
    // The current motion's loop flag; a motion that stops looping ends at its range's end.
    void setLoop(bool loop) { m_current.loop = loop; }
    void randomizeStartFrame();
    void update(float dt);
    void applyPose();

    void loadEntry(int32_t id, int32_t sub, bool noWait);
    void finishLoads();
    bool areMotionsReady();
    void releaseAll();
    void unloadTemporary();
    int32_t listMotionNames(std::vector<std::string>* names) const;
    int32_t listTemporaryFlags(std::vector<bool>* flags) const;

    void setFacePartCount(int32_t count);
    void selectFacePart(const std::string& name);
    // The model resources (by name) and their groups of face-part motions, set by the owner.
    void setModelResources(std::vector<std::string> names,
                           std::vector<std::vector<vxgl::CMotionData*>> groups);
    int32_t findModelResource(const std::string& text) const;
    void assignFacePartResource(const std::string& name, bool reset);
    void setFaceLayerWeight(float weight) { m_faceLayerWeight = weight; }
    void clampRanges();

    const MotionState& current() const { return m_current; }
    const MotionState& previous() const { return m_previous; }
    const MotionState& layerState(int layer) const { return m_layerStates[layer]; }
    float blendElapsed() const { return m_blendElapsed; }
    float blendDuration() const { return m_blendDuration; }
    const std::vector<FacePartSlot>& facePartSlots() const { return m_facePartSlots; }
    const FaceState& faceState() const { return m_faceState; }
    bool hasFaceLayerState() const { return m_faceLayerState != nullptr; }
    int32_t defaultSub() const { return m_defaultSub; }
    void setDefaultSub(int32_t sub) { m_defaultSub = sub; }

private:
    void loadTableEntries(MotionTable& table);
    vxgl::CMotionData* layerMotion(int layer, int32_t id) const;
    // Adds the fading-out layers, the layers and the blink to a pose that starts at the rest
    // pose; nothing before the face-layer state exists.
    void applyFaceLayers(vxgl::S_POSE_BONE* pose, uint32_t boneCount) const;
    void createFaceLayerStateIfReady();
    MotionEntry* currentEntry() { return findEntry(m_current.id, m_current.sub); }

    int32_t m_defaultSub = -1;
    float m_blendElapsed = 0.0f;
    float m_blendDuration = 0.0f;
    MotionState m_current;
    MotionState m_previous;
    MotionTable m_motions;
    std::map<int32_t, MotionEntry> m_layers[kLayerCount];
    MotionState m_layerStates[kLayerCount];
    // Frozen copies of layers 0 and 3 taken when they change motion, faded out by timers A and B.
    MotionState m_fadeOutLayer0;
    MotionState m_fadeOutLayer3;
    float m_timerA[2] = {-1.0f, -1.0f}; // elapsed, duration
    float m_timerB[2] = {-1.0f, -1.0f};
    FaceState m_faceState;
    vxgl::CModelObject* m_model = nullptr;
    MotionEntry m_expression;
    std::optional<std::vector<std::string>> m_modelResourceNames;
    std::vector<std::vector<vxgl::CMotionData*>> m_facePartGroups;
    std::vector<FacePartSlot> m_facePartSlots;
    std::unique_ptr<FaceLayerState> m_faceLayerState;
    float m_faceLayerWeight = 0.75f;
    LookAtState* m_lookAt = nullptr;
    vxgl::CMotionData* m_lookAtMotion = nullptr;
};

// The weights of the six look poses for a head rotation seen from a camera looking along
// viewDirection (null: along +z), limits in degrees (left and right yaw, up and down pitch):
// 0 and 1 turn the head right or left, 2 and 3 up or down, 4 and 5 the share of the turn on
// either side. All zero when the head faces more than 90 degrees away from the camera.
void computeLookWeights(const Quaternion& headRotation, const Vector3* viewDirection, const float limits[4],
                        float out[6]);

// 0 for a name containing "_Brw_", 1 for "_Eye_", 2 for "_Mth_" (tested in that order), else -1.
int32_t facePartIndex(const std::string& name);
// start into [0, length]; end = length when negative or beyond; end = start when start > end.
void clampMotionRange(MotionState* state, float length);
// Moves each listed bone towards its transform by x: scale (x, y, z) and translation linearly,
// rotation by slerp and normalisation.
void blendBoneTransforms(vxgl::S_POSE_BONE* pose, uint32_t boneCount, const std::vector<BoneTransform>& list,
                         float x);

} // namespace ambrix
