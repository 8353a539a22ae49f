// An image node of a UI scene (element "image"): one picture of an image or image-list style,
// drawn as a plain sprite or as a nine-slice panel whose edges are tiled or stretched, as the
// style's drawing mode says. Its parameters are one record, UINodeParam, which callers read,
// change and hand back through setImageParam; every setter ends there. The record fixes the
// picture, the size (or the size of an image ancestor it follows), a UV offset, scale factors that
// crop and stretch the picture, filtering and addressing, blending, a flick-book timer and the
// drop shadow and outline handed to the primitive. The texture comes from the style and is held
// through a UITextureRef, replaced only when the style names another file or index.
//
// Beside the record the node keeps the placement the field minimap drives by code: where the
// picture's corner sits relative to the node, a source rectangle that replaces the style's and a
// scroll offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/nodes/ColorRGBA8.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UITextureRef.h"

namespace ambrix {
class AXPrimBase2D;
class AXPrimSprite2D;
class AXPrim9Wrap2D;
class AXPrim9Stretch2D;
} // namespace ambrix

class UIStyleImageInterface;

// The image parameter record (copied by value).
struct UINodeParam {
    // Negative: the texture's width or height.
    float sizeW = 100.0f;
    float sizeH = 100.0f;
    bool parentSizeCopyW = false;
    bool parentSizeCopyH = false;
    float sizeCopyOffsetW = 0.0f;
    float sizeCopyOffsetH = 0.0f;
    Vector4 uvOffset{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t imageNo = 0;
    // Above 0 the image number advances every flickTime seconds.
    float flickTime = 0.0f;
    float flickTimer = 0.0f;
    bool dropShadow = false;
    float boldSize = 0.0f;
    ColorRGBA8 boldColor{0, 0, 0, 255};
    bool maskFlag = false;
    // 0 takes the style's blend kind, so "non" cannot override a blending style.
    int32_t blendKind = UI_BLEND_NON;
    bool minLinear = false;
    bool magLinear = false;
    int32_t clampU = 1;
    int32_t clampV = 1;
    std::string shader;
    float scaleW = 1.0f;
    float scaleH = 1.0f;
    float scaleTexW = 1.0f;
    float scaleTexH = 1.0f;
    // Crop from the left (top) edge: UV and position move by (1 - factor) of the UV size.
    float scaleTexWRev = 1.0f;
    float scaleTexHRev = 1.0f;
    const UIStyleImageInterface* style = nullptr;

    // Reads the record's attributes; templateCopy keeps the sizes, filtering and addressing a
    // template gave instead of taking the style's.
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element, bool templateCopy);
};

class UIImage final : public UINode {
public:
    // Texture address modes as the sampler word's two-bit codes number them (0 wrap, 1 clamp,
    // 2 mirror, 3 border). The image record's clamp fields hold such a code, which the primitive
    // writes into the sampler word as it stands.
    static constexpr int32_t kAddressWrap = 0;
    static constexpr int32_t kAddressClamp = 1;
    static constexpr int32_t kAddressBorder = 3;
    // The node flag set once the node holds a texture.
    static constexpr uint32_t kFlagTextureHeld = 0x40000;
    // The style images fall back to when their own cannot be found.
    static constexpr const char* kDefaultStyle = "default_image";

    explicit UIImage(UINodeScene* owner);
    ~UIImage() override;

    int32_t getKind() const override { return UI_NODE_KIND_IMAGE; }
    UIImage* asImage() override { return this; }
    bool getPlacementSize(float& width, float& height) const override {
        width = getWidth();
        height = getHeight();
        return true;
    }
    void copyFrom(const UINode& source) override;
    void cloneFrom(const UINode& source) override;
    void update(float dt) override;
    void draw(UIRendererBase& renderer) override;
    void updateDirtyPrim() override { rebuildPrimitive(); }
    void freeRenderMemory() override;
    void updateLocalMatrix() override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;
    int32_t getBlendKind() const override { return m_param.blendKind; }

    // ---- the record ----
    const UINodeParam& getNodeParam() const { return m_param; }
    // Takes the record, the texture its style names, the size sources it asks for and the
    // margins of a nine-slice image; the primitive is rebuilt at the next update.
    void setImageParam(const UINodeParam& param);
    // With resize the size becomes the style's UV size of that image. The number is not checked
    // here: the style answers image 0 for a number outside it.
    void setImageIndex(int32_t index, bool resize);
    int32_t getImageIndex() const { return m_param.imageNo; }
    // Whether the last setImageIndex kept the size.
    bool keepsSize() const { return m_keepSize; }
    void setUVOffset(float x, float y, float w, float h);
    void setUvOffset(const Vector4& offset) { setUVOffset(offset[0], offset[1], offset[2], offset[3]); }
    const Vector4& getUvOffset() const { return m_param.uvOffset; }
    // Raised to the image's edge margins.
    void setWidth(float w);
    void setHeight(float h);
    float getMinWidth() const;
    float getMinHeight() const;
    float getWidth() const { return m_param.sizeW; }
    float getHeight() const { return m_param.sizeH; }
    void setSize(float width, float height);
    void setScaleW(float factor);
    void setScaleH(float factor);
    void setScaleTexW(float factor);
    void setScaleTexH(float factor);
    void setScaleTexWRev(float factor);
    void setScaleTexHRev(float factor);
    float getScaleWidth() const { return m_param.scaleW; }
    float getScaleHeight() const { return m_param.scaleH; }
    float getScaleTexWidth() const { return m_param.scaleTexW; }
    float getScaleTexHeight() const { return m_param.scaleTexH; }
    float getScaleTexWidthRev() const { return m_param.scaleTexWRev; }
    float getScaleTexHeightRev() const { return m_param.scaleTexHRev; }
    // The names animations use.
    void setScaleWidth(float factor) { setScaleW(factor); }
    void setScaleHeight(float factor) { setScaleH(factor); }
    void setScaleTexWidth(float factor) { setScaleTexW(factor); }
    void setScaleTexHeight(float factor) { setScaleTexH(factor); }
    void setScaleTexWidthRev(float factor) { setScaleTexWRev(factor); }
    void setScaleTexHeightRev(float factor) { setScaleTexHRev(factor); }
    // The size a following child takes from this image.
    float getFollowWidth() const { return (m_param.sizeW + m_param.uvOffset[2]) * m_param.scaleW; }
    float getFollowHeight() const { return (m_param.sizeH + m_param.uvOffset[3]) * m_param.scaleH; }
    const UITextureRef& getTextureRef() const { return m_texture; }
    const UIStyleImageInterface* getStyle() const { return m_param.style; }

    // ---- placement driven by code ----
    const Vector2& getImageOffset() const { return m_imageOffset; }
    void setImageOffset(const Vector2& offset);
    // Moves the picture so that the node's position is its centre.
    void centreImage() { setImageOffset(Vector2(-m_param.sizeW * 0.5f, -m_param.sizeH * 0.5f)); }
    // Left, top, right, bottom in texels; all 0: the style's rectangle.
    const Vector4& getSourceRect() const { return m_sourceRect; }
    void setSourceRect(const Vector4& rect);
    const Vector2& getScrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(const Vector2& offset) { m_scrollOffset = offset; }
    // Address modes (kAddressWrap, kAddressClamp, kAddressBorder), stored in the image record.
    int32_t getAddressU() const { return m_addressU; }
    int32_t getAddressV() const { return m_addressV; }
    void setAddressModes(int32_t u, int32_t v);

    // ---- drawing ----
    // The primitive the last rebuild made (null before, or after freeRenderMemory).
    ambrix::AXPrimBase2D* getPrimitive() const;
    bool isPrimitiveDirty() const { return m_dirty; }
    // Primitives handed to the graphics context since construction.
    uint32_t getDrawCount() const { return m_drawCount; }
    // Rebuilds the primitive when the record changed and the texture is there.
    void rebuildPrimitive();
    // Copies the followed sizes after the local matrix is built.
    void followParentSize();

    // The image node at a path below from; null when there is none.
    static UIImage* find(UINode* from, const char* path);

private:
    // The tests' reader of the private state (tests/support/ui).
    friend struct UIToolkitProbe;
    void freePrimitives();
    void logMissingStyleOnce();

    bool m_dirty = false;
    std::unique_ptr<ambrix::AXPrimSprite2D> m_sprite;
    std::unique_ptr<ambrix::AXPrim9Wrap2D> m_wrap;
    std::unique_ptr<ambrix::AXPrim9Stretch2D> m_stretch;
    UITextureRef m_texture;
    UIImage* m_widthSource = nullptr;
    UIImage* m_heightSource = nullptr;
    UINodeParam m_param;
    bool m_keepSize = false;
    bool m_missingStyleLogged = false;
    uint32_t m_drawCount = 0;
    Vector2 m_imageOffset{0.0f, 0.0f};
    Vector4 m_sourceRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 m_scrollOffset{0.0f, 0.0f};
    int32_t m_addressU = kAddressClamp;
    int32_t m_addressV = kAddressClamp;
};
