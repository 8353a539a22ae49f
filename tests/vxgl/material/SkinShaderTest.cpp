// The skin shader on a graphics device: its blur textures, tap counts, Gaussian weights and the
// blur passes that run between the two visible passes with the render states put back.
#include "MaterialShaderTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/VertexDeclaration.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace materialoverrides {

// Runs the skin shader through its two visible passes and checks the blur that happens between
// them, using a shader file of four passes written in memory. The source, intermediate and result
// textures have to be set before pass 0, which draws into the source. clearPass2 after pass 0 then
// runs the blur and puts the render states, targets, filter and vertex declaration back, and the
// final pass samples the result. Weights and offsets are worked out from the source's size and the
// variance row, and are read after a whole draw.
class SkinShaderTest : public MaterialShaderOverridesTest {
protected:
    // Four file passes; parameter sets for one and three taps per side.
    vxgl::CSkinShader* makeSkin() {
        shaderfile::ShaderFileDesc desc;
        desc.passCount = 4;
        desc.programs[0].push_back(shaderfile::programContainer(0, {"gbPix", "gbOff"}));
        desc.programs[1].push_back(shaderfile::programContainer(1, {"gbW", "vLMOf"}));
        desc.parameterSetSize = 12;
        // The techniques are listed set by set, four passes for one tap and then four for three
        // taps, eight in all.
        for (int32_t taps : {1, 3}) {
            desc.parameterSets.push_back(setOfWords({taps, 0, 0}));
            for (int pass = 0; pass < 4; ++pass)
                desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        }
        shaderfile::TextureSlotBlock block;
        // Kind 64 sits in pixel slot 1, where the blurred result is looked for during the final
        // pass.
        block.entries = {{1, 0, 0, 8, "sDiffuse"}, {64, 0, 1, 8, "sBlurred"}};
        desc.blocks.push_back(block);
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<vxgl::CSkinShader*>(
            vxgl::createShader<vxgl::CSkinShader>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    vxgl::CDX11Texture* target(uint32_t width, uint32_t height) {
        return m_device->createRenderTarget(width, height, 1, 1, 0, 0);
    }
    // The whole visible cycle of one draw: pass 0, the blur, the final pass.
    void drawSkin(vxgl::CSkinShader* skin) {
        // A failed ASSERT returns from this helper only, so the calling test carries on with its
        // next line.
        ASSERT_TRUE(skin->begin());
        ASSERT_EQ(skin->getPassCountCommitted(), 2u);
        ASSERT_TRUE(skin->setPass(0));
        skin->apply();
        // The blur runs inside this call, so it has to come before pass 1, which samples the
        // blurred texture.
        skin->clearPass2();
        ASSERT_TRUE(skin->setPass(1));
        skin->apply();
        skin->clearPass2();
        skin->end();
    }
};

TEST_F(SkinShaderTest, BlurTexturesAreRefusedWhenTheIntermediateIsShared) {
    vxgl::CSkinShader* skin = makeSkin();
    ASSERT_NE(skin, nullptr);
    vxgl::CDX11Texture* a = target(64, 32);
    vxgl::CDX11Texture* b = target(32, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(skin->setBlurTextures(a, a, b));
    EXPECT_FALSE(skin->setBlurTextures(a, b, b));
    EXPECT_EQ(skin->getSourceTexture(), nullptr) << "a refusal changes nothing";
    EXPECT_EQ(a->getRefCount(), 1);

    // Starting from all ones shows which bits the call clears: 0xFFFF becomes 0x17F0, so the bits
    // of 0xE80F are gone.
    a->getData().setSamplerWord(0xFFFF);
    // With no third texture the source also receives the result, so its count goes from 1 to 3.
    ASSERT_TRUE(skin->setBlurTextures(a, b));
    EXPECT_EQ(skin->getSourceTexture(), a);
    EXPECT_EQ(a->getRefCount(), 3) << "held as source and as result";
    EXPECT_EQ(a->getData().getSamplerWord(), 0x17F0) << "clamped bilinear, the other bits kept";
    // The row holds half a texel of the result, which is the 64 x 32 source here.
    EXPECT_EQ(rowFloats(skin->getParameterTable(), vxgl::CSkinShader::ROW_RESULT_TEXEL, 2),
              (std::vector<float>{0.5f / 64.0f, 0.5f / 32.0f}));
    skin->release();
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
    a->release();
    b->release();
}

TEST_F(SkinShaderTest, TapCountsAreClamped) {
    vxgl::CSkinShader* skin = makeSkin();
    ASSERT_NE(skin, nullptr);
    const struct {
        int32_t asked;
        int32_t taps;
    } cases[] = {{0, 1}, {1, 1}, {-4, 1}, {3, 3}, {7, 7}, {9, 7}};
    for (const auto& c : cases) {
        skin->setTapCount(c.asked);
        // Requests are held to the range 1 to 7. The file stores sets for 1 and 3 taps only, so
        // the check reads the requested word and not a selected set.
        EXPECT_EQ(requested(skin, 0), c.taps) << c.asked;
    }
    skin->release();
}

TEST_F(SkinShaderTest, GaussianWeightsAndOffsetsFromTheSourceSize) {
    vxgl::CSkinShader* skin = makeSkin();
    ASSERT_NE(skin, nullptr);
    vxgl::CDX11Texture* source = target(256, 128);
    vxgl::CDX11Texture* intermediate = target(256, 128);
    ASSERT_TRUE(skin->setBlurTextures(source, intermediate));
    vxgl::CShaderParamBlock* own = skin->getParameterTable();
    EXPECT_EQ(rowFloats(own, vxgl::CSkinShader::ROW_VARIANCE, 3), (std::vector<float>{25.0f, 5.0f, 0.0f}));

    // One tap at one texel, variance 25: exp(-0.02) = 0.980..., sum 2.960....
    drawSkin(skin);
    ASSERT_EQ(skin->getTapCount(), 1);
    // The weights lie four to a tap: weights[4 * j + c] is channel c of tap j, and tap 0 is the
    // centre. The same pointer is read after the second draw, which relies on the shader keeping
    // its weights in place.
    const float* weights = skin->getTapWeights();
    // The tap lies on both sides of the centre, so the sum is 1 + 2 * 0.9802 = 2.9604. The centre
    // gets 1 / 2.9604 = 0.3378 and the tap 0.9802 / 2.9604 = 0.3311.
    EXPECT_NEAR(weights[0], 0.3377925f, 1e-6f);
    EXPECT_NEAR(weights[4], 0.3311037f, 1e-6f);
    EXPECT_NEAR(weights[3], 0.3377925f, 1e-6f) << "the widest channel";
    EXPECT_EQ(weights[2], 1.0f) << "variance 0: the centre alone";
    EXPECT_EQ(weights[6], 0.0f);
    EXPECT_EQ(rowFloats(own, vxgl::CSkinShader::ROW_HALF_TEXEL, 2),
              (std::vector<float>{0.5f / 256.0f, 0.5f / 128.0f}));
    // Offsets 0 step along x by the source's width and offsets 1 along y by its height.
    EXPECT_EQ(skin->getTapOffsets(0)[0], 1.0f / 256.0f);
    EXPECT_EQ(skin->getTapOffsets(1)[1], 1.0f / 128.0f);

    // Three taps between texels (1.5, 3.5, 5.5); no variance anywhere leaves only centres.
    skin->setTapCount(3);
    skin->setLinearTaps(true);
    // The variances are overwritten in the row itself, and the next draw has to work out its
    // weights from there.
    own->setFloat3(vxgl::CSkinShader::ROW_VARIANCE, 0.0f, 0.0f, 0.0f);
    drawSkin(skin);
    ASSERT_EQ(skin->getTapCount(), 3);
    // A tap takes two floats, so index 4 is the x offset of the third tap, 5.5 texels from the
    // centre.
    EXPECT_EQ(skin->getTapOffsets(0)[4], 5.5f / 256.0f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(weights[c], 1.0f);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(weights[4 * j + c], 0.0f);
    }
    skin->release();
    source->release();
    intermediate->release();
}

TEST_F(SkinShaderTest, BlurRunsInsideTheClearAndPutsTheStatesBack) {
    vxgl::CSkinShader* skin = makeSkin();
    ASSERT_NE(skin, nullptr);
    m_device->setCullMode(3);
    m_device->setBlendEnable(0, true);
    m_device->setAlphaTestEnable(true);
    const vxgl::S_RENDER_TARGET_SET* before = m_device->getRenderTargetSet();
    ASSERT_TRUE(skin->begin());
    // The refusal has to come before any target is pushed or state changed, since no blur will
    // follow to put them back.
    EXPECT_FALSE(skin->setPass(0)) << "no source texture";
    EXPECT_EQ(m_device->getRecordCache().cullMode, 3u) << "and no state touched";
    EXPECT_EQ(m_device->getRenderTargetSet(), before);
    skin->end();

    vxgl::CDX11Texture* source = target(128, 64);
    vxgl::CDX11Texture* intermediate = target(128, 64);
    vxgl::CDX11Texture* result = target(128, 64);
    ASSERT_TRUE(skin->setBlurTextures(source, intermediate, result));
    ASSERT_TRUE(skin->begin());
    ASSERT_TRUE(skin->setPass(0));
    EXPECT_EQ(m_device->getRenderTarget(0), source->getSurface(0)) << "pass 0 draws into the source";
    // This is a reference, so the same name shows the states during pass 0 here and the restored
    // ones after clearPass2.
    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.cullMode, 1u);
    EXPECT_FALSE(cache.blendEnable[0]);
    EXPECT_FALSE(cache.depthTest);
    skin->apply();
    skin->clearPass2();
    EXPECT_EQ(m_device->getRenderTargetSet(), before) << "every pushed target popped";
    EXPECT_EQ(cache.cullMode, 3u);
    EXPECT_TRUE(cache.blendEnable[0]);
    EXPECT_TRUE(cache.alphaTest);
    EXPECT_TRUE(cache.depthTest);
    EXPECT_TRUE(cache.depthWrite);

    // The final pass samples the result through the kind-64 slot.
    ASSERT_TRUE(skin->setPass(1));
    // Visible pass 1 is the last of the four file passes, number 3, because the blur takes up the
    // ones in between.
    EXPECT_EQ(skin->getCurrentPass(), 3);
    skin->apply();
    EXPECT_EQ(skin->getPixelTexture(1), &result->getData());
    skin->clearPass2();
    skin->end();
    skin->release();
    for (vxgl::CDX11Texture* t : {source, intermediate, result})
        t->release();
}

// Sampler stage 0 filters the blur with code 1 in all three fields; afterwards any saved filter
// comes back with all three switches on and its own code.
TEST_F(SkinShaderTest, BlurFiltersSamplerStageZeroAndPutsItsFilterBack) {
    vxgl::CSkinShader* skin = makeSkin();
    ASSERT_NE(skin, nullptr);
    vxgl::CDX11Texture* source = target(128, 64);
    vxgl::CDX11Texture* intermediate = target(128, 64);
    ASSERT_TRUE(skin->setBlurTextures(source, intermediate));
    // The declaration bound before the blur is put back, its count as it was.
    const vxgl::S_VERTEX_ELEMENT elements[1] = {{0, 0, vxgl::VERTEX_TYPE_FLOAT3, 0, 0, 0}};
    vxgl::CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(elements, 1);
    ASSERT_NE(declaration, nullptr);
    m_device->setVertexDeclaration(declaration);
    // The count is taken after the declaration is bound, so it already includes any reference the
    // device holds.
    const int32_t references = declaration->getRefCount();

    struct FilterCase {
        vxgl::S_SAMPLER_STAGE_FILTER before;
        vxgl::S_SAMPLER_STAGE_FILTER after;
    };
    // Switches of 1 come back as 7 while switches of 0 stay 0, and the code is kept in the four
    // cases: {1, 2} returns as {7, 2}.
    const FilterCase cases[] = {
        {{0, 0}, {0, 0}},
        {{0, 2}, {0, 2}},
        {{1, 2}, {7, 2}},
        {{7, 0}, {7, 0}},
    };
    for (const FilterCase& c : cases) {
        m_device->setSamplerStageFilter(0, c.before.switches, c.before.code);
        ASSERT_TRUE(skin->begin());
        ASSERT_TRUE(skin->setPass(0));
        // The blur's filter is already in place once pass 0 is set, before the blur itself runs.
        EXPECT_EQ(m_device->getSamplerStageFilter(0), (vxgl::S_SAMPLER_STAGE_FILTER{7, 1}));
        skin->apply();
        skin->clearPass2();
        EXPECT_EQ(m_device->getSamplerStageFilter(0), c.after) << int(c.before.switches) << "," << int(c.before.code);
        EXPECT_EQ(m_device->getRecordCache().declaration, uint64_t(reinterpret_cast<uintptr_t>(declaration)));
        EXPECT_EQ(declaration->getRefCount(), references);
        skin->end();
    }
    // The first blur pass binds its source at slot 0 through the stage's filter, not its own word.
    ASSERT_TRUE(skin->begin());
    ASSERT_TRUE(skin->setPass(0));
    skin->apply();
    // The cursor is taken between apply and clearPass2, so the words from here to the new cursor
    // are the ones the blur wrote. Copying them relies on the list being one unbroken run.
    const uint32_t* blurStart = m_device->getCursor();
    skin->clearPass2();
    const std::vector<uint32_t> blurWords(blurStart, static_cast<const uint32_t*>(m_device->getCursor()));
    skin->end();
    // The mask 0xFC00 covers three fields of two bits, and 0x5400 puts 1 in each of them: 0x4000 +
    // 0x1000 + 0x0400.
    const uint64_t key = (source->getData().samplerKey & ~uint64_t(0xFC00)) | 0x5400;
    const auto view = uint64_t(reinterpret_cast<uintptr_t>(source->getData().getSelectedView()));
    const uint32_t binding[5] = {vxgl::DLCMD_SHADER_RESOURCE | 4u << 16, uint32_t(key), uint32_t(key >> 32),
                                 uint32_t(view), uint32_t(view >> 32)};
    // The five words are looked for as one run at any position, so other commands around the
    // binding do not matter.
    EXPECT_NE(std::search(blurWords.begin(), blurWords.end(), binding, binding + 5), blurWords.end());
    // The declaration is unbound before the test gives up its own reference, so the device is not
    // left pointing at it.
    m_device->setVertexDeclaration(nullptr);
    declaration->release();
    skin->release();
    source->release();
    intermediate->release();
}

} // namespace materialoverrides
