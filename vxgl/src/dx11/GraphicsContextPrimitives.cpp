// The executing context's 2D primitives: the 2D mode with its built-in programs and pixel
// transform, the batch of lines, triangles and quads appended to the 2D vertex and index buffers
// and drawn on a state change, and caller vertex streams drawn as lists, fans and quads through
// shared index lists grown on demand.
#include "vxgl/dx11/GraphicsContext.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/StateKeys.h"
#include "vxgl/dx11/GpuBuffers.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <vector>

namespace vxgl {

namespace {

// Batch kinds as kept in m_batchKind2D. flushPrimitives tests for kBatchLines and draws any other
// kind as indexed triangles, so a further kind needs a branch there.
constexpr uint32_t kBatchLines = 1;
constexpr uint32_t kBatchTriangles = 3;
constexpr uint32_t kIndexFormat16 = 57;
constexpr uint32_t kIndexFormat32 = 42;
constexpr uint32_t kLargest16BitIndex = 0xFFFF;

S_PRIMITIVE_VERTEX makePrimitiveVertex(float x, float y, uint32_t z, uint32_t color, float u, float v) {
    return S_PRIMITIVE_VERTEX{x, y, z, color, u, v};
}

} // namespace

// Fetches the built-in programs once. m_vertexProgram2D is stored after the whole set has been
// found, so a non-null value tells later calls that the set is complete.
bool CDX11GraphicsContext::fetchPrimitivePrograms() {
    if (m_programs2DFetched)
        return m_vertexProgram2D != nullptr;
    if (m_services == nullptr)
        return false;
    m_programs2DFetched = true;
    CDX11HLVertexShader* vertex = m_services->get2DVertexShader();
    const CDX11VertexDeclaration* declaration = m_services->get2DDeclaration();
    bool complete = vertex != nullptr && declaration != nullptr;
    for (int role = 0; role < kPrimitivePixelPrograms; ++role) {
        // Role 5 has no built-in program: it stands for the caller's own, kept in m_customPixel2D.
        if (role == 5)
            continue;
        m_pixelPrograms2D[role] = m_services->get2DPixelShader(role);
        complete = complete && m_pixelPrograms2D[role] != nullptr;
        // Without a twin the role keeps drawing with its own program.
        m_untestedPixelPrograms2D[role] = m_services->get2DUntestedPixelShader(role);
    }
    if (!complete) {
        // Asked again next time: the device may have its programs by then.
        m_programs2DFetched = false;
        return false;
    }
    m_vertexProgram2D = vertex;
    m_declaration2D = declaration;
    m_viewportLocation2D = vertex->requireConstantHandle(kPrimitiveViewportName);
    return true;
}

// While the alpha test lets every pixel pass, a role draws with its twin without the test: the same
// colours, from a program that cannot discard, so the device can test depth and stencil before it
// runs (a full-screen 2D draw under a stencil test otherwise runs its program on every pixel).
CDX11HLPixelShader* CDX11GraphicsContext::selectedPixelProgram() const {
    // Selection 5 returns before the arrays are read, since fetchPrimitivePrograms leaves that
    // role unfilled. The result is null while no custom program has been given.
    if (m_pixelSelection2D == 5)
        return m_customPixel2D;
    CDX11HLPixelShader* untested = m_untestedPixelPrograms2D[m_pixelSelection2D];
    // -FLT_MAX is the threshold that no pixel can fall below, which is how an alpha test that
    // passes everything shows up here.
    if (untested != nullptr && computeAlphaTestValue(m_alphaTestEnable, m_alphaFunction, m_alphaReference) == -FLT_MAX)
        return untested;
    return m_pixelPrograms2D[m_pixelSelection2D];
}

// Swaps between a role's tested and untested program when the alpha test changes. It acts only if
// one of those two is bound in the pixel slot, so a program bound there by other means is not
// replaced.
void CDX11GraphicsContext::reselectPrimitivePixelProgram() {
    if (!m_mode2D || m_pixelSelection2D == 5)
        return;
    const CDX11ShaderConstTable* bound = m_shaders[4];
    if (bound != nullptr && (bound == m_pixelPrograms2D[m_pixelSelection2D] ||
                             bound == m_untestedPixelPrograms2D[m_pixelSelection2D]))
        setPixelShader(selectedPixelProgram());
}

// Writes the pixel-to-clip-space scale and offset into the built-in vertex program's constants. It
// does nothing while an override is bound, because m_viewportLocation2D is a location in the
// built-in program and means nothing in another one.
void CDX11GraphicsContext::writePrimitiveTransform() {
    if (!m_mode2D || m_vertexProgram2D == nullptr || m_shaders[0] != m_vertexProgram2D || m_viewportLocation2D == 0 ||
        m_setIndex < 0)
        return;
    const S_SURFACE_VIEWPORT& viewport = m_sets[m_setIndex].viewports[0];
    // Also keeps the divisions below away from zero.
    if (viewport.width <= 0 || viewport.height <= 0)
        return;
    // Two scales, then two offsets. With a 1280x720 viewport and scale 1, x from 0 to 1280 maps to
    // -1 to 1, and y from 0 to 720 maps to 1 to -1; the negative y scale puts the origin at the
    // top left.
    const float transform[4] = {2.0f * m_scale2D[0] / float(viewport.width),
                                -2.0f * m_scale2D[1] / float(viewport.height), -1.0f, 1.0f};
    static_assert(sizeof transform == kPrimitiveViewportBytes);
    writeConstant128(0, m_viewportLocation2D, transform);
}

void CDX11GraphicsContext::bindPrimitivePrograms() {
    setVertexShader(m_vertexOverride2D != nullptr ? m_vertexOverride2D : m_vertexProgram2D);
    setPixelShader(selectedPixelProgram());
}

// Enters 2D mode, saving the state that endPrimitive2D puts back. Repeated calls return true
// without saving again, so the first saved state is not overwritten by 2D state; begin and end
// therefore do not nest. Fails when no surface set is selected or the programs are incomplete, and
// then changes nothing.
bool CDX11GraphicsContext::beginPrimitive2D() {
    if (m_mode2D)
        return true;
    if (m_setIndex < 0 || !fetchPrimitivePrograms())
        return false;
    // Everything is saved before the setters below run, since they overwrite these same members.
    m_savedDepthEnable = (m_depthStencilKey.depth & 1u) != 0;
    m_savedCull = m_cullCode;
    m_savedClipMask = m_clipMask;
    m_savedStream = m_vertexStreams[0];
    m_savedStride = m_vertexStrides[0];
    m_savedOffset = m_vertexOffsets[0];
    m_savedStep = m_stepFlags[0];
    m_savedDeclaration = m_declaration;
    m_savedIndices = m_indexStream;
    setDepthEnable(false);
    setCullMode(1);
    setClipPlaneMask(0);
    // Must be set before writePrimitiveTransform, which returns at once outside 2D mode. The
    // vertex program has to be bound before it too, as it compares the bound program with the
    // built-in one.
    m_mode2D = true;
    bindPrimitivePrograms();
    setVertexDeclaration(m_declaration2D);
    writePrimitiveTransform();
    // Hull, domain and geometry programs leave the GPU pipeline but stay in the shadow.
    for (int stage : {1, 2, 3})
        if (m_shaders[stage] != nullptr)
            m_context->SetShader(stage, nullptr);
    return true;
}

// Leaves 2D mode and restores what beginPrimitive2D saved. The vertex and pixel programs are not
// restored but cleared, so the caller has to bind its own before its next draw.
void CDX11GraphicsContext::endPrimitive2D() {
    if (!m_mode2D)
        return;
    // Queued primitives must be drawn first, while the 2D programs, declaration and depth state
    // are still in force.
    flushPrimitives();
    m_mode2D = false;
    setDepthEnable(m_savedDepthEnable);
    setCullMode(m_savedCull);
    setClipPlaneMask(m_savedClipMask);
    setVertexBuffer(0, m_savedStream, m_savedStride, m_savedOffset, m_savedStream != nullptr ? m_savedStep : 1);
    setVertexDeclaration(m_savedDeclaration);
    setIndexBuffer(const_cast<CDX11IndexStream*>(m_savedIndices));
    setVertexShader(nullptr);
    setPixelShader(nullptr);
    // The shadow kept these programs during 2D mode, so they can be bound again from it without
    // having been saved.
    for (int stage : {1, 2, 3})
        if (m_shaders[stage] != nullptr)
            m_context->SetShader(stage, m_shaders[stage]->getShader());
    m_savedStream = nullptr;
    m_savedDeclaration = nullptr;
    m_savedIndices = nullptr;
}

// Chooses the pixel program role for the primitives that follow. Those already queued are flushed
// first, so they keep the program they were queued under.
void CDX11GraphicsContext::setPrimitivePixelShader(uint32_t selection, CDX11HLPixelShader* custom) {
    if (selection > 5) {
        reportIgnoredOnce(IgnoredInput::UndefinedCode, "2D pixel program selection above 5");
        return;
    }
    if (selection != m_pixelSelection2D) {
        flushPrimitives();
        m_pixelSelection2D = selection;
    }
    // A new custom program affects queued primitives only while role 5 is selected; under another
    // role it is just stored. If the selection changed as well, the second flush finds nothing
    // mapped and returns.
    if (custom != m_customPixel2D) {
        if (selection == 5)
            flushPrimitives();
        m_customPixel2D = custom;
    }
    if (m_mode2D)
        setPixelShader(selectedPixelProgram());
}

void CDX11GraphicsContext::setPrimitiveVertexShader(CDX11HLVertexShader* shader) {
    if (shader == m_vertexOverride2D)
        return;
    flushPrimitives();
    m_vertexOverride2D = shader;
    if (m_mode2D) {
        setVertexShader(shader != nullptr ? shader : m_vertexProgram2D);
        // Has an effect when the built-in program comes back; with an override bound the call
        // returns early.
        writePrimitiveTransform();
    }
}

// Queued vertices hold unscaled positions and the scale lives in a shader constant, so the batch
// must be drawn before the constant changes.
void CDX11GraphicsContext::setPrimitiveScale(float x, float y) {
    if (x == m_scale2D[0] && y == m_scale2D[1])
        return;
    flushPrimitives();
    m_scale2D[0] = x;
    m_scale2D[1] = y;
    writePrimitiveTransform();
}

// Room for one primitive in the batch; null (primitive dropped) when the buffers cannot be mapped.
S_PRIMITIVE_VERTEX* CDX11GraphicsContext::reservePrimitive(uint32_t kind, uint32_t vertices, uint32_t indices,
                                                           uint32_t** indexOut, uint32_t* base) {
    if (m_stream2D == nullptr || (indices != 0 && m_indices2D == nullptr))
        return nullptr;
    const uint32_t capacity = m_resourceConfig.vertexCapacity2D;
    // The sum is made in 64 bits so it cannot wrap. With a capacity of 1000 and 998 vertices used,
    // a quad needs 1002 and counts as full.
    const bool full = uint64_t(m_batchCount2D) + vertices > capacity ||
                      (indices != 0 && uint64_t(m_indexCount2D) + indices > m_indexCapacity2D);
    // One batch holds one kind. A change of kind alone continues behind the drawn data, while a
    // full buffer starts again at position 0.
    if (kind != m_batchKind2D || full) {
        flushPrimitives();
        m_batchKind2D = kind;
        if (full)
            m_batchStart2D = m_batchCount2D = m_indexStart2D = m_indexCount2D = 0;
    }
    // The buffers are mapped for the first primitive of a batch and stay mapped until
    // flushPrimitives. A start of 0 discards the old contents; a later start promises not to touch
    // vertices the GPU may still be reading.
    if (m_mappedVertices2D == nullptr) {
        platform::gpu::MappedSubresource vertexMap;
        platform::gpu::Buffer* vertexBuffer = m_stream2D->getBuffer();
        if (!platform::gpu::succeeded(m_context->Map(
                vertexBuffer, 0,
                m_batchStart2D != 0 ? platform::gpu::kMapWriteNoOverwrite : platform::gpu::kMapWriteDiscard, 0,
                &vertexMap)))
            return nullptr;
        if (m_indices2D != nullptr) {
            platform::gpu::MappedSubresource indexMap;
            if (!platform::gpu::succeeded(m_context->Map(
                    m_indices2D->getBuffer(), 0,
                    m_indexStart2D != 0 ? platform::gpu::kMapWriteNoOverwrite : platform::gpu::kMapWriteDiscard, 0,
                    &indexMap))) {
                // Undoes the vertex mapping, so a failure leaves neither buffer mapped and the
                // next primitive can try again.
                m_context->Unmap(vertexBuffer, 0);
                return nullptr;
            }
            m_mappedIndices2D = static_cast<uint8_t*>(indexMap.pData);
        }
        m_mappedVertices2D = static_cast<uint8_t*>(vertexMap.pData);
    }
    // With indices the batch is drawn indexed; only lines (no indices) may run without a buffer.
    if (indices != 0 && m_mappedIndices2D == nullptr)
        return nullptr;
    *base = m_batchCount2D;
    if (indexOut != nullptr)
        *indexOut = nullptr;
    // The caller must fill all the vertices it reserved. Indices are its job too: it writes them
    // at m_indexCount2D and then advances that count, which this method leaves alone.
    auto* at = reinterpret_cast<S_PRIMITIVE_VERTEX*>(m_mappedVertices2D) + m_batchCount2D;
    m_batchCount2D += vertices;
    return at;
}

namespace {

// Writes indices into the mapped 2D index buffer of the given format at position.
void writePrimitiveIndices(uint8_t* mapped, bool wide, uint32_t position, std::initializer_list<uint32_t> values) {
    for (uint32_t value : values) {
        if (wide)
            std::memcpy(mapped + size_t(position) * 4, &value, 4);
        else {
            // Keeps the low 16 bits, so a 16-bit buffer requires every vertex index to be at most
            // 65535.
            const uint16_t narrow = uint16_t(value);
            std::memcpy(mapped + size_t(position) * 2, &narrow, 2);
        }
        ++position;
    }
}

} // namespace

void CDX11GraphicsContext::fillRect(const float rect[4], const float uv[4], uint32_t color, uint32_t z) {
    // Expands left, top, right, bottom into the corner order drawQuad expects: top-left,
    // top-right, bottom-left, bottom-right. {10, 20, 30, 40} gives (10,20), (30,20), (10,40),
    // (30,40).
    const float corners[8] = {rect[0], rect[1], rect[2], rect[1], rect[0], rect[3], rect[2], rect[3]};
    const float coords[8] = {uv[0], uv[1], uv[2], uv[1], uv[0], uv[3], uv[2], uv[3]};
    const uint32_t colors[4] = {color, color, color, color};
    drawQuad(corners, coords, colors, z);
}

void CDX11GraphicsContext::fillQuad(const float corners[8], const float uv[8], uint32_t color, uint32_t z) {
    const uint32_t colors[4] = {color, color, color, color};
    drawQuad(corners, uv, colors, z);
}

void CDX11GraphicsContext::drawQuad(const float corners[8], const float uv[8], const uint32_t colors[4], uint32_t z) {
    uint32_t base = 0;
    S_PRIMITIVE_VERTEX* out = reservePrimitive(kBatchTriangles, 4, 6, nullptr, &base);
    if (out == nullptr)
        return;
    // Stored top-left, bottom-left, bottom-right, top-right.
    static constexpr int kOrder[4] = {0, 2, 3, 1};
    // Colours and texture coordinates are picked with the same reordered index as the position, so
    // each stays with its corner.
    for (int i = 0; i < 4; ++i) {
        const int c = kOrder[i];
        out[i] = makePrimitiveVertex(corners[2 * c], corners[2 * c + 1], z, colors[c], uv[2 * c], uv[2 * c + 1]);
    }
    // Two triangles sharing the diagonal from the first to the third stored vertex. Indices count
    // from the start of the buffer, not of the batch, because the flush draws with base vertex 0:
    // base 8 gives 8, 9, 10, 8, 10, 11.
    writePrimitiveIndices(m_mappedIndices2D, m_indices2D->getFormat() == kIndexFormat32, m_indexCount2D,
                          {base, base + 1, base + 2, base, base + 2, base + 3});
    m_indexCount2D += 6;
}

void CDX11GraphicsContext::fillTriangle(const float corners[6], const float uv[6], uint32_t color, uint32_t z) {
    const uint32_t colors[3] = {color, color, color};
    drawTriangle(corners, uv, colors, z);
}

void CDX11GraphicsContext::drawTriangle(const float corners[6], const float uv[6], const uint32_t colors[3],
                                        uint32_t z) {
    uint32_t base = 0;
    S_PRIMITIVE_VERTEX* out = reservePrimitive(kBatchTriangles, 3, 3, nullptr, &base);
    if (out == nullptr)
        return;
    for (int i = 0; i < 3; ++i)
        out[i] = makePrimitiveVertex(corners[2 * i], corners[2 * i + 1], z, colors[i], uv[2 * i], uv[2 * i + 1]);
    writePrimitiveIndices(m_mappedIndices2D, m_indices2D->getFormat() == kIndexFormat32, m_indexCount2D,
                          {base, base + 1, base + 2});
    m_indexCount2D += 3;
}

void CDX11GraphicsContext::drawLine(float x0, float y0, float x1, float y1, uint32_t color, uint32_t z) {
    uint32_t base = 0;
    // Asking for no indices lets lines work without an index buffer.
    S_PRIMITIVE_VERTEX* out = reservePrimitive(kBatchLines, 2, 0, nullptr, &base);
    if (out == nullptr)
        return;
    // To the pixel centres; texture coordinates are not used by the line program.
    out[0] = makePrimitiveVertex(x0 + 0.5f, y0 + 0.5f, z, color, 0, 0);
    out[1] = makePrimitiveVertex(x1 + 0.5f, y1 + 0.5f, z, color, 0, 0);
}

// Draws the pending batch; a mapped vertex buffer is the sign that one exists. State setters call
// this before a change that would affect queued primitives.
void CDX11GraphicsContext::flushPrimitives() {
    if (m_mappedVertices2D == nullptr)
        return;
    // Direct3D 11 does not allow drawing from a buffer that is still mapped. The pointers are
    // cleared before any state is set, so a flush reached again from the calls below returns at
    // once.
    m_context->Unmap(m_stream2D->getBuffer(), 0);
    if (m_mappedIndices2D != nullptr)
        m_context->Unmap(m_indices2D->getBuffer(), 0);
    m_mappedVertices2D = nullptr;
    m_mappedIndices2D = nullptr;
    setVertexBuffer(0, m_stream2D, kVertexUnit2D, 0, 1);
    if (m_batchKind2D == kBatchLines) {
        if (m_batchCount2D > m_batchStart2D) {
            // Lines use the program of role 0 whatever role is selected. It is bound just for this
            // draw, and the previous program is put back afterwards.
            CDX11ShaderConstTable* previous = m_shaders[4];
            bindShader(4, m_pixelPrograms2D[0]);
            if (prepareDraw(PRIMITIVE_LINE_LIST))
                m_context->Draw(m_batchCount2D - m_batchStart2D, m_batchStart2D);
            bindShader(4, previous);
            ++m_batchDraws;
        }
    } else if (m_indexCount2D > m_indexStart2D) {
        if (m_indexStream != m_indices2D)
            setIndexBuffer(m_indices2D);
        if (prepareDraw(PRIMITIVE_TRIANGLE_LIST))
            m_context->DrawIndexed(m_indexCount2D - m_indexStart2D, m_indexStart2D, 0);
        ++m_batchDraws;
    }
    // The next batch starts behind this one. This happens even if prepareDraw refused, so a
    // refused batch is dropped and not tried again.
    m_batchStart2D = m_batchCount2D;
    m_indexStart2D = m_indexCount2D;
    // Inline vertices go behind the batch.
    m_ringPosition = m_batchCount2D;
}

// Returns an index list covering at least the needed units: vertices for a fan, quads for a quad
// list. A longer list begins with the same indices as a shorter one, so it serves smaller draws
// unchanged.
CDX11IndexStream* CDX11GraphicsContext::growSharedIndices(bool fan, uint32_t needed) {
    CDX11IndexStream*& shared = fan ? m_fanIndices : m_quadIndices;
    uint32_t& coverage = fan ? m_fanCoverage : m_quadCoverage;
    if (shared != nullptr && coverage >= needed)
        return shared;
    if (shared != nullptr)
        shared->release();
    // Cleared before the new list is built, so a failure below leaves an empty cache and a later
    // call builds afresh.
    shared = nullptr;
    coverage = 0;
    // A fan of n vertices has n - 2 triangles; a quad list 6 indices per quad.
    const uint64_t count = fan ? (needed >= 2 ? uint64_t(needed - 2) * 3 : 0) : uint64_t(needed) * 6;
    // One more than the largest index used. 16383 quads give 65532 and stay at 16 bits; 16384 give
    // 65536 and take 32 bits.
    const uint64_t highest = fan ? uint64_t(needed) : uint64_t(needed) * 4;
    const bool wide = highest > kLargest16BitIndex;
    const uint64_t bytes = count * (wide ? 4 : 2);
    // The buffer description holds its size in 32 bits, so a larger list is refused instead of
    // being cut short. A fan of two vertices or fewer has no triangles and ends here too.
    if (count == 0 || bytes > std::numeric_limits<uint32_t>::max() || m_services == nullptr)
        return nullptr;
    std::vector<uint32_t> values;
    values.reserve(size_t(count));
    if (fan) {
        for (uint32_t j = 0; j + 2 < needed; ++j)
            values.insert(values.end(), {0u, j + 1, j + 2});
    } else {
        for (uint32_t q = 0; q < needed; ++q)
            values.insert(values.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    }
    std::vector<uint16_t> narrow;
    if (!wide)
        narrow.assign(values.begin(), values.end());
    platform::gpu::BufferDesc desc;
    desc.ByteWidth = uint32_t(bytes);
    // An immutable buffer takes its contents at creation and cannot be written later, so growing
    // means replacing it.
    desc.Usage = platform::gpu::kUsageImmutable;
    desc.BindFlags = platform::gpu::kBindIndexBuffer;
    platform::gpu::SubresourceData initial;
    initial.pSysMem = wide ? static_cast<const void*>(values.data()) : static_cast<const void*>(narrow.data());
    platform::gpu::Buffer* buffer = nullptr;
    if (!platform::gpu::succeeded(m_services->getGpuDevice()->CreateBuffer(&desc, &initial, &buffer)))
        return nullptr;
    shared = new CDX11IndexStream(buffer, wide ? kIndexFormat32 : kIndexFormat16, uint32_t(count));
    // This reference is the context's own, given back by release() when the list is replaced. The
    // creation reference on the raw buffer is dropped next, leaving the buffer to the stream
    // object.
    shared->addRef();
    buffer->Release();
    coverage = needed;
    return shared;
}

void CDX11GraphicsContext::drawUserPrimitives(const S_PRIMITIVE_STREAM* primitives, uint32_t start, uint32_t count) {
    // Comes first so that batched primitives queued earlier are drawn earlier. It also has to
    // precede the binding below, because a flush binds the 2D stream to slot 0.
    flushPrimitives();
    if (primitives == nullptr || primitives->stream == nullptr)
        return;
    const uint32_t kind = primitives->kind;
    if (kind == PRIMITIVE_STREAM_NOTHING)
        return;
    setVertexBuffer(0, primitives->stream, kVertexUnit2D, 0, 1);
    if (kind == PRIMITIVE_STREAM_QUADS || kind == PRIMITIVE_STREAM_FAN) {
        const bool fan = kind == PRIMITIVE_STREAM_FAN;
        // Units match what growSharedIndices counts. Ten vertices as quads make 2 quads and 12
        // indices, with the last two vertices left out; a fan of 5 makes 3 triangles and 9
        // indices.
        const uint32_t units = fan ? count : count / 4;
        if ((fan && count < 3) || units == 0)
            return;
        CDX11IndexStream* indices = growSharedIndices(fan, units);
        if (indices == nullptr)
            return;
        setIndexBuffer(indices);
        if (prepareDraw(PRIMITIVE_TRIANGLE_LIST))
            m_context->DrawIndexed(fan ? count * 3 - 6 : units * 6, 0, 0);
    } else {
        const uint32_t code = kind == PRIMITIVE_STREAM_QUAD_STRIP ? PRIMITIVE_TRIANGLE_STRIP : kind;
        const uint32_t vertices = kind == PRIMITIVE_STREAM_QUAD_STRIP ? count & ~3u : count;
        if (!prepareDraw(code))
            return;
        m_context->Draw(vertices, start);
    }
    ++m_batchDraws;
}

} // namespace vxgl
