// The creators of the event-driven conversation modes (the balloon mode, type 2, and the choice
// mode, type 4), of the caption mode (type 8) and what the speech balloons ask of the layers above them: the running event's
// condition number, the conversation mode's co-speakers and whether an event runs.
#pragma once

void registerEventModeCreators();
