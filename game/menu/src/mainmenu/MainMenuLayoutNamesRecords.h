// The main menu's set of layouts already reported for a missing name, which MainMenuLayoutNames.cpp
// keeps so that each layout is reported once a process. Private to the menus: the lookups add to
// it, and the tests' reset (tests/support/menu) empties it between cases.
#pragma once

#include <set>
#include <string>

namespace mainmenu::layoutnamerecords {

std::set<std::string>& reportedLayouts();

} // namespace mainmenu::layoutnamerecords
