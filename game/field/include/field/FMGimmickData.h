// The placement record of one field gimmick as its map's gimmick file gives it: what it is, where
// it stands, how it looks, when it exists and its ten type-specific parameters. Tag fields hold
// indices into their tag tables (-1 none).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

struct FMGimmickData {
    static constexpr int32_t kParamCount = 10;

    int32_t fixID = 0;
    int32_t gimmickType = -1;
    int32_t form = -1;
    Vector3 formParam{0.0f};
    Vector3 position{0.0f};
    float rotationY = 0.0f;
    float rotX = 0.0f;
    float iconRotationY = 0.0f;
    int32_t group = -1;
    int32_t model = -1;
    int32_t effect = -1;
    Vector3 objScale{1.0f, 1.0f, 1.0f};
    Vector3 objRot{0.0f};
    int32_t icon = -1;
    int32_t weather = 0;
    int32_t rate = 100;
    int32_t startTimeZone = -1;
    int32_t endTimeZone = -1;
    int32_t startEvent = -1;
    int32_t endEvent = -1;
    bool saveFlag = false;
    std::array<int32_t, kParamCount> params{};
    int32_t enumTag = -1;
};

// "Saves/FieldMap/gimmick/GIMMICK_" + the map's tag + ".xml".
std::string gimmickFileName(const char* mapTag);

// A parameter written as a number ("12abc" is 12) or as a tag of one of the tables its prefix
// names; "0" is 0, anything else -1.
int32_t parseGimmickParamValue(const char* text);

// Fills records from the gimmick file "ROOT:" + name: one record per element of the root, in
// order (comments and text are not records). False, records unchanged, when the file cannot be
// read or has no root element.
bool readGimmickXml(const char* name, std::vector<FMGimmickData>& records);
// The same from a document's text.
bool parseGimmickXml(const void* text, uint64_t length, std::vector<FMGimmickData>& records);
