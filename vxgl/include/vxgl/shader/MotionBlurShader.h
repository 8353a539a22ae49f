// The motion-blur shader: besides the current transforms it gives the vertex stage the previous
// frame's bone and camera matrices, binds the blur texture to pixel slot 0 at every apply and wraps
// its passes in a fixed additive blend set-up that it restores afterwards. The first word of its
// parameter set is the blur sample count.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

struct S_CAMERA;

class CMotionBlurShader : public CShader {
public:
    static constexpr uint32_t kBoneVectors = 384;
    // Colour and alpha: source factor 1, destination factor 5, operation 0.
    static constexpr uint32_t kBlendWord = 0x00551100u;
    enum Row : uint32_t { ROW_PREV_BONES = 0, ROW_PREV_W2P = 1, ROW_CUR_W2V = 2, ROW_PREV_W2V = 3 };

    static const S_PARAM_SET_DESC* getParameterDescription() { return getMotionBlurParameterDescription(); }

    CMotionBlurShader() { m_flags &= ~uint32_t(FLAG_CLASS_OPTION); }
    // True only for a plain motion-blur shader: a decorated one (or any other class) answers false.
    static bool isExactType(const CResource* object);

    void destroySelf() override;
    // Unbinds the bound pixel slots, saves the blend state and sets the blur's; one pass.
    uint32_t getPassCountCommitted() override;
    // Restores the blend state saved by getPassCountCommitted.
    void flushDeferredParameters() override;
    void apply() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    void setPreviousBoneMatrices(const float* vectors, uint32_t bones);
    void setCameras(const S_CAMERA& current, const S_CAMERA& previous);
    // Takes a reference on owner (the texture) and sets the record's sampler bits for the blur.
    void setBlurTexture(CResource* owner, S_TEXTURE_DATA* record);
    // Kept in 1-8; marks the parameter set pending when it changes the live set's first word.
    void setSampleCount(int32_t count);
    int32_t getSampleCount() const;

private:
    CResource* m_blurTexture = nullptr;
    const S_TEXTURE_DATA* m_blurRecord = nullptr;
    alignas(16) float m_previousBones[kBoneVectors * 4] = {};
    float m_previousViewProjection[16] = {};
    float m_currentWorldToView[16] = {};
    float m_previousWorldToView[16] = {};
    bool m_savedBlendEnable = false;
    uint32_t m_savedBlendWord = 0;
};

} // namespace vxgl
