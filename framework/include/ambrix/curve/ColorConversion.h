// Colour conversion shared by the scene lighting and effect code.
#pragma once

#include "vxgl/math/Vector.h"

namespace ambrix {

// (hue in turns, saturation, value, alpha) to (red, green, blue, alpha). A hue of 1 gives the
// colour of hue 0; a hue above 1 gives the colour at the start of its sixth of the circle.
// Answers `destination`.
Vector4& hsvToRgb(Vector4& destination, const Vector4& source);

} // namespace ambrix
