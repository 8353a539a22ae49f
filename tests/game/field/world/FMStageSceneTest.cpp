// A map's scene load through the stage: the terrain and collision meshes join the collision scene,
// and the placed objects are sorted into the fade lists and the clustered lights' target lists.
#include "vxgl/VxglProbe.h"
#include "field/FieldProbe.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/spatial/CollisionObjectList.h"
#include "ambrix/resource/AXResourceData.h"
#include "vxgl/system/System.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../data/DataFileTestSupport.h"
#include "CollisionImageWriter.h"
#include "DemoDataSet.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "../FieldCollisionSupport.h"
#include "../FieldSyncJobs.h"
#include "FieldCharacterFrame.h"
#include "field/mode/FMFieldWorldHosts.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMICharacter.h"
#include "event/chara/Chara.h"
#include "FieldSceneWriter.h"
#include "HeightFieldImageWriter.h"
#include "PackArchiveTestSupport.h"
#include "PathDataWriter.h"
#include "ambrix/camera/AXCamera.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/field/FieldPathMap.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/shader/Shader.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ContainerFiles.h"
#include "event/chara/CharaRegistry.h"
#include "field/fade/FMColorFadeCore.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/data/FMDataInformation.h"
#include "field/world/FMFieldParamFile.h"
#include "field/mode/FMGlobal.h"
#include "field/movement/FMPathTrackerSet.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorld.h"
#include "field/fade/FMStageFades.h"
#include "field/battle/EncountTable.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "battle/presentation/stage/BtlField.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace {

// While it lives, the worlds made run their frame jobs on the calling thread; it puts the usual
// source back even when a test's assertion leaves early.
struct SyncJobsForWorlds {
    SyncJobsForWorlds() {
        FMWorld::setJobManagerSource([]() -> ambrix::IJobManager* { return new FieldSyncJobs(); },
                                     [](ambrix::IJobManager* jobs) { delete jobs; });
    }
    ~SyncJobsForWorlds() { FMWorld::setJobManagerSource(nullptr, nullptr); }
};

bool loadMapZero(FMWorld& world) {
    FMMapEntry entry;
    entry.mapNo = 0;
    return world.loadMap(entry, false);
}

namespace fs = nerithfieldscene;

class FMStageSceneTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        vxgl::S_COLLISION_ENGINE_SETTINGS settings;
        settings.systemFileDevice.flags = 0;
        m_root = vxgl::createCollisionEngine(&m_heap, 1, &settings, 64, false);
        ASSERT_NE(m_root, nullptr);
        // The field's containers come through the resource loader.
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        m_hadShaderManager = vxgl::CShaderStateManager::getInstance() != nullptr;
    }
    void TearDown() override {
        m_stage.release();
        // The stage's frame makes the process's shader state manager on first use, here over no
        // device; a later test making its own device would be handed that one (and its clock).
        if (!m_hadShaderManager)
            if (vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::getInstance())
                manager->release();
        ambrix::terminateResourceLoader();
        // A loaded map's player keeps the master character in the registry's resident list; it
        // goes before the test's heaps, or the next test to make the player finds it freed.
        clearAllCharaLists();
        if (m_root != nullptr)
            m_root->release();
        FileSystemTest::TearDown();
    }

    bool m_hadShaderManager = false;

    static fs::PlacedKind kind(const char* name, uint32_t flags, int32_t count) {
        fs::PlacedKind k;
        k.name = name;
        for (int32_t i = 0; i < count; ++i) {
            fs::PlacedInstance instance;
            instance.translation = {float(100 * i), 0.0f, 50.0f};
            instance.flags = flags;
            k.instances.push_back(instance);
        }
        return k;
    }

    fieldtest::CountingCollisionHeap m_heap;
    vxgl::CCollisionEngine* m_root = nullptr;
    FMStage m_stage;
};

TEST_F(FMStageSceneTest, TheLoadSortsPlacedObjectsAndRegistersTheGround) {
    nerithcollision::HeightFieldGrid grid;
    grid.cellsX = 1;
    grid.cellsZ = 1;
    grid.cellSize = 1000.0f;
    grid.heights.assign(4, 0.0f);
    const std::vector<fs::PlacedKind> kinds = {
        kind("xCS0_lantern", ambrix::AXField::kFlagShrunkenBounds | ambrix::AXField::kFlagCategory2, 2),
        kind("xCS4_torch", ambrix::AXField::kFlagCategory0, 1),
        kind("house", ambrix::AXField::kFlagCategory1, 1),
        kind("xCS40_far", 0, 1),
    };
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer({{ambrix::AXField::kPlacementSection, fs::buildPlacementSection(kinds)},
                                         {ambrix::AXField::kHeightFieldSection, nerithcollision::buildHeightFieldImage(grid)}},
                                        15, packed));
    const std::string folder = getFieldMapTag(0);
    writeFile("Data/x64/" + fs::mainContainerPath(folder), packed);

    ASSERT_TRUE(m_stage.loadFieldById(0));
    ASSERT_EQ(m_stage.getField()->getObjects().size(), 5u);
    ASSERT_NE(m_stage.getCollisionScene(), nullptr);
    const auto& bodies = m_stage.getCollisionScene()->getBodies();
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(), [](const ambrix::AXCollisionBody* b) { return b->getGroup() == 1; }),
              1) << "the terrain in group 1";

    FMStageFades& fades = m_stage.getFades();
    EXPECT_EQ(fades.cameraFadeList(0).size(), 2u) << "the shrunken-bounds lanterns";
    EXPECT_TRUE(fades.cameraFadeList(1).empty());
    // Distance lists by category: 2 -> list 0, 1 -> list 1, 0 -> list 2, none -> list 3.
    const size_t distance[] = {2, 1, 1, 1};
    for (int32_t list = 0; list < FMStageFades::kDistanceFadeLists; ++list)
        EXPECT_EQ(fades.distanceFadeList(list).size(), distance[list]) << "list " << list;

    const size_t lights[] = {2, 0, 0, 0, 1};
    for (int32_t k = 0; k < FMStage::kObjectGroups; ++k) {
        EXPECT_EQ(m_stage.getLightObjectList(k).size(), lights[k]) << "list " << k;
        EXPECT_EQ(m_stage.objectGroups[size_t(k)].size(), lights[k]);
    }
    EXPECT_EQ(m_stage.objectGroups[0][1].getX(), 100.0f) << "the second lantern's position";

    m_stage.release();
    for (int32_t k = 0; k < FMStage::kObjectGroups; ++k)
        EXPECT_TRUE(m_stage.getLightObjectList(k).empty());
    EXPECT_TRUE(fades.cameraFadeList(0).empty());
}

// The demo set's map 0 has a height field under the north-east of its floor, level with it. The
// stage's load makes it the terrain body, whose rays meet the ground at height 0 over the grid and
// find nothing beside it. Map 1 and the battle stage have no height field. The floor mesh keeps the
// collision container read from its file.
TEST_F(FMStageSceneTest, TheDemoMapsHeightFieldBecomesTheTerrainBodyLevelWithTheFloor) {
    demodata::DemoDataSet demo;
    demodata::writeFieldScenes(demo);
    // The set keeps its files under their archive names: "\\data\\x64\\field\\..." in lower case.
    auto storedName = [](const std::string& folder) {
        std::string name = "\\Data\\x64\\Field\\" + folder + "\\" + folder + ".ambrix.gz";
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return name;
    };
    auto sectionsOf = [&](const std::string& folder) {
        std::vector<ambrix::UnpackedSection> sections;
        const std::string path = storedName(folder);
        for (const demodata::DemoDataSet::Entry& entry : demo.entries()) {
            if (entry.input.name == path) {
                EXPECT_TRUE(ambrix::unpackContainer(entry.input.data.data(), entry.input.data.size(), true, sections))
                    << path;
            }
        }
        EXPECT_FALSE(sections.empty()) << path;
        return sections;
    };
    for (const char* other : {"S02_L_HAP_MAIN", "BF_POINT00"})
        for (const ambrix::UnpackedSection& section : sectionsOf(other))
            EXPECT_NE(section.index, ambrix::AXField::kHeightFieldSection) << other;

    const std::string path = storedName("S01_M_CENTER");
    const auto entry = std::find_if(demo.entries().begin(), demo.entries().end(),
                                    [&](const demodata::DemoDataSet::Entry& e) { return e.input.name == path; });
    ASSERT_NE(entry, demo.entries().end());
    writeFile("Data/x64/" + fs::mainContainerPath(getFieldMapTag(0)), entry->input.data);
    ASSERT_TRUE(m_stage.loadFieldById(0));
    const vxgl::CHeightField* ground = m_stage.getField()->getHeightField();
    ASSERT_NE(ground, nullptr) << "section 4 was refused or is missing";
    EXPECT_EQ(ground->getCellsX(), 16u);
    EXPECT_EQ(ground->getCellsZ(), 16u);
    EXPECT_FLOAT_EQ(ground->getCellSize(), 250.0f);
    EXPECT_FLOAT_EQ(ground->getWidth(), 4000.0f);

    // The entry point (the grid's corner), inside cells of both diagonals, on the far edge.
    const float points[][2] = {{0.0f, 0.0f}, {1250.0f, 1300.0f}, {1400.0f, 1300.0f}, {3999.0f, 4000.0f}};
    for (const auto& p : points) {
        vxgl::CollVector normal;
        EXPECT_FLOAT_EQ(vxgl::getHeightFieldNormalAndHeight(*ground, normal, p[0], p[1]), 0.0f) << p[0] << ", " << p[1];
        EXPECT_NEAR(normal.y(), 1.0f, 1e-6f) << p[0] << ", " << p[1];
    }

    ambrix::AXCollisionScene* scene = m_stage.getCollisionScene();
    ASSERT_NE(scene, nullptr);
    const auto& bodies = scene->getBodies();
    const auto terrain = std::find_if(bodies.begin(), bodies.end(),
                                      [](const ambrix::AXCollisionBody* b) { return b->getGroup() == 1; });
    ASSERT_NE(terrain, bodies.end()) << "the terrain in group 1";
    // Rays down at its object, as the broad phase casts them: the ground at 0 over the grid, nothing
    // beside it.
    const vxgl::CCollisionObject* object = (*terrain)->getObject();
    ASSERT_NE(object, nullptr);
    const vxgl::S_HEIGHT_FIELD_USE before = vxgl::heightFieldUseInProcess();
    vxgl::CollVector point, normal;
    const vxgl::CollVector down(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(object->castRay(point, normal, vxgl::S_COLL_RAY{vxgl::CollVector(2600.0f, 300.0f, 1250.0f, 1.0f), down},
                                nullptr));
    EXPECT_NEAR(point.x(), 2600.0f, 1e-2f);
    EXPECT_NEAR(point.y(), 0.0f, 1e-3f);
    EXPECT_NEAR(normal.y(), 1.0f, 1e-6f);
    for (const vxgl::CollVector& beside : {vxgl::CollVector(-500.0f, 300.0f, 1250.0f, 1.0f),
                                           vxgl::CollVector(1250.0f, 300.0f, 4500.0f, 1.0f)})
        EXPECT_FALSE(object->castRay(point, normal, vxgl::S_COLL_RAY{beside, down}, nullptr))
            << beside.x() << ", " << beside.z();
    const vxgl::S_HEIGHT_FIELD_USE after = vxgl::heightFieldUseInProcess();
    EXPECT_EQ(after.rays, before.rays + 3);
    EXPECT_EQ(after.rayHits, before.rayHits + 1);

    // The floor's collision mesh is a body in group 2, and the collision container read from its
    // file stays in the data resource it came in.
    EXPECT_NE(std::find_if(bodies.begin(), bodies.end(), [](const ambrix::AXCollisionBody* b) { return b->getGroup() == 2; }),
              bodies.end());
    const ambrix::AXResourceData* floor = m_stage.getField()->getCollisionMeshResource(0);
    ASSERT_NE(floor, nullptr);
    EXPECT_NE(dynamic_cast<const vxgl::CCollisionObjectList*>(floor->getAttachedResource()), nullptr);
}

// The demo battle stage is open ground: the field maps' tower, 30 m out along the battle camera's
// view, is not placed there (it stood as a bare pillar behind the monsters); map 0 keeps it.
TEST_F(FMStageSceneTest, TheDemoBattleStagePlacesNoTower) {
    demodata::DemoDataSet demo;
    demodata::writeFieldScenes(demo);
    const auto namesOn = [&](int32_t map) {
        const std::string tag = getFieldMapTag(map);
        const std::string folder = tag.rfind("FIELDMAP_", 0) == 0 ? tag.substr(9) : tag;
        std::string stored = "\\Data\\x64\\Field\\" + folder + "\\" + folder + ".ambrix.gz";
        std::transform(stored.begin(), stored.end(), stored.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const auto entry = std::find_if(demo.entries().begin(), demo.entries().end(),
                                        [&](const demodata::DemoDataSet::Entry& e) { return e.input.name == stored; });
        EXPECT_NE(entry, demo.entries().end()) << stored;
        if (entry == demo.entries().end())
            return std::vector<std::string>();
        writeFile("Data/x64/" + fs::mainContainerPath(tag), entry->input.data);
        EXPECT_TRUE(m_stage.loadFieldById(map)) << folder;
        std::vector<std::string> names = m_stage.getField() != nullptr ? m_stage.getField()->getObjectNames()
                                                                       : std::vector<std::string>();
        m_stage.release();
        return names;
    };
    constexpr int32_t kBattleStage = 336;
    ASSERT_EQ(getFieldMapTag(kBattleStage), std::string("FIELDMAP_BF_POINT00"));
    const std::vector<std::string> map0 = namesOn(0), stage = namesOn(kBattleStage);
    EXPECT_NE(std::find(map0.begin(), map0.end(), "tower"), map0.end()) << "map 0 keeps its tower";
    EXPECT_FALSE(stage.empty()) << "the stage's lanterns";
    EXPECT_EQ(std::find(stage.begin(), stage.end(), "tower"), stage.end());
}

// The battles of the demo stand on stages the set builds, each loading with its ground and
// placed objects: the boss's phases on stage points of their own, and a battle started from an
// encounter row alone (with no field area to name a stage) on the stage its set-up keeps. Either
// once stood on no stage, its 3D scene black behind the head-up display.
TEST_F(FMStageSceneTest, TheStagesTheDemoBattlesStandOnAreBuiltAndLoad) {
    demodata::DemoDataSet demo;
    demodata::writeFieldScenes(demo);
    BtlSetupData fromRow;
    const EncountRecord* row = getEncountRecord(29);
    ASSERT_NE(row, nullptr);
    fromRow.fillFromEncounter(*row);
    std::vector<int32_t> points = {fromRow.getStageId()};
    points.insert(points.end(), std::begin(kDemoBossPhaseStagePoints), std::end(kDemoBossPhaseStagePoints));
    for (const int32_t point : points) {
        const int32_t map = BtlField::stageToFieldMap(point);
        ASSERT_GE(map, 0) << "stage " << point;
        const std::string tag = getFieldMapTag(map);
        ASSERT_EQ(tag.rfind("FIELDMAP_", 0), 0u) << tag;
        const std::string folder = tag.substr(9);
        std::string stored = "\\Data\\x64\\Field\\" + folder + "\\" + folder + ".ambrix.gz";
        std::transform(stored.begin(), stored.end(), stored.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const auto entry = std::find_if(demo.entries().begin(), demo.entries().end(),
                                        [&](const demodata::DemoDataSet::Entry& e) { return e.input.name == stored; });
        ASSERT_NE(entry, demo.entries().end()) << "stage " << point << ": " << stored;
        writeFile("Data/x64/" + fs::mainContainerPath(tag), entry->input.data);
        ASSERT_TRUE(m_stage.loadFieldById(map)) << folder;
        ASSERT_NE(m_stage.getField(), nullptr) << folder;
        EXPECT_FALSE(m_stage.getField()->getObjectNames().empty()) << folder << "'s lanterns";
        m_stage.release();
    }
}

// A placed object that notes the camera's eye each time the field steps it.
class EyeNotingObject : public ambrix::AXFieldObject {
public:
    explicit EyeNotingObject(const ambrix::AXCamera& camera) : m_camera(camera) {}
    void animateIfActive(float) override {
        eyeZ.store(m_camera.getEyePosition().getZ());
        steps.fetch_add(1);
    }
    std::atomic<int> steps{0};
    std::atomic<float> eyeZ{0.0f};

private:
    const ambrix::AXCamera& m_camera;
};

// The stage's frame advances the shaders' clock and steps the field, then the render manager's
// frame time, which moves the eye of a view straight down by 1 along z: the field's jobs see the
// camera before that correction, never while it is being made.
TEST_F(FMStageSceneTest, TheStagesFrameStepsTheFieldBeforeTheRenderManagersFrameTime) {
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer(
        {{ambrix::AXField::kPlacementSection, fs::buildPlacementSection({kind("house", 0, 1)})}}, 15, packed));
    writeFile("Data/x64/" + fs::mainContainerPath(getFieldMapTag(0)), packed);
    ambrix::AXCamera camera;
    EyeNotingObject object(camera);
    m_stage.setViewCamera(&camera);
    ASSERT_TRUE(m_stage.loadFieldById(0));
    m_stage.getField()->addObject(&object, "noting");
    camera.setEye(Vector3(10.0f, 500.0f, 20.0f));
    camera.setTarget(Vector3(10.0f, 0.0f, 20.0f));

    const float clockBefore = getShaderStateManager(nullptr)->getTime();
    EXPECT_TRUE(m_stage.animate(1.0f / 60.0f));
    EXPECT_NEAR(getShaderStateManager(nullptr)->getTime() - clockBefore, 0.5f / 60.0f, 1e-6f)
        << "the shaders' clock runs at half the frame's pace";
    EXPECT_EQ(object.steps.load(), 1) << "the field stepped once, inside the stage's frame";
    EXPECT_FLOAT_EQ(object.eyeZ.load(), 20.0f) << "before the frame time's correction";
    EXPECT_FLOAT_EQ(camera.getEyePosition().getZ(), 21.0f) << "the correction followed";
    // The stage lets go of its field's objects while the object still lives.
    m_stage.release();
}

// A full map load hands the new scene on: the tints' candidates are its "xGL_" objects, its render
// manager calls the world before each frame, and its broad phase stands before the first frame.
TEST_F(FMStageSceneTest, AFullMapLoadHandsTheNewSceneToTheTintsTheRenderManagerAndTheBroadPhase) {
    const std::vector<fs::PlacedKind> kinds = {kind("S01_xGL_gate", 0, 2), kind("house", 0, 1)};
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer({{ambrix::AXField::kPlacementSection, fs::buildPlacementSection(kinds)}}, 15,
                                        packed));
    const std::string folder = getFieldMapTag(0);
    writeFile("Data/x64/" + fs::mainContainerPath(folder), packed);
    const SyncJobsForWorlds syncJobs;
    {
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        world.initialize();
        ambrix::markCollisionDirty();
        ASSERT_TRUE(loadMapZero(world));
        const FMStage& stage = *world.getStage();
        ASSERT_NE(stage.getField(), nullptr);
        ASSERT_EQ(stage.getField()->getObjects().size(), 3u);
        ASSERT_NE(FMGlobal::getColorFadeCore(), nullptr);
        EXPECT_EQ(FMGlobal::getColorFadeCore()->getFadeObjects().size(), 2u) << "the two gates";
        ASSERT_NE(stage.getRenderManager(), nullptr);
        EXPECT_EQ(stage.getRenderManager()->getListener(), &world);
        EXPECT_EQ(ambrix::getCollisionDirtyState(), 2);
        world.finalize();
    }
}

// A full world given no hosts has neither part that would call them: no conversation camera is
// published, the event commands pass it by, and its life and frames run without them.
TEST_F(FMStageSceneTest, AFullWorldWithoutHostsRunsWithoutItsConversationCameraAndEventExecutor) {
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer(
        {{ambrix::AXField::kPlacementSection, fs::buildPlacementSection({kind("house", 0, 1)})}}, 15, packed));
    writeFile("Data/x64/" + fs::mainContainerPath(getFieldMapTag(0)), packed);
    const SyncJobsForWorlds syncJobs;
    for (const FMWorldHostMaker maker : {FMWorldHostMaker(nullptr), +[](FMWorld&) { return FMWorldHosts{}; }}) {
        FMWorld world(FMWorld::Build::Full, maker);
        EXPECT_EQ(world.getCameraHelper(), nullptr);
        EXPECT_EQ(FMGlobal::getCameraHelper(), nullptr);
        EXPECT_EQ(world.getWorldEvent(), nullptr);
        world.initialize();
        ASSERT_TRUE(loadMapZero(world));
        EXPECT_TRUE(world.animate(1.0f / 60.0f));
        EventQueryResult result;
        EXPECT_FALSE(world.eventCommandArgument(EventCmdArgList({0x7600000a, 0}), result)) << "nobody answers";
        world.finalize();
    }
}

// The world's update starts the copy of its render manager's draw list (on the manager's side
// thread when it has one), so the frame's preparation finds the snapshot under way or done.
TEST_F(FMStageSceneTest, TheWorldsUpdateStartsTheDrawListSnapshot) {
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer(
        {{ambrix::AXField::kPlacementSection, fs::buildPlacementSection({kind("house", 0, 2)})}}, 15, packed));
    writeFile("Data/x64/" + fs::mainContainerPath(getFieldMapTag(0)), packed);
    const SyncJobsForWorlds syncJobs;
    {
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        world.initialize();
        ASSERT_TRUE(loadMapZero(world));
        ambrix::RenderManager* render = world.getStage()->getRenderManager();
        ASSERT_NE(render, nullptr);
        ASSERT_FALSE(render->isSnapshotPending());
        ASSERT_FALSE(render->isSnapshotTaken());
        world.animate(1.0f / 60.0f);
        EXPECT_TRUE(render->isSnapshotPending() || render->isSnapshotTaken());
        world.finalize();
    }
}

// Once a map load has put the map's lights into the render manager's light set, every registered
// shader takes the permutation of the set's light counts.
class FMWorldLightCountTest : public datatest::DataFileTest {
protected:
    class FixedShader : public vxgl::CShader {
    public:
        FixedShader() = default;
    };
    void SetUp() override {
        DataFileTest::SetUp();
        vxgl::S_COLLISION_ENGINE_SETTINGS settings;
        settings.systemFileDevice.flags = 0;
        m_root = vxgl::createCollisionEngine(&m_heap, 1, &settings, 64, false);
        ASSERT_NE(m_root, nullptr);
    }
    void TearDown() override {
        ambrix::shaderTableEntries().clear();
        m_handle.setResource(nullptr);
        clearAllCharaLists(); // the loaded map's master character, before the heaps go
        if (m_root != nullptr)
            m_root->release();
        DataFileTest::TearDown();
    }

    fieldtest::CountingCollisionHeap m_heap;
    vxgl::CCollisionEngine* m_root = nullptr;
    ambrix::AXResourceHandle m_handle{0, 1};
};

TEST_F(FMWorldLightCountTest, AMapLoadGivesTheShadersTheLightSetsPointCount) {
    constexpr int32_t kMap = 1;
    std::vector<uint8_t> packed;
    fs::PlacedKind house;
    house.name = "house";
    house.instances.emplace_back();
    ASSERT_TRUE(fs::buildSceneContainer({{ambrix::AXField::kPlacementSection, fs::buildPlacementSection({house})}}, 15,
                                        packed));
    writeFile("Data/x64/" + fs::mainContainerPath(getFieldMapTag(kMap)), packed);
    FixedShader shader;
    vxgl::S_LIGHT_CONFIGURATION configuration{};
    configuration.words[1 + vxgl::LIGHT_KIND_DIRECTIONAL] = 1;
    configuration.words[1 + vxgl::LIGHT_KIND_POINT] = 3;
    VxglProbe::setLightConfiguration(shader, configuration);
    m_handle.setResource(&shader);
    ambrix::ShaderTableEntry entry;
    entry.handle = &m_handle;
    entry.kind = 8;
    entry.name = "LIT";
    ambrix::shaderTableEntries() = {entry};
    const SyncJobsForWorlds syncJobs;
    {
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        world.initialize();
        FMMapEntry map;
        map.mapNo = kMap;
        ASSERT_TRUE(world.loadMap(map, false));
        ambrix::RenderManager* render = world.getStage()->getRenderManager();
        ASSERT_NE(render, nullptr);
        const int32_t points = render->getLightSet().getPointCount();
        ASSERT_NE(points, 3);
        ASSERT_NE(shader.getLightConfiguration(), nullptr);
        EXPECT_EQ(shader.getLightConfiguration()[1 + vxgl::LIGHT_KIND_POINT], points) << "the set's count, not the 3 before";
        EXPECT_EQ(shader.getLightConfiguration()[1 + vxgl::LIGHT_KIND_DIRECTIONAL], 1) << "other counts kept";
        world.finalize();
    }
}

// The camera data of the map the stage holds takes the whole parameter file through the load the
// full world installs: the camera areas, and the other sections into the stage. Another map's
// camera data reads its camera only, and so does every camera data without the load.
class FMStageParameterTest : public datatest::DataFileTest {
protected:
    void TearDown() override {
        FMFieldCameraData::setWholeFileLoad(nullptr);
        datatest::DataFileTest::TearDown();
    }
};

TEST_F(FMStageParameterTest, TheLoadedMapsCameraDataAppliesTheWholeFile) {
    constexpr int32_t kMap = 11;
    writeEncoded("Saves_EN" + FMFieldParamFile::fileName(kMap).substr(5),
                 "<root><camera><area/></camera><hdr threshold='0.5'/></root>");
    FMStage stage;
    ASSERT_TRUE(stage.loadFieldById(kMap));
    FMGlobal::setStage(&stage);
    {
        FMFieldCameraData alone(kMap);
        EXPECT_TRUE(alone.hasAreas());
        EXPECT_FLOAT_EQ(stage.hdrThreshold, 0.85f) << "without the whole-file load the stage is left alone";
    }
    FMFieldCameraData::setWholeFileLoad(&FMFieldParamFile::loadForPublishedStage);
    {
        FMFieldCameraData other(kMap + 1);
        EXPECT_FALSE(other.load()) << "no file of its own";
        EXPECT_FLOAT_EQ(stage.hdrThreshold, 0.85f) << "another map leaves the stage alone";
    }
    FMFieldCameraData data(kMap);
    ASSERT_TRUE(data.load());
    EXPECT_TRUE(data.hasAreas());
    EXPECT_FLOAT_EQ(stage.hdrThreshold, 0.5f);
    FMGlobal::unsetStage();
    stage.release();
}

// The full world installs the whole-file load with its stage, and takes it back as it goes.
TEST_F(FMStageSceneTest, AFullWorldGivesTheCameraDataTheWholeFileLoadWhileItLives) {
    const SyncJobsForWorlds syncJobs;
    ASSERT_EQ(FMFieldCameraData::getWholeFileLoad(), nullptr);
    {
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        EXPECT_EQ(FMFieldCameraData::getWholeFileLoad(), &FMFieldParamFile::loadForPublishedStage);
    }
    EXPECT_EQ(FMFieldCameraData::getWholeFileLoad(), nullptr);
}

// The demo set's maps 0 and 1 as the world loads them, each scene with its navigation data: a
// character that walks on and on away from the entry point stops with its feet on the floor, frame
// after frame of the stage's own sleep and wake steps, at the map's edge (the navigation floor's
// border, 30 m out) or at the bank of the stream, which it never wades into; along the map's ford
// (map 0's straight across along x, map 1's straight ahead along z, the way to its lanterns) it
// crosses the water to the edge. The edge's walls once fell asleep in the first frame and let the
// walk go on past the floor's end, map 0's stream had no bank at all, and map 1 kept its floor
// whole, so a walk to the right went on through the stream.
TEST_F(FMStageSceneTest, TheDemoMapsEdgeAndBanksStopAWalkEveryWay) {
    demodata::DemoDataSet demo;
    demodata::writeFieldScenes(demo);
    demodata::writeFieldPathData(demo);
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr float kEdge = 3000.0f;
    const float step = 400.0f * kFrame;
    struct Walk {
        Vector3 move;
        bool toTheEdge;
        bool acrossTheWater;
    };
    const struct {
        const char* folder;
        std::vector<Walk> walks;
    } maps[] = {
        {"s01_m_center",
         {{Vector3(0.0f, 0.0f, step), false, false},
          {Vector3(0.0f, 0.0f, -step), true, false},
          {Vector3(step, 0.0f, 0.0f), true, true},
          {Vector3(-step, 0.0f, 0.0f), true, false},
          {Vector3(step * 0.6f, 0.0f, step * 0.8f), false, false}}},
        {"s02_l_hap_main",
         {{Vector3(0.0f, 0.0f, step), true, true},
          {Vector3(0.0f, 0.0f, -step), true, false},
          {Vector3(step, 0.0f, 0.0f), false, false},
          {Vector3(-step, 0.0f, 0.0f), true, false},
          {Vector3(step * 0.6f, 0.0f, step * 0.8f), false, false}}},
    };
    // Each map's files go under the names this test's map 0 is read from.
    const std::string folder = getFieldMapTag(0);
    for (const auto& map : maps) {
        SCOPED_TRACE(map.folder);
        const std::string demoFolder = map.folder;
        const std::pair<std::string, std::string> files[] = {
            {"ambrix.gz", fs::mainContainerPath(folder)}, {"g1pf", "Field/" + folder + "/" + folder + ".g1pf"}};
        for (const auto& [suffix, file] : files) {
            const std::string stored = "\\data\\x64\\field\\" + demoFolder + "\\" + demoFolder + "." + suffix;
            const auto entry = std::find_if(demo.entries().begin(), demo.entries().end(),
                                            [&](const demodata::DemoDataSet::Entry& e) { return e.input.name == stored; });
            ASSERT_NE(entry, demo.entries().end()) << stored;
            writeFile("Data/x64/" + file, entry->input.data);
        }
        const SyncJobsForWorlds syncJobs;
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        world.initialize();
        ASSERT_TRUE(loadMapZero(world));
        FMStage& stage = *world.getStage();
        ambrix::AXCollisionScene* scene = stage.getCollisionScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(world.getCollisionObjects().empty()) << "the navigation floor's border";
        // The bank follows the floor's 2 m squares: a foot may stand on a square whose middle is dry,
        // at most its half diagonal into the water, and stops where a square's middle is wet, at
        // most a square's side short of the water.
        constexpr float kDeepest = -150.0f;
        constexpr float kShortOfTheBank = 200.0f;
        // The ford is drawn: stepping stones down its middle over the water, so the walk over the
        // ford never goes farther from a stone than a stride over the gap between two (the walks
        // that stop at a bank may stand a little way into the water beside the ford). (The
        // water once hid the ford, and the player crossed standing in the drawn stream.)
        std::vector<Vector3> stones;
        const auto& objects = stage.getField()->getObjects();
        const auto& names = stage.getField()->getObjectNames();
        for (size_t i = 0; i < objects.size() && i < names.size(); ++i)
            if (names[i] == "ford_stone")
                stones.push_back(objects[i]->getLayers().layers[0].translation);
        EXPECT_GE(stones.size(), 5u) << "the ford's stones";
        constexpr float kOffTheStones = 0.5f * demodata::kDemoFordStoneSide + 30.0f;
        for (const auto& [way, toTheEdge, acrossTheWater] : map.walks) {
            SCOPED_TRACE(testing::Message() << "walking " << way.getX() << ", " << way.getZ());
            Chara model(-1, 0);
            SteadyMoveBrain brain;
            FMICharacter walker(0, 0, 0, 0);
            walker.setModel(&model);
            FieldProbe::setBrain(walker, &brain);
            walker.setPosition(Vector3(0.0f, 0.0f, 0.0f));
            walker.createCollisionBodyWith(30.0f, 170.0f, 45.0f, kPlayerBodyGroup);
            ASSERT_NE(walker.getCollisionBody(), nullptr);
            brain.move = way;
            // 15 s at 400 units a second: 60 m, twice the way to the edge.
            float farthest = 0.0f;
            float deepest = 1e30f;
            for (int frame = 0; frame < 900; ++frame) {
                stage.preAnimate();
                for (int32_t worker = 0; worker < FMWorld::kWorkerCount; ++worker)
                    stage.animateFlexibleCollisionObject();
                scene->step();
                runCharacterFrame(walker, kFrame);
                const Vector3 at = walker.getStoredPosition();
                farthest = std::max({farthest, std::fabs(at.getX()), std::fabs(at.getZ())});
                deepest = std::min(deepest, demodata::demoWaterBankDistance(at.getX(), at.getZ()));
                if (acrossTheWater && demodata::demoWaterBankDistance(at.getX(), at.getZ()) < 0.0f) {
                    float nearest = 1e30f;
                    for (const Vector3& stone : stones)
                        nearest = std::min(nearest, std::hypot(at.getX() - stone.getX(), at.getZ() - stone.getZ()));
                    EXPECT_LT(nearest, kOffTheStones) << "in the water at " << at.getX() << ", " << at.getZ();
                }
            }
            const Vector3 at = walker.getStoredPosition();
            EXPECT_LT(farthest, kEdge) << "never beyond the edge";
            if (toTheEdge) {
                EXPECT_GT(farthest, kEdge - 100.0f) << "walked up to it";
            } else {
                EXPECT_LT(farthest, kEdge - 1000.0f) << "walked on into the stream";
                EXPECT_GT(deepest, kDeepest) << "waded into the stream";
                EXPECT_LT(demodata::demoWaterBankDistance(at.getX(), at.getZ()), kShortOfTheBank) << "stopped short of the bank";
            }
            if (acrossTheWater) {
                EXPECT_LT(deepest, 0.0f) << "the ford leads over the water";
            }
            EXPECT_NEAR(at.getY(), 0.0f, 1.0f) << "on the floor";
            EXPECT_TRUE(walker.isGrounded());
            walker.setModel(nullptr);
        }
        world.finalize();
    }
}

// A map's navigation: its walls join the collision scene, and the bodies of placed objects are
// sorted out against it. A body on the walkable floor stays; one out of reach is removed, or
// switched off when its object keeps its bodies.
TEST_F(FMStageSceneTest, TheNavigationWallsJoinTheSceneAndBodiesOutOfReachAreSortedOut) {
    // A floor of 8 x 6 cells of 200 units from the origin, walls of 4 m along its border.
    nerithpath::PathDataInput input;
    input.gridSize = 200.0f;
    nerithpath::PathFloorInput floor = nerithpath::gridFloor(8, 6, 200.0f);
    for (auto& cell : floor.cells)
        cell.attribute = 0;
    input.floors.push_back(floor);
    // Area 0: category 0, walkable, walls 400 units high.
    const float wallHeight = 400.0f;
    uint32_t wallWord = 0;
    std::memcpy(&wallWord, &wallHeight, sizeof wallWord);
    input.attributeRecordSize = 3;
    input.attributeWords = {0, 1, wallWord};
    const std::string folder = getFieldMapTag(0);
    writeFile("Data/x64/Field/" + folder + "/" + folder + ".g1pf", nerithpath::buildPathData(input));

    const SyncJobsForWorlds syncJobs;
    {
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        ambrix::AXCollisionScene scene;
        ASSERT_TRUE(scene.initialize());
        FMStage& stage = *world.getStage();
        stage.collisionScene = &scene;

        world.loadNavigation(0);
        ASSERT_NE(world.getPathFinding(), nullptr);
        ASSERT_TRUE(world.getPathFinding()->hasMap());
        EXPECT_EQ(world.getPathTrackers()->getMap(), world.getPathFinding());
        EXPECT_EQ(stage.getNavigation(), world.getPathFinding());
        world.buildNavigationCollision();
        EXPECT_EQ(world.getActiveRegions(), 1);
        ASSERT_FALSE(world.getCollisionObjects().empty()) << "the border's walls";

        const vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(0, 0, 0, 1), 50};
        nerithcollision::CollisionFileShape shape{1, std::vector<uint8_t>(20)};
        std::memcpy(shape.record.data(), &sphere, 20);
        const std::vector<uint8_t> image = nerithcollision::buildCollisionFileImage(0, {shape}, {});
        struct Case {
            const char* name;
            Vector3 at;
            bool keep;
            bool stays;
        };
        const Case cases[] = {
            {"on the floor", Vector3(800.0f, 0.0f, 600.0f), false, true},
            {"far, removable", Vector3(5000.0f, 0.0f, 5000.0f), false, false},
            {"far, kept", Vector3(-5000.0f, 0.0f, 600.0f), true, false},
        };
        ambrix::AXField field;
        std::vector<std::unique_ptr<ambrix::AXFieldObject>> objects;
        std::vector<ambrix::AXCollisionBody*> bodies;
        for (const Case& c : cases) {
            auto object = std::make_unique<ambrix::AXFieldObject>();
            object->getLayers().layers[0].translation = c.at;
            object->setKeepBodies(c.keep);
            object->createCollisionBodies({{image.data(), image.size(), nullptr}}, {}, &scene, 2);
            ASSERT_EQ(object->getCollisionBodies().size(), 1u) << c.name;
            bodies.push_back(object->getCollisionBodies()[0]);
            field.addObject(object.get(), c.name);
            objects.push_back(std::move(object));
        }
        stage.setField(&field);
        const size_t before = scene.getBodies().size();
        world.sortOutFieldBodies();

        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            if (c.stays) {
                EXPECT_EQ(objects[i]->getCollisionBodies().size(), 1u) << c.name;
                EXPECT_TRUE(bodies[i]->isEnabled()) << c.name;
            } else if (c.keep) {
                ASSERT_EQ(objects[i]->getCollisionBodies().size(), 1u) << c.name;
                EXPECT_FALSE(bodies[i]->isEnabled()) << c.name;
                EXPECT_TRUE(bodies[i]->getFlags() & ambrix::AXCollisionBody::kSuspended) << c.name;
            } else {
                EXPECT_TRUE(objects[i]->getCollisionBodies().empty()) << c.name;
            }
        }
        EXPECT_EQ(scene.getBodies().size(), before - 1) << "only the removable one left the scene";
        stage.setField(nullptr);
        world.finalize();
        stage.collisionScene = nullptr;
    }
}

} // namespace
