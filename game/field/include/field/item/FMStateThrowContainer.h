// The field's return after a container's menu: the player, the map's music and the ambience come
// back in one frame.
#pragma once

#include "field/states/FMStateAfterMenu.h"

class FMStateThrowContainer final : public FMStateAfterMenu {};
