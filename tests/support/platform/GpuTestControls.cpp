// The tests' side of the GPU seam's device: the call log and its names, injected failures, the
// validation list, the executed draws, the GPU timeline, a context held busy, texel peeks and the
// count of live resources the leak checks read. No product program calls these; the headless runs
// read only what platform/src/gpu/GpuTest.cpp keeps.
#include "platform/gpu/GpuTest.h"

#include "GpuInternals.h"
#include "platform/threads/Threads.h"

namespace platform::gpu {

namespace {

// Indexed by the value of Call, so the names must stand in the enum's order. The assertion below
// catches a missing or extra name, but not two that are swapped.
constexpr const char* kCallNames[] = {
    "CreateBuffer", "CreateTexture2D", "CreateTexture3D", "CreateView", "CreateSamplerState", "CreateBlendState",
    "CreateDepthStencilState", "CreateRasterizerState", "CreateInputLayout", "CreateShader",
    "CreateGeometryShaderWithStreamOutput", "CreateQuery",
    "CreateDeferredContext", "Reflect", "SetPrivateData", "QueryAnnotation", "QueryMultithread", "SetShader", "SetShaderResources",
    "SetSamplers", "SetConstantBuffers", "SetUnorderedAccessViews", "SetPrimitiveTopology", "SetInputLayout",
    "SetVertexBuffers", "SetIndexBuffer", "SetRasterizerState", "SetViewports", "SetScissorRects", "SetBlendState",
    "SetDepthStencilState", "SetRenderTargets", "SetStreamOutTargets", "Map", "Unmap", "CopyResource",
    "CopySubresourceRegion", "UpdateSubresource", "ClearRenderTargetView", "ClearDepthStencilView", "Draw",
    "DrawIndexed", "DrawIndexedInstanced", "DrawInstanced", "DrawInstancedIndirect", "DrawAuto", "Dispatch", "Begin",
    "End", "GetData", "FinishCommandList", "ExecuteCommandList", "ClearState", "Flush", "BeginEvent", "EndEvent",
};
static_assert(sizeof(kCallNames) / sizeof(kCallNames[0]) == size_t(Call::Count));

} // namespace

// The timeline's clock and its next disjoint frame are set only by the tests.
void GpuTimeline::setClock(uint64_t ticks) {
    // The timeline has its own lock, separate from the device's. The value replaces the clock and
    // is not added to it.
    std::lock_guard guard(m_lock);
    m_clock = ticks;
}

void GpuTimeline::markNextDisjoint() {
    std::lock_guard guard(m_lock);
    m_nextDisjoint = true;
}

int64_t liveObjectsTotal() {
    int64_t total = 0;
    for (int kind = 0; kind < int(Kind::Count); ++kind)
        total += liveObjects(Kind(kind));
    return total;
}

// Leaves out the devices, contexts and reflections, so a test can check for leaks while its device
// is still alive. With 1 device, 2 contexts and 5 buffers live, the total is 8 and this returns 5.
int64_t liveResourceObjects() {
    return liveObjectsTotal() - liveObjects(Kind::Device) - liveObjects(Kind::Context) -
           liveObjects(Kind::Reflection);
}

// Call::Count and values outside the enum give "?" and never index the table.
const char* callName(Call call) {
    return int(call) >= 0 && call < Call::Count ? kCallNames[int(call)] : "?";
}

void GpuTest::setLogging(bool on) {
    std::lock_guard guard(m_device->internals().lock);
    m_device->internals().logging = on;
}

// Hands out the live list, not a copy: clearCalls empties what the caller is looking at.
const std::vector<CallRecord>& GpuTest::calls() const { return m_device->internals().calls; }

int64_t GpuTest::countCalls(Call call, const DeviceContext* context) const {
    std::lock_guard guard(m_device->internals().lock);
    int64_t count = 0;
    // Each comparison adds 0 or 1. A null context matches the records of every context.
    for (const CallRecord& record : m_device->internals().calls)
        count += record.call == call && (context == nullptr || record.context == context);
    return count;
}

void GpuTest::clearCalls() {
    std::lock_guard guard(m_device->internals().lock);
    m_device->internals().calls.clear();
}

namespace {

// Failures a test sets before the device that would see them exists.
bool isProcessWideFailure(Call call) {
    return call == Call::Reflect || call == Call::SetPrivateData || call == Call::QueryMultithread;
}

// These counts live outside any device, under a lock of their own. The default of 0 passes lets
// failNext overwrite a pass count that an earlier failAfter left.
void setProcessFailure(Call call, int count, int passes = 0) {
    ProcessFailures& failures = processFailures();
    std::lock_guard guard(failures.lock);
    failures.failures[int(call)] = count;
    failures.passes[int(call)] = passes;
}

} // namespace

void GpuTest::failNext(Call call, int count) {
    if (isProcessWideFailure(call)) {
        setProcessFailure(call, count);
        return;
    }
    std::lock_guard guard(m_device->internals().lock);
    // Drops the pass count of an earlier failAfter. After failAfter(Call::Map, 3, 1),
    // failNext(Call::Map, 2) leaves 0 passes and 2 failures, not 3 and 2.
    m_device->internals().passFirst[int(call)] = 0;
    m_device->internals().failNext[int(call)] = count;
}

// Takes the same two routes as failNext. The pass count and the failure count are written under
// one lock, so a reader holding it never sees a new count beside an old one.
void GpuTest::failAfter(Call call, int passes, int count) {
    if (isProcessWideFailure(call)) {
        setProcessFailure(call, count, passes);
        return;
    }
    std::lock_guard guard(m_device->internals().lock);
    m_device->internals().passFirst[int(call)] = passes;
    m_device->internals().failNext[int(call)] = count;
}

void GpuTest::failAlways(Call call, bool on) {
    std::lock_guard guard(m_device->internals().lock);
    m_device->internals().failAlways[int(call)] = on;
}

const std::vector<std::string>& GpuTest::validationErrors() const { return m_device->internals().validation; }

// The dropped count belongs to the list and is reset with it, so the next test starts both from
// nothing.
void GpuTest::clearValidationErrors() {
    std::lock_guard guard(m_device->internals().lock);
    m_device->internals().validation.clear();
    m_device->internals().validationDropped = 0;
}

const std::vector<DrawRecord>& GpuTest::draws() const { return m_device->internals().draws; }

void GpuTest::clearDraws() {
    std::lock_guard guard(m_device->internals().lock);
    m_device->internals().draws.clear();
}

void GpuTest::completeGpuWork() { m_device->internals().timeline->complete(); }

void GpuTest::setGpuClock(uint64_t ticks) { m_device->internals().timeline->setClock(ticks); }

void GpuTest::setTimestampFrequency(uint64_t ticks) { m_device->internals().timeline->setFrequency(ticks); }

// The mark is a flag, not a count, so marking twice before it is used is the same as marking once.
void GpuTest::markNextFrameDisjoint() { m_device->internals().timeline->markNextDisjoint(); }

// Returns a copy made under the lock, so the result stays as it was while the program adds more
// events.
std::vector<std::u16string> GpuTest::eventNames() const {
    std::lock_guard guard(m_device->internals().lock);
    return m_device->internals().eventNames;
}

// Marks the context as in use by the calling thread until leaveContext. For a protected immediate
// context the device-wide lock stays held after this returns, so the same thread must make the
// matching leaveContext call.
void GpuTest::enterContext(DeviceContext* context) {
    // A protected immediate context is entered under the device-wide lock, as its calls are.
    if (context->GetType() == kContextImmediate && m_device->internals().multithreadProtected.load())
        m_device->internals().immediateLock.lock();
    context->m_busyThread.store(GetCurrentThreadId());
}

void GpuTest::leaveContext(DeviceContext* context) {
    // The mark is cleared before the lock is released. In the other order, a thread that entered
    // in between would have its own id overwritten with 0.
    context->m_busyThread.store(0);
    if (context->GetType() == kContextImmediate && m_device->internals().multithreadProtected.load())
        m_device->internals().immediateLock.unlock();
}

// Returns the raw bytes of one texel, or of the whole 4 by 4 block holding it when the format is
// block compressed. A null texture, a subresource out of range or an offset past the data gives an
// empty vector.
std::vector<uint8_t> GpuTest::texel(Texture2D* texture, uint32_t subresource, uint32_t x, uint32_t y) const {
    if (texture == nullptr || subresource >= texture->subresourceCount())
        return {};
    const uint32_t format = texture->GetDesc().Format;
    const uint32_t unit = isBlockCompressed(format) ? 4 : 1;
    const uint32_t bytes = formatBytes(format);
    // Rows and columns are counted in units, so a block format divides both by 4. With 16-byte
    // blocks and a row pitch of 256, x 9 and y 5 fall in column 2 of row 1, at 256 + 32 = 288.
    const size_t at = size_t(y / unit) * texture->rowPitch(subresource) + size_t(x / unit) * bytes;
    const DeviceBytes& data = texture->readBytes(subresource);
    if (at + bytes > data.size())
        return {};
    return {data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + bytes)};
}

} // namespace platform::gpu
