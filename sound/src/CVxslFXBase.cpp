// Registration properties of the five effects, built as constants before main runs.
#include "vxsl/CVxslFXBase.h"

namespace {

// Builds one constant property block per effect and ties it to that effect's class. Each
// constructor passes the address of its block to CVxslFXBase, and the static registration()
// returns the same block, so the properties can be read without creating an effect. The blocks
// live for the whole run, so pointers and references to them stay valid.
constexpr const char* kBanner = "Nerith sound library effect";

// Evaluated by the compiler, because its results initialise constexpr objects; a write past a text
// array would stop the build.
constexpr VxslApoRegistrationProperties makeProperties(VxslClassId id, const char* name) {
    VxslApoRegistrationProperties p{};
    p.classId = id;
    // Widens the text one char at a time, which is right for plain ASCII only. Stopping at
    // kTextLength - 1 leaves the last element at the zero set by the initialisation above, so a
    // longer name is cut but still terminated.
    for (int i = 0; name[i] != '\0' && i < VxslApoRegistrationProperties::kTextLength - 1; ++i)
        p.friendlyName[i] = static_cast<char16_t>(name[i]);
    for (int i = 0; kBanner[i] != '\0' && i < VxslApoRegistrationProperties::kTextLength - 1; ++i)
        p.banner[i] = static_cast<char16_t>(kBanner[i]);
    p.majorVersion = 1;
    p.minorVersion = 0;
    p.flags = kVxslApoFlags;
    // Minimum and maximum are both 1, so an effect takes exactly one input and one output buffer.
    p.minInputBufferCount = 1;
    p.maxInputBufferCount = 1;
    p.minOutputBufferCount = 1;
    p.maxOutputBufferCount = 1;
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

CVxslFXLevelMeter::CVxslFXLevelMeter() : CVxslFXBase(&kLevelMeter) {}
const VxslApoRegistrationProperties& CVxslFXLevelMeter::registration() {
    return kLevelMeter;
}
CVxslFXSimpleLimiter::CVxslFXSimpleLimiter() : CVxslFXBase(&kSimpleLimiter) {}
const VxslApoRegistrationProperties& CVxslFXSimpleLimiter::registration() {
    return kSimpleLimiter;
}
CVxslFXParamEQ::CVxslFXParamEQ() : CVxslFXBase(&kParamEQ) {}
const VxslApoRegistrationProperties& CVxslFXParamEQ::registration() {
    return kParamEQ;
}
CVxslFXLevelDetector::CVxslFXLevelDetector() : CVxslFXBase(&kLevelDetector) {}
const VxslApoRegistrationProperties& CVxslFXLevelDetector::registration() {
    return kLevelDetector;
}
CVxslFXBiquadFilter::CVxslFXBiquadFilter() : CVxslFXBase(&kBiquadFilter) {}
const VxslApoRegistrationProperties& CVxslFXBiquadFilter::registration() {
    return kBiquadFilter;
}
