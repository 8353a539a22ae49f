// The gimmicks' player queries that FMGimmickPlayer.cpp keeps (the player's own by default).
// Private to the field: the gimmicks ask them, and the tests' control (tests/support/field) puts
// its own in their place.
#pragma once

#include "field/gimmick/FMGimmickPlayer.h"

namespace gimmickplayerrecords {

extern const FMGimmickPlayerQueries* g_playerQueries;
extern const FMGimmickPlayerQueries* const g_defaultQueries;

} // namespace gimmickplayerrecords
