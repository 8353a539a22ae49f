// The sky of the framework field: stars, the layered cloud plane with its height pass, the cloud
// particles and the sky plane. The field owns one and loads it with a map; the environment in
// force drives it, the field's frame moves its cloud particles, and the deferred frame calls its
// pre-render, which draws the sky (and the stars while they are bright enough to see) over the
// pixels nothing else has drawn.
#pragma once

#include <cstdint>

#include "ambrix/env/EnvData.h"
#include "ambrix/render/ScatteringParam.h"
#include "vxgl/math/Matrix4.h"

namespace vxgl {
class CCloudDisplayList;
class CCloudHeightShader;
class CCloudParticleObject;
class CCloudParticleShader;
class CCloudParticleTexture;
class CCloudPlane;
class CCloudPlaneShader;
class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CDX11Texture;
class CNoiseShader;
class CResource;
class CScene;
class CSceneContext;
class CSkyPlane;
class CStarField;
class CStarShader;
struct S_CAMERA;
struct S_FOG_RECORD;
} // namespace vxgl

namespace ambrix {

class AXLightSet;
struct EnvData;

class AXFieldSky {
public:
    static constexpr const char* kCloudHeightShaderName = "CLOUDHEIGHT";
    static constexpr const char* kCloudPlaneShaderName = "CLOUDPLANE";
    static constexpr const char* kSkyPlaneShaderName = "SKYPLANE";
    static constexpr const char* kStarShaderName = "STAR";
    static constexpr const char* kCloudParticleShaderName = "CLOUDPARTICLE";
    static constexpr const char* kNoiseShaderName = "NOISE";
    // What the field loads.
    static constexpr const char* kStarTexturePath = "RES:sky/star.g1t";
    static constexpr const char* kStarDataPath = "RES:sky/star.g1sv";
    static constexpr const char* kCloudPieceTexturePath = "RES:sky/cloudpiece.g1t";
    // The sky plane's two textures: the sky's colour from the zenith down past the horizon (its
    // texture 2, sampled first) and a haze band laid over it by its alpha (its texture 1).
    static constexpr const char* kSkyTexturePath = "RES:sky/sky_gradient.g1t";
    static constexpr const char* kSkyHazeTexturePath = "RES:sky/sky_haze.g1t";

    static constexpr uint32_t kTargetSize = 1024;
    static constexpr uint32_t kParticleCapacity = 500;
    static constexpr uint32_t kParticleStreams = 2;
    static constexpr uint32_t kInitialActiveParticles = 100;
    static constexpr uint32_t kParticleVariant = 0x1021;
    static constexpr float kParticleSize = 40000.0f;
    // The cloud plane and the stars step by a fixed sixtieth of a second per frame.
    static constexpr float kFixedStep = 1.0f / 60.0f;
    // The stars are drawn only above this intensity.
    static constexpr float kVisibleStarIntensity = 0.1f;
    static constexpr uint32_t kSkyBlendWord = 0x151440;
    static constexpr uint32_t kCullMode = 1;
    // Comparison codes of the recording context.
    static constexpr uint32_t kCompareEqual = 2;
    static constexpr uint32_t kCompareLessEqual = 3;

    // Star rotation (a, b, c): tilt = -(pi / 2 - a) about x, with a taken in radians as given;
    // turn = (b - 9.7) x 30 degrees + c' x 360 degrees, c' = c - 1 above 0.5; the rotation by
    // the tilt about x, then by -turn about y.
    static Matrix4 starRotation(float a, float b, float c);
    // The sky's fog: the given state turned into a scattering fog from the sky fog record, as an
    // engine fog record (SceneFogState::toRecord).
    static void makeSkyFog(vxgl::S_FOG_RECORD& out, const SceneFogState* base, const EnvDataFog& skyFog);

    // Looks the shaders up.
    AXFieldSky();
    ~AXFieldSky();
    AXFieldSky(const AXFieldSky&) = delete;
    AXFieldSky& operator=(const AXFieldSky&) = delete;

    // Releases every resource and looks the shaders up again; the noise is made again at the next
    // pre-render.
    void reset();
    // Makes the targets, the cloud plane, the stars and the cloud particles, stopping at the first
    // step that fails (false; what was made stays until the next reset or load).
    bool load(const char* starTexture, const char* starData, const char* cloudPieceTexture);
    // Loads the sky plane's textures (releasing the ones held) and hands them to the sky plane
    // shader, now and whenever the shaders are looked up again; false when either is missing (the
    // one that loaded is handed over all the same).
    bool loadSkyTextures(const char* skyTexture, const char* hazeTexture);
    // Remembers the environment and hands the sky plane its glow as its sun.
    void applyEnvironment(const EnvData* environment);
    // The particles take the environment's cloud-particle values and, while its maximum is above
    // 0, advance by dt.
    void updateCloudParticles(float dt, const vxgl::S_CAMERA* camera);
    // The display list takes the particles when it accepts the camera.
    void buildCloudParticles(const vxgl::S_CAMERA* camera);
    // The cloud height, the sky plane, the stars when asked for, the cloud plane and the cloud
    // particles, over the pixels the frame has not drawn; the field's rotation turns the sky's sun.
    // Nothing without an environment. The deferred frame's sky draws no stars (its stars only turn
    // their twinkle); the forward frame's sky draws them while their intensity is above 0.1.
    void preRender(vxgl::CDX11SynergisticGraphicsContext& context, vxgl::CScene* scene, const vxgl::S_CAMERA* camera,
                   const SceneFogState* fog, vxgl::CSceneContext* sceneContext, AXLightSet* lightSet,
                   float fieldRotation, bool withStars);

    // The device the targets and textures are made on (null: the system's).
    void setDevice(vxgl::CDX11GraphicsDevice* device) { m_device = device; }
    // Tests hand their own shader table.
    using ShaderLookup = vxgl::CResource* (*)(const char* name);
    void setShaderLookup(ShaderLookup lookup);

    const EnvData* getEnvironment() const { return m_environment; }
    bool isNoiseGenerated() const { return m_noiseGenerated; }
    vxgl::CCloudPlane* getCloudPlane() const { return m_cloudPlane; }
    vxgl::CDX11TexContext* getSkyTexture() const { return m_skyTexture; }
    vxgl::CDX11TexContext* getSkyHazeTexture() const { return m_skyHazeTexture; }
    vxgl::CStarField* getStars() const { return m_stars; }
    vxgl::CCloudParticleTexture* getParticleTexture() const { return m_particleTexture; }
    vxgl::CCloudParticleObject* getParticles() const { return m_particles; }
    vxgl::CCloudDisplayList* getDisplayList() const { return m_displayList; }
    vxgl::CDX11Texture* getNoiseTarget() const { return m_noiseTarget; }
    vxgl::CDX11Texture* getCloudHeightTarget() const { return m_cloudHeightTarget; }
    vxgl::CSkyPlane* getSkyPlaneShader() const { return m_skyPlaneShader; }
    vxgl::CCloudPlaneShader* getCloudPlaneShader() const { return m_cloudPlaneShader; }
    vxgl::CCloudHeightShader* getCloudHeightShader() const { return m_cloudHeightShader; }
    vxgl::CNoiseShader* getNoiseShader() const { return m_noiseShader; }
    vxgl::CStarShader* getStarShader() const { return m_starShader; }
    vxgl::CCloudParticleShader* getCloudParticleShader() const { return m_cloudParticleShader; }

private:
    void releaseResources();
    void releaseSkyTextures();
    void lookUpShaders();
    void handOverSkyTextures();
    vxgl::CDX11GraphicsDevice* device() const;
    vxgl::CDX11TexContext* loadTexture(const char* path) const;
    void cloudHeightStep(vxgl::CDX11SynergisticGraphicsContext& context, vxgl::CScene* scene,
                         const vxgl::S_CAMERA* camera, const vxgl::S_FOG_RECORD* fog,
                         vxgl::CSceneContext* sceneContext);
    static void setSkyStencil(vxgl::CDX11SynergisticGraphicsContext& context);

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    ShaderLookup m_lookup;
    const EnvData* m_environment = nullptr;
    bool m_noiseGenerated = false;

    vxgl::CCloudHeightShader* m_cloudHeightShader = nullptr;
    vxgl::CCloudPlaneShader* m_cloudPlaneShader = nullptr;
    vxgl::CSkyPlane* m_skyPlaneShader = nullptr;
    vxgl::CStarShader* m_starShader = nullptr;
    vxgl::CCloudParticleShader* m_cloudParticleShader = nullptr;
    vxgl::CNoiseShader* m_noiseShader = nullptr;

    // The plane samples the cloud height from slot 0 of its two-slot texture context.
    vxgl::CDX11TexContext* m_cloudTextures = nullptr;
    vxgl::CCloudPlane* m_cloudPlane = nullptr;
    vxgl::CDX11Texture* m_noiseTarget = nullptr;
    vxgl::CDX11Texture* m_cloudHeightTarget = nullptr;
    vxgl::CDX11TexContext* m_starTexture = nullptr;
    vxgl::CStarField* m_stars = nullptr;
    vxgl::CDX11TexContext* m_cloudPieceTexture = nullptr;
    vxgl::CDX11TexContext* m_skyTexture = nullptr;
    vxgl::CDX11TexContext* m_skyHazeTexture = nullptr;
    vxgl::CCloudParticleTexture* m_particleTexture = nullptr;
    vxgl::CCloudParticleObject* m_particles = nullptr;
    vxgl::CCloudDisplayList* m_displayList = nullptr;
};

} // namespace ambrix
