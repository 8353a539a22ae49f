// Monster data queries over the enemy table.
#include "core/rules/MonsterDataManager.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "data/text/TextTable.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include <cstddef>

namespace {

// Answers queries about a monster by its id, and about one of its modes by id and mode index.
// Reads go through getMonster and getMode, which check the indices and give null outside; the
// value getters turn that null into a fallback of -1, 0 or 1. Pointers handed out lead into the
// enemy table and hold only as long as its data does. Later queries combine the table with the
// player's monster knowledge, the difficulty option and the field services, which must be set
// before the map queries can find anything.
const EnemyXml* table() {
    return EnemyXml::getInstance();
}

// The longest name, "MONSTER_BOSS_RESERVE_11", takes 23 bytes and its terminator.
constexpr size_t kFileNameCapacity = 32;
// Fixed buffers: the names are built on first use, while the framework heaps exist, and kept
// until the process ends, after the heaps are gone.
using FileName = std::array<char, kFileNameCapacity>;

// The names that monster files (the battle skill timelines) are named by, by monster id. Where
// they differ from the MONSTER_ tags of the data files (ids 60 to 67 and 100), the file names win.
std::array<FileName, MonsterDataManager::kMonsterCount> buildMonsterFileNames() {
    std::array<FileName, MonsterDataManager::kMonsterCount> names{};
    // The next free id. A name's id is its position in the order of the add calls, so inserting or
    // moving a call shifts the ids of all names after it.
    size_t next = 0;
    // Does not check the bound: the calls below add 146 names, ids 0 to 145, and kMonsterCount
    // must be at least that.
    auto add = [&](const std::string& name) {
        std::snprintf(names[next].data(), names[next].size(), "MONSTER_%s", name.c_str());
        ++next;
    };
    auto twoDigits = [](int value) {
        char text[16];
        std::snprintf(text, sizeof(text), "%02d", value);
        return std::string(text);
    };
    // Field monsters: a body and its numbered parts, per variant.
    const struct {
        const char* family;
        // Each character is one variant, appended to the family name.
        const char* variants;
        // Number of parts per variant, numbered from 0 and not counting the body.
        int parts;
    } mobs[] = {{"MOB10", "ABC", 3}, {"MOB11", "AB", 6}, {"MOB12", "AB", 4}, {"MOB13", "ABC", 2}};
    // MOB10 has 3 variants of a body and 3 parts and takes ids 0 to 11; MOB11A_BODY follows as id
    // 12. The four families together fill ids 0 to 44.
    for (const auto& mob : mobs)
        for (const char* variant = mob.variants; *variant != 0; ++variant) {
            const std::string base = std::string(mob.family) + *variant;
            add(base + "_BODY");
            for (int part = 0; part < mob.parts; ++part)
                add(base + "_PARTS_" + twoDigits(part));
        }
    add("MOB14_BODY");
    add("MOB14_PARTS_A");
    add("MOB14_PARTS_B");
    // Ids 48 to 59, after the three MOB14 names.
    for (int i = 0; i < 12; ++i)
        add("BOSS_RESERVE_" + twoDigits(i));
    // Ten names with four numbers each: ids 60 to 99, so THORN_00 is id 64.
    for (const char* named :
         {"HOLLOW", "THORN", "AURORA", "BASALT", "YONDER", "ASHEN", "SWORDS", "COINS", "CUPS", "WANDS"})
        for (int i = 0; i < 4; ++i)
            add(std::string(named) + "_" + twoDigits(i));
    // Id 100, apart from the other THORN names, which end at id 67.
    add("THORN_10");
    // Ids 101 to 145; the numbers start at 1 here, not at 0.
    for (int i = 1; i <= 45; ++i)
        add("RESERVE_" + twoDigits(i));
    return names;
}

const std::array<FileName, MonsterDataManager::kMonsterCount>& monsterFileNames() {
    // Built once, on the first call; pointers to the names stay valid from then on.
    static const auto names = buildMonsterFileNames();
    return names;
}

// A mode field, or 1 outside.
template <int32_t EnemyModeRecord::*Field> int32_t modeStat(int32_t a, int32_t b) {
    // The field is a template argument, so the mode getters share this one check of monster, mode
    // and table.
    const EnemyModeRecord* mode = MonsterDataManager::getMode(a, b);
    return mode != nullptr ? mode->*Field : 1;
}

// A think entry field, or the given value outside.
template <int32_t EnemyThinkEntry::*Field>
int32_t thinkField(int32_t a, int32_t b, int32_t i, int32_t outside) {
    // Where the fallback is also a possible field value, the caller can't tell a missing entry
    // from a stored one.
    const EnemyThinkEntry* entry = MonsterDataManager::getThinkEntry(a, b, i);
    return entry != nullptr ? entry->*Field : outside;
}

// A header field, or the given value outside.
template <int32_t EnemyRecord::*Field> int32_t headerField(int32_t a, int32_t outside) {
    const EnemyRecord* monster = MonsterDataManager::getMonster(a);
    return monster != nullptr ? monster->*Field : outside;
}

} // namespace

// Gives null for an id out of range and while no table exists, so callers need only the one null
// test.
const EnemyRecord* MonsterDataManager::getMonster(int32_t a) {
    if (!isValidMonster(a) || table() == nullptr)
        return nullptr;
    return table()->getEnemy(a);
}

int32_t MonsterDataManager::getNameId(int32_t a) {
    return headerField<&EnemyRecord::nameId>(a, -1);
}

// Takes the name from the built-in list and not from the enemy table, so it works without one. It
// never returns the table's own tag.
const char* MonsterDataManager::getTagName(int32_t a) {
    return isValidMonster(a) ? monsterFileNames()[static_cast<size_t>(a)].data() : kMissingName;
}

int32_t MonsterDataManager::getCharaId(int32_t a) {
    return headerField<&EnemyRecord::chara>(a, -1);
}
int32_t MonsterDataManager::getRace(int32_t a) {
    return headerField<&EnemyRecord::race>(a, -1);
}
int32_t MonsterDataManager::getIcon(int32_t a) {
    return headerField<&EnemyRecord::icon>(a, -1);
}
int32_t MonsterDataManager::getDivision(int32_t a) {
    return headerField<&EnemyRecord::division>(a, -1);
}
// Turn, money and experience fall back to 0, unlike the other header numbers, which fall back to
// -1.
int32_t MonsterDataManager::getTurn(int32_t a) {
    return headerField<&EnemyRecord::turn>(a, 0);
}
int32_t MonsterDataManager::getMoney(int32_t a) {
    return headerField<&EnemyRecord::money>(a, 0);
}
int32_t MonsterDataManager::getExp(int32_t a) {
    return headerField<&EnemyRecord::exp>(a, 0);
}
int32_t MonsterDataManager::getSize(int32_t a) {
    return headerField<&EnemyRecord::size>(a, -1);
}

// Null means no such monster; a monster whose text is empty gives an empty string. The pointer
// belongs to the record.
const char* MonsterDataManager::getCommon(int32_t a) {
    const EnemyRecord* monster = getMonster(a);
    return monster != nullptr ? monster->common.c_str() : nullptr;
}

const EnemySizeRecord* MonsterDataManager::getSizeData(int32_t s) {
    if (s < 0 || s >= kSizeClassCount || table() == nullptr)
        return nullptr;
    return table()->getSize(s);
}

// The index must be a valid drop slot and also lie within this monster's list, which can be
// shorter.
const EnemyDropEntry* MonsterDataManager::getDrop(int32_t a, int32_t d) {
    const EnemyRecord* monster = getMonster(a);
    if (monster == nullptr || !isValidDrop(d) || static_cast<size_t>(d) >= monster->drops.size())
        return nullptr;
    return &monster->drops[static_cast<size_t>(d)];
}

int32_t MonsterDataManager::getDropItem(int32_t a, int32_t d) {
    const EnemyDropEntry* drop = getDrop(a, d);
    return drop != nullptr ? drop->item : -1;
}

// A missing drop has rate 0, while getDropItem reports it as item -1.
int32_t MonsterDataManager::getDropRate(int32_t a, int32_t d) {
    const EnemyDropEntry* drop = getDrop(a, d);
    return drop != nullptr ? drop->rate : 0;
}

// Appends a copy and returns true only for a drop that names an item; otherwise the list is
// untouched.
bool MonsterDataManager::appendDrop(int32_t a, int32_t d, std::vector<EnemyDropEntry>& list) {
    const EnemyDropEntry* drop = getDrop(a, d);
    if (drop == nullptr || drop->item == -1)
        return false;
    list.push_back(*drop);
    return true;
}

// A mode index is limited by the number of modes this monster has, not by a fixed count.
const EnemyModeRecord* MonsterDataManager::getMode(int32_t a, int32_t b) {
    const EnemyRecord* monster = getMonster(a);
    if (monster == nullptr || b < 0 || static_cast<size_t>(b) >= monster->modes.size())
        return nullptr;
    return &monster->modes[static_cast<size_t>(b)];
}

// Like the other mode numbers down to getLvLuc, this gives 1, not 0 or -1, for an unknown monster
// or mode.
int32_t MonsterDataManager::getLevel(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::lv>(a, b);
}
int32_t MonsterDataManager::getHp(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::hp>(a, b);
}
int32_t MonsterDataManager::getAtk(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::atk>(a, b);
}
int32_t MonsterDataManager::getDef(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::def>(a, b);
}
int32_t MonsterDataManager::getAgi(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::agi>(a, b);
}
int32_t MonsterDataManager::getLuc(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::luc>(a, b);
}
int32_t MonsterDataManager::getStun(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::stun>(a, b);
}
int32_t MonsterDataManager::getStunRec(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::stunRec>(a, b);
}
int32_t MonsterDataManager::getRecover(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::recover>(a, b);
}
int32_t MonsterDataManager::getAtkNum(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::atkNum>(a, b);
}
int32_t MonsterDataManager::getBurstUp(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::burstUp>(a, b);
}
int32_t MonsterDataManager::getBurstMax(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::burstMax>(a, b);
}
int32_t MonsterDataManager::getLvHp(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::lvHp>(a, b);
}
int32_t MonsterDataManager::getLvAtk(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::lvAtk>(a, b);
}
int32_t MonsterDataManager::getLvDef(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::lvDef>(a, b);
}
int32_t MonsterDataManager::getLvAgi(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::lvAgi>(a, b);
}
int32_t MonsterDataManager::getLvLuc(int32_t a, int32_t b) {
    return modeStat<&EnemyModeRecord::lvLuc>(a, b);
}

// Adds to what the list already holds and leaves out the empty places, marked -1. With attributes
// 3, -1, 5 it appends 3 and 5.
void MonsterDataManager::appendAttributes(int32_t a, int32_t b, std::vector<int32_t>& list) {
    const EnemyModeRecord* mode = getMode(a, b);
    if (mode == nullptr)
        return;
    for (int32_t attribute : mode->attributes)
        if (attribute != -1)
            list.push_back(attribute);
}

// Null means no such mode; a mode without reactions gives an empty list.
const std::vector<EnemyReactionEntry>* MonsterDataManager::getReactions(int32_t a, int32_t b) {
    const EnemyModeRecord* mode = getMode(a, b);
    return mode != nullptr ? &mode->reactions : nullptr;
}

const int32_t* MonsterDataManager::getThinkPatterns(int32_t a, int32_t b) {
    // pattern and patternAdv are adjacent members of the record.
    static_assert(offsetof(EnemyModeRecord, patternAdv) ==
                  offsetof(EnemyModeRecord, pattern) + sizeof(int32_t));
    const EnemyModeRecord* mode = getMode(a, b);
    return mode != nullptr ? &mode->pattern : nullptr;
}

const int32_t* MonsterDataManager::getMovements(int32_t a, int32_t b) {
    const EnemyModeRecord* mode = getMode(a, b);
    return mode != nullptr ? mode->movement.data() : nullptr;
}

// The index test comes before the read, so an index outside the movement slots gives -1 like an
// unknown mode.
int32_t MonsterDataManager::getMovement(int32_t a, int32_t b, int32_t i) {
    const EnemyModeRecord* mode = getMode(a, b);
    return mode != nullptr && isValidMovement(i) ? mode->movement[static_cast<size_t>(i)] : -1;
}

// Takes a pattern number directly, where getThinkEntry starts from a monster's mode.
const std::vector<EnemyThinkEntry>* MonsterDataManager::getThinkTable(int32_t pattern) {
    return table() != nullptr ? table()->getThinkList(pattern) : nullptr;
}

const EnemyThinkEntry* MonsterDataManager::getThinkEntry(int32_t a, int32_t b, int32_t i) {
    const EnemyModeRecord* mode = getMode(a, b);
    if (mode == nullptr || i < 0 || table() == nullptr)
        return nullptr;
    // Uses the mode's pattern; patternAdv is not consulted here.
    const std::vector<EnemyThinkEntry>* pattern = table()->getThinkList(mode->pattern);
    if (pattern == nullptr || static_cast<size_t>(i) >= pattern->size())
        return nullptr;
    return &(*pattern)[static_cast<size_t>(i)];
}

int32_t MonsterDataManager::getThinkTarget(int32_t a, int32_t b, int32_t i) {
    return thinkField<&EnemyThinkEntry::target>(a, b, i, -1);
}
int32_t MonsterDataManager::getThinkCondTag(int32_t a, int32_t b, int32_t i) {
    return thinkField<&EnemyThinkEntry::condTag>(a, b, i, -1);
}
int32_t MonsterDataManager::getThinkCondParam(int32_t a, int32_t b, int32_t i) {
    return thinkField<&EnemyThinkEntry::condParam>(a, b, i, -1);
}
int32_t MonsterDataManager::getThinkRate(int32_t a, int32_t b, int32_t i) {
    return thinkField<&EnemyThinkEntry::rate>(a, b, i, -1);
}
int32_t MonsterDataManager::getThinkMovement(int32_t a, int32_t b, int32_t i) {
    return thinkField<&EnemyThinkEntry::movement>(a, b, i, -1);
}
// Falls back to 0, where the other think getters fall back to -1.
int32_t MonsterDataManager::getThinkSet(int32_t a, int32_t b, int32_t i) {
    return thinkField<&EnemyThinkEntry::set>(a, b, i, 0);
}

// Returns -1 for an empty slot, a slot past the end of the list and an unknown mode alike.
int32_t MonsterDataManager::getSkill(int32_t a, int32_t b, int32_t i) {
    const EnemyModeRecord* mode = getMode(a, b);
    // Two skill rows for one mode append to one list; the slots are still 0 to 18.
    if (mode == nullptr || !isValidSkillSlot(i) || static_cast<size_t>(i) >= mode->skills.size())
        return -1;
    return mode->skills[static_cast<size_t>(i)];
}

const std::vector<int32_t>* MonsterDataManager::getSkillList(int32_t a, int32_t b) {
    const EnemyModeRecord* mode = getMode(a, b);
    return mode != nullptr ? &mode->skills : nullptr;
}

// Counts only up to the first empty slot: skills 5, 8, -1, 9 give 2. An unknown mode gives -1, so
// a result of 0 means a mode whose first slot is empty.
int32_t MonsterDataManager::getSkillCount(int32_t a, int32_t b) {
    const EnemyModeRecord* mode = getMode(a, b);
    if (mode == nullptr)
        return -1;
    int32_t count = 0;
    while (count < kEnemySkillsPerRow && getSkill(a, b, count) != -1)
        ++count;
    return count;
}

// Looks at every used slot and does not stop at a gap, so it can find a skill that getSkillCount
// leaves out. Asking for -1 finds the first empty slot within the list.
int32_t MonsterDataManager::findSkillSlot(int32_t a, int32_t b, int32_t skill) {
    const EnemyModeRecord* mode = getMode(a, b);
    if (mode == nullptr)
        return -1;
    const size_t slots = std::min(mode->skills.size(), static_cast<size_t>(kEnemySkillsPerRow));
    for (size_t i = 0; i < slots; ++i)
        if (mode->skills[i] == skill)
            return static_cast<int32_t>(i);
    return -1;
}

// Levels below 2 use none; from there each level adds one, so level 2 gives 1 and level 3 gives 2,
// up to the row size and the length of the mode's list. The result can therefore serve as a loop
// bound over difficultySkills without another check.
int32_t MonsterDataManager::getActiveDifficultySkillCount(int32_t a, int32_t b, int32_t gameLevel) {
    const EnemyModeRecord* mode = getMode(a, b);
    if (mode == nullptr || gameLevel < 2)
        return 0;
    const int32_t wanted = std::min(gameLevel - 1, kEnemyDifficultySkillsPerRow);
    return std::min(wanted, static_cast<int32_t>(mode->difficultySkills.size()));
}

// Uses the difficulty set in the options at the time of the call, so results can change between
// calls.
int32_t MonsterDataManager::getActiveDifficultySkillCount(int32_t a, int32_t b) {
    return getActiveDifficultySkillCount(a, b, SystemDataOption::getGameOptionLevel());
}

// Appends matching monsters in id order. Item -1 is turned away first, because it would match
// every missing drop.
void MonsterDataManager::collectMonstersDroppingItem(int32_t item, std::vector<int32_t>& list) {
    if (item == -1)
        return;
    for (int32_t a = 0; a < kMonsterCount; ++a) {
        // Monsters the player knows nothing about are left out, so the list doesn't reveal them.
        if (UserDataKnowledge::getMonsterLevel(a) <= 0)
            continue;
        for (int32_t d = 0; d < kEnemyDropCount; ++d) {
            if (getDropItem(a, d) == item) {
                list.push_back(a);
                // One match is enough: a monster that drops the item in two slots is listed once.
                break;
            }
        }
    }
}

namespace {

MonsterFieldServices g_fieldServices;

// The placement counts for the monster: it has a map, it has appeared (when that is asked) and it
// leads into an encounter the monster leads.
bool placementShowsMonster(const MonsterFieldPlacement& placement, int32_t a, bool onlyAvailable) {
    // Checked before the event and encounter tests, so those run only for placements on a real
    // map.
    if (placement.map < 0 || placement.map >= MonsterDataManager::kFieldMapCount)
        return false;
    if (onlyAvailable && !UserDataEvent::isBetween(placement.appearEvent, -1, false))
        return false;
    // Without the encounter service no placement counts.
    return placement.encounterGroup != -1 && g_fieldServices.leadsEncounterGroup != nullptr &&
           g_fieldServices.leadsEncounterGroup(placement.encounterGroup, a);
}

// Visits nothing unless both the count and the read service are set. The visitor gets a reference
// to a local object that the next step overwrites, so it must not keep it.
template <class Visit> void forEachPlacement(Visit visit) {
    if (g_fieldServices.placementCount == nullptr || g_fieldServices.getPlacement == nullptr)
        return;
    const int32_t count = g_fieldServices.placementCount();
    MonsterFieldPlacement placement;
    // A placement that can't be read is skipped and the walk goes on.
    for (int32_t i = 0; i < count; ++i)
        if (g_fieldServices.getPlacement(i, placement))
            visit(placement);
}

} // namespace

// Replaces the whole set of services, so one left unset in the argument is unset afterwards as
// well.
void MonsterDataManager::setFieldServices(const MonsterFieldServices& services) { g_fieldServices = services; }

bool MonsterDataManager::isMonsterOnMap(int32_t a, int32_t map, bool onlyAvailable) {
    if (!isValidMonster(a) || map < 0 || map >= kFieldMapCount)
        return false;
    bool found = false;
    forEachPlacement([&](const MonsterFieldPlacement& placement) {
        // The walk can't be broken off; once a placement has matched, the remaining ones are
        // passed over without the costlier tests.
        if (!found && placement.map == map)
            found = placementShowsMonster(placement, a, onlyAvailable);
    });
    return found;
}

// Only sets marks and never clears them, so calls for several monsters can gather their maps in
// one vector.
void MonsterDataManager::markMapsOfMonster(int32_t a, std::vector<bool>& maps, bool onlyAvailable) {
    // Grown before the id is checked, so the caller can index every map even after a call with an
    // invalid monster. A longer vector keeps its length.
    if (maps.size() < size_t(kFieldMapCount))
        maps.resize(size_t(kFieldMapCount), false);
    if (!isValidMonster(a))
        return;
    forEachPlacement([&](const MonsterFieldPlacement& placement) {
        // A map already marked skips the event and encounter tests; a second placement there could
        // add nothing.
        if (placement.map >= 0 && placement.map < kFieldMapCount && !maps[size_t(placement.map)] &&
            placementShowsMonster(placement, a, onlyAvailable))
            maps[size_t(placement.map)] = true;
    });
}

void MonsterDataManager::collectMapsOfMonster(int32_t a, std::vector<int32_t>& list, bool onlyAvailable) {
    // One walk over the placements marks the maps; listing the marks in map order gives what a
    // test of each map in turn would.
    std::vector<bool> maps;
    markMapsOfMonster(a, maps, onlyAvailable);
    // Each map appears at most once, however many placements it has, and is appended after what
    // the list already holds.
    for (int32_t map = 0; map < kFieldMapCount; ++map)
        if (maps[size_t(map)])
            list.push_back(map);
}

// An invalid id leaves the text empty; a valid monster that is not known well enough gets the
// hidden name instead.
void MonsterDataManager::getDisplayName(std::string& out, int32_t a) {
    out.clear();
    if (!isValidMonster(a))
        return;
    if (UserDataKnowledge::getMonsterLevel(a) >= kNameKnowledgeLevel)
        TextTable::copyText(getNameId(a), out);
    else
        out = kHiddenName;
}

namespace {

// Calls visit with each skill of the slots below min(19, length), then each active difficulty
// skill; nothing outside.
template <class Visit> void forEachUsedSkill(int32_t a, int32_t b, Visit visit) {
    const EnemyModeRecord* mode = MonsterDataManager::getMode(a, b);
    if (mode == nullptr)
        return;
    // Empty slots within the list are visited too, so the visitor must cope with -1.
    const size_t slots = std::min(mode->skills.size(), static_cast<size_t>(kEnemySkillsPerRow));
    for (size_t i = 0; i < slots; ++i)
        visit(mode->skills[i]);
    // Read from the options here, so the difficulty skills follow the current level.
    const int32_t active = MonsterDataManager::getActiveDifficultySkillCount(a, b);
    for (int32_t i = 0; i < active; ++i)
        visit(mode->difficultySkills[static_cast<size_t>(i)]);
}

} // namespace

// Returns the slot, not the skill; getSkill turns it into the skill. Difficulty skills are not
// searched, and the lowest matching slot wins.
int32_t MonsterDataManager::findSkillWithTag(int32_t a, int32_t b, int32_t tag) {
    const EnemyModeRecord* mode = getMode(a, b);
    if (mode == nullptr)
        return -1;
    const size_t slots = std::min(mode->skills.size(), static_cast<size_t>(kEnemySkillsPerRow));
    for (size_t i = 0; i < slots; ++i)
        if (hasSkillActionTag(mode->skills[i], tag))
            return static_cast<int32_t>(i);
    return -1;
}

bool MonsterDataManager::hasDifficultySkillWithTag(int32_t a, int32_t b, int32_t tag) {
    const EnemyModeRecord* mode = getMode(a, b);
    // For an unknown mode the count is 0, so the loop doesn't run and the null mode is never read.
    const int32_t active = getActiveDifficultySkillCount(a, b);
    for (int32_t i = 0; i < active; ++i)
        if (hasSkillActionTag(mode->difficultySkills[static_cast<size_t>(i)], tag))
            return true;
    return false;
}

// Tests the normal slots first; the difficulty skills are searched only if none of those matches.
bool MonsterDataManager::hasSkillWithTag(int32_t a, int32_t b, int32_t tag) {
    return findSkillWithTag(a, b, tag) != -1 || hasDifficultySkillWithTag(a, b, tag);
}

// A missing slot is passed on as skill -1, with no separate test here.
int32_t MonsterDataManager::appendSkillEffects(int32_t a, int32_t b, int32_t i,
                                               std::vector<RandomRange>& out) {
    return appendSkillEffectRecords(getSkill(a, b, i), out);
}

// Unlike the effect and target queries, this one stops at an empty slot and returns null. The
// leading :: picks the free function, which the member of the same name would otherwise hide.
const char* MonsterDataManager::getSkillRandomMacro(int32_t a, int32_t b, int32_t i) {
    const int32_t skill = getSkill(a, b, i);
    return skill != -1 ? ::getSkillRandomMacro(skill) : nullptr;
}

void MonsterDataManager::getSkillTargetInfo(int32_t a, int32_t b, int32_t i, SkillTargetInfo& out) {
    ::getSkillTargetInfo(getSkill(a, b, i), out);
}

// Adds up one result for each visited skill, normal and active difficulty ones alike; an unknown
// mode gives 0.
int32_t MonsterDataManager::sumSkillParam(int32_t a, int32_t tag, int32_t kind, int32_t b) {
    int32_t sum = 0;
    forEachUsedSkill(a, b, [&](int32_t skill) { sum += rollSkillParam(skill, tag, kind); });
    return sum;
}

int32_t MonsterDataManager::accumulateSkillParams(int32_t a, std::map<int32_t, int32_t>& map, int32_t b,
                                                  int32_t tag) {
    const EnemyModeRecord* mode = getMode(a, b);
    if (mode == nullptr)
        return 0;
    // Goes through all slots of a row, also those past the end of a short list, for which getSkill
    // hands on -1.
    for (int32_t i = 0; i < kEnemySkillsPerRow; ++i)
        ::accumulateSkillParams(map, getSkill(a, b, i), tag);
    const int32_t active = getActiveDifficultySkillCount(a, b);
    for (int32_t i = 0; i < active; ++i)
        ::accumulateSkillParams(map, mode->difficultySkills[static_cast<size_t>(i)], tag);
    // The return value comes from the level alone, not from the skills added: level 4 gives 3 even
    // if the mode has a single difficulty skill. An unknown mode has already returned 0.
    const int32_t level = SystemDataOption::getGameOptionLevel();
    return level >= 2 ? level - 1 : 0;
}
