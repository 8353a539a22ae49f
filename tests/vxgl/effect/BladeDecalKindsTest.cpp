// The blade strip (kind 6) and the box decal (kind 12): the blade's view test and sort key bounds,
// its parameter record and draw callback; the decal box test and the decal records it hands the
// draw list instead of drawables.
#include "vxgl/effect/ElementKinds.h"

#include "EffectTestBody.h"
#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectEngine.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/math/Matrix4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vxgl;
using effecttest::Body;
using effecttest::putWord;
using particlefile::ParticleBlock;
using particlefile::ParticleElement;

// Stands in for the engine behind cullAndSubmit. It stores the pointers exactly as handed over and
// does not read through them, so the tests can compare them with addresses inside the instances
// they placed.
class RecordingList final : public IEffectEngine {
public:
    int32_t registerDrawable(const void* drawable, float depthKey) override {
        drawables.push_back({drawable, depthKey});
        return 1;
    }
    int32_t registerDecal(const void* record) override {
        decals.push_back(record);
        return 1;
    }
    // Bare addresses without ownership: they mean something only while the Body that holds the
    // instances is alive.
    std::vector<std::pair<const void*, float>> drawables;
    std::vector<const void*> decals;
};

class BladeDecalKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kind rows must be installed before a test asks effectElementOps for one.
        installEffectElementKinds();
        // Looking down -z from the origin, near 1, far 1000: clip w is the distance over 1000.
        m_view.setLookAt(Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                         1.5707964f, 1.0f, 1000.0f, 1.0f, 0.0f);
        m_view.bind(&m_view.getBlock());
    }
    void TearDown() override {
        // The rows sit in a table outside the fixture, so each entry is set back to null to keep
        // one test's installation from reaching the next.
        for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
            setEffectElementOps(kind, nullptr);
    }

    effecttest::TestHeap m_heap;
    CEffectCameraVXGL m_view;
    RecordingList m_list;
};

// Capacity 2 is what the vertex count check further down relies on: 2 * 2 + 2 = 6.
ParticleElement bladeNode(uint32_t options) {
    particlefile::TrailDesc trail;
    trail.capacity = 2;
    trail.updateOptions = options;
    return particlefile::makeTrailNode(6, kElementFlagUpdated, trail);
}

// A blade instance: the current point and history sample 1 (the history index).
uint8_t* bladeInstance(uint8_t* element, const float current[4], const float sample[3], float extra) {
    uint8_t* instance = allocateInstance(element);
    std::memcpy(instance + kBladeBase, current, 16);
    // The tail index and the ring slot written next must agree. Index 1 means the sample goes one
    // kBladeEntryBytes past the ring start; with another index the blade would be culled against a
    // slot this helper did not fill.
    instance[kBladeTail] = 1;
    std::memcpy(instance + kBladeRing + kBladeEntryBytes, sample, 12);
    effectwords::storeFloat(instance + kBladeLength, extra);
    return instance;
}

TEST_F(BladeDecalKindsTest, BladeKeysStayBetweenTheNearLimitAndTheCeiling) {
    // The same four cases run without and with kUpdateKillCulled. Visibility and keys must come
    // out alike; only the number of surviving instances may differ.
    for (const uint32_t options : {0u, kUpdateKillCulled}) {
        // The list belongs to the fixture and outlives each Body, so addresses from the previous
        // pass have to go before instances are matched by address again.
        m_list.drawables.clear();
        ParticleBlock block;
        block.nodes = {bladeNode(options)};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok());
        uint8_t* element = body.node(0);
        const S_EFFECT_ELEMENT_OPS& row = effectElementOps(6);
        ASSERT_TRUE(row.createResources(element, &m_heap));
        // The first case averages depths 10 and 12 to 11, giving the key 0.011. The last two share
        // their points and differ only in the extra length, so that length alone decides
        // visibility, while the key stays at the points' own depth, 10 / 1000. Keys of invisible
        // cases are not compared.
        const struct {
            float current[4];
            float sample[3];
            float extra;
            bool visible;
            float key;
        } cases[] = {
            // Ahead: the midpoint at 11 units.
            {{0.0f, 0.0f, -10.0f, 1.0f}, {0.0f, 0.0f, -12.0f}, 0.0f, true, 11.0f / 1000.0f},
            // Behind the eye.
            {{0.0f, 0.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 12.0f}, 0.0f, false, 0.0f},
            // Two coinciding points beside the view, brought in by the extra length alone.
            {{25.0f, 0.0f, -10.0f, 1.0f}, {25.0f, 0.0f, -10.0f}, 40.0f, true, 10.0f / 1000.0f},
            {{25.0f, 0.0f, -10.0f, 1.0f}, {25.0f, 0.0f, -10.0f}, 0.0f, false, 0.0f},
        };
        std::vector<uint8_t*> instances;
        for (const auto& c : cases)
            instances.push_back(bladeInstance(element, c.current, c.sample, c.extra));
        row.cullAndSubmit(element, &m_list, &m_view);
        int visible = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            bool found = false;
            // Strips are found by payload address, so the test does not depend on the order in
            // which they are submitted.
            for (const auto& [drawable, key] : m_list.drawables) {
                if (drawable != instancePayload(instances[i]))
                    continue;
                found = true;
                EXPECT_NEAR(key, cases[i].key, 1e-6f) << i;
                EXPECT_LE(key, kStripDepthCeiling);
                // A point on the near plane has clip w 1 / 1000; the lower bound is that value
                // scaled by kStripNearFactor.
                EXPECT_GE(key, 1.0f / 1000.0f * kStripNearFactor);
            }
            EXPECT_EQ(found, cases[i].visible) << i;
            visible += cases[i].visible ? 1 : 0;
        }
        // Without the option culling only skips the draw and all four instances live on. With it
        // the two culled ones are gone as soon as cullAndSubmit returns, leaving two.
        EXPECT_EQ(countLiveInstances(element), options == 0 ? int32_t(std::size(cases)) : visible) << options;
        row.releaseResources(element, &m_heap);
    }
}

TEST_F(BladeDecalKindsTest, BladeParametersRoundTripAndResetInstallsTheBladeCallback) {
    ParticleBlock block;
    block.nodes = {bladeNode(0)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(0);
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(6);
    uint32_t record[10] = {};
    // The message argument is a 64-bit word holding the buffer's address, and the handler receives
    // a pointer to that word.
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(record));
    // Message 0x9311 copies the parameters out and 0x9310 writes them back. Reading first keeps
    // the words the test does not change at their current values, so the final comparison can
    // cover all 40 bytes.
    row.handleMessage(element, 0x9311u, &value);
    record[6] = 0x11223344u;
    record[7] = 0x3F800000u;
    record[8] = 0x40000000u;
    row.handleMessage(element, 0x9310u, &value);
    uint8_t* parameters = elementParameters(element);
    // Record words 6, 7 and 8 land at bytes 132, 140 and 144. They are not contiguous: the four
    // bytes at 136 lie between the first two.
    EXPECT_EQ(effectwords::loadU32(parameters + 132), 0x11223344u);
    EXPECT_EQ(effectwords::loadU32(parameters + 140), 0x3F800000u);
    EXPECT_EQ(effectwords::loadU32(parameters + 144), 0x40000000u);
    // The colour is returned as an address inside the parameter block, the same word that
    // record[6] sets, not as a copy.
    EXPECT_EQ(row.getParameterColour(element, parameters), parameters + 132);
    uint32_t back[10] = {};
    value = uint64_t(reinterpret_cast<uintptr_t>(back));
    row.handleMessage(element, 0x9311u, &value);
    EXPECT_EQ(std::memcmp(back, record, sizeof back), 0);

    row.resetState(element, 0, 0, 0);
    EXPECT_EQ(loadPointer(parameters + 48), reinterpret_cast<void*>(&drawBladeStrip));
    EXPECT_EQ(loadPointer(parameters + 56), element);
    EXPECT_EQ(row.getVertexCount(element), 2 * 2 + 2) << "the ribbon's count";
}

TEST(DecalBox, SizeZeroIsVisibleOnlyStrictlyInside) {
    // Identity view-projection: the clip volume is |x|, |y|, |z| < w.
    const Matrix4 identity = Matrix4::identity();
    S_EFFECT_VIEW_TERMS terms;
    // The terms keep a pointer to the matrix, so identity has to outlive them.
    terms.viewProjection = identity.raw();
    const float none[3] = {0.0f, 0.0f, 0.0f};
    const float unit[3] = {1.0f, 1.0f, 1.0f};
    // A box reaches half its size to each side of its centre. With size 1, a centre at 1.4 has its
    // near side at 0.9, inside the volume, while 1.6 leaves it at 1.1, outside. With size 0 only
    // the centre counts, and exactly 1.0 is already out.
    const struct {
        float x, y, z;
        const float* size;
        bool visible;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, none, true},   {0.99f, 0.0f, 0.0f, none, true},  {1.0f, 0.0f, 0.0f, none, false},
        {0.0f, -1.0f, 0.0f, none, false}, {0.0f, 0.0f, 1.0f, none, false},  {0.0f, 0.0f, -1.0f, none, false},
        {1.4f, 0.0f, 0.0f, unit, true},   {1.6f, 0.0f, 0.0f, unit, false},
    };
    for (const auto& c : cases) {
        Matrix4 world;
        Matrix4::makeTranslation(&world, Vector3(c.x, c.y, c.z));
        EXPECT_EQ(decalBoxInView(terms, world.raw(), c.size), c.visible) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(BladeDecalKindsTest, DecalsBecomeDecalRecordsNotDrawables) {
    ParticleBlock block;
    ParticleElement node = particlefile::makeNode(12, kElementFlagUpdated);
    putWord(node, kindHeaderBytes(12), 192);
    putWord(node, kLeafUpdateOptions, int32_t(kUpdateKillCulled));
    block.nodes = {node};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(0);
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(12);
    ASSERT_TRUE(row.createResources(element, &m_heap));
    auto place = [&](float z) {
        uint8_t* instance = allocateInstance(element);
        Matrix4 world;
        Matrix4::makeTranslation(&world, Vector3(0.0f, 0.0f, z));
        // The matrix fills bytes 96 to 159 and the size bytes 64 to 75. Seen from the decal
        // record, which starts at byte 32, they are at 64 and 32.
        std::memcpy(instance + 96, world.raw(), 64);
        const float size[3] = {2.0f, 2.0f, 2.0f};
        std::memcpy(instance + 64, size, 12);
        return instance;
    };
    uint8_t* ahead = place(-10.0f);
    place(50.0f); // behind the eye: culled and, with option bit 3, killed
    row.cullAndSubmit(element, &m_list, &m_view);
    EXPECT_TRUE(m_list.drawables.empty());
    ASSERT_EQ(m_list.decals.size(), 1u);
    // The list receives a pointer into the instance itself, so the instance must stay allocated
    // for as long as the record is in use.
    EXPECT_EQ(m_list.decals[0], ahead + 32);
    EXPECT_EQ(countLiveInstances(element), 1);
    // A decal reports no vertices and has no parameter colour, so code that handles all kinds
    // through the row must accept a null colour.
    EXPECT_EQ(row.getVertexCount(element), 0);
    EXPECT_EQ(row.getParameterColour(element, elementParameters(element)), nullptr);
    row.releaseResources(element, &m_heap);
}

} // namespace
