// The audio-processing-object base of the sound library's effects, and the registration
// properties each effect class hands it: class id and friendly name, the library's banner as the
// second text, version 1.0 and one input and one output buffer, in the layout the audio engine
// reads. The flags ask for matching
// input and output shapes and in-place processing: with them the lock refuses an input and output
// of different channel counts or rates, which in-place processing could not serve (without them the
// engine would hand such an effect a separate output buffer that the effect never writes). The records
// are complete before main runs. Every effect is built in memory its owner provides: the last
// Release destroys it in place and leaves the memory to the owner. All process 32-bit float audio
// in place.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/Xapo.h"

using VxslClassId = platform::GUID;
using VxslApoRegistrationProperties = platform::XAPO_REGISTRATION_PROPERTIES;

// Channel count, frame rate, bits per sample and buffer count must match; in-place processing
// supported and required.
inline constexpr uint32_t kVxslApoFlags = 0x3F;
// The second text of every record.
inline constexpr const char* kVxslApoBanner = "Vxsl sound library effect";

// Processor feature bits the device hands every effect (bit 3: SSE2, four-wide code paths).
enum : uint32_t {
    VXSL_CPU_MMX = 0x1,
    VXSL_CPU_3DNOW = 0x2,
    VXSL_CPU_SSE = 0x4,
    VXSL_CPU_SSE2 = 0x8,
    VXSL_CPU_SSE3 = 0x10,
};

class CVxslFXBase : public platform::CXAPOParametersBase {
public:
    CVxslFXBase(const VxslApoRegistrationProperties* properties, uint8_t* parameterBlocks, uint32_t parameterBytes,
                bool producer, uint32_t processorFlags);

    uint32_t Release() override;
    platform::HRESULT LockForProcess(uint32_t inputCount,
                                     const platform::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                                     uint32_t outputCount,
                                     const platform::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override;

    const VxslApoRegistrationProperties* getRegistrationProperties() const {
        return getRegistrationPropertiesInternal();
    }
    uint32_t lockedChannels() const { return m_channels; }

protected:
    // Chooses what the channel count needs once the format is locked.
    virtual void onLocked() {}

    uint32_t m_processorFlags;
    uint16_t m_formatTag = 0;
    uint32_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_blockAlign = 0;
};

// The largest absolute sample of a buffer (every channel and frame).
float vxslPeak(const float* samples, uint32_t count);
