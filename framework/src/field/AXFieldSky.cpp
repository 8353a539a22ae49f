// The field's sky: its load, the environment it follows, the cloud particles' frame step and the
// pre-render of the deferred frame.
#include "ambrix/field/AXFieldSky.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/NoiseShader.h"
#include "vxgl/math/LightDirection.h"
#include "vxgl/math/Noise.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/sky/CloudDisplayList.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleTexture.h"
#include "vxgl/sky/CloudPlane.h"
#include "vxgl/sky/SkyShaders.h"
#include "vxgl/sky/StarField.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

// Builds the sky's resources in one load, then draws them each frame as layers. The environment is
// held by pointer and read again by the later steps, so it has to be applied before they do
// anything. The particle update and then the particle build fill a display list. The pre-render
// makes the cloud height map, draws sky and stars around a camera at the origin, and finally draws
// the cloud plane and particles from the real camera. Parts can be null after a failed load or a
// shader lookup that found nothing, so the steps test for what they use.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr vxgl::S_CLOUD_PLANE_DESC kCloudPlaneDesc = {16, 16, 2, 80000.0f, 0.0f, 0.0f, 4000.0f, 4000.0f};
constexpr float kCloudPlanePosition[3] = {32000.0f, 15000.0f, 32000.0f};
constexpr float kCloudLayerScales[2] = {2.0f, 4.0f};
constexpr int32_t kCloudTextureSlots = 2;
constexpr vxgl::S_CLOUD_PARTICLE_FIELD kParticleField = {0.0f, 0.0f, 60000.0f, 84852.6015625f, 60000.0f, 0.0f, 0.0f, 0.0f};
constexpr uint32_t kParticleAtlasCells = 2;
constexpr int32_t kDynamicUsage = 1;
// The star rotation's arguments, the stars' intensity and phase scale.
constexpr float kStarTilt = 35.0f;
constexpr float kStarTurn = 2.9333334f;
constexpr float kStarPhase = 0.0f;
constexpr float kStarIntensity = 1.0f;
constexpr float kStarPhaseScale = 2.0f;
// The cloud height: noise point, octaves and persistence; the bands of every channel.
constexpr float kHeightNoiseY = 123.456f;
constexpr float kHeightNoiseZ = 987.654f;
constexpr int32_t kHeightNoiseOctaves = 3;
constexpr float kHeightNoisePersistence = 0.5f;
constexpr float kHeightBands = 3.0f;
constexpr uint32_t kNoiseClearFlags = 15;
constexpr uint32_t kStencilKeep = 0;
// Shading types of the cloud plane.
constexpr int32_t kShadingAttenuation = 0;
constexpr int32_t kShadingRayTraced = 2;

// Takes the pointer by reference so that it can be nulled after the release. That makes a second
// call harmless, which matters because load, reset and the destructor all end up in
// releaseResources.
template <class T> void releaseHeld(T*& held) {
    if (held != nullptr) {
        held->release();
        held = nullptr;
    }
}

// A count from an environment value: negative and NaN values count as 0, the largest counts
// saturate.
uint32_t countOf(float value) {
    // The negated comparison is what catches NaN: each comparison with NaN is false, so a plain
    // test for value <= 0 would let it through to the conversion below.
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32, and converting a float of 2^32 or more to
    // uint32_t is undefined. Fractions are cut off: 12.7 gives 12, while infinity gives
    // 4294967040.
    return value < 4294967040.0f ? uint32_t(value) : 4294967040u;
}

// The result is null both when the lookup finds nothing and when it finds a shader of another
// type, so one null test at the place of use covers both cases.
template <class T> T* shaderNamed(AXFieldSky::ShaderLookup lookup, const char* name) {
    return dynamic_cast<T*>(lookup(name));
}

// The camera with its eye at the origin, looking the same way.
vxgl::S_CAMERA atOrigin(const vxgl::S_CAMERA& camera) {
    vxgl::S_CAMERA moved = camera;
    // Subtracting the eye from the target keeps the view direction. An eye at (10, 5, 0) looking
    // at (10, 5, 20) becomes the origin looking at (0, 0, 20).
    moved.target = Vector4(camera.target.getX() - camera.eye.getX(), camera.target.getY() - camera.eye.getY(),
                           camera.target.getZ() - camera.eye.getZ(), camera.target.w());
    moved.eye = Vector4(0.0f, 0.0f, 0.0f, camera.eye.w());
    for (Matrix4* view : {&moved.baseView, &moved.view})
        view->row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    // The copied product still holds the old eye position. It has to be rebuilt after the
    // translation row of the view is cleared, or drawing would still shift with the camera.
    Matrix4::multiply(&moved.viewProjection, moved.view, moved.projection);
    return moved;
}

// What the cloud shaders read of the cloud plane: its grid and buffers, its density as the
// strength, its layers' scales and scroll offsets with the textures of their slots in the plane's
// texture context (bound by the layers' binding words), its dome and shading values, and the noise
// offsets the height pass takes.
vxgl::S_CLOUD_PLANE_DRAW cloudPlaneDraw(const vxgl::CCloudPlane& plane) {
    // The record borrows the plane's buffers and textures and is a snapshot of its values, so
    // setters and texture slots must be brought up to date before this is called, and the record
    // used before they change.
    vxgl::S_CLOUD_PLANE_DRAW draw;
    draw.columns = plane.getCellsX();
    draw.rows = plane.getCellsZ();
    draw.cellSizeX = plane.getCellSizeX();
    draw.cellSizeZ = plane.getCellSizeZ();
    draw.strength = plane.getDensity();
    draw.hasScene = true;
    draw.declaration = plane.getVertexDeclaration();
    draw.vertices = plane.getVertexStream();
    draw.indices = plane.getIndexStream();
    draw.layerCount = std::min(plane.getLayerCount(), vxgl::CCloudPlane::kMaxLayers);
    vxgl::CDX11TexContext* textures = plane.getTexContext();
    for (uint32_t i = 0; i < draw.layerCount; ++i) {
        const vxgl::S_CLOUD_LAYER& layer = plane.getLayer(i);
        const float values[4] = {layer.scale[0], layer.scale[1], layer.offset[0], layer.offset[1]};
        for (int v = 0; v < 4; ++v)
            draw.layers[i].values[v] = values[v];
        // The entry pointer is copied now, not looked up at draw time: a slot that is filled after
        // this line does not reach the record.
        draw.layers[i].texture = textures != nullptr ? textures->getEntry(layer.textureIndex) : nullptr;
        draw.layers[i].textureKind = uint32_t(layer.bindingWord);
    }
    for (uint32_t k = 0; k < vxgl::CCloudPlane::kNoiseOffsets; ++k) {
        const float* offset = plane.getNoiseOffset(k);
        // Two offset pairs share one row of four floats. Offset 0 goes to height[0][0] and [0][1],
        // offset 1 to height[0][2] and [0][3], and offset 3 to height[1][2] and [1][3].
        draw.height[k / 2][(k % 2) * 2] = offset[0];
        draw.height[k / 2][(k % 2) * 2 + 1] = offset[1];
    }
    draw.sizeExtra[0] = plane.getOriginX();
    draw.sizeExtra[1] = plane.getOriginZ();
    draw.radius = plane.getRange();
    draw.densityExtra[0] = plane.getPeak();
    draw.densityExtra[1] = plane.getCurvature();
    for (int c = 0; c < 4; ++c)
        draw.colour[c] = plane.getColour()[c];
    draw.value4 = plane.getNoiseScale();
    draw.value5 = plane.getAttenuationScale();
    draw.shade[0] = plane.getThickness();
    draw.shade[1] = plane.getScatteringAttenuationScale();
    draw.shade[2] = plane.getAttenuationDistance();
    draw.shade[3] = plane.getMaxRayTraceDeltaUV();
    return draw;
}

} // namespace

Matrix4 AXFieldSky::starRotation(float a, float b, float c) {
    const float tilt = -(std::numbers::pi_v<float> / 2.0f - a);
    // Phases above one half are moved back by a whole turn, which leaves the orientation the same:
    // 0.75 becomes -0.25, so it adds -90 degrees instead of 270.
    const float phase = c > 0.5f ? c - 1.0f : c;
    // With b = 2.9333334 and c = 0 this is (2.9333334 - 9.7) * 30 = -203 degrees, about -3.543
    // radians. The sign is turned round again for the rotation about Y.
    const float turn = ((b - 9.7f) * 30.0f + phase * 360.0f) * kDegreesToRadians;
    Matrix4 aboutX;
    Matrix4::rotationAxis(&aboutX, Vector3(1.0f, 0.0f, 0.0f), tilt);
    const Matrix4 aboutY = Matrix4::makeRotationY(-turn);
    Matrix4 rotation;
    // The order matters, since rotations about different axes do not commute. Translations sit in
    // row 3 here, so vectors multiply from the left and the rotation about X is applied before the
    // one about Y.
    Matrix4::multiply(&rotation, aboutX, aboutY);
    return rotation;
}

// Works on a copy of the base state and replaces only its scattering, so the caller's fog is
// untouched and its other settings carry over into the record. Without a base, a default state is
// used.
void AXFieldSky::makeSkyFog(vxgl::S_FOG_RECORD& out, const SceneFogState* base, const EnvDataFog& skyFog) {
    SceneFogState state = base != nullptr ? *base : SceneFogState();
    state.setScattering(ScatteringParam(skyFog.start, skyFog.end,
                                        Vector4(skyFog.mie[0], skyFog.mie[1], skyFog.mie[2], 1.0f),
                                        Vector4(skyFog.rayleigh[0], skyFog.rayleigh[1], skyFog.rayleigh[2], 1.0f),
                                        skyFog.g, skyFog.power, skyFog.ambient));
    out = state.toRecord();
}

AXFieldSky::AXFieldSky() : m_lookup(&findResourceByName) { lookUpShaders(); }

AXFieldSky::~AXFieldSky() { releaseResources(); }

// Null goes back to the default lookup. The star and particle shaders are not looked up again
// here: they stay as the last load found them, so a new lookup must be set before load to reach
// them.
void AXFieldSky::setShaderLookup(ShaderLookup lookup) {
    m_lookup = lookup != nullptr ? lookup : &findResourceByName;
    lookUpShaders();
}

// A name that is not found overwrites the earlier pointer with null. The textures are handed over
// at the end because the sky plane found now may be another object that has never received them.
void AXFieldSky::lookUpShaders() {
    m_cloudHeightShader = shaderNamed<vxgl::CCloudHeightShader>(m_lookup, kCloudHeightShaderName);
    m_cloudPlaneShader = shaderNamed<vxgl::CCloudPlaneShader>(m_lookup, kCloudPlaneShaderName);
    m_skyPlaneShader = shaderNamed<vxgl::CSkyPlane>(m_lookup, kSkyPlaneShaderName);
    m_noiseShader = shaderNamed<vxgl::CNoiseShader>(m_lookup, kNoiseShaderName);
    // The star and particle shaders are looked up by the load steps that need them.
    handOverSkyTextures();
}

// Without a sky plane shader the textures simply stay held here, and the next lookup that finds
// one passes them on.
void AXFieldSky::handOverSkyTextures() {
    if (m_skyPlaneShader == nullptr)
        return;
    const auto first = [](vxgl::CDX11TexContext* texture) {
        return texture != nullptr ? texture->getEntry(0) : nullptr;
    };
    // The numbering runs crosswise: the sky texture goes to the shader's second texture and the
    // haze texture to its first. Keep that in mind before making the order look tidier.
    m_skyPlaneShader->setSkyTexture2(m_skyTexture, first(m_skyTexture));
    m_skyPlaneShader->setSkyTexture1(m_skyHazeTexture, first(m_skyHazeTexture));
}

// The sky plane keeps its own references on the textures it was handed until it is handed others
// (the shader may be gone before the sky, so it is not told here).
void AXFieldSky::releaseSkyTextures() {
    for (vxgl::CDX11TexContext** texture : {&m_skyTexture, &m_skyHazeTexture})
        if (*texture != nullptr) {
            (*texture)->release();
            *texture = nullptr;
        }
}

// Both textures are tried even if the first fails, and the outcome is handed over either way. A
// failed load therefore replaces the shader's earlier texture with null. The result is true only
// when both were loaded.
bool AXFieldSky::loadSkyTextures(const char* skyTexture, const char* hazeTexture) {
    releaseSkyTextures();
    m_skyTexture = loadTexture(skyTexture);
    m_skyHazeTexture = loadTexture(hazeTexture);
    handOverSkyTextures();
    return m_skyTexture != nullptr && m_skyHazeTexture != nullptr;
}

// The lookup after the release also hands the now null sky textures to the sky plane, which
// releaseSkyTextures does not do. The environment pointer and the chosen lookup stay, but load and
// loadSkyTextures are needed again.
void AXFieldSky::reset() {
    releaseResources();
    lookUpShaders();
}

// Objects go before the things they were made from: the particles before their texture, the cloud
// plane before its texture context.
void AXFieldSky::releaseResources() {
    releaseHeld(m_displayList);
    releaseHeld(m_particles);
    releaseHeld(m_particleTexture);
    releaseHeld(m_stars);
    releaseHeld(m_cloudPlane);
    releaseHeld(m_cloudTextures);
    releaseSkyTextures();
    for (vxgl::CDX11TexContext** texture : {&m_starTexture, &m_cloudPieceTexture})
        if (*texture != nullptr) {
            (*texture)->release();
            *texture = nullptr;
        }
    for (vxgl::CDX11Texture** target : {&m_noiseTarget, &m_cloudHeightTarget})
        if (*target != nullptr) {
            (*target)->release();
            *target = nullptr;
        }
    // The noise was drawn into the target just released. If the flag stayed set, the target of the
    // next load would never be filled.
    m_noiseGenerated = false;
}

// A device set on this object wins over the global one. Either can be null, so callers test the
// result.
vxgl::CDX11GraphicsDevice* AXFieldSky::device() const {
    return m_device != nullptr ? m_device : vxgl::getGraphicsDevice();
}

// A missing device, a null path, a file that does not open and a failed creation all give null. On
// success the caller holds a reference that it has to release.
vxgl::CDX11TexContext* AXFieldSky::loadTexture(const char* path) const {
    vxgl::CDX11GraphicsDevice* graphics = device();
    if (graphics == nullptr || path == nullptr)
        return nullptr;
    AXBufferedFileInputStreamMemory file;
    if (!file.open(path))
        return nullptr;
    vxgl::CDX11TexContext* texture = graphics->createTextureFromFile(&file);
    file.close();
    return texture;
}

// Each failure returns false at once and leaves the parts already made in place. They are released
// by the next load, by reset or by the destructor. A missing shader is no failure: drawing just
// skips that layer.
bool AXFieldSky::load(const char* starTexture, const char* starData, const char* cloudPieceTexture) {
    // This also drops the textures from loadSkyTextures, so that call belongs after load. In the
    // other order, the next shader lookup would hand the sky plane null textures.
    releaseResources();
    vxgl::CDX11GraphicsDevice* graphics = device();
    if (graphics == nullptr)
        return false;
    for (vxgl::CDX11Texture** target : {&m_noiseTarget, &m_cloudHeightTarget}) {
        *target = graphics->createRenderTarget(kTargetSize, kTargetSize, 1, 0, 0, 0);
        if (*target == nullptr)
            return false;
    }

    m_cloudTextures = graphics->createTexContext(kCloudTextureSlots);
    if (m_cloudTextures == nullptr)
        return false;
    m_cloudPlane = vxgl::CCloudPlane::create(kCloudPlaneDesc, m_cloudTextures, graphics);
    if (m_cloudPlane == nullptr)
        return false;
    // These scales and the centre below are starting values. Once an environment is applied,
    // cloudHeightStep replaces them from the environment and the camera in each frame where its
    // scene begins.
    for (uint32_t layer = 0; layer < 2; ++layer)
        m_cloudPlane->setLayerScale(layer, kCloudLayerScales[layer], kCloudLayerScales[layer]);
    m_cloudPlane->centreOn(kCloudPlanePosition[0], kCloudPlanePosition[1], kCloudPlanePosition[2]);

    m_starTexture = loadTexture(starTexture);
    if (m_starTexture == nullptr)
        return false;
    {
        AXBufferedFileInputStreamMemory file;
        if (starData == nullptr || !file.open(starData))
            return false;
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
        m_stars = vxgl::CStarField::create(&file, m_starTexture, graphics, allocator);
        // Closed before the result is tested, so a failed creation does not return with the file
        // still open.
        file.close();
    }
    if (m_stars == nullptr)
        return false;
    m_stars->setOrientation(starRotation(kStarTilt, kStarTurn, kStarPhase));
    m_stars->setIntensity(kStarIntensity);
    m_stars->setPhaseScale(kStarPhaseScale);
    m_starShader = shaderNamed<vxgl::CStarShader>(m_lookup, kStarShaderName);

    m_cloudPieceTexture = loadTexture(cloudPieceTexture);
    if (m_cloudPieceTexture == nullptr)
        return false;
    m_particleTexture =
        vxgl::CCloudParticleTexture::createFromGrid(m_cloudPieceTexture, kParticleAtlasCells, kParticleAtlasCells);
    if (m_particleTexture == nullptr)
        return false;
    // The particle pool takes no default allocator: it is given the engine system's.
    vxgl::IMemoryAllocator* allocator = vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
    m_particles = vxgl::CCloudParticleObject::create(allocator, kParticleCapacity, m_particleTexture);
    if (m_particles == nullptr)
        return false;
    m_particles->reset(kParticleSize, kParticleField);
    m_particles->setActiveCountAndRegenerate(kInitialActiveParticles, &kParticleField);
    const Vector4 noColors[4] = {Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                                 Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f)};
    m_particles->setShaderVariant(kParticleVariant, noColors);
    m_cloudParticleShader = shaderNamed<vxgl::CCloudParticleShader>(m_lookup, kCloudParticleShaderName);
    // The display list gets the same capacity as the particle pool, so there is room to record a
    // full pool.
    m_displayList = vxgl::CCloudDisplayList::create(kParticleCapacity, kParticleStreams, kDynamicUsage, graphics);
    return m_displayList != nullptr;
}

// Keeps the pointer, so the environment must outlive its use here. Null stops the particle update
// and the pre-render. The glow values are pushed to the shader only in this call: later edits to
// them, or a newly looked up sky plane, need another call, while cloud, fog and light values are
// read afresh each frame.
void AXFieldSky::applyEnvironment(const EnvData* environment) {
    m_environment = environment;
    if (m_skyPlaneShader == nullptr || environment == nullptr)
        return;
    const EnvSkyPlane& sky = environment->skyPlane;
    Vector4 direction;
    vxgl::lightDirectionFromAngles(direction, sky.glowAzimuth, sky.glowElevation);
    const Vector4 color(sky.glowColor[0], sky.glowColor[1], sky.glowColor[2], sky.glowFade);
    // The shader takes these two angles in radians, so 90 becomes about 1.5708. The azimuth and
    // elevation above go to the direction helper unconverted.
    m_skyPlaneShader->setSun(direction, color, sky.glowStartAngle * kDegreesToRadians,
                             sky.glowEndAngle * kDegreesToRadians);
    m_skyPlaneShader->setSetting(sky.setting);
}

void AXFieldSky::updateCloudParticles(float dt, const vxgl::S_CAMERA* camera) {
    if (m_particles == nullptr || m_environment == nullptr)
        return;
    const EnvCloudParticle& values = m_environment->cloudParticle;
    const float maximum = values.maxNum;
    // A maximum above the pool is refused and the count in force stays.
    m_particles->setCount(countOf(maximum));
    m_particles->setActiveCount(countOf(values.num));
    m_particles->setWind(values.windX, values.windZ);
    m_particles->setFadeOutScaler(values.fadeoutScaler);
    // Without a camera the particles keep their last centre.
    if (camera != nullptr)
        m_particles->setCentre(camera->eye.getX(), camera->eye.getZ());
    m_particles->setRanges(values.existRange, values.extinctRange);
    m_particles->setViewRange(values.viewRange);
    m_particles->setScale(values.scale);
    m_particles->setThickness(values.thickness);
    m_particles->setColour(Vector4(values.color[0], values.color[1], values.color[2], values.color[3]));
    m_particles->setEmissive(Vector4(values.emissive[0], values.emissive[1], values.emissive[2], 1.0f));
    // A zero, negative or NaN maximum skips the movement. The test is on the raw float, so 0.5
    // counts as 0 particles above but still runs the update.
    if (maximum > 0.0f)
        m_particles->update(dt);
}

// Call it after updateCloudParticles, so the new positions are recorded, and before preRender,
// which draws from the list. When begin fails nothing is recorded and end is not called.
void AXFieldSky::buildCloudParticles(const vxgl::S_CAMERA* camera) {
    if (m_displayList == nullptr || m_particles == nullptr || !m_displayList->begin(camera))
        return;
    m_displayList->record(*m_particles, false);
    m_displayList->end();
}

void AXFieldSky::setSkyStencil(vxgl::CDX11SynergisticGraphicsContext& context) {
    context.setRenderState25(true);
    // The sky passes only where the stencil equals 0 under the full mask. All three outcomes keep
    // the stored value, so the cloud plane can test the same stencil after the sky and stars.
    context.setRenderState26(kCompareEqual, 0, 255);
    context.setRenderState28(255);
    context.setRenderState27(kStencilKeep, kStencilKeep, kStencilKeep);
}

// The early returns all come before the scene has begun. From there on, control must reach
// endScene at the bottom, so do not add a return in between.
void AXFieldSky::cloudHeightStep(vxgl::CDX11SynergisticGraphicsContext& context, vxgl::CScene* scene,
                                 const vxgl::S_CAMERA* camera, const vxgl::S_FOG_RECORD* fog,
                                 vxgl::CSceneContext* sceneContext) {
    if (m_cloudPlane == nullptr || m_environment == nullptr)
        return;
    const EnvCloud& cloud = m_environment->cloud;
    context.resetRenderStates();
    context.setDepthFunc(kCompareLessEqual);
    if (scene == nullptr || !scene->beginScene(camera, fog, sceneContext))
        return;
    // The noise is drawn once per load with the environment of that moment. Applying another
    // environment later does not redraw it, even if its noise seed values differ.
    if (!m_noiseGenerated) {
        vxgl::CDX11Surface* noise = m_noiseTarget != nullptr ? m_noiseTarget->getSurface(0) : nullptr;
        // The noise and height targets are pushed without a depth surface: the frame's would not
        // fit them, and the set would be refused.
        if (noise != nullptr && context.pushColorTargets(&noise, 1, true, kNoiseClearFlags, 0)) {
            if (m_noiseShader != nullptr && m_noiseShader->beginNoise()) {
                vxgl::CNoiseShader::S_COMPACT_NOISE_SETTINGS settings{};
                settings.octaves = int32_t(cloud.heightNoiseSeedOctave);
                settings.persistence = cloud.heightNoiseSeedPersistence;
                settings.rangeU = cloud.heightNoiseSeedFreqScaleU;
                settings.rangeV = cloud.heightNoiseSeedFreqScaleV;
                settings.scale = cloud.heightNoiseSeedScale;
                m_noiseShader->drawNoise(settings);
                m_noiseShader->endNoise();
            }
            context.popRenderTargets();
        }
        m_noiseGenerated = true;
    }
    vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::getInstance();
    const float t = states != nullptr ? states->getTime() : 0.0f;
    // Only the first coordinate moves with time, so h is one value for the whole map and drifts
    // slowly from frame to frame. A noise scale of 0 keeps it at 0.
    const float h = vxgl::fractalNoise3(vxgl::defaultNoisePermutation(), t * cloud.heightNoiseChangeSpeed,
                                        kHeightNoiseY, kHeightNoiseZ, kHeightNoiseOctaves, kHeightNoisePersistence) *
                    cloud.heightNoiseScale;
    // More density lowers the level: density 0.6 with h = 0.05 gives 0.45, and density 0.9 gives
    // 0.15. All four channels get the same level.
    const float level = 1.0f - cloud.density + h;
    // The height map is read only by the cloud plane, which this frame places over the camera (at
    // the cloud's range and offset): when no part of that dome can reach the screen, nothing
    // reads the map this frame, and its million pixels are not drawn. The map is drawn again in
    // the first frame the dome can show, before the plane reads it.
    const bool planeMayShow =
        camera == nullptr || m_cloudPlane->mayShowCentredOn(camera->eye.getX(), camera->eye.getY() + cloud.offsetY,
                                                            camera->eye.getZ(), cloud.viewRange,
                                                            camera->viewProjection);
    vxgl::CDX11Surface* height =
        planeMayShow && m_cloudHeightTarget != nullptr ? m_cloudHeightTarget->getSurface(0) : nullptr;
    if (height != nullptr && context.pushColorTargets(&height, 1, true, 0, 0)) {
        if (m_cloudHeightShader != nullptr) {
            m_cloudHeightShader->setBandHeights(Vector4(level, level, level, level));
            m_cloudHeightShader->setBandFactors(Vector4(kHeightBands, kHeightBands, kHeightBands, kHeightBands));
            m_cloudHeightShader->setWord0(0);
            if (m_cloudHeightShader->beginCloudHeight()) {
                context.setBlendEnable(0, false);
                context.setDepthTestEnable(false);
                // Taken before the setters and the update further down, so this pass reads the
                // layer scales and noise offsets as the previous frame left them.
                const vxgl::S_CLOUD_PLANE_DRAW plane = cloudPlaneDraw(*m_cloudPlane);
                m_cloudHeightShader->drawCloudHeight(m_noiseTarget != nullptr ? &m_noiseTarget->getData() : nullptr,
                                                     &plane);
                m_cloudHeightShader->endCloudHeight();
            }
        }
        context.popRenderTargets();
    }
    const Vector4 eye = camera != nullptr ? camera->eye : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    m_cloudPlane->setLayerScale(0, cloud.densityMapFrequencyX, cloud.densityMapFrequencyZ);
    m_cloudPlane->setLayerScale(1, cloud.densityNoiseMapFrequencyX, cloud.densityNoiseMapFrequencyZ);
    m_cloudPlane->setRange(cloud.viewRange);
    m_cloudPlane->setDensity(cloud.density, true);
    m_cloudPlane->setLayerWind(cloud.windX, cloud.windZ, 0);
    m_cloudPlane->setLayerWind(cloud.secondWindX, cloud.secondWindZ, 1);
    m_cloudPlane->centreOn(eye.getX(), eye.getY() + cloud.offsetY, eye.getZ());
    // A fixed step per call: the clouds move with the number of frames pre-rendered, unlike the
    // particles, which take the caller's dt.
    m_cloudPlane->update(kFixedStep);
    scene->endScene();
}

// The height step comes first because the cloud plane samples its map at the end. It also changes
// targets and render states, so the states for the sky are set only after it.
void AXFieldSky::preRender(vxgl::CDX11SynergisticGraphicsContext& context, vxgl::CScene* scene,
                           const vxgl::S_CAMERA* camera, const SceneFogState* fog, vxgl::CSceneContext* sceneContext,
                           AXLightSet* lightSet, float fieldRotation, bool withStars) {
    if (m_environment == nullptr)
        return;
    vxgl::S_FOG_RECORD skyFog;
    makeSkyFog(skyFog, fog, m_environment->skyFog);

    context.beginEvent(0, "Sky-PreRender");
    cloudHeightStep(context, scene, camera, &skyFog, sceneContext);
    context.endEvent();

    // Runs even when the stars are not drawn, so their phase has moved on when they show again.
    if (m_stars != nullptr)
        m_stars->animate(kFixedStep);

    context.resetRenderStates();
    context.setDepthWriteEnable(false);
    context.setDepthTestEnable(false);
    setSkyStencil(context);
    context.setCullMode(kCullMode);
    context.setAlphaTestEnable(false);
    context.setBlendEnable(0, true);
    context.setBlendMode(kSkyBlendWord);
    if (sceneContext != nullptr)
        sceneContext->setAmbient(Vector4(0.0f, 0.0f, 0.0f, 1.0f));

    // The height step accepts a missing camera, the drawing below does not. Leaving here also
    // skips the upload of the light set.
    if (scene == nullptr || camera == nullptr)
        return;
    // The sky is drawn with its fog on: the sky plane's scattering comes from it.
    if (vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::getInstance())
        states->setFogEnabled(true);
    // With the eye at the origin, moving the camera never brings the sky or stars nearer; only
    // turning it changes what is seen.
    const vxgl::S_CAMERA centred = atOrigin(*camera);
    if (scene->beginScene(&centred, &skyFog, sceneContext)) {
        if (m_skyPlaneShader != nullptr)
            m_skyPlaneShader->drawSky(centred);
        // beginStars stands last in the condition so that it runs only when the stars will be
        // drawn, and each successful begin meets its endStars.
        if (withStars && m_starShader != nullptr && m_stars != nullptr &&
            m_stars->getIntensity() > kVisibleStarIntensity && m_starShader->beginStars()) {
            m_starShader->drawStars(*m_stars, centred);
            m_starShader->endStars();
        }
        scene->endScene();
    }

    const EnvDataParallelLight& sun = m_environment->skyLight;
    if (sceneContext != nullptr) {
        vxgl::S_DIRECTIONAL_LIGHT light{};
        // The field rotation is in radians and the azimuth in degrees, hence the conversion: an
        // azimuth of 30 with a rotation of 1.5708 gives 120 degrees.
        vxgl::lightDirectionFromAngles(light.direction, sun.azimuth + fieldRotation * kRadiansToDegrees,
                                       sun.elevation);
        light.color = Vector4(sun.color[0], sun.color[1], sun.color[2], 1.0f);
        sceneContext->setDirLights(1, &light);
    }

    // Clouds have a place in the world, so this second scene uses the real camera. It begins after
    // the light is set, which the sky and star scene did not need to wait for.
    if (scene->beginScene(camera, &skyFog, sceneContext)) {
        const EnvCloud& cloud = m_environment->cloud;
        if (m_cloudPlaneShader != nullptr && m_cloudPlane != nullptr) {
            context.beginEvent(0, "Sky-cloud");
            m_cloudPlane->centreOn(camera->eye.getX(), camera->eye.getY() + cloud.offsetY, camera->eye.getZ());
            m_cloudPlane->setColour(cloud.color[0], cloud.color[1], cloud.color[2], cloud.color[3]);
            const int32_t shadingType = int32_t(cloud.shadingType);
            // The type is cut to a whole number first, so 2.9 counts as 2. Types other than 0 and
            // 2 set nothing here, and the plane keeps the shading values it had.
            if (shadingType == kShadingAttenuation) {
                m_cloudPlane->setAttenuationScale(cloud.attenuationScale);
            } else if (shadingType == kShadingRayTraced) {
                m_cloudPlane->setMaxRayTraceDeltaUV(cloud.maxRayTraceDeltaUV);
                m_cloudPlane->setThickness(cloud.thickness);
                m_cloudPlane->setAttenuationDistance(cloud.attenuationDistance);
                m_cloudPlane->setScatteringAttenuationScale(cloud.scatteringAttenuationScale);
            }
            m_cloudPlane->setNoiseScale(cloud.noiseScale);
            // No null test is needed: load makes this context before the plane, and both are
            // released together, so a plane implies a context.
            vxgl::S_TEXTURE_DATA** slots = m_cloudTextures->getEntries();
            // Must be filled before cloudPlaneDraw below, which copies the slot's pointer into the
            // record.
            slots[0] = m_cloudHeightTarget != nullptr ? &m_cloudHeightTarget->getData() : nullptr;
            m_cloudPlaneShader->setPlaneValues(1, shadingType, int32_t(cloud.rayTraceNum));
            setSkyStencil(context);
            if (m_cloudPlaneShader->beginCloudPlane()) {
                m_cloudPlaneShader->drawCloudPlane(cloudPlaneDraw(*m_cloudPlane));
                m_cloudPlaneShader->endCloudPlane();
            }
            // The slots only borrow the height map for this draw. Clearing them means the next
            // height pass does not list the map as a layer texture while drawing into it, and no
            // pointer outlives the target.
            slots[1] = nullptr;
            slots[0] = nullptr;
            context.endEvent();
        }
        if (m_cloudParticleShader != nullptr && m_displayList != nullptr &&
            m_cloudParticleShader->beginCloudParticles(camera->eye)) {
            vxgl::S_CLOUD_PARTICLE_DRAW particles;
            // Draws what buildCloudParticles last recorded; nothing is recorded here. Coming after
            // the plane, the particles are drawn over it.
            m_displayList->fillDrawRecord(particles);
            m_cloudParticleShader->drawCloudParticles(particles);
            m_cloudParticleShader->endCloudParticles();
        }
        scene->endScene();
    }
    if (lightSet != nullptr)
        lightSet->upload();
}

} // namespace ambrix
