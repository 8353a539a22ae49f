// The binding layer: conversion of script values to the parameters of bound game functions and
// of their results back to script values, and the native thunks that call a game function from
// the VM. A bound function is a plain function; a bound method is a plain function whose first
// parameter is the object the script calls it on (resolved from the instance, with its class
// checked). Conversions follow the script host's rules: ints take integers or floats (truncated
// toward zero), floats take both, bools take any value by the VM's truth test, strings any value
// by the VM's conversion, math types an instance of a bound math class holding at least as many
// bytes, FMChara an FMChara instance. A call with too few arguments or an argument of the wrong
// kind raises a script error and never reaches the game function.
#pragma once

#include <squirrel.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script/ScriptClasses.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

class FMBrainBase;
class FMICharacter;

namespace nspSQ {

inline constexpr const char* kErrorWrongArgument = "wrong argument type";
inline constexpr const char* kErrorTooFewArguments = "wrong number of parameters";
inline constexpr const char* kErrorResult = "cannot push the result";

// ---- script value -> parameter ----

template <class T>
struct ScriptArg;

template <>
struct ScriptArg<int32_t> {
    static bool get(HSQUIRRELVM v, SQInteger idx, int32_t& out);
};
template <>
struct ScriptArg<float> {
    static bool get(HSQUIRRELVM v, SQInteger idx, float& out);
};
template <>
struct ScriptArg<bool> {
    static bool get(HSQUIRRELVM v, SQInteger idx, bool& out);
};
template <>
struct ScriptArg<std::string> {
    static bool get(HSQUIRRELVM v, SQInteger idx, std::string& out);
};
template <>
struct ScriptArg<Vector3> {
    static bool get(HSQUIRRELVM v, SQInteger idx, Vector3& out);
};
template <>
struct ScriptArg<Vector4> {
    static bool get(HSQUIRRELVM v, SQInteger idx, Vector4& out);
};
template <>
struct ScriptArg<Matrix4> {
    static bool get(HSQUIRRELVM v, SQInteger idx, Matrix4& out);
};
// The live character of an FMChara instance; null when it refers to none or its character is gone.
template <>
struct ScriptArg<FMICharacter*> {
    static bool get(HSQUIRRELVM v, SQInteger idx, FMICharacter*& out);
};

// ---- result -> script value ----

template <class T>
struct ScriptResult;

template <>
struct ScriptResult<int32_t> {
    static bool push(HSQUIRRELVM v, int32_t value);
};
template <>
struct ScriptResult<float> {
    static bool push(HSQUIRRELVM v, float value);
};
template <>
struct ScriptResult<bool> {
    static bool push(HSQUIRRELVM v, bool value);
};
// Math results become new instances owning a copy.
template <>
struct ScriptResult<Vector3> {
    static bool push(HSQUIRRELVM v, const Vector3& value);
};
template <>
struct ScriptResult<Vector4> {
    static bool push(HSQUIRRELVM v, const Vector4& value);
};
template <>
struct ScriptResult<Matrix4> {
    static bool push(HSQUIRRELVM v, const Matrix4& value);
};
// A new FMChara instance referring to the character (to none for null).
template <>
struct ScriptResult<FMICharacter*> {
    static bool push(HSQUIRRELVM v, FMICharacter* value);
};

// ---- the object a method is called on ----

template <class T>
struct ScriptSelf;

// Each get answers null after raising the script error that says why.
template <>
struct ScriptSelf<Vector3> {
    static Vector3* get(HSQUIRRELVM v);
};
template <>
struct ScriptSelf<Vector4> {
    static Vector4* get(HSQUIRRELVM v);
};
template <>
struct ScriptSelf<Matrix4> {
    static Matrix4* get(HSQUIRRELVM v);
};
template <>
struct ScriptSelf<FMICharacter> {
    static FMICharacter* get(HSQUIRRELVM v);
};
// The brain of the FMChara instance's character.
template <>
struct ScriptSelf<FMBrainBase> {
    static FMBrainBase* get(HSQUIRRELVM v);
};

// ---- thunks ----

namespace detail {

template <class T>
using Stored = std::remove_cvref_t<T>;

// Converts the arguments from stack index first on and calls call with them.
template <class R, class... A, class Call, size_t... I>
SQInteger convertAndCall(HSQUIRRELVM v, SQInteger first, Call&& call, std::index_sequence<I...>) {
    if (sq_gettop(v) < first + SQInteger(sizeof...(A)) - 1)
        return sq_throwerror(v, kErrorTooFewArguments);
    std::tuple<Stored<A>...> args{};
    if (!(ScriptArg<Stored<A>>::get(v, first + SQInteger(I), std::get<I>(args)) && ...))
        return sq_throwerror(v, kErrorWrongArgument);
    if constexpr (std::is_void_v<R>) {
        call(std::get<I>(args)...);
        return 0;
    } else {
        return ScriptResult<Stored<R>>::push(v, call(std::get<I>(args)...)) ? 1 : sq_throwerror(v, kErrorResult);
    }
}

template <class F>
struct Thunk;

template <class R, class... A>
struct Thunk<R (*)(A...)> {
    // Global functions ignore 'this' (index 1); their arguments start at index 2.
    template <auto Fn>
    static SQInteger function(HSQUIRRELVM v) {
        return convertAndCall<R, A...>(v, 2, [](auto&... a) { return Fn(a...); }, std::index_sequence_for<A...>{});
    }
};

template <class F>
struct MethodThunk;

template <class R, class Self, class... A>
struct MethodThunk<R (*)(Self&, A...)> {
    template <auto Fn>
    static SQInteger method(HSQUIRRELVM v) {
        Self* self = ScriptSelf<Self>::get(v);
        if (self == nullptr)
            return SQ_ERROR;
        return convertAndCall<R, A...>(v, 2, [self](auto&... a) { return Fn(*self, a...); },
                                       std::index_sequence_for<A...>{});
    }
};

} // namespace detail

// Adds a function to the table (or class) on top of the stack.
template <auto Fn>
void bindFunction(HSQUIRRELVM v, const char* name) {
    addNativeSlot(v, name, &detail::Thunk<decltype(Fn)>::template function<Fn>);
}

// Adds a method to the class on top of the stack.
template <auto Fn>
void bindMethod(HSQUIRRELVM v, const char* name) {
    addNativeSlot(v, name, &detail::MethodThunk<decltype(Fn)>::template method<Fn>);
}

} // namespace nspSQ
