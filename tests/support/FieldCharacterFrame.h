// One whole frame of a field character as the character core's frame jobs run it: preUpdate,
// update, postUpdate.
#pragma once

#include "field/character/FMICharacter.h"

// fellOut, when given, is raised after 3 seconds without ground under the character.
inline void runCharacterFrame(FMICharacter& character, float dt, bool* fellOut = nullptr) {
    character.preUpdate(dt);
    character.update(dt, fellOut);
    character.postUpdate(dt);
}
