// The class FMChara: the scripts' handle on one field character. Instances come from getPlayer
// and getActiveChara; calling the class makes one that refers to no character. An instance keeps
// the character's serial, so a method called after the character is gone (or on an instance that
// refers to none) raises a script error; methods that forward to the brain raise one as well when
// the character has no brain.
#pragma once

#include <squirrel.h>

namespace nspSQ {

// Adds the class to the table on top of the stack.
void registerFieldChara(HSQUIRRELVM v);

} // namespace nspSQ
