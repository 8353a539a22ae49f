// The field's way into the script host, which sits above the field: the host installs a caller,
// and the field's brains and states call the game's script functions by name through it. Without
// a caller (the host is not up, or a tool runs the field alone) every call answers
// kScriptCallMissing and nothing runs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

// What ScriptCore::callFunction answers when the function or its script does not exist.
inline constexpr int32_t kScriptCallMissing = 3;

using FMScriptCaller = int32_t (*)(const char* name, std::span<const int32_t> arguments);
// Null removes the caller.
void setFieldScriptCaller(FMScriptCaller caller);
// The function's answer, or kScriptCallMissing without a caller or a name.
int32_t callFieldScript(const char* name, std::span<const int32_t> arguments);
inline int32_t callFieldScript(const char* name, std::initializer_list<int32_t> arguments) {
    return callFieldScript(name, std::span<const int32_t>(arguments.begin(), arguments.size()));
}
