// The program-wide up vector the screen and portrait cameras look with and the cloth objects copy
// at construction; (0, 1, 0, 0) until set.
#pragma once

namespace vxgl {

const float* getUpVector();
// Copies four floats.
void setUpVector(const float up[4]);

} // namespace vxgl
