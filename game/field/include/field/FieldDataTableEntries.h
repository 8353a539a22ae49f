// The field's data tables in the start-up data-load list: the NPC cache, the map controls, the
// simple events, the visual effects and the NPC costume parts. Installing also tells the save
// data where the map controls' default visibilities come from.
#pragma once

void installFieldDataTableEntries(bool install);
