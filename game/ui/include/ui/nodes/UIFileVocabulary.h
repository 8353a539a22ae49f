// The vocabulary of UI scene and style files: the node kinds by element name, the value tables
// of the attributes (blend kinds, tri-states, mask and cull modes, image modes), the name hash
// and the attribute readers, shared by the nodes, the scenes and the style tables.
#pragma once

#include <cstdint>

#include "ui/nodes/ColorRGBA8.h"
#include "vxgl/math/Vector.h"

namespace tinyxml2 {
class XMLElement;
}

// Node kinds: the index of a kind in the element-name table of UI scene files.
enum UINodeKind : int32_t {
    UI_NODE_KIND_NODE = 0,
    UI_NODE_KIND_TEXT = 1,
    UI_NODE_KIND_IMAGE = 2,
    UI_NODE_KIND_MENU = 3,
    UI_NODE_KIND_MENU_ITEM = 4,
    UI_NODE_KIND_ANIM_CTRL = 5,
    UI_NODE_KIND_MODEL = 6,
    UI_NODE_KIND_MODEL_NODE = 7,
    UI_NODE_KIND_SCROLL_BAR = 8,
    UI_NODE_KIND_FEED = 9,
    UI_NODE_KIND_SELECTOR = 10,
    UI_NODE_KIND_FAN = 11,
    UI_NODE_KIND_TEXT_SLIDER = 12,
    UI_NODE_KIND_SPRITE = 13,
    UI_NODE_KIND_QUADS = 14,
    UI_NODE_KIND_LINES = 15,
    UI_NODE_KIND_COUNT = 16,
};

// Mask modes of "alpha_mask" and "stencil_mask".
enum UIMaskMode : int32_t { UI_MASK_NONE = 0, UI_MASK_CREATE = 1, UI_MASK_MASKED = 2 };
// Cull modes of "cull": 0 takes the parent's.
enum UICullMode : int32_t { UI_CULL_NONE = 0, UI_CULL_OFF = 1, UI_CULL_CW = 2, UI_CULL_CCW = 3 };
// Blend kinds of the nodes that blend.
enum UIBlendKind : int32_t { UI_BLEND_NON = 0, UI_BLEND_AVE = 1, UI_BLEND_ADD = 2, UI_BLEND_SUB = 3 };

// The kind of an element name (exact, case-sensitive); -1 for any other name.
int32_t uiNodeKindFromName(const char* name);
// The element name of a kind; null outside 0..15.
const char* uiNodeKindName(int32_t kind);
// 32-bit FNV-1a over the bytes taken as signed values.
int32_t uiNameHash(const char* text);

// Value tables of the UI file vocabulary (exact names; the value for any other text in brackets).
int32_t uiBlendKindFromName(const char* name); // "non" "ave" "add" "sub" (1)
int32_t uiTriStateFromName(const char* name);  // "keep" "true" "false" (-1)
int32_t uiMaskModeFromName(const char* name);  // "none" "create" "masked" (0)
int32_t uiCullModeFromName(const char* name);  // "none" "off" "cw" "ccw" (0)
int32_t uiImageModeFromName(const char* name); // "sprite" "wrap" "stretch" (-1)
// The packed blend word of the graphics context for a blend kind (another kind: "ave"), and back
// (another word: 1).
uint32_t uiBlendWord(int32_t kind);
int32_t uiBlendKindFromWord(uint32_t word);

// Attribute readers of UI files. A bool is false only for "false" in any case; absent: fallback.
bool uiReadBool(const tinyxml2::XMLElement& element, const char* name, bool fallback);
// "%f,%f,%f"; components that do not parse keep the fallback's.
Vector3 uiReadVector(const tinyxml2::XMLElement& element, const char* name, const Vector3& fallback);
// "%f,%f,%f,%f" from 0 to 255, each channel the integer part of value + 0.5; a value outside the
// range is clamped to it; components that do not parse keep the fallback's.
ColorRGBA8 uiReadColor(const tinyxml2::XMLElement& element, const char* name, const ColorRGBA8& fallback);
float uiReadFloat(const tinyxml2::XMLElement& element, const char* name, float fallback);
