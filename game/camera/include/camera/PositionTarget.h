// Target references: an object kind, an id and a point index naming a position in the world (a
// character's point, the camera's eye or target, a program position). The objects are not known
// here: the game installs the resolver that asks its executors; until one is installed, and for
// objects nobody answers, a reference resolves to the origin.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

enum ObjType : int32_t {
    OBJ_TYPE_WORLD = 0,
    OBJ_TYPE_CHARA = 1,
    OBJ_TYPE_CAMERA = 2,
    OBJ_TYPE_FIELDMAP_CHARA = 3,
    OBJ_TYPE_FIELDMAP_GIMMICK = 4,
    OBJ_TYPE_CHARA_SELF = 5,
    OBJ_TYPE_PROGRAM_POS = 6,
    OBJ_TYPE_FIELDMAP_CHARA_ID = 7,
};

// Answers true with the position (and, when rotationOut is given and the object has one, its
// rotation in radians) of the object; false when it does not know the object.
using TargetPositionResolver = bool (*)(int32_t kind, int32_t id, int32_t subIndex, Vector3* position,
                                        Vector3* rotationOut);
// Null removes the resolver.
void setTargetPositionResolver(TargetPositionResolver resolver);

// The object's position, the zero vector when it cannot be found (always for OBJ_TYPE_WORLD);
// rotationOut is left as it was unless the object has a rotation.
Vector3 resolveTargetPosition(int32_t kind, int32_t id, int32_t subIndex, Vector3* rotationOut);
