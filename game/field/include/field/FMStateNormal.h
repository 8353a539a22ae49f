// The free-movement state at the back of the field's state queue: the field world runs under it
// and it never finishes. The frame after a state was removed or a map was loaded it does nothing
// else (the returned flag). The player's controls, the triggers, the menus it opens and its
// hand-over of queued events to the event state are not part of it yet.
#pragma once

#include "field/FMIState.h"

class FMStateNormal final : public FMIState {
public:
    void initialize() override;
    // Clears the queue's returned flag when set, and does no other work in that frame.
    bool animate(float dt) override;
    // The world's frame.
    bool update(float dt) override;
    bool render() override;
};
