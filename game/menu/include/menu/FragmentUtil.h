// Rules and accessors over the fragments a player owns and sets into skills: each of the 132
// fragments has a current base (its kind and up to three effects) and may sit in one slot (0 to
// 2) of one skill of one character. Fragment numbers are 0 .. 131, bases 0 .. 223, character ids
// 0 .. 654 and skill ids 0 .. 532: reads outside answer -1 (or nothing) and writes do nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct RandomRange;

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

    // Detaches old (unless -1), then sets fragment into the slot of owner's skill.
    static void attach(int32_t old, int32_t fragment, int32_t owner, int32_t skill, int32_t slot);
    static void detach(int32_t fragment);

    // The fragments in the three slots of owner's skill (-1 where empty); of two fragments naming
    // the same slot the higher-numbered one is answered.
    static Slots getSkillSlots(int32_t owner, int32_t skill);
    // 0 for attack skills (target kind 2), 1 for help skills (target kinds 1, 3 to 6), else -1.
    static int32_t getSkillKind(int32_t skill);
    static bool isBaseUsable(int32_t base, int32_t kind);
    static bool isUsableOnSkill(int32_t fragment, int32_t skill);

    // Appends the effect records of the fragment's base when the base fits the kind.
    static void appendEffects(int32_t fragment, int32_t kind, std::vector<RandomRange>& out);
    // Appends the effects of the fragments set into owner's skill, slot by slot; a fragment whose
    // base does not fit the skill adds nothing.
    static void collectSkillEffects(int32_t owner, int32_t skill, std::vector<RandomRange>& out);
};

// Makes the fragments set into skills the skill growth the battle reads.
void installSkillGrowthSource();
