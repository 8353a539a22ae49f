// The layout handle.
#include "ambrix/layout/AXLayout.h"

#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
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
    m_pLayout = m_pLayoutSystem->load(this, name);
}

void AXLayout::load3D(const char* name) {
    load(name);
    m_drawList = kDrawList3D;
}

void AXLayout::release() {
    // The animators belong to the layout and go with it.
    m_animators.clear();
    if (m_pLayout == nullptr)
        return;
    // A handle outliving the layout system (a screen destroyed after the system's shut-down)
    // gives its layout back itself.
    if (AXLayoutSystem* system = AXLayoutSystem::findInstance(); system == m_pLayoutSystem)
        system->unload(this, m_pLayout);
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

vxgl::scl::CAnimatorBase* AXLayout::findAnimator(const char* name) const {
    const uint32_t hash = calcNameHash(name);
    for (const AnimatorRecord& record : m_animators)
        if (record.nameHash == hash)
            return record.animator;
    return nullptr;
}

} // namespace ambrix
