// Vertex declarations: the list of elements that says where each attribute of a vertex lies.
// The graphics device shares one declaration object among all who ask for the same elements.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;

// One attribute of a vertex, eight bytes; the first byte is the stream number.
struct S_VERTEX_ELEMENT {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
static_assert(sizeof(S_VERTEX_ELEMENT) == 8);

// Element type and usage codes.
enum VertexElementType : uint8_t {
    VERTEX_TYPE_FLOAT2 = 1,
    VERTEX_TYPE_FLOAT4 = 3,
    VERTEX_TYPE_UBYTE4N = 13,
};
enum VertexElementUsage : uint8_t {
    VERTEX_USAGE_POSITION = 0,
    VERTEX_USAGE_TEXCOORD = 5,
    VERTEX_USAGE_COLOR = 10,
};

class CDX11VertexDeclaration final : public CSafeResource {
public:
    CDX11VertexDeclaration(CDX11GraphicsDevice* device, const S_VERTEX_ELEMENT* elements, uint32_t count,
                           uint32_t hash)
        : m_device(device), m_elements(elements, elements + count), m_hash(hash) {}

    const std::vector<S_VERTEX_ELEMENT>& getElements() const { return m_elements; }
    uint32_t getHash() const { return m_hash; }
    // The device goes before its last declaration: the declaration then only frees itself.
    void detachDevice() { m_device = nullptr; }

    void destroySelf() override;

private:
    CDX11GraphicsDevice* m_device;
    std::vector<S_VERTEX_ELEMENT> m_elements;
    uint32_t m_hash;
};

} // namespace vxgl
