// Stores the NPC cache file among the demo tables. The bytes are the game's own encoding of the
// tables (FMDataNpcXml::encodeCache), the same the game's cache build writes.
#pragma once

#include <cstdint>
#include <map>

#include "TableFiles.h"
#include "field/data/FMDataNpcTables.h"

// Stores the cache of these sets under its game path (once per language folder of the sink);
// false when the sets cannot be encoded or the sink cannot store them.
bool writeNpcCache(TableSink& sink, const FMDataNpcTables& mission, const std::map<int32_t, FMDataNpcTables>& maps);
