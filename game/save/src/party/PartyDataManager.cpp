// Party slot queries over the party data tables.
#include "save/party/PartyDataManager.h"

#include <algorithm>

#include "data/battle/PartyData.h"
#include "data/tags/TagTables.h"
#include "save/party/UserDataParty.h"

namespace {

// Answers questions about a party slot from two sources: the PartyData tables, which may be
// absent, and the live members in UserDataParty. Table queries go through recordOf and skillsOf,
// whose null for a bad slot or absent tables each caller turns into its own fallback. Stat
// previews combine getGrowthValue with computeBranchBonus, and the skill searches walk
// getSkillEntry until it returns false. Not everything here is read-only: getUsableGrowthPoints
// can lower a member's stored points, and addGrowthPointsToAll changes every slot.
const PartyDataRecord* recordOf(int32_t slot) {
    if (!PartyDataManager::isValidSlot(slot))
        return nullptr;
    const PartyData* data = PartyData::findInstance();
    return data != nullptr ? data->getPartyData(slot) : nullptr;
}

const std::vector<PartySkillRecord>* skillsOf(int32_t slot) {
    if (!PartyDataManager::isValidSlot(slot))
        return nullptr;
    const PartyData* data = PartyData::findInstance();
    return data != nullptr ? &data->getSkillList(slot) : nullptr;
}

// The braces fill by position, so the order of the values has to follow the members of both
// structs.
PartySkillEntry entryOf(const PartySkillRecord& record) {
    return PartySkillEntry{record.skillId, record.fragmentSlot, ReleaseCondition{record.level, record.startEvent, record.endEvent}};
}

// A missing member counts as level 1 here, so the skill lists can still be worked out, whereas
// getLevel reports -1.
int32_t memberLevel(int32_t slot) {
    const PartyMember* member = UserDataParty::getMember(slot);
    return member != nullptr ? member->getLevel() : 1;
}

} // namespace

const char* PartyDataManager::getPartyTagName(int32_t slot) {
    return isValidSlot(slot) ? getTagName(TagGroup::Party, slot, "MissingNumber") : "MissingNumber";
}

int32_t PartyDataManager::getPartyCharaId(int32_t slot) {
    const PartyDataRecord* record = recordOf(slot);
    return record != nullptr ? record->charaId : -1;
}

// Differs from getPartyCharaId only in its fallback, 0 instead of -1; PartyMember::init stores
// this one.
int32_t PartyDataManager::getRecordCharaId(int32_t slot) {
    const PartyDataRecord* record = recordOf(slot);
    return record != nullptr ? record->charaId : 0;
}

int32_t PartyDataManager::getStartGrowthPoints(int32_t slot) {
    const PartyDataRecord* record = recordOf(slot);
    return record != nullptr ? record->startGrowthPoints : 0;
}

int32_t PartyDataManager::getStartDistributionValue(int32_t slot, int32_t branch) {
    const PartyDataRecord* record = recordOf(slot);
    // Two fallbacks: 0 when slot and branch are valid but the record is absent, -1 when either is
    // out of range. Callers that add the values up raise the -1 to 0 first.
    if (record == nullptr || branch < 0 || branch >= kPartyGrowthCategoryCount)
        return isValidSlot(slot) && branch >= 0 && branch < kPartyGrowthCategoryCount ? 0 : -1;
    return record->growth[size_t(branch)];
}

void PartyDataManager::getStartDistribution(int32_t slot, std::vector<int32_t>& list) {
    list.clear();
    for (int32_t b = 0; b < kPartyGrowthCategoryCount; ++b)
        list.push_back(std::max(getStartDistributionValue(slot, b), 0));
}

int32_t PartyDataManager::findPartySlot(int32_t charaId) { return UserDataParty::findSlot(charaId); }

// Levels count from 1 and the six stats have the indexes 2 to 7, so level 5 with index 3 reads
// rows[4][1].
int32_t PartyDataManager::getGrowthValue(int32_t slot, int32_t level, int32_t index) {
    if (!isValidSlot(slot) || level < 1 || level > kGrowthLevels || index < 2 || index > 7)
        return 0;
    const PartyData* data = PartyData::findInstance();
    const PartyParamTable* table = data != nullptr ? data->getPartyParam(slot) : nullptr;
    if (table == nullptr)
        return 0;
    const int32_t value = table->rows[size_t(level - 1)][size_t(index - 2)];
    return value < 0 ? 0 : value; // rows the file did not reach
}

void PartyDataManager::getGrowthRow(int32_t slot, int32_t level, std::vector<int32_t>& list) {
    list.clear();
    for (int32_t index = 2; index <= 7; ++index)
        list.push_back(getGrowthValue(slot, level, index));
}

// The output is zeroed first, so without a table the bonus is 0 for all six stats. With branches
// {0, 2, 0, 0} and at least two stored rows, rows 0 and 1 are added to stats 0 and 3.
void PartyDataManager::computeBranchBonus(int32_t slot, const int32_t branches[4], int32_t out[6]) {
    std::fill(out, out + 6, 0);
    const PartyData* data = isValidSlot(slot) ? PartyData::findInstance() : nullptr;
    const PartyGrowthTable* table = data != nullptr ? data->getGrowthTable(slot) : nullptr;
    if (table == nullptr)
        return;
    // Which stats each branch raises: branch 0 stat 2, branch 1 stats 0 and 3, branch 2 stats 1 and
    // 5, branch 3 stat 4 (-1: none).
    static constexpr int32_t kStatsOfBranch[4][2] = {{2, -1}, {0, 3}, {1, 5}, {4, -1}};
    for (int32_t b = 0; b < 4; ++b) {
        // Each rank adds its row as stored, negative values included; ranks past the rows the file
        // gave add nothing, so the table's -1 fill never counts as a value.
        const int32_t ranks = std::clamp(branches[b], 0, std::clamp(table->storedRows, 0, kPartyGrowthRowCount));
        for (int32_t r = 0; r < ranks; ++r)
            for (int32_t stat : kStatsOfBranch[b])
                if (stat >= 0)
                    out[stat] += table->rows[size_t(r)][size_t(stat)];
    }
}

// The level is 1 plus the points placed above the start distribution: a start of {1, 1, 1, 1} and
// a proposal of {3, 1, 2, 1} give 1 + 2 + 0 + 1 + 0 = 4. It isn't clamped; outside the table
// getGrowthValue gives 0 and only the bonus remains.
void PartyDataManager::previewStats(int32_t slot, const int32_t proposed[4], int32_t out[6]) {
    int32_t level = 1;
    for (int32_t b = 0; b < 4; ++b)
        level += proposed[b] - std::max(getStartDistributionValue(slot, b), 0);
    int32_t bonus[6];
    computeBranchBonus(slot, proposed, bonus);
    for (int32_t k = 0; k < 6; ++k)
        out[k] = getGrowthValue(slot, level, k + 2) + bonus[k];
}

// Each point can buy one level, so points beyond the maximum level are of no use. A member 5
// levels below it with 8 points gets 5, and the lowered number is stored back. Without a member
// the result is -1.
int32_t PartyDataManager::getUsableGrowthPoints(int32_t slot) {
    PartyMember* member = UserDataParty::getMember(slot);
    if (member == nullptr)
        return -1;
    int32_t g = member->getGrowthPoints();
    if (g + member->getLevel() > PartyMember::kMaxLevel) {
        g = PartyMember::kMaxLevel - member->getLevel();
        member->setGrowthPoints(g);
    }
    return g;
}

// Asking can trim the stored points of the active members it visits, through
// getUsableGrowthPoints.
bool PartyDataManager::anyActiveMemberHasGrowthPoints() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (UserDataParty::isMemberActive(slot) && getUsableGrowthPoints(slot) > 0)
            return true;
    return false;
}

bool PartyDataManager::anyActiveMemberHasGPGain() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (UserDataParty::isMemberActive(slot) && UserDataParty::getMember(slot)->getGPGainFlag())
            return true;
    return false;
}

// Inactive members get the points too.
void PartyDataManager::addGrowthPointsToAll(int32_t n) {
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        UserDataParty::getMember(slot)->addGrowthPoints(n);
}

int32_t PartyDataManager::getLevel(int32_t slot) {
    const PartyMember* member = UserDataParty::getMember(slot);
    return member != nullptr ? member->getLevel() : -1;
}

void PartyDataManager::getDistributionList(int32_t slot, std::vector<int32_t>& list) {
    list.clear();
    if (const PartyMember* member = UserDataParty::getMember(slot))
        member->getDistribution(list);
}

int32_t PartyDataManager::getSkillEntryCount(int32_t slot) {
    const std::vector<PartySkillRecord>* skills = skillsOf(slot);
    return skills != nullptr ? int32_t(skills->size()) : 0;
}

// Returns false past the last entry, which is how the loops below end, and then leaves out
// untouched.
bool PartyDataManager::getSkillEntry(int32_t slot, int32_t i, PartySkillEntry& out) {
    const std::vector<PartySkillRecord>* skills = skillsOf(slot);
    if (skills == nullptr || i < 0 || size_t(i) >= skills->size())
        return false;
    out = entryOf((*skills)[size_t(i)]);
    return true;
}

int32_t PartyDataManager::getSkillIdAt(int32_t slot, int32_t i) {
    PartySkillEntry entry;
    return getSkillEntry(slot, i, entry) ? entry.skillId : -1;
}

bool PartyDataManager::isSkillLearntAt(int32_t slot, int32_t i, int32_t level) {
    PartySkillEntry entry;
    return getSkillEntry(slot, i, entry) && isReleased(entry.condition, level);
}

// Appends without clearing, as the other skill collectors do, so the caller decides whether the
// list starts empty.
void PartyDataManager::collectSkillIds(int32_t slot, std::vector<int32_t>& list) {
    for (int32_t i = 0; i < getSkillEntryCount(slot); ++i)
        list.push_back(getSkillIdAt(slot, i));
}

// Compares only the minimum level; the condition's start and end events aren't looked at, while
// isSkillLearntAt passes the whole condition to isReleased.
void PartyDataManager::collectLearntSkills(int32_t slot, std::vector<int32_t>& list) {
    const int32_t level = memberLevel(slot);
    PartySkillEntry entry;
    for (int32_t i = 0; getSkillEntry(slot, i, entry); ++i)
        if (entry.condition.minimum <= level)
            list.push_back(entry.skillId);
}

// The current level is excluded and the new one included: going from 10 to 12 gives the skills
// with minimum 11 or 12. An equal or lower new level adds nothing.
void PartyDataManager::collectSkillsLearntBetween(int32_t slot, int32_t newLevel, std::vector<int32_t>& list) {
    const int32_t level = memberLevel(slot);
    if (newLevel < level)
        return;
    PartySkillEntry entry;
    for (int32_t i = 0; getSkillEntry(slot, i, entry); ++i)
        if (entry.condition.minimum != -1 && level < entry.condition.minimum && entry.condition.minimum <= newLevel)
            list.push_back(entry.skillId);
}

// The first entry with the id wins; -1 stands for no such skill.
int32_t PartyDataManager::getSkillEntryValue(int32_t slot, int32_t skillId) {
    PartySkillEntry entry;
    for (int32_t i = 0; getSkillEntry(slot, i, entry); ++i)
        if (entry.skillId == skillId)
            return entry.value;
    return -1;
}
