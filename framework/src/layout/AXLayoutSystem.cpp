// The layout service: catalogue, loading, draw lists and their recording.
#include "ambrix/layout/AXLayoutSystem.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/resource/FontSetResources.h"
#include "ambrix/resource/TextTags.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextConverter.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace ambrix {

namespace {

AXLayoutSystem* g_instance = nullptr;
AXLayoutRunSummary g_lastRunSummary;

// Bytes the layouts of the catalogue may hold together.
constexpr uint64_t kLayoutMemoryBudget = 32ull << 20;
constexpr int kLayoutHeapSizeClasses = 16;
// Shared block per pane and per animation (objects, matrices and names); objects beyond it are
// served by the allocator.
constexpr uint64_t kSharedBytesPerPane = 512;
constexpr uint64_t kSharedBytesPerAnimation = 512;
// Private heap of a layout's containers.
constexpr uint32_t kContainerHeapBytesPerEntry = 96;
constexpr uint32_t kContainerHeapBaseBytes = 4096;
constexpr int32_t kLayoutMode = 1;

// The layout library's fallback and shared resources over the layout heap, where none is installed.
void installLayoutHeapResources(vxgl::IMemoryAllocator* heap) {
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(heap, heap);
    if (vxgl::scl::prvt::sclGetGlobalAllocatorRes() == nullptr)
        vxgl::scl::prvt::sclSetGlobalAllocatorRes(resource);
    if (vxgl::scl::prvt::sclGetSharedLayoutAllocatorRes() == nullptr)
        vxgl::scl::prvt::sclSetSharedLayoutAllocatorRes(resource);
    vxgl::scl::prvt::sclReleaseRes(resource);
}

// The heap every catalogue layout lives in, locked because the loading thread builds layouts while
// the game thread updates others. Process-wide and never freed: a layout may outlive the system
// that built it (a handle released after the system's shut-down gives its layout back itself).
vxgl::IMemoryAllocator* layoutAllocator() {
    static AXHeap* allocator = [] {
        auto* made = new (std::malloc(sizeof(AXHeap))) AXHeap();
        made->setMemory(std::malloc(kLayoutMemoryBudget), kLayoutMemoryBudget, kLayoutHeapSizeClasses);
        installLayoutHeapResources(made);
        return made;
    }();
    return allocator;
}

template <class T>
void releaseLayoutObject(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

} // namespace

AXLayoutSystem* AXLayoutSystem::getInstance() {
    if (g_instance == nullptr)
        g_instance = new AXLayoutSystem();
    return g_instance;
}

AXLayoutSystem* AXLayoutSystem::findInstance() { return g_instance; }

void AXLayoutSystem::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

const AXLayoutSystem::DrawListSetup AXLayoutSystem::kDrawListSetups[kDrawListCount] = {
    {4, 131072, 131072, 1024, 1048576, 512, 0}, {4, 4096, 4096, 16, 16384, 16, 1},
    {4, 4096, 4096, 64, 65536, 64, 2},          {4, 20480, 20480, 256, 65536, 64, -1},
    {2, 1536, 128, 16, 4096, 4, -1},
};

const AXLayoutRunSummary& AXLayoutSystem::getLastRunSummary() { return g_lastRunSummary; }

AXLayoutSystem::~AXLayoutSystem() {
    g_lastRunSummary.recorded = true;
    g_lastRunSummary.displayLists = 0;
    for (vxgl::scl::CLayoutDisplayList* list : m_displayLists)
        g_lastRunSummary.displayLists += list != nullptr ? 1 : 0;
    g_lastRunSummary.shader = m_hasShader;
    g_lastRunSummary.framesRendered = m_framesRendered;
    g_lastRunSummary.packetsDrawn = m_packetsDrawn;
    for (vxgl::scl::CLayout* layout : m_pendingReleases)
        layout->release();
    m_pendingReleases.clear();
    releaseDrawing();
}

bool AXLayoutSystem::setupDrawing(vxgl::CDX11GraphicsDevice* device, vxgl::scl::CLayoutShader* shader) {
    releaseDrawing();
    m_drawingTried = true;
    if (device == nullptr)
        return false;
    vxgl::IMemoryAllocator* heap = layoutAllocator();
    vxgl::scl::S_LAYOUT_SYSTEM_CREATE_PARAM param;
    param.layoutMode = kLayoutMode;
    param.renderFlags = 0x7;
    param.instancedVertex = 1;
    param.instancingBoneCount = 64;
    m_system = vxgl::scl::CLayoutSystem::create(device, shader, heap, param);
    if (m_system == nullptr) {
        installLayoutHeapResources(heap);
        return false;
    }
    m_hasShader = shader != nullptr;
    // The framework's inline tags (line breaks, colours, icons) are laid out inside every conversion.
    if (vxgl::scl::CTextConverter* converter = m_system->getTextConverter())
        converter->setTagCallback(handleTextTag, false);
    const LayoutRendererFonts& fonts = layoutRendererFonts();
    if (fonts.fontset != nullptr)
        m_system->setFontSystem(fonts.fontset, fonts.mapper, fonts.writer);
    for (int32_t i = 0; i < kDrawListCount; ++i) {
        const DrawListSetup& setup = kDrawListSetups[i];
        vxgl::CFontsetCacheMapper* mapper = setup.mapper >= 0 ? fonts.listMappers[setup.mapper] : nullptr;
        m_displayLists[i] = m_system->createDisplayList(setup.masters, setup.vertexBytes, setup.indexBytes,
                                                        setup.packets, setup.scratchBytes, setup.textureSlots,
                                                        nullptr, mapper);
        if (m_displayLists[i] == nullptr) {
            releaseDrawing();
            return false;
        }
    }
    m_renderer = m_system->createRenderer(1, nullptr);
    if (m_renderer == nullptr) {
        releaseDrawing();
        return false;
    }
    m_renderer->setProjectionMode(vxgl::scl::CLayoutRenderer::PROJECTION_PERSPECTIVE);
    m_renderer->setViewSize(kViewWidth, kViewHeight);
    return true;
}

bool AXLayoutSystem::ensureDrawing() {
    if (m_system != nullptr) {
        // The font set loads after the first screens draw; its text waits until it is there.
        const LayoutRendererFonts& fonts = layoutRendererFonts();
        if (!m_system->isFontSystemReady() && fonts.fontset != nullptr)
            m_system->setFontSystem(fonts.fontset, fonts.mapper, fonts.writer);
        return true;
    }
    if (m_drawingTried)
        return false;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device == nullptr)
        return false;
    // The layout shader is the shader table's "Layout" entry once the tables have loaded.
    auto* shader = dynamic_cast<vxgl::scl::CLayoutShader*>(findResourceByName("Layout"));
    return setupDrawing(device, shader);
}

void AXLayoutSystem::releaseDrawing() {
    for (vxgl::scl::CLayoutDisplayList*& list : m_displayLists)
        if (list != nullptr)
            list->clearAllMasters();
    if (m_system != nullptr) {
        for (vxgl::scl::CLayoutDisplayList*& list : m_displayLists) {
            if (list == nullptr)
                continue;
            m_system->removeDisplayList(list);
            releaseLayoutObject(list);
        }
        if (m_renderer != nullptr)
            m_system->removeRenderer(m_renderer);
        releaseLayoutObject(m_renderer);
        releaseLayoutObject(m_system);
        // Layouts may outlive the drawing: their containers fall back on the layout heap again.
        installLayoutHeapResources(layoutAllocator());
    }
    m_hasShader = false;
}

void AXLayoutSystem::detachFromDevice() {
    SpinLockGuard guard(&m_lock);
    releaseDrawing();
    m_drawingTried = false;
}

vxgl::scl::CLayoutDisplayList* AXLayoutSystem::getDisplayList(int32_t list) const {
    return list >= 0 && list < kDrawListCount ? m_displayLists[list] : nullptr;
}

void AXLayoutSystem::addLayoutDefinition(const char* name, const AXLayoutDescription& definition) {
    if (name == nullptr)
        return;
    SpinLockGuard guard(&m_lock);
    m_definitions[name] = definition;
}

void AXLayoutSystem::removeLayoutDefinition(const char* name) {
    if (name == nullptr)
        return;
    SpinLockGuard guard(&m_lock);
    auto found = m_definitions.find(name);
    if (found != m_definitions.end())
        m_definitions.erase(found);
}

bool AXLayoutSystem::hasLayoutDefinition(const char* name) const {
    if (name == nullptr)
        return false;
    SpinLockGuard guard(&m_lock);
    return m_definitions.find(name) != m_definitions.end();
}

void AXLayoutSystem::update(float) {
    SpinLockGuard guard(&m_lock);
    if (!m_pendingReleases.empty())
        for (vxgl::scl::CLayoutDisplayList* list : m_displayLists)
            if (list != nullptr)
                list->clearAllMasters();
    for (vxgl::scl::CLayout* layout : m_pendingReleases)
        layout->release();
    m_pendingReleases.clear();
}

void AXLayoutSystem::renderList(int32_t list) {
    // Copied first: a handle's render must not see the list change under it.
    std::vector<AXLayout*> handles;
    handles.swap(m_drawLists[list]);
    vxgl::scl::CLayoutDisplayList* displayList = m_displayLists[list];
    vxgl::scl::CLayoutDisplayListMaster* master =
        displayList != nullptr ? displayList->acquireForRecording() : nullptr;
    const bool recording = master != nullptr && master->beginRecording();
    for (AXLayout* handle : handles) {
        handle->render();
        if (recording && handle->getLayout() != nullptr) {
            master->recordLayout(handle->getLayout());
            handle->recordViews(master);
        }
    }
    if (displayList == nullptr)
        return;
    if (recording)
        master->endRecording();
    if (master != nullptr)
        displayList->releaseRecording(recording);
    vxgl::scl::CLayoutDisplayListMaster* newest = displayList->acquireForDrawing(true);
    if (newest == nullptr)
        return;
    if (m_renderer != nullptr && m_renderer->render(newest, nullptr) && m_hasShader)
        m_packetsDrawn += newest->getPacketCount();
    displayList->releaseDrawing();
}

void AXLayoutSystem::render(int32_t) {
    SpinLockGuard guard(&m_lock);
    ensureDrawing();
    for (int32_t list = 0; list < 3; ++list)
        renderList(list);
    if (m_system != nullptr)
        ++m_framesRendered;
}

void AXLayoutSystem::render3D() {
    SpinLockGuard guard(&m_lock);
    ensureDrawing();
    renderList(3);
}

void AXLayoutSystem::renderLoading() {
    SpinLockGuard guard(&m_lock);
    ensureDrawing();
    renderList(4);
}

bool AXLayoutSystem::isDrawList3Empty() const {
    SpinLockGuard guard(&m_lock);
    return m_drawLists[3].empty();
}

bool AXLayoutSystem::draw(AXLayout* layout, int32_t list) {
    if (layout == nullptr || list < 0 || list >= kDrawListCount)
        return false;
    SpinLockGuard guard(&m_lock);
    m_drawLists[list].push_back(layout);
    return true;
}

bool AXLayoutSystem::drawLayouts(AXLayout* const* layouts, int32_t count, int32_t list) {
    if (list < 0 || list >= kDrawListCount)
        return false;
    SpinLockGuard guard(&m_lock);
    for (int32_t i = 0; i < count; ++i)
        if (layouts[i] != nullptr)
            m_drawLists[list].push_back(layouts[i]);
    return true;
}

size_t AXLayoutSystem::getDrawListSize(int32_t list) const {
    if (list < 0 || list >= kDrawListCount)
        return 0;
    SpinLockGuard guard(&m_lock);
    return m_drawLists[list].size();
}

vxgl::scl::CLayout* AXLayoutSystem::load(AXLayout*, const char* name) {
    if (name == nullptr)
        return nullptr;
    SpinLockGuard guard(&m_lock);
    auto found = m_definitions.find(name);
    if (found == m_definitions.end())
        return nullptr;
    return buildLayout(found->second);
}

vxgl::scl::CLayout* AXLayoutSystem::buildLayout(const AXLayoutDescription& description) {
    using vxgl::scl::CLayout;
    using vxgl::scl::CPaneBase;
    if (description.panes.empty() || description.panes.size() > vxgl::scl::prvt::kListMaxNodes)
        return nullptr;
    vxgl::IMemoryAllocator* allocator = layoutAllocator();
    const uint32_t paneCount = uint32_t(description.panes.size());
    const uint32_t animationCount = uint32_t(description.animationTags.size());
    uint32_t groupCount = 0;
    for (const AXLayoutAnimationDescription& tag : description.animationTags)
        if (!tag.panes.empty())
            ++groupCount;
    CLayout* layout = CLayout::create(allocator, kLayoutMode,
                                      paneCount * kSharedBytesPerPane + animationCount * kSharedBytesPerAnimation,
                                      true);
    if (layout == nullptr)
        return nullptr;
    vxgl::scl::prvt::CMemoryAllocatorRes* heap = vxgl::scl::prvt::sclCreateHeapAllocatorRes(
        allocator, kContainerHeapBaseBytes + (paneCount + 2 * animationCount) * kContainerHeapBytesPerEntry);
    const bool ready = heap != nullptr && layout->setupMemory(heap, 0, paneCount, groupCount, animationCount);
    vxgl::scl::prvt::sclReleaseRes(heap);
    if (!ready) {
        layout->release();
        return nullptr;
    }
    CPaneBase* root = nullptr;
    for (const AXLayoutPaneDescription& paneDescription : description.panes) {
        // Room for every pane that names this one as its parent (the root: for all the others).
        uint32_t children = root == nullptr ? paneCount - 1 : 0;
        for (const auto& [child, parentName] : description.parents)
            children += root != nullptr && parentName == paneDescription.name ? 1 : 0;
        CPaneBase* pane = layout->createPane(paneDescription.name.c_str(), paneDescription.kind, 0, 0, children);
        if (pane == nullptr) {
            layout->release();
            return nullptr;
        }
        pane->setVisible(!paneDescription.hidden);
        const std::string* parentName = description.findParent(paneDescription.name);
        CPaneBase* parent = parentName != nullptr ? layout->findPane(parentName->c_str()) : root;
        if (root == nullptr)
            root = pane;
        else
            CPaneBase::attachTo(parent != nullptr ? parent : root, pane, false);
    }
    for (const AXLayoutAnimationDescription& tag : description.animationTags) {
        vxgl::scl::CAnimationSectionInfo* section =
            layout->addAnimationSection(tag.name.c_str(), tag.panes.empty() ? 0 : 1);
        if (section == nullptr)
            continue;
        // A fresh section drives every attribute of every stage, as a catalogue animation does.
        section->setFrames(tag.startFrame, tag.endFrame);
        if (tag.panes.empty())
            continue;
        vxgl::scl::CPaneGroup* group = layout->createPaneGroup(tag.name.c_str(), uint32_t(tag.panes.size()));
        if (group == nullptr)
            continue;
        for (const std::string& paneName : tag.panes)
            group->addPane(layout->findPane(paneName.c_str()));
        section->addGroup(group);
    }
    layout->applyAnimationsAt(0.0);
    return layout;
}

void AXLayoutSystem::unload(AXLayout* layout, vxgl::scl::CLayout* loaded) {
    SpinLockGuard guard(&m_lock);
    for (std::vector<AXLayout*>& list : m_drawLists)
        list.erase(std::remove(list.begin(), list.end(), layout), list.end());
    if (loaded != nullptr)
        m_pendingReleases.push_back(loaded);
}

} // namespace ambrix
