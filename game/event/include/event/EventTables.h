// What the program knows of its events as constant tables: every event's identifier, debug title,
// script and message paths, mission (event group) and first message number, indexed by the fixed
// event index 0..1757; the 86 missions, the 151 event flag names, the ten event game-mode lists
// and the 25 named event parts. Lookups outside a table answer null, -1 or empty.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int32_t kEventIndexCount = 1758;
inline constexpr int32_t kMissionCount = 86;
inline constexpr int32_t kEventFlagCount = 151;
inline constexpr int32_t kEventModeListCount = 10;
inline constexpr int32_t kEventModeListSlots = 8;
inline constexpr int32_t kEventPartCount = 25;

// "EVENT_CE01_010" and so on.
const char* getEventIdName(int32_t eventIndex);
// The debug title (Shift-JIS); only the debug screens show it.
const char* getEventTitle(int32_t eventIndex);
// "event/CE01/EVENT_CE01_010.ebd", below "ROOT:Event/".
const char* getEventFilePath(int32_t eventIndex);
// "event/CE01/EVENT_MESSAGE_CE01_010.ebm".
const char* getEventMessagePath(int32_t eventIndex);
int32_t getEventMission(int32_t eventIndex);
// The number of the event's first message; -1 when it has none.
int32_t getEventMessageBase(int32_t eventIndex);

const char* getMissionIdName(int32_t mission);
const char* getMissionTitle(int32_t mission);

const char* getEventFlagName(int32_t flag);
// Exact, case-sensitive; the first match, -1 when none.
int32_t findEventFlag(const char* name);

// Empties out, then appends the list's used slots in order (lists 0..9; others stay empty).
void getEventModeList(int32_t list, std::vector<int32_t>& out);
// The part's name for 0..24, "" outside.
const char* getEventPartName(int32_t part);
