// The registry of live UI scenes.
#include "ui/scene/UIDataBaseMgr.h"

#include <algorithm>

#include "ui/scene/UIListedScene.h"

// Keeps the list of live scenes, updates them in registration order and sums their counts. The
// methods here share one spin lock. It is held through the scenes' own updates, so unregistering
// from another thread waits until the pass ends.
void UIDataBaseMgr::registerScene(UIListedScene* scene) {
    SpinLockGuard guard(&m_lock);
    // Removing first keeps a scene listed once; registering it again moves it to the end.
    m_scenes.remove(scene);
    m_scenes.push_back(scene);
}

void UIDataBaseMgr::unregisterScene(UIListedScene* scene) {
    SpinLockGuard guard(&m_lock);
    auto found = std::find(m_scenes.begin(), m_scenes.end(), scene);
    if (found != m_scenes.end())
        m_scenes.erase(found);
}

void UIDataBaseMgr::updateDirtyPrims() {
    SpinLockGuard guard(&m_lock);
    m_walkedNodes = 0;
    m_walkedAnimations = 0;
    for (UIListedScene* scene : m_scenes) {
        scene->updateDirtyPrims();
        m_walkedNodes += scene->getNodeCount();
        m_walkedAnimations += scene->getAnimationCount();
    }
    m_walkedScenes = m_scenes.size();
}

size_t UIDataBaseMgr::getNodeCount() const {
    SpinLockGuard guard(&m_lock);
    size_t count = 0;
    for (const UIListedScene* scene : m_scenes)
        count += scene->getNodeCount();
    return count;
}
