// The boss of a battle as the mode, the characters and the timeline ask it: whether the battle is
// a boss battle, whether it accepts a fallen character for revival, its phase music and stage.
#pragma once

#include <cstdint>

class BtlChara;
class GameModeBattle;
struct EnemyPartsRecord;

class BtlBoss {
public:
    explicit BtlBoss(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlBoss() = default;
    BtlBoss(const BtlBoss&) = delete;
    BtlBoss& operator=(const BtlBoss&) = delete;

    virtual void update(float) {}
    virtual void setBossByMonster(int32_t) {}
    virtual bool isBossBattle() const { return m_bossBattle; }
    // The boss opens a phase with its own macros in place of the battle's start macros; true when
    // it did. No boss table is read yet, so no boss opens one.
    virtual bool startPhase(BtlChara*, BtlChara*, BtlChara*) { return false; }
    // Whether the boss table has a phase for the chain count.
    virtual bool hasPhase(int32_t) const { return false; }
    void setBossBattle(bool flag) { m_bossBattle = flag; }
    // The boss-part record of the body monster (null: none).
    void setPartsRecord(const EnemyPartsRecord* record) { m_partsRecord = record; }
    const EnemyPartsRecord* getPartsRecord() const { return m_partsRecord; }
    virtual bool acceptsRevival(const BtlChara*) const { return false; }
    // Whether the character is one of the boss's parts: in a boss battle, a monster made as a part.
    bool isBossPart(const BtlChara* chara) const;
    // True when the boss starts music of its own for the phase.
    virtual bool playPhaseMusic() { return false; }
    virtual void onHide() {}
    virtual void onShow() {}
    // The boss type of the battle's boss table record; -1 while none is read.
    virtual int32_t getBossType() const { return -1; }
    // Whether the boss body is the special body (enemy 42) whose defeat the result plays as a
    // scene of its own.
    bool isMob13cBody() const;
    // The boss's own defeat macro and result skill: true when one played. No boss table is read
    // yet, so no boss has either.
    virtual bool playDeadMacro() { return false; }
    virtual bool playResultSkill() { return false; }
    // The boss's body character (null outside a boss battle).
    BtlChara* getBossChara() const { return m_bossChara; }
    void setBossChara(BtlChara* chara) { m_bossChara = chara; }
    GameModeBattle* getBattle() const { return m_battle; }

    static constexpr int32_t kSpecialBodyEnemy = 42;

private:
    GameModeBattle* m_battle;
    BtlChara* m_bossChara = nullptr;
    bool m_bossBattle = false;
    const EnemyPartsRecord* m_partsRecord = nullptr;
};
