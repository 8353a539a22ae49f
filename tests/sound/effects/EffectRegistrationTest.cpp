// Registration properties of the sound library's effects.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "vxsl/effects/CVxslFXBiquadFilter.h"
#include "vxsl/effects/CVxslFXLevelDetector.h"
#include "vxsl/effects/CVxslFXLevelMeter.h"
#include "vxsl/effects/CVxslFXParamEQ.h"
#include "vxsl/effects/CVxslFXSimpleLimiter.h"

namespace {

std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

TEST(EffectRegistrationTest, EachEffectPassesItsRecord) {
    const CVxslFXLevelMeter meter(0);
    const CVxslFXSimpleLimiter limiter(nullptr, 0);
    const CVxslFXParamEQ equaliser(0);
    const CVxslFXLevelDetector detector(nullptr, 0);
    const CVxslFXBiquadFilter filter(0);
    struct Case {
        const CVxslFXBase* effect;
        const char* name;
        uint32_t data1;
        uint8_t lastByte;
    };
    const Case cases[] = {
        {&meter, "VxslLevelMeterAPO", 0x508B6F88, 0xD3},
        {&limiter, "VxslSimpleLimiterAPO", 0x8983AFEF, 0xEB},
        {&equaliser, "VxslParametricEqualizerAPO", 0xF4E674A3, 0xFE},
        {&detector, "VxslLevelDetectorAPO", 0x1ED5BEF8, 0x6A},
        {&filter, "VxslBiquadFilterAPO", 0x989D590C, 0x05},
    };
    for (const Case& c : cases) {
        const VxslApoRegistrationProperties* p = c.effect->getRegistrationProperties();
        EXPECT_EQ(narrow(p->friendlyName), c.name);
        EXPECT_EQ(p->classId.data1, c.data1) << c.name;
        EXPECT_EQ(p->classId.data4[7], c.lastByte) << c.name;
        EXPECT_EQ(narrow(p->banner), "Vxsl sound library effect") << c.name;
        EXPECT_EQ(p->majorVersion, 1u);
        EXPECT_EQ(p->minorVersion, 0u);
        // Matching shapes and in-place processing: the effects write their input buffer.
        EXPECT_EQ(p->flags, 0x3Fu);
        // One buffer in and one out, the only lock the effects accept.
        EXPECT_EQ(p->minInputBufferCount, 1u);
        EXPECT_EQ(p->maxInputBufferCount, 1u);
        EXPECT_EQ(p->minOutputBufferCount, 1u);
        EXPECT_EQ(p->maxOutputBufferCount, 1u);
    }
    EXPECT_EQ(&CVxslFXParamEQ::registration(), equaliser.getRegistrationProperties());
}

// The flags of the records say that the channel count and the rate of the output must be the
// input's: every effect processes in place and keeps the format it was locked with, so a lock whose
// output differs is refused rather than processed into a buffer of another shape.
TEST(EffectRegistrationTest, EachEffectRefusesAnOutputOfAnotherShapeThanItsInput) {
    using namespace platform;
    CVxslFXLevelMeter meter(0);
    CVxslFXSimpleLimiter limiter(nullptr, 0);
    CVxslFXParamEQ equaliser(0);
    CVxslFXLevelDetector detector(nullptr, 0);
    CVxslFXBiquadFilter filter(0);
    const WAVEFORMATEXTENSIBLE stereo = makeFloatFormat(2, 48000, 0);
    const WAVEFORMATEXTENSIBLE six = makeFloatFormat(6, 48000, 0);
    const WAVEFORMATEXTENSIBLE slower = makeFloatFormat(2, 44100, 0);
    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS input{&stereo.Format, 480};
    for (IXAPO* effect : std::initializer_list<IXAPO*>{&meter, &limiter, &equaliser, &detector, &filter}) {
        for (const WAVEFORMATEXTENSIBLE* other : {&six, &slower}) {
            const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS output{&other->Format, 480};
            EXPECT_NE(effect->LockForProcess(1, &input, 1, &output), S_OK) << other->Format.nChannels;
        }
        EXPECT_EQ(effect->LockForProcess(1, &input, 1, &input), S_OK) << "the same shape locks";
    }
}

} // namespace
