// The effects of one visual effect group played together at one place: each entry of the group
// is one particle effect at its offset from the set, with its own rotation and scale composed with
// the set's. Moving, turning or scaling the set carries the kept effects along; offsets are added
// to the set's position as they stand (they do not turn with the set). Gimmicks with an effect show
// themselves through one. Every operation that needs the field's effect core or its effect manager
// does nothing without them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "field/effect/FMVisualEffectTable.h"
#include "vxgl/math/Vector.h"

class FMVisualEffectSet {
public:
    // Entry rotations with every component below this in magnitude take the set's rotation as is.
    static constexpr float kNoEntryRotation = 0.0011920929f;

    FMVisualEffectSet() = default;
    // Kills what the set still keeps.
    ~FMVisualEffectSet();
    FMVisualEffectSet(const FMVisualEffectSet&) = delete;
    FMVisualEffectSet& operator=(const FMVisualEffectSet&) = delete;

    // Plays every entry of the group at position group (a position in the visual effect table;
    // nothing for a group that does not exist) at the set's position plus the entry's offset,
    // scaled by the set's scale times the entry's. stopFirst stops what the set keeps first. value
    // goes into each effect's creation record and noCull exempts the effects from distance
    // culling. Handles the effect core refuses are not kept; the set's rotation is then applied.
    void play(int32_t group, float value, bool stopFirst, bool noCull);
    // Kills every kept effect and forgets them.
    void kill();
    // Tells every kept effect to stop emitting (it fades out by itself) and forgets them.
    void stop();

    // Euler angles (X, Y, Z) in radians; setRotationY keeps only Y. Both apply to the kept effects.
    void setRotationY(float radians);
    void setRotation(const Vector3& radians);
    void setPosition(const Vector3& position);
    void setScale(const Vector3& scale);

    // The i-th kept effect's place (the set's position plus its offset), its entry's scale and the
    // direction it faces (its +z turned by its rotation); zero vectors for i out of range.
    Vector3 getEffectPosition(int32_t i) const;
    Vector3 getEffectScale(int32_t i) const;
    Vector3 getEffectDirection(int32_t i) const;

    bool isPlaying() const { return !m_effects.empty(); }
    size_t getEffectCount() const { return m_effects.size(); }
    // The handle of the i-th kept effect, -1 out of range.
    int32_t getEffectHandle(size_t i) const { return i < m_effects.size() ? m_effects[i].handle : -1; }
    const Vector3& getPosition() const { return m_position; }
    const Vector3& getRotation() const { return m_rotation; }
    const Vector3& getScale() const { return m_scale; }

    // The rotation an effect of entry rotation entryRotation takes in a set turned by setRotation.
    static Vector3 combineRotation(const Vector3& entryRotation, const Vector3& setRotation);

private:
    struct Playing {
        int32_t handle;
        FMVisualEffectEntry entry;
    };

    bool inRange(int32_t i) const { return i >= 0 && size_t(i) < m_effects.size(); }
    Vector3 scaledBy(const FMVisualEffectEntry& entry) const;
    void applyRotation() const;

    std::vector<Playing> m_effects;
    Vector3 m_rotation{0.0f, 0.0f, 0.0f};
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
};
