// Tests of height-field files and queries: header checks (the 64-bit size check, cell counts and
// sizes refused), loading from streams and images, placement and scale, heights against an
// independent triangle reference, normals, the patch beyond the grid's edges and the cell queries.
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include "vxgl/collision/ContactFeatures.h"

#include "CollisionTestSupport.h"
#include "HeightFieldImageWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::HeightFieldGrid;

// Writes small grids of heights into file images, loads them as height fields from a counting
// heap, and compares the queries with values worked out by hand or from a cell's two triangles.
// Fields made through load() are kept by the fixture and released after the test, before the heap
// must be empty. A world position plus the field's offsets gives the position in the field's
// frame. Some queries answer with world heights and others with frame heights, and the expected
// values depend on which. Offsets start at 0, so the two agree until a test places the field.
class CollisionHeightField : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so tests do not release what load() gave them; doing so
    // would be one release too many.
    void TearDown() override {
        for (CHeightField* f : m_fields)
            f->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    CHeightField* load(const HeightFieldGrid& grid) {
        const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
        CHeightField* field = CHeightField::createFromImage(image.data(), image.size(), &m_heap);
        EXPECT_NE(field, nullptr);
        if (field != nullptr)
            m_fields.push_back(field);
        return field;
    }

    // A grid whose heights come from f(x, z) at the grid points.
    template <class F> static HeightFieldGrid gridOf(uint16_t cx, uint16_t cz, float cellSize, F f) {
        HeightFieldGrid grid;
        grid.cellsX = cx;
        grid.cellsZ = cz;
        grid.cellSize = cellSize;
        // Heights belong to grid points, one more than the cells in each direction, hence <=. x
        // runs fastest, so point (x, z) lands at x + z * (cx + 1); a grid of 2 x 2 cells gets 9
        // heights.
        for (int z = 0; z <= cz; ++z)
            for (int x = 0; x <= cx; ++x)
                grid.heights.push_back(f(x, z));
        return grid;
    }

    CountingHeap m_heap;
    std::vector<CHeightField*> m_fields;
};

std::vector<uint8_t> headerImage(uint16_t cx, uint16_t cz, float cellSize, uint32_t fileSize) {
    S_HEIGHT_FIELD_HEADER h{};
    h.magic = S_HEIGHT_FIELD_HEADER::kMagic;
    h.version = S_HEIGHT_FIELD_HEADER::kVersion;
    h.cellsX = cx;
    h.cellsZ = cz;
    h.cellSize = cellSize;
    h.fileSize = fileSize;
    h.maxHeight = 1.0f;
    // The zeroed bytes behind the header serve as samples. fileSize is both the size claimed and
    // the real length, and the minimum of 32 leaves room for the header whatever is claimed.
    std::vector<uint8_t> image(std::max<uint64_t>(fileSize, 32));
    std::memcpy(image.data(), &h, sizeof h);
    return image;
}

TEST_F(CollisionHeightField, FileHeaderChecks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool accepted;
    };
    // The size needed is 32 + 4 * (cellsX + 1) * (cellsZ + 1): 1 x 1 cell takes 48 bytes and 2 x 1
    // cells take 56. The grids with no cells along one axis get the 40 bytes this formula gives,
    // so only their cell count can refuse them.
    std::vector<Case> cases = {
        {"1 x 1 cell in 48 bytes", headerImage(1, 1, 1.0f, 48), true},
        {"48 bytes claiming 2 cells along x", headerImage(2, 1, 1.0f, 48), false},
        // (65536 * 65536 * 4 + 32) wraps to 32 in 32 bits.
        {"65535 x 65535 cells in 32 bytes", headerImage(65535, 65535, 1.0f, 32), false},
        {"no cells along x", headerImage(0, 1, 1.0f, 40), false},
        {"no cells along z", headerImage(1, 0, 1.0f, 40), false},
        {"cell size 0", headerImage(1, 1, 0.0f, 48), false},
        {"negative cell size", headerImage(1, 1, -1.0f, 48), false},
        {"NaN cell size", headerImage(1, 1, nan, 48), false},
        {"infinite cell size", headerImage(1, 1, inf, 48), false},
    };
    Case magic{"other magic", headerImage(1, 1, 1.0f, 48), false};
    magic.image[0] = 'X';
    cases.push_back(magic);
    Case version{"other version", headerImage(1, 1, 1.0f, 48), false};
    version.image[4] = '2';
    cases.push_back(version);
    for (const Case& c : cases) {
        // The image, the bare header and the stream are all judged for each case and must agree.
        // These fields do not go through load(), so the loop releases them itself.
        CHeightField* field = CHeightField::createFromImage(c.image.data(), c.image.size(), &m_heap);
        EXPECT_EQ(field != nullptr, c.accepted) << c.what;
        S_HEIGHT_FIELD_HEADER header;
        std::memcpy(&header, c.image.data(), sizeof header);
        EXPECT_EQ(CHeightField::isValidHeader(header), c.accepted) << c.what;
        CByteArrayInputStream stream;
        stream.setBuffer(c.image.data(), 0, c.image.size());
        CHeightField* streamed = CHeightField::create(stream, &m_heap);
        EXPECT_EQ(streamed != nullptr, c.accepted) << c.what;
        for (CHeightField* f : {field, streamed})
            if (f != nullptr)
                f->release();
    }
    EXPECT_EQ(m_heap.blocks, 0);
}

TEST_F(CollisionHeightField, ShortImagesAndStreamsLeaveNothingBehind) {
    const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(gridOf(2, 2, 1.0f, [](int x, int z) {
        return float(x + z);
    }));
    ASSERT_EQ(image.size(), 32u + 9 * 4);
    // The image's real length counts, not the size its header claims.
    EXPECT_EQ(CHeightField::createFromImage(image.data(), image.size() - 1, &m_heap), nullptr);
    EXPECT_EQ(CHeightField::createFromImage(image.data(), 31, &m_heap), nullptr);
    CByteArrayInputStream stream;
    // The header is whole and only the last sample is missing, so the shortage shows while the
    // samples are read. Any block taken by then must be given back.
    stream.setBuffer(image.data(), 0, image.size() - 4);
    EXPECT_EQ(CHeightField::create(stream, &m_heap), nullptr);
    EXPECT_EQ(m_heap.blocks, 0);
    m_heap.refuse = true;
    EXPECT_EQ(CHeightField::createFromImage(image.data(), image.size(), &m_heap), nullptr);
    m_heap.refuse = false;

    stream.setBuffer(image.data(), 0, image.size());
    CHeightField* field = CHeightField::create(stream, &m_heap);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getRefCount(), 1);
    EXPECT_EQ(m_heap.lastCategory, 28);
    // Comparing the whole image from the header's address also shows that the samples follow the
    // header directly in memory, in the same form as in the file.
    EXPECT_EQ(std::memcmp(&field->getHeader(), image.data(), image.size()), 0);
    field->release();
}

TEST_F(CollisionHeightField, PlacementAndScale) {
    // 4 x 4 cells of size 2, heights 0 to 8.
    CHeightField* field = load(gridOf(4, 4, 2.0f, [](int x, int z) { return float(x + z); }));
    ASSERT_NE(field, nullptr);
    S_COLL_HEIGHT_FIELD shape;
    initHeightFieldShape(shape, field);
    CollVector centre;
    getHeightFieldCentre(centre, shape);
    expectNear(centre, CollVector(4, 4, 4, 1));

    setHeightFieldPosition(shape, CollVector(10, 5, 20, 1));
    // Each offset is the old centre minus the new position: 4 - 10 = -6, 4 - 5 = -1 and 4 - 20 =
    // -16. The field holds the offsets and the shape keeps a copy, which has to follow.
    EXPECT_FLOAT_EQ(field->getOffsetX(), -6.0f);
    EXPECT_FLOAT_EQ(field->getOffsetY(), -1.0f);
    EXPECT_FLOAT_EQ(field->getOffsetZ(), -16.0f);
    EXPECT_FLOAT_EQ(shape.offsetX, -6.0f);
    getHeightFieldCentre(centre, shape);
    expectNear(centre, CollVector(10, 5, 20, 1));
    S_COLL_BOUNDS bounds;
    getHeightFieldBounds(shape, bounds);
    expectNear(bounds.max, CollVector(14, 9, 24, 0));
    expectNear(bounds.min, CollVector(6, 1, 16, 0));

    // A field has one cell size for both axes, and it takes the x factor: 2 * 2 = 4, so width and
    // depth both become 16. The offsets are scaled axis by axis: -6 * 2 = -12, -1 * 1 = -1 and -16
    // * 3 = -48.
    multiplyHeightFieldScale(shape, CollVector(2, 1, 3, 0));
    EXPECT_FLOAT_EQ(field->getCellSize(), 4.0f);
    EXPECT_FLOAT_EQ(field->getWidth(), 16.0f);
    EXPECT_FLOAT_EQ(field->getDepth(), 16.0f);
    EXPECT_FLOAT_EQ(field->getOffsetX(), -12.0f);
    EXPECT_FLOAT_EQ(field->getOffsetZ(), -48.0f);
    EXPECT_FLOAT_EQ(field->getOffsetY(), -1.0f);
    EXPECT_FLOAT_EQ(shape.width, 16.0f);
}

TEST_F(CollisionHeightField, SampleWordsAndFlatGrids) {
    HeightFieldGrid grid = gridOf(1, 1, 1.0f, [](int x, int z) { return x == 1 && z == 1 ? 3.0f : -1.0f; });
    grid.flags = {1};
    CHeightField* field = load(grid);
    ASSERT_NE(field, nullptr);
    // The upper 24 bits are the height as a fraction of the range and the low byte is the flag.
    // The range is -1 to 3, so the height 3 gives all ones and -1 gives 0. Flags belong to cells:
    // the single flag sits at point (0, 0), and the far point (1, 1) has none.
    EXPECT_EQ(getHeightFieldSample(*field, 1, 1), 0xFFFFFF00u);
    EXPECT_EQ(getHeightFieldSample(*field, 0, 0), 0x00000001u);
    EXPECT_EQ(getHeightFieldFlag(*field, 0, 0), 1u);
    EXPECT_FLOAT_EQ(getHeightFieldLocalHeight(*field, 1, 1), 3.0f);
    EXPECT_FLOAT_EQ(getHeightFieldLocalHeight(*field, 0, 0), -1.0f);

    // A flat grid stores fraction 0 everywhere (its range is 0): height minHeight, normal up.
    CHeightField* flat = load(gridOf(3, 3, 1.0f, [](int, int) { return 2.5f; }));
    ASSERT_NE(flat, nullptr);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(flat->getSamples()[i], 0u);
    for (float x : {-2.0f, 0.0f, 0.3f, 1.5f, 2.96f, 3.0f, 7.0f}) {
        CollVector n;
        EXPECT_FLOAT_EQ(getHeightFieldNormalAndHeight(*flat, n, x, 1.2f), 2.5f) << x;
        expectNear(n, CollVector(0, 1, 0, 0));
        EXPECT_FLOAT_EQ(getHeightFieldHeight(*flat, x, 1.2f), 2.5f);
    }
}

// Inside the triangle's xz shadow (edges included).
bool isInsideTriangleEdgesXZ(const S_COLL_TRIANGLE& t, float x, float z) {
    bool negative = false, positive = false;
    for (int i = 0; i < 3; ++i) {
        const CollVector& a = t.vertex[i];
        const CollVector& b = t.vertex[(i + 1) % 3];
        const float side = (b.x() - a.x()) * (z - a.z()) - (b.z() - a.z()) * (x - a.x());
        negative = negative || side < -1e-6f;
        positive = positive || side > 1e-6f;
    }
    // A point is outside only if it lies left of one edge and right of another, so the winding
    // does not matter. For corners (0, 0), (0, 1), (1, 0), the point (0.25, 0.25) gives -0.25,
    // -0.5, -0.25 and is inside; (1, 1) gives -1 and then 1, and is outside.
    return !(negative && positive);
}

// The height of the surface above (x, z) of the field's frame, from the two triangles of the cell
// intersected by a vertical line: an independent reference of the interpolation.
float referenceHeight(const CHeightField& field, float x, float z) {
    // A point on the far edge would give a column one past the last, so it is held back: with 6
    // cells of 1.5, x = 9 gives 6 and becomes 5. Negative coordinates must not be passed, as the
    // conversion is to unsigned.
    const uint32_t c = std::min<uint32_t>(uint32_t(x / field.getCellSize()), field.getCellsX() - 1);
    const uint32_t r = std::min<uint32_t>(uint32_t(z / field.getCellSize()), field.getCellsZ() - 1);
    S_COLL_TRIANGLE t[2];
    getHeightFieldCellTriangles(field, t, c, r);
    for (const S_COLL_TRIANGLE& tri : t) {
        const CollVector n = planeNormal(tri.plane);
        // Solves the plane equation for y. This needs n.y() other than 0, which holds because the
        // triangles of a height grid are never vertical.
        const float y = -(tri.plane.d + n.x() * x + n.z() * z) / n.y();
        if (isInsideTriangleEdgesXZ(tri, x, z))
            return y;
    }
    // NaN fails every EXPECT_NEAR, so a point that neither triangle covers shows up as a failure.
    return std::numeric_limits<float>::quiet_NaN();
}

TEST_F(CollisionHeightField, HeightsMatchTheTrianglesUnderThePoint) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> h(-3.0f, 5.0f);
    HeightFieldGrid grid = gridOf(6, 5, 1.5f, [&](int, int) { return h(random); });
    for (int i = 0; i < 30; ++i)
        grid.flags.push_back(uint8_t(random() & 1));
    CHeightField* field = load(grid);
    ASSERT_NE(field, nullptr);
    // Three different offsets, so that a mixed-up axis or sign shows. World is frame minus offset:
    // x = X + 2, z = Z - 1, and a frame height h lies at h - 4 in the world. That is why the
    // checks below expect reference from one query and reference - 4 from the others.
    field->setOffsets(-2.0f, 4.0f, 1.0f);
    std::uniform_real_distribution<float> px(0.01f, 8.99f), pz(0.01f, 7.49f);
    for (int i = 0; i < 500; ++i) {
        const float X = px(random), Z = pz(random); // field frame
        const float x = X + 2.0f, z = Z - 1.0f;     // world
        const float reference = referenceHeight(*field, X, Z);
        EXPECT_NEAR(getHeightFieldHeight(*field, x, z), reference, 2e-4f) << X << " " << Z;
        CollVector n;
        EXPECT_NEAR(getHeightFieldNormalAndHeight(*field, n, x, z), reference - 4.0f, 2e-4f);
        EXPECT_NEAR(length3(n), 1.0f, 1e-5f);
        EXPECT_GT(n.y(), 0.0f);
        S_COLL_TRIANGLE under;
        EXPECT_NEAR(getHeightFieldTriangleAndHeight(*field, under, x, z), reference - 4.0f, 2e-4f);
        // The triangle lies under the point in world coordinates.
        EXPECT_NEAR(planeDistance(under.plane, CollVector(x, reference - 4.0f, z, 1)), 0.0f, 2e-4f);
    }
    // Cell corners: every triangle touching a grid point agrees on its height.
    for (uint32_t gx = 1; gx < 6; ++gx)
        for (uint32_t gz = 1; gz < 5; ++gz)
            EXPECT_NEAR(getHeightFieldHeight(*field, gx * 1.5f + 2.0f, gz * 1.5f - 1.0f),
                        getHeightFieldLocalHeight(*field, gx, gz), 2e-4f);
}

TEST_F(CollisionHeightField, ContainsPointComparesWorldHeights) {
    CHeightField* field = load(gridOf(2, 2, 1.0f, [](int, int) { return 1.0f; }));
    ASSERT_NE(field, nullptr);
    S_COLL_HEIGHT_FIELD shape;
    initHeightFieldShape(shape, field);
    // The flat grid's centre is at height 1, so offsetY becomes 1 - 10 = -9. Along x and z the
    // centre already is at 1, and those offsets stay 0.
    setHeightFieldPosition(shape, CollVector(1, 10, 1, 1)); // surface at world y = 10
    EXPECT_TRUE(heightFieldContainsPoint(shape, CollVector(0.5f, 9.9f, 0.5f, 1)));
    EXPECT_TRUE(heightFieldContainsPoint(shape, CollVector(0.5f, 10.0f, 0.5f, 1)));
    EXPECT_FALSE(heightFieldContainsPoint(shape, CollVector(0.5f, 10.1f, 0.5f, 1)));
    // Compared with the frame height (1) this point would have been above the ground.
    EXPECT_TRUE(heightFieldContainsPoint(shape, CollVector(0.5f, 5.0f, 0.5f, 1)));
    EXPECT_FLOAT_EQ(getHeightFieldHeight(*field, 0.5f, 0.5f), 1.0f);
    CollVector n;
    EXPECT_FLOAT_EQ(getHeightFieldNormalAndHeight(*field, n, 0.5f, 0.5f), 10.0f);
}

TEST_F(CollisionHeightField, EdgesAndPointsOutsideTheGrid) {
    // Heights rise along x by 1 per grid point; the last column is at 2.
    CHeightField* field = load(gridOf(2, 2, 1.0f, [](int x, int) { return float(x); }));
    ASSERT_NE(field, nullptr);
    // At the far edge the patch takes the far side; the direct form wraps to the near side.
    CollVector n;
    EXPECT_FLOAT_EQ(getHeightFieldNormalAndHeight(*field, n, 2.0f, 0.5f), 2.0f);
    // The column is held to the last cell, 1, while the offset within the cell wraps to 0. The
    // answer is thus the height at x = 1, not at x = 2.
    EXPECT_FLOAT_EQ(getHeightFieldHeight(*field, 2.0f, 0.5f), 1.0f);
    // Beyond the grid both forms answer from the edge cell's heights: the patch sits at the point's
    // own cell, the direct form wraps the offset into the edge cell.
    EXPECT_FLOAT_EQ(getHeightFieldNormalAndHeight(*field, n, 3.5f, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(getHeightFieldHeight(*field, 3.5f, 0.5f), 1.5f);
    // The offset keeps its sign when it wraps: -0.25 in cell 0 carries the slope on below the
    // edge, where a wrap to 0.75 would have given 0.75.
    EXPECT_FLOAT_EQ(getHeightFieldHeight(*field, -0.25f, 0.5f), -0.25f);
    S_COLL_TRIANGLE under;
    getHeightFieldTriangle(*field, under, 3.5f, 0.5f);
    EXPECT_GE(under.vertex[0].x(), 3.0f);
}

TEST_F(CollisionHeightField, NormalsAtRidgesAndCreases) {
    // A ridge along z at x = 1: the vertex normal there keeps the x tangent flat.
    CHeightField* ridge = load(gridOf(2, 2, 1.0f, [](int x, int) { return x == 1 ? 1.0f : 0.0f; }));
    ASSERT_NE(ridge, nullptr);
    CollVector n;
    // The neighbours on both sides along x have height 0, so the difference across the point is 0
    // although each side slopes by 1.
    getHeightFieldNormal(*ridge, n, 1.0f, 1.0f);
    expectNear(n, CollVector(0, 1, 0, 0));
    // Mid-face the located triangle's own plane.
    getHeightFieldNormal(*ridge, n, 0.3f, 0.3f);
    expectNear(n, normalize3(CollVector(-1, 1, 0, 0)), 1e-5f);
    // On the ridge line between two corners the two slopes meet in a crease: s x t is up.
    getHeightFieldNormal(*ridge, n, 1.0f, 0.5f);
    EXPECT_GT(n.y(), 0.99f);
}

TEST_F(CollisionHeightField, FeatureGeometryIsTheCell) {
    CHeightField* field = load(gridOf(10, 4, 1.0f, [](int x, int z) { return float(x * z % 3); }));
    ASSERT_NE(field, nullptr);
    S_COLL_HEIGHT_FIELD shape;
    initHeightFieldShape(shape, field);
    S_COLL_HEIGHT_FIELD_CELL cell{};
    cell.cellIndex = 23;
    cell.selector = 1;
    ASSERT_TRUE(getHeightFieldCellCorners(*field, cell));
    CollVector points[4];
    // The sevens here and the radius of 5 are markers: the query must leave both untouched for a
    // height field.
    uint16_t indices[4] = {7, 7, 7, 7};
    CollVector normal;
    float radius = 5.0f;
    // The id holds the cell index from bit 8 and the selector from bit 33. With 10 x 4 cells the
    // last index is 39, so the id made from 40 further down yields no points.
    const uint64_t id = (uint64_t(23) << 8) | (uint64_t(1) << 33);
    ASSERT_EQ(getHeightFieldFeaturePoints(points, indices, normal, radius, shape, id), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(equals(points[k], cell.corners[k])) << k;
    EXPECT_TRUE(equals(normal, cell.normal));
    EXPECT_EQ(indices[0], 7);
    EXPECT_EQ(radius, 5.0f);
    EXPECT_EQ(getHeightFieldFeaturePoints(points, indices, normal, radius, shape, uint64_t(40) << 8), 0u);
}

TEST_F(CollisionHeightField, CellQueries) {
    CHeightField* field = load(gridOf(10, 4, 1.0f, [](int x, int z) { return float(x * z % 3); }));
    ASSERT_NE(field, nullptr);
    S_COLL_HEIGHT_FIELD_QUERY query{};
    query.x = 3.4f;
    query.z = 2.2f;
    queryHeightField(*field, query);
    EXPECT_EQ(query.cellIndex, 23u);
    EXPECT_EQ(query.selector, 0u);

    S_COLL_HEIGHT_FIELD_CELL cell{};
    cell.cellIndex = 23;
    cell.selector = query.selector;
    ASSERT_TRUE(getHeightFieldCellCorners(*field, cell));
    // Corner 0 is the cell's near grid point and corner 2 the one diagonally opposite, one step
    // further along both x and z.
    expectNear(cell.corners[0], CollVector(3, getHeightFieldLocalHeight(*field, 3, 2), 2, 1));
    expectNear(cell.corners[2], CollVector(4, getHeightFieldLocalHeight(*field, 4, 3), 3, 1));
    EXPECT_NEAR(length3(cell.normal), 1.0f, 1e-5f);
    EXPECT_GT(cell.normal.y(), 0.0f);
    cell.cellIndex = 40;
    EXPECT_FALSE(getHeightFieldCellCorners(*field, cell));

    uint32_t indices[3];
    getHeightFieldTriangleIndices(*field, indices, 3, 2, 1);
    // Grid points are numbered 11 to a row, one more than the cells, so point (3, 2) is 25. The
    // cell of the same column and row is 3 + 2 * 10 = 23.
    EXPECT_EQ(indices[0], 3u + 2 * 11);
    EXPECT_EQ(indices[1], 3u + 3 * 11);
    EXPECT_EQ(indices[2], 4u + 2 * 11);

    S_COLL_TRIANGLE around[18];
    getHeightFieldTriangles(*field, around, 3.4f, 2.2f);
    S_COLL_TRIANGLE own[2];
    getHeightFieldCellTriangles(*field, own, 3, 2);
    for (int k = 0; k < 3; ++k) {
        // The 18 triangles are two for each of the 3 x 3 cells around the point. Four cells come
        // before the middle one, so its triangles are 8 and 9. Their vertices have w = 0, hence
        // the change of w before comparing.
        expectNear(around[8].vertex[k], withW(own[0].vertex[k], 0.0f), 1e-5f);
        expectNear(around[9].vertex[k], withW(own[1].vertex[k], 0.0f), 1e-5f);
    }
}

} // namespace
