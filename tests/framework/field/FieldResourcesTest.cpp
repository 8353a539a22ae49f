// The field resource readers over byte fixtures: object-id tables with and without header,
// collision shapes into a collision scene, placement lists, decals, grass, rivers past their point
// limit, and counts and lengths that claim more than the data holds.
#include "CollisionHeapSupport.h"
#include "ContainerWriter.h"
#include "HeapTestSupport.h"

#include "ambrix/field/AXCollisionScene.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "SwingFileWriter.h"
#include "vxgl/model/ModelObject.h"
#include "ambrix/field/FieldResources.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using namespace ambrix;
using nerithcontainer::appendF32;
using nerithcontainer::appendU32;

namespace {

using FieldCollTestHeap = collisionheap::ThreadSafeTestHeap;

// Runs the readers over bytes in memory. One buffer and one stream serve the whole test, so a
// reader's input lasts until the next call of over.
class FieldResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }

    // Copies the bytes because most callers pass a temporary, while the stream works on the buffer
    // it is given. The copy comes before setBuffer, since assigning may move the vector's storage.
    // Each call starts again at the first byte. The stream stays owned by the fixture.
    vxgl::IInputStream* over(const std::vector<uint8_t>& bytes) {
        m_bytes = bytes;
        m_stream.setBuffer(m_bytes.data(), 0, m_bytes.size());
        return &m_stream;
    }

    testsupport::SmallFrameworkHeaps m_heaps;
    std::vector<uint8_t> m_bytes;
    vxgl::CByteArrayInputStream m_stream;
};

// Writes each token as a length byte followed by its text without a terminator: "one" becomes 3,
// 'o', 'n', 'e', and an empty token is a single 0. Texts must stay short enough for the length to
// fit the byte and not equal the end token. With end false the data simply stops.
std::vector<uint8_t> tokens(const std::vector<std::string>& list, bool end = true) {
    std::vector<uint8_t> out;
    for (const std::string& token : list) {
        out.push_back(uint8_t(token.size()));
        nerithcontainer::appendText(out, token);
    }
    if (end)
        out.push_back(AXResourceOid::kEndToken);
    return out;
}

// Lets unique_ptr give a resource back through release(). No null check is needed, because
// unique_ptr does not call its deleter for a null pointer.
template <class T>
struct Released {
    void operator()(T* resource) const { resource->release(); }
};
template <class T>
using Held = std::unique_ptr<T, Released<T>>;

} // namespace

TEST_F(FieldResourcesTest, ObjectIdTables) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::map<std::string, int32_t> ids;
    };
    // With the header and format 1, a token is "id,name": a later row replaces an earlier one, so
    // npc_a ends at 3 and not 7, a third field is dropped, and tokens without a comma are skipped.
    // Format 2 yields nothing. Without the header, ids count the tokens that are not empty, so
    // "second" gets 1 although a blank precedes it. Reading stops at the end token, at the end of
    // the data, or at a token whose length claims more than is left.
    const std::vector<Case> cases = {
        {"header, format 1", tokens({"HeaderCharaOid", "x", "1", "7,npc_a", "12,npc_b,extra", "nocomma", "", "3,npc_a"}),
         {{"npc_a", 3}, {"npc_b", 12}}},
        {"header, format 2", tokens({"HeaderCharaOid", "x", "2", "7,npc_a"}), {}},
        {"no header", tokens({"first", "", "second", "third"}), {{"first", 0}, {"second", 1}, {"third", 2}}},
        {"end token first", {255, 3, 'a', 'b', 'c'}, {}},
        {"no end token", tokens({"one", "two"}, false), {{"one", 0}, {"two", 1}}},
        {"cut token", {3, 'o', 'n', 'e', 9, 't', 'w'}, {{"one", 0}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        Held<AXResourceOid> oid(createResourceOid(over(c.bytes), nullptr));
        // Bad or empty data still makes a table, just one without ids.
        ASSERT_NE(oid, nullptr) << c.what;
        EXPECT_EQ(oid->ids, c.ids) << c.what;
    }
    Held<AXResourceOid> oid(createResourceOid(over(tokens({"npc_a", "obj_b", "npc_c"})), nullptr));
    std::vector<std::pair<std::string, int32_t>> matches;
    oid->collectMatching(matches, "npc");
    // Matches keep the ids from the whole table: npc_c stays 2 because obj_b took 1.
    EXPECT_EQ(matches, (std::vector<std::pair<std::string, int32_t>>{{"npc_a", 0}, {"npc_c", 2}}));
}

TEST_F(FieldResourcesTest, CollisionShapesGoIntoTheSceneWithMaskFour) {
    std::vector<uint8_t> bytes;
    // The data holds a count and nine floats for each box, then a count and five floats for each
    // capsule. Both shapes begin with their position, so the box has z = 3 and the capsule y = 20.
    appendU32(bytes, 1);
    for (int i = 0; i < 9; ++i)
        appendF32(bytes, float(i + 1));
    appendU32(bytes, 1);
    for (float v : {10.0f, 20.0f, 30.0f, 3.0f, 0.5f})
        appendF32(bytes, v);
    Held<AXResourceColl> coll(createResourceColl(over(bytes), nullptr));
    ASSERT_NE(coll, nullptr);
    FieldCollTestHeap heap;
    vxgl::CCollisionEngine* root = collisionheap::createTestRoot(heap);
    ASSERT_NE(root, nullptr);
    {
        // The inner block ends the scenes before the root is released below. Only after that can
        // the heap's block count be expected to reach zero.
        AXCollisionScene scene;
        ASSERT_TRUE(scene.initialize());
        coll->addToScene(scene);
        ASSERT_EQ(scene.getBodies().size(), 2u);
        // Bodies stand in file order, boxes before capsules.
        const AXCollisionBody* box = scene.getBodies()[0];
        EXPECT_EQ(box->getShapeKind(), 0);
        EXPECT_EQ(box->getGroup(), kFieldCollisionMask);
        EXPECT_FLOAT_EQ(box->getPosition().getZ(), 3.0f);
        EXPECT_EQ(scene.getGridBodies().size(), 2u);
        const AXCollisionBody* capsule = scene.getBodies()[1];
        EXPECT_EQ(capsule->getShapeKind(), 3);
        EXPECT_FLOAT_EQ(capsule->getOffset().getY(), -3.0f) << "height 6 halves to 3, shortened by the radius";
        EXPECT_FLOAT_EQ(capsule->getPosition().getY(), 20.0f);

        // Two counts of zero are valid data: the resource is made and adds nothing to a scene.
        Held<AXResourceColl> empty(createResourceColl(over({0, 0, 0, 0, 0, 0, 0, 0}), nullptr));
        ASSERT_NE(empty, nullptr);
        AXCollisionScene untouched;
        ASSERT_TRUE(untouched.initialize());
        empty->addToScene(untouched);
        EXPECT_TRUE(untouched.getBodies().empty());
    }
    root->release();
    EXPECT_EQ(heap.blocks.load(), 0);
}

TEST_F(FieldResourcesTest, CountsBeyondTheDataFailWithoutAllocatingForThem) {
    std::vector<uint8_t> huge;
    // The count claims over four billion entries and four bytes follow it. The same bytes are
    // given to three readers, each starting at the beginning again.
    appendU32(huge, 0xFFFFFFFFu);
    appendF32(huge, 1.0f);
    EXPECT_EQ(createResourceColl(over(huge), nullptr), nullptr);
    EXPECT_EQ(createResourceRiver(over(huge), nullptr), nullptr);
    EXPECT_EQ(createResourceOpl2(over(huge), nullptr, false), nullptr);
    // Six header words, then the count of the first list. Its entries are five words, and
    // 0x40000000 * 20 is 0x500000000, whose low 32 bits are zero, so a size worked out in 32 bits
    // would look as if it fitted.
    std::vector<uint8_t> grass(24, 0);
    appendU32(grass, 0x40000000u);
    EXPECT_EQ(createResourceGrass(over(grass), nullptr), nullptr);
    // The count sits at bytes 10 and 11 of the 16-byte header. It claims 65,535 records of 96
    // bytes with none behind it.
    std::vector<uint8_t> decal(16, 0);
    decal[10] = 0xFF;
    decal[11] = 0xFF;
    EXPECT_EQ(createResourceDecal(over(decal), nullptr), nullptr);
    // A placement group whose name length runs past the data.
    std::vector<uint8_t> group;
    appendU32(group, 1);
    appendU32(group, 0x7FFFFFFFu);
    nerithcontainer::appendText(group, "abc");
    EXPECT_EQ(createResourceOpl2(over(group), nullptr, false), nullptr);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0) << "nothing left behind";
}

TEST_F(FieldResourcesTest, DecalsAndGrass) {
    std::vector<uint8_t> decal(16, 0);
    decal[10] = 2;
    // 192 bytes make two records of 96. Each byte holds its own index, so byte 96 is the first one
    // of the second record and shows that the header is not part of the records.
    for (int i = 0; i < 192; ++i)
        decal.push_back(uint8_t(i));
    Held<AXResourceDecal> decals(createResourceDecal(over(decal), nullptr));
    ASSERT_NE(decals, nullptr);
    EXPECT_EQ(decals->getCount(), 2u);
    EXPECT_EQ(decals->getRecords()[96], 96);

    // Six header words, then four lists, each led by its count: entries of five words, an empty
    // list, entries of three words, and single words. The empty list in the middle checks that a
    // zero count uses up its own word and no more; otherwise the later lists would be read from
    // the wrong place.
    std::vector<uint8_t> grass;
    for (uint32_t v = 1; v <= 6; ++v)
        appendU32(grass, v);
    appendU32(grass, 1);
    for (uint32_t v = 0; v < 5; ++v)
        appendU32(grass, 100 + v);
    appendU32(grass, 0);
    appendU32(grass, 1);
    for (uint32_t v = 0; v < 3; ++v)
        appendU32(grass, 200 + v);
    appendU32(grass, 2);
    appendU32(grass, 300);
    appendU32(grass, 301);
    Held<AXResourceGrass> g(createResourceGrass(over(grass), nullptr));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->header[5], 6u);
    EXPECT_EQ(g->first.at(0)[4], 104u);
    EXPECT_TRUE(g->second.empty());
    EXPECT_EQ(g->third.at(0)[2], 202u);
    EXPECT_EQ(g->fourth, (std::vector<uint32_t>{300, 301}));
}

TEST_F(FieldResourcesTest, RiversKeepAtMost128PointsAndStayAligned) {
    std::vector<uint8_t> bytes;
    appendU32(bytes, 2);
    for (uint32_t points : {130u, 1u}) {
        // 49 words precede the point count of each river, and each point is four floats that hold
        // its index.
        for (int i = 0; i < 12 + 26 + 10 + 1; ++i)
            appendU32(bytes, 0);
        appendU32(bytes, points);
        for (uint32_t p = 0; p < points; ++p)
            for (int k = 0; k < 4; ++k)
                appendF32(bytes, float(p));
    }
    Held<AXResourceRiver> rivers(createResourceRiver(over(bytes), nullptr));
    ASSERT_NE(rivers, nullptr);
    ASSERT_EQ(rivers->rivers.size(), 2u);
    EXPECT_EQ(rivers->rivers[0].pointCount, AXResourceRiver::kMaxPoints);
    EXPECT_EQ(rivers->rivers[0].filePointCount, 130u);
    EXPECT_EQ(rivers->rivers[0].points[127][3], 127.0f);
    // The reader has to step over points 128 and 129, 32 bytes, although it does not keep them.
    // Otherwise the second river would be read out of the first one's floats.
    EXPECT_EQ(rivers->rivers[1].pointCount, 1u) << "the second river starts after all 130 points";
}

TEST_F(FieldResourcesTest, SwingDataAndRawData) {
    std::vector<uint8_t> swing = {'S', 'W', 'G', 'Q', 0, 0, 0, 0, 0, 0, 0, 0, 'd', 'e', 'f', '0', '1', '3'};
    // The data is padded to 21 bytes, the shortest length accepted, as the refusal of 20 shows.
    swing.resize(21, 0);
    Held<AXResourceSwg> swg(createResourceSwg(over(swing), swing.size(), nullptr));
    ASSERT_NE(swg, nullptr);
    EXPECT_TRUE(swg->isLoaded());
    EXPECT_EQ(swg->getDataStart(), AXResourceSwg::kDataStart);
    EXPECT_EQ(createResourceSwg(over(swing), 20, nullptr), nullptr) << "20 bytes or less";
    std::vector<uint8_t> wrong = swing;
    // A wrong first byte is treated differently from too short a length: the resource is made but
    // reports that it is not loaded, so callers must check isLoaded as well as null.
    wrong[0] = 'X';
    Held<AXResourceSwg> unaccepted(createResourceSwg(over(wrong), wrong.size(), nullptr));
    ASSERT_NE(unaccepted, nullptr);
    EXPECT_FALSE(unaccepted->isLoaded());
    // The hook is a plain function pointer, so the lambda cannot capture; a static local is
    // reachable without it.
    static vxgl::CModelObject* resetModel = nullptr;
    setSkinStringReset([](vxgl::CModelObject* model) { resetModel = model; });
    vxgl::CModelObject model;
    vxgl::SwingSet* controller = swg->createController(&model);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(resetModel, &model) << "skin strings reset first";
    EXPECT_EQ(controller->count, 0) << "the header counts no records";
    AXResourceSwg::destroyController(controller);
    EXPECT_EQ(unaccepted->createController(&model), nullptr) << "no controller from unloaded data";
    // The hook is global and would otherwise stay set for the tests that run after this one.
    setSkinStringReset(nullptr);
    Held<AXResourceSwg> cut(createResourceSwg(over(swing), 4000, nullptr));
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(cut->isLoaded()) << "fewer bytes than claimed";

    Held<AXResourceData> data(readResourceData(over({1, 2, 3}), 3, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getSize(), 3u);
    EXPECT_EQ(data->getData()[2], 3);
    // Raw data that falls short of the claimed size gives null, where the swing reader above gives
    // a resource that is not loaded.
    EXPECT_EQ(readResourceData(over({1, 2, 3}), 1u << 30, nullptr), nullptr);
}

// The header's first-record offset and count find the records; counts beyond the data and a record
// cut by the data's end are read only as far as the data goes.
TEST_F(FieldResourcesTest, SwingRecordsAreReadWithinTheData) {
    modelfile::SwingFile file;
    file.records = {modelfile::swingRecord(1, 101, 3), modelfile::swingRecord(2, 102, 4)};
    // The second record gets values of its own, so that a read at the wrong offset would show.
    file.records[1].stiffness = 9;
    file.records[1].dampingPercent = 40;
    std::vector<uint8_t> bytes = modelfile::writeSwingFile(file);
    Held<AXResourceSwg> swg(createResourceSwg(over(bytes), bytes.size(), nullptr));
    ASSERT_NE(swg, nullptr);
    ASSERT_EQ(swg->getRecordCount(), 2u);
    vxgl::S_SWING_RECORD record{};
    ASSERT_TRUE(swg->readRecord(1, &record));
    EXPECT_EQ(record.boneId, 102);
    EXPECT_EQ(record.stiffness, 9);
    EXPECT_EQ(record.dampingPercent, 40);
    // Indices start at 0, so 2 is one past the last record.
    EXPECT_FALSE(swg->readRecord(2, &record));

    // The header now claims 500 records while two are written; the count is lowered to what the
    // data can hold.
    file.countOverride = 500;
    bytes = modelfile::writeSwingFile(file);
    bytes.resize(bytes.size() - 4); // the second record loses its last four bytes
    Held<AXResourceSwg> cut(createResourceSwg(over(bytes), bytes.size(), nullptr));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getRecordCount(), 2u) << "only records that start inside the data";
    // A record cut by the end is still read. The lost bytes include the damping, which becomes 0,
    // but not the stiffness, which stays 9.
    ASSERT_TRUE(cut->readRecord(1, &record));
    EXPECT_EQ(record.stiffness, 9);
    EXPECT_EQ(record.dampingPercent, 0) << "bytes past the data read as zero";

    // The first record is placed at 4000 in data of 200 bytes. The claimed count is still 500, so
    // it is the offset that brings the answer down to none.
    file.firstRecord = 4000;
    bytes = modelfile::writeSwingFile(file);
    bytes.resize(200);
    Held<AXResourceSwg> far(createResourceSwg(over(bytes), bytes.size(), nullptr));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->getRecordCount(), 0u) << "records starting past the data";
}
