// Skill queries over the skill table, and the timed skill effects.
#include "core/rules/SkillQueries.h"

#include <atomic>
#include <iterator>

#include "data/items/RandomRange.h"
#include "data/battle/SkillData.h"
#include "vxgl/math/Random.h"

namespace {

// Parameter numbering shifts by one here: paramMin0 and paramMax0 become min1 and max1, paramMin1
// and paramMax1 become min2 and max2.
RandomRange rangeOf(const SkillActionEntry& entry) {
    RandomRange range;
    range.act = entry.act;
    range.att = entry.att;
    range.min1 = entry.paramMin0;
    range.max1 = entry.paramMax0;
    range.min2 = entry.paramMin1;
    range.max2 = entry.paramMax1;
    range.reserved = {entry.lv, entry.hp, entry.mp, entry.atk, entry.def, entry.spd, entry.luc};
    return range;
}

// Null until setEffectKindFlagQuery supplies a function; until then the flag queries answer false.
std::atomic<EffectKindFlagQuery> g_effectKindFlag{nullptr};

// True if at least one action of the skill has the flag. A missing record or query gives false,
// the same answer as a flag that is not set.
bool hasEffectKindFlag(int32_t id, int32_t flag) {
    const SkillRecord* record = getSkillRecord(id);
    // Loaded once into a local, so the pointer tested for null is the one called below even if
    // another thread replaces it meanwhile.
    const EffectKindFlagQuery query = g_effectKindFlag.load();
    if (record == nullptr || query == nullptr)
        return false;
    // Negative action ids are skipped and never reach the query.
    for (const SkillActionEntry& entry : record->actions)
        if (entry.act >= 0 && query(entry.act, flag) != 0)
            return true;
    return false;
}

// Reads one record field through a pointer to member. The fallback none is returned for a missing
// record, so the caller picks a value that suits the field.
template <class Field>
int32_t wordOf(int32_t id, Field field, int32_t none) {
    const SkillRecord* record = getSkillRecord(id);
    return record != nullptr ? record->*field : none;
}

#define SKILL_SCRIPT(name) "skill/SKILL_COMMON_" name ".ebd"
const TimedSkillEffect kTimedSkills[] = {
    {true, 171, SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_HP00"), SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_HP00"), 2000, 3000, 0, 1, 2, 0},
    {true, 172, SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_HP01"), SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_HP01"), 2000, 2000, 0, 1, 3, 0},
    {true, 173, SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_MP00"), SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_MP00"), 2000, 3000, 0, 1, 2, 0},
    {true, 174, SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_MP01"), SKILL_SCRIPT("SYSTEM_REC_SKILL_CLOCKHEAL_MP01"), 2000, 2000, 0, 1, 3, 0},
    {true, 163, SKILL_SCRIPT("SYSTEM_BUF_SKILL_DISPEL"), SKILL_SCRIPT("SYSTEM_BUF_SKILL_DISPEL"), 4000, 3000, 0, 1, 2, 0},
    {true, 164, SKILL_SCRIPT("SYSTEM_BUF_SKILL_DISPEL"), SKILL_SCRIPT("SYSTEM_BUF_SKILL_DISPEL"), 4000, 3000, 0, 1, 3, 0},
    {true, 149, SKILL_SCRIPT("SYSTEM_FIRE_SKILL_SPREADFIRE00"), SKILL_SCRIPT("SYSTEM_FIRE_SKILL_SPREADFIRE00"), 3000, 1000, 0, 1, 2, 0},
    {true, 150, SKILL_SCRIPT("SYSTEM_FIRE_SKILL_SPREADFIRE01"), SKILL_SCRIPT("SYSTEM_FIRE_SKILL_SPREADFIRE01"), 3000, 1000, 0, 1, 3, 0},
    {true, 43, SKILL_SCRIPT("ATTACK_PC02_SKILL09_TIME01"), SKILL_SCRIPT("ATTACK_PC02_SKILL09_TIME01"), 3000, 2000, 0, 1, 1, 0},
    {true, 45, SKILL_SCRIPT("HEAL_PC02_SKILL14_TIME01"), SKILL_SCRIPT("HEAL_PC02_SKILL14_TIME01"), 2000, 2000, 0, 1, 1, 0},
    {true, 90, SKILL_SCRIPT("ATTACK_PC02_SKILL09_TIME01"), SKILL_SCRIPT("ATTACK_PC02_SKILL09_TIME01"), 2500, 2000, 0, 1, 1, 0},
    {true, 92, SKILL_SCRIPT("HEAL_PC02_SKILL14_TIME01"), SKILL_SCRIPT("HEAL_PC02_SKILL14_TIME01"), 1500, 2000, 0, 1, 1, 0},
    {false, -1, nullptr, nullptr, 0, 0, 0, 0, 0, 0}, // terminator
};
#undef SKILL_SCRIPT
// Leaves out the terminator: the array has 13 rows, so this is 12. The terminator must stay last
// for this to hold.
constexpr int32_t kTimedSkillRecords = int32_t(std::size(kTimedSkills)) - 1;

} // namespace

bool isValidSkillId(int32_t id) { return id >= 0 && id < kSkillIdCount; }

// Null has several causes: an id out of range, SkillData without an instance yet, or getSkill
// itself returning null. The range check comes first, so getSkill gets only valid ids.
const SkillRecord* getSkillRecord(int32_t id) {
    if (!isValidSkillId(id))
        return nullptr;
    const SkillData* data = SkillData::getInstance();
    return data != nullptr ? data->getSkill(id) : nullptr;
}

// For a missing skill these getters return -1, except wait time and cost, which return 0 so that
// they add nothing to a calculation.
int32_t getSkillNameId(int32_t id) { return wordOf(id, &SkillRecord::nameId, -1); }
int32_t getSkillTarget(int32_t id) { return wordOf(id, &SkillRecord::target, -1); }
int32_t getSkillWaitTime(int32_t id) { return wordOf(id, &SkillRecord::wt, 0); }
int32_t getSkillCost(int32_t id) { return wordOf(id, &SkillRecord::cost, 0); }
int32_t getSkillCategory(int32_t id) { return wordOf(id, &SkillRecord::category, -1); }
int32_t getSkillRange(int32_t id) { return wordOf(id, &SkillRecord::range, -1); }
int32_t getSkillSe(int32_t id) { return wordOf(id, &SkillRecord::se, -1); }
int32_t getSkillHitCheck(int32_t id) { return wordOf(id, &SkillRecord::hitCheck, -1); }
int32_t getSkillCommonType(int32_t id) { return wordOf(id, &SkillRecord::commonType, -1); }
// False both for a missing skill and for a record that stores -1.
bool hasSkillCommonType(int32_t id) { return getSkillCommonType(id) != -1; }
int32_t getSkillIcon(int32_t id) { return wordOf(id, &SkillRecord::icon, -1); }
int32_t getSkillRankup(int32_t id) { return wordOf(id, &SkillRecord::rankup, -1); }
int32_t getSkillCommentId(int32_t id) { return wordOf(id, &SkillRecord::comment, -1); }
int32_t getSkillType(int32_t id) { return wordOf(id, &SkillRecord::type, -1); }

// Overwrites the whole of out; a missing skill leaves -1 in all three values.
void getSkillTargetInfo(int32_t id, SkillTargetInfo& out) {
    out = SkillTargetInfo{getSkillTarget(id), getSkillRange(id), getSkillHitCheck(id)};
}

// Picks one of the skill's macro names at random. The pointer refers to a string inside the
// record, so the caller must not free it or keep it beyond the record's life. Null means that
// there is no name to use.
const char* getSkillRandomMacro(int32_t id) {
    const SkillRecord* record = getSkillRecord(id);
    // A row without a macro holds one empty line: no names.
    if (record == nullptr || record->macro.empty() || (record->macro.size() == 1 && record->macro[0].empty()))
        return nullptr;
    // The cast to an unsigned type keeps the remainder from being negative, and the check above
    // rules out a division by zero. With 3 names, a random value of 7 picks index 1.
    return record->macro[size_t(randNext()) % record->macro.size()].c_str();
}

// Appends the effects unrolled, with their ranges intact, and keeps what the list already holds. A
// missing skill appends nothing and returns 0.
int32_t appendSkillEffectRecords(int32_t id, std::vector<RandomRange>& list) {
    const SkillRecord* record = getSkillRecord(id);
    if (record == nullptr)
        return 0;
    for (const SkillActionEntry& entry : record->actions)
        list.push_back(rangeOf(entry));
    return 2;
}

// An att of -1 means no attribute and is skipped. Two effects with the same attribute append it
// twice.
void appendSkillAttributeTags(int32_t id, std::vector<int32_t>& list) {
    if (const SkillRecord* record = getSkillRecord(id))
        for (const SkillActionEntry& entry : record->actions)
            if (entry.att != -1)
                list.push_back(entry.att);
}

// A missing skill has no tags, so callers may pass an unchecked id. A tag of -1 would match
// entries whose act is -1.
bool hasSkillActionTag(int32_t id, int32_t tag) {
    if (const SkillRecord* record = getSkillRecord(id))
        for (const SkillActionEntry& entry : record->actions)
            if (entry.act == tag)
                return true;
    return false;
}

// Rolls parameter kind (0 or 1) of each effect with the tag and adds the results: two matching
// effects that roll 4 and 6 give 10. Any other kind, or a missing skill, gives 0.
int32_t rollSkillParam(int32_t id, int32_t tag, int32_t kind) {
    const SkillRecord* record = getSkillRecord(id);
    if (record == nullptr || (kind != 0 && kind != 1))
        return 0;
    int32_t sum = 0;
    for (const SkillActionEntry& entry : record->actions)
        if (entry.act == tag)
            sum += rangeOf(entry).roll(kind);
    return sum;
}

// Treats the first parameter as a key and the second as an amount, and adds the amounts whose key
// equals value. For value 3, effects that roll (3, 10) and (5, 20) give 10.
int32_t sumSkillParamFor(int32_t id, int32_t tag, int32_t value) {
    const SkillRecord* record = getSkillRecord(id);
    if (record == nullptr)
        return 0;
    int32_t sum = 0;
    for (const SkillActionEntry& entry : record->actions) {
        if (entry.act != tag)
            continue;
        const RandomRange range = rangeOf(entry);
        // Key first, then amount, and both before the comparison: an effect is rolled twice even
        // if its key doesn't match. Changing this could shift the random sequence for later rolls.
        const int32_t key = range.roll(0);
        const int32_t amount = range.roll(1);
        if (key == value)
            sum += amount;
    }
    return sum;
}

// Uses the same key and amount pairs as sumSkillParamFor, but keeps every key. A new key starts at
// 0 and an existing one grows: a map with 3 -> 5 and a roll of (3, 10) ends with 3 -> 15.
void accumulateSkillParams(std::map<int32_t, int32_t>& map, int32_t id, int32_t tag) {
    if (const SkillRecord* record = getSkillRecord(id))
        for (const SkillActionEntry& entry : record->actions)
            if (entry.act == tag) {
                const RandomRange range = rangeOf(entry);
                // Rolled in its own statement so that the key is always drawn before the amount.
                const int32_t key = range.roll(0);
                map[key] += range.roll(1);
            }
}

bool hasSkillFlag7(int32_t id) { return hasEffectKindFlag(id, 7); }
bool hasSkillFlag1(int32_t id) { return hasEffectKindFlag(id, 1); }
void setEffectKindFlagQuery(EffectKindFlagQuery query) { g_effectKindFlag.store(query); }

// The first enabled row for the skill, or null. This loop also visits the terminator, which can't
// match because it is not enabled. The pointer leads into the constant table and stays valid.
const TimedSkillEffect* findTimedSkill(int32_t skillId) {
    for (int32_t i = 0; i <= kTimedSkillRecords; ++i)
        if (kTimedSkills[i].enabled && kTimedSkills[i].skillId == skillId)
            return &kTimedSkills[i];
    return nullptr;
}

// The bound matters here: the terminator is a disabled row with skill id -1, so a search for -1
// would return it if the loop went that far.
const TimedSkillEffect* findDisabledTimedSkill(int32_t skillId) {
    for (int32_t i = 0; i < kTimedSkillRecords; ++i)
        if (!kTimedSkills[i].enabled && kTimedSkills[i].skillId == skillId)
            return &kTimedSkills[i];
    return nullptr;
}

// Returns the row after the skill's own by table order, whatever skill that row belongs to, and
// without testing its enabled flag: 171 gives the row of 172. The last one, 92, gives null instead
// of the terminator, as does a skill not in the table.
const TimedSkillEffect* findNextTimedSkill(int32_t skillId) {
    for (int32_t i = 0; i < kTimedSkillRecords; ++i)
        if (kTimedSkills[i].enabled && kTimedSkills[i].skillId == skillId)
            return i + 1 < kTimedSkillRecords ? &kTimedSkills[i + 1] : nullptr;
    return nullptr;
}
