// What the battle stage reads from the field's data: the name of a field map (its information
// record's name, which names the stage's files) and the map's sky effects. The field installs
// these when it starts; until then, and in a battle built without a field, no map has a name or
// sky effects.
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

void install(MapNameFunction mapName, SkyEffectsFunction skyEffects);
const char* mapName(int32_t mapNo);
std::unique_ptr<SkyEffects> loadSkyEffects(int32_t mapNo);

} // namespace btlstage
