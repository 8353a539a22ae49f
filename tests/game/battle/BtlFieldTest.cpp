// The battle stage: its stage table and hidden parts, the sky helpers and the rain grid's places,
// the settings file's values and lights, colour moves, field effects, the stage object, the restart
// that moves the stage on by the chain count, and a stage that loads deferred.
#include "battle/presentation/stage/BtlField.h"

#include "ambrix/resource/ResourceLoader.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "vxgl/system/System.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "BattleTestSupport.h"
#include "EnvironmentTableWriter.h"
#include "FieldSceneWriter.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/RenderResources.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "battle/presentation/stage/BtlStageServices.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectManager.h"
#include "save/sections/UserDataEvent.h"
#include "battle/BattleProbe.h"

namespace {

// Compares the text with strcmp, because the patterns are plain char pointers and std::find would
// compare their addresses instead.
bool holds(const std::vector<const char*>& patterns, const char* pattern) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const char* p) { return std::strcmp(p, pattern) == 0; });
}

TEST(BtlFieldTablesTest, StagesMapToTheirFieldMapsAndTheOpenFieldsDrawNearer) {
    // Rows stand at the ends of the runs. Stages 0 to 7 and 24 to 31 add 336 to the stage number
    // (7 gives 343, 31 gives 367), while stages 8 and 10 share map 344 and stage 23 falls outside
    // the pattern with map 75. The numbers just past either end, -1 and 32, give -1.
    const std::pair<int32_t, int32_t> rows[] = {{0, 336}, {7, 343}, {8, 344},  {10, 344}, {13, 345},
                                                {19, 347}, {22, 348}, {23, 75}, {24, 360}, {31, 367},
                                                {-1, -1},  {32, -1}};
    for (const auto& [stage, map] : rows)
        EXPECT_EQ(BtlField::stageToFieldMap(stage), map) << stage;
    // The near limit holds at 8 and still at 22; stage 23 is the first after them to fall back to
    // the default, so an off-by-one in the upper bound shows up here.
    EXPECT_EQ(BtlField::distanceLimitOf(8), BtlField::kNearDistanceLimit);
    EXPECT_EQ(BtlField::distanceLimitOf(22), BtlField::kNearDistanceLimit);
    EXPECT_EQ(BtlField::distanceLimitOf(23), BtlField::kDefaultDistanceLimit);
}

TEST(BtlFieldTablesTest, TheSkyIdGivesTimeAndWeatherAndTheRainHangsAroundTheEye) {
    EXPECT_EQ(BtlField::skyIdToTimePart(12), 2);
    EXPECT_EQ(BtlField::skyIdToWeather(12), 2);
    // A missing sky (-1) has to come out as -1 from both helpers. Plain division or remainder
    // arithmetic could turn it into 0 and so into a real time or weather.
    EXPECT_EQ(BtlField::skyIdToTimePart(-1), -1);
    EXPECT_EQ(BtlField::skyIdToWeather(-1), -1);
    // Sky 12 rains lightly and takes the evening light set.
    EXPECT_EQ(BtlField::rainEffectOf(2), 3156);
    EXPECT_EQ(BtlField::rainEffectOf(3), 3158);
    // Weather 1 has no rain effect, and -1 is the answer for that. lightSetOfTimePart uses the
    // same value for a time part outside the four it knows.
    EXPECT_EQ(BtlField::rainEffectOf(1), -1);
    EXPECT_EQ(BtlField::lightSetOfTimePart(2), 1);
    EXPECT_EQ(BtlField::lightSetOfTimePart(1), 0);
    EXPECT_EQ(BtlField::lightSetOfTimePart(4), -1);
    // Cell (0, 4) lies 500 to the negative side in x, 500 to the positive side in z and 250 below
    // the eye: 100 - 500 = -400, 1000 - 250 = 750 and -50 + 500 = 450.
    const Vector3 cell = BtlField::rainCellPosition(0, 4, Vector3(100.0f, 1000.0f, -50.0f));
    EXPECT_FLOAT_EQ(cell.getX(), -400.0f);
    EXPECT_FLOAT_EQ(cell.getY(), 750.0f);
    EXPECT_FLOAT_EQ(cell.getZ(), 450.0f);
    // Distance is measured in the ground plane from the origin, with the edge at 500. (300, 400)
    // has length 500 and lies exactly on the edge, so it gives 0. (600, 800) has length 1000 and
    // gives 500; the height of 50 must not count, or the result would be a little above 500.
    EXPECT_FLOAT_EQ(BtlField::distanceBeyondEdge(Vector3(300.0f, 0.0f, 400.0f)), 0.0f);
    EXPECT_FLOAT_EQ(BtlField::distanceBeyondEdge(Vector3(600.0f, 50.0f, 800.0f)), 500.0f);
}

TEST(BtlFieldTablesTest, EachStageHidesItsPartsAndTheSunflowersOnlyUntilTheirEvent) {
    // The hidden sunflowers depend on event flags that outlive a single test, so the flags are
    // cleared before the table is checked and again at the end.
    UserDataEvent::reset();
    // One stage with the total number of patterns and three patterns that tell neighbouring stages
    // apart. Stage 8 has 28 park parts, two common parts, the sunflowers and the net, which makes
    // 32. Stage 9 drops commonparts-02 for 31, and stage 10 drops both common parts for 30.
    struct Case {
        int32_t stage;
        size_t count;
        bool common2, common3, sunflower;
    };
    // The park stages hide their 28 park parts besides the common parts, the sunflowers and the net.
    const Case cases[] = {{8, 32, true, true, true},    {9, 31, false, true, true},  {10, 30, false, false, true},
                          {11, 32, true, true, true},   {14, 4, true, true, true},   {15, 3, false, true, true},
                          {16, 2, false, false, true},  {20, 4, true, true, false},  {21, 3, false, true, false},
                          {22, 2, false, false, false}, {0, 1, false, false, false}, {5, 0, false, false, false}};
    for (const Case& c : cases) {
        // A new list per stage keeps the counts independent of whether the call appends to its
        // argument or replaces it.
        std::vector<const char*> patterns;
        BtlField::collectHiddenPatterns(c.stage, patterns);
        EXPECT_EQ(patterns.size(), c.count) << c.stage;
        EXPECT_EQ(holds(patterns, "commonparts-02"), c.common2) << c.stage;
        EXPECT_EQ(holds(patterns, "commonparts-03"), c.common3) << c.stage;
        EXPECT_EQ(holds(patterns, "sunflower-01"), c.sunflower) << c.stage;
    }
    std::vector<const char*> patterns;
    BtlField::collectHiddenPatterns(8, patterns);
    EXPECT_TRUE(holds(patterns, "park-01a"));
    EXPECT_TRUE(holds(patterns, "park-01zzz"));
    // Marks event 95 as done. That takes away the sunflower pattern for the same stage 8, while
    // the net, which does not depend on the event, stays in the list.
    UserDataEvent::setExecuted(95, true, 0);
    // Emptied before the second call, so that a sunflower pattern left over from the first one
    // cannot be mistaken for a new one.
    patterns.clear();
    BtlField::collectHiddenPatterns(8, patterns);
    EXPECT_FALSE(holds(patterns, "sunflower-01"));
    EXPECT_TRUE(holds(patterns, "S74-L-GROUND-net"));
    UserDataEvent::reset();
}

TEST(BtlFieldSettingsTest, TheSettingsFileGivesCentimetresRadiansAndAtMostEightPointLights) {
    // Leaves out several attributes on purpose: the fog has no end, the hdr element no glow rate,
    // and one light has neither type nor rot. The checks below show which defaults fill the gaps.
    std::string xml = "<field><terrain offset=\"1,2,3\" rotateY=\"90\"/><fog start=\"5\"/>"
                      "<hdr threshold=\"0.25\"/><light ambient=\"0.5,0.5,0.5,1\">"
                      "<param type=\"PARALLEL\" color=\"1,0,0,1\" rot=\"90,0,0\"/>"
                      "<param dir=\"0,0,1\"/>"
                      "<param type=\"SPOT\" pos=\"1,1,1\"/>";
    // Nine point lights are one more than the parser keeps. Their x positions run from 0 to 8, so
    // a light's index can be read back from its position.
    for (int32_t i = 0; i < 9; ++i)
        xml += "<param type=\"POINT\" pos=\"" + std::to_string(i) + ",0,0\" range=\"2\" att0=\"1\" att2=\"0.1\" name=\"lamp\"/>";
    xml += "</light></field>";
    BtlFieldSettings settings;
    ASSERT_TRUE(settings.parse(xml.data(), xml.size()));
    // Lengths in the file are metres and are kept in centimetres, so the offset's y of 2 becomes
    // 200. Angles for the terrain go from degrees to radians.
    EXPECT_FLOAT_EQ(settings.terrainOffset.getY(), 200.0f);
    EXPECT_NEAR(settings.terrainRotation, 3.14159265f / 2.0f, 1e-6f);
    EXPECT_TRUE(settings.hasFog);
    EXPECT_FLOAT_EQ(settings.fogStart, 500.0f);
    // The file gives no end, so this is the default, already in centimetres. The start, given as
    // 5, was scaled to 500.
    EXPECT_FLOAT_EQ(settings.fogEnd, 3000.0f);
    EXPECT_FLOAT_EQ(settings.hdrThreshold, 0.25f);
    EXPECT_FLOAT_EQ(settings.glowAddRate, 1.0f);
    // Two, because a param without a type counts as a parallel light.
    ASSERT_EQ(settings.parallelLights.size(), 2u);
    // The forward axis turned 90 degrees about x points down.
    EXPECT_NEAR(settings.parallelLights[0].direction.getY(), -1.0f, 1e-6f);
    EXPECT_NEAR(settings.parallelLights[0].direction.getZ(), 0.0f, 1e-6f);
    // Without rot the light keeps its direction and the default angles.
    EXPECT_FLOAT_EQ(settings.parallelLights[1].direction.getZ(), 1.0f);
    EXPECT_FLOAT_EQ(settings.parallelLights[1].rotation.getX(), 30.0f);
    EXPECT_EQ(settings.spotLightsRead, 1);
    // The ninth light is dropped without making the parse fail.
    ASSERT_EQ(settings.pointLights.size(), 8u);
    const BtlFieldSettings::PointLight& lamp = settings.pointLights[1];
    EXPECT_FLOAT_EQ(lamp.position.getX(), 100.0f);
    // The range of 2 metres is 200 centimetres, and its square is what is stored: 200 * 200 =
    // 40000.
    EXPECT_FLOAT_EQ(lamp.rangeSquared, 40000.0f);
    // The small term is the float epsilon, added to att2 so that the division for k has a non-zero
    // divisor even when att2 is 0.
    const float a2 = 0.1f + 1.1920929e-7f;
    // With att2 = 0.1 this is about 0.9 / 4000 = 0.000225. A falloff of the form 1 / (1 + k * d *
    // d) then drops to att2 at the range: 0.000225 * 40000 = 9, and 1 / (1 + 9) = 0.1.
    EXPECT_FLOAT_EQ(lamp.k, (1.0f - a2) / (40000.0f * a2));

    // Text that does not parse leaves the defaults.
    const char broken[] = "<field><terrain offset=\"1,2,3\"";
    // Takes one off the array size to leave out the terminating zero. The settings object is the
    // one filled above, so these checks also show that a failed parse wipes earlier values: the
    // offset's y goes from 200 back to 0 and the eight lights are gone.
    EXPECT_FALSE(settings.parse(broken, sizeof broken - 1));
    EXPECT_FALSE(settings.read);
    EXPECT_FLOAT_EQ(settings.terrainOffset.getY(), 0.0f);
    EXPECT_TRUE(settings.pointLights.empty());
}

// The sky effects of a map as the stage starts and stops them.
struct CountedSkyEffects final : btlstage::SkyEffects {
    // Static, because the stage holds the objects made by the factory and a test has no pointer to
    // them. The counts therefore cover all instances and must be zeroed before use.
    static inline int32_t starts = 0;
    static inline int32_t stops = 0;
    void start(EffectManager*) override { ++starts; }
    void stop(EffectManager*) override { ++stops; }
};

// Maps 339 and 344 have names (and sky effects); the others none.
const char* namedMaps(int32_t mapNo) { return mapNo == 339 ? "fm339" : mapNo == 344 ? "fm344" : nullptr; }
// Ignores the map number and gives effects for any map, so it is left to the stage not to start
// them for a map without a name.
std::unique_ptr<btlstage::SkyEffects> countedSkyEffects(int32_t) { return std::make_unique<CountedSkyEffects>(); }

// Gives each test a battle to build stages from, and undoes the process-wide hooks and light list
// that the tests change.
class BtlFieldTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
    }
    // The hooks and the dynamic point lights are global and would carry over into the next test,
    // so they are cleared before the base class takes the battle down.
    void TearDown() override {
        btlstage::install(nullptr, nullptr);
        ambrix::getDynamicPointLights().clear();
        BattleTest::TearDown();
    }
    // Must run before a stage is constructed, since the stage looks up its map's name and sky
    // effects while it is being made.
    void installNamedMaps() {
        btlstage::install(&namedMaps, &countedSkyEffects);
        CountedSkyEffects::starts = 0;
        CountedSkyEffects::stops = 0;
    }
};

// The stage's field reads its containers through the resource loader, which outlives it.
struct ResourceLoaderScope {
    // Declare this before any BtlField in a test: locals are destroyed in reverse order, so the
    // stage then gives its resources back while the loader still runs. Tests assert started first,
    // because a constructor cannot report the failure itself.
    ResourceLoaderScope() { started = ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64); }
    ~ResourceLoaderScope() { ambrix::terminateResourceLoader(); }
    bool started = false;
};

// Polls a deferred stage until its files have settled and its set-up ran.
bool waitUntilLoaded(BtlField& field) {
    // Calling isLoaded is what moves the stage on to its set-up once the files are there, so it
    // has to be called repeatedly. The limit turns a stage that does not finish into a failed test
    // instead of an endless loop.
    for (int polls = 0; polls < 500; ++polls) {
        if (field.isLoaded())
            return true;
        ambrix::waitLoadChannel(ambrix::kFieldLoadChannel);
    }
    return false;
}

TEST_F(BtlFieldTest, ANamedStageHidesItsFieldObjectsAndTheOpenFieldDrawsNearer) {
    ResourceLoaderScope loader;
    ASSERT_TRUE(loader.started);
    installNamedMaps();
    UserDataEvent::reset();
    ambrix::RenderManager render;
    // The stage's map places a bench, sunflowers and a house; the set-up hides the first two.
    std::vector<nerithfieldscene::PlacedKind> kinds(3);
    // The object names contain a hidden pattern instead of being equal to one: the park part
    // stands in the middle here and the sunflower at the start of the next name. Matching must
    // therefore look inside the name.
    kinds[0].name = "obj-park-01q-bench";
    kinds[1].name = "sunflower-01_b";
    kinds[2].name = "house-01";
    for (nerithfieldscene::PlacedKind& kind : kinds)
        kind.instances.resize(1);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(nerithfieldscene::buildSceneContainer(
        {{ambrix::AXField::kPlacementSection, nerithfieldscene::buildPlacementSection(kinds)}}, 15, packed));
    // The container has to be in place before the stage is constructed, because a deferred stage
    // asks for its files at that moment.
    writeFile("Data/x64/" + nerithfieldscene::mainContainerPath("fm344"), packed);
    BtlField field(viewOf(battle), &render, 8, 0, false, true);
    // Stage 8 uses map 344, which the installed hook calls fm344. The name is known before
    // anything has loaded.
    EXPECT_EQ(field.getName(), "fm344");
    ASSERT_TRUE(waitUntilLoaded(field));
    auto placed = [&](const char* name) -> ambrix::AXFieldObject& {
        std::vector<ambrix::AXFieldObject*> found;
        field.getField()->findObjects(name, found);
        EXPECT_EQ(found.size(), 1u) << name;
        static ambrix::AXFieldObject none;
        return found.empty() ? none : *found[0];
    };
    EXPECT_FALSE(placed("obj-park-01q-bench").isDrawEnabled());
    EXPECT_FALSE(placed("sunflower-01_b").isDrawEnabled());
    EXPECT_TRUE(placed("house-01").isDrawEnabled());
    // Counts placed objects, not patterns: stage 8 has 32 patterns, but just two of the three
    // objects here match.
    EXPECT_EQ(field.getHiddenObjectCount(), 2);
    EXPECT_FLOAT_EQ(render.getDistanceLimit(), BtlField::kNearDistanceLimit);
    // The stage's tint reaches the framework field.
    field.dim();
    EXPECT_FLOAT_EQ(field.getField()->getColor()[0], BtlField::kDimShade);

    // A stage of an unnamed map keeps the render manager's default limit and has no sky effects.
    ambrix::RenderManager other;
    // Stage 0 uses map 336, for which the hook returns no name.
    BtlField plain(viewOf(battle), &other, 0, 0, false, false);
    EXPECT_TRUE(plain.getName().empty());
    EXPECT_FLOAT_EQ(other.getDistanceLimit(), ambrix::RenderManager::kDefaultDistanceLimit);
    EXPECT_EQ(CountedSkyEffects::starts, 1) << "only the named stage started its map's sky effects";
}

TEST_F(BtlFieldTest, TheSkyTakesItsPresetFromTheMapsEnvironmentAndTheStageColourScalesItsLight) {
    installNamedMaps();
    // Preset [weather][time] lights its key light with red w * 10 + t + 1.
    auto table = std::make_unique<nerithenv::EnvironmentPresetSet>();
    // Gives every preset its own red value, so that a wrong weather or time index shows as a wrong
    // number instead of passing by chance.
    for (int32_t w = 0; w < 5; ++w)
        for (int32_t t = 0; t < 4; ++t) {
            ambrix::EnvDataParallelLight& key = table->presets[w][t].parallelLights[0];
            key.color[0] = float(w * 10 + t + 1);
            key.color[1] = 2.0f;
            key.color[2] = 4.0f;
            // The sky's sun and the sky plane's glow, the other two triples the colour scales.
            table->presets[w][t].skyLight.color[0] = float(w * 10 + t) + 0.5f;
            table->presets[w][t].skyPlane.glowColor[2] = 8.0f;
        }
    std::vector<uint8_t> container;
    ASSERT_TRUE(nerithenv::writeEnvironmentContainer(*table, container));
    writeFile("Data/x64/" + nerithenv::environmentContainerPath("fm339"), container);
    // The environment comes with the map the stage's framework field loads, not on its own.
    ResourceLoaderScope loader;
    ASSERT_TRUE(loader.started);
    ambrix::RenderManager render;
    {
        // Stage 3 uses map 339. The environment container is already on disk at this point but the
        // map's main container is not, so the absence of an environment comes from the map not
        // loading.
        BtlField alone(viewOf(battle), &render, 3, 12, false, false);
        EXPECT_FALSE(alone.hasEnvironment()) << "a map without its main container has no environment";
    }
    // The stage above may have started effects of its own; zeroing the count makes the later check
    // cover the next stage alone.
    CountedSkyEffects::starts = 0;
    std::vector<uint8_t> packed;
    // An empty list of sections is enough. The main container only has to exist for the field to
    // load and bring its environment along.
    ASSERT_TRUE(nerithfieldscene::buildSceneContainer({}, 15, packed));
    writeFile("Data/x64/" + nerithfieldscene::mainContainerPath("fm339"), packed);
    {
        // Sky 12: evening (time 2) in light rain (weather 2).
        BtlField field(viewOf(battle), &render, 3, 12, false, false);
        ASSERT_TRUE(field.hasEnvironment());
        EXPECT_EQ(render.getEnvironmentResource(), field.getField()->getEnvironment())
            << "the stage's environment is its framework field's";
        ASSERT_NE(render.getEnvironment(), nullptr);
        // Weather 2 and time 2 select the preset with 2 * 10 + 2 + 1 = 23.
        EXPECT_FLOAT_EQ(render.getEnvironment()->parallelLights[0].color[0], 23.0f);
        Vector3 base;
        // The stage keeps the unscaled colours it later multiplies: index 0 is the key light, 1
        // the sky's sun (22 + 0.5) and 2 the sky plane's glow.
        ASSERT_TRUE(BattleProbe::lightBase(field, 0, base));
        EXPECT_FLOAT_EQ(base.getX(), 23.0f);
        ASSERT_TRUE(BattleProbe::lightBase(field, 1, base));
        EXPECT_FLOAT_EQ(base.getX(), 22.5f);
        ASSERT_TRUE(BattleProbe::lightBase(field, 2, base));
        EXPECT_FLOAT_EQ(base.getZ(), 8.0f);
        EXPECT_EQ(CountedSkyEffects::starts, 1);
        EXPECT_GE(field.getRainHandle(0, 0), 0) << "light rain runs the rain grid";

        // Half grey with a negative blue: the key light scales by component, negatives as 0.
        field.setColour(Vector4(0.5f, 0.25f, -1.0f, 1.0f));
        // Red is 23 * 0.5 = 11.5 and green 2 * 0.25 = 0.5. The negative blue counts as 0, which
        // also puts out the glow's blue. The sun's red becomes 22.5 * 0.5 = 11.25.
        EXPECT_FLOAT_EQ(render.getEnvironment()->parallelLights[0].color[0], 11.5f);
        EXPECT_FLOAT_EQ(render.getEnvironment()->parallelLights[0].color[1], 0.5f);
        EXPECT_FLOAT_EQ(render.getEnvironment()->parallelLights[0].color[2], 0.0f);
        EXPECT_FLOAT_EQ(render.getEnvironment()->skyLight.color[0], 11.25f);
        EXPECT_FLOAT_EQ(render.getEnvironment()->skyPlane.glowColor[2], 0.0f);
        // White must bring back the exact preset colours, including blues that had just become 0.
        // That works only because scaling starts from the kept base colours and not from the
        // current ones.
        field.setColour(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_FLOAT_EQ(render.getEnvironment()->parallelLights[0].color[0], 23.0f);
        EXPECT_FLOAT_EQ(render.getEnvironment()->skyLight.color[0], 22.5f);
        EXPECT_FLOAT_EQ(render.getEnvironment()->skyPlane.glowColor[2], 8.0f);
    }
    // The render manager keeps nothing of a stage that is gone.
    EXPECT_EQ(render.getEnvironmentResource(), nullptr);
    EXPECT_EQ(render.getEnvironment(), nullptr);
    // A lower bound, since the stop count is not zeroed between the two stages and may include the
    // first one's.
    EXPECT_GE(CountedSkyEffects::stops, 1);
}

// The hook is a plain function pointer and cannot capture anything, so the test passes the area
// kind to it through this variable.
int32_t g_areaKind = -1;
int32_t currentAreaKindForTest() { return g_areaKind; }

TEST_F(BtlFieldTest, ABossPhaseWithWeatherAndTimeOfDaySetsTheSkyExceptUnderARoof) {
    // Made before the battle becomes a boss battle, so it keeps the sky it was given. The same
    // arguments give a different sky for the stage made afterwards.
    BtlField ordinary(viewOf(battle), nullptr, 3, 7, false, false);
    EXPECT_EQ(ordinary.getSkyId(), 7);
    // The demo boss's first phase: clear weather after school (time part 4, the evening sky).
    setBossBattle(true);
    BtlField boss(viewOf(battle), nullptr, 3, 7, false, false);
    EXPECT_EQ(boss.getSkyId(), 10) << "no field: no current area";
    // Area kinds 3 to 11 (indoors and dungeons) take the clear morning; the others the phase's sky.
    btlstage::install(nullptr, nullptr, &currentAreaKindForTest);
    // The rows sit on both sides of each limit: 2 and 3 at the lower end, 11 and 12 at the upper.
    // Sky 0 is the clear morning, sky 10 the boss phase's.
    const std::pair<int32_t, int32_t> rows[] = {{0, 10}, {2, 10}, {3, 0}, {7, 0}, {11, 0}, {12, 10}};
    for (const auto& [area, sky] : rows) {
        g_areaKind = area;
        // The sky is settled during construction, so each area kind needs a new stage made after
        // the variable is set.
        BtlField stage(viewOf(battle), nullptr, 3, 7, false, false);
        EXPECT_EQ(stage.getSkyId(), sky) << "area kind " << area;
    }
    g_areaKind = -1;
}

TEST_F(BtlFieldTest, ApplyingTheEnvironmentClearsItsShadowWordAndTheSettingsPlaceTheTerrainAndTheGlow) {
    ambrix::RenderManager render;
    ambrix::EnvData block;
    // Starts from a value other than 0, so that the clearing done by the stage can be seen.
    block.trueHDR.aperture = 5.0f;
    render.setEnvironment(&block);
    // Taken before the stage exists, since its constructor is what applies the environment again.
    const int32_t applies = render.getEnvironmentApplyCount();
    // An unnamed map has no environment table of its own: the block in force is the one changed.
    BtlField field(viewOf(battle), &render, 3, 0, false, false);
    EXPECT_FLOAT_EQ(block.trueHDR.aperture, 0.0f) << "word 30 of the environment";
    EXPECT_GT(render.getEnvironmentApplyCount(), applies);
    const std::string xml = "<field><terrain offset=\"1,0,-2\" rotateY=\"180\"/>"
                            "<hdr threshold=\"0.25\" glow_add_rate=\"3\"/></field>";
    ASSERT_TRUE(field.applySettingsText(xml.data(), xml.size()));
    // The z offset of -2 metres arrives as -200 centimetres in the framework field, and the stage
    // keeps the same offset itself, as the x of 100 shows.
    EXPECT_FLOAT_EQ(field.getField()->getOffset().getZ(), -200.0f);
    EXPECT_NEAR(field.getField()->getRotationY(), 3.14159265f, 1e-5f);
    EXPECT_FLOAT_EQ(field.getTerrainOffset().getX(), 100.0f);
    const PostEffectGlow* glow =
        battle->getPostEffectManager() != nullptr ? battle->getPostEffectManager()->getGlow() : nullptr;
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->getHdrThreshold(), 0.25f);
    EXPECT_FLOAT_EQ(glow->getGlowAddRate(), 3.0f);
    // The block is a local declared after the render manager and so is destroyed first. Taking it
    // out here keeps the manager from holding a pointer to a block that is gone.
    render.setEnvironment(nullptr);
}

TEST_F(BtlFieldTest, TheFieldsDayOrNightLightsFollowTheSkysTimeOfDay) {
    ambrix::AXResourceLight resource;
    ambrix::AXFieldLight day;
    day.timeFilter = 1; // day only
    day.light.position = Vector4(100.0f, 0.0f, 0.0f, 1.0f);
    ambrix::AXFieldLight night;
    night.timeFilter = 2; // night only
    night.light.position = Vector4(-100.0f, 0.0f, 0.0f, 1.0f);
    // One day light and two night lights, so the number of lights alone tells which set was taken:
    // 1 for day, 2 for night and 0 for neither.
    resource.lights = {day, night, night};
    ambrix::RenderManager render;
    struct Case {
        int32_t skyId;
        size_t lights;
    };
    // Morning and day take set 0, evening and night set 1; no sky adds none.
    const Case cases[] = {{0, 1}, {7, 1}, {12, 2}, {19, 2}, {-1, 0}};
    for (const Case& c : cases) {
        BtlField field(viewOf(battle), &render, 3, c.skyId, false, true);
        // Has to come before isLoaded. The stage is deferred, so its set-up, which reads the light
        // resource, runs inside that call.
        field.getField()->setLightResource(&resource);
        // Five old entries show that the set-up replaces the list instead of adding to it: a day
        // sky must leave 1 light, not 6.
        ambrix::getDynamicPointLights().assign(5, ambrix::AXPointLight());
        ASSERT_TRUE(field.isLoaded());
        EXPECT_EQ(ambrix::getDynamicPointLights().size(), c.lights) << c.skyId;
    }
    // Without the resource the lights are cleared.
    ambrix::getDynamicPointLights().assign(5, ambrix::AXPointLight());
    // This stage is not deferred, so its set-up has already run when the constructor returns and
    // no isLoaded call is needed.
    BtlField bare(viewOf(battle), &render, 3, 0, false, false);
    EXPECT_TRUE(ambrix::getDynamicPointLights().empty());
}

// A stage without lights for its time empties the graphics point-light list the field left.
TEST_F(BtlFieldTest, AStageWithoutLightsForItsTimeEmptiesTheListedLights) {
    // The light list belongs to the render resources, which need a real graphics device, so this
    // test creates one for itself.
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    ASSERT_TRUE(ambrix::initRenderResources(device));
    ambrix::AXResourceLight resource;
    resource.lights.resize(1);
    ambrix::RenderManager render;
    // No resource, and a resource without a sky (no time of day).
    for (const bool withResource : {false, true}) {
        // Lists one light first; without it a count of 0 would prove nothing about the stage.
        ASSERT_TRUE(ambrix::beginLightList());
        ambrix::addPointLight(Vector3(7.0f), 5.0f, Vector3(1.0f), 0.0f, 1.0f);
        ambrix::endLightList();
        // Gives each round a single reason to have no lights: sky 0 without a resource, then a
        // resource with no sky.
        BtlField field(viewOf(battle), &render, 3, withResource ? -1 : 0, false, true);
        field.getField()->setLightResource(withResource ? &resource : nullptr);
        ASSERT_TRUE(field.isLoaded());
        EXPECT_EQ(ambrix::getListedLightCount(), 0) << "with resource " << withResource;
        // The resource is a local of this test, so the field lets go of it before being destroyed.
        field.getField()->setLightResource(nullptr);
    }
    // The render resources were made from the device and go first, then the device. Clearing the
    // global pointer last keeps later code from picking up the released device.
    ambrix::releaseRenderResources();
    device->release();
    vxgl::setGraphicsDevice(nullptr);
}

TEST_F(BtlFieldTest, TheSettingsLightTheStageThroughTheRenderManagersLightSet) {
    ambrix::RenderManager render;
    BtlField field(viewOf(battle), &render, 3, 0, true, false);
    // The first param has no type and counts as parallel; the point light has no name, which the
    // light set reports as "none".
    const std::string xml = "<field><light ambient=\"0.5,0.5,0.5,1\"><param rot=\"0,90,0\"/>"
                            "<param type=\"POINT\" range=\"1\"/></light></field>";
    ASSERT_TRUE(field.applySettingsText(xml.data(), xml.size()));
    const ambrix::AXLightSet& lights = render.getLightSet();
    EXPECT_EQ(lights.getAmbientCount(), 1);
    EXPECT_EQ(lights.getDirectionalCount(), 1);
    EXPECT_EQ(lights.getPointCount(), 1);
    EXPECT_FLOAT_EQ(lights.getAmbient()[0], 0.5f);
    // Turned 90 degrees about y, the forward axis points along x.
    EXPECT_NEAR(lights.getDirectional(0).direction[0], 1.0f, 1e-6f);
    // The light set keeps the rotation in degrees as written in the file, next to the direction
    // worked out from it.
    EXPECT_FLOAT_EQ(lights.getRotation(0)[1], 90.0f);
    EXPECT_EQ(lights.getPointInfo(0).name, "none");
}

TEST_F(BtlFieldTest, TheSettingsFogIsScatteringRecordZeroWhichTheStageColourRebuildsFromTheSettings) {
    ambrix::RenderManager render;
    BtlField field(viewOf(battle), &render, 3, 0, true, false);
    EXPECT_EQ(render.getParallelLight(0), nullptr) << "no settings, no record";
    const std::string xml = "<field><fog start=\"2\" end=\"40\" ambient=\"0.5\" mieG=\"0.75\" "
                            "mieRGB=\"0.8,0.4,0.2,1\" rayleighRGB=\"0.2,0.6,1,0.5\"/></field>";
    ASSERT_TRUE(field.applySettingsText(xml.data(), xml.size()));
    const ambrix::ScatteringParam* record = render.getParallelLight(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, ambrix::ScatteringParam::kKindScattering);
    // Fog distances are scaled from metres to centimetres, 2 to 200 and 40 to 4000, while ambient
    // and mieG are taken over unchanged. The file gives no Rayleigh power, so the 10 below is its
    // default.
    EXPECT_FLOAT_EQ(record->start, 200.0f);
    EXPECT_FLOAT_EQ(record->end, 4000.0f);
    EXPECT_FLOAT_EQ(record->ambient, 0.5f);
    EXPECT_FLOAT_EQ(record->mieG, 0.75f);
    EXPECT_FLOAT_EQ(record->rayleighPow, 10.0f);
    EXPECT_FLOAT_EQ(record->mieRGB[0], 0.8f);

    // A stage colour and the factor expected on the record's colours.
    struct Case {
        Vector4 colour;
        float scale;
    };
    // Both colours follow the stage colour's red (a negative red as 0); the other components
    // leave them alone, and each change starts again from the settings' colours.
    const Case cases[] = {{Vector4(0.5f, 2.0f, 2.0f, 1.0f), 0.5f},
                          {Vector4(0.5f, 1.0f, 1.0f, 1.0f), 0.5f},
                          {Vector4(-1.0f, 1.0f, 1.0f, 1.0f), 0.0f},
                          {Vector4(1.0f, 0.0f, 0.0f, 1.0f), 1.0f}};
    // The order of the cases matters. The second repeats a red of 0.5 and must again give 0.8 *
    // 0.5 = 0.4, not 0.2. The third brings the colours to 0, and the fourth can restore them only
    // from the settings.
    for (const Case& c : cases) {
        field.setColour(c.colour);
        // Fetched again after each change, because the stage rebuilds the record and the earlier
        // pointer need not be the current one.
        record = render.getParallelLight(0);
        ASSERT_NE(record, nullptr);
        EXPECT_FLOAT_EQ(record->mieRGB[0], 0.8f * c.scale) << c.colour[0];
        EXPECT_FLOAT_EQ(record->mieRGB[2], 0.2f * c.scale) << c.colour[0];
        EXPECT_FLOAT_EQ(record->rayleighRGB[1], 0.6f * c.scale) << c.colour[0];
        EXPECT_FLOAT_EQ(record->rayleighRGB[3], 0.5f) << "the fourth component stays";
        EXPECT_FLOAT_EQ(record->start, 200.0f);
    }
}

TEST_F(BtlFieldTest, ThePatternMapTakesTheSettingsScrollAndAreaOnlyWhenTheFieldHasOne) {
    const std::string xml = "<field><pattern_map speed_u=\"0.5\" area_width=\"2\"/></field>";
    BtlField bare(viewOf(battle), nullptr, 3, 0, true, false);
    ASSERT_TRUE(bare.applySettingsText(xml.data(), xml.size()));
    // Applying the settings still succeeds on a field without a pattern map; its values just stay
    // at 0.
    EXPECT_FLOAT_EQ(bare.getField()->getPatternMap().getScrollSpeedU(), 0.0f);
    EXPECT_FLOAT_EQ(bare.getField()->getPatternMap().getAreaWidth(), 0.0f);

    BtlField patterned(viewOf(battle), nullptr, 3, 0, true, false);
    ambrix::AXFieldPatternMap& pattern = patterned.getField()->getPatternMap();
    // Setting a source, even with null arguments, is what makes the field count as having a
    // pattern map. It must happen before the settings are applied, or they would be passed over.
    pattern.setSource(nullptr, nullptr);
    ASSERT_TRUE(patterned.applySettingsText(xml.data(), xml.size()));
    EXPECT_FLOAT_EQ(pattern.getScrollSpeedU(), 0.5f);
    EXPECT_FLOAT_EQ(pattern.getScrollSpeedV(), 0.0333f) << "the default";
    // The width is a length and goes from 2 metres to 200 centimetres, while the scroll speed is
    // used as written. The height is not in the file and takes its default.
    EXPECT_FLOAT_EQ(pattern.getAreaWidth(), 200.0f);
    EXPECT_FLOAT_EQ(pattern.getAreaHeight(), 5000.0f);
}

TEST_F(BtlFieldTest, ColourMovesRunByTimeAndAtOnceWithoutIt) {
    BtlField field(viewOf(battle), nullptr, 3, 0, true, false);
    // Called without a time, so the colour jumps to its target at once and no move is left
    // running.
    field.dim();
    EXPECT_FLOAT_EQ(field.getColor()[0], 0.7f);
    EXPECT_FALSE(field.isColourMoving());
    field.undim(1.0f);
    EXPECT_TRUE(field.isColourMoving());
    field.update(0.5f);
    EXPECT_GT(field.getColor()[0], 0.7f);
    EXPECT_LT(field.getColor()[0], 1.0f);
    // Together with the step above this makes 2.5 seconds for a move of one second, so the colour
    // must stop at its target and not run past it.
    for (int32_t i = 0; i < 4; ++i)
        field.update(0.5f);
    EXPECT_FLOAT_EQ(field.getColor()[0], 1.0f);
    EXPECT_FALSE(field.isColourMoving());
    // Stopped halfway, the colour stays where it was.
    field.moveColour(Vector4(1.0f, 1.0f, 1.0f, 0.0f), 2.0f, 0);
    // One second into a move of two, so the alpha is somewhere between its ends when the move is
    // stopped.
    field.update(1.0f);
    field.stopColourMove();
    // Compared with itself after another update, which avoids assuming how the alpha runs between
    // its ends.
    const float alpha = field.getColor()[3];
    field.update(1.0f);
    EXPECT_FLOAT_EQ(field.getColor()[3], alpha);
}

TEST_F(BtlFieldTest, FieldEffectsTheExtraEffectAndTheStageObject) {
    BtlField field(viewOf(battle), nullptr, 3, 0, true, false);
    EXPECT_FALSE(field.isFieldEffectRunning());
    field.startFieldEffect(BtlField::kHighFieldEffect);
    EXPECT_EQ(field.getFieldEffectId(), BtlField::kHighFieldEffect);
    field.stopFieldEffect();
    EXPECT_EQ(field.getFieldEffectId(), -1);
    // The extra effect plays only in object mode.
    field.setExtraEffect(true);
    EXPECT_EQ(field.getExtraEffect(), -1);
    field.setObjectMode(true);
    EXPECT_TRUE(field.isObjectMode());
    // The effect was asked for before object mode was on and no second request is made, so the
    // stage must remember the wish and start it when the mode changes.
    EXPECT_GE(field.getExtraEffect(), 0);
    field.setObjectMode(false);
    EXPECT_EQ(field.getExtraEffect(), -1);
    EXPECT_FLOAT_EQ(field.getFieldColour()[3], 1.0f);
    // Taking the stage object away over a second fades the field back in.
    field.showStageObject(0, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f), 1.0f);
    // The field's alpha falls to 0 at once and then rises with the updates, reaching 1 after the
    // one second given.
    EXPECT_FLOAT_EQ(field.getFieldColour()[3], 0.0f);
    field.update(0.5f);
    EXPECT_GT(field.getFieldColour()[3], 0.0f);
    for (int32_t i = 0; i < 3; ++i)
        field.update(0.5f);
    EXPECT_FLOAT_EQ(field.getFieldColour()[3], 1.0f);
}

TEST_F(BtlFieldTest, EveryRestartMovesTheStageOnByTheWholeChainCount) {
    setBossBattle(true);
    battle->changeStage(8);
    ASSERT_NE(battle->getField(), nullptr);
    // Phase 1 adds 1, phase 2 adds 2 more: the count is added as it stands at each restart.
    battle->advanceChain();
    battle->restartBattle();
    EXPECT_EQ(battle->getField()->getStageId(), 9);
    battle->advanceChain();
    battle->restartBattle();
    // Stage 9 plus a chain count of 2 gives 11. Adding one per restart would give 10.
    EXPECT_EQ(battle->getField()->getStageId(), 11);
    // The parts hidden are those of the new stage number.
    EXPECT_EQ(battle->getField()->getHiddenPatterns().size(), 32u);
}

TEST_F(BtlFieldTest, ADeferredStageIsReadyOnlyOnceItHasLoaded) {
    BtlField field(viewOf(battle), nullptr, 20, -1, true, true);
    EXPECT_FALSE(field.isReady());
    // Until the set-up has run, updates are ignored and not counted, so the stage is not moved
    // while it is still incomplete.
    field.update(1.0f);
    EXPECT_EQ(field.getUpdateCount(), 0);
    // This call carries out the set-up, which is why isReady changes from false to true around it.
    // The map has no name here, so there are no files to wait for.
    EXPECT_TRUE(field.isLoaded());
    EXPECT_TRUE(field.isReady());
    EXPECT_EQ(field.getHiddenPatterns().size(), 4u);
    field.update(1.0f);
    EXPECT_EQ(field.getUpdateCount(), 1);
}

// A deferred stage asks the resource loader for its stage and object files when it is made, and
// its field then loads from those entries.
TEST_F(BtlFieldTest, ADeferredStageQueuesItsFilesWithTheResourceLoader) {
    ResourceLoaderScope loader;
    ASSERT_TRUE(loader.started);
    installNamedMaps();
    std::vector<nerithfieldscene::PlacedKind> kinds(1);
    kinds[0].name = "house-01";
    kinds[0].instances.resize(1);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(nerithfieldscene::buildSceneContainer(
        {{ambrix::AXField::kPlacementSection, nerithfieldscene::buildPlacementSection(kinds)}}, 15, packed));
    writeFile("Data/x64/" + nerithfieldscene::mainContainerPath("fm344"), packed);
    ambrix::RenderManager render;
    {
        // The inner block ends the stage's life before the last check, which looks for entries it
        // might have left behind.
        BtlField field(viewOf(battle), &render, 8, 0, false, true);
        for (const char* file : {"fm344.ambrix.gz", "fm344_Obj.ambrix.gz"}) {
            ambrix::AXResourceHandle* entry = ambrix::findResource(file);
            ASSERT_NE(entry, nullptr) << file << " is asked for before the set-up";
            EXPECT_EQ(entry->getChannel(), ambrix::kFieldLoadChannel) << file;
            // findResource hands out a reference of its own. Without this release the entry would
            // outlive the stage and the check after the block would still find it.
            entry->release();
        }
        // Only the main container was written. The object file is asked for as well, but its
        // absence does not keep the stage from finishing.
        ASSERT_TRUE(waitUntilLoaded(field));
        std::vector<ambrix::AXFieldObject*> found;
        field.getField()->findObjects("house-01", found);
        EXPECT_EQ(found.size(), 1u) << "the field was read from the queued container";
    }
    EXPECT_EQ(ambrix::findResource("fm344_Obj.ambrix.gz"), nullptr) << "the stage gave its entries back";
}

TEST_F(BtlFieldTest, TheCameraHandsItsControllersTheCharactersAndTheStage) {
    BtlCamera& camera = *battle->getCamera();
    // The battle's stage is the camera's stage; a controller made before it keeps none until its
    // kind is set again.
    battle->changeStage(4);
    EXPECT_EQ(camera.getStage(), battle->getField());
    camera.setControllerType(CAMERA_C_PRESET);
    auto* preset = dynamic_cast<CameraCPreset*>(camera.getController());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getBattleCharacters(), &camera);
    // The controller receives the stage as an integer holding its address, hence the cast for the
    // comparison.
    EXPECT_EQ(preset->getBattleContext(), reinterpret_cast<intptr_t>(battle->getField()));
    // The same kind again keeps the controller and hands the links again.
    battle->changeStage(6);
    // Changing the stage replaced the object whose address the controller holds. Setting the same
    // kind again renews that address while keeping the controller itself.
    camera.setControllerType(CAMERA_C_PRESET);
    EXPECT_EQ(camera.getController(), preset);
    EXPECT_EQ(preset->getBattleContext(), reinterpret_cast<intptr_t>(battle->getField()));
    camera.setControllerType(CAMERA_C_BATTLE_PLAYER);
    auto* player = dynamic_cast<CameraCBattlePlayer*>(camera.getController());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getBattleCharacters(), &camera);
    camera.setControllerType(CAMERA_C_BATTLE_PLAYER2);
    // The second player controller is checked through the preset type, so the cast succeeds only
    // if it is one or derives from it.
    auto* second = dynamic_cast<CameraCPreset*>(camera.getController());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getBattleCharacters(), &camera);

    // The characters as the controllers see them: the actor, its target and a selection.
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(10);
    CameraFramedChara framed;
    // Characters exist by now, but none is acting, and that is what makes the call fail.
    EXPECT_FALSE(camera.getCurrentChara(framed));
    charas().setActor(member);
    charas().setTarget(monster);
    ASSERT_TRUE(camera.getCurrentChara(framed));
    EXPECT_EQ(framed.side, BTL_SIDE_PARTY);
    // The current character is the actor and the active one its target, so the two calls give
    // opposite sides here.
    ASSERT_TRUE(camera.getActiveChara(framed));
    EXPECT_EQ(framed.side, BTL_SIDE_MONSTER);
    std::vector<CameraFramedChara> monsters;
    camera.selectCharas(BtlCharaMgr::kSelectMonsters, monsters);
    ASSERT_EQ(monsters.size(), 1u);
    EXPECT_FLOAT_EQ(monsters[0].position.getX(), monster->getModelPosition().getX());

    // The fit takes the model's yaw as it stands now (not the home rotation) and the focus offset.
    monster->setHomeRotation(Vector3(0.0f, 0.5f, 0.0f));
    // Differs from the home rotation of 0.5, so the yaw read back shows which of the two was used.
    monster->setModelRotation(Vector3(0.0f, 1.25f, 0.0f));
    monster->setFocusOffset(Vector3(0.0f, 80.0f, 20.0f));
    ASSERT_TRUE(camera.getActiveChara(framed));
    EXPECT_FLOAT_EQ(framed.yaw, 1.25f);
    EXPECT_FLOAT_EQ(framed.focusOffset.getY(), 80.0f);
    EXPECT_FLOAT_EQ(framed.focusOffset.getZ(), 20.0f);
    // An escaped character leaves the selections.
    monster->setFlag(BTL_FLAG_ESCAPED, true);
    // Emptied first, so that the monster found earlier cannot stay in the list and hide the effect
    // of the flag.
    monsters.clear();
    camera.selectCharas(BtlCharaMgr::kSelectMonsters, monsters);
    EXPECT_TRUE(monsters.empty());
    std::vector<CameraFramedChara> party;
    // The party member is still selected, which shows that the flag removes just the character
    // that carries it.
    camera.selectCharas(BtlCharaMgr::kSelectParty, party);
    EXPECT_EQ(party.size(), 1u);
}

} // namespace
