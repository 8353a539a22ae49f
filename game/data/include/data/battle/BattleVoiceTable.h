// Which voice line a character speaks in battle: party members per skill (three variants per
// entry) and per battle situation, monsters per mode and situation, support members per entry
// (three variants). Four encoded tables under "Saves/BtlVoice/".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int32_t kBattleVoiceVariantCount = 3;
inline constexpr int32_t kBattleVoicePartySlots = 3;
inline constexpr int32_t kBattleVoiceMonsterCount = 146;  // MONSTER_ values
inline constexpr int32_t kBattleVoiceSupportEntries = 12;

struct BattleVoice {
    int32_t no = -1;  // voice number; below 0 nothing is played
    int32_t frame = -1;
};

struct BattleVoiceVariants {
    std::array<BattleVoice, kBattleVoiceVariantCount> variants{};
};

struct MonsterVoice {
    int32_t mode = 0;
    int32_t index = 0;  // the monster's voice situation
    int32_t no = -1;
    int32_t frame = -1;
};

class BattleVoiceTable {
public:
    static BattleVoiceTable* getInstance();
    static void releaseInstance();

    // The four steps in order; false at the first that fails (later lists stay empty).
    bool loadAll();
    // Each empties its lists, then fills them; false (lists empty) when the file cannot be read.
    bool loadPartySkillVoices();
    bool loadPartySituationVoices();
    bool loadMonsterSkillVoices();
    bool loadSupportSkillVoices();

    // One of the entry's three variants at random (possibly (-1, -1)); null outside the lists.
    const BattleVoice* getPartySkillVoice(int32_t slot, int32_t entry) const;
    const BattleVoice* getPartySituationVoice(int32_t slot, int32_t row) const;
    // The first record of the monster with this mode and situation; null when none.
    const MonsterVoice* findMonsterVoice(int32_t monster, int32_t mode, int32_t index) const;
    // Null for an entry outside 0..11 or past the loaded groups.
    const BattleVoice* getSupportVoice(int32_t entry) const;

    size_t getSupportCount() const { return m_support.size(); }

private:
    // The tests' reader of the private state (tests/support/data).
    friend struct DataProbe;
    std::array<std::vector<BattleVoiceVariants>, kBattleVoicePartySlots> m_partySkill;
    std::array<std::vector<BattleVoice>, kBattleVoicePartySlots> m_partySituation;
    std::array<std::vector<MonsterVoice>, kBattleVoiceMonsterCount> m_monster;
    std::vector<BattleVoiceVariants> m_support;
};

// The battle's name for the table: BattleVoiceTable::getInstance.
inline BattleVoiceTable* getBtlVoiceTable() { return BattleVoiceTable::getInstance(); }
