// The classes the script host binds and their registrations per VM. A bound class is a VM class
// whose instances carry one game object: the math classes own a copy allocated from the game
// heap; FMChara instances carry the serial of a field character (0: none) and own nothing.
#pragma once

#include <squirrel.h>

#include <cstddef>
#include <cstdint>

namespace nspSQ {

enum ScriptClassId : int32_t {
    SCRIPT_CLASS_VECTOR3 = 0,
    SCRIPT_CLASS_VECTOR4,
    SCRIPT_CLASS_MATRIX4,
    SCRIPT_CLASS_FMCHARA,
    SCRIPT_CLASS_COUNT,
};

// Name scripts see, and bytes of the owned game object (0 for classes that own none).
const char* getScriptClassName(ScriptClassId id);
size_t getScriptClassObjectSize(ScriptClassId id);

// The class an instance on the stack belongs to; false for anything that is no instance of a
// bound class.
bool getScriptInstanceClass(HSQUIRRELVM v, SQInteger idx, ScriptClassId& id);
// The instance's user pointer when it belongs to a bound class; null otherwise.
SQUserPointer getScriptInstancePointer(HSQUIRRELVM v, SQInteger idx, ScriptClassId& id);

// Creates the class with its standard slots (constructor, the member tables and metamethods,
// weakref) and keeps it as the VM's registration; the new class is left on the stack so the
// caller can add methods and store it. False when the VM refused.
bool beginScriptClass(HSQUIRRELVM v, ScriptClassId id);
// Pushes a new instance of the VM's registered class holding the pointer (a math class takes
// ownership of an object allocated with allocateScriptObject). False when the class is not
// registered in this VM.
bool pushScriptInstance(HSQUIRRELVM v, ScriptClassId id, SQUserPointer pointer);
// Adds a native function under the name to the table or class on top of the stack.
void addNativeSlot(HSQUIRRELVM v, const char* name, SQFUNCTION function);
// Game-heap block for a math class's object.
void* allocateScriptObject(ScriptClassId id);
// Drops the registrations of one VM (the script core's close).
void discardScriptClassRegistrations(HSQUIRRELVM v);

} // namespace nspSQ
