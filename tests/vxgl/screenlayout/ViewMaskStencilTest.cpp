// View-mask stencil set-ups as recorded command words: the write of a bit, the inside and outside
// tests, bits beyond the stencil and repeated set-ups.
#include <gtest/gtest.h>

#include "LayoutDeviceTestSupport.h"
#include "screenlayout/ViewMask.h"

namespace {

using scldraw::readRecordedCommands;
using scldraw::RecordedCommand;

class ViewMaskStencilTest : public scldraw::LayoutDeviceFixture {
protected:
    // Runs a set-up and returns just what it recorded: the cursor is read before and after the
    // call, so commands from earlier steps stay out of the result.
    template <class Setup>
    std::vector<RecordedCommand> record(Setup setup) {
        const uint32_t* from = m_device->getCursor();
        setup();
        return readRecordedCommands(from, m_device->getCursor());
    }
    // Returns the first match as a pointer into the given vector, so the vector must outlive it;
    // null when the number was not recorded.
    static const RecordedCommand* find(const std::vector<RecordedCommand>& commands, uint32_t number) {
        for (const RecordedCommand& command : commands)
            if (command.number == number)
                return &command;
        return nullptr;
    }
};

TEST_F(ViewMaskStencilTest, WritingBitOneRecordsTheStencilStatesOnceAndTestingPicksTheSide) {
    const auto write = record([&] { vxgl::scl::setupViewMaskStencilWrite(m_device, 1); });
    const RecordedCommand* function = find(write, vxgl::DLCMD_STENCIL_FUNC);
    const RecordedCommand* operations = find(write, vxgl::DLCMD_STENCIL_OPS);
    const RecordedCommand* writeMask = find(write, vxgl::DLCMD_STENCIL_WRITE_MASK);
    ASSERT_NE(function, nullptr);
    ASSERT_NE(operations, nullptr);
    ASSERT_NE(writeMask, nullptr);
    // Bit 1 gives 1 << 1 = 2. The inside and outside tests below keep the upper part 0x202 and
    // change just the low byte, from 7 to 2 and then to 5.
    EXPECT_EQ(function->words[1], 0x20207u);
    EXPECT_EQ(operations->words[1], 0x20200u);
    EXPECT_EQ(writeMask->words[0] >> 16, 2u);
    const auto& cache = m_device->getRecordCache();
    EXPECT_TRUE(cache.stencil);
    EXPECT_FALSE(cache.depthTest);
    EXPECT_FALSE(cache.depthWrite);
    EXPECT_FALSE(cache.alphaTest);
    EXPECT_TRUE(cache.blendEnable[0]);

    // Relies on the write above having filled the record cache; any other stencil set-up in
    // between would make this one record again.
    EXPECT_TRUE(record([&] { vxgl::scl::setupViewMaskStencilWrite(m_device, 1); }).empty())
        << "a repeated write records nothing";

    const auto inside = record([&] { vxgl::scl::setupViewMaskStencilTest(m_device, 1, true); });
    ASSERT_NE(find(inside, vxgl::DLCMD_STENCIL_FUNC), nullptr);
    EXPECT_EQ(find(inside, vxgl::DLCMD_STENCIL_FUNC)->words[1], 0x20202u);
    ASSERT_NE(find(inside, vxgl::DLCMD_STENCIL_OPS), nullptr) << "the replace of the write is undone";
    EXPECT_EQ(find(inside, vxgl::DLCMD_STENCIL_OPS)->words[1], 0u);
    const auto outside = record([&] { vxgl::scl::setupViewMaskStencilTest(m_device, 1, false); });
    ASSERT_EQ(outside.size(), 1u) << "only the comparison changes";
    EXPECT_EQ(outside[0].words[1], 0x20205u);
}

TEST_F(ViewMaskStencilTest, BitsBeyondTheStencilWriteWithReferenceAndReadMaskZero) {
    // Bit 3 first leaves 1 << 3 = 8 in play, so the zeros expected next cannot be left over from a
    // fresh device.
    vxgl::scl::setupViewMaskStencilWrite(m_device, 3);
    // 1 << 8 = 256 is the first value with no bit in the low eight. 40 exceeds the width of a
    // 32-bit shift, which C++ leaves undefined, and is held to the same zeros.
    for (int32_t bit : {8, 9, 31, 40}) {
        record([&] { vxgl::scl::setupViewMaskStencilWrite(m_device, bit); });
        const auto& cache = m_device->getRecordCache();
        EXPECT_EQ(cache.stencilReference, 0u) << bit;
        EXPECT_EQ(cache.stencilReadMask, 0u) << bit;
        EXPECT_EQ(cache.stencilWriteMask, 0u) << bit << ": only the low eight bits of 1 << bit are written";
    }
}

} // namespace
