// The hierarchy builder (leaves, adaptive splits, flat boxes, the image layout, refused input), the
// wall meshes along a walkable area's border, and the field path map's loading and queries over
// path data files from the path data writer.
#include "HeapTestSupport.h"
#include "PackArchiveTestSupport.h"

#include "ambrix/field/BvhMeshBuilder.h"
#include "ambrix/field/FieldPathMap.h"

#include "PathDataWriter.h"

#include <cstring>

#include <algorithm>
#include <numeric>
#include <random>

using namespace ambrix;

namespace {

// A strip or grid of unit squares, one layer, ground at height layerHeight[layer] + x. Areas are
// given per square.
class GridPathMap : public vxgl::PathMap {
public:
    // Squares are numbered row by row along x, and squareArea gives an index into areas for each
    // of them. It needs width * depth entries, because areaIndex reads it without a range check.
    GridPathMap(int32_t width, int32_t depth, std::vector<vxgl::S_PATH_AREA> areas, std::vector<int32_t> squareArea)
        : m_width(width), m_depth(depth), m_areas(std::move(areas)), m_squareArea(std::move(squareArea)) {}

    // One entry per layer: layerCount is this vector's size, so adding an entry adds a floor with
    // the same squares at another height.
    std::vector<float> layerHeight = {0.0f};
    float parameter = 0.0f;
    vxgl::PathHeightCallback callback = nullptr;

    // Answers the polygon number, or -1 with *height left untouched when the point is off the grid
    // or the layer does not exist. The ground rises by one per unit of x, so x = 2.5 on a layer of
    // height 10 gives 12.5. The stored callback is not consulted here.
    int32_t heightAt(float x, float z, int32_t layer, float* height) override {
        const int32_t polygon = polygonAt(x, z, layer);
        if (polygon < 0)
            return -1;
        *height = layerHeight[size_t(layer)] + x;
        return polygon;
    }
    int32_t polygonAt(float x, float z, int32_t layer) override {
        // The far edges count as inside, so x == m_width is still on the map. Negative values are
        // turned away before the casts below, which would otherwise truncate -0.5 to square 0.
        if (layer < 0 || layer >= layerCount() || x < 0 || z < 0 || x > float(m_width) || z > float(m_depth))
            return -1;
        // Brings a point exactly on the far edge back into the last square: with width 3, x = 3.0
        // casts to 3 and is lowered to 2.
        const int32_t cx = std::min(int32_t(x), m_width - 1);
        const int32_t cz = std::min(int32_t(z), m_depth - 1);
        return cz * m_width + cx;
    }
    int32_t pointLookup(float x, float z, int32_t layer) override { return polygonAt(x, z, layer); }
    int32_t layerCount() override { return int32_t(layerHeight.size()); }
    int32_t polygonCount(int32_t) override { return m_width * m_depth; }
    int32_t wholeMapCount(int32_t) override { return m_width * m_depth; }
    int32_t vertexCount(int32_t, int32_t) override { return 4; }
    vxgl::S_PATH_POINT2 vertex(int32_t, int32_t polygon, int32_t index) override {
        const float x = float(polygon % m_width);
        const float z = float(polygon / m_width);
        // Corners run around the square so that edge i goes from corner i to the next one. The
        // steps in neighbour follow the same order: edge 0, from (0,0) to (1,0), is the side
        // facing z - 1. Changing one table without the other would put walls on the wrong sides.
        static constexpr float kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        return {x + kCorner[index][0], z + kCorner[index][1]};
    }
    int32_t neighbour(int32_t, int32_t polygon, int32_t edge) override {
        const int32_t x = polygon % m_width;
        const int32_t z = polygon / m_width;
        static constexpr int32_t kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const int32_t nx = x + kStep[edge][0];
        const int32_t nz = z + kStep[edge][1];
        // The coordinates are tested before they are folded into a number. With width 3, stepping
        // right from polygon 2 would otherwise give 3, which is a real polygon at the start of the
        // next row instead of a border.
        return nx < 0 || nz < 0 || nx >= m_width || nz >= m_depth ? -1 : nz * m_width + nx;
    }
    int32_t areaIndex(int32_t, int32_t polygon) override { return m_squareArea[size_t(polygon)]; }
    int32_t areaCount() override { return int32_t(m_areas.size()); }
    const vxgl::S_PATH_AREA* area(int32_t index) override {
        return index >= 0 && index < areaCount() ? &m_areas[size_t(index)] : nullptr;
    }
    void setHeightCallback(vxgl::PathHeightCallback c) override { callback = c; }
    void setParameter(float value) override { parameter = value; }
    int32_t segmentQuery(float x0, float, float, float, int32_t) override { return x0 < float(m_width) ? 1 : 0; }
    int32_t segmentQueryWithRecord(float, float, float, float, int32_t, void*) override { return 0; }
    // Reports a fixed point, half of the end coordinates, whatever the start and the layer are.
    int32_t segmentResult(float, float, float x1, float z1, float* x, float* z) override {
        *x = x1 / 2;
        *z = z1 / 2;
        return 1;
    }
    int32_t segmentResultInLayer(float, float, float, float, int32_t, float*, float*) override { return 0; }

private:
    int32_t m_width;
    int32_t m_depth;
    std::vector<vxgl::S_PATH_AREA> m_areas;
    std::vector<int32_t> m_squareArea;
};

// Gives the resource back through release() instead of delete. It takes the base class, so the
// same deleter serves a pointer to any resource type derived from it.
struct BvhDeleter {
    void operator()(vxgl::CResource* r) const {
        if (r != nullptr)
            r->release();
    }
};
using Bvh = std::unique_ptr<vxgl::CBvhResource, BvhDeleter>;

// The heaps are a member, so they exist before a test body starts and outlive the Bvh locals in
// it, which are released when the body ends. GoogleTest makes a new fixture for each test, so
// allocation counts do not carry over from one test to the next.
class BvhTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }
    vxgl::IMemoryAllocator* heap() { return getHeapByKind(HEAP_KIND_VXGL_SYSTEM); }

    // Triangles each on its own three vertices, at the given x positions, spanning dy and dz.
    Bvh strip(const std::vector<float>& xs, float dy, float dz) {
        // The buffers are members reused between calls, so they are emptied first. For x = 2 the
        // triangle is (2,0,0), (2.5,dy,0), (2,dy,dz): it spans half a unit in x, and passing zero
        // for dy and dz makes the whole mesh flat.
        m_vertices.clear();
        m_indices.clear();
        for (float x : xs) {
            const uint32_t k = uint32_t(m_vertices.size());
            m_vertices.push_back({x, 0, 0, 1});
            m_vertices.push_back({x + 0.5f, dy, 0, 1});
            m_vertices.push_back({x, dy, dz, 1});
            m_indices.insert(m_indices.end(), {k, k + 1, k + 2});
        }
        return Bvh(buildBvhMesh(heap(), m_vertices.data(), uint32_t(m_vertices.size()), m_indices.data(),
                                uint32_t(m_indices.size()), 8, true));
    }

    testsupport::SmallFrameworkHeaps m_heaps{{4 << 20, 1 << 20, 1 << 20, 1 << 19, 1 << 19, 1 << 19}};
    std::vector<S_MESH_VERTEX> m_vertices;
    std::vector<uint32_t> m_indices;
};

// Checks the image: ranges of children tile their parent's, every triangle is kept once, leaves of
// a splittable mesh hold at most eight triangles and every box holds its triangles' vertices.
void checkTree(const vxgl::CBvhResource& bvh, uint32_t triangleCount) {
    // The ASSERT checks below leave this helper only, not the calling test. They come first
    // because the loops further down rely on the offsets and counts they confirm.
    const vxgl::S_BVH_HEADER& h = bvh.header();
    ASSERT_EQ(h.magic, vxgl::S_BVH_HEADER::kMagic);
    ASSERT_EQ(h.version, 50u);
    ASSERT_EQ(h.nodeOffset, 48u);
    // The image is laid out as header, nodes, triangles, vertices. Header and node take 48 bytes
    // each, so a tree of 3 nodes has its triangles at 48 + 3 * 48 = 192. The vertices follow at a
    // multiple of 16 and, at 16 bytes each, run to the end of the image.
    ASSERT_EQ(h.triangleOffset, 48u + h.nodeCount * 48u);
    ASSERT_EQ(h.vertexOffset % 16, 0u);
    ASSERT_EQ(h.totalSize, h.vertexOffset + h.vertexCount * 16);
    ASSERT_EQ(h.triangleCount, triangleCount);
    const vxgl::S_BVH_NODE* nodes = bvh.nodes();
    EXPECT_EQ(nodes[0].firstTriangle, 0u);
    EXPECT_EQ(nodes[0].triangleCount, triangleCount);
    for (uint32_t n = 0; n < h.nodeCount; ++n) {
        const auto& node = nodes[n];
        // Inner nodes are tested as well as leaves: a node's range covers the triangles of the
        // whole subtree below it, so its box has to hold them too.
        for (uint32_t t = node.firstTriangle; t < node.firstTriangle + node.triangleCount; ++t) {
            for (int c = 0; c < 3; ++c) {
                // A triangle is three vertex indices and a vertex is four floats, of which the
                // first three are compared with the box.
                const float* v = bvh.vertices() + bvh.triangles()[t * 3 + c] * 4;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_LE(v[k], node.max[k]);
                    EXPECT_GE(v[k], node.min[k]);
                }
            }
        }
        // A leaf has no children to point at, and its distance field holds 0xFFFF instead of an
        // offset.
        if (node.childCount == 0) {
            EXPECT_EQ(node.childDistance, 0xFFFFu);
            continue;
        }
        // Children lie next to each other, childDistance nodes after their parent. The walk adds
        // up their ranges: for a parent with triangles 0 to 8 and children of 4 and 5, it goes 0,
        // 4, 9. A gap or an overlap fails at the child where it occurs, and a missing tail fails
        // at the final sum.
        uint32_t at = node.firstTriangle;
        for (uint32_t c = 0; c < node.childCount; ++c) {
            const auto& child = nodes[n + node.childDistance + c];
            EXPECT_EQ(child.firstTriangle, at) << "children's ranges are consecutive";
            at += child.triangleCount;
        }
        EXPECT_EQ(at, node.firstTriangle + node.triangleCount);
    }
}

} // namespace

// Eight is the most a leaf may hold, so the root stays a leaf and is the sole node.
TEST_F(BvhTest, EightTrianglesMakeOneLeaf) {
    Bvh bvh = strip({0, 1, 2, 3, 4, 5, 6, 7}, 1, 1);
    ASSERT_NE(bvh, nullptr);
    EXPECT_EQ(bvh->header().nodeCount, 1u);
    EXPECT_EQ(bvh->nodes()[0].childCount, 0u);
    checkTree(*bvh, 8);
}

// One triangle more than a leaf takes forces a split. The root is node 0 and its two leaves are
// nodes 1 and 2, hence the distance of 1. The test checks the sum of the two halves and leaves
// open which side gets the fifth triangle.
TEST_F(BvhTest, NineTrianglesAlongXSplitIntoTwoHalves) {
    Bvh bvh = strip({0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, 1);
    ASSERT_NE(bvh, nullptr);
    const vxgl::S_BVH_NODE& root = bvh->nodes()[0];
    EXPECT_EQ(root.childCount, 2u);
    EXPECT_EQ(root.childDistance, 1u);
    EXPECT_EQ(bvh->header().nodeCount, 3u);
    EXPECT_EQ(bvh->nodes()[1].triangleCount + bvh->nodes()[2].triangleCount, 9u);
    checkTree(*bvh, 9);
}

TEST_F(BvhTest, BoxesGrowByATenthOfAPercentWithAMinimumHalfExtent) {
    // The vertices reach from x = 0 to 1.5, so the box is centred on 0.75 and its width grows from
    // 1.5 to 1.5015. In Y there is no size to scale, so the minimum half extent of 0.01 applies
    // and gives a thickness of 0.02.
    Bvh bvh = strip({0, 1}, 0, 0); // flat in Y and Z
    ASSERT_NE(bvh, nullptr);
    const vxgl::S_BVH_NODE& root = bvh->nodes()[0];
    EXPECT_FLOAT_EQ(root.max[1] - root.min[1], 0.02f);
    EXPECT_FLOAT_EQ(root.max[0] - root.min[0], 1.5f * 1.001f);
    EXPECT_FLOAT_EQ((root.max[0] + root.min[0]) / 2, 0.75f) << "about the centre";
}

TEST_F(BvhTest, LargeRandomMeshKeepsEveryTriangleInOrderedRanges) {
    // The fixed seed makes the mesh the same on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
    // Small triangles scattered over a wide, low area, some sharing a vertex with the one before.
    std::vector<S_MESH_VERTEX> vertices;
    std::vector<uint32_t> indices;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    for (int t = 0; t < 6000; ++t) {
        // Where t % 7 is 1 the previous centre is kept, so that the triangle lies beside the one
        // whose vertex it shares.
        if (t % 7 != 1) {
            x = coordinate(random);
            y = coordinate(random) * 0.1f;
            z = coordinate(random);
        }
        const uint32_t k = uint32_t(vertices.size());
        for (int c = 0; c < 3; ++c)
            vertices.push_back({x + offset(random), y + offset(random), z + offset(random), 1});
        // k - 1 is the last vertex of the triangle before. For t = 1, k is 3 and the triangle
        // becomes 2, 4, 5, which leaves vertex 3 unused. The first such t is 1, so there is always
        // a vertex to go back to.
        const uint32_t shared = t % 7 == 1 ? k - 1 : k;
        indices.insert(indices.end(), {shared, k + 1, k + 2});
    }
    Bvh bvh(buildBvhMesh(heap(), vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size()),
                         8, true));
    ASSERT_NE(bvh, nullptr);
    checkTree(*bvh, 6000);
    // The builder may put triangles in another order, so both index lists are sorted before they
    // are compared. A dropped or doubled triangle would change the list.
    std::vector<uint32_t> kept(bvh->triangles(), bvh->triangles() + indices.size());
    std::sort(kept.begin(), kept.end());
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(kept, indices) << "the triangles are only reordered";
    for (uint32_t n = 0; n < bvh->header().nodeCount; ++n) {
        if (bvh->nodes()[n].childCount == 0) {
            EXPECT_LE(bvh->nodes()[n].triangleCount, kBvhLeafTriangles);
        }
    }
}

TEST_F(BvhTest, RefusesInputItCannotStore) {
    // One vertex over the limit, with indices that are in range, so the vertex count is the one
    // reason to refuse.
    std::vector<S_MESH_VERTEX> vertices(kBvhMaxVertices + 1, S_MESH_VERTEX{0, 0, 0, 1});
    const uint32_t indices[3] = {0, 1, 2};
    EXPECT_EQ(buildBvhMesh(heap(), vertices.data(), uint32_t(vertices.size()), indices, 3, 8, true), nullptr);
    // Index 7 exists in the vector, but the call passes a vertex count of 3, and the index has to
    // be checked against that count.
    const uint32_t outOfRange[3] = {0, 1, 7};
    EXPECT_EQ(buildBvhMesh(heap(), vertices.data(), 3, outOfRange, 3, 8, true), nullptr);
    // Two indices do not make a whole triangle.
    EXPECT_EQ(buildBvhMesh(heap(), vertices.data(), 3, indices, 2, 8, true), nullptr);
    // A refusal must also give back whatever the builder took on the way.
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0);
}

TEST_F(BvhTest, WallsStandOnTheBorderOfTheWalkableArea) {
    // Three squares in a row: walkable (wall height 250), walkable (600), not walkable.
    GridPathMap map(3, 1, {{2, 1, 250.0f}, {5, 1, 600.0f}, {2, 0, 0.0f}}, {0, 1, 2});
    // The array is not initialised. The loop below reads the slots without a mesh too, so the
    // builder has to write null into them.
    vxgl::CResource* meshes[kPathAreaCategoryCount];
    buildWallMeshes(meshes, map);
    for (int32_t c = 0; c < kPathAreaCategoryCount; ++c) {
        if (c != 2 && c != 5) {
            EXPECT_EQ(meshes[c], nullptr) << c;
        }
    }
    auto* low = static_cast<vxgl::CBvhResource*>(meshes[2]);
    auto* high = static_cast<vxgl::CBvhResource*>(meshes[5]);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // Each wall is two triangles. The first square has borders on three sides, 3 * 2 = 6, and its
    // fourth side touches another walkable square, which needs no wall even though the category
    // differs.
    EXPECT_EQ(low->header().triangleCount, 6u) << "three border edges, the shared edge has none";
    EXPECT_EQ(high->header().triangleCount, 6u) << "two border edges and the edge to the closed square";
    float lowTop = -1e9f;
    float lowBottom = 1e9f;
    for (uint32_t v = 0; v < low->header().vertexCount; ++v) {
        const float* p = low->vertices() + v * 4;
        // Subtracting x takes away the sloping ground, which leaves the vertex's height relative
        // to the ground below it.
        lowTop = std::max(lowTop, p[1] - p[0]); // ground is x
        lowBottom = std::min(lowBottom, p[1] - p[0]);
    }
    // The area asks for 250 and gets 400, while the 600 of the other area is above that default
    // and is kept. The walls also reach 150 below the ground.
    EXPECT_FLOAT_EQ(lowTop, 400.0f) << "at least the default height";
    EXPECT_FLOAT_EQ(lowBottom, -150.0f);
    float highTop = -1e9f;
    for (uint32_t v = 0; v < high->header().vertexCount; ++v)
        highTop = std::max(highTop, high->vertices()[v * 4 + 1] - high->vertices()[v * 4]);
    EXPECT_FLOAT_EQ(highTop, 600.0f);
    // These are raw pointers, and the next call writes over the array, so they have to be released
    // before it.
    low->release();
    high->release();

    GridPathMap inner(3, 3, {{1, 1, 0.0f}}, std::vector<int32_t>(9, 0));
    buildWallMeshes(meshes, inner);
    ASSERT_NE(meshes[1], nullptr);
    EXPECT_EQ(static_cast<vxgl::CBvhResource*>(meshes[1])->header().triangleCount, 24u)
        << "only the 12 outer edges; the middle square has none";
    meshes[1]->release();
}

TEST_F(BvhTest, TooManyWallsForOneMeshAreRefusedNotWrapped) {
    // Each square has a wall on its two long sides and the row has one at either end: 2 * 5500 + 2
    // = 11,002. The vertices still fit into 16 bits but the indices do not; cut to 16 bits, 66,012
    // would become 476.
    const int32_t length = 5500; // 11,002 walls: 44,008 vertices but 66,012 indices
    GridPathMap map(length, 1, {{0, 1, 0.0f}}, std::vector<int32_t>(size_t(length), 0));
    vxgl::CResource* meshes[kPathAreaCategoryCount];
    buildWallMeshes(meshes, map);
    for (vxgl::CResource* mesh : meshes)
        EXPECT_EQ(mesh, nullptr);
}

TEST_F(BvhTest, GroundMeshFansEveryPolygonFromItsCentre) {
    GridPathMap map(2, 2, {{0, 1, 0.0f}}, std::vector<int32_t>(4, 0));
    Bvh ground(buildGroundMesh(map, heap(), 0));
    ASSERT_NE(ground, nullptr);
    // Each square brings its four corners and a centre of its own, 4 * 5 = 20 vertices, with
    // nothing shared between neighbours. One triangle per side gives 4 * 4 = 16.
    EXPECT_EQ(ground->header().vertexCount, 20u);
    EXPECT_EQ(ground->header().triangleCount, 16u);
    checkTree(*ground, 16);
}

namespace {

// Answers that it has no height, so the path data's own ground is used.
bool groundCallback(float, float, int32_t, float*) { return false; }

// Answers 77 at any position, on or off the floors, a value the floors themselves never reach.
bool terrainCallback(float, float, int32_t, float* height) {
    *height = 77.0f;
    return true;
}

// Three floors of two unit squares (x 0..2, z 0..1); the ground at x + 0, x + 10 and x + 10; one
// area {category 0, walkable, wall height 0}; every cell's clearance 1.
std::vector<uint8_t> threeFloors() {
    nerithpath::PathDataInput input;
    input.gridSize = 1.0f;
    // Two floors share the same height on purpose: they show which layer wins a tie.
    for (float base : {0.0f, 10.0f, 10.0f}) {
        nerithpath::PathFloorInput floor = nerithpath::gridFloor(2, 1, 1.0f, 1.0f);
        // In the path data the third component is the height, while the queries take it from y of
        // a Vector3. The slope along x makes a height tell where it was sampled.
        for (auto& v : floor.vertices)
            v[2] = base + v[0];
        for (auto& cell : floor.cells)
            cell.attribute = 0;
        input.floors.push_back(floor);
    }
    const float wallHeight = 0.0f;
    uint32_t wallWord = 0;
    // The attribute records are made of 32-bit words, so the float goes in by its bits and not by
    // a numeric conversion.
    std::memcpy(&wallWord, &wallHeight, 4);
    input.attributeRecordSize = 3;
    input.attributeWords = {0, 1, wallWord};
    return nerithpath::buildPathData(input);
}

class FieldPathMapTest : public packtest::FileSystemTest {};

} // namespace

TEST_F(FieldPathMapTest, LoadsTheMapAndBuildsItsWalls) {
    // The file is written below Data/x64 and loaded as RES:, so the path after the prefix must
    // match the one after that directory.
    writeFile("Data/x64/Field/f01/f01.g1pf", threeFloors());
    FieldPathMap paths;
    ASSERT_TRUE(paths.load("RES:Field/f01/f01.g1pf", groundCallback));
    ASSERT_TRUE(paths.hasMap());
    ASSERT_NE(paths.getPathEngine(), nullptr);
    EXPECT_NE(paths.getWallMesh(0), nullptr);

    // At x = 0.5 the floors are at 0.5, 10.5 and 10.5. A height of 30 is above them all, 5 is
    // above the first alone, and -5 is below each of them, which gives layers 2, 0 and -1 in the
    // checks that follow.
    const Vector3 inside(0.5f, 30.0f, 0.5f);
    EXPECT_NEAR(paths.heightAt(inside, 1), 10.5f, 1e-4f);
    EXPECT_EQ(paths.layerAt(inside), 2) << "the later of two layers at the same height";
    EXPECT_EQ(paths.layerAt(Vector3(0.5f, 5.0f, 0.5f)), 0);
    EXPECT_EQ(paths.layerAt(Vector3(0.5f, -5.0f, 0.5f)), -1);
    EXPECT_TRUE(paths.isOnMap(inside, 0));
    EXPECT_FALSE(paths.isOnMap(Vector3(9.0f, 0.0f, 0.0f), 0));
    EXPECT_EQ(paths.polygonAt(Vector3(1.5f, 0.0f, 0.5f), 0), 1);
    EXPECT_EQ(paths.polygonAt(Vector3(1.5f, 0.0f, 0.5f), 2), 1) << "polygons are numbered per layer";
    EXPECT_NE(paths.areaRecord(0), nullptr);
    EXPECT_EQ(paths.areaRecord(0)->walkable, 1);
    EXPECT_EQ(paths.areaRecord(1), nullptr);
    // The 7 is a marker: the result brings x from the query but must leave the caller's y as it
    // was.
    Vector3 moved(0.0f, 7.0f, 0.0f);
    EXPECT_TRUE(paths.segmentResult(moved, inside, Vector3(1.5f, 0.0f, 0.5f)));
    EXPECT_FLOAT_EQ(moved.x(), 1.5f);
    EXPECT_FLOAT_EQ(moved.y(), 7.0f);
    EXPECT_FALSE(paths.segmentResult(moved, Vector3(5.0f, 0.0f, 5.0f), inside)) << "a start off the map";
    EXPECT_FALSE(paths.segmentQuery(Vector3(5.0f, 0.0f, 0.0f), inside, 0));
    EXPECT_TRUE(paths.segmentQuery(Vector3(1.5f, 0.0f, 0.5f), inside, 0));
    // The parameter is the walker radius: wider than the cells' clearance blocks the crossing.
    paths.setMapParameter(2.5f);
    EXPECT_FALSE(paths.segmentQuery(Vector3(1.5f, 0.0f, 0.5f), inside, 0));
    EXPECT_EQ(FieldPathMap().update(0.01f), 0.0f) << "no engine, no work";
    // Released by hand, so that the getters and the heap count can be checked while the object
    // still exists.
    paths.release();
    EXPECT_EQ(paths.getWallMesh(0), nullptr);
    EXPECT_EQ(paths.getPathEngine(), nullptr);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0) << "wall meshes released";
}

TEST_F(FieldPathMapTest, HeightCallbackAndBadFiles) {
    writeFile("Data/x64/Field/f02/f02.g1pf", threeFloors());
    FieldPathMap paths;
    ASSERT_TRUE(paths.load("RES:Field/f02/f02.g1pf", terrainCallback));
    EXPECT_FLOAT_EQ(paths.heightAt(Vector3(0.5f, 0.0f, 0.5f), 0), 77.0f) << "the ground callback answers first";
    // The callback would answer 77 here too, so -1 shows that a point off the floors gets no
    // height whatever the callback says.
    EXPECT_EQ(paths.heightAt(Vector3(5.0f, 0.0f, 0.5f), 0), -1.0f);

    // A file that is no path data opens but makes no map.
    writeFile("Data/x64/Field/f03/f03.g1pf", std::vector<uint8_t>(100, 7));
    // The return value tells whether the file was read, not whether it held a map; callers need
    // hasMap for that. The object still had the map of f02 before this call, and a failed load
    // must not leave it in place.
    EXPECT_TRUE(paths.load("RES:Field/f03/f03.g1pf", groundCallback));
    EXPECT_FALSE(paths.hasMap());
}

// Without a map the lookups answer "nothing here" with -1 or false, while the ground and segment
// checks answer true, so a missing file does not by itself block movement.
TEST_F(FieldPathMapTest, AMissingFileLeavesTheNoMapAnswers) {
    FieldPathMap paths;
    EXPECT_FALSE(paths.load("RES:Field/none/none.g1pf", groundCallback));
    const Vector3 p(0.5f, 0.0f, 0.5f);
    EXPECT_EQ(paths.heightAt(p, 0), -1.0f);
    EXPECT_FALSE(paths.isOnMap(p, 0));
    EXPECT_EQ(paths.polygonAt(p, 0), -1);
    EXPECT_EQ(paths.layerAt(p), -1);
    EXPECT_TRUE(paths.hasGroundAt(p, 0));
    EXPECT_TRUE(paths.segmentQuery(p, p, 0));
    Vector3 q = p;
    EXPECT_TRUE(paths.segmentResultInLayer(q, p, p, 0));
}
