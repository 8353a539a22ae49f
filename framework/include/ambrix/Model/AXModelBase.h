// The framework model object as far as the resource code calls it: its part lookup, part
// visibility and animated values. The model base of the scene objects grows from here.
#pragma once

#include <cstdint>

namespace ambrix {

class AXModelBase {
public:
    virtual ~AXModelBase() = default;
    // The index of the part with that name; -1 when there is none.
    virtual int32_t findPart(const char* name) = 0;
    virtual void setPartVisible(bool visible, int32_t part) = 0;
    // The model's animated value with that index.
    virtual float animatedValue(int32_t index) = 0;
};

} // namespace ambrix
