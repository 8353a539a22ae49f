// The effects of one visual effect group played together at one place: each entry of the group
// is one particle effect at its offset from the set, turned and scaled with the set. Moving,
// turning or scaling the set carries the playing effects along. Gimmicks with an effect show
// themselves through one.
#pragma once

#include <cstdint>
#include <vector>

#include "field/FMVisualEffectTable.h"
#include "vxgl/math/Vector.h"

class FMVisualEffectSet {
public:
    FMVisualEffectSet() = default;
    ~FMVisualEffectSet();
    FMVisualEffectSet(const FMVisualEffectSet&) = delete;
    FMVisualEffectSet& operator=(const FMVisualEffectSet&) = delete;

    // Plays every entry of the group effectId (a position in the visual effect table); stopFirst
    // kills what the set plays first. scale multiplies the entries' scales (0 or less: 1). False
    // when the id names no group or no effect could be made (without the field's effect core).
    bool play(int32_t effectId, float scale, bool stopFirst, bool alternate);
    // Kills the set's effects and forgets them.
    void killAll();
    // Forgets the set's effects; they run to their ends by themselves.
    void forgetAll();

    void setPosition(const Vector3& position);
    void setRotationY(float radians);
    // Euler angles (X, Y, Z) in radians.
    void setRotation(const Vector3& radians);
    void setScale(const Vector3& scale);

    // Where the node-th playing effect is and the direction it faces (its +z turned by its
    // rotation); zero vectors without such an effect.
    Vector3 getNodePosition(int32_t node) const;
    Vector3 getNodeDirection(int32_t node) const;

    bool isPlaying() const { return !m_handles.empty(); }
    bool isAlternate() const { return m_alternate; }
    const std::vector<int32_t>& getHandles() const { return m_handles; }
    const Vector3& getPosition() const { return m_position; }
    const Vector3& getRotation() const { return m_rotation; }
    const Vector3& getScale() const { return m_scale; }

private:
    // Places the index-th effect from its entry and the set's place, turn and scale.
    void placeEffect(size_t index) const;
    void placeAll() const;

    std::vector<int32_t> m_handles;
    std::vector<FMVisualEffectEntry> m_entries;
    Vector3 m_position{0.0f};
    Vector3 m_rotation{0.0f};
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    float m_playScale = 1.0f;
    bool m_alternate = false;
};
