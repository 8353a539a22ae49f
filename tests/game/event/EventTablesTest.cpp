// The constant event tables and the event process data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventFileWriter.h"
#include "event/EventCmdArgList.h"
#include "event/EventProcessData.h"
#include "event/EventTables.h"
#include "event/EventProbe.h"

namespace {

// The rows sample the start, inside and end of the table with rising indices. Each row ties the
// event's name, mission and message base together, so a row inserted or lost in the middle shifts
// the later ones and fails here.
TEST(EventTablesTest, RowsFollowTheGroupsInMissionOrder) {
    struct Row {
        int32_t index;
        const char* id;
        int32_t mission;
        // An event without a message base answers -1, the same answer as for an index outside the
        // table, so this value alone cannot tell the two apart; the id name can, being null only
        // outside.
        int32_t messageBase;
    };
    const Row rows[] = {
        {0, "EVENT_AA01_010", 0, -1},      {1, "EVENT_CE01_010", 1, 0},
        {3, "EVENT_CE01_025", 1, 21},      {12, "EVENT_CE02_010", 2, 162},
        {21, "EVENT_CE02_090", 2, 12000},  {54, "EVENT_CE04_130", 4, 12067},
        {155, "EVENT_EM01_010", 13, 4000}, {204, "EVENT_FE01_010", 18, -1},
        {624, "EVENT_FO01_010", 32, -1},   {904, "EVENT_TE01_010", 46, -1},
        {1054, "EVENT_XF01_010", 51, 825}, {1294, "EVENT_XG01_010", 63, -1},
        {1534, "EVENT_XH01_010", 75, -1},  {1594, "EVENT_YY01_010", 78, -1},
        {1714, "EVENT_ZP01_010", 84, -1},  {1757, "EVENT_ZZ01_240", 85, -1},
    };
    for (const Row& row : rows) {
        // The trace adds the row's index to a failure, which would otherwise name only the
        // expressions in the loop.
        SCOPED_TRACE(row.index);
        EXPECT_STREQ(getEventIdName(row.index), row.id);
        EXPECT_EQ(getEventMission(row.index), row.mission);
        EXPECT_EQ(getEventMessageBase(row.index), row.messageBase);
    }
    EXPECT_STREQ(getEventFilePath(1), "event/CE01/EVENT_CE01_010.ebd");
    EXPECT_STREQ(getEventMessagePath(1), "event/CE01/EVENT_MESSAGE_CE01_010.ebm");
    // The title is written as byte escapes and compared byte for byte, so the check does not
    // depend on the encoding in which the compiler reads this source.
    EXPECT_STREQ(getEventTitle(0), "\x83\x75\x83\x89\x83\x93\x83\x4e");
    // The last row is 1757, so 1758 is the first index past the end. Outside the table the text
    // getters answer null and the number getters -1; a caller has to test for null before it
    // builds a string.
    for (int32_t outside : {-1, 1758}) {
        EXPECT_EQ(getEventIdName(outside), nullptr);
        EXPECT_EQ(getEventTitle(outside), nullptr);
        EXPECT_EQ(getEventFilePath(outside), nullptr);
        EXPECT_EQ(getEventMessagePath(outside), nullptr);
        EXPECT_EQ(getEventMission(outside), -1);
        EXPECT_EQ(getEventMessageBase(outside), -1);
    }
    EXPECT_STREQ(getMissionIdName(0), "MISSION_AA01");
    EXPECT_STREQ(getMissionIdName(85), "MISSION_ZZ01");
    // Missions run from 0 to 85, which agrees with mission 85 in the last event row above.
    EXPECT_EQ(getMissionIdName(86), nullptr);
    // The mission's title is the event's title plus one trailing space, so the two texts are not
    // interchangeable in a comparison.
    EXPECT_EQ(std::string(getMissionTitle(0)), std::string(getEventTitle(0)) + " ");
}

TEST(EventTablesTest, FlagsModeListsAndParts) {
    EXPECT_EQ(findEventFlag("EVENT_FLAG_CLEAR_FLAG"), 1);
    EXPECT_EQ(findEventFlag("event_flag_clear_flag"), -1) << "case-sensitive";
    EXPECT_EQ(findEventFlag("EVENT_FLAG_NONE"), -1);
    EXPECT_STREQ(getEventFlagName(48), "EVENT_FLAG_MAX_NPC_PLACE");
    EXPECT_STREQ(getEventFlagName(52), "EVENT_FLAG_VALUE_STEP_00");
    // The step names follow the index: step 0 sits at 52, so step 14 sits at 52 + 14 = 66.
    EXPECT_STREQ(getEventFlagName(66), "EVENT_FLAG_VALUE_STEP_14");
    EXPECT_STREQ(getEventFlagName(150), "EVENT_FLAG_EMPTY_150");
    // Calling rfind with position 0 can match only at the start of the name, which makes it a
    // prefix test; the rest of the name is left open.
    EXPECT_EQ(std::string(getEventFlagName(20)).rfind("EVENT_FLAG_FRANK01_", 0), 0u);
    EXPECT_EQ(std::string(getEventFlagName(47)).rfind("EVENT_FLAG_FPOINT14_", 0), 0u);
    EXPECT_EQ(getEventFlagName(151), nullptr);

    // The leftover 9 shows that the list is replaced and not appended to: appending would give 9,
    // 2, 22.
    std::vector<int32_t> list{9};
    getEventModeList(8, list);
    EXPECT_EQ(list, (std::vector<int32_t>{2, 22}));
    getEventModeList(0, list);
    // The order is part of the result, as 10 comes after 13; sorting the list would fail here.
    EXPECT_EQ(list, (std::vector<int32_t>{2, 4, 5, 8, 9, 13, 10}));
    getEventModeList(10, list);
    EXPECT_TRUE(list.empty());
    EXPECT_STREQ(getEventPartName(0), "BSP_TEST");
    EXPECT_STREQ(getEventPartName(24), "BSP_EV_FADE_FLASH");
    EXPECT_STREQ(getEventPartName(25), "");
}

using Words = std::vector<uint32_t>;

TEST(EventProcessDataTest, ListsByEventAndNumberAndTheEndCodeForAbsentOnes) {
    // The outer index is the event and the inner one the list number. Events 0, 2, 3 and 4 have no
    // lists at all, while event 5 has an empty list 0 before a filled list 1, so numbers must
    // survive the gap.
    std::vector<std::vector<Words>> events(6);
    events[1] = {{0x75000002u, 1, ECT_END}, {ECT_END}};
    events[5] = {{}, {0x75000001u, ECT_END}};
    EventProcessData data;
    data.parse(eventfiles::writeEventProcessData(events));
    Words buffer(kEventProcessWordCapacity, 0);
    // The returned count includes the closing ECT_END: code, one argument and end make 3.
    EXPECT_EQ(data.getWords(1, 0, buffer), 3);
    EXPECT_EQ(Words(buffer.begin(), buffer.begin() + 3), (Words{0x75000002u, 1, ECT_END}));
    EXPECT_FALSE(EventProbe::hasList(data, 5, 0)) << "an empty list leaves no entry";
    EXPECT_EQ(data.getWords(5, 1, buffer), 2);
    // A value that is neither a result nor the end code goes in first, so the check below proves
    // that the call itself wrote ECT_END.
    buffer[0] = 7;
    EXPECT_EQ(data.getWords(5, 0, buffer), 0);
    EXPECT_EQ(buffer[0], ECT_END);
    EXPECT_EQ(data.getWords(3, 0, buffer), 0);
    EXPECT_EQ(buffer[0], ECT_END);

    // A list longer than the caller's buffer is refused, not cut.
    Words small(2, 0);
    EXPECT_EQ(data.getWords(1, 0, small), 0);
    EXPECT_EQ(small[0], ECT_END);

    // Counts past the end of the image read only what is there.
    std::vector<uint8_t> bytes = eventfiles::writeEventProcessData(events);
    bytes[0] = 0xff;
    bytes[3] = 0x7f;
    EventProcessData damaged;
    damaged.parse(bytes);
    // Event 5 is the last one in the image, so reading its list shows that the oversized count did
    // not stop the parse early.
    EXPECT_EQ(damaged.getWords(5, 1, buffer), 2);
    // Parsing again replaces the earlier content: the object held events before and has none after
    // empty input.
    damaged.parse({});
    EXPECT_EQ(damaged.getEventCount(), 0u);
}

} // namespace
