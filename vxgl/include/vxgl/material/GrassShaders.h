// The grass shaders as far as shader creation needs them: the grass shader's twenty rows (wind,
// eye position, clip and scale distances, phases, attribute caches, field and model ranges), the
// physically based grass shader that adds the family's six ambient rows behind them, and the
// framework's grass shader that adds the material colour. The grass shader's clip rows have their
// setters here; the rest of its drawing behaviour comes with the field grass.
#pragma once

#include "vxgl/grass/GrassScene.h"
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

    // The wind the blades bend in and the eye they fade from, kept for the draw; the rows they
    // fill come with the full grass drawing.
    void applyWind(const grass::CWind& wind) {
        m_windDirection = wind.getDirection();
        ++m_windUpdates;
    }
    void setEyePosition(const Vector4& eye) { m_eye = eye; }
    const Vector4& getWindDirection() const { return m_windDirection; }
    int32_t getWindUpdateCount() const { return m_windUpdates; }
    const Vector4& getEyePosition() const { return m_eye; }

private:
    Vector4 m_windDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_eye{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_windUpdates = 0;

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
