// Track player: track choice, the active-track list, the per-track requests by id or mask and the
// device step that hands the requests to the slot group.
#include "vxsl/streams/CVxslTrackPlayer.h"

#include <cmath>
#include <new>

#include "vxsl/device/CVxslDeviceCore.h"

using namespace platform;

namespace {

// Ids keep the track index in their low byte. Lookups take that byte and then compare the whole id
// with the track's current one, so an id that no longer matches is refused even when its index is
// in range.
constexpr uint32_t kTrackIndexMask = 0xFF;
constexpr float kTrackSmallestDistance = 1.17549e-37f;

// Holds a critical section for the length of a block, so early returns still leave it. Copying is
// disabled because a second destructor run would leave the section twice.
class TrackPlayerLockScope {
public:
    explicit TrackPlayerLockScope(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    ~TrackPlayerLockScope() { LeaveCriticalSection(m_lock); }
    TrackPlayerLockScope(const TrackPlayerLockScope&) = delete;
    TrackPlayerLockScope& operator=(const TrackPlayerLockScope&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

// Rounds up to a multiple of 16: 20 becomes 32, while 32 stays 32.
size_t trackAlign16(size_t value) {
    return (value + 15) & ~size_t(15);
}

// NaN fails both comparisons, so this range test and the two after it refuse it without a separate
// check.
bool trackUnit(float v) {
    return v >= 0.0f && v <= 1.0f;
}
bool trackPitch(float v) {
    return v >= kVxslMinPitch && v <= kVxslMaxPitch;
}
bool trackPan(float v) {
    return v >= -1.0f && v <= 1.0f;
}
bool trackFinite4(const float* v) {
    return v != nullptr && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}
bool trackDistance(float v) {
    return std::isfinite(v) && v >= kTrackSmallestDistance;
}

bool validCommonPlay(const S_TRACK_PLAY_COMMON& p) {
    return trackUnit(p.volumeB) && trackPitch(p.pitch) && trackUnit(p.sendLevel) && p.cutoff <= kVxslMaxCutoffHz &&
           p.fadeInTime <= kVxslMaxFadeMs;
}

// Shared by the 2D and 3D play calls. Pan and the positional values are not part of it and go to
// the track separately.
S_STREAM_REQUEST_PLAY requestPlayOf(const S_TRACK_PLAY_COMMON& p) {
    S_STREAM_REQUEST_PLAY r;
    r.playOptions = p.playOptions;
    r.outputBus = p.outputBus;
    r.startValue = p.startValue;
    r.fadeInTime = p.fadeInTime;
    r.fadeInCurve = p.fadeInCurve;
    r.volume = p.volumeB;
    r.pitch = p.pitch;
    r.sendLevel = p.sendLevel;
    r.lowPassCutoff = p.cutoff;
    return r;
}

} // namespace

CVxslTrackPlayer::CVxslTrackPlayer(CVxslDeviceCore* device) : m_device(device), m_group(device) {
    InitializeCriticalSection(&m_lock);
}

// release() takes m_lock, so the lock can be deleted only after it returns.
CVxslTrackPlayer::~CVxslTrackPlayer() {
    release();
    DeleteCriticalSection(&m_lock);
}

// The block holds two parts: the slot group's memory, then one request record per track, each
// rounded up to 16 bytes. initialize() finds the records with the same sum, so both places must
// change together. A group size of 100, for example, puts the records at byte 112.
size_t CVxslTrackPlayer::workSize(const S_TRACK_PLAYER_DESC& desc) {
    const uint32_t count = desc.trackCount;
    return trackAlign16(CVxslStrGroup::memorySize(count, desc.bufferSize)) +
           trackAlign16(sizeof(S_STREAM_REQUEST) * count);
}

// Builds the group and the records under our lock, registers with the device outside it, then
// takes it again to start the slots. The caller keeps ownership of work, which must outlive the
// player's use of it, since release() destroys the records in place and frees nothing.
int32_t CVxslTrackPlayer::initialize(const S_TRACK_PLAYER_DESC& desc, void* work) {
    int32_t status = VXSL_OK;
    {
        TrackPlayerLockScope scope(&m_lock);
        if (desc.trackCount < 1 || desc.trackCount > kMaxTracks || work == nullptr) {
            status = VXSL_E_ARGUMENT;
        } else {
            S_STREAM_GROUP_INFO info;
            info.slotCount = desc.trackCount;
            info.workSize = desc.bufferSize;
            info.defaultBus = desc.defaultBus;
            status = m_group.create(info, work);
            if (status == VXSL_OK) {
                auto* records = static_cast<uint8_t*>(work) +
                                trackAlign16(CVxslStrGroup::memorySize(desc.trackCount, desc.bufferSize));
                m_tracks = reinterpret_cast<S_STREAM_REQUEST*>(records);
                m_count = desc.trackCount;
                for (uint32_t i = 0; i < m_count; ++i) {
                    // The work block is raw memory, so each record is constructed in place. Record
                    // i stays bound to slot i, and refresh() relies on that index to ask the group
                    // for the right slot.
                    new (&m_tracks[i]) S_STREAM_REQUEST;
                    m_tracks[i].slotIndex = i;
                }
            }
        }
    }
    // Registration takes the device's main lock, which the device step holds while it takes ours:
    // it happens outside our lock.
    if (status == VXSL_OK) {
        // A missing device counts as a bad argument. A negative result from the device is an error
        // code and becomes the status of the whole call.
        const int32_t slot = m_device != nullptr ? m_device->registerTrackPlayer(this) : VXSL_E_ARGUMENT;
        if (slot < 0) {
            status = slot;
        } else {
            // Once registered, the player can be reached by the device step, which takes this same
            // lock, so the slots are started under it.
            TrackPlayerLockScope scope(&m_lock);
            m_slot = slot;
            for (uint32_t i = 0; i < m_count; ++i)
                m_group.onSlotStart(i);
        }
    }
    // A failure at any stage ends here, after our lock has been left, because release() may need
    // the device's worker lock first.
    if (status != VXSL_OK)
        release();
    return status;
}

// With keepRegistration set, only the group and the records go and the device still knows the
// player. After a full release m_slot is -1 and m_count is 0, so a repeated call skips both the
// unregistering and the record loop.
void CVxslTrackPlayer::release(bool keepRegistration) {
    if (!keepRegistration && m_slot >= 0 && m_device != nullptr) {
        // Under the device's worker lock: once out, no step is stepping this player. Before our
        // own lock, which the step takes after the device's.
        TrackPlayerLockScope worker(&m_device->worker.lock);
        m_device->unregisterTrackPlayer(this);
        m_slot = -1;
    }
    TrackPlayerLockScope scope(&m_lock);
    m_group.destroy();
    for (uint32_t i = 0; i < m_count; ++i) {
        // A record can still hold a file from its last request. That file is released before the
        // record is destroyed, as the pointer is lost with it.
        if (m_tracks[i].block.file != nullptr)
            m_tracks[i].block.file->release();
        m_tracks[i].~S_STREAM_REQUEST();
    }
    // The list links pointed into the destroyed records, so head and tail must be cleared too.
    // With m_count at 0, later lookups by id or index fail with VXSL_E_ARGUMENT.
    m_tracks = nullptr;
    m_count = 0;
    m_head = m_tail = nullptr;
    m_listCount = 0;
}

// Does nothing for a track outside the list, so callers need not check. A missing neighbour means
// the track was at that end, and m_head or m_tail is changed instead; removing the only track
// leaves both null.
void CVxslTrackPlayer::unlink(S_STREAM_REQUEST& t) {
    if (t.inList == 0)
        return;
    (t.previous != nullptr ? t.previous->next : m_head) = t.next;
    (t.next != nullptr ? t.next->previous : m_tail) = t.previous;
    t.next = t.previous = nullptr;
    t.inList = 0;
    --m_listCount;
}

// Unlinking first makes this a move for a track already in the list. The list therefore runs from
// the track chosen longest ago to the newest, which is the order chooseTrack() depends on.
void CVxslTrackPlayer::append(S_STREAM_REQUEST& t) {
    unlink(t);
    t.previous = m_tail;
    t.next = nullptr;
    (m_tail != nullptr ? m_tail->next : m_head) = &t;
    m_tail = &t;
    t.inList = 1;
    ++m_listCount;
}

// Works out a track's state from both its slot and its waiting request. A sounding slot or a
// waiting play counts as playing, with the slot's pause bit kept. With nothing waiting the request
// is committed as idle, and with only other requests waiting the state is 0 but the flags stay.
// The caller must hold m_lock.
void CVxslTrackPlayer::refresh(S_STREAM_REQUEST& t, S_STREAM_STATUS* status, float* level) {
    const uint32_t bits = m_group.getSlotStatus(t.slotIndex, status, level);
    // A play the slot has not started yet must already count, or a second play before the next
    // step could pick the same track as free.
    const bool pendingPlay = (t.block.flags & (VXSL_REQ_PLAY | VXSL_REQ_POSITIONAL_PLAY)) != 0;
    if ((bits & VXSL_STREAM_PLAYING) != 0 || pendingPlay)
        t.requestState = VXSL_REQ_STATE_PLAYING | (bits & VXSL_STREAM_PAUSED);
    else if (t.block.flags == 0)
        t.commit(0);
    else
        t.requestState = 0;
}

void CVxslTrackPlayer::preStep() {
    TrackPlayerLockScope scope(&m_lock);
    // Blocks a busy player refused at the last step go first.
    m_group.flushAll(false);
}

void CVxslTrackPlayer::step() {
    TrackPlayerLockScope scope(&m_lock);
    m_group.step(m_head, false);
    for (S_STREAM_REQUEST* t = m_head; t != nullptr;) {
        // unlink() clears t->next, so the successor is saved before the track may leave the list.
        S_STREAM_REQUEST* next = t->next;
        refresh(*t, nullptr, nullptr);
        // A silent track with flags still set stays linked, so the next step gets to its request.
        if (!plays(*t) && t->block.flags == 0)
            unlink(*t);
        t = next;
    }
}

// Picks a track for a new sound and moves it to the list's tail. The first selected track that is
// not playing wins, in index order; if all of them play, the one chosen longest ago is taken over.
// With mask 0x6, tracks 1 and 2 both playing and 2 started first, 2 is returned and the next call
// would take 1. The caller must hold m_lock.
int32_t CVxslTrackPlayer::chooseTrack(uint32_t mask, CVxslStrFile* file) {
    // Only an open file held in memory can be played on a track; a file streamed from disk is
    // turned down here.
    if (file == nullptr || !file->isOpen() || !file->isMemory())
        return -1;
    auto selected = [mask](uint32_t i) { return mask == 0 || (mask & (1u << i)) != 0; };
    for (uint32_t i = 0; i < m_count; ++i) {
        if (!selected(i))
            continue;
        // The stored state may date from the last step, so it is brought up to date before the
        // track is judged free or busy.
        refresh(m_tracks[i], nullptr, nullptr);
        if (!plays(m_tracks[i])) {
            append(m_tracks[i]);
            return int32_t(i);
        }
    }
    // The loop returns straight after append(), which rewrites the links, so it never follows a
    // changed next pointer.
    for (S_STREAM_REQUEST* t = m_head; t != nullptr; t = t->next) {
        if (selected(t->slotIndex)) {
            append(*t);
            return int32_t(t->slotIndex);
        }
    }
    // Reached when the mask selects no usable track, for example mask 0x10 on a player with four
    // tracks.
    return -1;
}

// Arguments are checked before the lock is taken and before a track is chosen, so a refused call
// cannot take over a playing track. The offset must fit 32 bits because the request stores it that
// way.
int32_t CVxslTrackPlayer::play2D(uint32_t mask, CVxslStrFile* file, uint64_t offset, const S_TRACK_PLAY& play,
                                 uint32_t* id) {
    if (file == nullptr || !validCommonPlay(play) || !trackPan(play.pan) || offset > 0xFFFFFFFFu)
        return VXSL_E_ARGUMENT;
    TrackPlayerLockScope scope(&m_lock);
    const int32_t index = chooseTrack(mask, file);
    if (index < 0)
        return VXSL_E_ARGUMENT;
    S_STREAM_REQUEST& t = m_tracks[index];
    t.setPlay(file, uint32_t(offset), requestPlayOf(play), play.pan);
    // The id is read after the play is set and still under the lock, so the caller gets the one
    // that later lookups compare with.
    if (id != nullptr)
        *id = t.requestId;
    return VXSL_OK;
}

// Follows the same path as play2D(), with all four components of both vectors required to be
// finite. Equal minimum and maximum distances are accepted; a maximum below the minimum is not.
int32_t CVxslTrackPlayer::play3D(uint32_t mask, CVxslStrFile* file, uint64_t offset, const S_TRACK_PLAY_3D& play,
                                 uint32_t* id) {
    if (file == nullptr || !validCommonPlay(play) || !trackFinite4(play.position) ||
        !trackFinite4(play.velocity) || !trackDistance(play.minDistance) || !trackDistance(play.maxDistance) ||
        play.maxDistance < play.minDistance || offset > 0xFFFFFFFFu)
        return VXSL_E_ARGUMENT;
    TrackPlayerLockScope scope(&m_lock);
    const int32_t index = chooseTrack(mask, file);
    if (index < 0)
        return VXSL_E_ARGUMENT;
    S_STREAM_POSITIONAL values;
    for (int i = 0; i < 4; ++i) {
        values.position[i] = play.position[i];
        values.velocity[i] = play.velocity[i];
    }
    values.minDistance = play.minDistance;
    values.maxDistance = play.maxDistance;
    S_STREAM_REQUEST& t = m_tracks[index];
    t.setPositionalPlay(file, uint32_t(offset), requestPlayOf(play), values);
    if (id != nullptr)
        *id = t.requestId;
    return VXSL_OK;
}

int32_t CVxslTrackPlayer::getStatusById(uint32_t id, S_STREAM_STATUS* status, float* level) {
    if (status == nullptr)
        return VXSL_E_ARGUMENT;
    TrackPlayerLockScope scope(&m_lock);
    const uint32_t index = id & kTrackIndexMask;
    // A stale or unknown id still fills the outputs with zeros, so a caller that ignores the
    // result does not read old values.
    if (index >= m_count || m_tracks[index].requestId != id) {
        *status = S_STREAM_STATUS{};
        if (level != nullptr)
            *level = 0.0f;
        return VXSL_E_ARGUMENT;
    }
    refresh(m_tracks[index], status, level);
    // The slot's own status word is replaced by the combined state, so a play that is still
    // waiting is reported as playing.
    status->status = m_tracks[index].requestState;
    return VXSL_OK;
}

// No id is compared here, so the answer describes whatever the track holds now, even if another
// play has taken it over since.
int32_t CVxslTrackPlayer::getStatusByIndex(uint32_t index, S_STREAM_STATUS* status, float* level) {
    if (status == nullptr)
        return VXSL_E_ARGUMENT;
    TrackPlayerLockScope scope(&m_lock);
    if (index >= m_count) {
        *status = S_STREAM_STATUS{};
        if (level != nullptr)
            *level = 0.0f;
        return VXSL_E_ARGUMENT;
    }
    refresh(m_tracks[index], status, level);
    status->status = m_tracks[index].requestState;
    return VXSL_OK;
}

// Runs a change on playing tracks under the lock. The key is an id or a track mask, depending on
// byId: 0x203 as an id means track 3 with exactly that id, while as a mask it means tracks 0, 1
// and 9. The wrong kind of track is an error by id but is only skipped by mask, and a mask that
// matches nothing still returns VXSL_OK.
template <class Apply>
int32_t CVxslTrackPlayer::forTracks(bool byId, uint32_t key, bool is3dOnly, bool is2dOnly, Apply apply) {
    TrackPlayerLockScope scope(&m_lock);
    if (byId) {
        const uint32_t index = key & kTrackIndexMask;
        if (index >= m_count || m_tracks[index].requestId != key)
            return VXSL_E_ARGUMENT;
        S_STREAM_REQUEST& t = m_tracks[index];
        if ((is3dOnly && t.positional == 0) || (is2dOnly && t.positional != 0))
            return VXSL_E_ARGUMENT;
        // A matching id whose track has stopped playing is not an error: the change is dropped and
        // VXSL_OK returned.
        if (plays(t))
            apply(t);
        return VXSL_OK;
    }
    for (uint32_t i = 0; i < m_count; ++i) {
        S_STREAM_REQUEST& t = m_tracks[i];
        // Mask 0 selects every track. In the id branch 0 has no such meaning and must match like
        // any other id.
        const bool selected = key == 0 || (key & (1u << i)) != 0;
        if (!selected || !plays(t) || (is3dOnly && t.positional == 0) || (is2dOnly && t.positional != 0))
            continue;
        apply(t);
    }
    return VXSL_OK;
}

int32_t CVxslTrackPlayer::setVolume(bool byId, uint32_t key, float volume) {
    if (!trackUnit(volume))
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) { t.setVolume(volume, 0); });
}

int32_t CVxslTrackPlayer::fadeVolume(bool byId, uint32_t key, float volume, uint32_t ms) {
    if (!trackUnit(volume) || ms > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) { t.setVolume(volume, ms); });
}

int32_t CVxslTrackPlayer::setPitch(bool byId, uint32_t key, float octaves, uint32_t ms) {
    if (!trackPitch(octaves) || ms > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) { t.setPitch(octaves, ms); });
}

// Pan applies to 2D tracks only. By id a positional track gives VXSL_E_ARGUMENT; by mask it is
// passed over.
int32_t CVxslTrackPlayer::setPan(bool byId, uint32_t key, float pan) {
    if (!trackPan(pan))
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, true, [&](S_STREAM_REQUEST& t) { t.setPan(pan); });
}

// Only the vectors named in the mask are checked and read, so the pointer for the other one may be
// null.
int32_t CVxslTrackPlayer::set3d(bool byId, uint32_t key, const float* position, const float* velocity,
                                uint32_t mask) {
    if (((mask & VXSL_3D_POSITION) && !trackFinite4(position)) || ((mask & VXSL_3D_VELOCITY) && !trackFinite4(velocity)))
        return VXSL_E_ARGUMENT;
    S_STREAM_POSITIONAL values;
    for (int i = 0; i < 4; ++i) {
        values.position[i] = (mask & VXSL_3D_POSITION) ? position[i] : 0.0f;
        values.velocity[i] = (mask & VXSL_3D_VELOCITY) ? velocity[i] : 0.0f;
    }
    const uint32_t which = mask & (VXSL_POS_POSITION | VXSL_POS_VELOCITY);
    return forTracks(byId, key, true, false, [&](S_STREAM_REQUEST& t) { t.setPositional(values, which); });
}

int32_t CVxslTrackPlayer::setFilter(bool byId, uint32_t key, uint32_t index, const S_FILTER_DESC* desc) {
    if (index > 1 || desc == nullptr || !isValidFilterDesc(*desc))
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) { t.setFilter(index, *desc); });
}

int32_t CVxslTrackPlayer::setFilters(bool byId, uint32_t key, uint32_t count, const S_FILTER_DESC* descs) {
    if (count > 2 || (count > 0 && descs == nullptr))
        return VXSL_E_ARGUMENT;
    // All descriptors are checked before the first is applied, so a bad second one cannot leave
    // the tracks half changed. A count of 0 changes no filter, yet a bad id is still reported.
    for (uint32_t i = 0; i < count; ++i)
        if (!isValidFilterDesc(descs[i]))
            return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) {
        for (uint32_t i = 0; i < count; ++i)
            t.setFilter(i, descs[i]);
    });
}

int32_t CVxslTrackPlayer::setLowPass(bool byId, uint32_t key, uint32_t hz) {
    if (hz > kVxslMaxCutoffHz)
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) { t.setLowPass(hz); });
}

int32_t CVxslTrackPlayer::setHighPass(bool byId, uint32_t key, uint32_t hz) {
    if (hz > kVxslMaxCutoffHz)
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) { t.setHighPass(hz); });
}

int32_t CVxslTrackPlayer::pause(bool byId, uint32_t key, int32_t pauseFlag, uint32_t ms) {
    if (ms > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    return forTracks(byId, key, false, false, [&](S_STREAM_REQUEST& t) { t.setPause(pauseFlag != 0, ms); });
}

// Does not go through forTracks(), which skips tracks that are not playing; a stop must reach
// those too.
int32_t CVxslTrackPlayer::stop(bool byId, uint32_t key, uint32_t ms, int32_t mode) {
    if (ms > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    TrackPlayerLockScope scope(&m_lock);
    auto stopTrack = [&](S_STREAM_REQUEST& t) {
        t.setStop(ms, uint32_t(mode));
        // A track that is not playing has nothing to fade out, so its request is cleared instead
        // of being left waiting.
        if (!plays(t))
            t.clear();
    };
    if (byId) {
        const uint32_t index = key & kTrackIndexMask;
        if (index >= m_count || m_tracks[index].requestId != key)
            return VXSL_E_ARGUMENT;
        stopTrack(m_tracks[index]);
        return VXSL_OK;
    }
    for (uint32_t i = 0; i < m_count; ++i)
        if (key == 0 || (key & (1u << i)) != 0)
            stopTrack(m_tracks[i]);
    return VXSL_OK;
}

// Acts on the whole group's volume, not on the tracks' own requests, so the volumes set per track
// are left alone.
int32_t CVxslTrackPlayer::fadeMaster(float level, uint32_t ms) {
    if (!trackUnit(level) || ms > kVxslMaxFadeMs)
        return VXSL_E_ARGUMENT;
    TrackPlayerLockScope scope(&m_lock);
    return m_group.setGroupVolume(level, ms);
}

int32_t CVxslTrackPlayer::setMute(bool mute) {
    TrackPlayerLockScope scope(&m_lock);
    return m_group.setMuteAll(mute);
}
