// What the costume screen asks of the field: the field player and its non-player characters, the
// field world's frame. The field installs its own answers; without a
// field (or before it installs them) there is no character core and every step does nothing.
#pragma once

#include <cstdint>

#include "menu/costume/tables/CostumeData.h"

class CostumeFieldServices {
public:
    virtual ~CostumeFieldServices() = default;
    // Whether the field's character core exists (outside the field it does not).
    virtual bool hasCharacterCore() { return false; }
    // The player's model lets go of its loaded motions.
    virtual void releasePlayerMotions() {}
    virtual void destroyPlayer() {}
    virtual void destroyNpcs() {}
    // A new field player for the state's character, placed and playing as the state says.
    virtual void recreatePlayer(const costume::CostumePlayerState& state) {}
    // The non-player characters of the current field map.
    virtual void createNpcs() {}
    // With a field player: back to the state's position and rotation, motions released, motion 0.
    virtual bool restorePlayer(const costume::CostumePlayerState& state) { return false; }
    // One frame of the field world, when a field world exists.
    virtual void updateWorld(float dt) {}
};

// Not owned; null puts back the answers of no field. Never null when read.
void setCostumeFieldServices(CostumeFieldServices* services);
CostumeFieldServices& getCostumeFieldServices();
