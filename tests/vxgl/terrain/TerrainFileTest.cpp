// Terrain files: version windows and block sizes, node links, the depth bias, technique keys,
// binding shaders, refused files (cut anywhere, broken links and ranges) and what a loaded terrain
// hands its buffers.
#include "TerrainTestSupport.h"

#include <cfloat>
#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/Texture.h"

namespace terrain_file_test {

using terrainfile::TerrainDesc;
using terraintest::TerrainFixture;

class TerrainFileTest : public TerrainFixture {};

// Writes the same small grid under different versions and checks which ones load. Blend-map and
// cover terrains have separate windows, so the same digits can be accepted for one kind and
// refused for the other.
TEST_F(TerrainFileTest, VersionWindowsSelectTheBlockSizes) {
    const struct {
        const char* what;
        // Picks the kind of terrain that is written, and with it the window and the expected type
        // id.
        bool cover;
        // Stored as four characters and compared as a word. In little-endian order the last
        // character weighs most: 0500 becomes 0x30303530, which is below 0x30323430 for 0420.
        const char* version;
        bool loads;
        // Parameter byte 79 as stored, and as the terrain keeps it.
        uint8_t stored;
        // In the rewritten blend-map rows bit 0 stays, 0x10 is set and the other bits go, so 0xF3
        // becomes 0x11. Cover terrains and 0820 keep the byte as it is stored.
        uint8_t kept;
    } cases[] = {
        {"oldest blend-map: short flags and counts", false, "0420", true, 0x03, 0x11},
        {"0620 still has the short counts block", false, "0620", true, 0x02, 0x10},
        {"0720 has both long blocks and is still rewritten", false, "0720", true, 0xF3, 0x11},
        {"0820 keeps byte 79", false, "0820", true, 0x12, 0x12},
        {"0500 reads as lying between but its word is below 0420", false, "0500", false, 0, 0},
        {"0920 is past the window", false, "0920", false, 0, 0},
        {"oldest cover: short flags", true, "0100", true, 0x03, 0x03},
        {"newest cover", true, "0300", true, 0x00, 0x00},
        {"cover 0400", true, "0400", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainDesc desc = terrainfile::gridTerrain(2, 64.0f, c.cover);
        desc.version = c.version;
        desc.parameters.bytes[vxgl::S_TERRAIN_PARAMETERS::kFlagsOffset] = c.stored;
        const std::vector<uint8_t> bytes = terrainfile::writeTerrainFile(desc);
        vxgl::CTerrain* terrain = load(bytes);
        ASSERT_EQ(terrain != nullptr, c.loads);
        // A refused version has nothing more to look at, so the stored and kept values of those
        // rows are just fillers.
        if (terrain == nullptr)
            continue;
        EXPECT_EQ(terrain->getTypeId(), c.cover ? 3 : 549);
        EXPECT_EQ(terrain->getLeafCount(), 4u);
        // Four leaves and the root. Each node has its own chunk, which makes the chunk count the
        // same.
        EXPECT_EQ(terrain->getNodeCount(), 5u);
        EXPECT_EQ(terrain->getChunkCount(), 5u);
        EXPECT_EQ(terrain->getParameters().flags(), c.kept);
        EXPECT_NE(terrain->getVertexStream(), nullptr);
        EXPECT_NE(terrain->getIndexStream(), nullptr);
        EXPECT_EQ(terrain->getVertexDeclaration()->getElementCount(), 1u);
        terrain->release();
    }
    // Each creation function takes only its own kind.
    const std::vector<uint8_t> cover = terrainfile::writeTerrainFile(terrainfile::gridTerrain(2, 64.0f, true));
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(cover.data(), 0, cover.size());
    EXPECT_EQ(vxgl::CBlendMapTerrain::CreateBlendMapTerrain(&stream, m_device, &m_allocator, nullptr, nullptr), nullptr);
    // Set again so that the second attempt reads from offset 0, whatever the refused one consumed.
    stream.setBuffer(cover.data(), 0, cover.size());
    vxgl::CCoverTerrain* made = vxgl::CCoverTerrain::CreateCoverTerrain(&stream, m_device, &m_allocator, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    made->release();
}

// Checks the size of the loaded block and that file indices have become usable links and offsets.
TEST_F(TerrainFileTest, TheBlockHoldsEveryTableAndTheNodesAreLinked) {
    TerrainDesc desc = terrainfile::gridTerrain(2);
    // The flag announces the extra layer table; the entry pushed below is what it then holds.
    desc.countsFlags = vxgl::CTerrain::kHasLayerExtras;
    desc.layerExtras.push_back({{7.0f, 8.0f}});
    // A negative index leaves the slot empty but still counted. Node 4 is no longer reached from
    // the root, and the file still loads because the leaf count is matched against the node flags.
    desc.nodes[0].children[3] = -5;
    vxgl::CBlendMapTerrain* terrain = loadBlendMap(desc);
    ASSERT_NE(terrain, nullptr);
    // Adds up to 1080 bytes. The check is a lower bound, since the block may also hold padding.
    const uint64_t expected = 1 * 32 + 1 * 48 + 4 * 48 + 1 * 80 + 5 * 24 + 25 * 24 + 1 * 8;
    EXPECT_GE(m_allocator.largestBlock(), expected + sizeof(vxgl::CBlendMapTerrain));
    const vxgl::S_TERRAIN_NODE* root = terrain->getRoot();
    ASSERT_EQ(root->childCount(), 4u);
    EXPECT_EQ(root->child(3), nullptr) << "a negative index is no child";
    ASSERT_NE(root->child(1), nullptr);
    EXPECT_EQ(root->child(1)->childCount(), 0u);
    // Child 1 is the (+x,-z) leaf, centred at 64 + 32 = 96. Its chunk is 2 because the root has
    // chunk 0.
    EXPECT_FLOAT_EQ(root->child(1)->center[0], 96.0f);
    EXPECT_EQ(root->child(1)->chunkIndex, 2);
    ASSERT_NE(terrain->layerExtra(0), nullptr);
    EXPECT_FLOAT_EQ(terrain->layerExtra(0)->values[1], 8.0f);
    // Two chunks of five batches with four indices each come before it, so the result is 40
    // indices, not bytes.
    EXPECT_EQ(terrain->chunk(2)->firstIndex, 2u * 5 * 4) << "the index byte offset over the index size";
    EXPECT_EQ(terrain->chunk(1)->level, 1);
    EXPECT_FLOAT_EQ(terrain->getDepthBias(), 3500.0f / 16777216.0f) << "format 5 is a 24-bit depth";
    EXPECT_TRUE(terrain->isDepthBiasValid());
    terrain->release();

    // The function is static and needs no terrain, so it can be called after the release. Format 6
    // uses a different step, one part in 65535.
    EXPECT_FLOAT_EQ(vxgl::CBlendMapTerrain::depthBiasForFormat(109), 3500.0f / 16777216.0f);
    EXPECT_FLOAT_EQ(vxgl::CBlendMapTerrain::depthBiasForFormat(6), 1.0f / 65535.0f);
}

// Tries every prefix from the empty file up to one byte short, so a read at any point of the
// loader can be the one that fails. Each failure must also give back what was allocated before it.
TEST_F(TerrainFileTest, AFileCutAnywhereGivesNullAndKeepsNothing) {
    TerrainDesc desc = terrainfile::gridTerrain(2);
    desc.countsFlags = vxgl::CTerrain::kHasLayerExtras;
    const std::vector<uint8_t> bytes = terrainfile::writeTerrainFile(desc);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        vxgl::CTerrain* terrain = load(shorter);
        EXPECT_EQ(terrain, nullptr) << "cut at " << cut;
        // Reached only when a cut file did load. Letting the terrain go keeps the block count
        // below from reporting the same failure twice.
        if (terrain != nullptr)
            terrain->release();
        // Stops at the first leak, since the held blocks would make each later cut fail as well.
        ASSERT_EQ(heldBlocks(), 0u) << "cut at " << cut;
    }
    // Shows that the uncut bytes are a valid file, so the refusals above come from the cuts.
    vxgl::CTerrain* whole = load(bytes);
    ASSERT_NE(whole, nullptr);
    whole->release();
}

// Each case breaks one thing in a grid of 5 nodes, 5 chunks, 25 batches and 100 indices. Most
// values are the first one out of range: chunk 4 starts at batch 20, so a bound of 6 ends at 26,
// and batch 24 starts at index 96, so 5 indices end at 101.
TEST_F(TerrainFileTest, BrokenLinksAndRangesRefuseTheFile) {
    const struct {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing.
        void (*edit)(TerrainDesc&);
    } cases[] = {
        {"child index past the node table", [](TerrainDesc& d) { d.nodes[0].children[2] = 5; }},
        {"a node reached twice", [](TerrainDesc& d) { d.nodes[0].children[2] = d.nodes[0].children[1]; }},
        {"a cycle back to the root",
         [](TerrainDesc& d) {
             // Making node 1 a branch takes one leaf away. The count is set to 3 to match, so the
             // refusal has to come from the cycle and not from the leaf count check.
             d.nodes[1].flags = vxgl::S_TERRAIN_NODE::kBranch;
             d.nodes[1].children[0] = 0;
             d.leafCountOverride = 3;
         }},
        {"chunk index past the chunk table", [](TerrainDesc& d) { d.nodes[2].chunk = 5; }},
        {"material index past the material table", [](TerrainDesc& d) { d.chunks[1].material = 1; }},
        {"batch range past the batch table", [](TerrainDesc& d) { d.chunks[4].endBound = 6; }},
        {"layer index past the layer table", [](TerrainDesc& d) { d.batches[3].layers[0] = 1; }},
        {"index range past the index data", [](TerrainDesc& d) { d.batches[24].indexCount = 5; }},
        {"negative index count", [](TerrainDesc& d) { d.batches[2].indexCount = -1; }},
        {"four vertex elements", [](TerrainDesc& d) { d.layout.elementCount = 4; }},
        {"three-byte indices",
         [](TerrainDesc& d) { d.parameters.bytes[vxgl::S_TERRAIN_PARAMETERS::kIndexSizeOffset] = 3; }},
        {"leaf count above the node count", [](TerrainDesc& d) { d.leafCountOverride = 9; }},
        {"leaf count that does not match the node flags", [](TerrainDesc& d) { d.leafCountOverride = 3; }},
    };
    for (const auto& c : cases) {
        TerrainDesc desc = terrainfile::gridTerrain(2);
        c.edit(desc);
        vxgl::CTerrain* terrain = load(terrainfile::writeTerrainFile(desc));
        EXPECT_EQ(terrain, nullptr) << c.what;
        if (terrain != nullptr)
            terrain->release();
        // Not fatal, so the remaining cases still run after a leak.
        EXPECT_EQ(heldBlocks(), 0u) << c.what;
    }
}

TEST_F(TerrainFileTest, ATerrainWithoutDataLoadsWithoutBuffers) {
    TerrainDesc desc = terrainfile::gridTerrain(1);
    desc.vertexData.clear();
    desc.indexData.clear();
    desc.batches[0].indexCount = 0;
    // Empty index data leaves room for empty ranges only. Any batch still asking for indices would
    // get the file refused as a range past the data.
    for (auto& batch : desc.batches) {
        batch.firstIndex = 0;
        batch.indexCount = 0;
    }
    desc.chunks[0].indexByteOffset = 0;
    vxgl::CTerrain* terrain = load(terrainfile::writeTerrainFile(desc));
    ASSERT_NE(terrain, nullptr);
    // Missing data is no error: the terrain exists and its stream getters return null, which
    // callers have to expect.
    EXPECT_EQ(terrain->getVertexStream(), nullptr);
    EXPECT_EQ(terrain->getIndexStream(), nullptr);
    terrain->release();
}

TEST_F(TerrainFileTest, TechniqueKeysAreSortedAndUnique) {
    TerrainDesc desc = terrainfile::gridTerrain(2);
    // Holds one duplicate and a 0. The 0 stands for the main state, which the fixed word
    // 0x10000000 already covers, so neither adds an entry.
    const uint16_t keys[] = {0x2001, 0x1001, 0, 0x2001, 0x3005};
    for (size_t b = 0; b < desc.batches.size(); ++b)
        desc.batches[b].key = keys[b % 5];
    vxgl::CBlendMapTerrain* terrain = loadBlendMap(desc);
    ASSERT_NE(terrain, nullptr);
    uint32_t out[8] = {};
    // Two fixed words and three distinct batch keys. The fixed words stay in front although they
    // are larger, so the sorting concerns the part behind them.
    EXPECT_EQ(terrain->getTechniqueKeys(out, sizeof out), 5u);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 5),
              (std::vector<uint32_t>{0x10000000, 0x30000000, 0x1001, 0x2001, 0x3005}));
    // Filled with 9 to show that nothing is written past the room given. The size is in bytes: 11
    // / 4 leaves two whole words.
    uint32_t small[3] = {9, 9, 9};
    EXPECT_EQ(terrain->getTechniqueKeys(small, 11), 2u) << "room for two words only";
    EXPECT_EQ(small[2], 9u);
    terrain->release();

    vxgl::CTerrain* cover = load(terrainfile::writeTerrainFile(terrainfile::gridTerrain(1, 64.0f, true)));
    ASSERT_NE(cover, nullptr);
    // A cover terrain answers by the room it gets: one word for 4 bytes, none for 8 and three for
    // 12.
    for (const auto& [bytes, count] : {std::pair{4u, 1u}, {8u, 0u}, {12u, 3u}})
        EXPECT_EQ(cover->getTechniqueKeys(out, bytes), count) << bytes << " bytes";
    EXPECT_EQ(out[0], 0x70000000u);
    cover->release();
}

// Follows one terrain through binding, a missing key, a shader of the wrong kind, binding again
// and unbinding. The reference counts and batch keys show what each step leaves behind.
TEST_F(TerrainFileTest, BindingAShaderRemapsKeysOrLeavesNoShader) {
    TerrainDesc desc = terrainfile::gridTerrain(1);
    // Batch keys 0 (the main state), 0x2001 and 0x1001.
    vxgl::CBlendMapTerrain* terrain = loadBlendMap(desc);
    ASSERT_NE(terrain, nullptr);
    // The order differs from the order of the batches, so a key that was left alone or numbered by
    // batch would be noticed. 0x30000000 is absent and the shader still binds.
    auto* shader = makeShader({0x1001, 0x10000000, 0x2001});
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(terrain->setShader(shader));
    EXPECT_EQ(terrain->getShader(), shader);
    // One reference is the test's, the other the terrain's.
    EXPECT_EQ(shader->getRefCount(), 2);
    EXPECT_EQ(terrain->batch(0)->key, 1) << "key 0 finds the 0x10000000 entry";
    // While a shader is bound, a batch key is an index into the shader's key list: 0x2001 sits at
    // index 2 and 0x1001 at index 0.
    EXPECT_EQ(terrain->batch(1)->key, 2);
    EXPECT_EQ(terrain->batch(2)->key, 0);
    uint32_t keys[6] = {};
    // The bound shader's keys; the main key of batch 0 comes again behind the two fixed words,
    // since only the words from index 2 on are searched.
    EXPECT_EQ(terrain->getTechniqueKeys(keys, sizeof keys), 5u);
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 5),
              (std::vector<uint32_t>{0x10000000, 0x30000000, 0x1001, 0x2001, 0x10000000}));

    // A shader missing a key: the terrain ends with no shader and its keys back as stored.
    auto* missing = makeShader({0x10000000, 0x2001});
    ASSERT_NE(missing, nullptr);
    // A failed call does not go back to the shader bound before. It is let go as well, so a caller
    // that wants it must set it again, as happens further down.
    EXPECT_FALSE(terrain->setShader(missing));
    EXPECT_EQ(terrain->getShader(), nullptr);
    EXPECT_EQ(shader->getRefCount(), 1) << "the old shader let go";
    EXPECT_EQ(missing->getRefCount(), 1);
    // The stored keys are recovered before the old shader is gone, since the indices mean nothing
    // without its key list.
    EXPECT_EQ(terrain->batch(1)->key, 0x2001);
    EXPECT_EQ(terrain->batch(2)->key, 0x1001);

    // A physically based shader on a file that asks for kind 0.
    auto* physical = makeShader<vxgl::CPhysicallyBasedBlendMapTerrainShader>({0x10000000, 0x1001, 0x2001});
    ASSERT_NE(physical, nullptr);
    // This shader has all the batch keys, so the refusal comes from its kind alone.
    EXPECT_FALSE(terrain->setShader(physical));
    EXPECT_EQ(terrain->getShader(), nullptr);
    EXPECT_TRUE(terrain->setShader(shader));
    // Null is a valid argument that unbinds and reports success, unlike the failures above that
    // end in the same state.
    EXPECT_TRUE(terrain->setShader(nullptr));
    EXPECT_EQ(terrain->batch(1)->key, 0x2001) << "unbinding maps the keys back";
    terrain->release();
    shader->release();
    missing->release();
    physical->release();
}

} // namespace terrain_file_test

namespace terrain_texture_test {

class TerrainTextureTest : public terraintest::TerrainFixture {};

// The texel a stand-in texture holds, read back through a lock.
uint32_t texelOf(vxgl::CDX11Texture* texture) {
    // Stays null unless the lock fills it in, which lets the check below catch a lock that reports
    // success without giving memory.
    void* texels = nullptr;
    uint32_t texel = 0;
    if (texture->lock(&texels, 0, vxgl::GPU_LOCK_READ) == 0 || texels == nullptr)
        return 0xdeadbeefu;
    // Copying four bytes reads the first texel without assuming how the mapped memory is aligned
    // or typed.
    std::memcpy(&texel, texels, sizeof texel);
    texture->unlock(0);
    return texel;
}

TEST_F(TerrainTextureTest, StandInTexturesHoldTheirTexelAndFailCleanly) {
    vxgl::CDX11Texture* normal = vxgl::createTerrainFlatNormalTexture(m_device);
    vxgl::CDX11Texture* white = vxgl::createTerrainWhiteTexture(m_device);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(white, nullptr);
    // The 0x80 channels map from 0..255 to about 0.004 on a -1..1 scale, close to zero, and the
    // 0xff ones to 1. A failed read would give 0xdeadbeef, which matches neither texture.
    EXPECT_EQ(texelOf(normal), 0xff8080ffu);
    EXPECT_EQ(texelOf(white), 0xffffffffu);
    normal->release();
    white->release();

    EXPECT_EQ(vxgl::createTerrainFlatNormalTexture(nullptr), nullptr);
    // Makes each texture creation on the device report failure, so both functions have to return
    // null on a device that is otherwise usable.
    m_device->setTextureCreateHook(
        [](platform::gpu::Texture2D**, const vxgl::S_TEXTURE2D_REQUEST&, void*) { return int32_t(-1); }, nullptr);
    EXPECT_EQ(vxgl::createTerrainFlatNormalTexture(m_device), nullptr);
    EXPECT_EQ(vxgl::createTerrainWhiteTexture(m_device), nullptr);
    // The hook stays on the device until it is taken out, so it is removed before the fixture goes
    // on using the device.
    m_device->resetCreationHooks();
}

} // namespace terrain_texture_test
