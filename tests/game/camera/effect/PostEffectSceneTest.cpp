// The scene effects: the tone curve and environment values of the high-dynamic-range pass, its
// light shafts and effect-layer choice, the soft depth of field, and the glow setters.
#include "TestTextures.h"
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../PostEffectTestSupport.h"
#include "ambrix/camera/AXCamera.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectSimHDRAndDOF.h"
#include "camera/effect/PostEffectSoftDOF.h"
#include "event/EventCmdArgList.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ToneMapParameter.h"

namespace {

using Floats = std::vector<float>;

// Most of what an effect touches here is global: the installed pack, the scene target table, the
// effect surfaces and the resolution mode. SetUp points these at the fixture's members and
// TearDown undoes the last three, so a test that swaps a surface or a mode does not leak it into
// the next one. The tests then drive hdr and read back what it wrote into the pack.
class PostEffectSceneTest : public testing::Test {
protected:
    // The order matters. The packages and surfaces are in place before hdr.loadShader(), which
    // binds the effect to its package and already writes values such as vScreenSize.
    void SetUp() override {
        // Each entry gives a parameter name and its number of floats, with 0 for a texture slot.
        // The number after the list is the technique count, which the effect consults before it
        // picks a technique other than 0.
        pack.add("PostEffectSimHDRAndDOF.vps",
                 {{"SIMHDR_PARAMS", 2},
                  {"fGamma", 1},
                  {"fMaxLum", 1},
                  {"fThreshold", 1},
                  {"vColorScale", 3},
                  {"vScreenSize", 2},
                  {"vRecipScreenSize", 4},
                  {"fFrameTime", 1},
                  {"fEyeToAtLength", 1},
                  {"texEffectScene", 0},
                  {"texLightScene", 0},
                  {"vLightShaftLightPos", 4},
                  {"vLightShaftPower", 4}},
                 6);
        // With no count given, this package has a single technique. That makes it the fallback
        // case for the star weight test.
        pack.add("PostEffectSimHDRAndDOF_sbg.vps", {{"fGamma", 1}});
        pack.add("PostEffectDOF.vps",
                 {{"texZ", 0}, {"fEyeToAtLength", 1}, {"fAperture", 1}, {"fFov", 1}, {"fHexScale", 1}});
        // Two techniques, because the glow moves to its second one while a storage-readable layer
        // is bound.
        pack.add("PostEffectGlow.vps", {{"fHdrThreshold", 1}, {"fGlowAddRate", 1}, {"texEffectScene", 0}}, 2);
        pack.add("PostEffectGlowLight.vps", {{"fHdrThreshold", 1}, {"fColRedRate", 1}});
        pack.install();
        // The full and half layers differ in size and in texture object, so a test can tell which
        // one was bound by comparing pointers.
        ASSERT_TRUE(full.create(device.get(), 64, 64, 12, 0, 0));
        ASSERT_TRUE(half.create(device.get(), 32, 32, 12, 108, 0, 0));
        ambrix::setEffectSurfaces(&full, &half);
        // The light scene is entry 4 of the shared table, beside the fixture's three.
        vxgl::CDX11Texture* targets[5] = {ambrix::getSceneRenderTarget(0), ambrix::getSceneRenderTarget(1),
                                          ambrix::getSceneRenderTarget(2), nullptr, lightScene.get()};
        // Entries 0 to 2 are read back from the table and passed in again, so the fixture's own
        // targets stay where they were. Entry 3 stays null, and the depth target is handed through
        // unchanged.
        ambrix::setSceneRenderTargets(targets, 5, ambrix::getSharedDepthTarget());
        hdr.loadShader();
        // The eye is at z = 10 and looks at the origin, so the eye-to-target length is 10 and the
        // view runs along the z axis. The expected focus, shaft strength and layer values below
        // rest on these numbers.
        camera.setView(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f,
                       1.0f, 100.0f, 16.0f / 9.0f);
        camera.updateMatrices(true, true);
    }
    // This runs before the members are destroyed, so no global still points at full, half or
    // lightScene when they go. Mode 2 is put back because several tests change it.
    void TearDown() override {
        // The table lets go of the light scene before the texture goes.
        vxgl::CDX11Texture* targets[3] = {ambrix::getSceneRenderTarget(0), ambrix::getSceneRenderTarget(1),
                                          ambrix::getSceneRenderTarget(2)};
        ambrix::setSceneRenderTargets(targets, 3, ambrix::getSharedDepthTarget());
        ambrix::setEffectSurfaces(nullptr, nullptr);
        ambrix::setEffectResolutionMode(2);
    }
    // Reads what the effect last wrote to the named parameter of the main package. It returns a
    // copy, so a result taken before a later setParameters call keeps the old numbers.
    Floats values(const char* name) const { return pack.values("PostEffectSimHDRAndDOF.vps", name); }

    // Members are destroyed in reverse order, so hdr goes before the textures, the surfaces, the
    // device and the pack it was bound to. Keep the pack and the device declared ahead of the
    // effect.
    testsupport::PostEffectPackFixture pack;
    testsupport::TestGraphicsDevice device;
    ambrix::EffectSurface full;
    ambrix::EffectHalfSurface half;
    testsupport::TestTexture lightScene{64, 64};
    PostEffectSimHDRAndDOF hdr{0, -1.0f};
    ambrix::AXCamera camera;
    ambrix::EnvData environment;
};

// Follows one environment block from setEnvironment into both the shader parameters and the
// installed tone map object. It then tries a maximum luminance of 0 and a null environment.
TEST_F(PostEffectSceneTest, ToneCurveFollowsTheMaximumLuminance) {
    // The heap works inside this buffer and the tone map lives in the heap, so the buffer has to
    // outlive both. It is declared first for that reason.
    std::vector<unsigned char> memory(1u << 16);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::CToneMapParameter* toneMap = vxgl::CToneMapParameter::create(&heap);
    ASSERT_NE(toneMap, nullptr);
    // setEnvironment writes the exposure to whichever tone map is installed, so this has to come
    // before the first call.
    vxgl::setToneMapParameter(toneMap);
    // Already set by loadShader in SetUp, before the effect has seen an environment.
    EXPECT_EQ(values("vScreenSize"), (Floats{1280.0f, 720.0f}));
    environment.trueHDR.maxLuminance = 11.2f;
    environment.trueHDR.thresholdRate = 0.5f;
    environment.trueHDR.gamma = 2.0f;
    environment.trueHDR.colorScale[0] = 1.0f;
    environment.trueHDR.colorScale[1] = 0.5f;
    environment.trueHDR.colorScale[2] = 1.0f;
    hdr.setEnvironment(&environment);
    EXPECT_FLOAT_EQ(toneMap->getExposure(), 11.2f) << "the white point is the installed exposure";
    const Floats params = values("SIMHDR_PARAMS");
    ASSERT_EQ(params.size(), 2u);
    // The two numbers are reciprocals of each other within the tolerance: 1 / 0.867 = 1.153.
    EXPECT_NEAR(params[0], 1.153f, 1e-3f);
    EXPECT_NEAR(params[1], 0.867f, 1e-3f);
    // The threshold is a share of the maximum luminance: 11.2 * 0.5 = 5.6. The gamma goes to the
    // shader as its reciprocal, 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(values("fThreshold")[0], 5.6f);
    EXPECT_FLOAT_EQ(values("fGamma")[0], 0.5f);
    EXPECT_EQ(values("vColorScale"), (Floats{1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(pack.texture("PostEffectSimHDRAndDOF.vps", "texLightScene"), lightScene.get())
        << "the light scene is shared scene target 4";

    // A maximum of 0 is raised to 0.000001, so the white point stays above zero. The second curve
    // value becomes tiny but not 0, which keeps its reciprocal finite.
    environment.trueHDR.maxLuminance = 0.0f;
    hdr.setEnvironment(&environment);
    EXPECT_FLOAT_EQ(toneMap->getExposure(), 0.000001f);
    EXPECT_NEAR(values("SIMHDR_PARAMS")[1], 0.0000337f, 1e-6f);

    // Without an environment only the gamma goes back to 1.
    hdr.setEnvironment(nullptr);
    EXPECT_FLOAT_EQ(values("fGamma")[0], 1.0f);
    EXPECT_FLOAT_EQ(values("fThreshold")[0], 0.0f);
    EXPECT_FLOAT_EQ(values("fMaxLum")[0], 0.0f);
    // Uninstalled before the release, so the global does not point at a freed object. A count of 0
    // shows that nothing else kept a reference, and the object is gone before its heap is.
    vxgl::setToneMapParameter(nullptr);
    EXPECT_EQ(toneMap->release(), 0u);
}

TEST_F(PostEffectSceneTest, AStarOfNoWeightRunsThePackagesTechniqueWithoutIt) {
    // The fixture's package has six techniques; the _sbg one has only its first. The aperture is
    // open, so the depth of field's chains run.
    PostEffectSimHDRAndDOF_sbg single{0, -1.0f};
    single.loadShader();
    environment.trueHDR.aperture = 0.5f;
    // Only a weight of exactly 0 drops the star; a negative weight keeps it just as a positive one
    // does. The last row returns to 0 on purpose, so that the null environment afterwards starts
    // from a technique other than 0.
    const struct {
        float weight;
        int32_t technique;
    } cases[] = {{0.0f, PostEffectSimHDRAndDOF::kWithoutStarTechnique},
                 {0.25f, 0},
                 {-0.5f, 0},
                 {0.0f, PostEffectSimHDRAndDOF::kWithoutStarTechnique}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        environment.trueHDR.starWeight = c.weight;
        hdr.setEnvironment(&environment);
        EXPECT_EQ(hdr.getTechnique(), c.technique);
        single.setEnvironment(&environment);
        EXPECT_EQ(single.getTechnique(), 0) << "a package without a second technique keeps the star";
    }
    // Without a block the choice stays.
    hdr.setEnvironment(nullptr);
    EXPECT_EQ(hdr.getTechnique(), PostEffectSimHDRAndDOF::kWithoutStarTechnique);
}

TEST_F(PostEffectSceneTest, AClosedApertureRunsTheInFocusTechniquesWhileTheCameraGivesAFocus) {
    // The camera's focus lies 10 away; a camera looking from its target has none.
    ambrix::AXCamera blind;
    // Eye and target coincide, so the eye-to-target length is 0 and there is no focus distance to
    // use.
    blind.setView(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, 1.0f,
                  100.0f, 16.0f / 9.0f);
    blind.updateMatrices(true, true);
    const int32_t inFocus = PostEffectSimHDRAndDOF::kInFocusTechniques;
    const int32_t withoutStar = PostEffectSimHDRAndDOF::kWithoutStarTechnique;
    // The expected index is a sum of two independent choices: kInFocusTechniques when the aperture
    // is 0 and the focus is usable, plus kWithoutStarTechnique when the star weight is 0. An
    // aperture of -0.5 counts as open. The first two rows run before hdr has been given a camera,
    // and there a closed aperture alone is enough for the in-focus chain.
    const struct {
        float aperture, star;
        ambrix::AXCamera* camera;
        int32_t technique;
    } cases[] = {{0.0f, 0.0f, nullptr, inFocus + withoutStar}, {0.0f, 1.0f, nullptr, inFocus},
                 {0.0f, 1.0f, &camera, inFocus},               {0.0f, 0.0f, &camera, inFocus + withoutStar},
                 {0.5f, 1.0f, &camera, 0},                     {-0.5f, 0.0f, &camera, withoutStar},
                 {0.0f, 1.0f, &blind, 0},                      {0.0f, 0.0f, &blind, withoutStar}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "aperture " << c.aperture << ", star " << c.star << ", camera "
                                        << (c.camera == nullptr ? "none" : c.camera == &camera ? "focused" : "blind"));
        environment.trueHDR.aperture = c.aperture;
        environment.trueHDR.starWeight = c.star;
        // The camera is set before the environment and the frame step, so the choice read below
        // has seen the values of this row's camera.
        hdr.setCamera(c.camera);
        hdr.setEnvironment(&environment);
        hdr.setParameters(0.016f);
        EXPECT_EQ(hdr.getTechnique(), c.technique);
    }
    // The camera's values are what the choice last saw: a focus of 0 keeps the blurring chain after
    // the camera is taken away.
    hdr.setCamera(nullptr);
    hdr.setEnvironment(&environment);
    EXPECT_EQ(hdr.getTechnique(), withoutStar);
}

TEST_F(PostEffectSceneTest, TheLastStepsLoadTheLayerAsAStorageImageOnlyWhileTheFullSizeOneMadeForItIsBound) {
    // A full-size surface made for unordered access: the in-focus chains move on to their storage
    // forms, and the glow to its second technique, while it is the layer bound, and back while the
    // half-size one is (a slow frame of mode 1, or mode 2), the scene pass also with no camera to
    // make the choice again; the fixture's full-size surface is not made for it, and a blurring
    // chain has no storage form.
    ambrix::EffectSurface storage;
    // The trailing true asks for unordered access, and that is what isStorageReadableEffectTarget
    // reports on below. The fixture's full surface is created without it.
    ASSERT_TRUE(storage.create(device.get(), 64, 64, 12, 0, 0, true));
    EXPECT_FALSE(ambrix::isStorageReadableEffectTarget(full.target()));
    ambrix::setEffectSurfaces(&storage, &half);
    EXPECT_TRUE(ambrix::isStorageReadableEffectTarget(storage.target()));
    EXPECT_FALSE(ambrix::isStorageReadableEffectTarget(half.colour()));
    PostEffectGlow glow(0, -1.0f);
    glow.loadShader();
    const int32_t inFocus = PostEffectSimHDRAndDOF::kInFocusTechniques;
    const int32_t loads = inFocus + PostEffectSimHDRAndDOF::kStorageLayerTechniques;
    const int32_t withoutStar = PostEffectSimHDRAndDOF::kWithoutStarTechnique;
    const int32_t glowLoads = PostEffectGlow::kStorageLayerTechnique;
    // Rows run on the same two effects, so each also tests the step from the row before; the slow
    // mode 1 row has to bring both back from their storage forms. Mode 0 keeps the full layer even
    // at 0.05 s. With aperture 0.5 the scene pass returns to 0 while the glow still loads, because
    // the glow's choice does not look at the aperture.
    const struct {
        bool storageSurface;
        float aperture, star;
        ambrix::AXCamera* camera;
        int32_t mode;
        float dt;
        int32_t technique, glowTechnique;
    } cases[] = {{true, 0.0f, 1.0f, &camera, 0, 0.016f, loads, glowLoads},
                 {true, 0.0f, 0.0f, &camera, 0, 0.05f, loads + withoutStar, glowLoads},
                 {true, 0.0f, 1.0f, &camera, 2, 0.016f, inFocus, 0},
                 {true, 0.0f, 1.0f, &camera, 1, 0.04f, inFocus, 0},
                 {true, 0.0f, 1.0f, &camera, 1, 0.016f, loads, glowLoads},
                 {true, 0.0f, 0.0f, nullptr, 1, 0.04f, inFocus + withoutStar, 0},
                 {true, 0.0f, 0.0f, nullptr, 1, 0.016f, loads + withoutStar, glowLoads},
                 {true, 0.5f, 1.0f, &camera, 0, 0.016f, 0, glowLoads},
                 {false, 0.0f, 1.0f, &camera, 0, 0.016f, inFocus, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.storageSurface ? "storage" : "plain") << " surface, aperture "
                                        << c.aperture << ", star " << c.star << ", camera " << (c.camera != nullptr)
                                        << ", mode " << c.mode << ", dt " << c.dt);
        ambrix::setEffectSurfaces(c.storageSurface ? &storage : &full, &half);
        ambrix::setEffectResolutionMode(c.mode);
        environment.trueHDR.aperture = c.aperture;
        environment.trueHDR.starWeight = c.star;
        hdr.setCamera(c.camera);
        hdr.setEnvironment(&environment);
        // The frame time decides which layer is bound in mode 1, so the technique is read only
        // after this call.
        hdr.setParameters(c.dt);
        glow.setParameters(c.dt);
        EXPECT_EQ(hdr.getTechnique(), c.technique);
        EXPECT_EQ(glow.getTechnique(), c.glowTechnique);
    }
    // The storage surface is a local and is destroyed before TearDown runs, so the global has to
    // let go of it here.
    ambrix::setEffectSurfaces(&full, &half);
}

TEST_F(PostEffectSceneTest, LightShaftStrengthIsTheCubeOfTheViewAlignment) {
    // The main light is the light set's directional light 0.
    ambrix::AXLightSet lights;
    // The first and third values scale with the alignment and come back as power[0] and power[2].
    // The fifth comes back unscaled as power[3].
    environment.lightShaft = {0.5f, 1.0f, 2.0f, 50.0f, 0.25f, {}};
    hdr.setEnvironment(&environment);
    hdr.setCamera(&camera);
    hdr.setLightShaftSource(&lights);
    // The view runs along z, so the z part of the unit light direction is the alignment. Its sign
    // does not count, since light from straight ahead and from straight behind both give 1. For
    // (0, 0.6, 0.8) the strength is 0.8 * 0.8 * 0.8 = 0.512, so power[0] is 0.5 * 0.512 = 0.256.
    const struct {
        Vector3 light;
        float strength;
    } cases[] = {{Vector3(0, 0, 1), 1.0f},
                 {Vector3(0, 0, -1), 1.0f},
                 {Vector3(1, 0, 0), 0.0f},
                 {Vector3(0, 0.6f, 0.8f), 0.512f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(lights.setDirectional({Vector4(c.light.getX(), c.light.getY(), c.light.getZ(), 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f)}, 0));
        // The light is read from the set again on each call, so changing the set is enough and the
        // source need not be set a second time.
        hdr.setParameters(0.016f);
        const Floats power = values("vLightShaftPower");
        ASSERT_EQ(power.size(), 4u);
        EXPECT_NEAR(power[0], 0.5f * c.strength, 1e-5f);
        EXPECT_NEAR(power[2], 2.0f * c.strength, 1e-5f);
        EXPECT_FLOAT_EQ(power[3], 0.25f);
    }
    EXPECT_FLOAT_EQ(values("fFrameTime")[0], 0.016f);
    EXPECT_FLOAT_EQ(values("fEyeToAtLength")[0], 10.0f);

    // A light point in the eye's plane (distance 0) has w 0: (0, 0, 0, 1).
    environment.lightShaft.distance = 0.0f;
    hdr.setParameters(0.016f);
    EXPECT_EQ(values("vLightShaftLightPos"), (Floats{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(PostEffectSceneTest, EffectLayerIsHalfSizeInModeTwoOrSlowFramesOfModeOne) {
    // The field's scene pass and the battle's glow bind the same layer.
    PostEffectGlow glow(0, -1.0f);
    glow.loadShader();
    // In mode 1 the frame time decides: 0.03448276 s, which is 1/29 s, still gets the full layer
    // and 0.04 s the half one. Modes 2 and 0 ignore it, as the fast frame in mode 2 and the slow
    // one in mode 0 show.
    const struct {
        int32_t mode;
        float dt;
        const vxgl::CDX11Texture* expected;
    } cases[] = {{2, 0.016f, half.colour()},        {1, 0.04f, half.colour()},  {1, 0.03448276f, full.target()},
                 {1, 0.016f, full.target()},        {0, 0.05f, full.target()}};
    for (const auto& c : cases) {
        ambrix::setEffectResolutionMode(c.mode);
        hdr.setParameters(c.dt);
        glow.setParameters(c.dt);
        EXPECT_EQ(pack.texture("PostEffectSimHDRAndDOF.vps", "texEffectScene"), c.expected) << c.mode << " " << c.dt;
        EXPECT_EQ(pack.texture("PostEffectGlow.vps", "texEffectScene"), c.expected) << c.mode << " " << c.dt;
    }
}

TEST_F(PostEffectSceneTest, SoftDepthOfFieldRunsItsFocusCurveOnlyWithACamera) {
    // The cursor is 5, so the effect's own words start at 50, which is read in hundredths as the
    // aperture 0.5. The 10 and 20 further on are the start and end of the focus curve.
    EventCmdArgList cmd({0x7500000du, 0, uint32_t(-1), 300, 17, 50, 0, 10, 20, 200});
    int32_t cursor = 5;
    PostEffectSoftDOF dof(-1, 3.0f, {&cmd, &cursor});
    dof.loadShader();
    EXPECT_FLOAT_EQ(dof.getAperture(), 0.5f);
    EXPECT_FLOAT_EQ(pack.values("PostEffectDOF.vps", "fHexScale")[0], 0.15f);
    // Without a camera the shader gets aperture 0, so there is no blur, although the effect still
    // holds 0.5. The elapsed time advances all the same.
    dof.setParameters(1.0f);
    EXPECT_FLOAT_EQ(pack.values("PostEffectDOF.vps", "fAperture")[0], 0.0f);
    EXPECT_FLOAT_EQ(dof.getElapsed(), 1.0f);

    dof.setCamera(&camera);
    dof.setParameters(1.0f);
    // Half way along the curve: 10 + (20 - 10) * 0.5 = 15.
    EXPECT_NEAR(pack.values("PostEffectDOF.vps", "fEyeToAtLength")[0], 15.0f, 1e-4f);
    EXPECT_FLOAT_EQ(pack.values("PostEffectDOF.vps", "fAperture")[0], 0.5f);
    EXPECT_FLOAT_EQ(pack.values("PostEffectDOF.vps", "fFov")[0], 1.0f);
    EXPECT_EQ(pack.texture("PostEffectDOF.vps", "texZ"), pack.depth.get());
    // Two more seconds carry the curve past its end, where it holds at 20 instead of running on.
    dof.setParameters(1.0f);
    dof.setParameters(1.0f);
    EXPECT_NEAR(pack.values("PostEffectDOF.vps", "fEyeToAtLength")[0], 20.0f, 1e-4f);
}

TEST_F(PostEffectSceneTest, GlowColourParametersSetOnlyTheirOwnValue) {
    PostEffectGlow glow(0, -1.0f);
    glow.loadShader();
    // Index 1 takes the x component alone. The 5s would show up if another component leaked into a
    // parameter.
    glow.setColorParam(1, Vector4(0.8f, 5.0f, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(pack.values("PostEffectGlow.vps", "fGlowAddRate")[0], 0.8f);
    EXPECT_FLOAT_EQ(pack.values("PostEffectGlow.vps", "fHdrThreshold")[0], 0.0f);

    PostEffectGlowLight light(0, -1.0f);
    light.loadShader();
    // Index 2 must leave the threshold at 0, so any 7 found there would be a stray write. Index 1
    // then sets the red rate from x.
    light.setColorParam(2, Vector4(7.0f, 7.0f, 7.0f, 7.0f));
    EXPECT_FLOAT_EQ(pack.values("PostEffectGlowLight.vps", "fHdrThreshold")[0], 0.0f);
    light.setColorParam(1, Vector4(0.3f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(pack.values("PostEffectGlowLight.vps", "fColRedRate")[0], 0.3f);
}

} // namespace
