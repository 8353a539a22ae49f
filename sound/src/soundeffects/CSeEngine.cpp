// The sound-effect engine's pools, plays with their limits and stealing, the per-tick update of
// instances and voices, and the master fade and mute.
#include "vxsl/soundeffects/CSeEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "vxsl/device/CVxslDeviceCore.h"

using namespace platform;

namespace vxsl::impl::se {
namespace {

constexpr float kSeRandomScale = 3.0518509e-5f; // 32769 / 2^30, about 1/32767
constexpr float kSeNoteOctaves = 8.3333335e-4f; // one octave per 1200 cents
constexpr float kSeSilentLevel = 0.00001f;
constexpr float kSeMaxFrequencyRatio = 4.0f;
constexpr uint32_t kSeNotRemembered = 0xFF;

size_t seAlign16(size_t n) {
    return (n + 15) & ~size_t(15);
}

// The smaller of two cut-offs where 0 means none.
int32_t seTighterCutoff(int32_t a, int32_t b) {
    if (a <= 0)
        return b;
    if (b <= 0)
        return a;
    return std::min(a, b);
}

bool seWaveSetHas(const uint64_t* set, uint32_t i) {
    return (set[i / 64] >> (i % 64)) & 1u;
}
void seWaveSetAdd(uint64_t* set, uint32_t i) {
    set[i / 64] |= uint64_t(1) << (i % 64);
}

} // namespace

// ---- random draws ----

uint32_t CSeEngine::nextRandom() {
    m_random = m_random * 214013u + 2531011u;
    return (m_random >> 16) & 0x7FFFu;
}

uint32_t CSeEngine::drawInt(uint32_t low, uint32_t high) {
    const double span = double(high) - double(low) + 1.0;
    return low + uint32_t(double(nextRandom()) * (1.0 / 32768.0) * span);
}

float CSeEngine::drawFloat(float low, float high) {
    return low + float(nextRandom()) * kSeRandomScale * (high - low);
}

float CSeEngine::drawPlain() {
    return float(nextRandom()) * kSeRandomScale;
}

uint32_t CSeEngine::drawRange(int32_t base, uint32_t range) {
    const int64_t value = int64_t(base) + (range != 0 ? int64_t(drawInt(0, range)) : 0);
    return uint32_t(std::clamp<int64_t>(value, 0, 0xFFFFFFFFll));
}

// ---- set-up ----

size_t CSeEngine::getMemorySize(const S_SE_MANAGER_DESC& desc) {
    const size_t size = seAlign16(sizeof(CSeInstance) * desc.voiceCount) +
                        seAlign16(sizeof(CSeVoice) * desc.voiceCount) +
                        seAlign16(sizeof(S_BANK_GROUP) * desc.groupCount) +
                        seAlign16(sizeof(S_BANK_SLOT) * desc.groupCount * desc.slotsPerGroup);
    return seAlign16(size);
}

int32_t CSeEngine::initialize(const S_SE_MANAGER_DESC& desc, void* memory) {
    if (desc.groupCount < 1 || desc.groupCount > kMaxGroups || desc.slotsPerGroup < 1 ||
        desc.slotsPerGroup > kMaxSlots || desc.voiceCount < 1 || desc.voiceCount > kMaxVoices ||
        memory == nullptr)
        return -5;
    shutdown();
    auto* p = static_cast<uint8_t*>(memory);
    m_instances = reinterpret_cast<CSeInstance*>(p);
    p += seAlign16(sizeof(CSeInstance) * desc.voiceCount);
    m_voices = reinterpret_cast<CSeVoice*>(p);
    p += seAlign16(sizeof(CSeVoice) * desc.voiceCount);
    m_groups = reinterpret_cast<S_BANK_GROUP*>(p);
    p += seAlign16(sizeof(S_BANK_GROUP) * desc.groupCount);
    m_slots = reinterpret_cast<S_BANK_SLOT*>(p);
    m_voiceCount = desc.voiceCount;
    m_groupCount = desc.groupCount;
    for (uint32_t i = 0; i < m_voiceCount; ++i) {
        m_freeInstances.pushBack(new (&m_instances[i]) CSeInstance());
        m_freeVoices.pushBack(new (&m_voices[i]) CSeVoice());
    }
    for (uint32_t g = 0; g < m_groupCount; ++g) {
        S_BANK_GROUP* group = new (&m_groups[g]) S_BANK_GROUP();
        group->index = uint8_t(g);
        group->slots = m_slots + size_t(g) * desc.slotsPerGroup;
        group->slotCount = uint8_t(desc.slotsPerGroup);
        for (uint32_t s = 0; s < desc.slotsPerGroup; ++s) {
            S_BANK_SLOT* slot = new (&group->slots[s]) S_BANK_SLOT();
            std::memset(slot->lastVariation, kSeNotRemembered, sizeof slot->lastVariation);
        }
    }
    m_fadeFrom = m_fadeTo = m_fadeCurrent = 1.0f;
    m_fadeDuration = 0;
    m_fadeRestart = true;
    return 0;
}

void CSeEngine::shutdown() {
    if (m_voices == nullptr)
        return;
    for (uint32_t i = 0; i < m_voiceCount; ++i) {
        m_voices[i].output.releaseVoices();
        m_voices[i].~CSeVoice();
        m_instances[i].~CSeInstance();
    }
    m_freeInstances.clear();
    m_active.clear();
    m_freeVoices.clear();
    m_instances = nullptr;
    m_voices = nullptr;
    m_groups = nullptr;
    m_slots = nullptr;
    m_voiceCount = 0;
    m_groupCount = 0;
}

uint32_t CSeEngine::now() const {
    return m_device != nullptr ? m_device->callback.milliseconds() : 0;
}

S_BANK_SLOT* CSeEngine::findSlot(uint32_t group, uint32_t slot) const {
    group &= 0xFF;
    slot &= 0xFF;
    if (m_groups == nullptr || group >= m_groupCount || slot >= m_groups[group].slotCount)
        return nullptr;
    return &m_groups[group].slots[slot];
}

const S_WAVE_BANK_SOUND* CSeEngine::findSound(uint32_t group, uint32_t slot, uint32_t sound,
                                              const S_BANK_SLOT** slotOut) const {
    const S_BANK_SLOT* s = findSlot(group, slot);
    if (s == nullptr || s->header == nullptr)
        return nullptr;
    if (slotOut != nullptr)
        *slotOut = s;
    return getSoundRecord(s->header, sound & 0xFF);
}

// ---- play ----

namespace {
// Engines play on their device workers; the process total is read from any thread.
std::atomic<uint64_t> g_soundsNotFound{0};
} // namespace

uint64_t CSeEngine::soundsNotFoundInProcess() {
    return g_soundsNotFound.load(std::memory_order_relaxed);
}

int32_t CSeEngine::playSound(const S_SE_PLAY_PARAM& param, bool is3D) {
    const S_BANK_SLOT* slot = nullptr;
    const S_WAVE_BANK_SOUND* sound = findSound(param.group, param.slot, param.sound, &slot);
    if (sound == nullptr) {
        ++m_soundsNotFound;
        g_soundsNotFound.fetch_add(1, std::memory_order_relaxed);
        return -5;
    }
    const bool noSteal = (sound->flags & kSoundNoSteal) != 0;
    S_BANK_GROUP& group = m_groups[param.group];

    // The sound's own limit: the newest limit - 1 instances survive beside the new one.
    if (sound->instanceLimit != 0) {
        uint32_t seen = 0;
        for (CSeInstance* i = m_active.tail; i != nullptr; i = i->prev) {
            if (i->group != param.group || i->slot != param.slot || i->sound != param.sound)
                continue;
            if (++seen < sound->instanceLimit)
                continue;
            if (noSteal)
                return 0;
            i->changes |= kSeChangeStop;
        }
    }
    if (sound->limitClass != 0 && sound->classLimit != 0) {
        uint32_t seen = 0;
        for (CSeInstance* i = m_active.tail; i != nullptr; i = i->prev) {
            if (i->group != param.group || i->slot != param.slot || i->limitClass != sound->limitClass)
                continue;
            if (++seen < sound->classLimit)
                continue;
            if (noSteal)
                return 0;
            i->changes |= kSeChangeStop;
        }
    }

    const uint16_t priority = uint16_t(sound->priority + slot->header->priorityBias + group.priorityBias);
    const uint16_t margin = noSteal ? 1 : 0;
    while (group.maxInstances != 0 && group.count >= group.maxInstances) {
        CSeInstance* lowest = nullptr;
        for (CSeInstance* i = m_active.head; i != nullptr; i = i->next)
            if (i->group == param.group && (lowest == nullptr || i->priority < lowest->priority))
                lowest = i;
        if (lowest == nullptr)
            break;
        if (group.count == group.maxInstances && priority < lowest->priority + margin)
            return 0;
        stopInstanceNow(lowest);
        --group.count;
    }

    // The waves to play: all, or those of one variation.
    const uint32_t waveCount = sound->waveCount;
    if (waveCount == 0)
        return -5;
    uint64_t waveSet[4] = {};
    uint32_t needed = 0;
    if ((sound->flags & kSoundVariations) == 0) {
        for (uint32_t w = 0; w < waveCount; ++w)
            seWaveSetAdd(waveSet, w);
        needed = waveCount;
    } else {
        const uint32_t variations = sound->variationCount != 0 ? sound->variationCount : waveCount;
        uint32_t chosen = 0;
        if (variations >= 2) {
            const bool remembered = param.sound < kWaveBankRememberedSounds;
            const uint32_t last = remembered ? slot->lastVariation[param.sound] : kSeNotRemembered;
            if (param.flags & kSePlayVariation) {
                chosen = param.variation % variations;
            } else {
                switch (sound->flags & kSoundChoiceMask) {
                case kSoundChoiceRandom:
                    chosen = drawInt(0, variations - 1);
                    break;
                case kSoundChoiceNotPrevious: {
                    // One draw per choice: the step past the last one is drawn only when used.
                    auto step = [&] { return variations == 2 ? 0u : drawInt(0, variations - 2); };
                    if (!remembered)
                        chosen = (step() + 1) % variations;
                    else if (last == kSeNotRemembered)
                        chosen = drawInt(0, variations - 1);
                    else
                        chosen = (last + 1 + step()) % variations;
                    break;
                }
                case kSoundChoiceInTurn:
                    chosen = !remembered ? 1 % variations
                                         : (last == kSeNotRemembered ? 0 : (last + 1) % variations);
                    break;
                default:
                    chosen = 0;
                    break;
                }
            }
            if (remembered)
                findSlot(param.group, param.slot)->lastVariation[param.sound] = uint8_t(chosen);
        }
        if (sound->variationCount != 0) {
            for (uint32_t w = 0; w < waveCount; ++w) {
                if ((getWaveRecord(sound, w)->variation & 0x1F) == chosen) {
                    seWaveSetAdd(waveSet, w);
                    ++needed;
                }
            }
            if (needed == 0)
                return -4;
        } else {
            seWaveSetAdd(waveSet, chosen);
            needed = 1;
        }
    }

    // Voices: steal from instances in start order while too few are free.
    for (CSeInstance* i = m_active.head; i != nullptr && m_freeVoices.count < needed;) {
        CSeInstance* following = i->next;
        if (!i->hasLiveVoice() || priority >= i->priority + margin) {
            // A stolen instance leaves its group too, or the group would stay counted full of
            // sounds that no longer play and refuse new ones.
            if (i->group < m_groupCount && m_groups[i->group].count > 0)
                --m_groups[i->group].count;
            stopInstanceNow(i);
        }
        i = following;
    }
    if (m_freeVoices.count < needed || m_freeInstances.count == 0)
        return -4;

    CSeInstance* instance = m_freeInstances.popFront();
    instance->voices = nullptr;
    CSeVoice** link = &instance->voices;
    for (uint32_t n = 0; n < needed; ++n) {
        CSeVoice* voice = m_freeVoices.popFront();
        voice->nextInInstance = nullptr;
        *link = voice;
        link = &voice->nextInInstance;
    }
    m_active.pushBack(instance);
    instance->routing = param.routing != 0 ? param.routing : slot->routing;
    instance->priority = priority;
    if (!startInstance(instance, param, *slot, *sound, waveSet, is3D)) {
        stopInstanceNow(instance);
        return -4;
    }
    if (group.count < 255)
        ++group.count;
    if (is3D) {
        std::copy(param.position, param.position + 4, instance->emitter.position);
        std::copy(param.velocity, param.velocity + 4, instance->emitter.velocity);
        if (param.flags & kSePlayDistances) {
            instance->emitter.minDistance = param.minDistance;
            instance->emitter.maxDistance = param.maxDistance;
            instance->emitter.unscaled = 0;
        }
    }
    instance->changes |= kSeChangeStart;
    return 0;
}

bool CSeEngine::startInstance(CSeInstance* instance, const S_SE_PLAY_PARAM& param, const S_BANK_SLOT& slot,
                              const S_WAVE_BANK_SOUND& sound, const uint64_t* waveSet, bool is3D) {
    const S_BANK_GROUP& group = m_groups[param.group];
    instance->group = param.group;
    instance->slot = param.slot;
    instance->sound = param.sound;
    instance->note = param.note;
    instance->handleIndex = param.handleIndex;
    instance->volume = param.volume;
    instance->pitch = param.pitch;
    instance->pitchRatio = std::exp2(param.pitch);
    instance->pan = param.pan;
    instance->cutoff = param.cutoff;
    instance->groupProduct = group.volume * group.masterFade;
    instance->limitClass = sound.limitClass;
    instance->record = &sound;
    instance->is3D = is3D;
    initEmitter(&instance->emitter);
    if (is3D) {
        instance->emitter.minDistance = sound.minDistance;
        instance->emitter.maxDistance = sound.maxDistance;
        instance->emitter.distanceFilterFactor = sound.distanceFilter;
        instance->emitter.unscaled = 1;
    }
    instance->fadeIn = drawRange(sound.fadeIn, sound.fadeInRandom);
    instance->fadeOut = drawRange(sound.fadeOut, sound.fadeOutRandom);
    const uint32_t limit = drawRange(sound.playTime, sound.playTimeRandom);
    instance->send = (param.flags & kSePlaySend) ? param.send : 1.0f;
    instance->dropSpeakerMask = is3D && (param.flags & kSePlayKeepSpeakers) == 0;
    if (is3D) {
        instance->emitter.pan = (param.flags & kSePlayKeepSpeakers) ? 0 : 1;
        if (param.flags & kSePlayKeepSpeakers)
            instance->emitter.panX = instance->emitter.panY = 0.0f;
    }
    instance->changes = is3D ? uint16_t(0x0B0) : uint16_t(0x0F0);
    const float noteOffset = (float(param.note) * 100.0f - 6000.0f) * kSeNoteOctaves;
    CSeVoice* voice = instance->voices;
    for (uint32_t w = 0; w < sound.waveCount && voice != nullptr; ++w) {
        if (!seWaveSetHas(waveSet, w))
            continue;
        const S_WAVE_BANK_WAVE* wave = getWaveRecord(&sound, w);
        prepareVoice(voice, instance, wave, slot.header->volume, noteOffset, slot.data + wave->dataOffset,
                     param.startOffset, limit);
        voice = voice->nextInInstance;
    }
    return true;
}

void CSeEngine::prepareVoice(CSeVoice* voice, CSeInstance* instance, const S_WAVE_BANK_WAVE* wave,
                             float bankVolume, float noteOffset, const uint8_t* data, int32_t startOffset,
                             uint32_t limit) {
    voice->context.bufferActive.store(0);
    voice->submitted = false;
    voice->ignorePan = !instance->is3D && (wave->flags & kWaveIgnorePan) != 0;
    voice->level = voice->fadeFrom = voice->fadeTo = 1.0f;
    voice->fadeTime = 0;
    voice->fadePending = true;
    voice->paused = false;
    voice->delay = drawRange(wave->delay, wave->delayRandom);
    float volume = wave->volume;
    float pitch = wave->pitch;
    if (wave->flags & kWaveLinkedRandom) {
        const float u = drawPlain();
        if (wave->volumeRandom > 0.0f)
            volume += u * wave->volumeRandom;
        if (wave->pitchRandom > 0.0f)
            pitch += u * wave->pitchRandom;
    } else {
        if (wave->volumeRandom > 0.0f)
            volume += drawFloat(0.0f, wave->volumeRandom);
        if (wave->pitchRandom > 0.0f)
            pitch += drawFloat(0.0f, wave->pitchRandom);
    }
    voice->volume = volume * bankVolume;
    voice->pitchRatio = std::exp2(std::clamp(pitch + noteOffset, -2.0f, 2.0f));
    voice->pan = wave->pan;
    voice->panFrontBack = wave->panFrontBack;
    voice->send = float(wave->sendLevel) * 0.01f;
    voice->cutoff = int32_t(drawRange(wave->cutoff, wave->cutoffRandom));
    const bool spread =
        instance->is3D ? (instance->record->flags & kSoundSpread3D) != 0 : (wave->flags & kWaveSpread) != 0;
    voice->spread = spread ? 1.0f : 0.0f;
    voice->wave = wave;
    voice->data = data;
    voice->limit = limit;
    voice->state = kSeVoicePrepared;

    uint32_t remaining = 0;
    const uint32_t offset = uint32_t(std::max(startOffset, 0));
    if (voice->delay != 0 && voice->delay >= offset) {
        voice->delay -= offset;
    } else {
        remaining = offset - voice->delay;
        voice->delay = 0;
        if (voice->limit != 0) {
            if (remaining >= voice->limit) {
                voice->state = kSeVoiceIdle;
                voice->limit = 0;
            } else {
                voice->limit -= remaining;
            }
        }
    }
    voice->startPosition = remaining == 0 ? 0.0f : float(waveSampleRate(*wave)) * float(remaining) * 0.001f;
}

// ---- changes from the manager ----

int32_t CSeEngine::setParams(const S_SE_PLAY_PARAM& param, uint32_t mask) {
    for (CSeInstance* i = m_active.head; i != nullptr; i = i->next) {
        if (i->group != param.group || i->slot != param.slot || i->sound != param.sound ||
            i->note != param.note || i->handleIndex != param.handleIndex)
            continue;
        if ((mask & 0x1) && i->volume != param.volume) {
            i->volume = param.volume;
            i->changes |= kSeChangeVolume;
        }
        if ((mask & 0x2) && i->pitch != param.pitch) {
            i->pitch = param.pitch;
            i->changes |= kSeChangePitch;
        }
        if ((mask & 0x4) && i->pan != param.pan) {
            i->pan = param.pan;
            i->changes |= kSeChangePan;
        }
        if ((mask & 0x80) && i->cutoff != param.cutoff) {
            i->cutoff = param.cutoff;
            i->changes |= kSeChangeCutoff;
        }
        if ((mask & 0x400) && i->send != param.send) {
            i->send = param.send;
            i->changes |= kSeChangeSend;
        }
        if (mask & 0x8)
            std::copy(param.position, param.position + 4, i->emitter.position);
        if (mask & 0x10)
            std::copy(param.velocity, param.velocity + 4, i->emitter.velocity);
        if ((mask & 0x60) == 0x60) {
            i->emitter.minDistance = param.minDistance;
            i->emitter.maxDistance = param.maxDistance;
            i->emitter.unscaled = 0;
        }
        if (mask & 0x100)
            i->changes = uint16_t((i->changes & ~kSeChangeResume) | kSeChangePause);
        if (mask & 0x200)
            i->changes = uint16_t((i->changes & ~kSeChangePause) | kSeChangeResume);
    }
    return 0;
}

int32_t CSeEngine::stop(const S_SE_PLAY_PARAM& param, uint32_t mode, int32_t fadeMs) {
    for (CSeInstance* i = m_active.head; i != nullptr; i = i->next) {
        if (i->group != param.group || i->slot != param.slot || i->sound != param.sound ||
            i->note != param.note || i->handleIndex != param.handleIndex)
            continue;
        i->changes |= kSeChangeStop;
        if (mode & 0x1)
            i->fadeOut = 0;
        else if (mode & 0x2)
            i->fadeOut = uint32_t(std::max(fadeMs, 0));
    }
    return 0;
}

void CSeEngine::pushMasterLevel() {
    const float level = m_muted ? 0.0f : m_fadeCurrent;
    for (uint32_t g = 0; g < m_groupCount; ++g) {
        if (m_groups[g].masterFade != level) {
            m_groups[g].masterFade = level;
            m_groups[g].volumeChanged = 1;
        }
    }
}

int32_t CSeEngine::setMasterFade(float level, uint32_t ms) {
    m_fadeRestart = true;
    m_fadeFrom = m_fadeCurrent;
    m_fadeTo = level;
    // A fade to the current level, or one of no time, is reached at once (a 0 ms fade has no steps
    // to spread the change over, and its step size would divide by zero).
    if (level == m_fadeCurrent || ms == 0) {
        m_fadeDuration = 0;
        m_fadeCurrent = level;
    } else {
        m_fadeDuration = ms;
    }
    pushMasterLevel();
    return 0;
}

int32_t CSeEngine::setMute(bool on) {
    if (m_muted == on)
        return 0;
    m_muted = on;
    const float level = on ? 0.0f : m_fadeCurrent;
    bool changed[kMaxGroups] = {};
    for (uint32_t g = 0; g < m_groupCount; ++g) {
        if (m_groups[g].masterFade != level) {
            m_groups[g].masterFade = level;
            changed[g] = true;
        }
    }
    for (CSeInstance* i = m_active.head; i != nullptr; i = i->next) {
        if (i->group >= m_groupCount || !changed[i->group])
            continue;
        i->groupProduct = m_groups[i->group].volume * m_groups[i->group].masterFade;
        const float gain = instanceGain(*i);
        for (CSeVoice* v = i->voices; v != nullptr; v = v->nextInInstance)
            if (v->state >= kSeVoiceSetUp)
                applyVoiceVolume(i, v, gain, XAUDIO2_COMMIT_NOW);
    }
    return 0;
}

float CSeEngine::instanceGain(const CSeInstance& instance) {
    float gain = instance.volume * instance.groupProduct;
    if (instance.is3D)
        gain *= instance.emitter.gain;
    return gain;
}

void CSeEngine::applyVoiceVolume(CSeInstance*, CSeVoice* voice, float gain, uint32_t operationSet) {
    voice->output.setVolume(voice->volume * voice->level * gain, operationSet);
}

// ---- the tick ----

void CSeEngine::update() {
    if (m_voices == nullptr)
        return;
    const uint32_t time = now();
    if (m_fadeRestart) {
        m_fadeStart = time;
        m_fadeRestart = false;
    }
    if (m_fadeDuration != 0) {
        const uint32_t elapsed = time - m_fadeStart;
        float current;
        if (elapsed >= m_fadeDuration) {
            current = m_fadeTo;
            m_fadeDuration = 0;
        } else {
            current = m_fadeFrom + (m_fadeTo - m_fadeFrom) * float(elapsed) / float(m_fadeDuration);
        }
        if (current != m_fadeCurrent) {
            m_fadeCurrent = current;
            pushMasterLevel();
        }
    }
    for (uint32_t g = 0; g < m_groupCount; ++g) {
        S_BANK_GROUP& group = m_groups[g];
        if (group.volumeChanged == 0)
            continue;
        const float product = group.volume * group.masterFade;
        for (CSeInstance* i = m_active.head; i != nullptr; i = i->next) {
            if (i->group == g && i->groupProduct != product) {
                i->groupProduct = product;
                i->changes |= kSeChangeVolume;
            }
        }
        group.volumeChanged = 0;
    }
    const uint32_t operationSet = m_device != nullptr ? m_device->nextOperationSet() : XAUDIO2_COMMIT_NOW;
    for (CSeInstance* i = m_active.head; i != nullptr; i = i->next)
        updateInstance(i, time, operationSet);
    reap();
    if (m_device != nullptr && m_device->engine != nullptr)
        m_device->engine->CommitChanges(operationSet);
}

void CSeEngine::reap() {
    for (uint32_t g = 0; g < m_groupCount; ++g)
        m_groups[g].count = 0;
    for (CSeInstance* i = m_active.head; i != nullptr;) {
        CSeInstance* following = i->next;
        if (!i->hasLiveVoice()) {
            stopInstanceNow(i);
        } else if (i->group < m_groupCount && m_groups[i->group].count < 255) {
            ++m_groups[i->group].count;
        }
        i = following;
    }
}

void CSeEngine::setUpVoice(CSeInstance* instance, CSeVoice* voice, uint32_t operationSet) {
    WaveBankFormat format;
    if (!buildWaveFormat(*voice->wave, &format)) {
        voice->state = kSeVoiceIdle;
        return;
    }
    uint32_t mask = waveSpeakerMask(*voice->wave);
    if (instance->dropSpeakerMask && waveChannels(*voice->wave) == 1 && mask != SPEAKER_LOW_FREQUENCY)
        mask = 0;
    const HRESULT result = voice->output.assign(
        m_device, &format.base, mask, float(voice->wave->lfeLevel) * 0.01f, instance->routing,
        XAUDIO2_VOICE_USEFILTER, kSeMaxFrequencyRatio, &voice->context, operationSet);
    if (FAILED(result)) {
        voice->state = kSeVoiceIdle;
        return;
    }
    voice->output.setSendLevel(std::clamp(voice->send * instance->send, 0.0f, 1.0f), operationSet);
    voice->output.setLowPass(voice->cutoff, operationSet);
    voice->state = kSeVoiceSetUp;
}

void CSeEngine::updateInstance(CSeInstance* instance, uint32_t time, uint32_t operationSet) {
    if ((instance->changes & kSeChangeStart) && !(instance->changes & kSeChangeStop)) {
        for (CSeVoice* v = instance->voices; v != nullptr; v = v->nextInInstance)
            if (v->state == kSeVoicePrepared)
                setUpVoice(instance, v, operationSet);
    }
    if (instance->is3D && m_device != nullptr)
        CVxslDeviceCore::computeEmitter(&instance->emitter, m_device->listenerContext);
    const uint16_t flags = instance->changes;
    instance->changes = 0;
    if (flags & kSeChangePitch)
        instance->pitchRatio = std::exp2(instance->pitch);
    const float gain = instanceGain(*instance);

    for (CSeVoice* v = instance->voices; v != nullptr; v = v->nextInInstance) {
        if (!v->isLive())
            continue;
        uint16_t voiceFlags = flags;
        bool stopCheckOnly = false;
        if (voiceFlags & kSeChangeResume) {
            if (v->paused) {
                const bool running = v->state == kSeVoicePlaying || v->state == kSeVoiceFadingOut;
                if (v->fadePending && running) {
                    v->fadeStart = time;
                    v->fadePending = false;
                }
                v->startTime = time - v->startTime;
                if (running)
                    v->output.voice()->Start(0, operationSet);
                v->paused = false;
            }
        } else if (v->paused) {
            stopCheckOnly = true;
        }
        const bool limitReached =
            v->state == kSeVoicePlaying && v->limit != 0 && !v->paused && time - v->startTime >= v->limit;
        // A stop reaches a voice that is already fading out too: a later stop without a fade (or
        // an unload) ends it at once, one with a fade restarts it from where the level stands. A
        // voice still waiting for its delay fades out too, unheard: it never starts, and its sound
        // ends when the fade does.
        if (limitReached || (voiceFlags & kSeChangeStop)) {
            if (instance->fadeOut != 0 && v->level != 0.0f) {
                v->fadeFrom = v->level;
                v->fadeTo = 0.0f;
                v->fadeTime = instance->fadeOut;
                v->fadeStart = time;
                v->fadePending = v->paused;
                v->state = kSeVoiceFadingOut;
            } else {
                v->paused = false;
                stopVoiceNow(v, operationSet);
                stopCheckOnly = true;
            }
            voiceFlags &= uint16_t(~kSeChangeStart);
        }
        if (stopCheckOnly)
            continue;
        bool levelChanged = false;
        if (!(voiceFlags & kSeChangeStart)) {
            advanceVoice(v, time, operationSet, &levelChanged);
            if (v->state == kSeVoiceIdle)
                continue;
        }
        if (levelChanged)
            voiceFlags |= kSeChangeVolume;
        if (instance->is3D) {
            applyVoiceVolume(instance, v, gain, operationSet);
            v->output.setFrequencyRatio(instance->pitchRatio * instance->emitter.dopplerRatio * v->pitchRatio,
                                        operationSet);
            float x, y;
            if (instance->emitter.pan) {
                x = instance->emitter.panX;
                y = instance->emitter.panY;
            } else {
                x = std::clamp(instance->emitter.panX + v->pan, -1.0f, 1.0f);
                y = std::clamp(instance->emitter.panY + v->panFrontBack, -1.0f, 1.0f);
            }
            v->output.setPositionalPanSpread(x, y, v->spread, operationSet);
            const int32_t g = seTighterCutoff(instance->cutoff, int32_t(instance->emitter.cutoff));
            v->output.setLowPass(seTighterCutoff(v->cutoff, g), operationSet);
        } else {
            if (voiceFlags & kSeChangeVolume)
                applyVoiceVolume(instance, v, gain, operationSet);
            if (voiceFlags & kSeChangePitch)
                v->output.setFrequencyRatio(v->pitchRatio * instance->pitchRatio, operationSet);
            if (voiceFlags & kSeChangePan) {
                const float x = std::clamp((v->ignorePan ? 0.0f : instance->pan) + v->pan, -1.0f, 1.0f);
                v->output.setPositionalPanSpread(x, v->panFrontBack, v->spread, operationSet);
            }
            if (voiceFlags & kSeChangeCutoff)
                v->output.setLowPass(seTighterCutoff(v->cutoff, instance->cutoff), operationSet);
            if (voiceFlags & kSeChangeSend)
                v->output.setSendLevel(std::clamp(v->send * instance->send, 0.0f, 1.0f), operationSet);
        }
        if ((voiceFlags & kSeChangeStart) && v->state == kSeVoiceSetUp)
            submitVoice(instance, v, time, operationSet);
        if (voiceFlags & kSeChangePause)
            pauseVoice(v, time, operationSet);
    }
}

void CSeEngine::submitVoice(CSeInstance* instance, CSeVoice* voice, uint32_t time, uint32_t operationSet) {
    const S_WAVE_BANK_WAVE& wave = *voice->wave;
    uint32_t frame =
        uint32_t(std::max(0.0f, voice->pitchRatio * voice->startPosition * instance->pitchRatio));
    // A loop start at or past the end plays the wave without a loop: the loop would be empty or
    // negative, and the voice would spin on no samples.
    const bool loops = (wave.flags & kWaveLoops) != 0 && wave.loopStart < wave.length;
    if (frame >= wave.length) {
        if (!loops) {
            stopVoiceNow(voice, operationSet);
            return;
        }
        frame = wave.loopStart + (frame - wave.loopStart) % (wave.length - wave.loopStart);
    }
    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = wave.dataSize;
    buffer.pAudioData = voice->data;
    buffer.PlayBegin = frame;
    if (loops) {
        buffer.LoopBegin = wave.loopStart;
        buffer.LoopLength = wave.length - wave.loopStart;
        buffer.LoopCount = XAUDIO2_LOOP_INFINITE;
    }
    IXAudio2SourceVoice* source = voice->output.voice();
    voice->context.bufferActive.store(1);
    if (source == nullptr || FAILED(source->SubmitSourceBuffer(&buffer))) {
        voice->context.bufferActive.store(0);
        stopVoiceNow(voice, operationSet);
        return;
    }
    voice->submitted = true;
    voice->startTime = time;
    if (instance->fadeIn != 0) {
        voice->fadeFrom = 0.0f;
        voice->fadeTo = 1.0f;
        voice->fadeTime = instance->fadeIn;
        voice->level = 0.0f;
        voice->fadePending = true;
        source->SetVolume(0.0f, operationSet);
    } else {
        voice->level = voice->fadeFrom = voice->fadeTo = 1.0f;
        voice->fadeTime = 0;
    }
    if (voice->delay != 0) {
        voice->state = kSeVoiceDelayed;
    } else if (!voice->paused) {
        voice->fadeStart = time;
        voice->fadePending = false;
        voice->state = kSeVoicePlaying;
        source->Start(0, operationSet);
    }
}

void CSeEngine::advanceVoice(CSeVoice* voice, uint32_t time, uint32_t operationSet, bool* levelChanged) {
    if (voice->state == kSeVoiceDelayed && time - voice->startTime >= voice->delay) {
        voice->startTime = time;
        voice->fadeStart = time;
        voice->fadePending = false;
        voice->state = kSeVoicePlaying;
        voice->output.voice()->Start(0, operationSet);
    }
    if (voice->fadeTime != 0 && !voice->fadePending) {
        const uint32_t elapsed = time - voice->fadeStart;
        float level;
        if (elapsed >= voice->fadeTime) {
            level = voice->fadeTo;
            voice->fadeTime = 0;
        } else {
            level =
                voice->fadeFrom + (voice->fadeTo - voice->fadeFrom) * float(elapsed) / float(voice->fadeTime);
        }
        if (level != voice->level) {
            voice->level = level;
            *levelChanged = true;
        }
    }
    if ((voice->fadeTime == 0 && voice->level < kSeSilentLevel) ||
        (voice->state == kSeVoiceFadingOut && voice->fadeTime == 0))
        stopVoiceNow(voice, operationSet);
}

void CSeEngine::pauseVoice(CSeVoice* voice, uint32_t time, uint32_t operationSet) {
    if (voice->paused)
        return;
    voice->paused = true;
    if (voice->fadeTime != 0 && !voice->fadePending) {
        const uint32_t elapsed = std::min(time - voice->fadeStart, voice->fadeTime);
        voice->fadeFrom = voice->level;
        voice->fadeTime -= elapsed;
        voice->fadePending = true;
        if (voice->fadeTime == 0)
            voice->level = voice->fadeTo;
    }
    voice->startTime = time - voice->startTime;
    if (voice->state == kSeVoicePlaying || voice->state == kSeVoiceFadingOut)
        voice->output.voice()->Stop(0, operationSet);
}

void CSeEngine::stopVoiceNow(CSeVoice* voice, uint32_t operationSet) {
    IXAudio2SourceVoice* source = voice->output.voice();
    if (source != nullptr) {
        source->Stop(0, operationSet);
        if (voice->submitted)
            source->FlushSourceBuffers();
    }
    voice->submitted = false;
    voice->context.bufferActive.store(0);
    voice->state = kSeVoiceIdle;
}

void CSeEngine::stopInstanceNow(CSeInstance* instance) {
    for (CSeVoice* v = instance->voices; v != nullptr;) {
        CSeVoice* following = v->nextInInstance;
        v->output.finishSound();
        v->state = kSeVoiceIdle;
        v->submitted = false;
        v->context.bufferActive.store(0);
        v->data = nullptr;
        v->wave = nullptr;
        v->nextInInstance = nullptr;
        m_freeVoices.pushBack(v);
        v = following;
    }
    instance->voices = nullptr;
    instance->changes = 0;
    m_active.remove(instance);
    m_freeInstances.pushBack(instance);
}

void CSeEngine::markActiveHandles(uint8_t* buffer, uint32_t length, uint32_t first) const {
    if (buffer == nullptr)
        return;
    std::memset(buffer, 0, length);
    for (const CSeInstance* i = m_active.head; i != nullptr; i = i->next)
        if (i->handleIndex >= first && i->handleIndex - first < length && i->hasLiveVoice())
            buffer[i->handleIndex - first] = 1;
}

} // namespace vxsl::impl::se
