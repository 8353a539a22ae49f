// Unaligned little-endian words of effect data: bodies are used in place, so every word is read
// and written through memcpy.
#pragma once

#include <cstdint>
#include <cstring>

namespace vxgl::effectwords {

inline int32_t load32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint32_t loadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

inline float loadFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void storeFloat(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

} // namespace vxgl::effectwords
