// The S4 path: skin subsurface scattering in the deferred frame. The deferred shading pass lights
// the skin pixels (stencil value 64) into the diffuse and specular targets of this renderer, with
// the light transmission of the skin lighting shader's "SSSTransmit" accessory set up from the
// shared cascade shadow mapper; render then blurs the diffuse light with the "S4" shader of the
// shader table in two separable passes and adds the result to the scene.
#pragma once

#include <cstdint>

#include "ambrix/render/RenderManager.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11Texture;
class CFigurePlane;
class CShader;
struct S_CAMERA;
} // namespace vxgl

namespace ambrix {

class S4SkinRenderer {
public:
    static constexpr const char* kShaderName = "S4";
    static constexpr uint64_t kPlaneBlockBytes = 262144;
    static constexpr uint32_t kPlaneColor = 0xFF000000u;
    static constexpr uint32_t kSkinStencil = 64;
    static constexpr int32_t kTransmitCascades = 4;

    // Looks the shader up in the shader table by its name.
    S4SkinRenderer();
    ~S4SkinRenderer();
    S4SkinRenderer(const S4SkinRenderer&) = delete;
    S4SkinRenderer& operator=(const S4SkinRenderer&) = delete;

    // Makes the plane from a private block and the specular, diffuse and blur targets of the
    // configured screen size on the device (null: the system's); when a target cannot be made all
    // three are released and the answer is false.
    bool initialise(vxgl::CDX11GraphicsDevice* device = nullptr);
    void release();
    void setEnvironment(EnvData* environment);
    // Fills the shader's "SSSTransmit" accessory from the shared mapper's cascades (the first four)
    // and, with a character block, from the render manager's main light and the block's scattering
    // values. Nothing without the accessory.
    void setupTransmission(RenderManager& renderManager, vxgl::CShader* shader) const;
    // Clears the accessory's four depth textures.
    static void resetTransmission(vxgl::CShader* shader);
    // The two blur passes over the plane under the skin stencil, inside the "RenderS4" event.
    void render(RenderManager& renderManager, const vxgl::S_CAMERA& view);

    vxgl::CShader* getShader() const { return m_shader; }
    // The environment's skin-scattering settings (null until an environment is handed over).
    const EnvS4* getSettings() const { return m_settings; }
    vxgl::CDX11Texture* getDiffuseTarget() const { return m_diffuse; }
    vxgl::CDX11Texture* getSpecularTarget() const { return m_specular; }
    vxgl::CDX11Texture* getBlurTarget() const { return m_blur; }
    vxgl::CFigurePlane* getPlane() const { return m_plane; }

private:
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CDX11Texture* m_diffuse = nullptr;
    vxgl::CDX11Texture* m_specular = nullptr;
    vxgl::CDX11Texture* m_blur = nullptr;
    vxgl::CMemoryAllocator m_planeAllocator;
    void* m_planeBlock = nullptr;
    vxgl::CFigurePlane* m_plane = nullptr;
    const EnvS4* m_settings = nullptr;
    const EnvIndirect* m_character = nullptr;
    vxgl::CShader* m_shader = nullptr;
};

} // namespace ambrix
