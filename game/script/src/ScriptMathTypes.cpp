// Script math classes.
#include "script/ScriptMathTypes.h"

#include "script/ScriptBinding.h"

namespace nspSQ {

namespace {

template <class T>
float getX(T& self) {
    return self[0];
}
template <class T>
float getY(T& self) {
    return self[1];
}
template <class T>
float getZ(T& self) {
    return self[2];
}
template <class T>
T equal(T& self, const T& value) {
    self = value;
    return self;
}

template <class T>
void registerVectorClass(HSQUIRRELVM v, ScriptClassId id) {
    // The class name is pushed first because sq_newslot takes the key below the value. At that
    // call -3 is the table under both, so the caller must have the target table on top of the
    // stack.
    sq_pushstring(v, getScriptClassName(id), -1);
    beginScriptClass(v, id);
    bindMethod<&getX<T>>(v, "getX");
    bindMethod<&getY<T>>(v, "getY");
    bindMethod<&getZ<T>>(v, "getZ");
    bindMethod<&equal<T>>(v, "equal");
    sq_newslot(v, -3, SQFalse);
}

} // namespace

void registerMathTypes(HSQUIRRELVM v) {
    registerVectorClass<Vector3>(v, SCRIPT_CLASS_VECTOR3);
    registerVectorClass<Vector4>(v, SCRIPT_CLASS_VECTOR4);
    sq_pushstring(v, getScriptClassName(SCRIPT_CLASS_MATRIX4), -1);
    beginScriptClass(v, SCRIPT_CLASS_MATRIX4);
    bindMethod<&equal<Matrix4>>(v, "equal");
    sq_newslot(v, -3, SQFalse);
}

} // namespace nspSQ
