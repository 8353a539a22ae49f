// The enemy spawn roll that FMCharacterCoreEnemy.cpp keeps (the engine's percent roll by default).
// Private to the field: the spawn asks it, and the tests' control (tests/support/field) puts its
// own in its place.
#pragma once

#include "field/character/FMCharacterCore.h"

namespace enemyrollrecords {

// The roll the spawn asks, made on first use.
FMCharacterCore::PercentRoll& enemyRoll();
extern const FMCharacterCore::PercentRoll g_defaultEnemyRoll;

} // namespace enemyrollrecords
