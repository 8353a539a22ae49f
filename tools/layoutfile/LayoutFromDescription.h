// Layout files from short layout descriptions: the same panes (names, kinds, visibility), the same
// tree (a pane hangs under the earlier pane its description names, else under the first pane), the
// groups declared on their own and, for every animation that drives panes, a group of the
// animation's name holding them; an animation plays on its own group and the declared groups it
// names. A group or an animation that names what the description lacks makes the file unwritable
// (writeLayout answers why). Test fixtures turn their descriptions into files this way and hand
// them to the layout system's file cache, where loads by name find them.
#pragma once

#include "LayoutFileWriter.h"
#include "LayoutDescription.h"

namespace layoutfile {

Layout fromDescription(const LayoutDescription& description);

// Writes the description's layout file into the layout system's file cache under name (the
// system is created when there is none); false when the file cannot be written.
bool cacheLayoutDescription(const char* name, const LayoutDescription& description);

} // namespace layoutfile
