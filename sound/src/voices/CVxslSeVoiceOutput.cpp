// Sound-effect voice outputs: voice re-use by shape, routing toward the device's sends, mono
// placement and pans, the effect send and the low-pass.
#include "vxsl/voices/CVxslSeVoiceOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/audio/AudioAdpcm.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/voices/VoicePanLaws.h"

using namespace platform;

namespace {

// This is a success code, so FAILED does not catch it. A caller that needs a voice has to compare
// with S_OK, as assign does after createSlotVoice.
constexpr HRESULT kSeVoiceNothingDone = 1;
constexpr HRESULT kSeVoiceAlreadyMade = HRESULT(0x800401F1u); // CO_E_ALREADYINITIALIZED
// Cutoffs from here up count as an open filter. setLowPass turns them into 0 before storing, so
// m_cutoff holds this value only when assign puts it there.
constexpr int32_t kSeVoiceOpenCutoff = 24000;

IUnknown* seFilterUnknown(CVxslFXBiquadFilter* filter) {
    return static_cast<IXAPO*>(filter);
}

// The input channel count of the destination voice decides how wide an output matrix must be.
uint32_t seDestinationChannels(IXAudio2Voice* voice) {
    XAUDIO2_VOICE_DETAILS details{};
    voice->GetVoiceDetails(&details);
    return details.InputChannels;
}

} // namespace

CVxslSeVoiceOutput::~CVxslSeVoiceOutput() {
    releaseVoices();
}

// Two formats with equal shapes can share one source voice. The sample rate is left out because a
// voice can change it between sounds, while tag, channels and block layout are fixed at creation.
// The header is copied out, so the format pointer needs no alignment.
CVxslSeVoiceOutput::Shape CVxslSeVoiceOutput::shapeOf(const WAVEFORMATEX* format) {
    WAVEFORMATEX base;
    std::memcpy(&base, format, sizeof base);
    Shape shape{base.wFormatTag, base.nChannels, base.nBlockAlign, 0};
    // The samples per block sit right behind the base header, and cbSize must announce at least
    // those two bytes before they are read. Other formats keep 0 there.
    if (base.wFormatTag == WAVE_FORMAT_ADPCM && base.cbSize >= 2) {
        uint16_t samplesPerBlock;
        std::memcpy(&samplesPerBlock, reinterpret_cast<const uint8_t*>(format) + sizeof(WAVEFORMATEX), 2);
        shape.samplesPerBlock = samplesPerBlock;
    }
    return shape;
}

// Builds a source voice with this object's filter as its only effect and the bus's sends as its
// outputs. The filter goes into slot or sound memory according to forSlot, so both voices can
// exist at once; the earlier voice of the same kind must be gone before its memory is used again.
HRESULT CVxslSeVoiceOutput::makeVoice(CVxslDeviceCore* device, const WAVEFORMATEX* format, uint32_t flags,
                                      float maxRatio, IXAudio2VoiceCallback* callback, uint32_t outputBus,
                                      bool forSlot, IXAudio2SourceVoice** out) {
    *out = nullptr;
    if (device == nullptr)
        return E_INVALIDARG;
    IXAudio2* engine = device->getEngine();
    if (engine == nullptr)
        return E_FAIL;
    XAUDIO2_SEND_DESCRIPTOR sends[3];
    const uint32_t sendCount = device->getOutputSends(outputBus, sends);
    const XAUDIO2_VOICE_SENDS sendList{sendCount, sends};
    uint16_t channels;
    // The channel count is the second 16-bit field of the header, at byte offset 2.
    std::memcpy(&channels, reinterpret_cast<const uint8_t*>(format) + 2, 2);
    // The filter lives in this object's memory; the voice holds its own references and its
    // release destroys the filter, so ours is dropped right after creation.
    auto* filter = new (forSlot ? m_slotFilter : m_soundFilter) CVxslFXBiquadFilter(device->cpuFlags);
    XAUDIO2_EFFECT_DESCRIPTOR effect{seFilterUnknown(filter), true, channels};
    const XAUDIO2_EFFECT_CHAIN chain{1, &effect};
    // The built-in voice filter is masked out of the flags since the chain brings its own. Without
    // any send the list is null, which makes XAudio2 route the voice to the mastering voice.
    const HRESULT result = engine->CreateSourceVoice(out, format, flags & ~XAUDIO2_VOICE_USEFILTER, maxRatio,
                                                     callback, sendCount > 0 ? &sendList : nullptr, &chain);
    seFilterUnknown(filter)->Release();
    engine->Release();
    if (FAILED(result)) {
        *out = nullptr;
        return result;
    }
    // The sends are recorded only after creation succeeds, because the matrix calls later name
    // these voices as destinations and must match what the voice is connected to.
    std::copy(sends, sends + sendCount, m_sends);
    m_sendCount = sendCount;
    return S_OK;
}

// The slot voice is the one kept for re-use. It takes mono PCM, ADPCM or float only; another tag
// returns the nothing-done code and leaves the slot empty.
HRESULT CVxslSeVoiceOutput::createSlotVoice(CVxslDeviceCore* device, const WAVEFORMATEX* format,
                                            uint32_t flags, float maxRatio, IXAudio2VoiceCallback* callback,
                                            uint32_t outputBus) {
    if (m_slotVoice != nullptr)
        return kSeVoiceAlreadyMade;
    if (format == nullptr)
        return E_INVALIDARG;
    const Shape shape = shapeOf(format);
    if (shape.channels > 1)
        return E_FAIL;
    if (shape.tag != WAVE_FORMAT_PCM && shape.tag != WAVE_FORMAT_ADPCM && shape.tag != WAVE_FORMAT_IEEE_FLOAT)
        return kSeVoiceNothingDone;
    const HRESULT result =
        makeVoice(device, format, flags, maxRatio, callback, outputBus, true, &m_slotVoice);
    if (SUCCEEDED(result)) {
        m_slotShape = shape;
        m_slotBus = outputBus;
    }
    return result;
}

void CVxslSeVoiceOutput::destroySoundVoice() {
    if (m_soundVoice == nullptr)
        return;
    // The current pointer is cleared first when it refers to this voice, so no later setter can
    // reach a destroyed voice.
    if (m_current == m_soundVoice)
        m_current = nullptr;
    m_soundVoice->DestroyVoice();
    m_soundVoice = nullptr;
}

void CVxslSeVoiceOutput::releaseVoices() {
    destroySoundVoice();
    if (m_slotVoice != nullptr) {
        m_slotVoice->DestroyVoice();
        m_slotVoice = nullptr;
    }
    m_current = nullptr;
}

// A slot voice is stopped, emptied and kept for the next sound, whereas a sound voice belongs to
// one sound and is destroyed with it.
void CVxslSeVoiceOutput::finishSound() {
    if (m_current == nullptr)
        return;
    if (m_current == m_slotVoice) {
        m_slotVoice->Stop(0, XAUDIO2_COMMIT_NOW);
        m_slotVoice->FlushSourceBuffers();
    } else {
        destroySoundVoice();
    }
    m_current = nullptr;
}

// Picks one of three routes: re-use the slot voice when the shape matches, create it when there is
// none and the sound is mono, or otherwise make a voice for this sound alone. Afterwards pan,
// pitch, send level and filter return to their defaults, so the caller's settings have to follow
// this call.
HRESULT CVxslSeVoiceOutput::assign(CVxslDeviceCore* device, const WAVEFORMATEX* format, uint32_t speakerMask,
                                   float lfeLevel, uint32_t outputBus, uint32_t flags, float maxRatio,
                                   IXAudio2VoiceCallback* callback, uint32_t operationSet) {
    if (device == nullptr || format == nullptr)
        return E_INVALIDARG;
    const Shape shape = shapeOf(format);
    uint32_t rate;
    std::memcpy(&rate, reinterpret_cast<const uint8_t*>(format) + 4, 4);
    m_basePosition = 0;
    if (m_slotVoice != nullptr && shape == m_slotShape) {
        destroySoundVoice();
        // The voice is stopped before the flush because a running voice would keep the buffer it
        // is playing, and the sample rate can only change when no buffers are queued.
        m_slotVoice->Stop(0, XAUDIO2_COMMIT_NOW);
        m_slotVoice->FlushSourceBuffers();
        const HRESULT rateResult = m_slotVoice->SetSourceSampleRate(rate);
        if (FAILED(rateResult))
            return rateResult;
        if (outputBus != m_slotBus) {
            XAUDIO2_SEND_DESCRIPTOR sends[3];
            const uint32_t count = device->getOutputSends(outputBus, sends);
            const XAUDIO2_VOICE_SENDS list{count, sends};
            const HRESULT routed = m_slotVoice->SetOutputVoices(&list);
            if (FAILED(routed))
                return routed;
            // The new sends and bus are stored only once the voice has accepted them, so a failed
            // change leaves the record of the old routing intact.
            std::copy(sends, sends + count, m_sends);
            m_sendCount = count;
            m_slotBus = outputBus;
        }
        XAUDIO2_VOICE_STATE state{};
        m_slotVoice->GetState(&state);
        // The played-sample counter runs on across sounds on a re-used voice. If it stands at
        // 48000 here, a later reading of 48100 means 100 samples of the new sound.
        m_basePosition = state.SamplesPlayed;
        m_current = m_slotVoice;
    } else if (m_slotVoice == nullptr && shape.channels == 1) {
        destroySoundVoice();
        const HRESULT made = createSlotVoice(device, format, flags, maxRatio, callback, outputBus);
        // A nothing-done result has made no voice, so it is turned into a failure here.
        if (made != S_OK)
            return FAILED(made) ? made : E_FAIL;
        m_current = m_slotVoice;
    } else {
        destroySoundVoice();
        const HRESULT made =
            makeVoice(device, format, flags, maxRatio, callback, outputBus, false, &m_soundVoice);
        if (FAILED(made))
            return made;
        m_current = m_soundVoice;
    }
    m_currentBus = outputBus;
    m_channels = shape.channels;
    m_speakerMask = speakerMask;
    m_lfeLevel = lfeLevel;
    m_octaves = 0.0f;
    m_pan = 0.0f;
    m_sendLevel = 0.0f;
    m_panLeft = m_panRight = 0.0f;
    if (m_channels == 1) {
        if (m_sendCount >= 2) {
            float levels[2] = {};
            // The engine's own default gains serve as the effect-send sides, unless a placement
            // from the speaker mask replaces them just below.
            m_current->GetOutputMatrix(m_sends[1].pOutputVoice, 1, 2, levels);
            m_panLeft = levels[0];
            m_panRight = levels[1];
        }
        VoicePanRow row;
        if (voiceMonoPlacement(speakerMask, lfeLevel, &row)) {
            std::copy(row.main, row.main + kVoiceMainChannels, m_row);
            m_panLeft = row.sendLeft;
            m_panRight = row.sendRight;
            applyRow(operationSet);
        }
        applySend(operationSet);
        if (m_sendCount >= 3) {
            const float one = 1.0f;
            m_current->SetOutputMatrix(m_sends[2].pOutputVoice, 1, 1, &one, operationSet);
        }
    } else if (m_sendCount >= 2) {
        // The engine's default effect-send matrix of a multi-channel voice, silenced until a send level is
        // set.
        std::vector<float> zero(size_t(m_channels) * 2, 0.0f);
        m_current->SetOutputMatrix(m_sends[1].pOutputVoice, m_channels, 2, zero.data(), operationSet);
    }
    // Storing the open value, which differs from 0, gets the next call past its unchanged test.
    // The pass-through coefficients are then really sent and replace what a re-used voice had from
    // its last sound.
    m_cutoff = kSeVoiceOpenCutoff;
    setLowPass(0, operationSet);
    return S_OK;
}

// Sends the mono row to the first destination, cut to that voice's width. Outputs past the main
// channels stay at zero and at most 16 are written.
HRESULT CVxslSeVoiceOutput::applyRow(uint32_t operationSet) {
    if (m_current == nullptr || m_sendCount == 0)
        return kSeVoiceNothingDone;
    const uint32_t width = seDestinationChannels(m_sends[0].pOutputVoice);
    float row[16] = {};
    std::copy(m_row, m_row + std::min<uint32_t>(width, kVoiceMainChannels), row);
    return m_current->SetOutputMatrix(m_sends[0].pOutputVoice, 1, std::min<uint32_t>(width, 16), row,
                                      operationSet);
}

HRESULT CVxslSeVoiceOutput::applySend(uint32_t operationSet) {
    if (m_current == nullptr || m_sendCount < 2)
        return kSeVoiceNothingDone;
    if (m_channels != 1) {
        // Every channel of a multi-channel voice reaches both sides of the effect send.
        std::vector<float> levels(size_t(m_channels) * 2, m_sendLevel * kVoiceHalfPower);
        return m_current->SetOutputMatrix(m_sends[1].pOutputVoice, m_channels, 2, levels.data(),
                                          operationSet);
    }
    // The pan sides are scaled by the send level: level 0.5 with a left side of 0.8 gives 0.4.
    const float levels[2] = {m_sendLevel * m_panLeft, m_sendLevel * m_panRight};
    return m_current->SetOutputMatrix(m_sends[1].pOutputVoice, 1, 2, levels, operationSet);
}

HRESULT CVxslSeVoiceOutput::setVolume(float volume, uint32_t operationSet) {
    return m_current == nullptr ? kSeVoiceNothingDone : m_current->SetVolume(volume, operationSet);
}

HRESULT CVxslSeVoiceOutput::setFrequencyRatio(float ratio, uint32_t operationSet) {
    return m_current == nullptr ? kSeVoiceNothingDone : m_current->SetFrequencyRatio(ratio, operationSet);
}

// One octave up doubles the ratio and one down halves it. The octave value is remembered only if
// the voice accepted the change.
HRESULT CVxslSeVoiceOutput::setPitch(float octaves, uint32_t operationSet) {
    if (m_current == nullptr)
        return kSeVoiceNothingDone;
    const HRESULT result = m_current->SetFrequencyRatio(std::exp2(octaves), operationSet);
    if (SUCCEEDED(result))
        m_octaves = octaves;
    return result;
}

// Panning works on mono sounds without a speaker mask, since a mask already fixes the placement.
// The row goes to the main output and the sides to the effect send; the returned code is that of
// the send.
HRESULT CVxslSeVoiceOutput::setPan(float pan, uint32_t operationSet) {
    if (m_current == nullptr || m_channels != 1 || m_speakerMask != 0)
        return kSeVoiceNothingDone;
    const VoicePanRow row = voicePan(pan);
    std::copy(row.main, row.main + kVoiceMainChannels, m_row);
    m_pan = pan;
    m_panLeft = row.sendLeft;
    m_panRight = row.sendRight;
    applyRow(operationSet);
    return applySend(operationSet);
}

HRESULT CVxslSeVoiceOutput::setPositionalPan(float x, float y, bool centre, uint32_t operationSet) {
    if (m_current == nullptr || m_channels != 1 || m_speakerMask != 0)
        return kSeVoiceNothingDone;
    const VoicePanRow row = voicePositionalPan(x, y, centre, m_lfeLevel);
    std::copy(row.main, row.main + kVoiceMainChannels, m_row);
    m_panLeft = row.sendLeft;
    m_panRight = row.sendRight;
    applyRow(operationSet);
    return applySend(operationSet);
}

HRESULT CVxslSeVoiceOutput::setPositionalPanSpread(float x, float y, float spread, uint32_t operationSet) {
    if (m_current == nullptr || m_channels != 1 || m_speakerMask != 0)
        return kSeVoiceNothingDone;
    const VoicePanRow row = voicePositionalPanSpread(x, y, spread, m_lfeLevel);
    std::copy(row.main, row.main + kVoiceMainChannels, m_row);
    m_panLeft = row.sendLeft;
    m_panRight = row.sendRight;
    applyRow(operationSet);
    return applySend(operationSet);
}

// The level is stored even without a voice, but assign sets it back to 0.
HRESULT CVxslSeVoiceOutput::setSendLevel(float level, uint32_t operationSet) {
    m_sendLevel = level;
    return applySend(operationSet);
}

// Unchanged cutoffs and cutoffs the filter design refuses return early and leave the stored state
// as it was.
HRESULT CVxslSeVoiceOutput::setLowPass(int32_t cutoff, uint32_t operationSet) {
    if (cutoff >= kSeVoiceOpenCutoff)
        cutoff = 0;
    if (cutoff == m_cutoff)
        return kSeVoiceNothingDone;
    S_BIQUAD_COEFFS coeffs;
    if (cutoff <= 0) {
        coeffs = S_BIQUAD_COEFFS{};
        // With b0 at one and the rest cleared the filter passes its input through unchanged, so it
        // can stay in the chain while switched off.
        coeffs.b0 = 1.0f;
    } else if (!designLowPass(&coeffs, float(cutoff) / kBiquadSampleRate, kVoiceHalfPower)) {
        return kSeVoiceNothingDone;
    }
    m_cutoff = cutoff;
    m_coeffs = coeffs;
    if (m_current == nullptr)
        return kSeVoiceNothingDone;
    // The filter is the only effect in the chain, hence index 0.
    return m_current->SetEffectParameters(0, &coeffs, sizeof coeffs, operationSet);
}
