// What the graphics contexts and the shader objects ask of the graphics device. The device
// derives from CDX11DeviceServices and fills in what it owns; tests fill it over a seam device.
//
// The device provides:
// - the engine allocator of GPU objects and shadow constant blocks (getAllocator);
// - the GPU device that creates queries, buffers, programs and state objects (getGpuDevice);
// - the default sampler bound wherever no sampler key is set (getDefaultSampler, the device keeps
//   its reference; contexts add their own);
// - the 6 x 14 table of constant-buffer sizes per stage and slot: setConstantBufferSize grows the
//   shadow blocks of every registered context before recording the new size;
// - state objects made from keys (the descriptions come from StateKeys.h);
// - the built-in 2D programs (2D vertex program and pixel programs by role) and the 2D vertex
//   declaration, made from the containers of Primitive2DPrograms.h (by the device when it is
//   created, else on first ask) and kept until released; null when the device refuses one;
// - the debug-event marker functions, which this platform has none of;
// - the list of input-layout sets shared by vertex programs of the same input signature, and the
//   destruction of shader objects and sets when their last reference goes;
// - the tally, by reason, of the draws and dispatches its contexts could not make.
#pragma once

#include "vxgl/dx11/Primitive2DPrograms.h"
#include "vxgl/dx11/StateKeys.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vxgl {

class CDX11GraphicsContext;
class CDX11ShaderConstTable;
class CDX11HLVertexShader;
class CDX11HLPixelShader;
class CDX11InputLayoutSet;
class CDX11VertexDeclaration;

inline constexpr int kShaderStageCount = 6;
inline constexpr int kConstantSlotCount = 14;
// Allocation tag category of graphics objects.
inline constexpr int16_t kGraphicsAllocCategory = 5;

// Why a context left a draw or a dispatch out instead of handing it to the GPU context.
enum class DroppedDraw : int {
    NoVertexProgram,  // a draw without a vertex program
    NoInputLayout,    // the vertex program reads inputs the declaration (or its absence) cannot give
    NoIndexBuffer,    // an indexed draw without an index buffer
    NoArgumentBuffer, // an indirect draw without its argument buffer
    NoTopology,       // an undefined primitive code, or patches without the hull's control points
    NoVertexData,     // inline vertices without the 2D stream, without data or past its capacity
    NoComputeProgram, // a dispatch without a compute program
    Count,
};
inline constexpr int kDroppedDrawReasons = int(DroppedDraw::Count);
// The reason's words in log lines and summaries ("no input layout").
const char* getDroppedDrawName(DroppedDraw reason);

class CDX11DeviceServices {
public:
    CDX11DeviceServices(IMemoryAllocator* allocator, platform::gpu::Device* device);
    virtual ~CDX11DeviceServices();
    CDX11DeviceServices(const CDX11DeviceServices&) = delete;
    CDX11DeviceServices& operator=(const CDX11DeviceServices&) = delete;

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    platform::gpu::Device* getGpuDevice() const { return m_device; }
    // Made on first use (linear filter, clamp addressing); null when the device refuses it.
    virtual platform::gpu::SamplerState* getDefaultSampler();

    uint32_t getConstantBufferSize(int stage, int slot) const;
    // Grows every registered context's shadow block of (stage, slot) to size bytes, then records
    // the size; false (size unchanged) when a context cannot grow its block.
    virtual bool setConstantBufferSize(int stage, int slot, uint32_t size);
    // Contexts whose shadow blocks follow the size table.
    void addContext(CDX11GraphicsContext* context);
    void removeContext(CDX11GraphicsContext* context);
    const std::vector<CDX11GraphicsContext*>& getContexts() const { return m_contexts; }

    // New state objects with one reference for the caller, or null.
    virtual platform::gpu::SamplerState* createSamplerState(uint64_t key);
    virtual platform::gpu::BlendState* createBlendState(const S_BLEND_KEY& key);
    virtual platform::gpu::DepthStencilState* createDepthStencilState(uint64_t key);
    virtual platform::gpu::RasterizerState* createRasterizerState(uint64_t key);

    virtual CDX11HLVertexShader* get2DVertexShader();
    // Roles 0-4 and 6 (kArrayCopyPixelProgram); null for any other.
    virtual CDX11HLPixelShader* get2DPixelShader(int role);
    // The twin of a role's program without the alpha test (roles 0-4); null for any other.
    virtual CDX11HLPixelShader* get2DUntestedPixelShader(int role);
    // The alpha mark (kPrimitiveAlphaMarkPixelProgramName), made on first use; null when the
    // device refuses it. Drawn as the context's custom 2D pixel program.
    virtual CDX11HLPixelShader* get2DAlphaMarkPixelShader();
    // The half-float alpha mark (kPrimitiveHalfFloatAlphaMarkPixelProgramName), made on first use;
    // null when the device refuses it.
    virtual CDX11HLPixelShader* get2DHalfFloatAlphaMarkPixelShader();
    // The alpha mark for a source texture and the sampler key it is drawn with: the half-float one
    // for a texture made for unordered access read as four 16-bit float channels through a view
    // that starts at its first level, over a sampler that magnifies linearly and clamps U
    // and V to the edges (the filtering that program does by hand); else the sampled one.
    CDX11HLPixelShader* alphaMarkPixelShaderFor(const platform::gpu::Texture2D& source,
                                                const platform::gpu::View* view, uint64_t samplerKey);
    // The reflection's reach mask (one texel a 16 x 16 screen tile, from a half-float reflection
    // loaded as a storage image) and the vertex program of the tile quads drawn from it, made on
    // first use; null when the device refuses them. Both read the screen's size and the mask's
    // width from a constant block at slot 0 (two floats, then an unsigned width).
    CDX11HLPixelShader* getReachTilesPixelShader();
    CDX11HLVertexShader* getReachTileVertexShader();
    // The merge's vertex program over the reach mask's tile quads where the given vertex program is
    // the merge's full-screen one it stands in for (the same bytes), made on first use; null for any
    // other program or when the device refuses it. It reads the mask at vertex texture slot 0 and
    // the tiles' constant block (as above) at slot 13; the merge's own rows stay at slot 1.
    CDX11HLVertexShader* mergeTileVertexShaderFor(const CDX11HLVertexShader& screenProgram);
    // The texel copy (kPrimitiveTexelCopyPixelProgramName), made on first use; null when the
    // device refuses it. Drawn as the context's custom 2D pixel program.
    virtual CDX11HLPixelShader* get2DTexelCopyPixelShader();
    // The texel copy for a source that loads as a storage image (see texelCopyPixelShaderFor),
    // made on first use; null when the device refuses it.
    virtual CDX11HLPixelShader* get2DPackedFloatTexelCopyPixelShader();
    // The filtered depth copy (kPrimitiveDepthFilteredCopyPixelProgramName), made on first use;
    // null when the device refuses it.
    virtual CDX11HLPixelShader* get2DDepthFilteredCopyPixelShader();
    // The level sum (kPrimitiveLevelSumPixelProgramName), made on first use; null when the device
    // refuses it.
    virtual CDX11HLPixelShader* get2DLevelSumPixelShader();
    // The texel copy for a source texture: the packed-float one for a packed 11-11-10 float
    // texture made for unordered access read through a view of its own format, else the plain one.
    CDX11HLPixelShader* texelCopyPixelShaderFor(const platform::gpu::Texture2D& source,
                                                const platform::gpu::View* view);
    virtual const CDX11VertexDeclaration* get2DDeclaration();
    // The marker library's debug-event functions (colour in D3DCOLOR order, UTF-16 name).
    using EventMarkerBegin = int (*)(uint32_t colour, const char16_t* name);
    using EventMarkerEnd = int (*)();
    // Looks up the debug-event marker functions; false, both null, when there are none.
    virtual bool loadEventMarkers(EventMarkerBegin& begin, EventMarkerEnd& end) {
        begin = nullptr;
        end = nullptr;
        return false;
    }

    // The device's frame GPU timer: a context drawing straight on the immediate context starts it
    // when its frame begins and has it read back when the frame ends (nothing without a device).
    virtual void startFrameTimer() {}
    virtual void readFrameTimer() {}

    // Input-layout sets of the device's vertex programs.
    CDX11InputLayoutSet* getInputLayoutSets() const { return m_inputLayoutSets; }
    void addInputLayoutSet(CDX11InputLayoutSet* set);
    // The set whose records are the program's inputs, with one more reference; null when none is.
    CDX11InputLayoutSet* shareInputLayoutSet(platform::gpu::ShaderReflection* reflection);
    // Every set releases the layouts it made for the declaration, which is being destroyed.
    void dropDeclarationLayouts(const CDX11VertexDeclaration* declaration);
    // Unlinks and destroys a set whose last reference went.
    virtual void destroyInputLayoutSet(CDX11InputLayoutSet* set);
    // Takes a set out of the list (nothing when it is not in it).
    void unlinkInputLayoutSet(CDX11InputLayoutSet* set);
    // Destroys a shader object whose last reference went and frees its memory.
    virtual void destroyShaderObject(CDX11ShaderConstTable* shader);

    // Draws and dispatches the contexts over these services left out, by reason (any thread).
    void countDroppedDraw(DroppedDraw reason) {
        m_droppedDraws[int(reason)].fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t getDroppedDrawTotal(DroppedDraw reason) const {
        return m_droppedDraws[int(reason)].load(std::memory_order_relaxed);
    }
    // Required constant and sampler look-ups that found nothing in their program (any thread);
    // the first kNamedConstantMisses are named on standard error with the program's name.
    void countMissedConstant(const char* program, const char* name);
    uint64_t getMissedConstantTotal() const { return m_missedConstants.load(std::memory_order_relaxed); }
    static constexpr uint64_t kNamedConstantMisses = 16;

protected:
    // The GPU device once it exists (the services do not reference it).
    void setGpuDevice(platform::gpu::Device* device) { m_device = device; }
    // Releases the default sampler and the built-in 2D programs and declaration; they are made
    // again on the next ask.
    void releaseBuiltIns();
    // Makes the built-in 2D programs (vertex, pixel roles 0-4 and 6), the 2D declaration and the
    // default sampler now, so a device that cannot have them fails its creation; false on the first
    // refusal.
    bool makeBuiltIns();
    // Allocates every context's shadow blocks again for each (stage, slot) whose size is known,
    // after the contexts released them; false when a context cannot.
    bool reissueConstantBufferSizes();

private:
    IMemoryAllocator* m_allocator;
    platform::gpu::Device* m_device;
    platform::gpu::SamplerState* m_defaultSampler = nullptr;
    uint32_t m_constantBufferSizes[kShaderStageCount][kConstantSlotCount] = {};
    std::vector<CDX11GraphicsContext*> m_contexts;
    // Programs are made on loading threads while declarations go on any thread.
    std::mutex m_inputLayoutSetLock;
    CDX11InputLayoutSet* m_inputLayoutSets = nullptr;
    CDX11HLVertexShader* m_vertexProgram2D = nullptr;
    CDX11HLPixelShader* m_pixelPrograms2D[kPrimitivePixelPrograms] = {};
    CDX11HLPixelShader* m_untestedPixelPrograms2D[kPrimitivePixelPrograms] = {};
    CDX11HLPixelShader* m_alphaMarkPixelProgram2D = nullptr;
    CDX11HLPixelShader* m_halfFloatAlphaMarkPixelProgram2D = nullptr;
    CDX11HLPixelShader* m_texelCopyPixelProgram2D = nullptr;
    CDX11HLPixelShader* m_packedFloatTexelCopyPixelProgram2D = nullptr;
    CDX11HLPixelShader* m_depthFilteredCopyPixelProgram2D = nullptr;
    CDX11HLPixelShader* m_levelSumPixelProgram2D = nullptr;
    CDX11HLPixelShader* m_reachTilesPixelProgram = nullptr;
    CDX11HLVertexShader* m_reachTileVertexProgram = nullptr;
    CDX11HLVertexShader* m_mergeTileVertexProgram = nullptr;
    CDX11HLPixelShader* rolePixelShader(CDX11HLPixelShader* (&made)[kPrimitivePixelPrograms], int role,
                                        std::vector<uint8_t> (*build)(int));
    CDX11VertexDeclaration* m_declaration2D = nullptr;
    std::atomic<uint64_t> m_droppedDraws[kDroppedDrawReasons] = {};
    std::atomic<uint64_t> m_missedConstants = 0;
};

} // namespace vxgl
