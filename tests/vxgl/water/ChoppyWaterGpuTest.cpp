// The choppy water GPU path: what a CPU tile does (nothing), the objects a GPU tile makes and
// gives back, the stream-out declarations of both vertex modes, the recorded compute passes, the
// read-back the queries use and the static bounds box.
#include "ChoppyWaterTestSupport.h"
#include "dx11/Dx11TestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <bit>
#include <cstring>
#include <map>

namespace {

using watertest::TileRun;
using watertest::TileSpec;

// Adds a real device to the water fixture and checks that every GPU object made during a test is
// gone at the end. Tiles come from the base fixture's make() and stay in m_runs, which lets
// TearDown release them even when an assertion ended the test early.
class ChoppyWaterGpuTest : public watertest::WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Counted before the device is created, so the final comparison covers the device's own
        // objects as well as the tiles'.
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        // Tied to this device's GPU device, which is why TearDown resets it before the device is
        // released.
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    }
    // Teardown runs from the users of the device to the device itself: tiles, runs, the
    // call-failure helper, then the device. The object count means something only after that last
    // release.
    void TearDown() override {
        // A test that releases a tile itself must set run->tile to null, or the tile would be
        // released a second time here.
        for (auto& run : m_runs)
            if (run->tile != nullptr)
                run->tile->release();
        m_runs.clear();
        m_test.reset();
        m_device->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        platform::gpu::resetDisplayControls();
        WaterTest::TearDown();
    }

    // The vertex mode is set before the caller runs CreateGpuResources, because the stream-out
    // declaration made there depends on it. Returns null if make() does.
    TileRun* makeGpu(uint32_t mode) {
        TileSpec spec;
        spec.gpu = true;
        TileRun* run = make(spec);
        if (run != nullptr)
            run->tile->SetVertexUVMode(mode);
        return run;
    }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    int64_t m_baseline = 0;
};

// Success is expected even with a null device, which shows that a CPU tile returns before it needs
// one. The unchanged object count shows that the call with a real device made nothing either.
TEST_F(ChoppyWaterGpuTest, ACpuTileHasNothingToCreate) {
    TileRun* run = make(TileSpec{});
    ASSERT_NE(run, nullptr);
    const int64_t before = platform::gpu::liveObjectsTotal();
    EXPECT_TRUE(run->tile->CreateGpuResources(m_device));
    EXPECT_TRUE(run->tile->CreateGpuResources(nullptr));
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), before);
}

// The strides follow from the components at four bytes each. Mode 0 has 3 + 1 components, so 16
// bytes; mode 1 adds two blend indices, so 6 components and 24 bytes.
TEST_F(ChoppyWaterGpuTest, StreamOutWritesSixteenOrTwentyFourBytesPerVertex) {
    for (uint32_t mode : {0u, 1u}) {
        TileRun* run = makeGpu(mode);
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(run->tile->CreateGpuResources(m_device));
        for (uint32_t pass = 0; pass < 6; ++pass)
            EXPECT_NE(run->tile->GetComputeShader(pass), nullptr);
        const vxgl::CDX11HLGeometryShader* geometry = run->tile->GetStreamOutGeometryShader();
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(run->tile->GetStreamOutVertexShader(), nullptr);
        // The GPU program carries the declaration as the device was given it.
        const platform::gpu::StreamOutput* output = geometry->getShader()->streamOutput();
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->strideCount, 1u);
        EXPECT_EQ(output->strides[0], mode == 0 ? 16u : 24u);
        ASSERT_EQ(output->entries.size(), mode == 0 ? 2u : 3u);
        const std::vector<platform::gpu::StreamOutEntry>& e = output->entries;
        EXPECT_EQ(e[0].semanticName, "TEXCOORD");
        EXPECT_EQ(e[0].componentCount, 3u);
        EXPECT_EQ(e[1].semanticName, "TEXCOORD");
        EXPECT_EQ(e[1].semanticIndex, 1u);
        EXPECT_EQ(e[1].componentCount, 1u);
        if (mode == 1) {
            EXPECT_EQ(e[2].semanticName, "BLENDINDICES");
            EXPECT_EQ(e[2].componentCount, 2u);
        }
        EXPECT_EQ(output->rasterizedStream, platform::gpu::kNoRasterizedStream);
        // Released inside the loop so the two modes don't hold their resources together, then set
        // to null so that TearDown skips this tile.
        run->tile->release();
        run->tile = nullptr;
    }
}

// The failure strikes in the middle of creation, when part of the tile's objects already exist, so
// the tile has to undo its own partial work. The second attempt on the same tile must then
// succeed, which also needs the injected failure to be used up by the first.
TEST_F(ChoppyWaterGpuTest, AFailedBufferLeavesNothingBehind) {
    TileRun* run = makeGpu(1);
    ASSERT_NE(run, nullptr);
    // Taken after the tile is made but before its resources, so it is the level a failed creation
    // must return to.
    const int64_t before = platform::gpu::liveObjectsTotal();
    m_test->failAfter(platform::gpu::Call::CreateBuffer, 12);
    EXPECT_FALSE(run->tile->CreateGpuResources(m_device));
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), before);
    EXPECT_TRUE(run->tile->CreateGpuResources(m_device));
    EXPECT_GT(platform::gpu::liveObjectsTotal(), before);
}

// The tile has no workers here, so the buffer index stays 0 across BeginFrame and the grid read
// back beforehand is the one the queries see.
TEST_F(ChoppyWaterGpuTest, ReadBackFillsTheQueriedGridAndTheBoundsKeepTheStaticBox) {
    TileRun* run = makeGpu(1);
    ASSERT_NE(run, nullptr);
    vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    ASSERT_TRUE(tile->CreateGpuResources(m_device));
    EXPECT_TRUE(tile->ReadBackGrid());
    tile->BeginFrame(2.0f);
    EXPECT_EQ(tile->GetBufferIndex(), 0u) << "without workers the buffers never flip";
    const vxgl::ChoppyWaterVertex* grid = tile->GetFinishedGrid();
    const uint32_t width = tile->GetGridWidth();
    EXPECT_EQ(grid[0].x, 0.5f);
    // Data rows and columns run from 1 to 17, giving 16 cells of 62.5 units centred on zero.
    // Column 1 is (1 - 9) * 62.5 = -500, column 9 is 0 and column 17 is 500.
    for (uint32_t r = 1; r <= 17; ++r)
        for (uint32_t c = 1; c <= 17; ++c) {
            ASSERT_EQ(grid[r * width + c].x, (float(c) - 9.0f) * 62.5f);
            ASSERT_EQ(grid[r * width + c].z, (float(r) - 9.0f) * 62.5f);
        }
    Vector4 point(10, 5, 10, 1);
    EXPECT_EQ(tile->GetGridHeight(point), 0.0f);
    const vxgl::ChoppyWaterBounds& bounds = tile->GetFinishedBounds();
    // The heights read back are zero, yet the box stays 1000 units up and down and reaches 2000
    // units either side of 500 in x and z. It is not fitted to the grid.
    EXPECT_TRUE(bounds.max == Vector4(2500.0f, 1000.0f, 2500.0f, 0.0f));
    EXPECT_TRUE(bounds.min == Vector4(-1500.0f, -1000.0f, -1500.0f, 0.0f));
}

// Reads a little-endian command stream: the number and the words of each command.
struct Command {
    // The low 16 bits of the header word. The header itself stays in words[0], so arguments start
    // at words[1].
    uint32_t number;
    std::vector<uint32_t> words;
};

// Walks the stream by working out each command's length from its header. The end must fall on a
// command boundary. A command not listed here counts as one word, so a longer one must be added to
// the chain or its arguments would be read as headers.
std::vector<Command> commandsBetween(const uint32_t* from, const uint32_t* to) {
    std::vector<Command> out;
    while (from < to) {
        const uint32_t word = *from;
        const uint32_t number = word & 0xFFFF;
        uint32_t size = 0;
        // Object bindings are a header and a 64-bit handle, and a dispatch is a header and three
        // group counts. Constant writes carry their payload length in the header's upper half: a
        // four-component vector has 4 there and takes 2 + 4 = 6 words.
        if (number == vxgl::DLCMD_COMPUTE_UAV || number == vxgl::DLCMD_SHADER_RESOURCE_OBJECT ||
            number == vxgl::DLCMD_COMPUTE_SHADER)
            size = 3;
        else if (number == vxgl::DLCMD_DISPATCH)
            size = 4;
        else if (number == vxgl::DLCMD_CONSTANTS_CS || number == vxgl::DLCMD_CONSTANTS_GS)
            size = 2 + (word >> 16);
        else
            size = 1;
        out.push_back({number, std::vector<uint32_t>(from, from + size)});
        from += size;
    }
    return out;
}

// Joins the low word and the high word of a 64-bit handle. The widening comes before the shift, as
// shifting a 32-bit value by 32 is undefined. The command must have at least three words.
uint64_t handleAt(const Command& c) { return uint64_t(c.words[1]) | uint64_t(c.words[2]) << 32; }

// Wind and time are set before recording so that their values can be found again in the constants.
// The passes are decoded from the raw command words, then sorted by kind while keeping their
// order.
TEST_F(ChoppyWaterGpuTest, RecordedPassesBindTheBuffersSetTheConstantsAndDispatchSixTimes) {
    TileRun* run = makeGpu(1);
    ASSERT_NE(run, nullptr);
    vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    tile->SetWind(Vector4(3.0f, 0.0f, 4.0f, 0.0f));
    ASSERT_TRUE(tile->CreateGpuResources(m_device));
    tile->BeginFrame(1.5f);
    // Read after creation and BeginFrame, so that only the words of RecordComputePasses are
    // decoded.
    const uint32_t* from = m_device->getCursor();
    tile->RecordComputePasses(m_device);
    const std::vector<Command> commands = commandsBetween(from, m_device->getCursor());

    std::vector<uint32_t> uavSlots;
    std::vector<uint32_t> viewSlots;
    std::vector<uint64_t> shaders;
    std::vector<std::vector<uint32_t>> dispatches;
    // Later passes overwrite earlier entries at the same offset, so the map can't tell how often a
    // constant was written. constantWrites keeps that total.
    std::map<uint32_t, std::vector<uint32_t>> constants; // byte offset → payload of the last write
    uint32_t constantWrites = 0;
    for (const Command& c : commands) {
        switch (c.number) {
        case vxgl::DLCMD_COMPUTE_UAV:
            uavSlots.push_back(c.words[0] >> 16);
            EXPECT_NE(handleAt(c), 0u);
            break;
        case vxgl::DLCMD_SHADER_RESOURCE_OBJECT:
            // The header packs the stage into bits 16 to 23 and the slot into bits 24 to 31. Slot
            // 32 on the compute stage has 0x2005 as its upper half.
            EXPECT_EQ(c.words[0] >> 16 & 0xFF, 5u) << "compute stage";
            viewSlots.push_back(c.words[0] >> 24);
            break;
        case vxgl::DLCMD_COMPUTE_SHADER:
            shaders.push_back(handleAt(c));
            break;
        case vxgl::DLCMD_DISPATCH:
            dispatches.push_back({c.words[1], c.words[2], c.words[3]});
            break;
        case vxgl::DLCMD_CONSTANTS_CS:
            ++constantWrites;
            // words[1] is the constant's handle, from which the byte offset is taken; the payload
            // starts at words[2].
            constants[vxgl::getConstantHandleOffset(c.words[1])] = std::vector<uint32_t>(c.words.begin() + 2, c.words.end());
            break;
        default:
            ADD_FAILURE() << "unexpected command " << c.number;
        }
    }
    // The order of binding is checked as well as the set of slots: 5 comes before 4.
    EXPECT_EQ(uavSlots, (std::vector<uint32_t>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(viewSlots, (std::vector<uint32_t>{32, 33, 18, 19}));
    EXPECT_EQ(constantWrites, 6u * 14u) << "the 14 constants of each of the six shaders";
    EXPECT_EQ(constants[0], std::vector<uint32_t>{1u}) << "nIsUpdateH0 is always 1";
    EXPECT_EQ(constants[4], std::vector<uint32_t>{16u});
    EXPECT_EQ(constants[12], std::vector<uint32_t>{256u}) << "nXxZ";
    // The stream holds raw words, so floats are compared by bit pattern: 1.5f is 0x3FC00000.
    EXPECT_EQ(constants[68], std::vector<uint32_t>{std::bit_cast<uint32_t>(1.5f)}) << "fTime";
    EXPECT_EQ(constants[32], (std::vector<uint32_t>{std::bit_cast<uint32_t>(3.0f), 0u, std::bit_cast<uint32_t>(4.0f),
                                                    0u}))
        << "vWind, all four components";
    ASSERT_EQ(shaders.size(), 6u);
    // The recorded handle is the address of the tile's shader object, so this checks that the
    // passes run in index order.
    for (uint32_t pass = 0; pass < 6; ++pass)
        EXPECT_EQ(shaders[pass], uint64_t(reinterpret_cast<uintptr_t>(tile->GetComputeShader(pass))));
    ASSERT_EQ(dispatches.size(), 6u);
    for (const auto& d : dispatches)
        EXPECT_EQ(d, (std::vector<uint32_t>{256, 1, 1})) << "256 groups of 256 threads cover 65,536 points";

    // Unbinding clears every slot bound and the program.
    from = m_device->getCursor();
    tile->RecordUnbindCompute(m_device);
    int cleared = 0;
    for (const Command& c : commandsBetween(from, m_device->getCursor())) {
        // handleAt reads three words, so this relies on unbinding being made up of object commands
        // alone, with no constants or dispatches.
        EXPECT_EQ(handleAt(c), 0u);
        ++cleared;
    }
    // Six unordered access slots, four views and one program, matching what was bound above.
    EXPECT_EQ(cleared, 11);

    // The vertex source: the grid at geometry view 0 and, in vertex mode 1, the resolutions.
    from = m_device->getCursor();
    tile->RecordBindVertexSource(m_device);
    const std::vector<Command> source = commandsBetween(from, m_device->getCursor());
    ASSERT_EQ(source.size(), 3u);
    // Stage 3 sits in bits 16 to 23, and the empty top byte means slot 0. Comparing the whole
    // header checks the command, stage and slot at once.
    EXPECT_EQ(source[0].words[0], vxgl::DLCMD_SHADER_RESOURCE_OBJECT | 3u << 16);
    EXPECT_EQ(handleAt(source[0]), uint64_t(reinterpret_cast<uintptr_t>(tile->GetGridBuffer())));
    // The last word of a constant write is its payload, here the grid resolution of 16 in each
    // direction.
    EXPECT_EQ(source[1].words.back(), 16u);
    EXPECT_EQ(source[2].words.back(), 16u);
    tile->RecordUnbindCompute(m_device);
}

} // namespace
