// Texture animation accessories: scroll a texture's coordinates and step through a sprite sheet
// (a flipbook) over the shader timer, without code in the shader class. Each animated texture has
// a scroll row (speed u, speed v, start u, start v; units per second) and a flipbook row (columns,
// rows, seconds per cell, start cell) in the shader's own table; before each draw the accessory
// turns them into a UV offset in the shared per-frame row "txTrs01" ... "txTrs67" of the texture's
// coordinate set (two sets per row), which the vertex programs add.
//
// Thirteen single-texture accessories ("TexAnimationColor0" ... "TexAnimationDirtMaskMap", one
// creator class that remembers its type) and the all-textures accessory ("TexAnimationAll").
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

// Number of animated texture entries (colour layers 0-3, normal map, shader textures 0-3,
// emissive, glossiness, occlusion, dirt mask).
inline constexpr uint32_t kTexAnimationEntries = 13;

// The UV offset of one animation at timer (seconds s within the current period, n whole periods,
// period length L): scroll, then the flipbook cell when the flipbook row is valid (all of columns,
// rows and seconds per cell above 1.1920929e-5 in magnitude, and at least one whole column and
// row). Fractions keep the sign of their argument.
void texAnimationOffset(const float scroll[4], const float flipbook[4], float s, uint32_t n, float L, float* u,
                        float* v);

class CTexAnimationAccessoryBase : public CShaderAccessory {
public:
    // The scroll and flipbook rows at firstRow animate coordinate set `set` of the shader's shared
    // texture-transform rows; sets outside 0-7 and rows the programs do not use are left alone.
    static void animate(CShader* shader, int32_t set, uint32_t firstRow);
};

// One animated texture: the scroll and flipbook rows of table entry `entry`, on a fixed or found
// coordinate set.
class CSingleTexAnimationAccessory : public CTexAnimationAccessoryBase {
public:
    // entry 0-3: colour layer `entry` on coordinate set `entry`; 4-12: the texture of usage kind
    // `kind`, whose coordinate set the first matching texture slot gives.
    CSingleTexAnimationAccessory(uint32_t entry, int32_t kind);

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void onTextureSlotsRegistered(CShader* shader) override;
    void applyTextures(CShader* shader) override;

    int32_t getCoordinateSet() const { return m_set; }

private:
    bool isColourLayer() const { return m_entry < 4; }

    S_PARAM_SET_DESC m_declaration{};
    uint32_t m_entry;
    int32_t m_kind;
    int32_t m_set;
};

class CGeneralTexAnimationAccessory final : public CTexAnimationAccessoryBase {
public:
    static void registerCreator();

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void onTextureSlotsRegistered(CShader* shader) override;
    void applyTextures(CShader* shader) override;

    // The coordinate set of each entry, -1 when the shader does not use the texture.
    const int32_t* getCoordinateSets() const { return m_sets; }

private:
    S_PARAM_SET_DESC m_declaration{};
    int32_t m_sets[kTexAnimationEntries] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class CTextureAnimationAccessoryCreator final : public CShaderAccessoryCreator {
public:
    // Registers the thirteen single-texture creators in type order.
    static void registerCreators();
    // Registration name of a type (0-12); null outside.
    static const char* nameOf(int32_t type);

    CTextureAnimationAccessoryCreator(const char* name, int32_t type) : CShaderAccessoryCreator(name), m_type(type) {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CSingleTexAnimationAccessory);
    }
    // Null for a type outside 0-12.
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
    int32_t getType() const { return m_type; }

private:
    int32_t m_type;
};

class CGeneralTextureAnimationAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CGeneralTextureAnimationAccessoryCreator() : CShaderAccessoryCreator("TexAnimationAll") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2 * kTexAnimationEntries; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CGeneralTexAnimationAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

} // namespace vxgl
