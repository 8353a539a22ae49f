// One whole frame of a field character as the character core's frame jobs run it: preUpdate,
// update, postUpdate; and a brain that wants the same move every frame.
#pragma once

#include "field/brain/FMBrainBase.h"
#include "field/character/FMICharacter.h"

// fellOut, when given, is raised after 3 seconds without ground under the character.
inline void runCharacterFrame(FMICharacter& character, float dt, bool* fellOut = nullptr) {
    character.preUpdate(dt);
    character.update(dt, fellOut);
    character.postUpdate(dt);
}

// A brain that wants the same move every frame.
class SteadyMoveBrain final : public FMBrainBase {
public:
    bool update(float dt) override {
        FMBrainBase::update(dt);
        setMoveDelta(move);
        return true;
    }
    Vector3 move{0.0f, 0.0f, 0.0f};
};
