// Shader files: reading and converting the header part, the checks that make every later offset
// safe to follow, program creation from the program section and the small accessors.
#include "vxgl/shader/ShaderFile.h"

#include "platform/gpu/GpuProgram.h"

#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Reads a shader file into one block behind its object, brings older layouts to the current one,
// and hands out pointers into that image. readWith does this in a fixed order: header, size
// checks, tables, convert, validate. Most getters follow stored offsets without checking them
// again, so they depend on validate having passed. Program bytes live in a second buffer: load
// fills it with the whole section, while open keeps the file handle and createProgram fetches one
// program at a time. releasePrograms gives up that buffer and handle, and the image stays usable.
constexpr uint32_t kDefaultsVersion4000 = 0x30303034u;
constexpr uint32_t kDefaultsVersion5000 = 0x30303035u;
// Top bit set by convert on a texture name offset that still has to be moved.
constexpr uint32_t kNameMark = 0x80000000u;
// Header words that are offsets of the older layouts and move with the header's growth.
constexpr uint32_t kMovedHeaderWords[] = {116, 120, 124, 128, 132, 136, 140, 144, 148, 152, 156, 160, 164,
                                          172, 176,
                                          // program tables of hull, domain, geometry and compute
                                          208, 212, 216, 228};

// Copies the word instead of casting the pointer, so offset need not be aligned. The caller must
// already know that the four bytes lie inside the image.
uint32_t shaderFileWord(const uint8_t* image, uint32_t offset) {
    uint32_t word;
    std::memcpy(&word, image + offset, 4);
    return word;
}
void putShaderFileWord(uint8_t* image, uint32_t offset, uint32_t word) {
    std::memcpy(image + offset, &word, 4);
}

S_ALLOC_TAG shaderFileTag() {
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    return tag;
}

// Zero means an unknown magic or version, which is how isShaderFile and readWith recognise a file
// they cannot handle. The old magic is accepted with a single version.
uint32_t shaderFileHeaderSize(uint32_t magic, uint32_t version) {
    if (magic == CShaderFile::kOldMagic)
        return version == CShaderFile::kVersion7110 ? 184 : 0;
    if (magic != CShaderFile::kMagic)
        return 0;
    switch (version) {
    case CShaderFile::kVersion1000:
        return 220;
    case CShaderFile::kVersion2000:
        return 232;
    case CShaderFile::kVersion3000:
        return 256;
    default:
        return 0;
    }
}

// Whether [offset, offset + count * size) lies inside an image of `limit` bytes.
bool shaderRangeFits(uint64_t offset, uint64_t count, uint64_t size, uint64_t limit) {
    // An empty range fits wherever its offset points, so the offset of a table with no records is
    // not checked and must not be followed.
    if (count == 0 || size == 0)
        return true;
    // Divides instead of multiplying, so huge counts cannot overflow. With limit 100, offset 40
    // and size 16, (100 - 40) / 16 gives 3: three records fit, a fourth would end at 104.
    if (offset > limit || count > (limit - offset) / size)
        return false;
    return true;
}

// Whether count records read in place (through a pointer of their type, whose fields need 4-byte
// alignment) start at a 4-byte boundary and end inside the first limit bytes.
bool shaderRecordsFit(uint64_t offset, uint64_t count, uint64_t size, uint64_t limit) {
    return offset % 4 == 0 && shaderRangeFits(offset, count, size, limit);
}

// Whether a zero-terminated string starts at offset inside the image.
bool shaderStringFits(const uint8_t* image, uint64_t offset, uint64_t limit) {
    // Must come first, because limit - offset would wrap for an offset past the end and the search
    // would run outside the image.
    if (offset >= limit)
        return false;
    return std::memchr(image + offset, 0, limit - offset) != nullptr;
}

// Header byte offsets of each stage's program count, program table and profile. The index order is
// vertex, pixel, hull, domain, geometry, compute, and it must stay the same as in passProgramIndex
// and createProgram.
const int kStageCountOffsets[kShaderFileStageCount] = {104, 108, 196, 200, 204, 224};
const int kStageTableOffsets[kShaderFileStageCount] = {152, 156, 208, 212, 216, 228};
const int kStageProfileOffsets[kShaderFileStageCount] = {52, 56, 184, 188, 192, 220};

// A negative result means that the pass has no program for this stage; validate accepts it without
// comparing it to the count.
int16_t passProgramIndex(const S_SHADER_PASS_RECORD& record, int stage) {
    switch (stage) {
    case 0:
        return record.vertex;
    case 1:
        return record.pixel;
    case 2:
        return record.hull;
    case 3:
        return record.domain;
    case 4:
        return record.geometry;
    default:
        return record.compute;
    }
}

} // namespace

static_assert(sizeof(CShaderFile) <= 96, "the image starts 96 bytes into the object's block");

// Multiplies by 27 and adds each character, wrapping at 32 bits: "ab" gives 97 * 27 + 98 = 2717.
// Characters are sign-extended, so byte 0xFF subtracts 1. findShaderParameter compares the result
// with hashes stored in files, so the formula cannot change without breaking those lookups.
uint32_t hashShaderName(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p != '\0'; ++p)
        h = h * 27u + uint32_t(int32_t(int8_t(*p)));
    return h;
}

// Where the header part is read from: a stream or a file-device handle.
struct CShaderFile::Source {
    IInputStream* stream = nullptr;
    CFileDevice* device = nullptr;
    uint64_t handle = 0;

    // Returns the number of bytes obtained, with a device error reported as 0, so callers detect
    // failure by comparing it with the count they asked for.
    uint64_t read(void* buffer, uint64_t count) {
        if (count == 0)
            return 0;
        if (stream != nullptr) {
            uint64_t total = 0;
            while (total < count) {
                // A stream may deliver less than requested, so reading goes on behind the bytes
                // already received until the count is reached or a read yields nothing.
                const uint64_t got = stream->read(buffer, total, count - total);
                if (got == 0)
                    break;
                total += got;
            }
            return total;
        }
        uint64_t got = 0;
        if (device == nullptr || device->read(handle, buffer, count, &got, false) != 0)
            return 0;
        return got;
    }
};

// The header must have at least 8 readable bytes, for the magic and the version.
bool CShaderFile::isShaderFile(const void* header) {
    uint32_t words[2];
    std::memcpy(words, header, sizeof words);
    return shaderFileHeaderSize(words[0], words[1]) != 0;
}

// One record exists for each pass of each combination of states and parameter set. 2 passes, 3
// records in the first state table, the other state tables empty and 4 parameter sets give 2 * 3 *
// 4 = 24.
uint64_t CShaderFile::getTechniqueRecordCount(const S_SHADER_FILE_HEADER& h) {
    // In 64 bits, saturating: a product past the range can never fit an image anyway.
    const uint32_t factors[8] = {h.passCount,      h.stateCounts[0], h.stateCounts[1], h.stateCounts[2],
                                 h.stateCounts[3], h.stateCounts[4], h.stateCounts[5], h.parameterSetCount};
    uint64_t count = h.passCount;
    if (count == 0)
        return 0;
    for (int k = 1; k < 8; ++k) {
        // An empty table still offers one choice, namely none, so it counts as 1 and does not wipe
        // out the product.
        const uint64_t m = factors[k] != 0 ? factors[k] : 1;
        if (count > UINT64_MAX / m)
            return UINT64_MAX;
        count *= m;
    }
    return count;
}

// Reads up to the start of the program section and leaves the stream there, which load relies on
// to continue with the programs.
CShaderFile* CShaderFile::read(IInputStream* stream, IMemoryAllocator* allocator) {
    if (stream == nullptr)
        return nullptr;
    Source source;
    source.stream = stream;
    return readWith(source, allocator);
}

// Does not close the handle, not even on failure; that is left to the caller, as open does.
CShaderFile* CShaderFile::readFromHandle(uint64_t handle, IMemoryAllocator* allocator, CFileDevice* device) {
    if (device == nullptr && getSystem() != nullptr)
        device = getSystem()->getFileDevice();
    if (device == nullptr)
        return nullptr;
    Source source;
    source.device = device;
    source.handle = handle;
    CShaderFile* file = readWith(source, allocator);
    if (file != nullptr)
        file->m_device = device;
    return file;
}

CShaderFile* CShaderFile::readWith(Source& source, IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    // Zeroed because an older header fills just part of it. The program counts a short header
    // lacks then read as 0, so those stages appear empty.
    alignas(8) uint8_t head[kHeaderSize] = {};
    // The shortest header is read first, since it holds the magic and version that tell how long
    // the header really is.
    if (source.read(head, kOldestHeaderSize) != kOldestHeaderSize)
        return refused("file shorter than its header");
    const uint32_t magic = shaderFileWord(head, 0);
    const uint32_t version = shaderFileWord(head, 4);
    const uint32_t c = shaderFileHeaderSize(magic, version);
    if (c == 0)
        return refused("bad magic or unknown version");
    if (c > kOldestHeaderSize &&
        source.read(head + kOldestHeaderSize, c - kOldestHeaderSize) != c - kOldestHeaderSize)
        return refused("file shorter than its header");
    const uint32_t g = kHeaderSize - c;
    const bool old = magic == kOldMagic;
    // Taken before the offsets are moved. createProgram seeks in the file on disc, where the
    // section still has its old position.
    const uint32_t originalSection = shaderFileWord(head, 176);
    if (g > 0) {
        // The image will have a header g bytes longer, so everything behind it moves by g. A word
        // of 0 means absent and stays 0, otherwise the later tests against 0 would see a table
        // that does not exist.
        for (uint32_t offset : kMovedHeaderWords) {
            const uint32_t word = shaderFileWord(head, offset);
            if (word != 0)
                putShaderFileWord(head, offset, word + g);
        }
        // The recorded file size grows as well, so that section offset plus section size can still
        // be compared with it below.
        const uint32_t size = shaderFileWord(head, 8);
        if (size != 0)
            putShaderFileWord(head, 8, size + g);
    }
    S_SHADER_FILE_HEADER h;
    std::memcpy(&h, head, sizeof h);
    const uint64_t d = h.programSectionOffset;
    // The section must start behind the header, both on disc and in the image, and end exactly at
    // the recorded file size. The sum is made in 64 bits so that it cannot wrap to a matching
    // value.
    if (d <= kHeaderSize || originalSection < c || d + uint64_t(h.programSectionSize) != h.fileSize)
        return refused("program section offset or size does not match the file size");
    // An older file's technique table is rebuilt behind the image; its old records must lie inside.
    uint64_t oldRecords = 0;
    if (old) {
        // Old technique records take 8 bytes. Checking them against d also bounds their number, so
        // the multiplication by 16 below cannot overflow.
        oldRecords = getTechniqueRecordCount(h);
        if (!shaderRecordsFit(h.techniqueOffset, oldRecords, 8, d))
            return refused("technique count out of range");
    }
    // Room for the rebuilt table at 16 bytes a record: 10 old records add 160 bytes. This tail is
    // not read from the file and stays unset until convert fills it.
    const uint64_t imageBytes = d + 16 * oldRecords;
    void* block = allocator->allocateAligned(kObjectBytes + imageBytes, 16, shaderFileTag());
    if (block == nullptr)
        return refused("no memory for the file's image");
    auto* file = new (block) CShaderFile();
    // Set before the first failure path, because destroySelf frees the block through this
    // allocator.
    file->m_imageAllocator = allocator;
    file->m_imageSize = imageBytes;
    file->m_sectionFileOffset = originalSection;
    file->m_sourceVersion = version;
    uint8_t* image = file->mutableImage();
    std::memcpy(image, head, kHeaderSize);
    if (source.read(image + kHeaderSize, d - kHeaderSize) != d - kHeaderSize) {
        file->destroySelf();
        return refused("file shorter than its tables");
    }
    // Conversion comes before validation, because validate understands the current layout alone.
    // convert therefore checks each range it touches itself.
    if (g > 0 && !file->convert(version, oldRecords, g)) {
        file->destroySelf();
        return refused("a pass or texture block outside the file (older layout)");
    }
    const S_SHADER_FILE_HEADER& converted = file->header();
    if (converted.targetCode == 1 && (converted.generalUsageMask >> 35 & 1) != 0) {
        file->destroySelf();
        return refused("usage mask not allowed for its target");
    }
    if (!file->validate()) {
        file->destroySelf();
        return refused("a table, count, offset or name outside the file");
    }
    // The caller's reference exists only from here on. Earlier failures therefore call destroySelf
    // directly and not release.
    file->m_refCount.store(1, std::memory_order_release);
    return file;
}

// Called when the header grew by g bytes. The header's own offsets have already been moved by
// readWith; this handles what lies behind them: the technique table, the texture blocks of its
// passes and the names inside those blocks. False means a range fell outside the image, and the
// half-converted file must be destroyed.
bool CShaderFile::convert(uint32_t version, uint64_t oldRecords, uint32_t g) {
    uint8_t* image = mutableImage();
    auto* h = reinterpret_cast<S_SHADER_FILE_HEADER*>(image);
    const bool old = h->magic == kOldMagic;
    const uint64_t d = h->programSectionOffset;
    if (old) {
        const uint8_t* from = image + h->techniqueOffset;
        uint8_t* to = image + d;
        for (uint64_t i = 0; i < oldRecords; ++i) {
            std::memcpy(to + 16 * i, from + 8 * i, 8);
            // Bytes of 0xFF make any program index held in the added half read as -1, meaning no
            // program. An index of 0 would fail validate for a stage whose program count is 0.
            std::memset(to + 16 * i + 8, 0xFF, 8);
        }
        h->techniqueOffset = uint32_t(d);
    }
    const uint64_t records = getTechniqueRecordCount(*h);
    // The limit is the whole image and not d, because a rebuilt table lies behind d.
    if (!shaderRecordsFit(h->techniqueOffset, records, 16, m_imageSize))
        return false;
    auto* passes = reinterpret_cast<S_SHADER_PASS_RECORD*>(image + h->techniqueOffset);
    // The blocks lie in the part of the file read after the header: only there may they be touched.
    for (uint64_t i = 0; i < records; ++i) {
        S_SHADER_PASS_RECORD& record = passes[i];
        // The shortest header of the current magic ends before the compute count, so that count
        // reads as 0 and any index that is not negative would be rejected later.
        if (version == kVersion1000)
            record.compute = -1;
        if (record.textureBlockOffset == 0)
            continue;
        // Each record has its own copy of the block offset, so it can be moved at once. The names
        // inside the block cannot, because several passes may point to the same block.
        record.textureBlockOffset += g;
        const uint64_t at = record.textureBlockOffset;
        if (!shaderRecordsFit(at, 1, 4, d))
            return false;
        auto* block = reinterpret_cast<S_TEXTURE_SLOT_BLOCK*>(image + at);
        if (!shaderRangeFits(at + 4, block->entryCount, 12, d))
            return false;
        auto* entries = reinterpret_cast<S_TEXTURE_SLOT_ENTRY*>(image + at + 4);
        for (uint32_t e = 0; e < block->entryCount; ++e) {
            // Setting a bit can be repeated without harm. An offset of 0x500 becomes 0x80000500
            // and stays so when another pass reaches the same block; the second loop turns it into
            // 0x500 + g and clears the mark, so further visits leave it alone.
            if (entries[e].nameOffset != 0)
                entries[e].nameOffset |= kNameMark;
        }
    }
    // Marked names move once, however many passes share their block. A block may overlap the
    // records or another block in a damaged file, so every range is checked again.
    for (uint64_t i = 0; i < records; ++i) {
        const uint64_t at = passes[i].textureBlockOffset;
        if (at == 0)
            continue;
        if (!shaderRecordsFit(at, 1, 4, d))
            return false;
        auto* block = reinterpret_cast<S_TEXTURE_SLOT_BLOCK*>(image + at);
        if (!shaderRangeFits(at + 4, block->entryCount, 12, d))
            return false;
        auto* entries = reinterpret_cast<S_TEXTURE_SLOT_ENTRY*>(image + at + 4);
        for (uint32_t e = 0; e < block->entryCount; ++e) {
            if ((entries[e].nameOffset & kNameMark) != 0)
                entries[e].nameOffset = (entries[e].nameOffset & ~kNameMark) + g;
        }
    }
    // An older header has no register tables in these words. A value of -1 makes findRegisterSlot
    // report that there is no slot.
    if (old || version != kVersion3000)
        std::fill(std::begin(h->reserved232), std::end(h->reserved232), -1);
    // The header is stamped last, after the old layout has been dealt with. The version found in
    // the file remains in m_sourceVersion.
    h->magic = kMagic;
    h->version = kVersion3000;
    return true;
}

// Checks the ranges that the getters later follow without a test of their own. Tables are checked
// before their entries are read, and entries before the names or values they point to, so the
// check itself stays inside the image. A new getter that follows another offset needs its check
// here or in itself.
bool CShaderFile::validate() const {
    const uint8_t* img = image();
    const uint64_t limit = m_imageSize;
    const S_SHADER_FILE_HEADER& h = header();
    // The name comes either from an offset or from the field in the header. The field must contain
    // its own terminating zero, since getName returns it as a plain string.
    if (h.nameOffset != 0 ? !shaderStringFits(img, h.nameOffset, limit)
                          : std::memchr(h.inlineName, 0, sizeof h.inlineName) == nullptr)
        return false;
    for (int t = 0; t < 6; ++t) {
        if (!shaderRangeFits(h.stateOffsets[t], h.stateCounts[t], kShaderStateRecordSizes[t], limit))
            return false;
    }
    if (!shaderRangeFits(h.parameterSetOffset, h.parameterSetCount, h.parameterSetSize, limit))
        return false;
    uint32_t counts[kShaderFileStageCount];
    for (int s = 0; s < kShaderFileStageCount; ++s) {
        counts[s] = getProgramCount(s);
        const uint32_t table = shaderFileWord(img, uint32_t(kStageTableOffsets[s]));
        if (!shaderRecordsFit(table, counts[s], 8, limit))
            return false;
        for (uint32_t n = 0; n < counts[s]; ++n) {
            const S_SHADER_PROGRAM_ENTRY* entry = getProgramEntry(s, n);
            // Program offsets count from the start of the program section, not of the image, so
            // they are compared with the section size.
            if (uint64_t(entry->offset) + entry->size > h.programSectionSize)
                return false;
        }
    }
    // A count saturated at UINT64_MAX cannot pass the range check, so an overflowing product is
    // refused here too.
    const uint64_t records = getTechniqueRecordCount(h);
    if (!shaderRecordsFit(h.techniqueOffset, records, 16, limit))
        return false;
    const auto* passes = reinterpret_cast<const S_SHADER_PASS_RECORD*>(img + h.techniqueOffset);
    for (uint64_t i = 0; i < records; ++i) {
        for (int s = 0; s < kShaderFileStageCount; ++s) {
            const int16_t index = passProgramIndex(passes[i], s);
            // With 3 vertex programs the indexes 0 to 2 pass and 3 is refused; negative ones mean
            // no program.
            if (index >= 0 && uint32_t(index) >= counts[s])
                return false;
        }
        const uint32_t at = passes[i].textureBlockOffset;
        if (at == 0)
            continue;
        if (!shaderRecordsFit(at, 1, 4, limit))
            return false;
        const S_TEXTURE_SLOT_BLOCK* block = getTextureBlock(at);
        if (!shaderRangeFits(uint64_t(at) + 4, block->entryCount, 12, limit))
            return false;
        for (uint32_t e = 0; e < block->entryCount; ++e) {
            const uint32_t name = block->entries()[e].nameOffset;
            if (name != 0 && !shaderStringFits(img, name, limit))
                return false;
        }
    }
    if (!shaderRangeFits(h.accessoryTableOffset, h.accessoryCount, 4, limit))
        return false;
    for (uint32_t n = 0; n < h.accessoryCount; ++n) {
        // Accessory offsets count from the accessory table and not from the image. A table at 1000
        // with the word 40 puts the record at 1040.
        const uint64_t at =
            uint64_t(h.accessoryTableOffset) + shaderFileWord(img, h.accessoryTableOffset + 4 * n);
        if (!shaderRecordsFit(at, 1, 12, limit))
            return false;
        const uint32_t options = shaderFileWord(img, uint32_t(at) + 8);
        // Behind the 12 fixed bytes come the options at 8 bytes each, then a string. With 2
        // options the string starts 28 bytes into the record.
        if (!shaderRangeFits(at + 12, options, 8, limit) ||
            !shaderStringFits(img, at + 12 + 8 * uint64_t(options), limit))
            return false;
    }
    if (h.defaultsOffset != 0) {
        if (!shaderRecordsFit(h.defaultsOffset, 1, sizeof(S_SHADER_DEFAULTS_BLOCK), limit))
            return false;
        // getDefaults returns null for a version it does not know. Such a block is not checked any
        // further, and the getters for its entries and textures return nothing for the same
        // reason.
        if (const S_SHADER_DEFAULTS_BLOCK* defaults = getDefaults()) {
            const uint64_t table = uint64_t(h.defaultsOffset) + defaults->entryTableOffset;
            if (!shaderRangeFits(table, defaults->entryCount, 4, limit))
                return false;
            for (uint32_t n = 0; n < defaults->entryCount; ++n) {
                // Three bases are in use: the table is relative to the defaults block, each entry
                // to the table, and the entry's name and value to the entry itself.
                const uint64_t at = table + shaderFileWord(img, uint32_t(table) + 4 * n);
                if (!shaderRecordsFit(at, 1, sizeof(S_SHADER_DEFAULT_ENTRY), limit))
                    return false;
                S_SHADER_DEFAULT_ENTRY entry;
                std::memcpy(&entry, img + at, sizeof entry);
                if (!shaderStringFits(img, at + entry.nameOffset, limit))
                    return false;
                // Records of an unknown type are skipped by their readers; their value is not read.
                if (entry.valueOffset == 0 || entry.kind < 1 || entry.kind > 7)
                    continue;
                static constexpr uint32_t kStoredBytes[8] = {0, 4, 8, 12, 16, 4, 4, 64};
                // A single value is one element; its readers take only the first row of a
                // single matrix.
                const uint64_t values = std::max<uint64_t>(entry.count, 1);
                // The table gives bytes per element by kind. Kind 3 with count 5 needs 5 * 12 = 60
                // bytes. Kind 7 needs 64 per element, but a count of 0 needs just 16, for the one
                // row that is read.
                const uint64_t bytes = entry.count == 0 && entry.kind == 7 ? 16 : kStoredBytes[entry.kind];
                if (!shaderRangeFits(at + entry.valueOffset, values, bytes, limit))
                    return false;
            }
            if (defaults->textureCount != 0) {
                // The word at 24 holds the offset of the texture table, so the block must reach 28
                // bytes before that word may be read. This is required only when there are
                // textures.
                if (!shaderRangeFits(h.defaultsOffset, 1, 28, limit))
                    return false;
                const uint64_t items = uint64_t(h.defaultsOffset) + shaderFileWord(img, h.defaultsOffset + 24);
                if (!shaderRangeFits(items, defaults->textureCount, 4, limit))
                    return false;
                for (uint32_t n = 0; n < defaults->textureCount; ++n) {
                    const uint64_t at = items + shaderFileWord(img, uint32_t(items) + 4 * n);
                    // The item's word at 28 locates its string, counted from the item. The record
                    // check runs first, so that word is known to be inside the image.
                    if (!shaderRecordsFit(at, 1, sizeof(S_SHADER_TEXTURE_ITEM), limit) ||
                        !shaderStringFits(img, at + shaderFileWord(img, uint32_t(at) + 28), limit))
                        return false;
                }
            }
        }
    }
    return true;
}

// Continues on the same stream right where read stopped, so nothing may move the stream in
// between. The whole section is kept in memory and createProgram takes programs out of it by
// offset.
CShaderFile* CShaderFile::load(IInputStream* stream, IMemoryAllocator* allocator,
                               IMemoryAllocator* programAllocator) {
    CShaderFile* file = read(stream, allocator);
    if (file == nullptr)
        return nullptr;
    if (programAllocator == nullptr)
        programAllocator = file->m_imageAllocator;
    const uint32_t size = file->header().programSectionSize;
    // An empty section still gets one byte, because a null program buffer tells createProgram that
    // the programs are gone.
    auto* buffer =
        static_cast<uint8_t*>(programAllocator->allocateAligned(size != 0 ? size : 1, 16, shaderFileTag()));
    if (buffer == nullptr) {
        file->release();
        return refused("no memory for the program section");
    }
    // Stored before reading, so that the buffer is freed together with the file when the section
    // turns out to be short.
    file->m_programBuffer = buffer;
    file->m_programAllocator = programAllocator;
    Source source;
    source.stream = stream;
    if (source.read(buffer, size) != size) {
        file->release();
        return refused("program section cut short");
    }
    return file;
}

// Once a device is known, the handle belongs to this call: it is closed if reading fails, and
// otherwise by releasePrograms. The caller must not close it as well.
CShaderFile* CShaderFile::open(uint64_t handle, IMemoryAllocator* allocator,
                               IMemoryAllocator* programAllocator, CFileDevice* device) {
    if (device == nullptr && getSystem() != nullptr)
        device = getSystem()->getFileDevice();
    if (device == nullptr)
        return nullptr;
    CShaderFile* file = readFromHandle(handle, allocator, device);
    if (file == nullptr) {
        device->close(&handle, false);
        return nullptr;
    }
    file->m_handle = handle;
    file->m_handleOpen = true;
    // The buffer holds one program at a time, so it needs the size of the largest. Programs of
    // 300, 1200 and 700 bytes need 1200.
    uint32_t largest = 0;
    for (int s = 0; s < kShaderFileStageCount; ++s) {
        for (uint32_t n = 0; n < file->getProgramCount(s); ++n)
            largest = std::max(largest, file->getProgramEntry(s, n)->size);
    }
    // Nothing can be created from a file without program bytes, so the handle is closed at once.
    // The file is still returned, for its tables.
    if (largest == 0) {
        file->releasePrograms();
        return file;
    }
    if (programAllocator == nullptr)
        programAllocator = file->m_imageAllocator;
    auto* buffer = static_cast<uint8_t*>(programAllocator->allocateAligned(largest, 16, shaderFileTag()));
    if (buffer == nullptr) {
        file->release();
        return nullptr;
    }
    file->m_programBuffer = buffer;
    file->m_programAllocator = programAllocator;
    return file;
}

// May be called more than once, since the handle flag and the buffer pointer are cleared.
// Afterwards createProgram returns null, while the getters that read the image go on working.
void CShaderFile::releasePrograms() {
    if (m_handleOpen) {
        m_device->close(&m_handle, false);
        m_handle = 0;
        m_handleOpen = false;
    }
    if (m_programBuffer != nullptr) {
        m_programAllocator->free(m_programBuffer);
        m_programBuffer = nullptr;
    }
}

void CShaderFile::destroySelf() {
    releasePrograms();
    // Copied out first, because the member ends with the object. The object and its image share
    // one block, so a single free returns both.
    IMemoryAllocator* allocator = m_imageAllocator;
    this->~CShaderFile();
    allocator->free(this);
}

// Returns null for a stage or index outside the file, for released programs and for a failed read.
// For a file from open, each call overwrites the buffer with its program, so calls on the same
// file must not overlap.
CDX11ShaderConstTable* CShaderFile::createProgram(int stage, CDX11SynergisticGraphicsContext* context,
                                                  uint32_t n) {
    if (m_programBuffer == nullptr || stage < 0 || stage >= kShaderFileStageCount ||
        n >= getProgramCount(stage) || context == nullptr)
        return nullptr;
    const S_SHADER_PROGRAM_ENTRY* entry = getProgramEntry(stage, n);
    const uint8_t* bytes = m_programBuffer + entry->offset;
    if (m_handleOpen) {
        // The handle reads the file as it is on disc: the section's offset before any conversion.
        uint64_t got = 0;
        // With the section at 4096 on disc and an entry offset of 512, the seek goes to 4608. The
        // program is then at the start of the buffer, not at its offset, so bytes is set again
        // below.
        if (m_device->seek(m_handle, int64_t(m_sectionFileOffset) + entry->offset, 0, nullptr, false) != 0 ||
            m_device->read(m_handle, m_programBuffer, entry->size, &got, false) != 0 || got != entry->size)
            return nullptr;
        bytes = m_programBuffer;
    }
    CDX11DeviceServices* services = static_cast<CDX11GraphicsContext*>(context)->getServices();
    if (services == nullptr)
        return nullptr;
    CDX11ShaderConstTable* program = nullptr;
    switch (stage) {
    case 0:
        program = createVertexShader(services, bytes, entry->size);
        break;
    case 1:
        program = createPixelShader(services, bytes, entry->size);
        break;
    case 2:
        program = createHullShader(services, bytes, entry->size);
        break;
    case 3:
        program = createDomainShader(services, bytes, entry->size);
        break;
    case 4:
        program = createGeometryShader(services, bytes, entry->size);
        break;
    default:
        program = createComputeShader(services, bytes, entry->size);
        break;
    }
    // Diagnostics name the program by its file and entry, e.g. "DS-Cll vs 0".
    static constexpr const char* kStageTags[kShaderFileStageCount] = {"vs", "ps", "hs", "ds", "gs", "cs"};
    if (program != nullptr) {
        char name[kShaderDebugNameLength];
        const char* file = getName();
        std::snprintf(name, sizeof name, "%s %s %u", file != nullptr ? file : "", kStageTags[stage],
                      unsigned(n));
        program->setDebugName(name);
    }
    return program;
}

// Explains the first program that is refused, going stage by stage. An empty result means either
// that none was refused or that the section is not in memory: after open, the buffer holds at most
// one program.
std::string CShaderFile::describeRefusedProgram() const {
    if (m_programBuffer == nullptr || m_handleOpen)
        return {};
    // The file's stage order (vertex, pixel, hull, domain, geometry, compute) in the device's.
    static constexpr int kDeviceStages[kShaderFileStageCount] = {0, 4, 1, 2, 3, 5};
    static constexpr const char* kStageNames[kShaderFileStageCount] = {"vertex", "pixel",    "hull",
                                                                       "domain", "geometry", "compute"};
    const uint32_t section = header().programSectionSize;
    for (int stage = 0; stage < kShaderFileStageCount; ++stage) {
        for (uint32_t n = 0; n < getProgramCount(stage); ++n) {
            const S_SHADER_PROGRAM_ENTRY* entry = getProgramEntry(stage, n);
            std::string why;
            // The size is compared with what remains behind the offset, because offset plus size
            // could wrap in 32 bits.
            if (entry->offset > section || entry->size > section - entry->offset)
                why = "it lies outside the program section";
            else
                why = platform::gpu::describeProgramRefusal(m_programBuffer + entry->offset, entry->size,
                                                            kDeviceStages[stage]);
            if (!why.empty())
                return std::string("its ") + kStageNames[stage] + " program " + std::to_string(n) +
                       " is refused: " + why;
        }
    }
    return {};
}

// Adds to the totals passed in, and does so only on success, so a failure leaves them as they
// were.
bool CShaderFile::measureAccessories(uint32_t count, const S_SHADER_ACCESSORY_RECORD* const* records,
                                     uint64_t* accessoryBytes, uint32_t* parameterRows) {
    uint64_t bytes = 0;
    uint32_t rows = 0;
    for (uint32_t n = 0; n < count; ++n) {
        CShaderAccessoryCreator* creator = CShaderAccessoryCreator::findForRecord(records[n]);
        if (creator == nullptr) {
            // An accessory without a creator is skipped unless its record marks it as required, in
            // which case the whole file is refused.
            if (records[n]->isRequired())
                return false;
            continue;
        }
        rows += creator->getParameterSize(records[n]);
        bytes += roundAccessorySize(creator->getAccessorySize(records[n]));
    }
    *accessoryBytes += bytes;
    *parameterRows += rows;
    return true;
}

// Sets the totals rather than adding to them, and leaves them alone on failure. When every
// accessory is skipped the bytes are 0, and createShaderOfClass then builds the plain shader.
bool CShaderFile::measureResources(uint64_t* accessoryBytes, uint32_t* parameterRows) const {
    uint64_t bytes = 0;
    uint32_t rows = 0;
    for (uint32_t n = 0; n < getAccessoryCount(); ++n) {
        const S_SHADER_ACCESSORY_RECORD* record = getAccessory(n);
        if (!measureAccessories(1, &record, &bytes, &rows))
            return false;
    }
    *accessoryBytes = bytes;
    *parameterRows = rows;
    return true;
}

const char* CShaderFile::getName() const {
    const S_SHADER_FILE_HEADER& h = header();
    return h.nameOffset != 0 ? getString(h.nameOffset) : h.inlineName;
}

const void* CShaderFile::getStateRecord(int table, uint32_t n) const {
    if (table < 0 || table >= 6 || n >= header().stateCounts[table])
        return nullptr;
    return image() + header().stateOffsets[table] + uint64_t(n) * kShaderStateRecordSizes[table];
}

const uint8_t* CShaderFile::getParameterSet(uint32_t n) const {
    const S_SHADER_FILE_HEADER& h = header();
    if (n >= h.parameterSetCount || h.parameterSetSize == 0)
        return nullptr;
    return image() + h.parameterSetOffset + uint64_t(n) * h.parameterSetSize;
}

uint32_t CShaderFile::getProgramCount(int stage) const {
    return stage >= 0 && stage < kShaderFileStageCount
               ? shaderFileWord(image(), uint32_t(kStageCountOffsets[stage]))
               : 0;
}

uint32_t CShaderFile::getProfile(int stage) const {
    return stage >= 0 && stage < kShaderFileStageCount
               ? shaderFileWord(image(), uint32_t(kStageProfileOffsets[stage]))
               : 0;
}

const S_SHADER_PROGRAM_ENTRY* CShaderFile::getProgramEntry(int stage, uint32_t n) const {
    // getProgramCount gives 0 for a stage out of range, so this test also keeps the offset array
    // below from being read outside its bounds.
    if (n >= getProgramCount(stage))
        return nullptr;
    const uint32_t table = shaderFileWord(image(), uint32_t(kStageTableOffsets[stage]));
    return reinterpret_cast<const S_SHADER_PROGRAM_ENTRY*>(image() + table + 8 * uint64_t(n));
}

const S_SHADER_ACCESSORY_RECORD* CShaderFile::getAccessory(uint32_t n) const {
    const S_SHADER_FILE_HEADER& h = header();
    if (n >= h.accessoryCount)
        return nullptr;
    const uint64_t at =
        uint64_t(h.accessoryTableOffset) + shaderFileWord(image(), h.accessoryTableOffset + 4 * n);
    return reinterpret_cast<const S_SHADER_ACCESSORY_RECORD*>(image() + at);
}

// This block is not covered by validate, so its range is tested here. When there is none, the size
// is 0 and the result null.
const uint8_t* CShaderFile::getBrdfAtlasBlock(uint64_t* size) const {
    const S_SHADER_FILE_HEADER& h = header();
    *size = 0;
    if (h.brdfAtlasOffset == 0 || h.brdfAtlasSize == 0 ||
        uint64_t(h.brdfAtlasOffset) + h.brdfAtlasSize > m_imageSize)
        return nullptr;
    *size = h.brdfAtlasSize;
    return image() + h.brdfAtlasOffset;
}

const S_SHADER_DEFAULTS_BLOCK* CShaderFile::getDefaults() const {
    const uint32_t offset = header().defaultsOffset;
    if (offset == 0)
        return nullptr;
    const auto* block = reinterpret_cast<const S_SHADER_DEFAULTS_BLOCK*>(image() + offset);
    return block->version == kDefaultsVersion4000 || block->version == kDefaultsVersion5000 ? block : nullptr;
}

const S_SHADER_DEFAULT_ENTRY* CShaderFile::getDefaultEntry(uint32_t n) const {
    const S_SHADER_DEFAULTS_BLOCK* block = getDefaults();
    if (block == nullptr || n >= block->entryCount)
        return nullptr;
    const uint64_t table = uint64_t(header().defaultsOffset) + block->entryTableOffset;
    // With the defaults at 2000, an entry table offset of 32 and a stored word of 16, the entry is
    // found at 2048.
    return reinterpret_cast<const S_SHADER_DEFAULT_ENTRY*>(image() + table +
                                                           shaderFileWord(image(), uint32_t(table) + 4 * n));
}

uint32_t CShaderFile::getTextureItemCount() const {
    const S_SHADER_DEFAULTS_BLOCK* block = getDefaults();
    return block != nullptr ? block->textureCount : 0;
}

const S_SHADER_TEXTURE_ITEM* CShaderFile::getTextureItem(uint32_t n) const {
    if (n >= getTextureItemCount())
        return nullptr;
    const uint32_t at = header().defaultsOffset;
    const uint64_t table = uint64_t(at) + shaderFileWord(image(), at + 24);
    return reinterpret_cast<const S_SHADER_TEXTURE_ITEM*>(image() + table +
                                                          shaderFileWord(image(), uint32_t(table) + 4 * n));
}

const S_TEXTURE_SLOT_BLOCK* CShaderFile::getTextureBlock(uint32_t offset) const {
    return offset != 0 ? reinterpret_cast<const S_TEXTURE_SLOT_BLOCK*>(image() + offset) : nullptr;
}

// Returns the slot of the first entry whose code matches. Neither the tables nor their offsets are
// covered by validate, so both are checked here, and a damaged table reads as having no slot.
uint32_t CShaderFile::findRegisterSlot(int stage, int16_t code) const {
    // Header words 0xE8 (stage 0), 0xF0 (stage 3) and 0xF8 (stage 5): {uint16 count, uint16,
    // 12-byte entries}.
    if (stage != 0 && stage != 3 && stage != 5)
        return kNoRegisterSlot;
    const int32_t offset = header().reserved232[stage == 0 ? 0 : (stage == 3 ? 2 : 4)];
    if (offset <= 0 || !shaderRangeFits(uint64_t(offset), 1, 4, m_imageSize))
        return kNoRegisterSlot;
    uint16_t count;
    std::memcpy(&count, image() + offset, 2);
    if (!shaderRangeFits(uint64_t(offset) + 4, count, 12, m_imageSize))
        return kNoRegisterSlot;
    for (uint32_t n = 0; n < count; ++n) {
        int16_t entry[3];
        std::memcpy(entry, image() + offset + 4 + 12 * n, 6);
        // The slot goes through uint16_t so that it is not sign-extended: 0xFFFF becomes 65535.
        if (entry[0] == code)
            return uint32_t(uint16_t(entry[2]));
    }
    return kNoRegisterSlot;
}

const char* CShaderFile::getString(uint32_t offset) const {
    return offset != 0 ? reinterpret_cast<const char*>(image() + offset) : nullptr;
}

// Returns the first pass of the chosen combination; its other passes follow directly. For an empty
// table the only selection accepted is 0.
const S_SHADER_PASS_RECORD* CShaderFile::getTechniqueRecord(uint32_t t0, uint32_t t1, uint32_t t2,
                                                            uint32_t t3, uint32_t t4, uint32_t t5,
                                                            uint32_t s) const {
    const S_SHADER_FILE_HEADER& h = header();
    if (h.passCount == 0)
        return nullptr;
    const uint32_t selections[7] = {t0, t1, t2, t3, t4, t5, s};
    const uint32_t counts[7] = {h.stateCounts[0], h.stateCounts[1], h.stateCounts[2],   h.stateCounts[3],
                                h.stateCounts[4], h.stateCounts[5], h.parameterSetCount};
    uint64_t index = 0;
    for (int k = 0; k < 7; ++k) {
        const uint64_t m = counts[k] != 0 ? counts[k] : 1;
        // A selection outside its table would address another combination's record.
        if (selections[k] >= m)
            return nullptr;
        // Works like a number with one digit per table. With state counts 2 and 3, the rest empty,
        // 4 sets and 2 passes, the selections 1, 2 and set 3 give 1, then 5, then 5 * 4 + 3 = 23,
        // and times 2 passes record 46 of 48.
        index = index * m + selections[k];
    }
    index *= h.passCount;
    return reinterpret_cast<const S_SHADER_PASS_RECORD*>(image() + h.techniqueOffset) + index;
}

const S_SHADER_PASS_RECORD* CShaderFile::getTechniqueRecord(const int32_t (&selections)[7]) const {
    // A negative selection becomes a very large unsigned number, which the range test refuses.
    return getTechniqueRecord(uint32_t(selections[0]), uint32_t(selections[1]), uint32_t(selections[2]),
                              uint32_t(selections[3]), uint32_t(selections[4]), uint32_t(selections[5]),
                              uint32_t(selections[6]));
}

// Options are pairs of a name hash and a value. The result points at the hash, so the value is the
// next element. Names are compared by hash alone, and the first match wins.
const int32_t* findShaderParameter(const S_SHADER_ACCESSORY_RECORD* record, const char* name) {
    if (record == nullptr || name == nullptr)
        return nullptr;
    const int32_t h = int32_t(hashShaderName(name));
    const int32_t* options = record->options();
    for (uint32_t n = 0; n < record->optionCount; ++n) {
        if (options[2 * n] == h)
            return &options[2 * n];
    }
    return nullptr;
}

// Accepts or refuses a combination of profiles in which 0 means that the stage is absent. Vertex
// 0x41, pixel 0x10041 and hull 0x20041 with the rest 0 pass.
bool checkShaderProfiles(uint32_t vertex, uint32_t pixel, uint32_t hull, uint32_t domain, uint32_t geometry,
                         uint32_t compute) {
    auto oneOf = [](uint32_t value, uint32_t stage, bool allowZero) {
        if (value == 0)
            return allowZero;
        return value == (stage | 0x3A) || value == (stage | 0x3B) || value == (stage | 0x41);
    };
    if (!oneOf(vertex, 0, true))
        return false;
    // The pixel profile is looked at only when there is a hull profile, and then it must be
    // present. Hull and domain each accept a single value.
    if (hull != 0) {
        if (!oneOf(pixel, 0x10000, false) || hull != 0x20041)
            return false;
    }
    if (domain != 0 && domain != 0x40041)
        return false;
    if (!oneOf(geometry, 0x80000, true) || !oneOf(compute, 0x100000, true))
        return false;
    // At least a vertex or a compute program is needed, so six zeros are refused although each
    // zero was acceptable by itself.
    return vertex != 0 || compute != 0;
}

} // namespace vxgl
