// The debug primitive list: the line and text capacities, the transforms of the add operations,
// the line vertices written into the device's stream, and the text positions the writer gets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Dx11TestSupport.h"
#include "debug/draw/DebugPrimList.h"
#include "platform/GpuDisplay.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

using Matrix = DebugPrimList::Matrix;

const Matrix kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
const Matrix kShiftX = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}};

class DebugPrimListTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    }
    void TearDown() override {
        m_list.destroy();
        m_test.reset();
        m_device->release();
        platform::gpu::resetDisplayControls();
    }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    DebugPrimList m_list;
};

TEST_F(DebugPrimListTest, LinesAreTransformedAndWrittenAsTwoVerticesEach) {
    ASSERT_TRUE(m_list.create(m_device));
    const float from[4] = {1, 2, 3, 1}, to[4] = {4, 5, 6, 1}, direction[4] = {0, 1, 0, 0};
    EXPECT_EQ(m_list.addLine(from, to, 0xFF0000FFu, kShiftX), 1u);
    EXPECT_EQ(m_list.addRay(from, direction, 2.0f, 0x00FF00FFu, kIdentity), 2u);
    EXPECT_EQ(m_list.getLine(0).from[0], 11.0f);
    EXPECT_EQ(m_list.getLine(1).to[1], 4.0f);
    EXPECT_FALSE(m_list.isBuilt());
    m_list.buildVertices();
    EXPECT_TRUE(m_list.isBuilt());

    const std::vector<uint8_t> bytes = m_test->subresourceBytes(m_list.getStream()->getBuffer(), 0);
    ASSERT_GE(bytes.size(), 4 * DebugPrimList::kVertexStride);
    struct Vertex {
        uint32_t colour;
        float normal[3];
        float position[3];
    };
    static_assert(sizeof(Vertex) == DebugPrimList::kVertexStride);
    Vertex v[4];
    std::memcpy(v, bytes.data(), sizeof v);
    const float expected[4][3] = {{11, 2, 3}, {14, 5, 6}, {1, 2, 3}, {1, 4, 3}};
    const uint32_t colours[4] = {0xFF0000FFu, 0xFF0000FFu, 0x00FF00FFu, 0x00FF00FFu};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].colour, colours[i]) << i;
        EXPECT_EQ(v[i].normal[0], 1.0f);
        EXPECT_EQ(v[i].normal[1], 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(v[i].position[k], expected[i][k]) << i << "," << k;
    }
}

TEST_F(DebugPrimListTest, TheLastLineAndTextBeyondCapacityAreNotAdded) {
    const float p[4] = {0, 0, 0, 1};
    for (uint32_t i = 0; i < DebugPrimList::kMaxLines; ++i)
        ASSERT_EQ(m_list.addLine(p, p, i, kIdentity), i + 1);
    EXPECT_EQ(m_list.addLine(p, p, 99, kIdentity), DebugPrimList::kMaxLines);
    EXPECT_EQ(m_list.addRay(p, p, 1.0f, 99, kIdentity), DebugPrimList::kMaxLines);
    EXPECT_EQ(m_list.getLine(DebugPrimList::kMaxLines - 1).colour, DebugPrimList::kMaxLines - 1);
    for (uint32_t i = 0; i < DebugPrimList::kMaxTexts; ++i)
        ASSERT_EQ(m_list.addScreenText(1, 2, 0, "%u", i), i + 1);
    EXPECT_EQ(m_list.addScreenText(1, 2, 0, "over"), DebugPrimList::kMaxTexts);
    EXPECT_EQ(m_list.addText(p, 0, "over"), DebugPrimList::kMaxTexts);
    EXPECT_STREQ(m_list.getText(DebugPrimList::kMaxTexts - 1).text, "2047");
    m_list.reset();
    EXPECT_EQ(m_list.getLineCount(), 0u);
    EXPECT_EQ(m_list.getTextCount(), 0u);
}

TEST_F(DebugPrimListTest, ARefusedStreamFailsTheCreation) {
    m_test->failNext(platform::gpu::Call::CreateBuffer);
    EXPECT_FALSE(m_list.create(m_device));
    EXPECT_EQ(m_list.getStream(), nullptr);
}

struct RecordingWriter final : IDebugTextWriter {
    std::vector<std::string> calls;
    void setColor(uint32_t colour) override { calls.push_back("colour " + std::to_string(colour)); }
    void begin(int32_t x, int32_t y) override {
        calls.push_back("begin " + std::to_string(x) + "," + std::to_string(y));
    }
    void print(const char* text) override { calls.push_back(std::string("print ") + text); }
    void end() override { calls.push_back("end"); }
};

TEST_F(DebugPrimListTest, TextsGoToTheWriterAtScreenOrProjectedPositions) {
    const float centre[4] = {0, 0, 0, 1}, corner[4] = {-0.5f, 0.5f, 0, 1}, origin[4] = {0, 0, 0, 1};
    const float up[4] = {0, 1, 0, 0};
    m_list.addScreenText(12, 34, 7, "hp %d", 5);
    m_list.addText(centre, 8, "centre");
    m_list.addTextTransformed(corner, kIdentity, 9, "corner");
    m_list.addTextOnRay(kIdentity, origin, up, 0.5f, 10, "%s", std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(m_list.getText(3).text), DebugPrimList::kTextLimit);
    RecordingWriter writer;
    m_list.drawTexts(writer, kIdentity, 640, 480);
    ASSERT_EQ(writer.calls.size(), 16u);
    EXPECT_EQ(writer.calls[0], "colour 7");
    EXPECT_EQ(writer.calls[1], "begin 12,34");
    EXPECT_EQ(writer.calls[2], "print hp 5");
    EXPECT_EQ(writer.calls[3], "end");
    EXPECT_EQ(writer.calls[5], "begin 320,240");
    EXPECT_EQ(writer.calls[9], "begin 160,120");
    EXPECT_EQ(writer.calls[13], "begin 320,120");
}

} // namespace
