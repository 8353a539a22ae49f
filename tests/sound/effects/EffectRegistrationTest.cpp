// Registration properties of the sound library's effects.
#include <gtest/gtest.h>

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
        EXPECT_EQ(p->banner[0], u'\0') << c.name;
        EXPECT_EQ(p->majorVersion, 0u);
        EXPECT_EQ(p->minorVersion, 0u);
        EXPECT_EQ(p->flags, 0x3Fu);
        EXPECT_EQ(p->minInputBufferCount + p->maxInputBufferCount + p->minOutputBufferCount +
                      p->maxOutputBufferCount,
                  4u);
    }
    EXPECT_EQ(&CVxslFXParamEQ::registration(), equaliser.getRegistrationProperties());
}

} // namespace
