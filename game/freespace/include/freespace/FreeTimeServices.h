// The one function that installs the free-time services into the layers below (data-load
// entries, save data slots, title services, application steps, the executed-event hook), the
// executed-event step over the free-time parts, and their counts. What the services ask of the
// field above them is FreeTimeMarquee.h's.
#pragma once

#include <cstdint>

#include "freespace/FreeTimeMarquee.h"

// The executed-event step: table chat, talk topics, music list, then the journal and
// hide-and-seek entries, in that order.
void onFreeTimeEventExecuted(int32_t eventId);
// Journal and hide-and-seek entries whose start event is -1 or the event, and whose state byte is
// 0 or below, become new (1); a marquee message (kind 2 for the journal, 4 for hide-and-seek) is
// queued when any changed.
void markNewJournalAndStuffedEntries(int32_t eventId);

// What the free-time services held when the music list was released at shut-down (the run
// record): music list entries, in use and in the playlist; table chat records and the chat lists
// delivered to them (completed or pending); talk topic records and the topics revealed.
struct FreeTimeCounts {
    bool recorded = false;
    int32_t musicEntries = 0;
    int32_t musicInUse = 0;
    int32_t musicInPlaylist = 0;
    int32_t tableChats = 0;
    int32_t delivered = 0;
    int32_t talkTopics = 0;
    int32_t revealed = 0;
};
const FreeTimeCounts& getFreeTimeCountsAtRelease();
// Counts the services as they are now.
FreeTimeCounts countFreeTimeServices();

// Installs (false: removes) the data-load entries 34 (story summary), 37 (free-space tables), 38
// (monster-raising tables) and 39 (talk topics), the chat id look-ups and save data master lists, the save data's executed-event
// and game-loaded hooks, the title's music list services, the music list's application steps and
// the chat channel's article reader.
void installFreeTimeServices(bool install);
