// The G-buffer accessory ("GBuffer"): records, per shader type, how the type writes the G-buffer
// in the process-wide options table (the first shader of a type decides) and gives the pixel
// stage the inverse transpose of the current view matrix when the shader's programs read it.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/posteffect/GBufferAccOptions.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CGBufferAccessory final : public CShaderAccessory {
public:
    enum Row : uint32_t { ROW_INVERSE_VIEW = 0, ROW_SHADER_ID = 1 };

    CGBufferAccessory() : m_inverseView(Matrix4::identity()) {}

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;

    // Registers the record's shader type in the options table; false when "ShaderType" is negative
    // or the table has no free entry for a new type.
    static bool registerShaderType(const S_SHADER_ACCESSORY_RECORD* record);

    uint32_t getFirstRow() const { return m_declaration.firstRow; }
    const Matrix4& getInverseView() const { return m_inverseView; }

private:
    S_PARAM_SET_DESC m_declaration{};
    Matrix4 m_inverseView;
};

class CGBufferAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CGBufferAccessoryCreator() : CShaderAccessoryCreator("GBuffer") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(CGBufferAccessory); }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                const CShaderFile* file) override;
};

void registerGBufferAccessoryCreator();

// Empties the process-wide options table and, for a nonzero count, gives it room for count
// entries from the engine's default allocator.
void setGBufferOptionsCapacity(int32_t count);
CGBufferAccOptions& getGBufferOptions();

} // namespace vxgl
