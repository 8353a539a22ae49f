// An image node of a UI scene (element "image"): which picture of its sprite sheet it shows, its
// size ("size" = "w,h"), the offset of the picture from the node, the part of the picture it
// shows (its source rectangle and scroll offset) and how texture coordinates outside 0..1 are
// addressed. Drawing the picture is the node renderers' work.
#pragma once

#include <cstdint>

#include "ui/UINode.h"

class UIImage final : public UINode {
public:
    explicit UIImage(UIDataBase* owner) : UINode(owner) {}

    // Texture address modes (as the graphics device numbers them: 1 wrap, 2 mirror, 3 clamp).
    static constexpr int32_t kAddressClamp = 3;

    int32_t getKind() const override { return UI_NODE_KIND_IMAGE; }
    UIImage* asImage() override { return this; }
    void copyFrom(const UINode& source) override;
    void loadXml(UIDataBase& scene, const tinyxml2::XMLElement& element) override;

    // keepSize keeps the node's size instead of taking the picture's own.
    void setImageIndex(int32_t index, bool keepSize) {
        m_imageIndex = index;
        m_keepSize = keepSize;
    }
    int32_t getImageIndex() const { return m_imageIndex; }
    bool keepsSize() const { return m_keepSize; }

    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    void setSize(float width, float height) {
        m_width = width;
        m_height = height;
    }
    // Where the picture's corner sits relative to the node's position.
    const Vector2& getImageOffset() const { return m_imageOffset; }
    void setImageOffset(const Vector2& offset) { m_imageOffset = offset; }
    // Moves the picture so that the node's position is its centre.
    void centreImage() { m_imageOffset = Vector2(-m_width * 0.5f, -m_height * 0.5f); }
    // Left, top, right, bottom in picture pixels; all 0: the whole picture.
    const Vector4& getSourceRect() const { return m_sourceRect; }
    void setSourceRect(const Vector4& rect) { m_sourceRect = rect; }
    const Vector2& getScrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(const Vector2& offset) { m_scrollOffset = offset; }
    int32_t getAddressU() const { return m_addressU; }
    int32_t getAddressV() const { return m_addressV; }
    void setAddressModes(int32_t u, int32_t v) {
        m_addressU = u;
        m_addressV = v;
    }

    // The image node at a path below from; null when there is none.
    static UIImage* find(UINode* from, const char* path);

private:
    int32_t m_imageIndex = -1;
    bool m_keepSize = false;
    float m_width = 0.0f;
    float m_height = 0.0f;
    Vector2 m_imageOffset{0.0f, 0.0f};
    Vector4 m_sourceRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 m_scrollOffset{0.0f, 0.0f};
    int32_t m_addressU = 1;
    int32_t m_addressV = 1;
};
