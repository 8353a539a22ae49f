// The demo data set's tables: small but complete content of our own for every table below, handed
// to a sink by the paths the game reads them under. Each function writes one table's files;
// false when the sink cannot store one.
#pragma once

#include "TableFiles.h"

bool writeDemoEnemyTables(TableSink& sink);
bool writeDemoSkillTable(TableSink& sink);
bool writeDemoPartyTables(TableSink& sink);
bool writeDemoFragmentTables(TableSink& sink);
bool writeDemoLayoutLists(TableSink& sink);
bool writeDemoBattleVoiceTables(TableSink& sink);
bool writeDemoResidentEffects(TableSink& sink);
bool writeDemoActionList(TableSink& sink);
bool writeDemoDungeonTables(TableSink& sink);
// The battle field points: a party formation for each of the 32 stage points.
bool writeDemoBattleFieldTable(TableSink& sink);
bool writeDemoSchoolMap(TableSink& sink);

// Every table above and the peripheral tables (PeripheralTables.h).
bool writeDemoTables(TableSink& sink);
