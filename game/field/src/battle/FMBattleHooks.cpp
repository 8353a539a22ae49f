// Free movement's battle triggers.
#include "field/battle/FMBattleHooks.h"

#include "core/gamemode/FieldTransition.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldStateRequests.h"
#include "field/battle/FMBattleStart.h"
#include "field/movement/FMFreeMovementHooks.h"

// Fills in the hooks through which free movement asks about battles: a pending defeat, a queued
// encounter, contact with an enemy and the grace after a fight. Each looks up its objects when
// called, so the hooks can be installed before those objects exist.
void installBattleHooks(FMFreeMovementHooks& hooks) {
    hooks.isAnnihilationPending = [] { return FieldTransition::isPendingAction(0); };
    hooks.startPendingEncounter = [] {
        FMWorld* world = FMWorld::getInstance();
        if (world == nullptr || FMWorldStateRequests::get() == nullptr || world->getPendingEncounter() == -1)
            return false;
        const int32_t row = world->getPendingEncounter();
        // The row is copied first and then cleared, so the next check does not ask for the same
        // encounter again. The guard above leaves it queued when the request cannot be made.
        world->setPendingEncounterRecord(-1);
        FMWorldStateRequests::askEncount(-1, row, false, 1);
        requestFieldRepeat();
        return true;
    };
    hooks.checkEnemyContact = [](bool wandOnly) {
        FMCharacterCore* characters = FMGlobal::getCharacterCore();
        return characters != nullptr && characters->checkEncounter(wandOnly);
    };
    hooks.isInBattleGrace = [] {
        const auto* player = dynamic_cast<const FMPlayer*>(FMGlobal::getPlayer());
        return player != nullptr && player->isFlashing();
    };
}
