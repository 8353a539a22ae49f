// A value holder of the preset and battle controllers: set by commands, read directly. The second
// and third values are carried with it.
#pragma once

#include "vxgl/math/Vector.h"

// T is float or Vector3.
template <class T> class AccelData {
public:
    AccelData() = default;
    virtual ~AccelData() = default;
    AccelData(const AccelData&) = default;
    AccelData& operator=(const AccelData&) = default;

    void setValue(const T& v) { value = v; }

    T value = T(0.0f);
    T secondValue = T(0.0f);
    T thirdValue = T(0.0f);
};
