// The main menu's reset that only tests call: every layout may be reported for a missing name
// again.
#include "MainMenuLayoutNamesRecords.h"

#include "menu/mainmenu/MainMenuLayoutNames.h"

namespace mainmenu {

void forgetMissingNames() {
    layoutnamerecords::reportedLayouts().clear();
}

} // namespace mainmenu
