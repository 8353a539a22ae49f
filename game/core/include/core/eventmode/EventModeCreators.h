// The creators of the event-driven modes (the balloon mode, type 2, the choice mode, type 4, the
// caption mode, type 8, the clear-save mode, type 10, and the item-select mode, type 22) and what
// the speech balloons ask of the layers above them: the running event's condition number, the
// conversation mode's co-speakers and whether an event runs.
#pragma once

void registerEventModeCreators();
