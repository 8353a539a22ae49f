// The placement record of one field gimmick as its map's placement file gives it: what it is, where
// it stands, how it looks, when it is there and its ten type-specific parameters, and the reader of
// those files. Tag fields hold indices into their tag tables (-1 none). Lengths are metres and
// angles degrees here; the gimmick converts them when it is built.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

class FMGimmickBase;

struct FMGimmickProperty {
    static constexpr int32_t kValueCount = 10;

    // A record's own defaults; the reader gives absent attributes their own (see the reader).
    int32_t fixID = -1;
    int32_t gimmickTypeTag = -1;
    int32_t formTag = -1;
    Vector3 formParam{1.0f, 1.0f, 1.0f};
    Vector3 position{0.0f};
    float rotationY = 0.0f;
    float rotX = 0.0f;
    float iconRatationY = 0.0f;
    int32_t group = -1;
    int32_t model = -1;
    int32_t effect = -1;
    Vector3 objScale{1.0f, 1.0f, 1.0f};
    Vector3 objRot{0.0f};
    int32_t icon = -1;
    // Bit w: present in weather w; 0 any weather.
    int32_t weather = 0;
    // Percent chance of being there each time presence is decided.
    int32_t rate = 100;
    int32_t startTZ = -1;
    int32_t endTZ = -1;
    int32_t startEvent = -1;
    int32_t endEvent = -1;
    bool saveFlag = false;
    std::array<int32_t, kValueCount> values{};
    int32_t enumTag = -1;
};

// A placement file holds at most this many gimmicks; further elements are ignored (logged). The
// gimmick indices a file gives then stay below 998 and 999, the values with which the gimmick info
// pane marks itself locked by a talk prompt or held by a talk partner.
inline constexpr int32_t kMaxGimmicksPerPlacementFile = 998;

// "Saves/FieldMap/gimmick/GIMMICK_" + the map's tag + ".xml".
std::string gimmickFileName(const char* mapTag);

// A parameter written as a number ("12abc" is 12) or as a tag of one of the tables its prefix
// names; "0" is 0, anything else (the empty text, "00") -1.
int32_t parseGimmickParamValue(const char* text);

// Reads the placement file "ROOT:" + name: one record per element of the root, in order (comments
// and text are not records). A file that cannot be read or parsed, or has no root, leaves the list
// as it was (false).
bool readGimmickProperties(const char* name, std::vector<FMGimmickProperty>& records);
// The same from a document's text.
bool parseGimmickProperties(const void* text, uint64_t length, std::vector<FMGimmickProperty>& records);

// Writes the data records of the gimmicks to "ROOT:" + name (language folders substituted), an
// editing aid: a "Property" per record with a fixed id of 0 or more, its tag fields as index
// numbers, so the reader, which takes tag names, gives -1 for them. False when the file cannot be
// written (a previous file stays).
bool writeGimmickXml(const char* name, const std::vector<FMGimmickBase*>& gimmicks);
// The document the writer saves, for these records.
std::string gimmickXmlText(const std::vector<const FMGimmickProperty*>& records);
