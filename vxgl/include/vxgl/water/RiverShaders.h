// The river shaders: the water shader with eight more parameters for rivers (the horizontal view
// direction, two scrolling texture layers, a surface colour scale, a wave term and the wave-tile
// size) and one more texture entry taken from an indexed surface texture list. The Direct3D form
// is the one the shader table creates (type 11) and the river draws with.
#pragma once

#include <cstdint>

#include "vxgl/water/OceanShader.h"

namespace vxgl {

// What a river hands the river shader beyond the water values.
struct S_RIVER_SURFACE {
    float levelDistance = 1.0f;
    // The wave tile's size along and across the river.
    float tileSizeX = 1.0f;
    float tileSizeZ = 1.0f;
    // Scroll layer 1 (the surface texture) and layer 2 (the normal map).
    float wrapX1 = 1.0f;
    float wrapZ1 = 1.0f;
    float offsetX1 = 0.0f;
    float offsetZ1 = 0.0f;
    float wrapX2 = 1.0f;
    float wrapZ2 = 1.0f;
    float offsetX2 = 0.0f;
    float offsetZ2 = 0.0f;
    bool scrolling = false;
    float surfaceColorScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shaderScalar = 1.0f;
    float waveAmplitude = 1.0f;
    // Added to the water level for the mirror and refraction planes.
    float referenceHeight = 0.0f;
    CDX11TexContext* surfaceTextures = nullptr;
    int32_t surfaceTextureIndex = -1;
};

class IRiverSurface : public IWaterSurface {
public:
    virtual void getRiverSurface(S_RIVER_SURFACE& out) const = 0;
};

class CRiverShaderCommon : public COceanShader {
public:
    enum RiverParam : uint32_t {
        PARAM_CAMERA_DIR_XZ = 20,
        PARAM_SURFACE_UV_SCALE = 21,
        PARAM_SURFACE_UV_OFFSET = 22,
        PARAM_SURFACE_NORMAL_UV_OFFSET = 23,
        PARAM_SURFACE_NORMAL_UV_SCALE = 24,
        PARAM_SURFACE_COLOR_SCALE = 25,
        PARAM_WAVE = 26,
        PARAM_TILE_SIZE_XZ = 27,
        kRiverParamCount = 28,
    };
    // The surface texture's entry after the water entries.
    static constexpr uint32_t ENTRY_SURFACE = kEntryCount;

    static const S_PARAM_SET_DESC* getParameterDescription();

    // Releases the surface texture list, then the water shader's references.
    ~CRiverShaderCommon() override;
    // The surface texture entry, then the water shader's apply.
    void apply() override;
    // The water shader's cameras with the mirror and refraction planes at the water level plus
    // the river's reference height.
    bool setCameraMatrices(const IWaterSurface& water, const S_CAMERA& camera) override;
    // The river's parameters, then the water shader's.
    bool setWaterParameters(const IWaterSurface& water, const S_CAMERA& camera) override;
    // The surface texture list and index, then the water shader's textures.
    bool setWaterTextures(const IWaterSurface& water) override;

    // Entries in the shader file's name table.
    using CShader::getNameCount;
    uint32_t getNameCount() const;
    int32_t getSurfaceTextureIndex() const { return m_surfaceIndex; }
    CDX11TexContext* getSurfaceTextures() const { return m_surfaceTextures; }

private:
    CDX11TexContext* m_surfaceTextures = nullptr;
    int32_t m_surfaceIndex = -1;
};

class CDX11RiverShader : public CRiverShaderCommon {
public:
    ~CDX11RiverShader() override;
    void apply() override { CRiverShaderCommon::apply(); }
};

} // namespace vxgl
