// Vertex declarations: elements, stream list and the vertex-type formats.
#include "vxgl/dx11/VertexDeclaration.h"

#include "platform/gpu/Gpu.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// Maps vertex types 0 to 30 to GPU formats and keeps the element list of a vertex declaration.
// Construction copies the elements and derives from them the list of streams they use. Types with
// an integer format also carry the matching shader type name.
struct VertexTypeRow {
    uint32_t format;
    const char* integerName;
};

// Indexed by vertex type 0-30; a zero format means the type has none.
constexpr VertexTypeRow kVertexTypes[31] = {
    {platform::gpu::kFormatR32Float, ""},
    {platform::gpu::kFormatR32G32Float, ""},
    {platform::gpu::kFormatR32G32B32Float, ""},
    {platform::gpu::kFormatR32G32B32A32Float, ""},
    {platform::gpu::kFormatR8G8Uint, "uint2"},
    {platform::gpu::kFormatR8G8B8A8Uint, "uint4"},
    {platform::gpu::kFormatR16G16Sint, "int2"},
    {platform::gpu::kFormatR16G16B16A16Sint, "int4"},
    {platform::gpu::kFormatR32G32Sint, "int2"},
    {platform::gpu::kFormatR32G32B32A32Sint, "int4"},
    {platform::gpu::kFormatR16G16Float, ""},
    {platform::gpu::kFormatR16G16B16A16Float, ""},
    {platform::gpu::kFormatR10G10B10A2Unorm, ""},
    {platform::gpu::kFormatR8G8B8A8Unorm, ""},
    {platform::gpu::kFormatB8G8R8A8Unorm, ""},
    {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""},
    {platform::gpu::kFormatB5G6R5Unorm, ""},
    {platform::gpu::kFormatB5G5R5A1Unorm, ""},
    {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""},
    {platform::gpu::kFormatR8G8B8A8Snorm, ""},
};

} // namespace

// Type 5 gives the R8G8B8A8 unsigned integer format; type 15, or anything from 31 up, gives 0.
uint32_t getVertexTypeFormat(uint32_t type) { return type < 31 ? kVertexTypes[type].format : 0; }

const char* getVertexTypeIntegerName(uint32_t type) { return type < 31 ? kVertexTypes[type].integerName : ""; }

CDX11VertexDeclaration::CDX11VertexDeclaration(CDX11GraphicsDevice* device, const S_VERTEX_ELEMENT* elements,
                                               uint32_t count, int32_t hash)
    : m_device(device), m_hash(hash) {
    // Elements past kMaxElements are dropped, which keeps the copy inside m_elements.
    m_elementCount = std::min(count, kMaxElements);
    std::memcpy(m_elements, elements, m_elementCount * sizeof(S_VERTEX_ELEMENT));
    for (uint32_t i = 0; i < m_elementCount; ++i) {
        const uint8_t stream = uint8_t(m_elements[i].stream);
        // std::find returns the end pointer for a stream not yet listed. Elements on streams 0, 0,
        // 2, 0 therefore give the list 0, 2, in order of first use.
        if (std::find(m_streams, m_streams + m_streamCount, stream) == m_streams + m_streamCount)
            m_streams[m_streamCount++] = stream;
    }
}

// With a null pointer it just returns the count, so a caller can size its buffer and call again.
uint32_t CDX11VertexDeclaration::copyElements(S_VERTEX_ELEMENT* out) const {
    if (out != nullptr)
        std::memcpy(out, m_elements, m_elementCount * sizeof(S_VERTEX_ELEMENT));
    return m_elementCount;
}

} // namespace vxgl
