// Indexed rim lighting ("IndexedRim"): a material carries only its rim style index ("rmIndex");
// the styles live in five tables that every shader shares through one external parameter table,
// so one write to an entry reaches every shader using it. The tables are one counted object that
// the framework creates and installs at start-up and fills from the environment and its presets.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CIndexedRimLightingParameter final : public CResource {
public:
    static constexpr int32_t kRimCount = 64;
    // Rows of the shared table.
    enum Row : uint32_t { ROW_RIM_COLOR = 0, ROW_RIM_EXTRA = 1, ROW_EMISSIVE = 2, ROW_REFLECTION = 3, ROW_TRANSMISSION = 4 };

    // The object with its start values and its table (rows bound to the arrays); null when the
    // allocation or the table fails.
    static CIndexedRimLightingParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // Setters compare first; a change marks the row dirty over the changed elements only. Indices
    // outside 0-63 are ignored.
    void setRimColor(int32_t index, const float color[4]);
    void setRimExtX(int32_t index, int32_t value) { setRimExtra(index, 0, value); }
    void setRimExtY(int32_t index, int32_t value) { setRimExtra(index, 1, value); }
    void setRimExtZ(int32_t index, int32_t value) { setRimExtra(index, 2, value); }
    void setEmissivePair(int32_t index, const float values[8]) { setPair(ROW_EMISSIVE, m_emissive, index, values); }
    void setReflectionScalePair(int32_t index, const float values[8]) {
        setPair(ROW_REFLECTION, m_reflection, index, values);
    }
    void setTransmissionScale(int32_t index, const float xyz[3]);

    // Getters answer zeros (null for the colour) outside 0-63.
    const float* getRimColor(int32_t index) const;
    int32_t getRimExtX(int32_t index) const { return getRimExtra(index, 0); }
    int32_t getRimExtY(int32_t index) const { return getRimExtra(index, 1); }
    int32_t getRimExtZ(int32_t index) const { return getRimExtra(index, 2); }
    void getEmissivePair(int32_t index, float out[8]) const { getPair(m_emissive, index, out); }
    void getReflectionScalePair(int32_t index, float out[8]) const { getPair(m_reflection, index, out); }
    void getTransmissionScale(int32_t index, float out[3]) const;
    CShaderParamBlock* getParameterTable() const { return m_table; }

private:
    CIndexedRimLightingParameter() = default;
    ~CIndexedRimLightingParameter() override;
    void setRimExtra(int32_t index, int component, int32_t value);
    int32_t getRimExtra(int32_t index, int component) const;
    void setPair(uint32_t row, float (*pairs)[4], int32_t index, const float values[8]);
    static void getPair(const float (*pairs)[4], int32_t index, float out[8]);
    void markElement(uint32_t row, uint32_t element);

    IMemoryAllocator* m_allocator = nullptr;
    CShaderParamBlock* m_table = nullptr;
    alignas(16) float m_rimColors[kRimCount][4];
    int32_t m_rimExtras[kRimCount][4];
    float m_emissive[2 * kRimCount][4];
    float m_reflection[2 * kRimCount][4];
    float m_transmission[kRimCount][4];
};

void setIndexedRimLightingParameter(CIndexedRimLightingParameter* parameter);
CIndexedRimLightingParameter* getIndexedRimLightingParameter();

class CIndexedRimLightingAccessory final : public CShaderAccessory {
public:
    CIndexedRimLightingAccessory();
    ~CIndexedRimLightingAccessory() override;

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    CShaderParamBlock* getSharedParameterTable(IMemoryAllocator* allocator) override;
    bool onAttach(CShader* shader) override;

    uint32_t getFirstRow() const { return m_declaration.firstRow; }
    CIndexedRimLightingParameter* getParameter() const { return m_parameter; }

private:
    CIndexedRimLightingParameter* m_parameter = nullptr;
    S_PARAM_SET_DESC m_declaration{};
};

class CIndexedRimLightingAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CIndexedRimLightingAccessoryCreator() : CShaderAccessoryCreator("IndexedRim") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 1; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CIndexedRimLightingAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

void registerIndexedRimLightingAccessoryCreator();

} // namespace vxgl
