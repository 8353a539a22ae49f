// The hair chain: construction from its record (joints, springs, side limits, end offset), the
// joint frame operations, the frame entry, the reset with its push-out and pre-roll, and the
// sub-step solver.
#include "vxgl/cloth/PonytailObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "ClothMath.h"
#include "vxgl/cloth/ClothChains.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothRecords.h"
#include "vxgl/cloth/ClothSettings.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/math/Noise.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Simulates a hair chain as joints whose frames lie in the root bone's space, each with its x axis
// along its segment. The constructor lays out the arrays behind the object and derives masses,
// springs and rest pose from the record. update picks a reset, a simulated step or plain root
// tracking, then publishes the frames. stepPonytail splits time into fixed sub-steps: forces,
// velocities, length solve, collision, then moving the tips from the root outwards. A tip is
// stored as the root of the next joint's frame; the last tip is free or held by an end bone.
constexpr float kPonytailPi = 3.1415927f;
// Squared lengths at or below this count as no direction.
constexpr float kPonytailTinySq = 1e-6f;

std::atomic<uint64_t> g_ponytailSubsteps{0};

float ponytailRecordFloat(const void* record, uint32_t offset) {
    float f;
    std::memcpy(&f, static_cast<const uint8_t*>(record) + offset, 4);
    return f;
}

// Gives zero for a step of zero or less, so velocities formed as distance times this become zero
// rather than infinite.
float reciprocal(float h) {
    return h > 0.0f ? 1.0f / h : 0.0f;
}

Vector4 axis(const Matrix4& m, int row) {
    const Vector4& r = m.row(row);
    return Vector4(r[0], r[1], r[2], 0.0f);
}

Vector4 position(const Matrix4& m) {
    const Vector4& r = m.row(3);
    return Vector4(r[0], r[1], r[2], 1.0f);
}

// Must follow a change to frame before frameInverse is read again, since ponytailAimAt and
// ponytailTwist leave the inverse as it was.
void refreshInverse(PonytailJoint* joint) {
    Matrix4::invertOrthonormal(&joint->frameInverse, joint->frame);
}

uint32_t bitCount(uint32_t v) {
    return uint32_t(__builtin_popcount(v));
}

bool hasRestRelative(const PonytailSettings& s) {
    return s.keepRestBends != 0 && s.jointCount > 1;
}

// Has to agree with the constructor's own test of stiffness and mask, as it sizes the array filled
// there. A mask of 5 gives two slots.
uint32_t sideLimitSlots(const PonytailSettings& s) {
    return s.sideLimitStiffness > 0.0f ? bitCount(s.sideLimitMask & 0xFu) : 0u;
}

} // namespace

PonytailSettings readPonytailSettings(const void* record) {
    const auto* b = static_cast<const uint8_t*>(record);
    PonytailSettings s{};
    s.endBone = int32_t(clothRecordWord(record, 4));
    s.jointCount = clothRecordWord(record, 8);
    s.gravityScale = ponytailRecordFloat(record, 16);
    s.drag = ponytailRecordFloat(record, 20);
    s.sideLimitStiffness = ponytailRecordFloat(record, 24);
    s.twistStiffness = ponytailRecordFloat(record, 28);
    s.bendStiffnessY = ponytailRecordFloat(record, 32);
    s.bendStiffnessZ = ponytailRecordFloat(record, 36);
    s.maxStretch = ponytailRecordFloat(record, 40);
    s.slideFactor = ponytailRecordFloat(record, 44);
    s.stepRate = ponytailRecordFloat(record, 48);
    s.stepMultiplier = b[52];
    s.keepRestBends = b[53];
    s.verletByte = b[54];
    s.sideLimitMask = b[55];
    s.prerollTime = ponytailRecordFloat(record, 56);
    s.prerollStep = ponytailRecordFloat(record, 60);
    s.windNoiseAmplitude = ponytailRecordFloat(record, 64);
    s.windNoiseFrequency = ponytailRecordFloat(record, 68);
    s.windDecay = ponytailRecordFloat(record, 72);
    return s;
}

// ---- joint frame operations ----

Vector4 ponytailTip(const PonytailJoint& joint) {
    return madd4(position(joint.frame), axis(joint.frame, 0), joint.currentLength);
}

// Turns the frame by the shortest arc from its x axis to the target, so the aim itself adds no
// twist. currentLength becomes the distance, stretched or not, and the root stays where it is.
void ponytailAimAt(PonytailJoint* joint, const Vector4& target) {
    const Vector4 root = position(joint->frame);
    Vector4 d = sub4(target, root);
    d[3] = 0.0f;
    const float length = std::max(std::sqrt(lengthSq3(d)), 1e-6f);
    const Vector4 u = scale4(d, 1.0f / length);
    const Vector4 x = axis(joint->frame, 0);
    Quaternion q;
    Quaternion::fromArc(&q, Vector3(x[0], x[1], x[2]), Vector3(u[0], u[1], u[2]));
    for (int r = 1; r < 3; ++r) {
        const Vector4 a = axis(joint->frame, r);
        Vector3 turned;
        rotateByQuaternion(&turned, q, Vector3(a[0], a[1], a[2]));
        joint->frame.row(r) = Vector4(turned[0], turned[1], turned[2], 0.0f);
    }
    joint->frame.row(0) = Vector4(u[0], u[1], u[2], 0.0f);
    joint->frame.row(3) = root;
    joint->currentLength = length;
}

// The old tip is read before the aim, which overwrites direction and length. The velocity is the
// mean one needed to arrive within t: 3 units in 0.1 give 30. t must not be zero.
void ponytailAimAtWithVelocity(PonytailJoint* joint, const Vector4& target, float t) {
    const Vector4 oldTip = ponytailTip(*joint);
    ponytailAimAt(joint, target);
    refreshInverse(joint);
    Vector4 v = scale4(sub4(target, oldTip), 1.0f / t);
    v[3] = 0.0f;
    joint->tipVelocity = v;
}

// Turns y and z about x; a quarter turn takes y to z and z to -y. Both are copied first because
// each new row needs both old ones.
void ponytailTwist(PonytailJoint* joint, float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    const Vector4 y = axis(joint->frame, 1), z = axis(joint->frame, 2);
    joint->frame.row(1) = add4(scale4(y, c), scale4(z, s));
    joint->frame.row(2) = sub4(scale4(z, c), scale4(y, s));
}

// Limits the distance from the root to stretch times restLength: with 1.1 and 10, a tip that would
// land at 12 is put at 11 in the same direction. The velocity is not changed by this. The new tip
// goes back to the caller, who has to store it as the next joint's root.
void ponytailAdvanceTip(PonytailJoint* joint, Vector4* tip, float dt, float stretch) {
    const Vector4 root = position(joint->frame);
    Vector4 next = madd4(*tip, joint->tipVelocity, dt);
    Vector4 d = sub4(next, root);
    d[3] = 0.0f;
    const float length = std::sqrt(lengthSq3(d));
    const float limit = stretch * joint->restLength;
    if (length > limit)
        next = madd4(root, d, limit / length);
    next[3] = 1.0f;
    ponytailAimAt(joint, next);
    ponytailTwist(joint, dt * joint->twistVelocity);
    refreshInverse(joint);
    *tip = next;
}

// x is kept and the other two axes are rebuilt from cross products, so the correction does not
// change where a segment points.
void orthonormalizePonytailJoints(uint32_t n, PonytailJoint* joints) {
    for (uint32_t i = 0; i < n; ++i) {
        Matrix4& f = joints[i].frame;
        const Vector4 x = normalize3(axis(f, 0));
        const Vector4 y = normalize3(cross3(axis(f, 2), x));
        const Vector4 z = normalize3(cross3(x, y));
        f.row(0) = x;
        f.row(1) = y;
        f.row(2) = z;
        f.at(3, 3) = 1.0f;
    }
}

// ---- shared by both chain classes ----

Matrix4 ponytailRestLocal(const CModelData* modelData, const CModelData* secondModelData, int32_t bone) {
    const bool second = (uint32_t(bone) & kClothSecondSkeletonBit) != 0;
    const CModelData* owner = second ? secondModelData : modelData;
    const uint32_t node = uint32_t(bone) & ~kClothSecondSkeletonBit;
    Matrix4 local = Matrix4::identity();
    const auto compose = [&local](const S_POSE_BONE& bind) {
        Matrix4::composeScaleRotationTranslation(&local, Vector3(bind.scale[0], bind.scale[1], bind.scale[2]),
                                                 bind.rotation,
                                                 Vector3(bind.translation[0], bind.translation[1], bind.translation[2]));
    };
    if (owner == nullptr)
        return local;
    if (node < owner->getNodeCount()) {
        compose(owner->getNodes()[node].bind);
        return local;
    }
    // Model data read from a file keeps its rest pose in the skeleton of variant 0: the bone's
    // local index in that skeleton's map names its stored record (bones past the stored records
    // have none and stay at the identity).
    const S_MODEL_MESH_GROUP* variant = clothVariant(owner, 0);
    const int32_t localBone = clothLocalBone(clothVariantBoneMap(owner, 0), node);
    if (variant == nullptr || variant->skeletonHeader == nullptr || localBone < 0)
        return local;
    for (uint32_t s = 0; s < owner->getFileSkeletonCount(); ++s) {
        const S_MODEL_SKELETON_ENTRY* entry = owner->getFileSkeleton(s);
        if (entry == nullptr || entry->bones == nullptr ||
            static_cast<const void*>(entry->header) != variant->skeletonHeader)
            continue;
        if (uint32_t(localBone) < std::min<uint32_t>(entry->header->countedTotal, entry->header->boneCount)) {
            S_POSE_BONE bind;
            std::memcpy(&bind, entry->bones + size_t(localBone) * sizeof(S_POSE_BONE), sizeof bind);
            compose(bind);
        }
        break;
    }
    return local;
}

// The mean is raised to 1 before it is halved: a mean of 4 gives 2, one of 0.6 gives 0.5. n must
// not be zero.
void ponytailRadiusFloors(const S_PONYTAIL_JOINT* entries, uint32_t n, float* floorY, float* floorZ) {
    float meanY = 0.0f, meanZ = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        meanY += entries[i].halfWidthY;
        meanZ += entries[i].halfWidthZ;
    }
    *floorY = 0.5f * std::max(meanY / float(n), 1.0f);
    *floorZ = 0.5f * std::max(meanZ / float(n), 1.0f);
}

Matrix4 ponytailEndOffset(const Matrix4& lastFrame, float lastRestLength, int32_t endBone, int32_t rootBone,
                          IModelAttachment* boneSource) {
    // Expresses the last frame in the rest axes of the end bone, so that multiplying by the bone's
    // current matrix later gives the frame the chain should end in. When the end bone is the root
    // bone, the frame is already in the right space.
    Matrix4 offset = lastFrame;
    if (endBone != rootBone && boneSource != nullptr) {
        Matrix4 rootRest = Matrix4::identity(), endRest = Matrix4::identity(), endRestInverse;
        boneSource->getBindPoseWorldMatrix(rootBone, &rootRest);
        boneSource->getBindPoseWorldMatrix(endBone, &endRest);
        Matrix4::invertAffine(&endRestInverse, endRest);
        offset = multiply(multiply(lastFrame, rootRest), endRestInverse);
    }
    // Row 0 has to be in the end bone's axes by now; the shift then takes the origin from the
    // segment's root to its tip.
    offset.row(3) = madd4(offset.row(3), offset.row(0), lastRestLength);
    return offset;
}

void pushPonytailRootsOut(uint32_t n, PonytailJoint* (*jointAt)(void*, uint32_t), void* chain, bool anchored,
                          uint32_t colliderCount, S_CLOTH_COLLIDER* colliders) {
    PonytailJoint& last = *jointAt(chain, n - 1);
    // The rest tip is kept apart from the frames, so the last joint can be aimed at it again after
    // its own root has been pushed. Joint 0's root is never pushed.
    Vector4 end = madd4(position(last.frame), axis(last.frame, 0), last.restLength);
    for (uint32_t c = 0; c < colliderCount; ++c) {
        S_CLOTH_COLLIDER& collider = colliders[c];
        if (collider.rate < 0.0f)
            continue;
        advanceCollider(&collider);
        void (*push)(Vector4*, const Vector4&, const S_CLOTH_COLLIDER&) = nullptr;
        switch (uint32_t(collider.type)) {
        case kClothShapeEllipsoid: push = pushOutOfEllipsoid; break;
        case kClothShapeCylinder: push = pushOutOfCylinder; break;
        case kClothShapePlane: push = pushOutOfPlane; break;
        case kClothShapeInvertedEllipsoid: push = pushIntoEllipsoid; break;
        default: break;
        }
        if (push != nullptr) {
            for (uint32_t i = 0; i + 1 < n; ++i) {
                PonytailJoint& next = *jointAt(chain, i + 1);
                Vector4 root = position(next.frame);
                push(&root, axis(next.frame, 1), collider);
                next.frame.row(3) = Vector4(root[0], root[1], root[2], 1.0f);
                PonytailJoint& segment = *jointAt(chain, i);
                // The segment before the moved root must be aimed at it again, or its direction
                // and length would no longer meet the next joint.
                ponytailAimAt(&segment, root);
                refreshInverse(&segment);
            }
            if (!anchored)
                push(&end, axis(last.frame, 1), collider);
        }
        ponytailAimAt(&last, end);
        refreshInverse(&last);
    }
}

// ---- solver pieces ----

void ponytailBendTwistSpring(const PonytailJoint& joint, const Matrix4& relative, const Vector4& velocity,
                             float twistVelocity, float h, Vector4* torque, float* twist) {
    Vector4 theta;
    CClothBaseObject::rotationVectorOfMatrix(&theta, relative);
    const Vector4 x = axis(joint.frame, 0), y = axis(joint.frame, 1), z = axis(joint.frame, 2);
    // The cross product points along the axis about which the tip swings, so its y and z parts
    // damp the bends about those axes.
    const Vector4 c = cross3(x, velocity);
    *twist = theta[0] * joint.stiffness[0] +
             twistVelocity * joint.damping[0] / (1.0f + h * joint.dampingRate[0]);
    // Dividing by 1 + h * dampingRate weakens the damping as the sub-step grows, to keep a long
    // one from overshooting: at h * rate = 3 a quarter is left.
    const float g = theta[1] * joint.stiffness[1] + dot3(c, y) * joint.damping[1] / (1.0f + h * joint.dampingRate[1]);
    const float k = theta[2] * joint.stiffness[2] + dot3(c, z) * joint.damping[2] / (1.0f + h * joint.dampingRate[2]);
    *torque = add4(scale4(y, g), scale4(z, k));
    (*torque)[3] = 0.0f;
}

bool solvePonytailLengths(uint32_t n, PonytailJoint* joints, float h, S_CLOTH_SOLVER_ROW* rows, bool anchored,
                          Vector4* directions) {
    // The tip velocities are changed so that each segment comes to its rest length after h,
    // measured along its predicted direction. Moving one tip also alters the next segment, hence
    // one equation per segment, coupled to its neighbours. inverseMass shares out the correction,
    // so heavy joints move less. A held end's velocity enters the equations but is not changed.
    const float g = reciprocal(h);
    if (n == 1) {
        if (anchored)
            return true;
        PonytailJoint& j = joints[0];
        const Vector4 x = axis(j.frame, 0);
        const Vector4 d = madd4(scale4(x, j.currentLength), j.tipVelocity, h);
        const float q = lengthSq3(d);
        // The predicted tip falls on the root and gives no direction, so the tip is sent to
        // currentLength along the old axis instead.
        if (q < kPonytailTinySq) {
            j.tipVelocity = madd4(j.tipVelocity, x, j.currentLength * g);
        } else {
            const float l = std::sqrt(q);
            // With rest length 10, predicted length 11 and h = 0.5 the tip gains -2 along d, which
            // takes off the excess of 1 within the step.
            j.tipVelocity = madd4(j.tipVelocity, d, (j.restLength - l) * g / l);
        }
        j.tipVelocity[3] = 0.0f;
        return true;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const PonytailJoint& j = joints[i];
        // Only the velocity relative to the segment's root end, which is the tip before it,
        // changes the segment; joint 0's root is fixed.
        Vector4 relative = j.tipVelocity;
        if (i > 0)
            relative = sub4(relative, joints[i - 1].tipVelocity);
        const Vector4 x = axis(j.frame, 0);
        const Vector4 d = madd4(scale4(x, j.currentLength), relative, h);
        const float q = lengthSq3(d);
        float l;
        if (q < kPonytailTinySq) {
            directions[i] = x;
            l = j.currentLength;
        } else {
            l = std::sqrt(q);
            directions[i] = scale4(d, 1.0f / l);
            directions[i][3] = 0.0f;
        }
        rows[i].rhs = (l - j.restLength) * g;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const float m = joints[i].inverseMass;
        rows[i].sub = i > 0 ? -dot3(directions[i - 1], directions[i]) * joints[i - 1].inverseMass : 0.0f;
        rows[i].super = i + 1 < n ? -dot3(directions[i], directions[i + 1]) * m : 0.0f;
        // The first root and a held end do not move, so they add no inverse mass. Three joints
        // with inverse masses 1, 2 and 4 give diagonals of 1, 3 and 6 with a free end, and 1, 3
        // and 2 with a held one.
        if (i == 0)
            rows[i].diagonal = m;
        else if (i + 1 < n || !anchored)
            rows[i].diagonal = joints[i - 1].inverseMass + m;
        else
            rows[i].diagonal = joints[i - 1].inverseMass;
    }
    if (!solveTridiagonal(rows, n))
        return false;
    // rhs now holds the solved pulls: tip i is drawn towards the next segment by pull i + 1 and
    // back along its own by pull i.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        Vector4& v = joints[i].tipVelocity;
        v = madd4(madd4(v, directions[i + 1], joints[i].inverseMass * rows[i + 1].rhs), directions[i],
                  -joints[i].inverseMass * rows[i].rhs);
        v[3] = 0.0f;
    }
    if (!anchored) {
        Vector4& v = joints[n - 1].tipVelocity;
        v = madd4(v, directions[n - 1], -joints[n - 1].inverseMass * rows[n - 1].rhs);
        v[3] = 0.0f;
    }
    return true;
}

// Solves the same kind of system on velocities alone, with the current axes and no h. In a chain
// of several joints it takes out the relative motion along each segment, so that the swing
// remains. If the solve fails, the velocities stay as they are.
void projectPonytailVelocities(uint32_t n, PonytailJoint* joints, S_CLOTH_SOLVER_ROW* rows, bool anchored) {
    if (n == 1) {
        if (anchored)
            return;
        PonytailJoint& j = joints[0];
        const Vector4 x = axis(j.frame, 0);
        const float along = dot3(j.tipVelocity, x);
        // A single free segment loses only motion towards its root; motion outwards is left.
        if (along < 0.0f)
            j.tipVelocity = madd4(j.tipVelocity, x, -along);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const Vector4 x = axis(joints[i].frame, 0);
        const float m = joints[i].inverseMass;
        rows[i].sub = i > 0 ? -dot3(axis(joints[i - 1].frame, 0), x) * joints[i - 1].inverseMass : 0.0f;
        rows[i].super = i + 1 < n ? -dot3(x, axis(joints[i + 1].frame, 0)) * m : 0.0f;
        if (i == 0) {
            rows[i].diagonal = m;
            rows[i].rhs = dot3(x, joints[0].tipVelocity);
        } else if (i + 1 < n || !anchored) {
            rows[i].diagonal = joints[i - 1].inverseMass + m;
            rows[i].rhs = dot3(x, sub4(joints[i].tipVelocity, joints[i - 1].tipVelocity));
        } else {
            // The held end counts as standing still here, whatever its stored tipVelocity.
            rows[i].diagonal = joints[i - 1].inverseMass;
            rows[i].rhs = -dot3(x, joints[i - 1].tipVelocity);
        }
    }
    if (!solveTridiagonal(rows, n))
        return;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        Vector4& v = joints[i].tipVelocity;
        v = madd4(madd4(v, axis(joints[i + 1].frame, 0), joints[i].inverseMass * rows[i + 1].rhs),
                  axis(joints[i].frame, 0), -joints[i].inverseMass * rows[i].rhs);
    }
    if (!anchored) {
        Vector4& v = joints[n - 1].tipVelocity;
        v = madd4(v, axis(joints[n - 1].frame, 0), -joints[n - 1].inverseMass * rows[n - 1].rhs);
    }
}

// Walks from the root and lays out the chain at rest length, each segment pointing from the
// corrected tip before it to its own old tip. The velocities carry each old tip to its new place
// in h. Two segments of rest length 10 with tips at 12 and 30 on one line are sent to 10 and 20.
void recoverPonytailStretch(uint32_t n, PonytailJoint* joints, float h, const Vector4& end) {
    const float g = reciprocal(h);
    PonytailJoint& first = joints[0];
    first.tipVelocity = scale4(axis(first.frame, 0), (first.restLength - first.currentLength) * g);
    if (n == 1)
        return;
    Vector4 p = madd4(position(first.frame), axis(first.frame, 0), first.restLength);
    for (uint32_t i = 1; i < n; ++i) {
        const Vector4 q = i + 1 < n ? position(joints[i + 1].frame) : end;
        const Vector4 d = sub4(q, p);
        const float dd = lengthSq3(d);
        const Vector4 next = dd > kPonytailTinySq ? madd4(p, d, joints[i].restLength / std::sqrt(dd))
                                                  : madd4(p, axis(joints[i].frame, 0), joints[i].restLength);
        joints[i].tipVelocity = scale4(sub4(next, q), g);
        joints[i].tipVelocity[3] = 0.0f;
        p = next;
    }
}

// ---- the object ----

uint64_t CPonytailObject::headBytesFor(const void* record) {
    // Counts the same arrays that the constructor lays out. A change to one needs the same change
    // in the other, or the arrays would no longer fit the head.
    const PonytailSettings s = readPonytailSettings(record);
    const uint64_t n = s.jointCount;
    uint64_t bytes = clothRoundUp16(uint32_t(sizeof(CPonytailObject))) + n * sizeof(PonytailJoint);
    if (hasRestRelative(s))
        bytes += (n - 1) * sizeof(Matrix4);
    if (s.endBone != -1)
        bytes += sizeof(Matrix4);
    bytes += uint64_t(sideLimitSlots(s)) * sizeof(PonytailSideLimit);
    return bytes + n * sizeof(Matrix4); // the bone frames the set writes
}

CPonytailObject::CPonytailObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                                 CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                                 bool doubleBuffered)
    : CClothRecordObject(blockSize, headSize, set, kClothKindPonytail, record, modelData, boneSource,
                         secondModelData, doubleBuffered),
      m_settings(readPonytailSettings(record)), m_count(m_settings.jointCount) {
    m_stepRate = float(m_settings.stepMultiplier) * m_settings.stepRate;
    m_dragCoefficient = 30.0f * m_settings.drag;
    // The arrays follow the object in one block: joints, rest relations, end offset, side limits.
    // The optional pointers are set only when the settings call for them, and later code tests
    // m_restRelative and m_endOffset for null.
    auto* cursor = reinterpret_cast<uint8_t*>(this) + clothRoundUp16(uint32_t(sizeof(CPonytailObject)));
    m_joints = reinterpret_cast<PonytailJoint*>(cursor);
    cursor += m_count * sizeof(PonytailJoint);
    if (hasRestRelative(m_settings)) {
        m_restRelative = reinterpret_cast<Matrix4*>(cursor);
        cursor += (m_count - 1) * sizeof(Matrix4);
    }
    if (m_settings.endBone != -1) {
        m_endOffset = reinterpret_cast<Matrix4*>(cursor);
        cursor += sizeof(Matrix4);
    }
    m_sideLimits = reinterpret_cast<PonytailSideLimit*>(cursor);

    // Every segment at least half as wide as the chain's mean, and at least 0.5.
    const auto* entries = clothRecordPointer<S_PONYTAIL_JOINT>(record, 80);
    float meanY, meanZ;
    ponytailRadiusFloors(entries, m_count, &meanY, &meanZ);
    for (uint32_t i = 0; i < m_count; ++i) {
        PonytailJoint* j = new (&m_joints[i]) PonytailJoint{};
        j->bone = entries[i].bone;
        j->restLength = j->currentLength = entries[i].length;
        j->radiusY = std::max(entries[i].halfWidthY, meanY);
        j->radiusZ = std::max(entries[i].halfWidthZ, meanZ);
        // Mass is the area of an elliptical cross-section and inertia is mass * (radiusY² +
        // radiusZ²) / 4. Radii of 1 give 3.14 and 1.57. The segment's length plays no part.
        j->inverseMass = 1.0f / (kPonytailPi * j->radiusY * j->radiusZ);
        j->inverseInertia =
            4.0f / ((j->radiusY * j->radiusY + j->radiusZ * j->radiusZ) * kPonytailPi * j->radiusY * j->radiusZ);
    }
    setRestPose();
    for (uint32_t i = 0; i < m_count; ++i) {
        PonytailJoint& j = m_joints[i];
        // From the second joint on this is the harmonic mean of the joint and the one before:
        // masses 1 and 3 give 1.5, so the lighter of the two weighs more in the spring's strength.
        const float mass = i == 0 ? 1.0f / j.inverseMass : 2.0f / (j.inverseMass + m_joints[i - 1].inverseMass);
        const float inertia =
            i == 0 ? 1.0f / j.inverseInertia : 2.0f / (j.inverseInertia + m_joints[i - 1].inverseInertia);
        j.stiffness[0] = inertia * m_settings.twistStiffness * 98.0f;
        j.stiffness[1] = mass * m_settings.bendStiffnessY * 98.0f;
        j.stiffness[2] = mass * m_settings.bendStiffnessZ * 98.0f;
        j.stiffness[3] = 1.0f;
        // Every joint's damping is taken against the first joint's stiffness.
        const PonytailJoint& first = m_joints[0];
        j.damping[0] = std::sqrt(4.0f * inertia * first.stiffness[0]);
        j.damping[1] = std::sqrt(4.0f * mass * first.stiffness[1]);
        j.damping[2] = std::sqrt(4.0f * mass * first.stiffness[2]);
        j.damping[3] = 1.0f;
        // The joint before already has its damping, which is why the loop must run upwards. The
        // first joint is compared with itself.
        const PonytailJoint& parent = i == 0 ? j : m_joints[i - 1];
        j.dampingRate[0] = 2.0f * std::max(j.inverseInertia * j.damping[0], parent.inverseInertia * parent.damping[0]);
        j.dampingRate[1] = 2.0f * std::max(j.inverseMass * j.damping[1], parent.inverseMass * parent.damping[1]);
        j.dampingRate[2] = 2.0f * std::max(j.inverseMass * j.damping[2], parent.inverseMass * parent.damping[2]);
        j.dampingRate[3] = (j.radiusY * j.radiusY + j.radiusZ * j.radiusZ) * m_dragCoefficient * j.inverseInertia;
    }
    // Child inverse times parent at rest. In applyChainSprings this cancels the rest bend, so the
    // springs are slack in the rest pose; without it they pull each joint into line with its
    // parent.
    if (m_restRelative != nullptr)
        for (uint32_t i = 0; i + 1 < m_count; ++i)
            m_restRelative[i] = multiply(m_joints[i + 1].frameInverse, m_joints[i].frame);
    m_gravity = cloth_math::clothGravity(m_settings.gravityScale);

    if (m_settings.sideLimitStiffness > 0.0f && (m_settings.sideLimitMask & 0xFu) != 0) {
        const PonytailJoint& first = m_joints[0];
        const float length = first.restLength;
        const float k = m_settings.sideLimitStiffness * 4900.0f / (first.inverseMass * length);
        const float c = std::sqrt(k / (4.0f * first.inverseMass));
        const Vector4 root = position(first.frame);
        const Vector4 y = axis(first.frame, 1), z = axis(first.frame, 2);
        // This order fixes the meaning of the mask bits: +y, -y, -z, +z.
        const Vector4 sides[4] = {y, scale4(y, -1.0f), scale4(z, -1.0f), z};
        for (uint32_t bit = 0; bit < 4; ++bit) {
            if ((m_settings.sideLimitMask & (1u << bit)) == 0)
                continue;
            PonytailSideLimit& limit = m_sideLimits[m_sideLimitCount++];
            // A sphere centred one length to the side, with a radius of length times the square
            // root of 2, just touches the straight tip: for length 10 that tip is 14.14 from the
            // centre. Leaning towards that side brings the tip inside, where applySideLimits
            // pushes it back.
            limit.centre = madd4(root, sides[bit], length);
            limit.centre[3] = 1.0f;
            limit.joint = 0;
            limit.stiffness = k;
            limit.damping = c;
            limit.radius = length * 1.4142135f;
        }
    }
    m_rootRestInverse = m_joints[0].frameInverse;

    if (m_endOffset != nullptr)
        *m_endOffset = ponytailEndOffset(m_joints[m_count - 1].frame, m_joints[m_count - 1].restLength,
                                         m_settings.endBone, m_rootBone, m_boneSource);
    publishFrames();
}

void CPonytailObject::setRestPose() {
    // Rest transforms of the first variant's skeleton: each bone relative to its parent.
    for (uint32_t i = 0; i < m_count; ++i) {
        PonytailJoint& j = m_joints[i];
        const Matrix4 local = ponytailRestLocal(m_modelData, m_secondModelData, j.bone);
        // A child's frame is its local rest transform times the finished frame before it, so
        // joints must be done from the root outwards.
        j.frame = i == 0 ? local : multiply(local, m_joints[i - 1].frame);
        refreshInverse(&j);
        j.tipVelocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        j.twistVelocity = 0.0f;
        j.currentLength = j.restLength;
    }
}

void CPonytailObject::publishFrames() {
    for (uint32_t i = 0; i < m_count && i < m_drivenCount; ++i)
        m_frames[i] = m_joints[i].frame;
}

void CPonytailObject::updateVariantSkipMask() {
    CClothRecordObject::updateVariantSkipMask();
    if (m_settings.endBone != -1)
        markVariantsLackingBone(uint32_t(m_settings.endBone));
}

uint32_t CPonytailObject::arenaNeed() const {
    // A step: swept colliders, one contact per joint (also the forces) and the solver rows; a
    // reset with an anchored end holds two row arrays while it collides.
    return clothArenaPushBytes(m_colliderCapacity * uint32_t(sizeof(S_CLOTH_COLLIDER))) +
           clothArenaPushBytes(m_count * uint32_t(sizeof(S_CLOTH_CONTACT))) +
           2u * clothArenaPushBytes(m_count * uint32_t(sizeof(S_CLOTH_SOLVER_ROW)));
}

void CPonytailObject::restartPonytailRoot(const ClothPoseSnapshot* snapshot) {
    captureRoot(snapshot);
    for (uint32_t i = 0; i < m_count; ++i) {
        m_joints[i].tipVelocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        m_joints[i].twistVelocity = 0.0f;
    }
}

bool CPonytailObject::endBoneMatrix(const ClothPoseSnapshot* snapshot, Matrix4* out) const {
    return boneMatrix(snapshot, uint32_t(m_settings.endBone), out);
}

// Goes out through the end bone to model space and back through m_rootInverse, which must already
// belong to the current root. Without a bone matrix the chain's present end is kept.
Vector4 CPonytailObject::endTarget(const ClothPoseSnapshot* snapshot) const {
    Matrix4 bone = Matrix4::identity();
    if (!endBoneMatrix(snapshot, &bone))
        return getChainEnd();
    const Vector4 inModel = transformPoint(position(*m_endOffset), bone);
    const Vector4 target = transformPoint(Vector4(inModel[0], inModel[1], inModel[2], 1.0f), m_rootInverse);
    return Vector4(target[0], target[1], target[2], 1.0f);
}

void CPonytailObject::checkEndAcceleration(const Vector4& a) {
    const ClothSettings& settings = clothSettings();
    float limit = 0.0f;
    bool test = false;
    if (settings.globalTeleportTest) {
        limit = settings.global.teleportLinearSq;
        test = true;
        if (usesOwnTeleportLimits() && m_teleportLinearSq < limit)
            limit = m_teleportLinearSq;
    } else if (usesOwnTeleportLimits()) {
        limit = m_teleportLinearSq;
        test = true;
    }
    // The reset follows at the next update, not inside this step.
    if (test && lengthSq3(a) > limit)
        m_flags |= kResetPending;
}

// The jump in the last tip's velocity over dt counts as the end's acceleration; its sign does not
// matter, as only the squared length is tested. With dt at zero the end is just aimed, since no
// velocity can be formed.
void CPonytailObject::attachEnd(float dt, const ClothPoseSnapshot* snapshot) {
    PonytailJoint& last = m_joints[m_count - 1];
    const Vector4 target = endTarget(snapshot);
    if (dt == 0.0f) {
        ponytailAimAt(&last, target);
        refreshInverse(&last);
        return;
    }
    const Vector4 before = last.tipVelocity;
    ponytailAimAtWithVelocity(&last, target, dt);
    checkEndAcceleration(scale4(sub4(before, last.tipVelocity), 1.0f / dt));
}

// The reset with pre-roll comes before the plain one, and both come before a step. With no time or
// while suspended, resets stay pending. Then, or with the simulation switched off, the chain
// follows the root in its last shape, apart from a held end.
void CPonytailObject::update(float dt, const ClothPoseSnapshot* snapshot) {
    if (dt > 0.0f && (m_flags & kSuspended) == 0) {
        if ((m_flags & kResetWithPreroll) != 0) {
            resetPonytail(snapshot, true);
            m_flags &= ~kResetWithPreroll;
            publishFrames();
            return;
        }
        if ((m_flags & kResetPending) != 0) {
            resetPonytail(snapshot, false);
            publishFrames();
            return;
        }
        if (m_simulationSwitch != 0) {
            stepPonytail(dt, snapshot);
            publishFrames();
            return;
        }
    }
    trackRootOnly(dt, snapshot);
    // The end needs aiming only when its bone can move against the root. trackRootOnly comes first
    // because endTarget uses the new m_rootInverse.
    if (m_endOffset != nullptr && m_settings.endBone != m_rootBone)
        attachEnd(dt, snapshot);
    publishFrames();
}

// From the rest pose, joints are pushed out of colliders, a held end is met by one length solve,
// and pre-roll steps let the chain settle. The arena pushes are undone before the pre-roll, whose
// steps push their own arrays.
void CPonytailObject::resetPonytail(const ClothPoseSnapshot* snapshot, bool scaledPreroll) {
    if (!startLockedReset(snapshot))
        return;
    setRestPose();
    S_CLOTH_WORK_ARENA* arena = getArena();
    const auto buildColliders = [&](uint32_t* count) -> S_CLOTH_COLLIDER* {
        // Count and shapes are read under one lock so that they belong together.
        lock();
        *count = m_colliderCount;
        auto* shapes =
            static_cast<S_CLOTH_COLLIDER*>(clothArenaPush(arena, *count * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        if (shapes != nullptr)
            buildColliderShapes(*count, shapes, 1.0f, 1, snapshot);
        unlock();
        return shapes;
    };
    if (m_collisionSwitch != 0 && m_colliderCount != 0) {
        uint32_t count = 0;
        if (S_CLOTH_COLLIDER* shapes = buildColliders(&count)) {
            pushPonytailRootsOut(
                m_count, [](void* c, uint32_t i) { return &static_cast<PonytailJoint*>(c)[i]; }, m_joints,
                isAnchored(), count, shapes);
            clothArenaPop(arena);
        }
    }
    if (isAnchored()) {
        PonytailJoint& last = m_joints[m_count - 1];
        Vector4 end = endTarget(snapshot);
        ponytailAimAt(&last, end);
        refreshInverse(&last);
        const uint32_t rowBytes = m_count * uint32_t(sizeof(S_CLOTH_SOLVER_ROW));
        auto* rows = static_cast<S_CLOTH_SOLVER_ROW*>(clothArenaPush(arena, rowBytes));
        auto* directions = rows != nullptr ? static_cast<Vector4*>(clothArenaPush(arena, rowBytes)) : nullptr;
        if (directions != nullptr) {
            // With h = 1 a velocity equals a displacement, so one solve and one advance bring the
            // chain to the end point. These velocities are cleared afterwards, as they stand for
            // no real motion.
            solvePonytailLengths(m_count, m_joints, 1.0f, rows, true, directions);
            if (m_collisionSwitch != 0 && m_colliderCount != 0) {
                uint32_t count = 0;
                if (S_CLOTH_COLLIDER* shapes = buildColliders(&count)) {
                    auto* contacts = static_cast<S_CLOTH_CONTACT*>(
                        clothArenaPush(arena, m_count * uint32_t(sizeof(S_CLOTH_CONTACT))));
                    if (contacts != nullptr) {
                        collideTips(count, contacts, shapes, 1.0f, &end, directions);
                        clothArenaPop(arena);
                    }
                    clothArenaPop(arena);
                }
            }
            for (uint32_t i = 0; i + 1 < m_count; ++i) {
                Vector4 tip = position(m_joints[i + 1].frame);
                ponytailAdvanceTip(&m_joints[i], &tip, 1.0f, m_settings.maxStretch);
                m_joints[i + 1].frame.row(3) = tip;
            }
            ponytailAimAt(&last, end);
            ponytailTwist(&last, last.twistVelocity);
            refreshInverse(&last);
        }
        if (directions != nullptr)
            clothArenaPop(arena);
        if (rows != nullptr)
            clothArenaPop(arena);
        for (uint32_t i = 0; i < m_count; ++i)
            m_joints[i].tipVelocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (uint32_t n = prerollStepCount(m_settings.prerollTime, m_settings.prerollStep, scaledPreroll); n > 0; --n)
        stepPonytail(m_settings.prerollStep, snapshot);
    lock();
    endReset();
    // Makes the next evaluateRootMotion report zero acceleration, so the chain does not leave the
    // reset with a kick.
    m_flags |= kRootCaptured;
    unlock();
}

// Overwrites force and torque of each joint, so it must run before the methods that add to them.
void CPonytailObject::applyExternalForces(PonytailForce* forces, const ClothFrameMotion& motion) const {
    const Vector4 wind = motion.windVelocity;
    Vector4 inModel;
    Matrix4::transformVector4(&inModel, m_rootMatrix, wind);
    // Sampling against the wind lets the noise pattern drift along with it as m_simulatedTime
    // grows.
    const Vector4 offset = scale4(inModel, -m_simulatedTime);
    const bool noisy = lengthSq3(wind) > kPonytailTinySq && m_settings.windNoiseAmplitude > 0.0f;
    const float frequency = m_settings.windNoiseFrequency * 0.01f;
    for (uint32_t i = 0; i < m_count; ++i) {
        const PonytailJoint& j = m_joints[i];
        Vector4 w = wind;
        if (noisy) {
            const Vector4 p = transformPoint(position(j.frame), m_rootMatrix);
            const float eta = gradientNoise3((p[0] + offset[0]) * frequency, (p[1] + offset[1]) * frequency,
                                             (p[2] + offset[2]) * frequency);
            // The lower side is capped at 1 so that a dip with eta down to -1 cannot turn the wind
            // round. With amplitude 3, eta 0.5 gives a factor of 2.5, and eta -0.5 gives 0.5
            // rather than -0.5.
            const float amplitude = eta >= 0.0f ? m_settings.windNoiseAmplitude
                                                : std::min(m_settings.windNoiseAmplitude, 1.0f);
            w = scale4(w, 1.0f + eta * amplitude);
        }
        Vector4 a, pointVelocity;
        frameAcceleration(motion, &a, ponytailTip(j), j.tipVelocity, &pointVelocity);
        // Velocity of the tip through the air: its own, plus that of the turning frame and of the
        // root, minus the wind.
        const Vector4 air = sub4(add4(pointVelocity, motion.velocity), w);
        const Vector4 y = axis(j.frame, 1), z = axis(j.frame, 2);
        // Air moving along y meets the width in z and the other way round, hence the crossed
        // radii. Air along the segment gives no drag.
        const Vector4 drag = scale4(add4(scale4(y, dot3(air, y) * j.radiusZ), scale4(z, dot3(air, z) * j.radiusY)),
                                    m_dragCoefficient);
        // a is an acceleration and has to be weighted by mass; drag is a force already and so
        // slows light joints more.
        forces[i].force = sub4(scale4(a, 1.0f / j.inverseMass), drag);
        forces[i].force[3] = 0.0f;
        forces[i].torque = 0.0f;
    }
}

void CPonytailObject::applySideLimits(PonytailForce* forces) const {
    for (uint32_t s = 0; s < m_sideLimitCount; ++s) {
        const PonytailSideLimit& limit = m_sideLimits[s];
        const PonytailJoint& j = m_joints[limit.joint];
        const Vector4 tip = madd4(position(j.frame), axis(j.frame, 0), j.restLength);
        Vector4 d = sub4(tip, limit.centre);
        d[3] = 0.0f;
        const float dd = lengthSq3(d);
        // Outside the sphere nothing acts, and at its very centre there is no direction to push
        // in. The negated tests also skip NaN.
        if (!(limit.radius * limit.radius > dd) || !(dd > 0.0f))
            continue;
        const float length = std::sqrt(dd);
        const Vector4 e = scale4(d, 1.0f / length);
        // Depth times stiffness, less damping on the velocity along the push. Radius 14 and
        // distance 12 give a depth of 2.
        const float f = (limit.radius - length) * limit.stiffness - dot3(e, j.tipVelocity) * limit.damping;
        forces[limit.joint].force = madd4(forces[limit.joint].force, e, f);
    }
}

void CPonytailObject::applyChainSprings(PonytailForce* forces, float h) const {
    Vector4 tau;
    float twist;
    const PonytailJoint& first = m_joints[0];
    ponytailBendTwistSpring(first, multiply(first.frame, m_rootRestInverse), first.tipVelocity, first.twistVelocity,
                            h, &tau, &twist);
    forces[0].torque -= 2.0f * twist;
    forces[0].force = madd4(forces[0].force, cross3(tau, axis(first.frame, 0)), -2.0f);
    for (uint32_t i = 0; i + 1 < m_count; ++i) {
        const uint32_t j = i + 1;
        const PonytailJoint& parent = m_joints[i];
        const PonytailJoint& child = m_joints[j];
        Matrix4 relative = child.frame;
        if (m_restRelative != nullptr)
            relative = multiply(relative, m_restRelative[i]);
        relative = multiply(relative, parent.frameInverse);
        ponytailBendTwistSpring(child, relative, sub4(child.tipVelocity, parent.tipVelocity),
                                child.twistVelocity - parent.twistVelocity, h, &tau, &twist);
        forces[j].torque -= twist;
        forces[i].torque += twist;
        // The bending torque becomes forces on the ends of the segments. Each segment's two ends
        // get opposite forces, so from the second pair on the spring adds no net force to the
        // chain.
        const Vector4 onChild = cross3(tau, axis(child.frame, 0));
        const Vector4 onParent = cross3(tau, axis(parent.frame, 0));
        forces[j].force = sub4(forces[j].force, onChild);
        forces[i].force = sub4(add4(forces[i].force, onChild), onParent);
        // The parent's root end is the tip of the joint before it; joint 0's root end is fixed.
        if (i > 0)
            forces[i - 1].force = add4(forces[i - 1].force, onParent);
    }
}

void CPonytailObject::applyEndSpring(PonytailForce* forces, float h, const Matrix4& target) const {
    const uint32_t l = m_count - 1;
    const PonytailJoint& last = m_joints[l];
    Vector4 tau;
    float twist;
    // Here the target is measured against the joint, the reverse of the other springs, so
    // velocities are negated and the results are added rather than subtracted. Only the rotation
    // of target counts.
    ponytailBendTwistSpring(last, multiply(target, last.frameInverse), scale4(last.tipVelocity, -1.0f),
                            -last.twistVelocity, h, &tau, &twist);
    forces[l].torque += 2.0f * twist;
    // The end is held: the force goes to the last segment's root end, which a one-joint chain lacks.
    if (m_count >= 2)
        forces[l - 1].force = madd4(forces[l - 1].force, cross3(tau, axis(last.frame, 0)), 2.0f);
}

void CPonytailObject::integrateVelocities(const PonytailForce* forces, float h) {
    const bool anchored = isAnchored();
    for (uint32_t i = 0; i < m_count; ++i) {
        PonytailJoint& j = m_joints[i];
        // Air drag on the twist is divided in rather than subtracted, so a rate above zero slows
        // the spin without reversing it: h * rate = 1 halves it.
        j.twistVelocity = (j.twistVelocity + h * forces[i].torque * j.inverseInertia) / (1.0f + h * j.dampingRate[3]);
        if (i + 1 < m_count || !anchored) {
            j.tipVelocity = madd4(j.tipVelocity, forces[i].force, h * j.inverseMass);
            j.tipVelocity[3] = 0.0f;
        }
    }
}

void CPonytailObject::collideTips(uint32_t colliderCount, S_CLOTH_CONTACT* contacts, S_CLOTH_COLLIDER* colliders,
                                  float h, Vector4* end, Vector4* predicted) {
    const float g = reciprocal(h);
    const bool anchored = isAnchored();
    // Tips 0 .. n - 2 are the next joints' root ends; the chain's end is a tip only when free.
    const uint32_t tips = anchored ? m_count - 1 : m_count;
    const auto tipAt = [&](uint32_t i) { return i + 1 < m_count ? position(m_joints[i + 1].frame) : *end; };
    for (uint32_t i = 0; i < tips; ++i) {
        // A w of zero marks a tip without contact. It must be cleared in each sub-step, since this
        // memory may have held the forces just before.
        contacts[i].resolved = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        predicted[i] = madd4(tipAt(i), m_joints[i].tipVelocity, h);
        predicted[i][3] = 1.0f;
    }
    for (uint32_t c = 0; c < colliderCount; ++c) {
        S_CLOTH_COLLIDER& collider = colliders[c];
        if (collider.rate < 0.0f)
            continue;
        // Runs once per sub-step for a collider in use, so it must stay outside the loop over the
        // tips.
        advanceCollider(&collider);
        bool (*test)(S_CLOTH_CONTACT*, const Vector4&, const Vector4&, float, const S_CLOTH_COLLIDER&) = nullptr;
        switch (uint32_t(collider.type)) {
        case kClothShapeEllipsoid: test = collideEllipsoid; break;
        case kClothShapeCylinder: test = collideCylinder; break;
        case kClothShapePlane: test = collidePlane; break;
        case kClothShapeInvertedEllipsoid: test = collideInvertedEllipsoid; break;
        default: break; // capsules and other shapes do not touch hair chains
        }
        if (test == nullptr)
            continue;
        for (uint32_t i = 0; i < tips; ++i)
            test(&contacts[i], tipAt(i), predicted[i], m_settings.slideFactor, collider);
    }
    for (uint32_t i = 0; i < tips; ++i) {
        const S_CLOTH_CONTACT& contact = contacts[i];
        if (contact.resolved[3] == 0.0f)
            continue;
        // The start is moved so that start plus displacement is the resolved point. With resolved
        // 12, displacement 0.5 and h = 0.1 the tip starts at 11.5 with velocity 5, and the advance
        // that follows lands it at 12, if the stretch limit allows.
        Vector4 start = sub4(contact.resolved, contact.displacement);
        start[3] = 1.0f;
        if (i + 1 < m_count)
            m_joints[i + 1].frame.row(3) = start;
        else
            *end = start;
        m_joints[i].tipVelocity = scale4(contact.displacement, g);
        m_joints[i].tipVelocity[3] = 0.0f;
    }
}

// dt must be above zero, as its reciprocal is taken. A teleport ends the step with a reset in
// place of the sub-steps.
void CPonytailObject::stepPonytail(float dt, const ClothPoseSnapshot* snapshot) {
    ClothFrameMotion motion;
    bool rebased = false;
    if (!evaluateRootMotion(&motion, dt, 1.0f / dt, snapshot, &rebased)) {
        resetPonytail(snapshot, rebased);
        return;
    }
    if (!(m_stepRate > 0.0f))
        return;
    const float t = dt + m_timeRemainder;
    // Rounds to the nearest whole number of sub-steps and carries the rest, which may be negative.
    // At a rate of 60 with dt = 0.02, m_stepRate * t runs 1.2, 1.4, 1.6: one, one, then two
    // sub-steps, with about -0.0067 carried on.
    const float whole = std::floor(m_stepRate * t + 0.5f);
    const uint32_t k = whole > 0.0f ? uint32_t(whole) : 0u;
    const float h = 1.0f / m_stepRate;
    m_timeRemainder = t - float(k) * h;
    if (k == 0)
        return;
    const bool anchored = isAnchored();
    // The end's velocity is spread over k * h, the time really simulated, not over dt.
    if (anchored && m_settings.endBone != m_rootBone)
        attachEnd(float(k) * h, snapshot);

    S_CLOTH_WORK_ARENA* arena = getArena();
    uint32_t pushes = 0;
    const auto push = [&](uint32_t bytes) {
        void* p = clothArenaPush(arena, bytes);
        // Counts only pushes that worked, so the pops at the end match even if the arena ran full
        // halfway.
        pushes += p != nullptr;
        return p;
    };
    S_CLOTH_COLLIDER* colliders = nullptr;
    S_CLOTH_CONTACT* contacts = nullptr;
    PonytailForce* forces = nullptr;
    // Held from reading the count until the shapes are built, so that both describe the same set
    // of colliders.
    lock();
    const uint32_t colliderCount = m_colliderCount;
    if (hasEnabledColliders()) {
        colliders = static_cast<S_CLOTH_COLLIDER*>(push(colliderCount * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        if (colliders != nullptr)
            contacts = static_cast<S_CLOTH_CONTACT*>(push(m_count * uint32_t(sizeof(S_CLOTH_CONTACT))));
        if (contacts != nullptr) {
            buildColliderShapes(colliderCount, colliders, float(k) * h, k, snapshot);
            // Forces and contacts share one array: within a sub-step the forces are used up before
            // collideTips writes its contacts.
            forces = reinterpret_cast<PonytailForce*>(contacts);
        }
    }
    if (forces == nullptr)
        forces = static_cast<PonytailForce*>(push(m_count * uint32_t(sizeof(PonytailForce))));
    unlock();
    auto* rows = static_cast<S_CLOTH_SOLVER_ROW*>(push(m_count * uint32_t(sizeof(S_CLOTH_SOLVER_ROW))));
    // Without room for forces and rows no sub-step runs; if only the contacts found no room, the
    // sub-steps run without collision.
    if (forces != nullptr && rows != nullptr) {
        const bool collide = contacts != nullptr;
        // The length solve's directions replace the forces, which are spent by then.
        auto* directions = reinterpret_cast<Vector4*>(forces);
        Vector4 end = getChainEnd();
        Matrix4 target = Matrix4::identity();
        if (anchored) {
            Matrix4 bone = Matrix4::identity();
            if (endBoneMatrix(snapshot, &bone))
                target = multiply(multiply(*m_endOffset, bone), m_rootInverse);
        }
        for (uint32_t s = 0; s < k; ++s) {
            bool overStretched = false;
            for (uint32_t i = 0; i < m_count; ++i)
                overStretched |= m_joints[i].currentLength > m_settings.maxStretch * m_joints[i].restLength;
            // One segment beyond maxStretch is enough to drop the forces for this sub-step. With a
            // held end all motion is cleared and the length solve alone pulls the joints together;
            // a free chain is led back to rest length from the root.
            if (overStretched && anchored) {
                for (uint32_t i = 0; i < m_count; ++i) {
                    m_joints[i].tipVelocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
                    m_joints[i].twistVelocity = 0.0f;
                }
                solvePonytailLengths(m_count, m_joints, h, rows, true, directions);
            } else if (overStretched) {
                for (uint32_t i = 0; i < m_count; ++i)
                    m_joints[i].twistVelocity = 0.0f;
                recoverPonytailStretch(m_count, m_joints, h, end);
            } else {
                m_simulatedTime += h;
                // Works on this step's copy, which evaluateRootMotion fills afresh next time. With
                // a root that does not accelerate, a decay of 0.1 leaves 0.9 of the wind after one
                // sub-step and 0.81 after two.
                if (m_settings.windDecay > 0.0f && m_settings.windDecay <= 1.0f)
                    motion.windVelocity = scale4(motion.windVelocity, 1.0f - m_settings.windDecay);
                applyExternalForces(forces, motion);
                applySideLimits(forces);
                applyChainSprings(forces, h);
                if (anchored)
                    applyEndSpring(forces, h, target);
                integrateVelocities(forces, h);
                solvePonytailLengths(m_count, m_joints, h, rows, anchored, directions);
            }
            // Comes before the tips are moved, as it may change both their start and their
            // velocity. rows is free to hold the predicted tips until projectPonytailVelocities
            // fills it anew.
            if (collide)
                collideTips(colliderCount, contacts, colliders, h, &end, reinterpret_cast<Vector4*>(rows));
            // Runs from the root outwards: storing the tip moves the next joint's root, from which
            // that joint's own advance then measures.
            for (uint32_t i = 0; i + 1 < m_count; ++i) {
                Vector4 tip = position(m_joints[i + 1].frame);
                ponytailAdvanceTip(&m_joints[i], &tip, h, m_settings.maxStretch);
                m_joints[i + 1].frame.row(3) = tip;
            }
            PonytailJoint& last = m_joints[m_count - 1];
            if (anchored) {
                ponytailAimAt(&last, end);
                ponytailTwist(&last, h * last.twistVelocity);
                refreshInverse(&last);
            } else {
                ponytailAdvanceTip(&last, &end, h, m_settings.maxStretch);
            }
            projectPonytailVelocities(m_count, m_joints, rows, anchored);
            advanceFrameMotion(&motion, h);
            ++m_substeps;
            g_ponytailSubsteps.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // The many small turns of the sub-steps let the axes drift from right angles through rounding.
    orthonormalizePonytailJoints(m_count, m_joints);
    while (pushes-- > 0)
        clothArenaPop(arena);
}

CPonytailObject* createPonytail(ClothObjectSet* set, const void* record, CModelData* modelData,
                                IModelAttachment* boneSource, CModelData* secondModelData,
                                uint32_t extraColliders, bool doubleBuffered) {
    // At least one joint is needed, because the object reads its first and last joint without a
    // check and divides by the count.
    if (record == nullptr || clothRecordWord(record, 8) == 0)
        return nullptr;
    const uint64_t head = CPonytailObject::headBytesFor(record);
    uint32_t blockSize = 0;
    void* block = CClothRecordObject::allocateBlock(kClothKindPonytail, set, record, modelData, head, extraColliders,
                                                    doubleBuffered, &blockSize);
    if (block == nullptr)
        return nullptr;
    auto* object = new (block) CPonytailObject(blockSize, uint32_t(head), set, record, modelData, boneSource,
                                               secondModelData, doubleBuffered);
    object->finishCreation();
    return object;
}

uint64_t CPonytailObject::substepsRunInProcess() { return g_ponytailSubsteps.load(std::memory_order_relaxed); }

} // namespace vxgl
