// Wave format helpers.
#include "platform/audio/AudioFormat.h"

#include <cstring>

#include "platform/audio/AudioAdpcm.h"

namespace platform {

// Translates between wave format headers and the engine's own description of samples. One function
// builds a 32-bit float extensible header, the form in which effects are told their input and
// output; the other checks a caller's header and reduces it to a SampleLayout. That check tries
// ADPCM first, then WMA, then plain PCM and float, and writes the layout just before it returns
// true, so a refused header leaves the caller's layout untouched. The compressed kinds are
// described by their decoded 16-bit frames, with the size of a compressed block kept in fields of
// its own.
WAVEFORMATEXTENSIBLE makeFloatFormat(uint32_t channels, uint32_t sampleRate, uint32_t channelMask) {
    WAVEFORMATEXTENSIBLE format{};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = uint16_t(channels);
    format.Format.nSamplesPerSec = sampleRate;
    format.Format.wBitsPerSample = 32;
    format.Format.nBlockAlign = uint16_t(channels * 4);
    format.Format.nAvgBytesPerSec = sampleRate * channels * 4;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.wValidBitsPerSample = 32;
    format.dwChannelMask = channelMask;
    format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return format;
}

bool describeFormat(const WAVEFORMATEX* format, SampleLayout* layout) {
    if (format == nullptr || layout == nullptr)
        return false;
    WAVEFORMATEX base;
    // Copied out, so the caller's header needs no alignment. Just the base part is read here; the
    // bytes behind it are read after cbSize has shown that they exist.
    std::memcpy(&base, format, sizeof base);
    bool isFloat;
    uint32_t mask = 0;
    if (base.wFormatTag == WAVE_FORMAT_ADPCM) {
        if (base.nChannels == 0 || base.nChannels > 2 || base.wBitsPerSample != 4 || base.cbSize < 4 ||
            base.nSamplesPerSec < 1000 || base.nSamplesPerSec > 200000)
            return false;
        uint16_t samplesPerBlock;
        // The samples per block directly follow the base header; the cbSize test above guarantees
        // these bytes.
        std::memcpy(&samplesPerBlock, reinterpret_cast<const uint8_t*>(format) + sizeof(WAVEFORMATEX), 2);
        if (samplesPerBlock < 2 || samplesPerBlock > adpcmSamplesPerBlock(base.nChannels, base.nBlockAlign))
            return false;
        SampleLayout l;
        l.bits = 16;
        l.channels = base.nChannels;
        l.sampleRate = base.nSamplesPerSec;
        // Size of a decoded frame, 4 bytes for stereo, not of a compressed block.
        l.blockAlign = base.nChannels * 2u;
        l.adpcm = true;
        l.adpcmBlockAlign = base.nBlockAlign;
        l.samplesPerBlock = samplesPerBlock;
        *layout = l;
        return true;
    }
    uint16_t wmaTag = base.wFormatTag;
    if (base.wFormatTag == WAVE_FORMAT_EXTENSIBLE && base.cbSize >= 22) {
        WAVEFORMATEXTENSIBLE extensible;
        std::memcpy(&extensible, format, sizeof extensible);
        // An extensible header carries the plain format tag in the low 16 bits of its sub-format,
        // so wrapped WMA takes the same branch.
        wmaTag = uint16_t(extensible.SubFormat.data1 & 0xFFFF);
    }
    if (wmaTag == WAVE_FORMAT_WMAUDIO2 || wmaTag == WAVE_FORMAT_WMAUDIO3) {
        if (base.nChannels == 0 || base.nChannels > 6 || base.wBitsPerSample != 16 || base.nBlockAlign == 0 ||
            base.nSamplesPerSec < 1000 || base.nSamplesPerSec > 200000)
            return false;
        SampleLayout l;
        l.bits = 16;
        l.channels = base.nChannels;
        l.sampleRate = base.nSamplesPerSec;
        l.blockAlign = base.nChannels * 2u;
        l.xwma = true;
        l.xwmaPacketBytes = base.nBlockAlign;
        *layout = l;
        return true;
    }
    if (base.wFormatTag == WAVE_FORMAT_PCM) {
        isFloat = false;
    } else if (base.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        isFloat = true;
    } else if (base.wFormatTag == WAVE_FORMAT_EXTENSIBLE && base.cbSize >= 22) {
        WAVEFORMATEXTENSIBLE extensible;
        std::memcpy(&extensible, format, sizeof extensible);
        mask = extensible.dwChannelMask;
        if (extensible.SubFormat == KSDATAFORMAT_SUBTYPE_PCM)
            isFloat = false;
        else if (extensible.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)
            isFloat = true;
        else
            return false;
    } else {
        return false;
    }
    const uint32_t bits = base.wBitsPerSample;
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    if (base.nChannels == 0 || base.nChannels > 64 || base.nSamplesPerSec < 1000 || base.nSamplesPerSec > 200000)
        return false;
    // Samples must be tightly packed: 24-bit stereo needs a block of 2 * 24 / 8 = 6 bytes.
    if (base.nBlockAlign != base.nChannels * bits / 8)
        return false;
    *layout = SampleLayout{isFloat, bits, base.nChannels, base.nSamplesPerSec, base.nBlockAlign, mask};
    return true;
}

} // namespace platform
