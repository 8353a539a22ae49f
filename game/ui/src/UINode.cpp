// UI nodes: names and their hashes, tree links, path lookup, the common attributes of the file.
#include "ui/UINode.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "ui/UIAnimCtrl.h"
#include "ui/UIDataBase.h"
#include "ui/UIMenu.h"
#include "ui/UIText.h"

namespace {

// Keeps the node tree as intrusive sibling lists and finds nodes in it by path. A parent stores
// just its first child, so attachTo, detach and insertAfter must keep that pointer and both
// sibling links in step. findNode splits a path at its slashes and gives each step to
// findInSubtree, which starts from the node the step before it found. loadXml applies a node's
// common attributes, then the loads and clones, and builds the element's own children last. The
// name table is indexed by node kind, so its order must follow the enum.
constexpr const char* kKindNames[UI_NODE_KIND_COUNT] = {
    "node",     "text", "image",    "menu",        "menu_item", "anim_ctrl", "model", "model_node",
    "scroll_bar", "feed", "selector", "fan", "text_slider", "sprite",    "quads",     "lines",
};

// One step of a path: the component matched at node or anywhere below it.
UINode* findInSubtree(UINode* node, const std::string& name, int32_t hash, int32_t kind, bool atStart) {
    // These names have a special meaning just for the node where a step starts; the recursion
    // passes false, so deeper nodes are compared by name alone.
    if (atStart) {
        if (name == "..")
            return node->getParent();
        if (name == ".")
            return node;
        if (name == "TOP_ROOT")
            return node->getScene() != nullptr ? node->getScene()->getRoot() : nullptr;
        // Climbs to the nearest ancestor named "root"; the starting node itself is not considered.
        if (name == "ROOT") {
            for (UINode* up = node->getParent(); up != nullptr; up = up->getParent())
                if (up->getName() == "root")
                    return up;
            return nullptr;
        }
    }
    // The hash rejects most nodes cheaply, and the string comparison settles collisions. "*" fits
    // the starting node too, so with kind -1 it returns that node at once.
    const bool nameMatches = name == "*" || (hash == node->getNameHash() && name == node->getName());
    if (nameMatches && (kind == -1 || kind == node->getKind()))
        return node;
    // Depth first, in sibling order: a match deep under the first child wins over the second child
    // itself.
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (UINode* found = findInSubtree(child, name, hash, kind, false))
            return found;
    return nullptr;
}

} // namespace

// Returns -1 for null or an unknown name. findNode reads -1 as "any kind", so test the result
// before using it as a filter.
int32_t uiNodeKindFromName(const char* name) {
    if (name == nullptr)
        return -1;
    for (int32_t kind = 0; kind < UI_NODE_KIND_COUNT; ++kind)
        if (std::strcmp(name, kKindNames[kind]) == 0)
            return kind;
    return -1;
}

int32_t uiNameHash(const char* text) {
    uint32_t h = 0x811C9DC5u;
    for (const char* p = text; *p != '\0'; ++p) {
        // FNV-1a, except that the byte is sign-extended first: 0xC3 enters as 0xFFFFFFC3, so names
        // with non-ASCII bytes hash differently from the standard form. Stored hashes and path
        // hashes must both come from here.
        h ^= uint32_t(int32_t(static_cast<signed char>(*p)));
        h *= 16777619u;
    }
    return int32_t(h);
}

bool uiReadBool(const tinyxml2::XMLElement& element, const char* name, bool fallback) {
    const char* text = element.Attribute(name);
    if (text == nullptr)
        return fallback;
    // Just the word "false", in any letter case, turns the value off; "0" and "no" read as true.
    return strcasecmp(text, "false") != 0;
}

Vector3 uiReadVector(const tinyxml2::XMLElement& element, const char* name, const Vector3& fallback) {
    // Components missing from the text keep the fallback: "10,20" changes x and y and leaves z.
    Vector3 value = fallback;
    if (const char* text = element.Attribute(name))
        std::sscanf(text, "%f,%f,%f", &value.x(), &value.y(), &value.z());
    return value;
}

UINode::UINode(UIDataBase* owner) : m_owner(owner) {}

// Owner, parent, siblings and children are not copied, so the copy keeps its own place in its
// tree. The hash travels with the name because lookups compare both.
void UINode::copyFrom(const UINode& source) {
    m_position = source.m_position;
    m_name = source.m_name;
    m_nameHash = source.m_nameHash;
    m_flags = source.m_flags;
    m_userValue = source.m_userValue;
    m_colour = source.m_colour;
    m_colourVector = source.m_colourVector;
    m_rotationZ = source.m_rotationZ;
}

void UINode::setColourChannel(int32_t i, uint8_t value) {
    if (i < 0 || i > 3)
        return;
    // Channel 0 is the top byte and channel 3 the lowest. Channel 1 gives a shift of 16, so the
    // mask clears 0x00FF0000 and leaves the other three channels alone.
    const int shift = (3 - i) * 8;
    m_colour = (m_colour & ~(0xFFu << shift)) | (uint32_t(value) << shift);
}

void UINode::setColourVectorComponent(int32_t i, float value) {
    if (i >= 0 && i <= 3)
        m_colourVector[i] = value;
}

void UINode::loadXml(UIDataBase& scene, const tinyxml2::XMLElement& element) {
    if (const char* name = element.Attribute("name"))
        setName(name);
    m_position = uiReadVector(element, "pos", m_position);
    setVisible(uiReadBool(element, "visible", isVisible()));
    if (const char* file = element.Attribute("load"))
        scene.loadInto(file, this);
    if (const char* path = element.Attribute("clone_child_tree")) {
        // The path starts at the scene's root, not at this node.
        UINode* source = findNode(scene.getRoot(), path);
        // Cloning from this node itself would keep cloning the copies it appends.
        if (source == nullptr || source == this || hasAncestor(source))
            setFlags(kFlagCloneChildrenRefused, true);
        else
            scene.cloneChildren(source, this);
    }
    if (const char* path = element.Attribute("clone_tree")) {
        UINode* source = findNode(scene.getRoot(), path);
        // An ancestor's tree contains this node, so it is refused and the refusal is recorded in
        // the flags.
        if (source == nullptr || hasAncestor(source))
            setFlags(kFlagCloneTreeRefused, true);
        else
            scene.cloneTree(source, this);
    }
    scene.buildChildren(this, element);
}

// Changes name and hash together; setting m_name alone would make findInSubtree miss the node.
void UINode::setName(const std::string& name) {
    m_name = name;
    m_nameHash = uiNameHash(name.c_str());
}

// Walks the list, so the cost grows with i. An index past the end gives null.
UINode* UINode::getChild(int32_t i) const {
    UINode* child = m_firstChild;
    for (int32_t n = 0; n < i && child != nullptr; ++n)
        child = child->m_nextSibling;
    return child;
}

int32_t UINode::getChildCount() const {
    int32_t count = 0;
    for (UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        ++count;
    return count;
}

UINode* UINode::attachTo(UINode* parent, bool asLast) {
    // Unlinking comes first: if this were still the last child of the same parent, the search
    // below would find it and link it to itself. It also means that a null parent leaves the node
    // detached.
    detach();
    if (parent == nullptr)
        return nullptr;
    UINode* last = parent->m_firstChild;
    if (asLast && last != nullptr) {
        while (last->m_nextSibling != nullptr)
            last = last->m_nextSibling;
        last->m_nextSibling = this;
        m_prevSibling = last;
    } else {
        // Also taken for asLast when the parent has no children, where first and last place are
        // the same.
        m_nextSibling = parent->m_firstChild;
        if (m_nextSibling != nullptr)
            m_nextSibling->m_prevSibling = this;
        parent->m_firstChild = this;
    }
    m_parent = parent;
    return this;
}

// Closes the gap between the neighbours and moves the parent's first-child pointer on if needed.
// The node keeps its own children, and nothing is deleted.
void UINode::detach() {
    if (m_parent != nullptr && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_nextSibling;
    if (m_prevSibling != nullptr)
        m_prevSibling->m_nextSibling = m_nextSibling;
    if (m_nextSibling != nullptr)
        m_nextSibling->m_prevSibling = m_prevSibling;
    m_parent = m_prevSibling = m_nextSibling = nullptr;
}

// Moves the node within its current parent; sibling must be a child of that same parent, since its
// parent is not checked.
void UINode::insertAfter(UINode* sibling) {
    if (m_parent == nullptr || sibling == nullptr || sibling == this)
        return;
    UINode* parent = m_parent;
    detach();
    m_parent = parent;
    m_prevSibling = sibling;
    // Read after detach, because the node may have stood right behind sibling: with A, B, C,
    // moving B after A must pick up C here, not B.
    m_nextSibling = sibling->m_nextSibling;
    if (m_nextSibling != nullptr)
        m_nextSibling->m_prevSibling = this;
    sibling->m_nextSibling = this;
}

bool UINode::hasAncestor(const UINode* node) const {
    for (const UINode* up = m_parent; up != nullptr; up = up->m_parent)
        if (up == node)
            return true;
    return false;
}

uint32_t UINode::setFlags(uint32_t bits, bool on) {
    m_flags = on ? (m_flags | bits) : (m_flags & ~bits);
    return m_flags;
}

UINode* UINode::findNode(UINode* from, const char* path, int32_t kind) {
    if (from == nullptr || path == nullptr)
        return nullptr;
    UINode* node = from;
    const char* start = path;
    for (;;) {
        const char* slash = std::strchr(start, '/');
        const std::string component = slash != nullptr ? std::string(start, slash) : std::string(start);
        // The kind filter applies to the last step alone, so "panel/icon" may pass through a panel
        // of any kind. Each step settles on its first match; a later failure does not go back to
        // try another.
        node = findInSubtree(node, component, uiNameHash(component.c_str()), slash == nullptr ? kind : -1, true);
        if (node == nullptr || slash == nullptr)
            return node;
        start = slash + 1;
    }
}

UIText* UINode::findText(const char* path) {
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asText() : nullptr;
}

UIMenu* UINode::findMenu(const char* path) {
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asMenu() : nullptr;
}

UIAnimCtrl* UINode::findAnimCtrl(const char* path) {
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}
