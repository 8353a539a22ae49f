// Tests of the convex-hull shape over hull images from the tools' writer, with and without octant
// lists: support points against a full vertex scan, containment on and just off a face, closest
// points, face alignment with its tie band, scale and rotation, and damaged images refused.
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/ConvexHull.h"

#include "CollisionTestSupport.h"

#include <cmath>
#include <cstring>
#include <random>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::HullPoint;

// Builds small hulls with the tools' image writer, loads them as polytope resources and checks the
// queries against full scans or hand-worked numbers. makeHull wraps each resource in a hull record
// at the identity, and the fixture keeps the resource until TearDown, so records can be copied and
// returned within a test. The last test skips makeHull: it patches bytes of an intact image, calls
// the loader itself and releases what it made. One counting heap serves the loads of a test and
// must hold no blocks at the end.
class CollisionHull : public ::testing::Test {
protected:
    // Releases first and counts afterwards, since a loaded resource holds a heap block until its
    // last release. A resource that a test creates without makeHull is not in the list, so that
    // test has to release it or the count fails.
    void TearDown() override {
        for (CPolytopeResource* r : m_resources)
            r->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    S_COLL_CONVEX_HULL makeHull(const std::vector<HullPoint>& points, const std::vector<uint16_t>& faces,
                                bool lists) {
        // The image is gone when makeHull returns, while the record is still used afterwards, so
        // the resource must keep its data in the block it takes from m_heap.
        std::vector<uint8_t> image;
        EXPECT_TRUE(nerithcollision::buildHullImage(points, faces, lists, image));
        std::string error;
        CPolytopeResource* resource = createPolytopeFromImage(image.data(), image.size(), &m_heap, &error);
        EXPECT_NE(resource, nullptr) << error;
        m_resources.push_back(resource);
        S_COLL_CONVEX_HULL hull{};
        hull.transform = Matrix4::identity();
        hull.scale = 1.0f;
        hull.data = resource;
        // Reads the vertices, so it comes after loading. The box is slightly larger than the hull:
        // corners at 1 give 1.001.
        computeHullVertexBounds(*resource, hull.localBounds);
        return hull;
    }

    S_COLL_CONVEX_HULL cube(bool lists) {
        return makeHull(collisiontest::cubeCorners(1.0f), collisiontest::cubeFaces(), lists);
    }

    CountingHeap m_heap;
    std::vector<CPolytopeResource*> m_resources;
};

// Returns the largest product and not the vertex, because two searches may settle on different
// vertices with equal products. The start value lets a hull whose products are all negative still
// give a result.
float bruteForceSupport(const CPolytopeResource& data, const CollVector& d) {
    float best = -COLL_LARGEST_FLOAT;
    for (uint32_t v = 0; v < data.vertexCount(); ++v)
        best = std::max(best, dot3(data.vertex(v), d));
    return best;
}

TEST_F(CollisionHull, SupportMatchesAFullScanWithAndWithoutOctantLists) {
    std::vector<HullPoint> points;
    std::vector<uint16_t> faces;
    nerithcollision::buildGeodesicSphere(6, points, faces);
    const S_COLL_CONVEX_HULL plain = makeHull(points, faces, false);
    const S_COLL_CONVEX_HULL listed = makeHull(points, faces, true);
    ASSERT_FALSE(plain.data->hasOctantVertexLists());
    ASSERT_TRUE(listed.data->hasOctantVertexLists());
    ASSERT_NE(listed.data->octantFaceTable(), nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int i = 0; i < 500; ++i) {
        const CollVector d =
            normalize3(CollVector(coordinate(random), coordinate(random), coordinate(random), 0));
        const float expected = bruteForceSupport(*plain.data, d);
        for (const S_COLL_CONVEX_HULL* hull : {&plain, &listed}) {
            CollVector p;
            uint32_t index = ~0u;
            hull->getLocalSupport(p, d, &index);
            // Compares products, since a hull with lists may visit the vertices in another order
            // and return a different one of two equals.
            EXPECT_FLOAT_EQ(dot3(p, d), expected) << i;
            expectNear(p, hull->data->vertex(index), 0.0f);
        }
    }
    // Without lists the first of equal vertices wins: (1, 0, 0) ties the +x face of the cube.
    CollVector p;
    uint32_t index;
    cube(false).getLocalSupport(p, CollVector(1, 0, 0, 0), &index);
    EXPECT_EQ(index, 1u);
}

// The index the support scan must report: the first vertex with the strictly largest product.
uint32_t firstBestVertex(const CPolytopeResource& data, const CollVector& d) {
    float best = -COLL_LARGEST_FLOAT;
    // The strict comparison keeps the earlier of two equal vertices. With a NaN direction no
    // comparison succeeds, so 0 stays, which is the answer the wide scan has to give too.
    uint32_t pick = 0;
    for (uint32_t v = 0; v < data.vertexCount(); ++v)
        if (dot3(data.vertex(v), d) > best) {
            best = dot3(data.vertex(v), d);
            pick = v;
        }
    return pick;
}

// The scan over the coordinate arrays kept beside the image reads many vertices at once: ties spread
// over different lanes and passes still go to the first vertex, a NaN direction still leaves vertex
// 0, and the cached bounds are the scanned ones.
TEST_F(CollisionHull, WideSupportScanKeepsTheFirstOfEqualVertices) {
    std::vector<HullPoint> points;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int i = 0; i < 43; ++i)
        points.push_back({coordinate(random), coordinate(random), coordinate(random)});
    // Three vertices share the largest x, in different lanes, groups and passes of the scan.
    for (int at : {37, 21, 6})
        points[at].x = 2.0f;
    // Two triangles that do not enclose the points: an image without faces is refused, and the
    // checks here concern only vertices and bounds.
    const std::vector<uint16_t> faces = {0, 1, 2, 3, 4, 5};
    const S_COLL_CONVEX_HULL hull = makeHull(points, faces, false);
    ASSERT_NE(hull.data->searchTables(), nullptr);

    CollVector p;
    uint32_t index = ~0u;
    hull.getLocalSupport(p, CollVector(1, 0, 0, 0), &index);
    // The other x values stay within 1, so vertices 6, 21 and 37 tie at a product of 2 and the
    // lowest index must win.
    EXPECT_EQ(index, 6u);
    for (int i = 0; i < 300; ++i) {
        const CollVector d =
            normalize3(CollVector(coordinate(random), coordinate(random), coordinate(random), 0));
        hull.getLocalSupport(p, d, &index);
        EXPECT_EQ(index, firstBestVertex(*hull.data, d)) << i;
        expectNear(p, hull.data->vertex(index), 0.0f);
    }
    const float nan = std::nanf("");
    hull.getLocalSupport(p, CollVector(nan, 0, 0, 0), &index);
    EXPECT_EQ(index, 0u);

    S_COLL_BOUNDS cached, scanned;
    computeHullVertexBounds(*hull.data, cached);
    computeHullVertexBoundsByScan(*hull.data, scanned);
    EXPECT_EQ(std::memcmp(&cached, &scanned, sizeof cached), 0);
}

TEST_F(CollisionHull, WorldSupportFollowsTheTransform) {
    S_COLL_CONVEX_HULL hull = cube(true);
    hull.setRotation(Quaternion(0, std::sin(0.3926991f), 0, std::cos(0.3926991f))); // 45 degrees about y
    hull.transform.setTranslation(Vector3(10, 0, 0));
    CollVector p;
    // The direction is in the world. The turn brings a vertical edge of the cube, sqrt 2 from the
    // axis, onto the x axis, so the furthest x is 10 + 1.4142.
    hull.getSupport(p, CollVector(1, 0, 0, 0));
    EXPECT_NEAR(p.x(), 10 + std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(p.w(), 0.0f);
}

TEST_F(CollisionHull, ContainmentOnAndJustOffAFace) {
    for (bool lists : {false, true}) {
        S_COLL_CONVEX_HULL hull = cube(lists);
        EXPECT_TRUE(hull.containsPoint(CollVector(0, 0, 0, 1))) << lists;
        EXPECT_TRUE(hull.containsPoint(CollVector(1, 0.5f, 0.5f, 1))) << lists;
        // Only about eight float steps beyond the face, yet outside: containment allows no such
        // margin. The point is still within the padded local bounds of 1.001, so a bounds check
        // alone could not refuse it.
        EXPECT_FALSE(hull.containsPoint(CollVector(1.000001f, 0.5f, 0.5f, 1))) << lists;
        EXPECT_FALSE(hull.containsPoint(CollVector(-0.2f, -1.01f, 0.3f, 1))) << lists;
        // A direction or point with a zero component counts as non-positive for its octant.
        EXPECT_TRUE(hull.containsPoint(CollVector(0, 0, 1, 1))) << lists;
        EXPECT_FALSE(hull.containsPoint(CollVector(0, 0, -1.01f, 1))) << lists;
        hull.transform.setTranslation(Vector3(5, 0, 0));
        // The point is taken in the world: the moved cube covers x from 4 to 6, so 5.9 is inside
        // and the origin is not.
        EXPECT_TRUE(hull.containsPoint(CollVector(5.9f, 0, 0, 1))) << lists;
        EXPECT_FALSE(hull.containsPoint(CollVector(0, 0, 0, 1))) << lists;
    }
}

TEST_F(CollisionHull, ClosestPointsInsideAndOutside) {
    S_COLL_CONVEX_HULL hull = cube(false);
    CollVector out;
    uint32_t face = ~0u;
    // An inside point is carried out to the nearest face: +x is 0.1 away, +y 0.9 and the z faces
    // 1, so only x changes.
    hull.getClosestPoint(out, CollVector(0.9f, 0.1f, 0, 1), &face);
    expectNear(out, CollVector(1, 0.1f, 0, 0));
    EXPECT_LT(face, 2u); // one of the two +x triangles
    hull.multiplyScale(CollVector(2, 2, 2, 0));
    hull.transform.setTranslation(Vector3(0, 10, 0));
    // The cube now has half edge 2 about (0, 10, 0). Clamping the point to it brings x from 5 to 2
    // and z from -7 to -2, and leaves y at 10.5, within 8 to 12. The face output is optional.
    hull.getClosestPoint(out, CollVector(5, 10.5f, -7, 1));
    expectNear(out, CollVector(2, 10.5f, -2, 0));
}

TEST_F(CollisionHull, FaceAlignmentTiesAndItsBand) {
    S_COLL_CONVEX_HULL hull = cube(false);
    S_COLL_POINT_SET set{};
    // Head-on to a split quad face: its two triangles tie; all corners project alike, one vertex.
    hull.getFacePoints(set, CollVector(1, 0, 0, 0));
    EXPECT_EQ(set.count, 1u);
    uint32_t indices[3] = {};
    // The +x corners are 1, 3, 5 and 7. Before any normalising, 3 and 7 give 1 + 0.3 = 1.3 while 1
    // and 5 give 0.7; of each equal pair the lower index is returned, the furthest first.
    hull.getFacePointsAndIndices(set, CollVector(1, 0.3f, 0, 0), indices);
    ASSERT_EQ(set.count, 2u); // the extreme two along the direction
    EXPECT_EQ(indices[0], 3u);
    EXPECT_EQ(indices[1], 1u);
    expectNear(set.points[0], CollVector(1, 1, -1, 0));

    // An octahedron: one face alone is best, its three corners come back.
    std::vector<HullPoint> points;
    std::vector<uint16_t> faces;
    nerithcollision::buildGeodesicSphere(1, points, faces);
    const S_COLL_CONVEX_HULL octahedron = makeHull(points, faces, true);
    octahedron.getFacePointsAndIndices(set, CollVector(1, 1, 1, 0), indices);
    ASSERT_EQ(set.count, 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(length3(set.points[i]), 1.0f, 1e-6f);

    // A face better than the best by more than the fine band but not by the coarse one neither
    // replaces nor ties with it.
    S_COLL_HULL_FACE_QUERY query;
    query.direction = normalize3(CollVector(1, 1, 1, 0));
    const S_COLL_PLANE plane = getHullFacePlane(*octahedron.data, 0);
    // With the face's own normal as direction its product is 1, so the value put into bestDot
    // alone sets the gap being tested.
    query.direction = planeNormal(plane);
    query.tieCount = 1;
    query.bestDot = 1.0f - 0.0005f;
    // An octahedron has six vertices, so 77 can only be the value left here and shows whether slot
    // 0 was overwritten.
    query.faceVertices[0] = 77;
    updateFaceAlignment(query, *octahedron.data, 0);
    EXPECT_EQ(query.tieCount, 1u);
    EXPECT_EQ(query.faceVertices[0], 77u);
    query.bestDot = 1.0f - 0.000005f; // within the fine band: a tie
    updateFaceAlignment(query, *octahedron.data, 0);
    EXPECT_EQ(query.tieCount, 2u);
    query.bestDot = 1.0f - 0.002f; // beyond the coarse band: a new best
    // A new best starts the list again: the count drops from 2 to 1 and slot 0 finally loses its
    // 77.
    updateFaceAlignment(query, *octahedron.data, 0);
    EXPECT_EQ(query.tieCount, 1u);
    EXPECT_NE(query.faceVertices[0], 77u);
}

TEST_F(CollisionHull, ScaleRotationAndBounds) {
    S_COLL_CONVEX_HULL hull = cube(true);
    expectNear(hull.localBounds.max, CollVector(1.001f, 1.001f, 1.001f, 0));
    expectNear(hull.localBounds.min, CollVector(-1.001f, -1.001f, -1.001f, 0));
    hull.multiplyScale(CollVector(2, 3, 4, 0));
    EXPECT_EQ(hull.scale, 2.0f);
    EXPECT_EQ(hull.transform.at(1, 1), 3.0f);
    EXPECT_EQ(hull.transform.at(2, 2), 4.0f);

    const Quaternion q(0, std::sin(0.3926991f), 0, std::cos(0.3926991f));
    hull.setRotation(q);
    EXPECT_NEAR(hull.transform.at(1, 1), 2.0f, 1e-6f); // rebuilt with the uniform scale
    Quaternion back;
    hull.getRotation(back);
    EXPECT_NEAR(back.y(), q.y(), 1e-6f);
    EXPECT_NEAR(back.w(), q.w(), 1e-6f);
    S_COLL_BOUNDS world;
    hull.getBounds(world);
    // The 45 degree turn widens the padded box in x to 2 * 1.001 * 1.4142, about 2.831; y lies
    // along the axis and stays 2.002.
    EXPECT_NEAR(world.max.x(), 2 * 1.001f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(world.max.y(), 2 * 1.001f, 1e-5f);
    CollVector half;
    hull.getHalfExtents(half);
    EXPECT_NEAR(half.y(), 2 * 1.001f, 1e-5f);

    S_COLL_POINT_SET top{};
    // Direction and results are in the hull's own space, so scale and turn do not show. The three
    // products are 1.75, 1.25 and 0.75; the next corner gives only 0.25.
    hull.getTopThreeVertices(top, CollVector(1, 0.5f, 0.25f, 0));
    ASSERT_EQ(top.count, 3u);
    expectNear(top.points[0], CollVector(1, 1, 1, 0));
    expectNear(top.points[1], CollVector(1, 1, -1, 0));
    expectNear(top.points[2], CollVector(1, -1, 1, 0));
}

// A valid cube image with octant lists, its header and a way to patch it.
struct ImageFixture {
    std::vector<uint8_t> image;
    S_POLYTOPE_HEADER header() const {
        S_POLYTOPE_HEADER h;
        std::memcpy(&h, image.data(), sizeof h);
        return h;
    }
    void setHeader(const S_POLYTOPE_HEADER& h) { std::memcpy(image.data(), &h, sizeof h); }
    void putU16(uint64_t at, uint16_t v) { std::memcpy(image.data() + at, &v, 2); }
};

TEST_F(CollisionHull, DamagedImagesAreRefused) {
    ImageFixture good;
    ASSERT_TRUE(nerithcollision::buildHullImage(collisiontest::cubeCorners(1), collisiontest::cubeFaces(),
                                                true, good.image));
    // Shows that the starting image is acceptable; otherwise a refusal below could have another
    // cause than the damage.
    ASSERT_TRUE(checkPolytopeImage(good.image.data(), good.image.size()));
    const S_POLYTOPE_HEADER h0 = good.header();
    struct Case {
        const char* name;
        void (*damage)(ImageFixture&, const S_POLYTOPE_HEADER&);
        // A fragment that must occur in the error text, which shows that the intended check
        // refused the image.
        const char* message;
    };
    const Case cases[] = {
        {"short", [](ImageFixture& f, const S_POLYTOPE_HEADER&) { f.image.resize(79); }, "80-byte header"},
        {"size 0x10000 before the magic",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             c.imageSize = 0x10000;
             c.magic = 0;
             f.setHeader(c);
         },
         "above 0xFFFF"},
        {"magic",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             c.magic ^= 1;
             f.setHeader(c);
         },
         "magic"},
        {"version 50",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             c.version = 50;
             f.setHeader(c);
         },
         "version"},
        {"size past the data", [](ImageFixture& f, const S_POLYTOPE_HEADER&) { f.image.pop_back(); },
         "larger than the data"},
        {"no faces",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             c.faceCount = 0;
             f.setHeader(c);
         },
         "no vertices"},
        {"vertex table",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             c.vertexCount = 5000;
             f.setHeader(c);
         },
         "vertex table"},
        {"face table",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             // The offset itself is inside the image, but four bytes cannot hold twelve triangles
             // of three 16-bit indices, 72 bytes.
             c.faceOffset = c.imageSize - 4;
             f.setHeader(c);
         },
         "face table"},
        {"face index", [](ImageFixture& f, S_POLYTOPE_HEADER const& h) { f.putU16(h.faceOffset + 10, 8); },
         "names a vertex"},
        {"empty octant vertex list",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             c.octantVertexLists[5].count = 0;
             f.setHeader(c);
         },
         "vertex list is empty"},
        {"octant vertex index",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) { f.putU16(h.octantVertexLists[3].offset, 9); },
         "beyond"},
        {"octant vertex list outside",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             c.octantVertexLists[2].offset = 0xFFF0;
             f.setHeader(c);
         },
         "runs past"},
        {"face table outside",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             auto c = h;
             // Each of the eight octants has a four-byte entry, an offset and a count, so the
             // table needs 32 bytes and only 8 are left.
             c.octantFaceOffset = uint16_t(c.imageSize - 8);
             f.setHeader(c);
         },
         "octant face table"},
        {"empty octant face list",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) { f.putU16(h.octantFaceOffset + 4 * 6 + 2, 0); },
         "face list is empty"},
        {"octant face index",
         [](ImageFixture& f, S_POLYTOPE_HEADER const& h) {
             // List offsets count from the start of the octant face table, not of the image, so
             // the first octant's offset is added to the table's own.
             uint16_t offset;
             std::memcpy(&offset, f.image.data() + h.octantFaceOffset, 2);
             f.putU16(h.octantFaceOffset + offset, 12);
         },
         "beyond"},
    };
    for (const Case& c : cases) {
        ImageFixture f = good;
        c.damage(f, h0);
        std::string error;
        EXPECT_EQ(createPolytopeFromImage(f.image.data(), f.image.size(), &m_heap, &error), nullptr)
            << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_EQ(m_heap.blocks, 0);

    // A good image: category 28, version rewritten to 51, the block returned on the last release.
    ImageFixture newer = good;
    S_POLYTOPE_HEADER h = h0;
    h.version = 60;
    newer.setHeader(h);
    // The error argument may be left out. This resource is not in m_resources, hence the explicit
    // release below.
    CPolytopeResource* resource = createPolytopeFromImage(newer.image.data(), newer.image.size(), &m_heap);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(m_heap.lastCategory, 28);
    EXPECT_EQ(resource->header().version, 51u);
    EXPECT_EQ(m_heap.blocks, 1);
    resource->release();
    // Stays set for the rest of the test, so it comes last. The image is intact here, which leaves
    // the refused block as the only reason to fail.
    m_heap.refuse = true;
    std::string error;
    EXPECT_EQ(createPolytopeFromImage(good.image.data(), good.image.size(), &m_heap, &error), nullptr);
    EXPECT_NE(error.find("memory"), std::string::npos);
}

} // namespace
