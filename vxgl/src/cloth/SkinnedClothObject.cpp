// Skinned cloth: construction from its record, skinning of the kinematic particles, reset with
// pre-roll, the simulation step with its constraints, particle frames and bone output.
#include "vxgl/cloth/SkinnedClothObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "ClothMath.h"
#include "vxgl/cloth/ClothAir.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothConstraints.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothSettings.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Byte position inside the record from which the constructor copies the whole of m_params.
constexpr uint32_t kSkinnedParamsOffset = 48;
// Squared lengths below this give a particle frame no direction.
constexpr float kSkinnedFrameDirectionSq = 1e-12f;

} // namespace

// Expects to run by placement new in a block laid out by createSkinnedCloth: the particle arrays
// are carved out of the memory directly behind the object, so an instance built on the stack or
// with plain new would write past its end.
CSkinnedClothObject::CSkinnedClothObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set,
                                         const void* record, CModelData* modelData, IModelAttachment* boneSource,
                                         CModelData* secondModelData, bool doubleBuffered)
    : CClothRecordObject(blockSize, headSize, set, kClothKindSkinned, record, modelData, boneSource,
                         secondModelData, doubleBuffered),
      m_count(clothRecordWord(record, 4)) {
    // Copying the parameters lets the clamping below change them without writing to the record.
    // The rate must not be zero, because the step length is computed as 1 / m_stepRate.
    std::memcpy(&m_params, static_cast<const uint8_t*>(record) + kSkinnedParamsOffset, sizeof m_params);
    m_params.damping = unitClamp(m_params.damping);
    m_params.acrossStiffness = unitClamp(m_params.acrossStiffness);
    m_params.childStiffness = unitClamp(m_params.childStiffness);
    m_params.diagonalStiffness = unitClamp(m_params.diagonalStiffness);
    m_params.turbulenceStrength = unitClamp(m_params.turbulenceStrength);
    m_stepRate = m_params.stepRate;
    // Total drag is split so that the two coefficients add up to 30 times the total. With
    // totalDrag 0.5 and tangentialDrag 0.2, the normal part is 9 and the tangential part 6,
    // together 15.
    m_normalDrag = 30.0f * (m_params.totalDrag - m_params.tangentialDrag);
    m_tangentialDrag = 30.0f * m_params.tangentialDrag;
    m_slideFactor = m_params.slideFactor;
    m_prerollTime = m_params.prerollTime;
    m_prerollStep = m_params.prerollStep;
    m_turbulenceStrength = m_params.turbulenceStrength;
    m_turbulenceFrequency = m_params.turbulenceFrequency;
    m_gravity = cloth_math::clothGravity(m_params.gravityScale);

    // The arrays start at the first 16-byte boundary behind the object and follow each other
    // without gaps: positions, previous positions, then the second position buffer if there is
    // one. With 100 particles they begin at 0, 1600 and 3200 bytes from the cursor. The order and
    // sizes must agree with the head size in createSkinnedCloth.
    auto* cursor = reinterpret_cast<Vector4*>(reinterpret_cast<uint8_t*>(this) +
                                              clothRoundUp16(uint32_t(sizeof(CSkinnedClothObject))));
    m_positions = cursor;
    m_previousPositions = cursor + m_count;
    // Without double buffering both pointers name the same array. The swaps in stepSkinnedCloth
    // then change nothing, and its copy between buffers is skipped.
    m_otherPositions = doubleBuffered ? cursor + 2 * m_count : m_positions;
    const Vector4* rest = restPositions();
    // Current and previous positions start out equal, so no velocity is implied before the first
    // step.
    for (uint32_t i = 0; i < m_count; ++i) {
        m_positions[i] = asPoint(rest[i]);
        m_previousPositions[i] = m_positions[i];
        m_otherPositions[i] = m_positions[i];
    }
    m_outputBuffers[0] = m_positions;
    m_outputBuffers[1] = m_otherPositions;
    computeRestFrame();

    // The last blend-weight chunk counts; the record check keeps every chunk inside its data.
    const uint32_t chunks = clothRecordWord(record, 20);
    // Each table entry takes 16 bytes; its first word is the chunk type and the word at byte 4 is
    // the offset into the data area. The weights are used in place, not copied.
    const auto* table = clothRecordPointer<uint8_t>(record, 232);
    const auto* data = clothRecordPointer<uint8_t>(record, 240);
    for (uint32_t c = 0; c < chunks && table != nullptr && data != nullptr; ++c)
        if (clothRecordWord(table + 16 * c, 0) == kSkinnedClothBlendChunk)
            m_blendWeights = reinterpret_cast<const float*>(data + clothRecordWord(table + 16 * c, 4));
}

// Particles, rest positions, skins and ranges are read through m_record on each use, so the memory
// behind it has to stay valid as long as the object is used.
const S_SKINNED_CLOTH_PARTICLE* CSkinnedClothObject::particles() const {
    return clothRecordPointer<S_SKINNED_CLOTH_PARTICLE>(m_record, 200);
}

const Vector4* CSkinnedClothObject::restPositions() const {
    return clothRecordPointer<Vector4>(m_record, 192);
}

bool CSkinnedClothObject::isPinned(int32_t i) const {
    return (particles()[i].particleFlags & kSkinnedParticlePinned) != 0;
}

// Gives the bounds of one range and leaves the looping to the caller. The record stores an
// inclusive last index, which becomes an exclusive end here: the pair 3, 7 yields first 3 and end
// 8, five particles.
void CSkinnedClothObject::forEachRangeParticle(uint32_t* first, uint32_t* end, uint32_t range) const {
    const uint32_t* ranges = clothRecordPointer<uint32_t>(m_record, 248);
    *first = ranges[2 * range];
    *end = ranges[2 * range + 1] + 1;
}

// Derives one frame for the whole cloth from its rest pose by summing unit vectors along the child
// links and the across links, so long links count no more than short ones. limitLinkAngles
// receives the result and its inverse for each link it limits.
void CSkinnedClothObject::computeRestFrame() {
    const S_SKINNED_CLOTH_PARTICLE* p = particles();
    const Vector4* rest = restPositions();
    Vector4 down(0.0f, 0.0f, 0.0f, 0.0f), across(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < m_count; ++i) {
        if (p[i].child >= 0)
            down = add4(down, normalize3(sub4(rest[p[i].child], rest[i])));
        if (p[i].acrossNext >= 0)
            across = add4(across, normalize3(sub4(rest[p[i].acrossNext], rest[i])));
    }
    // Down is kept exactly, and across only supplies the plane. With down (0,-1,0) and across
    // (1,0,0), z becomes (0,0,-1) and x (1,0,0). If the two sums are not perpendicular, z and x
    // come out shorter than unit length, so a transpose could not stand in for the inverse below.
    const Vector4 y = normalize3(down);
    const Vector4 z = cross3(normalize3(across), y);
    const Vector4 x = cross3(y, z);
    m_restFrame = Matrix4(Vector4(x[0], x[1], x[2], 0.0f), Vector4(y[0], y[1], y[2], 0.0f),
                          Vector4(z[0], z[1], z[2], 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    // When the summed directions are parallel, both cross products vanish and the matrix has no
    // inverse; identity then takes its place.
    if (!Matrix4::inverse(&m_restFrameInverse, m_restFrame))
        m_restFrameInverse = Matrix4::identity();
}

// Swaps only the output pointers. m_positions and m_otherPositions keep their roles, unlike in
// stepSkinnedCloth, which swaps both pairs.
void CSkinnedClothObject::flipOutputBuffers(int32_t index) {
    m_outputIndex = index;
    std::swap(m_outputBuffers[0], m_outputBuffers[1]);
}

// Values beyond kDepthCurveCapacity are dropped. The rest are copied, so the caller's array is not
// needed afterwards. A count of zero turns the curve off, and depthCurveFactor then returns the
// plain scale.
void CSkinnedClothObject::setDepthCurve(uint32_t count, const float* values) {
    count = std::min(count, kDepthCurveCapacity);
    std::copy(values, values + count, m_depthCurve);
    m_depthCurveCount = count;
}

// Counts the parent links above a particle: if 5 has parent 3, 3 has parent 1 and 1 has none, the
// depth of 5 is 2. The limit of m_count ends the walk even if the links form a loop. Nothing is
// cached, so each call walks the chain again.
uint32_t CSkinnedClothObject::chainDepth(uint32_t particle) const {
    if (particle >= m_count)
        return 0;
    const S_SKINNED_CLOTH_PARTICLE* p = particles();
    uint32_t depth = 0;
    int32_t at = int32_t(particle);
    while (p[at].parent >= 0 && depth < m_count) {
        at = p[at].parent;
        ++depth;
    }
    return depth;
}

// Samples the depth curve at the particle's depth relative to that of particle 0, which serves as
// the reference length. The early return for a reference depth of 0 or 1 also keeps m - 1 from
// wrapping or becoming a zero divisor.
float CSkinnedClothObject::depthCurveFactor(uint32_t particle) const {
    const uint32_t d = chainDepth(particle);
    const uint32_t m = chainDepth(0);
    if (m <= 1 || m_depthCurveCount == 0)
        return m_depthCurveScale;
    float value;
    if (d >= m - 1) {
        value = m_depthCurve[m_depthCurveCount - 1];
    } else {
        // Maps the depth onto the curve's index range and interpolates. With a reference depth of
        // 5, three curve values and d = 1, b is 2 * 1 / 4 = 0.5, halfway between the first and
        // second values. Depths of 4 and more took the last value above.
        const float b = float(m_depthCurveCount - 1) * float(d) / float(m - 1);
        const uint32_t f = uint32_t(std::floor(b));
        const float t = b - float(f);
        const uint32_t next = std::min(f + 1, m_depthCurveCount - 1);
        value = m_depthCurve[f] * (1.0f - t) + m_depthCurve[next] * t;
    }
    return value * m_depthCurveScale;
}

// Looks a bone up in the snapshot if there is one, otherwise in the live bone source. A snapshot
// result points into the snapshot's own arrays and leaves scratch untouched. Null means the bone
// is not mapped or there is no source, and callers must check for it.
const Matrix4* CSkinnedClothObject::boneMatrix(uint32_t bone, const ClothPoseSnapshot* snapshot,
                                               Matrix4* scratch) const {
    if (snapshot != nullptr) {
        const bool second = (bone & kClothSecondSkeletonBit) != 0;
        ClothBoneMap map;
        map.entries = second ? snapshot->secondaryMap : snapshot->primaryMap;
        map.length = second ? snapshot->secondaryLength : snapshot->primaryLength;
        const Matrix4* bones = second ? snapshot->secondaryBones : snapshot->primaryBones;
        const int32_t local = clothLocalBone(map, bone);
        return local >= 0 && bones != nullptr ? &bones[local] : nullptr;
    }
    if (m_boneSource == nullptr)
        return nullptr;
    return m_boneSource->getWorldMatrix(int32_t(bone), scratch);
}

// Places each skinned particle at a weighted sum of bone origins and other particles, in the space
// of the root. The sign of a weight selects the kind of source: positive reads a bone, anything
// else reads a particle with the weight negated. Weights 0.5 on a bone and -0.5 on particle 7 give
// the midpoint of the two.
void CSkinnedClothObject::skinParticles(Vector4* positions, const ClothPoseSnapshot* snapshot) {
    Matrix4 rootInverse = Matrix4::identity();
    // The root has to come from the same pose as the bones, so a snapshot that carries a root is
    // preferred over the live source. If neither is available, the inverse stays identity and the
    // bone origins are not re-based.
    if (snapshot != nullptr && snapshot->root != nullptr) {
        Matrix4 root;
        currentRootMatrix(&root, snapshot);
        Matrix4::invertAffine(&rootInverse, root);
    } else if (m_boneSource != nullptr) {
        m_boneSource->getInverseWorldMatrix(m_rootBone, &rootInverse);
    }
    const uint32_t skins = clothRecordWord(m_record, 16);
    const auto* skin = clothRecordPointer<S_SKINNED_CLOTH_SKIN>(m_record, 224);
    for (uint32_t s = 0; s < skins; ++s) {
        const S_SKINNED_CLOTH_SKIN& record = skin[s];
        Vector4 p(0.0f, 0.0f, 0.0f, 1.0f);
        for (uint32_t j = 0; j < record.sourceCount; ++j) {
            const float w = record.weight[j];
            if (w > 0.0f) {
                Matrix4 scratch;
                const Matrix4* bone = boneMatrix(uint32_t(record.source[j]), snapshot, &scratch);
                if (bone == nullptr)
                    continue;
                // Bone first, then inverse root: with row vectors this takes the bone into root
                // space, and row 3 is its origin there. A bone that was not found adds nothing to
                // the sum.
                const Vector4 origin = multiply(*bone, rootInverse).row(3);
                for (int c = 0; c < 3; ++c)
                    p[c] += w * origin[c];
            } else {
                // Reads the buffer being filled, so a skin that refers to another skinned particle
                // depends on that particle's record coming earlier in the table.
                const Vector4& other = positions[record.source[j]];
                for (int c = 0; c < 3; ++c)
                    p[c] += -w * other[c];
            }
        }
        positions[record.particle] = p;
    }
}

// Touches only the particles inside ranges. Skinned particles outside them keep the positions
// skinParticles gave them, which is why a reset can call the two one after the other.
void CSkinnedClothObject::setRangesToRest() {
    const Vector4* rest = restPositions();
    const uint32_t ranges = clothRecordWord(m_record, 28);
    for (uint32_t r = 0; r < ranges; ++r) {
        uint32_t first, end;
        forEachRangeParticle(&first, &end, r);
        for (uint32_t i = first; i < end; ++i)
            m_positions[i] = asPoint(rest[i]);
    }
}

// Fills normals for range particles only. The integration and the initial push out of colliders
// walk the same ranges, so they read no entry left unwritten here.
void CSkinnedClothObject::computeRangeNormals(Vector4* normals) {
    const uint32_t ranges = clothRecordWord(m_record, 28);
    for (uint32_t r = 0; r < ranges; ++r) {
        uint32_t first, end;
        forEachRangeParticle(&first, &end, r);
        computeParticleNormals(first, end, normals, m_positions, particles(),
                               uint32_t(sizeof(S_SKINNED_CLOTH_PARTICLE)));
    }
}

// Makes the current root the new reference and sets the previous positions equal to the current
// ones, which removes the velocity that their difference stands for.
void CSkinnedClothObject::restartSkinnedRoot(const ClothPoseSnapshot* snapshot) {
    captureRoot(snapshot);
    std::copy(m_positions, m_positions + m_count, m_previousPositions);
}

void CSkinnedClothObject::stepSkinnedCloth(float dt, const ClothPoseSnapshot* snapshot) {
    // Written as a negation so that a NaN dt also ends up here, as zero and negative values do.
    // simulateSkinnedCloth divides by dt and relies on this.
    if (!(dt > 0.0f) || (m_flags & kSuspended) != 0) {
        trackRootOnly(dt, snapshot);
        return;
    }
    // From here on m_otherPositions holds the result of the last step and m_positions is the
    // buffer to write. The previous positions are not part of the swap; there is one such array
    // for both buffers.
    std::swap(m_outputBuffers[0], m_outputBuffers[1]);
    std::swap(m_positions, m_otherPositions);
    m_outputIndex = 0;
    S_CLOTH_WORK_ARENA* arena = getArena();
    auto* normals = static_cast<Vector4*>(clothArenaPush(arena, m_count * 16u));
    if (normals == nullptr) {
        // No scratch (the arena could not be reserved): the object only follows its root.
        trackRootOnly(dt, snapshot);
        return;
    }
    // The pre-roll request is tested first, so it wins when both flags are set.
    if ((m_flags & kResetWithPreroll) != 0) {
        resetSkinnedCloth(normals, snapshot, true);
        setFlag(kResetWithPreroll, false);
    } else if ((m_flags & kResetPending) != 0) {
        resetSkinnedCloth(normals, snapshot, false);
    } else {
        // Kinematic particles get their new positions from the pose, while simulated ones must
        // continue from the last step. After the swap m_positions still holds older values, so the
        // ranges are copied over from the other buffer; otherwise the cloth would jump back in
        // time.
        skinParticles(m_positions, snapshot);
        if (m_otherPositions != m_positions) {
            const uint32_t ranges = clothRecordWord(m_record, 28);
            for (uint32_t r = 0; r < ranges; ++r) {
                uint32_t first, end;
                forEachRangeParticle(&first, &end, r);
                std::copy(m_otherPositions + first, m_otherPositions + end, m_positions + first);
            }
        }
        if (m_simulationSwitch != 0)
            simulateSkinnedCloth(normals, snapshot, dt);
        else
            trackRootOnly(dt, snapshot);
    }
    clothArenaPop(arena);
}

void CSkinnedClothObject::resetSkinnedCloth(Vector4* normals, const ClothPoseSnapshot* snapshot,
                                            bool scalePreroll) {
    // The base's reset start: the collider refresh and the clearing of the request under one hold of the
    // lock, so a reset requested from another thread in between is not lost.
    if (!startLockedReset(snapshot))
        return;
    // The order matters: skinning and rest positions must both be in place before the previous
    // positions are copied and the normals computed from them.
    skinParticles(m_positions, snapshot);
    setRangesToRest();
    std::copy(m_positions, m_positions + m_count, m_previousPositions);
    computeRangeNormals(normals);

    // Particles whose rest position lies inside a collider are moved out before any simulation.
    // The count is read and the shapes are built under one hold of the lock, so they describe the
    // same set of colliders. If the arena has no room, the push is left out and the reset goes on.
    if (m_collisionSwitch != 0 && m_colliderCount != 0) {
        S_CLOTH_WORK_ARENA* arena = getArena();
        lock();
        const uint32_t count = m_colliderCount;
        auto* shapes =
            static_cast<S_CLOTH_COLLIDER*>(clothArenaPush(arena, count * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        if (shapes != nullptr)
            buildColliderShapes(count, shapes, 1.0f, 1, snapshot);
        unlock();
        if (shapes != nullptr) {
            const uint32_t ranges = clothRecordWord(m_record, 28);
            for (uint32_t r = 0; r < ranges; ++r) {
                uint32_t first, end;
                forEachRangeParticle(&first, &end, r);
                pushParticlesOut(first, end, m_positions, normals, count, shapes);
            }
            clothArenaPop(arena);
        }
    }

    // The pre-roll lets the cloth settle under gravity and constraints before it is shown. With a
    // count of zero only the single step of one full period below is run.
    for (uint32_t n = prerollStepCount(m_prerollTime, m_prerollStep, scalePreroll); n > 0; --n)
        simulateSkinnedCloth(normals, snapshot, m_prerollStep);
    simulateSkinnedCloth(normals, snapshot, 1.0f / m_stepRate);

    endReset();
    // The root is captured again and the velocity built up during the pre-roll is discarded, so
    // the cloth starts its first regular step settled and at rest.
    captureRoot(snapshot);
    std::copy(m_positions, m_positions + m_count, m_previousPositions);
}

// Advances the cloth by at most one fixed substep: root motion, integration, constraint and
// collision iterations, blending and frames. It and resetSkinnedCloth call each other. When the
// root motion cannot be evaluated, the reset does its own stepping and this call ends.
void CSkinnedClothObject::simulateSkinnedCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt) {
    ClothFrameMotion motion;
    bool rebased = false;
    if (!evaluateRootMotion(&motion, dt, 1.0f / dt, snapshot, &rebased)) {
        resetSkinnedCloth(normals, snapshot, rebased);
        return;
    }
    const float h = 1.0f / m_stepRate;
    // Rounds the collected time to whole substeps and runs no more than one; the difference is
    // carried over and may be negative. At rate 50 with dt 0.008, the first call gives floor(0.4 +
    // 0.5) = 0 and carries 0.008. The second gives floor(0.8 + 0.5) = 1 and carries 0.016 - 0.02 =
    // -0.004.
    const float k = std::floor((dt + m_stepRemainder) * m_stepRate + 0.5f);
    const uint32_t subSteps = k >= 1.0f ? 1u : 0u;
    m_stepRemainder = dt + m_stepRemainder - float(subSteps) * h;
    if (subSteps == 0)
        return;

    S_CLOTH_WORK_ARENA* arena = getArena();
    S_CLOTH_COLLIDER* shapes = nullptr;
    S_CLOTH_CONTACT* contacts = nullptr;
    // Counts the arena pushes that succeeded so that the end of the method pops exactly as many.
    // Any new return between here and there would have to pop them too.
    uint32_t pushes = 0;
    lock();
    const uint32_t c = m_colliderCount;
    if (hasEnabledColliders()) {
        shapes = static_cast<S_CLOTH_COLLIDER*>(clothArenaPush(arena, c * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        pushes += shapes != nullptr;
        contacts = static_cast<S_CLOTH_CONTACT*>(
            shapes != nullptr ? clothArenaPush(arena, m_count * uint32_t(sizeof(S_CLOTH_CONTACT))) : nullptr);
        pushes += contacts != nullptr;
        if (contacts != nullptr)
            buildColliderShapes(c, shapes, float(subSteps) * h, subSteps, snapshot);
    } else {
        pushes += clothArenaPush(arena, m_count * 16u) != nullptr;
    }
    unlock();
    // Collision needs both the shapes and the contact array. If either push failed, the step still
    // runs, only without collision.
    const bool collide = contacts != nullptr;

    computeRangeNormals(normals);
    // A reduction of 0.25 leaves 75 percent of the wind. Values outside the range above 0 up to 1
    // leave the wind unchanged.
    if (m_params.windReduction > 0.0f && m_params.windReduction <= 1.0f)
        motion.windVelocity = scale4(motion.windVelocity, 1.0f - m_params.windReduction);

    const ClothSettings& settings = clothSettings();
    const bool limitSteps = settings.globalStepDistanceLimit || (m_flags & kStepDistanceLimit) != 0;
    // When the global and the object's own limit are both active, the smaller one applies.
    float stepLimit = FLT_MAX;
    if (settings.globalStepDistanceLimit)
        stepLimit = std::min(stepLimit, settings.global.stepDistance);
    if ((m_flags & kStepDistanceLimit) != 0)
        stepLimit = std::min(stepLimit, m_maxStepDistance);

    const uint32_t ranges = clothRecordWord(m_record, 28);
    for (uint32_t sub = 0; sub < subSteps; ++sub) {
        m_turbulenceTime += h;
        const ClothVerletStep step(motion, m_rootMatrix,
                                   {m_turbulenceStrength, m_turbulenceFrequency, m_turbulenceTime, m_normalDrag,
                                    m_tangentialDrag, m_params.damping, h, limitSteps, stepLimit});
        for (uint32_t r = 0; r < ranges; ++r) {
            uint32_t first, end;
            forEachRangeParticle(&first, &end, r);
            for (uint32_t i = first; i < end; ++i)
                step.advance(&m_positions[i], &m_previousPositions[i], normals[i],
                             m_depthCurveScale > 0.0f ? depthCurveFactor(i) * m_depthCurveScale : 1.0f);
        }
        advanceFrameMotion(&motion, h);
        // Collision follows the constraints in each iteration, so it has the last word when a link
        // would pull a particle into a collider. With zero iterations neither of them runs.
        for (uint32_t it = 0; it < m_params.iterations; ++it) {
            solveSkinnedConstraints();
            if (!collide)
                continue;
            for (uint32_t r = 0; r < ranges; ++r) {
                uint32_t first, end;
                forEachRangeParticle(&first, &end, r);
                collideParticles(first, end, m_previousPositions, m_positions, c, shapes, m_slideFactor, contacts,
                                 true, false, 0.0f);
            }
        }
    }
    m_subSteps += subSteps;

    // Mixes the solved position with the previous one for each particle that is not pinned: a
    // weight of 1 keeps the solved position, 0 returns to the previous one, and 0.25 keeps a
    // quarter of the movement. This must come before the frames, which are built from the final
    // positions.
    if (m_blendWeights != nullptr) {
        for (uint32_t i = 0; i < m_count; ++i) {
            if (isPinned(int32_t(i)))
                continue;
            const float b = m_blendWeights[i];
            for (int c3 = 0; c3 < 3; ++c3)
                m_positions[i][c3] = (1.0f - b) * m_previousPositions[i][c3] + b * m_positions[i][c3];
            m_positions[i][3] = m_previousPositions[i][3];
        }
    }
    computeParticleFrames();
    while (pushes-- > 0)
        clothArenaPop(arena);
}

// Runs one relaxation pass over the links. Positions are corrected in place, so later particles
// already see the changes made for earlier ones, and the result depends on index order.
void CSkinnedClothObject::solveSkinnedConstraints() {
    const S_SKINNED_CLOTH_PARTICLE* p = particles();
    const Vector4* rest = restPositions();
    const float across = m_params.acrossStiffness;
    const float child = m_params.childStiffness;
    const float diagonal = m_params.diagonalStiffness;
    const bool angleLimits = m_params.azimuthGain > 0.0f || m_params.elevationGain > 0.0f;
    const ClothAngleLimits limits{m_params.azimuthLower,   m_params.azimuthUpper,   m_params.azimuthGain,
                                  m_params.elevationLower, m_params.elevationUpper, m_params.elevationGain};
    for (uint32_t i = 0; i < m_count; ++i) {
        const int32_t b = p[i].acrossPrev;
        const int32_t k = p[i].child;
        const bool pinned = isPinned(int32_t(i));
        Vector4& pi = m_positions[i];
        // Each across link is handled once, from the particle that has the acrossPrev. A pinned
        // end stays put and the other takes the whole correction; if both are pinned, nothing
        // happens.
        if (across > 0.0f && b >= 0) {
            const bool bPinned = isPinned(b);
            const float length = p[i].acrossLength;
            if (pinned && !bPinned)
                moveToDistance(&m_positions[b], pi, length, across);
            else if (!pinned && bPinned)
                moveToDistance(&pi, m_positions[b], length, across);
            else if (!pinned && !bPinned)
                moveBothToDistance(&m_positions[b], &pi, length, across);
        }
        if (k < 0)
            continue;
        const bool kFree = !isPinned(k);
        // Holds particle i at a diagonal distance from the across neighbours of its child, which
        // resists shearing. This comes before the test for a free child, so the neighbours are
        // corrected even when the child itself is pinned.
        if (diagonal > 0.0f) {
            // The diagonal is taken as the hypotenuse of the two links: lengths 3 and 4 give 5.
            // acrossLength belongs to the link towards acrossPrev, so the neighbour before uses
            // the child's own value and the one after uses the neighbour's.
            const float childSq = p[i].childLength * p[i].childLength;
            const int32_t before = p[k].acrossPrev;
            if (before >= 0 && !isPinned(before))
                moveToDistance(&m_positions[before], pi,
                               std::sqrt(childSq + p[k].acrossLength * p[k].acrossLength), diagonal);
            const int32_t after = p[k].acrossNext;
            if (after >= 0 && !isPinned(after))
                moveToDistance(&m_positions[after], pi,
                               std::sqrt(childSq + p[after].acrossLength * p[after].acrossLength), diagonal);
        }
        if (!kFree)
            continue;
        // Only links that hang directly from a pinned particle are bent towards their rest
        // direction.
        if (pinned && m_params.restBend != 0)
            bendTowards(&m_positions[k], pi, normalize3(sub4(rest[k], rest[i])), child);
        if (angleLimits)
            limitLinkAngles(&m_positions[k], pi, sub4(rest[k], rest[i]), m_restFrame, m_restFrameInverse, limits);
        // The length correction runs last, so it also repairs stretching that the bending and
        // angle limits may have introduced. Only the child moves; the parent acts as the anchor.
        moveToDistance(&m_positions[k], pi, p[i].childLength, child);
    }
}

// Builds a matrix for each particle from its neighbours, preferring the child and acrossNext. At
// the end of a chain or row it uses the opposite neighbour with the subtraction reversed, so the
// direction keeps its sense.
void CSkinnedClothObject::computeParticleFrames() {
    const S_SKINNED_CLOTH_PARTICLE* p = particles();
    for (uint32_t i = 0; i < m_count; ++i) {
        const Vector4& pos = m_positions[i];
        Vector4 u(0.0f, 0.0f, 0.0f, 0.0f), v(0.0f, 0.0f, 0.0f, 0.0f);
        if (p[i].child >= 0)
            u = sub4(m_positions[p[i].child], pos);
        else if (p[i].parent >= 0)
            u = sub4(pos, m_positions[p[i].parent]);
        if (p[i].acrossNext >= 0)
            v = sub4(m_positions[p[i].acrossNext], pos);
        else if (p[i].acrossPrev >= 0)
            v = sub4(pos, m_positions[p[i].acrossPrev]);
        Matrix4& frame = m_frames[i];
        const Vector4 a = normalize3(u);
        const Vector4 crossed = cross3(normalize3(v), a);
        // Coincident or parallel neighbours give no frame: the previous rotation stays.
        if (lengthSq3(u) > kSkinnedFrameDirectionSq && lengthSq3(crossed) > kSkinnedFrameDirectionSq) {
            // Row 0 ends up along the chain, row 1 along the surface normal and row 2 across. For
            // a chain direction (0,-1,0) and across (1,0,0), n is (0,0,-1), t is (1,0,0) and x is
            // (0,-1,0) again.
            const Vector4 n = normalize3(crossed);
            const Vector4 t = normalize3(cross3(a, n));
            const Vector4 x = normalize3(cross3(n, t));
            for (int c = 0; c < 3; ++c) {
                frame.at(0, c) = x[c];
                frame.at(1, c) = n[c];
                frame.at(2, c) = t[c];
            }
        }
        // The position is written even when the rotation was kept, so a degenerate frame still
        // follows its particle.
        frame.row(3) = Vector4(pos[0], pos[1], pos[2], 1.0f);
    }
}

// Splits each driven bone's model-space matrix into scale, rotation and translation. Records whose
// bone has no particle here are left untouched, so the caller must have filled them beforehand.
void CSkinnedClothObject::writeSkinnedBoneTransforms(S_CLOTH_BONE_TRANSFORM* records, uint32_t recordCount,
                                                     const int16_t* boneMap, uint32_t mapLength) const {
    ClothBoneMap map;
    map.entries = boneMap;
    // ClothBoneMap holds a signed length, so larger values are capped before the conversion.
    map.length = int32_t(std::min<uint32_t>(mapLength, 0x7FFFFFFFu));
    for (uint32_t i = 0; i < m_count; ++i) {
        const int32_t local = clothLocalBone(map, uint32_t(getDrivenBone(i)));
        if (local < 0 || uint32_t(local) >= recordCount)
            continue;
        Matrix4 m;
        drivenMatrixInModel(i, &m);
        S_CLOTH_BONE_TRANSFORM& out = records[local];
        Matrix4 rotation = Matrix4::identity();
        // The length of each basis row is its scale, and the row divided by it goes into the
        // rotation: (0,2,0) gives scale 2 and (0,1,0). A row of length zero stays zero instead of
        // being divided by it.
        for (int r = 0; r < 3; ++r) {
            const float length = std::sqrt(lengthSq3(m.row(r)));
            out.scale[r] = length;
            for (int c = 0; c < 3; ++c)
                rotation.at(r, c) = length > 0.0f ? m.at(r, c) / length : 0.0f;
        }
        out.scale[3] = 0.0f;
        Quaternion q;
        Quaternion::fromRotationMatrix(&q, rotation);
        out.rotation[0] = q.x();
        out.rotation[1] = q.y();
        out.rotation[2] = q.z();
        out.rotation[3] = q.w();
        for (int c = 0; c < 4; ++c)
            out.translation[c] = m.at(3, c);
    }
}

// Allocates a single block for the object and its arrays, constructs the object inside it and
// finishes its setup. Returns null if there is no record or the block cannot be allocated.
CSkinnedClothObject* createSkinnedCloth(ClothObjectSet* set, const void* record, CModelData* modelData,
                                        IModelAttachment* boneSource, CModelData* secondModelData,
                                        uint32_t extraColliders, bool doubleBuffered) {
    if (record == nullptr)
        return nullptr;
    // Computed in 64 bits so that a large particle count cannot wrap. For 100 particles the
    // position arrays take 3200 bytes, or 4800 with double buffering, and one matrix per particle
    // is added. A change here needs the same change in the constructor's layout.
    const uint64_t n = clothRecordWord(record, 4);
    const uint64_t head = clothRoundUp16(uint32_t(sizeof(CSkinnedClothObject))) +
                          n * 16u * (doubleBuffered ? 3u : 2u) + n * sizeof(Matrix4);
    uint32_t blockSize = 0;
    void* block = CClothRecordObject::allocateBlock(kClothKindSkinned, set, record, modelData, head, extraColliders,
                                                    doubleBuffered, &blockSize);
    if (block == nullptr)
        return nullptr;
    auto* object = new (block) CSkinnedClothObject(blockSize, uint32_t(head), set, record, modelData, boneSource,
                                                   secondModelData, doubleBuffered);
    // Normals and contacts of a step beside its swept colliders.
    object->finishCreation(clothArenaPushBytes(uint32_t(n) * 16u) +
                           clothArenaPushBytes(uint32_t(n) * uint32_t(sizeof(S_CLOTH_CONTACT))));
    return object;
}

} // namespace vxgl
