// Walks over a UI scene's node tree (UINode::traverse): every per-frame pass of a scene is one
// traverser built on the stack for one walk. enter answers 0 to walk the node's children, 1 to
// skip them (leave still runs) and 2 to stop the whole walk; leave answers 0 (2 also stops).
//
// The scene's passes skip the subtrees of nodes that are not shown and of nodes owned by another
// scene (a node of another scene hung below this tree is neither drawn nor animated by it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UIDataBase;
class UINode;
class UIAnimCtrl;
class UIRendererBase;

class UITraverser {
public:
    static constexpr int32_t kWalkChildren = 0;
    static constexpr int32_t kSkipChildren = 1;
    static constexpr int32_t kStop = 2;

    virtual ~UITraverser() = default;
    virtual int32_t enter(UINode* node) { return kWalkChildren; }
    virtual int32_t leave(UINode* node) { return kWalkChildren; }
};

// UINode::update of the shown nodes of the scene that take part in animation (flag 0x2).
class TrvAnimate final : public UITraverser {
public:
    TrvAnimate(UIDataBase* scene, float dt) : m_scene(scene), m_dt(dt) {}
    int32_t enter(UINode* node) override;

private:
    UIDataBase* m_scene;
    float m_dt;
};

// UINode::handleInput of the shown nodes of the scene that take input (flag 0x4).
class TrvHandleInputs final : public UITraverser {
public:
    TrvHandleInputs(UIDataBase* scene, float dt) : m_scene(scene), m_dt(dt) {}
    int32_t enter(UINode* node) override;

private:
    UIDataBase* m_scene;
    float m_dt;
};

// UINode::updateDirtyPrim of the shown nodes of the scene.
class UIUpdateDirtyPrimTraverser final : public UITraverser {
public:
    explicit UIUpdateDirtyPrimTraverser(UIDataBase* scene) : m_scene(scene) {}
    int32_t enter(UINode* node) override;

private:
    UIDataBase* m_scene;
};

// Hands the shown nodes of the scene to a renderer; the renderer's leave runs for every node,
// hidden ones and those of other scenes included.
class UIRendererTraverser final : public UITraverser {
public:
    UIRendererTraverser(UIRendererBase* renderer, UIDataBase* scene) : m_renderer(renderer), m_scene(scene) {}
    int32_t enter(UINode* node) override;
    int32_t leave(UINode* node) override;

private:
    UIRendererBase* m_renderer;
    UIDataBase* m_scene;
};

// Marks every node of the subtree owned by the scene for deletion (flag 0x1000).
class TrvMarkDeleteFlag final : public UITraverser {
public:
    explicit TrvMarkDeleteFlag(UIDataBase* scene) : m_scene(scene) {}
    int32_t leave(UINode* node) override;

private:
    UIDataBase* m_scene;
};

// Copies the walked subtree into the scene: each node's copy hangs as the last child of its
// parent's copy, the copy of the walk's start node as the last child of the target parent (none:
// unattached). Hidden nodes and nodes of any scene are copied too.
class TrvCloneTree final : public UITraverser {
public:
    TrvCloneTree(UIDataBase* scene, UINode* targetParent) : m_scene(scene), m_targetParent(targetParent) {}
    int32_t enter(UINode* node) override;
    int32_t leave(UINode* node) override;
    UINode* getCloneRoot() const { return m_cloneRoot; }

private:
    UIDataBase* m_scene;
    UINode* m_targetParent;
    UINode* m_cloneRoot = nullptr;
    UINode* m_current = nullptr;
    // Nodes whose copy failed, so their leave does not step the current copy up.
    int32_t m_failedDepth = 0;
};

// Frees the render resources of every node of the subtree.
class UIFreeRenderMemTraverser final : public UITraverser {
public:
    int32_t enter(UINode* node) override;
};

// Collects the animation controllers of the subtree that are playing.
class TrvPlayingAnimCtrl final : public UITraverser {
public:
    int32_t enter(UINode* node) override;
    const std::vector<UIAnimCtrl*>& getPlaying() const { return m_playing; }

private:
    std::vector<UIAnimCtrl*> m_playing;
};

// Plays every animation controller of the subtree whose name equals the name exactly.
class UIPlayTraverser final : public UITraverser {
public:
    UIPlayTraverser() = default;
    explicit UIPlayTraverser(std::string name) : m_name(std::move(name)) {}
    void setName(const std::string& name) { m_name = name; }
    int32_t enter(UINode* node) override;

private:
    std::string m_name;
};

// Sets (on) or clears flag bits on every node it visits except the excepted one.
class UIFlagSetTraverser final : public UITraverser {
public:
    UIFlagSetTraverser(uint32_t bits, bool on, const UINode* except) : m_bits(bits), m_on(on), m_except(except) {}
    int32_t enter(UINode* node) override;

private:
    uint32_t m_bits;
    bool m_on;
    const UINode* m_except;
};

// Plays the controllers named name in node's subtree (node included); a null node does nothing.
void playAnimByName(UINode* node, const std::string& name);
