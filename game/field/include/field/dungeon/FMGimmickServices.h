// What the dungeon and encounter states ask of the gimmick manager: where a gimmick stands, and
// the loading of a whole dungeon run's gimmicks. The gimmick side installs the answers; without
// them a gimmick is never found and a run loads no gimmicks.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

struct FMDungeonSetup;
struct FMMapEntry;

struct FMGimmickServices {
    // The gimmick's position (field units) and its rotation about y (degrees); false when the
    // current map has no gimmick of that index.
    bool (*findGimmickPlace)(int32_t gimmickIndex, Vector3& position, float& yawDegrees) = nullptr;
    // The gimmick's parameter place (its values 2, 3 and 4 in whole units x 100) and its value 1
    // as degrees; false when not found.
    bool (*findGimmickParameterPlace)(int32_t gimmickIndex, Vector3& position, float& yawDegrees) = nullptr;
    // Destroys every gimmick, then creates the gimmicks of every floor of the run; fills the
    // start's angle and position from the start floor's start place.
    void (*loadDungeonGimmicks)(const FMDungeonSetup& setup, FMMapEntry* start) = nullptr;
};

void setFieldGimmickServices(const FMGimmickServices& services);
const FMGimmickServices& fieldGimmickServices();
