// The encounter table: one constant row per encounter (443 rows of 19 values: id, 1, encounter
// kind with -1 for an empty row, minimum and maximum enemy counts, three enemy groups of an enemy
// id and a most-count, three field-action ids, a linked encounter and four values handed to the
// battle). Field enemies and gimmicks name a row by its id.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int32_t kEncountRowCount = 443;
inline constexpr int32_t kEncountRowColumns = 19;

using EncountRecord = int32_t[kEncountRowColumns];

// The row, or null outside 0 .. 442.
const EncountRecord* getEncountRecord(int32_t index);
// A row whose id equals key, chosen at random among those that do; -1 when none does.
int32_t pickEncountRecord(int32_t key);
// Appends the index of every row whose id equals key, in ascending order; true when any did.
bool collectEncountRecords(int32_t key, std::vector<int32_t>& indices);
// True when a row whose id equals key has enemyId as its first enemy.
bool isEncountFirstEnemy(int32_t key, int32_t enemyId);
// True when the row at index (whose id must equal index) names enemyId in one of its three enemy
// groups, or a row it links to (column 14) does. Each row is visited at most once, so a chain of
// links that returns to a row ends there.
bool encountHasEnemy(int32_t index, int32_t enemyId);
