// Layout files from the framework's layout descriptions: the same panes (names, kinds,
// visibility), the same tree (a pane hangs under the earlier pane its description names, else under
// the first pane) and, for every animation that drives panes, a group of the animation's name
// holding them, so that the file loads into the layout the framework's catalogue builds from the
// description. Test fixtures turn their descriptions into files this way.
#pragma once

#include "LayoutFileWriter.h"
#include "ambrix/layout/AXLayoutDescription.h"

namespace layoutfile {

Layout fromDescription(const ambrix::AXLayoutDescription& description);

} // namespace layoutfile
