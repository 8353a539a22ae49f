// The skill queries of a party member record that the battle characters and menus use: which
// usable skills carry an action tag, their rolled values and costs. They read the skill table, so
// they stand beside the skill queries rather than in the member record.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class PartyMember;
struct RandomRange;
struct SkillTargetInfo;

class PartySkillQueries {
public:
    static bool hasUsableSkillOfKind(const PartyMember& member, int32_t tag);
    static int32_t findSkillOfKind(const PartyMember& member, int32_t tag);
    static int32_t getSkillValueOfKind(const PartyMember& member, int32_t tag, int32_t kind);
    static int32_t sumSkillValues(const PartyMember& member, int32_t tag, int32_t kind);
    static int32_t sumSkillValuesB(const PartyMember& member, int32_t tag, int32_t value);
    static void applySkillsOfKind(const PartyMember& member, std::map<int32_t, int32_t>& map, int32_t tag);
    // The skill's cost, less bonus value 16 for the lead's member; never below 0.
    static int32_t getSkillCost(const PartyMember& member, int32_t skillId);
    static int32_t getSkillWaitTime(const PartyMember& member, int32_t skillId);
    static void getSkillTargetInfo(const PartyMember& member, int32_t skillId, SkillTargetInfo& out);
    static int32_t appendSkillEffectRecords(const PartyMember& member, int32_t skillId, std::vector<RandomRange>& list);
    static bool hasSpecialSkill(const PartyMember& member, int32_t kind) { return hasUsableSkillOfKind(member, kind); }
    // The attribute effects of the member's usable self-targeted skills: of each effect with the
    // add-attribute action, the maximum of its first range. Values above 7 are attribute modifier
    // ids, gathered one per first kind, followed by the growth data's modifiers of the character;
    // values 0 to 7 are attribute kinds, appended as found.
    static void collectSkillEffects(const PartyMember& member, std::vector<int32_t>& list);
    static void collectSkillEffectsSmall(const PartyMember& member, std::vector<int32_t>& list);
    // The same walk: the modifier ids into list, and the automatic resistance actions of the other
    // effects, each once, into otherList.
    static void splitSkillEffects(const PartyMember& member, std::vector<int32_t>& list, std::vector<int32_t>& otherList);
    // The resistance slots (0 to 5) of the modifier ids collectSkillEffects gathers.
    static void collectEffectPackNumbers(const PartyMember& member, std::vector<int32_t>& list);
};
