// The root object of the screen-layout library. One system owns what layouts share: the
// sub-allocators layouts, jobs, text and loading draw from, the display lists and renderers that
// draw layouts, the text converter, the queue of render-side jobs with its job-creator table, the
// font system (font set, glyph-cache mapper, glyph writer), the layout shader's render-state table
// and the vertex declaration of all layout geometry. Creating it publishes the library-wide
// drawing values (vertex stride, instancing, render flags, default mask record) and the global and
// shared layout allocator resources; terminating it removes them again.
#pragma once

#include <cstdint>

#include "screenlayout/LayoutBuilder.h"
#include "screenlayout/List.h"
#include "screenlayout/ReliableJobQueue.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11CriticalSection;
class CDX11GraphicsDevice;
class CDX11Texture;
class CDX11VertexDeclaration;
class CFontset;
class CFontsetCacheMapper;
class CFontsetWriter;
class IInputStream;
struct S_VERTEX_ELEMENT;
} // namespace vxgl

namespace vxgl::scl {

struct S_OWN_LOCKED_HEAP;
class CLayer;
class CLayer2;
class CLayout;
class CLayoutDisplayList;
class CLayoutRenderer;
class CLayoutRenderUtil;
class CLayoutShader;
class CTextConverter;
class CViewMask;
namespace prvt {
class CMemoryAllocatorRes;
}
namespace ctrl {
class CListView;
class CScrollView;
} // namespace ctrl

struct S_LAYOUT_SYSTEM_CREATE_PARAM {
    uint32_t defaultMaskFlags = 1;
    uint32_t defaultTextAttribute = 0;
    // Only 1 gives display lists their scratch arena.
    int32_t layoutMode = 0;
    // Bit 1: the renderer, bit 2: the display lists pass colours through the 1/2.2 gamma curve.
    uint32_t renderFlags = 0;
    uint32_t mainHeapSize = 0x100000;
    uint32_t fontHeapSize = 0x100000;
    // 0: no auxiliary allocator.
    uint32_t auxHeapSize = 204800;
    uint8_t instancedVertex = 0;
    uint32_t instancingBoneCount = 0;
};

// The default mask record every new pane and text attribute record reads.
struct S_LAYOUT_DEFAULT_MASK {
    uint32_t maskFlags = 1;
    uint32_t textAttribute = 0;
};
const S_LAYOUT_DEFAULT_MASK& getLayoutDefaultMask();
// 44 with instanced vertices, else 40.
uint32_t getLayoutVertexStride();
// The elements of the layout vertex declaration: position, three texture coordinate pairs and the
// colour, then the instance index that only instanced mode declares. `count` receives 6.
const S_VERTEX_ELEMENT* getLayoutVertexElements(uint32_t* count);

// The animation kind a pane must accept for an animation target id 0 to 56; -1 beyond.
int32_t getAnimationTargetKind(int32_t target);

class CLayoutSystem final : public CResource {
public:
    static constexpr uint32_t kLoadHeapSize = 716800;
    static constexpr int32_t kMaxFontDisplayLists = prvt::S_RESET_FONTSYSTEM_JOB_CREATE_CTX::kMaxDisplayLists;
    enum : int32_t { kHeapMain = 0, kHeapFont = 1, kHeapLoad = 2, kHeapAux = 3, kHeapCount = 4 };

    // A system with one reference; null when the allocator (null: the engine's) cannot supply it or
    // any of its parts (nothing is left behind then).
    static CLayoutSystem* create(CDX11GraphicsDevice* device, CLayoutShader* shader, IMemoryAllocator* allocator,
                                 const S_LAYOUT_SYSTEM_CREATE_PARAM& param);
    static CLayoutSystem* createWithMode(CDX11GraphicsDevice* device, CLayoutShader* shader,
                                         IMemoryAllocator* allocator, int32_t layoutMode);
    static CLayoutSystem* createWithModeAndFlags(CDX11GraphicsDevice* device, CLayoutShader* shader,
                                                 IMemoryAllocator* allocator, int32_t layoutMode,
                                                 uint32_t renderFlags);
    static CLayoutSystem* createWithoutShader(CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                              const S_LAYOUT_SYSTEM_CREATE_PARAM& param);
    void destroySelf() override;
    // Releases everything the system holds.
    void terminate();

    // ---- objects made by the system ----
    CLayoutDisplayList* createDisplayList(int32_t masters, int32_t vertexBytes, int32_t indexBytes,
                                          int32_t packetCapacity, int32_t scratchBytes, int32_t textureSlots,
                                          IMemoryAllocator* allocator, CFontsetCacheMapper* mapper);
    void removeDisplayList(CLayoutDisplayList* list);
    CLayoutRenderer* createRenderer(int32_t rendererValue, IMemoryAllocator* allocator);
    void removeRenderer(CLayoutRenderer* renderer);
    // The system's render utility, made on first request; one more reference for each caller.
    CLayoutRenderUtil* getRenderUtil();
    // A view mask from the base allocator; null when that fails.
    CViewMask* createViewMask();
    // A control over a new view mask, from the base allocator; count 1, or null (the mask given
    // back) when either cannot be made.
    ctrl::CScrollView* createScrollView();
    ctrl::CListView* createListView();
    // Layers from the base allocator with one reference; null when a target cannot be made.
    // createLayer's colour target has the back buffer's size; the sized createLayer2 makes its own
    // colour and depth targets, the other draws into the given ones (a reference on each).
    CLayer* createLayer(uint32_t shaderView, int32_t targetOption);
    CLayer2* createLayer2(CDX11Texture* colorTarget, CDX11Texture* depthTarget);
    CLayer2* createLayer2(int32_t width, int32_t height, uint32_t shaderView, int32_t targetOption);
    // A 32-bit texture (one mip, blue-green-red-alpha bytes) of a TGA image, with one reference,
    // its second shader view selected; null when the image cannot be read or the texture cannot
    // be made or locked.
    static constexpr int32_t kTgaTextureFormat = 1;
    CDX11Texture* createTextureFromTga(IInputStream* stream);

    // Layout files (".vscl"): the layout with one reference, or null. The first load sizes the
    // containers for the file's objects; loadLayoutAt gives each container at least the given
    // capacity; loadLayoutRelative room for the given numbers beyond the file's own, in the given
    // container mode (1 growable, 0 fixed). The last two may take the layout's memory from a
    // caller's allocator. A known stream length bounds what the file may claim.
    CLayout* loadLayout(IInputStream* stream, uint64_t streamLength = UINT64_MAX);
    CLayout* loadLayoutAt(IInputStream* stream, uint32_t textures, uint32_t panes, uint32_t groups, uint32_t sections,
                          IMemoryAllocator* allocator, uint64_t streamLength = UINT64_MAX);
    CLayout* loadLayoutRelative(IInputStream* stream, void* extra, uint32_t textures, uint32_t panes, uint32_t groups,
                                uint32_t sections, int32_t mode, IMemoryAllocator* allocator,
                                uint64_t streamLength = UINT64_MAX);

    // A copy of a built layout through the system's layout builder; null when it cannot be made.
    CLayout* cloneLayout(CLayout* source);

    // ---- font system and render-side work ----
    void setFontSystem(CFontset* fontset, CFontsetCacheMapper* mapper, CFontsetWriter* writer);
    // False, changing nothing, when no font system was ever set.
    bool resetFontSystem(CFontset* fontset, CFontsetCacheMapper* mapper);
    void cancelPendingJobs();
    // Holds every renderer (each waits until idle); resumeRenderers gives them back.
    void suspendRenderers();
    void resumeRenderers();

    // ---- accessors ----
    CDX11GraphicsDevice* getDevice() const { return m_device; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    IMemoryAllocator* getHeapAllocator(int32_t which) const {
        return which >= 0 && which < kHeapCount ? m_heaps[which] : nullptr;
    }
    prvt::CMemoryAllocatorRes* getAuxAllocatorRes() const { return m_auxAllocatorRes; }
    CTextConverter* getTextConverter() const { return m_textConverter; }
    prvt::CPerformReliablyJobQueueManager* getJobQueueManager() const { return m_jobQueueManager; }
    const prvt::S_JOB_CREATOR_REGISTRY* getJobCreatorRegistry() const {
        return m_jobCreatorEnabled ? &m_jobCreators : nullptr;
    }
    void setJobCreationEnabled(bool enabled);
    CDX11VertexDeclaration* getVertexDeclaration() const { return m_vertexDeclaration; }
    CLayoutShader* getLayoutShader() const { return m_layoutShader; }
    CFontset* getFontset() const { return m_fontset; }
    CFontsetCacheMapper* getFontsetCacheMapper() const { return m_fontsetCacheMapper; }
    bool isFontSystemReady() const { return m_fontSystemReady; }
    int32_t getLayoutMode() const { return m_layoutMode; }
    int32_t getRendererCount() const { return m_rendererCount; }
    uint32_t getDisplayListCount() const { return m_displayLists.getCount(); }
    CLayoutDisplayList* getDisplayList(uint32_t index) const;
    uint32_t getRendererListCount() const { return m_renderers.getCount(); }
    CLayoutRenderer* getRenderer(uint32_t index) const;
    S_SHADER_STATE_TABLE* getRenderStateTable() { return &m_renderStateTable; }

private:
    CLayoutSystem(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, int32_t layoutMode);
    ~CLayoutSystem() override;
    bool setup(CLayoutShader* shader, const S_LAYOUT_SYSTEM_CREATE_PARAM& param);
    bool createHeap(int32_t which, uint32_t size);
    void publishLink() const;
    prvt::CFontRenderer* makeFontRenderer() const;

    S_SHADER_STATE_TABLE m_renderStateTable{};
    CFontset* m_fontset = nullptr;
    CFontsetCacheMapper* m_fontsetCacheMapper = nullptr;
    CFontsetWriter* m_fontsetWriter = nullptr;
    bool m_fontSystemReady = false;
    prvt::S_SCL_LIST<CLayoutDisplayList*> m_displayLists;
    prvt::S_SCL_LIST<CLayoutRenderer*> m_renderers;
    CLayoutRenderUtil* m_renderUtil = nullptr;
    CTextConverter* m_textConverter = nullptr;
    prvt::CPerformReliablyJobQueueManager* m_jobQueueManager = nullptr;
    prvt::S_JOB_CREATOR_REGISTRY m_jobCreators;
    bool m_jobCreatorEnabled = false;
    CDX11GraphicsDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    IMemoryAllocator* m_heaps[kHeapCount] = {};
    void* m_heapBlocks[kHeapCount] = {};
    CDX11CriticalSection* m_heapLocks[kHeapCount] = {};
    // Locked sub-heaps of a thread-safe base allocator made while no engine system exists.
    struct S_OWN_LOCKED_HEAP* m_ownLockedHeaps[kHeapCount] = {};
    prvt::CMemoryAllocatorRes* m_auxAllocatorRes = nullptr;
    CLayoutShader* m_layoutShader = nullptr;
    CDX11VertexDeclaration* m_vertexDeclaration = nullptr;
    int32_t m_layoutMode = 0;
    prvt::S_LAYOUT_BUILDER m_layoutBuilder;
    int32_t m_rendererCount = 0;
    uint32_t m_mainHeapSize = 0;
    uint32_t m_fontHeapSize = 0;
};

} // namespace vxgl::scl
