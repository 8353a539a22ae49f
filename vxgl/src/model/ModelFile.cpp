// The model file container: header and chunk frames, the counts record and the block it sizes,
// and the loader that reads a file into one block.
#include "vxgl/model/ModelFile.h"

#include <cstring>
#include <new>

#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelTables.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

uint32_t wordAt(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool readExactly(IInputStream& stream, void* buffer, uint64_t count) {
    return count == 0 || stream.read(buffer, 0, count) == count;
}

bool skipExactly(IInputStream& stream, uint64_t count) { return count == 0 || stream.skip(count) == count; }

struct ChunkHeader {
    uint32_t tag = 0;
    uint32_t version = 0;
    uint32_t size = 0;
};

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

} // namespace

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

uint64_t modelBlockSize(const S_MODEL_COUNTS& counts) {
    // Every word is a file value: the sum runs in 128 bits so no product wraps, and answers the
    // largest 64-bit value when it does not fit (which any cap refuses).
    __extension__ typedef unsigned __int128 Wide;
    const auto w = [&counts](uint32_t offset) { return Wide(counts.w(offset)); };
    const auto larger = [](Wide a, Wide b) { return a > b ? a : b; };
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
    const Wide size = 16 * (tables / 16) + 48 * w(4) * w(8) + 64 * w(12) + 64 * w(16) + 96 * w(88) + 32 * w(100) +
                      16 * w(112) + 48 * w(116) + 48 * w(128) + 16 * w(140) + 48 * w(144) + 16 * w(156) +
                      16 * w(236) + 48 * w(240) + 16 * ((w(36) + 15) / 16) + 32 + w(168);
    return size > Wide(UINT64_MAX) ? UINT64_MAX : uint64_t(size);
}

bool readModelCounts(IInputStream& stream, S_MODEL_COUNTS& counts) {
    ChunkHeader header;
    if (!readChunkHeader(stream, header) || header.tag != kModelChunkCounts)
        return false;
    uint8_t record[S_MODEL_COUNTS::kWordCount * 4] = {};
    if (!readExactly(stream, record, modelCountsRecordBytes(header.version)))
        return false;
    for (uint32_t i = 0; i < S_MODEL_COUNTS::kWordCount; ++i)
        counts.words[i] = wordAt(record + 4 * i);
    return true;
}

bool measureModelData(IInputStream& stream, uint64_t* size) {
    S_MODEL_COUNTS counts;
    if (!readModelCounts(stream, counts))
        return false;
    if (size != nullptr)
        *size = modelBlockSize(counts);
    return true;
}

bool checkModelHeader(IInputStream& stream, uint32_t* chunkCount) {
    uint8_t header[kModelFileHeaderBytes];
    if (!readExactly(stream, header, sizeof header))
        return false;
    if (wordAt(header) != kModelFileMagic ||
        wordAt(header + 4) - kModelFileOldestVersion > kModelFileNewestVersion - kModelFileOldestVersion)
        return false;
    const uint32_t headerSize = wordAt(header + 12);
    // A header size below 24 would point into the header itself.
    if (headerSize < kModelFileHeaderBytes || !skipExactly(stream, headerSize - kModelFileHeaderBytes))
        return false;
    if (chunkCount != nullptr)
        *chunkCount = wordAt(header + 20);
    return true;
}


// The two ends of a model block's free space: tables holding pointers are taken upwards from the
// cursor, bulk arrays downwards from the limit. Every placement checks that the ends do not cross,
// so a counts record that undercounts its file refuses the file instead of writing past the block.
struct ModelBlockPlace {
    uint8_t* cursor;
    uint8_t* limit;

    uint64_t room() const { return cursor <= limit ? uint64_t(limit - cursor) : 0; }
    // bytes from the cursor, the cursor first rounded up to alignment; null when they do not fit.
    uint8_t* up(uint64_t bytes, uint64_t alignment = 8) {
        const uint64_t pad = (alignment - uint64_t(reinterpret_cast<uintptr_t>(cursor)) % alignment) % alignment;
        if (pad > room() || bytes > room() - pad)
            return nullptr;
        uint8_t* place = cursor + pad;
        cursor = place + bytes;
        return place;
    }
    // bytes below the limit, the place rounded down to 16; null when they do not fit.
    uint8_t* down(uint64_t bytes) {
        if (bytes > room())
            return nullptr;
        uint8_t* place = reinterpret_cast<uint8_t*>(uintptr_t(limit - bytes) & ~uintptr_t(15));
        if (place < cursor)
            return nullptr;
        limit = place;
        return place;
    }
};

// Reads the chunks of one file into the model block. Each reader answers false for a short read,
// a table that does not fit the block, or a value outside the data model.
struct ModelFileReader {
    IInputStream& stream;
    ModelBlockPlace place;
    CModelData& data;
    const S_MODEL_COUNTS& counts;

    bool read(void* buffer, uint64_t count) { return readExactly(stream, buffer, count); }
    bool word(uint32_t& value) {
        uint8_t bytes[4];
        if (!read(bytes, 4))
            return false;
        value = wordAt(bytes);
        return true;
    }

    bool readGeometry(uint32_t version);
    bool readSection1();
    bool readMaterials();
    bool readParameterSets();
    bool readPalettes();
    bool readSubmeshes();
};

bool ModelFileReader::readSection1() {
    uint32_t count = 0, unused = 0;
    if (!word(count) || !word(unused))
        return false;
    const uint64_t bytes = sizeof(S_MODEL_SECTION1_TABLE) + uint64_t(count) * sizeof(S_MODEL_SECTION1_RECORD);
    auto* table = reinterpret_cast<S_MODEL_SECTION1_TABLE*>(place.down(bytes));
    if (table == nullptr)
        return false;
    table->count = count;
    data.m_pSection1Records = table;
    return read(table->records(), uint64_t(count) * sizeof(S_MODEL_SECTION1_RECORD));
}

bool ModelFileReader::readMaterials() {
    uint32_t count = 0;
    if (!word(count))
        return false;
    auto* table = reinterpret_cast<S_MODEL_MATERIAL_TABLE*>(place.up(4 + uint64_t(count) * sizeof(S_MODEL_MATERIAL), 4));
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

bool ModelFileReader::readParameterSets() {
    // Values live in an area below the limit: types 4 and 7 from its top downwards, all others
    // from its bottom upwards, in file order.
    const uint64_t areaBytes = 16 * ((uint64_t(counts.w(36)) + 15) / 16);
    if (areaBytes > place.room())
        return false;
    uint8_t* const areaBottom = place.limit - areaBytes;
    uint8_t* valueBottom = areaBottom;
    uint8_t* valueTop = place.limit;
    place.limit = areaBottom;

    uint32_t setCount = 0;
    if (!word(setCount))
        return false;
    auto* table = reinterpret_cast<ModelDataTable*>(place.up(sizeof(ModelDataTable) + uint64_t(setCount) * sizeof(void*)));
    if (table == nullptr)
        return false;
    table->groupCount = 0;
    table->groups = reinterpret_cast<S_MODEL_TABLE_GROUP**>(table + 1);
    data.m_table = table;
    for (uint32_t s = 0; s < setCount; ++s) {
        uint32_t parameterCount = 0;
        if (!word(parameterCount))
            return false;
        auto* set = reinterpret_cast<S_MODEL_TABLE_GROUP*>(
            place.up(sizeof(S_MODEL_TABLE_GROUP) + uint64_t(parameterCount) * sizeof(S_MODEL_TABLE_RECORD)));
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
                if (std::strcmp(reinterpret_cast<const char*>(record.inner), "fBW") == 0)
                    record.reserved = (record.reserved & 0xFFFF0000u) | 2u;
            }
            if (valueSize != 0) {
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

bool ModelFileReader::readPalettes() {
    uint32_t count = 0;
    if (!word(count))
        return false;
    auto* table = reinterpret_cast<S_MODEL_PALETTE_TABLE*>(place.up(sizeof(S_MODEL_PALETTE_TABLE) + uint64_t(count) * sizeof(void*)));
    if (table == nullptr)
        return false;
    data.m_pBonePalettes = table;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entryCount = 0;
        if (!word(entryCount))
            return false;
        const uint64_t entryBytes = uint64_t(entryCount) * sizeof(S_MODEL_PALETTE_ENTRY);
        auto* palette = reinterpret_cast<S_MODEL_PALETTE*>(place.up(sizeof(S_MODEL_PALETTE) + entryBytes, 4));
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

bool ModelFileReader::readSubmeshes() {
    uint32_t count = 0;
    if (!word(count))
        return false;
    auto* table = reinterpret_cast<S_MODEL_SUBMESH_TABLE*>(place.up(sizeof(S_MODEL_SUBMESH_TABLE) + uint64_t(count) * sizeof(void*)));
    if (table == nullptr)
        return false;
    data.m_pSubmeshes = table;
    for (uint32_t i = 0; i < count; ++i) {
        S_MODEL_SUBMESH head;
        if (!read(head.words, sizeof head.words))
            return false;
        const uint64_t rangeBytes = uint64_t(head.words[S_MODEL_SUBMESH::kRangeCountWord]) * 20;
        auto* submesh = reinterpret_cast<S_MODEL_SUBMESH*>(place.up(sizeof(S_MODEL_SUBMESH) + rangeBytes, 4));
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

bool ModelFileReader::readGeometry(uint32_t /*version*/) {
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
        type &= 0xFFFFu;
        // Each section once: a repeated one would replace a table (and its device objects).
        if (type < 1 || type > 9 || (seen & (1u << type)) != 0)
            return false;
        seen |= 1u << type;
        bool read = false;
        switch (type) {
        case 1:
            read = readSection1();
            break;
        case 2:
            read = readMaterials();
            break;
        case 3:
            read = readParameterSets();
            break;
        case 6:
            read = readPalettes();
            break;
        case 8:
            read = readSubmeshes();
            break;
        default:
            // The buffer, layout and mesh-group sections are not read by this loader yet: a file
            // carrying them is refused rather than loaded without them.
            read = false;
            break;
        }
        if (!read)
            return false;
    }
    return true;
}

void CModelData::destroySelf() {
    IMemoryAllocator* allocator = m_pAllocator;
    if (allocator == nullptr) {
        delete this;
        return;
    }
    this->~CModelData();
    allocator->free(this);
}

// The device and the callback serve the model chunks' readers.
CModelData* CModelData::CreateModelData(IInputStream& stream, CDX11GraphicsDevice* /*device*/,
                                        IMemoryAllocator* allocator, ICreateModelDataCallBack* /*callback*/) {
    uint32_t chunkCount = 0;
    S_MODEL_COUNTS counts;
    if (!checkModelHeader(stream, &chunkCount) || !readModelCounts(stream, counts))
        return nullptr;
    const uint64_t tableBytes = modelBlockSize(counts);
    if (tableBytes > kModelBlockMaxBytes)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* block = allocator->allocateZero(kObjectBytes + tableBytes, S_ALLOC_TAG{7, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* data = new (block) CModelData();
    data->m_pAllocator = allocator;
    data->m_blockBytes = kObjectBytes + tableBytes;
    data->addRef();

    uint8_t* const base = static_cast<uint8_t*>(block);
    ModelFileReader reader{stream, {base + kObjectBytes, base + kObjectBytes + tableBytes}, *data, counts};
    bool geometrySeen = false;
    bool read = true;
    for (uint32_t chunk = 1; read && chunk < chunkCount; ++chunk) {
        ChunkHeader header;
        if (!readChunkHeader(stream, header)) {
            read = false;
            break;
        }
        switch (header.tag) {
        case kModelChunkGeometry:
            read = !geometrySeen && reader.readGeometry(header.version);
            geometrySeen = true;
            break;
        case kModelChunkCounts:
        case kModelChunkMatrices:
        case kModelChunkSkeleton:
        case kModelChunkCollision:
        case kModelChunkExtra:
        case kModelChunkCloth:
        case kModelChunkClothS:
        case kModelChunkClothV:
        case kModelChunkHair:
        case kModelChunkSoftBody:
            // A second counts record has no place in a file, and the model chunks' readers are
            // not part of this loader yet: a file that carries such a chunk is refused rather than
            // loaded without it.
            read = false;
            break;
        default:
            read = header.size >= kModelChunkHeaderBytes && skipExactly(stream, header.size - kModelChunkHeaderBytes);
            break;
        }
    }
    if (!read) {
        data->release();
        return nullptr;
    }
    return data;
}

} // namespace vxgl
