// Loading the effect pack table and its two lookups.
#include "data/character/EffectPackData.h"

#include <string>
#include <vector>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "data/tags/TagTables.h"

namespace {

// Loads a table that assigns effect pack numbers to characters and events, and answers which pack
// belongs to an id. load sorts the rows by tag type into two maps, one keyed by character id and
// one by event id, and the two find methods search them.
DataTableHolder<EffectPackData> g_effectPackTable;

struct EffectPackRow {
    int32_t pack = 0;
    int32_t tagType = 0;
    std::string tag;

    static void bind(FileXmlLoader& loader) {
        loader.addInt(&EffectPackRow::pack, "pack_no");
        loader.addInt(&EffectPackRow::tagType, "tag_type");
        loader.addString(&EffectPackRow::tag, "tag");
    }
};

// Uses find rather than the index operator, which would insert missing keys and cannot be used on
// a const map. A missing key gives -1.
int32_t findIn(const std::map<int32_t, int32_t>& map, int32_t key) {
    const auto found = map.find(key);
    return found != map.end() ? found->second : -1;
}

} // namespace

EffectPackData* EffectPackData::getInstance() { return g_effectPackTable.get(); }
EffectPackData* EffectPackData::peekInstance() { return g_effectPackTable.peek(); }
void EffectPackData::releaseInstance() { g_effectPackTable.release(); }

bool EffectPackData::loadAll() { return load(); }

bool EffectPackData::load() {
    std::vector<EffectPackRow> rows;
    if (!loadTableRows(kFile, rows))
        return false;
    m_charaPacks.clear();
    m_eventPacks.clear();
    for (const EffectPackRow& row : rows) {
        // The tag type decides which tag table resolves the tag; rows of other types are ignored.
        // A later row for the same id replaces the earlier pack.
        if (row.tagType == kTagTypeChara)
            m_charaPacks[findCharaTag(row.tag.c_str())] = row.pack;
        else if (row.tagType == kTagTypeEvent)
            m_eventPacks[findEventTag(row.tag.c_str())] = row.pack;
    }
    return true;
}

int32_t EffectPackData::findCharaPack(int32_t charaId) const { return findIn(m_charaPacks, charaId); }
int32_t EffectPackData::findEventPack(int32_t eventId) const { return findIn(m_eventPacks, eventId); }
