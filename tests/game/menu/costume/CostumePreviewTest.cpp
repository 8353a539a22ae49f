// The costume preview's voice lines on a scripted voice player, its zoom steps and model choice,
// and its set-up without the dressing room's files and with its container.
#include <gtest/gtest.h>

#include <vector>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "ContainerWriter.h"
#include "EnvironmentTableWriter.h"
#include "GzBlockWriter.h"
#include "HeapTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "TextureFileWriter.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "ambrix/input/Input.h"
#include "ambrix/model/MotionController.h"
#include "ambrix/system/AppProfile.h"
#include "data/text/TextDataXml.h"
#include "event/chara/CharaRegistry.h"
#include "platform/input/Input.h"
#include "camera/Camera.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "menu/MenuConstants.h"
#include "menu/costume/preview/CostumePreview.h"
#include "menu/costume/preview/CostumeVoiceTrigger.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// A voice channel that plays for as long as the test says, a log of the lines started and a
// random pick the test chooses.
struct ScriptedVoices {
    static inline bool busy = false;
    static inline int pickValue = 0;
    static inline std::vector<int32_t> played;
    static bool isPlaying(int32_t channel) { return channel == 0 && busy; }
    static int32_t play(int32_t id, int32_t channel) {
        played.push_back(id);
        busy = true;
        return id;
    }
    static int pick(int n) { return pickValue % n; }
};
const CostumeVoiceTrigger::VoicePort kScripted = {&ScriptedVoices::isPlaying, &ScriptedVoices::play,
                                                  &ScriptedVoices::pick};

class CostumeVoiceTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedVoices::busy = false;
        ScriptedVoices::pickValue = 0;
        ScriptedVoices::played.clear();
        CostumeVoiceTrigger::setVoicePort(&kScripted);
        trigger.setCharacter(3);
    }
    void TearDown() override { CostumeVoiceTrigger::setVoicePort(nullptr); }
    // The line ends and the trigger sees the channel idle.
    void finishLine() {
        ScriptedVoices::busy = false;
        trigger.update(0.0f);
    }
    CostumeVoiceTrigger trigger{menu_constants::kViewerAngleNarrowWidened, menu_constants::kViewerAngleWideNarrowed};
};

} // namespace

TEST_F(CostumeVoiceTriggerTest, LinesWaitForTheirChannelAndForEachOther) {
    ScriptedVoices::pickValue = 1;
    EXPECT_TRUE(trigger.play(0, false)); // greeting, voice B of character 3
    EXPECT_EQ(ScriptedVoices::played, (std::vector<int32_t>{8619}));
    EXPECT_EQ(trigger.getLastKind(), 0);
    EXPECT_FALSE(trigger.play(1, false)); // the greeting still plays
    ScriptedVoices::busy = false;
    EXPECT_FALSE(trigger.play(1, false)); // the trigger has not seen it end yet
    ScriptedVoices::busy = true;
    EXPECT_FALSE(trigger.play(1, true)); // forced, but the channel is busy
    finishLine();
    EXPECT_EQ(trigger.getLastKind(), -1);
    ScriptedVoices::pickValue = 0;
    EXPECT_TRUE(trigger.play(1, false));
    EXPECT_EQ(ScriptedVoices::played.back(), 8648); // new costume, voice A

    finishLine();
    EXPECT_FALSE(trigger.play(4, false));
    EXPECT_FALSE(trigger.play(-1, false));
    trigger.setCharacter(15);
    EXPECT_FALSE(trigger.play(0, false));
    trigger.setCharacter(-1); // a trigger without a character plays nothing
    EXPECT_FALSE(trigger.play(2, true));
    EXPECT_EQ(ScriptedVoices::played.size(), 2u);
}

TEST_F(CostumeVoiceTriggerTest, IdleLineComesTwentyFiveSecondsAfterTheLastInputOrLine) {
    for (int i = 0; i < 24; ++i)
        trigger.update(1.0f);
    EXPECT_TRUE(ScriptedVoices::played.empty());
    trigger.restartIdleTimer(); // an input: the next update starts counting again
    trigger.update(0.9f);
    EXPECT_FLOAT_EQ(trigger.getIdleTimer(), 0.0f);
    for (int i = 0; i < 24; ++i)
        trigger.update(1.0f);
    EXPECT_TRUE(ScriptedVoices::played.empty());
    trigger.update(1.0f);
    EXPECT_EQ(ScriptedVoices::played, (std::vector<int32_t>{8612 + 60 + 6}));
    EXPECT_FLOAT_EQ(trigger.getIdleTimer(), 0.0f);

    // When the line cannot start the timer still starts over.
    ScriptedVoices::busy = true;
    for (int i = 0; i < 25; ++i)
        trigger.update(1.0f);
    EXPECT_EQ(ScriptedVoices::played.size(), 1u);
    EXPECT_FLOAT_EQ(trigger.getIdleTimer(), 0.0f);
}

TEST_F(CostumeVoiceTriggerTest, ZoomLinePlaysOncePerZoomOutZoomInCycle) {
    const auto deg = [](float d) { return degToRad(d); };
    trigger.zoom(deg(16.0f)); // never zoomed out: nothing
    EXPECT_TRUE(ScriptedVoices::played.empty());
    trigger.zoom(deg(31.0f)); // below the arming point
    trigger.zoom(deg(17.0f));
    EXPECT_TRUE(ScriptedVoices::played.empty());
    trigger.zoom(deg(31.5f));
    EXPECT_TRUE(trigger.isZoomArmed());
    trigger.zoom(deg(17.7f)); // between the thresholds
    EXPECT_TRUE(ScriptedVoices::played.empty());
    trigger.zoom(deg(17.5f));
    EXPECT_EQ(ScriptedVoices::played, (std::vector<int32_t>{8612 + 90 + 6}));
    EXPECT_FALSE(trigger.isZoomArmed());
    finishLine();
    trigger.zoom(deg(16.0f)); // still in: no second line
    EXPECT_EQ(ScriptedVoices::played.size(), 1u);

    // A blocked zoom line stays armed for the next try.
    trigger.zoom(deg(35.0f));
    ScriptedVoices::busy = true;
    trigger.zoom(deg(16.0f));
    EXPECT_TRUE(trigger.isZoomArmed());
    finishLine();
    trigger.zoom(deg(16.0f));
    EXPECT_EQ(ScriptedVoices::played.size(), 2u);
}

TEST(CostumePreviewSteps, ZoomStopsAtSixteenAndThirtyFiveDegreesAndL1Wins) {
    const auto deg = [](float d) { return degToRad(d); };
    struct Case {
        float from;
        bool in, out;
        float to;
    };
    const Case cases[] = {
        {35.0f, true, false, 34.0f}, {16.5f, true, false, 16.0f}, {16.0f, true, false, 16.0f},
        {34.5f, false, true, 35.0f}, {35.0f, false, true, 35.0f}, {20.0f, true, true, 19.0f},
        {20.0f, false, false, 20.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CostumePreview::stepZoom(deg(c.from), c.in, c.out), deg(c.to), 1e-5f) << c.from;
}

TEST(CostumePreviewSteps, ModelFollowsTheVariantAndRefusesIdsOutsideTheTables) {
    struct Case {
        int32_t charaId, character, costume, variant, model;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 2},    {0, 0, 0, 1, 5},       {11, 1, 13, 1, 624}, {76, 14, 117, 0, 617},
        {655, 0, 0, 0, -1}, {-1, 0, 0, 0, -1},     {0, 0, 118, 0, -1},  {0, 0, -1, 0, -1},
        {0, 15, 0, 0, -1},  {0, -1, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CostumePreview::selectModel(c.charaId, c.character, c.costume, c.variant), c.model)
            << c.charaId << " " << c.character << " " << c.costume;
}

namespace {

class CostumePreviewTest : public ::testing::Test {
protected:
    testsupport::SmallFrameworkHeaps m_heaps;
};

} // namespace

// The characters look toward the camera while the dressing room exists; its end leaves the switch
// as it found it (an event that turned it on keeps it).
TEST_F(CostumePreviewTest, TheCharactersLookAtTheCameraWhileTheRoomExists) {
    for (const bool before : {false, true}) {
        ambrix::MotionController::setLookAtEnabled(before);
        {
            CostumePreview preview;
            EXPECT_TRUE(ambrix::MotionController::isLookAtEnabled()) << before;
        }
        EXPECT_EQ(ambrix::MotionController::isLookAtEnabled(), before);
    }
    ambrix::MotionController::setLookAtEnabled(false);
}

TEST_F(CostumePreviewTest, WithoutTheDressingRoomTheSetUpStopsBeforeTheStandAndTheLines) {
    CostumePreview preview;
    preview.setUp(nullptr);
    EXPECT_EQ(preview.getStandModel(), nullptr);
    EXPECT_EQ(preview.getVoiceTrigger(), nullptr);
    ASSERT_NE(preview.getCamera(), nullptr);
    EXPECT_NEAR(preview.getCamera()->getFov(), menu_constants::kViewerAngleWide, 1e-6f);
    EXPECT_FLOAT_EQ(preview.getHeight(), 100.0f);

    // Ids outside the tables build nothing; the preview keeps running.
    preview.showCharacter(-1, 0, 0);
    EXPECT_EQ(preview.getCharacterModel(), nullptr);
    preview.update(1.0f / 60.0f);
    preview.handleInput(1.0f / 60.0f);
    preview.showCostume(3);
    EXPECT_EQ(preview.getCostumeIndex(), 3);
    EXPECT_TRUE(preview.isReactionPlaying());
    preview.rebuildModel();
    EXPECT_FALSE(preview.isReactionPlaying());
    preview.render(vxgl::getGraphicsDevice());
}

namespace {

Chara* makeBareChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    return new Chara(charaId, baseId);
}

// The preview over characters without model files (every motion counts as ended at once) and a
// scripted pad.
class CostumePreviewModelTest : public CostumePreviewTest {
protected:
    void SetUp() override {
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        setCharaCreateFunction(&makeBareChara);
        preview->setUp(nullptr);
    }
    void TearDown() override {
        // Characters the registry keeps and the character table it made go with this test's heaps.
        preview.reset();
        finalCharaRegistry();
        CharaDataTable::destroy();
        setCharaCreateFunction(nullptr);
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        TextDataXml::releaseInstance();
    }
    // Holds exactly the named keys for one input step of the preview.
    void keyStep(std::initializer_list<const char*> names) {
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        for (const char* name : names)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
        ambrix::updateInput();
        preview->handleInput(1.0f / 60.0f);
    }
    ambrix::AppProfile m_profile{nullptr};
    std::unique_ptr<CostumePreview> preview = std::make_unique<CostumePreview>();
};

} // namespace

TEST_F(CostumePreviewModelTest, ANewCostumeReactsOnceThenIdlesAndTheSameCostumeChangesNothing) {
    preview->showCharacter(26, 4, 35);
    Chara* model = preview->getCharacterModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getCharaId(), 26);
    EXPECT_EQ(model->getCharaBaseIndex(), 42);
    EXPECT_EQ(model->getCurrentMotion(), 5004);
    EXPECT_FALSE(preview->isReactionPlaying());

    preview->showCostume(36);
    model = preview->getCharacterModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getCharaBaseIndex(), 581);
    EXPECT_EQ(model->getCurrentMotion(), 5005);
    EXPECT_TRUE(preview->isReactionPlaying());
    preview->update(1.0f / 60.0f); // the reaction has ended: back to idle
    EXPECT_EQ(model->getCurrentMotion(), 5004);
    EXPECT_FALSE(preview->isReactionPlaying());

    preview->showCostume(36);
    EXPECT_EQ(preview->getCharacterModel(), model);
    EXPECT_EQ(model->getCurrentMotion(), 5004);

    preview->setModelVariant(1);
    preview->rebuildModel();
    ASSERT_NE(preview->getCharacterModel(), nullptr);
    EXPECT_EQ(preview->getCharacterModel()->getCharaBaseIndex(), 582);
}

TEST_F(CostumePreviewModelTest, StickRaisesWithinFiftyToOneFiftyAndShouldersZoom) {
    preview->showCharacter(11, 1, 10);
    ASSERT_NE(preview->getCharacterModel(), nullptr);
    // The camera keys stand in for the right stick, Q and E for L1 and R1.
    for (int i = 0; i < 15; ++i)
        keyStep({"I"});
    EXPECT_FLOAT_EQ(preview->getHeight(), 150.0f);
    EXPECT_FLOAT_EQ(preview->getCharacterModel()->getPosition().getY(), 150.0f);
    for (int i = 0; i < 30; ++i)
        keyStep({"K"});
    EXPECT_FLOAT_EQ(preview->getHeight(), 50.0f);
    keyStep({"L"});
    EXPECT_LT(preview->getTurn(), 0.0f);
    EXPECT_FLOAT_EQ(preview->getCharacterModel()->getRotation().getY(), preview->getTurn());

    for (int i = 0; i < 25; ++i)
        keyStep({"Q", "E"}); // both shoulders: zooms in
    EXPECT_NEAR(preview->getCamera()->getFov(), menu_constants::kViewerAngleNarrow, 1e-5f);
    for (int i = 0; i < 25; ++i)
        keyStep({"E"});
    EXPECT_NEAR(preview->getCamera()->getFov(), menu_constants::kViewerAngleWide, 1e-5f);

    // A new character keeps the height and the turn the player gave.
    preview->showCharacter(16, 2, 19);
    ASSERT_NE(preview->getCharacterModel(), nullptr);
    EXPECT_FLOAT_EQ(preview->getCharacterModel()->getPosition().getY(), 50.0f);
}

namespace {

// The dressing room's container in a data folder, over a recorder device so its pattern can be
// made a texture.
class CostumeDressingRoomTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        // Preset [w][t] carries w * 10 + t in its fog start; every preset has the field's grey.
        m_presets = std::make_unique<nerithenv::EnvironmentPresetSet>();
        for (int32_t w = 0; w < ambrix::kEnvWeathers; ++w)
            for (int32_t t = 0; t < ambrix::kEnvTimesOfDay; ++t) {
                m_presets->presets[w][t].fog.start = float(w * 10 + t);
                m_presets->presets[w][t].trueHDR.middleGray = 0.18f;
            }
    }
    void TearDown() override {
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        FileSystemTest::TearDown();
    }
    void writeRoom(const std::vector<uint8_t>& bytes) {
        writeFile("Data/x64/" + nerithenv::environmentContainerPath("S92_DRESSING_ROOM"), bytes);
    }
    static std::vector<uint8_t> pattern() {
        texfile::File file;
        file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(8 * 8 * 4, 0xC0), 8, 8, false));
        return texfile::writeTextureFile(file);
    }

    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<nerithenv::EnvironmentPresetSet> m_presets;
};

} // namespace

TEST_F(CostumeDressingRoomTest, TheRoomsFirstPresetLightsThePreviewAndItsPatternFallsAlongTheKeyLight) {
    // The first preset's ambient and key light; a later preset's key light must not be taken.
    ambrix::EnvData& first = m_presets->presets[0][0];
    for (int32_t c = 0; c < 3; ++c) {
        first.ambientLight.color[c] = 0.25f;
        first.parallelLights[0].color[c] = 2.0f + float(c);
        m_presets->presets[1][0].parallelLights[0].color[c] = 9.0f;
    }
    first.parallelLights[0].elevation = 45.0f;
    std::vector<uint8_t> container;
    ASSERT_TRUE(nerithenv::writeEnvironmentContainer(*m_presets, {{1, pattern()}}, container));
    writeRoom(container);
    const size_t deviceBlocks = m_gpuAllocator.liveBlocks();
    {
        CostumePreview preview;
        preview.setUp(nullptr);
        ambrix::AXResourceEnv* room = preview.getEnvironment();
        ASSERT_NE(room, nullptr);
        ambrix::RenderManager* render = preview.getRenderManager();
        EXPECT_EQ(render->getEnvironmentResource(), room);
        ASSERT_NE(render->getEnvironment(), nullptr);
        EXPECT_FLOAT_EQ(render->getEnvironment()->fog.start, 0.0f) << "weather 0, time of day 0";
        EXPECT_FLOAT_EQ(render->getEnvironment()->trueHDR.middleGray, CostumePreview::kRoomMiddleGray);
        // The room's lights reach the preview's light set: without them the dressing room and the
        // character are lit black.
        const ambrix::AXLightSet& lights = render->getLightSet();
        EXPECT_FLOAT_EQ(lights.getAmbient()[0], 0.25f);
        const ambrix::AXDirectionalLight& key = lights.getDirectional(0);
        EXPECT_FLOAT_EQ(key.color[0], 2.0f);
        EXPECT_FLOAT_EQ(key.color[2], 4.0f);
        EXPECT_LT(key.direction[1], -0.5f) << "a key light from 45 degrees up shines downward";
        const ambrix::AXFieldPatternMap& projector = preview.getPatternProjector();
        ASSERT_TRUE(projector.isEnabled()) << "the room's own pattern, without the white texture";
        EXPECT_NE(projector.getTexture(), nullptr);
        EXPECT_EQ(projector.getLightEntry(),
                  reinterpret_cast<const float*>(&render->getLightSet().getDirectional(0)));
    }
    EXPECT_EQ(m_gpuAllocator.liveBlocks(), deviceBlocks) << "the pattern texture went with the preview";
}

TEST_F(CostumeDressingRoomTest, ARoomThatIsNoContainerOrHasNoRecordLeavesThePreviewInItsOwnLight) {
    std::vector<nerithcontainer::Section> sections(2);
    sections[1].name = "pattern";
    sections[1].data = pattern();
    std::vector<uint8_t> image;
    ASSERT_TRUE(nerithcontainer::buildContainer(sections, 2, image));
    std::vector<uint8_t> noRecord;
    ASSERT_TRUE(gzblock::writeUnpackableContainer(noRecord, image.data(), image.size()));
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{'n', 'o', 'p', 'e'}, noRecord}) {
        writeRoom(bytes);
        CostumePreview preview;
        preview.setUp(nullptr);
        EXPECT_EQ(preview.getEnvironment(), nullptr);
        EXPECT_EQ(preview.getRenderManager()->getEnvironmentResource(), nullptr);
        ASSERT_NE(preview.getCamera(), nullptr) << "the preview still runs";
    }
}
