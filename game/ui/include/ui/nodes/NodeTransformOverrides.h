// Per-node transform overrides of a character model: for a node (bone) index an extra scale,
// rotation (Euler angles in degrees) and translation applied to the node's transform after the
// model's own animation, each of which can be moved along a curve. Event scripts use them to bend
// or shift single bones of a character on top of its motion; the character steps them once per
// frame after its model has animated.
//
// The override turns the node's animated matrix M into M x S x R x T: with row vectors a vertex
// passes through the node's animated matrix first, then the scale, the rotation and the
// translation. Only that node's matrix changes; its children are placed from the node's matrix
// before the override.
//
// The curves are the character's bone curve table (one per character, held inside these
// overrides and so in the character's own block), whose owner these overrides are: every value a
// playing curve hands over replaces that part of the node's override.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ambrix/curve/BoneCurveTable.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXModelBase;
}

class NodeTransformOverrides : public BoneCurveTable::Owner {
public:
    // The channels a curve moves, as the bone curve table numbers them.
    enum Channel : int32_t {
        kScale = BoneCurveTable::PART_SCALE,
        kRotation = BoneCurveTable::PART_ROTATION,
        kTranslation = BoneCurveTable::PART_POSITION,
    };

    // Degrees to radians as the overrides apply them.
    static constexpr float kDegToRad = 0.017453292f;

    struct Override {
        Vector3 translation{0.0f, 0.0f, 0.0f};
        Vector3 rotation{0.0f, 0.0f, 0.0f}; // degrees
        Vector3 scale{1.0f, 1.0f, 1.0f};
    };

    explicit NodeTransformOverrides(ambrix::AXModelBase* model = nullptr);
    ~NodeTransformOverrides() override;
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

    // Moves one channel of a node from start to target over duration seconds
    // (AXCurve::setCurveData: 0 linear, a curve-data id, or an easing kind after them); a duration
    // of 0 or less sets the target at once, which a curve of no length would never hand over.
    // Nothing for a negative node or a channel outside 0..2.
    void animate(int32_t channel, int32_t node, int32_t curveId, const Vector3& start, const Vector3& target,
                 float duration);
    void stopAnimation(int32_t channel, int32_t node);
    bool isAnimating() const { return m_curves.count() > 0; }
    const BoneCurveTable& getCurves() const { return m_curves; }

    // What the curve table hands over: the part of the node's override, replaced.
    void setBoneScale(int32_t bone, const Vector3& scale) override { setScale(bone, scale); }
    void setBoneRotation(int32_t bone, const Vector3& degrees) override { setRotation(bone, degrees); }
    void setBonePosition(int32_t bone, const Vector3& position) override { setTranslation(bone, position); }

    // One frame, after the model animated: the curves step, then the overrides are handed to the
    // model's current object, which multiplies them after the node matrices at every evaluation
    // of the pose; with no entries left the object's list is emptied once.
    void update(float dt);

    // S x R x T of an override (the rotation in degrees).
    static Matrix4 overrideMatrix(const Override& override);

private:
    Override& entry(int32_t node);
    // Sets the model's flag that its bone transforms changed; called whenever the overrides are
    // handed to the model or reset.
    void markModelTransformsDirty();
    void applyToModel();

    ambrix::AXModelBase* m_model = nullptr;
    std::map<int32_t, Override> m_overrides;
    BoneCurveTable m_curves;
};
