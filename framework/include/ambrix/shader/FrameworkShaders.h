// Framework shader classes over the graphics library's: the outline shader, the effect shader,
// the translucent eye shader (each adding one row of its own behind its base's) and the S4 skin
// shader. Their drawing behaviour beyond their bases comes with the passes that draw them.
#pragma once

#include <cstdint>

#include "vxgl/material/EffectShader.h"
#include "vxgl/material/OutlineShader.h"
#include "vxgl/shader/ConcreteShaders.h"

namespace vxgl {
class CDX11TextureBase;
struct S_CAMERA;
struct S_VIEWPORT;
} // namespace vxgl

namespace ambrix {

struct EnvOutline;

// Row 13: the material colour "cvColor". The outline is drawn with the face culling opposite to
// the model's: a pass turns cull mode 2 into 3 and anything else into 2, and puts the mode back
// when it is cleared. A context that culls nothing (mode 1) gets no outline: the pass is refused.
class AXOutlineShader : public vxgl::COutlineShader {
public:
    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();

    // With a record: "vOLIntensity", "fOLThicknessConstantRatio", "fOLZDecayRatio", "fOLLtEfFade",
    // "vOLAmbEfScaler", "vOLLPVEfScaler", "vOLColorScaler" and "fOLCSatFade" from it, in that
    // order. Without one, the first six get their defaults ((0, 1), 0, 0, 0, (0, 0, 0), (0, 0, 1))
    // and the colour scaler and saturation fade keep what they hold.
    void setOutlineParameters(const EnvOutline* record);

    // The base preparation, the defaults stored in the shader file, then the record defaults;
    // answers the base's result.
    bool prepareTextureSlots() override;
    bool setPass(int32_t pass) override;
    void clearPass() override;

    // The cull mode found when the last pass began.
    uint32_t getKeptCullMode() const { return m_keptCullMode; }

private:
    uint32_t m_keptCullMode = 0;
    bool m_cullSwitched = false;
};

// The shader part of the effect shader is its second base; row 17: "HdrRangeInv".
class AXEffectShader : public vxgl::CVXGLPhysicallyBasedEffectShader {
public:
    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();
    // The physically based effect's preparation, then "HdrRangeInv" 1; nothing is written when the
    // base fails.
    bool prepareTextureSlots() override;
};

// Row 5: the material colour "cvColor".
class AXEyeTShader : public vxgl::CTwinkleEyeTranslucenceShader {
public:
    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();
};

// The skin-scattering shader of the S4 path: a separable blur of the lit skin over a kernel of
// 11, 17 or 25 samples built from a sum of five Gaussians, the centre sample first. Its inputs are
// the depth (usage 128), the source light (129) and the second light (130). Its "mV2W" row reads a
// storage record of its own: {element size 64, 0, current element 0, element count 4} followed by
// room for four matrices.
//
// Parameter-set words 0-2: word 0 = 1 says the caller maps the whole screen itself, so "uvOffset"
// is left alone; words 1 and 2 select variants of the programs.
class AXS4SkinShader : public vxgl::CShader {
public:
    struct ViewToWorldStorage {
        uint32_t elementSize = 64;
        uint32_t reserved = 0;
        uint32_t currentElement = 0;
        uint32_t elementCount = 4;
        float matrices[4][16] = {};
    };
    static constexpr uint32_t kUsageDepth = 128;
    static constexpr uint32_t kUsageSource = 129;
    static constexpr uint32_t kUsageSecond = 130;
    static constexpr uint32_t kMaxSamples = 40;
    enum Row : uint32_t {
        ROW_CAMERA_RANGE = 0,
        ROW_UV_OFFSET = 1,
        ROW_KERNEL = 2,
        ROW_SAMPLE_COUNT = 3,
        ROW_WIDTH = 4,
        ROW_SCENE_INVERSE_SCALE = 5,
        ROW_VIEW_TO_WORLD = 6,
        ROW_TEXCOORD_OFFSET = 7,
    };

    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();
    ~AXS4SkinShader() override;

    // Each non-null texture is set as source, depth and second light.
    void setInputs(vxgl::CDX11TextureBase* source, vxgl::CDX11TextureBase* depth, vxgl::CDX11TextureBase* second);
    void clearInputs();
    void setPassWord0(int32_t value);
    void setPassWord1(int32_t value) { writeLiveParameterSetWord(1, value); }
    void setPassWord2(int32_t value) { writeLiveParameterSetWord(2, value); }
    // Mode 1, 2, 3: 11, 17, 25 samples (other modes keep the count); the kernel is rebuilt.
    void setSampleMode(int32_t mode);
    void setFalloff(const float falloff[4]);
    void setStrength(const float strength[4]);
    void setScatterWidth(float width) { m_width = width; }
    void setViewAngle(float degrees) { m_viewAngle = degrees; }
    void setSceneScale(float scale) { m_sceneScale = scale; }
    // From the view and the viewport: (f m / (n - f), n f m / (f - n), t a, t) with m the
    // viewport's maximum depth and t = tan(fov / 2).
    void updateCameraRange(const vxgl::S_CAMERA& view, const vxgl::S_VIEWPORT& viewport);
    // The viewport as a share of the screen: (x / W, y / H, width / W, height / H).
    void updateTexcoordOffset(const vxgl::S_VIEWPORT& viewport, int32_t screenWidth, int32_t screenHeight);
    void updateViewToWorld(const vxgl::S_CAMERA& view);

    // ---- observers ----
    int32_t getSampleMode() const { return m_sampleMode; }
    uint32_t getSampleCount() const { return m_sampleCount; }
    // Sample i: (r, g, b, offset).
    const float* getSample(uint32_t i) const { return m_kernel[i % kMaxSamples]; }
    const float* getStrength() const { return m_strength; }
    float getScatterWidth() const { return m_width; }
    float getViewAngle() const { return m_viewAngle; }
    float getSceneScale() const { return m_sceneScale; }
    const float* getCameraRange() const { return m_cameraRange; }
    const float* getTexcoordOffset() const { return m_texcoordOffset; }
    const ViewToWorldStorage& getViewToWorldStorage() const { return m_viewToWorld; }
    int32_t getPassWord(uint32_t index) const { return readParameterSetWord(m_liveSet, index); }
    vxgl::CResource* getInput(uint32_t usage) const {
        return usage >= kUsageDepth && usage <= kUsageSecond ? m_inputs[usage - kUsageDepth].texture : nullptr;
    }

    // ---- shader operations ----
    void apply() override;
    void setTextureImpl(uint32_t usageKind, const vxgl::S_TEXTURE_DATA* binding, vxgl::CResource* texture) override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    struct Input {
        vxgl::CResource* texture = nullptr;
        const vxgl::S_TEXTURE_DATA* binding = nullptr;
    };
    void reset();
    void buildKernel();

    Input m_inputs[3];
    int32_t m_word0 = 0;
    int32_t m_sampleMode = 0;
    uint32_t m_sampleCount = 0;
    float m_kernel[kMaxSamples][4] = {};
    float m_falloff[4] = {};
    float m_strength[4] = {};
    float m_width = 0.0f;
    float m_viewAngle = 0.0f;
    float m_sceneScale = 100.0f;
    float m_cameraRange[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    ViewToWorldStorage m_viewToWorld;
    float m_texcoordOffset[4] = {};
};

} // namespace ambrix
