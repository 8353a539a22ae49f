// A value of trivially copyable type read from bytes that need not be aligned for it (file images
// in memory, little-endian as the machine).
#pragma once

#include <cstring>
#include <type_traits>

namespace vxgl {

template <typename T>
T readUnaligned(const void* bytes) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace vxgl
