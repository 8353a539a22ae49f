// Party member skill queries over the skill table.
#include "core/rules/PartySkillQueries.h"

#include <algorithm>

#include "camera/AttrModifiers.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/ResistanceSlotTable.h"
#include "data/items/RandomRange.h"
#include "data/battle/SkillData.h"
#include "save/party/PartyMember.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataBonus.h"
#include "save/party/UserDataParty.h"

namespace {

// The bonus value that lowers the lead's skill costs.
constexpr int32_t kLeadCostBonus = 16;
// The passive action that adds an attribute effect, and the target kind of a skill on its user.
constexpr int32_t kAddAttributeAction = 191;
constexpr int32_t kSelfTarget = 0;

// Calls visit(skill id) for every usable skill that carries tag, by index.
template <class Visit>
void forUsableSkillsWith(const PartyMember& member, int32_t tag, Visit visit) {
    // The index i, not the skill id, is what isSkillUsable takes, so a skill listed at two usable
    // indices is visited twice.
    for (int32_t i = 0; i < member.getSkillCount(); ++i) {
        const int32_t skill = member.getSkillIdAt(i);
        if (member.isSkillUsable(i) && hasSkillActionTag(skill, tag))
            visit(skill);
    }
}

// Calls visit(effect entry) for both effects of every usable skill that acts on the member itself.
template <class Visit>
void forUsableSelfEffects(const PartyMember& member, Visit visit) {
    for (int32_t i = 0; i < member.getSkillCount(); ++i) {
        // An unusable skill is turned into a null record here, so the single null test below
        // covers both it and an id without a record.
        const SkillRecord* record = member.isSkillUsable(i) ? getSkillRecord(member.getSkillIdAt(i)) : nullptr;
        if (record != nullptr && record->target == kSelfTarget)
            for (const SkillActionEntry& entry : record->actions)
                visit(entry);
    }
}

} // namespace

// The visitor cannot stop the walk, so the remaining skills are still checked after a match; the
// result is the same.
bool PartySkillQueries::hasUsableSkillOfKind(const PartyMember& member, int32_t tag) {
    bool found = false;
    forUsableSkillsWith(member, tag, [&](int32_t) { found = true; });
    return found;
}

// Unlike hasUsableSkillOfKind, this ignores isSkillUsable: the first skill by index that carries
// the tag wins, even an unusable one. Returns -1 when there is none.
int32_t PartySkillQueries::findSkillOfKind(const PartyMember& member, int32_t tag) {
    for (int32_t i = 0; i < member.getSkillCount(); ++i)
        if (hasSkillActionTag(member.getSkillIdAt(i), tag))
            return member.getSkillIdAt(i);
    return -1;
}

// Rolls only the first skill found, usable or not, while sumSkillValues adds up all usable ones. A
// member without such a skill gives 0, which a roll can also give.
int32_t PartySkillQueries::getSkillValueOfKind(const PartyMember& member, int32_t tag, int32_t kind) {
    const int32_t skill = findSkillOfKind(member, tag);
    return skill >= 0 ? rollSkillParam(skill, tag, kind) : 0;
}

// Each usable skill is rolled anew on every call, so two calls can differ when an effect's minimum
// and maximum differ.
int32_t PartySkillQueries::sumSkillValues(const PartyMember& member, int32_t tag, int32_t kind) {
    int32_t sum = 0;
    forUsableSkillsWith(member, tag, [&](int32_t skill) { sum += rollSkillParam(skill, tag, kind); });
    return sum;
}

// Counts only effects whose first rolled parameter equals value, and adds their second one;
// sumSkillValues instead adds the parameter chosen by kind.
int32_t PartySkillQueries::sumSkillValuesB(const PartyMember& member, int32_t tag, int32_t value) {
    int32_t sum = 0;
    forUsableSkillsWith(member, tag, [&](int32_t skill) { sum += sumSkillParamFor(skill, tag, value); });
    return sum;
}

// Adds onto what the map already holds, so the caller clears it first if it wants this member's
// totals alone.
void PartySkillQueries::applySkillsOfKind(const PartyMember& member, std::map<int32_t, int32_t>& map, int32_t tag) {
    forUsableSkillsWith(member, tag, [&](int32_t skill) { accumulateSkillParams(map, skill, tag); });
}

// The leading :: reaches the free function of the same name; without it the call would look up
// this class's own member.
int32_t PartySkillQueries::getSkillCost(const PartyMember& member, int32_t skillId) {
    int32_t cost = ::getSkillCost(skillId);
    // A negative slot is ruled out first, so a member without a slot can't match a lead slot that
    // is negative too.
    if (member.getSlot() >= 0 && member.getSlot() == UserDataParty::getLeadSlot())
        cost -= UserDataBonus::getValue(kLeadCostBonus);
    // The bonus may exceed the cost: a cost of 5 with a bonus of 8 gives -3, which becomes 0.
    return std::max(cost, 0);
}

int32_t PartySkillQueries::getSkillWaitTime(const PartyMember&, int32_t skillId) { return ::getSkillWaitTime(skillId); }

void PartySkillQueries::getSkillTargetInfo(const PartyMember&, int32_t skillId, SkillTargetInfo& out) {
    ::getSkillTargetInfo(skillId, out);
}

int32_t PartySkillQueries::appendSkillEffectRecords(const PartyMember&, int32_t skillId, std::vector<RandomRange>& list) {
    return ::appendSkillEffectRecords(skillId, list);
}

// For the add-attribute action, paramMax0 is handed on as the id to add, not rolled as a range.
// Effects of skills aimed at others are left out.
void PartySkillQueries::collectSkillEffects(const PartyMember& member, std::vector<int32_t>& list) {
    forUsableSelfEffects(member, [&](const SkillActionEntry& entry) {
        if (entry.act == kAddAttributeAction)
            addAttrModifierId(entry.paramMax0, list);
    });
    // The growth hook is optional. It runs after the skill effects and receives the same list.
    if (saveServices().addGrowthEffects != nullptr)
        saveServices().addGrowthEffects(member.getCharaId(), list);
}

// Takes the same effects as collectSkillEffects but passes them to addAttrKindId, and leaves the
// growth effects out.
void PartySkillQueries::collectSkillEffectsSmall(const PartyMember& member, std::vector<int32_t>& list) {
    forUsableSelfEffects(member, [&](const SkillActionEntry& entry) {
        if (entry.act == kAddAttributeAction)
            addAttrKindId(entry.paramMax0, list);
    });
}

// Every self effect goes one of two ways: the add-attribute action passes its paramMax0 towards
// list, any other passes its action id towards otherList. Growth effects are not included.
void PartySkillQueries::splitSkillEffects(const PartyMember& member, std::vector<int32_t>& list,
                                          std::vector<int32_t>& otherList) {
    forUsableSelfEffects(member, [&](const SkillActionEntry& entry) {
        if (entry.act == kAddAttributeAction)
            addAttrModifierId(entry.paramMax0, list);
        else
            addAutoResistAct(entry.act, otherList);
    });
}

// Builds on collectSkillEffects, so growth effects count here too. Ids without a resistance slot
// (-1) are dropped, and two ids that share a slot append it twice.
void PartySkillQueries::collectEffectPackNumbers(const PartyMember& member, std::vector<int32_t>& list) {
    std::vector<int32_t> modifiers;
    collectSkillEffects(member, modifiers);
    for (int32_t id : modifiers) {
        const int32_t slot = getResistAttributeSlot(id);
        if (slot != -1)
            list.push_back(slot);
    }
}
