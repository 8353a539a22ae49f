// The constant locations of one stage program for the parameter rows of a shader: built once at
// the shader's set-up by looking every row's name up in the program, read by the binding of the
// parameter blocks. Also the bitmap of used 16-byte registers that register assignment tests and
// marks.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class IMemoryAllocator;
class CDX11ShaderConstTable;

struct S_STAGE_BINDING_ENTRY {
    // Slot in bits 28-31, declared element count in bits 16-27, byte offset in bits 0-15; 0: absent.
    uint32_t location;
    // The location with element count 1; 0 when absent.
    uint32_t baseLocation;
    uint32_t elementCount;
};

class CStageProgramBinding {
public:
    // The program (one reference held) and the room for entries.
    CDX11ShaderConstTable* program;
    uint32_t capacity;
    IMemoryAllocator* allocator;
    // True for the places of the pixel-stage rows in a vertex program's pixel-stage block
    // (kPixelStageBlockName): its entries follow the rows' pixel-stage order and its look-ups
    // search that block only.
    bool pixelStageBlock;
    // Of a vertex program's binding: such places, owned; null when the program has no such block.
    CStageProgramBinding* pixelCopies;

    S_STAGE_BINDING_ENTRY* entries() { return reinterpret_cast<S_STAGE_BINDING_ENTRY*>(this + 1); }
    const S_STAGE_BINDING_ENTRY* entries() const { return reinterpret_cast<const S_STAGE_BINDING_ENTRY*>(this + 1); }
    // Entry k, or null past the capacity (a missing entry counts as not found).
    const S_STAGE_BINDING_ENTRY* entry(uint64_t k) const { return k < capacity ? &entries()[k] : nullptr; }

    // Fills entries p, p + 1, ... for the rows of the block the stage may use whose mask bit is set
    // (rows past 63 take bit 63), looking each name up in the program. False when the entries run
    // out (the entries written stay).
    bool bindRows(int stage, const CShaderParamBlock* block, uint32_t first, uint64_t mask);
    bool bindVertexRows(const CShaderParamBlock* b, uint32_t p, uint64_t m) { return bindRows(0, b, p, m); }
    bool bindPixelRows(const CShaderParamBlock* b, uint32_t p, uint64_t m) { return bindRows(1, b, p, m); }
    bool bindHullRows(const CShaderParamBlock* b, uint32_t p, uint64_t m) { return bindRows(2, b, p, m); }
    bool bindDomainRows(const CShaderParamBlock* b, uint32_t p, uint64_t m) { return bindRows(3, b, p, m); }
    bool bindGeometryRows(const CShaderParamBlock* b, uint32_t p, uint64_t m) { return bindRows(4, b, p, m); }
    bool bindComputeRows(const CShaderParamBlock* b, uint32_t p, uint64_t m) { return bindRows(5, b, p, m); }
};

// A binding of n entries (room for one when n is 0) over the program, which gains a reference;
// null allocator: the engine system's. Null when the allocation fails.
CStageProgramBinding* createStageProgramBinding(uint32_t capacity, CDX11ShaderConstTable* program,
                                                IMemoryAllocator* allocator);
// Drops the program reference and frees the binding.
void destroyStageProgramBinding(CStageProgramBinding* binding);

// Whether any of the n registers from the register of the location's byte offset (bits 4-15; the
// slot and element count bits are ignored) is marked. A count of 0 is never taken; a range that runs
// past register 4,095 always is, and marking it marks nothing. Long ranges cover every register.
bool testRegisterRange(const uint64_t* bitmap, uint32_t location, uint32_t count);
void markRegisterRange(uint64_t* bitmap, uint32_t location, uint32_t count);

} // namespace vxgl
