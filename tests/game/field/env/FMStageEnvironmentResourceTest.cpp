// The stage's map load reads the map's environment through the framework field, which applies it
// and hands it to the render manager; the manager then blends the block in force between its
// presets.
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/system/System.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "EnvironmentTableWriter.h"
#include "FieldCollisionSupport.h"
#include "FieldSceneWriter.h"
#include "GzBlockWriter.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "field/world/FMStage.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace {

namespace fs = nerithfieldscene;

class FMStageEnvironmentResourceTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        vxgl::S_COLLISION_ENGINE_SETTINGS settings;
        settings.systemFileDevice.flags = 0;
        m_root = vxgl::createCollisionEngine(&m_heap, 1, &settings, 64, false);
        ASSERT_NE(m_root, nullptr);
        // The field's containers come through the resource loader.
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        // Preset [w][t] carries w * 10 + t in its fog start and its key light's elevation.
        table = std::make_unique<nerithenv::EnvironmentPresetSet>();
        for (int32_t w = 0; w < 5; ++w)
            for (int32_t t = 0; t < 4; ++t) {
                table->presets[w][t].fog.start = float(w * 10 + t);
                table->presets[w][t].parallelLights[0].elevation = float(w * 10 + t);
            }
    }
    void TearDown() override {
        // The environment may live in the test heaps, which go before the members.
        stage.release();
        ambrix::terminateResourceLoader();
        if (m_root != nullptr)
            m_root->release();
        FileSystemTest::TearDown();
    }
    // A main container of the map (without it the field reads nothing of the map).
    void writeMain(const std::string& folder) {
        std::vector<uint8_t> packed;
        ASSERT_TRUE(fs::buildSceneContainer({{ambrix::AXField::kLightSection, fs::buildLightSection({})}}, 15, packed));
        writeFile("Data/x64/" + fs::mainContainerPath(folder), packed);
    }
    void writeContainer(const std::string& folder, const std::vector<uint8_t>& section) {
        std::vector<nerithcontainer::Section> sections(1);
        sections[0].name = "environment";
        sections[0].data = section;
        std::vector<uint8_t> image;
        ASSERT_TRUE(nerithcontainer::buildContainer(sections, 1, image));
        std::vector<uint8_t> packed;
        ASSERT_TRUE(gzblock::writeUnpackableContainer(packed, image.data(), image.size()));
        writeFile("Data/x64/" + nerithenv::environmentContainerPath(folder), packed);
    }

    fieldtest::CountingCollisionHeap m_heap;
    vxgl::CCollisionEngine* m_root = nullptr;
    FMStage stage;
    std::unique_ptr<nerithenv::EnvironmentPresetSet> table;
};

TEST_F(FMStageEnvironmentResourceTest, TheMapsEnvironmentStartsAtTheClearMorningAndTheSkyBlendsToAnotherPreset) {
    writeMain("f30");
    std::vector<uint8_t> container;
    ASSERT_TRUE(nerithenv::writeEnvironmentContainer(*table, container));
    writeFile("Data/x64/" + nerithenv::environmentContainerPath("f30"), container);
    stage.getEnvironmentBlock()->fog.start = -1.0f;

    ASSERT_TRUE(stage.loadField("f30"));
    ambrix::RenderManager& render = *stage.getRenderManager();
    ASSERT_NE(stage.getEnvironmentResource(), nullptr);
    EXPECT_EQ(stage.getEnvironmentResource(), stage.getField()->getEnvironment()) << "the field's record";
    EXPECT_EQ(render.getEnvironmentResource(), stage.getEnvironmentResource());
    EXPECT_EQ(render.getEnvironment(), &stage.getEnvironmentResource()->current);
    EXPECT_FLOAT_EQ(render.getEnvironment()->fog.start, 0.0f);
    // Applied as it loads: the scene fog and the key light come from preset [0][0].
    ASSERT_NE(render.getParallelLight(0), nullptr);
    EXPECT_FLOAT_EQ(render.getParallelLight(0)->start, 0.0f);
    EXPECT_EQ(render.getLightSet().getDirectionalCount(), 2);

    // What the sky does for heavy rain in the evening: halfway, then all the way.
    ASSERT_TRUE(render.setEnvironmentTarget(3, 2));
    render.blendEnvironment(0.5f);
    EXPECT_FLOAT_EQ(render.getEnvironment()->fog.start, 16.0f);
    render.blendEnvironment(1.0f);
    EXPECT_FLOAT_EQ(render.getEnvironment()->parallelLights[0].elevation, 32.0f);
}

TEST_F(FMStageEnvironmentResourceTest, AShortSectionKeepsWhatWasReadAndAMissingOneLeavesTheStagesBlock) {
    // A first map with an environment, then a map whose section ends early (its presets are
    // there up to the end) and one with none: nothing of the first map stays behind.
    writeMain("f30");
    std::vector<uint8_t> container;
    ASSERT_TRUE(nerithenv::writeEnvironmentContainer(*table, container));
    writeFile("Data/x64/" + nerithenv::environmentContainerPath("f30"), container);
    ASSERT_TRUE(stage.loadField("f30"));
    ASSERT_NE(stage.getEnvironmentResource(), nullptr);
    stage.getEnvironmentBlock()->fog.start = -1.0f;

    std::vector<uint8_t> shortSection = nerithenv::writeEnvironmentSection(*table);
    shortSection.resize(shortSection.size() - 4);
    writeContainer("f31", shortSection);
    writeMain("f31");
    writeMain("f32");
    stage.release();
    ASSERT_TRUE(stage.loadField("f31"));
    ASSERT_NE(stage.getEnvironmentResource(), nullptr) << "a short section is still an environment";
    EXPECT_EQ(stage.getRenderManager()->getEnvironmentResource(), stage.getEnvironmentResource());
    EXPECT_FLOAT_EQ(stage.getEnvironmentResource()->presets[4][3].fog.start, 43.0f) << "read before the end";

    stage.release();
    ASSERT_TRUE(stage.loadField("f32"));
    const ambrix::RenderManager& render = *stage.getRenderManager();
    EXPECT_EQ(stage.getEnvironmentResource(), nullptr);
    EXPECT_EQ(render.getEnvironmentResource(), nullptr);
    EXPECT_EQ(render.getEnvironment(), stage.getEnvironmentBlock());
    EXPECT_FLOAT_EQ(render.getEnvironment()->fog.start, -1.0f);
}

} // namespace
