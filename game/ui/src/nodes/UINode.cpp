// UI nodes: names and their hashes, tree links, path lookup, transforms and colours, walks and the
// common attributes of the file.
#include "ui/nodes/UINode.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "ui/scene/UIAnimCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"
#include "ui/nodes/UITraverser.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// One step of a path: the component matched at node or anywhere below it.
UINode* findInSubtree(UINode* node, const std::string& name, int32_t hash, int32_t kind, bool atStart) {
    // These words have a meaning only where a path component starts. The recursion passes false,
    // so deeper nodes are compared by their names alone.
    if (atStart) {
        if (name == "..")
            return node->getParent();
        if (name == ".")
            return node;
        if (name == "TOP_ROOT")
            return node->getNodeScene() != nullptr ? node->getNodeScene()->getRoot() : nullptr;
        if (name == "ROOT") {
            // The search begins at the parent, so a node that is itself called "root" finds the
            // next one above it, or null.
            for (UINode* up = node->getParent(); up != nullptr; up = up->getParent())
                if (up->getName() == "root")
                    return up;
            return nullptr;
        }
    }
    // The hash rejects most nodes cheaply and the string comparison then settles equal hashes. "*"
    // accepts any name and leaves the choice to the kind.
    const bool nameMatches = name == "*" || (hash == node->getNameHash() && name == node->getName());
    if (nameMatches && (kind == -1 || kind == node->getKind()))
        return node;
    // Depth first and in sibling order, so the first match in the order of the tree wins. The
    // starting node itself can be the match.
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (UINode* found = findInSubtree(child, name, hash, kind, false))
            return found;
    return nullptr;
}

// The angle conversions of UI files, as 32-bit floats.
constexpr float kFileDegToRad = 0.017453292f;
constexpr float kFileRadToDeg = 57.29578f;

} // namespace

// Gives m_local a valid value from the start. A virtual call in a constructor cannot reach a
// derived class, and the qualified name shows that.
UINode::UINode(UINodeScene* owner) : m_owner(owner) { UINode::updateLocalMatrix(); }

// Copies what the file can describe. Tree links, children, the child template and the animation
// offsets stay with this node. The flags are replaced as a whole, so a flag that must survive has
// to be set after the copy.
void UINode::copyFrom(const UINode& source) {
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_scale = source.m_scale;
    m_name = source.m_name;
    m_nameHash = source.m_nameHash;
    m_flags = source.m_flags;
    m_ownColor = source.m_ownColor;
    m_userValue = source.m_userValue;
    m_posRatio = source.m_posRatio;
    m_cullMode = source.m_cullMode;
    m_pivot = source.m_pivot;
    m_alphaMask = source.m_alphaMask;
    m_stencilMask = source.m_stencilMask;
}

uint32_t UINode::getColour() const {
    // Red goes into the top byte and alpha into the lowest: (255,128,0,255) packs to 0xFF8000FF.
    // setColour unpacks the same order.
    return uint32_t(m_ownColor.r) << 24 | uint32_t(m_ownColor.g) << 16 | uint32_t(m_ownColor.b) << 8 | m_ownColor.a;
}

void UINode::setColour(uint32_t rgba) {
    m_ownColor = ColorRGBA8(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba));
}

void UINode::setColourChannel(int32_t i, uint8_t value) {
    uint8_t* channels[4] = {&m_ownColor.r, &m_ownColor.g, &m_ownColor.b, &m_ownColor.a};
    // Channels 0 to 3 are red, green, blue and alpha; any other index is ignored.
    if (i >= 0 && i <= 3)
        *channels[i] = value;
}

void UINode::copyTemplate(UINode* root, const char* path) {
    UINode* source = findNode(root, path);
    // The kinds must agree because a derived copyFrom takes its own fields only from a source of
    // its kind. On a mismatch the node stays untouched and is not marked as a copy.
    if (source == nullptr || source == this || source->getKind() != getKind())
        return;
    copyFrom(*source);
    // Set after the copy, which has just overwritten the flags with those of the source.
    setFlags(kFlagTemplateCopy, true);
}

void UINode::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    // Templates are applied in this order, each over the whole of the one before, so the last one
    // that is found decides.
    for (const char* attribute : {"copy", "copy2", "copy3"})
        if (const char* path = element.Attribute(attribute))
            copyTemplate(scene.getRoot(), path);
    // The parent's child template comes after the node's own copies and so overrides them. It may
    // itself be a child of that parent, hence the comparison with this.
    if (m_parent != nullptr && m_parent->m_childTemplate != nullptr && m_parent->m_childTemplate != this &&
        m_parent->m_childTemplate->getKind() == getKind()) {
        copyFrom(*m_parent->m_childTemplate);
        setFlags(kFlagTemplateCopy, true);
    }
    // The name is read after the templates, because copying one also brings its name.
    if (const char* name = element.Attribute("name"))
        setName(name);
    Vector3 position = uiReadVector(element, "pos", m_position);
    Vector3 rotation = uiReadVector(element, "rot", m_rotation * kFileRadToDeg) * kFileDegToRad;
    // Without the attribute the stored radians are kept, as a trip through degrees and back could
    // change them by rounding.
    if (element.Attribute("rot") == nullptr)
        rotation = m_rotation;
    Vector3 scale = uiReadVector(element, "scale", m_scale);
    m_ownColor = uiReadColor(element, "color", m_ownColor);
    setVisible(uiReadBool(element, "visible", isVisible()));
    if (const char* cull = element.Attribute("cull"))
        m_cullMode = uiCullModeFromName(cull);
    setFlags(kFlagViewerVisible, uiReadBool(element, "viewer_visible", testFlags(kFlagViewerVisible)));
    setFlags(kFlagParentRotCancel, uiReadBool(element, "parent_rot_cancel", testFlags(kFlagParentRotCancel)));
    // The single ratios become the fallback of the pair, so "pos_ratio" wins where both are given.
    float ratioX = uiReadFloat(element, "pos_ratio_x", m_posRatio.x());
    float ratioY = uiReadFloat(element, "pos_ratio_y", m_posRatio.y());
    const Vector3 ratio = uiReadVector(element, "pos_ratio", Vector3(ratioX, ratioY, 0.0f));
    m_posRatio = Vector2(ratio.getX(), ratio.getY());
    setFlags(kFlagPivot, uiReadBool(element, "pivot_enable", testFlags(kFlagPivot)));
    m_pivot = uiReadVector(element, "pivot_pos", m_pivot);
    if (const char* mode = element.Attribute("alpha_mask"))
        m_alphaMask = uiMaskModeFromName(mode);
    if (const char* mode = element.Attribute("stencil_mask"))
        m_stencilMask = uiMaskModeFromName(mode);
    setFlags(kFlagAlphaMaskedProperly,
             uiReadBool(element, "alpha_masked_properly", testFlags(kFlagAlphaMaskedProperly)));
    // Has to be known before buildChildren below, since each child looks at its parent's template
    // while it loads.
    if (const char* path = element.Attribute("child_copy"))
        m_childTemplate = findNode(scene.getRoot(), path);
    m_position = position;
    m_rotation = rotation;
    m_scale = scale;
    // The loaded file goes in first, then the clones, and the element's own children last. By then
    // the transform of this node is already stored.
    if (const char* file = element.Attribute("load"))
        scene.loadInto(file, this);
    if (const char* path = element.Attribute("clone_child_tree")) {
        // hasAncestor refuses a source that contains this node, whose copy would hold the place it
        // is being copied into.
        UINode* source = findNode(scene.getRoot(), path);
        // Cloning the children of this node itself would go on cloning the copies it appends.
        if (source == nullptr || source == this || hasAncestor(source))
            setFlags(kFlagCloneChildrenRefused, true);
        else
            scene.cloneChildren(source, this);
    }
    if (const char* path = element.Attribute("clone_tree")) {
        UINode* source = findNode(scene.getRoot(), path);
        if (source == nullptr || hasAncestor(source))
            setFlags(kFlagCloneTreeRefused, true);
        else
            scene.cloneTree(source, this);
    }
    scene.buildChildren(this, element);
}

std::string UINode::dump(int32_t indent) const {
    // A negative indent is raised to 0, as it would turn into a huge length when converted to
    // size_t.
    std::string text(size_t(std::max(indent, 0)), ' ');
    text += uiNodeKindName(getKind());
    text += ' ';
    text += m_name;
    text += '\n';
    for (const UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        text += child->dump(indent + 2);
    return text;
}

void UINode::setName(const std::string& name) {
    m_name = name;
    // The hash must change together with the name: path lookup compares it first, so a stale one
    // would hide the node.
    m_nameHash = uiNameHash(name.c_str());
}

// Counts along the sibling list, so each call costs up to i steps. An index past the end gives
// null, and a negative one gives the first child.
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

// Returns null without an owner scene, which is what creates the text. A null name becomes the
// empty string.
UIText* UINode::addTextChild(const char* name, bool asLast) {
    if (m_owner == nullptr)
        return nullptr;
    UIText* text = m_owner->newText();
    if (text == nullptr)
        return nullptr;
    text->attachTo(this, asLast);
    text->setName(name != nullptr ? name : "");
    return text;
}

UINode* UINode::attachTo(UINode* parent, bool asLast) {
    // Detaching first clears the sibling links, so a node added at the end already has a null next
    // link that closes the list. With a null parent the call amounts to a detach and returns null.
    detach();
    if (parent == nullptr)
        return nullptr;
    UINode* last = parent->m_firstChild;
    // An empty list takes the other branch, where first and last are the same place. The new
    // parent must not lie below this node, or the walks up and down the tree would not end.
    if (asLast && last != nullptr) {
        while (last->m_nextSibling != nullptr)
            last = last->m_nextSibling;
        last->m_nextSibling = this;
        m_prevSibling = last;
    } else {
        m_nextSibling = parent->m_firstChild;
        if (m_nextSibling != nullptr)
            m_nextSibling->m_prevSibling = this;
        parent->m_firstChild = this;
    }
    m_parent = parent;
    return this;
}

// Every link is tested and then cleared, so detaching a node twice does no harm. Its own children
// stay attached to it.
void UINode::detach() {
    if (m_parent != nullptr && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_nextSibling;
    if (m_prevSibling != nullptr)
        m_prevSibling->m_nextSibling = m_nextSibling;
    if (m_nextSibling != nullptr)
        m_nextSibling->m_prevSibling = m_prevSibling;
    m_parent = m_prevSibling = m_nextSibling = nullptr;
}

// Reorders a node under the parent it already has, so sibling must be a child of the same parent.
void UINode::insertAfter(UINode* sibling) {
    if (m_parent == nullptr || sibling == nullptr || sibling == this)
        return;
    // Saved first because detach clears the link.
    UINode* parent = m_parent;
    detach();
    m_parent = parent;
    m_prevSibling = sibling;
    // Read after detach: had this node already followed sibling, the link would still point at
    // this node and the list would loop.
    m_nextSibling = sibling->m_nextSibling;
    if (m_nextSibling != nullptr)
        m_nextSibling->m_prevSibling = this;
    sibling->m_nextSibling = this;
}

bool UINode::hasAncestor(const UINode* node) const {
    // Starts at the parent, so a node is not its own ancestor.
    for (const UINode* up = m_parent; up != nullptr; up = up->m_parent)
        if (up == node)
            return true;
    return false;
}

int32_t UINode::getChildIndex() const {
    // -1 marks a node without a parent; the first child has index 0.
    if (m_parent == nullptr)
        return -1;
    int32_t index = 0;
    for (const UINode* child = m_parent->m_firstChild; child != nullptr && child != this; child = child->m_nextSibling)
        ++index;
    return index;
}

UINode* UINode::findAncestorOfKind(int32_t kind) const {
    for (UINode* up = m_parent; up != nullptr; up = up->m_parent)
        if (up->getKind() == kind)
            return up;
    return nullptr;
}

UINode* UINode::findAncestorNamed(const std::string& name) const {
    for (UINode* up = m_parent; up != nullptr; up = up->m_parent)
        if (up->m_name == name)
            return up;
    return nullptr;
}

void UINode::updateLocalMatrix() {
    // Animation is laid over the stored values: offsets and rotations add, scales multiply. The
    // values from the file stay intact and come back once the animation is neutral.
    const Vector3 p = m_position + m_animOffset;
    const Vector3 r = m_rotation + m_animRotation;
    const Vector3 s(m_scale.getX() * m_animScale.getX(), m_scale.getY() * m_animScale.getY(),
                    m_scale.getZ() * m_animScale.getZ());
    if (testFlags(kFlagPivot)) {
        // T(-pivot) x S x R x T(pivot) x T(p): the pivot point of the node's own space stays where
        // it is while the node turns and scales about it.
        Matrix4 scaleRotation;
        Matrix4::composeScaleEulerTranslation(&scaleRotation, s, r, Vector3(0.0f, 0.0f, 0.0f));
        // With pivot (10,0,0), scale 2 and no position, the moved pivot is -20 and the translation
        // -10, so the point 10 lands on 20 - 10 = 10 again. This branch returns early, so position
        // ratios do not apply to a node with a pivot.
        const Vector3 moved = Matrix4::transform(scaleRotation, m_pivot.negated());
        m_local = scaleRotation;
        m_local.setTranslation(moved + m_pivot + p);
        return;
    }
    Vector3 offset(0.0f, 0.0f, 0.0f);
    // The ratio is a share of the nearest image ancestor's size: 0.5 on an image 200 wide adds
    // 100. Without such an image, or when it reports no size, nothing is added.
    if (m_posRatio.x() != 0.0f || m_posRatio.y() != 0.0f)
        if (UINode* image = findAncestorOfKind(UI_NODE_KIND_IMAGE))
            if (float width = 0.0f, height = 0.0f; image->getPlacementSize(width, height))
                offset = Vector3(width * m_posRatio.x(), height * m_posRatio.y(), 0.0f);
    Matrix4::composeScaleEulerTranslation(&m_local, s, r, p + offset);
}

void UINode::updateWorldMatrix(UINode* node, bool force) {
    // A hidden node is skipped with everything below it, so their world matrices keep the last
    // values unless force is set.
    if (node == nullptr || (!force && !node->isShown()))
        return;
    node->updateLocalMatrix();
    if (node->m_parent == nullptr) {
        node->m_world = node->m_local;
    } else if (node->testFlags(kFlagParentRotCancel)) {
        // Placed at the world position of its origin and scaled by the accumulated scale, without
        // the parent's rotation.
        const Vector3 t = node->m_local.translation();
        Matrix4 origin;
        Matrix4::makeTranslation(&origin, t);
        Matrix4 m;
        // origin holds a translation only, so the rows of m are the parent's axes and its
        // translation is the node's origin in world space.
        Matrix4::multiply(&m, origin, node->m_parent->m_world);
        Matrix4 d = Matrix4::identity();
        for (int row = 0; row < 3; ++row) {
            const Vector4& axis = m.row(row);
            // Only the length of each axis is kept: a parent turned by 90 degrees and scaled by 2
            // contributes the scale 2 and no turn.
            d.at(row, row) = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        }
        d.setTranslation(m.translation());
        Matrix4 local = node->m_local;
        // The position is already contained in d; left in, it would be applied twice.
        local.setTranslation(Vector3(0.0f, 0.0f, 0.0f));
        Matrix4::multiply(&node->m_world, local, d);
    } else {
        Matrix4::multiply(&node->m_world, node->m_local, node->m_parent->m_world);
    }
    for (UINode* child = node->m_firstChild; child != nullptr; child = child->m_nextSibling)
        updateWorldMatrix(child, force);
}

void UINode::updateColor() {
    const ColorRGBA8 tint = getTintColor();
    // Worked out before the visibility test, so a hidden node still has a current colour of its
    // own while its descendants keep their old ones.
    m_effectiveColor = m_parent != nullptr ? ColorRGBA8::modulate(tint, m_parent->m_effectiveColor) : tint;
    if (!isShown())
        return;
    for (UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        child->updateColor();
}

void UINode::updateCull() {
    if (!isShown())
        return;
    // UI_CULL_NONE means inherit. A node without a parent that sets nothing ends with UI_CULL_OFF.
    if (m_cullMode != UI_CULL_NONE)
        m_effectiveCull = m_cullMode;
    else
        m_effectiveCull = m_parent != nullptr ? m_parent->m_effectiveCull : UI_CULL_OFF;
    for (UINode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        child->updateCull();
}

Vector3 UINode::getWorldRotation() const {
    Matrix4 m;
    // Removes the scale first, since the angle formulas hold only for unit axes.
    Matrix4::orthonormalize(&m, m_world);
    // Inverse of Rx x Ry x Rz in the row-vector convention: row 0 = (cy cz, cy sz, -sy).
    const float sy = std::clamp(-m.at(0, 2), -1.0f, 1.0f);
    const float y = std::asin(sy);
    // Near 90 degrees of y, from about 89.2, the x and z turns act about the same axis and cannot
    // be told apart. The whole turn is then given to x and z is 0.
    if (std::fabs(sy) < 0.9999f)
        return Vector3(std::atan2(m.at(1, 2), m.at(2, 2)), y, std::atan2(m.at(0, 1), m.at(0, 0)));
    return Vector3(std::atan2(-m.at(2, 1), m.at(1, 1)), y, 0.0f);
}

Vector3 UINode::getWorldScale() const {
    float lengths[3];
    for (int row = 0; row < 3; ++row) {
        const Vector4& axis = m_world.row(row);
        lengths[row] = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    }
    // Lengths carry no sign, so a mirrored axis reports a positive scale.
    return Vector3(lengths[0], lengths[1], lengths[2]);
}

int32_t UINode::traverse(UITraverser& traverser) {
    const int32_t entered = traverser.enter(this);
    // A stop returns at once without calling leave, here and for every ancestor on the way up.
    // kSkipChildren still gets its leave.
    if (entered == UITraverser::kStop)
        return UITraverser::kStop;
    if (entered != UITraverser::kSkipChildren)
        for (UINode* child = m_firstChild; child != nullptr;) {
            // The next sibling is taken first: a pass may move the child elsewhere.
            UINode* next = child->m_nextSibling;
            if (child->traverse(traverser) == UITraverser::kStop)
                return UITraverser::kStop;
            child = next;
        }
    return traverser.leave(this);
}

// Only the order of the children is reversed; a node is still entered before them and left after
// them.
int32_t UINode::traverseReverse(UITraverser& traverser) {
    const int32_t entered = traverser.enter(this);
    if (entered == UITraverser::kStop)
        return UITraverser::kStop;
    if (entered != UITraverser::kSkipChildren) {
        UINode* last = m_firstChild;
        while (last != nullptr && last->m_nextSibling != nullptr)
            last = last->m_nextSibling;
        // The previous link is read after the visit, so a pass used here must not move the child
        // it is visiting.
        for (UINode* child = last; child != nullptr; child = child->m_prevSibling)
            if (child->traverseReverse(traverser) == UITraverser::kStop)
                return UITraverser::kStop;
    }
    return traverser.leave(this);
}

// Returns the whole flag word after the change, not just the given bits.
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
        // The kind applies to the last component only, so "a/b" with a kind accepts any a. Each
        // further search starts at the first match of the one before and does not go back to try
        // another a.
        node = findInSubtree(node, component, uiNameHash(component.c_str()), slash == nullptr ? kind : -1, true);
        if (node == nullptr || slash == nullptr)
            return node;
        start = slash + 1;
    }
}

UIImage* UINode::findImage(const char* path) {
    // Searched by name alone and converted afterwards, so an earlier node of that name but another
    // kind gives null. UIImage::find passes the kind to the search and would go on past it.
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asImage() : nullptr;
}

UIScrollBar* UINode::findScrollBar(const char* path) {
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asScrollBar() : nullptr;
}

UISelector* UINode::findSelector(const char* path) {
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asSelector() : nullptr;
}

UIText* UINode::findText(const char* path) {
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asText() : nullptr;
}

JText* UINode::findJText(const char* path) {
    // Null at either step, no such node or one that is not a text, ends as null for the caller.
    UIText* text = findText(path);
    return text != nullptr ? text->getJText() : nullptr;
}

UIMenu* UINode::findMenu(const char* path) {
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asMenu() : nullptr;
}

UIAnimCtrl* UINode::findAnimCtrl(const char* path) {
    // The path starts at this node, so a relative name searches its own subtree, while a leading
    // "TOP_ROOT" searches the whole scene.
    UINode* node = findNode(this, path);
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}
