// The effect shader as the effect runtime sees it (IEffectShader) and the base that implements it
// over the engine shader (CVXGLEffectShaderBase). Display lists call begin and end around the
// effects of a group; the renderer switches programs with beginProgram and endProgram and issues
// each draw record through the draw function beginProgram chose.
//
// The base installs its own scene light table (lights from the caller's light set, its copy of the
// camera block and of the parameter block) in the shader state manager while it draws, keeps the
// scene depth texture the effect shader decodes, and selects passes through keep and direct masks:
// a pass whose bit is in a direct mask records its program straight on the context.
//
// An effect shader is an effect interface first and a shader second: code that holds the shader
// part converts back with a dynamic_cast.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11Texture;
struct S_TEXTURE_DATA;
class CEffectRenderer;
struct S_EFFECT_DRAW_RECORD;

// The caller's scene light description: packed records (directional 32 bytes each, point 64,
// spot 96, fourth kind 48, then a 16-byte ambient record), a content word saying what the array
// holds (bits 0-3, 4-7, 8-11 and 12-14 the record counts of the four kinds, bit 15 the ambient
// record, bit 24 the extension blocks behind them: 36 bytes per directional, 68 per point light,
// then the spot lights' records) and a count word of the same nibbles giving the counts to use
// (bit 15: use the ambient colour).
struct S_EFFECT_LIGHT_SET {
    const uint8_t* records = nullptr;
    uint32_t content = 0;
    uint32_t counts = 0;
};
inline constexpr uint32_t kLightSetAmbient = 1u << 15;
inline constexpr uint32_t kLightSetExtensions = 1u << 24;

// The texture list every effect begin hands the shader: one primary entry (texture 0, usage 1).
const S_MATERIAL_TEXTURE_LIST& effectSceneTextureList();

// The record count of a kind (0-3) in a content or count word.
uint32_t lightSetCount(uint32_t word, int kind);
// Block addresses inside a light set; null when its content word has no such records (the
// extension blocks need bit 24 and records of their kind).
const uint8_t* lightSetBlock(const S_EFFECT_LIGHT_SET& set, int kind);
const uint8_t* lightSetAmbientRecord(const S_EFFECT_LIGHT_SET& set);
const uint8_t* lightSetExtensionBlock(const S_EFFECT_LIGHT_SET& set, int kind);

class IEffectShader {
public:
    // Issues one draw record; chosen by beginProgram.
    using DrawFunction = void (*)(IEffectShader* shader, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record);

    virtual bool begin(CEffectRenderer* renderer, const S_CAMERA* camera, const S_FOG_RECORD* parameters,
                       const S_EFFECT_LIGHT_SET* lightSet, void* user, uint32_t value) {
        (void)renderer, (void)camera, (void)parameters, (void)lightSet, (void)user, (void)value;
        return false;
    }
    virtual void end(CEffectRenderer* renderer, void* data = nullptr, uint32_t value = 0) {
        (void)renderer, (void)data, (void)value;
    }
    // strideHint: 32 or 64, the vertex binding the renderer made for the program.
    virtual bool beginProgram(CEffectRenderer* renderer, uint32_t program, uint32_t strideHint) {
        (void)renderer, (void)program, (void)strideHint;
        return false;
    }
    virtual void endProgram(CEffectRenderer* renderer) { (void)renderer; }
    virtual uint32_t retain() { return 0; }
    virtual uint32_t release() { return 0; }
    virtual ~IEffectShader() = default;
    // Sends what the shader has gathered before a record that asks for it.
    virtual void flush() {}

    void drawRecord(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record) {
        if (m_draw != nullptr)
            m_draw(this, renderer, record);
    }
    DrawFunction getDrawFunction() const { return m_draw; }

protected:
    DrawFunction m_draw = nullptr;
};

class CVXGLEffectShaderBase : public IEffectShader, public CShader {
public:
    enum Flag : uint32_t {
        FLAG_WHOLE_DEPTH = 1u << 1,
        FLAG_DEPTH_RANGE = 1u << 2,
        FLAG_SLOT_LAYOUT = 1u << 4,
        FLAG_DEFAULT_LIGHTS = 1u << 16,
    };
    enum PassMask : int { MASK_VERTEX_KEEP = 0, MASK_PIXEL_KEEP = 1, MASK_VERTEX_DIRECT = 2, MASK_PIXEL_DIRECT = 3 };
    static constexpr int kMaskPasses = 128;
    // The framework's texture slots of the shader (the scene copy is slot 1).
    static constexpr int kFrameworkTextureSlots = 4;

    CVXGLEffectShaderBase();
    ~CVXGLEffectShaderBase() override;

    // The shader part's own begin and end stay reachable beside the effect forms.
    using CShader::begin;
    using CShader::end;

    bool begin(CEffectRenderer* renderer, const S_CAMERA* camera, const S_FOG_RECORD* parameters,
               const S_EFFECT_LIGHT_SET* lightSet, void* user, uint32_t value) override;
    void end(CEffectRenderer* renderer, void* data = nullptr, uint32_t value = 0) override;
    uint32_t retain() override { return addRef(); }
    uint32_t release() override { return CShader::release(); }

    // Takes a reference to the new texture (null allowed) before dropping the old one. With a rect
    // {left, top, right, bottom} the origin is its corner and the size its extent; without one the
    // texture's size (1 x 1 without a texture) at origin 0.
    void setDepthTexture(CDX11Texture* texture, int32_t kind, const int32_t* rect, bool whole, bool depthRange);
    // On: flag 0x10 and the slot layout rebuilt; off: the flag and the keep masks cleared.
    void setSlotLayoutEnabled(bool on);
    // The names the slot layout looks up: texture slot i and parameter i name names[index]; a
    // negative index (or one past the names) names nothing. The arrays must outlive the shader.
    struct S_SLOT_NAMES {
        const char* const* names = nullptr;
        uint32_t nameCount = 0;
        const int32_t* textures = nullptr;
        uint32_t textureCount = 0;
        const int32_t* parameters = nullptr;
        uint32_t parameterCount = 0;
    };
    static constexpr uint32_t kSlotAccessoryBlocks = 5;
    // The framework switches the layout on without names (it has no table of them to give), so in
    // the product the layout marks nothing unused and every slot keeps its binding.
    void setSlotNames(const S_SLOT_NAMES& names);
    // What the slot layout found: bit i set for texture slot i or parameter i that no stage
    // table and no accessory block names (both cleared while the layout is off).
    const uint32_t* unusedTextureMask() const { return m_unusedTextures; }
    const uint32_t* unusedParameterMask() const { return m_unusedParameters; }

    bool setPass(int32_t pass) override;
    bool prepareTextureSlots() override;
    bool selectStateBlock0(uint32_t n) override;
    bool selectStateBlock5(uint32_t n) override;

    // Textures and the colour constant the framework's effect service hands the shader; the
    // concrete effect shader binds them when it draws.
    void bindTexture(int32_t slot, const CDX11Texture* texture);
    void bindTexture(int32_t slot, const S_TEXTURE_DATA* texture);
    const S_TEXTURE_DATA* getTexture(int32_t slot) const;
    void markTexturesChanged() { ++m_textureChanges; }
    int32_t getTextureChanges() const { return m_textureChanges; }
    Vector4& colorConstant() { return m_colour; }

    uint32_t getEffectFlags() const { return m_effectFlags; }
    uint32_t* passMask(PassMask which) { return m_masks[which]; }
    static void setPassBit(uint32_t* mask, int32_t pass, bool on);
    static bool testPassBit(const uint32_t* mask, int32_t pass);
    int32_t getDepthKind() const { return m_depthKind; }
    int32_t getDepthMode() const { return m_depthMode; }
    CDX11Texture* getDepthTexture() const { return m_depthTexture; }
    const int32_t* getDepthOrigin() const { return m_depthOrigin; }
    const int32_t* getDepthSize() const { return m_depthSize; }
    int32_t getFirstSlotCount() const { return m_slotCounts[0]; }
    int32_t getSecondSlotCount() const { return m_slotCounts[1]; }
    CDX11SynergisticGraphicsContext* getRendererContext() const { return m_rendererContext; }
    const S_SHADER_STATE_TABLE& getSceneTable() const { return m_table; }
    const S_CAMERA& getCameraCopy() const { return m_camera; }
    void* getUser() const { return m_user; }
    const uint8_t* getExtensionBlock(int kind) const { return kind >= 0 && kind < 3 ? m_extensions[kind] : nullptr; }

protected:
    // Recomputes the unused-slot masks while the slot layout is on and the shader has parameter
    // tables.
    virtual void rebuildSlotLayout();
    void rebuildSlotLayoutIfOn() {
        if ((m_effectFlags & FLAG_SLOT_LAYOUT) != 0)
            rebuildSlotLayout();
    }

private:
    uint32_t m_effectFlags = 0;
    uint32_t m_masks[4][kMaskPasses / 32] = {};
    int32_t m_slotCounts[2] = {};
    int32_t m_depthKind = 3;
    int32_t m_depthMode = 2;
    CDX11Texture* m_depthTexture = nullptr;
    CDX11SynergisticGraphicsContext* m_rendererContext = nullptr;
    int32_t m_depthOrigin[2] = {};
    int32_t m_depthSize[2] = {1, 1};
    S_CAMERA m_camera{};
    S_SHADER_STATE_TABLE m_table{};
    void* m_user = nullptr;
    const uint8_t* m_extensions[3] = {};
    // The tables installed before begin: the scene's table, and the same again when it was
    // installed with its occlusion arrays.
    const S_SHADER_STATE_TABLE* m_savedTable = nullptr;
    const S_SHADER_STATE_TABLE* m_savedFullTable = nullptr;
    bool m_ownWithOcclusion = false;
    const S_TEXTURE_DATA* m_textures[kFrameworkTextureSlots] = {};
    int32_t m_textureChanges = 0;
    Vector4 m_colour{0.0f, 0.0f, 0.0f, 0.0f};
    S_SLOT_NAMES m_slotNames;
    CShaderParamBlock* m_slotAccessories[kSlotAccessoryBlocks] = {};
    uint32_t m_unusedTextures[kMaskPasses / 32] = {};
    uint32_t m_unusedParameters[kMaskPasses / 32] = {};
};

} // namespace vxgl
