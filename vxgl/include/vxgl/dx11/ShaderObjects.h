// Shader objects: a GPU program with its reflection and one dynamic constant buffer per constant
// block, answering packed constant locations by name, in six stage classes. Each stage class also
// keeps the locations of the constants the graphics context writes itself (clip planes, alpha
// test, point sprites) and refuses those names to callers, so only the context drives them.
//
// A packed constant location: bits 28-31 the bind slot of the block, bits 16-27 the element
// count (1 for a single value), bits 0-15 the byte offset in the block; 0 means not found.
#pragma once

#include "vxgl/system/Resource.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"

#include <cstddef>
#include <cstdint>

namespace vxgl {

class CDX11DeviceServices;
class CDX11InputLayoutSet;
struct ShaderObjectBuilder;

// Largest constant block and highest constant-buffer register a shader object accepts.
inline constexpr uint32_t kMaxConstantBlockBytes = 65536;
inline constexpr uint32_t kMaxConstantBindPoint = 13;
// Shader objects grow the device's constant-buffer sizes in steps of this many bytes.
inline constexpr uint32_t kConstantSizeGranule = 1024;
inline constexpr uint32_t kMaxClipPlanes = 8;
inline constexpr size_t kShaderDebugNameLength = 48;
// The constant block of a vertex program that holds values of the pixel stage: the engine writes
// every pixel-stage row the block names into it at each upload, so a full-screen program can hand
// its draw's values to its pixels as flat interpolants (on a software rasterizer a pixel program's
// constant read is made for each pixel, an interpolant is a register). Ordinary look-ups never
// answer names of this block.
inline constexpr const char kPixelStageBlockName[] = "PixelStage";

inline constexpr uint32_t makeConstantHandle(uint32_t slot, uint32_t offset, uint32_t count) {
    return offset | ((count | (slot & 15) << 12) << 16);
}
inline constexpr uint32_t getConstantHandleSlot(uint32_t handle) { return handle >> 28; }
inline constexpr uint32_t getConstantHandleOffset(uint32_t handle) { return handle & 0xFFFF; }
inline constexpr uint32_t getConstantHandleCount(uint32_t handle) { return handle >> 16 & 0xFFF; }

// One constant block: its buffer (one reference), size (a multiple of 16) and bind slot.
struct S_CONSTANT_BLOCK {
    platform::gpu::Buffer* buffer;
    int32_t size;
    int32_t slot;
};
static_assert(sizeof(S_CONSTANT_BLOCK) == 16);

class CDX11ShaderConstTable : public CResource {
public:
    // Hands the object to the device, which destroys it and frees its memory.
    void destroySelf() override;
    virtual uint32_t getConstantHandle(const char* name);
    // 0 when name equals one of the listed names, else getConstantHandle.
    uint32_t getConstantHandleExcept(const char* name, const char* const* names, uint32_t count);
    // The location of a name inside the program's pixel-stage block (kPixelStageBlockName); 0
    // when the program has no such block or the block does not name it.
    uint32_t getPixelStageConstantHandle(const char* name);
    bool hasPixelStageBlock() const { return m_pixelStageBlock >= 0; }
    // The bind point of a sampler, or of a texture, the program names.
    bool findSamplerSlot(const char* name, uint32_t* slot);
    bool findTextureSlot(const char* name, uint32_t* slot);
    // getConstantHandle and findSamplerSlot for a name the caller cannot do without: a miss is
    // counted on the device services and named on standard error. Look-ups a program may
    // legitimately leave unanswered (a table's rows, the context's own constants) use the plain
    // forms and are never counted.
    uint32_t requireConstantHandle(const char* name);
    // The sampler's bind point, else that of the texture it pairs with: a program that only fetches
    // texels of a texture has no sampler for it, yet reads the texture at its own slot. A miss of
    // both is counted under the sampler's name.
    bool requireSamplerOrTextureSlot(const char* sampler, const char* texture, uint32_t* slot);

    int getStage() const { return m_stage; }
    platform::gpu::Shader* getShader() const { return m_shader; }
    platform::gpu::ShaderReflection* getReflection() const { return m_reflection; }
    uint32_t getBlockCount() const { return m_blockCount; }
    const S_CONSTANT_BLOCK* getBlocks() const { return m_blocks; }
    // What diagnostics call the program (its shader file and entry); empty until set, cut to
    // kShaderDebugNameLength - 1 bytes.
    void setDebugName(const char* name);
    const char* getDebugName() const { return m_debugName; }

    // Releases the program, the reflection and every block's buffer (run by the device).
    ~CDX11ShaderConstTable() override;

protected:
    CDX11ShaderConstTable() = default;
    // Location of a name without the stage's refusal list.
    uint32_t lookupConstant(const char* name);
    // The location of a name in block `only`, or in any block but `skip` when `only` is -1.
    uint32_t lookupConstantIn(const char* name, int32_t only, int32_t skip);
    // The bind point of a resource of the given input type (platform::gpu::kInput*) by name.
    bool findResourceSlot(const char* name, uint32_t type, uint32_t* slot);
    friend struct ShaderObjectBuilder;

    CDX11DeviceServices* m_services = nullptr;
    platform::gpu::ShaderReflection* m_reflection = nullptr;
    uint32_t m_blockCount = 0;
    S_CONSTANT_BLOCK* m_blocks = nullptr;
    platform::gpu::Shader* m_shader = nullptr;
    int m_stage = 0;
    // Index of the pixel-stage block among the blocks; -1 when there is none.
    int32_t m_pixelStageBlock = -1;
    char m_debugName[kShaderDebugNameLength] = {};
};

// The clip-plane location and count of vertex, domain and geometry programs.
struct S_CLIP_PLANES {
    uint32_t location = 0;
    uint32_t count = 0;
};

class CDX11HLVertexShader final : public CDX11ShaderConstTable {
public:
    uint32_t getConstantHandle(const char* name) override;
    const void* getBytecode() const { return m_bytecode; }
    uint64_t getBytecodeLength() const { return m_bytecodeLength; }
    CDX11InputLayoutSet* getInputLayoutSet() const { return m_inputLayoutSet; }
    const S_CLIP_PLANES& getClipPlanes() const { return m_clipPlanes; }

private:
    friend struct ShaderObjectBuilder;
    ~CDX11HLVertexShader() override;
    const void* m_bytecode = nullptr;
    uint64_t m_bytecodeLength = 0;
    CDX11InputLayoutSet* m_inputLayoutSet = nullptr;
    S_CLIP_PLANES m_clipPlanes;
};

class CDX11HLHullShader final : public CDX11ShaderConstTable {
public:
    // Control points of the patches the program reads (its input).
    uint32_t getControlPointCount() const { return m_controlPoints; }

private:
    friend struct ShaderObjectBuilder;
    uint32_t m_controlPoints = 0;
};

class CDX11HLDomainShader final : public CDX11ShaderConstTable {
public:
    uint32_t getConstantHandle(const char* name) override;
    const S_CLIP_PLANES& getClipPlanes() const { return m_clipPlanes; }

private:
    friend struct ShaderObjectBuilder;
    S_CLIP_PLANES m_clipPlanes;
};

// One stream-output declaration entry (8 bytes): which output stream, the semantic (by usage,
// an index into kStreamOutSemanticNames), its index, the first component and the component count
// written, and the output buffer slot.
struct S_STREAM_OUT_ENTRY {
    uint8_t stream;
    uint8_t semanticName;
    uint8_t semanticIndex;
    uint8_t startComponent;
    uint8_t componentCount;
    uint8_t outputSlot;
    uint16_t reserved;
};
static_assert(sizeof(S_STREAM_OUT_ENTRY) == 8);
inline constexpr uint32_t kStreamOutMaxEntries = 512;
inline constexpr uint32_t kStreamOutSlotCount = 4;
// Semantic names of the vertex-declaration usages as stream-output entries name them (usage 0,
// the position, is the system value).
inline constexpr uint32_t kStreamOutSemanticCount = 11;
inline constexpr const char* kStreamOutSemanticNames[kStreamOutSemanticCount] = {
    "SV_Position", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",   "PSIZE", "TEXCOORD",
    "TANGENT",     "BINORMAL",    "TESSFACTOR",   "POSITIONT", "COLOR"};

class CDX11HLGeometryShader final : public CDX11ShaderConstTable {
public:
    uint32_t getConstantHandle(const char* name) override;
    uint32_t getPointSizeLocation() const { return m_pointSize; }
    uint32_t getPointScaleLocation() const { return m_pointScale; }
    uint32_t getPointSpriteEnableLocation() const { return m_pointSpriteEnable; }
    const S_CLIP_PLANES& getClipPlanes() const { return m_clipPlanes; }

private:
    friend struct ShaderObjectBuilder;
    uint32_t m_pointSize = 0;
    uint32_t m_pointScale = 0;
    uint32_t m_pointSpriteEnable = 0;
    S_CLIP_PLANES m_clipPlanes;
};

class CDX11HLPixelShader final : public CDX11ShaderConstTable {
public:
    uint32_t getConstantHandle(const char* name) override;
    uint32_t getAlphaTestLocation() const { return m_alphaTest; }

private:
    friend struct ShaderObjectBuilder;
    uint32_t m_alphaTest = 0;
};

class CDX11HLComputeShader final : public CDX11ShaderConstTable {
private:
    friend struct ShaderObjectBuilder;
};

// Builds the stage object of `stage` over a GPU program (the object takes the program's
// reference, which is released on every failure): reflects the bytecode, makes one dynamic
// constant buffer per constant block, assigns the blocks' bind slots and grows the device's
// constant-buffer sizes where the blocks need more. Refuses programs whose blocks exceed 64 KB or
// bind above register 13. extraBytes are reserved behind the blocks and handed back in *extra.
// Null on any failure, with nothing left allocated.
CDX11ShaderConstTable* createShaderObject(CDX11DeviceServices* services, const void* bytecode, size_t length,
                                          platform::gpu::Shader* shader, int stage, size_t extraBytes,
                                          void** extra);

// The device's creation of each stage: the GPU program from the bytecode, the stage object, the
// locations the context writes, and for vertex programs a copy of the bytecode and the shared
// input-layout set of their input signature. Null on any failure.
CDX11HLVertexShader* createVertexShader(CDX11DeviceServices* services, const void* bytecode, size_t length);
CDX11HLHullShader* createHullShader(CDX11DeviceServices* services, const void* bytecode, size_t length);
CDX11HLDomainShader* createDomainShader(CDX11DeviceServices* services, const void* bytecode, size_t length);
CDX11HLGeometryShader* createGeometryShader(CDX11DeviceServices* services, const void* bytecode, size_t length);
CDX11HLPixelShader* createPixelShader(CDX11DeviceServices* services, const void* bytecode, size_t length);
CDX11HLComputeShader* createComputeShader(CDX11DeviceServices* services, const void* bytecode, size_t length);
// A geometry program that writes its output to stream-output buffers: entries name what each
// buffer slot receives (strides in bytes per slot); the GPU program carries the declaration
// (platform::gpu::Shader::streamOutput). The rasterised stream is the stream of the last entry
// of usage 0; none is rasterised when no entry has usage 0. Null for a malformed declaration (no
// or too many entries, an unknown usage, a stream or slot past 3, components past the fourth, a
// slot without a stride, a stride that is not a positive multiple of 4) or when the program
// cannot be made.
CDX11HLGeometryShader* createGeometryShaderWithStreamOutput(CDX11DeviceServices* services, const void* bytecode,
                                                            size_t length, const S_STREAM_OUT_ENTRY* entries,
                                                            uint32_t entryCount, const uint32_t* strides,
                                                            uint32_t strideCount);

} // namespace vxgl
