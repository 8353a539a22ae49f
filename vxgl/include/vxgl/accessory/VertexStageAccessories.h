// Three accessories whose rows the vertex stage reads: the sphere normal centre ("SphereNormal"),
// a depth bias that draws the material without writing depth ("VertexDepthBias"), and the
// illustration parameters ("Illustration") which, with the option "GlobalMask", bind a global
// mask texture and project the material's centre to the screen.
#pragma once

#include <cstdint>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

// Three shader accessories share one creator template, which reports their row count and byte size
// and then builds them in memory the caller supplies. Once built, an accessory adds its own
// declaration to the shader's parameter chain, and the first row held there locates its values.
// The depth bias also brackets the draw with begin and end, while the illustration one keeps
// options from its record and a mask texture.
class CSphereNormalAccessory final : public CShaderAccessory {
public:
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    uint32_t getFirstRow() const { return m_declaration.firstRow; }
    static void registerCreator();

private:
    S_PARAM_SET_DESC m_declaration{};
};

class CVertexDepthBiasAccessory final : public CShaderAccessory {
public:
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    // Turns depth writes off for the draw when they are on; end restores the saved setting.
    bool begin(CShader* shader) override;
    void end(CShader* shader) override;
    uint32_t getFirstRow() const { return m_declaration.firstRow; }
    static void registerCreator();

private:
    S_PARAM_SET_DESC m_declaration{};
    // Carries the setting from begin to end, so both must run on the same accessory object.
    uint8_t m_savedDepthWrite = 0;
};

class CIllustrationAccessory final : public CShaderAccessory {
public:
    static constexpr int32_t kMaskKind = 60;
    // Offsets from getFirstRow, not absolute rows: with a first row of 12, ROW_MASK_PARAM is row
    // 15.
    enum Row : uint32_t { ROW_PARAMS = 0, ROW_CENTER = 1, ROW_SCALE = 2, ROW_MASK_PARAM = 3, ROW_MASK_OFFSET_SCALE = 4 };

    // The object sits in memory it does not own, so this destructor must be run explicitly;
    // freeing the memory alone would skip the drop.
    ~CIllustrationAccessory() override { m_mask.drop(); }
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    static void readOptions(CIllustrationAccessory* accessory, const S_SHADER_ACCESSORY_RECORD* record);
    static void registerCreator();

    bool hasGlobalMask() const { return m_globalMask; }
    bool hasAmbientDiffuseControl() const { return m_ambientDiffuseControl; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }

private:
    S_PARAM_SET_DESC m_declaration{};
    bool m_ambientDiffuseControl = false;
    bool m_globalMask = false;
    S_ACCESSORY_TEXTURE m_mask;
};

template <class A> class CPlainAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CPlainAccessoryCreator(const char* name, uint32_t rows) : CShaderAccessoryCreator(name), m_rows(rows) {}
    // The record is ignored: every material gets the count given at construction, whatever its
    // options.
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return m_rows; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(A); }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override {
        if (memory == nullptr)
            return nullptr;
        // Placement new allocates nothing; the memory must hold getAccessorySize bytes, aligned
        // for A.
        A* accessory = new (memory) A();
        // Resolved at compile time, and only CIllustrationAccessory qualifies here. If its
        // readOptions stopped matching this call, the code would still compile but skip it,
        // leaving both option flags false.
        if constexpr (requires { A::readOptions(accessory, record); })
            A::readOptions(accessory, record);
        return accessory;
    }

private:
    uint32_t m_rows;
};

using CSphereNormalAccessoryCreator = CPlainAccessoryCreator<CSphereNormalAccessory>;
using CVertexDepthBiasAccessoryCreator = CPlainAccessoryCreator<CVertexDepthBiasAccessory>;
using CIllustrationAccessoryCreator = CPlainAccessoryCreator<CIllustrationAccessory>;

} // namespace vxgl
