// The script host's part in the application's start-up, loading and shut-down: the application
// opens one script core in its initialisation, the loading sequence preloads the standing
// scripts, and finalisation closes the core. The executable installs these steps before the
// framework starts.
#pragma once

namespace nspSQ {

// Installs the open, preload and release steps of the script core, and the save-data queries.
void installScriptAppSteps();
// Points the scripts' save-data queries (event executed, event flag, time category) at the save
// sections that keep those values.
void installScriptSaveQueries();

} // namespace nspSQ
