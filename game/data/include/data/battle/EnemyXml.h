// The monster data: names, kinds and rewards of every monster, its modes (forms) with their
// statistics, movement, skills and reactions, the thinking patterns, the drop and treasure tables,
// the size classes and the part layouts of multi-part bosses. Nine encoded tables under
// "Saves/enemy/" are read on the loading thread and built either at once (loadAll) or later by the
// data-load worker (readAll, then the queued build job runs buildAll).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/files/ByteBuffer.h"
#include "vxgl/math/Vector.h"

inline constexpr int32_t kEnemyMonsterCount = 146;   // MONSTER_ values
inline constexpr int32_t kEnemyPatternCount = 25;    // PATTERN_ values
inline constexpr int32_t kEnemyTreasureCount = 92;   // rows of the treasure table
inline constexpr int32_t kEnemyDropCount = 3;
inline constexpr int32_t kEnemyTreasureItemCount = 10;
inline constexpr int32_t kEnemySkillsPerRow = 19;
inline constexpr int32_t kEnemyDifficultySkillsPerRow = 3;
inline constexpr int32_t kEnemyMovementCount = 9;
inline constexpr int32_t kEnemyAttributeCount = 4;
inline constexpr int32_t kEnemyPartCount = 7;
inline constexpr int kEnemyFileCount = 9;

struct EnemyDropEntry {
    int32_t item = -1;  // ITEM_ value
    int32_t rate = 0;
    int32_t qualityMin = 0;
    int32_t qualityMax = 0;
    int32_t potentialMin = 0;
    int32_t potentialMax = 0;
    int32_t num = 0;

    bool operator==(const EnemyDropEntry&) const = default;
};
using EnemyTreasureEntry = EnemyDropEntry;

struct EnemyReactionEntry {
    int32_t skillIndex = 0;
    int32_t reaction = -1;  // REACTION_ value
    int32_t cond0 = -1;     // number or tag value
    int32_t cond1 = -1;
    int32_t num = 0;

    bool operator==(const EnemyReactionEntry&) const = default;
};

struct EnemyThinkEntry {
    int32_t target = -1;      // SKILL_TARGET_ value
    int32_t targetCond = -1;  // TARGET_CONDITION_ value
    int32_t condTag = -1;     // MOVEMENT_CONDITION_ value
    int32_t condParam = 0;
    int32_t rate = 0;
    int32_t movement = -1;  // MOVEMENT_ value
    int32_t set = 0;

    bool operator==(const EnemyThinkEntry&) const = default;
};

struct EnemyModeRecord {
    int32_t lv = 0, hp = 0, atk = 0, def = 0, agi = 0, luc = 0;
    int32_t stun = 0, stunRec = 0, recover = 0, atkNum = 0, burstUp = 0, burstMax = 0;
    std::array<int32_t, kEnemyAttributeCount> attributes{-1, -1, -1, -1};  // ATT_ values
    int32_t lvHp = 0, lvAtk = 0, lvDef = 0, lvAgi = 0, lvLuc = 0;
    // Set by movement_data.xml; -1 and zero for a mode it does not name.
    int32_t pattern = -1;     // PATTERN_ value
    int32_t patternAdv = -1;  // PATTERN_ value
    std::array<int32_t, kEnemyMovementCount> movement{};
    std::vector<int32_t> skills;            // SKILL_ values, 19 per monster_skill.xml row
    std::vector<int32_t> difficultySkills;  // SKILL_ values, 3 per row
    std::vector<EnemyReactionEntry> reactions;

    bool operator==(const EnemyModeRecord&) const = default;
};

struct EnemyRecord {
    int32_t nameId = -1;  // text id
    int32_t chara = -1;   // CHARA_ value
    int32_t race = -1;    // RACE_ value
    int32_t icon = 0;
    int32_t division = -1;  // MONSTER_DIVISION_ value: 0 normal, 1 boss
    int32_t turn = 0;
    int32_t exp = 0;
    int32_t money = 0;
    int32_t size = -1;  // SIZE_ value 0 to 4
    std::string common;
    std::vector<EnemyDropEntry> drops;  // three entries once drop_data.xml names the monster
    std::vector<EnemyModeRecord> modes;

    bool operator==(const EnemyRecord&) const = default;
};

struct EnemyTreasureRecord {
    int32_t moneyMin = 0;
    int32_t moneyMax = 0;
    int32_t numMin = 0;
    int32_t numMax = 0;
    std::array<EnemyTreasureEntry, kEnemyTreasureItemCount> entries{};

    bool operator==(const EnemyTreasureRecord&) const = default;
};

struct EnemySizeRecord {
    int32_t vs = 0;
    int32_t vb = 0;
    int32_t hs = 0;
    int32_t hb = 0;

    bool operator==(const EnemySizeRecord&) const = default;
};

struct EnemyPartsRecord {
    int32_t monster = -1;  // MONSTER_ value
    Vector3 mainPos{0.0f, 0.0f, 0.0f};
    Vector3 damage0{0.0f, 0.0f, 0.0f};
    std::array<int32_t, kEnemyPartCount> partMonster{};  // MONSTER_ values
    std::array<Vector3, kEnemyPartCount> partPos{};
    std::array<int32_t, kEnemyPartCount> appear{};
    std::array<int32_t, kEnemyPartCount> breakSkill{};     // SKILL_COMMON_ values
    std::array<int32_t, kEnemyPartCount> repairSkill{};    // SKILL_COMMON_ values
    std::array<int32_t, kEnemyPartCount> emissiveGroup{};  // EMISSIVE_GROUP_ values
    std::array<Vector3, kEnemyPartCount> damage{};
};

class EnemyXml {
public:
    // The table, created on the first call (null only without memory).
    static EnemyXml* getInstance();
    static void releaseInstance();

    EnemyXml();
    ~EnemyXml();
    EnemyXml(const EnemyXml&) = delete;
    EnemyXml& operator=(const EnemyXml&) = delete;

    // Each file read and then built, in file order; false at the first file that cannot be read
    // (or whose rows do not fit its table), true when all nine ran.
    bool loadAll();
    // The nine reads only; when all succeed the build is queued on the data-load worker and true
    // is answered (with no queue running the build runs at once and its result is answered).
    // False at the first read that fails, with nothing queued.
    bool readAll();
    // The nine builds over what readAll read, in file order. False when a file's rows do not fit
    // its table (the rows that fit are kept).
    bool buildAll();
    // The deferred build job's entry: buildAll.
    bool parseLoaded() { return buildAll(); }

    // Null outside the built table (every index before loading).
    const EnemyRecord* getEnemy(int32_t monster) const;
    const std::vector<EnemyThinkEntry>* getThinkList(int32_t pattern) const;
    const EnemyTreasureRecord* getTreasure(int32_t index) const;
    const EnemySizeRecord* getSize(int32_t index) const;
    const std::vector<EnemyPartsRecord>& getPartsList() const { return m_parts; }

private:
    bool readFile(int step);
    bool buildFile(int step);
    friend struct EnemyXmlBuilder;

    // The decoded text of each file between its read and its build.
    std::array<ByteBuffer, kEnemyFileCount> m_texts;
    std::vector<EnemyRecord> m_enemies;
    std::vector<std::vector<EnemyThinkEntry>> m_think;
    std::vector<EnemyTreasureRecord> m_treasure;
    std::vector<EnemySizeRecord> m_sizes;
    std::vector<EnemyPartsRecord> m_parts;
};
