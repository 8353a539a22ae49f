// The field map the world stands on, for what needs only that and not the world: its number and
// the kind the world stored at its last map load (0 school, 1 off-campus, 3 the dungeon hub,
// 4..11 dungeon areas). The world hands in where they are read; -1 without it.
#pragma once

#include <cstdint>

#include "field/data/FMMapKinds.h"

int32_t getCurrentFieldMapId();
int32_t getCurrentFieldMapKind();

struct FMCurrentMapSource {
    int32_t (*mapId)() = nullptr;
    int32_t (*mapKind)() = nullptr;
};
void setCurrentFieldMapSource(const FMCurrentMapSource& source);
