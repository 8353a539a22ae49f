// The layout system: creation and termination, the objects it makes, the font system and the
// render-side work it hands to its renderers.
#include "screenlayout/LayoutSystem.h"

#include "LayoutSystemRecords.h"

#include <iterator>
#include <new>

#include "screenlayout/FontRenderer.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/Layer.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/LayoutRenderSettings.h"
#include "screenlayout/LayoutRenderUtil.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/TextConverter.h"
#include "screenlayout/TgaReader.h"
#include "screenlayout/ViewMask.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/SafeMemoryAllocator.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

namespace vxgl::scl {

namespace {

S_LAYOUT_DEFAULT_MASK g_defaultMask;
uint32_t g_vertexStride = kLayoutVertexBytes;
// The system whose creation filled the published link.
const void* g_linkOwner = nullptr;

constexpr int kSubHeapAlignmentExponent = 4;
constexpr int kSubHeapGranularityExponent = 4;
constexpr int kSubHeapClassCount = 16;

} // namespace

namespace layoutsystemrecords {

// The layout vertex: position, three coordinate pairs, colour and, instanced, the instance index.
extern const S_VERTEX_ELEMENT kLayoutVertexElements[6] = {
    {0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}, {0, 20, 1, 0, 5, 1},
    {0, 28, 1, 0, 5, 2}, {0, 36, 13, 0, 10, 0}, {0, 40, 0, 0, 1, 0},
};

} // namespace layoutsystemrecords

namespace {

using layoutsystemrecords::kLayoutVertexElements;

void lockedAddRef(CResource* resource) {
    SystemLockScope lock;
    resource->addRef();
}

void lockedRelease(CResource* resource) {
    SystemLockScope lock;
    resource->release();
}

template <class T>
void dropCounted(T*& resource) {
    if (resource != nullptr)
        resource->release();
    resource = nullptr;
}

} // namespace

const S_LAYOUT_DEFAULT_MASK& getLayoutDefaultMask() { return g_defaultMask; }
uint32_t getLayoutVertexStride() { return g_vertexStride; }

int32_t getAnimationTargetKind(int32_t target) {
    if (target < 0 || target > 56)
        return -1;
    if (target <= 7)
        return 0;
    if (target <= 9)
        return 1;
    if (target <= 19)
        return 2;
    if (target <= 35)
        return 3;
    if (target <= 50)
        return 4;
    if (target <= 53)
        return 5;
    return target == 54 ? 6 : 4;
}

CLayoutSystem::CLayoutSystem(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, int32_t layoutMode) {
    terminate();
    m_device = device;
    m_allocator = allocator;
    m_layoutMode = layoutMode;
    m_layoutBuilder.layoutAllocator = allocator;
    m_layoutBuilder.device = device;
    m_layoutBuilder.layoutOption = layoutMode;
    m_jobCreators = prvt::S_JOB_CREATOR_REGISTRY{};
}

CLayoutSystem::~CLayoutSystem() {
    terminate();
    m_displayLists.release();
    m_renderers.release();
}

void CLayoutSystem::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CLayoutSystem();
    if (allocator != nullptr)
        allocator->free(this);
}

CLayoutSystem* CLayoutSystem::create(CDX11GraphicsDevice* device, CLayoutShader* shader, IMemoryAllocator* allocator,
                                     const S_LAYOUT_SYSTEM_CREATE_PARAM& param) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CLayoutSystem), alignof(CLayoutSystem),
                                                  prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* system = new (memory) CLayoutSystem(device, allocator, param.layoutMode);
    system->addRef();
    if (!system->setup(shader, param)) {
        system->release();
        return nullptr;
    }
    return system;
}

CLayoutSystem* CLayoutSystem::createWithMode(CDX11GraphicsDevice* device, CLayoutShader* shader,
                                             IMemoryAllocator* allocator, int32_t layoutMode) {
    S_LAYOUT_SYSTEM_CREATE_PARAM param;
    param.layoutMode = layoutMode;
    return create(device, shader, allocator, param);
}

CLayoutSystem* CLayoutSystem::createWithModeAndFlags(CDX11GraphicsDevice* device, CLayoutShader* shader,
                                                     IMemoryAllocator* allocator, int32_t layoutMode,
                                                     uint32_t renderFlags) {
    S_LAYOUT_SYSTEM_CREATE_PARAM param;
    param.layoutMode = layoutMode;
    param.renderFlags = renderFlags;
    return create(device, shader, allocator, param);
}

CLayoutSystem* CLayoutSystem::createWithoutShader(CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                                  const S_LAYOUT_SYSTEM_CREATE_PARAM& param) {
    return create(device, nullptr, allocator, param);
}

// A locked sub-heap made without an engine system: the lock lives in the same block.
struct S_OWN_LOCKED_HEAP {
    platform::CRITICAL_SECTION section;
    CSafeMemoryAllocator allocator;
    explicit S_OWN_LOCKED_HEAP() : allocator(&section) { platform::InitializeCriticalSection(&section); }
    ~S_OWN_LOCKED_HEAP() { platform::DeleteCriticalSection(&section); }
};

bool CLayoutSystem::createHeap(int32_t which, uint32_t size) {
    if (size == 0)
        return true;
    const bool threadSafe = m_allocator->isThreadSafe();
    void* block = m_allocator->allocateAlignedZero(size, 16, prvt::layoutAllocTag());
    if (block == nullptr)
        return false;
    IMemoryAllocator* heap = nullptr;
    void* object = nullptr;
    if (threadSafe && getSystem() != nullptr) {
        CDX11CriticalSection* section = createCriticalSection(getSystem());
        object = section != nullptr ? m_allocator->allocateAlignedZero(sizeof(CExclusiveSafeMemoryAllocator),
                                                                       alignof(CExclusiveSafeMemoryAllocator),
                                                                       prvt::layoutAllocTag())
                                    : nullptr;
        if (object != nullptr) {
            auto* safe = new (object) CExclusiveSafeMemoryAllocator(section);
            // The system keeps the creation reference; the allocator took one of its own.
            m_heapLocks[which] = section;
            safe->init(block, size, kSubHeapAlignmentExponent, kSubHeapGranularityExponent, kSubHeapClassCount);
            heap = safe;
        } else if (section != nullptr) {
            section->release();
        }
    } else if (threadSafe) {
        object = m_allocator->allocateAlignedZero(sizeof(S_OWN_LOCKED_HEAP), alignof(S_OWN_LOCKED_HEAP),
                                                  prvt::layoutAllocTag());
        if (object != nullptr) {
            auto* own = new (object) S_OWN_LOCKED_HEAP();
            own->allocator.init(block, size, kSubHeapAlignmentExponent, kSubHeapGranularityExponent,
                                kSubHeapClassCount);
            m_ownLockedHeaps[which] = own;
            heap = &own->allocator;
        }
    } else {
        object =
            m_allocator->allocateAlignedZero(sizeof(CMemoryAllocator), alignof(CMemoryAllocator), prvt::layoutAllocTag());
        if (object != nullptr) {
            auto* plain = new (object) CMemoryAllocator();
            plain->init(block, size, kSubHeapAlignmentExponent, kSubHeapGranularityExponent, kSubHeapClassCount);
            heap = plain;
        }
    }
    if (heap == nullptr) {
        m_allocator->free(block);
        return false;
    }
    m_heaps[which] = heap;
    m_heapBlocks[which] = block;
    return true;
}

bool CLayoutSystem::setup(CLayoutShader* shader, const S_LAYOUT_SYSTEM_CREATE_PARAM& param) {
    if (shader != nullptr) {
        shader->addRef();
        m_layoutShader = shader;
    }
    S_LAYOUT_RENDER_SETTINGS settings = getLayoutRenderSettings();
    settings.instancedVertex = param.instancedVertex;
    setLayoutRenderSettings(settings);
    if (m_device != nullptr) {
        m_vertexDeclaration = m_device->getVertexDeclaration(kLayoutVertexElements, param.instancedVertex != 0 ? 6 : 5);
        if (m_vertexDeclaration == nullptr)
            return false;
    }
    g_vertexStride = param.instancedVertex != 0 ? kLayoutInstancedVertexBytes : kLayoutVertexBytes;
    m_renderStateTable = S_SHADER_STATE_TABLE{};
    m_renderStateTable.ambient = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    if (!createHeap(kHeapMain, param.mainHeapSize) || !createHeap(kHeapLoad, kLoadHeapSize) ||
        !createHeap(kHeapAux, param.auxHeapSize))
        return false;
    prvt::CMemoryAllocatorRes* nodes = prvt::sclCreateAllocatorRes(m_allocator, m_allocator);
    if (nodes == nullptr)
        return false;
    m_displayLists.setAllocator(nodes);
    m_renderers.setAllocator(nodes);
    m_displayLists.reserve(1);
    m_renderers.reserve(1);
    prvt::sclReleaseRes(nodes);
    m_textConverter = CTextConverter::create(m_allocator);
    m_jobQueueManager = m_heaps[kHeapMain] != nullptr
                            ? prvt::CPerformReliablyJobQueueManager::create(m_allocator, m_heaps[kHeapMain])
                            : nullptr;
    if (m_textConverter == nullptr || m_jobQueueManager == nullptr)
        return false;
    m_jobQueueManager->addRef();
    m_jobCreators.allocator = m_heaps[kHeapMain];
    m_jobCreatorEnabled = true;
    settings.renderFlags = param.renderFlags;
    settings.instancingBoneCount = int32_t(param.instancingBoneCount);
    setLayoutRenderSettings(settings);
    m_mainHeapSize = param.mainHeapSize;
    m_fontHeapSize = param.fontHeapSize;
    g_defaultMask = S_LAYOUT_DEFAULT_MASK{param.defaultMaskFlags, param.defaultTextAttribute};
    // From here on this system's termination removes what it installs.
    g_linkOwner = this;
    prvt::CMemoryAllocatorRes* global = prvt::sclCreateAllocatorRes(m_allocator, m_allocator);
    if (global == nullptr)
        return false;
    prvt::sclSetGlobalAllocatorRes(global);
    prvt::sclReleaseRes(global);
    if (m_heaps[kHeapAux] != nullptr) {
        m_auxAllocatorRes = prvt::sclCreateAllocatorRes(m_allocator, m_heaps[kHeapAux]);
        if (m_auxAllocatorRes == nullptr)
            return false;
    }
    prvt::CMemoryAllocatorRes* shared = prvt::sclCreateAllocatorRes(m_allocator, m_allocator);
    if (shared == nullptr)
        return false;
    prvt::sclSetSharedLayoutAllocatorRes(shared);
    prvt::sclReleaseRes(shared);
    publishLink();
    return true;
}

void CLayoutSystem::publishLink() const {
    S_LAYOUT_SYSTEM_LINK link;
    link.device = m_device;
    link.textConverter = m_textConverter;
    link.jobs = m_jobQueueManager;
    link.jobCreators = getJobCreatorRegistry();
    setLayoutSystemLink(link);
    g_linkOwner = this;
}

void CLayoutSystem::setJobCreationEnabled(bool enabled) {
    m_jobCreatorEnabled = enabled;
    if (g_linkOwner == this)
        publishLink();
}

void CLayoutSystem::terminate() {
    if (m_allocator != nullptr) {
        dropCounted(m_fontset);
        dropCounted(m_fontsetCacheMapper);
        dropCounted(m_fontsetWriter);
        if (m_vertexDeclaration != nullptr)
            lockedRelease(m_vertexDeclaration);
        m_vertexDeclaration = nullptr;
        dropCounted(m_renderUtil);
        dropCounted(m_textConverter);
        dropCounted(m_jobQueueManager);
        dropCounted(m_layoutShader);
        if (prvt::sclGetSharedLayoutAllocatorRes() != nullptr && g_linkOwner == this)
            prvt::sclSetSharedLayoutAllocatorRes(nullptr);
        if (m_auxAllocatorRes != nullptr)
            prvt::sclReleaseRes(m_auxAllocatorRes);
        m_auxAllocatorRes = nullptr;
        for (uint32_t i = 0; i < m_displayLists.getCount(); ++i)
            if (CLayoutDisplayList* list = *m_displayLists.at(i))
                lockedRelease(list);
        m_displayLists.clear();
        for (uint32_t i = 0; i < m_renderers.getCount(); ++i)
            if (CLayoutRenderer* renderer = *m_renderers.at(i))
                renderer->release();
        m_renderers.clear();
        for (int32_t i = 0; i < kHeapCount; ++i) {
            if (m_ownLockedHeaps[i] != nullptr) {
                m_ownLockedHeaps[i]->~S_OWN_LOCKED_HEAP();
                m_allocator->free(m_ownLockedHeaps[i]);
            } else if (m_heaps[i] != nullptr) {
                m_heaps[i]->~IMemoryAllocator();
                m_allocator->free(m_heaps[i]);
            }
            if (m_heapLocks[i] != nullptr)
                m_heapLocks[i]->release();
            m_heaps[i] = nullptr;
            m_heapLocks[i] = nullptr;
            m_ownLockedHeaps[i] = nullptr;
        }
        for (void*& block : m_heapBlocks) {
            if (block != nullptr)
                m_allocator->free(block);
            block = nullptr;
        }
    }
    m_fontSystemReady = false;
    m_jobCreatorEnabled = false;
    m_jobCreators.allocator = nullptr;
    m_device = nullptr;
    m_layoutMode = 0;
    m_layoutBuilder = prvt::S_LAYOUT_BUILDER{};
    m_rendererCount = 0;
    m_mainHeapSize = 0;
    m_fontHeapSize = 0;
    if (g_linkOwner == this) {
        setLayoutSystemLink(S_LAYOUT_SYSTEM_LINK{});
        g_linkOwner = nullptr;
        prvt::sclSetGlobalAllocatorRes(nullptr);
    }
}

CLayoutDisplayList* CLayoutSystem::getDisplayList(uint32_t index) const {
    return index < m_displayLists.getCount() ? *m_displayLists.at(index) : nullptr;
}

CLayoutRenderer* CLayoutSystem::getRenderer(uint32_t index) const {
    return index < m_renderers.getCount() ? *m_renderers.at(index) : nullptr;
}

CLayoutDisplayList* CLayoutSystem::createDisplayList(int32_t masters, int32_t vertexBytes, int32_t indexBytes,
                                                     int32_t packetCapacity, int32_t scratchBytes,
                                                     int32_t textureSlots, IMemoryAllocator* allocator,
                                                     CFontsetCacheMapper* mapper) {
    if (masters <= 0 || vertexBytes < 0 || indexBytes < 0 || packetCapacity <= 0 || scratchBytes < 0 ||
        textureSlots < 0)
        return nullptr;
    CLayoutDisplayList* list = CLayoutDisplayList::create(allocator != nullptr ? allocator : m_allocator);
    if (list == nullptr)
        return nullptr;
    lockedAddRef(list);
    if (!list->initialize(m_device, uint32_t(masters), uint32_t(vertexBytes), uint32_t(indexBytes),
                          uint32_t(packetCapacity), m_layoutMode == 1 ? uint32_t(scratchBytes) : 0, textureSlots,
                          m_jobQueueManager, &m_jobCreators, mapper)) {
        lockedRelease(list);
        return nullptr;
    }
    const uint32_t before = m_displayLists.getCount();
    m_displayLists.add(list);
    if (m_displayLists.getCount() == before) {
        lockedRelease(list);
        return nullptr;
    }
    lockedAddRef(list);
    return list;
}

void CLayoutSystem::removeDisplayList(CLayoutDisplayList* list) {
    for (uint32_t i = 0; i < m_displayLists.getCount(); ++i) {
        if (*m_displayLists.at(i) != list)
            continue;
        m_displayLists.remove(i);
        lockedRelease(list);
        return;
    }
}

prvt::CFontRenderer* CLayoutSystem::makeFontRenderer() const {
    return prvt::createFontRenderer(m_device, m_fontsetWriter, m_allocator);
}

CLayoutRenderer* CLayoutSystem::createRenderer(int32_t rendererValue, IMemoryAllocator* allocator) {
    CLayoutRenderer* renderer = CLayoutRenderer::create(allocator != nullptr ? allocator : m_allocator);
    if (renderer == nullptr)
        return nullptr;
    renderer->addRef();
    const int32_t width = m_device != nullptr ? int32_t(m_device->getBackBufferWidth()) : 0;
    const int32_t height = m_device != nullptr ? int32_t(m_device->getBackBufferHeight()) : 0;
    if (!renderer->initialize(m_device, m_layoutShader, m_fontsetCacheMapper, &m_renderStateTable,
                              m_vertexDeclaration, width, height, rendererValue, m_rendererCount)) {
        renderer->release();
        return nullptr;
    }
    if (m_fontSystemReady) {
        prvt::CFontRenderer* fonts = makeFontRenderer();
        renderer->setFontRenderer(fonts, m_fontsetCacheMapper);
        if (fonts != nullptr)
            fonts->release();
    }
    const uint32_t before = m_renderers.getCount();
    m_renderers.add(renderer);
    if (m_renderers.getCount() == before) {
        renderer->release();
        return nullptr;
    }
    ++m_rendererCount;
    renderer->addRef();
    return renderer;
}

void CLayoutSystem::removeRenderer(CLayoutRenderer* renderer) {
    for (uint32_t i = 0; i < m_renderers.getCount(); ++i) {
        if (*m_renderers.at(i) != renderer)
            continue;
        m_renderers.remove(i);
        renderer->release();
        return;
    }
}

CLayoutRenderUtil* CLayoutSystem::getRenderUtil() {
    if (m_renderUtil == nullptr) {
        CLayoutRenderUtil* util = CLayoutRenderUtil::create(m_allocator);
        if (util == nullptr)
            return nullptr;
        util->addRef();
        if (m_device != nullptr)
            util->setupQuad(m_device, m_layoutShader, m_vertexDeclaration, float(m_device->getBackBufferWidth()),
                            float(m_device->getBackBufferHeight()));
        m_renderUtil = util;
    }
    m_renderUtil->addRef();
    return m_renderUtil;
}

CViewMask* CLayoutSystem::createViewMask() { return CViewMask::create(m_allocator); }

namespace {

// Hands out a new layer with one reference, or destroys it when its set-up failed.
template <typename T>
T* finishLayer(T* layer, bool initialized) {
    if (layer == nullptr)
        return nullptr;
    layer->addRef();
    if (!initialized) {
        layer->release();
        return nullptr;
    }
    return layer;
}

} // namespace

CLayer* CLayoutSystem::createLayer(uint32_t shaderView, int32_t targetOption) {
    CLayer* layer = CLayer::create(m_allocator);
    return finishLayer(layer, layer != nullptr && layer->initialize(m_device, shaderView, targetOption));
}

CLayer2* CLayoutSystem::createLayer2(CDX11Texture* colorTarget, CDX11Texture* depthTarget) {
    CLayer2* layer = CLayer2::create(m_allocator);
    return finishLayer(layer, layer != nullptr && layer->initialize(this, m_device, colorTarget, depthTarget));
}

CLayer2* CLayoutSystem::createLayer2(int32_t width, int32_t height, uint32_t shaderView, int32_t targetOption) {
    CLayer2* layer = CLayer2::create(m_allocator);
    return finishLayer(layer, layer != nullptr &&
                                  layer->initializeWithSize(this, m_device, width, height, shaderView, targetOption));
}

CDX11Texture* CLayoutSystem::createTextureFromTga(IInputStream* stream) {
    prvt::CTgaReader reader;
    if (m_device == nullptr || !reader.open(stream, false, m_allocator))
        return nullptr;
    CDX11Texture* texture = m_device->createTexture(reader.getWidth(), reader.getHeight(), 1, kTgaTextureFormat, 0);
    if (texture == nullptr)
        return nullptr;
    texture->switchShaderView(1);
    void* pixels = nullptr;
    const uint32_t pitch = texture->lock(&pixels, 0, GPU_LOCK_DISCARD);
    if (pitch == 0 || pixels == nullptr || pitch > uint32_t(INT32_MAX)) {
        if (pixels != nullptr)
            texture->unlock(0);
        texture->release();
        return nullptr;
    }
    // The locked level holds pitch bytes per row: decode checks every row against that length.
    const uint64_t length = uint64_t(pitch) * texture->getHeight();
    const bool decoded = reader.decodeOnce(pixels, length, int32_t(pitch), prvt::TGA_OUTPUT_BGRA);
    texture->unlock(0);
    if (!decoded) {
        texture->release();
        return nullptr;
    }
    return texture;
}

namespace {

// Builds a control of type T over a new mask: the creation reference of the mask is given back
// once the control holds its own, or at once when the control cannot be had.
template <typename T, typename... Args>
T* createMaskedControl(CLayoutSystem* system, IMemoryAllocator* allocator, Args... args) {
    CViewMask* mask = system->createViewMask();
    if (mask == nullptr || allocator == nullptr) {
        if (mask != nullptr) {
            mask->addRef();
            mask->release();
        }
        return nullptr;
    }
    mask->addRef();
    void* memory = allocator->allocateAlignedZero(sizeof(T), 16, prvt::layoutAllocTag());
    T* control = memory != nullptr ? new (memory) T(allocator, args..., mask) : nullptr;
    if (control != nullptr)
        control->addRef();
    mask->release();
    return control;
}

} // namespace

ctrl::CScrollView* CLayoutSystem::createScrollView() {
    return createMaskedControl<ctrl::CScrollView>(this, m_allocator);
}

ctrl::CListView* CLayoutSystem::createListView() {
    return createMaskedControl<ctrl::CListView>(this, m_allocator, this);
}

CLayout* CLayoutSystem::loadLayout(IInputStream* stream, uint64_t streamLength) {
    CVSCLFileLoader loader(m_device, this, m_allocator, m_heaps[kHeapLoad]);
    CLayout* layout = nullptr;
    if (loader.open(stream, nullptr, streamLength))
        layout = loader.load(0, 0, 0, 0, 0, 0, 1);
    loader.reset();
    return layout;
}

CLayout* CLayoutSystem::loadLayoutAt(IInputStream* stream, uint32_t textures, uint32_t panes, uint32_t groups,
                                     uint32_t sections, IMemoryAllocator* allocator, uint64_t streamLength) {
    CVSCLFileLoader loader(m_device, this, allocator != nullptr ? allocator : m_allocator, m_heaps[kHeapLoad]);
    CLayout* layout = nullptr;
    if (loader.open(stream, nullptr, streamLength))
        layout = loader.load(textures, panes, groups, sections, 0, 0, 1);
    loader.reset();
    return layout;
}

CLayout* CLayoutSystem::loadLayoutRelative(IInputStream* stream, void* extra, uint32_t textures, uint32_t panes,
                                           uint32_t groups, uint32_t sections, int32_t mode,
                                           IMemoryAllocator* allocator, uint64_t streamLength) {
    CVSCLFileLoader loader(m_device, this, allocator != nullptr ? allocator : m_allocator, m_heaps[kHeapLoad]);
    CLayout* layout = nullptr;
    if (loader.open(stream, extra, streamLength)) {
        // Room for the given number of objects beyond the file's own.
        const vscl::S_VSCL_HEADER& header = loader.getHeader();
        layout = loader.load(uint32_t(header.textureCount) + textures, uint32_t(header.paneCount) + panes,
                             uint32_t(header.groupCount) + groups, uint32_t(header.animationTagCount) + sections, 0,
                             0, mode);
    }
    loader.reset();
    return layout;
}

CLayout* CLayoutSystem::cloneLayout(CLayout* source) { return m_layoutBuilder.cloneLayout(source); }

void CLayoutSystem::setFontSystem(CFontset* fontset, CFontsetCacheMapper* mapper, CFontsetWriter* writer) {
    if (fontset != nullptr)
        fontset->addRef();
    dropCounted(m_fontset);
    m_fontset = fontset;
    if (mapper != nullptr)
        mapper->addRef();
    dropCounted(m_fontsetCacheMapper);
    m_fontsetCacheMapper = mapper;
    if (writer != nullptr)
        writer->addRef();
    dropCounted(m_fontsetWriter);
    m_fontsetWriter = writer;
    m_fontSystemReady = true;
    // The system keeps only the latest font allocator; text already laid out holds none of it.
    if (m_heaps[kHeapFont] == nullptr)
        (void)createHeap(kHeapFont, m_fontHeapSize);
    if (m_textConverter != nullptr)
        m_textConverter->initialize(m_heaps[kHeapFont], fontset);
    for (uint32_t i = 0; i < m_renderers.getCount(); ++i) {
        CLayoutRenderer* renderer = *m_renderers.at(i);
        prvt::CFontRenderer* fonts = makeFontRenderer();
        renderer->setFontRenderer(fonts, mapper);
        if (fonts != nullptr)
            fonts->release();
    }
}

bool CLayoutSystem::resetFontSystem(CFontset* fontset, CFontsetCacheMapper* mapper) {
    if (!m_fontSystemReady)
        return false;
    dropCounted(m_fontset);
    dropCounted(m_fontsetCacheMapper);
    if (m_jobQueueManager != nullptr) {
        m_jobQueueManager->discardPendingJobsOfKind(prvt::kJobDrawText);
        m_jobQueueManager->discardWorkJobsOfKind(prvt::kJobDrawText);
    }
    // The last entry always stays null: at most 31 lists travel with a job.
    CLayoutDisplayList* lists[kMaxFontDisplayLists] = {};
    int32_t collected = 0;
    for (uint32_t i = 0; i < m_displayLists.getCount() && collected < kMaxFontDisplayLists - 1; ++i) {
        CLayoutDisplayList* list = *m_displayLists.at(i);
        if (list != nullptr && list->getFontsetCacheMapper() != nullptr)
            lists[collected++] = list;
    }
    for (uint32_t i = 0; i < m_renderers.getCount(); ++i) {
        CLayoutRenderer* renderer = *m_renderers.at(i);
        prvt::S_RESET_FONTSYSTEM_JOB_CREATE_CTX context;
        context.rendererIndex = renderer->getRendererNumber();
        context.fontset = fontset;
        context.mapper = mapper;
        for (int32_t k = 0; k < kMaxFontDisplayLists; ++k)
            context.displayLists[k] = lists[k];
        prvt::IPerformReliablyJob* job =
            m_jobCreatorEnabled ? m_jobCreators.create(prvt::kJobResetFontSystem, context) : nullptr;
        if (job == nullptr || m_jobQueueManager == nullptr)
            continue;
        prvt::JobQueue* pending = m_jobQueueManager->lockPendingJobs();
        const uint32_t before = pending->getCount();
        pending->enqueue(job);
        const bool queued = pending->getCount() != before;
        m_jobQueueManager->unlockPendingJobs();
        if (!queued)
            job->destroy();
    }
    if (m_textConverter != nullptr)
        m_textConverter->setFontset(fontset);
    if (fontset != nullptr)
        fontset->addRef();
    m_fontset = fontset;
    if (mapper != nullptr)
        mapper->addRef();
    m_fontsetCacheMapper = mapper;
    return true;
}

void CLayoutSystem::cancelPendingJobs() {
    if (m_jobQueueManager == nullptr)
        return;
    // Every kind, the lock-protected queue first, then the spin-locked one.
    m_jobQueueManager->discardAllPendingJobs();
    m_jobQueueManager->discardAllWorkJobs();
}

void CLayoutSystem::suspendRenderers() {
    for (uint32_t i = 0; i < m_renderers.getCount(); ++i) {
        CLayoutRenderer* renderer = *m_renderers.at(i);
        while (!renderer->hold())
            platform::Sleep(0);
    }
}

void CLayoutSystem::resumeRenderers() {
    for (uint32_t i = 0; i < m_renderers.getCount(); ++i)
        (*m_renderers.at(i))->releaseHold();
}

} // namespace vxgl::scl
