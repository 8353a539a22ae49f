// The field's answers to the costume screen: the field player and the non-player characters of
// the character core, the field world's frame, the player's state and the field's render state
// after the costume preview.
#pragma once

#include "menu/costume/mode/CostumeFieldServices.h"

class FMCostumeServices final : public CostumeFieldServices {
public:
    bool hasCharacterCore() override;
    void releasePlayerMotions() override;
    void destroyPlayer() override;
    void destroyNpcs() override;
    void recreatePlayer(const costume::CostumePlayerState& state) override;
    void createNpcs() override;
    bool restorePlayer(const costume::CostumePlayerState& state) override;
    void updateWorld(float dt) override;
};

// The field player's state as the costume screen stores it: false without a player or its model.
bool readFieldPlayerState(costume::CostumePlayerState& state);

// The field takes back the render state the costume preview used: the stage's glow, the field's
// textures and shaders, its environment and the post effects' camera. Nothing without a stage
// with a field.
void restoreCostumeFieldScene();

// Installs (or with false removes) the field's answers, the reader of the player's state and the
// restore of the field's render state.
void installFieldCostumeServices(bool install);
