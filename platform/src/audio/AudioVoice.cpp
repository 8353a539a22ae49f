// The voices of the software audio engine: what every voice does with its effect chain, volumes
// and sends, and the source voice's buffer queue, sample decoding and linear resampler.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "AudioEngineImpl.h"
#include "platform/audio/AudioAdpcm.h"

namespace platform::audio {
namespace {

// Where each speaker bit lands in a destination of 8 channels (front left, front right, centre,
// low frequency, surround left, surround right, rear left, rear right: the side pair is the
// surround pair, the back pair the rear pair) and of 6 (both pairs on the surround pair).
// -1: the speaker has no place.
int32_t speakerSlot(uint32_t bit, uint32_t destinationChannels) {
    // The index is the speaker's bit number in the channel mask. Bit 4 lands in slot 6 of eight
    // channels but in slot 4 of six, while bit 9 lands in slot 4 of both.
    static constexpr int32_t kEight[11] = {0, 1, 2, 3, 6, 7, -1, -1, -1, 4, 5};
    static constexpr int32_t kSix[11] = {0, 1, 2, 3, 4, 5, -1, -1, -1, 4, 5};
    if (bit >= 11)
        return -1;
    // Every width other than 8 reads the six-channel table, so callers have to rule out other
    // widths first, as defaultMatrix does.
    return destinationChannels == 8 ? kEight[bit] : kSix[bit];
}

// The matrix a send starts with: a multi-channel source with a speaker mask goes speaker by
// speaker into a 6- or 8-channel destination; otherwise identity where the channel counts match,
// a mono source on the front pair, everything averaged into a mono destination, else channel to
// channel.
std::vector<float> defaultMatrix(uint32_t sourceChannels, uint32_t destinationChannels, uint32_t mask = 0) {
    // The level from source s to destination d sits at d * sourceChannels + s. Entries start at
    // zero, so a channel that no branch below places stays silent.
    std::vector<float> m(size_t(sourceChannels) * destinationChannels, 0.0f);
    if (mask != 0 && sourceChannels > 1 && (destinationChannels == 6 || destinationChannels == 8)) {
        // A back pair without a side pair (quad) is the surround pair.
        if ((mask & 0x30) != 0 && (mask & 0x600) == 0)
            mask = (mask & ~0x30u) | ((mask & 0x10) ? 0x200u : 0u) | ((mask & 0x20) ? 0x400u : 0u);
        // Channels follow the set bits of the mask from the lowest up. A quad mask 0x33 has become
        // 0x603 by now, so channels 0 to 3 meet bits 0, 1, 9 and 10 and land in slots 0, 1, 4 and
        // 5.
        uint32_t channel = 0;
        for (uint32_t bit = 0; bit < 32 && channel < sourceChannels; ++bit) {
            if ((mask & (1u << bit)) == 0)
                continue;
            const int32_t slot = speakerSlot(bit, destinationChannels);
            if (slot >= 0)
                m[size_t(slot) * sourceChannels + channel] = 1.0f;
            // Counts up even when the speaker has no slot. Otherwise every later channel would be
            // paired with the wrong speaker bit.
            ++channel;
        }
        return m;
    }
    // Dividing by the channel count keeps the sum within the range of the inputs: stereo goes in
    // at 0.5 each, mono at 1.
    if (destinationChannels == 1) {
        for (uint32_t s = 0; s < sourceChannels; ++s)
            m[s] = 1.0f / float(sourceChannels);
    } else if (sourceChannels == 1) {
        // With one source channel each row is a single level, so these two entries are the first
        // two destination channels.
        m[0] = 1.0f;
        m[1] = 1.0f;
    } else {
        // The surplus on either side is left out: six channels into two keep just the first two,
        // and two into four leave the last two silent.
        for (uint32_t c = 0; c < std::min(sourceChannels, destinationChannels); ++c)
            m[size_t(c) * sourceChannels + c] = 1.0f;
    }
    return m;
}

// Four samples of an output frame, added as one vector operation (loads and stores go through
// memcpy, so frames need no particular alignment).
using Float4 = float __attribute__((vector_size(16)));

// Adds column * x onto one output frame. Whole groups of four go through the vector loop and the
// scalar loop takes the rest, so a width of 6 is one vector step and two single samples, and a
// width of 2 is two single samples.
inline void addScaled(float* frame, const float* column, float x, uint32_t width) {
    uint32_t o = 0;
    for (; o + 4 <= width; o += 4) {
        Float4 out, level;
        std::memcpy(&out, frame + o, sizeof out);
        std::memcpy(&level, column + o, sizeof level);
        out += level * x;
        std::memcpy(frame + o, &out, sizeof out);
    }
    for (; o < width; ++o)
        frame[o] += column[o] * x;
}

// One source channel into eight output channels, the most common send (a mono voice into the
// 7.1 mix). It is built for the baseline processor and again for processors with 256-bit vectors,
// and the loader picks one; both add the same products in the same order, so the mix is the same.
// Under ThreadSanitizer the loader would run the clones' resolver before the sanitizer's runtime
// is up (the program dies while loading), so that build has the baseline version only.
#if defined(NERITH_TSAN)
#define NERITH_MIX_CLONES
#else
#define NERITH_MIX_CLONES __attribute__((target_clones("avx", "default")))
#endif
NERITH_MIX_CLONES void mixMonoIntoEight(float* target, const float* column,
                                                                        const float* samples, uint32_t frames) {
    using Float8 = float __attribute__((vector_size(32)));
    // Reads exactly eight floats from the column, so this may be called only for a destination
    // eight channels wide.
    Float8 levels;
    std::memcpy(&levels, column, sizeof levels);
    for (uint32_t n = 0; n < frames; ++n) {
        Float8 frame;
        std::memcpy(&frame, target + size_t(n) * 8, sizeof frame);
        frame += levels * samples[n];
        std::memcpy(target + size_t(n) * 8, &frame, sizeof frame);
    }
}

// One source channel into two, two frames per vector operation; the same products and sums as
// the frame-by-frame loop.
void mixMonoIntoTwo(float* target, const float* column, const float* samples, uint32_t frames) {
    // The two levels are repeated so that one vector covers two stereo frames: lanes 0 and 1
    // belong to frame n, lanes 2 and 3 to frame n + 1.
    const Float4 levels = {column[0], column[1], column[0], column[1]};
    uint32_t n = 0;
    for (; n + 2 <= frames; n += 2) {
        Float4 pair;
        std::memcpy(&pair, target + size_t(n) * 2, sizeof pair);
        pair += levels * Float4{samples[n], samples[n], samples[n + 1], samples[n + 1]};
        std::memcpy(target + size_t(n) * 2, &pair, sizeof pair);
    }
    // An odd frame count leaves one frame for this loop.
    for (; n < frames; ++n)
        addScaled(target + size_t(n) * 2, column, samples[n], 2);
}

// A voice into a destination of a common width, frame by frame: every source channel with a
// level adds its column of the send matrix to the whole output frame at once, four output
// channels per vector operation (the plain loop walks one output channel at a time with strided,
// scalar accesses). Each output sample receives its additions in source-channel order, as in the
// plain loop.
template <uint32_t Width>
void mixInto(float* target, const float* matrix, const float* samples, uint32_t channels, uint32_t frames) {
    // The matrix is stored row by row per destination; here it is turned so that the levels of one
    // source channel lie side by side for addScaled. The arrays have a fixed size, so channels
    // must not exceed XAUDIO2_MAX_CHANNELS.
    alignas(16) float columns[XAUDIO2_MAX_CHANNELS][Width];
    uint32_t sources[XAUDIO2_MAX_CHANNELS];
    uint32_t used = 0;
    for (uint32_t s = 0; s < channels; ++s) {
        bool any = false;
        for (uint32_t o = 0; o < Width; ++o) {
            columns[used][o] = matrix[size_t(o) * channels + s];
            any = any || columns[used][o] != 0.0f;
        }
        // Advances only for a column with a level in it, so a silent column is overwritten by the
        // next source. If channel 1 of 3 is silent, used ends at 2 and sources holds 0 and 2.
        if (any)
            sources[used++] = s;
    }
    // Mono has at most one column, so the inner loop over sources falls away. When its levels are
    // all zero, nothing is added at all.
    if (channels == 1) {
        if (used == 1 && Width == 8)
            mixMonoIntoEight(target, columns[0], samples, frames);
        else if (used == 1 && Width == 2)
            mixMonoIntoTwo(target, columns[0], samples, frames);
        else if (used == 1)
            for (uint32_t n = 0; n < frames; ++n)
                addScaled(target + size_t(n) * Width, columns[0], samples[n], Width);
        return;
    }
    // Only sources with a level are visited. The work for a frame follows the number of audible
    // channels, not the number of channels in the source.
    for (uint32_t n = 0; n < frames; ++n) {
        const float* in = samples + size_t(n) * channels;
        float* frame = target + size_t(n) * Width;
        for (uint32_t k = 0; k < used; ++k)
            addScaled(frame, columns[k], in[sources[k]], Width);
    }
}

// The vector mix for the common destination widths; false for the others.
bool mixSend(float* target, const float* matrix, const float* samples, uint32_t channels, uint32_t width,
             uint32_t frames) {
    // The width becomes a template argument, which gives the inner loops a fixed length. On false
    // nothing has been mixed and processAndRoute runs its plain loop instead.
    switch (width) {
    case 1: mixInto<1>(target, matrix, samples, channels, frames); return true;
    case 2: mixInto<2>(target, matrix, samples, channels, frames); return true;
    case 6: mixInto<6>(target, matrix, samples, channels, frames); return true;
    case 8: mixInto<8>(target, matrix, samples, channels, frames); return true;
    default: return false;
    }
}

} // namespace

// Counts the voice from construction and the destructor takes it off again, so a voice whose setup
// fails still balances the count once it is deleted. The channel counts are not known at this
// point.
VoiceState::VoiceState(Engine* engine_, AudioVoiceSnapshot::Kind kind_) : engine(engine_), kind(kind_) {
    voiceCreated();
}

// EffectSlot holds bare interface pointers and releases nothing by itself, so the chain has to be
// unlocked and released by hand here.
VoiceState::~VoiceState() {
    releaseChain(chain);
    voiceDestroyed();
}

// inputChannels must be filled in before this runs. The chain comes first because it decides
// outputChannels, which sizes the channel volumes and the send matrices. If the sends then fail,
// the finished chain stays in the voice until the destructor releases it. A mastering voice has no
// sends and ignores the list.
HRESULT VoiceState::setup(const XAUDIO2_VOICE_SENDS* sendList, const XAUDIO2_EFFECT_CHAIN* effectChain) {
    const HRESULT chainResult = buildChain(effectChain, &chain, &outputChannels);
    if (FAILED(chainResult))
        return chainResult;
    channelVolumes.assign(outputChannels, 1.0f);
    if (kind != AudioVoiceSnapshot::submix && kind != AudioVoiceSnapshot::source)
        return S_OK;
    return buildSends(sendList, &sends);
}

// Builds the whole chain in a local list and replaces the voice's chain only when every effect has
// been locked, so a failure leaves the running chain, its channel count and the scratch buffers as
// they were. Each effect's input width is the previous effect's output width. A missing or empty
// chain is valid and gives outputChannels equal to inputChannels.
HRESULT VoiceState::buildChain(const XAUDIO2_EFFECT_CHAIN* effectChain, std::vector<EffectSlot>* out,
                               uint32_t* outChannels) {
    std::vector<EffectSlot> slots;
    uint32_t channels = inputChannels;
    uint32_t widest = inputChannels;
    if (effectChain != nullptr && effectChain->EffectCount > 0) {
        if (effectChain->pEffectDescriptors == nullptr)
            return E_INVALIDARG;
        for (uint32_t i = 0; i < effectChain->EffectCount; ++i) {
            const XAUDIO2_EFFECT_DESCRIPTOR& d = effectChain->pEffectDescriptors[i];
            EffectSlot slot;
            if (d.pEffect == nullptr || d.OutputChannels == 0 || d.OutputChannels > XAUDIO2_MAX_CHANNELS ||
                FAILED(d.pEffect->QueryInterface(IID_IXAPO, reinterpret_cast<void**>(&slot.xapo)))) {
                releaseChain(slots);
                return E_INVALIDARG;
            }
            // Parameters are optional for an effect. A null pointer here makes the parameter calls
            // below answer with XAUDIO2_E_INVALID_CALL.
            if (FAILED(d.pEffect->QueryInterface(IID_IXAPOParameters, reinterpret_cast<void**>(&slot.parameters))))
                slot.parameters = nullptr;
            slot.enabled = d.InitialState;
            slot.inputChannels = channels;
            slot.outputChannels = d.OutputChannels;
            // A source voice resamples before its chain runs, so its effects see the mix rate. The
            // other kinds run their chain at the rate of their own input.
            const uint32_t rate = kind == AudioVoiceSnapshot::source ? XAUDIO2_MIX_RATE : inputSampleRate;
            const WAVEFORMATEXTENSIBLE inFormat = makeFloatFormat(channels, rate, 0);
            const WAVEFORMATEXTENSIBLE outFormat = makeFloatFormat(d.OutputChannels, rate, 0);
            const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS in{&inFormat.Format, XAUDIO2_QUANTUM_FRAMES};
            const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS outParams{&outFormat.Format, XAUDIO2_QUANTUM_FRAMES};
            // The slot goes into the list before it is locked, so the failure path has to clear
            // the pointers in the list's copy; otherwise releaseChain would unlock an effect that
            // was never locked and release it a second time.
            slots.push_back(slot);
            if (FAILED(slot.xapo->LockForProcess(1, &in, 1, &outParams))) {
                slots.back().xapo = nullptr; // not locked: released below without unlocking
                slot.xapo->Release();
                if (slot.parameters != nullptr)
                    slot.parameters->Release();
                slots.back().parameters = nullptr;
                releaseChain(slots);
                return XAUDIO2_E_XAPO_CREATION_FAILED;
            }
            channels = d.OutputChannels;
            widest = std::max(widest, channels);
        }
    }
    // The old chain is let go only now that its replacement is complete. During setup it is still
    // empty and this does nothing.
    releaseChain(*out);
    *out = std::move(slots);
    *outChannels = channels;
    // Both scratch buffers hold the widest point of the chain for one quantum. A chain from 2 to 6
    // to 1 channels gets six channels in each, and processAndRoute must not be given more frames
    // than that quantum.
    for (std::vector<float>& buffer : scratch)
        buffer.assign(size_t(widest) * XAUDIO2_QUANTUM_FRAMES, 0.0f);
    return S_OK;
}

// A slot with a null xapo was never locked and is passed over. The list is empty afterwards, so
// releasing it twice does no harm.
void VoiceState::releaseChain(std::vector<EffectSlot>& slots) {
    for (EffectSlot& slot : slots) {
        if (slot.xapo != nullptr) {
            slot.xapo->UnlockForProcess();
            slot.xapo->Release();
        }
        if (slot.parameters != nullptr)
            slot.parameters->Release();
    }
    slots.clear();
}

// A null list means one send to the mastering voice and fails when there is none; a list with no
// entries is valid and leaves the voice without destinations. The new sends are built aside, so a
// refused list keeps the old ones. An accepted list starts every matrix afresh and drops levels
// set through setOutputMatrix.
HRESULT VoiceState::buildSends(const XAUDIO2_VOICE_SENDS* sendList, std::vector<SendSlot>* out) {
    std::vector<SendSlot> built;
    if (sendList == nullptr) {
        if (engine->mastering == nullptr)
            return XAUDIO2_E_INVALID_CALL;
        built.push_back({engine->mastering, 0,
                         defaultMatrix(outputChannels, engine->mastering->inputChannels, routedMask())});
    } else {
        if (sendList->SendCount > 0 && sendList->pSends == nullptr)
            return E_INVALIDARG;
        for (uint32_t i = 0; i < sendList->SendCount; ++i) {
            VoiceState* destination = engine->findVoice(sendList->pSends[i].pOutputVoice);
            if (destination == nullptr || destination == this || destination->kind == AudioVoiceSnapshot::source)
                return E_INVALIDARG;
            // Submixes feed only later stages (or the mastering voice), so one ordered pass mixes all.
            if (kind == AudioVoiceSnapshot::submix && destination->kind == AudioVoiceSnapshot::submix &&
                destination->processingStage <= processingStage)
                return XAUDIO2_E_INVALID_CALL;
            // A destination may appear once only, because setOutputMatrix and getOutputMatrix
            // address a send by its destination.
            for (const SendSlot& existing : built)
                if (existing.destination == destination)
                    return E_INVALIDARG;
            built.push_back({destination, sendList->pSends[i].Flags,
                             defaultMatrix(outputChannels, destination->inputChannels, routedMask())});
        }
    }
    *out = std::move(built);
    return S_OK;
}

// Describes the input side of the voice; the width after the effect chain is not reported here.
// For a source voice the rate follows SetSourceSampleRate.
void VoiceState::getVoiceDetails(XAUDIO2_VOICE_DETAILS* details) {
    if (details == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    *details = {creationFlags, inputChannels, inputSampleRate};
}

// A mastering voice ends in an output instead of another voice, so it takes no sends. For the
// others a failure leaves the current sends in place.
HRESULT VoiceState::setOutputVoices(const XAUDIO2_VOICE_SENDS* sendList) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (kind == AudioVoiceSnapshot::mastering)
        return XAUDIO2_E_INVALID_CALL;
    return buildSends(sendList, &sends);
}

HRESULT VoiceState::setEffectChain(const XAUDIO2_EFFECT_CHAIN* effectChain) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    const uint32_t before = outputChannels;
    const HRESULT result = buildChain(effectChain, &chain, &outputChannels);
    if (FAILED(result))
        return result;
    // Volumes and matrices are laid out by output channel and mean nothing once that count
    // changes, so they return to their defaults. Going from 2 to 6 channels gives six volumes of
    // 1.0 and new matrices; a new chain of the same width keeps what was set.
    if (outputChannels != before) {
        channelVolumes.assign(outputChannels, 1.0f);
        for (SendSlot& send : sends)
            send.matrix = defaultMatrix(outputChannels, send.destination->inputChannels, routedMask());
    }
    return S_OK;
}

HRESULT VoiceState::enableEffect(uint32_t index, bool enable, uint32_t operationSet) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (index >= chain.size())
        return E_INVALIDARG;
    // The index is tested again inside the deferred change, since the chain may have been replaced
    // by a shorter one before the commit. In that case the change is dropped without an error.
    if (!engine->defer(operationSet, this, [this, index, enable] {
            if (index < chain.size())
                chain[index].enabled = enable;
        }))
        chain[index].enabled = enable;
    return S_OK;
}

void VoiceState::getEffectState(uint32_t index, bool* enabled) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (enabled != nullptr && index < chain.size())
        *enabled = chain[index].enabled;
}

HRESULT VoiceState::setEffectParameters(uint32_t index, const void* parameters, uint32_t bytes,
                                        uint32_t operationSet) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (index >= chain.size() || parameters == nullptr)
        return E_INVALIDARG;
    // The effect offered no parameter interface when the chain was built.
    if (chain[index].parameters == nullptr)
        return XAUDIO2_E_INVALID_CALL;
    // The bytes are copied because a deferred change runs after this call has returned, when the
    // caller's block may be gone. The copy is also kept as lastParameters, from which snapshot
    // reports them.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(parameters), static_cast<const uint8_t*>(parameters) + bytes);
    auto apply = [this, index, copy] {
        if (index >= chain.size())
            return;
        chain[index].lastParameters = copy;
        chain[index].parameters->SetParameters(copy.data(), uint32_t(copy.size()));
    };
    if (!engine->defer(operationSet, this, apply))
        apply();
    return S_OK;
}

HRESULT VoiceState::getEffectParameters(uint32_t index, void* parameters, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (index >= chain.size() || parameters == nullptr)
        return E_INVALIDARG;
    if (chain[index].parameters == nullptr)
        return XAUDIO2_E_INVALID_CALL;
    chain[index].parameters->GetParameters(parameters, bytes);
    return S_OK;
}

HRESULT VoiceState::setFilterParameters(const XAUDIO2_FILTER_PARAMETERS* parameters, uint32_t operationSet) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (parameters == nullptr || (creationFlags & XAUDIO2_VOICE_USEFILTER) == 0)
        return XAUDIO2_E_INVALID_CALL;
    // Taken by value, so a deferred change does not depend on the caller's struct.
    const XAUDIO2_FILTER_PARAMETERS copy = *parameters;
    if (!engine->defer(operationSet, this, [this, copy] { filter = copy; }))
        filter = copy;
    return S_OK;
}

void VoiceState::getFilterParameters(XAUDIO2_FILTER_PARAMETERS* parameters) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (parameters != nullptr)
        *parameters = filter;
}

// Infinite and NaN values are refused because they would spread through every mix the voice feeds.
// The limit is on the magnitude, so negative volumes pass and turn the signal's sign around.
HRESULT VoiceState::setVolume(float value, uint32_t operationSet) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (!std::isfinite(value) || std::fabs(value) > 16777216.0f)
        return E_INVALIDARG;
    if (!engine->defer(operationSet, this, [this, value] { volume = value; }))
        volume = value;
    return S_OK;
}

void VoiceState::getVolume(float* value) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (value != nullptr)
        *value = volume;
}

// The count must match the width after the effect chain, not the input width.
HRESULT VoiceState::setChannelVolumes(uint32_t channels, const float* volumes, uint32_t operationSet) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (volumes == nullptr || channels != outputChannels)
        return E_INVALIDARG;
    std::vector<float> copy(volumes, volumes + channels);
    // One bad entry refuses the whole set before anything is stored or queued.
    for (float v : copy)
        if (!std::isfinite(v))
            return E_INVALIDARG;
    // The width is compared again when the change runs. If two volumes were queued and the chain
    // has since become six channels wide, the queued change is dropped rather than leaving
    // channelVolumes too short for processAndRoute.
    auto apply = [this, copy] {
        if (copy.size() == outputChannels)
            channelVolumes = copy;
    };
    if (!engine->defer(operationSet, this, apply))
        apply();
    return S_OK;
}

// With a null pointer or the wrong count the caller's array is left untouched.
void VoiceState::getChannelVolumes(uint32_t channels, float* volumes) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (volumes == nullptr || channels != outputChannels)
        return;
    std::copy(channelVolumes.begin(), channelVolumes.end(), volumes);
}

// A null destination stands for the voice's only send. With no send or with several it is
// ambiguous and finds nothing. The result points into sends, so it is good only until that list is
// replaced.
SendSlot* VoiceState::findSend(IXAudio2Voice* destination) {
    if (destination == nullptr)
        return sends.size() == 1 ? &sends[0] : nullptr;
    for (SendSlot& send : sends)
        if (send.destination->asVoice() == destination)
            return &send;
    return nullptr;
}

HRESULT VoiceState::setOutputMatrix(IXAudio2Voice* destination, uint32_t sourceChannels,
                                    uint32_t destinationChannels, const float* levels, uint32_t operationSet) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    SendSlot* send = findSend(destination);
    if (send == nullptr || levels == nullptr || sourceChannels != outputChannels ||
        destinationChannels != send->destination->inputChannels)
        return E_INVALIDARG;
    // One level per pair of channels, destination by destination: stereo into eight channels reads
    // 16 floats, the first two being the left and right levels of destination channel 0.
    std::vector<float> copy(levels, levels + size_t(sourceChannels) * destinationChannels);
    VoiceState* target = send->destination;
    // The send is looked up again by destination when the change runs, because the list may have
    // been rebuilt in between and a kept slot pointer would dangle. If the send has gone or its
    // matrix has another size, nothing is changed.
    auto apply = [this, target, copy] {
        for (SendSlot& s : sends)
            if (s.destination == target && s.matrix.size() == copy.size())
                s.matrix = copy;
    };
    if (!engine->defer(operationSet, this, apply))
        apply();
    return S_OK;
}

void VoiceState::getOutputMatrix(IXAudio2Voice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                                 float* levels) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    SendSlot* send = findSend(destination);
    if (send == nullptr || levels == nullptr || size_t(sourceChannels) * destinationChannels != send->matrix.size())
        return;
    std::copy(send->matrix.begin(), send->matrix.end(), levels);
}

// Does nothing when the voice has already been destroyed or while another voice still sends to it,
// since that send holds a bare pointer to this one. The flag is set before the voice is retired,
// so a pass that is inside one of its callbacks can notice it and stop.
void VoiceState::destroyVoice() {
    Engine* owner = engine;
    std::lock_guard<std::recursive_mutex> guard(owner->lock);
    if (destroyed || owner->isSentTo(this))
        return;
    destroyed = true;
    // Deferred changes capture this voice's pointer, so they have to be dropped before the voice
    // can be deleted.
    owner->forget(this);
    // This may delete the voice at once, so no member may be used after it. The guard locks
    // through owner and stays valid.
    owner->retire(this);
}

// Senders add onto the mix, so what the last pass left has to be zeroed before the first of them
// runs. The flag stays false until a sender delivers something audible.
void VoiceState::clearMix() {
    std::fill(mix.begin(), mix.end(), 0.0f);
    mixValid = false;
}

// The order is fixed: effects, then volumes, then the tap, then the output or the sends. What is
// tapped therefore includes the volumes but not the send levels. The samples in buffer may be
// changed in place, and valid says whether they hold sound or count as silence.
void VoiceState::processAndRoute(float* buffer, bool valid, uint32_t frames) {
    float* current = buffer;
    uint32_t channels = inputChannels;
    int next = 0;
    for (EffectSlot& slot : chain) {
        XAPO_PROCESS_BUFFER_PARAMETERS in{current, valid ? XAPO_BUFFER_VALID : XAPO_BUFFER_SILENT, frames};
        // An effect that keeps the width works in place, with input and output on the same
        // samples. The output starts with the input's flag, so an effect that leaves the flag
        // alone passes it on.
        if (slot.outputChannels == channels) {
            XAPO_PROCESS_BUFFER_PARAMETERS out = in;
            slot.xapo->Process(1, &in, 1, &out, slot.enabled);
            valid = out.BufferFlags == XAPO_BUFFER_VALID;
        } else {
            // A change of width cannot be done in place, so the two scratch buffers take turns. In
            // a chain from 2 to 6 to 1 channels the six-channel result goes into scratch[0] and
            // the mono result into scratch[1].
            float* target = scratch[next].data();
            next ^= 1;
            if (target == current) {
                target = scratch[next].data();
                next ^= 1;
            }
            XAPO_PROCESS_BUFFER_PARAMETERS out{target, in.BufferFlags, frames};
            slot.xapo->Process(1, &in, 1, &out, slot.enabled);
            // The effect's own output flag decides from here on, so an effect can turn silent
            // input into sound, as a reverb tail does.
            valid = out.BufferFlags == XAPO_BUFFER_VALID;
            current = target;
            channels = slot.outputChannels;
        }
    }
    const size_t samples = size_t(frames) * channels;
    if (valid) {
        for (uint32_t c = 0; c < channels; ++c) {
            // The two volumes are multiplied into one gain per channel: a volume of 0.5 and a
            // channel volume of 0.5 scale by 0.25. A gain of exactly 1 would change nothing and is
            // skipped.
            const float gain = volume * channelVolumes[c];
            if (gain == 1.0f)
                continue;
            for (uint32_t n = 0; n < frames; ++n)
                current[size_t(n) * channels + c] *= gain;
        }
    } else {
        // A buffer flagged silent may hold any contents, so it is zeroed before the tap or the
        // output reads it.
        std::fill(current, current + samples, 0.0f);
    }
    if (tapping)
        tap.insert(tap.end(), current, current + samples);
    // Delivered even when silent, so the output receives its frames on every pass.
    if (kind == AudioVoiceSnapshot::mastering) {
        deliverOutput(output, current, channels, frames);
        return;
    }
    // Silence would add nothing to the destinations. Returning here also leaves their mixValid as
    // it was, so they can tell that no sound arrived.
    if (!valid)
        return;
    for (SendSlot& send : sends) {
        VoiceState* d = send.destination;
        const uint32_t dc = d->inputChannels;
        // Written without a size check: the destination's mix must already hold its inputChannels
        // times frames samples.
        float* target = d->mix.data();
        d->mixValid = true;
        if (mixSend(target, send.matrix.data(), current, channels, dc, frames))
            continue;
        // Plain loop for the widths mixSend does not handle, for example four channels. It adds
        // the same level times sample products, one destination channel at a time.
        for (uint32_t o = 0; o < dc; ++o) {
            const float* row = send.matrix.data() + size_t(o) * channels;
            for (uint32_t s = 0; s < channels; ++s) {
                const float level = row[s];
                if (level == 0.0f)
                    continue;
                for (uint32_t n = 0; n < frames; ++n)
                    target[size_t(n) * dc + o] += level * current[size_t(n) * channels + s];
            }
        }
    }
}

// Takes no lock itself, so the caller has to hold the engine lock. Everything is copied into the
// snapshot, with destinations given by their public interface pointers; the voice kind adds its
// own values last.
void VoiceState::snapshot(AudioVoiceSnapshot* out) {
    out->kind = kind;
    out->inputChannels = inputChannels;
    out->outputChannels = outputChannels;
    out->inputSampleRate = inputSampleRate;
    out->processingStage = processingStage;
    out->volume = volume;
    out->channelVolumes = channelVolumes;
    out->sends.clear();
    for (const SendSlot& send : sends)
        out->sends.push_back({send.destination->asVoice(), send.matrix});
    out->effects.clear();
    for (const EffectSlot& slot : chain)
        out->effects.push_back({slot.enabled, slot.outputChannels, slot.lastParameters});
    snapshotMore(out);
}

namespace {

// Joins one public voice interface to the shared VoiceState. Each interface method passes straight
// on to the method that takes the engine lock and does the work, so behaviour common to all kinds
// belongs in VoiceState and not here.
template <class Interface>
class VoiceImpl : public Interface, public VoiceState {
public:
    using VoiceState::VoiceState;
    // With two base classes the interface part and the VoiceState part may lie at different
    // addresses. A caller's pointer therefore has to be compared with this one, as findSend does,
    // and not with a VoiceState pointer.
    IXAudio2Voice* asVoice() override { return this; }

    void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* d) override { getVoiceDetails(d); }
    HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* s) override { return setOutputVoices(s); }
    HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* c) override { return setEffectChain(c); }
    HRESULT EnableEffect(uint32_t i, uint32_t set) override { return enableEffect(i, true, set); }
    HRESULT DisableEffect(uint32_t i, uint32_t set) override { return enableEffect(i, false, set); }
    void GetEffectState(uint32_t i, bool* e) override { getEffectState(i, e); }
    HRESULT SetEffectParameters(uint32_t i, const void* p, uint32_t b, uint32_t set) override {
        return setEffectParameters(i, p, b, set);
    }
    HRESULT GetEffectParameters(uint32_t i, void* p, uint32_t b) override { return getEffectParameters(i, p, b); }
    HRESULT SetFilterParameters(const XAUDIO2_FILTER_PARAMETERS* p, uint32_t set) override {
        return setFilterParameters(p, set);
    }
    void GetFilterParameters(XAUDIO2_FILTER_PARAMETERS* p) override { getFilterParameters(p); }
    HRESULT SetVolume(float v, uint32_t set) override { return setVolume(v, set); }
    void GetVolume(float* v) override { getVolume(v); }
    HRESULT SetChannelVolumes(uint32_t c, const float* v, uint32_t set) override {
        return setChannelVolumes(c, v, set);
    }
    void GetChannelVolumes(uint32_t c, float* v) override { getChannelVolumes(c, v); }
    HRESULT SetOutputMatrix(IXAudio2Voice* d, uint32_t s, uint32_t dc, const float* l, uint32_t set) override {
        return setOutputMatrix(d, s, dc, l, set);
    }
    void GetOutputMatrix(IXAudio2Voice* d, uint32_t s, uint32_t dc, float* l) override {
        getOutputMatrix(d, s, dc, l);
    }
    void DestroyVoice() override { destroyVoice(); }
};

class SubmixVoice final : public VoiceImpl<IXAudio2SubmixVoice> {
public:
    explicit SubmixVoice(Engine* e) : VoiceImpl(e, AudioVoiceSnapshot::submix) {}
};

class MasteringVoice final : public VoiceImpl<IXAudio2MasteringVoice> {
public:
    explicit MasteringVoice(Engine* e) : VoiceImpl(e, AudioVoiceSnapshot::mastering) {}
    ~MasteringVoice() override {
        // Only the voice registered as the engine's mastering voice clears the registration, so
        // deleting one that was never registered leaves the current one alone. Once it is null,
        // buildSends refuses the default send instead of using a dead voice.
        if (engine->mastering == this)
            engine->mastering = nullptr;
        closeOutput(output);
    }
};

// xWMA plays as silence here; said once per process so a run's log shows why a stream is quiet.
void noteSilentXwma() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::fprintf(stderr, "platform audio: no xWMA decoder here; xWMA packets play as silence of their decoded length\n");
    });
}

// One submitted buffer and its playing position. For compressed formats decoded owns the samples
// and buffer.pAudioData points into it; moving the struct keeps that storage, but a copy would
// still point at the original's. PCM and float data are not copied, so the caller's memory must
// stay valid until the buffer ends.
struct QueuedBuffer {
    XAUDIO2_BUFFER buffer;
    // All positions count decoded frames and the end values are exclusive. A loopsLeft of 0 means
    // the loop end is ignored and the buffer plays through to playEnd.
    uint32_t playBegin, playEnd, loopBegin, loopEnd, loopsLeft;
    uint32_t cursor;
    bool started = false;
    std::vector<int16_t> decoded; // MS ADPCM buffers: the blocks as 16-bit PCM (buffer points here)
};

// Plays a queue of buffers. SubmitSourceBuffer checks, decodes compressed data and queues;
// sourcePass then asks render for one pass of frames at the mix rate, render draws source frames
// through fetchBlock and fetch, and the result goes to processAndRoute. Callbacks are made in the
// middle of this and may call back into the voice, even to destroy it, so destroyed and the queue
// are tested again after them.
class SourceVoice final : public VoiceImpl<IXAudio2SourceVoice> {
public:
    SourceVoice(Engine* e, const SampleLayout& layout, uint32_t flags, float maxRatio, IXAudio2VoiceCallback* cb)
        : VoiceImpl(e, AudioVoiceSnapshot::source), m_layout(layout), m_maxRatio(maxRatio), m_callback(cb) {
        creationFlags = flags;
        inputChannels = layout.channels;
        channelMask = layout.channelMask;
        inputSampleRate = layout.sampleRate;
        m_current.assign(inputChannels, 0.0f);
        m_next.assign(inputChannels, 0.0f);
        // Room for one quantum. A pass must not ask for more frames than that.
        m_render.assign(size_t(inputChannels) * XAUDIO2_QUANTUM_FRAMES, 0.0f);
    }

    HRESULT Start(uint32_t, uint32_t set) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        if (!engine->defer(set, this, [this] { m_started = true; }))
            m_started = true;
        return S_OK;
    }
    // Only the flag changes. The queue, the play position and the frames held for interpolation
    // stay, so a later Start goes on where the voice stopped.
    HRESULT Stop(uint32_t, uint32_t set) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        if (!engine->defer(set, this, [this] { m_started = false; }))
            m_started = false;
        return S_OK;
    }
    // Every check comes before the push, so a refused buffer leaves the queue as it was.
    // Compressed data is turned into 16-bit samples here, after which the rest of the voice treats
    // it like PCM.
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* b, const void* bufferWma) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        // The smallest piece that can be submitted: a compressed block, a packet or a plain frame.
        // AudioBytes must be a whole number of them.
        const uint32_t unit = m_layout.adpcm  ? m_layout.adpcmBlockAlign
                              : m_layout.xwma ? m_layout.xwmaPacketBytes
                                              : m_layout.blockAlign;
        if (b == nullptr || b->pAudioData == nullptr || b->AudioBytes == 0 || b->AudioBytes % unit != 0 ||
            m_queue.size() >= XAUDIO2_MAX_QUEUED_BUFFERS)
            return XAUDIO2_E_INVALID_CALL;
        QueuedBuffer q{*b, b->PlayBegin, 0, 0, 0, 0, b->PlayBegin, false, {}};
        if (m_layout.xwma) {
            // One table entry a packet, never decreasing; the last entry is the buffer's decoded
            // length. Without a decoder the packets become that much silence.
            const auto* table = static_cast<const XAUDIO2_BUFFER_WMA*>(bufferWma);
            if (table == nullptr || table->pDecodedPacketCumulativeBytes == nullptr ||
                table->PacketCount != b->AudioBytes / unit)
                return XAUDIO2_E_INVALID_CALL;
            for (uint32_t i = 1; i < table->PacketCount; ++i)
                if (table->pDecodedPacketCumulativeBytes[i] < table->pDecodedPacketCumulativeBytes[i - 1])
                    return XAUDIO2_E_INVALID_CALL;
            // The table counts bytes and blockAlign is the size of a decoded frame: a last entry
            // of 8192 with 16-bit stereo gives 2048 frames.
            const uint32_t decodedFrames = table->pDecodedPacketCumulativeBytes[table->PacketCount - 1] / m_layout.blockAlign;
            if (decodedFrames == 0)
                return XAUDIO2_E_INVALID_CALL;
            noteSilentXwma();
            q.decoded.assign(size_t(decodedFrames) * m_layout.channels, 0);
            q.buffer.pAudioData = reinterpret_cast<const uint8_t*>(q.decoded.data());
            q.buffer.AudioBytes = uint32_t(q.decoded.size() * sizeof(int16_t));
        }
        if (m_layout.adpcm) {
            // Play and loop positions count decoded frames, as they do for PCM.
            const uint32_t blocks = b->AudioBytes / unit;
            const size_t perBlock = size_t(m_layout.samplesPerBlock) * m_layout.channels;
            // With 500 samples a block in stereo, perBlock is 1000 values, so three blocks decode
            // to 3000 values or 1500 frames.
            q.decoded.resize(blocks * perBlock);
            for (uint32_t i = 0; i < blocks; ++i)
                decodeAdpcmBlock(b->pAudioData + size_t(i) * unit, unit, m_layout.channels,
                                 m_layout.samplesPerBlock, q.decoded.data() + i * perBlock);
            q.buffer.pAudioData = reinterpret_cast<const uint8_t*>(q.decoded.data());
            q.buffer.AudioBytes = uint32_t(q.decoded.size() * sizeof(int16_t));
        }
        // Counted from the decoded bytes where there are any, so the checks below are in the same
        // units as the play and loop positions.
        const uint32_t frames = q.buffer.AudioBytes / m_layout.blockAlign;
        if (b->PlayBegin >= frames)
            return XAUDIO2_E_INVALID_CALL;
        q.playEnd = b->PlayLength == 0 ? frames : b->PlayBegin + b->PlayLength;
        // The length is also tested alone because the 32-bit sum can wrap: a begin of 10 and a
        // length of 0xFFFFFFFF give an end of 9, which would pass the second test. LoopLength is
        // checked in the same way below.
        if (b->PlayLength > frames || q.playEnd > frames)
            return XAUDIO2_E_INVALID_CALL;
        if (b->LoopCount > 0) {
            if (b->LoopCount > XAUDIO2_MAX_LOOP_COUNT && b->LoopCount != XAUDIO2_LOOP_INFINITE)
                return XAUDIO2_E_INVALID_CALL;
            q.loopBegin = b->LoopBegin;
            // A loop length of 0 runs to the end of the play region, not to the end of the buffer.
            q.loopEnd = b->LoopLength == 0 ? q.playEnd : b->LoopBegin + b->LoopLength;
            // A loop may begin before the play region (a start inside the loop), not end before it.
            if (q.loopBegin >= q.loopEnd || q.loopEnd > q.playEnd || q.loopEnd <= q.playBegin ||
                b->LoopLength > frames)
                return XAUDIO2_E_INVALID_CALL;
            // Counts the jumps back, not the plays: a LoopCount of 2 plays the loop region three
            // times.
            q.loopsLeft = b->LoopCount;
        }
        // Comes after the checks, so invalid arguments still get their own error while failures
        // are being injected.
        if (submissionFails())
            return E_FAIL;
        m_queue.push_back(std::move(q));
        // New data begins a new stretch of playing, so the voice can count as starved again if it
        // runs dry.
        m_ended = false;
        engine->sourceSubmitted();
        return S_OK;
    }
    HRESULT FlushSourceBuffers() override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        // A running voice keeps the buffer it is in the middle of; a stopped voice, or one whose
        // front buffer has not begun, loses them all. The contexts removed are not reported here
        // but at the start of the next sourcePass.
        const size_t keep = m_started && !m_queue.empty() && m_queue.front().started ? 1 : 0;
        for (size_t i = keep; i < m_queue.size(); ++i)
            m_flushed.push_back(m_queue[i].buffer.pContext); // reported oldest first
        m_queue.resize(keep);
        return S_OK;
    }
    HRESULT Discontinuity() override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        // Marks the buffer queued last as the end of the stream, as if it had been submitted with
        // the flag. With an empty queue nothing happens.
        if (!m_queue.empty())
            m_queue.back().buffer.Flags |= XAUDIO2_END_OF_STREAM;
        return S_OK;
    }
    HRESULT ExitLoop(uint32_t set) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        // Acts on whichever buffer is in front when the change is applied. Playing goes on from
        // the current position through to playEnd without another jump.
        auto apply = [this] {
            if (!m_queue.empty())
                m_queue.front().loopsLeft = 0;
        };
        if (!engine->defer(set, this, apply))
            apply();
        return S_OK;
    }
    void GetState(XAUDIO2_VOICE_STATE* state) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        if (state == nullptr)
            return;
        state->pCurrentBufferContext = m_queue.empty() ? nullptr : m_queue.front().buffer.pContext;
        state->BuffersQueued = uint32_t(m_queue.size());
        // Counts source frames taken from the queue, not output frames, and returns to 0 at the
        // end of a stream.
        state->SamplesPlayed = m_samplesPlayed;
    }
    HRESULT SetFrequencyRatio(float ratio, uint32_t set) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        // Refused before the clamp, because a NaN compares false with both limits and would pass
        // through it unchanged. Finite values outside the range are not an error and are moved to
        // the nearest limit.
        if (!std::isfinite(ratio))
            return E_INVALIDARG;
        if (creationFlags & XAUDIO2_VOICE_NOPITCH)
            return XAUDIO2_E_INVALID_CALL;
        ratio = std::clamp(ratio, XAUDIO2_MIN_FREQ_RATIO, m_maxRatio);
        if (!engine->defer(set, this, [this, ratio] { m_ratio = ratio; }))
            m_ratio = ratio;
        return S_OK;
    }
    void GetFrequencyRatio(float* ratio) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        if (ratio != nullptr)
            *ratio = m_ratio;
    }
    HRESULT SetSourceSampleRate(uint32_t rate) override {
        std::lock_guard<std::recursive_mutex> guard(engine->lock);
        // The rate applies to the whole voice, so it cannot change while buffers made for the old
        // rate are queued. stepSize picks up the new rate at the next pass.
        if (!m_queue.empty() || rate < 1000 || rate > 200000 || (creationFlags & XAUDIO2_VOICE_NOSRC))
            return XAUDIO2_E_INVALID_CALL;
        m_layout.sampleRate = rate;
        inputSampleRate = rate;
        return S_OK;
    }

    // True for a running voice that has played something and then run out without an end of
    // stream. A voice that has not played yet, or whose stream ended properly, is merely idle.
    bool starved() const override { return m_started && m_queue.empty() && m_playedSinceEnd && !m_ended; }

    void snapshotMore(AudioVoiceSnapshot* out) override {
        out->frequencyRatio = m_ratio;
        out->started = m_started;
        out->buffersQueued = uint32_t(m_queue.size());
        out->samplesPlayed = m_samplesPlayed;
    }

    void sourcePass(uint32_t frames) override {
        // Buffers flushed since the last pass end now, whether the voice runs or not.
        std::vector<void*> flushed;
        // The list is emptied before the callbacks run. A callback that flushes again then fills
        // m_flushed for the next pass and does not change the list being walked.
        flushed.swap(m_flushed);
        for (void* context : flushed)
            if (m_callback != nullptr && !destroyed)
                m_callback->OnBufferEnd(context);
        if (!m_started || destroyed)
            return;
        // Told before rendering, so a callback that submits the missing bytes at this point still
        // fills the current pass.
        if (m_callback != nullptr)
            m_callback->OnVoiceProcessingPassStart(bytesRequired(frames));
        if (destroyed)
            return;
        const uint32_t produced = render(frames);
        if (destroyed)
            return;
        // Routed even when nothing was produced, so that effects keep running on silence. If the
        // data ran out partway, the rest of m_render is zero and the whole pass counts as valid.
        processAndRoute(m_render.data(), produced > 0, frames);
        if (m_callback != nullptr)
            m_callback->OnVoiceProcessingPassEnd();
    }

private:
    uint32_t bytesRequired(uint32_t frames) const {
        const double step = stepSize();
        // Resampling needs one frame more, the right-hand neighbour of the last position. For 480
        // output frames at a step of 2 that is 961; with 400 queued, 561 are missing, or 2244
        // bytes at 4 bytes a frame.
        const uint64_t needed = uint64_t(std::ceil(frames * step)) + (step == 1.0 ? 0 : 1);
        uint64_t queued = 0;
        for (const QueuedBuffer& q : m_queue) {
            if (q.loopsLeft > 0)
                return 0; // a loop still to run covers the pass
            queued += q.playEnd - q.cursor;
        }
        return needed > queued ? uint32_t((needed - queued) * m_layout.blockAlign) : 0;
    }

    // Source frames used up per output frame: a source at half the mix rate with ratio 1 gives
    // 0.5, and ratio 2 brings it to 1. A voice created without rate conversion steps by exactly 1
    // whatever its rate.
    double stepSize() const {
        if (creationFlags & XAUDIO2_VOICE_NOSRC)
            return 1.0;
        return double(m_ratio) * double(m_layout.sampleRate) / double(XAUDIO2_MIX_RATE);
    }

    void decode(const uint8_t* frame, float* out) const {
        const uint32_t bytes = m_layout.bits / 8;
        for (uint32_t c = 0; c < m_layout.channels; ++c) {
            const uint8_t* p = frame + size_t(c) * bytes;
            if (m_layout.isFloat) {
                std::memcpy(&out[c], p, 4);
                continue;
            }
            switch (m_layout.bits) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 becomes just
            // under 1.
            case 8: out[c] = (float(p[0]) - 128.0f) / 128.0f; break;
            case 16: {
                int16_t v;
                std::memcpy(&v, p, 2);
                out[c] = float(v) / 32768.0f;
                break;
            }
            case 24: {
                // The three bytes are put at the top of the word and shifted down again, which
                // carries the sign along: FF FF FF becomes 0xFFFFFF00 and then -1.
                const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                out[c] = float(v) / 8388608.0f;
                break;
            }
            default: {
                int32_t v;
                std::memcpy(&v, p, 4);
                out[c] = float(double(v) / 2147483648.0);
                break;
            }
            }
        }
    }

    // The next source frame, crossing buffer and loop boundaries; callbacks fire at the frame
    // where their event happens. False when the queue is empty.
    bool fetch(float* out) {
        while (!m_queue.empty() && !destroyed) {
            QueuedBuffer& q = m_queue.front();
            if (!q.started) {
                q.started = true;
                if (m_callback != nullptr)
                    m_callback->OnBufferStart(q.buffer.pContext);
                // The callback may have destroyed the voice, or emptied the queue by stopping and
                // flushing it.
                if (destroyed || m_queue.empty())
                    return false;
            }
            // Taken afresh from the queue, since the callback above may have changed it.
            QueuedBuffer& current = m_queue.front();
            const bool produced = current.cursor < current.playEnd;
            if (produced) {
                decode(current.buffer.pAudioData + size_t(current.cursor) * m_layout.blockAlign, out);
                ++current.cursor;
                ++m_samplesPlayed;
                m_playedSinceEnd = true;
                // Tested before the end of the buffer, because loopEnd can equal playEnd and the
                // jump must win. With 100 frames and a loop from 20 to the end, the cursor reaches
                // 100 after frame 99 and goes back to 20.
                if (current.loopsLeft > 0 && current.cursor == current.loopEnd) {
                    if (current.loopsLeft != XAUDIO2_LOOP_INFINITE)
                        --current.loopsLeft;
                    // The position is settled before the callback, which may change the queue;
                    // current is not used again once the callback has been entered.
                    current.cursor = current.loopBegin;
                    if (m_callback != nullptr)
                        m_callback->OnLoopEnd(current.buffer.pContext);
                    return true;
                }
            }
            // A buffer ends as soon as its last frame is taken, not when the next frame is asked
            // for. That is why produced was noted beforehand: current no longer exists after this
            // call.
            if (current.cursor >= current.playEnd)
                finishFront();
            if (produced)
                return true;
        }
        return false;
    }

    void finishFront() {
        // The buffer is taken off the queue before any callback, so a callback that submits more
        // finds its place free. Its data stays alive in this local until the callbacks have
        // returned.
        const QueuedBuffer done = std::move(m_queue.front());
        m_queue.pop_front();
        const bool endOfStream = (done.buffer.Flags & XAUDIO2_END_OF_STREAM) != 0;
        // The counters are reset first, so a GetState made inside the callbacks below already sees
        // the stream as ended.
        if (endOfStream) {
            m_ended = true;
            m_playedSinceEnd = false;
            m_samplesPlayed = 0;
        }
        if (m_callback != nullptr) {
            m_callback->OnBufferEnd(done.buffer.pContext);
            // OnBufferEnd may have destroyed the voice, and then no further callback is due.
            if (endOfStream && !destroyed)
                m_callback->OnStreamEnd();
        }
    }

    // Consecutive frames inside the front buffer's current region are copied in one run; the
    // frame at a region's end goes through fetch, which reports its events.
    uint32_t fetchBlock(float* out, uint32_t count) {
        const uint32_t channels = inputChannels;
        uint32_t got = 0;
        while (got < count && !destroyed) {
            // A buffer that has not started goes through fetch first, which reports its start.
            if (!m_queue.empty() && m_queue.front().started) {
                QueuedBuffer& q = m_queue.front();
                const uint32_t limit = q.loopsLeft > 0 ? q.loopEnd : q.playEnd;
                // Stops one frame short of the region's end. At cursor 0 with a limit of 100 and
                // plenty asked for, 99 frames are copied in one run and fetch takes the last one,
                // with the loop or end handling that belongs to it.
                if (q.cursor + 1 < limit) {
                    const uint32_t run = std::min(count - got, limit - 1 - q.cursor);
                    decodeRun(q.buffer.pAudioData + size_t(q.cursor) * m_layout.blockAlign,
                              out + size_t(got) * channels, run);
                    q.cursor += run;
                    m_samplesPlayed += run;
                    m_playedSinceEnd = true;
                    got += run;
                    continue;
                }
            }
            if (!fetch(out + size_t(got) * channels))
                break;
            ++got;
        }
        return got;
    }

    void decodeRun(const uint8_t* frames, float* out, uint32_t count) const {
        // Float data already has the form the mixer uses, so the run is copied as it is.
        if (m_layout.isFloat) {
            std::memcpy(out, frames, size_t(count) * m_layout.blockAlign);
            return;
        }
        for (uint32_t n = 0; n < count; ++n)
            decode(frames + size_t(n) * m_layout.blockAlign, out + size_t(n) * m_layout.channels);
    }

    // Fills m_render with one pass and returns how many frames hold data; the rest stay zero.
    // Between passes the resampler holds two neighbouring source frames and a position between
    // them, so the sound continues without a seam. A step of exactly 1 needs no interpolation and
    // takes the short path.
    uint32_t render(uint32_t frames) {
        const uint32_t channels = inputChannels;
        float* out = m_render.data();
        std::fill(m_render.begin(), m_render.end(), 0.0f);
        const double step = stepSize();
        uint32_t produced = 0;
        if (step == 1.0) {
            // Exact: the source frames as they are, from the frames the interpolator held (if any).
            if (m_primed && m_fraction == 0.0)
                std::copy(m_current.begin(), m_current.end(), out + size_t(produced++) * channels);
            // The held frames have already left the queue and would be lost if they were not
            // played here. When the position lies partway between the two, the first has been used
            // and output begins with this one.
            if (m_primed && m_haveNext)
                std::copy(m_next.begin(), m_next.end(), out + size_t(produced++) * channels);
            // Nothing is held after an exact pass, so a later pass with another step starts by
            // fetching a new pair.
            m_primed = false;
            return produced + fetchBlock(out + size_t(produced) * channels, frames - produced);
        }
        if (!m_primed) {
            if (!fetch(m_current.data()))
                return 0;
            // If just one frame is left, its neighbour is taken as silence so that the
            // interpolation has something to run towards.
            m_haveNext = fetch(m_next.data());
            if (!m_haveNext)
                std::fill(m_next.begin(), m_next.end(), 0.0f);
            m_fraction = 0.0;
            m_primed = true;
        }
        // Output frame n lies at m_fraction + n x step source frames past the frame held first,
        // counted in 32.32 fixed point; the source frames the pass steps over are fetched in one go.
        constexpr double kOne = 4294967296.0;
        const uint64_t start = uint64_t(m_fraction * kOne);
        const uint64_t increment = uint64_t(step * kOne + 0.5);
        const uint64_t endPosition = start + uint64_t(frames) * increment;
        // The whole source frames passed during this pass. At a step of 1.5 from position 0, four
        // output frames end at 6.0, so crossings is 6.
        const uint32_t crossings = uint32_t(endPosition >> 32);
        // Holds the two frames kept from before and one new frame per crossing. The last two
        // places are the pair that the next pass starts from.
        m_source.resize(size_t(crossings + 2) * channels);
        float* source = m_source.data();
        std::copy(m_current.begin(), m_current.end(), source);
        std::copy(m_next.begin(), m_next.end(), source + channels);
        // Without a next frame the queue had run dry, so only the held frame counts and nothing is
        // fetched. Data submitted since then is left for a fresh start instead of being joined on
        // after a gap.
        const uint32_t available = m_haveNext ? 2 + fetchBlock(source + 2 * size_t(channels), crossings) : 1;
        // Callbacks made while fetching may have destroyed the voice.
        if (destroyed)
            return 0;
        constexpr float kFraction = 1.0f / 4294967296.0f;
        uint64_t position = start;
        if (channels == 1 && available == crossings + 2) {
            // Every frame is there (the common case): one multiply-add per sample, four samples
            // at a time. Each lane computes the scalar loop's expression (the vector conversion
            // of the fraction rounds as the scalar one does), so the output is the same.
            using Lanes = uint32_t __attribute__((vector_size(16)));
            // The cast keeps just the fractional half of the step. The lanes wrap at 32 bits and
            // so drop whole frames by themselves; at a step of 1.5 they stand at 0, 0.5, 0 and
            // 0.5, and adding four steps brings them back to the same values.
            const uint32_t fractionStep = uint32_t(increment);
            Lanes fractions = {uint32_t(position), uint32_t(position + increment),
                               uint32_t(position + 2 * increment), uint32_t(position + 3 * increment)};
            for (; produced + 4 <= frames; produced += 4) {
                const uint32_t i0 = uint32_t(position >> 32), i1 = uint32_t((position + increment) >> 32),
                               i2 = uint32_t((position + 2 * increment) >> 32),
                               i3 = uint32_t((position + 3 * increment) >> 32);
                const Float4 a = {source[i0], source[i1], source[i2], source[i3]};
                const Float4 b = {source[i0 + 1], source[i1 + 1], source[i2 + 1], source[i3 + 1]};
                const Float4 t = __builtin_convertvector(fractions, Float4) * kFraction;
                const Float4 value = a + (b - a) * t;
                std::memcpy(out + produced, &value, sizeof value);
                // Advanced together with the lanes: it supplies the indices of the next round and
                // the starting point of the scalar loop that finishes the pass.
                position += 4 * increment;
                fractions += 4 * fractionStep;
            }
            // Up to three frames remain when the count is not a multiple of four.
            for (; produced < frames; ++produced, position += increment) {
                const uint32_t index = uint32_t(position >> 32);
                const float t = float(uint32_t(position)) * kFraction;
                out[produced] = source[index] + (source[index + 1] - source[index]) * t;
            }
        } else {
            for (; produced < frames; ++produced, position += increment) {
                const uint32_t index = uint32_t(position >> 32);
                if (index >= available)
                    break; // the data ran out: the voice restarts from its next frame
                const float t = float(uint32_t(position)) * kFraction;
                const float* a = source + size_t(index) * channels;
                float* frame = out + size_t(produced) * channels;
                for (uint32_t c = 0; c < channels; ++c) {
                    // Past the last source frame the line runs towards zero: a sample of 0.8 at a
                    // fraction of 0.25 comes out as 0.6.
                    const float b = index + 1 < available ? a[channels + c] : 0.0f;
                    frame[c] = a[c] + (b - a[c]) * t;
                }
            }
            // Dropping the held frames makes the next pass fetch a new pair and begin at position
            // 0.
            if (produced < frames) {
                m_primed = false;
                return produced;
            }
        }
        const uint32_t index = crossings;
        // Keeps only the part of the position below one frame; the whole frames are accounted for
        // by moving the held pair on to index.
        m_fraction = double(uint32_t(endPosition)) / kOne;
        // The pass was filled, but the frame it ended on does not exist, so there is nothing to
        // hold.
        if (index >= available) {
            m_primed = false;
            return produced;
        }
        // The frame at the end position and its neighbour become the held pair for the next pass.
        std::copy(source + size_t(index) * channels, source + size_t(index + 1) * channels, m_current.begin());
        m_haveNext = index + 1 < available;
        if (m_haveNext)
            std::copy(source + size_t(index + 1) * channels, source + size_t(index + 2) * channels, m_next.begin());
        else
            std::fill(m_next.begin(), m_next.end(), 0.0f);
        return produced;
    }

    SampleLayout m_layout;
    float m_maxRatio;
    IXAudio2VoiceCallback* m_callback;
    // The front is the buffer being played. It stays in the queue, and counts towards the limit,
    // until its last frame has been taken.
    std::deque<QueuedBuffer> m_queue;
    // Contexts of flushed buffers whose OnBufferEnd is still to be called by sourcePass.
    std::vector<void*> m_flushed;
    std::vector<float> m_render;
    // The source frames on either side of the read position, one value per channel. They are
    // meaningful only while m_primed is set.
    std::vector<float> m_current, m_next;
    std::vector<float> m_source; // the source frames of one resampled pass
    // Read position between m_current and m_next in source frames, from 0 up to but not including
    // 1.
    double m_fraction = 0.0;
    bool m_primed = false;
    // False while m_next is only filled in with silence because no frame was available.
    bool m_haveNext = false;
    float m_ratio = 1.0f;
    bool m_started = false;
    bool m_ended = false;          // the last buffer played carried the end of stream
    bool m_playedSinceEnd = false; // frames played since the start or the last end of stream
    uint64_t m_samplesPlayed = 0;
};

} // namespace

// Construction alone does not make a voice ready: setup has to run before it can be processed,
// because outputChannels is 0 and no volumes or sends exist until then.
VoiceState* makeSourceVoice(Engine* engine, const SampleLayout& layout, uint32_t flags, float maxFrequencyRatio,
                            IXAudio2VoiceCallback* callback) {
    return new SourceVoice(engine, layout, flags, maxFrequencyRatio, callback);
}
// Unlike a source voice, this one learns nothing about its format here. The caller fills in the
// input channels, sample rate and stage before setup, which reads them.
VoiceState* makeSubmixVoice(Engine* engine) { return new SubmixVoice(engine); }
VoiceState* makeMasteringVoice(Engine* engine) { return new MasteringVoice(engine); }

} // namespace platform::audio
