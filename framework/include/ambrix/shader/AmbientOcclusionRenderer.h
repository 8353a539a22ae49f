// The ambient-occlusion pass of the deferred frame: it loads the horizon-based occlusion shader and
// a composite program, owns the targets the shader writes, turns the environment's occlusion
// settings into shader values, runs the shader's passes under the stencil and blends the
// occlusion into the alpha of the scene colour target. The render manager owns one, hands it each
// applied environment and runs it as one of its frame jobs; the field's description switches it on
// or off.
#pragma once

#include <cstdint>

#include "ambrix/render/RenderManager.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11Texture;
class CHorizonBasedAmbientOcclusionShader;
class CResource;
struct S_CAMERA;
} // namespace vxgl

namespace ambrix {

class AmbientOcclusionRenderer {
public:
    static constexpr const char* kShaderPath = "RES:Shader/HBAO.g1s";
    static constexpr const char* kCompositePath = "RES:ShaderOriginal/L8Blend.fpo";
    // Occlusion target formats in order of preference; kNoFormat when the device takes none.
    // The occlusion targets' format, the first the device supports. The compute blur reads them
    // as storage images declared rgba8 (the program's sBlur), which holds for 9 and 0, the first
    // the device's format table maps; a device that took the blue-first 10 or 1 would need that
    // declaration changed too.
    static constexpr int32_t kFormatCandidates[8] = {44, 84, 46, 85, 9, 0, 10, 1};
    static constexpr int32_t kNoFormat = 113;

    AmbientOcclusionRenderer() = default;
    ~AmbientOcclusionRenderer();
    AmbientOcclusionRenderer(const AmbientOcclusionRenderer&) = delete;
    AmbientOcclusionRenderer& operator=(const AmbientOcclusionRenderer&) = delete;

    // The first candidate format the device supports as a two-dimensional texture.
    static int32_t chooseTargetFormat(vxgl::CDX11GraphicsDevice* device);
    // Releases everything, then loads the shader and the composite program and makes the targets of
    // the configured screen size on the device (null: the system's). A file that cannot be opened
    // stops it: the renderer stays disabled without shader and targets.
    void create(vxgl::CDX11GraphicsDevice* device = nullptr);
    void release();
    // Takes the environment's occlusion settings and group scales; marks the values changed.
    void setEnvironment(EnvData* environment);
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void markDirty() { m_dirty = true; }
    // Writes the shader values of the settings, once per change.
    void applyParameters();
    // The frame's occlusion under the stencil, then its composite into the scene colour target.
    // Nothing, not even the debug event, while disabled or without a shader.
    void render(const vxgl::S_CAMERA& view);
    // The occlusion passes into the final occlusion target.
    void computeOcclusion(const vxgl::S_CAMERA& view);

    bool isEnabled() const { return m_enabled; }
    bool isDirty() const { return m_dirty; }
    vxgl::CHorizonBasedAmbientOcclusionShader* getShader() const { return m_shader; }
    // The environment's occlusion settings (null until an environment is handed over).
    const EnvSSAO* getSettings() const { return m_ssao; }
    vxgl::CResource* getCompositeProgram() const { return m_program; }
    vxgl::CDX11Texture* getDepthInput() const { return m_depth; }
    vxgl::CDX11Texture* getNormalInput() const { return m_normal; }
    vxgl::CDX11Texture* getFinalOcclusionTarget() const { return m_final; }
    vxgl::CDX11Texture* getHalfOcclusionTarget() const { return m_halfOcclusion; }
    vxgl::CDX11Texture* getLinearDepthTarget() const { return m_linearDepth; }
    vxgl::CDX11Texture* getHalfDepthTarget() const { return m_halfDepth; }
    vxgl::CDX11Texture* getBlurIntermediateTarget() const { return m_blur; }
    vxgl::CDX11Texture* getSceneColorCopy() const { return m_sceneCopy; }
    // The final occlusion target while its passes ran the last time render was called (1 where
    // nothing is occluded); null before, after a render that drew nothing, or while disabled. The
    // lighting reads it where the scene colour target keeps no alpha for the composite.
    vxgl::CDX11Texture* getDrawnOcclusion() const { return m_drawn ? m_final : nullptr; }

private:
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CHorizonBasedAmbientOcclusionShader* m_shader = nullptr;
    vxgl::CDX11Texture* m_normal = nullptr;
    vxgl::CDX11Texture* m_depth = nullptr;
    vxgl::CDX11Texture* m_linearDepth = nullptr;
    vxgl::CDX11Texture* m_halfDepth = nullptr;
    vxgl::CDX11Texture* m_halfOcclusion = nullptr;
    vxgl::CDX11Texture* m_blur = nullptr;
    vxgl::CDX11Texture* m_noise = nullptr;
    vxgl::CDX11Texture* m_final = nullptr;
    vxgl::CResource* m_program = nullptr;
    const EnvSSAO* m_ssao = nullptr;
    const EnvAOScale* m_layers = nullptr;
    bool m_enabled = false;
    bool m_dirty = false;
    bool m_drawn = false;
    vxgl::CDX11Texture* m_sceneCopy = nullptr;
};

} // namespace ambrix
