// Loading the bonus table; the bonus value slots.
#include "data/items/BonusData.h"

#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableIndex.h"
#include "../records/TableRows.h"
#include "data/tags/TagTables.h"

namespace {

DataTableHolder<BonusData> g_table;
// The slots stand apart from the table: loading or releasing BonusData leaves them as they are,
// and clearBonusValues resets them.
int32_t g_bonusValues[kBonusValueCount] = {};

// One element of the file as written: per entry its kind and three parameter texts.
struct BonusRow {
    std::string kind[BonusRecord::kEntryCount];
    std::string param[BonusRecord::kEntryCount][BonusEntry::kParamCount];
    int32_t nameStrId = 0;
};

void bindRow(FileXmlLoader& loader) {
    loader.reset();
    for (int n = 0; n < BonusRecord::kEntryCount; ++n) {
        // Attribute numbers start at 1 and array indices at 0, so kind[0] is read from
        // BonusEntry1.
        bindElement(loader, XML_FIELD_STRING, &BonusRow::kind, size_t(n), attributeName("BonusEntry%d", n + 1));
        for (int m = 0; m < BonusEntry::kParamCount; ++m) {
            // param is a contiguous two-dimensional array, so its strings are addressed by one
            // flat index. With three parameters per entry, n = 1 and m = 2 gives string 5, read
            // from Entry2Prm3.
            const uint32_t offset =
                xmlFieldOffset(&BonusRow::param) + uint32_t((n * BonusEntry::kParamCount + m) * sizeof(std::string));
            loader.addField(XML_FIELD_STRING, offset, attributeName("Entry%dPrm%d", n + 1, m + 1).c_str());
        }
    }
    loader.addInt(&BonusRow::nameStrId, "NameStrID");
}

BonusRecord convert(const BonusRow& row) {
    BonusRecord record;
    for (int n = 0; n < BonusRecord::kEntryCount; ++n) {
        BonusEntry& entry = record.entries[n];
        entry.kind = findBonusEntryTag(row.kind[n].c_str());
        for (int m = 0; m < BonusEntry::kParamCount; ++m)
            entry.param[m] = findTagValue(row.param[n][m].c_str());
    }
    record.nameStrId = row.nameStrId;
    return record;
}

} // namespace

BonusData* BonusData::getInstance() { return g_table.get(); }
void BonusData::create() { g_table.get(); }
void BonusData::releaseInstance() { g_table.release(); }

bool BonusData::loadAll() { return load(); }

bool BonusData::load() {
    // Cleared before parsing, so a failed load leaves no rows from an earlier one.
    m_records.clear();
    FileXmlLoader loader;
    bindRow(loader);
    std::vector<BonusRow> rows;
    const bool parsed = loadPlainXmlRecords(loader, kFile, rows);
    // Released before the result is tested, so both outcomes pass through it.
    loader.release();
    if (!parsed)
        return false;
    m_records.reserve(rows.size());
    for (const BonusRow& row : rows)
        m_records.push_back(convert(row));
    return true;
}

const BonusRecord* BonusData::getRecord(int32_t bonus) const { return tableRowAt(m_records, bonus); }

// An index out of range reads as 0, the same as a cleared slot.
int32_t getBonusValue(int index) { return index >= 0 && index < kBonusValueCount ? g_bonusValues[index] : 0; }

void setBonusValue(int index, int32_t value) {
    if (index >= 0 && index < kBonusValueCount)
        g_bonusValues[index] = value;
}

void addBonusValue(int index, int32_t amount) {
    // Adding as unsigned avoids signed overflow: 2147483647 plus 1 wraps to -2147483648.
    if (index >= 0 && index < kBonusValueCount)
        g_bonusValues[index] = int32_t(uint32_t(g_bonusValues[index]) + uint32_t(amount));
}

// Gives direct access to the shared slots without a range check; the caller must stay below
// kBonusValueCount.
int32_t* getBonusValueSlots() { return g_bonusValues; }

void clearBonusValues() {
    for (int32_t& value : g_bonusValues)
        value = 0;
}
