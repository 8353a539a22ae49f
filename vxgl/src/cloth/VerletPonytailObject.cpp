// The particle hair chain: construction, the frame entry, the reset with push-out and pre-roll,
// the single Verlet sub-step with its distance, angle and roll passes and collision, and the
// frame rebuild.
#include "vxgl/cloth/VerletPonytailObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ClothMath.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothConstraints.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/math/Noise.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Shared tolerance for the stiffness cut-off and the roll pass. There it makes a band around
// cosine 1: acos(1 - 0.00119) is about 0.049 radians, so roll errors under roughly 2.8 degrees are
// left alone.
constexpr float kVerletPonytailEpsilon = 0.0011920929f;
constexpr float kTwentyFiveDegrees = 0.43633232f;

Vector4 rowAxis(const Matrix4& m, int row) {
    const Vector4& r = m.row(row);
    return Vector4(r[0], r[1], r[2], 0.0f);
}

Vector4 rowPoint(const Matrix4& m) {
    const Vector4& r = m.row(3);
    return Vector4(r[0], r[1], r[2], 1.0f);
}

// (x, y, z) reordered so that the cloth angle helpers measure azimuth atan2(y, x) and elevation
// from z; the same swap brings a direction back.
Vector4 swapXZ(const Vector4& v) {
    return Vector4(v[2], v[1], v[0], 0.0f);
}

} // namespace

// Reads the record's settings and fills in the solver constants the record does not supply. The
// constructor stores the result; the factory also calls it to test the step rate before
// allocating.
VerletPonytailParams verletPonytailParams(const void* record) {
    const PonytailSettings s = readPonytailSettings(record);
    VerletPonytailParams p{};
    p.gravityScale = s.gravityScale;
    p.drag = s.drag;
    const float stiffness = s.sideLimitStiffness;
    // A stiffness outside the open range from epsilon to 1 means a rigid chain: 0.4 stays 0.4,
    // while 0, 1.5 or a NaN gives 1.
    p.distanceStiffness = stiffness > kVerletPonytailEpsilon && stiffness < 1.0f ? stiffness : 1.0f;
    p.rollStiffness = 1.0f;
    p.azimuthStiffness = 0.3f;
    p.elevationStiffness = 0.3f;
    p.slideFactor = s.slideFactor;
    p.stepRate = s.stepRate;
    p.unusedByte = s.verletByte;
    p.prerollTime = s.prerollTime;
    p.prerollStep = s.prerollStep;
    p.windNoiseAmplitude = s.windNoiseAmplitude;
    p.windNoiseFrequency = s.windNoiseFrequency;
    // The share of last sub-step's displacement that is lost; the integration carries on the
    // remaining 0.75.
    p.motionLoss = 0.25f;
    p.iterations = 1;
    p.rollTolerance = 0.0f;
    p.azimuthLimit = kTwentyFiveDegrees;
    p.elevationLimit = kTwentyFiveDegrees;
    return p;
}

// Bytes for the object, rounded up to 16, and the arrays behind it in the same block. The
// constructor walks this memory with its own cursor, so a trailing array added there must be
// counted here too.
uint64_t CVerletPonytailObject::headBytesFor(const void* record) {
    const PonytailSettings s = readPonytailSettings(record);
    return clothRoundUp16(uint32_t(sizeof(CVerletPonytailObject))) +
           uint64_t(s.jointCount) * (sizeof(VerletPonytailParticle) + sizeof(Matrix4)) +
           (s.endBone != -1 ? sizeof(Matrix4) : 0u);
}

// Must run at the start of a block with at least headBytesFor bytes, because the particle array
// and the optional end matrix are carved from the memory behind this. It sets up frames and joint
// data only; particle positions are placed by resetVerletPonytail.
CVerletPonytailObject::CVerletPonytailObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set,
                                             const void* record, CModelData* modelData,
                                             IModelAttachment* boneSource, CModelData* secondModelData,
                                             bool doubleBuffered)
    : CClothRecordObject(blockSize, headSize, set, kClothKindVerletPonytail, record, modelData, boneSource,
                         secondModelData, doubleBuffered),
      m_params(verletPonytailParams(record)), m_endBone(int32_t(clothRecordWord(record, 4))),
      m_count(clothRecordWord(record, 8)) {
    m_dragCoefficient = 30.0f * m_params.drag;
    m_gravity = cloth_math::clothGravity(m_params.gravityScale);
    auto* cursor = reinterpret_cast<uint8_t*>(this) + clothRoundUp16(uint32_t(sizeof(CVerletPonytailObject)));
    m_particles = reinterpret_cast<VerletPonytailParticle*>(cursor);
    cursor += m_count * sizeof(VerletPonytailParticle);
    if (m_endBone != -1)
        m_endOffset = reinterpret_cast<Matrix4*>(cursor);

    const auto* entries = clothRecordPointer<S_PONYTAIL_JOINT>(record, 80);
    float floorY, floorZ;
    // The floors are taken over the whole joint list before the loop, so that each half-width is
    // raised to them before it enters the inverse mass division.
    ponytailRadiusFloors(entries, m_count, &floorY, &floorZ);
    for (uint32_t i = 0; i < m_count; ++i) {
        VerletPonytailParticle* p = new (&m_particles[i]) VerletPonytailParticle{};
        PonytailJoint& s = p->segment;
        s.bone = entries[i].bone;
        s.restLength = s.currentLength = entries[i].length;
        s.radiusY = std::max(entries[i].halfWidthY, floorY);
        s.radiusZ = std::max(entries[i].halfWidthZ, floorZ);
        // Mass is taken as the area of the elliptic cross-section, so a thicker joint reacts less
        // to drag. Half-widths 2 and 1 give an area of 6.283 and an inverse mass of about 0.159.
        s.inverseMass = 1.0f / (3.1415927f * s.radiusY * s.radiusZ);
        p->restLocal = ponytailRestLocal(modelData, secondModelData, s.bone);
        p->parent = int32_t(i) - 1;
        // restFrameOf reads the frame of the joint before, so joints must be initialised from the
        // root outwards.
        s.frame = restFrameOf(i);
        Matrix4::invertOrthonormal(&s.frameInverse, s.frame);
        p->targetAxisY = rowAxis(s.frame, 1);
        p->targetAxisZ = rowAxis(s.frame, 2);
    }
    m_rootRestInverse = m_particles[0].segment.frameInverse;
    if (m_endOffset != nullptr) {
        // This needs the finished frame of the last joint, so it follows the loop. From here on a
        // non-null m_endOffset is the test for an anchored tip.
        const PonytailJoint& last = m_particles[m_count - 1].segment;
        *m_endOffset = ponytailEndOffset(last.frame, last.restLength, m_endBone, m_rootBone, m_boneSource);
        m_endTarget = rowPoint(*m_endOffset);
    }
    publishFrames();
}

// Composes the local rest pose with the parent's frame as it stands now, not with a stored rest
// frame. It gives the full rest pose only when the callers walk up from joint 0 and write each
// frame before asking for the next.
Matrix4 CVerletPonytailObject::restFrameOf(uint32_t i) const {
    return i == 0 ? m_particles[0].restLocal : multiply(m_particles[i].restLocal, m_particles[i - 1].segment.frame);
}

// Particle i is the far end of segment i, so a segment starts at the particle before it. Segment 0
// starts at the origin of its own frame, which is why n particles make n segments.
Vector4 CVerletPonytailObject::rootEnd(uint32_t i) const {
    return i == 0 ? rowPoint(m_particles[0].segment.frame) : m_particles[i - 1].position;
}

void CVerletPonytailObject::updateVariantSkipMask() {
    CClothRecordObject::updateVariantSkipMask();
    if (m_endBone != -1)
        markVariantsLackingBone(uint32_t(m_endBone));
}

// Sized by collider capacity rather than the current count, so colliders added later still fit.
// The reset's own push is popped before its pre-roll, so it never adds to what a sub-step takes.
uint32_t CVerletPonytailObject::arenaNeed() const {
    return clothArenaPushBytes(m_colliderCapacity * uint32_t(sizeof(S_CLOTH_COLLIDER))) +
           clothArenaPushBytes(m_count * uint32_t(sizeof(S_CLOTH_CONTACT)));
}

// Copies the solver frames to the output array, bounded by both counts because the chain and the
// driven bones may differ in number.
void CVerletPonytailObject::publishFrames() {
    for (uint32_t i = 0; i < m_count && i < m_drivenCount; ++i)
        m_frames[i] = m_particles[i].segment.frame;
}

// Making the previous position equal to the current one removes the implicit Verlet velocity, so
// the jump to the newly captured root does not turn into motion.
void CVerletPonytailObject::restartVerletRoot(const ClothPoseSnapshot* snapshot) {
    captureRoot(snapshot);
    for (uint32_t i = 0; i < m_count; ++i)
        m_particles[i].previousPosition = m_particles[i].position;
}

// Gives the anchor point in the root's space, where the particles live. It needs a non-null
// m_endOffset. If the pose has no matrix for the end bone, the last stored target is returned and
// the tip stays where it was.
Vector4 CVerletPonytailObject::endTarget(const ClothPoseSnapshot* snapshot) const {
    Matrix4 matrix = Matrix4::identity();
    if (!boneMatrix(snapshot, uint32_t(m_endBone), &matrix))
        return m_endTarget;
    // Two steps: the end bone's matrix takes the offset to model space, then the inverse root
    // matrix takes it to root space. Swapping them would mix the spaces.
    const Vector4 inModel = transformPoint(rowPoint(*m_endOffset), matrix);
    const Vector4 t = transformPoint(Vector4(inModel[0], inModel[1], inModel[2], 1.0f), m_rootInverse);
    return Vector4(t[0], t[1], t[2], 1.0f);
}

void CVerletPonytailObject::attachEnd(const ClothPoseSnapshot* snapshot) {
    m_endTarget = endTarget(snapshot);
    PonytailJoint& last = m_particles[m_count - 1].segment;
    ponytailAimAt(&last, m_endTarget);
    // The last frame was just aimed at the new target, so its cached inverse has to be computed
    // again to match.
    Matrix4::invertOrthonormal(&last.frameInverse, last.frame);
}

// Frame entry. A reset with pre-roll goes before a plain reset, and both go before simulation, so
// at most one of them runs in a frame. Each path ends by publishing the frames.
void CVerletPonytailObject::updateVerletPonytail(float dt, const ClothPoseSnapshot* snapshot) {
    // The test for positive time also protects the step, which divides by dt. The reset flags are
    // looked at only inside this guard, so a suspended chain does not act on them.
    if (dt > 0.0f && (m_flags & kSuspended) == 0) {
        if ((m_flags & kResetWithPreroll) != 0) {
            resetVerletPonytail(snapshot, true);
            m_flags &= ~kResetWithPreroll;
            publishFrames();
            return;
        }
        if ((m_flags & kResetPending) != 0) {
            resetVerletPonytail(snapshot, false);
            publishFrames();
            return;
        }
        if (m_simulationSwitch != 0) {
            stepVerletPonytail(dt, snapshot);
            publishFrames();
            return;
        }
    }
    trackRootOnly(dt, snapshot);
    // An end bone that is the root bone itself never moves in root space, so its target stays
    // constant. A different bone moves with the pose and must be followed even when nothing is
    // simulated.
    if (m_endOffset != nullptr && m_endBone != m_rootBone)
        attachEnd(snapshot);
    publishFrames();
}

// Puts the chain back in its rest pose with no velocity, pushes it out of colliders, then runs
// pre-roll steps to let it settle. If startLockedReset refuses, the particles are left untouched.
// The step calls this function and is called by it, so changes to either must allow for that
// nesting.
void CVerletPonytailObject::resetVerletPonytail(const ClothPoseSnapshot* snapshot, bool scaledPreroll) {
    if (!startLockedReset(snapshot))
        return;
    for (uint32_t i = 0; i < m_count; ++i) {
        VerletPonytailParticle& p = m_particles[i];
        PonytailJoint& s = p.segment;
        s.frame = restFrameOf(i);
        Matrix4::invertOrthonormal(&s.frameInverse, s.frame);
        s.currentLength = s.restLength;
        p.targetAxisY = rowAxis(s.frame, 1);
        p.targetAxisZ = rowAxis(s.frame, 2);
        // The particle goes one rest length along the segment's x axis: origin (0, 0, 0), axis (1,
        // 0, 0) and length 5 give (5, 0, 0). Both positions are set alike, so the chain starts at
        // rest.
        p.position = p.previousPosition = madd4(rowPoint(s.frame), rowAxis(s.frame, 0), s.restLength);
    }
    // With the root bone as end bone the offset is already in root space. Otherwise the target
    // comes from the pose, and it must be current before the pre-roll, whose distance pass pins
    // the tip to it.
    if (m_endOffset != nullptr)
        m_endTarget = m_endBone == m_rootBone ? rowPoint(*m_endOffset) : endTarget(snapshot);
    if (m_collisionSwitch != 0 && m_colliderCount != 0) {
        S_CLOTH_WORK_ARENA* arena = getArena();
        // The count tested above was read without the lock, so it is read again here and the
        // shapes are built before the lock is released. A failed arena push just skips the
        // push-out.
        lock();
        const uint32_t count = m_colliderCount;
        auto* shapes =
            static_cast<S_CLOTH_COLLIDER*>(clothArenaPush(arena, count * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        if (shapes != nullptr)
            buildColliderShapes(count, shapes, 1.0f, 1, snapshot);
        unlock();
        if (shapes != nullptr) {
            pushPonytailRootsOut(
                m_count,
                [](void* c, uint32_t i) { return &static_cast<VerletPonytailParticle*>(c)[i].segment; },
                m_particles, m_endOffset != nullptr, count, shapes);
            // Popped before the pre-roll, because every sub-step takes its own collider and
            // contact memory.
            clothArenaPop(arena);
        }
    }
    // Runs only now, so that the steps start from the pushed-out pose. A count of zero leaves that
    // pose as the result.
    for (uint32_t n = prerollStepCount(m_params.prerollTime, m_params.prerollStep, scaledPreroll); n > 0; --n)
        stepVerletPonytail(m_params.prerollStep, snapshot);
    lock();
    endReset();
    m_flags |= kRootCaptured;
    unlock();
}

// Restores segment lengths from the root outwards, each particle measured against its already
// corrected neighbour. It indexes n - 2, so the chain needs at least two particles, which the
// factory guarantees.
void CVerletPonytailObject::verletDistanceConstraints() {
    const float s = std::clamp(m_params.distanceStiffness, 0.0f, 1.0f);
    VerletPonytailParticle* p = m_particles;
    const uint32_t n = m_count;
    moveToDistance(&p[0].position, rowPoint(p[0].segment.frame), p[0].segment.restLength, s);
    // Leaves the last two particles to the branches below. With five particles it handles 1 and 2;
    // a free chain then does 3 and 4, while an anchored one pins 4 and pulls 3 towards it. Writing
    // i + 2 < n avoids unsigned wrap-around.
    for (uint32_t i = 1; i + 2 < n; ++i)
        moveToDistance(&p[i].position, p[i - 1].position, p[i].segment.restLength, s);
    if (m_endOffset == nullptr) {
        // With two particles, n - 2 is particle 0, which is already done, and n - 3 would wrap
        // around.
        if (n > 2)
            moveToDistance(&p[n - 2].position, p[n - 3].position, p[n - 2].segment.restLength, s);
        moveToDistance(&p[n - 1].position, p[n - 2].position, p[n - 1].segment.restLength, s);
    } else {
        // The anchored tip sits on the end target; the one before keeps its distance from it.
        p[n - 1].position = m_endTarget;
        moveToDistance(&p[n - 2].position, p[n - 1].position, p[n - 1].segment.restLength, s);
    }
}

// Pulls each segment's direction back towards its rest direction when it leaves the azimuth and
// elevation limits. Positions are the new ones, but parent frames are still those from before this
// sub-step's integration, since rebuildFrames runs after the passes.
void CVerletPonytailObject::verletAngleLimits() {
    if ((m_params.azimuthStiffness <= 0.0f && m_params.elevationStiffness <= 0.0f) || m_count == 0)
        return;
    const ClothAngleLimits limits{-m_params.azimuthLimit,   m_params.azimuthLimit,   m_params.azimuthStiffness,
                                  -m_params.elevationLimit, m_params.elevationLimit, m_params.elevationStiffness};
    for (uint32_t i = 0; i < m_count; ++i) {
        const Matrix4 rest = i == 0 ? m_particles[0].restLocal
                                    : multiply(m_particles[i].restLocal, m_particles[i - 1].segment.frame);
        const Vector4 root = rootEnd(i);
        Vector4& tip = m_particles[i].position;
        const Vector4 c = sub4(tip, root);
        // The length is kept aside and applied again below, so this pass turns the segment and
        // leaves its stretch to the distance pass.
        const float length = std::sqrt(lengthSq3(c));
        const Vector4 pulled = swapXZ(limitDirection(swapXZ(c), swapXZ(rowAxis(rest, 0)), limits));
        for (int k = 0; k < 3; ++k)
            tip[k] = root[k] + pulled[k] * length;
    }
}

// Turns each segment about the axis between its z axis and the rest z axis. Frames are not touched
// here: the result goes to the target axes, and rebuildFrames applies it. A skipped segment keeps
// its earlier targets.
void CVerletPonytailObject::verletRollCorrection() {
    if (m_params.rollStiffness <= 0.0f)
        return;
    for (uint32_t i = 0; i < m_count; ++i) {
        VerletPonytailParticle& p = m_particles[i];
        const Matrix4 rest = i == 0 ? p.restLocal : multiply(p.restLocal, m_particles[i - 1].segment.frame);
        const Vector4 z = rowAxis(p.segment.frame, 2);
        const Vector4 restZ = rowAxis(rest, 2);
        const float d = dot3(z, restZ);
        const Vector4 axis = cross3(z, restZ);
        // Skips segments that are nearly aligned, and also those turned by nearly half a circle,
        // where the cross product is too short to give an axis.
        if ((d >= 1.0f - kVerletPonytailEpsilon && d <= 1.0f + kVerletPonytailEpsilon) ||
            !(std::sqrt(lengthSq3(axis)) > kVerletPonytailEpsilon))
            continue;
        // Rounding can push the dot product just past 1, where acos would return NaN.
        const float phi = std::acos(std::clamp(d, -1.0f, 1.0f));
        if (std::fabs(phi) < m_params.rollTolerance)
            continue;
        // Subtracting the tolerance lets the correction grow from zero at the edge of the dead
        // band instead of jumping. With tolerance 0 and stiffness 1, an error of 0.5 radians is
        // turned back in full, using a half angle of 0.25.
        const float angle = (phi - m_params.rollTolerance) * m_params.rollStiffness;
        const Vector4 u = normalize3(axis);
        const float s = std::sin(0.5f * angle);
        const Quaternion q(u[0] * s, u[1] * s, u[2] * s, std::cos(0.5f * angle));
        for (int r = 1; r < 3; ++r) {
            const Vector4 a = rowAxis(p.segment.frame, r);
            Vector3 turned;
            rotateByQuaternion(&turned, q, Vector3(a[0], a[1], a[2]));
            (r == 1 ? p.targetAxisY : p.targetAxisZ) = normalize3(Vector4(turned[0], turned[1], turned[2], 0.0f));
        }
    }
}

// Derives orthonormal frames from the final particle positions. The segment fixes x, and the roll
// target only picks the rotation about it: x (1, 0, 0) with target z (0, 0, 1) gives y (0, 1, 0).
// Publishing and the next sub-step both read these frames.
void CVerletPonytailObject::rebuildFrames() {
    for (uint32_t i = 0; i < m_count; ++i) {
        VerletPonytailParticle& p = m_particles[i];
        Matrix4& f = p.segment.frame;
        const Vector4 root = rootEnd(i);
        const Vector4 d = sub4(p.position, root);
        // The floor keeps the division below finite when two neighbouring particles coincide.
        const float length = std::max(std::sqrt(lengthSq3(d)), 1e-6f);
        p.segment.currentLength = length;
        const Vector4 x = scale4(Vector4(d[0], d[1], d[2], 0.0f), 1.0f / length);
        const Vector4 z = normalize3(p.targetAxisZ);
        const Vector4 y = normalize3(cross3(z, x));
        f.row(0) = x;
        f.row(1) = y;
        f.row(2) = normalize3(cross3(x, y));
        f.row(3) = root;
        Matrix4::invertOrthonormal(&p.segment.frameInverse, f);
    }
}

// One fixed-length sub-step at most: integrate all particles, run the constraint passes and
// collision, then rebuild the frames. If the root motion cannot be evaluated, the chain is reset
// instead, and the rebased flag decides whether the pre-roll is scaled.
void CVerletPonytailObject::stepVerletPonytail(float dt, const ClothPoseSnapshot* snapshot) {
    ClothFrameMotion motion;
    bool rebased = false;
    if (!evaluateRootMotion(&motion, dt, 1.0f / dt, snapshot, &rebased)) {
        resetVerletPonytail(snapshot, rebased);
        return;
    }
    if (!(m_params.stepRate > 0.0f))
        return;
    const float h = 1.0f / m_params.stepRate;
    const float t = dt + m_timeRemainder;
    // A step runs once at least half a sub-step of time has gathered, so the remainder may go
    // negative and is paid back later. At rate 60 with dt 0.01, the first frame steps and leaves
    // -0.0067; the next has only 0.0033 and waits.
    const uint32_t k = std::floor(m_params.stepRate * t + 0.5f) >= 1.0f ? 1u : 0u;
    // One sub-step a frame at most; time beyond one more sub-step is dropped, not carried on.
    m_timeRemainder = std::min(t - float(k) * h, h);
    if (k == 0)
        return;
    // Done before the passes, because the distance pass copies m_endTarget straight into the tip.
    if (m_endOffset != nullptr && m_endBone != m_rootBone)
        attachEnd(snapshot);

    // Held until giveBackStepColliders at the end, so no return may be added in between. Contacts
    // can be null; the chain is then still simulated, only without collision.
    StepColliders scratch = takeStepColliders(m_count, h, snapshot);
    S_CLOTH_CONTACT* const contacts = scratch.contacts;

    m_simulatedTime += h;
    const Vector4 wind = motion.windVelocity;
    Vector4 inModel;
    Matrix4::transformVector4(&inModel, m_rootMatrix, wind);
    // Shifting the sample point against the wind makes the noise pattern drift with it. With wind
    // 2 along x after 3 seconds, a point at x = 10 samples at 4.
    const Vector4 offset = scale4(inModel, -m_simulatedTime);
    const bool noisy = lengthSq3(wind) > 1e-6f && m_params.windNoiseAmplitude > 0.0f;
    const float frequency = m_params.windNoiseFrequency * 0.01f;
    for (uint32_t i = 0; i < m_count; ++i) {
        VerletPonytailParticle& p = m_particles[i];
        const PonytailJoint& s = p.segment;
        Vector4 w = wind;
        if (noisy) {
            const Vector4 q = transformPoint(rowPoint(s.frame), m_rootMatrix);
            const float eta = gradientNoise3((q[0] + offset[0]) * frequency, (q[1] + offset[1]) * frequency,
                                             (q[2] + offset[2]) * frequency);
            // Weakening gusts use an amplitude of at most 1, so noise down to -1 can stop the wind
            // but not reverse it. With amplitude 2, noise of 0.5 doubles the wind and -0.5 halves
            // it.
            w = scale4(w, 1.0f + eta * (eta >= 0.0f ? m_params.windNoiseAmplitude
                                                    : std::min(m_params.windNoiseAmplitude, 1.0f)));
        }
        // This displacement stands in for velocity, so it must be taken before the previous
        // position is overwritten.
        Vector4 delta = sub4(p.position, p.previousPosition);
        delta[3] = 0.0f;
        p.previousPosition = p.position;
        Vector4 a, pointVelocity;
        frameAcceleration(motion, &a, p.position, delta, &pointVelocity);
        const Vector4 air = sub4(add4(pointVelocity, motion.velocity), w);
        const Vector4 y = rowAxis(s.frame, 1), z = rowAxis(s.frame, 2);
        // Drag acts only across the strand: flow along x has no effect. Flow along y meets the z
        // half-width and the other way round, so air (5, 3, 0) on unit axes with radiusZ 2 gives
        // (0, 6, 0).
        const Vector4 drag = add4(scale4(y, dot3(air, y) * s.radiusZ), scale4(z, dot3(air, z) * s.radiusY));
        const Vector4 total = sub4(a, scale4(drag, s.inverseMass * m_dragCoefficient));
        for (int c = 0; c < 3; ++c)
            p.position[c] += (1.0f - m_params.motionLoss) * delta[c] + h * h * total[c];
    }
    advanceFrameMotion(&motion, h);
    // An anchored tip is left out of collision, as its place is set by the end target.
    const uint32_t tips = m_endOffset != nullptr ? m_count - 1 : m_count;
    for (uint32_t it = 0; it < m_params.iterations; ++it) {
        verletDistanceConstraints();
        verletAngleLimits();
        verletRollCorrection();
        if (contacts == nullptr)
            continue;
        // Positions and previous positions live inside the particles: collide them through
        // gathered copies, and write the results back as the cloth pass does.
        for (uint32_t i = 0; i < tips; ++i)
            contacts[i].resolved = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        // Several shapes may report into the same contact. The particles themselves stay unchanged
        // until the write-back, so each shape tests the same positions.
        for (uint32_t c = 0; c < scratch.count; ++c) {
            S_CLOTH_COLLIDER& collider = scratch.shapes[c];
            if (collider.rate < 0.0f)
                continue;
            // This sits inside the iteration loop, so raising the iteration count would also move
            // each shape more than once per sub-step.
            advanceCollider(&collider);
            bool (*test)(S_CLOTH_CONTACT*, const Vector4&, const Vector4&, float, const S_CLOTH_COLLIDER&) = nullptr;
            switch (uint32_t(collider.type)) {
            case kClothShapeEllipsoid: test = collideEllipsoid; break;
            case kClothShapeCylinder: test = collideCylinder; break;
            case kClothShapePlane: test = collidePlane; break;
            case kClothShapeInvertedEllipsoid: test = collideInvertedEllipsoid; break;
            default: break;
            }
            // A shape type without a test function leaves this null and is ignored.
            if (test != nullptr)
                for (uint32_t i = 0; i < tips; ++i)
                    test(&contacts[i], m_particles[i].previousPosition, m_particles[i].position, m_params.slideFactor,
                         collider);
        }
        for (uint32_t i = 0; i < tips; ++i) {
            const S_CLOTH_CONTACT& contact = contacts[i];
            // The fourth component is the hit mark: it was cleared above, and zero means no shape
            // touched this particle.
            if (contact.resolved[3] == 0.0f)
                continue;
            // Rebuilds the previous position from the contact's displacement, so the push-out
            // itself adds no speed. Resolved at 5 with displacement 0.2 gives 4.8, and the next
            // sub-step sees a movement of 0.2.
            m_particles[i].previousPosition = sub4(contact.resolved, contact.displacement);
            m_particles[i].previousPosition[3] = 1.0f;
            m_particles[i].position = Vector4(contact.resolved[0], contact.resolved[1], contact.resolved[2], 1.0f);
        }
    }
    // Must follow collision, which can move particles again; currentLength then records the
    // stretch that is left.
    rebuildFrames();
    ++m_steps;
    giveBackStepColliders(&scratch);
}

// Returns null for a missing record, fewer than two joints, a step rate that is not positive, or a
// failed allocation. The rate is checked here because the sub-step length is its reciprocal.
CVerletPonytailObject* createVerletPonytail(ClothObjectSet* set, const void* record, CModelData* modelData,
                                            IModelAttachment* boneSource, CModelData* secondModelData,
                                            uint32_t extraColliders, bool doubleBuffered) {
    // The passes index the chain two particles back from its end.
    if (record == nullptr || clothRecordWord(record, 8) < 2 || !(verletPonytailParams(record).stepRate > 0.0f))
        return nullptr;
    const uint64_t head = CVerletPonytailObject::headBytesFor(record);
    uint32_t blockSize = 0;
    void* block = CClothRecordObject::allocateBlock(kClothKindPonytail, set, record, modelData, head, extraColliders,
                                                    doubleBuffered, &blockSize);
    if (block == nullptr)
        return nullptr;
    // Built at the very start of the block, since the constructor finds its arrays by offset from
    // the object's address.
    auto* object = new (block) CVerletPonytailObject(blockSize, uint32_t(head), set, record, modelData, boneSource,
                                                     secondModelData, doubleBuffered);
    object->finishCreation();
    return object;
}

} // namespace vxgl
