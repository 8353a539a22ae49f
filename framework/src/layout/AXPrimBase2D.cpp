// The 2D primitive base: vertex storage, colours, bounds and the shadow, bold and main passes.
#include "ambrix/layout/AXPrimBase2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "ambrix/layout/AXPrimShaders2D.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

constexpr const char* kLogTag = "prim2d";
constexpr int kParameterVector4 = 4;
constexpr int kParameterInt = 6;

// Calls visit(x, y) for each offset of a bold outline of half-width size, x outer, y inner, each
// from -size while not past size in steps of 2 x size / n (accumulated as floats).
template <class Visit>
void forEachBoldOffset(float size, Visit visit) {
    // Size 1.5 gives n = 4 and step 0.75, so x and y each take -1.5, -0.75, 0, 0.75 and 1.5, which
    // makes 25 visits. The cost grows with the square of the size.
    const int32_t n = int32_t(std::ceil(size) * 2.0f);
    if (size <= 0.0f || n <= 0)
        return;
    const float step = 2.0f * size / float(n);
    for (float x = -size; x <= size; x += step)
        for (float y = -size; y <= size; y += step)
            visit(x, y, n);
}

} // namespace

AXPrimBase2D::AXPrimBase2D() : m_world(Matrix4::identity()) {}

AXPrimBase2D::~AXPrimBase2D() { releaseVertices(); }

// Can be called again to change the vertex count. If the pool cannot supply the new block, the old
// one is already gone and the capacity is zero, so draw does nothing.
bool AXPrimBase2D::create(uint32_t primitiveType, uint32_t vertexCount, vxgl::CDX11Texture* texture) {
    AXPrimBufferManager2D* pool = getPrimBufferManager2D();
    if (pool == nullptr)
        return false;
    if (m_block != nullptr) {
        // A second block without releasing the first: the first goes back to the pool.
        const uint64_t used = m_used;
        // releaseVertices clears the used count, so it is saved around the call; drawing and
        // bounds later limit it to the new capacity.
        releaseVertices();
        m_used = used;
    }
    m_declaration = pool->getVertexDeclaration();
    // The primitive owns this small object and deletes it in releaseVertices; the vertices behind
    // it are obtained and returned through the pool, under its lock.
    auto* block = new AXPrimVertexBuffer2D;
    if (!pool->createBuffer(block, vertexCount)) {
        delete block;
        return false;
    }
    m_block = block;
    m_capacity = vertexCount;
    m_primitiveType = primitiveType;
    m_texture = texture;
    // Makes the first draw upload the new block.
    m_dirty = true;
    return true;
}

// Works with or without a block, so both the destructor and create can call it. When the pool has
// already been shut down, the block releases itself directly. Capacity returns to zero together
// with the block, and draw relies on that when it uses m_block after testing only the capacity.
void AXPrimBase2D::releaseVertices() {
    if (m_block != nullptr) {
        if (AXPrimBufferManager2D* pool = getPrimBufferManager2D())
            pool->releaseBuffer(m_block);
        else
            m_block->release();
        delete m_block;
        m_block = nullptr;
    }
    m_capacity = 0;
    m_used = 0;
}

// Gives null without a block; the setters test for that and then do nothing.
AXPrimVertex2D* AXPrimBase2D::vertex(uint32_t i) { return m_block != nullptr ? m_block->getVertex(i) : nullptr; }

const AXPrimVertex2D* AXPrimBase2D::getVertex(uint32_t i) const {
    return m_block != nullptr ? m_block->getVertex(i) : nullptr;
}

void AXPrimBase2D::setVertexPosition(uint32_t i, const Vector4& position) {
    if (AXPrimVertex2D* v = vertex(i)) {
        std::memcpy(v->position, position.raw(), sizeof v->position);
        // The used count is the highest index written plus one, not the number of writes: setting
        // only vertex 5 makes it 6, and vertices 0 to 4 are drawn too. Colours and texture
        // coordinates do not raise it.
        m_used = std::max<uint64_t>(m_used, uint64_t(i) + 1);
    }
}

Vector4 AXPrimBase2D::getVertexPosition(uint32_t i) const {
    const AXPrimVertex2D* v = getVertex(i);
    return v != nullptr ? Vector4(v->position[0], v->position[1], v->position[2], v->position[3])
                        : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void AXPrimBase2D::setVertexUV(uint32_t i, float u, float v) {
    if (AXPrimVertex2D* vertexAt = vertex(i))
        vertexAt->setTexCoord(u, v);
}

void AXPrimBase2D::setVertexColor(uint32_t i, uint32_t rgba) {
    if (AXPrimVertex2D* v = vertex(i))
        v->color = rgba;
}

uint32_t AXPrimBase2D::getVertexColor(uint32_t i) const {
    const AXPrimVertex2D* v = getVertex(i);
    return v != nullptr ? v->color : 0;
}

void AXPrimBase2D::setVertexAlpha(uint32_t i, uint8_t alpha) {
    if (AXPrimVertex2D* v = vertex(i)) {
        // Alpha is the top byte and the other three are kept: 0xFF112233 with alpha 0x80 becomes
        // 0x80112233.
        v->color = (v->color & 0x00FFFFFFu) | uint32_t(alpha) << 24;
        m_dirty = true;
    }
}

void AXPrimBase2D::setColor(uint32_t rgba) {
    // Vertex 0 stands for the whole primitive: if it already has the colour, the loop and the new
    // upload are skipped.
    if (m_block == nullptr || getVertexColor(0) == rgba)
        return;
    // Runs over the capacity rather than the used count, so vertices positioned later already
    // carry the colour.
    for (uint32_t i = 0; i < m_capacity; ++i)
        setVertexColor(i, rgba);
    m_dirty = true;
}

void AXPrimBase2D::setAlpha(uint8_t alpha) {
    if (m_block == nullptr || getVertexAlpha(0) == alpha)
        return;
    for (uint32_t i = 0; i < m_capacity; ++i)
        setVertexAlpha(i, alpha);
    m_dirty = true;
}

// Only the upper end is limited, which bounds the number of outline passes. Zero or a negative
// size turns the outline off in draw.
void AXPrimBase2D::setBoldSize(float size) { m_boldSize = std::min(size, kMaxBoldSize); }

// Red is the low byte and alpha the high one: 0x80FF0000 gives red 0, green 0, blue 1 and alpha
// about 0.502.
Vector4 AXPrimBase2D::unpackColor(uint32_t rgba) {
    return Vector4(float(rgba & 0xFF) / 255.0f, float((rgba >> 8) & 0xFF) / 255.0f,
                   float((rgba >> 16) & 0xFF) / 255.0f, float(rgba >> 24) / 255.0f);
}

// Fractions are cut off, so 0.5 becomes 127. Components must lie between 0 and 1, because the mask
// keeps only the low byte: 1.5 gives 382, which would be stored as 126.
uint32_t AXPrimBase2D::packColor(const Vector4& color) {
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i)
        packed |= (uint32_t(int32_t(color[i] * 255.0f)) & 0xFFu) << (8 * i);
    return packed;
}

// Bounds of the stored positions, without the world matrix. The depth is that of vertex 0, and
// vertices beyond the used count are left out.
void AXPrimBase2D::getBounds(Vector3* position, Vector2* size) const {
    if (m_block == nullptr || m_used == 0) {
        *position = Vector3(0.0f, 0.0f, 0.0f);
        *size = Vector2(0.0f, 0.0f);
        return;
    }
    const AXPrimVertex2D* first = getVertex(0);
    float minX = first->position[0], minY = first->position[1], maxX = minX, maxY = minY;
    const uint64_t used = std::min(m_used, m_capacity);
    for (uint32_t i = 1; i < used; ++i) {
        const AXPrimVertex2D* v = getVertex(i);
        minX = std::min(minX, v->position[0]);
        minY = std::min(minY, v->position[1]);
        maxX = std::max(maxX, v->position[0]);
        maxY = std::max(maxY, v->position[1]);
    }
    *position = Vector3(minX, minY, first->position[2]);
    *size = Vector2(maxX - minX, maxY - minY);
}

// The passes run from back to front: shadow, outline copies, then the primitive itself on top. The
// result is that of the main pass alone; 0 means it was skipped.
int32_t AXPrimBase2D::draw(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (!m_visible || m_capacity == 0 || context == nullptr)
        return 0;
    if (m_dirty) {
        m_dirty = false;
        if (!m_block->upload()) {
            // The stream stayed locked: the old vertices would be drawn, so nothing is.
            m_dirty = true;
            // Logged once for each primitive, while the upload is tried again at every draw
            // because the dirty flag was set back.
            if (!m_uploadFailureLogged) {
                m_uploadFailureLogged = true;
                vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, kLogTag,
                               "2D primitive vertices could not be uploaded; the draw is skipped\n");
            }
            return 0;
        }
    }
    context->setBlendMode(m_blendMode);
    context->setCullMode(m_cullMode);
    if (m_dropShadow)
        offsetPass(context, kShadowColour, kShadowOffset);
    if (m_boldSize > 0.0f && m_boldColor[3] > 0.0f) {
        // The outline copies take their colour from the bold and material colours instead of the
        // vertices. Both flags are members because drawPass reads them from there, so they must be
        // changed back before the main pass.
        m_ignoreVertexColor = true;
        const bool mask = m_maskFlag;
        m_maskFlag = true;
        forEachBoldOffset(m_boldSize, [&](float x, float y, int32_t n) {
            Vector4 color = m_boldColor;
            // Each copy gets a share of the alpha, as the copies overlap. The divisor is n, the
            // steps along one axis, not the number of copies: at size 1 there are nine copies,
            // each with half the alpha.
            color[3] /= float(n);
            offsetPass(context, color, Vector3(x, y, 0.0f));
        });
        m_ignoreVertexColor = false;
        m_maskFlag = mask;
    }
    return drawPass(context);
}

int32_t AXPrimBase2D::offsetPass(vxgl::CDX11SynergisticGraphicsContext* context, const Vector4& multiplier,
                                 const Vector3& offset) {
    // drawPass takes colour and matrix from the members, so they are changed for one pass and then
    // put back. Without the restore, offsets and tints would pile up from copy to copy.
    const Vector4 material = m_materialColor;
    const Matrix4 world = m_world;
    // Multiplying keeps the primitive's own fade: a material alpha of 0.5 halves the shadow and
    // outline as well.
    for (int i = 0; i < 4; ++i)
        m_materialColor[i] *= multiplier[i];
    Matrix4 translation;
    Matrix4::makeTranslation(&translation, offset);
    Matrix4::multiply(&m_world, translation, world);
    const int32_t drawn = drawPass(context);
    m_world = world;
    m_materialColor = material;
    return drawn;
}

int32_t AXPrimBase2D::drawPass(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (m_capacity == 0)
        return 0;
    vxgl::CShader* shader = nullptr;
    const PrimShaderParams2D* indexes = nullptr;
    // A shader name takes precedence over the kind. If that name finds no shader there is no
    // fallback and nothing is drawn; the same goes for an unnamed kind other than 0 or 1. The
    // index table stays null for named and untextured shaders, whose parameters are then set by
    // name below.
    if (!m_shaderName.empty()) {
        shader = dynamic_cast<vxgl::CShader*>(findResourceByName(m_shaderName.c_str()));
    } else if (m_shaderKind == 0 && (m_texture != nullptr || m_textureRecord != nullptr)) {
        shader = getPrimShader2D(kPrimShaderTextured);
        indexes = &getPrimShaderParams2D(kPrimShaderTextured);
    } else if (m_shaderKind == 0) {
        shader = getPrimShader2D(kPrimShaderUntextured);
    } else if (m_shaderKind == 1) {
        shader = getPrimShader2D(kPrimShaderTexturedHdrOff);
        indexes = &getPrimShaderParams2D(kPrimShaderTexturedHdrOff);
    }
    // Leaving here needs no end call, since begin did not succeed. Past this point every path
    // reaches end.
    if (shader == nullptr || !shader->begin())
        return 0;
    // The index record holds rows of the shader's own table (its parameter-index query), so the
    // values go through setParam, which looks there first; written into the first stage table that
    // names them, the pixel stage kept its defaults and a faded text drew at full alpha.
    const auto setParameter = [shader](int32_t index, const char* name, int kind, const void* data) {
        // A negative index marks a parameter the shader does not have, and it is skipped.
        if (index >= 0)
            shader->setParam(uint32_t(index), kind, 1, data, name);
    };
    const uint32_t passes = shader->getPassCountCommitted();
    const int32_t mask = m_maskFlag ? 1 : 0, ignore = m_ignoreVertexColor ? 1 : 0;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        shader->setPass(int32_t(pass));
        shader->setParamRange(0, 1);
        shader->setMatrixParam(0, m_world.raw());
        shader->commitParams();
        if (indexes != nullptr) {
            setParameter(indexes->materialColor, "materialColor", kParameterVector4, m_materialColor.raw());
            setParameter(indexes->maskFlag, "maskFlag", kParameterInt, &mask);
            setParameter(indexes->ignoreVtxColorFlag, "ignoreVtxColorFlag", kParameterInt, &ignore);
        } else {
            shader->setParameterByName("materialColor", kParameterVector4, 1, m_materialColor.raw());
            shader->setParameterByName("maskFlag", kParameterInt, 1, &mask);
            shader->setParameterByName("ignoreVtxColorFlag", kParameterInt, 1, &ignore);
        }
        shader->apply();
        // With no vertices used the passes are still walked but nothing is drawn, and the result
        // is still 1.
        if (m_used > 0) {
            vxgl::S_TEXTURE_DATA* record = m_texture != nullptr ? &m_texture->getData() : m_textureRecord;
            if (record != nullptr) {
                // State word 0 is the low 16 bits of the record's sampler key.
                const uint16_t filters = uint16_t((uint16_t(record->samplerKey) & ~0xFC0Fu) | (m_magLinear & 3) << 10 |
                                                  (m_minLinear & 3) << 12 | (m_addressU & 3) | (m_addressV & 3) << 2);
                // Clears bits 0 to 3 and 10 to 15, then fills in the address modes and filters.
                // With all four settings 1, a low word of 0xFFFF becomes 0x17F5; the upper 48 bits
                // stay. The key is written into the texture's own record, so it outlasts this
                // draw, and primitives sharing the texture each set it anew.
                record->samplerKey = (record->samplerKey & ~uint64_t(0xFFFF)) | filters;
                context->setPixelTexture(0, record);
            }
            context->setVertexDeclaration(m_declaration);
            // The block's first vertex is passed to the draw call below, so the stream itself is
            // bound from offset 0.
            context->setVertexStream(0, m_block->getGpuStream(), kPrimVertexSize2D, 0);
            // A block made smaller under a kept count draws only what it holds.
            context->drawPrimitive(m_primitiveType, m_block->getFirstVertex(),
                                   uint32_t(std::min(m_used, m_capacity)));
        }
        shader->clearPass();
    }
    shader->flushDeferredParameters();
    shader->end();
    return 1;
}

} // namespace ambrix
