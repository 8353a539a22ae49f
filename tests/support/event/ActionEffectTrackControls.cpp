// The action effect track's control and reader that only tests call: a node finder put in place of
// the character's own (null: the character's own again), and the ground ray as set.
#include "CharaActionEffectTrackRecords.h"

using namespace actiontrackrecords;

void CharaActionEffectTrack::setNodeFinder(NodeFinder finder) {
    g_actionNodeFinder = finder != nullptr ? finder : g_defaultNodeFinder;
}

CharaActionEffectTrack::GroundRay CharaActionEffectTrack::getGroundRay() { return g_actionGroundRay; }
