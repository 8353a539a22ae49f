// Trails on the demo effect's ribbon element: the sample ring against a reference replay of the
// ring rules (insertion at the interval, dropping the oldest, trimming to a fixed length), fading,
// the ribbon, line and blade vertices with their texture directions, chain quads, chain frames and
// the fast slerp.
#include "vxgl/effect/TrailGeometry.h"

#include "EffectTestBody.h"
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
    particlefile::ParticleBlock block = particlefile::demoParticleBlock();
    particlefile::ParticleElement& ribbon = block.nodes.at(1);
    EXPECT_EQ(ribbon.kind, 4);
    effecttest::putWord(ribbon, kStripOptions, options | (uint32_t(capacity) << 16));
    effecttest::putFloat(ribbon, kStripInterval, interval);
    effecttest::putFloat(ribbon, kStripFadeRate, fadeRate);
    effecttest::putWord(ribbon, kindHeaderBytes(4), int32_t((kStripRing + kStripEntryBytes * capacity + 7) & ~7u));
    return block;
}

// A fresh ribbon instance at x = 0 with half width 0.5, initial fade 1 and an opaque white colour.
uint8_t* newRibbon(uint8_t* element) {
    uint8_t* instance = spawnInstance(element, 0, 0, 0, 0, 0.0f);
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
    void step(float dt) {
        if (ages.empty()) {
            ages.push_front(dt);
        } else {
            for (float& a : ages)
                a += dt;
        }
        const float e = ages.front();
        if (e > interval) {
            const int m = int(std::floor(e / interval));
            for (int j = 1; j <= m; ++j) {
                ages.push_front(e - float(j) * interval);
                if (ages.size() > capacity)
                    ages.pop_back();
            }
        }
        const float limit = float(capacity - 1) * interval;
        if (ages.back() > limit)
            ages.back() = limit;
    }
};

class TrailTest : public ::testing::Test {
protected:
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
        const uint32_t tail = instance[kStripTail], head = instance[kStripHead];
        EXPECT_EQ(effectwords::load32(instance + kStripPayloadLength),
                  int32_t(kStripPayloadFixedBytes + kStripEntryBytes * (tail < head ? 8 : tail + 1)));
    }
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
    for (uint32_t k = 0, i = instance[kStripHead]; k < 3; ++k, i = (i + 1) % 8) {
        const float age = floatAt(instance + kStripRing + kStripEntryBytes * i + kEntryAge);
        EXPECT_NEAR(floatAt(instance + kStripRing + kStripEntryBytes * i), 3.0f - age * 3.0f / 0.35f, 1e-5f);
    }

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
    const Case cases[] = {{0.0f, 1.0f, 1.0f, 255}, {1.0f, 1.0f, 0.5f, 128}, {1.0f, 0.5f, 1.0f / 1.5f, 170}};
    for (const Case& c : cases) {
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
    updateElement(element, 0.12f, 0);
    EXPECT_FLOAT_EQ(floatAt(instance + 108), 0.12f);
    EXPECT_EQ(ringAges(instance, 8).size(), 3u) << "one sample of 0.12 s and two at 0.05 s steps";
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
        setFloatAt(instance + kStripCurrent + 8, std::sin(2.0f * t));
        updateStripHistory(element, instance, 0.1f);
    }
    const uint8_t head = instance[kStripHead], tail = instance[kStripTail];
    uint32_t keys = 0;
    for (uint32_t k = 0, i = head; k < ringEntries(head, tail, 16); ++k, i = (i + 1) % 16) {
        const uint8_t* entry = instance + kStripRing + kStripEntryBytes * i;
        keys += entry[kEntryKey];
        const float radius = std::hypot(floatAt(entry), floatAt(entry + 8));
        EXPECT_NEAR(radius, 1.0f, 0.05f) << "entry " << k << (entry[kEntryKey] != 0 ? " (key)" : "");
        EXPECT_EQ(floatAt(entry + 4), 0.0f);
    }
    EXPECT_GE(keys, 2u);
    EXPECT_LT(keys, ringEntries(head, tail, 16)) << "some samples are not keys";
}

TEST(TrailHistoryBlade, BaseAndTipFollowTheirOwnCurves) {
    alignas(8) uint8_t element[kKindFieldsEnd] = {};
    const uint16_t capacity = 8;
    std::memcpy(element + kStripCapacity, &capacity, 2);
    setFloatAt(element + kStripInterval, 0.1f);
    alignas(8) uint8_t instance[kBladeRing + kBladeEntryBytes * 8] = {};
    clearBladeHistory(instance);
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
    RibbonFixture(effecttest::TestHeap* heap, uint16_t options, uint32_t samples)
        : body(ribbonBlock(8, 0.1f, 0.0f, options), heap) {
        element = body.node(1);
        instance = newRibbon(element);
        for (uint32_t i = 0; i < samples; ++i) {
            uint8_t* entry = instance + kStripRing + kStripEntryBytes * i;
            const float sample[4] = {-float(i + 1), 0.0f, 0.0f, 0.25f};
            std::memcpy(entry, sample, 16);
            setFloatAt(entry + kEntryAge, 0.1f * float(i + 1));
            const uint32_t colour = 0x80FF0000u;
            std::memcpy(entry + kEntryColour, &colour, 4);
        }
        instance[kStripHead] = 0;
        instance[kStripTail] = uint8_t(samples - 1);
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
    S_TRAIL_VERTEX vertices[64];
    ASSERT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 1.0f, vertices, 64), ribbonVertexCount(5));
    EXPECT_EQ(ribbonVertexCount(5), 12u);
    // Seen from above, a ribbon along x spreads along y by the widths.
    EXPECT_NEAR(std::fabs(vertices[0].y - vertices[1].y), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(vertices[2].y - vertices[3].y), 0.5f, 1e-6f);
    EXPECT_EQ(vertices[0].x, 0.0f);
    EXPECT_EQ(vertices[11].x, -5.0f);
    EXPECT_EQ(vertices[2].colour, 0x80FF0000u);
    EXPECT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 0.5f, vertices, 64), 12u);
    EXPECT_EQ(vertices[2].colour, 0x40FF0000u) << "opacity scaled by the owner's factor";
    EXPECT_EQ(ribbonStripVertices(f.element, f.instance, f.view, 1.0f, vertices, 11), 0u) << "no room";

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
    const Case cases[] = {
        {0, 0.25f, 0.0f, 0.25f + 0.5f * along, 1.0f},
        {kStripBackwards, 0.75f, 0.0f, 0.75f - 0.5f * along, 1.0f},
        {kStripAlongV, 0.25f, 0.0f, 0.75f, along},
        {kStripAlongV | kStripBackwards, 0.25f, 1.0f, 0.75f, 1.0f - along},
    };
    for (const Case& c : cases) {
        RibbonFixture f(&m_heap, c.options, 5);
        S_TRAIL_VERTEX vertices[64];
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
        const float base[4] = {float(i + 1), 0.0f, 0.0f, 1.0f}, tip[4] = {float(i + 1), 2.0f, 0.0f, 1.0f};
        std::memcpy(entry, base, 16);
        std::memcpy(entry + kBladeEntryTip, tip, 16);
        setFloatAt(entry + kBladeEntryAge, 0.1f * float(i + 1));
    }
    instance[kBladeTail] = 2;
    S_TRAIL_VERTEX vertices[16];
    ASSERT_EQ(bladeStripVertices(element, instance, S_TRAIL_VIEW{}, 1.0f, vertices, 16), ribbonVertexCount(3));
    EXPECT_EQ(vertices[1].y, 2.0f) << "the current tip is base + length x axis";
    EXPECT_EQ(vertices[6].x, 3.0f);
    EXPECT_EQ(vertices[7].y, 2.0f);
}

TEST(TrailGeometry, ChainQuadsAreCutByHowMuchTheyBend) {
    struct Case {
        float angle;
        uint32_t subdivisions, cuts;
    };
    const Case cases[] = {{3.0f, 1, 1}, {0.0f, 4, 1}, {kPi / 2.0f, 4, 3}, {kPi, 4, 4}, {kPi * 0.99f, 8, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(chainQuadCuts(c.angle, c.subdivisions), c.cuts) << c.angle << " " << c.subdivisions;
    EXPECT_EQ(chainQuadVertexCount(1, 1), 4u);
    EXPECT_EQ(chainQuadVertexCount(3, 2), 2u * 2u * 5u - 2u);
    EXPECT_EQ(chainQuadVertexCount(1, 4), 2u * 1u * 6u - 2u);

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
    S_TRAIL_VERTEX vertices[32];
    ASSERT_EQ(chainQuadVertices(quad, vertices, 32), 18u);
    EXPECT_EQ(vertices[0].y, -1.0f) << "start corner on the minus side";
    EXPECT_EQ(vertices[17].x, 4.0f);
    EXPECT_EQ(vertices[17].y, 2.0f) << "end corner on the plus side";
    // Rows are joined by repeating the last vertex of one and the first of the next.
    EXPECT_EQ(std::memcmp(&vertices[7], &vertices[8], sizeof vertices[7]), 0);
    EXPECT_EQ(std::memcmp(&vertices[9], &vertices[10], sizeof vertices[9]), 0);
    EXPECT_EQ(vertices[9].y, 0.0f) << "the second row starts half-way across";
    EXPECT_EQ(vertices[0].colour >> 24, 255u);
    EXPECT_EQ(vertices[17].colour >> 24, 0u);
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
    chainFrameFacingEye(&state);
    // A chain along x seen from +z: the normals lie along y.
    EXPECT_NEAR(std::fabs(floatAt(instances[0] + kChainStartSide + 4)), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(floatAt(instances[0] + kChainEndSide + 4)), 1.0f, 1e-6f);
    EXPECT_EQ(state.current, instances[1]);
    EXPECT_EQ(state.next, instances[2]);

    const float view[3] = {0.0f, 0.0f, 1.0f};
    chainFrameFromView(instances[0], view);
    EXPECT_EQ(floatAt(instances[0] + kChainEndSide + 8), 1.0f);
    setFloatAt(instances[1] + 0, 3.0f);
    setFloatAt(instances[0] + 4, 2.0f);
    chainFrameFromInstances(instances[0], instances[1], 0);
    EXPECT_EQ(floatAt(instances[0] + kChainStartSide + 4), 1.0f);
    EXPECT_EQ(floatAt(instances[0] + kChainEndSide), 1.0f);
}

void slerpReference(float out[4], const float a[4], const float b[4], float t) {
    const double d = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2] + double(a[3]) * b[3];
    const double angle = std::acos(std::clamp(d, -1.0, 1.0));
    const double wa = std::sin((1.0 - t) * angle) / std::sin(angle), wb = std::sin(t * angle) / std::sin(angle);
    for (int i = 0; i < 4; ++i)
        out[i] = float(wa * a[i] + wb * b[i]);
}

TEST(TrailGeometry, BlendUnitQuaternionsStaysCloseToSlerp) {
    const float a[4] = {0.0f, 0.0f, 0.0f, 1.0f};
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
    parent[7] = 0.5f * std::ldexp(1.0f, -112);
    EXPECT_FLOAT_EQ(trailOpacityFactor(parent), 0.5f);
}

} // namespace
