// The scene pass of high-dynamic-range mode ("SimHDRAndDOF"): tone curve, bloom, star, lens flare
// and depth of field from the environment block, camera values and light shafts from the main
// light; "SimHDRAndDOF_sbg" adds the background-scene texture. The manager owns one of each,
// permanent, and hands them the environment, the camera and the light-shaft source (borrowed).
#pragma once

#include "camera/effect/PostEffectBase.h"

namespace ambrix {
class AXCamera;
class AXLightSet;
struct EnvData;
} // namespace ambrix

// The tone curve F(x) of the scene pass; "SIMHDR_PARAMS" is (1 / F(white), F(white)).
float simHdrToneCurve(float x);

class PostEffectSimHDRAndDOF : public PostEffectBase {
public:
    static constexpr const char* kName = "SimHDRAndDOF";
    static constexpr const char* kPackage = "PostEffectSimHDRAndDOF.vps";
    // The smallest tone-map white value.
    static constexpr float kMinWhite = 0.000001f;
    // The engine camera's flag that turns the light's depth around.
    static constexpr uint32_t kCameraFlagReversedDepth = 2u;
    // The package's technique that leaves the star out, when it has one (technique 0 draws it).
    static constexpr int32_t kWithoutStarTechnique = 1;
    // Added to techniques 0 and 1: the same chains for a frame whose depth of field blurs nothing,
    // when the package has them (techniques 2 and 3).
    static constexpr int32_t kInFocusTechniques = 2;
    // Added to the in-focus techniques 2 and 3: their forms that load the effect layer as a storage
    // image, chosen while the bound layer is the full-size one made for that (techniques 4 and 5).
    static constexpr int32_t kStorageLayerTechniques = 2;

    PostEffectSimHDRAndDOF(int32_t preset, float duration)
        : PostEffectSimHDRAndDOF(preset, duration, kName, kPackage) {}

    void loadShader() override;
    void setParameters(float dt) override;

    // With a block: the tone-map white value and every environment value, and the technique: the
    // one without the star while the block gives the star no weight and the package has it, else
    // technique 0, moved on by kInFocusTechniques while the aperture is closed (see
    // setParameters) and on by kStorageLayerTechniques more while the bound effect layer loads as a
    // storage image; with null only "fGamma" 1.0 is uploaded and the rest stays.
    void setEnvironment(const ambrix::EnvData* environment);
    void setCamera(ambrix::AXCamera* camera) { m_camera = camera; }
    void setLightShaftSource(const ambrix::AXLightSet* source) { m_lightShaftSource = source; }
    ambrix::AXCamera* getCamera() const { return m_camera; }
    const ambrix::AXLightSet* getLightShaftSource() const { return m_lightShaftSource; }
    const ambrix::EnvData* getEnvironment() const { return m_environment; }

    // The light's screen position and the shafts' strength for the current camera and block:
    // (0, 0, 0, 1) and 0 while either is missing.
    Vector4 computeLightShaftPosition() const;
    float computeLightShaftStrength() const;

protected:
    PostEffectSimHDRAndDOF(int32_t preset, float duration, const char* name, const char* package);

private:
    void updateLightShafts();
    // The technique for the star's choice and the depth of field: in focus while the aperture is
    // 0 and the camera's focus distance and field of view are ones the merge's table can be made
    // from (a positive distance, an angle between 0 and a half turn), for then every depth's
    // weight is the table's middle step and no pixel is blurred.
    void chooseTechnique(float focus, float fov);

    bool m_starUnseen = false;
    // Whether the effect layer bound by the last setParameters loads as a storage image.
    bool m_storageLayer = false;
    float m_aperture = 0.0f;
    // The camera values the merge reads, as last written (the package's own until a camera is).
    float m_focus = 10.0f;
    float m_fov = 0.8f;

    const char* m_package;
    int32_t m_simHdrIndex = -1;
    int32_t m_frameTimeIndex = -1;
    int32_t m_lightPosIndex = -1;
    int32_t m_lightPowerIndex = -1;
    ambrix::AXCamera* m_camera = nullptr;
    const ambrix::AXLightSet* m_lightShaftSource = nullptr;
    const ambrix::EnvData* m_environment = nullptr;
};

class PostEffectSimHDRAndDOF_sbg : public PostEffectSimHDRAndDOF {
public:
    static constexpr const char* kName = "SimHDRAndDOF_sbg";
    static constexpr const char* kPackage = "PostEffectSimHDRAndDOF_sbg.vps";

    PostEffectSimHDRAndDOF_sbg(int32_t preset, float duration)
        : PostEffectSimHDRAndDOF(preset, duration, kName, kPackage) {}

    void setParameters(float dt) override;
};
