// The installed field surroundings, neutral until the world installs its own.
#include "field/world/FMFieldSurroundings.h"

namespace {

const FMFieldSurroundings g_neutralSurroundings;
const FMFieldSurroundings* g_surroundings = &g_neutralSurroundings;

} // namespace

const FMFieldSurroundings& FMFieldSurroundings::get() { return *g_surroundings; }

void FMFieldSurroundings::set(const FMFieldSurroundings* surroundings) {
    g_surroundings = surroundings != nullptr ? surroundings : &g_neutralSurroundings;
}
