// The camera's field-of-view curve (radians): a float curve under its own name.
#pragma once

#include "ambrix/curve/AXCurve.h"

class CameraFov : public ambrix::AXCurve<float> {};
