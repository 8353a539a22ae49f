// Whether an event waits at a school map place: an event that can start on the way to the place's
// destination (a map change to it, or arriving at its position), or a talk event of an NPC
// standing on the destination map now. The talk events each NPC character gives for its friend
// story (one per character, in the table below) do not count. The sources default to the field's
// link table, NPC data and event check; tests replace them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/gamemode/GameModeCreateData.h"

struct EventCheckQuery;

namespace schoolmapevents {

// The event a character's talk does not count for the mark; -1 for characters outside the table
// (such an NPC gives no event mark).
int32_t excludedEventOf(int32_t charaId);

struct Sources {
    // The destination of the link table key; false when the key has no link.
    bool (*linkDestination)(const int32_t key[3], FieldMapDestination& out) = nullptr;
    // The character ids of the NPCs standing on the field map now, in the NPC data's order.
    void (*npcCharasOnMap)(int32_t fieldMap, std::vector<int32_t>& charaIds) = nullptr;
    // Whether an event other than the excepted ones can start for the question.
    bool (*canStartExcept)(const EventCheckQuery& query, std::span<const int32_t> except) = nullptr;
    // The field map the player is on; -1 outside a field.
    int32_t (*currentFieldMap)() = nullptr;
};
// Null members put back the field's own sources.
void setSources(const Sources& sources);

// The map change before and after (kinds 0 and 1) from the current map to the destination of the
// link (kind, id, 0), then arriving at the destination's position (kind 2); the first yes answers.
// A key without a link asks about map 0 at the origin.
bool hasLinkEvent(int32_t kind, int32_t id);
// An NPC on the map whose character can start a talk event before or after talking (kinds 12 and
// 13) other than its excluded one.
bool hasNpcEvent(int32_t fieldMap);

} // namespace schoolmapevents
