// The writer of the NPC cache file: the mission set, then every map's set in ascending map id,
// each as one block of choices, markers, people, messages and appearance entries. Ids of the NPC
// tag tables, field maps and a message's quest are written as tag names (an id outside its table
// as the table's "_NONE" name); every other id as its raw index. The bound flag is not written.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "TableFiles.h"
#include "field/data/FMDataNpcTables.h"

class FMDataNpcXml;

// The whole file's bytes.
std::string encodeNpcCache(const FMDataNpcTables& mission, const std::map<int32_t, FMDataNpcTables>& maps);
// One block.
void encodeNpcTables(const FMDataNpcTables& tables, std::string& out);
// Stores the cache of the tables in memory under its game path (once per language folder of the
// sink); false when the sink cannot store it.
bool writeNpcCache(TableSink& sink, const FMDataNpcXml& tables);
