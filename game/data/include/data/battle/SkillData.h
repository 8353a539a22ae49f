// The skill table: for every skill (id = its row in "Saves/skill/skill_data.xml", encoded) its
// texts, targeting, range, category, cost and wait, sound, hit check, icon, rank-up skill, two
// actions with their parameters, macro lines and type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kSkillActionCount = 2;

struct SkillActionEntry {
    int32_t act = -1;  // ACT_ value
    int32_t att = -1;  // ATT_ value
    // Numbers or tag values (any prefix the general resolver knows); -1 when empty.
    int32_t paramMin0 = -1, paramMax0 = -1, paramMin1 = -1, paramMax1 = -1;
    int32_t lv = 0, hp = 0, mp = 0, atk = 0, def = 0, spd = 0, luc = 0;
};

// The four type names, in the order of their values.
enum SkillType : int32_t { SKILL_TYPE_ATK = 0, SKILL_TYPE_DEF = 1, SKILL_TYPE_SPT = 2, SKILL_TYPE_TEC = 3 };

struct SkillRecord {
    int32_t nameId = -1;  // text id
    std::string debugName;
    int32_t target = -1;  // SKILL_TARGET_ value
    int32_t wt = 0;
    int32_t cost = 0;
    int32_t category = -1;    // SKILL_CATEGORY_ value
    int32_t range = -1;       // RANGE_ value
    int32_t se = -1;          // SE_ value
    int32_t hitCheck = -1;    // ACT_HIT_CHECK_ value
    int32_t commonType = -1;  // COMMON_SKILL_TYPE_ value
    int32_t icon = 0;
    int32_t rankup = -1;  // SKILL_ value
    std::array<SkillActionEntry, kSkillActionCount> actions{};
    int32_t comment = -1;  // text id
    // "macro" cut at every newline: an empty text gives one empty line.
    std::vector<std::string> macro;
    int32_t type = -1;  // SkillType, -1 for any other text
};

class SkillData {
public:
    static inline constexpr const char* kPath = "Saves/skill/skill_data.xml";

    static SkillData* getInstance();
    static void releaseInstance();

    // The single load step.
    bool loadAll() { return load(); }
    // Reads and builds the table from scratch; false (table as it was) when the file is missing,
    // undecodable or not XML.
    bool load();

    // Null outside 0 .. count - 1.
    const SkillRecord* getSkill(int32_t id) const;
    int32_t getCount() const { return int32_t(m_skills.size()); }

private:
    std::vector<SkillRecord> m_skills;
};

// The macro text cut into lines at every "\n".
std::vector<std::string> splitSkillMacro(const std::string& text);
