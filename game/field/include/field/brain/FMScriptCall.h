// The field's way into the script host, which sits above the field: the host installs its calls,
// and the field's brains and states run the game's scripts and call its script functions by name
// through them. Without a host (it is not up, or a tool runs the field alone) every call answers
// kScriptCallMissing and nothing runs.
//
// Brains think on the world's job workers; the script machine is one, so every call here holds
// one lock for its whole run, and a brain's character is the scripts' active character only
// while its own script runs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

// What the script core answers for a function or script it does not have.
inline constexpr int32_t kScriptCallMissing = 3;

struct FMScriptHost {
    // A function of the root table with integer arguments: 0 it ran, 2 it failed, 3 missing.
    int32_t (*callFunction)(const char* name, std::span<const int32_t> arguments) = nullptr;
    // A cached script's body, run once: 0 it ran, 2 it failed, 3 not cached.
    int32_t (*runScript)(const char* name) = nullptr;
    // Loads a script into the cache: 0 loaded or already cached.
    int32_t (*loadScript)(const char* name) = nullptr;
    // Drops the cached scripts not loaded to stay (the field's own) and collects the machine's
    // garbage.
    void (*releaseTransient)() = nullptr;
};

// An empty host removes the calls.
void setFieldScriptHost(const FMScriptHost& host);

int32_t callFieldScript(const char* name, std::span<const int32_t> arguments);
inline int32_t callFieldScript(const char* name, std::initializer_list<int32_t> arguments) {
    return callFieldScript(name, std::span<const int32_t>(arguments.begin(), arguments.size()));
}
// Runs the script with a character's active-script flag raised, so that the character is the
// scripts' active character while it runs; the flag is put back afterwards.
int32_t runFieldScriptFor(bool& activeScript, const char* name);
int32_t loadFieldScript(const char* name);
// The field is over: the scripts its characters loaded go.
void releaseFieldTransientScripts();
