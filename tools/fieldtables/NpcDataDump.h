// Debug listings of the NPC tables: one set's people, message ids and appearance entries, and the
// list of maps the loaded cache holds sets for. The listing file goes into a folder the caller
// names (an authoring folder), never into the game's own tree.
#pragma once

#include <filesystem>
#include <string>

#include "field/data/FMDataNpcTables.h"

class FMDataNpcXml;

// "// FIELDMAP_NPC_XML_DATA", then each people record, each message id and each appearance entry,
// every list after its "size=" line.
std::string dumpNpcTables(const FMDataNpcTables& tables);
// "FMDataNpcXml::dump()" and one line per map set in ascending map id with the map's tag.
std::string dumpNpcData(const FMDataNpcXml& data);
// Writes dumpNpcData into folder / name (a plain file name: no folders, no "..");
// false with a message on stderr when the name is not plain or the file cannot be written.
bool writeNpcDataDump(const std::filesystem::path& folder, const std::string& name, const FMDataNpcXml& data);
