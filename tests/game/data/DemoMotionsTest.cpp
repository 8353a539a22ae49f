// The demo character's motions: the set carries them where motion set 0 lists its files, the idle,
// the walk and the run read as cubic curves (the kind the characters' motion player reads) and pose
// the demo model's skeleton as described (the chest breathes, the head tips, the body sways and
// bobs); the figure is a skinned entry that its palette places.
#include "DemoDataSet.h"
#include "DemoTables.h"

#include "ambrix/field/FieldResources.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/PonytailObject.h"
#include "vxgl/cloth/SkinnedClothObject.h"
#include "vxgl/cloth/VerletClothObject.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ClothModelObject.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/MotionFile.h"
#include "vxgl/model/ModelSkeleton.h"
#include "vxgl/model/PrimitiveSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The graphics device asks for an allocator that any thread may use.
class DeviceHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

struct Heap {
    Heap() : memory(1u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

// The demo figure's skeleton: root, chest, head, the ponytail's two, the two weapons' and the six
// the sash end's skinned cloth drives.
constexpr uint32_t kDemoBoneCount = 13;
constexpr float kDemoChest = 80.0f;

vxgl::CResource* readMotion(const std::vector<uint8_t>& bytes, Heap& heap) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::readMotionFile(stream, &heap.allocator);
}

// The demo figure's model, read onto a graphics device of its own; both go after each test.
class DemoMotionsTest : public testing::Test {
protected:
    void SetUp() override {
        device = vxgl::createGraphicsDevice(nullptr, &deviceHeap);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        modelBytes = demodata::demoCharacterModel(demodata::kCharacterShader);
        vxgl::CByteArrayInputStream modelStream;
        modelStream.setBuffer(modelBytes.data(), 0, modelBytes.size());
        model = vxgl::CModelData::CreateModelData(modelStream, device, &modelHeap.allocator, nullptr);
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override {
        if (model != nullptr)
            model->release();
        if (device != nullptr)
            device->release();
    }
    // Sets a model object up on the figure with its bones at the bind pose and its world matrices
    // made: where each cloth test starts.
    void setUpInBindPose(vxgl::CClothModelObject& object, std::vector<Matrix4>& bones) {
        ASSERT_TRUE(object.setup(nullptr, model, nullptr));
        bones.assign(kDemoBoneCount, Matrix4());
        object.setBoneMatrices(bones.data());
        object.resetBindPose();
        object.updateWorldMatrices(nullptr);
    }
    std::vector<uint8_t> modelBytes;
    Heap modelHeap;
    DeviceHeap deviceHeap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CModelData* model = nullptr;
};

TEST_F(DemoMotionsTest, TheSetCarriesAnIdleAWalkAndARunInMotionSetZero) {
    demodata::DemoDataSet set;
    demodata::writeDemoModels(set);
    std::set<std::string> names;
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        names.insert(entry.input.name);
    EXPECT_EQ(names.count("\\data\\x64\\character\\motion00\\motion00_000.ambrix.gz"), 1u) << "idle, motion 0";
    EXPECT_EQ(names.count("\\data\\x64\\character\\motion00\\motion00_011.ambrix.gz"), 1u) << "walk, motion 11";
    EXPECT_EQ(names.count("\\data\\x64\\character\\motion00\\motion00_021.ambrix.gz"), 1u)
        << "run, motion 21: the player's motion at full stick, which the keys give";
}

TEST_F(DemoMotionsTest, TheIdlePosesTheDemoCharactersSkeleton) {
    vxgl::CModelObject object;
    object.setup(nullptr, model, nullptr);
    ASSERT_EQ(object.getBoneCount(), kDemoBoneCount);
    std::vector<Matrix4> bones(kDemoBoneCount);
    object.setBoneMatrices(bones.data());

    Heap heap;
    vxgl::CResource* idleResource = readMotion(demodata::demoIdleMotion(), heap);
    auto* idle = dynamic_cast<vxgl::CMotionData*>(idleResource);
    ASSERT_NE(idle, nullptr) << "the idle is a motion of cubic curves";
    EXPECT_TRUE(object.canApplyMotion(0, *idle));
    EXPECT_FLOAT_EQ(idle->getLength(), 0.5f - 1.1920929e-05f);
    object.resetBindPose();
    object.applyMotion(*idle, 0, 0.25f);
    object.updateWorldMatrices(nullptr);
    EXPECT_NEAR(bones[1].at(3, 1), 82.0f, 1e-3f) << "the chest at the top of its breath";
    EXPECT_NEAR(std::asin(bones[2].at(1, 2)), 0.05f, 1e-4f) << "the head tipped about x";
    EXPECT_NEAR(bones[2].at(3, 1), 150.0f, 1e-3f);
    object.resetBindPose();
    object.applyMotion(*idle, 0, 0.0f);
    object.updateWorldMatrices(nullptr);
    EXPECT_NEAR(bones[1].at(3, 1), 80.0f, 1e-3f) << "the breath starts at the bind height";

    idleResource->release();
    object.releaseModelData();
}

// The walk and the run are motions of cubic curves: the characters' motion player takes no motion
// data from a motion of packed keys, and the figure walked in its bind pose. Each sways the body
// about y to each side at a quarter and three quarters of its cycle, upright again at the half and
// the end, bobs the body (the chest riding on it, the head keeping its height over the chest), and
// turns the chest against the sway; the turned bones keep their lengths.
TEST_F(DemoMotionsTest, TheWalkAndTheRunSwayAndBobTheFigure) {
    vxgl::CModelObject object;
    object.setup(nullptr, model, nullptr);
    std::vector<Matrix4> bones(kDemoBoneCount);
    object.setBoneMatrices(bones.data());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        float cycle, sway, bob;
        int bobs;
    } strides[] = {
        {"walk", demodata::demoWalkMotion(), demodata::kDemoWalkSeconds, demodata::kDemoWalkSway,
         demodata::kDemoWalkBob, 1},
        {"run", demodata::demoRunMotion(), demodata::kDemoRunSeconds, demodata::kDemoRunSway,
         demodata::kDemoRunBob, 2},
    };
    for (const auto& stride : strides) {
        SCOPED_TRACE(stride.name);
        Heap heap;
        vxgl::CResource* resource = readMotion(stride.bytes, heap);
        ASSERT_NE(resource, nullptr);
        auto* motion = dynamic_cast<vxgl::CMotionData*>(resource);
        ASSERT_NE(motion, nullptr) << "a motion of cubic curves";
        EXPECT_TRUE(object.canApplyMotion(0, *motion));
        EXPECT_NEAR(motion->getLength(), stride.cycle, 1e-4f);
        const auto poseAt = [&](float share) {
            object.resetBindPose();
            object.applyMotion(*motion, 0, stride.cycle * share);
            object.updateWorldMatrices(nullptr);
        };
        // The turn about y of a bone, signed: its x axis's z against its x.
        const auto yaw = [&](int bone) { return std::atan2(-bones[size_t(bone)].at(0, 2), bones[size_t(bone)].at(0, 0)); };
        poseAt(0.0f);
        EXPECT_NEAR(yaw(0), 0.0f, 1e-4f) << "upright at the start";
        EXPECT_NEAR(bones[0].at(3, 1), 0.0f, 1e-3f);
        poseAt(0.25f);
        EXPECT_NEAR(std::fabs(yaw(0)), stride.sway, 2e-3f) << "swayed to one side";
        const float firstSide = yaw(0);
        EXPECT_LT(std::fabs(yaw(1)), std::fabs(yaw(0)) - 0.05f) << "the chest turns against the sway";
        for (int bone = 0; bone < 3; ++bone)
            EXPECT_NEAR(std::hypot(bones[size_t(bone)].at(0, 0), bones[size_t(bone)].at(0, 2)), 1.0f, 1e-3f)
                << "bone " << bone << " keeps its length";
        poseAt(0.5f);
        EXPECT_NEAR(yaw(0), 0.0f, 1e-3f) << "upright half way";
        poseAt(0.75f);
        EXPECT_NEAR(yaw(0), -firstSide, 2e-3f) << "swayed to the other side";
        poseAt(0.5f / float(stride.bobs));
        EXPECT_NEAR(bones[0].at(3, 1), stride.bob, 1e-2f) << "the body at the top of its bob";
        EXPECT_NEAR(bones[1].at(3, 1), kDemoChest + stride.bob, 1e-2f) << "the chest rides on the body";
        EXPECT_NEAR(bones[2].at(3, 1) - bones[1].at(3, 1), 70.0f, 1e-2f) << "the head keeps its height";
        poseAt(1.0f / float(stride.bobs));
        EXPECT_NEAR(bones[0].at(3, 1), 0.0f, 1e-2f) << "down again after each step";
        resource->release();
    }
    object.releaseModelData();
}

// The item box's motion 0 opens the chest: the lid turns back on its hinge along the body's back
// edge until it stands open, then holds; at the start it lies shut. The body stays on the root.
// It is a motion of cubic curves, the kind the characters' motion player reads (a motion of
// packed keys gives that player no motion data, and the lid stayed shut in the game).
TEST_F(DemoMotionsTest, TheDemoChestsOpeningTurnsItsLidUpOnTheHinge) {
    const std::vector<uint8_t> chestBytes = demodata::demoItemBoxModel();
    vxgl::CByteArrayInputStream modelStream;
    modelStream.setBuffer(chestBytes.data(), 0, chestBytes.size());
    vxgl::CModelData* chest = vxgl::CModelData::CreateModelData(modelStream, device, &modelHeap.allocator, nullptr);
    ASSERT_NE(chest, nullptr);
    vxgl::CModelObject object;
    object.setup(nullptr, chest, nullptr);
    ASSERT_EQ(object.getBoneCount(), 2u) << "the root and the lid's hinge";
    std::vector<Matrix4> bones(2);
    object.setBoneMatrices(bones.data());
    Heap heap;
    vxgl::CResource* resource = readMotion(demodata::demoItemBoxOpenMotion(), heap);
    auto* open = dynamic_cast<vxgl::CMotionData*>(resource);
    ASSERT_NE(open, nullptr) << "a motion of cubic curves";
    ASSERT_TRUE(object.canApplyMotion(0, *open));
    const float length = open->getLength();
    EXPECT_NEAR(length, demodata::kDemoItemBoxOpenSeconds, 1e-3f);
    // Where the lid's front top edge (model space, in front of the hinge) goes with bone 1.
    const Vector3 hinge(0.0f, 32.0f, demodata::kDemoItemBoxHingeDepth);
    const auto frontEdgeAt = [&](float time) {
        object.resetBindPose();
        object.applyMotion(*open, 0, time);
        object.updateWorldMatrices(nullptr);
        const float local[3] = {0.0f, 44.0f - hinge.getY(), -24.0f - hinge.getZ()};
        float out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = local[0] * bones[1].at(0, c) + local[1] * bones[1].at(1, c) + local[2] * bones[1].at(2, c) +
                     bones[1].at(3, c);
        return Vector3(out[0], out[1], out[2]);
    };
    const Vector3 shut = frontEdgeAt(0.0f);
    EXPECT_NEAR(shut.getY(), 44.0f, 0.1f) << "shut at the start";
    EXPECT_NEAR(shut.getZ(), -24.0f, 0.1f);
    const Vector3 halfway = frontEdgeAt(length * 0.5f);
    EXPECT_GT(halfway.getY(), 50.0f) << "half open: the lid's front edge is lifted";
    EXPECT_LT(halfway.getZ(), hinge.getZ());
    const Vector3 opened = frontEdgeAt(length);
    EXPECT_GT(opened.getY(), 70.0f) << "the lid stands up";
    EXPECT_GT(opened.getZ(), hinge.getZ()) << "past upright, leaning back";
    // The front edge stays at the lid's depth from the hinge: the turn neither scales nor shears.
    const float reach = std::hypot(44.0f - hinge.getY(), -24.0f - hinge.getZ());
    EXPECT_NEAR(std::hypot(opened.getY() - hinge.getY(), opened.getZ() - hinge.getZ()), reach, 0.5f);
    EXPECT_NEAR(std::hypot(halfway.getY() - hinge.getY(), halfway.getZ() - hinge.getZ()), reach, 0.5f);
    EXPECT_NEAR(bones[1].at(3, 1), 32.0f, 1e-3f) << "the hinge keeps its place";
    EXPECT_NEAR(bones[1].at(3, 2), hinge.getZ(), 1e-3f);
    EXPECT_NEAR(bones[0].at(3, 1), 0.0f, 1e-3f) << "the body stays";
    resource->release();
    object.releaseModelData();
    chest->release();
}

// The figure draws as a skinned entry (mesh kind 1): only those take the model object's palette,
// which places the figure where its character stands; a plain entry draws in model space, at the
// world's origin whatever the character's position.
TEST_F(DemoMotionsTest, TheDemoCharacterIsASkinnedEntryPlacedByItsPalette) {
    const vxgl::S_MODEL_MESH_GROUP_TABLE* groups = model->getMeshGroups();
    ASSERT_NE(groups, nullptr);
    for (uint32_t g = 0; g < groups->count; ++g)
        for (uint32_t e = 0; e < groups->groups()[g]->entryCount(); ++e)
            EXPECT_EQ(groups->groups()[g]->entries()[e]->meshKind, 1u) << "group " << g << " entry " << e;
    const vxgl::S_MODEL_GROUP* group = model->getGroup(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->nodeCount, kDemoBoneCount);
    EXPECT_EQ(group->paletteEntryCount, 11u)
        << "the body's three, one for each weapon and the sash end's six; none on the ponytail";
}

// Each body part follows its own bone: at the top of the idle's breath the legs stay where they
// rest, the trunk and arms rise with the chest and the head tips about its bone. The body's
// vertices are read from its buffer and skinned through the palette the model object builds.
TEST_F(DemoMotionsTest, EachBodyPartFollowsItsOwnBone) {
    vxgl::CModelObject object;
    object.setup(nullptr, model, nullptr);
    std::vector<Matrix4> bones(kDemoBoneCount);
    object.setBoneMatrices(bones.data());
    Heap heap;
    vxgl::CResource* idleResource = readMotion(demodata::demoIdleMotion(), heap);
    auto* idle = dynamic_cast<vxgl::CMotionData*>(idleResource);
    ASSERT_NE(idle, nullptr);
    object.resetBindPose();
    object.applyMotion(*idle, 0, 0.25f);
    object.updateWorldMatrices(nullptr);
    std::vector<float> palette(64 * 12);
    object.palette = reinterpret_cast<uint8_t*>(palette.data());
    object.paletteBytes = uint32_t(palette.size() * sizeof(float));
    object.drawGroup = 0;
    object.buildSkinningMatrices();

    const vxgl::S_MODEL_VERTEX_BUFFER* body = model->getVertexBufferEntry(0);
    ASSERT_NE(body, nullptr);
    void* memory = nullptr;
    body->buffer->lock(&memory, vxgl::GPU_LOCK_READ);
    ASSERT_NE(memory, nullptr);
    const uint32_t count = uint32_t(body->buffer->getSize() / body->stride);
    // Rest heights of the parts' corners: legs 0 and 80, trunk 78 and 140, arms 86 and 138,
    // head 141 and 170.
    int seen[3] = {};
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* v = static_cast<const uint8_t*>(memory) + k * body->stride;
        float p[3];
        std::memcpy(p, v, sizeof p);
        const uint8_t index = v[32];
        ASSERT_EQ(v[36], 255) << "vertex " << k << " on one bone";
        ASSERT_LT(index, 3);
        const float* columns = palette.data() + size_t(index) * 12;
        float q[3];
        for (int axis = 0; axis < 3; ++axis)
            q[axis] = p[0] * columns[axis * 4] + p[1] * columns[axis * 4 + 1] + p[2] * columns[axis * 4 + 2] +
                      columns[axis * 4 + 3];
        const int part = p[1] >= 141.0f ? 2 : (p[1] == 0.0f || p[1] == 80.0f) ? 0 : 1;
        ++seen[part];
        EXPECT_EQ(index, part) << "vertex " << k << " at height " << p[1];
        const float rise = part == 1 ? 2.0f : 0.0f;
        EXPECT_NEAR(q[0], p[0], 1e-3f) << "vertex " << k;
        if (part == 2) {
            // Tipped by 0.05 about x through the head bone at 150.
            const float y = p[1] - 150.0f, z = p[2];
            EXPECT_NEAR(std::hypot(q[1] - 150.0f, q[2]), std::hypot(y, z), 1e-3f) << "vertex " << k;
            EXPECT_NEAR(std::fabs(std::atan2(q[2], q[1] - 150.0f) - std::atan2(z, y)), 0.05f, 1e-3f)
                << "vertex " << k;
        } else {
            EXPECT_NEAR(q[1], p[1] + rise, 1e-3f) << "vertex " << k;
            EXPECT_NEAR(q[2], p[2], 1e-3f) << "vertex " << k;
        }
    }
    body->buffer->unlock();
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    object.palette = nullptr;
    idleResource->release();
    object.releaseModelData();
}

// The demo motion sets name the chest height the motions were keyed for as their skeleton base (the
// item box's set the height of the chest's hinge):
// the motion player scales the chest's height by the model's chest height over it, so any other
// value lifts or sinks the figure's trunk away from its legs.
TEST_F(DemoMotionsTest, TheMotionSetsSkeletonBaseIsTheFiguresChestHeight) {
    vxgl::CModelObject object;
    object.setup(nullptr, model, nullptr);
    const float chest = object.getBoneHeight(1);
    EXPECT_FLOAT_EQ(chest, 80.0f);
    demodata::DemoDataSet set;
    demodata::writeCharaTables(set);
    int sets = 0;
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        const std::string& name = entry.input.name;
        if (name.size() < 18 || name.compare(name.size() - 18, 18, "charamotionset.xml") != 0)
            continue;
        const std::string text(entry.input.data.begin(), entry.input.data.end());
        int setInFile = 0;
        for (size_t at = text.find("SkeletonBase=\""); at != std::string::npos;
             at = text.find("SkeletonBase=\"", at + 1)) {
            // The item box's set is keyed on the chest's own skeleton, whose bone 1 is its lid's hinge.
            const float base =
                setInFile == demodata::kDemoItemBoxMotionSet ? demodata::kDemoItemBoxHingeHeight : chest;
            EXPECT_FLOAT_EQ(std::strtof(text.c_str() + at + 14, nullptr), base) << "motion set " << setInFile;
            ++setInFile;
            ++sets;
        }
    }
    EXPECT_GT(sets, 0);
    object.releaseModelData();
}

// The weapons are nodes the model set's object-id table names: each name gives a node id whose
// bone is the weapon's, and hiding that bone leaves out its weapon's submesh and nothing else.
TEST_F(DemoMotionsTest, TheWeaponNodesAreNamedAndHidingOneLeavesOutOnlyItsSubmesh) {
    const std::vector<uint8_t> nameBytes = demodata::demoCharacterNodeNames();
    vxgl::CByteArrayInputStream nameStream;
    nameStream.setBuffer(nameBytes.data(), 0, nameBytes.size());
    ambrix::AXResourceOid* names = ambrix::createResourceOid(&nameStream, &modelHeap.allocator);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->ids.size(), 2u);
    const vxgl::S_MODEL_SKELETON* skeleton = model->getSkeleton(0);
    ASSERT_NE(skeleton, nullptr);
    const int32_t sword = skeleton->getNodeBone(names->ids.at(demodata::kDemoSwordNode));
    const int32_t staff = skeleton->getNodeBone(names->ids.at(demodata::kDemoStaffNode));
    EXPECT_EQ(sword, 5);
    EXPECT_EQ(staff, 6);

    vxgl::CModelObject object;
    object.setup(nullptr, model, nullptr);
    const vxgl::S_MODEL_SUBMESH_TABLE* submeshes = model->getSubmeshes();
    ASSERT_NE(submeshes, nullptr);
    ASSERT_EQ(submeshes->count, 11u) << "body, cape, sword, staff, ribbon and the sash end's six plates";
    const auto hidden = [&] {
        std::vector<bool> out;
        for (uint32_t k = 0; k < submeshes->count; ++k)
            out.push_back(vxgl::isSubmeshHidden(&object, *model, *submeshes->submeshes()[k]));
        return out;
    };
    // Submesh k hidden for the k in the list.
    const auto only = [&](std::initializer_list<uint32_t> ks) {
        std::vector<bool> out(submeshes->count, false);
        for (uint32_t k : ks)
            out[k] = true;
        return out;
    };
    EXPECT_EQ(hidden(), only({}));
    object.setNodeHidden(sword, true);
    EXPECT_EQ(hidden(), only({2}));
    object.setNodeHidden(staff, true);
    object.setNodeHidden(sword, false);
    EXPECT_EQ(hidden(), only({3}));
    object.setNodeHidden(0, true);
    EXPECT_EQ(hidden(), std::vector<bool>(submeshes->count, true))
        << "the weapons' and the sash end's bones hang from the root";

    names->release();
    object.releaseModelData();
}

// The cape is a cloth sheet the model object's set accepts (its neighbour and pin records are
// indices and skinning, not floats): the top row pinned where it rests on the root bone, the two
// rows below simulated at sixty sub-steps a second and kept at their rest lengths.
TEST_F(DemoMotionsTest, TheDemoCapeIsAClothSheetThatHangsAndSteps) {
    const int64_t blocksOfTheData = modelHeap.allocator.getUsedBlockCount();
    {
        vxgl::CClothModelObject object;
        std::vector<Matrix4> bones;
        ASSERT_NO_FATAL_FAILURE(setUpInBindPose(object, bones));
        vxgl::ClothObjectSet* set = object.getClothObjectSet();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->getCount(vxgl::kClothKindCloth), 1u);
        auto* cape = dynamic_cast<vxgl::CClothObject*>(set->getObject(vxgl::kClothKindCloth, 0));
        ASSERT_NE(cape, nullptr) << "the cape's record was refused";
        EXPECT_EQ(cape->pointCount(), 6u);
        EXPECT_EQ(cape->getPinnedCount(), 2u);
        EXPECT_EQ(cape->getVerticalChainCount(), 2u);
        EXPECT_EQ(cape->getHorizontalChainCount(), 2u);
        EXPECT_FLOAT_EQ(cape->getSubstepRate(), 60.0f);
        EXPECT_EQ(cape->getBendSpringCount(), 2u) << "one down each column's middle point";
        EXPECT_EQ(cape->getShearSpringCount(), 1u) << "the upper free cell";
        EXPECT_EQ(cape->getPinSpringCount(), 2u) << "each pinned point holds the segment below it";

        const uint64_t before = cape->getSubstepCount();
        for (int frame = 0; frame < 30; ++frame)
            set->stepAll(1.0f / 30.0f);
        EXPECT_GE(cape->getSubstepCount() - before, 60u) << "two sub-steps a frame, the pre-roll's besides";
        const Vector4* p = cape->getPositions();
        for (uint32_t i = 0; i < 2; ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(p[i][axis], cape->getRestPosition(i)[axis], 1e-3f) << "pinned point " << i;
        for (uint32_t i = 2; i < 6; ++i) {
            const vxgl::S_CLOTH_NEIGHBOR& up = cape->getNeighbor(i - 2);
            const float dx = p[i][0] - p[i - 2][0], dy = p[i][1] - p[i - 2][1], dz = p[i][2] - p[i - 2][2];
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), up.restDown, 0.1f * up.restDown) << "point " << i;
            EXPECT_LT(p[i][1], p[i - 2][1]) << "point " << i << " hangs below the one above";
        }

        // The sheet's points become the cape mesh's vertices, in the object's own copy of the
        // cape's buffer: the model data keeps the rest shape, the body's buffer stays shared.
        const auto positionsOf = [](const vxgl::S_MODEL_VERTEX_BUFFER* buffer, uint32_t count) {
            std::vector<Vector4> out;
            void* memory = nullptr;
            buffer->buffer->lock(&memory, vxgl::GPU_LOCK_READ);
            if (memory == nullptr)
                return out;
            for (uint32_t k = 0; k < count; ++k) {
                float xyz[3];
                std::memcpy(xyz, static_cast<const uint8_t*>(memory) + k * buffer->stride, sizeof xyz);
                out.emplace_back(xyz[0], xyz[1], xyz[2], 1.0f);
            }
            buffer->buffer->unlock();
            return out;
        };
        EXPECT_EQ(object.writeClothMeshes(), 2u) << "the cape and the ribbon";
        const vxgl::S_MODEL_VERTEX_BUFFER* drawn = object.getDrawnVertexBuffer(1);
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(drawn->buffer, model->getVertexBufferEntry(1)->buffer) << "a copy of its own";
        EXPECT_EQ(object.getDrawnVertexBuffer(0)->buffer, model->getVertexBufferEntry(0)->buffer);
        const std::vector<Vector4> sheet = positionsOf(drawn, 6);
        const std::vector<Vector4> rest = positionsOf(model->getVertexBufferEntry(1), 6);
        ASSERT_EQ(sheet.size(), 6u);
        ASSERT_EQ(rest.size(), 6u);
        for (uint32_t i = 0; i < 6; ++i)
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(sheet[i][axis], cape->getOutputPositions()[i][axis], 1e-4f) << i << axis;
                EXPECT_NEAR(rest[i][axis], cape->getRestPosition(i)[axis], 1e-4f) << i << axis;
            }
        float moved = 0.0f;
        for (uint32_t i = 2; i < 6; ++i)
            for (int axis = 0; axis < 3; ++axis)
                moved = std::max(moved, std::fabs(sheet[i][axis] - rest[i][axis]));
        EXPECT_GT(moved, 0.1f) << "the free rows have left their rest shape";
        EXPECT_GT(modelHeap.allocator.getUsedBlockCount(), blocksOfTheData) << "the copy's table";
    }
    // The copy goes with the object: nothing of it outlives the object in the data's heap.
    EXPECT_EQ(modelHeap.allocator.getUsedBlockCount(), blocksOfTheData);
}

// A player turning about on the field (half a turn in 16 frames, 0.2 rad a frame, walking on at
// 4 m/s) swings the cape out; it never flies up over the shoulders, a third of a second after the
// turn it hangs behind the back again without swinging through the body, and as the walk goes on
// it trails a little behind: no flat sheet standing out from the back.
TEST_F(DemoMotionsTest, TheDemoCapeFallsBackSoonAfterAQuickTurn) {
    vxgl::CClothModelObject object;
    std::vector<Matrix4> bones;
    ASSERT_NO_FATAL_FAILURE(setUpInBindPose(object, bones));
    vxgl::ClothObjectSet* set = object.getClothObjectSet();
    ASSERT_NE(set, nullptr);
    auto* cape = dynamic_cast<vxgl::CClothObject*>(set->getObject(vxgl::kClothKindCloth, 0));
    ASSERT_NE(cape, nullptr);
    constexpr float kDt = 1.0f / 60.0f, kTurnStep = 0.2f, kWalkStep = 400.0f * kDt;
    float heading = 0.0f;
    Vector3 place(0.0f, 0.0f, 0.0f);
    const auto frame = [&](bool walking) {
        if (walking)
            place = place + Vector3(std::sin(heading), 0.0f, std::cos(heading)) * kWalkStep;
        Matrix4 turn, world;
        Matrix4::rotationAxis(&turn, Vector3(0.0f, 1.0f, 0.0f), heading);
        Matrix4::translate(&world, turn, place);
        object.resetBindPose();
        object.updateWorldMatrices(&world);
        set->stepAll(kDt);
    };
    // In the root's frame (the figure faces +z, the cape hangs behind it): how far below the
    // pinned row the lowest row hangs, as a share of the cape's length (1 straight down, below 0
    // above the shoulders), and how far behind the back it is.
    const float length = cape->getNeighbor(0).restDown + cape->getNeighbor(2).restDown;
    const auto drop = [&] {
        const Vector4* p = cape->getPositions();
        return (p[0][1] - p[4][1] + p[1][1] - p[5][1]) / (2.0f * length);
    };
    const auto depth = [&] { return (cape->getPositions()[4][2] + cape->getPositions()[5][2]) / 2.0f; };
    const float restDepth = (cape->getRestPosition(4)[2] + cape->getRestPosition(5)[2]) / 2.0f;
    for (int i = 0; i < 60; ++i)
        frame(false);
    EXPECT_GT(drop(), 0.95f) << "at rest";
    float lowest = 1.0f, lowestAfter = 1.0f, foremost = -1e9f;
    for (int i = 0; i < 16 + 150; ++i) {
        const bool turning = i < 16;
        if (turning)
            heading += kTurnStep;
        frame(true);
        lowest = std::min(lowest, drop());
        if (i >= 16 + 20) {
            lowestAfter = std::min(lowestAfter, drop());
            foremost = std::max(foremost, depth());
        }
    }
    EXPECT_GT(lowest, 0.2f) << "the cape flew up over the shoulders";
    EXPECT_GT(lowestAfter, 0.8f) << "from a third of a second after the turn on";
    EXPECT_LT(foremost, restDepth + 2.0f) << "swinging forward through the body";
    EXPECT_GT(drop(), 0.85f) << "walking on, the cape trails behind, it does not stand out";
    EXPECT_LT(depth(), restDepth) << "walking on, the air pushes it back";
}

// The ribbon is a Verlet cloth (cloth number 10000) the set accepts: its top row pinned where it
// rests on the root bone, the rows below falling and held near their rest lengths, one step a
// frame at sixty a second; its points become the vertices of the ribbon's mesh (buffer 3).
TEST_F(DemoMotionsTest, TheDemoRibbonIsAVerletClothThatHangsAndIsDrawn) {
    {
        vxgl::CClothModelObject object;
        std::vector<Matrix4> bones;
        ASSERT_NO_FATAL_FAILURE(setUpInBindPose(object, bones));
        vxgl::ClothObjectSet* set = object.getClothObjectSet();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->getCount(vxgl::kClothKindVerletCloth), 1u);
        auto* ribbon = dynamic_cast<vxgl::CVerletClothObject*>(set->getObject(vxgl::kClothKindVerletCloth, 0));
        ASSERT_NE(ribbon, nullptr) << "the ribbon's record was refused";
        EXPECT_EQ(ribbon->pointCount(), 6u);
        EXPECT_EQ(ribbon->getPinnedCount(), 2u);
        EXPECT_FLOAT_EQ(ribbon->getParams().stepRate, 60.0f);
        EXPECT_EQ(ribbon->getParams().iterations, 3u);

        const uint64_t before = ribbon->getStepCount();
        for (int frame = 0; frame < 60; ++frame)
            set->stepAll(1.0f / 60.0f);
        EXPECT_GE(ribbon->getStepCount() - before, 59u) << "one step a frame at the step rate";
        const Vector4* p = ribbon->getPositions();
        for (uint32_t i = 0; i < 2; ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(p[i][axis], ribbon->getRestPosition(i)[axis], 1e-3f) << "pinned point " << i;
        for (uint32_t i = 2; i < 6; ++i) {
            const vxgl::S_CLOTH_NEIGHBOR& up = ribbon->getNeighbor(i - 2);
            const float dx = p[i][0] - p[i - 2][0], dy = p[i][1] - p[i - 2][1], dz = p[i][2] - p[i - 2][2];
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), up.restDown, 0.1f * up.restDown) << "point " << i;
            EXPECT_LT(p[i][1], p[i - 2][1]) << "point " << i << " hangs below the one above";
        }

        EXPECT_EQ(object.writeClothMeshes(), 2u) << "the cape and the ribbon";
        const vxgl::S_MODEL_VERTEX_BUFFER* drawn = object.getDrawnVertexBuffer(3);
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(drawn->buffer, model->getVertexBufferEntry(3)->buffer) << "a copy of its own";
        void* memory = nullptr;
        drawn->buffer->lock(&memory, vxgl::GPU_LOCK_READ);
        ASSERT_NE(memory, nullptr);
        for (uint32_t k = 0; k < 6; ++k) {
            float xyz[3];
            std::memcpy(xyz, static_cast<const uint8_t*>(memory) + k * drawn->stride, sizeof xyz);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(xyz[axis], ribbon->getOutputPositions()[k][axis], 1e-4f) << k << axis;
        }
        drawn->buffer->unlock();
    }
}

// Characters of one model step on several workers at once, and each makes its own copy of the
// cape's buffer at its first write: the copies come from the data's shared buffers, whose lock
// state one copy at a time may hold. Every object ends with a copy of its own, and none outlives it.
TEST_F(DemoMotionsTest, ObjectsOfOneModelMakeTheirCapeCopiesOnSeveralThreadsAtOnce) {
    const int64_t blocksOfTheData = modelHeap.allocator.getUsedBlockCount();
    constexpr int kObjects = 8;
    for (int round = 0; round < 25; ++round) {
        std::vector<std::unique_ptr<vxgl::CClothModelObject>> objects;
        std::vector<std::vector<Matrix4>> bones(kObjects, std::vector<Matrix4>(kDemoBoneCount));
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(std::make_unique<vxgl::CClothModelObject>());
            ASSERT_TRUE(objects.back()->setup(nullptr, model, nullptr));
            objects.back()->setBoneMatrices(bones[size_t(i)].data());
            objects.back()->resetBindPose();
            objects.back()->updateWorldMatrices(nullptr);
        }
        std::vector<uint32_t> written(kObjects, 0);
        std::vector<std::thread> workers;
        for (int i = 0; i < kObjects; ++i)
            workers.emplace_back([&, i] { written[size_t(i)] = objects[size_t(i)]->writeClothMeshes(); });
        for (std::thread& worker : workers)
            worker.join();
        std::set<const void*> copies;
        for (int i = 0; i < kObjects; ++i) {
            EXPECT_EQ(written[size_t(i)], 2u) << "round " << round << " object " << i;
            const vxgl::S_MODEL_VERTEX_BUFFER* drawn = objects[size_t(i)]->getDrawnVertexBuffer(1);
            ASSERT_NE(drawn, nullptr);
            EXPECT_NE(drawn->buffer, model->getVertexBufferEntry(1)->buffer);
            copies.insert(drawn->buffer);
        }
        EXPECT_EQ(copies.size(), size_t(kObjects)) << "round " << round;
        EXPECT_FALSE(model->getVertexBufferEntry(1)->buffer->isLocked()) << "round " << round;
    }
    EXPECT_EQ(modelHeap.allocator.getUsedBlockCount(), blocksOfTheData);
}

// The ponytail: two segments under the head bone that stick out straight behind the head at rest.
// The set makes a ponytail of the record (not refused); its steps run at sixty sub-steps a second,
// let the chain fall under gravity and write its bones into the model object's bone matrices.
TEST_F(DemoMotionsTest, TheDemoPonytailHangsFromTheHeadAndWritesItsBones) {
    {
        vxgl::CClothModelObject object;
        std::vector<Matrix4> bones;
        ASSERT_NO_FATAL_FAILURE(setUpInBindPose(object, bones));
        const float restTipY = bones[4].at(3, 1);
        EXPECT_NEAR(bones[3].at(3, 1), 165.0f, 1e-3f) << "15 above the head";
        EXPECT_NEAR(restTipY, 165.0f, 1e-3f) << "level with its root at rest";
        EXPECT_NEAR(bones[4].at(3, 2), -24.0f, 1e-3f) << "one segment further behind";

        vxgl::ClothObjectSet* set = object.getClothObjectSet();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->getCount(vxgl::kClothKindPonytail), 1u);
        auto* tail = dynamic_cast<vxgl::CPonytailObject*>(set->getObject(vxgl::kClothKindPonytail, 0));
        ASSERT_NE(tail, nullptr) << "the ponytail's record was refused";
        EXPECT_EQ(tail->getJointCount(), 2u);
        EXPECT_FLOAT_EQ(tail->getStepRate(), 60.0f);

        const uint64_t before = tail->getSubstepCount();
        for (int frame = 0; frame < 30; ++frame)
            set->stepAll(1.0f / 30.0f);
        EXPECT_GE(tail->getSubstepCount() - before, 60u) << "two sub-steps a frame, the pre-roll's besides";
        // In the head's frame: the chain's root stays on the back of the head, its end has fallen
        // well below it, each segment near its rest length.
        const vxgl::PonytailJoint* joints = tail->getJoints();
        const Vector4 root = joints[0].frame.row(3), knee = joints[1].frame.row(3), end = tail->getChainEnd();
        EXPECT_NEAR(root.y(), 15.0f, 1e-3f) << "the first segment's root stays where the skeleton puts it";
        EXPECT_NEAR(root.z(), -9.0f, 1e-3f);
        EXPECT_LT(end.y(), root.y() - 20.0f) << "the chain hangs";
        const auto length = [](const Vector4& a, const Vector4& b) {
            const float dx = a.x() - b.x(), dy = a.y() - b.y(), dz = a.z() - b.z();
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        EXPECT_NEAR(length(root, knee), 15.0f, 0.9f);
        EXPECT_NEAR(length(knee, end), 15.0f, 0.9f);
        // The step wrote the segments' bones: the second bone stands at the first segment's tip.
        EXPECT_LT(bones[4].at(3, 1), restTipY - 10.0f) << "the drawn bone followed the chain";
    }
}

// The sash end is a skinned cloth the set accepts: its top row pinned and skinned to its own bones
// (where the skeleton puts them), the two rows below trailing back at rest and swinging down
// under gravity, held near their rest lengths; every particle's frame is written into the bone it
// drives, which the sash end's plates take as they stand, so the drawn sheet moves with the cloth.
TEST_F(DemoMotionsTest, TheDemoSashEndIsASkinnedClothThatSwingsAndDrivesItsBones) {
    vxgl::CClothModelObject object;
    ASSERT_TRUE(object.setup(nullptr, model, nullptr));
    std::vector<Matrix4> bones(kDemoBoneCount);
    object.setBoneMatrices(bones.data());
    object.resetBindPose();
    object.updateWorldMatrices(nullptr);
    const std::vector<Matrix4> bind = bones;
    vxgl::ClothObjectSet* set = object.getClothObjectSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getCount(vxgl::kClothKindSkinned), 1u);
    auto* sash = dynamic_cast<vxgl::CSkinnedClothObject*>(set->getObject(vxgl::kClothKindSkinned, 0));
    ASSERT_NE(sash, nullptr) << "the sash end's record was refused";
    ASSERT_EQ(sash->getParticleCount(), 6u);
    ASSERT_EQ(sash->getDrivenBoneCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(sash->getDrivenBone(i), int32_t(7 + i)) << "particle " << i;
    EXPECT_FLOAT_EQ(sash->getParams().stepRate, 60.0f);

    const uint64_t before = sash->getSubStepCount();
    for (int frame = 0; frame < 60; ++frame)
        set->stepAll(1.0f / 60.0f);
    EXPECT_GE(sash->getSubStepCount() - before, 59u) << "one step a frame at the step rate";
    const Vector4* p = sash->getPositions();
    const auto distance = [](const Vector4& a, const Vector4& b) {
        const float dx = a.x() - b.x(), dy = a.y() - b.y(), dz = a.z() - b.z();
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_LT(distance(p[i], bind[7 + i].row(3)), 1e-3f) << "the top row stays on its bones, particle " << i;
    for (uint32_t i = 2; i < 6; ++i) {
        EXPECT_NEAR(distance(p[i], p[i - 2]), 18.44f, 0.1f * 18.44f) << "particle " << i << " near its rest length";
        EXPECT_LT(p[i][1], p[i - 2][1]) << "particle " << i << " hangs below the one above";
        EXPECT_GT(p[i][2], bind[7 + i].at(3, 2) + 1.0f) << "particle " << i << " swung down from its trailing rest";
    }
    // The root bone stands at the origin unturned: each driven bone's translation is its particle.
    for (uint32_t i = 0; i < 6; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(bones[7 + i].at(3, axis), p[i][axis], 1e-3f) << "bone " << 7 + i << " axis " << axis;
    // The bones took the particles' frames: x along the sheet to the row below, the sheet's
    // normal as y facing back (away from the legs), z across. At rest the skeleton turns the bones
    // the same way (the frames the mesh's plates are laid out in).
    const auto expectFrame = [&](const std::vector<Matrix4>& m, uint32_t i, const char* what) {
        const Vector4 o = m[7 + i].row(3), below = m[9 + i].row(3), next = m[8 + i].row(3);
        const float along = distance(below, o), across = distance(next, o);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m[7 + i].at(0, axis), (below[axis] - o[axis]) / along, 1e-3f) << what << i << axis;
            // z is the across direction made square to x.
            EXPECT_NEAR(m[7 + i].at(2, axis), (next[axis] - o[axis]) / across, 2e-2f) << what << i << axis;
        }
        EXPECT_LT(m[7 + i].at(1, 2), -0.5f) << what << i;
    };
    for (uint32_t i : {0u, 2u}) {
        expectFrame(bones, i, "stepped, particle ");
        expectFrame(bind, i, "at rest, particle ");
    }
    // The bones no cloth drives keep the skeleton's places (the ponytail moves its own two).
    for (uint32_t b : {0u, 1u, 2u, 5u, 6u})
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(bones[b].at(3, axis), bind[b].at(3, axis), 1e-3f) << "bone " << b << " axis " << axis;
}

} // namespace
