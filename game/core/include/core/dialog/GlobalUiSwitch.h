// The global UI switch: one byte the screens read to tell whether game UI may draw and take
// input. Code that tears screens down turns it off meanwhile and restores it afterwards.
#pragma once

#include <cstdint>

uint8_t getGlobalUiSwitch();
void setGlobalUiSwitch(uint8_t value);
