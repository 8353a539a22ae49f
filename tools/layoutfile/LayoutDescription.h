// A screen layout described the short way the test fixtures and the demo set write them: its panes
// in pane order (the first is the root, the others hang under it), its named pane groups, its
// animations, each with a frame range, the panes it drives and the named groups it plays on, and
// the curves those animations play. LayoutFromDescription turns it into a layout file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace layoutfile {

struct LayoutPaneDescription {
    std::string name;
    uint8_t kind = 0;  // 0 null, 1 picture, 2 text box, 3 window
    bool hidden = false;
    // Size in layout units; 0 x 0 leaves the file's default. The origin byte names the pane's
    // anchor: 0x11 the middle (the file's default), 0 the top-left corner, which list and scroll
    // views ask of the roots they show.
    int16_t width = 0;
    int16_t height = 0;
    uint8_t origin = 0x11;
    // Texture stages of a picture pane, one to three (each on the placeholder).
    uint8_t stages = 1;
    // The text a text box carries in the file (shown until the game sets its own); none when empty.
    std::u16string text = {};
    // Place under the parent in layout units (x to the right, y up, from the parent's anchor).
    float x = 0.0f;
    float y = 0.0f;
    // The texture a picture pane's stages show, by the name its sheet gives it; empty: the
    // placeholder. Who writes the file resolves it (the demo set, against the textures it adds).
    std::string texture = {};
    // Where a text box sets its lines: the high nibble across (0 left, 1 middle, 2 right), the low
    // one down (0 top, 1 middle, 2 bottom), as the file's text alignment holds it.
    uint8_t textAlignment = 0x11;
    // A text box whose text may outgrow it: each new text that is wider than the box scrolls
    // through it to the left, looping, after a short wait; a text that fits stands still.
    bool scrollsWhenLong = false;
    // A text box drawn with a dark outline and a drop shadow below and to the right, for text that
    // stands over the 3D scene.
    bool outlined = false;
    // A one-line text box that shrinks a text wider than itself until it fits.
    bool shrinksToFit = false;
    // The pane's scale across and down, which its children's places and sizes take on too.
    float scale = 1.0f;
    // The pane's turn in the screen's plane, in degrees counter-clockwise (y is up), which its
    // children take on too: a picture drawn pointing right points up at 90 and down at -90.
    float rotationDegrees = 0.0f;
    // A text box's font in the font set, the scale its glyphs are drawn at and the spacing it adds
    // between its lines, in layout units.
    uint8_t fontIndex = 0;
    float textScale = 1.0f;
    int16_t lineSpacing = 0;
    // A picture pane of more than one stage whose later stages draw their texture over the first by
    // their own alpha (a mark or an icon the screen sets over a plate), rather than leaving it.
    bool overlaysStages = false;
    // The pane's alpha in the file (0 to 1), what it shows before an animation sets its own.
    float alpha = 1.0f;
    // A text box's text colour, red in the low byte and alpha in the top one.
    uint32_t textColour = 0xFFFFFFFFu;
};

// A pane group of its own name (screens look groups up by name and add the copies of their
// templates to them), independent of any animation.
struct LayoutGroupDescription {
    std::string name;
    // Names of the panes the group holds, at least one.
    std::vector<std::string> panes;
};

struct LayoutAnimationDescription {
    std::string name;
    uint16_t startFrame = 0;
    uint16_t endFrame = 0;
    // Names of the panes the animation drives (they form a group of the animation's name).
    std::vector<std::string> panes;
    // Names of declared groups (LayoutDescription::groups) the animation also plays on.
    std::vector<std::string> groups = {};
};

// The attributes a curve animates, as the engine's panes apply them: the pane's place across (its
// translation x, layout units from its parent's middle), its alpha (0 to 1, scaled to a byte; a
// text box of alpha 0 is not drawn) and its visibility.
enum LayoutCurveAttribute : int8_t { kCurveTranslateX = 0, kCurveAlpha = 10, kCurveVisibility = 54 };

// How a key's value goes on to the next key's: held until the next key, or along a straight line.
enum LayoutKeyInterpolation : uint8_t { kKeyConstant = 1, kKeyLinear = 2 };

struct LayoutKeyDescription {
    float frame = 0.0f;
    float value = 0.0f;
    uint8_t interpolation = kKeyLinear;
};

// A curve of one pane's attribute over the layout's timeline, keys in frame order: before the
// first key the value is the first key's, after the last the last key's. An animation plays the
// curves of the panes it drives over its own frame range, so a pane holds one curve per attribute
// and part, and the animations of one pane take frame ranges of their own on it.
struct LayoutCurveDescription {
    std::string pane;
    int8_t attribute = kCurveAlpha;
    // The pane's part (a window's frame piece); 0 for the others.
    uint8_t component = 0;
    std::vector<LayoutKeyDescription> keys;
};

struct LayoutDescription {
    std::vector<LayoutPaneDescription> panes;
    std::vector<LayoutAnimationDescription> animationTags;
    // Groups declared on their own; they come first in the file's group section, in this order.
    std::vector<LayoutGroupDescription> groups = {};
    // Pane name -> the earlier pane it hangs under; panes not named here hang under the root.
    std::vector<std::pair<std::string, std::string>> parents;
    // Textures the layout registers under these names beside its picture panes' placeholder (the
    // demo set puts them into the layout's own sheet).
    std::vector<std::string> textures;
    // Curves the animations play, at most one per pane, attribute and component.
    std::vector<LayoutCurveDescription> curves = {};

    const std::string* findParent(const std::string& pane) const {
        for (const auto& [child, parent] : parents)
            if (child == pane)
                return &parent;
        return nullptr;
    }
};

} // namespace layoutfile
