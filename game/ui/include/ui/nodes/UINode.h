// A node of a UI scene (UIDataBase, which the node knows as the UINodeScene it is handed): a
// named element of a first-child / next-sibling tree with a position, rotation and scale (each
// with an animation part), a tint, a visibility and behaviour flag word and mask modes for masked
// drawing. Node kinds (text, image, menu, ...) derive from it and override the per-frame steps;
// screens reach nodes by slash-separated paths and the scene walks subtrees with traversers
// (UITraverser).
//
// Each render the scene brings the world matrices, effective colours and cull modes up to date
// from the root; a node that is not shown keeps its subtree's old values.
#pragma once

#include <cstdint>
#include <string>

#include "ui/nodes/ColorRGBA8.h"
#include "ui/nodes/UIFileVocabulary.h"
#include "ui/nodes/UINodeScene.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace tinyxml2 {
class XMLElement;
}

class UITraverser;
class UIRendererBase;
class UIImage;
class UIText;
class JText;
class UIMenu;
class UIMenuItem;
class UIAnimCtrl;
class UIModel;
class UIModelNode;
class UIScrollBar;
class UIFeed;
class UISelector;
class UIFan;
class UISprite;
class UIQuads;
class UILines;
class UITextSlider;

class UINode {
public:
    static constexpr uint32_t kFlagVisible = 0x1;
    static constexpr uint32_t kFlagAnimate = 0x2;
    static constexpr uint32_t kFlagInput = 0x4;
    static constexpr uint32_t kFlagViewerVisible = 0x8;
    static constexpr uint32_t kFlagParentRotCancel = 0x10;
    static constexpr uint32_t kFlagPivot = 0x20;
    static constexpr uint32_t kFlagAlphaMaskedProperly = 0x40;
    static constexpr uint32_t kFlagMarkedForDelete = 0x1000;
    static constexpr uint32_t kFlagTemplateCopy = 0x4000;
    static constexpr uint32_t kFlagCloneTreeRefused = 0x8000;
    static constexpr uint32_t kFlagCloneChildrenRefused = 0x10000;
    static constexpr uint32_t kFlagInsideWidgetTemplate = 0x20000;

    explicit UINode(UINodeScene* owner);
    virtual ~UINode() = default;
    UINode(const UINode&) = delete;
    UINode& operator=(const UINode&) = delete;

    // ---- what the kinds override ----
    // The common parameters: placement, name, flags, colour, user value, ratio, cull, pivot and
    // masks (not the links, the animation parts, the child template or the owner).
    virtual void copyFrom(const UINode& source);
    virtual void update(float dt) {}
    virtual void handleInput(float dt) {}
    // Draws the node with the renderer's context (its forced blend word, when not 0, in place of
    // the node's own). A plain node draws nothing.
    virtual void draw(UIRendererBase& renderer) {}
    // Rebuilds the node's primitive after its parameters changed.
    virtual void updateDirtyPrim() {}
    // Frees the node's render resources (they are rebuilt when next drawn).
    virtual void freeRenderMemory() {}
    virtual int32_t getKind() const { return UI_NODE_KIND_NODE; }
    // The size children placed by a ratio of it take (an image's width and height); false for a
    // node of no size.
    virtual bool getPlacementSize(float& width, float& height) const { return false; }
    virtual UIImage* asImage() { return nullptr; }
    virtual UIText* asText() { return nullptr; }
    virtual UIMenu* asMenu() { return nullptr; }
    virtual UIMenuItem* asMenuItem() { return nullptr; }
    virtual UIAnimCtrl* asAnimCtrl() { return nullptr; }
    virtual UIModel* asModel() { return nullptr; }
    virtual UIModelNode* asModelNode() { return nullptr; }
    virtual UIScrollBar* asScrollBar() { return nullptr; }
    virtual UIFeed* asFeed() { return nullptr; }
    virtual UISelector* asSelector() { return nullptr; }
    virtual UIFan* asFan() { return nullptr; }
    virtual UISprite* asSprite() { return nullptr; }
    virtual UIQuads* asQuads() { return nullptr; }
    virtual UILines* asLines() { return nullptr; }
    virtual UITextSlider* asTextSlider() { return nullptr; }
    // Called on the copy of source once its children are cloned below it.
    virtual void cloneFrom(const UINode& source) { copyFrom(source); }
    // Builds the local matrix from the transform values (see the source for the two forms).
    virtual void updateLocalMatrix();
    // Reads the common attributes and builds the child nodes of the element.
    virtual void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element);
    // The kind names of the subtree, children indented by two spaces.
    virtual std::string dump(int32_t indent) const;
    virtual int32_t getBlendKind() const { return UI_BLEND_NON; }

    // ---- names and links ----
    void setName(const std::string& name);
    const std::string& getName() const { return m_name; }
    int32_t getNameHash() const { return m_nameHash; }

    UINode* getParent() const { return m_parent; }
    UINode* getFirstChild() const { return m_firstChild; }
    UINode* childrenBegin() const { return m_firstChild; }
    UINode* getNextSibling() const { return m_nextSibling; }
    UINode* getPrevSibling() const { return m_prevSibling; }
    // The i-th child; i of 0 or less answers the first; null past the end.
    UINode* getChild(int32_t i) const;
    int32_t getChildCount() const;
    // The node's place among its parent's children; -1 without a parent.
    int32_t getChildIndex() const;
    // The scene the node belongs to, as the code above the nodes uses it; null without one.
    UIDataBase* getScene() const { return m_owner != nullptr ? m_owner->getDataBase() : nullptr; }
    // The same scene as the nodes load and build through it.
    UINodeScene* getNodeScene() const { return m_owner; }
    // Unlinks the node, then makes it the first or last child of parent (null: stays detached).
    UINode* attachTo(UINode* parent, bool asLast);
    // A new text node of this node's scene linked under it (its last child when asLast, else its
    // first) and named; null when the node belongs to no scene.
    UIText* addTextChild(const char* name, bool asLast);
    // Unlinks the node from its parent and siblings; it keeps its children.
    void detach();
    // Moves the node right after sibling, which has the same parent.
    void insertAfter(UINode* sibling);
    // These walk from the parent upwards; the node itself is not considered.
    bool hasAncestor(const UINode* node) const;
    UINode* findAncestorOfKind(int32_t kind) const;
    UINode* findAncestorNamed(const std::string& name) const;

    // ---- flags ----
    uint32_t setFlags(uint32_t bits, bool on);
    bool testFlags(uint32_t bits) const { return (m_flags & bits) != 0; }
    uint32_t getFlags() const { return m_flags; }
    void setVisible(bool visible) { setFlags(kFlagVisible, visible); }
    bool isVisible() const { return testFlags(kFlagVisible); }
    // Visible and not made transparent by its own colour; walks skip the subtree of a node that
    // is not shown.
    bool isShown() const { return isVisible() && m_ownColor.a != 0; }
    void setAnimateEnabled(bool on) { setFlags(kFlagAnimate, on); }
    bool isAnimateEnabled() const { return testFlags(kFlagAnimate); }
    void setInputEnabled(bool on) { setFlags(kFlagInput, on); }
    bool isInputEnabled() const { return testFlags(kFlagInput); }
    void setUserValue(int32_t value) { m_userValue = value; }
    int32_t getUserValue() const { return m_userValue; }
    int32_t getAlphaMask() const { return m_alphaMask; }
    int32_t getStencilMask() const { return m_stencilMask; }
    void setAlphaMask(int32_t mode) { m_alphaMask = mode; }
    void setStencilMask(int32_t mode) { m_stencilMask = mode; }

    // ---- transform ----
    Vector3& position() { return m_position; }
    const Vector3& getPosition() const { return m_position; }
    void setPosition(const Vector3& position) { m_position = position; }
    // Euler angles x, y, z in radians.
    Vector3& rotation() { return m_rotation; }
    const Vector3& getRotation() const { return m_rotation; }
    void setRotation(const Vector3& radians) { m_rotation = radians; }
    // Rotation about the screen's z axis, in radians.
    float getRotationZ() const { return m_rotation.getZ(); }
    void setRotationZ(float radians) { m_rotation.z() = radians; }
    const Vector3& getScale() const { return m_scale; }
    void setScale(const Vector3& scale) { m_scale = scale; }
    // Written by animations: added to position and rotation, multiplied into scale.
    const Vector3& getAnimOffset() const { return m_animOffset; }
    void setAnimOffset(const Vector3& offset) { m_animOffset = offset; }
    const Vector3& getAnimRotation() const { return m_animRotation; }
    void setAnimRotation(const Vector3& radians) { m_animRotation = radians; }
    const Vector3& getAnimScale() const { return m_animScale; }
    void setAnimScale(const Vector3& scale) { m_animScale = scale; }
    // Fraction of the nearest image ancestor's size added to the position.
    const Vector2& getPosRatio() const { return m_posRatio; }
    void setPosRatio(const Vector2& ratio) { m_posRatio = ratio; }
    const Vector3& getPivot() const { return m_pivot; }
    void setPivot(const Vector3& pivot) { m_pivot = pivot; }
    int32_t getCullMode() const { return m_cullMode; }
    void setCullMode(int32_t mode) { m_cullMode = mode; }
    int32_t getEffectiveCullMode() const { return m_effectiveCull; }
    const Matrix4& getLocalMatrix() const { return m_local; }
    const Matrix4& getWorldMatrix() const { return m_world; }
    Vector3 getWorldPosition() const { return m_world.translation(); }
    // Euler angles of the orthonormalised world matrix.
    Vector3 getWorldRotation() const;
    // Lengths of the world matrix's first three rows.
    Vector3 getWorldScale() const;

    // ---- colour ----
    const ColorRGBA8& getColor() const { return m_ownColor; }
    void setColor(const ColorRGBA8& color) { m_ownColor = color; }
    const ColorRGBA8& getAnimColor() const { return m_animColor; }
    void setAnimColor(const ColorRGBA8& color) { m_animColor = color; }
    // Own colour x animation colour x the parent's effective colour, from the last updateColor.
    const ColorRGBA8& getEffectiveColor() const { return m_effectiveColor; }
    // Own colour x animation colour.
    ColorRGBA8 getTintColor() const { return ColorRGBA8::modulate(m_ownColor, m_animColor); }
    // The own colour as 0xRRGGBBAA.
    uint32_t getColour() const;
    void setColour(uint32_t rgba);
    // Replaces channel i (0 red .. 3 alpha) of the own colour; i outside 0..3 is ignored.
    void setColourChannel(int32_t i, uint8_t value);

    // ---- per-render updates ----
    // The subtree's world matrices (nodes not shown keep theirs unless forced).
    static void updateWorldMatrix(UINode* node, bool force);
    void updateColor();
    void updateCull();

    // ---- walks ----
    // enter answers 0 (children), 1 (skip them) or 2 (stop); leave runs unless the walk stopped.
    int32_t traverse(UITraverser& traverser);
    int32_t traverseReverse(UITraverser& traverser);

    // ---- lookup ----
    // Path lookup from `from`: each "/"-separated component matches the node where its step
    // starts or any node below it (pre-order); ".", "..", "ROOT" and "TOP_ROOT" are special at the
    // start of a step; "*" matches any node. kind filters the last component (-1: any).
    static UINode* findNode(UINode* from, const char* path, int32_t kind = -1);
    UIImage* findImage(const char* path);
    UIText* findText(const char* path);
    // The rich text of the text node at path.
    JText* findJText(const char* path);
    UIMenu* findMenu(const char* path);
    UIAnimCtrl* findAnimCtrl(const char* path);
    UIScrollBar* findScrollBar(const char* path);
    UISelector* findSelector(const char* path);

    // ---- templates ----
    // Copies the node at path from root when it is of this node's kind (and marks the copy).
    void copyTemplate(UINode* root, const char* path);
    UINode* getChildTemplate() const { return m_childTemplate; }

protected:
    // Kinds that place themselves on something else (a bone) replace the built local matrix.
    void setLocalMatrix(const Matrix4& local) { m_local = local; }

private:
    UINode* m_parent = nullptr;
    UINode* m_firstChild = nullptr;
    UINode* m_prevSibling = nullptr;
    UINode* m_nextSibling = nullptr;
    Matrix4 m_local = Matrix4::identity();
    Matrix4 m_world = Matrix4::identity();
    UINodeScene* m_owner;
    std::string m_name = "none";
    int32_t m_nameHash = 0;
    uint32_t m_flags = kFlagVisible | kFlagAnimate | kFlagInput;
    int32_t m_userValue = 0;
    ColorRGBA8 m_effectiveColor;
    ColorRGBA8 m_ownColor;
    ColorRGBA8 m_animColor;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_rotation{0.0f, 0.0f, 0.0f};
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    Vector3 m_animOffset{0.0f, 0.0f, 0.0f};
    Vector3 m_animRotation{0.0f, 0.0f, 0.0f};
    Vector3 m_animScale{1.0f, 1.0f, 1.0f};
    int32_t m_cullMode = UI_CULL_NONE;
    int32_t m_effectiveCull = UI_CULL_OFF;
    UINode* m_childTemplate = nullptr;
    Vector2 m_posRatio{0.0f, 0.0f};
    Vector3 m_pivot{0.0f, 0.0f, 0.0f};
    int32_t m_alphaMask = UI_MASK_NONE;
    int32_t m_stencilMask = UI_MASK_NONE;
};
