// Reading the five monster-raising tables.
#include "freespace/raising/FreeSpaceGrowData.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include "../FreeTimeSingleton.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"

namespace freespace {

namespace {

// Turns five XML files into typed tables for monster raising and hands them out through one shared
// object. loadTable picks a record type for the table. The record's bind names the XML attributes,
// loadRows parses the file into such records, and convert turns their names into tags, text ids
// and conditions. The main table is special in that findMain takes a monster tag as the row
// position, so the order of its rows matters.
FreeTimeSingleton<FreeSpaceGrowData> g_growData;

constexpr uint32_t kReadLimit = 0x40000;
// Room kept for the rows of each table, in table order.
constexpr size_t kReservedRows[FreeSpaceGrowData::kTableCount] = {10, 30, 51, 9, 15};

// Binds the string member array of a record to the attributes format % (first .. first + n - 1).
template <class R, size_t N>
void bindNumbered(FileXmlLoader& loader, std::string (R::*member)[N], const char* format, int32_t first) {
    // The strings of an array lie side by side, so element i is found at the array's offset plus i
    // times the size of a string. With "ed_text_page_%02d" and first = 1, element 0 is bound to
    // ed_text_page_01. With "evo_cond_%02d" and first = 0, element 2 is bound to evo_cond_02.
    const uint32_t base = xmlFieldOffset(member);
    for (size_t i = 0; i < N; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, format, int(i) + first);
        loader.addField(XML_FIELD_STRING, base + uint32_t(i * sizeof(std::string)), name);
    }
}
// The same binding for int32_t arrays, with the number always counted from 0: genki[1] is filled
// from param_genki_01.
template <class R, size_t N>
void bindNumberedInts(FileXmlLoader& loader, int32_t (R::*member)[N], const char* format) {
    const uint32_t base = xmlFieldOffset(member);
    for (size_t i = 0; i < N; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, format, int(i));
        loader.addField(XML_FIELD_INT, base + uint32_t(i * sizeof(int32_t)), name);
    }
}

int32_t growTextId(const std::string& name) {
    return TextTable::findTextId(name.c_str());
}

// Pairs kinds[i] with parameters[i] and keeps the slot order. The order counts, because
// FreeSpaceGrowState::matches reads the slots from the front and stops at the first unused one.
GrowConditions makeConditions(const std::string (&kinds)[kGrowConditionCount],
                              const std::string (&parameters)[kGrowConditionCount]) {
    GrowConditions conditions;
    for (int32_t i = 0; i < kGrowConditionCount; ++i)
        conditions[size_t(i)] = makeGrowCondition(kinds[i].c_str(), parameters[i].c_str());
    return conditions;
}

struct MainXml {
    std::string tag, name;
    int32_t image = 0, evolution = 0;
    std::string cond[kGrowConditionCount], param[kGrowConditionCount];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&MainXml::tag, "monster_tag");
        loader.addString(&MainXml::name, "name_str");
        loader.addInt(&MainXml::image, "image_no");
        loader.addInt(&MainXml::evolution, "evo_no");
        bindNumbered(loader, &MainXml::cond, "evo_cond_%02d", 0);
        bindNumbered(loader, &MainXml::param, "evo_cond_Prm_%02d", 0);
    }
    GrowMainData convert() const {
        GrowMainData row;
        // The number found here is what a raising saves when it evolves into this row, and it is
        // later used as a row position. The rows therefore have to stand in the order of these
        // numbers.
        row.monsterTag = findGrowTrainerTag(tag.c_str());
        row.nameText = growTextId(name);
        row.imageNo = image;
        row.evolutionNo = evolution;
        row.conditions = makeConditions(cond, param);
        return row;
    }
};

// The file gives the changes per parameter, as five arrays with one element per answer. convert
// turns them round, so that one answer carries its own five changes.
struct QuestionXml {
    std::string tag, text;
    std::string answer[kGrowAnswerCount], reaction[kGrowAnswerCount];
    int32_t genki[kGrowAnswerCount] = {}, aikyo[kGrowAnswerCount] = {}, kiten[kGrowAnswerCount] = {},
            stress[kGrowAnswerCount] = {}, siagari[kGrowAnswerCount] = {};
    std::string cond[kGrowConditionCount], param[kGrowConditionCount];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&QuestionXml::tag, "question_tag");
        loader.addString(&QuestionXml::text, "question_str");
        bindNumbered(loader, &QuestionXml::answer, "ans_str_%02d", 0);
        bindNumbered(loader, &QuestionXml::reaction, "react_str_%02d", 0);
        bindNumberedInts(loader, &QuestionXml::genki, "param_genki_%02d");
        bindNumberedInts(loader, &QuestionXml::aikyo, "param_aikyo_%02d");
        bindNumberedInts(loader, &QuestionXml::kiten, "param_kiten_%02d");
        bindNumberedInts(loader, &QuestionXml::stress, "param_stress_%02d");
        bindNumberedInts(loader, &QuestionXml::siagari, "param_siagari_%02d");
        bindNumbered(loader, &QuestionXml::cond, "question_cond_%02d", 0);
        bindNumbered(loader, &QuestionXml::param, "question_cond_Prm_%02d", 0);
    }
    GrowQuestionData convert() const {
        GrowQuestionData row;
        row.questionTag = findGrowQuestionTag(tag.c_str());
        row.questionText = growTextId(text);
        for (size_t a = 0; a < size_t(kGrowAnswerCount); ++a) {
            row.answers[a].text = growTextId(answer[a]);
            row.answers[a].reactionText = growTextId(reaction[a]);
            // This order fixes the parameter index from here on, since addParams adds element i to
            // parameter i. An answer with 2, 0, 1, 0, 1 raises parameters 0, 2 and 4.
            row.answers[a].changes = {genki[a], aikyo[a], kiten[a], stress[a], siagari[a]};
        }
        row.conditions = makeConditions(cond, param);
        return row;
    }
};

// The messages and the endings name their fields with a stem of their own.
struct MessageXml {
    std::string text;
    std::string cond[kGrowConditionCount], param[kGrowConditionCount];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&MessageXml::text, "mes_str");
        bindNumbered(loader, &MessageXml::cond, "mes_cond_%02d", 0);
        bindNumbered(loader, &MessageXml::param, "mes_cond_Prm_%02d", 0);
    }
    // Serves the normal and the evolution messages alike: loadTable uses this record for both,
    // with another file and another target vector.
    GrowMessageData convert() const {
        GrowMessageData row;
        row.text = growTextId(text);
        row.conditions = makeConditions(cond, param);
        return row;
    }
};

// An ending is a fixed run of pages under one set of conditions, so a match selects the whole run
// and not a single page.
struct EndingXml {
    std::string pages[kGrowEndingPages];
    std::string cond[kGrowConditionCount], param[kGrowConditionCount];
    static void bind(FileXmlLoader& loader) {
        // The pages are numbered from 1 in the file, the conditions from 0.
        bindNumbered(loader, &EndingXml::pages, "ed_text_page_%02d", 1);
        bindNumbered(loader, &EndingXml::cond, "ed_cond_%02d", 0);
        bindNumbered(loader, &EndingXml::param, "ed_cond_Prm_%02d", 0);
    }
    GrowEndingData convert() const {
        GrowEndingData row;
        for (size_t p = 0; p < size_t(kGrowEndingPages); ++p)
            row.pages[p] = growTextId(pages[p]);
        row.conditions = makeConditions(cond, param);
        return row;
    }
};

template <class Xml, class Row> bool loadRows(const char* file, size_t reserved, std::vector<Row>& table) {
    FileXmlLoader loader;
    loader.reset();
    Xml::bind(loader);
    // A file that does not load leaves the table with the rows it had and still counts as success,
    // so loadAll goes on to the next table.
    if (!loader.loadEncoded(file, kReadLimit))
        return true;
    std::vector<Xml> rows;
    rows.reserve(reserved);
    const bool ok =
        parseXmlRecords(loader, loader.textBuffer()->data(), loader.textBuffer()->size(), rows, file);
    // The parser reads straight from the loader's buffer, so the release has to wait until parsing
    // is over. The records own their strings, which is why convert can still run afterwards.
    loader.release();
    // The old rows go only after the new file has been parsed. Whatever the parser put into rows
    // is stored, and ok merely reports the parser's result to the caller.
    table.clear();
    table.reserve(rows.size());
    for (const Xml& row : rows)
        table.push_back(row.convert());
    return ok;
}

// atoi without its undefined overflow: leading blanks, a sign, then digits up to the first other
// character; no digits give 0, and values past the 32-bit range stop at its ends.
int32_t readInteger(const char* text) {
    // The cast is needed because isspace and isdigit are undefined for negative values, which a
    // plain char can hold for bytes above 127.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // The cap is one above INT32_MAX, so that a minus sign can still produce INT32_MIN.
        // Capping after each digit also keeps the 64-bit value from overflowing, however long the
        // number is.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    value = negative ? -value : value;
    // Only a positive value can still be out of range here: "3000000000" gives 2147483647, while
    // "-3000000000" has already become -2147483648.
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

} // namespace

// The kind decides how the parameter text is read: a tag name for the target monster, a number for
// other kinds. Only the member that belongs to the kind is set, and matches reads the same one. An
// empty kind name gives -1 without a lookup.
GrowCondition makeGrowCondition(const char* kindName, const char* parameter) {
    GrowCondition condition;
    condition.kind = kindName[0] != '\0' ? findGrowCondTag(kindName) : -1;
    if (condition.kind == kGrowCondTargetMonster)
        condition.tag = findGrowTrainerTag(parameter);
    else
        condition.value = readInteger(parameter);
    return condition;
}

FreeSpaceGrowData* FreeSpaceGrowData::getInstance() {
    return g_growData.get();
}
// Callers must be ready for null; the raising window then works with an empty set of tables.
FreeSpaceGrowData* FreeSpaceGrowData::peekInstance() {
    return g_growData.peek();
}
void FreeSpaceGrowData::destroyInstance() {
    g_growData.release();
}

bool FreeSpaceGrowData::loadTable(int32_t table) {
    switch (table) {
    case kMain:
        return loadRows<MainXml>(kFiles[kMain], kReservedRows[kMain], m_main);
    case kQuestion:
        return loadRows<QuestionXml>(kFiles[kQuestion], kReservedRows[kQuestion], m_questions);
    case kNormalMessage:
        return loadRows<MessageXml>(kFiles[kNormalMessage], kReservedRows[kNormalMessage], m_normalMessages);
    case kEvolutionMessage:
        return loadRows<MessageXml>(kFiles[kEvolutionMessage], kReservedRows[kEvolutionMessage],
                                    m_evolutionMessages);
    case kEnding:
        return loadRows<EndingXml>(kFiles[kEnding], kReservedRows[kEnding], m_endings);
    // A number outside the five tables loads nothing and counts as a failure.
    default:
        return false;
    }
}

// Stops at the first table that fails. The tables read before it stay filled.
bool FreeSpaceGrowData::loadAll() {
    for (int32_t table = 0; table < kTableCount; ++table)
        if (!loadTable(table))
            return false;
    return true;
}

void FreeSpaceGrowData::clear() {
    m_main.clear();
    m_questions.clear();
    m_normalMessages.clear();
    m_evolutionMessages.clear();
    m_endings.clear();
}

// The pointer leads into m_main, so it is good only until that table is reloaded or cleared. A tag
// of -1, which stands for no monster, gives null.
const GrowMainData* FreeSpaceGrowData::findMain(int32_t tag) const {
    return tag >= 0 && size_t(tag) < m_main.size() ? &m_main[size_t(tag)] : nullptr;
}

} // namespace freespace
