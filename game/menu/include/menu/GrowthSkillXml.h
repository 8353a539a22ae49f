// The growth skill table: for each of the three growth characters (party slots 0 to 2) the skills
// raising the four growth stats (attack, defence, support, technic) teaches, the stat levels each
// needs, the skills that must come first and the fragment slots each offers. It is read from the
// encoded files "Saves/Growth/growth_skill_<name>.xml", <name> the lower-case character name of
// the slot (its CHARA_ tag without the prefix). Nothing about learning is saved: a skill counts as
// learned exactly when the character's saved stat levels meet its requirements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kGrowthCharaCount = 3;
inline constexpr int32_t kGrowthStatCount = 4;
inline constexpr int32_t kGrowthPrerequisiteCount = 4;

using GrowthLevels = std::array<int32_t, kGrowthStatCount>;

struct GrowthSkillEntry {
    int32_t learnChara = -1;   // CHARA_ value, kept with the entry
    int32_t growthChara = -1;  // the file it came from, 0 to 2
    int32_t skill = -1;        // SKILL_ value
    int32_t fragmentSlots = -1;
    // Required attack, defence, support and technic levels; -1 and 0 are always met.
    GrowthLevels requirements{-1, -1, -1, -1};
    std::array<int32_t, 2> events{-1, -1};  // EVENT_ values of "learn_startEv" and "learn_endEv"
    std::array<int32_t, kGrowthPrerequisiteCount> prerequisites{-1, -1, -1, -1};  // SKILL_ values
};

class GrowthSkillXml {
public:
    static GrowthSkillXml* getInstance();
    static void release();

    // The file path of growth character c; empty when the party data names no character there.
    static std::string filePath(int32_t c);
    // Reads the three files in order. A file that cannot be read is skipped (its character keeps
    // what it had); one that does not parse fails the load, and later files are read but not
    // converted then.
    bool load();

    // Empty outside 0 .. 2.
    const std::vector<GrowthSkillEntry>& getEntries(int32_t c) const;
    void collectAll(std::vector<const GrowthSkillEntry*>& out) const;
    // Empty out, then the skills of c's entries (all, or the learned ones) in file order.
    void collectSkills(int32_t c, std::vector<int32_t>& out) const;
    void collectLearnedSkills(int32_t c, std::vector<int32_t>& out) const;
    // The slots of c's first entry for the skill; -1 when none.
    int32_t getFragmentSlots(int32_t c, int32_t skill) const;

    // By c's saved stat levels.
    bool isEntryLearned(int32_t c, const GrowthSkillEntry& entry) const;
    bool isSkillLearned(int32_t c, int32_t skill) const;
    // Every prerequisite is -1 or a skill learned by c's growth entries.
    bool arePrerequisitesLearned(int32_t c, const GrowthSkillEntry& entry) const;
    // No prerequisite taught by an entry of c needs more than levels; a prerequisite c's entries
    // do not teach does not block.
    bool arePrerequisitesReachable(int32_t c, const GrowthSkillEntry& entry, const GrowthLevels& levels) const;
    // All four requirements exactly 0 (an entry without requirements, all -1, does not count).
    static bool hasNoRequirement(const GrowthSkillEntry& entry);
    static bool areRequirementsMet(const GrowthLevels& levels, const GrowthSkillEntry& entry);
    // Appends c's entries not learned yet whose prerequisites are learned or reachable: with all,
    // every one that has a requirement; without, those levels would teach.
    void collectEntries(std::vector<const GrowthSkillEntry*>& out, int32_t c, const GrowthLevels& levels,
                        bool all) const;

    // The saved stat levels of growth character c (the party member of slot c); all 0 without one.
    static GrowthLevels savedLevels(int32_t c);

    // Replaces c's entries by those of one file's text; false (c then empty) when it does not parse.
    bool convertText(int32_t c, const char* text, size_t length);

private:
    std::array<std::vector<GrowthSkillEntry>, kGrowthCharaCount> m_entries;
};
