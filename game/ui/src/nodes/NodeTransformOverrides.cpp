// Node transform overrides and their curves, multiplied into a character model's pose.
#include "ui/nodes/NodeTransformOverrides.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ambrix/curve/Easing.h"
#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/model/AXModelBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

namespace {

bool samePose(const std::vector<vxgl::S_POSE_BONE>& a, const std::vector<vxgl::S_POSE_BONE>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

bool isChannel(int32_t channel) {
    return channel >= NodeTransformAnimator::kScale && channel < NodeTransformAnimator::kChannelCount;
}

// An eased movement that arrived is over at once rather than one frame later.
bool isRunning(const ambrix::AXCurve<Vector3>& curve) {
    return curve.isPlaying() && !(isEasingKind(curve.getKind()) && curve.getFactor() >= 1.0f);
}

} // namespace

// ---- the animator ----

void NodeTransformAnimator::animate(int32_t channel, int32_t node, int32_t curveId, const Vector3& start,
                                    const Vector3& target, float duration) {
    if (!isChannel(channel) || node < 0)
        return;
    CurveSet& set = m_sets[node];
    set.curves[channel].setCurveData(curveId, start, target, duration);
    set.running[channel] = set.curves[channel].isPlaying();
    if (!set.running[0] && !set.running[1] && !set.running[2])
        m_sets.erase(node);
}

void NodeTransformAnimator::stop(int32_t channel, int32_t node) {
    auto found = m_sets.find(node);
    if (found == m_sets.end() || !isChannel(channel))
        return;
    found->second.curves[channel] = ambrix::AXCurve<Vector3>();
    found->second.running[channel] = false;
    const bool* running = found->second.running;
    if (!running[0] && !running[1] && !running[2])
        m_sets.erase(found);
}

void NodeTransformAnimator::stopNode(int32_t node) { m_sets.erase(node); }

void NodeTransformAnimator::update(float dt) {
    for (auto it = m_sets.begin(); it != m_sets.end();) {
        const int32_t node = it->first;
        CurveSet& set = it->second;
        for (int32_t channel = 0; channel < kChannelCount; ++channel) {
            if (!set.running[channel])
                continue;
            ambrix::AXCurve<Vector3>& curve = set.curves[channel];
            curve.update(dt);
            // The value of the last step is the target: a curve ends where it was sent.
            const Vector3 value = curve.isPlaying() ? curve.getValue() : curve.getTarget();
            if (channel == kScale)
                m_owner.setScale(node, value);
            else if (channel == kRotation)
                m_owner.setRotation(node, value);
            else
                m_owner.setTranslation(node, value);
            set.running[channel] = isRunning(curve);
        }
        if (!set.running[0] && !set.running[1] && !set.running[2])
            it = m_sets.erase(it);
        else
            ++it;
    }
}

// ---- the overrides ----

NodeTransformOverrides::NodeTransformOverrides(ambrix::AXModelBase* model)
    : m_model(model), m_animator(std::make_unique<NodeTransformAnimator>(*this)) {}

NodeTransformOverrides::~NodeTransformOverrides() = default;

void NodeTransformOverrides::setModel(ambrix::AXModelBase* model) {
    m_model = model;
    m_overrides.clear();
    m_animator->clear();
    m_basePose.clear();
    m_writtenPose.clear();
}

NodeTransformOverrides::Override& NodeTransformOverrides::entry(int32_t node) { return m_overrides[node]; }

void NodeTransformOverrides::markChanged() {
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
    markChanged();
}

void NodeTransformOverrides::resetRotation(int32_t node) {
    if (auto found = m_overrides.find(node); found != m_overrides.end())
        found->second.rotation = Override().rotation;
    markChanged();
}

void NodeTransformOverrides::resetScale(int32_t node) {
    if (auto found = m_overrides.find(node); found != m_overrides.end())
        found->second.scale = Override().scale;
    markChanged();
}

void NodeTransformOverrides::remove(int32_t node) {
    m_overrides.erase(node);
    // A curve left running would bring the entry back on the next frame.
    m_animator->stopNode(node);
    markChanged();
}

void NodeTransformOverrides::clear() {
    m_overrides.clear();
    m_animator->clear();
    markChanged();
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
    markChanged();
    if (duration <= 0.0f) {
        // A movement of no length would never be written: the curve stops on its first step.
        m_animator->stop(channel, node);
        if (channel == NodeTransformAnimator::kScale)
            setScale(node, target);
        else if (channel == NodeTransformAnimator::kRotation)
            setRotation(node, target);
        else
            setTranslation(node, target);
        return;
    }
    m_animator->animate(channel, node, curveId, start, target, duration);
}

void NodeTransformOverrides::stopAnimation(int32_t channel, int32_t node) { m_animator->stop(channel, node); }

void NodeTransformOverrides::update(float dt) {
    if (m_animator->isAnimating()) {
        m_animator->update(dt);
        markChanged();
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
    markChanged();
}
