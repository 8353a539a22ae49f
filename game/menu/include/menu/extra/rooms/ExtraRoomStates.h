// Installs the music and voice rooms as the extras' states of their kinds, so that a menu asking
// for them opens them; false removes them again.
#pragma once

void installExtraRoomStates(bool install);
