// The battle context's voice records and the occasion rows they carry.
#include "battle/model/BattleContext.h"

#include "battle/model/BtlVoiceRow.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "vxgl/math/Random.h"

int32_t btlvoice::drawOccasionRow(int32_t kind) {
    if (kind < 0 || kind >= kOccasionKindCount)
        return -1;
    if (kind <= 20)
        return kind * 3 + randRaw() % 3;
    return kind * 5 - 42 + randRaw() % 5;
}

void BattleContext::speak(BtlChara* speaker, int32_t occasion) {
    // A speaker without a voice set draws nothing and says nothing.
    if (speaker == nullptr || speaker->getIndex() < 0)
        return;
    m_events.push(BattleEvent::voicePlayed(speaker, btlvoice::drawOccasionRow(occasion)));
}

int32_t BattleContext::checkResult() const {
    if (getBattleVar(BattleVars::kEndedByEvent) != 0)
        return 3;
    int32_t party = 0;
    int32_t monsters = 0;
    if (getCharaMgr() != nullptr)
        getCharaMgr()->countAlive(party, monsters);
    if (party == 0)
        return 2;
    if (monsters == 0)
        return 0;
    return -1;
}
