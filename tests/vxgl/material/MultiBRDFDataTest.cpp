// The BRDF atlas block: records and names read from writer fixtures, name offsets from the NULs of
// the name block, and damaged blocks (wrong magic or version, parts past the block's end or
// overlapping, names without an ending NUL) that give no atlas and leak nothing.
#include "../dx11/Dx11TestSupport.h"

#include "ShaderFileWriter.h"
#include "TextureFileWriter.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/MultiBRDFData.h"

#include "platform/gpu/Gpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Each test starts from one well-formed three-record block, built in memory around a tiny texture,
// and either parses it as it is or damages a fresh copy first. The fixture supplies the device,
// the texture factory and a counting allocator that parsing shares. An atlas that a test obtains
// must be released before the test ends, because teardown counts the texture sets and memory
// blocks still alive.
std::vector<uint8_t> smallTexture() {
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(4 * 4 * 4, 0x80), 4, 4, false));
    return texfile::writeTextureFile(file);
}

// Gives each record values that reveal its index: record 2 has scale x 3, offset x 0.5 and ambient
// w 2. The names differ in length, so name offsets cannot be mistaken for record numbers.
shaderfile::BrdfAtlasDesc threeNamed() {
    shaderfile::BrdfAtlasDesc desc;
    for (int i = 0; i < 3; ++i) {
        shaderfile::BrdfRecord r;
        r.scale[0] = float(i + 1);
        r.offset[0] = 0.25f * float(i);
        r.size[0] = 0.25f;
        r.ambient[3] = float(i);
        desc.records.push_back(r);
    }
    desc.names = {"a", "bb", "c"};
    desc.texture = smallTexture();
    return desc;
}

// Overwrites four bytes in place in host byte order. The vector does not grow, so offset + 4 must
// lie within it.
void putWord(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

class MultiBRDFDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::gpu::CreateDevice(&m_device), platform::gpu::kOk);
        m_factory = std::make_unique<vxgl::CDX11TextureFactory>(&m_allocator, m_device, 0);
    }
    // The order matters: texture sets are counted while the factory still exists, the factory goes
    // before the device it was created with, and the allocator is checked last, once the factory
    // has given back its own memory.
    void TearDown() override {
        EXPECT_EQ(m_factory->getTexContextMasterCount(), 0) << "texture sets left alive";
        m_factory.reset();
        m_device->Release();
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "every block back";
    }
    vxgl::CMultiBRDFData* parse(const std::vector<uint8_t>& bytes, bool names = true) {
        return vxgl::CMultiBRDFData::parse(bytes.data(), bytes.size(), m_factory.get(), &m_allocator, names);
    }

    dx11test::CountingAllocator m_allocator;
    platform::gpu::Device* m_device = nullptr;
    std::unique_ptr<vxgl::CDX11TextureFactory> m_factory;
};

TEST_F(MultiBRDFDataTest, RecordsNamesAndTexture) {
    const std::vector<uint8_t> bytes = shaderfile::writeBrdfAtlas(threeNamed());
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CMultiBRDFData* atlas = vxgl::CMultiBRDFData::read(&stream, bytes.size(), m_factory.get(), &m_allocator, true);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getRefCount(), 1);
    ASSERT_EQ(atlas->recordCount(), 3u);
    ASSERT_NE(atlas->getTexture(), nullptr);
    // Each name takes its length plus one NUL: "a" fills bytes 0 and 1, "bb" bytes 2 to 4, so "c"
    // starts at 5.
    const uint32_t offsets[3] = {0, 2, 5};
    const uint32_t lengths[3] = {1, 2, 1};
    const char* names[3] = {"a", "bb", "c"};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(atlas->recordAt(i)->nameOffset, offsets[i]);
        EXPECT_EQ(atlas->nameLength(i), lengths[i]);
        EXPECT_STREQ(atlas->nameAt(i), names[i]);
        EXPECT_EQ(atlas->findIndex(names[i]), int32_t(i));
        EXPECT_EQ(atlas->recordAt(i)->scale[0], float(i + 1));
        EXPECT_EQ(atlas->recordAt(i)->ambient[3], float(i));
    }
    EXPECT_EQ(atlas->findRecord("bb"), atlas->recordAt(1));
    // "b" is a prefix of "bb", so a lookup that compared only the given length would wrongly find
    // record 1.
    EXPECT_EQ(atlas->findIndex("b"), -1) << "exact names only";
    EXPECT_EQ(atlas->recordAt(3), nullptr);
    EXPECT_EQ(atlas->nameAt(3), nullptr);
    EXPECT_EQ(atlas->nameLength(3), 0u);
    atlas->release();

    // The same bytes parsed without names: lookups by name find nothing, while the records stay
    // readable. Record 2 has offset 0.25 * 2 = 0.5.
    vxgl::CMultiBRDFData* unnamed = parse(bytes, false);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FALSE(unnamed->hasNames());
    EXPECT_EQ(unnamed->findIndex("a"), -1);
    EXPECT_EQ(unnamed->recordAt(2)->offset[0], 0.5f);
    unnamed->release();
}

TEST_F(MultiBRDFDataTest, DamagedBlocksGiveNoAtlas) {
    const std::vector<uint8_t> good = shaderfile::writeBrdfAtlas(threeNamed());
    // The 32-byte header and three records of 96 bytes put the name block at 320.
    const uint32_t nameOffset = 32 + 3 * 96;
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // The magic fills bytes 0 to 3 and the version 4 to 7. The patched words are the record count
    // at 12, the name block's offset at 16 and the texture's offset at 24. A name offset of 40
    // falls inside the records, which span 32 to 320, and a texture offset equal to the block's
    // size leaves no texture bytes. Resizing to 31 leaves the header one byte short.
    const std::vector<Case> cases = {
        {"version 1001", [](std::vector<uint8_t>& b) { b[7] = '1'; }},
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"no records", [](std::vector<uint8_t>& b) { putWord(b, 12, 0); }},
        {"records past the end", [](std::vector<uint8_t>& b) { putWord(b, 12, 0x01000000); }},
        {"name block past the texture", [](std::vector<uint8_t>& b) { putWord(b, 20, 0x7FFFFFF0); }},
        {"name block over the records", [](std::vector<uint8_t>& b) { putWord(b, 16, 40); }},
        {"texture past the end", [](std::vector<uint8_t>& b) { putWord(b, 24, uint32_t(b.size())); }},
        {"texture offset wraps", [](std::vector<uint8_t>& b) { putWord(b, 24, 0xFFFFFFFF); }},
        {"short header", [](std::vector<uint8_t>& b) { b.resize(31); }},
        {"texture cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 8); }},
    };
    for (const Case& c : cases) {
        // Every case damages its own copy, so a null result comes from that one change and not
        // from an earlier case.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(parse(bytes), nullptr) << c.what;
    }
    EXPECT_EQ(vxgl::CMultiBRDFData::parse(good.data(), good.size(), nullptr, &m_allocator, true), nullptr)
        << "no texture factory";

    // The bytes are good here, so only the refused allocation can make the parse fail. The refusal
    // must be used up by this call, since the parse of noNuls below has to succeed with the same
    // allocator.
    m_allocator.refuseNext(1);
    EXPECT_EQ(parse(good), nullptr) << "no memory";

    // Names whose block lacks NULs: names end inside the block, records without one read empty.
    std::vector<uint8_t> noNuls = good;
    // The names take 2 + 3 + 2 = 7 bytes. The NULs at 1, 4 and 6 become 'z', so the first name
    // runs on through the whole block and no start remains for records 1 and 2.
    for (uint32_t i = nameOffset; i < nameOffset + 7; ++i)
        noNuls[i] = noNuls[i] == 0 ? 'z' : noNuls[i];
    vxgl::CMultiBRDFData* atlas = parse(noNuls);
    ASSERT_NE(atlas, nullptr);
    EXPECT_STREQ(atlas->nameAt(0), "azbbzcz");
    EXPECT_STREQ(atlas->nameAt(1), "");
    EXPECT_STREQ(atlas->nameAt(2), "");
    atlas->release();
}

} // namespace
