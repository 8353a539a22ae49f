// What the dungeon and encounter states ask of the gimmick manager: where a gimmick stands, and
// the loading of a whole dungeon run's gimmicks. By default the answers come from the field's
// gimmick manager; tests install their own.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Vector.h"

struct FMDungeonSetup;
struct FMMapEntry;

struct FMGimmickServices {
    // The gimmick's position (field units) and its rotation about y; false when the current map
    // has no gimmick of that index.
    bool (*findGimmickPlace)(int32_t gimmickIndex, Vector3& position, float& yawDegrees) = nullptr;
    // The gimmick's parameter place (its values 2, 3 and 4 in whole units x 100) and its value 1
    // as degrees; false when not found.
    bool (*findGimmickParameterPlace)(int32_t gimmickIndex, Vector3& position, float& yawDegrees) = nullptr;
    // Replaces every gimmick by those of every floor of the run; fills the start's angle and
    // position from the start floor's start place. False, with nothing changed, for refused data.
    bool (*loadDungeonGimmicks)(const FMDungeonSetup& setup, FMMapEntry* start, std::string* error) = nullptr;
};

// The services of the field's gimmick manager.
FMGimmickServices defaultFieldGimmickServices();
void setFieldGimmickServices(const FMGimmickServices& services);
const FMGimmickServices& fieldGimmickServices();
