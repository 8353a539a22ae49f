// What the field's tests, fuzzers and benchmarks do to its private state and the game never asks:
// give a character an outside brain, place characters they own themselves in the character core's
// lists, and put objects in a colour-fade group.
#pragma once

#include <cstdint>

#include "field/character/FMCharacterCore.h"
#include "field/character/FMICharacter.h"
#include "field/fade/FMColorFadeCore.h"

struct FieldProbe {
    // An outside brain (not owned); replaces an owned one.
    static void setBrain(FMICharacter& character, FMBrainBase* brain) {
        if (character.m_ownedBrain != nullptr && character.m_ownedBrain.get() != brain)
            character.m_ownedBrain.reset();
        character.m_brain = brain;
    }
    // Listed and stepped, never destroyed by the core (null places nothing).
    static void addEnemy(FMCharacterCore& core, FMICharacter* enemy) {
        if (enemy == nullptr)
            return;
        core.m_borrowed.push_back(enemy);
        core.m_enemies.push_back(enemy);
    }
    static void addNpc(FMCharacterCore& core, FMICharacter* npc) {
        if (npc == nullptr)
            return;
        core.m_borrowed.push_back(npc);
        core.m_npcs.push_back(npc);
    }
    // Puts an object (not owned) in a group, creating the group.
    static void addGroupObject(FMColorFadeCore& core, int32_t group, FMColorFadeGroupObject* object) {
        if (object != nullptr)
            core.m_groups[group].push_back(object);
    }
};
