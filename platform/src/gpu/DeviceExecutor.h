// What a device's work runs on. The device and its contexts (Gpu.cpp, GpuContext.cpp) check every
// call, keep the pipeline state, deferred contexts' command lists and the records the test aids
// read; what the calls do reaches one executor through the operations below, each already
// validated. A device is made with its executor (NERITH_GPU, GpuExecutor.h) and keeps it:
// - the recorder (RecordingExecutor.h) keeps every resource's bytes on the CPU, does the clears,
//   copies and updates on them, rasterizes nothing and completes queries on the timeline tests
//   drive;
// - the Vulkan executor (vulkan/VulkanExecutor.h) runs the work on a Vulkan device and keeps CPU
//   bytes only where the CPU reads or writes them.
#pragma once

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::gpu {

// A window on the desktop that shows a swap chain's back buffer (GpuDisplay.h).
class WindowOutput {
public:
    virtual ~WindowOutput() = default;
    // Shows the back buffer; false when nothing was shown (a minimised window, a failure).
    virtual bool present(Resource& backBuffer) = 0;
    // The window's size changed: the next present adapts to it.
    virtual void resized() = 0;
    virtual uint64_t presented() const = 0;
    // How often the window's output was made (the first time, and again for each new size), and
    // the size it was made at last.
    virtual uint64_t outputsMade() const = 0;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    // The display's refresh interval (0: not known).
    virtual int64_t refreshIntervalNs() const = 0;
};

class DeviceExecutor {
public:
    virtual ~DeviceExecutor() = default;
    virtual Executor kind() const = 0;

    // A resource the device made, after its initial data went into its bytes: `filled` names the
    // subresources the data filled (the others hold zero). An executor that keeps a side of the
    // resource on a device attaches it here (Resource::setExecutorSide); that side's destruction,
    // with the resource's, retires what the device held.
    virtual void adopt(Resource& resource, const std::vector<bool>& filled) = 0;
    // The whole of a subresource replaced from the CPU (UpdateSubresource, a command list's
    // unmap).
    virtual void update(Resource& resource, uint32_t subresource, DeviceBytes bytes) = 0;
    // Clears of a render-target view (texel: the colour packed in the view's format) and of a
    // depth-stencil view.
    virtual void clearColor(View& view, const float color[4], std::span<const uint8_t> texel) = 0;
    virtual void clearDepthStencil(View& view, uint32_t flags, float depth, uint8_t stencil) = 0;
    // Copies between resources of one layout, and of a region (the box and the place checked:
    // buffers take x and the box's left and right).
    virtual void copyResource(Resource& destination, Resource& source) = 0;
    virtual void copyRegion(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                            uint32_t z, Resource& source, uint32_t sourceSubresource, const Box* box) = 0;
    // SOSetTargets on the immediate context: the buffers given an offset start their next stream
    // output there.
    virtual void streamOutTargets(const PipelineState& state) = 0;
    // A draw (counts: vertex or index count, instances, first vertex or index, first instance) and
    // a dispatch (counts: the groups), with the state they run with.
    virtual void draw(const PipelineState& state, Call call, const uint32_t* counts, int32_t baseVertex,
                      Buffer* arguments) = 0;
    virtual void dispatch(const PipelineState& state, const uint32_t* counts) = 0;
    // Queries: begun (occlusion and disjoint queries), ended, and asked for their data (kOk with
    // it, kFalse while the work before the end is not done; `flush` submits what is recorded
    // first).
    virtual void beginQuery(Query& query) = 0;
    virtual void endQuery(Query& query) = 0;
    virtual Result queryData(Query& query, void* data, uint32_t size, bool flush) = 0;
    // Flush of the immediate context, and the end of a frame (`counted`: a present that counts as
    // a frame, SwapChain::presentCount).
    virtual void flush() = 0;
    virtual void present(bool counted) = 0;
    // A way to show frames in a window on the desktop; null when the executor has none (`why`
    // empty) or it could not be made (`why` says what failed).
    virtual std::unique_ptr<WindowOutput> showIn(WindowHandle window, std::string* why) = 0;
    virtual ExecutorCounters counters() = 0;
    // Messages of the executor's own validation stop reaching the device (it is going).
    virtual void detachDevice() = 0;
};

} // namespace platform::gpu
