// The action effect track's hooks that CharaActionEffectTrack.cpp keeps: the node finder (the
// character's own by default) and the ground ray. Private to the event library: the track calls
// them, and the tests' control and reader (tests/support/event) use them.
#pragma once

#include "event/chara/CharaActionEffectTrack.h"

namespace actiontrackrecords {

extern CharaActionEffectTrack::NodeFinder g_actionNodeFinder;
extern CharaActionEffectTrack::GroundRay g_actionGroundRay;
extern const CharaActionEffectTrack::NodeFinder g_defaultNodeFinder;

} // namespace actiontrackrecords
