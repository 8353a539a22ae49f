// Fragment rules over the fragment tables and the fragment save section.
#include "menu/FragmentUtil.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/event/EventStateSeams.h"
#include "core/rules/SkillGrowth.h"
#include "core/rules/SkillQueries.h"
#include "data/items/FragmentData.h"
#include "data/battle/PartyData.h"
#include "data/items/RandomRange.h"
#include "menu/GrowthSkillXml.h"
#include "save/party/PartyMember.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataLibrary.h"
#include "save/party/UserDataParty.h"

namespace {

// Exclusive upper limit for a fragment's owner: character ids 0 to 654 pass isOwnerNo, 655 and -1
// do not.
constexpr int32_t kFragmentOwnerCount = 655;

// The number checks guard table reads and save section access alike. The public getters test the
// fragment number first, so a caller may hand in -1 for "no fragment" and get -1 or false back
// instead of an index outside the arrays.
bool isFragmentNo(int32_t f) { return f >= 0 && f < kFragmentCount; }
bool isBaseNo(int32_t b) { return b >= 0 && b < kFragmentBaseCount; }
bool isOwnerNo(int32_t owner) { return owner >= 0 && owner < kFragmentOwnerCount; }
// Taken from the Slots type, so the slot range accepted by isPlacement follows the array that
// getSkillSlots returns.
constexpr int32_t kSkillSlotCount = int32_t(std::tuple_size_v<FragmentUtil::Slots>);
// A placement is either none at all (owner, skill and slot -1) or one slot of one skill of one
// character; anything else would leave a fragment half attached.
bool isPlacement(int32_t owner, int32_t skill, int32_t slot) {
    // The three values have to be -1 together. For example (-1, -1, -1) is how detach clears a
    // fragment, while (12, -1, 0) is refused.
    if (owner == -1 && skill == -1 && slot == -1)
        return true;
    return isOwnerNo(owner) && isValidSkillId(skill) && slot >= 0 && slot < kSkillSlotCount;
}

// Folds "table not loaded" and "base number out of range" into one null result, so callers test a
// single pointer. Base numbers often arrive as -1 from getBase and are caught here.
const FragmentBaseRecord* baseRecord(int32_t base) {
    const FragmentData* data = FragmentData::getInstance();
    return data != nullptr && isBaseNo(base) ? data->getFragmentBase(base) : nullptr;
}

// Same contract as baseRecord, for the fixed record of a fragment. That record is table data; the
// base a fragment carries at the moment is in the save section and comes from getBase.
const FragmentRecord* fragmentRecord(int32_t fragment) {
    const FragmentData* data = FragmentData::getInstance();
    return data != nullptr && isFragmentNo(fragment) ? data->getFragment(fragment) : nullptr;
}

// Filled by setLibraryLookups. Both register functions test their function pointer before calling
// it, so without lookups a fragment can still be obtained and only the library entries are left
// out.
FragmentLibraryLookups g_library;

// Effect types of common effects that grant a passive, and the passive ids they grant.
constexpr int32_t kPassiveEffectFirstType = 398;
// Indexed by effect type minus 398: type 398 grants passive 19, 399 grants 23, 400 grants 27 and
// 401 grants 31. The array's length also sets the upper end of the accepted types in
// collectPassiveEffects.
constexpr int32_t kPassiveIds[] = {19, 23, 27, 31};

// The slot count the party's skill table gives the skill; -1 when it does not list it.
int32_t partySkillSlotCount(int32_t partySlot, int32_t skill) {
    // The first record with the skill decides. A listed skill with 0 slots returns 0, which
    // getSlotCount takes as an answer; -1 makes it go on to the growth table.
    const PartyData* party = PartyData::getInstance();
    if (party == nullptr || partySlot < 0 || partySlot >= kPartyMemberCount)
        return -1;
    for (const PartySkillRecord& record : party->getSkillList(partySlot))
        if (record.skillId == skill)
            return record.fragmentSlot;
    return -1;
}

// Registers a library entry that is not noticed yet: noticed and new. False when it already was
// or there is no entry.
bool registerEpisode(int32_t fragment) {
    // A missing lookup is treated like a fragment without an entry. The range test has to come
    // before the notice bit is read, because the entry number comes from outside this code.
    const int32_t entry = g_library.findEpisode != nullptr ? g_library.findEpisode(fragment) : -1;
    if (entry < 0 || entry >= int32_t(UserDataLibrary::EpisodeBits::kBits) ||
        UserDataLibrary::episodeNotice().test(entry))
        return false;
    UserDataLibrary::setEpisodeNotice(entry, true);  // noticed and new
    return true;
}

// Works on the base, not on the fragment: two fragments with the same base lead to the same entry,
// and the second call finds it noticed and changes nothing.
void registerFragmentEffect(int32_t base) {
    const int32_t entry = g_library.findFragmentEffect != nullptr ? g_library.findFragmentEffect(base) : -1;
    if (entry < 0 || entry >= int32_t(UserDataLibrary::FragmentEffBits::kBits) ||
        UserDataLibrary::fragmentEffNotice().test(entry))
        return;
    UserDataLibrary::setFragmentEffNotice(entry, true);  // noticed and new
}

// The mark is tested first because grantByEvent gets here on each run once a threshold is passed,
// not just on the run that passes it.
void unlockOnce(int32_t achievement) {
    if (!PlatformAchievement::isMarked(achievement))
        PlatformAchievement::unlock(achievement);
}

// Adapters with the signatures SkillGrowth::setSource expects. The character id serves as the
// fragment owner.
SkillGrowth::Slots growthSlots(int32_t charaId, int32_t skillId) { return FragmentUtil::getSkillSlots(charaId, skillId); }

// Derives the kind from the skill, so the growth rules receive the same effects as
// collectSkillEffects: those of common bases and those of bases matching the skill. It appends to
// the list.
void growthEffects(int32_t fragment, int32_t skillId, std::vector<RandomRange>& list) {
    FragmentUtil::appendEffects(fragment, FragmentUtil::getSkillKind(skillId), list);
}

} // namespace

int32_t FragmentUtil::getBase(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getEffect(fragment) : -1; }
// A bad fragment number passes through the whole chain: getBase gives -1, baseRecord gives null
// and the kind is -1.
int32_t FragmentUtil::getKind(int32_t fragment) { return getBaseKind(getBase(fragment)); }
int32_t FragmentUtil::getOwner(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getPlacement1(fragment) : -1; }
int32_t FragmentUtil::getSkill(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getPlacement2(fragment) : -1; }
int32_t FragmentUtil::getSlot(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getPlacement3(fragment) : -1; }

int32_t FragmentUtil::getBaseKind(int32_t base) {
    const FragmentBaseRecord* record = baseRecord(base);
    return record != nullptr ? record->type : -1;
}

// Changes the base in the save data and notes its effect in the library in one go, so code that
// swaps bases should come through here. If either number is out of range nothing is written.
void FragmentUtil::setBase(int32_t fragment, int32_t base) {
    if (!isFragmentNo(fragment) || !isBaseNo(base))
        return;
    UserDataFragment::setEffect(fragment, base);
    registerFragmentEffect(base);
}

int32_t FragmentUtil::getNameText(int32_t fragment) {
    const FragmentRecord* record = fragmentRecord(fragment);
    return record != nullptr ? record->nameTextId : -1;
}

int32_t FragmentUtil::getSupportId(int32_t fragment) {
    const FragmentRecord* record = fragmentRecord(fragment);
    return record != nullptr ? record->supportIndex : -1;
}

int32_t FragmentUtil::getBaseNameText(int32_t base) {
    const FragmentBaseRecord* record = baseRecord(base);
    return record != nullptr ? record->nameTextId : -1;
}

int32_t FragmentUtil::getBaseInfoText(int32_t base) {
    const FragmentBaseRecord* record = baseRecord(base);
    return record != nullptr ? record->noteTextId : -1;
}

// The list is cleared before the lookup, so an unknown base yields an empty list rather than the
// previous base's effects. The ids are copied unfiltered and may include -1, which appendEffects
// skips.
void FragmentUtil::getBaseEffects(int32_t base, std::vector<int32_t>& out) {
    out.clear();
    if (const FragmentBaseRecord* record = baseRecord(base))
        out.assign(record->effects.begin(), record->effects.end());
}

// Recipe numbers are checked against the base count, so a recipe number has the same range as a
// base number.
int32_t FragmentUtil::getMadeBase(int32_t record) {
    const FragmentData* data = FragmentData::getInstance();
    const MakeFragmentRecord* make = data != nullptr && isBaseNo(record) ? data->getMakeFragment(record) : nullptr;
    return make != nullptr ? make->make1 : -1;
}

// The static empty list lets the function return a reference that stays valid even when the table
// is not loaded.
const std::vector<MakeFragmentMaterialRecord>& FragmentUtil::getMakeMaterials() {
    static const std::vector<MakeFragmentMaterialRecord> none;
    const FragmentData* data = FragmentData::getInstance();
    return data != nullptr ? data->getMakeMaterials() : none;
}

bool FragmentUtil::isNew(int32_t fragment) { return isFragmentNo(fragment) && UserDataFragment::newMarks().test(fragment); }

void FragmentUtil::setNew(int32_t fragment, bool flag) {
    if (isFragmentNo(fragment))
        UserDataFragment::newMarks().set(fragment, flag);
}

bool FragmentUtil::hasNewFragment() {
    for (int32_t f = 0; f < kFragmentCount; ++f)
        if (isNew(f))
            return true;
    return false;
}

// Replaces the contents of the list; the fragments come out in ascending number order.
void FragmentUtil::collectOwned(std::vector<int32_t>& out) {
    out.clear();
    for (int32_t f = 0; f < kFragmentCount; ++f)
        if (UserDataFragment::owned().test(f))
            out.push_back(f);
}

// Calling this for a fragment already owned marks it as new again, which is why grantByEvent skips
// owned ones.
void FragmentUtil::obtain(int32_t fragment) {
    if (!isFragmentNo(fragment))
        return;
    UserDataFragment::owned().set(fragment);
    UserDataFragment::newMarks().set(fragment);
    // The effect is registered only along with a first-time library entry. A fragment whose entry
    // is already noticed, or that has none, ends here.
    if (!registerEpisode(fragment))
        return;
    // Uses the base from the fragment's table record, not the one in the save data, which setBase
    // may have changed.
    if (const FragmentRecord* record = fragmentRecord(fragment))
        registerFragmentEffect(record->baseIndex);
}

// Gives out the fragments not yet owned that list this event with this pattern, then brings the
// count achievements up to date. Event -1 leaves at once, without the achievement checks.
void FragmentUtil::grantByEvent(int32_t event, int32_t pattern) {
    if (event == -1)
        return;
    for (int32_t f = 0; f < kFragmentCount; ++f) {
        const FragmentRecord* record = fragmentRecord(f);
        if (record == nullptr || UserDataFragment::owned().test(f))
            continue;
        // Events and patterns are paired by index: a fragment with event 10 at index 0 and pattern
        // 2 at index 1 does not match event 10 with pattern 2.
        for (int32_t k = 0; k < kFragmentEventCount; ++k)
            if (record->events[size_t(k)] == event && record->patterns[size_t(k)] == pattern) {
                // One match is enough; the break keeps a fragment that lists the same pair twice
                // from being obtained twice.
                obtain(f);
                break;
            }
    }
    // Counted after the loop so that fragments granted just now are included. The thresholds are
    // 1, 25 and 50 and are tested independently: a jump from 0 to 26 owned unlocks the first two
    // in one call.
    const int32_t owned = int32_t(UserDataFragment::owned().count());
    if (owned > 0)
        unlockOnce(kGrantAchievementFirst);
    if (owned > 24)
        unlockOnce(kGrantAchievementTwentyFive);
    if (owned >= 50)
        unlockOnce(kGrantAchievementFifty);
}

void FragmentUtil::setLibraryLookups(const FragmentLibraryLookups& lookups) { g_library = lookups; }

// Moves a fragment into a skill slot and takes out the one it replaces. The slot's present
// occupant is not looked up here, so the caller has to name it in old; otherwise two fragments
// would claim the same slot.
void FragmentUtil::attach(int32_t old, int32_t fragment, int32_t owner, int32_t skill, int32_t slot) {
    // Happens before the new placement is checked, so old is taken out even when the rest of the
    // call is refused. It must also precede the writes: if old and fragment are the same, a later
    // detach would wipe the new placement.
    if (old != -1)
        detach(old);
    if (!isFragmentNo(fragment) || !isPlacement(owner, skill, slot))
        return;
    UserDataFragment::setPlacement1(fragment, owner);
    UserDataFragment::setPlacement2(fragment, skill);
    UserDataFragment::setPlacement3(fragment, slot);
}

// Passes -1 as old, so the two functions calling each other end after one step. The three other -1
// values are the empty placement that isPlacement accepts.
void FragmentUtil::detach(int32_t fragment) { attach(-1, fragment, -1, -1, -1); }

// The reverse view of the placements: slot to fragment instead of fragment to slot. The result is
// a copy, so a caller may detach fragments while going through it.
FragmentUtil::Slots FragmentUtil::getSkillSlots(int32_t owner, int32_t skill) {
    Slots slots{-1, -1, -1};
    if (!isOwnerNo(owner) || !isValidSkillId(skill))
        return slots;
    int32_t found[3];
    UserDataFragment::getSkillFragments(owner, skill, found);
    std::copy(std::begin(found), std::end(found), slots.begin());
    return slots;
}

// Both ends of the fixed range are included in it, so the two limit positions themselves are not
// selectable.
bool FragmentUtil::isSelectableSkillPosition(int32_t position) {
    return position < kFirstFixedSkillPosition || position > kLastFixedSkillPosition;
}

// Turns a skill's target into the fragment kind it takes: target 2 gives attack, 1 and 3 to 6 give
// help. A skill with another target has kind -1 but still accepts common bases.
int32_t FragmentUtil::getSkillKind(int32_t skill) {
    switch (getSkillTarget(skill)) {
    case 2:
        return kKindAttack;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        return kKindHelp;
    default:
        return -1;
    }
}

// Passing kKindCommon as the kind narrows the test to common bases, since both comparisons then
// ask the same thing. collectCommonEffects relies on this.
bool FragmentUtil::isBaseUsable(int32_t base, int32_t kind) {
    if (!isBaseNo(base))
        return false;
    const int32_t baseKind = getBaseKind(base);
    return baseKind == kKindCommon || baseKind == kind;
}

bool FragmentUtil::isUsableOnSkill(int32_t fragment, int32_t skill) {
    return isFragmentNo(fragment) && isBaseUsable(getBase(fragment), getSkillKind(skill));
}

// The party table has priority over the growth table, and a count of 0 there is final. If neither
// lists the skill the result is 0, so callers never see -1.
int32_t FragmentUtil::getSlotCount(int32_t partySlot, int32_t skill) {
    const int32_t fromParty = partySkillSlotCount(partySlot, skill);
    if (fromParty >= 0)
        return fromParty;
    const GrowthSkillXml* growth = GrowthSkillXml::getInstance();
    const int32_t fromGrowth = growth != nullptr ? growth->getFragmentSlots(partySlot, skill) : -1;
    return fromGrowth >= 0 ? fromGrowth : 0;
}

// Adds to the list without clearing it, so effects of several fragments can be gathered. An empty
// slot given as -1 has no record and adds nothing.
void FragmentUtil::appendEffects(int32_t fragment, int32_t kind, std::vector<RandomRange>& out) {
    const int32_t base = getBase(fragment);
    const FragmentBaseRecord* record = baseRecord(base);
    if (record == nullptr || !isBaseUsable(base, kind))
        return;
    // No null test is needed: baseRecord returned a record above, which it does only when the
    // instance exists.
    const FragmentData* data = FragmentData::getInstance();
    for (int32_t effect : record->effects)
        if (effect != -1)
            if (const RandomRange* range = data->getActLap(effect))
                out.push_back(*range);
}

// Also appends without clearing; collectFragmentEffects depends on this to gather several skills
// in one list.
void FragmentUtil::collectSkillEffects(int32_t owner, int32_t skill, std::vector<RandomRange>& out) {
    if (!isValidSkillId(skill))
        return;
    const int32_t kind = getSkillKind(skill);
    for (int32_t fragment : getSkillSlots(owner, skill))
        appendEffects(fragment, kind, out);
}

void FragmentUtil::collectCommonEffects(int32_t owner, std::vector<RandomRange>& out) {
    out.clear();
    // Fragments that are not attached have owner -1. Without this check a call with owner -1 would
    // collect the effects of all unattached fragments.
    if (!isOwnerNo(owner))
        return;
    for (int32_t f = 0; f < kFragmentCount; ++f)
        if (getOwner(f) == owner)
            appendEffects(f, kKindCommon, out);
}

// Appends to the caller's list and keeps duplicates: two fragments with effect type 400 (index 2)
// add passive 27 twice. Types outside 398 to 401 are passed over.
void FragmentUtil::collectPassiveEffects(int32_t owner, std::vector<int32_t>& out) {
    std::vector<RandomRange> effects;
    collectCommonEffects(owner, effects);
    for (const RandomRange& effect : effects) {
        const int32_t index = effect.act - kPassiveEffectFirstType;
        if (index >= 0 && index < int32_t(std::size(kPassiveIds)))
            out.push_back(kPassiveIds[index]);
    }
}

void FragmentUtil::collectFragmentEffects(int32_t characterId, std::vector<RandomRange>& out) {
    out.clear();
    if (!isOwnerNo(characterId))
        return;
    // Each skill is listed once because collectSkillEffects covers all its slots. If a skill
    // holding two fragments were listed twice, both fragments' effects would count double.
    std::vector<int32_t> skills;
    for (int32_t f = 0; f < kFragmentCount; ++f) {
        const int32_t skill = getSkill(f);
        if (getOwner(f) == characterId && std::find(skills.begin(), skills.end(), skill) == skills.end())
            skills.push_back(skill);
    }
    for (int32_t skill : skills)
        collectSkillEffects(characterId, skill, out);
}

// Adds up min1 of the effects whose type is kStatBonusFirstType plus the stat number. An unknown
// stat gives 0.
int32_t FragmentUtil::sumStatBonus(int32_t characterId, int32_t stat) {
    if (stat < 0 || stat >= kStatBonusStats)
        return 0;
    std::vector<RandomRange> effects;
    collectFragmentEffects(characterId, effects);
    // Summed in 64 bits and clamped at the end, so large bonuses stop at the 32-bit limits instead
    // of wrapping around.
    int64_t sum = 0;
    for (const RandomRange& effect : effects)
        if (effect.act == kStatBonusFirstType + stat)
            sum += effect.min1;
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Frees fragments from skills the member can no longer use. Usable skills, fixed positions and
// skills with target 0 keep theirs.
void FragmentUtil::detachUnlearnedFragments(PartyMember& member) {
    for (int32_t position = 0; position < member.getSkillCount(); ++position) {
        const int32_t skill = member.getSkillIdAt(position);
        if (member.isSkillUsable(position) || !isSelectableSkillPosition(position) || getSkillTarget(skill) == 0)
            continue;
        for (int32_t fragment : getSkillSlots(member.getCharaId(), skill))
            if (fragment != -1)
                detach(fragment);
    }
    // Runs once, after the last detach, so the recalculation works with the final placements. It
    // also runs when nothing was detached.
    member.recalcParams();
}

namespace {

// The save services speak in character ids, while GrowthSkillXml is indexed by party slot; the
// functions below convert through this.
int32_t growthSlotOf(int32_t charaId) { return UserDataParty::findSlot(charaId); }

void growthSkillsOf(int32_t charaId, std::vector<int32_t>& skills) {
    const GrowthSkillXml* growth = GrowthSkillXml::getInstance();
    if (growth == nullptr)
        return;
    // collectSkills clears the list it is given, so a local one is filled and then appended.
    // Passing the caller's list directly would lose what it already holds.
    std::vector<int32_t> found;
    growth->collectSkills(growthSlotOf(charaId), found);
    skills.insert(skills.end(), found.begin(), found.end());
}

void learnedGrowthSkillsOf(int32_t charaId, std::vector<int32_t>& skills) {
    const GrowthSkillXml* growth = GrowthSkillXml::getInstance();
    if (growth == nullptr)
        return;
    std::vector<int32_t> found;
    growth->collectLearnedSkills(growthSlotOf(charaId), found);
    skills.insert(skills.end(), found.begin(), found.end());
}

// Follows position to skill id to the growth table. Without a table or a party member for the
// character the answer is false.
bool isGrowthSkillUnlocked(int32_t charaId, int32_t position) {
    const GrowthSkillXml* growth = GrowthSkillXml::getInstance();
    const PartyMember* member = UserDataParty::getMemberByChara(charaId);
    return growth != nullptr && member != nullptr &&
           growth->isSkillLearned(growthSlotOf(charaId), member->getSkillIdAt(position));
}

void addPassiveEffects(int32_t charaId, std::vector<int32_t>& list) { FragmentUtil::collectPassiveEffects(charaId, list); }

void detachFromUnlearned(PartyMember& member) { FragmentUtil::detachUnlearnedFragments(member); }

int32_t fragmentStatBonus(int32_t charaId, int32_t stat) { return FragmentUtil::sumStatBonus(charaId, stat); }

int32_t ownedFragmentCount() { return int32_t(UserDataFragment::owned().count()); }

// A new game starts each fragment on the base its reinforcement record names (0 without one).
int32_t startingFragmentBase(int32_t fragment) {
    const FragmentRecord* record = fragmentRecord(fragment);
    return record != nullptr ? record->baseIndex : 0;
}

} // namespace

// Hooks the fragment and growth rules into the save services and the event commands. With false,
// the same entries are set back to null, or to an empty set of event functions, so install and
// removal cover the same list; a new service needs both branches.
void installGrowthServices(bool install) {
    SaveSectionServices& services = saveServices();
    services.growthSkillsOf = install ? &growthSkillsOf : nullptr;
    services.learnedGrowthSkillsOf = install ? &learnedGrowthSkillsOf : nullptr;
    services.isGrowthSkillUnlocked = install ? &isGrowthSkillUnlocked : nullptr;
    services.addGrowthEffects = install ? &addPassiveEffects : nullptr;
    services.dropUnusableSkillChoices = install ? &detachFromUnlearned : nullptr;
    services.fragmentStatBonus = install ? &fragmentStatBonus : nullptr;
    services.fragmentEffectOf = install ? &startingFragmentBase : nullptr;
    // The event command that hands out fragments for the running event and a pattern.
    setEventGrowthUnlocks(install ? EventGrowthUnlocks{&FragmentUtil::grantByEvent, &ownedFragmentCount}
                                  : EventGrowthUnlocks{});
}

// Set separately from installGrowthServices, whose removal does not reset this source.
void installSkillGrowthSource() { SkillGrowth::setSource({&growthSlots, &growthEffects}); }
