// The recorder: the executor that keeps every resource's bytes on the CPU and does the clears,
// copies and updates on them. It rasterizes nothing (draws and dispatches leave their targets as
// they were; the device's draw records say what ran) and completes queries on the timeline tests
// drive, or that a flush reaches once a swap chain presents.
#pragma once

#include "DeviceExecutor.h"
#include "GpuTimeline.h"

#include <memory>

namespace platform::gpu {

class RecordingExecutor final : public DeviceExecutor {
public:
    explicit RecordingExecutor(std::shared_ptr<GpuTimeline> timeline) : m_timeline(std::move(timeline)) {}

    Executor kind() const override { return Executor::Record; }
    void adopt(Resource& resource, const std::vector<bool>& filled) override;
    void update(Resource& resource, uint32_t subresource, DeviceBytes bytes) override;
    void clearColor(View& view, const float color[4], std::span<const uint8_t> texel) override;
    void clearDepthStencil(View& view, uint32_t flags, float depth, uint8_t stencil) override;
    void copyResource(Resource& destination, Resource& source) override;
    void copyRegion(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y, uint32_t z,
                    Resource& source, uint32_t sourceSubresource, const Box* box) override;
    void streamOutTargets(const PipelineState&) override {}
    void draw(const PipelineState&, Call, const uint32_t*, int32_t, Buffer*) override {}
    void dispatch(const PipelineState&, const uint32_t*) override {}
    void beginQuery(Query&) override {}
    void endQuery(Query& query) override { m_timeline->end(query); }
    Result queryData(Query& query, void* data, uint32_t size, bool) override {
        return m_timeline->data(query, data, size);
    }
    void flush() override { m_timeline->flushed(); }
    void present(bool) override { m_timeline->complete(); }
    std::unique_ptr<WindowOutput> showIn(WindowHandle, std::string*) override { return nullptr; }
    ExecutorCounters counters() override { return {}; }
    void detachDevice() override {}

private:
    std::shared_ptr<GpuTimeline> m_timeline;
};

} // namespace platform::gpu
