// A stream channel: one stream player usable from any thread and tied to a device stream slot.
// Calls only check their arguments and stage a request in the channel's own command block; the
// device step hands the block to the player once per frame. Requests made between two steps merge
// into one block, and conflicts are settled as they are staged: a stop cancels a staged play, a
// play absorbs settings staged without a glide, a second stop competes with the first by its mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/threads/Threads.h"
#include "vxsl/streams/CVxslStrPlayer.h"
#include "vxsl/device/VxslTypes.h"

struct SoundProbe;

class CVxslDeviceCore;

class CVxslStreamChannel {
public:
    explicit CVxslStreamChannel(CVxslDeviceCore* device);
    ~CVxslStreamChannel();
    CVxslStreamChannel(const CVxslStreamChannel&) = delete;
    CVxslStreamChannel& operator=(const CVxslStreamChannel&) = delete;

    // Starts the player and registers in a device stream slot.
    int32_t initialize(const S_STREAM_START& start);
    void release(bool keepRegistration = false);
    // The device step for this channel's slot: posts the staged block unless the player is busy.
    void step();

    int32_t getSlot() const { return m_slot; }
    int32_t getStatus(S_STREAM_STATUS* status);
    uint32_t getState();
    int32_t setMute(bool mute);

    int32_t play(CVxslStrFile* file, uint64_t offset, const S_STREAM_PLAY& play);
    int32_t playShort(CVxslStrFile* file, uint64_t offset, const S_STREAM_PLAY_SHORT& play);
    int32_t playLoop(CVxslStrFile* file, uint64_t offset, bool loop, uint32_t fadeInMs, uint32_t fadeInCurve);
    int32_t stop(const S_STREAM_STOP& stop);
    int32_t pause(uint32_t fadeMs);
    int32_t resume(uint32_t fadeMs);
    int32_t suspend();
    int32_t resumeCount(uint32_t flags);
    int32_t setVolumeA(float level, uint32_t glideMs);
    int32_t setVolumeB(float level, uint32_t glideMs);
    int32_t setPitch(float octaves, uint32_t glideMs);
    int32_t setSendLevel(float level);
    int32_t setLoopCount(int32_t count);
    int32_t setTrackVolumes(uint32_t count, const S_STREAM_TRACK_VOLUME* entries, uint32_t glideMs);
    int32_t setFilter(uint32_t index, const S_FILTER_DESC* desc);
    int32_t setFilters(uint32_t count, const S_FILTER_DESC* descs);
    int32_t setLowPass(uint32_t hz);
    int32_t setHighPass(uint32_t hz);
    int32_t setOutputMatrix(uint32_t sources, uint32_t destinations, const float* levels);

    uint32_t suspendCount() const { return m_suspendCount; }
    CVxslStrPlayer* player() { return &m_player; }

private:
    // The tests' reader of the private state (tests/support/sound): the staged command block.
    friend struct ::SoundProbe;
    void emptyStaged();
    bool playStaged() const { return (m_staged.commandFlags & VXSL_CMD_PLAY) != 0; }
    uint32_t stagedPlayBits() const;

    CVxslDeviceCore* m_device;
    CVxslStrPlayer m_player;
    platform::CRITICAL_SECTION m_lock;
    platform::CRITICAL_SECTION m_lifeLock;
    int32_t m_slot = -1;
    S_STREAM_COMMAND m_staged;
    S_STREAM_TRACK_VOLUME m_pairs[CVxslStrPlayer::kTracks];
    uint32_t m_suspendCount = 0;
};
