// Effect collision: the particle manager table, the contact and pair handlers driven by hand-made
// pairs and contacts over real collision objects, the responses, the collision shape records and
// the process-wide set-up over a published collision engine.
#include "vxgl/effect/EffectCollision.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/effect/EffectCollisionShape.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace {

using namespace vxgl;

// Counts the blocks in use. The counter is atomic because the heap reports itself as thread safe,
// so several threads may allocate and free at once.
class SharedHeap final : public IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG&) override {
        ++blocks;
        // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20
        // bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        --blocks;
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    std::atomic<int64_t> blocks{0};
};

// The node kind the tests give a row of their own: its response is g_response.
constexpr int32_t kTestKind = 12;
// Global because the lambda put in the operations row captures nothing. A test sets it before
// sending a contact, and SetUp puts it back to the rigid response.
uint32_t g_response = EFFECT_RESPONSE_RIGID;
int g_callbacks = 0;

// Particle record layout of the test node.
constexpr int32_t kPosition = 32, kVelocity = 48, kSpin = 64, kMass = 80, kRestitution = 84, kFriction = 88,
                  kOrientation = 96, kRotation = 160, kInertia = 224, kRecordBytes = 256;

// Stores each request by value, so a test can look at it after the handler has returned, and
// accepts it by answering true.
class RecordingScene final : public IEffectCollisionScene {
public:
    bool requestUpdate(const S_EFFECT_PAIR_REQUEST& request) override {
        requests.push_back(request);
        return true;
    }
    std::vector<S_EFFECT_PAIR_REQUEST> requests;
};

// Writes consecutive floats into a raw record. Three values at kMass therefore fill mass (80),
// restitution (84) and friction (88) in one call.
void putFloats(uint8_t* at, std::initializer_list<float> values) {
    std::memcpy(at, values.begin(), values.size() * sizeof(float));
}
std::vector<float> floatsAt(const uint8_t* at, int n) {
    std::vector<float> out(size_t(n), 0.0f);
    std::memcpy(out.data(), at, size_t(n) * sizeof(float));
    return out;
}
// The size check comes first because the loop indexes got by the length of want. A failed ASSERT
// leaves only this helper, not the test that called it.
void expectNear(const std::vector<float>& got, std::initializer_list<float> want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    size_t i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[i], w, 1e-5f) << what << " component " << i;
        ++i;
    }
}

// Sets up one registered node, one particle record that belongs to it and two unit spheres. The
// particle's sphere is centred at the origin and the obstacle's at (0, -2, 0), so they touch at
// (0, -1, 0), the point most tests use for the contact.
class EffectCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_row = sharedElementOps();
        // Only the collision response is replaced; the other entries stay those copied from the
        // shared row.
        m_row.getCollisionGroup = [](uint8_t*) { return g_response; };
        // The row is registered by address and lives in the fixture, so TearDown has to take it
        // out again before the fixture goes away.
        setEffectElementOps(kTestKind, &m_row);
        m_table = CEffectParticleManagerTable::acquire(&m_heap);
        ASSERT_NE(m_table, nullptr);
        std::memset(m_node, 0, sizeof m_node);
        std::memcpy(m_node + kElementKind, &kTestKind, 4);
        // Attributes start at -1, meaning absent. The zeros left by the memset would otherwise
        // read as a valid offset to the start of the record.
        for (int32_t a = 0; a < kElementAttributeCount; ++a) {
            const int32_t none = -1;
            std::memcpy(m_node + kElementAttributes + 4 * a, &none, 4);
        }
        // Pairs an attribute id with its byte offset in the particle record. For {28, kMass}, the
        // integer at kElementAttributes + 112 becomes 80.
        const std::pair<int32_t, int32_t> fields[] = {{6, kPosition}, {10, kVelocity}, {11, kSpin}, {7, kOrientation},
                                                      {8, kRotation}, {16, kInertia},  {28, kMass}, {40, kRestitution},
                                                      {41, kFriction}};
        for (auto [id, offset] : fields)
            std::memcpy(m_node + kElementAttributes + 4 * id, &offset, 4);
        m_slot = m_table->registerNode(m_node);
        ASSERT_NE(m_slot, CEffectParticleManagerTable::kNoSlot);
        std::memset(m_particle, 0, sizeof m_particle);
        // A recognisable nonzero state: the tests tell from it whether the particle was left alone
        // (7), killed (0) or marked with a further bit.
        m_particle[kParticleStateWord] = 7;
        // This index leads from a particle back to its node. One byte is enough, as the table has
        // 256 slots.
        m_particle[kParticleTableIndex] = uint8_t(m_slot);
        // Mass 1, restitution 1 and friction 0 make a lossless bounce unless a test overrides
        // them.
        putFloats(m_particle + kMass, {1.0f, 1.0f, 0.0f});
        m_particleObject = m_engine.createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 1), 1.0f});
        m_obstacle = m_engine.createShape1(S_COLL_SPHERE{CollVector(0, -2, 0, 1), 1.0f});
        // The flag and the record pointer mark this object as the particle's side of a pair. The
        // obstacle gets no user block, so the handlers can tell the two apart in either order.
        m_particleObject->setUserBlock(kEffectParticleFlag, nullptr, nullptr, m_particle);
        g_callbacks = 0;
        g_response = EFFECT_RESPONSE_RIGID;
    }
    // The objects go back while the engine still exists, and the node leaves the table before the
    // table itself is released.
    void TearDown() override {
        m_particleObject->release();
        m_obstacle->release();
        m_table->unregisterNode(m_node);
        m_table->release();
        setEffectElementOps(kTestKind, nullptr);
    }

    // A contact of the particle's object (as A or as B) with the obstacle.
    uint64_t contact(bool particleIsA, std::initializer_list<float> own, std::initializer_list<float> other,
                     std::initializer_list<float> normalFromA) {
        // The arguments are given from the particle's side and sorted into A and B here. The
        // normal is not turned round: it must already point away from A, so a caller that makes
        // the particle B has to flip it.
        S_CE_BNP_INPUT pair{};
        pair.a = particleIsA ? m_particleObject : m_obstacle;
        pair.b = particleIsA ? m_obstacle : m_particleObject;
        const float* o = own.begin();
        const float* t = other.begin();
        CollVector ownPoint(o[0], o[1], o[2], 1.0f), otherPoint(t[0], t[1], t[2], 1.0f);
        pair.output.pointA = particleIsA ? ownPoint : otherPoint;
        pair.output.pointB = particleIsA ? otherPoint : ownPoint;
        // Without this mark the handler takes the pair as not touching and leaves the particle as
        // it is, whatever the points say.
        pair.output.hit = 1;
        std::memcpy(pair.output.normal, normalFromA.begin(), 12);
        CEffectCollisionHandler handler;
        return handler.onContact(&pair, &pair.output, m_table);
    }

    // Declared before the engine, which is built with its address. Members are destroyed in
    // reverse order, so the heap outlives the engine.
    SharedHeap m_heap;
    CCollisionEngine m_engine{&m_heap};
    S_EFFECT_ELEMENT_OPS m_row{};
    CEffectParticleManagerTable* m_table = nullptr;
    alignas(8) uint8_t m_node[kKindElementHeaderBytes];
    alignas(16) uint8_t m_particle[kRecordBytes];
    uint32_t m_slot = 0;
    CCollisionObject* m_particleObject = nullptr;
    CCollisionObject* m_obstacle = nullptr;
};

TEST_F(EffectCollisionTest, TheTableGivesANodeOneSlotAndRefusesThe257th) {
    EXPECT_EQ(m_table->registerNode(m_node), m_slot) << "the same node twice";
    EXPECT_EQ(m_table->nodeOfParticle(m_particle), m_node);
    // Single bytes serve as nodes because the table is tested on distinct addresses only.
    std::vector<uint8_t> others(CEffectParticleManagerTable::kSlots);
    // Runs 255 times; together with the fixture's own node this fills all 256 slots.
    for (uint32_t i = 0; i + 1 < CEffectParticleManagerTable::kSlots; ++i)
        EXPECT_NE(m_table->registerNode(&others[i]), CEffectParticleManagerTable::kNoSlot) << i;
    EXPECT_EQ(m_table->registerNode(&others.back()), CEffectParticleManagerTable::kNoSlot) << "the 257th node";
    // A null node and one that was refused a slot are both accepted and change nothing; the next
    // call then frees a real slot.
    m_table->unregisterNode(nullptr);
    m_table->unregisterNode(&others.back());
    m_table->unregisterNode(&others[3]);
    EXPECT_EQ(m_table->findNode(&others[3]), CEffectParticleManagerTable::kNoSlot);
    EXPECT_NE(m_table->registerNode(&others.back()), CEffectParticleManagerTable::kNoSlot) << "a freed slot is reused";
    // One entry, others[3], is already out of the table by now, so this also unregisters a node
    // twice.
    for (uint8_t& other : others)
        m_table->unregisterNode(&other);
    EXPECT_EQ(m_table->busyCount(), 0);
    m_table->waitIdle();
    // A handler that never leaves holds a wait only until the program quits.
    m_table->enterBusy();
    // The busy count is 1 and no other thread will lower it, so the wait below can end only
    // through this check.
    CEffectParticleManagerTable::setQuitCheck([] { return true; });
    m_table->waitIdle();
    // The check is shared by the whole process; left in place it would cut short the waits of
    // later tests.
    CEffectParticleManagerTable::setQuitCheck(nullptr);
    m_table->leaveBusy();
}

TEST_F(EffectCollisionTest, KillClearsTheStateWordAndStillCallsTheCallback) {
    g_response = EFFECT_RESPONSE_KILL;
    // Stored in the node itself, so the handler reaches it through the particle's table index.
    setNodeCollisionCallback(m_node, [](uint8_t*, uint8_t*, S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*) { ++g_callbacks; });
    EXPECT_EQ(contact(true, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}), 1u);
    EXPECT_EQ(m_particle[kParticleStateWord], 0);
    EXPECT_EQ(m_particle[kParticleTableIndex], 0);
    EXPECT_EQ(g_callbacks, 1);

    // An unknown response answers 0 at once, without the callback.
    m_particle[kParticleStateWord] = 7;
    g_response = 0xFFFFFFFF;
    EXPECT_EQ(contact(true, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}), 0u);
    // The state is still 7 and the callback count still 1, so an unknown response neither touches
    // the particle nor reports the contact.
    EXPECT_EQ(m_particle[kParticleStateWord], 7);
    EXPECT_EQ(g_callbacks, 1);
    setNodeCollisionCallback(m_node, nullptr);
}

TEST_F(EffectCollisionTest, AFreedSlotOrNoContactLeavesTheParticleAlone) {
    g_response = EFFECT_RESPONSE_KILL;
    // The value-initialised pair has no hit mark, so even the kill response must not act on it.
    S_CE_BNP_INPUT pair{};
    pair.a = m_particleObject;
    pair.b = m_obstacle;
    CEffectCollisionHandler handler;
    EXPECT_EQ(handler.onContact(&pair, &pair.output, m_table), 1u) << "no contact";
    EXPECT_EQ(m_particle[kParticleStateWord], 7);
    // The particle still carries the index of the slot just emptied. The handler has to notice
    // that no node is there before it asks for a response.
    m_table->unregisterNode(m_node);
    EXPECT_EQ(contact(true, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}), 1u);
    EXPECT_EQ(m_particle[kParticleStateWord], 7) << "the node left the table before the contact came";
    // The early way out must lower the busy count too, otherwise waitIdle would go on waiting for
    // a handler that has long returned.
    EXPECT_EQ(m_table->busyCount(), 0);
}

TEST_F(EffectCollisionTest, CoincidingPointsBounceAlongTheNormalWithoutAMove) {
    // Restitution 1, no friction: the normal speed turns over and the energy stays.
    for (bool particleIsA : {true, false}) {
        putFloats(m_particle + kPosition, {0, 0, 0});
        putFloats(m_particle + kVelocity, {3, -4, 0});
        putFloats(m_particle + kMass, {2.0f, 1.0f, 0.0f});
        // The particle is above the obstacle. As A its normal points down to the obstacle; as B
        // the normal comes up from the obstacle.
        const float n = particleIsA ? -1.0f : 1.0f;
        EXPECT_EQ(contact(particleIsA, {0, -1, 0}, {0, -1, 0}, {0, n, 0}), 1u);
        // Only the normal part changes, from -4 to 4; without friction the 3 along the surface
        // stays, and the speed is 5 before and after.
        expectNear(floatsAt(m_particle + kVelocity, 3), {3, 4, 0}, particleIsA ? "as A" : "as B");
        expectNear(floatsAt(m_particle + kPosition, 3), {0, 0, 0}, "position");
        CollVector at;
        m_particleObject->getPosition(at);
        EXPECT_EQ(at.y(), 0.0f);
    }
}

TEST_F(EffectCollisionTest, AParticleMovingAwayIsNotEvenPushedOut) {
    putFloats(m_particle + kPosition, {0, 0, 0});
    putFloats(m_particle + kVelocity, {0, 1, 0});
    // The points are 0.5 apart, which would move an approaching particle. This one already leaves
    // along the normal, so neither its velocity nor its position may change.
    EXPECT_EQ(contact(true, {0, -1, 0}, {0, -0.5f, 0}, {0, -1, 0}), 1u);
    expectNear(floatsAt(m_particle + kVelocity, 3), {0, 1, 0}, "velocity");
    expectNear(floatsAt(m_particle + kPosition, 3), {0, 0, 0}, "position");
}

TEST_F(EffectCollisionTest, SeparatedPointsMoveTheParticleAndItsObjectOut) {
    putFloats(m_particle + kPosition, {0, 0, 0});
    putFloats(m_particle + kVelocity, {0, -1, 0});
    EXPECT_EQ(contact(false, {0, -1, 0}, {0, -0.75f, 0}, {0, 1, 0}), 1u);
    // The particle moves by the obstacle's point minus its own: -0.75 - (-1) = 0.25 upwards.
    expectNear(floatsAt(m_particle + kPosition, 3), {0, 0.25f, 0}, "position");
    expectNear(floatsAt(m_particle + kVelocity, 3), {0, 1, 0}, "restitution 1 turns the normal speed over");
}

TEST_F(EffectCollisionTest, PushOutMovesByTheContactGapAndMarksTheParticle) {
    g_response = EFFECT_RESPONSE_PUSH_OUT;
    putFloats(m_particle + kPosition, {1, 2, 3});
    // The gap is (0.5, -0.5, 0) - (0, -1, 0) = (0.5, 0.5, 0), and the whole of it is applied,
    // including the part across the normal.
    EXPECT_EQ(contact(true, {0, -1, 0}, {0.5f, -0.5f, 0}, {0, -1, 0}), 1u);
    expectNear(floatsAt(m_particle + kPosition, 3), {1.5f, 2.5f, 3}, "position");
    CollVector at;
    m_particleObject->getPosition(at);
    // The object is shifted by the gap and not set to the particle's position: it starts at the
    // origin and ends at (0.5, 0.5), while the record reads (1.5, 2.5).
    EXPECT_FLOAT_EQ(at.x(), 0.5f);
    EXPECT_FLOAT_EQ(at.y(), 0.5f);
    // The mark is added to the state word, so the bits already in it survive.
    EXPECT_EQ(m_particle[kParticleStateWord], 7 | kParticlePushedOut);
}

TEST_F(EffectCollisionTest, SlidingFrictionSpinsThroughTheWorldInertia) {
    // Orientation and rotation identity, moments 2: the world inertia is 2 I.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // SetUp zeroes the record, and zero matrices would give no usable world inertia, so both have
    // to be filled in.
    std::memcpy(m_particle + kOrientation, identity, 64);
    std::memcpy(m_particle + kRotation, identity, 64);
    putFloats(m_particle + kInertia, {2, 2, 2});
    putFloats(m_particle + kPosition, {0, 0, 0});
    putFloats(m_particle + kVelocity, {1, -1, 0});
    putFloats(m_particle + kSpin, {0, 0, 0});
    // With restitution 0 the normal impulse only stops the approach: mass 1 times speed 1 gives jn
    // = 1. Friction 0.5 then limits the tangent part to 0.5, of which 0.25 is applied, so x drops
    // from 1 to 0.75.
    putFloats(m_particle + kMass, {1.0f, 0.0f, 0.5f});
    EXPECT_EQ(contact(false, {0, -1, 0}, {0, -1, 0}, {0, 1, 0}), 1u);
    // jn = 1; the slide keeps half of mu jn against the tangent; torque r x P = (0, 0, -0.25).
    expectNear(floatsAt(m_particle + kVelocity, 3), {0.75f, 0, 0}, "velocity");
    // The arm is (0, -1, 0) and the impulse (-0.25, 0, 0), giving a torque of -0.25 about z;
    // divided by the moment 2 that is -0.125.
    expectNear(floatsAt(m_particle + kSpin, 3), {0, 0, -0.125f}, "spin");
}

TEST_F(EffectCollisionTest, ThePairHandlerAsksTheNodesSceneForAContactTest) {
    RecordingScene scene;
    // The handler gets here from the particle: its table index gives the node, and the node holds
    // the scene to ask.
    storePointer(m_node + kElementCollisionHandler, &scene);
    CCollisionBpPair pair{m_obstacle, m_particleObject, 0};
    CEffectCollisionHandler handler;
    EXPECT_EQ(handler.onPair(&pair, m_table), 0u);
    ASSERT_EQ(scene.requests.size(), 1u);
    // The request keeps the order of the pair, although the particle is the second object here.
    EXPECT_EQ(scene.requests[0].a, m_obstacle);
    EXPECT_EQ(scene.requests[0].b, m_particleObject);
    EXPECT_EQ(scene.requests[0].state, 1);
    // The scene is a local of this test, so the node must not keep its address after the test
    // ends.
    storePointer(m_node + kElementCollisionHandler, nullptr);
}

// --- Shapes ---

TEST(EffectCollisionShape, ParametersFollowTheKind) {
    // Each store is a byte offset and a float written over the initialised record; parameters
    // lists what must then be read back.
    struct Case {
        int32_t kind;
        std::vector<std::pair<uint32_t, float>> stores;
        std::vector<float> parameters;
    };
    // The box stores half extents and reports full ones, 1 as 2. The capsule stores a radius, 1.5
    // reported as 3, but its length 4 as it is. Cylinder and capsule have two parameters, and
    // asking for a third gives 0.
    const Case cases[] = {
        {EFFECT_SHAPE_BOX, {{80, 1}, {84, 2}, {88, 3}}, {2, 4, 6}},
        {EFFECT_SHAPE_SPHERE, {}, {10}},
        {EFFECT_SHAPE_CYLINDER, {}, {10, 10, 0}},
        {EFFECT_SHAPE_CAPSULE, {{48, 1.5f}, {52, 4}}, {3, 4, 0}},
        {EFFECT_SHAPE_VALUE, {}, {10}},
    };
    // Indexed by the kind's own number, not by the position in the cases above.
    const int32_t counts[] = {3, 1, 2, 2, 1};
    for (const Case& c : cases) {
        alignas(16) uint8_t record[96];
        ASSERT_TRUE(initShape(record, c.kind));
        for (auto [at, value] : c.stores)
            std::memcpy(record + at, &value, 4);
        const S_EFFECT_SHAPE_OPS* row = boundCollisionShapeOps(record);
        ASSERT_EQ(row, effectShapeOps(c.kind));
        EXPECT_EQ(row->getParameterCount(record), counts[c.kind]);
        for (size_t i = 0; i < c.parameters.size(); ++i)
            EXPECT_FLOAT_EQ(row->getParameter(record, int32_t(i)), c.parameters[i]) << c.kind << " " << i;
        unbindShape(record);
        EXPECT_EQ(boundCollisionShapeOps(record), nullptr);
    }
    alignas(16) uint8_t record[96] = {};
    // A refused kind must leave the record as it was, which the zero first byte shows.
    EXPECT_FALSE(initShape(record, 5));
    EXPECT_EQ(record[0], 0);
    // The bad kind now sits in the record itself, so bindShape has to check what it reads there
    // instead of relying on initShape.
    const int32_t bad = 5;
    std::memcpy(record + kEffectShapeKind, &bad, 4);
    EXPECT_FALSE(bindShape(record));
    EXPECT_EQ(boundCollisionShapeOps(record), nullptr);
    EXPECT_EQ(effectShapeRecordSize(bad), 0u);
}

TEST(EffectCollisionShape, RecordsMadeInMemoryTakeTheDefaults) {
    // Filled with garbage first: every byte of the record is written.
    alignas(16) uint8_t box[96];
    std::memset(box, 0xAB, sizeof box);
    ASSERT_TRUE(writeDefaultShape(box, EFFECT_SHAPE_BOX));
    uint32_t size;
    int32_t kind;
    std::memcpy(&size, box, 4);
    std::memcpy(&kind, box + kEffectShapeKind, 4);
    EXPECT_EQ(size, 96u);
    EXPECT_EQ(kind, EFFECT_SHAPE_BOX);
    // The bytes are effect data: no row until bound.
    EXPECT_EQ(boundCollisionShapeOps(box), nullptr);
    // Writing the defaults fills in data only, and binding is a separate step. initShape, used for
    // the capsule below, leaves the record bound.
    ASSERT_TRUE(bindShape(box));
    const S_EFFECT_SHAPE_OPS* row = boundCollisionShapeOps(box);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(row->getParameter(box, i), 10.0f);
    Matrix4 placed;
    row->getMatrix(box, &placed);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(placed.at(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
    // The axial shapes stand on the up axis at the origin.
    alignas(16) uint8_t capsule[56];
    std::memset(capsule, 0xAB, sizeof capsule);
    ASSERT_TRUE(initShape(capsule, EFFECT_SHAPE_CAPSULE));
    std::memcpy(&size, capsule, 4);
    EXPECT_EQ(size, 56u);
    boundCollisionShapeOps(capsule)->getMatrix(capsule, &placed);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(placed.at(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
    EXPECT_FLOAT_EQ(boundCollisionShapeOps(capsule)->getParameter(capsule, 0), 10.0f);
    EXPECT_FLOAT_EQ(boundCollisionShapeOps(capsule)->getParameter(capsule, 1), 10.0f);
}

TEST(EffectCollisionShape, PlacementsGoThroughMatricesBothWays) {
    Matrix4 turn;
    Matrix4::rotationAxis(&turn, Vector3(0, 0, 1), 1.5707964f);
    // Row 3 holds the translation; its w of 1 is what a placement must supply again after being
    // stored.
    turn.row(3) = Vector4(1, 2, 3, 1);
    // The sphere keeps only the position; the box and the axial shapes also the rotation.
    for (int32_t kind : {EFFECT_SHAPE_SPHERE, EFFECT_SHAPE_BOX, EFFECT_SHAPE_CYLINDER}) {
        alignas(16) uint8_t record[96];
        ASSERT_TRUE(initShape(record, kind));
        const S_EFFECT_SHAPE_OPS* row = boundCollisionShapeOps(record);
        row->setFromMatrix(record, turn);
        // The record keeps the position with a fourth component of 0 although the matrix row had
        // 1, so getMatrix has to put the 1 back.
        EXPECT_EQ(floatsAt(record + 16, 4)[3], 0.0f) << kind;
        Matrix4 placed;
        row->getMatrix(record, &placed);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(placed.at(3, c), turn.at(3, c)) << kind;
        EXPECT_EQ(placed.at(3, 3), 1.0f) << kind;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // A sphere looks the same however it is turned, so it drops the rotation and
                // returns identity rows.
                const float want = kind == EFFECT_SHAPE_SPHERE ? (r == c ? 1.0f : 0.0f) : turn.at(r, c);
                // The axial shapes keep only their axis: check where the up axis went.
                if (kind == EFFECT_SHAPE_CYLINDER && r != 1)
                    continue;
                EXPECT_NEAR(placed.at(r, c), want, 1e-5f) << kind << " " << r << c;
            }
    }
    alignas(16) uint8_t value[24];
    ASSERT_TRUE(initShape(value, EFFECT_SHAPE_VALUE));
    Matrix4 placed;
    boundCollisionShapeOps(value)->getMatrix(value, &placed);
    EXPECT_TRUE(Matrix4::isEqual(placed, Matrix4::identity()));
}

TEST(CollisionShapeOrientation, BoxRowsAndAxialAxesRoundTrip) {
    // Half angles: 0.4 in the sine and cosine makes a turn of 0.8 radians about z.
    Quaternion q(0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f));
    S_COLL_OBB box{};
    setCollisionShapeOrientation(COLL_SHAPE_OBB, &box, q);
    EXPECT_EQ(box.axisX.w(), 0.0f);
    const Quaternion back = collisionShapeOrientation(COLL_SHAPE_OBB, &box);
    // A quaternion and its negative describe the same rotation, so the dot product may come back
    // as 1 or as -1.
    EXPECT_NEAR(std::fabs(Quaternion::dot(back, q)), 1.0f, 1e-5f);

    S_COLL_CAPSULE capsule{};
    // The axis is deliberately not of unit length. The orientation keeps only its direction, so it
    // comes back as (0, 0, 1) and the 3 is lost.
    capsule.axis = CollVector(0, 0, 3, 0);
    const Quaternion up = collisionShapeOrientation(COLL_SHAPE_CAPSULE, &capsule);
    S_COLL_CAPSULE turned{};
    setCollisionShapeOrientation(COLL_SHAPE_CAPSULE, &turned, up);
    EXPECT_NEAR(turned.axis.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(turned.axis.y(), 0.0f, 1e-6f);
    EXPECT_NEAR(turned.axis.z(), 1.0f, 1e-6f);
    const float length = std::sqrt(Quaternion::dot(up, up));
    EXPECT_NEAR(length, 1.0f, 1e-6f);
}

// --- The process-wide set-up over a published engine ---

TEST(EffectCollisionSetUp, ShapesBecomeParticleObjectsInAnEffectScene) {
    SharedHeap heap;
    CEffectCollisionSystem::reset();
    S_COLLISION_ENGINE_SETTINGS settings;
    settings.systemFileDevice.flags = 0;
    CCollisionEngine* root = createCollisionEngine(&heap, 1, &settings, 64, false);
    ASSERT_NE(root, nullptr);
    // Takes no engine as an argument but picks up the published one, so the engine has to be
    // created first.
    CEffectCollisionSystem::initialize();
    CEffectCollisionSystem* system = CEffectCollisionSystem::instance();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEngine(), root);
    EXPECT_NE(effectQueryBinder().getObject(), nullptr);

    alignas(16) uint8_t capsule[56];
    ASSERT_TRUE(initShape(capsule, EFFECT_SHAPE_CAPSULE));
    CCollisionObject* object = boundCollisionShapeOps(capsule)->registerBody(capsule, kEffectShapeSetupId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getKind(), COLL_SHAPE_CAPSULE);
    // The storage has room for the object's shape whatever its kind; reading it as a capsule is
    // valid only because the kind was compared just before.
    S_COLL_SHAPE_STORAGE stored;
    object->copyShape(stored);
    const auto* record = reinterpret_cast<const S_COLL_CAPSULE*>(&stored);
    // The shape's first parameter is a diameter, so the default 10 becomes a radius of 5.
    EXPECT_FLOAT_EQ(record->radius, 5.0f);
    EXPECT_FLOAT_EQ(record->halfHeight, 5.0f) << "half the length of 10";
    uint8_t particle[16] = {};
    system->bindParticle(object, nullptr, nullptr, particle);
    EXPECT_TRUE(system->testObjectFlag(object, kEffectParticleFlagBit));
    EXPECT_FALSE(system->testObjectFlag(object, 0));
    EXPECT_EQ(system->getParticle(object), particle);
    const float to[4] = {4, 5, 6, 1};
    system->setObjectPosition(object, to);
    float at[4];
    system->getObjectPosition(at, object);
    EXPECT_EQ(at[1], 5.0f);

    CCollisionBroadPhase* broadPhase = root->createBroadPhase(8, nullptr);
    ASSERT_NE(broadPhase, nullptr);
    CEffectCollisionScene* scene = createEffectCollisionScene(broadPhase, &heap);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->addObject(object));
    // Adding an object twice is a success and not an error, yet the broad phase still holds it
    // once.
    EXPECT_TRUE(scene->addObject(object)) << "already there";
    EXPECT_EQ(broadPhase->getObjectCount(), 1u);
    scene->removeObject(object);
    EXPECT_FALSE(scene->containsObject(object));
    // The scene was made over the broad phase, so it goes first; the object is given back while
    // the system is still there to take it.
    scene->release();
    broadPhase->release();
    system->releaseObject(object);

    alignas(16) uint8_t value[24];
    ASSERT_TRUE(initShape(value, EFFECT_SHAPE_VALUE));
    // This kind holds a number and no volume, so there is nothing to make a collision object from.
    EXPECT_EQ(boundCollisionShapeOps(value)->registerBody(value, kEffectShapeSetupId), nullptr);

    CEffectCollisionSystem::shutdown();
    EXPECT_EQ(CEffectCollisionSystem::instance(), nullptr);
    EXPECT_EQ(effectQueryBinder().getObject(), nullptr) << "the binders are unbound again";
    root->release();
    // The context disappears only with the engine's last reference, so a reference still held by
    // the system would show up here.
    EXPECT_EQ(getBvhContext(), nullptr) << "the system let the engine go";
}

} // namespace
