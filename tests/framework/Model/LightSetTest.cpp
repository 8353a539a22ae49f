// Scene light-set members and the values shared with it: hue-saturation-value conversion, the
// light set's records after construction and after its counters are reset, the nearest-light
// query's truncated distances, box corners, and the two forms of the fog record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ambrix/Model/AXLightSet.h"
#include "ambrix/curve/ColorConversion.h"
#include "ambrix/render/ScatteringParam.h"

using namespace ambrix;

namespace {

void expectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v[0], x, 1e-6f);
    EXPECT_NEAR(v[1], y, 1e-6f);
    EXPECT_NEAR(v[2], z, 1e-6f);
    EXPECT_NEAR(v[3], w, 1e-6f);
}

struct HsvCase {
    Vector4 hsv;
    Vector4 rgb;
};

TEST(HsvToRgb, SectorsWrappingAndHuesAboveOne) {
    const HsvCase cases[] = {
        {{0.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},   // hue 1 is hue 0
        {{0.5f, 1.0f, 1.0f, 0.25f}, {0.0f, 1.0f, 1.0f, 0.25f}}, // alpha passes through
        {{0.75f, 0.5f, 0.8f, 1.0f}, {0.6f, 0.4f, 0.8f, 1.0f}},
        {{1.5f, 1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}},          // the start of hue 0.5's sector
        {{1.6f, 1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}},          // no fraction above 1
        {{1.0f / 12.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f}},  // sector 0, half way
        {{3.0f / 12.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.0f, 1.0f}},  // sector 1
        {{5.0f / 12.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.5f, 1.0f}},  // sector 2
        {{7.0f / 12.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 1.0f}},  // sector 3
        {{11.0f / 12.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f}}, // sector 5
    };
    for (const HsvCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hue " << c.hsv[0] << " saturation " << c.hsv[1]);
        Vector4 out(-1.0f);
        EXPECT_EQ(&hsvToRgb(out, c.hsv), &out);
        expectVector(out, c.rgb[0], c.rgb[1], c.rgb[2], c.rgb[3]);
    }
}

TEST(HsvToRgb, ZeroSaturationIsGreyWhateverTheHueAndSourceMayBeTheDestination) {
    for (float hue : {0.0f, 0.3f, 0.99f, 7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Vector4 out;
        hsvToRgb(out, Vector4(hue, 0.0f, 0.4f, 0.7f));
        expectVector(out, 0.4f, 0.4f, 0.4f, 0.7f);
    }
    Vector4 inPlace(0.5f, 1.0f, 1.0f, 0.5f);
    hsvToRgb(inPlace, inPlace);
    expectVector(inPlace, 0.0f, 1.0f, 1.0f, 0.5f);
    // A NaN or enormous hue does not leave the six sectors.
    Vector4 out;
    hsvToRgb(out, Vector4(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f));
    hsvToRgb(out, Vector4(1e30f, 1.0f, 1.0f, 1.0f));
    expectVector(out, 1.0f, 0.0f, 0.0f, 1.0f);
}

TEST(LightSet, ConstructionResetAndNameSwitch) {
    AXLightSet set;
    for (int32_t slot = 0; slot < AXLightSet::kDirectionalSlots; ++slot) {
        const Vector3& r = set.getRotation(slot);
        EXPECT_EQ(r[0], 0.0f);
        EXPECT_EQ(r[1], 0.0f);
        EXPECT_EQ(r[2], 0.0f);
    }
    for (int32_t slot = 0; slot < AXLightSet::kPointSlots; ++slot) {
        EXPECT_EQ(set.getPointInfo(slot).name, "none");
        EXPECT_TRUE(set.getPointInfo(slot).enabled);
        EXPECT_EQ(set.getPointInfo(slot).att2, 0.0f);
    }
    EXPECT_EQ(set.getAmbientCount(), 0);
    EXPECT_EQ(set.getDirectionalCount(), 0);
    EXPECT_EQ(set.getPointCount(), 0);

    set.setCounts(1, 2, 5);
    set.resetCounters();
    EXPECT_EQ(set.getAmbientCount() + set.getDirectionalCount() + set.getPointCount(), 0);

    set.getPointInfo(2).name = "torch_left";
    set.getPointInfo(5).name = "torch_right";
    EXPECT_EQ(set.enablePointLightsByName("torch", false), 2);
    EXPECT_FALSE(set.getPointInfo(2).enabled);
    EXPECT_FALSE(set.getPointInfo(5).enabled);
    EXPECT_TRUE(set.getPointInfo(3).enabled);
}

TEST(LightSet, NearestPointLightsUseTruncatedSurfaceDistances) {
    AXLightSet set;
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    set.setPointLight(0, Vector3(10.0f, 0.0f, 0.0f), 2.0f);   // 8 outside
    set.setPointLight(1, Vector3(1.5f, 0.0f, 0.0f), 5.0f);    // 3.5 inside: -3
    set.setPointLight(2, Vector3(0.0f, 4.5f, 0.0f), 4.0f);    // 0.5 outside: 0
    set.setPointLight(3, Vector3(0.0f, 0.0f, -100.0f), 1.0f); // beyond the count
    set.setCounts(0, 0, 3);
    int32_t nearest = -2;
    int32_t next = -2;
    EXPECT_EQ(set.findNearestPointLights(origin, &nearest, &next), 3);
    EXPECT_EQ(nearest, 1);
    EXPECT_EQ(next, 2);

    // Half a unit inside and half a unit outside both truncate to 0.
    std::vector<PointLightDistance> d = {{0, int32_t(0.5f)}, {1, int32_t(-0.5f)}};
    EXPECT_EQ(d[0].distance, 0);
    EXPECT_EQ(d[1].distance, 0);
    EXPECT_FALSE(d[0] < d[1]);
    EXPECT_FALSE(d[1] < d[0]);
    EXPECT_TRUE(PointLightDistance(4, -3) < PointLightDistance(0, 0));

    set.setCounts(0, 0, 1);
    EXPECT_EQ(set.findNearestPointLights(origin, &nearest, &next), 1);
    EXPECT_EQ(nearest, 0);
    EXPECT_EQ(next, -1);
    // A count beyond the slots is read as eight.
    set.setCounts(0, 0, 50);
    EXPECT_EQ(set.findNearestPointLights(origin, &nearest, &next), AXLightSet::kPointSlots);
}

TEST(LightBox, CornersGiveHalfExtentAndCentreOverAllFourFloats) {
    LightBoxEntry entry;
    entry.orientation.set(9.0f, 9.0f, 9.0f, 9.0f);
    LightBoxEntry::setCorners(&entry, Vector4(4.0f, 6.0f, 8.0f, 1.0f), Vector4(0.0f, 2.0f, 4.0f, 1.0f));
    expectVector(entry.halfExtent, 2.0f, 2.0f, 2.0f, 0.0f);
    expectVector(entry.center, 2.0f, 4.0f, 6.0f, 1.0f);
    expectVector(entry.orientation, 9.0f, 9.0f, 9.0f, 9.0f);
}

TEST(ScatteringParam, DefaultScatteringAndSimpleForms) {
    const ScatteringParam defaults;
    EXPECT_EQ(defaults.kind, 4);
    EXPECT_EQ(defaults.start + defaults.end + defaults.ambient + defaults.mieG + defaults.rayleighPow, 0.0f);
    expectVector(defaults.mieRGB, 0.0f, 0.0f, 0.0f, 1.0f);
    expectVector(defaults.rayleighRGB, 0.0f, 0.0f, 0.0f, 1.0f);
    expectVector(defaults.color, 0.0f, 0.0f, 0.0f, 1.0f);

    const ScatteringParam scattering(10.0f, 500.0f, Vector4(0.1f, 0.2f, 0.3f, 1.0f),
                                     Vector4(0.4f, 0.5f, 0.6f, 1.0f), 0.76f, 2.0f, 0.3f);
    EXPECT_EQ(scattering.start, 10.0f);
    EXPECT_EQ(scattering.end, 500.0f);
    EXPECT_EQ(scattering.mieG, 0.76f);
    EXPECT_EQ(scattering.rayleighPow, 2.0f);
    EXPECT_EQ(scattering.ambient, 0.3f);
    expectVector(scattering.mieRGB, 0.1f, 0.2f, 0.3f, 1.0f);
    expectVector(scattering.rayleighRGB, 0.4f, 0.5f, 0.6f, 1.0f);
    expectVector(scattering.color, 0.0f, 0.0f, 0.0f, 1.0f);

    const ScatteringParam simple(0, 1.0f, 2.0f, Vector4(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(simple.kind, 0);
    EXPECT_EQ(simple.start, 1.0f);
    EXPECT_EQ(simple.end, 2.0f);
    expectVector(simple.color, 0.5f, 0.25f, 0.125f, 1.0f);
}

} // namespace
