// The grass of the framework field: the grass scene built from the field's grass resource, the
// gust and the wind field that move it, and its drawing into the G-buffer (or the forward pass)
// with the two grass shaders of the shader table. The field owns one; it initialises it when a
// map with grass loads and releases it with the map.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vxgl/grass/GrassScene.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CGrassShader;
class CResource;
} // namespace vxgl

namespace ambrix {

class AXResourceGrass;
struct EnvData;

// What the field knows of its grass besides the resource: where the ground is, and the two values
// of the grass data's secondary record when it has one.
struct AXFieldGrassData {
    vxgl::grass::HeightCallback heightSource = nullptr;
    void* heightUser = nullptr;
    bool hasSecondary = false;
    float secondary[2] = {};
};

// Finds a shader of the shader table by its row name (null: none).
using FieldShaderLookup = vxgl::CResource* (*)(const char* name);

class AXFieldGrass {
public:
    static constexpr const char* kForwardShaderName = "GrassPBS";
    static constexpr const char* kGBufferShaderName = "GrassPBS-Gb";
    // The scene's blade budget and creation values after the resource's own.
    static constexpr uint32_t kBladesPerBlock = 1024;
    static constexpr uint32_t kBlockCapacity = 256;
    static constexpr uint32_t kDrawDistance = 5000;
    static constexpr uint32_t kBudgetBytes = 0x300000;
    // Byte stride of a blade vertex.
    static constexpr uint32_t kVertexStride = 64;
    static constexpr uint32_t kAlphaComparison = 4;
    static constexpr uint32_t kAlphaReference = 63;
    static constexpr uint32_t kCullMode = 1;
    static constexpr uint32_t kTriangleList = 3;
    static constexpr uint32_t kMaterialFlags = 0x1111;
    // Texture address mode of the material set's stages in u and v.
    static constexpr uint32_t kAddressMode = 3;

    AXFieldGrass();
    ~AXFieldGrass();
    AXFieldGrass(const AXFieldGrass&) = delete;
    AXFieldGrass& operator=(const AXFieldGrass&) = delete;

    // Builds the grass from the resource (header: extent x, extent z, a third value, scale, rows,
    // columns; parameter records; block types of two integers and an element count; elements of
    // row, column and parameter index; one cell per row x column, the first byte a signed type
    // index, negative for none). The resource is checked whole first: element counts past the
    // element table, parameter indices past the parameter table, a cell table of another size
    // than rows x columns or a type index past the types refuse it with a message, and nothing is
    // built. Placing stops at the first cell that cannot be placed (the blocks before it stay).
    // False when nothing was built.
    bool initialize(const AXResourceGrass* resource, vxgl::CDX11TexContext* materialSet, const AXFieldGrassData* data);
    void release();
    bool isInitialized() const { return m_scene != nullptr; }

    // The gust takes the environment's gust values: the eight timing values, the direction +z
    // turned by the target quaternion and the delay. Nothing without a gust or an environment.
    void applyEnvironment(const EnvData* environment);
    // The gust advances, the wind follows it, the grass shaders take the wind and the eye, and the
    // scene takes the eye and updates.
    void update(float dt, const Vector4& eye, vxgl::CDX11SynergisticGraphicsContext* context);
    // Draws every block with elements; false when the grass is off, has no gust, or its shader
    // (the G-buffer one while the deferred path is on) is missing or cannot begin.
    bool draw(vxgl::CDX11SynergisticGraphicsContext& context);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // Tests hand their own shader table.
    void setShaderLookup(FieldShaderLookup lookup);

    vxgl::grass::CScene* getScene() const { return m_scene.get(); }
    vxgl::grass::CWind* getWind() const { return m_wind.get(); }
    vxgl::CGust* getGust() const { return m_gust.get(); }
    vxgl::CGrassShader* getForwardShader() const { return m_forward; }
    vxgl::CGrassShader* getGBufferShader() const { return m_gbuffer; }
    vxgl::CDX11TexContext* getMaterialSet() const { return m_materialSet; }

private:
    void lookUpShaders();

    bool m_enabled = true;
    FieldShaderLookup m_lookup;
    std::unique_ptr<vxgl::grass::CScene> m_scene;
    std::unique_ptr<vxgl::grass::CWind> m_wind;
    std::unique_ptr<vxgl::CGust> m_gust;
    vxgl::CDX11TexContext* m_materialSet = nullptr;
    vxgl::CGrassShader* m_forward = nullptr;
    vxgl::CGrassShader* m_gbuffer = nullptr;
    // The shaders that follow the wind and the eye.
    std::vector<vxgl::CGrassShader*> m_windShaders;
};

} // namespace ambrix
