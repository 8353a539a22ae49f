// The framework field's map load: placed objects with their groups, categories, collision bodies,
// models and motions, the terrain's height field, the collision meshes, the placed lights and the
// decals, each section optional and a broken one left out without losing the rest.
#include <gtest/gtest.h>

#include <chrono>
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

#include "framework/FrameworkProbe.h"
#include "CollisionHeapSupport.h"
#include "FrameworkTestSupport.h"
#include "CollisionImageWriter.h"
#include "ContainerWriter.h"
#include "EffectFileFixtures.h"
#include "EnvironmentTableWriter.h"
#include "FieldSceneWriter.h"
#include "HeightFieldImageWriter.h"
#include "ModelFileWriter.h"
#include "MotionFileWriter.h"
#include "PackArchiveTestSupport.h"
#include "ShaderFileWriter.h"
#include "TerrainFileWriter.h"
#include "TextureFileWriter.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/AXTerrainShader.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/camera/AXCamera.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/grass/GrassWind.h"
#include "vxgl/math/Random.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/material/TerrainShaders.h"
#include "platform/display/GpuDisplay.h"
#include "platform/system/Debug.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainDisplayList.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/AXField.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/SimpleThread.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/Scene.h"

namespace {

using namespace ambrix;
namespace fs = nerithfieldscene;

// Object container section of the placed objects' collision file (the loader reads sections 3 to
// 10 of each run of 13 as data).
constexpr int32_t kObjectCollisionSection = 3;

class FieldSceneTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        m_root = collisionheap::createTestRoot(m_heap);
        ASSERT_NE(m_root, nullptr);
        m_scene = std::make_unique<AXCollisionScene>();
        ASSERT_TRUE(m_scene->initialize());
        // The object container comes through the resource loader.
        ASSERT_TRUE(initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        // The field's workers come from the heaps the file system test set up.
        m_field = std::make_unique<AXField>();
    }
    void TearDown() override {
        m_field.reset();
        terminateResourceLoader();
        m_scene.reset();
        if (m_root != nullptr)
            m_root->release();
        FileSystemTest::TearDown();
    }

    void writeMain(const std::string& map, const std::map<uint32_t, std::vector<uint8_t>>& sections,
                   uint32_t minimumCount = 15) {
        std::vector<uint8_t> packed;
        // The loader enters the sections under their names: each map's own, apart from the
        // environment containers' default names.
        ASSERT_TRUE(fs::buildSceneContainer(sections, minimumCount, packed, map + "_s"));
        writeFile("Data/x64/" + fs::mainContainerPath(map), packed);
    }
    void writeObjects(const std::string& map) {
        vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(0, 0, 0, 1), 50};
        nerithcollision::CollisionFileShape shape{1, std::vector<uint8_t>(20)};
        std::memcpy(shape.record.data(), &sphere, 20);
        std::vector<uint8_t> packed;
        ASSERT_TRUE(fs::buildSceneContainer(
            {{uint32_t(kObjectCollisionSection), nerithcollision::buildCollisionFileImage(0, {shape}, {})}}, 0,
            packed, map + "_o"));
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
    EXPECT_TRUE(body->isFloor()) << "collision kind 4 carries the flag 0x40";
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
    std::vector<fs::PlacedLight> lights(5);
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
    // A filter of no time selection shines only where the selection takes every light.
    lights[4].timeFilter = 3;
    std::swap(lights[3], lights[4]);
    writeMain("f02", {{AXField::kLightSection, fs::buildLightSection(lights)}});
    ASSERT_TRUE(m_field->load("f02", nullptr));
    const AXResourceLight* resource = m_field->getLightResource();
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->lights.size(), 5u);

    const AXPointLight& first = resource->lights[0].light;
    EXPECT_EQ(first.position.w(), 1000.0f);
    EXPECT_NEAR(first.attenuation.x(), 6.0f / (1000.0f * 1000.0f), 1e-12f) << "factor -1: sqrt(1/6)";
    EXPECT_EQ(first.attenuation.y(), 4.0f) << "exponent -1: 3, plus 1";
    // The point-light list computes its own attenuation from the falloff as read.
    EXPECT_FLOAT_EQ(resource->lights[0].falloffFactor, std::sqrt(1.0f / 6.0f));
    EXPECT_EQ(resource->lights[0].falloffExponent, 3.0f);
    EXPECT_EQ(resource->lights[1].falloffFactor, 0.5f);
    const AXPointLight& second = resource->lights[1].light;
    EXPECT_NEAR(second.attenuation.x(), 1.0f / (100.0f * 100.0f), 1e-9f);
    EXPECT_EQ(second.attenuation.y(), 3.0f);

    struct Case {
        int32_t selection;
        size_t lights;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{5, 5}}) {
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

TEST_F(FieldSceneTest, TheCollisionSectionsShapesBecomeBodiesOfTheLoadsScene) {
    // One box at (1, 2, 3) and one capsule at (10, 20, 30).
    std::vector<uint8_t> shapes;
    nerithcontainer::appendU32(shapes, 1);
    for (int i = 0; i < 9; ++i)
        nerithcontainer::appendF32(shapes, float(i + 1));
    nerithcontainer::appendU32(shapes, 1);
    for (float v : {10.0f, 20.0f, 30.0f, 3.0f, 0.5f})
        nerithcontainer::appendF32(shapes, v);
    writeMain("f09", {{AXField::kCollisionSection, shapes}});
    ASSERT_TRUE(m_field->load("f09", m_scene.get()));
    ASSERT_EQ(m_scene->getBodies().size(), 2u);
    EXPECT_EQ(m_scene->getBodies()[0]->getShapeKind(), 0);
    EXPECT_FLOAT_EQ(m_scene->getBodies()[0]->getPosition().getZ(), 3.0f);
    EXPECT_EQ(m_scene->getBodies()[1]->getShapeKind(), 3);
    EXPECT_EQ(m_scene->getBodies()[1]->getGroup(), kFieldCollisionMask);

    // Without a scene the section is left alone; a cut-short section is refused and the rest loads.
    AXCollisionScene other;
    ASSERT_TRUE(other.initialize());
    ASSERT_TRUE(m_field->load("f09", nullptr));
    EXPECT_TRUE(other.getBodies().empty());
    writeMain("f09b", {{AXField::kCollisionSection, std::vector<uint8_t>(shapes.begin(), shapes.end() - 4)},
                       {AXField::kHeightFieldSection, floorHeightField()}});
    ASSERT_TRUE(m_field->load("f09b", &other));
    EXPECT_TRUE(other.getBodies().empty());
    EXPECT_NE(m_field->getHeightField(), nullptr);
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
    // The data resource the mesh came in, where its collision container is kept.
    ASSERT_NE(m_field->getCollisionMeshResource(0), nullptr);
    EXPECT_EQ(m_field->getCollisionMeshResource(0)->getSize(), mesh.size());
    EXPECT_EQ(m_field->getCollisionMeshResource(1), nullptr);
    EXPECT_EQ(m_field->getCollisionMeshResource(2), nullptr);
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
    EXPECT_EQ(m_field->getEffectObjects()[0].effectNumber, -1) << "no loaded effect is named after it";

    // With a loaded package whose effect entry "070_smoke_a" contains the name, every place of
    // the effect takes number 70; a name no entry contains keeps -1.
    const std::string list = "<EffectPackList><Pack no=\"7\" path=\"effect/p007.ambrix\">"
                             "<Eff number=\"70\"/></Pack></EffectPackList>";
    ASSERT_TRUE(parseEffectPackageList(list.data(), list.size()));
    std::vector<uint8_t> package;
    ASSERT_TRUE(nerithcontainer::buildContainer({{"070_smoke_a", effectfixture::demoEffectFile()},
                                                 {"p007_shared.g1t", {1, 2, 3, 4}},
                                                 {"p007_mesh.bin", {1, 2, 3, 4}}},
                                                1, package));
    writeFile("Data/x64/effect/p007.ambrix", package);
    ASSERT_EQ(loadEffectPackage(7, false), 1);
    fs::PlacedKind mist = smoke;
    mist.name = "mist";
    writeMain("f04", {{AXField::kPlacementSection, fs::buildPlacementSection(kinds(), true, {smoke, mist})}}, 12);
    ASSERT_TRUE(m_field->load("f04", nullptr));
    ASSERT_EQ(m_field->getEffectObjects().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_field->getEffectObjects()[i].effectNumber, i < 2 ? 70 : -1) << m_field->getEffectObjects()[i].name;
    m_field->release();
    releaseEffectPackageList();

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
    ASSERT_NE(FrameworkProbe::workerThread(*workers, 6), nullptr);
    EXPECT_STREQ(FrameworkProbe::workerThread(*workers, 0)->getName(), "AXField_JobWorker[0]");
    EXPECT_STREQ(FrameworkProbe::workerThread(*workers, 6)->getName(), "AXField_JobWorker[6]");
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
    // The plain loads first: once a quit is asked for, the loader takes no more requests.
    m_field.reset();
    m_field = std::make_unique<AXField>(1);
    EXPECT_EQ(m_field->getJobManager()->getWorkerCount(), 1);
    ASSERT_TRUE(m_field->load("f11", m_scene.get()));
    EXPECT_EQ(m_field->getJobCount(), 6) << "one object job for one worker";

    // A map name whose paths do not fit is refused before anything is read.
    EXPECT_FALSE(m_field->load(std::string(300, 'a').c_str(), m_scene.get()));
    EXPECT_FALSE(m_field->isLoaded());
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

// An object that notes its colour as its step begins and ends; the step waits (at most 100 ms)
// for the test to say that a tint was set meanwhile.
class TintWatchingObject : public AXFieldObject {
public:
    void animateIfActive(float) override {
        first = m_color;
        entered.store(true);
        for (int i = 0; i < 100 && !tinted.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        last = m_color;
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> tinted{false};
    Vector4 first{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 last{0.0f, 0.0f, 0.0f, 0.0f};
};

// The stage tints the field from one of the world's jobs while another runs the field's frame: the
// tint waits until the objects' step is over, so no object sees its colour change mid-step.
TEST_F(FieldSceneTest, ATintSetDuringTheObjectStepLandsAfterIt) {
    writeMain("f21", {{AXField::kLightSection, fs::buildLightSection(std::vector<fs::PlacedLight>(1))}});
    ASSERT_TRUE(m_field->load("f21", nullptr));
    TintWatchingObject object;
    m_field->addObject(&object, "watched");
    const Vector4 red(1.0f, 0.0f, 0.0f, 1.0f);
    std::thread stage([&] {
        while (!object.entered.load())
            std::this_thread::yield();
        m_field->setColor(red);
        object.tinted.store(true);
    });
    m_field->update(1.0f / 60.0f);
    stage.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(object.first[i], object.last[i]) << "the colour did not change during the step (" << i << ")";
    EXPECT_EQ(object.m_color[0], 1.0f);
    EXPECT_EQ(object.m_color[1], 0.0f) << "the tint landed once the step was over";
    m_field->release();
}

// A model file without buffers (it reads without a device): two bones and a box from (-2, 0, -4)
// to (2, 3, 4).
std::vector<uint8_t> placedModelFile() { return modelfile::writeBufferlessModel(2, "body", {-2, 0, -4}, {2, 3, 4}); }

// A one-second motion that keeps the bind pose.
std::vector<uint8_t> placedMotionFile() {
    modelfile::CurveMotionFile file;
    file.duration = 1.0f;
    file.objects = {{modelfile::MotionChannel{0, 0, {}}}};
    return modelfile::writeCurveMotion(file);
}

// The object container gives the placed objects their models and motions: a kind with a model and
// a motion makes motion objects that loop the motion (flag 0x400) or hold its first frame; a kind
// with only a model makes plain objects; a kind whose sections the container lacks (or whose
// motion section is not a motion) makes objects without a model or motion. Flag 0x10 keeps the
// model's shadow off, and shrunken bounds keep a copy of the model's box with X and Z at 0.85.
// The objects hold what they are built from: releasing the map lets every cached section go.
TEST_F(FieldSceneTest, ObjectsTakeTheirModelsAndMotionsFromTheObjectContainer) {
    fs::PlacedKind swaying;
    swaying.name = "sway";
    swaying.modelSections[0] = 0;
    swaying.motionSection = 11;
    fs::PlacedInstance looped;
    looped.flags = AXFieldObjectSet::kFlagLoopMotion | AXFieldObjectSet::kFlagNoShadow | AXField::kFlagShrunkenBounds;
    fs::PlacedInstance still;
    still.translation = {10, 0, 0};
    swaying.instances = {looped, still};
    fs::PlacedKind plain;
    plain.name = "plain";
    plain.modelSections[0] = 13;
    plain.motionSection = 3;  // a data section: no motion
    plain.instances = {fs::PlacedInstance{}};
    fs::PlacedKind missing;
    missing.name = "missing";
    missing.modelSections = {40, 13000, -1};  // past the container's table
    missing.motionSection = 11;
    missing.instances = {fs::PlacedInstance{}};
    writeMain("f20", {{AXField::kPlacementSection, fs::buildPlacementSection({swaying, plain, missing})}});
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer({{0, placedModelFile()},
                                         {3, {1, 2, 3, 4}},
                                         {11, placedMotionFile()},
                                         {13, placedModelFile()}},
                                        0, packed, "f20_o"));
    writeFile("Data/x64/" + fs::objectContainerPath("f20"), packed);
    ASSERT_TRUE(m_field->load("f20", nullptr));
    ASSERT_EQ(m_field->getObjects().size(), 4u);

    auto* swayLoop = dynamic_cast<AXFieldObjectMotion*>(m_field->getObjects()[0]);
    auto* swayStill = dynamic_cast<AXFieldObjectMotion*>(m_field->getObjects()[1]);
    AXFieldObject* model = m_field->getObjects()[2];
    AXFieldObject* bare = m_field->getObjects()[3];
    ASSERT_NE(swayLoop, nullptr);
    ASSERT_NE(swayStill, nullptr);
    EXPECT_EQ(dynamic_cast<AXFieldObjectMotion*>(model), nullptr) << "no motion: a plain object";
    EXPECT_EQ(dynamic_cast<AXFieldObjectMotion*>(bare), nullptr);
    EXPECT_TRUE(swayLoop->m_loaded);
    EXPECT_TRUE(swayStill->m_loaded);
    EXPECT_TRUE(model->m_loaded);
    EXPECT_FALSE(bare->m_loaded) << "sections past the container's table are none";

    EXPECT_FALSE(swayLoop->m_castsShadow);
    EXPECT_TRUE(swayStill->m_castsShadow);
    EXPECT_TRUE(swayLoop->getMotionLoop());
    EXPECT_FALSE(swayStill->getMotionLoop());
    EXPECT_EQ(swayLoop->m_motion.currentMotionName(), AXFieldObjectSet::kPlacedMotionName);
    EXPECT_EQ(swayLoop->m_motion.currentMotionId(), AXFieldObjectSet::kPlacedMotionId);
    float start = -1.0f, end = -1.0f;
    swayLoop->m_motion.getCurrentRange(&start, &end);
    EXPECT_EQ(start, 0.0f);
    EXPECT_GT(end, 0.5f) << "looping over the motion's whole length";
    swayStill->m_motion.getCurrentRange(&start, &end);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 0.0f) << "a still pose: frame 0 to 0";

    ASSERT_TRUE(swayLoop->isFadeBoundsValid());
    EXPECT_NEAR(swayLoop->getFadeBounds().halfExtents[0], 0.85f * swayLoop->m_bounds.halfExtents[0], 1e-4f);
    EXPECT_NEAR(swayLoop->getFadeBounds().halfExtents[2], 0.85f * swayLoop->m_bounds.halfExtents[2], 1e-4f);
    EXPECT_EQ(swayLoop->getFadeBounds().halfExtents[1], swayLoop->m_bounds.halfExtents[1]);
    EXPECT_FALSE(swayStill->isFadeBoundsValid());

    // The field's frames play the looping motion on and keep the still one at its first frame.
    for (int frame = 0; frame < 3; ++frame)
        m_field->update(0.125f);
    EXPECT_GT(swayLoop->m_motion.current().frame, 0.0f);
    EXPECT_EQ(swayStill->m_motion.current().frame, 0.0f);

    m_field->release();
    EXPECT_EQ(getResourceEntryCount(), 0u) << "the container and every section it cached are released";
}

// While a map's models bind to the render manager's scene, the names behind their mesh hashes
// are kept: a mesh that finds no shader slot can be told by name. The registry is off again once
// the map is loaded, and one switched on before the load is left on with what it held.
TEST_F(FieldSceneTest, MeshNamesAreKeptWhileTheMapsModelsBind) {
    fs::PlacedKind plain;
    plain.name = "plain";
    plain.modelSections[0] = 0;
    plain.instances = {fs::PlacedInstance{}};
    writeMain("f21", {{AXField::kPlacementSection, fs::buildPlacementSection({plain})}});
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer({{0, placedModelFile()}}, 0, packed, "f21_o"));
    writeFile("Data/x64/" + fs::objectContainerPath("f21"), packed);

    vxgl::CScene* scene = vxgl::CScene::create(nullptr, nullptr);
    ASSERT_NE(scene, nullptr);
    struct Asked {
        std::vector<std::string> names;
        int unnamed = 0;
    } asked;
    scene->setNameResolver(
        [](uint32_t hash, int32_t, void* user) {
            auto* record = static_cast<Asked*>(user);
            if (const char* name = vxgl::findModelName(hash))
                record->names.emplace_back(name);
            else
                ++record->unnamed;
        },
        &asked);
    RenderManager manager;
    manager.scene = scene;
    m_field->attachToRenderManager(&manager);
    ASSERT_TRUE(m_field->load("f21", nullptr));
    ASSERT_EQ(m_field->getObjects().size(), 1u);
    ASSERT_TRUE(m_field->getObjects()[0]->m_loaded);
    ASSERT_FALSE(asked.names.empty()) << "the model's mesh found no slot and was asked for";
    EXPECT_EQ(asked.unnamed, 0);
    for (const std::string& name : asked.names)
        EXPECT_EQ(name, "body");
    EXPECT_EQ(vxgl::findModelName(vxgl::hashName("body", 33)), nullptr)
        << "the registry is off after the load";

    // The placed object is in the manager's draw list until the field takes it out; the field
    // keeps it.
    ASSERT_EQ(manager.getObjects(0).size(), 1u);
    m_field->removeObjectsFromRenderer(&manager);
    EXPECT_TRUE(manager.getObjects(0).empty());
    EXPECT_EQ(m_field->getObjects().size(), 1u);

    ASSERT_TRUE(vxgl::setModelNameRegistry(true, 4, nullptr));
    vxgl::addModelName(7, "kept");
    m_field->release();
    asked = {};
    ASSERT_TRUE(m_field->load("f21", nullptr));
    EXPECT_STREQ(vxgl::findModelName(7), "kept") << "a registry switched on before the load stays";
    EXPECT_TRUE(vxgl::setModelNameRegistry(false, 0, nullptr));
    m_field->release();
    m_field->detachFromRenderManager();
    manager.scene = nullptr;
    scene->release();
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
        // A terrain of the blend-map shader's kind sits in a container of 12 sections, whose
        // terrain shader is the framework's blend-map one.
        writeMain(c.map, sections, 12);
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

// A texture file of one 4 x 4 texture.
std::vector<uint8_t> fieldTextureFile() {
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(4 * 4 * 4, 0x80), 4, 4, false));
    return texfile::writeTextureFile(file);
}

std::string environmentContainerPath(const std::string& map) {
    return "Field/" + map + "/" + map + "_Env.ambrix.gz";
}

// The twenty presets of an environment record, each the default block.
std::vector<uint8_t> fieldEnvironmentRecord() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kEnvSectionBytes));
    const EnvData block = makeDefaultEnvironmentBlock();
    for (int32_t preset = 0; preset < kEnvPresets; ++preset)
        nerithenv::gatherEnvironmentRecord(block, bytes.data() + size_t(preset) * kEnvStoredValues * 4);
    return bytes;
}

// Remembers what the field tells the post-effect manager about the environment.
class EnvironmentSpy : public AXPostEffectManager {
public:
    void setEnvironment(EnvData* environment) override {
        ++calls;
        last = environment;
    }
    int32_t calls = 0;
    EnvData* last = nullptr;
};

// A camera far behind the -z edge of a 4 x 4 grid of 64-unit leaves, looking over its middle:
// every leaf is in view.
vxgl::S_CAMERA groundCamera() {
    vxgl::S_CAMERA camera{};
    const Vector3 eye(128.0f, 300.0f, -2000.0f);
    EXPECT_TRUE(Matrix4::lookAtRH(&camera.view, eye, Vector3(128.0f, 0.0f, 128.0f), Vector3(0.0f, 1.0f, 0.0f)));
    camera.projection = Matrix4::identity();
    Matrix4::multiply(&camera.viewProjection, camera.view, camera.projection);
    camera.eye = Vector4(eye[0], eye[1], eye[2], 1.0f);
    camera.nearPlane = 0.5f;
    camera.farPlane = 100000.0f;
    camera.fov = 1.5f;
    camera.aspect = 1.0f;
    return camera;
}

// The terrain's load with the flag set takes the stream-water texture, the texture of main
// section 6 as the terrain's set 4 (its file has none), the three pre-pass targets of screen size
// (the third a depth target); the fade range set before the load is kept. The passes draw only while the terrain is on and the pre-pass targets can be pushed; a
// battle stage's load takes none of it.
TEST_F(FieldTerrainTest, TheTerrainTakesItsTextureTargetsAndPassesOnlyWhenItIsOn) {
    const std::vector<uint8_t> blendMap = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, false));
    const std::vector<uint8_t> cover = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, true));
    m_field->setBeginFadeShadow(0.25f);
    m_field->setEndFadeShadow(0.75f);
    struct Case {
        const char* map;
        const std::vector<uint8_t>* terrain;
        bool shader;
        bool flag;
        bool enabled;
    };
    const Case cases[] = {
        {"pblend", &blendMap, true, true, true},
        {"pcover", &cover, false, true, false},
        {"pbattle", &blendMap, true, false, false},
    };
    for (const Case& c : cases) {
        std::map<uint32_t, std::vector<uint8_t>> sections = {
            {AXField::kTerrainSection, *c.terrain}, {AXField::kTerrainTextureSection, fieldTextureFile()}};
        if (c.shader)
            sections[AXField::kTerrainShaderSection] = fieldTerrainShaderFile();
        // A terrain of the blend-map shader's kind sits in a container of 12 sections, whose
        // terrain shader is the framework's blend-map one.
        writeMain(c.map, sections, 12);
        ASSERT_TRUE(m_field->load(c.map, nullptr, c.flag)) << c.map;
        ASSERT_EQ(m_field->isTerrainEnabled(), c.enabled) << c.map;
        // Without the resource loader the stream-water request is not even queued.
        if (!c.flag) {
            EXPECT_EQ(m_field->getStreamWaterHandle(), nullptr) << c.map;
        }
        EXPECT_EQ(m_field->getTerrainTexture() != nullptr, c.flag) << c.map;
        for (uint32_t i = 0; i < AXField::kPrepassTargets; ++i)
            EXPECT_EQ(m_field->getPrepassTarget(i) != nullptr, c.flag) << c.map << " target " << i;
        if (c.flag) {
            EXPECT_EQ(m_field->getTerrain()->getTextureSet4(), m_field->getTerrainTexture()) << c.map;
            const vxgl::CDX11Texture* depth = m_field->getPrepassTarget(2);
            EXPECT_EQ(depth->getData().getFormatCode(), uint32_t(AXField::kPrepassDepthFormat));
            EXPECT_EQ(depth->getData().width, getScreenWidth());
            EXPECT_EQ(depth->getSamplerWord() & 0xFC00u, 0u) << "the depth target is read unfiltered";
        }
        EXPECT_EQ(m_field->getBeginFadeShadow(), 0.25f);
        EXPECT_EQ(m_field->getEndFadeShadow(), 0.75f);

        m_field->renderForward(m_device);
        m_field->preRenderTerrain(m_device);
        m_field->renderTerrain(m_device);
        m_field->renderShadow(m_device);
        // Forward: pre-pass and colour; deferred: colour alone, as no chunk is in the list yet to
        // pre-render; shadow.
        EXPECT_EQ(m_field->getTerrainDrawCount(), c.enabled ? 4u : 0u) << c.map;
        if (c.enabled) {
            // With the grid's chunks (each with pre-render batches) in the list, the deferred
            // pre-pass draws.
            const vxgl::S_CAMERA camera = groundCamera();
            ASSERT_TRUE(m_field->getTerrain()->cull(m_field->getDisplayList(), camera, Matrix4::identity(), 0.0f));
            ASSERT_GT(m_field->getDisplayList()->getCount(), 0u) << c.map;
            m_field->preRenderTerrain(m_device);
            EXPECT_EQ(m_field->getTerrainDrawCount(), 5u) << c.map;
        }
    }
    m_field->release();
    EXPECT_EQ(m_field->getStreamWaterHandle(), nullptr);
    EXPECT_EQ(m_field->getPrepassTarget(0), nullptr);
    EXPECT_EQ(m_field->getTerrainTexture(), nullptr);
}

// The render manager's forward frame draws the terrain in its scene pass through the field's
// forward entry (pre-pass and colour draw); its frame jobs then leave the terrain alone, as they
// fill the G-buffer only for the deferred frame, where they draw it (pre-pass and colour draw).
TEST_F(FieldTerrainTest, EachFramePathDrawsTheTerrainOnce) {
    const std::vector<uint8_t> blendMap = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, false));
    writeMain("pforward", {{AXField::kTerrainSection, blendMap}, {AXField::kTerrainShaderSection, fieldTerrainShaderFile()}}, 12);
    vxgl::CScene* scene = vxgl::CScene::create(nullptr, nullptr);
    ASSERT_NE(scene, nullptr);
    const int32_t path = getRenderPathSwitch();
    {
        // The passes open the scene, which needs the shader state manager and a camera.
        vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::create(nullptr, nullptr);
        ASSERT_NE(states, nullptr);
        AXCamera camera;
        camera.setView(Vector3(0.0f, 0.0f, 100.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.8f,
                       1.0f, 1000.0f, 16.0f / 9.0f);
        camera.updateMatrices(true, true);
        RenderManager manager;
        manager.scene = scene;
        manager.initialize(&camera, 64);
        manager.setRecordingContext(m_device);
        m_field->attachToRenderManager(&manager);
        ASSERT_TRUE(m_field->load("pforward", nullptr, true));
        ASSERT_TRUE(m_field->isTerrainEnabled());
        for (const int32_t deferred : {0, 1}) {
            SCOPED_TRACE(deferred);
            setRenderPathSwitch(deferred);
            const uint32_t before = m_field->getTerrainDrawCount();
            manager.runFrameJobs(*m_device);
            // The deferred jobs draw the colour, after a pre-pass only when a chunk in view
            // pre-renders.
            const uint32_t prepass = m_field->getTerrain()->preRendersAny(m_field->getDisplayList()) ? 1u : 0u;
            EXPECT_EQ(m_field->getTerrainDrawCount() - before, deferred != 0 ? 1u + prepass : 0u) << "the frame jobs";
            if (deferred == 0) {
                manager.renderForward(*m_device);
                EXPECT_EQ(m_field->getTerrainDrawCount() - before, 2u) << "the forward scene pass";
            }
        }
        m_field->release();
        m_field->detachFromRenderManager();
        manager.scene = nullptr;
        states->release();
    }
    setRenderPathSwitch(path);
    scene->release();
}

// The field answers heights from its terrain's own height field: a grid of two by two cells of
// 100 whose middle sample is 50. A terrain file without one, or no terrain, answers nothing.
TEST_F(FieldTerrainTest, HeightsComeFromTheTerrainsOwnHeightField) {
    terrainfile::TerrainDesc withField = terrainfile::gridTerrain(4, 64.0f, false);
    withField.heightField = floorHeightField();
    const std::vector<uint8_t> shaped = terrainfile::writeTerrainFile(withField);
    const std::vector<uint8_t> flat = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, false));
    writeMain("hshaped", {{AXField::kTerrainSection, shaped}, {AXField::kTerrainShaderSection, fieldTerrainShaderFile()}}, 12);
    writeMain("hflat", {{AXField::kTerrainSection, flat}, {AXField::kTerrainShaderSection, fieldTerrainShaderFile()}}, 12);
    ASSERT_TRUE(m_field->load("hshaped", nullptr, true));
    Vector4 point(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_field->heightAt(Vector3(100.0f, -7.0f, 100.0f), &point));
    EXPECT_FLOAT_EQ(point.getX(), 100.0f);
    EXPECT_FLOAT_EQ(point.getY(), 50.0f);
    EXPECT_FLOAT_EQ(point.getZ(), 100.0f);
    EXPECT_FLOAT_EQ(point.w(), 1.0f);
    ASSERT_TRUE(m_field->heightAt(Vector3(0.0f, 30.0f, 0.0f), &point));
    EXPECT_FLOAT_EQ(point.getY(), 0.0f);
    m_field->release();
    ASSERT_TRUE(m_field->load("hflat", nullptr, true));
    point = Vector4(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_FALSE(m_field->heightAt(Vector3(100.0f, 0.0f, 100.0f), &point));
    EXPECT_FLOAT_EQ(point.getY(), 2.0f) << "untouched";
    m_field->release();
    EXPECT_FALSE(m_field->heightAt(Vector3(100.0f, 0.0f, 100.0f), &point)) << "no terrain";
}

// The grass grows from its layout (section 12) only together with its texture array (section 13).
TEST_F(FieldTerrainTest, GrassComesWithItsLayoutAndTextureArrayTogether) {
    fs::GrassLayout layout;
    layout.extentX = 30.0f;
    layout.extentZ = 20.0f;
    layout.scale = 1.0f;
    layout.rows = 2;
    layout.columns = 3;
    layout.parameters = {{0.1f, 0.05f, 0.3f, 0.2f, 5.0f}};
    layout.types = {{1, 1, 1}};
    layout.elements = {{0, 0, 0}};
    layout.cells = {0, -1, 0, 0, -1, 0};
    const std::vector<uint8_t> grass = fs::buildGrassSection(layout);
    struct Case {
        const char* map;
        bool layout;
        bool textures;
        bool grown;
    };
    for (const Case& c : {Case{"gboth", true, true, true}, Case{"glayout", true, false, false},
                          Case{"gtextures", false, true, false}}) {
        std::map<uint32_t, std::vector<uint8_t>> sections;
        if (c.layout)
            sections[AXField::kGrassSection] = grass;
        if (c.textures)
            sections[AXField::kGrassTextureSection] = fieldTextureFile();
        writeMain(c.map, sections);
        ASSERT_TRUE(m_field->load(c.map, nullptr, false)) << c.map;
        EXPECT_EQ(m_field->getGrass().getScene() != nullptr, c.grown) << c.map;
    }
    // Visible from construction; hidden, the field's grass is off for its draw.
    EXPECT_TRUE(m_field->isGrassVisible());
    m_field->setGrassVisible(false);
    EXPECT_FALSE(m_field->getGrass().isEnabled());
    m_field->setGrassVisible(true);
    EXPECT_TRUE(m_field->getGrass().isEnabled());
}

// The main and environment containers come through the resource loader: when the load returns
// both have settled, the field's height field, lights and environment record are their sections'
// resources, and the sections sit in the cache under their names. The field's release lets go of
// both containers, and with them of their sections.
TEST_F(FieldSceneTest, TheContainersComeThroughTheLoaderAndAreSettledWhenTheLoadReturns) {
    writeMain("f21", {{AXField::kHeightFieldSection, floorHeightField()},
                      {AXField::kLightSection, fs::buildLightSection(std::vector<fs::PlacedLight>(1))}});
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer({{AXField::kEnvRecordSection, fieldEnvironmentRecord()}}, 0, packed, "f21env"));
    writeFile("Data/x64/" + environmentContainerPath("f21"), packed);
    ASSERT_TRUE(m_field->load("f21", m_scene.get()));

    const AXResourceHandle* main = m_field->getMainContainer();
    const AXResourceHandle* environment = m_field->getEnvironmentContainer();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(main->getName(), "f21.ambrix.gz");
    EXPECT_EQ(environment->getName(), "f21_Env.ambrix.gz");
    EXPECT_EQ(main->getState(), uint32_t(AXResourceHandle::kStateDone));
    EXPECT_EQ(environment->getState(), uint32_t(AXResourceHandle::kStateDone));
    ASSERT_NE(m_field->getHeightField(), nullptr);
    EXPECT_EQ(m_field->getHeightField(), main->getChildResource(AXField::kHeightFieldSection))
        << "section 4's height field is read by the container";
    EXPECT_EQ(m_field->getLightResource(), main->getChildResource(AXField::kLightSection));
    ASSERT_NE(m_field->getEnvironment(), nullptr);
    EXPECT_EQ(m_field->getEnvironment(), environment->getChildResource(AXField::kEnvRecordSection));
    AXResourceHandle* cached = findResource("f21_s4");
    ASSERT_NE(cached, nullptr) << "the height field is entered under its section's name";
    EXPECT_EQ(cached->getResource(), m_field->getHeightField());
    cached->release();

    m_field->release();
    EXPECT_EQ(m_field->getMainContainer(), nullptr);
    EXPECT_EQ(m_field->getEnvironmentContainer(), nullptr);
    for (const char* name : {"f21.ambrix.gz", "f21_Env.ambrix.gz", "f21_s4", "f21env0"})
        EXPECT_EQ(findResource(name), nullptr) << name << " is unloaded with the field's release";
}

// A container that is not there is named (a warning, like the loader's for a missing file), not
// passed over: without the environment container the map loads without an environment; without
// the main container the load fails and keeps nothing.
TEST_F(FieldSceneTest, AMissingContainerIsReported) {
    // Warnings written (with their tag), whatever an earlier test left the log flags at.
    const uint32_t flags = vxgl::getLogFlags();
    vxgl::setLogFlags(flags | (1u << vxgl::kLogLevelWarn1R) | vxgl::kLogFlagTag);
    writeMain("f22", {{AXField::kHeightFieldSection, floorHeightField()}});
    {
        platform::DebugOutputCapture log;
        ASSERT_TRUE(m_field->load("f22", m_scene.get()));
        EXPECT_NE(log.text().find("war1_r - f22: the environment container f22_Env.ambrix.gz could not be read"),
                  std::string::npos)
            << log.text();
        EXPECT_EQ(log.text().find("main container"), std::string::npos) << log.text();
    }
    EXPECT_TRUE(m_field->isLoaded());
    EXPECT_NE(m_field->getHeightField(), nullptr);
    EXPECT_EQ(m_field->getEnvironment(), nullptr);
    {
        platform::DebugOutputCapture log;
        EXPECT_FALSE(m_field->load("f23", m_scene.get()));
        EXPECT_NE(log.text().find("war1_r - f23: the main container f23.ambrix.gz could not be read"), std::string::npos)
            << log.text();
    }
    EXPECT_FALSE(m_field->isLoaded());
    EXPECT_EQ(m_field->getMainContainer(), nullptr);
    EXPECT_EQ(m_field->getEnvironmentContainer(), nullptr);
    EXPECT_EQ(m_field->getHeightField(), nullptr);
    EXPECT_EQ(m_field->getJobCount(), 0);
    vxgl::setLogFlags(flags);
}

// The field's own gust: made with every load (grass or none), stepped by its frame job, turned by
// the environment's gust block and gone with the field's release. It draws from a generator of its
// own: the grass's gust, on another worker, keeps the shared generator to itself.
TEST_F(FieldSceneTest, TheFieldsGustStepsInItsJobAndTakesTheEnvironmentWithItsOwnDraws) {
    EXPECT_FALSE(m_field->getGust().hasFieldGust());
    EXPECT_EQ(m_field->getGust().getGustPower(), 0.0f);
    writeMain("fgust", {{AXField::kLightSection, fs::buildLightSection(std::vector<fs::PlacedLight>(1))}});
    ASSERT_TRUE(m_field->load("fgust", nullptr));
    AXFieldGust& gust = m_field->getGust();
    ASSERT_TRUE(gust.hasFieldGust());
    EXPECT_EQ(gust.getGustMaxPower(), 2.25f);
    EXPECT_EQ(gust.getGustMinPower(), 1.75f);
    EXPECT_FLOAT_EQ(gust.getGustVector().x(), 0.70710677f) << "(1, 0, 1) at once, normalised";
    EXPECT_FLOAT_EQ(gust.getGustVector().z(), 0.70710677f);
    EXPECT_EQ(gust.getGustPower(), 0.0f) << "not stepped yet";

    const uint32_t shared = vxgl::getGustGeneratorState();
    for (int frame = 0; frame < 3; ++frame)
        m_field->update(0.5f);
    const vxgl::CGustState* state = gust.getGustState();
    EXPECT_EQ(state->getTotalTime(), 1.5f) << "the gust job steps it once a frame";
    EXPECT_EQ(state->getState(), vxgl::CGustState::STATE_RISING) << "the first step ends the empty calm";
    EXPECT_GT(gust.getGustPower(), 0.3f);
    // Its peak is the first draw of a generator seeded 12345, and the shared one did not move.
    vxgl::LcgRandom expected(vxgl::kGustSeed);
    EXPECT_FLOAT_EQ(state->getPeak(), (0.5f - float(expected.next()) / 65535.0f) * 0.5f + 2.0f);
    EXPECT_EQ(vxgl::getGustGeneratorState(), shared);

    EnvData environment = makeDefaultEnvironmentBlock();
    environment.gust.targetQuaternion[0] = 0.0f;
    environment.gust.targetQuaternion[1] = 0.70710677f;
    environment.gust.targetQuaternion[2] = 0.0f;
    environment.gust.targetQuaternion[3] = 0.70710677f;
    environment.gust.power = 4.0f;
    environment.gust.powerRandom = 1.0f;
    environment.gust.delayTimeRange = 0.0f;
    m_field->setEnvironment(&environment);
    EXPECT_EQ(gust.getGustMaxPower(), 4.5f);
    EXPECT_EQ(gust.getGustMinPower(), 3.5f);
    m_field->update(0.5f);
    EXPECT_NEAR(gust.getGustVector().x(), 1.0f, 1e-6f) << "(0, 0, 1) turned a quarter about the vertical, at once";
    EXPECT_NEAR(gust.getGustVector().z(), 0.0f, 1e-6f);

    m_field->release();
    EXPECT_FALSE(gust.hasFieldGust());
    EXPECT_EQ(gust.getGustVector(), Vector4(0.0f, 0.0f, 0.0f, 0.0f));
}

// What the characters' cloth and swing bones read as the field's wind: none before the load and
// after the release; in between the gust's direction and strength as its last step (its creation,
// the last environment) left them, unchanged between steps.
TEST_F(FieldSceneTest, TheFieldsWindSourceIsItsGustAsLastStepped) {
    AXFieldGust& gust = m_field->getGust();
    EXPECT_EQ(gust.getWindSource(), nullptr);
    writeMain("fwind", {{AXField::kLightSection, fs::buildLightSection(std::vector<fs::PlacedLight>(1))}});
    ASSERT_TRUE(m_field->load("fwind", nullptr));
    const FieldWindSource* wind = gust.getWindSource();
    ASSERT_NE(wind, nullptr);
    EXPECT_FLOAT_EQ(wind->direction.x(), 0.70710677f) << "the gust's direction from its creation";
    EXPECT_FLOAT_EQ(wind->direction.z(), 0.70710677f);
    EXPECT_EQ(wind->strength, 0.0f);

    for (int frame = 0; frame < 3; ++frame)
        m_field->update(0.5f);
    ASSERT_GT(gust.getGustPower(), 0.3f);
    EXPECT_EQ(gust.getWindSource(), wind) << "one source for the field's life";
    EXPECT_EQ(wind->strength, gust.getGustPower());
    EXPECT_EQ(wind->direction, gust.getGustVector());

    EnvData environment = makeDefaultEnvironmentBlock();
    environment.gust.targetQuaternion[0] = 0.0f;
    environment.gust.targetQuaternion[1] = 0.70710677f;
    environment.gust.targetQuaternion[2] = 0.0f;
    environment.gust.targetQuaternion[3] = 0.70710677f;
    environment.gust.delayTimeRange = 0.0f;
    m_field->setEnvironment(&environment);
    EXPECT_NEAR(wind->direction.x(), 1.0f, 1e-6f) << "a direction applied at once is read at once";
    EXPECT_NEAR(wind->direction.z(), 0.0f, 1e-6f);

    m_field->release();
    EXPECT_EQ(gust.getWindSource(), nullptr);
}

// Environment textures by row a and entry b: section 4 + 5a + b, an entry that is missing falls
// back to its row's entry 0, and entry 0 itself, a negative index or a missing row gives none.
// Without an environment record the post-effect manager is told there is none; with one it takes
// the record's block.
TEST_F(FieldTerrainTest, EnvironmentTexturesFallBackToTheirRowAndTheRecordReachesThePostEffects) {
    std::map<uint32_t, std::vector<uint8_t>> environment;
    for (uint32_t section : {2u, 3u, 4u, 7u, 10u})
        environment[section] = fieldTextureFile();
    writeMain("envmap", {{AXField::kLightSection, fs::buildLightSection({})}});
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer(environment, 0, packed));
    writeFile("Data/x64/" + environmentContainerPath("envmap"), packed);
    ASSERT_TRUE(m_field->load("envmap", nullptr, false));
    ASSERT_NE(m_field->getEnvironmentSection(4), nullptr);
    EXPECT_EQ(m_field->getEnvironment(), nullptr);

    struct Case {
        int32_t a;
        int32_t b;
        int32_t section;  // -1: none
    };
    const Case cases[] = {
        {0, 0, 4}, {0, 3, 7}, {0, 2, 4}, {0, 4, 4}, {0, 5, 4}, {1, 0, -1},
        {1, 1, 10}, {1, 4, -1}, {-1, 0, -1}, {0, -1, -1}, {0x7FFFFFFF, 1, -1},
    };
    for (const Case& c : cases) {
        vxgl::CDX11TexContext* expected = c.section < 0 ? nullptr : m_field->getEnvironmentSection(uint32_t(c.section));
        EXPECT_EQ(m_field->getEnvironmentTexture(c.a, c.b), expected) << "(" << c.a << ", " << c.b << ")";
    }

    RenderManager manager;
    EnvironmentSpy postEffects;
    manager.setPostEffectOwner(&postEffects);
    m_field->applyEnvironment(&manager);
    EXPECT_EQ(postEffects.calls, 1);
    EXPECT_EQ(postEffects.last, nullptr) << "no record: the post effects get no environment";

    environment[AXField::kEnvRecordSection] = fieldEnvironmentRecord();
    ASSERT_TRUE(fs::buildSceneContainer(environment, 0, packed));
    writeFile("Data/x64/" + environmentContainerPath("envmap"), packed);
    ASSERT_TRUE(m_field->load("envmap", nullptr, false));
    ASSERT_NE(m_field->getEnvironment(), nullptr);
    m_field->applyEnvironment(&manager);
    EXPECT_NE(postEffects.last, nullptr) << "the record's block reaches the post effects";
    m_field->release();
    EXPECT_EQ(m_field->getEnvironment(), nullptr);
    EXPECT_EQ(m_field->getEnvironmentTexture(0, 0), nullptr);
}

// A 2 x 2 x 4 volume whose attribute 7 holds the two matrices a baked light propagation needs.
std::vector<uint8_t> bakedVolumeFile() {
    texfile::Texture volume;
    volume.kind = 2;
    volume.log2Width = 1;
    volume.log2Height = 1;
    volume.log2Depth = 2;
    volume.data = texfile::patternData(volume, 3);
    texfile::Attribute matrices;
    matrices.id = 7;
    for (int i = 0; i < 32; ++i) {
        const float value = float(i);
        uint32_t word;
        std::memcpy(&word, &value, 4);
        matrices.words.push_back(word);
    }
    volume.attributes.push_back(matrices);
    texfile::File file;
    file.textures.push_back(volume);
    return texfile::writeTextureFile(file);
}

// The render manager gives its light propagation the field's volume for the weather and time of
// day in force (section 4 + 5 x weather + time) whenever it hands the environment over; where the
// field has none, the dynamic passes take over again.
TEST_F(FieldTerrainTest, TheFieldsVolumeForTheWeatherAndTimeReachesTheLightPropagation) {
    vxgl::CLPVParameter* parameter = vxgl::CLPVParameter::create(nullptr);
    ASSERT_NE(parameter, nullptr);
    vxgl::setLPVParameter(parameter);
    std::map<uint32_t, std::vector<uint8_t>> environment;
    environment[AXField::kEnvRecordSection] = fieldEnvironmentRecord();
    environment[4 + 5 * 1 + 2] = bakedVolumeFile();
    writeMain("lpvmap", {{AXField::kLightSection, fs::buildLightSection({})}});
    std::vector<uint8_t> packed;
    ASSERT_TRUE(fs::buildSceneContainer(environment, 0, packed));
    writeFile("Data/x64/" + environmentContainerPath("lpvmap"), packed);
    {
        RenderManager manager;
        manager.initialize(nullptr, RenderManager::kObjectCapacity);
        ASSERT_NE(manager.getLightPropagation(), nullptr);
        ASSERT_TRUE(m_field->load("lpvmap", nullptr, false));
        manager.setField(m_field.get());
        vxgl::CDX11TexContext* volume = m_field->getEnvironmentTexture(1, 2);
        ASSERT_NE(volume, nullptr);
        m_field->applyEnvironment(&manager);
        EXPECT_EQ(manager.getLightPropagation()->getBakedVolume(), nullptr) << "weather 0, time 0 has no volume";
        ASSERT_TRUE(manager.setEnvironmentRecord(1, 2));
        manager.applyEnvironment();
        EXPECT_EQ(manager.getLightPropagation()->getBakedVolume(), volume);
        EXPECT_EQ(parameter->getCascadeLevelCount(), 1);
        ASSERT_TRUE(manager.setEnvironmentRecord(1, 0));
        manager.applyEnvironment();
        EXPECT_EQ(manager.getLightPropagation()->getBakedVolume(), nullptr);
        manager.setField(nullptr);
    }
    m_field->release();
    vxgl::setLPVParameter(nullptr);
    parameter->release();
}

// The main container reads its terrain shader as the physically based one only when it has more
// than 12 sections (its terrain then names that kind); that shader takes the environment's ambient
// maps (element 0 of sections 2 and 3, the multi map at weight 1), and the unbind takes them off.
// A container of 12 sections gives the framework's blend-map terrain shader, which takes none.
TEST_F(FieldTerrainTest, ThePhysicallyBasedTerrainShaderTakesTheAmbientMapsOnlyFromLargerContainers) {
    terrainfile::TerrainDesc desc = terrainfile::gridTerrain(4, 64.0f, false);
    const std::vector<uint8_t> plainTerrain = terrainfile::writeTerrainFile(desc);
    desc.parameters.bytes[vxgl::S_TERRAIN_PARAMETERS::kFlagsOffset] |= 1;
    const std::vector<uint8_t> physicalTerrain = terrainfile::writeTerrainFile(desc);
    std::map<uint32_t, std::vector<uint8_t>> environment = {{2, fieldTextureFile()}, {3, fieldTextureFile()}};
    vxgl::CPhysicallyBasedBlendMapTerrainShader* kept = nullptr;
    for (const auto& [map, count] : {std::pair{"pbwide", 15u}, std::pair{"pbnarrow", 12u}}) {
        const bool wide = count > AXField::kTerrainEnvironmentSections;
        writeMain(map, {{AXField::kTerrainSection, wide ? physicalTerrain : plainTerrain},
                        {AXField::kTerrainShaderSection, fieldTerrainShaderFile()}},
                  count);
        std::vector<uint8_t> packed;
        ASSERT_TRUE(fs::buildSceneContainer(environment, 0, packed, std::string(map) + "_env"));
        writeFile("Data/x64/" + environmentContainerPath(map), packed);
        ASSERT_TRUE(m_field->load(map, nullptr, true)) << map;
        ASSERT_NE(m_field->getTerrainShader(), nullptr) << map;
        auto* blendMap = dynamic_cast<vxgl::CBlendMapTerrain*>(m_field->getTerrain());
        ASSERT_NE(blendMap, nullptr);
        EXPECT_EQ(blendMap->getShader(), m_field->getTerrainShader()) << map << ": the terrain takes the shader";
        auto* shader = dynamic_cast<vxgl::CPhysicallyBasedBlendMapTerrainShader*>(m_field->getTerrainShader());
        EXPECT_EQ(shader != nullptr, wide) << map;
        EXPECT_EQ(dynamic_cast<AXTerrainShader*>(m_field->getTerrainShader()) != nullptr, !wide) << map;
        m_field->bindEnvironmentTextures(nullptr);
        vxgl::CDX11TexContext* ambient = m_field->getEnvironmentSection(AXField::kEnvAmbientSection);
        vxgl::CDX11TexContext* multi = m_field->getEnvironmentSection(AXField::kEnvMultiAmbientSection);
        ASSERT_NE(ambient, nullptr);
        ASSERT_NE(multi, nullptr);
        if (wide) {
            EXPECT_EQ(shader->getAmbientSpecularBinding(), ambient->getEntry(0)) << map;
            EXPECT_EQ(shader->getMultiBinding(0), multi->getEntry(0)) << map;
            EXPECT_EQ(shader->getMultiTexture(0), multi) << map;
            EXPECT_EQ(shader->getMultiWeights()[0], 1.0f) << map;
        }
        // The maps are stored for shaders made while the map is loaded, whatever its size: a
        // shader stripped of its maps (the wide map's own, or for the narrow map the one kept
        // from the wide map) takes them again from the store.
        vxgl::CPhysicallyBasedBlendMapTerrainShader* probe = wide ? shader : kept;
        ASSERT_NE(probe, nullptr) << map;
        bindPhysicallyBasedEnvironment(probe, nullptr, nullptr, nullptr);
        applyPhysicallyBasedShaderDefaults(probe);
        EXPECT_EQ(probe->getAmbientSpecularBinding(), ambient->getEntry(0)) << map;
        EXPECT_EQ(probe->getMultiTexture(0), multi) << map;
        m_field->unbindEnvironmentTextures();
        if (!wide) {
            // The kept shader is none of this map's: strip it again; the unbind left nothing stored.
            bindPhysicallyBasedEnvironment(probe, nullptr, nullptr, nullptr);
            applyPhysicallyBasedShaderDefaults(probe);
            EXPECT_EQ(probe->getAmbientSpecularBinding(), nullptr) << map << ": the unbind stores nothing";
            EXPECT_EQ(probe->getMultiTexture(0), nullptr) << map;
        }
        if (wide) {
            EXPECT_EQ(shader->getAmbientSpecularBinding(), nullptr) << map;
            EXPECT_EQ(shader->getMultiTexture(0), nullptr) << map;
            // Without stored defaults a new shader keeps what it has.
            applyPhysicallyBasedShaderDefaults(shader);
            EXPECT_EQ(shader->getAmbientSpecularBinding(), nullptr) << map;
            // Kept past its map for the shader table below.
            kept = shader;
            kept->addRef();
        }
    }

    // A shader of the shader table takes the maps whatever the container's size (the last map
    // loaded has 12 sections), and the unbind takes them off; a shader made while the maps are
    // stored takes them too.
    ASSERT_NE(kept, nullptr);
    AXResourceHandle handle(0, 1);
    handle.setResource(kept);
    ShaderTableEntry entry;
    entry.handle = &handle;
    entry.kind = kShaderKindCollectedA;
    entry.name = "PBT";
    shaderTableEntries().assign(1, entry);
    m_field->bindEnvironmentTextures(nullptr);
    vxgl::CDX11TexContext* ambient = m_field->getEnvironmentSection(AXField::kEnvAmbientSection);
    EXPECT_EQ(kept->getAmbientSpecularBinding(), ambient->getEntry(0));
    bindPhysicallyBasedEnvironment(kept, nullptr, nullptr, nullptr);
    applyPhysicallyBasedShaderDefaults(kept);
    EXPECT_EQ(kept->getAmbientSpecularBinding(), ambient->getEntry(0));
    EXPECT_EQ(kept->getMultiWeights()[0], 1.0f);
    m_field->unbindEnvironmentTextures();
    EXPECT_EQ(kept->getAmbientSpecularBinding(), nullptr);
    shaderTableEntries().clear();
    handle.setResource(nullptr);
    kept->release();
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

// A terrain shader file with two light configurations (state table 0): the first with two point
// lights, the second the same without.
std::vector<uint8_t> fieldLitTerrainShaderFile() {
    shaderfile::ShaderFileDesc desc;
    desc.name = "terrainlit";
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    for (int32_t points : {2, 0}) {
        vxgl::S_LIGHT_CONFIGURATION configuration{};
        configuration.words[1] = 1;
        configuration.words[AXField::kPointLightCountWord] = points;
        configuration.words[6] = 1;
        std::vector<uint8_t> record(sizeof configuration);
        std::memcpy(record.data(), &configuration, sizeof configuration);
        desc.states[0].push_back(record);
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    }
    return shaderfile::writeShaderFile(desc);
}

// The terrain shader keeps its light configuration but for the point lights: it selects the state
// block without them.
TEST_F(FieldTerrainTest, TheTerrainShaderSelectsItsLightConfigurationWithoutPointLights) {
    const std::vector<uint8_t> blendMap = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, false));
    writeMain("tlit", {{AXField::kTerrainSection, blendMap}, {AXField::kTerrainShaderSection, fieldLitTerrainShaderFile()}},
              12);
    ASSERT_TRUE(m_field->load("tlit", nullptr, true));
    auto* shader = dynamic_cast<vxgl::CShader*>(m_field->getTerrainShader());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getSelection(0), 1) << "the block without point lights";
    ASSERT_NE(shader->getLightConfiguration(), nullptr);
    EXPECT_EQ(shader->getLightConfiguration()[AXField::kPointLightCountWord], 0);
    EXPECT_EQ(shader->getLightConfiguration()[1], 1) << "the other words stay";
}

// The pattern projector takes environment section 1 (else the white texture), falls along the
// render manager's directional light 0, draws on the terrain shader first and covers the height
// field's extent (else the default area), with vector (0, 0, 0, 1) and distance 10000. Releasing
// the map takes the pattern off its shaders and lets the white texture go.
TEST_F(FieldTerrainTest, ThePatternProjectorTakesItsTextureLightShadersAndArea) {
    const std::vector<uint8_t> blendMap = terrainfile::writeTerrainFile(terrainfile::gridTerrain(4, 64.0f, false));
    writeFile("Data/x64/" + std::string(AXField::kWhiteTexturePath), fieldTextureFile());
    RenderManager manager;
    m_field->attachToRenderManager(&manager);
    const float* keyLight = reinterpret_cast<const float*>(&manager.getLightSet().getDirectional(0));
    struct Case {
        const char* map;
        bool patternSection;
        bool heightField;
    };
    for (const Case& c : {Case{"ppat", true, true}, Case{"pwhite", false, false}}) {
        std::map<uint32_t, std::vector<uint8_t>> sections = {{AXField::kTerrainSection, blendMap},
                                                             {AXField::kTerrainShaderSection, fieldTerrainShaderFile()}};
        if (c.heightField)
            sections[AXField::kHeightFieldSection] = floorHeightField();
        // A terrain of the blend-map shader's kind sits in a container of 12 sections, whose
        // terrain shader is the framework's blend-map one.
        writeMain(c.map, sections, 12);
        std::map<uint32_t, std::vector<uint8_t>> environment = {{AXField::kEnvAmbientSection, fieldTextureFile()}};
        if (c.patternSection)
            environment[AXField::kEnvPatternSection] = fieldTextureFile();
        std::vector<uint8_t> packed;
        ASSERT_TRUE(fs::buildSceneContainer(environment, 0, packed));
        writeFile("Data/x64/" + environmentContainerPath(c.map), packed);
        ASSERT_TRUE(m_field->load(c.map, nullptr, true)) << c.map;

        const AXFieldPatternMap& pattern = m_field->getPatternMap();
        ASSERT_TRUE(pattern.isEnabled()) << c.map;
        if (c.patternSection) {
            EXPECT_EQ(pattern.getTexture(), m_field->getEnvironmentSection(AXField::kEnvPatternSection));
            EXPECT_EQ(m_field->getWhiteTextureHandle(), nullptr);
        } else {
            ASSERT_NE(m_field->getWhiteTextureHandle(), nullptr);
            EXPECT_EQ(pattern.getTexture(), m_field->getWhiteTextureHandle()->getResource());
            EXPECT_NE(pattern.getTexture(), nullptr);
        }
        EXPECT_EQ(pattern.getLightEntry(), keyLight) << c.map;
        ASSERT_FALSE(pattern.getShaders().empty());
        EXPECT_EQ(pattern.getShaders()[0], m_field->getTerrainShader());
        const float* area = pattern.getProjection();
        if (c.heightField) {
            const vxgl::CHeightField* ground = m_field->getHeightField();
            ASSERT_NE(ground, nullptr);
            EXPECT_EQ(area[0], 0.0f);
            EXPECT_EQ(area[1], 0.0f);
            EXPECT_EQ(area[2], ground->getWidth());
            EXPECT_EQ(area[3], ground->getDepth());
        } else {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(area[i], AXField::kDefaultPatternArea[i]) << i;
        }
        EXPECT_EQ(pattern.getDirection().w(), 1.0f);
        EXPECT_EQ(pattern.getDirection().x(), 0.0f);
        EXPECT_EQ(pattern.getDistance(), AXField::kPatternDistance);
    }
    // A second load did not register the shaders twice; the release lets everything go.
    EXPECT_EQ(m_field->getPatternMap().getShaders().size(), 1u);
    m_field->release();
    EXPECT_FALSE(m_field->getPatternMap().isEnabled());
    EXPECT_TRUE(m_field->getPatternMap().getShaders().empty());
    EXPECT_EQ(m_field->getWhiteTextureHandle(), nullptr);
    m_field->detachFromRenderManager();
}

} // namespace
