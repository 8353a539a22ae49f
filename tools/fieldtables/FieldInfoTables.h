// Writers of the field data manager's game-data documents (map and area records, enemy placements
// and records, party comments) and the demo set's contents of them.
#pragma once

#include <vector>

#include "FieldDataTables.h"

class SkyEffectSet;

bool writeMapInfoTable(TableSink& sink, const std::vector<FieldTableRow>& rows);
bool writeEnemyTables(TableSink& sink, const std::vector<FieldTableRow>& placements,
                      const std::vector<FieldTableRow>& records);
bool writeTweetTable(TableSink& sink, const std::vector<FieldTableRow>& rows);
// The sky presets ("Saves/FieldMap/sky/sky_default.xml") and a map's placed rain effects.
bool writeSkyPresetTable(TableSink& sink, const std::vector<FieldTableRow>& rows);
bool writeSkyEffectFile(TableSink& sink, const std::string& mapFolder, const SkyEffectSet& set);
bool writeCollectTables(TableSink& sink, const std::vector<FieldTableRow>& points,
                        const std::vector<FieldTableRow>& drops);

// All 368 map records, the sky presets and map 0's placed rain effects, enemies and collection points on maps 0 and 1 (one area) and a few
// comments.
bool writeDemoFieldInfoTables(TableSink& sink);
