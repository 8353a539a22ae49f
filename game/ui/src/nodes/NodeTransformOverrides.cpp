// Node transform overrides and their curves, multiplied after a character model's node matrices.
#include "ui/nodes/NodeTransformOverrides.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/model/AXModelBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

namespace {

// Stores a scale, rotation and translation per model node and hands them to the model object as
// matrices applied after the pose. Setters change just the stored entries; update first advances
// the curves and then calls applyToModel, which rebuilds the whole matrix list from the map.
// Curves and entries are keyed by the same node index, so removing or clearing overrides must deal
// with both.
bool isChannel(int32_t channel) {
    return channel >= NodeTransformOverrides::kScale && channel <= NodeTransformOverrides::kTranslation;
}

} // namespace

// ---- the overrides ----

NodeTransformOverrides::NodeTransformOverrides(ambrix::AXModelBase* model) : m_model(model) {
    m_curves.setOwner(this);
}

NodeTransformOverrides::~NodeTransformOverrides() = default;

// Node indices belong to one model, so entries and curves for the previous one are dropped rather
// than applied to unrelated nodes.
void NodeTransformOverrides::setModel(ambrix::AXModelBase* model) {
    m_model = model;
    m_overrides.clear();
    m_curves.clear();
}

// Creates the entry if it is missing. Setting the translation of a new node therefore leaves its
// rotation and scale at the Override defaults.
NodeTransformOverrides::Override& NodeTransformOverrides::entry(int32_t node) { return m_overrides[node]; }

void NodeTransformOverrides::markModelTransformsDirty() {
    if (m_model != nullptr)
        m_model->m_changed = true;
}

// Negative nodes are ignored. The value reaches the model at the next applyToModel, not here.
void NodeTransformOverrides::setTranslation(int32_t node, const Vector3& translation) {
    if (node >= 0)
        entry(node).translation = translation;
}

void NodeTransformOverrides::setRotation(int32_t node, const Vector3& degrees) {
    if (node >= 0)
        entry(node).rotation = degrees;
}

void NodeTransformOverrides::setScale(int32_t node, const Vector3& scale) {
    if (node >= 0)
        entry(node).scale = scale;
}

// Restores the default in an existing entry without creating one. The entry stays in the map and a
// curve on this channel is not stopped; remove does away with both.
void NodeTransformOverrides::resetTranslation(int32_t node) {
    if (auto found = m_overrides.find(node); found != m_overrides.end())
        found->second.translation = Override().translation;
    markModelTransformsDirty();
}

void NodeTransformOverrides::resetRotation(int32_t node) {
    if (auto found = m_overrides.find(node); found != m_overrides.end())
        found->second.rotation = Override().rotation;
    markModelTransformsDirty();
}

void NodeTransformOverrides::resetScale(int32_t node) {
    if (auto found = m_overrides.find(node); found != m_overrides.end())
        found->second.scale = Override().scale;
    markModelTransformsDirty();
}

void NodeTransformOverrides::remove(int32_t node) {
    m_overrides.erase(node);
    // A curve left running would bring the entry back on the next frame.
    m_curves.removeBone(node);
    markModelTransformsDirty();
}

void NodeTransformOverrides::clear() {
    m_overrides.clear();
    m_curves.clear();
    markModelTransformsDirty();
}

// The pointer leads into m_overrides, so it must not be kept across remove, clear or setModel.
const NodeTransformOverrides::Override* NodeTransformOverrides::findOverride(int32_t node) const {
    const auto found = m_overrides.find(node);
    return found != m_overrides.end() ? &found->second : nullptr;
}

// A node without an entry reports the default, and asking does not create one.
Vector3 NodeTransformOverrides::getTranslation(int32_t node) const {
    const Override* found = findOverride(node);
    return found != nullptr ? found->translation : Override().translation;
}

Vector3 NodeTransformOverrides::getRotation(int32_t node) const {
    const Override* found = findOverride(node);
    return found != nullptr ? found->rotation : Override().rotation;
}

Vector3 NodeTransformOverrides::getScale(int32_t node) const {
    const Override* found = findOverride(node);
    return found != nullptr ? found->scale : Override().scale;
}

void NodeTransformOverrides::animate(int32_t channel, int32_t node, int32_t curveId, const Vector3& start,
                                     const Vector3& target, float duration) {
    if (node < 0 || !isChannel(channel))
        return;
    markModelTransformsDirty();
    // The target is stored at once and start goes unused. Any earlier curve on the channel is
    // stopped first, so that it cannot overwrite the target.
    if (duration <= 0.0f) {
        // A movement of no length would never be handed over: the curve stops on its first step.
        stopAnimation(channel, node);
        if (channel == NodeTransformOverrides::kScale)
            setScale(node, target);
        else if (channel == NodeTransformOverrides::kRotation)
            setRotation(node, target);
        else
            setTranslation(node, target);
        return;
    }
    m_curves.startCurve(channel, node, start, target, duration, curveId);
}

void NodeTransformOverrides::stopAnimation(int32_t channel, int32_t node) {
    if (isChannel(channel))
        m_curves.stopCurve(channel, node);
}

// Curves advance before the matrices are built, so the model gets this frame's values.
// applyToModel runs even when nothing is animating, because plain setters rely on it.
void NodeTransformOverrides::update(float dt) {
    if (isAnimating()) {
        m_curves.update(dt);
        markModelTransformsDirty();
    }
    applyToModel();
}

Matrix4 NodeTransformOverrides::overrideMatrix(const Override& override) {
    Matrix4 scaled;
    Matrix4::scale(&scaled, Matrix4::identity(), override.scale);
    Matrix4 rotated;
    // Rotation is stored in degrees and converted here: 90 becomes about 1.571. Each step builds
    // on the previous matrix, so the order scale, rotate, translate is part of the result.
    Matrix4::rotateEuler(&rotated, scaled, override.rotation * kDegToRad);
    Matrix4 moved;
    Matrix4::translate(&moved, rotated, override.translation);
    return moved;
}

void NodeTransformOverrides::applyToModel() {
    ambrix::AXClothModelObject* object = m_model != nullptr ? m_model->getCurrentModelObject() : nullptr;
    if (object == nullptr)
        return;
    // Skips the work only if the object holds no matrices either. After the last override is
    // removed the map is empty but the object still has the old list, so an empty one must go
    // through to replace it.
    if (m_overrides.empty() && object->getNodeAfterMatrices().empty())
        return;
    // M x S x R x T on the node's evaluated matrix is M x (S x R x T): the object multiplies the
    // node's matrix by it after every evaluation of the pose, so the node's children keep theirs.
    std::vector<vxgl::CModelObject::NodeAfterMatrix> list;
    list.reserve(m_overrides.size());
    for (const auto& [node, override] : m_overrides)
        if (node >= 0)
            list.push_back({uint32_t(node), overrideMatrix(override)});
    object->setNodeAfterMatrices(std::move(list));
    markModelTransformsDirty();
}
