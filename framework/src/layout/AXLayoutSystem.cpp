// The layout service: catalogue, loading, draw lists and their recording.
#include "ambrix/layout/AXLayoutSystem.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/memory/Heap.h"
#include "screenlayout/Layout.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

namespace ambrix {

namespace {

AXLayoutSystem* g_instance = nullptr;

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
// A catalogue animation drives every attribute group of every stage.
constexpr uint32_t kAllAttributeGroups = 0x7D;
constexpr uint32_t kAllStages = 0x7F;
constexpr int32_t kLayoutMode = 1;

// The heap every catalogue layout lives in, locked because the loading thread builds layouts while
// the game thread updates others. Process-wide and never freed: a layout may outlive the system
// that built it (a handle released after the system's shut-down gives its layout back itself).
vxgl::IMemoryAllocator* layoutAllocator() {
    static AXHeap* allocator = [] {
        auto* made = new (std::malloc(sizeof(AXHeap))) AXHeap();
        made->setMemory(std::malloc(kLayoutMemoryBudget), kLayoutMemoryBudget, kLayoutHeapSizeClasses);
        // The layout library's fallback and shared resources, installed once over it.
        vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(made, made);
        if (vxgl::scl::prvt::sclGetGlobalAllocatorRes() == nullptr)
            vxgl::scl::prvt::sclSetGlobalAllocatorRes(resource);
        if (vxgl::scl::prvt::sclGetSharedLayoutAllocatorRes() == nullptr)
            vxgl::scl::prvt::sclSetSharedLayoutAllocatorRes(resource);
        vxgl::scl::prvt::sclReleaseRes(resource);
        return made;
    }();
    return allocator;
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

AXLayoutSystem::~AXLayoutSystem() {
    for (vxgl::scl::CLayout* layout : m_pendingReleases)
        layout->release();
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
    for (vxgl::scl::CLayout* layout : m_pendingReleases)
        layout->release();
    m_pendingReleases.clear();
}

void AXLayoutSystem::renderList(int32_t list) {
    // Copied first: a handle's render must not see the list change under it.
    std::vector<AXLayout*> handles;
    handles.swap(m_drawLists[list]);
    for (AXLayout* handle : handles)
        handle->render();
}

void AXLayoutSystem::render(int32_t) {
    SpinLockGuard guard(&m_lock);
    for (int32_t list = 0; list < 3; ++list)
        renderList(list);
}

void AXLayoutSystem::render3D() {
    SpinLockGuard guard(&m_lock);
    renderList(3);
}

void AXLayoutSystem::renderLoading() {
    SpinLockGuard guard(&m_lock);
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
        const uint32_t children = root == nullptr ? paneCount - 1 : 0;
        CPaneBase* pane = layout->createPane(paneDescription.name.c_str(), paneDescription.kind, 0, 0, children);
        if (pane == nullptr) {
            layout->release();
            return nullptr;
        }
        pane->setVisible(!paneDescription.hidden);
        if (root == nullptr)
            root = pane;
        else
            CPaneBase::attachTo(root, pane, false);
    }
    for (const AXLayoutAnimationDescription& tag : description.animationTags) {
        vxgl::scl::CAnimationSectionInfo* section =
            layout->addAnimationSection(tag.name.c_str(), tag.panes.empty() ? 0 : 1);
        if (section == nullptr)
            continue;
        section->setAnimation(tag.startFrame, tag.endFrame, kAllAttributeGroups, kAllStages);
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
