// The chat channel's manager: the one instance over the channel table. It holds nothing; the
// channels have no refresh step yet, so updating visits the channels that have an update kind and
// changes nothing.
#pragma once

#include "ambrix/core/AXSingleton.h"

class ChannelMgr : public ambrix::AXSingleton<ChannelMgr> {
public:
    ChannelMgr() = default;
    ~ChannelMgr() override = default;

    void update(float dt);
    // Takes the channel table (made empty when there is none) and hands every channel whose update
    // kind is 0..4 to its update step, in table order.
    void updateChannels();
};
