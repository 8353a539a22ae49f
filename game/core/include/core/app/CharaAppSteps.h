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
// the refresh of the party list when the squad changes, the save data's event-played check of
// the character database and the name lookups below.
void installCharaAppSteps();
// The text table names characters through the character database (the speaker table first) and
// party members through the character of their member record; false takes the lookups away.
void installCharaNameLookups(bool install);
const CharaListCounts& getCharaListCountsAtRelease();
