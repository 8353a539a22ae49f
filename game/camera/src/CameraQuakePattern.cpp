// Playing a camera-shake pattern.
#include "camera/CameraQuakePattern.h"

#include <algorithm>
#include <cmath>

#include "CameraObjectHeap.h"
#include "vxgl/math/Random.h"

namespace {

constexpr float kHundredths = 100.0f;

// Truncated toward zero, held inside the int range.
int32_t truncateToInt(float x) {
    // The negated test also catches NaN, which fails every ordered comparison and becomes 0.
    if (!(x > -2147483648.0f))
        return x != x ? 0 : INT32_MIN;
    // As a float this constant rounds up to 2147483648, so whatever reaches it would overflow the
    // conversion below.
    if (x >= 2147483647.0f)
        return INT32_MAX;
    return int32_t(x);
}

} // namespace

// An envelope may be null when the heap is full, so each use of a slot checks for it and an empty
// slot counts as 0.
CameraQuakePattern::CameraQuakePattern() : CameraQuakeBase(CAMERA_QUAKE_KIND_PATTERN) {
    for (Envelope*& channel : m_channels)
        channel = createCameraObject<Envelope>();
}

CameraQuakePattern::~CameraQuakePattern() {
    for (Envelope* channel : m_channels)
        destroyCameraObject(channel);
}

// An unknown patternId only makes the pattern inactive. Otherwise the envelopes are built anew, so
// none keeps keys or progress from an earlier pattern.
void CameraQuakePattern::start(int32_t patternId, float duration) {
    const CameraQuakeEntry* entry = getCameraQuakeData(patternId);
    if (entry == nullptr) {
        m_active = false;
        return;
    }
    m_active = true;
    m_duration = duration;
    for (int i = 0; i < kCameraQuakeChannels; ++i) {
        destroyCameraObject(m_channels[i]);
        m_channels[i] = createCameraObject<Envelope>();
        const CurveDataEntry& record = entry->channels[i];
        if (m_channels[i] != nullptr)
            m_channels[i]->setKeys(record);
        // One looping channel is enough to make the whole pattern loop.
        if (record.bLoop != 0)
            m_loop = true;
    }
}

// With a duration of zero or less no time passes: the pattern does not end by itself, and the
// division below is never reached.
void CameraQuakePattern::update(float dt) {
    if (!m_active || m_duration <= 0.0f)
        return;
    m_time += dt;
    if (m_time > m_duration) {
        if (m_loop) {
            // The excess is carried over to keep the rhythm: at duration 2, time 1.9 plus dt 0.3
            // continues at 0.2.
            m_time -= m_duration;
        } else {
            m_active = false;
            m_time = 0.0f;
        }
    }
    // Envelope time counts pattern durations.
    for (Envelope* channel : m_channels)
        if (channel != nullptr)
            channel->update(dt / m_duration);
}

float CameraQuakePattern::channelValue(int i) const {
    return m_channels[i] != nullptr ? m_channels[i]->getCurrentValue() : 0.0f;
}

float CameraQuakePattern::between(int lower, int upper) const {
    const int32_t a = truncateToInt(channelValue(lower) * kHundredths);
    const int32_t b = truncateToInt(channelValue(upper) * kHundredths);
    return float(randRangeInt(std::min(a, b), std::max(a, b))) / kHundredths;
}

void CameraQuakePattern::fillShakeBlock(CameraShakeBlock& block) {
    // Cleared before the active check, so an inactive pattern leaves no old offset in the block.
    block.clear();
    if (!m_active)
        return;
    const float x = between(0, 1);
    const float y = between(2, 3);
    const float z = between(4, 5);
    const Vector3 v = Vector3(x, y, z) * kOffsetScale;
    // Eye and target move by the same offset, so the view shifts without turning.
    block.eyeOffset = v;
    block.targetOffset = v;
}

void CameraQuakePattern::stop() {
    m_active = false;
    m_loop = false;
    m_duration = 0.0f;
    m_time = 0.0f;
}
