// The star field: reading the star file into its vertex buffer, the phase and the release.
#include "vxgl/sky/StarField.h"

#include <algorithm>
#include <new>
#include <vector>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

namespace {

// Position, point size, colour.
constexpr S_VERTEX_ELEMENT kStarElements[3] = {
    {0, 0, VERTEX_TYPE_FLOAT3, 0, 0, 0},
    {0, 12, VERTEX_TYPE_FLOAT1, 0, 4, 0},
    {0, 16, VERTEX_TYPE_UBYTE4N, 0, 10, 0},
};

// A vertex buffer is sized by a 32-bit byte count.
constexpr uint64_t kMaxVertexBytes = 0xFFFFFFFFu;
constexpr uint64_t kReadPiece = 64 * 1024;

} // namespace

CStarField* CStarField::create(IInputStream* stream, CDX11TexContext* texture, CDX11GraphicsDevice* device,
                               IMemoryAllocator* allocator) {
    if (stream == nullptr || device == nullptr || allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    void* memory = allocator->allocateZero(sizeof(CStarField), tag);
    if (memory == nullptr)
        return nullptr;
    auto* stars = new (memory) CStarField();
    stars->m_allocator = allocator;
    if (!stars->load(stream, texture, device)) {
        stars->release();
        return nullptr;
    }
    return stars;
}

bool CStarField::load(IInputStream* stream, CDX11TexContext* texture, CDX11GraphicsDevice* device) {
    if (!readStarFile(device, stream))
        return false;
    m_declaration = device->getVertexDeclaration(kStarElements, 3);
    if (m_declaration == nullptr)
        return false;
    if (texture != nullptr)
        texture->addRef();
    m_texture = texture;
    m_orientation = Matrix4::identity();
    return true;
}

bool CStarField::readStarFile(CDX11GraphicsDevice* device, IInputStream* stream) {
    S_STAR_FILE_HEADER header{};
    if (stream->read(&header, 0, sizeof header) != sizeof header)
        return false;
    if (header.magic != kMagic || header.version != kVersion)
        return false;
    // The byte count in 64 bits: a large count must not wrap into a small buffer.
    const uint64_t bytes = uint64_t(header.starCount) * kVertexBytes;
    if (bytes == 0 || bytes > kMaxVertexBytes)
        return false;
    // The vertices are read in pieces before the buffer is made, so a header that claims more
    // stars than the file holds is refused without first taking memory for all of them.
    std::vector<uint8_t> vertices;
    while (vertices.size() < bytes) {
        const uint64_t piece = std::min<uint64_t>(kReadPiece, bytes - vertices.size());
        const size_t at = vertices.size();
        vertices.resize(at + size_t(piece));
        if (stream->read(vertices.data() + at, 0, piece) != piece)
            return false;
    }
    m_vertices = device->createVertexStream(vertices.data(), uint32_t(bytes), 0);
    if (m_vertices == nullptr)
        return false;
    m_starCount = header.starCount;
    return true;
}

void CStarField::animate(float dt) {
    m_phase += dt * m_phaseSpeed;
    if (m_phase >= 1.0f)
        m_phase -= 1.0f;
}

uint32_t CStarField::release() {
    const int32_t left = m_refCount.fetch_sub(1) - 1;
    if (left == 0)
        destroy();
    return uint32_t(left);
}

void CStarField::destroy() {
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = nullptr;
    // A declaration's count changes under the engine system lock (its release takes it).
    if (m_declaration != nullptr)
        m_declaration->release();
    m_declaration = nullptr;
    if (m_vertices != nullptr)
        m_vertices->release();
    m_vertices = nullptr;
    m_starCount = 0;
    IMemoryAllocator* allocator = m_allocator;
    this->~CStarField();
    allocator->free(this);
}

} // namespace vxgl
