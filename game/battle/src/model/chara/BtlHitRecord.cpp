// The skill hit sequence.
#include "battle/model/chara/BtlHitRecord.h"

// Follows one skill's hits from start to the reset after the last one. start and setTargets fill
// the record, then each hit stores its values, calls the handler and counts. Resetting zeroes the
// hit count, so further hits do nothing until start, but keeps m_repeats and the handler.
void BtlHitRecord::reset() {
    m_sourceKind = 0;
    m_skillNo = 0;
    m_userBattleId = -1;
    m_value20 = -1;
    m_hitCount = 0;
    m_hitsDone = 0;
    for (int32_t& word : m_extra)
        word = 0;
    m_targetMode = 0;
    m_word64 = 0;
    m_word68 = -1;
    m_word72 = 0;
    m_keepRate = false;
    m_word80 = -1;
}

void BtlHitRecord::start(int32_t kind, int32_t skillNo, int32_t userBattleId, int32_t value20, int32_t hitCount) {
    m_sourceKind = kind;
    m_skillNo = skillNo;
    m_userBattleId = userBattleId;
    m_value20 = value20;
    m_hitCount = hitCount;
    m_hitsDone = 0;
}

void BtlHitRecord::setTargets(int32_t targetMode, int32_t repeats) {
    m_targetMode = targetMode;
    m_repeats = repeats;
}

// Copies the setup only: the count of hits done restarts at 0 and the handler is not taken over.
void BtlHitRecord::copyFrom(const BtlHitRecord& other) {
    start(other.m_sourceKind, other.m_skillNo, other.m_userBattleId, other.m_value20, other.m_hitCount);
    setTargets(other.m_targetMode, other.m_repeats);
}

void BtlHitRecord::hit(int32_t a, int32_t b, float rate) {
    if (m_hitCount <= 0)
        return;
    m_lastA = a;
    m_lastB = b;
    m_rate = rate;
    const int32_t repeats = m_repeats < 1 ? 1 : m_repeats;
    // A rate of exactly 1 is replaced by an even share: 4 hits with 2 repeats give 0.5.
    if (!m_keepRate && rate == 1.0f)
        m_rate = 1.0f / float(m_hitCount) * float(repeats);
    if (m_onHit)
        m_onHit(*this);
    // Counted after the handler, so isGroupEnd called from it judges the current hit. With 4 hits
    // and 2 repeats, groups end when m_hitsDone is 1, 3, 5 and 7, and the eighth hit resets.
    ++m_hitsDone;
    if (m_hitsDone >= m_hitCount * repeats)
        reset();
}

bool BtlHitRecord::isGroupEnd() const {
    const int32_t repeats = m_repeats < 1 ? 1 : m_repeats;
    int32_t group = m_hitCount / repeats;
    if (group < 1)
        group = 1;
    return m_hitsDone % group + 1 == group;
}
