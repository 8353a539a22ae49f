// The cloud puffs: generation, rebirth upwind in index order, the edge fade, the fade timing, the
// counts and the values kept in range.
#include <cmath>

#include "CloudTestSupport.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleTexture.h"

namespace {

using cloudtest::CloudDeviceTest;

// The exist range of 1000 and the extinct range of 2000 give a fade band 1000 wide. The edge test
// depends on this: a puff at 1250 is a quarter into the band and keeps 0.75 of its opacity.
constexpr vxgl::S_CLOUD_PARTICLE_FIELD kPuffField = {0.0f, 0.0f, 1000.0f, 2000.0f, 1500.0f, 1.0f, 1.0f, 0.0f};

// The update retires a random puff when its first draw is above 0.95; tests that watch one puff's
// opacity move the generator past such draws first.
void skipPuffRetirement(vxgl::CCloudParticleObject& object) {
    for (;;) {
        // This repeats the object's generator step in wrapping 32-bit arithmetic to look at the
        // next draw without consuming it. It must stay in step with the generator of the object,
        // or the skip would judge the wrong number.
        const uint32_t next = object.getRandomState() * 69069u + 1u;
        // The upper 16 bits become a value from 0 to 1. Upper halves of 62259 and more lie above
        // 0.95; such a draw is consumed and the one after it is examined.
        if (float(next >> 16) / 65535.0f <= 0.95f)
            return;
        object.drawUnit();
    }
}

class CloudParticleObjectTest : public CloudDeviceTest {
protected:
    void TearDown() override {
        // An atlas made in the argument of make is stored before its object and so released before
        // it. The object has to hold a reference of its own for this order to work.
        for (vxgl::CResource* held : m_held)
            held->release();
        CloudDeviceTest::TearDown();
    }
    // Without an atlas the object is still usable; the tests of motion and fading need none.
    vxgl::CCloudParticleObject* make(uint32_t capacity, vxgl::CCloudParticleTexture* atlas = nullptr) {
        vxgl::CCloudParticleObject* object = vxgl::CCloudParticleObject::create(&m_allocator, capacity, atlas);
        EXPECT_NE(object, nullptr);
        if (object != nullptr)
            m_held.push_back(object);
        return object;
    }
    vxgl::CCloudParticleTexture* atlasOf(uint32_t cells) {
        vxgl::CCloudParticleTexture* atlas =
            vxgl::CCloudParticleTexture::createWithNewTexContext(m_device, cells, &m_allocator);
        EXPECT_NE(atlas, nullptr);
        m_held.push_back(atlas);
        return atlas;
    }
    std::vector<vxgl::CResource*> m_held;
};

TEST_F(CloudParticleObjectTest, GenerationShowsTheLowestIndicesAndRanksThemByIndex) {
    vxgl::CCloudParticleObject* puffs = make(10, atlasOf(4));
    puffs->reset(1000.0f, kPuffField);
    // Regeneration applies at once: four puffs are fully opaque and the other six fully invisible,
    // with no fade in progress, so the target equals the opacity for each.
    puffs->setActiveCountAndRegenerate(4, &kPuffField);
    EXPECT_EQ(puffs->getLiveCount(), 4u);
    const vxgl::S_CLOUD_PARTICLE* p = puffs->getParticles();
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(p[i].opacity, i < 4 ? 1.0f : 0.0f) << "puff " << i;
        EXPECT_EQ(p[i].targetOpacity, p[i].opacity) << "puff " << i;
        // Altitude is the index divided by the capacity, and the size follows the same rank. Puff
        // 5 gets altitude 0.5 and the size factor 0.6 + 0.04 x 5 = 0.8, which makes 400 of the
        // half size of 500.
        EXPECT_FLOAT_EQ(p[i].altitude, float(i) / 10.0f);
        // Sizes grow from 0.6 to 1.0 of the particle size; a corner lies half a size times sqrt 2 out.
        EXPECT_NEAR(std::hypot(p[i].cornerOffsets[0], p[i].cornerOffsets[1]) / std::sqrt(2.0f),
                    (0.6f + 0.04f * float(i)) * 500.0f, 1e-2f);
        // The small factor allows for rounding when a position near the rim is turned back into a
        // distance.
        EXPECT_LE(std::hypot(p[i].position[0], p[i].position[1]), kPuffField.extinctRange * 1.0001f);
        EXPECT_LT(p[i].cell, 4u);
        EXPECT_EQ(p[i].cornerScales[2], 1.0f) << "no jitter";
    }
    // The first draw of the generator (state 1 -> 69070, 69070 >> 16 = 1) picks the first cell.
    EXPECT_EQ(p[0].cell, 1u);
    EXPECT_FLOAT_EQ(puffs->getFadeRate(), 1.0f / 30.0f) << "a scaler of 1: a fade takes 30 s";

    vxgl::CCloudParticleObject* plain = make(6);
    plain->reset(1000.0f, kPuffField);
    plain->setActiveCountAndRegenerate(6, nullptr);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(plain->getParticles()[i].cell, 0u) << "without an atlas every puff takes cell 0";
    // The null field selects a fixed rate of 0.03, which the comparison can tell from the 0.0333
    // of a scaler of 1. The field passed to reset does not supply the rate here.
    EXPECT_FLOAT_EQ(plain->getFadeRate(), 0.03f) << "no field given";
}

TEST_F(CloudParticleObjectTest, InvisiblePuffsAreRebornUpwindInIndexOrder) {
    vxgl::CCloudParticleObject* puffs = make(10);
    puffs->reset(1000.0f, kPuffField);
    puffs->setActiveCountAndRegenerate(4, &kPuffField);
    puffs->setWind(300.0f, -400.0f);
    // Raising the count only changes how many puffs are wanted. Puffs 4 to 7 stay invisible until
    // the update gives them new places, lowest index first, while 8 and 9 are beyond the target
    // and stay hidden.
    puffs->setActiveCount(8);
    puffs->update(0.1f);
    const vxgl::S_CLOUD_PARTICLE* p = puffs->getParticles();
    for (uint32_t i = 4; i < 10; ++i) {
        EXPECT_EQ(p[i].opacity > 0.0f, i < 8) << "puff " << i;
        EXPECT_EQ(p[i].targetOpacity, i < 8 ? 1.0f : 0.0f) << "puff " << i;
    }
    for (uint32_t i = 4; i < 8; ++i) {
        // Moved by the wind after the rebirth: take the step back before the upwind test.
        const float speed = ((1.0f - p[i].altitude) * 0.4f + 0.6f) * 0.1f;
        // At altitude 0.5 the speed factor is 0.8, so the step of 0.1 s moved the puff by 24 in x
        // and by -32 in z. Both shifts are undone here to recover the place of rebirth.
        const float x = p[i].position[0] - speed * 300.0f;
        const float z = p[i].position[1] + speed * 400.0f;
        // The product is taken with the reversed wind (-300, 400), so a value of zero or more
        // means the half of the field the wind comes from.
        EXPECT_GE(x * -300.0f + z * 400.0f, 0.0f) << "puff " << i << " lies upwind";
    }
    EXPECT_EQ(puffs->getLiveCount(), 8u);
}

TEST_F(CloudParticleObjectTest, PuffsFadeAcrossTheEdgeBandAndVanishPastIt) {
    vxgl::CCloudParticleObject* puffs = make(1);
    puffs->reset(1000.0f, kPuffField);
    puffs->setActiveCountAndRegenerate(1, &kPuffField);
    // The cases write straight into the object's only puff, so each one starts from a chosen state
    // whatever the previous update left behind.
    vxgl::S_CLOUD_PARTICLE& puff = puffs->getParticles()[0];
    struct Case {
        float distance;
        float opacity;
        float target;
        float edge;
        bool staysVisible;
    };
    const Case cases[] = {
        {500.0f, 1.0f, 1.0f, 1.0f, true},   // inside the exist range
        {1250.0f, 1.0f, 1.0f, 0.75f, true}, // a quarter into the band
        {1750.0f, 0.5f, 1.0f, 0.25f, true}, // fading in, three quarters in
        {2500.0f, 1.0f, 1.0f, 0.0f, false}, // past the band: gone this step
        {2500.0f, 0.5f, 1.0f, 0.0f, true},  // past it while fading in: kept, unseen
    };
    for (const Case& c : cases) {
        // 0.6 and 0.8 form a unit vector, so the puff lies at the given distance with both axes in
        // use; 1250 becomes (750, 1000).
        puff.position[0] = c.distance * 0.6f;
        puff.position[1] = c.distance * 0.8f;
        puff.opacity = c.opacity;
        puff.targetOpacity = c.target;
        // The skip has to come directly before the update, since the update's first draw decides
        // about retirement and a retired puff would spoil the opacity check.
        skipPuffRetirement(*puffs);
        puffs->update(1e-3f);
        // The last two cases differ only in opacity. Past the band a puff at its full target is
        // dropped, while one still below its target survives with alpha 0.
        EXPECT_EQ(puff.opacity > 0.0f, c.staysVisible) << "distance " << c.distance;
        EXPECT_NEAR(puff.alpha, c.edge * puff.opacity, 1e-4f) << "distance " << c.distance;
    }

    // Ranges without a band and scalers without a rate give neither infinite nor NaN values.
    puffs->setRanges(1000.0f, 1000.0f);
    // A fade lasts 30 s times the scaler, so 0 would ask for an infinite rate and a negative value
    // for a fade running backwards. Neither replaces the rate already set.
    puffs->setFadeOutScaler(0.0f);
    EXPECT_FLOAT_EQ(puffs->getFadeRate(), 1.0f / 30.0f) << "the rate in force stays";
    puffs->setFadeOutScaler(-2.0f);
    EXPECT_FLOAT_EQ(puffs->getFadeRate(), 1.0f / 30.0f);
    // With both ranges at 1000 the band has no width, and a plain division by it would not give a
    // finite edge factor. At 1200 the puff is outside and must come out at exactly 0.
    puff.position[0] = 1200.0f;
    puff.position[1] = 0.0f;
    puff.opacity = 0.5f;
    puff.targetOpacity = 1.0f;
    skipPuffRetirement(*puffs);
    puffs->update(0.0f);
    EXPECT_EQ(puff.alpha, 0.0f);
    EXPECT_TRUE(std::isfinite(puff.opacity));
}

TEST_F(CloudParticleObjectTest, ARebornPuffReachesFullOpacityAfterThirtyTimesTheScaler) {
    vxgl::CCloudParticleObject* puffs = make(1);
    vxgl::S_CLOUD_PARTICLE_FIELD field = kPuffField;
    field.fadeOutScaler = 1.0f / 15.0f; // a fade of 2 s: steps of 0.125 at dt 0.25
    puffs->reset(1000.0f, field);
    // No puff is active after the regeneration, so this one starts invisible. The count of 1 set
    // next makes the first update bring it to life, and the fade is timed from there.
    puffs->setActiveCountAndRegenerate(0, &field);
    puffs->setActiveCount(1);
    const vxgl::S_CLOUD_PARTICLE& puff = puffs->getParticles()[0];
    // Eight steps of 0.25 s cover the 2 s fade. After seven the opacity is about 0.875, and the
    // eighth must land on exactly 1, since the final check allows no tolerance.
    for (int step = 1; step <= 8; ++step) {
        skipPuffRetirement(*puffs);
        puffs->update(0.25f);
        if (step < 8) {
            EXPECT_LT(puff.opacity, 1.0f) << "after " << step * 0.25f << " s";
        }
    }
    EXPECT_EQ(puff.opacity, 1.0f);
}

TEST_F(CloudParticleObjectTest, CountsAndValuesStayInTheirRanges) {
    vxgl::CCloudParticleObject* puffs = make(10);
    EXPECT_EQ(puffs->getCount(), 10u);
    puffs->reset(1000.0f, kPuffField);
    puffs->setActiveCountAndRegenerate(6, &kPuffField);
    // Generation draws random numbers, so an unchanged generator state shows that the second
    // setCount did no work.
    const uint32_t state = puffs->getRandomState();
    EXPECT_TRUE(puffs->setCount(10));
    EXPECT_EQ(puffs->getRandomState(), state) << "the same count regenerates nothing";
    EXPECT_FALSE(puffs->setCount(11));
    EXPECT_EQ(puffs->getCount(), 10u);
    // The count falls below the six puffs wanted, so the target is cut to 4 as well. A count above
    // the capacity, as tried before, is refused and changes nothing.
    EXPECT_TRUE(puffs->setCount(4));
    EXPECT_EQ(puffs->getTargetCount(), 4u) << "never more wanted than in use";
    EXPECT_EQ(puffs->getLiveCount(), 4u) << "regenerated at once";

    struct Fraction {
        float fraction;
        uint32_t target;
    };
    // The fraction applies to the four puffs in use: 0.5 gives 2, and values outside 0 to 1 are
    // clamped. NaN needs its own case because its comparisons are false and converting it to an
    // integer is undefined; here it has to give 0.
    for (const Fraction& f : {Fraction{0.5f, 2}, Fraction{-1.0f, 0}, Fraction{3.0f, 4}, Fraction{NAN, 0}}) {
        puffs->setActiveFraction(f.fraction);
        EXPECT_EQ(puffs->getTargetCount(), f.target) << "fraction " << f.fraction;
    }
    // Thickness is limited to 0 through 31 and is not rounded, as 5.5 shows.
    for (const auto& [given, kept] : {std::pair{40.0f, 31.0f}, std::pair{-1.0f, 0.0f}, std::pair{5.5f, 5.5f}}) {
        puffs->setThickness(given);
        EXPECT_EQ(puffs->getThickness(), kept) << "thickness " << given;
    }

    puffs->resetSquare(800.0f, 100.0f);
    EXPECT_EQ(puffs->getField().existRange, 100.0f);
    // 141.42 is 100 times the square root of 2, the distance to the corner of a square that
    // reaches 100 along each axis.
    EXPECT_FLOAT_EQ(puffs->getField().extinctRange, 141.42135f);
    EXPECT_EQ(puffs->getField().scale, 1.0f);
    EXPECT_FLOAT_EQ(puffs->getFadeRate(), 1.0f / 30.0f) << "the square comes with a scaler of 1";

    EXPECT_EQ(vxgl::CCloudParticleObject::create(nullptr, 10, nullptr), nullptr);
    EXPECT_EQ(vxgl::CCloudParticleObject::create(&m_allocator, 0, nullptr), nullptr);
}

} // namespace
