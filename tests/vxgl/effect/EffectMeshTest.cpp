// Effect mesh files: the head, the instanced declaration and buffers of a mesh record, the index
// formats, entry binding and range checks, and records that must fail before or after creating
// anything.
#include "../dx11/TestDevice.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/VxglProbe.h"

#include "../dx11/Dx11TestSupport.h"
#include "EffectMeshWriter.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace meshtest {

// Counts the buffer requests it forwards to the default implementation.
class CountingCallback final : public vxgl::ICreateEffectMeshContainerCallBack {
public:
    vxgl::CDX11VertexStream* createVertexBuffer(vxgl::CDX11GraphicsDevice* device, vxgl::IInputStream* stream,
                                                const vxgl::S_EFFECT_MESH_COUNTS& counts) override {
        // The count rises before the request is forwarded, so a request whose creation then fails
        // is counted too; the failing records below depend on that.
        ++vertexCalls;
        return ICreateEffectMeshContainerCallBack::createVertexBuffer(device, stream, counts);
    }
    vxgl::CDX11IndexStream* createIndexBuffer(vxgl::CDX11GraphicsDevice* device, vxgl::IInputStream* stream,
                                              const vxgl::S_EFFECT_MESH_COUNTS& counts) override {
        ++indexCalls;
        return ICreateEffectMeshContainerCallBack::createIndexBuffer(device, stream, counts);
    }
    int vertexCalls = 0;
    int indexCalls = 0;
};

// Opens a device for a test and checks afterwards that closing it brought everything back to the
// baseline taken at the start. The file image is a member, so its bytes outlive create() and stay
// valid for as long as m_stream may refer to them.
class EffectMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dx11test::openTestDevice(&m_allocator, &m_device, &m_baseline));
    }
    // The order matters: releases still waiting in the queue are carried out while the device
    // exists, then the device goes, and only then can the allocator be compared with the baseline.
    void TearDown() override {
        m_device->processReleaseQueue();
        m_device->release();
        dx11test::expectDeviceClosed(m_allocator, m_baseline);
    }
    void open(const std::vector<uint8_t>& bytes) { m_stream.setBuffer(bytes.data(), 0, bytes.size()); }
    // Returns nullptr when the file is refused; otherwise the caller owns one reference and must
    // release it before TearDown compares the counts.
    vxgl::CEffectMeshContainer* create(const effectfile::EffectMeshFile& file) {
        m_image.clear();
        effectfile::writeEffectMeshFile(file, m_image);
        open(m_image);
        return vxgl::CEffectMeshContainer::CreateEffectMeshContainer(m_device, &m_stream, &m_allocator);
    }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CByteArrayInputStream m_stream;
    std::vector<uint8_t> m_image;
    int64_t m_baseline = 0;
};

// Runs one triangle through three index formats. Three indices take 3 x 2 = 6 bytes in format 1
// and 3 x 4 = 12 in format 2; format 3 stores single bytes, which become two bytes each in the
// buffer, so 6 again.
TEST_F(EffectMeshTest, MeshRecordBecomesAnInstancedDeclarationWithBuffers) {
    struct Case {
        uint32_t format;
        uint32_t indexBytes; // in the buffer: eight-bit indices are widened
    };
    for (const Case& c : {Case{1, 6}, Case{2, 12}, Case{3, 6}}) {
        SCOPED_TRACE(c.format);
        // An entry right behind shows the record's index data was exactly count x size bytes.
        vxgl::CEffectMeshContainer* container = create(effectfile::EffectMeshFile{
            0, {effectfile::makeTriangleMesh(c.format)}, {effectfile::EffectMeshEntry{0, 2, {7, 8}, 1, 2}}});
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getRefCount(), 1);
        const vxgl::S_EFFECT_MESH& mesh = *container->getMesh(0);
        ASSERT_NE(mesh.declaration, nullptr);
        // Five instance elements come first and the triangle's single element follows them, at
        // index 5. The memcmp below spans just the instance layout, which is why element 5 is
        // checked by itself.
        ASSERT_EQ(mesh.declaration->getElementCount(), 6u);
        const vxgl::S_VERTEX_ELEMENT* elements = mesh.declaration->getElements();
        EXPECT_EQ(std::memcmp(elements, vxgl::kEffectMeshInstanceLayout, sizeof(vxgl::kEffectMeshInstanceLayout)), 0);
        EXPECT_EQ(elements[5].stream, 0) << "the mesh's own elements read stream 0";
        EXPECT_EQ(elements[5].type, 2);
        EXPECT_EQ(mesh.vertexStride, 12u);
        // Three vertices of 12 bytes each.
        EXPECT_EQ(mesh.vertexBuffer->getSize(), 36u);
        EXPECT_EQ(mesh.indexBuffer->getByteSize(), c.indexBytes);
        EXPECT_EQ(mesh.indexBuffer->getIndexCount(), 3u);
        ASSERT_EQ(container->getEntryCount(), 1u);
        // The entry was written as mesh 0, two indices, carried values 7 and 8, first index 1 and
        // base vertex 2. It just fits: 1 + 2 reaches the end of the three indices, and vertex 2 is
        // the last of three.
        const vxgl::S_EFFECT_MESH_ENTRY& entry = *container->getEntry(0);
        EXPECT_EQ(entry.mesh, &mesh);
        EXPECT_EQ(entry.indexCount, 2u);
        EXPECT_EQ(entry.carried[0], 7);
        EXPECT_EQ(entry.carried[1], 8);
        EXPECT_EQ(entry.firstIndex, 1);
        EXPECT_EQ(entry.baseVertex, 2);
        EXPECT_EQ(container->getEntry(1), nullptr);
        container->release();
        m_device->processReleaseQueue();
    }
}

TEST_F(EffectMeshTest, IndexDataIsCountTimesTheFormatsSize) {
    // Six indices of each format; the entry behind them reads only when exactly 24, 12 or 6
    // index bytes were taken.
    for (uint32_t format : {2u, 1u, 0u}) {
        SCOPED_TRACE(format);
        effectfile::EffectMeshRecord mesh = effectfile::makeTriangleMesh(format);
        // The count and the data have to change together. With a count of 6 and the triangle's own
        // data, the reader would take the entry's bytes for indices.
        mesh.indexCount = 6;
        // Format 0 falls through to one byte per index, which gives the 24, 12 and 6 bytes for the
        // three rounds.
        const uint32_t size = format == 2 ? 4 : format == 1 ? 2 : 1;
        mesh.indexData.assign(6 * size, 0);
        vxgl::CEffectMeshContainer* container =
            create(effectfile::EffectMeshFile{0, {mesh}, {effectfile::EffectMeshEntry{0, 6, {}, 0, 0}}});
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getMesh(0)->indexBuffer->getIndexCount(), 6u);
        container->release();
        m_device->processReleaseQueue();
    }
}

// An empty file is valid and yields a container, while a bad head or a missing stream yields
// nullptr.
TEST_F(EffectMeshTest, HeadIsCheckedBeforeAnythingIsMade) {
    {
        // No meshes and no entries: an empty container.
        vxgl::CEffectMeshContainer* container = create(effectfile::EffectMeshFile{});
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getRefCount(), 1);
        EXPECT_EQ(container->getMeshCount(), 0u);
        EXPECT_EQ(container->getEntryCount(), 0u);
        // Index 0 is already past the end when the count is 0, so the lookup answers nullptr
        // instead of reading the list.
        EXPECT_EQ(container->getMesh(0), nullptr);
        container->release();
    }
    std::vector<uint8_t> image;
    // The first field of this file is 1 where the files that load have 0; the mesh itself is a
    // good one.
    effectfile::writeEffectMeshFile(effectfile::EffectMeshFile{1, {effectfile::makeTriangleMesh(1)}, {}}, image);
    std::vector<uint8_t> foreign;
    effectfile::writeEffectMeshFile(effectfile::EffectMeshFile{0, {effectfile::makeTriangleMesh(1)}, {}}, foreign);
    // Written with 0 in the first field, this file differs from a loadable one in byte 3 alone.
    foreign[3] = 'H';
    std::vector<uint8_t> shortHead = foreign;
    shortHead.resize(15);
    for (const std::vector<uint8_t>* bytes : {&image, &foreign, &shortHead}) {
        // The device was opened with m_allocator, which has therefore served blocks already. A
        // fresh allocator for each image shows what this one call asked for.
        dx11test::CountingAllocator untouched;
        open(*bytes);
        EXPECT_EQ(vxgl::CEffectMeshContainer::CreateEffectMeshContainer(m_device, &m_stream, &untouched), nullptr);
        EXPECT_EQ(untouched.largestBlock(), 0u) << "nothing allocated";
    }
    EXPECT_EQ(vxgl::CEffectMeshContainer::CreateEffectMeshContainer(m_device, nullptr, &m_allocator), nullptr);
}

TEST_F(EffectMeshTest, NoElementsGiveTheFiveInstanceElements) {
    effectfile::EffectMeshRecord mesh = effectfile::makeTriangleMesh(1);
    // The stride and the vertex data stay as they were, so the missing elements are the one
    // difference and must not make the record fail.
    mesh.elements.clear();
    vxgl::CEffectMeshContainer* container = create(effectfile::EffectMeshFile{0, {mesh}, {}});
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getMesh(0)->declaration->getElementCount(), vxgl::kEffectMeshInstanceElements);
    container->release();
    m_device->processReleaseQueue();
}

// Feeds single records straight to the reader. The callback counts tell how far it got: 0 and 0
// means it stopped before the buffers, 1 and 0 at the vertex buffer, 1 and 1 at the index buffer.
TEST_F(EffectMeshTest, BadMeshRecordsFailAndLeaveNothing) {
    struct Case {
        const char* name;
        // An edit either changes the record before it is written or resizes the empty byte vector.
        // In the second case the contents are ignored and the size becomes the length to cut the
        // written record to.
        void (*edit)(effectfile::EffectMeshRecord& mesh, std::vector<uint8_t>& bytes);
        int vertexCalls;
        int indexCalls;
    };
    // Some of the numbers: four vertices of 12 bytes need 48 bytes where 36 are stored, and the
    // index data is cleared so that it cannot fill the gap. 0x40000000 x 0x100 is 2^38, whose low
    // 32 bits are 0, so a product kept in 32 bits would look like an empty buffer. Dropping one
    // index byte leaves 5 of 6.
    const Case cases[] = {
        {"twelve elements", [](effectfile::EffectMeshRecord& m, std::vector<uint8_t>&) { m.elements.resize(12, m.elements[0]); }, 0, 0},
        {"short elements", [](effectfile::EffectMeshRecord&, std::vector<uint8_t>& b) { b.resize(10); }, 0, 0},
        {"short counts", [](effectfile::EffectMeshRecord&, std::vector<uint8_t>& b) { b.resize(20); }, 0, 0},
        {"short vertex data", [](effectfile::EffectMeshRecord& m, std::vector<uint8_t>&) { m.vertexCount = 4; m.indexData.clear(); }, 1, 0},
        {"short index data", [](effectfile::EffectMeshRecord& m, std::vector<uint8_t>&) { m.indexData.pop_back(); }, 1, 1},
        {"vertex bytes above 4 GiB", [](effectfile::EffectMeshRecord& m, std::vector<uint8_t>&) { m.vertexCount = 0x40000000; m.vertexStride = 0x100; }, 1, 0},
        {"no vertices", [](effectfile::EffectMeshRecord& m, std::vector<uint8_t>&) { m.vertexCount = 0; m.vertexData.clear(); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effectfile::EffectMeshRecord record = effectfile::makeTriangleMesh(1);
        std::vector<uint8_t> bytes;
        c.edit(record, bytes);
        // Must be read before the vector is cleared and reused for the record. "short counts"
        // gives 20 here; an edit that leaves the vector alone gives 0, which means no cut.
        const size_t cut = bytes.size();
        bytes.clear();
        effectfile::appendMeshRecord(bytes, record);
        if (cut != 0)
            bytes.resize(cut);
        open(bytes);
        const uint32_t declarations = VxglProbe::declarationCount(*m_device);
        const int64_t live = platform::gpu::liveObjectsTotal();
        CountingCallback callback;
        vxgl::S_EFFECT_MESH mesh;
        EXPECT_FALSE(vxgl::readEffectMeshRecord(&mesh, m_device, &m_stream, &m_allocator, &callback));
        EXPECT_EQ(callback.vertexCalls, c.vertexCalls);
        EXPECT_EQ(callback.indexCalls, c.indexCalls);
        // A failed read must hand back null pointers, even when the declaration or the vertex
        // buffer had been made before the failure.
        EXPECT_EQ(mesh.declaration, nullptr);
        EXPECT_EQ(mesh.vertexBuffer, nullptr);
        // Released GPU objects can still be waiting in the queue and would count as live, so it is
        // emptied before the comparison.
        m_device->processReleaseQueue();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), live);
        // Records that got as far as a vertex buffer request are not held to an unchanged
        // declaration count, because the declaration comes before that request.
        if (c.vertexCalls == 0) {
            EXPECT_EQ(VxglProbe::declarationCount(*m_device), declarations) << "failed before the declaration";
        }
    }
}

TEST_F(EffectMeshTest, EntriesMustStayInsideAnExistingMesh) {
    // Two triangle meshes of three vertices and three indices each.
    struct Case {
        const char* name;
        effectfile::EffectMeshEntry entry;
        // Drops the last byte of the file, which belongs to the entry because entries are written
        // after the meshes.
        bool cut;
        bool read;
    };
    // An entry lists mesh number, index count, carried values, first index and base vertex. First
    // index 2 plus one index ends exactly at 3 and passes; 1 + 3 = 4 does not. Base vertex 3
    // equals the vertex count and is refused. The low 16 bits of 65536 are 0, so the count must be
    // checked before it is narrowed, or it would pass as an empty range.
    const Case cases[] = {
        {"first mesh", {0, 3, {}, 0, 0}, false, true},
        {"second mesh, last vertex", {1, 1, {}, 2, 2}, false, true},
        {"mesh number = mesh count", {2, 3, {}, 0, 0}, false, false},
        {"short record", {0, 3, {}, 0, 0}, true, false},
        {"indices past the mesh", {0, 3, {}, 1, 0}, false, false},
        {"base vertex past the mesh", {0, 3, {}, 0, 3}, false, false},
        {"index count above 16 bits", {0, 65536, {}, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        effectfile::writeEffectMeshFile(
            effectfile::EffectMeshFile{
                0, {effectfile::makeTriangleMesh(1), effectfile::makeTriangleMesh(2)}, {c.entry}},
            bytes);
        if (c.cut)
            bytes.pop_back();
        // Both baselines are taken anew for each case, so a leak is reported under the case that
        // caused it.
        const int64_t live = platform::gpu::liveObjectsTotal();
        const size_t blocks = m_allocator.liveBlocks();
        open(bytes);
        vxgl::CEffectMeshContainer* container =
            vxgl::CEffectMeshContainer::CreateEffectMeshContainer(m_device, &m_stream, &m_allocator);
        EXPECT_EQ(container != nullptr, c.read);
        if (container != nullptr) {
            EXPECT_EQ(container->getEntry(0)->mesh, container->getMesh(c.entry.mesh));
            container->release();
        }
        m_device->processReleaseQueue();
        // Holds for refused files too: by the time an entry is rejected both meshes have been
        // built, and the failure path has to give them back.
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), live) << "both meshes released";
        EXPECT_EQ(m_allocator.liveBlocks(), blocks);
    }
}

} // namespace meshtest
