// Writers of the flat little-endian event files: event scripts (".ebd"), event messages (".ebm"),
// the event process data (".epd"), the event start conditions (".ecd") and the choice texts
// (".bsb"). Each answers the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eventfiles {

// One page record of an event script; record i of the file is page i.
struct ScriptPage {
    std::vector<uint32_t> header;
    std::string name;
    std::string comment;
    // The command words, normally ending with ECT_END (0x7f000000).
    std::vector<uint32_t> words;
};

struct EventScript {
    std::vector<ScriptPage> pages;
    // Post-process blocks; the last one becomes page 999.
    std::vector<std::vector<uint32_t>> blocks;
    // Stored only when there are two or more (the reader skips a list of one).
    std::vector<std::string> strings;
};

struct EventMessage {
    int32_t kind = 0;
    int32_t speakerId = -1;
    int32_t word3 = 0;
    int32_t nameEntry = 0;
    int32_t motion = 0;
    int32_t expression = 0;
    int32_t voiceIndex = -1;
    int32_t frameStyle = 0;
    // Written with its terminating zero byte.
    std::string text;
};

std::vector<uint8_t> writeEventScript(const EventScript& script);
std::vector<uint8_t> writeEventMessages(const std::vector<EventMessage>& messages);
// Entry i is event index i; list j of an entry is list number j.
std::vector<uint8_t> writeEventProcessData(const std::vector<std::vector<std::vector<uint32_t>>>& events);

// One event's start conditions; record i of the file belongs to event index i.
struct EventCheckEntry {
    int32_t id = 0;
    int32_t priority = 0;
    int32_t repeatable = 1;
    int32_t needsFlag1 = 0;
    // First and last day as year, month, day; all zero leaves the window open.
    int32_t from[3] = {};
    int32_t to[3] = {};
    // Condition groups: group 0 must hold for every start, the others name a trigger.
    std::vector<std::vector<int32_t>> groups;
};

std::vector<uint8_t> writeEventCheckData(const std::vector<EventCheckEntry>& entries);

// Group i of the file is choice group i; each text is written with its terminating zero byte
// inside its length, an empty text as a single zero byte.
std::vector<uint8_t> writeBalloonSelectData(const std::vector<std::vector<std::string>>& groups);

} // namespace eventfiles
