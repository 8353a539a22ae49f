// Work data of the framework's model objects: sizes, layout from one arena, palette history, and
// the work a model read from a file asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ModelFileWriter.h"
#include "ModelTestSupport.h"
#include "ambrix/model/AXClothModelObject.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/system/Refusal.h"

using ambrix::AXClothModelObject;
using ambrix::WorkArena;

namespace {

vxgl::CModelData* modelWith(uint32_t nodes, uint32_t paletteEntries, uint32_t flags) {
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(nodes);
    for (uint32_t i = 1; i < nodes; ++i)
        desc.nodes[i].parent = int32_t(i - 1);
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = nodes;
    group.paletteEntryCount = paletteEntries;
    group.flags = flags;
    desc.groups = {group};
    return vxgl::CModelData::create(desc);
}

} // namespace

TEST(ClothModelObject, WorkSizesFollowNodesPaletteRowsAndHistory) {
    const struct {
        uint32_t nodes, entries, mode;
        uint8_t second, history;
        uint64_t size, subSize;
    } cases[] = {
        {4, 2, 0, 0, 0, 4 * 64 + 2 * 3 * 16, 4 * 64},
        {4, 2, 0, 1, 0, 4 * 64 + 2 * 3 * 16, 4 * 64}, // the second flag counts only in mode 1
        {4, 2, 1, 0, 0, 4 * 64 + 2 * 3 * 16, 4 * 64},
        {4, 2, 1, 1, 0, 4 * 64 + 2 * 6 * 16, 4 * 64}, // six rows with normals
        {4, 2, 1, 1, 1, 4 * 64 + 2 * 2 * 6 * 16, 4 * 64},
        {3, 5, 2, 0, 2, 3 * 64 + 2 * 5 * 3 * 16, 3 * 64},
        {1, 0, 0, 0, 0, 64, 64},
    };
    for (const auto& c : cases) {
        vxgl::CModelData* data = modelWith(c.nodes, c.entries, c.mode);
        ASSERT_NE(data, nullptr);
        AXClothModelObject object;
        ASSERT_TRUE(object.setup(nullptr, data, nullptr));
        data->release();
        EXPECT_EQ(object.skinningMode, c.mode) << "set up from group 0's flags";
        object.secondSkinningFlag = c.second;
        object.paletteHistoryMode = c.history;
        EXPECT_EQ(object.getWorkSize(0), c.size) << c.nodes << " nodes, mode " << c.mode;
        EXPECT_EQ(object.getSubWorkSize(0), c.subSize);
        // Groups the data does not have (the count itself included) need nothing.
        EXPECT_EQ(object.getWorkSize(1), 0u);
        EXPECT_EQ(object.getWorkSize(-1), 0u);
        EXPECT_EQ(object.getSubWorkSize(1), 0u);
    }
}

TEST(ClothModelObject, MainAndSubObjectsTakeTheirPartsOfOneArenaInOrder) {
    vxgl::CModelData* data = modelWith(3, 2, 0);
    AXClothModelObject main, sub;
    main.setup(nullptr, data, nullptr);
    sub.setup(nullptr, data, nullptr);
    data->release();
    const uint64_t total = main.getWorkSize(0) + sub.getSubWorkSize(0);
    std::vector<uint8_t> block(total);
    WorkArena arena;
    arena.reset(block.data(), total);

    ASSERT_TRUE(main.setupWork(0, arena));
    ASSERT_TRUE(sub.setupSubWork(0, arena));
    EXPECT_EQ(arena.used, total);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(main.getBoneMatrices()), block.data());
    EXPECT_EQ(main.palette, block.data() + 3 * 64);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(sub.getBoneMatrices()), block.data() + main.getWorkSize(0));
    EXPECT_EQ(sub.palette, nullptr);
    EXPECT_EQ(main.paletteFlags, 0);

    // Nothing is left for a third object: it answers false and has no node matrices.
    AXClothModelObject third;
    third.setup(nullptr, sub.getModelData(), nullptr);
    EXPECT_FALSE(third.setupWork(0, arena));
    EXPECT_EQ(third.getNodeMatrix(0), nullptr);
    EXPECT_FALSE(third.setupSubWork(0, arena));
}

TEST(ClothModelObject, AModelOfSixRowPalettesGetsTheWorkItsSizeAskedFor) {
    vxgl::CModelData* data = modelWith(2, 3, 1);
    AXClothModelObject object;
    object.setup(nullptr, data, nullptr);
    data->release();
    object.secondSkinningFlag = 1;
    const uint64_t size = object.getWorkSize(0);
    EXPECT_EQ(size, 2 * 64 + 3 * 6 * 16);
    std::vector<uint8_t> block(size);
    WorkArena arena;
    arena.reset(block.data(), size);
    EXPECT_TRUE(object.setupWork(0, arena));
    EXPECT_EQ(arena.used, size);
}

TEST(ClothModelObject, PerSetHistoryDuplicatesEachRunAndStaysInsideItsArea) {
    // Sets of one, one and two entries for a group of three palette entries: the third run starts
    // inside the two-palette area and its copy would end beyond it.
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(2);
    desc.nodes[1].parent = 0;
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = 2;
    group.paletteEntryCount = 3;
    group.meshes = {{0, {0, 0}}, {vxgl::S_MODEL_MESH::kKindNoPalette, {2}}, {0, {1, 2}}};
    desc.groups = {group};
    desc.paletteSets = {{0}, {1}, {0, 1}};
    vxgl::CModelData* data = vxgl::CModelData::create(desc);
    ASSERT_NE(data, nullptr);
    AXClothModelObject object;
    object.setup(nullptr, data, nullptr);
    data->release();
    std::vector<uint8_t> previous(3 * 3 * 16, 0);
    object.palette = previous.data();
    object.paletteBytes = uint32_t(previous.size());
    object.paletteHistoryMode = 2;
    const uint64_t size = object.getWorkSize(0);
    ASSERT_EQ(size, 2 * 64 + 2 * 144);
    // A guard after the block shows any write past it.
    std::vector<uint8_t> block(size + 128, 0xEE);
    for (uint64_t i = 0; i < size; ++i)
        block.at(i) = uint8_t(0x10 + i % 64);
    WorkArena arena;
    arena.reset(block.data(), size);
    ASSERT_TRUE(object.setupWork(0, arena));
    // Set 0's block is repeated right after itself, then set 1's after that.
    EXPECT_EQ(std::memcmp(object.palette + 48, object.palette, 48), 0);
    EXPECT_EQ(std::memcmp(object.palette + 144, object.palette + 96, 48), 0);
    for (size_t i = size; i < block.size(); ++i)
        ASSERT_EQ(block[i], 0xEE) << "written past the work block at " << i;
}

TEST(ClothModelObject, TooSmallOrMissingArenaAnswersFalse) {
    vxgl::CModelData* data = modelWith(2, 1, 0);
    AXClothModelObject object;
    object.setup(nullptr, data, nullptr);
    data->release();
    std::vector<uint8_t> block(object.getWorkSize(0) - 1);
    WorkArena small;
    small.reset(block.data(), block.size());
    EXPECT_FALSE(object.setupWork(0, small));
    EXPECT_EQ(small.used, 0u);
    WorkArena none;
    none.reset(nullptr, 1024);
    EXPECT_EQ(none.capacity, 0u);
    EXPECT_FALSE(object.setupWork(0, none));
}

TEST(ClothModelObject, HistoryModeOneKeepsThePreviousPaletteInTheSecondHalf) {
    vxgl::CModelData* data = modelWith(2, 2, 0);
    AXClothModelObject object;
    object.setup(nullptr, data, nullptr);
    data->release();
    const uint32_t p = 2 * 3 * 16;
    std::vector<uint8_t> previous(p);
    for (uint32_t i = 0; i < p; ++i)
        previous[i] = uint8_t(i * 7 + 1);
    object.palette = previous.data();
    object.paletteBytes = p;
    object.paletteHistoryMode = 1;
    std::vector<uint8_t> block(object.getWorkSize(0));
    ASSERT_EQ(block.size(), 2 * 64 + 2 * p);
    WorkArena arena;
    arena.reset(block.data(), block.size());

    ASSERT_TRUE(object.setupWork(0, arena));
    EXPECT_EQ(object.palette, block.data() + 2 * 64);
    EXPECT_EQ(object.paletteFlags & 1, 1);
    EXPECT_EQ(std::memcmp(object.palette + p, previous.data(), p), 0);
}

TEST(ClothModelObject, SkinningWritesTheNodeMatricesOfThePaletteSetAsRows) {
    vxgl::CModelData* data = modeltest::makeModel();
    AXClothModelObject object;
    object.setup(nullptr, data, nullptr);
    data->release();
    std::vector<uint8_t> block(object.getWorkSize(0));
    WorkArena arena;
    arena.reset(block.data(), block.size());
    ASSERT_TRUE(object.setupWork(0, arena));

    Matrix4 world;
    Matrix4::makeTranslation(&world, Vector3(5.0f, 0.0f, 0.0f));
    object.setWorldMatrix(&world);
    object.updateSkinning();
    ASSERT_NE(object.getNodeMatrix(1), nullptr);
    EXPECT_EQ(object.getNodeMatrix(1)->translation()[0], 5.0f);
    EXPECT_EQ(object.getNodeMatrix(1)->translation()[1], 1.0f);
    EXPECT_EQ(object.getNodeMatrix(2), nullptr);
    // Entry 1 (node 1): rows are the output coordinates, the offset in the fourth float.
    const auto* rows = reinterpret_cast<const float*>(object.palette + 3 * 16);
    EXPECT_EQ(std::vector<float>(rows, rows + 8), (std::vector<float>{1, 0, 0, 5, 0, 1, 0, 1}));
    EXPECT_EQ(object.workCounter, 1u);
}

namespace {

struct FileHeap {
    FileHeap() : memory(1u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

std::array<float, 12> boneAt(float y) { return {1, 1, 1, 0, 0, 0, 0, 1, 0, y, 0, 1}; }

// A model file as the demo set writes its characters: a skeleton of three bones (a root and two
// bones above it), one submesh on bone palette 0 of two entries (bones 0 and 2, each its own
// matrix) and one kind-0 mesh group whose skinned entry draws it.
vxgl::CModelData* loadSkinnedModelFile(FileHeap& heap) {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton;
    skeleton.first = {0, 1, 2};
    skeleton.bones = {boneAt(0.0f), boneAt(80.0f), boneAt(150.0f)};
    modelfile::addSkeleton(file, skeleton);
    // No device buffers: the work data needs the palettes, submeshes and groups only.
    modelfile::Geometry geometry;
    geometry.palettes = {{{0, 0, 0}, {0, 2, 2}}};
    geometry.submeshes.resize(1);
    modelfile::MeshEntry entry;
    entry.name = "body";
    entry.kind = 1;
    entry.submeshes = {0};
    modelfile::MeshGroup group;
    group.lists[0] = {entry};
    geometry.meshGroups = {group};
    modelfile::addGeometry(file, geometry);
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CModelData::CreateModelData(stream, nullptr, &heap.allocator, nullptr);
}

} // namespace

// A model read from a file sizes its objects' work data from its first kind-0 mesh group (the
// skeleton's bones and the palette total), so the framework model gets node matrices that follow
// its world matrix and a palette that places the skinned entry; without them a character draws
// wherever the last draw left the shader's matrices.
TEST(ClothModelObject, AModelFileGivesItsObjectsWorkDataThatFollowsTheWorldMatrix) {
    FileHeap heap;
    vxgl::CModelData* data = loadSkinnedModelFile(heap);
    ASSERT_NE(data, nullptr) << vxgl::takeRefusal();
    const vxgl::S_MODEL_GROUP* group = data->getGroup(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->nodeCount, 3u);
    EXPECT_EQ(group->paletteEntryCount, 2u);
    ASSERT_EQ(group->meshes.size(), 1u);
    EXPECT_EQ(group->meshes[0].boneSets, std::vector<int32_t>{0});
    ASSERT_NE(data->getPaletteSet(0), nullptr);
    EXPECT_EQ(*data->getPaletteSet(0), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(data->getGroup(1), nullptr);
    // The skeleton stays the file's own: the object binds its three bones.
    EXPECT_EQ(data->getNodes(), nullptr);

    AXClothModelObject object;
    object.setup(nullptr, data, nullptr);
    data->release();
    EXPECT_EQ(object.getBoneCount(), 3u);
    const uint64_t size = object.getWorkSize(0);
    EXPECT_EQ(size, 3 * 64 + 2 * 3 * 16);
    std::vector<uint8_t> block(size);
    WorkArena arena;
    arena.reset(block.data(), size);
    ASSERT_TRUE(object.setupWork(0, arena));

    Matrix4 world;
    Matrix4::makeTranslation(&world, Vector3(0.0f, 0.0f, 900.0f));
    object.setWorldMatrix(&world);
    object.updateSkinning();
    ASSERT_NE(object.getNodeMatrix(0), nullptr);
    EXPECT_EQ(object.getNodeMatrix(0)->translation()[2], 900.0f);
    ASSERT_NE(object.getNodeMatrix(2), nullptr);
    EXPECT_EQ(object.getNodeMatrix(2)->translation()[1], 150.0f);
    // Palette entry 1 is bone 2: its rows carry the bone's offset in their fourth floats.
    const auto* rows = reinterpret_cast<const float*>(object.palette + 3 * 16);
    EXPECT_EQ(std::vector<float>(rows, rows + 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 150, 0, 0, 1, 900}));
}
