// The character motion controller.
#include "ambrix/model/MotionController.h"

#include "MotionRecords.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/curve/Easing.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/Log.h"
#include "vxgl/math/Random.h"
#include "vxgl/model/PoseBuffer.h"

namespace ambrix {

namespace motionrecords {

// Plays a character's motions: a current one cross-fading from a previous one, face layers, an
// automatic blink and a look toward the camera. play and playWithSub fill the states and load the
// entry, update moves frames and fades on by dt, and applyPose turns the states into bone
// transforms without advancing them. Motion data is looked up by id in the tables at each use, so
// a state whose entry is gone or unloaded adds nothing. A look also needs a head rotation taken
// beforehand by captureHeadRotation. The layer 4 switch, the look switch and the look camera are
// shared by all controllers of the process.
std::atomic<bool> g_layer4Enabled{false};

} // namespace motionrecords

namespace {

using motionrecords::g_layer4Enabled;

// The results of facePartIndex, which selectFacePart uses as positions both in the part slots and
// in an entry's faceParts.
constexpr int32_t kFaceBrow = 0, kFaceEye = 1, kFaceMouth = 2;
// The bone whose height the reference height rescales.
constexpr uint32_t kHeightBone = 1;
constexpr uint32_t kSettleSleepMs = 1;
// Layers with their own cross-fade, and the layer whose motion 0 is the blink.
constexpr int kFadingLayerA = 0, kBlinkLayer = 1, kWeightedLayer = 2, kFadingLayerB = 3, kSwitchedLayer = 4;
constexpr int32_t kBlinkMotion = 0;
// The order in which the layers are added to a pose.
constexpr int kLayerOrder[] = {kFadingLayerA, kBlinkLayer, kSwitchedLayer, kFadingLayerB, kWeightedLayer};

// Written by the game thread's event code, read by pose evaluation on any thread.
std::atomic<bool> g_lookAtEnabled{false};
// The camera the looks turn toward; set from the game thread while no pose is evaluated.
std::atomic<const AXCamera*> g_lookCamera{nullptr};
// The head bone whose rotation a look takes as reference when the state names none, the
// number of look poses (frames 0 to 5 of the look motion) and the look's limits in degrees
// (yaw left and right, pitch up and down).
constexpr int32_t kDefaultLookBone = 12;
constexpr int kLookPoses = 6;
constexpr float kLookLimits[4] = {25.0f, 25.0f, 90.0f, 90.0f};
// Turns a look pose's number into the time at which the look motion is sampled: pose 3 lies at
// 3/60 = 0.05.
constexpr float kLookFrameSeconds = 1.0f / 60.0f;

// The pose buffer of the calling thread: made on first use, kMaxPoseBones records, never on the
// thread's stack (game threads run on 64 KB and 128 KB stacks).
vxgl::S_POSE_BONE* poseScratch() {
    // Every call on one thread returns the same buffer, still holding the last pose, so applyPose
    // fills it anew and nothing may keep the pointer across poses.
    thread_local std::unique_ptr<vxgl::S_POSE_BONE[]> scratch;
    if (!scratch)
        scratch = std::make_unique<vxgl::S_POSE_BONE[]>(MotionController::kMaxPoseBones);
    return scratch.get();
}

// Finishing right after starting means the caller can test the entry's motionData as soon as this
// returns, at the price of waiting for the load.
void loadWaiting(MotionEntry& entry) {
    entry.startLoad();
    entry.finishLoad();
}

// Lets go of the resources of the entries a table drops when it is replaced, except those that an
// entry of the replacement holds too.
template <class Table>
void releaseDropped(Table& old, const Table& replacement) {
    for (auto& item : old) {
        auto& entry = item.second;
        if (entry.resource == nullptr)
            continue;
        // Entries are copied by value and share the resource pointer, so without this test the
        // replacement would be left holding a resource that was just released.
        const bool kept = std::any_of(replacement.begin(), replacement.end(),
                                      [&](const auto& pair) { return pair.second.resource == entry.resource; });
        if (!kept)
            entry.releaseResource();
    }
}

// Lets go of the resource of an entry that another takes the place of, unless both hold it.
void releaseReplaced(MotionEntry* old, const MotionEntry& replacement) {
    if (old != nullptr && old->resource != replacement.resource)
        old->releaseResource();
}

// The expression entry's resource is released only once its load has settled.
void releaseSettled(MotionEntry& entry) {
    while (!entry.resource->isSettled())
        platform::Sleep(kSettleSleepMs);
    entry.releaseResource();
}

// timer[0] is the elapsed time and timer[1] the duration; a negative elapsed time means idle. {0,
// 0.5} advanced by 0.3 becomes {0.3, 0.5}; another 0.3 passes the duration and makes it {-1, -1}.
void advanceTimer(float* timer, float dt) {
    if (timer[0] < 0.0f)
        return;
    timer[0] += dt;
    if (timer[0] >= timer[1]) {
        timer[0] = -1.0f;
        timer[1] = -1.0f;
    }
}

void stopTimer(float* timer) {
    timer[0] = -1.0f;
    timer[1] = -1.0f;
}

// A running fade's progress in [0, 1].
float fadeProgress(const float* timer) {
    // A duration of zero or less counts as a finished fade, which also keeps the division away
    // from zero.
    return timer[1] > 0.0f ? std::clamp(timer[0] / timer[1], 0.0f, 1.0f) : 1.0f;
}

} // namespace

// Two countdowns take turns: blinkTimer runs through the pause until the next blink, blinkDuration
// through the blink itself, and -1 marks the one that is idle. When the pause drops below zero the
// blink is armed; when both have run out a new pause is drawn.
void FaceState::update(float dt) {
    if (enabled == 0) {
        // Clearing both makes blinkWeight return 0 at once and lets a later start begin with a
        // fresh pause instead of the rest of an old blink.
        blinkTimer = -1.0f;
        blinkDuration = -1.0f;
        return;
    }
    if (blinkTimer > 0.0f) {
        blinkTimer -= dt;
        if (blinkTimer < 0.0f) {
            blinkTimer = -1.0f;
            blinkDuration = kBlinkSeconds;
        }
    } else if (blinkDuration > 0.0f) {
        blinkDuration -= dt;
    }
    if (blinkDuration <= 0.0f && blinkTimer <= 0.0f) {
        // The random part keeps the pauses uneven, so characters started together do not go on
        // blinking together.
        blinkTimer = kPauseSeconds + randSymmetricFloat(kPauseJitterSeconds);
        blinkDuration = -1.0f;
    }
}

// update(0.0f) passes no time; it makes the timers follow the changed flag immediately. Stopping
// clears them within this call, and starting draws the first pause, without waiting for the next
// frame.
void FaceState::setStopped(bool stop) {
    if (enabled != 0) {
        if (stop) {
            enabled = 0;
            update(0.0f);
        }
        return;
    }
    update(0.0f);
    if (!stop) {
        enabled = 1;
        update(0.0f);
    }
}

// blinkDuration counts down, so the first branch is the closing ramp and the second the opening
// one, with full weight between. Half a ramp after the start, blinkDuration is kBlinkSeconds -
// kBlinkRampSeconds / 2 and the weight is 0.5.
float FaceState::blinkWeight() const {
    if (blinkDuration <= 0.0f)
        return 0.0f;
    float weight = 1.0f;
    if (blinkDuration > kBlinkSeconds - kBlinkRampSeconds)
        weight = (kBlinkSeconds - blinkDuration) / kBlinkRampSeconds;
    else if (blinkDuration < kBlinkRampSeconds)
        weight = blinkDuration / kBlinkRampSeconds;
    return std::clamp(weight, 0.0f, 1.0f);
}

// Matching is case-sensitive and the first hit in this order wins: a name containing "_Eye_" but
// not "_Brw_" gives 1, and a name with none of the three gives -1.
int32_t facePartIndex(const std::string& name) {
    if (name.find("_Brw_") != std::string::npos)
        return kFaceBrow;
    if (name.find("_Eye_") != std::string::npos)
        return kFaceEye;
    if (name.find("_Mth_") != std::string::npos)
        return kFaceMouth;
    return -1;
}

void clampMotionRange(MotionState* state, float length) {
    state->start = std::min(std::max(state->start, 0.0f), length);
    if (state->end < 0.0f || state->end > length)
        state->end = length;
    if (state->start > state->end)
        state->end = state->start;
}

// Moves the listed bones from the pose toward their targets: x = 0 keeps the pose, x = 1 reaches
// the target. A bone listed twice is blended twice, the second time from the result of the first.
// Bones outside the pose are skipped, the negative test coming before the unsigned cast.
void blendBoneTransforms(vxgl::S_POSE_BONE* pose, uint32_t boneCount, const std::vector<BoneTransform>& list,
                         float x) {
    for (const BoneTransform& target : list) {
        if (target.bone < 0 || static_cast<uint32_t>(target.bone) >= boneCount)
            continue;
        vxgl::S_POSE_BONE& bone = pose[target.bone];
        for (int i = 0; i < 3; ++i)
            bone.scale[i] += (target.scale[i] - bone.scale[i]) * x;
        bone.translation = Vector4::lerp(bone.translation, target.translation, x);
        Quaternion rotation;
        slerpQuaternion(&rotation, bone.rotation, target.rotation, x);
        // Normalizing after each blend keeps rounding errors from building up in a rotation that
        // is blended repeatedly.
        Quaternion::normalize(&bone.rotation, rotation);
    }
}

// Destruction can block, because releaseAll waits for the expression entry's load to settle.
MotionController::~MotionController() {
    releaseAll();
}

void MotionController::resetStates() {
    m_current.reset();
    m_previous.reset();
}

void MotionController::loadTableEntries(MotionTable& table) {
    for (auto& [key, entry] : table)
        if (entry.preload)
            loadWaiting(entry);
}

// The old table must be searched before it is overwritten. The playing states stay as they are and
// resolve their ids against the new table from then on.
void MotionController::setMotionTable(const MotionTable& table) {
    releaseDropped(m_motions, table);
    m_motions = table;
    loadTableEntries(m_motions);
}

void MotionController::addMotion(const MotionEntry& entry) {
    // Works on a copy because loading changes the entry. The load also comes before
    // releaseReplaced, which compares the resource pointers the two entries then hold.
    MotionEntry copy = entry;
    if (copy.preload)
        loadWaiting(copy);
    releaseReplaced(findEntry(copy.id, copy.sub), copy);
    m_motions[motionKey(copy.id, copy.sub)] = copy;
}

// The face layer state acts as the on switch of applyFaceLayers: until motion 0 of layer 0 has its
// data, no layer and no blink is shown. Once made, it stays, so a later call does not touch the
// blink flag again.
void MotionController::createFaceLayerStateIfReady() {
    if (m_faceLayerState != nullptr)
        return;
    const auto found = m_layers[0].find(0);
    if (found == m_layers[0].end() || found->second.motionData == nullptr)
        return;
    m_faceLayerState = std::make_unique<FaceLayerState>();
    // A character blinks as soon as its face motion is loaded; no caller ever un-stops a blink, so
    // starting it stopped would leave every face frozen.
    m_faceState.enabled = 1;
}

void MotionController::setLayerTable(int layer, const std::map<int32_t, MotionEntry>& table) {
    if (layer < 0 || layer >= kLayerCount)
        return;
    releaseDropped(m_layers[layer], table);
    m_layers[layer] = table;
    for (auto& [index, entry] : m_layers[layer])
        if (entry.preload)
            loadWaiting(entry);
    // Has to follow the loads, since it looks at the entry's motionData.
    createFaceLayerStateIfReady();
}

void MotionController::addLayerMotion(int layer, const MotionEntry& entry) {
    if (layer < 0 || layer >= kLayerCount)
        return;
    MotionEntry copy = entry;
    if (copy.preload)
        loadWaiting(copy);
    // Layer tables are keyed by id alone; entries that differ only in sub replace each other here,
    // unlike in the main motion table.
    const auto replaced = m_layers[layer].find(copy.id);
    if (replaced != m_layers[layer].end())
        releaseReplaced(&replaced->second, copy);
    m_layers[layer][copy.id] = copy;
    if (copy.motionData != nullptr)
        createFaceLayerStateIfReady();
}

void MotionController::setExpressionEntry(const MotionEntry& entry) {
    // Setting an entry with the same resource again skips the release, which would otherwise take
    // the resource away from the entry about to be stored.
    if (m_expression.resource != nullptr && m_expression.resource != entry.resource)
        releaseSettled(m_expression);
    m_expression = entry;
    loadWaiting(m_expression);
}

// Relaxed order is enough for a flag that announces no other data; a pose evaluated at the same
// moment may still see the old value.
void MotionController::setLookAtEnabled(bool enabled) { g_lookAtEnabled.store(enabled, std::memory_order_relaxed); }
bool MotionController::isLookAtEnabled() { return g_lookAtEnabled.load(std::memory_order_relaxed); }

// Turns the angle between head and view into six pose weights: 0 and 1 for yaw to either side, 2
// and 3 for pitch, 4 and 5 for yaw combined with pitch. With limits of 25 and 90 degrees, a yaw of
// 10 and a pitch of -45 give out[1] = 10/25 = 0.4, out[3] = 45/90 = 0.5 and out[5] = 10/90 *
// 45/90, about 0.056.
void computeLookWeights(const Quaternion& headRotation, const Vector3* viewDirection, const float limits[4],
                        float out[6]) {
    for (int i = 0; i < 6; ++i)
        out[i] = 0.0f;
    // The head's rotation relative to the rotation that turns +z into the viewing direction.
    Quaternion toView(0.0f, 0.0f, 0.0f, 1.0f);
    // Without a direction, or with one of zero length, toView stays the identity and the head is
    // measured against +z.
    if (viewDirection != nullptr) {
        Vector3 forward = *viewDirection;
        const float length =
            std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
        if (length > 0.0f) {
            forward = Vector3(forward[0] / length, forward[1] / length, forward[2] / length);
            Quaternion::fromArc(&toView, Vector3(0.0f, 0.0f, 1.0f), forward);
        }
    }
    // For a unit quaternion the conjugate is the inverse, so no division is needed.
    const Quaternion inverseView(-toView.x(), -toView.y(), -toView.z(), toView.w());
    Quaternion relative;
    Quaternion::multiply(&relative, inverseView, headRotation);
    Vector3 side;
    // The look direction is the bone's own x axis, negated below, as seen in the frame of the
    // view.
    rotateByQuaternion(&side, relative, Vector3(1.0f, 0.0f, 0.0f));
    const float sideLength = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    if (sideLength <= 0.0f)
        return;
    const float dx = -side[0] / sideLength;
    const float dy = -side[1] / sideLength;
    const float dz = -side[2] / sideLength;
    // Rounding can push dy slightly past 1, where asin returns NaN; the clamp prevents that.
    const float pitch = -std::asin(std::clamp(dy, -1.0f, 1.0f));
    const float yaw = std::atan2(dx, dz);
    constexpr float kDegrees = 0.017453292f;
    constexpr float kQuarter = 1.5707964f;
    // Limits may be given with either sign; from here on all angles are in radians.
    const float limit[4] = {std::fabs(limits[0]) * kDegrees, std::fabs(limits[1]) * kDegrees,
                            std::fabs(limits[2]) * kDegrees, std::fabs(limits[3]) * kDegrees};
    const float h = std::fabs(yaw);
    const bool positive = yaw > 0.0f;
    const float l = positive ? limit[1] : limit[0];
    const int sideOut = positive ? 1 : 0;
    // The weight rises to 1 at the limit and falls back to 0 at 90 degrees: with a limit of 25, a
    // yaw of 57.5 gives 32.5/65 = 0.5. From 90 degrees on, all six weights stay 0, pitch included.
    // A limit of 0 never reaches the first division, as h is not below it.
    if (h < l)
        out[sideOut] = h / l;
    else if (h < kQuarter)
        out[sideOut] = (kQuarter - h) / (kQuarter - l);
    else
        return;
    if (h < kQuarter)
        out[positive ? 5 : 4] = h / kQuarter;
    // The combined weights belong to negative pitch alone, so a positive pitch clears what the yaw
    // step has just put there.
    if (pitch > 0.0f) {
        out[2] = std::min(pitch / limit[2], 1.0f);
        out[4] = 0.0f;
        out[5] = 0.0f;
    } else {
        const float g = std::fabs(pitch);
        out[3] = std::min(g / limit[3], 1.0f);
        if (g < kQuarter) {
            out[4] *= g / kQuarter;
            out[5] *= g / kQuarter;
        }
    }
}

void MotionController::setLookCamera(const AXCamera* camera) { g_lookCamera.store(camera, std::memory_order_relaxed); }

// Takes the rotation from the model's present bone matrices, so it has to run while they hold the
// pose the look should be measured from. If the bone is not found, the rotation captured earlier
// stays.
void MotionController::captureHeadRotation() {
    if (m_lookAt == nullptr || m_model == nullptr || m_model->getBoneMatrices() == nullptr)
        return;
    const int32_t bone = m_lookAt->bone < 0 ? kDefaultLookBone : m_lookAt->bone;
    if (const Matrix4* matrix = m_model->findBoneMatrix(bone))
        Quaternion::fromRotationMatrix(&m_lookAt->headRotation, *matrix);
}

void MotionController::clearHeadRotation() {
    // Four zeros are no rotation; applyLook takes them as the sign that no head rotation has been
    // captured.
    if (m_lookAt != nullptr)
        m_lookAt->headRotation = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

// out is left untouched when there is no look state, so the caller should fill it beforehand.
void MotionController::getLookWeights(float out[6]) const {
    if (m_lookAt != nullptr)
        std::copy(m_lookAt->weights, m_lookAt->weights + 6, out);
}

void MotionController::setLookWeight(float weight) {
    if (m_lookAt != nullptr)
        m_lookAt->weight = weight;
}

void MotionController::setLookBone(int32_t bone) {
    if (m_lookAt != nullptr)
        m_lookAt->bone = bone;
}

void MotionController::applyLook(vxgl::S_POSE_BONE* pose, uint32_t boneCount, float strength) {
    const AXCamera* camera = g_lookCamera.load(std::memory_order_relaxed);
    if (m_lookAtMotion == nullptr || m_model == nullptr || camera == nullptr || m_lookAt == nullptr ||
        !g_lookAtEnabled.load(std::memory_order_relaxed))
        return;
    const Quaternion& head = m_lookAt->headRotation;
    if (head.x() == 0.0f && head.y() == 0.0f && head.z() == 0.0f && head.w() == 0.0f)
        return;
    const Vector3 eye = camera->getEyePosition(), target = camera->getTarget();
    const Vector3 view(target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]);
    // The weights are kept in the look state, where getLookWeights reads them. An early return
    // above leaves those of the last evaluated look in place.
    computeLookWeights(head, &view, kLookLimits, m_lookAt->weights);
    if (std::all_of(m_lookAt->weights, m_lookAt->weights + 6, [](float w) { return w == 0.0f; }))
        return;
    const vxgl::S_POSE_BONE* rest = m_model->getBindPose().data();
    // Each pose is added in proportion to its weight, with strength scaling all six alike.
    for (int k = 0; k < kLookPoses; ++k)
        m_lookAtMotion->addLookToPose(pose, rest, boneCount, float(k) * kLookFrameSeconds,
                                      m_lookAt->weights[k] * strength, m_model->getModelData());
}

// Affects showing only: update keeps advancing the layer's frame while it is switched off, so the
// motion reappears further on.
void MotionController::setLayer4Enabled(bool enabled) {
    g_layer4Enabled.store(enabled, std::memory_order_relaxed);
}

// layer is not checked here; callers pass an index already known to be in range. Null means either
// no such entry or one without loaded data.
vxgl::CMotionData* MotionController::layerMotion(int layer, int32_t id) const {
    const auto found = m_layers[layer].find(id);
    return found != m_layers[layer].end() ? found->second.motionData : nullptr;
}

void MotionController::setLayerMotion(int layer, int32_t id, bool reset) {
    if (layer < 0 || layer >= kLayerCount)
        return;
    MotionState& state = m_layerStates[layer];
    float* timer = layer == kFadingLayerA ? m_timerA : layer == kFadingLayerB ? m_timerB : nullptr;
    // Asking for the motion that is already set keeps its frame and range but ends a running fade,
    // so the layer is at full weight from the next pose.
    if (state.id == id) {
        if (timer != nullptr)
            stopTimer(timer);
        return;
    }
    // The outgoing state has to be saved before the reset and the new values below overwrite it;
    // applyFaceLayers then fades that copy out.
    if (timer != nullptr) {
        (layer == kFadingLayerA ? m_fadeOutLayer0 : m_fadeOutLayer3) = state;
        timer[0] = 0.0f;
        timer[1] = kLayerFadeSeconds;
    }
    // Without the reset the old frame survives, since nothing below sets it, and the new motion
    // starts from that position.
    if (reset)
        state.reset();
    if (id < 0)
        return;
    state.id = id;
    state.loop = true;
    state.speed = 1.0f;
    state.ended = false;
    state.start = 0.0f;
    if (const vxgl::CMotionData* data = layerMotion(layer, id))
        state.end = data->getLength();
}

void MotionController::setLayerSpeed(int layer, float speed) {
    if (layer >= 0 && layer < kLayerCount)
        m_layerStates[layer].speed = speed;
}

void MotionController::setAllLayerSpeeds(float speed) {
    for (MotionState& state : m_layerStates)
        state.speed = speed;
}

void MotionController::setLayerLoop(int layer, bool loop) {
    if (layer >= 0 && layer < kLayerCount)
        m_layerStates[layer].loop = loop;
}

// Takes effect at once, without the cross-fade that setLayerMotion starts on layers 0 and 3.
void MotionController::resetLayer(int layer) {
    if (layer >= 0 && layer < kLayerCount)
        m_layerStates[layer].reset();
}

void MotionController::resetAllLayers() {
    for (MotionState& state : m_layerStates)
        state.reset();
}

// Adds each active layer on top of the pose, relative to the model's bind pose. States with a
// negative id and motions without data are dropped in add, so the loop below need not test for
// them.
void MotionController::applyFaceLayers(vxgl::S_POSE_BONE* pose, uint32_t boneCount) const {
    if (m_faceLayerState == nullptr)
        return;
    const vxgl::S_POSE_BONE* rest = m_model->getBindPose().data();
    const auto add = [&](int layer, const MotionState& state, float frame, float weight) {
        if (state.id < 0)
            return;
        if (const vxgl::CMotionData* data = layerMotion(layer, state.id))
            data->addToPose(pose, rest, boneCount, frame, weight, m_model->getModelData());
    };
    // An idle timer counts as progress 1 and gives the layer full weight. With 0.3 of a 1.0 fade
    // elapsed, the saved state gets 0.7 and the new one 0.3. The saved state's frame stands still,
    // because update does not advance it.
    const bool fadingA = m_timerA[0] >= 0.0f, fadingB = m_timerB[0] >= 0.0f;
    const float progressA = fadingA ? fadeProgress(m_timerA) : 1.0f;
    const float progressB = fadingB ? fadeProgress(m_timerB) : 1.0f;
    if (fadingA)
        add(kFadingLayerA, m_fadeOutLayer0, m_fadeOutLayer0.frame, 1.0f - progressA);
    if (fadingB)
        add(kFadingLayerB, m_fadeOutLayer3, m_fadeOutLayer3.frame, 1.0f - progressB);
    for (const int layer : kLayerOrder) {
        const MotionState& state = m_layerStates[layer];
        float weight = 1.0f;
        switch (layer) {
        case kFadingLayerA:
            weight = progressA;
            break;
        case kBlinkLayer:
            // The blink shows only while the layer plays nothing of its own.
            if (state.id < 0 && m_faceState.blinkDuration > 0.0f) {
                // A temporary state is used so that the layer's own state keeps its negative id;
                // the add after the switch then does nothing for this layer.
                MotionState blink;
                blink.id = kBlinkMotion;
                add(kBlinkLayer, blink, 0.0f, m_faceState.blinkWeight());
            }
            break;
        case kSwitchedLayer:
            if (!g_layer4Enabled.load(std::memory_order_relaxed))
                continue;
            break;
        case kFadingLayerB:
            // m_faceLayerWeight divides the pose between layers 3 and 2: at 0.3 without a fade,
            // layer 3 gets 0.7 and layer 2 gets 0.3.
            weight = std::max((1.0f - m_faceLayerWeight) * progressB, 0.0f);
            break;
        case kWeightedLayer:
            // With nothing playing on layer 3 there is nothing to share with, and layer 2 keeps
            // weight 1.
            if (m_layerStates[kFadingLayerB].id >= 0)
                weight = m_faceLayerWeight;
            break;
        }
        add(layer, state, state.frame, weight);
    }
}

MotionEntry* MotionController::findEntry(int32_t id, int32_t sub) {
    const auto found = m_motions.find(motionKey(id, sub));
    return found != m_motions.end() ? &found->second : nullptr;
}

vxgl::CMotionData* MotionController::findEntryData(int32_t id, int32_t sub) {
    MotionEntry* entry = findEntry(id, sub);
    return entry != nullptr ? entry->motionData : nullptr;
}

vxgl::CMotionData* MotionController::currentMotionData() {
    return findEntryData(m_current.id, m_current.sub);
}

vxgl::CMotionData* MotionController::previousMotionData() {
    return findEntryData(m_previous.id, m_previous.sub);
}

std::string MotionController::currentMotionName() {
    const MotionEntry* entry = currentEntry();
    return entry != nullptr ? entry->name : std::string();
}

void MotionController::getCurrentRange(float* start, float* end) const {
    *start = m_current.start;
    *end = m_current.end;
}

// Only a loaded motion gives the length needed to clamp; without data the end is stored as passed.
// The frame jumps to the start only if the new range no longer contains it.
void MotionController::setCurrentRange(float start, float end) {
    if (m_current.id < 0)
        return;
    m_current.start = std::max(start, 0.0f);
    m_current.end = end;
    if (const vxgl::CMotionData* data = currentMotionData())
        clampMotionRange(&m_current, data->getLength());
    if (m_current.frame < m_current.start || m_current.frame > m_current.end)
        m_current.frame = m_current.start;
}

// Looks up the entry with sub -1 alone. A result of 0 can also mean that the entry is missing or
// not loaded.
float MotionController::getMotionLength(int32_t id) {
    const vxgl::CMotionData* data = findEntryData(id, -1);
    return data != nullptr ? data->getLength() : 0.0f;
}

void MotionController::play(int32_t id, float blend, float start, float end, bool loop, float speed) {
    // Asking again for the motion that is running, with the same range, changes nothing: it is not
    // restarted, and new blend, loop and speed values are ignored. The test covers motions with
    // sub -1 that have not ended.
    if (m_current.sub == -1 && m_current.id == id && !m_current.ended) {
        start = std::max(start, 0.0f);
        // The stored end was already resolved to the length when the motion started, so a negative
        // end must be resolved too before the comparison.
        if (end < 0.0f) {
            const vxgl::CMotionData* data = currentMotionData();
            if (data == nullptr)
                return;
            end = data->getLength();
        }
        if (m_current.start == start && m_current.end == end)
            return;
    }
    if (blend > 0.0f) {
        // A fade that has barely begun keeps fading out its motion rather than the one it fades in.
        const bool keepFading = m_blendDuration > 0.0f &&
                                m_blendElapsed / m_blendDuration < kKeepFadingBelow && m_previous.sub == -1 &&
                                id != m_previous.id;
        // Going from A to B and almost at once to C therefore leaves A fading out under C, where B
        // had hardly become visible.
        if (!keepFading)
            m_previous = m_current;
        m_blendElapsed = 0.0f;
        m_blendDuration = blend;
    } else {
        m_previous.reset();
    }
    startDefault(id, start, end, loop, speed);
}

void MotionController::playWithSub(int32_t id, int32_t sub, float blend, float start, float end, bool loop,
                                   float speed) {
    // There is no test for a motion already playing here, unlike in play: each call restarts it,
    // and with a blend fades it out against itself.
    if (blend > 0.0f) {
        m_previous = m_current;
        m_blendElapsed = 0.0f;
        m_blendDuration = blend;
    } else {
        m_previous.reset();
    }
    this->start(id, sub, start, end, loop, speed);
}

void MotionController::startDefault(int32_t id, float start, float end, bool loop, float speed) {
    this->start(id, m_defaultSub, start, end, loop, speed);
}

void MotionController::start(int32_t id, int32_t sub, float start, float end, bool loop, float speed) {
    // A negative id leaves no current motion, after which update does nothing and applyPose stops
    // at the bind pose.
    if (id < 0) {
        m_current.reset();
        return;
    }
    // Waits for the load, because clampRanges needs the motion's length to resolve a negative end.
    loadEntry(id, sub, false);
    m_current.id = id;
    m_current.sub = sub;
    m_current.loop = loop;
    m_current.speed = speed;
    m_current.ended = false;
    m_current.start = start;
    m_current.end = end;
    clampRanges();
    // Taken after clamping, so the first frame lies inside the motion even if the requested start
    // did not.
    m_current.frame = m_current.start;
    m_current.played = 0.0f;
}

void MotionController::clampRanges() {
    if (const vxgl::CMotionData* data = currentMotionData())
        clampMotionRange(&m_current, data->getLength());
    if (const vxgl::CMotionData* data = previousMotionData())
        clampMotionRange(&m_previous, data->getLength());
}

// Belongs after play, which sets both the range and the frame that is replaced here; without
// loaded data the frame stays.
void MotionController::randomizeStartFrame() {
    const MotionEntry* entry = currentEntry();
    if (entry != nullptr && entry->motionData != nullptr)
        m_current.frame = randRangeFloat(std::max(m_current.start, 0.0f), m_current.end);
}

void MotionController::update(float dt) {
    // Without a current motion nothing below advances either, face layers, fades and blink
    // included.
    if (m_current.id < 0)
        return;
    m_current.advance(dt);
    if (m_previous.id >= 0) {
        m_previous.advance(dt);
        m_blendElapsed += dt;
        // Resetting the previous state at the end of the fade is what makes applyPose stop mixing
        // it in.
        if (m_blendElapsed >= m_blendDuration) {
            m_blendElapsed = 0.0f;
            m_blendDuration = 0.0f;
            m_previous.reset();
        }
    }
    for (MotionState& layer : m_layerStates)
        if (layer.id >= 0)
            layer.advance(dt);
    advanceTimer(m_timerA, dt);
    advanceTimer(m_timerB, dt);
    m_faceState.update(dt);
}

void MotionController::applyPose() {
    if (m_model == nullptr)
        return;
    // Comes first so that each early return below leaves the model in its bind pose rather than in
    // the pose of an earlier frame.
    m_model->resetBindPose();
    const vxgl::CMotionData* current = currentMotionData();
    if (current == nullptr)
        return;
    // The buffer is sized by the model file's bone count; a model beyond the per-thread buffer
    // keeps its bind pose.
    const uint32_t boneCount = m_model->getBoneCount();
    if (boneCount > kMaxPoseBones) {
        vxgl::logPrint(vxgl::kLogLevelError1F, false, __FILE__, __LINE__, "Framework",
                       "motion pose of %u bones exceeds %u\n", boneCount, kMaxPoseBones);
        return;
    }
    vxgl::S_POSE_BONE* pose = poseScratch();
    std::copy(m_model->getPose().begin(), m_model->getPose().end(), pose);
    // Face layers do not wait for a look target: most characters never get one and still blink.
    applyFaceLayers(pose, boneCount);
    if (m_lookAt != nullptr)
        applyLook(pose, boneCount, m_lookAt->weight);
    // The buffer works directly on pose, so the blends below change the array that already carries
    // the face layers and the look.
    vxgl::PoseBuffer buffer(m_model->getSkeletonView(), pose);
    buffer.blendMotion(0, *current, m_current.frame, 1.0f);
    if (const vxgl::CMotionData* previous = previousMotionData()) {
        // Linear progress first, easing after: 0.1 of a 0.4 blend gives f = 0.25, and the previous
        // motion is mixed in with what the eased value leaves of 1.
        const float f =
            m_blendDuration > 0.0f ? std::clamp(m_blendElapsed / m_blendDuration, 0.0f, 1.0f) : 1.0f;
        const float w = evaluateEasing(kCrossFadeEasing, f, 0.0f, 1.0f, 1.0f);
        buffer.blendMotion(0, *previous, m_previous.frame, 1.0f - w);
    }
    const MotionEntry* entry = currentEntry();
    // Fits a motion made for another body size by scaling the bone's y position: a reference
    // height of 100 on a model whose bone height is 80 multiplies it by 0.8. A reference height of
    // 0 turns this off and avoids the division.
    if (entry != nullptr && entry->referenceHeight > 0.0f && boneCount > kHeightBone)
        pose[kHeightBone].translation[1] *= m_model->getBoneHeight(kHeightBone) / entry->referenceHeight;
    m_model->applyPose(pose);
}

// With noWait the load is only started; finishing it is then left to a later call. Entries without
// a name are not loaded.
void MotionController::loadEntry(int32_t id, int32_t sub, bool noWait) {
    MotionEntry* entry = findEntry(id, sub);
    if (entry == nullptr || entry->name.empty())
        return;
    entry->startLoad();
    if (!noWait)
        entry->finishLoad();
}

// The waiting counterpart of areMotionsReady, which asks whether loads have settled but does not
// finish them.
void MotionController::finishLoads() {
    for (auto& [key, entry] : m_motions)
        if (entry.preload && entry.resource != nullptr)
            entry.finishLoad();
}

bool MotionController::areMotionsReady() {
    for (auto& [key, entry] : m_motions) {
        if (!entry.preload)
            continue;
        // An entry that has no resource even after startLoad does not hold up the result, so the
        // answer can still become true.
        if (entry.resource == nullptr)
            entry.startLoad();
        if (entry.resource != nullptr && !entry.resource->isSettled())
            return false;
    }
    return true;
}

void MotionController::releaseAll() {
    for (auto& [key, entry] : m_motions)
        entry.releaseResource();
    for (auto& layer : m_layers)
        for (auto& [index, entry] : layer)
            entry.releaseResource();
    // The null test is required, as releaseSettled dereferences the resource. The entries in the
    // tables remain and lose only their resources.
    if (m_expression.resource != nullptr) {
        releaseSettled(m_expression);
        m_expression.preload = false;
        m_expression.inUse = false;
    }
}

// Temporary entries are those loaded on demand rather than by preload. The entries stay in the
// table and can be loaded again by playing them.
void MotionController::unloadTemporary() {
    for (auto& [key, entry] : m_motions) {
        if (entry.inUse && !entry.preload) {
            entry.inUse = false;
            entry.releaseResource();
        }
    }
    // The current or previous state may name a motion just released, so both are dropped.
    resetStates();
}

int32_t MotionController::listMotionNames(std::vector<std::string>* names) const {
    for (const auto& [key, entry] : m_motions)
        names->push_back(entry.name);
    return static_cast<int32_t>(m_motions.size());
}

// Walks the table in the same order as listMotionNames, so with an unchanged table and two empty
// lists, position i means the same motion in both.
int32_t MotionController::listTemporaryFlags(std::vector<bool>* flags) const {
    for (const auto& [key, entry] : m_motions)
        flags->push_back(!entry.preload);
    return static_cast<int32_t>(m_motions.size());
}

void MotionController::setFacePartCount(int32_t count) {
    // Existing slots are discarded, not resized, and a negative count gives no slots.
    m_facePartSlots.assign(std::max(count, 0), FacePartSlot{});
}

void MotionController::selectFacePart(const std::string& name) {
    const int32_t part = facePartIndex(name);
    if (part < 0 || m_current.id < 0 || static_cast<size_t>(m_current.id) >= m_motions.size())
        return;
    // The parts come from the entry with sub 0, whichever sub is playing.
    const MotionEntry* entry = findEntry(m_current.id, 0);
    if (entry == nullptr || static_cast<size_t>(part) >= m_facePartSlots.size())
        return;
    FacePartSlot& slot = m_facePartSlots[part];
    // An entry with fewer parts clears the slot's motion, yet the slot is still enabled.
    slot.motion = static_cast<size_t>(part) < entry->faceParts.size() ? entry->faceParts[part] : nullptr;
    slot.value0 = 0.0f;
    slot.value1 = 1.0f;
    slot.enabled = true;
}

void MotionController::setModelResources(std::vector<std::string> names,
                                         std::vector<std::vector<vxgl::CMotionData*>> groups) {
    m_modelResourceNames = std::move(names);
    m_facePartGroups = std::move(groups);
}

// Returns the first name that contains text. Empty text is refused because it would match every
// name.
int32_t MotionController::findModelResource(const std::string& text) const {
    if (!m_modelResourceNames || text.empty())
        return -1;
    for (size_t i = 0; i < m_modelResourceNames->size(); ++i)
        if ((*m_modelResourceNames)[i].find(text) != std::string::npos)
            return static_cast<int32_t>(i);
    return -1;
}

void MotionController::assignFacePartResource(const std::string& name, bool reset) {
    const int32_t resource = findModelResource(name);
    const int32_t slots = static_cast<int32_t>(m_facePartSlots.size());
    if (resource < 0 || slots == 0)
        return;
    // Resources are numbered group by group with one element per slot: with 3 slots, resource 7 is
    // element 1 of group 2. The test for zero slots above also protects this division.
    const size_t group = static_cast<size_t>(resource / slots);
    const size_t element = static_cast<size_t>(resource % slots);
    FacePartSlot& slot = m_facePartSlots[element];
    // A number outside the stored groups leaves the slot's former motion in place, while the
    // values and the flag below are still set.
    if (group < m_facePartGroups.size() && element < m_facePartGroups[group].size())
        slot.motion = m_facePartGroups[group][element];
    if (reset) {
        slot.value0 = 0.0f;
        slot.value1 = 1.0f;
    }
    // Unlike selectFacePart, which enables the slot it fills, this leaves the slot disabled.
    slot.enabled = false;
}

} // namespace ambrix
