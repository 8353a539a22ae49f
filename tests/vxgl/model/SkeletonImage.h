// A skeleton image for tests: the node table (bone count, node-id count, node id -> bone) at byte
// 0 and the bone records (48 bytes: scale, parent word, rotation, translation) from byte 64.
// Record b is the identity with translation (b, 0, 0) and the given parent word.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace skeletonimage {

inline constexpr size_t kBoneRecords = 64;

inline std::vector<uint8_t> build(const std::vector<int16_t>& nodeBones, const std::vector<int32_t>& parents) {
    std::vector<uint8_t> image(kBoneRecords + 48 * parents.size(), 0);
    const int16_t counts[2] = {int16_t(parents.size()), int16_t(nodeBones.size())};
    std::memcpy(image.data() + 4, counts, 4);
    std::memcpy(image.data() + 12, nodeBones.data(), nodeBones.size() * 2);
    for (size_t b = 0; b < parents.size(); ++b) {
        const float record[12] = {1, 1, 1, 0, 0, 0, 0, 1, float(b), 0, 0, 1};
        std::memcpy(image.data() + kBoneRecords + 48 * b, record, sizeof record);
        std::memcpy(image.data() + kBoneRecords + 48 * b + 12, &parents[b], 4);
    }
    return image;
}

} // namespace skeletonimage
