#include "event/chara/CharaAliases.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<CharaAliasRow>& aliasRows() {
    static std::vector<CharaAliasRow> rows;
    return rows;
}

} // namespace

void setCharaAliasRows(std::vector<CharaAliasRow> rows) { aliasRows() = std::move(rows); }

bool getCharaIdAlternates(int32_t id, std::vector<int32_t>& out) {
    out.clear();
    // A -1 place marks an empty slot, never a character, so -1 itself has no row.
    if (id != -1) {
        for (const CharaAliasRow& row : aliasRows()) {
            if (std::find(row.begin(), row.end(), id) == row.end())
                continue;
            for (int32_t alternate : row)
                if (alternate != -1)
                    out.push_back(alternate);
            return true;
        }
    }
    out.push_back(id);
    return false;
}
