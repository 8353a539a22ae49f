// The node tree of a UI scene: each element of the scene file is a node (named by its "name"
// attribute, else by its element name) with a position and a visible bit; "image" elements are
// image nodes with an image index, "text" elements text nodes with a text. Screens find nodes by
// path ("window/item_image") and set what they show; drawing a node draws it and its children
// while its visible bit is set. The widgets, styles and animations of the UI toolkit grow on this
// tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vxgl/Vector.h"

namespace tinyxml2 {
class XMLElement;
}

class UINode {
public:
    enum Kind : int32_t { KIND_NODE = 0, KIND_IMAGE = 1, KIND_TEXT = 2 };

    explicit UINode(std::string name, Kind kind = KIND_NODE) : m_name(std::move(name)), m_kind(kind) {}
    virtual ~UINode() = default;
    UINode(const UINode&) = delete;
    UINode& operator=(const UINode&) = delete;

    // Builds the node of an element and its children's nodes.
    static std::unique_ptr<UINode> fromElement(const tinyxml2::XMLElement& element);

    const std::string& getName() const { return m_name; }
    Kind getKind() const { return m_kind; }
    void setPosition(const Vector3& position) { m_position = position; }
    const Vector3& getPosition() const { return m_position; }
    void setVisible(bool visible) { m_isVisible = visible; }
    bool isVisible() const { return m_isVisible; }

    UINode* addChild(std::unique_ptr<UINode> child);
    size_t getChildCount() const { return m_children.size(); }
    // The node at a '/'-separated path below this one: each part names a descendant, the first
    // in depth-first order; null when there is none.
    UINode* find(const std::string& path);

private:
    UINode* findDescendant(const std::string& name);

    std::string m_name;
    Kind m_kind;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    bool m_isVisible = true;
    std::vector<std::unique_ptr<UINode>> m_children;
};

class UIImage final : public UINode {
public:
    explicit UIImage(std::string name) : UINode(std::move(name), KIND_IMAGE) {}
    // The picture of the node's sprite sheet; keepSize keeps the node's size instead of the
    // picture's own.
    void setImageIndex(int32_t index, bool keepSize) {
        m_imageIndex = index;
        m_keepSize = keepSize;
    }
    int32_t getImageIndex() const { return m_imageIndex; }

private:
    int32_t m_imageIndex = -1;
    bool m_keepSize = false;
};

class UIText final : public UINode {
public:
    explicit UIText(std::string name) : UINode(std::move(name), KIND_TEXT) {}
    void setText(std::string text) {
        m_text = std::move(text);
        ++m_setCount;
    }
    // The value as "%d", or "%+d" when isSigned.
    void setNumber(int32_t value, bool isSigned);
    const std::string& getText() const { return m_text; }
    // How many times the text was set (screens rewrite texts only when their value changes).
    uint32_t getSetCount() const { return m_setCount; }

private:
    std::string m_text;
    uint32_t m_setCount = 0;
};
