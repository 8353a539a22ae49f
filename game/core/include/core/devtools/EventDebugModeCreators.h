// The factory's creators of the two event debug modes: the event overlay (type 37) and the event
// check list (type 39).
#pragma once

void registerEventDebugModeCreators();
