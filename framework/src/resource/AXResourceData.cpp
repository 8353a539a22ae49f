// Raw data resources.
#include "ambrix/resource/AXResourceData.h"

#include <cstring>
#include <vector>

#include "ambrix/resource/ResourceStreamReader.h"

namespace ambrix {

AXResourceData::~AXResourceData() {
    freeMemory(m_data, getHeapByKind(HEAP_KIND_USER));
    if (m_attached != nullptr)
        m_attached->release();
}

// Takes over the caller's reference to the new resource without adding one; setting the same
// resource again changes nothing.
void AXResourceData::setAttachedResource(vxgl::CResource* resource) {
    if (resource == m_attached)
        return;
    if (m_attached != nullptr)
        m_attached->release();
    m_attached = resource;
}

// Hands the block to this object, whose destructor frees it to the user heap, so it must come from
// that heap.
void AXResourceData::setData(uint8_t* data, uint64_t size) {
    m_data = data;
    m_size = size;
}

AXResourceData* createResourceData(vxgl::IInputStream*, vxgl::IMemoryAllocator* allocator) {
    return createAllocatedResource<AXResourceData>(allocator);
}

AXResourceData* readResourceData(vxgl::IInputStream* stream, uint64_t size, vxgl::IMemoryAllocator* allocator) {
    // The bytes are read before the block is taken, so a size larger than the data costs nothing.
    std::vector<uint8_t> bytes;
    ResourceStreamReader reader(stream);
    if (!reader.block(bytes, size))
        return nullptr;
    AXResourceData* resource = createResourceData(stream, allocator);
    if (resource == nullptr)
        return nullptr;
    // A size of 0 gives a resource with no block and is not a failure.
    if (size != 0) {
        auto* data = static_cast<uint8_t*>(
            allocateMemory(size, getHeapByKind(HEAP_KIND_USER), vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT}));
        if (data == nullptr) {
            // The resource exists already at this point, so a failed allocation has to release it.
            resource->release();
            return nullptr;
        }
        std::memcpy(data, bytes.data(), size);
        resource->setData(data, size);
    }
    return resource;
}

} // namespace ambrix
