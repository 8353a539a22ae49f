// Particle placement and flag bits of a cloth object.
#include "vxgl/cloth/ClothObject.h"

namespace vxgl {

CClothObject::CClothObject(uint32_t particleCount) : m_positions(particleCount, Vector4(0.0f, 0.0f, 0.0f, 1.0f)) {}

bool CClothObject::setParticlePosition(int32_t i, const Vector3& position) {
    if (i < 0 || uint32_t(i) >= m_positions.size())
        return false;
    m_positions[size_t(i)] = Vector4::fromPoint(position);
    return true;
}

void CClothObject::setFlag(uint32_t k, bool on) {
    if (k >= 32)
        return;
    if (on)
        m_flags |= 1u << k;
    else
        m_flags &= ~(1u << k);
}

} // namespace vxgl
