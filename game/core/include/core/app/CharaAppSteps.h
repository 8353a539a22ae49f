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
// the character database, the after-load step and the name lookups below.
void installCharaAppSteps();
// After a saved game is restored the master list lets its character go (handed to its users when
// it was set up, deleted otherwise); false takes the step away.
void installCharaLoadedGameStep(bool install);
// The text table names characters through the character database (the speaker table first) and
// party members through the character of their member record; false takes the lookups away.
void installCharaNameLookups(bool install);
const CharaListCounts& getCharaListCountsAtRelease();
