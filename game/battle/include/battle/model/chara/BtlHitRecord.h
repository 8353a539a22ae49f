// The hit sequence of a skill, a support member's skill or a field action: who uses what, how many
// hits in how many groups, how the targets are picked and the share of the current hit. Each hit
// hands the record to the hit handler its owner gave it (in the battle, the damage manager's hit
// application); after the last one the record resets itself.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

class BtlHitRecord {
public:
    // What the hit application reads as the source of the hits.
    static constexpr int32_t kSourceSkill = 0;
    static constexpr int32_t kSourceSupport = 2;
    static constexpr int32_t kSourceFieldAction = 3;
    static constexpr int32_t kExtraWordCount = 11;

    // What deals each hit the record reports. A record without one only counts its hits.
    using HitHandler = std::function<void(BtlHitRecord&)>;

    explicit BtlHitRecord(HitHandler onHit = {}) : m_onHit(std::move(onHit)) { reset(); }

    // Every field back to its reset value; the rate, the last values and the repeats stay.
    void reset();
    void start(int32_t kind, int32_t skillNo, int32_t userBattleId, int32_t value20, int32_t hitCount);
    void setTargets(int32_t targetMode, int32_t repeats);
    void copyFrom(const BtlHitRecord& other);
    bool isRunning() const { return m_hitCount > 0; }
    // One hit: the rate 1.0 becomes an equal share of the sequence unless keepRate is set.
    void hit(int32_t a, int32_t b, float rate);
    // Whether the hit about to be dealt ends its group. Repeats below 1 count as 1 and a group
    // never holds fewer than one hit.
    bool isGroupEnd() const;

    void setHitHandler(HitHandler onHit) { m_onHit = std::move(onHit); }
    int32_t getSourceKind() const { return m_sourceKind; }
    int32_t getSkillNo() const { return m_skillNo; }
    int32_t getUserBattleId() const { return m_userBattleId; }
    int32_t getValue20() const { return m_value20; }
    int32_t getHitCount() const { return m_hitCount; }
    // A created weapon deals its creator's sequence as one hit.
    void setHitCount(int32_t count) { m_hitCount = count; }
    int32_t getHitsDone() const { return m_hitsDone; }
    float getRate() const { return m_rate; }
    int32_t getLastA() const { return m_lastA; }
    int32_t getLastB() const { return m_lastB; }
    int32_t getTargetMode() const { return m_targetMode; }
    int32_t getRepeats() const { return m_repeats; }
    bool getKeepRate() const { return m_keepRate; }
    void setKeepRate(bool flag) { m_keepRate = flag; }
    // The request's target: the value given at start.
    int32_t getTargetBattleId() const { return m_value20; }
    // Written by the damage manager: the hit chance of the last hit check, the attacker's ATK at
    // set-up and a word it clears.
    int32_t getHitPercent() const { return m_hitPercent; }
    void setHitPercent(int32_t value) { m_hitPercent = value; }
    int32_t getAttackerAttack() const { return m_attackerAttack; }
    void setAttackerAttack(int32_t value) { m_attackerAttack = value; }
    void setReserved(int32_t value) { m_reserved = value; }
    // The command's skill or item id used for data look-ups, the command's kind and its extra
    // number (a support member's index): the first three further words.
    int32_t getCommandItem() const { return m_extra[kCommandItemWord]; }
    int32_t getCommandKind() const { return m_extra[kCommandKindWord]; }
    int32_t getCommandExtra() const { return m_extra[kCommandExtraWord]; }
    static constexpr int32_t kCommandItemWord = 0;
    static constexpr int32_t kCommandKindWord = 1;
    static constexpr int32_t kCommandExtraWord = 2;
    // The further words the actions fill for the hit application.
    int32_t getExtraWord(int32_t i) const { return i >= 0 && i < kExtraWordCount ? m_extra[i] : 0; }
    void setExtraWord(int32_t i, int32_t value) {
        if (i >= 0 && i < kExtraWordCount)
            m_extra[i] = value;
    }

private:
    HitHandler m_onHit;
    int32_t m_sourceKind = 0;
    int32_t m_skillNo = 0;
    int32_t m_userBattleId = -1;
    int32_t m_value20 = -1;
    int32_t m_hitCount = 0;
    int32_t m_hitsDone = 0;
    float m_rate = 1.0f;
    int32_t m_lastA = 0;
    int32_t m_lastB = 0;
    int32_t m_extra[kExtraWordCount] = {};
    int32_t m_targetMode = 0;
    int32_t m_repeats = 1;
    int32_t m_word64 = 0;
    int32_t m_word68 = -1;
    int32_t m_word72 = 0;
    bool m_keepRate = false;
    int32_t m_word80 = -1;
    int32_t m_hitPercent = 0;
    int32_t m_attackerAttack = 0;
    int32_t m_reserved = 0;
};
