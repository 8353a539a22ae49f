// The screen layout file (".vscl") as stored: file header, section header, dictionary ids and the
// fixed records of every section, each laid out byte for byte as in the file (little-endian), so a
// record is read by copying its bytes into a zeroed record and a writer fills one field by field.
// Version words compare as little-endian 32-bit words: the last version digit is the most
// significant, so "9200" sorts below "0300", which sorts below "1300".
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxgl::scl {

namespace vscl {

inline constexpr uint32_t kMagic = 0x5653434Cu; // "LCSV"

// Version thresholds: each form applies from its word on.
inline constexpr uint32_t kVersion4200 = 0x30303234u; // lowest accepted
inline constexpr uint32_t kVersion5200 = 0x30303235u; // layout flag 0 read
inline constexpr uint32_t kVersion7200 = 0x30303237u; // 104-byte picture pane
inline constexpr uint32_t kVersion8200 = 0x30303238u; // curve component read
inline constexpr uint32_t kVersion9200 = 0x30303239u; // window value 4 read; highest of the first run
inline constexpr uint32_t kVersion0300 = 0x30303330u; // lowest of the second run
inline constexpr uint32_t kVersion1300 = 0x30303331u; // 76-byte header
inline constexpr uint32_t kVersion2300 = 0x30303332u; // 36-byte animation tag
inline constexpr uint32_t kVersion3300 = 0x30303333u; // 184-byte text box pane
inline constexpr uint32_t kVersion8300 = 0x30303338u; // highest accepted

// The word of four version characters as they stand in the file.
constexpr uint32_t versionWord(const char digits[4]) {
    return uint32_t(uint8_t(digits[0])) | uint32_t(uint8_t(digits[1])) << 8 | uint32_t(uint8_t(digits[2])) << 16 |
           uint32_t(uint8_t(digits[3])) << 24;
}
constexpr bool isAcceptedVersion(uint32_t word) {
    return (word >= kVersion4200 && word <= kVersion9200) || (word >= kVersion0300 && word <= kVersion8300);
}

inline constexpr uint32_t kHeaderBytes = 76;
inline constexpr uint32_t kOldHeaderBytes = 100;
inline constexpr uint32_t kSectionHeaderBytes = 28;
inline constexpr uint32_t kDictionaryHeaderBytes = 12;

// Entry references with bit 15 set name no entry; 0xFFFF leaves an optional field empty.
inline constexpr uint16_t kNoEntry = 0xFFFFu;
inline constexpr uint16_t kEntryInvalidBit = 0x8000u;
inline constexpr uint32_t kMissingEntrySize = 0xFFFFFFFFu;

enum SectionId : uint32_t {
    kSectionTextures = 0,
    kSectionPanes = 1,
    kSectionCurves = 2,
    kSectionGroups = 3,
    kSectionAnimationTags = 4,
    kSectionLayout = 5,
    kSectionFramework = 256,
};

enum DictionaryId : uint32_t {
    kDictTextureNames = 0,
    kDictPaneNames = 1,
    kDictFrameLists = 2,
    kDictCurveKeys = 3,
    kDictStageLists = 4,
    kDictStageRows = 5,
    kDictTexts = 6,
    kDictGroupNames = 7,
    kDictGroupPanes = 8,
    kDictTagNames = 9,
    kDictTagGroups = 10,
    // Section 256.
    kDictFrameworkValue = 0,
    kDictFrameworkSheet = 1,
};

// The header in its current form (an old header is converted into it).
struct S_VSCL_HEADER {
    uint32_t magic;
    uint32_t version;
    uint32_t unread0;
    uint32_t sectionCount;
    uint16_t textureCount;
    uint16_t paneCount;
    uint16_t nullPaneCount;
    uint16_t picturePaneCount;
    uint16_t textBoxPaneCount;
    uint16_t windowPaneCount;
    uint16_t curveCount;
    uint16_t groupCount;
    uint16_t animationTagCount;
    uint8_t unread1[42];
};
static_assert(sizeof(S_VSCL_HEADER) == kHeaderBytes);
// Where the old 100-byte header keeps its counts (texture to text box, then curve to tag).
inline constexpr uint32_t kOldHeaderFirstCounts = 40;
inline constexpr uint32_t kOldHeaderLaterCounts = 52;

struct S_VSCL_SECTION_HEADER {
    uint32_t id;
    uint32_t size;           // header included
    uint32_t recordBytes;    // record area
    uint32_t dictionaryBytes;
    uint16_t dictionaryCount;
    uint16_t recordCount;
    uint32_t recordOffset;     // from the section start
    uint32_t dictionaryOffset; // from the section start
};
static_assert(sizeof(S_VSCL_SECTION_HEADER) == kSectionHeaderBytes);

struct S_VSCL_TEXTURE_DATA {
    uint16_t unread0;
    uint16_t nameEntry;
    uint8_t attribute; // non-zero: from the common sprite sheet
    uint8_t unread1[3];
};
static_assert(sizeof(S_VSCL_TEXTURE_DATA) == 8);

struct S_VSCL_FCURVE_DATA {
    double defaultValue;
    double lowerBound;
    double upperBound;
    uint16_t keyEntry;
    uint16_t targetPane;
    uint8_t unread0;
    int8_t attributeKind;
    uint8_t attributeComponent; // from "8200"
    uint8_t unread1;
};
static_assert(sizeof(S_VSCL_FCURVE_DATA) == 32);

struct S_VSCL_FCURVE_KEY_DATA {
    double frame;
    double outFrameOffset;
    double outValueOffset;
    double inFrameOffset;
    double inValueOffset;
    double leavingValue;
    double arrivingValue;
    uint8_t interpolation;
    uint8_t unread[7];
};
static_assert(sizeof(S_VSCL_FCURVE_KEY_DATA) == 64);

struct S_VSCL_GROUP_DATA {
    uint16_t nameEntry;
    uint16_t paneListEntry;
};
static_assert(sizeof(S_VSCL_GROUP_DATA) == 4);

struct S_VSCL_ANIMTAG_DATA {
    uint16_t nameEntry;
    uint16_t groupListEntry; // 0xFFFF: none
    uint16_t startFrame;
    uint16_t endFrame;
    // Animator flags 5, 16, 8, 7, then 9 to 12, then 13 to 15; bit 0 of each byte counts.
    uint8_t flag5;
    uint8_t flag16;
    uint8_t flag8;
    uint8_t flag7;
    uint8_t flags9to12[4];
    uint8_t flags13to15[3];
    int8_t sectionValue;
    uint16_t unread0;
    uint8_t unread1[14];
};
static_assert(sizeof(S_VSCL_ANIMTAG_DATA) == 36);
inline constexpr uint32_t kOldAnimTagBytes = 20;

struct S_VSCL_LAYOUT_DATA {
    uint32_t unread0;
    uint32_t valueA;
    uint32_t valueB;
    uint8_t paneFlag9Switch;
    uint8_t layoutFlag0; // from "5200"
    uint8_t unread1[2];
};
static_assert(sizeof(S_VSCL_LAYOUT_DATA) == 16);

struct S_VSCL_FRAMEWORK_DATA {
    uint16_t valueEntry;
    uint16_t spriteSheetEntry;
    uint8_t unread[64];
};
static_assert(sizeof(S_VSCL_FRAMEWORK_DATA) == 68);

// ---- pane records (section 1) ----

enum PaneKind : int8_t { kPaneNull = 0, kPanePicture = 1, kPaneTextBox = 2, kPaneWindow = 3 };

struct S_VSCL_PANE_DATA {
    uint16_t index;
    uint16_t nameEntry;
    float position[3];
    float rotation[4]; // quaternion x, y, z, w
    float scale[2];
    int16_t size[2];
    uint8_t anchor;
    uint8_t origin;
    int16_t parent; // -1: the root
    int8_t kind;
    uint8_t visible;
    uint16_t curveCapacity;
    uint16_t childCapacity;
    uint8_t unread[2];
};
static_assert(sizeof(S_VSCL_PANE_DATA) == 56);

struct S_VSCL_PART_DATA {
    uint32_t colour;
    float alpha;
    uint8_t byte4;
    uint8_t byte5;
    uint8_t paneFlag0;
    uint8_t paneFlag1;
};
static_assert(sizeof(S_VSCL_PART_DATA) == 12);

struct S_VSCL_NULL_PANE_DATA {
    S_VSCL_PANE_DATA pane;
    S_VSCL_PART_DATA part;
};
static_assert(sizeof(S_VSCL_NULL_PANE_DATA) == 68);

struct S_VSCL_PICTURE_PANE_DATA {
    S_VSCL_PANE_DATA pane;
    uint32_t cornerColours[4];
    S_VSCL_PART_DATA part;
    float floatPair[2];
    uint16_t stageListEntry;
    uint8_t unread[2];
    uint32_t wordPair[2];
};
static_assert(sizeof(S_VSCL_PICTURE_PANE_DATA) == 104);
inline constexpr uint32_t kOldPicturePaneBytes = 96;

struct S_VSCL_TEXT_DATA {
    uint32_t colours[4];
    float scale[2];
    int16_t charSpacing;
    int16_t lineSpacing;
    uint16_t textEntry; // 0xFFFF: none
    uint8_t alignment;
    uint8_t fontIndex;
    uint8_t paletteIndex;
    uint8_t formatterOption;
    uint8_t shadowEnabled;
    int8_t fitMode;
    uint8_t edgeEnabled;
    uint8_t unread0;
    int16_t shadowOffset[2];
    uint8_t unread1[2];
    uint32_t shadowColours[4];
    float edgeWidth;
    uint32_t edgeColour;
    uint8_t lineBreakMode;
    uint8_t scrollEnabled;
    uint8_t scrollDirection;
    uint8_t scrollMode;
    float scrollSpeed;
    uint16_t secondControlValue;
    uint8_t secondControlEnabled;
    uint8_t fadeWidths[4];
    uint8_t scrollOnlyWhenNotFitting;
    uint16_t scrollStartWait;
    uint16_t scrollValueB;
};
static_assert(sizeof(S_VSCL_TEXT_DATA) == 88);

struct S_VSCL_TEXT_BOX_PANE_DATA {
    S_VSCL_PANE_DATA pane;
    S_VSCL_PART_DATA part;
    uint32_t wordPair[2];
    S_VSCL_TEXT_DATA text;
    uint8_t unread[20];
};
static_assert(sizeof(S_VSCL_TEXT_BOX_PANE_DATA) == 184);
inline constexpr uint32_t kOldTextBoxPaneBytes = 112;

struct S_VSCL_WINDOW_FRAME_DATA {
    float floatPair[2];
    uint16_t stageListEntry; // 0xFFFF: none
    uint16_t unread;
};
static_assert(sizeof(S_VSCL_WINDOW_FRAME_DATA) == 12);

struct S_VSCL_WINDOW_PANE_DATA {
    S_VSCL_PANE_DATA pane;
    uint32_t cornerColours[4];
    S_VSCL_PART_DATA part0;
    S_VSCL_PART_DATA parts[9]; // parts 1 to 9
    S_VSCL_WINDOW_FRAME_DATA frames[9];
    uint8_t unread0[72];
    uint32_t windowValues[4];
    int8_t windowValue4; // from "9200"
    uint8_t unread1[39];
};
static_assert(sizeof(S_VSCL_WINDOW_PANE_DATA) == 428);

struct S_VSCL_TEXTURE_STAGE_DATA {
    uint16_t frameListEntry; // 0xFFFF: none
    uint16_t rowsEntry;
    uint16_t textureIndex;
    uint8_t mode0;
    uint8_t mode1;
};
static_assert(sizeof(S_VSCL_TEXTURE_STAGE_DATA) == 8);
inline constexpr uint32_t kMaxStageRecords = 3;

struct S_VSCL_STAGE_ROW_DATA {
    float rows[4][2]; // (u, v) at corners 0 to 3
};
static_assert(sizeof(S_VSCL_STAGE_ROW_DATA) == 32);

static_assert(offsetof(S_VSCL_PANE_DATA, parent) == 46 && offsetof(S_VSCL_PANE_DATA, curveCapacity) == 50);
static_assert(offsetof(S_VSCL_PICTURE_PANE_DATA, stageListEntry) == 92 && offsetof(S_VSCL_PICTURE_PANE_DATA, wordPair) == 96);
static_assert(offsetof(S_VSCL_TEXT_DATA, shadowColours) == 44 && offsetof(S_VSCL_TEXT_DATA, fadeWidths) == 79 &&
              offsetof(S_VSCL_TEXT_DATA, scrollStartWait) == 84);
static_assert(offsetof(S_VSCL_TEXT_BOX_PANE_DATA, text) == 76);
static_assert(offsetof(S_VSCL_WINDOW_PANE_DATA, frames) == 192 && offsetof(S_VSCL_WINDOW_PANE_DATA, windowValues) == 372 &&
              offsetof(S_VSCL_WINDOW_PANE_DATA, windowValue4) == 388);
static_assert(offsetof(S_VSCL_ANIMTAG_DATA, sectionValue) == 19);

// The record size of a pane kind in a file of the given version; 0 for a kind outside 0 to 3.
constexpr uint32_t paneRecordBytes(int8_t kind, uint32_t version) {
    switch (kind) {
    case kPaneNull:
        return sizeof(S_VSCL_NULL_PANE_DATA);
    case kPanePicture:
        return version >= kVersion7200 ? sizeof(S_VSCL_PICTURE_PANE_DATA) : kOldPicturePaneBytes;
    case kPaneTextBox:
        return version >= kVersion3300 ? sizeof(S_VSCL_TEXT_BOX_PANE_DATA) : kOldTextBoxPaneBytes;
    case kPaneWindow:
        return sizeof(S_VSCL_WINDOW_PANE_DATA);
    default:
        return 0;
    }
}

} // namespace vscl

} // namespace vxgl::scl
