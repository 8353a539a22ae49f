// The shader classes of the shader table's Types: for each Type, the creation of its shader
// from a shader file (decorated when the file asks for accessories, plain otherwise) and the
// framework classes that are defined with the table.
#pragma once

#include <cstdint>

#include "vxgl/shader/GeneralShader.h"

namespace vxgl {
class CShaderAccessory;
class CShadowMapper;
class IInputStream;
} // namespace vxgl

namespace ambrix {

inline constexpr int32_t kShaderTypeCount = 35;
// The Type whose rows hold no shader.
inline constexpr int32_t kShaderTypeNone = 30;
inline constexpr int32_t kShaderTypeToon = 0;
inline constexpr int32_t kShaderTypeEffect = 1;
inline constexpr int32_t kShaderTypeShadowMap = 5;
inline constexpr int32_t kShaderTypeWriteDepth = 6;
inline constexpr int32_t kShaderTypeFormatVariant = 7;
inline constexpr int32_t kShaderTypeStandard = 8;
inline constexpr int32_t kShaderTypeFieldGrass = 9;
inline constexpr int32_t kShaderTypeGrass = 10;
inline constexpr int32_t kShaderTypeRiver = 11;
inline constexpr int32_t kShaderTypeClusterLightCulling = 12;
inline constexpr int32_t kShaderTypeDeferredShading = 14;
inline constexpr int32_t kShaderTypeMerge = 16;
inline constexpr int32_t kShaderTypeTerrain = 18;
inline constexpr int32_t kShaderTypeSkyPlane = 19;
inline constexpr int32_t kShaderTypeCloudPlane = 20;
inline constexpr int32_t kShaderTypeCloudHeight = 21;
inline constexpr int32_t kShaderTypeCloudParticle = 22;
inline constexpr int32_t kShaderTypeNoise = 23;
inline constexpr int32_t kShaderTypeStar = 24;
inline constexpr int32_t kShaderTypeEye = 25;
inline constexpr int32_t kShaderTypeLayout = 26;
inline constexpr int32_t kShaderTypeS4Skin = 27;
inline constexpr int32_t kShaderTypeReflectiveShadowMap = 33;
inline constexpr int32_t kShaderTypeDebugClusterLightCount = 13;
inline constexpr int32_t kShaderTypeRealtimeLocalReflection = 15;
inline constexpr int32_t kShaderTypeWriteIndirect = 17;
inline constexpr int32_t kShaderTypeDeferredDecal = 28;
inline constexpr int32_t kShaderTypeGBufferEdit = 29;
inline constexpr int32_t kShaderTypeLPVInjection = 31;
inline constexpr int32_t kShaderTypeLPVPropagation = 32;
inline constexpr int32_t kShaderTypeVoxelize = 34;

// The toon shader: a general shader whose objects are drawn through all passes before the next
// object (flag bit 0). With a two-pass technique, pass 0 draws the body with the object's own
// culling and pass 1 the outline hull with the other faces culled: back-face culling turns into
// front-face culling, and so does no culling (double-sided objects get their outline too); front-
// face culling turns into back-face culling. The cull code is taken at every setPass(1) and put
// back by the clearPass2 that ends pass 1, so no object's culling leaks into the next object.
class CCorvaneToonShaderFU_2Pass : public vxgl::CGeneralShader {
public:
    static constexpr uint32_t kFlagAllPassesPerObject = 0x1;
    CCorvaneToonShaderFU_2Pass() { setFlags(getFlags() | kFlagAllPassesPerObject); }

    bool setPass(int32_t pass) override;
    void clearPass2() override;
    uint32_t getSavedCullCode() const { return m_savedCullCode; }

private:
    uint32_t m_savedCullCode = 0;
    bool m_outlinePass = false;
};

// The framework's own general shader, with the fields of a blend override: off at construction,
// alpha blending as its blend word, blending enabled.
class AXShaderBase : public vxgl::CGeneralShader {
public:
    static constexpr uint32_t kAlphaBlendWord = 0x554400;

    // With the override on, begin sets blending of target 0 and the blend word of every target
    // before the general shader's begin.
    bool begin() override;
    void setBlendOverride(bool on, uint32_t blendWord, bool blendEnable) {
        m_blendOverride = on ? 1 : 0;
        m_blendWord = blendWord;
        m_blendEnable = blendEnable ? 1 : 0;
    }

    bool isBlendOverridden() const { return m_blendOverride != 0; }
    uint32_t getBlendArgument() const { return m_blendArgument; }
    uint32_t getBlendWord() const { return m_blendWord; }
    uint32_t getBlendCount() const { return m_blendCount; }
    bool isBlendEnabled() const { return m_blendEnable != 0; }
    const uint8_t* getReserved() const { return m_reserved; }

private:
    uint8_t m_blendOverride = 0;
    uint32_t m_blendArgument = 2;
    uint32_t m_blendWord = kAlphaBlendWord;
    uint32_t m_blendCount = 3;
    uint8_t m_blendEnable = 1;
    uint8_t m_reserved[2] = {};
};

class ShaderCreateArgs;

struct ShaderTypeClass {
    // Reads the file from stream and answers the shader with one reference, or null, with the
    // request's device (null: the default one), allocator (null: the engine's), external tables and
    // create-resources flag; the shadow-map Types attach the block's attached object, a shadow mapper.
    vxgl::CShader* (*create)(vxgl::IInputStream* stream, const ShaderCreateArgs& args);
    // The first accessory of a shader this Type created; null for a plain one.
    vxgl::CShaderAccessory* (*accessoriesOf)(vxgl::CShader* shader);
};

// The class of a Type; null for Type 30, Types outside 0-34 and Types whose class this build
// does not have yet.
const ShaderTypeClass* getShaderTypeClass(int32_t type);
// The class of the two outline shader files, which no Type names.
const ShaderTypeClass& getOutlineShaderClass();
// True for the Types 0-34 other than 30 that have no class yet: their rows stay without shader.
bool isShaderTypeNotBuilt(int32_t type);

} // namespace ambrix
