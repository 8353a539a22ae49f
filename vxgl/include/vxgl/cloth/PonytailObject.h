// The hair chain (a ponytail, braid, ribbon or strap): one chain of bones hanging from a root bone,
// each bone a short rigid segment with an elliptical cross-section. Per segment the object keeps a
// frame in the root bone's space (x along the segment, position its root end), the velocity of its
// tip and a twist velocity. A frame runs fixed sub-steps: the frame's motion, turbulent wind and
// drag across the segments, side limits for the first segment, bend and twist springs against the
// rest pose (and an end spring when the chain's far end hangs on another bone) act on the tips;
// velocities are integrated implicitly where damping is involved; a linear solve along the chain
// keeps every segment at its rest length; the tips collide, move, and lose any velocity along
// their segments. Resets build the rest pose, push the tips out of the colliders and pre-roll.
//
// After each frame every segment's frame times the root bone's matrix becomes its bone's matrix
// (the set writes them, as for every object that drives bones).
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothRecordObject.h"

namespace vxgl {

struct S_CLOTH_COLLIDER;
struct S_CLOTH_CONTACT;
struct S_CLOTH_SOLVER_ROW;

// The tuning of a ponytail record, as its head holds it.
struct PonytailSettings {
    int32_t endBone; // -1: the far end is free
    uint32_t jointCount;
    float gravityScale;
    float drag;
    float sideLimitStiffness;
    float twistStiffness;
    float bendStiffnessY;
    float bendStiffnessZ;
    float maxStretch;
    float slideFactor;
    float stepRate;
    uint8_t stepMultiplier;
    uint8_t keepRestBends;
    uint8_t verletByte;
    uint8_t sideLimitMask;
    float prerollTime;
    float prerollStep;
    float windNoiseAmplitude;
    float windNoiseFrequency; // per cent
    float windDecay;
};
PonytailSettings readPonytailSettings(const void* record);

// One segment of the chain.
struct PonytailJoint {
    Matrix4 frame;        // in the root bone's space: x towards the tip, position the root end
    Matrix4 frameInverse; // rigid inverse of frame
    Vector4 tipVelocity;
    float restLength;
    float radiusY, radiusZ;
    float currentLength;
    float stiffness[4];   // twist, bend about y, bend about z, 1
    float damping[4];     // likewise
    float dampingRate[4]; // twist, bend about y, bend about z, twist drag
    float twistVelocity;
    float inverseMass;
    float inverseInertia;
    int32_t bone;
};
static_assert(sizeof(PonytailJoint) % 16 == 0);

// A sphere the first segment's tip keeps out of (one per selected side).
struct PonytailSideLimit {
    Vector4 centre;
    uint32_t joint;
    float stiffness;
    float damping;
    float radius;
};
static_assert(sizeof(PonytailSideLimit) == 32);

// What a sub-step accumulates per segment: a force on its tip and a torque about its axis.
struct PonytailForce {
    Vector4 force;
    float torque;
    float unused[3];
};
static_assert(sizeof(PonytailForce) == 32);

// ---- joint frame operations ----
// Turns the axes so that x points at the target (shortest arc); currentLength = the distance (at
// least 1e-6); the position stays; frameInverse is left to the caller.
void ponytailAimAt(PonytailJoint* joint, const Vector4& target);
// Aims at the target, refreshes the inverse and sets the tip velocity to the way from the old tip
// to the target over t.
void ponytailAimAtWithVelocity(PonytailJoint* joint, const Vector4& target, float t);
// Moves the tip by dt x tipVelocity (no farther than stretch x restLength from the root end),
// aims and twists the joint at it and refreshes the inverse.
void ponytailAdvanceTip(PonytailJoint* joint, Vector4* tip, float dt, float stretch);
// Rotates y and z about x by angle.
void ponytailTwist(PonytailJoint* joint, float angle);
void orthonormalizePonytailJoints(uint32_t n, PonytailJoint* joints);
// The tip of the joint: position + currentLength x the x axis.
Vector4 ponytailTip(const PonytailJoint& joint);

// ---- what both hair chain classes share ----
// The rest transform of a model bone relative to its parent (bit 31: the second model's
// skeleton), identity for a bone the model lacks.
Matrix4 ponytailRestLocal(const CModelData* modelData, const CModelData* secondModelData, int32_t bone);
// The radius floors of a chain: the mean half-widths along y and z, each at least 1, halved.
void ponytailRadiusFloors(const S_PONYTAIL_JOINT* entries, uint32_t n, float* floorY, float* floorZ);
// The chain end's frame relative to the end bone in the rest pose (on the root bone: the last
// segment's frame), moved to the segment's tip.
Matrix4 ponytailEndOffset(const Matrix4& lastFrame, float lastRestLength, int32_t endBone, int32_t rootBone,
                          IModelAttachment* boneSource);
// The reset's push-out: every segment's root end after the first is pushed out along its y axis
// and the segment before it re-aimed; a free chain's end (rest length along the last segment)
// likewise; the last segment is aimed at that end. jointAt(i) answers segment i.
void pushPonytailRootsOut(uint32_t n, PonytailJoint* (*jointAt)(void*, uint32_t), void* chain, bool anchored,
                          uint32_t colliderCount, S_CLOTH_COLLIDER* colliders);

// ---- sub-step solver pieces (g = 1 / h, 0 for h <= 0) ----
// Bending torque (about y and z) and twist torque of a joint for a relative rotation R, relative
// tip velocity v and relative twist velocity a.
void ponytailBendTwistSpring(const PonytailJoint& joint, const Matrix4& relative, const Vector4& velocity,
                             float twistVelocity, float h, Vector4* torque, float* twist);
// Tip velocities that bring every segment's predicted length to its rest length over h (first
// order); false, with nothing changed, when the chain is folded so that the solve has no pivot.
bool solvePonytailLengths(uint32_t n, PonytailJoint* joints, float h, S_CLOTH_SOLVER_ROW* rows, bool anchored,
                          Vector4* directions);
// Removes every segment's relative tip velocity along its axis (a single free segment keeps its
// outward motion).
void projectPonytailVelocities(uint32_t n, PonytailJoint* joints, S_CLOTH_SOLVER_ROW* rows, bool anchored);
// Tip velocities that put every tip back at rest distance from the previous one in one sub-step
// (free chains).
void recoverPonytailStretch(uint32_t n, PonytailJoint* joints, float h, const Vector4& end);

class CPonytailObject : public CClothRecordObject {
public:
    // The block: the object head, the joints, the rest-relative matrices (keepRestBends, more than
    // one joint), the end offset (anchored end), the side limits, the bone frames, the colliders.
    CPonytailObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                    CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                    bool doubleBuffered);

    void updateVariantSkipMask() override;
    void stepFrame(float dt, const ClothPoseSnapshot* snapshot) override { update(dt, snapshot); }
    void restartRoot() override { restartPonytailRoot(nullptr); }
    uint32_t arenaNeed() const override;

    void update(float dt, const ClothPoseSnapshot* snapshot);
    void stepPonytail(float dt, const ClothPoseSnapshot* snapshot);
    void resetPonytail(const ClothPoseSnapshot* snapshot, bool scaledPreroll);
    // Root captured again; every tip and twist velocity zero.
    void restartPonytailRoot(const ClothPoseSnapshot* snapshot);
    // Re-aims the last segment at the anchored end's target (with a velocity over dt > 0).
    void attachEnd(float dt, const ClothPoseSnapshot* snapshot);

    uint32_t getJointCount() const { return m_count; }
    PonytailJoint* getJoints() const { return m_joints; }
    const PonytailSettings& getSettings() const { return m_settings; }
    uint32_t getSideLimitCount() const { return m_sideLimitCount; }
    const PonytailSideLimit* getSideLimits() const { return m_sideLimits; }
    const Matrix4* getRestRelative() const { return m_restRelative; }
    const Matrix4* getEndOffset() const { return m_endOffset; }
    bool isAnchored() const { return m_endOffset != nullptr; }
    float getStepRate() const { return m_stepRate; }
    float getTimeRemainder() const { return m_timeRemainder; }
    float getSimulatedTime() const { return m_simulatedTime; }
    // The chain's end: the last segment's tip.
    Vector4 getChainEnd() const { return ponytailTip(m_joints[m_count - 1]); }
    // Sub-steps run so far (pre-roll included).
    uint64_t getSubstepCount() const { return m_substeps; }
    // Sub-steps run by every ponytail of the process so far.
    static uint64_t substepsRunInProcess();

    static uint64_t headBytesFor(const void* record);

private:
    void applyExternalForces(PonytailForce* forces, const ClothFrameMotion& motion) const;
    void applySideLimits(PonytailForce* forces) const;
    void applyChainSprings(PonytailForce* forces, float h) const;
    void applyEndSpring(PonytailForce* forces, float h, const Matrix4& target) const;
    void integrateVelocities(const PonytailForce* forces, float h);
    void collideTips(uint32_t colliderCount, S_CLOTH_CONTACT* contacts, S_CLOTH_COLLIDER* colliders, float h,
                     Vector4* end, Vector4* predicted);
    void setRestPose();
    bool endBoneMatrix(const ClothPoseSnapshot* snapshot, Matrix4* out) const;
    Vector4 endTarget(const ClothPoseSnapshot* snapshot) const;
    void checkEndAcceleration(const Vector4& acceleration);
    void publishFrames();

    PonytailSettings m_settings;
    uint32_t m_count;
    float m_stepRate;
    float m_timeRemainder = 0.0f;
    float m_dragCoefficient;
    uint32_t m_sideLimitCount = 0;
    PonytailJoint* m_joints;
    PonytailSideLimit* m_sideLimits;
    Matrix4* m_restRelative = nullptr;
    Matrix4* m_endOffset = nullptr;
    Matrix4 m_rootRestInverse;
    float m_simulatedTime = 0.0f;
    uint64_t m_substeps = 0;
};

// One object for a ponytail record; null when no block can be had.
CPonytailObject* createPonytail(ClothObjectSet* set, const void* record, CModelData* modelData,
                                IModelAttachment* boneSource, CModelData* secondModelData,
                                uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
