// The effect service: start-up groups and blend tables, the slow-frame rule, the effect shader's
// scene copy and colour, group updates, drawing and the gathered data counts.
#include "TestTextures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../vxgl/effect/RecordedCommands.h"
#include "CollisionHeapSupport.h"
#include "EffectFileFixtures.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/camera/AXCamera.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/ParticleElements.h"
#include "vxgl/material/EffectShader.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/system/StandInLog.h"

using namespace ambrix;

namespace {

class EffectServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_device.get(), nullptr);
        vxgl::standInLog().clear();
    }
    void TearDown() override {
        stopEffectService();
    }

    testsupport::TestGraphicsDevice m_device;
};

void expectBlendTable(const vxgl::CDX11EffectDisplayList& group, const vxgl::EffectBlendTable& table) {
    vxgl::CDX11EffectDisplayList& mutableGroup = const_cast<vxgl::CDX11EffectDisplayList&>(group);
    for (int kind = 0; kind < vxgl::kEffectBlendKinds; ++kind) {
        EXPECT_EQ(mutableGroup.blendTable()[0][kind], table[0][kind]) << kind;
        EXPECT_EQ(mutableGroup.blendTable()[1][kind], table[1][kind]) << kind;
    }
}

TEST_F(EffectServiceTest, StartUpSetsTheEffectCollisionSystemUpOnceOnTheCollisionEngine) {
    vxgl::CEffectCollisionSystem::reset();
    ASSERT_TRUE(startEffectService());
    EXPECT_FALSE(vxgl::CEffectCollisionSystem::isInitialized()) << "no bounding-volume context: no set-up";
    EXPECT_EQ(vxgl::CEffectCollisionSystem::getCollisionEngine(), nullptr) << "no engine at set-up";
    stopEffectService();

    vxgl::CEffectCollisionSystem::reset();
    collisionheap::ThreadSafeTestHeap heap;
    vxgl::CCollisionEngine* root = collisionheap::createTestRoot(heap);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(startEffectService());
    EXPECT_EQ(vxgl::CEffectCollisionSystem::getCollisionEngine(), root);
    stopEffectService();
    root->release();
    EXPECT_EQ(vxgl::CEffectCollisionSystem::getCollisionEngine(), nullptr) << "a released root is not kept";
    vxgl::CEffectCollisionSystem::reset();
}

TEST_F(EffectServiceTest, StartUpMakesSevenGroupsInEightMiBWithTheServiceBlendSet) {
    getEffectGroupTaken()[3] = true;
    ASSERT_TRUE(startEffectService());
    ASSERT_NE(getEffectSystem(), nullptr);
    ASSERT_NE(getEffectSystem()->getEffectWorkPool(), nullptr);
    EXPECT_EQ(getEffectSystem()->getEffectWorkPool()->size, 8u * 1024u * 1024u);
    EXPECT_NE(getEffectSystem()->getGpuShaderManager(), nullptr);
    const uint32_t capacities[] = {8192, 8192, 4096, 4096, 1312, 1312, 1312};
    for (int32_t i = 0; i < kEffectGroupCount; ++i) {
        vxgl::CDX11EffectDisplayList* group = getEffectGroup(i);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->getCapacity(), capacities[i]);
        EXPECT_EQ(group->getVertexCapacity(), 4 * capacities[i]);
        EXPECT_EQ(group->getFrameCount(), 2u);
        expectBlendTable(*group, kServiceEffectBlendTable);
        EXPECT_FALSE(getEffectGroupTaken()[i]);
    }
    EXPECT_EQ(getEffectGroup(7), nullptr);
    EXPECT_EQ(getEffectGroup(-1), nullptr);
    EXPECT_EQ(getEffectFrameMode(), EFFECT_FRAME_BY_TIME);

    applyEffectBlendTables(false);
    expectBlendTable(*getEffectGroup(6), vxgl::effectDefaultBlendTable());
    EXPECT_EQ(vxgl::effectDefaultBlendTable()[0][3], 0x114422u);
    setEffectFrameMode(EFFECT_FRAME_ALWAYS_SLOW);
    expectBlendTable(*getEffectGroup(0), kServiceEffectBlendTable);
    applyDefaultEffectBlendTables(5); // groups 5 and 6 only
    expectBlendTable(*getEffectGroup(4), kServiceEffectBlendTable);
    expectBlendTable(*getEffectGroup(5), vxgl::effectDefaultBlendTable());

    stopEffectService();
    EXPECT_EQ(getEffectSystem(), nullptr);
    EXPECT_EQ(getEffectGroup(0), nullptr);
}

TEST_F(EffectServiceTest, WithoutAnEffectSystemNothingIsMadeOrDrawn) {
    EXPECT_EQ(getEffectSystem(), nullptr);
    EXPECT_EQ(getEffectGroup(0), nullptr);
    AXCamera camera;
    EXPECT_FALSE(beginEffectGroupDraw(0, &camera, nullptr, nullptr));
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    updateEffectGroup(*device.get(), 0, 1);
    EXPECT_EQ(gatherEffectGroupData(nullptr, nullptr, nullptr, nullptr, 128), 0);
}

TEST_F(EffectServiceTest, SlowFrameRuleByMode) {
    ASSERT_TRUE(startEffectService());
    const struct {
        int32_t mode;
        float seconds;
        bool slow;
    } cases[] = {
        {EFFECT_FRAME_BY_TIME, 0.0345f, true},        {EFFECT_FRAME_BY_TIME, 0.03448276f, false},
        {EFFECT_FRAME_BY_TIME, 0.016f, false},        {EFFECT_FRAME_ALWAYS_SLOW, 0.0f, true},
        {EFFECT_FRAME_NEVER_SLOW, 1.0f, false},       {7, 1.0f, false},
    };
    for (const auto& c : cases) {
        setEffectFrameMode(c.mode);
        EXPECT_EQ(isEffectFrameSlowAt(c.seconds), c.slow) << c.mode << " " << c.seconds;
    }
}

// The shared depth target a start saw is not handed to a shader after the stop: the render
// targets may have released it by then.
TEST_F(EffectServiceTest, AShaderHandedOverAfterTheStopGetsNoDepthTargetOfTheLastStart) {
    testsupport::TestTexture depth(16, 16);
    setSceneRenderTargets(nullptr, 0, depth.get());
    ASSERT_TRUE(startEffectService());
    stopEffectService();
    setSceneRenderTargets(nullptr, 0, nullptr);
    vxgl::CVXGLEffectShader shader;
    setEffectShader(&shader);
    EXPECT_EQ(shader.getDepthTexture(), nullptr);
    forgetEffectShader(&shader);
}

TEST_F(EffectServiceTest, ShaderGetsOneSceneCopyPerNewShaderAndItsColour) {
    testsupport::TestTexture depth(16, 16);
    ASSERT_TRUE(startEffectService());
    vxgl::CVXGLEffectShader shader;
    setEffectShaderColor({0.5f, 0.5f, 0.5f}); // no shader yet: nothing
    setEffectShader(&shader);
    setEffectShader(&shader);
    setEffectShader(nullptr);
    // Nothing is lent: the scene texture the effects sample is the service's own scene copy.
    vxgl::CDX11Texture* firstCopy = const_cast<vxgl::CDX11Texture*>(getEffectSceneTexture());
    ASSERT_NE(firstCopy, nullptr);
    // Held, so that the next copy cannot take its place in memory.
    firstCopy->addRef();
    EXPECT_EQ(getEffectSceneTexture()->getWidth(), m_device->getBackBufferWidth());
    EXPECT_EQ(getEffectSceneTexture()->getHeight(), m_device->getBackBufferHeight());
    EXPECT_EQ(shader.getTexture(1), &getEffectSceneTexture()->getData());
    EXPECT_EQ(shader.getTextureChanges(), 1);

    vxgl::CVXGLEffectShader other;
    setEffectShader(&other);
    EXPECT_EQ(other.getDepthTexture(), getSharedDepthTarget());
    EXPECT_EQ(other.getDepthKind(), 3);
    EXPECT_EQ(other.getEffectFlags() & 6u, 4u) << "decoded with the viewport's depth range";
    EXPECT_NE(other.getEffectFlags() & vxgl::CVXGLEffectShaderBase::FLAG_SLOT_LAYOUT, 0u)
        << "the shader's resource slot layout is switched on";
    EXPECT_NE(getEffectSceneTexture(), firstCopy) << "a new shader gets a new scene copy";
    firstCopy->release();
    bindEffectTexture(depth.get());
    EXPECT_EQ(other.getTexture(0), &depth.get()->getData());
    bindEffectSceneCopy();
    EXPECT_EQ(other.getTexture(1), &getEffectSceneTexture()->getData());
    EXPECT_EQ(other.getTextureChanges(), 3);

    setEffectShaderColor({0.25f, 0.5f, 0.75f});
    EXPECT_EQ(other.colorConstant(), Vector4(0.25f, 0.5f, 0.75f, 1.0f));
    setEffectShaderColor({-1.0f, 0.1f, 0.2f});
    EXPECT_EQ(other.colorConstant(), Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

// A lent scene texture takes the shader's texture 1 and is what the effects sample until it is
// given back; the scene copy then serves again.
TEST_F(EffectServiceTest, ALentSceneTextureServesUntilItIsGivenBack) {
    testsupport::TestTexture scene(16, 16);
    ASSERT_TRUE(startEffectService());
    setEffectSceneTexture(scene.get());
    EXPECT_EQ(getEffectSceneTexture(), scene.get()) << "lent before any shader";
    restoreEffectSceneTexture();
    EXPECT_EQ(getEffectSceneTexture(), nullptr);
    vxgl::CVXGLEffectShader shader;
    setEffectShader(&shader);
    setEffectSceneTexture(scene.get());
    EXPECT_EQ(getEffectSceneTexture(), scene.get());
    EXPECT_EQ(shader.getTexture(1), &scene.get()->getData());
    setEffectSceneTexture(nullptr);
    ASSERT_NE(getEffectSceneTexture(), nullptr);
    EXPECT_NE(getEffectSceneTexture(), scene.get()) << "the scene copy serves again";
    EXPECT_EQ(shader.getTexture(1), &getEffectSceneTexture()->getData());
    forgetEffectShader(&shader);
}

TEST_F(EffectServiceTest, GroupsOpenCloseAndDrawTheirListsFrameByFrame) {
    ASSERT_TRUE(startEffectService());
    vxgl::CVXGLEffectShader shader;
    setEffectShader(&shader);
    AXCamera camera;
    EXPECT_FALSE(beginEffectGroupDraw(9, &camera, nullptr, nullptr));
    EXPECT_FALSE(beginEffectGroupDraw(0, nullptr, nullptr, nullptr));
    drawEngineEffect(nullptr);
    EXPECT_EQ(getEffectServiceStats().objectsRegistered, 0u) << "nothing open: nothing registered";

    ASSERT_TRUE(beginEffectGroupDraw(0, &camera, nullptr, nullptr));
    vxgl::CDX11EffectDisplayList* list = getEffectGroup(0);
    EXPECT_TRUE(list->isOpen());
    EXPECT_EQ(getEffectSystem()->getCurrentDisplayList(), list);
    EXPECT_FALSE(beginEffectGroupDraw(0, &camera, nullptr, nullptr)) << "an open list is not opened again";
    endEffectGroupDraw();
    endEffectGroupDraw();
    EXPECT_FALSE(list->isOpen());
    EXPECT_EQ(getEffectSystem()->getCurrentDisplayList(), nullptr);
    EXPECT_EQ(list->currentFrame().state.load(), vxgl::EFFECT_FRAME_READY);
    EXPECT_EQ(getEffectServiceStats().listsBegun, 1u);
    EXPECT_EQ(getEffectServiceStats().listsEnded, 1u);

    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    updateEffectGroup(*device.get(), 0, 0);
    updateEffectGroup(*device.get(), 7, 0);
    const vxgl::CDX11Texture* copy = getEffectSceneTexture();
    EXPECT_EQ(device->getRecordCache().views[4][0], copy != nullptr ? copy->getData().getSelectedView() : nullptr)
        << "the drawn group reads the scene copy at pixel slot 0";
    EXPECT_EQ(list->currentFrame().state.load(), vxgl::EFFECT_FRAME_FREE) << "the drawn frame is handed back";

    // No list holds graphics-particle objects: the draw pass adds nothing to the base.
    EXPECT_EQ(gatherEffectGroupData(nullptr, nullptr, nullptr, nullptr, 128), 0);
}

// The camera handed over each frame also hands the shared depth target to the graphics-processor
// particles: the manager's depth collision sees it from the system's copy of the camera, decoded
// with the viewport's depth range; a later depth target replaces it on the next frame.
TEST_F(EffectServiceTest, TheFramesCameraHandsTheSharedDepthToTheParticlesDepthCollision) {
    vxgl::CDX11Texture* depth = m_device->createRenderTarget(64, 32, 1, 5, 0, 0);
    ASSERT_NE(depth, nullptr);
    setSceneRenderTargets(nullptr, 0, depth);
    ASSERT_TRUE(startEffectService());
    vxgl::CDX11GPUParticleShaderManager* manager = getEffectSystem()->getGpuShaderManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getDepthTexture(), nullptr) << "nothing before the first camera";
    setEffectCamera(nullptr);
    EXPECT_EQ(manager->getDepthTexture(), nullptr);
    AXCamera camera;
    setEffectCamera(&camera);
    EXPECT_EQ(manager->getDepthTexture(), depth);
    EXPECT_EQ(manager->getCamera(), &getEffectSystem()->camera().getBlock());
    EXPECT_EQ(manager->getDepthFormat(), 3);
    stopEffectService();
    setSceneRenderTargets(nullptr, 0, nullptr);
    depth->release();
}

// Where the kind-10 nodes were asked to write their lights.
std::vector<int32_t> g_lightStarts;

// Each frame's light count is the 128 listed lights and then the lights the groups' kind-10
// particles write into the light buffers, group after group from index 128; the buffers are the
// passes' compute outputs. Nothing is added once the service has stopped.
TEST_F(EffectServiceTest, TheFramesLightCountTakesTheLightsTheGroupsParticlesWriteAfterTheListedOnes) {
    ASSERT_TRUE(initRenderResources(m_device.get()));
    ASSERT_TRUE(startEffectService());
    // The system installed the element kinds; the kind-10 node here only notes where it writes.
    const vxgl::S_EFFECT_ELEMENT_OPS* installed = &vxgl::effectElementOps(10);
    static vxgl::S_EFFECT_ELEMENT_OPS row;
    row = *installed;
    row.drawGpu = [](uint8_t*, void*, int32_t start, void*) { g_lightStarts.push_back(start); };
    vxgl::setEffectElementOps(10, &row);
    g_lightStarts.clear();

    testsupport::TestTextureHeap heap;
    vxgl::CEffectData* data = effectfixture::readEffectData(effectfixture::oneNodeEffectFile(10, vxgl::kEffectNodeFlagGpu), &heap);
    ASSERT_NE(data, nullptr);
    vxgl::CEffectObject* object = getEffectSystem()->createEffectObject(data, nullptr, &heap);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->getFlags() & vxgl::kEffectObjectKind10, 0u);
    // The node's draw size: the number of lights it writes.
    auto* effect = static_cast<vxgl::CParticleEffect*>(object->getContainer(0)->getEffect(0));
    const int32_t lights = 5;
    std::memcpy(vxgl::particleElement(effect->getSystem(), vxgl::ParticleList::Nodes, 0) + 12, &lights, 4);
    object->getContainer(0)->update(1.0f / 60.0f);

    // The same object in groups 0 and 2; the other groups hold no graphics-particle objects.
    AXCamera camera;
    for (int32_t group : {0, 2}) {
        ASSERT_TRUE(beginEffectGroupDraw(group, &camera, nullptr, nullptr)) << group;
        drawEngineEffect(object);
        endEffectGroupDraw();
    }
    const uint32_t* from = m_device->getCursor();
    prepareLightCount();
    EXPECT_EQ(getLightListCount(), 128 + 2 * lights);
    EXPECT_EQ(g_lightStarts, (std::vector<int32_t>{128, 128 + lights}));
    const std::vector<std::string> commands = effecttest::recordedLines(from, m_device->getCursor());
    auto times = [&](const std::string& line) { return std::count(commands.begin(), commands.end(), line); };
    auto view = [](vxgl::CDX11Buffer* buffer) {
        return effecttest::pointerWords(buffer->getUnorderedView());
    };
    ASSERT_NE(getLightExAttributeBuffer(), nullptr);
    // Bound for each of the two groups; the fourth output is bound empty, and every output is
    // unbound after each group.
    EXPECT_EQ(times("COMPUTE_UAV " + view(getLightPositionBuffer())), 2);
    EXPECT_EQ(times("COMPUTE_UAV(0x1) " + view(getLightAttributeBuffer())), 2);
    EXPECT_EQ(times("COMPUTE_UAV(0x2) " + view(getLightExAttributeBuffer())), 2);
    EXPECT_EQ(times("COMPUTE_UAV(0x3) 0x0 0x0"), 4);

    // The groups hold the object until they are released.
    object->release();
    stopEffectService();
    prepareLightCount();
    EXPECT_EQ(getLightListCount(), 128);
    vxgl::setEffectElementOps(10, installed);
    data->release();
    releaseRenderResources();
}

} // namespace
