// Brain construction by kind.
#include "field/brain/FMBrainFactory.h"

#include <new>

#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainEvent.h"
#include "field/brain/FMBrainKinds.h"
#include "field/brain/FMBrainUser.h"

// Makes the brain for a given kind: user and event brains are built here, NPC and enemy ones come
// from makeFieldBrainOfKind, and other kinds give null.
FMBrainBase* makeFieldBrain(int32_t kind, FMICharacter& owner, int32_t subState) {
    switch (kind) {
    case BRAIN_MODE_USER:
        // A failed allocation also gives null, so callers must test the result.
        return new (std::nothrow) FMBrainUser(&owner, owner.isOtherWorldForm() ? FMBrainUser::kModeAwakened
                                                                             : FMBrainUser::kModeRealWorld,
                                              0, subState);
    case BRAIN_MODE_EVENT:
        return new (std::nothrow) FMBrainEvent(&owner, subState);
    case BRAIN_MODE_NPC:
    case BRAIN_MODE_ENEMY:
        return makeFieldBrainOfKind(kind, owner, subState);
    default:
        return nullptr;
    }
}
