// The grass shaders as far as shader creation needs them: the grass shader's twenty rows (wind,
// eye position, clip and scale distances, phases, attribute caches, field and model ranges), the
// physically based grass shader that adds the family's six ambient rows behind them, and the
// framework's grass shader that adds the material colour. The grass shader's clip rows have their
// setters here; the rest of its drawing behaviour comes with the field grass.
#pragma once

#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CGrassShader : public CShader {
public:
    static constexpr uint32_t kRowCount = 20;
    enum Row : uint32_t { ROW_FAR_CLIP_BEGIN = 3, ROW_FAR_CLIP_END = 4, ROW_NEAR_CLIP = 5 };
    static const S_PARAM_SET_DESC* getParameterDescription();

    // The clip distances of the blades; each row is written (and marked) only when it changes.
    void setFarClipBegin(float distance) { setClipRow(ROW_FAR_CLIP_BEGIN, distance); }
    void setFarClipEnd(float distance) { setClipRow(ROW_FAR_CLIP_END, distance); }
    void setNearClip(float distance) { setClipRow(ROW_NEAR_CLIP, distance); }

private:
    void setClipRow(uint32_t row, float distance) {
        if (m_ownTable != nullptr && m_ownTable->rowCount > row)
            m_ownTable->setFloat(row, distance);
    }
};

// Rows 20-25 are the ambient rows of the physically based template.
class CPhysicallyBasedGrassShader : public CPhysicallyBasedShaderBase<CGrassShader> {};

// Row 26: the material colour "cvColor".
class AXPhysicallyBasedGrassShader : public CPhysicallyBasedGrassShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();
};

} // namespace vxgl
