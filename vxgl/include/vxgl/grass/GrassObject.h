// The base of the grass, wind and gust objects: each lives in a zero-filled, 16-byte aligned block
// of an engine allocator (allocation category 27) and goes back to that allocator at its last
// release.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

inline constexpr int16_t kGrassAllocCategory = 27;

// The allocator itself, or the engine system's when it is null (null without an engine system).
IMemoryAllocator* resolveGrassAllocator(IMemoryAllocator* allocator);

class CGrassObject : public CResource {
public:
    void destroySelf() override;
    IMemoryAllocator* getBlockAllocator() const { return m_blockAllocator; }

protected:
    // Constructs T in a block of the allocator with one reference; null when there is no
    // allocator or it gives no block.
    template <class T, class... Args>
    static T* makeObject(IMemoryAllocator* allocator, Args&&... args) {
        allocator = resolveGrassAllocator(allocator);
        if (allocator == nullptr)
            return nullptr;
        void* block = allocator->allocateAlignedZero(sizeof(T), 16, S_ALLOC_TAG{kGrassAllocCategory, 0, nullptr});
        if (block == nullptr)
            return nullptr;
        T* made = new (block) T(std::forward<Args>(args)...);
        made->m_blockAllocator = allocator;
        made->addRef();
        return made;
    }

private:
    IMemoryAllocator* m_blockAllocator = nullptr;
};

} // namespace vxgl
