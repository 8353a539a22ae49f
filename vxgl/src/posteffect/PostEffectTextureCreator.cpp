// The post-effect texture creator: fixed slots, shared slots and textures nobody keeps.
#include "vxgl/posteffect/PostEffectTextureCreator.h"

#include <new>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/posteffect/PostEffectFile.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// The format code is the low 7 bits of a texture's format word.
constexpr uint32_t kFormatCodeMask = 0x7F;
// The largest side the device makes.
constexpr uint32_t kMaxSide = 0xFFFF;

// A texture without a surface 0 counts as kind 0.
uint32_t surfaceKindOf(const CDX11Texture* texture) {
    const CDX11Surface* surface = texture->getSurface(0);
    return surface != nullptr ? uint32_t(surface->m_multisampleIndex) : 0;
}

// The entries follow the creator in its block, aligned for their pointers.
constexpr size_t entriesOffset() {
    return (sizeof(CPostEffectTextureCreator) + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

} // namespace

// Formats are compared by their low 7 bits, so 0x85 and 0x05 match. A null texture matches
// nothing, which lets callers pass empty slots.
bool matchesPostEffectTexture(const CDX11Texture* texture, uint32_t width, uint32_t height, uint32_t format,
                              uint32_t surfaceKind) {
    return texture != nullptr && texture->getWidth() == width && texture->getHeight() == height &&
           (texture->getFormatCode() & kFormatCodeMask) == (format & kFormatCodeMask) &&
           surfaceKindOf(texture) == surfaceKind;
}

CPostEffectTextureCreator* CPostEffectTextureCreator::create(IMemoryAllocator* heap, CDX11GraphicsDevice* device,
                                                             uint32_t capacity) {
    if (heap == nullptr && getSystem() != nullptr)
        heap = getSystem()->getAllocator();
    if (heap == nullptr)
        return nullptr;
    // The fixed slots come first in the array; the shared ones start at index kFixedSlots, and
    // capacity counts just those.
    const uint64_t bytes = entriesOffset() + (uint64_t(capacity) + kFixedSlots) * sizeof(Entry);
    void* block = heap->allocateZero(bytes, kPostEffectAllocTag);
    if (block == nullptr)
        return nullptr;
    auto* entries = reinterpret_cast<Entry*>(static_cast<uint8_t*>(block) + entriesOffset());
    for (uint32_t i = 0; i < capacity + kFixedSlots; ++i)
        new (&entries[i]) Entry{nullptr, 0};
    auto* creator = new (block) CPostEffectTextureCreator(heap, device, capacity, entries);
    creator->addRef();
    return creator;
}

CPostEffectTextureCreator::CPostEffectTextureCreator(IMemoryAllocator* heap, CDX11GraphicsDevice* device,
                                                     uint32_t capacity, Entry* entries)
    : m_heap(heap), m_device(device), m_capacity(capacity), m_entries(entries) {
    if (m_device != nullptr)
        m_device->addRef();
}

// The textures are released while the creator still holds its device reference.
CPostEffectTextureCreator::~CPostEffectTextureCreator() {
    for (uint32_t i = 0; i < m_capacity + kFixedSlots; ++i)
        hold(m_entries[i], nullptr);
    if (m_device != nullptr)
        m_device->release();
    m_device = nullptr;
}

void CPostEffectTextureCreator::destroySelf() {
    IMemoryAllocator* heap = m_heap;
    this->~CPostEffectTextureCreator();
    heap->free(this);
}

void CPostEffectTextureCreator::hold(Entry& entry, CDX11Texture* texture) {
    if (texture != nullptr)
        texture->addRef();
    if (entry.texture != nullptr)
        entry.texture->release();
    entry.texture = texture;
}

// Cached textures stay; just the marks go. With two or more shared slots, two equal shared
// requests between two calls get different textures, and after the next call both can be handed
// out again.
void CPostEffectTextureCreator::beginFrame() {
    for (uint32_t i = 0; i < m_capacity + kFixedSlots; ++i)
        m_entries[i].flags &= ~kInUse;
}

// Zero sides are refused here, which is how a size that CPostEffectSystem::createRenderTarget
// turned into 0 ends as null.
CDX11Texture* CPostEffectTextureCreator::createTarget(uint32_t width, uint32_t height, uint32_t format,
                                                      uint32_t surfaceKind) {
    if (m_device == nullptr || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    return m_device->createRenderTarget(width, height, 1, int32_t(format), int32_t(surfaceKind), 0);
}

// A look without effect on the cache: the result is neither marked as in use nor given a
// reference.
CDX11Texture* CPostEffectTextureCreator::find(uint32_t width, uint32_t height, uint32_t format, uint32_t surfaceKind) {
    for (uint32_t i = kFixedSlots; i < m_capacity + kFixedSlots; ++i) {
        const Entry& entry = m_entries[i];
        if ((entry.flags & kInUse) == 0 && flagMatches(entry, true) &&
            matchesPostEffectTexture(entry.texture, width, height, format, surfaceKind))
            return entry.texture;
    }
    return nullptr;
}

// The usage picks the path: a shared slot, an uncached texture or one fixed slot. The caller has
// to release the result; a cached texture has a second reference, held by its slot.
CDX11Texture* CPostEffectTextureCreator::acquire(uint32_t width, uint32_t height, uint32_t format,
                                                 uint32_t surfaceKind, bool renderTarget, bool processorWritable,
                                                 uint32_t usage, bool flag) {
    if (usage == kSharedUsage) {
        for (uint32_t i = kFixedSlots; i < m_capacity + kFixedSlots; ++i) {
            Entry& entry = m_entries[i];
            // Marked textures are passed over, so one texture does not serve as two targets of the
            // same frame.
            if ((entry.flags & kInUse) == 0 && flagMatches(entry, flag) &&
                matchesPostEffectTexture(entry.texture, width, height, format, surfaceKind)) {
                entry.flags |= kInUse;
                entry.texture->addRef();
                return entry.texture;
            }
        }
        // Without a shared slot nothing could hold it: the caller would get a texture the cache
        // never serves again.
        if (m_capacity == 0)
            return nullptr;
        // The new texture enters the cache already marked as in use, through store, so the next
        // equal request in this frame makes or finds another.
        CDX11Texture* made = createTarget(width, height, format, surfaceKind);
        if (made != nullptr)
            store(made, kSharedUsage, flag);
        return made;
    }
    if (usage == kUncachedUsage) {
        if (renderTarget)
            return createTarget(width, height, format, surfaceKind);
        if (m_device == nullptr || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
            return nullptr;
        return m_device->createTexture(width, height, 1, int32_t(format), processorWritable ? 1 : 0);
    }
    if (usage >= kFixedSlots)
        return nullptr;
    // Usage 0 is the one fixed slot that honours the requested surface kind and flag; the others
    // are matched and made with kind 0 and flag true.
    if (usage != 0) {
        surfaceKind = 0;
        flag = true;
    }
    Entry& slot = m_entries[usage];
    // A replaceable slot makes a new texture when its present one differs from the request. Other
    // slots return what they hold, whatever the requested size, and that may be null.
    if ((slot.flags & kReplaceable) != 0) {
        if (flagMatches(slot, flag) && matchesPostEffectTexture(slot.texture, width, height, format, surfaceKind)) {
            slot.texture->addRef();
            return slot.texture;
        }
        CDX11Texture* made = createTarget(width, height, format, surfaceKind);
        if (made != nullptr)
            store(made, usage, flag);
        return made;
    }
    if (slot.texture != nullptr)
        slot.texture->addRef();
    return slot.texture;
}

// Adds the cache's own reference and leaves the caller's alone. For a fixed slot, flags other than
// kFlagFalse survive, so a replaceable slot stays replaceable.
void CPostEffectTextureCreator::store(CDX11Texture* texture, uint32_t usage, bool flag) {
    if (usage < kFixedSlots) {
        hold(m_entries[usage], texture);
        m_entries[usage].flags = (m_entries[usage].flags & ~kFlagFalse) | (flag ? 0 : kFlagFalse);
        return;
    }
    if (usage != kSharedUsage || m_capacity == 0)
        return;
    // An empty shared slot is preferred. If there is none, the first shared slot is overwritten;
    // its old texture lives on as long as another holder has a reference to it.
    Entry* chosen = &m_entries[kFixedSlots];
    for (uint32_t i = kFixedSlots; i < m_capacity + kFixedSlots; ++i) {
        if (m_entries[i].texture == nullptr) {
            chosen = &m_entries[i];
            break;
        }
    }
    hold(*chosen, texture);
    chosen->flags = (chosen->flags & ~kFlagFalse) | kInUse | (flag ? 0 : kFlagFalse);
}

} // namespace vxgl
