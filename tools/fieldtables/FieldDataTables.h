// Writers of the field's XML tables (map controls, simple events, visual effect groups, NPC
// costume parts; the marquee table encoded) as documents in the game's folder layout, and the demo set's field data:
// those tables and the NPC cache of a small NPC population on the first school map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TableFiles.h"

// One row element: attribute name and text pairs, written in order (empty texts left out).
using FieldTableRow = std::vector<std::pair<std::string, std::string>>;

// "<?xml?>" and a root element holding one "row" element per row.
std::string fieldTableDocument(const std::vector<FieldTableRow>& rows);

bool writeMapControlTables(TableSink& sink, const std::vector<FieldTableRow>& animation,
                           const std::vector<FieldTableRow>& visible, const std::vector<FieldTableRow>& railCamera);
bool writeSimpleEventTable(TableSink& sink, const std::vector<FieldTableRow>& rows);
bool writeVisualEffectTable(TableSink& sink, const std::vector<FieldTableRow>& rows);
bool writeNpcPartsConfigTable(TableSink& sink, const std::vector<FieldTableRow>& rows);
// The marquee table, encoded as the game reads it.
bool writeMarqueeTable(TableSink& sink, const std::vector<FieldTableRow>& rows);
bool writeSkyWeatherTable(TableSink& sink, const std::vector<FieldTableRow>& rows);

// The demo set's field data tables and NPC cache.
bool writeDemoFieldDataTables(TableSink& sink);

// The characters whose models the demo map's item boxes and its save point show (event item
// slots of the character table, which the demo set gives a chest and a save stone of its own).
inline constexpr const char* kDemoItemBoxChara = "CHARA_EVITEM_RESERVE_08";
// The text ids of the demo marquee's lines: the table chat's, the jukebox's, the train game's and
// a new talk topic's (the demo text table holds their texts).
inline constexpr std::array<int32_t, 4> kDemoMarqueeTexts = {0x2D0001, 0x2D0002, 0x2D0003, 0x2D0004};
inline constexpr const char* kDemoSavePointChara = "CHARA_EVITEM_RESERVE_09";
// The characters whose models the demo maps' doors and the making station show.
inline constexpr const char* kDemoDoorChara = "CHARA_EVITEM_RESERVE_10";
inline constexpr const char* kDemoMakingStationChara = "CHARA_ITEM_JIHANKI_A";
// The characters the demo maps' visible enemies are (enemy characters of the character table),
// which the demo set gives a model of their own, not the people's figure.
inline constexpr std::array<int32_t, 4> kDemoFieldEnemyCharas = {106, 107, 108, 129};
inline bool isDemoFieldEnemyChara(int32_t chara) {
    for (int32_t enemy : kDemoFieldEnemyCharas)
        if (enemy == chara)
            return true;
    return false;
}
