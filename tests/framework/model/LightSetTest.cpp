// Scene light-set members and the values shared with it: hue-saturation-value conversion, the
// light set's uploads to a scene context and its nearest-light query, the light record table,
// box corners, and the two forms of the fog record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ambrix/model/AXLightSet.h"
#include "ambrix/curve/ColorConversion.h"
#include "ambrix/render/LightObject.h"
#include "ambrix/render/ScatteringParam.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/Scene.h"
#include "vxgl/system/StandInLog.h"

using namespace ambrix;

namespace {

// Checks colour conversion, light storage and the small light and fog records by writing values in
// and reading results back, with vectors compared to within 1e-6 per component. The light set
// keeps its own entries and copies them to a scene context, so its tests set lights, trigger an
// upload and then read the context, whose capacities can be smaller than the set's. LightObject
// works in a similar way: records are stored under a key, and the one just set is also written to
// a single engine record. Each test builds its own objects, so none depends on another.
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
    // Hue times six gives the sector and the fraction within it: 1/12 gives 0.5, sector 0 half
    // way. For 0.75, 0.5, 0.8 it gives 4.5, so the low component is 0.8 * (1 - 0.5) = 0.4 and the
    // rising one 0.8 * (1 - 0.5 * 0.5) = 0.6. Above 1 the fraction is dropped: 1.6 gives 9.6,
    // sector 9 - 6 = 3 at its start, where a kept fraction would lower green to 0.4.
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
        // Filled with -1, which no row expects, so a component left unwritten shows up.
        Vector4 out(-1.0f);
        // The conversion returns its destination by reference, which lets calls be chained.
        EXPECT_EQ(&hsvToRgb(out, c.hsv), &out);
        expectVector(out, c.rgb[0], c.rgb[1], c.rgb[2], c.rgb[3]);
    }
}

TEST(HsvToRgb, ZeroSaturationIsGreyWhateverTheHueAndSourceMayBeTheDestination) {
    // With no saturation the value goes to all three colours and the hue has no effect, so even
    // NaN must not spread into the result.
    for (float hue : {0.0f, 0.3f, 0.99f, 7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Vector4 out;
        hsvToRgb(out, Vector4(hue, 0.0f, 0.4f, 0.7f));
        expectVector(out, 0.4f, 0.4f, 0.4f, 0.7f);
    }
    // The conversion has to read its inputs before it writes, or the new red would be taken for
    // the hue.
    Vector4 inPlace(0.5f, 1.0f, 1.0f, 0.5f);
    hsvToRgb(inPlace, inPlace);
    expectVector(inPlace, 0.0f, 1.0f, 1.0f, 0.5f);
    // A NaN or enormous hue does not leave the six sectors.
    Vector4 out;
    // The result for NaN is not compared, only that the call returns; the enormous hue after it
    // must come out as sector 0, pure red.
    hsvToRgb(out, Vector4(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f));
    hsvToRgb(out, Vector4(1e30f, 1.0f, 1.0f, 1.0f));
    expectVector(out, 1.0f, 0.0f, 0.0f, 1.0f);
}

// Blocks from the C heap.
class CHeapBlocks final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // aligned_alloc is given a size that is a multiple of the alignment, so the size is
        // rounded up: 100 bytes at 16 become 7 * 16 = 112.
        return std::aligned_alloc(size_t(alignment), size_t((size + alignment - 1) / alignment * alignment));
    }
    // Blocks from aligned_alloc may go back through plain free, so both allocate forms share this
    // one.
    void free(void* pointer) override { std::free(pointer); }
};

// A scene context of the engine with those capacities, released at the end of the test.
struct SceneLights {
    // The arguments are in another order than the descriptor's, which takes ambient last and one
    // more count, fixed at 0 here, between point and hemisphere.
    SceneLights(bool ambient, uint32_t directional, uint32_t point, uint32_t hemisphere)
        : context(vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(directional, point, 0, hemisphere, ambient),
                                              &allocator)) {}
    ~SceneLights() {
        // Runs before the members are destroyed, so the context can still return its memory to the
        // allocator.
        if (context != nullptr)
            context->release();
    }
    // Gives the pointer unchecked; the null test in the destructor does not cover uses through
    // this operator.
    vxgl::CSceneContext* operator->() const { return context; }
    // Must stay above the context: members are initialised in declaration order, and creating the
    // context already uses the allocator.
    CHeapBlocks allocator;
    vxgl::CSceneContext* context;
};

AXPointLight lightSetPoint(float x, float range, float red) {
    AXPointLight light;
    light.position.set(x, 0.0f, 0.0f, 1.0f);
    light.color.set(red, 0.0f, 0.0f, 1.0f);
    // The fourth component holds the squared range, so a range of 2 is stored as 4.
    light.attenuation.set(0.0f, 0.0f, 0.0f, range * range);
    return light;
}

TEST(LightSet, SettersAppendOverwriteRefuseAndUploadEnabledPointLights) {
    SceneLights context(true, 2, 4, 1);
    AXLightSet set(context.context);
    // Index -1 appends; an index of 0 or more names an entry to overwrite.
    EXPECT_TRUE(set.setAmbient(Vector4(0.1f, 0.2f, 0.3f, 1.0f), -1));
    EXPECT_FALSE(set.setAmbient(Vector4(0.9f, 0.9f, 0.9f, 1.0f), -1)); // one ambient entry
    EXPECT_FALSE(set.setAmbient(Vector4(0.9f, 0.9f, 0.9f, 1.0f), 1));
    EXPECT_EQ(set.getAmbientCount(), 1);
    expectVector(context->getAmbientColor(), 0.1f, 0.2f, 0.3f, 1.0f);

    AXDirectionalLight sun;
    sun.direction.set(0.0f, -1.0f, 0.0f, 0.0f);
    sun.color.set(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(set.setDirectional(sun, -1));
    EXPECT_TRUE(set.setDirectional(sun, -1));
    EXPECT_FALSE(set.setDirectional(sun, -1));
    EXPECT_EQ(context->getDirLightCount(), 2);

    // Red equals the index, so the uploaded colours tell which entries reached the context.
    for (int i = 0; i < AXLightSet::kPointSlots; ++i)
        EXPECT_TRUE(set.setPointLight(lightSetPoint(float(i), 1.0f, float(i)), -1));
    EXPECT_FALSE(set.setPointLight(lightSetPoint(99.0f, 1.0f, 0.0f), -1));
    EXPECT_FALSE(set.setPointLight(lightSetPoint(99.0f, 1.0f, 0.0f), 8));
    EXPECT_EQ(set.getPointCount(), AXLightSet::kPointSlots);
    // The context keeps its own capacity of four.
    EXPECT_EQ(context->getPointLightCount(), 4);

    // Both names contain "torch", so one pattern switches both entries, and the return value
    // counts the matches.
    set.getPointInfo(0).name = "torch_left";
    set.getPointInfo(2).name = "torch_right";
    EXPECT_EQ(set.setPointLightsEnabled("torch", false), 2);
    ASSERT_EQ(context->getPointLightCount(), 4);
    // Entries 0 and 2 are now off. The upload skips them and fills the four places with the next
    // enabled ones, so entries 4 and 5, which had no room before, move in.
    const float expectedRed[] = {1.0f, 3.0f, 4.0f, 5.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(context->getPointLights()[i].color[0], expectedRed[i]);

    // Overwriting an entry keeps the count; a pattern matching nothing still re-uploads.
    EXPECT_TRUE(set.setPointLight(lightSetPoint(0.0f, 1.0f, 42.0f), 1));
    EXPECT_EQ(set.getPointCount(), AXLightSet::kPointSlots);
    EXPECT_EQ(set.setPointLightsEnabled("lamp", true), 0);
    EXPECT_EQ(context->getPointLightCount(), 4);
    // Entry 0 is still off, so the overwritten entry 1 comes first in the context.
    EXPECT_EQ(context->getPointLights()[0].color[0], 42.0f);
}

TEST(LightSet, UploadScaledScalesColoursOnlyAndUploadRestores) {
    SceneLights context(true, 2, 8, 1);
    AXLightSet set(context.context);
    set.setAmbient(Vector4(1.0f, 1.0f, 1.0f, 0.5f), -1);
    AXDirectionalLight light;
    // The fourth components differ from 1 so that a scale applied to them by mistake would show.
    light.direction.set(0.0f, -1.0f, 0.0f, 0.25f);
    light.color.set(1.0f, 2.0f, 3.0f, 0.75f);
    set.setDirectional(light, -1);
    set.setDirectional(light, -1);

    // Each factor has its own target: the first scales directional light 1, the second the ambient
    // colour and the third directional light 0. So light 0 becomes (1, 2, 3) * 4 = (4, 8, 12) and
    // light 1 becomes (2, 4, 6).
    const float scales[3] = {2.0f, 3.0f, 4.0f};
    set.uploadScaled(scales);
    expectVector(context->getAmbientColor(), 3.0f, 3.0f, 3.0f, 0.5f);
    ASSERT_EQ(context->getDirLightCount(), 2);
    expectVector(context->getDirLights()[0].color, 4.0f, 8.0f, 12.0f, 0.75f);
    expectVector(context->getDirLights()[1].color, 2.0f, 4.0f, 6.0f, 0.75f);
    expectVector(context->getDirLights()[1].direction, 0.0f, -1.0f, 0.0f, 0.25f);

    // Scaling touches only what is sent to the context; the set's own entries are unchanged, so a
    // plain upload brings the original colours back.
    set.upload();
    expectVector(context->getAmbientColor(), 1.0f, 1.0f, 1.0f, 0.5f);
    expectVector(context->getDirLights()[0].color, 1.0f, 2.0f, 3.0f, 0.75f);
    expectVector(context->getDirLights()[1].color, 1.0f, 2.0f, 3.0f, 0.75f);

    // A context without an ambient slot is never written.
    SceneLights noAmbient(false, 2, 8, 1);
    // The set still holds its ambient entry, so this upload has a colour it could write and must
    // leave out.
    set.setSceneContext(noAmbient.context);
    set.upload();
    EXPECT_FALSE(noAmbient->hasAmbient());
    expectVector(noAmbient->getAmbientColor(), 0.0f, 0.0f, 0.0f, 0.0f);
}

// The red of each point light the scene context holds, in order.
std::vector<float> uploadedReds(const vxgl::CSceneContext* context) {
    std::vector<float> reds;
    for (int32_t i = 0; i < context->getPointLightCount(); ++i)
        reds.push_back(context->getPointLights()[i].color[0]);
    return reds;
}

TEST(LightSet, ACharacterUploadTakesTheTwoEnabledLightsNearestItsFocusUntilTheUploadEnds) {
    SceneLights context(true, 2, 8, 1);
    AXLightSet set(context.context);
    // Lights along x at 0, 10, 20 and 30 (red = index + 1); the one at 10 is switched off.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(set.setPointLight(lightSetPoint(10.0f * float(i), 1.0f, float(i + 1)), -1));
    set.getPointInfo(1).name = "off";
    set.setPointLightsEnabled("off", false);
    // Only the middle factor differs from 1. It doubles the ambient 0.5 to 1.0, while the point
    // lights' reds stay as they were set.
    const float scales[3] = {1.0f, 2.0f, 1.0f};
    set.setAmbient(Vector4(0.5f, 0.5f, 0.5f, 1.0f), -1);

    struct Row {
        bool chara;
        float focusX;
        std::vector<float> reds;
    };
    // The two nearest are picked first and disabled ones dropped afterwards, without a
    // replacement. At focus 9 the surface distances are 0 for the light at 10, 8 for the one at 0
    // and 10 for the one at 20; the light at 10 is off, so only red 1 is left and the one at 20
    // does not move up.
    const Row rows[] = {
        {false, 0.0f, {1.0f, 3.0f, 4.0f}}, // no set-up: every enabled light
        {true, 21.0f, {3.0f, 4.0f}},       // nearest 20 then 30
        {true, 9.0f, {1.0f}},              // nearest 10 (off) then 0: the off one does not light
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "chara " << row.chara << " focus " << row.focusX);
        CharaLightSetup chara;
        chara.focus = Vector3(row.focusX, 0.0f, 0.0f);
        set.beginUpload(scales, row.chara ? &chara : nullptr);
        EXPECT_EQ(uploadedReds(context.context), row.reds);
        expectVector(context->getAmbientColor(), 1.0f, 1.0f, 1.0f, 1.0f);
        // Ending the upload puts every enabled light back, so a row does not inherit the pick of
        // the row before it.
        set.endUpload();
        EXPECT_EQ(uploadedReds(context.context), (std::vector<float>{1.0f, 3.0f, 4.0f}));
    }
}

TEST(LightSet, NearestPointLightsByTruncatedSurfaceDistanceInIndexOrder) {
    AXLightSet set;
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    const AXPointLight* first = nullptr;
    const AXPointLight* second = nullptr;
    // The query answers through pointers to the set's own entries, which is why the checks below
    // compare addresses; an unfilled place is null.
    set.selectNearestPointLights(origin, &first, &second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);

    set.setPointLight(lightSetPoint(30.0f, 1.0f, 0.0f), -1);
    set.selectNearestPointLights(origin, &first, &second);
    EXPECT_EQ(first, &set.getPointLight(0));
    EXPECT_EQ(second, nullptr);

    // 10.4 and 10.9 from their surfaces both truncate to 10: the one added first wins, even
    // when it is disabled.
    set.setPointLight(lightSetPoint(12.4f, 2.0f, 0.0f), -1);
    set.setPointLight(lightSetPoint(-12.9f, 2.0f, 0.0f), -1);
    // Being disabled does not take a light out of this query; a caller has to check the flag
    // itself.
    set.getPointInfo(1).enabled = false;
    set.selectNearestPointLights(origin, &first, &second);
    EXPECT_EQ(first, &set.getPointLight(1));
    EXPECT_EQ(second, &set.getPointLight(2));

    // Inside a range the distance goes negative; a negative squared range counts as no range.
    AXPointLight broken = lightSetPoint(11.0f, 0.0f, 0.0f);
    // Counted as no range, this light is 11 away and loses to entry 1 at 10. Were the sign
    // ignored, its range would be 20 and its distance 11 - 20 = -9, the nearest of all.
    broken.attenuation[3] = -400.0f;
    set.setPointLight(broken, -1);
    // Its distance is 1.5 - 5 = -3.5, truncated to -3, which comes before entry 1 at 10.
    set.setPointLight(lightSetPoint(1.5f, 5.0f, 0.0f), -1);
    set.selectNearestPointLights(origin, &first, &second);
    EXPECT_EQ(first, &set.getPointLight(4));
    EXPECT_EQ(second, &set.getPointLight(1));
}

TEST(LightSet, HemisphereLightFromColoursAndAngles) {
    SceneLights context(false, 2, 8, 0);
    AXLightSet set(context.context);
    HemisphereLightRecord record;
    record.first[0] = 1.0f;
    record.first[1] = 0.5f;
    record.second[2] = 1.0f;
    record.elevation = 90.0f;
    set.setHemisphereLight(record);
    EXPECT_EQ(context->getHemiLightCount(), 0); // the context has no room

    SceneLights roomy(false, 2, 8, 2);
    set.setSceneContext(roomy.context);
    set.setHemisphereLight(record);
    ASSERT_EQ(roomy->getHemiLightCount(), 1);
    const auto& light = roomy->getHemiLights()[0];
    EXPECT_NEAR(light.direction[1], -1.0f, 1e-6f);
    // The colour is half the difference of the two record colours and the ambient half their sum:
    // red (1 - 0) / 2 = 0.5 in both, blue (0 - 1) / 2 = -0.5 against (0 + 1) / 2 = 0.5.
    expectVector(light.color, 0.5f, 0.25f, -0.5f, 0.0f);
    expectVector(light.ambient, 0.5f, 0.25f, 0.5f, 1.0f);

    // With this kind both colours come out black, but the direction is still worked out from the
    // angles: zero for both points along negative z, where an elevation of 90 pointed straight
    // down.
    record.kind = 2;
    record.azimuth = 0.0f;
    record.elevation = 0.0f;
    set.setHemisphereLight(record);
    const auto& dark = roomy->getHemiLights()[0];
    expectVector(dark.direction, 0.0f, 0.0f, -1.0f, 0.0f);
    expectVector(dark.color, 0.0f, 0.0f, 0.0f, 0.0f);
    expectVector(dark.ambient, 0.0f, 0.0f, 0.0f, 1.0f);
}

TEST(LightObject, RecordsAppliedWithAndWithoutHsvConversion) {
    LightObject object;
    const Vector4 hsvGrey(0.0f, 0.0f, 0.5f, 1.0f);
    const Vector4 hsvCyan(0.5f, 1.0f, 1.0f, 1.0f);
    object.setLightRecordHsv(1, 2.0f, 3.0f, hsvGrey, hsvCyan, 0.25f, 0.75f, 9.0f);
    // Held by reference: later calls on the object write into this same record, so the checks
    // below see new values without fetching it again.
    const EngineLightRecord& engine = object.getEngineRecord();
    EXPECT_EQ(engine.kind, 4);
    EXPECT_EQ(engine.params[0], 2.0f);
    EXPECT_EQ(engine.params[1], 3.0f);
    EXPECT_EQ(engine.params[2], 0.0f);
    // The pair holds the second colour first, each with its own fourth component.
    expectVector(engine.colors[0], 0.0f, 1.0f, 1.0f, 0.75f);
    expectVector(engine.colors[1], 0.5f, 0.5f, 0.5f, 0.25f);
    expectVector(engine.firstVector, 0.0f, 0.0f, 0.0f, 1.0f);
    // The record keeps the colours as given.
    expectVector(object.getLightRecord(1).rayleighRGB, 0.5f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(object.getLightRecord(1).ambient, 9.0f);

    // This form does no conversion: the cyan reaches the engine record as its raw 0.5, 1, 1, and
    // its fourth component is replaced by the 0 passed in.
    object.setLightRecord(2, 1.0f, 1.0f, hsvGrey, hsvCyan, 0.0f, 0.0f, 0.0f);
    expectVector(engine.colors[0], 0.5f, 1.0f, 1.0f, 0.0f);

    LightRecord whole;
    whole.mieRGB = hsvCyan;
    // The whole-record form converts from hue, saturation and value; setParallelLight below takes
    // the same record and does not.
    object.setLightRecordWhole(3, whole);
    expectVector(engine.colors[1], 0.0f, 1.0f, 1.0f, 0.0f);
    object.setParallelLight(4, whole);
    expectVector(engine.colors[1], 0.5f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(object.getLightRecordCount(), 4);
}

TEST(LightObject, MissingKeysGetDefaultsAndExistingRecordsKeepTagAndVector) {
    LightObject object;
    // Asking for an unknown key creates its record, so a read alone raises the count to 1.
    const LightRecord& fresh = object.getLightRecord(7);
    EXPECT_EQ(object.getLightRecordCount(), 1);
    EXPECT_EQ(fresh.kind, 4);
    EXPECT_EQ(fresh.start + fresh.end + fresh.ambient + fresh.mieG + fresh.rayleighPow, 0.0f);
    expectVector(fresh.mieRGB, 0.0f, 0.0f, 0.0f, 1.0f);
    expectVector(fresh.color, 0.0f, 0.0f, 0.0f, 1.0f);

    object.setLightRecordSimple(5, 1, 2.0f, 3.0f, Vector4(0.0f, -1.0f, 0.0f, 0.0f));
    EXPECT_EQ(object.getEngineRecord().kind, 1);
    expectVector(object.getEngineRecord().firstVector, 0.0f, -1.0f, 0.0f, 0.0f);
    // Key 5 already exists, so the distances are replaced while kind 1 and the vector from the
    // simple form stay; a new record would have kind 4.
    object.setLightRecord(5, 8.0f, 9.0f, Vector4(1.0f), Vector4(1.0f), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(object.getLightRecord(5).kind, 1);
    EXPECT_EQ(object.getLightRecord(5).start, 8.0f);
    expectVector(object.getLightRecord(5).color, 0.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(object.getLightRecordCount(), 2);
}

TEST(LightBox, CornersGiveHalfExtentAndCentreOverAllFourFloats) {
    LightBoxEntry entry;
    // Marker values that the corner call must leave alone.
    entry.orientation.set(9.0f, 9.0f, 9.0f, 9.0f);
    LightBoxEntry::setCorners(&entry, Vector4(4.0f, 6.0f, 8.0f, 1.0f), Vector4(0.0f, 2.0f, 4.0f, 1.0f));
    // Half the difference and half the sum of the corners. The fourth float follows the same rule:
    // (1 - 1) / 2 = 0 here and (1 + 1) / 2 = 1 for the centre.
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
    // The scattering form takes no plain colour, so this keeps its default; the simple form below
    // sets it instead.
    expectVector(scattering.color, 0.0f, 0.0f, 0.0f, 1.0f);

    const ScatteringParam simple(0, 1.0f, 2.0f, Vector4(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(simple.kind, 0);
    EXPECT_EQ(simple.start, 1.0f);
    EXPECT_EQ(simple.end, 2.0f);
    expectVector(simple.color, 0.5f, 0.25f, 0.125f, 1.0f);
}

} // namespace
