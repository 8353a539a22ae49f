// The layout manager.
#include "ambrix/layout/AXLayoutManager.h"

#include <algorithm>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"

namespace ambrix {

// Returns null when there is no user heap. Otherwise getInstance builds the layout system on first
// use, so the manager starts with a system to work through.
AXLayoutManager* AXLayoutManager::create() {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    if (heap == nullptr)
        return nullptr;
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    return createObject<AXLayoutManagerImpl>(heap, tag, AXLayoutSystem::getInstance());
}

// Gives the object back to the same heap kind that create took it from; null is ignored.
void AXLayoutManager::destroy(AXLayoutManager* manager) {
    if (manager != nullptr)
        destroyObject(manager, getHeapByKind(HEAP_KIND_USER));
}

AXLayout* AXLayoutManagerImpl::createLayout(const char* name) {
    // The system hands out null until its initialize has run, so no layout can be made before
    // then.
    AXLayout* layout = m_system != nullptr ? m_system->createLayout() : nullptr;
    if (layout == nullptr)
        return nullptr;
    layout->load(name);
    m_layouts.push_back(layout);
    m_prepared = false;
    return layout;
}

bool AXLayoutManagerImpl::destroyLayout(AXLayout* layout) {
    // Only a layout still in this manager's list is deleted; a foreign or already destroyed
    // pointer returns false.
    auto found = std::find(m_layouts.begin(), m_layouts.end(), layout);
    if (layout == nullptr || found == m_layouts.end())
        return false;
    m_layouts.erase(found);
    deleteLayout(layout);
    return true;
}

void AXLayoutManagerImpl::destroyAll() {
    for (AXLayout*& layout : m_layouts)
        deleteLayout(layout);
    m_layouts.clear();
}

void AXLayoutManagerImpl::update(float dt) {
    for (AXLayout* layout : m_layouts)
        layout->update(dt);
}

void AXLayoutManagerImpl::draw() {
    prepareDraw();
    drawAll();
}

void AXLayoutManagerImpl::drawAll() {
    // This only queues the handles. The system's next render of that list records and empties it,
    // so draw is needed every frame, and two calls before one render queue each layout twice.
    if (m_system != nullptr && !m_layouts.empty())
        m_system->drawLayouts(m_layouts.data(), int32_t(m_layouts.size()), m_drawList);
}

void AXLayoutManagerImpl::prepareDraw() {
    if (!m_prepared)
        m_prepared = true;
}

} // namespace ambrix
