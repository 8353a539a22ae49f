// Per-node transform overrides of a character model: for a node (bone) index an extra scale,
// rotation (Euler angles in degrees) and translation applied to the node's transform after the
// model's own animation, each of which can be moved along a curve. Event scripts use them to bend
// or shift single bones of a character on top of its motion; the character steps them once per
// frame after its model has animated.
//
// The override multiplies the node's animated local transform M (relative to its parent) into
// M x S x R x T: with row vectors a vertex passes through the node's animated transform first,
// then the scale, the rotation and the translation. The pose keeps scale, rotation and
// translation apart, so a product with shear (a non-uniform scale after a rotation) keeps the
// lengths of its axes as the scale.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Vector.h"
#include "vxgl/model/MotionData.h"

namespace ambrix {
class AXModelBase;
}

class NodeTransformOverrides;

// The curves of the overridden nodes, per node one for each channel.
class NodeTransformAnimator {
public:
    enum Channel : int32_t { kScale = 0, kRotation = 1, kTranslation = 2, kChannelCount = 3 };

    explicit NodeTransformAnimator(NodeTransformOverrides& owner) : m_owner(owner) {}

    // Loads a movement from start to target over duration seconds into the node's curve of that
    // channel (AXCurve::setCurveData: 0 linear, a curve-data id, or an easing kind after them).
    void animate(int32_t channel, int32_t node, int32_t curveId, const Vector3& start, const Vector3& target,
                 float duration);
    void stop(int32_t channel, int32_t node);
    void stopNode(int32_t node);
    void clear() { m_sets.clear(); }
    bool isAnimating() const { return !m_sets.empty(); }
    bool isAnimating(int32_t node) const { return m_sets.count(node) != 0; }
    // Every curve advances; a curve still moving writes its value through the owner's setter
    // (scale, then rotation, then translation). A node whose curves have all stopped loses its set.
    void update(float dt);

private:
    struct CurveSet {
        ambrix::AXCurve<Vector3> curves[kChannelCount];
        bool running[kChannelCount] = {false, false, false};
    };

    NodeTransformOverrides& m_owner;
    std::map<int32_t, CurveSet> m_sets;
};

class NodeTransformOverrides {
public:
    // Degrees to radians as the overrides apply them.
    static constexpr float kDegToRad = 0.017453292f;

    struct Override {
        Vector3 translation{0.0f, 0.0f, 0.0f};
        Vector3 rotation{0.0f, 0.0f, 0.0f}; // degrees
        Vector3 scale{1.0f, 1.0f, 1.0f};
    };

    explicit NodeTransformOverrides(ambrix::AXModelBase* model = nullptr);
    ~NodeTransformOverrides();
    NodeTransformOverrides(const NodeTransformOverrides&) = delete;
    NodeTransformOverrides& operator=(const NodeTransformOverrides&) = delete;

    // Takes another model and forgets every override.
    void setModel(ambrix::AXModelBase* model);
    ambrix::AXModelBase* getModel() const { return m_model; }

    // Create the node's entry (other components at their defaults) or change that component. A
    // negative node index names no node and is ignored.
    void setTranslation(int32_t node, const Vector3& translation);
    void setRotation(int32_t node, const Vector3& degrees);
    void setScale(int32_t node, const Vector3& scale);
    // Put one component of an existing entry back to its default.
    void resetTranslation(int32_t node);
    void resetRotation(int32_t node);
    void resetScale(int32_t node);
    // Erase one entry or all, with their curves.
    void remove(int32_t node);
    void clear();

    // The component, or its default (zero; unit scale) when the node has no entry.
    Vector3 getTranslation(int32_t node) const;
    Vector3 getRotation(int32_t node) const;
    Vector3 getScale(int32_t node) const;
    const Override* findOverride(int32_t node) const;
    bool empty() const { return m_overrides.empty(); }

    // Moves one channel (NodeTransformAnimator::Channel) of a node from start to target over
    // duration seconds; a duration of 0 or less sets the target at once. Nothing for a negative
    // node or a channel outside 0..2.
    void animate(int32_t channel, int32_t node, int32_t curveId, const Vector3& start, const Vector3& target,
                 float duration);
    void stopAnimation(int32_t channel, int32_t node);
    bool isAnimating() const { return m_animator->isAnimating(); }

    // One frame, after the model animated: the curves step, then the overrides are applied to
    // the model's pose. A pose the motion did not compute again since the last frame is taken
    // back to its unadjusted values first, so overrides never add up; with no entries left the
    // unadjusted pose is put back once.
    void update(float dt);

    // The node record with the override multiplied in (M x S x R x T).
    static vxgl::S_POSE_BONE applyOverride(const vxgl::S_POSE_BONE& bone, const Override& override);

private:
    Override& entry(int32_t node);
    void markChanged();
    void applyToModel();

    ambrix::AXModelBase* m_model = nullptr;
    std::map<int32_t, Override> m_overrides;
    std::unique_ptr<NodeTransformAnimator> m_animator;
    // The pose as the motion left it, and as the overrides last wrote it.
    std::vector<vxgl::S_POSE_BONE> m_basePose;
    std::vector<vxgl::S_POSE_BONE> m_writtenPose;
};
