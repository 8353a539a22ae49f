// Message value records: the typed readers over integer, float and callback values, and the value
// table laid out from a value list.
#include "vxgl/effect/EffectValue.h"

#include "EffectFileWriter.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/system/System.h"
#include "EffectValueTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {

using namespace vxgl;
using effectvaluetest::valueTableEntry;

// The type of the stored value decides the conversion, so the same reader truncates a float record
// but passes an integer record through. The second argument is an optional destination, and null
// leaves just the return value.
TEST(EffectValue, ReadersConvertBetweenIntegerAndFloatStorage) {
    S_EFFECT_VALUE f300 = floatValue(300.7f);
    S_EFFECT_VALUE half = floatValue(0.5f);
    S_EFFECT_VALUE one = floatValue(1.0f);
    S_EFFECT_VALUE three = intValue(3);
    S_EFFECT_VALUE minus = intValue(-2);
    S_EFFECT_VALUE negative = floatValue(-70000.9f);
    S_EFFECT_VALUE nan = floatValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(readUint8(f300, nullptr), 44); // 300 truncated, low byte
    // A float colour is scaled by 255 and rounded: 0.5 gives 127.5, which becomes 128. An integer
    // colour is taken as a byte already, so 3 stays 3.
    EXPECT_EQ(readColourByte(half, nullptr), 128);
    EXPECT_EQ(readColourByte(one, nullptr), 255);
    EXPECT_EQ(readColourByte(three, nullptr), 3);
    EXPECT_EQ(readFloat(three, nullptr), 3.0f);
    EXPECT_EQ(readFloat(minus, nullptr), -2.0f);
    // The unsigned 32-bit reader does not convert a float. It returns the stored bits, and 1.0f is
    // 0x3F800000, whereas the signed reader below turns 300.7 into 300.
    EXPECT_EQ(readUint32(one, nullptr), 0x3F800000u);
    EXPECT_EQ(readInt32(f300, nullptr), 300);
    EXPECT_EQ(readInt32(negative, nullptr), -70000);
    // Narrowing happens after truncation and keeps the low 16 bits: -70000 + 65536 gives -4464.
    EXPECT_EQ(readInt16(negative, nullptr), int16_t(-70000));
    EXPECT_EQ(readUint16(minus, nullptr), 0xFFFE);
    // NaN has no integer value and converting it directly is undefined in C++, so the reader has
    // to settle on 0 itself.
    EXPECT_EQ(readInt32(nan, nullptr), 0);
    int32_t stored = 0;
    readInt32(three, &stored);
    EXPECT_EQ(stored, 3);
}

TEST(EffectValue, ACallbackIsToldWhatIsWantedAndThePayloadIsNeverRead) {
    struct Seen {
        uint16_t size, type;
    };
    // The callback lambda captures nothing, so it can reach this list only because the list is
    // static. It keeps its contents between runs in one process, hence the clear.
    static std::vector<Seen> seen;
    seen.clear();
    S_EFFECT_VALUE record;
    record.payload = 0xDEADBEEFDEADBEEFull; // an address that must never be followed
    record.callback = [](S_EFFECT_VALUE* r, void* out) {
        seen.push_back({r->size, r->type});
        // The reader announces in the record how many bytes its destination holds. Writing more
        // than that would run over the reader's buffer.
        std::memset(out, 0x11, r->size);
    };
    float vector[4];
    float matrix[16];
    EXPECT_EQ(readInt32(record, nullptr), 0x11111111);
    readFloat(record, nullptr);
    readUint32(record, nullptr);
    readVector(record, vector);
    readMatrix(record, matrix);
    EXPECT_EQ(readUint8(record, nullptr), 0x11);
    readInt16(record, nullptr);
    EXPECT_EQ(readUint16(record, nullptr), 0x1111);
    readColourByte(record, nullptr);
    // One size and type pair for each call above, in call order. The colour reader asks for the
    // same {1, 5} as the byte reader, so a callback cannot tell the two apart.
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {{4, 0}, {4, 1},  {4, 2}, {16, 3}, {64, 4},
                                                                 {1, 5}, {2, 6}, {2, 7}, {1, 5}};
    // This must stop the test on a mismatch, because the loop indexes the expected pairs by the
    // length of the seen list.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].size, expected[i].first) << i;
        EXPECT_EQ(seen[i].type, expected[i].second) << i;
    }
    // The last of the 16 floats shows that all 64 bytes reached the caller. It is compared as
    // bits, since the pattern is not meant as a number.
    EXPECT_EQ(std::bit_cast<uint32_t>(matrix[15]), 0x11111111u);
}

TEST(EffectValue, VectorsComeFromThePayloadAddress) {
    const int32_t ints[4] = {1, -2, 3, 4};
    const float floats[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    // The type is left at its default, under which the four elements are read as integers and
    // converted to float, so -2 arrives as -2.0f.
    S_EFFECT_VALUE record;
    record.payload = uint64_t(uintptr_t(ints));
    float out[4];
    readVector4(record, out);
    EXPECT_EQ(out[1], -2.0f);
    record.type = 1;
    record.payload = uint64_t(uintptr_t(floats));
    readVector4(record, out);
    EXPECT_EQ(out[3], 3.5f);
    readVector(record, out);
    EXPECT_EQ(out[0], 0.5f);
    // A type that is neither integer nor float yields a zero vector. The output still holds 0.5 to
    // 3.5 from the previous read, so the reader has to overwrite it.
    record.type = 7;
    readVector4(record, out);
    EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 0.0f);
    // A zero payload means there is no address to follow, and the result is zeros even though the
    // type is valid.
    record.payload = 0;
    record.type = 1;
    readVector(record, out);
    EXPECT_EQ(out[2], 0.0f);
    S_EFFECT_VALUE cleared = floatValue(2.0f);
    // Marks the upper half of the payload. Clearing resets the type and the low 32 bits, where the
    // float was, and must leave these upper bits alone.
    cleared.payload |= 0x1234ull << 32;
    clearValueType(cleared);
    EXPECT_EQ(cleared.type, 0);
    EXPECT_EQ(cleared.payload, 0x1234ull << 32);
}

// Tracks the live blocks so that a test can see whether a refused table left memory behind. The
// memory comes from malloc and is not zeroed, so the table builder cannot rely on fields it did
// not write.
class ValueTableHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override {
        void* p = std::malloc(size);
        blocks.insert(p);
        return p;
    }
    void free(void* p) override {
        // Only a block still in the set is released, so a foreign pointer or a second free of the
        // same block is ignored.
        if (p != nullptr && blocks.erase(p) != 0)
            std::free(p);
    }
    std::set<void*> blocks;
};

// Value lists from the effect file writer; every head's second half starts with 0x5A.
struct ValueListWriter {
    std::vector<effectfile::ValueListEntry> entries;
    void entry(uint8_t type, uint32_t selector, const std::vector<uint8_t>& payload) {
        entries.push_back({type, selector, 0x5A, payload});
    }
    // Bytes the entries really take: an 8-byte header, then a 16-byte head and the payload for
    // each entry. The finished list may be longer, so tests compare the cursor with this figure
    // and not with the list size.
    size_t written() const {
        size_t n = 8;
        for (const effectfile::ValueListEntry& e : entries)
            n += 16 + e.payload.size();
        return n;
    }
    // A non-zero total is passed on as the list's stated total size. Zero stands for no total
    // given, so a list stating zero cannot be requested here.
    std::vector<uint8_t> finish(uint32_t total = 0) const {
        return total != 0 ? effectfile::buildValueList(entries, 0, total) : effectfile::buildValueList(entries, 256);
    }
};

// Consecutive byte values, wrapping after 255. Because neighbouring bytes differ, a copy that
// starts at the wrong offset fails the comparison.
std::vector<uint8_t> filled(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(first + i);
    return v;
}

TEST(EffectValue, TheTableCopiesVectorsMatricesCompoundsAndArraysSixteenAligned) {
    ValueListWriter writer;
    writer.entry(2, 1, filled(16, 10));
    writer.entry(3, 2, filled(64, 40));
    // The compound payload starts with 8 bytes whose second word holds the flags, and the blocks
    // follow directly: 64 + 16 = 80 bytes.
    std::vector<uint8_t> compound(8, 0);
    const uint32_t flags = 2 | 4; // a 64-byte block, then a 16-byte block
    std::memcpy(compound.data() + 4, &flags, 4);
    std::vector<uint8_t> blocks = filled(80, 100);
    compound.insert(compound.end(), blocks.begin(), blocks.end());
    writer.entry(5, 3, compound);
    // The array payload also starts with 8 bytes: the length in bytes at 4, the element type at 6,
    // then the elements.
    std::vector<uint8_t> array(8, 0);
    const uint16_t arrayBytes = 20;
    const int16_t elementType = 3;
    std::memcpy(array.data() + 4, &arrayBytes, 2);
    std::memcpy(array.data() + 6, &elementType, 2);
    std::vector<uint8_t> elements = filled(20, 200);
    array.insert(array.end(), elements.begin(), elements.end());
    writer.entry(6, 4, array);
    writer.entry(9, 5, {});
    const std::vector<uint8_t> list = writer.finish();

    ValueTableHeap heap;
    const uint8_t* cursor = list.data();
    uint8_t* table = buildValueTable(cursor, list.size(), &heap);
    ASSERT_NE(table, nullptr);
    // The cursor ends behind the last entry: 8 + 5 * 16 + (16 + 64 + 88 + 28 + 0) = 284 bytes from
    // the start.
    EXPECT_EQ(cursor, list.data() + writer.written());
    ASSERT_EQ(valueTableCount(table), 5u);
    // The fifth entry is left out because its value stays in the list and has no place in the
    // table.
    for (uint32_t i = 0; i < 4; ++i) {
        const auto* value = static_cast<const uint8_t*>(valueTableEntry(table, i)->value);
        // Values begin behind the 16-byte table header and the five 16-byte entries, so at offset
        // 96 or later. Alignment is measured from the table start.
        EXPECT_GE(value, table + 16 + 16 * 5) << i;
        EXPECT_EQ((value - table) % 16, 0) << i;
        EXPECT_EQ(uint32_t(valueTableEntry(table, i)->word), i + 1);
    }
    auto at = [&](uint32_t i) { return static_cast<const uint8_t*>(valueTableEntry(table, i)->value); };
    EXPECT_EQ(std::memcmp(at(0), filled(16, 10).data(), 16), 0);
    EXPECT_EQ(std::memcmp(at(1), filled(64, 40).data(), 64), 0);
    const uint8_t* parts[2];
    // The compound value carries pointers from byte 8 on, in flag order. They are copied out with
    // memcpy to avoid reading them through a cast byte pointer.
    std::memcpy(parts, at(2) + 8, sizeof parts);
    EXPECT_EQ(std::memcmp(parts[0], blocks.data(), 64), 0);
    EXPECT_EQ(std::memcmp(parts[1], blocks.data() + 64, 16), 0);
    const uint8_t* data;
    std::memcpy(&data, at(3) + 8, sizeof data);
    EXPECT_GT(data, table);
    EXPECT_EQ(std::memcmp(data, elements.data(), 20), 0);
    // Other types point at the second half of their head in the list.
    EXPECT_EQ(at(4)[0], 0x5A);
    // Since this entry points into the list, the list has to outlive any use of the table.
    EXPECT_GE(at(4), list.data());
    EXPECT_LT(at(4), list.data() + list.size());
    heap.free(table);
}

// Without an allocator of its own the table comes from the engine's allocator, and without an
// engine it is refused with the cursor where it was.
TEST(EffectValue, ATableWithoutAnAllocatorTakesTheEnginesOne) {
    ValueListWriter w;
    w.entry(2, 7, filled(16, 1));
    const std::vector<uint8_t> list = w.finish();
    const uint8_t* cursor = list.data();
    std::string error;
    EXPECT_EQ(buildValueTable(cursor, list.size(), nullptr, &error), nullptr);
    EXPECT_EQ(cursor, list.data());
    EXPECT_FALSE(error.empty());

    std::vector<unsigned char> block(2u << 20);
    const S_SYSTEM_DESC desc{S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
    CDX11System* system = createSystem(block.data(), block.size(), &desc);
    ASSERT_NE(system, nullptr);
    // The count is taken after the engine is created, so its own allocations do not disturb the
    // difference of one block expected below.
    const int64_t before = system->getAllocator()->getUsedBlockCount();
    uint8_t* table = buildValueTable(cursor, list.size(), nullptr, &error);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cursor, list.data() + w.written());
    EXPECT_EQ(system->getAllocator()->getUsedBlockCount(), before + 1);
    EXPECT_EQ(effectwords::load32(table + 12), 1);
    // The table belongs to the engine's allocator and has to go back before the engine is
    // released.
    system->getAllocator()->free(table);
    // Releases until no engine is left. The first half of this test needs that state, so a
    // leftover engine would break a repeated run.
    while (CDX11System* held = getSystem())
        held->release();
}

TEST(EffectValue, ListsThatDoNotFitAreRefused) {
    ValueTableHeap heap;
    struct Case {
        const char* name;
        std::vector<uint8_t> list;
        size_t available;
    };
    std::vector<Case> cases;
    {
        ValueListWriter w;
        w.entry(3, 1, filled(64, 0));
        // Even one entry needs 16 bytes of table header, 16 of entry and 64 of value, 96 in all,
        // against the 40 stated here.
        std::vector<uint8_t> list = w.finish(40); // the table cannot hold a 64-byte value
        cases.push_back({"payload past the total size", list, list.size()});
    }
    {
        ValueListWriter w;
        w.entry(3, 1, filled(20, 0));
        std::vector<uint8_t> list = w.finish();
        // Cuts the list at 8 + 16 + 20 = 44 bytes, in the middle of a 64-byte value. The total in
        // the header is set to 44 as well, so it does not exceed the bytes given.
        const size_t cut = w.written();
        list.resize(cut);
        const uint32_t total = uint32_t(cut);
        std::memcpy(list.data(), &total, 4);
        cases.push_back({"value runs past the list", list, cut});
    }
    {
        ValueListWriter w;
        std::vector<uint8_t> array(8, 0);
        // The array claims 60000 bytes although no element follows its 8-byte start.
        const uint16_t bytes = 60000;
        std::memcpy(array.data() + 4, &bytes, 2);
        w.entry(6, 1, array);
        std::vector<uint8_t> list = w.finish();
        cases.push_back({"array longer than the list", list, list.size()});
    }
    {
        ValueListWriter w;
        w.entry(9, 1, {});
        std::vector<uint8_t> list = w.finish();
        // With 16 bytes per head this count comes to exactly 2^32, which is 0 in 32-bit
        // arithmetic. A size check done in 32 bits would let it pass.
        const uint32_t count = 0x10000000;
        std::memcpy(list.data() + 4, &count, 4);
        cases.push_back({"count past the list", list, list.size()});
    }
    {
        ValueListWriter w;
        w.entry(9, 1, {});
        std::vector<uint8_t> list = w.finish();
        // Close enough to the 32-bit limit that adding 16 wraps to 0, so the comparison with the
        // available bytes must not overflow.
        const uint32_t total = 0xFFFFFFF0u;
        std::memcpy(list.data(), &total, 4);
        cases.push_back({"total size past the bytes given", list, list.size()});
    }
    for (const Case& c : cases) {
        const uint8_t* cursor = c.list.data();
        std::string error;
        EXPECT_EQ(buildValueTable(cursor, c.available, &heap, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(cursor, c.list.data()) << c.name;
        // A refusal must leave no block behind, whether the table was never allocated or was given
        // back.
        EXPECT_TRUE(heap.blocks.empty()) << c.name;
    }
}

} // namespace
