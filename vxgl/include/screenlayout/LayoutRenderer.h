// The layout renderer: turns a recorded display-list master into graphics commands through the
// recording context. Sprite packets are drawn one by one or, in instanced vertex mode, a batch per
// draw call with per-instance matrices; view masks are drawn into the stencil buffer and tested by
// later packets; text boxes drawn as sprites get their shadow and outline passes; text draw
// information and queued text requests go through the font renderer. Before drawing it performs
// the display list's render-side jobs and hands finished jobs back for destruction. It also owns
// the camera through which layouts are seen.
#pragma once

#include <atomic>
#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/DrawInfo.h"
#include "screenlayout/FontRenderer.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderUtil.h"
#include "screenlayout/QueueStack.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CFontsetCacheMapper;
} // namespace vxgl

namespace vxgl::scl {

class CLayoutShader;
struct S_LAYOUT_TEXTURE_ASSIGNMENT;

class CLayoutRenderer final : public CResource {
public:
    static constexpr uint32_t kReservedTextRequests = 1024;
    static constexpr uint32_t kReservedDestructionJobs = 1024;
    static constexpr uint32_t kReservedViewMasks = 32;
    // The stencil buffer has eight bits; masks past them test nothing.
    static constexpr int32_t kStencilBits = 8;
    enum RenderState : int32_t { STATE_HELD = 0, STATE_IDLE = 1, STATE_RENDERING = 2 };
    enum ProjectionMode : int32_t { PROJECTION_PERSPECTIVE = 0, PROJECTION_ORTHOGRAPHIC = 1 };

    struct S_DRAW_TEXT_REQUEST {
        CDX11Texture* textTarget;
        CDX11Texture* shadowTarget;
        CDX11Texture* outlineTarget;
        uint64_t primary;
        S_TEXT_STYLE parameters;
        S_GLYPH_RECORD glyphs;
    };
    struct S_DESTRUCTION_JOB_DATA {
        CLayoutDisplayList* list;
        prvt::IPerformReliablyJob* job;
    };

    // One shadow or outline pass of a text element: its own world matrix and texture, everything
    // else from the element.
    class CTextElementDrawInfo final : public ISpriteDrawInfo {
    public:
        CTextElementDrawInfo(const ISpriteDrawInfo* element, CDX11Texture* texture);
        int32_t getDrawType() const override { return m_element->getDrawType(); }
        bool usesMask() const override { return m_element->usesMask(); }
        int32_t getMaskIndex() const override { return m_element->getMaskIndex(); }
        const Matrix4* getWorldMatrix() const override { return &m_world; }
        IDrawInfo* copyTo(void*) const override { return nullptr; }
        uint64_t getCopySize() const override { return m_element->getCopySize(); }
        bool isDrawCallSuppressed() const override { return m_element->isDrawCallSuppressed(); }
        int32_t getKind() const override { return m_element->getKind(); }
        bool hasShaderParameters() const override { return m_element->hasShaderParameters(); }
        uint32_t getTextureCount() const override { return 1; }
        CDX11Texture* getTextTexture() const override { return m_element->getTextTexture(); }
        CDX11Texture* getShadowTexture() const override { return m_element->getShadowTexture(); }
        CDX11Texture* getOutlineTexture() const override { return m_element->getOutlineTexture(); }
        void getInterpolationColours(uint32_t out[2]) const override { m_element->getInterpolationColours(out); }
        void getBlendInfo(S_DRAW_BLEND_INFO* out) const override { m_element->getBlendInfo(out); }
        void getTexture(uint32_t, S_TEXTURE_ENTRY* out) const override {
            if (out != nullptr)
                *out = m_texture;
        }
        void getTextDrawParameters(S_TEXT_STYLE* out) const override { m_element->getTextDrawParameters(out); }
        void getShaderVector(float out[2]) const override { m_element->getShaderVector(out); }
        bool isMaskInverted() const override { return false; }
        bool isPrimary() const override { return m_element->isPrimary(); }

        Matrix4& world() { return m_world; }

    private:
        const ISpriteDrawInfo* m_element;
        Matrix4 m_world;
        S_TEXTURE_ENTRY m_texture;
    };

    static CLayoutRenderer* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    bool initialize(CDX11SynergisticGraphicsContext* context, CLayoutShader* shader, CFontsetCacheMapper* mapper,
                    S_SHADER_STATE_TABLE* stateTable, const void* vertexDeclaration, int32_t viewWidth,
                    int32_t viewHeight, int32_t projectionMode, int32_t rendererNumber);
    void finalize();
    void setFontRenderer(prvt::CFontRenderer* fontRenderer, CFontsetCacheMapper* mapper);
    bool setDefaultFontsetCacheMapper(CFontsetCacheMapper* mapper);
    void setProjectionMode(int32_t mode);
    int32_t getProjectionMode() const { return m_projectionMode; }
    void setViewSize(int32_t width, int32_t height);
    void updateProjection();
    void updateCamera();
    // Queues a text request (called by the draw-text job while the renderer performs its jobs).
    bool addTextRequest(CDX11Texture* textTarget, CDX11Texture* shadowTarget, CDX11Texture* outlineTarget,
                        uint8_t primary, const S_TEXT_STYLE& parameters, const S_GLYPH_RECORD& glyphs);
    // Draws the master with the given shader or the default one; true at once, drawing nothing,
    // when the renderer is rendering elsewhere or held.
    bool render(CLayoutDisplayListMaster* master, CLayoutShader* shader);
    bool renderWithMasks(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* const* masks, uint32_t count);

    // The layout system holds an idle renderer while it switches shared resources.
    bool hold();
    void releaseHold();
    int32_t getRenderState() const { return m_renderState.load(); }

    CCamera& getCamera() { return m_camera; }
    const S_CAMERA& getCameraRecord() const { return m_cameraRecord; }
    // Kept in step with the camera: attached at initialisation, following every camera update.
    S_LAYOUT_VIEW_RECORD& getViewRecord() { return m_viewRecord; }
    int32_t getRendererNumber() const { return m_rendererNumber; }
    bool hasFontRenderer() const { return m_fontRenderer != nullptr; }
    int32_t getPreparedTextCount() const { return m_preparedText; }
    int32_t getViewMaskCount() const { return m_viewMaskCount; }
    uint32_t getPendingTextRequests() const { return m_textRequests.getCount(); }
    uint32_t getHeldDestructionJobs() const { return m_destructionJobs.getCount(); }
    void setTextRequestLimit(int32_t limit) { m_textRequestLimit = limit; }
    void setPrepareTextAtRequest(bool on) { m_prepareAtRequest = on ? 1 : 0; }
    const float* getLayoutColour() const { return m_layoutColour; }

private:
    explicit CLayoutRenderer(IMemoryAllocator* allocator);
    ~CLayoutRenderer() override;

    bool renderMaster(CLayoutDisplayListMaster* master, CLayoutShader* shader);
    void runReliableJobs(CLayoutDisplayList* list);
    void prepareTextElements(CLayoutDisplayListMaster* master);
    bool beginFontRenderer();
    void drawTextRequests();
    void handOverDestructionJobs(CLayoutDisplayList* list);
    int32_t drawGeometryRun(CLayoutDisplayListMaster* master, uint32_t first);
    bool drawElement(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* element);
    bool drawBatch(CLayoutDisplayListMaster* master, uint32_t first, uint32_t count);
    uint32_t drawSpriteText(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* element);
    int32_t drawTextRun(CLayoutDisplayListMaster* master, uint32_t first);
    bool fillTextureAssignment(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* element,
                               S_LAYOUT_TEXTURE_ASSIGNMENT* out);
    void applyBlendInfo(const S_DRAW_BLEND_INFO& blend);
    void applyMask(const IDrawInfo* element);
    void setupViewMaskWrite(int32_t index);
    void setShaderParameters(const ISpriteDrawInfo* element);
    void writeWorldMatrix(uint32_t slot, const Matrix4& world);
    void saveStates();
    void restoreStates();

    IMemoryAllocator* m_allocator;
    CLayoutShader* m_defaultShader = nullptr;
    CLayoutShader* m_shader = nullptr;
    CFontsetCacheMapper* m_defaultMapper = nullptr;
    CFontsetCacheMapper* m_mapper = nullptr;
    CDX11SynergisticGraphicsContext* m_context = nullptr;
    S_SHADER_STATE_TABLE* m_stateTable = nullptr;
    const void* m_declaration = nullptr;
    int32_t m_indexOffset = 0;
    int32_t m_batchCursor = 0;
    int32_t m_preparedText = 0;
    int32_t m_drawnText = 0;
    int32_t m_viewMaskCount = 0;
    prvt::CFontRenderer* m_fontRenderer = nullptr;
    bool m_fontRendererAvailable = false;
    bool m_fontRendererBegun = false;
    struct S_SAVED_STATES {
        bool blendEnable;
        uint32_t blendDescription;
        bool alphaTest;
        uint32_t alphaFunction;
        uint32_t alphaReference;
        bool stencil;
        bool depthTest;
        bool depthWrite;
    } m_saved{};
    CCamera m_camera;
    S_CAMERA m_cameraRecord{};
    S_LAYOUT_VIEW_RECORD m_viewRecord;
    int32_t m_projectionMode = PROJECTION_ORTHOGRAPHIC;
    int32_t m_viewWidth = 640;
    int32_t m_viewHeight = 480;
    bool m_projectionDirty = true;
    prvt::S_SCL_QUEUE<S_DRAW_TEXT_REQUEST> m_textRequests;
    prvt::S_SCL_QUEUE<S_DESTRUCTION_JOB_DATA> m_destructionJobs;
    prvt::S_SCL_ARRAY_EX<const ISpriteDrawInfo*> m_viewMasks;
    int32_t m_rendererNumber = -1;
    std::atomic<int32_t> m_renderState{STATE_IDLE};
    int32_t m_textRequestLimit = -1;
    uint8_t m_prepareAtRequest = 1;
    float m_layoutColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace vxgl::scl
