// The kind rows on bodies made by the particle writer: the shared leaf operations, the parameter
// messages, the three view tests and the kinds' culling, the containers' parent and child
// lifetimes, the mesh selection of kind 7, the chain of kind 9 and the spline of kind 8; then the
// follower links and the GPU compute passes of the leaf kinds.
#include "vxgl/effect/ElementKinds.h"

#include "../dx11/Dx11TestSupport.h"
#include "EffectMeshWriter.h"
#include "EffectTestBody.h"
#include "ParticleWriter.h"
#include "RecordedCommands.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/CubicSpline.h"
#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectEngine.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailGeometry.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/effect/VolumeAffector.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/math/Matrix4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vxgl;
using effecttest::appendBytes;
using effecttest::Body;
using effecttest::floatAt;
using effecttest::linkWithin;
using effecttest::putWord;
using effecttest::setFloatAt;
using particlefile::ParticleBlock;
using particlefile::ParticleElement;

// One registration as the list received it. The drawable pointer is kept for comparison with an
// instance's payload address and is not read through.
struct Submitted {
    const void* drawable;
    float key;
};
// Global because RecordingList writes here while the tests read it directly. Its contents outlive
// a test, and a test that submits in a loop must clear it per round, since SetUp runs once per
// test and not once per case.
std::vector<Submitted> g_submitted;

// The display list's registration interface, recording what the kinds hand it.
class RecordingList final : public IEffectEngine {
public:
    // Records in call order, which the chain test relies on when it matches entry k to segment k.
    int32_t registerDrawable(const void* drawable, float depthKey) override {
        g_submitted.push_back({drawable, depthKey});
        return 1;
    }
};

// Installs the table of kind rows for one test and removes it afterwards. Tests build their bodies
// as locals, so a body is destroyed before TearDown takes the rows away and before the fixture's
// heap goes.
class ElementKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        installEffectElementKinds();
        // Entries of an earlier test would otherwise count towards the sizes checked here.
        g_submitted.clear();
        // Looking down -z from the origin: clip w is the view distance over the far distance.
        m_view.setLookAt(Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                         1.5707964f, 1.0f, 1000.0f, 1.0f, 0.0f);
        m_view.bind(&m_view.getBlock());
    }
    void TearDown() override {
        // The table is process-wide, so each row is set back to null and no later fixture inherits
        // it.
        for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
            setEffectElementOps(kind, nullptr);
    }

    // Writes a position with w = 1 at byte offset `at`, which depends on the kind: the quads here
    // use 80, the chain children kChainPosition. The instance must not be null, because the 16
    // bytes are copied without a check. Returning the pointer lets an allocation and its placement
    // stand in one expression.
    static uint8_t* instanceAt(uint8_t* instance, float x, float y, float z, uint32_t at) {
        const float p[4] = {x, y, z, 1.0f};
        std::memcpy(instance + at, p, sizeof p);
        return instance;
    }

    effecttest::TestHeap m_heap;
    CEffectCameraVXGL m_view;
    RecordingList m_list;
};

// Builds a node whose word right after the kind's header is the size of one instance record in
// bytes. That size has to cover the highest offset a test writes: a 128-byte record holds a
// position at 80, which ends at 96.
ParticleElement kindNode(int32_t kind, int32_t record, uint32_t options = 0) {
    ParticleElement e = particlefile::makeNode(kind, kElementFlagUpdated);
    putWord(e, kindHeaderBytes(kind), record);
    // Containers and leaves keep their update options at different offsets, so the kind decides
    // which word receives them.
    putWord(e, isContainerKind(kind) ? kContainerUpdateOptions : kLeafUpdateOptions, int32_t(options));
    return e;
}

// Message values carry the address of their record.
void sendRecord(uint8_t* element, uint32_t operation, uint32_t* record) {
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(record));
    effectElementOps(elementKind(element)).handleMessage(element, 0x9300u | operation, &value);
}

// Follows two quads through creation, first instance and release. Node 0 is patched to have no
// pool blocks and node 1 keeps the writer's count, so the same row is seen with and without a
// pool.
TEST_F(ElementKindsTest, LeafPoolsLivenessAndCollisionGroup) {
    ParticleBlock block;
    block.nodes = {kindNode(0, 128), kindNode(0, 128)};
    // The block count is changed in the built body, before any resources are made from it.
    Body body(block, &m_heap, [](std::vector<uint8_t>&, S_PARTICLE_SYSTEM* s) {
        uint8_t* e = particleElement(s, ParticleList::Nodes, 0);
        effectwords::store32(e + kElementBlocks, 0);
    });
    ASSERT_TRUE(body.ok());
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(0);
    uint8_t* empty = body.node(0);
    EXPECT_TRUE(row.createResources(empty, &m_heap)) << "0 blocks: nothing to make";
    EXPECT_EQ(firstPoolBlock(empty), nullptr);
    EXPECT_FALSE(row.isActive(empty));
    uint8_t* pooled = body.node(1);
    ASSERT_TRUE(row.createResources(pooled, &m_heap));
    ASSERT_NE(firstPoolBlock(pooled), nullptr);
    // A pool alone does not make a leaf active; that takes a live instance, which the next line
    // allocates.
    EXPECT_FALSE(row.isActive(pooled));
    allocateInstance(pooled);
    EXPECT_TRUE(row.isActive(pooled));
    // A leaf belongs to no collision group, reported as all bits set, and correspondingly offers
    // no shape and finds no collision, even with null arguments.
    EXPECT_EQ(row.getCollisionGroup(pooled), 0xFFFFFFFFu);
    EXPECT_EQ(row.getCollisionShape(pooled, nullptr, nullptr), nullptr);
    EXPECT_FALSE(row.queryCollision(pooled, nullptr, nullptr));
    // The pool goes while its instance is still live, so this checks that the element forgets the
    // pool and reports itself inactive rather than counting old instances.
    row.releaseResources(pooled, &m_heap);
    EXPECT_EQ(firstPoolBlock(pooled), nullptr);
    EXPECT_FALSE(row.isActive(pooled));
}

// For kind 4 the same capacity of 3 gives 12 vertices with option 1 and 8 without it, while kind 5
// with the settings of the 12 case gives 4. The other kinds have fixed counts, and 0 is a valid
// answer for kinds 3 and 8.
TEST_F(ElementKindsTest, VertexCountsFollowTheKindAndTheStripSettings) {
    struct Case {
        int32_t kind;
        uint16_t segments, options;
        int32_t expected;
    };
    const Case cases[] = {{0, 0, 0, 4}, {1, 0, 0, 4}, {2, 0, 0, 4}, {3, 0, 0, 0},  {4, 3, 1, 12},
                          {4, 3, 0, 8}, {5, 3, 1, 4}, {7, 0, 0, 2}, {8, 0, 0, 0}, {9, 0, 0, 2}};
    for (const Case& c : cases) {
        ParticleElement e = particlefile::makeNode(c.kind, 0);
        // Kinds 4 and 5 take their count from the trail settings, so their node is rebuilt by the
        // trail writer with the capacity and options of the case.
        if (c.kind == 4 || c.kind == 5) {
            particlefile::TrailDesc trail;
            trail.capacity = c.segments;
            trail.options = c.options;
            e = particlefile::makeTrailNode(c.kind, 0, trail);
        }
        ParticleBlock block;
        block.nodes = {e};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok()) << c.kind;
        EXPECT_EQ(effectElementOps(c.kind).getVertexCount(body.node(0)), c.expected) << "kind " << c.kind;
    }
}

// Covers the rule that a set message may change the shading type only within its group. In this
// record word 3 is the shading type, word 6 the colour stored at byte 48, and word 9 the extra
// value stored at byte 60.
TEST_F(ElementKindsTest, QuadParametersKeepTheShadingGroupAndRoundTrip) {
    ParticleBlock block;
    block.nodes = {kindNode(0, 128)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(0);
    uint8_t* parameters = elementParameters(element);
    // Reads the type from the parameter bytes at each call, so it shows what the last message left
    // there.
    auto shading = [&] { return reinterpret_cast<S_EFFECT_RENDER_STATE*>(parameters + kParameterRenderState)->shadingType; };
    // Type 3 and the value 7 are planted first, so a refused message is recognised by both still
    // being in place.
    reinterpret_cast<S_EFFECT_RENDER_STATE*>(parameters + kParameterRenderState)->shadingType = 3;
    setFloatAt(parameters + 60, 7.0f);
    uint32_t record[11] = {};
    // Getting the record first fills it with the element's current values. The following set then
    // differs from them just in the words the test edits.
    sendRecord(element, 17, record);
    record[3] = 12;
    const float extra = 9.0f;
    // The record is an array of 32-bit words, so the float goes in as its bit pattern, without
    // conversion.
    std::memcpy(&record[9], &extra, 4);
    sendRecord(element, 16, record);
    EXPECT_EQ(shading(), 3) << "an extra-value type over an ordinary one is refused";
    EXPECT_EQ(floatAt(parameters + 60), 7.0f);
    // Within the ordinary group the type changes and the extra value stays untouched.
    record[3] = 5;
    record[6] = 0x11223344;
    record[10] = 3;
    sendRecord(element, 16, record);
    EXPECT_EQ(shading(), 5);
    EXPECT_EQ(effectwords::loadU32(parameters + 48), 0x11223344u);
    uint32_t back[11] = {};
    sendRecord(element, 17, back);
    EXPECT_EQ(back[3], 5u);
    EXPECT_EQ(back[6], 0x11223344u);
    EXPECT_EQ(back[10], 3u);
    // Word 9 of the message still carried 9.0 and the element was planted with 7.0, but the get
    // returns neither: for an ordinary type it fills in 64.
    EXPECT_EQ(floatAt(reinterpret_cast<uint8_t*>(&back[9])), 64.0f) << "ordinary types report 64";
}

// Round trip per kind: get, overwrite with patterns, set, get again, compare. It catches a set and
// a get that disagree on where a word lives.
TEST_F(ElementKindsTest, AGetAfterASetReturnsTheSameWords) {
    // Kind, words in its record, index of the draw-mode word.
    struct Case {
        int32_t kind;
        int32_t words;
        int32_t drawMode;
    };
    const Case cases[] = {{1, 10, 9}, {2, 11, 10}, {4, 9, 8}, {5, 9, 8}, {7, 13, 12}, {8, 9, 8}, {9, 3, 2}};
    for (const Case& c : cases) {
        ParticleBlock block;
        block.nodes = {particlefile::makeNode(c.kind, 0)};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok()) << c.kind;
        uint8_t* element = body.node(0);
        // Thirteen words fit the longest record in the table, that of kind 7, so shorter records
        // leave the tail at zero.
        uint32_t record[13] = {};
        sendRecord(element, 17, record);
        // Words 0 to 5 keep what the get returned and the patterns start at word 6. The record of
        // kind 9 has just 3 words, so there they start at 0.
        const int32_t first = c.kind == 9 ? 0 : 6;
        // Word i gets the byte i + 1 repeated four times, for example 0x07070707 for word 6, so a
        // swapped or shortened word cannot pass unnoticed.
        for (int32_t i = first; i < c.words; ++i)
            record[i] = 0x01010101u * uint32_t(i + 1);
        // This word has to be a draw-mode number, not a pattern: the handler converts it and keeps
        // the result in the low four bits of the element's flags, which the last check reads.
        record[c.drawMode] = 5;
        if (c.kind == 7)
            record[11] = 0; // ordinary shading: word 10 is the shading word, 11 reads back as 0
        uint32_t expected[13];
        // The expectation is copied before the message is sent, so it does not depend on what the
        // handler does with the record.
        std::memcpy(expected, record, sizeof record);
        sendRecord(element, 16, record);
        uint32_t back[13] = {};
        sendRecord(element, 17, back);
        // Only the words that belong to the kind's record are compared.
        for (int32_t i = 0; i < c.words; ++i)
            EXPECT_EQ(back[i], expected[i]) << "kind " << c.kind << " word " << i;
        EXPECT_EQ(elementFlags(element) & 0xFu, drawModeFromNumber(5)) << "kind " << c.kind;
    }
}

TEST_F(ElementKindsTest, StripsTakeValueMessagesOfEveryCategoryButTheColourOne) {
    // A packed-colour value message (value kind 15) in category `category`; the strips keep their
    // colour at block 84, the plain quad at 48 and only takes category 149.
    struct Case {
        int32_t kind;
        uint32_t category;
        bool applied;
    };
    const Case cases[] = {{4, 149, true}, {4, 145, true}, {5, 0, true}, {5, 148, true}, {0, 149, true}, {0, 145, false}};
    for (const Case& c : cases) {
        ParticleBlock block;
        block.nodes = {c.kind == 0 ? kindNode(0, 128) : particlefile::makeTrailNode(c.kind, 0, particlefile::TrailDesc{})};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok()) << c.kind;
        uint8_t* element = body.node(0);
        const uint8_t* colour = elementParameters(element) + (c.kind == 0 ? 48 : 84);
        // Taken before the message, so that a refused one can be checked as leaving the colour
        // exactly as it was.
        const uint32_t before = effectwords::loadU32(colour);
        const uint32_t message[2] = {15, 0x80402010u};
        // The category sits above the low byte and the operation in it: category 149 with
        // operation 6 is sent as 0x9506. The message is a value kind followed by the value.
        effectElementOps(c.kind).handleMessage(element, (c.category << 8) | 6u, const_cast<uint32_t*>(message));
        EXPECT_EQ(effectwords::loadU32(colour), c.applied ? 0x80402010u : before)
            << "kind " << c.kind << " category " << c.category;
    }
}

// Calls the three view tests directly with hand-made clip points, so it needs neither the kind
// rows nor a body.
TEST(ElementViewTests, TheThreeTestsAndTheirKeys) {
    // Identity view-projection: clip = the point itself.
    const Matrix4 identity = Matrix4::identity();
    // The terms keep a pointer to the matrix values, so the matrix must live as long as they are
    // used.
    S_EFFECT_VIEW_TERMS terms;
    terms.viewProjection = identity.raw();
    terms.nearPlane = 1.0f;
    terms.farPlane = 1000.0f;
    float key = 0.0f;
    // Here z = -1 and w = 1. The test needs z > -|w|, and -1 > -1 is false, so a point exactly on
    // the limit counts as outside.
    const float onNear[4] = {0.0f, 0.0f, -1.0f, 1.0f};
    EXPECT_FALSE(viewTestQuad(terms, onNear, 1.0f, 1.0f, &key)) << "clip z = -|w| is out";
    const float inside[4] = {0.0f, 0.0f, 0.25f, 0.5f};
    EXPECT_TRUE(viewTestQuad(terms, inside, 1.0f, 1.0f, &key));
    // The key is the clip w of the point, 0.5 here.
    EXPECT_EQ(key, 0.5f);
    // Off to the side by more than w, brought back by the size.
    const float aside[4] = {0.9f, 0.0f, 0.0f, 0.5f};
    // Between this call and the next only the first size grows, from 0.5 to 2.0, so that size
    // alone brings the point with x = 0.9 and w = 0.5 into view.
    EXPECT_FALSE(viewTestQuad(terms, aside, 0.5f, 0.5f, &key));
    EXPECT_TRUE(viewTestQuad(terms, aside, 2.0f, 0.5f, &key));

    // A box straddling the near plane stays in view while c.z + hz > -|c.w - hw|.
    const float centre[4] = {0.0f, 0.0f, -1.2f, 1.0f};
    const float axes[1][4] = {{0.0f, 0.0f, 0.5f, 0.0f}};
    // The deep box has c.z + hz = -1.2 + 0.5 = -0.7, which is above -1, so it is in. The shallow
    // one below reaches just -1.2 + 0.1 = -1.1 and is out.
    EXPECT_TRUE(viewTestBox(terms, centre, axes, 1, &key));
    const float shallow[1][4] = {{0.0f, 0.0f, 0.1f, 0.0f}};
    EXPECT_FALSE(viewTestBox(terms, centre, shallow, 1, &key));
    const float far[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The axis extends along w, so the box spans w from 0.5 to 1.5. Its far side passes 1, and the
    // key is held at the ceiling.
    const float deep[1][4] = {{0.0f, 0.0f, 0.0f, 0.5f}};
    EXPECT_TRUE(viewTestBox(terms, far, deep, 1, &key));
    EXPECT_EQ(key, kDepthKeyCeiling) << "the key never passes the ceiling";

    // A strip whose history point is its position has zero radii.
    const float current[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float same[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(viewTestStrip(terms, current, same, 0.0f, &key));
    // With x = w = 1 and no radius the point lies exactly on the side plane, which is not inside.
    const float edge[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float edgeSame[3] = {1.0f, 0.0f, 0.0f};
    EXPECT_FALSE(viewTestStrip(terms, edge, edgeSame, 0.0f, &key)) << "strictly inside only";
    // The midpoint's w is 0.5 x w + 0.5: at the eye the key is held at near / far x 1.0000119.
    const float atEye[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    // With w = -1 the midpoint is 0.5 x -1 + 0.5 = 0, below the smallest key, so the key becomes 1
    // / 1000 times the near factor. Only the key is checked here, not whether the strip is in
    // view.
    viewTestStrip(terms, atEye, same, 0.0f, &key);
    EXPECT_FLOAT_EQ(key, 1.0f / 1000.0f * kStripNearFactor);
    const float beyond[4] = {0.0f, 0.0f, 0.0f, 3.0f};
    // With w = 3 the midpoint is 0.5 x 3 + 0.5 = 2, so the strip's own ceiling applies.
    viewTestStrip(terms, beyond, same, 0.0f, &key);
    EXPECT_FLOAT_EQ(key, kStripDepthCeiling);
}

// One instance is ahead, one behind the eye and one ahead but marked as not drawn. The round
// without options must leave all three alive; the round with kUpdateKillCulled must leave two.
TEST_F(ElementKindsTest, QuadsInViewAreSubmittedAndCulledOnesKilledOnRequest) {
    for (const uint32_t options : {0u, kUpdateKillCulled}) {
        // Both rounds record into the same global list, so the second has to start empty.
        g_submitted.clear();
        ParticleBlock block;
        block.nodes = {kindNode(0, 128, options)};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok());
        uint8_t* element = body.node(0);
        const S_EFFECT_ELEMENT_OPS& row = effectElementOps(0);
        ASSERT_TRUE(row.createResources(element, &m_heap));
        uint8_t* ahead = instanceAt(allocateInstance(element), 0.0f, 0.0f, -10.0f, 80);
        instanceAt(allocateInstance(element), 0.0f, 0.0f, 10.0f, 80);
        // At z = -20 this one would be in view, so its absence from the list can only come from
        // the drawn flag.
        uint8_t* hidden = instanceAt(allocateInstance(element), 0.0f, 0.0f, -20.0f, 80);
        setInstanceDrawn(hidden, false);
        row.cullAndSubmit(element, &m_list, &m_view);
        ASSERT_EQ(g_submitted.size(), 1u) << "the one behind the eye is out, the hidden one not drawn";
        // What gets registered is the address of the instance's payload, not the start of the
        // instance.
        EXPECT_EQ(g_submitted[0].drawable, instancePayload(ahead));
        // The key is the view distance over the far distance: 10 / 1000 = 0.01.
        EXPECT_NEAR(g_submitted[0].key, 10.0f / 1000.0f, 1e-6f);
        // Culling and not being drawn are different: 2 of 3 left fits killing the one behind the
        // eye while the hidden one lives on.
        EXPECT_EQ(countLiveInstances(element), options == 0 ? 3 : 2) << options;
    }
}

// A container (node 0) with a leaf child (node 1) whose instances point at their parent's owner
// record (attribute 27).
struct ContainerScene {
    // The owner pointer takes bytes 208 to 215, which lie inside the 224-byte record given to the
    // child.
    static constexpr uint32_t kChildOwner = 208;
    explicit ContainerScene(effecttest::TestHeap* heap, int32_t kind = 3, uint32_t options = 0, bool emitter = false)
        : body(makeBlock(kind, options, emitter), heap, [](std::vector<uint8_t>&, S_PARTICLE_SYSTEM* s) {
              uint8_t* c = particleElement(s, ParticleList::Nodes, 0);
              uint8_t* table = resolveLink(c, kContainerChildTable);
              // A table entry is the distance from the table to the child element. It can be
              // filled in only here, because the distance between two nodes is not known until the
              // whole block has been laid out.
              effectwords::store32(table, int32_t(particleElement(s, ParticleList::Nodes, 1) - table));
          }) {
        container = body.node(0);
        child = body.node(1);
        // Below a small threshold the effect does not show and a container with no child instances
        // reports inactive, so the scene starts fully visible.
        body.system()->fadeLevel = 1.0f;
    }

    // Builds the container and its child. The container's record is 384 bytes for kind 8 and 344
    // otherwise, enough for the fields the tests write, such as the emitter output at 336.
    static ParticleBlock makeBlock(int32_t kind, uint32_t options, bool emitter) {
        ParticleElement c = kindNode(kind, kind == 8 ? 384 : 344, options);
        putWord(c, kContainerChildCount, 1);
        // Room for the child table is reserved as zeros; its first entry is written by the
        // constructor.
        linkWithin(c, kContainerChildTable, appendBytes(c, std::vector<uint8_t>(8, 0)));
        if (emitter) {
            // The emitter has two links: the container points to a table, and the table's first
            // entry points to the emitter record. The record is zero-filled, so its parent pointer
            // starts out null, which a later test uses as the sign that nothing was emitted.
            const uint32_t record = appendBytes(c, std::vector<uint8_t>(kChildEmitterRecordBytes, 0));
            const uint32_t table = appendBytes(c, std::vector<uint8_t>(8, 0));
            putWord(c, kContainerEmitterCount, 1);
            linkWithin(c, kContainerEmitterTable, table);
            linkWithin(c, table, record);
        }
        // A kind-8 container gets a kind-9 child, because its spline is built from the positions
        // of chain instances. Otherwise a plain quad is enough.
        ParticleElement leaf = kindNode(kind == 8 ? 9 : 0, 224);
        // The attribute table maps an attribute to its byte offset in the instance. This entry is
        // how the code finds the owner pointer in a child's instance.
        putWord(leaf, kElementAttributes + 4 * kAttributeOwner, int32_t(kChildOwner));
        ParticleBlock block;
        block.nodes = {c, leaf};
        return block;
    }

    uint8_t* parent() {
        uint8_t* p = allocateInstance(container);
        // The state is a 16-bit field, so this 32-bit store of 1 also clears the two bytes behind
        // it.
        effectwords::store32(p + ownerAt() + kOwnerState, 1);
        return p;
    }
    // The owner record lies at a different place in a kind-8 instance than in one of the other
    // container kinds.
    uint32_t ownerAt() const { return elementKind(container) == 8 ? kSplineOwnerRecord : kContainerOwnerRecord; }
    // Does by hand what ties a child to its parent, and both halves are needed: the child points
    // to the parent's owner record, not to the start of its instance, and the count in that record
    // goes up by one. Without the count the checks on how many children remain would not add up.
    uint8_t* childOf(uint8_t* parent) {
        uint8_t* c = allocateInstance(child);
        storePointer(c + kChildOwner, parent + ownerAt());
        uint8_t* owner = parent + ownerAt();
        effectwords::store32(owner + kOwnerCount, effectwords::load32(owner + kOwnerCount) + 1);
        return c;
    }
    // The tests call this for the container alone and then allocate from the child as well; none
    // makes resources for the child separately.
    bool create(effecttest::TestHeap* heap) {
        return effectElementOps(elementKind(container)).createResources(container, heap);
    }

    Body body;
    uint8_t* container = nullptr;
    uint8_t* child = nullptr;
};

// The steps build on each other in one scene. The fade level stays at 0.001 from the middle on, so
// the final check runs with an effect that does not show.
TEST_F(ElementKindsTest, AChildlessContainerIsActiveWhileItsInstancesLiveAndTheEffectShows) {
    ContainerScene scene(&m_heap);
    ASSERT_TRUE(scene.body.ok());
    ASSERT_TRUE(scene.create(&m_heap));
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(3);
    EXPECT_FALSE(row.isActive(scene.container));
    scene.parent();
    EXPECT_TRUE(row.isActive(scene.container));
    // The comparison includes its limit: 0.0011920929 still counts as visible, while 0.001, just
    // below it, does not.
    scene.body.system()->fadeLevel = 0.0011920929f;
    EXPECT_TRUE(row.isActive(scene.container)) << "the threshold itself still shows";
    scene.body.system()->fadeLevel = 0.001f;
    EXPECT_FALSE(row.isActive(scene.container));
    // With no instance of its own, a child's instance keeps it active whatever the opacity.
    resetElement(scene.container);
    EXPECT_FALSE(row.isActive(scene.container));
    // The child's instance is given no parent. It counts simply by being alive.
    allocateInstance(scene.child);
    EXPECT_TRUE(row.isActive(scene.container));
}

// Two children belong to the doomed parent and one to the kept parent, so a version that released
// too many or too few children would show in the counts.
TEST_F(ElementKindsTest, KillingAParentEndsItsChildrenInTheSameUpdate) {
    for (int32_t kind : {3, 8}) {
        ContainerScene scene(&m_heap, kind);
        ASSERT_TRUE(scene.body.ok());
        ASSERT_TRUE(scene.create(&m_heap));
        uint8_t* doomed = scene.parent();
        uint8_t* kept = scene.parent();
        scene.childOf(doomed);
        scene.childOf(doomed);
        scene.childOf(kept);
        // Clearing the flag only marks the parent as dead. It stays in the live list until the
        // update below takes it out.
        doomed[kInstanceFlags] = uint8_t(doomed[kInstanceFlags] & ~kInstanceAlive);
        // A time step of 0 keeps ageing out of the picture, so whatever disappears does so because
        // of the cleared flag.
        effectElementOps(kind).updateInstances(scene.container, 0.0f, 0);
        EXPECT_EQ(countLiveInstances(scene.container), 1) << kind;
        EXPECT_EQ(countLiveInstances(scene.child), 1) << kind << ": only the kept parent's child is left";
        // The surviving parent's own count must not be lowered by the release of another parent's
        // children.
        EXPECT_EQ(effectwords::load32(kept + scene.ownerAt() + kOwnerCount), 1) << kind;
    }
}

// A parent whose life runs out during an update is killed at the start of the next one, and its
// children go with it then; meanwhile it runs no emitter.
TEST_F(ElementKindsTest, AParentWhoseLifeEndsInItsStepLeavesOnTheNextUpdate) {
    for (int32_t kind : {3, 8}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        // Only the kind-3 scene gets an emitter, since the emitter check further down is made for
        // that kind alone.
        ContainerScene scene(&m_heap, kind, kUpdateLifeLimit, kind == 3);
        ASSERT_TRUE(scene.body.ok());
        ASSERT_TRUE(scene.create(&m_heap));
        uint8_t* parent = scene.parent();
        // The parent is marked as running, so that it is the end of its life, and not a missing
        // flag, that keeps its emitter idle.
        parent[kInstanceFlags] = uint8_t(parent[kInstanceFlags] | kInstanceRunning);
        scene.childOf(parent);
        // The remaining life is stored at a different offset per kind: 136 for kind 8 and 324 for
        // kind 3.
        const uint32_t lifeAt = kind == 8 ? 136 : 324;
        effectwords::storeFloat(parent + lifeAt, 0.5f);
        const S_EFFECT_ELEMENT_OPS& row = effectElementOps(kind);
        // With 0.5 of life left, a step of 1.0 runs past the end. This first update clears the
        // alive flag but leaves the instance in the list.
        row.updateInstances(scene.container, 1.0f, 0);
        EXPECT_EQ(parent[kInstanceFlags] & kInstanceAlive, 0) << "its life ran out in this step";
        EXPECT_EQ(countLiveInstances(scene.container), 1) << "still listed until the next update";
        EXPECT_EQ(countLiveInstances(scene.child), 1);
        if (kind == 3) {
            uint8_t* table = resolveLink(scene.container, kContainerEmitterTable);
            ASSERT_NE(table, nullptr);
            // Table entries are relative to the table, so the entry is added to the table's
            // address. The record's parent pointer is still null from the zero fill unless the
            // parent was emitted from.
            uint8_t* emitter = table + effectwords::load32(table);
            EXPECT_EQ(loadPointer(emitter + kChildEmitterRecordParent), nullptr) << "the ended parent emitted";
        }
        // The second update finds the flag already cleared, takes the parent out of the list and
        // releases its child in the same call.
        row.updateInstances(scene.container, 1.0f, 0);
        EXPECT_EQ(countLiveInstances(scene.container), 0);
        EXPECT_EQ(countLiveInstances(scene.child), 0) << "its children are released in the update that kills it";
    }
}

// Running the actions drops the children while the parent itself stays alive and in the running
// state.
TEST_F(ElementKindsTest, RunActionsEndsTheChildrenAndLeavesTheParentRunning) {
    for (int32_t kind : {3, 8}) {
        ContainerScene scene(&m_heap, kind);
        ASSERT_TRUE(scene.body.ok());
        ASSERT_TRUE(scene.create(&m_heap));
        uint8_t* parent = scene.parent();
        scene.childOf(parent);
        effectElementOps(kind).runActions(scene.container, parent);
        int16_t state;
        std::memcpy(&state, parent + scene.ownerAt() + kOwnerState, 2);
        EXPECT_EQ(state, kOwnerRunning) << kind;
        EXPECT_EQ(countLiveInstances(scene.child), 0) << kind;
        EXPECT_EQ(countLiveInstances(scene.container), 1) << kind;
        // requestActions sets the running flag back.
        parent[kInstanceFlags] = uint8_t(parent[kInstanceFlags] & ~kInstanceRunning);
        EXPECT_TRUE(effectElementOps(kind).requestActions(scene.container, parent));
        EXPECT_NE(parent[kInstanceFlags] & kInstanceRunning, 0) << kind;
    }
}

// With a step of 0 and no life limit set, the keep-alive rule is the only option that can end the
// parent here.
TEST_F(ElementKindsTest, TheKeepAliveTestKeepsAParentWhileAnEmitterHasOutput) {
    struct Case {
        const char* name;
        float output;
        bool kept;
    };
    // The limit falls on the other side than for the fade level: an output of exactly 0.0011920929
    // already counts as spent, whereas a fade level of that value still shows.
    const Case cases[] = {{"output left", 0.5f, true}, {"spent, no track runs", 0.0011920929f, false}};
    for (const Case& c : cases) {
        ContainerScene scene(&m_heap, 3, kUpdateKeepAlive, true);
        ASSERT_TRUE(scene.body.ok());
        ASSERT_TRUE(scene.create(&m_heap));
        uint8_t* parent = scene.parent();
        // Byte 336 of the parent instance holds the output left for its emitter.
        setFloatAt(parent + 336, c.output);
        effectElementOps(3).updateInstances(scene.container, 0.0f, 0);
        EXPECT_EQ(countLiveInstances(scene.container), c.kept ? 1 : 0) << c.name;
    }
}

// The container has no instance of its own in this test, so the spline is driven by the child's
// live instances alone.
TEST_F(ElementKindsTest, TheSplineFollowsTheLastChild) {
    ContainerScene scene(&m_heap, 8, 0);
    ASSERT_TRUE(scene.body.ok());
    // The build option and the capacity must be in place before create, because the spline is made
    // there.
    scene.container[kSplineOptions] = kSplineBuild;
    const uint16_t capacity = 4;
    std::memcpy(scene.container + kSplineCapacity, &capacity, 2);
    ASSERT_TRUE(scene.create(&m_heap));
    S_CUBIC_SPLINE* spline = splineContainerSpline(scene.container);
    ASSERT_NE(spline, nullptr);
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(8);
    // Two points build the spline.
    for (float x : {0.0f, 2.0f})
        instanceAt(allocateInstance(scene.child), x, 0.0f, 0.0f, kChainPosition);
    row.updateInstances(scene.container, 0.0f, 0);
    ASSERT_EQ(spline->count, 2u);
    const Vector4 linear = spline->linear[0];
    // Only a change along x is checked, not its sign, because the direction depends on the order
    // in which the live list yields the two points.
    EXPECT_NE(linear[0], 0.0f);
    // One point: the count follows, the coefficients stay.
    resetElement(scene.child);
    instanceAt(allocateInstance(scene.child), 5.0f, 0.0f, 0.0f, kChainPosition);
    row.updateInstances(scene.container, 0.0f, 0);
    EXPECT_EQ(spline->count, 1u);
    // A single point defines no segment, so the coefficient from the two-point build must still be
    // there although the count already says 1.
    EXPECT_EQ(spline->linear[0][0], linear[0]);
    // More instances than the capacity: only the capacity is collected.
    for (int i = 0; i < 6; ++i)
        allocateInstance(scene.child);
    // Seven instances are alive now, the one at x = 5 and six more, and the capacity is 4. The
    // positions of the six are not set, since only the count matters.
    row.updateInstances(scene.container, 0.0f, 0);
    EXPECT_EQ(spline->count, 4u);
    row.releaseResources(scene.container, &m_heap);
    EXPECT_EQ(splineContainerSpline(scene.container), nullptr);
}

// A kind-7 element with the given keys and mesh slots.
ParticleElement meshNode(uint16_t mode, const std::vector<float>& keys, const std::vector<int32_t>& meshes) {
    ParticleElement e = kindNode(7, 176);
    std::vector<uint8_t> keyBytes(4 * keys.size()), meshBytes(4 * meshes.size());
    std::memcpy(keyBytes.data(), keys.data(), keyBytes.size());
    std::memcpy(meshBytes.data(), meshes.data(), meshBytes.size());
    // The payload begins 8 bytes into the element, so element offsets are reduced by 8 when they
    // are written straight into it.
    std::memcpy(e.payload.data() + kMeshSelectionMode - 8, &mode, 2);
    const uint16_t n = uint16_t(keys.size());
    std::memcpy(e.payload.data() + kMeshKeyCount - 8, &n, 2);
    // Without keys there are no tables to link, and both links keep what the writer put there.
    if (n != 0) {
        linkWithin(e, kMeshKeyTable, appendBytes(e, keyBytes));
        linkWithin(e, kMeshIndexTable, appendBytes(e, meshBytes));
    }
    // These two words give the instance offsets of age and life, the same 160 and 164 at which the
    // slot test stores them.
    putWord(e, 44, 160);
    putWord(e, 48, 164);
    return e;
}

TEST_F(ElementKindsTest, MeshSlotsByDistanceAndByTime) {
    struct Case {
        const char* name;
        uint16_t mode;
        std::vector<float> keys;
        float distance, age, life;
        int32_t selection;
        int32_t expected;
    };
    const std::vector<float> lod = {10.0f, 20.0f, 30.0f};
    const Case cases[] = {
        {"one key shows mesh 0", 0, {10.0f}, 50.0f, 0, 1, 0, 100},
        {"distance 5", 0, lod, 5.0f, 0, 1, 0, 100},
        {"distance 15", 0, lod, 15.0f, 0, 1, 0, 101},
        {"distance 25", 0, lod, 25.0f, 0, 1, 0, 102},
        {"distance 35: the last key does not bound", 0, lod, 35.0f, 0, 1, 0, 102},
        {"stored slot", 1, lod, 0.0f, 0, 1, 2, 102},
        {"stored slot past the table", 1, lod, 0.0f, 0, 1, 3, 100},
        {"negative stored slot", 1, lod, 0.0f, 0, 1, -1, 100},
        {"flip-book wraps: 0.35 mod 0.3", 2, {0.1f, 0.2f, 0.3f}, 0.0f, 0.35f, 1, 0, 100},
        {"flip-book by life", 4, {0.25f, 0.5f, 1.0f}, 0.0f, 0.3f, 1, 0, 101},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> meshes;
        // Meshes are numbered from 100, so an expected 101 reads as slot 1 and cannot be confused
        // with the slot index itself.
        for (size_t i = 0; i < c.keys.size(); ++i)
            meshes.push_back(100 + int32_t(i));
        ParticleBlock block;
        block.nodes = {meshNode(c.mode, c.keys, meshes)};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok()) << c.name;
        uint8_t* element = body.node(0);
        // A zeroed buffer is enough as an instance here: the selection reads fields of it and
        // needs no pool. It is as large as the element's record, 176 bytes.
        alignas(8) uint8_t instance[176] = {};
        setFloatAt(instance + 160, c.age);
        setFloatAt(instance + 164, c.life);
        effectwords::store32(instance + kMeshInstanceSelection, c.selection);
        // Slot and level start afresh for each case, so no case depends on the one before.
        int32_t slot = 100, level = 0;
        selectMeshSlot(element, instance, c.distance, &slot, &level);
        EXPECT_EQ(slot, c.expected) << c.name;
    }
    // The level carries over: from 35 back down to 5.
    ParticleBlock block;
    block.nodes = {meshNode(0, lod, {100, 101, 102})};
    Body body(block, &m_heap);
    alignas(8) uint8_t instance[176] = {};
    // These two variables are now shared by both calls. The first moves the level to the last key,
    // and the second has to come back across two keys in one call.
    int32_t slot = 100, level = 0;
    selectMeshSlot(body.node(0), instance, 35.0f, &slot, &level);
    selectMeshSlot(body.node(0), instance, 5.0f, &slot, &level);
    EXPECT_EQ(slot, 100);
}

// A stored slot can name a mesh entry that does not exist. Such an instance must end up with no
// mesh, yet still be submitted like the others.
TEST_F(ElementKindsTest, MeshSlotsPastTheEntriesGiveNoMeshAndStillSubmit) {
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    dx11test::CountingAllocator allocator;
    CDX11GraphicsDevice* device = createGraphicsDevice(nullptr, &allocator);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    std::vector<uint8_t> file;
    ASSERT_TRUE(effectfile::writeEffectMeshFile(
        effectfile::EffectMeshFile{0, {effectfile::makeQuadMesh()}, {effectfile::EffectMeshEntry{0, 6, {}, 0, 0}}},
        file));
    CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    CEffectMeshContainer* meshes = CEffectMeshContainer::CreateEffectMeshContainer(device, &stream, &allocator);
    // The inner block ends the body's life before the mesh container and the device are released
    // below.
    ASSERT_NE(meshes, nullptr);
    {
        // Stored slots 0, 1 and 2 name entries 0, 5 (past the one entry) and -1.
        ParticleBlock block;
        block.nodes = {meshNode(1, {1.0f, 2.0f, 3.0f}, {0, 5, -1})};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok());
        uint8_t* element = body.node(0);
        const S_EFFECT_ELEMENT_OPS& row = effectElementOps(7);
        ASSERT_TRUE(row.createResources(element, &m_heap));
        row.notify(element, meshes);
        // The element holds its own reference to the container it was notified of, next to the one
        // from creation. Notifying it with null gives that reference back, which the count of 1 at
        // the end confirms.
        EXPECT_EQ(meshes->getRefCount(), 2);
        for (int i = 0; i < 3; ++i)
            setFloatAt(element + kMeshBoxScale + 4 * i, 1.0f);
        uint8_t* instances[3];
        for (int32_t s = 0; s < 3; ++s) {
            instances[s] = allocateInstance(element);
            Matrix4 world = Matrix4::identity();
            // At z = -999 with sizes of 100 the box stays in view but reaches beyond the far
            // distance of 1000, which puts its key at the ceiling.
            world.setTranslation(Vector3(0.0f, 0.0f, -999.0f));
            std::memcpy(instances[s] + 80, world.raw(), 64);
            for (int i = 0; i < 3; ++i)
                setFloatAt(instances[s] + 52 + 4 * i, 100.0f);
            effectwords::store32(instances[s] + kMeshInstanceSelection, s);
            // A non-null pointer is planted first. A null found afterwards therefore proves that
            // the selection was written and not merely left empty.
            storePointer(instances[s] + kMeshInstanceSelected, instances[s]);
        }
        row.cullAndSubmit(element, &m_list, &m_view);
        ASSERT_EQ(g_submitted.size(), 3u) << "every instance in view is submitted";
        for (const Submitted& submitted : g_submitted)
            EXPECT_EQ(submitted.key, kDepthKeyCeiling) << "a box reaching past the far plane keys at the ceiling";
        EXPECT_EQ(loadPointer(instances[0] + kMeshInstanceSelected), meshes->getEntry(0));
        EXPECT_EQ(loadPointer(instances[1] + kMeshInstanceSelected), nullptr);
        EXPECT_EQ(loadPointer(instances[2] + kMeshInstanceSelected), nullptr);
        row.notify(element, nullptr);
        EXPECT_EQ(meshes->getRefCount(), 1);
    }
    // The mesh container goes first, then the device's queued releases are processed, and only
    // then is the device itself released.
    meshes->release();
    device->processReleaseQueue();
    device->release();
    setGraphicsDevice(nullptr);
    platform::gpu::resetDisplayControls();
}

// A kind-9 element with `count` instances along x; the chain's first instance carries the
// orientation mode.
struct ChainScene {
    ChainScene(effecttest::TestHeap* heap, uint16_t drawOptions) : body(makeBlock(drawOptions), heap) {
        element = body.node(0);
        shape.fill(0);
        setFloatAt(shape.data() + kShapeWidth, 1.0f);
    }
    static ParticleBlock makeBlock(uint16_t drawOptions) {
        ParticleElement e = kindNode(9, 224);
        // The draw options are a 16-bit field, placed with the same shift of 8 between element
        // offset and payload offset.
        std::memcpy(e.payload.data() + kChainDrawOptions - 8, &drawOptions, 2);
        ParticleBlock block;
        block.nodes = {e};
        return block;
    }
    // Instances in live-list order (the newest first, so placed back to front).
    std::vector<uint8_t*> place(const std::vector<float>& xs, int32_t mode) {
        std::vector<uint8_t*> chain(xs.size());
        // Counts down from the last index to 0 and does nothing for an empty list. Allocating in
        // reverse makes chain[0] the newest instance and so the head of the live list.
        for (size_t i = xs.size(); i-- > 0;) {
            chain[i] = allocateInstance(element);
            const float p[4] = {xs[i], 0.0f, -10.0f, 1.0f};
            std::memcpy(chain[i] + kChainPosition, p, 16);
            setFloatAt(chain[i] + kChainStartWidth, 1.0f);
            setFloatAt(chain[i] + 96, 1.0f);
            storePointer(chain[i] + kChainShapeBlock, shape.data());
            // The mode is written to each instance, so the test does not depend on which of them
            // ends up first.
            effectwords::store32(chain[i] + kChainOrientationMode, mode);
        }
        return chain;
    }
    Body body;
    uint8_t* element = nullptr;
    std::array<uint8_t, 64> shape{};
};

// A chain of n instances gives n - 1 segments. By number, u advances evenly; by length, it follows
// the distance covered: for x = 0, 1, 4 the lengths are 1 and 3 of 4, hence 0, 0.25 and 1. With
// all points in one place the total length is 0 and u stays 0. Mode 4 submits nothing.
TEST_F(ElementKindsTest, ChainsJoinInstancesPairwise) {
    struct Case {
        const char* name;
        uint16_t options;
        std::vector<float> xs;
        int32_t mode;
        std::vector<float> u; // u0 of each segment, then the last u1
    };
    const Case cases[] = {
        {"one instance draws nothing", 0, {0.0f}, 0, {}},
        {"two by number", 0, {0.0f, 1.0f}, 0, {0.0f, 1.0f}},
        {"two by length", kChainTextureByLength, {0.0f, 3.0f}, 2, {0.0f, 1.0f}},
        {"by length, uneven", kChainTextureByLength, {0.0f, 1.0f, 4.0f}, 3, {0.0f, 0.25f, 1.0f}},
        {"by length, all at one point", kChainTextureByLength, {2.0f, 2.0f, 2.0f}, 1, {0.0f, 0.0f, 0.0f}},
        {"orientation mode 4", 0, {0.0f, 1.0f}, 4, {}},
    };
    for (const Case& c : cases) {
        g_submitted.clear();
        ChainScene scene(&m_heap, c.options);
        ASSERT_TRUE(scene.body.ok()) << c.name;
        ASSERT_TRUE(effectElementOps(9).createResources(scene.element, &m_heap));
        std::vector<uint8_t*> chain = scene.place(c.xs, c.mode);
        effectElementOps(9).cullAndSubmit(scene.element, &m_list, &m_view);
        // The empty list is handled apart, because size() - 1 is unsigned and would wrap around.
        const size_t segments = c.u.empty() ? 0 : c.u.size() - 1;
        ASSERT_EQ(g_submitted.size(), segments) << c.name;
        for (size_t k = 0; k < segments; ++k) {
            // A segment is registered through the instance it starts from, so the last instance of
            // the chain registers none.
            EXPECT_EQ(g_submitted[k].drawable, instancePayload(chain[k])) << c.name;
            EXPECT_FLOAT_EQ(floatAt(chain[k] + kChainStartU), c.u[k]) << c.name << " segment " << k;
            // The end of segment k uses the same u as the start of segment k + 1, so the texture
            // runs on without a jump.
            EXPECT_FLOAT_EQ(floatAt(chain[k] + kChainEndU), c.u[k + 1]) << c.name << " segment " << k;
            uint16_t number, count;
            std::memcpy(&number, chain[k] + kChainSegmentNumber, 2);
            std::memcpy(&count, chain[k] + kChainInstanceCount, 2);
            EXPECT_EQ(number, k) << c.name;
            EXPECT_EQ(count, c.xs.size()) << c.name;
            // The start instance receives the end point as well, so its own record holds both ends
            // of the segment.
            EXPECT_EQ(floatAt(chain[k] + kChainEndPosition), c.xs[k + 1]) << c.name << ": the end is copied";
            EXPECT_LE(g_submitted[k].key, kDepthKeyCeiling);
        }
    }
}

} // namespace

// Follower links of kind elements: a volume affector whose locator follows the container the
// effect plays in. Reset places the volume at the container, the clock moves it along, and every
// instance step ends with the instance tested against it (removed, flagged, or spaced out by the
// interval mask). The verifier refuses links that are not whole affectors or that lie over the
// fields of a kind element.
namespace follower_link_test {

using namespace vxgl;
using effecttest::appendBytes;
using effecttest::Body;
using effecttest::linkWithin;
using effecttest::putWord;
using particlefile::ParticleBlock;
using particlefile::ParticleElement;

// The record must be large enough for both fields below: 16 bytes of position from 80 and a 4-byte
// counter at 112.
constexpr int32_t kRecord = 128;
constexpr uint32_t kPositionAt = 80;
constexpr uint32_t kCounterAt = 112;

// A box of 100 x 100 x 100 around the locator's transform; the locator takes the translation of
// attach point 0 (the container) and no rotation.
std::vector<uint8_t> followerAffector(int32_t reaction, uint32_t mask) {
    std::vector<uint8_t> a(kAffectorShape + emitterShapeBytes(SHAPE_BOX), 0);
    auto put = [&](uint32_t at, int32_t v) { std::memcpy(a.data() + at, &v, 4); };
    // The first word states the affector's own size in bytes, and the verifier holds it against
    // the room that is there.
    put(0, int32_t(a.size()));
    put(kAffectorReaction, reaction);
    put(kAffectorMask, int32_t(mask));
    const uint16_t modes = 1u << 8;
    std::memcpy(a.data() + kAffectorLocator + kLocatorModes, &modes, 2);
    // Index A picks attach point 0, and B is set to -1, so the container alone places the volume.
    put(kAffectorLocator + kLocatorIndexA, 0);
    put(kAffectorLocator + kLocatorIndexB, -1);
    // The locator's stored transform (and its inverse) until an attach point replaces it.
    std::memcpy(a.data() + kAffectorLocator + kLocatorTransform, Matrix4::identity().raw(), 64);
    std::memcpy(a.data() + kAffectorLocator + kLocatorInverse, Matrix4::identity().raw(), 64);
    std::memcpy(a.data() + kAffectorPlacement, Matrix4::identity().raw(), 64);
    initEmitterShape(a.data() + kAffectorShape, SHAPE_BOX);
    return a;
}

// A kind-0 element whose instances keep their position at 80 and their spawn index at 112.
ParticleElement followingQuad(int32_t reaction, uint32_t mask) {
    ParticleElement e = particlefile::makeNode(0, kElementFlagUpdated);
    putWord(e, kindHeaderBytes(0), kRecord);
    putWord(e, kElementAttributes + 4 * kAttributePosition, int32_t(kPositionAt));
    putWord(e, kElementAttributes + 4 * kAttributeSpawnIndex, int32_t(kCounterAt));
    linkWithin(e, kLeafFollower, appendBytes(e, followerAffector(reaction, mask)));
    return e;
}

// Connects an effect to a container and hands out elements of a body owned by that effect. The
// body is the last member and the heap the first, so the heap outlives the body in any case.
class FollowerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        installEffectElementKinds();
        *m_container.getMatrix() = Matrix4::identity();
        // This makes the container reachable as an attach point of the effect, which is where the
        // locator looks it up.
        m_effect.setAttachList(&m_container.attachments());
    }
    void TearDown() override {
        // The body is destroyed first, while the rows are still installed, and it has to be gone
        // before the heap is checked for leftover blocks.
        m_body.reset();
        for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
            setEffectElementOps(kind, nullptr);
        EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind";
    }
    // The body's elements reach the container through the effect that owns the body.
    void own(Body& body) { body.system()->owner = &m_effect; }
    // A body of the one element, owned by the effect and reset (the volume placed); null when the
    // verifier refused it.
    uint8_t* followingElement(const ParticleElement& quad) {
        ParticleBlock block;
        block.nodes = {quad};
        m_body = std::make_unique<Body>(block, &m_heap);
        if (!m_body->ok())
            return nullptr;
        // The owner must be set before the reset, because the reset finds the container through it
        // and places the volume there. For the same reason a test that wants the volume elsewhere
        // moves the container before calling this.
        own(*m_body);
        uint8_t* element = m_body->node(0);
        resetElement(element);
        return element;
    }
    // Moves just the container. The volume follows at the next reset or clock advance.
    void moveContainer(float x) { m_container.setTranslation(Vector4(x, 0.0f, 0.0f, 1.0f)); }
    // Puts an instance on the x axis, or returns null if none could be allocated; the callers
    // check for that.
    static uint8_t* instanceAt(uint8_t* element, float x) {
        uint8_t* instance = allocateInstance(element);
        const float p[4] = {x, 0.0f, 0.0f, 1.0f};
        if (instance != nullptr)
            std::memcpy(instance + kPositionAt, p, 16);
        return instance;
    }
    // Copies the 16-bit word out bytewise, so no assumption about the alignment of the field is
    // needed.
    static uint16_t flagWord(const uint8_t* instance) {
        uint16_t f;
        std::memcpy(&f, instance + kParticleFlagWord, 2);
        return f;
    }

    effecttest::TestHeap m_heap;
    CEffectContainer m_container;
    CParticleEffect m_effect;
    std::unique_ptr<Body> m_body;
};

TEST_F(FollowerLinkTest, ResetPlacesTheVolumeAtTheContainerAndTheStepRemovesWhatLiesOutside) {
    // Moving the container first puts the box, 50 to either side, over x from 250 to 350. So 320
    // lies inside and 20 outside.
    moveContainer(300.0f);
    uint8_t* element = followingElement(followingQuad(0, 0));
    ASSERT_NE(element, nullptr);
    const uint8_t* link = static_cast<uint8_t*>(effectElementOps(0).getAttachmentFrame(element));
    ASSERT_EQ(link, resolveLink(element, kLeafFollower));
    EXPECT_EQ(locatorPointA(link + kAffectorLocator), &m_container) << "attach point 0 is the container";

    uint8_t* inside = instanceAt(element, 320.0f);
    uint8_t* outside = instanceAt(element, 20.0f);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    updateElement(element, 0.1f, 0);
    EXPECT_EQ(countLiveInstances(element), 1);
    EXPECT_NE(inside[kInstanceFlags] & kInstanceAlive, 0) << "the instance near the container stays";
    EXPECT_EQ(outside[kInstanceFlags], 0) << "the far one went back to its pool";
    // The removed instance heads the free list of the block it shares with the survivor, so the
    // next allocation from that block can reuse it.
    EXPECT_EQ(outside, poolBlockOf(element, inside)->freeHead);
}

TEST_F(FollowerLinkTest, TheClockMovesTheVolumeWithTheContainer) {
    // Reaction 1 keeps an inside flag, so the instance shows where the volume is.
    uint8_t* element = followingElement(followingQuad(1, 0));
    ASSERT_NE(element, nullptr);
    // Placed where the container will go later, so the flag turns on only once the volume has
    // really moved.
    uint8_t* instance = instanceAt(element, 500.0f);
    ASSERT_NE(instance, nullptr);

    updateElement(element, 0.1f, 0);
    EXPECT_EQ(flagWord(instance) & kParticleInsideA, 0) << "the volume is still at the origin";
    moveContainer(500.0f);
    updateElement(element, 0.1f, 0);
    EXPECT_EQ(flagWord(instance) & kParticleInsideA, 0) << "without the advance flag the volume stays";
    // The third argument is the advance flag. With it set, the volume is moved and the instance
    // tested in the same call.
    updateElement(element, 0.1f, 1);
    EXPECT_NE(flagWord(instance) & kParticleInsideA, 0) << "the advance moved it to the container";

    moveContainer(0.0f);
    // The container is back at the origin and the instance still at 500. The clock moves the
    // volume on its own, and the update after it, without the advance flag, does the test that
    // clears the inside flag.
    effectElementOps(0).advanceClock(element, 0.1f);
    updateElement(element, 0.1f, 0);
    EXPECT_EQ(flagWord(instance) & kParticleInsideA, 0) << "operation 18 moves it too";
    EXPECT_EQ(countLiveInstances(element), 1) << "a flagging reaction removes nothing";
}

// A test takes place when the counter and the mask have no bit in common; with mask 1 that is
// every second call. In between, the flag keeps its last result: call 2 at 400 still shows inside,
// and call 4 at 10 still shows outside.
TEST_F(FollowerLinkTest, TheIntervalMaskSpacesTheTestsByTheSpawnIndexWord) {
    uint8_t* element = followingElement(followingQuad(1, 1));
    ASSERT_NE(element, nullptr);
    uint8_t* instance = instanceAt(element, 10.0f);
    ASSERT_NE(instance, nullptr);
    // The counter is zeroed by hand so that the first call falls on an even count and is a tested
    // one.
    std::memset(instance + kCounterAt, 0, 4);
    // Calls 1, 3, 5 test (counter 0, 2, 4 before the call); calls 2 and 4 only count.
    const float positions[5] = {10.0f, 400.0f, 400.0f, 10.0f, 10.0f};
    const bool flagged[5] = {true, true, false, false, true};
    for (int call = 0; call < 5; ++call) {
        const float p[4] = {positions[call], 0.0f, 0.0f, 1.0f};
        std::memcpy(instance + kPositionAt, p, 16);
        updateElement(element, 0.1f, 0);
        EXPECT_EQ((flagWord(instance) & kParticleInsideA) != 0, flagged[call]) << "call " << call + 1;
        uint32_t counter;
        std::memcpy(&counter, instance + kCounterAt, 4);
        // The counter goes up on each call, whether or not the instance was tested in it.
        EXPECT_EQ(counter, uint32_t(call + 1));
    }
}

TEST_F(FollowerLinkTest, WithoutAPositionOrAnOwnerNothingIsTested) {
    ParticleElement quad = followingQuad(0, 0);
    // An offset of -1 means the instance has no such attribute. The bytes at 80 are still filled
    // in below, but the element no longer knows of them.
    putWord(quad, kElementAttributes + 4 * kAttributePosition, -1);
    ParticleBlock block;
    block.nodes = {quad, followingQuad(0, 0)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    // No effect owns the body: the locator follows nothing and the volume stays at the origin.
    resetElement(body.node(0));
    resetElement(body.node(1));
    ASSERT_NE(instanceAt(body.node(0), 900.0f), nullptr);
    ASSERT_NE(instanceAt(body.node(1), 10.0f), nullptr);
    ASSERT_NE(instanceAt(body.node(1), 900.0f), nullptr);
    // The advance flag is set on both updates, so the volume stays at the origin for want of an
    // owner, not for want of an advance.
    updateElement(body.node(0), 0.1f, 1);
    updateElement(body.node(1), 0.1f, 1);
    EXPECT_EQ(countLiveInstances(body.node(0)), 1) << "an instance without a position is not tested";
    EXPECT_EQ(countLiveInstances(body.node(1)), 1) << "the volume at the origin keeps only the near one";
}

// Each case damages one thing about an otherwise valid follower and expects the verifier to refuse
// the block.
TEST_F(FollowerLinkTest, VerifierRefusesLinksThatAreNoWholeAffector) {
    struct Case {
        const char* name;
        std::function<void(ParticleElement&)> patch;
    };
    const Case cases[] = {
        {"reaction outside the table",
         [](ParticleElement& e) {
             putWord(e, kLeafFollower, 0);
             std::vector<uint8_t> a = followerAffector(0, 0);
             // The affector is whole and correctly linked; just its reaction number lies outside
             // the known ones.
             const int32_t reaction = 9;
             std::memcpy(a.data() + kAffectorReaction, &reaction, 4);
             linkWithin(e, kLeafFollower, appendBytes(e, a));
         }},
        {"size word past the body",
         [](ParticleElement& e) {
             putWord(e, kLeafFollower, 0);
             std::vector<uint8_t> a = followerAffector(0, 0);
             // A claimed size of 1 MiB is far more than this small body holds.
             const uint32_t bytes = 1u << 20;
             std::memcpy(a.data(), &bytes, 4);
             linkWithin(e, kLeafFollower, appendBytes(e, a));
         }},
        {"inside the element's own fields",
         [](ParticleElement& e) { putWord(e, kLeafFollower, int32_t(kElementPoolAllocator) - int32_t(kLeafFollower)); }},
        {"running over the next element's fields",
         [](ParticleElement& e) {
             putWord(e, kLeafFollower, 0);
             std::vector<uint8_t> a = followerAffector(0, 0);
             // The size claims 64 bytes more than the affector has. They still lie within the
             // body, but they belong to the element that follows.
             const uint32_t bytes = uint32_t(a.size()) + 64;
             std::memcpy(a.data(), &bytes, 4);
             linkWithin(e, kLeafFollower, appendBytes(e, a));
         }},
    };
    for (const Case& c : cases) {
        ParticleElement e = followingQuad(0, 0);
        c.patch(e);
        ParticleBlock block;
        // The second node is needed by the last case: without it there would be no next element to
        // run over.
        block.nodes = {e, particlefile::makeNode(0, 0)};
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        // The bytes are copied into 64-bit words, rounded up to whole words, so that the block the
        // verifier reads starts on an 8-byte boundary.
        std::vector<uint64_t> storage((bytes.size() + 7) / 8);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        std::string error;
        EXPECT_FALSE(verifyParticleSystem(reinterpret_cast<const uint8_t*>(storage.data()), bytes.size(), &error))
            << c.name;
        // The message must mention the follower, so a block refused for some unrelated reason does
        // not pass.
        EXPECT_NE(error.find("follower"), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace follower_link_test

// The compute passes of leaf elements simulated on the GPU (operations 27 and 28), recorded into
// the display list of the GPU particle shader manager and read back disassembled: the reset of the
// indirect arguments, the vertex pass with its constants and dispatch size, the lighting
// constants of the camera-facing quads by shading type, and the cases that record nothing.
namespace leaf_gpu_passes_test {

using namespace vxgl;
using Program = GpuParticleProgram;

// Chosen so that the numbers tell something: 40 instances need two groups of 32, and 40 x 128 =
// 5120 is the byte offset right behind the instances.
constexpr int32_t kPerBlock = 40;
constexpr int32_t kRecord = 128;

// Writes the two values that size the instance buffer, the instances per block and the bytes per
// instance, directly into the payload at element offset minus 8.
particlefile::ParticleElement gpuQuad(int32_t kind, uint32_t flags = kElementFlagGpu) {
    particlefile::ParticleElement n = particlefile::makeNode(kind, flags);
    std::memcpy(n.payload.data() + kElementPerBlock - 8, &kPerBlock, 4);
    std::memcpy(n.payload.data() + kindHeaderBytes(kind) - 8, &kRecord, 4);
    return n;
}

// Sets up a device, the shader manager and a camera, and checks at the end that no GPU object or
// memory block is left and that validation reported nothing.
class LeafGpuPassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installEffectElementKinds();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Counted before the device exists, so that the comparison in TearDown covers the device's
        // own objects too.
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
        m_manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        // Looking down -z from the origin: the camera matrix and its inverse are the identity.
        m_view.setLookAt(Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                         1.5707964f, 1.0f, 1000.0f, 1.0f, 0.0f);
        m_view.bind(&m_view.getBlock());
    }
    void TearDown() override {
        // The effect goes first, while the manager it is bound to and the kind rows are still
        // there.
        if (m_effect != nullptr)
            m_effect->release();
        if (m_manager != nullptr)
            m_manager->release();
        for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
            setEffectElementOps(kind, nullptr);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(m_test->validationErrors().empty()) << m_test->validationErrors().front();
        // The errors have been read by now. The live objects can be counted only after this
        // release, since the device holds some of them.
        m_device->release();
        setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }

    // One effect with the given node, bound to the manager, the node's GPU buffers made.
    uint8_t* makeNode(const particlefile::ParticleElement& node) {
        particlefile::ParticleBlock block;
        block.nodes = {node};
        const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
        m_effect = CParticleEffect::createFromRecord(record.data(), record.size(), &m_allocator, nullptr, nullptr);
        if (m_effect == nullptr)
            return nullptr;
        // Binding gives the element the parameter set its passes need; an element without one
        // records nothing.
        m_effect->bindParticleManager(m_manager);
        uint8_t* n = particleElement(m_effect->getSystem(), ParticleList::Nodes, 0);
        EXPECT_TRUE(effectElementOps(elementKind(n)).createResources(n, &m_allocator));
        return n;
    }
    // Lists what was recorded between an earlier cursor position and now, so the caller takes the
    // cursor right before the call under test.
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        return effecttest::recordedLines(from, m_device->getCursor());
    }
    static std::string words(const void* pointer) { return effecttest::pointerWords(pointer); }
    // The constants command for a handle as the disassembly shows it.
    static std::string constants(uint32_t handle, const std::vector<uint32_t>& values) {
        std::ostringstream text;
        text << std::uppercase << std::hex << "CONSTANTS_CS(0x" << values.size() << ") 0x" << handle;
        for (uint32_t v : values)
            text << " 0x" << v;
        return text.str();
    }
    // The handles the constants commands among the lines write to.
    static std::vector<uint32_t> handlesWritten(const std::vector<std::string>& lines) {
        std::vector<uint32_t> out;
        // The handle is the first number after the closing bracket. The base-16 parse accepts its
        // 0x prefix and stops at the space behind it.
        for (const std::string& line : lines)
            if (line.rfind("CONSTANTS_CS(", 0) == 0)
                out.push_back(uint32_t(std::stoul(line.substr(line.find(") ") + 2), nullptr, 16)));
        return out;
    }
    // Tells whether the lines write to one of the handles h[first] to h[last], both ends included.
    static bool writesAny(const std::vector<std::string>& lines, const uint32_t* h, uint32_t first, uint32_t last) {
        for (uint32_t handle : handlesWritten(lines))
            for (uint32_t i = first; i <= last; ++i)
                if (h[i] == handle)
                    return true;
        return false;
    }
    // The element stores a pointer to its buffer at offset `at`; the commands name the buffer's
    // unordered view, so that is what gets compared.
    static std::string viewOf(uint8_t* n, uint32_t at) {
        return words(static_cast<CDX11Buffer*>(loadPointer(n + at))->getUnorderedView());
    }
    const uint32_t* handles(int32_t kind) const { return m_manager->getConstants(Program::VertexBuilding, kind); }

    dx11test::CountingAllocator m_allocator;
    int64_t m_baseline = 0;
    CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    CDX11GPUParticleShaderManager* m_manager = nullptr;
    CParticleEffect* m_effect = nullptr;
    CEffectCameraVXGL m_view;
};

// The whole command list is compared, so an extra or reordered command fails as well. The
// constants are 5120, where the arguments begin behind the instances, and 1. The view is unbound
// at the end.
TEST_F(LeafGpuPassesTest, ResetPassWritesTheIndirectArgumentsOnce) {
    uint8_t* n = makeNode(gpuQuad(0));
    ASSERT_NE(n, nullptr);
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(0);
    const uint32_t* reset = m_manager->getConstants(Program::IndirectArguments);
    ASSERT_NE(reset, nullptr);
    // A handle of 0 would mean that the program does not declare the constant.
    ASSERT_NE(reset[0], 0u);
    const uint32_t* from = m_device->getCursor();
    EXPECT_TRUE(ops.recordGpuSetupPass(n, &m_view, 0));
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{
                                       "COMPUTE_SHADER " + words(m_manager->getShader(Program::IndirectArguments)),
                                       constants(reset[0], {uint32_t(kRecord * kPerBlock), 1}),
                                       "COMPUTE_UAV " + viewOf(n, kElementGpuBuffer), "DISPATCH 0x1 0x1 0x1",
                                       "COMPUTE_UAV 0x0 0x0"}));

    // The cursor is taken again, so the check covers just the two refused calls. They must return
    // false and leave the list untouched.
    from = m_device->getCursor();
    EXPECT_FALSE(ops.recordGpuSetupPass(n, &m_view, 2)) << "only passes 0 and 1 exist";
    EXPECT_FALSE(ops.recordGpuSetupPass(n, &m_view, -1));
    EXPECT_TRUE(commandsSince(from).empty());
}

// The vertex pass can be reached in two ways, as setup pass 1 and through its own operation, and
// both must record the same commands.
TEST_F(LeafGpuPassesTest, VertexPassWritesItsConstantsAndDispatchesPerThirtyTwoInstances) {
    uint8_t* n = makeNode(gpuQuad(2));
    ASSERT_NE(n, nullptr);
    const uint32_t* h = handles(2);
    ASSERT_NE(h, nullptr);
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_NE(h[i], 0u) << "the vertex program declares constant " << i;
    const uint32_t* from = m_device->getCursor();
    EXPECT_TRUE(effectElementOps(2).recordGpuSetupPass(n, &m_view, 1));
    const std::vector<std::string> pass1 = commandsSince(from);
    from = m_device->getCursor();
    effectElementOps(2).recordGpuVertexPass(n, &m_view);
    EXPECT_EQ(commandsSince(from), pass1) << "pass 1 and the vertex pass record the same";

    ASSERT_FALSE(pass1.empty());
    EXPECT_EQ(pass1.front(), "COMPUTE_SHADER " + words(m_manager->getShader(Program::VertexBuilding, 2)));
    auto has = [&](const std::string& line) { return std::find(pass1.begin(), pass1.end(), line) != pass1.end(); };
    EXPECT_TRUE(has(constants(h[0], {uint32_t(kPerBlock)})));
    EXPECT_TRUE(has(constants(h[1], {uint32_t(kRecord * kPerBlock)})));
    // The projection scaled by 1 / far: x and y scale 1 / (tan(45 degrees) x 1000).
    EXPECT_TRUE(has(constants(h[3], {std::bit_cast<uint32_t>(0.5f * m_view.getEffectProjection().at(0, 0)),
                                     std::bit_cast<uint32_t>(0.5f * m_view.getEffectProjection().at(1, 1))})));
    // The last six commands are checked in order: the vertex buffer bound to slot 0 and the
    // instance buffer to slot 1, a dispatch of two groups for 40 instances, then both views and
    // the shader unbound.
    const std::vector<std::string> tail(pass1.end() - 6, pass1.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"COMPUTE_UAV " + viewOf(n, kElementGpuBuffer2),
                                              "COMPUTE_UAV(0x1) " + viewOf(n, kElementGpuBuffer), "DISPATCH 0x2 0x1 0x1",
                                              "COMPUTE_UAV 0x0 0x0", "COMPUTE_UAV(0x1) 0x0 0x0", "COMPUTE_SHADER 0x0 0x0"}))
        << "ceil(40 / 32) groups";
    EXPECT_FALSE(writesAny(pass1, h, 5, 9)) << "kind 2 writes no lighting constant";
}

TEST_F(LeafGpuPassesTest, CameraFacingQuadsPackTheirLightingDirectionsByShadingType) {
    uint8_t* n = makeNode(gpuQuad(0));
    ASSERT_NE(n, nullptr);
    const uint32_t* h = handles(0);
    ASSERT_NE(h, nullptr);
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_NE(h[i], 0u) << "the vertex program declares constant " << i;
    // Sets the shading type directly in the element's parameters and returns what one vertex pass
    // records for it.
    auto record = [&](uint16_t shading) {
        reinterpret_cast<S_EFFECT_RENDER_STATE*>(elementParameters(n) + kParameterRenderState)->shadingType = shading;
        const uint32_t* from = m_device->getCursor();
        effectElementOps(0).recordGpuVertexPass(n, &m_view);
        return commandsSince(from);
    };
    auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // With the identity camera the forward axis is +z: (c + 1) x 127.5 packs (0, 0, 1) as 127, 127, 255.
    EXPECT_TRUE(has(record(2), constants(h[5], {127, 127, 255})));
    EXPECT_TRUE(has(record(5), constants(h[5], {127, 127, 255})));
    // Type 44 writes two constants, a tangent and the forward axis, so both are looked up in the
    // same recording.
    const std::vector<std::string> tangent = record(44);
    EXPECT_TRUE(has(tangent, constants(h[6], {255, 127, 127}))) << "the side axis as the tangent";
    EXPECT_TRUE(has(tangent, constants(h[5], {127, 127, 255})));
    // The four volume directions and their reflections about the forward axis (z negated).
    const std::vector<std::string> volume = record(17);
    EXPECT_TRUE(has(volume, constants(h[7], {37, 217, 204, 0, 37, 37, 204, 0, 217, 217, 204, 0, 217, 37, 204, 0})));
    EXPECT_TRUE(has(volume, constants(h[8], {37, 217, 51, 0, 37, 37, 51, 0, 217, 217, 51, 0, 217, 37, 51, 0})));
    // Types 23 to 25: the side axis as (c + 1) x 127.5, the up axis as (1 - c) x 127.5.
    EXPECT_TRUE(has(record(24), constants(h[9], {255, 127, 127, 0, 127, 0, 127, 0})));
    // Any other type writes none of the lighting constants.
    EXPECT_FALSE(writesAny(record(3), h, 5, 9));
    EXPECT_FALSE(writesAny(record(16), h, 5, 9));
}

// Keeps the records it is asked to draw and the calls around them.
class GpuElementDrawShader final : public IEffectShader {
public:
    // Drawing goes through a function pointer in the base class and not through a virtual call, so
    // the constructor has to set it.
    GpuElementDrawShader() { m_draw = &GpuElementDrawShader::draw; }
    bool beginProgram(CEffectRenderer*, uint32_t program, uint32_t stride) override {
        calls.push_back("program " + std::to_string(program) + "/" + std::to_string(stride));
        // Accepts the program, so the renderer goes on to the draw.
        return true;
    }
    void endProgram(CEffectRenderer*) override { calls.push_back("end program"); }
    void flush() override { calls.push_back("flush"); }
    static void draw(IEffectShader* self, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record) {
        // The cast holds because the pointer to this function is set only in this class's
        // constructor.
        auto* shader = static_cast<GpuElementDrawShader*>(self);
        shader->calls.push_back("draw");
        shader->records.push_back(record);
        // Stream 0 is noted during the draw, as it is part of what the draw uses and could be
        // changed afterwards.
        shader->streams.push_back(renderer->getContext()->getRecordCache().streams[0]);
    }
    std::vector<std::string> calls;
    std::vector<S_EFFECT_DRAW_RECORD> records;
    std::vector<const CDX11VertexStream*> streams;
};

// An element on the GPU draws what its vertex pass built: one draw without a vertex count, whose
// arguments lie in the instance buffer behind the instances, with the vertex buffer as stream 0,
// the program of its shading type, its record mode and extra state, the object's textures and the
// alpha reference from its colour's opacity. Primitive class 1 and elements off the GPU draw
// nothing.
TEST_F(LeafGpuPassesTest, TheRendererDrawsAGpuElementFromItsBuffers) {
    uint8_t* n = makeNode(gpuQuad(0));
    ASSERT_NE(n, nullptr);
    auto* state = reinterpret_cast<S_EFFECT_RENDER_STATE*>(elementParameters(n) + kParameterRenderState);
    state->primitiveClass = 0;
    state->shadingType = 3;
    state->recordMode = 2;
    state->extraState = 5;
    state->renderFlags = kRenderFlagAlphaReference | kRenderFlagFlush;
    elementParameters(n)[48 + 3] = 0x30; // the parameter colour's opacity byte
    CEffectRenderer renderer;
    ASSERT_TRUE(renderer.createResources(m_device));
    ASSERT_NE(renderer.programTable, nullptr);
    // The program number is the low 16 bits of the table entry for shading type 3.
    const uint16_t program = uint16_t(renderer.programTable[3] & 0xFFFF);
    const S_EFFECT_TEXTURE_LIST textures;

    GpuElementDrawShader shader;
    EXPECT_EQ(renderer.drawGpuEffectElements(m_effect, shader, &textures), 1u);
    EXPECT_EQ(shader.calls, (std::vector<std::string>{"flush", "program " + std::to_string(program) + "/32", "draw",
                                                      "end program"}));
    ASSERT_EQ(shader.records.size(), 1u);
    const S_EFFECT_DRAW_RECORD& record = shader.records[0];
    // Record mode 2 sits at bit 3 and extra state 5 at bit 8, so the word is 3 + 16 + 1280 = 1299,
    // with nothing in it for a vertex count.
    EXPECT_EQ(record.packed, 3u | 2u << 3 | 5u << 8) << "no vertex count: an indirect draw";
    // The start is the byte offset of the indirect arguments in the instance buffer, 5120, and
    // `extra` below carries that buffer's address.
    EXPECT_EQ(record.start, uint32_t(kRecord * kPerBlock));
    EXPECT_EQ(record.extra, uint64_t(reinterpret_cast<uintptr_t>(loadPointer(n + kElementGpuBuffer))));
    EXPECT_EQ(record.material, uint64_t(reinterpret_cast<uintptr_t>(&textures)));
    EXPECT_EQ(record.program, program);
    // The reference is the complement of the opacity byte: 255 - 0x30 = 0xCF.
    EXPECT_EQ(record.alphaReference, 0xCF);
    ASSERT_EQ(shader.streams.size(), 1u);
    EXPECT_EQ(shader.streams[0], static_cast<CDX11Buffer*>(loadPointer(n + kElementGpuBuffer2))->getVertexStream());

    struct Case {
        int16_t primitiveClass;
        bool gpu;
        uint32_t drawn;
    };
    for (const Case& c : {Case{2, true, 1}, Case{1, true, 0}, Case{0, false, 0}}) {
        state->primitiveClass = c.primitiveClass;
        state->renderFlags = 0;
        // The flags are saved and put back after the case, so taking the element off the GPU does
        // not affect anything that follows.
        const uint32_t flags = elementFlags(n);
        setElementFlags(n, c.gpu ? flags : flags & ~kElementFlagGpu);
        GpuElementDrawShader again;
        EXPECT_EQ(renderer.drawGpuEffectElements(m_effect, again, &textures), c.drawn) << c.primitiveClass << c.gpu;
        if (c.drawn == 1) {
            ASSERT_EQ(again.records.size(), 1u);
            EXPECT_EQ(again.records[0].alphaReference, 0) << "without flag bit 3 no alpha reference";
        }
        setElementFlags(n, flags);
    }
    // The draws left the element's vertex buffer bound as stream 0. It is unbound here, before
    // TearDown releases the effect that owns the buffer.
    m_device->setVertexStream(0, nullptr, 0, 0);
    renderer.releaseResources();
}

// Having nothing to record is not a failure: passes 0 and 1 still return true, and only the
// unknown pass number 2 returns false.
TEST_F(LeafGpuPassesTest, ElementsWithoutTheGpuOrTheirParameterSetRecordNothing) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool bind;
    };
    const Case cases[] = {{"not on the GPU", 0, true}, {"no parameter set", kElementFlagGpu, false}};
    for (const Case& c : cases) {
        particlefile::ParticleBlock block;
        block.nodes = {gpuQuad(0, c.flags)};
        const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
        CParticleEffect* effect =
            CParticleEffect::createFromRecord(record.data(), record.size(), &m_allocator, nullptr, nullptr);
        ASSERT_NE(effect, nullptr);
        if (c.bind)
            effect->bindParticleManager(m_manager);
        uint8_t* n = particleElement(effect->getSystem(), ParticleList::Nodes, 0);
        // Taken after the effect was created and bound, so commands from those steps would not be
        // counted.
        const uint32_t* from = m_device->getCursor();
        EXPECT_TRUE(effectElementOps(0).recordGpuSetupPass(n, &m_view, 0)) << c.name;
        EXPECT_TRUE(effectElementOps(0).recordGpuSetupPass(n, &m_view, 1)) << c.name;
        effectElementOps(0).recordGpuVertexPass(n, &m_view);
        EXPECT_FALSE(effectElementOps(0).recordGpuSetupPass(n, &m_view, 2)) << c.name;
        EXPECT_TRUE(commandsSince(from).empty()) << c.name;
        // This effect is a local of the loop and not m_effect, so TearDown would not release it.
        effect->release();
    }
}

} // namespace leaf_gpu_passes_test
