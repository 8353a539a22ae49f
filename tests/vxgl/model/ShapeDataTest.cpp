// Shape files on a graphics device: parts and their targets, refused files leaving nothing
// behind, the weight blend into vertex buffers, the buffer copies a model object morphs, the
// double-buffered exchange, shape motions of both formats and the private clone.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../dx11/Dx11TestSupport.h"
#include "ModelFileWriter.h"
#include "MotionFileWriter.h"
#include "ShapeFileWriter.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/MotionData2.h"
#include "vxgl/model/ShapeData.h"

namespace shapetest {

using Position = std::array<float, 3>;
// The blend may write only the 12 position bytes of a vertex. The other four carry this value, and
// positionsOf checks them on each readback, so a write that is too wide or a wrong stride shows up
// as a failure.
constexpr uint8_t kMarker = 0xAB;

// Layout 0: a 16-byte vertex (position, then four marker bytes) in buffer 0 and a colour in
// buffer 1; layout 1: the colour alone (no position).
std::vector<uint8_t> meshModel(const std::vector<Position>& positions) {
    modelfile::Geometry geometry;
    std::vector<uint8_t> vertices;
    for (const Position& p : positions) {
        const size_t at = vertices.size();
        // The new 16 bytes are filled with the marker first, then the copy covers the first 12.
        // Vertex 1, for example, takes bytes 16 to 31: position in 16 to 27, marker in 28 to 31.
        vertices.resize(at + 16, kMarker);
        std::memcpy(vertices.data() + at, p.data(), 12);
    }
    geometry.vertexBuffers = {{16, 1, vertices}, {4, 1, std::vector<uint8_t>(positions.size() * 4, 0x11)}};
    modelfile::VertexLayout withPosition;
    withPosition.buffers = {0, 1};
    // The first number of an element indexes the layout's own buffer list, not the geometry's
    // buffers. The colour is therefore 1 here, where the list is {0, 1}, and 0 in the colour-only
    // layout, whose list is {1}.
    withPosition.elements = {{0, 0, 2, 0, 0, 0}, {1, 0, 5, 0, 3, 0}};
    modelfile::VertexLayout colourOnly;
    colourOnly.buffers = {1};
    colourOnly.elements = {{0, 0, 5, 0, 3, 0}};
    geometry.layouts = {withPosition, colourOnly};
    modelfile::ModelFile file;
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

// Base vertices differ in x alone, while one target moves y and the other z. Each blended
// coordinate therefore tells which source it came from. Targets hold offsets added to the base,
// not finished positions.
const std::vector<Position> kBase = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
const std::vector<Position> kUp = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
const std::vector<Position> kForwardShort = {{0, 0, 1}, {0, 0, 1}}; // one vertex fewer

// Part 0 has two targets of 3 and 2 vertices, part 1 has none. The gaps are non-zero, so a reader
// has to follow the stored offsets instead of assuming that the parts are packed. Tests edit the
// returned file before writing it.
modelfile::ShapeFile twoTargetFile() {
    modelfile::ShapeFile file;
    modelfile::ShapePart part;
    part.targets = {meshModel(kUp), meshModel(kForwardShort)};
    part.gap = 12;
    file.parts = {part, modelfile::ShapePart{}};
    file.headerGap = 8;
    return file;
}

// Leak checking is built into the fixture: GPU objects and heap blocks are counted at fixed points
// and must return to those counts. A test therefore has to release everything it creates before it
// ends, and in the same heap and device the fixture uses.
class ShapeDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Counted before the device exists, because TearDown compares against it after the device
        // is released.
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
        m_memory.resize(8u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
        m_base = loadModel(meshModel(kBase));
        ASSERT_NE(m_base, nullptr);
        // Both counts are taken with only the base model loaded. Tests compare against them to
        // show that a shape, its copies or a refused file left nothing behind.
        m_liveWithBase = platform::gpu::liveObjectsTotal();
        m_blocksWithBase = m_heap.getUsedBlockCount();
    }

    void TearDown() override {
        // gtest runs TearDown even when an assertion stopped SetUp, so the base may still be null
        // here.
        if (m_base != nullptr)
            m_base->release();
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0) << "blocks left allocated";
        // The test hook was built on the device's GPU device, so it goes before the device, and
        // both go before the final count of live objects.
        m_test.reset();
        m_device->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        platform::gpu::resetDisplayControls();
    }

    // The caller owns one reference to the returned model and has to release it. The stream is
    // local and reads the caller's bytes in place of a file.
    vxgl::CModelData* loadModel(const std::vector<uint8_t>& bytes) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::CModelData::CreateModelData(stream, m_device, &m_heap, nullptr);
    }
    // The base may be null. The shape then loads without base positions, and prepareBases has to
    // supply them later.
    vxgl::CShapeData* loadShape(const std::vector<uint8_t>& bytes, vxgl::CModelData* base) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::CShapeData::createShapeData(stream, base, m_device, &m_heap, nullptr);
    }
    // The positions a vertex buffer holds (16-byte vertices), with a check of the marker bytes.
    std::vector<Position> positionsOf(vxgl::CDX11VertexStream* buffer) {
        const std::vector<uint8_t> bytes = m_test->subresourceBytes(buffer->getBuffer(), 0);
        std::vector<Position> out(bytes.size() / 16);
        for (size_t v = 0; v < out.size(); ++v) {
            std::memcpy(out[v].data(), bytes.data() + v * 16, 12);
            for (size_t k = 12; k < 16; ++k)
                EXPECT_EQ(bytes[v * 16 + k], kMarker) << "vertex " << v << " keeps its other bytes";
        }
        return out;
    }
    // The size check is fatal only to this helper: it returns early, and the calling test carries
    // on. The comparison allows 1e-4, which is finer than the smallest weight step the tests tell
    // apart.
    void expectPositions(vxgl::CDX11VertexStream* buffer, const std::vector<Position>& expected, const char* what) {
        const std::vector<Position> got = positionsOf(buffer);
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (size_t v = 0; v < got.size(); ++v)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[v][size_t(c)], expected[v][size_t(c)], 1e-4f) << what << " vertex " << v;
    }

    int64_t m_baseline = 0;
    int64_t m_liveWithBase = 0;
    int64_t m_blocksWithBase = 0;
    dx11test::CountingAllocator m_deviceAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    // Backing storage for m_heap. It is declared before the heap so that it is destroyed after it,
    // and it must not be resized once the heap has been initialised on it.
    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
    // The fixture's own reference, released in TearDown. A test that takes further references has
    // to give them back.
    vxgl::CModelData* m_base = nullptr;
};

TEST_F(ShapeDataTest, PartsTargetsAndGapsAreRead) {
    vxgl::CShapeData* shape = loadShape(modelfile::writeShapeFile(twoTargetFile()), m_base);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->getPartCount(), 2u);
    const vxgl::CShapePartData* part = shape->getPart(0);
    ASSERT_EQ(part->getTargetCount(), 2);
    EXPECT_EQ(part->getPositionBuffer(), 0);
    EXPECT_EQ(part->getPositionOffset(), 0);
    EXPECT_EQ(part->getTarget(0)->vertexCount, 3u);
    EXPECT_EQ(part->getTarget(1)->vertexCount, 2u);
    EXPECT_EQ(part->getTarget(0)->positions[2].y(), 1.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(part->getTarget(0)->positions) % 128, 0u) << "128-byte aligned";
    EXPECT_EQ(part->getBasePositions()->positions[2].x(), 2.0f);
    EXPECT_EQ(shape->getPart(1)->getTargetCount(), 0);
    // Targets are stored in the file as complete models, but only their positions are kept. The
    // GPU objects made while reading them must be gone once loading is done.
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_liveWithBase) << "the target models are gone";
    shape->release();

    // The part count is any 16-bit number: 33 parts load.
    modelfile::ShapeFile many = twoTargetFile();
    // Part 0 and the empty part 1 stay, and 31 default parts without targets are added behind
    // them.
    many.parts.resize(33);
    vxgl::CShapeData* wide = loadShape(modelfile::writeShapeFile(many), m_base);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getPartCount(), 33u);
    wide->release();

    modelfile::ShapeFile empty;
    // With no parts there is nothing to prepare, so a null base is accepted and the result is a
    // valid object with zero parts, not a refusal.
    vxgl::CShapeData* none = loadShape(modelfile::writeShapeFile(empty), nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getPartCount(), 0u);
    none->release();
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_blocksWithBase);
}

TEST_F(ShapeDataTest, BrokenFilesAreRefusedWithNothingLeft) {
    using FileChange = void (*)(modelfile::ShapeFile&);
    using ByteChange = void (*)(std::vector<uint8_t>&);
    // Each case damages the file in one of two ways: file changes the description before it is
    // written, bytes changes the finished bytes afterwards. The unused one is null and is skipped.
    struct Case {
        const char* what;
        FileChange file;
        ByteChange bytes;
    };
    // The positions used below, such as 24, 40, 200 and byte 36, are measured against the file
    // twoTargetFile writes, with its two parts and header gap of 8. Changing that file means
    // checking that each case still breaks what its name says.
    const Case cases[] = {
        {"bad magic", nullptr, [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"bad version", [](modelfile::ShapeFile& f) { f.version = 0x30303130; }, nullptr},
        {"offsets going back", [](modelfile::ShapeFile& f) { f.offsetOverrides = {-1, 24}; }, nullptr},
        {"a part past the file size", [](modelfile::ShapeFile& f) { f.fileSizeOverride = 40; }, nullptr},
        {"a part running into the next", [](modelfile::ShapeFile& f) { f.offsetOverrides = {-1, 200}; }, nullptr},
        {"bad part head", nullptr, [](std::vector<uint8_t>& b) { b[36] = 'X'; }},
        {"cut inside a target", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        {"the part count beyond the offsets", [](modelfile::ShapeFile& f) { f.partCountOverride = 30; }, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so that one case's damage does not carry over into the next.
        modelfile::ShapeFile file = twoTargetFile();
        if (c.file != nullptr)
            c.file(file);
        std::vector<uint8_t> bytes = modelfile::writeShapeFile(file);
        if (c.bytes != nullptr)
            c.bytes(bytes);
        EXPECT_EQ(loadShape(bytes, m_base), nullptr) << c.what;
        // A refusal can come after part of the file has been read, as with the cut inside a
        // target. Whatever was allocated up to that point must be given back.
        EXPECT_EQ(m_heap.getUsedBlockCount(), m_blocksWithBase) << c.what;
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_liveWithBase) << c.what;
    }
}

TEST_F(ShapeDataTest, WeightsBlendFromTheThresholdOverEachTargetsOwnVertices) {
    vxgl::CShapeData* shape = loadShape(modelfile::writeShapeFile(twoTargetFile()), m_base);
    ASSERT_NE(shape, nullptr);
    vxgl::S_MODEL_VERTEX_BUFFER_TABLE* copy = shape->cloneShapeVertexBuffers(m_base);
    ASSERT_NE(copy, nullptr);
    vxgl::CDX11VertexStream* buffer = copy->entries()[0].buffer;
    const vxgl::CShapePartData* part = shape->getPart(0);

    // Vertex 0 becomes (0,0,0) + 1.0 * (0,1,0) + 0.5 * (0,0,1) = (0, 1, 0.5). Vertex 2 lies past
    // the end of the second target, which has two vertices, so its z stays 0.
    const float full[] = {1.0f, 0.5f};
    part->applyWeights(copy, full, 2);
    expectPositions(buffer, {{0, 1, 0.5f}, {1, 1, 0.5f}, {2, 1, 0}}, "the short target stops at its end");
    const float threshold[] = {0.0499f, 0.05f};
    // The y of 1 written by the previous call is gone afterwards, so each call starts from the
    // stored base positions and does not add to what the buffer holds. Had 0.0499 counted, y would
    // be 0.0499, far outside the tolerance.
    part->applyWeights(copy, threshold, 2);
    expectPositions(buffer, {{0, 0, 0.05f}, {1, 0, 0.05f}, {2, 0, 0}}, "0.05 counts, 0.0499 not");
    // The array still holds 0.5 for the second target, but a count of 1 keeps it from being read,
    // so z stays 0.
    part->applyWeights(copy, full, 1);
    expectPositions(buffer, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, "only count weights");

    // The part without targets writes the base; one whose layout has no position writes nothing.
    shape->getPart(1)->applyWeights(copy, full, 2);
    // The buffer held y = 1 before this call. Finding the base positions shows that the part did
    // write, and did not simply leave the buffer alone.
    expectPositions(buffer, kBase, "no targets: the base");
    shape->releaseShapeVertexBuffers(copy);
    shape->release();
}

TEST_F(ShapeDataTest, OnlyTheFirst1024WeightsAreLookedAt) {
    modelfile::ShapeFile file;
    modelfile::ShapePart part;
    const std::vector<uint8_t> up = meshModel({{0, 1, 0}});
    part.targets.assign(1025, up);
    file.parts = {part};
    vxgl::CModelData* base = loadModel(meshModel({{0, 0, 0}}));
    ASSERT_NE(base, nullptr);
    vxgl::CShapeData* shape = loadShape(modelfile::writeShapeFile(file), base);
    ASSERT_NE(shape, nullptr);
    vxgl::S_MODEL_VERTEX_BUFFER_TABLE* copy = shape->cloneShapeVertexBuffers(base);
    ASSERT_NE(copy, nullptr);
    std::vector<float> weights(1025, 0.0f);
    // Index 1023 is the last one looked at. If index 1024 were read as well, y would be 1 + 2 = 3
    // instead of 1.
    weights[1023] = 1.0f;
    weights[1024] = 2.0f;
    shape->getPart(0)->applyWeights(copy, weights.data(), 1025);
    EXPECT_EQ(positionsOf(copy->entries()[0].buffer)[0][1], 1.0f) << "weight 1024 is not looked at";
    shape->releaseShapeVertexBuffers(copy);
    shape->release();
    base->release();
}

TEST_F(ShapeDataTest, BasesArePreparedOnceAndALayoutWithoutPositionsIsEmpty) {
    modelfile::ShapeFile file = twoTargetFile();
    file.parts[1].layoutIndex = 1; // the colour-only layout
    // Loaded without a base, so the parts start unprepared: no base record and a position buffer
    // of -1.
    vxgl::CShapeData* shape = loadShape(modelfile::writeShapeFile(file), nullptr);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getPart(0)->getBasePositions(), nullptr);
    EXPECT_EQ(shape->getPart(0)->getPositionBuffer(), -1);
    ASSERT_TRUE(shape->prepareBases(m_base, &m_heap, nullptr));
    const vxgl::CShapePartData* noPosition = shape->getPart(1);
    // A record whose positions are null means the part was prepared but has nothing to blend. A
    // null record means it was not prepared yet. The two states must stay distinct, because a
    // second preparation is refused.
    ASSERT_NE(noPosition->getBasePositions(), nullptr);
    EXPECT_EQ(noPosition->getBasePositions()->positions, nullptr) << "an empty record";
    EXPECT_EQ(noPosition->getPositionBuffer(), -1);
    EXPECT_FALSE(shape->getPart(0)->prepareBase(m_base, &m_heap, nullptr)) << "second prepareBase";
    EXPECT_FALSE(shape->prepareBases(m_base, &m_heap, nullptr)) << "stops at the first part";
    vxgl::S_MODEL_VERTEX_BUFFER_TABLE* copy = shape->cloneShapeVertexBuffers(m_base);
    ASSERT_NE(copy, nullptr);
    const float weights[] = {1.0f};
    // Entry 1 is the colour buffer, the only one this part's layout uses. Its bytes are kept to
    // show that applying weights without a position element changes nothing.
    const std::vector<uint8_t> before = m_test->subresourceBytes(copy->entries()[1].buffer->getBuffer(), 0);
    noPosition->applyWeights(copy, weights, 1);
    EXPECT_EQ(m_test->subresourceBytes(copy->entries()[1].buffer->getBuffer(), 0), before);
    shape->releaseShapeVertexBuffers(copy);
    shape->release();
}

TEST_F(ShapeDataTest, CopiesCoverOnlyThePartsSlotsAndAFailedCopyLeavesNothing) {
    vxgl::CShapeData* shape = loadShape(modelfile::writeShapeFile(twoTargetFile()), m_base);
    ASSERT_NE(shape, nullptr);
    vxgl::CDX11VertexStream* shared = m_base->getVertexBuffers()->entries()[1].buffer;
    const int32_t sharedRefs = shared->getRefCount();
    vxgl::S_MODEL_VERTEX_BUFFER_TABLE* copy = shape->cloneShapeVertexBuffers(m_base);
    ASSERT_NE(copy, nullptr);
    // Buffer 0 holds the positions a part writes, so the table gets its own copy of it. The colour
    // buffer is not written, so the table points at the base's buffer and holds one more reference
    // to it until it is released.
    EXPECT_NE(copy->entries()[0].buffer, m_base->getVertexBuffers()->entries()[0].buffer);
    EXPECT_EQ(copy->entries()[1].buffer, shared);
    EXPECT_EQ(shared->getRefCount(), sharedRefs + 1);
    shape->releaseShapeVertexBuffers(copy);
    EXPECT_EQ(shared->getRefCount(), sharedRefs);

    const int64_t live = platform::gpu::liveObjectsTotal();
    const int64_t blocks = m_heap.getUsedBlockCount();
    // Each buffer creation now fails, so the copy of buffer 0 cannot be made. The call must return
    // null and undo its own work, including any reference taken on the shared colour buffer. The
    // failure is switched off again right after.
    m_test->failAlways(platform::gpu::Call::CreateBuffer, true);
    EXPECT_EQ(shape->cloneShapeVertexBuffers(m_base), nullptr);
    m_test->failAlways(platform::gpu::Call::CreateBuffer, false);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), live);
    EXPECT_EQ(m_heap.getUsedBlockCount(), blocks);
    EXPECT_EQ(shared->getRefCount(), sharedRefs);
    shape->release();
}

// Adds a model object that draws m_base. The object takes its own reference to the model, next to
// the one the fixture holds.
class ShapeObjectTest : public ShapeDataTest {
protected:
    void SetUp() override {
        ShapeDataTest::SetUp();
        m_shape = loadShape(modelfile::writeShapeFile(twoTargetFile()), m_base);
        ASSERT_NE(m_shape, nullptr);
        ASSERT_TRUE(m_object.setup(nullptr, m_base, nullptr));
    }
    void TearDown() override {
        // The object lets go first, then the shape, and the base fixture goes last because it
        // expects an empty heap. In the last test the model data has already been released, so
        // this is then a second call.
        m_object.releaseModelData();
        if (m_shape != nullptr)
            m_shape->release();
        ShapeDataTest::TearDown();
    }
    // Looked up anew on each call, because applying weights exchanges the buffer in the table and
    // a clone replaces the whole model data. A pointer kept from earlier may no longer be the
    // drawn one.
    vxgl::CDX11VertexStream* drawn() { return m_object.getModelData()->getVertexBuffers()->entries()[0].buffer; }

    vxgl::CShapeData* m_shape = nullptr;
    vxgl::CModelObject m_object;
};

TEST_F(ShapeObjectTest, WeightsAreWrittenAndExchangedTwiceBackToTheSameBuffer) {
    m_object.setShapeData(m_shape);
    // The binding is the object's table of copies. Applying weights writes the binding's buffer
    // and then exchanges it with the drawn one, so the binding afterwards holds the buffer that
    // was drawn before.
    const vxgl::S_MODEL_VERTEX_BUFFER_TABLE* binding = m_object.getShapeBinding();
    ASSERT_NE(binding, nullptr);
    vxgl::CDX11VertexStream* original = drawn();
    vxgl::CDX11VertexStream* copy = binding->entries()[0].buffer;
    const float weights[] = {1.0f, 0.0f};
    m_object.applyShapeWeights(0, weights, 2);
    EXPECT_EQ(drawn(), copy) << "the written buffer is drawn";
    expectPositions(drawn(), {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, "blended");
    m_object.applyShapeWeights(0, weights, 2);
    // The second application wrote the original buffer, which the first had moved into the
    // binding, and exchanged it back. The original is drawn again, but with blended positions in
    // it.
    EXPECT_EQ(drawn(), original) << "two exchanges";
    m_object.restoreShapeClone();
    EXPECT_EQ(drawn(), original);

    // The same shape again makes new copies. After an odd number of applications the model data
    // keeps drawing the blend: its own buffer is not shared, so the restore leaves it.
    const int64_t created = m_test->countCalls(platform::gpu::Call::CreateBuffer);
    // Setting the same shape again is not a shortcut: the binding is rebuilt with a new copy of
    // buffer 0, while the colour buffer is still shared with the base.
    m_object.setShapeData(m_shape);
    ASSERT_NE(m_object.getShapeBinding(), nullptr);
    EXPECT_GT(m_test->countCalls(platform::gpu::Call::CreateBuffer), created) << "a new copy";
    EXPECT_EQ(m_object.getShapeBinding()->entries()[1].buffer, m_base->getVertexBuffers()->entries()[1].buffer);
    m_object.applyShapeWeights(0, weights, 2);
    m_object.restoreShapeClone();
    expectPositions(drawn(), {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, "still the blend");
    m_object.setShapeData(nullptr);
    EXPECT_EQ(m_object.getShapeBinding(), nullptr);
    // After the odd number of exchanges the binding held the buffer that used to be drawn, and
    // that one was freed with it. The model data keeps the former copy, so the total is the same
    // as with the base alone.
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_liveWithBase) << "the copies went with the binding";
}

TEST_F(ShapeObjectTest, ShapeMotionsOfTheirKindDriveTheWeights) {
    m_object.setShapeData(m_shape);
    // "_A1G": two value channels, a plain channel between them counts as weight 0.
    modelfile::CurveMotionFile curve;
    curve.kind = 4;
    curve.duration = 2.0f;
    // The first curve rises from 0 to 1 over 2 seconds and drives target 0. The second stays at 1
    // and drives target 1.
    curve.objects = {{{0, 401, {modelfile::linearCurve(0.0f, 1.0f, 2.0f)}},
                      {1, 401, {modelfile::constantCurve(1.0f, 2.0f)}}}};
    std::vector<uint8_t> bytes = modelfile::writeCurveMotion(curve);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CMotionData* motion = vxgl::CMotionData::createMotionData(stream, &m_heap);
    ASSERT_NE(motion, nullptr);
    m_object.playShapeMotion(*motion, 5.0f); // clamped to the end: weights 1 and 1
    expectPositions(drawn(), {{0, 1, 1}, {1, 1, 1}, {2, 1, 0}}, "_A1G at its end");
    motion->release();

    curve.kind = 3;
    bytes = modelfile::writeCurveMotion(curve);
    // The vector was filled anew, so the stream has to be pointed at the new bytes before it is
    // read again.
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CMotionData* other = vxgl::CMotionData::createMotionData(stream, &m_heap);
    ASSERT_NE(other, nullptr);
    // An applied motion would exchange the buffers, so an unchanged drawn pointer shows that
    // nothing was written at all.
    vxgl::CDX11VertexStream* before = drawn();
    m_object.playShapeMotion(*other, 1.0f);
    EXPECT_EQ(drawn(), before) << "another kind is ignored";
    other->release();

    // More than 64 value channels: the first 64 are weights.
    curve.kind = 4;
    // The first two channels stay and 68 constant ones of 0.25 follow. At time 0 the first two
    // give 0 and 1, so y stays 0 and z becomes 1. The part has two targets, so the further weights
    // have nothing to move.
    curve.objects[0].resize(70, modelfile::MotionChannel{0, 401, {modelfile::constantCurve(0.25f, 2.0f)}});
    bytes = modelfile::writeCurveMotion(curve);
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CMotionData* many = vxgl::CMotionData::createMotionData(stream, &m_heap);
    ASSERT_NE(many, nullptr);
    m_object.applyShapeMotion(0, *many, 0.0f);
    expectPositions(drawn(), {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}}, "weights 0 and 1 at time 0");
    many->release();

    // "_A2G": the first value of each channel, part 0 named by the file.
    modelfile::PackedMotionFile packed;
    packed.kind = 2;
    // Bone 0 gives weight 0.5 to the y target and bone 1 gives 1.0 to the z target. Both keys are
    // constant, so the result does not depend on the time played.
    packed.bones = {{0, {{1, {0}, {modelfile::constantKey(0.5f, 0, 0)}}}},
                    {1, {{1, {0}, {modelfile::constantKey(1.0f, 0, 0)}}}}};
    bytes = modelfile::writePackedMotion(packed);
    vxgl::CMotionData2* motion2 = vxgl::CMotionData2::createMotionData2FromMemory(bytes.data(), bytes.size(), &m_heap);
    ASSERT_NE(motion2, nullptr);
    m_object.playShapeMotion2(*motion2, 0.5f);
    expectPositions(drawn(), {{0, 0.5f, 1}, {1, 0.5f, 1}, {2, 0.5f, 0}}, "_A2G");
    motion2->release();
    packed.kind = 0;
    bytes = modelfile::writePackedMotion(packed);
    vxgl::CMotionData2* plain = vxgl::CMotionData2::createMotionData2FromMemory(bytes.data(), bytes.size(), &m_heap);
    ASSERT_NE(plain, nullptr);
    // Taken again, because the motion just played exchanged the drawn buffer.
    before = drawn();
    m_object.applyShapeMotion2(0, *plain, 0.5f);
    EXPECT_EQ(drawn(), before) << "a skeletal motion is ignored";
    plain->release();
}

TEST_F(ShapeObjectTest, AClonedModelDataDrawsTheShapesAlone) {
    m_object.useShapeClone();
    EXPECT_FALSE(m_object.isUsingShapeClone()) << "nothing without a shape data";
    m_object.setShapeData(m_shape);
    // Counted before cloning, so that the restore below can be checked to return each reference
    // the clone took on its source.
    const int32_t baseRefs = m_base->getRefCount();
    m_object.useShapeClone();
    ASSERT_TRUE(m_object.isUsingShapeClone());
    vxgl::CModelData* clone = m_object.getModelData();
    EXPECT_NE(clone, m_base);
    EXPECT_EQ(clone->getSource(), m_base);
    m_object.useShapeClone();
    EXPECT_EQ(m_object.getModelData(), clone) << "a clone is not cloned again";

    const float weights[] = {1.0f, 0.0f};
    m_object.applyShapeWeights(0, weights, 2);
    expectPositions(drawn(), {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, "the clone draws the blend");
    // Without a clone the object draws m_base itself, and the exchange would put the blended
    // buffer into m_base's own table. With the clone, the exchange stays in the clone's table.
    expectPositions(m_base->getVertexBuffers()->entries()[0].buffer, kBase, "the source is untouched");
    m_object.restoreShapeClone();
    EXPECT_FALSE(m_object.isUsingShapeClone());
    EXPECT_EQ(m_object.getModelData(), m_base);
    EXPECT_EQ(m_base->getRefCount(), baseRefs);

    // Releasing the model data while a clone is in use gives everything back.
    m_object.useShapeClone();
    m_object.releaseModelData();
    // The one reference left is the fixture's. The object's own reference and those held through
    // the clone are gone, and the live count shows that the copied buffers went too.
    EXPECT_EQ(m_base->getRefCount(), 1);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_liveWithBase);
}

} // namespace shapetest
