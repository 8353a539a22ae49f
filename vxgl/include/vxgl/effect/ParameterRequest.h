// A request that sets one parameter of an effect element: the id picks the destination, the type
// word says what the value is, and an optional callback writes the destination itself.
#pragma once

#include <cstdint>

namespace vxgl {

struct S_PARAMETER_REQUEST;
using ParameterDelivery = void (*)(S_PARAMETER_REQUEST* request, void* destination);

// Value kinds (high half of the type word).
inline constexpr uint32_t kParameterInteger = 0;
inline constexpr uint32_t kParameterFloat = 1;
inline constexpr uint32_t kParameterVector = 3;
inline constexpr uint32_t kParameterMatrix = 4;
// Type words of destinations, as a callback sees them.
inline constexpr uint32_t kParameterTypeInteger = 0x4;
inline constexpr uint32_t kParameterTypeFloat = 0x10004;
inline constexpr uint32_t kParameterTypeVector = 0x30010;
inline constexpr uint32_t kParameterTypeMatrix = 0x40040;

struct S_PARAMETER_REQUEST {
    int32_t id = 0;
    // Low 16 bits: value size in bytes; high 16 bits: value kind.
    uint32_t type = 0;
    // An integer or a float in the low bits, or the address of four or sixteen floats.
    uint64_t value = 0;
    ParameterDelivery delivery = nullptr;
};

// Writes the request's value into a destination of the given type word (one of the four above).
void deliverParameter(S_PARAMETER_REQUEST* request, void* destination, uint32_t destinationType);

} // namespace vxgl
