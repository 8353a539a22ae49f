// Hit counting over a skill's effect file.
#include "battle/model/chara/BtlEventAnalyzer.h"

#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

void BtlEventAnalyzer::analyzeCommand(const EventCmdArgList& cmd) {
    const int32_t kind = cmd.getIntOr(2, -1);
    if (cmd.getCode() == kSetMarker && (kind == 0 || kind == 4))
        ++m_count;
}

Chara* BtlEventAnalyzer::getCharaModel(int32_t number) const {
    if (number >= 10002 || m_battle == nullptr || m_battle->getCharaMgr() == nullptr)
        return nullptr;
    const BtlChara* chara = m_battle->getCharaMgr()->resolveSpecialId(number);
    return chara != nullptr ? chara->getModel() : nullptr;
}
