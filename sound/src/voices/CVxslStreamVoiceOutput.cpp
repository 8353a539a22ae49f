// Stream voice outputs: voice creation with its chain and channel shape, the speaker maps, the
// main, effect and mono send matrices, and the per-voice controls.
#include "vxsl/voices/CVxslStreamVoiceOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/audio/AudioEffects.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/voices/VoicePanLaws.h"

using namespace platform;

namespace {

// A success code, so FAILED treats a call that had nothing to do like one that worked.
constexpr HRESULT kStreamOutputNothingDone = 1;
constexpr float kStreamHalfPower = 0.70710677f;

IUnknown* streamFilterUnknown(CVxslFXBiquadFilter* filter) {
    return static_cast<IXAPO*>(filter);
}

// The 5.1 and 7.1 shapes of one track in the channel order of Vorbis streams.
uint32_t standardLayoutMask(uint32_t channels) {
    // Each mask has as many bits as the track has channels: 0x607 is the front three and the side
    // pair, 0x60F adds the low-frequency bit, 0x70F the back centre, and 0x63F has the back pair
    // instead. Zero means that the count has no fixed layout here, as for one, two or four
    // channels.
    switch (channels) {
    case 3:
        return 0x7;
    case 5:
        return 0x607;
    case 6:
        return 0x60F;
    case 7:
        return 0x70F;
    case 8:
        return 0x63F;
    default:
        return 0;
    }
}

// The same shapes from five channels up; below, stereo, three channels with the LFE and a quad.
uint32_t defaultMaskFor(uint32_t channels) {
    // These masks are used when neither the caller nor the file names speakers. The quad mask 0x33
    // names the back pair, which buildSpeakerMap then moves to the surround pair.
    switch (channels) {
    case 2:
        return 0x3;
    case 3:
        return 0xB;
    case 4:
        return 0x33;
    default:
        return channels >= 5 ? standardLayoutMask(channels) : 0;
    }
}

bool designStreamFilter(bool highPass, int32_t cutoff, S_BIQUAD_COEFFS* out) {
    // A cutoff of zero or less switches the filter off by letting the signal through unchanged,
    // and the design cannot fail in that case.
    if (cutoff <= 0) {
        *out = S_BIQUAD_COEFFS{};
        out->b0 = 1.0f;
        return true;
    }
    const float c = float(cutoff) / kBiquadSampleRate;
    return highPass ? designHighPass(out, c, kStreamHalfPower) : designLowPass(out, c, kStreamHalfPower);
}

} // namespace

void CVxslStreamVoiceOutput::destroyVoice() {
    if (m_voice != nullptr) {
        // The voice holds the last references of its effects: its release destroys them.
        m_voice->DestroyVoice();
        m_voice = nullptr;
    }
    // The setters and readLevel test these indices, so -1 keeps them from addressing an effect
    // that no longer exists.
    m_meterIndex = m_filterIndex[0] = m_filterIndex[1] = -1;
}

// Replaces the voice in a fixed order: drop the old one, reset the per-voice state, check the
// channel shape, collect the sends, build the effect chain, create the voice, then set its
// matrices. A failure after the first step leaves the object without a voice.
HRESULT CVxslStreamVoiceOutput::createVoice(CVxslDeviceCore* device, const WAVEFORMATEX* format,
                                            uint32_t channelMask, bool standardLayout, uint32_t trackCount,
                                            float lfeLevel, uint32_t filterCount, uint32_t flags,
                                            float maxRatio, IXAudio2VoiceCallback* callback,
                                            uint32_t outputBus, bool meter, uint32_t operationSet) {
    if (device == nullptr || format == nullptr || filterCount > 2)
        return E_INVALIDARG;
    // The old voice must go first, because its filters live in m_filterMemory, where new ones are
    // constructed below.
    destroyVoice();
    m_octaves = 0.0f;
    m_lfeLevel = lfeLevel;
    m_sendLevel = 0.0f;
    for (uint32_t r = 0; r < kMainChannels; ++r)
        for (uint32_t c = 0; c < kMainChannels; ++c)
            m_remap[r][c] = r == c ? 1.0f : 0.0f;
    std::fill(std::begin(m_sendLeft), std::end(m_sendLeft), 0.0f);
    std::fill(std::begin(m_sendRight), std::end(m_sendRight), 0.0f);

    WAVEFORMATEX base;
    std::memcpy(&base, format, sizeof base);
    const uint32_t channels = base.nChannels;
    // A zero track count is ruled out before the remainder is taken, and every track must have the
    // same number of channels.
    if (channels < 1 || channels > kMaxChannels || trackCount == 0 || trackCount > channels ||
        channels % trackCount != 0)
        return E_FAIL;
    const uint32_t perTrack = channels / trackCount;
    // A single track may have up to eight channels, while several tracks must be stereo, quad or
    // six channels each. Twelve channels in two tracks pass; six channels in two tracks would be
    // three each and fail.
    if (trackCount == 1 ? channels > 8 : (perTrack != 2 && perTrack != 4 && perTrack != 6))
        return E_FAIL;
    m_channels = channels;
    m_tracks = trackCount;
    m_mask = channelMask;
    // The caller's mask wins, and the file's own is read only when cbSize shows the full
    // extensible header. A mono file's mask is not taken over, so it does not block the pan
    // setters, which require a zero mask.
    if (m_mask == 0 && trackCount == 1 && channels > 1 && base.wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
        base.cbSize >= 22) {
        WAVEFORMATEXTENSIBLE extensible;
        std::memcpy(&extensible, format, sizeof extensible);
        m_mask = extensible.dwChannelMask;
    }
    m_standardLayout = standardLayout;
    // The standard layout is for a single track and overrides any mask. Counts without a standard
    // mask clear the flag and fall back to the mask-driven map.
    if (m_standardLayout) {
        if (trackCount > 1)
            return E_FAIL;
        const uint32_t mask = standardLayoutMask(channels);
        if (mask != 0)
            m_mask = mask;
        else
            m_standardLayout = false;
    }

    m_sendCount = device->getOutputSends(outputBus, m_sends);
    const XAUDIO2_VOICE_SENDS sendList{m_sendCount, m_sends};

    XAUDIO2_EFFECT_DESCRIPTOR chain[3];
    uint32_t effects = 0;
    // The meter goes in first, so it measures the signal ahead of the filters. If it cannot be
    // created the voice is made without one, and readLevel then reports 0.
    if (meter) {
        IUnknown* volumeMeter = nullptr;
        if (SUCCEEDED(CreateAudioVolumeMeter(&volumeMeter)) && volumeMeter != nullptr) {
            m_meterIndex = int32_t(effects);
            chain[effects++] = {volumeMeter, true, channels};
        }
    }
    // A request for the built-in voice filter is met with one of this object's filters instead,
    // and the flag itself is removed before the voice is created.
    if (filterCount == 0 && (flags & XAUDIO2_VOICE_USEFILTER))
        filterCount = 1;
    for (uint32_t f = 0; f < filterCount; ++f) {
        auto* filter = new (m_filterMemory[f]) CVxslFXBiquadFilter(device->cpuFlags);
        // The position in the chain depends on the meter: with a meter the first filter is effect
        // 1, without it effect 0.
        m_filterIndex[f] = int32_t(effects);
        chain[effects++] = {streamFilterUnknown(filter), true, channels};
    }
    flags &= ~XAUDIO2_VOICE_USEFILTER;
    const XAUDIO2_EFFECT_CHAIN effectChain{effects, chain};
    IXAudio2* engine = device->getEngine();
    HRESULT result = E_FAIL;
    if (engine != nullptr) {
        result = engine->CreateSourceVoice(&m_voice, format, flags, maxRatio, callback,
                                           m_sendCount > 0 ? &sendList : nullptr,
                                           effects > 0 ? &effectChain : nullptr);
        engine->Release();
    }
    // This drops the references from creation. On success the voice keeps the effects alive
    // through its own; on failure this release ends them.
    for (uint32_t e = 0; e < effects; ++e)
        chain[e].pEffect->Release();
    if (FAILED(result)) {
        m_voice = nullptr;
        m_meterIndex = m_filterIndex[0] = m_filterIndex[1] = -1;
        return result;
    }
    // XAudio2 starts a voice at its maximum ratio when that is below one, so the stored pitch has
    // to match: a maximum of 0.5 is -1 octave.
    if (maxRatio < 1.0f)
        m_octaves = std::log2(maxRatio);
    if (channels == 1) {
        if (m_sendCount >= 2) {
            float levels[2] = {};
            // The engine's default gains stand in for the effect-send sides until a placement or a
            // pan replaces them.
            m_voice->GetOutputMatrix(m_sends[1].pOutputVoice, 1, 2, levels);
            m_sendLeft[0] = levels[0];
            m_sendRight[0] = levels[1];
        }
        VoicePanRow row;
        if (voiceMonoPlacement(m_mask, m_lfeLevel, &row)) {
            std::copy(row.main, row.main + kMainChannels, m_mono);
            m_sendLeft[0] = row.sendLeft;
            m_sendRight[0] = row.sendRight;
        }
    } else {
        buildSpeakerMap();
    }
    // The main matrix goes first because, for more than one channel, it computes the send shares
    // that applySends reads. The send level is still 0, so the effect send starts silent.
    applyMain(operationSet);
    applySends(operationSet);
    return S_OK;
}

// Fills m_map with the gain of each source channel on each main speaker. Only one track's channels
// are mapped; applyMain repeats the result for the other tracks. Channels that get no entry stay
// silent.
void CVxslStreamVoiceOutput::buildSpeakerMap() {
    std::memset(m_map, 0, sizeof m_map);
    const uint32_t n = m_channels / m_tracks;
    auto set = [&](uint32_t main, uint32_t channel, float gain) { m_map[main][channel] = gain; };
    const float c = kStreamHalfPower;
    if (m_tracks > 1) {
        static constexpr uint32_t kTwo[] = {kMainFrontLeft, kMainFrontRight};
        static constexpr uint32_t kFour[] = {kMainFrontLeft, kMainFrontRight, kMainSurroundLeft,
                                             kMainSurroundRight};
        static constexpr uint32_t kSix[] = {kMainFrontLeft,    kMainFrontRight,   kMainFrontCentre,
                                            kMainLowFrequency, kMainSurroundLeft, kMainSurroundRight};
        // Tracks of a multi-track stream use a fixed order by channel count and ignore the speaker
        // mask.
        const uint32_t* order = n == 2 ? kTwo : n == 4 ? kFour : kSix;
        for (uint32_t ch = 0; ch < n; ++ch)
            set(order[ch], ch, 1.0f);
        return;
    }
    if (m_standardLayout) {
        // Here the centre comes second, between left and right, unlike the order used for
        // multi-track streams.
        static constexpr uint32_t kFive[] = {kMainFrontLeft, kMainFrontCentre, kMainFrontRight,
                                             kMainSurroundLeft, kMainSurroundRight};
        if (n == 2) {
            set(kMainFrontLeft, 0, 1.0f);
            set(kMainFrontRight, 1, 1.0f);
        } else if (n == 3) {
            set(kMainFrontLeft, 0, 1.0f);
            set(kMainFrontCentre, 1, 1.0f);
            set(kMainFrontRight, 2, 1.0f);
        } else if (n == 4) {
            set(kMainFrontLeft, 0, 1.0f);
            set(kMainFrontRight, 1, 1.0f);
            set(kMainSurroundLeft, 2, 1.0f);
            set(kMainSurroundRight, 3, 1.0f);
        } else {
            for (uint32_t ch = 0; ch < 5 && ch < n; ++ch)
                set(kFive[ch], ch, 1.0f);
            // The low-frequency channel is the last one in each of these shapes. With seven
            // channels the single back channel is split over both rear speakers at 0.707 each,
            // which keeps its power: 0.5 + 0.5 = 1.
            if (n == 6) {
                set(kMainLowFrequency, 5, 1.0f);
            } else if (n == 7) {
                set(kMainRearLeft, 5, c);
                set(kMainRearRight, 5, c);
                set(kMainLowFrequency, 6, 1.0f);
            } else if (n == 8) {
                set(kMainRearLeft, 5, 1.0f);
                set(kMainRearRight, 6, 1.0f);
                set(kMainLowFrequency, 7, 1.0f);
            }
        }
        return;
    }
    const uint32_t mask = m_mask != 0 ? m_mask : defaultMaskFor(n);
    // A back pair without a side pair (quad) plays on the surround pair. The channels keep the
    // order of the file's own mask bits: only where the back pair's channels go changes.
    const bool backAsSide = (mask & 0x30) != 0 && (mask & 0x600) == 0;
    uint32_t ch = 0;
    // Channels are matched to the set mask bits from the lowest up: mask 0x33 gives channels 0 to
    // 3 to bits 0, 1, 4 and 5. With fewer bits than channels, the channels left over have no
    // speaker.
    for (uint32_t bit = 0; bit < 32 && ch < n; ++bit) {
        if ((mask & (1u << bit)) == 0)
            continue;
        switch (1u << bit) {
        case SPEAKER_FRONT_LEFT:
            set(kMainFrontLeft, ch, 1.0f);
            break;
        case SPEAKER_FRONT_RIGHT:
            set(kMainFrontRight, ch, 1.0f);
            break;
        case SPEAKER_FRONT_CENTER:
            set(kMainFrontCentre, ch, 1.0f);
            break;
        case SPEAKER_LOW_FREQUENCY:
            set(kMainLowFrequency, ch, 1.0f);
            break;
        case SPEAKER_BACK_LEFT:
            set(backAsSide ? kMainSurroundLeft : kMainRearLeft, ch, 1.0f);
            break;
        case SPEAKER_BACK_RIGHT:
            set(backAsSide ? kMainSurroundRight : kMainRearRight, ch, 1.0f);
            break;
        case 0x40: // front left of centre
            set(kMainFrontLeft, ch, c);
            set(kMainFrontCentre, ch, c);
            break;
        case 0x80: // front right of centre
            set(kMainFrontRight, ch, c);
            set(kMainFrontCentre, ch, c);
            break;
        case 0x100: // back centre
            set(kMainRearLeft, ch, c);
            set(kMainRearRight, ch, c);
            break;
        case SPEAKER_SIDE_LEFT:
            set(kMainSurroundLeft, ch, 1.0f);
            break;
        case SPEAKER_SIDE_RIGHT:
            set(kMainSurroundRight, ch, 1.0f);
            break;
        default:
            break;
        }
        // The count advances for an unhandled speaker bit too, so its channel is skipped and the
        // later ones stay in step with their bits.
        ++ch;
    }
}

// Computes and sends the main output matrix. A mono voice uses its pan row directly, while other
// voices combine the speaker map with the remap matrix, so the remap has no effect on mono.
HRESULT CVxslStreamVoiceOutput::applyMain(uint32_t operationSet) {
    if (m_voice == nullptr || m_sendCount == 0)
        return kStreamOutputNothingDone;
    float matrix[kMainChannels * kMaxChannels] = {};
    if (m_channels == 1) {
        std::copy(m_mono, m_mono + kMainChannels, matrix);
    } else {
        const uint32_t n = m_channels / m_tracks;
        for (uint32_t o = 0; o < kMainChannels; ++o) {
            for (uint32_t ch = 0; ch < n; ++ch) {
                float sum = 0.0f;
                // This is a matrix product: source channel to speaker, then speaker to output.
                // Every track gets the same sum in its own columns. In a stream of two stereo
                // tracks, output 1 of the second track's first channel lands at 1 * 4 + 1 * 2 + 0
                // = 6.
                for (uint32_t k = 0; k < kMainChannels; ++k)
                    sum += m_remap[o][k] * m_map[k][ch];
                for (uint32_t t = 0; t < m_tracks; ++t)
                    matrix[o * m_channels + t * n + ch] = sum;
            }
        }
        // Each source channel's share of the stereo effect send.
        for (uint32_t ch = 0; ch < m_channels; ++ch) {
            auto at = [&](uint32_t o) { return matrix[o * m_channels + ch]; };
            // The centre counts for both sides, and surround and rear channels join their side at
            // half power. The low-frequency output is left out of the effect send.
            const float shared = at(kMainFrontCentre);
            m_sendLeft[ch] =
                at(kMainFrontLeft) + kStreamHalfPower * (shared + at(kMainSurroundLeft) + at(kMainRearLeft));
            m_sendRight[ch] = at(kMainFrontRight) +
                              kStreamHalfPower * (shared + at(kMainSurroundRight) + at(kMainRearRight));
        }
    }
    return m_voice->SetOutputMatrix(m_sends[0].pOutputVoice, m_channels, kMainChannels, matrix, operationSet);
}

// Sets the effect send and the mono send from the stored side shares. The send level scales only
// the effect send, and the returned code is that of the effect send, or S_OK without one.
HRESULT CVxslStreamVoiceOutput::applySends(uint32_t operationSet) {
    if (m_voice == nullptr)
        return kStreamOutputNothingDone;
    HRESULT result = S_OK;
    if (m_sendCount >= 2) {
        float levels[2 * kMaxChannels];
        for (uint32_t ch = 0; ch < m_channels; ++ch) {
            // The matrix is stored by destination: the gains of all channels for the left side,
            // then all for the right.
            levels[ch] = m_sendLeft[ch] * m_sendLevel;
            levels[m_channels + ch] = m_sendRight[ch] * m_sendLevel;
        }
        result = m_voice->SetOutputMatrix(m_sends[1].pOutputVoice, m_channels, 2, levels, operationSet);
    }
    if (m_sendCount >= 3) {
        float weights[kMaxChannels];
        // Both sides are folded into one gain: a front-left channel (1 and 0) gives 0.707, a
        // centre channel (0.707 twice) gives 1.
        for (uint32_t ch = 0; ch < m_channels; ++ch)
            weights[ch] = m_channels == 1 ? 1.0f : (m_sendLeft[ch] + m_sendRight[ch]) * kStreamHalfPower;
        m_voice->SetOutputMatrix(m_sends[2].pOutputVoice, m_channels, 1, weights, operationSet);
    }
    return result;
}

HRESULT CVxslStreamVoiceOutput::start(uint32_t operationSet) {
    return m_voice == nullptr ? kStreamOutputNothingDone : m_voice->Start(0, operationSet);
}
HRESULT CVxslStreamVoiceOutput::stop(uint32_t operationSet) {
    return m_voice == nullptr ? kStreamOutputNothingDone : m_voice->Stop(0, operationSet);
}
// XAudio2 keeps the buffer being played if the voice is running, so the queue empties fully only
// after a stop.
HRESULT CVxslStreamVoiceOutput::flush() {
    return m_voice == nullptr ? kStreamOutputNothingDone : m_voice->FlushSourceBuffers();
}
// Without a voice the caller's structure is left untouched, so the return code has to be checked
// before it is read.
HRESULT CVxslStreamVoiceOutput::getState(XAUDIO2_VOICE_STATE* state) {
    if (m_voice == nullptr)
        return kStreamOutputNothingDone;
    m_voice->GetState(state);
    return S_OK;
}
HRESULT CVxslStreamVoiceOutput::setVolume(float volume, uint32_t operationSet) {
    return m_voice == nullptr ? kStreamOutputNothingDone : m_voice->SetVolume(volume, operationSet);
}
HRESULT CVxslStreamVoiceOutput::setFrequencyRatio(float ratio, uint32_t operationSet) {
    return m_voice == nullptr ? kStreamOutputNothingDone : m_voice->SetFrequencyRatio(ratio, operationSet);
}

// The value is in octaves, so 1 doubles the frequency ratio and -1 halves it. It is stored only
// when the voice accepts it.
HRESULT CVxslStreamVoiceOutput::setPitch(float octaves, uint32_t operationSet) {
    if (m_voice == nullptr)
        return kStreamOutputNothingDone;
    const HRESULT result = m_voice->SetFrequencyRatio(std::exp2(octaves), operationSet);
    if (SUCCEEDED(result))
        m_octaves = octaves;
    return result;
}

HRESULT CVxslStreamVoiceOutput::setTrackVolume(int32_t track, float volume, uint32_t operationSet) {
    if (m_voice == nullptr || track < 0 || uint32_t(track) >= m_tracks)
        return kStreamOutputNothingDone;
    float volumes[kMaxChannels];
    if (m_tracks == 1) {
        std::fill(volumes, volumes + m_channels, volume);
    } else {
        // The engine takes the volumes of all channels at once, so the present ones are read first
        // to keep the other tracks unchanged. Track 1 of two stereo tracks then overwrites
        // channels 2 and 3.
        m_voice->GetChannelVolumes(m_channels, volumes);
        const uint32_t n = m_channels / m_tracks;
        std::fill(volumes + uint32_t(track) * n, volumes + (uint32_t(track) + 1) * n, volume);
    }
    return m_voice->SetChannelVolumes(m_channels, volumes, operationSet);
}

// Applies to mono voices without a speaker mask, whose placement is not already fixed. applyMain
// leaves the send sides of a mono voice alone, so the values set here reach applySends.
HRESULT CVxslStreamVoiceOutput::setPan(float pan, uint32_t operationSet) {
    if (m_voice == nullptr || m_channels != 1 || m_mask != 0)
        return kStreamOutputNothingDone;
    const VoicePanRow row = voicePan(pan);
    std::copy(row.main, row.main + kMainChannels, m_mono);
    m_sendLeft[0] = row.sendLeft;
    m_sendRight[0] = row.sendRight;
    applyMain(operationSet);
    return applySends(operationSet);
}

// Follows the same path as setPan, but the row also takes in the low-frequency level given to
// createVoice.
HRESULT CVxslStreamVoiceOutput::setPositionalPan(float x, float y, bool centre, uint32_t operationSet) {
    if (m_voice == nullptr || m_channels != 1 || m_mask != 0)
        return kStreamOutputNothingDone;
    const VoicePanRow row = voicePositionalPan(x, y, centre, m_lfeLevel);
    std::copy(row.main, row.main + kMainChannels, m_mono);
    m_sendLeft[0] = row.sendLeft;
    m_sendRight[0] = row.sendRight;
    applyMain(operationSet);
    return applySends(operationSet);
}

HRESULT CVxslStreamVoiceOutput::setPositionalPanSpread(float x, float y, float spread,
                                                       uint32_t operationSet) {
    if (m_voice == nullptr || m_channels != 1 || m_mask != 0)
        return kStreamOutputNothingDone;
    const VoicePanRow row = voicePositionalPanSpread(x, y, spread, m_lfeLevel);
    std::copy(row.main, row.main + kMainChannels, m_mono);
    m_sendLeft[0] = row.sendLeft;
    m_sendRight[0] = row.sendRight;
    applyMain(operationSet);
    return applySends(operationSet);
}

// The level is stored even without a voice, but createVoice resets it to 0, so it has to be set
// after creation.
HRESULT CVxslStreamVoiceOutput::setSendLevel(float level, uint32_t operationSet) {
    m_sendLevel = level;
    return applySends(operationSet);
}

// The coefficients are stored before the checks, so they are kept even when there is no voice or
// filter to take them. createVoice does not send them again.
HRESULT CVxslStreamVoiceOutput::applyFilter(uint32_t index, const S_BIQUAD_COEFFS& coeffs,
                                            uint32_t operationSet) {
    m_coeffs[index] = coeffs;
    if (m_voice == nullptr || m_filterIndex[index] < 0)
        return kStreamOutputNothingDone;
    return m_voice->SetEffectParameters(uint32_t(m_filterIndex[index]), &coeffs, sizeof coeffs, operationSet);
}

// The low-pass is filter 0 and the high-pass filter 1, so a high-pass is heard only on a voice
// created with two filters.
HRESULT CVxslStreamVoiceOutput::setLowPass(int32_t cutoff, uint32_t operationSet) {
    S_BIQUAD_COEFFS coeffs;
    if (!designStreamFilter(false, cutoff, &coeffs))
        return kStreamOutputNothingDone;
    return applyFilter(0, coeffs, operationSet);
}

HRESULT CVxslStreamVoiceOutput::setHighPass(int32_t cutoff, uint32_t operationSet) {
    S_BIQUAD_COEFFS coeffs;
    if (!designStreamFilter(true, cutoff, &coeffs))
        return kStreamOutputNothingDone;
    return applyFilter(1, coeffs, operationSet);
}

HRESULT CVxslStreamVoiceOutput::setFilter(uint32_t index, const S_BIQUAD_COEFFS& coeffs,
                                          uint32_t operationSet) {
    // The index is checked before it is used on the array, which has two entries.
    if (index > 1 || m_filterIndex[index] < 0)
        return kStreamOutputNothingDone;
    return applyFilter(index, coeffs, operationSet);
}

// A null matrix stands for the identity, which undoes an earlier remap. The new matrix is stored
// for mono voices too but not applied to them.
HRESULT CVxslStreamVoiceOutput::setRemapMatrix(const float* matrix, uint32_t operationSet) {
    float next[kMainChannels][kMainChannels];
    for (uint32_t r = 0; r < kMainChannels; ++r)
        for (uint32_t c = 0; c < kMainChannels; ++c)
            next[r][c] = matrix != nullptr ? matrix[r * kMainChannels + c] : (r == c ? 1.0f : 0.0f);
    if (std::memcmp(next, m_remap, sizeof next) == 0)
        return kStreamOutputNothingDone;
    std::memcpy(m_remap, next, sizeof next);
    if (m_channels <= 1)
        return S_OK;
    const HRESULT result = applyMain(operationSet);
    // The send shares were just recomputed from the remapped outputs, so the sends must be set
    // again to match.
    applySends(operationSet);
    return result;
}

HRESULT CVxslStreamVoiceOutput::readLevel(float* level) {
    if (level == nullptr)
        return E_INVALIDARG;
    *level = 0.0f;
    if (m_voice == nullptr || m_meterIndex < 0)
        return S_OK;
    float rms[kMaxChannels] = {};
    float peaks[kMaxChannels] = {};
    // The structure only points at the two local arrays, which the meter fills with one value per
    // channel.
    XAUDIO2FX_VOLUMEMETER_LEVELS levels{peaks, rms, m_channels};
    if (FAILED(m_voice->GetEffectParameters(uint32_t(m_meterIndex), &levels, sizeof levels)))
        return S_OK;
    float sum = 0.0f;
    // The channels are combined by power and not averaged: RMS levels of 0.3 and 0.4 give 0.5, so
    // the result can exceed that of the loudest channel.
    for (uint32_t ch = 0; ch < m_channels; ++ch)
        sum += rms[ch] * rms[ch];
    *level = m_channels == 0 ? rms[0] : std::sqrt(sum);
    return kStreamOutputNothingDone;
}
