// Stream channel: staging requests into one command block, settling conflicts as they are staged,
// and handing the block to the player at the device step.
#include "vxsl/streams/CVxslStreamChannel.h"

#include <algorithm>

#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/streams/CVxslStrGroup.h"

using namespace platform;

namespace {

constexpr uint32_t kChannelStartPausedBits = 11;
// playShort() marks these two as given, so its zeros count as explicit values in play().
constexpr uint32_t kChannelShortPlayAdds = VXSL_PLAY_SEND_LEVEL | VXSL_PLAY_CUTOFF;
constexpr uint32_t kChannelLoopPlayOptions = 0x60;
// Highest track index setTrackVolumes() accepts, so six tracks can be named.
constexpr uint32_t kChannelMaxTrack = 5;
constexpr uint32_t kChannelResumeClearsCount = 0x80;
// Row length of the staged matrix, whatever the number of sources in use.
constexpr uint32_t kChannelMatrixSide = 8;

// Holds a critical section for the length of a scope, so the early returns below release it too.
// Copying is forbidden because a copy would leave the section twice.
class ChannelLockScope {
public:
    explicit ChannelLockScope(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    ~ChannelLockScope() { LeaveCriticalSection(m_lock); }
    ChannelLockScope(const ChannelLockScope&) = delete;
    ChannelLockScope& operator=(const ChannelLockScope&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

// Written as two positive comparisons so that NaN, which fails both, is refused.
bool channelUnit(float v) {
    return v >= 0.0f && v <= 1.0f;
}
bool channelPitch(float v) {
    return v >= kVxslMinPitch && v <= kVxslMaxPitch;
}

} // namespace

// m_lock guards the staged block and m_lifeLock the suspend count; starting and ending the player
// takes both, m_lock first. Keep that order, or two threads can block each other.
CVxslStreamChannel::CVxslStreamChannel(CVxslDeviceCore* device) : m_device(device), m_player(device) {
    InitializeCriticalSection(&m_lock);
    InitializeCriticalSection(&m_lifeLock);
    m_staged.commandFlags = 0;
}

CVxslStreamChannel::~CVxslStreamChannel() {
    release();
    DeleteCriticalSection(&m_lifeLock);
    DeleteCriticalSection(&m_lock);
}

// A staged play owns one reference to its file, which is given back here. Other values may stay
// behind, because without their command flag or mask bit they are not read.
void CVxslStreamChannel::emptyStaged() {
    if (playStaged() && m_staged.file != nullptr)
        m_staged.file->release();
    m_staged.commandFlags = 0;
    m_staged.file = nullptr;
    m_staged.trackMask = 0;
    m_staged.filterMask = 0;
}

// Lets a play show in the status before the next step hands it over. 11 contains the bits of 3
// plus the 8 that marks a paused start.
uint32_t CVxslStreamChannel::stagedPlayBits() const {
    if (!playStaged())
        return 0;
    return (m_staged.playOptions & VXSL_PLAY_START_PAUSED) != 0 ? kChannelStartPausedBits : 3;
}

// Starts the player, then registers with the device. If either fails the player is terminated
// again, and m_slot is set only on success.
int32_t CVxslStreamChannel::initialize(const S_STREAM_START& start) {
    {
        ChannelLockScope channel(&m_lock);
        ChannelLockScope life(&m_lifeLock);
        emptyStaged();
        m_suspendCount = 0;
        const int32_t status = m_player.start(start);
        if (status < 0) {
            m_player.terminate();
            return status;
        }
    }
    // The device step holds the device's main lock while it takes ours, so registration (which
    // takes the main lock) happens outside our locks.
    const int32_t slot = m_device != nullptr ? m_device->registerStreamChannel(this) : VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    // The locks were free during registration, so requests may have been staged in between; they
    // are thrown away with the player.
    if (slot < 0) {
        emptyStaged();
        m_player.terminate();
        return slot;
    }
    m_slot = slot;
    return VXSL_OK;
}

// With keepRegistration the device is left alone and m_slot keeps its value. Otherwise m_slot
// becomes -1, so a later call, such as the destructor's, skips that part.
void CVxslStreamChannel::release(bool keepRegistration) {
    if (!keepRegistration && m_slot >= 0 && m_device != nullptr) {
        // Under the device's worker lock: once out, no step is stepping this channel. Before our
        // own locks, which the step takes after the device's.
        ChannelLockScope worker(&m_device->worker.lock);
        m_device->unregisterStreamChannel(this);
        m_slot = -1;
    }
    ChannelLockScope channel(&m_lock);
    ChannelLockScope life(&m_lifeLock);
    emptyStaged();
    m_player.terminate();
}

// Hands the whole block over or nothing. While the player refuses, the block stays staged and
// later requests go on merging into it.
void CVxslStreamChannel::step() {
    ChannelLockScope channel(&m_lock);
    if (m_staged.commandFlags == 0)
        return;
    if (m_player.post(m_staged, nullptr, false) != 0)
        return; // a block is still pending in the player: ours waits for the next step
    emptyStaged(); // the player took its own reference on a played file
}

int32_t CVxslStreamChannel::getStatus(S_STREAM_STATUS* status) {
    if (status == nullptr)
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    const int32_t result = m_player.getStatus(status, nullptr);
    if (result != 0)
        return result;
    // The player's own bits are kept and those of the staged play added, so a playing stream with
    // a new play waiting shows both.
    status->status |= stagedPlayBits();
    status->startFrame = -1;
    return VXSL_OK;
}

uint32_t CVxslStreamChannel::getState() {
    ChannelLockScope channel(&m_lock);
    return stagedPlayBits() | m_player.getStateBits();
}

int32_t CVxslStreamChannel::setMute(bool mute) {
    ChannelLockScope channel(&m_lock);
    return m_player.setMute(mute);
}

// Stages a play and folds earlier settings into it. The arguments are checked before the lock, so
// a refused call changes nothing. Volume, pitch, send level and cutoff are checked only if their
// option bit is set, the fade in any case.
int32_t CVxslStreamChannel::play(CVxslStrFile* file, uint64_t offset, const S_STREAM_PLAY& p) {
    if (file == nullptr || offset > 0xFFFFFFFFu)
        return VXSL_E_ARGUMENT;
    if (((p.playOptions & VXSL_PLAY_VOLUME_B) && !channelUnit(p.volumeB)) ||
        ((p.playOptions & VXSL_PLAY_PITCH) && !channelPitch(p.pitch)) ||
        ((p.playOptions & VXSL_PLAY_SEND_LEVEL) && !channelUnit(p.sendLevel)) ||
        ((p.playOptions & VXSL_PLAY_CUTOFF) && p.lowPassCutoff > kVxslMaxCutoffHz) || p.fadeInTime > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    if (p.trackVolumeCount > CVxslStrPlayer::kTracks || (p.trackVolumeCount > 0 && p.trackVolumes == nullptr))
        return VXSL_E_ARGUMENT;
    // One bit per track the caller gave a volume: tracks 0 and 2 make 5. A track named twice is
    // refused, and the bits are used again below when staged volumes are merged.
    uint32_t named = 0;
    for (uint32_t i = 0; i < p.trackVolumeCount; ++i) {
        const S_STREAM_TRACK_VOLUME& pair = p.trackVolumes[i];
        if (pair.track >= CVxslStrPlayer::kTracks || !channelUnit(pair.volume) || (named & (1u << pair.track)))
            return VXSL_E_ARGUMENT;
        named |= 1u << pair.track;
    }
    ChannelLockScope channel(&m_lock);
    // Taken before the replaced play's reference is released. If both are the same file with no
    // other owner, the reverse order would destroy it.
    file->addRef();
    if (playStaged() && m_staged.file != nullptr)
        m_staged.file->release();
    S_STREAM_COMMAND& s = m_staged;
    s.file = file;
    s.offset = offset;
    s.playOptions = p.playOptions;
    s.outputBus = p.outputBus;
    s.startValue = p.startValue;
    s.fadeInTime = p.fadeInTime;
    s.fadeInCurve = p.fadeInCurve;
    s.initialVolumeB = p.volumeB;
    s.initialPitch = p.pitch;
    s.initialSendLevel = p.sendLevel;
    s.lowPassCutoff = p.lowPassCutoff;
    s.playLoopCount = p.loopCount;
    s.trackVolumeCount = p.trackVolumeCount;
    // Copied into the channel, because the block may wait several steps and the caller's array
    // need not live that long.
    std::copy_n(p.trackVolumes, p.trackVolumeCount, m_pairs);
    s.trackVolumes = m_pairs;
    // An earlier stop, matrix, pause or resume is dropped; a loop count, filters and gliding
    // settings stay. A stop that comes after the play is settled in stop().
    s.commandFlags = (s.commandFlags | VXSL_CMD_PLAY) &
                     ~(VXSL_CMD_STOP | VXSL_CMD_OUTPUT_MATRIX | VXSL_CMD_PAUSE | VXSL_CMD_RESUME);

    // Settings staged without a glide become the play's starting values.
    if ((s.commandFlags & VXSL_CMD_VOLUME_B) && s.volumeBGlide == 0) {
        // A value given with the play wins over the staged one. The command is removed either way,
        // or it would be applied a second time on top of the play.
        if ((s.playOptions & VXSL_PLAY_VOLUME_B) == 0) {
            s.playOptions |= VXSL_PLAY_VOLUME_B;
            s.initialVolumeB = s.volumeB;
        }
        s.commandFlags &= ~VXSL_CMD_VOLUME_B;
    }
    if ((s.commandFlags & VXSL_CMD_PITCH) && s.pitchGlide == 0) {
        if ((s.playOptions & VXSL_PLAY_PITCH) == 0) {
            s.playOptions |= VXSL_PLAY_PITCH;
            s.initialPitch = s.pitch;
        }
        s.commandFlags &= ~VXSL_CMD_PITCH;
    }
    if (s.commandFlags & VXSL_CMD_TRACK_VOLUMES) {
        for (uint32_t t = 0; t < CVxslStrPlayer::kTracks; ++t) {
            const uint32_t bit = 1u << t;
            // Gliding tracks and tracks the play names keep their mask bit and stay a command.
            // With mask 7, track 1 gliding and track 0 named, only track 2 moves and the mask
            // becomes 3.
            if ((s.trackMask & bit) == 0 || s.trackGlides[t] != 0 || (named & bit) != 0)
                continue;
            // Only tracks not yet named are added, each once, so the count cannot exceed kTracks.
            m_pairs[s.trackVolumeCount++] = S_STREAM_TRACK_VOLUME{t, s.trackTargets[t]};
            s.trackMask &= ~bit;
        }
        if (s.trackMask == 0)
            s.commandFlags &= ~VXSL_CMD_TRACK_VOLUMES;
    }
    // The send level has no glide, so unlike volume and pitch it is folded in without a test for
    // one.
    if (s.commandFlags & VXSL_CMD_SEND_LEVEL) {
        if ((s.playOptions & VXSL_PLAY_SEND_LEVEL) == 0) {
            s.playOptions |= VXSL_PLAY_SEND_LEVEL;
            s.initialSendLevel = s.sendLevel;
        }
        s.commandFlags &= ~VXSL_CMD_SEND_LEVEL;
    }
    // The cutoff becomes a filter command for slot 0 and replaces any filter staged there; the
    // option bit is cleared so that the cutoff is not passed on twice.
    if (s.playOptions & VXSL_PLAY_CUTOFF) {
        s.playOptions &= ~VXSL_PLAY_CUTOFF;
        s.filters[0] = passFilter(1, s.lowPassCutoff);
        s.filterMask |= 1u;
        s.commandFlags |= VXSL_CMD_FILTERS;
    }
    return VXSL_OK;
}

// The short form has no send level or cutoff. Both go in as explicit zeros, so a send level staged
// earlier is dropped and filter slot 0 is replaced.
int32_t CVxslStreamChannel::playShort(CVxslStrFile* file, uint64_t offset, const S_STREAM_PLAY_SHORT& p) {
    S_STREAM_PLAY full;
    full.playOptions = p.playOptions | kChannelShortPlayAdds;
    full.outputBus = p.outputBus;
    full.startValue = p.startValue;
    full.fadeInTime = p.fadeInTime;
    full.fadeInCurve = p.fadeInCurve;
    full.volumeB = p.volumeB;
    full.pitch = p.pitch;
    full.sendLevel = 0.0f;
    full.lowPassCutoff = 0;
    full.loopCount = p.loopCount;
    return play(file, offset, full);
}

int32_t CVxslStreamChannel::playLoop(CVxslStrFile* file, uint64_t offset, bool loop, uint32_t fadeInMs,
                                     uint32_t fadeInCurve) {
    S_STREAM_PLAY full;
    full.playOptions = kChannelLoopPlayOptions;
    full.volumeB = 1.0f;
    full.fadeInTime = fadeInMs;
    full.fadeInCurve = fadeInCurve;
    // -1 repeats without end, as submitNext() in the reader never counts it down; 0 plays through
    // once.
    full.loopCount = loop ? -1 : 0;
    return play(file, offset, full);
}

// Against a staged play the stop cancels it and becomes immediate. Against a staged fading stop
// the request's mode decides which of the two remains.
int32_t CVxslStreamChannel::stop(const S_STREAM_STOP& request) {
    if (request.fadeOutTime > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    S_STREAM_COMMAND& s = m_staged;
    S_STREAM_STOP stopping = request;
    if (playStaged()) {
        // The play never reaches the player; what it set carries over as immediate settings.
        if (s.file != nullptr)
            s.file->release();
        s.file = nullptr;
        // Carried over only if no command for the same setting is staged, since such a command,
        // for example a glide, takes precedence over the play's starting value.
        if ((s.playOptions & VXSL_PLAY_VOLUME_B) && !(s.commandFlags & VXSL_CMD_VOLUME_B)) {
            s.volumeB = s.initialVolumeB;
            s.volumeBGlide = 0;
            s.commandFlags |= VXSL_CMD_VOLUME_B;
        }
        if ((s.playOptions & VXSL_PLAY_PITCH) && !(s.commandFlags & VXSL_CMD_PITCH)) {
            s.pitch = s.initialPitch;
            s.pitchGlide = 0;
            s.commandFlags |= VXSL_CMD_PITCH;
        }
        if ((s.playOptions & VXSL_PLAY_SEND_LEVEL) && !(s.commandFlags & VXSL_CMD_SEND_LEVEL)) {
            s.sendLevel = s.initialSendLevel;
            s.commandFlags |= VXSL_CMD_SEND_LEVEL;
        }
        for (uint32_t i = 0; i < s.trackVolumeCount && s.trackVolumes != nullptr; ++i) {
            const S_STREAM_TRACK_VOLUME pair = s.trackVolumes[i];
            // The same rule for each track: one already in the mask keeps its staged target and
            // glide.
            const uint32_t bit = 1u << pair.track;
            if (s.trackMask & bit)
                continue;
            s.trackMask |= bit;
            s.trackTargets[pair.track] = pair.volume;
            s.trackGlides[pair.track] = 0;
            s.commandFlags |= VXSL_CMD_TRACK_VOLUMES;
        }
        s.trackVolumeCount = 0;
        s.commandFlags &= ~VXSL_CMD_PLAY;
        // The fade asked for is dropped along with the play, so the remaining stop takes effect at
        // once.
        stopping.fadeOutTime = 0;
        stopping.fadeOutCurve = 0;
    } else if (stopping.fadeOutTime != 0 && (s.commandFlags & VXSL_CMD_STOP)) {
        if (s.fadeOutTime == 0)
            return VXSL_OK; // an immediate stop stays
        bool keep = false;
        // With 500 ms staged and 200 ms asked, mode 1 keeps 500, the longer fade, and mode 2 takes
        // 200, the shorter. Mode 0 takes the new request and mode 3 keeps the staged one.
        switch (stopping.mode & 3u) {
        case 0:
            break;
        case 1:
            keep = stopping.fadeOutTime < s.fadeOutTime;
            break;
        case 2:
            keep = stopping.fadeOutTime > s.fadeOutTime;
            break;
        default:
            keep = true;
            break;
        }
        if (keep)
            return VXSL_OK;
    }
    // A request without a fade always gets here, so an immediate stop replaces any staged fade.
    // Only the two low bits of the mode are kept.
    s.stopMode = stopping.mode & 3u;
    s.fadeOutTime = stopping.fadeOutTime;
    s.fadeOutCurve = stopping.fadeOutCurve;
    s.commandFlags |= VXSL_CMD_STOP;
    return VXSL_OK;
}

// Pause and resume exclude each other in the block; the later call wins.
int32_t CVxslStreamChannel::pause(uint32_t fadeMs) {
    if (fadeMs > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    m_staged.pauseFadeTime = fadeMs;
    // A play already staged then starts paused, and stagedPlayBits() reports it so. With a fade
    // the option is left alone and only the command is staged.
    if (fadeMs == 0)
        m_staged.playOptions |= VXSL_PLAY_START_PAUSED;
    m_staged.commandFlags = (m_staged.commandFlags & ~(VXSL_CMD_PAUSE | VXSL_CMD_RESUME)) | VXSL_CMD_PAUSE;
    return VXSL_OK;
}

int32_t CVxslStreamChannel::resume(uint32_t fadeMs) {
    if (fadeMs > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    m_staged.resumeFadeTime = fadeMs;
    // Undoes the mark of an immediate pause, so a staged play starts running again. A resume with
    // a fade leaves the mark in place.
    if (fadeMs == 0)
        m_staged.playOptions &= ~VXSL_PLAY_START_PAUSED;
    m_staged.commandFlags = (m_staged.commandFlags & ~(VXSL_CMD_PAUSE | VXSL_CMD_RESUME)) | VXSL_CMD_RESUME;
    return VXSL_OK;
}

// The player's suspend and resume hooks do nothing: only the count is kept.
int32_t CVxslStreamChannel::suspend() {
    ChannelLockScope life(&m_lifeLock);
    // Refused at the top of the range, since a wrap to 0 would make a suspended channel look
    // resumed.
    if (m_suspendCount == 0xFFFFFFFFu)
        return VXSL_E_FAILED;
    ++m_suspendCount;
    return VXSL_OK;
}

// Takes back one suspend(), or all of them when the clearing flag is set. Without the flag a count
// of 0 is an error, which keeps it from wrapping below zero.
int32_t CVxslStreamChannel::resumeCount(uint32_t flags) {
    ChannelLockScope life(&m_lifeLock);
    if (flags & kChannelResumeClearsCount) {
        m_suspendCount = 0;
        return VXSL_OK;
    }
    if (m_suspendCount == 0)
        return VXSL_E_FAILED;
    --m_suspendCount;
    return VXSL_OK;
}

// This level has no counterpart among the play's options, so play() leaves it staged as its own
// command.
int32_t CVxslStreamChannel::setVolumeA(float level, uint32_t glideMs) {
    if (!channelUnit(level) || glideMs > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    m_staged.volumeA = level;
    m_staged.volumeAGlide = glideMs;
    m_staged.commandFlags |= VXSL_CMD_VOLUME_A;
    return VXSL_OK;
}

int32_t CVxslStreamChannel::setVolumeB(float level, uint32_t glideMs) {
    if (!channelUnit(level) || glideMs > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    m_staged.volumeB = level;
    m_staged.volumeBGlide = glideMs;
    m_staged.commandFlags |= VXSL_CMD_VOLUME_B;
    // Also updates the starting level of a staged play, which would otherwise begin at the old
    // value. A glide leaves that start alone and runs from it.
    if (glideMs == 0)
        m_staged.initialVolumeB = level;
    return VXSL_OK;
}

int32_t CVxslStreamChannel::setPitch(float octaves, uint32_t glideMs) {
    if (!channelPitch(octaves) || glideMs > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    m_staged.pitch = octaves;
    m_staged.pitchGlide = glideMs;
    m_staged.commandFlags |= VXSL_CMD_PITCH;
    // As with the volume, an immediate pitch also becomes the starting pitch of a staged play.
    if (glideMs == 0)
        m_staged.initialPitch = octaves;
    return VXSL_OK;
}

int32_t CVxslStreamChannel::setSendLevel(float level) {
    if (!channelUnit(level))
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    m_staged.sendLevel = level;
    // There is no glide here, so the starting value of a staged play is always brought along.
    m_staged.initialSendLevel = level;
    m_staged.commandFlags |= VXSL_CMD_SEND_LEVEL;
    return VXSL_OK;
}

// With a play staged the count belongs to the coming stream; otherwise it is a command for the one
// already in the player.
int32_t CVxslStreamChannel::setLoopCount(int32_t count) {
    ChannelLockScope channel(&m_lock);
    if (playStaged()) {
        m_staged.playLoopCount = count;
    } else {
        m_staged.loopCount = count;
        m_staged.commandFlags |= VXSL_CMD_LOOP_COUNT;
    }
    return VXSL_OK;
}

int32_t CVxslStreamChannel::setTrackVolumes(uint32_t count, const S_STREAM_TRACK_VOLUME* entries, uint32_t glideMs) {
    if (glideMs > kVxslMaxFadeMs || (count > 0 && entries == nullptr))
        return VXSL_E_ARGUMENT;
    // All entries are checked before any is staged, so one bad entry leaves the block unchanged.
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].track > kChannelMaxTrack || !channelUnit(entries[i].volume))
            return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    S_STREAM_COMMAND& s = m_staged;
    for (uint32_t i = 0; i < count; ++i) {
        const S_STREAM_TRACK_VOLUME& e = entries[i];
        s.trackMask |= 1u << e.track;
        s.trackTargets[e.track] = e.volume;
        s.trackGlides[e.track] = glideMs;
        // Only an immediate volume on a staged play goes on to the starting volumes; a glide stays
        // a command alone.
        if (glideMs != 0 || !playStaged())
            continue;
        s.trackVolumes = m_pairs;
        uint32_t j = 0;
        while (j < s.trackVolumeCount && m_pairs[j].track != e.track)
            ++j;
        // The track is looked up first, so a second call for track 3 overwrites its entry and adds
        // none. If the list is full, the entry is skipped but the command staged above still
        // carries the volume.
        if (j == s.trackVolumeCount) {
            if (s.trackVolumeCount == CVxslStrPlayer::kTracks)
                continue;
            ++s.trackVolumeCount;
        }
        m_pairs[j] = e;
    }
    s.commandFlags |= VXSL_CMD_TRACK_VOLUMES;
    return VXSL_OK;
}

// The two slots are staged separately: the mask shows which were set, and a later call for the
// same slot replaces the earlier one.
int32_t CVxslStreamChannel::setFilter(uint32_t index, const S_FILTER_DESC* desc) {
    if (index > 1 || desc == nullptr || !isValidFilterDesc(*desc))
        return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    m_staged.filters[index] = *desc;
    m_staged.filterMask |= 1u << index;
    m_staged.commandFlags |= VXSL_CMD_FILTERS;
    return VXSL_OK;
}

int32_t CVxslStreamChannel::setFilters(uint32_t count, const S_FILTER_DESC* descs) {
    if (count > 2 || (count > 0 && descs == nullptr))
        return VXSL_E_ARGUMENT;
    for (uint32_t i = 0; i < count; ++i)
        if (!isValidFilterDesc(descs[i]))
            return VXSL_E_ARGUMENT;
    // Every description has passed by now, so setFilter() will not refuse one halfway. It takes
    // the lock itself for each entry.
    for (uint32_t i = 0; i < count; ++i)
        setFilter(i, &descs[i]);
    return VXSL_OK;
}

// Uses slot 0 and setHighPass() slot 1, so both can be active together. The cutoff of a play also
// goes to slot 0 and replaces this one.
int32_t CVxslStreamChannel::setLowPass(uint32_t hz) {
    if (hz > kVxslMaxCutoffHz)
        return VXSL_E_ARGUMENT;
    const S_FILTER_DESC desc = passFilter(1, hz);
    return setFilter(0, &desc);
}

int32_t CVxslStreamChannel::setHighPass(uint32_t hz) {
    if (hz > kVxslMaxCutoffHz)
        return VXSL_E_ARGUMENT;
    const S_FILTER_DESC desc = passFilter(2, hz);
    return setFilter(1, &desc);
}

// Levels come in rows of one destination each, packed to the number of sources, and are spread out
// to rows of 8. With 2 sources, levels[5] is destination 2, source 1, and lands at 2 * 8 + 1 = 17.
int32_t CVxslStreamChannel::setOutputMatrix(uint32_t sources, uint32_t destinations, const float* levels) {
    if (sources < 2 || sources > kChannelMatrixSide || destinations < 2 || destinations > kChannelMatrixSide ||
        levels == nullptr)
        return VXSL_E_ARGUMENT;
    for (uint32_t i = 0; i < sources * destinations; ++i)
        if (!channelUnit(levels[i]))
            return VXSL_E_ARGUMENT;
    ChannelLockScope channel(&m_lock);
    // Cleared first so that cells outside a smaller matrix do not keep levels from an earlier,
    // larger one.
    std::fill(std::begin(m_staged.outputMatrix), std::end(m_staged.outputMatrix), 0.0f);
    for (uint32_t r = 0; r < destinations; ++r)
        for (uint32_t c = 0; c < sources; ++c)
            m_staged.outputMatrix[r * kChannelMatrixSide + c] = levels[r * sources + c];
    // A play staged after this drops the matrix again, so it has to be set after the play it is
    // meant for.
    m_staged.commandFlags |= VXSL_CMD_OUTPUT_MATRIX;
    return VXSL_OK;
}
