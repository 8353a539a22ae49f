// Party data by party slot (0 to 2) over the party data tables: the slot's record, its growth
// table by level, its branch table and skill table, and the growth-point rules of the growth menu.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "save/party/ReleaseCondition.h"

struct PartySkillEntry {
    int32_t skillId = -1;
    int32_t value = -1;
    ReleaseCondition condition;
};

class PartyDataManager {
public:
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kGrowthLevels = 99;

    static bool isValidSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount; }
    // The slot's name in the PARTY_ tag group; "MissingNumber" outside 0 to 2.
    static const char* getPartyTagName(int32_t slot);
    static int32_t getPartyCharaId(int32_t slot);        // -1 outside or without the table
    static int32_t getRecordCharaId(int32_t slot);       // 0 outside (the default record)
    static int32_t getStartGrowthPoints(int32_t slot);   // 0 outside
    static int32_t getStartDistributionValue(int32_t slot, int32_t branch); // -1 outside
    static void getStartDistribution(int32_t slot, std::vector<int32_t>& list);
    static int32_t findPartySlot(int32_t charaId);
    // Growth-table value of level 1..99, index 2..7 (stats 0..5); 0 outside.
    static int32_t getGrowthValue(int32_t slot, int32_t level, int32_t index);
    static void getGrowthRow(int32_t slot, int32_t level, std::vector<int32_t>& list);
    // The bonus of the four branch values, each walked only over the rows the branch table has.
    static void computeBranchBonus(int32_t slot, const int32_t branches[4], int32_t out[6]);
    static void previewStats(int32_t slot, const int32_t proposed[4], int32_t out[6]);
    static int32_t getUsableGrowthPoints(int32_t slot);
    static bool anyActiveMemberHasGrowthPoints();
    static bool anyActiveMemberHasGPGain();
    static void addGrowthPointsToAll(int32_t n);
    static bool isOptionalSkillIndex(int32_t i) { return i < 18 || i > 43; }
    static int32_t getLevel(int32_t slot);
    static void getDistributionList(int32_t slot, std::vector<int32_t>& list);

    static int32_t getSkillEntryCount(int32_t slot);
    // False outside the table.
    static bool getSkillEntry(int32_t slot, int32_t i, PartySkillEntry& out);
    static int32_t getSkillIdAt(int32_t slot, int32_t i);
    static bool isSkillLearntAt(int32_t slot, int32_t i, int32_t level);
    static void collectSkillIds(int32_t slot, std::vector<int32_t>& list);
    static void collectLearntSkills(int32_t slot, std::vector<int32_t>& list);
    static void collectSkillsLearntBetween(int32_t slot, int32_t newLevel, std::vector<int32_t>& list);
    static int32_t getSkillEntryValue(int32_t slot, int32_t skillId);
};
