// A pane that shows a UTF-16 text in its box. In texture mode (the default) a draw-text job draws
// the text, its shadow and its outline into three render targets of the box size on the render
// side, and the pane draws as one textured quad; in direct mode (only clones of direct-mode boxes
// get there) the text is laid out into font render commands here and handed to the renderer.
// Optional add-ons: a marquee that scrolls the text through the box, a scroll extent record for
// scrolling controls, and an overflow policy that chooses between fitting and scrolling.
#pragma once

#include <cstdint>

#include "screenlayout/DrawInfo.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/QueueStack.h"
#include "screenlayout/TextAttributes.h"
#include "screenlayout/TextConverter.h"
#include "screenlayout/TextFormat.h"
#include "screenlayout/TextureStage.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11Texture;
} // namespace vxgl

namespace vxgl::scl {

class CTextBoxPane;

// Scrolls a text box's text by moving its text offset once per update.
struct S_TEXT_MARQUEE {
    prvt::S_OBJECT_MEMORY_OWNER owner;
    S_TEXT_ATTRIBUTES* attributes = nullptr;
    float speed = 1.0f;
    // 0 once, 1 loop.
    int32_t loopMode = 1;
    // 0 left, 1 right, 2 up, 3 down.
    int32_t direction = 0;
    uint32_t boxWidth = 0, boxHeight = 0;
    uint32_t textWidth = 0, textHeight = 0;
    uint8_t active = 1;
    uint8_t startedOnce = 0;
    uint8_t ownerCounted = 0;
    uint8_t running = 0;
    uint8_t onlyWhenOverflowing = 0;
    uint16_t startDelay = 0;
    uint16_t delayLeft = 0;
    // Distance from the text's end to the next copy when looping; 0: no seamless copy.
    uint16_t gap = 0;
    float textLength = 0.0f;
    float boxLength = 0.0f;
    float totalTravel = 0.0f;
    float position = 0.0f;
    float alignOffset = 0.0f;
    int32_t wrapCount = 0;
    // 0 entering, 1 passing, 2 leaving, 3 finished.
    int32_t phase = 1;

    void recompute();
    // Refused (false) while running.
    bool setDirection(int32_t value);
    bool setLoopMode(int32_t value);
    bool setBoxSize(uint32_t width, uint32_t height);
    bool setTextSize(uint32_t width, uint32_t height);
    void placeAtPhase(int32_t k);
    bool canStart() const;
    bool start(bool force);
    bool restartAt(int32_t k);
    bool resume(bool reposition);
    void stop() { running = 0; }
    bool isRunning(bool ignoreDelay) const { return running != 0 && (ignoreDelay || delayLeft == 0); }
    bool isWrapCopyVisible() const;
    void getWrapCopyOffset(float* x, float* y) const;
    bool advancePhase();
    // 1 when the text moved or the marquee is idle, 0 while waiting.
    int32_t step();

private:
    bool horizontal() const { return direction == 0 || direction == 1; }
    bool forward() const { return direction == 0 || direction == 2; }
    float& offset() { return horizontal() ? attributes->offsetX : attributes->offsetY; }
};

// The content and view sizes a scrolling control reads.
struct S_TEXT_SCROLL_EXTENT {
    prvt::S_OBJECT_MEMORY_OWNER owner;
    uint8_t ownerCounted = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    uint32_t lineStep = 0;
    int32_t contentWidthCopy = 0;
};

struct S_TEXT_OVERFLOW_POLICY {
    prvt::S_OBJECT_MEMORY_OWNER owner;
    uint16_t tolerance = 10;
    uint8_t ownerCounted = 0;
    int8_t fitModeWhenFitting = 2;
    CTextBoxPane* pane = nullptr;
};

S_TEXT_MARQUEE* createMarquee(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory);
void destroyMarquee(S_TEXT_MARQUEE* marquee);
S_TEXT_SCROLL_EXTENT* createScrollExtent(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory);
void destroyScrollExtent(S_TEXT_SCROLL_EXTENT* extent);
S_TEXT_OVERFLOW_POLICY* createOverflowPolicy(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory, CTextBoxPane* pane);
void destroyOverflowPolicy(S_TEXT_OVERFLOW_POLICY* policy);

struct S_TEXT_BOX_ADDONS {
    S_TEXT_MARQUEE* marquee = nullptr;
    S_TEXT_SCROLL_EXTENT* scrollExtent = nullptr;
    S_TEXT_OVERFLOW_POLICY* overflowPolicy = nullptr;
};

// Direct mode's font render commands and chars.
struct S_TEXT_RENDER_LISTS {
    int32_t screenSize[2] = {0, 0};
    prvt::S_SCL_QUEUE<S_SCL_FONT_RENDER_CMD> commands;
    prvt::S_SCL_ARRAY_EX<char> chars;
};

class CTextBoxPane final : public CPaneBase {
public:
    // Flag bits of text boxes.
    enum : int32_t {
        kFlagRedrawText = 17,
        kFlagExtentValid = 18,
        kFlagDirectText = 19,
        kFlagListsGlobal = 20,
        kFlagAddonsGlobal = 21,
        kFlagOverflowPending = 22,
        kFlagPrimaryCopy = 23,
    };
    enum : int32_t { kAddonMarquee = 0, kAddonScrollExtent = 1, kAddonOverflowPolicy = 2 };

    CTextBoxPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
                 bool growable, CLayout* layout);
    ~CTextBoxPane() override;

    // Takes over the creator's references of the three targets (null where one could not be made).
    void adoptRenderTargets(CDX11Texture* text, CDX11Texture* shadow, CDX11Texture* outline);

    bool draw(CLayoutDisplayListMaster* master) override;
    bool drawSelf(CLayoutDisplayListMaster* master);

    uint32_t getVertexColour(uint32_t corner) const override { return corner < 4 ? m_vertexColours[corner] : 0; }
    void setVertexColour(uint32_t corner, uint32_t colour) override {
        if (corner < 4)
            m_vertexColours[corner] = colour;
    }
    bool getTexCoord(uint32_t stage, uint32_t corner, uint32_t part, float* u, float* v) const override;
    uint32_t* getInterpolationColours(uint32_t part) override { return part == 0 ? m_interpolation : nullptr; }
    S_BLEND_INFO* getBlendInfo(uint32_t part) override { return part == 0 ? &m_blend : nullptr; }
    CTextureStageMinConfigProperty* getTextureStageProperty(uint32_t stage, uint32_t part) const override {
        return stage == 0 && part == 0 ? &m_stageProperty : nullptr;
    }
    S_TEXT_ATTRIBUTES* getTextAttributesRecord(uint32_t part) { return part == 0 ? &m_attributes : nullptr; }
    void getTextAttributes(S_TEXT_ATTRIBUTES* out) const override {
        if (out != nullptr)
            *out = m_attributes;
    }
    const char16_t* getText() const override;
    // count > 0 copies exactly count units (a 0 among them included), otherwise up to the 0 unit.
    void setText(const char16_t* text, uint32_t count) override;
    void updateDrawState(const Vector3* eye) override;
    uint32_t getVertexColourCount() const override { return 4; }
    uint32_t getTextureStageCount(uint32_t) const override { return 1; }
    bool supportsAnimationGroup(int32_t, int32_t group) const override {
        return group == 0 || group == 1 || group == 2 || group == 6;
    }
    uint32_t getDrawPartCount() const override { return 1; }
    uint64_t getVertexBytes() const override;
    uint64_t getIndexBytes() const override { return 24; }
    uint64_t getCopyBytes() const override;
    bool prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                           uint32_t bindingCapacity) override;
    void releaseResources() override;

    CDX11Texture* getTextTexture() const override { return m_targets[0]; }
    CDX11Texture* getShadowTexture() const override { return m_targets[1]; }
    CDX11Texture* getOutlineTexture() const override { return m_targets[2]; }
    const char16_t* getDrawText() const override { return m_committedText; }
    bool isMarqueeScrolling() const override;
    bool isDrawInfoReady() const override { return testFlag(kFlagPrimaryCopy); }

    // The caller has written a new box size: new targets when it differs from theirs, text drawn
    // again, marquee and scroll extent updated.
    void layoutText();
    void commitText();
    void measureText(CTextConverter* converter);
    const S_TEXT_EXTENT& getTextExtent() const { return m_extent; }
    // The layout system's converter while the pane belongs to a layout; null otherwise.
    CTextConverter* getTextConverter() const;

    bool postDrawTextJob(const S_TEXT_STYLE& style, CTextConverter* converter, CDX11Texture* target0,
                         CDX11Texture* target1, CDX11Texture* target2, uint8_t primary);
    // Drops this pane's pending draw-text jobs and hands the targets to delete jobs.
    void releaseRenderTargets();

    bool switchToDirectText(int32_t screenWidth, int32_t screenHeight, bool releaseTargetsNow);
    static bool switchPaneToDirectText(CPaneBase* pane, int32_t screenWidth, int32_t screenHeight,
                                       bool releaseTargetsNow);
    bool isDirectText() const { return testFlag(kFlagDirectText); }
    void getTextOrigin(float out[2], const float scale[2]) const;
    prvt::CTextDrawInfo* getTextDrawInfo() const { return m_textDrawInfo; }
    S_TEXT_RENDER_LISTS* getRenderLists() const { return m_renderLists; }

    // ---- add-ons ----
    void* getTextAddon(int32_t kind) const;
    bool hasTextAddon(int32_t kind) const { return getTextAddon(kind) != nullptr; }
    void* ensureTextAddon(int32_t kind, prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory);
    void* ensureTextAddonOfLayout(int32_t kind);
    S_TEXT_MARQUEE* ensureMarquee(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory);
    S_TEXT_MARQUEE* getMarquee() const { return m_addons != nullptr ? m_addons->marquee : nullptr; }
    void updateScrollExtent(S_TEXT_SCROLL_EXTENT* record, bool setView, bool setContent);
    static void refreshMarqueeSizes(CTextBoxPane* pane, S_TEXT_MARQUEE* marquee, bool setText, bool setBox);
    void applyOverflowPolicy();

    static CTextBoxPane* asTextBoxPane(CPaneBase* pane) {
        return pane != nullptr && pane->getKind() == KIND_TEXT_BOX ? static_cast<CTextBoxPane*>(pane) : nullptr;
    }

private:
    void releaseOwnResources();
    void bindDrawResources();
    bool drawTextureMode(CLayoutDisplayListMaster* master);
    bool drawDirectMode(CLayoutDisplayListMaster* master);
    prvt::CMemoryAllocatorRes* paneAllocatorRes() const;
    void dropTargets();

    // Room for the live pane draw information or, in direct mode, an empty text draw information.
    static constexpr uint64_t kDrawInfoBytes =
        ((sizeof(prvt::CPaneDrawInfo) > ((sizeof(prvt::CTextDrawInfo) + 15) & ~uint64_t(15)) + sizeof(Matrix4) +
                                            sizeof(S_SCL_FONT_RENDER_CMD) + 1 + 2
              ? sizeof(prvt::CPaneDrawInfo)
              : ((sizeof(prvt::CTextDrawInfo) + 15) & ~uint64_t(15)) + sizeof(Matrix4) + sizeof(S_SCL_FONT_RENDER_CMD) +
                    1 + 2) +
         15) &
        ~uint64_t(15);

    uint32_t m_interpolation[2] = {0u, 0x01010101u};
    // Handed out from const queries as every pane's stage property is; it holds blend settings only.
    mutable CTextureStageMinConfigProperty m_stageProperty;
    uint32_t m_vertexColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    prvt::S_SCL_ARRAY_EX<uint16_t> m_text;
    S_BLEND_INFO m_blend;
    S_TEXT_ATTRIBUTES m_attributes;
    S_TEXT_EXTENT m_extent;
    prvt::CPaneGraphicsResource* m_resource = nullptr;
    prvt::CPaneDrawInfo* m_drawInfo = nullptr;
    prvt::CTextDrawInfo* m_textDrawInfo = nullptr;
    const char16_t* m_committedText = nullptr;
    CDX11Texture* m_targets[3] = {};
    S_TEXT_RENDER_LISTS* m_renderLists = nullptr;
    S_TEXT_BOX_ADDONS* m_addons = nullptr;
    alignas(16) unsigned char m_drawInfoStorage[kDrawInfoBytes];
    alignas(16) unsigned char m_resourceStorage[sizeof(prvt::CPaneGraphicsResource)];
};

} // namespace vxgl::scl
