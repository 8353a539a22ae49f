// The model file container: header and chunk frames, the counts record and the block it sizes,
// and the loader that reads a file into one block.
#include "vxgl/model/ModelFile.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelTables.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Loads a chunked model file into one zeroed memory block that begins with the CModelData object.
// CreateModelData checks the header, sizes the block from the counts record, which must be the
// first chunk, and lets ModelFileReader turn the other chunks into tables. The readers share the
// block's cursor and limit, which close in on each other. Tables are stored in the object while
// they are still being filled, so a failed load is undone by releasing the object. Skeletons must
// be read before the geometry whose mesh groups refer to them. File words are little-endian.
uint32_t wordAt(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Any shortfall is a failure. A count of 0 succeeds without touching stream or buffer, so an empty
// list may come with a null buffer, as readHair does for a record without segments.
bool readExactly(IInputStream& stream, void* buffer, uint64_t count) {
    return count == 0 || stream.read(buffer, 0, count) == count;
}

bool skipExactly(IInputStream& stream, uint64_t count) { return count == 0 || stream.skip(count) == count; }

// The words in front of a chunk's body. size includes this header, so the body is size minus
// kModelChunkHeaderBytes.
struct ChunkHeader {
    uint32_t tag = 0;
    uint32_t version = 0;
    uint32_t size = 0;
};

// header is written only when all its bytes arrived; a short read leaves it as it was.
bool readChunkHeader(IInputStream& stream, ChunkHeader& header) {
    uint8_t bytes[kModelChunkHeaderBytes];
    if (!readExactly(stream, bytes, sizeof bytes))
        return false;
    header.tag = wordAt(bytes);
    header.version = wordAt(bytes + 4);
    header.size = wordAt(bytes + 8);
    return true;
}

// The object sits in front of the tables, rounded so the tables start 16-byte aligned.
constexpr uint64_t kObjectBytes = (sizeof(CModelData) + 15) & ~uint64_t(15);

// The reason given for a chunk whose reader refused it.
constexpr const char* kChunkRefused =
    "is refused (a count, offset or index outside the data, or the data cut short)";

// "chunk GM1G <what>", the tag as its four bytes stand in the file (a byte outside ' '..'~' as '?').
std::string chunkReason(uint32_t tag, const char* what) {
    std::string text = "chunk ";
    // Starts with the lowest byte, since wordAt put the first byte of the file there.
    for (int i = 0; i < 4; ++i) {
        const char c = char((tag >> (8 * i)) & 0xFF);
        text += c >= ' ' && c <= '~' ? c : '?';
    }
    return text + " " + what;
}

} // namespace

// Some chunk versions carry a shorter record. A version not listed is taken to hold the full
// kWordCount words.
uint32_t modelCountsRecordBytes(uint32_t chunkVersion) {
    switch (chunkVersion) {
    case modelFileWord("0200"):
        return 128;
    case modelFileWord("1200"):
        return 132;
    case modelFileWord("2200"):
        return 148;
    case modelFileWord("3200"):
        return 192;
    default:
        return S_MODEL_COUNTS::kWordCount * 4;
    }
}

// Works out the bytes needed behind the object from the counts alone. A record of all zeros gives
// 432: the table sum is 411, rounded down to 400, plus 32. A reader changed to use more room per
// record needs its term changed here too, or files with exact counts may no longer fit.
uint64_t modelBlockSize(const S_MODEL_COUNTS& counts) {
    // Every word is a file value: the sum runs in 128 bits so no product wraps, and answers the
    // largest 64-bit value when it does not fit (which any cap refuses).
    __extension__ typedef unsigned __int128 Wide;
    const auto w = [&counts](uint32_t offset) { return Wide(counts.w(offset)); };
    const auto larger = [](Wide a, Wide b) { return a > b ? a : b; };
    // When the first count of this group is 0 the whole group adds nothing, not even its fixed 8
    // bytes, whatever the other counts say. The soft body sum below follows the same rule.
    const Wide hair = w(176) != 0 ? 104 * w(176) + 44 * w(180) + 4 * w(184) + 12 * w(188) + 8 : 0;
    const Wide softBodies = w(192) != 0 ? 160 * w(192) + 80 * w(196) + 40 * w(200) + 16 * w(204) + 4 * w(208) +
                                              4 * w(212) + 4 * w(216) + 4 * w(220) + 12 * w(224) + 8
                                        : 0;
    const Wide tables = 200 * w(20) + 16 * w(24) + 32 * w(28) + w(32) + 16 * w(40) + 20 * w(44) + 4 * w(48) +
                        12 * w(52) + 12 * w(56) + 16 * w(60) + 44 * w(64) + 20 * w(68) + 56 * w(72) + 28 * w(76) +
                        4 * w(80) + 16 * w(84) + 96 * w(92) + 4 * w(96) + 160 * w(104) + 4 * w(108) + 24 * w(112) +
                        4 * w(120) + 152 * w(132) + 4 * w(136) + 24 * w(140) + 256 * w(148) + 4 * w(152) +
                        36 * w(156) + 48 * w(160) + 16 * w(164) + 8 * larger(w(172), w(148)) +
                        16 * ((2 * w(0) + 2 * w(124) + 29 * w(8)) / 16) + 256 * w(228) + 4 * w(232) +
                        24 * w(236) + 8 * larger(w(244), w(228)) + hair + softBodies + 411;
    // 48 * w(4) * w(8) multiplies two file words and can pass 64 bits by itself, so the wide type
    // is needed before the clamp.
    const Wide size = 16 * (tables / 16) + 48 * w(4) * w(8) + 64 * w(12) + 64 * w(16) + 96 * w(88) + 32 * w(100) +
                      16 * w(112) + 48 * w(116) + 48 * w(128) + 16 * w(140) + 48 * w(144) + 16 * w(156) +
                      16 * w(236) + 48 * w(240) + 16 * ((w(36) + 15) / 16) + 32 + w(168);
    return size > Wide(UINT64_MAX) ? UINT64_MAX : uint64_t(size);
}

// Expects the stream at the first chunk after the file header. The number of bytes taken follows
// from the chunk's version, not from its size word.
bool readModelCounts(IInputStream& stream, S_MODEL_COUNTS& counts) {
    ChunkHeader header;
    if (!readChunkHeader(stream, header) || header.tag != kModelChunkCounts) {
        noteRefusal("no counts chunk after the header");
        return false;
    }
    // Zero-filled so that words an older record lacks count as 0: a record of 128 bytes supplies
    // the first 32 words.
    uint8_t record[S_MODEL_COUNTS::kWordCount * 4] = {};
    if (!readExactly(stream, record, modelCountsRecordBytes(header.version))) {
        noteRefusal("counts record cut short");
        return false;
    }
    for (uint32_t i = 0; i < S_MODEL_COUNTS::kWordCount; ++i)
        counts.words[i] = wordAt(record + 4 * i);
    return true;
}

// Answers the table bytes without building a model; the room for the CModelData object is not
// included. The stream must already stand behind the file header. size may be null, and it is left
// alone on failure.
bool measureModelData(IInputStream& stream, uint64_t* size) {
    S_MODEL_COUNTS counts;
    if (!readModelCounts(stream, counts))
        return false;
    if (size != nullptr)
        *size = modelBlockSize(counts);
    return true;
}

// Leaves the stream at the first chunk, however long the header is. chunkCount may be null; the
// number includes the counts chunk, so the loader's loop begins at 1.
bool checkModelHeader(IInputStream& stream, uint32_t* chunkCount) {
    uint8_t header[kModelFileHeaderBytes];
    if (!readExactly(stream, header, sizeof header)) {
        noteRefusal("file shorter than its header");
        return false;
    }
    if (wordAt(header) != kModelFileMagic) {
        noteRefusal("bad magic");
        return false;
    }
    // One unsigned comparison covers both ends of the range, because a version below the oldest
    // wraps to a huge difference. If the range were 10 to 12, version 9 would give 0xFFFFFFFF,
    // which is more than 2.
    if (wordAt(header + 4) - kModelFileOldestVersion > kModelFileNewestVersion - kModelFileOldestVersion) {
        noteRefusal("unknown version");
        return false;
    }
    const uint32_t headerSize = wordAt(header + 12);
    // A header size below 24 would point into the header itself.
    if (headerSize < kModelFileHeaderBytes || !skipExactly(stream, headerSize - kModelFileHeaderBytes)) {
        noteRefusal("header size outside the file");
        return false;
    }
    if (chunkCount != nullptr)
        *chunkCount = wordAt(header + 20);
    return true;
}


// The two ends of a model block's free space: tables holding pointers are taken upwards from the
// cursor, bulk arrays downwards from the limit. Every placement checks that the ends do not cross,
// so a counts record that undercounts its file refuses the file instead of writing past the block.
struct ModelBlockPlace {
    uint8_t* cursor;
    // Free space ends just before this address. readParameterSets also lowers it directly to set
    // its value area aside.
    uint8_t* limit;

    uint64_t room() const { return cursor <= limit ? uint64_t(limit - cursor) : 0; }
    // bytes from the cursor, the cursor first rounded up to alignment; null when they do not fit.
    uint8_t* up(uint64_t bytes, uint64_t alignment = 8) {
        // The outer remainder turns a full step into none: an address 5 past a multiple of 8 needs
        // 3 bytes, an aligned one (8 - 0) % 8 = 0.
        const uint64_t pad = (alignment - uint64_t(reinterpret_cast<uintptr_t>(cursor)) % alignment) % alignment;
        // The padding is compared first so that the subtraction cannot wrap, and bytes is compared
        // with the rest instead of being added to a pointer. The cursor moves only on success.
        if (pad > room() || bytes > room() - pad)
            return nullptr;
        uint8_t* place = cursor + pad;
        cursor = place + bytes;
        return place;
    }
    // bytes below the limit, the place rounded down to alignment; null when they do not fit.
    uint8_t* down(uint64_t bytes, uint64_t alignment = 16) {
        if (bytes > room())
            return nullptr;
        // The mask needs alignment to be a power of two. From a limit of 0x1000, 20 bytes would
        // start at 0xFEC and are moved down to 0xFE0. That move can pass the cursor even though
        // the bytes fitted, hence the second check.
        uint8_t* place = reinterpret_cast<uint8_t*>(uintptr_t(limit - bytes) & ~uintptr_t(alignment - 1));
        if (place < cursor)
            return nullptr;
        limit = place;
        return place;
    }
};

namespace {

// Forwards to the file's stream and counts the bytes it hands out, so every chunk can be held to
// its size (the creation callback reads buffer bytes through it too).
class CountingStream final : public IInputStream {
public:
    // Holds a reference, so the wrapped stream must outlive this object.
    explicit CountingStream(IInputStream& inner) : m_inner(inner) {}
    uint64_t skip(uint64_t count) override { return add(m_inner.skip(count)); }
    int32_t readByte(uint8_t* byte) override {
        const int32_t got = m_inner.readByte(byte);
        m_consumed += got != 0 ? 1 : 0;
        return got;
    }
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override {
        return add(m_inner.read(buffer, offset, count));
    }
    // Runs from construction on; callers take the difference of two readings to learn how much a
    // chunk or block used.
    uint64_t consumed() const { return m_consumed; }

private:
    // Counts what the inner stream reports, not what was asked for, so a short read adds just the
    // bytes delivered.
    uint64_t add(uint64_t count) {
        m_consumed += count;
        return count;
    }
    IInputStream& m_inner;
    uint64_t m_consumed = 0;
};

// Copied with memcpy because the bytes need not be aligned for a float, and reading them through a
// cast pointer would break the aliasing rules.
float floatAt(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void putWord(uint8_t* bytes, uint32_t value) {
    std::memcpy(bytes, &value, sizeof value);
}
void putFloat(uint8_t* bytes, float value) {
    std::memcpy(bytes, &value, sizeof value);
}

// out must not be the same array as a or b, because out[0] is written before a[0] and b[0] are
// read.
void crossProduct(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The negated comparison also catches a NaN length, and isfinite one that overflowed. On false v
// is unchanged.
bool normalize3(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    for (int c = 0; c < 3; ++c)
        v[c] /= length;
    return true;
}

// The frame of a hair segment from point a to point b: d = the unit direction, n = the unit
// normal of (0, 1, 0) x d, frame = d x n. False (nothing to store) when the points coincide or
// the segment runs along the up axis.
bool hairSegmentFrame(const float a[3], const float b[3], float frame[3]) {
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float n[3];
    if (!normalize3(d))
        return false;
    // For a segment along x, d = (1, 0, 0) gives n = (0, 0, -1) and a frame of (0, 1, 0). A
    // segment along the up axis gives a zero n, which normalize3 turns down.
    crossProduct(up, d, n);
    if (!normalize3(n))
        return false;
    crossProduct(d, n, frame);
    return true;
}

constexpr uint32_t kGroupHeadOldBytes = 20;
// Longer than the old head by the four range words from byte 20 on, which stay 0 when a file has
// the old head.
constexpr uint32_t kGroupHeadBytes = 36;
constexpr uint32_t kMeshEntryFileBytes = 28;
constexpr uint32_t kMeshNameBytes = 16;
constexpr uint32_t kMeshNameHashLimit = 33;
constexpr uint32_t kBoneBytes = 48;
constexpr uint32_t kMatrixBytes = 64;
constexpr uint32_t kExtraRecordBytes = 48;
// An old segment's 28 bytes, one float at 28 and the three frame floats from 32 on.
constexpr uint32_t kHairSegmentBytes = 44;
constexpr uint32_t kHairOldSegmentBytes = 28;
constexpr uint32_t kSoftNodeFileBytes = 40;
// The stride of a node in memory. The 40 file bytes and four slots of 8 bytes fill its first 72
// bytes.
constexpr uint32_t kSoftNodeBytes = 80;
constexpr uint32_t kSoftNodeMaxSlots = 4;
constexpr uint32_t kSoftLinkFileBytes = 8;
// The 8 file bytes plus eight word slots, which fill the stride exactly.
constexpr uint32_t kSoftLinkBytes = 40;
constexpr uint32_t kSoftLinkMaxSlots = 8;
// Also the last index of the element size table behind addVertexStreams, so a type accepted here
// has a size there.
constexpr uint32_t kMaxVertexElementType = 30;

} // namespace

// Reads the chunks of one file into the model block. Each reader answers false for a short read,
// a table that does not fit the block, or a value outside the data model.
struct ModelFileReader {
    // The creation callback must read through this wrapper as well; bytes taken from the input
    // underneath would be missing from the chunk and block size checks.
    CountingStream& stream;
    ModelBlockPlace place;
    CModelData& data;
    // Consulted by readParameterSets for the size of its value area, w(36). The other readers go
    // by the counts in their own chunks.
    const S_MODEL_COUNTS& counts;
    // May be null, but a file with a vertex layout is then refused.
    CDX11GraphicsDevice* device;
    ICreateModelDataCallBack& callback;

    bool read(void* buffer, uint64_t count) { return readExactly(stream, buffer, count); }
    bool skip(uint64_t count) { return skipExactly(stream, count); }
    bool word(uint32_t& value) {
        uint8_t bytes[4];
        if (!read(bytes, 4))
            return false;
        value = wordAt(bytes);
        return true;
    }
    template <typename T> T* up(uint64_t bytes, uint64_t alignment = 8) {
        return reinterpret_cast<T*>(place.up(bytes, alignment));
    }
    template <typename T> T* down(uint64_t bytes) { return reinterpret_cast<T*>(place.down(bytes)); }
    // count elements of elementBytes from the file into a place from the cursor (or the limit);
    // null when count is 0 (nothing read), failed set when the place or the read fails.
    template <typename T> T* array(uint64_t count, uint64_t elementBytes, bool fromLimit, bool& failed) {
        // failed is sticky: once it is set, later calls read nothing, so a reader can make a run
        // of calls and test it at the end. Null alone is no error, since an empty list gives null
        // too.
        if (count == 0 || failed)
            return nullptr;
        // From the limit, single-byte arrays are packed and wider ones stand on 16 bytes; from the
        // cursor the alignment is 4.
        const uint64_t bytes = count * elementBytes;
        uint8_t* place =
            fromLimit ? this->place.down(bytes, elementBytes == 1 ? 1 : 16) : this->place.up(bytes, 4);
        if (place == nullptr || !read(place, bytes)) {
            failed = true;
            return nullptr;
        }
        return reinterpret_cast<T*>(place);
    }

    bool readGeometry(uint32_t version);
    bool readSection1();
    bool readMaterials();
    bool readParameterSets();
    bool readVertexBuffers(uint32_t version);
    bool readVertexLayouts();
    bool readPalettes();
    bool readIndexBuffers(uint32_t version);
    bool readSubmeshes();
    bool readMeshGroups(uint32_t version);

    bool readSkeleton();
    bool readMatrices();
    bool readCollision();
    // The block protocol: a block count, then blocks of a type word, a size word (type and size
    // included) and their contents. block reads a known type's contents (its record count read)
    // and answers false on failure; other types are skipped. The rest of each block is skipped.
    template <typename Block> bool readBlocks(Block&& block);
    // readBlocks for chunks that read only blocks of type 1 (at most one): records reads a block's
    // records when it has any.
    template <typename Records> bool readTypeOneBlocks(Records&& records);
    // Every type-1 block read in turn, each replacing the table in slot; one with no records
    // clears it.
    template <typename Table, typename Records> bool readEachTypeOneBlock(Table*& slot, Records&& records);
    // A table head and count elements of elementBytes from the cursor, count read first; stored
    // in slot. Null for a short read or a table that does not fit.
    template <typename Table> Table* countedTable(uint32_t& count, uint64_t elementBytes, Table*& slot) {
        if (!word(count))
            return nullptr;
        auto* table = up<Table>(sizeof(Table) + uint64_t(count) * elementBytes);
        // Stored while the table's own count is still 0 from the zeroed block. Readers raise that
        // count entry by entry, so whoever walks the table after a failure stops at the last entry
        // stored.
        if (table != nullptr)
            slot = table;
        return table;
    }
    // The table of count records (each sizeof(Record)) from the cursor, stored in slot.
    template <typename Table> Table* recordTable(uint32_t count, Table*& slot) {
        auto* table =
            up<Table>(sizeof(Table) + uint64_t(count) * sizeof(std::remove_pointer_t<decltype(std::declval<Table&>().entries())>));
        if (table != nullptr) {
            // Unlike countedTable, this sets the full count at once. The records are zeroed, so
            // those not reached after a failure hold null pointers.
            table->count = count;
            slot = table;
        }
        return table;
    }
    // The point, point weight and constraint arrays that cloth records share (counts at head
    // words 4 and 8).
    template <typename Record> void readPointArrays(Record& record, bool& failed) {
        const uint32_t points = wordAt(record.head + 4);
        record.points = array<uint8_t>(points, 16, true, failed);
        record.pointWeights = array<uint8_t>(points, 24, false, failed);
        record.constraints = array<uint8_t>(wordAt(record.head + 8), 48, true, failed);
    }
    // The one range (0, count - 1) a record without ranges of its own takes; null when it does
    // not fit.
    const uint32_t* wholeRange(uint32_t count) {
        auto* range = up<uint32_t>(8, 4);
        if (range != nullptr) {
            range[0] = 0;
            range[1] = count - 1;
        }
        return range;
    }
    bool readExtra();
    bool readCloth(uint32_t version);
    bool readClothS();
    bool readClothV(uint32_t version);
    bool readHair(uint32_t version);
    bool readSoftBodies();
};

// The second word has to be present but is not kept. The records have one size, so they come in a
// single read into a table from the limit.
bool ModelFileReader::readSection1() {
    uint32_t count = 0, unused = 0;
    if (!word(count) || !word(unused))
        return false;
    const uint64_t bytes = sizeof(S_MODEL_SECTION1_TABLE) + uint64_t(count) * sizeof(S_MODEL_SECTION1_RECORD);
    auto* table = down<S_MODEL_SECTION1_TABLE>(bytes);
    if (table == nullptr)
        return false;
    table->count = count;
    data.m_pSection1Records = table;
    return read(table->records(), uint64_t(count) * sizeof(S_MODEL_SECTION1_RECORD));
}

// A material is a head of four words, of which the last three are kept, then its textures at 12
// bytes each. The texture count is checked before that read because the textures go into a fixed
// array inside the record.
bool ModelFileReader::readMaterials() {
    uint32_t count = 0;
    if (!word(count))
        return false;
    auto* table = up<S_MODEL_MATERIAL_TABLE>(4 + uint64_t(count) * sizeof(S_MODEL_MATERIAL), 4);
    if (table == nullptr)
        return false;
    table->count = count;
    data.m_pMaterials = table;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t head[4];
        for (uint32_t& value : head)
            if (!word(value))
                return false;
        if (head[1] > S_MODEL_MATERIAL::kMaxTextures)
            return false;
        S_MODEL_MATERIAL& material = table->materials()[i];
        material.textureCount = uint16_t(head[1]);
        material.first = uint16_t(head[2]);
        material.second = uint16_t(head[3]);
        if (!read(material.textures, uint64_t(head[1]) * 12))
            return false;
    }
    return true;
}

// Reads sets of named parameters. Records and names grow from the cursor, while values go into an
// area cut off at the limit. The limit is lowered before anything else is placed, so later arrays
// stay out of that area.
bool ModelFileReader::readParameterSets() {
    // Values live in an area below the limit: types 4 and 7 from its top downwards, all others
    // from its bottom upwards, in file order.
    const uint64_t areaBytes = 16 * ((uint64_t(counts.w(36)) + 15) / 16);
    // With w(36) = 100 the area is 16 * (115 / 16) = 112 bytes, the same rounding as in
    // modelBlockSize. The check precedes the subtraction so that areaBottom stays inside the free
    // space.
    if (areaBytes > place.room())
        return false;
    uint8_t* const areaBottom = place.limit - areaBytes;
    uint8_t* valueBottom = areaBottom;
    uint8_t* valueTop = place.limit;
    place.limit = areaBottom;

    uint32_t setCount = 0;
    if (!word(setCount))
        return false;
    auto* table = up<ModelDataTable>(sizeof(ModelDataTable) + uint64_t(setCount) * sizeof(void*));
    if (table == nullptr)
        return false;
    table->groupCount = 0;
    table->groups = reinterpret_cast<S_MODEL_TABLE_GROUP**>(table + 1);
    data.m_table = table;
    for (uint32_t s = 0; s < setCount; ++s) {
        uint32_t parameterCount = 0;
        if (!word(parameterCount))
            return false;
        auto* set = up<S_MODEL_TABLE_GROUP>(sizeof(S_MODEL_TABLE_GROUP) +
                                            uint64_t(parameterCount) * sizeof(S_MODEL_TABLE_RECORD));
        if (set == nullptr)
            return false;
        set->recordCount = parameterCount;
        table->groups[s] = set;
        table->groupCount = s + 1;
        for (uint32_t p = 0; p < parameterCount; ++p) {
            uint8_t head[16];
            if (!read(head, sizeof head))
                return false;
            const uint32_t recordSize = wordAt(head);
            const uint32_t nameLength = wordAt(head + 4);
            // recordSize covers the 16 head bytes, the name and the value: 40 with a name of 4
            // leaves a value of 20. The size test must come first, or recordSize - 16 would wrap.
            if (recordSize < 16 || nameLength > recordSize - 16)
                return false;
            const uint32_t valueSize = recordSize - 16 - nameLength;
            S_MODEL_TABLE_RECORD& record = set->records()[p];
            record.dataSize = valueSize;
            record.extraSize = nameLength;
            record.reserved = wordAt(head + 8);
            record.kind = int32_t(wordAt(head + 12));
            if (nameLength != 0) {
                record.inner = place.up(nameLength, 1);
                // The name carries its terminating NUL.
                if (record.inner == nullptr || !read(record.inner, nameLength) || record.inner[nameLength - 1] != 0)
                    return false;
                // The parameter named fBW gets the low half of reserved set to 2 whatever the file
                // holds; the high half is kept.
                if (std::strcmp(reinterpret_cast<const char*>(record.inner), "fBW") == 0)
                    record.reserved = (record.reserved & 0xFFFF0000u) | 2u;
            }
            if (valueSize != 0) {
                // Both filling directions draw on the same gap, so this one check keeps either
                // from running into the other.
                if (valueSize > uint64_t(valueTop - valueBottom))
                    return false;
                const uint16_t type = uint16_t(wordAt(head + 12) & 0xFFFFu);
                if (type == 4 || type == 7) {
                    valueTop -= valueSize;
                    record.data = valueTop;
                } else {
                    record.data = valueBottom;
                    valueBottom += valueSize;
                }
                if (!read(record.data, valueSize))
                    return false;
            }
        }
    }
    return true;
}

// Parses the heads and leaves the vertex bytes to the callback, which reads them from the stream
// and fills in the entry. A head without the fourth word passes 0 for it.
bool ModelFileReader::readVertexBuffers(uint32_t version) {
    uint32_t count = 0;
    auto* table = countedTable(count, sizeof(S_MODEL_VERTEX_BUFFER), data.m_pVertexBuffers);
    if (table == nullptr)
        return false;
    // Heads before "0500" have no creation flags.
    const uint32_t headWords = version <= modelFileWord("0400") ? 3 : 4;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t words[4] = {};
        for (uint32_t w = 0; w < headWords; ++w)
            if (!word(words[w]))
                return false;
        const S_MODEL_VERTEX_BUFFER_HEAD head{words[0], words[1], words[2], words[3]};
        // Multiplied in 64 bits, so an oversized product is noticed instead of wrapping to a small
        // size.
        if (uint64_t(head.stride) * head.vertexCount > UINT32_MAX)
            return false;
        S_MODEL_VERTEX_BUFFER entry{};
        uint32_t byteCount = 0;
        const bool made = callback.createVertexBuffer(&entry, &byteCount, head, stream, device);
        if (entry.buffer != nullptr) {
            // Counted as soon as it exists, so the destructor releases it whatever follows.
            table->entries()[i] = entry;
            table->count = i + 1;
        }
        if (!made || entry.buffer == nullptr)
            return false;
    }
    return true;
}

// A layout is a list of buffer indices followed by the elements of its declaration. It is counted
// only after the device has answered with a declaration, so each counted layout has one to
// release.
bool ModelFileReader::readVertexLayouts() {
    uint32_t count = 0;
    auto* table = countedTable(count, sizeof(void*), data.m_pVertexLayouts);
    if (table == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bufferCount = 0, elementCount = 0;
        if (!word(bufferCount))
            return false;
        auto* layout =
            up<S_MODEL_VERTEX_LAYOUT>(S_MODEL_VERTEX_LAYOUT::kHeadBytes + uint64_t(bufferCount) * 4);
        if (layout == nullptr || !read(layout->bufferIndices(), uint64_t(bufferCount) * 4) ||
            !word(elementCount))
            return false;
        layout->bufferCount = bufferCount;
        // Must precede the read, because elements is a stack array of kMaxElements.
        if (elementCount > CDX11VertexDeclaration::kMaxElements)
            return false;
        S_VERTEX_ELEMENT elements[CDX11VertexDeclaration::kMaxElements];
        if (!read(elements, uint64_t(elementCount) * sizeof(S_VERTEX_ELEMENT)))
            return false;
        for (uint32_t e = 0; e < elementCount; ++e)
            if (elements[e].type > kMaxVertexElementType)
                return false;
        layout->declaration =
            device != nullptr ? device->getVertexDeclaration(elements, elementCount) : nullptr;
        if (layout->declaration == nullptr)
            return false;
        table->items()[i] = layout;
        table->count = i + 1;
    }
    return true;
}

// Here a palette is counted before its entries are read. They are plain values without references,
// so a short read needs nothing undone.
bool ModelFileReader::readPalettes() {
    uint32_t count = 0;
    auto* table = countedTable(count, sizeof(void*), data.m_pBonePalettes);
    if (table == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entryCount = 0;
        if (!word(entryCount))
            return false;
        const uint64_t entryBytes = uint64_t(entryCount) * sizeof(S_MODEL_PALETTE_ENTRY);
        auto* palette = up<S_MODEL_PALETTE>(sizeof(S_MODEL_PALETTE) + entryBytes, 4);
        if (palette == nullptr)
            return false;
        palette->entryCount = entryCount;
        table->palettes()[i] = palette;
        table->count = i + 1;
        if (!read(palette->entries(), entryBytes))
            return false;
    }
    return true;
}

// Follows the pattern of readVertexBuffers. The index width is limited to 8, 16 or 32 because the
// byte size, and so the padding, is derived from it.
bool ModelFileReader::readIndexBuffers(uint32_t version) {
    uint32_t count = 0;
    auto* table = countedTable(count, sizeof(S_MODEL_INDEX_BUFFER), data.m_pIndexBuffers);
    if (table == nullptr)
        return false;
    const uint32_t headWords = version <= modelFileWord("0400") ? 2 : 3;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t words[3] = {};
        for (uint32_t w = 0; w < headWords; ++w)
            if (!word(words[w]))
                return false;
        const S_MODEL_INDEX_BUFFER_HEAD head{words[0], words[1], words[2]};
        if (head.bitsPerIndex != 8 && head.bitsPerIndex != 16 && head.bitsPerIndex != 32)
            return false;
        // Five 16-bit indices take 10 bytes, so (4 - 2) % 4 = 2 bytes of padding follow them; 12
        // bytes are followed by none.
        const uint64_t bytes = uint64_t(head.indexCount) * (head.bitsPerIndex / 8);
        if (bytes > UINT32_MAX)
            return false;
        S_MODEL_INDEX_BUFFER entry{};
        uint32_t byteCount = 0;
        const bool made = callback.createIndexBuffer(&entry, &byteCount, head, stream, device);
        // Kept even when the callback answers false, so a buffer it did create is reachable from
        // the model when that is released.
        if (entry.buffer != nullptr) {
            table->entries()[i] = entry;
            table->count = i + 1;
        }
        // Index lists are padded to whole words.
        if (!made || entry.buffer == nullptr || !skip((4 - bytes % 4) % 4))
            return false;
    }
    return true;
}

// The head goes to the stack first, because its range count decides how much room the record
// needs: the head plus 20 bytes for each range.
bool ModelFileReader::readSubmeshes() {
    uint32_t count = 0;
    auto* table = countedTable(count, sizeof(void*), data.m_pSubmeshes);
    if (table == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        S_MODEL_SUBMESH head;
        if (!read(head.words, sizeof head.words))
            return false;
        const uint64_t rangeBytes = uint64_t(head.words[S_MODEL_SUBMESH::kRangeCountWord]) * 20;
        auto* submesh = up<S_MODEL_SUBMESH>(sizeof(S_MODEL_SUBMESH) + rangeBytes, 4);
        if (submesh == nullptr)
            return false;
        *submesh = head;
        table->submeshes()[i] = submesh;
        table->count = i + 1;
        if (!read(submesh + 1, rangeBytes))
            return false;
    }
    return true;
}

// Groups take pointers to skeleton data, so the skeleton chunks must already have been read. Each
// group is a head and then the entries of its two lists, one list after the other, with the counts
// at head bytes 12 and 16.
bool ModelFileReader::readMeshGroups(uint32_t version) {
    uint32_t count = 0;
    auto* table = countedTable(count, sizeof(void*), data.m_pMeshGroups);
    if (table == nullptr)
        return false;
    const uint32_t headBytes = version <= modelFileWord("1400") ? kGroupHeadOldBytes : kGroupHeadBytes;
    // Tells a run of one kind that goes on from one that starts again: kinds 0, 0, 1 pass, 0, 1, 0
    // is refused. firstOfKind and kindCounts can describe just one unbroken run of slots for a
    // kind.
    int32_t lastKind = -1;
    for (uint32_t g = 0; g < count; ++g) {
        uint8_t head[kGroupHeadBytes] = {};
        if (!read(head, headBytes))
            return false;
        const int32_t skeleton = int32_t(wordAt(head));
        const uint32_t kind = wordAt(head + 4) & 0x7FFFFFFFu;
        // A kind's groups stand together: a kind that comes back after another is refused, as
        // are kinds other than 0 and 1 and skeletons not read before this chunk.
        if (kind > 1 || (int32_t(kind) != lastKind && table->kindCounts[kind] != 0))
            return false;
        if (skeleton < 0 || uint32_t(skeleton) >= data.m_skeletonCount)
            return false;
        // Added in 64 bits, so two large list counts cannot wrap to a small pointer array.
        const uint64_t entryCount = uint64_t(wordAt(head + 12)) + wordAt(head + 16);
        auto* group = up<S_MODEL_MESH_GROUP>(sizeof(S_MODEL_MESH_GROUP) + entryCount * sizeof(void*));
        if (group == nullptr)
            return false;
        group->skeletonHeader = reinterpret_cast<const uint8_t*>(data.m_skeletonList[skeleton].header);
        group->boneTable = data.m_skeletonList[skeleton].bones;
        // The top bit of the kind word is a separate flag, which is why the kind above was masked
        // to the low 31 bits.
        group->flag = wordAt(head + 4) >> 31;
        group->listCounts[0] = wordAt(head + 12);
        group->listCounts[1] = wordAt(head + 16);
        for (int r = 0; r < 4; ++r)
            group->ranges[r] = wordAt(head + 20 + 4 * r);
        // Points at the slot in the table, not at the group, so the later groups of the kind
        // follow at firstOfKind[kind][1] and on.
        if (table->kindCounts[kind] == 0)
            table->firstOfKind[kind] = &table->groups()[g];
        ++table->kindCounts[kind];
        lastKind = int32_t(kind);
        table->groups()[g] = group;
        table->count = g + 1;
        for (uint64_t e = 0; e < entryCount; ++e) {
            uint8_t bytes[kMeshEntryFileBytes];
            if (!read(bytes, sizeof bytes))
                return false;
            const uint32_t submeshCount = wordAt(bytes + 24);
            auto* entry = up<S_MODEL_MESH_ENTRY>(sizeof(S_MODEL_MESH_ENTRY) + uint64_t(submeshCount) * 4, 4);
            if (entry == nullptr || !read(entry->submeshIndices(), uint64_t(submeshCount) * 4))
                return false;
            // One byte longer than the name in the file, so a name that fills all 16 bytes still
            // ends in a NUL.
            char name[kMeshNameBytes + 1] = {};
            std::memcpy(name, bytes, kMeshNameBytes);
            entry->nameHash = callback.hashName(name, kMeshNameHashLimit);
            addModelName(entry->nameHash, name);
            entry->sceneSlot = S_MODEL_MESH_ENTRY::kNoSlot;
            entry->meshKind = uint16_t(bytes[16] | bytes[17] << 8);
            entry->value8 = bytes[18];
            // Older files leave a kind-1 entry's partner to its position in the group.
            entry->entryIndex = kind == 1 && version < modelFileWord("4400") ? uint8_t(e) : bytes[19];
            entry->value16 = uint16_t(bytes[20] | bytes[21] << 8);
            entry->submeshCount = submeshCount;
            group->entries()[e] = entry;
        }
    }
    return true;
}

// Reads the bounds and then the sections, which may come in any order. Each section reader goes by
// its own counts and the section's size word is not consulted; a run past the chunk is caught by
// CreateModelData.
bool ModelFileReader::readGeometry(uint32_t version) {
    uint8_t head[36];
    if (!read(head, sizeof head))
        return false;
    float bounds[6];
    std::memcpy(bounds, head + 8, sizeof bounds);
    data.m_boundsMin = Vector4(bounds[0], bounds[1], bounds[2], 1.0f);
    data.m_boundsMax = Vector4(bounds[3], bounds[4], bounds[5], 1.0f);
    const uint32_t sectionCount = wordAt(head + 32);
    uint32_t seen = 0;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        uint32_t type = 0, size = 0;
        if (!word(type) || !word(size))
            return false;
        // Drops the upper half before the range test, which in turn keeps the shift into the seen
        // mask between 1 and 9.
        type &= 0xFFFFu;
        // Each section once: a repeated one would replace a table (and its device objects).
        if (type < 1 || type > 9 || (seen & (1u << type)) != 0)
            return false;
        seen |= 1u << type;
        bool sectionRead = false;
        switch (type) {
        case 1:
            sectionRead = readSection1();
            break;
        case 2:
            sectionRead = readMaterials();
            break;
        case 3:
            sectionRead = readParameterSets();
            break;
        case 4:
            sectionRead = readVertexBuffers(version);
            break;
        case 5:
            sectionRead = readVertexLayouts();
            break;
        case 6:
            sectionRead = readPalettes();
            break;
        case 7:
            sectionRead = readIndexBuffers(version);
            break;
        case 8:
            sectionRead = readSubmeshes();
            break;
        default:
            sectionRead = readMeshGroups(version);
            break;
        }
        if (!sectionRead)
            return false;
    }
    return true;
}

// Stores a skeleton's two lists and its bone table at the limit and registers them under the next
// index. Mesh group heads refer to that index, so it follows the order of the skeleton chunks in
// the file.
bool ModelFileReader::readSkeleton() {
    if (data.m_skeletonCount >= kModelMaxSkeletons)
        return false;
    uint8_t head[16];
    if (!read(head, sizeof head))
        return false;
    const uint32_t boneTableOffset = wordAt(head);
    const uint32_t flags = wordAt(head + 4);
    const uint16_t boneCount = uint16_t(head[8] | head[9] << 8);
    const int16_t firstLength = int16_t(uint16_t(head[10] | head[11] << 8));
    const int16_t secondLength = int16_t(uint16_t(head[12] | head[13] << 8));
    // The lengths are signed 16-bit values, so 0x8000 and above come out negative and are refused
    // before any size is computed from them.
    if (firstLength < 0 || secondLength < 0)
        return false;
    const uint64_t listBytes = 2 * (uint64_t(firstLength) + uint64_t(secondLength));
    // Lists of 3 and 2 values take 10 bytes, which the file pads to 12.
    const uint64_t paddedListBytes = (listBytes + 3) & ~uint64_t(3);
    // The bone table lies after the chunk frame, the 16 head bytes and the padded lists.
    const uint64_t listsEnd = kModelChunkHeaderBytes + sizeof head + paddedListBytes;
    // Without this test the distance to the bone table, computed below by subtraction, could wrap
    // to a huge skip.
    if (boneTableOffset < listsEnd)
        return false;
    auto* header =
        down<S_MODEL_SKELETON_HEADER>((sizeof(S_MODEL_SKELETON_HEADER) + listBytes + 15) & ~uint64_t(15));
    if (header == nullptr)
        return false;
    auto* lists = reinterpret_cast<uint8_t*>(header + 1);
    // Lists, padding and remaining gap together bring the stream exactly to boneTableOffset, where
    // the bones are read next.
    if (!read(lists, listBytes) || !skip(paddedListBytes - listBytes) || !skip(boneTableOffset - listsEnd))
        return false;
    header->flags = flags;
    header->boneCount = boneCount;
    header->firstLength = firstLength;
    header->secondLength = secondLength;
    // The bind-pose bones: the bones plus, for each counted position of the second list, the
    // bones its entry stands for (0xFFFF minus the entry), in 16-bit arithmetic.
    uint16_t total = boneCount;
    const uint16_t* second = header->lists() + firstLength;
    // With 10 bones and one counted entry of 0xFFFD, 0xFFFF - 0xFFFD = 2 is added and the total is
    // 12. The first position is bits 1 to 15 of flags plus one; if that is at or past
    // secondLength, nothing is added.
    for (int32_t k = int32_t((flags >> 1) & 0x7FFF) + 1; k < secondLength; ++k)
        total = uint16_t(total + uint16_t(0xFFFF - second[k]));
    header->countedTotal = total;
    uint8_t* bones = nullptr;
    if (boneCount != 0) {
        bones = down<uint8_t>(uint64_t(boneCount) * kBoneBytes);
        if (bones == nullptr || !read(bones, uint64_t(boneCount) * kBoneBytes))
            return false;
    }
    const uint32_t index = data.m_skeletonCount++;
    data.m_skeletonList[index] = {header, bones};
    // The checked view the model objects and motions use reads the same header and bones.
    const auto* block = reinterpret_cast<const uint8_t*>(&data);
    const auto* headerBytes = reinterpret_cast<const uint8_t*>(header);
    // The view takes offsets from the start of the block, which is where the object itself stands.
    // A skeleton without bones passes its header's offset in place of a bone table. If bind
    // answers false, the file is refused.
    return data.m_skeletonViews[index].bind(block, size_t(data.m_blockBytes), size_t(headerBytes - block),
                                            size_t((bones != nullptr ? bones : headerBytes) - block));
}

// Reads the matrices before storing count and pointer, so the model gets the table only when it is
// complete.
bool ModelFileReader::readMatrices() {
    uint32_t count = 0;
    if (!word(count))
        return false;
    auto* table = down<S_MODEL_MATRIX_TABLE>(sizeof(S_MODEL_MATRIX_TABLE) + uint64_t(count) * kMatrixBytes);
    if (table == nullptr || !read(table + 1, uint64_t(count) * kMatrixBytes))
        return false;
    table->count = count;
    data.m_pMatrices = table;
    return true;
}

// Reads groups of primitives and then brings their axes to length in place. A presence word of 0
// leaves the model without a collision table.
bool ModelFileReader::readCollision() {
    uint32_t presence = 0;
    if (!word(presence))
        return false;
    if (presence == 0)
        return true; // the chunk's rest is skipped by its frame
    uint32_t groupCount = 0;
    if (!skip(8) || !word(groupCount))
        return false;
    auto* table = up<S_MODEL_COLLISION_TABLE>(sizeof(S_MODEL_COLLISION_TABLE) +
                                              uint64_t(groupCount) * sizeof(S_MODEL_COLLISION_GROUP));
    if (table == nullptr)
        return false;
    table->count = groupCount;
    data.m_pCollision = table;
    for (uint32_t g = 0; g < groupCount; ++g) {
        S_MODEL_COLLISION_GROUP& group = table->entries()[g];
        if (!word(group.value) || !word(group.primitiveCount))
            return false;
        bool failed = false;
        // Taken from the limit, which puts the primitives on 16 bytes; a group without primitives
        // keeps a null pointer.
        group.primitives = array<S_MODEL_COLLISION_PRIMITIVE>(
            group.primitiveCount, sizeof(S_MODEL_COLLISION_PRIMITIVE), true, failed);
        if (failed)
            return false;
        for (uint32_t p = 0; p < group.primitiveCount; ++p) {
            S_MODEL_COLLISION_PRIMITIVE& primitive = group.primitives[p];
            if (primitive.words[0] == S_MODEL_COLLISION_PRIMITIVE::kUnscaledKind)
                continue;
            // Each axis takes the length of its extent; an axis of no length stays as it is.
            auto* bytes = reinterpret_cast<uint8_t*>(primitive.words);
            for (int axis = 0; axis < 3; ++axis) {
                // The three extents are floats at bytes 16, 20 and 24, their axes vectors of four
                // floats at 32, 48 and 64.
                uint8_t* vector = bytes + 32 + 16 * axis;
                const float x = floatAt(vector), y = floatAt(vector + 4), z = floatAt(vector + 8);
                const float length = std::sqrt(x * x + y * y + z * z);
                if (!(length > 0.0f))
                    continue;
                // An axis (0, 0, 2) with extent 6 gets the scale 3 and becomes (0, 0, 6). The
                // fourth float is scaled along, though it does not count towards the length.
                const float scale = floatAt(bytes + 16 + 4 * axis) / length;
                for (int c = 0; c < 4; ++c)
                    putFloat(vector + 4 * c, floatAt(vector + 4 * c) * scale);
            }
        }
    }
    return true;
}

// Drives one callback over the blocks of a chunk. A block of 8 to 11 bytes is too short for a
// record count, so it is skipped without calling block.
template <typename Block> bool ModelFileReader::readBlocks(Block&& block) {
    uint32_t blockCount = 0;
    if (!word(blockCount))
        return false;
    for (uint32_t b = 0; b < blockCount; ++b) {
        uint32_t type = 0, size = 0;
        if (!word(type) || !word(size) || size < 8)
            return false;
        const uint64_t start = stream.consumed();
        uint32_t recordCount = 0;
        if (size >= 12 && (!word(recordCount) || !block(type & 0xFFFFu, recordCount)))
            return false;
        // The block's size covers its type and size words; what its reader left is skipped.
        const uint64_t used = stream.consumed() - start;
        // The comparison comes before the subtraction, because a reader that went past its block
        // would otherwise turn the remainder into a huge skip.
        if (used > size - 8 || !skip(size - 8 - used))
            return false;
    }
    return true;
}

// The last type-1 block decides what slot holds. For a block with records, the records callback
// has to store the new table itself, as recordTable does.
template <typename Table, typename Records>
bool ModelFileReader::readEachTypeOneBlock(Table*& slot, Records&& records) {
    return readBlocks([&](uint32_t type, uint32_t count) {
        if (type != 1)
            return true;
        if (count == 0) {
            slot = nullptr;
            return true;
        }
        return records(count);
    });
}

// The mark is set before the count is looked at, so a second type-1 block is refused even when the
// first was empty.
template <typename Records> bool ModelFileReader::readTypeOneBlocks(Records&& records) {
    bool seen = false;
    return readBlocks([&](uint32_t type, uint32_t count) {
        if (type != 1)
            return true;
        if (seen)
            return false;
        seen = true;
        return count == 0 || records(count);
    });
}

// Keeps the records as raw bytes from the limit, under a small table from the cursor. hasSigned is
// worked out once here: it is 1 when some record has a negative first or second word.
bool ModelFileReader::readExtra() {
    return readTypeOneBlocks([&](uint32_t count) {
        auto* table = up<S_MODEL_EXTRA_TABLE>(sizeof(S_MODEL_EXTRA_TABLE));
        // Starting from a missing table as failed makes array read nothing, so one test covers
        // both cases.
        bool failed = table == nullptr;
        const uint8_t* records = array<uint8_t>(count, kExtraRecordBytes, true, failed);
        if (failed)
            return false;
        table->count = count;
        table->records = records;
        table->hasSigned = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (int32_t(wordAt(records + kExtraRecordBytes * i)) < 0 ||
                int32_t(wordAt(records + kExtraRecordBytes * i + 4)) < 0)
                table->hasSigned = 1;
        data.m_pExtra = table;
        return true;
    });
}

namespace {

// offset counts bytes, not words: headWord(head, 12) is the fourth word.
uint32_t headWord(const uint8_t* head, uint32_t offset) {
    return wordAt(head + offset);
}

} // namespace

// Three block types fill three tables. Each record's head says how long the lists behind it are,
// and the lists are read straight from the stream, so the array calls must stay in file order;
// swapping two would read one list's bytes as the other's.
bool ModelFileReader::readCloth(uint32_t version) {
    // A later block of a type replaces the earlier one's table (an empty one clears it); the
    // tables live in the model block, so the earlier one is only left unused.
    return readBlocks([&](uint32_t type, uint32_t count) {
        if (type < 1 || type > 3)
            return true;
        if (count == 0) {
            if (type == 1)
                data.m_pCloth = nullptr;
            else if (type == 2)
                data.m_pClothSprings = nullptr;
            else
                data.m_pClothType3 = nullptr;
            return true;
        }
        bool failed = false;
        if (type == 1) {
            auto* table = recordTable(count, data.m_pCloth);
            if (table == nullptr)
                return false;
            // A shorter head leaves the rest of record.head at the zeros of the fresh block. The
            // list counts used below lie within the first 84 bytes, so they are present in each of
            // the three forms.
            const uint32_t headBytes = version <= modelFileWord("3200")   ? 84
                                       : version <= modelFileWord("4200") ? 100
                                                                          : 116;
            for (uint32_t r = 0; r < count && !failed; ++r) {
                S_MODEL_CLOTH_RECORD& record = table->entries()[r];
                if (!read(record.head, headBytes))
                    return false;
                readPointArrays(record, failed);
                // Two head counts describe one list. They are added in 64 bits so that the sum
                // cannot wrap.
                record.indexList1 = array<uint32_t>(
                    uint64_t(headWord(record.head, 12)) + headWord(record.head, 16), 4, false, failed);
                record.indexList2 = array<uint32_t>(headWord(record.head, 20), 4, false, failed);
            }
        } else if (type == 2) {
            auto* table = recordTable(count, data.m_pClothSprings);
            if (table == nullptr)
                return false;
            const uint32_t headBytes = version <= modelFileWord("3200") ? 64 : 80;
            for (uint32_t r = 0; r < count && !failed; ++r) {
                S_MODEL_CLOTH_SPRING_RECORD& record = table->entries()[r];
                if (!read(record.head, headBytes))
                    return false;
                record.elements = array<uint8_t>(headWord(record.head, 8), 32, true, failed);
                record.indices = array<uint32_t>(headWord(record.head, 12), 4, false, failed);
            }
        } else {
            auto* table = recordTable(count, data.m_pClothType3);
            if (table == nullptr)
                return false;
            for (uint32_t r = 0; r < count && !failed; ++r) {
                S_MODEL_CLOTH3_RECORD& record = table->entries()[r];
                if (!read(record.head, sizeof record.head))
                    return false;
                readPointArrays(record, failed);
                record.indices = array<uint32_t>(headWord(record.head, 12), 4, false, failed);
                record.ranges = array<uint32_t>(headWord(record.head, 20), 8, false, failed);
                // A record without ranges gets one that spans its points, so the table's users
                // find a range either way: 5 points give (0, 4).
                if (!failed && record.ranges == nullptr)
                    failed = (record.ranges = wholeRange(headWord(record.head, 4))) == nullptr;
            }
        }
        return !failed;
    });
}

// points, pointRecords and pointValues run in parallel, all three sized by the word at head byte
// 4. A record without ranges gets its one range from the count at byte 8, where type-3 cloth uses
// the one at byte 4.
bool ModelFileReader::readClothS() {
    return readEachTypeOneBlock(data.m_pClothS, [&](uint32_t count) {
        auto* table = recordTable(count, data.m_pClothS);
        if (table == nullptr)
            return false;
        bool failed = false;
        for (uint32_t r = 0; r < count && !failed; ++r) {
            S_MODEL_CLOTH_S_RECORD& record = table->entries()[r];
            if (!read(record.head, sizeof record.head))
                return false;
            const uint32_t points = headWord(record.head, 4);
            record.points = array<uint8_t>(points, 16, true, failed);
            record.pointRecords = array<uint8_t>(points, 32, false, failed);
            record.pointValues = array<uint32_t>(points, 4, false, failed);
            record.list1 = array<uint32_t>(headWord(record.head, 12), 4, false, failed);
            record.list2 = array<uint8_t>(headWord(record.head, 16), 48, false, failed);
            record.list3 = array<uint8_t>(headWord(record.head, 20), 16, false, failed);
            record.rawBytes = array<uint8_t>(headWord(record.head, 24), 1, true, failed);
            record.ranges = array<uint32_t>(headWord(record.head, 28), 8, false, failed);
            if (!failed && record.ranges == nullptr)
                failed = (record.ranges = wholeRange(headWord(record.head, 8))) == nullptr;
        }
        return !failed;
    });
}

// Uses the same point arrays as the cloth records plus a single index list. The shorter head ends
// 16 bytes early, and those bytes of the record stay 0.
bool ModelFileReader::readClothV(uint32_t version) {
    return readEachTypeOneBlock(data.m_pClothV, [&](uint32_t count) {
        auto* table = recordTable(count, data.m_pClothV);
        if (table == nullptr)
            return false;
        const uint32_t headBytes = version <= modelFileWord("0200") ? 100 : 116;
        bool failed = false;
        for (uint32_t r = 0; r < count && !failed; ++r) {
            S_MODEL_CLOTH_V_RECORD& record = table->entries()[r];
            if (!read(record.head, headBytes))
                return false;
            readPointArrays(record, failed);
            record.indices = array<uint32_t>(headWord(record.head, 12), 4, false, failed);
        }
        return !failed;
    });
}

// Reads three head forms and brings the two shorter ones into the form of the longest: missing
// head fields get fixed values, segments are widened from 28 to 44 bytes and their frames are
// computed. An unknown version leaves headBytes at 0 and is refused only when a type-1 block has
// records.
bool ModelFileReader::readHair(uint32_t version) {
    uint32_t headBytes = 0;
    switch (version) {
    case modelFileWord("0100"):
        headBytes = 48;
        break;
    case modelFileWord("1100"):
        headBytes = 52;
        break;
    case modelFileWord("2100"):
        headBytes = 76;
        break;
    default:
        break;
    }
    return readEachTypeOneBlock(data.m_pHair, [&](uint32_t count) {
        if (headBytes == 0)
            return false;
        auto* table = recordTable(count, data.m_pHair);
        if (table == nullptr)
            return false;
        for (uint32_t r = 0; r < count; ++r) {
            S_MODEL_HAIR_RECORD& record = table->entries()[r];
            uint8_t* head = record.head;
            if (!read(head, headBytes))
                return false;
            // A 48-byte head passes through both steps: it gets this word first and then the
            // fields a 52-byte head lacks too.
            if (headBytes == 48)
                putWord(head + 48, 20);
            // Supplies bytes 52 to 75: the word 2, -1 at 56 and 72, and in between a copy of the
            // 12 bytes at 16.
            if (headBytes <= 52) {
                putWord(head + 52, 2);
                putFloat(head + 56, -1.0f);
                putFloat(head + 72, -1.0f);
                std::memcpy(head + 60, head + 16, 12);
            }
            const uint32_t segmentCount = headWord(head, 4);
            const uint64_t segmentBytes = uint64_t(segmentCount) * kHairSegmentBytes;
            auto* segments = segmentCount != 0 ? up<uint8_t>(segmentBytes, 4) : nullptr;
            if (segmentCount != 0 && segments == nullptr)
                return false;
            // Segments of the longest form have the same 44 bytes in the file and in memory, so
            // one read takes them all. The others are 28 bytes in the file and must be read one by
            // one into wider places.
            if (headBytes == 76) {
                if (!read(segments, segmentBytes))
                    return false;
            } else {
                for (uint32_t s = 0; s < segmentCount; ++s) {
                    uint8_t* segment = segments + uint64_t(s) * kHairSegmentBytes;
                    if (!read(segment, kHairOldSegmentBytes))
                        return false;
                    putFloat(segment + 28, -1.0f);
                }
            }
            const uint64_t indexBytes = uint64_t(headWord(head, 8)) * 4;
            const uint32_t pointCount = headWord(head, 12);
            const uint64_t pointBytes = uint64_t(pointCount) * 12;
            // Indices and points follow each other in the file as in memory, so one place and one
            // read serve both. The points begin indexBytes into it.
            auto* lists = up<uint8_t>(indexBytes + pointBytes, 4);
            if (lists == nullptr || !read(lists, indexBytes + pointBytes))
                return false;
            record.segments = segments;
            record.indices = indexBytes != 0 ? reinterpret_cast<const uint32_t*>(lists) : nullptr;
            record.points = reinterpret_cast<const float*>(lists + indexBytes);
            if (headBytes == 76)
                continue;
            // Older files leave each segment's frame to the loader: the direction to the next
            // point crossed with its normal against the up axis. A segment without a next point
            // keeps its floats.
            for (uint32_t s = 0; s < segmentCount; ++s) {
                uint8_t* segment = segments + uint64_t(s) * kHairSegmentBytes;
                const uint32_t i = wordAt(segment + 24);
                // With 4 points, indices 0 to 2 have a next point and 3 has none. The sum is made
                // in 64 bits so that an index of 0xFFFFFFFF cannot wrap to 0.
                if (i >= pointCount || uint64_t(i) + 1 >= pointCount)
                    continue;
                const float* a = record.points + 3 * uint64_t(i);
                float frame[3];
                // When the points coincide or the segment is vertical, the frame bytes keep the
                // zeros of the fresh block.
                if (!hairSegmentFrame(a, a + 3, frame))
                    continue;
                for (int c = 0; c < 3; ++c)
                    putFloat(segment + 32 + 4 * c, frame[c]);
            }
        }
        return true;
    });
}

// Nodes and links vary in length in the file but get fixed strides in memory, 80 and 40 bytes, so
// entry n is found by multiplication. Slots the file does not supply are filled with markers.
bool ModelFileReader::readSoftBodies() {
    return readEachTypeOneBlock(data.m_pSoftBodies, [&](uint32_t count) {
        auto* table = recordTable(count, data.m_pSoftBodies);
        if (table == nullptr)
            return false;
        bool failed = false;
        for (uint32_t r = 0; r < count && !failed; ++r) {
            S_MODEL_SOFT_BODY_RECORD& record = table->entries()[r];
            if (!read(record.head, sizeof record.head))
                return false;
            // Nodes: 40 bytes, then as many 8-byte slots as the node's word 9 says (at most 4);
            // the unused slots hold (-1, 0).
            const uint32_t nodeCount = headWord(record.head, 4);
            if (nodeCount != 0) {
                auto* nodes = up<uint8_t>(uint64_t(nodeCount) * kSoftNodeBytes, 8);
                if (nodes == nullptr)
                    return false;
                for (uint32_t n = 0; n < nodeCount; ++n) {
                    uint8_t* node = nodes + uint64_t(n) * kSoftNodeBytes;
                    if (!read(node, kSoftNodeFileBytes))
                        return false;
                    const uint32_t slots = wordAt(node + 36);
                    // The slot count is checked before the read, since a larger one would run over
                    // into the next node.
                    if (slots > kSoftNodeMaxSlots || !read(node + kSoftNodeFileBytes, uint64_t(slots) * 8))
                        return false;
                    for (uint32_t k = slots; k < kSoftNodeMaxSlots; ++k) {
                        putWord(node + kSoftNodeFileBytes + 8 * k, 0xFFFFFFFFu);
                        putWord(node + kSoftNodeFileBytes + 8 * k + 4, 0);
                    }
                }
                record.nodes = nodes;
            }
            // Links: 8 bytes, then as many word slots as the link's byte 4 says (at most 8); the
            // unused slots hold -1.
            const uint32_t linkCount = headWord(record.head, 8);
            if (linkCount != 0) {
                auto* links = up<uint8_t>(uint64_t(linkCount) * kSoftLinkBytes, 8);
                if (links == nullptr)
                    return false;
                for (uint32_t l = 0; l < linkCount; ++l) {
                    uint8_t* link = links + uint64_t(l) * kSoftLinkBytes;
                    if (!read(link, kSoftLinkFileBytes))
                        return false;
                    const uint32_t slots = link[4];
                    // As with the nodes, the bound comes first so that the slots stay within the
                    // link's 40 bytes.
                    if (slots > kSoftLinkMaxSlots || !read(link + kSoftLinkFileBytes, uint64_t(slots) * 4))
                        return false;
                    for (uint32_t k = slots; k < kSoftLinkMaxSlots; ++k)
                        putWord(link + kSoftLinkFileBytes + 4 * k, 0xFFFFFFFFu);
                }
                record.links = links;
            }
            const uint32_t groupCount = headWord(record.head, 12);
            if (groupCount != 0) {
                auto* groups = up<const uint32_t*>(uint64_t(groupCount) * sizeof(void*));
                if (groups == nullptr)
                    return false;
                for (uint32_t g = 0; g < groupCount; ++g) {
                    uint8_t groupHead[8];
                    if (!read(groupHead, sizeof groupHead))
                        return false;
                    // A group's length is known only after its head, so each group gets a place of
                    // its own. The head is copied in front of the indices, which puts their count
                    // at word 1 and the first index at word 2.
                    const uint64_t indexBytes = uint64_t(wordAt(groupHead + 4)) * 4;
                    auto* group = up<uint8_t>(sizeof groupHead + indexBytes, 4);
                    if (group == nullptr || !read(group + sizeof groupHead, indexBytes))
                        return false;
                    std::memcpy(group, groupHead, sizeof groupHead);
                    groups[g] = reinterpret_cast<const uint32_t*>(group);
                }
                record.groups = groups;
            }
            record.list1 = array<uint32_t>(headWord(record.head, 16), 4, false, failed);
            record.list2 = array<uint32_t>(headWord(record.head, 20), 4, false, failed);
            // In the file the list counted at byte 32 stands before the one counted at byte 24, so
            // these two calls must keep their order.
            record.list3 = array<uint32_t>(headWord(record.head, 32), 4, false, failed);
            record.list4 = array<uint8_t>(headWord(record.head, 24), 12, false, failed);
        }
        return !failed;
    });
}

// An object with an allocator was built at the start of a larger block, so it cannot be deleted:
// the destructor is called by hand and the block is freed at the object's address. The allocator
// is copied out first, because the member is gone once the destructor has run.
void CModelData::destroySelf() {
    IMemoryAllocator* allocator = m_pAllocator;
    if (allocator == nullptr) {
        delete this;
        return;
    }
    this->~CModelData();
    allocator->free(this);
}

// Builds object and tables in one block and answers null when the file is refused or memory is
// lacking. Without an allocator the system's is used, and without a callback a default one. The
// caller owns one reference to the result.
CModelData* CModelData::CreateModelData(IInputStream& input, CDX11GraphicsDevice* device,
                                        IMemoryAllocator* allocator, ICreateModelDataCallBack* callback) {
    uint32_t chunkCount = 0;
    S_MODEL_COUNTS counts;
    if (!checkModelHeader(input, &chunkCount) || !readModelCounts(input, counts))
        return nullptr;
    const uint64_t tableBytes = modelBlockSize(counts);
    // Tested before any memory is asked for, so an excessive count is refused without an
    // allocation. A sum that did not fit 64 bits arrives here as the largest value.
    if (tableBytes > kModelBlockMaxBytes)
        return refused("counts record asks for more than a model block holds");
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* block = allocator->allocateZero(kObjectBytes + tableBytes, S_ALLOC_TAG{7, 0, nullptr});
    if (block == nullptr)
        return refused("no memory for the model block");
    auto* data = new (block) CModelData();
    data->m_pAllocator = allocator;
    // readSkeleton hands this size to the skeleton views as the extent of the block, so it must be
    // set before the chunks are read.
    data->m_blockBytes = kObjectBytes + tableBytes;
    // This reference passes to the caller on success. On failure the release at the end gives it
    // up, and the partly read model with it.
    data->addRef();

    ICreateModelDataCallBack defaults;
    // Wraps the input after header and counts have been read, so those bytes are not in its total.
    // The checks below use differences, which makes the starting point irrelevant.
    CountingStream stream(input);
    uint8_t* const base = static_cast<uint8_t*>(block);
    ModelFileReader reader{stream, {base + kObjectBytes, base + kObjectBytes + tableBytes},
                           *data,  counts,
                           device, callback != nullptr ? *callback : defaults};
    // Stays 0 when the file has no geometry chunk, and finalizeMeshGroups is then called with 0.
    uint32_t geometryVersion = 0;
    uint32_t seen = 0; // chunk kinds read, by their bit below
    bool read = true;
    for (uint32_t chunk = 1; read && chunk < chunkCount; ++chunk) {
        ChunkHeader header;
        if (!readChunkHeader(stream, header) || header.size < kModelChunkHeaderBytes) {
            noteRefusal("chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount) +
                        ": header cut short or size below its header");
            read = false;
            break;
        }
        // The size test above keeps this from wrapping; a chunk of exactly the header's size has
        // an empty body.
        const uint32_t bodyBytes = header.size - kModelChunkHeaderBytes;
        const uint64_t start = stream.consumed();
        // Every chunk but the skeleton comes at most once: a repeated one would replace a table
        // and the device objects it holds.
        uint32_t kindBit = 0;
        switch (header.tag) {
        case kModelChunkGeometry:
            kindBit = 1u << 0;
            read = reader.readGeometry(header.version);
            geometryVersion = header.version;
            break;
        case kModelChunkMatrices:
            kindBit = 1u << 1;
            read = reader.readMatrices();
            break;
        // kindBit stays 0 here, so several skeleton chunks pass the repeat test. readSkeleton sets
        // their limit.
        case kModelChunkSkeleton:
            read = reader.readSkeleton();
            break;
        case kModelChunkCollision:
            kindBit = 1u << 2;
            read = reader.readCollision();
            break;
        case kModelChunkExtra:
            kindBit = 1u << 3;
            read = reader.readExtra();
            break;
        case kModelChunkCloth:
            kindBit = 1u << 4;
            read = reader.readCloth(header.version);
            break;
        case kModelChunkClothS:
            kindBit = 1u << 5;
            read = reader.readClothS();
            break;
        case kModelChunkClothV:
            kindBit = 1u << 6;
            read = reader.readClothV(header.version);
            break;
        case kModelChunkHair:
            kindBit = 1u << 7;
            read = reader.readHair(header.version);
            break;
        case kModelChunkSoftBody:
            kindBit = 1u << 8;
            read = reader.readSoftBodies();
            break;
        case kModelChunkCounts:
            // A second counts record has no place in a file.
            read = false;
            break;
        // An unknown tag is no error: nothing is read for it, and the step after the switch skips
        // its whole body.
        default:
            break;
        }
        if (!read || (seen & kindBit) != 0) {
            noteRefusal(chunkReason(header.tag, read ? "comes twice" : kChunkRefused));
            read = false;
            break;
        }
        seen |= kindBit;
        // A chunk is held to its size: a reader that went past it refuses the file, what it left
        // (and any chunk no reader knows) is skipped.
        const uint64_t used = stream.consumed() - start;
        // A body of 100 bytes of which 92 were used has 8 skipped. With 104 used the first test
        // fails, so the subtraction is not reached.
        read = used <= bodyBytes && skipExactly(stream, bodyBytes - used);
        if (!read)
            noteRefusal(chunkReason(header.tag, used > bodyBytes ? "reads past its size" : "cut short"));
    }
    // Reached with read still true only when all chunks were accepted. A mismatch found here takes
    // the same way out as a bad chunk.
    if (read && !data->finalizeMeshGroups(geometryVersion)) {
        noteRefusal("mesh groups do not match the geometry");
        read = false;
    }
    if (!read) {
        data->release();
        return nullptr;
    }
    return data;
}

} // namespace vxgl
