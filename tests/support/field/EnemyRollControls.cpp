// The enemy spawn's control that only tests call: a percent roll put in place of the engine's
// (null: the engine's again).
#include "FMCharacterCoreEnemyRecords.h"

void FMCharacterCore::setPercentRoll(PercentRoll roll) {
    enemyrollrecords::enemyRoll() = roll != nullptr ? roll : enemyrollrecords::g_defaultEnemyRoll;
}
