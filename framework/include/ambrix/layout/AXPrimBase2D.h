// The base of the framework's small 2D meshes (sprites, fans, quad lists, nine-slice panels, line
// lists): a block of 2D vertices from the shared pool with its CPU copy, uploaded when changed and
// drawn with one of the built-in 2D shaders or a named one, with an optional drop shadow and a
// "bold" outline made of offset copies.
#pragma once

#include <cstdint>
#include <string>

#include "ambrix/layout/AXPrimVertexBuffer2D.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CDX11VertexDeclaration;
class CShader;
struct S_TEXTURE_DATA;
} // namespace vxgl

namespace ambrix {

class AXPrimBase2D {
public:
    static inline const Vector4 kShadowColour{0.0f, 0.0f, 0.0f, 0.5f};
    static inline const Vector3 kShadowOffset{3.0f, 3.0f, 0.0f};
    // Bold sizes come from UI files: past 4 the copies (up to 81) would cost more than they show.
    static constexpr float kMaxBoldSize = 4.0f;
    // Engine primitive types; kPrimitiveNone draws nothing.
    static constexpr uint32_t kPrimitiveLineList = 1;
    static constexpr uint32_t kPrimitiveTriangleList = 3;
    static constexpr uint32_t kPrimitiveTriangleStrip = 4;
    static constexpr uint32_t kPrimitiveNone = 9;

    AXPrimBase2D();
    virtual ~AXPrimBase2D();
    AXPrimBase2D(const AXPrimBase2D&) = delete;
    AXPrimBase2D& operator=(const AXPrimBase2D&) = delete;

    // Every vertex gets the colour (red in bits 0-7 ... alpha in 24-31), unless vertex 0 has it.
    virtual void setColor(uint32_t rgba);
    // Every vertex gets the alpha, unless vertex 0 has it.
    virtual void setAlpha(uint8_t alpha);
    // Uploads changed vertices and draws the shadow, bold and main passes; 0 when nothing was drawn.
    virtual int32_t draw(vxgl::CDX11SynergisticGraphicsContext* context);
    // The smallest x and y of the used vertices (with vertex 0's z) and the extent up to the
    // largest; zeros without vertices.
    virtual void getBounds(Vector3* position, Vector2* size) const;

    // Takes a block of vertexCount vertices from the pool (the used count stays). False when the
    // pool or the block cannot be had.
    bool create(uint32_t primitiveType, uint32_t vertexCount, vxgl::CDX11Texture* texture);
    void releaseVertices();

    // Per-vertex access; indices outside the block are ignored (reads answer zeros).
    void setVertexPosition(uint32_t i, const Vector4& position);
    Vector4 getVertexPosition(uint32_t i) const;
    void setVertexUV(uint32_t i, float u, float v);
    void setVertexColor(uint32_t i, uint32_t rgba);
    uint32_t getVertexColor(uint32_t i) const;
    void setVertexAlpha(uint32_t i, uint8_t alpha);
    uint32_t getVertexAlpha(uint32_t i) const { return getVertexColor(i) >> 24; }
    const AXPrimVertex2D* getVertex(uint32_t i) const;

    void setMatrix(const Matrix4& world) { m_world = world; }
    const Matrix4& getMatrix() const { return m_world; }
    void setBlendMode(uint32_t word) { m_blendMode = word; }
    uint32_t getBlendMode() const { return m_blendMode; }
    void setCullMode(uint32_t mode) { m_cullMode = mode; }
    void setTexture(vxgl::CDX11Texture* texture) { m_texture = texture; }
    vxgl::CDX11Texture* getTexture() const { return m_texture; }
    // A texture record from a texture file (a texture context's entry), drawn when no texture
    // object is set.
    void setTextureRecord(vxgl::S_TEXTURE_DATA* record) { m_textureRecord = record; }
    vxgl::S_TEXTURE_DATA* getTextureRecord() const { return m_textureRecord; }
    void setShaderName(const std::string& name) { m_shaderName = name; }
    void setShaderKind(uint32_t kind) { m_shaderKind = kind; }
    void setDropShadow(bool on) { m_dropShadow = on; }
    void setMaskFlag(bool on) { m_maskFlag = on; }
    void setIgnoreVertexColor(bool on) { m_ignoreVertexColor = on; }
    // Capped at kMaxBoldSize.
    void setBoldSize(float size);
    float getBoldSize() const { return m_boldSize; }
    void setMagLinear(int32_t on) { m_magLinear = on; }
    void setMinLinear(uint32_t on) { m_minLinear = on; }
    void setAddressU(uint32_t mode) { m_addressU = mode; }
    void setAddressV(uint32_t mode) { m_addressV = mode; }
    uint32_t getAddressU() const { return m_addressU; }
    uint32_t getAddressV() const { return m_addressV; }
    void setVisible(bool visible) { m_visible = visible; }

    void setMaterialColorRGBA8(uint32_t rgba) { m_materialColor = unpackColor(rgba); }
    void setBoldColorRGBA8(uint32_t rgba) { m_boldColor = unpackColor(rgba); }
    uint32_t getMaterialColorRGBA8() const { return packColor(m_materialColor); }
    uint32_t getBoldColorRGBA8() const { return packColor(m_boldColor); }
    const Vector4& getMaterialColor() const { return m_materialColor; }

    uint64_t getVertexCapacity() const { return m_capacity; }
    uint64_t getUsedVertexCount() const { return m_used; }
    uint32_t getPrimitiveType() const { return m_primitiveType; }
    bool areVerticesDirty() const { return m_dirty; }
    void markDirty() { m_dirty = true; }

protected:
    // One draw of the vertices with the chosen shader: answers 1 when recorded, 0 otherwise.
    int32_t drawPass(vxgl::CDX11SynergisticGraphicsContext* context);
    // A pass with the material colour multiplied and the world moved by the offset first.
    int32_t offsetPass(vxgl::CDX11SynergisticGraphicsContext* context, const Vector4& multiplier,
                       const Vector3& offset);

private:
    static Vector4 unpackColor(uint32_t rgba);
    static uint32_t packColor(const Vector4& color);
    AXPrimVertex2D* vertex(uint32_t i);

    vxgl::CDX11VertexDeclaration* m_declaration = nullptr;
    Matrix4 m_world;
    uint64_t m_capacity = 0;
    uint64_t m_used = 0;
    uint32_t m_primitiveType = kPrimitiveNone;
    vxgl::CDX11Texture* m_texture = nullptr;
    vxgl::S_TEXTURE_DATA* m_textureRecord = nullptr;
    bool m_dirty = true;
    bool m_visible = true;
    uint32_t m_blendMode = 0x554400u;
    uint32_t m_cullMode = 1;
    AXPrimVertexBuffer2D* m_block = nullptr;
    int32_t m_magLinear = 0;
    uint32_t m_minLinear = 1;
    uint32_t m_shaderKind = 0;
    Vector4 m_materialColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_dropShadow = false;
    float m_boldSize = 0.0f;
    Vector4 m_boldColor{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_addressU = 1;
    uint32_t m_addressV = 1;
    bool m_maskFlag = false;
    bool m_ignoreVertexColor = false;
    std::string m_shaderName;
    bool m_uploadFailureLogged = false;
};

} // namespace ambrix
