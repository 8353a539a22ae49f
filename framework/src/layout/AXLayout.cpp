// The layout handle.
#include "ambrix/layout/AXLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ambrix/layout/AXLayoutBuffer.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PanePlacement.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/LayoutDisplayList.h"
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

const char* AXAnimationTagRef::getName() const { return m_tag != nullptr ? m_tag->getName() : ""; }

uint32_t AXAnimationTagRef::getGroupCount() const { return m_tag != nullptr ? m_tag->getGroups().getCount() : 0; }

vxgl::scl::CPaneGroup* AXAnimationTagRef::getGroup(uint32_t index) const {
    return index < getGroupCount() ? m_tag->getGroups()[index] : nullptr;
}

AXLayout::AXLayout() : m_pBuffer(new AXLayoutBuffer(this)), m_pLayoutSystem(AXLayoutSystem::getInstance()) {}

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
    // A released handle lost its clone pool; a new load gets a new one.
    if (m_pBuffer == nullptr)
        m_pBuffer = new AXLayoutBuffer(this);
    m_drawCount = 0;
    m_packetsRecorded = 0;
    m_name = name != nullptr ? name : "";
    m_pLayout = m_pLayoutSystem->load(this, &m_sharedTextures, name);
    buildAnimationTags();
}

void AXLayout::load3D(const char* name) {
    load(name);
    m_drawList = kDrawList3D;
}

void AXLayout::buildAnimationTags() {
    if (m_pLayout == nullptr)
        return;
    const uint32_t count = m_pLayout->getAnimationSectionCount();
    m_animationTags.reserve(m_animationTags.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        m_animationTags.push_back(new AXAnimationTagRef(m_pLayout->getAnimationSection(i)));
}

void AXLayout::release() {
    for (AXAnimationTagRef* tag : m_animationTags)
        delete tag;
    m_animationTags.clear();
    delete m_pBuffer;
    m_pBuffer = nullptr;
    // Groups, clones and animators belong to the layout and go with it.
    m_paneGroups.clear();
    m_clonedPanes.clear();
    m_animators.clear();
    releaseViews();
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

vxgl::scl::ctrl::CListView* AXLayout::createListView(AXLayout& listLayout) {
    vxgl::scl::ctrl::CListView* view = m_pLayoutSystem->createListView();
    if (view == nullptr)
        return nullptr;
    // An unbound view is kept as well: it answers no rows and ignores counts.
    if (m_pLayout != nullptr && listLayout.m_pLayout != nullptr)
        view->bind(listLayout.m_pLayout, m_pLayout);
    m_listViews.push_back(view);
    return view;
}

vxgl::scl::ctrl::CScrollView* AXLayout::createScrollView(AXLayout& viewLayout) {
    vxgl::scl::ctrl::CScrollView* view = m_pLayoutSystem->createScrollView();
    if (view == nullptr)
        return nullptr;
    if (m_pLayout != nullptr && viewLayout.m_pLayout != nullptr)
        view->bind(viewLayout.m_pLayout, m_pLayout);
    m_scrollViews.push_back(view);
    return view;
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

bool AXLayout::render(vxgl::scl::CLayoutDisplayListMaster* master) {
    if (!isReady())
        return false;
    const uint32_t packetsBefore = master != nullptr ? master->getPacketCount() : 0;
    for (vxgl::scl::ctrl::CListView* view : m_listViews) {
        view->update();
        if (master != nullptr)
            view->draw(master);
    }
    for (vxgl::scl::ctrl::CScrollView* view : m_scrollViews) {
        view->update();
        if (master != nullptr)
            view->draw(master);
    }
    if (master != nullptr) {
        master->recordLayout(m_pLayout);
        m_packetsRecorded += master->getPacketCount() - packetsBefore;
    }
    ++m_drawCount;
    return true;
}

bool AXLayout::updateAndRender(float dt, vxgl::scl::CLayoutDisplayListMaster* master) {
    if (!m_enabled || master == nullptr || m_pLayout == nullptr || m_pLayout->getPaneCount() == 0)
        return false;
    m_pLayout->update(dt);
    m_pLayout->updatePanes(nullptr);
    return render(master);
}

vxgl::scl::CPaneBase* AXLayout::findPane(const char* name) const {
    return m_pLayout != nullptr ? m_pLayout->findPane(name) : nullptr;
}

vxgl::scl::CPaneBase* AXLayout::getPane(int32_t index) const {
    return m_pLayout != nullptr ? m_pLayout->getPane(uint32_t(index)) : nullptr;
}

void AXLayout::recordAnimator(vxgl::scl::CAnimatorBase* animator, const char* name) {
    if (animator != nullptr)
        m_animators.push_back(AnimatorRecord{animator, calcNameHash(name)});
}

vxgl::scl::CAnimatorBase* AXLayout::createAnimator(const char* name) {
    if (m_pLayout == nullptr || name == nullptr)
        return nullptr;
    vxgl::scl::CAnimatorBase* animator = m_pLayout->createAnimator(name);
    recordAnimator(animator, name);
    return animator;
}

vxgl::scl::CAnimatorBase* AXLayout::createGroupAnimator(const char* tagName, const char* groupName) {
    return createGroupAnimator(tagName, tagName, groupName);
}

vxgl::scl::CAnimatorBase* AXLayout::createGroupAnimator(const char* tagName, const char* key, const char* groupName) {
    if (m_pLayout == nullptr || tagName == nullptr || groupName == nullptr || key == nullptr)
        return nullptr;
    vxgl::scl::CAnimatorBase* animator = m_pLayout->createAnimatorForGroup(tagName, groupName);
    recordAnimator(animator, key);
    return animator;
}

vxgl::scl::CAnimatorBase* AXLayout::createGroupArrayAnimator(const char* tagName, const char* const* groupNames,
                                                             int32_t count) {
    if (m_pLayout == nullptr || tagName == nullptr || groupNames == nullptr || count <= 0)
        return nullptr;
    vxgl::scl::CAnimatorBase* animator = m_pLayout->createAnimatorForGroups(tagName, groupNames, uint32_t(count));
    recordAnimator(animator, tagName);
    return animator;
}

vxgl::scl::CPaneGroup* AXLayout::createPaneGroup(const char* name, uint32_t capacity) {
    if (m_pLayout == nullptr || name == nullptr || *name == '\0')
        return nullptr;
    vxgl::scl::CPaneGroup* group = m_pLayout->createPaneGroup(name, capacity);
    if (group != nullptr)
        m_paneGroups.push_back(group);
    return group;
}

vxgl::scl::CAnimatorBase* AXLayout::findAnimator(const char* name) const {
    const uint32_t hash = calcNameHash(name);
    for (const AnimatorRecord& record : m_animators)
        if (record.nameHash == hash)
            return record.animator;
    return nullptr;
}

vxgl::scl::CPaneGroup* AXLayout::findPaneGroup(const char* name) const {
    if (m_pLayout == nullptr || name == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < m_pLayout->getPaneGroupCount(); ++i) {
        vxgl::scl::CPaneGroup* group = m_pLayout->getPaneGroup(i);
        if (group != nullptr && std::strcmp(group->getName(), name) == 0)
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

bool AXLayout::loadExternalTexture(const char* sheetName, const char* textureName, const char* registerName,
                                   int32_t flags) {
    if (textureName == nullptr || sheetName == nullptr || m_pLayout == nullptr)
        return false;
    return m_pLayoutSystem->loadExternalTexture(m_pLayout, (std::string(kExternalFolder) + sheetName).c_str(),
                                                textureName, registerName != nullptr ? registerName : textureName, flags);
}

vxgl::scl::CPaneBase* AXLayout::cloneSubtree(const char* prefix, vxgl::scl::CPaneBase* source,
                                             vxgl::scl::CPaneGroup* const* groups, int32_t groupCount) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s%s", prefix, source->getName());
    vxgl::scl::CPaneBase* copy = m_pLayout->clonePane(name, source);
    if (copy == nullptr)
        return nullptr;
    m_clonedPanes.push_back(copy);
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
    for (uint32_t c = 0; c < children; ++c) {
        vxgl::scl::CPaneBase* sourceChild = source->getChild(c);
        vxgl::scl::CPaneBase* child = cloneSubtree(prefix, sourceChild, groups, groupCount);
        if (child == nullptr)
            continue;
        vxgl::scl::CPaneBase::attachTo(copy, child, true);
        child->setPosition(sourceChild->getPosition());
    }
    return copy;
}

vxgl::scl::CPaneBase* AXLayout::clonePane(const char* prefix, vxgl::scl::CPaneBase* source,
                                          vxgl::scl::CPaneGroup* const* groups, int32_t groupCount) {
    if (m_pLayout == nullptr || source == nullptr || source->getLayout() != m_pLayout)
        return nullptr;
    m_clonedPanes.reserve(m_clonedPanes.size() + size_t(countPanesInTree(source)) + 1);
    vxgl::scl::CPaneBase* copy = cloneSubtree(prefix != nullptr ? prefix : "", source, groups,
                                              groups != nullptr ? groupCount : 0);
    // Without a pool (a handle released and not loaded again) the copy is only kept.
    if (m_pBuffer != nullptr)
        m_pBuffer->addClone(source, copy);
    return copy;
}

vxgl::scl::CPaneBase* AXLayout::findClonedPane(const char* name) const {
    if (name == nullptr)
        return nullptr;
    for (vxgl::scl::CPaneBase* pane : m_clonedPanes)
        if (std::strcmp(pane->getName(), name) == 0)
            return pane;
    return nullptr;
}

vxgl::scl::CPaneBase* AXLayout::acquireClonedPane(vxgl::scl::CPaneBase* source) {
    return m_pBuffer != nullptr ? m_pBuffer->acquire(source) : nullptr;
}

bool AXLayout::releaseClonedPane(vxgl::scl::CPaneBase* clone) {
    return m_pBuffer != nullptr && m_pBuffer->release(clone);
}

} // namespace ambrix
