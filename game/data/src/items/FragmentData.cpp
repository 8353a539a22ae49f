// The fragment tables: each file read into row records and built into its table.
#include "data/items/FragmentData.h"

#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableFileReport.h"
#include "../records/TableIndex.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"

namespace {

DataTableHolder<FragmentData> g_fragmentData;

constexpr const char* kFragmentPath = "Saves/Reinforcement/Fragment.xml";
constexpr const char* kFragmentBasePath = "Saves/Reinforcement/FragmentBase.xml";
constexpr const char* kFragmentActLapPath = "Saves/Reinforcement/FragmentActLap.xml";
constexpr const char* kMakeFragmentPath = "Saves/Reinforcement/MakeFragment.xml";
constexpr const char* kMakeMaterialPath = "Saves/Reinforcement/MakeFragmentMaterial.xml";

// Holds one element as text. Tags and the name id stay strings here and become indices in
// loadFragment, so binding needs no lookups.
struct FragmentRow {
    std::string nameStrId, supportTag, baseTag;
    std::string eventTag[kFragmentEventCount];
    std::string patternTag[kFragmentEventCount];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&FragmentRow::nameStrId, "name_str_id");
        loader.addString(&FragmentRow::supportTag, "support_tag");
        loader.addString(&FragmentRow::baseTag, "base_tag");
        bindArray(loader, XML_FIELD_STRING, &FragmentRow::eventTag, "event_tag%d");
        bindArray(loader, XML_FIELD_STRING, &FragmentRow::patternTag, "pattern_tag%d");
    }
};

struct FragmentBaseRow {
    std::string nameStrId, noteStrId, typeTag;
    std::string param[kFragmentEffectCount];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&FragmentBaseRow::nameStrId, "name_str_id");
        loader.addString(&FragmentBaseRow::noteStrId, "note_str_id");
        loader.addString(&FragmentBaseRow::typeTag, "fragment_type_tag");
        bindArray(loader, XML_FIELD_STRING, &FragmentBaseRow::param, "param%d");
    }
};

// The bounds are plain integers and are bound as such; only the two tags need a lookup afterwards.
struct FragmentActLapRow {
    std::string actTag, attTag;
    int32_t min1, max1, min2, max2;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&FragmentActLapRow::actTag, "act_tag");
        loader.addString(&FragmentActLapRow::attTag, "att_tag");
        loader.addInt(&FragmentActLapRow::min1, "min1");
        loader.addInt(&FragmentActLapRow::max1, "max1");
        loader.addInt(&FragmentActLapRow::min2, "min2");
        loader.addInt(&FragmentActLapRow::max2, "max2");
    }
};

struct MakeFragmentRow {
    std::string makeTag0, makeTag1;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&MakeFragmentRow::makeTag0, "make_tag0");
        loader.addString(&MakeFragmentRow::makeTag1, "make_tag1");
    }
};

// Items and amounts lie in parallel arrays: needItem[i] belongs with needNum[i], and the elem and
// again pairs follow the same rule. loadMakeFragmentMaterial joins them into MaterialEntry values.
struct MakeMaterialRow {
    std::string needItem[3];
    std::string elemNeedItem, againNeedItem;
    int32_t needNum[3];
    int32_t elemNum, againNum;
    static void bind(FileXmlLoader& loader) {
        bindArray(loader, XML_FIELD_STRING, &MakeMaterialRow::needItem, "need_item%d");
        loader.addString(&MakeMaterialRow::elemNeedItem, "elem_need_item0");
        loader.addString(&MakeMaterialRow::againNeedItem, "again_need_item0");
        bindArray(loader, XML_FIELD_INT, &MakeMaterialRow::needNum, "need_num%d");
        loader.addInt(&MakeMaterialRow::elemNum, "elem_num0");
        loader.addInt(&MakeMaterialRow::againNum, "again_num0");
    }
};

MaterialEntry material(const std::string& item, int32_t num) { return MaterialEntry{tagOf(findItemTag, item), num}; }

// The readers index these tables up to a fixed count: a shorter file is bad.
bool coversReaders(const char* path, size_t rows, int32_t required) {
    // Extra rows are accepted and only a shortage fails. The loaders call this after filling their
    // member, so a short table is reported and fails the load while its rows stay in place.
    if (rows >= size_t(required))
        return true;
    reportBadTableFile(path, "fewer rows than the game indexes", rows, size_t(required));
    return false;
}


} // namespace

FragmentData* FragmentData::getInstance() { return g_fragmentData.get(); }
void FragmentData::releaseInstance() { g_fragmentData.release(); }

bool FragmentData::loadAll() {
    // Files load in step order and the first failure ends the run, so the tables of later steps
    // are not touched.
    for (int step = 0; step < kFragmentFileCount; ++step)
        if (!loadTable(step))
            return false;
    return true;
}

bool FragmentData::loadTable(int step) {
    // The case numbers must cover 0 to kFragmentFileCount - 1 without a gap. A step with no case
    // returns false, which makes loadAll fail, so a new file needs both its case and a matching
    // count.
    switch (step) {
    case 0: return loadFragment();
    case 1: return loadFragmentBase();
    case 2: return loadFragmentActLap();
    case 3: return loadMakeFragment();
    case 4: return loadMakeFragmentMaterial();
    default: return false;
    }
}

bool FragmentData::loadFragment() {
    std::vector<FragmentRow> rows;
    if (!loadTableRows(kFragmentPath, rows))
        return false;
    // Reached only after a successful read, so an unreadable file leaves the previous fragments in
    // place. Assigning fresh records also drops old rows when the new file is shorter.
    m_fragments.assign(rows.size(), FragmentRecord{});
    // Row k of the file becomes record k, and getFragment uses that same position as its index.
    // Reordering the file therefore changes which fragment an index means.
    for (size_t k = 0; k < rows.size(); ++k) {
        const FragmentRow& row = rows[k];
        FragmentRecord& fragment = m_fragments[k];
        fragment.nameTextId = findTableTextId(row.nameStrId);
        fragment.supportIndex = tagOf(findSupportTag, row.supportTag);
        // The index comes from the tag lookup and not from m_bases, which loadAll fills one step
        // later.
        fragment.baseIndex = tagOf(findFragmentBaseTag, row.baseTag);
        for (int i = 0; i < kFragmentEventCount; ++i) {
            fragment.events[size_t(i)] = tagOf(findEventTag, row.eventTag[i]);
            fragment.patterns[size_t(i)] = tagOf(findFragmentPatternTag, row.patternTag[i]);
        }
    }
    return coversReaders(kFragmentPath, rows.size(), kFragmentCount);
}

bool FragmentData::loadFragmentBase() {
    std::vector<FragmentBaseRow> rows;
    if (!loadTableRows(kFragmentBasePath, rows))
        return false;
    m_bases.assign(rows.size(), FragmentBaseRecord{});
    for (size_t k = 0; k < rows.size(); ++k) {
        const FragmentBaseRow& row = rows[k];
        FragmentBaseRecord& base = m_bases[k];
        base.nameTextId = findTableTextId(row.nameStrId);
        base.noteTextId = findTableTextId(row.noteStrId);
        base.type = tagOf(findFragmentTypeTag, row.typeTag);
        // The param texts are tags resolved through findFragmentActTag, not numbers, and each
        // keeps its slot position in effects.
        for (int i = 0; i < kFragmentEffectCount; ++i)
            base.effects[size_t(i)] = tagOf(findFragmentActTag, row.param[i]);
    }
    return coversReaders(kFragmentBasePath, rows.size(), kFragmentBaseCount);
}

bool FragmentData::loadFragmentActLap() {
    std::vector<FragmentActLapRow> rows;
    if (!loadTableRows(kFragmentActLapPath, rows))
        return false;
    m_actLaps.assign(rows.size(), RandomRange{});
    for (size_t k = 0; k < rows.size(); ++k) {
        const FragmentActLapRow& row = rows[k];
        RandomRange& range = m_actLaps[k];
        // RandomRange::roll returns 0 when act is -1, whatever the bounds are, so this lookup
        // decides whether the row can roll at all.
        range.act = tagOf(findActTag, row.actTag);
        range.att = tagOf(findAttTag, row.attTag);
        // The first pair serves roll(0) and the second roll(1). A row with min1 = 3 and max1 = 5
        // makes roll(0) call randRange(3, 5).
        range.min1 = row.min1, range.max1 = row.max1;
        range.min2 = row.min2, range.max2 = row.max2;
    }
    // No minimum row count is enforced here, in contrast to the other four tables.
    return true;
}

bool FragmentData::loadMakeFragment() {
    std::vector<MakeFragmentRow> rows;
    if (!loadTableRows(kMakeFragmentPath, rows))
        return false;
    // The old rows go only once the new file has been read; without the clear, a second load would
    // append after them and the new rows would get the wrong indices.
    m_make.clear();
    for (const MakeFragmentRow& row : rows)
        m_make.push_back(
            MakeFragmentRecord{tagOf(findFragmentBaseTag, row.makeTag0), tagOf(findFragmentBaseTag, row.makeTag1)});
    // Both tags of a row name fragment bases, and the table must be at least as long as the count
    // required of the base table.
    return coversReaders(kMakeFragmentPath, m_make.size(), kFragmentBaseCount);
}

bool FragmentData::loadMakeFragmentMaterial() {
    std::vector<MakeMaterialRow> rows;
    if (!loadTableRows(kMakeMaterialPath, rows))
        return false;
    m_materials.clear();
    for (const MakeMaterialRow& row : rows) {
        MakeFragmentMaterialRecord record;
        // The row arrays hold three elements, so record.need must not be larger than three or this
        // loop would read past them.
        for (size_t i = 0; i < record.need.size(); ++i)
            record.need[i] = material(row.needItem[i], row.needNum[i]);
        // The single elem and again needs go through the same tag lookup as the numbered ones but
        // are kept in their own fields.
        record.elemNeed = material(row.elemNeedItem, row.elemNum);
        record.againNeed = material(row.againNeedItem, row.againNum);
        m_materials.push_back(record);
    }
    // Measured against kFragmentBaseCount, as in loadMakeFragment, so both tables cover the same
    // span of indices.
    return coversReaders(kMakeMaterialPath, m_materials.size(), kFragmentBaseCount);
}

// These getters take the zero-based row position in the file and leave the range check to
// tableRowAt. The pointers refer into the vectors, so loading that table again can invalidate
// them.
const FragmentRecord* FragmentData::getFragment(int32_t index) const { return tableRowAt(m_fragments, index); }
const FragmentBaseRecord* FragmentData::getFragmentBase(int32_t index) const { return tableRowAt(m_bases, index); }
const RandomRange* FragmentData::getActLap(int32_t index) const { return tableRowAt(m_actLaps, index); }
const MakeFragmentRecord* FragmentData::getMakeFragment(int32_t index) const { return tableRowAt(m_make, index); }
