// The audio-processing-object base of the sound library's effects, and the registration
// properties each effect class hands it: class id, friendly name, a banner text, version, flags
// and buffer counts, in the layout the audio engine reads. The records are complete before main
// runs; the processing itself belongs to each effect.
#pragma once

#include <cstdint>

struct VxslClassId {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

struct VxslApoRegistrationProperties {
    static constexpr int kTextLength = 256;
    VxslClassId classId;
    char16_t friendlyName[kTextLength];
    char16_t banner[kTextLength];
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t flags;
    uint32_t minInputBufferCount;
    uint32_t maxInputBufferCount;
    uint32_t minOutputBufferCount;
    uint32_t maxOutputBufferCount;
};

// Channel count, frame rate, bits per sample and buffer count must match; in-place processing
// supported and required.
inline constexpr uint32_t kVxslApoFlags = 0x3F;

class CVxslFXBase {
public:
    explicit CVxslFXBase(const VxslApoRegistrationProperties* properties) : m_properties(properties) {}
    virtual ~CVxslFXBase() = default;
    const VxslApoRegistrationProperties* getRegistrationProperties() const { return m_properties; }

private:
    const VxslApoRegistrationProperties* m_properties;
};

class CVxslFXLevelMeter : public CVxslFXBase {
public:
    CVxslFXLevelMeter();
    static const VxslApoRegistrationProperties& registration();
};

class CVxslFXSimpleLimiter : public CVxslFXBase {
public:
    CVxslFXSimpleLimiter();
    static const VxslApoRegistrationProperties& registration();
};

class CVxslFXParamEQ : public CVxslFXBase {
public:
    CVxslFXParamEQ();
    static const VxslApoRegistrationProperties& registration();
};

class CVxslFXLevelDetector : public CVxslFXBase {
public:
    CVxslFXLevelDetector();
    static const VxslApoRegistrationProperties& registration();
};

class CVxslFXBiquadFilter : public CVxslFXBase {
public:
    CVxslFXBiquadFilter();
    static const VxslApoRegistrationProperties& registration();
};
