// Post-effect objects and their manager: progress and lifetimes, package lookup and parameters,
// and the scene and post passes against the recording context's render-target stack.
#include "PostEffectRuntime.h"
#include "TestTextures.h"
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/PostEffectPack.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "RecordedCommands.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "vxgl/system/StandInLog.h"

using namespace ambrix;

namespace {

// Logs its slots so the manager's calls can be checked in order.
class LoggedPostEffect : public AXPostEffectObject {
public:
    // The log is borrowed, not owned, and even the destructor writes to it, so the vector must
    // outlive the effect. The two tests that add logged effects empty the manager before they end,
    // because the fixture's m_log is declared after its m_manager and is therefore destroyed
    // first.
    LoggedPostEffect(float duration, const char* name, std::vector<std::string>* log)
        : AXPostEffectObject(duration, name), m_log(log) {}
    ~LoggedPostEffect() override { m_log->push_back(getName() + ".destroy"); }
    void start() override { m_log->push_back(getName() + ".start"); }
    void stop() override { m_log->push_back(getName() + ".stop"); }
    // std::to_string prints a float with six decimals, so a step of 0.25 is logged as
    // "animate(0.250000)" and the expected strings must be spelled that way.
    void animate(float dt) override { m_log->push_back(getName() + ".animate(" + std::to_string(dt) + ")"); }

private:
    std::vector<std::string>* m_log;
};

class PostEffectPasses : public testing::Test {
protected:
    // The targets have the size of the device's frame, whose depth the post pass draws with.
    void SetUp() override {
        // A failed ASSERT here leaves SetUp at once and skips the test body, but googletest still
        // runs TearDown. That is why TearDown checks the textures for null.
        ASSERT_NE(m_runtime.device, nullptr);
        for (vxgl::CDX11Texture*& target : m_targets)
            target = m_runtime.device->createRenderTarget(64, 32, 1, 1, 0, 0);
        m_sharedDepth = m_runtime.device->createRenderTarget(64, 32, 1, kDepthFormat, 0, 0);
        vxgl::CDX11Texture* targets[3] = {m_targets[0], m_targets[1], m_targets[2]};
        setSceneRenderTargets(targets, 3, m_sharedDepth);
        m_base = m_runtime.keep(testsupport::packageWithParameters({{"g_gain", 2}}));
        // Glow and blur get separate package objects from the same builder, so the source and
        // technique each one last drew with can be read back separately.
        m_glow = m_runtime.keep(posteffectfile::basePackage());
        m_blur = m_runtime.keep(posteffectfile::basePackage());
        ASSERT_NE(m_base, nullptr);
        ASSERT_NE(m_glow, nullptr);
        ASSERT_NE(m_blur, nullptr);
        // The base package stands second in the pack, so finding it shows a lookup by name and not
        // by position. The pack has to be in place before initialize(), which takes the base
        // effect's package from it.
        setPostEffectPack({{"glow.vps", m_glow, nullptr}, {"PostEffectBase.vps", m_base, nullptr},
                           {"blur.vps", m_blur, nullptr}});
        m_manager.initialize();
        vxgl::standInLog().clear();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the manager lets go first, then the pack
        // and the shared target table are emptied, and after that the textures are released.
        m_manager.finalize();
        setPostEffectPack({});
        setSceneRenderTargets(nullptr, 0, nullptr);
        for (vxgl::CDX11Texture* target : m_targets)
            if (target != nullptr)
                target->release();
        if (m_sharedDepth != nullptr)
            m_sharedDepth->release();
    }

    static constexpr int32_t kDepthFormat = 2;
    // Names a texture by the order of its creation. renderList swaps entries in the shared table
    // but not in m_targets, so target(i) stays the same texture while getSharedRenderTarget(i) may
    // change.
    vxgl::CDX11Texture* target(int32_t i) const { return m_targets[size_t(i)]; }
    vxgl::CDX11Surface* surface(int32_t i) const { return m_targets[size_t(i)]->getSurface(0); }
    // Widens a pointer to the 64-bit form in which the recorded commands give a pushed surface, so
    // that the two can be compared.
    static uint64_t handle(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); }
    // The scene input each post effect last rendered with.
    static const vxgl::CDX11Texture* lastSource(const vxgl::CPostEffect* effect) {
        return effect->getTextureList()->findTextureBySemantic("INPUT_SCENE");
    }

    // Has to stay ahead of m_context, which is bound to this object's device during construction.
    // Being declared first, it is also destroyed after the other members.
    testsupport::PostEffectRuntime m_runtime;
    vxgl::CPostEffect* m_base = nullptr;
    vxgl::CPostEffect* m_glow = nullptr;
    vxgl::CPostEffect* m_blur = nullptr;
    // The braces make every entry null, which TearDown relies on when SetUp stops early.
    std::array<vxgl::CDX11Texture*, 3> m_targets{};
    vxgl::CDX11Texture* m_sharedDepth = nullptr;
    vxgl::CDX11SynergisticGraphicsContext& m_context = *m_runtime.device;
    AXPostEffectManager m_manager;
    std::vector<std::string> m_log;
};

TEST(PostEffectObject, ProgressFinishesAfterTheDurationAndUnlimitedNeverDoes) {
    AXPostEffectObject timed(2.0f, "timed");
    // Four steps of 0.5 against a duration of 2 give 0.25, 0.5, 0.75 and 1. These values are exact
    // in binary, so the fourth step lands precisely on the duration and tests the boundary itself.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float progress : expected) {
        EXPECT_FLOAT_EQ(timed.getProgress(0.5f), progress);
        EXPECT_FALSE(timed.isFinished()); // elapsed equal to the duration is not over
    }
    // Elapsed time is now 2.5, a ratio of 1.25, yet the progress is held at 1. Being past the
    // duration, and not merely at it, is what finishes the effect.
    EXPECT_FLOAT_EQ(timed.getProgress(0.5f), 1.0f);
    EXPECT_TRUE(timed.isFinished());

    AXPostEffectObject unlimited(-1.0f, "unlimited");
    // A negative duration means unlimited: thirty units of time go in, but neither the progress
    // nor the elapsed time moves.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(unlimited.getProgress(10.0f), 0.0f);
    EXPECT_EQ(unlimited.getElapsed(), 0.0f);
    EXPECT_FALSE(unlimited.isFinished());

    // A zero duration reports done without dividing by zero.
    AXPostEffectObject instant(0.0f, "instant");
    EXPECT_EQ(instant.getProgress(0.016f), 1.0f);
    EXPECT_TRUE(instant.isFinished());
}

TEST_F(PostEffectPasses, PackagesAreFoundByNameAndGiveTheirParameters) {
    ASSERT_NE(m_manager.getBaseEffect(), nullptr);
    EXPECT_EQ(m_manager.getBaseEffect()->getPackage(), m_base);
    EXPECT_EQ(findPostEffect("blur.vps"), m_blur);
    EXPECT_EQ(findPostEffect("glow.vps"), m_glow);
    EXPECT_EQ(findPostEffect("missing.vps"), nullptr);
    EXPECT_EQ(findPostEffect(nullptr), nullptr);

    AXPostEffectObject& base = *m_manager.getBaseEffect();
    // The parameter holds two floats. The third value makes a write of the wrong size possible,
    // and also lets gain + 1 serve as a second valid pair.
    const float gain[] = {0.5f, 1.5f, 9.0f};
    // A write of another size than the parameter's changes nothing.
    EXPECT_FALSE(base.setParameter("g_gain", gain, 3));
    EXPECT_TRUE(base.setParameter("g_gain", gain, 2));
    uint32_t size = 0;
    const auto* held = static_cast<const float*>(
        findPostEffectParametersInPack("PostEffectBase.vps")->getValue("g_gain", &size, nullptr, nullptr));
    // Two floats of four bytes each. Stopping here on a mismatch keeps the reads through held
    // within the parameter.
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::vector<float>(held, held + 2), (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(base.findParameter("g_gain"), 0);
    EXPECT_FALSE(base.setParameter("g_none", gain, 1));
    // Writes 1.5 and 9 by index. The pointer fetched earlier is read again afterwards without a
    // new lookup, so the check also requires that a write updates the value in place.
    EXPECT_TRUE(base.setParameterAt(0, gain + 1, 2));
    EXPECT_EQ(std::vector<float>(held, held + 2), (std::vector<float>{1.5f, 9.0f}));

    // Without a package an object draws nothing and has no parameters.
    AXPostEffectObject orphan(1.0f, "orphan");
    orphan.loadPackage("missing.vps");
    EXPECT_EQ(orphan.findParameter("g_gain"), -1);
    EXPECT_FALSE(orphan.setParameter("g_gain", gain, 1));
    const testsupport::RecordedCommands recorded(m_context);
    orphan.render(target(2));
    EXPECT_TRUE(recorded.names().empty());
}

TEST_F(PostEffectPasses, UpdateRemovesFinishedAfterStoppingThemAndAnimatesTheRestInListOrder) {
    // The manager takes ownership in addEffect, and update() deletes this effect once it is
    // finished. The pointer must not be used after that call.
    auto* shortLived = new LoggedPostEffect(0.5f, "short", &m_log);
    EXPECT_TRUE(m_manager.addEffect(shortLived, 2));
    EXPECT_TRUE(m_manager.addEffect(new LoggedPostEffect(-1.0f, "forever", &m_log), 0));
    EXPECT_TRUE(m_manager.addEffect(new LoggedPostEffect(5.0f, "long", &m_log), 1));
    // Lists 0 to 2 exist, so list 3 is refused. A refused effect is neither started nor owned by
    // the manager, which is why this one can live on the stack.
    LoggedPostEffect refused(1.0f, "refused", &m_log);
    EXPECT_FALSE(m_manager.addEffect(&refused, 3));
    // Effects are started inside addEffect, so the entries follow the order of the calls (lists 2,
    // 0, 1) and not the order of the lists.
    EXPECT_EQ(m_log, (std::vector<std::string>{"short.start", "forever.start", "long.start"}));

    m_log.clear();
    // Takes the elapsed time to 0.6, past the duration of 0.5, so the next update finds the effect
    // finished.
    shortLived->getProgress(0.6f);
    m_manager.update(0.25f);
    // The entry from list 2 is stopped and destroyed before list 0 is animated, so removal covers
    // all the lists before any animation begins. The survivors then follow in list order, 0 before
    // 1.
    EXPECT_EQ(m_log, (std::vector<std::string>{"short.stop", "short.destroy", "forever.animate(0.250000)",
                                               "long.animate(0.250000)"}));

    m_log.clear();
    m_manager.removeUnlimited();
    EXPECT_EQ(m_log, (std::vector<std::string>{"forever.stop", "forever.destroy"}));
    EXPECT_FALSE(m_manager.isEmpty());
    m_log.clear();
    // Unlike removeUnlimited(), this destroys the effects without stopping them, so the log holds
    // no "long.stop".
    m_manager.clearAll();
    EXPECT_EQ(m_log, (std::vector<std::string>{"long.destroy"}));
    EXPECT_TRUE(m_manager.isEmpty());
    m_log.clear();
}

TEST_F(PostEffectPasses, ScenePassesPushAndPopTheSharedTargets) {
    const vxgl::S_RENDER_TARGET_SET* outer = m_context.getRenderTargetSet();
    // A recorder counts commands from its construction onward and can be asked again later.
    // Further down, the same object reports a second push once endPost has run.
    testsupport::RecordedCommands recorded(m_context);
    EXPECT_TRUE(m_manager.beginScene(m_context, 0xff336699u));
    const vxgl::S_RENDER_TARGET_SET* scene = m_context.getRenderTargetSet();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->colors[0], surface(0));
    EXPECT_EQ(scene->depth, m_sharedDepth->getSurface(0));
    auto pushes = recorded.operands("PUSH_RENDER_TARGETS");
    ASSERT_EQ(pushes.size(), 1u);
    // Bits 16 to 23 of the first operand hold the clear flags; 63 is 0x3F, all six low bits set.
    EXPECT_EQ((pushes[0][0] >> 16) & 0xFF, 63u) << "colour, depth and stencil cleared";
    EXPECT_EQ(pushes[0][1], 0xff336699u);
    EXPECT_TRUE(m_manager.isSetOpen());

    // The scene in target 0 is copied into target 2, the post effects' source.
    m_manager.endPost(m_context);
    EXPECT_EQ(m_context.getRenderTargetSet(), outer);
    EXPECT_FALSE(m_manager.isSetOpen());
    const auto pops = recorded.operands("POP_RENDER_TARGETS");
    ASSERT_FALSE(pops.empty());
    EXPECT_EQ(pops[0][0], AXPostEffectManager::kEndPostPopFlags);
    // The first push is the scene's own. The second comes from endPost, which pushes target 0
    // again by itself to make the copy.
    pushes = recorded.operands("PUSH_RENDER_TARGETS");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(testsupport::RecordedCommands::pushedColour(pushes[1], 0), handle(surface(0)));
    EXPECT_EQ(recorded.count("COPY_RENDER_TARGET"), 1);
    EXPECT_EQ(m_manager.getSource(), target(2));

    for (bool clear : {true, false}) {
        testsupport::RecordedCommands post(m_context);
        EXPECT_TRUE(m_manager.beginPost(m_context, clear));
        ASSERT_NE(m_context.getRenderTargetSet(), nullptr);
        EXPECT_EQ(m_context.getRenderTargetSet()->colors[0], surface(2));
        // The post pass uses the device frame's depth, not m_sharedDepth, which the scene pass
        // used.
        EXPECT_EQ(m_context.getRenderTargetSet()->depth, m_context.getFrameDepth());
        ASSERT_EQ(post.operands("PUSH_RENDER_TARGETS").size(), 1u);
        // Without clearing, the four low flag bits drop out: 63 - 15 = 48.
        EXPECT_EQ((post.operands("PUSH_RENDER_TARGETS")[0][0] >> 16) & 0xFF, clear ? 63u : 48u);
        EXPECT_FALSE(m_context.getRecordCache().depthTest);
        EXPECT_FALSE(m_context.getRecordCache().depthWrite);
        m_manager.endScene(m_context);
        EXPECT_EQ(m_context.getRenderTargetSet(), outer);
    }

    // A refused scene push (a depth target of another size) leaves nothing open: the closing pass
    // pops nothing that someone else pushed.
    vxgl::CDX11Texture* small = m_runtime.device->createRenderTarget(32, 32, 1, kDepthFormat, 0, 0);
    vxgl::CDX11Texture* targets[3] = {target(0), target(1), target(2)};
    setSceneRenderTargets(targets, 3, small);
    small->release();
    // A set pushed by the test itself acts as a marker: if endScene popped without a successful
    // beginScene, the current set would no longer be this one.
    vxgl::CDX11Surface* caller = surface(1);
    ASSERT_TRUE(m_context.pushColorTargets(&caller, 1, true, 0, 0));
    const vxgl::S_RENDER_TARGET_SET* callers = m_context.getRenderTargetSet();
    EXPECT_FALSE(m_manager.beginScene(m_context, 0));
    m_manager.endScene(m_context);
    EXPECT_EQ(m_context.getRenderTargetSet(), callers);
    m_context.popRenderTargets(0);
}

TEST_F(PostEffectPasses, RenderListChainsEffectsThroughSwappedTargetsAndPresentDrawsTheBase) {
    // Both effects go to list 1 and run in the order they were added, which decides who reads
    // whose output.
    auto* glow = new AXPostEffectObject(-1.0f, "glowEffect");
    glow->loadPackage("glow.vps");
    auto* blur = new AXPostEffectObject(-1.0f, "blurEffect");
    blur->loadPackage("blur.vps");
    m_manager.addEffect(glow, 1);
    m_manager.addEffect(blur, 1);

    // An empty list changes nothing, not even the target table.
    m_manager.renderList(m_context, 2);
    EXPECT_EQ(getSharedRenderTarget(1), target(1));
    EXPECT_EQ(m_manager.getSource(), nullptr);

    // No scene is open here, so nothing needs popping, but the call still makes target 2 the
    // source that renderList starts from.
    m_manager.endScene(m_context);
    EXPECT_EQ(m_manager.getSource(), target(2));
    // Event texts are recorded for the checks below, so markers must be on before the list is
    // drawn.
    m_context.setEventMarkersEnabled(true);
    const testsupport::RecordedCommands recorded(m_context);
    m_manager.renderList(m_context, 1);
    // glow reads target 2 and writes target 1, which becomes 2; blur then reads it.
    EXPECT_EQ(lastSource(m_glow), target(2));
    EXPECT_EQ(lastSource(m_blur), target(1));
    EXPECT_EQ(m_glow->getCurrentTechnique(), 0);
    EXPECT_EQ(m_blur->getCurrentTechnique(), 0);
    // Each effect draws into the post-effect pair's other target, cleared, inside a debug event
    // of its name, all of them inside one event of the list.
    const auto pushes = recorded.operands("PUSH_RENDER_TARGETS");
    ASSERT_GE(pushes.size(), 2u);
    EXPECT_EQ(testsupport::RecordedCommands::pushedColour(pushes[0], 0), handle(surface(1)));
    EXPECT_EQ((pushes[0][0] >> 16) & 0xFF, 15u);
    EXPECT_EQ(testsupport::RecordedCommands::pushedColour(pushes.back(), 0), handle(surface(2)));
    EXPECT_EQ(recorded.count("PUSH_RENDER_TARGETS"), recorded.count("POP_RENDER_TARGETS"));
    // Two effects mean two swaps, which bring the table back to its starting order. After glow
    // alone, entry 2 would hold target(1).
    EXPECT_EQ(getSharedRenderTarget(2), target(2));
    EXPECT_EQ(m_manager.getSource(), target(2));
    EXPECT_EQ(recorded.eventTexts(), (std::vector<std::string>{"PostEffectList 1", "glowEffect", "blurEffect"}));
    EXPECT_EQ(recorded.count("BEGIN_EVENT"), recorded.count("END_EVENT"));

    // The presentation draws the base effect under a scope of its own.
    const testsupport::RecordedCommands presented(m_context);
    m_manager.present();
    EXPECT_EQ(lastSource(m_base), target(2));
    EXPECT_EQ(presented.eventTexts(), (std::vector<std::string>{"AXPostEffectManager::present", "base"}));
    EXPECT_EQ(presented.count("BEGIN_EVENT"), presented.count("END_EVENT"));
    m_context.setEventMarkersEnabled(false);
}

TEST_F(PostEffectPasses, ThePresentLoadsEachPixelsTexelOnlyFromASourceOfTheWholeTargetsSize) {
    // The demo base package (the filtered copy and the texel copy); m_base has one technique. The
    // screen stands in as a 64x32 target.
    vxgl::CPostEffect* present = m_runtime.keep(posteffectfile::presentPackage());
    ASSERT_NE(present, nullptr);
    ASSERT_EQ(present->getTechniqueCount(), 2u);
    vxgl::CDX11Texture* small = m_runtime.device->createRenderTarget(32, 16, 1, 1, 0, 0);
    // Has the target's width but half its height, so a comparison of widths alone would wrongly
    // accept it.
    vxgl::CDX11Texture* wide = m_runtime.device->createRenderTarget(64, 16, 1, 1, 0, 0);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(wide, nullptr);
    vxgl::CDX11Surface* screen = surface(0);
    EXPECT_EQ(AXPostEffectManager::presentTechnique(present, target(2), m_context), 0) << "no target pushed";
    ASSERT_TRUE(m_context.pushColorTargets(&screen, 1, true, 0, 0));
    // The first row meets every condition for technique 1, and each later row breaks exactly one
    // of them and falls back to 0. A viewport lists its width and height first, then its corner.
    const struct {
        const char* what;
        const vxgl::CPostEffect* package;
        const vxgl::CDX11Texture* source;
        vxgl::S_VIEWPORT viewport;
        int32_t technique;
    } cases[] = {
        {"same size, whole target", present, target(2), {64, 32, 0, 0, 0.0f, 1.0f}, 1},
        {"smaller source", present, small, {64, 32, 0, 0, 0.0f, 1.0f}, 0},
        {"source of another height", present, wide, {64, 32, 0, 0, 0.0f, 1.0f}, 0},
        {"viewport over part of the target", present, target(2), {32, 16, 0, 0, 0.0f, 1.0f}, 0},
        {"viewport off the corner", present, target(2), {64, 32, 8, 0, 0.0f, 1.0f}, 0},
        {"package without the texel copy", m_base, target(2), {64, 32, 0, 0, 0.0f, 1.0f}, 0},
        {"no source", present, nullptr, {64, 32, 0, 0, 0.0f, 1.0f}, 0},
        {"no package", nullptr, target(2), {64, 32, 0, 0, 0.0f, 1.0f}, 0},
    };
    for (const auto& c : cases) {
        m_context.setViewport(c.viewport);
        EXPECT_EQ(AXPostEffectManager::presentTechnique(c.package, c.source, m_context), c.technique) << c.what;
    }
    m_context.setViewport({64, 32, 0, 0, 0.0f, 1.0f});

    // The presentation itself picks it each frame: a manager whose base is the demo package.
    m_manager.finalize();
    setPostEffectPack({{"PostEffectBase.vps", present, nullptr}});
    m_manager.initialize();
    // The techniques run 1, 0, 1: returning to 1 shows that the choice is made anew at each
    // present and does not stick. Ending on target(1) also means the manager's source is not small
    // when that texture is released.
    for (const auto& [source, technique] : {std::pair{target(2), 1}, std::pair{small, 0}, std::pair{target(1), 1}}) {
        m_manager.setSource(source);
        m_manager.present();
        EXPECT_EQ(lastSource(present), source);
        EXPECT_EQ(present->getCurrentTechnique(), technique) << source->getWidth() << "x" << source->getHeight();
    }
    m_context.popRenderTargets(0);
    small->release();
    wide->release();
}

TEST_F(PostEffectPasses, EndingBeforeAListThatReplacesTheSourcePopsTheSceneButCopiesNothing) {
    // A manager whose list 1 makes its own source from the scene target.
    struct OwnSourceManager final : AXPostEffectManager {
        // endPostBefore asks this hook whether the coming list makes its own source, in which case
        // the copy would be wasted.
        bool listReplacesSource(int32_t list) const override { return list == 1; }
    } manager;
    const vxgl::S_RENDER_TARGET_SET* outer = m_context.getRenderTargetSet();
    for (int32_t list : {1, 2}) {
        ASSERT_TRUE(manager.beginScene(m_context, 0));
        // Created after beginScene so that the scene's push is not counted. Any push seen here
        // belongs to the copy, hence none for list 1 and one for list 2.
        const testsupport::RecordedCommands recorded(m_context);
        manager.endPostBefore(m_context, list);
        EXPECT_EQ(m_context.getRenderTargetSet(), outer) << "list " << list;
        EXPECT_FALSE(manager.isSetOpen());
        const auto pops = recorded.operands("POP_RENDER_TARGETS");
        ASSERT_FALSE(pops.empty());
        EXPECT_EQ(pops[0][0], AXPostEffectManager::kEndPostPopFlags) << "the scene's set is popped copying its depth";
        EXPECT_EQ(recorded.count("COPY_RENDER_TARGET"), list == 1 ? 0 : 1) << "list " << list;
        EXPECT_EQ(recorded.count("PUSH_RENDER_TARGETS"), list == 1 ? 0 : 1) << "list " << list;
        // The source becomes target 2 in both rounds, even for list 1, where nothing was copied
        // into it.
        EXPECT_EQ(manager.getSource(), target(2));
    }
    // The framework's own manager replaces no source: it always copies.
    const testsupport::RecordedCommands recorded(m_context);
    // No scene was begun on this manager, so the copy does not depend on an open set.
    m_manager.endPostBefore(m_context, 1);
    EXPECT_EQ(recorded.count("COPY_RENDER_TARGET"), 1);
}

TEST_F(PostEffectPasses, DisabledManagerDoesNothingAndKeepsItsSource) {
    m_manager.addEffect(new LoggedPostEffect(0.0f, "done", &m_log), 1);
    // A zero duration is over after the first progress call, so an enabled manager would stop and
    // destroy this effect in the update below.
    m_manager.getList(1)[0]->getProgress(1.0f);
    m_manager.setEnabled(false);
    m_manager.update(1.0f);
    const testsupport::RecordedCommands recorded(m_context);
    EXPECT_FALSE(m_manager.beginScene(m_context, 0));
    EXPECT_FALSE(m_manager.beginPost(m_context, true));
    m_manager.endPost(m_context);
    m_manager.endScene(m_context);
    m_manager.renderList(m_context, 1);
    m_manager.present();
    EXPECT_TRUE(recorded.names().empty());
    // When enabled, endScene would have set target 2 as the source even without an open scene.
    EXPECT_EQ(m_manager.getSource(), nullptr);
    EXPECT_EQ(m_manager.getList(1).size(), 1u);
    EXPECT_EQ(m_log, (std::vector<std::string>{"done.start"}));
    m_manager.setEnabled(true);
    // Destroys the effect while m_log still exists, since its destructor writes one more entry.
    m_manager.clearAll();
    m_log.clear();
}

} // namespace
