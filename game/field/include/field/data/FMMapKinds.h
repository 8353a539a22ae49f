// A field map's kind, read from the field-map information alone (no world needed): 0 school,
// 1 off-campus, 3 the dungeon hub, 4..11 dungeon areas.
#pragma once

#include <cstdint>

// A map's kind from the field-map information; -1 outside 0..367 or without a record.
int32_t getFieldMapKind(int32_t map);
bool isSchoolLifeMap(int32_t map);
bool isSchoolMap(int32_t map);
bool isOffCampusMap(int32_t map);
bool isDungeonMap(int32_t map);
