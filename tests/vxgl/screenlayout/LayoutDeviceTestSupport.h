// A graphics device for the layout drawing tests: created over the GPU seam with a small display
// mode, its recording context started (the dispatcher thread runs), and released at the end with
// no GPU object left behind. Also a graphics resource that writes one fixed quad.
#pragma once

#include <gtest/gtest.h>

#include "../dx11/TestDevice.h"
#include "../dx11/Dx11TestSupport.h"
#include "screenlayout/LayoutDisplayList.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

namespace scldraw {

class LayoutDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dx11test::openTestDevice(&m_allocator, &m_device, &m_baseline));
    }
    void TearDown() override {
        if (m_device != nullptr) {
            platform::gpu::GpuTest test(m_device->getGpuDevice());
            for (const std::string& message : test.validationErrors())
                ADD_FAILURE() << "validation: " << message;
            m_device->release();
        }
        m_device = nullptr;
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        platform::gpu::resetDisplayControls();
    }
    // The bytes of an index stream as the GPU holds them.
    std::vector<uint8_t> indexBytes(vxgl::CDX11IndexStream* stream) {
        platform::gpu::GpuTest test(m_device->getGpuDevice());
        return test.subresourceBytes(stream->getBuffer(), 0);
    }

    // The bytes of a vertex stream as the GPU holds them.
    std::vector<uint8_t> vertexBytes(const vxgl::CDX11VertexStream* stream) {
        platform::gpu::GpuTest test(m_device->getGpuDevice());
        return test.subresourceBytes(stream->getBuffer(), 0);
    }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    int64_t m_baseline = 0;
};

// The commands recorded between two cursor positions, each as its number and its words.
struct RecordedCommand {
    uint32_t number;
    std::vector<uint32_t> words;
};
inline std::vector<RecordedCommand> readRecordedCommands(const uint32_t* from, const uint32_t* to) {
    std::vector<RecordedCommand> commands;
    while (from < to) {
        const uint64_t size = vxgl::getDisplayListCommandSize(from, to);
        if (size == 0) {
            ADD_FAILURE() << "unreadable command " << (*from & 0xFFFFu);
            break;
        }
        commands.push_back(RecordedCommand{*from & 0xFFFFu, std::vector<uint32_t>(from, from + size)});
        from += size;
    }
    return commands;
}
inline size_t countCommands(const std::vector<RecordedCommand>& commands, uint32_t number) {
    size_t count = 0;
    for (const RecordedCommand& command : commands)
        count += command.number == number ? 1 : 0;
    return count;
}

// Writes one quad of a fixed size, anchor, coordinates and colours.
class FixedQuadResource final : public vxgl::scl::IGraphicsResource {
public:
    bool writeVertices(vxgl::scl::CLayoutDisplayListMaster* master) override {
        ++writes;
        return master->appendQuad(size, anchor, coords, colours);
    }
    float size[2] = {10.0f, 4.0f};
    uint8_t anchor = 0x11;
    vxgl::scl::S_UV coords[3][4] = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                    {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}},
                                    {{2, 3}, {4, 5}, {6, 7}, {8, 9}}};
    uint32_t colours[4] = {0xFF000010u, 0xFF000020u, 0xFF000030u, 0xFF000040u};
    int writes = 0;
};

// The floats and colour of vertex i of a stream written with the given stride.
struct LayoutVertexView {
    float position[3];
    float coords[6];
    uint32_t colour;
    float instance;
};
inline LayoutVertexView readLayoutVertex(const std::vector<uint8_t>& bytes, uint32_t stride, uint32_t index) {
    LayoutVertexView view{};
    std::memcpy(&view, bytes.data() + uint64_t(stride) * index, stride);
    return view;
}

} // namespace scldraw
