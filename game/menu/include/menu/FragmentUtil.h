// Rules and accessors over the fragments a player owns and sets into skills: each of the 132
// fragments has a current base (its kind and up to three effects) and may sit in one slot (0 to
// 2) of one skill of one character. Fragment numbers are 0 .. 131, bases 0 .. 223, character ids
// 0 .. 654 and skill ids 0 .. 532: reads outside answer -1 (or nothing) and writes do nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class PartyMember;
struct MakeFragmentMaterialRecord;
struct RandomRange;

// Where the library lists the fragments' episodes and the bases' effects (the library installs
// these); an empty slot or -1 means no library entry, and nothing is registered there.
struct FragmentLibraryLookups {
    int32_t (*findEpisode)(int32_t fragment) = nullptr;
    int32_t (*findFragmentEffect)(int32_t base) = nullptr;
};

class FragmentUtil {
public:
    using Slots = std::array<int32_t, 3>;
    // The base kinds: attack and help bases fit skills of their kind, common bases every skill.
    static constexpr int32_t kKindAttack = 0;
    static constexpr int32_t kKindHelp = 1;
    static constexpr int32_t kKindCommon = 2;

    static int32_t getBase(int32_t fragment);
    static int32_t getKind(int32_t fragment);
    static int32_t getOwner(int32_t fragment);
    static int32_t getSkill(int32_t fragment);
    static int32_t getSlot(int32_t fragment);
    static int32_t getBaseKind(int32_t base);
    // Stores the base and registers its library effect entry when not yet noticed.
    static void setBase(int32_t fragment, int32_t base);

    // Fragment record words 0 and 1; base record words 0 and 1.
    static int32_t getNameText(int32_t fragment);
    static int32_t getSupportId(int32_t fragment);
    static int32_t getBaseNameText(int32_t base);
    static int32_t getBaseInfoText(int32_t base);
    // Empties out, then the base's three effect ids (-1 included); nothing outside.
    static void getBaseEffects(int32_t base, std::vector<int32_t>& out);
    // The base a making record turns its source into; -1 outside 0 .. 223.
    static int32_t getMadeBase(int32_t record);
    // The making material table; empty before the tables are read.
    static const std::vector<MakeFragmentMaterialRecord>& getMakeMaterials();

    static bool isNew(int32_t fragment);
    static void setNew(int32_t fragment, bool flag);
    static bool hasNewFragment();
    // Empties out, then every owned fragment, ascending.
    static void collectOwned(std::vector<int32_t>& out);
    // Owns the fragment and marks it new; registers its library episode, and then its initial
    // base's effect, when the episode was not noticed yet.
    static void obtain(int32_t fragment);
    // Obtains every fragment not owned yet that one of its three (event, pattern) pairs names, in
    // ascending order, then unlocks the store achievements of owning 1, 25 and 50 fragments.
    static void grantByEvent(int32_t event, int32_t pattern);
    static void setLibraryLookups(const FragmentLibraryLookups& lookups);

    // Detaches old (unless -1), then sets fragment into the slot of owner's skill.
    static void attach(int32_t old, int32_t fragment, int32_t owner, int32_t skill, int32_t slot);
    static void detach(int32_t fragment);

    // The fragments in the three slots of owner's skill (-1 where empty); of two fragments naming
    // the same slot the higher-numbered one is answered.
    static Slots getSkillSlots(int32_t owner, int32_t skill);
    // Skill-table positions 18 to 43 hold the shared skills, which take no fragments.
    static constexpr int32_t kFirstFixedSkillPosition = 18;
    static constexpr int32_t kLastFixedSkillPosition = 43;
    static bool isSelectableSkillPosition(int32_t position);
    // 0 for attack skills (target kind 2), 1 for help skills (target kinds 1, 3 to 6), else -1.
    static int32_t getSkillKind(int32_t skill);
    static bool isBaseUsable(int32_t base, int32_t kind);
    static bool isUsableOnSkill(int32_t fragment, int32_t skill);
    // The party's skill table's slot count of the skill when it lists one (0 or more), else the
    // growth table's, else 0.
    static int32_t getSlotCount(int32_t partySlot, int32_t skill);

    // Appends the effect records of the fragment's base when the base fits the kind.
    static void appendEffects(int32_t fragment, int32_t kind, std::vector<RandomRange>& out);
    // Appends the effects of the fragments set into owner's skill, slot by slot; a fragment whose
    // base does not fit the skill adds nothing.
    static void collectSkillEffects(int32_t owner, int32_t skill, std::vector<RandomRange>& out);
    // Empties out, then the effects of every common-kind base among the owner's fragments, wherever
    // they are attached.
    static void collectCommonEffects(int32_t owner, std::vector<RandomRange>& out);
    // Appends the passive ids (19, 23, 27, 31) of the owner's common effects of types 398 to 401.
    static void collectPassiveEffects(int32_t owner, std::vector<int32_t>& out);
    // Empties out, then the effect records of every fragment set into one of the character's
    // skills, skill by skill in the order the character's fragments first name them; each skill
    // adds what its own slot list adds, so a fragment whose base does not fit the skill counts
    // for nothing here either.
    static void collectFragmentEffects(int32_t characterId, std::vector<RandomRange>& out);
    // Effect types 389 to 394 raise stats 0 to 5 (hit points, mana, attack, defence, speed, luck)
    // by a flat amount: the record's first minimum.
    static constexpr int32_t kStatBonusFirstType = 389;
    static constexpr int32_t kStatBonusStats = 6;
    // The sum of the character's flat bonuses of stat 0 to 5; 0 for other stats.
    static int32_t sumStatBonus(int32_t characterId, int32_t stat);
    // Detaches the fragments of the member's selectable skills that are no longer learned, then
    // recomputes the member's figures.
    static void detachUnlearnedFragments(PartyMember& member);

    static constexpr int32_t kGrantAchievementFirst = 30;      // one fragment owned
    static constexpr int32_t kGrantAchievementTwentyFive = 31; // more than 24
    static constexpr int32_t kGrantAchievementFifty = 32;      // 50 or more
};

// Makes the fragments set into skills the skill growth the battle reads.
void installSkillGrowthSource();
// Makes the growth skill table and the fragments the party data's growth services: the growth
// skills of a member, whether one is learned, the passive ids and the flat stat bonuses of
// fragments and the detaching of fragments from skills no longer learned; and the fragments the
// event command for growth grants.
void installGrowthServices(bool install);
