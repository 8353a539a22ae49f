// The cloud particle atlas: grids cut from texture contexts, "TC1G" files (and the files refused,
// leaving nothing behind), copied tables and the texture hand-over.
#include "CloudAtlasWriter.h"
#include "CloudTestSupport.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/sky/CloudParticleTexture.h"

namespace {

using cloudtest::CloudDeviceTest;

// What one cell should hold, in the order the brace lists below fill it: least u and v, greatest u
// and v, then the texture slot.
struct AtlasRect {
    float uMin, vMin, uMax, vMax;
    uint32_t texture;
};

// Compares the whole table with exact float equality, which holds because the expected corners are
// 0, 0.5 and 1 and need no rounding. The count is asserted first so that the loop cannot index
// past a shorter table; a failed assertion leaves this helper but not the test that called it.
void expectAtlasCells(const vxgl::CCloudParticleTexture& atlas, const std::vector<AtlasRect>& expected) {
    ASSERT_EQ(atlas.getCellCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const vxgl::S_CLOUD_PARTICLE_CELL& cell = atlas.getCells()[i];
        EXPECT_EQ(cell.uMin, expected[i].uMin) << "cell " << i;
        EXPECT_EQ(cell.vMin, expected[i].vMin) << "cell " << i;
        EXPECT_EQ(cell.uMax, expected[i].uMax) << "cell " << i;
        EXPECT_EQ(cell.vMax, expected[i].vMax) << "cell " << i;
        EXPECT_EQ(cell.textureIndex, expected[i].texture) << "cell " << i;
        // The OR is 0 only if all three words are 0, so one check covers them.
        EXPECT_EQ(cell.reserved[0] | cell.reserved[1] | cell.reserved[2], 0u) << "cell " << i;
    }
}

class CloudParticleTextureTest : public CloudDeviceTest {
protected:
    // The stream lives on the stack and borrows the caller's bytes, so the atlas has to take what
    // it needs before this returns. The caller owns the reference it gets back, or gets null for a
    // refused file. Cloud blocks come from m_allocator, whose live count the tests and TearDown
    // check.
    vxgl::CCloudParticleTexture* read(const std::vector<uint8_t>& bytes) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::CCloudParticleTexture::createFromStream(&stream, m_device, &m_allocator);
    }
    // A file that loads, from which the refusal test breaks one thing at a time. The spare word is
    // non-zero so that it would show up in expectAtlasCells if it ever landed in a cell.
    static texfile::CloudAtlasFile threeCells() {
        texfile::CloudAtlasFile file;
        file.spare = 0xDEADBEEF;
        file.cells = {{0.0f, 0.0f, 0.5f, 0.5f, 0}, {0.5f, 0.0f, 1.0f, 0.5f, 0}, {0.0f, 0.5f, 1.0f, 1.0f, 0}};
        file.texture = textureFile();
        return file;
    }
};

TEST_F(CloudParticleTextureTest, AGridCutsEverySlotInRowOrderAndHoldsTheContext) {
    // u advances before v: slot i lies in column i % 2 and row i / 2, so slot 2 is column 0, row
    // 1, giving u 0 to 0.5 and v 0.5 to 1.
    const std::vector<AtlasRect> quarters = {{0.0f, 0.0f, 0.5f, 0.5f, 0},
                                        {0.5f, 0.0f, 1.0f, 0.5f, 0},
                                        {0.0f, 0.5f, 0.5f, 1.0f, 0},
                                        {0.5f, 0.5f, 1.0f, 1.0f, 0}};
    vxgl::CDX11TexContext* one = m_device->createTexContext(1);
    vxgl::CCloudParticleTexture* atlas = vxgl::CCloudParticleTexture::createFromGrid(one, 2, 2, &m_allocator);
    ASSERT_NE(atlas, nullptr);
    expectAtlasCells(*atlas, quarters);
    EXPECT_EQ(atlas->getRefCount(), 1);
    EXPECT_EQ(one->getRefCount(), 2) << "the atlas holds its own reference";
    // -1 lies outside the 0 to 1 range of the corners, so a call that reports success without
    // writing them fails below.
    float minimum[2] = {-1.0f, -1.0f}, maximum[2] = {-1.0f, -1.0f};
    EXPECT_TRUE(atlas->getCell(3, minimum, maximum));
    EXPECT_EQ(minimum[0], 0.5f);
    EXPECT_EQ(maximum[1], 1.0f);
    EXPECT_FALSE(atlas->getCell(4, minimum, maximum)) << "past the table";
    // Releasing the atlas gives back its own reference and no more; the test still holds one,
    // which is what makes reading the count afterwards valid.
    atlas->release();
    EXPECT_EQ(one->getRefCount(), 1);
    one->release();

    // Two slots: the same rectangles again for texture 1, after every cell of texture 0.
    vxgl::CDX11TexContext* two = m_device->createTexContext(2);
    atlas = vxgl::CCloudParticleTexture::createFromGrid(two, 2, 2, &m_allocator);
    ASSERT_NE(atlas, nullptr);
    std::vector<AtlasRect> both = quarters;
    // Each rectangle is taken by value so its slot can be changed, and the loop runs over quarters
    // because both grows inside it. The table ends with 8 cells, where cell 5 is quarter 1 again
    // with texture 1.
    for (AtlasRect rect : quarters) {
        rect.texture = 1;
        both.push_back(rect);
    }
    expectAtlasCells(*atlas, both);
    atlas->release();

    vxgl::CDX11TexContext* none = m_device->createTexContext(0);
    EXPECT_EQ(vxgl::CCloudParticleTexture::createFromGrid(none, 2, 2, &m_allocator), nullptr) << "no slots";
    EXPECT_EQ(vxgl::CCloudParticleTexture::createFromGrid(two, 0, 2, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CCloudParticleTexture::createFromGrid(nullptr, 2, 2, &m_allocator), nullptr);
    none->release();
    two->release();
}

TEST_F(CloudParticleTextureTest, AFileGivesItsCellsAsWrittenAndItsTexture) {
    vxgl::CCloudParticleTexture* atlas = read(texfile::writeCloudAtlasFile(threeCells()));
    ASSERT_NE(atlas, nullptr);
    expectAtlasCells(*atlas, {{0.0f, 0.0f, 0.5f, 0.5f, 0}, {0.5f, 0.0f, 1.0f, 0.5f, 0}, {0.0f, 0.5f, 1.0f, 1.0f, 0}});
    ASSERT_NE(atlas->getTexContext(), nullptr);
    ASSERT_EQ(atlas->getTexContext()->getCount(), 1);
    // The texture in the file is 4 x 4 texels, so the width shows that reading went on correctly
    // from the end of the cells.
    EXPECT_EQ(atlas->getTexContext()->getEntry(0)->width, 4u);
    atlas->release();
}

TEST_F(CloudParticleTextureTest, RefusedFilesLeaveNothingBehind) {
    // Taken before any read, so a context created for a file that is then refused shows up as a
    // higher count.
    const int32_t sets = m_device->getTexContextMasterCount();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    texfile::CloudAtlasFile file = threeCells();
    file.version = 0x30303130; // "0100"
    cases.push_back({"version 0100", texfile::writeCloudAtlasFile(file)});
    file = threeCells();
    file.magic = 0x47314355;
    cases.push_back({"another magic", texfile::writeCloudAtlasFile(file)});
    file = threeCells();
    file.texture.clear();
    // Without a texture the file is a 16-byte header and three 32-byte cells, 112 bytes. Cutting
    // it to 96 ends it in the middle of the third cell.
    std::vector<uint8_t> cut = texfile::writeCloudAtlasFile(file);
    cut.resize(16 + 32 * 2 + 16);
    cases.push_back({"three cells cut after two and a half", cut});
    cases.push_back({"no texture after the cells", texfile::writeCloudAtlasFile(file)});
    // One byte less than the header.
    cases.push_back({"a header cut short", std::vector<uint8_t>(cut.begin(), cut.begin() + 15)});
    file = threeCells();
    file.count = 0;
    cases.push_back({"no cells", texfile::writeCloudAtlasFile(file)});
    // A count the stream cannot back is refused by the short read, not by a huge allocation.
    file.count = 0xFFFFFFFFu;
    // At 32 bytes a cell this count asks for about 128 GiB, and the product wraps to 0xFFFFFFE0 in
    // 32 bits.
    cases.push_back({"a count far past the stream", texfile::writeCloudAtlasFile(file)});
    for (const Case& refused : cases) {
        EXPECT_EQ(read(refused.bytes), nullptr) << refused.what;
        // Checked after each file so that a leak is reported against the case that caused it.
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << refused.what;
        EXPECT_EQ(m_device->getTexContextMasterCount(), sets) << refused.what;
    }
    EXPECT_LT(m_allocator.largestBlock(), 1u << 20) << "nothing was allocated for the whole count";
}

TEST_F(CloudParticleTextureTest, CopiedTablesAndTheTextureHandOverCheckTheirCounts) {
    // The atlas below is made from the first two cells; the third is kept for the later hand-over.
    // The empty braces zero the reserved words, which expectAtlasCells requires.
    const vxgl::S_CLOUD_PARTICLE_CELL cells[3] = {{0.0f, 0.0f, 1.0f, 1.0f, 0, {}},
                                                  {0.0f, 0.0f, 0.5f, 0.5f, 0, {}},
                                                  {0.5f, 0.5f, 1.0f, 1.0f, 0, {}}};
    vxgl::CDX11TexContext* textures = m_device->createTexContext(1);
    EXPECT_EQ(vxgl::CCloudParticleTexture::create(textures, 0, nullptr, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CCloudParticleTexture::create(textures, 0, cells, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CCloudParticleTexture::create(textures, 2, nullptr, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CCloudParticleTexture::create(nullptr, 2, cells, &m_allocator), nullptr);
    // The count given here is also the limit that setTexture holds later hand-overs to.
    vxgl::CCloudParticleTexture* atlas = vxgl::CCloudParticleTexture::create(textures, 2, cells, &m_allocator);
    ASSERT_NE(atlas, nullptr);
    expectAtlasCells(*atlas, {{0.0f, 0.0f, 1.0f, 1.0f, 0}, {0.0f, 0.0f, 0.5f, 0.5f, 0}});

    vxgl::S_TEXTURE_DATA texture{};
    EXPECT_FALSE(atlas->setTexture(&texture, 3, cells)) << "more cells than the atlas was made for";
    EXPECT_FALSE(atlas->setTexture(&texture, 0, cells));
    EXPECT_FALSE(atlas->setTexture(&texture, 1, nullptr));
    EXPECT_EQ(textures->getEntry(0), nullptr) << "a refused hand-over changes nothing";
    expectAtlasCells(*atlas, {{0.0f, 0.0f, 1.0f, 1.0f, 0}, {0.0f, 0.0f, 0.5f, 0.5f, 0}});
    // The table shrinks from two cells to one, and the slot stores the address of the texture
    // itself.
    EXPECT_TRUE(atlas->setTexture(&texture, 1, cells + 2));
    EXPECT_EQ(textures->getEntry(0), &texture);
    expectAtlasCells(*atlas, {{0.5f, 0.5f, 1.0f, 1.0f, 0}});
    // The texture is a local of this test, so its address is taken out of the slot before the
    // context is released.
    textures->getEntries()[0] = nullptr;
    atlas->release();
    textures->release();

    // 4 is the number of cells; the new context has a single slot. The test holds no reference to
    // that context, so releasing the atlas has to free it too.
    atlas = vxgl::CCloudParticleTexture::createWithNewTexContext(m_device, 4, &m_allocator);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getTexContext()->getCount(), 1);
    expectAtlasCells(*atlas, std::vector<AtlasRect>(4, AtlasRect{0.0f, 0.0f, 0.0f, 0.0f, 0}));
    atlas->release();
}

} // namespace
