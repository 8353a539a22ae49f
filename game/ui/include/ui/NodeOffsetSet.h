// Per-node adjustments of a model's pose: for a node index an optional entry of a position added
// to the node's translation, Euler angles (radians) turned in before the node's own rotation and
// a scale multiplied into its scale. Each component of an entry can move from a start to a target
// over a time with a curve. Events use it to bend or shift single bones of a character on top of
// its motion; the owner calls update once per frame and applyToModel after its pose is computed.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Vector.h"
#include "vxgl/model/MotionData.h"

namespace ambrix {
class AXModelBase;
}

class NodeOffsetSet {
public:
    // The components an entry holds, in the order the moves name them.
    enum Mode : int32_t { kModeScale = 0, kModeRotation = 1, kModePosition = 2 };

    struct Entry {
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector3 rotation{0.0f, 0.0f, 0.0f};
        Vector3 scale{1.0f, 1.0f, 1.0f};
    };

    explicit NodeOffsetSet(ambrix::AXModelBase* owner) : m_owner(owner) {}

    // The component of the node's entry; zero position and rotation and unit scale when the node
    // has none (or for a mode outside 0..2: zero).
    Vector3 getComponent(int32_t node, int32_t mode) const;
    const Entry* findEntry(int32_t node) const;
    bool empty() const { return m_entries.empty(); }
    // Moves the component from start to target over seconds with the curve (0 or less: at once;
    // a negative curve runs linearly). A running move of the same node and component is replaced.
    // Nothing for a negative node or a mode outside 0..2.
    void move(int32_t node, int32_t mode, const Vector3& start, const Vector3& target, float seconds,
              int32_t curve);
    bool isMoving() const { return !m_moves.empty(); }
    // Drops the node's entry and its moves.
    void remove(int32_t node);
    void removeAll();
    // Advances the moves and writes their values into the entries.
    void update(float dt);
    // Writes the entries into the pose of the owner's current model object. A pose the motion
    // did not compute again since the last call is taken back to its unadjusted values first, so
    // adjustments never add up; with no entries left the unadjusted pose is put back once.
    void applyToModel();

    // The adjusted record of one bone.
    static vxgl::S_POSE_BONE adjust(const vxgl::S_POSE_BONE& bone, const Entry& entry);

private:
    struct Move {
        int32_t node = -1;
        int32_t mode = 0;
        ambrix::AXCurve<Vector3> curve;
    };

    void setComponent(int32_t node, int32_t mode, const Vector3& value);
    void markChanged();

    ambrix::AXModelBase* m_owner;
    std::map<int32_t, Entry> m_entries;
    std::vector<Move> m_moves;
    // The pose as the motion left it, and as this set last wrote it.
    std::vector<vxgl::S_POSE_BONE> m_basePose;
    std::vector<vxgl::S_POSE_BONE> m_writtenPose;
};
