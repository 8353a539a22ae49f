// Node transform overrides and their curves, multiplied into a character model's pose.
#include "ui/nodes/NodeTransformOverrides.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/model/AXModelBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

namespace {

bool samePose(const std::vector<vxgl::S_POSE_BONE>& a, const std::vector<vxgl::S_POSE_BONE>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

bool isChannel(int32_t channel) {
    return channel >= NodeTransformOverrides::kScale && channel <= NodeTransformOverrides::kTranslation;
}

} // namespace

// ---- the overrides ----

NodeTransformOverrides::NodeTransformOverrides(ambrix::AXModelBase* model) : m_model(model) {
    m_curves.setOwner(this);
}

NodeTransformOverrides::~NodeTransformOverrides() = default;

void NodeTransformOverrides::setModel(ambrix::AXModelBase* model) {
    m_model = model;
    m_overrides.clear();
    m_curves.clear();
    m_basePose.clear();
    m_writtenPose.clear();
}

NodeTransformOverrides::Override& NodeTransformOverrides::entry(int32_t node) { return m_overrides[node]; }

void NodeTransformOverrides::markModelTransformsDirty() {
    if (m_model != nullptr)
        m_model->m_changed = true;
}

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

const NodeTransformOverrides::Override* NodeTransformOverrides::findOverride(int32_t node) const {
    const auto found = m_overrides.find(node);
    return found != m_overrides.end() ? &found->second : nullptr;
}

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

void NodeTransformOverrides::update(float dt) {
    if (isAnimating()) {
        m_curves.update(dt);
        markModelTransformsDirty();
    }
    applyToModel();
}

vxgl::S_POSE_BONE NodeTransformOverrides::applyOverride(const vxgl::S_POSE_BONE& bone, const Override& override) {
    Matrix4 local;
    Matrix4::composeScaleRotationTranslation(&local, Vector3(bone.scale[0], bone.scale[1], bone.scale[2]),
                                             bone.rotation,
                                             Vector3(bone.translation[0], bone.translation[1], bone.translation[2]));
    Matrix4 scaled;
    Matrix4::scale(&scaled, local, override.scale);
    Matrix4 rotated;
    Matrix4::rotateEuler(&rotated, scaled, override.rotation * kDegToRad);
    Matrix4 moved;
    Matrix4::translate(&moved, rotated, override.translation);

    // Back into scale, rotation and translation: the axis lengths, the rotation of the
    // normalised axes and the last row.
    vxgl::S_POSE_BONE out = bone;
    Matrix4 axes = moved;
    for (int row = 0; row < 3; ++row) {
        const float length =
            std::sqrt(moved.at(row, 0) * moved.at(row, 0) + moved.at(row, 1) * moved.at(row, 1) + moved.at(row, 2) * moved.at(row, 2));
        out.scale[row] = length;
        if (length > 0.0f)
            for (int column = 0; column < 3; ++column)
                axes.at(row, column) = moved.at(row, column) / length;
    }
    Quaternion::fromRotationMatrix(&out.rotation, axes);
    for (int column = 0; column < 3; ++column)
        out.translation[column] = moved.at(3, column);
    return out;
}

void NodeTransformOverrides::applyToModel() {
    ambrix::AXClothModelObject* object = m_model != nullptr ? m_model->getCurrentModelObject() : nullptr;
    if (object == nullptr)
        return;
    if (m_overrides.empty() && m_writtenPose.empty())
        return;
    const std::vector<vxgl::S_POSE_BONE>& current = object->getPose();
    // The object takes a record for every bone of its skeleton; a pose not made yet is left alone.
    if (current.size() != object->getBindPose().size())
        return;
    // A pose the overrides wrote and the motion left alone goes back to what it was before.
    if (!samePose(current, m_writtenPose))
        m_basePose = current;
    if (m_overrides.empty()) {
        object->applyPose(m_basePose.data());
        m_writtenPose.clear();
        m_basePose.clear();
        return;
    }
    m_writtenPose = m_basePose;
    for (const auto& [node, override] : m_overrides)
        if (node >= 0 && size_t(node) < m_writtenPose.size())
            m_writtenPose[size_t(node)] = applyOverride(m_basePose[size_t(node)], override);
    object->applyPose(m_writtenPose.data());
    markModelTransformsDirty();
}
