// The cursor controller of the fragment reinforcement screen: the framework controller step for
// step, except that deciding plays no sound (the screen plays its own). The reinforcement screen
// (ReinforceFragmentScreens.h's parts) creates and destroys it.
#pragma once

#include <cstdint>

#include "data/text/PadConStrID.h"

class RFSTPadConStrID : public PadConStrID {
public:
    using PadConStrID::PadConStrID;

    // -1 nothing, 0 decide (silent), 1 cancel, 2 the cursor moved.
    int32_t update(float dt) override;
};
