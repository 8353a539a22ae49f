// The field's data tables in the start-up data-load list: the NPC cache, the map controls, the
// simple events, the visual effects, the NPC costume parts, the marquee and the sky weather. Installing also
// tells the save data where the map controls' default visibilities and the marquee queue come from.
#pragma once

void installFieldDataTableEntries(bool install);
