// The skill effect files and short command events as the characters start them: a skill's file,
// the acting character's special files, a skill's common file, a named file, a battle macro and a
// command list run as an event of its own. The battle's skill effects implement it and the
// context hands it out, so the characters and their actions never reach the event manager or the
// skill-effect rules themselves.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class BtlChara;

namespace btlskill {
// Makes the named character the default character (partner 1) of the commands that follow.
inline constexpr uint32_t kSetDefaultCharaCode = 0x78000004u;
} // namespace btlskill

class BtlSkillEffectPlayer {
public:
    // The file of a character's skill: a story override, the explicit path, one of the skill's
    // own files or its standard name (the common test file when that cannot be played).
    virtual void playSkillEffect(bool isMonster, int32_t charaIndex, int32_t skillNumber, int32_t form,
                                 const char* explicitPath, bool useSkillTable) = 0;
    // The acting character's own file that replaces a requested one; true when one played.
    virtual bool playSpecialSkillEffect(int32_t skillNumber) = 0;
    // The common file a skill is marked for, before its own.
    virtual void playCommonEffect(BtlChara* chara, int32_t skillId) = 0;
    // The file at "ROOT:Event/" + path, started in this frame; nothing for an empty path.
    virtual void playSkillEffectFile(const std::string& path) = 0;
    // A one-page event of the words (ending with ECT_END), at the front or queued; false when
    // there is no event manager to run it.
    virtual bool runCommandEvent(std::span<const uint32_t> words, bool front) = 0;
    // A macro with chara as its default character; false when its file cannot be read.
    virtual bool playMacro(int32_t macro, BtlChara* chara, bool front, bool runNow) = 0;

protected:
    ~BtlSkillEffectPlayer() = default;
};
