// Fade and colour post effects: preset index rules and parameter lists; the field-map camera steps.
#include <gtest/gtest.h>

#include "camera/CameraFieldMapConstants.h"
#include "camera/PostEffectColorRamp.h"
#include "camera/PostEffectPresets.h"

namespace {

// Compares component by component, so a failure names the preset and the index of the component
// that differs.
void expectColor(const Vector4& actual, const Vector4& expected, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " component " << i;
}

TEST(PostEffectColorRampTest, PresetIndexesAreClampedIntoEachEffectsOwnTable) {
    struct Case {
        bool fade;
        int32_t index;
        const char* preset;
    };
    const Case cases[] = {{true, 7, "BlackIn"},    {false, 5, "BlackOut"}, {true, -1, "WhiteOut"},
                          {false, -3, "HalfTone"}, {true, 2, "BlackOut"},  {false, 1, "BlackIn"}};
    for (const Case& c : cases) {
        // The expected row is worked out here from the table sizes, because the two tables have
        // their own counts and orders. An index below 0 becomes 0 and one past the end becomes
        // last, so fade 7 ends on "BlackIn" while colour 5 ends on "BlackOut".
        const int last = c.fade ? kFadePresetCount - 1 : kColorPresetCount - 1;
        const int index = c.index < 0 ? 0 : (c.index > last ? last : c.index);
        const PostEffectPreset& preset = c.fade ? getFadePreset(index) : getColorPreset(index);
        EXPECT_STREQ(preset.name, c.preset);
        if (c.fade) {
            // The unclamped index is passed on purpose: the constructor has to do the clamping.
            // With a null list the preset is the only source of the colours.
            const PostEffectFade fade(c.index, nullptr);
            expectColor(fade.getStartColor(), preset.start, c.preset);
            expectColor(fade.getEndColor(), preset.end, c.preset);
        } else {
            const PostEffectColor color(c.index, nullptr);
            expectColor(color.getStartColor(), preset.start, c.preset);
            expectColor(color.getEndColor(), preset.end, c.preset);
        }
    }
    // The two tables' "BlackIn" differ: a fade from black, a colour ramp of white.
    expectColor(PostEffectFade(3, nullptr).getStartColor(), Vector4(0, 0, 0, 1), "fade BlackIn");
    expectColor(PostEffectColor(1, nullptr).getStartColor(), Vector4(1, 1, 1, 0), "colour BlackIn");
}

TEST(PostEffectColorRampTest, ParameterListGivesColoursIn128ths) {
    // The first four values are the start colour and the last four the end colour, so 64 reads as
    // 64 / 128 = 0.5 and 32 as 0.25.
    const int32_t eight[8] = {128, 64, 0, 32, 0, 0, 0, 128};
    PostEffectParameterList full(eight, 8);
    const PostEffectFade fade(-1, &full);
    expectColor(fade.getStartColor(), Vector4(1.0f, 0.5f, 0.0f, 0.25f), "start");
    expectColor(fade.getEndColor(), Vector4(0, 0, 0, 1), "end");

    const int32_t four[4] = {0, 0, 64, 256};
    PostEffectParameterList partial(four, 4);
    // The list takes the place of the preset. 256 / 128 gives 2.0, so values above 128 are not cut
    // to 1, and the list ends after the start colour.
    const PostEffectColor color(-2, &partial);
    expectColor(color.getStartColor(), Vector4(0, 0, 0.5f, 2.0f), "start");
    expectColor(color.getEndColor(), Vector4(1, 1, 1, 1), "missing values count as 128");
}

TEST(CameraFieldMapConstantsTest, StepsScaleWithTheFrameTime) {
    EXPECT_FLOAT_EQ(camera_field_map::stepForFrame(camera_field_map::kSlowStep, 0.033333335f),
                    camera_field_map::kSlowStep);
    // A frame of 1/60 s is half of the 1/30 s at which a step keeps its full size.
    EXPECT_FLOAT_EQ(camera_field_map::stepForFrame(camera_field_map::kFastStep, 1.0f / 60.0f),
                    camera_field_map::kFastStep * 0.5f);
    EXPECT_NEAR(camera_field_map::kMaxPitch, 1.5533430f, 1e-6f);
}

} // namespace
