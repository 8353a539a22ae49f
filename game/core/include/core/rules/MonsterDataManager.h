// Range-checked queries over the monster data (EnemyXml) for monster ids 0 to 145: battle set-up,
// bosses, treasure, thinking, the library screens and the goal conditions read monster data only
// through these. Every query checks its indices and answers a fixed value outside them; nothing is
// stored here.
//
// The map queries walk the field's enemy placements and its encounter table, which live in the
// field library above this one: the field installs how they are read (setFieldServices).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/rules/SkillQueries.h"
#include "data/battle/EnemyXml.h"

// A field-enemy placement as the map queries read it.
struct MonsterFieldPlacement {
    int32_t map = -1;           // field map 0..367; -1 none
    int32_t appearEvent = -1;   // the event after which the enemy appears; -1 always
    int32_t encounterGroup = -1;  // the encounter the enemy leads into; -1 none
};

// What the map queries need of the field; an entry left null means there is no field data (no
// placement, no encounter), so no monster is on any map.
struct MonsterFieldServices {
    int32_t (*placementCount)() = nullptr;
    // Placement i in id order; false outside.
    bool (*getPlacement)(int32_t i, MonsterFieldPlacement& out) = nullptr;
    // The monster leads the encounter group (it is the group's first enemy).
    bool (*leadsEncounterGroup)(int32_t group, int32_t monster) = nullptr;
};

class MonsterDataManager {
public:
    static constexpr int32_t kFieldMapCount = 368;
    static constexpr int32_t kMonsterCount = kEnemyMonsterCount;
    static constexpr const char* kMissingName = "MissingNumber";
    static constexpr int32_t kSizeClassCount = 5;
    // Knowledge level from which a monster's name is shown.
    static constexpr int32_t kNameKnowledgeLevel = 10;
    // Four full-width question marks (U+FF1F), in UTF-8 like every other text.
    static constexpr const char* kHiddenName = "\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F";

    static bool isValidMonster(int32_t a) { return a >= 0 && a < kMonsterCount; }
    static bool isValidDrop(int32_t d) { return d >= 0 && d < kEnemyDropCount; }
    static bool isValidSkillSlot(int32_t i) { return i >= 0 && i < kEnemySkillsPerRow; }
    static bool isValidMovement(int32_t i) { return i >= 0 && i < kEnemyMovementCount; }
    static bool isValidMode(int32_t a, int32_t b) { return getMode(a, b) != nullptr; }

    // ---- header ----
    static const EnemyRecord* getMonster(int32_t a);
    static int32_t getNameId(int32_t a);
    static const char* getTagName(int32_t a);
    static int32_t getCharaId(int32_t a);
    static int32_t getRace(int32_t a);
    static int32_t getIcon(int32_t a);
    static int32_t getDivision(int32_t a);
    static int32_t getTurn(int32_t a);
    static int32_t getMoney(int32_t a);
    static int32_t getExp(int32_t a);
    static int32_t getSize(int32_t a);
    static const char* getCommon(int32_t a);
    // The size class record {vs, vb, hs, hb}; null outside 0..4 or the table's rows.
    static const EnemySizeRecord* getSizeData(int32_t s);

    // ---- drops ----
    static const EnemyDropEntry* getDrop(int32_t a, int32_t d);
    static int32_t getDropItem(int32_t a, int32_t d);
    static int32_t getDropRate(int32_t a, int32_t d);
    // Appends drop d unless it is missing or gives no item.
    static bool appendDrop(int32_t a, int32_t d, std::vector<EnemyDropEntry>& list);

    // ---- modes (stat queries answer 1 outside) ----
    static const EnemyModeRecord* getMode(int32_t a, int32_t b);
    static int32_t getLevel(int32_t a, int32_t b);
    static int32_t getHp(int32_t a, int32_t b);
    static int32_t getAtk(int32_t a, int32_t b);
    static int32_t getDef(int32_t a, int32_t b);
    static int32_t getAgi(int32_t a, int32_t b);
    static int32_t getLuc(int32_t a, int32_t b);
    static int32_t getStun(int32_t a, int32_t b);
    static int32_t getStunRec(int32_t a, int32_t b);
    static int32_t getRecover(int32_t a, int32_t b);
    static int32_t getAtkNum(int32_t a, int32_t b);
    static int32_t getBurstUp(int32_t a, int32_t b);
    static int32_t getBurstMax(int32_t a, int32_t b);
    static int32_t getLvHp(int32_t a, int32_t b);
    static int32_t getLvAtk(int32_t a, int32_t b);
    static int32_t getLvDef(int32_t a, int32_t b);
    static int32_t getLvAgi(int32_t a, int32_t b);
    static int32_t getLvLuc(int32_t a, int32_t b);
    // Appends each attribute that is not -1, in order.
    static void appendAttributes(int32_t a, int32_t b, std::vector<int32_t>& list);
    static const std::vector<EnemyReactionEntry>* getReactions(int32_t a, int32_t b);
    // The mode's "pattern" and "pattern_adv", in that order; null outside.
    static const int32_t* getThinkPatterns(int32_t a, int32_t b);
    static const int32_t* getMovements(int32_t a, int32_t b);
    static int32_t getMovement(int32_t a, int32_t b, int32_t i);
    // The rows of a think pattern in table order; null for a pattern without a table.
    static const std::vector<EnemyThinkEntry>* getThinkTable(int32_t pattern);
    // Entry i of the think pattern the mode's "pattern" names; null outside.
    static const EnemyThinkEntry* getThinkEntry(int32_t a, int32_t b, int32_t i);
    static int32_t getThinkTarget(int32_t a, int32_t b, int32_t i);
    static int32_t getThinkCondTag(int32_t a, int32_t b, int32_t i);
    static int32_t getThinkCondParam(int32_t a, int32_t b, int32_t i);
    static int32_t getThinkRate(int32_t a, int32_t b, int32_t i);
    static int32_t getThinkMovement(int32_t a, int32_t b, int32_t i);
    static int32_t getThinkSet(int32_t a, int32_t b, int32_t i);

    // ---- skills ----
    static int32_t getSkill(int32_t a, int32_t b, int32_t i);
    static const std::vector<int32_t>* getSkillList(int32_t a, int32_t b);
    // Slots before the first empty one among the 19 (0..19); -1 outside.
    static int32_t getSkillCount(int32_t a, int32_t b);
    static int32_t findSkillSlot(int32_t a, int32_t b, int32_t skill);
    // The first min(level - 1, 3) difficulty skills for game level 2 or more, none below.
    static int32_t getActiveDifficultySkillCount(int32_t a, int32_t b, int32_t gameLevel);
    // The same for the game level option of the options section.
    static int32_t getActiveDifficultySkillCount(int32_t a, int32_t b);

    // ---- skills through the skill data queries ----
    // The first slot below min(19, length) whose skill has the action tag; -1 when none.
    static int32_t findSkillWithTag(int32_t a, int32_t b, int32_t tag);
    // Whether an active difficulty skill (by the game level option) has the action tag.
    static bool hasDifficultySkillWithTag(int32_t a, int32_t b, int32_t tag);
    static bool hasSkillWithTag(int32_t a, int32_t b, int32_t tag);
    // The effect records of slot i's skill (of -1 outside); answers what the skill query answers.
    static int32_t appendSkillEffects(int32_t a, int32_t b, int32_t i, std::vector<RandomRange>& out);
    static const char* getSkillRandomMacro(int32_t a, int32_t b, int32_t i);
    static void getSkillTargetInfo(int32_t a, int32_t b, int32_t i, SkillTargetInfo& out);
    // The sum of the skills' rolls of kind for the action tag over the slots below min(19, length)
    // and the active difficulty skills; 0 outside.
    static int32_t sumSkillParam(int32_t a, int32_t tag, int32_t kind, int32_t b);
    // The skill query's accumulation for the action tag over all 19 slots, then the active
    // difficulty skills; answers game level - 1 for a level of 2 or more, else 0 (0 outside).
    static int32_t accumulateSkillParams(int32_t a, std::map<int32_t, int32_t>& map, int32_t b, int32_t tag);

    // ---- knowledge ----
    // Appends every monster 0..145 the player knows (knowledge level above 0) one of whose drops
    // gives the item, each once, in id order; nothing for item -1.
    static void collectMonstersDroppingItem(int32_t item, std::vector<int32_t>& list);

    // ---- field maps ----
    static void setFieldServices(const MonsterFieldServices& services);
    // Whether one of the map's placements leads into an encounter the monster leads. With
    // onlyAvailable, placements whose appearance event has not run are passed over.
    static bool isMonsterOnMap(int32_t a, int32_t map, bool onlyAvailable);
    // Appends every field map 0..367 the monster is on (as isMonsterOnMap), in map order.
    static void collectMapsOfMonster(int32_t a, std::vector<int32_t>& list, bool onlyAvailable);
    // Sets the bit of every map the monster is on; maps already set are left as they are.
    static void markMapsOfMonster(int32_t a, std::vector<bool>& maps, bool onlyAvailable);
    // The monster's name once the player knows it well (knowledge level above 9), else four
    // full-width question marks; empty outside 0..145.
    static void getDisplayName(std::string& out, int32_t a);
};
