// A map's scene load through the stage: the terrain and collision meshes join the collision scene,
// and the placed objects are sorted into the fade lists and the clustered lights' target lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "../data/DataFileTestSupport.h"
#include "FieldCollisionSupport.h"
#include "FieldSceneWriter.h"
#include "HeightFieldImageWriter.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "field/FMFieldCameraData.h"
#include "field/FMDataInformation.h"
#include "field/FMFieldParamFile.h"
#include "field/FMGlobal.h"
#include "field/FMStage.h"
#include "field/fade/FMStageFades.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace {

namespace fs = nerithfieldscene;

// Loads a generated scene container through a stage, with a collision engine of the test's own
// behind it. The engine has to exist before the stage loads, because the terrain becomes a body in
// a collision scene.
class FMStageSceneTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        vxgl::S_COLLISION_ENGINE_SETTINGS settings;
        settings.systemFileDevice.flags = 0;
        m_root = vxgl::createCollisionEngine(&m_heap, 1, &settings, 64, false);
        ASSERT_NE(m_root, nullptr);
    }
    // The stage goes first so that its collision scene does not outlive the engine. The null check
    // matters because TearDown also runs after a failed assertion in SetUp.
    void TearDown() override {
        m_stage.release();
        if (m_root != nullptr)
            m_root->release();
        FileSystemTest::TearDown();
    }

    // Builds one kind of object whose instances all carry the same flags and stand 100 units apart
    // along x, so instance 1 has x = 100. That makes the order inside a list visible later.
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
    // A single cell has four corners, hence the four heights; all zero gives a flat square of 1000
    // by 1000.
    nerithcollision::HeightFieldGrid grid;
    grid.cellsX = 1;
    grid.cellsZ = 1;
    grid.cellSize = 1000.0f;
    grid.heights.assign(4, 0.0f);
    // The number after xCS chooses the light list, and the flags choose the fade lists
    // independently of it. The last kind shows that the number is read whole: 40 must not end up
    // in list 4, which expects only the torch.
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
    // Two lanterns and one each of the other three kinds make five objects.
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
    // Each object is in exactly one distance list, so the sizes add up to five. The lanterns are
    // in a camera list as well, so the two sorts do not exclude each other.
    for (int32_t list = 0; list < FMStageFades::kDistanceFadeLists; ++list)
        EXPECT_EQ(fades.distanceFadeList(list).size(), distance[list]) << "list " << list;

    const size_t lights[] = {2, 0, 0, 0, 1};
    // The object list and the position list of a group are filled together and must stay the same
    // length, since an index means the same object in both.
    for (int32_t k = 0; k < FMStage::kObjectGroups; ++k) {
        EXPECT_EQ(m_stage.getLightObjectList(k).size(), lights[k]) << "list " << k;
        EXPECT_EQ(m_stage.objectGroups[size_t(k)].size(), lights[k]);
    }
    EXPECT_EQ(m_stage.objectGroups[0][1].getX(), 100.0f) << "the second lantern's position";

    // The reference to the fades stays usable because release() empties the stage without
    // destroying it. The lists must be emptied too, or they would point at objects of the released
    // scene.
    m_stage.release();
    for (int32_t k = 0; k < FMStage::kObjectGroups; ++k)
        EXPECT_TRUE(m_stage.getLightObjectList(k).empty());
    EXPECT_TRUE(fades.cameraFadeList(0).empty());
}

// The camera data of the map the stage holds takes the whole parameter file: the camera areas,
// and the other sections into the stage. Another map's camera data reads its camera only.
class FMStageParameterTest : public datatest::DataFileTest {};

TEST_F(FMStageParameterTest, TheLoadedMapsCameraDataAppliesTheWholeFile) {
    constexpr int32_t kMap = 11;
    // The first five characters of the file name give way to the Saves_EN prefix, which puts the
    // file where the loader looks for it.
    writeEncoded("Saves_EN" + FMFieldParamFile::fileName(kMap).substr(5),
                 "<root><camera><area/></camera><hdr threshold='0.5'/></root>");
    FMStage stage;
    ASSERT_TRUE(stage.loadFieldById(kMap));
    // The camera data finds the stage through this global, so it has to be set before any load.
    FMGlobal::setStage(&stage);
    {
        FMFieldCameraData other(kMap + 1);
        EXPECT_FALSE(other.load()) << "no file of its own";
        EXPECT_FLOAT_EQ(stage.hdrThreshold, 0.85f) << "another map leaves the stage alone";
    }
    FMFieldCameraData data(kMap);
    ASSERT_TRUE(data.load());
    EXPECT_TRUE(data.hasAreas());
    EXPECT_FLOAT_EQ(stage.hdrThreshold, 0.5f);
    // The stage is a local object, so the global pointer is taken back before it goes.
    FMGlobal::unsetStage();
    stage.release();
}

} // namespace
