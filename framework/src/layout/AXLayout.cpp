// The layout handle.
#include "ambrix/layout/AXLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/PaneGroup.h"
#include "vxgl/memory/AllocCategory.h"

namespace ambrix {

namespace {
constexpr int32_t kDrawList3D = 3;
}

uint32_t calcNameHash(const char* name) {
    uint32_t hash = 2166136261u;
    if (name == nullptr)
        return hash;
    for (const char* c = name; *c != 0; ++c) {
        hash ^= uint32_t(int32_t(static_cast<signed char>(*c)));
        hash *= 16777619u;
    }
    return hash;
}

AXLayout::AXLayout() : m_pLayoutSystem(AXLayoutSystem::getInstance()) {}

AXLayout::~AXLayout() { release(); }

AXLayout* AXLayout::create() {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    if (heap == nullptr)
        return nullptr;
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    return createObject<AXLayout>(heap, tag);
}

void deleteLayout(AXLayout*& layout) {
    if (layout == nullptr)
        return;
    destroyObject(layout, getHeapByKind(HEAP_KIND_USER));
    layout = nullptr;
}

void AXLayout::load(const char* name) {
    release();
    m_drawCount = 0;
    m_name = name != nullptr ? name : "";
    m_pLayout = m_pLayoutSystem->load(this, &m_sharedTextures, name);
}

void AXLayout::load3D(const char* name) {
    load(name);
    m_drawList = kDrawList3D;
}

void AXLayout::release() {
    releaseViews();
    // The animators and clones belong to the layout and go with it.
    m_animators.clear();
    m_clones.clear();
    m_externalSets.clear();
    if (m_pLayout == nullptr)
        return;
    // A handle outliving the layout system (a screen destroyed after the system's shut-down)
    // gives its layout back itself.
    if (AXLayoutSystem* system = AXLayoutSystem::findInstance(); system == m_pLayoutSystem)
        system->unload(this, m_pLayout, &m_sharedTextures);
    else
        m_pLayout->release();
    m_pLayout = nullptr;
}

bool AXLayout::isReady() const { return m_enabled && m_pLayout != nullptr && m_pLayout->getPaneCount() > 0; }

void AXLayout::update(float dt) {
    if (!isReady())
        return;
    m_pLayout->update(dt);
    m_pLayout->updatePanes(nullptr);
    for (vxgl::scl::ctrl::CListView* view : m_listViews)
        view->update();
    for (vxgl::scl::ctrl::CScrollView* view : m_scrollViews)
        view->update();
}

vxgl::scl::ctrl::CListView* AXLayout::createListView(const AXLayout& itemLayout) {
    vxgl::scl::CLayoutSystem* library = m_pLayoutSystem->getLayoutLibrarySystem();
    if (library == nullptr || m_pLayout == nullptr || itemLayout.m_pLayout == nullptr)
        return nullptr;
    vxgl::scl::ctrl::CListView* view = library->createListView();
    if (view == nullptr)
        return nullptr;
    if (!view->bind(m_pLayout, itemLayout.m_pLayout)) {
        view->release();
        return nullptr;
    }
    m_listViews.push_back(view);
    return view;
}

vxgl::scl::ctrl::CScrollView* AXLayout::createScrollView(const AXLayout& contentLayout) {
    vxgl::scl::CLayoutSystem* library = m_pLayoutSystem->getLayoutLibrarySystem();
    if (library == nullptr || m_pLayout == nullptr || contentLayout.m_pLayout == nullptr)
        return nullptr;
    vxgl::scl::ctrl::CScrollView* view = library->createScrollView();
    if (view == nullptr)
        return nullptr;
    if (!view->bind(m_pLayout, contentLayout.m_pLayout)) {
        view->release();
        return nullptr;
    }
    m_scrollViews.push_back(view);
    return view;
}

bool AXLayout::recordViews(vxgl::scl::CLayoutDisplayListMaster* master) {
    bool all = true;
    for (vxgl::scl::ctrl::CListView* view : m_listViews)
        all = view->draw(master) && all;
    for (vxgl::scl::ctrl::CScrollView* view : m_scrollViews)
        all = view->draw(master) && all;
    return all;
}

void AXLayout::releaseViews() {
    AXLayoutSystem* system = AXLayoutSystem::findInstance();
    const bool deferred = system != nullptr && system == m_pLayoutSystem;
    for (vxgl::scl::ctrl::CListView* view : m_listViews) {
        // Recorded masters may still show the slots: they go with the layouts given back after
        // the display lists forget their recordings.
        for (uint32_t slot = 0; deferred && slot < view->getSlotCount(); ++slot)
            if (vxgl::scl::CLayout* layout = view->getSlotLayout(slot)) {
                layout->addRef();
                system->unload(this, layout);
            }
        view->release();
    }
    m_listViews.clear();
    for (vxgl::scl::ctrl::CScrollView* view : m_scrollViews)
        view->release();
    m_scrollViews.clear();
}

bool AXLayout::draw() {
    if (!isReady())
        return false;
    return m_pLayoutSystem->draw(this, m_drawList);
}

bool AXLayout::render() {
    if (!isReady())
        return false;
    ++m_drawCount;
    return true;
}

vxgl::scl::CPaneBase* AXLayout::findPane(const char* name) const {
    return m_pLayout != nullptr ? m_pLayout->findPane(name) : nullptr;
}

vxgl::scl::CPaneBase* AXLayout::getPane(int32_t index) const {
    return m_pLayout != nullptr ? m_pLayout->getPane(uint32_t(index)) : nullptr;
}

vxgl::scl::CAnimatorBase* AXLayout::createAnimator(const char* name) {
    if (m_pLayout == nullptr)
        return nullptr;
    vxgl::scl::CAnimatorBase* animator = m_pLayout->createAnimator(name);
    if (animator != nullptr)
        m_animators.push_back(AnimatorRecord{animator, calcNameHash(name)});
    return animator;
}

vxgl::scl::CAnimatorBase* AXLayout::createGroupAnimator(const char* tagName, const char* groupName,
                                                        const char* recordName) {
    if (m_pLayout == nullptr || tagName == nullptr || groupName == nullptr || recordName == nullptr)
        return nullptr;
    vxgl::scl::CAnimatorBase* animator = m_pLayout->createAnimatorForGroup(tagName, groupName);
    if (animator != nullptr)
        m_animators.push_back(AnimatorRecord{animator, calcNameHash(recordName)});
    return animator;
}

vxgl::scl::CPaneGroup* AXLayout::createPaneGroup(const char* name, uint32_t capacity) {
    if (m_pLayout == nullptr || name == nullptr || *name == '\0')
        return nullptr;
    return m_pLayout->createPaneGroup(name, capacity);
}

vxgl::scl::CAnimatorBase* AXLayout::findAnimator(const char* name) const {
    const uint32_t hash = calcNameHash(name);
    for (const AnimatorRecord& record : m_animators)
        if (record.nameHash == hash)
            return record.animator;
    return nullptr;
}

vxgl::scl::CPaneGroup* AXLayout::findPaneGroup(const char* name) const {
    if (m_pLayout == nullptr || name == nullptr || *name == '\0')
        return nullptr;
    const size_t length = std::strlen(name);
    for (uint32_t i = 0; i < m_pLayout->getPaneGroupCount(); ++i) {
        vxgl::scl::CPaneGroup* group = m_pLayout->getPaneGroup(i);
        if (group == nullptr)
            continue;
        const char* groupName = group->getName();
        const size_t shorter = std::min(length, std::strlen(groupName));
        if (shorter > 0 && std::strncmp(groupName, name, shorter) == 0)
            return group;
    }
    return nullptr;
}

vxgl::scl::prvt::S_LAYOUT_TEXELEM* AXLayout::findTexture(const char* name) const {
    return m_pLayout != nullptr && name != nullptr ? m_pLayout->findTexture(name) : nullptr;
}

bool AXLayout::loadExternal(const char* name) {
    if (name == nullptr)
        return false;
    m_externalSets.emplace_back(name);
    if (m_pLayout == nullptr)
        return false;
    return m_pLayoutSystem->loadExternalTextures(m_pLayout, (std::string(kExternalFolder) + name).c_str());
}

vxgl::scl::CPaneBase* AXLayout::cloneSubtree(const char* prefix, vxgl::scl::CPaneBase* source,
                                             vxgl::scl::CPaneGroup* const* groups, int32_t groupCount) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s%s", prefix, source->getName());
    vxgl::scl::CPaneBase* copy = m_pLayout->clonePane(name, source);
    if (copy == nullptr)
        return nullptr;
    for (int32_t g = 0; g < groupCount; ++g) {
        vxgl::scl::CPaneGroup* group = groups[g];
        if (group == nullptr)
            continue;
        for (uint32_t p = 0; p < group->getPaneCount(); ++p)
            if (group->getPane(p) == source) {
                group->addPane(copy);
                break;
            }
    }
    const uint32_t children = source->getChildCount();
    copy->reserveChildren(children);
    for (uint32_t c = 0; c < children; ++c)
        if (vxgl::scl::CPaneBase* child = cloneSubtree(prefix, source->getChild(c), groups, groupCount))
            vxgl::scl::CPaneBase::attachTo(copy, child, false);
    return copy;
}

vxgl::scl::CPaneBase* AXLayout::clonePane(const char* prefix, vxgl::scl::CPaneBase* source,
                                          vxgl::scl::CPaneGroup* const* groups, int32_t groupCount) {
    if (m_pLayout == nullptr || source == nullptr || source->getLayout() != m_pLayout)
        return nullptr;
    vxgl::scl::CPaneBase* copy = cloneSubtree(prefix != nullptr ? prefix : "", source, groups,
                                              groups != nullptr ? groupCount : 0);
    if (copy != nullptr)
        m_clones.push_back(CloneRecord{source, copy, true});
    return copy;
}

vxgl::scl::CPaneBase* AXLayout::takeClonedPane(vxgl::scl::CPaneBase* source) {
    for (CloneRecord& record : m_clones)
        if (record.source == source && !record.inUse) {
            record.inUse = true;
            return record.clone;
        }
    return nullptr;
}

bool AXLayout::releaseClonedPane(vxgl::scl::CPaneBase* clone) {
    for (CloneRecord& record : m_clones)
        if (record.clone == clone && clone != nullptr) {
            clone->setVisible(false);
            record.inUse = false;
            return true;
        }
    return false;
}

} // namespace ambrix
