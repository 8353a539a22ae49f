// The field's data tables in the start-up data-load list: the NPC cache, the map controls, the
// simple events, the visual effects, the NPC costume parts, the marquee and the sky weather. Installing also
// tells the save data where the map controls' default visibilities and the marquee queue come from,
// and the field-map requests where a map's start position comes from.
#pragma once

void installFieldDataTableEntries(bool install);
// A field-map request made for a map number takes that map's start position from the map
// information table; false takes the lookup away (the position is then zero).
void installFieldMapPositionLookup(bool install);
