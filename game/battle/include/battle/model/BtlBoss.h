// The battle's boss controller: whether the battle is a boss battle and which boss, the boss body
// placed for each phase (the chain count selects it from the boss table), the entry, defeat,
// part-break, repair and result macros, which characters are the body or its parts, the parts'
// emissive highlights, the phase's stage, and the switch of the battle music between phases at a
// musical boundary. The boss body is an ordinary monster named by its character id.
#pragma once

#include <cstdint>

#include "battle/model/chara/BtlBossFacts.h"

class BtlChara;
class BattleContext;
struct BtlBossPhase;
struct BtlBossRow;
struct EnemyPartsRecord;

class BtlBoss {
public:
    static constexpr int32_t kSpecialBodyEnemy = 42;
    // The music boundary table: rows of a music id and up to 70 ascending sample positions.
    static constexpr int32_t kMusicRowCount = 10;
    static constexpr int32_t kMusicColumns = 71;
    static constexpr int32_t kPartSlots = 7;

    explicit BtlBoss(BattleContext* context) : m_context(context) {}
    virtual ~BtlBoss() = default;
    BtlBoss(const BtlBoss&) = delete;
    BtlBoss& operator=(const BtlBoss&) = delete;

    // ---- set-up and identity ----
    // A boss monster sets the type and the body's character id; other monsters change nothing.
    void setBossByMonster(int32_t monsterId);
    // The boss type of a monster id; -1 for a monster that is no boss.
    static int32_t bossTypeOfMonster(int32_t monsterId);
    void setPartsRecord(const EnemyPartsRecord* record) { m_partsRecord = record; }
    // What the characters ask of this boss (empty for none).
    static BtlBossFacts factsOf(BtlBoss* boss);
    const EnemyPartsRecord* getPartsRecord() const { return m_partsRecord; }
    int32_t getBossType() const { return m_bossType; }
    int32_t getBossCharaId() const { return m_bossCharaId; }
    // The body's character id as setBossByMonster sets it from the boss monster's enemy record.
    void setBossCharaId(int32_t id) { m_bossCharaId = id; }
    // The body through the character manager; null when absent.
    BtlChara* getBossChara() const;
    // A boss type whose row exists with its main flag.
    bool isBossBattle() const;
    // The boss row has a phase for the battle's chain count.
    bool hasPhase() const;
    // The body is the special body (enemy 42) whose defeat the result plays as a scene of its own.
    bool isMob13cBody() const;

    // ---- body and parts ----
    bool isBossBody(const BtlChara* chara, bool includeParts) const;
    bool isBossPart(const BtlChara* chara) const;
    // The slot of a part's monster id; the body's own id answers the number of parts; -1 otherwise
    // or without a parts record.
    int32_t findPartIndex(int32_t monsterId) const;
    int32_t getRepairMacro(const BtlChara* part) const;
    // A fallen part the boss can repair comes back (the timeline keeps its turns).
    bool acceptsRevival(const BtlChara* chara) const { return getRepairMacro(chara) != -1; }

    // ---- phases: true when something was done ----
    bool startPhase(BtlChara* member0, BtlChara* member1, BtlChara* member2);
    bool placeBossForPhase();
    // Builds the phase's stage through the battle; false (nothing built) without a phase stage.
    bool createStage(bool loadNow);
    bool playDeadMacro();
    bool playPartBreak(BtlChara* part);
    void applyPartEmissive(BtlChara* chara);
    void refreshPartEmissives();
    bool playResultSkill();
    // The result skill file of a boss type and chain count ("" without one).
    static bool resultSkillName(int32_t bossType, int32_t chainCount, char* out, int32_t size);

    // ---- music ----
    bool update(float dt);
    void startMusicSync();
    bool playPhaseMusic();
    // The position the music must cross after pos in a row of the boundary table (the current row
    // for the member); 0 when none (also before the first and from the last position on). A
    // position on a boundary belongs to the interval that starts there.
    int32_t findNextBoundary(int32_t pos) const { return findNextBoundary(getMusicRowData(m_musicRow), pos); }
    static int32_t findNextBoundary(const int32_t* row, int32_t pos);
    bool isMusicSyncArmed() const { return m_musicSyncArmed; }
    int32_t getMusicPhase() const { return m_musicPhase; }
    int32_t getMusicRow() const { return m_musicRow; }
    int32_t getNextBoundary() const { return m_nextBoundary; }
    static const int32_t* getMusicRowData(int32_t row);

    // ---- hooks ----
    bool onHide() { return true; }
    bool onShow() { return true; }
    bool notifyValue(int32_t) { return false; }

    BattleContext* getContext() const { return m_context; }

private:
    const BtlBossRow* getRow() const;
    const BtlBossPhase* getCurrentPhase() const;
    void checkMusicBoundary();
    void resetActorQueues() const;

    BattleContext* m_context;
    int32_t m_bossType = -1;
    int32_t m_bossCharaId = -1;
    int32_t m_lastSamplePos = -1;
    bool m_musicSyncArmed = false;
    int32_t m_musicRow = -1;
    int32_t m_nextBoundary = 0;
    int32_t m_musicPhase = 0;
    const EnemyPartsRecord* m_partsRecord = nullptr;
};
