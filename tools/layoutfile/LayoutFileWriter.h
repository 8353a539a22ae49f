// Writer of screen layout files (".vscl"): a layout described as textures, a pane tree, function
// curves, pane groups and animation tags, written in any accepted version form (old header, old
// picture, text box and animation tag records below their thresholds) with sections 0 to 5 and, on
// request, a framework section 256 holding a sprite sheet's bytes. Dictionary entries, counts,
// offsets and the capacities of every pane are derived. Descriptions also come from XML.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace layoutfile {

struct Texture {
    std::string name; // as stored, extension included
    uint8_t attribute = 0; // non-zero: from the common sprite sheet
};

struct Stage {
    uint16_t texture = 0; // index into the textures
    uint8_t mode0 = 4;
    uint8_t mode1 = 0;
    float rows[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    std::vector<uint16_t> frames; // texture indices the stage can switch between
};

struct Part {
    uint32_t colour = 0x00554400u;
    float alpha = 1.0f;
    uint8_t byte4 = 7;
    uint8_t byte5 = 0;
    uint8_t paneFlag0 = 0;
    uint8_t paneFlag1 = 0;
};

struct TextSettings {
    std::array<uint32_t, 4> colours = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    float scale[2] = {1.0f, 1.0f};
    int16_t charSpacing = 0;
    int16_t lineSpacing = 0;
    uint8_t alignment = 0x11;
    uint8_t fontIndex = 0;
    uint8_t paletteIndex = 0;
    uint8_t formatterOption = 1;
    uint8_t shadowEnabled = 0;
    int8_t fitMode = 0;
    uint8_t edgeEnabled = 0;
    int16_t shadowOffset[2] = {1, 4};
    std::array<uint32_t, 4> shadowColours = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    float edgeWidth = 1.0f;
    uint32_t edgeColour = 0xFF000000u;
    uint8_t lineBreakMode = 0;
    uint8_t scrollEnabled = 0;
    uint8_t scrollDirection = 0;
    uint8_t scrollMode = 0;
    float scrollSpeed = 1.0f;
    uint16_t secondControlValue = 10;
    uint8_t secondControlEnabled = 0;
    std::array<uint8_t, 4> fadeWidths = {};
    uint8_t scrollOnlyWhenNotFitting = 0;
    uint16_t scrollStartWait = 0;
    uint16_t scrollValueB = 0;
};

enum PaneKind : int8_t { kNull = 0, kPicture = 1, kTextBox = 2, kWindow = 3 };

struct Pane {
    std::string name;
    int8_t kind = kNull;
    int16_t parent = -1; // index of an earlier or later pane; -1 the root
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // quaternion x, y, z, w
    float scale[2] = {1.0f, 1.0f};
    int16_t size[2] = {0, 0};
    uint8_t anchor = 0x11;
    uint8_t origin = 0x11;
    bool visible = true;
    // -1: as many as the file's curves and children need.
    int32_t curveCapacity = -1;
    int32_t childCapacity = -1;
    std::array<uint32_t, 4> corners = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<Part, 10> parts{};           // a window uses all ten, the others part 0
    // Part 0's interpolation colours: black texels stay black and white texels white, so the
    // texture shows as it stands.
    uint32_t wordPair[2] = {0u, 0xFFFFFFFFu};
    float floatPair[2] = {1.0f, 1.0f};        // part 0 (picture)
    // Picture: stages[0], one to three; window: stages[1] to stages[9], none or one to three.
    std::array<std::vector<Stage>, 10> stages{};
    std::array<std::array<float, 2>, 9> frameFloatPairs{}; // window parts 1 to 9
    // Text box.
    std::u16string text;
    bool hasText = false;
    TextSettings textSettings;
    // Window.
    std::array<uint32_t, 4> windowValues = {0x41800000u, 0x41800000u, 0x41800000u, 0x41800000u}; // 16.0f
    int8_t windowValue4 = 0;
};

struct Key {
    double frame = 0.0;
    double outFrameOffset = 0.0;
    double outValueOffset = 0.0;
    double inFrameOffset = 0.0;
    double inValueOffset = 0.0;
    double leavingValue = 0.0;
    double arrivingValue = 0.0;
    uint8_t interpolation = 2;
};

struct Curve {
    uint16_t pane = 0;
    int8_t attributeKind = 0;
    uint8_t component = 0;
    double defaultValue = 0.0;
    double lowerBound = -1.0e9;
    double upperBound = 1.0e9;
    std::vector<Key> keys;
};

struct Group {
    std::string name;
    std::vector<uint16_t> panes;
};

struct Tag {
    std::string name;
    uint16_t startFrame = 0;
    uint16_t endFrame = 0;
    bool hasGroups = true; // false: the group list is 0xFFFF
    std::vector<uint16_t> groups;
    // Animator flags 5, 16, 8, 7, 9 to 12, 13 to 15 in file order; all set by default.
    std::array<uint8_t, 11> flags = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int8_t sectionValue = 1;
};

enum class FrameworkSection { None, AfterLayout, BeforeTextures };

struct Layout {
    std::string version = "8300";
    std::vector<Texture> textures;
    std::vector<Pane> panes;
    std::vector<Curve> curves;
    std::vector<Group> groups;
    std::vector<Tag> tags;
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    uint8_t paneFlag9Switch = 0;
    uint8_t layoutFlag0 = 0;
    // Section 256 with the sprite sheet's bytes as its dictionary 1 entry.
    FrameworkSection framework = FrameworkSection::None;
    std::vector<uint8_t> spriteSheet;
    // Include section 256 in the header's section count (the framework finds it only then).
    bool countFrameworkSection = true;
};

// The file's bytes; empty with the reason in *error when the description cannot be written (an
// unknown version, a count or index beyond what the format holds, a name that is empty).
std::vector<uint8_t> writeLayout(const Layout& layout, std::string* error);

// A description from XML text (see LayoutXml.cpp for the elements). False with the reason.
bool parseLayoutXml(const std::string& text, Layout* layout, std::string* error);

// The file's structure as lines of text: version, sections with their record and dictionary
// counts, textures, panes with kind and parent, curves, groups and animation tags. False with the
// reason when the bytes are not a layout file that can be walked.
bool describeLayout(const std::vector<uint8_t>& bytes, std::string* text);

// UTF-8 to UTF-16 code units; false for a malformed sequence.
bool utf8ToUtf16(const std::string& text, std::u16string* out);

} // namespace layoutfile
