// UI animation files and evaluating an animation into its values.
#include "ui/scene/UIAnimSet.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include "ambrix/language/LanguageSetting.h"
#include "ui/scene/UIFile.h"

namespace {

// A colour channel from a curve value: the nearest byte, held at the ends of 0..255 (a file's
// value outside the range would otherwise wrap round in the byte).
uint8_t colorChannel(float value) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Clamping before adding the half keeps 255 at 255.5, which truncates to 255; 127.6 becomes
    // 128.
    return uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

} // namespace

// The duration is that of the longest curve, and the mask is the union of the attributes the
// curves drive.
void UIAnim::addCurve(const UIAnimCurve& curve) {
    m_curves.push_back(curve);
    m_duration = std::max(m_duration, curve.getEndTime());
    m_mask |= curve.getAttribute();
}

// Curves are appended, so reading a second element into the same object adds to what is there.
void UIAnim::read(const tinyxml2::XMLElement& element) {
    if (const char* name = element.Attribute("name"))
        m_name = name;
    for (const tinyxml2::XMLElement* child = element.FirstChildElement("curve"); child != nullptr;
         child = child->NextSiblingElement("curve")) {
        UIAnimCurve curve;
        curve.read(*child);
        addCurve(curve);
    }
}

// Writes just the fields that have a curve and leaves the others as the caller set them. When two
// curves drive the same attribute, the later one in the list wins.
void UIAnim::apply(float time, UIAnimValues& out) const {
    const float t = std::max(time, 0.0f);
    for (const UIAnimCurve& curve : m_curves) {
        const UIAnimVec4 v = curve.evaluate(t);
        switch (curve.getAttribute()) {
        case UI_ANIM_ATTR_POS:
            out.position = Vector3(v[0], v[1], v[2]);
            break;
        case UI_ANIM_ATTR_ROT:
            // Files give angles in degrees, the values hold radians: 90 becomes about 1.571.
            out.rotation = Vector3(v[0] * kDegToRad, v[1] * kDegToRad, v[2] * kDegToRad);
            break;
        case UI_ANIM_ATTR_SCALE:
            out.scale = Vector3(v[0], v[1], v[2]);
            break;
        case UI_ANIM_ATTR_COLOR:
            out.color = ColorRGBA8(colorChannel(v[0]), colorChannel(v[1]), colorChannel(v[2]), colorChannel(v[3]));
            break;
        case UI_ANIM_ATTR_IMAGE_NO:
            // The cast drops the fraction, so a linear curve from 0 to 3 shows image 2 until it
            // reaches the last key.
            out.imageNo = int32_t(v[0]);
            break;
        case UI_ANIM_ATTR_OFFSET_UVWH:
            out.uvOffset = v;
            break;
        case UI_ANIM_ATTR_WIDTH:
            out.width = v[0];
            break;
        case UI_ANIM_ATTR_HEIGHT:
            out.height = v[0];
            break;
        case UI_ANIM_ATTR_SCALE_WIDTH:
            out.scaleWidth = v[0];
            break;
        case UI_ANIM_ATTR_SCALE_HEIGHT:
            out.scaleHeight = v[0];
            break;
        case UI_ANIM_ATTR_SCALE_TEX_WIDTH:
            out.scaleTexWidth = v[0];
            break;
        case UI_ANIM_ATTR_SCALE_TEX_HEIGHT:
            out.scaleTexHeight = v[0];
            break;
        case UI_ANIM_ATTR_SCALE_TEX_WIDTH_REV:
            out.scaleTexWidthRev = v[0];
            break;
        case UI_ANIM_ATTR_SCALE_TEX_HEIGHT_REV:
            out.scaleTexHeightRev = v[0];
            break;
        // A curve whose attribute name was not recognised has no field to write.
        default:
            break;
        }
        // Set inside the loop, so an animation without curves leaves the caller's mask untouched.
        out.mask = m_mask;
    }
}

bool UIAnimSet::load(const char* path) {
    if (path == nullptr)
        return false;
    // A file counts as read by the name it has in the current language, so a table filled before
    // the language changed reads the other language's file.
    const char* localized = ambrix::localizePath(path);
    const std::string key = localized != nullptr && localized[0] != '\0' ? localized : path;
    // The mutex has to be recursive: isLoaded() and readElement() lock it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (isLoaded(key))
        return true;
    ambrix::AXXMLDocument document;
    const tinyxml2::XMLElement* root = openUiFile(document, path);
    // A failed open is not recorded, so a later call tries the file again.
    if (root == nullptr)
        return false;
    readElement(*root);
    m_loadedPaths.push_back(key);
    return true;
}

void UIAnimSet::readElement(const tinyxml2::XMLElement& root) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const tinyxml2::XMLElement* element = root.FirstChildElement("anim"); element != nullptr;
         element = element->NextSiblingElement("anim")) {
        auto anim = std::make_unique<UIAnim>();
        anim->read(*element);
        const std::string name = anim->getName();
        // The first animation of a name stays. try_emplace leaves the existing entry alone, so
        // pointers given out by find() stay valid when another file repeats the name, and the new
        // object is dropped.
        m_anims.try_emplace(name, std::move(anim));
    }
}

// The set keeps ownership. The lock covers the lookup alone, so the pointer must not be used after
// clear().
const UIAnim* UIAnimSet::find(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto found = m_anims.find(name);
    return found != m_anims.end() ? found->second.get() : nullptr;
}

void UIAnimSet::clear() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_anims.clear();
    // The paths must go together with the animations, or load() would report a file as read while
    // its animations are gone.
    m_loadedPaths.clear();
}

// The pointers have the same lifetime as those from find(): they end with clear().
std::vector<const UIAnim*> UIAnimSet::listAll() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<const UIAnim*> out;
    out.reserve(m_anims.size());
    for (const auto& [name, anim] : m_anims)
        out.push_back(anim.get());
    return out;
}

// Compares whole strings, so the caller must pass the localized name that load() stores, not the
// path it was given.
bool UIAnimSet::isLoaded(const std::string& path) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::find(m_loadedPaths.begin(), m_loadedPaths.end(), path) != m_loadedPaths.end();
}

// Counts animations, not files.
size_t UIAnimSet::size() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_anims.size();
}
