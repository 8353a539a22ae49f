// The battle's result, read from the event's end flag and the characters still standing. It asks
// the character manager, so it sits beside the managers rather than in the context's own file,
// which every model object includes.
#include "battle/model/BattleContext.h"

#include "battle/model/chara/BtlCharaRoster.h"

int32_t BattleContext::checkResult() const {
    if (getBattleVar(BattleVars::kEndedByEvent) != 0)
        return 3;
    int32_t party = 0;
    int32_t monsters = 0;
    if (getCharaRoster() != nullptr)
        getCharaRoster()->countAlive(party, monsters);
    if (party == 0)
        return 2;
    if (monsters == 0)
        return 0;
    return -1;
}
