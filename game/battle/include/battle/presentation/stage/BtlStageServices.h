// What the battle stage reads from the field's data: the name of a field map (its information
// record's name, which names the stage's files), the map's sky effects and the area kind of the
// field map the player is on. The field installs these when it starts; until then, and in a
// battle built without a field, no map has a name or sky effects and there is no current area.
#pragma once

#include <cstdint>
#include <memory>

class EffectManager;

namespace btlstage {

// The placed sky effects of one map.
class SkyEffects {
public:
    virtual ~SkyEffects() = default;
    // Stops what earlier starts showed and creates every effect of the map.
    virtual void start(EffectManager* effects) = 0;
    virtual void stop(EffectManager* effects) = 0;
};

// The map's name; null for a map without an information record.
using MapNameFunction = const char* (*)(int32_t mapNo);
// The map's sky effects; null for a map without them.
using SkyEffectsFunction = std::unique_ptr<SkyEffects> (*)(int32_t mapNo);

// The area kind of the current field map; -1 without one.
using CurrentAreaKindFunction = int32_t (*)();

void install(MapNameFunction mapName, SkyEffectsFunction skyEffects, CurrentAreaKindFunction currentAreaKind = nullptr);
const char* mapName(int32_t mapNo);
std::unique_ptr<SkyEffects> loadSkyEffects(int32_t mapNo);
int32_t currentAreaKind();

} // namespace btlstage
