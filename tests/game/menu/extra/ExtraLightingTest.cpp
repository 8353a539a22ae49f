// The model viewer's lighting file against a render manager's light set, scattering records and
// light directions and a glow: the defaults of each element, partial vectors, the light kinds and
// the point lights the set cannot or must not take.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

#include <tinyxml2.h>

#include "PackArchiveTestSupport.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/render/RenderManager.h"
#include "camera/effect/PostEffectGlow.h"
#include "menu/extra/viewer/ExtraLighting.h"

namespace {

// Each component of a vector against the wanted values in order.
template <class V>
void expectComponents(const V& v, std::initializer_list<float> want) {
    // The wanted list sets how many components are compared: a list of three says nothing about a
    // fourth. The tolerance is absolute, so it is loose for a very small value and tight for one
    // in the hundreds.
    int i = 0;
    for (float w : want) {
        EXPECT_NEAR(v[i], w, 1e-5f) << "component " << i;
        ++i;
    }
}

// The document is shared by every parse in a test, and each Parse discards the tree before it.
// Pointers into an earlier tree must not be kept across a second parse.
class ExtrasModelViewerLighting : public ::testing::Test {
protected:
    // The assertion returns from this helper only, not from the test that calls it. After a parse
    // error the test goes on and fails at its own checks as well.
    void apply(const std::string& text) {
        ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        extra_lighting::apply(document.RootElement(), renderer, &glow);
    }
    // Each light's x is its index in the file, so a light read back from the set shows which
    // element it came from.
    std::string pointLights(int count) {
        std::string params;
        for (int i = 0; i < count; ++i)
            params += "<param type='POINT' pos='" + std::to_string(i) + ",0,0'/>";
        return params;
    }
    tinyxml2::XMLDocument document;
    ambrix::RenderManager renderer;
    PostEffectGlow glow{0, 0.0f};
};

} // namespace

TEST_F(ExtrasModelViewerLighting, ElementsTakeGivenValuesPartialVectorsAndDefaults) {
    struct Case {
        const char* name;
        const char* xml;
        // Distances are wanted in field units, a hundred times the file's number: start='2' gives
        // 200 and end='4.5' gives 450. The ambient, mieG and rayleighPow values pass through
        // unscaled.
        float start, end, ambient, mieG, rayleighPow;
        // The lists hold no values of their own, only a view of an array. That array lives as long
        // as the cases because they are brace-initialised in place; a copied Case must not outlive
        // the original.
        std::initializer_list<float> mieRGB, rayleighRGB;
        float threshold, addRate;
        std::initializer_list<float> lightAmbient, lightDir, rimDir;
    };
    // A short vector replaces its leading components only. The file's mieRGB '0.5,0.5' leaves the
    // last two at 1, and rim_light_dir '0,5' keeps the default z, giving 0, 5, 1.
    const Case cases[] = {
        {"empty elements take the defaults", "<root><fog/><hdr/><light/><chara_shader/></root>", 1000.0f, 3000.0f,
         1.0f, 0.5f, 10.0f, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.85f, 1.0f, {1, 1, 1, 1}, {2.0f, -1.0f, -1.0f},
         {2.56f, -2.67f, 1.0f}},
        {"given values; short vectors keep the defaults' other components",
         "<root><fog start='2' end='4.5' ambient='0.3' mieG='0.7' rayleighPow='3' mieRGB='0.5,0.5'"
         " rayleighRGB='0.1,0.2,0.3,0.4'/><hdr threshold='0.6' glow_add_rate='2'/>"
         "<light ambient='0.2,0.3'/><chara_shader light_dir='1,0,0' rim_light_dir='0,5'/></root>",
         200.0f, 450.0f, 0.3f, 0.7f, 3.0f, {0.5f, 0.5f, 1, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, 0.6f, 2.0f,
         {0.2f, 0.3f, 1, 1}, {1, 0, 0}, {0, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager and glow for each case keep the values of one from standing in for the
        // defaults of the next.
        ambrix::RenderManager fresh;
        PostEffectGlow freshGlow(0, 0.0f);
        ASSERT_EQ(document.Parse(c.xml), tinyxml2::XML_SUCCESS);
        extra_lighting::apply(document.RootElement(), fresh, &freshGlow);
        const ambrix::ScatteringParam* fog = fresh.getParallelLight(0);
        ASSERT_NE(fog, nullptr);
        EXPECT_EQ(fog->kind, ambrix::ScatteringParam::kKindScattering);
        // The five scalars are packed into an array so that one call compares them, and the
        // component number in a failure is the position in this list.
        expectComponents(std::array<float, 5>{fog->start, fog->end, fog->ambient, fog->mieG, fog->rayleighPow},
                         {c.start, c.end, c.ambient, c.mieG, c.rayleighPow});
        expectComponents(fog->mieRGB, c.mieRGB);
        expectComponents(fog->rayleighRGB, c.rayleighRGB);
        EXPECT_FLOAT_EQ(freshGlow.getHdrThreshold(), c.threshold);
        EXPECT_FLOAT_EQ(freshGlow.getGlowAddRate(), c.addRate);
        const ambrix::AXLightSet& lights = fresh.getLightSet();
        // The ambient colour counts as one light even when the element gives none. Neither case
        // has a param child, so the other two kinds stay at zero.
        EXPECT_EQ(lights.getAmbientCount(), 1);
        EXPECT_EQ(lights.getDirectionalCount(), 0);
        EXPECT_EQ(lights.getPointCount(), 0);
        expectComponents(lights.getAmbient(), c.lightAmbient);
        expectComponents(fresh.getLightDirection0(), c.lightDir);
        expectComponents(fresh.getLightDirection1(), c.rimDir);
    }
}

// A parallel light takes its direction from rot or from dir, and a param without a type is
// parallel as well.
TEST_F(ExtrasModelViewerLighting, ParallelLightsFromRotationOrDirection) {
    apply("<root><light>"
          "<param type='PARALLEL' color='0.5,0.6,0.7,0.8' rot='0,90,0'/>"
          "<param color='1,0,0,1' dir='0,-1,0'/>"
          "<param type='PARALLEL' rot='0,0,0'/>" // a third finds the two slots taken
          "</light></root>");
    const ambrix::AXLightSet& lights = renderer.getLightSet();
    ASSERT_EQ(lights.getDirectionalCount(), 2);
    // The unturned direction is +z. A yaw of 90 degrees carries it to +x: sin 90 is 1 and cos 90
    // is 0.
    expectComponents(lights.getDirectional(0).direction, {1.0f, 0.0f, 0.0f, 0.0f});
    expectComponents(lights.getDirectional(0).color, {0.5f, 0.6f, 0.7f, 0.8f});
    expectComponents(lights.getRotation(0), {0.0f, 90.0f, 0.0f, 0.0f});
    expectComponents(lights.getDirectional(1).direction, {0.0f, -1.0f, 0.0f, 0.0f});
    // The second light gives no rot, so its rotation reads as the default 30, 45. The direction
    // checked above is still the file's own, so dir wins over the default rotation.
    expectComponents(lights.getRotation(1), {30.0f, 45.0f, 0.0f, 0.0f});
}

TEST_F(ExtrasModelViewerLighting, RotationTurnsAboutYThenX) {
    // Both angles must be non-zero to tell the two orders apart. Yaw first gives about 0.866,
    // -0.25, 0.433; pitch first would give 0.75, -0.5, 0.433.
    apply("<root><light><param rot='30,60,0'/></light></root>");
    const float pitch = 30.0f * 3.14159265f / 180.0f, yaw = 60.0f * 3.14159265f / 180.0f;
    expectComponents(renderer.getLightSet().getDirectional(0).direction, {std::sin(yaw), -std::cos(yaw) * std::sin(pitch),
                 std::cos(yaw) * std::cos(pitch), 0.0f});
}

TEST_F(ExtrasModelViewerLighting, PointLightValuesAndFalloff) {
    // With these numbers range 2 becomes 200 field units, 40000 squared. The numerator is 1 - 0.5
    // * 0.25 = 0.875 and the divisor 40000 * 0.25 = 10000, so k is 0.0000875.
    apply("<root><light><param type='POINT' pos='1,2,3' color='0.1,0.2,0.3,1' ambient='0.4,0.5,0.6,1' att0='0.5'"
          " att1='0.01' range='2' att2='0.25'/></light></root>");
    const ambrix::AXLightSet& lights = renderer.getLightSet();
    ASSERT_EQ(lights.getPointCount(), 1);
    const ambrix::AXPointLight& light = lights.getPointLight(0);
    // The position is scaled by 100 like the fog distances, and its w is 1, where a direction has
    // 0.
    expectComponents(light.position, {100.0f, 200.0f, 300.0f, 1.0f});
    expectComponents(light.color, {0.1f, 0.2f, 0.3f, 1.0f});
    expectComponents(light.secondColor, {0.4f, 0.5f, 0.6f, 1.0f});
    // k = (1 - att0 * att2) / (range^2 * att2), range in field units.
    expectComponents(light.attenuation, {0.5f, 0.01f, (1.0f - 0.125f) / (40000.0f * 0.25f), 40000.0f});
    // The attenuation vector holds att0, att1, k and the squared range, so att2 itself is read
    // from the light's info record.
    EXPECT_FLOAT_EQ(lights.getPointInfo(0).att2, 0.25f);
}

TEST_F(ExtrasModelViewerLighting, PointLightsTheSetCannotOrMustNotTake) {
    struct Case {
        const char* name;
        std::string params;
        int points;
        int directionals;
    };
    // The kind carries over from one param to the next inside a light element. In POINT, AREA, x
    // the two unknown types repeat POINT, giving three points; with no param before it, an unknown
    // type falls back to parallel. A rejected point light drops only itself: after the zero range
    // the second param is still added.
    const Case cases[] = {
        {"nine points: the ninth is dropped", pointLights(9), 8, 0},
        {"a zero range divides by zero", "<param type='POINT' range='0'/><param type='POINT'/>", 1, 0},
        {"a negative third coefficient", "<param type='POINT' att2='-1'/>", 0, 0},
        {"a zero third coefficient", "<param type='POINT' att2='0'/>", 0, 0},
        {"spot lights add nothing", "<param type='SPOT'/><param type='SPOT'/>", 0, 0},
        {"an unknown type keeps the kind before", "<param type='POINT'/><param type='AREA'/><param type='x'/>", 3, 0},
        {"an unknown first type is parallel", "<param type='AREA'/>", 0, 1},
        {"after a spot an unknown type adds nothing", "<param type='SPOT'/><param type='AREA'/>", 0, 0},
    };
    for (const Case& c : cases) {
        // The counts must start from zero, so each case gets its own manager. There is no hdr
        // element in these texts, and the glow is passed as null.
        ambrix::RenderManager fresh;
        ASSERT_EQ(document.Parse(("<root><light>" + c.params + "</light></root>").c_str()), tinyxml2::XML_SUCCESS);
        extra_lighting::apply(document.RootElement(), fresh, nullptr);
        EXPECT_EQ(fresh.getLightSet().getPointCount(), c.points) << c.name;
        EXPECT_EQ(fresh.getLightSet().getDirectionalCount(), c.directionals) << c.name;
    }
    // The eight kept are the first eight, in file order.
    ambrix::RenderManager nine;
    ASSERT_EQ(document.Parse(("<root><light>" + pointLights(9) + "</light></root>").c_str()), tinyxml2::XML_SUCCESS);
    extra_lighting::apply(document.RootElement(), nine, nullptr);
    // Index 7 is the eighth light, at x = 7 * 100. Had the ninth overwritten the last slot, this
    // would read 800.
    EXPECT_FLOAT_EQ(nine.getLightSet().getPointLight(7).position[0], 700.0f);
}

namespace {

// This fixture puts real files where the loader looks for them, where the tests above hand over
// parsed text.
class ExtrasModelViewerLightingFile : public packtest::FileSystemTest {
protected:
    void writeText(const std::string& relative, const std::string& text) { writeFile(relative, packtest::bytesOf(text)); }
};

} // namespace

TEST_F(ExtrasModelViewerLightingFile, AMissingFileAppliesNothingAndAPresentOneIsRead) {
    ambrix::RenderManager renderer;
    PostEffectGlow glow(0, 0.0f);
    // A threshold of 0.4 differs from the 0.85 an empty hdr element gives, so a load that wrongly
    // applied defaults would show here.
    glow.setHdrThreshold(0.4f);
    EXPECT_FALSE(extra_lighting::load(renderer, &glow));
    EXPECT_EQ(renderer.getParallelLight(0), nullptr);
    // An empty light element would already make this 1, so zero shows that no element was applied.
    EXPECT_EQ(renderer.getLightSet().getAmbientCount(), 0);
    EXPECT_FLOAT_EQ(glow.getHdrThreshold(), 0.4f);
    expectComponents(renderer.getLightDirection0(), {2.0f, -1.0f, -1.0f});

    // The second load uses the same manager and glow, now with a file that has hdr and light but
    // no fog.
    writeText("Saves/field/EXTRA.xml", "<root><hdr threshold='0.9'/><light><param type='POINT'/></light></root>");
    EXPECT_TRUE(extra_lighting::load(renderer, &glow));
    EXPECT_FLOAT_EQ(glow.getHdrThreshold(), 0.9f);
    EXPECT_EQ(renderer.getLightSet().getPointCount(), 1);
    EXPECT_EQ(renderer.getParallelLight(0), nullptr); // no fog element
}
