// The battle variables' starting values.
#include "battle/model/BattleVars.h"

// Gives a battle variable's starting value: -1 for the listed indexes, 100 for index 26 and 0 for
// the rest.
int32_t BattleVars::defaultOf(int32_t index) {
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 4:
    case kForcedTarget0:
    case kForcedTarget1:
    case kForcedTarget2:
    case kWinner:
    case 23:
    case kChosenWinner:
    case 44:
        return -1;
    case 26:
        return 100;
    default:
        return 0;
    }
}
