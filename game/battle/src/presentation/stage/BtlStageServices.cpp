// The field's look-ups for the battle stage.
#include "battle/presentation/stage/BtlStageServices.h"

namespace btlstage {

namespace {

// Forwards the battle stage's look-ups to three function pointers that install sets together.
// Until install has run, or where it was given null, the look-ups answer null, or -1 for the area
// kind, so callers must handle those answers.
MapNameFunction g_mapName = nullptr;
SkyEffectsFunction g_skyEffects = nullptr;
CurrentAreaKindFunction g_currentAreaKind = nullptr;

} // namespace

void install(MapNameFunction mapName, SkyEffectsFunction skyEffects, CurrentAreaKindFunction currentAreaKind) {
    g_mapName = mapName;
    g_skyEffects = skyEffects;
    g_currentAreaKind = currentAreaKind;
}

const char* mapName(int32_t mapNo) { return g_mapName != nullptr ? g_mapName(mapNo) : nullptr; }

std::unique_ptr<SkyEffects> loadSkyEffects(int32_t mapNo) {
    return g_skyEffects != nullptr ? g_skyEffects(mapNo) : nullptr;
}

int32_t currentAreaKind() { return g_currentAreaKind != nullptr ? g_currentAreaKind() : -1; }

} // namespace btlstage
