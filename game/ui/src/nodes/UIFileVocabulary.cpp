// The vocabulary of UI files: node kinds, attribute value tables, the name hash and the
// attribute readers.
#include "ui/nodes/UIFileVocabulary.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Translates between the text of UI files and the numbers the nodes use. Names are looked up by
// position, so each table must keep the order of the constants it stands for, and each lookup
// chooses its own answer for unknown text. The attribute readers return the caller's fallback when
// an attribute is missing, which lets a node pass its current value to keep it.
constexpr const char* kKindNames[UI_NODE_KIND_COUNT] = {
    "node",     "text", "image",    "menu",        "menu_item", "anim_ctrl", "model", "model_node",
    "scroll_bar", "feed", "selector", "fan", "text_slider", "sprite",    "quads",     "lines",
};

// Index of name in a table of names; fallback for any other text.
template <size_t N>
int32_t indexOf(const char* const (&names)[N], const char* name, int32_t fallback) {
    if (name == nullptr)
        return fallback;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return int32_t(i);
    return fallback;
}

constexpr const char* kBlendNames[] = {"non", "ave", "add", "sub"};
// Runs parallel to kBlendNames: one kind indexes both, so "add" is kind 2 and gives 0x114400. A
// new blend needs an entry in each, and the limits of 4 below must grow too.
constexpr uint32_t kBlendWords[] = {0x1100u, 0x554400u, 0x114400u, 0x114422u};

} // namespace

// The reverse of uiNodeKindFromName; null for a kind outside the table.
const char* uiNodeKindName(int32_t kind) { return kind >= 0 && kind < UI_NODE_KIND_COUNT ? kKindNames[kind] : nullptr; }

int32_t uiBlendKindFromName(const char* name) { return indexOf(kBlendNames, name, UI_BLEND_AVE); }

// Yields a position, not a truth value: "keep" is 0, "true" 1 and "false" 2, with -1 for other
// text.
int32_t uiTriStateFromName(const char* name) {
    constexpr const char* kNames[] = {"keep", "true", "false"};
    return indexOf(kNames, name, -1);
}

int32_t uiMaskModeFromName(const char* name) {
    constexpr const char* kNames[] = {"none", "create", "masked"};
    return indexOf(kNames, name, UI_MASK_NONE);
}

int32_t uiCullModeFromName(const char* name) {
    constexpr const char* kNames[] = {"none", "off", "cw", "ccw"};
    return indexOf(kNames, name, UI_CULL_NONE);
}

// Unlike the mask and cull lookups, which fall back to their "none" constants, this one reports
// unknown text as -1.
int32_t uiImageModeFromName(const char* name) {
    constexpr const char* kNames[] = {"sprite", "wrap", "stretch"};
    return indexOf(kNames, name, -1);
}

uint32_t uiBlendWord(int32_t kind) { return kind >= 0 && kind < 4 ? kBlendWords[kind] : kBlendWords[UI_BLEND_AVE]; }

// A word outside the table also gives UI_BLEND_AVE, so converting back need not return the same
// word.
int32_t uiBlendKindFromWord(uint32_t word) {
    for (int32_t kind = 0; kind < 4; ++kind)
        if (kBlendWords[kind] == word)
            return kind;
    return UI_BLEND_AVE;
}

int32_t uiNodeKindFromName(const char* name) {
    if (name == nullptr)
        return -1;
    for (int32_t kind = 0; kind < UI_NODE_KIND_COUNT; ++kind)
        if (std::strcmp(name, kKindNames[kind]) == 0)
            return kind;
    return -1;
}

int32_t uiNameHash(const char* text) {
    uint32_t h = 0x811C9DC5u;
    for (const char* p = text; *p != '\0'; ++p) {
        // The signed cast makes bytes from 0x80 up also flip the upper 24 bits. Changing it would
        // alter the hashes of non-ASCII names.
        h ^= uint32_t(int32_t(static_cast<signed char>(*p)));
        h *= 16777619u;
    }
    return int32_t(h);
}

bool uiReadBool(const tinyxml2::XMLElement& element, const char* name, bool fallback) {
    const char* text = element.Attribute(name);
    if (text == nullptr)
        return fallback;
    return strcasecmp(text, "false") != 0;
}

Vector3 uiReadVector(const tinyxml2::XMLElement& element, const char* name, const Vector3& fallback) {
    Vector3 value = fallback;
    if (const char* text = element.Attribute(name))
        std::sscanf(text, "%f,%f,%f", &value.x(), &value.y(), &value.z());
    return value;
}

ColorRGBA8 uiReadColor(const tinyxml2::XMLElement& element, const char* name, const ColorRGBA8& fallback) {
    const char* text = element.Attribute(name);
    if (text == nullptr)
        return fallback;
    // Starts from the fallback, so "255,128" replaces red and green and keeps blue and alpha.
    float v[4] = {float(fallback.r), float(fallback.g), float(fallback.b), float(fallback.a)};
    std::sscanf(text, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        // A value outside 0..255 would wrap round in the byte; it is held at the nearest end.
        const float clamped = std::isnan(v[i]) ? 0.0f : std::clamp(v[i], 0.0f, 255.0f);
        // Adding a half rounds to the nearest integer: 127.6 becomes 128. At the upper end 255.5
        // is cut to 255, so the byte cannot overflow. NaN was replaced before this because clamp
        // would let it through.
        bytes[i] = uint8_t(clamped + 0.5f);
    }
    return ColorRGBA8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

float uiReadFloat(const tinyxml2::XMLElement& element, const char* name, float fallback) {
    const char* text = element.Attribute(name);
    // The fallback covers a missing attribute only; text that is not a number reads as 0.
    return text != nullptr ? float(std::atof(text)) : fallback;
}
