// The game's post-effect manager: creation by id, list lifetimes, the event commands and the
// post-effect wait, the scene pass and list passes against the recording context, and the quit
// path.
#include "TestTextures.h"
#include "camera/effect/PostEffectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../PostEffectTestSupport.h"
#include "camera/effect/PostEffectBlur.h"
#include "camera/effect/PostEffectCrossFade.h"
#include "ambrix/render/RenderManager.h"
#include "camera/effect/PostEffectFade.h"
#include "camera/effect/PostEffectSimHDRAndDOF.h"
#include "camera/effect/PostEffectSoftDOF.h"
#include "ambrix/camera/AXCamera.h"
#include "event/EventCmdArgList.h"
#include "RecordedCommands.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "ambrix/env/EnvData.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "vxgl/system/StandInLog.h"

namespace {

std::vector<vxgl::CDX11Texture*> g_capturesAdded;
std::vector<vxgl::CDX11Texture*> g_capturesRemoved;
bool g_managerTestQuitting = false;

void managerTestAddCapture(vxgl::CDX11Texture* target) { g_capturesAdded.push_back(target); }
void managerTestRemoveCapture(vxgl::CDX11Texture* target) { g_capturesRemoved.push_back(target); }
bool managerTestQuit() { return g_managerTestQuitting; }

// Whether the pack's post effect has rendered its technique 0 since it was loaded.
bool managerTestRan(const char* package) {
    const vxgl::CPostEffect* effect = ambrix::findPostEffect(package);
    return effect != nullptr && effect->getCurrentTechnique() == 0;
}

// The scene input the post effect last rendered with.
const vxgl::CDX11Texture* managerTestSource(const char* package) {
    const vxgl::CPostEffect* effect = ambrix::findPostEffect(package);
    return effect != nullptr ? effect->getTextureList()->findTextureBySemantic("INPUT_SCENE") : nullptr;
}

EventCmdArgList managerTestCommand(std::vector<uint32_t> words) { return EventCmdArgList(std::move(words)); }

class PostEffectManagerTest : public testing::Test {
protected:
    void SetUp() override {
        pack.add("PostEffectBase.vps", {});
        pack.add("PostEffectFade.vps", {{"fColorRate", 1}});
        pack.add("PostEffectBlur.vps", {{"CX", 1}});
        pack.add("PostEffectGlow.vps", {});
        pack.add("PostEffectSimHDRAndDOF.vps", {});
        pack.add("PostEffectSimHDRAndDOF_sbg.vps", {});
        pack.add("PostEffectCrossFade.vps", {{"INPUT", 0}});
        pack.install();
        PostEffectServices services;
        services.addCaptureTarget = &managerTestAddCapture;
        services.removeCaptureTarget = &managerTestRemoveCapture;
        services.quitRequested = &managerTestQuit;
        setPostEffectServices(services);
        g_capturesAdded.clear();
        g_capturesRemoved.clear();
        g_managerTestQuitting = false;
        ASSERT_NE(device.get(), nullptr);
        manager.initialize();
        vxgl::standInLog().clear();
    }
    void TearDown() override {
        manager.finalize();
    }

    bool waitDone() {
        bool done = false;
        EXPECT_TRUE(manager.checkWait(managerTestCommand({PostEffectManager::kCmdWaitPostEffect}), &done));
        return done;
    }
    void drawFrameLists() {
        manager.renderList(*device.get(), 1);
        manager.renderList(*device.get(), 2);
    }

    testsupport::PostEffectPackFixture pack;
    // The capture targets are made through the device.
    testsupport::TestGraphicsDevice device;
    PostEffectManager manager;
};

TEST_F(PostEffectManagerTest, IdsBuildTheirClassesAndGapsBuildNothing) {
    struct Case {
        int32_t id;
        const char* name; // null: nothing is created
    };
    const Case cases[] = {{0, "Fade"},          {1, "Blur"},       {2, "SepiaOld"},     {3, "CrossFade"},
                          {4, nullptr},         {5, "Negative"},   {6, "glow"},         {7, nullptr},
                          {8, nullptr},         {9, "Hue"},        {10, "Gamma"},       {11, "Color"},
                          {12, "Blur"},         {13, "Sepia"},     {14, "Monotone"},    {15, "TexFilter"},
                          {16, "Wave"},         {17, "SoftDOF"},   {18, "glowLight"},   {19, "MonotoneSRGB"},
                          {20, "MonotoneSRGBLight"}, {21, "WaveOutside"}, {22, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PostEffectBase* effect = manager.createPostEffect(c.id, 0, -1.0f, 1, nullptr, nullptr);
        if (c.name == nullptr) {
            EXPECT_EQ(effect, nullptr);
            continue;
        }
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getName(), c.name);
        EXPECT_EQ(manager.getList(1).back(), effect);
    }
    EXPECT_EQ(manager.getListedCount(), 19);
    // Ids 1 and 12 differ only in the package they bind.
    const auto* blur = manager.createPostEffect(1, 0, 1.0f, 1, nullptr, nullptr);
    const auto* oldBlur = manager.createPostEffect(12, 0, 1.0f, 1, nullptr, nullptr);
    ASSERT_NE(blur->getPackage(), nullptr);
    EXPECT_EQ(blur->getPackage(), pack.effect("PostEffectBlur.vps"));
    EXPECT_EQ(oldBlur->getPackage(), nullptr); // "PostEffectBlurOld.vps" is not loaded here
    // A list outside the three is refused and nothing leaks into any list.
    EXPECT_EQ(manager.createPostEffect(0, 0, 1.0f, 3, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.getListedCount(), 21);
}

TEST_F(PostEffectManagerTest, BareSetCommandMakesAnInstantFadeThatIsNeverDrawn) {
    EXPECT_TRUE(manager.execCommand(0.0f, managerTestCommand({PostEffectManager::kCmdSetPostEffect})));
    ASSERT_EQ(manager.getList(1).size(), 1u);
    const auto* fade = dynamic_cast<const PostEffectFade*>(manager.getList(1).front());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getPreset(), 0);
    EXPECT_EQ(fade->getDuration(), 0.0f);
    EXPECT_TRUE(fade->isFinished());
    EXPECT_FALSE(waitDone());

    manager.update(0.016f);
    drawFrameLists();
    EXPECT_EQ(manager.getListedCount(), 0);
    EXPECT_FALSE(managerTestRan("PostEffectFade.vps"));
    EXPECT_TRUE(waitDone());
}

TEST_F(PostEffectManagerTest, LayerWordOneGoesOverTheUiAndAnythingElseUnder) {
    const struct {
        uint32_t layer;
        int32_t list;
    } cases[] = {{1, 2}, {0, 1}, {2, 1}, {uint32_t(-1), 1}};
    for (const auto& c : cases) {
        manager.clearAll();
        manager.execCommand(0.0f, managerTestCommand({PostEffectManager::kCmdSetPostEffect, c.layer, 0, 100, 0}));
        EXPECT_EQ(manager.getList(c.list).size(), 1u) << c.layer;
        EXPECT_EQ(manager.getListedCount(), 1) << c.layer;
    }
}

TEST_F(PostEffectManagerTest, WaitLastsUntilThePermanentEffectIsRemoved) {
    for (uint32_t removal : {PostEffectManager::kCmdRemovePermanent, PostEffectManager::kCmdDeleteAll}) {
        SCOPED_TRACE(removal);
        // A permanent fade (duration word -100) and a timed one.
        manager.execCommand(0.0f, managerTestCommand({PostEffectManager::kCmdSetPostEffect, 0, 0, uint32_t(-100), 0}));
        manager.execCommand(0.0f, managerTestCommand({PostEffectManager::kCmdSetPostEffect, 0, 0, 50, 0}));
        EXPECT_TRUE(manager.execCommand(0.0f, managerTestCommand({PostEffectManager::kCmdWaitPostEffect})));
        for (int frame = 0; frame < 100; ++frame)
            manager.update(0.1f);
        EXPECT_EQ(manager.getListedCount(), 1);
        EXPECT_FALSE(waitDone());
        EXPECT_TRUE(manager.execCommand(0.0f, managerTestCommand({removal})));
        EXPECT_TRUE(waitDone());
    }
    // Any other code is not the manager's wait.
    bool done = false;
    EXPECT_FALSE(manager.checkWait(managerTestCommand({0x7500000cu}), &done));
    EXPECT_FALSE(done);
}

TEST_F(PostEffectManagerTest, ClearingAllSkipsOnRemoveButStillReleasesTheCapture) {
    manager.createPostEffect(POST_EFFECT_CROSS_FADE, 0, -1.0f, 1, nullptr, nullptr);
    manager.createPostEffect(POST_EFFECT_CROSS_FADE, 0, 0.5f, 2, nullptr, nullptr);
    ASSERT_EQ(g_capturesAdded.size(), 2u);
    EXPECT_EQ(pack.texture("PostEffectCrossFade.vps", "INPUT"), g_capturesAdded[1]);
    // The timed one finishes and is removed through onRemove; the permanent one by clearAll.
    manager.update(0.6f);
    manager.update(0.0f);
    EXPECT_EQ(g_capturesRemoved, std::vector<vxgl::CDX11Texture*>{g_capturesAdded[1]});
    manager.execCommand(0.0f, managerTestCommand({PostEffectManager::kCmdDeleteAll}));
    EXPECT_EQ(g_capturesRemoved, (std::vector<vxgl::CDX11Texture*>{g_capturesAdded[1], g_capturesAdded[0]}));
}

TEST_F(PostEffectManagerTest, OtherCodesReachTheFirstEffectThatTakesThem) {
    auto* first = dynamic_cast<PostEffectBlur*>(manager.createPostEffect(POST_EFFECT_BLUR, 0, -1.0f, 1, nullptr, nullptr));
    auto* second = dynamic_cast<PostEffectBlur*>(manager.createPostEffect(POST_EFFECT_BLUR, 0, -1.0f, 1, nullptr, nullptr));
    manager.createPostEffect(POST_EFFECT_FADE, 0, -1.0f, 0, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    PostEffectServices services = getPostEffectServices();
    services.translateTargetId = [](int32_t id, int32_t* answer) {
        *answer = id + 100;
        return true;
    };
    setPostEffectServices(services);
    EXPECT_TRUE(manager.execCommand(0.0f, managerTestCommand({PostEffectBlur::kCmdSetTarget, 1, 4, 0})));
    EXPECT_EQ(first->getTargetId(), 104);
    EXPECT_EQ(second->getTargetId(), -1);
    EXPECT_FALSE(manager.execCommand(0.0f, managerTestCommand({0x75000099u})));
}

TEST_F(PostEffectManagerTest, AnEffectFinishingInItsStepIsStillDrawnThatFrame) {
    manager.createPostEffect(POST_EFFECT_FADE, 0, 0.1f, 1, nullptr, nullptr);
    manager.update(0.2f);
    EXPECT_TRUE(manager.getList(1).front()->isFinished());
    drawFrameLists();
    EXPECT_TRUE(managerTestRan("PostEffectFade.vps"));
    manager.update(0.016f);
    EXPECT_EQ(manager.getListedCount(), 0);
}

TEST_F(PostEffectManagerTest, PassesClearTheirTargetsAndTheSceneEffectReadsByMode) {
    manager.createPostEffect(POST_EFFECT_FADE, 0, -1.0f, 1, nullptr, nullptr);
    vxgl::CDX11SynergisticGraphicsContext& context = *device.get();
    const vxgl::CDX11Texture* earlier = pack.target1.get();
    manager.setSource(earlier);

    // High-dynamic-range mode: the scene pass reads the untouched scene in target 0.
    const testsupport::RecordedCommands recorded(context);
    manager.renderList(context, 1);
    const auto pushes = recorded.operands("PUSH_RENDER_TARGETS");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ((pushes[0][0] >> 16) & 0xFF, 15u);
    EXPECT_EQ(pushes[0][1], 0xff000000u);
    EXPECT_EQ((pushes[1][0] >> 16) & 0xFF, 15u);
    EXPECT_EQ(pushes[1][1], 0u);
    EXPECT_EQ(managerTestSource("PostEffectSimHDRAndDOF.vps"), pack.target0.get());
    EXPECT_TRUE(managerTestRan("PostEffectSimHDRAndDOF.vps"));
    // Each pass's output became target 2 and the next source.
    EXPECT_EQ(manager.getSource(), ambrix::getSceneRenderTarget(2));

    // The background variant replaces it while the flag is set.
    manager.setUseBackgroundVariant(true);
    manager.renderHDR(context, pack.target0.get());
    EXPECT_TRUE(managerTestRan("PostEffectSimHDRAndDOF_sbg.vps"));

    // Glow mode reads the current source.
    manager.setEnvironment(nullptr);
    EXPECT_FALSE(manager.isHdrDofMode());
    const vxgl::CDX11Texture* current = manager.getSource();
    manager.renderList(context, 1);
    EXPECT_EQ(managerTestSource("PostEffectGlow.vps"), current);
    ambrix::EnvData environment;
    manager.setEnvironment(&environment);
    EXPECT_TRUE(manager.isHdrDofMode());
}

TEST_F(PostEffectManagerTest, TheScenesCopyIntoTheSourceIsLeftOutOnlyWhereListOneDrawsFromTheSceneTarget) {
    vxgl::CDX11SynergisticGraphicsContext& context = *device.get();
    auto copiesBefore = [&](int32_t list) {
        const testsupport::RecordedCommands recorded(context);
        manager.endPostBefore(context, list);
        EXPECT_EQ(manager.getSource(), ambrix::getSceneRenderTarget(2)) << "list " << list;
        return recorded.count("COPY_RENDER_TARGET");
    };
    // High-dynamic-range mode: list 1's scene pass reads target 0 itself, so the copy would go
    // unread; list 2 reads the source and gets it.
    ASSERT_TRUE(manager.isHdrDofMode());
    EXPECT_EQ(copiesBefore(1), 0);
    EXPECT_EQ(copiesBefore(2), 1);
    manager.setUseBackgroundVariant(true);
    EXPECT_EQ(copiesBefore(1), 0);
    manager.setUseBackgroundVariant(false);
    // Glow mode: the scene pass reads the source, the copy stays.
    manager.setEnvironment(nullptr);
    EXPECT_EQ(copiesBefore(1), 1);
    ambrix::EnvData environment;
    manager.setEnvironment(&environment);
    // Disabled, nothing is recorded at all.
    manager.setEnabled(false);
    const testsupport::RecordedCommands recorded(context);
    manager.endPostBefore(context, 1);
    EXPECT_TRUE(recorded.names().empty());
    manager.setEnabled(true);
}

TEST_F(PostEffectManagerTest, DisabledNothingIsAgedOrDrawnButEffectsAreStillListed) {
    manager.setEnabled(false);
    manager.createPostEffect(POST_EFFECT_FADE, 0, 0.1f, 1, nullptr, nullptr);
    manager.update(1.0f);
    const testsupport::RecordedCommands recorded(*device.get());
    drawFrameLists();
    manager.renderHDR(*device.get(), pack.target0.get());
    ASSERT_EQ(manager.getListedCount(), 1);
    EXPECT_EQ(manager.getList(1).front()->getElapsed(), 0.0f);
    EXPECT_TRUE(recorded.names().empty());
    EXPECT_FALSE(managerTestRan("PostEffectFade.vps"));
    EXPECT_FALSE(managerTestRan("PostEffectSimHDRAndDOF.vps"));
    manager.setEnabled(true);
    manager.update(1.0f);
    manager.update(0.0f);
    EXPECT_EQ(manager.getListedCount(), 0);
}

TEST_F(PostEffectManagerTest, WhileQuittingEffectsAreNotListedAndTheCommandPathDeletesThem) {
    g_managerTestQuitting = true;
    PostEffectBase* kept = manager.createPostEffect(POST_EFFECT_CROSS_FADE, 0, 1.0f, 1, nullptr, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(manager.getListedCount(), 0);
    EXPECT_EQ(kept->getElapsed(), 0.0f);
    delete kept;

    // The command's effect (a cross-fade, id 3) is deleted: its capture goes back.
    g_capturesRemoved.clear();
    EXPECT_TRUE(manager.execCommand(0.0f, managerTestCommand({PostEffectManager::kCmdSetPostEffect, 0, 0, 100, 3})));
    EXPECT_EQ(manager.getListedCount(), 0);
    ASSERT_EQ(g_capturesAdded.size(), 2u);
    EXPECT_EQ(g_capturesRemoved, std::vector<vxgl::CDX11Texture*>{g_capturesAdded[1]});
}

TEST_F(PostEffectManagerTest, FinishingTheScenePassEarlyClosesItOnce) {
    vxgl::CDX11SynergisticGraphicsContext& context = *device.get();
    const testsupport::RecordedCommands recorded(context);
    manager.beginScene(context, 0xff202020u);
    manager.finishScenePass(context, true);
    EXPECT_TRUE(manager.isScenePassDone());
    const auto pushes = recorded.operands("PUSH_RENDER_TARGETS");
    manager.finishScenePass(context, true);
    EXPECT_EQ(recorded.operands("PUSH_RENDER_TARGETS"), pushes);
    ASSERT_FALSE(pushes.empty());
    EXPECT_EQ(testsupport::RecordedCommands::pushedColour(pushes.back(), 0),
              uint64_t(reinterpret_cast<uintptr_t>(pack.target2->getSurface(0))));
    EXPECT_EQ(manager.getSceneFrameCount(), 1);
    manager.endScene(context);
}

} // namespace

// A mode whose camera goes (the field at a return to the title) takes it back from the scene
// effects; another camera they hold stays theirs.
TEST_F(PostEffectManagerTest, ForgettingACameraClearsItOnlyWhereTheSceneEffectsHoldIt) {
    ambrix::AXCamera field, battle;
    ASSERT_NE(manager.getHdrDof(), nullptr);
    ASSERT_NE(manager.getHdrDofBackground(), nullptr);
    manager.setCamera(&field);
    auto* dof = dynamic_cast<PostEffectSoftDOF*>(manager.createPostEffect(POST_EFFECT_SOFT_DOF, 0, -1.0f, 1,
                                                                          nullptr, nullptr));
    ASSERT_NE(dof, nullptr);
    dof->setCamera(&field);
    manager.forgetCamera(&battle);
    EXPECT_EQ(manager.getHdrDof()->getCamera(), &field);
    EXPECT_EQ(dof->getCamera(), &field);
    manager.forgetCamera(&field);
    EXPECT_EQ(manager.getHdrDof()->getCamera(), nullptr);
    EXPECT_EQ(manager.getHdrDofBackground()->getCamera(), nullptr);
    EXPECT_EQ(dof->getCamera(), nullptr);
    manager.update(1.0f / 60.0f);
}

// The light shafts of both scene effects aim by the light set given last; a render manager that
// goes takes its light set back, and one another render manager gave stays.
TEST_F(PostEffectManagerTest, TheSceneEffectsLetGoOnlyOfTheLightSetThatGoes) {
    ambrix::AXLightSet field, battle;
    manager.setLightShaftSource(&field);
    EXPECT_EQ(manager.getHdrDof()->getLightShaftSource(), &field);
    EXPECT_EQ(manager.getHdrDofBackground()->getLightShaftSource(), &field);
    manager.forgetLightShaftSource(&battle);
    EXPECT_EQ(manager.getHdrDof()->getLightShaftSource(), &field);
    manager.forgetLightShaftSource(&field);
    EXPECT_EQ(manager.getHdrDof()->getLightShaftSource(), nullptr);
    EXPECT_EQ(manager.getHdrDofBackground()->getLightShaftSource(), nullptr);
}

// The render manager's hand-over with the game's manager in high-dynamic-range mode, where list 1
// always draws its scene pass and so swaps targets 1 and 2 an odd number of times.
class PostEffectFrameTest : public PostEffectManagerTest {
protected:
    struct Overlay final : ambrix::RenderOverlay {
        bool isHidden() const override { return false; }
        bool drawsMap() const override { return false; }
        void draw(vxgl::CDX11SynergisticGraphicsContext& context) override {
            const vxgl::S_RENDER_TARGET_SET* set = context.getRenderTargetSet();
            drawnInto = set != nullptr ? set->colors[0] : nullptr;
            ++draws;
        }
        const vxgl::CDX11Surface* drawnInto = nullptr;
        int draws = 0;
    };

    void SetUp() override {
        PostEffectManagerTest::SetUp();
        m_states = vxgl::CShaderStateManager::create(nullptr, nullptr);
        ASSERT_NE(m_states, nullptr);
        camera.setView(Vector3(0.0f, 0.0f, 100.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.8f,
                       1.0f, 1000.0f, 16.0f / 9.0f);
        camera.updateMatrices(true, true);
        frame.scene = &scene;
        frame.initialize(&camera, 1024);
        frame.environment = &environment;
        frame.setPostEffectOwner(&manager);
        ASSERT_TRUE(manager.isHdrDofMode());
    }
    void TearDown() override {
        m_frameStore.reset();
        if (m_states != nullptr)
            m_states->release();
        PostEffectManagerTest::TearDown();
    }

    vxgl::CShaderStateManager* m_states = nullptr;
    ambrix::AXCamera camera;
    vxgl::CScene scene;
    ambrix::EnvData environment;
    std::optional<ambrix::RenderManager> m_frameStore;
    ambrix::RenderManager& frame = m_frameStore.emplace();
};

TEST_F(PostEffectFrameTest, TheOverlayDrawsIntoThePictureTheFrameGoesOnWith) {
    Overlay overlay;
    frame.setOverlay(&overlay);
    frame.render(*device.get());
    frame.setOverlay(nullptr);
    ASSERT_EQ(overlay.draws, 1);
    // After list 1 the picture is target 2: the post list 2 and the presentation read it, and the
    // next pass clears target 1.
    EXPECT_EQ(overlay.drawnInto, ambrix::getSharedRenderTarget(2)->getSurface(0));
    EXPECT_EQ(manager.getSource(), ambrix::getSharedRenderTarget(2));
}

TEST_F(PostEffectFrameTest, WhenListOneCannotBeDrawnTheSceneIsStillCopiedIntoTheSource) {
    // A depth that does not fit the colours: the push of target 2 with it is refused, so list 1
    // never runs and the source must hold this frame's scene.
    vxgl::CDX11Texture* colours[3] = {pack.target0.get(), pack.target1.get(), pack.target2.get()};
    testsupport::TestTexture smallDepth{16, 16};
    ambrix::setSceneRenderTargets(colours, 3, smallDepth.get());
    const testsupport::RecordedCommands recorded(*device.get());
    frame.render(*device.get());
    EXPECT_EQ(recorded.count("COPY_RENDER_TARGET"), 1);
    EXPECT_FALSE(managerTestRan("PostEffectSimHDRAndDOF.vps"));
    EXPECT_EQ(manager.getSource(), pack.target2.get());
    ambrix::setSceneRenderTargets(colours, 3, pack.depth.get());
}

// A scene package with a target-backed texture of kind 0 is served the object first made as
// target 2, so it may read the scene's copy there: the copy stays.
TEST(PostEffectSceneCopyTest, AScenePackageThatReadsTheCopyKeepsIt) {
    testsupport::PostEffectPackFixture pack;
    pack.add("PostEffectBase.vps", {});
    pack.add("PostEffectGlow.vps", {});
    posteffectfile::PackageDesc hdr = testsupport::packageWithParameters({});
    hdr.renderTargets.push_back({});
    hdr.textures.push_back({"texSceneCopy", "", 0, int32_t(hdr.renderTargets.size() - 1)});
    // As at start-up, the creator's slot 0 is the object first made as target 2.
    pack.runtime.creator->store(pack.target2.get(), 0);
    pack.addDesc("PostEffectSimHDRAndDOF.vps", hdr);
    pack.add("PostEffectSimHDRAndDOF_sbg.vps", {});
    pack.install();
    ASSERT_NE(pack.effect("PostEffectSimHDRAndDOF.vps"), nullptr);
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    PostEffectManager manager;
    manager.initialize();
    ASSERT_TRUE(manager.isHdrDofMode());
    EXPECT_FALSE(manager.listReplacesSource(1));
    manager.setUseBackgroundVariant(true);
    EXPECT_TRUE(manager.listReplacesSource(1)) << "the background variant's package has no such texture";
    manager.setUseBackgroundVariant(false);
    const testsupport::RecordedCommands recorded(*device.get());
    EXPECT_FALSE(manager.endPostBefore(*device.get(), 1));
    EXPECT_EQ(recorded.count("COPY_RENDER_TARGET"), 1);
    manager.finalize();
}
