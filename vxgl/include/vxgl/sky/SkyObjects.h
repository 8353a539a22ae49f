// The cloud objects of a field's sky in their least form: the layered cloud plane, the cloud
// particle atlas, the cloud particle pool and the display list that draws the particles. They keep
// what they are given and count their steps; grids, particle simulation and quad building come
// with the full cloud subsystem, which grows in these classes. The stars are in StarField.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CDX11Texture;
class CShader;
struct S_CAMERA;

// The cloud plane's creation record: cells in x and z, layer count (1 or 2), the dome range, the
// grid origin and the cell size.
struct S_CLOUD_PLANE_DESC {
    uint32_t cellsX = 0;
    uint32_t cellsZ = 0;
    uint32_t layerCount = 0;
    float range = 0.0f;
    float originX = 0.0f;
    float originZ = 0.0f;
    float cellSizeX = 0.0f;
    float cellSizeZ = 0.0f;
};

class CCloudPlane {
public:
    static constexpr int32_t kMaxLayers = 2;
    static constexpr int32_t kTextureSlots = 2;
    struct Layer {
        float frequency[2] = {1.0f, 1.0f};
        float scrollSpeed[2] = {};
        float scrollOffset[2] = {};
    };

    // Null for a record without cells or with a layer count other than 1 or 2.
    static std::unique_ptr<CCloudPlane> create(const S_CLOUD_PLANE_DESC& desc);

    float getWidth() const { return float(m_desc.cellsX) * m_desc.cellSizeX; }
    float getDepth() const { return float(m_desc.cellsZ) * m_desc.cellSizeZ; }
    const S_CLOUD_PLANE_DESC& getDesc() const { return m_desc; }

    // A new frequency scales the layer's scroll offset by new / old (an old frequency of 0 keeps
    // the offset). Layers outside the plane's count are ignored.
    void setLayerFrequency(int32_t layer, float x, float z);
    void setScrollSpeed(int32_t layer, float x, float z);
    const Layer& getLayer(int32_t layer) const { return m_layers[size_t(layer)]; }
    // The grid is centred under the position: origin (x - width / 2, z - depth / 2), height y.
    void setPosition(const Vector4& position);
    float getOriginX() const { return m_originX; }
    float getOriginZ() const { return m_originZ; }
    float getHeight() const { return m_height; }
    // Scroll offsets advance by speed x dt.
    void advance(float dt);
    int32_t getAdvanceCount() const { return m_advances; }

    // Textures the plane's shader reads: slot 0 the cloud height. Out-of-range slots are ignored.
    void setTexture(int32_t slot, const CDX11Texture* texture);
    const CDX11Texture* getTexture(int32_t slot) const { return m_textures[size_t(slot)]; }

    // The shading values of the plane, stored for its shader.
    struct Shading {
        float viewRange = 0.0f;
        float density = 0.0f;
        Vector4 color{0.0f, 0.0f, 0.0f, 0.0f};
        float attenuationScale = 0.0f;
        float rayTraceDelta = 0.0f;
        float thickness = 0.0f;
        float attenuationDistance = 0.0f;
        float scatteringAttenuationScale = 0.0f;
        float noiseScale = 0.0f;
    };
    Shading& shading() { return m_shading; }
    const Shading& shading() const { return m_shading; }

private:
    S_CLOUD_PLANE_DESC m_desc{};
    std::array<Layer, kMaxLayers> m_layers{};
    std::array<const CDX11Texture*, kTextureSlots> m_textures{};
    Shading m_shading{};
    float m_originX = 0.0f;
    float m_originZ = 0.0f;
    float m_height = 0.0f;
    int32_t m_advances = 0;
};

// The atlas the cloud particles pick their cells from: a texture cut into columns x rows cells.
class CCloudParticleTexture {
public:
    // Null without a texture or with no cells.
    static std::unique_ptr<CCloudParticleTexture> create(CDX11TexContext* texture, int32_t columns, int32_t rows);
    CDX11TexContext* getTexture() const { return m_texture; }
    int32_t getColumns() const { return m_columns; }
    int32_t getRows() const { return m_rows; }

private:
    CDX11TexContext* m_texture = nullptr;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
};

// The area the cloud particles live in: centre, exist, extinct and view ranges, fade-out scaler,
// scale and one reserved value.
struct S_CLOUD_PARTICLE_FIELD {
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float existRange = 0.0f;
    float extinctRange = 0.0f;
    float viewRange = 0.0f;
    float fadeOutScaler = 0.0f;
    float scale = 0.0f;
    float reserved = 0.0f;
};

class CCloudParticleObject {
public:
    static constexpr float kMaxThickness = 31.0f;

    // Null for a capacity of 0.
    static std::unique_ptr<CCloudParticleObject> create(uint32_t capacity, CCloudParticleTexture* atlas);

    // Takes the field and the particle size; the fade rate follows the field's fade-out scaler.
    void reset(float size, const S_CLOUD_PARTICLE_FIELD& field);
    // False above the capacity.
    bool setCount(uint32_t count);
    void setActiveCount(uint32_t count) { m_targetCount = count < m_count ? count : m_count; }
    // The variant word and the four colour vectors the particle shader takes, replaced together.
    void setShaderVariant(uint32_t word, const Vector4 colors[4]);
    void setCentre(float x, float z) {
        m_field.centreX = x;
        m_field.centreZ = z;
    }
    void setWind(float x, float z) {
        m_wind[0] = x;
        m_wind[1] = z;
    }
    // Rate = 1 / (30 x scaler); a scaler of 0 (or one that is not finite) keeps the rate in force,
    // as a puff that never fades is no rate at all.
    void setFadeOutScaler(float scaler);
    void setRanges(float exist, float extinct) {
        m_field.existRange = exist;
        m_field.extinctRange = extinct;
    }
    void setViewRange(float range) { m_field.viewRange = range; }
    void setScale(float scale) { m_field.scale = scale; }
    // Clamped to [0, 31].
    void setThickness(float thickness);
    void setColour(const Vector4& colour) { m_colour = colour; }
    void setEmissive(const Vector4& emissive) { m_emissive = emissive; }
    void update(float dt);

    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getCount() const { return m_count; }
    uint32_t getTargetCount() const { return m_targetCount; }
    float getSize() const { return m_size; }
    const S_CLOUD_PARTICLE_FIELD& getField() const { return m_field; }
    const float* getWind() const { return m_wind; }
    float getFadeRate() const { return m_fadeRate; }
    float getThickness() const { return m_thickness; }
    const Vector4& getColour() const { return m_colour; }
    const Vector4& getEmissive() const { return m_emissive; }
    uint32_t getShaderVariant() const { return m_variant; }
    const Vector4& getVariantColor(int32_t i) const { return m_variantColors[size_t(i)]; }
    CCloudParticleTexture* getTexture() const { return m_atlas; }
    int32_t getUpdateCount() const { return m_updates; }
    float getSimulatedTime() const { return m_time; }

private:
    CCloudParticleTexture* m_atlas = nullptr;
    S_CLOUD_PARTICLE_FIELD m_field{};
    float m_wind[2] = {};
    float m_size = 10000.0f;
    float m_thickness = 1.0f;
    Vector4 m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_emissive{0.5f, 0.5f, 0.5f, 1.0f};
    uint32_t m_variant = 0x1022;
    std::array<Vector4, 4> m_variantColors{};
    float m_fadeRate = 1.0f;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_targetCount = 0;
    int32_t m_updates = 0;
    float m_time = 0.0f;
};

class CCloudDisplayList {
public:
    // Null for a particle count or a stream count of 0.
    static std::unique_ptr<CCloudDisplayList> create(uint32_t particles, uint32_t streams);
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getStreamCount() const { return m_streams; }

    // Opens a frame for the camera; false while a frame is open.
    bool begin(const S_CAMERA* camera);
    // Takes the particle object's puffs (at most the capacity) into the open frame.
    void fill(const CCloudParticleObject& particles);
    void close();
    // Draws the closed frame's particles with the shader.
    void draw(CDX11SynergisticGraphicsContext* context, CShader* shader);

    uint32_t getFilledCount() const { return m_filled; }
    int32_t getClosedFrames() const { return m_closedFrames; }
    int32_t getDrawCount() const { return m_draws; }

private:
    uint32_t m_capacity = 0;
    uint32_t m_streams = 0;
    bool m_open = false;
    uint32_t m_filled = 0;
    int32_t m_closedFrames = 0;
    int32_t m_draws = 0;
};

} // namespace vxgl
