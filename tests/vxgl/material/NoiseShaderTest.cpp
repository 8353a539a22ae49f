// The noise shader on a graphics device: its permutation table from the seed, the rows it writes
// for the target's size, the states it puts back and a table rebuild that cannot map its texture.
#include "MaterialShaderTestSupport.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/material/NoiseShader.h"

#include <chrono>
#include <future>
#include <set>

namespace materialoverrides {

// Builds a noise shader from a small shader file written in memory and reads back what it leaves
// behind: the permutation texture, the constant rows, the bound pixel textures and the device's
// render states. The static functions for factors and permutations are checked first and then
// supply the tables the texture is compared with. A draw runs between beginNoise and endNoise, and
// the first one that succeeds replaces the seed-0 table with that of seed 1. The seed and the
// texture have to move together, which the failed-map test checks by keeping the texture locked.
class NoiseShaderTest : public MaterialShaderOverridesTest {
protected:
    // A file whose one texture slot takes usage kind 128, with parameter sets of setBytes bytes.
    vxgl::CNoiseShader* makeNoise(uint32_t setBytes = 12) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = setBytes;
        desc.parameterSets.push_back(std::vector<uint8_t>(setBytes, 0));
        shaderfile::TextureSlotBlock block;
        // The third value, 2, is the pixel slot: the first-draw test finds the permutation texture
        // there with getPixelTexture(2).
        block.entries = {{128, 0, 2, 8, "sPermutation"}};
        desc.blocks.push_back(block);
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<vxgl::CNoiseShader*>(vxgl::createShader<vxgl::CNoiseShader>(
            m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    // The table the texture holds: the first byte of each texel, checking the other three agree.
    std::vector<uint8_t> readTable(vxgl::CDX11Texture* texture) {
        void* texels = nullptr;
        std::vector<uint8_t> table;
        // A failed lock gives an empty table, so the caller's comparison with 256 entries fails
        // instead of a null pointer being read.
        if (texture->lock(&texels, 0, vxgl::GPU_LOCK_READ) == 0 || texels == nullptr)
            return table;
        const auto* bytes = static_cast<const uint8_t*>(texels);
        for (uint32_t i = 0; i < vxgl::CNoiseShader::kTableSize; ++i) {
            EXPECT_EQ(bytes[4 * i], bytes[4 * i + 3]) << "texel " << i;
            table.push_back(bytes[4 * i]);
        }
        // The texture must not stay locked, because a later draw has to map it again to write a
        // new table.
        texture->unlock(0);
        return table;
    }
};

TEST_F(NoiseShaderTest, OctaveFactorsAndSeededPermutations) {
    const struct {
        int32_t octaves;
        float factor;
    } factors[] = {{1, 1.0f}, {2, 0.5f}, {3, 0.25f}, {0, -1.0f / 2147483648.0f}, {33, 1.0f}};
    // The expected values follow 1 / (1 << (octaves - 1)) with a 32-bit shift count that wraps: 0
    // octaves shift by 31 and give the negative -1 / 2147483648, and 33 octaves shift by 0 and
    // give 1. Powers of two are exact in a float, so plain equality holds.
    for (const auto& f : factors)
        EXPECT_EQ(vxgl::CNoiseShader::octaveFactor(f.octaves), f.factor) << f.octaves;

    // Seed 0 runs the states 1, 69070, ...: the first entries as worked out by hand.
    const auto zero = vxgl::CNoiseShader::permutation(0);
    EXPECT_EQ((std::vector<uint8_t>(zero.begin(), zero.begin() + 4)),
              (std::vector<uint8_t>{189, 1, 71, 170}));
    // A set of bytes can hold at most 256 values, so this size proves that no byte value is
    // absent.
    EXPECT_EQ(std::set<uint8_t>(zero.begin(), zero.end()).size(), 256u) << "a permutation of 0..255";
    EXPECT_EQ(vxgl::CNoiseShader::permutation(0), zero);
    EXPECT_NE(vxgl::CNoiseShader::permutation(1), zero);
}

TEST_F(NoiseShaderTest, FirstDrawMovesToSeedOneAndWritesTheTargetsRows) {
    vxgl::CNoiseShader* noise = makeNoise();
    ASSERT_NE(noise, nullptr);
    vxgl::CDX11Texture* permutationTexture = noise->getPermutationTexture();
    ASSERT_NE(permutationTexture, nullptr);
    const auto zero = vxgl::CNoiseShader::permutation(0);
    const auto one = vxgl::CNoiseShader::permutation(1);
    EXPECT_EQ(readTable(permutationTexture), std::vector<uint8_t>(zero.begin(), zero.end()))
        << "built with seed 0";

    vxgl::CDX11Texture* target = m_device->createRenderTarget(128, 64, 1, 1, 0, 0);
    ASSERT_NE(target, nullptr);
    vxgl::CDX11Surface* surface = target->getSurface(0);
    ASSERT_TRUE(m_device->pushColorTargets(&surface, 1, true, 0, 0));
    m_device->setCullMode(3);
    m_device->setAlphaTestEnable(true);
    m_device->setBlendEnable(0, true);

    ASSERT_TRUE(noise->beginNoise());
    const vxgl::CNoiseShader::S_NOISE_SETTINGS settings = {{1, 3, 0, 2}, {0.5f, 0.5f, 0.5f, 0.5f},
                                                           {1, 1, 1, 2}, {1, 2, 1, 1},
                                                           {3, 3, 3, 3}, {0.1f, 0.2f, 0.3f, 0.4f}};
    noise->drawNoise(settings);
    EXPECT_EQ(noise->getSeed(), 1);
    EXPECT_EQ(readTable(permutationTexture), std::vector<uint8_t>(one.begin(), one.end()));
    EXPECT_EQ(noise->getPixelTexture(2), &permutationTexture->getData()) << "the kind-128 slot";
    EXPECT_EQ(noise->getPixelTexture(0), vxgl::CShader::unchangedTexture()) << "every other slot left alone";

    const vxgl::CShaderParamBlock* own = noise->getParameterTable();
    // Row 0 is the width times the octave factor times the third group of settings: 128 * 1 * 1 =
    // 128, 128 * 0.25 * 1 = 32, and 128 * 0.5 * 2 = 128 in the last channel. Row 1 does the same
    // with the height and the fourth group, so its second value is 64 * 0.25 * 2 = 32.
    EXPECT_EQ(rowFloats(own, 0), (std::vector<float>{128.0f, 32.0f, -128.0f / 2147483648.0f, 128.0f}));
    EXPECT_EQ(rowFloats(own, 1), (std::vector<float>{64.0f, 32.0f, -64.0f / 2147483648.0f, 32.0f}));
    EXPECT_EQ(rowFloats(own, 2), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    int32_t octaves[4];
    // The octave counts are stored as integers, so the row's bytes are copied out unchanged rather
    // than read as floats.
    std::memcpy(octaves, own->row(3).elements(), sizeof octaves);
    EXPECT_EQ((std::vector<int32_t>(octaves, octaves + 4)), (std::vector<int32_t>{1, 3, 0, 2}));

    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.cullMode, 3u) << "states put back after the quad";
    EXPECT_TRUE(cache.alphaTest);
    EXPECT_TRUE(cache.blendEnable[0]);
    EXPECT_TRUE(cache.depthTest);
    EXPECT_TRUE(cache.depthWrite);

    // The compact form gives every channel the same values.
    const vxgl::CNoiseShader::S_COMPACT_NOISE_SETTINGS compact = {2, 0.25f, 1.0f, 0.5f, 1.0f, {0, 0, 0, 0}};
    noise->drawNoise(compact);
    // 2 octaves give the factor 0.5, so the four channels hold 128 * 0.5 * 1 = 64.
    EXPECT_EQ(rowFloats(own, 0), std::vector<float>(4, 64.0f));
    EXPECT_EQ(rowFloats(own, 4), std::vector<float>(4, 0.25f));
    noise->endNoise();
    m_device->popRenderTargets();
    target->release();
    noise->release();
}

TEST_F(NoiseShaderTest, AFailedMapDrawsNothingAndLeavesTheDeviceLockFree) {
    vxgl::CNoiseShader* noise = makeNoise();
    ASSERT_NE(noise, nullptr);
    vxgl::CDX11Texture* permutationTexture = noise->getPermutationTexture();
    void* held = nullptr;
    // While this write lock is held the shader cannot map the texture, which makes its table
    // rebuild fail on demand.
    ASSERT_NE(permutationTexture->lock(&held, 0, vxgl::GPU_LOCK_WRITE), 0u) << "the test holds the texture";
    ASSERT_TRUE(noise->beginNoise());
    const vxgl::CNoiseShader::S_COMPACT_NOISE_SETTINGS compact = {1, 0.5f, 1.0f, 1.0f, 1.0f, {0, 0, 0, 0}};
    noise->drawNoise(compact);
    EXPECT_EQ(rowFloats(noise->getParameterTable(), 4), std::vector<float>(4, 0.0f))
        << "no rows without a table";
    // Another thread tries the lock, because a recursive lock would let this thread in again even
    // if the draw had kept it.
    auto other = std::async(std::launch::async, [&] {
        m_device->lock();
        m_device->unlock();
    });
    EXPECT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the device lock was left held";
    EXPECT_EQ(noise->getSeed(), 0) << "the new seed is not taken without its table";
    permutationTexture->unlock(0);
    noise->drawNoise(compact);
    EXPECT_EQ(noise->getSeed(), 1) << "the next draw tries again";
    EXPECT_EQ(rowFloats(noise->getParameterTable(), 4), std::vector<float>(4, 0.5f));
    noise->endNoise();
    noise->release();
}

TEST_F(NoiseShaderTest, LaterWordsCountOnlyInLongEnoughSets) {
    const struct {
        uint32_t setBytes;
        std::vector<int32_t> a;
        std::vector<int32_t> b;
        bool equal;
    } cases[] = {
        {12, {1, 1, 2, 0, 0}, {1, 7, 2, 0, 0}, true}, // word 1 by truth
        {12, {1, 0, 2, 0, 0}, {1, 0, 3, 0, 0}, false},
        {12, {1, 0, 2, 1, 9}, {1, 0, 2, 0, 4}, true},  // words 3 and 4 beyond the sets
        {16, {1, 0, 2, 1, 9}, {1, 0, 2, 0, 4}, false}, // word 3 counts
        {16, {1, 0, 2, 2, 9}, {1, 0, 2, 1, 4}, true},
        {20, {1, 0, 2, 2, 9}, {1, 0, 2, 1, 4}, false}, // word 4 counts
    };
    for (const auto& c : cases) {
        vxgl::CNoiseShader* noise = makeNoise(c.setBytes);
        ASSERT_NE(noise, nullptr);
        // Both vectors hold five words, enough for the largest set of 20 bytes, so the comparison
        // stays inside them. Word 2 counts by value (2 and 3 differ), words 1 and 3 by truth (7
        // equals 1, 2 equals 1).
        EXPECT_EQ(noise->isParameterSetEqual(setOfWords(c.a).data(), setOfWords(c.b).data()), c.equal)
            << c.setBytes << " bytes";
        noise->setWord4(6);
        // Word 4 fills bytes 16 to 19, so with sets of 12 or 16 bytes the setter has no effect and
        // the getter gives 0.
        EXPECT_EQ(noise->getWord4(), c.setBytes >= 20 ? 6 : 0);
        noise->release();
    }
}

} // namespace materialoverrides
