// Model data as far as the framework's memory code needs it: the data table that lists the
// model's data records by group. The model reader fills it; the framework may move the table and
// the record data into one block and hand the model the moved table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxgl {

// One record of a model data table (32 bytes).
struct S_MODEL_TABLE_RECORD {
    uint32_t dataSize;  // bytes at data
    uint32_t extraSize; // bytes the record adds to the table itself
    uint32_t reserved;
    int32_t kind;
    uint8_t* inner;     // points into the table
    uint8_t* data;
};
static_assert(sizeof(S_MODEL_TABLE_RECORD) == 32);

// A group: its record count, then its records.
struct S_MODEL_TABLE_GROUP {
    uint32_t recordCount;
    uint32_t reserved;
    S_MODEL_TABLE_RECORD* records() { return reinterpret_cast<S_MODEL_TABLE_RECORD*>(this + 1); }
};
static_assert(sizeof(S_MODEL_TABLE_GROUP) == 8);

// The table: group count, then the array of group pointers, then the groups, then the records'
// extra bytes. Everything the pointers reach lies inside the table.
struct ModelDataTable {
    uint32_t groupCount;
    uint32_t reserved;
    S_MODEL_TABLE_GROUP** groups;
};
static_assert(sizeof(ModelDataTable) == 16);

// Bytes of a table with this many groups and records, before the records' extra bytes.
constexpr size_t modelTableHeaderSize(uint32_t groupCount, uint32_t recordCount) {
    return sizeof(ModelDataTable) + size_t(groupCount) * (sizeof(void*) + sizeof(S_MODEL_TABLE_GROUP)) +
           size_t(recordCount) * sizeof(S_MODEL_TABLE_RECORD);
}

// Told by the model reader as it builds model data. Slot 5 maps a name (up to count characters
// or its first zero) to a 32-bit identifier, slot 6 compares two names; the other slots belong to
// the model reader and grow with it.
class ICreateModelDataCallBack {
public:
    virtual ~ICreateModelDataCallBack() = default;
    virtual void slot1() {}
    virtual void slot2() {}
    virtual void slot3() {}
    virtual void slot4() {}
    // The engine's name hash: c0 + sum of ci x 31^(i+1) over the name's signed characters.
    virtual uint32_t nameToId(const char* name, uint32_t count);
    virtual int32_t compareNames(const char* a, const char* b);
};

// The name hash of nameToId.
uint32_t hashModelName(const char* name, uint32_t count);

class CModelData {
public:
    ModelDataTable* getDataTable() const { return m_table; }
    // Replaces the table; the caller owns both the old and the new one.
    void setDataTable(ModelDataTable* table) { m_table = table; }

private:
    ModelDataTable* m_table = nullptr;
};

} // namespace vxgl
