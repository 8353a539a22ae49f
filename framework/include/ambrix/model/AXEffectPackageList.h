// The effect package list: which package (a framework container of effect files) holds each effect
// number and at which position, the packages' reference-counted loading, the four resident packages
// and the making of a playable engine effect from an effect number. One process-wide registry,
// made by the application's resource loading from "Saves/effect/eff_pack_list.xml" and released at
// shut-down; game thread only.
//
// Package layout: with n entries, entries 0 .. n-3 are effect files, entry n-2 is the shared data
// every effect of the package is built with, entry n-1 the mesh set attached to created effects.
#pragma once

#include <cstdint>

namespace vxgl {
class CEffectObject;
}

namespace ambrix {

inline constexpr const char* kEffectPackageListPath = "Saves/effect/eff_pack_list.xml";

struct EffectPackageInfo {
    bool listed = false;
    bool loaded = false;
    int32_t refCount = 0;
};

// Packages 0, 1, 100 and 200 stay loaded.
bool isResidentEffectPackage(int32_t package);

// Reads the list (under "ROOT:") and loads every resident package, waiting for each. False when the
// file cannot be read (the maps then exist and are empty) or memory runs out.
bool loadEffectPackageList(const char* path);
// Reads a list held in memory into the maps without loading any package.
bool parseEffectPackageList(const void* data, uint64_t length);
void releaseEffectPackageList();
// Takes a reference on the package, requesting its container on the first; waits for it unless
// noWait. Answers the new count, or 0 for an unlisted package or a list that is not loaded.
int32_t loadEffectPackage(int32_t package, bool noWait);
// True when the package's container is loaded and settled; otherwise starts loading a package
// that was never requested (taking a reference) and answers false.
bool requestEffectPackage(int32_t package);
// Drops a reference; at 0 (or at once when forced) the container is released and the count is 0.
void unloadEffectPackage(int32_t package, bool force);
void unloadAllEffectPackages();
void unloadNonResidentEffectPackages();
void loadAllEffectPackages();
// Empties both maps without releasing anything.
void clearEffectPackageList();
bool isEffectPackageLoaded(int32_t package);
EffectPackageInfo getEffectPackageInfo(int32_t package);

// A new engine effect for the effect number (loading its package when needed), or null.
vxgl::CEffectObject* createEngineEffect(int32_t effect);
// Stops and detaches every emitter, drops the reference and nulls the pointer.
void destroyEngineEffect(vxgl::CEffectObject*& effect);
// The effect number (the first three characters of the entry's name) of the first effect entry of
// a loaded package whose name contains the text; -1 when none does.
int32_t findEffectNumberByName(const char* text);
int32_t getHighestEffectNumber();
bool isEffectNumberListed(int32_t effect);
// The name of the effect's entry in its loaded package; null when unlisted, not loaded or out of
// the package's effect entries.
const char* getEffectEntryName(int32_t effect);

} // namespace ambrix
