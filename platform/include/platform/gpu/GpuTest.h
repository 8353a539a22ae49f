// What tests see of a GPU device: the log of calls made through its contexts, live-object counts,
// failures injected into the next calls of a kind, the validation list a debug layer would print,
// the GPU timeline that completes queries, and peeks at texels and recorded draws. The platform
// library defines only what product programs read (validationErrorCount, drawsByEvent,
// subresourceBytes: the headless runs' summary and the back-buffer dumps); the rest is defined by
// the test-support library nerith_platform_controls (tests/support/platform), which the tests and
// benchmarks link.
#pragma once

#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::gpu {

// Calls that can be logged or made to fail.
enum class Call : int {
    CreateBuffer,
    CreateTexture2D,
    CreateTexture3D,
    CreateView,
    CreateSamplerState,
    CreateBlendState,
    CreateDepthStencilState,
    CreateRasterizerState,
    CreateInputLayout,
    CreateShader,
    CreateGeometryShaderWithStreamOutput,
    CreateQuery,
    CreateDeferredContext,
    Reflect,
    SetPrivateData,
    QueryAnnotation,
    QueryMultithread,
    SetShader,
    SetShaderResources,
    SetSamplers,
    SetConstantBuffers,
    SetUnorderedAccessViews,
    SetPrimitiveTopology,
    SetInputLayout,
    SetVertexBuffers,
    SetIndexBuffer,
    SetRasterizerState,
    SetViewports,
    SetScissorRects,
    SetBlendState,
    SetDepthStencilState,
    SetRenderTargets,
    SetStreamOutTargets,
    Map,
    Unmap,
    CopyResource,
    CopySubresourceRegion,
    UpdateSubresource,
    ClearRenderTargetView,
    ClearDepthStencilView,
    Draw,
    DrawIndexed,
    DrawIndexedInstanced,
    DrawInstanced,
    DrawInstancedIndirect,
    DrawAuto,
    Dispatch,
    Begin,
    End,
    GetData,
    FinishCommandList,
    ExecuteCommandList,
    ClearState,
    Flush,
    BeginEvent,
    EndEvent,
    Count,
};
const char* callName(Call call);

// One logged call: the context it was made on (null for device calls), the stage where the call
// has one (-1 otherwise) and its first two integer operands (slot, count, type, topology...).
struct CallRecord {
    Call call;
    const DeviceContext* context;
    int stage;
    int64_t a;
    int64_t b;
};

// One draw or dispatch as the immediate context executed it.
struct DrawRecord {
    Call call;
    uint32_t topology;
    // Vertex or index count, instance count, start vertex or index, start instance.
    uint32_t counts[4];
    uint64_t programs[kStageCount];       // object ids, 0 = none
    uint64_t pixelResources[kSamplerSlots]; // pixel-stage views 0-15
    // The resources the compute stage's views 0-15 are views of (0 = none).
    uint64_t computeSourceResources[kSamplerSlots];
    uint64_t constantBuffers[kStageCount][kConstantBufferSlots];
    uint64_t inputLayout;
    uint64_t renderTargets[kRenderTargetSlots];
    // The resources the render targets are views of (0 = none), and the slices (array slices or a
    // volume's depth slices) every target covers: a draw may pick one per primitive.
    uint64_t targetResources[kRenderTargetSlots];
    uint32_t targetSlices;
    uint64_t depthTarget;
    bool hasRasterizer, hasBlend, hasDepthStencil;
    RasterizerDesc rasterizer;
    BlendDesc blend;
    DepthStencilDesc depthStencil;
    uint32_t stencilRef;
    float blendFactor[4];
    // The stream-output buffers bound (object ids, 0 = none) and their offsets as SOSetTargets set
    // them (kStreamOutAppend: after what the buffer holds).
    uint64_t streamOutTargets[kStreamOutSlots];
    uint32_t streamOutOffsets[kStreamOutSlots];
    // The vertices the draw read from slot 0 when that buffer is dynamic (empty otherwise).
    std::vector<uint8_t> slot0Vertices;
};

// Objects of each kind alive now, over every device of the process.
int64_t liveObjects(Kind kind);
// Of every kind but Device, Context and Reflection (what a graphics library creates and releases).
int64_t liveResourceObjects();
int64_t liveObjectsTotal();

// Test controls of one device.
class GpuTest {
public:
    explicit GpuTest(Device* device) : m_device(device) {}

    void setLogging(bool on);
    const std::vector<CallRecord>& calls() const;
    int64_t countCalls(Call call, const DeviceContext* context = nullptr) const;
    void clearCalls();

    // The next `count` calls of the kind fail (creation answers kErrorOutOfMemory, Map and Reflect
    // kErrorFail, annotation and multithread queries leave the interface absent). Failures of
    // Reflect, SetPrivateData and QueryMultithread count over every device, so a test can set them
    // before the device exists (GpuTest(nullptr)).
    void failNext(Call call, int count = 1);
    // After `passes` calls of the kind succeed, the next `count` fail.
    void failAfter(Call call, int passes, int count = 1);
    // Every call of the kind from now on fails until reset.
    void failAlways(Call call, bool on);

    // Messages of the validation layer, in order; a clean run has none. Only the first 1,024 are
    // kept; validationErrorCount counts every message.
    const std::vector<std::string>& validationErrors() const;
    uint64_t validationErrorCount() const;
    void clearValidationErrors();

    // Draws and dispatches the immediate context executed, in order.
    const std::vector<DrawRecord>& draws() const;
    void clearDraws();

    // The GPU reaches every query ended so far; their timestamps read the GPU clock now.
    void completeGpuWork();
    void setGpuClock(uint64_t ticks);
    void setTimestampFrequency(uint64_t ticks);
    // The next completed disjoint query reports a disjoint frame.
    void markNextFrameDisjoint();

    // Debug-event names the contexts' annotation received, in order.
    std::vector<std::u16string> eventNames() const;
    // Draws and dispatches executed so far under each path of open debug events (names joined by
    // '/', outermost first; empty: outside any event), kept whether records are on or not.
    std::map<std::u16string, uint64_t> drawsByEvent() const;

    // Marks the calling thread as inside a call of the context until leaveContext, as a thread
    // that is in the middle of a call would be; another thread's call then is a threading error,
    // or, on an immediate context with multithread protection, waits for leaveContext.
    void enterContext(DeviceContext* context);
    void leaveContext(DeviceContext* context);

    // Bytes of one texel (one block) of a texture subresource, and whole subresources.
    std::vector<uint8_t> texel(Texture2D* texture, uint32_t subresource, uint32_t x, uint32_t y) const;
    std::vector<uint8_t> subresourceBytes(Resource* resource, uint32_t subresource) const;

private:
    Device* m_device;
};

} // namespace platform::gpu
