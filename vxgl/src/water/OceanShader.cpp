// The water shader: its parameter table, the auxiliary cameras and their texture matrices, the
// lit colours, the material values and the texture entries.
#include "vxgl/water/OceanShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/WaterShaders.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/water/River.h"
#include "vxgl/water/RiverShaders.h"

namespace vxgl {

namespace {

// Stage bit masks: 1 is the vertex stage, 2 the pixel stage and 3 both; 7 sets one more bit.
constexpr uint8_t kOceanStages7 = 7;
constexpr uint8_t kOceanStages3 = 3;
constexpr uint8_t kOceanStagePixel = 2;
constexpr uint8_t kOceanStageVertex = 1;

// The setters address a row by its index, so the order here must agree with the PARAM_ constants.
// A row added or moved on one side alone would send values to the wrong shader variable.
const S_PARAM_ROW_DESC kOceanRows[COceanShader::kParamCount] = {
    {"vCameraPos", kOceanStages7, PARAM_TYPE_FLOAT3, 0, 0},
    {"clOceanColorV", kOceanStagePixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"clOceanColorH", kOceanStagePixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"clOceanDiffuse", kOceanStagePixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"vNormalParam", kOceanStages3, PARAM_TYPE_FLOAT4, 0, 0},
    {"mRlW2T", kOceanStagePixel, PARAM_TYPE_FLOAT4, 3, 0},
    {"vRlParam", kOceanStagePixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"mRrW2T", kOceanStages3, PARAM_TYPE_FLOAT4, 3, 0},
    {"vRrParam", kOceanStages3, PARAM_TYPE_FLOAT4, 0, 0},
    {"vD2Z", kOceanStages3, PARAM_TYPE_FLOAT2, 0, 0},
    {"mEffectW2T", kOceanStageVertex, PARAM_TYPE_FLOAT4, 3, 0},
    {"vRrCameraPos", kOceanStages3, PARAM_TYPE_FLOAT4, 0, 0},
    {"vRrCameraDir", kOceanStages3, PARAM_TYPE_FLOAT4, 0, 0},
    {"vHeightMaskUV", kOceanStages3, PARAM_TYPE_FLOAT4, 0, 0},
    {"fWaterLevel", kOceanStageVertex, PARAM_TYPE_FLOAT, 0, 0},
    {"vAlbedoColor", kOceanStagePixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"vReflectance", kOceanStagePixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"fRrRefractiveIndex", kOceanStagePixel, PARAM_TYPE_FLOAT, 0, 0},
    {"fRrTransparency", kOceanStagePixel, PARAM_TYPE_FLOAT, 0, 0},
    {"fDiffuseTransparency", kOceanStagePixel, PARAM_TYPE_FLOAT, 0, 0},
};
const S_PARAM_SET_DESC kOcean = {nullptr, 0, COceanShader::kParamCount, kOceanRows};

// Entry i is the table row fed by m_matrices[i]: 0 reflection, 1 refraction, 2 effect. storeMatrix
// and prepareTextureSlots both rely on this order.
constexpr uint32_t kMatrixParams[3] = {COceanShader::PARAM_REFLECTION_MATRIX,
                                       COceanShader::PARAM_REFRACTION_MATRIX,
                                       COceanShader::PARAM_EFFECT_MATRIX};
constexpr uint32_t kMatrixRows = 3;
// 3 rows of 4 floats, 48 bytes: the size bound for a matrix, matching the 3 in its parameter row.
constexpr uint32_t kMatrixBytes = kMatrixRows * 4 * sizeof(float);
constexpr const char* kEnvMapAccessory = "EnvMap";
constexpr const char* kWaveBlock = "OcWave";
constexpr const char* kShoalingSwitch = "Shoaling";
// The wave block's switch naming the parameter set that holds the surface's program without the
// reflection's look-up.
constexpr const char* kUnreflectedSwitch = "Unreflected";
// The vertex-format variant the water surfaces use.
constexpr uint32_t kWaterFormatMask = 256;

Vector3 oceanSub3(const Vector4& a, const Vector4& b) {
    return Vector3(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}

// A vector of length 0 comes back unchanged instead of being divided by zero, so callers may get a
// result that is not of unit length.
Vector3 oceanNormalised(const Vector3& v) {
    const float length = std::sqrt(Vector3::dot(v, v));
    return length > 0.0f ? Vector3(v.getX() / length, v.getY() / length, v.getZ() / length) : v;
}

const S_TEXTURE_DATA* oceanTextureData(CDX11TextureBase* texture) {
    return texture != nullptr ? &texture->getData() : nullptr;
}

// A water body's own values as the water shader reads them.
void fillWaterSurface(const COcean& ocean, S_WATER_SURFACE& w) {
    w.time = ocean.getTime();
    w.waterLevel = ocean.getWaterLevel();
    w.colorV = ocean.getColorV();
    w.colorH = ocean.getColorH();
    const Vector4 diffuse = ocean.getDiffuseColor();
    const Vector4& extra = ocean.getExtraValues();
    for (int i = 0; i < 4; ++i) {
        // The diffuse colour has three components while the extra values have four, hence the test
        // inside the shared loop.
        if (i < 3)
            w.diffuse[i] = diffuse[i];
        w.extraValues[i] = extra[i];
    }
    w.normalRepeatX = ocean.getNormalRepeatX();
    w.normalRepeatZ = ocean.getNormalRepeatZ();
    w.normalMapFramesPerSecond = ocean.getNormalMapFramesPerSecond();
    w.normalMapAngle = ocean.getNormalMapAngle();
    w.reflectionTermA = ocean.getReflectionTermA();
    w.reflectionTermB = ocean.getReflectionTermB();
    w.refractiveIndex = ocean.getRefractiveIndex();
    w.transparency = ocean.getTransparency();
    w.useSceneCameraForRefraction = ocean.getUseSceneCameraForRefraction();
    w.heightMaskSizeX = ocean.getHeightMaskSizeX();
    w.heightMaskSizeZ = ocean.getHeightMaskSizeZ();
    w.heightMaskOffsetX = ocean.getHeightMaskOffsetX();
    w.heightMaskOffsetZ = ocean.getHeightMaskOffsetZ();
    for (int i = 0; i < 3; ++i) {
        w.albedo[i] = ocean.getAlbedo()[i];
        w.reflectance[i] = ocean.getReflectance()[i];
        // The texture pointers in this structure are plain copies without a reference of their
        // own; setWaterTextures takes the references the shader keeps.
        w.textures[i] = ocean.getExtraTexture(uint32_t(i));
    }
    w.surfaceAlpha = ocean.getSurfaceAlpha();
    w.diffuseTransparency = ocean.getDiffuseTransparency();
    w.normalMaps = ocean.getNormalMap();
    w.reflectionTarget = ocean.getReflectionTarget();
    w.refractionTarget = ocean.getRefractionTarget();
    w.heightMasks = ocean.getHeightMask();
    w.heightMaskIndex = ocean.getHeightMaskIndex();
    w.refractionOffset = ocean.getRefractionOffset();
}

// Presents an ocean through the interface the shader reads. It stores a reference, so the view
// must not outlive the ocean; setupWater creates it as a temporary for one call.
class OceanSurfaceView final : public IWaterSurface {
public:
    explicit OceanSurfaceView(const COcean& ocean) : m_ocean(ocean) {}
    void getWaterSurface(S_WATER_SURFACE& out) const override { fillWaterSurface(m_ocean, out); }

private:
    const COcean& m_ocean;
};

class RiverSurfaceView final : public IRiverSurface {
public:
    explicit RiverSurfaceView(const CRiver& river) : m_river(river) {}
    void getWaterSurface(S_WATER_SURFACE& out) const override { fillWaterSurface(m_river, out); }
    // Adds what a river has beyond a plain water body. The common values come from
    // getWaterSurface, so a river needs both calls to be described in full.
    void getRiverSurface(S_RIVER_SURFACE& r) const override {
        r.levelDistance = m_river.getLevelDistance();
        r.tileSizeX = m_river.getTileSizeX();
        r.tileSizeZ = m_river.getTileSizeZ();
        r.wrapX1 = m_river.getWrapX1();
        r.wrapZ1 = m_river.getWrapZ1();
        r.offsetX1 = m_river.getOffsetX1();
        r.offsetZ1 = m_river.getOffsetZ1();
        r.wrapX2 = m_river.getWrapX2();
        r.wrapZ2 = m_river.getWrapZ2();
        r.offsetX2 = m_river.getOffsetX2();
        r.offsetZ2 = m_river.getOffsetZ2();
        r.scrolling = m_river.getScrollingTexture();
        const Vector4& scale = m_river.getSurfaceColorScale();
        for (int i = 0; i < 4; ++i)
            r.surfaceColorScale[i] = scale[i];
        r.shaderScalar = m_river.getShaderScalar();
        r.waveAmplitude = m_river.getWaveAmplitude();
        r.referenceHeight = m_river.getReferenceHeight();
        r.surfaceTextures = m_river.getSurfaceTexture();
        r.surfaceTextureIndex = m_river.getSurfaceTextureIndex();
    }

private:
    const CRiver& m_river;
};

} // namespace

const S_PARAM_SET_DESC* COceanShader::getParameterDescription() {
    return &kOcean;
}

COceanShader::~COceanShader() {
    releaseTextures();
}

// Swapping in null drops the references taken by setWaterTextures and leaves the members empty, so
// a second call finds nothing to release.
void COceanShader::releaseTextures() {
    replaceReference(m_normalMaps, static_cast<CDX11TexContext*>(nullptr));
    replaceReference(m_reflectionTarget, static_cast<CDX11Texture*>(nullptr));
    replaceReference(m_refractionTarget, static_cast<CDX11Texture*>(nullptr));
    for (CDX11TextureBase*& texture : m_textures)
        replaceReference(texture, static_cast<CDX11TextureBase*>(nullptr));
    replaceReference(m_heightMasks, static_cast<CDX11TexContext*>(nullptr));
}

// Keeps a divisor at least kMinDivisor away from zero while preserving its sign, so a tiny
// negative value becomes -kMinDivisor and a quotient does not flip sign.
float COceanShader::guardDivisor(float value) {
    // NaN needs its own test: it compares false with everything, so the magnitude check below
    // would let it through.
    if (std::isnan(value))
        return kMinDivisor;
    return std::fabs(value) < kMinDivisor ? std::copysign(kMinDivisor, value) : value;
}

// ---- parameters ----

void COceanShader::setParam1(uint32_t k, float x) {
    if (m_ownTable != nullptr && k < m_ownTable->rowCount)
        m_ownTable->setFloat(k, x);
}

void COceanShader::setParam2(uint32_t k, float x, float y) {
    if (m_ownTable != nullptr && k < m_ownTable->rowCount)
        m_ownTable->setFloat2(k, x, y);
}

void COceanShader::setParam3(uint32_t k, float x, float y, float z) {
    if (m_ownTable != nullptr && k < m_ownTable->rowCount)
        m_ownTable->setFloat3(k, x, y, z);
}

void COceanShader::setParam4(uint32_t k, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    if (m_ownTable != nullptr && k < m_ownTable->rowCount)
        m_ownTable->setVector4(k, v);
}

// Copies at most four floats, the width of one row. When the row is missing, out is not written,
// so the caller must fill it with defaults first, as setWaterFormat does.
void COceanShader::getParam(uint32_t k, float* out, uint32_t count) const {
    if (m_ownTable == nullptr || k >= m_ownTable->rowCount)
        return;
    std::memcpy(out, m_ownTable->row(k).elements(), sizeof(float) * std::min(count, 4u));
}

// The transpose turns the columns of the row-vector matrix into rows, so a shader gets one output
// coordinate from the dot product of a position with one row.
void COceanShader::storeMatrix(uint32_t which, const Matrix4& worldToTexture) {
    Matrix4::transpose(&m_matrices[which], worldToTexture);
    // prepareTextureSlots has bound the row to m_matrices as its source, so after the write above
    // it is enough to mark the range as changed.
    if (m_ownTable != nullptr && kMatrixParams[which] < m_ownTable->rowCount)
        m_ownTable->markRangeDirty(kMatrixParams[which], 0, kMatrixRows);
}

// ---- cameras ----

CCamera COceanShader::buildReflectionCamera(const S_CAMERA& camera, float level, float fovScale) {
    CCamera mirror(camera);
    // Reflects the height about the water plane: with level 10, an eye at 14 moves to 2 * 10 - 14
    // = 6. The target is treated alike, so the view direction is mirrored too.
    const Vector4 eye(camera.eye.x(), 2.0f * level - camera.eye.y(), camera.eye.z(), camera.eye.w());
    const Vector3 target(camera.target.x(), 2.0f * level - camera.target.y(), camera.target.z());
    // The roll changes sign because a mirror image turns the opposite way.
    mirror.setLookAt(eye, target, Vector3::fromVector4(camera.up), -camera.roll, camera.fov * fovScale,
                     camera.nearPlane, camera.farPlane, camera.aspect, camera.userValue);
    return mirror;
}

// Builds a camera whose height above the water is scaled by kRefractionStretch, then, where the
// view meets the water, fits the clip planes so that near starts at the surface and far reaches
// the end of the scene view.
CCamera COceanShader::buildRefractionCamera(const S_CAMERA& camera, float level, float offset,
                                            float fovScale) {
    const float c = kRefractionStretch;
    // Heights are scaled about the level, not about zero: an eye 4 units above the water ends up 4
    // * c above it, and a point on the surface stays where it is.
    const Vector4 eye(camera.eye.x(), (camera.eye.y() - level) * c + level, camera.eye.z(), camera.eye.w());
    const Vector4 target(camera.target.x(), (camera.target.y() - level) * c + level, camera.target.z(),
                         camera.target.w());
    const Vector3 d = oceanNormalised(oceanSub3(camera.target, camera.eye));
    // This vector is perpendicular to d, since the dot product cancels to zero, and it points
    // downwards, towards the lower edge of the view. For a vertical view direction it is the zero
    // vector, which oceanNormalised passes through.
    const Vector3 u = oceanNormalised(
        Vector3(d.getX() * d.getY(), -(d.getX() * d.getX() + d.getZ() * d.getZ()), d.getY() * d.getZ()));
    const Vector3 stretched = oceanNormalised(oceanSub3(target, eye));
    // Angle between the stretched view direction and straight down: 0 when looking down, a right
    // angle when looking level. The clamp absorbs rounding slightly past 1, for which acos would
    // give NaN.
    const float angle = std::acos(std::clamp(-stretched.getY(), -1.0f, 1.0f));
    const float fov = camera.fov * fovScale;
    const float h = eye.y() - (level + offset);
    float nearClip = camera.nearPlane;
    float farClip = camera.farPlane * c;
    // Fitting needs an eye above the offset plane and a lower view edge that points below the
    // horizon. At an angle of 100 degrees with a field of 60, the edge is at 70 and the planes are
    // fitted; at 130 it is at 100, so the defaults above stay.
    if (!(h <= 0.0f || angle - fov * 0.5f >= kPi * 0.5f)) {
        // Half the angle across the view's diagonal, so that the corners are covered as well. A
        // square view of 90 degrees gives atan(1.414), about 54.7 degrees.
        const float a2 = std::atan(std::sqrt(camera.aspect * camera.aspect + 1.0f) * std::tan(fov * 0.5f));
        // The lower diagonal ray meets the plane at distance h / cos(angle - a2); multiplying by
        // cos(a2) projects that onto the view axis. Looking straight down, the cosines cancel and
        // the near plane is h.
        nearClip = fastCos(a2) * h / fastCos(angle - a2);
        // The far corner of the scene camera's view, measured along the stretched view direction.
        const float reach = std::tan(camera.fov * 0.5f) * camera.farPlane;
        const Vector3 corner(camera.eye.x() + d.getX() * camera.farPlane + u.getX() * reach - eye.x(),
                             camera.eye.y() + d.getY() * camera.farPlane + u.getY() * reach - eye.y(),
                             camera.eye.z() + d.getZ() * camera.farPlane + u.getZ() * reach - eye.z());
        // The dot product gives the point's depth along the stretched axis, which is how a far
        // plane is measured.
        farClip = Vector3::dot(stretched, corner);
    }
    CCamera refraction(camera);
    refraction.setLookAt(eye, Vector3::fromVector4(target), Vector3::fromVector4(camera.up), camera.roll, fov,
                         nearClip, farClip, camera.aspect, camera.userValue);
    return refraction;
}

// Appends the step from clip space to texture space. After the division by w, x from -1 to 1
// becomes 0 to 1, and y is flipped so that 1 becomes 0, the top of the texture. Depth and w pass
// through.
Matrix4 COceanShader::textureMatrixFromViewProjection(const Matrix4& viewProjection) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r) {
        const Vector4& v = viewProjection.row(r);
        out.row(r) = Vector4(0.5f * v.x() + 0.5f * v.w(), -0.5f * v.y() + 0.5f * v.w(), v.z(), v.w());
    }
    return out;
}

// Yields two terms with 1 / z = out[0] + depth * out[1]. For near 1, far 100 and a depth range of
// 0 to 1 they are 1 and -0.99: depth 0 gives z = 1, and depth 1 gives 1 / 0.01 = 100.
void COceanShader::computeDepthToZ(float nearClip, float farClip, float minDepth, float maxDepth,
                                   float out[2]) {
    // Guarded because a viewport with equal minimum and maximum depth would otherwise divide by
    // zero.
    const float k = 1.0f / guardDivisor(maxDepth - minDepth);
    const float n = nearClip;
    const float f = farClip;
    out[0] = (1.0f + (f - n) * minDepth * k / f) / n;
    out[1] = (n - f) / (n * f) * k;
}

// Picks the frame of a looping animation. An empty list gives -1, which apply() turns into no
// texture.
int32_t COceanShader::normalMapFrame(int32_t count, double time, float framesPerSecond) {
    if (count <= 0)
        return -1;
    // A rate of 0 (or below) would divide the loop length by zero: the list then stays on frame 0.
    if (!(framesPerSecond > 0.0f))
        return 0;
    // Length of one loop in seconds. 30 frames at 15 per second last 2 s, so time 5.3 leaves 1.3,
    // which is 19.5 frames in, and frame 19 is shown.
    const double loop = double(count) / double(framesPerSecond);
    const double frame = std::trunc(std::fmod(time, loop) * double(framesPerSecond));
    // A negative time leaves a negative remainder, and rounding can reach count itself; the clamp
    // keeps both inside the list.
    return int32_t(std::clamp(frame, 0.0, double(count - 1)));
}

Vector4 COceanShader::computeLitColor(const Vector4& baseColor, const Vector4* directionalColor,
                                      const Vector4* directionalDirection) {
    float rgb[3] = {baseColor.x(), baseColor.y(), baseColor.z()};
    if (directionalColor != nullptr && directionalDirection != nullptr) {
        // The light's direction points away from its source, so a light shining straight down
        // counts in full and one that is level or shining upwards adds nothing. Base 0.2 with a
        // direction y of -0.5 and a light of 1 gives 0.7.
        const float elevation = std::max(-directionalDirection->y(), 0.0f);
        for (int c = 0; c < 3; ++c)
            rgb[c] += elevation * (*directionalColor)[c];
    }
    for (float& channel : rgb)
        channel = std::clamp(channel, 0.0f, 1.0f);
    return Vector4(rgb[0], rgb[1], rgb[2], 1.0f);
}

// Updates a projection when the water has the texture that uses it. For a texture that is absent,
// the matrix and its rows keep their former values.
void COceanShader::setCameraMatricesAt(const S_WATER_SURFACE& water, const S_CAMERA& camera, float level) {
    if (water.reflectionTarget != nullptr) {
        const CCamera mirror = buildReflectionCamera(camera, level, m_reflectionFovScale);
        storeMatrix(0, textureMatrixFromViewProjection(mirror.getViewProjection()));
    }
    if (water.refractionTarget != nullptr) {
        const CCamera refraction =
            water.useSceneCameraForRefraction
                ? CCamera(camera)
                : buildRefractionCamera(camera, level, water.refractionOffset, m_refractionFovScale);
        // The chosen camera is const, so the matrices are refreshed on a copy. The position,
        // direction and clip planes below are read from that same copy, which keeps them in step
        // with the matrix.
        CCamera viewed(refraction);
        viewed.updateMatrices(false, false);
        storeMatrix(1, textureMatrixFromViewProjection(viewed.getViewProjection()));
        const Vector4& eye = viewed.eye;
        const Vector4& target = viewed.target;
        setParam4(PARAM_REFRACTION_CAMERA_POS, eye.x(), eye.y(), eye.z(), eye.w());
        const Vector3 dir = oceanNormalised(oceanSub3(target, eye));
        setParam4(PARAM_REFRACTION_CAMERA_DIR, dir.getX(), dir.getY(), dir.getZ(), target.w() - eye.w());
        float nearClip = viewed.nearPlane;
        float farClip = viewed.farPlane;
        // With reversed depth the near plane lies at depth 1. Swapping the planes lets the same
        // formula serve: near 1 and far 100 give 0.01 and 0.99, so depth 0 yields z = 100 and
        // depth 1 yields z = 1.
        if ((viewed.flags & S_CAMERA::kReversedDepth) != 0)
            std::swap(nearClip, farClip);
        float minDepth = 0.0f;
        float maxDepth = 1.0f;
        // The range comes from the viewport set on the context at this moment, so the one the
        // depth refers to must be in place before the call. Without a context, 0 to 1 is assumed.
        if (m_context != nullptr) {
            const S_VIEWPORT viewport = m_context->getViewport();
            minDepth = viewport.minDepth;
            maxDepth = viewport.maxDepth;
        }
        float d2z[2];
        computeDepthToZ(nearClip, farClip, minDepth, maxDepth, d2z);
        setParam2(PARAM_DEPTH_TO_Z, d2z[0], d2z[1]);
    }
    // The third extra texture is projected from the scene camera itself, with its field of view
    // scaled; the matrices are rebuilt after that change and before they are read.
    if (water.textures[2] != nullptr) {
        CCamera effect(camera);
        effect.setFov(camera.fov * m_effectFovScale);
        effect.updateMatrices(false, false);
        storeMatrix(2, textureMatrixFromViewProjection(effect.getViewProjection()));
    }
}

// ---- set-up ----

bool COceanShader::setCameraMatrices(const IWaterSurface& water, const S_CAMERA& camera) {
    S_WATER_SURFACE values;
    water.getWaterSurface(values);
    setCameraMatricesAt(values, camera, values.waterLevel);
    return true;
}

bool COceanShader::setWaterParameters(const IWaterSurface& water, const S_CAMERA& camera) {
    S_WATER_SURFACE w;
    water.getWaterSurface(w);
    // Without a state table the base stays black and there is no light, so both water colours
    // written below come out black.
    Vector4 base(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector4* lightColor = nullptr;
    const Vector4* lightDirection = nullptr;
    const S_SHADER_STATE_TABLE* lights = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
    if (lights != nullptr) {
        base = lights->ambient;
        // Of the directional lights, the first alone tints the water.
        if (lights->directionalLights != nullptr && lights->lightCounts[LIGHT_KIND_DIRECTIONAL] > 0) {
            lightColor = &lights->directionalLights[0].color;
            lightDirection = &lights->directionalLights[0].direction;
        }
    }
    const Vector4 lit = computeLitColor(base, lightColor, lightDirection);
    setParam3(PARAM_COLOR_V, lit.x() * w.colorV.x(), lit.y() * w.colorV.y(), lit.z() * w.colorV.z());
    setParam3(PARAM_COLOR_H, lit.x() * w.colorH.x(), lit.y() * w.colorH.y(), lit.z() * w.colorH.z());
    setParam3(PARAM_DIFFUSE, w.diffuse[0], w.diffuse[1], w.diffuse[2]);
    setParam3(PARAM_CAMERA_POS, camera.eye.x(), camera.eye.y(), camera.eye.z());
    if (w.normalMaps != nullptr) {
        m_normalMapFramesPerSecond = w.normalMapFramesPerSecond;
        const float a = degToRad(w.normalMapAngle);
        // The angle goes over as sine and cosine, ready for rotating the coordinates, and the
        // repeats as reciprocals: a repeat of 4 is stored as 0.25.
        setParam4(PARAM_NORMAL, std::sin(a), std::cos(a), 1.0f / w.normalRepeatX, 1.0f / w.normalRepeatZ);
    }
    const float n = w.refractiveIndex;
    // The reflection may come from a target or from the shader file's environment map, a flag that
    // prepareTextureSlots sets. With neither, the row is not written.
    if (w.reflectionTarget != nullptr || m_hasEnvMapAccessory) {
        // Squared, this is the Fresnel reflectance at normal incidence: an index of 1.33 gives
        // 0.33 / 2.33 = 0.142, squared about 0.02.
        const float r = (n - 1.0f) / guardDivisor(n + 1.0f);
        // The third element must remain the reflection's scale, because setWaterFormat reads it to
        // choose the program.
        setParam3(PARAM_REFLECTION, w.reflectionTermB, r * r, w.reflectionTermA);
    }
    if (w.refractionTarget != nullptr) {
        // An index of 1.33 and a transparency of 0.5 give 0.752, 0.33, 4 and -2. The guard keeps
        // the last term finite at zero transparency.
        setParam4(PARAM_REFRACTION, 1.0f / guardDivisor(n), std::fabs(n - 1.0f), 8.0f * w.transparency,
                  -1.0f / guardDivisor(w.transparency));
        setParam1(PARAM_REFRACTIVE_INDEX, n);
        setParam1(PARAM_TRANSPARENCY, w.transparency);
        setParam1(PARAM_DIFFUSE_TRANSPARENCY, w.diffuseTransparency);
    }
    if (w.heightMasks != nullptr) {
        setParam4(PARAM_HEIGHT_MASK_UV, 1.0f / w.heightMaskSizeX, 1.0f / w.heightMaskSizeZ,
                  w.heightMaskOffsetX, w.heightMaskOffsetZ);
        setParam1(PARAM_WATER_LEVEL, w.waterLevel);
    }
    setParam4(PARAM_ALBEDO, w.albedo[0], w.albedo[1], w.albedo[2], w.surfaceAlpha);
    setParam4(PARAM_REFLECTANCE, w.reflectance[0], w.reflectance[1], w.reflectance[2], w.surfaceAlpha);
    // Kept for apply(), which uses it to pick the normal map frame.
    m_time = float(w.time);
    return true;
}

// The shader holds its own references from here until the next call replaces them or
// releaseTextures drops them. A texture the water lacks replaces the old one with null.
bool COceanShader::setWaterTextures(const IWaterSurface& water) {
    S_WATER_SURFACE w;
    water.getWaterSurface(w);
    replaceReference(m_normalMaps, w.normalMaps);
    replaceReference(m_reflectionTarget, w.reflectionTarget);
    replaceReference(m_refractionTarget, w.refractionTarget);
    for (int i = 0; i < 3; ++i)
        replaceReference(m_textures[i], w.textures[i]);
    replaceReference(m_heightMasks, w.heightMasks);
    m_heightMaskIndex = w.heightMaskIndex;
    return true;
}

bool COceanShader::setWaterFormat(const IWaterSurface& water) {
    S_WATER_SURFACE w;
    water.getWaterSurface(w);
    selectSkinningVariant(0, 0, 0, 0);
    std::memcpy(m_extraValues, w.extraValues, sizeof m_extraValues);
    static constexpr float kNoColours[4][4] = {};
    selectFormatVariant(kWaterFormatMask, kNoColours);
    // A file that names a set of the surface's program without the reflection's look-up draws it
    // while the reflection row's scale is not above zero: the Fresnel term is then nothing, so that
    // program writes what the full one (set 0) would, for less work a pixel. Without the switch
    // the file's sets are its own and are left as they are.
    if (m_unreflectedSet != 0) {
        // Without a row of its own the shader keeps the full program.
        float reflection[3] = {1.0f, 1.0f, 1.0f};
        // Reads back the row as setWaterParameters left it, which is why this step has to come
        // after that one.
        getParam(PARAM_REFLECTION, reflection, 3);
        // Set 0 is chosen explicitly otherwise, so a reflecting surface gets the full program back
        // after one drawn without reflection.
        setParameterSet(reflection[2] <= 0.0f ? m_unreflectedSet : 0);
    }
    return true;
}

// The order matters: the format step reads the reflection row that the parameter step writes. A
// step that fails stops the chain, and what the earlier steps stored stays in place.
bool COceanShader::setupWater(const IWaterSurface& water, const S_CAMERA& camera) {
    return setWaterTextures(water) && setCameraMatrices(water, camera) && setWaterParameters(water, camera) &&
           setWaterFormat(water);
}

bool COceanShader::setupWater(COcean& water, const CCamera& camera) {
    // The river test comes first because a river is also a COcean and would otherwise be wrapped
    // in a view that cannot supply its river values. Both views are temporaries that last until
    // the call returns.
    if (const auto* river = dynamic_cast<const CRiver*>(&water))
        return setupWater(RiverSurfaceView(*river), camera.getBlock());
    return setupWater(OceanSurfaceView(water), camera.getBlock());
}

// ---- shader slots ----

bool COceanShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr)
        for (uint32_t i = 0; i < 3; ++i)
            if (kMatrixParams[i] < m_ownTable->rowCount)
                m_ownTable->bindBufferSource(kMatrixParams[i], m_matrices[i].raw(), kMatrixBytes);
    m_hasEnvMapAccessory = findAccessory(kEnvMapAccessory) != nullptr;
    // Cleared before the search, so a file without the switch does not inherit the set number of
    // an earlier one.
    m_unreflectedSet = 0;
    if (m_file != nullptr) {
        const uint32_t hash = hashShaderName(kWaveBlock);
        for (uint32_t n = 0; n < m_file->getAccessoryCount(); ++n) {
            const S_SHADER_ACCESSORY_RECORD* record = m_file->getAccessory(n);
            if (record == nullptr || record->nameHash != hash)
                continue;
            // The value sits at element 1 of the returned entry; a missing switch counts as off.
            const int32_t* shoaling = findShaderParameter(record, kShoalingSwitch);
            m_shoaling = shoaling != nullptr && shoaling[1] != 0;
            // A set the file does not hold, or set 0 (the full program), names nothing.
            const int32_t* unreflected = findShaderParameter(record, kUnreflectedSwitch);
            if (unreflected != nullptr && unreflected[1] > 0 &&
                uint32_t(unreflected[1]) < m_file->getParameterSetCount())
                m_unreflectedSet = uint32_t(unreflected[1]);
            // The first record with the matching name decides; later ones are not looked at.
            break;
        }
    }
    return true;
}

bool COceanShader::begin() {
    if (!CShader::begin())
        return false;
    // The slots start from the unchanged marker and not from null, because null is what apply()
    // passes for a texture the water does not have.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        m_pixelTextures[n] = unchangedTexture();
    return true;
}

// Fills the texture entries, counted from the shader's own first slot, with what setWaterTextures
// stored, and then hands over to the base class.
void COceanShader::apply() {
    const uint32_t b = uint32_t(getClassSlotStart(*this));
    const S_TEXTURE_DATA* frame = nullptr;
    if (m_normalMaps != nullptr) {
        const int32_t i =
            normalMapFrame(m_normalMaps->getCount(), double(m_time), m_normalMapFramesPerSecond);
        frame = i >= 0 ? m_normalMaps->getEntry(i) : nullptr;
    }
    setPixelTextureEntry(b + ENTRY_NORMAL_MAP, frame);
    setPixelTextureEntry(b + ENTRY_REFLECTION, oceanTextureData(m_reflectionTarget));
    setPixelTextureEntry(b + ENTRY_REFRACTION, oceanTextureData(m_refractionTarget));
    for (uint32_t i = 0; i < 3; ++i)
        setPixelTextureEntry(b + ENTRY_TEXTURE0 + i, oceanTextureData(m_textures[i]));
    const S_TEXTURE_DATA* mask =
        m_heightMasks != nullptr ? m_heightMasks->getEntry(m_heightMaskIndex) : nullptr;
    // For a shoaling file the height mask is also set straight on the context, in addition to its
    // ordinary entry below.
    if (m_shoaling && m_context != nullptr) {
        // The pass's texture slot of the shoaling kind (the sink slot when the file has none).
        const int32_t slot = getRegisterEntry(kShoalingTextureKind);
        // A negative slot, or one beyond the pixel slots, is skipped; the sign is tested before
        // the cast to unsigned.
        if (slot >= 0 && slot < int32_t(kPixelTextureSlots))
            m_context->setPixelTexture(uint32_t(slot), mask);
    }
    setPixelTextureEntry(b + ENTRY_HEIGHT_MASK, mask);
    // Comes last so that the entries set above are in place when the base class applies the
    // shader.
    CShader::apply();
}

} // namespace vxgl
