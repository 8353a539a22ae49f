// The Verlet cloth sheet: construction with its rest frame, the frame entry, the single Verlet
// step with its constraint passes and collision, and the reset with pre-roll.
#include "vxgl/cloth/VerletClothObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ClothMath.h"
#include "ClothPinSkinning.h"
#include "vxgl/cloth/ClothAir.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothConstraints.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Simulates a cloth sheet as points joined by links of known rest length, with velocity held only
// as the gap between a point's current and previous position. Each frame the pinned points, which
// fill the indices below the pinned count, are skinned to bones; the free points then take at most
// one fixed-length step, or the sheet is rebuilt from its rest pose. A step integrates the free
// points, then alternates link constraints with collision. Rest positions, links, pins and tuning
// come from the model record, which these offsets index. Temporary arrays live in a push/pop
// arena, so they are released in reverse order.
constexpr uint32_t kVerletPointCount = 0x04;
constexpr uint32_t kVerletPinnedCount = 0x08;
constexpr uint32_t kVerletPaletteIndex = 0x10;
constexpr uint32_t kVerletRest = 0x78;
constexpr uint32_t kVerletNeighbours = 0x80;
constexpr uint32_t kVerletPins = 0x88;

} // namespace

// m_pinned is clamped against m_count, so m_count must stay declared before it in the class:
// members initialise in declaration order, not in the order of this list. The clamp keeps every
// loop that starts at m_pinned inside the arrays.
CVerletClothObject::CVerletClothObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set,
                                       const void* record, CModelData* modelData, IModelAttachment* boneSource,
                                       CModelData* secondModelData, bool doubleBuffered)
    : CClothRecordObject(blockSize, headSize, set, kClothKindVerletCloth, record, modelData, boneSource,
                         secondModelData, doubleBuffered),
      m_count(clothRecordWord(record, kVerletPointCount)),
      m_pinned(std::min(clothRecordWord(record, kVerletPinnedCount), m_count)) {
    reloadTuning();

    auto* cursor = reinterpret_cast<Vector4*>(reinterpret_cast<uint8_t*>(this) +
                                              clothRoundUp16(uint32_t(sizeof(CVerletClothObject))));
    // The point arrays follow the object in the same block, each m_count vectors of 16 bytes. With
    // 100 points the previous positions start 1600 bytes after the current ones and the output
    // positions 3200 bytes after. createVerletClothObject sizes the block for this layout, so both
    // must change together.
    m_positions = cursor;
    m_previousPositions = cursor + m_count;
    // Without double buffering the output is the same array as the current positions. update()
    // compares the two pointers to tell the modes apart.
    m_outputPositions = doubleBuffered ? cursor + 2 * m_count : m_positions;
    const Vector4* rest = restPositions();
    for (uint32_t i = 0; i < m_count; ++i) {
        m_positions[i] = asPoint(rest[i]);
        m_previousPositions[i] = m_positions[i];
        m_outputPositions[i] = m_positions[i];
    }
    computeRestFrame();
}

const Vector4* CVerletClothObject::restPositions() const {
    return clothRecordPointer<Vector4>(m_record, kVerletRest);
}

// Copies the tuning bytes out of the record, so a later edit to the record has no effect on these
// values until this runs again. The copy is raw, so the layout of m_params must match the
// record's. The derived values below must be refreshed with it.
void CVerletClothObject::reloadTuning() {
    std::memcpy(&m_params, static_cast<const uint8_t*>(m_record) + kTuningOffset, sizeof m_params);
    // Splits drag into a part along the normal and a part along the surface. With airDrag 0.5 and
    // tangentDrag 0.1 the results are 12 and 3.
    m_normalDrag = 30.0f * (m_params.airDrag - m_params.tangentDrag);
    m_tangentialDrag = 30.0f * m_params.tangentDrag;
    m_noiseAmplitude = unitClamp(m_params.noiseAmplitude);
    m_gravity = cloth_math::clothGravity(m_params.gravityScale);
}

S_CLOTH_NEIGHBOR* CVerletClothObject::editNeighbours() {
    // The links live in the model data's own block, which the data keeps writable.
    return const_cast<S_CLOTH_NEIGHBOR*>(clothRecordPointer<S_CLOTH_NEIGHBOR>(m_record, kVerletNeighbours));
}

const S_CLOTH_NEIGHBOR* CVerletClothObject::neighbours() const {
    return clothRecordPointer<S_CLOTH_NEIGHBOR>(m_record, kVerletNeighbours);
}

// The result can be null, and callers here check it before reading entries.
const S_MODEL_PALETTE* CVerletClothObject::palette() const {
    return clothPalette(m_modelData, int32_t(clothRecordWord(m_record, kVerletPaletteIndex)));
}

// Averages the unit directions of all left links and all down links in the rest pose into one
// frame for the whole sheet. Links are normalised before summing, so long ones weigh no more than
// short ones.
void CVerletClothObject::computeRestFrame() {
    const S_CLOTH_NEIGHBOR* nb = neighbours();
    const Vector4* rest = restPositions();
    Vector4 across(0.0f, 0.0f, 0.0f, 0.0f), down(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < m_count; ++i) {
        if (nb[i].left >= 0)
            across = add4(across, normalize3(sub4(rest[nb[i].left], rest[i])));
        if (nb[i].down >= 0)
            down = add4(down, normalize3(sub4(rest[nb[i].down], rest[i])));
    }
    const Vector4 d = normalize3(down);
    const Vector4 a = normalize3(across);
    // The down direction is kept as it is, and x becomes the part of the across direction
    // perpendicular to it. With across (1,0,0) and down (0,-1,0), n is (0,0,-1) and x is (1,0,0).
    // If the two are not perpendicular, x and n are shorter than unit length, so the frame needs a
    // true inverse, not a transpose.
    const Vector4 n = cross3(a, d);
    const Vector4 x = cross3(d, n);
    m_restFrame = Matrix4(Vector4(x[0], x[1], x[2], 0.0f), Vector4(d[0], d[1], d[2], 0.0f),
                          Vector4(n[0], n[1], n[2], 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    // A sheet without across or down links (or with them parallel) has no frame to measure
    // angles in: it runs without angle limits.
    m_hasRestFrameInverse = lengthSq3(n) > 1e-12f && Matrix4::inverse(&m_restFrameInverse, m_restFrame);
    if (!m_hasRestFrameInverse)
        m_restFrameInverse = Matrix4::identity();
}

void CVerletClothObject::updateVariantSkipMask() {
    CClothRecordObject::updateVariantSkipMask();
    if (const S_MODEL_PALETTE* bones = palette())
        for (uint32_t e = 0; e < bones->entryCount; ++e) {
            markVariantsLackingBone(bones->entries()[e].first);
            markVariantsLackingBone(bones->entries()[e].second);
        }
}

// Gives the larger of two peaks, not their sum, because skinPinnedPoints pops its matrices before
// a step takes colliders and contacts. The normals count in both, as update() holds them
// throughout. A new push during a step or skinning has to be added here.
uint32_t CVerletClothObject::arenaNeed() const {
    const uint32_t normals = clothArenaPushBytes(m_count * 16u);
    const uint32_t step = normals + clothArenaPushBytes(m_colliderCapacity * uint32_t(sizeof(S_CLOTH_COLLIDER))) +
                          clothArenaPushBytes(m_count * uint32_t(sizeof(S_CLOTH_CONTACT)));
    const S_MODEL_PALETTE* bones = palette();
    const uint32_t skinning =
        normals + (bones != nullptr ? clothArenaPushBytes(bones->entryCount * uint32_t(sizeof(Matrix4))) : 0u);
    return std::max(step, skinning);
}

// Writes only the first m_pinned entries of both arrays. With no palette, no pins or no arena
// space it leaves them untouched.
void CVerletClothObject::skinPinnedPoints(Vector4* positions, Vector4* normals, const ClothPoseSnapshot* snapshot) {
    const S_MODEL_PALETTE* bones = palette();
    if (bones == nullptr || m_pinned == 0)
        return;
    S_CLOTH_WORK_ARENA* arena = getArena();
    auto* matrices = static_cast<Matrix4*>(clothArenaPush(arena, bones->entryCount * uint32_t(sizeof(Matrix4))));
    if (matrices == nullptr)
        return;
    clothPaletteMatrices(*this, *bones, snapshot, clothPinRootInverse(*this, snapshot, &m_pinRootInverse), matrices);
    clothSkinPins(clothRecordPointer<S_CLOTH_PIN>(m_record, kVerletPins), m_pinned, restPositions(), matrices,
                  positions, normals);
    clothArenaPop(arena);
}

// Making previous equal to current removes all implied velocity, so motion gathered before the
// call does not carry into the next step.
void CVerletClothObject::restartVerletRoot(const ClothPoseSnapshot* snapshot) {
    captureRoot(snapshot);
    std::copy(m_positions, m_positions + m_count, m_previousPositions);
}

void CVerletClothObject::update(float dt, const ClothPoseSnapshot* snapshot) {
    // Written as a negated comparison so that a NaN dt is turned away along with zero and negative
    // ones. The return comes before the buffer swap, so the last output stays in place.
    if (!(dt > 0.0f) || (m_flags & kSuspended) != 0) {
        trackRootOnly(dt, snapshot);
        return;
    }
    // After the swap m_outputPositions holds the last result and m_positions is the buffer to
    // fill. In single-buffered mode both point to the same array and this does nothing.
    std::swap(m_positions, m_outputPositions);
    S_CLOTH_WORK_ARENA* arena = getArena();
    auto* normals = static_cast<Vector4*>(clothArenaPush(arena, m_count * 16u));
    if (normals == nullptr) {
        // No scratch (the arena could not be reserved): the sheet only follows its root.
        trackRootOnly(dt, snapshot);
        return;
    }
    std::fill(normals, normals + m_count, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    // Tested before kResetPending, so this kind of reset wins when both flags are set.
    if ((m_flags & kResetWithPreroll) != 0) {
        resetVerletCloth(normals, snapshot, true, dt);
        setFlag(kResetWithPreroll, false);
    } else if ((m_flags & kResetPending) != 0) {
        resetVerletCloth(normals, snapshot, false, dt);
    } else {
        skinPinnedPoints(m_positions, normals, snapshot);
        // Carries the free points over from the last result, since the step advances m_positions
        // in place. The pinned range is left out because it has just been skinned for this frame.
        if (m_outputPositions != m_positions)
            std::copy(m_outputPositions + m_pinned, m_outputPositions + m_count, m_positions + m_pinned);
        if (m_simulationSwitch != 0)
            stepVerletCloth(normals, snapshot, dt);
        else
            trackRootOnly(dt, snapshot);
    }
    clothArenaPop(arena);
}

// Advances the sheet by one step of 1/stepRate at most, whatever dt is. It expects the pinned
// points to be skinned already, with their normals in the array. When the root motion cannot be
// used the work passes to a reset, which calls this method itself, so the outer call returns at
// once.
void CVerletClothObject::stepVerletCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt) {
    ClothFrameMotion motion;
    bool rebased = false;
    if (!evaluateRootMotion(&motion, dt, 1.0f / dt, snapshot, &rebased)) {
        resetVerletCloth(normals, snapshot, rebased, dt);
        return;
    }
    // A record without a positive rate never steps.
    if (!(m_params.stepRate > 0.0f))
        return;
    const float h = 1.0f / m_params.stepRate;
    // Rounds to the nearest step, so one runs once half a step has built up, and the remainder can
    // go negative. At rate 60 with dt 1/144 and no remainder, the first frame gives floor(0.92) =
    // 0; the second gives floor(1.33) = 1 and leaves about -0.0028 s.
    const float k = std::floor((dt + m_timeRemainder) * m_params.stepRate + 0.5f);
    // Never more than one step a frame; time not simulated stays in the remainder.
    const uint32_t steps = k >= 1.0f ? 1u : 0u;
    m_timeRemainder = dt + m_timeRemainder - float(steps) * h;
    if (steps == 0)
        return;

    // Every early return lies above this line, so the single give-back at the end matches it.
    StepColliders scratch = takeStepColliders(m_count, h, snapshot);

    // Covers free points only; pinned normals come from skinning. These are taken before any point
    // moves, so the whole integration loop uses the shape from the start of the step.
    computeParticleNormals(m_pinned, m_count, normals, m_positions, neighbours(), uint32_t(sizeof(S_CLOTH_NEIGHBOR)));
    // A shield of 0.25 leaves 75% of the wind and 1 leaves none. Values outside the range leave
    // the wind unchanged.
    if (m_params.windShield > 0.0f && m_params.windShield <= 1.0f)
        motion.windVelocity = scale4(motion.windVelocity, 1.0f - m_params.windShield);

    m_noiseClock += h;
    const ClothVerletStep step(motion, m_rootMatrix,
                               {m_noiseAmplitude, m_params.noiseFrequency, m_noiseClock, m_normalDrag,
                                m_tangentialDrag, unitClamp(m_params.damping), h,
                                (m_flags & kStepDistanceLimit) != 0, m_maxStepDistance});
    for (uint32_t j = m_pinned; j < m_count; ++j)
        step.advance(&m_positions[j], &m_previousPositions[j], normals[j]);
    advanceFrameMotion(&motion, h);
    // Collision follows the constraints in each pass, so it has the last say on where points end
    // up. With zero iterations neither runs.
    for (uint32_t it = 0; it < m_params.iterations; ++it) {
        solveVerletConstraints();
        if (scratch.contacts != nullptr)
            collideParticles(m_pinned, m_count, m_previousPositions, m_positions, scratch.count,
                             scratch.shapes, m_params.slideFactor, scratch.contacts, true, false, 0.0f);
    }
    ++m_steps;
    giveBackStepColliders(&scratch);
}

// Works in place, point by point, so later links see positions already corrected earlier in the
// same pass. The result therefore depends on point order.
void CVerletClothObject::solveVerletConstraints() {
    const S_CLOTH_NEIGHBOR* nb = neighbours();
    const Vector4* rest = restPositions();
    Vector4* x = m_positions;
    const float across = unitClamp(m_params.acrossStiffness);
    const float child = unitClamp(m_params.childStiffness);
    const float diagonal = unitClamp(m_params.diagonalStiffness);
    const bool angleLimits =
        m_hasRestFrameInverse && (m_params.azimuthGain > 0.0f || m_params.elevationGain > 0.0f);
    const ClothAngleLimits limits{m_params.azimuthLower,   m_params.azimuthUpper,   m_params.azimuthGain,
                                  m_params.elevationLower, m_params.elevationUpper, m_params.elevationGain};
    for (uint32_t i = 0; i < m_count; ++i) {
        const int32_t r = nb[i].right;
        const int32_t k = nb[i].down;
        const bool pinned = isPinned(i);
        // Across links are solved from their left end only, so each is not handled twice. If one
        // end is pinned the free end takes the whole correction, and if both are pinned nothing
        // moves. This stands before the down-link test so that points with nothing below them
        // still keep their spacing.
        if (across > 0.0f && r >= 0) {
            const bool rPinned = isPinned(uint32_t(r));
            if (pinned && !rPinned)
                moveToDistance(&x[r], x[i], nb[i].restRight, across);
            else if (!pinned && rPinned)
                moveToDistance(&x[i], x[r], nb[i].restRight, across);
            else if (!pinned && !rPinned)
                moveBothToDistance(&x[r], &x[i], nb[i].restRight, across);
        }
        if (k < 0)
            continue;
        // The diagonals have no stored length; it is derived as if across and down links met at a
        // right angle. An across length of 3 and a down length of 4 give 5. Only the lower end is
        // moved.
        if (diagonal > 0.0f) {
            const float downSq = nb[i].restDown * nb[i].restDown;
            if (const int32_t kr = nb[k].right; kr >= 0)
                moveToDistance(&x[kr], x[i], std::sqrt(nb[k].restRight * nb[k].restRight + downSq), diagonal);
            // An across length is stored with the left point of the link, so this side reads it
            // from kl, while the right side reads it from k.
            if (const int32_t kl = nb[k].left; kl >= 0)
                moveToDistance(&x[kl], x[i], std::sqrt(nb[kl].restRight * nb[kl].restRight + downSq), diagonal);
        }
        // Applies only where a pinned point holds a free one, steering that first link toward its
        // rest direction.
        if (pinned && m_params.restBend != 0 && !isPinned(uint32_t(k)))
            bendTowards(&x[k], x[i], normalize3(sub4(rest[k], rest[i])), child);
        if (angleLimits)
            limitLinkAngles(&x[k], x[i], sub4(rest[k], rest[i]), m_restFrame, m_restFrameInverse, limits);
        // Comes last for this link, so the length correction acts on the position left by the bend
        // and angle limits.
        moveToDistance(&x[k], x[i], nb[i].restDown, child);
    }
}

// Rebuilds the sheet from the rest pose, lets it settle through pre-roll steps, then takes one
// step with the frame's own dt. If startLockedReset refuses, nothing is changed here.
void CVerletClothObject::resetVerletCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, bool scaledPreroll,
                                          float dt) {
    if (!startLockedReset(snapshot))
        return;
    skinPinnedPoints(m_positions, normals, snapshot);
    // Pins start with previous equal to current, so the jump to their skinned place is not read as
    // velocity.
    std::copy(m_positions, m_positions + m_pinned, m_previousPositions);
    const Vector4* rest = restPositions();
    for (uint32_t i = m_pinned; i < m_count; ++i) {
        m_positions[i] = asPoint(rest[i]);
        m_previousPositions[i] = m_positions[i];
    }
    // The push-out below takes these normals, so they must be rebuilt from the positions just
    // restored.
    computeParticleNormals(m_pinned, m_count, normals, m_positions, neighbours(), uint32_t(sizeof(S_CLOTH_NEIGHBOR)));
    pushOutOfCollidersAtReset(m_pinned, m_count, m_positions, normals, snapshot);
    // Every pass goes through the same time remainder as a normal frame. A prerollStep shorter
    // than half of 1/stepRate therefore yields a step on some passes only.
    for (uint32_t n = prerollStepCount(m_params.prerollTime, m_params.prerollStep, scaledPreroll); n > 0; --n)
        stepVerletCloth(normals, snapshot, m_params.prerollStep);
    stepVerletCloth(normals, snapshot, dt);
    lock();
    endReset();
    unlock();
    // Drops the velocity built up during pre-roll, so the next frame starts from the settled shape
    // without its motion.
    restartVerletRoot(snapshot);
}

CVerletClothObject* createVerletClothObject(ClothObjectSet* set, const void* record, CModelData* modelData,
                                            IModelAttachment* boneSource, CModelData* secondModelData,
                                            uint32_t extraColliders, bool doubleBuffered) {
    if (record == nullptr)
        return nullptr;
    // Held in 64 bits because the size product can exceed 32: 0x10000000 points times 16 bytes
    // would already wrap to zero.
    const uint64_t n = clothRecordWord(record, kVerletPointCount);
    // Two vectors per point, or three with a separate output array, matching the layout the
    // constructor sets up. For 100 double-buffered points that is 4800 bytes after the rounded
    // object size.
    const uint64_t head = clothRoundUp16(uint32_t(sizeof(CVerletClothObject))) + n * 16u * (doubleBuffered ? 3u : 2u);
    uint32_t blockSize = 0;
    void* block = CClothRecordObject::allocateBlock(kClothKindVerletCloth, set, record, modelData, head,
                                                    extraColliders, doubleBuffered, &blockSize);
    if (block == nullptr)
        return nullptr;
    auto* object = new (block) CVerletClothObject(blockSize, uint32_t(head), set, record, modelData, boneSource,
                                                  secondModelData, doubleBuffered);
    // Runs after the constructor has returned, when the point arrays, tuning and rest frame are
    // all in place.
    object->finishCreation();
    return object;
}

} // namespace vxgl
