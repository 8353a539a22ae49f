// Where the menus' start-up tables join the application: the support-member fragment fields
// (data-load entry 24), the craft recipes (27), the library (33) and the main menu's release
// conditions (35) load with the other data tables and are released with them; the downloadable
// music catalogue is built by the loading's last step and released at shut-down, where the
// reinforcement board data goes too. The save
// sections get their lookups into these tables: the library entries of items and monsters, the
// recipe of an item, whether a music pack exists, and the board data's hooks around the fragment
// record.
#pragma once

#include <cstdint>

// Installs the four data-load entries with their releases, the three application steps and the
// save-section lookups. The executable calls it before the application starts.
void installMenuTableEntries();
// Takes them out again (tests).
void removeMenuTableEntries();

// What the tables held when they were released at shut-down (for the run's summary).
struct MenuTableCounts {
    bool recorded = false;
    int32_t library[6] = {};     // entries loaded per library table
    int32_t recipes = 0;         // craft recipes (33 once loaded)
    int32_t recipesWithResult = 0;
    int32_t supportFields = 0;   // support-member field records
    int32_t musicTargets = 0;
    int32_t musicPacks = 0;
};
const MenuTableCounts& getMenuTableCountsAtRelease();
