// One swinging strand of a character's model (hair, a ribbon, a tail): the consecutive bones
// from a parameter record's head bone to its tail bone, moved as a light pendulum chain. Each
// step predicts where every child joint swings under gravity, wind and its own velocity, pushes
// that point out of the character's collision shapes, pulls it back toward the rest pose, limits
// the bend per joint, and rewrites the model's bone matrices so that each bone points at its
// child's new place.
//
// Matrices follow Matrix4's row-vector convention: a bone's world matrix is its local matrix
// times its parent's world matrix, and a shape's matrix is its own rotation, then its offset,
// then its bone's world matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "data/character/SkinStringXml.h"
#include "vxgl/math/Matrix4.h"

class SkinStringController;

struct SkinStringJoint {
    // The bone's bind-pose matrix relative to its parent, taken when the chain was made; its
    // translation is the joint's rest offset from its parent.
    Matrix4 rest = Matrix4::identity();
    // The rest matrix with the joint's last rotation, or the bone's matrix (syncToBones).
    Matrix4 current = Matrix4::identity();
    int32_t bone = 0;
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    // World position after the last step.
    Vector3 position{0.0f, 0.0f, 0.0f};
};

class SkinStringChain {
public:
    static constexpr float kGravity = -9.8f;             // along Y, per second squared
    static constexpr float kBendLengthThreshold = 0.001f;  // shorter offsets are not turned
    static constexpr float kPlaneCorrectionRate = 10.0f;   // share of a plane's depth per second, capped at 1
    static constexpr int kWindNoiseSteps = 10;             // the random draw is rand mod 10, over 10

    // One joint per bone from param's head bone to its tail bone, each with the owner's model's
    // current matrix of that bone as its rest matrix (the owner has just reset the bind pose),
    // and the shapes of param's collision groups 0 to 4 in that order. A chain whose bones the
    // model does not all have gets no joints; shapes on bones the model lacks are left out.
    static SkinStringChain create(SkinStringController* owner, const SkinStringParam& param,
                                  const SkinStringGroups& groups);

    // Every joint takes its bone's current world position; current matrices go back to rest.
    void resetPose();
    // One simulation step of dt seconds; nothing when disabled or without joints.
    void update(float dt);
    // For a disabled chain, so that it starts from the animated pose when enabled again: with
    // copyMatrices the current matrices take the bones' matrices, without it the joints stop
    // and take their bones' positions.
    void syncToBones(bool copyMatrices);
    // The candidate point pushed out of the shape: radially onto an ellipsoid's surface, or part
    // of the way up out of a plane. A shape with a radius of 0 or less, or on a bone the model
    // lacks, leaves the point where it is.
    Vector3 collide(const Vector3& candidate, const SkinStringShape& shape, float dt) const;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const std::vector<SkinStringJoint>& getJoints() const { return m_joints; }
    const std::vector<const SkinStringShape*>& getShapes() const { return m_shapes; }
    const SkinStringParam& getParam() const { return m_param; }

private:
    // The owner's model's bone matrices when every joint's bone exists; null otherwise.
    Matrix4* boneMatrices() const;
    Vector3 force(const Vector3& wind) const;
    // collide with the shape's own rotation and offset (shapeLocal) already composed.
    Vector3 collideWith(const Vector3& candidate, const SkinStringShape& shape, const Matrix4& shapeLocal,
                        float dt) const;
    Vector3 collideEllipsoid(const Vector3& candidate, const SkinStringShape& shape, const Matrix4& frame) const;

    SkinStringController* m_owner = nullptr;
    std::vector<SkinStringJoint> m_joints;
    SkinStringParam m_param;
    std::vector<const SkinStringShape*> m_shapes;
    // Each shape's rotation then offset, composed once: only the bone's matrix moves.
    std::vector<Matrix4> m_shapeLocals;
    bool m_enabled = true;
};
