// Star files as bytes and a seeded sky of stars.
#include "StarFileWriter.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "vxgl/math/Random.h"

namespace starfile {

namespace {

// Builds star files in memory, makes seeded stars for them and checks a file's head. writeStarFile
// emits a 16-byte header and then 20 bytes per star, with words written low byte first through
// putWord. describeStarFile copies the header back in the host's byte order, so the two agree on a
// little-endian machine. makeSky supplies the stars and takes its numbers through unit.
void putWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(word >> (8 * i)));
}

float unit(vxgl::LcgRandom& random) { return float(random.next()) / 65535.0f; }

} // namespace

std::vector<uint8_t> writeStarFile(const StarFileDesc& desc) {
    std::vector<uint8_t> out;
    putWord(out, desc.magic);
    putWord(out, desc.version);
    // An override from 0 up replaces the real count, so a header can state more or fewer stars
    // than follow.
    putWord(out, desc.countOverride >= 0 ? uint32_t(desc.countOverride) : uint32_t(desc.stars.size()));
    putWord(out, 0);
    for (const vxgl::S_STAR_VERTEX& star : desc.stars) {
        uint32_t words[4];
        std::memcpy(words, &star, sizeof words);
        for (uint32_t word : words)
            putWord(out, word);
        out.insert(out.end(), star.color, star.color + 4);
    }
    return out;
}

std::vector<vxgl::S_STAR_VERTEX> makeSky(uint32_t count, uint32_t seed) {
    vxgl::LcgRandom random(seed);
    std::vector<vxgl::S_STAR_VERTEX> stars(count);
    // Each star takes six draws, so adding, dropping or moving one changes the sky that a seed
    // gives.
    for (vxgl::S_STAR_VERTEX& star : stars) {
        // Uniform on the hemisphere: height uniform in [0, 1], angle uniform around.
        const float y = unit(random);
        const float angle = unit(random) * 2.0f * std::numbers::pi_v<float>;
        const float ring = std::sqrt(std::fmax(0.0f, 1.0f - y * y));
        star.position[0] = ring * std::cos(angle);
        star.position[1] = y;
        star.position[2] = ring * std::sin(angle);
        // The product of two draws leans towards small stars: 0.5 and 0.5 give 1.75, and size 4
        // needs both at 1.
        star.size = 1.0f + 3.0f * unit(random) * unit(random);
        const float warmth = unit(random);
        star.color[0] = uint8_t(200.0f + 55.0f * warmth);
        star.color[1] = uint8_t(215.0f + 25.0f * warmth);
        star.color[2] = uint8_t(255.0f - 40.0f * warmth);
        // The alpha is the star's own place in the twinkle cycle, so neighbours twinkle apart.
        star.color[3] = uint8_t(255.0f * unit(random));
    }
    return stars;
}

bool describeStarFile(const std::vector<uint8_t>& bytes, std::string* line) {
    vxgl::S_STAR_FILE_HEADER header{};
    if (bytes.size() < sizeof header) {
        *line = "shorter than the 16-byte header";
        return false;
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.magic != vxgl::CStarField::kMagic || header.version != vxgl::CStarField::kVersion) {
        *line = "not a star file of version 1000";
        return false;
    }
    // Counted in 64 bits so that a large count cannot wrap to a small size. 500 stars need 16 +
    // 500 * 20 = 10016 bytes; extra bytes at the end are accepted.
    const uint64_t needed = sizeof header + uint64_t(header.starCount) * vxgl::CStarField::kVertexBytes;
    *line = "stars " + std::to_string(header.starCount) + "; bytes " + std::to_string(bytes.size());
    if (bytes.size() < needed) {
        *line += " (needs " + std::to_string(needed) + ")";
        return false;
    }
    return true;
}

} // namespace starfile
