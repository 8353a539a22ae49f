// Screen-space ambient occlusion by horizon tracing over the depth buffer. The shader owns the
// targets it writes between its passes and builds its pass list from its settings:
//   0 linear depth, 1 half-resolution depth, 2 occlusion, 3 and 4 pixel blur (rows, columns),
//   5 and 6 compute blur (rows, columns).
// Every parameter of its own table comes from the camera, the viewport and up to eight parameter
// layers.
//
// Key fields of the parameter set (byte offsets; fields beyond the file's set size do not exist:
// their setters do nothing and their getters answer the default): 0 linear-depth pass (byte),
// 4 normal mode in use, 8 compiled ray count (0 dynamic), 12 normals used, 16 compiled blur width
// (0 dynamic), 20 Gaussian weights (byte), 24 and 28 compared only, 32 and 36 (bytes), 40 layer
// mode bits, 44 extra-input mode, 48 layer count (default 2), 52 (default 3), 56 (byte), 60
// second-radius ramp (byte).
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11Texture;
struct S_CAMERA;
struct S_VIEWPORT;

class CHorizonBasedAmbientOcclusionShader : public CShader {
public:
    static constexpr uint32_t kLayers = 8;
    static constexpr uint32_t kMaxPasses = 5;
    static constexpr int32_t kMaxKernelWidth = 33;
    static constexpr uint32_t kComputeGroupWidth = 320;
    // The depth-view format that leaves the depth input's view as it is.
    static constexpr uint32_t kKeepDepthView = 113;
    // Usage kinds of the inputs.
    static constexpr uint32_t kUsageNormal = 3;
    static constexpr uint32_t kUsageDepth = 8;
    static constexpr uint32_t kUsageComputeDepth = 128;
    static constexpr uint32_t kUsageNoise = 129;
    static constexpr uint32_t kUsageExtra = 130;
    static constexpr uint32_t kUsageBlur = 131;
    enum Row : uint32_t {
        ROW_RESOLUTION = 0,
        ROW_DEPTH = 1,
        ROW_VIEW = 2,
        ROW_RADIUS = 3,
        ROW_RAY = 4,
        ROW_OCCLUSION = 5,
        ROW_BLUR = 6,
        ROW_SWITCH_REF = 7,
        ROW_RADIUS2 = 8,
    };
    enum Pass : int32_t {
        PASS_LINEAR_DEPTH = 0,
        PASS_HALF_DEPTH = 1,
        PASS_OCCLUSION = 2,
        PASS_BLUR_ROWS = 3,
        PASS_BLUR_COLUMNS = 4,
        PASS_COMPUTE_ROWS = 5,
        PASS_COMPUTE_COLUMNS = 6,
    };
    enum LayerValue : uint32_t {
        LAYER_RADIUS,
        LAYER_MAX_RADIUS_RATE,
        LAYER_STEP_COUNT,
        LAYER_ANGLE_BIAS,
        LAYER_CONTRAST,
        LAYER_MAX_OCCLUSION,
        LAYER_SECOND_RADIUS,
        LAYER_RAMP_START,
        LAYER_RAMP_END,
    };
    struct S_LAYER {
        float radius = 50.0f;
        float maxRadiusRate = 0.1f;
        int32_t stepCount = 6;
        float angleBias = 0.17453292f;
        float contrast = 2.0f;
        float maxOcclusion = 1.0f;
        float secondRadius = 50.0f;
        float rampStart = 0.0f;
        float rampEnd = 1.0f;
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    CHorizonBasedAmbientOcclusionShader() = default;
    ~CHorizonBasedAmbientOcclusionShader() override;

    // The 4 x 4 noise of the occlusion pass (format code 1, one mip): texels row by row, red and
    // green from two values of x <- 69069 x + 1 (from x = 1) each scaled to a byte, blue and alpha
    // 0. Null when the texture cannot be made or written.
    static CDX11Texture* createNoiseTexture(CDX11GraphicsDevice* device);
    // Whether a pass runs as a compute program.
    static bool isComputePass(int32_t pass) { return pass == PASS_COMPUTE_ROWS || pass == PASS_COMPUTE_COLUMNS; }

    // ---- key fields ----
    void setLinearDepthPass(bool on);
    void setKeyField32(bool on);
    void setKeyField36(bool on) { writeKeyByte(36, on ? 1 : 0); }
    void setKeyField52(int32_t value) { writeKeyWord(52, value); }
    void setKeyField56(bool on) { writeKeyByte(56, on ? 1 : 0); }
    void setUseNormals(bool on);
    void setNormalInput(CDX11Texture* texture, int32_t mode);
    void setNormalMode(int32_t mode);
    void setRayCount(int32_t count, bool dynamic);
    // Width at most 33; with Gaussian weights of the form 4k + 1, otherwise odd.
    void setBlurKernel(int32_t width, bool dynamic);
    void setGaussianBlur(bool on);
    void setLayerMode(int32_t bits) { writeKeyWord(40, bits); }
    void setExtraInputMode(int32_t mode) { writeKeyWord(44, mode); }
    void setLayerCount(int32_t count) { writeKeyWord(48, count); }
    void setSecondRadiusRamp(bool on) { writeKeyByte(60, on ? 1 : 0); }

    bool getLinearDepthPass() const { return keyByte(0, 0) != 0; }
    bool getKeyField32() const { return keyByte(32, 0) != 0; }
    bool getKeyField36() const { return keyByte(36, 0) != 0; }
    int32_t getNormalModeKey() const { return keyWord(4, 0); }
    int32_t getRayCountKey() const { return keyWord(8, 0); }
    bool getUseNormals() const { return keyWord(12, 0) != 0; }
    int32_t getBlurKernelKey() const { return keyWord(16, 0); }
    bool getGaussianBlur() const { return keyByte(20, 0) != 0; }
    int32_t getLayerMode() const { return keyWord(40, 0); }
    int32_t getExtraInputMode() const { return keyWord(44, 0); }
    int32_t getLayerCount() const { return keyWord(48, 2); }
    int32_t getKeyField52() const { return keyWord(52, 3); }
    bool getKeyField56() const { return keyByte(56, 0) != 0; }
    bool getSecondRadiusRamp() const { return keyByte(60, 0) != 0; }

    // ---- values ----
    void setBlurSharpness(float value) { m_blurSharpness = value; }
    void setHalfResolution(bool on) { m_halfResolution = on; }
    void setComputeBlur(bool on) { m_computeBlur = on; }
    void setDepthViewFormat(uint32_t format) { m_depthViewFormat = format; }
    // Layers above 7 are ignored.
    void setSwitchRef(uint32_t layer, int32_t value);
    void setLayerValue(uint32_t layer, LayerValue which, float value);
    void setAllLayers(LayerValue which, float value);
    void setSecondRadiusRampRange(float start, float end);
    // Depth linearisation and the screen-to-view mapping of the camera in the viewport.
    void setCamera(const S_CAMERA& camera, const S_VIEWPORT& viewport);

    // ---- inputs and targets (each keeps a reference) ----
    void setDepthInput(CDX11Texture* texture);
    void setExtraInput(CDX11Texture* texture);
    void setNoiseTexture(CDX11Texture* texture);
    void setLinearDepthTarget(CDX11Texture* target, bool providedElsewhere);
    void setHalfDepthTarget(CDX11Texture* target, bool providedElsewhere);
    // The occlusion pass's output: full resolution, or half resolution while that flag is on.
    void setOcclusionTarget(CDX11Texture* target);
    void setHalfOcclusionTarget(CDX11Texture* target);
    void setBlurIntermediateTarget(CDX11Texture* target);
    void setFinalOcclusionTarget(CDX11Texture* target);

    // ---- observers ----
    int32_t getRayCount() const { return m_rayCount; }
    bool isRayCountDynamic() const { return m_rayDynamic; }
    int32_t getBlurKernel() const { return m_blurWidth; }
    bool isBlurKernelDynamic() const { return m_blurDynamic; }
    float getBlurSharpness() const { return m_blurSharpness; }
    bool getHalfResolution() const { return m_halfResolution; }
    bool getComputeBlur() const { return m_computeBlur; }
    int32_t getNormalMode() const { return m_normalMode; }
    const S_LAYER& getLayer(uint32_t layer) const { return m_layers[layer & 7]; }
    int32_t getSwitchRef(uint32_t layer) const { return m_switchRef[layer & 7]; }
    const float* getDepthParam() const { return m_depthParam; }
    const float* getViewParam() const { return m_viewParam; }
    CDX11Texture* getDepthInput() const { return m_depth; }
    CDX11Texture* getNormalInput() const { return m_normal; }
    CDX11Texture* getNoiseTexture() const { return m_noise; }
    CDX11Texture* getLinearDepthTarget() const { return m_linearDepth; }
    CDX11Texture* getHalfDepthTarget() const { return m_halfDepth; }
    CDX11Texture* getHalfOcclusionTarget() const { return m_halfOcclusion; }
    CDX11Texture* getBlurIntermediateTarget() const { return m_blurIntermediate; }
    CDX11Texture* getFinalOcclusionTarget() const { return m_final; }
    // The pass list the last getPassCountCommitted built.
    uint32_t getPassListLength() const { return m_passCount; }
    int32_t getPassAt(uint32_t index) const { return index < m_passCount ? m_passes[index] : -1; }
    int32_t getActivePass() const { return m_pass; }

    // ---- shader operations ----
    bool begin() override;
    uint32_t getPassCountCommitted() override;
    void flushDeferredParameters() override;
    bool setPass(int32_t index) override;
    void clearPass2() override;
    void apply() override;
    using CShader::getDispatchSize;
    // Compute passes only: the group counts of the active pass.
    bool getDispatchSize(uint32_t* x, uint32_t* y, uint32_t* z) const;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    // A field exists when the set reaches past its word: byte fields count as whole words, so the
    // byte at 32 needs a set of 36 bytes.
    bool hasKey(uint32_t offset, uint32_t) const { return offset + 4 <= parameterSetBytes(); }
    int32_t keyWord(uint32_t offset, int32_t fallback) const;
    int32_t keyByte(uint32_t offset, int32_t fallback) const;
    void writeKeyWord(uint32_t offset, int32_t value);
    void writeKeyByte(uint32_t offset, uint8_t value);
    void refreshNormalKey();
    CDX11Texture* passTarget(int32_t pass) const;
    void bindInput(uint32_t usage, int32_t computeSlot, bool compute, S_TEXTURE_DATA* binding);
    // The compute passes' depth and occlusion slots (usage kinds 128 and 131, 16 = none) in the
    // register map as it now stands.
    void lookUpComputeSlots();
    void applyOcclusionRows(float width, float height);

    CDX11Texture* m_depth = nullptr;
    CDX11Texture* m_normal = nullptr;
    CDX11Texture* m_extra = nullptr;
    CDX11Texture* m_noise = nullptr;
    CDX11Texture* m_linearDepth = nullptr;
    CDX11Texture* m_halfDepth = nullptr;
    CDX11Texture* m_occlusion = nullptr;
    CDX11Texture* m_halfOcclusion = nullptr;
    CDX11Texture* m_blurIntermediate = nullptr;
    CDX11Texture* m_final = nullptr;
    bool m_linearDepthElsewhere = false;
    bool m_halfDepthElsewhere = false;
    int32_t m_normalMode = 0;
    S_LAYER m_layers[kLayers];
    int32_t m_rayCount = 8;
    bool m_rayDynamic = true;
    int32_t m_blurWidth = 17;
    bool m_blurDynamic = true;
    float m_blurSharpness = 10.0f;
    bool m_halfResolution = true;
    bool m_computeBlur = false;
    uint32_t m_depthViewFormat = kKeepDepthView;
    float m_depthParam[4] = {};
    float m_viewParam[4] = {};
    float m_radius[kLayers][4] = {};
    float m_ray[kLayers][4] = {};
    float m_occlusionParam[kLayers][4] = {};
    float m_radius2[kLayers][4] = {};
    int32_t m_switchRef[kLayers] = {};
    uint32_t m_computeDepthSlot = 16;
    uint32_t m_computeBlurSlot = 16;
    int32_t m_passes[kMaxPasses] = {};
    uint32_t m_passCount = 0;
    int32_t m_pass = -1;
    bool m_pushed = false;
    // State saved by setPass and put back by clearPass2.
    int32_t m_savedViewport[6] = {};
    float m_savedDepthRange[2] = {0.0f, 1.0f};
    bool m_savedDepthTest = true;
    uint8_t m_savedWriteMask = 0xF;
    bool m_savedBlend = false;
};

} // namespace vxgl
