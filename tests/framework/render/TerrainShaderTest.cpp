// The framework terrain shader (plain or decorated, values, failures, slot pairing of the
// decorator) and the render manager's semi-transparent pass and lighting blocks, checked in call
// order against the graphics library's recording stand-ins.
#include "HeapTestSupport.h"

#include "ambrix/render/AXTerrainShader.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/StandInLog.h"

#include <gtest/gtest.h>

using namespace ambrix;
using Lines = std::vector<std::string>;

namespace {

using Decorated = vxgl::CShaderDecorator<AXTerrainShader>;

class TerrainShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        vxgl::clearShaderAccessoryCreators();
        vxgl::CShader::setSlotResults(true, 1, true, true);
        vxgl::standInLog().clear();
    }
    void TearDown() override {
        vxgl::clearShaderAccessoryCreators();
        vxgl::CShader::setSlotResults(true, 1, true, true);
        vxgl::setShaderFileReader(nullptr);
    }
    vxgl::IMemoryAllocator* heap() { return getHeapByKind(HEAP_KIND_VXGL_SYSTEM); }
    static vxgl::CShaderFile* file(std::vector<vxgl::S_SHADER_ACCESSORY_DECL> accessories = {}) {
        auto* f = new vxgl::CShaderFile;
        f->addRef();
        f->accessories = std::move(accessories);
        f->tableEntries = 5;
        return f;
    }
    static Lines logged() { return vxgl::standInLog().lines(); }

    testsupport::SmallFrameworkHeaps m_heaps;
};

} // namespace

TEST_F(TerrainShaderTest, WithoutAccessoryStorageThePlainShaderIsBuilt) {
    vxgl::registerShaderAccessoryCreator("noStorage", {2, 0});
    const uint32_t values[2] = {7, 8};
    vxgl::CResource* resource =
        createTerrainShaderFromFile(nullptr, file({{"noStorage", true}, {"unknown", false}}), values, 2, heap(), false, nullptr);
    ASSERT_NE(resource, nullptr);
    auto* shader = dynamic_cast<AXTerrainShader*>(resource);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(dynamic_cast<Decorated*>(resource), nullptr);
    EXPECT_FALSE(shader->hasResources()) << "flag clear: no GPU resources, shader still answered";
    EXPECT_EQ(shader->getValueCount(), 2u);
    EXPECT_EQ(shader->getValues()[1], 8u);
    ASSERT_EQ(shader->getExtraDeclaration(), &kTerrainShaderExtraParameters);
    EXPECT_EQ(kTerrainShaderExtraParameters.firstCount + kTerrainShaderExtraParameters.secondCount,
              kTerrainShaderExtraParameterCount);
    EXPECT_STREQ(kTerrainShaderExtraParameters.first[9].name, "mNormalL2V");
    EXPECT_EQ(kTerrainShaderExtraParameters.first[9].code, 0x30403u);
    EXPECT_EQ(shader->slot59(), 0);
    EXPECT_EQ(shader->slot60(), 1);
    EXPECT_EQ(shader->slot61(true), 2);
    EXPECT_EQ(shader->slot61(false), 1);
    vxgl::CShader::setSlotResults(true, 5, true, true);
    EXPECT_EQ(shader->slot45(), 1) << "the blend-map answer as a bool";
    EXPECT_EQ(logged(), (Lines{"terrain.setup", "terrain.slot45"}));
    resource->release();
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0) << "one block, given back";
}

TEST_F(TerrainShaderTest, AccessoriesWithStorageDecorateTheShaderAndPutTheirValuesFirst) {
    vxgl::registerShaderAccessoryCreator("fog", {3, 40});
    const uint32_t values[1] = {9};
    vxgl::CResource* resource = createTerrainShaderFromFile(nullptr, file({{"fog", true}}), values, 1, heap(), true, nullptr);
    auto* shader = dynamic_cast<Decorated*>(resource);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->hasResources());
    ASSERT_EQ(shader->getValueCount(), 2u);
    EXPECT_EQ(shader->getValues()[0], 0xACC00000u) << "the accessories' value first";
    EXPECT_EQ(shader->getValues()[1], 9u);
    EXPECT_EQ(shader->getStateFlags() & vxgl::CShader::kStatePreparing, 0u);
    EXPECT_EQ(logged(), (Lines{"accessories.construct", "accessories.readFromFile", "terrain.setup", "terrain.createResources"}));
    vxgl::standInLog().clear();
    resource->release();
    EXPECT_EQ(logged(), (Lines{"accessories.destroy", "shader.destroy"})) << "the list goes before the shader";
}

TEST_F(TerrainShaderTest, CreationFailures) {
    vxgl::registerShaderAccessoryCreator("fog", {1, 16});
    const uint32_t values[4] = {1, 2, 3, 4};
    EXPECT_EQ(createTerrainShaderFromFile(nullptr, file({{"fog", true}}), values, 4, heap(), true, nullptr), nullptr)
        << "one accessory value and four of the caller's";
    EXPECT_EQ(createTerrainShaderFromFile(nullptr, file({{"missing", true}}), values, 0, heap(), true, nullptr), nullptr)
        << "a required accessory without a creator";
    vxgl::CShader::setSlotResults(true, 1, true, false);
    EXPECT_EQ(createTerrainShaderFromFile(nullptr, file(), values, 0, heap(), true, nullptr), nullptr) << "set-up fails";
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0) << "nothing left behind";
}

TEST_F(TerrainShaderTest, DecoratorPairsEachSlotWithItsHook) {
    vxgl::registerShaderAccessoryCreator("fog", {1, 16});
    auto* shader = static_cast<Decorated*>(createTerrainShaderFromFile(nullptr, file({{"fog", false}}), nullptr, 0, heap(), false, nullptr));
    ASSERT_NE(shader, nullptr);
    vxgl::standInLog().clear();
    shader->slot34();
    shader->slot46();
    shader->slot13();
    shader->slot11();
    shader->slot45();
    EXPECT_EQ(shader->slot29(), 29) << "answered by the hook alone";
    shader->slot23();
    shader->slot55(); // bit 0x800 clear again: no hook
    shader->setStateFlags(vxgl::CShader::kStatePreparing | vxgl::CShader::kStateReady);
    shader->slot55();
    EXPECT_EQ(logged(), (Lines{"terrain.slot34", "accessories.hook34", "terrain.slot46", "accessories.hook46",
                               "accessories.hook13", "terrain.slot13", "terrain.slot11", "accessories.hook11",
                               "terrain.slot45", "accessories.hook45", "accessories.hook29", "terrain.prepareFirst",
                               "terrain.prepareSecond", "accessories.hook23", "terrain.slot23", "terrain.slot55",
                               "terrain.slot55", "accessories.hook55"}));
    vxgl::standInLog().clear();
    vxgl::CShader::setSlotResults(false, 0, false, true);
    shader->slot11();
    shader->slot45();
    shader->slot55();
    EXPECT_EQ(logged(), (Lines{"terrain.slot11", "terrain.slot45", "terrain.slot55"})) << "failed slots skip their hooks";
    shader->release();
}

namespace {
vxgl::IMemoryAllocator* g_readWith = nullptr;
bool g_suitable = true;
vxgl::CShaderFile* readFile(vxgl::IInputStream*, vxgl::IMemoryAllocator* allocator) {
    g_readWith = allocator;
    auto* f = new vxgl::CShaderFile;
    f->addRef();
    f->suitable = g_suitable;
    return f;
}
} // namespace

TEST_F(TerrainShaderTest, CreationFromAStreamUsesTheSecondAllocatorOnlyWithTheFlag) {
    vxgl::setShaderFileReader(readFile);
    vxgl::CByteArrayInputStream stream;
    const uint8_t bytes[4] = {};
    stream.setBuffer(bytes, 0, sizeof bytes);
    vxgl::IMemoryAllocator* second = getHeapByKind(HEAP_KIND_USER);
    vxgl::CResource* a = createTerrainShader(nullptr, &stream, heap(), false, nullptr, second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_readWith, heap());
    vxgl::CResource* b = createTerrainShader(nullptr, &stream, heap(), true, nullptr, second);
    EXPECT_EQ(g_readWith, second);
    g_suitable = false;
    EXPECT_EQ(createTerrainShader(nullptr, &stream, heap(), true, nullptr, nullptr), nullptr);
    g_suitable = true;
    a->release();
    b->release();
}

TEST_F(TerrainShaderTest, SemiTransparentPassRunsInOrder) {
    vxgl::CDX11PassContext context;
    vxgl::CScene scene;
    vxgl::CSceneCoordinator semiTrans("semiTrans");
    vxgl::CSceneCoordinator group6("group6");
    EnvironmentParamBlock environment;
    for (int i = 0; i < EnvironmentParamBlock::kLightingValues; ++i) {
        environment.lightingA[i] = float(i);
        environment.lightingB[i] = float(100 + i);
    }
    PhysicallyBasedShaderParameter parameters;
    RenderManager manager;
    manager.scene = &scene;
    manager.semiTransCoordinator = &semiTrans;
    manager.coordinators[RenderManager::kSemiTransGroup] = &group6;
    manager.drawLists[RenderManager::kSemiTransGroup] = {&manager, &scene};
    manager.environment = &environment;
    manager.physicallyBasedParameters = &parameters;
    scene.setCurrentShaderForTest(&manager);

    EXPECT_TRUE(manager.renderSemiTransZSort(context, 7)) << "the answer of ending the current shader";
    EXPECT_EQ(logged(), (Lines{"renderManager.prepareDrawRecord", "context.resetRenderStates", "context.setCullMode(2)",
                               "context.setDepthFunc(3)", "context.beginEvent(renderSemiTransZSort)",
                               "lightSet.applyBlockA", "scene.beginScene(semiTrans)", "context.setAlphaTest(7)",
                               "coordinator(group6).draw(2)", "renderManager.drawRemainingObjects", "scene.endScene",
                               "context.endEvent", "lightSet.restore", "scene.endCurrentShader"}));
    EXPECT_EQ(parameters.calls(), (Lines{"value0=0", "color0=2,3,4,1", "value1=1", "color1=5,6,7,1", "value2=8", "value3=9"}));
    EXPECT_EQ(manager.activeResourceValue, 10.0f);
    EXPECT_EQ(context.getOpenEvents(), 0);

    vxgl::standInLog().clear();
    scene.setBeginResult(false);
    manager.drawLists[RenderManager::kSemiTransGroup].clear();
    EXPECT_FALSE(manager.renderSemiTransZSort(context, 0));
    const Lines lines = logged();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "scene.endScene"), 0) << "a scene that did not begin is not ended";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "context.endEvent"), 1);

    vxgl::standInLog().clear();
    manager.applyLightingBlockB();
    EXPECT_EQ(logged(), Lines{"lightSet.applyBlockB(second list)"});
    EXPECT_EQ(parameters.calls().back(), "value3=109");
    EXPECT_EQ(manager.activeResourceValue, 110.0f);
}
