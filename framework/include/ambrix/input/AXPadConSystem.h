// The grid cursor controller of the system screens (the screen adjustment moves its column and
// cursor as the two screen-area values).
#pragma once

#include "ambrix/input/AXPadController.h"

namespace ambrix {

class AXPadConSystem : public AXPadController {
public:
    AXPadConSystem(int32_t columns, int32_t rows, const char* name) : AXPadController(columns, rows, name) {}
    ~AXPadConSystem() override = default;
};

} // namespace ambrix
