// The field path tracker the NPC brains walk with: each frame it steps the character along its
// path by its walking speed, keeping its radius from obstacles, and turns it toward where it goes;
// without a started path it walks straight ahead.
#pragma once

#include "field/movement/TrackingBase.h"

class TrackingNormal final : public TrackingBase {
public:
    using TrackingBase::TrackingBase;

    // True while walking on (moving, warped or blocked); false when arrived (outFlag false), when
    // the path is gone (outFlag true), or when there is no started path (straight ahead).
    bool update(float dt, Vector3& position, bool& outFlag) override;
};
