// Image nodes: the parameter record, the texture, the primitive by drawing mode, flick-books and
// sizes that follow an image ancestor.
#include "ui/nodes/UIImage.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>

#include "ambrix/layout/AXPrim9Slice2D.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/scene/UIStyleTable.h"
#include "vxgl/system/Log.h"

namespace {

// Drawing modes of image styles (any other draws stretched).
constexpr int32_t kModeSprite = 0;
// Both panel modes share the nine-slice branch of rebuildPrimitive. This one also needs a build()
// call once its sizes are set.
constexpr int32_t kModeWrap = 1;

// "a,b[,c[,d]]": components that do not parse keep the fallback's.
Vector4 readFloats(const tinyxml2::XMLElement& element, const char* name, const Vector4& fallback) {
    const char* text = element.Attribute(name);
    if (text == nullptr)
        return fallback;
    // sscanf stops at the first component it cannot read, so later ones keep the fallback too:
    // "5,x,7" over (1,2,3,4) gives (5,2,3,4).
    float v[4] = {fallback[0], fallback[1], fallback[2], fallback[3]};
    std::sscanf(text, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
    return Vector4(v[0], v[1], v[2], v[3]);
}

// Turns a blend kind back into its file word, so that loadXml can pass the current kind through
// uiBlendKindFromName when the attribute is absent.
const char* blendName(int32_t kind) {
    switch (kind) {
    case UI_BLEND_NON:
        return "non";
    case UI_BLEND_ADD:
        return "add";
    case UI_BLEND_SUB:
        return "sub";
    default:
        return "ave";
    }
}


} // namespace

// ---- the record ----

void UINodeParam::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element, bool templateCopy) {
    // Single-image styles are searched before list styles. A name found in neither leaves style
    // null and the default style takes over below; with no attribute, a style copied from a
    // template stays.
    if (const char* name = element.Attribute("style")) {
        style = scene.findImageStyle(name);
        if (style == nullptr)
            style = scene.findImageListStyle(name);
    }
    if (style == nullptr)
        style = scene.findImageStyle(UIImage::kDefaultStyle);
    imageNo = element.IntAttribute("image_no", imageNo);
    // getLastIndex() is itself a usable number: with a last index of 3, image 3 stays and image 4
    // falls back to 0.
    if (style != nullptr && imageNo > style->getLastIndex())
        imageNo = 0;
    // A fresh node starts at the size of its style cell. A template copy already carries the size
    // of its template, which must not be overwritten here.
    if (!templateCopy && style != nullptr) {
        const Vector4 uv = style->getUvwh(imageNo);
        sizeW = uv[2];
        sizeH = uv[3];
    }
    sizeW = element.FloatAttribute("size_w", sizeW);
    sizeH = element.FloatAttribute("size_h", sizeH);
    parentSizeCopyW = uiReadBool(element, "parent_size_copy_w", parentSizeCopyW);
    parentSizeCopyH = uiReadBool(element, "parent_size_copy_h", parentSizeCopyH);
    sizeCopyOffsetW = element.FloatAttribute("size_copy_w_offset", sizeCopyOffsetW);
    sizeCopyOffsetH = element.FloatAttribute("size_copy_h_offset", sizeCopyOffsetH);
    // The combined form is read after the separate attributes and takes them as its fallback, so
    // it wins for the components it gives: size_copy_w_offset="4" with size_copy_wh_offset="6"
    // ends as 6, and the height offset stays.
    const Vector4 offsets = readFloats(element, "size_copy_wh_offset", Vector4(sizeCopyOffsetW, sizeCopyOffsetH, 0.0f, 0.0f));
    sizeCopyOffsetW = offsets[0];
    sizeCopyOffsetH = offsets[1];
    const Vector4 size = readFloats(element, "size_wh", Vector4(sizeW, sizeH, 0.0f, 0.0f));
    sizeW = size[0];
    sizeH = size[1];
    uvOffset = readFloats(element, "offset_uvwh", uvOffset);
    flickTime = element.FloatAttribute("flick_time", flickTime);
    dropShadow = uiReadBool(element, "drop_shadow", dropShadow);
    maskFlag = uiReadBool(element, "mask_flag", maskFlag);
    // Sampler settings follow the same rule as the size: the style supplies the defaults of a
    // fresh node, and a template copy keeps what it copied.
    const bool fromStyle = !templateCopy && style != nullptr;
    minLinear = uiReadBool(element, "tex_min_linear", fromStyle ? style->isMinLinear(imageNo) : minLinear);
    magLinear = uiReadBool(element, "tex_mag_linear", fromStyle ? style->isMagLinear(imageNo) : magLinear);
    // The file speaks of wrapping while the record stores clamping, so the value is inverted on
    // the way in and again when it is stored: clampU 0 reads as wrap.
    const bool wrapU = uiReadBool(element, "tex_address_wrap_u", fromStyle ? !style->isClampU(imageNo) : clampU == 0);
    const bool wrapV = uiReadBool(element, "tex_address_wrap_v", fromStyle ? !style->isClampV(imageNo) : clampV == 0);
    clampU = wrapU ? 0 : 1;
    clampV = wrapV ? 0 : 1;
    // Without the attribute the current kind goes out as a name and comes back, so a copied blend
    // kind survives.
    blendKind = uiBlendKindFromName(element.Attribute("alpha_blend") != nullptr ? element.Attribute("alpha_blend")
                                                                               : blendName(blendKind));
    if (const char* name = element.Attribute("shader"))
        shader = name;
    scaleW = element.FloatAttribute("scale_w", scaleW);
    scaleH = element.FloatAttribute("scale_h", scaleH);
    scaleTexW = element.FloatAttribute("scale_tex_w", scaleTexW);
    scaleTexH = element.FloatAttribute("scale_tex_h", scaleTexH);
    scaleTexWRev = element.FloatAttribute("scale_tex_w_rev", scaleTexWRev);
    scaleTexHRev = element.FloatAttribute("scale_tex_h_rev", scaleTexHRev);
    boldSize = element.FloatAttribute("bold_size", boldSize);
    boldColor = uiReadColor(element, "bold_color", boldColor);
}

// ---- the node ----

UIImage::UIImage(UINodeScene* owner) : UINode(owner) {}

UIImage::~UIImage() = default;

// Copies plain state only. Neither the texture nor the primitive is taken over, so a setImageParam
// call has to follow before the node shows the copied image; cloneFrom and loadXml both make it.
void UIImage::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    if (source.getKind() != UI_NODE_KIND_IMAGE || &source == this)
        return;
    const auto& image = static_cast<const UIImage&>(source);
    m_param = image.m_param;
    // The follow sources are copied as they are. setImageParam replaces each one whose flag is set
    // with this node's own nearest image ancestor, if there is one.
    m_widthSource = image.m_widthSource;
    m_heightSource = image.m_heightSource;
    m_keepSize = image.m_keepSize;
    m_imageOffset = image.m_imageOffset;
    m_sourceRect = image.m_sourceRect;
    m_scrollOffset = image.m_scrollOffset;
    m_addressU = image.m_addressU;
    m_addressV = image.m_addressV;
}

void UIImage::cloneFrom(const UINode& source) {
    UINode::cloneFrom(source);
    // Loads the texture of the record this node now holds, looks up its follow sources and marks
    // the primitive for rebuilding.
    setImageParam(m_param);
}

void UIImage::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    // The base goes first because it applies the templates and sets kFlagTemplateCopy, which the
    // record reader asks for. It also builds the children, so a child that follows this image is
    // set up before this image's own size is read; it therefore keeps only a pointer and asks for
    // the size later.
    UINode::loadXml(scene, element);
    m_param.loadXml(scene, element, testFlags(kFlagTemplateCopy));
    // The short forms scenes written in code use: "size" = "w,h" and "image" = the number.
    if (const char* size = element.Attribute("size")) {
        // The locals keep a half-read pair out of the record: "120" or "120,-1" leaves both sizes
        // as they were, and only two non-negative numbers are taken.
        float width = m_param.sizeW, height = m_param.sizeH;
        if (std::sscanf(size, "%f,%f", &width, &height) == 2 && width >= 0.0f && height >= 0.0f) {
            m_param.sizeW = width;
            m_param.sizeH = height;
        }
    }
    // Read after the record, so "image" wins over "image_no".
    m_param.imageNo = element.IntAttribute("image", m_param.imageNo);
    setImageParam(m_param);
}

void UIImage::logMissingStyleOnce() {
    // Without a style rebuildPrimitive leaves m_dirty set and comes back here on every update, so
    // the flag limits the message to one per node.
    if (m_missingStyleLogged)
        return;
    m_missingStyleLogged = true;
    debugPrintf("ui: image \"%s\" has no style (not even \"%s\"); it draws nothing\n", getName().c_str(), kDefaultStyle);
}

// The one place where a changed record takes effect; the size, scale and index setters end here.
// The order matters: the texture comes first because negative sizes are read from it, and the
// margins come last so that they bound the final size.
void UIImage::setImageParam(const UINodeParam& param) {
    // The setters change m_param in place and pass it back in, in which case there is nothing to
    // copy.
    if (&param != &m_param)
        m_param = param;
    const UIStyleImageInterface* style = m_param.style;
    if (style != nullptr) {
        const std::string& name = style->getTextureName(m_param.imageNo);
        const int32_t index = style->getTextureIndex(m_param.imageNo);
        // Files are compared by key, so stepping through cells of one texture does not load it
        // again. A different index within the same file still needs a new reference.
        const bool sameFile = m_texture.getHandle() != nullptr && uiTextureFileKey(m_texture.getName()) == uiTextureFileKey(name);
        if (!name.empty() && name != "none" && (!sameFile || m_texture.getIndex() != index)) {
            if (ambrix::AXResourceHandle* handle = ambrix::getTexture(name.c_str(), nullptr)) {
                // Blocks until the load has finished one way or the other, since the texture's
                // width and height are needed a few steps further down.
                handle->waitUntilSettled();
                m_texture = UITextureRef(handle, index);
                setFlags(kFlagTextureHeld, true);
                // The handle from getTexture is given back only after the UITextureRef has been
                // made from it.
                handle->release();
            }
        }
    }
    // A negative size asks for the size of the whole texture: -1 on a texture 256 wide becomes
    // 256.
    if (m_param.sizeW < 0.0f)
        m_param.sizeW = float(m_texture.getWidth());
    if (m_param.sizeH < 0.0f)
        m_param.sizeH = float(m_texture.getHeight());
    m_dirty = true;
    if (m_param.parentSizeCopyW || m_param.parentSizeCopyH) {
        // The nearest image above this node is the one followed. Only the pointer is stored here;
        // followParentSize reads the size on each matrix update. With no such ancestor the sources
        // stay unchanged.
        UINode* ancestor = findAncestorOfKind(UI_NODE_KIND_IMAGE);
        UIImage* image = ancestor != nullptr ? ancestor->asImage() : nullptr;
        if (image != nullptr && m_param.parentSizeCopyW)
            m_widthSource = image;
        if (image != nullptr && m_param.parentSizeCopyH)
            m_heightSource = image;
    }
    if (style != nullptr) {
        // A panel is never smaller than its fixed borders: margins of 12 on the left and 12 on the
        // right raise a width of 10 to 24.
        const Vector4 margin = style->getEdgeMargin(m_param.imageNo);
        m_param.sizeW = std::max(m_param.sizeW, margin[0] + margin[2]);
        m_param.sizeH = std::max(m_param.sizeH, margin[1] + margin[3]);
    }
}

// With resize the node takes the size of the new cell, otherwise it keeps its own. The index goes
// to the style unchecked, so it has to be one the style accepts.
void UIImage::setImageIndex(int32_t index, bool resize) {
    m_param.imageNo = index;
    m_keepSize = !resize;
    if (resize && m_param.style != nullptr) {
        const Vector4 uv = m_param.style->getUvwh(index);
        m_param.sizeW = uv[2];
        m_param.sizeH = uv[3];
    }
    setImageParam(m_param);
}

void UIImage::setUVOffset(float x, float y, float w, float h) {
    const Vector4 offset(x, y, w, h);
    // An unchanged offset returns early, which spares the primitive a rebuild when a caller sets
    // the same value every frame.
    if (offset == m_param.uvOffset)
        return;
    m_param.uvOffset = offset;
    setImageParam(m_param);
}

float UIImage::getMinWidth() const {
    if (m_param.style == nullptr)
        return 0.0f;
    // Elements 0 and 2 are the horizontal borders and 1 and 3 the vertical ones, as in
    // setImageParam, so the getters and the clamp there agree.
    const Vector4 margin = m_param.style->getEdgeMargin(m_param.imageNo);
    return margin[0] + margin[2];
}

float UIImage::getMinHeight() const {
    if (m_param.style == nullptr)
        return 0.0f;
    const Vector4 margin = m_param.style->getEdgeMargin(m_param.imageNo);
    return margin[1] + margin[3];
}

void UIImage::setWidth(float w) {
    // Clamped before the comparison, so asking again for a width that is too small costs nothing:
    // with a minimum of 24 and a width of 24, setWidth(10) becomes 24 and returns.
    w = std::max(w, getMinWidth());
    if (w == m_param.sizeW)
        return;
    m_param.sizeW = w;
    setImageParam(m_param);
}

void UIImage::setHeight(float h) {
    h = std::max(h, getMinHeight());
    if (h == m_param.sizeH)
        return;
    m_param.sizeH = h;
    setImageParam(m_param);
}

// Each half compares and applies on its own, so changing both sizes runs setImageParam twice and
// changing neither runs it not at all.
void UIImage::setSize(float width, float height) {
    setWidth(width);
    setHeight(height);
}

namespace {

// The member pointer lets the six factor setters share one compare, store and apply step. param is
// the image's own record, so setImageParam skips its copy.
void setFactor(UIImage& image, UINodeParam& param, float UINodeParam::*field, float factor) {
    if (param.*field == factor)
        return;
    param.*field = factor;
    image.setImageParam(param);
}

} // namespace

// Scales the drawn size alone; the part of the texture that is shown stays the same.
void UIImage::setScaleW(float factor) { setFactor(*this, m_param, &UINodeParam::scaleW, factor); }
void UIImage::setScaleH(float factor) { setFactor(*this, m_param, &UINodeParam::scaleH, factor); }
// Shortens the source rectangle and the drawn size together, keeping the start: 0.25 on a cell 100
// wide shows its first 25 texels at a quarter of the width, like a gauge.
void UIImage::setScaleTexW(float factor) { setFactor(*this, m_param, &UINodeParam::scaleTexW, factor); }
void UIImage::setScaleTexH(float factor) { setFactor(*this, m_param, &UINodeParam::scaleTexH, factor); }
// The counterpart that keeps the end: 0.25 on a cell 100 wide starts 75 texels in and shows the
// last 25.
void UIImage::setScaleTexWRev(float factor) { setFactor(*this, m_param, &UINodeParam::scaleTexWRev, factor); }
void UIImage::setScaleTexHRev(float factor) { setFactor(*this, m_param, &UINodeParam::scaleTexHRev, factor); }

// Read by the sprite branch of rebuildPrimitive; the nine-slice modes take no offset.
void UIImage::setImageOffset(const Vector2& offset) {
    m_imageOffset = offset;
    m_dirty = true;
}

void UIImage::setSourceRect(const Vector4& rect) {
    // The rectangle is left, top, right, bottom in texels. All zeros mean that the cell of the
    // style is used.
    m_sourceRect = rect;
    m_dirty = true;
}

void UIImage::setAddressModes(int32_t u, int32_t v) {
    m_addressU = u;
    m_addressV = v;
    // rebuildPrimitive reads the modes from the record, so they have to be written there as well
    // as to the members.
    m_param.clampU = u;
    m_param.clampV = v;
    m_dirty = true;
}

// ---- drawing ----

ambrix::AXPrimBase2D* UIImage::getPrimitive() const {
    // At most one of the three primitives exists, because rebuildPrimitive frees the others before
    // it makes one. Before the first rebuild and after freePrimitives the result is null, which
    // draw checks for.
    if (m_sprite)
        return m_sprite.get();
    if (m_wrap)
        return m_wrap.get();
    return m_stretch.get();
}

void UIImage::freePrimitives() {
    m_sprite.reset();
    m_wrap.reset();
    m_stretch.reset();
}

void UIImage::freeRenderMemory() {
    freePrimitives();
    // Without this the next update would see nothing to do and the image would stay undrawn. The
    // texture reference is kept, so only the primitive has to be made again.
    m_dirty = true;
}

void UIImage::rebuildPrimitive() {
    // While the texture is not valid m_dirty stays set, so each update tries again until it is.
    if (!m_dirty || !m_texture.isValid())
        return;
    const UIStyleImageInterface* style = m_param.style;
    if (style == nullptr) {
        logMissingStyleOnce();
        return;
    }
    m_dirty = false;
    vxgl::S_TEXTURE_DATA* texture = m_texture.getTexture();
    const float tw = float(m_texture.getWidth());
    const float th = float(m_texture.getHeight());
    const int32_t no = m_param.imageNo;
    Vector4 uv = style->getUvwh(no);
    // Turns corners into origin and size: (10,20,42,52) becomes (10,20,32,32).
    if (m_sourceRect != Vector4(0.0f, 0.0f, 0.0f, 0.0f))
        uv = Vector4(m_sourceRect[0], m_sourceRect[1], m_sourceRect[2] - m_sourceRect[0], m_sourceRect[3] - m_sourceRect[1]);
    for (int i = 0; i < 4; ++i)
        uv[i] += m_param.uvOffset[i];
    // A negative extent stands for the whole texture, as a negative size does in setImageParam.
    if (uv[2] < 0.0f)
        uv[2] = tw;
    if (uv[3] < 0.0f)
        uv[3] = th;
    const Vector4 margins = style->getEdgeMargin(no);
    const float rw = m_param.scaleTexWRev;
    const float rh = m_param.scaleTexHRev;
    // The reverse factors cut from the start. With a width of 100 and rw of 0.25 the shift is 75,
    // so the rectangle runs from 75 texels in and is 25 wide.
    const Vector2 shift(uv[2] * (1.0f - rw), uv[3] * (1.0f - rh));
    uv[0] += shift.x();
    uv[1] += shift.y();
    uv[2] = uv[2] * m_param.scaleTexW * rw;
    uv[3] = uv[3] * m_param.scaleTexH * rh;
    // The drawn size shrinks by the same texture factors as the source rectangle, so a cut image
    // is cropped rather than squeezed. scaleW and scaleH then stretch the result.
    const float factorW = m_param.scaleW * m_param.scaleTexW * rw;
    const float factorH = m_param.scaleH * m_param.scaleTexH * rh;
    ambrix::AXPrimBase2D* primitive = nullptr;
    const int32_t mode = style->getPrimType(no);
    if (mode == kModeSprite) {
        // The primitive is reused while the mode stays the same. When it changes, the old one goes
        // first, which keeps the rule of a single primitive.
        if (!m_sprite) {
            freePrimitives();
            m_sprite = std::make_unique<ambrix::AXPrimSprite2D>();
        }
        m_sprite->setTextureRecord(texture);
        m_sprite->setShaderName(m_param.shader);
        // The extent offset enlarges the source rectangle, so the drawn size grows with it: size
        // 100 and offset 20 give 120 at factor 1.
        const Vector2 size((m_param.sizeW + m_param.uvOffset[2]) * factorW, (m_param.sizeH + m_param.uvOffset[3]) * factorH);
        // Sprites take coordinates from 0 to 1, whereas the nine-slice call below gets texels. A
        // texture of zero size gives 0 instead of a division by zero.
        const float u0 = tw > 0.0f ? uv[0] / tw : 0.0f;
        const float v0 = th > 0.0f ? uv[1] / th : 0.0f;
        const float du = tw > 0.0f ? uv[2] / tw : 0.0f;
        const float dv = th > 0.0f ? uv[3] / th : 0.0f;
        m_sprite->setUVRect(Vector2(u0, v0), Vector2(u0 + du, v0 + dv));
        // The shift also moves the quad, so at the cell's own size the part that is left stays in
        // its place: the last 25 of 100 are drawn from 75 to 100.
        m_sprite->setRect(Vector3(shift.x() + m_imageOffset.x(), shift.y() + m_imageOffset.y(), 0.0f), size);
        primitive = m_sprite.get();
    } else {
        ambrix::AXPrim9Slice2D* panel = nullptr;
        if (mode == kModeWrap) {
            if (!m_wrap) {
                freePrimitives();
                m_wrap = std::make_unique<ambrix::AXPrim9Wrap2D>();
            }
            panel = m_wrap.get();
        } else {
            if (!m_stretch) {
                freePrimitives();
                m_stretch = std::make_unique<ambrix::AXPrim9Stretch2D>();
            }
            panel = m_stretch.get();
        }
        panel->setNineSlice(uv, margins, nullptr);
        panel->setTextureRecord(texture);
        panel->setShaderName(m_param.shader);
        panel->setWidth(m_param.sizeW * factorW);
        panel->setHeight(m_param.sizeH * factorH);
        // Built after the sizes are set. m_wrap is non-null only in wrap mode, as changing to
        // another mode has freed it.
        if (m_wrap)
            m_wrap->build(nullptr);
        primitive = panel;
    }
    primitive->setMinLinear(m_param.minLinear ? 1 : 0);
    primitive->setMagLinear(m_param.magLinear ? 1 : 0);
    primitive->setAddressU(uint32_t(m_param.clampU));
    primitive->setAddressV(uint32_t(m_param.clampV));
}

void UIImage::draw(UIRendererBase& renderer) {
    ambrix::AXPrimBase2D* primitive = getPrimitive();
    if (!m_texture.isValid() || primitive == nullptr || m_param.style == nullptr)
        return;
    const int32_t no = m_param.imageNo;
    // The colour inherited through the tree is multiplied by the colour of the style cell.
    const ColorRGBA8 colour = ColorRGBA8::modulate(getEffectiveColor(), m_param.style->getColor(no));
    primitive->setColor(colour.toWord());
    // The node's own blend kind wins unless it is UI_BLEND_NON, which hands the choice to the
    // style. A non-zero forced mode from the renderer overrides both.
    const int32_t kind = m_param.blendKind != UI_BLEND_NON ? m_param.blendKind : m_param.style->getAlphaBlend(no);
    const uint32_t forced = renderer.getForcedBlend();
    primitive->setBlendMode(forced != 0 ? forced : uiBlendWord(kind));
    const int32_t cull = getEffectiveCullMode();
    // Any cull value other than the two windings draws both sides.
    primitive->setCullMode(cull == UI_CULL_CW || cull == UI_CULL_CCW ? uint32_t(cull) : uint32_t(UI_CULL_OFF));
    primitive->setDropShadow(m_param.dropShadow);
    primitive->setBoldSize(m_param.boldSize);
    primitive->setBoldColorRGBA8(m_param.boldColor.toWord());
    primitive->setMaskFlag(m_param.maskFlag);
    primitive->setMatrix(getWorldMatrix());
    // A fully transparent image has its state set but is neither drawn nor counted.
    if (colour.a == 0)
        return;
    ++m_drawCount;
    primitive->draw(renderer.getContext());
}

void UIImage::update(float dt) {
    if (m_param.flickTime > 0.0f) {
        m_param.flickTimer += dt;
        // The timer restarts at zero and the excess is dropped, so one update advances by one
        // image at most: a flick time of 0.1 with steps of 0.06 changes image on every second
        // update.
        if (m_param.flickTimer > m_param.flickTime) {
            m_param.flickTimer = 0.0f;
            const int32_t last = m_param.style != nullptr ? m_param.style->getLastIndex() : 0;
            // Compared as unsigned, so a negative number counts as past the end and restarts at 0.
            // A last index of 3 runs 0, 1, 2, 3, 0.
            const int32_t next = uint32_t(m_param.imageNo) < uint32_t(last) ? m_param.imageNo + 1 : 0;
            setImageIndex(next, true);
        }
    }
    // Comes last, so that an image changed by the flick-book is ready for the draw of the same
    // frame.
    rebuildPrimitive();
}

void UIImage::updateLocalMatrix() {
    UINode::updateLocalMatrix();
    // Done on the matrix walk because updateWorldMatrix handles a parent before its children, so
    // the followed ancestor has already had its own turn.
    followParentSize();
}

void UIImage::followParentSize() {
    if (m_widthSource == nullptr && m_heightSource == nullptr)
        return;
    float w = m_param.sizeW;
    float h = m_param.sizeH;
    if (m_widthSource != nullptr) {
        w = m_widthSource->getFollowWidth() + m_param.sizeCopyOffsetW;
        // The factors go back to 1 so that the followed size is drawn as it is and not scaled
        // again by this node.
        m_param.scaleW = m_param.scaleTexW = m_param.scaleTexWRev = 1.0f;
    }
    if (m_heightSource != nullptr) {
        h = m_heightSource->getFollowHeight() + m_param.sizeCopyOffsetH;
        m_param.scaleH = m_param.scaleTexH = m_param.scaleTexHRev = 1.0f;
    }
    // Only a changed size reaches setImageParam, so a follower of a still image is not rebuilt
    // each frame.
    if (w == m_param.sizeW && h == m_param.sizeH)
        return;
    m_param.sizeW = w;
    m_param.sizeH = h;
    setImageParam(m_param);
}

UIImage* UIImage::find(UINode* from, const char* path) {
    // The kind filter guarantees the node's class.
    return static_cast<UIImage*>(UINode::findNode(from, path, UI_NODE_KIND_IMAGE));
}
