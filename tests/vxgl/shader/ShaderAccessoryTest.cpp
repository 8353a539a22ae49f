// Accessory creators and the chain operations: list order, look-up by hash then name, sizing,
// chain creation in place and the operations over a chain.
#include "ShaderAccessorySupport.h"

#include "vxgl/shader/ShaderFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using accessorytest::RecordingCreator;
using Lines = std::vector<std::string>;

// An accessory record as a file stores it: hash, flags, options, name.
struct RecordBytes {
    std::vector<uint8_t> bytes;
    // The image is a run of four-byte words followed by text: hash, flags and option count take 12
    // bytes, each option adds a key hash and a value (8 bytes), and the name with its terminator
    // comes last. A record named "xyz" with one option is 12 + 8 + 4 = 24 bytes.
    explicit RecordBytes(const char* name, uint32_t flags = 0, std::vector<std::pair<const char*, int32_t>> options = {}) {
        auto put = [this](uint32_t word) {
            const auto* p = reinterpret_cast<const uint8_t*>(&word);
            bytes.insert(bytes.end(), p, p + 4);
        };
        put(vxgl::hashShaderName(name));
        put(flags);
        put(uint32_t(options.size()));
        for (const auto& [key, value] : options) {
            put(vxgl::hashShaderName(key));
            put(uint32_t(value));
        }
        bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
    }
    // The pointer leads into the vector's own storage, so it is good only while this object lives
    // and its bytes do not grow. A temporary passed straight into a call lasts until that full
    // expression ends.
    const vxgl::S_SHADER_ACCESSORY_RECORD* get() const {
        return reinterpret_cast<const vxgl::S_SHADER_ACCESSORY_RECORD*>(bytes.data());
    }
};

// Copies the names out of the global creator list, so a snapshot can still be compared after
// creators have been destroyed.
std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    for (auto* c = vxgl::CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext())
        names.push_back(c->getName());
    return names;
}

// Accessories are constructed directly in these bytes at offsets rounded to 16, hence the
// alignment. The largest chain here, five accessories of 64 bytes, needs 320 of the 1024.
struct alignas(16) AccessoryArea {
    uint8_t bytes[1024] = {};
};

} // namespace

TEST(ShaderAccessoryTest, CreatorsKeepAscendingHashOrderAndFindByHashThenName) {
    // The value and the collision below both fit a running hash * 27 + character: "ab" gives 97 *
    // 27 + 98 = 2717 and "bG" gives 98 * 27 + 71 = 2717.
    EXPECT_EQ(vxgl::hashShaderName("LPV"), 57650u);
    // "ab" and "bG" share a hash; "z" hashes below both.
    ASSERT_EQ(vxgl::hashShaderName("ab"), vxgl::hashShaderName("bG"));
    // The list is global and may already hold creators registered elsewhere, so the test compares
    // with this snapshot instead of expecting an empty list.
    const std::vector<std::string> before = listedNames();
    {
        // A creator links itself in when constructed and out when destroyed, which is why these
        // live in an inner scope. They are made in an order that is not their hash order, so the
        // list has to sort them.
        RecordingCreator ab("ab", 32, nullptr);
        RecordingCreator z("z", 32, nullptr);
        RecordingCreator bG("bG", 32, nullptr);
        uint32_t last = 0;
        for (auto* c = vxgl::CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext()) {
            EXPECT_LE(last, c->getNameHash());
            last = c->getNameHash();
        }
        const std::vector<std::string> names = listedNames();
        // Gives the position in the list; a name that is not listed yields names.size().
        const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
        EXPECT_LT(at("z"), at("ab"));
        EXPECT_EQ(at("bG") + 1, at("ab")) << "a later creator of an equal hash goes in front";

        // With "bG" standing in front, a look-up by hash alone would return it for this record
        // too. Only the name comparison gets to "ab".
        EXPECT_EQ(vxgl::CShaderAccessoryCreator::findForRecord(RecordBytes("ab").get()), &ab);
        EXPECT_EQ(vxgl::CShaderAccessoryCreator::findForRecord(RecordBytes("bG").get()), &bG);
        RecordBytes impostor("aZ");
        // Same hash as "ab", another name: no creator.
        uint32_t hash = vxgl::hashShaderName("ab");
        // Only the first word is replaced. The text from byte 12 on still reads "aZ".
        std::memcpy(impostor.bytes.data(), &hash, 4);
        EXPECT_EQ(vxgl::CShaderAccessoryCreator::findForRecord(impostor.get()), nullptr);
        // The single option moves the name from byte 12 to byte 20, so the accessor has to step
        // over the options to find it.
        EXPECT_STREQ(vxgl::getAccessoryRecordName(RecordBytes("xyz", 0, {{"k", 1}}).get()), "xyz");
    }
    EXPECT_EQ(listedNames(), before) << "destroyed creators leave the list";
}

TEST(ShaderAccessoryTest, SizingRoundsSkipsAndRefusesMissingRequiredCreators) {
    RecordingCreator twenty("twenty", 20, nullptr, 3);
    RecordingCreator empty("empty", 0, nullptr, 2);
    // Flag value 2 makes a record required. c and d name the same missing creator, but only d
    // carries the flag, so only the second list is refused.
    RecordBytes a("twenty"), b("empty"), c("absent"), d("absent", 2);
    const vxgl::S_SHADER_ACCESSORY_RECORD* optional[] = {a.get(), b.get(), c.get()};
    uint64_t bytes = 0;
    uint32_t rows = 0;
    ASSERT_TRUE(vxgl::CShaderFile::measureAccessories(3, optional, &bytes, &rows));
    EXPECT_EQ(bytes, 32u) << "20 rounded to 16; size 0 takes none";
    // 3 + 2: the rows of the size-0 creator count although it takes no bytes.
    EXPECT_EQ(rows, 5u);
    const vxgl::S_SHADER_ACCESSORY_RECORD* required[] = {a.get(), d.get()};
    EXPECT_FALSE(vxgl::CShaderFile::measureAccessories(2, required, &bytes, &rows));
}

TEST(ShaderAccessoryTest, ChainIsBuiltInPlaceAndEveryOperationWalksIt) {
    Lines log;
    RecordingCreator first("first", 40, &log);
    RecordingCreator skipped("skipped", 0, &log);
    RecordingCreator second("second", 64, &log);
    RecordBytes r1("first"), r2("skipped"), r3("unknown"), r4("second");
    // Of the four records, the second has a creator of size 0 and the third has no creator, so
    // neither gets an accessory and the chain links the first directly to the fourth.
    const vxgl::S_SHADER_ACCESSORY_RECORD* records[] = {r1.get(), r2.get(), r3.get(), r4.get()};
    AccessoryArea area;
    uint32_t made = 0;
    ASSERT_TRUE(vxgl::accessoryChainCreate(area.bytes, nullptr, 4, records, &made));
    EXPECT_EQ(made, 2u);
    auto* head = reinterpret_cast<vxgl::CShaderAccessory*>(area.bytes);
    ASSERT_NE(head->getNext(), nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(head->getNext()), area.bytes + 48) << "40 bytes rounded to 48";
    // The accessory keeps the record's address and not a copy, so the records must outlive the
    // chain.
    EXPECT_EQ(head->getRecord(), r1.get());
    EXPECT_EQ(head->getNext()->getNext(), nullptr);

    // The refusal comes from the last accessory, so both still log their begin before validation
    // returns false.
    second.refuseBegin = true;
    EXPECT_FALSE(vxgl::accessoryChainValidate(head, nullptr));
    EXPECT_TRUE(vxgl::accessoryChainPrepare(head, nullptr));
    vxgl::accessoryChainApply(head, nullptr);
    vxgl::accessoryChainFinish(head, nullptr);
    vxgl::accessoryChainRegisterTextureSlots(head, nullptr);
    vxgl::accessoryChainSetObjectParams(head, 6, nullptr, nullptr, nullptr);
    EXPECT_EQ(vxgl::accessoryChainFind(head, "second"), head->getNext());
    EXPECT_EQ(vxgl::accessoryChainFind(head, "skipped"), nullptr);
    // The storage is the local area, so this call only has to end the accessories, head first.
    vxgl::accessoryChainDelete(head);
    EXPECT_EQ(log, (Lines{"first.construct", "second.construct", "first.begin", "second.begin", "first.attach",
                          "second.attach", "first.apply", "second.apply", "first.end", "second.end",
                          "first.registered", "second.registered", "first.setTexture(6)", "second.setTexture(6)",
                          "first.destroy", "second.destroy"}));
}

TEST(ShaderAccessoryTest, ChainCreationFailuresAndRefusals) {
    Lines log;
    RecordingCreator a("a", 32, &log);
    RecordingCreator b("b", 32, &log);
    RecordingCreator c("c", 32, &log);
    RecordBytes ra("a"), rb("b"), rc("c"), none("nothing");
    AccessoryArea area;
    // Starts at a value other than 0 to show that the count is written even when creation fails.
    uint32_t made = 9;
    const vxgl::S_SHADER_ACCESSORY_RECORD* nothing[] = {none.get()};
    EXPECT_FALSE(vxgl::accessoryChainCreate(area.bytes, nullptr, 1, nothing, &made)) << "no accessory made";
    EXPECT_EQ(made, 0u);

    b.failConstruct = true;
    const vxgl::S_SHADER_ACCESSORY_RECORD* all[] = {ra.get(), rb.get(), rc.get()};
    EXPECT_FALSE(vxgl::accessoryChainCreate(area.bytes, nullptr, 3, all, &made));
    EXPECT_EQ(made, 1u) << "the accessory made before stays linked";
    auto* head = reinterpret_cast<vxgl::CShaderAccessory*>(area.bytes);
    EXPECT_EQ(head->getNext(), nullptr);
    // After a partial failure the caller still has to delete what was linked, here the single
    // accessory at the start of the area.
    vxgl::accessoryChainDelete(head);
    EXPECT_EQ(log, (Lines{"a.construct", "a.destroy"})) << "c is never asked";

    log.clear();
    b.failConstruct = false;
    b.refuseBegin = true;
    b.refuseAttach = true;
    // The area is used again once its old chain is deleted. The new first accessory lands at the
    // same address, so head is valid for it as well.
    ASSERT_TRUE(vxgl::accessoryChainCreate(area.bytes, nullptr, 3, all, &made));
    log.clear();
    EXPECT_FALSE(vxgl::accessoryChainValidate(head, nullptr));
    EXPECT_FALSE(vxgl::accessoryChainPrepare(head, nullptr));
    // Both walks stop at the first refusal, whereas deletion afterwards still covers the whole
    // chain.
    EXPECT_EQ(log, (Lines{"a.begin", "b.begin", "a.attach", "b.attach"})) << "the third is never called";
    vxgl::accessoryChainDelete(head);
}

TEST(ShaderAccessoryTest, SharedTablesAndParameterDescriptionsChainInOrder) {
    const char* names[5] = {"t0", "t1", "t2", "t3", "t4"};
    // Held by pointer so that the creators keep their addresses while the vector grows; the global
    // list links them by address.
    std::vector<std::unique_ptr<RecordingCreator>> creators;
    std::vector<RecordBytes> records;
    vxgl::CShaderParamBlock tables[5] = {};
    for (int i = 0; i < 5; ++i) {
        // Only the second creator announces parameter rows, and it gets a matching table of two
        // below.
        creators.push_back(std::make_unique<RecordingCreator>(names[i], 64, nullptr, uint32_t(i == 1 ? 2 : 0)));
        creators.back()->shared = &tables[i];
        records.emplace_back(names[i]);
    }
    const vxgl::S_PARAM_ROW_DESC rows[2] = {{"accA", 0x02, vxgl::PARAM_TYPE_FLOAT4, 0, 0},
                                            {"accB", 0x02, vxgl::PARAM_TYPE_FLOAT, 0, 0}};
    creators[1]->rowTable = rows;
    const vxgl::S_SHADER_ACCESSORY_RECORD* list[5];
    for (int i = 0; i < 5; ++i)
        list[i] = records[size_t(i)].get();
    AccessoryArea area;
    ASSERT_TRUE(vxgl::accessoryChainCreate(area.bytes, nullptr, 5, list));
    auto* head = reinterpret_cast<vxgl::CShaderAccessory*>(area.bytes);
    vxgl::CShaderParamBlock* stored[4] = {};
    // Five tables are counted although the array holds four. The fifth must be counted without
    // being stored, since writing it would run past the array.
    EXPECT_EQ(vxgl::accessoryChainCollect(head, stored, nullptr), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored[i], &tables[i]);

    const vxgl::S_PARAM_ROW_DESC own[3] = {{"o0", 1, 4, 0, 0}, {"o1", 1, 4, 0, 0}, {"o2", 1, 4, 0, 0}};
    const vxgl::S_PARAM_SET_DESC base = {nullptr, 0, 3, own};
    const vxgl::S_PARAM_SET_DESC* chained = vxgl::accessoryChainReserve(head, &base);
    ASSERT_NE(chained, &base);
    EXPECT_EQ(chained->parent, &base);
    // The new description starts where its parent ends: 0 + 3 = 3. Its own two rows then bring the
    // whole chain to five.
    EXPECT_EQ(chained->firstRow, 3u);
    EXPECT_EQ(chained->rowCount, 2u);
    EXPECT_EQ(vxgl::CShaderParamBlock::getDescriptionRowCount(chained), 5u);
    const vxgl::S_PARAM_SET_DESC* alone = vxgl::accessoryChainReserve(head, nullptr);
    EXPECT_EQ(alone->firstRow, 0u) << "without a parent the rows start at 0";
    vxgl::accessoryChainDelete(head);
}
