// Recording context: integer-corner 2D primitives, render-target copies and the read-back that
// waits for the recorded work.
#include "RecorderTestSupport.h"

#include "vxgl/file/Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>

namespace {

using dx11test::RecorderFixture;

// Checks what recording calls append to the display list and what the finished work leaves in
// surfaces. The word tests take the cursor, record, and look at the words written since. The
// read-back test then needs a second thread, because a read waits for work that completes on the
// test's demand; the helper here supplies that thread for the length of one read.
class RecordingCopiesTest : public RecorderFixture {
protected:
    // Reads target index while a stand-in GPU completes the submitted work.
    uint64_t readWithGpu(vxgl::IOutputStream* sink, uint32_t index, uint32_t rowBytes) {
        // Atomic because the worker polls it while the test thread sets it.
        std::atomic<bool> done{false};
        std::thread gpu([this, &done] {
            // The work may be submitted after this thread starts, so completion is repeated until
            // the read has returned; the short sleep keeps the loop from spinning.
            while (!done.load()) {
                m_test->completeGpuWork();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const uint64_t bytes = m_recorder->readRenderTarget(sink, index, rowBytes);
        // Must come before the join: the worker leaves its loop when it sees the flag, so joining
        // first would hang.
        done.store(true);
        gpu.join();
        return bytes;
    }
};

// Collects the read-back bytes in arrival order, so that whole images can be compared as vectors.
class CopiesReadSink final : public vxgl::IOutputStream {
public:
    int32_t writeByte(uint8_t byte) override {
        bytes.push_back(byte);
        return 1;
    }
    std::vector<uint8_t> bytes;
};

TEST_F(RecordingCopiesTest, IntegerCornersRecordAsTheirFloatForms) {
    ASSERT_TRUE(startRecorder());
    // Includes negative values, and all are small enough for a float to hold exactly, so the
    // conversion below loses nothing.
    const int32_t corners[8] = {1, -2, 30, 4, -5, 60, 7, 8};
    float asFloats[8];
    for (int i = 0; i < 8; ++i)
        asFloats[i] = float(corners[i]);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t colors[4] = {1, 2, 3, 4};
    using Record = void (*)(vxgl::CDX11SynergisticGraphicsContext*, const int32_t*, const float*, const float*,
                            const uint32_t*);
    // Each entry records the integer form first and the float form second with equal remaining
    // arguments, so the two halves of the recorded words must match.
    const Record pairs[] = {
        [](vxgl::CDX11SynergisticGraphicsContext* c, const int32_t* i, const float* f, const float* t, const uint32_t* k) {
            c->fillRectFromRect(i, t, k[0], 0.5f);
            c->fillRect(f, t, k[0], 0.5f);
        },
        [](vxgl::CDX11SynergisticGraphicsContext* c, const int32_t* i, const float* f, const float* t, const uint32_t* k) {
            c->fillQuad(i, t, k[0], 0.5f);
            c->fillQuad(f, t, k[0], 0.5f);
        },
        [](vxgl::CDX11SynergisticGraphicsContext* c, const int32_t* i, const float* f, const float* t, const uint32_t* k) {
            c->drawQuad(i, t, k, 0.5f);
            c->drawQuad(f, t, k, 0.5f);
        },
        [](vxgl::CDX11SynergisticGraphicsContext* c, const int32_t* i, const float* f, const float* t, const uint32_t* k) {
            c->fillTriangle(i, t, k[0], 0.5f);
            c->fillTriangle(f, t, k[0], 0.5f);
        },
        [](vxgl::CDX11SynergisticGraphicsContext* c, const int32_t* i, const float* f, const float* t, const uint32_t* k) {
            c->drawTriangle(i, t, k, 0.5f);
            c->drawTriangle(f, t, k, 0.5f);
        },
    };
    for (Record pair : pairs) {
        // The reset comes before the cursor is taken, so the words counted below belong to this
        // pair alone.
        m_recorder->resetDisplayList();
        const uint32_t* from = m_recorder->getCursor();
        pair(m_recorder, corners, asFloats, uv, colors);
        const std::vector<uint32_t> words = wordsSince(from);
        ASSERT_FALSE(words.empty());
        // An odd count cannot split into two equal recordings and would make the halves below
        // meaningless.
        ASSERT_EQ(words.size() % 2, 0u);
        const size_t half = words.size() / 2;
        // Compares raw words, command word included, so the two forms must agree in layout and in
        // the bits of every float.
        EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.begin() + half),
                  std::vector<uint32_t>(words.begin() + half, words.end()));
    }
}

TEST_F(RecordingCopiesTest, TexturedQuadsCarryTheirModeWordWhereColouredQuadsCarryDepth) {
    ASSERT_TRUE(startRecorder());
    const int32_t corners[8] = {-3, 4, 12, 4, -3, 20, 12, 20};
    const float uv[8] = {0.25f, 0, 0.5f, 0, 0.25f, 1, 0.5f, 1};
    const uint32_t colors[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu};
    const uint32_t* from = m_recorder->getCursor();
    m_recorder->drawTexturedQuad(corners, uv, colors, 0xC0DE0001u);
    const std::vector<uint32_t> words = wordsSince(from);
    // 1 command word, 8 corner floats, 8 texture coordinates, 4 colours and 1 mode word make 22.
    ASSERT_EQ(words.size(), 22u);
    EXPECT_EQ(words[0], uint32_t(vxgl::DLCMD_2D_QUAD_COLORS));
    for (int i = 0; i < 8; ++i) {
        float corner, coordinate;
        // The words hold float bits, so they are copied out and not converted. Corners fill words
        // 1 to 8 and coordinates words 9 to 16.
        std::memcpy(&corner, &words[1 + i], 4);
        std::memcpy(&coordinate, &words[9 + i], 4);
        EXPECT_EQ(corner, float(corners[i])) << i;
        EXPECT_EQ(coordinate, uv[i]) << i;
    }
    EXPECT_EQ(std::vector<uint32_t>(words.begin() + 17, words.begin() + 21),
              std::vector<uint32_t>(colors, colors + 4));
    EXPECT_EQ(words[21], 0xC0DE0001u) << "the mode word travels unconverted";
}

TEST_F(RecordingCopiesTest, CopiesDefaultToWholeSurfacesAndReadBackSeesRecordedWork) {
    ASSERT_TRUE(startRecorder());
    vxgl::CDX11Surface* source = keep(dx11test::makeTargetSurface(m_device, 2, 2));
    vxgl::CDX11Surface* copy = keep(dx11test::makeTargetSurface(m_device, 2, 2));
    const uint32_t* from = m_recorder->getCursor();
    m_recorder->copyRenderTarget(0, nullptr, copy, nullptr);
    EXPECT_TRUE(wordsSince(from).empty()) << "no render-target set: nothing to copy";

    // Stored in little-endian order, the clear colour 0x04030201 gives the bytes 1, 2, 3, 4, the
    // pattern expected from every pixel below.
    ASSERT_TRUE(m_recorder->pushColorTargets(&source, 1, true, vxgl::CLEAR_COLOR, 0x04030201u));
    // Taken again after the push, so that words recorded by the push do not count as part of the
    // copy.
    from = m_recorder->getCursor();
    m_recorder->copyRenderTarget(0, nullptr, copy, nullptr);
    const std::vector<uint32_t> words = wordsSince(from);
    ASSERT_EQ(words.size(), 11u);
    EXPECT_EQ(words[0], uint32_t(vxgl::DLCMD_COPY_RENDER_TARGET));
    // Both null rectangles were recorded as 0, 0, 2, 2, the full extent of the 2x2 surfaces:
    // source first, destination after it.
    EXPECT_EQ(std::vector<uint32_t>(words.begin() + 1, words.begin() + 9), (std::vector<uint32_t>{0, 0, 2, 2, 0, 0, 2, 2}));
    const vxgl::S_SURFACE_RECT part = {1, 0, 2, 1};
    from = m_recorder->getCursor();
    m_recorder->copyRenderTarget(0, &part, copy, &part);
    // Word 1 is the first source coordinate, which now comes from the given rectangle and not from
    // the default 0.
    EXPECT_EQ(wordsSince(from)[1], 1u);

    CopiesReadSink sink;
    // A row is 2 pixels of 4 bytes, so 8 bytes, and 2 rows give 16.
    EXPECT_EQ(readWithGpu(&sink, 0, 8), 16u);
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}))
        << "the clear ran before the read";
    m_recorder->popRenderTargets();
    // Clear flags of 0 leave the surface as it is, so the bytes read next come from the recorded
    // copies.
    ASSERT_TRUE(m_recorder->pushColorTargets(&copy, 1, true, 0, 0));
    CopiesReadSink copied;
    EXPECT_EQ(readWithGpu(&copied, 0, 8), 16u);
    EXPECT_EQ(copied.bytes, sink.bytes) << "the copy reached the destination";
    EXPECT_EQ(readWithGpu(&copied, 1, 8), 0u) << "no second target";
    m_recorder->popRenderTargets();
}

} // namespace
