// The framework field's map load: placed objects with their groups, categories and collision
// bodies, the terrain's height field, the collision meshes, the placed lights and the decals, each
// section optional and a broken one left out without losing the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <atomic>
#include <map>
#include <numbers>
#include <set>
#include <thread>
#include <memory>
#include <mutex>
#include <vector>

#include "CollisionHeapSupport.h"
#include "FrameworkTestSupport.h"
#include "CollisionImageWriter.h"
#include "FieldSceneWriter.h"
#include "HeightFieldImageWriter.h"
#include "PackArchiveTestSupport.h"
#include "ShaderFileWriter.h"
#include "TerrainFileWriter.h"
#include "platform/GpuDisplay.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainDisplayList.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/system/SimpleThread.h"

namespace {

using namespace ambrix;
namespace fs = nerithfieldscene;

// Object container section of the placed objects' collision file.
constexpr int32_t kObjectCollisionSection = 2;

class FieldSceneTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        m_root = collisionheap::createTestRoot(m_heap);
        ASSERT_NE(m_root, nullptr);
        m_scene = std::make_unique<AXCollisionScene>();
        ASSERT_TRUE(m_scene->initialize());
        // The field's workers come from the heaps the file system test set up.
        m_field = std::make_unique<AXField>();
    }
    void TearDown() override {
        m_field.reset();
        m_scene.reset();
        if (m_root != nullptr)
            m_root->release();
        FileSystemTest::TearDown();
    }

    void writeMain(const std::string& map, const std::map<uint32_t, std::vector<uint8_t>>& sections,
                   uint32_t minimumCount = 15) {
        std::vector<uint8_t> packed;
        ASSERT_TRUE(fs::buildSceneContainer(sections, minimumCount, packed));
        writeFile("Data/x64/" + fs::mainContainerPath(map), packed);
    }
    void writeObjects(const std::string& map) {
        vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(0, 0, 0, 1), 50};
        nerithcollision::CollisionFileShape shape{1, std::vector<uint8_t>(20)};
        std::memcpy(shape.record.data(), &sphere, 20);
        std::vector<uint8_t> packed;
        ASSERT_TRUE(fs::buildSceneContainer(
            {{uint32_t(kObjectCollisionSection), nerithcollision::buildCollisionFileImage(0, {shape}, {})}}, 0,
            packed));
        writeFile("Data/x64/" + fs::objectContainerPath(map), packed);
    }

    // Lamps "xCS1_lamp" (two, group (3, 7), category 1, shrunken bounds, collision kind 4) and a
    // rock of no group and no category.
    static std::vector<fs::PlacedKind> kinds() {
        fs::PlacedKind lamp;
        lamp.name = "xCS1_lamp";
        lamp.collisionSections = {kObjectCollisionSection, 9};  // 9 is not in the object container
        lamp.collisionPlacements = {{0, 0, 0, 0, 100, 0}};
        fs::PlacedInstance first;
        first.translation = {100, 0, 200};
        first.rotation = {0, 1.5f, 0};
        first.scale = {2, 2, 2};
        first.groupA = 3;
        first.groupB = 7;
        first.flags = AXField::kFlagCategory1 | AXField::kFlagShrunkenBounds | AXField::kFlagCollisionKind4;
        fs::PlacedInstance second = first;
        second.translation = {-300, 0, 0};
        lamp.instances = {first, second};
        fs::PlacedKind rock;
        rock.name = "rock";
        fs::PlacedInstance alone;
        alone.groupA = int16_t(0x8000);
        alone.groupB = 1;
        rock.instances = {alone};
        return {lamp, rock};
    }
    static std::vector<uint8_t> floorHeightField() {
        nerithcollision::HeightFieldGrid grid;
        grid.cellsX = 2;
        grid.cellsZ = 2;
        grid.cellSize = 100.0f;
        grid.heights.assign(9, 0.0f);
        grid.heights[4] = 50.0f;
        return nerithcollision::buildHeightFieldImage(grid);
    }

    collisionheap::ThreadSafeTestHeap m_heap;
    vxgl::CCollisionEngine* m_root = nullptr;
    std::unique_ptr<AXCollisionScene> m_scene;
    std::unique_ptr<AXField> m_field;
};

TEST_F(FieldSceneTest, PlacedObjectsTakeTheirTransformGroupCategoryAndCollisionBodies) {
    writeMain("f01", {{AXField::kPlacementSection, fs::buildPlacementSection(kinds())},
                      {AXField::kHeightFieldSection, floorHeightField()}});
    writeObjects("f01");
    ASSERT_TRUE(m_field->load("f01", m_scene.get()));
    ASSERT_EQ(m_field->getObjects().size(), 3u);
    EXPECT_NE(m_field->getHeightField(), nullptr);

    std::vector<AXFieldObject*> lamps;
    m_field->findObjects("xCS1_*", lamps);
    ASSERT_EQ(lamps.size(), 2u);
    const std::vector<AXFieldObject*>* group = m_field->findObjectGroup(3, 7);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(*group, lamps);
    EXPECT_EQ(m_field->findObjectGroup(int16_t(0x8000), 1), nullptr) << "bit 15 of a: no group";
    EXPECT_EQ(m_field->findObjectGroup(3, 8), nullptr);

    AXFieldObject* lamp = lamps[0];
    EXPECT_EQ(lamp->getKind(), 1);
    EXPECT_TRUE(lamp->isFadeTarget());
    EXPECT_EQ(lamp->getIdKey(), 3 * 65536 + 7);
    const AXCharacterMatrix& placed = lamp->getLayers().layers[0];
    EXPECT_EQ(placed.translation.getX(), 100.0f);
    EXPECT_EQ(placed.rotation.getY(), 1.5f);
    EXPECT_EQ(placed.scale.getZ(), 2.0f);
    // One body: the second collision section is not in the object container. Its offset (0, 100,
    // 0) is scaled by the object's 2.
    ASSERT_EQ(lamp->getCollisionBodies().size(), 1u);
    const AXCollisionBody* body = lamp->getCollisionBodies()[0];
    EXPECT_EQ(body->getGroup(), 4u);
    EXPECT_NEAR(body->getPosition().getY(), 200.0f, 0.01f);
    EXPECT_NEAR(body->getPosition().getX(), 100.0f, 0.01f);

    AXFieldObject* rock = m_field->getObjects()[2];
    EXPECT_EQ(rock->getKind(), 3) << "no category bit";
    EXPECT_FALSE(rock->isFadeTarget());
    EXPECT_TRUE(rock->getCollisionBodies().empty());

    // A new load forgets the old scene; a map without scene files loads nothing.
    EXPECT_FALSE(m_field->load("nothing", m_scene.get()));
    EXPECT_TRUE(m_field->getObjects().empty());
    EXPECT_EQ(m_field->findObjectGroup(3, 7), nullptr);
    EXPECT_EQ(m_field->getHeightField(), nullptr);
}

TEST_F(FieldSceneTest, PlacedLightsShineByTheirTimeFilter) {
    std::vector<fs::PlacedLight> lights(4);
    lights[0].range = 0.0f;  // becomes 1000
    lights[0].timeFilter = 0;
    lights[1].range = 200.0f;
    lights[1].falloffFactor = 0.5f;
    lights[1].falloffExponent = 2.0f;
    lights[1].timeFilter = 1;
    lights[2].range = 300.0f;
    lights[2].timeFilter = 2;
    lights[3].range = 400.0f;
    lights[3].position = {10, 20, 30};
    lights[3].timeFilter = 2;
    writeMain("f02", {{AXField::kLightSection, fs::buildLightSection(lights)}});
    ASSERT_TRUE(m_field->load("f02", nullptr));
    const AXResourceLight* resource = m_field->getLightResource();
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->lights.size(), 4u);

    const AXPointLight& first = resource->lights[0].light;
    EXPECT_EQ(first.position.w(), 1000.0f);
    EXPECT_NEAR(first.attenuation.x(), 6.0f / (1000.0f * 1000.0f), 1e-12f) << "factor -1: sqrt(1/6)";
    EXPECT_EQ(first.attenuation.y(), 4.0f) << "exponent -1: 3, plus 1";
    const AXPointLight& second = resource->lights[1].light;
    EXPECT_NEAR(second.attenuation.x(), 1.0f / (100.0f * 100.0f), 1e-9f);
    EXPECT_EQ(second.attenuation.y(), 3.0f);

    struct Case {
        int32_t selection;
        size_t lights;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{5, 4}}) {
        AXField::applyLights(resource, c.selection, Vector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(getDynamicPointLights().size(), c.lights) << "selection " << c.selection;
    }
    EXPECT_EQ(getDynamicPointLights().back().position.x(), 11.0f) << "moved by the offset";

    // More than the list takes: the first 128 only.
    AXResourceLight many;
    many.lights.resize(200);
    AXField::applyLights(&many, 0, Vector3(0.0f));
    EXPECT_EQ(getDynamicPointLights().size(), AXResourceLight::kMaxDynamicLights);
    AXField::applyLights(nullptr, 0, Vector3(0.0f));
    EXPECT_TRUE(getDynamicPointLights().empty());
}

TEST_F(FieldSceneTest, TheLightReaderTakesNoMoreRecordsThanTheSectionHolds) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t lights;  // -1: refused
    };
    std::vector<uint8_t> pastTheData = fs::buildLightSection(std::vector<fs::PlacedLight>(1));
    pastTheData[0] = 2;
    std::vector<uint8_t> huge = fs::buildLightSection({});
    huge[3] = 0xFF;
    const Case cases[] = {
        {"count 0", fs::buildLightSection({}), 0},
        {"two records", fs::buildLightSection(std::vector<fs::PlacedLight>(2)), 2},
        {"a count past the data", pastTheData, -1},
        {"a count of millions over no records", huge, -1},
        {"no count", {1, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(c.bytes.data(), 0, c.bytes.size());
        vxgl::CResource* read = getResourceReaders()->readLight(&stream, nullptr);
        auto* lights = dynamic_cast<AXResourceLight*>(read);
        if (c.lights < 0) {
            EXPECT_EQ(read, nullptr);
            continue;
        }
        ASSERT_NE(lights, nullptr);
        EXPECT_EQ(lights->lights.size(), size_t(c.lights));
        applyFieldLights(lights, 0, Vector3(0.0f));
        EXPECT_EQ(getDynamicPointLights().size(), size_t(c.lights)) << "count 0 empties the list";
        lights->release();
    }
    clearFieldLights();
}

TEST_F(FieldSceneTest, ABrokenSectionIsLeftOutAndTheRestLoads) {
    std::vector<uint8_t> lights = fs::buildLightSection(std::vector<fs::PlacedLight>(2));
    lights.resize(lights.size() - 1);  // the count runs past the data
    std::vector<uint8_t> placement = fs::buildPlacementSection(kinds());
    placement.resize(placement.size() / 2);
    std::vector<uint8_t> heights = floorHeightField();
    heights[0] ^= 0xFF;  // not a height field
    const std::vector<uint8_t> mesh = {1, 2, 3};
    fs::RiverRecord river;
    river.points = {{0, 0, 0, 100}, {0, 0, 1000, 100}};
    std::vector<uint8_t> rivers = fs::buildRiverSection({river});
    rivers.resize(rivers.size() - 4);  // the last point is cut short
    writeMain("f03", {{AXField::kPlacementSection, placement},
                      {AXField::kHeightFieldSection, heights},
                      {AXField::kCollisionMeshSections[0], mesh},
                      {AXField::kLightSection, lights},
                      {AXField::kRiverSection, rivers}});
    ASSERT_TRUE(m_field->load("f03", m_scene.get()));
    EXPECT_TRUE(m_field->getObjects().empty());
    EXPECT_EQ(m_field->getHeightField(), nullptr);
    EXPECT_EQ(m_field->getLightResource(), nullptr);
    EXPECT_EQ(m_field->getCollisionMesh(0), mesh);
    EXPECT_TRUE(m_field->getCollisionMesh(1).empty());
    EXPECT_FALSE(m_field->getRiver().hasRiver());
}

TEST_F(FieldSceneTest, TheOlderLayoutPlacesEffects) {
    fs::PlacedKind smoke;
    smoke.name = "smoke";
    fs::PlacedInstance place;
    place.translation = {5, 6, 7};
    smoke.instances = {place, place};
    writeMain("f04", {{AXField::kPlacementSection, fs::buildPlacementSection(kinds(), true, {smoke})}}, 12);
    ASSERT_TRUE(m_field->load("f04", nullptr));
    EXPECT_EQ(m_field->getObjects().size(), 3u);
    ASSERT_EQ(m_field->getEffectObjects().size(), 2u);
    EXPECT_EQ(m_field->getEffectObjects()[0].name, "smoke");
    EXPECT_EQ(m_field->getEffectObjects()[0].position.getZ(), 7.0f);

    // The same section in a newer container (13 sections or more) reads one list: the effect list
    // is not looked for.
    writeMain("f05", {{AXField::kPlacementSection, fs::buildPlacementSection(kinds())}}, 13);
    ASSERT_TRUE(m_field->load("f05", nullptr));
    EXPECT_EQ(m_field->getObjects().size(), 3u);
    EXPECT_TRUE(m_field->getEffectObjects().empty());
}

TEST_F(FieldSceneTest, DecalsComeWithTheirSectionAndTextureArray) {
    const std::vector<fs::PlacedDecal> two(2);
    struct Case {
        const char* name;
        std::vector<uint8_t> decals;
        bool textures;
        int32_t expected; // decal count, -1 for no decal system
    };
    const Case cases[] = {
        {"both sections", fs::buildDecalSection(two), true, 2},
        {"no texture array", fs::buildDecalSection(two), false, -1},
        {"a count past the records", fs::buildDecalSection(two, 3), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<uint32_t, std::vector<uint8_t>> sections = {{AXField::kDecalSection, c.decals}};
        // Without a device the texture array is refused: the decals still come, without textures.
        if (c.textures)
            sections[AXField::kDecalTextureSection] = {1, 2, 3, 4};
        writeMain("f05", sections);
        ASSERT_TRUE(m_field->load("f05", m_scene.get()));
        if (c.expected < 0) {
            EXPECT_EQ(m_field->getDecals(), nullptr);
            continue;
        }
        ASSERT_NE(m_field->getDecals(), nullptr);
        EXPECT_EQ(m_field->getDecals()->getDecalCount(), uint32_t(c.expected));
        m_field->release();
        EXPECT_EQ(m_field->getDecals(), nullptr) << "released with the map";
    }
}

// An object that counts its frame steps and the threads they ran on.
class CountedObject : public AXFieldObject {
public:
    void animateIfActive(float dt) override {
        steps.fetch_add(1);
        std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
    }
    std::atomic<int> steps{0};
    std::mutex lock;
    std::set<std::thread::id> threads;
};

TEST_F(FieldSceneTest, ALoadRegistersTwelveJobsOnceAndEachFrameStepsEveryObjectOnce) {
    writeMain("f10", {{AXField::kLightSection, fs::buildLightSection(std::vector<fs::PlacedLight>(1))}});
    ASSERT_NE(m_field->getJobManager(), nullptr);
    EXPECT_EQ(m_field->getJobManager()->getWorkerCount(), 7);
    auto* workers = static_cast<JobManager*>(m_field->getJobManager());
    ASSERT_NE(workers->getWorkerThread(6), nullptr);
    EXPECT_STREQ(workers->getWorkerThread(0)->getName(), "AXField_JobWorker[0]");
    EXPECT_STREQ(workers->getWorkerThread(6)->getName(), "AXField_JobWorker[6]");
    EXPECT_EQ(m_field->getJobCount(), 0) << "constructed: no jobs";
    m_field->update(0.1f);  // not loaded: nothing runs

    ASSERT_TRUE(m_field->load("f10", nullptr));
    EXPECT_EQ(m_field->getJobCount(), 12) << "gust, grass, river, sky, 7 object jobs, terrain";
    ASSERT_TRUE(m_field->load("f10", nullptr)) << "the same map again";
    EXPECT_EQ(m_field->getJobCount(), 12) << "a second load never registers the jobs twice";

    CountedObject objects[3];
    for (CountedObject& object : objects)
        m_field->addObject(&object, "counted");
    for (int frame = 1; frame <= 4; ++frame) {
        m_field->update(1.0f / 60.0f);
        for (CountedObject& object : objects)
            EXPECT_EQ(object.steps.load(), frame) << "exactly once per frame";
    }
    for (CountedObject& object : objects)
        for (std::thread::id id : object.threads)
            EXPECT_NE(id, std::this_thread::get_id()) << "stepped on the field's workers";

    // A load that finds no map leaves the field unloaded without jobs.
    m_field->release();
    EXPECT_EQ(m_field->getJobCount(), 0);
    EXPECT_FALSE(m_field->load("absent", nullptr));
    EXPECT_EQ(m_field->getJobCount(), 0);
}

TEST_F(FieldSceneTest, QuitAfterTheContainerLeavesTheFieldUnloadedAndDestructible) {
    writeMain("f11", {{AXField::kPlacementSection, fs::buildPlacementSection(kinds())}});
    writeObjects("f11");
    {
        frameworktest::CallLog log;
        frameworktest::RecordingApp app(&log);
        app.requestQuit();
        EXPECT_FALSE(m_field->load("f11", m_scene.get()));
        EXPECT_FALSE(m_field->isLoaded());
        EXPECT_TRUE(m_field->getObjects().empty()) << "nothing built after the containers";
        EXPECT_EQ(m_field->getJobCount(), 0);
    }
    m_field.reset();
    m_field = std::make_unique<AXField>(1);
    EXPECT_EQ(m_field->getJobManager()->getWorkerCount(), 1);
    ASSERT_TRUE(m_field->load("f11", m_scene.get()));
    EXPECT_EQ(m_field->getJobCount(), 6) << "one object job for one worker";

    // A map name whose paths do not fit is refused before anything is read.
    EXPECT_FALSE(m_field->load(std::string(300, 'a').c_str(), m_scene.get()));
    EXPECT_FALSE(m_field->isLoaded());
}

TEST_F(FieldSceneTest, RotatingTheFieldTurnsObjectsInPlaceAndDestructionResetsTheAngle) {
    writeMain("f12", {{AXField::kPlacementSection, fs::buildPlacementSection(kinds())}});
    ASSERT_TRUE(m_field->load("f12", nullptr));
    AXFieldObject* lamp = m_field->getObjects()[0];
    const AXCharacterMatrix before = lamp->getLayers().layers[0];
    m_field->rotateField(std::numbers::pi_v<float> / 2.0f);
    EXPECT_FLOAT_EQ(AXField::getFieldRotation(), std::numbers::pi_v<float> / 2.0f);
    const AXCharacterMatrix& after = lamp->getLayers().layers[0];
    EXPECT_NEAR(after.translation.getX(), before.translation.getX(), 1e-3f) << "positions stay";
    EXPECT_NEAR(after.translation.getZ(), before.translation.getZ(), 1e-3f);
    EXPECT_NEAR(after.scale.getY(), 2.0f, 1e-4f) << "the scale comes back out of the product";
    // The turn acts before the object's own rotation (1.5 about Y): the axes turn together.
    Matrix4 turned;
    after.getMatrix(&turned);
    EXPECT_NEAR(turned.at(0, 0), 2.0f * std::cos(1.5f + std::numbers::pi_v<float> / 2.0f), 1e-3f);

    m_field->moveObjects(Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_NEAR(lamp->getLayers().layers[0].translation.getX(), before.translation.getX() + 10.0f, 1e-3f);
    m_field.reset();
    EXPECT_EQ(AXField::getFieldRotation(), 0.0f) << "destruction puts the angle back";
}

// A terrain shader file whose parameter sets name the grid terrain's batch keys.
std::vector<uint8_t> fieldTerrainShaderFile() {
    shaderfile::ShaderFileDesc desc;
    desc.name = "terrain";
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.parameterSetSize = 16;
    for (uint32_t key : {0x10000000u, 0x30000000u, 0x1001u, 0x2001u}) {
        std::vector<uint8_t> set(16, 0);
        for (int i = 0; i < 4; ++i)
            set[size_t(i)] = uint8_t(key >> (8 * i));
        desc.parameterSets.push_back(set);
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    }
    return shaderfile::writeShaderFile(desc);
}

class FieldTerrainTest : public FieldSceneTest {
protected:
    void SetUp() override {
        FieldSceneTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, m_system->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    }
    void TearDown() override {
        // The field's terrain lives on the device: it goes first.
        m_field.reset();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        FieldSceneTest::TearDown();
    }
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

// The terrain comes from sections 0 and 1 only with the load's terrain flag; its two display
// lists hold one entry per leaf. A terrain without its shader keeps its lists but stays off; a
// map without terrain, or a battle stage's load with the flag clear, has neither.
TEST_F(FieldTerrainTest, TheTerrainFlagTerrainAndShaderDecideWhatTheFieldTakes) {
    const std::vector<uint8_t> blendMap = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, false));
    const std::vector<uint8_t> cover = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, true));
    struct Case {
        const char* map;
        const std::vector<uint8_t>* terrain;
        bool shader;
        bool flag;
        bool hasTerrain;
        bool enabled;
    };
    const Case cases[] = {
        {"tblend", &blendMap, true, true, true, true},
        {"tcover", &cover, false, true, true, false},
        {"tnone", nullptr, true, true, false, false},
        {"tbattle", &blendMap, true, false, false, false},
    };
    for (const Case& c : cases) {
        std::map<uint32_t, std::vector<uint8_t>> sections = {{AXField::kLightSection, fs::buildLightSection({})}};
        if (c.terrain != nullptr)
            sections[AXField::kTerrainSection] = *c.terrain;
        if (c.shader)
            sections[AXField::kTerrainShaderSection] = fieldTerrainShaderFile();
        writeMain(c.map, sections);
        ASSERT_TRUE(m_field->load(c.map, nullptr, c.flag)) << c.map;
        EXPECT_EQ(m_field->isTerrainEnabled(), c.enabled) << c.map;
        ASSERT_EQ(m_field->getTerrain() != nullptr, c.hasTerrain) << c.map;
        EXPECT_EQ(m_field->getDisplayList() != nullptr, c.hasTerrain) << c.map;
        EXPECT_EQ(m_field->getShadowDisplayList() != nullptr, c.hasTerrain) << c.map;
        if (c.hasTerrain) {
            EXPECT_EQ(m_field->getDisplayList()->getCapacity(), m_field->getTerrain()->getLeafCount()) << c.map;
            EXPECT_EQ(m_field->getShadowDisplayList()->getCapacity(), m_field->getTerrain()->getLeafCount());
        }
        EXPECT_EQ(m_field->getTerrainShader() != nullptr, c.shader && c.flag && c.hasTerrain) << c.map;
        if (auto* blendMap = dynamic_cast<vxgl::CBlendMapTerrain*>(m_field->getTerrain())) {
            EXPECT_NE(blendMap->getShader(), nullptr) << "the terrain draws with its shader";
        }
        EXPECT_EQ(m_field->getJobCount(), 12) << c.map;
    }
    // A second load let go of the first map's terrain; the last one (the battle's) has none.
    m_field->release();
    EXPECT_EQ(m_field->getTerrain(), nullptr);
    EXPECT_EQ(m_field->getDisplayList(), nullptr);
}

TEST_F(FieldSceneTest, PlacedObjectsTakeTheirModelOptionsFromTheFlags) {
    std::vector<fs::PlacedKind> placed = kinds();
    placed[0].instances[1].flags |= AXFieldObject::kPlacementNoCulling;
    placed[1].instances[0].flags = AXFieldObject::kPlacementNoShadow;
    writeMain("f31", {{AXField::kPlacementSection, fs::buildPlacementSection(placed)}});
    writeObjects("f31");
    ASSERT_TRUE(m_field->load("f31", m_scene.get()));
    const std::vector<AXFieldObject*>& objects = m_field->getObjects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_TRUE(objects[0]->m_castsLight);
    EXPECT_EQ(objects[0]->m_cullFlags, 1);
    EXPECT_TRUE(objects[1]->m_castsShadow);
    EXPECT_EQ(objects[1]->m_cullFlags, 3);
    EXPECT_FALSE(objects[2]->m_castsShadow);
    EXPECT_FALSE(objects[2]->m_castsLight);
}

} // namespace
