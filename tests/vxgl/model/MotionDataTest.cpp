// Motion files of both formats: what loads and what is refused (with nothing left allocated),
// curve and key evaluation, channel kinds against their bind values, and the reader that tells
// the formats apart.
#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionData2.h"
#include "vxgl/model/MotionFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModelFileWriter.h"
#include "MotionFileWriter.h"
#include "SkeletonImage.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/Curve.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/ModelSkeleton.h"
#include "vxgl/system/Refusal.h"

namespace motiontest {

using modelfile::constantCurve;
using modelfile::linearCurve;
using modelfile::MotionChannel;
using modelfile::MotionCurve;

// The allocator hands out pieces of the vector's storage, so the vector is declared first: it is
// built before init() takes its address and destroyed after the allocator. Tests declare the heap
// ahead of the motions they load from it for the same reason.
struct Heap {
    Heap() : memory(1u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

// Deleter for unique_ptr that gives an object back through release() instead of delete. Tests use
// it where an ASSERT could return early and skip a release written by hand.
template <typename T>
struct Released {
    void operator()(T* p) const {
        if (p != nullptr)
            p->release();
    }
};

// Returns null for a refused file; otherwise the caller owns the motion and must release it while
// the allocator still lives. The stream ends with this call and callers often pass a temporary
// vector, so the motion cannot go on reading from either.
vxgl::CMotionData* loadCurve(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CMotionData::createMotionData(stream, allocator);
}

// Goes through the reader that picks the format, so the result comes back as the common base type
// and the caller casts it to the motion class it expects.
vxgl::CResource* readMotion(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::readMotionFile(stream, allocator);
}

// Copies the bytes instead of casting the pointer, so the offset needs no alignment. There is no
// range check: at + 4 must not pass the end of the vector.
uint32_t word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Overwrites four bytes in place and leaves the file's length as it was, so a test can spoil one
// field without moving those behind it.
void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// A curve motion of one object with one channel of the kind whose curve i holds 10 + i.
modelfile::CurveMotionFile oneChannel(uint32_t kind, int32_t key = 0, float duration = 2.0f) {
    MotionChannel channel;
    channel.key = key;
    channel.kind = kind;
    // The values differ per curve, so a sampled number tells which curve it came from: 13 can only
    // be curve 3. The tests below rely on this to check the order of the curves.
    for (uint32_t i = 0; i < vxgl::CMotionData::curveCount(kind); ++i)
        channel.curves.push_back(constantCurve(10.0f + float(i), 4.0f));
    modelfile::CurveMotionFile file;
    file.duration = duration;
    file.objects = {{channel}};
    return file;
}

TEST(CurveMotionTest, VersionsMagicAndDurationMargin) {
    Heap heap;
    struct Case {
        const char* version;
        bool loads;
    };
    // The first digit varies from 1 to 6 with the rest fixed at 400, which brackets the accepted
    // range 2 to 5 on both sides; the last case changes the second digit instead.
    for (const Case& c : {Case{"1400", false}, Case{"2400", true}, Case{"3400", true}, Case{"4400", true},
                          Case{"5400", true}, Case{"6400", false}, Case{"2500", false}}) {
        modelfile::CurveMotionFile file = oneChannel(vxgl::CMotionData::kKindEuler);
        // modelFileWord() takes an array of five chars, four characters and the terminator, while
        // the table keeps plain pointers. The cast restores the array type and holds only as long
        // as each version string is exactly four characters long.
        file.version = vxgl::modelFileWord(*reinterpret_cast<const char(*)[5]>(c.version));
        vxgl::CMotionData* motion = loadCurve(writeCurveMotion(file), &heap.allocator);
        EXPECT_EQ(motion != nullptr, c.loads) << c.version;
        if (motion != nullptr)
            motion->release();
    }
    // Starts from a file that is otherwise sound, so the changed first byte is the one thing that
    // can cause the refusal.
    std::vector<uint8_t> bytes = writeCurveMotion(oneChannel(1));
    bytes[0] = 'X';
    EXPECT_EQ(loadCurve(bytes, &heap.allocator), nullptr);

    // Exactly the margin loads as 0; a hair less is negative and refused.
    modelfile::CurveMotionFile file = oneChannel(1, 0, vxgl::CMotionData::kDurationMargin);
    std::unique_ptr<vxgl::CMotionData, Released<vxgl::CMotionData>> zero(loadCurve(writeCurveMotion(file), &heap.allocator));
    ASSERT_NE(zero, nullptr);
    // The length is the stored duration less the margin, so a duration equal to the margin leaves
    // 0.
    EXPECT_EQ(zero->getLength(), 0.0f);
    // The address word holds the data's low 32 bits.
    EXPECT_EQ(word(std::vector<uint8_t>(zero->getData(), zero->getData() + 32), 24),
              uint32_t(reinterpret_cast<uintptr_t>(zero->getData())));
    // nextafter() gives the closest float below the margin, the smallest step that can turn the
    // length negative.
    file.duration = std::nextafter(vxgl::CMotionData::kDurationMargin, 0.0f);
    EXPECT_EQ(loadCurve(writeCurveMotion(file), &heap.allocator), nullptr);
    // The pointer would otherwise hold its motion until the end of the test, and the count below
    // would find that block still in use.
    zero.reset();
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
}

TEST(CurveMotionTest, BrokenFilesAreRefusedAndFreed) {
    Heap heap;
    const std::vector<uint8_t> good = writeCurveMotion(oneChannel(vxgl::CMotionData::kKindScaleEulerPosition));
    // The object block and the channel, found the way the reader finds them.
    const size_t block = 32 + size_t(word(good, 32)) * 16;
    // Offsets are stored in units of 16 bytes and count from the start of the record that holds
    // them, not from the start of the file. A stored 3 in the object block means the channel lies
    // 48 bytes after that block.
    const size_t channel = block + size_t(word(good, block + 8)) * 16;
    const size_t firstCurve = channel + size_t(word(good, channel + 8)) * 16;
    constexpr const char* kOutside = "a track, count or offset outside the file";
    // Some of the lambdas capture the offsets computed above and others capture nothing;
    // std::function lets one table hold both. The captures are by reference, so the table must not
    // outlive this test.
    const struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* reason;
    } cases[] = {
        {"bad magic", [](auto& b) { b[0] ^= 0xFF; }, "bad magic"},
        {"cut inside the header", [](auto& b) { b.resize(20); }, "file shorter than its header"},
        {"size below the header", [](auto& b) { putWord(b, 8, 2); }, "stored size smaller than the header"},
        {"size beyond the data (short read)", [](auto& b) { putWord(b, 8, word(b, 8) + 1); },
         "file shorter than its stored size"},
        {"object table beyond the file", [](auto& b) { putWord(b, 32, 0x100000); }, kOutside},
        {"second object beyond the file", [&](auto& b) { putWord(b, 36, 0xFFFF); }, kOutside},
        {"entry count beyond the file", [&](auto& b) { putWord(b, block, 0xFFFF); }, kOutside},
        {"channel beyond the file", [&](auto& b) { putWord(b, block + 8, 0x10000); }, kOutside},
        {"curve of no segments", [&](auto& b) { putWord(b, channel + 4, 0); }, kOutside},
        {"segments beyond the file", [&](auto& b) { putWord(b, channel + 4, 0x10000000); }, kOutside},
        {"curve offset beyond the file", [&](auto& b) { putWord(b, channel + 8, 0x1000000); }, kOutside},
        {"end time NaN", [&](auto& b) { putWord(b, firstCurve + 16, 0x7FC00000); }, kOutside},
        {"end time negative", [&](auto& b) { putWord(b, firstCurve + 16, std::bit_cast<uint32_t>(-1.0f)); },
         kOutside},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so one fault never carries over into the next case.
        std::vector<uint8_t> bytes = good;
        c.breakIt(bytes);
        // Read through the reader of both formats, which the loaders call.
        vxgl::takeRefusal();
        vxgl::CMotionData* motion = dynamic_cast<vxgl::CMotionData*>(readMotion(bytes, &heap.allocator));
        // The reason is also taken once before the load, so that one left over from earlier cannot
        // pass for this case's reason.
        EXPECT_EQ(vxgl::takeRefusal(), c.reason) << c.name;
        EXPECT_EQ(motion, nullptr) << c.name;
        // Released even though the case has then already failed, so that a motion loaded by
        // mistake does not also upset the block count of the cases after it.
        if (motion != nullptr)
            motion->release();
        EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0) << c.name;
    }
    // The untouched bytes must load, otherwise the refusals above could come from a fault in the
    // starting file instead of the change made to it.
    vxgl::CMotionData* motion = loadCurve(good, &heap.allocator);
    ASSERT_NE(motion, nullptr);
    // One 4-byte table entry is padded to a 16-byte unit, which makes 16 / 4 = 4 entries. The
    // object count can therefore exceed the number of objects written, and a padding object
    // reports no entries.
    EXPECT_EQ(motion->getObjectCount(), 4u) << "the table fills its unit: objects 1 to 3 are padding";
    EXPECT_EQ(motion->getEntryCount(1), 0u);
    motion->release();
}

TEST(CurveMotionTest, CurvesEvaluateBySegment) {
    // One segment ending at 2.0: t = 1.0 is u = 0.5. Segments ending at 1 and 3: t = 2 is segment
    // 1 at u = 0.5, t = 1 exactly is segment 1 at u = 0.
    MotionCurve cube{{{1, 0, 0, 0}}, {2.0f}};
    // Coefficients run from the cubic term down to the constant. Segment 0 is u itself and segment
    // 1 is 10u + 100, so the result shows at once which segment was used.
    MotionCurve two{{{0, 0, 1, 0}, {0, 0, 10, 100}}, {1.0f, 3.0f}};
    MotionChannel channel{0, vxgl::CMotionData::kKindValue, {cube}};
    // Both channels have key 0 and the same kind, so the tests below tell them apart by their
    // position in the object.
    MotionChannel second{0, vxgl::CMotionData::kKindValue, {two}};
    modelfile::CurveMotionFile file;
    file.duration = 3.0f;
    file.objects = {{channel, second}};
    Heap heap;
    vxgl::CMotionData* motion = loadCurve(writeCurveMotion(file), &heap.allocator);
    ASSERT_NE(motion, nullptr);
    // u = 1.0 / 2.0 = 0.5, and 0.5 cubed is 0.125.
    EXPECT_FLOAT_EQ(vxgl::evaluateCurve(motion->getChannel(0, 0), 0, 1.0f), 0.125f);
    // Segment 1 runs from 1 to 3, so u = (2 - 1) / (3 - 1) = 0.5 and the value is 10 * 0.5 + 100 =
    // 105.
    EXPECT_FLOAT_EQ(vxgl::evaluateCurve(motion->getChannel(0, 1), 0, 2.0f), 105.0f);
    // A time equal to a segment's end belongs to the next segment. Segment 0 would have given 1
    // here.
    EXPECT_FLOAT_EQ(vxgl::evaluateCurve(motion->getChannel(0, 1), 0, 1.0f), 100.0f);
    EXPECT_FLOAT_EQ(vxgl::evaluateCurve(motion->getChannel(0, 1), 0, 0.5f), 0.5f);
    // Starts at a value the curves do not produce, so a call that writes nothing would show. Index
    // 1 picks the second channel, which gives the same 105 as the direct curve evaluation above.
    float value = -1.0f;
    motion->evaluateValue(&value, 1, 2.0f);
    EXPECT_FLOAT_EQ(value, 105.0f);
    motion->release();
}

TEST(CurveMotionTest, BoneKindsSampleTheirCurvesAndKeepBindValuesElsewhere) {
    // None of these numbers falls in the range of the curve values, which start at 10, so a bind
    // value cannot be mistaken for a sampled one.
    const vxgl::BoneTransform bind{Vector4(2, 3, 4, 0), Quaternion(0, 0, 0, 1), Vector4(5, 6, 7, 1)};
    // Which parts each kind samples (s scale, r rotation, t translation), and its rotation form.
    struct Case {
        uint32_t kind;
        const char* parts;
        bool quaternion;
    };
    // Kinds 0 and 9 sample nothing yet report a quaternion, because the rotation they hand back is
    // the bind rotation, which is one.
    const Case cases[] = {{0, "", true},     {1, "r", false},   {2, "r", true},   {3, "rt", false},
                          {4, "rt", true},   {5, "srt", false}, {6, "srt", true}, {7, "sr", false},
                          {8, "sr", true},   {9, "", true}};
    Heap heap;
    for (const Case& c : cases) {
        vxgl::CMotionData* motion = loadCurve(writeCurveMotion(oneChannel(c.kind)), &heap.allocator);
        ASSERT_NE(motion, nullptr) << c.kind;
        vxgl::MotionSample sample;
        // The return value tells how to read sample.rotation: true for a quaternion of four
        // floats, false for three angles.
        EXPECT_EQ(vxgl::CMotionData::evaluateBonePose(&sample, motion->getChannel(0, 0), bind, 1.0f), c.quaternion)
            << c.kind;
        const std::string parts = c.parts;
        const bool s = parts.find('s') != std::string::npos, r = parts.find('r') != std::string::npos,
                   t = parts.find('t') != std::string::npos;
        // These compare addresses, not numbers. A part the channel does not sample points straight
        // at the bind transform, so that transform must stay alive as long as the sample is read.
        EXPECT_EQ(sample.scale == bind.scale.raw(), !s) << c.kind;
        EXPECT_EQ(sample.translation == bind.translation.raw(), !t) << c.kind;
        EXPECT_EQ(sample.rotation == reinterpret_cast<const float*>(&bind.rotation), !r) << c.kind;
        // Curves are laid out scale, rotation, translation. Three scale curves take 10, 11 and 12,
        // so the rotation starts at 13 when there is a scale and at 10 when there is none.
        const float rotationFirst = s ? 13.0f : 10.0f;
        if (r && c.quaternion) {
            // For kind 2 the raw parts are 10, 11, 12 and 13, with length sqrt(534), about 23.11,
            // so the first part becomes about 0.433.
            const float length = std::sqrt(rotationFirst * rotationFirst + (rotationFirst + 1) * (rotationFirst + 1) +
                                           (rotationFirst + 2) * (rotationFirst + 2) + (rotationFirst + 3) * (rotationFirst + 3));
            EXPECT_FLOAT_EQ(sample.rotation[0], rotationFirst / length) << "normalised, kind " << c.kind;
        } else if (r) {
            // Angles are passed on as stored; scaling them to unit length would change the
            // rotation they describe.
            EXPECT_FLOAT_EQ(sample.rotation[0], rotationFirst) << c.kind;
        }
        if (s) {
            EXPECT_FLOAT_EQ(sample.scale[2], 12.0f);
        }
        if (t) {
            // The translation follows the rotation, which takes four curves as a quaternion and
            // three as angles: 13 + 4 = 17 for kind 6, 10 + 3 = 13 for kind 3. The sum works
            // because each kind in the table with a translation also has a rotation.
            EXPECT_FLOAT_EQ(sample.translation[0], rotationFirst + (c.quaternion ? 4.0f : 3.0f)) << c.kind;
        }
        motion->release();
    }
}

TEST(CurveMotionTest, FindBonePoseGoesThroughTheSkeletonMap) {
    const std::vector<uint8_t> image = skeletonimage::build({-1, 1, 0}, {-1, -1}); // ids 1, 2: bones 1, 0
    vxgl::S_MODEL_SKELETON skeleton;
    ASSERT_TRUE(skeleton.bind(image.data(), image.size(), 0, 64));
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(2);
    vxgl::CModelData* model = vxgl::CModelData::create(desc);
    ASSERT_NE(model, nullptr);
    // The model receives the address of a local skeleton, so the model is released before the
    // skeleton goes out of scope. There is a single row, which is why asking for group 1 fails
    // below.
    model->setSkeletonRows({{&skeleton}});

    modelfile::CurveMotionFile file = oneChannel(vxgl::CMotionData::kKindEuler, 1);
    // This second channel is for id 0, which the skeleton maps to no bone. With it, the failed
    // lookup of id 0 can only come from the map and not from a missing channel.
    file.objects[0].push_back(MotionChannel{0, vxgl::CMotionData::kKindEuler,
                                            {linearCurve(0, 4, 4), constantCurve(0, 4), constantCurve(0, 4)}});
    Heap heap;
    vxgl::CMotionData* motion = loadCurve(writeCurveMotion(file), &heap.allocator);
    ASSERT_NE(motion, nullptr);
    vxgl::BoneTransform out{};
    // A pose needs both a bone in the skeleton's map and a channel with that id as its key. Id 1
    // has both; the calls that follow take away one condition at a time.
    ASSERT_TRUE(motion->findBonePose(&out, *model, 0, 0, 1.0f, 1));
    // The angle kind samples rotation alone, so the translation falls back to the bind value of
    // the bone the id maps to.
    EXPECT_EQ(out.translation[0], 1.0f) << "bone 1's bind translation";
    EXPECT_EQ(out.rotation.x(), 10.0f) << "the channel's angles as they are";
    EXPECT_FALSE(motion->findBonePose(&out, *model, 0, 0, 1.0f, 0)) << "id 0 maps to no bone";
    EXPECT_FALSE(motion->findBonePose(&out, *model, 0, 0, 1.0f, 2)) << "no channel for id 2";
    EXPECT_FALSE(motion->findBonePose(&out, *model, 0, 0, 1.0f, 9)) << "id beyond the map";
    EXPECT_FALSE(motion->findBonePose(&out, *model, 1, 0, 1.0f, 1)) << "no such group";
    motion->release();
    model->release();
}

// A model file of two skeletons: skeleton 0 maps id 1 to no bone, skeleton 1 maps id 1 to its bone
// 0 (at x = 7); kind-0 mesh group g draws with skeleton groupSkeletons[g].
vxgl::CModelData* twoSkeletonModel(const std::vector<int32_t>& groupSkeletons, Heap& heap) {
    modelfile::ModelFile modelFile;
    modelfile::Skeleton first, second;
    // The index is the bone id and the value is the bone, with 0xFFFF for none. Here id 0 is bone
    // 0 and id 1 has no bone; the second skeleton has it the other way round.
    first.first = {0, 0xFFFF};
    // Twelve floats for a bone: scale, rotation quaternion and translation, four each. This one is
    // unscaled, unrotated and at the origin.
    first.bones = {{1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1}};
    second.first = {0xFFFF, 0};
    second.bones = {{1, 1, 1, 0, 0, 0, 0, 1, 7, 0, 0, 1}};
    // The order of these two calls gives the skeletons the numbers 0 and 1 that the mesh groups
    // refer to.
    modelfile::addSkeleton(modelFile, first);
    modelfile::addSkeleton(modelFile, second);
    modelfile::Geometry geometry;
    for (int32_t skeleton : groupSkeletons) {
        modelfile::MeshGroup group;
        group.skeleton = skeleton;
        geometry.meshGroups.push_back(group);
    }
    modelfile::addGeometry(modelFile, geometry);
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(modelFile);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    // Null if the model is refused. Otherwise the caller releases it before the heap it was loaded
    // from goes out of scope.
    return vxgl::CModelData::CreateModelData(stream, nullptr, &heap.allocator, nullptr);
}

TEST(CurveMotionTest, FindBonePoseOfAModelFileTakesTheMeshGroupsSkeleton) {
    Heap modelHeap;
    // The one mesh group draws with skeleton 1, so group index and skeleton number differ. Taking
    // index 0 directly as a skeleton number would reach skeleton 0, which has no bone for id 1,
    // and the lookup would fail.
    vxgl::CModelData* model = twoSkeletonModel({1}, modelHeap);
    ASSERT_NE(model, nullptr);

    Heap heap;
    vxgl::CMotionData* motion = loadCurve(writeCurveMotion(oneChannel(vxgl::CMotionData::kKindEuler, 1)), &heap.allocator);
    ASSERT_NE(motion, nullptr);
    vxgl::BoneTransform out{};
    ASSERT_TRUE(motion->findBonePose(&out, *model, 0, 0, 1.0f, 1));
    EXPECT_EQ(out.translation[0], 7.0f) << "the bind translation of skeleton 1's bone";
    // Skeleton 1 does exist, so this fails only because the index counts mesh groups.
    EXPECT_FALSE(motion->findBonePose(&out, *model, 1, 0, 1.0f, 1)) << "no mesh group 1";
    motion->release();
    model->release();
}

// A motion's part fits a model when the skeleton of the mesh group of the same index holds every
// bone id of the part, whichever group the model object itself draws.
TEST(CurveMotionTest, APartFitsTheSkeletonOfTheMeshGroupOfItsIndex) {
    Heap modelHeap;
    vxgl::CModelData* model = twoSkeletonModel({0, 1}, modelHeap);
    ASSERT_NE(model, nullptr);
    // Parts 0 and 1 each move bone id 1, which only skeleton 1 (mesh group 1) has.
    modelfile::CurveMotionFile file = oneChannel(vxgl::CMotionData::kKindEuler, 1);
    // Appends a copy of the vector's own first element, which push_back() allows even when it has
    // to reallocate.
    file.objects.push_back(file.objects[0]);
    Heap heap;
    vxgl::CMotionData* motion = loadCurve(writeCurveMotion(file), &heap.allocator);
    ASSERT_NE(motion, nullptr);
    vxgl::CModelObject object;
    // The object draws group 0, yet part 1 is expected to fit below. The check must therefore go
    // by the index of the part and not by this member.
    object.groupIndex = 0;
    ASSERT_TRUE(object.setup(nullptr, model, nullptr));
    EXPECT_FALSE(object.canApplyMotion(0, *motion)) << "mesh group 0's skeleton lacks id 1";
    EXPECT_TRUE(object.canApplyMotion(1, *motion)) << "mesh group 1's skeleton has it";
    // The object lets go of the model before the test gives up its own hold on it.
    object.releaseModelData();
    motion->release();
    model->release();
}

TEST(CurveMotionTest, CameraLightsAndSpotCone) {
    Heap heap;
    modelfile::CurveMotionFile file = oneChannel(vxgl::CMotionData::kKindCameraExtra);
    // Object 1 carries the spot light as channel 0 and the directional light as channel 1. The
    // light calls below name the channel first and the object after the output record.
    file.objects.push_back({oneChannel(vxgl::CMotionData::kKindSpotLight).objects[0][0],
                            oneChannel(vxgl::CMotionData::kKindDirectionalLight).objects[0][0]});
    // Cone angles 1.0 inner, 2.0 outer.
    file.objects[1][0].curves[16] = constantCurve(1.0f, 4.0f);
    file.objects[1][0].curves[17] = constantCurve(2.0f, 4.0f);
    vxgl::CMotionData* motion = loadCurve(writeCurveMotion(file), &heap.allocator);
    ASSERT_NE(motion, nullptr);
    Vector4 eye, target;
    float values[3] = {};
    // The curves fill eye, target and the three extra values in that order: eye 10 to 12, target
    // 13 to 15, values 16 to 18.
    motion->evaluateCamera(0, &eye, &target, values, 0, 1.0f);
    EXPECT_EQ(eye[0], 10.0f);
    EXPECT_EQ(target[2], 15.0f);
    EXPECT_EQ(values[2], 18.0f);

    vxgl::S_MOTION_SPOT_LIGHT spot;
    // Time 99 lies far beyond the motion's duration of 2, and the constant curves must still give
    // their values there.
    motion->evaluateSpotLight(0, &spot, 1, 99.0f);
    EXPECT_EQ(spot.position[0], 10.0f);
    EXPECT_NEAR(spot.direction.x() * spot.direction.x() + spot.direction.y() * spot.direction.y() +
                    spot.direction.z() * spot.direction.z(),
                1.0f, 1e-5f);
    // The file stores full cone angles and the light works with half of them: 2.0 outer becomes
    // 1.0 and 1.0 inner becomes 0.5. The expected values use fastCos() too, so that its rounding
    // does not count as a difference.
    const float cosOuter = fastCos(1.0f), cosInner = fastCos(0.5f);
    // With c the cosine of the angle from the axis, coneOffset - coneScale * c is 0 at the outer
    // edge and 1 at the inner one. cosOuter is the smaller cosine, so both numbers are negative,
    // about -2.96 and -1.60.
    EXPECT_FLOAT_EQ(spot.coneScale, 1.0f / (cosOuter - cosInner));
    EXPECT_FLOAT_EQ(spot.coneOffset, cosOuter / (cosOuter - cosInner));
    // A channel of another kind leaves the record alone.
    vxgl::S_MOTION_DIRECTIONAL_LIGHT light{Vector4(9, 9, 9, 9), Vector4(9, 9, 9, 9)};
    motion->evaluateDirectionalLight(0, &light, 1, 1.0f);
    EXPECT_EQ(light.direction[0], 9.0f);
    motion->evaluateDirectionalLight(1, &light, 1, 1.0f);
    // The directional light's first three curves hold 10, 11 and 12, and the direction is brought
    // to unit length: 10 / sqrt(365), about 0.523.
    EXPECT_NEAR(light.direction[0], 10.0f / std::sqrt(100.0f + 121.0f + 144.0f), 1e-6f);
    // Equal cone angles leave no cone rather than dividing by zero.
    spot.setCone(1.0f, 1.0f);
    EXPECT_EQ(spot.coneScale, 0.0f);
    // Attenuation: 1, r^2 and (1 - k) / (r^2 k); a factor of 0 divides nothing.
    const struct {
        // For range 4 and factor 0.5 the square is 16 and the last term is 0.5 / (16 * 0.5) =
        // 0.0625. A factor of 1 makes the numerator 0, and a factor of 0 would make the divisor 0,
        // so the expected term is 0 in both cases.
        float range, factor;
        float squared, quadratic;
    } attenuations[] = {{4.0f, 0.5f, 16.0f, 0.0625f}, {2.0f, 1.0f, 4.0f, 0.0f}, {3.0f, 0.0f, 9.0f, 0.0f}};
    for (const auto& a : attenuations) {
        spot.setAttenuation(a.range, a.factor);
        EXPECT_EQ(spot.attenuation[0], 1.0f);
        EXPECT_FLOAT_EQ(spot.attenuation[1], a.squared) << a.range;
        EXPECT_FLOAT_EQ(spot.attenuation[2], a.quadratic) << a.range << " " << a.factor;
    }
    motion->release();
}

// ---- packed motions ----

vxgl::CMotionData2* loadPacked(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    // Null when the data is refused. As with the curve loader, callers pass temporaries, so the
    // motion must not depend on the bytes after the call.
    return vxgl::CMotionData2::createMotionData2FromMemory(bytes.data(), bytes.size(), allocator);
}

// Kind 0 is rotation, 1 position and 2 scale. The frames may be left empty for a channel with a
// single key.
modelfile::PackedChannel packedChannel(uint16_t kind, std::vector<uint16_t> frames, std::vector<modelfile::PackedKey> keys) {
    modelfile::PackedChannel channel;
    channel.kind = kind;
    channel.frames = std::move(frames);
    channel.keys = std::move(keys);
    return channel;
}

TEST(PackedMotionTest, VersionsBoneWordAndKeyWords) {
    Heap heap;
    modelfile::PackedMotionFile file;
    for (uint32_t b = 0; b < 5; ++b)
        file.bones.push_back({b, {}});
    // Written to the file in each version, but versions 0100 and 0200 are expected to report mode
    // 0 all the same.
    file.mode = 3;
    struct Case {
        const char* version;
        bool loads;
        uint16_t mode;
    };
    for (const Case& c : {Case{"0100", true, 0}, Case{"0200", true, 0}, Case{"0300", true, 3}, Case{"0400", true, 3},
                          Case{"0500", false, 0}, Case{"1100", false, 0}}) {
        file.version = vxgl::modelFileWord(*reinterpret_cast<const char(*)[5]>(c.version));
        vxgl::CMotionData2* motion = loadPacked(writePackedMotion(file), &heap.allocator);
        ASSERT_EQ(motion != nullptr, c.loads) << c.version;
        if (motion == nullptr)
            continue;
        EXPECT_EQ(motion->getBoneEntryCount(), 5) << c.version;
        EXPECT_EQ(motion->getMode(), c.mode) << c.version;
        // A mode other than 0 means that entries are looked up by bone id.
        EXPECT_EQ(motion->isByBoneId(), c.mode != 0) << c.version;
        motion->release();
    }
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);

    float out[3];
    // The first argument is an exponent: each signed part is multiplied by 2^(exponent - 15). At
    // 15 the parts come out unchanged, and 0x7FFFF is 2^19 - 1, the largest positive 20-bit value.
    vxgl::CMotionData2::decodeKeyWord(modelfile::packKeyWordRaw(15, 1, -1, 0x7FFFF), out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f) << "20-bit parts are signed";
    EXPECT_EQ(out[2], 524287.0f);
    // Exponent 0 gives the factor 2^-15 = 1 / 32768, so a part of -3 decodes to -3 / 32768.
    vxgl::CMotionData2::decodeKeyWord(modelfile::packKeyWordRaw(0, -3, 0, 1), out);
    EXPECT_EQ(out[0], -3.0f / 32768.0f);
}

TEST(PackedMotionTest, BrokenFilesAreRefusedAndFreed) {
    Heap heap;
    // Builds a new file description for each case, so that a change made by one does not reach the
    // next.
    auto base = [] {
        modelfile::PackedMotionFile file;
        // Two keys and one key make three key records, numbered 0 to 2. The override cases below
        // depend on this: a first key of 3 is just past the end, and two keys starting at 2 would
        // need a record 3.
        file.bones.push_back({7, {packedChannel(0, {0, 10}, {modelfile::constantKey(0, 0, 0), modelfile::constantKey(0, 0, 0)}),
                                  packedChannel(1, {0}, {modelfile::constantKey(1, 2, 3)})}});
        return file;
    };
    vxgl::CMotionData2* sound = loadPacked(writePackedMotion(base()), &heap.allocator);
    ASSERT_NE(sound, nullptr);
    sound->release();
    // Unlike the curve cases, these change the description before it is written, so the file stays
    // consistent apart from the one broken rule. A bone may have at most one channel of each kind
    // 0 to 2, in rising order, with key frames that do not go back.
    const struct Case {
        const char* name;
        std::function<void(modelfile::PackedMotionFile&)> breakIt;
    } cases[] = {
        {"channel offset beyond the table", [](auto& f) { f.bones[0].channelOffsetOverride = 100; }},
        {"first key beyond the key records", [](auto& f) { f.bones[0].channels[1].firstKeyOverride = 3; }},
        {"keys running past the key records", [](auto& f) { f.bones[0].channels[0].firstKeyOverride = 2; }},
        {"kind 3", [](auto& f) { f.bones[0].channels[1].kind = 3; }},
        {"channels out of order", [](auto& f) { std::swap(f.bones[0].channels[0], f.bones[0].channels[1]); }},
        {"key frames going back", [](auto& f) { f.bones[0].channels[0].frames = {10, 0}; }},
        {"four channels", [](auto& f) {
             // Two more channels on top of the two in the base file make four, one more than there
             // are kinds.
             f.bones[0].channels.push_back(packedChannel(2, {}, {modelfile::constantKey(1, 1, 1)}));
             f.bones[0].channels.push_back(packedChannel(2, {}, {modelfile::constantKey(1, 1, 1)}));
         }},
    };
    Heap fresh;
    for (const Case& c : cases) {
        modelfile::PackedMotionFile file = base();
        c.breakIt(file);
        vxgl::takeRefusal();
        vxgl::CMotionData2* motion = loadPacked(writePackedMotion(file), &fresh.allocator);
        EXPECT_EQ(motion, nullptr) << c.name;
        EXPECT_EQ(vxgl::takeRefusal(), "a channel, key or bone entry outside its table") << c.name;
        if (motion != nullptr)
            motion->release();
        EXPECT_EQ(fresh.allocator.getUsedBlockCount(), 0) << c.name;
    }
    std::vector<uint8_t> cut = writePackedMotion(base());
    // One byte less than the tables need is enough for a refusal, and the reason differs from that
    // of a bad table entry.
    cut.pop_back();
    vxgl::takeRefusal();
    EXPECT_EQ(loadPacked(cut, &fresh.allocator), nullptr) << "short read";
    EXPECT_EQ(vxgl::takeRefusal(), "file shorter than its tables");
    EXPECT_EQ(fresh.allocator.getUsedBlockCount(), 0);
}

TEST(PackedMotionTest, FramesKeysAndTheBoneMatrix) {
    Heap heap;
    modelfile::PackedMotionFile file;
    // At 10 frames per second, 20 frames last two seconds, so time 0.5 is frame 5 and time 1.5 is
    // frame 15.
    file.framesPerSecond = 10.0f;
    file.frameCount = 20;
    // Bone 3: a quarter turn about Z, position running 0 -> 20 in x over one key that spans to the
    // end, scale (2, 1, 1). Bone 4: keys at 0 and 10 in y.
    file.bones.push_back({3,
                          {packedChannel(0, {}, {modelfile::constantKey(0, 0, kHalfPi)}),
                           packedChannel(1, {0}, {modelfile::linearKey({0, 0, 0}, {20, 0, 0})}),
                           packedChannel(2, {}, {modelfile::constantKey(2, 1, 1)})}});
    file.bones.push_back({4, {packedChannel(1, {0, 10}, {modelfile::linearKey({0, 0, 0}, {0, 10, 0}),
                                                        modelfile::constantKey(0, 100, 0)})}});
    std::unique_ptr<vxgl::CMotionData2, Released<vxgl::CMotionData2>> motion(
        loadPacked(writePackedMotion(file), &heap.allocator));
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->toFrame(-1.0f), 0u);
    // Frames are fixed-point numbers with 16 fraction bits, so frame 5 is 5 << 16. Times before
    // the start give 0 and times past the end give the frame count.
    EXPECT_EQ(motion->toFrame(0.5f), 5u << 16);
    EXPECT_EQ(motion->toFrame(100.0f), 20u << 16);
    // A time this large fits no 32-bit integer, so the limit has to be applied while the value is
    // still a float.
    EXPECT_EQ(motion->toFrame(1e30f), 20u << 16);

    Vector4 position;
    // Frame 5 of a key that spans frames 0 to 20 is a quarter of the way, and a quarter of 20 is
    // 5.
    ASSERT_TRUE(motion->getBonePosition(&position, 3, 0.5f));
    EXPECT_NEAR(position[0], 5.0f, 1e-4f) << "one key spans to the frame count";
    EXPECT_EQ(position[3], 1.0f);
    // The first key spans frames 0 to 10, so frame 5 is halfway from 0 to 10 in y.
    ASSERT_TRUE(motion->getBonePosition(&position, 4, 0.5f));
    EXPECT_NEAR(position[1], 5.0f, 1e-4f);
    // Frame 15 lies in the second key, which starts at frame 10 and holds 100.
    ASSERT_TRUE(motion->getBonePosition(&position, 4, 1.5f));
    EXPECT_NEAR(position[1], 100.0f, 1e-3f);
    Quaternion rotation;
    EXPECT_FALSE(motion->getBoneRotation(&rotation, 4, 0.0f)) << "bone 4 has no rotation channel";
    EXPECT_FALSE(motion->getBonePosition(&position, 5, 0.0f)) << "no entry for bone 5";

    Matrix4 m, expected;
    ASSERT_TRUE(motion->getBoneMatrix(&m, 3, 0.5f));
    Matrix4::rotationAxis(&expected, Vector3(0, 0, 1), kHalfPi);
    // Scaling comes before the rotation, so the factor 2 for x multiplies the whole first row of
    // the rotation matrix. The translation is set afterwards and stays unscaled.
    for (int c = 0; c < 3; ++c)
        expected.at(0, c) *= 2.0f;
    expected.setTranslation(Vector3(5, 0, 0));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.at(r, c), expected.at(r, c), 1e-4f) << r << "," << c;
}

TEST(MotionFileTest, ReadsEitherFormatByItsMagic) {
    Heap heap;
    const std::vector<uint8_t> curve = writeCurveMotion(oneChannel(1));
    modelfile::PackedMotionFile packedFile;
    packedFile.bones.push_back({1, {}});
    const std::vector<uint8_t> packed = writePackedMotion(packedFile);
    std::vector<uint8_t> other = curve;
    // One changed letter of the magic is enough for the file to belong to neither format.
    other[1] = 'B';
    // The list needs a single element type, and the address of the non-const vector has a
    // different one, hence the cast. Keeping pointers lets the loop tell the three files apart by
    // address.
    for (const std::vector<uint8_t>* bytes : {&curve, &packed, static_cast<const std::vector<uint8_t>*>(&other)}) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes->data(), 0, bytes->size());
        vxgl::CResource* read = vxgl::readMotionFile(stream, &heap.allocator);
        if (bytes == &curve)
            EXPECT_NE(dynamic_cast<vxgl::CMotionData*>(read), nullptr);
        else if (bytes == &packed)
            EXPECT_NE(dynamic_cast<vxgl::CMotionData2*>(read), nullptr);
        else
            EXPECT_EQ(read, nullptr);
        if (read != nullptr)
            read->release();
    }
    // Covers both loaded motions, now released, and the unknown file, which must not leave a block
    // behind either.
    EXPECT_EQ(heap.allocator.getUsedBlockCount(), 0);
}

} // namespace motiontest
