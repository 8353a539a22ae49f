// The debug primitive list: the line and text capacities, the transforms of the add operations
// and the text positions the writer gets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DisplayListText.h"
#include "RecordedCommands.h"
#include "TestTextures.h"
#include "debug/draw/DebugPrimList.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"

namespace {

using Matrix = DebugPrimList::Matrix;

const Matrix kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
// The offset is in the last row, since points are multiplied as row vectors: (1, 2, 3) becomes
// (11, 2, 3).
const Matrix kShiftX = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}};

class DebugPrimListTest : public ::testing::Test {
protected:
    // Each test gets a fresh list with no stream, so lines and texts can be added and read back
    // before create is called.
    DebugPrimList m_list;
};

TEST_F(DebugPrimListTest, LinesAreTransformedByTheMatrix) {
    const float from[4] = {1, 2, 3, 1}, to[4] = {4, 5, 6, 1}, direction[4] = {0, 1, 0, 0};
    EXPECT_EQ(m_list.addLine(from, to, 0xFF0000FFu, kShiftX), 1u);
    // The ray ends at its start plus the direction times the length: (1, 2 + 2, 3). Both kinds of
    // add return the new line count, so this one gives 2.
    EXPECT_EQ(m_list.addRay(from, direction, 2.0f, 0x00FF00FFu, kIdentity), 2u);
    const float expected[4][3] = {{11, 2, 3}, {14, 5, 6}, {1, 2, 3}, {1, 4, 3}};
    for (int i = 0; i < 4; ++i) {
        const DebugPrimList::Line& line = m_list.getLine(uint32_t(i / 2));
        const float* point = i % 2 == 0 ? line.from : line.to;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(point[k], expected[i][k]) << i << "," << k;
    }
    EXPECT_EQ(m_list.getLine(1).colour, 0x00FF00FFu);
    EXPECT_FALSE(m_list.isBuilt());
    m_list.buildVertices(); // without a stream nothing is written, but the list counts as built
    EXPECT_TRUE(m_list.isBuilt());
    m_list.addLine(from, to, 1, kIdentity);
    EXPECT_FALSE(m_list.isBuilt()) << "a new line makes the vertices stale";
}

TEST_F(DebugPrimListTest, TheLastLineAndTextBeyondCapacityAreNotAdded) {
    const float p[4] = {0, 0, 0, 1};
    for (uint32_t i = 0; i < DebugPrimList::kMaxLines; ++i)
        ASSERT_EQ(m_list.addLine(p, p, i, kIdentity), i + 1);
    // A full list answers its capacity, the same number as the last add that succeeded, so the
    // return value alone does not show that a line was dropped.
    EXPECT_EQ(m_list.addLine(p, p, 99, kIdentity), DebugPrimList::kMaxLines);
    EXPECT_EQ(m_list.addRay(p, p, 1.0f, 99, kIdentity), DebugPrimList::kMaxLines);
    // The last slot still holds its own colour and not 99, so an extra line does not overwrite it.
    EXPECT_EQ(m_list.getLine(DebugPrimList::kMaxLines - 1).colour, DebugPrimList::kMaxLines - 1);
    for (uint32_t i = 0; i < DebugPrimList::kMaxTexts; ++i)
        ASSERT_EQ(m_list.addScreenText(1, 2, 0, "%u", i), i + 1);
    EXPECT_EQ(m_list.addScreenText(1, 2, 0, "over"), DebugPrimList::kMaxTexts);
    EXPECT_EQ(m_list.addText(p, 0, "over"), DebugPrimList::kMaxTexts);
    // The number was formatted when the text was added, and the refused text did not replace it.
    EXPECT_STREQ(m_list.getText(DebugPrimList::kMaxTexts - 1).text, "2047");
    m_list.reset();
    EXPECT_EQ(m_list.getLineCount(), 0u);
    EXPECT_EQ(m_list.getTextCount(), 0u);
}

TEST_F(DebugPrimListTest, LinesAreRecordedAsOneLineListFromTheirVertexStream) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    ASSERT_TRUE(m_list.create(device.get()));
    ASSERT_NE(m_list.getStream(), nullptr);
    const float a[4] = {1, 2, 3, 1}, b[4] = {4, 5, 6, 1}, c[4] = {-1, -2, -3, 1};
    m_list.addLine(a, b, 0xFF0000FFu, kIdentity);
    m_list.addLine(b, c, 0x00FF00FFu, kShiftX);

    vxgl::CDX11SynergisticGraphicsContext& context = *device.get();
    const testsupport::RecordedCommands recorded(context);
    // Keeping the cursor from before the draw limits the listing to the commands this draw
    // records.
    const uint32_t* from = context.getCursor();
    // No call to buildVertices comes first: draw builds stale vertices itself before recording.
    m_list.draw();
    EXPECT_TRUE(m_list.isBuilt());
    const std::string listing = testsupport::disassembleDisplayList(from, context.getCursor());
    EXPECT_NE(listing.find("DRAW(0x1) 0x0 0x4"), std::string::npos) << "a line list of four vertices\n" << listing;
    EXPECT_EQ(recorded.count("DRAW"), 1);
    const auto& cache = context.getRecordCache();
    EXPECT_EQ(cache.streams[0], m_list.getStream());
    EXPECT_EQ(cache.strides[0], DebugPrimList::kVertexStride);
    // No index stream is bound, because the vertices are drawn in the order they lie in the
    // stream.
    EXPECT_EQ(cache.indexStream, 0u);

    // Two 28-byte vertices per line: colour, (1, 0, 0), then the position.
    const std::vector<uint8_t> bytes =
        platform::gpu::GpuTest(device->getGpuDevice()).subresourceBytes(m_list.getStream()->getBuffer(), 0);
    ASSERT_GE(bytes.size(), 4u * DebugPrimList::kVertexStride);
    // The second line was added with the shift, so its ends are (4 + 10, 5, 6) and (-1 + 10, -2,
    // -3). The stream holds points already transformed, and the matrix is not needed at draw time.
    const float positions[4][3] = {{1, 2, 3}, {4, 5, 6}, {14, 5, 6}, {9, -2, -3}};
    const uint32_t colours[4] = {0xFF0000FFu, 0xFF0000FFu, 0x00FF00FFu, 0x00FF00FFu};
    for (int v = 0; v < 4; ++v) {
        const uint8_t* vertex = bytes.data() + v * DebugPrimList::kVertexStride;
        uint32_t colour = 0;
        float words[6];
        std::memcpy(&colour, vertex, 4);
        // Six floats follow the 4-byte colour, which makes up the 28 bytes. They are copied out
        // because the bytes come back as a plain array.
        std::memcpy(words, vertex + 4, sizeof words);
        EXPECT_EQ(colour, colours[v]) << v;
        EXPECT_EQ(words[0], 1.0f);
        EXPECT_EQ(words[1], 0.0f);
        EXPECT_EQ(words[2], 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(words[3 + k], positions[v][k]) << v << "," << k;
    }

    // Nothing to draw: nothing is recorded.
    m_list.reset();
    m_list.draw();
    EXPECT_EQ(recorded.count("DRAW"), 1);
    // The list belongs to the fixture and outlives the local device, so its stream has to be
    // released while the device still exists.
    m_list.destroy();
}

TEST_F(DebugPrimListTest, CreationWithoutADeviceFails) {
    EXPECT_FALSE(m_list.create(nullptr));
    EXPECT_EQ(m_list.getStream(), nullptr);
}

// Every call is kept as one string in a single sequence, so the test can check the order of the
// calls as well as their values. Printed text is copied, so it stays valid after the call.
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
    // The 300 characters exceed what a text can hold, and the stored text is cut to kTextLimit.
    m_list.addTextOnRay(kIdentity, origin, up, 0.5f, 10, "%s", std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(m_list.getText(3).text), DebugPrimList::kTextLimit);
    RecordingWriter writer;
    m_list.drawTexts(writer, kIdentity, 640, 480);
    // Four texts make four calls each: colour, begin, print, end. The begin of text n is therefore
    // at index 4n + 1.
    ASSERT_EQ(writer.calls.size(), 16u);
    EXPECT_EQ(writer.calls[0], "colour 7");
    EXPECT_EQ(writer.calls[1], "begin 12,34");
    EXPECT_EQ(writer.calls[2], "print hp 5");
    EXPECT_EQ(writer.calls[3], "end");
    EXPECT_EQ(writer.calls[5], "begin 320,240");
    // With the identity, (-0.5, 0.5) maps to (-0.5 + 1) / 2 * 640 = 160 and (1 - 0.5) / 2 * 480 =
    // 120. Screen y runs downwards, so a point higher up gets a smaller value. The screen text
    // above skips this step and keeps 12,34.
    EXPECT_EQ(writer.calls[9], "begin 160,120");
    // The text on the ray sits at the origin plus 0.5 along the direction, that is (0, 0.5), which
    // projects to 320,120.
    EXPECT_EQ(writer.calls[13], "begin 320,120");
}

} // namespace
