// The grass of the framework field: the grass scene built from the field's grass layout, the gust
// state and the wind that move it, and its drawing into the G-buffer (or the forward pass) with
// the two grass shaders of the shader table. The field owns one; it initialises it when a map with
// grass loads and releases it with the map.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vxgl/grass/GrassScene.h"
#include "vxgl/grass/GrassWind.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CGrassShader;
class CResource;
struct S_CAMERA;
} // namespace vxgl

namespace ambrix {

class AXResourceGrass;
struct EnvData;

// What the field knows of its grass besides the layout: where the ground is, and the range of
// its heights when it has one (the cells' boxes then span it).
struct AXFieldGrassData {
    vxgl::grass::HeightCallback heightSource = nullptr;
    void* heightUser = nullptr;
    bool hasFlatHeights = false;
    // Lowest ground height, highest ground height.
    float flatHeights[2] = {};
};

// Finds a shader of the shader table by its row name (null: none).
using FieldShaderLookup = vxgl::CResource* (*)(const char* name);

// Says why a grass layout cannot be built from, or null when it can: rows and columns of at least
// 1, one cell per row x column, at most 31 grass types (the ids a cell can name), atlas divisions
// of at least 1, at most 32 elements a type, element counts that add up to the element table,
// parameter and type indices inside their tables.
const char* checkGrassLayout(const AXResourceGrass& resource);

class AXFieldGrass {
public:
    static constexpr const char* kForwardShaderName = "GrassPBS";
    static constexpr const char* kGBufferShaderName = "GrassPBS-Gb";
    // The scene's creation values.
    static constexpr uint32_t kBladesPerBlock = 1024;
    static constexpr int32_t kMaxBlocks = 256;
    static constexpr float kDrawDistance = 5000.0f;
    static constexpr int32_t kMemoryBudget = 3145728;
    // Byte stride of a blade vertex.
    static constexpr uint32_t kVertexStride = 64;
    static constexpr uint32_t kAlphaComparison = 4;
    static constexpr uint32_t kAlphaReference = 63;
    static constexpr uint32_t kCullMode = 1;
    static constexpr uint32_t kTriangleList = 3;
    static constexpr uint32_t kMaterialFlags = 0x1111;
    // Texture address mode of the material set's stages in u and v.
    static constexpr uint32_t kAddressMode = 3;
    // The gust and the wind at creation.
    static constexpr vxgl::S_GUST_PARAMETERS kInitialGust = {2.0f, 0.5f, 3.0f, 3.0f, 8.0f, 0.3f, 7.0f, 5.0f};
    // The shaders' fade and clip distances.
    static constexpr float kFarClipBegin = 2500.0f;
    static constexpr float kFarClipEnd = 5000.0f;
    static constexpr float kNearClip = 10.0f;

    AXFieldGrass();
    ~AXFieldGrass();
    AXFieldGrass(const AXFieldGrass&) = delete;
    AXFieldGrass& operator=(const AXFieldGrass&) = delete;

    // Builds the grass from the layout: the scene (vertex buffers made on the device; null: the
    // engine's), one grass type per type record and one element per element record, the type map,
    // trim-to-limit and upright normals; then the gust state, the wind and the shaders. A layout
    // that checkGrassLayout refuses builds nothing and is logged. False when nothing was built.
    bool initialize(const AXResourceGrass* resource, vxgl::CDX11TexContext* materialSet, const AXFieldGrassData* data,
                    vxgl::CDX11GraphicsDevice* device = nullptr);
    void release();
    bool isInitialized() const { return m_scene != nullptr; }

    // The gust takes the environment's gust values: the eight timing values, the direction +z
    // turned by the target quaternion and the delay as the blend time. Nothing without a gust or
    // an environment.
    void applyEnvironment(const EnvData* environment);
    // The gust advances, the wind follows it, the grass shaders take the wind and the eye, and the
    // scene takes the camera and updates on the device.
    void update(float dt, const vxgl::S_CAMERA* view, vxgl::CDX11GraphicsDevice* device);
    // Draws every block that has blades in a buffer; false when the grass is off, has no scene,
    // or its shader (the G-buffer one while the deferred path is on) is missing or cannot begin.
    bool draw(vxgl::CDX11SynergisticGraphicsContext& context);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // Tests hand their own shader table.
    void setShaderLookup(FieldShaderLookup lookup);

    vxgl::grass::CScene* getScene() const { return m_scene; }
    vxgl::grass::CWind* getWind() const { return m_wind; }
    vxgl::CGustState* getGust() const { return m_gust.get(); }
    vxgl::CGrassShader* getForwardShader() const { return m_forward; }
    vxgl::CGrassShader* getGBufferShader() const { return m_gbuffer; }
    vxgl::CDX11TexContext* getMaterialSet() const { return m_materialSet; }
    // The ids the scene gave the layout's types, in type order.
    const std::vector<uint8_t>& getTypeIds() const { return m_typeIds; }

private:
    void lookUpShaders();

    bool m_enabled = true;
    FieldShaderLookup m_lookup;
    vxgl::grass::CScene* m_scene = nullptr;
    vxgl::grass::CWind* m_wind = nullptr;
    std::unique_ptr<vxgl::CGustState> m_gust;
    vxgl::CDX11TexContext* m_materialSet = nullptr;
    vxgl::CGrassShader* m_forward = nullptr;
    vxgl::CGrassShader* m_gbuffer = nullptr;
    // The shaders that follow the wind and the eye.
    std::vector<vxgl::CGrassShader*> m_windShaders;
    std::vector<uint8_t> m_typeIds;
};

} // namespace ambrix
