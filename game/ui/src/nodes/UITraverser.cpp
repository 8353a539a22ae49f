// The traversers of a scene's passes.
#include "ui/nodes/UITraverser.h"

#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UIRenderer.h"

// Supplies the per-node actions for walks over a node tree, such as animation, input, rendering,
// cloning and flag setting. enter() acts on the way down and its result decides whether the
// children are walked, while leave() acts on the way back up. The animation, input, primitive
// update and render passes stop at hidden nodes and at nodes of another scene, which leaves out
// everything below them.
int32_t TrvAnimate::enter(UINode* node) {
    if (!node->isShown() || !node->isAnimateEnabled() || node->getScene() != m_scene)
        return kSkipChildren;
    node->update(m_dt);
    return kWalkChildren;
}

int32_t TrvHandleInputs::enter(UINode* node) {
    if (!node->isShown() || !node->isInputEnabled() || node->getScene() != m_scene)
        return kSkipChildren;
    node->handleInput(m_dt);
    return kWalkChildren;
}

int32_t UIUpdateDirtyPrimTraverser::enter(UINode* node) {
    if (!node->isShown() || node->getScene() != m_scene)
        return kSkipChildren;
    node->updateDirtyPrim();
    return kWalkChildren;
}

int32_t UIRendererTraverser::enter(UINode* node) {
    if (!node->isShown() || node->getScene() != m_scene)
        return kSkipChildren;
    m_renderer->enter(node);
    return kWalkChildren;
}

int32_t UIRendererTraverser::leave(UINode* node) {
    m_renderer->leave(node);
    return kWalkChildren;
}

// Nodes of another scene stay unmarked, yet the walk still goes through them.
int32_t TrvMarkDeleteFlag::leave(UINode* node) {
    if (node->getScene() == m_scene)
        node->setFlags(UINode::kFlagMarkedForDelete, true);
    return kWalkChildren;
}

// Makes a node of the same kind, copies the source into it and hangs it below m_current, the copy
// of the source's parent. The first copy becomes m_cloneRoot and goes under the target parent if
// there is one.
int32_t TrvCloneTree::enter(UINode* node) {
    UINode* copy = m_failedDepth == 0 ? m_scene->createNodeOfKind(node->getKind()) : nullptr;
    if (copy == nullptr) {
        // Nothing can hang below a copy that was not made.
        ++m_failedDepth;
        return kSkipChildren;
    }
    copy->copyFrom(*node);
    if (m_current != nullptr) {
        copy->attachTo(m_current, true);
    } else {
        m_cloneRoot = copy;
        if (m_targetParent != nullptr)
            copy->attachTo(m_targetParent, true);
    }
    m_current = copy;
    return kWalkChildren;
}

int32_t TrvCloneTree::leave(UINode* node) {
    if (m_failedDepth > 0) {
        // Balances the count from enter() for the node without a copy. m_current was not moved for
        // it, so its next sibling still lands under the right parent.
        --m_failedDepth;
        return kWalkChildren;
    }
    // Runs on the way up, when the copies of the node's children already exist.
    m_current->cloneFrom(*node);
    // Stops at the clone's root; going on to getParent() would step out into the target parent.
    m_current = m_current == m_cloneRoot ? nullptr : m_current->getParent();
    return kWalkChildren;
}

int32_t UIFreeRenderMemTraverser::enter(UINode* node) {
    node->freeRenderMemory();
    return kWalkChildren;
}

int32_t TrvPlayingAnimCtrl::enter(UINode* node) {
    if (UIAnimCtrl* controller = node->asAnimCtrl(); controller != nullptr && controller->isPlaying())
        m_playing.push_back(controller);
    return kWalkChildren;
}

// Matches by name over the whole walk, so several controllers sharing a name all start.
int32_t UIPlayTraverser::enter(UINode* node) {
    // Applied at once: the first pose shows in the frame the trigger came in, not one step later.
    if (UIAnimCtrl* controller = node->asAnimCtrl(); controller != nullptr && controller->getName() == m_name)
        controller->play(true);
    return kWalkChildren;
}

// Spares only m_except itself; its children still get the flags.
int32_t UIFlagSetTraverser::enter(UINode* node) {
    if (node != m_except)
        node->setFlags(m_bits, m_on);
    return kWalkChildren;
}

void playAnimByName(UINode* node, const std::string& name) {
    if (node == nullptr)
        return;
    UIPlayTraverser traverser(name);
    node->traverse(traverser);
}
