// The script host's part in the application's start-up, loading and shut-down: the application
// opens one script core in its initialisation, the loading sequence preloads the standing
// scripts, and finalisation closes the core. The executable installs these steps before the
// framework starts.
#pragma once

namespace nspSQ {

// Installs the open, preload and release steps of the script core.
void installScriptAppSteps();

} // namespace nspSQ
