// The registry of live UI scenes. Every scene registers when it is made and unregisters when it
// is destroyed; once per frame, before drawing, the application has every listed scene with a
// root rebuild the primitives of its changed nodes. Registration (a scene made on the loading
// thread) and the per-frame walk each hold the registry's lock for their whole run.
#pragma once

#include <list>

#include "ambrix/core/AXSingleton.h"
#include "vxgl/system/SpinLock.h"

class UIListedScene;

class UIDataBaseMgr final : public ambrix::AXSingleton<UIDataBaseMgr> {
public:
    UIDataBaseMgr() = default;
    ~UIDataBaseMgr() override = default;

    // Removes the scene if it is listed, then appends it.
    void registerScene(UIListedScene* scene);
    // Erases the scene's entry; nothing when absent.
    void unregisterScene(UIListedScene* scene);
    // updateDirtyPrims of every listed scene in order (rootless ones do nothing).
    void updateDirtyPrims();
    // Nodes of every listed scene.
    size_t getNodeCount() const;
    // The scenes listed, their nodes and the animations of their tables at the last per-frame walk.
    size_t getLastWalkSceneCount() const { return m_walkedScenes; }
    size_t getLastWalkNodeCount() const { return m_walkedNodes; }
    size_t getLastWalkAnimationCount() const { return m_walkedAnimations; }

private:
    // The tests' reader of the private state (tests/support/ui).
    friend struct UIToolkitProbe;
    size_t m_walkedScenes = 0;
    size_t m_walkedNodes = 0;
    size_t m_walkedAnimations = 0;
    mutable SpinLock m_lock{0, 0};
    std::list<UIListedScene*> m_scenes;
};
