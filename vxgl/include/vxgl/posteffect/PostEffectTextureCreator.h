// Where post-effect passes get their render textures. Textures of one description are shared
// between the passes of a frame and kept from frame to frame: a creator has three fixed slots
// (usages 0, 1 and 2: textures the owner stores, such as the scene picture and its depth) and n
// shared slots (usage 3) that it fills itself; usage 4 makes a texture nobody keeps. Once the
// shared slots hold what a frame's passes ask for, a frame creates no texture.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

struct VxglProbe;

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class IMemoryAllocator;

// The interface the post-effect system and the functors see; it hands out nothing itself.
class IPostEffectTextureCreator : public CResource {
public:
    // Every shared texture becomes available again.
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // A texture with one reference for the caller, or null. flag is a package target
    // description's flag (true when its byte 22 is 0, as the tools write it; every functor's
    // request is of that kind): only requests with equal flags share a kept texture. It changes
    // nothing in what is made: the byte carries no sample count, every package target is
    // single-sample.
    virtual CDX11Texture* acquire(uint32_t width, uint32_t height, uint32_t format, uint32_t surfaceKind,
                                  bool renderTarget, bool processorWritable, uint32_t usage, bool flag = true) {
        return nullptr;
    }
    // The first shared texture of that description (and flag true) not in use this frame (no
    // reference added, nothing marked), or null.
    virtual CDX11Texture* find(uint32_t width, uint32_t height, uint32_t format, uint32_t surfaceKind) {
        return nullptr;
    }
};

class CPostEffectTextureCreator final : public IPostEffectTextureCreator {
public:
    static constexpr uint32_t kFixedSlots = 3;
    static constexpr uint32_t kSharedUsage = 3;
    static constexpr uint32_t kUncachedUsage = 4;
    // Entry flags: bit 0 in use during the current frame; bit 1 (fixed slots only) the slot may be
    // replaced by a texture of another description; bit 2 the texture was made for a request
    // whose flag was false.
    static constexpr uint32_t kInUse = 1;
    // No owner marks a slot replaceable: the framework's fixed slots hold the scene picture and its
    // depth, which the passes must read as they are, so those slots answer what they hold.
    static constexpr uint32_t kReplaceable = 2;
    static constexpr uint32_t kFlagFalse = 4;

    // One block from heap (the engine system's allocator when null) holding the creator and its
    // capacity + 3 entries; the device is held. Null when the block cannot be had.
    static CPostEffectTextureCreator* create(IMemoryAllocator* heap, CDX11GraphicsDevice* device, uint32_t capacity);
    // Releases the device and every entry's texture and gives the block back.
    void destroySelf() override;

    void beginFrame() override;
    void endFrame() override {}
    // Usage 3: the first shared texture that matches (flag included) and is free this frame
    // (marked in use), else a new render target stored in a shared slot. Usage 4: a new render
    // target, or without renderTarget a texture the processor fills; nothing stored. Usages 0-2
    // (1 and 2 take surface kind 0 and ignore the flag): a replaceable slot answers its texture
    // when it matches, else a new render target it then holds; a fixed slot answers what it holds
    // (null when empty). Other usages: null. A texture the device refuses gives null and nothing
    // is stored.
    CDX11Texture* acquire(uint32_t width, uint32_t height, uint32_t format, uint32_t surfaceKind, bool renderTarget,
                          bool processorWritable, uint32_t usage, bool flag = true) override;
    CDX11Texture* find(uint32_t width, uint32_t height, uint32_t format, uint32_t surfaceKind) override;

    // Usages 0-2: the slot holds texture (the one there released). Usage 3: the first empty shared
    // slot takes it in use; with none empty the first shared slot's texture is replaced. The
    // texture counts as one of flag true.
    void store(CDX11Texture* texture, uint32_t usage) { store(texture, usage, true); }

    uint32_t getCapacity() const { return m_capacity; }
    // Entry i: 0-2 the fixed slots, 3 .. capacity + 2 the shared ones; null past the end.
    CDX11Texture* getEntryTexture(uint32_t i) const { return i < m_capacity + kFixedSlots ? m_entries[i].texture : nullptr; }
    uint32_t getEntryFlags(uint32_t i) const { return i < m_capacity + kFixedSlots ? m_entries[i].flags : 0; }

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    struct Entry {
        CDX11Texture* texture;
        uint32_t flags;
    };
    CPostEffectTextureCreator(IMemoryAllocator* heap, CDX11GraphicsDevice* device, uint32_t capacity, Entry* entries);
    ~CPostEffectTextureCreator() override;

    CDX11Texture* createTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t surfaceKind);
    static void hold(Entry& entry, CDX11Texture* texture);
    void store(CDX11Texture* texture, uint32_t usage, bool flag);
    static bool flagMatches(const Entry& entry, bool flag) { return ((entry.flags & kFlagFalse) == 0) == flag; }

    IMemoryAllocator* m_heap;
    CDX11GraphicsDevice* m_device;
    uint32_t m_capacity;
    Entry* m_entries;
};

// Whether a texture is of that width, height, format code and surface (multisample) kind.
bool matchesPostEffectTexture(const CDX11Texture* texture, uint32_t width, uint32_t height, uint32_t format,
                              uint32_t surfaceKind);

} // namespace vxgl
