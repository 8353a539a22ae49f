// The engine resources over the sound library's players: a stream player holds one stream channel
// (music and long sounds, one stream at a time) and an in-memory stream player holds a track
// player (short in-memory streams on up to four tracks). Both are made by a CSoundDevice.
#pragma once

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

class CVxslStreamChannel;
class CVxslTrackPlayer;

namespace vxgl {

class CSoundDevice;

class CSoundStreamPlayer final : public CResource {
public:
    CSoundStreamPlayer(CSoundDevice* device, IMemoryAllocator* allocator, void* block)
        : m_device(device), m_allocator(allocator), m_block(block) {}

    CSoundDevice* getDevice() const { return m_device; }
    CVxslStreamChannel* getChannel() const { return m_channel; }
    // Stops and destroys the channel, then frees the allocation.
    void destroySelf() override;

private:
    friend class CSoundDevice;
    CSoundDevice* m_device;
    IMemoryAllocator* m_allocator;
    CVxslStreamChannel* m_channel = nullptr;
    void* m_block; // start of the allocation (the stream work memory)
};

class CSoundInMemoryStreamPlayer final : public CResource {
public:
    CSoundInMemoryStreamPlayer(CSoundDevice* device, IMemoryAllocator* allocator)
        : m_device(device), m_allocator(allocator) {}

    CSoundDevice* getDevice() const { return m_device; }
    CVxslTrackPlayer* getPlayer() const { return m_player; }
    // Stops every track and destroys the player, then frees the allocation.
    void destroySelf() override;

private:
    friend class CSoundDevice;
    CSoundDevice* m_device;
    IMemoryAllocator* m_allocator;
    CVxslTrackPlayer* m_player = nullptr;
};

} // namespace vxgl
