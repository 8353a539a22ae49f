// A node of a UI scene (UIDataBase): a named element of a first-child / next-sibling tree with a
// position and a flag word. Node kinds (text, menu, menu item, animation controller) derive from
// it and override the per-frame steps; screens reach nodes by slash-separated paths.
//
// Scale, masks and the world matrices of the drawing walk are left to the node renderers; a node
// here carries what placing, turning, tinting, finding, showing and cloning need.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Vector.h"

namespace tinyxml2 {
class XMLElement;
}

class UIDataBase;
class UIText;
class UIMenu;
class UIMenuItem;
class UIAnimCtrl;

// Node kinds: the index of a kind in the element-name table of UI scene files.
enum UINodeKind : int32_t {
    UI_NODE_KIND_NODE = 0,
    UI_NODE_KIND_TEXT = 1,
    UI_NODE_KIND_IMAGE = 2,
    UI_NODE_KIND_MENU = 3,
    UI_NODE_KIND_MENU_ITEM = 4,
    UI_NODE_KIND_ANIM_CTRL = 5,
    UI_NODE_KIND_COUNT = 16,
};

// The kind of an element name (exact, case-sensitive); -1 for any other name.
int32_t uiNodeKindFromName(const char* name);
// 32-bit FNV-1a over the bytes taken as signed values.
int32_t uiNameHash(const char* text);
// A UI file's bool: "false" in any case is false, any other text true; absent: fallback.
bool uiReadBool(const tinyxml2::XMLElement& element, const char* name, bool fallback);
// "%f,%f,%f"; components that do not parse keep the fallback's.
Vector3 uiReadVector(const tinyxml2::XMLElement& element, const char* name, const Vector3& fallback);

class UINode {
public:
    static constexpr uint32_t kFlagVisible = 0x1;
    static constexpr uint32_t kFlagAnimate = 0x2;
    static constexpr uint32_t kFlagInput = 0x4;
    static constexpr uint32_t kFlagMarkedForDelete = 0x1000;
    static constexpr uint32_t kFlagTemplateCopy = 0x4000;
    static constexpr uint32_t kFlagCloneTreeRefused = 0x8000;
    static constexpr uint32_t kFlagCloneChildrenRefused = 0x10000;
    static constexpr uint32_t kFlagInsideWidgetTemplate = 0x20000;

    explicit UINode(UIDataBase* owner);
    virtual ~UINode() = default;
    UINode(const UINode&) = delete;
    UINode& operator=(const UINode&) = delete;

    virtual void update(float dt) {}
    virtual void handleInput(float dt) {}
    virtual int32_t getKind() const { return UI_NODE_KIND_NODE; }
    virtual UIText* asText() { return nullptr; }
    virtual UIMenu* asMenu() { return nullptr; }
    virtual UIMenuItem* asMenuItem() { return nullptr; }
    virtual UIAnimCtrl* asAnimCtrl() { return nullptr; }
    // The common parameters: placement, name, flags, user value. Kinds add their own.
    virtual void copyFrom(const UINode& source);
    // Called on the copy of source once its children are cloned below it.
    virtual void cloneFrom(const UINode& source) { copyFrom(source); }
    // Reads the common attributes and builds the child nodes of the element.
    virtual void loadXml(UIDataBase& scene, const tinyxml2::XMLElement& element);

    void setName(const std::string& name);
    const std::string& getName() const { return m_name; }
    int32_t getNameHash() const { return m_nameHash; }

    UINode* getParent() const { return m_parent; }
    UINode* getFirstChild() const { return m_firstChild; }
    UINode* getNextSibling() const { return m_nextSibling; }
    UINode* getPrevSibling() const { return m_prevSibling; }
    // The i-th child; i of 0 or less answers the first; null past the end.
    UINode* getChild(int32_t i) const;
    int32_t getChildCount() const;
    UIDataBase* getScene() const { return m_owner; }
    // Unlinks the node, then makes it the first or last child of parent (null: stays detached).
    UINode* attachTo(UINode* parent, bool asLast);
    // Unlinks the node from its parent and siblings; it keeps its children.
    void detach();
    // Moves the node right after sibling, which has the same parent.
    void insertAfter(UINode* sibling);
    bool hasAncestor(const UINode* node) const;

    uint32_t setFlags(uint32_t bits, bool on);
    bool testFlags(uint32_t bits) const { return (m_flags & bits) != 0; }
    uint32_t getFlags() const { return m_flags; }
    void setVisible(bool visible) { setFlags(kFlagVisible, visible); }
    bool isVisible() const { return testFlags(kFlagVisible); }
    bool isShown() const { return isVisible(); }
    void setAnimateEnabled(bool on) { setFlags(kFlagAnimate, on); }
    void setInputEnabled(bool on) { setFlags(kFlagInput, on); }
    void setUserValue(int32_t value) { m_userValue = value; }
    int32_t getUserValue() const { return m_userValue; }

    const Vector3& getPosition() const { return m_position; }
    void setPosition(const Vector3& position) { m_position = position; }
    // The node's colour multiplier, 0xRRGGBBAA; opaque white until set.
    uint32_t getColour() const { return m_colour; }
    void setColour(uint32_t rgba) { m_colour = rgba; }
    // Replaces channel i (0 red .. 3 alpha) of the colour; other channels outside 0..3 are ignored.
    void setColourChannel(int32_t i, uint8_t value);
    // The node's float colour vector, (1, 1, 1, 1) until set; component i outside 0..3 is ignored.
    const Vector4& getColourVector() const { return m_colourVector; }
    void setColourVectorComponent(int32_t i, float value);
    // Rotation about the screen's z axis, in radians.
    float getRotationZ() const { return m_rotationZ; }
    void setRotationZ(float radians) { m_rotationZ = radians; }

    // Path lookup from `from`: each "/"-separated component matches the node where its step
    // starts or any node below it (pre-order); ".", "..", "ROOT" and "TOP_ROOT" are special at the
    // start of a step; "*" matches any node. kind filters the last component (-1: any).
    static UINode* findNode(UINode* from, const char* path, int32_t kind = -1);
    UIText* findText(const char* path);
    UIMenu* findMenu(const char* path);
    UIAnimCtrl* findAnimCtrl(const char* path);

private:
    UINode* m_parent = nullptr;
    UINode* m_firstChild = nullptr;
    UINode* m_prevSibling = nullptr;
    UINode* m_nextSibling = nullptr;
    UIDataBase* m_owner;
    std::string m_name = "none";
    int32_t m_nameHash = 0;
    uint32_t m_flags = kFlagVisible | kFlagAnimate | kFlagInput;
    int32_t m_userValue = 0;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    uint32_t m_colour = 0xFFFFFFFFu;
    Vector4 m_colourVector{1.0f, 1.0f, 1.0f, 1.0f};
    float m_rotationZ = 0.0f;
};
