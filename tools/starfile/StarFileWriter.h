// Star files as bytes: the header and the 20-byte star vertices, a seeded sky of stars spread
// over the upper half of the unit sphere, and a reader of the head for the info command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/sky/StarField.h"

namespace starfile {

struct StarFileDesc {
    uint32_t magic = vxgl::CStarField::kMagic;
    uint32_t version = vxgl::CStarField::kVersion;
    std::vector<vxgl::S_STAR_VERTEX> stars;
    // The count the header states; the number of stars unless set.
    int64_t countOverride = -1;
};

std::vector<uint8_t> writeStarFile(const StarFileDesc& desc);

// count stars from a seed: directions on the upper hemisphere (y >= 0), sizes 1 to 4, bluish to
// warm white colours with full alpha. The same seed gives the same stars.
std::vector<vxgl::S_STAR_VERTEX> makeSky(uint32_t count, uint32_t seed);

// The head of a star file in one line ("stars 500; bytes 10016"), or why it is not one.
bool describeStarFile(const std::vector<uint8_t>& bytes, std::string* line);

} // namespace starfile
