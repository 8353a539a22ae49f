// Binding a path data image (both grid-block versions, refused images) and the mesh queries.
#include "PathTestSupport.h"

#include "vxgl/path/PathMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

using namespace vxgl;
using namespace pathtest;

namespace {

// The heap and create() come from PathTest. Tests that bind a CPathMesh themselves also unbind it,
// and heap.blocks must be back at 0 once all that was bound is released or refused.
class PathMeshTest : public PathTest {};

// Both images are built from the same rooms and differ only in how the grid blocks are stored. The
// bound descriptors must agree in content, so the words are compared and not the addresses.
TEST_F(PathMeshTest, BothGridVersionsGiveEqualDescriptors) {
    nerithpath::PathDataInput plain = roomsInput();
    nerithpath::PathDataInput relocatable = roomsInput();
    relocatable.relocatableGrids = true;
    const std::vector<uint8_t> a = nerithpath::buildPathData(plain);
    const std::vector<uint8_t> b = nerithpath::buildPathData(relocatable);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(reinterpret_cast<const S_PATH_DATA_HEADER*>(b.data())->version, kPathDataRelocatableGrids);
    CPathMesh meshA, meshB;
    ASSERT_TRUE(meshA.bind(a.data(), a.size(), &heap));
    ASSERT_TRUE(meshB.bind(b.data(), b.size(), &heap));
    const S_PATH_GRID& ga = meshA.grid(0);
    const S_PATH_GRID& gb = meshB.grid(0);
    EXPECT_EQ(ga.columns, gb.columns);
    EXPECT_EQ(ga.rows, gb.rows);
    EXPECT_EQ(ga.wordsPerSet, gb.wordsPerSet);
    // One set of wordsPerSet words belongs to each column and each row; the factor 4 turns words
    // into bytes.
    EXPECT_EQ(std::memcmp(ga.columnWords, gb.columnWords, size_t(ga.columns * ga.wordsPerSet) * 4), 0);
    EXPECT_EQ(std::memcmp(ga.rowWords, gb.rowWords, size_t(ga.rows * ga.wordsPerSet) * 4), 0);
    // The probes lie in the upper row, at columns 0, 2 and 5 of the grid, which are cells 6, 8 and
    // 11.
    for (float x : {50.0f, 250.0f, 550.0f})
        EXPECT_EQ(meshA.findCell({x, 150.0f}, 0), meshB.findCell({x, 150.0f}, 0));
    // The descriptors ga and gb refer into the meshes, so nothing may use them from here on.
    meshA.unbind();
    meshB.unbind();
    EXPECT_EQ(heap.blocks, 0);
}

TEST_F(PathMeshTest, ThirtyThreeCellsTakeTwoWordsPerSet) {
    nerithpath::PathDataInput input;
    // A set holds one bit per cell in 32-bit words, so 33 cells are the smallest number that needs
    // a second word.
    input.floors.push_back(nerithpath::gridFloor(33, 1, 100.0f));
    const std::vector<uint8_t> image = nerithpath::buildPathData(input);
    CPathMesh mesh;
    ASSERT_TRUE(mesh.bind(image.data(), image.size(), &heap));
    EXPECT_EQ(mesh.grid(0).wordsPerSet, 2);
    // The second word of a column has one meaningful bit, bit 0 for cell 32. Masking that bit away
    // must leave 0, or the set would name cells that do not exist. Column c has its words at 2c
    // and 2c + 1.
    for (int32_t c = 0; c < mesh.grid(0).columns; ++c)
        EXPECT_EQ(mesh.grid(0).columnWords[c * 2 + 1] & ~1u, 0u) << "column " << c;
    EXPECT_EQ(mesh.findCell({3250.0f, 50.0f}, 0), 32);
    mesh.unbind();
}

// Every kind of damage the bind must refuse, laid over a valid image.
TEST_F(PathMeshTest, DamagedImagesAreRefused) {
    const std::vector<uint8_t> good = nerithpath::buildPathData(roomsInput());
    // The header is copied from the intact image, so the counts used by the cases stay valid
    // whatever a case overwrites.
    const S_PATH_DATA_HEADER header = *reinterpret_cast<const S_PATH_DATA_HEADER*>(good.data());
    // The arrays follow each other without gaps, so each start is the one before plus the size of
    // that array. Changing a record's size or the order in the image moves all later offsets, and
    // the cases would then damage other fields than they name.
    const size_t floorsAt = sizeof(S_PATH_DATA_HEADER);
    const size_t verticesAt = floorsAt + sizeof(S_PATH_FLOOR) * size_t(header.floors);
    const size_t indicesAt = verticesAt + 8 * size_t(header.vertices);
    const size_t neighboursAt = indicesAt + 4 * size_t(header.vertexIndices);
    const size_t cellsAt = neighboursAt + 4 * size_t(header.neighbours);
    const size_t corridorsAt = cellsAt + sizeof(S_PATH_CELL) * size_t(header.cells);
    const size_t portalsAt = corridorsAt + sizeof(S_PATH_CORRIDOR) * size_t(header.corridors);
    const size_t linksAt = portalsAt + 8 * size_t(header.portalPoints);
    // Values are copied in by memcpy, since an offset into a byte vector is no typed object to
    // assign through.
    auto word = [](std::vector<uint8_t>& image, size_t at, int32_t value) {
        std::memcpy(&image[at], &value, 4);
    };
    auto half = [](std::vector<uint8_t>& image, size_t at, int16_t value) {
        std::memcpy(&image[at], &value, 2);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case spoils one thing and leaves the rest valid, so a refusal can be traced to it. Bad
    // indices are mostly set to the count itself, the first value out of range. Cell 11 is the
    // last of the 12 cells; starting it at the last vertex index leaves one index for its four
    // corners.
    const Case cases[] = {
        {"total size beyond the data", [&](auto& im) { word(im, 12, int32_t(im.size() + 4)); }},
        {"total size below the arrays", [&](auto& im) { word(im, 12, int32_t(im.size() - 40)); }},
        {"no floors", [&](auto& im) { word(im, 24, 0); }},
        {"negative cell count", [&](auto& im) { word(im, 40, -1); }},
        {"floor counts disagree", [&](auto& im) { word(im, floorsAt + 12, header.cells - 1); }},
        {"vertex index out of range", [&](auto& im) { word(im, indicesAt + 4, header.vertices); }},
        {"neighbour out of range", [&](auto& im) { half(im, neighboursAt, int16_t(header.cells)); }},
        {"cell runs past the indices",
         [&](auto& im) { word(im, cellsAt + 11 * 36, header.vertexIndices - 1); }},
        {"cell corridor out of range", [&](auto& im) { half(im, cellsAt + 12, int16_t(header.corridors)); }},
        {"vertical cell plane", [&](auto& im) { word(im, cellsAt + 24, 0); }},
        {"corridor past the cells", [&](auto& im) { im[corridorsAt + 28 + 4] = 7; }},
        {"link cell out of range", [&](auto& im) { half(im, linksAt, int16_t(header.cells)); }},
        {"warp link without partner", [&](auto& im) { half(im, linksAt + 4, -1); }},
        {"link distances out of order",
         [&](auto& im) { word(im, linksAt + 32 + 12, header.linkDistances + 1); }},
        {"zero grid columns",
         [&](auto& im) {
             // The grid block forms the tail of the image. Going back gridWords words of 4 bytes
             // from the end reaches its first word, the column count.
             word(im, im.size() - 4 * size_t(reinterpret_cast<const S_PATH_FLOOR*>(&im[floorsAt])->gridWords),
                  0);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so damage does not add up. The same bytes go through
        // the mesh's bind and through the engine's creation from a stream, and both must refuse
        // them.
        std::vector<uint8_t> image = good;
        c.damage(image);
        CPathMesh mesh;
        EXPECT_FALSE(mesh.bind(image.data(), image.size(), &heap)) << c.what;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        EXPECT_EQ(CPathEngine::create(&stream, nullptr, &heap), nullptr) << c.what;
    }
    // No unbind was called for the refused meshes, so a refusal has to give back whatever it had
    // allocated.
    EXPECT_EQ(heap.blocks, 0);
    // A short read fails too.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    vxgl::CByteArrayInputStream stream;
    // One byte is missing at the end while the header still states the full size.
    stream.setBuffer(cut.data(), 0, cut.size());
    EXPECT_EQ(CPathEngine::create(&stream, nullptr, &heap), nullptr);
    EXPECT_EQ(heap.blocks, 0);
}

TEST_F(PathMeshTest, CellLookupsOnSharedEdges) {
    CPathEngineHandle* handle = create(stripInput());
    ASSERT_NE(handle, nullptr);
    const CPathMesh& mesh = handle->engine()->mesh();
    // x = 400 is the edge of cells 3 and 4.
    EXPECT_EQ(mesh.findCell({400.0f, 50.0f}, 0), 3);
    EXPECT_EQ(mesh.findCellToward({400.0f, 50.0f}, {450.0f, 50.0f}, 0), 4);
    EXPECT_EQ(mesh.findCellToward({400.0f, 50.0f}, {350.0f, 50.0f}, 0), 3);
    EXPECT_EQ(mesh.findCell({-50.0f, 50.0f}, 0), -1);
    EXPECT_EQ(mesh.findCell({50.0f, 50.0f}, 1), -1);
    float height = 0.0f;
    // A miss returns -1 and also writes FLT_MAX over the caller's 0, so an old height cannot be
    // mistaken for an answer.
    EXPECT_EQ(mesh.heightAt({900.0f, 50.0f}, 0, &height), -1);
    EXPECT_EQ(height, FLT_MAX);
}

TEST_F(PathMeshTest, HeightsFollowTheCellPlanes) {
    // A ramp: height rises by 1 per unit of x.
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(4, 1, 100.0f));
    // An input vertex is x, y and height, in that order, so this makes the height equal to x.
    for (auto& v : input.floors[0].vertices)
        v[2] = v[0];
    CPathEngineHandle* handle = create(input);
    ASSERT_NE(handle, nullptr);
    float height = 0.0f;
    ASSERT_TRUE(handle->heightAt({250.0f, 40.0f}, 0, &height));
    EXPECT_NEAR(height, 250.0f, 1e-3f);
    // The point is on the mesh, yet without a place for the height the call returns false.
    EXPECT_FALSE(handle->heightAt({250.0f, 40.0f}, 0, nullptr));
    std::vector<S_POINT4> vertices(size_t(handle->getVertexCount(0)));
    // Four cells in one row have 5 x 2 = 10 vertices. The export puts the height into y, so vertex
    // 3, at x = 300, has y = 300.
    ASSERT_EQ(handle->exportVertices(0, vertices.data(), int32_t(vertices.size())), 10);
    EXPECT_NEAR(vertices[3].y, 300.0f, 1e-3f);
    // Each four-cornered cell becomes two triangles of three indices, which makes 4 x 6 = 24.
    EXPECT_EQ(handle->getTriangleIndexCount(0), 4 * 6);

    // A vertex no cell uses gets height 0 rather than a division by zero.
    nerithpath::PathDataInput spare = input;
    spare.floors[0].vertices.push_back({900.0f, 900.0f, 5.0f});
    CPathEngineHandle* withSpare = create(spare);
    ASSERT_NE(withSpare, nullptr);
    std::vector<S_POINT4> all(11);
    // Floor -1 means all floors. The input gave the spare vertex a height of 5, but exported
    // heights are worked out from the cells around a vertex, and this one has none.
    ASSERT_EQ(withSpare->exportVertices(-1, all.data(), 11), 11);
    EXPECT_EQ(all[10].y, 0.0f);
    EXPECT_EQ(all[10].x, 900.0f);
    // The surface at x = 150 is 150 high. The nearest search accepts it from height 0, below the
    // floor, while the search downward from 149 finds nothing because the floor lies above that
    // height.
    EXPECT_EQ(handle->findFloorNearest({150.0f, 50.0f}, 0.0f), 0);
    EXPECT_EQ(handle->findFloorBelow({150.0f, 50.0f}, 149.0f), CPathEngineHandle::kNoFloor);
    EXPECT_EQ(handle->findFloorBelow({150.0f, 50.0f}, 150.0f), 0); // distance 0 counts
    // Checked accessors.
    EXPECT_EQ(handle->getCellVertex(0, 4), nullptr);
    EXPECT_EQ(handle->getCellVertex(-1, 0), nullptr);
    EXPECT_EQ(handle->getCellNeighbour(0, 1), 1);
    EXPECT_EQ(handle->getCellNeighbour(99, 0), -1);
    EXPECT_EQ(handle->getAttributeRecord(-1), nullptr);
    EXPECT_TRUE(handle->isLinkOpen(-1));
}

TEST_F(PathMeshTest, LinkAndRecordAccessorsOfTheHandle) {
    // Rooms: row 1 (cells 6..11) carries attribute 1; link k joins cell k to cell k + 6 at
    // (50 + 100 k, 100).
    nerithpath::PathDataInput input = roomsInput();
    // The attribute is an index into the records. With two words per record, record 0 is 10 and 11
    // and record 1 is 20 and 21, so these cells lead to the words starting at 1 x 2 = 2.
    for (int c = 6; c < 12; ++c)
        input.floors[0].cells[size_t(c)].attribute = 1;
    input.attributeRecordSize = 2;
    input.attributeWords = {10, 11, 20, 21};
    CPathEngineHandle* handle = create(input);
    ASSERT_NE(handle, nullptr);
    S_PATH_VERTEX a{}, b{};
    ASSERT_TRUE(handle->getLinkVertices(2, &a, &b));
    EXPECT_FLOAT_EQ(a.y, 100.0f);
    EXPECT_FLOAT_EQ(b.y, 100.0f);
    // Link 2 runs along the edge from (200, 100) to (300, 100). The order of its two ends is not
    // fixed, so the smaller and the larger x are compared.
    EXPECT_FLOAT_EQ(std::min(a.x, b.x), 200.0f);
    EXPECT_FLOAT_EQ(std::max(a.x, b.x), 300.0f);
    EXPECT_FALSE(handle->getLinkVertices(handle->getLinkCount(), &a, &b));
    int32_t side0 = 7, side1 = 7;
    ASSERT_TRUE(handle->getLinkSideAttributes(2, &side0, &side1));
    EXPECT_EQ(side0, handle->getLinkSideAttribute(2, 0));
    EXPECT_EQ(side1, handle->getLinkSideAttribute(2, 1));
    // Link 2 joins cell 2, which has no attribute and gives -1, to cell 8 with attribute 1. Which
    // of them is side 0 is left open, but the pair and the single accessor must agree.
    EXPECT_EQ(std::min(side0, side1), -1);
    EXPECT_EQ(std::max(side0, side1), 1);
    EXPECT_EQ(handle->getLinkSideAttribute(2, 2), -1);
    EXPECT_FALSE(handle->getLinkSideAttributes(-1, &side0, &side1));
    EXPECT_EQ(handle->getLinkFloor(0), 0);
    EXPECT_EQ(handle->getLinkFloor(handle->getLinkCount() - 1), 0);
    EXPECT_EQ(handle->getLinkFloor(handle->getLinkCount()), CPathEngineHandle::kNoFloor);
    EXPECT_EQ(handle->getLinkFloor(-1), CPathEngineHandle::kNoFloor);
    // Records by position, index counts and the plane of a cell.
    EXPECT_EQ(handle->getAttributeRecordAt({50.0f, 50.0f}, 0), nullptr);
    const uint32_t* record = handle->getAttributeRecordAt({50.0f, 150.0f}, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], 20u);
    EXPECT_EQ(handle->getAttributeRecordAt({50.0f, 950.0f}, 0), nullptr);
    EXPECT_EQ(handle->getVertexIndexCount(0), 12 * 4);
    EXPECT_EQ(handle->getVertexIndexCount(-1), 12 * 4);
    EXPECT_EQ(handle->getVertexIndexCount(1), 0);
    const float* normal = handle->getCellPlaneNormal(3);
    ASSERT_NE(normal, nullptr);
    EXPECT_FLOAT_EQ(normal[0], 0.0f) << "a flat floor's normal is upright";
    EXPECT_FLOAT_EQ(normal[2], 0.0f);
    // Only the size matters, not the sign: the test does not settle whether the stored normal
    // points up or down.
    EXPECT_NE(normal[1], 0.0f);
    EXPECT_EQ(handle->getCellPlaneNormal(-1), nullptr);

    // Grid block sizes: 12 cells take one word per set, 6 + 2 sets.
    EXPECT_EQ(CPathEngineHandle::gridBlockBytes(12, 6, 2, false), 8u * 1u * 4u + 16u);
    // 33 cells need two words per set, so this is (32 + 20 + 20) x 4 = 288 bytes, against 32 + 16
    // = 48 for the plain block above.
    EXPECT_EQ(CPathEngineHandle::gridBlockBytes(33, 6, 2, true), (8u * 4u + 10u * 2u + 20u) * 4u);

    // A second floor's links come after the first's.
    CPathEngineHandle* floors = create(warpInput());
    ASSERT_NE(floors, nullptr);
    EXPECT_EQ(floors->getLinkFloor(floors->getLinkCount()), CPathEngineHandle::kNoFloor);
    EXPECT_EQ(floors->getLinkFloor(floors->getLinkCount() - 1), 1);
}

TEST_F(PathMeshTest, SegmentWalksClipsAndNearestPoints) {
    nerithpath::PathDataInput input = stripInput();
    // Cell 4 covers x from 400 to 500, between p in cell 0 and q in cell 7, so the long segment
    // cannot avoid it.
    input.floors[0].cells[4].clearance = 10.0f;
    CPathEngineHandle* handle = create(input);
    ASSERT_NE(handle, nullptr);
    const S_POINT2 p{50.0f, 50.0f};
    const S_POINT2 q{750.0f, 50.0f};
    EXPECT_TRUE(handle->walkSegment(p, q, 0, 10.0f)); // equal to the clearance passes
    EXPECT_FALSE(handle->walkSegment(p, q, 0, 20.0f));
    // Both ends lie in cell 4, and a segment that stays in one cell is not held against its
    // clearance: 50 passes although the cell allows 10.
    EXPECT_TRUE(handle->walkSegment({410.0f, 50.0f}, {450.0f, 60.0f}, 0, 50.0f)); // one cell: no test
    S_POINT2 clipped{};
    EXPECT_FALSE(handle->clipSegment(clipped, p, q, 0, 20.0f));
    // The clipped point is where the segment would enter the narrow cell, its edge at x = 400. The
    // shorter segment below ends at 350 and never gets there, so it passes whole.
    EXPECT_NEAR(clipped.x, 400.0f, 1e-3f);
    EXPECT_NEAR(clipped.y, 50.0f, 1e-3f);
    EXPECT_TRUE(handle->clipSegment(clipped, p, {350.0f, 50.0f}, 0, 20.0f));
    EXPECT_FALSE(handle->walkSegment(p, {900.0f, 50.0f}, 0, 0.0f)); // leaves the mesh
    EXPECT_TRUE(handle->engine()->mesh().isSegmentConnected(p, q, 0));
    // The engine's forwards answer as the mesh does (the nearest-point ones snapping).
    CPathEngine* engine = handle->engine();
    EXPECT_TRUE(engine->isSegmentConnected(p, q, 0));
    EXPECT_FALSE(engine->isSegmentConnected(p, {900.0f, 50.0f}, 0));
    EXPECT_TRUE(engine->walkSegment(p, q, 0, 10.0f));
    EXPECT_FALSE(engine->walkSegment(p, q, 0, 20.0f));
    // Both cells start as -1, unknown, and the walk fills them in: x = 50 is in cell 0 and x = 750
    // in cell 7.
    int32_t startCell = -1, endCell = -1;
    EXPECT_TRUE(engine->walkSegmentCached(p, q, 0, 10.0f, &startCell, &endCell));
    EXPECT_EQ(startCell, 0);
    EXPECT_EQ(endCell, 7);
    S_POINT2 snapped{};
    // The engine's result is compared with the mesh call that has snapping switched on. There
    // clipped only serves as a place for the second point.
    EXPECT_EQ(engine->findNearestReachablePoint(snapped, {50.0f, -30.0f}, {50.0f, 60.0f}, 0),
              engine->mesh().nearestReachablePoint(clipped, {50.0f, -30.0f}, {50.0f, 60.0f}, 0, true));
    EXPECT_GE(engine->mesh().findCell(snapped, 0), 0);
    EXPECT_LT(engine->ringSearch(snapped, {400.0f, -120.0f}, 0, -1.5707964f), 0);

    // From outside toward the mesh: the first edge met, then nudged inside.
    S_POINT2 out{};
    const CPathMesh& mesh = handle->engine()->mesh();
    // With snapping off the point stays exactly on the edge x = 0 and the return value is the cell
    // reached, 0. The handle's form snaps, so its point is a little inside and a lookup finds a
    // cell for it.
    EXPECT_EQ(mesh.nearestReachablePoint(out, {-50.0f, 50.0f}, {150.0f, 50.0f}, 0, false), 0);
    EXPECT_NEAR(out.x, 0.0f, 1e-3f);
    EXPECT_TRUE(handle->nearestReachablePoint(out, {50.0f, -30.0f}, {50.0f, 60.0f}, 0));
    EXPECT_GE(mesh.findCell(out, 0), 0);
    EXPECT_NEAR(out.y, 0.0f, 0.01f);
    // A ring search from outside finds the mesh, or stops at the extents.
    EXPECT_TRUE(handle->ringSearch(out, {400.0f, -120.0f}, 0, 1.5707964f));
    EXPECT_FALSE(handle->ringSearch(out, {400.0f, -120.0f}, 0, -1.5707964f));
}

TEST_F(PathMeshTest, CorridorAndCornerVisitors) {
    // Rooms: two corridors of six cells (rows y 0..100 and 100..200) joined by six links.
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    const CPathMesh& mesh = handle->engine()->mesh();
    ASSERT_EQ(mesh.corridorCount(), 2);

    std::vector<S_POINT2> corners;
    // The visitor is a plain function without captures, so the vector travels through the user
    // pointer. Corners must come in the same order as corner() numbers them.
    mesh.visitCellCorners(7, [](const S_PATH_VERTEX* v, void* user) {
        static_cast<std::vector<S_POINT2>*>(user)->push_back({v->x, v->y});
    }, &corners);
    ASSERT_EQ(corners.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i].x, mesh.corner(7, int32_t(i)).x);
        EXPECT_FLOAT_EQ(corners[i].y, mesh.corner(7, int32_t(i)).y);
    }
    int calls = 0;
    mesh.visitCellCorners(-1, [](const S_PATH_VERTEX*, void* user) { ++*static_cast<int*>(user); }, &calls);
    EXPECT_EQ(calls, 0);

    int cells = 0;
    mesh.visitCorridorCells(1, [](int32_t n, const S_PATH_VERTEX* const* v, void* user) {
        EXPECT_EQ(n, 4);
        EXPECT_GE(v[0]->y, 100.0f);
        ++*static_cast<int*>(user);
    }, &cells);
    EXPECT_EQ(cells, 6);
    // Corridor 2 is one past the last. The counter is not reset, so an unchanged 6 proves that the
    // visitor was not called.
    mesh.visitCorridorCells(2, [](int32_t, const S_PATH_VERTEX* const*, void* user) { ++*static_cast<int*>(user); },
                            &cells);
    EXPECT_EQ(cells, 6) << "no such corridor";

    // Row 0's outline: its walls (bottom 6, the two ends) and, for its six links, the edges it
    // shares with row 1, each at y 100.
    struct Outline {
        int walls = 0, top = 0;
    } outline;
    mesh.visitCorridorOutline(mesh.cellCorridor(0), [](const S_PATH_VERTEX* a, const S_PATH_VERTEX* b, void* user) {
        auto* o = static_cast<Outline*>(user);
        // The end walls have only one vertex at y = 100, so they count as walls: 6 + 2 = 8. Grid
        // coordinates are whole numbers that floats hold exactly, which makes comparing with ==
        // reliable.
        if (a->y == 100.0f && b->y == 100.0f)
            ++o->top;
        else
            ++o->walls;
    }, &outline);
    EXPECT_EQ(outline.walls, 8);
    EXPECT_EQ(outline.top, 6);
}

TEST_F(PathMeshTest, LineCrossingsTakeTheFirstComputedPoint) {
    CPathEngineHandle* handle = create(stripInput());
    ASSERT_NE(handle, nullptr);
    const CPathMesh& mesh = handle->engine()->mesh();
    // Cell 0's edges run from its last corner (0, 100) to (0, 0), then along y = 0, x = 100 and
    // y = 100. A segment along x = 0 meets the first edge on its own line (no point), then
    // touches the corners (0, 0) and (0, 100).
    const S_POINT2 unset{-1.0f, -1.0f};
    S_POINT2 first = unset, last = unset;
    // The count of 3 includes the edge on the segment's own line, which yields no point. The
    // points come from the edges y = 0 and y = 100, and the edge x = 100 is parallel and not met.
    EXPECT_EQ(mesh.lineCrossings({0.0f, -50.0f}, {0.0f, 150.0f}, 0, first, last), 3);
    EXPECT_FLOAT_EQ(first.x, 0.0f);
    EXPECT_FLOAT_EQ(first.y, 0.0f);
    EXPECT_FLOAT_EQ(last.x, 0.0f);
    EXPECT_FLOAT_EQ(last.y, 100.0f);
    // A plain crossing: in through x = 0, out through x = 100.
    first = last = unset;
    EXPECT_EQ(mesh.lineCrossings({-50.0f, 50.0f}, {150.0f, 50.0f}, 0, first, last), 2);
    EXPECT_FLOAT_EQ(first.x, 0.0f);
    EXPECT_FLOAT_EQ(last.x, 100.0f);
    EXPECT_FLOAT_EQ(last.y, 50.0f);
}

TEST_F(PathMeshTest, CandidateSetsOfShapes) {
    CPathEngineHandle* handle = create(stripInput());
    ASSERT_NE(handle, nullptr);
    const CPathMesh& mesh = handle->engine()->mesh();
    CLocalBitSet set(&heap, 8);
    // The box spans x from 260 to 340 and so covers columns 2 and 3, which start at 200 and 300.
    EXPECT_TRUE(mesh.circleCandidates(set, {300.0f, 50.0f}, 40.0f, 0));
    // Strips are half-open: cell 1 (x up to 200) touches column 2, cell 4 (from 400) not column 3.
    EXPECT_TRUE(set.test(1) && set.test(2) && set.test(3));
    EXPECT_FALSE(set.test(0) || set.test(4));
    // A box reaching below 0 by less than one strip still counts as column 0; one reaching
    // further, or past the last row, selects nothing.
    EXPECT_TRUE(mesh.circleCandidates(set, {30.0f, 50.0f}, 45.0f, 0));
    EXPECT_TRUE(set.test(0));
    EXPECT_FALSE(mesh.circleCandidates(set, {-80.0f, 50.0f}, 45.0f, 0));
    EXPECT_EQ(set.next(-1), -1);
    // Here x is well inside, but y reaches 50 + 60 = 110, past the only row, which ends at 100.
    EXPECT_FALSE(mesh.circleCandidates(set, {250.0f, 50.0f}, 60.0f, 0));
    // The segment covers columns 1 to 3. Cell 0 is not checked, because its right edge at x = 100
    // touches column 1 and may bring it into the set.
    mesh.segmentCandidates(set, {150.0f, 50.0f}, {350.0f, 50.0f}, 0);
    EXPECT_TRUE(set.test(1) && set.test(2) && set.test(3));
    EXPECT_FALSE(set.test(4));
}

} // namespace
