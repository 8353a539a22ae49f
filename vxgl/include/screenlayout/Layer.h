// Off-screen layers that layout drawing can be redirected into and then drawn as one picture.
// CLayer is one colour target of the back buffer's size: begin sends further drawing into it
// (optionally after filling it with a copy of a texture), end gives the previous targets back.
// CLayer2 composites: it owns a colour and a depth-stencil target, up to 16 view objects (a
// texture placed at a position, or a display list drawn by a renderer) and up to 32 view masks
// (rectangles written into the stencil, one bit each). Drawing it clears its targets, writes the
// masks when masking is on, draws the view objects in order and puts back the render states it
// changed; drawAt then places the finished picture as a textured quad.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutUtils.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11Texture;
} // namespace vxgl

namespace vxgl::scl {

class CLayoutDisplayList;
class CLayoutRenderer;
class CLayoutRenderUtil;
class CLayoutSystem;
class CViewMask;

// Texture format codes of the layer targets: 32-bit colour, and depth with stencil.
inline constexpr int32_t kLayerColorFormat = 1;
inline constexpr int32_t kLayerDepthFormat = 108;

class CLayer final : public CResource {
public:
    // Zero-filled from the allocator (tag 40), count 0; null on failure.
    static CLayer* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // A colour target of the device's back-buffer size (one mip, the colour format, the option
    // as its sRGB selection), switched to the selected shader view. False when it cannot be made.
    bool initialize(CDX11GraphicsDevice* device, uint32_t shaderView, int32_t targetOption);
    // Pushes the colour target as the only render target, without clearing.
    bool begin();
    // Clears the target, copies the texture over all of it with the render utility, then begins.
    bool beginWithCopy(CDX11Texture* texture, CLayoutRenderUtil* renderUtil);
    void end();
    void terminate();

    CDX11Texture* getColorTarget() const { return m_colorTarget; }

private:
    explicit CLayer(IMemoryAllocator* owner) : m_owner(owner) {}
    ~CLayer() override { terminate(); }

    IMemoryAllocator* m_owner;
    CDX11Texture* m_colorTarget = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
};

class CLayer2 final : public CResource {
public:
    static constexpr uint32_t kMaxViewObjects = 16;
    static constexpr uint32_t kMaxViewMasks = 32;
    enum ViewObjectKind : int32_t { VIEW_TEXTURE = 0, VIEW_DISPLAY_LIST = 1 };

    // One view object. A texture: (x, y), the mask index it is tested against (negative: none).
    // A display list: the projection mode in `first`, the renderer that draws it in `value`.
    struct S_VIEW_OBJECT_CONTEXT {
        int32_t first;
        int32_t second;
        uint64_t value;
        int32_t kind;
        void* object;
    };

    static CLayer2* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // Draws into the given targets (one reference taken on each).
    bool initialize(CLayoutSystem* system, CDX11GraphicsDevice* device, CDX11Texture* colorTarget,
                    CDX11Texture* depthTarget);
    // New colour and depth targets of the size; false when either cannot be made.
    bool initializeWithSize(CLayoutSystem* system, CDX11GraphicsDevice* device, int32_t width, int32_t height,
                            uint32_t shaderView, int32_t targetOption);
    bool prepareArrays();

    // Each answers the new index, or -1 when its list is full or the mask cannot be made.
    // The mask parameter selects the inverted test (non-zero: draw outside the rectangle).
    int32_t addViewMask(const S_INT_RECT& rect, int32_t maskParameter);
    int32_t addTexture(CDX11Texture* texture, int32_t x, int32_t y, int32_t maskIndex);
    int32_t addDisplayList(CLayoutDisplayList* list, CLayoutRenderer* renderer, int32_t projectionMode);
    CViewMask* getViewMask(uint32_t index) const;
    const S_VIEW_OBJECT_CONTEXT* getViewObject(uint32_t index) const {
        return index < m_activeContexts.getCount() ? m_activeContexts[index] : nullptr;
    }
    uint32_t getViewObjectCount() const { return m_activeContexts.getCount(); }
    uint32_t getViewMaskCount() const { return m_viewMasks.getCount(); }
    // Masks are written into the stencil only while masking is on. It starts off and no
    // operation switches it on yet, so masks are collected and texture objects test bits that
    // nothing wrote (a cleared stencil).
    bool isMaskingEnabled() const { return m_maskingEnabled; }
    void releaseViewObjects();
    void releaseViewMasks();

    // Renders the view objects into the layer's targets. Always answers false.
    bool draw();
    // Places the colour target as a quad of its own size at (x, y) of the current target (inside a
    // saved render state of its own when the caller has none).
    void drawAt(int32_t x, int32_t y);
    void end();
    void terminate();

    CDX11Texture* getColorTarget() const { return m_colorTarget; }
    CDX11Texture* getDepthTarget() const { return m_depthTarget; }

private:
    struct S_SAVED_RENDER_STATE {
        uint8_t blendEnable;
        uint8_t alphaTest;
        uint8_t stencil;
        uint8_t depthTest;
        uint32_t blendWord;
        uint32_t alphaFunction;
        uint32_t alphaReference;
    };

    explicit CLayer2(IMemoryAllocator* owner);
    ~CLayer2() override;

    int32_t addContext(const S_VIEW_OBJECT_CONTEXT& context);
    bool beginDraw();
    void drawTextureObject(const S_VIEW_OBJECT_CONTEXT& context);
    void drawDisplayListObject(const S_VIEW_OBJECT_CONTEXT& context);
    bool pushRenderState();

    prvt::S_SCL_ARRAY_EX<S_VIEW_OBJECT_CONTEXT> m_contexts;
    prvt::S_SCL_ARRAY_EX<S_VIEW_OBJECT_CONTEXT*> m_activeContexts;
    prvt::S_SCL_ARRAY_EX<CViewMask*> m_viewMasks;
    prvt::S_SCL_ARRAY_EX<S_INT_RECT> m_maskRects;
    IMemoryAllocator* m_owner = nullptr;
    CLayoutSystem* m_system = nullptr;
    CDX11Texture* m_colorTarget = nullptr;
    CDX11Texture* m_depthTarget = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    bool m_maskingEnabled = false;
    S_SAVED_RENDER_STATE m_saved{};
};

} // namespace vxgl::scl
