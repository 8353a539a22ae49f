// UI scenes: the node factory, file loading, commands, clones and the per-frame walks.
#include "ui/UIDataBase.h"

#include <tinyxml2.h>

#include <cstring>

#include "ui/UIAnimCtrl.h"
#include "ui/UIFile.h"
#include "ui/UIImage.h"
#include "ui/UIMenu.h"
#include "ui/UINode.h"
#include "ui/UIText.h"

namespace {

// Pre-order walk over the shown nodes that carry flag, calling step on each.
template <class Step>
void walkShown(UINode* node, uint32_t flag, const Step& step) {
    // A hidden node, or one without the flag, cuts off its whole subtree, even if nodes below it
    // carry the flag.
    if (!node->isShown() || !node->testFlags(flag))
        return;
    step(node);
    // The next sibling is read after the child has been walked, so a step must not delete the node
    // it is given.
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        walkShown(child, flag, step);
}

void markSubtree(UINode* node, UIDataBase* scene) {
    // A tree can hold nodes of another scene. Those are not marked, because this scene's m_nodes
    // does not own them, but the walk still goes on below them.
    if (node->getScene() == scene)
        node->setFlags(UINode::kFlagMarkedForDelete, true);
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        markSubtree(child, scene);
}

} // namespace

UIDataBase::UIDataBase() = default;

UIDataBase::~UIDataBase() { deleteAllNodes(); }

template <class T>
T* UIDataBase::newNode() {
    auto node = std::make_unique<T>(this);
    T* raw = node.get();
    // m_nodes owns the node. The returned pointer, like m_root, is only a reference and ends when
    // the node is erased from m_nodes.
    m_nodes.push_back(std::move(node));
    return raw;
}

void UIDataBase::deleteAllNodes() {
    m_root = nullptr;
    m_nodes.clear();
}

void UIDataBase::reset(bool makeRoot) {
    // Nodes go before the animations, since controller bindings hold pointers into the animation
    // set.
    deleteAllNodes();
    m_animations.clear();
    m_styles.clear();
    m_path.clear();
    if (makeRoot) {
        m_root = newNode<UINode>();
        m_root->setName("root");
    }
}

bool UIDataBase::load(const char* path) {
    // The old scene is dropped before the path is checked, so a failed load, even with a null
    // path, leaves no nodes.
    reset(false);
    if (path == nullptr)
        return false;
    m_path = path;
    // Loaded before the scene file so that its controllers can find the common animations by name.
    // The result is not checked, so the scene loads even if this file does not.
    m_animations.load(kCommonAnimPath);
    UINode* root = newNode<UINode>();
    root->setName("root");
    if (!readRootElement(path, root, true)) {
        deleteAllNodes();
        return false;
    }
    return true;
}

// Adds a file's content below an existing node and leaves m_root as it is.
bool UIDataBase::loadInto(const char* path, UINode* node) {
    return node != nullptr && readRootElement(path, node, false);
}

bool UIDataBase::readRootElement(const char* path, UINode* node, bool asScene) {
    ambrix::AXXMLDocument document;
    const tinyxml2::XMLElement* element = openUiFile(document, path);
    if (element == nullptr)
        return false;
    // Set only once the file has opened, but before its content is read.
    if (asScene)
        m_root = node;
    // The qualified call runs the plain node loader even when loadInto() passes a node of a
    // derived type.
    node->UINode::loadXml(*this, *element);
    return true;
}

void UIDataBase::buildChildren(UINode* node, const tinyxml2::XMLElement& element) {
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "command") == 0) {
            // Elements are handled in document order, so a command can find only nodes created
            // before it.
            runCommand(node, *child);
            continue;
        }
        UINode* created = createNodeByName(child->Name());
        // An element with no known kind is skipped together with everything inside it.
        if (created == nullptr)
            continue;
        // Attached before loading, because loaders such as UIAnimCtrl::loadXml() look up other
        // nodes through their parent.
        created->attachTo(node, true);
        created->loadXml(*this, *child);
    }
}

void UIDataBase::runCommand(UINode* node, const tinyxml2::XMLElement& element) {
    // Styles and animations are loaded before the target is looked up, so a command may name just
    // a file and no target_node.
    if (const char* file = element.Attribute("load_style"))
        m_styles.load(file);
    if (const char* file = element.Attribute("load_anim"))
        m_animations.load(file);
    const char* path = element.Attribute("target_node");
    UINode* target = path != nullptr ? UINode::findNode(node, path) : nullptr;
    if (target == nullptr)
        return;
    if (const char* text = element.Attribute("set_text"))
        if (UIText* textNode = target->asText())
            textNode->setString(text);
    // Only the exact text "true" shows the node; any other value hides it.
    if (const char* visible = element.Attribute("set_visible"))
        target->setVisible(std::strcmp(visible, "true") == 0);
    // The current position is passed as the fallback for a command without set_pos.
    target->setPosition(uiReadVector(element, "set_pos", target->getPosition()));
}

UINode* UIDataBase::createNodeOfKind(int32_t kind) {
    switch (kind) {
    case UI_NODE_KIND_TEXT:
        return newNode<UIText>();
    case UI_NODE_KIND_IMAGE:
        return newNode<UIImage>();
    case UI_NODE_KIND_MENU:
        return newNode<UIMenu>();
    case UI_NODE_KIND_MENU_ITEM:
        return newNode<UIMenuItem>();
    case UI_NODE_KIND_ANIM_CTRL:
        return newNode<UIAnimCtrl>();
    default:
        // Kinds whose widgets are not built yet are read as plain nodes, so their names and
        // children stay in the tree.
        return kind >= 0 && kind < UI_NODE_KIND_COUNT ? newNode<UINode>() : nullptr;
    }
}

UINode* UIDataBase::createNodeByName(const char* elementName) {
    return createNodeOfKind(uiNodeKindFromName(elementName));
}

// Copies the node and then its children in order, so the copy has the same shape as the source.
// finishClone() relies on this when it walks the two trees side by side.
UINode* UIDataBase::copyNode(const UINode& source, UINode* parent) {
    UINode* copy = createNodeOfKind(source.getKind());
    copy->copyFrom(source);
    copy->attachTo(parent, true);
    for (UINode* child = source.getFirstChild(); child != nullptr; child = child->getNextSibling())
        copyNode(*child, copy);
    return copy;
}

// Once the whole copy exists, each node completes what needs its cloned neighbours.
void UIDataBase::finishClone(UINode* copy, const UINode& source) {
    copy->cloneFrom(source);
    UINode* child = copy->getFirstChild();
    for (UINode* from = source.getFirstChild(); from != nullptr && child != nullptr;
         from = from->getNextSibling(), child = child->getNextSibling())
        finishClone(child, *from);
}

UINode* UIDataBase::cloneTree(UINode* node, UINode* parent) {
    // Cloning a node under itself or one of its descendants is refused: the copy would become part
    // of the tree being copied, and copyNode() would keep meeting its own copies without end.
    if (node == nullptr || parent == node || (parent != nullptr && parent->hasAncestor(node)))
        return nullptr;
    UINode* copy = copyNode(*node, parent);
    // A second pass is needed because, while copyNode() runs, siblings that come later do not
    // exist yet.
    finishClone(copy, *node);
    return copy;
}

void UIDataBase::cloneChildren(UINode* node, UINode* parent) {
    if (node == nullptr)
        return;
    // The children are taken before cloning, so copies appended under node itself are not cloned
    // again.
    std::vector<UINode*> children;
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        children.push_back(child);
    for (UINode* child : children)
        cloneTree(child, parent);
}

void UIDataBase::deleteNode(UINode* node) {
    if (node == nullptr)
        return;
    // Marking comes before detaching and erasing, so that the whole subtree is removed from
    // m_nodes in one pass and the parent keeps no link to a freed node.
    markSubtree(node, this);
    node->detach();
    if (node == m_root)
        m_root = nullptr;
    std::erase_if(m_nodes, [](const std::unique_ptr<UINode>& n) {
        return n->testFlags(UINode::kFlagMarkedForDelete);
    });
}

UIAnimCtrl* UIDataBase::findAnimCtrl(const char* path) const {
    UINode* node = UINode::findNode(m_root, path);
    // Null both when the path finds nothing and when it finds a node that is not a controller.
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

void UIDataBase::update(float dt) {
    ++m_updates;
    // A frame that is too long is replaced by the default step rather than cut to the limit, so a
    // long stall moves animations on by one ordinary frame.
    if (dt > kLongestFrameSeconds && !s_unclampedFrameTime)
        dt = kDefaultFrameSeconds;
    if (m_root != nullptr)
        walkShown(m_root, UINode::kFlagAnimate, [dt](UINode* node) { node->update(dt); });
}

void UIDataBase::handleInputs(float dt) {
    // Uses its own flag, so a node can animate without taking input, or the reverse.
    if (m_root != nullptr)
        walkShown(m_root, UINode::kFlagInput, [dt](UINode* node) { node->handleInput(dt); });
}

void UIDataBase::render(int32_t, int32_t) { ++m_renders; }
