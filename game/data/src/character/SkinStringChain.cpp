// The pendulum step of a skin-string chain and its collision push-out.
#include "data/character/SkinStringChain.h"

#include <algorithm>
#include <cmath>

#include "data/character/SkinStringController.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Simulates a chain of bones as linked pendulums and writes the result into the model's bone
// matrices. create() gathers the collision shapes and the run of joints; update() then walks from
// head to tail, predicting where each child wants to go, pushing that point out of the shapes and
// turning the parent towards it. Positions and velocities are carried from one step to the next in
// the joints. Matrices act on row vectors, so in a product the left factor is applied first. The
// shapes are borrowed from the groups given to create(), and the chain must be rebuilt when those
// are replaced.
Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    Matrix4::multiply(&out, a, b);
    return out;
}

// (p, 1) x m.
Vector3 transformPoint(const Matrix4& m, const Vector3& p) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, Vector4::fromPoint(p));
    return Vector3(out[0], out[1], out[2]);
}

// The shape's own rotation, then its offset in the bone's frame.
Matrix4 shapeLocalMatrix(const SkinStringShape& shape) {
    Matrix4 offset, turn;
    Matrix4::makeTranslation(&offset, Vector3(shape.position[0], shape.position[1], shape.position[2]));
    Matrix4::setEulerAngles(&turn, Vector3(shape.rotation[0], shape.rotation[1], shape.rotation[2]));
    return product(turn, offset);
}

} // namespace

// On an unusable model or bone run the chain comes back without joints. boneMatrices() then
// returns null, which turns the pose and update methods into no-ops.
SkinStringChain SkinStringChain::create(SkinStringController* owner, const SkinStringParam& param,
                                        const SkinStringGroups& groups) {
    SkinStringChain chain;
    chain.m_owner = owner;
    chain.m_param = param;
    vxgl::CModelObject* model = owner != nullptr ? owner->getModelObject() : nullptr;
    if (model == nullptr)
        return chain;
    for (const int32_t group : param.collisionGroups) {
        if (group < 0)
            continue;
        const auto found = groups.find(group);
        if (found == groups.end())
            continue;
        for (const SkinStringShape* shape : found->second) {
            if (shape != nullptr && model->hasBone(shape->bone)) {
                chain.m_shapes.push_back(shape);
                // Runs parallel to m_shapes, index for index, so the two must be filled together.
                // Storing the matrix avoids rebuilding it for each joint in each step.
                chain.m_shapeLocals.push_back(shapeLocalMatrix(*shape));
            }
        }
    }
    // Bone indices come from the data files: the whole run must lie inside the model.
    if (param.headBone < 0 || param.tailBone < param.headBone || !model->hasBone(param.tailBone))
        return chain;
    const Matrix4* bones = model->getBoneMatrices();
    // Both ends count: head 5 and tail 8 give four joints on bones 5, 6, 7 and 8. The chain relies
    // on its bones having consecutive indices.
    chain.m_joints.resize(size_t(param.tailBone - param.headBone) + 1);
    for (size_t k = 0; k < chain.m_joints.size(); ++k) {
        SkinStringJoint& joint = chain.m_joints[k];
        joint.bone = param.headBone + int32_t(k);
        joint.rest = bones[joint.bone];
    }
    return chain;
}

// Asks the owner again on each call instead of keeping a pointer. Joints are in rising bone order,
// so testing the last one covers the whole run.
Matrix4* SkinStringChain::boneMatrices() const {
    vxgl::CModelObject* model = m_owner != nullptr ? m_owner->getModelObject() : nullptr;
    if (model == nullptr || m_joints.empty() || !model->hasBone(m_joints.back().bone))
        return nullptr;
    return model->getBoneMatrices();
}

void SkinStringChain::resetPose() {
    const Matrix4* bones = boneMatrices();
    if (bones == nullptr)
        return;
    for (SkinStringJoint& joint : m_joints) {
        joint.position = bones[joint.bone].translation();
        joint.current = joint.rest;
    }
}

// With copyMatrices the current matrices are taken over and the motion state is kept. Without it
// the chain comes to rest where the bones are now, so no old speed carries into the next step.
void SkinStringChain::syncToBones(bool copyMatrices) {
    const Matrix4* bones = boneMatrices();
    if (bones == nullptr)
        return;
    for (SkinStringJoint& joint : m_joints) {
        if (copyMatrices) {
            joint.current = bones[joint.bone];
        } else {
            joint.velocity.zero();
            joint.position = bones[joint.bone].translation();
        }
    }
}

Vector3 SkinStringChain::force(const Vector3& wind) const {
    const float noise = m_param.windNoisy;
    const float draw = float(randRaw() % kWindNoiseSteps) / float(kWindNoiseSteps);
    // windNoisy sets how much of the wind is random: at 0.4 and a draw of 0.5 the factor is 0.6 +
    // 0.2 = 0.8. At 0 the wind is steady. update() calls this once per joint, so neighbours get
    // different draws.
    return Vector3(0.0f, kGravity, 0.0f) * m_param.weight + wind * ((1.0f - noise + noise * draw) * m_param.windScale);
}

void SkinStringChain::update(float dt) {
    if (!m_enabled)
        return;
    Matrix4* bones = boneMatrices();
    if (bones == nullptr)
        return;
    const Vector3 wind = m_owner->getWind();
    // q is the frame of the joint being solved. The head's comes from the model as it stands,
    // which ties the chain to the animated body.
    Matrix4 q = bones[m_joints[0].bone];
    m_joints[0].position = q.translation();
    // Share of the way back to rest in this step: resetPower 6 at dt 0.1 gives 0.6, so the target
    // is 40 percent simulated and 60 percent rest.
    const float reset = std::clamp(dt * m_param.resetPower, 0.0f, 1.0f);

    for (size_t i = 0; i + 1 < m_joints.size(); ++i) {
        SkinStringJoint& joint = m_joints[i];
        const SkinStringJoint& child = m_joints[i + 1];
        const Vector3 f = force(wind);
        // Half the force times dt squared plus the scaled velocity times dt. The child's position
        // and velocity are still those of the previous step, since they are renewed only after the
        // whole chain is posed.
        Vector3 candidate = child.position + (f * (0.5f * dt) + child.velocity * m_param.speedScale) * dt;
        for (size_t s = 0; s < m_shapes.size(); ++s)
            candidate = collideWith(candidate, *m_shapes[s], m_shapeLocals[s], dt);

        // The child's wanted and rest offsets in this joint's frame.
        Quaternion turn(0.0f, 0.0f, 0.0f, 1.0f);
        Matrix4 inverse;
        // If the frame cannot be inverted, turn stays the identity and the joint keeps its unbent
        // direction.
        if (Matrix4::inverse(&inverse, q)) {
            const Vector3 rest = child.rest.translation();
            const Vector3 wanted = transformPoint(inverse, candidate) * (1.0f - reset) + rest * reset;
            // Vectors this short have no dependable direction, and normalizing them could divide
            // by zero.
            if (wanted.length() >= kBendLengthThreshold && rest.length() >= kBendLengthThreshold) {
                Vector3 a = wanted;
                a.normalize();
                Vector3 b = rest;
                b.normalize();
                const float angle = std::acos(Vector3::dotClamped(b, a)) * kRadToDeg;
                if (angle > 0.0f && angle > m_param.maxAngle) {
                    // Bend no further than the limit: a chord step from the rest direction.
                    const float t = std::clamp(m_param.maxAngle / angle, 0.0f, 1.0f);
                    // Opposite directions can cancel out: at 180 degrees with a limit of 90, t is
                    // 0.5 and the sum is zero. The length test then falls back to the rest
                    // direction.
                    a = a * t + b * (1.0f - t);
                    if (a.length() >= kBendLengthThreshold)
                        a.normalize();
                    else
                        a = b;
                }
                Quaternion::fromArc(&turn, b, a);
            }
        }
        Matrix4 rotation;
        Quaternion::toMatrix(&rotation, turn);
        q = product(rotation, q);
        bones[joint.bone] = q;
        joint.current = product(rotation, joint.rest);
        // Steps to the child's frame, so the turns of all joints above it are carried down the
        // chain.
        q = product(child.rest, q);
    }
    bones[m_joints.back().bone] = q;

    // The bones are posed by now; only the velocities need a division by dt.
    if (dt <= 0.0f)
        return;
    const float limit = std::max(m_param.limitSpeed, 0.0f);
    for (SkinStringJoint& joint : m_joints) {
        const Vector3 p = bones[joint.bone].translation();
        // Measured from the posed bones, not from the candidate, so bend limits and collisions
        // also take speed away. The head was set to its bone position above and gets zero.
        Vector3 v = (p - joint.position) * (1.0f / dt);
        const float speed = v.length();
        // Passing this test means speed is above zero, so the division is defined. A limit of 0 or
        // less stops all motion.
        if (speed > limit)
            v = v * (limit / speed);
        joint.velocity = v;
        joint.position = p;
    }
}

Vector3 SkinStringChain::collide(const Vector3& candidate, const SkinStringShape& shape, float dt) const {
    return collideWith(candidate, shape, shapeLocalMatrix(shape), dt);
}

Vector3 SkinStringChain::collideWith(const Vector3& candidate, const SkinStringShape& shape, const Matrix4& shapeLocal,
                                     float dt) const {
    vxgl::CModelObject* model = m_owner != nullptr ? m_owner->getModelObject() : nullptr;
    if (model == nullptr || !model->hasBone(shape.bone))
        return candidate;
    // Uses the live bone matrices, so a shape on a bone already posed in this step collides at its
    // new place.
    const Matrix4 frame = product(shapeLocal, model->getBoneMatrices()[shape.bone]);
    if (shape.kind != SkinStringShape::kPlane)
        return collideEllipsoid(candidate, shape, frame);

    // The plane faces along the frame's Y axis, read from the second row.
    const Vector3 normal(frame.at(1, 0), frame.at(1, 1), frame.at(1, 2));
    const float height = Vector3::dot(candidate - frame.translation(), normal);
    if (height > 0.0f)
        return candidate;
    // height is zero or negative here, so subtracting moves the point along the normal. At height
    // -2 with a rate product of 0.25 it rises by 0.5; the cap at 1 keeps it from overshooting the
    // surface.
    return candidate - normal * (height * std::min(dt * kPlaneCorrectionRate, 1.0f));
}

Vector3 SkinStringChain::collideEllipsoid(const Vector3& candidate, const SkinStringShape& shape,
                                          const Matrix4& frame) const {
    const float* r = shape.radius;
    // A flat or unset radius would divide by zero: such shapes do not collide.
    if (!(r[0] > 0.0f && r[1] > 0.0f && r[2] > 0.0f))
        return candidate;
    Matrix4 inverse;
    if (!Matrix4::inverse(&inverse, frame))
        return candidate;
    const Vector3 local = transformPoint(inverse, candidate);
    // Dividing by the radii turns the ellipsoid into a unit sphere. With radii 2, 1, 1 the local
    // point 1, 0, 0 becomes 0.5, 0, 0, lies inside, and is moved out to 2, 0, 0.
    Vector3 unit(local[0] / r[0], local[1] / r[1], local[2] / r[2]);
    const float length = unit.length();
    if (length >= 1.0f)
        return candidate;
    // At the very centre there is no nearest way out: leave along the shape's Y axis.
    const Vector3 direction = length > 0.0f ? unit * (1.0f / length) : Vector3(0.0f, 1.0f, 0.0f);
    return transformPoint(frame, Vector3(direction[0] * r[0], direction[1] * r[1], direction[2] * r[2]));
}
