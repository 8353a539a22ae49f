// Fan nodes.
#include "ui/nodes/UIFan.h"

#include <tinyxml2.h>

#include "ambrix/layout/AXPrimShapes2D.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/scene/UIStyleTable.h"
#include "vxgl/system/Log.h"

namespace {

// Draws a textured fan whose shape follows from one parameter block. loadXml fills the block,
// applyParams fetches the texture and marks the shape dirty, rebuildPrimitive turns the block into
// geometry, and draw sets the colour, blend and matrix before submitting it. draw does nothing
// until a rebuild has created the primitive. Angles are degrees in the file and radians in the
// block, and this factor converts between them.
constexpr float kFanDegToRad = 0.017453292f;


} // namespace

UIFan::UIFan(UINodeScene* owner) : UINode(owner) {}
UIFan::~UIFan() { releasePrimitive(); }

void UIFan::releasePrimitive() { m_primitive.reset(); }

void UIFan::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    UINode::loadXml(scene, element);
    UIFanParam& p = m_param;
    if (const char* name = element.Attribute("style")) {
        p.style = scene.findImageStyle(name);
        if (p.style == nullptr)
            p.style = scene.findImageListStyle(name);
    }
    if (p.style == nullptr)
        p.style = scene.findImageStyle(UIImage::kDefaultStyle);
    p.imageNo = element.IntAttribute("image_no", p.imageNo);
    // A number past the style's last image falls back to the first: with a last index of 3, image
    // 4 becomes 0.
    if (p.style != nullptr && p.imageNo > p.style->getLastIndex())
        p.imageNo = 0;
    // The shared reader works on three components; the third is a dummy and is dropped.
    const Vector3 uv = uiReadVector(element, "offset_uv", Vector3(p.uvOffset.x(), p.uvOffset.y(), 0.0f));
    p.uvOffset = Vector2(uv.getX(), uv.getY());
    p.dropShadow = uiReadBool(element, "drop_shadow", p.dropShadow);
    p.maskFlag = uiReadBool(element, "mask_flag", p.maskFlag);
    // Decides where a missing sampling attribute gets its value: normally from the style's image,
    // but a template copy keeps what it already has. An attribute in the file wins in both cases.
    const bool fromStyle = !testFlags(kFlagTemplateCopy) && p.style != nullptr;
    p.minLinear = uiReadBool(element, "tex_min_linear", fromStyle ? p.style->isMinLinear(p.imageNo) : p.minLinear);
    p.magLinear = uiReadBool(element, "tex_mag_linear", fromStyle ? p.style->isMagLinear(p.imageNo) : p.magLinear);
    // The file speaks of wrapping and the block stores clamping, hence the negations here and
    // below: "true" ends as clampU 0.
    const bool wrapU = uiReadBool(element, "tex_address_wrap_u", fromStyle ? !p.style->isClampU(p.imageNo) : p.clampU == 0);
    const bool wrapV = uiReadBool(element, "tex_address_wrap_v", fromStyle ? !p.style->isClampV(p.imageNo) : p.clampV == 0);
    p.clampU = wrapU ? 0 : 1;
    p.clampV = wrapV ? 0 : 1;
    if (const char* blend = element.Attribute("alpha_blend"))
        p.blendKind = uiBlendKindFromName(blend);
    if (const char* shader = element.Attribute("shader"))
        p.shader = shader;
    p.scaleTexW = element.FloatAttribute("scale_tex_w", p.scaleTexW);
    p.scaleTexH = element.FloatAttribute("scale_tex_h", p.scaleTexH);
    p.scaleTexWRev = element.FloatAttribute("scale_tex_w_rev", p.scaleTexWRev);
    p.scaleTexHRev = element.FloatAttribute("scale_tex_h_rev", p.scaleTexHRev);
    p.radius = element.FloatAttribute("radius", p.radius);
    // An out-of-range count is rejected and logged, not clamped, so the earlier value stays.
    const int32_t divisions = element.IntAttribute("div_size", p.divisions);
    if (divisions >= 0 && divisions <= kMaxDivisions)
        p.divisions = divisions;
    else
        debugPrintf("ui: fan \"%s\": div_size %d is outside 0..%d; kept %d\n", getName().c_str(), divisions,
                    kMaxDivisions, p.divisions);
    // The stored radians are turned into degrees for the fallback, so a missing attribute comes
    // back to the same angle apart from rounding. A fan_angle of 90 is stored as about 1.571.
    p.baseAngle = element.FloatAttribute("base_angle", p.baseAngle / kFanDegToRad) * kFanDegToRad;
    p.fanAngle = element.FloatAttribute("fan_angle", p.fanAngle / kFanDegToRad) * kFanDegToRad;
    p.fanAngleRatio = element.FloatAttribute("fan_angle_ratio", p.fanAngleRatio);
    applyParams(m_param);
}

void UIFan::applyParams(const UIFanParam& param) {
    // loadXml and cloneFrom pass m_param itself, which needs no copying.
    if (&param != &m_param)
        m_param = param;
    if (const UIStyleImageInterface* style = m_param.style) {
        const std::string& name = style->getTextureName(m_param.imageNo);
        const int32_t index = style->getTextureIndex(m_param.imageNo);
        // The handle is tested before the name is read from m_texture. File and index are compared
        // apart because images of one file may differ in index alone.
        const bool sameFile = m_texture.getHandle() != nullptr && uiTextureFileKey(m_texture.getName()) == uiTextureFileKey(name);
        if (!name.empty() && name != "none" && (!sameFile || m_texture.getIndex() != index)) {
            if (ambrix::AXResourceHandle* handle = ambrix::getTexture(name.c_str(), nullptr)) {
                // Blocks until the load has settled, so applyParams can stall its caller when the
                // texture changes. The handle is released only after m_texture has been built from
                // it.
                handle->waitUntilSettled();
                m_texture = UITextureRef(handle, index);
                handle->release();
            }
        }
    }
    // Set even when the texture is unchanged, since radius, angles or offsets may have changed the
    // geometry.
    m_dirty = true;
}

void UIFan::rebuildPrimitive() {
    // Without a valid texture the dirty mark stays, so a later call tries again.
    if (!m_dirty || !m_texture.isValid())
        return;
    const UIStyleImageInterface* style = m_param.style;
    if (style == nullptr) {
        if (!m_missingStyleLogged)
            debugPrintf("ui: fan \"%s\" has no style (not even \"%s\"); it draws nothing\n", getName().c_str(),
                        UIImage::kDefaultStyle);
        // Logs once per node, though the unbuilt fan comes through here on every call.
        m_missingStyleLogged = true;
        return;
    }
    m_dirty = false;
    const float tw = float(m_texture.getWidth());
    const float th = float(m_texture.getHeight());
    const Vector4 rect = style->getUvwh(m_param.imageNo);
    const float x = rect[0] + m_param.uvOffset.x();
    const float y = rect[1] + m_param.uvOffset.y();
    // A negative width or height in the style means the whole texture: -1 on a texture 256 wide
    // gives 256.
    const float w = rect[2] < 0.0f ? tw : rect[2];
    const float h = rect[3] < 0.0f ? th : rect[3];
    // The reverse scales place the centre inside the image, measured back from its far edge: with
    // w 200 and scaleTexWRev 0.25 it lies at x = 150. The texture centre below uses the same
    // distances plus the image's origin, so both stay on the same point.
    m_centre = Vector3(w * (1.0f - m_param.scaleTexWRev), h * (1.0f - m_param.scaleTexHRev), 0.0f);
    m_uvCentre = Vector2(x + w * (1.0f - m_param.scaleTexWRev), y + h * (1.0f - m_param.scaleTexHRev));
    // The ratio opens part of the full angle: 360 degrees at 0.25 sweeps 90.
    m_sweep = m_param.fanAngle * m_param.fanAngleRatio;
    if (!m_primitive)
        m_primitive = std::make_unique<ambrix::AXPrimFan2D>();
    m_primitive->setTextureRecord(m_texture.getTexture());
    m_primitive->setShaderName(m_param.shader);
    m_primitive->setFan(m_centre, m_param.radius, m_uvCentre, tw, th, m_param.divisions, m_param.baseAngle, m_sweep);
}

void UIFan::draw(UIRendererBase& renderer) {
    if (!m_primitive || m_param.style == nullptr)
        return;
    const int32_t no = m_param.imageNo;
    const ColorRGBA8 colour = ColorRGBA8::modulate(getEffectiveColor(), m_param.style->getColor(no));
    m_primitive->setMaterialColorRGBA8(colour.toWord());
    // UI_BLEND_NON in the block hands the choice to the style. A forced blend from the renderer
    // overrides both, with 0 meaning that none is forced.
    const int32_t kind = m_param.blendKind != UI_BLEND_NON ? m_param.blendKind : m_param.style->getAlphaBlend(no);
    const uint32_t forced = renderer.getForcedBlend();
    m_primitive->setBlendMode(forced != 0 ? forced : uiBlendWord(kind));
    const int32_t cull = getEffectiveCullMode();
    // Any mode other than the two windings is drawn without culling.
    m_primitive->setCullMode(cull == UI_CULL_CW || cull == UI_CULL_CCW ? uint32_t(cull) : uint32_t(UI_CULL_OFF));
    m_primitive->setDropShadow(m_param.dropShadow);
    m_primitive->setMaskFlag(m_param.maskFlag);
    m_primitive->setMatrix(getWorldMatrix());
    // A fully transparent fan is neither counted nor submitted, but its primitive already carries
    // the current state.
    if (colour.a == 0)
        return;
    ++m_drawCount;
    m_primitive->draw(renderer.getContext());
}

// Copies the parameters alone, with neither texture nor primitive; the style pointer is shared
// with the source.
void UIFan::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    if (source.getKind() == UI_NODE_KIND_FAN && &source != this)
        m_param = static_cast<const UIFan&>(source).m_param;
}

void UIFan::cloneFrom(const UINode& source) {
    UINode::cloneFrom(source);
    // Gives the clone its texture and marks it dirty, so the next rebuild creates its own
    // primitive.
    applyParams(m_param);
}
