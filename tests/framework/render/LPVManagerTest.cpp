// The light propagation manager on a graphics device: the environment values and their bounds,
// when the volume is rebuilt, the stages of a frame read back as debug events, the temporal factor
// around a history reset, the voxel buffer's hand-over, what is published to the parameter object
// and the baked volume that suspends the stages.
#include "DisplayListText.h"
#include "ModelFileWriter.h"
#include "EventTextSupport.h"
#include "ResourceTestSupport.h"
#include "../../vxgl/lpv/LpvTestShaders.h"

#include "ambrix/env/EnvData.h"
#include "ambrix/env/EnvKeys.h"
#include "ambrix/render/FrameStack.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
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

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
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
        registerShaders();
        m_manager = LPVManager::acquire();
    }
    void TearDown() override {
        LPVManager::release();
        EXPECT_EQ(LPVManager::getInstance(), nullptr);
        releaseShaders();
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
    // The shader table rows the manager looks up when it is made, and their release after it.
    virtual void registerShaders() {}
    virtual void releaseShaders() {}
    void frame() {
        m_manager->beginFrame(&m_view, m_scene, m_context);
        m_manager->collect(&m_models, &m_stack);
        m_manager->renderGeometry();
        m_manager->renderLight();
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // The debug events begun since from, in order.
    Lines eventsSince(const uint32_t* from) const {
        std::istringstream lines(testsupport::disassembleDisplayList(from, cursor()));
        Lines out;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("BEGIN_EVENT", 0) == 0)
                out.push_back(eventName(line));
        return out;
    }
    static std::string eventName(const std::string& line) { return rendertest::beginEventText(line); }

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

TEST_F(LPVManagerTest, TheFiveHeldSettingsFollowTheEnvironmentWithoutARebuild) {
    const LPVManager::Parameters& p = m_manager->getParameters();
    EXPECT_FLOAT_EQ(p.localLightScale, 1.0f);
    EXPECT_FLOAT_EQ(p.diffuseScale, 1.0f);
    EXPECT_FLOAT_EQ(p.injectionWeight, 1.0f);
    EXPECT_FLOAT_EQ(p.localLightScatter, 0.0f);
    EXPECT_FLOAT_EQ(p.peripheryFadeRange, 10.0f);
    m_manager->readEnvironment(demoBlock());
    frame();
    ASSERT_FALSE(m_manager->isRebuildNeeded());
    EnvLPV block = demoBlock();
    block.localLightScale = 2.5f;
    block.diffuseScale = 0.25f;
    block.injectionWeight = 3.0f;
    block.localLightScatterInj = 0.6f;
    block.peripheryFadeRange = 4.0f;
    m_manager->readEnvironment(block);
    EXPECT_FLOAT_EQ(p.localLightScale, 2.5f);
    EXPECT_FLOAT_EQ(p.diffuseScale, 0.25f);
    EXPECT_FLOAT_EQ(p.injectionWeight, 3.0f);
    EXPECT_FLOAT_EQ(p.localLightScatter, 0.6f);
    EXPECT_FLOAT_EQ(p.peripheryFadeRange, 4.0f);
    EXPECT_FALSE(m_manager->isRebuildNeeded()) << "only the grid edges rebuild";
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

// A triangle drawn by one colour entry (group 0) and, with shadow, cast by one shadow entry
// (group 1).
std::vector<uint8_t> casterModel(bool shadow = true) {
    modelfile::ModelFile file;
    modelfile::Geometry g = modelfile::addTriangleSkeleton(file);
    modelfile::MeshEntry body;
    body.name = "BODY";
    body.submeshes = {0};
    modelfile::MeshGroup colour;
    colour.lists[0] = {body};
    g.meshGroups = {colour};
    if (shadow) {
        modelfile::MeshGroup cast = colour;
        cast.kind = 1;
        g.meshGroups.push_back(cast);
    }
    modelfile::addGeometry(file, g);
    return modelfile::writeModelFile(file);
}

// A placed model that keeps to the common draw priority: the reflective shadow map leaves it out.
class CommonPriorityModel final : public AXModelBase {
public:
    bool usesCommonDrawPriority() override { return true; }
};

// A field frame: the manager with the table's "LPVINJ", "LPVPROP" and "VOXEL" shaders, a scene whose
// slot 1 draws the models' shadow entries, the main (directional) light from above and models placed
// around the camera.
class LPVManagerFrameTest : public LPVManagerTest {
protected:
    void registerShaders() override {
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        m_injection = lpvtest::injectionShader(m_device, allocator, m_stateManager);
        m_propagation = lpvtest::propagationShader(m_device, allocator, m_stateManager, 2);
        m_voxelize = lpvtest::voxelizeShader(m_device, allocator, m_stateManager);
        m_material = lpvtest::plainShader(m_device, allocator, m_stateManager);
        ASSERT_NE(m_injection, nullptr);
        ASSERT_NE(m_propagation, nullptr);
        ASSERT_NE(m_voxelize, nullptr);
        ASSERT_NE(m_material, nullptr);
        const std::pair<const char*, vxgl::CShader*> rows[] = {
            {"LPVINJ", m_injection}, {"LPVPROP", m_propagation}, {"VOXEL", m_voxelize}};
        shaderTableEntries().clear();
        for (size_t i = 0; i < std::size(rows); ++i) {
            m_handles[i].setResource(rows[i].second);
            ShaderTableEntry entry;
            entry.handle = &m_handles[i];
            entry.name = rows[i].first;
            shaderTableEntries().push_back(entry);
        }
        m_scene->setShader(1, m_material);
        vxgl::CCamera camera;
        camera.setLookAt(Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                         1.0f, 1.0f, 200.0f, 2.0f, 0.0f);
        m_view = camera.getBlock();
        vxgl::S_DIRECTIONAL_LIGHT sun{};
        sun.direction = Vector4(0.3f, -1.0f, 0.2f, 0.0f);
        sun.color = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
        m_context->setDirLights(1, &sun);
        m_memory.resize(1u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
        for (const bool shadow : {true, false}) {
            const std::vector<uint8_t> bytes = casterModel(shadow);
            vxgl::CByteArrayInputStream stream;
            stream.setBuffer(bytes.data(), 0, bytes.size());
            (shadow ? m_model : m_colourOnly) = vxgl::CModelData::CreateModelData(stream, m_device, &m_heap, nullptr);
        }
        ASSERT_NE(m_model, nullptr);
        ASSERT_NE(m_colourOnly, nullptr);
        const_cast<vxgl::S_MODEL_MESH_ENTRY*>(m_colourOnly->getMeshGroups()->groupOfKind(0, 0)->entries()[0])
            ->sceneSlot = 2;
        // The colour entry names slot 2, which holds no shader: only an override draws it. The
        // shadow entry draws with slot 1.
        for (uint32_t kind : {0u, 1u})
            const_cast<vxgl::S_MODEL_MESH_ENTRY*>(m_model->getMeshGroups()->groupOfKind(kind, 0)->entries()[0])
                ->sceneSlot = uint16_t(kind == 0 ? 2 : 1);
    }
    void releaseShaders() override {
        for (Placed& placed : m_placed) {
            placed.model->m_modelObjects[0] = nullptr;
            placed.object->releaseModelData();
        }
        m_placed.clear();
        if (m_model != nullptr)
            m_model->release();
        if (m_colourOnly != nullptr)
            m_colourOnly->release();
        shaderTableEntries().clear();
        for (AXResourceHandle& handle : m_handles)
            handle.setResource(nullptr);
        m_scene->setShader(1, nullptr);
        for (vxgl::CShader* shader : {static_cast<vxgl::CShader*>(m_injection), static_cast<vxgl::CShader*>(m_propagation),
                                      static_cast<vxgl::CShader*>(m_voxelize), m_material})
            if (shader != nullptr)
                shader->release();
    }

    // A model of the triangle with its world box of half size 2 around the centre.
    // Without shadow its model has no shadow group.
    AXModelBase* place(const Vector3& centre, bool castsLight, bool commonPriority = false, bool shadow = true) {
        Placed placed;
        placed.model = commonPriority ? std::unique_ptr<AXModelBase>(new CommonPriorityModel())
                                      : std::make_unique<AXModelBase>();
        placed.object = std::make_unique<AXClothModelObject>();
        EXPECT_TRUE(placed.object->setup(&m_heap, shadow ? m_model : m_colourOnly, nullptr));
        AXModelBase& model = *placed.model;
        model.m_modelObjects[0] = placed.object.get();
        model.m_castsLight = castsLight;
        model.m_bounds.centre = Vector4(centre[0], centre[1], centre[2], 1.0f);
        for (int i = 0; i < 3; ++i) {
            model.m_bounds.axes[i][i] = 1.0f;
            model.m_bounds.halfExtents[i] = 2.0f;
        }
        m_models.push_back(&model);
        m_placed.push_back(std::move(placed));
        return &model;
    }

    // The commands recorded since from, by the innermost debug event open around them.
    std::map<std::string, Lines> commandsByEvent(const uint32_t* from) const {
        std::istringstream lines(testsupport::disassembleDisplayList(from, cursor()));
        std::map<std::string, Lines> out;
        std::vector<std::string> open;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("BEGIN_EVENT", 0) == 0)
                open.push_back(eventName(line));
            else if (line.rfind("END_EVENT", 0) == 0) {
                if (!open.empty())
                    open.pop_back();
            } else if (!open.empty()) {
                out[open.back()].push_back(line);
            }
        }
        return out;
    }
    static int count(const Lines& lines, const std::string& name) {
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(name, 0) == 0 && (line.size() == name.size() || line[name.size()] == ' ' ||
                                                 line[name.size()] == '(');
        }));
    }

    struct Placed {
        std::unique_ptr<AXModelBase> model;
        std::unique_ptr<AXClothModelObject> object;
    };
    vxgl::CLPVInjectionShader* m_injection = nullptr;
    vxgl::CLPVPropagationShader* m_propagation = nullptr;
    vxgl::CVoxelizeShader* m_voxelize = nullptr;
    vxgl::CShader* m_material = nullptr;
    AXResourceHandle m_handles[3] = {{0, 1}, {0, 2}, {0, 3}};
    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
    vxgl::CModelData* m_model = nullptr;
    vxgl::CModelData* m_colourOnly = nullptr;
    std::vector<Placed> m_placed;
};

TEST_F(LPVManagerFrameTest, TwoCastersUnderTheMainLightAreVoxelisedInjectedPropagatedAndPublished) {
    EnvLPV block = demoBlock();
    block.injectionType = 2;
    m_manager->readEnvironment(block);
    // Two casters in the grid around the camera; a model that bounces no light, a caster far
    // outside the grid and a caster that keeps to the common draw priority.
    AXModelBase* first = place(Vector3(-10.0f, 0.0f, -20.0f), true);
    AXModelBase* second = place(Vector3(10.0f, 0.0f, -30.0f), true);
    place(Vector3(0.0f, 0.0f, -25.0f), false);
    place(Vector3(0.0f, 0.0f, -900.0f), true);
    AXModelBase* common = place(Vector3(0.0f, 5.0f, -15.0f), true, true);
    // A light caster in view whose model has no shadow group: it is voxelised (its colour group)
    // but has nothing to draw into the reflective shadow map.
    AXModelBase* colourOnly = place(Vector3(0.0f, -5.0f, -25.0f), true, false, false);
    const int32_t rsmFramesBefore = getLightPropagationFigures().framesWithRsmCasters;

    const uint32_t* from = cursor();
    frame();
    std::vector<AXModelBase*> casters;
    for (const LPVManager::Caster& caster : m_manager->getCasters())
        casters.push_back(caster.model);
    EXPECT_EQ(casters, (std::vector<AXModelBase*>{first, second, common, colourOnly}))
        << "light casters inside the grid";
    EXPECT_EQ(m_manager->getVoxelisedCasters(), 4);
    std::map<std::string, Lines> events = commandsByEvent(from);

    // Voxelisation: every caster's triangle drawn with the voxelise shader, which holds the voxel
    // buffer and its grid (the triangle's own slot holds no shader): the three casters of one
    // model as one draw of three instances, the colour-only model's as a plain draw.
    vxgl::CSceneVoxelBuffer* voxels = m_manager->getVoxelizer()->getVoxelBuffer();
    ASSERT_NE(voxels, nullptr);
    EXPECT_EQ(count(events["Voxelize"], "DRAW_INDEXED"), 1) << ::testing::PrintToString(events["Voxelize"]);
    const Lines& voxelize = events["Voxelize"];
    EXPECT_EQ(std::count(voxelize.begin(), voxelize.end(), "DRAW_INDEXED_INSTANCED(0x4) 0x0 0x3 0x3"), 1)
        << ::testing::PrintToString(voxelize);
    EXPECT_EQ(m_voxelize->getVoxelBuffer(), voxels->getBuffer());
    EXPECT_EQ(m_voxelize->getResolution()[0], 8);
    EXPECT_EQ(std::memcmp(m_voxelize->getGridMatrices(), vxgl::CSceneVoxelizer::axisViewProjection(voxels->getBounds(), 0).raw(), 64), 0);
    EXPECT_EQ(m_scene->getShaderOverride(), nullptr) << "the override goes with the pass";
    // The reflective shadow map draws the two casters, not the one left out of it nor the one
    // without a shadow group.
    EXPECT_EQ(count(events["Render RSM"], "DRAW_INDEXED"), 2) << ::testing::PrintToString(events["Render RSM"]);
    EXPECT_EQ(m_manager->getRsmCasters(), 2);
    EXPECT_EQ(getLightPropagationFigures().framesWithRsmCasters, rsmFramesBefore + 1);
    EXPECT_GE(getLightPropagationFigures().rsmCasterPeak, 2);
    // Injection: one point per texel of the 256 x 256 map, then the geometry points.
    const Lines& injection = events["Injection VPL"];
    EXPECT_EQ(std::count(injection.begin(), injection.end(), "DRAW 0x0 0x10000"), 2)
        << ::testing::PrintToString(injection);
    // Propagation: the occlusion pre-pass over the voxels and the block's two iterations.
    EXPECT_EQ(count(events["Propagate LPVBuffer"], "DISPATCH"), 3);
    EXPECT_TRUE(m_manager->usedVoxelBuffer());

    // Published: the frame's cascade matrices and the grid.
    vxgl::CCascadeLightPropagationVolume* volume = m_manager->getVolume();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(std::memcmp(m_parameter->getCascadeMatrix(false, 0), volume->getSnapped(0).raw(), 64), 0);
    EXPECT_EQ(std::memcmp(m_parameter->getCascadeMatrix(true, 0), volume->getUnsnapped(0).raw(), 64), 0);
    EXPECT_EQ(m_parameter->getGridWidth(), 8);
    EXPECT_EQ(m_parameter->getGridHeight(), 8);
    EXPECT_EQ(m_parameter->getGridDepth(), 8);
    EXPECT_GE(getLightPropagationFigures().voxelisedPeak, 4);

    // Without voxel injection the pass does not run and nothing is counted as voxelised.
    block.injectionType = 0;
    m_manager->readEnvironment(block);
    from = cursor();
    frame();
    events = commandsByEvent(from);
    EXPECT_EQ(events.count("Voxelize"), 0u);
    EXPECT_EQ(m_manager->getVoxelisedCasters(), 0);
    EXPECT_EQ(count(events["Render RSM"], "DRAW_INDEXED"), 2);
    // The recorded frames replay on the device.
    m_device->present();
}

// The first three stages run on a general worker while the render worker records the G-buffer into
// the same display list: they must record nothing, or their words interleave with the render
// worker's. The voxelisation they prepare is drawn by renderLight, on the render worker, before
// the injection that follows it; the frame's words then walk cleanly on replay.
TEST_F(LPVManagerFrameTest, TheGeneralWorkerStagesRecordNothingAndTheVoxelPassDrawsWithTheLight) {
    EnvLPV block = demoBlock();
    block.injectionType = 2;
    m_manager->readEnvironment(block);
    place(Vector3(-10.0f, 0.0f, -20.0f), true);
    place(Vector3(10.0f, 0.0f, -30.0f), true);

    for (int32_t pass = 0; pass < 2; ++pass) {
        const uint32_t* from = cursor();
        m_manager->beginFrame(&m_view, m_scene, m_context);
        m_manager->collect(&m_models, &m_stack);
        m_manager->renderGeometry();
        EXPECT_EQ(cursor(), from) << "frame " << pass << " recorded on the general worker: "
                                  << testsupport::disassembleDisplayList(from, cursor());

        m_manager->renderLight();
        EXPECT_EQ(m_manager->getVoxelisedCasters(), 2);
        const Lines events = eventsSince(from);
        const auto voxelize = std::find(events.begin(), events.end(), "Voxelize");
        const auto light = std::find(events.begin(), events.end(), "InjectionAndPropagationLPV");
        ASSERT_NE(voxelize, events.end()) << ::testing::PrintToString(events);
        EXPECT_LT(voxelize, light) << "the voxels are drawn before the propagation reads them";
        // The two casters share their model: one draw of two instances.
        EXPECT_EQ(count(commandsByEvent(from)["Voxelize"], "DRAW_INDEXED_INSTANCED"), 1);
        EXPECT_EQ(count(commandsByEvent(from)["Voxelize"], "DRAW_INDEXED"), 0);
        EXPECT_TRUE(m_manager->usedVoxelBuffer());
        EXPECT_EQ(testsupport::disassembleDisplayList(from, cursor()).find("not commands"),
                  std::string::npos);
    }
    m_device->present();
}

// In the game the light stage runs while the screen-sized scene colour and depth set is current.
// The voxeliser's 512 x 512 target and the volume's 8 x 8 slices are pushed as colour targets of
// their own size: they carry no depth, so the scene depth does not refuse them, and the caster
// models are drawn into the voxels.
TEST_F(LPVManagerFrameTest, TheVoxelAndVolumePassesRunUnderTheSceneDepthSet) {
    vxgl::CDX11Texture* colour = m_device->createRenderTarget(1280, 720, 1, 1, 0, 0);
    vxgl::CDX11Texture* depth = m_device->createRenderTarget(1280, 720, 1, 5, 0, 0);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(depth, nullptr);
    vxgl::CDX11Surface* scene[1] = {colour->getSurface(0)};
    ASSERT_TRUE(m_device->pushRenderTargets(scene, depth->getSurface(0), 1, true, 0, 0, 1.0f, 0));
    EnvLPV block = demoBlock();
    block.injectionType = 2;
    m_manager->readEnvironment(block);
    place(Vector3(-10.0f, 0.0f, -20.0f), true);
    place(Vector3(10.0f, 0.0f, -30.0f), true);

    const uint32_t* from = cursor();
    frame();
    std::map<std::string, Lines> events = commandsByEvent(from);
    EXPECT_EQ(m_manager->getVoxelisedCasters(), 2);
    // The two casters of one model: one draw of their triangle, two instances.
    const Lines& voxelize = events["Voxelize"];
    EXPECT_EQ(std::count(voxelize.begin(), voxelize.end(), "DRAW_INDEXED_INSTANCED(0x4) 0x0 0x3 0x2"), 1)
        << ::testing::PrintToString(voxelize);
    EXPECT_GE(count(events["Clear LPVBuffer"], "PUSH_RENDER_TARGETS"), 1)
        << ::testing::PrintToString(events["Clear LPVBuffer"]);
    const Lines& injection = events["Injection VPL"];
    EXPECT_EQ(std::count(injection.begin(), injection.end(), "DRAW 0x0 0x10000"), 2)
        << ::testing::PrintToString(injection);
    // The scene set is current again afterwards, with its depth.
    ASSERT_NE(m_device->getRenderTargetSet(), nullptr);
    EXPECT_EQ(m_device->getRenderTargetSet()->depth, depth->getSurface(0));
    m_device->popRenderTargets();
    m_device->present();
    colour->release();
    depth->release();
}

} // namespace
