// Registration properties of the five effects, built as constants before main runs, and the
// shared effect base.
#include "vxsl/effects/CVxslFXBase.h"

#include <algorithm>
#include <cmath>

#include "vxsl/effects/CVxslFXBiquadFilter.h"
#include "vxsl/effects/CVxslFXLevelDetector.h"
#include "vxsl/effects/CVxslFXLevelMeter.h"
#include "vxsl/effects/CVxslFXParamEQ.h"
#include "vxsl/effects/CVxslFXSimpleLimiter.h"

namespace {

constexpr void copyText(char16_t (&to)[VxslApoRegistrationProperties::kTextLength], const char* text) {
    for (int i = 0; text[i] != '\0' && i < VxslApoRegistrationProperties::kTextLength - 1; ++i)
        to[i] = static_cast<char16_t>(text[i]);
}

// One record per effect class, all alike but for the id and the name: version 1.0, the matching
// and in-place flags, one input and one output buffer, the library's banner. The start-up
// registration fixes this content whole; the effects' own description of an empty record with no
// flags would let the engine hand an effect an output of another shape, which in-place processing
// cannot serve, so the start-up record is the one followed.
constexpr VxslApoRegistrationProperties makeProperties(VxslClassId id, const char* name) {
    VxslApoRegistrationProperties p{};
    p.classId = id;
    copyText(p.friendlyName, name);
    copyText(p.banner, kVxslApoBanner);
    p.majorVersion = 1;
    p.minorVersion = 0;
    p.flags = kVxslApoFlags;
    p.minInputBufferCount = p.maxInputBufferCount = 1;
    p.minOutputBufferCount = p.maxOutputBufferCount = 1;
    return p;
}

constexpr VxslApoRegistrationProperties kLevelMeter = makeProperties(
    {0x508B6F88, 0x7BE4, 0x4BFF, {0xBC, 0xFD, 0xC0, 0xFF, 0x55, 0x7C, 0x6C, 0xD3}}, "VxslLevelMeterAPO");
constexpr VxslApoRegistrationProperties kSimpleLimiter = makeProperties(
    {0x8983AFEF, 0x64D2, 0x412A, {0xA9, 0x8E, 0x95, 0x78, 0x69, 0x36, 0xD4, 0xEB}}, "VxslSimpleLimiterAPO");
constexpr VxslApoRegistrationProperties kParamEQ =
    makeProperties({0xF4E674A3, 0xBFC3, 0x4A3E, {0x8C, 0x57, 0x29, 0x0E, 0xFD, 0xCE, 0xC6, 0xFE}},
                   "VxslParametricEqualizerAPO");
constexpr VxslApoRegistrationProperties kLevelDetector = makeProperties(
    {0x1ED5BEF8, 0xD7BA, 0x4934, {0x86, 0x98, 0x2E, 0x23, 0x1A, 0x8D, 0x98, 0x6A}}, "VxslLevelDetectorAPO");
constexpr VxslApoRegistrationProperties kBiquadFilter = makeProperties(
    {0x989D590C, 0x6038, 0x456F, {0xA3, 0xFC, 0x63, 0x7A, 0x8B, 0x27, 0x4A, 0x05}}, "VxslBiquadFilterAPO");

} // namespace

CVxslFXBase::CVxslFXBase(const VxslApoRegistrationProperties* properties, uint8_t* parameterBlocks,
                         uint32_t parameterBytes, bool producer, uint32_t processorFlags)
    : CXAPOParametersBase(properties, parameterBlocks, parameterBytes, producer), m_processorFlags(processorFlags) {}

uint32_t CVxslFXBase::Release() {
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        this->~CVxslFXBase();
    return uint32_t(left);
}

platform::HRESULT CVxslFXBase::LockForProcess(uint32_t inputCount,
                                              const platform::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                                              uint32_t outputCount,
                                              const platform::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) {
    const platform::HRESULT result = CXAPOParametersBase::LockForProcess(inputCount, inputs, outputCount, outputs);
    if (platform::FAILED(result))
        return result;
    const platform::WAVEFORMATEX* format = inputs[0].pFormat;
    m_formatTag = format->wFormatTag;
    m_channels = format->nChannels;
    m_sampleRate = format->nSamplesPerSec;
    m_blockAlign = format->nBlockAlign;
    onLocked();
    return result;
}

float vxslPeak(const float* samples, uint32_t count) {
    // Four running maxima; the maximum does not depend on the order, so this equals a plain scan.
    float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (int l = 0; l < 4; ++l)
            lanes[l] = std::max(lanes[l], std::fabs(samples[i + l]));
    for (; i < count; ++i)
        lanes[0] = std::max(lanes[0], std::fabs(samples[i]));
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

CVxslFXLevelMeter::CVxslFXLevelMeter(uint32_t processorFlags)
    : CVxslFXBase(&kLevelMeter, m_blocks, sizeof(S_LEVEL_METER_PARAMS), true, processorFlags) {}
const VxslApoRegistrationProperties& CVxslFXLevelMeter::registration() { return kLevelMeter; }

CVxslFXSimpleLimiter::CVxslFXSimpleLimiter(std::atomic<float>* gainOutput, uint32_t processorFlags)
    : CVxslFXBase(&kSimpleLimiter, m_blocks, sizeof(S_LIMITER_FX_PARAMS), false, processorFlags),
      m_gainOutput(gainOutput) {}
const VxslApoRegistrationProperties& CVxslFXSimpleLimiter::registration() { return kSimpleLimiter; }

CVxslFXParamEQ::CVxslFXParamEQ(uint32_t processorFlags)
    : CVxslFXBase(&kParamEQ, m_blocks, sizeof(S_PARAM_EQ_FX_PARAMS), false, processorFlags) {}
const VxslApoRegistrationProperties& CVxslFXParamEQ::registration() { return kParamEQ; }

CVxslFXLevelDetector::CVxslFXLevelDetector(std::atomic<float>* output, uint32_t processorFlags)
    : CVxslFXBase(&kLevelDetector, m_blocks, sizeof(S_LEVEL_DETECTOR_PARAMS), false, processorFlags),
      m_output(output) {}
const VxslApoRegistrationProperties& CVxslFXLevelDetector::registration() { return kLevelDetector; }

CVxslFXBiquadFilter::CVxslFXBiquadFilter(uint32_t processorFlags)
    : CVxslFXBase(&kBiquadFilter, m_blocks, sizeof(S_BIQUAD_COEFFS), false, processorFlags) {}
const VxslApoRegistrationProperties& CVxslFXBiquadFilter::registration() { return kBiquadFilter; }
