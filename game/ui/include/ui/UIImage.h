// An image node of a UI scene (element "image"): which picture of its sprite sheet it shows, its
// size ("size" = "w,h"), the offset of the picture from the node, the part of the picture it
// shows (its source rectangle and scroll offset) and how texture coordinates outside 0..1 are
// addressed. Drawing the picture is the node renderers' work.
#pragma once

#include <cstdint>

#include "ui/UINode.h"

class UIStyleImageInterface;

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

    // Written by animations: an offset (u, v, w, h) added to the texture coordinates, and factors
    // on the node's size, on the texture size it shows and on that size counted from the far edge.
    const Vector4& getUvOffset() const { return m_uvOffset; }
    void setUvOffset(const Vector4& offset) { m_uvOffset = offset; }
    float getScaleWidth() const { return m_scaleWidth; }
    void setScaleWidth(float factor) { m_scaleWidth = factor; }
    float getScaleHeight() const { return m_scaleHeight; }
    void setScaleHeight(float factor) { m_scaleHeight = factor; }
    float getScaleTexWidth() const { return m_scaleTexWidth; }
    void setScaleTexWidth(float factor) { m_scaleTexWidth = factor; }
    float getScaleTexHeight() const { return m_scaleTexHeight; }
    void setScaleTexHeight(float factor) { m_scaleTexHeight = factor; }
    float getScaleTexWidthRev() const { return m_scaleTexWidthRev; }
    void setScaleTexWidthRev(float factor) { m_scaleTexWidthRev = factor; }
    float getScaleTexHeightRev() const { return m_scaleTexHeightRev; }
    void setScaleTexHeightRev(float factor) { m_scaleTexHeightRev = factor; }

    // The image style the node draws with ("style": an image style, else an image-list style of
    // that name, else "default_image"); null when none of them exists.
    const UIStyleImageInterface* getStyle() const { return m_style; }
    void setStyle(const UIStyleImageInterface* style) { m_style = style; }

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
    Vector4 m_uvOffset{0.0f, 0.0f, 0.0f, 0.0f};
    float m_scaleWidth = 1.0f;
    float m_scaleHeight = 1.0f;
    float m_scaleTexWidth = 1.0f;
    float m_scaleTexHeight = 1.0f;
    float m_scaleTexWidthRev = 1.0f;
    float m_scaleTexHeightRev = 1.0f;
    const UIStyleImageInterface* m_style = nullptr;
};
