// The live caption (telop) modes of the application: each caption mode adds itself when it is
// made and removes itself when it goes, so the application can reach every caption on screen.
#pragma once

#include <vector>

class EventTelopGameMode;

using TelopList = std::vector<EventTelopGameMode*>;

const TelopList& getTelopList();
// Appends the mode at the back.
void addTelop(EventTelopGameMode* mode);
// Erases the first entry equal to mode; false, and nothing changes, when none is.
bool removeTelop(EventTelopGameMode* mode);
