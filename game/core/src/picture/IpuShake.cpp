// The picture shake's countdown and its random offsets.
#include "core/picture/IpuShake.h"

#include <cmath>

#include "vxgl/math/Random.h"

void IpuShake::update(float dt) {
    if (isEndless() || !isActive())
        return;
    m_seconds -= dt;
    if (m_seconds <= 0.0f)
        m_seconds = 0.0f;
}

float IpuShake::getOffset() const {
    if (!isActive() && !isEndless())
        return 0.0f;
    // Offsets come in steps of 0.01: an amplitude below that shakes nothing.
    const int a = int(std::fabs(m_amplitude * 100.0f));
    return float(randRangeInt(-a, a)) / 100.0f;
}
