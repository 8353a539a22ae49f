// Writers of the NPC tables' XML sources (five encoded documents per folder: choices, markers,
// people, messages, appearance entries) from tables in memory.
// Tags are written without their prefix, field maps whole; text ids are left out (they are
// named by the text table, which the writer does not hold).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "TableFiles.h"
#include "field/data/FMDataNpcTables.h"

class FMDataNpcXml;

bool writeNpcSources(TableSink& sink, const char* folder, const FMDataNpcTables& tables);
// The mission folder and every map folder of the table owner that maps holds a set for.
bool writeAllNpcSources(TableSink& sink, const FMDataNpcXml& owner, const FMDataNpcTables& mission,
                        const std::map<int32_t, FMDataNpcTables>& maps);
