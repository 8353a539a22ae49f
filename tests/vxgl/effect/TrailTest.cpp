// Trails on the demo effect's ribbon element: the sample ring against a reference replay of the
// ring rules (insertion at the interval, dropping the oldest, trimming to a fixed length), fading,
// the ribbon, line and blade vertices with their texture directions, chain quads, chain frames,
// the fast slerp, and the draw callbacks' records and vertices through the vertex writer.
#include "vxgl/effect/TrailGeometry.h"

#include "EffectTestBody.h"
#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/CubicSpline.h"
#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/InstanceSetupProgram.h"
#include "vxgl/effect/EffectVertexWriter.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/TrailHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace {

using namespace vxgl;
using effecttest::Body;
using effecttest::floatAt;
using effecttest::setFloatAt;

// The demo block's ribbon element (node 1) with the given ring settings.
particlefile::ParticleBlock ribbonBlock(uint16_t capacity, float interval, float fadeRate, uint16_t options = 0) {
    // The settings are patched into the block before a Body is built from it. The kind is checked
    // first because the strip offsets used below make sense just for kind 4.
    particlefile::ParticleBlock block = particlefile::demoParticleBlock();
    particlefile::ParticleElement& ribbon = block.nodes.at(1);
    EXPECT_EQ(ribbon.kind, 4);
    // Options and capacity share one word, options in the low half and capacity in the high half:
    // capacity 8 without options is 0x00080000.
    effecttest::putWord(ribbon, kStripOptions, options | (uint32_t(capacity) << 16));
    effecttest::putFloat(ribbon, kStripInterval, interval);
    effecttest::putFloat(ribbon, kStripFadeRate, fadeRate);
    // The instance size has to grow with the capacity, since the ring lies at the end of the
    // instance. It is rounded up to a multiple of 8, so 101 would become 104. A size left at the
    // demo's value could let a longer ring run past its instance.
    effecttest::putWord(ribbon, kindHeaderBytes(4), int32_t((kStripRing + kStripEntryBytes * capacity + 7) & ~7u));
    return block;
}

// A fresh ribbon instance at x = 0 with half width 0.5, initial fade 1 and an opaque white colour.
uint8_t* newRibbon(uint8_t* element) {
    uint8_t* instance = spawnInstance(element, 0, 0, 0, 0, 0.0f);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the null is handed back to the caller.
    EXPECT_NE(instance, nullptr);
    if (instance == nullptr)
        return nullptr;
    // The spawn's own step (dt 0) stored a sample of age 0: start over from an empty ring.
    clearStripHistory(instance);
    const float current[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(instance + kStripCurrent, current, 16);
    setFloatAt(instance + kStripWidth, 0.5f);
    setFloatAt(instance + kStripInitialFade, 1.0f);
    const uint32_t white = 0xFFFFFFFFu;
    std::memcpy(instance + kStripColour, &white, 4);
    return instance;
}

// Walks from the head and wraps at the capacity. The head is the youngest sample, so the ages come
// out in rising order and can be compared entry by entry with RingReplay.
std::vector<float> ringAges(const uint8_t* instance, uint32_t capacity) {
    std::vector<float> ages;
    const uint8_t head = instance[kStripHead], tail = instance[kStripTail];
    for (uint32_t k = 0, i = head; k < ringEntries(head, tail, capacity); ++k, i = (i + 1) % capacity)
        ages.push_back(floatAt(instance + kStripRing + kStripEntryBytes * i + kEntryAge));
    return ages;
}

// The ring rules replayed on ages alone: newest first.
struct RingReplay {
    uint32_t capacity;
    float interval;
    std::deque<float> ages;
    // Ageing comes first, then insertion, then trimming. A first step of 0.35 with interval 0.1
    // gives one sample of age 0.35, then pushes 0.25, 0.15 and 0.05 in front of it, leaving 0.05,
    // 0.15, 0.25, 0.35. The order matters, because the number of pushes depends on the youngest
    // age after dt has been added.
    void step(float dt) {
        if (ages.empty()) {
            ages.push_front(dt);
        } else {
            for (float& a : ages)
                a += dt;
        }
        // A copy, not a reference: the pushes below change the front, while all the new ages are
        // measured from the one found here.
        const float e = ages.front();
        if (e > interval) {
            const int m = int(std::floor(e / interval));
            for (int j = 1; j <= m; ++j) {
                ages.push_front(e - float(j) * interval);
                // Checked after each push, so a long step drops old samples one at a time. At dt
                // 1.3 more than eight samples are pushed and just the last eight remain.
                if (ages.size() > capacity)
                    ages.pop_back();
            }
        }
        // A ring of n samples spans n - 1 intervals, so with 8 and 0.1 the oldest age is held at
        // 0.7. The others lie nearer the front and need no limit.
        const float limit = float(capacity - 1) * interval;
        if (ages.back() > limit)
            ages.back() = limit;
    }
};

class TrailTest : public ::testing::Test {
protected:
    // Runs after the test body has ended and its local Body objects are gone, so a block still on
    // the heap here was not given back. The heap is a member because it must outlive those bodies.
    void TearDown() override { EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind"; }
    effecttest::TestHeap m_heap;
};

TEST_F(TrailTest, TheRingFollowsTheReplayAndNeverOutgrowsItsLength) {
    Body body(ribbonBlock(8, 0.1f, 0.0f), &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(1);
    uint8_t* instance = newRibbon(element);
    RingReplay replay{8, 0.1f, {}};
    // The first step stores one sample of age dt, then trunc(0.35 / 0.1) = 3 more.
    const float steps[] = {0.35f, 0.05f, 0.02f, 0.3f, 0.016f, 0.016f, 0.5f, 0.07f, 1.3f, 0.033f, 0.033f, 0.033f};
    float x = 0.0f;
    for (float dt : steps) {
        // The instance moves at 2 units a second along x, and the new position is written before
        // the history update, which samples up to it.
        x += 2.0f * dt;
        setFloatAt(instance + kStripCurrent, x);
        updateStripHistory(element, instance, dt);
        replay.step(dt);
        const std::vector<float> ages = ringAges(instance, 8);
        ASSERT_EQ(ages.size(), replay.ages.size()) << "after dt " << dt;
        for (size_t i = 0; i < ages.size(); ++i) {
            EXPECT_NEAR(ages[i], replay.ages[i], 1e-5f) << "entry " << i << " after dt " << dt;
            EXPECT_LE(ages[i], 0.7f + 1e-6f);
        }
        // Motion along x keeps every sample on the x axis.
        for (uint32_t i = 0; i < 8 && !ages.empty(); ++i) {
            EXPECT_EQ(floatAt(instance + kStripRing + kStripEntryBytes * i + 4), 0.0f);
            EXPECT_EQ(floatAt(instance + kStripRing + kStripEntryBytes * i + 8), 0.0f);
        }
        // Once the ring has wrapped, the tail is below the head and all 8 slots are in use. Before
        // that the used part ends at the tail: head 0 and tail 3 make 4 entries.
        const uint32_t tail = instance[kStripTail], head = instance[kStripHead];
        EXPECT_EQ(effectwords::load32(instance + kStripPayloadLength),
                  int32_t(kStripPayloadFixedBytes + kStripEntryBytes * (tail < head ? 8 : tail + 1)));
    }
    // Makes sure the chosen steps reach the full ring; otherwise dropping and wrapping would go
    // untested without anyone noticing.
    EXPECT_EQ(replay.ages.size(), 8u) << "the replay filled the ring";
}

TEST_F(TrailTest, TheFirstPushesAreLinearAndANonPositiveIntervalPushesAtMostTheCapacity) {
    Body body(ribbonBlock(8, 0.1f, 0.0f), &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(1);
    uint8_t* instance = newRibbon(element);
    updateStripHistory(element, instance, 0.05f);
    // 0.3 s later the instance is at x = 3: three samples on the line between, 0.1 s apart.
    setFloatAt(instance + kStripCurrent, 3.0f);
    updateStripHistory(element, instance, 0.3f);
    const std::vector<float> ages = ringAges(instance, 8);
    ASSERT_EQ(ages.size(), 4u);
    // The first sample was 0.05 old at x = 0 and is 0.35 old now, so the line runs from x = 0 at
    // age 0.35 to x = 3 at age 0. The sample of age 0.05 must then be at 3 - 0.15 / 0.35 = 2.57.
    // The walk stops after three entries because the fourth is that first sample itself.
    for (uint32_t k = 0, i = instance[kStripHead]; k < 3; ++k, i = (i + 1) % 8) {
        const float age = floatAt(instance + kStripRing + kStripEntryBytes * i + kEntryAge);
        EXPECT_NEAR(floatAt(instance + kStripRing + kStripEntryBytes * i), 3.0f - age * 3.0f / 0.35f, 1e-5f);
    }

    // The push count is the age divided by the interval, which has no usable result for zero or a
    // negative number. The update must still end and keep the ring within its 8 entries, over
    // several frames as well as one.
    for (float interval : {0.0f, -1.0f}) {
        effecttest::setFloatAt(element + kStripInterval, interval);
        uint8_t* other = newRibbon(element);
        for (int frame = 0; frame < 3; ++frame)
            updateStripHistory(element, other, 0.1f);
        EXPECT_LE(ringAges(other, 8).size(), 8u) << interval;
    }
}

TEST_F(TrailTest, FadeRateDividesTheFadeBySecondsOfAge) {
    struct Case {
        float rate, dt, fade;
        uint8_t opacity;
    };
    // The fade is the initial fade divided by 1 + rate * age, and the opacity is that fraction of
    // 255: rate 1 and age 0.5 give 1 / 1.5, which is 170. With rate 0 the age has no effect.
    const Case cases[] = {{0.0f, 1.0f, 1.0f, 255}, {1.0f, 1.0f, 0.5f, 128}, {1.0f, 0.5f, 1.0f / 1.5f, 170}};
    for (const Case& c : cases) {
        // The interval of 10 seconds is longer than any dt in the table, so no further samples are
        // pushed and the head entry has exactly the age dt.
        Body body(ribbonBlock(8, 10.0f, c.rate), &m_heap);
        ASSERT_TRUE(body.ok());
        uint8_t* instance = newRibbon(body.node(1));
        updateStripHistory(body.node(1), instance, c.dt);
        const uint8_t* entry = instance + kStripRing + kStripEntryBytes * instance[kStripHead];
        EXPECT_FLOAT_EQ(floatAt(entry + kEntryFade), c.fade) << c.rate << " " << c.dt;
        EXPECT_EQ(entry[kEntryColour + 3], c.opacity) << c.rate << " " << c.dt;
    }
}

TEST_F(TrailTest, AnInstanceUpdateAgesAndExtendsItsTrail) {
    Body body(ribbonBlock(8, 0.05f, 1.0f), &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(1);
    uint8_t* instance = newRibbon(element);
    // Goes through the element's update instead of calling updateStripHistory() directly, so it
    // also covers the instance's own time at +108. The sample of age 0.12 is followed by pushes at
    // 0.07 and 0.02, which makes three.
    updateElement(element, 0.12f, 0);
    EXPECT_FLOAT_EQ(floatAt(instance + 108), 0.12f);
    EXPECT_EQ(ringAges(instance, 8).size(), 3u) << "one sample of 0.12 s and two at 0.05 s steps";
}

// The writer's moving ribbon: its set-up steps take the draw record, the spawn position and the
// spawner's direction, life and width, and its physics hook carries the current point along, so
// the ring grows upwards until the life runs out.
TEST_F(TrailTest, AMovingTrailNodeGrowsAlongItsSpawnersDirectionUntilItsLifeEnds) {
    installEffectElementKinds();
    installSetupStepActions();
    // The element operations are global, so they are removed by a destructor, which also runs when
    // an ASSERT leaves the test early. It is declared before the Body and therefore destroyed
    // after it.
    struct Uninstall {
        ~Uninstall() {
            for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
                setEffectElementOps(kind, nullptr);
        }
    } uninstall;
    particlefile::TrailDesc trail;
    trail.capacity = 8;
    trail.interval = 0.05f;
    trail.fadeRate = 1.0f;
    particlefile::ParticleBlock block;
    block.nodes = {particlefile::makeMovingTrailNode(4, kElementFlagUpdated, trail, 6.0f, 0xFF80C0FFu)};
    const float up[3] = {0.0f, 40.0f, 0.0f};
    block.generators = {particlefile::makeMovingTrailSpawner(0, 1.0f, up, 0.5f)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(0);
    const S_EFFECT_ELEMENT_OPS& row = effectElementOps(4);
    // The element's resources and state have to be in place before the first spawn. The matching
    // releaseResources() call at the end lets the heap check in TearDown pass.
    ASSERT_TRUE(row.createResources(element, &m_heap));
    row.resetState(element, 0, 0, 0);
    uint8_t* spawner = body.spawner(0);
    resetSpawner(spawner);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float at[4] = {10.0f, 0.0f, 0.0f, 1.0f};
    // The spawn arguments are plain 64-bit words that carry addresses here: the spawner, a matrix
    // and a position. The arrays behind them must stay alive during the call. The set-up steps
    // read their values from these pointers, which the checks below confirm field by field.
    uint8_t* instance = spawnInstance(element, uint64_t(uintptr_t(spawner)), uint64_t(uintptr_t(identity)),
                                      uint64_t(uintptr_t(at)), 0, 0.0f);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(loadPointer(instance + kTrailDrawRecord + kTrailDrawCallback), reinterpret_cast<void*>(&drawRibbonStrip));
    EXPECT_EQ(effectwords::loadU32(instance + kStripColour), 0xFF80C0FFu);
    EXPECT_FLOAT_EQ(floatAt(instance + kStripWidth), 6.0f) << "the stored width times the run's scale 1";
    EXPECT_FLOAT_EQ(floatAt(instance + kStripInitialFade), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(instance + kStripCurrent), 10.0f) << "placed at the spawn position";
    updateElement(element, 0.1f, 0);
    updateElement(element, 0.1f, 0);
    updateElement(element, 0.1f, 0);
    EXPECT_NEAR(floatAt(instance + kStripCurrent + 4), 12.0f, 1e-4f) << "40 a second for 0.3 s";
    EXPECT_FLOAT_EQ(floatAt(instance + kStripCurrent), 10.0f);
    // At one sample every 0.05 s, 0.3 s of travel gives about six. The bound is kept looser so
    // that rounding at the interval does not decide the result.
    const uint32_t entries = ringEntries(instance[kStripHead], instance[kStripTail], 8);
    EXPECT_GE(entries, 4u);
    float newest[4], oldest[4];
    // These are the two ends of the ring. The check takes the absolute distance, so it holds
    // whichever end is the younger. Five units are 0.125 s of travel at 40 a second.
    std::memcpy(newest, instance + kStripRing + kStripEntryBytes * instance[kStripTail], 16);
    std::memcpy(oldest, instance + kStripRing + kStripEntryBytes * instance[kStripHead], 16);
    EXPECT_GT(std::fabs(newest[1] - oldest[1]), 5.0f) << "the samples lie along the way it went";
    // At 0.3 s the instance is still within its life of 0.5 s. Three more steps bring it to 0.6 s,
    // past the end, and the count must drop to zero.
    EXPECT_EQ(countLiveInstances(element), 1);
    updateElement(element, 0.1f, 0);
    updateElement(element, 0.1f, 0);
    updateElement(element, 0.1f, 0);
    EXPECT_EQ(countLiveInstances(element), 0) << "half a second of life";
    row.releaseResources(element, &m_heap);
}

TEST_F(TrailTest, SmoothingPlacesTheSamplesBetweenKeysOnTheCurve) {
    // Round a circle of radius 1 at 2 radians a second; each frame pushes two samples, of which only
    // the newer is a key: the other is placed by the spline pass alone.
    Body body(ribbonBlock(16, 0.05f, 0.0f, kStripSmooth), &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(1);
    uint8_t* instance = newRibbon(element);
    setFloatAt(instance + kStripCurrent, 1.0f);
    float t = 0.0f;
    for (int frame = 0; frame < 8; ++frame) {
        t += 0.1f;
        setFloatAt(instance + kStripCurrent, std::cos(2.0f * t));
        // Offset 8 is z, so the circle lies in the xz plane and y must stay exactly 0 for keys and
        // for smoothed samples alike.
        setFloatAt(instance + kStripCurrent + 8, std::sin(2.0f * t));
        updateStripHistory(element, instance, 0.1f);
    }
    const uint8_t head = instance[kStripHead], tail = instance[kStripTail];
    uint32_t keys = 0;
    for (uint32_t k = 0, i = head; k < ringEntries(head, tail, 16); ++k, i = (i + 1) % 16) {
        const uint8_t* entry = instance + kStripRing + kStripEntryBytes * i;
        // The key flag is summed as a number, so it has to be 0 or 1. The two checks after the
        // loop make sure that both sorts of sample occur.
        keys += entry[kEntryKey];
        const float radius = std::hypot(floatAt(entry), floatAt(entry + 8));
        EXPECT_NEAR(radius, 1.0f, 0.05f) << "entry " << k << (entry[kEntryKey] != 0 ? " (key)" : "");
        EXPECT_EQ(floatAt(entry + 4), 0.0f);
    }
    EXPECT_GE(keys, 2u);
    EXPECT_LT(keys, ringEntries(head, tail, 16)) << "some samples are not keys";
}

TEST(TrailHistoryBlade, BaseAndTipFollowTheirOwnCurves) {
    // No Body is needed here: the history functions work on raw element and instance memory, so
    // zeroed buffers with the few fields they read are enough. The instance buffer must have room
    // for as many ring entries as the capacity says.
    alignas(8) uint8_t element[kKindFieldsEnd] = {};
    const uint16_t capacity = 8;
    std::memcpy(element + kStripCapacity, &capacity, 2);
    setFloatAt(element + kStripInterval, 0.1f);
    alignas(8) uint8_t instance[kBladeRing + kBladeEntryBytes * 8] = {};
    clearBladeHistory(instance);
    // The tip is the base plus length times axis, so base (0, 0, 0), axis y and length 2 put it at
    // y = 2. Base and tip are stored separately in each entry.
    const float axis[4] = {0.0f, 1.0f, 0.0f, 0.0f}, base[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(instance + kBladeAxis, axis, 16);
    std::memcpy(instance + kBladeBase, base, 16);
    setFloatAt(instance + kBladeLength, 2.0f);
    setFloatAt(instance + kBladeInitialFade, 1.0f);
    updateBladeHistory(element, instance, 0.05f);
    ASSERT_EQ(ringEntries(instance[kBladeHead], instance[kBladeTail], 8), 1u);
    EXPECT_EQ(floatAt(instance + kBladeRing + kBladeEntryTip + 4), 2.0f);
    // The blade moves 3 units along x in 0.25 s: three samples pushed on the way, tips 2 above bases.
    setFloatAt(instance + kBladeBase, 3.0f);
    // The first sample is now 0.3 old and three more are pushed at ages of about 0.2, 0.1 and 0.
    // They lie on the line x = 3 - 10 * age, so the one of age 0.1 is at x = 2. The tips must have
    // the same x as their bases.
    updateBladeHistory(element, instance, 0.25f);
    ASSERT_EQ(ringEntries(instance[kBladeHead], instance[kBladeTail], 8), 4u);
    for (uint32_t k = 0, i = instance[kBladeHead]; k < 4; ++k, i = (i + 1) % 8) {
        const uint8_t* entry = instance + kBladeRing + kBladeEntryBytes * i;
        const float age = floatAt(entry + kBladeEntryAge);
        EXPECT_NEAR(floatAt(entry), 3.0f - age * 3.0f / 0.3f, 1e-5f) << k;
        EXPECT_NEAR(floatAt(entry + kBladeEntryTip), floatAt(entry), 1e-5f) << k;
        EXPECT_NEAR(floatAt(entry + kBladeEntryTip + 4), 2.0f, 1e-5f) << k;
    }
}

// A ribbon of `samples` entries along +x, one unit apart, seen from above.
struct RibbonFixture {
    // Fills the ring by hand instead of through updateStripHistory(), so that positions, ages and
    // colours are exact. The number of samples must be from 1 to 8: zero would wrap the tail to
    // 255, and more would run past the ring.
    RibbonFixture(effecttest::TestHeap* heap, uint16_t options, uint32_t samples)
        : body(ribbonBlock(8, 0.1f, 0.0f, options), heap) {
        element = body.node(1);
        instance = newRibbon(element);
        for (uint32_t i = 0; i < samples; ++i) {
            uint8_t* entry = instance + kStripRing + kStripEntryBytes * i;
            // The fourth component is the sample's half width, 0.25, which differs from the 0.5 of
            // the current point so that a test can tell the two apart.
            const float sample[4] = {-float(i + 1), 0.0f, 0.0f, 0.25f};
            std::memcpy(entry, sample, 16);
            setFloatAt(entry + kEntryAge, 0.1f * float(i + 1));
            const uint32_t colour = 0x80FF0000u;
            std::memcpy(entry + kEntryColour, &colour, 4);
        }
        // The entries are stored from youngest to oldest without wrapping, so the head is slot 0
        // and the tail is the last slot filled.
        instance[kStripHead] = 0;
        instance[kStripTail] = uint8_t(samples - 1);
        // The eye sits on the z axis above a strip that runs along x, so the strip widens along y.
        // Just the two u limits of the texture rectangle are set; v keeps its defaults.
        view.eye[2] = 10.0f;
        view.textureRect[0] = 0.25f;
        view.textureRect[2] = 0.75f;
    }
    Body body;
    uint8_t* element = nullptr;
    uint8_t* instance = nullptr;
    S_TRAIL_VIEW view;
};

TEST_F(TrailTest, RibbonLineAndBladeVertexCounts) {
    RibbonFixture f(&m_heap, 0, 5);
    S_EFFECT_VERTEX vertices[64];
    // The ribbon has a pair of vertices for the current point and one for each sample, so 5
    // samples give 2 * 5 + 2 = 12. Vertices 0 and 1 belong to the current point, 2 and 3 to the
    // youngest sample.
    ASSERT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 1.0f, vertices, 64), ribbonVertexCount(5));
    EXPECT_EQ(ribbonVertexCount(5), 12u);
    // Seen from above, a ribbon along x spreads along y by the widths.
    EXPECT_NEAR(std::fabs(vertices[0].y - vertices[1].y), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(vertices[2].y - vertices[3].y), 0.5f, 1e-6f);
    EXPECT_EQ(vertices[0].x, 0.0f);
    EXPECT_EQ(vertices[11].x, -5.0f);
    EXPECT_EQ(vertices[2].c0, 0x80FF0000u);
    EXPECT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 0.5f, vertices, 64), 12u);
    EXPECT_EQ(vertices[2].c0, 0x40FF0000u) << "opacity scaled by the owner's factor";
    // With one vertex too few the function returns 0 rather than a shortened strip, so a caller
    // can treat 0 as nothing to draw.
    EXPECT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 1.0f, vertices, 11), 0u) << "no room";

    // A line takes one vertex per point, the current one included: 5 + 1 = 6.
    ASSERT_EQ(lineStripVertices(f.element, f.instance, 1.0f, vertices, 64), lineVertexCount(5));
    EXPECT_EQ(lineVertexCount(5), 6u);
    EXPECT_EQ(vertices[5].x, -5.0f);
    EXPECT_EQ(vertices[5].u, 0.0f);

    // One sample: no ribbon yet, but a line to it.
    f.instance[kStripTail] = 0;
    EXPECT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 1.0f, vertices, 64), 0u);
    EXPECT_EQ(lineStripVertices(f.element, f.instance, 1.0f, vertices, 64), 2u);
}

TEST_F(TrailTest, TextureOptionsChooseTheAxisAndTheDirection) {
    struct Case {
        uint16_t options;
        float firstU, firstV, lastU, lastV;
    };
    // Rectangle (0.25, 0, 0.75, 1); the strip spans 0.7 s and its last sample is 0.5 s old.
    const float along = 0.5f / 0.7f;
    // The first vertex lies on one side of the current point and the last on the other side of the
    // oldest sample, so the coordinate across the strip goes from one end of its range to the
    // other. Along the strip, 0.5 / 0.7 = 0.714 of the range is covered: without options u ends at
    // 0.25 + 0.5 * 0.714 = 0.607, and backwards at 0.393.
    const Case cases[] = {
        {0, 0.25f, 0.0f, 0.25f + 0.5f * along, 1.0f},
        {kStripBackwards, 0.75f, 0.0f, 0.75f - 0.5f * along, 1.0f},
        {kStripAlongV, 0.25f, 0.0f, 0.75f, along},
        {kStripAlongV | kStripBackwards, 0.25f, 1.0f, 0.75f, 1.0f - along},
    };
    for (const Case& c : cases) {
        RibbonFixture f(&m_heap, c.options, 5);
        S_EFFECT_VERTEX vertices[64];
        ASSERT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 1.0f, vertices, 64), 12u);
        EXPECT_NEAR(vertices[0].u, c.firstU, 1e-6f) << c.options;
        EXPECT_NEAR(vertices[0].v, c.firstV, 1e-6f) << c.options;
        EXPECT_NEAR(vertices[11].u, c.lastU, 1e-6f) << c.options;
        EXPECT_NEAR(vertices[11].v, c.lastV, 1e-6f) << c.options;
    }
}

TEST(TrailGeometry, BladesSpanBaseAndTip) {
    alignas(8) uint8_t element[kKindFieldsEnd] = {};
    const uint16_t capacity = 4;
    std::memcpy(element + kStripCapacity, &capacity, 2);
    setFloatAt(element + kStripInterval, 0.1f);
    alignas(8) uint8_t instance[kBladeRing + kBladeEntryBytes * 4] = {};
    const float axis[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(instance + kBladeAxis, axis, 16);
    setFloatAt(instance + kBladeLength, 2.0f);
    for (uint32_t i = 0; i < 3; ++i) {
        uint8_t* entry = instance + kBladeRing + kBladeEntryBytes * i;
        // Base and tip are given separately for the stored samples, while the current edge is
        // computed from the zeroed base, the axis and the length. The strip should join both
        // sorts: pair 0 from the instance, pairs 1 to 3 from the ring.
        const float base[4] = {float(i + 1), 0.0f, 0.0f, 1.0f}, tip[4] = {float(i + 1), 2.0f, 0.0f, 1.0f};
        std::memcpy(entry, base, 16);
        std::memcpy(entry + kBladeEntryTip, tip, 16);
        setFloatAt(entry + kBladeEntryAge, 0.1f * float(i + 1));
    }
    instance[kBladeTail] = 2;
    S_EFFECT_VERTEX vertices[16];
    ASSERT_EQ(bladeStripVertices(element, instance, S_TRAIL_VIEW{}, 1.0f, vertices, 16), ribbonVertexCount(3));
    EXPECT_EQ(vertices[1].y, 2.0f) << "the current tip is base + length x axis";
    // Vertices 6 and 7 are the fourth pair, which is the third sample: its base at (3, 0) and its
    // tip at (3, 2).
    EXPECT_EQ(vertices[6].x, 3.0f);
    EXPECT_EQ(vertices[7].y, 2.0f);
}

TEST(TrailGeometry, ChainQuadsAreCutByHowMuchTheyBend) {
    struct Case {
        float angle;
        uint32_t subdivisions, cuts;
    };
    // The expected cuts fit 1 + floor(subdivisions * angle / pi), held at the number of
    // subdivisions. A quarter turn with 4 gives 1 + 2 = 3, a half turn would give 5 and is held at
    // 4, and a straight quad needs a single cut.
    const Case cases[] = {{3.0f, 1, 1}, {0.0f, 4, 1}, {kPi / 2.0f, 4, 3}, {kPi, 4, 4}, {kPi * 0.99f, 8, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(chainQuadCuts(c.angle, c.subdivisions), c.cuts) << c.angle << " " << c.subdivisions;
    EXPECT_EQ(chainQuadVertexCount(1, 1), 4u);
    // The rows run in the direction with more cuts, so there are as few of them as possible. Cuts
    // of 3 and 2 make 2 rows of 2 * (3 + 1) = 8 vertices plus 2 joining ones, 18 in all. Cuts of 1
    // and 4 make a single row of 2 * (4 + 1) = 10.
    EXPECT_EQ(chainQuadVertexCount(3, 2), 2u * 2u * 5u - 2u);
    EXPECT_EQ(chainQuadVertexCount(1, 4), 2u * 1u * 6u - 2u);

    // The quad runs from x = 0 to x = 4 and widens from half width 1 to 2, while its opacity falls
    // from 255 to 0. Start and end thus differ in position, width and colour, and swapped ends
    // would show.
    S_CHAIN_QUAD quad{};
    quad.start[0] = 0.0f;
    quad.end[0] = 4.0f;
    quad.startSide[1] = quad.endSide[1] = 1.0f;
    quad.startHalfWidth = 1.0f;
    quad.endHalfWidth = 2.0f;
    quad.startU = 0.0f;
    quad.endU = 1.0f;
    quad.edgeV[1] = 1.0f;
    quad.startColour = 0xFF000000u;
    quad.endColour = 0x00000000u;
    quad.cutsAlong = 3;
    quad.cutsAcross = 2;
    S_EFFECT_VERTEX vertices[32];
    ASSERT_EQ(chainQuadVertices(quad, vertices, 32), 18u);
    EXPECT_EQ(vertices[0].y, -1.0f) << "start corner on the minus side";
    EXPECT_EQ(vertices[17].x, 4.0f);
    EXPECT_EQ(vertices[17].y, 2.0f) << "end corner on the plus side";
    // Rows are joined by repeating the last vertex of one and the first of the next.
    EXPECT_EQ(std::memcmp(&vertices[7], &vertices[8], sizeof vertices[7]), 0);
    EXPECT_EQ(std::memcmp(&vertices[9], &vertices[10], sizeof vertices[9]), 0);
    EXPECT_EQ(vertices[9].y, 0.0f) << "the second row starts half-way across";
    EXPECT_EQ(vertices[0].c0 >> 24, 255u);
    EXPECT_EQ(vertices[17].c0 >> 24, 0u);
    // One vertex short of 18 must give 0, the same all-or-nothing rule that the ribbon vertices
    // follow.
    EXPECT_EQ(chainQuadVertices(quad, vertices, 17), 0u);
}

TEST(TrailGeometry, ChainFramesFaceTheEyeOrCopyTheirSource) {
    alignas(8) uint8_t instances[3][192] = {};
    for (int i = 0; i < 3; ++i)
        setFloatAt(instances[i] + kChainPosition, float(i));
    S_CHAIN_FACING_STATE state{};
    state.eye[2] = 10.0f;
    state.current = instances[0];
    state.next = instances[1];
    state.following = instances[2];
    // The call writes the sides of the current instance and then moves the state one instance
    // along, so a caller can repeat it down the chain. That is why the state afterwards starts at
    // instance 1.
    chainFrameFacingEye(&state);
    // A chain along x seen from +z: the normals lie along y.
    EXPECT_NEAR(std::fabs(floatAt(instances[0] + kChainStartSide + 4)), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(floatAt(instances[0] + kChainEndSide + 4)), 1.0f, 1e-6f);
    EXPECT_EQ(state.current, instances[1]);
    EXPECT_EQ(state.next, instances[2]);

    const float view[3] = {0.0f, 0.0f, 1.0f};
    chainFrameFromView(instances[0], view);
    EXPECT_EQ(floatAt(instances[0] + kChainEndSide + 8), 1.0f);
    // The first three floats of each instance supply the side vectors here. Instance 0 has (0, 2,
    // 0) and gives the start side (0, 1, 0); instance 1 has (3, 0, 0) and gives the end side (1,
    // 0, 0). The lengths 2 and 3 have to be divided out.
    setFloatAt(instances[1] + 0, 3.0f);
    setFloatAt(instances[0] + 4, 2.0f);
    chainFrameFromInstances(instances[0], instances[1], 0);
    EXPECT_EQ(floatAt(instances[0] + kChainStartSide + 4), 1.0f);
    EXPECT_EQ(floatAt(instances[0] + kChainEndSide), 1.0f);
}

void slerpReference(float out[4], const float a[4], const float b[4], float t) {
    const double d = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2] + double(a[3]) * b[3];
    // The clamp keeps rounding from pushing the cosine outside the domain of acos. The formula
    // then divides by the sine of the angle, so the inputs must be neither equal nor opposite; the
    // angles used below keep well clear of both.
    const double angle = std::acos(std::clamp(d, -1.0, 1.0));
    const double wa = std::sin((1.0 - t) * angle) / std::sin(angle), wb = std::sin(t * angle) / std::sin(angle);
    for (int i = 0; i < 4; ++i)
        out[i] = float(wa * a[i] + wb * b[i]);
}

TEST(TrailGeometry, BlendUnitQuaternionsStaysCloseToSlerp) {
    const float a[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Neither function flips the sign of b when the dot product is negative, so the 4-radian case
    // goes the long way round in both and the results stay comparable.
    for (float angle : {0.3f, 1.0f, 2.0f, 2.8f, 4.0f}) {
        // a . b = cos(angle / 2) down to -0.42 for a 4-radian turn.
        const float b[4] = {0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f)};
        float out[4];
        blendUnitQuaternions(out, a, b, 0.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], a[i], 1e-5f) << angle;
        blendUnitQuaternions(out, a, b, 1.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], b[i], 1e-5f) << angle;
        blendUnitQuaternions(out, a, b, 0.5f);
        // Halfway, the exact answer is (a + b) divided by its length, and |a + b|^2 = 2 + 2 a . b.
        // Since a is (0, 0, 0, 1), the dot product is simply b[3]. The midpoint is held to 1e-5,
        // while the steps between may differ by 1e-3.
        const float halfLength = std::sqrt(2.0f + 2.0f * b[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], (a[i] + b[i]) / halfLength, 1e-5f) << angle;
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            float reference[4];
            blendUnitQuaternions(out, a, b, t);
            slerpReference(reference, a, b, t);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(out[i], reference[i], 1e-3f) << angle << " t " << t;
        }
    }
}

TEST(TrailGeometry, TheParentMatrixCarriesTheOpacity) {
    float parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(trailOpacityFactor(nullptr), 1.0f);
    // The opacity travels in the fourth element of the second row, scaled by 2^-112. At around
    // 1e-34 it is too small to disturb a transformed point, so one matrix can both move and fade a
    // trail. Without a parent the factor is 1.
    parent[7] = 0.5f * std::ldexp(1.0f, -112);
    EXPECT_FLOAT_EQ(trailOpacityFactor(parent), 0.5f);
}

// A vertex writer over a small record list and staging area, with the attribute tables installed
// and the eye at (0, 0, 10).
struct WriterRig {
    // The vertex capacity is a parameter so that tests can make the writer run out of room at an
    // exact count. The list points at the records inside this same object, so a rig must stay
    // where it was built and not be copied.
    explicit WriterRig(uint32_t vertexCapacity) : vertices(vertexCapacity) {
        list.records = records;
        list.capacity = 8;
        initWriterContext(writer);
        writer.camera[14] = 10.0f;
        writer.setSavedMaterial(0x1234);
        writer.setMaterialEnabled(true);
        writer.bindFrame(&list, vertices.data(), vertexCapacity);
    }
    // One packed word holds the topology in its low 3 bits and the vertex count in its top 12.
    static uint32_t topology(const S_EFFECT_DRAW_RECORD& r) { return r.packed & 7; }
    static uint32_t count(const S_EFFECT_DRAW_RECORD& r) { return r.packed >> 20; }
    S_EFFECT_DRAW_RECORD records[8] = {};
    S_EFFECT_DRAW_RECORD_LIST list;
    std::vector<S_EFFECT_VERTEX> vertices;
    CEffectVertexWriter writer;
};

// The draw record the draw list hands over: render flags, shading type and ramp byte.
void setDrawRecord(uint8_t* record, uint8_t renderFlags, uint16_t shadingType, uint8_t ramp) {
    S_EFFECT_DRAW_PAYLOAD payload;
    // The payload is copied out, changed and copied back, so the fields not set here keep what the
    // record already held, and the byte buffer need not be aligned for the struct.
    std::memcpy(&payload, record, sizeof payload);
    payload.renderFlags = renderFlags;
    payload.recordMode = 0;
    payload.shadingType = shadingType;
    payload.ramp = ramp;
    std::memcpy(record, &payload, sizeof payload);
}

TEST_F(TrailTest, StripCallbacksRecordTheirVerticesThroughTheWriter) {
    RibbonFixture f(&m_heap, 0, 5);
    setDrawRecord(f.instance + kTrailDrawRecord, 0, 1, 9);
    WriterRig rig(64);
    ASSERT_TRUE(drawRibbonStrip(f.element, f.instance, rig.writer, nullptr));
    ASSERT_EQ(rig.list.front, 1u);
    const S_EFFECT_DRAW_RECORD& ribbon = rig.records[0];
    EXPECT_EQ(WriterRig::topology(ribbon), kTopologyStrip);
    EXPECT_EQ(WriterRig::count(ribbon), 2u * 5u + 2u);
    // The draw record asked for shading type 1, and the program is looked up with it. The ramp
    // byte 9 from the same record must turn up in the top byte of c1.
    EXPECT_EQ(ribbon.program, S_EFFECT_PROGRAM_IDS[1] & 0xFFFF);
    EXPECT_EQ(ribbon.material, 0x1234u);
    EXPECT_EQ(rig.writer.getUsed(), 12u);
    EXPECT_EQ(rig.vertices[2].c0, 0x80FF0000u);
    EXPECT_EQ(rig.vertices[2].c1 >> 24, 9u) << "the attribute row filled the strip vertex";
    EXPECT_EQ(rig.vertices[11].x, -5.0f);

    // A line: entries + 1 vertices after the ribbon's, recorded without a material.
    ASSERT_TRUE(drawLineStrip(f.element, f.instance, rig.writer, nullptr));
    ASSERT_EQ(rig.list.front, 2u);
    EXPECT_EQ(WriterRig::topology(rig.records[1]), kTopologyList);
    EXPECT_EQ(WriterRig::count(rig.records[1]), 5u + 1u);
    // Both draws share the vertex buffer: the ribbon used vertices 0 to 11, so the line starts at
    // 12 and ends at 17.
    EXPECT_EQ(rig.records[1].start, 12u);
    EXPECT_EQ(rig.records[1].material, 0u);
    EXPECT_EQ(rig.writer.state().material, 0x1234u) << "the material returns after the line";
    EXPECT_EQ(rig.vertices[12].x, 0.0f);
    EXPECT_EQ(rig.vertices[17].x, -5.0f);
}

TEST_F(TrailTest, StripCallbacksApplyTheParentAndTheAlphaReference) {
    RibbonFixture f(&m_heap, 0, 5);
    // Instance opacity 0x80; sample opacity 0x80.
    const uint32_t colour = 0x80FFFFFFu;
    std::memcpy(f.instance + kStripColour, &colour, 4);
    float parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    parent[7] = 0.5f * std::ldexp(1.0f, -112);

    setDrawRecord(f.instance + kTrailDrawRecord, 0, 0, 0);
    WriterRig plain(64);
    // Without the flag the sample's opacity is scaled directly, 0x80 * 0.5 = 0x40, and the
    // instance's own opacity plays no part. The oldest sample moves from x = -5 to -5 + 3 = -2.
    ASSERT_TRUE(drawRibbonStrip(f.element, f.instance, plain.writer, parent));
    EXPECT_EQ(plain.records[0].alphaReference, 0u);
    EXPECT_EQ(plain.vertices[2].c0 >> 24, 0x40u) << "opacity halved by the parent";
    EXPECT_EQ(plain.vertices[11].x, -2.0f) << "moved by the parent's translation";

    setDrawRecord(f.instance + kTrailDrawRecord, kRenderFlagAlphaReference, 0, 0);
    WriterRig reference(64);
    ASSERT_TRUE(drawRibbonStrip(f.element, f.instance, reference.writer, parent));
    // With the flag the instance opacity goes into the reference: 0x80 * 0.5 = 0x40, whose
    // complement is 0xBF. The vertices then carry the sample's opacity relative to that, 0x40
    // against 0x40, which is 255.
    EXPECT_EQ(reference.records[0].alphaReference, uint8_t(~0x40u)) << "complement of the scaled instance opacity";
    EXPECT_EQ(reference.vertices[2].c0 >> 24, 255u) << "sample opacity relative to the instance's";
}

TEST_F(TrailTest, AStripTheWriterCannotTakeDrawsNothingAndSucceeds) {
    RibbonFixture f(&m_heap, 0, 5);
    // Eleven vertices are one short of what the ribbon needs. The callback still returns true; the
    // loss shows up in the overflow count, which grows by the 12 vertices asked for.
    WriterRig rig(11);
    EXPECT_TRUE(drawRibbonStrip(f.element, f.instance, rig.writer, nullptr));
    EXPECT_EQ(rig.list.used, 0u);
    EXPECT_EQ(rig.writer.getOverflow(), 12u);
    // The refused ribbon has used up no space, so the 6 vertices of the line fit into the same 11.
    EXPECT_TRUE(drawLineStrip(f.element, f.instance, rig.writer, nullptr));
    EXPECT_EQ(rig.list.front, 1u) << "the line still fits";
    // One sample: no ribbon at all.
    f.instance[kStripTail] = 0;
    WriterRig single(64);
    EXPECT_TRUE(drawRibbonStrip(f.element, f.instance, single.writer, nullptr));
    EXPECT_EQ(single.list.used, 0u);
    // A ribbon that is too short to draw asks for no vertices, so it must not count as overflow
    // either.
    EXPECT_EQ(single.writer.getOverflow(), 0u);
}

// A fixed-mode cell animator of two cells, (0, 0, 0.5, 1) and (0.5, 0, 1, 1).
std::vector<uint8_t> twoCellAnimator() {
    // The bytes not written below stay zero, including the mode. Each cell takes four floats:
    // left, top, right and bottom.
    std::vector<uint8_t> a(cellAnimationBytes(2), 0);
    const uint32_t count = 2;
    std::memcpy(a.data() + kCellCount, &count, 4);
    const float cells[8] = {0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f};
    std::memcpy(a.data() + kCellRects, cells, sizeof cells);
    return a;
}

TEST_F(TrailTest, TheStripTextureFollowsTheInstancesPatternCell) {
    particlefile::ParticleBlock block = ribbonBlock(8, 0.1f, 0.0f);
    particlefile::ParticleElement& ribbon = block.nodes.at(1);
    // appendBytes() yields the place where the animator landed in the element, and the link is
    // made to that place. Both have to happen before the Body is built from the block.
    effecttest::linkWithin(ribbon, kStripTextureAnimator, effecttest::appendBytes(ribbon, twoCellAnimator()));
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* instance = newRibbon(body.node(1));
    ASSERT_NE(instance, nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        uint8_t* entry = instance + kStripRing + kStripEntryBytes * i;
        const float sample[4] = {-float(i + 1), 0.0f, 0.0f, 0.25f};
        std::memcpy(entry, sample, 16);
        setFloatAt(entry + kEntryAge, 0.1f * float(i + 1));
    }
    instance[kStripHead] = 0;
    instance[kStripTail] = 1;
    for (uint8_t cell : {0, 1}) {
        // Byte 83 of the instance picks the cell. The current point takes the cell's left edge, so
        // u is 0 for cell 0 and 0.5 for cell 1.
        instance[83] = cell;
        setDrawRecord(instance + kTrailDrawRecord, 0, 0, 0);
        WriterRig rig(64);
        ASSERT_TRUE(drawRibbonStrip(body.node(1), instance, rig.writer, nullptr));
        EXPECT_FLOAT_EQ(rig.vertices[0].u, 0.5f * float(cell)) << "the strip starts at the cell's left edge";
    }
}

TEST_F(TrailTest, ARibbonCapIsASpriteAtTheHeadDrawnBeforeTheStrip) {
    RibbonFixture f(&m_heap, kStripCap, 5);
    setDrawRecord(f.instance + kTrailDrawRecord, 0, 0, 0);
    const uint32_t colour = 0x80FFFFFFu;
    std::memcpy(f.instance + kStripColour, &colour, 4);
    float parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    parent[7] = 0.5f * std::ldexp(1.0f, -112);
    WriterRig rig(64);
    // The camera's x and y axes as unit vectors; the cap is a sprite facing the camera, so its
    // corners are laid out along them.
    rig.writer.camera[0] = 1.0f;
    rig.writer.camera[5] = 1.0f;
    ASSERT_TRUE(drawRibbonStrip(f.element, f.instance, rig.writer, parent));
    ASSERT_EQ(rig.list.front, 2u) << "the cap, then the strip";
    EXPECT_EQ(WriterRig::count(rig.records[0]), 4u);
    EXPECT_EQ(WriterRig::count(rig.records[1]), 12u);
    // Twice the half width across, centred on the current position moved by the parent.
    EXPECT_FLOAT_EQ(rig.vertices[0].x, 3.0f - 0.5f);
    EXPECT_FLOAT_EQ(rig.vertices[3].x, 3.0f + 0.5f);
    EXPECT_FLOAT_EQ(rig.vertices[0].y, 0.5f);
    // The cap takes its opacity from the instance colour, 0x80 * 0.5 = 0x40, not from a ring
    // sample.
    EXPECT_EQ(rig.vertices[0].c0 >> 24, 0x40u) << "cap opacity scaled by the parent's factor";
    // The cap's four vertices come first, so the strip's last vertex is at 4 + 11.
    EXPECT_EQ(rig.vertices[4 + 11].x, -2.0f) << "the strip keeps the parent's transform after the cap";

    // A cap the writer cannot take ends the callback with false.
    WriterRig full(3);
    // Three vertices are too few for the four of the cap. A strip that is refused by itself still
    // returns true, as the test with 11 vertices shows, so callers must not take true to mean that
    // something was drawn.
    EXPECT_FALSE(drawRibbonStrip(f.element, f.instance, full.writer, parent));
}

TEST(TrailDraw, BladesDrawAsRibbons) {
    alignas(8) uint8_t element[kKindFieldsEnd] = {};
    const uint16_t capacity = 4;
    std::memcpy(element + kStripCapacity, &capacity, 2);
    setFloatAt(element + kStripInterval, 0.1f);
    alignas(8) uint8_t instance[kBladeRing + kBladeEntryBytes * 4] = {};
    const float axis[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(instance + kBladeAxis, axis, 16);
    setFloatAt(instance + kBladeLength, 2.0f);
    for (uint32_t i = 0; i < 3; ++i) {
        uint8_t* entry = instance + kBladeRing + kBladeEntryBytes * i;
        const float base[4] = {float(i + 1), 0.0f, 0.0f, 1.0f}, tip[4] = {float(i + 1), 2.0f, 0.0f, 1.0f};
        std::memcpy(entry, base, 16);
        std::memcpy(entry + kBladeEntryTip, tip, 16);
        setFloatAt(entry + kBladeEntryAge, 0.1f * float(i + 1));
    }
    instance[kBladeTail] = 2;
    WriterRig rig(64);
    ASSERT_TRUE(drawBladeStrip(element, instance, rig.writer, nullptr));
    ASSERT_EQ(rig.list.front, 1u);
    EXPECT_EQ(WriterRig::topology(rig.records[0]), kTopologyStrip);
    EXPECT_EQ(WriterRig::count(rig.records[0]), 2u * 3u + 2u);
    // Vertex 7 is the last of the 2 * 3 + 2 = 8 and belongs to the tip of the third sample.
    EXPECT_EQ(rig.vertices[7].x, 3.0f);
    EXPECT_EQ(rig.vertices[7].y, 2.0f);
}

TEST(TrailDraw, ABladeCapIsASpriteAlongTheBladeDrawnBeforeTheStrip) {
    alignas(8) uint8_t element[kKindFieldsEnd] = {};
    const uint16_t capacity = 4, options = kStripCap;
    std::memcpy(element + kStripCapacity, &capacity, 2);
    std::memcpy(element + kStripOptions, &options, 2);
    setFloatAt(element + kStripInterval, 0.1f);
    alignas(8) uint8_t instance[kBladeRing + kBladeEntryBytes * 4] = {};
    // The blade stands on (1, 0, 0) along y; across it the matrix's first row.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    // Row 1 of the matrix is the direction of the blade and row 3 its base, so this one copy
    // places both the cap and the current edge of the strip.
    std::memcpy(instance + kBladeMatrix, matrix, sizeof matrix);
    setFloatAt(instance + kBladeLength, 2.0f);
    // The cap's full extent across the blade, of which half goes to either side.
    setFloatAt(instance + 144, 0.5f);
    const uint32_t colour = 0x80FFFFFFu;
    std::memcpy(instance + kBladeColour, &colour, 4);
    uint8_t* entry = instance + kBladeRing;
    const float base[4] = {2.0f, 0.0f, 0.0f, 1.0f}, tip[4] = {2.0f, 2.0f, 0.0f, 1.0f};
    std::memcpy(entry, base, 16);
    std::memcpy(entry + kBladeEntryTip, tip, 16);
    setFloatAt(entry + kBladeEntryAge, 0.1f);
    instance[kBladeTail] = 0;
    instance[kBladeHead] = 0;
    float parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    parent[7] = 0.5f * std::ldexp(1.0f, -112);

    WriterRig rig(64);
    ASSERT_TRUE(drawBladeStrip(element, instance, rig.writer, parent));
    ASSERT_EQ(rig.list.front, 2u) << "the cap, then the strip";
    EXPECT_EQ(WriterRig::count(rig.records[0]), 4u);
    // One sample is enough for a blade strip: 2 * 1 + 2 = 4 vertices, where a ribbon with a single
    // sample gives none.
    EXPECT_EQ(WriterRig::count(rig.records[1]), 4u);
    // Centred half the blade up from the base moved by the parent: x 4 +- 0.25, y 1 +- 1.
    EXPECT_FLOAT_EQ(rig.vertices[0].x, 4.0f - 0.25f);
    EXPECT_FLOAT_EQ(rig.vertices[0].y, 2.0f);
    EXPECT_FLOAT_EQ(rig.vertices[1].y, 0.0f);
    EXPECT_FLOAT_EQ(rig.vertices[3].x, 4.0f + 0.25f);
    EXPECT_EQ(rig.vertices[0].c0 >> 24, 0x40u) << "cap opacity scaled by the parent's factor";

    WriterRig full(3);
    EXPECT_FALSE(drawBladeStrip(element, instance, full.writer, parent)) << "a refused cap ends the callback";
}

// One chain segment from (0, 0, 0) to (3, 0, 0), sides along y, on a shape block of width 2.
struct ChainSegment {
    // The member initializers zero the three buffers before this body runs, though they are
    // declared below it. The instance stores the addresses of the other two buffers, so a segment
    // must not be copied or moved.
    ChainSegment(uint16_t options, uint8_t renderFlags = 0) {
        std::memcpy(element + kChainDrawOptions, &options, 2);
        uint8_t* e = element;
        uint8_t* s = shape;
        std::memcpy(instance + kChainOwner, &e, sizeof e);
        std::memcpy(instance + kChainShapeBlock, &s, sizeof s);
        // A chain segment takes its render state from the shape block, not from the instance as
        // the ribbons do.
        setDrawRecord(shape + kParameterRenderState, renderFlags, 0, 0);
        setFloatAt(shape + kShapeWidth, 2.0f);
        const uint32_t shapeColour = 0x80FFFFFFu;
        std::memcpy(shape + kShapeColour, &shapeColour, 4);
        const uint32_t start = 0xFF808080u, end = 0xFF404040u;
        std::memcpy(instance + kChainStartColour, &start, 4);
        std::memcpy(instance + kChainEndColour, &end, 4);
        // The half width at an end is half the shape width times this factor: 2 * 1 / 2 = 1, so
        // the corners lie at y = -1 and y = 1.
        setFloatAt(instance + kChainStartWidth, 1.0f);
        setFloatAt(instance + kChainEndWidth, 1.0f);
        setFloatAt(instance + kChainEndPosition, 3.0f);
        const float side[3] = {0.0f, 1.0f, 0.0f};
        std::memcpy(instance + kChainStartSide, side, 12);
        std::memcpy(instance + kChainEndSide, side, 12);
        setFloatAt(instance + kChainEndU, 1.0f);
        const int32_t eyeFacing = 0;
        std::memcpy(instance + kChainOrientationMode, &eyeFacing, 4);
    }
    alignas(8) uint8_t element[kKindFieldsEnd] = {};
    alignas(8) uint8_t shape[160] = {};
    alignas(8) uint8_t instance[256] = {};
};

TEST(TrailDraw, AChainSegmentIsOneQuadOrItsPieces) {
    ChainSegment whole(0);
    WriterRig rig(64);
    ASSERT_TRUE(drawChainSegment(nullptr, whole.instance, rig.writer, nullptr));
    ASSERT_EQ(rig.list.front, 1u);
    EXPECT_EQ(WriterRig::count(rig.records[0]), 4u);
    EXPECT_EQ(rig.vertices[0].y, -1.0f) << "half the shape width times the instance width";
    EXPECT_EQ(rig.vertices[0].c0, 0x80808080u) << "colour times the shape's colour";
    EXPECT_EQ(rig.vertices[3].c0, 0x80404040u);
    EXPECT_EQ(rig.vertices[3].x, 3.0f);
    EXPECT_EQ(rig.vertices[3].u, 1.0f);

    // Three pieces, straight without a spline: each a quad a third of the way on.
    ChainSegment pieces(kChainPieces | (3u << 8));
    WriterRig cut(64);
    ASSERT_TRUE(drawChainSegment(nullptr, pieces.instance, cut.writer, nullptr));
    ASSERT_EQ(cut.list.front, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(WriterRig::count(cut.records[i]), 4u) << i;
        EXPECT_NEAR(cut.vertices[4 * i].x, float(i), 1e-6f) << i;
        EXPECT_NEAR(cut.vertices[4 * i + 3].x, float(i + 1), 1e-6f) << i;
        EXPECT_NEAR(cut.vertices[4 * i + 3].u, float(i + 1) / 3.0f, 1e-6f) << i;
    }

    ChainSegment none(kChainPieces);
    WriterRig empty(64);
    // The flag with a count of zero is a valid setting: it draws nothing and counts as success,
    // and must not divide the segment by zero.
    EXPECT_TRUE(drawChainSegment(nullptr, none.instance, empty.writer, nullptr));
    EXPECT_EQ(empty.list.used, 0u) << "zero pieces draw nothing";

    // Room for two of the three pieces: the refused third ends the segment with false.
    WriterRig small(8);
    EXPECT_FALSE(drawChainSegment(nullptr, pieces.instance, small.writer, nullptr));
    // Eight vertices hold two quads of four. The two pieces already recorded stay in the list
    // although the callback reports failure.
    EXPECT_EQ(small.list.front, 2u);
}

TEST(TrailDraw, EachChainPieceIsCutByItsOwnBend) {
    // The end edges turn a quarter turn (y to x) under the sides' frame blend; five cuts along.
    ChainSegment segment(kChainPieces | (2u << 8));
    const float endSide[3] = {1.0f, 0.0f, 0.0f};
    std::memcpy(segment.instance + kChainEndSide, endSide, 12);
    segment.instance[kChainCutsAlong] = 5;
    // The same bend without pieces, for comparison. The full 90 degrees with five subdivisions
    // give 1 + floor(2.5) = 3 cuts; each half bends 45 degrees and gives 1 + floor(1.25) = 2.
    ChainSegment whole(0);
    std::memcpy(whole.instance + kChainEndSide, endSide, 12);
    whole.instance[kChainCutsAlong] = 5;

    WriterRig one(256);
    ASSERT_TRUE(drawChainSegment(nullptr, whole.instance, one.writer, nullptr));
    EXPECT_EQ(WriterRig::count(one.records[0]), chainQuadVertexCount(3, 1)) << "90 degrees of five cuts: 3";
    WriterRig two(256);
    ASSERT_TRUE(drawChainSegment(nullptr, segment.instance, two.writer, nullptr));
    ASSERT_EQ(two.list.front, 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(WriterRig::count(two.records[i]), chainQuadVertexCount(2, 1)) << "each half bends 45 degrees: " << i;
}

TEST(TrailDraw, FacingFactorsScaleTheEndOpacitiesOnce) {
    ChainSegment segment(0, kRenderFlagFacingFactors);
    // Two 16-bit fractions in one word, the start in the low half and the end in the high half,
    // with 0xFFFF standing for 1.
    const uint32_t factors = 0x0000FFFFu; // start 1, end 0
    std::memcpy(segment.instance + kChainFacingFactors, &factors, 4);
    WriterRig rig(64);
    ASSERT_TRUE(drawChainSegment(nullptr, segment.instance, rig.writer, nullptr));
    EXPECT_EQ(rig.vertices[0].c0 >> 24, 0x80u);
    EXPECT_EQ(rig.vertices[3].c0 >> 24, 0u);
    // The draw overwrites the word, so the pair must be written again before another draw is to
    // use it.
    EXPECT_EQ(effectwords::loadU32(segment.instance + kChainFacingFactors), 1u);
}

TEST(TrailDraw, ChainPiecesFollowTheirContainersSpline) {
    // A spline through (0, 0), (3, 0), (6, 3): the segment numbered 1 runs on its second piece.
    std::vector<uint8_t> memory(getSplineSize(3) + 64);
    S_CUBIC_SPLINE* spline = initSpline(memory.data(), 3);
    setSplinePoint(spline, 0, Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    setSplinePoint(spline, 1, Vector4(3.0f, 0.0f, 0.0f, 1.0f));
    setSplinePoint(spline, 2, Vector4(6.0f, 3.0f, 0.0f, 1.0f));
    // The spline has to be solved after all its points are set and before anything evaluates it.
    solveSpline(spline);
    alignas(8) uint8_t container[256] = {};
    // The parameter link is relative to its own position, so subtracting kElementParameters makes
    // it lead to byte 100 of the container, where the spline pointer is stored.
    effectwords::store32(container + kElementParameters, 100 - int32_t(kElementParameters));
    std::memcpy(container + 100 + kSplineContainerSpline, &spline, sizeof spline);

    ChainSegment segment(kChainPieces | (3u << 8));
    const uint16_t number = 1;
    std::memcpy(segment.instance + kChainSegmentNumber, &number, 2);
    // The element's draw context is the container; the drawable hands the callback the element.
    uint8_t* c = container;
    std::memcpy(segment.element + kChainContext, &c, sizeof c);
    WriterRig rig(64);
    // Here the element is passed in, where the other chain tests pass null, because the way to the
    // spline goes from the element through its context to the container.
    ASSERT_TRUE(drawChainSegment(segment.element, segment.instance, rig.writer, nullptr));
    ASSERT_EQ(rig.list.front, 3u);
    // Corners sit one unit either side (along y) of the spline points.
    EXPECT_NEAR(rig.vertices[0].x, 3.0f, 1e-5f);
    EXPECT_NEAR(rig.vertices[0].y, -1.0f, 1e-5f);
    EXPECT_NEAR(rig.vertices[11].x, 6.0f, 1e-5f);
    EXPECT_NEAR(rig.vertices[11].y, 4.0f, 1e-5f);
    Vector4 third;
    // Vertex 3 ends the first of three pieces, so it belongs to parameter 1/3 on the second spline
    // piece, one unit up along y for the plus side.
    evaluateSplineSegment(spline, &third, 1, 1.0f / 3.0f);
    EXPECT_NEAR(rig.vertices[3].x, third.x(), 1e-5f);
    EXPECT_NEAR(rig.vertices[3].y, third.y() + 1.0f, 1e-5f);
    // A straight line from (3, 0) to (6, 3) would be at y = 1 there. The check makes sure that the
    // comparison above can tell the curve from that line.
    EXPECT_GT(std::fabs(third.y() - 1.0f), 0.01f) << "the spline is not the straight line between the points";
}

} // namespace
