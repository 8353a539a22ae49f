// The queued system save: an event asks (command 0x75000069) that the next game save be followed
// by a save of the system file; the save-point menu reads and clears the request.
#pragma once

void setSystemSaveQueued(bool queued);
bool isSystemSaveQueued();
