// Tests of the framework collision scene: bodies join and leave the broad phase at the next step by
// their flags, removed registered bodies keep their engine objects one step longer, the cell grid
// (truncating indices, single- and multi-cell bodies), ground heights over boxes and a height field,
// the ray with no length, the one rebuild when two threads query a stale scene, queries beside a
// rebuild and flag bits changed from two threads, and the field's collision meshes with rays that
// end on them.
#include "ambrix/field/AXCollisionScene.h"

#include "CollisionHeapSupport.h"

#include "vxgl/collision/CollisionBody.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/spatial/BvhResource.h"
#include "vxgl/spatial/CollisionObjectList.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/collision/CollisionRecords.h"

#include "CollisionImageWriter.h"
#include "ContainerWriter.h"
#include "GzBlockWriter.h"
#include "HeapTestSupport.h"
#include "HeightFieldImageWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace ambrix;

using SceneTestHeap = collisionheap::ThreadSafeTestHeap;

class CollisionSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = collisionheap::createTestRoot(m_heap);
        ASSERT_NE(m_root, nullptr);
        m_scene = std::make_unique<AXCollisionScene>();
        ASSERT_TRUE(m_scene->initialize());
    }
    void TearDown() override {
        m_scene.reset();
        if (m_root != nullptr)
            m_root->release();
        EXPECT_EQ(m_heap.blocks.load(), 0);
    }
    uint64_t registered() const { return m_scene->getBroadPhase()->getObjectCount(); }

    SceneTestHeap m_heap;
    vxgl::CCollisionEngine* m_root = nullptr;
    std::unique_ptr<AXCollisionScene> m_scene;
};

TEST_F(CollisionSceneTest, BodiesFollowTheirFlagsAtTheNextStep) {
    AXCollisionBody* box = m_scene->createBoxBody(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 1), 4);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->getGroup(), 4u);
    m_scene->step();
    EXPECT_EQ(registered(), 0u) << "not active: stays out";
    box->activate();
    EXPECT_EQ(registered(), 0u) << "creating or activating never registers at once";
    m_scene->step();
    EXPECT_EQ(registered(), 1u);
    EXPECT_TRUE(box->isRegistered());
    box->deactivate();
    m_scene->step();
    EXPECT_EQ(registered(), 0u);
    box->activate();
    m_scene->step();
    EXPECT_TRUE(box->disable());
    EXPECT_FALSE(box->disable());
    m_scene->step();
    EXPECT_EQ(registered(), 0u);
    EXPECT_TRUE(box->enable());
    m_scene->step();
    EXPECT_EQ(registered(), 1u);

    // Suspended: enabling does nothing and answers true.
    box->suspend();
    EXPECT_TRUE(box->enable());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isSuspended());

    // A character registers through its moving body at the next step.
    AXCollisionBody* chara = m_scene->createCharacterBody(Vector3(10, 0, 10), 180, 30, 45, 64);
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(m_scene->getMovingBodies().size(), 1u);
    EXPECT_EQ(chara->getShapeKind(), 3);
    EXPECT_FLOAT_EQ(chara->getOffset().getY(), -90.0f);
    EXPECT_FLOAT_EQ(chara->getPosition().getY(), 90.0f); // feet at 0: the capsule centre
    m_scene->step();
    EXPECT_TRUE(chara->isRegistered());
}

TEST_F(CollisionSceneTest, RemovedRegisteredBodiesReleaseAStepLater) {
    AXCollisionBody* sphere = m_scene->createSphereBody(Vector3(0, 0, 0), 1, 2);
    sphere->activate();
    m_scene->step();
    vxgl::CCollisionObject* object = sphere->getObject();
    EXPECT_EQ(object->getRefCount(), 2); // the scene's and the broad phase's
    m_scene->removeObject(sphere);
    EXPECT_EQ(m_scene->getPendingReleaseCount(), 1u);
    EXPECT_TRUE(m_scene->getBodies().empty());
    EXPECT_EQ(registered(), 1u);
    EXPECT_EQ(object->getRefCount(), 2);
    m_scene->step();
    EXPECT_EQ(m_scene->getPendingReleaseCount(), 0u);
    EXPECT_EQ(registered(), 0u);
    // An unregistered body lets go at once.
    AXCollisionBody* idle = m_scene->createSphereBody(Vector3(0, 0, 0), 1, 2);
    m_scene->removeObject(idle);
    EXPECT_EQ(m_scene->getPendingReleaseCount(), 0u);
}

TEST_F(CollisionSceneTest, CellGrid) {
    EXPECT_EQ(m_scene->cellKey(-900, 0), m_scene->cellKey(900, 0));
    EXPECT_NE(m_scene->cellKey(1100, 0), m_scene->cellKey(900, 0));

    // Narrower than a cell: only the centre's cell, even across the border at x = 1000.
    AXCollisionBody* narrow = m_scene->createBoxBody(Vector3(950, 0, 500), Vector3(0, 0, 0), Vector3(100, 10, 100), 4);
    EXPECT_FALSE(narrow->isMultiCell());
    EXPECT_EQ(m_scene->getCellCount(), 1u);
    // A cell wide: every cell its box touches (x 1 to 2, z 0).
    AXCollisionBody* wide = m_scene->createBoxBody(Vector3(2000, 0, 500), Vector3(0, 0, 0), Vector3(500, 10, 100), 4);
    EXPECT_TRUE(wide->isMultiCell());
    EXPECT_EQ(m_scene->getCellCount(), 3u);
    std::vector<AXCollisionBody*> found;
    EXPECT_TRUE(m_scene->collectNeighbours(found, Vector3(1500, 0, 500)));
    EXPECT_EQ(std::count(found.begin(), found.end(), wide), 2) << "listed once per cell";
    EXPECT_EQ(std::count(found.begin(), found.end(), narrow), 1);
    EXPECT_TRUE(m_scene->collectCell(found, Vector3(2100, 0, 500)));
    EXPECT_EQ(found, std::vector<AXCollisionBody*>{wide});

    // Moving leaves the old cell and enters the new one; an emptied cell goes away.
    narrow->setPosition(Vector3(5500, 0, 500));
    EXPECT_EQ(m_scene->getCellCount(), 3u);
    EXPECT_TRUE(m_scene->collectCell(found, Vector3(5500, 0, 500)));
    EXPECT_FALSE(m_scene->collectCell(found, Vector3(950, 0, 500)));
    m_scene->removeObject(wide);
    EXPECT_EQ(m_scene->getCellCount(), 1u);
    EXPECT_EQ(m_scene->getGridBodies().size(), 1u);
}

TEST_F(CollisionSceneTest, HalfExtentsAreTheShapesOwnWhateverItsTurn) {
    // A box turned a quarter about y keeps its own half sizes, not its world box's.
    AXCollisionBody* box =
        m_scene->createBoxBody(Vector3(0, 0, 0), Vector3(0, 1.5707964f, 0), Vector3(30, 10, 5), 4);
    AXCollisionBody* cylinder = m_scene->createCylinderBody(Vector3(0, 0, 0), Vector3(0.3f, 0, 0), 40, 6, 4);
    AXCollisionBody* character = m_scene->createCharacterBody(Vector3(0, 0, 0), 160, 40, 45, 2);
    struct Case {
        AXCollisionBody* body;
        float x, y, z;
    };
    for (const Case& c : {Case{box, 30, 10, 5}, Case{cylinder, 6, 20, 6}, Case{character, 0, 0, 0}}) {
        const Vector3 half = c.body->getHalfExtents();
        EXPECT_NEAR(half.getX(), c.x, 1e-4f);
        EXPECT_NEAR(half.getY(), c.y, 1e-4f);
        EXPECT_NEAR(half.getZ(), c.z, 1e-4f);
    }
}

TEST_F(CollisionSceneTest, GroundHeightsAndRays) {
    // A height field rising along x: h = 5 + 0.5 x over 0..40.
    nerithcollision::HeightFieldGrid grid;
    grid.cellsX = 4;
    grid.cellsZ = 4;
    grid.cellSize = 10;
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            grid.heights.push_back(5.0f + 0.5f * float(x * 10));
    const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
    vxgl::CHeightField* field = vxgl::CHeightField::createFromImage(image.data(), image.size(), &m_heap);
    ASSERT_NE(field, nullptr);
    AXCollisionBody* terrain = m_scene->createTerrainBody(field);
    field->release();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getGroup(), 1u);
    EXPECT_EQ(terrain->getMask(), 263u);
    // A capsule standing over it, in group 64: the ground below it, the capsule left out.
    AXCollisionBody* capsule = m_scene->createCapsuleBody(Vector3(15, 40, 15), Vector3(0, 0, 0), 20, 2, 64);
    capsule->activate();
    m_scene->step();
    const Vector3 at = capsule->getPosition();
    EXPECT_NEAR(m_scene->findGroundHeight(at.getX(), at.getZ(), 64), 12.5f, 1e-3f);
    EXPECT_NEAR(m_scene->findGroundHeight(at.getX(), at.getZ(), 0), 40.0f + 10.0f, 1e-3f) << "the capsule's top";
    EXPECT_EQ(m_scene->findGroundHeight(at.getX(), at.getZ(), 64, 20.0f, 30.0f), FLT_MAX);

    // A ray of no length answers nothing without a query.
    markCollisionDirty();
    const AXCollisionHit none = m_scene->castRay(AXCollisionRay{Vector3(15, 100, 15), Vector3(0, -1, 0)}, 0.0f, 0);
    EXPECT_EQ(none.hit, 0);
    EXPECT_EQ(none.object, nullptr);
    EXPECT_EQ(getCollisionDirtyState(), 0);
    const AXCollisionHit down = m_scene->castRay(AXCollisionRay{Vector3(35, 100, 15), Vector3(0, -1, 0)}, 500.0f, 0);
    EXPECT_EQ(down.hit, 1);
    EXPECT_EQ(down.object, terrain->getObject());
    EXPECT_NEAR(down.position.getY(), 22.5f, 1e-3f);
}

TEST_F(CollisionSceneTest, TwoQueryingThreadsRebuildOnce) {
    AXCollisionBody* ground = m_scene->createBoxBody(Vector3(0, -5, 0), Vector3(0, 0, 0), Vector3(500, 5, 500), 4);
    ground->activate();
    m_scene->step();
    for (int round = 0; round < 20; ++round) {
        ground->setPosition(Vector3(0, -5.0f + float(round), 0)); // marks the scene stale
        const uint64_t before = m_scene->getRebuildCount();
        float heights[2] = {0, 0};
        std::thread a([&] { heights[0] = m_scene->findGroundHeight(10, 10, 0); });
        std::thread b([&] { heights[1] = m_scene->findGroundHeight(-10, 10, 0); });
        a.join();
        b.join();
        EXPECT_EQ(m_scene->getRebuildCount(), before + 1);
        EXPECT_FLOAT_EQ(heights[0], float(round));
        EXPECT_FLOAT_EQ(heights[1], float(round));
        m_scene->step();
    }
}

// The field's character jobs query the scene on several workers while one of them, after moving
// its body, rebuilds the grid: a query never reads a grid half rebuilt. The mover leaves the grid's
// bounds every round, so every rebuild recomputes the bounds and the slab frame.
TEST_F(CollisionSceneTest, QueriesNeverSeeAGridHalfRebuilt) {
    AXCollisionBody* mover = m_scene->createBoxBody(Vector3(4000, 100, 4000), Vector3(0, 0, 0), Vector3(1, 1, 1), 8);
    mover->activate();
    for (int i = 0; i < 2000; ++i) {
        AXCollisionBody* box = m_scene->createBoxBody(Vector3(float(i % 64) * 60.0f - 2000.0f, 50.0f,
                                                              float(i / 64) * 60.0f - 2000.0f),
                                                      Vector3(0, 0, 0), Vector3(10, 10, 10), 8);
        box->activate();
    }
    // The ground is the last object the bounds take in: a query during the bounds pass of a rebuild
    // would find the grid covering the boxes only.
    AXCollisionBody* ground = m_scene->createBoxBody(Vector3(0, -5, 0), Vector3(0, 0, 0), Vector3(5000, 5, 5000), 4);
    ground->activate();
    m_scene->step();
    ASSERT_FLOAT_EQ(m_scene->findGroundHeight(-4100, -4100, 8), 0.0f);

    constexpr int kRounds = 2000;
    std::atomic<bool> moving{true};
    std::atomic<int> misses{0};
    std::thread movingJob([&] {
        for (int round = 0; round < kRounds; ++round) {
            mover->setPosition(Vector3(4000, 1000.0f + float(round) * 10.0f, 4000));
            if (m_scene->findGroundHeight(4000, 4000, 8) != 0.0f)
                misses.fetch_add(1);
        }
        moving.store(false);
    });
    std::vector<std::thread> queryingJobs;
    for (int j = 0; j < 3; ++j)
        queryingJobs.emplace_back([&, j] {
            while (moving.load())
                if (m_scene->findGroundHeight(-4100.0f + float(j), -4100, 8) != 0.0f)
                    misses.fetch_add(1);
        });
    movingJob.join();
    for (std::thread& job : queryingJobs)
        job.join();
    EXPECT_EQ(misses.load(), 0);
}

// The stage's per-frame reset deactivates every body while the characters' visibility jobs enable
// and disable theirs on other workers: each side's bits survive the other's changes.
TEST_F(CollisionSceneTest, FlagBitsChangedFromTwoThreadsAreNeverLost) {
    AXCollisionBody* body = m_scene->createBoxBody(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 1), 4);
    ASSERT_NE(body, nullptr);
    constexpr int kRounds = 200000;
    std::atomic<int> ready{0};
    int lostActive = 0;
    int lostEnabled = 0;
    auto startTogether = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
    };
    std::thread stage([&] {
        startTogether();
        for (int i = 0; i < kRounds; ++i) {
            body->activate();
            lostActive += body->isActive() ? 0 : 1;
            body->deactivate();
            lostActive += body->isActive() ? 1 : 0;
        }
    });
    std::thread visibility([&] {
        startTogether();
        for (int i = 0; i < kRounds; ++i) {
            body->disable();
            lostEnabled += body->isEnabled() ? 1 : 0;
            body->enable();
            lostEnabled += body->isEnabled() ? 0 : 1;
        }
    });
    stage.join();
    visibility.join();
    EXPECT_EQ(lostActive, 0);
    EXPECT_EQ(lostEnabled, 0);
    EXPECT_TRUE(body->isEnabled());
    EXPECT_FALSE(body->isActive());
    // Both orders of the last two changes leave the same word.
    const uint16_t word = body->getFlags();
    body->activate();
    body->disable();
    body->enable();
    body->deactivate();
    EXPECT_EQ(body->getFlags(), word);
}

// The reader table's collision slots go through the root: a hierarchy image becomes a mesh the
// scene stands bodies on; a collision file becomes its object list.
TEST_F(CollisionSceneTest, ReaderSlotsLoadThroughTheRoot) {
    const std::vector<vxgl::S_BVH_NODE> nodes = {
        nerithcollision::makeBvhNode({100, 3, 100}, {-100, 3, -100}, 0, vxgl::S_BVH_NODE::kLeafDistance, 2, 0)};
    const std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3};
    const std::vector<nerithcollision::HullPoint> vertices = {
        {-100, 3, -100}, {-100, 3, 100}, {100, 3, 100}, {100, 3, -100}};
    const std::vector<uint8_t> image = nerithcollision::buildBvhImage(nodes, triangles, vertices);
    vxgl::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.setBuffer(image.data(), 0, image.size()));
    vxgl::CResource* resource = getResourceReaders()->readBvh(&stream, nullptr);
    ASSERT_NE(resource, nullptr);
    auto* mesh = static_cast<vxgl::CBvhResource*>(resource);
    AXCollisionBody* floor = m_scene->createMeshBody(mesh, 2);
    resource->release();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getMask(), 7u);
    floor->activate();
    m_scene->step();
    EXPECT_NEAR(m_scene->findGroundHeight(10, 20, 0), 3.0f, 1e-4f);

    // A truncated image reads as nothing.
    ASSERT_TRUE(stream.setBuffer(image.data(), 0, image.size() - 8));
    EXPECT_EQ(getResourceReaders()->readBvh(&stream, nullptr), nullptr);

    vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(1, 2, 3, 1), 4};
    nerithcollision::CollisionFileShape shape{1, std::vector<uint8_t>(20)};
    std::memcpy(shape.record.data(), &sphere, 20);
    const std::vector<uint8_t> file = nerithcollision::buildCollisionFileImage(0, {shape}, {});
    ASSERT_TRUE(stream.setBuffer(file.data(), 0, file.size()));
    vxgl::CResource* list = getResourceReaders()->readCollisionData(&stream, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(static_cast<vxgl::CCollisionObjectList*>(list)->getCount(), 1u);
    list->release();
}

// A placed object's collision file becomes one inactive body outside the grid: a hull as it is,
// a primitive as a copy of the file's first shape.
TEST_F(CollisionSceneTest, ObjectBodiesComeFromCollisionFiles) {
    vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(1, 2, 3, 1), 4};
    nerithcollision::CollisionFileShape first{1, std::vector<uint8_t>(20)};
    std::memcpy(first.record.data(), &sphere, 20);
    sphere.radius = 9;
    nerithcollision::CollisionFileShape second{1, std::vector<uint8_t>(20)};
    std::memcpy(second.record.data(), &sphere, 20);
    const std::vector<uint8_t> shapes = nerithcollision::buildCollisionFileImage(0, {first, second}, {});

    std::vector<nerithcollision::HullPoint> points;
    std::vector<uint16_t> faces;
    nerithcollision::buildGeodesicSphere(2, points, faces);
    std::vector<uint8_t> hullImage;
    ASSERT_TRUE(nerithcollision::buildHullImage(points, faces, false, hullImage));
    const std::vector<uint8_t> hull = nerithcollision::buildCollisionFileImage(2, {}, hullImage);

    struct Case {
        const std::vector<uint8_t>* file;
        int kind;
        float halfX;
    };
    for (const Case& c : {Case{&shapes, vxgl::COLL_SHAPE_SPHERE, 4.0f}, Case{&hull, vxgl::COLL_SHAPE_CONVEX_HULL, 1.0f}}) {
        AXCollisionBody* body = m_scene->createObjectBody(c.file->data(), c.file->size(), 16);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getShapeKind(), c.kind);
        EXPECT_NEAR(body->getHalfExtents().getX(), c.halfX, 0.01f);
        EXPECT_EQ(body->getMask(), 263u);
        EXPECT_TRUE(body->isEnabled());
        EXPECT_FALSE(body->isActive());
        EXPECT_TRUE(m_scene->getGridBodies().empty());
        m_scene->removeObject(body);
    }

    EXPECT_EQ(m_scene->createObjectBody(shapes.data(), shapes.size() - 4, 16), nullptr) << "truncated";
    std::vector<uint8_t> wrong = shapes;
    wrong[0] = 'X';
    EXPECT_EQ(m_scene->createObjectBody(wrong.data(), wrong.size(), 16), nullptr);
    EXPECT_EQ(m_scene->createObjectBody(nullptr, 0, 16), nullptr);
    EXPECT_TRUE(m_scene->getBodies().empty());
}

// A collision file holding one square floor mesh at height y.
std::vector<uint8_t> floorFile(float y) {
    const std::vector<vxgl::S_BVH_NODE> nodes = {
        nerithcollision::makeBvhNode({100, y, 100}, {-100, y, -100}, 0, vxgl::S_BVH_NODE::kLeafDistance, 2, 0)};
    const std::vector<nerithcollision::HullPoint> vertices = {{-100, y, -100}, {-100, y, 100}, {100, y, 100}, {100, y, -100}};
    return nerithcollision::buildCollisionFileImage(1, {}, nerithcollision::buildBvhImage(nodes, {0, 1, 2, 0, 2, 3}, vertices));
}

// The field's collision files: one file's mesh, or every mesh of a compressed container of files.
TEST_F(CollisionSceneTest, CollisionBodiesFromAFileOrACompressedContainerOfFiles) {
    testsupport::SmallFrameworkHeaps heaps;
    const std::vector<uint8_t> low = floorFile(3);
    AXCollisionBody* single = m_scene->loadCollisionBodies(low.data(), low.size(), 2);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getShapeKind(), vxgl::COLL_SHAPE_MESH);
    EXPECT_EQ(single->getMask(), 7u);
    EXPECT_FALSE(single->isActive());
    EXPECT_EQ(m_scene->getGridBodies().size(), 1u);
    m_scene->removeObject(single);

    vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(0, 0, 0, 1), 4};
    nerithcollision::CollisionFileShape shape{1, std::vector<uint8_t>(20)};
    std::memcpy(shape.record.data(), &sphere, 20);
    std::vector<uint8_t> image;
    ASSERT_TRUE(nerithcontainer::buildContainer({{"floor", floorFile(3)},
                                                 {"ball", nerithcollision::buildCollisionFileImage(0, {shape}, {})},
                                                 {"upper", floorFile(8)}},
                                                1, image));
    std::vector<uint8_t> packed;
    ASSERT_TRUE(gzblock::writeBlockStream(packed, image.data(), image.size(), gzblock::kDefaultBlockSize));
    AXCollisionBody* last = m_scene->loadCollisionBodies(packed.data(), packed.size(), 4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(m_scene->getBodies().size(), 2u) << "a file without a mesh makes no body";
    EXPECT_EQ(m_scene->getBodies().back(), last);
    for (AXCollisionBody* body : m_scene->getBodies())
        body->activate();
    m_scene->step();
    EXPECT_NEAR(m_scene->findGroundHeight(10, 20, 0), 8.0f, 1e-4f);

    EXPECT_EQ(m_scene->loadCollisionBodies(image.data(), 12, 4), nullptr) << "neither a file nor a container";
    EXPECT_EQ(m_scene->loadCollisionBodies(nullptr, 0, 4), nullptr);
    // The bodies go back to the User heap before the heaps go.
    m_scene.reset();
}

// Bodies take the User heap while it exists and the host allocator otherwise; each goes back where
// it came from, even when the heaps came or went in between.
TEST_F(CollisionSceneTest, BodiesLiveInTheUserHeapWhileItExists) {
    ASSERT_EQ(getHeapAllocationCount(HEAP_KIND_USER), -1);
    AXCollisionBody* hostBody = m_scene->createBoxBody(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 1), 4);
    ASSERT_NE(hostBody, nullptr);
    {
        testsupport::SmallFrameworkHeaps heaps;
        ASSERT_TRUE(heaps.ok());
        const int64_t before = getHeapAllocationCount(HEAP_KIND_USER);
        AXCollisionBody* removed = m_scene->createSphereBody(Vector3(5, 0, 0), 1.0f, 4);
        AXCollisionBody* kept = m_scene->createCharacterBody(Vector3(9, 0, 0), 180.0f, 30.0f, 0.5f, 1);
        ASSERT_NE(removed, nullptr);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before + 2);
        m_scene->removeObject(removed);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before + 1);
        // A body made before the heaps existed is not the User heap's to take back.
        m_scene->removeObject(hostBody);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before + 1);
        m_scene->step();
        // The scene's teardown returns the rest.
        m_scene.reset();
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before);
    }
    // Without the heaps again, bodies come from the host.
    m_scene = std::make_unique<AXCollisionScene>();
    ASSERT_TRUE(m_scene->initialize());
    AXCollisionBody* again = m_scene->createBoxBody(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 1), 4);
    ASSERT_NE(again, nullptr);
    m_scene->removeObject(again);
}

// A collision mesh handed with its data resource leaves the container read from the file in that
// resource, which gives it back with itself; a second file's container takes the place of the
// first, which is given back at once; a refused file leaves nothing.
TEST_F(CollisionSceneTest, AFieldCollisionMeshKeepsItsContainerInItsDataResource) {
    const std::vector<uint8_t> file = floorFile(-100.0f);
    AXResourceData* data = createResourceData(nullptr, &m_heap);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(m_scene->addCollisionMesh(file.data(), 8, 2, data), nullptr);
    EXPECT_EQ(data->getAttachedResource(), nullptr);
    ASSERT_NE(m_scene->addCollisionMesh(file.data(), file.size(), 2, data), nullptr);
    auto* first = dynamic_cast<vxgl::CCollisionObjectList*>(data->getAttachedResource());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRefCount(), 1) << "the resource's reference only";
    ASSERT_NE(first->getItem(0), nullptr);
    EXPECT_EQ(first->getItem(0)->getKind(), vxgl::COLL_SHAPE_MESH);
    first->addRef();
    ASSERT_NE(m_scene->addCollisionMesh(file.data(), file.size(), 4, data), nullptr);
    EXPECT_NE(data->getAttachedResource(), nullptr);
    EXPECT_NE(data->getAttachedResource(), first);
    EXPECT_EQ(first->getRefCount(), 1) << "the first container is given back";
    first->release();
    data->release(); // the heap's count at the end shows the second container went with it
}

// The field's collision mesh: group as given, mask 263, active, in the grid over every cell it
// spans; a ray cast from inside the scene's bounds, past a body the mask leaves out, finds the
// floor at the very bottom of the bounds from any height.
TEST_F(CollisionSceneTest, FieldCollisionMeshUnderACharacter) {
    m_scene->setCellSize(1000.0f);
    const std::vector<uint8_t> file = floorFile(-100.0f);
    EXPECT_EQ(m_scene->addCollisionMesh(nullptr, 0, 2), nullptr);
    EXPECT_EQ(m_scene->addCollisionMesh(file.data(), 8, 2), nullptr) << "truncated";
    AXCollisionBody* floor = m_scene->addCollisionMesh(file.data(), file.size(), 2);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getGroup(), 2u);
    EXPECT_EQ(floor->getMask(), 263u);
    EXPECT_TRUE(floor->isActive());
    EXPECT_EQ(m_scene->getGridBodies().size(), 1u);
    // A character body in group 32 above it stretches the bounds upwards.
    AXCollisionBody* body = m_scene->createCharacterBody(Vector3(0, 0, 0), 60, 20, 45, 32);
    ASSERT_NE(body, nullptr);
    m_scene->step();
    ASSERT_TRUE(floor->isRegistered());
    int misses = 0;
    for (int i = 0; i < 200; ++i) {
        const float y = -90.0f + float(i) * 0.73f;
        markCollisionDirty();
        const AXCollisionHit hit =
            m_scene->castRay(AXCollisionRay{Vector3(1.5f, y, -2.25f), Vector3(0, -1, 0)}, 100000.0f, 263);
        if (hit.hit == 0 || hit.object != floor->getObject() || std::fabs(hit.position.getY() + 100.0f) > 1e-3f)
            ++misses;
    }
    EXPECT_EQ(misses, 0) << "rays from inside the bounds that lost the floor at their far end";
}

// The scene's own state follows the same rule as its bodies.
TEST_F(CollisionSceneTest, ACreatedSceneLivesInTheUserHeapWhileItExists) {
    AXCollisionScene* hostScene = AXCollisionScene::create();
    ASSERT_NE(hostScene, nullptr);
    {
        testsupport::SmallFrameworkHeaps heaps;
        ASSERT_TRUE(heaps.ok());
        const int64_t before = getHeapAllocationCount(HEAP_KIND_USER);
        AXCollisionScene* scene = AXCollisionScene::create();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before + 1);
        ASSERT_TRUE(scene->initialize());
        ASSERT_NE(scene->createSphereBody(Vector3(5, 0, 0), 1.0f, 4), nullptr);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before + 2);
        AXCollisionScene::destroy(scene);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before);
        // A scene made before the heaps existed goes back to the host.
        AXCollisionScene::destroy(hostScene);
        EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before);
    }
}

} // namespace
