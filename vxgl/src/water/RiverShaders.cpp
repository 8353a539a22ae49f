// The river shaders: the river rows, the scrolling layers and the surface texture entry.
#include "vxgl/water/RiverShaders.h"

#include <cmath>

#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/WaterShaders.h"
#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {

// Feeds a river's data into the ocean shader this one builds on. The texture, matrix and parameter
// setters each ask whether the water is a river and, if so, read a fresh S_RIVER_SURFACE from it.
// Texture and parameter setting then continue in COceanShader, so water of another kind still gets
// the ocean values. The surface texture travels in two steps: setWaterTextures stores it with its
// index, and apply later binds that entry, so the setter has to run before apply for a new texture
// to show.
constexpr uint8_t kRiverStageVertex = 1;
constexpr uint8_t kRiverStagePixel = 2;
// Both stage bits together, 1 | 2, for a row that the vertex and the pixel stage share.
constexpr uint8_t kRiverStages3 = 3;

const S_PARAM_ROW_DESC kRiverRows[] = {
    {"vCameraDirXZ", kRiverStages3, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSurfaceUVScale", kRiverStageVertex, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSurfaceUVOffset", kRiverStageVertex, PARAM_TYPE_FLOAT2, 0, 0},
    {"vSurfaceNormalUVOffset", kRiverStageVertex, PARAM_TYPE_FLOAT2, 0, 0},
    {"vSurfaceNormalUVScale", kRiverStageVertex, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSurfaceColorScale", kRiverStagePixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"vWaveParam", kRiverStagePixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"vTileSizeXZ", kRiverStageVertex, PARAM_TYPE_FLOAT2, 0, 0},
};

const IRiverSurface* riverOf(const IWaterSurface& water) {
    // Casting the pointer rather than the reference yields null for water that is not a river,
    // where a reference cast would throw.
    return dynamic_cast<const IRiverSurface*>(&water);
}

} // namespace

const S_PARAM_SET_DESC* CRiverShaderCommon::getParameterDescription() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(COceanShader::getParameterDescription(), kRiverRows);
    return &description;
}

CRiverShaderCommon::~CRiverShaderCommon() {
    // Passing null gives up the texture reference that setWaterTextures took.
    replaceReference(m_surfaceTextures, static_cast<CDX11TexContext*>(nullptr));
}

CDX11RiverShader::~CDX11RiverShader() = default;

uint32_t CRiverShaderCommon::getNameCount() const {
    return m_file != nullptr ? m_file->getAccessoryCount() : 0;
}

bool CRiverShaderCommon::setWaterTextures(const IWaterSurface& water) {
    // For water that is not a river, the index and the texture reference keep their earlier
    // values.
    if (const IRiverSurface* river = riverOf(water)) {
        S_RIVER_SURFACE r;
        river->getRiverSurface(r);
        m_surfaceIndex = r.surfaceTextureIndex;
        replaceReference(m_surfaceTextures, r.surfaceTextures);
    }
    return COceanShader::setWaterTextures(water);
}

bool CRiverShaderCommon::setCameraMatrices(const IWaterSurface& water, const S_CAMERA& camera) {
    S_WATER_SURFACE w;
    water.getWaterSurface(w);
    float level = w.waterLevel;
    if (const IRiverSurface* river = riverOf(water)) {
        S_RIVER_SURFACE r;
        river->getRiverSurface(r);
        // The matrices use the raised level: a waterLevel of 10 with a referenceHeight of 2 gives
        // 12.
        level += r.referenceHeight;
    }
    setCameraMatricesAt(w, camera, level);
    return true;
}

bool CRiverShaderCommon::setWaterParameters(const IWaterSurface& water, const S_CAMERA& camera) {
    if (const IRiverSurface* river = riverOf(water)) {
        S_WATER_SURFACE w;
        water.getWaterSurface(w);
        S_RIVER_SURFACE r;
        river->getRiverSurface(r);
        float dx = camera.target.x() - camera.eye.x();
        float dz = camera.target.z() - camera.eye.z();
        const float length = std::sqrt(dx * dx + dz * dz);
        // A camera looking straight down has no horizontal direction; the test avoids dividing by
        // zero and leaves both parts 0. An offset of (3, 4) has length 5 and becomes (0.6, 0.8).
        if (length > 0.0f) {
            dx /= length;
            dz /= length;
        }
        setParam4(PARAM_CAMERA_DIR_XZ, dx, dz, 1.0f / guardDivisor(r.levelDistance), w.waterLevel);
        const float wrapX1 = guardDivisor(r.wrapX1);
        const float wrapZ1 = guardDivisor(r.wrapZ1);
        const float wrapX2 = guardDivisor(r.wrapX2);
        const float wrapZ2 = guardDivisor(r.wrapZ2);
        if (r.surfaceTextures != nullptr) {
            // The first pair scales distances to texture units, the second gives one tile's share
            // of the wrap: a tile of 50 on a wrap of 200 yields 0.005 and 0.25.
            setParam4(PARAM_SURFACE_UV_SCALE, 1.0f / wrapX1, 1.0f / wrapZ1, r.tileSizeX / wrapX1,
                      r.tileSizeZ / wrapZ1);
            setParam2(PARAM_TILE_SIZE_XZ, r.tileSizeX, r.tileSizeZ);
            setParam2(PARAM_SURFACE_UV_OFFSET, r.offsetX1 / wrapX1, r.offsetZ1 / wrapZ1);
            setParam4(PARAM_SURFACE_COLOR_SCALE, r.surfaceColorScale[0], r.surfaceColorScale[1],
                      r.surfaceColorScale[2], r.surfaceColorScale[3]);
        }
        if (w.normalMaps != nullptr) {
            if (r.scrolling) {
                setParam4(PARAM_SURFACE_NORMAL_UV_SCALE, 1.0f / wrapX2, 1.0f / wrapZ2, r.tileSizeX / wrapX2,
                          r.tileSizeZ / wrapZ2);
                // Repeated here because the branch above is skipped when the river has no surface
                // textures.
                setParam2(PARAM_TILE_SIZE_XZ, r.tileSizeX, r.tileSizeZ);
                setParam2(PARAM_SURFACE_NORMAL_UV_OFFSET, r.offsetX2 / wrapX2, r.offsetZ2 / wrapZ2);
            } else {
                // Without scrolling the normal layer stands still; its offset keeps its last value.
                setParam4(PARAM_SURFACE_NORMAL_UV_SCALE, 0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
        // A calm river (amplitude 0) keeps a finite wave term.
        setParam2(PARAM_WAVE, r.shaderScalar * 100.0f / guardDivisor(r.waveAmplitude), 0.0f);
    }
    return COceanShader::setWaterParameters(water, camera);
}

void CRiverShaderCommon::apply() {
    const uint32_t b = uint32_t(getClassSlotStart(*this));
    // Without surface textures the entry is set to null, so a texture bound earlier does not
    // linger.
    setPixelTextureEntry(b + ENTRY_SURFACE, m_surfaceTextures != nullptr
                                                ? m_surfaceTextures->getEntry(m_surfaceIndex)
                                                : nullptr);
    COceanShader::apply();
}

} // namespace vxgl
