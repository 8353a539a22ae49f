// Conversions between script values and bound parameters and results.
#include "script/ScriptBinding.h"

#include <cstring>

#include "field/brain/FMBrainBase.h"
#include "field/character/FMICharacter.h"

namespace nspSQ {

namespace {

// A self getter raises one of these and answers null; the method thunk then returns SQ_ERROR
// without raising another error, so the script sees this text.
constexpr const char* kErrorWrongInstance = "the method was called on an instance of another class";
constexpr const char* kErrorNoCharacter = "the FMChara refers to no living character";
constexpr const char* kErrorNoBrain = "the character has no brain";

// Integers convert exactly; floats truncate toward zero and must fit the 32-bit range.
bool toInteger(HSQUIRRELVM v, SQInteger idx, int32_t& out) {
    switch (sq_gettype(v, idx)) {
    case OT_INTEGER: {
        SQInteger value = 0;
        sq_getinteger(v, idx, &value);
        out = int32_t(value);
        return true;
    }
    case OT_FLOAT: {
        SQFloat value = 0.0f;
        sq_getfloat(v, idx, &value);
        // The limits are floats next to the int32_t range: -2147483648.0 passes, while
        // -2147483904.0, the next float below it, and 2147483648.0 do not. NaN fails both
        // comparisons and is refused as well. The test must precede the cast, which is undefined
        // for values out of range. Within it, -2.7 becomes -2.
        if (!(value > -2147483904.0f && value < 2147483648.0f))
            return false;
        out = int32_t(value);
        return true;
    }
    default:
        return false;
    }
}

// Copies the first sizeof(T) bytes of a bound math instance holding at least that many.
template <class T>
bool copyMathInstance(HSQUIRRELVM v, SQInteger idx, T& out) {
    ScriptClassId id;
    SQUserPointer pointer = getScriptInstancePointer(v, idx, id);
    // Size decides here, not class. An FMChara owns 0 bytes and is refused, which matters because
    // its pointer is a serial and must not reach memcpy.
    if (pointer == nullptr || getScriptClassObjectSize(id) < sizeof(T))
        return false;
    std::memcpy(static_cast<void*>(&out), pointer, sizeof(T));
    return true;
}

template <class T>
bool pushMathCopy(HSQUIRRELVM v, ScriptClassId id, const T& value) {
    // The new instance takes ownership of this block, so it has to come from allocateScriptObject,
    // and id must name the class whose object is a T.
    void* object = allocateScriptObject(id);
    if (object == nullptr)
        return false;
    std::memcpy(object, static_cast<const void*>(&value), sizeof(T));
    return pushScriptInstance(v, id, object);
}

// Unlike an argument, the object at index 1 must be of exactly the wanted class. The result points
// at the instance's own object, not a copy, so what a method writes there stays visible to the
// script.
template <class T>
T* mathSelf(HSQUIRRELVM v, ScriptClassId wanted) {
    ScriptClassId id;
    SQUserPointer pointer = getScriptInstancePointer(v, 1, id);
    if (pointer == nullptr || id != wanted) {
        sq_throwerror(v, kErrorWrongInstance);
        return nullptr;
    }
    return static_cast<T*>(pointer);
}

// The user pointer of an FMChara is a number in pointer form and is never dereferenced.
uint32_t serialOf(SQUserPointer pointer) { return uint32_t(reinterpret_cast<uintptr_t>(pointer)); }

} // namespace

bool ScriptArg<int32_t>::get(HSQUIRRELVM v, SQInteger idx, int32_t& out) { return toInteger(v, idx, out); }

bool ScriptArg<float>::get(HSQUIRRELVM v, SQInteger idx, float& out) {
    switch (sq_gettype(v, idx)) {
    case OT_INTEGER: {
        SQInteger value = 0;
        sq_getinteger(v, idx, &value);
        // Integers beyond 24 bits may round: 16777217 becomes 16777216.
        out = float(value);
        return true;
    }
    case OT_FLOAT:
        return SQ_SUCCEEDED(sq_getfloat(v, idx, &out));
    default:
        return false;
    }
}

// No value is refused: 0, 0.0 and null give false, and an empty string gives true.
bool ScriptArg<bool>::get(HSQUIRRELVM v, SQInteger idx, bool& out) {
    SQBool value = SQFalse;
    sq_tobool(v, idx, &value);
    out = value != SQFalse;
    return true;
}

bool ScriptArg<std::string>::get(HSQUIRRELVM v, SQInteger idx, std::string& out) {
    sq_tostring(v, idx);
    const SQChar* text = nullptr;
    const bool ok = SQ_SUCCEEDED(sq_getstring(v, -1, &text)) && text != nullptr;
    // text points into the string that sq_tostring pushed, so it is copied before the pop. Passing
    // the length keeps zero bytes inside the string.
    if (ok)
        out.assign(text, size_t(sq_getsize(v, -1)));
    sq_poptop(v);
    return ok;
}

// The fourth float of a Vector3 stays 0 whatever instance it was copied from.
bool ScriptArg<Vector3>::get(HSQUIRRELVM v, SQInteger idx, Vector3& out) {
    if (!copyMathInstance(v, idx, out))
        return false;
    out[3] = 0.0f;
    return true;
}
bool ScriptArg<Vector4>::get(HSQUIRRELVM v, SQInteger idx, Vector4& out) { return copyMathInstance(v, idx, out); }
bool ScriptArg<Matrix4>::get(HSQUIRRELVM v, SQInteger idx, Matrix4& out) { return copyMathInstance(v, idx, out); }

bool ScriptArg<FMICharacter*>::get(HSQUIRRELVM v, SQInteger idx, FMICharacter*& out) {
    ScriptClassId id;
    // The class is asked for separately because an instance with serial 0 has a null user pointer,
    // which getScriptInstancePointer could not tell from a value of no bound class.
    if (!getScriptInstanceClass(v, idx, id) || id != SCRIPT_CLASS_FMCHARA)
        return false;
    SQUserPointer pointer = nullptr;
    sq_getinstanceup(v, idx, &pointer, nullptr);
    // A missing character still counts as a converted argument, so a bound function with an
    // FMICharacter* parameter must expect null. As the object of a method call, the same instance
    // raises an error instead.
    out = FMICharacter::findBySerial(serialOf(pointer));
    return true;
}

bool ScriptResult<int32_t>::push(HSQUIRRELVM v, int32_t value) {
    sq_pushinteger(v, value);
    return true;
}

bool ScriptResult<float>::push(HSQUIRRELVM v, float value) {
    sq_pushfloat(v, value);
    return true;
}

bool ScriptResult<bool>::push(HSQUIRRELVM v, bool value) {
    sq_pushbool(v, value ? SQTrue : SQFalse);
    return true;
}

bool ScriptResult<Vector3>::push(HSQUIRRELVM v, const Vector3& value) {
    return pushMathCopy(v, SCRIPT_CLASS_VECTOR3, value);
}
bool ScriptResult<Vector4>::push(HSQUIRRELVM v, const Vector4& value) {
    return pushMathCopy(v, SCRIPT_CLASS_VECTOR4, value);
}
bool ScriptResult<Matrix4>::push(HSQUIRRELVM v, const Matrix4& value) {
    return pushMathCopy(v, SCRIPT_CLASS_MATRIX4, value);
}

bool ScriptResult<FMICharacter*>::push(HSQUIRRELVM v, FMICharacter* value) {
    // The serial itself travels in the pointer: 7 is stored as pointer value 7, and serialOf gives
    // 7 back. The handle owns nothing, so it may outlive the character; each later use looks the
    // serial up again.
    const uintptr_t serial = value != nullptr ? value->getSerial() : 0;
    return pushScriptInstance(v, SCRIPT_CLASS_FMCHARA, reinterpret_cast<SQUserPointer>(serial));
}

Vector3* ScriptSelf<Vector3>::get(HSQUIRRELVM v) { return mathSelf<Vector3>(v, SCRIPT_CLASS_VECTOR3); }
Vector4* ScriptSelf<Vector4>::get(HSQUIRRELVM v) { return mathSelf<Vector4>(v, SCRIPT_CLASS_VECTOR4); }
Matrix4* ScriptSelf<Matrix4>::get(HSQUIRRELVM v) { return mathSelf<Matrix4>(v, SCRIPT_CLASS_MATRIX4); }

FMICharacter* ScriptSelf<FMICharacter>::get(HSQUIRRELVM v) {
    ScriptClassId id;
    if (!getScriptInstanceClass(v, 1, id) || id != SCRIPT_CLASS_FMCHARA) {
        sq_throwerror(v, kErrorWrongInstance);
        return nullptr;
    }
    SQUserPointer pointer = nullptr;
    sq_getinstanceup(v, 1, &pointer, nullptr);
    FMICharacter* character = FMICharacter::findBySerial(serialOf(pointer));
    if (character == nullptr)
        sq_throwerror(v, kErrorNoCharacter);
    return character;
}

FMBrainBase* ScriptSelf<FMBrainBase>::get(HSQUIRRELVM v) {
    FMICharacter* character = ScriptSelf<FMICharacter>::get(v);
    // The first getter has already raised its error, so returning here keeps that message from
    // being replaced by the one about the brain.
    if (character == nullptr)
        return nullptr;
    FMBrainBase* brain = character->getBrain();
    if (brain == nullptr)
        sq_throwerror(v, kErrorNoBrain);
    return brain;
}

} // namespace nspSQ
