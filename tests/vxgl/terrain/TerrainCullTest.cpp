// Terrain culling and drawing: what a cull puts in the list (tolerances, a straight-down camera,
// a short list, the quadrant orders, filtered and cascade culls), the batch ranges and morphing of
// a chunk, and the commands a list records through a shader.
#include "TerrainTestSupport.h"

#include "vxgl/dx11/DisplayList.h"

#include <algorithm>

#include <cfloat>
#include <cmath>
#include <set>

namespace terrain_cull_test {

using terrainfile::TerrainDesc;
using terraintest::TerrainFixture;

// A camera at the eye looking at the target, with a wide view.
vxgl::S_CAMERA lookAt(const Vector3& eye, const Vector3& target, float fov = 1.5f, float farPlane = 100000.0f) {
    vxgl::S_CAMERA camera{};
    // The up vector must not be parallel to the view direction, or the look-at basis has no
    // sideways axis. When eye and target differ by less than 1e-3 in x and z together, the view is
    // vertical and +z takes the place of +y.
    const Vector3 up = std::fabs(eye[0] - target[0]) + std::fabs(eye[2] - target[2]) < 1e-3f ? Vector3(0, 0, 1)
                                                                                            : Vector3(0, 1, 0);
    // A fatal ASSERT needs a function that returns void, so a failed look-at is recorded here
    // without stopping and the camera is still returned.
    EXPECT_TRUE(Matrix4::lookAtRH(&camera.view, eye, target, up));
    // With an identity projection, viewProjection equals the view matrix. The shape of the view is
    // carried by fov, aspect and the near and far planes alone, so a test that needs another
    // opening has to change those fields.
    camera.projection = Matrix4::identity();
    Matrix4::multiply(&camera.viewProjection, camera.view, camera.projection);
    camera.eye = Vector4(eye[0], eye[1], eye[2], 1.0f);
    camera.nearPlane = 0.5f;
    camera.farPlane = farPlane;
    camera.fov = fov;
    camera.aspect = 1.0f;
    return camera;
}

// Shared helpers for the culling and drawing tests. The tests judge a cull mostly by the chunk
// indices in list order, so a wrong choice of nodes and a wrong order both show up.
class TerrainCullTest : public TerrainFixture {
protected:
    // The argument is the number of leaves per side: 4 gives 16 leaves and 2 gives 4 leaves below
    // one root. Leaves are 64 units wide, so grid(4) spans 0 to 256 and grid(2) 0 to 128. The
    // caller checks for null and releases the terrain.
    vxgl::CTerrain* grid(uint32_t leaves) { return load(terrainfile::writeTerrainFile(terrainfile::gridTerrain(leaves))); }
    // Copies the indices out, so the result stays usable after the list is culled again or
    // released.
    static std::vector<int32_t> chunksOf(const vxgl::CTerrainDisplayList& list) {
        std::vector<int32_t> chunks;
        for (uint32_t i = 0; i < list.getCount(); ++i)
            chunks.push_back(list.entryNode(i)->chunkIndex);
        return chunks;
    }
};

// Walks one list through both tolerance extremes, a short list and an empty view. The same list is
// refilled each time: the counts go 16, 1, 16 and 0, so a cull replaces the old entries and does
// not add to them.
TEST_F(TerrainCullTest, ToleranceOpensNodesAndTheListKeepsTheFrontEntries) {
    vxgl::CTerrain* terrain = grid(4);
    ASSERT_NE(terrain, nullptr);
    // One slot per leaf is enough for whatever a cull chooses: the chosen nodes do not contain
    // each other, so there can be no more of them than leaves.
    vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(terrain->getLeafCount(), &m_allocator);
    ASSERT_NE(list, nullptr);
    // The default ratio places the start of morphing two thirds of the way between half the switch
    // distance and the full one, which is the five sixths checked in the morphing test.
    EXPECT_FLOAT_EQ(list->getMorphRatio(), 2.0f / 3.0f);
    // Far behind the terrain's -z edge, looking along +z over its middle: everything is visible.
    const vxgl::S_CAMERA camera = lookAt(Vector3(128, 300, -2000), Vector3(128, 0, 128));
    ASSERT_TRUE(terrain->cull(list, camera, Matrix4::identity(), 0.0f));
    EXPECT_EQ(list->getCount(), 16u) << "tolerance 0 opens every node: all leaves";
    // The camera looks along +z with no x component, and a zero component counts as the positive
    // side, hence quadrant 0.
    EXPECT_EQ(list->getQuadrant(), 0u);
    for (uint32_t i = 0; i < list->getCount(); ++i)
        EXPECT_EQ(list->entryNode(i)->childCount(), 0u);
    // Front to back: the near distances never fall by more than a leaf's depth.
    for (uint32_t i = 1; i < list->getCount(); ++i)
        EXPECT_GE(list->entryNear(i) + 64.0f, list->entryNear(i - 1)) << i;

    // This tolerance turns the root threshold into -FLT_MAX. No distance lies below that, so not
    // even the root is opened and it is added itself.
    ASSERT_TRUE(terrain->cull(list, camera, Matrix4::identity(), FLT_MAX));
    ASSERT_EQ(list->getCount(), 1u) << "the largest tolerance adds the root alone";
    EXPECT_EQ(list->entryNode(0), terrain->getRoot());
    EXPECT_FLOAT_EQ(list->getRootThreshold(), -FLT_MAX);

    // A list of three keeps the first three of the full walk.
    ASSERT_TRUE(terrain->cull(list, camera, Matrix4::identity(), 0.0f));
    // Kept as a copy of the full walk, since the list held just the root after the previous
    // tolerance and will be culled again below.
    const std::vector<int32_t> all = chunksOf(*list);
    // Three slots for sixteen visible leaves. Running out of room is not a failure: the cull still
    // returns true, and the entries that fit are the first ones of the front-to-back walk, so the
    // far leaves are the ones dropped.
    vxgl::CTerrainDisplayList* shortList = vxgl::createTerrainDisplayList(3, &m_allocator);
    ASSERT_NE(shortList, nullptr);
    ASSERT_TRUE(terrain->cull(shortList, camera, Matrix4::identity(), 0.0f));
    EXPECT_EQ(chunksOf(*shortList), std::vector<int32_t>(all.begin(), all.begin() + 3));

    // Looking away from the terrain: nothing passes the frustum.
    ASSERT_TRUE(terrain->cull(list, lookAt(Vector3(128, 300, -2000), Vector3(128, 300, -4000)), Matrix4::identity(), 0.0f));
    // Seeing nothing counts as success with an empty list. A false return is kept for calls that
    // cannot be carried out, such as the null list below.
    EXPECT_EQ(list->getCount(), 0u);
    EXPECT_FALSE(terrain->cull(nullptr, camera, Matrix4::identity(), 0.0f));
    // List entries point at the terrain's own nodes, as the comparison with getRoot() shows, so
    // the lists are released before the terrain.
    shortList->release();
    list->release();
    terrain->release();
}

// Looking straight down leaves no horizontal component to measure distances along. The cull must
// then fall back to a zero direction rather than normalise a zero vector.
TEST_F(TerrainCullTest, AStraightDownCameraHasNoGroundDirection) {
    vxgl::CTerrain* terrain = grid(2);
    ASSERT_NE(terrain, nullptr);
    vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(4, &m_allocator);
    ASSERT_NE(list, nullptr);
    // Eye and target share x = 64 and z = 64, so lookAt takes its +z up branch. The tolerance of 1
    // keeps the threshold finite and positive, unlike the 0 used in most other tests.
    ASSERT_TRUE(terrain->cull(list, lookAt(Vector3(64, 5000, 64), Vector3(64, 0, 64)), Matrix4::identity(), 1.0f));
    EXPECT_EQ(list->getQuadrant(), 0u);
    EXPECT_EQ(list->getDirection()[0], 0.0f);
    EXPECT_EQ(list->getDirection()[2], 0.0f);
    ASSERT_EQ(list->getCount(), 4u) << "a positive threshold opens every node at distance 0";
    // Distances are taken along the ground direction. With that direction zero, near and far
    // collapse to 0 for each leaf, whatever the height of 5000.
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list->entryNear(i), 0.0f);
        EXPECT_EQ(list->entryFar(i), 0.0f);
    }
    list->release();
    terrain->release();
}

// Checks that the walk starts with the child nearest the camera. In each row the first chunk is
// the one on the camera's corner and the last is the one diagonally opposite.
TEST_F(TerrainCullTest, TheQuadrantOrdersTheChildren) {
    vxgl::CTerrain* terrain = grid(2);
    ASSERT_NE(terrain, nullptr);
    vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(4, &m_allocator);
    ASSERT_NE(list, nullptr);
    // Children 0..3 are the chunks 1..4 at (-x,-z), (+x,-z), (-x,+z), (+x,+z) of the centre.
    const struct {
        Vector3 eye;
        // Bit 0 is set when the camera looks towards -x and bit 1 when it looks towards -z. From
        // (2000, -2000) to (64, 64) the view goes -x and +z, which gives 1.
        uint32_t quadrant;
        // The expected chunks, front to back. For quadrant 1 the nearest corner is (+x,-z), chunk
        // 2, and the farthest is (-x,+z), chunk 3.
        std::vector<int32_t> order;
    } cases[] = {
        {Vector3(-2000, 300, -2000), 0, {1, 2, 3, 4}},
        {Vector3(2000, 300, -2000), 1, {2, 4, 1, 3}},
        {Vector3(-2000, 300, 2000), 2, {3, 1, 4, 2}},
        {Vector3(2000, 300, 2000), 3, {4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        // The target is the centre of the 128-unit terrain, so the four eyes differ in their
        // viewing diagonal alone. Tolerance 0 opens the root and leaves its four children to be
        // ordered.
        ASSERT_TRUE(terrain->cull(list, lookAt(c.eye, Vector3(64, 0, 64)), Matrix4::identity(), 0.0f));
        EXPECT_EQ(list->getQuadrant(), c.quadrant);
        EXPECT_EQ(chunksOf(*list), c.order) << "quadrant " << c.quadrant;
    }
    list->release();
    terrain->release();
}

// Calls the static range function on a hand-made chunk, so no file or terrain is involved. The
// returned ranges are half open: first 11 and last 12 mean the single batch 11.
TEST_F(TerrainCullTest, BatchRangesPerPassKind) {
    vxgl::S_TERRAIN_CHUNK chunk{};
    // Bounds are offsets from firstBatch. This chunk runs from 10 to 10 + 9 = 19, with cuts at 12,
    // 14 and 16. Batch 10 serves the shadow map and depth passes, 11 the pre-render pass, 12 to 15
    // the full detail and 16 to 18 the reduced detail.
    chunk.firstBatch = 10;
    chunk.endBound = 9;
    chunk.split[0] = 2;
    chunk.split[1] = 4;
    chunk.split[2] = 6;
    const struct {
        // In this table 0x01 lets the pre-render batch through, 0x02 the full-detail batches and
        // 0x04 the reduced ones. The shadow, depth and cover rows get their range with no flag
        // set.
        uint8_t flags;
        int32_t kind;
        // The values 1 to 3 are those morphRangeOf returns: 1 before the morph start, 2 across it,
        // 3 beyond the switch. For 1 the main pass draws 12 to 13, for 2 the morph pass draws 14
        // to 15. The main rows with 0 ignore that split.
        uint32_t morph;
        uint32_t first, last;
    } cases[] = {
        {0x01, vxgl::TERRAIN_PASS_PRE_RENDER, 0, 11, 12},
        {0x00, vxgl::TERRAIN_PASS_PRE_RENDER, 0, 0, 0},
        {0x00, vxgl::TERRAIN_PASS_SHADOW_MAP, 0, 10, 11},
        {0x00, vxgl::TERRAIN_PASS_DEPTH_PREPASS, 0, 10, 11},
        {0x00, vxgl::TERRAIN_PASS_COVER_MAIN, 0, 11, 19},
        {0x02, vxgl::TERRAIN_PASS_MAIN, 0, 12, 16},
        {0x04, vxgl::TERRAIN_PASS_MAIN, 0, 16, 19},
        {0x00, vxgl::TERRAIN_PASS_MAIN, 0, 0, 0},
        {0x06, vxgl::TERRAIN_PASS_MAIN, 1, 12, 14},
        {0x06, vxgl::TERRAIN_PASS_MORPH, 2, 14, 16},
        {0x06, vxgl::TERRAIN_PASS_MORPH, 3, 16, 19},
        {0x02, vxgl::TERRAIN_PASS_MORPH, 3, 0, 0},
        {0x07, 9, 0, 0, 0},
    };
    for (const auto& c : cases) {
        chunk.flags = c.flags;
        // Seeded with a value no row expects, so a call that left the outputs untouched would
        // fail. Refused cases must write 0 and 0, including the unknown kind 9 with all three
        // flags set.
        uint32_t first = 99, last = 99;
        // The return value says whether the range holds a batch, so a caller can skip empty ranges
        // without comparing the bounds.
        EXPECT_EQ(vxgl::CTerrain::batchRange(chunk, c.kind, c.morph, &first, &last), c.last > c.first);
        EXPECT_EQ(first, c.first) << "flags " << int(c.flags) << " kind " << c.kind << " morph " << c.morph;
        EXPECT_EQ(last, c.last) << "flags " << int(c.flags) << " kind " << c.kind << " morph " << c.morph;
    }
}

// The field leaves its pre-render pass out when no chunk of the list would draw a pre-render
// batch: one chunk with the batches in view is enough, none (or an empty list) is not.
TEST_F(TerrainCullTest, AListPreRendersWhenOneOfItsChunksHasPreRenderBatches) {
    const vxgl::S_CAMERA everything = lookAt(Vector3(128, 300, -2000), Vector3(128, 0, 128));
    const vxgl::S_CAMERA away = lookAt(Vector3(128, 300, -2000), Vector3(128, 300, -4000));
    const struct {
        const char* name;
        int32_t keptChunk; // the one chunk that keeps its pre-render batches; -1 none
        bool lookAway;
        bool preRenders;
    } cases[] = {
        {"one chunk of sixteen pre-renders", 9, false, true},
        {"no chunk pre-renders", -1, false, false},
        {"the chunk is out of view", 9, true, false},
    };
    for (const auto& c : cases) {
        // Built anew for each case, because the loop below clears flags in it.
        TerrainDesc desc = terrainfile::gridTerrain(4);
        // For keptChunk -1 no index matches, so each chunk loses the flag. Otherwise one chunk
        // keeps it; 9 is a leaf, so tolerance 0 puts it in the list when it is in view.
        for (size_t i = 0; i < desc.chunks.size(); ++i)
            if (int32_t(i) != c.keptChunk)
                desc.chunks[i].flags &= uint8_t(~vxgl::S_TERRAIN_CHUNK::kPreRenderBatches);
        vxgl::CTerrain* terrain = load(terrainfile::writeTerrainFile(desc));
        ASSERT_NE(terrain, nullptr) << c.name;
        vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(terrain->getLeafCount(), &m_allocator);
        ASSERT_NE(list, nullptr);
        // Asked before the first cull, when the list has no entries yet. The terrain does own a
        // flagged chunk in two of the cases, so the answer has to come from the list.
        EXPECT_FALSE(terrain->preRendersAny(list)) << c.name << ": an empty list";
        ASSERT_TRUE(terrain->cull(list, c.lookAway ? away : everything, Matrix4::identity(), 0.0f));
        EXPECT_EQ(list->getCount(), c.lookAway ? 0u : 16u) << c.name;
        // In the look-away case the flagged chunk exists but was not listed, so the pass can be
        // left out.
        EXPECT_EQ(terrain->preRendersAny(list), c.preRenders) << c.name;
        EXPECT_FALSE(terrain->preRendersAny(nullptr));
        list->release();
        terrain->release();
    }
}

// Follows the level of detail numbers from the tolerance to the morph plane. One 64-unit leaf
// keeps the arithmetic to a single level.
TEST_F(TerrainCullTest, MorphingStartsAtFiveSixthsOfTheSwitchDistance) {
    vxgl::CTerrain* terrain = grid(1);
    ASSERT_NE(terrain, nullptr);
    vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(1, &m_allocator);
    ASSERT_NE(list, nullptr);
    // Looking along +x from x = -1000: d = 1000 at the origin's plane.
    const vxgl::S_CAMERA camera = lookAt(Vector3(-1000, 10, 32), Vector3(0, 10, 32), 1.0f);
    ASSERT_TRUE(terrain->cull(list, camera, Matrix4::identity(), 0.5f));
    // With a fov of 1 and a tolerance of 0.5 this is 64 / tan(0.5), about 117.15. A smaller
    // tolerance gives a larger threshold, so nodes open from farther away.
    const float root = list->getRootThreshold();
    EXPECT_FLOAT_EQ(root, 64.0f / (std::tan(0.5f) * 2.0f * 0.5f)) << "one level: 2^0 x base size";
    // Twice the root threshold, about 234.3. The morph start m below is then about 195.25, which
    // leaves a span of about 39 units to blend over.
    const float e = 2.0f * root;  // level 0
    const float m = e * 5.0f / 6.0f;
    float plane[4];
    EXPECT_EQ(vxgl::CTerrain::morphRangeOf(list, e, e + 10.0f, 0, plane), 3u) << "wholly beyond: reduced";
    EXPECT_EQ(vxgl::CTerrain::morphRangeOf(list, 0.0f, m - 1.0f, 0, plane), 1u) << "before the morph start";
    EXPECT_EQ(vxgl::CTerrain::morphRangeOf(list, m - 1.0f, m + 1.0f, 0, plane), 2u) << "straddling it";
    // The plane is 0 at distance m and 1 at e along the view direction.
    const Vector4& direction = list->getDirection();
    EXPECT_NEAR(direction[0], 1.0f, 1e-5f);
    // Undoes distance = direction[0] * x + direction[3] to find the world x at a given distance,
    // then evaluates the plane there. The y and z terms can be left out because the camera looks
    // along +x. At distance m, x is about -1000 + 195.25 = -804.75.
    auto evaluate = [&](float distance) {
        const float x = (distance - direction[3]) / direction[0];
        return plane[0] * x + plane[3];
    };
    EXPECT_NEAR(evaluate(m), 0.0f, 1e-4f);
    EXPECT_NEAR(evaluate(e), 1.0f, 1e-4f);
    // A ratio of 1 moves the morph start onto the switch distance. The slope would be one over a
    // span of zero, so the function must give a zero plane instead of dividing.
    list->setMorphRatio(1.0f);
    vxgl::CTerrain::morphRangeOf(list, 0.0f, 0.0f, 0, plane);
    EXPECT_EQ(plane[0], 0.0f) << "no span left: a zero plane";
    // Values above 1 would put the morph start behind the switch, so the setter clamps them.
    list->setMorphRatio(3.0f);
    EXPECT_EQ(list->getMorphRatio(), 1.0f);
    list->release();
    terrain->release();
}

// A filter that accepts boxes whose world centre x is below a limit, with a mask per box.
class SideFilter final : public vxgl::ITerrainCullFilter {
public:
    // The default lies far beyond the test terrains, so a new filter accepts every box they have
    // until a test lowers it.
    float limit = 1e9f;
    uint32_t mask = 1;
    // Grows over all the culls the filter is used in and is never cleared, so its size is
    // meaningful only right after the first one. The pointers belong to the terrain.
    std::vector<const vxgl::S_TERRAIN_NODE*> added;
    // Zero rejects the box. For a cascade cull the bits of the answer pick the lists, bit 0 for
    // the first one.
    uint32_t test(const vxgl::S_TERRAIN_BOX& box) override { return box.center[0] < limit ? mask : 0; }
    void leafAdded(const vxgl::S_TERRAIN_NODE* node) override { added.push_back(node); }
};

// Runs both filtered culls from one source list on a terrain moved by 1000 in x, which tells
// world-space boxes apart from local ones.
TEST_F(TerrainCullTest, FilteredAndCascadeCullsUseTheFilter) {
    vxgl::CTerrain* terrain = grid(2);
    ASSERT_NE(terrain, nullptr);
    vxgl::CTerrainDisplayList* source = vxgl::createTerrainDisplayList(4, &m_allocator);
    vxgl::CTerrainDisplayList* lists[7] = {};
    for (auto& list : lists)
        list = vxgl::createTerrainDisplayList(4, &m_allocator);
    Matrix4 moved;
    Matrix4::makeTranslation(&moved, Vector3(1000, 0, 0));
    // The source is culled with the tolerance that adds the root alone. The leaves found further
    // down therefore do not come from its entries; the source supplies the view and the world
    // transform.
    ASSERT_TRUE(terrain->cull(source, lookAt(Vector3(500, 300, -2000), Vector3(1064, 0, 64)), moved, FLT_MAX));
    EXPECT_EQ(source->getFlags(), vxgl::CTerrainDisplayList::kWorldTransformed);

    SideFilter filter;
    filter.limit = 1070.0f;  // world x: the root and the left column of leaves
    // Root centre 1064 and left leaves at 1032 pass the limit of 1070, the right leaves at 1096 do
    // not. Unlike in cull, FLT_MAX does not stop at the root here.
    ASSERT_TRUE(terrain->cullFiltered(source, lists[0], &filter, FLT_MAX));
    EXPECT_EQ(chunksOf(*lists[0]), (std::vector<int32_t>{1, 3})) << "branches open, leaves are added";
    // The callback fires for the two added leaves and not for the opened root.
    EXPECT_EQ(filter.added.size(), 2u);
    EXPECT_EQ(lists[0]->getQuadrant(), source->getQuadrant());
    vxgl::S_TERRAIN_BOX boxes[3];
    // Room for three boxes with one already counted, so slot 0 is left alone and the two leaves
    // fill slots 1 and 2.
    vxgl::S_TERRAIN_BOX_COLLECTOR collector{boxes, 3, 1};
    terrain->collectBoxes(lists[0], &collector);
    ASSERT_EQ(collector.count, 3u) << "appended behind what the collector held";
    // Chunk 1 has its local centre at x = 32, moved by 1000. Chunk 3 lies one leaf further in z,
    // at 64 + 32 = 96. The axes hold half extents, 32 for a 64-unit leaf.
    EXPECT_FLOAT_EQ(boxes[1].center[0], 1032.0f) << "world space";
    EXPECT_FLOAT_EQ(boxes[2].center[2], 96.0f);
    EXPECT_FLOAT_EQ(boxes[1].axes[0][0], 32.0f);

    // Cascades: the answer must carry each list's bit.
    filter.limit = 1e9f;
    // Binary 101: bit 1 is missing, so the middle list must stay empty although the limit now
    // accepts every box.
    filter.mask = 0x5;  // lists 0 and 2
    ASSERT_TRUE(terrain->cullCascades(source, lists, 3, &filter, 0.0f));
    EXPECT_EQ(lists[0]->getCount(), 4u);
    EXPECT_EQ(lists[1]->getCount(), 0u);
    EXPECT_EQ(lists[2]->getCount(), 4u);
    EXPECT_EQ(terrain->getStateFlags() & vxgl::CTerrain::kCascadeFiltering, 0u) << "only while filling";
    // The gap sits between two usable lists, so checking just the first entry would not be enough
    // to catch it.
    vxgl::CTerrainDisplayList* withGap[3] = {lists[3], nullptr, lists[4]};
    EXPECT_FALSE(terrain->cullCascades(source, withGap, 3, &filter, 0.0f)) << "a null list stops the cascades";
    // Bit 6 is set too, so the seventh list stays empty because of the limit of six and not
    // because the filter refused it. The call still returns true.
    filter.mask = 0xFF;
    ASSERT_TRUE(terrain->cullCascades(source, lists, 7, &filter, 0.0f));
    EXPECT_EQ(lists[5]->getCount(), 4u);
    EXPECT_EQ(lists[6]->getCount(), 0u) << "at most six lists";
    for (auto* list : lists)
        list->release();
    source->release();
    terrain->release();
}

// Reads the recorded command words back instead of rendering, so state binding and draw arguments
// can be checked exactly.
TEST_F(TerrainCullTest, DrawingAListRecordsChangedStreamsAndOneDrawPerBatch) {
    TerrainDesc desc = terrainfile::gridTerrain(2);
    // Each chunk owns five batches, so index 7 is 1 * 5 + 2. It mixes a patch batch in with the
    // strips.
    desc.batches[7].flags = vxgl::S_TERRAIN_BATCH::kPatches;  // chunk 1, batch 2
    vxgl::CBlendMapTerrain* terrain = loadBlendMap(desc);
    ASSERT_NE(terrain, nullptr);
    // Holds the two fixed words and the batch keys 0x2001 and 0x1001; batch key 0 resolves to
    // 0x10000000. setShader would refuse a shader that lacks one of the batch keys.
    auto* shader = makeShader({0x10000000, 0x2001, 0x1001, 0x30000000});
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(terrain->setShader(shader));
    vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(4, &m_allocator);
    ASSERT_NE(list, nullptr);
    // The untouched list draws nothing.
    const uint32_t* from = cursor();
    terrain->drawShadowMap(m_device, list);
    terrain->draw(m_device, list, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(commandsSince(from).empty());

    ASSERT_TRUE(terrain->cull(list, lookAt(Vector3(64, 300, -3000), Vector3(64, 0, 64), 1.5f), Matrix4::identity(), 0.0f));
    ASSERT_EQ(list->getCount(), 4u);
    from = cursor();
    terrain->draw(m_device, list, nullptr, nullptr, nullptr, nullptr);
    // Copied out of the recording so the names and the raw words below are taken from the same
    // span of commands.
    const std::vector<uint32_t> words(from, cursor());
    const std::vector<std::string> names = shadertest::commandNames(words);
    auto count = [&](const std::string& name) { return std::count(names.begin(), names.end(), name); };
    EXPECT_EQ(count("VERTEX_DECLARATION"), 1) << "bound once for the whole list";
    EXPECT_EQ(count("INDEX_STREAM"), 1);
    EXPECT_EQ(count("VERTEX_STREAM"), 4) << "one chunk offset per entry";
    // Every entry of the first list (near leaves) draws the full-detail halves or the morphing
    // range: the draws and their start indices come from the batches.
    std::vector<uint32_t> starts;
    std::set<uint32_t> topologies;
    // The bound keeps words[i + 1] and words[i + 2] readable, which a draw needs for its start
    // index and index count. The step is the size of each command, not one word.
    for (size_t i = 0; i + 2 < words.size();) {
        // The low half of a command's first word is its code, and for a draw the high half is the
        // topology.
        const uint32_t command = words[i] & 0xFFFF;
        if (command == vxgl::DLCMD_DRAW_INDEXED) {
            topologies.insert(words[i] >> 16);
            starts.push_back(words[i + 1]);
            EXPECT_EQ(words[i + 2], 4u) << "the batch's index count";
        }
        const uint64_t size = vxgl::getDisplayListCommandSize(words.data() + i, words.data() + words.size());
        // A size of zero would leave i where it is and loop for ever, so the test must stop here.
        ASSERT_NE(size, 0u);
        i += size_t(size);
    }
    ASSERT_FALSE(starts.empty());
    // Each batch has 4 indices and each chunk 5 * 4 = 20, so a start is 20 * chunk + 4 * batch.
    // Batch 3 of chunk 2 starts at 40 + 12 = 52.
    for (uint32_t start : starts)
        EXPECT_EQ(start % 4, 0u) << "batch first index + chunk first index";
    EXPECT_TRUE(topologies.count(vxgl::kTerrainTopologyStrip) == 1);
    list->release();
    terrain->release();
    shader->release();
}

} // namespace terrain_cull_test

namespace terrain_cull_test {

// The pass changes device, terrain and shader state while it draws, and later passes rely on
// finding it as they left it. Both settings of the colour write flag have to restore the same
// things.
TEST_F(TerrainCullTest, TheDepthPrepassRestoresWhatItChanged) {
    vxgl::CBlendMapTerrain* terrain = loadBlendMap(terrainfile::gridTerrain(2));
    ASSERT_NE(terrain, nullptr);
    auto* shader = makeShader({0x10000000, 0x2001, 0x1001, 0x30000000});
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(terrain->setShader(shader));
    vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(4, &m_allocator);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(terrain->cull(list, lookAt(Vector3(64, 300, -3000), Vector3(64, 0, 64), 1.5f), Matrix4::identity(), 0.0f));
    // A reference, not a copy, so the checks in the loop see the state after each pass.
    const auto& cache = m_device->getRecordCache();
    for (bool colourWritesOff : {false, true}) {
        // Red and blue on, green and alpha off gives 0x1 + 0x4 = 0x5. A mixed mask shows a true
        // restore, since writing back all or none of the channels would not match.
        m_device->setColorWriteMask(0, true, false, true, false);
        m_device->setBlendEnable(0, true);
        m_device->setAlphaTestEnable(true);
        m_device->setDepthWriteEnable(true);
        // Read before the pass and compared exactly afterwards, so the old value must be put back
        // as it was and not computed again.
        const float bias = terrain->getDepthBias();
        terrain->preRenderWithDepthPrepass(m_device, list, colourWritesOff);
        EXPECT_EQ(cache.writeMask[0], 0x5) << "the mask put back";
        EXPECT_TRUE(cache.blendEnable[0]);
        EXPECT_TRUE(cache.alphaTest);
        EXPECT_TRUE(cache.depthWrite);
        EXPECT_EQ(terrain->getDepthBias(), bias);
        // -1 means that no state is forced. A leftover value would carry over into whatever is
        // drawn next with this shader.
        EXPECT_EQ(shader->getForcedState(), -1) << "the forced depth state is cleared";
        // The manager must point at the fixture's own table again, not at one used during the
        // pass.
        EXPECT_EQ(m_manager->getStateTable(), &m_table);
    }
    list->release();
    terrain->release();
    shader->release();
}

} // namespace terrain_cull_test
