// Small queries over the skill table by skill id (0 to 532): every query checks the id first and
// answers a fixed value meaning none for an invalid one, so menus, battle characters and the party
// records never touch a record directly. Also the fixed table of timed skill effects.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct RandomRange;
struct SkillRecord;

inline constexpr int32_t kSkillIdCount = 533;

bool isValidSkillId(int32_t id);
// Null for an invalid id or one the loaded table does not hold.
const SkillRecord* getSkillRecord(int32_t id);
int32_t getSkillNameId(int32_t id);
int32_t getSkillTarget(int32_t id);
int32_t getSkillWaitTime(int32_t id);
int32_t getSkillCost(int32_t id);
int32_t getSkillCategory(int32_t id);
int32_t getSkillRange(int32_t id);
int32_t getSkillSe(int32_t id);
int32_t getSkillHitCheck(int32_t id);
int32_t getSkillCommonType(int32_t id);
bool hasSkillCommonType(int32_t id);
int32_t getSkillIcon(int32_t id);
int32_t getSkillRankup(int32_t id);
int32_t getSkillCommentId(int32_t id);
int32_t getSkillType(int32_t id);

struct SkillTargetInfo {
    int32_t target = -1;
    int32_t range = -1;
    int32_t hitCheck = -1;
};
void getSkillTargetInfo(int32_t id, SkillTargetInfo& out);
// One macro line picked by the runtime generator; null for an invalid id or an empty list.
const char* getSkillRandomMacro(int32_t id);
// Appends effect 0 then effect 1 as effect records; answers 2, or 0 with nothing appended.
int32_t appendSkillEffectRecords(int32_t id, std::vector<RandomRange>& list);
void appendSkillAttributeTags(int32_t id, std::vector<int32_t>& list);
bool hasSkillActionTag(int32_t id, int32_t tag);
// Rolls anew on every call.
int32_t rollSkillParam(int32_t id, int32_t tag, int32_t kind);
int32_t sumSkillParamFor(int32_t id, int32_t tag, int32_t value);
void accumulateSkillParams(std::map<int32_t, int32_t>& map, int32_t id, int32_t tag);
// Whether an effect of the skill has an action tag whose effect kind sets flag 7 (offensive) or
// flag 1 (critical hits apply).
bool hasSkillFlag7(int32_t id);
bool hasSkillFlag1(int32_t id);
// The effect-kind table belongs to the battle code, which sits above this library: the game
// installs its flag lookup (flag byte of kind; 0 outside the table) at start-up. Without one every
// flag reads 0. Null removes it.
using EffectKindFlagQuery = int32_t (*)(int32_t kind, int32_t flag);
void setEffectKindFlagQuery(EffectKindFlagQuery query);

struct TimedSkillEffect {
    bool enabled = false;
    int32_t skillId = -1;
    const char* startScript = nullptr;
    const char* tickScript = nullptr;
    int32_t firstDelayMs = 0;
    int32_t intervalMs = 0;
    int32_t reserved0 = 0;
    int32_t count = 0;
    int32_t kind = 0;
    int32_t reserved1 = 0;
};
const TimedSkillEffect* findTimedSkill(int32_t skillId);
const TimedSkillEffect* findDisabledTimedSkill(int32_t skillId);
const TimedSkillEffect* findNextTimedSkill(int32_t skillId);
