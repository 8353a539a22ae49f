// What a drawn pane hands a display list: a draw information that answers everything the
// renderer asks of one element (kind, world matrix, textures, colours, blend settings, mask,
// text), and a graphics resource that writes the element's vertices. The live forms answer from
// the pane; the copies are built in a display list's scratch memory at record time, so the render
// side never reads a pane the main side may change.
#pragma once

#include <cstdint>

#include "screenlayout/PaneBase.h"
#include "screenlayout/TextFormat.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/math/Matrix4.h"

namespace vxgl {
class CDX11Texture;
}

namespace vxgl::scl {

class CLayoutDisplayListMaster;
class CPaneBase;

// Blend information of one element.
struct S_DRAW_BLEND_INFO {
    uint32_t blendDescription = 0x00554400u;
    uint8_t alphaTestFunction = 7;
    uint8_t alphaTestReference = 0;
    uint8_t blendOff = 0;
    uint8_t alpha = 255;
};
static_assert(sizeof(S_DRAW_BLEND_INFO) == 8);

// Draw types: 0 drawn as geometry by the renderer, 1 drawn by the font renderer.
enum : int32_t { kDrawTypeGeometry = 0, kDrawTypeText = 1 };
// Kinds of geometry elements.
enum : int32_t { kDrawKindSprite = 0, kDrawKindText = 1, kDrawKindViewMask = 2 };

class IDrawInfo {
public:
    virtual int32_t getDrawType() const { return 0; }
    virtual bool usesMask() const { return false; }
    virtual int32_t getMaskIndex() const { return 0; }
    virtual const Matrix4* getWorldMatrix() const { return nullptr; }
    // Builds a copy in memory (getCopySize bytes, 16-aligned); null when this form is not copied.
    virtual IDrawInfo* copyTo(void* memory) const { return nullptr; }
    virtual uint64_t getCopySize() const { return 0; }
    virtual ~IDrawInfo() = default;
};

class ISpriteDrawInfo : public IDrawInfo {
public:
    virtual bool isDrawCallSuppressed() const { return false; }
    virtual int32_t getKind() const { return 0; }
    virtual bool hasShaderParameters() const { return false; }
    virtual uint32_t getTextureCount() const { return 0; }
    virtual CDX11Texture* getTextTexture() const { return nullptr; }
    virtual CDX11Texture* getShadowTexture() const { return nullptr; }
    virtual CDX11Texture* getOutlineTexture() const { return nullptr; }
    // Black then white.
    virtual void getInterpolationColours(uint32_t out[2]) const {}
    virtual void getBlendInfo(S_DRAW_BLEND_INFO* out) const {}
    virtual void getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const {}
    virtual void getTextDrawParameters(S_TEXT_STYLE* out) const {}
    virtual void getShaderVector(float out[2]) const {}
    virtual bool isMaskInverted() const { return false; }
    virtual bool isPrimary() const { return false; }
};

class ITextDrawInfo : public IDrawInfo {
public:
    virtual void getTextBoxSize(int32_t* width, int32_t* height) const {}
    virtual void getBlendInfo(S_DRAW_BLEND_INFO* out) const {}
    virtual void getTextFormat(S_TEXT_STYLE* out) const {}
    virtual const S_SCL_FONT_RENDER_CMD* getCommands() const { return nullptr; }
    virtual uint32_t getCommandCount() const { return 0; }
    virtual const char* getChars() const { return nullptr; }
    virtual uint32_t getCharCount() const { return 0; }
};

class IGraphicsResource {
public:
    virtual bool writeVertices(CLayoutDisplayListMaster* master) { return false; }
    virtual bool canCopy() const { return false; }
    virtual IGraphicsResource* copyTo(void* memory) const { return nullptr; }
    virtual uint64_t getCopySize() const { return 0; }
    virtual ~IGraphicsResource() = default;
};

namespace prvt {

// The live draw information of a picture pane or a text box.
class CPaneDrawInfo final : public ISpriteDrawInfo {
public:
    explicit CPaneDrawInfo(CPaneBase* pane) : m_pane(pane) {}
    ~CPaneDrawInfo() override { m_pane = nullptr; }

    int32_t getDrawType() const override { return kDrawTypeGeometry; }
    bool usesMask() const override;
    int32_t getMaskIndex() const override;
    const Matrix4* getWorldMatrix() const override;
    IDrawInfo* copyTo(void* memory) const override;
    uint64_t getCopySize() const override;
    bool isDrawCallSuppressed() const override;
    int32_t getKind() const override;
    bool hasShaderParameters() const override;
    uint32_t getTextureCount() const override;
    CDX11Texture* getTextTexture() const override;
    CDX11Texture* getShadowTexture() const override;
    CDX11Texture* getOutlineTexture() const override;
    void getInterpolationColours(uint32_t out[2]) const override;
    void getBlendInfo(S_DRAW_BLEND_INFO* out) const override;
    void getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const override;
    void getTextDrawParameters(S_TEXT_STYLE* out) const override;
    void getShaderVector(float out[2]) const override;
    bool isMaskInverted() const override { return false; }
    bool isPrimary() const override;

    CPaneBase* getPane() const { return m_pane; }

private:
    CPaneBase* m_pane;
};

// The copy of a picture pane, a window part or a view mask.
class CSpriteDrawInfo final : public ISpriteDrawInfo {
public:
    CSpriteDrawInfo();
    ~CSpriteDrawInfo() override = default;

    int32_t getDrawType() const override { return drawType; }
    bool usesMask() const override { return maskUsed != 0; }
    int32_t getMaskIndex() const override { return maskIndex; }
    const Matrix4* getWorldMatrix() const override { return &m_matrix; }
    IDrawInfo* copyTo(void* memory) const override;
    uint64_t getCopySize() const override { return sizeof(CSpriteDrawInfo); }
    bool isDrawCallSuppressed() const override { return drawCallSuppressed != 0; }
    int32_t getKind() const override { return kind; }
    bool hasShaderParameters() const override { return shaderParameters != 0; }
    uint32_t getTextureCount() const override { return textureCount; }
    void getInterpolationColours(uint32_t out[2]) const override;
    void getBlendInfo(S_DRAW_BLEND_INFO* out) const override;
    void getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const override;
    void getShaderVector(float out[2]) const override;
    bool isMaskInverted() const override { return maskInverted != 0; }
    bool isPrimary() const override { return true; }

    Matrix4& matrix() { return m_matrix; }

    uint32_t interpolationColours[2] = {0u, 0u};
    S_DRAW_BLEND_INFO blendInfo;
    S_TEXTURE_ENTRY textures[3];
    float shaderVector[2] = {0.0f, 0.0f};
    uint8_t drawType = 0;
    uint8_t drawCallSuppressed = 0;
    uint8_t kind = 0;
    uint8_t textureCount = 0;
    uint8_t shaderParameters = 1;
    uint8_t maskUsed = 0;
    uint8_t maskInverted = 0;
    int32_t maskIndex = -1;

private:
    Matrix4 m_matrix;
};

// The copy of a text box drawn from its text textures.
class CSpriteTextDrawInfo final : public ISpriteDrawInfo {
public:
    CSpriteTextDrawInfo();
    ~CSpriteTextDrawInfo() override = default;

    int32_t getDrawType() const override { return drawType; }
    bool usesMask() const override { return maskUsed != 0; }
    int32_t getMaskIndex() const override { return maskIndex; }
    const Matrix4* getWorldMatrix() const override { return &m_matrix; }
    // A copy is not copied again.
    IDrawInfo* copyTo(void* memory) const override { return nullptr; }
    uint64_t getCopySize() const override { return sizeof(CSpriteTextDrawInfo); }
    bool isDrawCallSuppressed() const override { return drawCallSuppressed != 0; }
    int32_t getKind() const override { return kind; }
    bool hasShaderParameters() const override { return shaderParameters != 0; }
    uint32_t getTextureCount() const override { return textureCount; }
    CDX11Texture* getTextTexture() const override { return textTexture; }
    CDX11Texture* getShadowTexture() const override { return shadowTexture; }
    CDX11Texture* getOutlineTexture() const override { return outlineTexture; }
    void getInterpolationColours(uint32_t out[2]) const override;
    void getBlendInfo(S_DRAW_BLEND_INFO* out) const override;
    void getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const override;
    void getTextDrawParameters(S_TEXT_STYLE* out) const override;
    bool isPrimary() const override { return primary != 0; }

    Matrix4& matrix() { return m_matrix; }

    uint32_t interpolationColours[2] = {0u, 0u};
    S_DRAW_BLEND_INFO blendInfo;
    S_TEXT_STYLE textDrawParameters;
    S_TEXTURE_ENTRY texture;
    CDX11Texture* textTexture = nullptr;
    CDX11Texture* shadowTexture = nullptr;
    CDX11Texture* outlineTexture = nullptr;
    uint8_t drawType = 0;
    uint8_t drawCallSuppressed = 0;
    uint8_t kind = 1;
    uint8_t textureCount = 0;
    uint8_t shaderParameters = 1;
    uint8_t maskUsed = 0;
    uint8_t primary = 1;
    int32_t maskIndex = -1;

private:
    Matrix4 m_matrix;
};

// A self-contained text drawn by the font renderer: one block holds the record, its transform,
// the glyph commands, the chars and the text.
class CTextDrawInfo final : public ITextDrawInfo {
public:
    // Bytes of a block for these counts (the text's units without its terminator).
    static uint64_t blockSize(uint32_t commandCount, uint32_t charCount, uint32_t textUnits);
    // An empty record laid out in memory (blockSize bytes, 16-aligned).
    static CTextDrawInfo* build(void* memory, uint32_t commandCount, uint32_t charCount, uint32_t textUnits);
    ~CTextDrawInfo() override = default;

    int32_t getDrawType() const override { return kDrawTypeText; }
    bool usesMask() const override { return maskUsed != 0; }
    int32_t getMaskIndex() const override { return maskIndex; }
    const Matrix4* getWorldMatrix() const override { return m_transform; }
    IDrawInfo* copyTo(void* memory) const override;
    uint64_t getCopySize() const override;
    void getTextBoxSize(int32_t* w, int32_t* h) const override;
    void getBlendInfo(S_DRAW_BLEND_INFO* out) const override;
    void getTextFormat(S_TEXT_STYLE* out) const override;
    const S_SCL_FONT_RENDER_CMD* getCommands() const override { return m_commands; }
    uint32_t getCommandCount() const override { return m_commandCount; }
    const char* getChars() const override { return m_chars; }
    uint32_t getCharCount() const override { return m_charCount; }
    const S_SCL_FONT_RENDER_CMD* getCommandsAgain() const { return m_commands; }

    const char16_t* getText() const { return m_text; }
    // Points the record at lists and a text kept elsewhere (a direct-mode text box's own).
    void useExternalLists(S_SCL_FONT_RENDER_CMD* commands, uint32_t commandCount, char* chars, uint32_t charCount,
                          char16_t* text) {
        m_commands = commands;
        m_commandCount = commandCount;
        m_chars = chars;
        m_charCount = charCount;
        m_text = text;
    }
    Matrix4* transform() { return m_transform; }
    S_SCL_FONT_RENDER_CMD* commands() { return m_commands; }
    char* chars() { return m_chars; }
    char16_t* textStorage() { return m_text; }

    S_TEXT_ATTRIBUTES textAttributes;
    S_BLEND_INFO blendBlock;
    int32_t width = 100;
    int32_t height = 100;
    uint8_t maskUsed = 0;
    int32_t maskIndex = -1;

private:
    CTextDrawInfo() = default;

    char16_t* m_text = nullptr;
    Matrix4* m_transform = nullptr;
    S_SCL_FONT_RENDER_CMD* m_commands = nullptr;
    char* m_chars = nullptr;
    uint32_t m_commandCount = 0;
    uint32_t m_charCount = 0;
};

// Writes a pane's quad. The live form reads the pane; a copy reads its snapshot.
class CPaneGraphicsResource final : public IGraphicsResource {
public:
    static constexpr uint8_t kFlagCopy = 1;
    static constexpr uint8_t kFlagStageTransforms = 2;

    explicit CPaneGraphicsResource(CPaneBase* pane);
    ~CPaneGraphicsResource() override;

    bool writeVertices(CLayoutDisplayListMaster* master) override;
    bool canCopy() const override { return true; }
    IGraphicsResource* copyTo(void* memory) const override;
    uint64_t getCopySize() const override;

    void setFlipVertical(bool flip) { m_flipVertical = flip ? 1 : 0; }
    uint8_t getFlags() const { return m_flags; }

    // The snapshot of a copy.
    struct S_SNAPSHOT {
        S_TEXTURE_STAGE_TRANSFORM* stageTransforms;
        S_UV* stageCoords;  // four corners per stage
        int16_t width;
        int16_t height;
        uint8_t vertexColourCount;
        uint8_t stageCount;
        uint8_t pivot;
        uint32_t colours[4];
    };

private:
    struct S_QUAD_INPUT;
    bool gather(S_QUAD_INPUT* input) const;

    CPaneBase* m_pane;
    S_SNAPSHOT* m_snapshot = nullptr;
    uint8_t m_flags = 0;
    uint8_t m_flipVertical = 0;
};

} // namespace prvt
} // namespace vxgl::scl
