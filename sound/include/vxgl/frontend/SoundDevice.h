// The engine's sound device: one device core of the sound library in an engine resource, kept in
// a process-wide table of three slots, and the factory of the engine's other sound resources
// (wave bank resources, the sound-effect manager, stream sets, stream players and in-memory
// stream players). Every resource is allocated from an engine allocator with allocation tag
// category 15 and frees itself through it on its last release; the device must outlive them all.
#pragma once

#include <cstdint>

#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxsl/soundeffects/SeTypes.h"
#include "vxsl/device/VxslTypes.h"

class CVxslDeviceCore;

namespace vxgl {

class CDX11GraphicsDevice;
class CSoundDevice;
class CSoundStreamset;
class CSoundStreamPlayer;
class CSoundInMemoryStreamPlayer;
class CSoundBankHeaderData;
class CSoundBankData;
class CSoundEffectManager;

struct S_SOUND_DEVICE_DESC {
    CVxslDeviceCore* existingCore = nullptr; // null: the device creates and owns a core
    uint32_t coreFlags = 0;
    uint32_t deviceIndex = 0;
    uint32_t channelCount = 8;
    uint32_t busCount = 0;
    CSoundDevice* existingDevice = nullptr; // registered in the slot instead of a new device
};

class CSoundDevice final : public CSafeResource {
public:
    static constexpr uint32_t kSlotCount = 3;
    // Stream player work memory (the reader's buffers) and the default output bus.
    static constexpr uint32_t kStreamWorkSize = 0x80000;
    static constexpr uint8_t kDefaultOutputBus = 1;

    CVxslDeviceCore* getCore() const { return m_core; }
    uint8_t getIndex() const { return m_index; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }

    // One step of the device core with every part (the present step calls it once per frame).
    int32_t step();
    // One step of the device core with the given mask, run at once on the caller's thread (a
    // player that stopped a track runs one so the stop has taken effect when it polls).
    int32_t runWorkerStep(uint32_t mask);

    // ---- wave banks and the sound-effect manager; a null allocator means the device's ----
    // A bank header ("_HBW") or data ("_DBW") file read whole from the stream (reference count 1),
    // or null for a wrong magic or version, a size field the stream does not hold, or no memory.
    CSoundBankHeaderData* loadBankHeader(IInputStream* stream, IMemoryAllocator* allocator);
    CSoundBankData* loadBankData(IInputStream* stream, IMemoryAllocator* allocator);
    CSoundEffectManager* createSoundEffectManager(const vxsl::impl::se::S_SE_MANAGER_DESC& desc,
                                                  IMemoryAllocator* allocator);

    // ---- players ----
    // A stream player over a new stream channel of the core (reference count 1), or null.
    CSoundStreamPlayer* createStreamPlayer(IMemoryAllocator* allocator);
    // A track player of trackCount tracks (reference count 1), or null.
    CSoundInMemoryStreamPlayer* createInMemoryStreamPlayer(uint32_t trackCount, IMemoryAllocator* allocator);

    // ---- stream sets: the head is read from the stream; the first reference is taken ----
    // The streams come from the path (opened through the file device), the caller's memory block
    // (which must outlive the set), an engine file the caller keeps open, or, with none of them,
    // from a copy of the whole set read from the stream.
    CSoundStreamset* createStreamSet(IInputStream* head, const char* path, const void* memory, uint64_t memorySize,
                                     uint64_t sizeHint, uint64_t openFile, IMemoryAllocator* allocator);
    CSoundStreamset* createStreamSetInMemory(IInputStream* head, IMemoryAllocator* allocator);
    CSoundStreamset* createStreamSetFromPath(IInputStream* head, const char* path, uint64_t sizeHint,
                                             IMemoryAllocator* allocator);
    CSoundStreamset* createStreamSetOverMemory(IInputStream* head, const void* memory, uint64_t size,
                                               IMemoryAllocator* allocator);
    CSoundStreamset* createStreamSetOverFile(IInputStream* head, uint64_t openFile, IMemoryAllocator* allocator);

    void destroySelf() override;

private:
    friend CSoundDevice* createSoundDevice(uint32_t, const S_SOUND_DEVICE_DESC&, IMemoryAllocator*);
    CSoundDevice(uint8_t index, IMemoryAllocator* allocator) : m_index(index), m_allocator(allocator) {}

    CVxslDeviceCore* m_core = nullptr;
    uint8_t m_index;
    bool m_ownsCore = false;
    IMemoryAllocator* m_allocator;
    S_STREAM_START m_streamStart;
    S_TRACK_PLAYER_DESC m_trackDesc;
};

// The device of slot index (0 to 2), created when the slot is empty; a reference is added for the
// caller either way. Null when the index is out of range, the allocator (null: the engine
// system's) is not thread-safe, or the device cannot be made.
CSoundDevice* createSoundDevice(uint32_t index, const S_SOUND_DEVICE_DESC& desc, IMemoryAllocator* allocator);
// The device of a slot without a reference; null when the slot is empty.
CSoundDevice* getSoundDevice(uint32_t index);
// The frame's present step: the sound device's step first (either may be null), then the
// graphics device's present.
void presentFrame(CSoundDevice* sound, CDX11GraphicsDevice* graphics);

} // namespace vxgl
