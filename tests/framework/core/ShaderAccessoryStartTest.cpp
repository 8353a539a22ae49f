// The framework's shader accessory start-up and shut-down hooks: one ordered registration table,
// every creator registered once however often it runs, the shared parameter objects installed at
// start-up, uninstalled by the shut-down hooks and freed with nothing left behind.
#include "HeapTestSupport.h"

#include "ambrix/core/Subsystems.h"
#include "vxgl/accessory/AlbedoRetouchAccessory.h"
#include "vxgl/accessory/FaderAccessories.h"
#include "vxgl/accessory/GlossinessFaderAccessory.h"
#include "vxgl/accessory/GBufferAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "vxgl/accessory/LightMapAccessory.h"
#include "vxgl/accessory/WeatheringAccessory.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderAccessoryRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the start-up table with its expected order, then runs start-up twice and takes it down
// again, judging the result by the global creator list, reference counts and the allocator's block
// count. Start-up fills shared parameter slots, and a second run replaces their objects while
// leaving each checked creator registered once. Release comes in two stages: releaseShaderGlobals
// empties some of the slots, and clearGlobalShaderResources then drops the light propagation and
// light map parameters. References taken by the test must be returned before the final block
// count, or their objects would look like leaks.
int countCreatorsNamed(const std::string& name) {
    int count = 0;
    for (auto* c = vxgl::CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext())
        count += name == c->getName() ? 1 : 0;
    return count;
}

} // namespace

// The order is part of the contract, so a new accessory needs its place in this list too.
// ShadowMask stands in it twice, which makes 51 entries but 50 different names.
TEST(ShaderAccessoryStartTest, OneOrderedTableFromBillboardToClusterDecalList) {
    uint32_t count = 0;
    const char* const* names = vxgl::getShaderAccessoryStartupOrder(&count);
    const std::vector<std::string> expected = {
        "Billboard", "BillboardShadow", "TexAnimationColor0", "TexAnimationColor1", "TexAnimationColor2",
        "TexAnimationColor3", "TexAnimationNormalMap", "TexAnimationShader0", "TexAnimationShader1",
        "TexAnimationShader2", "TexAnimationShader3", "TexAnimationEmissiveMap", "TexAnimationGlossinessMap",
        "TexAnimationOcclusionMap", "TexAnimationDirtMaskMap", "TexAnimationAll", "ToneMap", "AmbientOcc", "EmiMap",
        "EnvMap", "PatternMap", "LightMap", "AlbedoRetouch", "GlossinessFader", "IndexedRamp", "ParallaxMap",
        "Illustration", "VertexDepthBias", "SphereNormal", "SSSTransmit", "ShadowMask", "Weathering", "OccFader",
        "LightTransmission", "HairHighlight", "RefractionPrePass", "LightProbe", "ShadowMask", "IndexedRim",
        "ColorController", "ClusterLightList", "GBuffer", "PrecomputedPixelLight", "LPV", "HeightFog",
        "cvMaskConstant", "cvHighLight", "cvDoubleMask", "Refraction", "MaterialScaler", "ClusterDecalList"};
    // Building strings from the table compares text instead of pointers, and a wrong count fails
    // as surely as a wrong order.
    EXPECT_EQ(std::vector<std::string>(names, names + count), expected);
    // A name outside the table is refused, so a creator cannot join the start-up without an entry
    // there.
    EXPECT_FALSE(vxgl::provideShaderAccessoryCreator("NoSuchAccessory", [] {}));
}

TEST(ShaderAccessoryStartTest, StartTwiceRegistersOnceAndTheHooksReleaseEverything) {
    // Declared before the subsystems so that the heaps exist first and are destroyed last.
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    ambrix::AXSubsystems subsystems;
    vxgl::IMemoryAllocator* engine = vxgl::getSystem()->getAllocator();
    // Measured before the first start-up, so the comparison at the end covers the objects of both
    // runs.
    const int64_t before = engine->getUsedBlockCount();

    subsystems.initShaderGlobals(engine);
    vxgl::CIndexedRampParameter* firstRamp = vxgl::getIndexedRampParameter();
    ASSERT_NE(firstRamp, nullptr);
    // Keeps the first object alive through the second start-up. Without it the count read later
    // would touch freed memory, and a new object at the same address could pass for the old one.
    firstRamp->addRef();
    vxgl::CLPVParameter* firstPropagation = vxgl::getLPVParameter();
    ASSERT_NE(firstPropagation, nullptr);
    // Read before the test adds its own reference. That makes 3, and the second start-up gives
    // back 2, which leaves the 1 expected further down.
    EXPECT_EQ(firstPropagation->getRefCount(), 2) << "the slot's and the start-up's";
    firstPropagation->addRef();
    // The repeat under test: creators must be recognised as present, while parameter objects are
    // made anew.
    subsystems.initShaderGlobals(engine);
    // ShadowMask matters most here: with two table entries and two start-ups its provider comes up
    // repeatedly, yet one creator may be in the list.
    for (const char* name : {"Billboard", "BillboardShadow", "ToneMap", "EmiMap", "IndexedRamp", "Illustration", "VertexDepthBias", "SphereNormal",
                             "SSSTransmit", "LightProbe", "IndexedRim", "GBuffer", "LPV", "HeightFog", "cvMaskConstant",
                             "cvHighLight", "cvDoubleMask", "AmbientOcc", "PatternMap", "LightMap", "AlbedoRetouch",
                             "ShadowMask", "Weathering", "OccFader", "LightTransmission", "HairHighlight",
                             "RefractionPrePass", "ClusterLightList", "Refraction", "ClusterDecalList",
                             "TexAnimationColor0", "TexAnimationDirtMaskMap", "TexAnimationAll", "EnvMap",
                             "GlossinessFader", "ParallaxMap", "ColorController", "PrecomputedPixelLight",
                             "MaterialScaler"})
        EXPECT_EQ(countCreatorsNamed(name), 1) << name;
    const vxgl::S_ACCESSORY_STARTUP_SUMMARY summary = vxgl::getShaderAccessoryStartupSummary();
    // Matches the 51 table entries less the repeated ShadowMask, and has not doubled after the
    // second run.
    EXPECT_EQ(summary.creators, 50);
    EXPECT_EQ(summary.parameters, 8);
    for (const char* name : {"ShadowBias", "WaterDrop", "ParallaxMapBlend", "TileLightList", "BlendColor", "Dir"})
        EXPECT_EQ(countCreatorsNamed(name), 0) << name << ": its registration is not part of the start-up";
    ASSERT_NE(vxgl::getGlossinessFaderParameter(), nullptr);
    EXPECT_EQ(vxgl::getGlossinessFaderParameter()->getStrength(), 1.0f) << "an empty range at full strength";
    EXPECT_NE(vxgl::getIndexedRampParameter(), firstRamp) << "a second set of objects";
    EXPECT_EQ(firstRamp->getRefCount(), 1) << "the first set let go: only the test's reference is left";
    // Gives back the last reference, so the object is freed before the blocks are counted.
    firstRamp->release();
    // The options hold a table of three after start-up; the release below must bring the capacity
    // back to 0.
    EXPECT_EQ(vxgl::getGBufferOptions().getCapacity(), 3);
    ASSERT_NE(vxgl::getIndexedRimLightingParameter(), nullptr);
    EXPECT_EQ(vxgl::getIndexedRimLightingParameter()->getRefCount(), 2) << "the slot's and the start-up's";
    EXPECT_NE(vxgl::getLPVParameter(), firstPropagation) << "a second start-up installs a new one";
    EXPECT_EQ(vxgl::getLPVParameter()->getRefCount(), 2) << "the slot's and the start-up's";
    EXPECT_EQ(firstPropagation->getRefCount(), 1) << "the first let go: only the test's reference is left";
    firstPropagation->release();

    // First stage of the release. One call has to be enough after two start-ups, since the second
    // already let go of the first set.
    subsystems.releaseShaderGlobals();
    EXPECT_EQ(vxgl::getIndexedRampParameter(), nullptr);
    EXPECT_EQ(vxgl::getIndexedRimLightingParameter(), nullptr);
    EXPECT_EQ(vxgl::getGBufferOptions().getCapacity(), 0);
    // The getters return unrelated types, so the pointers are cast to const void* to share one
    // loop.
    for (const void* stopped : {static_cast<const void*>(vxgl::CAlbedoRetouchAccessory::getGlobalParameter()),
                                static_cast<const void*>(vxgl::CWeatheringAccessory::getGlobalParameter()),
                                static_cast<const void*>(vxgl::COcclusionFaderAccessory::getGlobalParameter()),
                                static_cast<const void*>(vxgl::getGlossinessFaderParameter())})
        EXPECT_EQ(stopped, nullptr);
    EXPECT_NE(vxgl::getLPVParameter(), nullptr) << "kept until the framework's finalisation";
    EXPECT_NE(vxgl::getCurrentLightMapParameter(), nullptr) << "kept until the framework's finalisation";
    // Second stage, which empties the two slots that the hooks above leave filled.
    subsystems.clearGlobalShaderResources();
    EXPECT_EQ(vxgl::getLPVParameter(), nullptr);
    EXPECT_EQ(vxgl::getCurrentLightMapParameter(), nullptr);
    // A null slot only shows that the slot let go; the live count shows that no light map
    // parameter is still held elsewhere.
    EXPECT_EQ(vxgl::CLightMapParameter::getLiveCount(), 0);
    // An object left over from either start-up would keep this above the baseline, even with every
    // slot null.
    EXPECT_EQ(engine->getUsedBlockCount(), before) << "objects, tables and entries freed";
}
