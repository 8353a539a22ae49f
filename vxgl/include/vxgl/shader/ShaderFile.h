// Shader files (.g1s): the compiled variants of one effect. The loaded form keeps the 256-byte
// header and every byte up to the program section in one block; older layouts ("1000", "2000" and
// the "LHSV" "7110" format) are converted in memory to the newest one at load, so every offset in
// the image is a direct offset into it. Programs are read with the file (load) or one at a time
// from an open file handle (open).
//
// Files are outside data: every offset, count and size the rest of the system follows is checked
// against the image while loading, and a file that fails any check is refused with nothing kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11ShaderConstTable;
class CDX11SynergisticGraphicsContext;
class CFileDevice;
class IInputStream;
class IMemoryAllocator;

// The newest header, as it stands at the start of the image.
struct S_SHADER_FILE_HEADER {
    uint32_t magic;
    uint32_t version;
    uint32_t fileSize;
    uint16_t unused12;
    uint16_t targetCode;
    char inlineName[36];
    uint32_t vertexProfile;
    uint32_t pixelProfile;
    uint32_t passCount;
    uint64_t generalUsageMask;
    uint32_t stateCounts[6];
    uint32_t parameterSetCount;
    uint32_t parameterSetSize;
    uint32_t vertexProgramCount;
    uint32_t pixelProgramCount;
    uint32_t accessoryCount;
    uint32_t nameOffset;
    uint32_t stateOffsets[6];
    uint32_t parameterSetOffset;
    uint32_t techniqueOffset;
    uint32_t vertexTableOffset;
    uint32_t pixelTableOffset;
    uint32_t accessoryTableOffset;
    // An embedded BRDF atlas block: its offset and size (0: none).
    uint32_t brdfAtlasOffset;
    uint32_t brdfAtlasSize;
    uint32_t defaultsOffset;
    uint32_t programSectionOffset;
    uint32_t programSectionSize;
    uint32_t hullProfile;
    uint32_t domainProfile;
    uint32_t geometryProfile;
    uint32_t hullProgramCount;
    uint32_t domainProgramCount;
    uint32_t geometryProgramCount;
    uint32_t hullTableOffset;
    uint32_t domainTableOffset;
    uint32_t geometryTableOffset;
    uint32_t computeProfile;
    uint32_t computeProgramCount;
    uint32_t computeTableOffset;
    int32_t reserved232[5];
    uint32_t unused252;
};
static_assert(sizeof(S_SHADER_FILE_HEADER) == 256);
static_assert(offsetof(S_SHADER_FILE_HEADER, generalUsageMask) == 64);
static_assert(offsetof(S_SHADER_FILE_HEADER, nameOffset) == 116);
static_assert(offsetof(S_SHADER_FILE_HEADER, programSectionOffset) == 176);
static_assert(offsetof(S_SHADER_FILE_HEADER, hullProfile) == 184);
static_assert(offsetof(S_SHADER_FILE_HEADER, computeTableOffset) == 228);

// One pass of one technique: a program index per stage (-1: none) and its texture-slot block.
struct S_SHADER_PASS_RECORD {
    int16_t vertex;
    int16_t pixel;
    uint32_t textureBlockOffset;
    int16_t hull;
    int16_t domain;
    int16_t geometry;
    int16_t compute;
};
static_assert(sizeof(S_SHADER_PASS_RECORD) == 16);

struct S_SHADER_PROGRAM_ENTRY {
    uint32_t offset;
    uint32_t size;
};

struct S_TEXTURE_SLOT_ENTRY {
    int16_t firstCode;
    int16_t secondCode;
    int16_t slot;
    int16_t valueSlot;
    uint32_t nameOffset;
};
static_assert(sizeof(S_TEXTURE_SLOT_ENTRY) == 12);

struct S_TEXTURE_SLOT_BLOCK {
    uint16_t entryCount;
    uint16_t extraSlotCount;
    // entryCount entries follow (4-byte aligned from the block's start).
    const S_TEXTURE_SLOT_ENTRY* entries() const {
        return reinterpret_cast<const S_TEXTURE_SLOT_ENTRY*>(reinterpret_cast<const uint8_t*>(this) + 4);
    }
};

// An accessory record: {hash, flags, option count, options {hash, value}, creator name}.
struct S_SHADER_ACCESSORY_RECORD {
    uint32_t nameHash;
    uint32_t flags;
    uint32_t optionCount;
    const int32_t* options() const { return reinterpret_cast<const int32_t*>(this + 1); }
    const char* name() const { return reinterpret_cast<const char*>(options() + 2 * uint64_t(optionCount)); }
    bool isRequired() const { return (flags & 2) != 0; }
};

// The general section: named parameter records and texture items. The texture-table offset (a
// word at byte 24) is present when textureCount is not 0.
struct S_SHADER_DEFAULTS_BLOCK {
    uint32_t unused0;
    uint32_t version;
    uint32_t entryCount;
    uint32_t textureCount;
    uint32_t unused16;
    uint32_t entryTableOffset;
};
struct S_SHADER_DEFAULT_ENTRY {
    uint32_t flags;
    uint32_t kind;
    uint32_t count;
    uint32_t unused12;
    uint32_t nameOffset;
    uint32_t unused20[3];
    uint32_t valueOffset;
};
static_assert(sizeof(S_SHADER_DEFAULT_ENTRY) == 36);

// A texture item of the general section.
struct S_SHADER_TEXTURE_ITEM {
    // Bit n: used in pass n; 0x100 bind even with a slot given; 0x200 never bind at apply.
    uint32_t flags;
    // The first usage kind is also the item's register code.
    int32_t firstKind;
    int32_t secondKind;
    uint32_t unused12[2];
    // Bits 4 and 5: never bind at apply.
    uint8_t bindFlags;
    uint8_t unused21[3];
    int32_t slot;
    uint32_t nameOffset;
    const char* name() const { return reinterpret_cast<const char*>(this) + nameOffset; }
};
static_assert(sizeof(S_SHADER_TEXTURE_ITEM) == 32);

// Record sizes of the six state tables.
inline constexpr uint32_t kShaderStateRecordSizes[6] = {48, 4, 16, 8, 40, 4};
// Stages in parameter order (vertex, pixel, hull, domain, geometry, compute).
inline constexpr int kShaderFileStageCount = 6;

// h = h * 27 + c over the bytes as signed values, with 32-bit wrap-around.
uint32_t hashShaderName(const char* name);

class CShaderFile final : public CResource {
public:
    static constexpr uint32_t kHeaderSize = 256;
    static constexpr uint32_t kOldestHeaderSize = 184;
    static constexpr uint32_t kMagic = 0x4732535Fu;    // "_S2G"
    static constexpr uint32_t kOldMagic = 0x5653484Cu; // "LHSV"
    static constexpr uint32_t kVersion1000 = 0x30303031u;
    static constexpr uint32_t kVersion2000 = 0x30303032u;
    static constexpr uint32_t kVersion3000 = 0x30303033u;
    static constexpr uint32_t kVersion7110 = 0x30313137u;

    // Reads and converts the header part; the program section stays unread. Null on any failure.
    static CShaderFile* read(IInputStream* stream, IMemoryAllocator* allocator);
    // The same from an open handle of the file device (null device: the engine system's).
    static CShaderFile* readFromHandle(uint64_t handle, IMemoryAllocator* allocator,
                                       CFileDevice* device = nullptr);
    // read, then the whole program section from the program allocator (null: the image allocator).
    static CShaderFile* load(IInputStream* stream, IMemoryAllocator* allocator,
                             IMemoryAllocator* programAllocator);
    // readFromHandle; keeps the handle open and a buffer for one program read on demand. The
    // handle is closed on failure.
    static CShaderFile* open(uint64_t handle, IMemoryAllocator* allocator, IMemoryAllocator* programAllocator,
                             CFileDevice* device = nullptr);
    static bool isShaderFile(const void* header);
    // The read file carries the newest magic (always, once converted at load).
    bool hasShaderMagic() const { return header().magic == kMagic; }

    void destroySelf() override;

    // The device program of program n of a stage (parameter order), with one reference for the
    // caller; null without programs, for an index outside the stage's table or when reading or
    // creation fails.
    CDX11ShaderConstTable* createProgram(int stage, CDX11SynergisticGraphicsContext* context, uint32_t n);
    CDX11ShaderConstTable* createVertexProgram(CDX11SynergisticGraphicsContext* c, uint32_t n) {
        return createProgram(0, c, n);
    }
    CDX11ShaderConstTable* createPixelProgram(CDX11SynergisticGraphicsContext* c, uint32_t n) {
        return createProgram(1, c, n);
    }
    CDX11ShaderConstTable* createHullProgram(CDX11SynergisticGraphicsContext* c, uint32_t n) {
        return createProgram(2, c, n);
    }
    CDX11ShaderConstTable* createDomainProgram(CDX11SynergisticGraphicsContext* c, uint32_t n) {
        return createProgram(3, c, n);
    }
    CDX11ShaderConstTable* createGeometryProgram(CDX11SynergisticGraphicsContext* c, uint32_t n) {
        return createProgram(4, c, n);
    }
    CDX11ShaderConstTable* createComputeProgram(CDX11SynergisticGraphicsContext* c, uint32_t n) {
        return createProgram(5, c, n);
    }
    // The first program held in memory that the graphics device would refuse, as "its pixel
    // program 0 is refused: <the check it failed>"; empty when every one would be taken (or the
    // programs are read on demand, or are gone).
    std::string describeRefusedProgram() const;
    // Closes the handle and frees the program buffer; no program can be made afterwards.
    void releasePrograms();
    bool hasPrograms() const { return m_programBuffer != nullptr; }
    bool isHandleOpen() const { return m_handleOpen; }

    // Accessory bytes (each rounded up to 16) and parameter rows of the accessories with a
    // creator; false (outputs untouched) when a required accessory has none.
    bool measureResources(uint64_t* accessoryBytes, uint32_t* parameterRows) const;
    static bool measureAccessories(uint32_t count, const S_SHADER_ACCESSORY_RECORD* const* records,
                                   uint64_t* accessoryBytes, uint32_t* parameterRows);

    // ---- the image ----
    const S_SHADER_FILE_HEADER& header() const {
        return *reinterpret_cast<const S_SHADER_FILE_HEADER*>(image());
    }
    const uint8_t* image() const { return reinterpret_cast<const uint8_t*>(this) + kObjectBytes; }
    uint64_t imageSize() const { return m_imageSize; }
    const char* getName() const;
    uint32_t getPassCount() const { return header().passCount; }
    // The version word of the file as stored (the image's header always says "3000" once older
    // layouts are converted): four ASCII digits read as a little-endian word.
    uint32_t getSourceVersion() const { return m_sourceVersion; }
    uint64_t getGeneralUsageMask() const { return header().generalUsageMask; }
    uint32_t getStateCount(int table) const { return header().stateCounts[table]; }
    const void* getStateRecord(int table, uint32_t n) const;
    uint32_t getParameterSetCount() const { return header().parameterSetCount; }
    uint32_t getParameterSetSize() const { return header().parameterSetSize; }
    const uint8_t* getParameterSet(uint32_t n) const;
    uint32_t getProgramCount(int stage) const;
    uint32_t getProfile(int stage) const;
    const S_SHADER_PROGRAM_ENTRY* getProgramEntry(int stage, uint32_t n) const;
    uint32_t getAccessoryCount() const { return header().accessoryCount; }
    const S_SHADER_ACCESSORY_RECORD* getAccessory(uint32_t n) const;
    // Null when the file has none or its version is neither "4000" nor "5000".
    const S_SHADER_DEFAULTS_BLOCK* getDefaults() const;
    const S_SHADER_DEFAULT_ENTRY* getDefaultEntry(uint32_t n) const;
    // The embedded BRDF atlas block and its size; null when the file has none or the block does
    // not lie wholly inside the file.
    const uint8_t* getBrdfAtlasBlock(uint64_t* size) const;
    uint32_t getTextureItemCount() const;
    const S_SHADER_TEXTURE_ITEM* getTextureItem(uint32_t n) const;
    // Texture-slot block at an image offset (null for 0).
    const S_TEXTURE_SLOT_BLOCK* getTextureBlock(uint32_t offset) const;
    const char* getString(uint32_t offset) const;
    // The slot of a register code in the file's register-slot table of stage 0 (vertex), 3
    // (domain, the header word at 0xF0) or 5 (compute); kNoRegisterSlot when the table or the code
    // is missing.
    static constexpr uint32_t kNoRegisterSlot = 16;
    uint32_t findRegisterSlot(int stage, int16_t code) const;

    // The pass record of the selections with pass 0; the shorter forms take the missing leading
    // selections as 0.
    const S_SHADER_PASS_RECORD* getTechniqueRecord(uint32_t t0, uint32_t t1, uint32_t t2, uint32_t t3,
                                                   uint32_t t4, uint32_t t5, uint32_t s) const;
    const S_SHADER_PASS_RECORD* getTechniqueRecord(uint32_t t1, uint32_t t2, uint32_t t3, uint32_t t4,
                                                   uint32_t t5, uint32_t s) const {
        return getTechniqueRecord(0, t1, t2, t3, t4, t5, s);
    }
    const S_SHADER_PASS_RECORD* getTechniqueRecord(uint32_t t2, uint32_t t3, uint32_t t4, uint32_t t5,
                                                   uint32_t s) const {
        return getTechniqueRecord(0, 0, t2, t3, t4, t5, s);
    }
    const S_SHADER_PASS_RECORD* getTechniqueRecord(uint32_t t3, uint32_t t4, uint32_t t5, uint32_t s) const {
        return getTechniqueRecord(0, 0, 0, t3, t4, t5, s);
    }
    const S_SHADER_PASS_RECORD* getTechniqueRecord(uint32_t t4, uint32_t t5, uint32_t s) const {
        return getTechniqueRecord(0, 0, 0, 0, t4, t5, s);
    }
    const S_SHADER_PASS_RECORD* getTechniqueRecord(uint32_t t5, uint32_t s) const {
        return getTechniqueRecord(0, 0, 0, 0, 0, t5, s);
    }
    const S_SHADER_PASS_RECORD* getTechniqueRecord(uint32_t s) const { return getTechniqueRecord(0, 0, 0, 0, 0, 0, s); }
    // The whole selection as one array (a reference, so that a literal 0 picks the form above).
    const S_SHADER_PASS_RECORD* getTechniqueRecord(const int32_t (&selections)[7]) const;
    static uint64_t getTechniqueRecordCount(const S_SHADER_FILE_HEADER& header);

private:
    struct Source;
    static constexpr uint64_t kObjectBytes = 96;

    CShaderFile() = default;
    ~CShaderFile() override = default;
    static CShaderFile* readWith(Source& source, IMemoryAllocator* allocator);
    bool convert(uint32_t version, uint64_t oldRecords, uint32_t growth);
    bool validate() const;
    uint8_t* mutableImage() { return reinterpret_cast<uint8_t*>(this) + kObjectBytes; }

    IMemoryAllocator* m_imageAllocator = nullptr;
    CFileDevice* m_device = nullptr;
    uint64_t m_handle = 0;
    bool m_handleOpen = false;
    uint8_t* m_programBuffer = nullptr;
    IMemoryAllocator* m_programAllocator = nullptr;
    uint64_t m_imageSize = 0;
    // Where the program section starts in the file as stored (older headers are shorter).
    uint32_t m_sectionFileOffset = 0;
    uint32_t m_sourceVersion = 0;
};

// The option of an accessory record whose hash is that of name; null when absent.
const int32_t* findShaderParameter(const S_SHADER_ACCESSORY_RECORD* record, const char* name);
// The accepted profile combinations (0 for a stage without programs).
bool checkShaderProfiles(uint32_t vertex, uint32_t pixel, uint32_t hull, uint32_t domain, uint32_t geometry,
                         uint32_t compute);

} // namespace vxgl
