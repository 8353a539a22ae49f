// UI animation files and their evaluation: key times from frames or seconds, dropped keys, each
// interpolation kind over small curves, what an animation writes into its values record, and the
// set's reading rules (a file read once, the first animation of a name kept).
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "../UiSceneFixtures.h"
#include "ambrix/curve/Easing.h"
#include "ui/scene/UIAnimSet.h"

namespace {

using uitest::UiSceneTest;

// One animation per case, one curve each, read from a single file.
constexpr const char* kCurvesFile =
    "<root>"
    "<anim name='lin'><curve attr='pos'><key time='0.5' value='10,0,0'/><key time='1.5' value='20,0,0'/></curve></anim>"
    "<anim name='const'><curve attr='pos' interpolate='constant'><key time='0.5' value='10,0,0'/>"
    "<key time='1.5' value='20,0,0'/></curve></anim>"
    "<anim name='frames'><curve attr='pos'><key frame='15' value='10,0,0'/><key frame='45' value='20,0,0'/></curve></anim>"
    "<anim name='time_wins'><curve attr='pos'><key frame='15' time='2' value='8,0,0'/></curve></anim>"
    "<anim name='spline'><curve attr='pos' interpolate='spline'><key time='0' value='0,0,0'/>"
    "<key time='1' value='10,0,0'/><key time='2' value='0,0,0'/></curve></anim>"
    "<anim name='edged'><curve attr='pos' interpolate='spline'><key time='0' value='0,0,0' edging='1'/>"
    "<key time='1' value='10,0,0' edging='1'/><key time='2' value='0,0,0'/></curve></anim>"
    "<anim name='outgoing'><curve attr='pos' interpolate='spline'><key time='0' value='0,0,0' easing='1'/>"
    "<key time='1' value='10,0,0' easing='1'/><key time='2' value='0,0,0'/></curve></anim>"
    "<anim name='dropped'><curve attr='pos'><key time='1' value='10,0,0'/><key time='0.5' value='99,0,0'/>"
    "<key time='-1' value='77,0,0'/><key time='2' value='30,0,0'/></curve></anim>"
    "<anim name='inquad'><curve attr='pos' interpolate='easing_inquad'><key time='0' value='0,5,0'/>"
    "<key time='1' value='10,5,0'/></curve></anim>"
    "<anim name='outbounce'><curve attr='pos' interpolate='easing_outbounce'><key time='0' value='0,0,0'/>"
    "<key time='2' value='10,0,0'/></curve></anim>"
    "<anim name='bogus_kind'><curve attr='pos' interpolate='cubic'><key time='0' value='0,0,0'/>"
    "<key time='1' value='10,0,0'/></curve></anim>"
    "<anim name='no_keys'><curve attr='scale'/></anim>"
    "</root>";

// Writes the shared curves file and reads it into a fresh set before each test, so a test can look
// animations up by name and nothing it does to the set reaches the next one.
class UIAnimTest : public UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        writeText("Saves/ui/uia_curves.xml", kCurvesFile);
        // A fatal failure in SetUp makes gtest skip the test body, so the lookups never run
        // against a set that did not load.
        ASSERT_TRUE(m_set.load("Saves/ui/uia_curves.xml"));
    }
    // Reports a missing name as a test failure. The check is an EXPECT because gtest's ASSERT
    // macros return without a value, which a function returning a reference does not allow. The
    // fallback is static so that the reference outlives the call.
    const UIAnim& anim(const char* name) {
        const UIAnim* found = m_set.find(name);
        EXPECT_NE(found, nullptr) << name;
        static const UIAnim kEmpty;
        return found != nullptr ? *found : kEmpty;
    }
    UIAnimSet m_set;
};

// Walks a table of animation, time and expected x. The numbers are picked so that a mix-up of
// kinds shows: at 0.5 s the three-key spline gives 5.625 with default tangents and 7.5 with
// outgoing ones, while a straight line would give 5.
TEST_F(UIAnimTest, CurvesEvaluateByTheirKindBetweenAndBeyondTheirKeys) {
    struct Case {
        const char* anim;
        float time;
        float x;
    };
    // The spline rows follow the cubic Hermite form, which at u = 0.5 is the midpoint of the two
    // values plus an eighth of the first tangent minus an eighth of the second: 5 + 5/8 - 0 =
    // 5.625, and 5 + 10/8 + 10/8 = 7.5. The edged row sits at u = 0.25 because flat tangents would
    // give 1.5625 there, not the 2.5 of the straight line; at 0.5 both would give 5.
    const Case cases[] = {
        {"lin", 0.2f, 10.0f},          // before the first key: its value
        {"lin", 1.0f, 15.0f},
        {"lin", 3.0f, 20.0f},          // after the last key: its value
        {"lin", -4.0f, 10.0f},         // negative times count as 0
        {"const", 1.49f, 10.0f},
        {"const", 1.5f, 20.0f},
        {"frames", 1.0f, 15.0f},       // frames 15 and 45 are 0.5 s and 1.5 s
        {"time_wins", 2.0f, 8.0f},
        // Easing 0.5 averages the differences to the neighbours: tangents 5 and 0 at u = 0.5.
        {"spline", 0.5f, 5.625f},
        {"spline", 1.0f, 10.0f},
        {"edged", 0.25f, 2.5f},        // both keys edging 1: the straight line
        // Easing 1 takes the outgoing differences: tangents 10 and -10.
        {"outgoing", 0.5f, 5.0f + 1.25f + 1.25f},
        {"dropped", 1.5f, 20.0f},      // keys 1 s (10) and 2 s (30); 0.5 s and -1 s were dropped
        {"inquad", 0.5f, 2.5f},
        {"outbounce", 1.0f, evaluateEasing(EASE_OUT_BOUNCE, 0.5f, 0.0f, 10.0f, 1.0f)},
        {"bogus_kind", 0.25f, 2.5f},   // an unknown "interpolate" is linear
    };
    for (const Case& c : cases) {
        const UIAnimCurve& curve = anim(c.anim).getCurves().front();
        EXPECT_NEAR(curve.evaluate(c.time)[0], c.x, 1e-4f) << c.anim << " at " << c.time;
    }
}

TEST_F(UIAnimTest, KeysKeepTheCurveDefaultWhereTheValueSaysNothing) {
    // Four keys stand in the file. The one at 0.5 s follows the key at 1 s and the one at -1 s is
    // negative, so neither is stored, yet the key at 2 s is still accepted after them.
    EXPECT_EQ(anim("dropped").getCurves().front().getKeys().size(), 2u);
    EXPECT_FLOAT_EQ(anim("dropped").getDuration(), 2.0f);
    // The time_wins row of the table above cannot prove that time beats frame, since a lone key
    // answers 8 at any time. The duration does: time='2' gives 2 s, where frame 15 would give 0.5
    // s.
    EXPECT_FLOAT_EQ(anim("time_wins").getDuration(), 2.0f);
    // An easing curve whose keys differ only in x answers the first key's other components.
    const UIAnimVec4 eased = anim("inquad").getCurves().front().evaluate(0.5f);
    EXPECT_FLOAT_EQ(eased[1], 5.0f);
    // The keys give three numbers, so the fourth component stays at its default of 1.
    EXPECT_FLOAT_EQ(eased[3], 1.0f);
    // A curve without keys answers its default (scale: ones).
    const UIAnimVec4 rest = anim("no_keys").getCurves().front().evaluate(1.0f);
    EXPECT_FLOAT_EQ(rest[0], 1.0f);
    EXPECT_FLOAT_EQ(rest[2], 1.0f);
    EXPECT_FLOAT_EQ(anim("no_keys").getDuration(), 0.0f);
}

TEST_F(UiSceneTest, AnAnimationWritesItsAttributesIntoTheValuesRecord) {
    writeText("Saves/ui/uia_values.xml",
              "<root><anim name='a'>"
              "<curve attr='rot'><key time='0' value='0,0,0'/><key time='1' value='0,0,90'/></curve>"
              "<curve attr='scale'><key time='0' value='2,3'/></curve>"
              "<curve attr='color'><key time='0' value='127.6,300,-5,255'/></curve>"
              "<curve attr='pos'><key time='0' value='1,2,3'/></curve>"
              "<curve attr='pos'><key time='0' value='7,8,9'/></curve>"
              "<curve attr='wobble'><key time='3' value='5,5,5'/></curve>"
              "<curve attr='image_no' interpolate='constant'><key time='0' value='2.9'/></curve>"
              "</anim></root>");
    UIAnimSet set;
    ASSERT_TRUE(set.load("Saves/ui/uia_values.xml"));
    const UIAnim* a = set.find("a");
    ASSERT_NE(a, nullptr);
    // The mask holds one bit for each known attribute that has a curve. The two pos curves share a
    // bit, and wobble, which is no known attribute, adds none. Comparing for equality makes a
    // stray extra bit fail too.
    EXPECT_EQ(a->getAttributeMask(), UI_ANIM_ATTR_ROT | UI_ANIM_ATTR_SCALE | UI_ANIM_ATTR_COLOR | UI_ANIM_ATTR_POS |
                                         UI_ANIM_ATTR_IMAGE_NO);
    // The longest curve sets the duration: rot ends at 1 s, and wobble's only key lies at 3 s.
    EXPECT_FLOAT_EQ(a->getDuration(), 3.0f) << "a curve that animates nothing still times the animation";

    UIAnimValues values;
    // At 1 s the rot curve stands on its last key, so the expected angle needs no interpolation.
    // The file gives degrees and the record holds radians: 90 becomes 1.5707964.
    a->apply(1.0f, values);
    EXPECT_EQ(values.rotation.getZ(), 1.5707964f);
    EXPECT_FLOAT_EQ(values.scale.getX(), 2.0f);
    EXPECT_FLOAT_EQ(values.scale.getY(), 3.0f);
    EXPECT_FLOAT_EQ(values.scale.getZ(), 1.0f) << "two numbers keep the default for z";
    // 127.6 rounds to 128; values outside 0..255 are held at the ends instead of wrapping.
    EXPECT_EQ(values.color, ColorRGBA8(128, 255, 0, 255));
    EXPECT_FLOAT_EQ(values.position.getX(), 7.0f) << "the later curve of an attribute wins";
    // The image number drops its fraction, 2.9 becoming 2, whereas the colour above is rounded.
    EXPECT_EQ(values.imageNo, 2);
    EXPECT_EQ(values.mask, a->getAttributeMask());
}

TEST_F(UiSceneTest, TheSetReadsAFileOnceAndKeepsTheFirstAnimationOfAName) {
    // The keys carry only a time. That is enough to give each fade its own duration, 1 s or 4 s,
    // which later tells the two apart.
    writeText("Saves/ui/uia_one.xml", "<root><anim name='fade'><curve attr='pos'><key time='1'/></curve></anim></root>");
    writeText("Saves/ui/uia_two.xml",
              "<root><anim name='fade'><curve attr='pos'><key time='4'/></curve></anim><anim name='spin'/></root>");
    writeText("Saves/ui/uia_wrong_root.xml", "<anims><anim name='x'/></anims>");
    UIAnimSet set;
    ASSERT_TRUE(set.load("Saves/ui/uia_one.xml"));
    ASSERT_TRUE(set.load("Saves/ui/uia_two.xml"));
    EXPECT_FLOAT_EQ(set.find("fade")->getDuration(), 1.0f);
    EXPECT_NE(set.find("spin"), nullptr);
    EXPECT_EQ(set.listAll().size(), 2u);

    // A file read before is not read again, even when it changed on disk.
    writeText("Saves/ui/uia_one.xml", "<root><anim name='late'/></root>");
    // The repeat still answers true, so true does not mean that the file was read just now.
    EXPECT_TRUE(set.load("Saves/ui/uia_one.xml"));
    EXPECT_EQ(set.find("late"), nullptr);

    EXPECT_FALSE(set.load("Saves/ui/uia_missing.xml"));
    // The document element must be root. With another one nothing inside is taken, which the
    // lookup of x below confirms.
    EXPECT_FALSE(set.load("Saves/ui/uia_wrong_root.xml"));
    EXPECT_FALSE(set.isLoaded("Saves/ui/uia_missing.xml")) << "a failed file is tried again later";
    EXPECT_EQ(set.find("x"), nullptr);

    // clear drops the animations and the memory of read files together. If that memory stayed, the
    // load below would answer true and still leave late missing.
    set.clear();
    EXPECT_TRUE(set.load("Saves/ui/uia_one.xml"));
    EXPECT_NE(set.find("late"), nullptr) << "clearing forgets the files read";
}

TEST(UIAnimCurveTest, NamesMapToKindsAndAttributesExactly) {
    // The "interpolate" names of the animation files, in kind order.
    const char* const names[] = {
        "linear",           "constant",          "spline",
        "easing_insine",    "easing_outsine",    "easing_inoutsine",
        "easing_inquad",    "easing_outquad",    "easing_inoutquad",
        "easing_incubic",   "easing_outcubic",   "easing_inoutcubic",
        "easing_inquart",   "easing_outquart",   "easing_inoutquart",
        "easing_inquint",   "easing_outquint",   "easing_inoutquint",
        "easing_inexpo",    "easing_outexpo",    "easing_inoutexpo",
        "easing_incirc",    "easing_outcirc",    "easing_inoutcirc",
        "easing_inback",    "easing_outback",    "easing_inoutback",
        "easing_inelastic", "easing_outelastic", "easing_inoutelastic",
        "easing_inbounce",  "easing_outbounce",  "easing_inoutbounce",
    };
    // Checked first and fatally, since the loop indexes names by kind and would run past the array
    // if a kind were added without its name here. With 33 names the last kind is 32.
    ASSERT_EQ(std::size(names), size_t(UI_CURVE_EASING_LAST + 1));
    for (int32_t kind = 0; kind <= UI_CURVE_EASING_LAST; ++kind)
        EXPECT_EQ(uiCurveKindFromName(names[kind]), kind) << names[kind];
    // easing_insine is the fourth name, which pins the first easing kind to 3.
    EXPECT_EQ(uiCurveKindFromName("easing_insine"), UI_CURVE_EASING_FIRST);
    // Matching is case-sensitive. Unknown text and a null pointer both fall back to linear for
    // kinds, while an unknown attribute name gets a none value of its own.
    EXPECT_EQ(uiCurveKindFromName("Spline"), UI_CURVE_LINEAR);
    EXPECT_EQ(uiCurveKindFromName(nullptr), UI_CURVE_LINEAR);
    EXPECT_EQ(uiAnimAttrFromName("scale_tex_height_rev"), UI_ANIM_ATTR_SCALE_TEX_HEIGHT_REV);
    EXPECT_EQ(uiAnimAttrFromName("colour"), UI_ANIM_ATTR_NONE);
}

// Runs each easing kind over keys at 1 s and 3 s with x going from 2 to 6. A first key away from 0
// and a span other than 1 make sure the time is shifted and scaled: at 2 s the fraction is (2 - 1)
// / (3 - 1) = 0.5.
TEST(UIAnimCurveTest, EveryEasingKindRunsFromTheFirstKeyToTheSecond) {
    for (int32_t kind = UI_CURVE_EASING_FIRST; kind <= UI_CURVE_EASING_LAST; ++kind) {
        UIAnimCurve curve;
        curve.setAttribute(UI_ANIM_ATTR_POS);
        curve.setKind(kind);
        curve.addKey(UIAnimKey{1.0f, {2.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0.0f});
        curve.addKey(UIAnimKey{3.0f, {6.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0.0f});
        EXPECT_NEAR(curve.evaluate(1.0f)[0], 2.0f, 1e-4f) << "kind " << kind;
        EXPECT_NEAR(curve.evaluate(3.0f)[0], 6.0f, 1e-4f) << "kind " << kind;
        // Easing functions are numbered from 0 and curve kinds from UI_CURVE_EASING_FIRST, hence
        // the subtraction.
        EXPECT_NEAR(curve.evaluate(2.0f)[0],
                    evaluateEasing(kind - UI_CURVE_EASING_FIRST, 0.5f, 2.0f, 6.0f, 1.0f), 1e-5f)
            << "kind " << kind;
    }
    // A kind past the easing kinds (a curve built in code) interpolates linearly.
    UIAnimCurve curve;
    // This number matches no easing function, so it must not be passed on as one. A quarter of the
    // way from 0 to 8 gives 2.
    curve.setKind(UI_CURVE_EASING_LAST + 5);
    curve.addKey(UIAnimKey{0.0f, {0.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0.0f});
    curve.addKey(UIAnimKey{1.0f, {8.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0.0f});
    EXPECT_FLOAT_EQ(curve.evaluate(0.25f)[0], 2.0f);
}

} // namespace
