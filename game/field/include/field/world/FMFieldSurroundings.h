// What the field characters ask of the map around them that the field world, its sky, its water,
// its terrain and its gimmicks answer: the world's kind, the water surface, the terrain height,
// the ground areas gimmicks lay down, the weather and the path-map area under a point. The world
// installs its answers while a map is loaded; until then (and in tools) the neutral answers hold:
// no world, no water, no terrain, no ground areas, no rain, no area.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class FMFieldSurroundings {
public:
    virtual ~FMFieldSurroundings() = default;

    // The current world's kind; -1 without a world.
    virtual int32_t getWorldKind() const { return -1; }
    // The height of the water surface above or below (x, z); false where there is no water.
    virtual bool getWaterHeight(const Vector3& position, float& height) const { return false; }
    // The footstep sound of the first ground area that holds the position within radius; -1 none.
    virtual int32_t findGroundAreaSound(const Vector3& position, float radius) const { return -1; }
    // The map the sky manager shows (-1 none), its weather (the sky's weather, -1 none) and
    // whether rain is falling now.
    virtual int32_t getSkyMapNumber() const { return -1; }
    virtual int32_t getSkyWeather() const { return -1; }
    virtual bool isRainFalling() const { return false; }
    // The stage's terrain height and normal at (x, z); false where the height field does not reach.
    virtual bool getTerrainHeight(float x, float z, float& height, Vector3& normal) const { return false; }
    // The path-map area under the position; null off the path map or without one.
    virtual const void* findPathArea(const Vector3& position) const { return nullptr; }

    // The installed answers (never null: the neutral ones when none is installed). Setting null
    // goes back to the neutral answers; the caller keeps ownership.
    static const FMFieldSurroundings& get();
    static void set(const FMFieldSurroundings* surroundings);
};
