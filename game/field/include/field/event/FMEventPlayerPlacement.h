// The field's side of the event commands that save and restore the player's place: whether a field
// mode runs, whether the world's map is still being set up, and the player's map, position and
// rotation, read and set through the world and its character core.
#pragma once

// Installs the entries into the event core; the field mode does it as it is made.
void installEventPlayerPlacement();
