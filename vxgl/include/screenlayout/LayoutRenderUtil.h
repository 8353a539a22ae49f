// Two small render-side tools of the layout library: the render utility, which owns a unit quad
// in GPU buffers and draws a texture over the whole current viewport (layers start from a copy of
// another texture with it), and the renderer's view record, which keeps a camera and a copy of
// its state in step and turns pointer moves into orbit and zoom moves of that camera.
#pragma once

#include <cstdint>

#include "vxgl/camera/Camera.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11Surface;
class CDX11TexContext;
class CDX11VertexStream;
struct S_TEXTURE_DATA;
} // namespace vxgl

namespace vxgl::scl {

class CLayoutShader;

class CLayoutRenderUtil final : public CResource {
public:
    static constexpr uint32_t kQuadVertexBytes = 160;
    static constexpr uint32_t kQuadIndexBytes = 16;

    // Zero-filled from the allocator, count 0; null on failure.
    static CLayoutRenderUtil* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // The unit quad of width x height (four 40-byte vertices, a strip of four 32-bit indices) and
    // a one-slot texture slot table; false when a buffer cannot be made.
    bool setupQuad(CDX11GraphicsDevice* device, CLayoutShader* shader, const void* vertexDeclaration, float width,
                   float height);
    void releaseQuad();
    // Records a fill of the current viewport with the texture between a saved and restored render
    // state, blending and alpha test off for it; nothing when the state cannot be saved (no
    // target, or a caller's state is saved already).
    void drawTextureOverViewport(const S_TEXTURE_DATA* texture);
    // Pushes the target as the only colour target (cleared), draws the texture over it, pops it.
    bool copyTextureToTarget(CDX11Surface* target, const S_TEXTURE_DATA* texture);

    CDX11VertexStream* getQuadVertices() const { return m_quadVertices; }
    CDX11IndexStream* getQuadIndices() const { return m_quadIndices; }
    CDX11TexContext* getTexContext() const { return m_texContext; }

private:
    explicit CLayoutRenderUtil(IMemoryAllocator* allocator) : m_ownerAllocator(allocator) {}
    ~CLayoutRenderUtil() override { releaseQuad(); }

    IMemoryAllocator* m_ownerAllocator;
    CLayoutShader* m_shader = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    const void* m_vertexDeclaration = nullptr;
    CDX11VertexStream* m_quadVertices = nullptr;
    CDX11IndexStream* m_quadIndices = nullptr;
    CDX11TexContext* m_texContext = nullptr;
};

// The camera state the view record keeps to undo user moves.
struct S_LAYOUT_CAMERA_STATE {
    Vector4 eye{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 target{0.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    float roll = 0.0f;
    float fov = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float aspect = 0.0f;
    float zoom = 1.0f;
    bool orthographic = false;
};

struct S_LAYOUT_VIEW_RECORD {
    CCamera* camera = nullptr;
    int32_t viewWidth = 1280;
    int32_t viewHeight = 720;
    Vector4 eyeOffset{0.0f, 0.0f, 0.0f, 0.0f};
    float zoom = 1.0f;
    uint8_t orthographic = 0;
    S_LAYOUT_CAMERA_STATE cameraState;

    void reset() { *this = S_LAYOUT_VIEW_RECORD{}; }
    void setViewSize(int32_t width, int32_t height) {
        viewWidth = width;
        viewHeight = height;
    }
    bool attachCamera(CCamera* camera);
    void followCamera(bool copyState);
    void restoreCamera();
    // Moves eye and target by a along the camera's right axis and b along its up axis.
    void panCamera(float a, float b);
    void orbitByPointer(float dx, float dy);
    // Rotates the eye about the target; a movement within the layout tolerance does nothing.
    void orbit(float a, float b);
    void zoomBy(float x);
};

} // namespace vxgl::scl
