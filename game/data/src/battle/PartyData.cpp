// The party data: seven files, each read into row records and built into its table.
#include "data/battle/PartyData.h"

#include <algorithm>
#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableFileReport.h"
#include "../records/TableIndex.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"

namespace {

// Loads seven party and support tables from XML and answers lookups on them by index or character.
// loadAll drives loadTable step by step; each step reads its file into temporary row records, then
// converts those into the lasting vectors, turning tags into numeric ids. The order matters: the
// skill step finds its members through the party rows, and the general skill step appends to the
// lists that the skill step cleared and filled. The getters then read those vectors without
// touching the files.
DataTableHolder<PartyData> g_partyData;

constexpr const char* kPartyDataPath = "Saves/party/party_data.xml";
constexpr const char* kPartyParamPath = "Saves/party/party_param.xml";
constexpr const char* kGrowthParamPath = "Saves/party/growth_param.xml";
constexpr const char* kPartySkillFilePath = "Saves/party/party_skill.xml";
constexpr const char* kGeneralSkillPath = "Saves/party/party_general_skill.xml";
constexpr const char* kSupportDataPath = "Saves/party/support_data.xml";
constexpr const char* kSupportParamPath = "Saves/party/support_param.xml";

struct PartyDataRow {
    std::string charaTag, genderTag;
    int32_t growthAtk, growthDef, growthSup, growthTec;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&PartyDataRow::charaTag, "charaTag");
        loader.addString(&PartyDataRow::genderTag, "genderTag");
        loader.addInt(&PartyDataRow::growthAtk, "growth_atk");
        loader.addInt(&PartyDataRow::growthDef, "growth_def");
        loader.addInt(&PartyDataRow::growthSup, "growth_sup");
        loader.addInt(&PartyDataRow::growthTec, "growth_tec");
    }
};

// One level (or rank) row of a per-member value file: value[column][member], named by the format
// from the column and the member.
template <int Columns, int Members>
struct MemberValueRow {
    // Column comes first, so all members' values for one column lie side by side; the offset sum
    // in bindNamed depends on this layout.
    int32_t value[Columns][Members];
    // Registers each cell as an int field at its own byte offset. With three members, column 1 and
    // member 2 give cell 1 * 3 + 2 = 5, so 20 bytes past the base, and the format "param%d%d"
    // names it param12.
    static void bindNamed(FileXmlLoader& loader, const char* format) {
        const uint32_t base = xmlFieldOffset(&MemberValueRow::value);
        for (int column = 0; column < Columns; ++column)
            for (int member = 0; member < Members; ++member)
                loader.addField(XML_FIELD_INT, base + uint32_t(sizeof(int32_t) * size_t(column * Members + member)),
                                attributeName(format, column, member).c_str());
    }
};
struct PartyParamRow : MemberValueRow<kPartyParamColumnCount, kPartyMemberCount> {
    static void bind(FileXmlLoader& loader) { bindNamed(loader, "param%d%d"); }
};
struct GrowthParamRow : MemberValueRow<kPartyParamColumnCount, kPartyMemberCount> {
    static void bind(FileXmlLoader& loader) { bindNamed(loader, "growth%d%d"); }
};
struct SupportParamRow : MemberValueRow<kSupportParamColumnCount, kSupportMemberCount> {
    // Two digits per index keep the names unambiguous once a member index reaches 10: column 0 of
    // member 11 is param0011.
    static void bind(FileXmlLoader& loader) { bindNamed(loader, "param%02d%02d"); }
};

struct PartySkillRow {
    // charaTag may be left unresolved on a row; loadPartySkill then keeps the member chosen by an
    // earlier row.
    std::string charaTag, skillTag, startEv, endEv;
    int32_t fragmentSlot, lv;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&PartySkillRow::charaTag, "charaTag");
        loader.addString(&PartySkillRow::skillTag, "skillTag");
        loader.addInt(&PartySkillRow::fragmentSlot, "fragmentSlot");
        loader.addInt(&PartySkillRow::lv, "lv");
        loader.addString(&PartySkillRow::startEv, "startEv");
        loader.addString(&PartySkillRow::endEv, "endEv");
    }
};

struct GeneralSkillRow {
    std::string skillTag;
    int32_t lv;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&GeneralSkillRow::skillTag, "skillTag");
        loader.addInt(&GeneralSkillRow::lv, "lv");
    }
};

struct SupportDataRow {
    std::string charaTag, charaFullNameTag, escapeMacro, returnMacro;
    int32_t recoveryTurn, chargeTime;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&SupportDataRow::charaTag, "charaTag");
        loader.addString(&SupportDataRow::charaFullNameTag, "charaFullNameTag");
        loader.addInt(&SupportDataRow::recoveryTurn, "recoveryTurn");
        loader.addInt(&SupportDataRow::chargeTime, "chargeTime");
        loader.addString(&SupportDataRow::escapeMacro, "escapeMacro");
        loader.addString(&SupportDataRow::returnMacro, "returnMacro");
    }
};

// Builds one table per member from value rows: row r of member m's table, column c, is
// value[c][m] of row r. Rows past the table's capacity are left out; answers whether all fitted.
template <class Table, class Row, int Columns, int Members>
bool buildMemberTables(const std::vector<Row>& rows, std::vector<Table>& tables, size_t capacity) {
    for (int member = 0; member < Members; ++member) {
        Table table;
        for (size_t r = 0; r < rows.size() && r < capacity; ++r)
            for (int column = 0; column < Columns; ++column)
                table.rows[r][size_t(column)] = rows[r].value[column][member];
        // Counts the rows really copied, not the rows in the file, so a reader that stops at
        // storedRows stays within the filled part.
        table.storedRows = int32_t(std::min(rows.size(), capacity));
        tables.push_back(table);
    }
    return rows.size() <= capacity;
}

// Keeps the low eight bits and reads them as a signed value: 5 stays 5, 200 becomes -56, 300
// becomes 44 and -1 stays -1.
int8_t lowSignedByte(int32_t value) { return int8_t(uint8_t(uint32_t(value) & 0xFFu)); }

// getSkillList returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<PartySkillRecord> kNoSkills;

} // namespace

PartyData* PartyData::getInstance() { return g_partyData.get(); }
PartyData* PartyData::findInstance() { return g_partyData.peek(); }
void PartyData::releaseInstance() { g_partyData.release(); }

PartyData::PartyData() = default;
PartyData::~PartyData() = default;

// Stops at the first step that fails; the steps before it keep what they loaded, and later ones do
// not run.
bool PartyData::loadAll() {
    for (int step = 0; step < kPartyFileCount; ++step)
        if (!loadTable(step))
            return false;
    return true;
}

// The step number fixes the load order. Step 0 must come before step 3, which calls findPartySlot,
// and step 3 before step 4, because step 3 empties the skill lists. A step outside 0 to 6 answers
// false.
bool PartyData::loadTable(int step) {
    switch (step) {
    case 0: return loadPartyData();
    case 1: return loadPartyParam();
    case 2: return loadGrowthParam();
    case 3: return loadPartySkill();
    case 4: return loadGeneralSkill();
    case 5: return loadSupportData();
    case 6: return loadSupportParam();
    default: return false;
    }
}

bool PartyData::loadPartyData() {
    std::vector<PartyDataRow> rows;
    if (!loadTableRows(kPartyDataPath, rows))
        return false;
    // Cleared after the read has succeeded, so a file that cannot be read leaves the earlier rows
    // in place. The other loaders that clear a table follow the same order.
    m_party.clear();
    for (const PartyDataRow& row : rows)
        m_party.push_back(PartyDataRecord{tagOf(findCharaTag, row.charaTag), 0,
                                          {row.growthAtk, row.growthDef, row.growthSup, row.growthTec},
                                          tagOf(findGenderTag, row.genderTag)});
    // The first three rows are the party members; every party lookup relies on them.
    if (m_party.size() < size_t(kPartyMemberCount)) {
        reportBadTableFile(kPartyDataPath, "fewer party rows than party members", m_party.size(), kPartyMemberCount);
        return false;
    }
    return true;
}

bool PartyData::loadPartyParam() {
    std::vector<PartyParamRow> rows;
    if (!loadTableRows(kPartyParamPath, rows))
        return false;
    m_params.clear();
    // Surplus level rows count as a failure here, while loadGrowthParam accepts them. The rows
    // that fit are already in m_params when the report is made.
    if (!buildMemberTables<PartyParamTable, PartyParamRow, kPartyParamColumnCount, kPartyMemberCount>(
            rows, m_params, kPartyParamRowCount)) {
        reportBadTableFile(kPartyParamPath, "more level rows than the table holds", rows.size(), kPartyParamRowCount);
        return false;
    }
    return true;
}

bool PartyData::loadGrowthParam() {
    std::vector<GrowthParamRow> rows;
    if (!loadTableRows(kGrowthParamPath, rows))
        return false;
    // Ranks past the last one are ignored.
    m_growth.clear();
    // The answer about surplus rows is dropped on purpose, since extra ranks do not fail this
    // step.
    buildMemberTables<PartyGrowthTable, GrowthParamRow, kPartyParamColumnCount, kPartyMemberCount>(
        rows, m_growth, kPartyGrowthRowCount);
    return true;
}

// Sorts the skill rows into one list per party member, keeping file order within each list. It
// needs m_party filled, because findPartySlot searches it.
bool PartyData::loadPartySkill() {
    std::vector<PartySkillRow> rows;
    if (!loadTableRows(kPartySkillFilePath, rows))
        return false;
    // The general skills follow each member's own skills; both are read again from here.
    for (std::vector<PartySkillRecord>& list : m_skills)
        list.clear();
    // Carries the current member from row to row, so a character needs naming on the first row of
    // its group alone. It starts at -1, which skips rows that come before any resolved character.
    int32_t member = -1;
    for (const PartySkillRow& row : rows) {
        // An unresolved tag (-1) keeps the current member. A resolved character outside the party
        // sets member to -1, so its rows and the untagged rows after it are skipped until a party
        // character is named. For example, tags A, none, X, none, with A in slot 0 and X not in
        // the party, put two skills in slot 0 and skip two rows.
        if (const int32_t chara = tagOf(findCharaTag, row.charaTag); chara != -1)
            member = findPartySlot(chara);
        if (member < 0 || member >= kPartyMemberCount)
            continue;
        m_skills[size_t(member)].push_back(PartySkillRecord{tagOf(findSkillTag, row.skillTag), row.fragmentSlot,
                                                            lowSignedByte(row.lv), tagOf(findEventTag, row.startEv),
                                                            tagOf(findEventTag, row.endEv)});
    }
    return true;
}

// Gives each general skill to all the members. It appends without clearing, so it must follow a
// fresh loadPartySkill; run again on its own, it would add the same skills a second time.
bool PartyData::loadGeneralSkill() {
    std::vector<GeneralSkillRow> rows;
    if (!loadTableRows(kGeneralSkillPath, rows))
        return false;
    for (const GeneralSkillRow& row : rows) {
        // The file has no fragment slot or events for these skills, so -1 fills those three
        // fields.
        const PartySkillRecord skill{tagOf(findSkillTag, row.skillTag), -1, lowSignedByte(row.lv), -1, -1};
        for (std::vector<PartySkillRecord>& list : m_skills)
            list.push_back(skill);
    }
    return true;
}

bool PartyData::loadSupportData() {
    std::vector<SupportDataRow> rows;
    if (!loadTableRows(kSupportDataPath, rows))
        return false;
    m_support.clear();
    for (const SupportDataRow& row : rows)
        m_support.push_back(SupportDataRecord{tagOf(findCharaTag, row.charaTag), findTableTextId(row.charaFullNameTag),
                                              row.recoveryTurn, row.chargeTime,
                                              tagOf(findSkillCommonTag, row.escapeMacro),
                                              tagOf(findSkillCommonTag, row.returnMacro)});
    return true;
}

bool PartyData::loadSupportParam() {
    std::vector<SupportParamRow> rows;
    if (!loadTableRows(kSupportParamPath, rows))
        return false;
    m_supportParams.clear();
    if (!buildMemberTables<SupportParamTable, SupportParamRow, kSupportParamColumnCount, kSupportMemberCount>(
            rows, m_supportParams, kSupportParamRowCount)) {
        reportBadTableFile(kSupportParamPath, "more level rows than the table holds", rows.size(),
                           kSupportParamRowCount);
        return false;
    }
    return true;
}

const PartyDataRecord* PartyData::getPartyData(int32_t index) const { return tableRowAt(m_party, index); }
const PartyParamTable* PartyData::getPartyParam(int32_t member) const { return tableRowAt(m_params, member); }
const PartyGrowthTable* PartyData::getGrowthTable(int32_t member) const { return tableRowAt(m_growth, member); }
const SupportDataRecord* PartyData::getSupportData(int32_t index) const { return tableRowAt(m_support, index); }
const SupportParamTable* PartyData::getSupportParam(int32_t index) const { return tableRowAt(m_supportParams, index); }

// A member outside the party gets the shared empty list, so callers can loop without a check. The
// reference points at live storage: reloading the skills changes the list under it.
const std::vector<PartySkillRecord>& PartyData::getSkillList(int32_t member) const {
    return member >= 0 && member < kPartyMemberCount ? m_skills[size_t(member)] : kNoSkills;
}

// Turns a character id into a party slot, or -1 when the character is not one of the members. Rows
// of m_party past the member count are not searched, even when their id matches.
int32_t PartyData::findPartySlot(int32_t charaId) const {
    // Negative ids mean no character; without this check, -1 could match a party row whose own tag
    // did not resolve.
    if (charaId < 0)
        return -1;
    for (size_t slot = 0; slot < m_party.size() && slot < size_t(kPartyMemberCount); ++slot)
        if (m_party[slot].charaId == charaId)
            return int32_t(slot);
    return -1;
}
