// Stand-in answers of the party tables until the party data tables are part of this tree: slot s
// holds character 100 + s and every table is empty. Replaced by the reader of the party tables.
#include "save/PartyDataManager.h"
#include "save/UserDataParty.h"
// Each query is answered from its arguments alone or with a constant; no state is kept, so calls
// may come in any order and adding growth points changes no later answer. The methods that take a
// vector leave it as the caller passed it, neither cleared nor filled.
int32_t PartyDataManager::getPartyCharaId(int32_t) { return -1; }
int32_t PartyDataManager::getRecordCharaId(int32_t s) { return isValidSlot(s) ? 100 + s : 0; }
int32_t PartyDataManager::getStartGrowthPoints(int32_t) { return 0; }
int32_t PartyDataManager::getStartDistributionValue(int32_t, int32_t) { return 0; }
void PartyDataManager::getStartDistribution(int32_t, std::vector<int32_t>&) {}
// Reverses getRecordCharaId for ids 100 to 102: 102 gives slot 2, while 103 gives -1, and so does
// 0, the answer for an invalid slot.
int32_t PartyDataManager::findPartySlot(int32_t c) { return c >= 100 && c < 103 ? c - 100 : -1; }
int32_t PartyDataManager::getGrowthValue(int32_t, int32_t, int32_t) { return 10; }
void PartyDataManager::getGrowthRow(int32_t, int32_t, std::vector<int32_t>&) {}
// Overwrites six elements, so out needs room for all six; the other two arguments are not read.
void PartyDataManager::computeBranchBonus(int32_t, const int32_t*, int32_t out[6]) { for (int i = 0; i < 6; ++i) out[i] = 0; }
// Unlike computeBranchBonus this writes nothing, so the caller's output array keeps its earlier
// contents.
void PartyDataManager::previewStats(int32_t, const int32_t*, int32_t*) {}
int32_t PartyDataManager::getUsableGrowthPoints(int32_t) { return 0; }
bool PartyDataManager::anyActiveMemberHasGrowthPoints() { return false; }
bool PartyDataManager::anyActiveMemberHasGPGain() { return false; }
void PartyDataManager::addGrowthPointsToAll(int32_t) {}
int32_t PartyDataManager::getLevel(int32_t) { return 1; }
void PartyDataManager::getDistributionList(int32_t, std::vector<int32_t>&) {}
int32_t PartyDataManager::getSkillEntryCount(int32_t) { return 0; }
bool PartyDataManager::getSkillEntry(int32_t, int32_t, PartySkillEntry&) { return false; }
int32_t PartyDataManager::getSkillIdAt(int32_t, int32_t) { return -1; }
bool PartyDataManager::isSkillLearntAt(int32_t, int32_t, int32_t) { return false; }
void PartyDataManager::collectSkillIds(int32_t, std::vector<int32_t>&) {}
void PartyDataManager::collectLearntSkills(int32_t, std::vector<int32_t>&) {}
void PartyDataManager::collectSkillsLearntBetween(int32_t, int32_t, std::vector<int32_t>&) {}
int32_t PartyDataManager::getSkillEntryValue(int32_t, int32_t) { return -1; }
