// The math classes scripts compute with: Vector3 (getX, getY, getZ, equal), Vector4 (getX, getY,
// getZ, equal) and Matrix4 (equal). A new instance starts zeroed; equal copies its argument into
// the instance and answers a new instance holding the same value.
#pragma once

#include <squirrel.h>

namespace nspSQ {

// Adds the three classes to the table on top of the stack.
void registerMathTypes(HSQUIRRELVM v);

} // namespace nspSQ
