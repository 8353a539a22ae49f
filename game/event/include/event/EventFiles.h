// The event script (".ebd") and event message (".ebm") files under "ROOT:Event/". Both are flat
// little-endian int32 files without header or magic; a missing or short file reads as zeros from
// where it ends, so it gives an event without (further) pages or messages, never a failure.
// Counts are held to what the bytes left can hold, so a damaged count reads no further than the
// file and reserves nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "event/BalloonMessageRecord.h"
#include "event/EventData.h"

// Message records carry their own text: the balloon does not look it up in the text table.
inline constexpr int32_t kEventMessageTextId = 0x7FFF0002;

// "ROOT:Event/" + relative, rewritten for the current language.
std::string eventFilePath(const char* relative);
// The whole file (archives first, then the disk); empty when it cannot be read.
std::vector<uint8_t> readEventFile(const char* relative);

// Fills data from an event script image: pages 0.., the post-process blocks (page 999, the last
// wins), the page names, comments and strings.
void parseEventScript(std::span<const uint8_t> bytes, EventData& data);
// Reads the event script at "ROOT:Event/" + relative into data; false, with data untouched, when
// the file is missing or cannot be read (a short file still reads as zeros from where it ends).
bool loadEventScript(const char* relative, EventData& data);

// Empties list, then appends one record per message of the image, in file order.
void parseEventMessages(std::span<const uint8_t> bytes, std::vector<BalloonMessageRecord>& list);
// Reads the message file at "ROOT:Event/" + relative; true in every case (a missing file leaves
// the list empty).
bool loadEventMessages(const char* relative, std::vector<BalloonMessageRecord>& list);
// The message file of an event index 0..1757; an index outside leaves the list empty.
bool loadEventMessagesOf(int32_t eventIndex, std::vector<BalloonMessageRecord>& list);
