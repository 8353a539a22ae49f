// The 25 plain functions of the table "SQ": importing scripts, finding the player and the acting
// character, reading save values, random numbers, directions, and building and running event
// macros through the program macro buffer.
#pragma once

#include <squirrel.h>

#include <cstdint>

#include "vxgl/math/Vector.h"

class GameModeManager;

namespace nspSQ {

// Adds the functions to the table on top of the stack.
void registerGlobalFunctions(HSQUIRRELVM v);

// ---- what the functions compute, for the host's other users ----
// Heading from one point to another in radians: atan2(dx, dz); 0 when dx and dz are both 0.
float getDirY(const Vector3& from, const Vector3& to);
// (pitch, heading, 0) looking from one point to another.
Vector3 getDirAll(const Vector3& from, const Vector3& to);
// The manager the macro functions hand their events to: the field-map mode's, else the current one.
GameModeManager* getMacroGameModeManager();

} // namespace nspSQ
