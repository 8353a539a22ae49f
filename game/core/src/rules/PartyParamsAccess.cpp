/*
 * Holds one replaceable access pointer and falls back to a static default object while it is null.
 */
#include "core/rules/PartyParamsAccess.h"

namespace {
PartyParamsAccess g_none;
PartyParamsAccess* g_access = nullptr;
} // namespace

// Only the pointer is stored, so the object must outlive its use here; passing null brings the
// default back.
void setPartyParamsAccess(PartyParamsAccess* access) { g_access = access; }
PartyParamsAccess& getPartyParamsAccess() { return g_access != nullptr ? *g_access : g_none; }
