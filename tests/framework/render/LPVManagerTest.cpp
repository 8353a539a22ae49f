// The light propagation manager on a graphics device: the environment values and their bounds,
// when the volume is rebuilt, the stages of a frame read back as debug events, the temporal factor
// around a history reset, the voxel buffer's hand-over, what is published to the parameter object
// and the baked volume that suspends the stages.
#include "ResourceTestSupport.h"

#include "ambrix/env/EnvData.h"
#include "ambrix/env/EnvKeys.h"
#include "ambrix/render/FrameStack.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/render/SharedRenderResources.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/lpv/LightPropagationVolume.h"
#include "vxgl/lpv/SceneVoxelizer.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace ambrix;

namespace {

using Lines = std::vector<std::string>;

EnvLPV demoBlock() {
    EnvLPV block;
    block.width = block.height = block.depth = 8;
    block.voxelSize = 10.0f;
    block.iterationNum = 2;
    block.occlusionAmp = 0.5f;
    block.reflectAmp = 1.0f;
    block.interpolateRange = 0.5f;
    block.cascadeScale = 1.5f;
    block.shBlendFactor = 0.75f;
    block.peripheryFadeFactor = 0.1f;
    block.mergeType = 1;
    block.mergeStart = 2.0f;
    block.mergeEnd = 10.0f;
    return block;
}

class LPVManagerTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ASSERT_TRUE(m_device->setEventMarkersEnabled(true));
        m_stateManager = vxgl::CShaderStateManager::create(nullptr, nullptr);
        ASSERT_TRUE(createSharedRenderResources());
        ASSERT_TRUE(getSharedRenderResources()->initialize());
        m_parameter = vxgl::CLPVParameter::create(nullptr);
        ASSERT_NE(m_parameter, nullptr);
        vxgl::setLPVParameter(m_parameter);
        m_scene = vxgl::CScene::create(m_device, nullptr);
        m_context = vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(2, 4, 0, 1, true), nullptr);
        ASSERT_NE(m_scene, nullptr);
        ASSERT_NE(m_context, nullptr);
        m_words.assign(1 << 16, 0u);
        m_stack.init(m_words.data(), m_words.size() * 4);
        m_view.view = Matrix4::identity();
        m_view.projection = Matrix4::identity();
        m_view.viewProjection = Matrix4::identity();
        m_view.nearPlane = 1.0f;
        m_view.farPlane = 100.0f;
        m_view.fov = 1.0f;
        m_view.aspect = 2.0f;
        m_manager = LPVManager::acquire();
    }
    void TearDown() override {
        LPVManager::release();
        EXPECT_EQ(LPVManager::getInstance(), nullptr);
        m_context->release();
        m_scene->release();
        vxgl::setLPVParameter(nullptr);
        m_parameter->release();
        destroySharedRenderResources();
        if (m_stateManager != nullptr)
            m_stateManager->release();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }
    void frame() {
        m_manager->beginFrame(&m_view, m_scene, m_context);
        m_manager->collect(&m_models, &m_stack);
        m_manager->renderGeometry();
        m_manager->renderLight();
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // The debug events begun since from, in order.
    Lines eventsSince(const uint32_t* from) const {
        std::istringstream lines(vxgl::disassembleDisplayList(from, cursor()));
        Lines out;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("BEGIN_EVENT", 0) != 0)
                continue;
            std::istringstream words(line.substr(line.find(' ')));
            std::string word, text;
            words >> word;
            while (words >> word) {
                const uint32_t value = uint32_t(std::stoul(word, nullptr, 16));
                for (int byte = 0; byte < 4; ++byte)
                    if (const char c = char(value >> (8 * byte)); c != '\0')
                        text += c;
            }
            out.push_back(text);
        }
        return out;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_stateManager = nullptr;
    vxgl::CLPVParameter* m_parameter = nullptr;
    vxgl::CScene* m_scene = nullptr;
    vxgl::CSceneContext* m_context = nullptr;
    std::vector<uint32_t> m_words;
    FrameStack m_stack;
    std::vector<AXModelBase*> m_models;
    vxgl::S_CAMERA m_view{};
    LPVManager* m_manager = nullptr;
};

TEST_F(LPVManagerTest, EnvironmentValuesAreKeptInTheirBounds) {
    EXPECT_EQ(LPVManager::acquire(), m_manager) << "one instance";
    LPVManager::release();
    // The defaults before any environment.
    EXPECT_EQ(m_manager->getParameters().width, 32);
    EXPECT_FLOAT_EQ(m_manager->getParameters().fluxAmplification, 3.8f);
    EXPECT_EQ(m_manager->getParameters().iterations, 9);
    struct Case {
        int32_t width, height, depth, iterations;
        float occlusion, reflect;
        int32_t x, y, z, n;
        bool occlusionOn, reflectionOn;
    };
    const Case cases[] = {
        {0, 1, 2, 9, 0.0f, 1.0f, 1, 1, 2, 9, false, true},
        {-5, 500, 128, 0x7FFFFFFF, 0.5f, 0.0f, 1, 128, 128, 64, true, false},
        {32, 16, 129, -3, -1.0f, -1.0f, 32, 16, 128, 0, false, false},
    };
    for (const Case& c : cases) {
        EnvLPV block = demoBlock();
        block.width = c.width;
        block.height = c.height;
        block.depth = c.depth;
        block.iterationNum = c.iterations;
        block.occlusionAmp = c.occlusion;
        block.reflectAmp = c.reflect;
        m_manager->readEnvironment(block);
        EXPECT_EQ(m_manager->getParameters().width, c.x);
        EXPECT_EQ(m_manager->getParameters().height, c.y);
        EXPECT_EQ(m_manager->getParameters().depth, c.z);
        EXPECT_EQ(m_manager->getParameters().iterations, c.n);
        EXPECT_EQ(m_manager->isOcclusionOn(), c.occlusionOn);
        EXPECT_EQ(m_manager->isReflectionOn(), c.reflectionOn);
    }
    // The block's 25 keys in storage order, 4 bytes each.
    const char* names[] = {"Width", "Height", "Depth", "VoxelSize", "IterationNum", "Displacement", "InjectionType",
                           "ScatterInj", "LightScale", "LocalLightScale", "FluxAmp", "OcclusionAmp", "ReflectAmp",
                           "InterpolateRange", "CascadeScale", "SHBlendFactor", "AmdMergeType", "AmdMergeStart",
                           "AmdMergeEnd", "AmdMergeStartRate", "DiffuseScale", "InjectionWeight",
                           "LocalLightScatterInj", "PeripheryFadeRange", "PeripheryFadeFactor"};
    ASSERT_EQ(std::size(kEnvLPVKeys), 25u);
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_STREQ(kEnvLPVKeys[i].name, names[i]);
        EXPECT_EQ(kEnvLPVKeys[i].offset, i * 4);
    }
}

TEST_F(LPVManagerTest, AChangedGridRebuildsAtTheNextFrameOnlyAndNotWithoutCells) {
    EXPECT_TRUE(m_manager->isRebuildNeeded());
    // The default cell size is 0: nothing is built and the stages rest.
    const uint32_t* from = cursor();
    frame();
    EXPECT_EQ(m_manager->getVolume(), nullptr);
    EXPECT_TRUE(m_manager->isRebuildNeeded());
    EXPECT_TRUE(eventsSince(from).empty());

    m_manager->readEnvironment(demoBlock());
    frame();
    ASSERT_NE(m_manager->getVolume(), nullptr);
    EXPECT_FALSE(m_manager->isRebuildNeeded());
    EXPECT_EQ(m_manager->getVolume()->getSizeX(), 8u);
    ASSERT_NE(m_manager->getVoxelizer(), nullptr);
    ASSERT_NE(m_manager->getVoxelizer()->getVoxelBuffer(), nullptr);
    EXPECT_EQ(m_manager->getVoxelizer()->getVoxelBuffer()->getCellCount(), 512u);

    m_manager->readEnvironment(demoBlock());
    EXPECT_FALSE(m_manager->isRebuildNeeded()) << "the same grid";
    EnvLPV wider = demoBlock();
    wider.width = 16;
    m_manager->readEnvironment(wider);
    EXPECT_TRUE(m_manager->isRebuildNeeded());
    EXPECT_EQ(m_manager->getVolume()->getSizeX(), 8u) << "not before the next frame";
    frame();
    EXPECT_EQ(m_manager->getVolume()->getSizeX(), 16u);
    EXPECT_EQ(m_manager->getVoxelizer()->getVoxelBuffer()->getCellCount(), 1024u);
}

TEST_F(LPVManagerTest, AFrameRunsItsPassesAndPublishesTheVolume) {
    m_manager->readEnvironment(demoBlock());
    const uint32_t* from = cursor();
    frame();
    const Lines events = eventsSince(from);
    const Lines expected = {"InjectionAndPropagationLPV", "InjectionVPL", "Clear LPVBuffer", "Injection parallel vpl",
                            "Render RSM", "Injection VPL", "Propagate LPVBuffer"};
    EXPECT_EQ(events, expected);
    // Published: two cascades (scale 1.5) over the one-cascade volume repeat cascade 0's pair.
    vxgl::CCascadeLightPropagationVolume* volume = m_manager->getVolume();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(m_parameter->getCascadeLevelCount(), 2);
    EXPECT_FLOAT_EQ(m_parameter->getBlendRegion()[0], 0.75f);
    for (uint32_t cascade : {0u, 1u}) {
        EXPECT_EQ(std::memcmp(m_parameter->getCascadeMatrix(false, cascade), volume->getSnapped(0).raw(), 64), 0);
        EXPECT_EQ(std::memcmp(m_parameter->getCascadeMatrix(true, cascade), volume->getUnsnapped(0).raw(), 64), 0);
    }
    vxgl::CCombinedPropagationVolume* result =
        volume->getSlot(vxgl::CCascadeLightPropagationVolume::SLOT_PROPAGATION);
    EXPECT_EQ(m_parameter->getTextureBinding(), &result->textureOf(0, false)->getData());
    // One cascade published: the floor of the blend value.
    EnvLPV single = demoBlock();
    single.cascadeScale = 1.0f;
    m_manager->readEnvironment(single);
    frame();
    EXPECT_EQ(m_parameter->getCascadeLevelCount(), 1);
    EXPECT_FLOAT_EQ(m_parameter->getBlendRegion()[0], LPVManager::kTolerance);
    EXPECT_EQ(getLightPropagationFigures().width, 8);
    EXPECT_GE(getLightPropagationFigures().framesPropagated, 2);
}

TEST_F(LPVManagerTest, TheHistoryResetZeroesTheNextTemporalFactorOnly) {
    EnvLPV block = demoBlock();
    block.interpolateRange = 1.5f;
    m_manager->readEnvironment(block);
    std::vector<float> factors;
    for (int f = 0; f < 4; ++f) {
        if (f == 2)
            m_manager->setHistoryReset(false);
        frame();
        factors.push_back(m_manager->getLastTemporalFactor());
    }
    // The first frame after acquiring and the frame after the reset forget; the range is clamped.
    EXPECT_EQ(factors, (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(LPVManagerTest, PropagationTakesTheVoxelBufferOnlyForVoxelInjectionWithOcclusion) {
    struct Case {
        int32_t injectionType;
        float occlusion;
        bool voxels;
    };
    for (const Case& c : {Case{2, 0.5f, true}, Case{2, 0.0f, false}, Case{0, 0.5f, false}, Case{1, 0.5f, false}}) {
        EnvLPV block = demoBlock();
        block.injectionType = c.injectionType;
        block.occlusionAmp = c.occlusion;
        m_manager->readEnvironment(block);
        const uint32_t* from = cursor();
        frame();
        EXPECT_EQ(m_manager->usedVoxelBuffer(), c.voxels) << c.injectionType << " " << c.occlusion;
        const Lines events = eventsSince(from);
        const bool voxelised = std::find(events.begin(), events.end(), "Voxelize") != events.end();
        EXPECT_EQ(voxelised, c.injectionType == 2) << c.injectionType;
    }
}

TEST_F(LPVManagerTest, ABakedVolumeSuspendsTheStagesAndPublishesItsMatrices) {
    m_manager->readEnvironment(demoBlock());
    // A 4 x 4 x 6 volume whose attribute 7 holds two matrices.
    struct Attribute {
        uint16_t id;
        uint8_t words;
        uint8_t last;
        float matrices[32];
    } attribute{7, 32, 1, {}};
    for (int i = 0; i < 32; ++i)
        attribute.matrices[i] = float(i);
    vxgl::CDX11TexContext* set = m_device->createTexContext(1);
    ASSERT_NE(set, nullptr);
    vxgl::S_TEXTURE_DATA record{};
    record.width = 4;
    record.height = 4;
    record.depth = 6;
    set->getEntries()[0] = &record;
    EXPECT_EQ(m_manager->setBakedVolume(set), nullptr) << "no matrices";
    record.attributes = &attribute;
    attribute.words = 8;
    EXPECT_EQ(m_manager->setBakedVolume(set), nullptr) << "an attribute too short for two matrices";
    attribute.words = 32;
    EXPECT_EQ(m_manager->setBakedVolume(set), set);
    EXPECT_EQ(m_parameter->getCascadeLevelCount(), 1);
    EXPECT_EQ(m_parameter->getCascadeMatrix(false, 0)[0], 16.0f) << "the second stored matrix first";
    EXPECT_EQ(m_parameter->getCascadeMatrix(true, 0)[0], 0.0f);
    const uint32_t* from = cursor();
    frame();
    EXPECT_TRUE(eventsSince(from).empty());
    EXPECT_EQ(m_manager->getVolume(), nullptr) << "the dynamic volume waits";
    EXPECT_EQ(m_manager->setBakedVolume(nullptr), nullptr);
    frame();
    EXPECT_NE(m_manager->getVolume(), nullptr);
    vxgl::setLPVParameter(nullptr);
    EXPECT_EQ(m_manager->setBakedVolume(set), nullptr) << "no parameter object";
    vxgl::setLPVParameter(m_parameter);
    set->getEntries()[0] = nullptr;
    set->release();
}

} // namespace
