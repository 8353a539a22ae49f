// A raw block of bytes as an engine resource: the data blocks of containers. The bytes come from
// the framework's User heap and go back there with the resource.
#pragma once

#include <cstdint>

#include "ambrix/resource/AXAllocatedResource.h"
#include "vxgl/file/Stream.h"

namespace ambrix {

class AXResourceData final : public AXAllocatedResource {
public:
    ~AXResourceData() override;

    const uint8_t* getData() const { return m_data; }
    uint64_t getSize() const { return m_size; }
    // Takes ownership of a User-heap block.
    void setData(uint8_t* data, uint64_t size);
    // The object built from the data (the collision container read from a collision file), kept
    // with it for later use: the resource takes over the caller's reference and gives it back
    // with itself; an earlier object is given back at once.
    void setAttachedResource(vxgl::CResource* resource);
    vxgl::CResource* getAttachedResource() const { return m_attached; }

private:
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    vxgl::CResource* m_attached = nullptr;
};

// An empty data resource from allocator (VXGL-System heap when null) with one reference.
AXResourceData* createResourceData(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
// A data resource holding exactly size bytes read from stream; null when fewer are there.
AXResourceData* readResourceData(vxgl::IInputStream* stream, uint64_t size, vxgl::IMemoryAllocator* allocator);

} // namespace ambrix
