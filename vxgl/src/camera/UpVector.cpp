// The program-wide up vector.
#include "vxgl/camera/UpVector.h"

#include <cstring>

namespace vxgl {

namespace {
float g_upVector[4] = {0.0f, 1.0f, 0.0f, 0.0f};
}

const float* getUpVector() {
    return g_upVector;
}

void setUpVector(const float up[4]) {
    std::memcpy(g_upVector, up, sizeof g_upVector);
}

} // namespace vxgl
