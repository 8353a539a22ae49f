// Swing bones: secondary-motion bones (hair strands, ribbons, accessories) that no animation
// drives. Each one is a small point simulation run after the model object's hierarchy update; it
// follows its parent with springiness, gravity, delayed wind, a noise-modulated stiffness and
// angle or offset limits (the solvers are in SwingSolver.h). A character's swing bones come from
// the 72-byte records of its swing file; a swing set builds one swing per record for one model
// object, keeps the 600-entry wind ring they read and drives them all in record order.
//
// The records reach the set through ISwingRecordReader, which the resource that holds the file
// implements; the set never reads the file itself.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/MotionData.h"

namespace vxgl {

class CModelObject;

// A float truncated toward zero into an int32, saturating (NaN gives 0): swing files carry the
// floats that become step counts.
inline int32_t swingWholeSteps(float value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// One swing record as the swing file stores it (little-endian).
struct S_SWING_RECORD {
    uint16_t swingId;
    uint16_t boneId;
    float angleLimits[4];  // A+, A-, B+, B- in degrees; < 0 or >= 180 disables one
    float offsetLimits[6]; // axis 0 +, axis 0 -, axis 1 +, axis 1 -, axis 2 +, axis 2 -; < 0 disables
    float windDelay;       // in steps of 1/60 s
    float spare;
    float tipLength;
    float windResistance;
    float noiseRate;
    uint8_t stiffness;
    int8_t gravity;
    uint8_t solverType; // 0 to 9
    uint8_t group;
    uint8_t extensionStiffness;
    uint8_t limitSmoothing; // 0 off; also the limit boost increment
    uint8_t dampingPercent;
    uint8_t unused;
};
static_assert(sizeof(S_SWING_RECORD) == 72);

// The records of one swing file.
class ISwingRecordReader {
public:
    virtual ~ISwingRecordReader() = default;
    virtual uint32_t getRecordCount() const = 0;
    // Record index into out (bytes the data lacks are zero); false when the index is outside the
    // records.
    virtual bool readRecord(uint32_t index, S_SWING_RECORD* out) const = 0;
};

class ISwingParam {
public:
    virtual float getStiffness() const = 0;
    virtual float getGravity() const = 0;
    virtual ~ISwingParam() = default;
};

// The parameter block of one swing: the record's values plus the wind, noise and limiter state
// the solver carries from step to step.
class CSwingParamStd : public ISwingParam {
public:
    float getStiffness() const override { return float(stiffness); }
    float getGravity() const override { return float(gravity); }

    float angleLimits[4] = {};
    float offsetLimits[6] = {};
    float windDelay = 0.0f;
    float spare = 0.0f;
    float tipLength = 0.0f;
    float windResistance = 0.0f;
    float noiseRate = 0.0f;
    uint8_t stiffness = 0;
    uint8_t extensionStiffness = 0;
    int8_t gravity = 0;
    uint8_t solverType = 0;
    uint8_t group = 0;
    uint8_t limitSmoothing = 0;
    const Vector4* currentWind = nullptr;
    // Solver types 6 and 9: the aimed extension point and its velocity.
    Vector4 extensionPoint{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 extensionVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4* windRing = nullptr;
    uint32_t noisePhase = 0;
    uint32_t windReadIndex = 0;
    uint32_t windRingSize = 0;
    float noiseSeed = 0.0f;
    int32_t windDelaySteps = 0;
    uint8_t dampingPercent = 0;
    // The smoothed angle limiter's memory.
    float lastAngleA = 0.0f;
    float lastAngleB = 0.0f;
    float limitBoost = 0.0f;
    uint8_t rebasePending = 0;
};

template <class Param> class CSwingTemplateBase {
public:
    Param& param() { return m_param; }
    const Param& param() const { return m_param; }

protected:
    Param m_param;
};

// One swing bone over a parameter block. The update forms differ in where the bone matrices come
// from: the model object's own, a given matrix array, or a pose buffer.
template <class Param> class CSwingTemplateStd : public CSwingTemplateBase<Param> {
public:
    CSwingTemplateStd() = default;
    CSwingTemplateStd(const CSwingTemplateStd&) = delete;
    CSwingTemplateStd& operator=(const CSwingTemplateStd&) = delete;

    virtual void updateWithMatrices(float dt, Matrix4* matrices, const CModelObject* skeleton, float gravityScale,
                                    int32_t flag);
    virtual void updateWithPoseScaled(float dt, BoneTransform* pose, const CModelObject* skeleton,
                                      float gravityScale, int32_t flag);
    virtual void updateWithPose(float dt, BoneTransform* pose, const CModelObject* skeleton, int32_t flag) {
        updateWithPoseScaled(dt, pose, skeleton, 1.0f, flag);
    }
    virtual void update(float dt, float gravityScale, int32_t flag);
    virtual void step(float dt, int32_t flag) { update(dt, 1.0f, flag); }
    virtual ~CSwingTemplateStd() = default;

    // Binds the swing to a bone: first-frame and enabled flags set, previous position cleared.
    void attach(CModelObject* modelObject, int32_t boneId);

    // ---- accessors ----
    bool isEnabled() const { return m_enabled != 0; }
    void setEnabled(bool on) { m_enabled = on ? 1 : 0; }
    bool isFirstFrame() const { return m_firstFrame != 0; }
    int32_t getBoneId() const { return m_boneId; }
    void setBoneId(int32_t id) { m_boneId = id; }
    uint16_t getSwingId() const { return m_swingId; }
    void setSwingId(uint16_t id) { m_swingId = id; }
    CModelObject* getModelObject() const { return m_modelObject; }
    const Vector4& getPreviousPosition() const { return m_previous; }
    const Vector4& getVelocity() const { return m_velocity; }
    const Vector4& getRestOffset() const { return m_restOffset; }
    const Matrix4& getRestLocalMatrix() const { return m_restLocal; }
    void setDelay(float delay, float spare, float tipLength) {
        this->m_param.windDelay = delay;
        this->m_param.windDelaySteps = swingWholeSteps(delay);
        this->m_param.spare = spare;
        this->m_param.tipLength = tipLength;
    }
    // Solver types other than 4, 5 and 7 keep the bone position as the previous position.
    bool tracksBonePosition() const {
        const uint8_t t = this->m_param.solverType;
        return t != 4 && t != 5 && t != 7;
    }
    // The bone's and its parent's matrix in the model object's matrices; null when missing.
    Matrix4* getBoneMatrix() const;
    Matrix4* getParentMatrix() const;
    // Rest local matrix x parent matrix; false (out untouched) without a parent matrix.
    bool getRestWorldMatrix(Matrix4* out) const;

    // Used by the set's controls.
    void markFirstFrame() { m_firstFrame = 1; }
    void clearVelocity() { m_velocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    // Previous position, velocity and the extension point and velocity into the space of the
    // parent matrix given (multiplied by its inverse); the next solver step moves them back.
    void rebase(const Matrix4& parent);

protected:
    // The solver on bone matrix O (written in place) under parent matrix A.
    void solve(float dt, float gravityScale, int32_t flag, Matrix4& bone, const Matrix4& parent);
    // The local bone and parent of the bone id in the skeleton; false when either is missing.
    bool findBones(const CModelObject* skeleton, int32_t* bone, int32_t* parent) const;

    friend struct SwingInit;

    Vector4 m_previous{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_velocity{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_restOffset{0.0f, 0.0f, 0.0f, 0.0f};
    Matrix4 m_restLocal = Matrix4::identity();
    CModelObject* m_modelObject = nullptr;
    int32_t m_boneId = 0;
    uint8_t m_firstFrame = 1;
    uint8_t m_enabled = 0;
    uint16_t m_swingId = 0;
};

extern template class CSwingTemplateStd<CSwingParamStd>;

// The swing the sets are built of: every operation runs only while the swing is enabled, and a
// step only for a positive dt.
class CSwingStd : public CSwingTemplateStd<CSwingParamStd> {
public:
    void updateWithMatrices(float dt, Matrix4* matrices, const CModelObject* skeleton, float gravityScale,
                            int32_t flag) override;
    void updateWithPoseScaled(float dt, BoneTransform* pose, const CModelObject* skeleton, float gravityScale,
                              int32_t flag) override;
    void updateWithPose(float dt, BoneTransform* pose, const CModelObject* skeleton, int32_t flag) override;
    void update(float dt, float gravityScale, int32_t flag) override;
    void step(float dt, int32_t flag) override;

    // Stores the record's parameters, mixes the swing id into the noise seed and takes the rest
    // pose of the bone under its parent from the model object's current matrices. Answers true.
    bool initialize(const S_SWING_RECORD& record, CModelObject* modelObject);
};

// All swings of one model object and the wind ring they read.
struct SwingSet {
    static constexpr uint32_t kWindRingSize = 600;
    static constexpr float kWindStepsPerSecond = 60.0f;

    CSwingStd* swings = nullptr;
    Vector4 windRing[kWindRingSize] = {};
    IMemoryAllocator* allocator = nullptr;
    int32_t count = 0;
    int32_t spare = 0;
    uint32_t windWriteIndex = 0;
};

// Whole 1/60 s steps in a frame of dt seconds (a millisecond of slack); 0 for none or NaN.
inline uint32_t swingWindSteps(float dt) {
    const float steps = (dt + 0.001f) * SwingSet::kWindStepsPerSecond;
    return steps > 0.0f ? uint32_t(swingWholeSteps(steps)) : 0u;
}

// Builds the swings of reader's records for the model object (allocator null: the engine's) and
// points them at the set's wind ring. False, with the set left empty, when the array cannot be
// made.
bool createSwingSet(SwingSet* set, const ISwingRecordReader& reader, CModelObject* modelObject,
                    IMemoryAllocator* allocator);
// Destroys the swings and frees the array through the set's allocator; the set is left empty.
void destroySwingSet(SwingSet* set);

// Initialises swing index from the records; false stops createSwings.
struct SwingInit {
    const ISwingRecordReader* reader;
    uint32_t index;
    CModelObject* modelObject;
};
using SwingInitialiser = bool (*)(CSwingStd* swing, const SwingInit& init, void* user);
bool initSwingFromRecord(CSwingStd* swing, const SwingInit& init, void* user = nullptr);
// count zeroed swings, each constructed and then initialised (initSwingFromRecord when none is
// given) in order. Null, with nothing left allocated, when memory runs out or an initialiser
// fails; *count receives the record count either way.
CSwingStd* createSwings(const ISwingRecordReader& reader, CModelObject* modelObject, int32_t* count,
                        IMemoryAllocator* allocator, SwingInitialiser initialiser = nullptr, void* user = nullptr);
void destroySwings(CSwingStd* swings, int32_t count, IMemoryAllocator* allocator);

// One wind entry per whole 1/60 s step of dt, negated unless keepSign; then every swing reads
// this set's ring.
void recordWind(SwingSet* set, const Vector4& wind, float dt, bool keepSign);

// Every swing in array order (a swing under another swing's bone sees its parent's stepped matrix
// only when the parent's record comes first).
void stepAllSwings(SwingSet* set, float dt, int32_t flag);
// Swing steps stepAllSwings ran in the process so far (one per swing and call).
uint64_t swingStepsRun();
void updateAllSwings(SwingSet* set, float dt, float gravityScale, int32_t flag);
void updateAllSwingsWithMatrices(SwingSet* set, float dt, Matrix4* matrices, const CModelObject* skeleton,
                                 float gravityScale, int32_t flag);
void updateAllSwingsWithPose(SwingSet* set, float dt, BoneTransform* pose, const CModelObject* skeleton,
                             int32_t flag);
void updateAllSwingsWithPoseScaled(SwingSet* set, float dt, BoneTransform* pose, const CModelObject* skeleton,
                                   float gravityScale, int32_t flag);

// First-frame flag set and velocity cleared on every swing.
void resetAllSwings(SwingSet* set);
// The simulation state of every swing into its parent's space (the model object's matrices, a
// given matrix array, or matrices composed from pose records); the next step moves it back with
// the parent matrix of that moment, so a paused character's swings do not lag behind its move.
void rebaseAllSwings(SwingSet* set);
void rebaseAllSwingsWithMatrices(SwingSet* set, const Matrix4* matrices, const CModelObject* skeleton);
void rebaseAllSwingsWithPose(SwingSet* set, const BoneTransform* pose, const CModelObject* skeleton);

void enableSwingsById(SwingSet* set, uint16_t swingId);
void disableSwingsById(SwingSet* set, uint16_t swingId);
void enableSwingsByBone(SwingSet* set, int32_t boneId);
void disableSwingsByBone(SwingSet* set, int32_t boneId);
void enableSwingsByGroup(SwingSet* set, uint8_t group);
void disableSwingsByGroup(SwingSet* set, uint8_t group);
void enableAllSwings(SwingSet* set);
void disableAllSwings(SwingSet* set);

} // namespace vxgl
