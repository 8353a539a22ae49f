// The layout service: catalogue, loading, draw lists and their recording.
#include "ambrix/layout/AXLayoutSystem.h"

#include <algorithm>

#include "ambrix/layout/AXLayout.h"
#include "screenlayout/Layout.h"

namespace ambrix {

namespace {
AXLayoutSystem* g_instance = nullptr;
}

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
        delete layout;
}

void AXLayoutSystem::addLayoutDefinition(const char* name, const vxgl::scl::S_SCL_LAYOUT_DEFINITION& definition) {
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
        delete layout;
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
    return new vxgl::scl::CLayout(name, found->second);
}

void AXLayoutSystem::unload(AXLayout* layout, vxgl::scl::CLayout* loaded) {
    SpinLockGuard guard(&m_lock);
    for (std::vector<AXLayout*>& list : m_drawLists)
        list.erase(std::remove(list.begin(), list.end(), layout), list.end());
    if (loaded != nullptr)
        m_pendingReleases.push_back(loaded);
}

} // namespace ambrix
