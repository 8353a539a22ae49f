// The grass scene: creation and its refusals, grass-type slots, cell seeds and edge flags, blades
// as written into the vertex buffers and the arrays (against seeds worked by hand from the
// generator rule), levels of detail, edge thinning and resizing, the blade budget, visibility
// around the camera, the memory budget and the buffer pool.
#include "../dx11/Dx11TestSupport.h"

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/grass/GrassScene.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using vxgl::grass::CBlock;
using vxgl::grass::CScene;
using vxgl::grass::S_ELEMENT_PARAMETERS;
using vxgl::grass::S_GRASS_VERTEX;
using vxgl::grass::S_SCENE_DESC;

namespace {

// The generator rule, worked independently of the scene: s = s x 69069 + 1, draw (s >> 16) / 65535.
struct Lcg {
    // Unsigned arithmetic wraps at 2^32, which the rule relies on. From s = 0 the first step gives
    // 1 and draws 0; the second gives 69070, whose top half is 1, and draws 1 / 65535.
    uint32_t s;
    float draw() {
        // The state advances before the value is taken, so after a draw s >> 16 is the integer
        // behind it. The tests use that to derive an element's seed. Draws include both 0 and 1.
        s = s * 69069u + 1u;
        return float(s >> 16) / 65535.0f;
    }
};

// 10 m x 10 m at scale 1 (1000 x 1000 scene units), 4 x 4 cells of 250; pool slots to spare, so
// a block whose level changes finds a free one while its old slot retires.
S_SCENE_DESC smallDesc(uint8_t arrayMode) {
    S_SCENE_DESC desc;
    // Extents are in metres, while the draw distance below is compared in scene units, 100 to the
    // metre.
    desc.extentX = 10.0f;
    desc.extentZ = 10.0f;
    desc.scale = 1.0f;
    desc.rows = 4;
    desc.columns = 4;
    desc.maxBlocks = 64;
    desc.drawDistance = 5000.0f;
    desc.memoryBudget = -1;
    // With 0 the blades go into vertex buffers, which vertices() reads back; with 1 they go into
    // the arrays behind getPositions and the width and height factors.
    desc.arrayMode = arrayMode;
    return desc;
}

// 6.25 square metres a cell: a density of 8 gives 50 blades.
S_ELEMENT_PARAMETERS element(uint32_t row, uint32_t column, float density) {
    S_ELEMENT_PARAMETERS e;
    e.atlasRow = row;
    e.atlasColumn = column;
    // Widths run from 0.1 to 0.15 and heights from 0.3 to 0.5 metres, so built blades are 10 to 15
    // units wide and 30 to 50 high. The edge scales keep their defaults.
    e.widthMin = 0.1f;
    e.widthRange = 0.05f;
    e.heightMin = 0.3f;
    e.heightRange = 0.2f;
    e.density = density;
    return e;
}

// Looking straight down on the grid's centre from high above: every cell is in view.
vxgl::CCamera overhead(float x = 500.0f, float z = 500.0f, float height = 3000.0f) {
    vxgl::CCamera camera;
    // Up is +z because the view runs along -y, where a y-up vector would be parallel to it. From
    // (500, 500) the farthest grid corner is about 3082 units away, inside the draw distance of
    // 5000.
    camera.setLookAt(Vector4(x, height, z, 1.0f), Vector3(x, 0.0f, z), Vector3(0.0f, 0.0f, 1.0f), 0.0f, 1.5f, 10.0f,
                     20000.0f, 1.0f, 0.0f);
    return camera;
}

// Looking away from the grid: nothing is in view.
vxgl::CCamera awayFromGrid() {
    vxgl::CCamera camera;
    // The camera stands at z = -3000 and looks toward -6000, while the grid spans z from 0 to 1000
    // behind it.
    camera.setLookAt(Vector4(500.0f, 100.0f, -3000.0f, 1.0f), Vector3(500.0f, 100.0f, -6000.0f),
                     Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.5f, 10.0f, 2000.0f, 1.0f, 0.0f);
    return camera;
}

// Scenes are built from a caller's allocator, so they end through release() and not through
// delete.
struct SceneRelease {
    void operator()(CScene* scene) const {
        if (scene != nullptr)
            scene->release();
    }
};
using ScenePtr = std::unique_ptr<CScene, SceneRelease>;

class GrassSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Taken before the device exists, so the comparison in TearDown covers the device's own
        // GPU objects as well as the scene's.
        m_baseline = platform::gpu::liveObjectsTotal();
        // The device gets its own allocator, so the live count of m_allocator speaks for the grass
        // scene alone.
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    }
    void TearDown() override {
        // Order matters: the scene goes first because it holds buffers of the device and blocks of
        // m_allocator, then the readback helper that works on the GPU device, and the device last.
        // The live object count means something only after that.
        m_scene.reset();
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "grass blocks left allocated";
        m_test.reset();
        m_device->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        platform::gpu::resetDisplayControls();
    }

    // One type (id 31) of two elements of 50 blades each; every cell holds it.
    CScene* makeScene(uint8_t arrayMode, uint32_t maxBlades = 1024, S_SCENE_DESC desc = {}) {
        // Zero rows mark an omitted description. A caller passing its own must set arrayMode
        // there, since the parameter is then ignored.
        if (desc.rows == 0)
            desc = smallDesc(arrayMode);
        // The new scene is created before reset releases the old one, so when a test calls this
        // repeatedly both are alive for a moment and share the allocator.
        m_scene.reset(CScene::create(m_device, &m_allocator, desc, maxBlades));
        if (m_scene == nullptr)
            return nullptr;
        // The type's atlas has 2 rows and 4 columns. The two elements use different cells of it,
        // so the texture coordinates tell their blades apart.
        const uint8_t id = m_scene->addGrassType(2, 4);
        m_scene->getGrassType(id)->addElement(element(0, 1, 8.0f));
        m_scene->getGrassType(id)->addElement(element(1, 3, 8.0f));
        for (int32_t r = 0; r < desc.rows; ++r)
            for (int32_t c = 0; c < desc.columns; ++c)
                m_scene->setCellType(r, c, id);
        return m_scene.get();
    }
    std::vector<S_GRASS_VERTEX> vertices(const CBlock& block) {
        // The block must have been built in vertex-buffer mode, since its buffer is dereferenced
        // here. Just the vertices of the block's blades are copied, whatever the size of the
        // buffer.
        const std::vector<uint8_t> bytes = m_test->subresourceBytes(block.getVertexBuffer()->getBuffer(), 0);
        std::vector<S_GRASS_VERTEX> out(block.getBladeCount() * CScene::kVerticesPerBlade);
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(S_GRASS_VERTEX));
        return out;
    }
    // Setting the camera is what lets update choose blocks anew; a plain update keeps the current
    // set, which some tests call for directly.
    void view(const vxgl::CCamera& camera) {
        m_scene->setCamera(camera);
        m_scene->update(m_device);
    }

    dx11test::CountingAllocator m_allocator;
    dx11test::CountingAllocator m_deviceAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    ScenePtr m_scene;
    int64_t m_baseline = 0;
};

TEST_F(GrassSceneTest, CreationRefusesWhatCannotBeBuilt) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one spoils
        // a single input of an otherwise valid creation: 70000 x 70000, for example, is 4.9
        // billion cells, past the 2147483647 of a 32-bit int.
        void (*spoil)(S_SCENE_DESC&, uint32_t&, bool&);
    };
    const Case cases[] = {
        {"no rows", [](S_SCENE_DESC& d, uint32_t&, bool&) { d.rows = 0; }},
        {"negative columns", [](S_SCENE_DESC& d, uint32_t&, bool&) { d.columns = -3; }},
        {"more cells than an int", [](S_SCENE_DESC& d, uint32_t&, bool&) { d.rows = d.columns = 70000; }},
        {"no blades", [](S_SCENE_DESC&, uint32_t& b, bool&) { b = 0; }},
        {"blades past 16-bit indices", [](S_SCENE_DESC&, uint32_t& b, bool&) { b = CScene::kMaxBladesPerBlock + 1; }},
        {"vertex buffers without a device", [](S_SCENE_DESC&, uint32_t&, bool& d) { d = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_SCENE_DESC desc = smallDesc(0);
        uint32_t blades = 1024;
        bool withDevice = true;
        c.spoil(desc, blades, withDevice);
        EXPECT_EQ(CScene::create(withDevice ? m_device : nullptr, &m_allocator, desc, blades), nullptr);
        // A refused creation must hand back whatever it had already taken.
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
    }
    // Makes the allocator refuse during the next creation. The refusal is then used up, since the
    // creation that follows with the same allocator succeeds.
    m_allocator.refuseAfter(1, 1);
    EXPECT_EQ(CScene::create(m_device, &m_allocator, smallDesc(0), 1024), nullptr) << "a map that cannot be had";
    EXPECT_EQ(m_allocator.liveBlocks(), 0u);

    // The largest blade count still fits: four vertices a blade, indices up to 65535.
    ScenePtr largest(CScene::create(m_device, &m_allocator, smallDesc(0), CScene::kMaxBladesPerBlock));
    ASSERT_NE(largest, nullptr);
    // Six indices of two bytes each, 12 bytes a blade.
    EXPECT_EQ(largest->getIndexBufferBytes(), int32_t(CScene::kMaxBladesPerBlock * 12));
    const std::vector<uint8_t> bytes = m_test->subresourceBytes(largest->getIndexBuffer()->getBuffer(), 0);
    uint16_t first[12];
    std::memcpy(first, bytes.data(), sizeof first);
    // Two triangles a blade, 0-2-3 and 3-1-0, over corners ordered bottom left, bottom right, top
    // left, top right. The second blade repeats the pattern with 4 added.
    const uint16_t expected[12] = {0, 2, 3, 3, 1, 0, 4, 6, 7, 7, 5, 4};
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(expected)));
    uint16_t last;
    // The last blade's six indices are b, b+2, b+3, b+3, b+1, b. Eight bytes before the end is the
    // second b+3, the highest index in the buffer.
    std::memcpy(&last, bytes.data() + bytes.size() - 2 * 4, 2);
    EXPECT_EQ(last, 65535) << "the last blade's top-right corner";

    // What creation leaves set.
    EXPECT_EQ(largest->getCellWidth(), 250.0f);
    EXPECT_EQ(largest->getElementScale(), 100.0f);
    EXPECT_EQ(largest->getLod(0).densityFraction, 1.0f);
    // A negative distance fraction stands for no limit, so this level reaches to the draw
    // distance.
    EXPECT_EQ(largest->getLod(0).distanceFraction, -1.0f);
    EXPECT_TRUE(largest->isCameraChanged());
    EXPECT_EQ(largest->getNormalMode(), CScene::NORMAL_ROUNDED);
    EXPECT_EQ(largest->getPoolSlotCount(), 64u);
}

TEST_F(GrassSceneTest, GrassTypesTakeSlotsFromId31DownAndTheLastSlotAnswersZero) {
    ASSERT_NE(makeScene(1), nullptr);
    // Id 31 went to makeScene. The loop stops at 1, so the unsigned counter never steps below
    // zero.
    for (uint8_t expected = 30; expected >= 1; --expected)
        EXPECT_EQ(m_scene->addGrassType(1, 1), expected);
    EXPECT_EQ(m_scene->addGrassType(1, 1), 0) << "the last free slot's id, which no cell can name";
    // Both a successful last add and a full scene answer 0, so the return value cannot separate
    // them; looking up slot 0 shows that the first of the two did create a type.
    EXPECT_NE(m_scene->getGrassType(0), nullptr);
    EXPECT_EQ(m_scene->addGrassType(1, 1), 0) << "a full scene";

    // Removing a type empties its cells and drops its blocks; an unknown id is refused.
    view(overhead());
    EXPECT_EQ(m_scene->getBlockCount(), 16u);
    EXPECT_TRUE(m_scene->removeGrassType(31));
    EXPECT_FALSE(m_scene->removeGrassType(31));
    EXPECT_EQ(m_scene->getBlockCount(), 0u);
    EXPECT_EQ(m_scene->getCellType(2, 2), 0);
    EXPECT_EQ(m_scene->addGrassType(3, 3), 31) << "the freed slot is the first again";
}

TEST_F(GrassSceneTest, CellSeedsAndEdgeFlags) {
    ASSERT_NE(makeScene(1), nullptr);
    // (row x columns + column) x 0.36243606, its fraction x 10^8, in single precision.
    EXPECT_EQ(m_scene->getCellSeed(0, 0), 0);
    // Index 1 gives 36243606 before rounding. Floats of this size are 4 apart, hence 36243604.
    // Index 2 x 4 + 3 = 11 gives 3.98679666, whose fraction becomes 98679664, where floats are 8
    // apart. Working in double would change the seeds and so the grass.
    EXPECT_EQ(m_scene->getCellSeed(0, 1), 36243604);
    EXPECT_EQ(m_scene->getCellSeed(2, 3), 98679664);
    m_scene->setSeedBase(1000);
    // The base is added to the finished cell seed: 36243604 + 1000.
    EXPECT_EQ(m_scene->getCellSeed(0, 1), 36244604);
    m_scene->setSeedBase(0);

    EXPECT_EQ(m_scene->getEdgeFlags(1, 1), 0) << "edge processing is off at creation";
    m_scene->setEdgeProcessing(true);
    const uint8_t other = m_scene->addGrassType(1, 1);
    m_scene->setCellType(0, 1, 0);     // above (1, 1): empty
    m_scene->setCellType(1, 2, other); // right of (1, 1): another type
    struct Case {
        // The low four bits say that a neighbour holds grass, 0x01 for above and 0x08 for right
        // among them. The same bit shifted left by four says that this grass is of another type.
        // An empty neighbour sets neither, so (1, 1) has 0x08 and 0x80 for its right side and
        // nothing for above.
        int32_t row, column;
        uint8_t flags;
    } cases[] = {
        {1, 1, 0x02 | 0x04 | 0x08 | 0x80}, // below and left the same, right another, above empty
        {0, 0, 0x01 | 0x02 | 0x04},        // the grid's edge counts as the same grass; right empty
        {3, 3, 0x01 | 0x02 | 0x04 | 0x08}, // a corner in full grass
        {-1, 0, 0},                        // outside the grid
        {1, 2, 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(m_scene->getEdgeFlags(c.row, c.column), c.flags);
    }
}

TEST_F(GrassSceneTest, CreationLevelsDrawEveryBladeAtFullDensityWithTheDrawDistanceAsFade) {
    ASSERT_NE(makeScene(0), nullptr);
    // Selects the rounded normals that are checked per corner below.
    m_scene->setUprightNormals(false);
    view(overhead());
    // Row 2, column 1 starts at x = 250 and z = 500, as columns run along x and rows along z. The
    // two differ, so a swap of axes would show.
    CBlock* block = m_scene->findBlock(2, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getLevel(), 0);
    EXPECT_EQ(block->getElementBladeCount(0), 50u);
    EXPECT_EQ(block->getElementBladeCount(1), 50u);
    ASSERT_EQ(block->getBladeCount(), 100u);
    const std::vector<S_GRASS_VERTEX> v = vertices(*block);
    for (const S_GRASS_VERTEX& vertex : v)
        ASSERT_EQ(vertex.fadeDistance, 5000.0f);

    // Blade 0 of element 0 from the cell's seed: the element seed is the top half of the first
    // draw, then x, z, width and height draws.
    Lcg block_(uint32_t(m_scene->getCellSeed(2, 1)));
    block_.draw();
    Lcg blade{block_.s >> 16};
    // The order of these draws is part of the rule: taking width before z would move every blade.
    // Separate declarators are evaluated left to right, which keeps it fixed here.
    const float rx = blade.draw(), rz = blade.draw(), rw = blade.draw(), rh = blade.draw();
    // Halved because the corners lie on both sides of the root: 5 to 7.5 units each way.
    const float halfWidth = (rw * 0.05f + 0.1f) * 100.0f * 0.5f;
    const float height = (rh * 0.2f + 0.3f) * 100.0f;
    EXPECT_FLOAT_EQ(v[0].root[0], 250.0f + rx * 250.0f);
    EXPECT_FLOAT_EQ(v[0].root[2], 500.0f + rz * 250.0f);
    EXPECT_EQ(v[0].root[1], 0.0f);
    const float corners[4][2] = {{-halfWidth, 0.0f}, {halfWidth, 0.0f}, {-halfWidth, height}, {halfWidth, height}};
    // Atlas cell (row 0, column 1) of 2 x 4.
    const float uv[4][2] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.0f}, {0.5f, 0.0f}};
    // Column 1 of 4 spans u from 0.25 to 0.5 and row 0 of 2 spans v from 0 to 0.5. The bottom
    // corners take the larger v, so the picture stands upright.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(v[size_t(c)].corner[0], corners[c][0]);
        EXPECT_FLOAT_EQ(v[size_t(c)].corner[1], corners[c][1]);
        EXPECT_EQ(v[size_t(c)].uv[0], uv[c][0]);
        EXPECT_EQ(v[size_t(c)].uv[1], uv[c][1]);
        // Odd corners are the right-hand ones; the normals lean outward by sin 60 degrees on
        // either side.
        EXPECT_FLOAT_EQ(v[size_t(c)].normal[0], (c & 1) != 0 ? 0.8660254f : -0.8660254f) << "rounded normals";
        EXPECT_EQ(v[size_t(c)].tangent[1], 1.0f);
        EXPECT_EQ(v[size_t(c)].color[3], 255);
    }
    // The second element's first blade lies at index 50 with its own atlas cell (row 1, column 3).
    EXPECT_EQ(v[50 * 4].uv[0], 0.75f);
    // The bottom edge of the last atlas row, 2 / 2.
    EXPECT_EQ(v[50 * 4].uv[1], 1.0f);
}

TEST_F(GrassSceneTest, RebuildingReproducesTheBlades) {
    ASSERT_NE(makeScene(0), nullptr);
    // Level 1 beyond 1000 units with half the blades.
    ASSERT_TRUE(m_scene->setLod(0, {1.0f, 0.2f}));
    ASSERT_TRUE(m_scene->setLod(1, {0.5f, 0.7f}));
    // The 0.7 just passed is not kept: the last level has nothing beyond it to switch to.
    EXPECT_EQ(m_scene->getLod(1).distanceFraction, -1.0f) << "entry 1 has no limit";
    EXPECT_FALSE(m_scene->setLod(2, {1.0f, 1.0f}));
    // Straight above the centre of cell (0, 0). The camera is 3000 units up and the block is still
    // level 0 with a limit of 1000, so height does not count toward the level's distance.
    view(overhead(125.0f, 125.0f));
    CBlock* block = m_scene->findBlock(0, 0);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->getLevel(), 0);
    const std::vector<S_GRASS_VERTEX> near = vertices(*block);

    // Moved 1500 units along z, past the 1000 limit, so the cell changes to level 1 and keeps 25
    // of 50 blades in each element.
    view(overhead(125.0f, 125.0f + 1500.0f));
    block = m_scene->findBlock(0, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getLevel(), 1);
    EXPECT_EQ(block->getBladeCount(), 50u);
    for (const S_GRASS_VERTEX& vertex : vertices(*block))
        ASSERT_EQ(vertex.fadeDistance, 5000.0f) << "level 1 fades at the draw distance";

    view(overhead(125.0f, 125.0f));
    // Looked up again after every update, since a pointer from before may no longer stand for this
    // cell's block.
    block = m_scene->findBlock(0, 0);
    ASSERT_EQ(block->getLevel(), 0);
    const std::vector<S_GRASS_VERTEX> again = vertices(*block);
    ASSERT_EQ(again.size(), near.size());
    EXPECT_EQ(std::memcmp(again.data(), near.data(), near.size() * sizeof(S_GRASS_VERTEX)), 0);
    // Near blades (the first half of each element) fade at the draw distance, the others at the
    // level's threshold less half a cell.
    EXPECT_EQ(again[0].fadeDistance, 5000.0f);
    // Blade 30 lies past the first 25 of its element, the ones level 1 keeps. It has to be faded
    // out by 875 because it does not exist in the level 1 block.
    EXPECT_EQ(again[30 * 4].fadeDistance, 1000.0f - 125.0f);

    ASSERT_TRUE(m_scene->rebuildBlock(m_device, 0, 0, true));
    const std::vector<S_GRASS_VERTEX> rebuilt = vertices(*m_scene->findBlock(0, 0));
    EXPECT_EQ(std::memcmp(rebuilt.data(), near.data(), near.size() * sizeof(S_GRASS_VERTEX)), 0);
    m_scene->setCellType(3, 3, 0);
    // The emptied cell loses its block in this update, which leaves rebuildBlock nothing to work
    // on.
    view(overhead(125.0f, 125.0f));
    EXPECT_FALSE(m_scene->rebuildBlock(m_device, 3, 3, true)) << "no block on an empty cell";
}

TEST_F(GrassSceneTest, FlipRatioZeroLeavesTheFlipGeneratorAloneAndOneNegatesEveryNearFade) {
    ASSERT_NE(makeScene(0), nullptr);
    view(overhead());
    const CBlock* last = m_scene->getBlock(m_scene->getBlockCount() - 1);
    // The flip generator is shared by the scene's blocks and seeded anew for each, so it ends on
    // the seed of the last one built. A single draw would have moved it on from that value.
    EXPECT_EQ(vxgl::grass::grassGenerators().flip, uint32_t(last->getSeed())) << "seeded, never drawn";

    m_scene->setFlipRatio(1.0f);
    // Finished blocks keep the blades they were built with; dropping them makes the next update
    // build with the new ratio.
    m_scene->releaseBlocks();
    view(overhead());
    // At the creation levels every blade is a near one, so the sign of the whole fade distance of
    // 5000 flips throughout.
    for (uint32_t n = 0; n < m_scene->getBlockCount(); ++n)
        for (const S_GRASS_VERTEX& vertex : vertices(*m_scene->getBlock(n)))
            ASSERT_EQ(vertex.fadeDistance, -5000.0f);
}

TEST_F(GrassSceneTest, EdgeThinningDropsBladesTowardOpenEdgesButNeverTheFirst) {
    ASSERT_NE(makeScene(1), nullptr);
    m_scene->setEdgeProcessing(true);
    // (1, 1) stands alone: every neighbour empty.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            if (r != 1 || c != 1)
                m_scene->setCellType(r, c, 0);
    // Zero must leave all 100 blades even with four open edges. How many go at the other settings
    // is left open, just that some do.
    struct Case {
        float thinning;
        bool thins;
    } cases[] = {{0.0f, false}, {1.0f, true}, {0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thinning);
        m_scene->setEdgeThinning(c.thinning);
        // Without this the block built for the previous case would be checked again.
        m_scene->releaseBlocks();
        view(overhead());
        CBlock* block = m_scene->findBlock(1, 1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getEdgeFlags(), 0);
        EXPECT_EQ(block->getBladeCount() < 100u, c.thins);
        // Blade 0 of each element stands where the seed put it.
        Lcg first(uint32_t(block->getSeed()));
        uint32_t index = 0;
        for (uint32_t k = 0; k < 2; ++k) {
            // One draw of the block's generator per element, whose top half seeds that element's
            // blades. The second element is found the same way, so thinning the first must not use
            // up draws of this generator.
            first.draw();
            Lcg blade{first.s >> 16};
            const float rx = blade.draw();
            // Four floats a blade: x, y, z and w. The cell starts at x = 250.
            EXPECT_FLOAT_EQ(block->getPositions()[index * 4], 250.0f + rx * 250.0f);
            EXPECT_EQ(block->getPositions()[index * 4 + 3], 1.0f) << "origin w + 1";
            // The second element follows the blades the first one kept, so its offset is the
            // actual count and not 50.
            index += block->getElementBladeCount(k);
        }
    }
    // Out-of-range values are accepted and clamped to 0 to 1, not refused.
    EXPECT_EQ(m_scene->setEdgeThinning(7.0f) && m_scene->getEdgeThinning() == 1.0f, true);
    EXPECT_EQ(m_scene->setEdgeThinning(-1.0f) && m_scene->getEdgeThinning() == 0.0f, true);
}

TEST_F(GrassSceneTest, BordersKeepTheirBladesAndCellsOfAnotherTypeResizeThem) {
    ASSERT_NE(makeScene(1), nullptr);
    m_scene->setEdgeProcessing(true);
    m_scene->setEdgeThinning(1.0f);
    const uint8_t other = m_scene->addGrassType(1, 1);
    S_ELEMENT_PARAMETERS sized = element(0, 0, 8.0f);
    sized.edgeWidthScale = 2.0f;
    sized.edgeHeightScale = 3.0f;
    // Only element 0 gets edge scales, which is why the loop below stops at its 50 blades.
    m_scene->getGrassType(31)->getElement(0)->setParameters(sized);
    m_scene->setCellType(1, 0, other); // below the corner cell (0, 0)
    view(overhead());
    const CBlock* corner = m_scene->findBlock(0, 0);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getBladeCount(), 100u) << "beyond the grid is the same grass; no open edge";
    bool resized = false;
    for (uint32_t b = 0; b < 50; ++b) {
        const float w = corner->getWidthFactors()[b];
        const float h = corner->getHeightFactors()[b];
        EXPECT_GE(w, 1.0f);
        EXPECT_LE(w, 2.0f);
        // With a share t the width factor is 1 + t x (2 - 1) and the height factor 1 + t x (3 -
        // 1): a t of 0.25 gives 1.25 and 1.5. Separate shares would stretch blades out of
        // proportion.
        EXPECT_FLOAT_EQ(h - 1.0f, (w - 1.0f) * 2.0f) << "both scales follow the same share";
        resized = resized || w > 1.0f;
        if (w > 1.0f) {
            // Half of the 250-unit cell; the other type borders on the side of larger z.
            EXPECT_GE(corner->getPositions()[b * 4 + 2], 125.0f) << "only toward the other type (row + 1)";
        }
    }
    // The position check above is conditional, so this makes sure that it ran at least once.
    EXPECT_TRUE(resized);
}

TEST_F(GrassSceneTest, ElementsFillTheBudgetInOrderAndFileDensitiesAreClamped) {
    ASSERT_NE(makeScene(1, 60), nullptr);
    // 6.25 x 1e30 fits no integer blade count and NaN compares false with everything, so neither
    // may reach a conversion unchecked. Both elements come after the budget is spent and must end
    // at zero.
    m_scene->getGrassType(31)->addElement(element(0, 0, 1.0e30f));
    m_scene->getGrassType(31)->addElement(element(0, 0, std::nanf("")));
    view(overhead());
    const CBlock* block = m_scene->findBlock(0, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getBladeCount(), 60u);
    EXPECT_EQ(block->getElementBladeCount(0), 50u);
    // The first element takes its 50 of 60, and the second gets the 10 that remain of the 50 it
    // wants.
    EXPECT_EQ(block->getElementBladeCount(1), 10u);
    EXPECT_EQ(block->getElementBladeCount(2), 0u);
    EXPECT_EQ(block->getElementBladeCount(3), 0u);
}

TEST_F(GrassSceneTest, BlocksFollowTheCameraAndTheCells) {
    ASSERT_NE(makeScene(0), nullptr);
    m_scene->setCellType(3, 3, 0);
    view(awayFromGrid());
    EXPECT_EQ(m_scene->getBlockCount(), 0u);
    view(overhead(900.0f, 900.0f));
    ASSERT_EQ(m_scene->getBlockCount(), 15u);
    // The camera is above the emptied cell (3, 3). Cells (2, 3) and (3, 2) are equally near, about
    // 276 units from centre to camera, and the one with the lower row comes first.
    EXPECT_EQ(m_scene->getBlock(0)->getRow(), 2) << "nearest first";
    EXPECT_EQ(m_scene->getBlock(0)->getColumn(), 3);
    for (uint32_t n = 1; n < m_scene->getBlockCount(); ++n)
        EXPECT_LE(m_scene->getBlock(n - 1)->getDistance(), m_scene->getBlock(n)->getDistance());

    // A cleared cell keeps its block until an update with a new camera.
    m_scene->setCellType(0, 0, 0);
    // No camera was set, so the block set is not chosen anew and the stale block stays.
    m_scene->update(m_device);
    EXPECT_NE(m_scene->findBlock(0, 0), nullptr);
    // Two updates without a camera rebuild a changed type but leave the blocks where they are.
    m_scene->getGrassType(31)->getElement(0)->setDensity(4.0f);
    m_scene->update(m_device);
    EXPECT_EQ(m_scene->getChangedTypeCount(), 0u);
    // Element 0 falls to 4 x 6.25 = 25 blades and element 1 keeps its 50.
    EXPECT_EQ(m_scene->findBlock(1, 1)->getBladeCount(), 75u);
    EXPECT_EQ(m_scene->getBlockCount(), 15u);
    view(overhead(900.0f, 900.0f));
    EXPECT_EQ(m_scene->findBlock(0, 0), nullptr);
    EXPECT_EQ(m_scene->getBlockCount(), 14u);

    // Zero bytes of a type map leave cells as they are.
    std::vector<uint8_t> map(16, 0);
    // Row by row: byte 5 is row 1, column 1 of the 4 columns.
    map[5] = 31;
    m_scene->loadTypeMap(map.data());
    EXPECT_EQ(m_scene->getCellType(0, 0), 0);
    EXPECT_EQ(m_scene->getCellType(1, 1), 31);
    EXPECT_TRUE(m_scene->setCellTypeAndRebuild(1, 1, 31));
    EXPECT_FALSE(m_scene->setCellType(4, 0, 31));
    EXPECT_FALSE(m_scene->setCellTypeAndRebuild(0, -1, 31));
}

TEST_F(GrassSceneTest, TheBlockLimitTrimsTheFarthestOrStopsInScanOrder) {
    ASSERT_NE(makeScene(1), nullptr);
    // Sixteen cells are in view, so the limit forces a choice.
    ASSERT_TRUE(m_scene->setMaxBlocks(2));
    view(overhead(900.0f, 900.0f));
    ASSERT_EQ(m_scene->getBlockCount(), 2u);
    // Without trimming the first cells scanned, (0, 0) and (0, 1), stay (nearest first).
    EXPECT_EQ(m_scene->getBlock(0)->getRow(), 0);
    // The list is sorted after the scan has stopped: cell (0, 1) is nearer to (900, 900) than (0,
    // 0) and moves ahead of it.
    EXPECT_EQ(m_scene->getBlock(0)->getColumn(), 1);
    EXPECT_EQ(m_scene->getBlock(1)->getRow(), 0);
    EXPECT_EQ(m_scene->getBlock(1)->getColumn(), 0);
    // Now every visible cell is considered before the farthest are dropped, so the cell under the
    // camera wins a place.
    m_scene->setTrimToMaxBlocks(true);
    view(overhead(900.0f, 900.0f));
    ASSERT_EQ(m_scene->getBlockCount(), 2u);
    EXPECT_EQ(m_scene->getBlock(0)->getRow(), 3) << "with trimming the nearest stay";
    EXPECT_EQ(m_scene->getBlock(0)->getColumn(), 3);
}

TEST_F(GrassSceneTest, TheMemoryBudgetAndThePool) {
    // The index buffer is charged first, 1024 x 12 = 12288 bytes, and then each block with 100
    // blades x 4 vertices x 64 bytes = 25600. The five spare bytes of the last case buy no fourth
    // block.
    struct Case {
        int32_t budget;
        uint32_t built;
    } cases[] = {
        {-1, 16},                              // no limit
        {1024 * 12 - 1, 0},                    // below the index buffer: nothing builds
        {1024 * 12 + 100 * 4 * 64, 1},         // room for one block of 100 blades
        {1024 * 12 + 100 * 4 * 64 * 3 + 5, 3}, // room for three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        S_SCENE_DESC desc = smallDesc(0);
        desc.memoryBudget = c.budget;
        ASSERT_NE(makeScene(0, 1024, desc), nullptr);
        m_scene->setTrimToMaxBlocks(true);
        view(overhead());
        uint32_t built = 0;
        // A block without room in the budget stays in the list with no vertex buffer, so callers
        // have to test for null before reading one.
        for (uint32_t n = 0; n < m_scene->getBlockCount(); ++n)
            built += m_scene->getBlock(n)->getVertexBuffer() != nullptr ? 1 : 0;
        EXPECT_EQ(built, c.built);
        EXPECT_EQ(m_scene->getBlockCount(), 16u) << "unbuilt blocks stay for the next update";
    }

    // A released block's slot retires and is free again after two updates.
    const CBlock* nearest = m_scene->getBlock(0);
    const int32_t slot = nearest->getPoolSlot();
    ASSERT_GE(slot, 0);
    m_scene->setCellType(nearest->getRow(), nearest->getColumn(), 0);
    // This counts as the update that retires the slot; the two plain updates below are the ones it
    // waits for. A new camera is needed for the emptied cell to give up its block.
    view(overhead());
    EXPECT_EQ(m_scene->getPoolSlot(uint32_t(slot))->state, vxgl::grass::S_POOL_SLOT::RETIRING);
    m_scene->update(m_device);
    EXPECT_EQ(m_scene->getPoolSlot(uint32_t(slot))->state, vxgl::grass::S_POOL_SLOT::RETIRING);
    m_scene->update(m_device);
    EXPECT_EQ(m_scene->getPoolSlot(uint32_t(slot))->state, vxgl::grass::S_POOL_SLOT::FREE);
    EXPECT_NE(m_scene->getPoolSlot(uint32_t(slot))->buffer, nullptr) << "its buffer stays until the slot is taken";
}

TEST_F(GrassSceneTest, HeightsComeFromTheCallbackOrTheFlatRange) {
    ASSERT_NE(makeScene(1), nullptr);
    const auto slope = [](float x, float z, void*) { return x + 2.0f * z; };
    m_scene->setHeightCallback(slope, nullptr);
    // Cell (1, 2): centre (625, 375): 1375 units, 13 in hundreds.
    EXPECT_EQ(m_scene->getCellHeight(1, 2), 13);
    vxgl::S_COLL_BOUNDS box{};
    ASSERT_TRUE(m_scene->getCellBox(1, 2, box));
    EXPECT_EQ(box.min.y(), 1300.0f);
    // The stored 13 is scaled back to 1300, so the box starts below the real 1375. The tallest
    // blade adds heightMin + heightRange = 0.5.
    EXPECT_FLOAT_EQ(box.max.y(), 1300.5f) << "plus the type's tallest blade";
    view(overhead());
    const CBlock* block = m_scene->findBlock(1, 2);
    ASSERT_NE(block, nullptr);
    const float* p = block->getPositions();
    // Blades ask the callback at their own root, not the cell's coarse height, so they follow the
    // slope inside a cell.
    EXPECT_FLOAT_EQ(p[1], p[0] + 2.0f * p[2]) << "blade roots stand on the ground";

    // Replaces the callback: the cell height reads 0, and the box takes the given range with the
    // tallest blade added on top.
    m_scene->setFlatHeights(-50.0f, 200.0f);
    EXPECT_FALSE(m_scene->hasHeightMap());
    EXPECT_EQ(m_scene->getCellHeight(1, 2), 0);
    ASSERT_TRUE(m_scene->getCellBox(1, 2, box));
    EXPECT_EQ(box.min.y(), -50.0f);
    EXPECT_FLOAT_EQ(box.max.y(), 200.5f);
    m_scene->setCellType(1, 2, 0);
    EXPECT_FALSE(m_scene->getCellBox(1, 2, box)) << "an empty cell has no box";
}

} // namespace
