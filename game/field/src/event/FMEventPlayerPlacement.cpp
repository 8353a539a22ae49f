// The player's place for the event commands that save and restore it.
#include "field/event/FMEventPlayerPlacement.h"

#include "core/event/EventStateSeams.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/mode/FMModeLink.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorld.h"

namespace {

// Connects the event code to the field through small callbacks that read or set the player's
// place, change the map and set the aperture. installEventPlayerPlacement() fills two callback
// sets and registers them. The callbacks capture nothing and look up the world, stage and player
// on each call, so they can be installed before any of these exist.
FMICharacter* fieldPlayer() {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    return characters != nullptr ? characters->getPlayer() : nullptr;
}

} // namespace

void installEventPlayerPlacement() {
    EventPlayerPlacement placement;
    placement.fieldModeExists = [] { return FMModeLink::get() != nullptr; };
    // True only while a world exists but its stage or field does not; with no world at all the
    // answer is false.
    placement.isFieldSettingUp = [] {
        const FMWorld* world = FMWorld::getInstance();
        return world != nullptr && (world->getStage() == nullptr || world->getStage()->getField() == nullptr);
    };
    placement.getPlayer = [](int32_t& map, Vector3& position, Vector3& rotation) {
        const FMWorld* world = FMWorld::getInstance();
        const FMICharacter* player = fieldPlayer();
        // On failure the three outputs are left unwritten, so the caller must check the result
        // before using them.
        if (world == nullptr || player == nullptr)
            return false;
        map = world->getFieldMapId();
        position = player->getPosition();
        rotation = player->getRotation();
        return true;
    };
    placement.changeMap = [](int32_t map) {
        // Without a world the request is silently dropped.
        if (FMWorld* world = FMWorld::getInstance())
            world->loadMapAtEntry(map);
    };
    placement.setPlayer = [](const Vector3& position, const Vector3& rotation) {
        if (FMICharacter* player = fieldPlayer()) {
            player->setPosition(position);
            player->setRotation(rotation);
        }
    };
    setEventPlayerPlacement(placement);

    EventStageEnvironment environment;
    environment.setAperture = [](float aperture) {
        if (FMWorld* world = FMWorld::getInstance())
            if (FMStage* stage = world->getStage())
                stage->setAperture(aperture);
    };
    setEventStageEnvironment(environment);
}
