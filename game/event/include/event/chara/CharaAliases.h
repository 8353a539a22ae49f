// Characters that take part in events under more than one id: each alias row names up to four
// ids of the same character (-1 for an unused place). The rows belong to the character data and
// are installed by whoever loads it; without rows every id stands only for itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using CharaAliasRow = std::array<int32_t, 4>;

// Replaces the alias rows (an empty list removes them).
void setCharaAliasRows(std::vector<CharaAliasRow> rows);

// Fills out with the ids of the first alias row holding id, in row order and without the -1
// places, and answers true; without such a row, out holds id alone and the answer is false.
bool getCharaIdAlternates(int32_t id, std::vector<int32_t>& out);
