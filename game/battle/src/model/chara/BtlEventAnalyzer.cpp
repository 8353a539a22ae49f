// Hit counting over a skill's effect file.
#include "battle/model/chara/BtlEventAnalyzer.h"

#include "event/EventCmdArgList.h"

// Counts hits by adding one for each marker command whose word 2 is 0 or 4, the kinds for which
// BtlEventExecChara deals a hit. Model lookups go through a stored function and give null when
// none is set.
void BtlEventAnalyzer::analyzeCommand(const EventCmdArgList& cmd) {
    const int32_t kind = cmd.getIntOr(2, -1);
    if (cmd.getCode() == kSetMarker && (kind == 0 || kind == 4))
        ++m_count;
}

Chara* BtlEventAnalyzer::getCharaModel(int32_t number) const { return m_modelOf ? m_modelOf(number) : nullptr; }
