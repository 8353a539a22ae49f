// Per-node pose adjustments with their moves, written into the owner's model pose.
#include "ui/NodeOffsetSet.h"

#include <algorithm>
#include <cstring>

#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/curve/Easing.h"
#include "vxgl/math/Quaternion.h"

namespace {

// Compares raw bytes, so poses match only when bit-identical: 0.0 and -0.0 differ. Sizes are
// checked first, and empty poses skip memcmp because their data pointers may be null.
bool samePose(const std::vector<vxgl::S_POSE_BONE>& a, const std::vector<vxgl::S_POSE_BONE>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

bool isNodeOffsetMode(int32_t mode) {
    // Relies on the three modes being consecutive values from kModeScale to kModePosition.
    return mode >= NodeOffsetSet::kModeScale && mode <= NodeOffsetSet::kModePosition;
}

} // namespace

Vector3 NodeOffsetSet::getComponent(int32_t node, int32_t mode) const {
    // A node without an entry reads as a default entry, and none is added to the map, unlike
    // setComponent().
    const Entry defaults;
    const Entry* entry = findEntry(node);
    if (entry == nullptr)
        entry = &defaults;
    switch (mode) {
    case kModeScale:
        return entry->scale;
    case kModeRotation:
        return entry->rotation;
    case kModePosition:
        return entry->position;
    default:
        return Vector3(0.0f, 0.0f, 0.0f);
    }
}

const NodeOffsetSet::Entry* NodeOffsetSet::findEntry(int32_t node) const {
    const auto it = m_entries.find(node);
    return it != m_entries.end() ? &it->second : nullptr;
}

void NodeOffsetSet::setComponent(int32_t node, int32_t mode, const Vector3& value) {
    // Creates the entry on first use, with defaults for the components not being set. Any mode
    // other than scale or rotation writes the position, so move() filters modes beforehand.
    Entry& entry = m_entries[node];
    if (mode == kModeScale)
        entry.scale = value;
    else if (mode == kModeRotation)
        entry.rotation = value;
    else
        entry.position = value;
}

void NodeOffsetSet::markChanged() {
    if (m_owner != nullptr)
        m_owner->m_changed = true;
}

void NodeOffsetSet::move(int32_t node, int32_t mode, const Vector3& start, const Vector3& target,
                         float seconds, int32_t curve) {
    if (node < 0 || !isNodeOffsetMode(mode))
        return;
    // A node has at most one move per mode. A new one replaces the old, while moves of the node's
    // other components run on.
    m_moves.erase(std::remove_if(m_moves.begin(), m_moves.end(),
                                 [&](const Move& m) { return m.node == node && m.mode == mode; }),
                  m_moves.end());
    markChanged();
    // With no duration the target is set directly and no move is kept.
    if (seconds <= 0.0f) {
        setComponent(node, mode, target);
        return;
    }
    // The start value is stored at once, so the node already stands there if the pose is applied
    // before the first update().
    setComponent(node, mode, start);
    Move& added = m_moves.emplace_back();
    added.node = node;
    added.mode = mode;
    // The commands' default curve is -1, which names no curve: it runs linearly.
    added.curve.setCurveData(curve < 0 ? 0 : curve, start, target, seconds);
}

void NodeOffsetSet::remove(int32_t node) {
    // Moves must go together with the entry: a remaining one would create the entry again through
    // setComponent() on the next update().
    m_entries.erase(node);
    m_moves.erase(
        std::remove_if(m_moves.begin(), m_moves.end(), [&](const Move& m) { return m.node == node; }),
        m_moves.end());
    markChanged();
}

void NodeOffsetSet::removeAll() {
    m_entries.clear();
    m_moves.clear();
    markChanged();
}

void NodeOffsetSet::update(float dt) {
    if (m_moves.empty())
        return;
    for (Move& m : m_moves) {
        m.curve.update(dt);
        // A finished curve writes its exact target, so the last value does not depend on where the
        // time step fell.
        setComponent(m.node, m.mode, m.curve.isPlaying() ? m.curve.getValue() : m.curve.getTarget());
    }
    // An eased move that arrived is over at once rather than one frame later.
    m_moves.erase(std::remove_if(m_moves.begin(), m_moves.end(),
                                 [](const Move& m) {
                                     return !m.curve.isPlaying() ||
                                            (isEasingKind(m.curve.getKind()) &&
                                             m.curve.getFactor() >= 1.0f);
                                 }),
                  m_moves.end());
    markChanged();
}

// Scale multiplies and position adds: a bone scale of 2 with an entry scale of 1.5 gives 3, and a
// translation of 10 with a position of -4 gives 6.
vxgl::S_POSE_BONE NodeOffsetSet::adjust(const vxgl::S_POSE_BONE& bone, const Entry& entry) {
    vxgl::S_POSE_BONE out = bone;
    for (int i = 0; i < 3; ++i) {
        out.scale[i] = bone.scale[i] * entry.scale[i];
        out.translation[i] = bone.translation[i] + entry.position[i];
    }
    // The entry's turn first, in the node's own frame, then the node's rotation.
    Quaternion turn;
    Quaternion::setEulerAngles(&turn, entry.rotation);
    Quaternion::multiply(&out.rotation, turn, bone.rotation);
    return out;
}

// Writes the adjusted pose into the owner's current model object. m_basePose holds the pose
// without adjustments and m_writtenPose the last one applied; comparing the latter with the
// object's pose shows whether something else has changed it since.
void NodeOffsetSet::applyToModel() {
    ambrix::AXClothModelObject* object = m_owner != nullptr ? m_owner->getCurrentModelObject() : nullptr;
    if (object == nullptr)
        return;
    // Nothing to apply and nothing to undo. With no entries but a written pose, the code goes on
    // so that the base pose can be put back.
    if (m_entries.empty() && m_writtenPose.empty())
        return;
    const std::vector<vxgl::S_POSE_BONE>& current = object->getPose();
    // The object takes a record for every bone of its skeleton; a pose not made yet is left alone.
    if (current.size() != object->getBindPose().size())
        return;
    // A pose this set wrote and the motion left alone goes back to what it was before.
    if (!samePose(current, m_writtenPose))
        m_basePose = current;
    if (m_entries.empty()) {
        object->applyPose(m_basePose.data());
        m_writtenPose.clear();
        m_basePose.clear();
        return;
    }
    // Built from the base pose each time, so adjustments do not pile up: a translation of 10 with
    // an offset of 5 gives 15 on every call, not 20 on the second.
    m_writtenPose = m_basePose;
    // Entries are stored without knowing the skeleton, so a node number this model does not have
    // is skipped.
    for (const auto& [node, entry] : m_entries)
        if (node >= 0 && size_t(node) < m_writtenPose.size())
            m_writtenPose[size_t(node)] = adjust(m_basePose[size_t(node)], entry);
    object->applyPose(m_writtenPose.data());
}
