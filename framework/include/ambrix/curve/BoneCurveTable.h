// Timed bone offsets of one event character: per bone, three Vector3 curves (scale, rotation in
// degrees, position) that hand their values to the owner every update while they play. A bone's
// entry lives from its first started curve until the first update in which none of its three
// curves plays.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Vector.h"

struct FrameworkProbe;

class BoneCurveTable {
public:
    // Which part of a bone's offset a curve drives.
    enum Part : int {
        PART_SCALE = 0,
        PART_ROTATION = 1, // degrees
        PART_POSITION = 2,
        PART_COUNT = 3,
    };

    // What the table drives: the character's bone offsets. Each value replaces that part of the
    // bone's offset (the owner creates a neutral offset first for a bone that has none).
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void setBoneScale(int32_t bone, const Vector3& scale) = 0;
        virtual void setBoneRotation(int32_t bone, const Vector3& degrees) = 0;
        virtual void setBonePosition(int32_t bone, const Vector3& position) = 0;
    };

    BoneCurveTable() = default;
    BoneCurveTable(const BoneCurveTable&) = delete;
    BoneCurveTable& operator=(const BoneCurveTable&) = delete;

    void setOwner(Owner* owner) { m_owner = owner; }
    Owner* getOwner() const { return m_owner; }

    // Updates every bone's curves in bone order, hands the playing ones' values to the owner and
    // drops bones none of whose curves plays any more.
    void update(float dt);
    // Starts curve `part` of a bone (creating the bone's entry when absent). A part outside 0..2 is
    // ignored.
    void startCurve(int part, int32_t bone, const Vector3& start, const Vector3& target, float duration,
                    int curveId);
    // Clears curve `part` of a bone; a bone without an entry, or a part outside 0..2, is ignored.
    void stopCurve(int part, int32_t bone);
    // Drop one bone's entry or every bone's, curves and all (the owner forgets those offsets).
    void removeBone(int32_t bone) { m_entries.erase(bone); }
    void clear() { m_entries.clear(); }
    // Bones with an entry.
    int count() const { return int(m_entries.size()); }
    // The curve of a bone's part, or null when the bone has no entry.

private:
    // The tests' reader of the private state (tests/support/framework).
    friend struct ::FrameworkProbe;
    using Curves = std::array<ambrix::AXCurve<Vector3>, PART_COUNT>;

    Owner* m_owner = nullptr;
    std::map<int32_t, Curves> m_entries;
};
