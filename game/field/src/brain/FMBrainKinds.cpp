// The brains by kind.
#include "field/brain/FMBrainKinds.h"

#include <new>

#include "field/character/FMEnemy.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainEnemy.h"
#include "field/brain/FMBrainNpc.h"

// Builds enemy and NPC brains, handing an enemy the definition read from its record, and gives
// null for other modes.
FMBrainBase* makeFieldBrainOfKind(int32_t mode, FMICharacter& owner, int32_t) {
    if (mode == BRAIN_MODE_ENEMY) {
        const auto* enemy = dynamic_cast<const FMEnemy*>(&owner);
        const FMEnemyRecord* record = enemy != nullptr ? enemy->getEnemyRecord() : nullptr;
        // An owner without a record still gets a brain, but one with no roam or sight scripts and
        // a speed of 0.
        if (record == nullptr)
            return new (std::nothrow) FMBrainEnemy(owner, nullptr);
        const FMEnemyDefinition definition = FMEnemyDefinition::fromRecord(*record);
        return new (std::nothrow) FMBrainEnemy(owner, &definition);
    }
    if (mode == BRAIN_MODE_NPC)
        return new (std::nothrow) FMBrainNpc(owner);
    return nullptr;
}
