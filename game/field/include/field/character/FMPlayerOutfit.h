// The player's field outfit and wet level. Some maps fix one outfit model, others pick it from a
// wet level that rises in the rain and falls in dry weather; a map may also switch one of three
// optional model parts. A costume the player chose replaces the outfit models where it gives one.
// The map's rules come from its information record; the character's default model, its costume
// models, the current map and the sky are handed in by the field world that knows them.
#pragma once

#include <cstdint>

struct FMCostumeModels {
    int32_t dry = -1;
    int32_t damp = -1;
    int32_t wet = -1;
};

struct FMOutfitCharacter {
    int32_t charaId = -1;
    int32_t defaultModel = -1;
    FMCostumeModels costume;  // all -1 when costumes are off or the character has none
};

// The three models of the costume the character wears (normal, intermediate, full variant), all
// -1 when costumes are not in effect or the character is no costume character.
FMCostumeModels readCostumeModels(int32_t charaId);

// The model the character wears on the map (-1 for a character id outside 0 to 654). mapNumber -1
// means there is no field world.
int32_t getFieldModelNumber(const FMOutfitCharacter& character, int32_t mapNumber);

// The part of the three optional parts (5, 6, 7) the map shows, or -1 when the map switches none.
int32_t getFieldPartSetPart(int32_t mapNumber);

// Entering a map: the saved wet level rises by 2 in light rain and 4 in heavy rain and falls by 1
// otherwise (always on a map without weather), kept within 0 to 4. Maps of area kinds 3 to 11
// leave it alone. skyId is the sky preset (weather = id mod 5).
void updatePlayerWetLevel(int32_t mapNumber, int32_t skyId);
