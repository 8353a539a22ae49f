// The constant event tables, built once from the group table: every group's events are numbered
// 010, 020, ... in steps of 10 unless the group lists its own numbers.
#include "event/EventTables.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds the names, paths and message bases of the events, missions and flags once, then serves
// them by index with range checks. makeGroups() lists the groups in mission order, buildTables()
// walks them to number missions and events, and the getters read the finished tables. An event's
// index is simply its place in that walk, so changing a group's position or count shifts the index
// of every event after it.
struct Group {
    // Four characters are a finished code, two are a prefix that buildTables() numbers, and null
    // lets groupCode() derive the code from the mission index.
    const char* code;
    int32_t count;
    // Numbers of groups that do not run in steps of 10.
    std::vector<int32_t> numbers;
};

std::vector<Group> makeGroups() {
    std::vector<Group> groups;
    // Mission 0 holds only the placeholder event, so the events of mission 1 start at index 1.
    groups.push_back({"AA01", 1, {}});
    // Event counts of missions 1 to 12, 154 in all. With the placeholder in front, mission 13
    // starts at event 155.
    const int32_t chapters[] = {11, 11, 17, 17, 17, 10, 11, 15, 8, 11, 21, 5};
    for (int32_t i = 0; i < 12; ++i)
        groups.push_back({nullptr, chapters[i], {}});
    // Event counts of missions 13 to 17, 49 in all, which cover events 155 to 203.
    const int32_t episodes[] = {10, 9, 10, 11, 9};
    for (int32_t i = 0; i < 5; ++i)
        groups.push_back({nullptr, episodes[i], {}});
    struct Run {
        const char* prefix;
        int32_t groups;
        int32_t events;
    };
    // These runs add 68 groups as missions 18 to 85. FE comes first with 14 missions of 30 events,
    // so it covers events 204 to 623. The whole table comes to 86 missions and 1758 events.
    const Run runs[] = {{"FE", 14, 30}, {"FO", 14, 20}, {"TE", 5, 30}, {"XF", 12, 20}, {"XG", 12, 20},
                        {"XH", 3, 20},  {"YY", 6, 20},  {"ZP", 1, 20}, {"ZZ", 1, 24}};
    for (const Run& run : runs)
        for (int32_t i = 0; i < run.groups; ++i)
            groups.push_back({run.prefix, run.events, {}});
    return groups;
}

struct EventRow {
    std::string id;
    std::string title;
    std::string file;
    std::string message;
    int32_t mission = -1;
    int32_t messageBase = -1;
};

struct Tables {
    std::vector<EventRow> events;
    std::vector<std::string> missionIds;
    std::vector<std::string> missionTitles;
    std::vector<std::string> flags;
};

// Numbers of the groups that skip or insert numbers, by group code.
const std::vector<int32_t>* listedNumbers(const std::string& code) {
    // Each list is as long as its group's count in makeGroups(): CE12 has 5 of both, for example.
    // The two must change together. Static storage keeps the returned pointer valid after the
    // call.
    static const std::vector<std::pair<std::string, std::vector<int32_t>>> kListed = {
        {"CE01", {10, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"CE02", {10, 20, 30, 40, 50, 60, 65, 70, 80, 90, 100}},
        {"CE03", {10, 20, 30, 40, 45, 50, 55, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}},
        {"CE04", {10, 20, 30, 40, 50, 60, 70, 80, 85, 90, 95, 100, 110, 120, 130, 140, 150}},
        {"CE05", {10, 20, 30, 40, 50, 60, 65, 70, 80, 85, 90, 100, 110, 120, 130, 140, 150}},
        {"CE07", {10, 20, 30, 40, 45, 50, 60, 70, 80, 90, 100}},
        {"CE10", {10, 20, 30, 35, 36, 40, 50, 60, 70, 80, 90}},
        {"CE12", {10, 11, 12, 20, 30}},
        {"EM02", {10, 20, 30, 35, 40, 50, 60, 70, 80}},
        {"EM03", {10, 20, 30, 40, 45, 50, 60, 70, 80, 90}},
        {"EM04", {10, 20, 30, 35, 40, 50, 55, 60, 70, 80, 90}},
        {"EM05", {10, 20, 30, 40, 50, 55, 60, 70, 80}},
    };
    for (const auto& entry : kListed)
        if (entry.first == code)
            return &entry.second;
    return nullptr;
}

// The message bases the game's message data fixes for these rows; the other rows' values belong
// to message data this project does not have.
constexpr int32_t kMessageBases[][2] = {{1, 0},    {2, 9},      {3, 21},     {12, 162},   {21, 12000},
                                        {23, 503}, {54, 12067}, {150, 3172}, {155, 4000}, {1054, 825}};

// Short names of the 14 bond characters as the flag names carry them.
constexpr const char* kBondNames[14] = {"ALDA", "BREN", "CORI", "DAVO", "ELIN", "FENN", "GARA",
                                        "HOLT", "IVES", "JORI", "KAEL", "LUNE", "MIRA", "NOLA"};

// "ブランク" (blank) in Shift-JIS: the placeholder event's working title.
constexpr const char kBlankTitle[] = "\x83\x75\x83\x89\x83\x93\x83\x4e";

// Returns a whole code, or an empty string that tells buildTables() to number the prefix itself.
// Mission 5 becomes CE05 and mission 14 becomes EM02. Groups with a null code have to stay at
// missions 1 to 17, because the empty result makes the caller read the code as a string.
std::string groupCode(int32_t mission, const Group& group) {
    if (group.code != nullptr && std::strlen(group.code) == 4)
        return group.code;
    char text[8];
    if (mission >= 1 && mission <= 12)
        std::snprintf(text, sizeof(text), "CE%02d", mission);
    else if (mission >= 13 && mission <= 17)
        std::snprintf(text, sizeof(text), "EM%02d", mission - 12);
    else
        return {};
    return text;
}

Tables buildTables() {
    Tables tables;
    const std::vector<Group> groups = makeGroups();
    // Each run of prefixed groups counts its own numbers 01, 02, ...
    std::string lastPrefix;
    int32_t prefixNumber = 0;
    for (int32_t mission = 0; mission < int32_t(groups.size()); ++mission) {
        const Group& group = groups[size_t(mission)];
        std::string code = groupCode(mission, group);
        if (code.empty()) {
            // The count restarts whenever the prefix changes, so groups that share a prefix must
            // stand together; split into two runs, they would produce the same codes twice.
            if (lastPrefix != group.code) {
                lastPrefix = group.code;
                prefixNumber = 0;
            }
            char text[16];
            // Counted up before use, so the first FE group, mission 18, becomes FE01.
            std::snprintf(text, sizeof(text), "%s%02d", group.code, ++prefixNumber);
            code = text;
        }
        tables.missionIds.push_back("MISSION_" + code);
        const std::vector<int32_t>* listed = listedNumbers(code);
        for (int32_t i = 0; i < group.count; ++i) {
            // Event 3 is the third of CE01, whose list gives 25 where steps of ten would give 30,
            // so its id is EVENT_CE01_025. Should a list be shorter than the group's count, the
            // remaining events fall back to steps of ten.
            const int32_t number =
                listed != nullptr && size_t(i) < listed->size() ? (*listed)[size_t(i)] : (i + 1) * 10;
            char digits[8];
            std::snprintf(digits, sizeof(digits), "%03d", number);
            EventRow row;
            row.id = "EVENT_" + code + "_" + digits;
            // The event list is empty only before the first row is added, so the blank title goes
            // to event 0 alone.
            row.title = tables.events.empty() ? std::string(kBlankTitle) : row.id;
            // For CE01 and 010 the two paths are event/CE01/EVENT_CE01_010.ebd and
            // event/CE01/EVENT_MESSAGE_CE01_010.ebm.
            row.file = "event/" + code + "/" + row.id + ".ebd";
            row.message = "event/" + code + "/EVENT_MESSAGE_" + code + "_" + digits + ".ebm";
            row.mission = mission;
            tables.events.push_back(std::move(row));
        }
    }
    // Has to run after all the rows exist, since it indexes them without a range check. The
    // highest index, 1054, is the first XF event. Rows that are not listed keep -1.
    for (const auto& base : kMessageBases)
        tables.events[size_t(base[0])].messageBase = base[1];
    for (size_t mission = 0; mission < tables.missionIds.size(); ++mission)
        tables.missionTitles.push_back(mission == 0 ? tables.events[0].title + " "
                                                    : tables.missionIds[mission]);

    // A flag's number is its position in this list, so the order of the blocks from here on
    // matters. This one fills flags 0 to 19.
    const char* first[] = {"DUMMY_FLAG",   "CLEAR_FLAG",      "CLEAR_CHECK_A",       "CLEAR_CHECK_B",
                           "CHARA_MASTER", "GAME_OVER",       "STAGED_INSTALL_FLAG", "CHAPTER_FLAG",
                           "TIME_FLAG",    "WEEK_FLAG",       "TIME_START",          "TIME_MORNING",
                           "TIME_LUNCH",   "TIME_AFTERNOON",  "TIME_AFTERSCHOOL",    "TIME_NIGHT",
                           "TIME_WEEKEND", "ENABLE_BACKPACK", "END_OF_DAY",          "EVENT_FO_CHECK"};
    for (const char* name : first)
        tables.flags.push_back(std::string("EVENT_FLAG_") + name);
    // FRANK takes flags 20 to 33 and FPOINT 34 to 47, each in the order of kBondNames: flag 20 is
    // EVENT_FLAG_FRANK01_ALDA.
    for (const char* kind : {"FRANK", "FPOINT"})
        for (int32_t i = 0; i < 14; ++i) {
            char text[48];
            std::snprintf(text, sizeof(text), "EVENT_FLAG_%s%02d_%s", kind, i + 1, kBondNames[i]);
            tables.flags.push_back(text);
        }
    // Flags 48 to 51.
    for (const char* name : {"MAX_NPC_PLACE", "FPOINT_TOTAL", "FPOINT_TMP", "ZONE_CNT"})
        tables.flags.push_back(std::string("EVENT_FLAG_") + name);
    // Both ends are included, so these 15 names take flags 52 to 66.
    for (int32_t i = 0; i <= 14; ++i) {
        char text[40];
        std::snprintf(text, sizeof(text), "EVENT_FLAG_VALUE_STEP_%02d", i);
        tables.flags.push_back(text);
    }
    // The number in each name matches its index because exactly 67 flags come before. A flag added
    // above would break that unless the start moves with it. The list ends up with 151 names.
    for (int32_t flag = 67; flag <= 150; ++flag)
        tables.flags.push_back("EVENT_FLAG_EMPTY_" + std::to_string(flag));
    return tables;
}

const Tables& tables() {
    // Built on the first call and not changed afterwards, so the c_str() pointers that the getters
    // hand out stay valid as long as the tables do.
    static const Tables built = buildTables();
    return built;
}

// The tables live until the process exits, after the framework's heaps are gone: they are built
// while the program starts, before the heaps are bound, so that their memory comes from the
// system allocator and not from a heap that is taken down under them.
[[maybe_unused]] const Tables& g_tablesBuiltAtStart = tables();

const EventRow* row(int32_t eventIndex) {
    // The bound is the constant and not the vector's size, so kEventIndexCount must not exceed the
    // number of rows that buildTables() makes.
    return eventIndex >= 0 && eventIndex < kEventIndexCount ? &tables().events[size_t(eventIndex)] : nullptr;
}

// Unused slots hold -1, which getEventModeList() drops: list 0 gives seven types, and list 1 gives
// just 2.
constexpr int32_t kModeLists[kEventModeListCount][kEventModeListSlots] = {
    {2, 4, 5, 8, 9, 13, 10, -1},     {2, -1, -1, -1, -1, -1, -1, -1}, {2, 4, -1, -1, -1, -1, -1, -1},
    {2, 5, -1, -1, -1, -1, -1, -1},  {2, 8, -1, -1, -1, -1, -1, -1},  {2, 9, -1, -1, -1, -1, -1, -1},
    {2, 13, -1, -1, -1, -1, -1, -1}, {2, 10, -1, -1, -1, -1, -1, -1}, {2, 22, -1, -1, -1, -1, -1, -1},
    {2, 11, -1, -1, -1, -1, -1, -1},
};

// The position is the part number, so a name inserted in the middle renumbers the parts after it.
constexpr const char* kPartNames[kEventPartCount] = {
    "BSP_TEST",
    "BSP_TEST2",
    "BSP_TURN_TGT_MONSTER",
    "BSP_TURN_TGT_PARTY",
    "BSP_TURN_DEF_MONSTER",
    "BSP_TURN_DEF_PARTY",
    "BSP_TURN_CHARA_TGT",
    "BSP_POS_SHIFT_TEMP_MONSTER",
    "BSP_POS_SHIFT_TEMP_PARTY",
    "BSP_EFF_C_TEMP_TGT_P",
    "BSP_EFF_C_TEMP_CURRENT_P",
    "BSP_TIME_EFF_TEMP_P",
    "BSP_TIME_PLUS_1S",
    "BSP_EV_ADDTYPE_BUC",
    "BSP_EV_BUCMODE_ON",
    "BSP_EV_BUCMODE_OFF",
    "BSP_EV_BUCMODE_KILL",
    "BSP_EV_BUCMODE_ON_2",
    "BSP_EV_BUCMODE_OFF_2",
    "BSP_EV_SE_KNOCK01S",
    "BSP_EV_SE_DOOROPEN01S",
    "BSP_EV_SE_DOORCLOSE01S",
    "BSP_EV_SE_SARU01S",
    "BSP_EV_SE_SARU02S",
    "BSP_EV_FADE_FLASH",
};

} // namespace

const char* getEventIdName(int32_t eventIndex) {
    return row(eventIndex) != nullptr ? row(eventIndex)->id.c_str() : nullptr;
}
const char* getEventTitle(int32_t eventIndex) {
    return row(eventIndex) != nullptr ? row(eventIndex)->title.c_str() : nullptr;
}
const char* getEventFilePath(int32_t eventIndex) {
    return row(eventIndex) != nullptr ? row(eventIndex)->file.c_str() : nullptr;
}
const char* getEventMessagePath(int32_t eventIndex) {
    return row(eventIndex) != nullptr ? row(eventIndex)->message.c_str() : nullptr;
}
// Gives -1 for an index out of range, where the string getters above give null.
int32_t getEventMission(int32_t eventIndex) {
    return row(eventIndex) != nullptr ? row(eventIndex)->mission : -1;
}
int32_t getEventMessageBase(int32_t eventIndex) {
    return row(eventIndex) != nullptr ? row(eventIndex)->messageBase : -1;
}

const char* getMissionIdName(int32_t mission) {
    return mission >= 0 && mission < kMissionCount ? tables().missionIds[size_t(mission)].c_str() : nullptr;
}
const char* getMissionTitle(int32_t mission) {
    return mission >= 0 && mission < kMissionCount ? tables().missionTitles[size_t(mission)].c_str()
                                                   : nullptr;
}

const char* getEventFlagName(int32_t flag) {
    return flag >= 0 && flag < kEventFlagCount ? tables().flags[size_t(flag)].c_str() : nullptr;
}

// Compares the whole name, prefix included: "EVENT_FLAG_GAME_OVER" gives 5, while "GAME_OVER"
// gives -1. Each call searches from the start of the list.
int32_t findEventFlag(const char* name) {
    if (name == nullptr)
        return -1;
    const std::vector<std::string>& flags = tables().flags;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i] == name)
            return int32_t(i);
    return -1;
}

void getEventModeList(int32_t list, std::vector<int32_t>& out) {
    // Cleared before the range test, so a list number out of range leaves an empty vector and not
    // the caller's old contents.
    out.clear();
    if (list < 0 || list >= kEventModeListCount)
        return;
    for (int32_t type : kModeLists[list])
        if (type != -1)
            out.push_back(type);
}

const char* getEventPartName(int32_t part) {
    // Out of range gives an empty string, unlike the event, mission and flag names, which give
    // null.
    return part >= 0 && part < kEventPartCount ? kPartNames[part] : "";
}
