// Registry of the current field objects.
#include "field/FMGlobal.h"

#include "field/FMCharacterCore.h"

// Holds the current field's objects; the player is reached through the character core, so clear()
// makes it null too.
FMICharacter* FMGlobal::getPlayer() { return s_characterCore != nullptr ? s_characterCore->getPlayer() : nullptr; }

void FMGlobal::clear() {
    s_characterCore = nullptr;
    s_elementHelper = nullptr;
    s_fieldCollision = nullptr;
}
