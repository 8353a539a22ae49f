// Face sequences: length by rate code, refused files, the track cursors forward and back, blends
// into both pose layouts; the expressive model object and the cloth model object classes: face
// targets and sequence, the shader hand-over, the release order and re-binding with cloth.
#include "vxgl/model/FaceSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ShapeFileWriter.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ClothModelObject.h"
#include "cloth/ClothModelBuilder.h"
#include "vxgl/model/ExpressiveModelObject.h"
#include "vxgl/model/ModelInstanceContext.h"
#include "vxgl/shader/Shader.h"

namespace facetest {

class FaceSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_memory.resize(1u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
    }
    void TearDown() override { EXPECT_EQ(m_heap.getUsedBlockCount(), 0); }
    vxgl::CFaceSequenceData* load(const modelfile::FaceSequenceFile& file) {
        const std::vector<uint8_t> bytes = modelfile::writeFaceSequence(file);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::createFaceSequence(stream, &m_heap);
    }
    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
};

// Root 100, face bones 101 and 102.
struct Face {
    Face() {
        vxgl::S_MODEL_DATA_DESC desc;
        vxgl::S_MODEL_NODE root, a, b;
        root.id = 100;
        a.id = 101;
        a.parent = 0;
        b.id = 102;
        b.parent = 0;
        desc.nodes = {root, a, b};
        data = vxgl::CModelData::create(desc);
        object.setup(nullptr, data, nullptr);
        pose = object.getBindPose();
        matrices.assign(3, Matrix4::identity());
    }
    ~Face() {
        object.releaseModelData();
        data->release();
    }
    vxgl::CModelData* data = nullptr;
    vxgl::CModelObject object;
    std::vector<vxgl::BoneTransform> pose;
    std::vector<Matrix4> matrices;
};

vxgl::S_FACE_TARGET_ENTRY entry(uint16_t bone, float x, const Quaternion& rotation = Quaternion(0, 0, 0, 1)) {
    return vxgl::S_FACE_TARGET_ENTRY{{x, 0.0f, 0.0f}, 0xABCD0000u | bone, rotation};
}

const Quaternion kQuarterZ(0.0f, 0.0f, 0.70710678f, 0.70710678f);

// Target 0 (the base): bone 101 at x 0; target 1: bone 101 at x 10 turned a quarter about Z.
vxgl::CFaceTargetSet* targets() {
    vxgl::S_FACE_TARGET base, moved;
    base.entries = {entry(101, 0.0f)};
    moved.entries = {entry(101, 10.0f, kQuarterZ)};
    return vxgl::CFaceTargetSet::create({base, moved});
}

// Track 0: key 0 target 1, key 1 target 0 after 10 frames, key 2 target 1 after 10 more.
modelfile::FaceSequenceFile threeKeys() {
    modelfile::FaceSequenceFile file;
    file.tracks[0] = {{1, 127, 33}, {0, 127, 10}, {1, 127, 10}};
    return file;
}

TEST_F(FaceSequenceTest, LengthFollowsTheRateCode) {
    struct Case {
        uint16_t rate;
        float seconds;
    };
    for (const Case& c : {Case{30, 3.0f}, Case{60, 1.5f}, Case{45, 3.0f}}) {
        modelfile::FaceSequenceFile file;
        file.lengthFrames = 90;
        file.rateCode = c.rate;
        vxgl::CFaceSequenceData* data = load(file);
        ASSERT_NE(data, nullptr);
        EXPECT_FLOAT_EQ(vxgl::getFaceSequenceLength(*data), c.seconds) << c.rate;
        data->release();
    }
}

TEST_F(FaceSequenceTest, BrokenFilesAreRefused) {
    modelfile::FaceSequenceFile file = threeKeys();
    std::vector<uint8_t> bytes = modelfile::writeFaceSequence(file);
    const auto refused = [this](std::vector<uint8_t> b, const char* what) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(b.data(), 0, b.size());
        EXPECT_EQ(vxgl::createFaceSequence(stream, &m_heap), nullptr) << what;
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0) << what;
    };
    std::vector<uint8_t> b = bytes;
    b[0] = 'X';
    refused(b, "magic");
    b = bytes;
    b[5] = '3';
    refused(b, "version");
    file.keyCountOverrides[2] = 5;
    refused(modelfile::writeFaceSequence(file), "keys the file does not hold");
    b = bytes;
    b.resize(20);
    refused(b, "short header");
}

TEST_F(FaceSequenceTest, CursorsStepForwardAndRewindKeyByKey) {
    Face face;
    vxgl::CFaceTargetSet* set = targets();
    vxgl::CFaceSequenceData* data = load(threeKeys());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getKey(0, 0)->duration, 0) << "the first key starts at frame 0";
    vxgl::S_FACE_CURSOR cursors[3];
    data->resetCursors(cursors);
    EXPECT_EQ(cursors[0].endFrame, 0u);
    struct Step {
        float frame;
        uint16_t key;
        float x;
    };
    // Key 0 alone at 0; between keys 0 and 1 and 1 and 2; back again; past the end key 2 alone.
    const Step steps[] = {{0.0f, 0, 10.0f}, {5.0f, 1, 5.0f}, {12.0f, 2, 2.0f}, {5.0f, 1, 5.0f},
                          {-3.0f, 0, 10.0f}, {100.0f, 2, 10.0f}};
    for (const Step& s : steps) {
        data->apply(cursors, face.pose.data(), face.object.getSkeletonView(), set, s.frame / 30.0f);
        EXPECT_EQ(cursors[0].key, s.key) << "frame " << s.frame;
        EXPECT_NEAR(face.pose[1].translation.x(), s.x, 1e-4f) << "frame " << s.frame;
    }
    data->release();
    set->release();
}

TEST_F(FaceSequenceTest, BothPoseLayoutsGetTheSameBlend) {
    Face face;
    vxgl::CFaceTargetSet* set = targets();
    modelfile::FaceSequenceFile file;
    file.tracks[0] = {{1, 127, 0}};
    file.tracks[2] = {{7, 127, 0}}; // a target the set lacks
    vxgl::CFaceSequenceData* data = load(file);
    ASSERT_NE(data, nullptr);
    vxgl::S_FACE_CURSOR cursors[3], matrixCursors[3];
    data->resetCursors(cursors);
    data->resetCursors(matrixCursors);
    face.pose[2].translation = Vector4(0.0f, 7.0f, 0.0f, 1.0f);
    face.matrices[2].row(3) = Vector4(0.0f, 7.0f, 0.0f, 1.0f);
    data->apply(cursors, face.pose.data(), face.object.getSkeletonView(), set, 0.0f);
    data->applyToMatrices(matrixCursors, face.matrices.data(), face.object.getSkeletonView(), set, 0.0f);
    EXPECT_NEAR(face.pose[1].rotation.z(), kQuarterZ.z(), 1e-5f);
    EXPECT_NEAR(face.pose[1].translation.x(), 10.0f, 1e-5f);
    EXPECT_EQ(face.pose[1].translation.w(), 1.0f) << "the fourth word stays";
    EXPECT_NEAR(face.matrices[1].at(0, 1), 1.0f, 1e-5f) << "X turned onto Y";
    EXPECT_NEAR(face.matrices[1].at(3, 0), 10.0f, 1e-5f);
    EXPECT_EQ(face.pose[2].translation.y(), 7.0f) << "bones no track poses stay";
    EXPECT_EQ(face.matrices[2].at(3, 1), 7.0f);

    // Half weight: halfway in position, slerped in rotation.
    file.tracks[0] = {{1, 64, 0}};
    vxgl::CFaceSequenceData* half = load(file);
    ASSERT_NE(half, nullptr);
    half->resetCursors(cursors);
    half->apply(cursors, face.pose.data(), face.object.getSkeletonView(), set, 0.0f);
    EXPECT_NEAR(face.pose[1].translation.x(), 10.0f * 64.0f / 127.0f, 1e-4f);
    half->release();
    data->release();
    set->release();
}

// ---- expressive and cloth model objects ----

class BindingShader : public vxgl::CShader {
public:
    void setTextureImpl(uint32_t usageKind, const vxgl::S_TEXTURE_DATA* texture, vxgl::CResource* owner) override {
        usage = usageKind;
        passed = texture;
        passedOwner = owner;
        ++calls;
    }
    uint32_t usage = 0;
    const vxgl::S_TEXTURE_DATA* passed = nullptr;
    vxgl::CResource* passedOwner = nullptr;
    int calls = 0;
};

// A resource that runs a check when its last reference goes.
class Watched : public vxgl::CResource {
public:
    explicit Watched(std::function<void()> onRelease) : m_onRelease(std::move(onRelease)) {}
    void destroySelf() override {
        m_onRelease();
        delete this;
    }

private:
    std::function<void()> m_onRelease;
};

// A one-node model; with cloth, one cloth record of two points on the node.
vxgl::CModelData* clothData(bool withCloth) {
    vxgl::S_MODEL_DATA_DESC desc;
    vxgl::S_MODEL_NODE root;
    root.id = 1;
    desc.nodes = {root};
    vxgl::CModelData* model = vxgl::CModelData::create(desc);
    // The model data reads its cloth tables from the builder's storage, which outlives it.
    static clothtest::ClothModelBuilder* records = [] {
        auto* builder = new clothtest::ClothModelBuilder();
        builder->addCloth(1, 2);
        return builder;
    }();
    if (withCloth && model != nullptr)
        records->install(model);
    return model;
}

TEST(ExpressiveModelObjectTest, FaceTargetsReachTheShaderOrNull) {
    vxgl::CExpressiveModelObject object;
    BindingShader shader;
    object.bindFaceTargets(&shader);
    EXPECT_EQ(shader.calls, 1);
    EXPECT_EQ(shader.usage, 17u);
    EXPECT_EQ(shader.passed, nullptr);
    vxgl::CFaceTargetSet* none = vxgl::CFaceTargetSet::create({});
    object.setFaceTargets(none);
    object.bindFaceTargets(&shader);
    EXPECT_EQ(shader.passed, nullptr) << "a set of 0 entries passes null";
    EXPECT_EQ(shader.passedOwner, none);
    vxgl::CFaceTargetSet* set = targets();
    object.setFaceTargets(set);
    EXPECT_EQ(none->getRefCount(), 1) << "the old set dropped";
    object.bindFaceTargets(&shader);
    EXPECT_EQ(reinterpret_cast<const void*>(shader.passed), set->getEntries());
    object.bindFaceTargets(nullptr);
    EXPECT_EQ(shader.calls, 3);
    object.releaseModelData();
    EXPECT_EQ(object.getFaceTargets(), nullptr);
    none->release();
    set->release();
}

TEST(ExpressiveModelObjectTest, ASequencePosesTheFaceFromItsCursors) {
    std::vector<uint8_t> memory(1u << 16);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::S_MODEL_DATA_DESC desc;
    vxgl::S_MODEL_NODE root, a;
    root.id = 100;
    a.id = 101;
    a.parent = 0;
    desc.nodes = {root, a};
    vxgl::CModelData* data = vxgl::CModelData::create(desc);
    vxgl::CFaceTargetSet* set = targets();
    vxgl::CExpressiveModelObject object;
    ASSERT_TRUE(object.setModelData(nullptr, data, nullptr, set));
    const std::vector<uint8_t> bytes = modelfile::writeFaceSequence(threeKeys());
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CFaceSequenceData* sequence = vxgl::createFaceSequence(stream, &heap);
    ASSERT_NE(sequence, nullptr);
    object.setFaceSequence(sequence);
    EXPECT_EQ(sequence->getRefCount(), 2);
    object.applyFaceSequence(12.0f / 30.0f);
    EXPECT_EQ(object.getFaceCursors()[0].key, 2);
    EXPECT_NEAR(object.getPose()[1].translation.x(), 2.0f, 1e-4f);
    object.setFaceSequence(sequence);
    EXPECT_EQ(object.getFaceCursors()[0].key, 0) << "setting a sequence resets the cursors";
    object.releaseModelData();
    EXPECT_EQ(sequence->getRefCount(), 1);
    sequence->release();
    set->release();
    data->release();
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

// The cloth set goes first, then the face targets and the sequence, then the model object's own
// references (the texture watched here).
TEST(ClothModelObjectTest, ReleaseGoesClothThenFaceThenModel) {
    std::vector<uint8_t> memory(1u << 16);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::CClothExpressiveModelObject object;
    vxgl::CModelData* data = clothData(true);
    vxgl::CFaceTargetSet* set = targets();
    bool textureWentLast = false;
    auto* texture = new Watched([&] {
        textureWentLast = object.getClothObjectSet() == nullptr && object.getFaceTargets() == nullptr &&
                          object.getFaceSequence() == nullptr && heap.getUsedBlockCount() == 0;
    });
    texture->addRef();
    object.setModelDataWithCloth(nullptr, data, texture, nullptr, set);
    ASSERT_NE(object.getClothObjectSet(), nullptr);
    const std::vector<uint8_t> bytes = modelfile::writeFaceSequence(threeKeys());
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CFaceSequenceData* sequence = vxgl::createFaceSequence(stream, &heap);
    ASSERT_NE(sequence, nullptr);
    object.setFaceSequence(sequence);
    // From here the object holds the only references of the face and the texture.
    sequence->release();
    texture->release();
    set->release();
    object.releaseModelData();
    EXPECT_TRUE(textureWentLast);
    EXPECT_EQ(object.getModelData(), nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    data->release();
}

TEST(ClothModelObjectTest, TheSameDataKeepsItsClothAndOtherDataRebuildsIt) {
    vxgl::CModelData* first = clothData(true);
    vxgl::CModelData* second = clothData(true);
    vxgl::CModelData* bare = clothData(false);
    // An instance context with no streams: the objects only hold references on it.
    std::vector<uint8_t> arena(4096);
    vxgl::CMemoryAllocator heap;
    heap.init(arena.data(), arena.size(), 4, 4, 16);
    vxgl::IMemoryAllocator* allocator = &heap;
    void* memory = allocator->allocateAlignedZero(sizeof(vxgl::CModelInstanceContext),
                                                  alignof(vxgl::CModelInstanceContext), vxgl::S_ALLOC_TAG{});
    ASSERT_NE(memory, nullptr);
    auto* instance = new (memory) vxgl::CModelInstanceContext(allocator, 1, 1, 0);
    instance->addRef();

    vxgl::CClothModelObject plain;
    plain.setModelDataWithCloth(nullptr, first, nullptr, instance);
    vxgl::ClothObjectSet* cloth = plain.getClothObjectSet();
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(plain.getInstanceContext(), instance);
    EXPECT_EQ(instance->getRefCount(), 2) << "the test's and the object's";
    plain.setModelDataWithCloth(nullptr, first, nullptr, instance);
    EXPECT_EQ(plain.getClothObjectSet(), cloth) << "same data: same set";
    EXPECT_EQ(plain.getInstanceContext(), nullptr) << "the plain object drops the instance context";
    EXPECT_EQ(instance->getRefCount(), 1);
    plain.setModelDataWithCloth(nullptr, second, nullptr, nullptr);
    ASSERT_NE(plain.getClothObjectSet(), nullptr);
    EXPECT_EQ(plain.getClothObjectSet()->getInstance()->getClothInstance(false).modelData, second)
        << "the new set reads the new data";
    EXPECT_EQ(plain.getModelData(), second);
    EXPECT_FALSE(plain.setModelDataWithClothChecked(nullptr, bare, nullptr, nullptr)) << "no cloth tables";
    EXPECT_EQ(plain.getModelData(), nullptr) << "released again";
    EXPECT_TRUE(plain.setModelDataWithClothChecked(nullptr, first, nullptr, nullptr));
    EXPECT_TRUE(plain.setModelDataWithClothChecked(nullptr, first, nullptr, nullptr)) << "the bound data";
    plain.releaseModelData();

    vxgl::CClothExpressiveModelObject face;
    face.setModelDataWithCloth(nullptr, first, nullptr, instance, nullptr);
    cloth = face.getClothObjectSet();
    face.setModelDataWithCloth(nullptr, first, nullptr, instance, nullptr);
    EXPECT_EQ(face.getClothObjectSet(), cloth);
    EXPECT_EQ(face.getInstanceContext(), instance) << "the expressive object keeps it";
    EXPECT_EQ(instance->getRefCount(), 2) << "one reference however often it is bound";
    vxgl::ClothObjectSet* unstored = face.createClothFor();
    ASSERT_NE(unstored, nullptr);
    EXPECT_NE(unstored, face.getClothObjectSet()) << "made apart, not stored";
    vxgl::destroyClothObjectSet(unstored);
    face.releaseModelData();
    EXPECT_EQ(face.getInstanceContext(), nullptr);
    EXPECT_EQ(instance->getRefCount(), 1) << "released with the model data";
    EXPECT_EQ(first->getRefCount(), 1);
    first->release();
    second->release();
    bare->release();
    instance->release();
    EXPECT_EQ(heap.getUsedBlockCount(), 0) << "the instance context went with its last reference";
}

} // namespace facetest
