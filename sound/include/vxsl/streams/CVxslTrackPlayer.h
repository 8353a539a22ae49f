// The track player: short streamed sounds held in memory, on one to four tracks. Each track is one
// slot of a stream slot group and one stream request; callers address a sound by the id its play
// answered (stale once its track is taken over) or several tracks by a mask (0 = every track).
// When every track of a play's mask is busy, the track started longest ago is taken over. The
// player registers in the device core's track-player slot and is stepped there once per frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/threads/Threads.h"
#include "vxsl/streams/CVxslStrGroup.h"
#include "vxsl/device/VxslTypes.h"

class CVxslDeviceCore;

class CVxslTrackPlayer {
public:
    static constexpr uint32_t kMaxTracks = 4;

    explicit CVxslTrackPlayer(CVxslDeviceCore* device);
    ~CVxslTrackPlayer();
    CVxslTrackPlayer(const CVxslTrackPlayer&) = delete;
    CVxslTrackPlayer& operator=(const CVxslTrackPlayer&) = delete;

    // The work area a descriptor needs (slots, stream buffers, track records).
    static size_t workSize(const S_TRACK_PLAYER_DESC& desc);
    int32_t initialize(const S_TRACK_PLAYER_DESC& desc, void* work);
    void release(bool keepRegistration = false);
    void preStep();
    void step();

    int32_t play2D(uint32_t mask, CVxslStrFile* file, uint64_t offset, const S_TRACK_PLAY& play, uint32_t* id);
    int32_t play3D(uint32_t mask, CVxslStrFile* file, uint64_t offset, const S_TRACK_PLAY_3D& play, uint32_t* id);
    int32_t getStatusById(uint32_t id, S_STREAM_STATUS* status, float* level);
    int32_t getStatusByIndex(uint32_t index, S_STREAM_STATUS* status, float* level);
    int32_t getSlot() const { return m_slot; }
    uint32_t getTrackCount() const { return m_count; }

    // Per-track settings: by id (byId true; -5 for a stale id, 0 without a change while the track
    // does not play) or by mask (applied to every selected track that plays). Ranges answer -5.
    int32_t setVolume(bool byId, uint32_t key, float volume);
    int32_t fadeVolume(bool byId, uint32_t key, float volume, uint32_t ms);
    int32_t setPitch(bool byId, uint32_t key, float octaves, uint32_t ms);
    int32_t setPan(bool byId, uint32_t key, float pan);
    int32_t set3d(bool byId, uint32_t key, const float* position, const float* velocity, uint32_t mask);
    int32_t setFilter(bool byId, uint32_t key, uint32_t index, const S_FILTER_DESC* desc);
    int32_t setFilters(bool byId, uint32_t key, uint32_t count, const S_FILTER_DESC* descs);
    int32_t setLowPass(bool byId, uint32_t key, uint32_t hz);
    int32_t setHighPass(bool byId, uint32_t key, uint32_t hz);
    int32_t pause(bool byId, uint32_t key, int32_t pause, uint32_t ms);
    // Acts on every matching track, playing or not.
    int32_t stop(bool byId, uint32_t key, uint32_t ms, int32_t mode);
    int32_t fadeMaster(float level, uint32_t ms);
    int32_t setMute(bool mute);

private:
    template <class Apply> int32_t forTracks(bool byId, uint32_t key, bool is3dOnly, bool is2dOnly, Apply apply);
    int32_t chooseTrack(uint32_t mask, CVxslStrFile* file);
    void refresh(S_STREAM_REQUEST& track, S_STREAM_STATUS* status, float* level);
    bool plays(const S_STREAM_REQUEST& track) const { return (track.requestState & 1u) != 0; }
    void unlink(S_STREAM_REQUEST& track);
    void append(S_STREAM_REQUEST& track);

    CVxslDeviceCore* m_device;
    CVxslStrGroup m_group;
    platform::CRITICAL_SECTION m_lock;
    int32_t m_slot = -1;
    S_STREAM_REQUEST* m_head = nullptr; // oldest start first
    S_STREAM_REQUEST* m_tail = nullptr;
    uint32_t m_listCount = 0;
    S_STREAM_REQUEST* m_tracks = nullptr;
    uint32_t m_count = 0;
};
