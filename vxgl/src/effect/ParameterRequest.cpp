// Parameter request delivery.
#include "vxgl/effect/ParameterRequest.h"

#include <cstring>

#include "vxgl/math/ScalarMath.h"

namespace vxgl {

// Fills a typed destination from a request. A request with a delivery callback gets the
// destination type stored in it before the callback runs, which then does all the writing.
// Otherwise the low 32 bits are converted between integer and float as needed, and vector and
// matrix destinations copy 16 or 64 bytes through the pointer held in the value.
void deliverParameter(S_PARAMETER_REQUEST* request, void* destination, uint32_t destinationType) {
    if (request->delivery != nullptr) {
        request->type = destinationType;
        request->delivery(request, destination);
        return;
    }
    const uint32_t kind = request->type >> 16;
    const auto low = uint32_t(request->value);
    float asFloat;
    std::memcpy(&asFloat, &low, 4);
    switch (destinationType) {
    case kParameterTypeInteger: {
        const int32_t v = kind == kParameterInteger ? int32_t(low) : truncToInt32(asFloat);
        std::memcpy(destination, &v, 4);
        break;
    }
    case kParameterTypeFloat: {
        const float v = kind == kParameterInteger ? float(int32_t(low)) : asFloat;
        std::memcpy(destination, &v, 4);
        break;
    }
    case kParameterTypeVector:
    case kParameterTypeMatrix:
        // A null source leaves the destination as it was.
        if (const auto* source = reinterpret_cast<const float*>(uintptr_t(request->value)); source != nullptr)
            std::memcpy(destination, source, destinationType == kParameterTypeVector ? 16 : 64);
        break;
    default:
        break;
    }
}

} // namespace vxgl
