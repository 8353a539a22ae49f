// Damage objects: each carries one change of one kind to one character (HP or MP damage, a heal,
// a revival, a buff, a drain, a cure, instant death, an escape, a mode change, a drop, a guard or
// counter stance). The constructor settles the amount (caps, immunities, reversals), apply changes
// the character and showResult tells the HUD through the battle context's events. They are built on the
// caller's stack and run once at once; nothing is queued.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class BtlChara;
class BtlCharaMgr;
class BattleContext;
class BtlTimeline;

class BtlDamage {
public:
    explicit BtlDamage(BattleContext* context) : m_context(context) {}
    virtual ~BtlDamage() = default;
    BtlDamage(const BtlDamage&) = delete;
    BtlDamage& operator=(const BtlDamage&) = delete;

    virtual void showResult() {}
    virtual void prepare() {}
    virtual void react() {}
    virtual void apply() {}

    // prepare, apply, showResult, react (each while its flag is set; all are).
    void run();

    // A number floats over a target that can be seen (or forced); an HP damage number also counts
    // into the chain and the damage achievements. A message goes to the action line. Both go up
    // as the context's events (nothing without a context).
    static void reportNumber(BattleContext* context, int32_t value, int32_t kind, BtlChara* attacker,
                             BtlChara* target, bool force);
    static void reportMessage(BattleContext* context, int32_t id, BtlChara* chara, int32_t value);

protected:
    void showNumber(int32_t value, int32_t kind, BtlChara* source, BtlChara* target, bool force);
    void showMessage(int32_t id, BtlChara* chara, int32_t value);
    BattleContext* context() const { return m_context; }

private:
    bool m_showFlag = true;
    bool m_prepareFlag = true;
    bool m_reactFlag = true;
    BattleContext* m_context;
};

// HP damage: cut by the target's guard (counter 7), clamped to 1 .. 9999, summed into a counter
// stance (counter 10 while counter 9 is above 0).
class BtlDamageHp : public BtlDamage {
public:
    static constexpr int32_t kMinDamage = 1;
    static constexpr int32_t kMaxDamage = 9999;
    BtlDamageHp(BattleContext* context, BtlChara* source, BtlChara* target, int32_t amount, int32_t hitSound,
                bool lastHit);
    void apply() override;
    void showResult() override;
    void react() override;
    int32_t getAmount() const { return m_amount; }

protected:
    BtlChara* m_source;
    BtlChara* m_target;
    int32_t m_amount;
    int32_t m_hitSound;
    bool m_lastHit;
};

class BtlDamageMp : public BtlDamageHp {
public:
    BtlDamageMp(BattleContext* context, BtlChara* source, BtlChara* target, int32_t amount)
        : BtlDamageHp(context, source, target, amount, -1, false) {}
    void apply() override;
    void showResult() override;
};

// Damage that never leaves the target below 1 HP (poison, the ether counter, HP costs).
class BtlDamageHpPoison : public BtlDamageHp {
public:
    BtlDamageHpPoison(BattleContext* context, BtlChara* source, BtlChara* target, int32_t amount)
        : BtlDamageHp(context, source, target, amount, -1, false) {}
    void apply() override;
    void react() override {}
};

class BtlDamageMpPoison : public BtlDamageHpPoison {
public:
    using BtlDamageHpPoison::BtlDamageHpPoison;
    void apply() override;
    void showResult() override {}
};

// The recovery rules: at least 1; nothing under statuses 111, 110 (while down) and 22; reversed
// under curse (19).
class BtlDamageRecovery : public BtlDamage {
public:
    BtlDamageRecovery(BattleContext* context, BtlChara* target, int32_t amount);
    int32_t getAmount() const { return m_amount; }

protected:
    BtlChara* m_target;
    int32_t m_amount;
};

class BtlDamageRecoveryHp : public BtlDamageRecovery {
public:
    BtlDamageRecoveryHp(BattleContext* context, BtlChara* target, int32_t amount);
    void apply() override;
    void showResult() override;
};

// An HP heal that also sets off the target's reactive heal abilities.
class BtlDamageRecoveryHpWithEff : public BtlDamageRecoveryHp {
public:
    BtlDamageRecoveryHpWithEff(BattleContext* context, BtlChara* target, int32_t amount);
};

class BtlDamageRecoveryMp : public BtlDamageRecovery {
public:
    using BtlDamageRecovery::BtlDamageRecovery;
    void apply() override;
    void showResult() override;
};

class BtlDamageRevive : public BtlDamage {
public:
    BtlDamageRevive(BattleContext* context, BtlChara* target, int32_t percent, bool message);
    void apply() override;
    void showResult() override;
    int32_t getAmount() const { return m_amount; }

private:
    BtlChara* m_target;
    int32_t m_amount;
    bool m_message;
};

// A buff or debuff: the effect id names the status.
class BtlDamageBuff : public BtlDamage {
public:
    BtlDamageBuff(BattleContext* context, BtlChara* source, BtlChara* target, int32_t effectId,
                  int32_t unused, int32_t value, int32_t turns, int32_t extra);
    void apply() override;
    void showResult() override;
    // The status an effect id gives, -1 for none.
    static int32_t statusOfEffect(int32_t effectId);
    int32_t getStatus() const { return m_status; }
    int32_t getValue() const { return m_value; }

private:
    BtlChara* m_source;
    BtlChara* m_target;
    int32_t m_status;
    int32_t m_value;
    int32_t m_turns;
    int32_t m_extra;
};

class BtlDamageDrainParam : public BtlDamage {
public:
    BtlDamageDrainParam(BattleContext* context, BtlChara* source, BtlChara* target, int32_t effectId,
                        int32_t value);
    void apply() override;
    void showResult() override;

private:
    BtlChara* m_source;
    BtlChara* m_target;
    int32_t m_effectId;
    std::vector<std::pair<int32_t, int32_t>> m_sourcePairs;
    std::vector<std::pair<int32_t, int32_t>> m_targetPairs;
};

class BtlDamageCure : public BtlDamage {
public:
    BtlDamageCure(BattleContext* context, BtlChara* target, int32_t effectId, int32_t power)
        : BtlDamage(context), m_target(target), m_effectId(effectId), m_power(power) {}
    void apply() override;
    void showResult() override;

private:
    BtlChara* m_target;
    int32_t m_effectId;
    int32_t m_power;
    bool m_cured = false;
};

class BtlDamageDeath : public BtlDamage {
public:
    BtlDamageDeath(BattleContext* context, BtlChara* target, int32_t chance, bool forced);
    void apply() override;
    void showResult() override;
    bool dies() const { return m_dies; }
    bool isImmune() const { return m_immune; }

private:
    BtlChara* m_target;
    bool m_dies = false;
    bool m_immune = false;
};

class BtlDamageEscape : public BtlDamage {
public:
    BtlDamageEscape(BattleContext* context, BtlChara* chara) : BtlDamage(context), m_chara(chara) {}
    void apply() override;
    void showResult() override;

private:
    BtlChara* m_chara;
};

class BtlDamageModeShift : public BtlDamage {
public:
    BtlDamageModeShift(BattleContext* context, BtlChara* chara, int32_t effectId, int32_t value)
        : BtlDamage(context), m_chara(chara), m_effectId(effectId), m_value(value) {}
    void apply() override;

private:
    BtlChara* m_chara;
    int32_t m_effectId;
    int32_t m_value;
};

class BtlDamagePresentGift : public BtlDamage {
public:
    BtlDamagePresentGift(BattleContext* context, BtlChara* chara, int32_t item, int32_t count)
        : BtlDamage(context), m_chara(chara), m_item(item), m_count(count) {}
    void apply() override;

private:
    BtlChara* m_chara;
    int32_t m_item;
    int32_t m_count;
};

// Calling a monster does nothing of its own here.
class BtlDamageCall : public BtlDamage {
public:
    BtlDamageCall(BattleContext* context, BtlCharaMgr* charas, BtlTimeline* timeline, int32_t skillId,
                  int32_t a, int32_t b, BtlChara* caller)
        : BtlDamage(context), m_charas(charas), m_timeline(timeline), m_skillId(skillId), m_a(a), m_b(b),
          m_caller(caller) {}

private:
    BtlCharaMgr* m_charas;
    BtlTimeline* m_timeline;
    int32_t m_skillId;
    int32_t m_a;
    int32_t m_b;
    BtlChara* m_caller;
};

// A guard: later HP damage to the character is cut by value percent.
class BtlDamageAssistGuard : public BtlDamage {
public:
    BtlDamageAssistGuard(BattleContext* context, BtlChara* chara, int32_t value)
        : BtlDamage(context), m_chara(chara), m_value(value) {}
    void apply() override;

private:
    BtlChara* m_chara;
    int32_t m_value;
};

// A counter stance: HP damage taken while it holds is summed in counter 10.
class BtlDamageAssistCounter : public BtlDamage {
public:
    BtlDamageAssistCounter(BattleContext* context, BtlChara* chara, int32_t value)
        : BtlDamage(context), m_chara(chara), m_value(value) {}
    void apply() override;

private:
    BtlChara* m_chara;
    int32_t m_value;
};
