// The system data values the title menu and the save/load select read and write: the event marks
// of the system data's event table, the first byte of its FLAG record and the game's event flags.
// The save data owns them and plugs its accessors in here; until then every mark and flag reads 0
// and writes are dropped. Ids are passed through unchecked; the accessors check their tables.
#pragma once

#include <cstdint>

struct SystemDataQueries {
    uint32_t (*getEventMark)(int32_t eventId) = nullptr;
    bool (*getFlagRecord0)() = nullptr;
    void (*setFlagRecord0)(uint8_t value) = nullptr;
    // Event flag 0..150 of the running game (0 outside).
    int32_t (*getEventFlagValue)(int32_t index) = nullptr;

    // Through the installed accessors.
    static uint32_t eventMark(int32_t eventId);
    static bool flagRecord0();
    static void setFlagRecord0To(uint8_t value);
    static int32_t eventFlagValue(int32_t index);
};

void setSystemDataQueries(const SystemDataQueries& queries);
