// The character registry's places in the application's start-up, loading and shut-down, and what
// the run reports of its resident lists.
#pragma once

#include <cstdint>

// The sizes of the four resident lists as they stood when the registry was released.
struct CharaListCounts {
    int32_t master = 0;
    int32_t party = 0;
    int32_t classmates = 0;
    int32_t npcs = 0;
    bool recorded = false;
};

// Installs the registry's creation, the NPC list's build on the loading thread and the release,
// the refresh of the party list when the squad changes, and the save data's event-played check
// of the character database.
void installCharaAppSteps();
const CharaListCounts& getCharaListCountsAtRelease();
