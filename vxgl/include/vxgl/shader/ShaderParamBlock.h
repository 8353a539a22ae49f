// Shader parameter blocks: a fixed table of named rows, one per shader constant, each holding the
// value (inline, or a pointer to caller-owned storage) for all six stages at once, with one dirty
// bit per row. Setters compare before they store and mark only real changes; the upload turns the
// rows that are dirty and used by the bound stage programs into constant commands of the display
// list; the binding tells each row where every stage program keeps it.
//
// Beyond the plain design: a block above 64 rows is refused (its dirty and used bits would alias),
// a selection lists at most 52 rows, array setters never write past a row's elements or its
// storage, and matrix and array setters on rows without storage are ignored.
#pragma once

#include <atomic>
#include <cstdint>

namespace vxgl {

class IMemoryAllocator;
class CDX11SynergisticGraphicsContext;
class CDX11ShaderConstTable;
class CStageProgramBinding;
class CShaderRegisterTable;

// Row stages, in the order every row keeps them.
enum ShaderStage : int {
    SHADER_STAGE_VERTEX = 0,
    SHADER_STAGE_PIXEL = 1,
    SHADER_STAGE_HULL = 2,
    SHADER_STAGE_DOMAIN = 3,
    SHADER_STAGE_GEOMETRY = 4,
    SHADER_STAGE_COMPUTE = 5,
};
inline constexpr int kParamStageCount = 6;

// Element types of a row.
enum ShaderParamType : int16_t {
    PARAM_TYPE_NONE = 0,
    PARAM_TYPE_FLOAT = 1,
    PARAM_TYPE_FLOAT2 = 2,
    PARAM_TYPE_FLOAT3 = 3,
    PARAM_TYPE_FLOAT4 = 4,
    PARAM_TYPE_INT = 5,
    PARAM_TYPE_BOOL = 6,
    PARAM_TYPE_FLOAT4X4 = 7,
};
// Bytes of one element of each type code (0 to 7).
inline constexpr uint32_t kParamTypeBytes[8] = {0, 4, 8, 12, 16, 4, 4, 64};
inline constexpr bool isParamTypeValid(int type) { return type >= 1 && type <= 7; }

// How a row holds its value.
enum ShaderParamSource : int16_t {
    PARAM_SOURCE_NONE = 0,
    PARAM_SOURCE_INLINE = 1,
    PARAM_SOURCE_ARRAY = 2,
    PARAM_SOURCE_VERSIONED = 3,
    PARAM_SOURCE_BUFFER = 4,
    PARAM_SOURCE_LIGHTS = 5,
};

// Stage mask bits of a row description (0: read on the processor side only).
inline constexpr uint8_t PARAM_STAGE_MASK_VERTEX = 0x01;
inline constexpr uint8_t PARAM_STAGE_MASK_PIXEL = 0x02;

struct S_PARAM_ROW_DESC {
    const char* name;
    uint8_t stageMask;
    int8_t type;
    uint16_t elementCount;
    uint32_t reserved;
};

struct S_PARAM_SET_DESC {
    const S_PARAM_SET_DESC* parent;
    uint32_t firstRow;
    uint32_t rowCount;
    const S_PARAM_ROW_DESC* rows;
};

// A class's record of rows linked behind its base's record: its first row follows the base's
// rows (0 without a base).
template <uint32_t N>
constexpr S_PARAM_SET_DESC chainParamSetDesc(const S_PARAM_SET_DESC* parent, const S_PARAM_ROW_DESC (&rows)[N]) {
    return {parent, parent != nullptr ? parent->firstRow + parent->rowCount : 0, N, rows};
}

struct S_PARAM_ROW {
    uint32_t location[kParamStageCount];
    uint32_t registerLocation[kParamStageCount];
    int16_t type;
    int16_t sourceKind;
    uint16_t elementCount;
    uint16_t pendingStart;
    uint16_t pendingCount;
    uint16_t boundCount[kParamStageCount];
    int16_t stageIndex[kParamStageCount];
    // Bit 0 hull, 1 domain, 2 geometry, 3 compute: the row is bound in that stage.
    uint16_t extendedFlags;
    // Of a pixel-stage row: its packed location in the bound vertex program's pixel-stage block
    // (kPixelStageBlockName), where the upload writes it too; 0 when that program names none.
    uint32_t pixelCopyLocation;
    // Inline value, or for a sourced row the storage pointer (8 bytes) and the size word.
    alignas(8) uint8_t value[16];
    uint8_t reserved[8];

    bool hasStorage() const {
        return sourceKind == PARAM_SOURCE_ARRAY || sourceKind == PARAM_SOURCE_VERSIONED ||
               sourceKind == PARAM_SOURCE_BUFFER;
    }
    // The caller-owned element storage of a sourced row; null otherwise.
    void* storage() const;
    // Where the row's elements are read: the storage, or the value field of an inline row.
    const uint8_t* elements() const;
    void setStoragePointer(void* pointer, uint32_t sizeWord);
};
static_assert(sizeof(S_PARAM_ROW) == 112);

// The head in front of a selectable block.
struct S_PARAM_ROW_SELECTION {
    static constexpr uint32_t kMaxRows = 52;
    uint64_t mask;
    uint32_t length;
    uint8_t list[kMaxRows];
};
static_assert(sizeof(S_PARAM_ROW_SELECTION) == 64);

// A parameter block: this header, then the rows, then the creator's extra bytes.
class CShaderParamBlock {
public:
    static constexpr uint32_t kMaxRows = 64;
    static constexpr int32_t kNotFound = -1;

    uint64_t dirtyMask;
    uint64_t usedMask;
    const void* boundStageShaders[kParamStageCount];
    const S_PARAM_SET_DESC* description;
    IMemoryAllocator* allocator;
    // Shaders made on different threads take and drop references to one shared table.
    std::atomic<uint32_t> referenceCount;
    uint32_t rowCount;
    uint32_t stageRowCounts[kParamStageCount];

    // ---- construction ----
    // Allocates header, rows and extra bytes (null allocator: the engine system's). Null when the
    // allocation fails or the description holds more than 64 rows.
    static CShaderParamBlock* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description,
                                     uint64_t extraBytes);
    // Builds a block in place (getBlockSize bytes); null when the description is too large.
    static CShaderParamBlock* construct(void* memory, const S_PARAM_SET_DESC* description);
    // Builds the selection head and a block behind it (getSelectableBlockSize bytes).
    static CShaderParamBlock* constructSelectable(void* memory, const S_PARAM_SET_DESC* description);
    // Frees a block made by create.
    static void destroy(CShaderParamBlock* block);
    static uint64_t getBlockSize(const S_PARAM_SET_DESC* description);
    static uint64_t getSelectableBlockSize(const S_PARAM_SET_DESC* description) {
        return sizeof(S_PARAM_ROW_SELECTION) + getBlockSize(description);
    }
    static uint32_t getDescriptionRowCount(const S_PARAM_SET_DESC* description);
    // Byte offset of row n's record from the block's start.
    static constexpr uint64_t rowOffset(uint32_t n) { return 112 + 112 * uint64_t(n); }

    S_PARAM_ROW* rows() { return reinterpret_cast<S_PARAM_ROW*>(this + 1); }
    const S_PARAM_ROW* rows() const { return reinterpret_cast<const S_PARAM_ROW*>(this + 1); }
    S_PARAM_ROW& row(uint32_t n) { return rows()[n]; }
    const S_PARAM_ROW& row(uint32_t n) const { return rows()[n]; }
    void* extraStorage() { return rows() + rowCount; }
    S_PARAM_ROW_SELECTION* selection() { return reinterpret_cast<S_PARAM_ROW_SELECTION*>(this) - 1; }
    const S_PARAM_ROW_SELECTION* selection() const {
        return reinterpret_cast<const S_PARAM_ROW_SELECTION*>(this) - 1;
    }
    static constexpr uint64_t rowBit(uint32_t n) { return uint64_t(1) << (n & 63); }
    bool isDirty(uint32_t n) const { return (dirtyMask & rowBit(n)) != 0; }
    bool isUsed(uint32_t n) const { return (usedMask & rowBit(n)) != 0; }
    const S_PARAM_ROW_DESC* getRowDesc(uint32_t n) const;

    // ---- lookup ----
    int32_t findRow(const char* name) const;
    int32_t findRowHandle(const char* name) const;
    int32_t resolveHandle(uint32_t hint, const char* name) const;

    // ---- value setters (compare-and-mark) ----
    void setFloat(uint32_t n, float x);
    void setFloat2(uint32_t n, float x, float y);
    void setFloat3(uint32_t n, float x, float y, float z);
    void setVector4(uint32_t n, const float* xyzw);
    void setInt(uint32_t n, int32_t value);
    void setBool(uint32_t n, uint32_t word);
    void setMatrix(uint32_t n, const float* sixteen);
    void setMatrixRaw(uint32_t n, const uint32_t* sixteen);

    // ---- array setters (first element, count, elements) ----
    void setFloatArray(uint32_t n, uint32_t first, uint32_t count, const float* elements);
    void setFloat2Array(uint32_t n, uint32_t first, uint32_t count, const float* elements);
    void setFloat3Array(uint32_t n, uint32_t first, uint32_t count, const float* elements);
    void setVector4Array(uint32_t n, uint32_t first, uint32_t count, const float* elements);
    void setIntArray(uint32_t n, uint32_t first, uint32_t count, const int32_t* elements);
    void setBoolArray(uint32_t n, uint32_t first, uint32_t count, const uint32_t* elements);
    void setMatrixArray(uint32_t n, uint32_t first, uint32_t count, const float* elements);
    // The array setter of the type code from element 0; nothing for other codes.
    void setArray(uint32_t n, int type, uint32_t count, const void* elements);

    // ---- sources ----
    bool bindBufferSource(uint32_t n, void* storage, uint32_t size);
    bool bindArraySource(uint32_t n, void* storage, uint32_t size);
    // versioned: a head {bytes per copy, -, current copy, -} followed by the copies.
    bool bindVersionedSource(uint32_t n, void* versioned);

    // Takes row n's inline value away (zeroed, not dirty): a row without a value is never uploaded,
    // so another table's row of the same name keeps the constant. The next setter gives it back.
    void clearInlineValue(uint32_t n);

    // ---- selection and bookkeeping ----
    void selectRows(uint64_t mask);
    void markSourcedRowsDirty();
    void discardPending(uint64_t mask);
    void discardPendingSelected(uint64_t mask);
    // Marks row n dirty with pending range widened over [first, first + count); rows without a
    // source are left alone.
    void markRangeDirty(uint32_t n, uint32_t first, uint32_t count);
    static void getRegisterSpan(int type, uint32_t elementCount, uint32_t* perElement, uint32_t* total);

    // ---- upload (records into the context; pending ranges cleared, dirty mask left) ----
    void upload(CDX11SynergisticGraphicsContext* context, uint64_t mask);
    void uploadSelected(CDX11SynergisticGraphicsContext* context, uint64_t mask);
    void uploadStage(int stage, CDX11SynergisticGraphicsContext* context, uint64_t mask);
    void uploadStageSelected(int stage, CDX11SynergisticGraphicsContext* context, uint64_t mask);
    void uploadVertexStage(CDX11SynergisticGraphicsContext* c, uint64_t m) { uploadStage(SHADER_STAGE_VERTEX, c, m); }
    void uploadPixelStage(CDX11SynergisticGraphicsContext* c, uint64_t m) { uploadStage(SHADER_STAGE_PIXEL, c, m); }
    void uploadHullStage(CDX11SynergisticGraphicsContext* c, uint64_t m) { uploadStage(SHADER_STAGE_HULL, c, m); }
    void uploadDomainStage(CDX11SynergisticGraphicsContext* c, uint64_t m) { uploadStage(SHADER_STAGE_DOMAIN, c, m); }
    void uploadGeometryStage(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStage(SHADER_STAGE_GEOMETRY, c, m);
    }
    void uploadComputeStage(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStage(SHADER_STAGE_COMPUTE, c, m);
    }
    void uploadVertexStageSelected(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStageSelected(SHADER_STAGE_VERTEX, c, m);
    }
    void uploadPixelStageSelected(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStageSelected(SHADER_STAGE_PIXEL, c, m);
    }
    void uploadHullStageSelected(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStageSelected(SHADER_STAGE_HULL, c, m);
    }
    void uploadDomainStageSelected(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStageSelected(SHADER_STAGE_DOMAIN, c, m);
    }
    void uploadGeometryStageSelected(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStageSelected(SHADER_STAGE_GEOMETRY, c, m);
    }
    void uploadComputeStageSelected(CDX11SynergisticGraphicsContext* c, uint64_t m) {
        uploadStageSelected(SHADER_STAGE_COMPUTE, c, m);
    }
    static void writeRowPacked(CDX11SynergisticGraphicsContext* context, const S_PARAM_ROW& row, int stage);
    static void writeRowRegisters(CDX11SynergisticGraphicsContext* context, const S_PARAM_ROW& row, int stage);
    // A pixel-stage row's copy into the vertex program's pixel-stage block: all its elements there.
    static void writeRowPixelCopy(CDX11SynergisticGraphicsContext* context, const S_PARAM_ROW& row);
    // An array of float4 for row n to every stage that has a location for it (and to its place in
    // the vertex program's pixel-stage block).
    void recordRowArray(CDX11SynergisticGraphicsContext* context, uint32_t n, uint32_t count,
                        const float* elements) const;

    // ---- binding to stage programs ----
    void bindLocations(int stage, const CStageProgramBinding* table, uint32_t base, bool force);
    void bindLocationsSelected(int stage, const CStageProgramBinding* table, uint32_t base, bool force);
    void bindVertexLocations(const CStageProgramBinding* t, uint32_t a, bool f) { bindLocations(0, t, a, f); }
    void bindPixelLocations(const CStageProgramBinding* t, uint32_t a, bool f) { bindLocations(1, t, a, f); }
    void bindHullLocations(const CStageProgramBinding* t, uint32_t a, bool f) { bindLocations(2, t, a, f); }
    void bindDomainLocations(const CStageProgramBinding* t, uint32_t a, bool f) { bindLocations(3, t, a, f); }
    void bindGeometryLocations(const CStageProgramBinding* t, uint32_t a, bool f) { bindLocations(4, t, a, f); }
    void bindComputeLocations(const CStageProgramBinding* t, uint32_t a, bool f) { bindLocations(5, t, a, f); }
    void bindVertexLocationsSelected(const CStageProgramBinding* t, uint32_t a, bool f) {
        bindLocationsSelected(0, t, a, f);
    }
    void bindPixelLocationsSelected(const CStageProgramBinding* t, uint32_t a, bool f) {
        bindLocationsSelected(1, t, a, f);
    }
    void bindHullLocationsSelected(const CStageProgramBinding* t, uint32_t a, bool f) {
        bindLocationsSelected(2, t, a, f);
    }
    void bindDomainLocationsSelected(const CStageProgramBinding* t, uint32_t a, bool f) {
        bindLocationsSelected(3, t, a, f);
    }
    void bindGeometryLocationsSelected(const CStageProgramBinding* t, uint32_t a, bool f) {
        bindLocationsSelected(4, t, a, f);
    }
    void bindComputeLocationsSelected(const CStageProgramBinding* t, uint32_t a, bool f) {
        bindLocationsSelected(5, t, a, f);
    }
    // Places the pixel-stage rows in a vertex program's pixel-stage block from `copies` (entries
    // in pixel-stage order from base; null: no row has a copy). A row whose place changed, or
    // with force, is marked dirty so the next upload sends it.
    void bindPixelCopies(const CStageProgramBinding* copies, uint32_t base, bool force);
    void bindPixelCopiesSelected(const CStageProgramBinding* copies, uint32_t base, bool force);
    // next: the running entry index of each stage (advanced); force: per stage.
    void bindRegisterTable(const CShaderRegisterTable* table, uint32_t next[kParamStageCount],
                           const bool force[kParamStageCount]);
    void bindRegisterTableSelected(const CShaderRegisterTable* table, uint32_t next[kParamStageCount],
                                   const bool force[kParamStageCount]);
    // -1 when every listed row got its registers, else the first row that could not be placed.
    int32_t assignRegisters(int stage, const CStageProgramBinding* table, uint32_t base, uint64_t* bitmap);
    int32_t assignRegistersSelected(int stage, const CStageProgramBinding* table, uint32_t base, uint64_t* bitmap);
    int32_t assignVertexRegisters(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegisters(0, t, a, m);
    }
    int32_t assignPixelRegisters(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegisters(1, t, a, m);
    }
    int32_t assignHullRegisters(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegisters(2, t, a, m);
    }
    int32_t assignDomainRegisters(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegisters(3, t, a, m);
    }
    int32_t assignGeometryRegisters(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegisters(4, t, a, m);
    }
    int32_t assignComputeRegisters(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegisters(5, t, a, m);
    }
    int32_t assignVertexRegistersSelected(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegistersSelected(0, t, a, m);
    }
    int32_t assignPixelRegistersSelected(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegistersSelected(1, t, a, m);
    }
    int32_t assignHullRegistersSelected(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegistersSelected(2, t, a, m);
    }
    int32_t assignDomainRegistersSelected(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegistersSelected(3, t, a, m);
    }
    int32_t assignGeometryRegistersSelected(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegistersSelected(4, t, a, m);
    }
    int32_t assignComputeRegistersSelected(const CStageProgramBinding* t, uint32_t a, uint64_t* m) {
        return assignRegistersSelected(5, t, a, m);
    }

private:
    static CShaderParamBlock* build(void* memory, const S_PARAM_SET_DESC* description);
    void fillRows(const S_PARAM_SET_DESC* description);
    bool bindSource(uint32_t n, int16_t kind, void* storage, uint32_t size, uint32_t elementBytes, bool unbind);
    void setInlineComponents(uint32_t n, const float* components, uint32_t count);
    void setStoredArray(uint32_t n, uint32_t first, uint32_t count, const void* elements, uint32_t elementBytes);
    void setInlineWords(uint32_t n, uint32_t first, uint32_t count, const uint32_t* words);
    void writeRowStages(CDX11SynergisticGraphicsContext* context, S_PARAM_ROW& row);
    void bindRowLocation(int stage, S_PARAM_ROW& row, uint32_t n, const CStageProgramBinding* table,
                         uint32_t base, bool force);
    void unbindRowLocation(int stage, S_PARAM_ROW& row, uint32_t n);
    void bindRowPixelCopy(S_PARAM_ROW& row, uint32_t n, const CStageProgramBinding* copies, uint32_t base,
                          bool force);
    void refreshUsedBit(const S_PARAM_ROW& row, uint32_t n);
    void bindRowRegisters(S_PARAM_ROW& row, uint32_t n, const CShaderRegisterTable* table,
                          uint32_t next[kParamStageCount], const bool force[kParamStageCount]);
    bool assignRowRegisters(int stage, S_PARAM_ROW& row, uint32_t n, const CStageProgramBinding* table,
                            uint32_t base, uint64_t* bitmap, bool selectedOnly);
};
static_assert(sizeof(CShaderParamBlock) == 112);

// The value setters the shader tables name by type code.
void setParamSlotFloat(CShaderParamBlock* block, uint32_t n, float value);
void setParamSlotVector4(CShaderParamBlock* block, uint32_t n, const float* value);
// Calls the setter of the type code (1 to 7); the context is passed through unused.
void setShaderParameterValue(CShaderParamBlock* block, uint32_t n, int type, const void* value, void* context);

// Single constant commands for a location: a value of 1, 2, 3, 4 or 16 words, or an array of
// 4-, 8-, 12-, 16- or 64-byte elements.
void recordStageConstant(CDX11SynergisticGraphicsContext* context, int stage, uint32_t location, const void* value,
                         uint32_t words);
void recordStageConstantArray(CDX11SynergisticGraphicsContext* context, int stage, uint32_t location,
                              uint32_t elementBytes, uint32_t first, uint32_t count, const void* elements);

} // namespace vxgl
