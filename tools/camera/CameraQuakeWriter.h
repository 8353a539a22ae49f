// Writes camera-shake pattern files: a database of typeCount patterns, each pattern an element
// "CameraQuakeData" id="cq_obj_<n>" holding six channel elements of up to 16 keys. A channel is
// written as a "CQ_ENVELOPE_LINKER_DATA" element unless another element name is given, which lets
// fixtures put foreign elements in a channel position.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nerithquake {

struct QuakeKey {
    float point = 0.0f;
    int frame = 0;
    int liner = 1;
};

struct QuakeChannel {
    std::vector<QuakeKey> keys;
    int bLoop = 0;
    // The "num" attribute; the number of keys when not given.
    std::optional<int> num;
    float initData = 0.0f;
    int offset = 0;
    // Written under this name instead of "CQ_ENVELOPE_LINKER_DATA" when not empty (no attributes).
    std::string element;
};

struct QuakePattern {
    // The "id" attribute is "cq_obj_<id>" unless idText is given.
    int id = 0;
    std::optional<std::string> idText;
    // In channel order: lower x, upper x, lower y, upper y, lower z, upper z.
    std::vector<QuakeChannel> channels;
};

// A channel holding one key of the given value.
QuakeChannel constantChannel(float value);

// The whole file.
std::string writeCameraQuakeXml(int typeCount, const std::vector<QuakePattern>& patterns);

} // namespace nerithquake
