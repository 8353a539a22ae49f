// Puts the school map's link table behind the game-mode requests' link lookup
// (setMapLinkLookup): a found link answers its matched end's kind and its arrival, and a link
// taken with remember set becomes the field's map-change origin, which the field reads back to
// reopen the same link.
#pragma once

// install false removes the lookup.
void installSchoolMapLinkTable(bool install);
