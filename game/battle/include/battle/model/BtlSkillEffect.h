// The battle's entry point for skill effect files and battle macros: the macro's file name, the
// insertion mode the battle queues its files with, starting a file through the event manager and
// wrapping a short command list in an event of its own. Every operation does nothing without a
// game-mode manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "battle/model/chara/BtlSkillEffectPlayer.h"

class BtlChara;
class BattleContext;

namespace btlskill {

inline constexpr int32_t kMacroCount = 254;
// A party member's special attack: skill number 18 plays macro 29, 31 or 33 for character 0, 1, 2.
inline constexpr int32_t kSpecialAttackSkill = 18;
inline constexpr int32_t kSpecialAttackMacro = 29;

// The longest effect-file name (the file name buffer holds 511 characters and its end).
inline constexpr size_t kMaxNameLength = 511;
// A name from the data that may follow "ROOT:Event/": relative, without a ".." part, an alias
// prefix or a leading separator, and not longer than kMaxNameLength.
bool isSafeEffectName(const std::string& name);
// "skill/" + the macro's name + ".ebd"; a number outside 0 .. 253 names the empty string.
std::string macroPath(int32_t macro);
// Whether the file at "ROOT:Event/" + path can be opened (and its name is safe).
bool effectFileExists(const std::string& path);
// Behind the running events while battle variable 7 is set (a battle event runs), else at the back.
int32_t queuedMode(const BattleContext* battle);
// Starts the file at "ROOT:Event/" + path with the queued mode and steps the events once, so the
// file starts in this frame; nothing for an empty path.
void playSkillEffectFile(BattleContext* battle, const std::string& path);
// A one-page event of the words (ending with ECT_END; they are copied), at the front or with the
// queued mode. False without a game-mode manager.
bool runCommandEvent(BattleContext* battle, std::span<const uint32_t> words, bool front);
// The skill effect file a character's skill plays: a story override, the explicit path, one of the
// skill's own files, else "skill/Skill_<tag>_<number>.ebd"; the common test file when the file does
// not exist or its name is refused (isSafeEffectName).
inline constexpr const char* kFallbackFile = "skill/SKILL_COMMON_SYSTEM_TEST.ebd";
std::string skillEffectName(BattleContext* battle, bool isMonster, int32_t charaIndex, int32_t skillNumber,
                            int32_t form, const char* explicitPath, bool useSkillTable);
// Plays that file; nothing without a running battle.
void playSkillEffect(BattleContext* battle, bool isMonster, int32_t charaIndex, int32_t skillNumber, int32_t form,
                     const char* explicitPath, bool useSkillTable);
// The acting character's own files that replace a requested one: a monster's basic attack
// (skill number 0) and a party member's special attack (number 18). True when one played.
bool playSpecialSkillEffect(BattleContext* battle, int32_t skillNumber);
// The common effect file a skill is marked for, before its own: a party member's standard file of
// the skill's common number + 10, a monster's own common file.
void playCommonEffect(BattleContext* battle, BtlChara* chara, int32_t skillId);
// Plays a macro with chara as the file's default character; either way the default-character
// command runs before the file. runNow steps the events at once. False when the macro's file
// cannot be read: an empty event then takes its place in the queue.
bool playMacro(BattleContext* battle, int32_t macro, BtlChara* chara, bool front, bool runNow);

} // namespace btlskill

// The skill effect files of one battle, for the characters: each operation is the function above
// of the same name on the battle's context.
class BtlSkillEffectFiles final : public BtlSkillEffectPlayer {
public:
    explicit BtlSkillEffectFiles(BattleContext* battle) : m_battle(battle) {}

    void playSkillEffect(bool isMonster, int32_t charaIndex, int32_t skillNumber, int32_t form,
                         const char* explicitPath, bool useSkillTable) override;
    bool playSpecialSkillEffect(int32_t skillNumber) override;
    void playCommonEffect(BtlChara* chara, int32_t skillId) override;
    void playSkillEffectFile(const std::string& path) override;
    bool runCommandEvent(std::span<const uint32_t> words, bool front) override;
    bool playMacro(int32_t macro, BtlChara* chara, bool front, bool runNow) override;

private:
    BattleContext* m_battle;
};
