// The field's return after a shop: the player, the map's music and the ambience come back in one
// frame.
#pragma once

#include "field/states/FMStateAfterMenu.h"

class FMStateShopAutoRep final : public FMStateAfterMenu {};
