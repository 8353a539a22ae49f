// The data-load entries of the core data tables (items, party, monsters, skills, school map, fragments,
// layout lists, actions, resident effects, dungeons, battle voices), each with the release of its
// singleton at shut-down. The executable installs them before the application starts.
#pragma once

void installCoreDataTables();
// Takes the entries out again (tests).
void removeCoreDataTables();
