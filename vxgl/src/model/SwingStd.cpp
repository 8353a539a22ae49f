// Swing bones and the swing set: creation from the records, the per-frame driving and the
// controls. The solver step is SwingSolver.cpp's.
#include "vxgl/model/SwingStd.h"

#include <atomic>
#include <cmath>
#include <new>

#include "vxgl/math/Noise.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/SwingSolver.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Swing bones are built from records and then driven over a model's own bone matrices, a caller's
// matrix array or a pose array. Whatever the source, a swing looks up its bone and that bone's
// parent, hands both matrices to a single solve step and leaves the result in the bone's slot.
// Motion state lives in the swing between frames, so a jump of the model calls for a reset or a
// rebase before the next update. The set holds the swing array with the allocator that must free
// it, and gives its swings one wind ring that recordWind fills.
constexpr S_ALLOC_TAG kSwingTag{ALLOC_CATEGORY_RAW, 0, nullptr};

// Row vector times matrix, so the translation in row 3 counts only by the vector's w: (0, 0, 0, 1)
// gives row 3 itself, while a vector with w = 0 is turned and scaled but not moved.
Vector4 swingRowTimes(const Vector4& v, const Matrix4& m) {
    Vector4 out(0.0f, 0.0f, 0.0f, 0.0f);
    for (int c = 0; c < 4; ++c)
        out.raw()[c] = v.x() * m.at(0, c) + v.y() * m.at(1, c) + v.z() * m.at(2, c) + v.w() * m.at(3, c);
    return out;
}

void swingComposePose(Matrix4* out, const BoneTransform& record) {
    Matrix4::composeScaleRotationTranslation(
        out, Vector3(record.scale.x(), record.scale.y(), record.scale.z()), record.rotation,
        Vector3(record.translation.x(), record.translation.y(), record.translation.z()));
}

// Scale, rotation and translation of a solved matrix back into a pose record (the fourth scale
// word stays).
void swingDecomposeInto(BoneTransform* record, const Matrix4& m) {
    Matrix4 axes = m;
    for (int i = 0; i < 3; ++i) {
        const Vector4& row = m.row(i);
        // The length of an axis row is its scale, and dividing by it leaves the pure rotation the
        // quaternion needs. A row (0, 2, 0) gives scale 2 and the axis (0, 1, 0).
        const float l = std::sqrt(row.x() * row.x() + row.y() * row.y() + row.z() * row.z());
        record->scale.raw()[i] = l;
        // A row of zero length stays as it is, which avoids a division by zero.
        if (l > 0.0f)
            for (int c = 0; c < 3; ++c)
                axes.at(i, c) = row.raw()[c] / l;
    }
    record->translation = m.row(3);
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, axes);
    Quaternion::normalize(&record->rotation, q);
}

// A caller's allocator wins over the system's. The result is still null when there is neither, so
// callers must test it.
IMemoryAllocator* swingAllocatorOrDefault(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator;
}

// Visits in array order. A null set or an empty one is a no-op here, which is why most functions
// on a set carry no null test of their own.
template <typename Visit> void forEachSwingOf(SwingSet* set, Visit visit) {
    if (set == nullptr || set->swings == nullptr)
        return;
    for (int32_t i = 0; i < set->count; ++i)
        visit(set->swings[i]);
}

} // namespace

// ---- one swing ----

template <class Param>
bool CSwingTemplateStd<Param>::findBones(const CModelObject* skeleton, int32_t* bone, int32_t* parent) const {
    // The outputs count only when the result is true: on failure *bone may already hold an index
    // or -1. A root bone fails as well, since a swing needs a parent to follow.
    if (skeleton == nullptr)
        return false;
    *bone = skeleton->findLocalBone(m_boneId);
    if (*bone < 0 || uint32_t(*bone) >= skeleton->getBoneCount())
        return false;
    *parent = skeleton->getBoneParent(uint32_t(*bone));
    return *parent >= 0;
}

template <class Param> Matrix4* CSwingTemplateStd<Param>::getBoneMatrix() const {
    int32_t bone = -1, parent = -1;
    // findBones also rejects a null model, so it has to come first; hasBone is then asked before a
    // pointer into the matrix array is formed.
    if (!findBones(m_modelObject, &bone, &parent) || !m_modelObject->hasBone(bone))
        return nullptr;
    return &m_modelObject->getBoneMatrices()[bone];
}

template <class Param> Matrix4* CSwingTemplateStd<Param>::getParentMatrix() const {
    int32_t bone = -1, parent = -1;
    if (!findBones(m_modelObject, &bone, &parent) || !m_modelObject->hasBone(parent))
        return nullptr;
    return &m_modelObject->getBoneMatrices()[parent];
}

template <class Param> bool CSwingTemplateStd<Param>::getRestWorldMatrix(Matrix4* out) const {
    const Matrix4* parent = getParentMatrix();
    if (parent == nullptr)
        return false;
    // With row vectors the left factor applies first: the rest pose relative to the parent, then
    // the parent's present matrix.
    Matrix4::multiply(out, m_restLocal, *parent);
    return true;
}

template <class Param> void CSwingTemplateStd<Param>::attach(CModelObject* modelObject, int32_t boneId) {
    m_modelObject = modelObject;
    m_boneId = boneId;
    // The next solve runs as a first frame, so a position remembered from an earlier bone is not
    // taken as movement. Velocity and rest pose are left alone.
    m_firstFrame = 1;
    m_enabled = 1;
    m_previous = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

template <class Param> void CSwingTemplateStd<Param>::rebase(const Matrix4& parent) {
    Matrix4 inverse;
    // A parent matrix without an inverse leaves the whole state as it was, never half converted.
    if (!Matrix4::inverse(&inverse, parent))
        return;
    // From here the remembered position, the velocity and the extension state are expressed
    // relative to the parent. Nothing prevents a second conversion, so a repeated call applies the
    // inverse again.
    m_previous = swingRowTimes(m_previous, inverse);
    m_velocity = swingRowTimes(m_velocity, inverse);
    this->m_param.extensionPoint = swingRowTimes(this->m_param.extensionPoint, inverse);
    this->m_param.extensionVelocity = swingRowTimes(this->m_param.extensionVelocity, inverse);
    this->m_param.rebasePending = 1;
}

template <class Param>
void CSwingTemplateStd<Param>::solve(float dt, float gravityScale, int32_t flag, Matrix4& bone, const Matrix4& parent) {
    swingSolve(this->m_param, dt, gravityScale, flag, bone, parent, m_previous, m_restOffset, m_velocity,
               m_firstFrame != 0, m_restLocal);
    // Cleared only after the solver has read it, so exactly one solve after attach, initialize or
    // a reset sees the first frame.
    m_firstFrame = 0;
    // The solved position becomes the starting point of the next frame's movement.
    if (tracksBonePosition())
        m_previous = bone.row(3);
}

template <class Param> void CSwingTemplateStd<Param>::update(float dt, float gravityScale, int32_t flag) {
    if (m_enabled == 0)
        return;
    // A bone the skeleton lacks (or a root without a parent) has nothing to follow.
    Matrix4* bone = getBoneMatrix();
    const Matrix4* parent = getParentMatrix();
    if (bone == nullptr || parent == nullptr)
        return;
    // Bone and parent are both reached by pointer into the model's matrices and the bone is
    // written in place, so the solver reads the parent from a copy.
    const Matrix4 parentCopy = *parent;
    solve(dt, gravityScale, flag, *bone, parentCopy);
}

template <class Param>
void CSwingTemplateStd<Param>::updateWithMatrices(float dt, Matrix4* matrices, const CModelObject* skeleton,
                                                  float gravityScale, int32_t flag) {
    // Indices come from the skeleton passed in, not from the attached model, so the array must be
    // laid out in that skeleton's local bone order.
    int32_t bone = -1, parent = -1;
    if (m_enabled == 0 || matrices == nullptr || !findBones(skeleton, &bone, &parent))
        return;
    Matrix4 out = matrices[bone];
    // Reads the parent as it stands now: if another swing drives the parent bone, its result is
    // seen only when that swing ran earlier.
    const Matrix4 parentMatrix = matrices[parent];
    solve(dt, gravityScale, flag, out, parentMatrix);
    matrices[bone] = out;
}

template <class Param>
void CSwingTemplateStd<Param>::updateWithPoseScaled(float dt, BoneTransform* pose, const CModelObject* skeleton,
                                                    float gravityScale, int32_t flag) {
    int32_t bone = -1, parent = -1;
    if (m_enabled == 0 || pose == nullptr || !findBones(skeleton, &bone, &parent))
        return;
    Matrix4 out, parentMatrix;
    swingComposePose(&out, pose[bone]);
    // The parent's record is used directly as its matrix, with no walk up the hierarchy, so bone
    // and parent records must share one space. Only the bone's record is written back.
    swingComposePose(&parentMatrix, pose[parent]);
    solve(dt, gravityScale, flag, out, parentMatrix);
    swingDecomposeInto(&pose[bone], out);
}

// The member bodies are defined in this source file, so this instantiation is what lets other
// sources link against them.
template class CSwingTemplateStd<CSwingParamStd>;

void CSwingStd::updateWithMatrices(float dt, Matrix4* matrices, const CModelObject* skeleton, float gravityScale,
                                   int32_t flag) {
    if (isEnabled())
        CSwingTemplateStd::updateWithMatrices(dt, matrices, skeleton, gravityScale, flag);
}

void CSwingStd::updateWithPoseScaled(float dt, BoneTransform* pose, const CModelObject* skeleton, float gravityScale,
                                     int32_t flag) {
    if (isEnabled())
        CSwingTemplateStd::updateWithPoseScaled(dt, pose, skeleton, gravityScale, flag);
}

void CSwingStd::updateWithPose(float dt, BoneTransform* pose, const CModelObject* skeleton, int32_t flag) {
    // Goes straight to the scaled variant with a gravity scale of 1.
    if (isEnabled())
        CSwingTemplateStd::updateWithPoseScaled(dt, pose, skeleton, 1.0f, flag);
}

void CSwingStd::update(float dt, float gravityScale, int32_t flag) {
    if (isEnabled())
        CSwingTemplateStd::update(dt, gravityScale, flag);
}

void CSwingStd::step(float dt, int32_t flag) {
    // A zero, negative or NaN dt does nothing here and so does not use up the first frame; update
    // itself makes no such test.
    if (isEnabled() && dt > 0.0f)
        update(dt, 1.0f, flag);
}

bool CSwingStd::initialize(const S_SWING_RECORD& record, CModelObject* modelObject) {
    CSwingParamStd& p = m_param;
    for (int i = 0; i < 4; ++i)
        p.angleLimits[i] = record.angleLimits[i];
    for (int i = 0; i < 6; ++i)
        p.offsetLimits[i] = record.offsetLimits[i];
    setDelay(record.windDelay, record.spare, record.tipLength);
    p.windResistance = record.windResistance;
    p.noiseRate = record.noiseRate;
    p.stiffness = record.stiffness;
    p.extensionStiffness = record.extensionStiffness;
    p.gravity = record.gravity;
    p.solverType = record.solverType;
    p.group = record.group;
    p.limitSmoothing = record.limitSmoothing;
    p.dampingPercent = record.dampingPercent;
    // The seed is shifted by a noise sample taken at the swing's id, so swings with different ids
    // need not sway in step; id 250 samples at 0.25. It adds to the present seed, so initializing
    // again shifts it again.
    p.noiseSeed += gradientNoise3(0.345f, 0.789f, float(record.swingId) / 1000.0f);
    p.currentWind = nullptr;
    m_swingId = record.swingId;
    m_modelObject = modelObject;
    m_boneId = record.boneId;
    int32_t bone = -1, parent = -1;
    // A missing bone is no failure: the rest pose keeps its earlier values, the function still
    // returns true, and updates skip the swing for as long as the bone cannot be found.
    if (findBones(modelObject, &bone, &parent) && modelObject->hasBone(bone) && modelObject->hasBone(parent)) {
        const Matrix4* matrices = modelObject->getBoneMatrices();
        Matrix4 inverse;
        if (Matrix4::inverse(&inverse, matrices[parent])) {
            // The matrices at this moment define the rest pose, so the model must be in it when
            // swings are created. Bone times inverse parent is undone by getRestWorldMatrix, which
            // multiplies the parent back on.
            Matrix4::multiply(&m_restLocal, matrices[bone], inverse);
            // The bone's origin in parent space: a bone 3 units along x from an unrotated,
            // unscaled parent gives (3, 0, 0, 1).
            m_restOffset = swingRowTimes(Vector4(0.0f, 0.0f, 0.0f, 1.0f), m_restLocal);
        }
    }
    m_firstFrame = 1;
    m_enabled = 1;
    m_previous = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    return true;
}

// ---- creation ----

bool initSwingFromRecord(CSwingStd* swing, const SwingInit& init, void*) {
    // Without a reader the swing is set up from an all-zero record.
    S_SWING_RECORD record{};
    if (init.reader != nullptr)
        init.reader->readRecord(init.index, &record);
    return swing->initialize(record, init.modelObject);
}

void destroySwings(CSwingStd* swings, int32_t count, IMemoryAllocator* allocator) {
    if (swings == nullptr)
        return;
    // The count must be the number of constructed swings. With a null allocator the destructors
    // still run, but the memory is left to the caller.
    for (int32_t i = 0; i < count; ++i)
        swings[i].~CSwingStd();
    if (allocator != nullptr)
        allocator->free(swings);
}

CSwingStd* createSwings(const ISwingRecordReader& reader, CModelObject* modelObject, int32_t* count,
                        IMemoryAllocator* allocator, SwingInitialiser initialiser, void* user) {
    const uint32_t records = reader.getRecordCount();
    // Clamped because the count is signed from here on: 3000000000 records would become
    // 2147483647.
    const int32_t n = records > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(records);
    // Reported before any early return, so a caller can tell an empty source (null and 0) from a
    // failure (null and a count above 0).
    if (count != nullptr)
        *count = n;
    allocator = swingAllocatorOrDefault(allocator);
    if (n == 0 || allocator == nullptr)
        return nullptr;
    void* block = allocator->allocateZero(uint64_t(n) * sizeof(CSwingStd), kSwingTag);
    if (block == nullptr)
        return nullptr;
    auto* swings = static_cast<CSwingStd*>(block);
    // All swings are constructed before the first is initialised, so a failure at index 2 of 5 can
    // still destroy all five.
    for (int32_t i = 0; i < n; ++i)
        new (&swings[i]) CSwingStd();
    if (initialiser == nullptr)
        initialiser = initSwingFromRecord;
    for (int32_t i = 0; i < n; ++i) {
        if (!initialiser(&swings[i], SwingInit{&reader, uint32_t(i), modelObject}, user)) {
            // Nothing of a failed build stays allocated.
            destroySwings(swings, n, allocator);
            return nullptr;
        }
    }
    return swings;
}

bool createSwingSet(SwingSet* set, const ISwingRecordReader& reader, CModelObject* modelObject,
                    IMemoryAllocator* allocator) {
    if (set == nullptr)
        return false;
    // Resolved here as well as in createSwings, because the set must remember the very allocator
    // that will have to free the array.
    allocator = swingAllocatorOrDefault(allocator);
    int32_t count = 0;
    CSwingStd* swings = createSwings(reader, modelObject, &count, allocator);
    if (swings == nullptr && count != 0)
        return false;
    // The former array is overwritten, not freed, so a set already in use must go through
    // destroySwingSet first.
    set->swings = swings;
    set->count = swings != nullptr ? count : 0;
    set->allocator = allocator;
    forEachSwingOf(set, [set](CSwingStd& swing) {
        swing.param().windRing = set->windRing;
        swing.param().windRingSize = SwingSet::kWindRingSize;
    });
    return true;
}

void destroySwingSet(SwingSet* set) {
    if (set == nullptr)
        return;
    destroySwings(set->swings, set->count, set->allocator);
    // With the pointer cleared, a second destroy finds nothing to do and the functions on the set
    // become no-ops.
    set->swings = nullptr;
    set->count = 0;
}

// ---- driving ----

void recordWind(SwingSet* set, const Vector4& wind, float dt, bool keepSign) {
    if (set == nullptr)
        return;
    uint32_t steps = swingWindSteps(dt);
    // Wind is stored negated unless keepSign is set.
    const Vector4 entry = keepSign ? wind : Vector4(-wind.x(), -wind.y(), -wind.z(), -wind.w());
    // More steps than the ring holds overwrite it whole: only the index moves further.
    if (steps > SwingSet::kWindRingSize) {
        // Example for a ring of 8, index 2 and 11 steps: the index moves on by 3 to 5, then the 8
        // writes below go once round and end at 5, just where 11 single writes would have ended.
        set->windWriteIndex = (set->windWriteIndex + (steps - SwingSet::kWindRingSize)) % SwingSet::kWindRingSize;
        steps = SwingSet::kWindRingSize;
    }
    for (uint32_t i = 0; i < steps; ++i) {
        set->windRing[set->windWriteIndex] = entry;
        set->windWriteIndex = set->windWriteIndex + 1 >= SwingSet::kWindRingSize ? 0 : set->windWriteIndex + 1;
    }
    // The ring is handed out again on each call, so swings that did not come through
    // createSwingSet get it too.
    forEachSwingOf(set, [set](CSwingStd& swing) {
        swing.param().windRingSize = SwingSet::kWindRingSize;
        swing.param().windRing = set->windRing;
    });
}

namespace {
std::atomic<uint64_t> g_swingSteps{0};
} // namespace

void stepAllSwings(SwingSet* set, float dt, int32_t flag) {
    forEachSwingOf(set, [&](CSwingStd& swing) {
        swing.step(dt, flag);
        // Counts swings visited, including those that step skipped for being disabled or for a
        // zero dt. Relaxed order is enough, as no other data is published through the counter.
        g_swingSteps.fetch_add(1, std::memory_order_relaxed);
    });
}

uint64_t swingStepsRun() { return g_swingSteps.load(std::memory_order_relaxed); }

void updateAllSwings(SwingSet* set, float dt, float gravityScale, int32_t flag) {
    // Array order matters for chains: a child swing stored before its parent's swing follows the
    // parent matrix from before this update.
    forEachSwingOf(set, [&](CSwingStd& swing) { swing.update(dt, gravityScale, flag); });
}

void updateAllSwingsWithMatrices(SwingSet* set, float dt, Matrix4* matrices, const CModelObject* skeleton,
                                 float gravityScale, int32_t flag) {
    forEachSwingOf(set, [&](CSwingStd& swing) { swing.updateWithMatrices(dt, matrices, skeleton, gravityScale, flag); });
}

void updateAllSwingsWithPose(SwingSet* set, float dt, BoneTransform* pose, const CModelObject* skeleton,
                             int32_t flag) {
    forEachSwingOf(set, [&](CSwingStd& swing) { swing.updateWithPose(dt, pose, skeleton, flag); });
}

void updateAllSwingsWithPoseScaled(SwingSet* set, float dt, BoneTransform* pose, const CModelObject* skeleton,
                                   float gravityScale, int32_t flag) {
    forEachSwingOf(set, [&](CSwingStd& swing) { swing.updateWithPoseScaled(dt, pose, skeleton, gravityScale, flag); });
}

// ---- controls ----

void resetAllSwings(SwingSet* set) {
    forEachSwingOf(set, [](CSwingStd& swing) {
        // Marking the first frame and clearing the velocity go together, so that neither old
        // position nor old speed carries over a jump. Enabled states are not touched.
        swing.markFirstFrame();
        swing.clearVelocity();
    });
}

void rebaseAllSwings(SwingSet* set) {
    forEachSwingOf(set, [](CSwingStd& swing) {
        // Swings whose parent matrix cannot be found keep their state unconverted.
        if (const Matrix4* parent = swing.getParentMatrix())
            swing.rebase(*parent);
    });
}

void rebaseAllSwingsWithMatrices(SwingSet* set, const Matrix4* matrices, const CModelObject* skeleton) {
    if (matrices == nullptr || skeleton == nullptr)
        return;
    forEachSwingOf(set, [&](CSwingStd& swing) {
        const int32_t bone = skeleton->findLocalBone(swing.getBoneId());
        // Bone ids are resolved through the given skeleton; a missing bone and a root both end as
        // -1 and are skipped.
        const int32_t parent = bone >= 0 ? skeleton->getBoneParent(uint32_t(bone)) : -1;
        if (parent >= 0)
            swing.rebase(matrices[parent]);
    });
}

void rebaseAllSwingsWithPose(SwingSet* set, const BoneTransform* pose, const CModelObject* skeleton) {
    if (pose == nullptr || skeleton == nullptr)
        return;
    forEachSwingOf(set, [&](CSwingStd& swing) {
        const int32_t bone = skeleton->findLocalBone(swing.getBoneId());
        const int32_t parent = bone >= 0 ? skeleton->getBoneParent(uint32_t(bone)) : -1;
        if (parent < 0)
            return;
        Matrix4 m;
        // Composed exactly as updateWithPoseScaled does for the parent, so the state is rebased
        // against the same matrix the solver would see.
        swingComposePose(&m, pose[parent]);
        swing.rebase(m);
    });
}

void enableSwingsById(SwingSet* set, uint16_t swingId) {
    // Ids need not be unique: each swing that matches is switched, and an id nobody has changes
    // nothing.
    forEachSwingOf(set, [&](CSwingStd& s) { if (s.getSwingId() == swingId) s.setEnabled(true); });
}
void disableSwingsById(SwingSet* set, uint16_t swingId) {
    forEachSwingOf(set, [&](CSwingStd& s) { if (s.getSwingId() == swingId) s.setEnabled(false); });
}
void enableSwingsByBone(SwingSet* set, int32_t boneId) {
    // Compares the id stored in the record, not the local index that findLocalBone turns it into.
    forEachSwingOf(set, [&](CSwingStd& s) { if (s.getBoneId() == boneId) s.setEnabled(true); });
}
void disableSwingsByBone(SwingSet* set, int32_t boneId) {
    forEachSwingOf(set, [&](CSwingStd& s) { if (s.getBoneId() == boneId) s.setEnabled(false); });
}
void enableSwingsByGroup(SwingSet* set, uint8_t group) {
    forEachSwingOf(set, [&](CSwingStd& s) { if (s.param().group == group) s.setEnabled(true); });
}
void disableSwingsByGroup(SwingSet* set, uint8_t group) {
    forEachSwingOf(set, [&](CSwingStd& s) { if (s.param().group == group) s.setEnabled(false); });
}
void enableAllSwings(SwingSet* set) {
    forEachSwingOf(set, [](CSwingStd& s) { s.setEnabled(true); });
}
void disableAllSwings(SwingSet* set) {
    forEachSwingOf(set, [](CSwingStd& s) { s.setEnabled(false); });
}

} // namespace vxgl
