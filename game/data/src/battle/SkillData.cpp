// The skill table: one record per row of the skill file, tags resolved through the tag tables.
#include "data/battle/SkillData.h"

#include <cstring>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"

namespace {

// Reads the skill file and keeps one record per row, with the row number as the skill's id. Each
// row is first read as text and integers; load then turns tags and text names into ids, splits the
// macro into lines and converts the nested actions. getSkill looks records up by that id, so the
// order of rows in the file must agree with the order of the skill tags used elsewhere, such as by
// rankup.
DataTableHolder<SkillData> g_skillData;

struct SkillActionRow {
    // The four parameters are read as text, not integers, because makeAction passes them through
    // findTagValue.
    std::string act, att, paramMin0, paramMax0, paramMin1, paramMax1;
    int32_t lv, hp, mp, atk, def, spd, luc;
};

struct SkillRow {
    std::string debugName;
    int32_t wt, cost, icon;
    std::string target, range, category, type, se, hitCheck, macro, nameId, comment, commonType, rankup;
    SkillActionRow actions[kSkillActionCount];

    static void bind(FileXmlLoader& loader) {
        loader.addString(&SkillRow::target, "target");
        loader.addString(&SkillRow::range, "range");
        loader.addString(&SkillRow::category, "category");
        loader.addString(&SkillRow::type, "type");
        loader.addString(&SkillRow::se, "se");
        loader.addString(&SkillRow::hitCheck, "hit_check");
        loader.addString(&SkillRow::debugName, "debug_name");
        loader.addString(&SkillRow::macro, "macro");
        loader.addString(&SkillRow::nameId, "name_id");
        loader.addString(&SkillRow::comment, "comment");
        loader.addString(&SkillRow::commonType, "common_type");
        loader.addString(&SkillRow::rankup, "rankup");
        loader.addInt(&SkillRow::wt, "wt");
        loader.addInt(&SkillRow::cost, "cost");
        loader.addInt(&SkillRow::icon, "icon");
        struct Named {
            size_t offset;
            int32_t kind;
            const char* format;
        };
        // Text attributes carry a plain action index and integer ones a two-digit index: action 1
        // reads act_tag_1 but lv_01. The trailing 0 or 1 in the param names is a fixed parameter
        // number, not the action index.
        static constexpr Named kActionFields[] = {
            {offsetof(SkillActionRow, act), XML_FIELD_STRING, "act_tag_%d"},
            {offsetof(SkillActionRow, att), XML_FIELD_STRING, "att_tag_%d"},
            {offsetof(SkillActionRow, paramMin0), XML_FIELD_STRING, "param_min_%d_0"},
            {offsetof(SkillActionRow, paramMax0), XML_FIELD_STRING, "param_max_%d_0"},
            {offsetof(SkillActionRow, paramMin1), XML_FIELD_STRING, "param_min_%d_1"},
            {offsetof(SkillActionRow, paramMax1), XML_FIELD_STRING, "param_max_%d_1"},
            {offsetof(SkillActionRow, lv), XML_FIELD_INT, "lv_%02d"},
            {offsetof(SkillActionRow, hp), XML_FIELD_INT, "hp_%02d"},
            {offsetof(SkillActionRow, mp), XML_FIELD_INT, "mp_%02d"},
            {offsetof(SkillActionRow, atk), XML_FIELD_INT, "atk_%02d"},
            {offsetof(SkillActionRow, def), XML_FIELD_INT, "def_%02d"},
            {offsetof(SkillActionRow, spd), XML_FIELD_INT, "spd_%02d"},
            {offsetof(SkillActionRow, luc), XML_FIELD_INT, "luc_%02d"},
        };
        // The actions are nested structs inside an array, so their fields are registered by byte
        // offset: start of the array, plus j times the size of one action, plus the field's offset
        // within it. A field added to SkillActionRow also needs an entry in kActionFields to be
        // read.
        const uint32_t base = xmlFieldOffset(&SkillRow::actions);
        for (int j = 0; j < kSkillActionCount; ++j)
            for (const Named& field : kActionFields)
                loader.addField(field.kind, base + uint32_t(size_t(j) * sizeof(SkillActionRow) + field.offset),
                                attributeName(field.format, j).c_str());
    }
};

// The position in the list is the stored value, so reordering the names changes the meaning of
// skill.type: TYPE_ATK gives 0 and TYPE_TEC gives 3. The match is exact and case-sensitive; other
// text, including empty text, gives -1.
int32_t skillTypeOf(const std::string& text) {
    static constexpr const char* kTypeNames[] = {"TYPE_ATK", "TYPE_DEF", "TYPE_SPT", "TYPE_TEC"};
    for (int32_t i = 0; i < int32_t(std::size(kTypeNames)); ++i)
        if (text == kTypeNames[i])
            return i;
    return -1;
}

// Fills the entry by position, so the order here must follow the field order of SkillActionEntry;
// two swapped integers would still compile.
SkillActionEntry makeAction(const SkillActionRow& row) {
    return SkillActionEntry{tagOf(findActTag, row.act),        tagOf(findAttTag, row.att),
                            tagOf(findTagValue, row.paramMin0), tagOf(findTagValue, row.paramMax0),
                            tagOf(findTagValue, row.paramMin1), tagOf(findTagValue, row.paramMax1),
                            row.lv, row.hp, row.mp, row.atk, row.def, row.spd, row.luc};
}

} // namespace

// Cuts at each newline and drops it, keeping empty lines. "a\nb\n" gives "a", "b" and an empty
// line, and empty text gives one empty line, so the result has at least one element.
std::vector<std::string> splitSkillMacro(const std::string& text) {
    std::vector<std::string> lines;
    size_t position = 0;
    for (size_t end; (end = text.find('\n', position)) != std::string::npos; position = end + 1)
        lines.push_back(text.substr(position, end - position));
    // The rest after the last newline has no newline of its own to end it, so it is added outside
    // the loop.
    lines.push_back(text.substr(position));
    return lines;
}

SkillData* SkillData::getInstance() { return g_skillData.get(); }
void SkillData::releaseInstance() { g_skillData.release(); }

bool SkillData::load() {
    std::vector<SkillRow> rows;
    if (!loadTableRows(kPath, rows))
        return false;
    // Emptying before the resize makes all records start fresh on a reload instead of reusing old
    // ones. It comes after the read, so a failed read keeps the old table.
    m_skills.clear();
    m_skills.resize(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        const SkillRow& row = rows[k];
        SkillRecord& skill = m_skills[k];
        skill.nameId = findTableTextId(row.nameId);
        skill.debugName = row.debugName;
        skill.target = tagOf(findSkillTargetTag, row.target);
        skill.wt = row.wt;
        skill.cost = row.cost;
        skill.category = tagOf(findSkillCategoryTag, row.category);
        skill.range = tagOf(findRangeTag, row.range);
        skill.se = tagOf(findSeTag, row.se);
        skill.hitCheck = tagOf(findActHitCheckTag, row.hitCheck);
        skill.commonType = tagOf(findCommonSkillTypeTag, row.commonType);
        skill.icon = row.icon;
        // Names another skill by its tag, stored as an id like those getSkill takes.
        skill.rankup = tagOf(findSkillTag, row.rankup);
        for (int j = 0; j < kSkillActionCount; ++j)
            skill.actions[size_t(j)] = makeAction(row.actions[j]);
        skill.comment = findTableTextId(row.comment);
        skill.macro = splitSkillMacro(row.macro);
        skill.type = skillTypeOf(row.type);
    }
    return true;
}

// Answers null for an id outside the table, which covers the -1 of an unresolved tag. The pointer
// leads into m_skills, so it must not be kept across another load.
const SkillRecord* SkillData::getSkill(int32_t id) const {
    return id >= 0 && id < int32_t(m_skills.size()) ? &m_skills[size_t(id)] : nullptr;
}
