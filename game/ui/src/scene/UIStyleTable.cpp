// UI style files: image, image-list, menu and scroll-bar styles.
#include "ui/scene/UIStyleTable.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "ambrix/language/LanguageSetting.h"
#include "ui/scene/UIFile.h"
#include "ui/nodes/UIFileVocabulary.h"

namespace {

// Reads UI style elements from XML and keeps them in one map per kind, keyed by name.
// UIStyleTable::load opens a file once, while readElement takes an element already parsed; both
// lock the mutex and pass to readStyles, which picks a kind by element name, creates that style,
// lets it load itself and stores it. The attribute readers get a fallback, usually the member's
// current value, so defaults stand where the XML is silent. Pointers handed out belong to the
// table and end with clear().
constexpr const char* kStyleElementNames[UI_STYLE_KIND_COUNT] = {"image", "image_list", "menu", "scroll_bar"};

// "%f,%f,%f,%f"; components that do not parse keep the fallback's.
Vector4 readFloat4(const tinyxml2::XMLElement& element, const char* name, const Vector4& fallback) {
    // With a fallback of (0, 0, 16, 16), the text "8,4" gives (8, 4, 16, 16): sscanf stops where
    // the text runs out and leaves the preset slots alone.
    Vector4 value = fallback;
    if (const char* text = element.Attribute(name)) {
        float v[4] = {value[0], value[1], value[2], value[3]};
        std::sscanf(text, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
        value = Vector4(v[0], v[1], v[2], v[3]);
    }
    return value;
}

// An attribute that is present but empty gives an empty string; only a missing one takes the
// fallback.
std::string readString(const tinyxml2::XMLElement& element, const char* name, const std::string& fallback) {
    const char* text = element.Attribute(name);
    return text != nullptr ? std::string(text) : fallback;
}

// getTextureName returns a reference, so its empty answer needs an object that outlives the call.
const std::string kNoTextureName;

} // namespace

// The index in the name table is the kind itself, so the table's order must match the UI_STYLE_
// constants. Null and unknown names give -1, which uiCreateStyle turns into null.
int32_t uiStyleKindFromName(const char* name) {
    if (name != nullptr)
        for (int32_t kind = 0; kind < UI_STYLE_KIND_COUNT; ++kind)
            if (std::strcmp(kStyleElementNames[kind], name) == 0)
                return kind;
    return -1;
}

std::unique_ptr<UIStyle> uiCreateStyle(int32_t kind) {
    switch (kind) {
    case UI_STYLE_IMAGE:
        return std::make_unique<UIStyleImage>();
    case UI_STYLE_IMAGE_LIST:
        return std::make_unique<UIStyleImageList>();
    case UI_STYLE_MENU:
        return std::make_unique<UIStyleMenu>();
    case UI_STYLE_SCROLL_BAR:
        return std::make_unique<UIStyleScrollBar>();
    default:
        return nullptr;
    }
}

// Sets the name that readStyles uses as the map key, so the overrides call it before reading their
// own attributes.
void UIStyle::load(UIStyleTable&, const tinyxml2::XMLElement& element, int32_t) {
    name = readString(element, "name", name);
}

const std::string& UIStyleImageInterface::getTextureName(int32_t) const { return kNoTextureName; }

void UIStyleImage::load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) {
    UIStyle::load(table, element, resolution);
    texture = readString(element, "texture", texture);
    textureIndex = element.IntAttribute("texture_index", textureIndex);
    uvwh = readFloat4(element, "uvwh", uvwh);
    edgeMargin = readFloat4(element, "edge_margin", edgeMargin);
    color = uiReadColor(element, "color", color);
    minLinear = uiReadBool(element, "tex_min_linear", minLinear);
    magLinear = uiReadBool(element, "tex_mag_linear", magLinear);
    if (const char* blend = element.Attribute("alpha_blend"))
        alphaBlend = uiBlendKindFromName(blend);
    if (const char* mode = element.Attribute("prim_type"))
        primType = uiImageModeFromName(mode);
    // The file says wrap and the member says clamp. Negating both the fallback and the result
    // leaves clampU unchanged when the attribute is missing.
    clampU = !uiReadBool(element, "u_wrap", !clampU);
    clampV = !uiReadBool(element, "v_wrap", !clampV);
    if (resolution <= kNativeResolution) {
        nativeResolution = true;
        return;
    }
    // Rectangles authored on a larger texture set, brought to 720-line units.
    for (int i = 0; i < 4; ++i) {
        // For a file authored at 1080, a width of 96 becomes 96 * 720 / 1080 = 64 and a margin of
        // 12 becomes 8.
        uvwh[i] = uvwh[i] * float(kNativeResolution) / float(resolution);
        edgeMargin[i] = edgeMargin[i] * float(kNativeResolution) / float(resolution);
    }
}

void UIStyleImageList::load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) {
    UIStyle::load(table, element, resolution);
    for (const tinyxml2::XMLElement* child = element.FirstChildElement("image"); child != nullptr;
         child = child->NextSiblingElement("image")) {
        // The images take the list's resolution, so they are scaled alike. They live inside the
        // list and get no entry of their own in the table.
        UIStyleImage image;
        image.load(table, *child, resolution);
        m_images.push_back(std::move(image));
    }
}

// An index out of range answers with the first image. That needs a list with at least one image,
// which readStyles ensures by not storing empty lists.
const UIStyleImage& UIStyleImageList::image(int32_t i) const {
    return i >= 0 && size_t(i) < m_images.size() ? m_images[size_t(i)] : m_images.front();
}

UIStyleMenu::UIStyleMenu() {
    const ColorRGBA8 white(255, 255, 255, 255);
    const ColorRGBA8 decided(192, 192, 192, 255);
    const ColorRGBA8 inactive(128, 128, 128, 255);
    // Same order as the prefixes in load: normal, selected, decided, inactive, inactive under the
    // cursor.
    const ColorRGBA8 defaults[kStateCount] = {white, white, decided, inactive, inactive};
    for (int32_t s = 0; s < kStateCount; ++s)
        states[s] = StateLook{defaults[s], defaults[s], 0.0f};
}

void UIStyleMenu::load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) {
    UIStyle::load(table, element, resolution);
    templateXml = readString(element, "template_xml", templateXml);
    // The row under the cursor that cannot be chosen reads the inactive names a second time, with
    // the inactive values just read as its defaults.
    constexpr const char* kPrefixes[kStateCount] = {"normal", "selected", "decided", "inactive", "inactive"};
    for (int32_t s = 0; s < kStateCount; ++s) {
        // kInactive comes before kInactiveSelected in the loop, so its value has been read by the
        // time it serves as the fallback here.
        const ColorRGBA8 fallback = s == kInactiveSelected ? states[kInactive].fontColor : states[s].fontColor;
        states[s].fontColor = uiReadColor(element, (std::string(kPrefixes[s]) + "_font_color").c_str(), fallback);
        // Makes the font colour the default for the bold colour; the next loop replaces it only
        // where a bold attribute exists. This is why the colours take two passes.
        states[s].boldColor = states[s].fontColor;
    }
    for (int32_t s = 0; s < kStateCount; ++s) {
        const ColorRGBA8 fallback = s == kInactiveSelected ? states[kInactive].boldColor : states[s].boldColor;
        states[s].boldColor = uiReadColor(element, (std::string(kPrefixes[s]) + "_bold_font_color").c_str(), fallback);
    }
    for (int32_t s = 0; s < kStateCount; ++s) {
        const float fallback = s == kInactiveSelected ? states[kInactive].boldSize : states[s].boldSize;
        states[s].boldSize = uiReadFloat(element, (std::string(kPrefixes[s]) + "_bold_font_size").c_str(), fallback);
    }
    itemHeight = element.FloatAttribute("item_height", itemHeight);
    sizeW = element.FloatAttribute("size_w", sizeW);
    templateDispLines = element.IntAttribute("template_disp_lines", templateDispLines);
    minSizeW = element.FloatAttribute("min_size_w", minSizeW);
    // Falls back to the template's line count just read, so it must come after it:
    // template_disp_lines 8 with no disp_lines gives 8.
    dispLines = element.IntAttribute("disp_lines", templateDispLines);
}

void UIStyleScrollBar::load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) {
    UIStyle::load(table, element, resolution);
    templateXml = readString(element, "template_xml", templateXml);
    stretchKnob = uiReadBool(element, "is_stretch_knob", stretchKnob);
}

bool UIStyleTable::load(const char* path) {
    if (path == nullptr)
        return false;
    while (*path == '/' || *path == '\\')
        ++path;
    // The document rewrites the path it opens for the language itself; the rewritten form only
    // names the file. Archive entries come rewritten, in lower case and with back slashes, so
    // the name is compared in that one form: a file in an archive and on disk is read once.
    std::string localized = ambrix::localizePath(path);
    if (localized.empty())
        return false;
    // The cast matters: tolower is undefined for the negative values a plain char can hold.
    for (char& c : localized)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    // Held from the check to the recording of the path, so two threads asking for the same file
    // cannot both read it.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_loadedPaths.begin(), m_loadedPaths.end(), localized) != m_loadedPaths.end())
        return true;
    ambrix::AXXMLDocument document;
    const tinyxml2::XMLElement* root = openUiFile(document, path);
    if (root == nullptr)
        return false;
    readStyles(*root);
    // Recorded only after a successful read, so a file that failed to open is tried again on the
    // next call.
    m_loadedPaths.push_back(localized);
    return true;
}

// No path is recorded here. Reading the same element twice adds nothing, because its names are
// already taken.
void UIStyleTable::readElement(const tinyxml2::XMLElement& root) {
    std::lock_guard<std::mutex> lock(m_mutex);
    readStyles(root);
}

// The caller must hold m_mutex. As a std::mutex cannot be locked twice by one thread, neither this
// method nor a style's load may call the table's locking methods.
void UIStyleTable::readStyles(const tinyxml2::XMLElement& root) {
    // A resolution of 0 or less would divide the rectangles by nothing: it counts as absent.
    int32_t resolution = root.IntAttribute("resolution_hd", kDefaultResolution);
    if (resolution <= 0)
        resolution = kDefaultResolution;
    for (const tinyxml2::XMLElement* element = root.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const int32_t kind = uiStyleKindFromName(element->Name());
        // An element with an unknown name has kind -1 and gets no style, so m_styles is never
        // indexed with -1 below.
        std::unique_ptr<UIStyle> style = uiCreateStyle(kind);
        if (style == nullptr)
            continue;
        style->load(*this, *element, resolution);
        // Every accessor of an image list answers from one of its images: an empty list has none.
        if (const UIStyleImageList* list = style->asImageList(); list != nullptr && list->getImageCount() == 0)
            continue;
        const std::string name = style->name;
        // The first style of a kind to claim a name keeps it; a later duplicate is destroyed. Load
        // order therefore decides which one wins, and pointers already handed out stay valid.
        m_styles[kind].try_emplace(name, std::move(style));
    }
}

// The paths go together with the styles; otherwise load would report success for a file whose
// styles are gone.
void UIStyleTable::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& styles : m_styles)
        styles.clear();
    m_loadedPaths.clear();
}

// The lock covers the look-up, not the later use of the pointer. Adding styles does not move the
// one found, since the map holds it through a unique_ptr, but clear() destroys it.
const UIStyle* UIStyleTable::find(int32_t kind, const std::string& name) const {
    if (kind < 0 || kind >= UI_STYLE_KIND_COUNT)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_styles[kind].find(name);
    return found != m_styles[kind].end() ? found->second.get() : nullptr;
}

const UIStyleImage* UIStyleTable::findImage(const std::string& name) const {
    const UIStyle* style = find(UI_STYLE_IMAGE, name);
    return style != nullptr ? style->asImage() : nullptr;
}

const UIStyleImageList* UIStyleTable::findImageList(const std::string& name) const {
    const UIStyle* style = find(UI_STYLE_IMAGE_LIST, name);
    return style != nullptr ? style->asImageList() : nullptr;
}

const UIStyleMenu* UIStyleTable::findMenu(const std::string& name) const {
    const UIStyle* style = find(UI_STYLE_MENU, name);
    return style != nullptr ? style->asMenu() : nullptr;
}

const UIStyleScrollBar* UIStyleTable::findScrollBar(const std::string& name) const {
    const UIStyle* style = find(UI_STYLE_SCROLL_BAR, name);
    return style != nullptr ? style->asScrollBar() : nullptr;
}

// Appends without locking; the caller must hold m_mutex and pass a kind in range.
void UIStyleTable::appendKind(std::vector<const UIStyle*>& out, int32_t kind) const {
    for (const auto& [name, style] : m_styles[kind])
        out.push_back(style.get());
}

// One lock spans all the kinds, so the result is a consistent snapshot, grouped by kind. What out
// already holds is kept.
void UIStyleTable::getAll(std::vector<const UIStyle*>& out) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int32_t kind = 0; kind < UI_STYLE_KIND_COUNT; ++kind)
        appendKind(out, kind);
}

void UIStyleTable::getAllOfKind(std::vector<const UIStyle*>& out, int32_t kind) const {
    if (kind < 0 || kind >= UI_STYLE_KIND_COUNT)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    appendKind(out, kind);
}

size_t UIStyleTable::getStyleCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const auto& styles : m_styles)
        count += styles.size();
    return count;
}

// Counts files read through load; elements given to readElement do not show up here.
int32_t UIStyleTable::getLoadedFileCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int32_t(m_loadedPaths.size());
}
