// Value record readers and the value table builder.
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EffectValue.h"

#include <bit>
#include <cstring>

#include "vxgl/effect/Effect.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/system/System.h"

namespace vxgl {
namespace {

// The payload holds either a scalar in its low 32 bits or, for vectors and matrices, an address
// over its full width.
uint32_t valueLow32(const S_EFFECT_VALUE& record) { return uint32_t(record.payload); }
// Reinterprets the stored bits and converts no number, so it is meaningful only when the record
// holds a float.
float valueLowFloat(const S_EFFECT_VALUE& record) { return std::bit_cast<float>(valueLow32(record)); }
// Type 0 marks an integer; any other type is read as a float by the scalar readers.
bool valueStoredAsFloat(const S_EFFECT_VALUE& record) { return record.type != 0; }

// Tells the callback what is wanted and lets it write to out.
void requestFromCallback(S_EFFECT_VALUE& record, uint32_t word, void* out) {
    // The low half of the word becomes the size and the high half the type: 0x00020010 gives size
    // 16 and type 2. They are written into the record itself, which is why the readers take it by
    // non-const reference and why it keeps the last request afterwards.
    record.size = uint16_t(word & 0xFFFF);
    record.type = uint16_t(word >> 16);
    record.callback(&record, out);
}

// Readers both return the value and store it, and a null out means only the return is wanted.
template <typename T>
T storeRead(T value, T* out) {
    if (out != nullptr)
        *out = value;
    return value;
}

// A callback's answer in T.
template <typename T>
T valueFromCallback(S_EFFECT_VALUE& record, uint32_t word, T* out) {
    // Starts at zero, so a callback that writes nothing yields 0. The callback writes to this
    // local and never to out, which may be null.
    T value{};
    requestFromCallback(record, word, &value);
    return storeRead(value, out);
}

// A float goes through truncToInt32, while an integer is the low 32 bits taken as signed.
int32_t valueAsInt(const S_EFFECT_VALUE& record) {
    return valueStoredAsFloat(record) ? truncToInt32(valueLowFloat(record)) : int32_t(valueLow32(record));
}

// Takes the payload as an address and counts in floats, not bytes. The source must hold that many
// floats, as the record's size is not consulted; a null address gives zeros.
void copyValueFrom(const S_EFFECT_VALUE& record, float* out, size_t count) {
    const auto* source = reinterpret_cast<const float*>(uintptr_t(record.payload));
    if (source == nullptr)
        std::memset(out, 0, count * sizeof(float));
    else
        std::memcpy(out, source, count * sizeof(float));
}

} // namespace

// The cast to unsigned keeps a negative value out of the upper half: -1 is stored as
// 0x00000000FFFFFFFF.
S_EFFECT_VALUE intValue(int32_t value, int32_t selector) {
    S_EFFECT_VALUE record;
    record.selector = selector;
    record.payload = uint32_t(value);
    return record;
}

// Stores the bits and sets type 1, without which readers would take them for an integer: 1.0 is
// kept as 0x3F800000.
S_EFFECT_VALUE floatValue(float value, int32_t selector) {
    S_EFFECT_VALUE record;
    record.selector = selector;
    record.type = 1;
    record.payload = std::bit_cast<uint32_t>(value);
    return record;
}

// Like the other readers here except readVector4, it asks the callback first when there is one,
// and the payload is then not looked at.
int32_t readInt32(S_EFFECT_VALUE& record, int32_t* out) {
    if (record.callback != nullptr)
        return valueFromCallback(record, kValueRequestInt32, out);
    return storeRead(valueAsInt(record), out);
}

// An integer is converted as signed, so a stored 3 reads as 3.0 and low bits of 0xFFFFFFFF as
// -1.0.
float readFloat(S_EFFECT_VALUE& record, float* out) {
    if (record.callback != nullptr)
        return valueFromCallback(record, kValueRequestFloat, out);
    return storeRead(valueStoredAsFloat(record) ? valueLowFloat(record) : float(int32_t(valueLow32(record))), out);
}

// Returns the low bits unconverted whatever the type; a record made by floatValue(1.0f) reads as
// 1065353216.
uint32_t readUint32(S_EFFECT_VALUE& record, uint32_t* out) {
    if (record.callback != nullptr)
        return valueFromCallback(record, kValueRequestUint32, out);
    return storeRead(valueLow32(record), out);
}

// Unlike the scalar readers it lets the callback write straight into out, so out must not be null
// and keeps its old content if the callback writes nothing.
void readVector(S_EFFECT_VALUE& record, float out[4]) {
    if (record.callback != nullptr)
        requestFromCallback(record, kValueRequestVector, out);
    else
        copyValueFrom(record, out, 4);
}

// As readVector, but for 16 floats, so a payload address must lead to 64 readable bytes.
void readMatrix(S_EFFECT_VALUE& record, float out[16]) {
    if (record.callback != nullptr)
        requestFromCallback(record, kValueRequestMatrix, out);
    else
        copyValueFrom(record, out, 16);
}

// Keeps the low eight bits without clamping: an integer of 300 reads as 44.
uint8_t readUint8(S_EFFECT_VALUE& record, uint8_t* out) {
    if (record.callback != nullptr)
        return valueFromCallback(record, kValueRequestUint8, out);
    return storeRead(uint8_t(valueAsInt(record)), out);
}

// Wraps to 16 bits, so an integer of 40000 reads as -25536.
int16_t readInt16(S_EFFECT_VALUE& record, int16_t* out) {
    if (record.callback != nullptr)
        return valueFromCallback(record, kValueRequestInt16, out);
    return storeRead(int16_t(valueAsInt(record)), out);
}

// Wraps likewise, so -1 reads as 65535.
uint16_t readUint16(S_EFFECT_VALUE& record, uint16_t* out) {
    if (record.callback != nullptr)
        return valueFromCallback(record, kValueRequestUint16, out);
    return storeRead(uint16_t(valueAsInt(record)), out);
}

// Differs from readUint8 only for stored floats, which are scaled from 0..1 to 0..255 and rounded:
// 0.5 gives 127.5 + 0.5 = 128. Integers and a callback's answer are taken as bytes already, so a
// callback has to do its own scaling.
uint8_t readColourByte(S_EFFECT_VALUE& record, uint8_t* out) {
    if (record.callback != nullptr)
        return valueFromCallback(record, kValueRequestUint8, out);
    if (!valueStoredAsFloat(record))
        return storeRead(uint8_t(valueLow32(record)), out);
    return storeRead(uint8_t(truncToInt32(valueLowFloat(record) * 255.0f + 0.5f)), out);
}

// Reads through the payload address only and does not ask a callback, so the record can be const.
// Type 0 means four integers to convert and type 1 four floats to copy; a null address or another
// type gives zeros.
void readVector4(const S_EFFECT_VALUE& record, float out[4]) {
    const auto* source = reinterpret_cast<const uint8_t*>(uintptr_t(record.payload));
    if (source == nullptr || record.type > 1) {
        std::memset(out, 0, 4 * sizeof(float));
        return;
    }
    if (record.type == 1) {
        std::memcpy(out, source, 4 * sizeof(float));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        int32_t v;
        // Copied bytewise, so the source needs no particular alignment.
        std::memcpy(&v, source + 4 * i, 4);
        out[i] = float(v);
    }
}

// Leaves an integer 0 as far as the payload goes. The upper half stays, so 0x0000000500000007
// becomes 0x0000000500000000, and so do selector and callback; a record with a callback is still
// answered by it.
void clearValueType(S_EFFECT_VALUE& record) {
    record.size = 0;
    record.type = 0;
    record.payload &= ~uint64_t(0xFFFFFFFFu);
}

namespace {

// Bytes 0 to 7 go to the entry, with the type at byte 4, and bytes 8 to 15 hold a value stored in
// place.
constexpr uint32_t kValueEntryHeadBytes = 16;
// Eight bytes from the list, then one or two pointers from offset 8; the rest stays zero.
constexpr uint32_t kValuePayloadHeaderBytes = 32;

// Rounds up to a multiple of 16: 20 becomes 32, and 32 stays 32.
size_t alignValuePayload(size_t n) { return (n + 15) & ~size_t(15); }

// Moves two positions forward together, one reading the list and one filling the payload area
// behind the table's entries. Each step is checked against its own limit, and the builder owns
// neither block.
class ValueTableBuilder {
public:
    ValueTableBuilder(const uint8_t* data, size_t available, uint8_t* table, size_t tableSize, uint32_t count)
        : m_data(data), m_available(available), m_table(table), m_tableSize(tableSize),
          m_payload(kValueTableHeadBytes + size_t(count) * sizeof(S_EFFECT_VALUE_TABLE_ENTRY)) {}

    // The next `bytes` of the list, or null when they run past it.
    const uint8_t* take(size_t bytes) {
        // Subtracting keeps a huge request from wrapping the sum. It relies on m_read not
        // exceeding m_available, which holds because buildValueTable refuses lists under 8 bytes,
        // the position where reading starts.
        if (bytes > m_available - m_read)
            return nullptr;
        const uint8_t* at = m_data + m_read;
        m_read += bytes;
        return at;
    }
    // Room for `bytes` in the payload area, or null when the table's size is reached.
    uint8_t* place(size_t bytes) {
        const size_t at = alignValuePayload(m_payload);
        // Rounding up can pass the end: with a table of 60 bytes and 50 used, the next place is
        // 64. That has to be caught first, since 60 - 64 would wrap to a huge size.
        if (at > m_tableSize || bytes > m_tableSize - at)
            return nullptr;
        m_payload = at + bytes;
        return m_table + at;
    }
    size_t read() const { return m_read; }

private:
    const uint8_t* m_data;
    size_t m_available;
    size_t m_read = 8;
    uint8_t* m_table;
    size_t m_tableSize;
    size_t m_payload;
};

// Returns false so that a failing step can report and return in one statement. A null error drops
// the message.
bool refuseValueTable(std::string* error, const std::string& message) {
    if (error != nullptr)
        *error = message;
    return false;
}

// One entry: its value copied into the table where its type asks for it.
bool buildValueEntry(ValueTableBuilder& builder, S_EFFECT_VALUE_TABLE_ENTRY* entry, std::string* error) {
    const uint8_t* head = builder.take(kValueEntryHeadBytes);
    if (head == nullptr)
        return refuseValueTable(error, "entry head runs past the list");
    std::memcpy(&entry->word, head, 8);
    const uint8_t type = head[4];
    // Null when either side runs out. The list position may already have moved by then, which does
    // no harm because the caller abandons the whole table.
    auto copied = [&](size_t bytes) -> const void* {
        const uint8_t* source = builder.take(bytes);
        uint8_t* target = source != nullptr ? builder.place(bytes) : nullptr;
        if (target != nullptr)
            std::memcpy(target, source, bytes);
        return target;
    };
    switch (type) {
    case 2:
    case 3:
        // Type 2 is 16 bytes and type 3 is 64, both copied, so these values do not depend on the
        // list afterwards.
        entry->value = copied(type == 2 ? 16 : 64);
        if (entry->value == nullptr)
            return refuseValueTable(error, "value of type " + std::to_string(type) + " does not fit");
        return true;
    case 5: {
        const uint8_t* words = builder.take(8);
        uint8_t* header = words != nullptr ? builder.place(kValuePayloadHeaderBytes) : nullptr;
        if (header == nullptr)
            return refuseValueTable(error, "compound value does not fit");
        std::memset(header, 0, kValuePayloadHeaderBytes);
        std::memcpy(header, words, 8);
        const uint32_t flags = effectwords::loadU32(words + 4);
        // The 64-byte bit wins when both bits of a block are set. Flags of 6 give a first block of
        // 64 bytes and a second of 16, so 80 bytes follow in the list.
        const size_t first = (flags & 2) != 0 ? 64 : (flags & 1) != 0 ? 16 : 0;
        const size_t second = (flags & 8) != 0 ? 64 : (flags & 4) != 0 ? 16 : 0;
        const void* parts[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            const size_t bytes = i == 0 ? first : second;
            // A missing block takes nothing from the list and leaves its pointer null in the
            // header.
            if (bytes == 0)
                continue;
            parts[i] = copied(bytes);
            if (parts[i] == nullptr)
                return refuseValueTable(error, "compound value block does not fit");
        }
        std::memcpy(header + 8, parts, sizeof parts);
        entry->value = header;
        return true;
    }
    case 6: {
        const uint8_t* words = builder.take(8);
        uint8_t* header = words != nullptr ? builder.place(kValuePayloadHeaderBytes) : nullptr;
        if (header == nullptr)
            return refuseValueTable(error, "array value does not fit");
        std::memset(header, 0, kValuePayloadHeaderBytes);
        std::memcpy(header, words, 8);
        // The second half of the eight bytes holds the length in bytes, not in elements, and then
        // the element type.
        uint16_t bytes;
        int16_t elementType;
        std::memcpy(&bytes, words + 4, 2);
        std::memcpy(&elementType, words + 6, 2);
        const uint8_t* elements = builder.take(bytes);
        if (elements == nullptr)
            return refuseValueTable(error, "array of " + std::to_string(bytes) + " bytes runs past the list");
        const void* data = elements;
        // Element types 3 and 4 are copied and padded with zeros to a multiple of 16, so 20 bytes
        // occupy 32. Other types keep a pointer into the list, which must then outlive the table.
        if (elementType == 3 || elementType == 4) {
            uint8_t* target = builder.place(alignValuePayload(bytes));
            if (target == nullptr)
                return refuseValueTable(error, "array value does not fit");
            std::memset(target, 0, alignValuePayload(bytes));
            std::memcpy(target, elements, bytes);
            data = target;
        }
        std::memcpy(header + 8, &data, sizeof data);
        entry->value = header;
        return true;
    }
    default:
        // Points at the eight bytes inside the list's own entry head, so here too the list has to
        // stay in memory as long as the table.
        entry->value = head + 8;
        return true;
    }
}

} // namespace

// Builds one zeroed block holding the head, the entries and the copied payloads; the caller owns
// it and gives it back to the same allocator. On failure it returns null and leaves the cursor
// where it was.
uint8_t* buildValueTable(const uint8_t*& cursor, size_t available, IMemoryAllocator* allocator, std::string* error) {
    // No allocator of the caller's: the engine's own serves, when the engine runs.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr) {
        refuseValueTable(error, "no allocator and no engine system");
        return nullptr;
    }
    if (available < 8) {
        refuseValueTable(error, "list shorter than its head");
        return nullptr;
    }
    // The table takes the list's own size, which the list must not claim beyond the bytes given.
    const uint32_t total = effectwords::loadU32(cursor);
    // The count is widened to 64 bits in the tests below, because 0x10000000 entries of 16 bytes
    // would come out as 0 in 32 bits.
    const uint32_t count = effectwords::loadU32(cursor + 4);
    // Each entry takes 16 bytes of the list and 16 of the table.
    if (total > available || uint64_t(count) * kValueEntryHeadBytes > available - 8 ||
        kValueTableHeadBytes + uint64_t(count) * sizeof(S_EFFECT_VALUE_TABLE_ENTRY) > total) {
        refuseValueTable(error, std::to_string(count) + " entries do not fit the list of " + std::to_string(total) + " bytes");
        return nullptr;
    }
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    auto* table = static_cast<uint8_t*>(allocator->allocateZero(total, tag));
    if (table == nullptr) {
        refuseValueTable(error, "no memory for the table");
        return nullptr;
    }
    std::memcpy(table, &total, 4);
    std::memcpy(table + 12, &count, 4);
    // Reading is bounded by the bytes given and filling by the table's size, so padding can
    // exhaust the table while the list still has bytes.
    ValueTableBuilder builder(cursor, available, table, total, count);
    auto* entries = reinterpret_cast<S_EFFECT_VALUE_TABLE_ENTRY*>(table + kValueTableHeadBytes);
    for (uint32_t i = 0; i < count; ++i) {
        S_EFFECT_VALUE_TABLE_ENTRY entry{};
        if (!buildValueEntry(builder, &entry, error)) {
            // One free is enough, since headers and copied values lie inside the table.
            allocator->free(table);
            return nullptr;
        }
        std::memcpy(entries + i, &entry, sizeof entry);
    }
    // Advances by what was consumed, not by the size the list states. One entry of type 2 moves it
    // 8 + 16 + 16 = 40 bytes.
    cursor += builder.read();
    return table;
}

// Expects a table from buildValueTable, which stores the count at byte 12; in the source list it
// stands at byte 4.
uint32_t valueTableCount(const uint8_t* table) { return effectwords::loadU32(table + 12); }

} // namespace vxgl
