// Vertex declarations: the list of 8-byte elements that says where each attribute of a vertex
// lies, and the distinct streams it reads. The graphics device shares one declaration among all
// who ask for the same elements and looks it up by the element hash.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;

// One attribute of a vertex; the low byte of the stream identifies the stream.
struct S_VERTEX_ELEMENT {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
static_assert(sizeof(S_VERTEX_ELEMENT) == 8);

// Vertex types (a GPU format each, see getVertexTypeFormat) and usage codes (the rows of the
// vertex-semantic table).
enum VertexElementType : uint8_t {
    VERTEX_TYPE_FLOAT1 = 0,
    VERTEX_TYPE_FLOAT2 = 1,
    VERTEX_TYPE_FLOAT3 = 2,
    VERTEX_TYPE_FLOAT4 = 3,
    VERTEX_TYPE_UBYTE2 = 4,
    VERTEX_TYPE_UBYTE4 = 5,
    VERTEX_TYPE_SHORT2 = 6,
    VERTEX_TYPE_SHORT4 = 7,
    VERTEX_TYPE_INT2 = 8,
    VERTEX_TYPE_INT4 = 9,
    VERTEX_TYPE_HALF2 = 10,
    VERTEX_TYPE_HALF4 = 11,
    VERTEX_TYPE_DEC4N = 12,
    VERTEX_TYPE_UBYTE4N = 13,
    VERTEX_TYPE_BGRA8N = 14,
    VERTEX_TYPE_B5G6R5 = 21,
    VERTEX_TYPE_B5G5R5A1 = 22,
    VERTEX_TYPE_BYTE4N = 30,
};
enum VertexElementUsage : uint8_t {
    VERTEX_USAGE_POSITION = 0,
    VERTEX_USAGE_BLENDWEIGHT = 1,
    VERTEX_USAGE_BLENDINDICES = 2,
    VERTEX_USAGE_NORMAL = 3,
    VERTEX_USAGE_TEXCOORD = 5,
    VERTEX_USAGE_TANGENT = 6,
    VERTEX_USAGE_COLOR = 10,
};

// The GPU format of a vertex type; 0 (unknown) for a type without one.
uint32_t getVertexTypeFormat(uint32_t type);
// The shader integer type name of an integer vertex type ("uint2", "int4"...), else "".
const char* getVertexTypeIntegerName(uint32_t type);

class CDX11VertexDeclaration final : public CSafeResource {
public:
    static constexpr uint32_t kMaxElements = 32;

    // count is at most kMaxElements (the device refuses more before constructing).
    CDX11VertexDeclaration(CDX11GraphicsDevice* device, const S_VERTEX_ELEMENT* elements, uint32_t count,
                           int32_t hash);

    int32_t getHash() const { return m_hash; }
    uint32_t getStreamCount() const { return m_streamCount; }
    // Stream numbers in order of first appearance.
    const uint8_t* getStreams() const { return m_streams; }
    uint32_t getElementCount() const { return m_elementCount; }
    const S_VERTEX_ELEMENT* getElements() const { return m_elements; }
    // Copies the elements out; answers their count.
    uint32_t copyElements(S_VERTEX_ELEMENT* out) const;

    CDX11VertexDeclaration* getNext() const { return m_next; }
    void setNext(CDX11VertexDeclaration* next) { m_next = next; }
    // The device goes before its last declaration: the declaration then only frees itself.
    void detachDevice() { m_device = nullptr; }

    void destroySelf() override;

private:
    CDX11GraphicsDevice* m_device;
    CDX11VertexDeclaration* m_next = nullptr;
    int32_t m_hash;
    uint32_t m_streamCount = 0;
    uint8_t m_streams[kMaxElements] = {};
    uint32_t m_elementCount = 0;
    S_VERTEX_ELEMENT m_elements[kMaxElements] = {};
};

} // namespace vxgl
