// The field's sky: presets read from the data folder, the five-second environment blend, the sky's
// object groups and point lights, the dungeon rule, the rain grid over the area grid with the real
// field effect core, and the map's placed rain effects.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../vxgl/dx11/Dx11TestSupport.h"
#include "../grid/GroundGridPathMap.h"
#include "MountedRootSupport.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/render/RenderManager.h"
#include "camera/effect/EffectManager.h"
#include "core/event/EventStateSeams.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "field/data/FMDataEffect.h"
#include "field/data/FMDataInformation.h"
#include "field/effect/FMEffectCore.h"
#include "field/sky/FMSkyIds.h"
#include "field/sky/SkyWeatherTable.h"
#include "field/grid/FMGroundGrid.h"
#include "field/sky/FMSkyManager.h"
#include "field/sky/SkyEffectSet.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "platform/system/Crt.h"
#include "vxgl/accessory/IndexedRampAccessory.h"

namespace {

constexpr int32_t kTownMap = 10;
constexpr int32_t kDungeonMap = 11;

// Twenty presets in sky-id order: preset s uses environment row s % 5 (its weather) and column
// s / 5 (its time zone); the last one lacks its integers.
std::string presetDocument() {
    std::string rows = "<?xml version=\"1.0\"?>\n<sky>\n";
    for (int32_t s = 0; s < 19; ++s)
        rows += "<preset tag=\"P" + std::to_string(s) + "\" weather=\"" + std::to_string(s % 5) +
                "\" time=\"" + std::to_string(s / 5) + "\" effect_no=\"7\"/>\n";
    rows += "<preset tag=\"LAST\"/>\n";
    return rows + "</sky>\n";
}

class FMSkyManagerTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        UserDataDate::reset();
        UserDataEvent::reset();
        ASSERT_TRUE(info.parse("<list><e map=\"10\" name=\"town\" area=\"1\" skyFlag=\"1\"/>"
                               "<e map=\"11\" name=\"cave\" area=\"5\"/></list>"));
        // Environment preset (row, column) carries row * 10 + column in its fog start.
        environment.reset(ambrix::AXResourceEnv::create(nullptr));
        ASSERT_NE(environment, nullptr);
        for (int32_t row = 0; row < ambrix::RenderManager::kEnvironmentRows; ++row)
            for (int32_t column = 0; column < ambrix::RenderManager::kEnvironmentColumns; ++column)
                environment->presets[row][column].fog.start = float(row * 10 + column);
        render.setEnvironmentResource(environment.get());
        effectTable.initialize(0);
        effectCore = std::make_unique<FMEffectCore>();
        effectCore->initialize();
        ASSERT_NE(effectCore->getEffectManager(), nullptr);
        sky = std::make_unique<FMSkyManager>();
        sky->setup(&field, &grid, effectCore.get(), &render);
    }
    void TearDown() override {
        sky.reset();
        effectCore.reset();
        // The environment lives in the test heaps, which go before the members.
        render.setEnvironmentResource(nullptr);
        environment.reset();
        // Made on first use in the test heaps: the goals the sky changes are told of.
        AchievementManager::release();
        AchievementXml::release();
        SkyWeatherTable::destroyInstance();
        uninstallDataFileSystemAccess();
        UserDataDate::reset();
        UserDataEvent::reset();
        MountedRootTest::TearDown();
    }
    // A file of the "Saves/" folder, where the English game reads it.
    void writeData(const std::string& path, const std::string& text) const {
        writeHostFile("Saves_EN/" + path.substr(std::string("Saves/").size()), text);
    }
    EffectManager& effects() { return *effectCore->getEffectManager(); }
    int32_t effectIdOf(int32_t handle) {
        const EffectObject* effect = effects().getEffectObject(handle);
        return effect != nullptr ? effect->getEffectNumber() : -1;
    }
    // The calendar at a time part (0..5); a weather rule that holds until an event that has not
    // run gives the weather.
    static void calendarAt(int32_t part, int32_t weather) {
        UserDataDate::setTimeZone(part);
        ASSERT_TRUE(SkyWeatherTable::getInstance()->parse(
            std::string("<root><r end=\"CE01_010\" weather=\"") + weatherName(weather) + "\"/></root>"));
    }

    FMDataInformation info;
    FMDataEffect effectTable;
    ambrix::AXResourceEnvPtr environment;
    ambrix::RenderManager render;
    ambrix::AXField field;
    FMGroundGrid grid;
    std::unique_ptr<FMEffectCore> effectCore;
    std::unique_ptr<FMSkyManager> sky;
};

TEST_F(FMSkyManagerTest, LoadingAMapReadsThePresetsAndTakesTheCalendarsSkyAtOnce) {
    writeData(FMSkyManager::kPresetFile, presetDocument());
    calendarAt(4, 1); // evening, cloudy
    sky->loadForMap(kTownMap);
    ASSERT_EQ(sky->getPresets().size(), 20u);
    EXPECT_EQ(sky->getPresets()[19].weather, -1);
    EXPECT_EQ(sky->getPresets()[19].time, -1);
    EXPECT_EQ(sky->getPresets()[19].effectNo, -1);
    EXPECT_EQ(sky->getPresets()[3].tag, "P3");
    EXPECT_EQ(sky->getSkyId(), 11);
    // One short frame completes the immediate change: the live record is preset 11's (row 1, column 2).
    EXPECT_FLOAT_EQ(sky->getBlend(), FMSkyManager::kImmediateBlend);
    sky->beginFrame(0.016f);
    EXPECT_FLOAT_EQ(sky->getBlend(), 1.0f);
    EXPECT_FLOAT_EQ(environment->current.fog.start, 12.0f);
    EXPECT_FLOAT_EQ(field.getNightLightingTarget(), 1.0f);

    // A blended change takes five seconds: halfway the fog lies halfway between 12 and 30.
    sky->setSky(3);
    EXPECT_FLOAT_EQ(field.getNightLightingTarget(), 1.0f); // the calendar's time zone decides
    for (int i = 0; i < 25; ++i)
        sky->beginFrame(0.1f);
    EXPECT_NEAR(sky->getBlend(), 0.5f, 1e-4f);
    EXPECT_NEAR(environment->current.fog.start, 21.0f, 1e-3f);
    for (int i = 0; i < 24; ++i)
        sky->beginFrame(0.1f);
    EXPECT_LT(sky->getBlend(), 1.0f);
    sky->beginFrame(0.11f);
    EXPECT_FLOAT_EQ(sky->getBlend(), 1.0f);
    EXPECT_FLOAT_EQ(environment->current.fog.start, 30.0f);

    // A preset whose row is missing leaves the environment where it is.
    sky->setSkyImmediate(19);
    sky->beginFrame(0.016f);
    EXPECT_FLOAT_EQ(environment->current.fog.start, 30.0f);
    EXPECT_EQ(sky->getSkyId(), 19);
}

// The blend writes the lights and resets the ramp's key light; the stage's job turns that key
// towards light 0 in the same frame section. Whichever of the two jobs runs first, the frame ends
// with the key on the blended light 0.
TEST_F(FMSkyManagerTest, TheFramesKeyLightDoesNotHangOnWhetherTheSkyOrTheStageJobRanFirst) {
    dx11test::CountingAllocator allocator;
    vxgl::CIndexedRampParameter* ramp = vxgl::CIndexedRampParameter::create(&allocator);
    ASSERT_NE(ramp, nullptr);
    vxgl::setIndexedRampParameter(ramp);
    // Light 0 of each preset stands at its own angles.
    for (int32_t row = 0; row < ambrix::RenderManager::kEnvironmentRows; ++row)
        for (int32_t column = 0; column < ambrix::RenderManager::kEnvironmentColumns; ++column) {
            ambrix::EnvDataParallelLight& light = environment->presets[row][column].parallelLights[0];
            light.azimuth = float(20 * row + 5 * column);
            light.elevation = float(10 + 5 * row);
        }
    writeData(FMSkyManager::kPresetFile, presetDocument());
    calendarAt(4, 1);
    const auto keyLight = [ramp] {
        const float* key = ramp->fixedLightDirection();
        return std::vector<float>{key[0], key[1], key[2]};
    };
    const auto lightZero = [this] {
        const Vector4& d = render.getLightSet().getDirectional(0).direction;
        return std::vector<float>{d[0], d[1], d[2]};
    };
    for (const bool skyFirst : {true, false}) {
        SCOPED_TRACE(skyFirst ? "the sky's job first" : "the stage's job first");
        sky->loadForMap(kTownMap);
        sky->beginFrame(0.016f);
        sky->setSky(3);
        for (int frame = 0; frame < 3; ++frame) {
            sky->beginFrame(0.5f);
            if (skyFirst) {
                sky->update(0.5f);
                render.setFrameTime(0.5f);
            } else {
                render.setFrameTime(0.5f);
                sky->update(0.5f);
            }
            EXPECT_EQ(keyLight(), lightZero()) << "frame " << frame;
            EXPECT_NE(keyLight(), (std::vector<float>{0.0f, -1.0f, -1.0f})) << "frame " << frame;
        }
        EXPECT_NEAR(sky->getBlend(), 0.3f, 1e-5f);
    }
    vxgl::setIndexedRampParameter(nullptr);
    ramp->release();
}

// The sky's job runs beside the field's, which steps the gusts (the grass's and the field's) from
// the environment the render manager hands the field. Whichever of the two jobs runs first, each
// frame's gust step sees the same environment, the one of the frame's blend step.
TEST_F(FMSkyManagerTest, TheGustAFramesFieldJobStepsDoesNotHangOnWhetherTheSkysJobRanFirst) {
    writeData(FMSkyManager::kPresetFile, presetDocument());
    calendarAt(4, 1);
    // The live gust turns +z a quarter about y, blended over a second; the blend keeps it.
    environment->current.gust = {{0.0f, 0.70710677f, 0.0f, 0.70710677f}, 2.0f, 0.5f, 3.0f, 3.0f, 8.0f, 0.3f, 7.0f,
                                 5.0f, 1.0f, 0.0f, 0.0f};
    field.attachToRenderManager(&render);
    struct Frame {
        float gustX, gustZ, fogSeen, fogAfter;
    };
    const auto play = [&](bool skyFirst) {
        // A map arrives: its gust blows along (1, 0, 1) and starts turning to the environment's;
        // the sky is chosen at once and completes on the first frame.
        EXPECT_TRUE(field.getGust().createFieldGust());
        field.setEnvironment(render.getEnvironment());
        sky->loadForMap(kTownMap);
        std::vector<Frame> frames;
        for (int n = 0; n < 12; ++n) {
            const float dt = 1.0f / 60.0f;
            float fogSeen = 0.0f;
            const auto fieldJob = [&] {
                fogSeen = render.getEnvironment()->fog.start;
                field.getGust().updateFieldGust(dt);
            };
            sky->beginFrame(dt);
            if (skyFirst) {
                sky->update(dt);
                fieldJob();
            } else {
                fieldJob();
                sky->update(dt);
            }
            const auto& direction = field.getGust().getGustState()->getDirection();
            frames.push_back({direction.x(), direction.z(), fogSeen, environment->current.fog.start});
        }
        return frames;
    };
    const std::vector<Frame> skyFirst = play(true);
    // Back to the environment before the map for the second run.
    environment->current.fog.start = 0.0f;
    const std::vector<Frame> fieldFirst = play(false);
    ASSERT_EQ(skyFirst.size(), fieldFirst.size());
    for (size_t n = 0; n < skyFirst.size(); ++n) {
        EXPECT_EQ(skyFirst[n].gustX, fieldFirst[n].gustX) << "frame " << n;
        EXPECT_EQ(skyFirst[n].gustZ, fieldFirst[n].gustZ) << "frame " << n;
        EXPECT_EQ(skyFirst[n].fogSeen, fieldFirst[n].fogSeen) << "frame " << n;
        EXPECT_EQ(skyFirst[n].fogAfter, fieldFirst[n].fogAfter) << "frame " << n;
    }
    // The sky's change is in place before the first frame's jobs read the environment.
    EXPECT_FLOAT_EQ(skyFirst[0].fogSeen, 12.0f);
    EXPECT_FLOAT_EQ(skyFirst[0].fogAfter, 12.0f);
    // The gust still turns towards +x over its second.
    EXPECT_GT(skyFirst.back().gustX, skyFirst.front().gustX);
    EXPECT_LT(skyFirst.back().gustX, 1.0f);
    field.detachFromRenderManager();
}

TEST_F(FMSkyManagerTest, WithoutThePresetFileTheSkyStaysAndSettingItChangesOnlyTheId) {
    calendarAt(0, 0);
    sky->loadForMap(kTownMap);
    EXPECT_EQ(sky->getSkyId(), -1);
    EXPECT_TRUE(sky->getPresets().empty());
    sky->setSky(7);
    EXPECT_EQ(sky->getSkyId(), 7);
    EXPECT_FLOAT_EQ(sky->getBlend(), 1.0f);
    EXPECT_FLOAT_EQ(environment->current.fog.start, 0.0f);
    EXPECT_TRUE(sky->isRainActive());
}

TEST_F(FMSkyManagerTest, DungeonMapsAlwaysHavePresetZero) {
    writeData(FMSkyManager::kPresetFile, presetDocument());
    calendarAt(4, 3);
    sky->loadForMap(kDungeonMap);
    EXPECT_EQ(sky->getSkyId(), 0);
    sky->setSky(13);
    EXPECT_EQ(sky->getSkyId(), 0);
    EXPECT_FALSE(sky->isRainActive());
    // The free rule: through the installed area-kind source.
    setSkyAreaKindSource([] { return 5; });
    EXPECT_EQ(skyIdFor(2, 3), 0);
    setSkyAreaKindSource([] { return 1; });
    EXPECT_EQ(skyIdFor(2, 3), 13);
    setSkyAreaKindSource(nullptr);
    EXPECT_EQ(skyIdFor(2, 3), 13);
}

TEST_F(FMSkyManagerTest, GroupsShowTheirObjectsAndLightsOnlyUnderTheirSkies) {
    // Group 2 ("xRC_") only for the cloudy presets; no group under the special weather.
    for (int32_t s = 0; s < FMSkyManager::kPresetCount; ++s)
        EXPECT_EQ(FMSkyManager::isGroupVisible(2, s), s % 5 == 1) << s;
    for (int32_t s : {4, 9, 14, 19})
        for (int32_t g = 0; g < FMSkyManager::kGroupCount; ++g)
            EXPECT_FALSE(FMSkyManager::isGroupVisible(g, s)) << g << " " << s;
    for (int32_t s = 0; s < FMSkyManager::kPresetCount; ++s)
        EXPECT_FALSE(FMSkyManager::isGroupVisible(6, s)) << s;
    const std::set<int32_t> group8 = {1, 2, 3, 6, 7, 8};
    for (int32_t s = 0; s < FMSkyManager::kPresetCount; ++s)
        EXPECT_EQ(FMSkyManager::isGroupVisible(8, s), group8.count(s) == 1) << s;

    ambrix::AXFieldObject cloudy;
    ambrix::AXFieldObject clear;
    ambrix::AXFieldObject plain;
    field.addObject(&cloudy, "bld_xRC_roof");
    field.addObject(&clear, "bld_xOP_sign");
    field.addObject(&plain, "bld_wall");
    ambrix::AXPointLight light;
    render.getLightSet().setPointLight(light, 0);
    render.getLightSet().getPointInfo(0).name = "lamp_xRC_01";
    writeData(FMSkyManager::kPresetFile, presetDocument());
    calendarAt(2, 1); // day, cloudy: sky 6
    sky->loadForMap(kTownMap);
    EXPECT_EQ(sky->getSkyId(), 6);
    EXPECT_EQ(sky->getGroup(2).objects.size(), 1u);
    EXPECT_TRUE(cloudy.isDrawEnabled());
    EXPECT_TRUE(clear.isDrawEnabled()); // "xOP_" shows under 6 too
    EXPECT_TRUE(render.getLightSet().getPointInfo(0).enabled);
    sky->setSky(7);
    EXPECT_FALSE(cloudy.isDrawEnabled());
    EXPECT_FALSE(clear.isDrawEnabled());
    EXPECT_TRUE(plain.isDrawEnabled());
    EXPECT_FALSE(render.getLightSet().getPointInfo(0).enabled);

    // Once the map's scene is released the sky no longer reaches its objects or lights.
    sky->releaseMap();
    EXPECT_TRUE(sky->getGroup(2).objects.empty());
    sky->setSky(6);
    EXPECT_FALSE(cloudy.isDrawEnabled());
    EXPECT_FALSE(render.getLightSet().getPointInfo(0).enabled);
    EXPECT_EQ(sky->getSkyId(), 6);
}

class FMSkyRainTest : public FMSkyManagerTest {
protected:
    void SetUp() override {
        FMSkyManagerTest::SetUp();
        // 10 x 10 cells of 250; columns 6 and beyond are covered.
        navigation.blockedFrom = 6;
        grid.setup(10, 10, 250.0f);
        ASSERT_TRUE(grid.build(&navigation));
        writeData(FMSkyManager::kPresetFile, presetDocument());
    }
    void standAt(int32_t column, int32_t row) { grid.setCurrentCell(FMGroundCellIndex{column, row, 0}); }
    int32_t handleAt(int32_t row, int32_t column) const {
        return sky->getRainHandles()[size_t((row + 2) * 5 + column + 2)];
    }
    int32_t rainCount() const {
        int32_t count = 0;
        for (int32_t handle : sky->getRainHandles())
            count += handle != -1 ? 1 : 0;
        return count;
    }

    GroundGridPathMap navigation{10, 10};
};

TEST_F(FMSkyRainTest, TheGridRainsOverOpenCellsAndShiftsOneColumnWhenThePlayerSteps) {
    calendarAt(2, 3); // heavy rain
    standAt(3, 4);
    sky->loadForMap(kTownMap);
    ASSERT_TRUE(sky->isRainActive());
    sky->update(0.016f);
    // Columns 1..5 are open: all 25 cells rain, each at its cell's centre, in group 22.
    EXPECT_EQ(rainCount(), 25);
    EXPECT_TRUE(sky->isPlayerCellOpen());
    EXPECT_EQ(effectIdOf(handleAt(0, 0)), FMSkyManager::kHeavyRain.rainEffect);
    Vector3 at(0.0f);
    ASSERT_TRUE(effects().getEffectPosition(at, handleAt(-1, 2)));
    EXPECT_FLOAT_EQ(at.getX(), 5 * 250.0f + 125.0f);
    EXPECT_FLOAT_EQ(at.getZ(), 3 * 250.0f + 125.0f);
    ASSERT_NE(effectCore->getGroup(FMSkyManager::kRainEffectGroup), nullptr);
    EXPECT_EQ(effectCore->getGroup(FMSkyManager::kRainEffectGroup)->size(), 25u);

    // One step towards +x: the lowest column's five effects go, columns move down by one, and the
    // new highest column (x = 6, covered) gets none.
    int32_t oldColumn0[5];
    int32_t oldColumn1[5];
    for (int32_t i = -2; i <= 2; ++i) {
        oldColumn0[i + 2] = handleAt(i, -2);
        oldColumn1[i + 2] = handleAt(i, -1);
    }
    standAt(4, 4);
    sky->update(0.016f);
    for (int32_t i = -2; i <= 2; ++i) {
        EXPECT_EQ(effects().getEffectObject(oldColumn0[i + 2]), nullptr) << i;
        EXPECT_EQ(handleAt(i, -2), oldColumn1[i + 2]) << i;
        EXPECT_EQ(handleAt(i, 2), -1) << i;
    }
    EXPECT_EQ(rainCount(), 20);
    EXPECT_EQ(effectCore->getGroup(FMSkyManager::kRainEffectGroup)->size(), 20u);

    // Walking onto a covered cell: no rain there, and the player's cell is not open.
    standAt(5, 4);
    sky->update(0.016f);
    EXPECT_TRUE(sky->isPlayerCellOpen());
    standAt(6, 4);
    sky->update(0.016f);
    EXPECT_FALSE(sky->isPlayerCellOpen());
    EXPECT_EQ(handleAt(0, 0), -1);
    EXPECT_NE(handleAt(0, -1), -1);

    // A clear sky stops the rain.
    sky->setSky(10);
    EXPECT_FALSE(sky->isRainActive());
    EXPECT_EQ(rainCount(), 0);
    EXPECT_EQ(effects().getLiveCount(), 0);
}

// A battle kills every effect of the field; when it is gone the world sets its sky again, which
// starts the rain over instead of keeping the handles of the killed effects.
TEST_F(FMSkyRainTest, SettingTheSkyAgainAfterABattleStartsTheRainOver) {
    calendarAt(2, 3); // heavy rain
    standAt(3, 4);
    sky->loadForMap(kTownMap);
    sky->update(0.016f);
    ASSERT_EQ(rainCount(), 25);
    effects().killAllEffects();
    ASSERT_EQ(effects().getLiveCount(), 0);
    sky->reapplySky();
    EXPECT_TRUE(sky->isRainActive());
    sky->update(0.016f);
    EXPECT_EQ(rainCount(), 25);
    EXPECT_EQ(effects().getLiveCount(), 25);
}

TEST_F(FMSkyRainTest, CellsBeyondTheGridGetNoRainAndSplashesComeOnlyOnOpenCells) {
    calendarAt(2, 3); // heavy rain: a splash per open cell every 0.3 s
    standAt(0, 0);
    sky->loadForMap(kTownMap);
    sky->update(0.016f);
    // At the corner only the 3 x 3 cells inside the grid rain.
    EXPECT_EQ(rainCount(), 9);
    EXPECT_EQ(handleAt(-1, 0), -1);
    EXPECT_EQ(handleAt(0, -1), -1);
    EXPECT_NE(handleAt(2, 2), -1);
    // Steps of 0.07 s: a heavy-rain timer passes 0.3 s on every fifth step, so once each cell has
    // splashed (within four steps), any 50 steps give exactly 10 splashes per open cell.
    for (int i = 0; i < 4; ++i)
        sky->update(0.07f);
    int32_t before = effects().getLiveCount();
    for (int i = 0; i < 50; ++i)
        sky->update(0.07f);
    EXPECT_EQ(effects().getLiveCount() - before, 9 * 10);

    // Among the covered columns nothing rains and nothing splashes.
    sky->stopEffects();
    effects().killAllEffects();
    standAt(9, 9);
    sky->update(0.016f);
    EXPECT_EQ(rainCount(), 0);
    EXPECT_FALSE(sky->isPlayerCellOpen());
    for (int i = 0; i < 20; ++i)
        sky->update(0.1f);
    EXPECT_EQ(effects().getLiveCount(), 0);

    // Light rain: every eighth step (past 0.5 s), so 80 steps give 10 splashes per cell.
    sky->setSky(12);
    standAt(0, 0);
    sky->update(0.016f);
    for (int i = 0; i < 6; ++i)
        sky->update(0.07f);
    before = effects().getLiveCount();
    for (int i = 0; i < 80; ++i)
        sky->update(0.07f);
    EXPECT_EQ(effects().getLiveCount() - before, 9 * 10);
}

// The rain steps in a frame job beside other jobs that draw: its splashes land where they land
// whether another job drew before each step or not, and that job's draws are the process
// generator's own sequence.
TEST_F(FMSkyRainTest, SplashesAndTheDrawsOfAJobBesideTheRainDoNotHangOnEachOther) {
    calendarAt(2, 3); // heavy rain
    standAt(2, 2);
    const auto splashes = [this](bool rainSteps, bool otherDraws, std::vector<int>* drawn) {
        sky = std::make_unique<FMSkyManager>();
        sky->setup(&field, &grid, effectCore.get(), &render);
        sky->loadForMap(kTownMap);
        effects().killAllEffects();
        for (int i = 0; i < 12; ++i) {
            if (otherDraws)
                drawn->push_back(platform::rand());
            if (rainSteps)
                sky->update(0.07f);
        }
        // Where each live splash stands, in slot order.
        std::vector<float> at;
        for (int32_t slot = 0; slot < EffectManager::kSlots; ++slot) {
            const EffectObject* effect = effects().getSlotEffect(slot);
            Vector3 p(0.0f);
            if (effect != nullptr && effect->getEffectNumber() == FMSkyManager::kHeavyRain.splashEffect &&
                effects().getEffectPosition(p, effects().getSlotHandle(slot))) {
                at.push_back(p.getX());
                at.push_back(p.getZ());
            }
        }
        return at;
    };
    platform::srand(7);
    std::vector<int> none;
    const std::vector<float> quiet = splashes(true, false, &none);
    ASSERT_FALSE(quiet.empty());
    platform::srand(7);
    std::vector<int> drawn;
    EXPECT_EQ(splashes(true, true, &drawn), quiet);
    // Without the rain's steps the job beside it draws the same values.
    platform::srand(7);
    std::vector<int> alone;
    splashes(false, true, &alone);
    EXPECT_EQ(drawn, alone);
}

TEST_F(FMSkyManagerTest, PlacedRainEffectsReadFromTheMapsFileAndShowOnlyWhileItRains) {
    writeData(FMSkyManager::kPresetFile, presetDocument());
    writeData(std::string(SkyEffectSet::kFolder) + "town.xml",
                  "<root><effect eff_no=\"3200\" pos=\"1.50,0.00,-2.25\" rot=\"0,90,0\" scale=\"2,2,2\"/>"
                  "<light eff_no=\"1\"/><effect eff_no=\"3201\"/></root>");
    calendarAt(0, 0);
    sky->loadForMap(kTownMap);
    SkyEffectSet& set = sky->getEffectSet();
    ASSERT_EQ(set.getRecords().size(), 2u);
    EXPECT_EQ(set.getRecords()[1].effectId, 3201);
    EXPECT_TRUE(set.getHandles().empty());
    sky->setSky(2);
    ASSERT_EQ(set.getHandles().size(), 2u);
    Vector3 at(0.0f);
    ASSERT_TRUE(effects().getEffectPosition(at, set.getHandles()[0]));
    EXPECT_FLOAT_EQ(at.getX(), 150.0f);
    EXPECT_FLOAT_EQ(at.getY(), 0.0f);
    EXPECT_FLOAT_EQ(at.getZ(), -225.0f);
    EXPECT_EQ(effectIdOf(set.getHandles()[0]), 3200);
    const int32_t first = set.getHandles()[0];
    sky->setSky(1);
    EXPECT_TRUE(set.getHandles().empty());
    EXPECT_EQ(effects().getEffectObject(first), nullptr);

    // The writer's format reads back the same records.
    const std::string text = set.toXml();
    EXPECT_NE(
        text.find("eff_no=\"3200\" pos=\"1.50,0.00,-2.25\" rot=\"0.00,90.00,0.00\" scale=\"2.00,2.00,2.00\""),
        std::string::npos)
        << text;
    SkyEffectSet copy;
    ASSERT_TRUE(copy.parse(text));
    ASSERT_EQ(copy.getRecords().size(), 2u);
    EXPECT_FLOAT_EQ(copy.getRecords()[0].position.z(), -2.25f);
    // Saving needs an explicit folder; it never writes into the data folder by itself.
    EXPECT_FALSE(set.save(kTownMap, ""));
    std::filesystem::create_directories(hostPath("edit"));
    ASSERT_TRUE(set.save(kTownMap, hostPath("edit").string()));
    EXPECT_EQ(readHostFile("edit/town.xml"), text);
    EXPECT_FALSE(copy.parse("<root"));
    EXPECT_TRUE(copy.getRecords().empty());

    // Without a collision scene the ground effect stands at the point itself.
    copy.addAtGround(Vector3(150.0f, 20.0f, -300.0f), nullptr);
    ASSERT_EQ(copy.getRecords().size(), 1u);
    EXPECT_EQ(copy.getRecords()[0].effectId, SkyEffectSet::kGroundEffect);
    EXPECT_FLOAT_EQ(copy.getRecords()[0].position.x(), 1.5f);
    EXPECT_FLOAT_EQ(copy.getRecords()[0].position.z(), -3.0f);
    copy.removeLast();
    EXPECT_TRUE(copy.getRecords().empty());
}

} // namespace
