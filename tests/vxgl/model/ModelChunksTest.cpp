// Model files on a graphics device: geometry buffers, layouts and mesh groups with their
// finalisation, skeletons, matrices, collision and extra chunks, the cloth, hair and soft-body
// chunks, clones, and refused files leaving neither blocks nor device objects behind.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../dx11/Dx11TestSupport.h"
#include "vxgl/VxglProbe.h"
#include "ModelFileWriter.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelFile.h"
#include "vxgl/model/ModelNames.h"

namespace {

using modelfile::word;

class ModelChunksTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
        m_memory.resize(1u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
        m_liveAfterSetUp = platform::gpu::liveObjectsTotal();
    }

    void TearDown() override {
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0) << "model blocks left allocated";
        m_test.reset();
        m_device->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        platform::gpu::resetDisplayControls();
    }

    vxgl::CModelData* load(const std::vector<uint8_t>& bytes,
                           vxgl::ICreateModelDataCallBack* callback = nullptr) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::CModelData::CreateModelData(stream, m_device, &m_heap, callback);
    }

    // A refused file leaves no block and no device object of its own.
    void expectRefused(const std::vector<uint8_t>& bytes, const std::string& what) {
        EXPECT_EQ(load(bytes), nullptr) << what;
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0) << what;
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_liveAfterSetUp) << what;
    }

    std::vector<uint8_t> gpuBytes(platform::gpu::Buffer* buffer) {
        return m_test->subresourceBytes(buffer, 0);
    }

    int64_t m_baseline = 0;
    int64_t m_liveAfterSetUp = 0;
    dx11test::CountingAllocator m_deviceAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
};

std::vector<uint8_t> sequence(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(first + i);
    return bytes;
}

modelfile::Skeleton sampleSkeleton(uint32_t bones) {
    modelfile::Skeleton skeleton;
    // Node 1 has no bone; node 2 is the last bone.
    skeleton.first = {0, 0xFFFF, uint16_t(bones - 1)};
    for (uint32_t b = 0; b < bones; ++b) {
        std::array<float, 12> bone{1.0f, 1.0f, 1.0f,     0.0f, 0.0f, 0.0f,
                                   0.0f, 1.0f, float(b), 0.0f, 0.0f, 1.0f};
        skeleton.bones.push_back(bone);
    }
    return skeleton;
}

modelfile::MeshEntry meshEntry(const std::string& name, std::vector<uint32_t> submeshes, uint16_t kind = 0,
                               uint8_t entryIndex = 0) {
    modelfile::MeshEntry entry;
    entry.name = name;
    entry.kind = kind;
    entry.entryIndex = entryIndex;
    entry.submeshes = std::move(submeshes);
    return entry;
}

// Palettes 0 {0, 1} and 1 {second-kind 3}; submeshes 0 and 2 draw with palette 0, 1 with palette 1.
// Group 0 (kind 0): A [0, 1], B [1, 2], C of kind 3 [0]; group 1 (kind 1): X (entry 1), Y (entry 0).
modelfile::Geometry meshGeometry(uint32_t version) {
    modelfile::Geometry geometry;
    geometry.version = version;
    geometry.palettes = {{{0, 0, 0}, {1, 0, 0}}, {{0x80000003u, 0, 0}}};
    geometry.submeshes.resize(3);
    geometry.submeshes[1].words[2] = 1;
    modelfile::MeshGroup group0;
    group0.ranges = {7, 8, 9, 10};
    group0.lists[0] = {meshEntry("A", {0, 1}), meshEntry("B", {1, 2})};
    group0.lists[1] = {meshEntry("C", {0}, 3)};
    modelfile::MeshGroup group1;
    group1.skeleton = 1;
    group1.kind = 1 | 0x80000000u;
    group1.lists[0] = {meshEntry("X", {0}, 0, 1), meshEntry("Y", {0}, 0, 0)};
    geometry.meshGroups = {group0, group1};
    return geometry;
}

// The two skeletons the groups name, then the geometry.
modelfile::ModelFile meshFile(const modelfile::Geometry& geometry) {
    modelfile::ModelFile file;
    modelfile::addSkeleton(file, sampleSkeleton(2));
    modelfile::addSkeleton(file, sampleSkeleton(1));
    modelfile::addGeometry(file, geometry);
    return file;
}

// The drawable part: two vertex buffers, a layout over both, a 16-bit list of three indices (two
// padding bytes follow) and a 32-bit one.
void addBuffers(modelfile::Geometry& geometry) {
    geometry.vertexBuffers = {{12, 0, sequence(48, 1)}, {4, 1, sequence(8, 0x80)}};
    modelfile::VertexLayout layout;
    layout.buffers = {0, 1};
    layout.elements = {{0, 0, 2, 0, 0, 0}, {1, 0, 5, 0, 3, 0}};
    geometry.layouts = {layout};
    geometry.indexBuffers = {{16, 0, {0, 1, 2}}, {32, 0, {3, 2, 1, 0}}};
}

modelfile::Geometry drawableGeometry(uint32_t version) {
    modelfile::Geometry geometry = meshGeometry(version);
    addBuffers(geometry);
    return geometry;
}

TEST_F(ModelChunksTest, GeometryBuffersAndLayoutsLiveOnTheDevice) {
    for (const uint32_t version : {word("0400"), word("0500")}) {
        const modelfile::ModelFile file = meshFile(drawableGeometry(version));
        vxgl::CModelData* data = load(modelfile::writeModelFile(file));
        ASSERT_NE(data, nullptr) << std::hex << version;

        const vxgl::S_MODEL_VERTEX_BUFFER_TABLE* vertices = data->getVertexBuffers();
        ASSERT_NE(vertices, nullptr);
        ASSERT_EQ(vertices->count, 2u);
        EXPECT_EQ(vertices->entries()[0].stride, 12u);
        EXPECT_EQ(vertices->entries()[0].buffer->getSize(), 48u);
        EXPECT_EQ(gpuBytes(vertices->entries()[0].buffer->getBuffer()), sequence(48, 1));
        EXPECT_EQ(gpuBytes(vertices->entries()[1].buffer->getBuffer()), sequence(8, 0x80));
        // "0400" heads carry no flags: the second buffer is then a default one.
        EXPECT_EQ(vertices->entries()[1].buffer->isDynamic(), version == word("0500"));

        const vxgl::S_MODEL_INDEX_BUFFER_TABLE* indices = data->getIndexBuffers();
        ASSERT_NE(indices, nullptr);
        ASSERT_EQ(indices->count, 2u);
        EXPECT_EQ(indices->entries()[0].buffer->getIndexCount(), 3u);
        EXPECT_EQ(indices->entries()[0].buffer->getFormat(), 57u);
        EXPECT_EQ(gpuBytes(indices->entries()[0].buffer->getBuffer()),
                  (std::vector<uint8_t>{0, 0, 1, 0, 2, 0}));
        EXPECT_EQ(gpuBytes(indices->entries()[1].buffer->getBuffer())[0], 3) << "read after the padding";

        const vxgl::S_MODEL_LAYOUT_TABLE* layouts = data->getVertexLayouts();
        ASSERT_NE(layouts, nullptr);
        ASSERT_EQ(layouts->count, 1u);
        const vxgl::S_MODEL_VERTEX_LAYOUT* layout = layouts->items()[0];
        ASSERT_NE(layout->declaration, nullptr);
        EXPECT_EQ(layout->declaration->getElementCount(), 2u);
        EXPECT_EQ(layout->declaration->getStreamCount(), 2u);
        ASSERT_EQ(layout->bufferCount, 2u);
        EXPECT_EQ(layout->bufferIndices()[1], 1u);
        // The mesh groups after the buffers are read as well.
        ASSERT_NE(data->getMeshGroups(), nullptr);
        EXPECT_EQ(data->getMeshGroups()->count, 2u);
        data->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_liveAfterSetUp) << "every buffer released once";
        EXPECT_EQ(VxglProbe::declarationCount(*m_device), 0u);
    }
}

// Cutting the file at every byte after the counts, and lowering each count the file needs: null,
// with no block and no buffer left.
TEST_F(ModelChunksTest, BrokenFilesLeaveNoDeviceObject) {
    const modelfile::Geometry geometry = drawableGeometry(word("0500"));
    modelfile::ModelFile file = meshFile(geometry);
    modelfile::addMatrices(file, {std::array<float, 16>{}});
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    for (size_t cut = modelfile::chunkBoundaries(bytes)[1]; cut < bytes.size(); ++cut)
        expectRefused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)),
                      "cut at " + std::to_string(cut));
    // Lying counts: each word the file needs, set to zero and then to every other word zero too.
    for (uint32_t w = 0; w < 62; ++w) {
        if (file.counts[w] == 0)
            continue;
        modelfile::ModelFile lying = file;
        for (uint32_t& value : lying.counts)
            value = 0;
        lying.counts[w] = file.counts[w];
        expectRefused(modelfile::writeModelFile(lying), "only word " + std::to_string(4 * w));
    }
    // Values outside the data model.
    struct Case {
        const char* what;
        void (*change)(modelfile::Geometry& geometry);
    };
    const Case cases[] = {
        {"8-bit indices have no index format", [](modelfile::Geometry& g) { g.indexBuffers[0].bits = 8; }},
        {"12-bit indices", [](modelfile::Geometry& g) { g.indexBuffers[0].bits = 12; }},
        {"33 layout elements", [](modelfile::Geometry& g) { g.layouts[0].elements.resize(33); }},
        {"element type 31", [](modelfile::Geometry& g) { g.layouts[0].elements[0].type = 31; }},
        {"usage 2 buffer", [](modelfile::Geometry& g) { g.vertexBuffers[1].flags = 2; }},
        {"group of kind 2", [](modelfile::Geometry& g) { g.meshGroups[1].kind = 2; }},
        {"skeleton not read", [](modelfile::Geometry& g) { g.meshGroups[1].skeleton = 2; }},
        {"negative skeleton", [](modelfile::Geometry& g) { g.meshGroups[1].skeleton = -1; }},
        {"kinds apart", [](modelfile::Geometry& g) { g.meshGroups.push_back(g.meshGroups[0]); }},
        {"submesh index beyond the submeshes",
         [](modelfile::Geometry& g) { g.meshGroups[0].lists[0][0].submeshes[1] = 3; }},
        {"palette beyond the palettes", [](modelfile::Geometry& g) { g.submeshes[2].words[2] = 2; }},
        {"kind-1 entry beyond its partner",
         [](modelfile::Geometry& g) { g.meshGroups[1].lists[0][0].entryIndex = 3; }},
        {"kind-1 group without partner",
         [](modelfile::Geometry& g) { g.meshGroups.push_back(g.meshGroups[1]); }},
    };
    for (const Case& c : cases) {
        modelfile::Geometry broken = geometry;
        c.change(broken);
        expectRefused(modelfile::writeModelFile(meshFile(broken)), c.what);
    }
    // The whole file still loads.
    vxgl::CModelData* data = load(bytes);
    ASSERT_NE(data, nullptr);
    data->release();
}

const vxgl::S_MODEL_MESH_ENTRY* entryOf(const vxgl::S_MODEL_MESH_GROUP* group, uint32_t i) {
    return group->entries()[i];
}

TEST_F(ModelChunksTest, MeshGroupsFinaliseTheirPalettes) {
    ASSERT_TRUE(vxgl::setModelNameRegistry(true, 4, &m_heap));
    struct Case {
        uint32_t version;
        uint32_t starts[3];      // A, B, C
        uint32_t kind1Starts[2]; // X, Y
        uint32_t ranges[4];
    };
    // Up to "1400": kind-3 entries count, the ranges come from the palettes, kind-1 entries are
    // matched by position. From "2400" the file's range words stay; "4400" keeps the entry index.
    const Case cases[] = {
        {word("1400"), {0, 2, 3}, {0, 2}, {0, 2, 3, 1}},
        {word("2400"), {0, 2, 5}, {0, 2}, {7, 8, 9, 10}},
        {word("4400"), {0, 2, 5}, {2, 0}, {7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        vxgl::CModelData* data = load(modelfile::writeModelFile(meshFile(meshGeometry(c.version))));
        ASSERT_NE(data, nullptr) << std::hex << c.version;
        const vxgl::S_MODEL_MESH_GROUP_TABLE* groups = data->getMeshGroups();
        ASSERT_NE(groups, nullptr);
        ASSERT_EQ(groups->kindCounts[0], 1u);
        ASSERT_EQ(groups->kindCounts[1], 1u);
        const vxgl::S_MODEL_MESH_GROUP* group0 = groups->groupOfKind(0, 0);
        const vxgl::S_MODEL_MESH_GROUP* group1 = groups->groupOfKind(1, 0);
        ASSERT_EQ(group0, groups->groups()[0]);
        ASSERT_EQ(group1, groups->groups()[1]);
        EXPECT_EQ(group0->paletteTotal, 5u);
        EXPECT_EQ(group1->paletteTotal, 5u);
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(entryOf(group0, uint32_t(e))->paletteStart, c.starts[e])
                << std::hex << c.version << " " << e;
        for (int e = 0; e < 2; ++e)
            EXPECT_EQ(entryOf(group1, uint32_t(e))->paletteStart, c.kind1Starts[e])
                << std::hex << c.version << " " << e;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(group0->ranges[r], c.ranges[r]) << std::hex << c.version << " range " << r;
        EXPECT_EQ(group0->flag, 0u);
        EXPECT_EQ(group1->flag, 1u);
        EXPECT_EQ(group0->listCounts[1], 1u);
        EXPECT_EQ(entryOf(group0, 2)->meshKind, 3);
        EXPECT_EQ(entryOf(group0, 0)->nameHash, vxgl::hashName("A", 33));
        EXPECT_EQ(entryOf(group0, 0)->sceneSlot, 0xFFFF);
        ASSERT_NE(data->getFileSkeleton(1), nullptr);
        EXPECT_EQ(group1->skeletonHeader, reinterpret_cast<const uint8_t*>(data->getFileSkeleton(1)->header));
        EXPECT_EQ(group0->boneTable, data->getFileSkeleton(0)->bones);
        data->release();
    }
    EXPECT_STREQ(vxgl::findModelName(vxgl::hashName("B", 33)), "B");
    EXPECT_TRUE(vxgl::setModelNameRegistry(false, 0, nullptr));

    // A model of kind-0 groups only finalises; a range without second-kind entries is (~0, 0).
    modelfile::Geometry geometry = meshGeometry(word("1400"));
    geometry.meshGroups.pop_back();
    geometry.palettes[1][0].index = 4;
    vxgl::CModelData* data = load(modelfile::writeModelFile(meshFile(geometry)));
    ASSERT_NE(data, nullptr);
    const vxgl::S_MODEL_MESH_GROUP* group = data->getMeshGroups()->groupOfKind(0, 0);
    EXPECT_EQ(data->getMeshGroups()->firstOfKind[1], nullptr);
    EXPECT_EQ(group->ranges[0], 0u);
    EXPECT_EQ(group->ranges[1], 5u);
    EXPECT_EQ(group->ranges[2], 0xFFFFFFFFu);
    EXPECT_EQ(group->ranges[3], 0u);
    data->release();
}

TEST_F(ModelChunksTest, SkeletonsMatricesCollisionAndExtra) {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton = sampleSkeleton(2);
    // Counted layer 1: positions 2 and 3 of the second list add 0xFFFF minus their entry.
    skeleton.flags = 2 | 1;
    skeleton.second = {0xFFF0, 0xFFF0, 0xFFFD, 0xFFFE};
    skeleton.gap = 8;
    modelfile::addSkeleton(file, skeleton);
    modelfile::addMatrices(file, {std::array<float, 16>{1.0f}, std::array<float, 16>{2.0f, 3.0f}});
    // A box of extents (2, 3, 4) with unit axes, the same as kind 5, and one axis of no length.
    std::array<uint32_t, 24> box{};
    const float extents[3] = {2.0f, 3.0f, 4.0f};
    std::memcpy(&box[4], extents, sizeof extents);
    const float one = 1.0f;
    std::memcpy(&box[8], &one, 4);
    std::memcpy(&box[13], &one, 4);
    std::memcpy(&box[18], &one, 4);
    std::array<uint32_t, 24> kind5 = box;
    kind5[0] = 5;
    std::array<uint32_t, 24> flat = box;
    std::memset(&flat[16], 0, 16);
    modelfile::addCollision(file, {{9, {box, kind5}}, {10, {flat}}});
    std::array<uint8_t, 48> positive{}, negative{};
    positive[0] = 1;
    negative[4 + 3] = 0x80; // the second word negative
    modelfile::addExtra(file, {positive, negative});
    vxgl::CModelData* data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr);

    ASSERT_EQ(data->getFileSkeletonCount(), 1u);
    const vxgl::S_MODEL_SKELETON_HEADER* header = data->getFileSkeleton(0)->header;
    EXPECT_EQ(header->flags, 3u);
    EXPECT_EQ(header->boneCount, 2);
    EXPECT_EQ(header->firstLength, 3);
    EXPECT_EQ(header->secondLength, 4);
    EXPECT_EQ(header->countedTotal, 2 + 2 + 1);
    EXPECT_EQ(header->lists()[3 + 2], 0xFFFD);
    float x = 0.0f;
    std::memcpy(&x, data->getFileSkeleton(0)->bones + 48 + 32, 4);
    EXPECT_EQ(x, 1.0f) << "bones read after the gap";
    // The checked skeleton view reads the same records.
    const vxgl::S_MODEL_SKELETON* view = data->getSkeleton(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getBoneCount(), 2);
    EXPECT_EQ(view->getNodeBone(2), 1);
    EXPECT_EQ(view->getNodeBone(1), -1);

    ASSERT_NE(data->getMatrices(), nullptr);
    EXPECT_EQ(data->getMatrices()->count, 2u);
    EXPECT_EQ(data->getMatrices()->matrix(1)[1], 3.0f);

    const vxgl::S_MODEL_COLLISION_TABLE* collision = data->getCollision();
    ASSERT_NE(collision, nullptr);
    ASSERT_EQ(collision->count, 2u);
    EXPECT_EQ(collision->entries()[0].value, 9u);
    const auto axisLength = [](const vxgl::S_MODEL_COLLISION_PRIMITIVE& p, int axis) {
        float v[4];
        std::memcpy(v, &p.words[8 + 4 * axis], sizeof v);
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(axisLength(collision->entries()[0].primitives[0], axis), extents[axis]);
        EXPECT_FLOAT_EQ(axisLength(collision->entries()[0].primitives[1], axis), 1.0f) << "kind 5 unscaled";
    }
    EXPECT_EQ(axisLength(collision->entries()[1].primitives[0], 2), 0.0f) << "no length, no scaling";
    EXPECT_FLOAT_EQ(axisLength(collision->entries()[1].primitives[0], 0), 2.0f);

    const vxgl::S_MODEL_EXTRA_TABLE* extra = data->getExtra();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->count, 2u);
    EXPECT_EQ(extra->hasSigned, 1u);
    EXPECT_EQ(extra->records[0], 1);
    data->release();

    // Presence word 0: no collision table. A block of no records: no extra table.
    modelfile::ModelFile empty;
    modelfile::Chunk absent{word("LLOC"), word("0100"), std::vector<uint8_t>(20, 0)};
    empty.chunks.push_back(absent);
    modelfile::addBlockChunk(empty, word("RTXE"), word("0100"),
                             {modelfile::Block{1, {}, 16}, modelfile::Block{7, {{1, 2}}, 0}});
    data = load(modelfile::writeModelFile(empty));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getCollision(), nullptr);
    EXPECT_EQ(data->getExtra(), nullptr);
    data->release();

    // Nine skeletons, a repeated chunk, a counts chunk after the first: refused.
    modelfile::ModelFile nine;
    for (int i = 0; i < 9; ++i)
        modelfile::addSkeleton(nine, sampleSkeleton(1));
    expectRefused(modelfile::writeModelFile(nine), "nine skeletons");
    nine.chunks.pop_back();
    data = load(modelfile::writeModelFile(nine));
    ASSERT_NE(data, nullptr) << "eight skeletons";
    data->release();
    modelfile::ModelFile twice;
    modelfile::addMatrices(twice, {});
    modelfile::addMatrices(twice, {});
    expectRefused(modelfile::writeModelFile(twice), "two matrix chunks");
    // A chunk whose reader runs past its size.
    modelfile::ModelFile overrun;
    modelfile::addMatrices(overrun, {std::array<float, 16>{}});
    std::vector<uint8_t> bytes = modelfile::writeModelFile(overrun);
    bytes[modelfile::chunkBoundaries(bytes)[1] + 8] -= 4;
    expectRefused(bytes, "matrix chunk shorter than its matrices");
}

// Head words at byte offsets, little-endian, in a head of the given size.
std::vector<uint8_t> head(size_t bytes, std::initializer_list<std::pair<size_t, uint32_t>> words) {
    std::vector<uint8_t> out(bytes);
    for (const auto& [at, value] : words)
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(value >> (8 * i));
    return out;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Enough room for every table of the records below.
void roomy(modelfile::ModelFile& file) {
    modelfile::setCount(file, 168, 8192);
}

uint32_t wordIn(const uint8_t* bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes + at, 4);
    return value;
}

TEST_F(ModelChunksTest, ClothRecordsByKindAndVersion) {
    struct Case {
        uint32_t version;
        size_t head1, head2;
    };
    const Case cases[] = {{word("3200"), 84, 64}, {word("4200"), 100, 80}, {word("5200"), 116, 80}};
    for (const Case& c : cases) {
        modelfile::ModelFile file;
        roomy(file);
        // Type 1: 2 points, 1 constraint, index lists of 1 + 1 and 1 words; head word 80 marks the end.
        const std::vector<uint8_t> record1 =
            join({head(c.head1, {{4, 2}, {8, 1}, {12, 1}, {16, 1}, {20, 1}, {c.head1 - 4, 0xABCD}}),
                  sequence(32, 1), sequence(48, 2), sequence(48, 3), head(8, {{0, 11}, {4, 12}}),
                  head(4, {{0, 13}})});
        const std::vector<uint8_t> record2 = join({head(c.head2, {{8, 1}, {12, 2}, {c.head2 - 4, 0x77}}),
                                                   sequence(32, 5), head(8, {{0, 21}, {4, 22}})});
        // Type 3 with 10 points and no ranges.
        const std::vector<uint8_t> record3 =
            join({head(216, {{4, 10}, {12, 1}}), sequence(160, 0), sequence(240, 0), head(4, {{0, 31}})});
        modelfile::addBlockChunk(file, word("ONUN"), c.version,
                                 {modelfile::Block{1, {record1}, 4}, modelfile::Block{2, {record2}, 0},
                                  modelfile::Block{3, {record3}, 0}, modelfile::Block{9, {{1, 2, 3}}, 0}});
        vxgl::CModelData* data = load(modelfile::writeModelFile(file));
        ASSERT_NE(data, nullptr) << std::hex << c.version;
        const vxgl::S_MODEL_CLOTH_RECORD& cloth = data->getCloth()->entries()[0];
        EXPECT_EQ(wordIn(cloth.head, c.head1 - 4), 0xABCDu);
        if (c.head1 < 116) {
            EXPECT_EQ(wordIn(cloth.head, c.head1), 0u) << "words past a short head read as 0";
        }
        EXPECT_EQ(cloth.points[0], 1);
        EXPECT_EQ(cloth.pointWeights[47], 2 + 47);
        EXPECT_EQ(cloth.constraints[0], 3);
        EXPECT_EQ(cloth.indexList1[1], 12u);
        EXPECT_EQ(cloth.indexList2[0], 13u);
        const vxgl::S_MODEL_CLOTH_SPRING_RECORD& spring = data->getClothSprings()->entries()[0];
        EXPECT_EQ(wordIn(spring.head, c.head2 - 4), 0x77u);
        EXPECT_EQ(spring.elements[31], 5 + 31);
        EXPECT_EQ(spring.indices[1], 22u);
        const vxgl::S_MODEL_CLOTH3_RECORD& third = data->getClothType3()->entries()[0];
        EXPECT_EQ(third.indices[0], 31u);
        EXPECT_EQ(third.ranges[0], 0u);
        EXPECT_EQ(third.ranges[1], 9u) << "one range over the ten points";
        EXPECT_EQ(third.constraints, nullptr);
        data->release();
    }

    // A cloth-vertex block of no records leaves the first cloth table as it is; "0200" heads are
    // 100 bytes.
    modelfile::ModelFile file;
    roomy(file);
    modelfile::ClothRecord cloth;
    cloth.points = {{1.0f, 2.0f, 3.0f, 4.0f}};
    cloth.rowStarts = {5};
    const std::vector<uint8_t> clothBytes = modelfile::clothRecordBytes(file, cloth);
    modelfile::addBlockChunk(file, word("ONUN"), word("5200"), {modelfile::Block{1, {clothBytes}, 0}});
    modelfile::addBlockChunk(file, word("VNUN"), word("0300"), {modelfile::Block{1, {}, 0}});
    vxgl::CModelData* data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getClothV(), nullptr);
    ASSERT_NE(data->getCloth(), nullptr);
    EXPECT_EQ(data->getCloth()->entries()[0].indexList1[0], 5u);
    data->release();
    file.chunks.pop_back();
    modelfile::addBlockChunk(
        file, word("VNUN"), word("0200"),
        {modelfile::Block{1, {join({head(100, {{4, 1}, {96, 9}}), sequence(40, 0)})}, 0}});
    data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->getClothV(), nullptr);
    EXPECT_EQ(wordIn(data->getClothV()->entries()[0].head, 96), 9u);
    EXPECT_EQ(data->getClothV()->entries()[0].pointWeights[23], 16 + 23);
    data->release();

    // A later block of the same type is read again and its table replaces the earlier one; a
    // later empty block clears it.
    file.chunks.clear();
    cloth.rowStarts = {6};
    const std::vector<uint8_t> laterBytes = modelfile::clothRecordBytes(file, cloth);
    const std::vector<uint8_t> clothV = join({head(100, {{4, 1}, {96, 9}}), sequence(40, 0)});
    modelfile::addBlockChunk(file, word("ONUN"), word("5200"),
                             {modelfile::Block{1, {clothBytes}, 0}, modelfile::Block{1, {laterBytes}, 0}});
    modelfile::addBlockChunk(file, word("VNUN"), word("0200"),
                             {modelfile::Block{1, {clothV}, 0}, modelfile::Block{1, {}, 0}});
    data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr) << "repeated blocks are read, not refused";
    ASSERT_NE(data->getCloth(), nullptr);
    EXPECT_EQ(data->getCloth()->count, 1u);
    EXPECT_EQ(data->getCloth()->entries()[0].indexList1[0], 6u);
    EXPECT_EQ(data->getClothV(), nullptr);
    data->release();
}

TEST_F(ModelChunksTest, SoftBodiesAndSecondClothFamily) {
    modelfile::ModelFile file;
    roomy(file);
    // Two nodes (one slot, four slots), two links (two slots, none), a group of two indices, one
    // word in each list and a 12-byte entry.
    const std::vector<uint8_t> node0 = join({head(40, {{36, 1}}), head(8, {{0, 5}, {4, 6}})});
    const std::vector<uint8_t> node1 = join({head(40, {{36, 4}}), sequence(32, 0x40)});
    const std::vector<uint8_t> link0 = {1, 2, 3, 4, 2, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0};
    const std::vector<uint8_t> link1 = {9, 9, 9, 9, 0, 0, 0, 0};
    const std::vector<uint8_t> group = join({head(8, {{4, 2}}), head(8, {{0, 3}, {4, 4}})});
    const std::vector<uint8_t> record =
        join({head(104, {{4, 2}, {8, 2}, {12, 1}, {16, 1}, {20, 1}, {24, 1}, {32, 1}}), node0, node1, link0,
              link1, group, head(4, {{0, 51}}), head(4, {{0, 52}}), head(4, {{0, 53}}), sequence(12, 0x60)});
    modelfile::addBlockChunk(file, word("TFOS"), word("0100"), {modelfile::Block{1, {record}, 0}});
    // The second cloth family: one point, no list 1, one 48-byte list-2 entry, 3 raw bytes and no
    // ranges (one over head word 8's count).
    const std::vector<uint8_t> clothS = join({head(192, {{4, 1}, {8, 6}, {16, 1}, {24, 3}}),
                                              sequence(16, 0),
                                              sequence(32, 0),
                                              head(4, {{0, 77}}),
                                              sequence(48, 0x10),
                                              {0xA, 0xB, 0xC}});
    modelfile::addBlockChunk(file, word("SNUN"), word("0100"), {modelfile::Block{1, {clothS}, 0}});
    vxgl::CModelData* data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr);
    const vxgl::S_MODEL_SOFT_BODY_RECORD& body = data->getSoftBodies()->entries()[0];
    EXPECT_EQ(wordIn(body.nodes, 40), 5u);
    EXPECT_EQ(wordIn(body.nodes, 48), 0xFFFFFFFFu) << "unused slot (-1, 0)";
    EXPECT_EQ(wordIn(body.nodes, 52), 0u);
    EXPECT_EQ(body.nodes[80 + 40], 0x40);
    EXPECT_EQ(wordIn(body.links, 8), 7u);
    EXPECT_EQ(wordIn(body.links, 16), 0xFFFFFFFFu);
    EXPECT_EQ(wordIn(body.links, 40 + 8), 0xFFFFFFFFu);
    EXPECT_EQ(body.groups[0][1], 2u);
    EXPECT_EQ(body.groups[0][3], 4u);
    EXPECT_EQ(body.list1[0], 51u);
    EXPECT_EQ(body.list3[0], 53u);
    EXPECT_EQ(body.list4[11], 0x60 + 11);
    const vxgl::S_MODEL_CLOTH_S_RECORD& cloth = data->getClothS()->entries()[0];
    EXPECT_EQ(cloth.pointValues[0], 77u);
    EXPECT_EQ(cloth.list1, nullptr);
    EXPECT_EQ(cloth.list2[47], 0x10 + 47);
    EXPECT_EQ(cloth.rawBytes[2], 0xC);
    EXPECT_EQ(cloth.ranges[1], 5u);
    data->release();

    // A node of five slots and a link of nine are refused.
    for (const auto& [at, value] : {std::pair<size_t, uint8_t>{104 + 36, 5}, {104 + 48 + 72 + 4, 9}}) {
        modelfile::ModelFile bad;
        roomy(bad);
        std::vector<uint8_t> broken = record;
        broken[at] = value;
        modelfile::addBlockChunk(bad, word("TFOS"), word("0100"), {modelfile::Block{1, {broken}, 64}});
        expectRefused(modelfile::writeModelFile(bad), "slots " + std::to_string(value));
    }
}

TEST_F(ModelChunksTest, HairVersionsDefaultsAndFrames) {
    // Points (0,0,0), (1,0,0), (1,1,0); segment 0 from point 0 (along x), segment 1 from point 2
    // (no next point).
    const std::vector<uint8_t> points = [] {
        modelfile::Bytes bytes;
        for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f})
            bytes.f32(v);
        return bytes.data();
    }();
    struct Case {
        uint32_t version;
        size_t headBytes, segmentBytes;
    };
    const Case cases[] = {{word("0100"), 48, 28}, {word("1100"), 52, 28}, {word("2100"), 76, 44}};
    for (const Case& c : cases) {
        modelfile::ModelFile file;
        roomy(file);
        std::vector<uint8_t> segment1(c.segmentBytes, 0x11);
        std::vector<uint8_t> segment0 = head(c.segmentBytes, {{24, 0}});
        segment1[24] = 2;
        segment1[25] = segment1[26] = segment1[27] = 0;
        const std::vector<uint8_t> record =
            join({head(c.headBytes, {{4, 2}, {8, 1}, {12, 3}, {16, 0x16}, {20, 0x20}, {24, 0x24}}), segment0,
                  segment1, head(4, {{0, 99}}), points});
        modelfile::addBlockChunk(file, word("RIAH"), c.version, {modelfile::Block{1, {record}, 0}});
        vxgl::CModelData* data = load(modelfile::writeModelFile(file));
        ASSERT_NE(data, nullptr) << std::hex << c.version;
        const vxgl::S_MODEL_HAIR_RECORD& hair = data->getHair()->entries()[0];
        EXPECT_EQ(hair.indices[0], 99u);
        EXPECT_EQ(hair.points[3], 1.0f);
        float f = 0.0f;
        if (c.version != word("2100")) {
            EXPECT_EQ(wordIn(hair.head, 48), c.version == word("0100") ? 20u : 0u);
            EXPECT_EQ(wordIn(hair.head, 52), 2u);
            std::memcpy(&f, hair.head + 72, 4);
            EXPECT_EQ(f, -1.0f);
            EXPECT_EQ(wordIn(hair.head, 64), 0x20u);
            std::memcpy(&f, hair.segments + 28, 4);
            EXPECT_EQ(f, -1.0f);
            // Along x: n = up x d = (0, 0, -1), frame = d x n = (0, 1, 0).
            float frame[3];
            std::memcpy(frame, hair.segments + 32, sizeof frame);
            EXPECT_FLOAT_EQ(frame[0], 0.0f);
            EXPECT_FLOAT_EQ(frame[1], 1.0f);
            EXPECT_FLOAT_EQ(frame[2], 0.0f);
            EXPECT_EQ(wordIn(hair.segments, 44 + 32), 0u) << "no next point: the frame stays as read";
        } else {
            EXPECT_EQ(hair.segments[44 + 32], 0x11) << "version 2100 carries its frames";
        }
        data->release();
    }
    modelfile::ModelFile file;
    roomy(file);
    modelfile::addBlockChunk(file, word("RIAH"), word("3100"), {modelfile::Block{1, {head(76, {})}, 0}});
    expectRefused(modelfile::writeModelFile(file), "hair version 3100");
}

TEST_F(ModelChunksTest, ClonesShareTablesAndKeepTheSourceAlive) {
    modelfile::ModelFile file = meshFile(drawableGeometry(word("0500")));
    modelfile::addMatrices(file, {std::array<float, 16>{}});
    vxgl::CModelData* source = load(modelfile::writeModelFile(file));
    ASSERT_NE(source, nullptr);
    vxgl::CDX11VertexStream* buffer = source->getVertexBuffers()->entries()[0].buffer;
    vxgl::CModelData* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(source->getRefCount(), 2);
    EXPECT_EQ(buffer->getRefCount(), 2);
    EXPECT_EQ(copy->getVertexBuffers(), source->getVertexBuffers());
    EXPECT_EQ(copy->getMeshGroups(), source->getMeshGroups());
    EXPECT_EQ(copy->getMatrices(), source->getMatrices());
    EXPECT_EQ(copy->getBonePalettes(), source->getBonePalettes());
    EXPECT_EQ(copy->getSkeleton(1), source->getSkeleton(1));
    EXPECT_EQ(copy->getBoxMax().raw()[3], 1.0f);
    // The source goes first: the clone's tables stay valid until the clone goes.
    source->release();
    EXPECT_EQ(buffer->getRefCount(), 2);
    EXPECT_EQ(copy->getVertexBuffers()->entries()[0].stride, 12u);
    copy->release();
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_liveAfterSetUp);
}

// The default callback refuses what it cannot make whole; the framework's callback differs only in
// the '@' names.
TEST_F(ModelChunksTest, DefaultCallbackBuffers) {
    vxgl::ICreateModelDataCallBack callback;
    const std::vector<uint8_t> bytes = sequence(12, 1);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::S_MODEL_VERTEX_BUFFER entry{};
    uint32_t byteCount = 99;
    EXPECT_FALSE(callback.createVertexBuffer(&entry, &byteCount, {0, 4, 4, 0}, stream, m_device));
    EXPECT_EQ(byteCount, 12u) << "the bytes that came";
    EXPECT_EQ(entry.buffer, nullptr);
    stream.setPosition(0);
    ASSERT_TRUE(callback.createVertexBuffer(&entry, &byteCount, {0, 4, 3, 1}, stream, m_device));
    EXPECT_EQ(entry.stride, 4u);
    EXPECT_TRUE(entry.buffer->isDynamic());
    entry.buffer->release();
    stream.setPosition(0);
    vxgl::S_MODEL_INDEX_BUFFER index{};
    EXPECT_FALSE(callback.createIndexBuffer(&index, &byteCount, {12, 8, 0}, stream, m_device));
    EXPECT_EQ(byteCount, 0u);
    ASSERT_TRUE(callback.createIndexBuffer(&index, &byteCount, {3, 32, 0}, stream, m_device));
    EXPECT_EQ(byteCount, 12u);
    EXPECT_EQ(index.buffer->getFormat(), 42u);
    index.buffer->release();
    EXPECT_FALSE(callback.createIndexBuffer(&index, &byteCount, {1, 16, 0}, stream, m_device))
        << "stream at its end";
    EXPECT_TRUE(callback.isSameName("abc", "abc"));
    EXPECT_FALSE(callback.isSameName("abc", "abd"));
    EXPECT_EQ(callback.hashName("@1F", 33), vxgl::hashName("@1F", 33));
}

// Extra vertex streams: once, at most four streams, nothing changed on a refusal.
TEST_F(ModelChunksTest, ExtraVertexStreamsRebuildTheLayoutsOnce) {
    modelfile::ModelFile file;
    modelfile::Geometry geometry;
    addBuffers(geometry);
    modelfile::addGeometry(file, geometry);
    vxgl::CModelData* data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr);
    const vxgl::S_MODEL_LAYOUT_TABLE* before = data->getVertexLayouts();
    vxgl::CDX11VertexDeclaration* declaration = before->items()[0]->declaration;

    std::vector<vxgl::S_VERTEX_ELEMENT> five;
    for (uint16_t stream : {1, 3, 5, 7, 9})
        five.push_back({stream, 0, 0, 0, 5, 1});
    EXPECT_FALSE(data->addVertexStreams(m_device, five.data(), 5, 8));
    EXPECT_FALSE(data->hasExtraStreams());
    EXPECT_EQ(data->getVertexLayouts(), before);
    EXPECT_EQ(declaration->getRefCount(), 1);
    const vxgl::S_VERTEX_ELEMENT badType{2, 0, 31, 0, 5, 1};
    EXPECT_FALSE(data->addVertexStreams(m_device, &badType, 1, 8));

    // Stream 2 reaches byte 12 + 16, stream 3 byte 4 + 8.
    const vxgl::S_VERTEX_ELEMENT extra[] = {{2, 0, 3, 0, 5, 1}, {3, 4, 1, 0, 5, 2}, {2, 12, 3, 0, 5, 3}};
    ASSERT_TRUE(data->addVertexStreams(m_device, extra, 3, 8));
    EXPECT_TRUE(data->hasExtraStreams());
    EXPECT_EQ(data->getExtraStreamCount(), 2u);
    EXPECT_EQ(data->getExtraStream(0), 2);
    EXPECT_EQ(data->getExtraStride(0), 28);
    EXPECT_EQ(data->getExtraStream(1), 3);
    EXPECT_EQ(data->getExtraStride(1), 12);
    EXPECT_EQ(data->getExtraStream(2), 0xFF);
    EXPECT_EQ(data->getInstanceCount(), 8);
    const vxgl::S_MODEL_LAYOUT_TABLE* after = data->getVertexLayouts();
    ASSERT_NE(after, before);
    EXPECT_EQ(after->items()[0]->declaration->getElementCount(), 5u);
    EXPECT_EQ(after->items()[0]->declaration->getRefCount(), 2) << "the rebuilt table's and the one in use";
    EXPECT_EQ(after->items()[0]->bufferIndices()[1], 1u);
    EXPECT_FALSE(data->addVertexStreams(m_device, extra, 1, 8)) << "only once";
    data->release();
    EXPECT_EQ(VxglProbe::declarationCount(*m_device), 0u);
}

// An index buffer of fewer indices than the instance count is replaced by a grown one that keeps
// its indices and takes the added ones from the initial data; a refused operation grows nothing.
TEST_F(ModelChunksTest, ExtraVertexStreamsGrowShortIndexBuffers) {
    modelfile::ModelFile file;
    modelfile::Geometry geometry;
    addBuffers(geometry);
    modelfile::addGeometry(file, geometry);
    vxgl::CModelData* data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr);
    vxgl::CDX11IndexStream* const three = data->getIndexBufferEntry(0)->buffer;
    vxgl::CDX11IndexStream* const four = data->getIndexBufferEntry(1)->buffer;

    // Too many elements for the rebuilt declarations: the operation fails after the growing step.
    const std::vector<vxgl::S_VERTEX_ELEMENT> tooMany(vxgl::CDX11VertexDeclaration::kMaxElements,
                                                      vxgl::S_VERTEX_ELEMENT{2, 0, 3, 0, 5, 1});
    EXPECT_FALSE(data->addVertexStreams(m_device, tooMany.data(), uint32_t(tooMany.size()), 4));
    EXPECT_EQ(data->getIndexBufferEntry(0)->buffer, three);
    EXPECT_EQ(three->getRefCount(), 1);

    const uint16_t tail[] = {7, 9};
    const vxgl::S_VERTEX_ELEMENT extra{2, 0, 3, 0, 5, 1};
    ASSERT_TRUE(data->addVertexStreams(m_device, &extra, 1, 4, tail));
    EXPECT_EQ(data->getIndexBufferEntry(1)->buffer, four) << "four indices already serve four instances";
    vxgl::CDX11IndexStream* grown = data->getIndexBufferEntry(0)->buffer;
    ASSERT_NE(grown, three);
    EXPECT_EQ(grown->getIndexCount(), 4u);
    EXPECT_EQ(grown->getFormat(), 57u);
    void* bytes = nullptr;
    grown->lock(&bytes, 0);
    ASSERT_NE(bytes, nullptr);
    const auto* indices = static_cast<const uint16_t*>(bytes);
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 4), (std::vector<uint16_t>{0, 1, 2, 7}));
    grown->unlock();
    data->release();
}

TEST_F(ModelChunksTest, TableCopiesOwnTheirBuffers) {
    modelfile::ModelFile file;
    modelfile::Geometry geometry;
    addBuffers(geometry);
    geometry.materials = {modelfile::Material{3, 4, {}}};
    geometry.section1 = {std::array<uint8_t, 64>{9}};
    modelfile::addGeometry(file, geometry);
    vxgl::CModelData* data = load(modelfile::writeModelFile(file));
    ASSERT_NE(data, nullptr);
    const vxgl::S_MODEL_VERTEX_BUFFER_TABLE* shared = data->getVertexBuffers();
    const uint32_t second = 1;
    vxgl::S_MODEL_VERTEX_BUFFER_TABLE* copy =
        vxgl::CModelData::copySelectedVertexBuffers(shared, &m_heap, m_device, &second, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->entries()[0].buffer, shared->entries()[0].buffer) << "not listed: shared";
    EXPECT_EQ(shared->entries()[0].buffer->getRefCount(), 2);
    ASSERT_NE(copy->entries()[1].buffer, shared->entries()[1].buffer);
    EXPECT_EQ(gpuBytes(copy->entries()[1].buffer->getBuffer()), sequence(8, 0x80));
    EXPECT_TRUE(copy->entries()[1].buffer->isDynamic());
    EXPECT_EQ(copy->entries()[1].stride, 4u);
    vxgl::CModelData::releaseVertexBufferCopy(copy, &m_heap);
    EXPECT_EQ(shared->entries()[0].buffer->getRefCount(), 1);
    const uint32_t outside = 2;
    EXPECT_EQ(vxgl::CModelData::copySelectedVertexBuffers(shared, &m_heap, m_device, &outside, 1), nullptr);
    copy = vxgl::CModelData::copyVertexBuffers(shared, &m_heap, m_device);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->entries()[0].buffer, shared->entries()[0].buffer);
    EXPECT_EQ(gpuBytes(copy->entries()[0].buffer->getBuffer()), sequence(48, 1));
    vxgl::CModelData::releaseVertexBufferCopy(copy, &m_heap);

    vxgl::S_MODEL_MATERIAL_TABLE* materials = vxgl::CModelData::copyMaterials(data->getMaterials(), &m_heap);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->materials()[0].second, 4);
    EXPECT_EQ(m_heap.getBlockSize(materials) >= 204u, true);
    m_heap.free(materials);
    vxgl::S_MODEL_SECTION1_TABLE* records =
        vxgl::CModelData::copySection1Records(data->getSection1Records(), &m_heap);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->records()[0].bytes[0], 9);
    m_heap.free(records);
    data->release();
}

// Mesh groups copied with their last group repeated or kind 0's in place of a missing kind; a
// parameter set copied with the extra parameters it lacks.
TEST_F(ModelChunksTest, MeshGroupAndParameterSetCopies) {
    modelfile::Geometry geometry = meshGeometry(word("4400"));
    geometry.meshGroups.pop_back();
    geometry.parameterSets = {{{"colour", 0, 1, 4, sequence(16, 1)}}};
    vxgl::CModelData* data = load(modelfile::writeModelFile(meshFile(geometry)));
    ASSERT_NE(data, nullptr);
    const vxgl::S_MODEL_MESH_GROUP_TABLE* groups = data->getMeshGroups();
    for (const bool fill : {false, true}) {
        vxgl::S_MODEL_MESH_GROUP_TABLE* copy = vxgl::CModelData::copyMeshGroups(groups, &m_heap, 2, fill);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->kindCounts[0], 3u);
        EXPECT_EQ(copy->kindCounts[1], fill ? 3u : 0u);
        EXPECT_EQ(copy->count, fill ? 6u : 3u);
        const vxgl::S_MODEL_MESH_GROUP* first = copy->groupOfKind(0, 0);
        EXPECT_NE(first, groups->groupOfKind(0, 0)) << "a copy, not the loaded group";
        EXPECT_EQ(copy->groupOfKind(0, 2), first) << "the last group repeated";
        ASSERT_EQ(first->entryCount(), 3u);
        EXPECT_EQ(first->entries()[1]->paletteStart, 2u);
        EXPECT_EQ(first->entries()[1]->submeshIndices()[1], 2u);
        if (fill) {
            EXPECT_EQ(copy->groupOfKind(1, 0)->entries()[0]->nameHash, vxgl::hashName("A", 33));
        }
        m_heap.free(copy);
    }

    vxgl::S_MODEL_TABLE_GROUP* set = data->getDataTable()->groups[0];
    uint8_t value[4] = {9, 9, 9, 9};
    char same[] = "colour", other[] = "mask";
    vxgl::S_MODEL_TABLE_RECORD extra[2] = {{4, 7, 0, 1, reinterpret_cast<uint8_t*>(same), value},
                                           {4, 5, 0, 1, reinterpret_cast<uint8_t*>(other), value}};
    vxgl::S_MODEL_TABLE_GROUP* copy = vxgl::CModelData::copyParameterSet(set, &m_heap, extra, 2);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->recordCount, 2u) << "\"colour\" is held already";
    EXPECT_STREQ(reinterpret_cast<const char*>(copy->records()[1].inner), "mask");
    EXPECT_NE(copy->records()[0].data, set->records()[0].data);
    EXPECT_EQ(copy->records()[0].data[15], 16);
    EXPECT_EQ(copy->records()[1].data[0], 9);
    m_heap.free(copy);
    std::vector<vxgl::S_MODEL_TABLE_RECORD> many(33, extra[1]);
    EXPECT_EQ(vxgl::CModelData::copyParameterSet(set, &m_heap, many.data(), 33), nullptr);
    data->release();
}

// Each table size, less its fixed head, is what the block size formula adds for the same counts.
TEST(ModelTableSizeTest, SizesMatchTheBlockWeights) {
    namespace size = vxgl::model_table_size;
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> words; // counts word offset, value (multiples of 16)
        uint64_t tableBytes;
        uint64_t head;
    };
    const Case cases[] = {
        {"vertex buffers", {{40, 16}}, size::buffers(16), 8},
        {"materials", {{20, 16}}, size::materials(16), 4},
        {"palettes", {{52, 16}, {56, 32}}, size::bonePalettes(16, 32), 8},
        {"layouts", {{44, 16}, {48, 32}}, size::vertexLayouts(16, 32), 8},
        {"submeshes", {{64, 16}, {68, 16}}, size::submeshes(16, 16), 8},
        {"mesh groups", {{72, 16}, {76, 16}, {80, 32}}, size::meshGroups(16, 16, 32), 32},
        {"cloth springs", {{92, 16}, {96, 16}}, size::clothSprings(16, 16), 8},
        {"cloth vertices", {{132, 16}, {136, 16}, {140, 16}}, size::clothV(16, 16, 16) + 16 * 16, 8},
        {"third cloth kind",
         {{228, 16}, {232, 16}, {236, 16}, {244, 32}},
         size::clothType3(16, 16, 16, 32) + 16 * 16,
         8},
    };
    const uint64_t empty = vxgl::modelBlockSize(vxgl::S_MODEL_COUNTS{});
    for (const Case& c : cases) {
        vxgl::S_MODEL_COUNTS counts;
        for (const auto& [offset, value] : c.words)
            counts.words[offset / 4] = value;
        EXPECT_EQ(vxgl::modelBlockSize(counts) - empty, c.tableBytes - c.head) << c.what;
    }
    EXPECT_EQ(size::hair(0, 5, 5, 5), 0u);
    EXPECT_EQ(size::softBodies(0, 1, 1, 1, 1, 1, 1, 1, 1), 0u);
}

} // namespace
