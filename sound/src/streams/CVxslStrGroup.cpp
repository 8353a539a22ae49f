// Stream requests and slot groups: the request setters, the merge of a request into its slot's
// staged command block, and the group step that glides the group volume and posts the blocks.
#include "vxsl/streams/CVxslStrGroup.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "vxsl/device/CVxslDeviceCore.h"

namespace {

constexpr uint32_t kRequestIdShift = 8;
constexpr uint32_t kRequestCounterBits = 0xFFFFFFu;
constexpr float kPassQ = 0.7071f;
constexpr float kPassLowestHz = 20.0f;
constexpr float kPassHighestHz = 20000.0f;
// Play options a merged play always carries (volume B, pitch and send level given) and the one it
// never does (the channel's own cutoff bit).
constexpr uint32_t kMergedPlayGiven = 0x38;
constexpr uint32_t kMergedPlayCutoff = 0x40;

std::atomic<uint32_t> g_requestCounter{0};

// The next request id: the counter never has 0 in its low 24 bits, so an id is never 0.
uint32_t drawRequestId(uint32_t slot) {
    uint32_t value;
    do {
        value = g_requestCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    } while ((value & kRequestCounterBits) == 0);
    return (value << kRequestIdShift) | (slot & 0xFFu);
}

size_t alignTo16(size_t value) {
    return (value + 15) & ~size_t(15);
}

void releaseFile(CVxslStrFile*& file) {
    if (file != nullptr)
        file->release();
    file = nullptr;
}

} // namespace

S_FILTER_DESC passFilter(uint32_t type, uint32_t hz) {
    S_FILTER_DESC desc;
    if (hz == 0)
        return desc;
    desc.type = type;
    desc.frequency = std::clamp(float(hz), kPassLowestHz, kPassHighestHz);
    desc.q = kPassQ;
    return desc;
}

// ---- requests ----

void S_STREAM_REQUEST::setPlay(CVxslStrFile* file, uint32_t offset, const S_STREAM_REQUEST_PLAY& play, float pan) {
    if (file != nullptr)
        file->addRef();
    releaseFile(block.file);
    block.file = file;
    block.offset = offset;
    block.play = play;
    block.flags |= VXSL_REQ_PLAY | VXSL_REQ_PAN;
    block.pan = pan;
    block.flags &= ~(VXSL_REQ_POSITIONAL_PLAY | VXSL_REQ_POSITIONAL | VXSL_REQ_STOP | VXSL_REQ_VOLUME |
                     VXSL_REQ_PITCH | VXSL_REQ_SEND_LEVEL | VXSL_REQ_PAUSE);
    positional = 0;
    block.filters[0] = passFilter(1, play.lowPassCutoff);
    block.filters[1] = S_FILTER_DESC{};
    block.filterMask = 3;
    block.flags |= VXSL_REQ_FILTERS;
    commit(requestState);
    requestId = drawRequestId(slotIndex);
}

void S_STREAM_REQUEST::setPositionalPlay(CVxslStrFile* file, uint32_t offset, const S_STREAM_REQUEST_PLAY& play,
                                         const S_STREAM_POSITIONAL& values) {
    setPlay(file, offset, play, 0.0f);
    block.positional = values;
    block.positional.mask = VXSL_POS_POSITION | VXSL_POS_VELOCITY | VXSL_POS_MIN_DISTANCE | VXSL_POS_MAX_DISTANCE;
    block.flags = (block.flags | VXSL_REQ_POSITIONAL | VXSL_REQ_POSITIONAL_PLAY) & ~VXSL_REQ_PAN;
    positional = 1;
}

void S_STREAM_REQUEST::setStop(uint32_t fadeTime, uint32_t curve) {
    releaseFile(block.file);
    block.flags &= ~(VXSL_REQ_PLAY | VXSL_REQ_POSITIONAL_PLAY);
    if ((requestState & 1u) != 0) {
        block.fadeOutTime = fadeTime;
        block.fadeOutCurve = curve;
        block.flags |= VXSL_REQ_STOP;
    } else {
        clear();
    }
}

void S_STREAM_REQUEST::setVolume(float target, uint32_t glide) {
    block.volume = target;
    block.volumeGlide = glide;
    block.flags |= VXSL_REQ_VOLUME;
}

void S_STREAM_REQUEST::setPitch(float octaves, uint32_t glide) {
    block.pitch = octaves;
    block.pitchGlide = glide;
    block.flags |= VXSL_REQ_PITCH;
}

void S_STREAM_REQUEST::setPan(float pan) {
    block.pan = pan;
    block.flags |= VXSL_REQ_PAN;
}

void S_STREAM_REQUEST::setPositional(const S_STREAM_POSITIONAL& values, uint32_t mask) {
    S_STREAM_POSITIONAL& p = block.positional;
    if (mask & VXSL_POS_POSITION)
        std::copy_n(values.position, 4, p.position);
    if (mask & VXSL_POS_VELOCITY)
        std::copy_n(values.velocity, 4, p.velocity);
    if (mask & VXSL_POS_MIN_DISTANCE)
        p.minDistance = values.minDistance;
    if (mask & VXSL_POS_MAX_DISTANCE)
        p.maxDistance = values.maxDistance;
    p.mask |= mask;
    block.flags |= VXSL_REQ_POSITIONAL;
}

void S_STREAM_REQUEST::setSendLevel(float level) {
    block.sendLevel = level;
    block.flags |= VXSL_REQ_SEND_LEVEL;
}

void S_STREAM_REQUEST::setPause(bool pause, uint32_t fade) {
    block.pause = pause ? 1 : 0;
    block.pauseFade = fade;
    block.flags |= VXSL_REQ_PAUSE;
}

void S_STREAM_REQUEST::setFilter(uint32_t index, const S_FILTER_DESC& desc) {
    if (index > 1)
        return;
    block.filters[index] = desc;
    block.filterMask |= 1u << index;
    block.flags |= VXSL_REQ_FILTERS;
}

void S_STREAM_REQUEST::setLowPass(uint32_t hz) {
    setFilter(0, passFilter(1, hz));
}

void S_STREAM_REQUEST::setHighPass(uint32_t hz) {
    setFilter(1, passFilter(2, hz));
}

void S_STREAM_REQUEST::setFile(CVxslStrFile* file) {
    if (file != nullptr)
        file->addRef();
    releaseFile(block.file);
    block.file = file;
}

void S_STREAM_REQUEST::commit(uint32_t state) {
    requestState = state;
    if (block.flags & VXSL_REQ_PLAY) {
        requestState |= VXSL_REQ_STATE_PLAYING;
        if (block.play.playOptions & VXSL_PLAY_START_PAUSED)
            requestState |= VXSL_REQ_STATE_START_PAUSED;
    }
    if ((requestState & 1u) == 0) {
        releaseFile(block.file);
        clear();
    }
}

void S_STREAM_REQUEST::takeBlock(S_STREAM_REQUEST_BLOCK* destination) {
    *destination = block;
    block.flags = 0;
    block.file = nullptr;
    block.play.playOptions = 0;
    block.positional.mask = 0;
    block.filterMask = 0;
}

void S_STREAM_REQUEST::clear() {
    block.flags = 0;
    block.file = nullptr;
    block.play.playOptions = 0;
    block.positional.mask = 0;
    block.filterMask = 0;
    requestState = 0;
}

// ---- group ----

size_t CVxslStrGroup::memorySize(uint32_t slotCount, uint32_t workSize) {
    const size_t work = alignTo16(workSize == 0 ? kDefaultWorkSize : workSize);
    return size_t(slotCount) * (alignTo16(sizeof(CVxslStrSlot)) + work);
}

int32_t CVxslStrGroup::create(const S_STREAM_GROUP_INFO& info, void* memory) {
    if (memory == nullptr)
        return VXSL_E_ARGUMENT;
    destroy();
    rampReset(&m_volume, 1.0f);
    auto* bytes = static_cast<uint8_t*>(memory);
    m_slots = reinterpret_cast<CVxslStrSlot*>(bytes);
    // The slots sit side by side at the start; a slot's size is a multiple of its alignment.
    static_assert(sizeof(CVxslStrSlot) % alignof(CVxslStrSlot) == 0);
    for (uint32_t i = 0; i < info.slotCount; ++i)
        new (&m_slots[i]) CVxslStrSlot(i, m_device);
    m_count = info.slotCount;
    uint8_t* work = bytes + alignTo16(sizeof(CVxslStrSlot) * info.slotCount);
    const uint32_t workSize = uint32_t(alignTo16(info.workSize == 0 ? kDefaultWorkSize : info.workSize));
    for (uint32_t i = 0; i < m_count; ++i) {
        S_STREAM_START start;
        start.workSize = workSize;
        start.workMemory = work;
        start.defaultBus = info.defaultBus;
        work += workSize;
        const int32_t status = m_slots[i].player.start(start);
        if (status != 0)
            return status;
    }
    return VXSL_OK;
}

void CVxslStrGroup::destroy() {
    for (uint32_t i = 0; i < m_count; ++i) {
        m_slots[i].player.terminate();
        if (m_slots[i].staged.commandFlags & VXSL_CMD_PLAY)
            releaseFile(m_slots[i].staged.file);
        m_slots[i].~CVxslStrSlot();
    }
    m_slots = nullptr;
    m_count = 0;
}

uint32_t CVxslStrGroup::now() const {
    return m_device != nullptr ? m_device->callback.milliseconds() : 0;
}

void CVxslStrGroup::stageVolumeA(float value) {
    for (uint32_t i = 0; i < m_count; ++i)
        setSlotVolume(i, value);
}

int32_t CVxslStrGroup::setGroupVolume(float target, uint32_t glide) {
    if (m_count == 0)
        return VXSL_E_MISSING;
    rampSet(&m_volume, target, glide, now());
    m_volume.held = 1; // starts at the next step
    stageVolumeA(m_volume.current);
    return VXSL_OK;
}

int32_t CVxslStrGroup::setSlotVolume(uint32_t slot, float value) {
    if (slot >= m_count)
        return VXSL_E_ARGUMENT;
    S_STREAM_COMMAND& staged = m_slots[slot].staged;
    staged.volumeA = value;
    staged.volumeAGlide = 0;
    staged.commandFlags |= VXSL_CMD_VOLUME_A;
    return VXSL_OK;
}

int32_t CVxslStrGroup::setMuteAll(bool mute) {
    if (m_count == 0)
        return VXSL_E_MISSING;
    for (uint32_t i = 0; i < m_count; ++i)
        m_slots[i].player.setMute(mute);
    return VXSL_OK;
}

int32_t CVxslStrGroup::setSlotMute(uint32_t slot, bool mute) {
    if (slot >= m_count)
        return VXSL_E_ARGUMENT;
    return m_slots[slot].player.setMute(mute);
}

uint32_t CVxslStrGroup::getSlotStatus(uint32_t slot, S_STREAM_STATUS* status, float* level) {
    if (slot >= m_count) {
        if (status != nullptr)
            *status = S_STREAM_STATUS{};
        if (level != nullptr)
            *level = 0.0f;
        return 0;
    }
    S_STREAM_STATUS local;
    S_STREAM_STATUS* out = status != nullptr ? status : &local;
    m_slots[slot].player.getStatus(out, level);
    if (m_slots[slot].staged.commandFlags & VXSL_CMD_PLAY)
        out->status |= VXSL_REQ_STATE_PLAYING;
    return out->status;
}

int32_t CVxslStrGroup::flushSlot(uint32_t index, bool wait) {
    if (index >= m_count)
        return VXSL_E_ARGUMENT;
    CVxslStrSlot& slot = m_slots[index];
    if (slot.staged.commandFlags == 0) {
        if (slot.positionalDirty != 0)
            slot.player.updatePositional(slot.positional);
        slot.positionalDirty = 0;
        return VXSL_OK;
    }
    const int32_t status = slot.player.post(slot.staged, slot.positionalMode != 0 ? &slot.positional : nullptr, wait);
    if (status != 0)
        return status;
    // The player took its own reference on a played file.
    if (slot.staged.commandFlags & VXSL_CMD_PLAY)
        releaseFile(slot.staged.file);
    slot.staged.commandFlags = 0;
    slot.staged.file = nullptr;
    slot.staged.trackMask = 0;
    slot.staged.filterMask = 0;
    slot.positionalDirty = 0;
    return VXSL_OK;
}

int32_t CVxslStrGroup::flushAll(bool wait) {
    int32_t first = VXSL_OK;
    for (uint32_t i = 0; i < m_count; ++i) {
        const int32_t status = flushSlot(i, wait);
        if (status < 0 && first == VXSL_OK)
            first = status;
    }
    return first;
}

int32_t CVxslStrGroup::stageRequest(uint32_t index, S_STREAM_REQUEST* request, bool wait) {
    if (request == nullptr || request->block.flags == 0)
        return VXSL_OK;
    if (index >= m_count)
        return VXSL_E_ARGUMENT;
    CVxslStrSlot& slot = m_slots[index];
    if (slot.staged.commandFlags != 0) {
        // The earlier block goes first; while the player still holds one the request waits.
        const int32_t status = flushSlot(index, wait);
        if (status != 0)
            return status;
    }
    S_STREAM_REQUEST_BLOCK b;
    request->takeBlock(&b);
    S_STREAM_COMMAND& s = slot.staged;
    if (b.flags & (VXSL_REQ_PLAY | VXSL_REQ_POSITIONAL_PLAY)) {
        s.file = b.file; // the request's reference moves to the staged block
        b.file = nullptr;
        s.offset = b.offset;
        s.outputBus = uint8_t(b.play.outputBus);
        s.startValue = b.play.startValue;
        s.fadeInTime = b.play.fadeInTime;
        s.fadeInCurve = b.play.fadeInCurve;
        s.initialVolumeB = b.play.volume;
        s.initialPitch = b.play.pitch;
        s.initialSendLevel = b.play.sendLevel;
        s.playOptions = (b.play.playOptions | kMergedPlayGiven) & ~kMergedPlayCutoff;
        s.playLoopCount = 0;
        s.trackVolumeCount = 0;
        s.trackVolumes = nullptr;
        slot.positionalMode = (b.flags & VXSL_REQ_POSITIONAL_PLAY) != 0 ? 1 : 0;
        if (slot.positionalMode != 0) {
            initEmitter(&slot.positional);
            const S_STREAM_POSITIONAL& p = b.positional;
            std::copy_n(p.position, 4, slot.positional.position);
            std::copy_n(p.velocity, 4, slot.positional.velocity);
            slot.positional.minDistance = p.minDistance;
            slot.positional.maxDistance = p.maxDistance;
        }
        s.commandFlags |= VXSL_CMD_PLAY;
    }
    releaseFile(b.file);
    if (b.flags & VXSL_REQ_STOP) {
        s.stopMode = 0;
        s.fadeOutTime = b.fadeOutTime;
        s.fadeOutCurve = b.fadeOutCurve;
        s.commandFlags |= VXSL_CMD_STOP;
    }
    if (b.flags & VXSL_REQ_PAUSE) {
        if (b.pause != 0) {
            s.pauseFadeTime = b.pauseFade;
            s.commandFlags |= VXSL_CMD_PAUSE;
        } else {
            s.resumeFadeTime = b.pauseFade;
            s.commandFlags |= VXSL_CMD_RESUME;
        }
    }
    if (b.flags & VXSL_REQ_VOLUME) {
        s.volumeB = b.volume;
        s.volumeBGlide = b.volumeGlide;
        s.commandFlags |= VXSL_CMD_VOLUME_B;
    }
    if (b.flags & VXSL_REQ_PITCH) {
        s.pitch = b.pitch;
        s.pitchGlide = b.pitchGlide;
        s.commandFlags |= VXSL_CMD_PITCH;
    }
    if (slot.positionalMode == 0) {
        if (b.flags & VXSL_REQ_PAN) {
            s.pan = b.pan;
            s.commandFlags |= VXSL_CMD_PAN;
        }
    } else if (b.flags & VXSL_REQ_POSITIONAL) {
        const S_STREAM_POSITIONAL& p = b.positional;
        if (p.mask & VXSL_POS_POSITION)
            std::copy_n(p.position, 4, slot.positional.position);
        if (p.mask & VXSL_POS_VELOCITY)
            std::copy_n(p.velocity, 4, slot.positional.velocity);
        if ((p.mask & (VXSL_POS_MIN_DISTANCE | VXSL_POS_MAX_DISTANCE)) ==
            (VXSL_POS_MIN_DISTANCE | VXSL_POS_MAX_DISTANCE)) {
            slot.positional.minDistance = p.minDistance;
            slot.positional.maxDistance = p.maxDistance;
        }
        slot.positionalDirty = 1;
    }
    if (b.flags & VXSL_REQ_SEND_LEVEL) {
        s.sendLevel = b.sendLevel;
        s.commandFlags |= VXSL_CMD_SEND_LEVEL;
    }
    if ((b.flags & VXSL_REQ_FILTERS) && b.filterMask != 0) {
        for (uint32_t i = 0; i < 2; ++i)
            if (b.filterMask & (1u << i))
                s.filters[i] = b.filters[i];
        s.filterMask |= b.filterMask;
        s.commandFlags |= VXSL_CMD_FILTERS;
    }
    return VXSL_OK;
}

int32_t CVxslStrGroup::step(S_STREAM_REQUEST* requests, bool wait) {
    if (m_count == 0)
        return VXSL_E_MISSING;
    const uint32_t time = now();
    if (rampMoving(m_volume) && m_volume.held != 0)
        rampRelease(&m_volume, time);
    if (rampStep(&m_volume, time))
        stageVolumeA(m_volume.current);
    for (S_STREAM_REQUEST* request = requests; request != nullptr; request = request->next)
        if (request->block.flags != 0 && request->slotIndex < m_count)
            stageRequest(request->slotIndex, request, wait);
    // What could be staged goes to the players now; a busy player gets it at a later step.
    flushAll(wait);
    return VXSL_OK;
}
