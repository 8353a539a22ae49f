// The support member of a party battle character.
#include "battle/model/BtlSupportChara.h"

#include <algorithm>
#include <cmath>

#include "battle/model/BtlRunStats.h"
#include "battle/model/chara/BtlChara.h"
#include "core/rules/SupportCharge.h"
#include "data/battle/PartyData.h"

// Tracks the charge, the gauge and the turns out of action of one support member, starting from
// values read from the support tables for its id and its owner's level. Charging, damage, healing
// and regeneration work only while the member is active, and countTurn counts only while it is
// not. revive makes it active again with a full gauge and a turn count of 0.
BtlSupportChara::BtlSupportChara(BtlChara* owner, int32_t supportId) : m_owner(owner), m_supportId(supportId) {
    initParams();
}

void BtlSupportChara::initParams() {
    const PartyData* party = PartyData::getInstance();
    // Default values stand in when the party data or this id's record is missing, so record can be
    // read below without a check.
    const SupportDataRecord fallback;
    const SupportDataRecord* record = party != nullptr ? party->getSupportData(m_supportId) : nullptr;
    if (record == nullptr)
        record = &fallback;
    m_charaId = record->charaId;
    m_returnTurns = record->recoveryTurn;
    m_escapeMacro = record->escapeSkill;
    m_returnMacro = record->returnSkill;
    const int32_t t = record->chargeTime;
    // A charge time of 100 with a reduction of 20 gives a limit of 80.
    m_chargeLimit = float(t - getSupportChargeReduction(t, m_supportId));
    // The level comes from the save data: held to the table's rows 1 .. 100.
    m_level = std::clamp(m_owner != nullptr ? m_owner->getParam(0) : 1, 1, kSupportParamRowCount);
    const SupportParamTable* rows = party != nullptr ? party->getSupportParam(m_supportId) : nullptr;
    if (rows != nullptr) {
        // Levels start at 1 and rows at 0, so level 100 reads row 99.
        const auto& row = rows->rows[size_t(m_level - 1)];
        m_gaugeMax = row[0];
        m_levelValue = row[1];
    } else {
        m_gaugeMax = 0;
        m_levelValue = 0;
    }
    m_gauge = m_gaugeMax;
}

void BtlSupportChara::addCharge(float amount) {
    if (!m_active)
        return;
    // The state before and after is compared so that reaching full charge is counted once, not on
    // each call while full.
    const bool wasCharged = isCharged();
    const float before = m_charge;
    m_charge = std::clamp(m_charge + amount, 0.0f, std::max(m_chargeLimit, 0.0f));
    if (m_charge > before)
        BtlRunStats::addSupportCharge(m_charge - before);
    if (!wasCharged && isCharged())
        BtlRunStats::countSupportCharged();
}

void BtlSupportChara::damage(int32_t n) {
    if (m_active)
        m_gauge = std::clamp(m_gauge - n, 0, std::max(m_gaugeMax, 0));
}

void BtlSupportChara::heal(int32_t n) {
    if (m_active)
        m_gauge = std::clamp(m_gauge + n, 0, std::max(m_gaugeMax, 0));
}

void BtlSupportChara::regenerate(float amount) {
    if (!m_active)
        return;
    m_fraction += amount;
    // Small amounts add up until they pass 1: a total of 2.5 heals 2 and keeps 0.5, while exactly
    // 1.0 waits for the next call.
    if (m_fraction > 1.0f) {
        const float whole = std::floor(m_fraction);
        heal(truncToInt32(whole));
        m_fraction -= whole;
    }
}

void BtlSupportChara::revive() {
    m_active = true;
    m_gauge = m_gaugeMax;
    m_turns = 0;
}

// An active member gives 1 and counts nothing; the first inactive turn after a revive also gives
// 1, the next one 2.
int32_t BtlSupportChara::countTurn() {
    if (m_active)
        return 1;
    return ++m_turns;
}
