// Keeps the script VM's file access inside the install: while installed, every file the VM opens
// (script loads, and the io library's dofile, loadfile and file) is refused when its name points
// into the save folder (the "SAVEDATA:" alias or its directory) or climbs with a ".." component.
// Saves are the player's writable data, so nothing in them may become code or script input.
// Allowed names go on to the file hooks that were in force when the guard was installed.
#pragma once

#include <string>

namespace nspSQ {

void installScriptFileGuard();
// Puts back the hooks the guard replaced.
void removeScriptFileGuard();
// The guard's rule on its own.
bool isScriptFileAllowed(const std::string& name);

} // namespace nspSQ
