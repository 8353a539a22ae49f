// The texture file reader over the GPU seam: header versions and sizes, top-level dropping, the
// records it fills (sizes, sampler keys, attribute lists, views), texels as the GPU holds them,
// the two-pass load, and the refusal of damaged or lying files without leaving anything behind.
#include "Dx11TestSupport.h"

#include "TextureFileWriter.h"

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Refusal.h"

#include <cstring>

namespace {

using dx11test::CountingAllocator;
using platform::gpu::Call;

// The pattern is laid out for the fields as they stand here, so a test that later changes the
// kind, depth or element count has to call patternData again, or the file's data no longer fits
// its record. Code 0 takes four bytes per texel. Different seeds tell textures of one file apart.
texfile::Texture rgbaTexture(uint32_t log2Width, uint32_t log2Height, uint32_t mips, uint32_t seed = 1) {
    texfile::Texture texture;
    texture.code = 0;
    texture.log2Width = log2Width;
    texture.log2Height = log2Height;
    texture.mipCount = mips;
    texture.data = texfile::patternData(texture, seed);
    return texture;
}

// The texture is taken by value and moved into the file, so a caller can go on comparing against
// its own copy. A test that needs the file form without record extensions passes kVersion0500.
texfile::File oneTextureFile(texfile::Texture texture, uint32_t version = texfile::kVersion0600) {
    texfile::File file;
    file.version = version;
    file.textures.push_back(std::move(texture));
    return file;
}

// A device, a factory and a counting allocator for one test, with the leak checks in TearDown. A
// test has to release each context it loads, because a texture set still alive there counts as a
// failure.
class TextureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before the device exists, so that the comparison after the device's release
        // expects the device's own objects to be gone as well.
        m_baseline = platform::gpu::liveResourceObjects();
        ASSERT_EQ(platform::gpu::CreateDevice(&m_device), platform::gpu::kOk);
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device);
        m_factory = std::make_unique<vxgl::CDX11TextureFactory>(&m_allocator, m_device, m_viewFlags);
    }

    void TearDown() override {
        // The order matters: the validation messages are read while the helper lives and the set
        // count while the factory lives. Both then go before the device they were given is
        // released, and the two leak counts come last, when nothing of the fixture can still hold
        // an object or a block.
        for (const std::string& message : m_test->validationErrors())
            ADD_FAILURE() << "validation: " << message;
        EXPECT_EQ(m_factory->getTexContextMasterCount(), 0) << "texture sets left alive";
        m_factory.reset();
        m_test.reset();
        m_device->Release();
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "engine blocks left allocated";
    }

    // Loads a whole file held in memory. The stream exists only for this call, so the factory has
    // to have read all it needs by the time it returns. The default maxLog2 sets no limit, since a
    // side's log2 is a four-bit field and cannot exceed 15.
    vxgl::CDX11TexContext* load(const std::vector<uint8_t>& bytes, uint32_t drop = 0, uint32_t maxLog2 = 0x7FFFFFFF) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return m_factory->createTextureFromFileEx(&stream, drop, maxLog2);
    }

    // Bytes of one subresource of a record's texture as the GPU holds them.
    std::vector<uint8_t> gpuBytes(const vxgl::S_TEXTURE_DATA& record, uint32_t subresource) {
        // Subresources are numbered element by element, as mip + element * mipLevels; a plain 2D
        // texture or a volume has a single element, so the number is the mip level itself.
        return m_test->subresourceBytes(record.resource, subresource);
    }

    // With 1 the factory makes a linear and an sRGB view for a texture. Tests of the single-view
    // mode replace m_factory with one built with 0, before they load anything.
    uint32_t m_viewFlags = 1;
    int64_t m_baseline = 0;
    CountingAllocator m_allocator;
    platform::gpu::Device* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    std::unique_ptr<vxgl::CDX11TextureFactory> m_factory;
};

// The version word holds four characters, low byte first: 0x30303530 reads as "0500". From that
// version on the fixed part of the header grows from 20 to 28 bytes. The refused values lie on
// both sides of the accepted ones.
TEST(TextureFileHeader, VersionsAndHeaderSizes) {
    struct Case {
        uint32_t version;
        bool accepted;
        size_t fixedSize;
    };
    const Case cases[] = {
        {0x30303230, true, 20}, {0x30303330, true, 20}, {0x30303430, true, 20}, {0x30303530, true, 28},
        {0x30303630, true, 28}, {0x30303631, true, 28}, {0x30303633, true, 28}, {0x30303634, false, 0},
        {0x30303130, false, 0}, {0x30303030, false, 0},
    };
    for (const Case& c : cases) {
        texfile::File file;
        file.version = c.version;
        // Makes the declared header size four bytes larger than the fixed part. A reader that
        // stopped after the fields it knows would stand at 20 or 28 rather than 24 or 32, and
        // would take the surplus for the start of what follows.
        file.surplusHeaderBytes = 4;
        std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::S_TEXTURE_FILE_HEADER header;
        EXPECT_EQ(vxgl::readTextureFileHeader(stream, header), c.accepted) << std::hex << c.version;
        if (c.accepted) {
            EXPECT_EQ(stream.getPosition(), c.fixedSize + 4) << "surplus bytes skipped, " << std::hex << c.version;
        }
    }
}

TEST(TextureFileHeader, RefusesFlagsWordOtherThanZeroOrTenAndShortHeaders) {
    // The refused values 1 and 11 lie directly above the two accepted ones, so a check looser than
    // equality with 0 or 10 would show here.
    for (uint32_t flags : {0u, 10u, 1u, 11u}) {
        texfile::File file;
        file.version = texfile::kVersion0500;
        file.flags = flags;
        const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::S_TEXTURE_FILE_HEADER header;
        EXPECT_EQ(vxgl::readTextureFileHeader(stream, header), flags == 0 || flags == 10) << flags;
    }
    texfile::File file;
    file.version = texfile::kVersion0500;
    const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
    // Two different cuts: 19 bytes end one short of the 20 bytes that the older headers have too,
    // while 24 bytes hold those but end inside the 28 bytes that this version needs.
    for (size_t length : {size_t(19), size_t(24)}) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, length);
        vxgl::S_TEXTURE_FILE_HEADER header;
        EXPECT_FALSE(vxgl::readTextureFileHeader(stream, header)) << length;
    }
}

// Each dropped level halves both sides and takes one off the mip count; the function rewrites
// these fields in word0 and returns how many levels went. The returned count is what a reader
// needs to skip the dropped pixels.
TEST(TextureFileMips, DroppingByCountAndByMaximumSize) {
    struct Case {
        uint32_t log2W, log2H, mips, drop, maxLog2;
        uint32_t dropped, keptW, keptH, keptMips;
    };
    // In the fourth row seven drops take the width from log2 8 to 1, the height from 6 only down
    // to 0, and the levels from 9 to 2. In the last row the count takes 4/4 with 5 levels to 3/3
    // with 4, and the limit of 2 then takes one more, giving 2/2 with 3 levels and a total of 2.
    const Case cases[] = {
        {9, 9, 9, 2, 0x7FFFFFFF, 2, 7, 7, 7}, // 512² drop 2 -> 128², 7 levels
        {9, 9, 9, 0, 8, 1, 8, 8, 8},          // 512² limited to 256² -> 8 levels
        {9, 9, 1, 3, 2, 0, 9, 9, 1},          // the last level is never dropped
        {8, 6, 9, 7, 0x7FFFFFFF, 7, 1, 0, 2}, // a side at 1 stays at 1
        {8, 2, 3, 0, 0, 2, 6, 0, 1},          // the size limit stops at the last level
        {4, 4, 5, 1, 2, 2, 2, 2, 3},          // count first, then the size limit
    };
    for (const Case& c : cases) {
        // Mip count in bits 4 to 7, format code in 8 to 15, log2 width in 16 to 19 and log2 height
        // in 20 to 23. The other fields get nonzero values so that a borrow or a stray write from
        // a neighbouring field would be seen. Bits 24 to 27 are outside the mask of the last
        // check, so their result is not compared.
        uint32_t word0 = 0xA0000000u | 0x1F00u | 3u | c.mips << 4 | c.log2W << 16 | c.log2H << 20 | 5u << 24;
        EXPECT_EQ(vxgl::skipTextureMips(word0, c.drop, c.maxLog2), c.dropped) << c.log2W << "/" << c.drop;
        EXPECT_EQ((word0 >> 16) & 0xF, c.keptW);
        EXPECT_EQ((word0 >> 20) & 0xF, c.keptH);
        EXPECT_EQ((word0 >> 4) & 0xF, c.keptMips);
        EXPECT_EQ(word0 & 0xF000FF0Fu, 0xA0001F03u) << "kind, code and attribute count stay";
    }
}

TEST(TextureFileMips, BlockCompressedLevelsUnderFourPixelsUseWholeBlocks) {
    struct Case {
        int32_t code;
        uint32_t width, height;
        uint64_t bytes;
    };
    // Sides are rounded up to whole 4x4 blocks, of 8 bytes for code 6 and 16 bytes for code 8. So
    // 8x8 of code 6 is 2 * 2 * 8 = 32 bytes, and 16x2 of code 8 is 4 * 1 * 16 = 64. Code 0 has no
    // blocks: 3 * 1 * 4 = 12.
    const Case cases[] = {{6, 8, 8, 32}, {6, 2, 2, 8}, {6, 1, 1, 8}, {8, 1, 4, 16}, {8, 16, 2, 64}, {0, 3, 1, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(vxgl::getTextureImageBytes(c.code, c.width, c.height), c.bytes) << c.code << " " << c.width;
}

TEST_F(TextureFileTest, TwoDimensionalTexturesCarryTheirTexelsSamplerAndSizes) {
    texfile::Texture texture = rgbaTexture(3, 2, 4, 7);
    texture.samplerWord = 0x03221321; // U 1, V 2, W 3 (unused for 2D), mag 1, min 2, mip 2, aniso 3
    // The LOD bias and the minimum LOD are to reach the sampler key, so the record is written with
    // its extension.
    texture.extension = true;
    texture.lodBias = -1.5f;
    texture.minLod = 2;
    vxgl::CDX11TexContext* context = load(texfile::writeTextureFile(oneTextureFile(texture)));
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->getCount(), 1);
    const vxgl::S_TEXTURE_DATA& record = *context->getEntry(0);
    EXPECT_EQ(record.width, 8);
    EXPECT_EQ(record.height, 4);
    EXPECT_EQ(record.depth, 1);
    EXPECT_EQ(vxgl::getTextureMipCount(record), 4u);
    EXPECT_EQ(record.getFormatCode(), 0u);
    EXPECT_EQ(record.reinterpretFormat, vxgl::kNoFormatCode);
    // The low half comes to 0x33A499. The file asks for 3 as the W address, yet the key holds 1,
    // so 2D textures that differ only in that unused field get the same key.
    EXPECT_EQ(record.reserved, 0);
    // Address 1, 2 and the fixed W of 1; min LOD 2; filters 1, 2, mip 2; anisotropy 3; comparison 3.
    EXPECT_EQ(uint32_t(record.samplerKey), 0x1u | 2u << 2 | 1u << 4 | 2u << 6 | 1u << 10 | 2u << 12 | 2u << 14 |
                                               3u << 16 | 3u << 20);
    // The key's upper half is the bias as raw float bits, 0xBFC00000 for -1.5, and not a rounded
    // or scaled number; the copy through memcpy gets the same bits for the comparison.
    const float bias = -1.5f;
    uint32_t biasBits;
    std::memcpy(&biasBits, &bias, 4);
    EXPECT_EQ(uint32_t(record.samplerKey >> 32), biasBits);
    ASSERT_NE(record.linearView, nullptr);
    ASSERT_NE(record.srgbView, nullptr) << "dual views";
    // Level 0 is 8x4 texels, level 3 is 1x1: the GPU holds the file's bytes of each.
    std::vector<uint8_t> level0(texture.data.begin(), texture.data.begin() + 128);
    // The four levels take 128, 32, 8 and 4 bytes, 172 in all. The first 128 bytes are therefore
    // level 0 and the last four level 3; checking both ends shows that the offsets in between were
    // added up correctly.
    EXPECT_EQ(gpuBytes(record, 0), level0);
    std::vector<uint8_t> level3(texture.data.end() - 4, texture.data.end());
    EXPECT_EQ(gpuBytes(record, 3), level3);
    context->release();
}

TEST_F(TextureFileTest, DroppedLevelsAreSkippedInTheData) {
    texfile::File file = oneTextureFile(rgbaTexture(9, 9, 9, 3));
    // A second texture follows so that the reader's position after the first one is tested too. A
    // reader that skipped too few or too many bytes of the large texture would fill this one with
    // wrong texels.
    file.textures.push_back(rgbaTexture(2, 2, 1, 4));
    const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
    struct Case {
        uint32_t drop, maxLog2, width, mips;
    };
    // The same file loaded with both ways of dropping: by count, two levels go and 512 becomes
    // 128; by size, the limit of log2 8 takes one level and leaves 256.
    for (const Case c : {Case{2, 0x7FFFFFFF, 128, 7}, Case{0, 8, 256, 8}}) {
        vxgl::CDX11TexContext* context = load(bytes, c.drop, c.maxLog2);
        ASSERT_NE(context, nullptr);
        const vxgl::S_TEXTURE_DATA& big = *context->getEntry(0);
        EXPECT_EQ(big.width, c.width);
        EXPECT_EQ(vxgl::getTextureMipCount(big), c.mips);
        // The record's reserved field keeps the number of dropped levels, here 2 or 1 out of the
        // file's 9.
        EXPECT_EQ(big.reserved, 9 - c.mips);
        // The dropped levels lie in front of the kept ones. One level of 512x512 is 1048576 bytes;
        // the next adds a quarter of that, so two make 1310720. The factor 1.25 is exact in
        // floating point, so the conversion back to an integer loses nothing.
        const uint64_t skipped = (512ull * 512 * 4) * (c.width == 128 ? 1 + 0.25 : 1);
        const auto& data = file.textures[0].data;
        std::vector<uint8_t> top(data.begin() + skipped, data.begin() + skipped + 16);
        std::vector<uint8_t> held = gpuBytes(big, 0);
        EXPECT_EQ(std::vector<uint8_t>(held.begin(), held.begin() + 16), top);
        // The small texture behind it is read from the right place.
        EXPECT_EQ(gpuBytes(*context->getEntry(1), 0), file.textures[1].data);
        context->release();
    }
}

TEST_F(TextureFileTest, AttributeListsAreWalkedAndTheLastRecordFlagged) {
    texfile::Texture first = rgbaTexture(1, 1, 1);
    // An attribute record is four bytes, with a 16-bit id, a count of data words and a last flag,
    // followed by its words. The first one here takes 4 + 8 = 12 bytes and the second, without
    // data, takes 4.
    first.attributes = {{7, {0x11, 0x22}}, {9, {}}};
    texfile::Texture second = rgbaTexture(1, 1, 1);
    second.attributes = {{5, {0x55}}};
    texfile::File file;
    file.version = texfile::kVersion0500;
    file.textures = {first, second};
    std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
    vxgl::CDX11TexContext* context = load(bytes);
    ASSERT_NE(context, nullptr);
    const auto* list = static_cast<const uint8_t*>(context->getEntry(0)->attributes);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[3], 0) << "first of two is not last";
    EXPECT_EQ(list[12], 9);
    EXPECT_EQ(list[15], 1) << "second of two is last";
    const auto* secondList = static_cast<const uint8_t*>(context->getEntry(1)->attributes);
    // Both textures' lists lie back to back in one block: the first fills 12 + 4 = 16 bytes and
    // the second begins right there. Only the last flag in a record's fourth byte separates them,
    // so a wrong flag would let a lookup run on into the next texture's attributes.
    EXPECT_EQ(secondList, list + 16);
    EXPECT_EQ(secondList[3], 1);
    context->release();
}

TEST_F(TextureFileTest, ExtensionBitsWithoutExtensionsVersionAreIgnored) {
    // A "0500" file whose sampler word has bits 28-31 set: no extension follows.
    texfile::Texture texture = rgbaTexture(1, 1, 1, 9);
    texfile::File file = oneTextureFile(texture, texfile::kVersion0500);
    std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
    // Header of 28 bytes, one offset table entry, then the record's first word; the sampler word
    // comes next, at byte 36. Its top byte is at 39, where 0x70 sets bits 28 to 30. A reader that
    // obeyed them would take the bytes that follow for extension words and the texels would no
    // longer match.
    const size_t word1 = 28 + 4 + 4;
    bytes[word1 + 3] |= 0x70;
    vxgl::CDX11TexContext* context = load(bytes);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(gpuBytes(*context->getEntry(0), 0), texture.data);
    context->release();
}

TEST_F(TextureFileTest, CubesArraysAndCubeArrays) {
    texfile::Texture cube = rgbaTexture(2, 2, 2, 5);
    cube.kind = 1;
    cube.extension = true;
    cube.elementCount = 3; // a cube map is one cube whatever this says
    // The data is made again after the kind is set, because a cube has six faces per level where
    // the 2D texture had one image.
    cube.data = texfile::patternData(cube, 5);
    texfile::Texture array = rgbaTexture(1, 2, 1, 6);
    array.kind = 3;
    array.extension = true;
    array.elementCount = 3;
    array.data = texfile::patternData(array, 6);
    texfile::Texture cubes = rgbaTexture(1, 1, 1, 8);
    cubes.kind = 4;
    cubes.extension = true;
    cubes.elementCount = 2;
    cubes.data = texfile::patternData(cubes, 8);
    texfile::File file;
    file.textures = {cube, array, cubes};
    vxgl::CDX11TexContext* context = load(texfile::writeTextureFile(file));
    ASSERT_NE(context, nullptr);
    struct Expect {
        uint32_t arraySize, viewDimension, depth;
    };
    const Expect expects[] = {{6, platform::gpu::kViewTextureCube, 1},
                              {3, platform::gpu::kViewTexture2DArray, 3},
                              {12, platform::gpu::kViewTextureCubeArray, 2}};
    // A texture's array size counts faces while the record's depth counts whole elements. Two
    // cubes therefore give an array of 2 * 6 = 12 and a depth of 2, and the single cube gives 6
    // and 1.
    for (int i = 0; i < 3; ++i) {
        const vxgl::S_TEXTURE_DATA& record = *context->getEntry(i);
        auto* texture = static_cast<platform::gpu::Texture2D*>(record.resource);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDesc().ArraySize, expects[i].arraySize) << i;
        EXPECT_EQ(texture->GetDesc().Usage, uint32_t(platform::gpu::kUsageImmutable));
        EXPECT_EQ(record.linearView->desc().Dimension, expects[i].viewDimension) << i;
        EXPECT_EQ(record.depth, expects[i].depth) << i;
    }
    // Face -Y of the cube's second level: element 3, subresource 3 * 2 + 1, after level 0's six
    // faces of 64 bytes and three faces of 16.
    std::vector<uint8_t> face(cube.data.begin() + 6 * 64 + 3 * 16, cube.data.begin() + 6 * 64 + 4 * 16);
    // The file stores all six faces of a level before the next level, whereas the GPU numbers all
    // mips of a face before the next face. The loader has to reorder between the two; a mere
    // straight copy would put another image at subresource 7. The face expected here is bytes 432
    // to 447 of the data.
    EXPECT_EQ(gpuBytes(*context->getEntry(0), 7), face);
    context->release();
}

TEST_F(TextureFileTest, VolumesKeepTheirDepthSlicesPerLevel) {
    // 4 x 2 x 4 texels, two levels, the top one dropped on request in the second load.
    texfile::Texture volume = rgbaTexture(2, 1, 2, 9);
    volume.kind = 2;
    volume.log2Depth = 2;
    // Made again because the depth of four slices enlarges both levels: 4 * 32 = 128 bytes for the
    // first and 2 * 8 = 16 for the second.
    volume.data = texfile::patternData(volume, 9);
    const std::vector<uint8_t> bytes = texfile::writeTextureFile(oneTextureFile(volume));

    vxgl::CDX11TexContext* context = load(bytes);
    ASSERT_NE(context, nullptr);
    const vxgl::S_TEXTURE_DATA& record = *context->getEntry(0);
    ASSERT_NE(record.resource, nullptr);
    // Checked before the cast below, which would otherwise read a 2D texture through the wrong
    // type.
    ASSERT_EQ(record.resource->kind(), platform::gpu::Kind::Texture3D);
    const auto& desc = static_cast<platform::gpu::Texture3D*>(record.resource)->GetDesc();
    EXPECT_EQ(desc.Depth, 4u);
    EXPECT_EQ(desc.MipLevels, 2u);
    EXPECT_EQ(record.depth, 4);
    EXPECT_EQ(vxgl::getTextureKind(record), uint32_t(vxgl::TEXTURE_KIND_VOLUME));
    EXPECT_EQ(record.linearView->desc().Dimension, uint32_t(platform::gpu::kViewTexture3D));
    // Level 0 is four slices of 4 x 2 texels; level 1 two slices of 2 x 1.
    EXPECT_EQ(gpuBytes(record, 0), std::vector<uint8_t>(volume.data.begin(), volume.data.begin() + 4 * 32));
    // Depth halves from level to level along with the sides, unlike an array's element count, so
    // level 1 holds two slices and takes the remaining 16 bytes.
    EXPECT_EQ(gpuBytes(record, 1), std::vector<uint8_t>(volume.data.begin() + 4 * 32, volume.data.end()));
    context->release();

    context = load(bytes, 1);
    ASSERT_NE(context, nullptr);
    // Dropping the top level of a volume halves the depth in the record as well, from 4 to 2, and
    // the data starts behind the 128 bytes of that level.
    EXPECT_EQ(context->getEntry(0)->depth, 2);
    EXPECT_EQ(gpuBytes(*context->getEntry(0), 0), std::vector<uint8_t>(volume.data.begin() + 4 * 32, volume.data.end()));
    context->release();
}

TEST_F(TextureFileTest, SrgbTexturesInSingleViewMode) {
    // No context is loaded yet, so the fixture's factory can be replaced without leaving a texture
    // set tied to the old one.
    m_factory = std::make_unique<vxgl::CDX11TextureFactory>(&m_allocator, m_device, 0);
    texfile::Texture srgb = rgbaTexture(1, 1, 1);
    srgb.extension = true;
    srgb.srgb = true;
    vxgl::CDX11TexContext* context = load(texfile::writeTextureFile(oneTextureFile(srgb)));
    ASSERT_NE(context, nullptr);
    // With one view per texture the record's own sRGB flag decides which of the two is made. The
    // other pointer stays null, so code that reads a view has to go through getSelectedView or
    // check for null.
    EXPECT_EQ(context->getEntry(0)->linearView, nullptr);
    ASSERT_NE(context->getEntry(0)->srgbView, nullptr);
    EXPECT_EQ(context->getEntry(0)->srgbView->desc().Format, uint32_t(platform::gpu::kFormatR8G8B8A8UnormSrgb));
    EXPECT_EQ(context->getEntry(0)->getSelectedView(), context->getEntry(0)->srgbView);
    context->release();

    // Code 2 has no sRGB view: an sRGB texture of it cannot be viewed and the load fails.
    texfile::Texture noSrgb = srgb;
    noSrgb.code = 2;
    // The refusal has to take back whatever was made for the record before the missing view was
    // found; TearDown counts the objects.
    EXPECT_EQ(load(texfile::writeTextureFile(oneTextureFile(noSrgb))), nullptr);
}

// The writers' colour textures (surfaces' colours as a display shows them) are sampled through the
// sRGB view, their plain RGBA textures (lookup tables, masks, the layouts' pictures) through the
// linear one, with the same texels and mip chain.
TEST_F(TextureFileTest, WrittenColourTexturesSelectTheSrgbViewAndPlainOnesTheLinear) {
    const std::vector<uint8_t> texels(4 * 4 * 4, 0x3B);
    vxgl::CDX11TexContext* colour =
        load(texfile::writeTextureFile(oneTextureFile(texfile::makeColourTexture(texels, 4, 4, true))));
    vxgl::CDX11TexContext* plain =
        load(texfile::writeTextureFile(oneTextureFile(texfile::makeRgbaTexture(texels, 4, 4, true))));
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(plain, nullptr);
    // The fixture's factory makes both views for either texture, so the difference lies only in
    // which one is selected. The texels are bound to be equal, as no conversion is done on the
    // bytes themselves.
    EXPECT_EQ(colour->getEntry(0)->getSelectedView(), colour->getEntry(0)->srgbView);
    EXPECT_EQ(plain->getEntry(0)->getSelectedView(), plain->getEntry(0)->linearView);
    EXPECT_EQ(vxgl::getTextureMipCount(*colour->getEntry(0)), 3u);
    EXPECT_EQ(gpuBytes(*colour->getEntry(0), 0), gpuBytes(*plain->getEntry(0), 0));
    colour->release();
    plain->release();
}

// The header pass fills sizes and counts without touching the GPU; the data pass reads the same
// file again and adds textures and attributes to those records. Both passes have to see the same
// file, since the levels to drop were settled by the first.
TEST_F(TextureFileTest, TwoPassLoadFillsHeadersFirstAndTexturesLater) {
    texfile::File file = oneTextureFile(rgbaTexture(4, 4, 5, 2));
    texfile::Texture second = rgbaTexture(2, 3, 2, 3);
    second.attributes = {{1, {42}}};
    file.textures.push_back(second);
    const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    const int64_t objectsBefore = platform::gpu::liveResourceObjects();
    vxgl::CDX11TexContext* context = m_factory->loadTextureFileHeaders(&stream, 1, 0x7FFFFFFF);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(platform::gpu::liveResourceObjects(), objectsBefore) << "no GPU object in the header pass";
    // The count already covers both records although neither has a texture, so it does not tell
    // whether the data pass has run; the null resource does.
    EXPECT_EQ(context->getMaster()->m_loadedCount, 2);
    EXPECT_EQ(context->getEntry(0)->width, 8);
    EXPECT_EQ(context->getEntry(1)->height, 4);
    EXPECT_EQ(context->getEntry(0)->resource, nullptr);

    // The data pass starts again at the file's header, so the stream is set back to its beginning
    // first. It returns the context it was given and adds no reference: one release below ends it.
    stream.setBuffer(bytes.data(), 0, bytes.size());
    ASSERT_EQ(m_factory->loadTextureFileData(context, &stream), context);
    const auto& data = file.textures[1].data;
    // Texture 1 dropped its 4x8 level (128 bytes): its GPU level 0 is the 2x4 level.
    EXPECT_EQ(gpuBytes(*context->getEntry(1), 0), std::vector<uint8_t>(data.begin() + 128, data.end()));
    ASSERT_NE(context->getEntry(1)->attributes, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(context->getEntry(1)->attributes)[0], 1);
    context->release();

    // A data pass over a different file does not fit the records: the context goes.
    stream.setBuffer(bytes.data(), 0, bytes.size());
    context = m_factory->loadTextureFileHeaders(&stream, 0, 0x7FFFFFFF);
    ASSERT_NE(context, nullptr);
    texfile::File other = oneTextureFile(rgbaTexture(3, 3, 1));
    other.textures.push_back(rgbaTexture(2, 3, 2, 3));
    const std::vector<uint8_t> otherBytes = texfile::writeTextureFile(other);
    stream.setBuffer(otherBytes.data(), 0, otherBytes.size());
    // Both files hold two textures and the second ones have the same shape, so only the first
    // record differs, 8x8 with one level against 16x16 with five. The failed pass has released the
    // context, so the caller must not use or release it again.
    EXPECT_EQ(m_factory->loadTextureFileData(context, &stream), nullptr);
    EXPECT_EQ(m_factory->loadTextureFileData(nullptr, &stream), nullptr);
}

// Each damaged file is refused with nothing left behind (checked in TearDown).
TEST_F(TextureFileTest, DamagedFilesAreRefused) {
    const texfile::Texture good = rgbaTexture(2, 2, 2);
    auto bytesOf = [](const texfile::File& file) { return texfile::writeTextureFile(file); };
    // Overwrites one 32-bit word at a byte offset of a finished file. The offsets used below are 0
    // for the magic, 4 for the version, 12 for the header size, 16 for the texture count and 24
    // for the attribute block's size.
    auto patched = [&](texfile::File file, size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = bytesOf(file);
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    texfile::File attributed = oneTextureFile(good, texfile::kVersion0500);
    attributed.textures[0].attributes = {{3, {1, 2}}};
    texfile::Texture noMips = good;
    // The pixel data stays as it was, so the zero count alone is the reason for refusing the file.
    noMips.mipCount = 0;
    texfile::Texture noCubes = rgbaTexture(1, 1, 1);
    noCubes.kind = 4;
    noCubes.extension = true;
    noCubes.elementCount = 0;
    noCubes.data = texfile::patternData(noCubes, 1);
    const std::vector<uint8_t> whole = bytesOf(oneTextureFile(good));

    // What the refusal names: the header check that failed, or the record that was refused.
    constexpr const char* kRecord = "a texture record is refused (its kind, format, size or pixel data)";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each row breaks one thing and names the check that should catch it, so a file refused for
    // some other reason fails the test. The two counts meet different checks: 0x7FFFFFF0 is a
    // valid positive number but needs an offset table of about 8 GB, while 0x80000001 would be
    // negative as a signed 32-bit count.
    std::vector<Case> cases = {
        {"wrong magic", patched(oneTextureFile(good), 0, 0x47315448), "bad magic"},
        {"header cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 10),
         "file shorter than its header"},
        {"unknown version", patched(oneTextureFile(good), 4, 0x30303730), "unknown version"},
        {"header size below the fixed size", patched(oneTextureFile(good), 12, 20),
         "header size outside the file"},
        {"count beyond the data", patched(oneTextureFile(good), 16, 0x7FFFFFF0),
         "texture count beyond the file (offset table cut short)"},
        {"count above the signed range", patched(oneTextureFile(good), 16, 0x80000001),
         "texture count out of range"},
        {"attribute block past the stream", patched(attributed, 24, 0x10000000), "attribute block cut short"},
        {"attribute record past its block",
         [&] {
             // The record claims three words where its block holds two.
             std::vector<uint8_t> bytes = bytesOf(attributed);
             // The block follows the header and the single offset, and byte 2 of its record is the
             // word count. Two words fill the block's 12 bytes; three would need 16 and reach past
             // its end.
             bytes[28 + 4 + 2] = 3;
             return bytes;
         }(),
         kRecord},
        {"no mip levels", bytesOf(oneTextureFile(noMips)), kRecord},
        {"cube-map array of no cubes", bytesOf(oneTextureFile(noCubes)), kRecord},
        {"image larger than the data left", std::vector<uint8_t>(whole.begin(), whole.end() - 1), kRecord},
        {"record header cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 28 + 4 + 5), kRecord},
    };
    // Declared 64 MB of level 0 (4096x4096 RGBA) with almost nothing behind it.
    texfile::Texture huge = rgbaTexture(1, 1, 1);
    // The sides are raised after the data was made, so the file still carries only the 16 bytes of
    // a 2x2 texture behind a record that claims 67108864.
    huge.log2Width = 12;
    huge.log2Height = 12;
    cases.push_back({"huge image with little data", bytesOf(oneTextureFile(huge)), kRecord});
    for (const Case& c : cases) {
        // Takes away a reason left by an earlier load, so that the comparison below can only see
        // the one this load gave.
        vxgl::takeRefusal();
        EXPECT_EQ(load(c.bytes), nullptr) << c.name;
        EXPECT_EQ(vxgl::takeRefusal(), c.reason) << c.name;
    }

    // A header pass must not make room for an attribute block the stream does not hold.
    const std::vector<uint8_t> lying = patched(attributed, 24, 0xA9000000u);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(lying.data(), 0, lying.size());
    EXPECT_EQ(m_factory->loadTextureFileHeaders(&stream, 0, 0x7FFFFFFF), nullptr);
    EXPECT_LT(m_allocator.largestBlock(), uint64_t(1) << 24) << "no block sized by the lying header";
}

// Lets each creation step fail in turn. Which loads still succeed is checked for the GPU calls;
// that nothing leaks is left to TearDown, which sees the sum of all rounds.
TEST_F(TextureFileTest, CreationFailuresAtEveryStepReleaseEverything) {
    texfile::File file = oneTextureFile(rgbaTexture(2, 2, 2));
    file.textures.push_back(rgbaTexture(1, 1, 1));
    const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
    for (Call call : {Call::CreateTexture2D, Call::CreateView}) {
        for (int passes = 0; passes < 4; ++passes) {
            // Lets the given number of calls through and fails the next one. View calls come in
            // the order linear and sRGB of texture 0, then linear and sRGB of texture 1, so passes
            // 0 and 2 hit a linear view, 1 and 3 an sRGB one.
            m_test->failAfter(call, passes);
            vxgl::CDX11TexContext* context = load(bytes);
            // Two textures with a linear and an sRGB view each: a failed texture or linear view
            // fails the load; a failed sRGB view of a linear texture only leaves it out.
            const bool fails = call == Call::CreateTexture2D ? passes < 2 : passes % 2 == 0;
            EXPECT_EQ(context == nullptr, fails) << int(call) << " " << passes;
            if (context != nullptr && call == Call::CreateView && passes < 4) {
                // Halving the number of passed calls gives the texture whose sRGB view failed: 1
                // leads to entry 0 and 3 to entry 1.
                EXPECT_EQ(context->getEntry(passes / 2)->srgbView, nullptr);
            }
            if (context != nullptr)
                context->release();
            // Disarms the failure. With two or more texture creations let through it was not
            // reached, and it would otherwise strike in the next round's load.
            m_test->failAfter(call, 0, 0);
        }
    }
    // The same for the allocator, one block later each round. Whether a load succeeds is left
    // open, since that depends on how many blocks it needs; a success is released and a failure
    // has to have cleaned up after itself.
    for (int passes = 0; passes < 12; ++passes) {
        m_allocator.refuseAfter(passes);
        vxgl::CDX11TexContext* context = load(bytes);
        if (context != nullptr)
            context->release();
        m_allocator.refuseAfter(0, 0);
    }
}

TEST_F(TextureFileTest, CreationHooksReplaceTheFormatTableAndTheDeviceCall) {
    struct HookLog {
        int formatCalls = 0;
        int createCalls = 0;
        uint32_t lastMips = 0;
    } log;
    // The hooks are plain functions without captures, so their state travels through the user
    // pointer. It points at a local of this test, which therefore has to outlive the loads made
    // while the hooks are set.
    m_factory->setFormatHook(
        [](vxgl::S_FORMAT_INFO& info, int32_t code, void* user) {
            ++static_cast<HookLog*>(user)->formatCalls;
            vxgl::getDefaultFormatInfo(info, code == 0 ? 1 : code); // code 0 read as BGRA
        },
        &log);
    m_factory->setTextureCreateHook(
        [](platform::gpu::Texture2D** texture, const vxgl::S_TEXTURE2D_REQUEST& request, void* user) {
            ++static_cast<HookLog*>(user)->createCalls;
            static_cast<HookLog*>(user)->lastMips = request.description.MipLevels;
            // The hook stands in for the device call, so it has to create the texture itself and
            // hand back the result, by which the loader tells success from failure.
            return request.device->CreateTexture2D(&request.description, request.initialData, texture);
        },
        &log);
    vxgl::CDX11TexContext* context = load(texfile::writeTextureFile(oneTextureFile(rgbaTexture(2, 2, 3))));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(log.createCalls, 1);
    EXPECT_EQ(log.lastMips, 3u);
    // Only a lower bound, because how often the loader asks for format information is no part of
    // what is promised.
    EXPECT_GE(log.formatCalls, 1);
    // Format 90 belongs to code 1, which the hook put in place of code 0; without the hook the
    // same file gives 27, as the second load shows.
    EXPECT_EQ(static_cast<platform::gpu::Texture2D*>(context->getEntry(0)->resource)->GetDesc().Format, 90u);
    context->release();

    m_factory->resetCreationHooks();
    context = load(texfile::writeTextureFile(oneTextureFile(rgbaTexture(2, 2, 3))));
    ASSERT_NE(context, nullptr);
    // Still 1 after another load: the call no longer passes through the hook.
    EXPECT_EQ(log.createCalls, 1);
    EXPECT_EQ(static_cast<platform::gpu::Texture2D*>(context->getEntry(0)->resource)->GetDesc().Format, 27u);
    context->release();
}

// A copied context is a second owner of the same set, not a second set of textures: the entries
// are the same records, and the set leaves the factory's list only when its last context is
// released.
TEST_F(TextureFileTest, ContextsShareTheirSetAndTheSetUnlinksWithTheLastOne) {
    vxgl::CDX11TexContext* context = load(texfile::writeTextureFile(oneTextureFile(rgbaTexture(1, 1, 1))));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(m_factory->getTexContextMasterCount(), 1);
    vxgl::CDX11TexContext* copy = m_factory->copyTexContext(context);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getEntry(0), context->getEntry(0));
    EXPECT_EQ(context->getMaster()->getRefCount(), 2);
    context->release();
    EXPECT_EQ(m_factory->getTexContextMasterCount(), 1);
    // The first context is gone, yet the record and its texture remain usable through the copy.
    EXPECT_NE(copy->getEntry(0)->resource, nullptr);
    copy->release();
    EXPECT_EQ(m_factory->getTexContextMasterCount(), 0);
}

TEST(TextureAttributes, LookupWalksToTheLastRecord) {
    // id 3 (two words), id 5 (no data), id 5 again, last.
    const uint8_t list[] = {3, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 5, 0, 1, 1, 9, 0, 0, 0};
    vxgl::S_TEXTURE_DATA record{};
    record.attributes = list;
    struct Case {
        uint16_t id;
        bool found;
        ptrdiff_t offset;
        uint32_t size;
    };
    // Id 3 has its data at offset 4, with 2 * 4 = 8 bytes. Id 5 occurs twice and the first one
    // wins: its header is at 12, so its data pointer is 16 with size 0. Id 6 is missing, and the
    // walk has to stop at the flagged record.
    for (const Case c : {Case{3, true, 4, 8}, Case{5, true, 16, 0}, Case{6, false, 0, 0}}) {
        const void* data = nullptr;
        // A value no case expects, so that a size of 0 for the empty attribute has to have been
        // written by the lookup.
        uint32_t size = 99;
        EXPECT_EQ(vxgl::findTextureAttribute(record, c.id, &data, &size), c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(static_cast<const uint8_t*>(data) - list, c.offset) << c.id;
            EXPECT_EQ(size, c.size) << c.id;
        }
        // An attribute without data still gives a pointer that is not null, here the byte after
        // its header, so null means only that the id was not found. Such a pointer must not be
        // read without knowing the size.
        EXPECT_EQ(vxgl::findTextureAttributeData(record, c.id), c.found ? data : nullptr);
    }
    // The only record, flagged last: its id matches, another does not.
    const uint8_t single[] = {5, 0, 1, 1, 0x2A, 0, 0, 0};
    record.attributes = single;
    // Both outputs may be null when the caller asks only whether the attribute is there.
    EXPECT_TRUE(vxgl::findTextureAttribute(record, 5, nullptr, nullptr));
    EXPECT_FALSE(vxgl::findTextureAttribute(record, 6, nullptr, nullptr));
    record.attributes = nullptr;
    EXPECT_FALSE(vxgl::findTextureAttribute(record, 5, nullptr, nullptr));
}

TEST_F(TextureFileTest, SwitchingViewsInSingleViewMode) {
    m_factory = std::make_unique<vxgl::CDX11TextureFactory>(&m_allocator, m_device, 0);
    vxgl::CDX11TexContext* context = load(texfile::writeTextureFile(oneTextureFile(rgbaTexture(3, 3, 4))));
    ASSERT_NE(context, nullptr);
    vxgl::S_TEXTURE_DATA& record = *context->getEntry(0);
    ASSERT_NE(record.linearView, nullptr);
    ASSERT_EQ(record.srgbView, nullptr);
    // Views are counted by calls, as the record would look the same if the view had been made
    // again for nothing.
    const int64_t viewsBefore = m_test->countCalls(Call::CreateView);
    m_factory->switchShaderView(record, 0);
    EXPECT_EQ(m_test->countCalls(Call::CreateView), viewsBefore) << "already selected";

    // The new view has to be made before the record changes, so that a failure leaves the old
    // selection in use.
    m_test->failNext(Call::CreateView);
    m_factory->switchShaderView(record, 1);
    EXPECT_EQ(record.getSelectedView(), record.linearView) << "a failed view changes nothing";
    EXPECT_EQ(record.srgbView, nullptr);

    // An override is planted to show that a successful switch clears it. The new view's format
    // comes from the texture's own code, here the sRGB form of code 0, and not from the 7.
    record.reinterpretFormat = 7;
    m_factory->switchShaderView(record, 1);
    ASSERT_NE(record.srgbView, nullptr);
    EXPECT_EQ(record.getSelectedView(), record.srgbView);
    EXPECT_EQ(record.srgbView->desc().Format, uint32_t(platform::gpu::kFormatR8G8B8A8UnormSrgb));
    EXPECT_EQ(record.srgbView->desc().MipLevels, 4u);
    EXPECT_EQ(record.reinterpretFormat, vxgl::kNoFormatCode);

    // Only the selected view is narrowed in single-view mode.
    platform::gpu::View* linear = record.linearView;
    // First and last level are both included, so 1 to 2 is two levels. The linear view was not
    // selected and is dropped rather than kept at the full range, so switching back later has to
    // create one again.
    ASSERT_TRUE(m_factory->restrictMipRange(record, 1, 2));
    EXPECT_EQ(record.srgbView->desc().MostDetailedMip, 1u);
    EXPECT_EQ(record.srgbView->desc().MipLevels, 2u);
    EXPECT_EQ(record.linearView, nullptr);
    EXPECT_NE(linear, nullptr);
    context->release();
}

TEST_F(TextureFileTest, RestrictingMipsKeepsTheOldViewsOnFailure) {
    vxgl::CDX11TexContext* context = load(texfile::writeTextureFile(oneTextureFile(rgbaTexture(3, 3, 4))));
    ASSERT_NE(context, nullptr);
    vxgl::S_TEXTURE_DATA& record = *context->getEntry(0);
    platform::gpu::View* linear = record.linearView;
    platform::gpu::View* srgb = record.srgbView;
    // The first new view succeeds and the second fails. Both have to exist before either old one
    // is replaced, and the finished first one has to be released again, or TearDown would count it
    // as left alive.
    m_test->failAfter(Call::CreateView, 1);
    EXPECT_FALSE(m_factory->restrictMipRange(record, 0, 1)) << "the second view fails";
    m_test->failAfter(Call::CreateView, 0, 0);
    EXPECT_EQ(record.linearView, linear);
    EXPECT_EQ(record.srgbView, srgb);
    // The texture has levels 0 to 3, so a last level of 4 is refused, and so is a first level
    // above the last. Neither call touches the views.
    EXPECT_FALSE(m_factory->restrictMipRange(record, 2, 4)) << "past the last mip";
    EXPECT_FALSE(m_factory->restrictMipRange(record, 2, 1));
    // The smallest range, a single level: 3 - 3 + 1 = 1. In dual-view mode both views are narrowed
    // together, so either selection samples the same level.
    ASSERT_TRUE(m_factory->restrictMipRange(record, 3, 3));
    EXPECT_EQ(record.linearView->desc().MostDetailedMip, 3u);
    EXPECT_EQ(record.srgbView->desc().MipLevels, 1u);
    context->release();
}

} // namespace
