// The field stage's render manager: initialised at the map load with the stage's camera and post
// effects, the field handed over, and the map's parameter-file values and lights forwarded.
#include <gtest/gtest.h>

#include "ambrix/shader/AmbientOcclusionRenderer.h"

#include <tinyxml2.h>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/field/AXField.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/RenderManager.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/world/FMFieldParamFile.h"
#include "field/world/FMStage.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace {

// Follows a stage through two loads with a release between them, checking what the render manager
// is given on the way.
TEST(FMStageRenderTest, TheLoadHandsTheFieldAndTheViewToTheRenderManager) {
    // The application's layout system, made here when no other test has made it.
    const bool ownLayouts = ambrix::AXLayoutSystem::findInstance() == nullptr;
    // This call makes the layout system when there is none, so whether one existed had to be asked
    // before it.
    ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
    FMStage stage;
    ambrix::AXCamera camera;
    ambrix::AXPostEffectManager postEffects;
    // Camera and post effects are set before the load, because the load is what passes them on to
    // the render manager it makes.
    stage.setViewCamera(&camera);
    stage.setPostEffectOwner(&postEffects);
    // A context without display-list memory: the stage's frame runs, nothing is recorded.
    vxgl::CDX11SynergisticGraphicsContext context{nullptr};
    EXPECT_FALSE(stage.renderScene(context)) << "no render manager before a load";

    // Map 69 gets the limited object distance checked below, while map 0, loaded later, gets 0.
    ASSERT_TRUE(stage.loadFieldById(69));
    ambrix::RenderManager* manager = stage.getRenderManager();
    // Fatal, because everything after it goes through this pointer.
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isInitialized());
    EXPECT_EQ(manager->getCamera(), &camera);
    EXPECT_EQ(manager->getPostEffectOwner(), &postEffects);
    EXPECT_EQ(manager->getField(), stage.getField());
    EXPECT_EQ(stage.getField()->getRenderManager(), manager);
    EXPECT_EQ(manager->getMaxObjectDistance(), FMStage::kMapModelDistanceLimit);
    EXPECT_EQ(stage.scene, manager->getScene()) << "characters register in the manager's scene";
    EXPECT_EQ(manager->getLayoutSystem(), layouts) << "the scene's 3D layouts are drawn";
    EXPECT_TRUE(stage.renderScene(context));

    // The release ends the manager as well, so the pointer taken above must not be used from here
    // on. The checks after the second load ask the stage for its manager again.
    stage.release();
    EXPECT_EQ(stage.scene, nullptr) << "the manager's scene went with it";
    ASSERT_TRUE(stage.loadFieldById(0));
    EXPECT_EQ(stage.getRenderManager()->getMaxObjectDistance(), 0.0f);
    // The stage goes before the layout system, since its manager still points at that system.
    stage.release();
    if (ownLayouts)
        ambrix::AXLayoutSystem::destroyInstance();
}

TEST(FMStageRenderTest, TheParameterFileReachesTheRenderManager) {
    FMStage stage;
    ASSERT_TRUE(stage.loadFieldById(0));
    ambrix::RenderManager& manager = *stage.getRenderManager();
    // The load may already have left ambient lights in the set, so the file's one is checked as an
    // increase and not as a total.
    const int32_t ambientsBefore = manager.getLightSet().getAmbientCount();
    FMFieldCameraData camera;
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<p><light ambient=\"0.5,0.5,0.5,1\">"
                             "<param type=\"PARALLEL\" dir=\"0,-1,0\" color=\"1,0.5,0.25,1\"/>"
                             "<param type=\"POINT\" pos=\"1,0,0\" range=\"2\" att0=\"1\" att1=\"0.5\" att2=\"0.1\"/>"
                             "</light>"
                             "<chara_shader light_dir=\"1,2,3\" rim_light_dir=\"4,5,6\"/>"
                             "<scene_manager semi_trans_order_mode=\"1ST_CHARA_2ND_FIELD\" "
                             "enable_field_semi_trans_write_depth=\"true\"/>"
                             "<disp_range shadow=\"50\"/>"
                             "<light_map terrain_diffuse_scaler3=\"0.5,0.5,0.5,1\" object_diffuse_scaler3=\"2,2,2,1\"/>"
                             "<camera nearClip=\"20\" farClip=\"90000\"/>"
                             "<ssao enable=\"true\" radius=\"20\" rayNum=\"8\" blurSize=\"7\"/>"
                             "</p>"),
              tinyxml2::XML_SUCCESS);
    // Read before the file is applied, as the value that must survive it. Without an environment
    // it is 0, but then the assertion further down ends the test before the comparison.
    const float endRadiusBefore = manager.getEnvironment() != nullptr ? manager.getEnvironment()->ssao.endRadius : 0.0f;
    FMFieldParamFile::apply(document.RootElement(), camera, stage);

    // This order is mode 1. The opposite one, field first and characters second, is mode 2.
    EXPECT_EQ(manager.getSemiTransOrderMode(), 1u);
    EXPECT_TRUE(manager.getFieldSemiTransWriteDepth());
    EXPECT_FLOAT_EQ(manager.getShadowDistance(), 5000.0f);
    EXPECT_FLOAT_EQ(manager.getTerrainDiffuseScale()[0], 0.5f);
    EXPECT_FLOAT_EQ(manager.getObjectDiffuseScale()[0], 2.0f);
    // Direction 0 comes from light_dir and direction 1 from rim_light_dir. Neither is scaled or
    // normalised: y of (1, 2, 3) is 2 and z of (4, 5, 6) is 6.
    EXPECT_FLOAT_EQ(manager.getLightDirection0()[1], 2.0f);
    EXPECT_FLOAT_EQ(manager.getLightDirection1()[2], 6.0f);
    // The clip pair and the ambient-occlusion block, each marked changed for the pass.
    EXPECT_TRUE(manager.isClipChanged());
    EXPECT_FLOAT_EQ(manager.getNearClip(), 20.0f);
    EXPECT_FLOAT_EQ(manager.getFarClip(), 90000.0f);
    EXPECT_TRUE(manager.isAmbientOcclusionEnabled());
    EXPECT_TRUE(manager.isAmbientOcclusionChanged());
    const auto& occlusion = manager.getAmbientOcclusionValues();
    // The radius is taken as written, 20 and not 2000, unlike the shadow distance above, where 50
    // m became 5000.
    EXPECT_FLOAT_EQ(occlusion[0], 20.0f);
    EXPECT_FLOAT_EQ(occlusion[3], 10.0f) << "angleBias by default";
    EXPECT_FLOAT_EQ(occlusion[6], 8.0f);
    EXPECT_FLOAT_EQ(occlusion[11], 7.0f);
    // The same values reach the environment's block the occlusion pass reads; the fields the file
    // does not set keep the environment's.
    ASSERT_NE(manager.getEnvironment(), nullptr);
    const ambrix::EnvSSAO& block = manager.getEnvironment()->ssao;
    EXPECT_FLOAT_EQ(block.radius, 20.0f);
    EXPECT_FLOAT_EQ(block.angleBias, 10.0f);
    EXPECT_FLOAT_EQ(block.contrast, 5.0f);
    EXPECT_FLOAT_EQ(block.maxOcclusion, 0.4f);
    EXPECT_FLOAT_EQ(block.rayNum, 8.0f);
    EXPECT_FLOAT_EQ(block.stepNum, 10.0f);
    EXPECT_FLOAT_EQ(block.blurSharpness, 15.0f);
    EXPECT_FLOAT_EQ(block.blurSize, 7.0f);
    // The file leaves out angleBias too, but that one arrives as the loader's default of 10. The
    // end radius has no such default and stays what the environment had.
    EXPECT_FLOAT_EQ(block.endRadius, endRadiusBefore);
    // The pass itself is switched as the file says, its parameters due again.
    ambrix::AmbientOcclusionRenderer* ownRenderer = manager.getAmbientOcclusionRenderer();
    ambrix::AmbientOcclusionRenderer pass;
    // A pass made by the test takes the place of the manager's own, so its switch and its dirty
    // mark can be watched directly.
    manager.setAmbientOcclusionRenderer(&pass);
    const std::array<float, ambrix::RenderManager::kAmbientOcclusionValues> values = manager.getAmbientOcclusionValues();
    for (const bool enabled : {false, true}) {
        // Applying the parameters first settles the pass, so the dirty mark checked below comes
        // from the call in between.
        pass.applyParameters();
        // The values are the same on both turns. Setting them is enough to make them due again,
        // whether or not anything changed.
        manager.setAmbientOcclusion(enabled, values);
        EXPECT_EQ(pass.isEnabled(), enabled);
        EXPECT_TRUE(pass.isDirty());
    }
    // The test's pass is a local and is destroyed before the stage, so the manager must not be
    // left holding its address.
    manager.setAmbientOcclusionRenderer(ownRenderer);

    const ambrix::AXLightSet& lights = manager.getLightSet();
    EXPECT_EQ(lights.getAmbientCount(), ambientsBefore + 1);
    EXPECT_FLOAT_EQ(lights.getAmbient()[0], 0.5f);
    // Fatal on a mismatch, as are the point light's count below, because the next lines read index
    // 0.
    ASSERT_EQ(lights.getDirectionalCount(), 1);
    EXPECT_FLOAT_EQ(lights.getDirectional(0).direction[1], -1.0f);
    EXPECT_FLOAT_EQ(lights.getDirectional(0).color[2], 0.25f);
    ASSERT_EQ(lights.getPointCount(), 1);
    const ambrix::AXPointLight& point = lights.getPointLight(0);
    EXPECT_FLOAT_EQ(point.position[0], 100.0f);
    EXPECT_FLOAT_EQ(point.attenuation[1], 0.5f);
    // The fourth attenuation value is the squared range in units: 2 m is 200, and 200 * 200 =
    // 40000.
    EXPECT_FLOAT_EQ(point.attenuation[3], 200.0f * 200.0f);
}

} // namespace
