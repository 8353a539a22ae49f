// One simulated cloth sheet of a model, the first kind of its cloth set: the shared cloth object
// base plus its particle positions and its own flag word. For now it holds what the skin-cloth
// table's helpers touch (placing a particle, switching flag bits); the simulation step, springs
// and colliders join it as the cloth code grows.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CClothObject : public CClothBaseObject {
public:
    // A set flag bit 0 switches the object off: it is not simulated.
    static constexpr uint32_t kFlagSwitchedOff = 0;

    // particleCount positions, all (0, 0, 0, 1).
    explicit CClothObject(uint32_t particleCount);

    uint32_t getParticleCount() const { return uint32_t(m_positions.size()); }
    const Vector4* getParticlePositions() const { return m_positions.data(); }
    // Places particle i at position (w forced to 1); false, changing nothing, when i is not a
    // particle of this object.
    bool setParticlePosition(int32_t i, const Vector3& position);

    uint32_t getFlags() const { return m_flags; }
    // Sets or clears bit k (0 to 31; other bits change nothing).
    void setFlag(uint32_t k, bool on);
    bool isSwitchedOff() const { return (m_flags & (1u << kFlagSwitchedOff)) != 0; }

private:
    std::vector<Vector4> m_positions;
    uint32_t m_flags = 0;
};

} // namespace vxgl
