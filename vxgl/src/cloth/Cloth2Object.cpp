// Second-generation cloth: construction with rest angles, the fixed tick with root following,
// skinning of the pinned rows, collider building, the reset with warm-up, and the constraint
// solver.
#include "vxgl/cloth/Cloth2Object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "ClothMath.h"
#include "ClothPinSkinning.h"
#include "vxgl/cloth/ClothAir.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothConstraints.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothSettings.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Simulates a grid of cloth particles in the space of a moving root, with the first m_pinned
// particles skinned to bones and the rest moved by Verlet steps. stepCloth2 drives a tick: it
// swaps the output buffers, then resets the cloth or skins the pins and calls simulateCloth2Tick.
// That measures the root's motion, builds colliders, integrates, and alternates constraint passes
// with collision passes. A root jump beyond the limits ends the tick in a reset, which itself runs
// ticks to settle the cloth. Scratch memory comes from a stack-like arena, so each push needs its
// pop.
constexpr uint32_t kCloth2ParamsOffset = 40;
constexpr float kCloth2SmallestLimitedStep = 1.1920929e-05f;

// Row vector (four components) times a matrix.
Vector4 cloth2Transform4(const Vector4& v, const Matrix4& m) {
    Vector4 r;
    for (int c = 0; c < 4; ++c)
        r[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c) + v[3] * m.at(3, c);
    return r;
}

// When both sets of limits are on, the smaller value of each kind applies: a global 4 and an own 9
// give 4. With neither on it returns false and leaves the outputs untouched.
bool cloth2Limits(bool globalOn, float globalLinear, float globalAngular, bool ownOn, float ownLinear,
                  float ownAngular, float* linear, float* angular) {
    if (globalOn) {
        *linear = globalLinear;
        *angular = globalAngular;
        if (ownOn) {
            *linear = std::min(*linear, ownLinear);
            *angular = std::min(*angular, ownAngular);
        }
        return true;
    }
    if (!ownOn)
        return false;
    *linear = ownLinear;
    *angular = ownAngular;
    return true;
}

Matrix4 cloth2RotationOnly(const Matrix4& m) {
    Matrix4 r = m;
    r.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    return r;
}

} // namespace

CCloth2Object::CCloth2Object(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                             CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                             bool doubleBuffered)
    : CClothRecordObject(blockSize, headSize, set, kClothKindCloth2, record, modelData, boneSource,
                         secondModelData, doubleBuffered),
      m_count(clothRecordWord(record, 4)), m_pinned(clothRecordWord(record, 8)) {
    std::memcpy(&m_params, static_cast<const uint8_t*>(record) + kCloth2ParamsOffset, sizeof m_params);
    m_gravity = cloth_math::clothGravity(m_params.gravityScale);
    // The arrays lie in the same block, behind the object: positions, previous positions, a
    // published copy if double buffered, then three rest angles per particle. createCloth2 sizes
    // the block by the same layout, so the two must change together.
    auto* cursor = reinterpret_cast<Vector4*>(reinterpret_cast<uint8_t*>(this) +
                                              clothRoundUp16(uint32_t(sizeof(CCloth2Object))));
    m_positions = cursor;
    m_previousPositions = cursor + m_count;
    // Without double buffering both pointers name one array, so the swaps in stepCloth2 have no
    // effect and its copy is skipped.
    m_publishedPositions = doubleBuffered ? cursor + 2 * m_count : m_positions;
    m_restAngles = reinterpret_cast<float*>(cursor + (doubleBuffered ? 3 : 2) * m_count);
    const Vector4* rest = restPositions();
    for (uint32_t i = 0; i < m_count; ++i) {
        m_positions[i] = asPoint(rest[i]);
        m_publishedPositions[i] = m_positions[i];
        m_previousPositions[i] = m_positions[i];
    }
    m_outputBuffers[0] = m_positions;
    m_outputBuffers[1] = m_publishedPositions;
    // Has to come after the loop above, since the rest angles are measured from m_positions while
    // it still holds the rest shape.
    computeRestAngles();
}

// A negative index in an entry means there is no neighbour on that side.
const S_CLOTH_NEIGHBOR* CCloth2Object::neighbours() const {
    return clothRecordPointer<S_CLOTH_NEIGHBOR>(m_record, 224);
}

const Vector4* CCloth2Object::restPositions() const {
    return clothRecordPointer<Vector4>(m_record, 216);
}

const S_MODEL_PALETTE* CCloth2Object::palette() const {
    return clothPalette(m_modelData, int32_t(clothRecordWord(m_record, 16)));
}

void CCloth2Object::computeRestAngles() {
    const S_CLOTH_NEIGHBOR* nb = neighbours();
    const Vector4* p = m_positions;
    for (uint32_t j = 0; j < m_count; ++j) {
        float* angles = m_restAngles + 3 * j;
        // Pi, a flat fold, stands for every fold that doesn't exist. The three slots belong to the
        // edges of the triangle made by j, its right and its lower neighbour, each measured
        // against the particle across that edge. solveParticle reads the slots in this order and
        // with the same argument order.
        angles[0] = angles[1] = angles[2] = kClothPi;
        const int32_t r = nb[j].right, d = nb[j].down;
        if (r < 0 || d < 0)
            continue;
        if (nb[r].up >= 0)
            angles[0] = dihedralAngle(p[r], p[j], p[d], p[nb[r].up]);
        if (nb[d].left >= 0)
            angles[1] = dihedralAngle(p[j], p[d], p[r], p[nb[d].left]);
        if (nb[d].right >= 0)
            angles[2] = dihedralAngle(p[d], p[r], p[j], p[nb[d].right]);
    }
}

uint32_t CCloth2Object::arenaNeed() const {
    const uint32_t normals = clothArenaPushBytes(m_count * 16u);
    const uint32_t tick = normals + clothArenaPushBytes(m_count * uint32_t(sizeof(S_CLOTH_CONTACT))) +
                          clothArenaPushBytes(m_colliderCapacity * uint32_t(sizeof(S_CLOTH_COLLIDER)));
    const S_MODEL_PALETTE* bones = palette();
    const uint32_t skinning =
        normals + (bones != nullptr ? clothArenaPushBytes(bones->entryCount * uint32_t(sizeof(Matrix4))) : 0u);
    // The larger of two peaks, not their sum: skinning gives back its matrices before the tick
    // pushes contacts and colliders, while the normals stay in place through both. A new push in
    // either path has to be counted here.
    return std::max(tick, skinning);
}

void CCloth2Object::updateVariantSkipMask() {
    CClothRecordObject::updateVariantSkipMask();
    if (const S_MODEL_PALETTE* bones = palette())
        for (uint32_t e = 0; e < bones->entryCount; ++e) {
            markVariantsLackingBone(bones->entries()[e].first);
            markVariantsLackingBone(bones->entries()[e].second);
        }
}

void CCloth2Object::restartCloth2Root(const ClothPoseSnapshot* snapshot) {
    captureRoot(snapshot);
    // Velocity is the difference between the two arrays, so making them equal stops all movement.
    std::copy(m_positions, m_positions + m_count, m_previousPositions);
}

void CCloth2Object::flipOutputBuffers(uint32_t index) {
    m_outputIndex = index;
    std::swap(m_outputBuffers[0], m_outputBuffers[1]);
}

void CCloth2Object::stepCloth2(float dt, const ClothPoseSnapshot* snapshot) {
    // Written as a negated test so that a NaN step is turned away along with zero and negative
    // ones.
    if (!(dt > 0.0f) || (m_flags & kSuspended) != 0) {
        trackRootOnly(dt, snapshot);
        return;
    }
    std::swap(m_outputBuffers[0], m_outputBuffers[1]);
    // After the swap m_publishedPositions holds the last finished tick and m_positions is the
    // buffer to fill, so the last result stays readable while the new one is worked out.
    std::swap(m_positions, m_publishedPositions);
    m_outputIndex = 0;
    S_CLOTH_WORK_ARENA* arena = getArena();
    auto* normals = static_cast<Vector4*>(clothArenaPush(arena, m_count * 16u));
    if (normals == nullptr) {
        // No scratch (the arena could not be reserved): the object only follows its root.
        trackRootOnly(dt, snapshot);
        return;
    }
    std::fill(normals, normals + m_count, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    if ((m_flags & kResetWithPreroll) != 0) {
        resetCloth2(normals, snapshot, true, dt);
        setFlag(kResetWithPreroll, false);
    } else if ((m_flags & kResetPending) != 0) {
        resetCloth2(normals, snapshot, false, dt);
    } else {
        // Pins are taken from the bones, and only the free particles are carried over from the
        // last tick. The copy starts at m_pinned so that it doesn't overwrite the pins just
        // skinned.
        skinPinnedParticles(m_positions, snapshot);
        if (m_publishedPositions != m_positions)
            std::copy(m_publishedPositions + m_pinned, m_publishedPositions + m_count, m_positions + m_pinned);
        if (m_simulationSwitch == 0)
            trackRootOnly(dt, snapshot);
        else
            simulateCloth2Tick(normals, snapshot, dt);
    }
    clothArenaPop(arena);
}

void CCloth2Object::resetCloth2(Vector4* normals, const ClothPoseSnapshot* snapshot, bool preroll, float dt) {
    // The base's reset start: the collider refresh and the clearing of the request under one hold of the
    // lock, so a reset requested from another thread in between is not lost.
    if (!startLockedReset(snapshot))
        return;
    skinPinnedParticles(m_positions, snapshot);
    // Previous equals current for the pins here and for the free particles below, so the cloth
    // starts without velocity.
    std::copy(m_positions, m_positions + m_pinned, m_previousPositions);
    const Vector4* rest = restPositions();
    for (uint32_t i = m_pinned; i < m_count; ++i) {
        m_positions[i] = asPoint(rest[i]);
        m_previousPositions[i] = m_positions[i];
    }
    // The normals are needed by the push-out that follows, so they are computed from the rest
    // shape just restored.
    computeParticleNormals(m_pinned, m_count, normals, m_positions, neighbours(),
                           uint32_t(sizeof(S_CLOTH_NEIGHBOR)));
    pushOutOfCollidersAtReset(m_pinned, m_count, m_positions, normals, snapshot);
    // Warm-up ticks use the fixed step so that settling doesn't depend on the frame's dt; one tick
    // with the real dt follows.
    for (uint32_t n = prerollStepCount(m_params.warmUpTime, m_fixedStep, preroll); n > 0; --n)
        simulateCloth2Tick(normals, snapshot, m_fixedStep);
    simulateCloth2Tick(normals, snapshot, dt);
    endReset();
    // The settling ticks leave velocity behind. Capturing the root again and copying the positions
    // makes the next tick begin at rest in the settled shape.
    captureRoot(snapshot);
    std::copy(m_positions, m_positions + m_count, m_previousPositions);
}

bool CCloth2Object::evaluateCloth2RootMotion(ClothFrameMotion* motion, float a, float b,
                                             const ClothPoseSnapshot* snapshot, bool* rebased) {
    // Saved before m_rootMatrix is replaced; the follow matrix and the collider motion both need
    // the root's pose at the start of the tick.
    m_previousRootMatrix = m_rootMatrix;
    Matrix4 n;
    currentRootMatrix(&n, snapshot);
    *rebased = false;
    // A rebase makes the current pose the reference, so the root's shift and turn come out as zero
    // for this tick. m_previousRootMatrix still holds the old pose.
    if ((m_flags & kRebaseRoot) != 0) {
        setFlag(kRebaseRoot, false);
        m_rootMatrix = n;
        Matrix4::invertAffine(&m_rootInverse, n);
        *rebased = true;
    }
    const float b2 = b * b;
    const Vector4 delta = scale4(sub4(n.row(3), m_rootMatrix.row(3)), m_rootMotionScale);
    // a is the tick length and b its inverse. This is the acceleration that takes the stored
    // velocity to the one just seen: for a tick of 0.1, a shift of 0.3 and a velocity of 2 it is
    // (0.3 - 0.2) * 100 = 10, which brings the velocity to 3.
    Vector4 linear = scale4(sub4(delta, scale4(m_rootLinearVelocity, a)), b2);
    Vector4 theta;
    rotationVectorOfMatrix(&theta, multiply(m_rootInverse, n));
    Vector4 angular = scale4(sub4(theta, scale4(m_rootAngularVelocity, a)), b2 * m_params.angularResponse);
    // The motion handed to the particles uses the velocities from the start of the tick, so they
    // are kept before the update below.
    Vector4 oldVelocity = m_rootLinearVelocity;
    Vector4 oldAngularVelocity = m_rootAngularVelocity;
    m_rootMatrix = n;
    Matrix4::invertAffine(&m_rootInverse, n);
    m_rootLinearVelocity = madd4(m_rootLinearVelocity, linear, a);
    m_rootAngularVelocity = madd4(m_rootAngularVelocity, angular, a);

    // The first tick after a capture has no earlier motion to compare with, so its accelerations
    // are dropped and the teleport, overspeed and softening steps are skipped.
    if ((m_flags & kRootCaptured) != 0) {
        setFlag(kRootCaptured, false);
        linear = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        angular = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        const ClothSettings& settings = clothSettings();
        const float sLinear = lengthSq3(linear);
        const float sAngular = lengthSq3(angular);
        float limitLinear = 0.0f, limitAngular = 0.0f;
        // A teleport is reported by returning false before motion and m_rootCorrection are filled.
        // While kResetting is set the test can't succeed, which keeps the ticks run inside a reset
        // from starting another one.
        if (cloth2Limits(settings.globalTeleportTest, settings.global.teleportLinearSq,
                         settings.global.teleportAngularSq, m_params.ownTeleportLimits != 0, m_teleportLinearSq,
                         m_teleportAngularSq, &limitLinear, &limitAngular) &&
            (m_flags & kResetting) == 0 && (sLinear > limitLinear || sAngular > limitAngular))
            return false;
        if (m_params.overspeedCarry != 0) {
            const float linearThreshold = m_params.overspeedLinearThreshold * m_params.overspeedLinearThreshold;
            const float angularThreshold = m_params.overspeedAngularThreshold * m_params.overspeedAngularThreshold;
            if (sLinear > linearThreshold || sAngular > angularThreshold) {
                *rebased = true;
                if (sLinear > linearThreshold) {
                    // Scales the acceleration to exactly the set magnitude and the old velocity by
                    // the same factor. An acceleration of 50 with a magnitude of 10 gives a factor
                    // of 0.2 for both.
                    const float s = m_params.overspeedLinearMagnitude / std::sqrt(sLinear);
                    linear = scale4(linear, s);
                    oldVelocity = scale4(oldVelocity, s);
                }
                if (sAngular > angularThreshold) {
                    const float s = m_params.overspeedAngularMagnitude / std::sqrt(sAngular);
                    angular = scale4(angular, s);
                    oldAngularVelocity = scale4(oldAngularVelocity, s);
                }
                // This tick carries the cloth and the shapes rigidly with the root. The softening
                // below still measures the accelerations of the teleport test.
                m_previousRootMatrix = m_rootMatrix;
            }
        }
        if (cloth2Limits(settings.globalInertiaSoftening, settings.global.inertiaLinearSq,
                         settings.global.inertiaAngularSq, m_params.ownInertiaLimits != 0, m_inertiaLinearSq,
                         m_inertiaAngularSq, &limitLinear, &limitAngular)) {
            // The limits are squares, so the root of the ratio compares plain lengths. With a
            // limit of 10, stored as 100, an acceleration of 30 is divided by 3 + 1 and becomes
            // 7.5, while small ones hardly change.
            if (limitLinear > 0.0f)
                linear = scale4(linear, 1.0f / (std::sqrt(sLinear / limitLinear) + 1.0f));
            if (limitAngular > 0.0f)
                angular = scale4(angular, 1.0f / (std::sqrt(sAngular / limitAngular) + 1.0f));
        }
    }

    const Matrix4& q = m_rootInverse;
    const Vector4 wind = add4(clothSettings().globalWind, m_wind);
    // Everything is turned into the root's new space, because the particles are stored and
    // integrated there.
    motion->velocity = transformDirection(oldVelocity, q);
    motion->linearAcceleration = transformDirection(linear, q);
    motion->angularVelocity = transformDirection(oldAngularVelocity, q);
    motion->angularAcceleration = transformDirection(angular, q);
    // The follow matrix moves the particles with the root, so only gravity acts here.
    motion->gravityTerm = transformDirection(m_gravity, q);
    motion->windVelocity = transformDirection(wind, q);
    // Takes a point from the old root space through the world into the new one, so a particle
    // moved by it keeps its place in the world. If the previous matrix was set to the current one
    // above, this is the identity and the cloth travels with the root.
    m_rootCorrection = multiply(m_previousRootMatrix, m_rootInverse);
    return true;
}

void CCloth2Object::skinPinnedParticles(Vector4* positions, const ClothPoseSnapshot* snapshot) {
    const S_MODEL_PALETTE* bones = palette();
    // With no palette, no pins or no scratch memory the pinned particles are left as they are in
    // the given buffer.
    if (bones == nullptr || m_pinned == 0)
        return;
    S_CLOTH_WORK_ARENA* arena = getArena();
    auto* matrices = static_cast<Matrix4*>(clothArenaPush(arena, bones->entryCount * uint32_t(sizeof(Matrix4))));
    if (matrices == nullptr)
        return;
    clothPaletteMatrices(*this, *bones, snapshot, clothPinRootInverse(*this, snapshot, &m_pinRootInverse), matrices);
    clothSkinPins(clothRecordPointer<S_CLOTH_PIN>(m_record, 232), m_pinned, restPositions(), matrices, positions,
                  nullptr);
    clothArenaPop(arena);
}

void CCloth2Object::buildCloth2Colliders(uint32_t count, S_CLOTH_COLLIDER* out, float dt, uint32_t subSteps,
                                         const ClothPoseSnapshot* snapshot) {
    count = std::min(count, m_colliderCount);
    subSteps = std::max(subSteps, 1u);
    for (uint32_t e = 0; e < count; ++e) {
        S_CLOTH_COLLIDER_STATE& entry = m_colliders[e];
        // Falls back to the shape's own local matrix. A bone from the snapshot is preferred to
        // asking the live bone source.
        Matrix4 placement = entry.shape->local;
        const Matrix4* bone = snapshot != nullptr ? snapshot->colliderBones()[e] : nullptr;
        if (bone != nullptr)
            placement = multiply(entry.shape->local, *bone);
        else if (entry.boneSource != nullptr)
            entry.boneSource->multiplyWorldMatrix(int32_t(entry.shape->bone), &placement, entry.shape->local);
        // Passes the fraction and the rate of one sub-step: three sub-steps in a tick of 1/60 give
        // 1/3 and 180 per second.
        buildCollider(&entry, subSteps, 1.0f / float(subSteps), float(subSteps) / dt, m_rootInverse, placement,
                      &out[e], int32_t(entry.shape->type), m_rootCorrection, entry.shape->params);
    }
}

void CCloth2Object::simulateCloth2Tick(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt) {
    ClothFrameMotion motion;
    bool rebased = false;
    if (!evaluateCloth2RootMotion(&motion, dt, 1.0f / dt, snapshot, &rebased)) {
        // The root jumped too far, so the cloth is rebuilt instead of being dragged along. The
        // rebased result doubles as the request for warm-up ticks.
        resetCloth2(normals, snapshot, rebased, dt);
        return;
    }
    // Accelerations are integrated with the nominal step from m_stepRate, whereas the root's
    // motion above was measured with dt.
    const float h = 1.0f / m_stepRate;
    const uint32_t iterations = m_params.iterations;

    S_CLOTH_WORK_ARENA* arena = getArena();
    S_CLOTH_COLLIDER* shapes = nullptr;
    S_CLOTH_CONTACT* contacts = nullptr;
    // Counts the pushes that succeeded, so that the pops at the end match them whichever branch
    // ran.
    uint32_t pushes = 0;
    // The collider list is read only under the lock. The count and the built shapes are copies, so
    // the solver below can run after the lock is released.
    lock();
    const uint32_t c = m_colliderCount;
    if (hasEnabledColliders()) {
        shapes = static_cast<S_CLOTH_COLLIDER*>(clothArenaPush(arena, c * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        pushes += shapes != nullptr;
        contacts = static_cast<S_CLOTH_CONTACT*>(
            shapes != nullptr ? clothArenaPush(arena, m_count * uint32_t(sizeof(S_CLOTH_CONTACT))) : nullptr);
        pushes += contacts != nullptr;
        // One sub-step fewer than there are iterations, because the last pass doesn't advance the
        // colliders. Four iterations advance in passes 0, 1 and 2 and repeat the end position in
        // pass 3; a single iteration advances once.
        if (contacts != nullptr)
            buildCloth2Colliders(c, shapes, dt, iterations > 1 ? iterations - 1 : 1, snapshot);
    } else {
        pushes += clothArenaPush(arena, m_count * 16u) != nullptr;
    }
    unlock();
    const bool collide = contacts != nullptr;

    const float keep = 1.0f - std::clamp(m_params.damping, 0.0f, 1.0f);
    // Values outside the range above 0 up to 1 leave the wind as it is, and 1 removes it.
    if (m_params.windReduction > 0.0f && m_params.windReduction <= 1.0f)
        motion.windVelocity = scale4(motion.windVelocity, 1.0f - m_params.windReduction);
    const Vector4 wind = motion.windVelocity;

    // The share of the root's motion over the tick that the particles take along.
    const float f = m_params.followFactor;
    Matrix4 follow;
    // At 1 the particles keep their root-space coordinates and travel fully with the root; at 0
    // they keep their place in the world.
    if (f == 1.0f) {
        follow = Matrix4::identity();
    } else if (f == 0.0f) {
        follow = m_rootCorrection;
    } else {
        // In between, a root pose part of the way along is built and expressed in the new root
        // space. With f at 0.25 and a root moving from 0 to 4, that pose sits at 1, so a particle
        // that was at the root shifts by -3 in root space and by 1 in the world.
        Quaternion from, to, blended;
        Quaternion::fromRotationMatrix(&from, cloth2RotationOnly(m_previousRootMatrix));
        Quaternion::fromRotationMatrix(&to, cloth2RotationOnly(m_rootMatrix));
        slerpQuaternion(&blended, from, to, f);
        Matrix4 placed;
        Quaternion::toMatrix(&placed, blended);
        for (int k = 0; k < 3; ++k)
            placed.at(3, k) = (1.0f - f) * m_previousRootMatrix.at(3, k) + f * m_rootMatrix.at(3, k);
        placed.at(3, 3) = 1.0f;
        follow = multiply(placed, m_rootInverse);
    }

    const ClothSettings& settings = clothSettings();
    const bool limitSteps = settings.globalStepDistanceLimit || m_params.ownStepLimit != 0;
    float stepLimit = settings.globalStepDistanceLimit ? settings.global.stepDistance : FLT_MAX;
    if (m_params.ownStepLimit != 0)
        stepLimit = std::min(stepLimit, m_maxStepDistance);

    for (uint32_t i = m_pinned; i < m_count; ++i) {
        Vector4& p = m_positions[i];
        // Current and previous positions go through the same matrix, so following the root only
        // turns the velocity and adds none.
        p = cloth2Transform4(p, follow);
        m_previousPositions[i] = cloth2Transform4(m_previousPositions[i], follow);
        Vector4 v = sub4(p, m_previousPositions[i]);
        v[3] = p[3];
        // Stored after the follow step and before integration, so it is both the start of the path
        // for collision and the base of the next tick's velocity.
        m_previousPositions[i] = p;
        if (limitSteps) {
            const float length = std::sqrt(lengthSq3(v));
            // A limit of 1 or less switches the limiting off, and tiny steps are not scaled. A
            // step of 8 with a limit of 2 is multiplied by 0.25.
            if (length > stepLimit && length > kCloth2SmallestLimitedStep && stepLimit > 1.0f)
                v = scale4(v, stepLimit / length);
        }
        Vector4 a, pv;
        frameAcceleration(motion, &a, asPoint(p), Vector4(v[0], v[1], v[2], 0.0f), &pv);
        for (int k = 0; k < 3; ++k)
            p[k] += v[k] * keep + (a[k] + m_params.windDrag * wind[k]) * h * h;
    }

    for (uint32_t j = 0; j < iterations; ++j) {
        // The first pass solves without contacts, because collideParticles hasn't filled them yet.
        solveCloth2Constraints(j > 0 && collide);
        ++m_solverPasses;
        if (!collide)
            continue;
        const bool advance = !(j > 0 && j == iterations - 1);
        collideParticles(m_pinned, m_count, m_previousPositions, m_positions, c, shapes, m_params.slideFactor,
                         contacts, advance, true, f);
        ++m_collisionPasses;
        m_advancingPasses += advance;
    }
    ++m_ticks;
    while (pushes-- > 0)
        clothArenaPop(arena);
}

void CCloth2Object::solveCloth2Constraints(bool withContacts) {
    const float kh = std::min(m_params.horizontalStiffness, 1.0f);
    // Clamped at both ends because solveParticle uses it without a check. The other two are only
    // capped at 1, since values of zero or below skip their constraints there.
    const float kv = std::clamp(m_params.verticalStiffness, 0.0f, 1.0f);
    const float ks = std::min(m_params.shearStiffness, 1.0f);
    // Particles are solved in index order on the live array, so each one sees the corrections
    // already made by those before it. Changing the order changes the result.
    for (uint32_t i = 0; i < m_count; ++i)
        solveParticle(i, withContacts, kh, kv, ks);
}

void CCloth2Object::solveParticle(uint32_t i, bool withContacts, float kh, float kv, float ks) {
    const S_CLOTH_NEIGHBOR* nb = neighbours();
    const Vector4* rest = restPositions();
    Vector4* p = m_positions;
    // Pinned particles are the first m_pinned. A negative index turns into a huge unsigned number
    // and reads as not pinned, so whether a neighbour exists has to be tested separately.
    const auto pinned = [&](int32_t x) { return uint32_t(x) < m_pinned; };
    const bool iPinned = pinned(int32_t(i));
    const int32_t r = nb[i].right, d = nb[i].down;

    if (kh > 0.0f && r >= 0) {
        const float length = nb[i].restRight;
        // Two free ends share the correction; if one is pinned, the other takes all of it; if both
        // are, nothing moves.
        if (!iPinned && !pinned(r))
            moveBothToDistance(&p[r], &p[i], length, kh);
        else if (!iPinned)
            moveToDistance(&p[i], p[r], length, kh);
        else if (!pinned(r))
            moveToDistance(&p[r], p[i], length, kh);
    }
    if (d < 0)
        return;
    if (ks > 0.0f) {
        // The grid stores no diagonal lengths, so they are derived from the sides: 3 down and 4
        // across give 5. Only the lower particle moves.
        const float downSq = nb[i].restDown * nb[i].restDown;
        if (nb[d].right >= 0)
            moveToDistance(&p[nb[d].right], p[i], std::sqrt(downSq + nb[d].restRight * nb[d].restRight), ks);
        if (nb[d].left >= 0) {
            const int32_t l = nb[d].left;
            moveToDistance(&p[l], p[i], std::sqrt(downSq + nb[l].restRight * nb[l].restRight), ks);
        }
    }
    // A free particle hanging directly from a pin is also steered towards the direction it has
    // from that pin in the rest shape.
    if (iPinned && !pinned(d))
        bendTowards(&p[d], p[i], normalize3(sub4(rest[d], rest[i])), kv);
    const float length = nb[i].restDown;
    // Without contacts only the lower particle moves, so corrections run down from the pins. With
    // contacts both free ends move, which lets a particle held by a collider pull on the one above
    // it.
    if (!withContacts) {
        moveToDistance(&p[d], p[i], length, kv);
    } else if (!iPinned && !pinned(d)) {
        moveBothToDistance(&p[d], &p[i], length, kv);
    } else if (!iPinned) {
        moveToDistance(&p[i], p[d], length, kv);
    } else if (!pinned(d)) {
        moveToDistance(&p[d], p[i], length, kv);
    }
    const float kb = m_params.bendingStiffness;
    if (iPinned || !(kb > 0.0f) || r < 0)
        return;
    const auto freeIndex = [&](int32_t x) { return x >= 0 && !pinned(x); };
    // Bending needs the whole triangle free, and each fold also needs a free particle across its
    // edge, since all four are passed to be moved.
    if (!freeIndex(r) || !freeIndex(d))
        return;
    const float* rest3 = m_restAngles + 3 * i;
    if (freeIndex(nb[r].up))
        bendDihedral(&p[r], &p[i], &p[d], &p[nb[r].up], rest3[0], kb);
    if (freeIndex(nb[d].left))
        bendDihedral(&p[i], &p[d], &p[r], &p[nb[d].left], rest3[1], kb);
    if (freeIndex(nb[d].right))
        bendDihedral(&p[d], &p[r], &p[i], &p[nb[d].right], rest3[2], kb);
}

CCloth2Object* createCloth2(ClothObjectSet* set, const void* record, CModelData* modelData,
                            IModelAttachment* boneSource, CModelData* secondModelData,
                            uint32_t extraColliders, bool doubleBuffered) {
    if (record == nullptr)
        return nullptr;
    const uint64_t n = clothRecordWord(record, 4);
    // Worked out in 64 bits because the count comes from the record and could overflow 32. A
    // particle takes 60 bytes with double buffering and 44 without, so 100 of them need 6000 or
    // 4400 bytes behind the object.
    const uint64_t head =
        clothRoundUp16(uint32_t(sizeof(CCloth2Object))) + n * 16u * (doubleBuffered ? 3u : 2u) + n * 12u;
    if (head > 0x7FFFFFFFull)
        return nullptr;
    // Narrowing to 32 bits loses nothing here, as larger sizes were refused just above.
    const uint64_t rounded = clothRoundUp16(uint32_t(head));
    uint32_t blockSize = 0;
    void* block = CClothRecordObject::allocateBlock(kClothKindCloth2, set, record, modelData, rounded, extraColliders,
                                                    doubleBuffered, &blockSize);
    if (block == nullptr)
        return nullptr;
    auto* object = new (block) CCloth2Object(blockSize, uint32_t(rounded), set, record, modelData, boneSource,
                                             secondModelData, doubleBuffered);
    object->finishCreation();
    return object;
}

} // namespace vxgl
