// The current field map's number and kind, answered by the source the world hands in.
#include "field/world/FMCurrentMap.h"

namespace {

FMCurrentMapSource g_source;

} // namespace

int32_t getCurrentFieldMapId() { return g_source.mapId != nullptr ? g_source.mapId() : -1; }

int32_t getCurrentFieldMapKind() { return g_source.mapKind != nullptr ? g_source.mapKind() : -1; }

void setCurrentFieldMapSource(const FMCurrentMapSource& source) { g_source = source; }
