// The named integers scripts compile against: event-command codes, motions, characters, brain
// modes, curves, camera kinds, position and offset kinds, post effects, contrasts, sound ids,
// emotion icons, facial motions and time-effect targets. Each value must equal the id of the
// subsystem that owns it; the table is fixed here.
#pragma once

#include <squirrel.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace nspSQ {

struct ScriptConstant {
    const char* name;
    int32_t value;
};

// The 582 constants in the order they are entered.
std::span<const ScriptConstant> getScriptConstants();
// Enters every constant into the VM's constant table; scripts compiled afterwards see them.
void registerScriptConstants(HSQUIRRELVM v);

} // namespace nspSQ
