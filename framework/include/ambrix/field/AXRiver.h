// The framework's side of a map's rivers: it builds the river surface from the field's river
// records (every river of the map in one surface), hands it its material values, advances it at
// half the frame time, and draws it into the deferred frame's G-buffer with the river shader
// ("RiverPBS-Gb"), the animated wave normal map and copies of the scene colour and depth, which the
// river refracts. Field characters ask it for the water height under their feet.
#pragma once

#include <cstdint>

#include "ambrix/render/RenderManager.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CResource;
class CDX11TexContext;
class CDX11Texture;
class CRiver;
class CShader;
struct S_CAMERA;
} // namespace vxgl

namespace ambrix {

class AXResourceHandle;
class AXResourceRiver;

class AXRiver final : public DeferredRiver {
public:
    // The surface every map's rivers get.
    static constexpr uint32_t kGridU = 64;
    static constexpr uint32_t kGridV = 64;
    static constexpr float kTileSize = 10000.0f;
    static constexpr float kWavePeriod = 100.0f;
    static constexpr uint32_t kLevelCount = 3;
    static constexpr uint32_t kRingSize = 3;
    static constexpr const char* kShaderName = "RiverPBS-Gb";
    static constexpr const char* kNormalMapPath = "Shader/texture/wave.g1t";
    // Render-target formats of the scene copy, the depth copy and the indirect target.
    static constexpr int32_t kSceneCopyFormat = 107;
    static constexpr int32_t kDepthCopyFormat = 2;
    static constexpr int32_t kIndirectFormat = 3;
    // The smallest value the record's divisors (rates, repeats, wraps, indices) keep.
    static constexpr float kMinimumValue = 0.000001f;

    // How the river finds its shader by name (the shader table's lookup unless set).
    using ShaderLookup = vxgl::CResource* (*)(const char* name);

    AXRiver() = default;
    ~AXRiver() override;
    AXRiver(const AXRiver&) = delete;
    AXRiver& operator=(const AXRiver&) = delete;

    // Builds the river from the records (one reference on the resource is kept). False, with no
    // river, when the records hold no river or the surface cannot be made.
    bool load(AXResourceRiver* resource);
    // Copies the records' values into the river: river-wide values from the first record, the
    // material of one river on the shared fields, of several on each river's own record.
    void applyResource(AXResourceRiver* resource);
    // Lets go of the river, its shader's textures, the targets, the normal map and the records.
    void release();
    // The river's step at half the frame time.
    void animate(float dt);
    // The forward frame draws no river.
    void render(const vxgl::S_CAMERA* camera) { (void)camera; }

    // ---- the deferred frame's river pass ----
    // Copies the scene colour and depth into the two copies the river refracts.
    void preRender() override;
    // Draws the river into the bound G-buffer, marking its pixels in the stencil.
    void renderGBuffer(const vxgl::S_CAMERA* camera) override;
    vxgl::CDX11Texture* getIndirectTarget() override { return m_indirectTarget; }
    // 0 the scene copy, 1 the depth copy.
    vxgl::CDX11Texture* getRefractionTexture(int32_t index) override;
    // Whether a segment of the river lies in the camera's view (the river's draw culls the others).
    bool inView(const vxgl::S_CAMERA* camera) override;
    // The clip-space bounds about the boxes of the segments in the camera's view.
    bool screenBounds(const vxgl::S_CAMERA* camera, float bounds[4]) override;

    // The water height at the position; true when there is a river and the height is above 0.
    bool getWaterHeight(const Vector3& position, float& height) const;

    // A lookup of null restores the shader table's; it takes effect at the next load.
    void setShaderLookup(ShaderLookup lookup);

    bool hasRiver() const { return m_river != nullptr; }
    vxgl::CRiver* getRiver() const { return m_river; }
    vxgl::CShader* getShader() const { return m_shader; }
    vxgl::CDX11Texture* getSceneCopyTarget() const { return m_sceneCopy; }
    vxgl::CDX11Texture* getDepthCopyTarget() const { return m_depthCopy; }
    vxgl::CDX11TexContext* getNormalMap() const;
    AXResourceRiver* getResource() const { return m_resource; }

private:
    // Takes a reference on the shader table's river shader (none when the table has none).
    void replaceShader();
    // The normal map's repeats and rate from the first record, each kept above 0.
    void normalMapValues(float& repeatX, float& repeatZ, float& framesPerSecond) const;

    ShaderLookup m_lookup = nullptr;
    vxgl::CRiver* m_river = nullptr;
    vxgl::CShader* m_shader = nullptr;
    vxgl::CDX11Texture* m_sceneCopy = nullptr;
    vxgl::CDX11Texture* m_depthCopy = nullptr;
    vxgl::CDX11Texture* m_indirectTarget = nullptr;
    AXResourceHandle* m_normalMap = nullptr;
    AXResourceRiver* m_resource = nullptr;
};

} // namespace ambrix
