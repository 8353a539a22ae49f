// The random-jolt channel.
#include "camera/CameraQuakeRandomData.h"

#include <climits>
#include <cmath>

#include "vxgl/math/Random.h"

namespace {

constexpr float kThousandths = 1000.0f;

// Truncated toward zero, held inside the int range (bounds come from event words).
int32_t saturatingTruncate(float x) {
    // NaN passes both comparisons below as false, so it has to be caught before the conversion.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0f)
        return INT_MAX;
    if (x <= -2147483648.0f)
        return INT_MIN;
    return int32_t(x);
}

} // namespace

// The parity of the drawn thousandth picks the sign: for bounds 0.1 and 0.2, a draw of 150 gives
// 0.15 and 151 gives -0.151.
float randomSignedBetween(float lower, float upper) {
    int64_t c =
        randRangeInt(saturatingTruncate(lower * kThousandths), saturatingTruncate(upper * kThousandths));
    if (c % 2 != 0)
        c = -c;
    return float(c) / kThousandths;
}

void CameraQuakeRandomData::setRandom(int32_t type, float lower, float upper, float duration) {
    m_type = type;
    m_lower = lower;
    // The upper bound is kept in m_width, which apply reads back as the upper limit.
    m_width = upper;
    m_duration = duration;
    m_active = true;
    m_elapsed = 0.0f;
    m_interval = 0.0f;
    holdMovers();
}

void CameraQuakeRandomData::update(float dt) {
    if (!m_active)
        return;
    m_elapsed += dt;
    checkEnd();
}

// Each call draws afresh, so the jolt does not depend on the elapsed time. No attenuation is
// applied here, unlike in the sine and noise channels.
void CameraQuakeRandomData::apply(CameraShakeBlock& block) {
    m_value = randomSignedBetween(m_lower, m_width);
    addQuakeValue(block, m_type, m_value);
}
