// The game's keyed envelope: the framework envelope under the game's own name. Camera-shake
// patterns hold one per channel.
#pragma once

#include "ambrix/curve/AXEnvelope.h"

class Envelope : public ambrix::AXEnvelope {
public:
    Envelope() = default;
    ~Envelope() override = default;
};
