// The player's field outfit and wet level.
#include "field/character/FMPlayerOutfit.h"

#include <algorithm>

#include "field/data/FMDataInformation.h"
#include "menu/costume/tables/CostumeData.h"
#include "save/sections/UserDataFMap.h"

namespace {

// These two values are compared with skyId % 5 in updatePlayerWetLevel, so sky 7 counts as light
// rain and sky 13 as heavy rain.
constexpr int32_t kOutfitWeatherLightRain = 2;
constexpr int32_t kOutfitWeatherHeavyRain = 3;

// Null covers both a missing data instance and a map number out of range. A non-null result
// therefore also proves that the instance exists, which updatePlayerWetLevel relies on when it
// asks for the area.
const FMMapRecord* outfitMapRecord(int32_t mapNumber) {
    const FMDataInformation* info = FMDataInformation::getInstance();
    if (info == nullptr || mapNumber < 0 || mapNumber >= FMDataInformation::kMapCount)
        return nullptr;
    return info->getMapInfo(mapNumber);
}

} // namespace

FMCostumeModels readCostumeModels(int32_t charaId) {
    FMCostumeModels models;
    if (!costume::isCostumeApplied())
        return models;
    if (const costume::CostumeRow* row = costume::getSelectedCostumeRowOfChara(charaId)) {
        models.dry = row->normalModel;
        models.damp = row->intermediateModel;
        models.wet = row->fullModel;
    }
    return models;
}

// Starts from the default model, lets a dry costume model replace it, then lets the map override
// both for character 0. In the costume fields -1 means no model; as a return value it means the id
// is out of range.
int32_t getFieldModelNumber(const FMOutfitCharacter& character, int32_t mapNumber) {
    if (character.charaId < 0 || character.charaId > 654)
        return -1;
    int32_t result = character.defaultModel;
    const FMCostumeModels& costume = character.costume;
    if (costume.dry != -1)
        result = costume.dry;
    const FMMapRecord* map = outfitMapRecord(mapNumber);
    if (map == nullptr)
        return result;
    // The record's character variant is the map's outfit kind; only the player follows it.
    const int32_t kind = map->charaVariant;
    if (kind < 0 || kind > 2 || character.charaId != 0)
        return result;
    // Kinds 0 and 2 give fixed models whatever the costume or wetness. Kind 1 goes on to the wet
    // level.
    if (kind == 0)
        return 0;
    if (kind == 2)
        return 3;
    // Levels 3 and 4 are wet, 1 and 2 damp, 0 dry. Each stage falls back to its own stock model,
    // so at level 2 a costume without a damp model shows 4, not its dry model.
    const int32_t level = int8_t(UserDataFMap::getWetLevel());
    if (level >= 3)
        return costume.wet != -1 ? costume.wet : 5;
    if (level <= 0)
        return costume.dry != -1 ? costume.dry : 2;
    return costume.damp != -1 ? costume.damp : 4;
}

int32_t getFieldPartSetPart(int32_t mapNumber) {
    const FMMapRecord* map = outfitMapRecord(mapNumber);
    if (map == nullptr)
        return -1;
    switch (map->outfitParts) {
    case 0: return 5;
    case 1: return 6;
    case 2: return 7;
    default: return -1;
    }
}

void updatePlayerWetLevel(int32_t mapNumber, int32_t skyId) {
    const FMMapRecord* map = outfitMapRecord(mapNumber);
    if (map == nullptr)
        return;
    // Areas 3 to 11 leave the stored level as it is, neither wetting nor drying.
    const FMAreaRecord* area = FMDataInformation::getInstance()->getAreaInfo(mapNumber);
    if (area != nullptr && area->area >= 3 && area->area <= 11)
        return;
    // The level is widened to a signed int so that drying at 0 gives -1 and is clamped back to 0
    // instead of wrapping. One heavy rain update soaks from 0 to 4; drying then takes two updates
    // to reach damp and four to reach dry.
    int32_t level = int8_t(UserDataFMap::getWetLevel());
    // The record's sky flag marks a map without weather.
    const int32_t weather = skyId >= 0 ? skyId % 5 : -1;
    if (map->skyFlag != 0)
        level -= 1;
    else if (weather == kOutfitWeatherLightRain)
        level += 2;
    else if (weather == kOutfitWeatherHeavyRain)
        level += 4;
    else
        level -= 1;
    UserDataFMap::setWetLevel(uint8_t(std::clamp(level, 0, 4)));
}
