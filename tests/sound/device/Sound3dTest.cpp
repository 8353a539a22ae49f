// The 3D calculation of an emitter against the listener: pan pairs, distance gain, the distance
// filter, Doppler and the speaker angles.
#include <gtest/gtest.h>

#include <cmath>

#include "vxsl/device/CVxslDeviceCore.h"

namespace {

constexpr float kPi = 3.14159265f;

// A listener at the origin looking along -z with y up.
S_LISTENER_CONTEXT defaultListener() {
    S_LISTENER_CONTEXT context;
    // Applying the listener comes first, and the matrix is then rebuilt from the context that was
    // filled.
    CVxslDeviceCore::applyListener(S_LISTENER{}, &context);
    CVxslDeviceCore::updateListenerMatrix(&context);
    return context;
}

S_EMITTER emitterAt(float x, float y, float z) {
    S_EMITTER e;
    e.distanceFilterFactor = 0.0f;
    initEmitter(&e);
    // The position goes in after initEmitter, so nothing that call stores can replace it. Tests
    // set further fields on the returned copy before computing.
    e.position[0] = x;
    e.position[1] = y;
    e.position[2] = z;
    return e;
}

TEST(Sound3dTest, PanPairsFollowTheAzimuthAndShrinkInsideThePanRadius) {
    const S_LISTENER_CONTEXT listener = defaultListener();
    struct Case {
        float x, y, z;
        float panX, panY;
    };
    // The pair is the horizontal direction as seen by the listener: panX grows to the right and
    // panY is negative ahead. A source straight above has no horizontal part, so both values are
    // 0.
    const Case cases[] = {
        {0, 0, -5, 0, -1}, // ahead
        {0, 0, 5, 0, 1},   // behind
        {5, 0, 0, 1, 0},   // right
        {-5, 0, 0, -1, 0}, // left
        {0.5f, 0, 0, 0.5f, 0}, // inside the radius (the minimum distance, 1): scaled by 0.5
        {0, 7, 0, 0, 0},   // straight above
    };
    for (const Case& c : cases) {
        S_EMITTER e = emitterAt(c.x, c.y, c.z);
        CVxslDeviceCore::computeEmitter(&e, listener);
        EXPECT_NEAR(e.panX, c.panX, 1e-5) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(e.panY, c.panY, 1e-5) << c.x << "," << c.y << "," << c.z;
    }
    // A listener at (10, 0, 0) facing +x: right is +z, and the view matrix moves the source.
    S_LISTENER turned;
    // The default front points along -z, so its z component must be cleared too, or the listener
    // would face a diagonal between +x and -z.
    turned.position[0] = 10.0f;
    turned.front[0] = 1.0f;
    turned.front[2] = 0.0f;
    S_LISTENER_CONTEXT facingX;
    CVxslDeviceCore::applyListener(turned, &facingX);
    CVxslDeviceCore::updateListenerMatrix(&facingX);
    // These positions are world coordinates 5 units from the listener. For example (15, 0, 0)
    // minus (10, 0, 0) is 5 units along +x, straight ahead, hence (0, -1). Ignoring the listener's
    // position would give a distance of 15 there.
    const Case turnedCases[] = {{15, 0, 0, 0, -1}, {10, 0, 5, 1, 0}, {10, 0, -5, -1, 0}, {5, 0, 0, 0, 1}};
    for (const Case& c : turnedCases) {
        S_EMITTER e = emitterAt(c.x, c.y, c.z);
        CVxslDeviceCore::computeEmitter(&e, facingX);
        EXPECT_NEAR(e.distance, 5.0f, 1e-5);
        EXPECT_NEAR(e.panX, c.panX, 1e-5) << "turned " << c.x << "," << c.z;
        EXPECT_NEAR(e.panY, c.panY, 1e-5) << "turned " << c.x << "," << c.z;
    }
    S_EMITTER quiet = emitterAt(5, 0, 0);
    quiet.pan = 0;
    // 0.25 is a marker that the computation would not produce here: a source at (5, 0, 0) pans to
    // 1 when the flag is set.
    quiet.panX = 0.25f;
    CVxslDeviceCore::computeEmitter(&quiet, listener);
    EXPECT_EQ(quiet.panX, 0.25f) << "without the pan flag the pair is left alone";
}

TEST(Sound3dTest, GainFallsWithDistanceAndTheFilterClosesFromTwoUnits) {
    const S_LISTENER_CONTEXT listener = defaultListener();
    struct Case {
        float distance, gain;
        uint32_t cutoff;
    };
    // Gain is the minimum distance over the distance, held at both ends: 0.5 lies inside the
    // minimum distance of 1 and gives 1, 4 gives 1/4, and 20 is held at the maximum distance of 10
    // and gives 1/10. The third cutoff is an integer division, 160000 / 26 = 6153.
    const Case cases[] = {{0.5f, 1.0f, 8000}, {2.0f, 0.5f, 8000}, {4.0f, 0.25f, 16000 * 10 / 26}, {20.0f, 0.1f, 0}};
    for (const Case& c : cases) {
        S_EMITTER e = emitterAt(0, 0, -c.distance);
        e.maxDistance = 10.0f;
        // Only the 20-unit case runs with a factor of 0, which is why its expected cutoff is 0.
        e.distanceFilterFactor = c.distance == 20.0f ? 0.0f : 1.0f;
        CVxslDeviceCore::computeEmitter(&e, listener);
        // The stored distance is the real one, even beyond maxDistance: 20 stays 20 although the
        // gain was worked out for 10.
        EXPECT_FLOAT_EQ(e.distance, c.distance);
        EXPECT_NEAR(e.gain, c.gain, 1e-6) << c.distance;
        EXPECT_EQ(e.cutoff, c.cutoff) << c.distance;
    }
    // An infinite coordinate yields infinities or NaN in ordinary vector arithmetic, so the result
    // has to come out as a finite distance with no gain.
    S_EMITTER far = emitterAt(0, 0, -INFINITY);
    CVxslDeviceCore::computeEmitter(&far, listener);
    EXPECT_EQ(far.gain, 0.0f);
    EXPECT_EQ(far.distance, FLT_MAX);
}

TEST(Sound3dTest, DopplerShiftsApproachingSoundsAndSilencesSupersonicOnes) {
    const S_LISTENER_CONTEXT listener = defaultListener();
    S_EMITTER approaching = emitterAt(0, 0, -100);
    approaching.velocity[2] = 34.35f; // towards the listener at a tenth of the speed of sound
    CVxslDeviceCore::computeEmitter(&approaching, listener);
    // The ratio is 1 / (1 - v/c), with v/c = 34.35 / 343.5 = 0.1.
    EXPECT_NEAR(approaching.dopplerRatio, 1.0f / 0.9f, 1e-5);
    EXPECT_GT(approaching.gain, 0.0f);

    S_EMITTER supersonic = emitterAt(0, 0, -100);
    // 400 / 343.5 is about 1.16, which would make the denominator of the ratio negative. The ratio
    // therefore falls back to 1 and the gain mutes the sound.
    supersonic.velocity[2] = 400.0f;
    CVxslDeviceCore::computeEmitter(&supersonic, listener);
    EXPECT_EQ(supersonic.dopplerRatio, 1.0f);
    EXPECT_EQ(supersonic.gain, 0.0f);
}

TEST(Sound3dTest, SpeakerAnglesMustLieInsideTheirQuadrants) {
    S_LISTENER_CONTEXT context;
    EXPECT_TRUE(CVxslDeviceCore::setSpeakerAngles(&context, 0.5f, 2.0f));
    // With these angles the factor is about 0.461 / 1.294 = 0.357.
    EXPECT_NEAR(context.speakerMatrixFactor, (std::cos(2.0f) + std::cos(0.5f)) / (std::cos(0.5f) - std::cos(2.0f)),
                1e-6);
    // The front angle must lie strictly between 0 and pi/2, the rear one strictly between pi/2 and
    // pi. Each pair breaks one bound by sitting exactly on it while its other angle is valid.
    for (const auto& [front, rear] : {std::pair{kPi / 2, 2.0f}, std::pair{0.5f, kPi / 2}, std::pair{0.5f, kPi},
                                      std::pair{0.0f, 2.0f}}) {
        EXPECT_FALSE(CVxslDeviceCore::setSpeakerAngles(&context, front, rear)) << front << " " << rear;
        // A refused call leaves the angles from the accepted call above in place, so this check
        // depends on that call having come first.
        EXPECT_EQ(context.speakerAngles[1], 0.5f);
        EXPECT_EQ(context.speakerAngles[3], 2.0f);
    }
}

} // namespace
