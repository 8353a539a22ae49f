// Filter description validation: which fields each filter type uses and their ranges.
#include "vxsl/device/VxslTypes.h"

namespace {

constexpr float kMinFrequency = 20.0f, kMaxFrequency = 20000.0f;
constexpr float kMinQ = 0.5f, kMaxQ = 10.0f;
constexpr float kMinGain = 0.1f, kMaxGain = 10.0f;
constexpr uint32_t kMaxFilterType = 15;

enum : uint32_t { USES_FREQUENCY = 1, USES_Q = 2, USES_GAIN = 4 };

// Fields used by each type 0..15.
constexpr uint32_t kFieldsByType[kMaxFilterType + 1] = {
    0,                                   // 0 off
    USES_FREQUENCY | USES_Q,             // 1 low-pass
    USES_FREQUENCY | USES_Q,             // 2 high-pass
    USES_FREQUENCY | USES_GAIN,          // 3 band-pass scaled
    USES_FREQUENCY | USES_Q,             // 4 band-pass
    USES_FREQUENCY | USES_Q,             // 5 notch
    USES_FREQUENCY | USES_GAIN,          // 6 low shelf
    USES_FREQUENCY | USES_GAIN,          // 7 high shelf
    USES_FREQUENCY | USES_Q | USES_GAIN, // 8 peaking
    USES_FREQUENCY,                      // 9 first-order low-pass
    USES_FREQUENCY,                      // 10 first-order high-pass
    USES_FREQUENCY | USES_Q,             // 11
    USES_FREQUENCY | USES_Q,             // 12 compensated low-pass
    USES_FREQUENCY | USES_Q,             // 13 constant-skirt band-pass
    USES_FREQUENCY | USES_Q | USES_GAIN, // 14
    USES_FREQUENCY | USES_Q | USES_GAIN, // 15
};

bool inRange(float value, float low, float high) {
    return value >= low && value <= high;
}

} // namespace

bool isValidFilterDesc(const S_FILTER_DESC& desc) {
    if (desc.type > kMaxFilterType)
        return false;
    const uint32_t fields = kFieldsByType[desc.type];
    if ((fields & USES_FREQUENCY) != 0 && !inRange(desc.frequency, kMinFrequency, kMaxFrequency))
        return false;
    if ((fields & USES_Q) != 0 && !inRange(desc.q, kMinQ, kMaxQ))
        return false;
    if ((fields & USES_GAIN) != 0 && !inRange(desc.gain, kMinGain, kMaxGain))
        return false;
    return true;
}
