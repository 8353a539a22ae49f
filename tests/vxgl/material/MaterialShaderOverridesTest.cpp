// The small material shaders on a graphics device: the hair rows, the energy blade's amplitude and
// cull mode, the twinkle eyes' matrix and limit, the layer count of the normal-distribution
// shader, and the depth-only shader whose variant follows the device's alpha state.
#include "DisplayListText.h"
#include "vxgl/VxglProbe.h"
#include "MaterialShaderTestSupport.h"

#include "vxgl/material/OutlineShader.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/material/ReflectiveShadowMapShader.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/material/WriteDepthShader.h"
#include "vxgl/material/TextureArray.h"
#include "vxgl/dx11/DisplayList.h"

#include <limits>
#include <new>
#include <string>
#include <type_traits>

namespace materialoverrides {

// Both halves rest on the two sets given to makeShader: the row checks read the table before
// anything writes to it, so they see its defaults, and the comparison part works on raw sets built
// by setOfWords rather than on the two sets in the shader.
TEST_F(MaterialShaderOverridesTest, HairRowsHoldTheTunedWordsAndOnlyWordZeroPicksTheSet) {
    auto* hair = makeShader<vxgl::CHairShader>({{0, 0}, {1, 0}});
    ASSERT_NE(hair, nullptr);
    const vxgl::CShaderParamBlock* table = hair->getParameterTable();
    // Bits are compared because these constants lie just beside the usual decimals: 0.1f is
    // 0x3DCCCCCD, three steps lower, and 0.7f is 0x3F333333, one step lower. Writing the rounded
    // decimal into the table would fail here, though a float check with a tolerance would accept
    // it.
    EXPECT_EQ(rowBits(table, 1, 0), 0x3DCCCCD0u);
    EXPECT_EQ(rowBits(table, 1, 1), 0x3F333334u);
    EXPECT_EQ(rowFloats(table, 0), (std::vector<float>{1.0f, 1.0f, 1.0f, 5.0f}));

    const std::vector<uint8_t> a = setOfWords({2, 7});
    const std::vector<uint8_t> b = setOfWords({2, 9});
    const std::vector<uint8_t> c = setOfWords({3, 7});
    EXPECT_TRUE(hair->isParameterSetEqual(a.data(), b.data())) << "word 1 is not compared";
    EXPECT_FALSE(hair->isParameterSetEqual(a.data(), c.data()));
    hair->release();
}

// The pulse and the cull mode share one begin and end pair. The device's mode is 1 before begin,
// the shader's own default is 2 and the requested one is 3, so each value read later can have come
// from one place only.
TEST_F(MaterialShaderOverridesTest, EnergyBladePulsesAndPutsItsCullModeBackAfterItsOwnBegin) {
    auto* blade = makeShader<vxgl::CEnergyBladeShader>({});
    ASSERT_NE(blade, nullptr);
    vxgl::CShaderParamBlock* table = blade->getParameterTable();
    EXPECT_EQ(blade->getCullMode(), 2u) << "back faces culled after preparation";
    // The two parameters are the middle and the swing of the pulse. With 0.5 and 0.25 the sine's
    // peak gives 0.5 + 0.25 = 0.75, the value checked after both applies.
    table->setFloat2(vxgl::CEnergyBladeShader::kRowParams, 0.5f, 0.25f);
    table->setInt(vxgl::CEnergyBladeShader::kRowPulse, 2);
    blade->setTime(0, 1.25f);

    m_device->setCullMode(1);
    // The own mode has to be set before begin, because begin is where the device is switched from
    // 1 to 3 and the mode to restore is remembered.
    blade->setOwnCullMode(true, 3);
    ASSERT_TRUE(blade->begin());
    EXPECT_EQ(m_device->getRecordCache().cullMode, 3u);
    ASSERT_TRUE(blade->setPass(0));
    blade->apply();
    // sin(0.25 * 2 * pi) * 0.25 + 0.5 through the engine's polynomial sine.
    EXPECT_NEAR(rowFloats(table, vxgl::CEnergyBladeShader::kRowAmplitude, 1)[0], 0.75f, 1e-3f);
    // One hour and 0.25 s is 3600.25 s, against 1.25 s before. Both leave a fraction of 0.25, so
    // the pulse stands at the same peak, and the amplitude must again come to 0.75.
    blade->setTime(1, 0.25f);
    blade->apply();
    EXPECT_NEAR(rowFloats(table, vxgl::CEnergyBladeShader::kRowAmplitude, 1)[0], 0.75f, 1e-3f)
        << "whole hours add whole seconds: the phase stays";
    blade->clearPass2();
    blade->end();
    EXPECT_EQ(m_device->getRecordCache().cullMode, 1u) << "restored after a begin that switched it";

    // An end with no switching begin before it leaves the mode the caller set since.
    m_device->setCullMode(2);
    // The remembered mode is used up by the first end. Were it kept, this second end would put 1
    // back over the 2 the caller has just set.
    blade->end();
    EXPECT_EQ(m_device->getRecordCache().cullMode, 2u);
    blade->release();
}

// The two eye shaders are run through the same steps because their rows 0 to 2 have the same
// layout: the matrix, the limit as the caller writes it, and the limit the pixel program gets.
// Rows 3 and 4 are checked on the translucent one alone.
TEST_F(MaterialShaderOverridesTest, TwinkleEyesCopyTheCameraViewAndTurnAZeroLimitIntoNone) {
    auto* eye = makeShader<vxgl::CTwinkleEyeShader>({}, {"mTwinkleW2V", "prvSpMax"});
    auto* translucent = makeShader<vxgl::CTwinkleEyeTranslucenceShader>({}, {"mTwinkleW2V", "prvSpMax"});
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(translucent, nullptr);
    constexpr float kMax = std::numeric_limits<float>::max();
    for (vxgl::CShader* shader : {static_cast<vxgl::CShader*>(eye), static_cast<vxgl::CShader*>(translucent)}) {
        vxgl::CShaderParamBlock* table = shader->getParameterTable();
        // Row 2 already holds the largest float before the first apply, so a shader whose limit
        // was never set starts without one.
        EXPECT_EQ(rowFloats(table, 2, 1)[0], kMax);
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        // The 64 bytes are the sixteen floats of a 4x4 matrix. Comparing memory demands an exact
        // copy of the camera's view, with no transposing or recomputing on the way.
        EXPECT_EQ(std::memcmp(table->row(0).elements(), &m_camera.view, 64), 0) << "the camera's world-to-view";

        // The zero case stands between two real limits on purpose. Row 2 goes 2, largest float,
        // 0.5, which shows that each apply derives it afresh from row 1 and that "no limit" does
        // not stick. Row 1 is the input and row 2 the result, so callers write row 1.
        const struct {
            float limit;
            float pixelLimit;
        } cases[] = {{2.0f, 2.0f}, {0.0f, kMax}, {0.5f, 0.5f}};
        for (const auto& c : cases) {
            table->setFloat(1, c.limit);
            shader->apply();
            EXPECT_EQ(rowFloats(table, 2, 1)[0], c.pixelLimit) << c.limit;
        }
        shader->clearPass2();
        shader->end();
    }
    const vxgl::CShaderParamBlock* table = translucent->getParameterTable();
    EXPECT_EQ(rowFloats(table, 3, 1)[0], 1.0f);
    EXPECT_EQ(rowFloats(table, 4, 1)[0], 1.0f);
    // The setter writes row 3 at once: no begin or apply follows before the row is read again.
    translucent->setColorScale(0.25f);
    EXPECT_EQ(rowFloats(table, 3, 1)[0], 0.25f);
    eye->release();
    translucent->release();
}

TEST_F(MaterialShaderOverridesTest, LayerCountFollowsTheMaterialsTextures) {
    // The four sets are all pairings of word 0 (0 or 3 layers) with word 1 (0 or 1). Each case
    // below therefore has an exact set to land on, and current() can show both words.
    auto* ndf = makeShader<vxgl::CNDFShader>({{0, 0}, {3, 0}, {0, 1}, {3, 1}});
    ASSERT_NE(ndf, nullptr);
    vxgl::CShaderParamBlock* table = ndf->getParameterTable();
    EXPECT_EQ(rowInt(table, vxgl::CNDFShader::kRowLayerCount), 0);
    EXPECT_EQ(rowFloats(table, 0, 12), std::vector<float>(12, 1.0f)) << "four unit scales";
    ASSERT_TRUE(ndf->begin());
    ASSERT_TRUE(ndf->setPass(0));

    // Usage 129 lets the layer count through and usage 130 turns on word 1, independently and in
    // either order. For {130, 129} the count stays 3 and word 1 becomes 1, which is the set {3,
    // 1}; for {130} the count drops to 0 and the set is {0, 1}.
    const struct {
        std::vector<uint16_t> usages;
        int32_t layers;
        int32_t second;
    } cases[] = {
        {{1}, 0, 0},
        {{1, 129}, 3, 0},
        {{130, 129}, 3, 1},
        {{130}, 0, 1},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.usages));
        ndf->setMaterial(material(c.usages), nullptr, 0);
        // The row is put back to 3 before each apply, since apply overwrites it with 0 when the
        // material lacks usage 129. Without this line the 0 from the first case would carry over
        // and the cases that expect 3 would fail.
        table->setInt(vxgl::CNDFShader::kRowLayerCount, 3);
        ndf->apply();
        EXPECT_EQ(rowInt(table, vxgl::CNDFShader::kRowLayerCount), c.layers);
        EXPECT_EQ(current(ndf, 0), c.layers);
        EXPECT_EQ(current(ndf, 1), c.second);
    }
    ndf->clearPass2();
    ndf->end();
    ndf->release();

    // With one set the owner's count stays whatever the material holds.
    auto* single = makeShader<vxgl::CNDFShader>({{0, 0}});
    // The shader is given the set {0, 0} alone, so there is nothing to choose between. The 2
    // written below survives apply although no material was set, where the four-set shader would
    // have cleared it.
    ASSERT_NE(single, nullptr);
    single->getParameterTable()->setInt(vxgl::CNDFShader::kRowLayerCount, 2);
    ASSERT_TRUE(single->begin());
    ASSERT_TRUE(single->setPass(0));
    single->apply();
    EXPECT_EQ(rowInt(single->getParameterTable(), vxgl::CNDFShader::kRowLayerCount), 2);
    single->clearPass2();
    single->end();
    single->release();
}

// The variant is chosen inside getPassCountCommitted, not when the device's state changes. Each
// step therefore sets the state, makes that call and only then reads the variant.
TEST_F(MaterialShaderOverridesTest, WriteDepthVariantFollowsTheDevicesAlphaState) {
    auto* depth = makeShader<vxgl::CWriteDepthShader>({{0}, {1}});
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(depth->getFlags() & vxgl::CShader::FLAG_LAYOUT_AWARE, 0u);
    EXPECT_EQ(rowFloats(depth->getParameterTable(), 0, 1)[0], 0.9f) << "row 0 \"atest\"";

    // The cases return to "both off" after the alpha-test case and again at the end, so the
    // variant is seen to switch back as well as on. Either state alone is enough to choose it, and
    // both together give the same result.
    const struct {
        bool alphaTest;
        bool blend;
        bool alphaVariant;
    } cases[] = {
        {false, false, false}, {true, false, true}, {false, false, false},
        {false, true, true},   {true, true, true},  {false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alphaTest << c.blend);
        m_device->setAlphaTestEnable(c.alphaTest);
        m_device->setBlendEnable(0, c.blend);
        EXPECT_EQ(depth->getPassCountCommitted(), 1u);
        EXPECT_EQ(depth->isAlphaVariant(), c.alphaVariant);
        EXPECT_EQ(depth->getSelection(6), c.alphaVariant ? 1 : 0);
    }

    // Only the word's truth matters: 1 and 5 name the same set, 0 another.
    const std::vector<uint8_t> one = setOfWords({1});
    const std::vector<uint8_t> five = setOfWords({5});
    const std::vector<uint8_t> zero = setOfWords({0});
    EXPECT_TRUE(depth->isParameterSetEqual(one.data(), five.data()));
    EXPECT_FALSE(depth->isParameterSetEqual(zero.data(), five.data()));

    // Switched off, the device's state no longer chooses.
    depth->setFollowAlphaState(false);
    m_device->setAlphaTestEnable(true);
    // Called for its effect, the result being of no interest: this is the point where the device's
    // state would have been followed. Alpha testing is on, yet the variant keeps the value it had
    // from the last case.
    depth->getPassCountCommitted();
    EXPECT_FALSE(depth->isAlphaVariant());
    // With following switched off the caller decides, and the choice again takes hold at the next
    // getPassCountCommitted. The 5 stands for any nonzero word.
    depth->setAlphaVariant(5);
    depth->getPassCountCommitted();
    EXPECT_TRUE(depth->isAlphaVariant());
    depth->release();
}

TEST_F(MaterialShaderOverridesTest, OutlineDefaultsAspectAndScreenSizeVariants) {
    // Word 5 picks the thickness variant: 0 aspect-corrected, 2 screen-space.
    std::vector<int32_t> aspectSet(10, 0);
    // Both sets are ten words of zero except for word 5, so the requests made further down can
    // reach the second set by that word alone.
    std::vector<int32_t> screenSet(10, 0);
    screenSet[5] = 2;
    auto* outline = makeShader<vxgl::COutlineShader>({aspectSet, screenSet});
    ASSERT_NE(outline, nullptr);
    vxgl::CShaderParamBlock* table = outline->getParameterTable();
    using O = vxgl::COutlineShader;
    EXPECT_EQ(rowFloats(table, O::ROW_ASPECT, 1)[0], 1.0f);
    EXPECT_EQ(rowFloats(table, O::ROW_COLOR_SCALER, 3), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(rowFloats(table, O::ROW_SCREEN_SPACE_SCALER, 1)[0], 1.0f);
    EXPECT_EQ(rowFloats(table, O::ROW_SCREEN_SIZE_INVERSE, 2), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(rowFloats(table, O::ROW_A_PARAMS, 2), (std::vector<float>{0.0f, 350.0f}));
    EXPECT_EQ(outline->getVertexTextureSlot(), O::kNoVertexSlot) << "the file has no binding id 61";

    // The aspect row holds 16:9 divided by the camera's aspect. For 4:3 that is 1.7778 / 1.3333 =
    // 1.3333, and for 16:9 it is 1. The second apply shows that the row follows a camera changed
    // between two applies of the same pass.
    m_camera.aspect = 4.0f / 3.0f;
    ASSERT_TRUE(outline->begin());
    ASSERT_TRUE(outline->setPass(0));
    outline->apply();
    EXPECT_FLOAT_EQ(rowFloats(table, O::ROW_ASPECT, 1)[0], 1.3333333f);
    m_camera.aspect = 16.0f / 9.0f;
    outline->apply();
    EXPECT_FLOAT_EQ(rowFloats(table, O::ROW_ASPECT, 1)[0], 1.0f);

    // This only files a request; the set is switched by the apply below.
    outline->setWord(5, 2);
    outline->setWord(0, 7);
    EXPECT_EQ(requested(outline, 0), 1) << "word 0 is a flag";
    // Word 0 goes back to 0 before the apply because both sets of this shader hold 0 there. With
    // the flag still requested, neither of them would match the request word for word.
    outline->setWord(0, 0);
    // The aspect is moved back to 4:3 so that the check has something to detect: the
    // aspect-corrected variant would write 1.3333 now, while the screen-space one leaves the 1
    // from the previous apply.
    m_camera.aspect = 4.0f / 3.0f;
    outline->apply();
    EXPECT_EQ(outline->getWord(5), 2);
    EXPECT_FLOAT_EQ(rowFloats(table, O::ROW_ASPECT, 1)[0], 1.0f) << "the screen-space variant leaves the aspect row";
    outline->clearPass2();
    outline->end();

    // The two sets differ in the tenth word alone, the one a comparison that stops early would
    // miss.
    const std::vector<uint8_t> a = setOfWords({0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    const std::vector<uint8_t> b = setOfWords({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(outline->isParameterSetEqual(a.data(), b.data())) << "all ten words compare";
    outline->release();
}

// An array element goes to the vertex slot; an index outside the array unbinds it.
TEST_F(MaterialShaderOverridesTest, OutlineBindsAnArrayElementToAVertexSlot) {
    vxgl::CTextureArray* array = vxgl::createTextureArray(m_device, 2, 8, 8, 1, 1, 0, 0, &m_allocator);
    ASSERT_NE(array, nullptr);
    // Runs one binding and returns the text of the commands it added, taken from the stretch
    // between the device's cursor before and after. The stretch has meaning only while both
    // cursors lie in the same block of memory, so the callbacks should stay small.
    const auto recorded = [&](auto bind) {
        const void* from = m_device->getCursor();
        bind();
        return testsupport::disassembleDisplayList(static_cast<const uint32_t*>(from),
                                                   static_cast<const uint32_t*>(m_device->getCursor()));
    };
    using O = vxgl::COutlineShader;
    // Puts element 0 into the slot first, outside the recorded stretch. Each recording then starts
    // from the same bound texture, so two texts can differ only through the binding under test,
    // and an unbinding really changes something.
    const auto fromFirst = [&](auto bind) {
        O::bindArrayElementToVertexSlot(m_device, 3, array, 0);
        return recorded(bind);
    };
    const std::string second = fromFirst([&] { O::bindArrayElementToVertexSlot(m_device, 3, array, 1); });
    const std::string direct = fromFirst([&] { m_device->setTexture(0, 3, array->binding(1)); });
    const std::string unbound = fromFirst([&] { m_device->setTexture(0, 3, nullptr); });
    // Two empty recordings would also be equal, so this makes sure the comparison below has
    // commands to compare.
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(second, direct) << "element 1 into vertex slot 3";
    EXPECT_NE(second, unbound);
    // The array has two elements, 0 and 1. The value 2 is the first index past the end and -1 the
    // nearest below the start, so both edges of the range check are covered, and both must record
    // the same commands as binding null.
    for (int32_t outside : {2, -1})
        EXPECT_EQ(fromFirst([&] { O::bindArrayElementToVertexSlot(m_device, 3, array, outside); }), unbound) << outside;
    array->release();
}

// The reference counts tell the two setters apart. Each texture starts with the single reference
// of its creator, so a count of 2 means that the shader holds it as well.
TEST_F(MaterialShaderOverridesTest, OutlineTextureKeepsItsReferenceWhenOnlyTheBindingChanges) {
    auto* outline = makeShader<vxgl::COutlineShader>({});
    ASSERT_NE(outline, nullptr);
    vxgl::CDX11Texture* first = m_device->createRenderTarget(4, 4, 1, 1, 0, 0);
    vxgl::CDX11Texture* second = m_device->createRenderTarget(4, 4, 1, 1, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Any kind other than 128 must leave the shader's outline texture alone, so nothing is held
    // after this call.
    outline->setTextureImpl(7, &second->getData(), second);
    EXPECT_EQ(outline->getOutlineTexture(), nullptr) << "only kind 128 is taken";
    outline->setTextureImpl(128, &first->getData(), first);
    EXPECT_EQ(first->getRefCount(), 2);
    // With no owner passed, setTexture swaps the binding pointer and keeps the texture it already
    // holds. Binding and held texture then belong to different objects, and first must still count
    // 2.
    outline->setTexture(128, &second->getData(), nullptr);
    EXPECT_EQ(outline->getOutlineTexture(), first) << "the binding alone changes";
    EXPECT_EQ(outline->getOutlineBinding(), &second->getData());
    EXPECT_EQ(first->getRefCount(), 2);
    // The same arguments through setTextureImpl mean something else: without an owner it clears
    // the binding, ignoring the one passed in, and lets go of first, whose count falls from 2 to
    // 1.
    outline->setTextureImpl(128, &second->getData(), nullptr);
    EXPECT_EQ(outline->getOutlineBinding(), nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
    // The texture is left attached on purpose, so the reference the shader holds on second has to
    // be given up by the shader's own release.
    outline->setTextureImpl(128, &second->getData(), second);
    outline->release();
    EXPECT_EQ(second->getRefCount(), 1) << "released with the shader";
    first->release();
    second->release();
}

TEST_F(MaterialShaderOverridesTest, EnvironmentMapDerivesFresnelTermsAndReadsTheReflectionScale) {
    // The two sets differ in word 3 alone, the word that picks the variant with a reflection
    // scale. Apply has to reach it from the texture's attributes, as nothing in this test requests
    // it.
    auto* env = makeShader<vxgl::CStandardEnvMapShader>({{0, 0, 0, 0}, {0, 0, 0, 1}}, {"cF0", "rRefIdx", "cRl"});
    ASSERT_NE(env, nullptr);
    using E = vxgl::CStandardEnvMapShader;
    vxgl::CShaderParamBlock* table = env->getParameterTable();
    EXPECT_EQ(rowFloats(table, E::ROW_INDEX), (std::vector<float>{1.4f, 1.4f, 1.4f, 1.0f}));
    ASSERT_TRUE(env->begin());
    ASSERT_TRUE(env->setPass(0));

    // This is the reflectance term (n - 1) / (n + 1) for an index n of 1.33: 0.33 / 2.33, about
    // 0.1416. The last check of this part confirms that number apart from the shader.
    const float k = 0.33f / 2.33f;
    // The fourth component of the index decides the route. At 1 each channel uses its own index,
    // and the fourth result is 3 over their sum, 3 / 3.99. At 2 that single index serves all three
    // channels, giving (2 - 1) / (2 + 1) = 1/3 and a fourth result of 1/2, while the inverse row
    // still holds 1/5, 1/7 and 1/9 per channel.
    const struct {
        std::vector<float> index;
        std::vector<float> f0;
        std::vector<float> inverse;
    } cases[] = {
        {{1.33f, 1.33f, 1.33f, 1.0f}, {k, k, k, 3.0f / 3.99f}, {1 / 1.33f, 1 / 1.33f, 1 / 1.33f, 3.0f / 3.99f}},
        {{5.0f, 7.0f, 9.0f, 2.0f}, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 0.5f}, {0.2f, 1 / 7.0f, 1 / 9.0f, 0.5f}},
    };
    for (const auto& c : cases) {
        table->setVector4(E::ROW_INDEX, c.index.data());
        env->apply();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(rowFloats(table, E::ROW_F0)[i], c.f0[i], 1e-5f) << i;
            EXPECT_NEAR(rowFloats(table, E::ROW_INVERSE_INDEX)[i], c.inverse[i], 1e-5f) << i;
        }
    }
    EXPECT_NEAR(k, 0.14163f, 1e-4f);

    // Attribute 0 {id 0, two words, last}: bit 0, then the scale 0.5.
    alignas(4) uint8_t attributes[12] = {0, 0, 2, 1, 1, 0, 0, 0};
    const float half = 0.5f;
    // The float is copied in as bytes, because the buffer is an array of uint8_t and writing
    // through a float pointer would break the aliasing rules.
    std::memcpy(attributes + 8, &half, 4);
    vxgl::S_TEXTURE_DATA scaled{};
    scaled.attributes = attributes;
    vxgl::S_TEXTURE_DATA plain{};
    env->setTextureImpl(6, &scaled, nullptr);
    env->apply();
    EXPECT_EQ(rowFloats(table, E::ROW_REFLECTION_SCALED)[3], 0.5f);
    EXPECT_EQ(current(env, 3), 1) << "the set with a reflection scale";
    // A texture without attributes must undo what the scaled one did: the scale row returns to 1
    // and word 3 to 0. Leaving either behind would dim the next reflection drawn with this shader.
    env->setTextureImpl(6, &plain, nullptr);
    env->apply();
    EXPECT_EQ(rowFloats(table, E::ROW_REFLECTION_SCALED), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(current(env, 3), 0);
    env->clearPass2();
    env->end();
    env->release();
}

TEST_F(MaterialShaderOverridesTest, EnvironmentMapWordAccessorsAndItsLayoutRecord) {
    // w1 of the first set is 2: true as a truth value, but not the 1 the reader compares with.
    const std::vector<std::vector<int32_t>> sets = {{0, 2, 0, 0}, {0, 1, 5, 7}};
    auto* env = makeShader<vxgl::CStandardEnvMapShader>(sets, {}, 8);
    ASSERT_NE(env, nullptr);
    ASSERT_TRUE(env->begin());
    // The first set is current after begin. Its word 1 is 2, and the accessor still answers false
    // because it tests for exactly 1, while the accessors for words 2 and 3 test for nonzero.
    EXPECT_FALSE(env->isCurrentWord1One());
    EXPECT_FALSE(env->isCurrentWord2Set());
    EXPECT_FALSE(env->isCurrentWord3Set());
    const uint32_t edited = vxgl::CShader::FLAG_PARAMETER_SET_EDITED;
    // Word 2 is already 0, so the request equals the current set and the edited flag stays clear.
    // The flag is what separates a real change from a repeated one.
    env->requestParameterSetWord(2, 0);
    EXPECT_EQ(env->getFlags() & edited, 0u) << "an unchanged word marks no request";
    // Words 1, 5 and 7 together spell out the second set, {0, 1, 5, 7}. They are requested one by
    // one, and the shader passes through no intermediate set, as the current set stays until
    // apply.
    env->requestParameterSetWord(1, 1);
    env->requestParameterSetWord(2, 5);
    env->requestParameterSetWord(3, 7);
    EXPECT_NE(env->getFlags() & edited, 0u);
    EXPECT_EQ(requested(env, 3), 7);
    EXPECT_FALSE(env->isCurrentWord3Set()) << "the current set changes only when the request is taken";
    ASSERT_TRUE(env->setPass(0));
    env->apply();
    EXPECT_TRUE(env->isCurrentWord1One());
    EXPECT_TRUE(env->isCurrentWord2Set());
    EXPECT_TRUE(env->isCurrentWord3Set());
    ASSERT_NE(env->getSelectedTextureLayout(), nullptr);
    // The 8 is the last argument given to makeShader above. The second shader omits that argument
    // and so reports no layout at all, which callers have to expect from this getter.
    EXPECT_EQ(env->getSelectedTextureLayout()->flags, 8u);
    env->clearPass2();
    env->end();
    env->release();

    auto* bare = makeShader<vxgl::CStandardEnvMapShader>(sets);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getSelectedTextureLayout(), nullptr) << "a file without texture-layout records";
    bare->release();
}

// The material decides words 1 and 2: a texture of usage 3 turns on word 1, and a second code of 2
// on that entry turns on word 2. The four sets cover all pairings of the two.
TEST_F(MaterialShaderOverridesTest, NormalMapWordFollowsTheMaterialUnlessTheLayoutKeepsIt) {
    // Words: 0, normal map, code 2.
    const std::vector<std::vector<int32_t>> sets = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    // Builds a list with usages 1 and 3 and edits the second entry, index 1, which is the one with
    // usage 3. The order of the usages passed to material() matters for that index.
    const auto withNormalMap = [](uint16_t value, uint16_t secondary) {
        vxgl::S_MATERIAL_TEXTURE_LIST list = material({1, 3});
        list.entries[1].coordinateSet = value;
        list.entries[1].secondCode = secondary;
        return list;
    };
    // The same steps run for both layouts and part at one check only: with flags 8, bit 3 is set
    // and word 1 stays 1 after the normal map is gone, while with 0 it falls back to 0.
    for (const int32_t layoutFlags : {0, 8}) {
        SCOPED_TRACE(layoutFlags);
        auto* shader = makeShader<vxgl::CNormalMapShader>(sets, {}, layoutFlags);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->setMaterial(withNormalMap(1, 0), nullptr, 0);
        // The words are read after two applies with the same material, so the choice has to stand
        // when a draw is repeated, not just on the first one.
        shader->apply();
        shader->apply();
        EXPECT_EQ(current(shader, 1), 1);
        EXPECT_EQ(current(shader, 2), 0);
        shader->setMaterial(withNormalMap(1, 2), nullptr, 0);
        shader->apply();
        shader->apply();
        EXPECT_EQ(current(shader, 2), 1) << "secondary code 2";
        // This material has usage 1 alone. Word 2 returns to 0 under both layouts, so the layout
        // bit holds the normal-map word and nothing else.
        shader->setMaterial(material({1}), nullptr, 0);
        shader->apply();
        shader->apply();
        EXPECT_EQ(current(shader, 1), layoutFlags == 8 ? 1 : 0) << "layout bit 3 keeps the normal-mapped set";
        EXPECT_EQ(current(shader, 2), 0);
        shader->clearPass2();
        shader->end();
        shader->release();
    }

    auto* single = makeShader<vxgl::CNormalMapShader>({{0, 0, 0}});
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->begin());
    ASSERT_TRUE(single->setPass(0));
    // The material asks for both words, yet the requests are checked rather than the current set:
    // with a single set the current words would be 0 in any case and would prove nothing.
    single->setMaterial(withNormalMap(1, 2), nullptr, 0);
    single->apply();
    EXPECT_EQ(requested(single, 1), 0) << "one set: no word changes";
    EXPECT_EQ(requested(single, 2), 0);
    single->clearPass2();
    single->end();
    single->release();
}

// Each shader class has its own rule for when a set in the file can serve a request. One all-zero
// set of eight words is enough to create them, as the rules are run on sets built here.
TEST_F(MaterialShaderOverridesTest, ParameterSetComparisonRulesPerInstance) {
    auto* normal = makeShader<vxgl::CNormalMapShader>({std::vector<int32_t>(8, 0)});
    auto* skin = makeShader<vxgl::CSkinNormalMapShader>({std::vector<int32_t>(8, 0)});
    auto* brdf = makeShader<vxgl::CMultiBRDFNormalMapShader>({std::vector<int32_t>(8, 0)});
    auto* ndf = makeShader<vxgl::CNDFNormalMapShader>({std::vector<int32_t>(8, 0)});
    auto* env = makeShader<vxgl::CStandardEnvMapShader>({std::vector<int32_t>(8, 0)});
    auto* normalEnv = makeShader<vxgl::CNormalMapEnvMapShader>({std::vector<int32_t>(8, 0)});
    for (vxgl::CShader* s : std::initializer_list<vxgl::CShader*>{normal, skin, brdf, ndf, env, normalEnv})
        ASSERT_NE(s, nullptr);
    // The candidate comes first and the request second, and the order matters where a word is
    // loose. A normal-mapped candidate {0, 1, 0} serves a request for {0, 0, 0}, but the reverse
    // is refused, since the requested normal map would be lost.
    const struct {
        vxgl::CShader* shader;
        std::vector<int32_t> candidate;
        std::vector<int32_t> request;
        bool equal;
    } cases[] = {
        {normal, {0, 1, 0}, {0, 0, 0}, true},   // loose: the normal-mapped set serves
        {normal, {0, 0, 0}, {0, 1, 0}, false},
        {normal, {0, 0, 3}, {0, 0, 1}, true},   // word 2 by truth
        {normal, {1, 0, 0}, {0, 0, 0}, false},
        {normal, {0, 0, 0, 9}, {0, 0, 0, 4}, true},
        {skin, {0, 2, 0}, {0, 5, 0}, true},     // word 1 by truth
        {skin, {0, 0, 1}, {0, 0, 0}, true},     // word 2 loose
        {skin, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, true},
        {skin, {0, 0, 0, 1}, {0, 0, 0, 2}, false},
        {brdf, {4, 0, -1}, {7, 0, -1}, true},   // word 0 free when both hold -1 in word 2
        {brdf, {4, 0, 0}, {7, 0, 0}, false},
        {brdf, {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 1}, true},
        {ndf, {0, 0, 1}, {0, 0, 0}, false},     // word 2 exact
        {ndf, {0, 0, 0, 1}, {0, 0, 0, 0}, true},
        {ndf, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 3}, false},
        {env, {0, 1}, {0, 0}, false},           // word 1 exact over the standard shader
        {env, {0, 0, 0, 2}, {0, 0, 0, 1}, true},
        {normalEnv, {0, 1}, {0, 0}, true},      // word 1 loose over the normal-map shader
        {normalEnv, {0, 0, 0, 1}, {0, 0, 0, 0}, false},
        {normalEnv, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 4}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<int32_t> a = cases[i].candidate;
        std::vector<int32_t> b = cases[i].request;
        // The cases list only the words they care about, and both sides are filled with zeros to
        // eight words. A comparison that reads on past the listed words then finds equal zeros
        // instead of the end of the buffer.
        a.resize(8, 0);
        b.resize(8, 0);
        // The two temporary byte vectors live until the end of this full expression, so the
        // pointers from data() stay valid throughout the comparison. They must not be moved into
        // pointer variables on a line of their own.
        EXPECT_EQ(cases[i].shader->isParameterSetEqual(setOfWords(a).data(), setOfWords(b).data()), cases[i].equal)
            << "case " << i;
    }
    for (vxgl::CShader* s : std::initializer_list<vxgl::CShader*>{normal, skin, brdf, ndf, env, normalEnv})
        s->release();
}

TEST_F(MaterialShaderOverridesTest, ShadowMapSetsFollowTheCascadeAndTheAlphaState) {
    // The cast relies on create of the cascade class returning an object of that class;
    // selectCascade and the probe below need the derived type.
    vxgl::CCascadeLSPShadowMapper* mapper = static_cast<vxgl::CCascadeLSPShadowMapper*>(
        vxgl::CCascadeLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    ASSERT_NE(mapper, nullptr);
    // This second table has the same layout as the mapper's own. It exists so that the cascade's
    // table and the mapper's can be told apart by address.
    vxgl::CShaderParamBlock* cascadeTable =
        vxgl::CShaderParamBlock::create(&m_allocator, vxgl::getShadowMapParameterDescription(), 0);
    ASSERT_NE(cascadeTable, nullptr);

    // Writes a small shader file in memory and loads it, so that the version can vary while the
    // rest stays equal. It returns null when the loader refuses the file.
    const auto load = [&](const char* version) {
        shaderfile::ShaderFileDesc desc;
        desc.version = version;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        // Three words of four bytes each: the alpha variant, the cascade's word and the texture
        // format.
        desc.parameterSetSize = 12;
        // Word 1 is 0 or 7, and each value comes with and without alpha, so both the cascade
        // chosen below and a plain mapper find a matching set whatever the alpha state. The loop
        // after it adds one technique for each of the four sets.
        for (const auto& words : std::vector<std::vector<int32_t>>{{0, 0, 0}, {0, 7, 0}, {1, 7, 0}, {1, 0, 0}})
            desc.parameterSets.push_back(setOfWords(words));
        for (int t = 0; t < 4; ++t)
            desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return static_cast<vxgl::CShadowMapShader*>(vxgl::loadShadowMapShader<vxgl::CShadowMapShader>(
            m_device, &stream, mapper, 0, nullptr, &m_allocator, true, m_manager, nullptr));
    };
    EXPECT_EQ(load("1000"), nullptr) << "too old a layout for shadow maps";
    vxgl::CShadowMapShader* shadow = load("3000");
    ASSERT_NE(shadow, nullptr);

    EXPECT_FALSE(shadow->begin()) << "no cascade selected";
    // Gives cascade 1 the word 7 and its own table. Selecting it is a separate step, and begin
    // refuses to run until a cascade has been selected.
    VxglProbe::setCascade(*mapper, 1, 7, cascadeTable);
    mapper->selectCascade(1);
    ASSERT_TRUE(shadow->begin());
    EXPECT_EQ(requested(shadow, 1), 7);
    // Begin lends the cascade's table to the stage slot and puts the mapper's back before
    // returning, so this getter shows the mapper's table although a cascade with another table is
    // selected.
    EXPECT_EQ(shadow->getStageParameterTable(0), mapper->getParameterTable()) << "the cascade table only lent";
    m_device->setBlendEnable(0, true);
    // The commit reads the device's state, picks {1, 7, 0} because blending is on, and then
    // switches blending off for the depth pass.
    EXPECT_EQ(shadow->getPassCountCommitted(), 1u);
    EXPECT_EQ(current(shadow, 0), 1);
    EXPECT_EQ(current(shadow, 1), 7);
    EXPECT_FALSE(m_device->getRecordCache().blendEnable[0]) << "blending off for the depth";
    // Nobody has touched the device since, but the first commit turned blending off itself. The
    // second one therefore finds neither alpha test nor blending and goes back to word 0 = 0.
    // Calling it twice for one draw changes the result.
    EXPECT_EQ(shadow->getPassCountCommitted(), 1u);
    EXPECT_EQ(current(shadow, 0), 0) << "follows the state again";
    shadow->end();

    // The format in word 2 counts only when the alpha variant is on: 1 against 2 matches with word
    // 0 at 0 and fails with it at 1. Word 0 is compared by truth, so 1 and 5 agree, and word 1 has
    // to be equal, 3 against 4 being refused.
    const struct {
        std::vector<int32_t> a;
        std::vector<int32_t> b;
        bool equal;
    } cases[] = {
        {{0, 3, 1}, {0, 3, 2}, true},  // without the alpha variant any format matches
        {{1, 3, 1}, {1, 3, 2}, false},
        {{1, 3, 2}, {5, 3, 2}, true},
        {{0, 3, 0}, {0, 4, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shadow->isParameterSetEqual(setOfWords(c.a).data(), setOfWords(c.b).data()), c.equal);

    // A new mapper takes the old one's place among the stage tables.
    vxgl::CShadowMapper* other = vxgl::CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    ASSERT_NE(other, nullptr);
    // The shader swaps its reference: the new mapper goes from 1 to 2 and the old one falls back
    // to the test's own 1, so both must still be released below.
    shadow->setShadowMapper(other);
    EXPECT_EQ(shadow->getStageParameterTable(0), other->getParameterTable());
    EXPECT_EQ(other->getRefCount(), 2);
    EXPECT_EQ(mapper->getRefCount(), 1);
    ASSERT_TRUE(shadow->begin()) << "a plain mapper draws for its own cascade";
    EXPECT_EQ(requested(shadow, 1), 0);
    shadow->end();
    shadow->release();
    // The shader is released before this check, as its reference is the second one on the mapper.
    // The cascade table is owned by the test and destroyed last, after the mapper that was given
    // its address.
    EXPECT_EQ(other->getRefCount(), 1);
    other->release();
    mapper->release();
    vxgl::CShaderParamBlock::destroy(cascadeTable);
}

// The shadow-map shader takes word 2 from the format of the material's first texture; the
// reflective-shadow-map shader draws through the base apply and leaves the word alone.
TEST_F(MaterialShaderOverridesTest, ReflectiveShadowMapDrawsThroughTheBaseApply) {
    vxgl::CShadowMapper* mapper = vxgl::CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    ASSERT_NE(mapper, nullptr);
    // The argument is a null pointer that only carries the type to load, so that one lambda can
    // make both shaders from identical files. It is never dereferenced.
    const auto load = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        shaderfile::ShaderFileDesc desc;
        desc.version = "3000";
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 12;
        for (const auto& words : std::vector<std::vector<int32_t>>{{0, 0, 0}, {0, 0, 3}})
            desc.parameterSets.push_back(setOfWords(words));
        desc.techniques.assign(2, {0, 0, -1, -1, -1, -1, -1});
        const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return static_cast<T*>(vxgl::loadShadowMapShader<T>(m_device, &stream, mapper, 0, nullptr, &m_allocator, true,
                                                            m_manager, nullptr));
    };
    // The context is built in a raw buffer with room for one extra pointer behind it, the single
    // texture entry announced by the constructor's last argument. More entries would need a larger
    // buffer.
    alignas(16) uint8_t memory[sizeof(vxgl::CDX11TexContext) + sizeof(void*)];
    auto* textures = new (memory) vxgl::CDX11TexContext(nullptr, nullptr, 1);
    // The extra reference belongs to the test. It keeps the count above zero when the shaders let
    // go of the context, since this memory is on the stack and must not be freed by a last
    // release.
    textures->addRef();
    vxgl::S_TEXTURE_DATA first{};
    // The format class starts at bit 7 of the description. The value 3 << 7 is 384, and reading it
    // back from bit 7 gives the 3 expected in word 2 of the shadow-map shader.
    first.description = uint16_t(3u << 7);
    textures->getEntries()[0] = &first;
    vxgl::S_MATERIAL_TEXTURE_LIST list{};
    list.primaryCount = 1;
    list.totalCount = 1;
    list.specialIndex = -1;
    list.entries[0].firstCode = 1;

    vxgl::CShadowMapShader* shadow = load(static_cast<vxgl::CShadowMapShader*>(nullptr));
    vxgl::CReflectiveShadowMapShader* rsm = load(static_cast<vxgl::CReflectiveShadowMapShader*>(nullptr));
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(rsm, nullptr);
    for (vxgl::CShader* shader : {static_cast<vxgl::CShader*>(shadow), static_cast<vxgl::CShader*>(rsm)}) {
        // Both shaders receive the same list and the same textures, so the difference in word 2
        // afterwards comes from their apply alone.
        shader->setTextureList(list, textures, 0);
        shader->apply();
    }
    EXPECT_EQ(requested(shadow, 2), 3) << "the format class of the first texture";
    EXPECT_EQ(requested(rsm, 2), 0);
    // The model colour the reflective shadow map's flux takes: white until a draw's parameter set
    // writes it, which finds it by its name whatever row its handle names in the material's table.
    const vxgl::CShaderParamBlock* table = rsm->getParameterTable();
    ASSERT_NE(table, nullptr);
    const int32_t colour = table->findRow("cvColor");
    // findRow reports an unknown name with a negative number, so this has to hold before the
    // result is cast to an unsigned row.
    ASSERT_GE(colour, 0);
    EXPECT_EQ(rowFloats(table, uint32_t(colour)), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    const float tint[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    // The handle is 6, as the shift is done before the or and adds nothing. The name passed last
    // decides the row: the colour lands where findRow found it.
    EXPECT_TRUE(rsm->setParam(6 | 0 << 8, vxgl::PARAM_TYPE_FLOAT4, 1, tint, "cvColor"));
    EXPECT_EQ(rowFloats(table, uint32_t(colour)), (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));
    for (vxgl::CShader* shader : {static_cast<vxgl::CShader*>(shadow), static_cast<vxgl::CShader*>(rsm)}) {
        // The textures are taken off each shader before its release, and the context is destroyed
        // by hand only afterwards. Placement new has no matching delete, so the destructor call is
        // the whole cleanup.
        shader->setTextureList(list, nullptr, 0);
        shader->release();
    }
    textures->~CDX11TexContext();
    mapper->release();
}

TEST_F(MaterialShaderOverridesTest, WavingRowsFollowTheirInputsPerAnimationMode) {
    using W = vxgl::CWavingAnimationShader;
    // Word 0 of the set is the mode: 0 moves the trunk, 1 the leaves and 2 both. Rows of the idle
    // part must stay as they were, which is why the zeros are checked too.
    const struct {
        int32_t mode;
        bool trunk;
        bool leaves;
    } modes[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        auto* waving = makeShader<W>({{m.mode, 0}});
        ASSERT_NE(waving, nullptr);
        vxgl::CShaderParamBlock* own = waving->getParameterTable();
        vxgl::CShaderParamBlock* animation = waving->getAnimationTable();
        ASSERT_NE(animation, nullptr) << "made when no stage table holds one";
        EXPECT_EQ(rowFloats(animation, W::ANIM_CYCLE, 1)[0], 1.0f);
        // The sides 3 and 4 have a diagonal of 5, so the leaf row gets 3 / 5 = 0.6 and 4 / 5 =
        // 0.8, numbers that are easy to check by hand.
        const float rect[4] = {0, 0, 3, 4};
        own->setVector4(W::ROW_LEAF_RECT, rect);
        ASSERT_TRUE(waving->begin());
        ASSERT_TRUE(waving->setPass(0));
        waving->apply();
        // These are copies taken after the first apply; the later applies in this loop do not
        // alter what is compared here.
        const std::vector<float> uv = rowFloats(own, W::ROW_LEAF_UV);
        const std::vector<float> trunk = rowFloats(own, W::ROW_TRUNK);
        if (m.leaves) {
            EXPECT_EQ(uv, (std::vector<float>{0.0f, 0.0f, 0.6f, 0.8f}));
            EXPECT_FLOAT_EQ(rowFloats(own, W::ROW_LEAVES, 3)[2], 0.0025f);
        } else {
            EXPECT_EQ(uv, std::vector<float>(4, 0.0f)) << "trunk only: the leaf rows stay";
        }
        if (m.trunk) {
            EXPECT_FLOAT_EQ(trunk[1], 0.3f);
            EXPECT_FLOAT_EQ(trunk[2], 0.005f);
            EXPECT_NEAR(trunk[3], 0.0016667f, 1e-7f);
        } else {
            EXPECT_EQ(trunk, std::vector<float>(4, 0.0f)) << "leaves only: the trunk row stays";
        }

        // Wind over strength squared and cycle; a cycle of 0 stops both the wind and the phase.
        const float wind[4] = {0, 2, 0, 3};
        animation->setVector4(W::ANIM_WIND, wind);
        // With a cycle of 0.5 the wind {0, 2, 0, 3} comes out halved as {0, 1, 0, 1.5}, the
        // strength still being at its default.
        animation->setFloat(W::ANIM_CYCLE, 0.5f);
        waving->apply();
        EXPECT_EQ(rowFloats(own, W::ROW_WIND), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.5f}));
        // The phase gets a value that a time step would disturb. With the cycle at 0 apply adds
        // nothing to it, so exactly 42 must remain, and the wind row becomes 0 instead of keeping
        // its last value.
        animation->setFloat(W::ANIM_PHASE, 42.0f);
        animation->setFloat(W::ANIM_CYCLE, 0.0f);
        waving->apply();
        EXPECT_EQ(rowFloats(own, W::ROW_WIND), std::vector<float>(4, 0.0f));
        EXPECT_EQ(rowFloats(animation, W::ANIM_PHASE, 1)[0], 42.0f);
        waving->clearPass2();
        waving->end();
        waving->release();
    }
}

TEST_F(MaterialShaderOverridesTest, WavingDepthPassFollowsTheAlphaStateAndDerivesItsRows) {
    using W = vxgl::CWavingAnimationShader;
    // The sets hold three words: the mode, the switch and the alpha variant. Both have mode 1 and
    // differ in word 2, so the device's alpha state alone can choose between them.
    auto* depth = makeShader<vxgl::CWavingAnimationDepthShader>({{1, 0, 0}, {1, 0, 1}});
    ASSERT_NE(depth, nullptr);
    vxgl::CShaderParamBlock* own = depth->getParameterTable();
    // The eight waving rows come first, 0 to 7, and the alpha threshold is added as row 8. A row
    // added to the waving shader would move it, and this check would show that.
    ASSERT_EQ(own->rowCount, 9u);
    EXPECT_EQ(rowFloats(own, 8, 1)[0], 0.9f) << "the alpha threshold follows the waving rows";
    EXPECT_EQ(rowFloats(own, W::ROW_TRUNK_INPUT), (std::vector<float>{1.0f, 0.3f, 0.01f, 1.0f}));
    EXPECT_NE(depth->getFlags() & vxgl::CShader::FLAG_LAYOUT_AWARE, 0u);
    ASSERT_NE(depth->getAnimationTable(), nullptr);

    m_device->setAlphaTestEnable(true);
    EXPECT_EQ(depth->getPassCountCommitted(), 1u);
    EXPECT_EQ(current(depth, 2), 1) << "word 2 is the alpha variant";
    m_device->setAlphaTestEnable(false);
    // The return value is not needed here; the call makes the shader look at the alpha state
    // again, and without it word 2 would still read 1.
    depth->getPassCountCommitted();
    EXPECT_EQ(current(depth, 2), 0);

    const float rect[4] = {0, 0, 3, 4};
    own->setVector4(W::ROW_LEAF_RECT, rect);
    // The alpha state was settled above, outside begin and end. From here on only the derived rows
    // matter, and the set is {1, 0, 0}, whose mode 1 computes the leaf rows and skips the trunk.
    ASSERT_TRUE(depth->begin());
    ASSERT_TRUE(depth->setPass(0));
    depth->apply();
    EXPECT_EQ(rowFloats(own, W::ROW_LEAF_UV), (std::vector<float>{0.0f, 0.0f, 0.6f, 0.8f})) << "mode 1: leaves";
    EXPECT_EQ(rowFloats(own, W::ROW_TRUNK), std::vector<float>(4, 0.0f)) << "mode 1: no trunk";
    depth->clearPass2();
    depth->end();

    const struct {
        std::vector<int32_t> a;
        std::vector<int32_t> b;
        bool equal;
    } cases[] = {
        {{1, 0, 0}, {1, 0, 0}, true},
        {{1, 0, 0}, {2, 0, 0}, false}, // mode exact
        {{1, 3, 0}, {1, 1, 0}, true},  // switch by truth
        {{1, 0, 7}, {1, 0, 1}, true},  // alpha variant by truth
        {{1, 0, 1}, {1, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(depth->isParameterSetEqual(setOfWords(c.a).data(), setOfWords(c.b).data()), c.equal);
    depth->release();
}

// Colour and shadow pass have to move in step, so the shadow shader works on the animation table
// of the colour shader. The colour pass is the one that moves the time on; if both did, the phase
// would run ahead.
TEST_F(MaterialShaderOverridesTest, WavingShadowPassSharesTheColourPassTableAndKeepsItsTime) {
    using W = vxgl::CWavingAnimationShader;
    vxgl::CCascadeLSPShadowMapper* mapper = static_cast<vxgl::CCascadeLSPShadowMapper*>(
        vxgl::CCascadeLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    ASSERT_NE(mapper, nullptr);
    auto* colour = makeShader<W>({{2, 0}});
    ASSERT_NE(colour, nullptr);
    vxgl::CShaderParamBlock* animation = colour->getAnimationTable();
    ASSERT_NE(animation, nullptr);

    // Builds a shader file with one set and loads it with the given animation table, or with a
    // stage table count of 0 when none is given. The set has five words in 20 bytes: the three of
    // the shadow-map shader, then the mode in word 3 and the switch in word 4.
    const auto load = [&](vxgl::CShaderParamBlock* table) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 20;
        desc.parameterSets.push_back(setOfWords({0, 0, 0, 1, 0}));
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return static_cast<vxgl::CWavingAnimationShadowMapShader*>(
            vxgl::loadShadowMapShader<vxgl::CWavingAnimationShadowMapShader>(
                m_device, &stream, mapper, table != nullptr ? 1 : 0, &table, &m_allocator, true, m_manager, nullptr));
    };
    EXPECT_EQ(load(nullptr), nullptr) << "the colour pass's animation table must be handed in";
    vxgl::CWavingAnimationShadowMapShader* shadow = load(animation);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getAnimationTable(), animation);
    vxgl::CShaderParamBlock* own = shadow->getParameterTable();
    EXPECT_EQ(rowFloats(own, W::ROW_LEAF_RECT), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));

    // Cascade 0 gets the word 0, which the file's one set holds, and the mapper's own table.
    // Without a selected cascade begin would fail.
    VxglProbe::setCascade(*mapper, 0, 0, mapper->getParameterTable());
    mapper->selectCascade(0);
    animation->setFloat(W::ANIM_PHASE, 5.0f);
    // A nonzero cycle matters here: at 0 the phase would stand still in any shader, and the
    // unchanged 5 below would show nothing about the shadow pass.
    animation->setFloat(W::ANIM_CYCLE, 0.25f);
    const float rect[4] = {0, 0, 3, 4};
    own->setVector4(W::ROW_LEAF_RECT, rect);
    ASSERT_TRUE(shadow->begin());
    ASSERT_TRUE(shadow->setPass(0));
    shadow->apply();
    EXPECT_EQ(rowFloats(own, W::ROW_LEAF_UV), (std::vector<float>{0.0f, 0.0f, 0.6f, 0.8f})) << "mode from word 3";
    EXPECT_EQ(rowFloats(animation, W::ANIM_PHASE, 1)[0], 5.0f) << "the shadow pass does not advance the time";
    shadow->clearPass2();
    shadow->end();

    // Two rules apply in turn: the shadow-map comparison of words 0 to 2, then the waving one of
    // words 3 and 4. In the first case the formats 5 and 6 differ but do not count, as word 0 is
    // 0.
    const struct {
        std::vector<int32_t> a;
        std::vector<int32_t> b;
        bool equal;
    } cases[] = {
        {{0, 0, 5, 1, 0}, {0, 0, 6, 1, 0}, true},  // shadow-map rule first: no alpha, any format
        {{0, 0, 0, 1, 0}, {0, 0, 0, 2, 0}, false}, // mode exact
        {{0, 0, 0, 1, 4}, {0, 0, 0, 1, 1}, true},  // switch by truth
        {{0, 0, 0, 1, 0}, {0, 0, 0, 1, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shadow->isParameterSetEqual(setOfWords(c.a).data(), setOfWords(c.b).data()), c.equal);
    // The shadow shader is released first, while the colour shader, from which it got its
    // animation table, still exists.
    shadow->release();
    colour->release();
    mapper->release();
}

// The state manager remembers which shader is current even after end. A second begin of the same
// shader could therefore pass as already bound, and this test makes sure that changed stage tables
// reach the manager anyway.
TEST_F(MaterialShaderOverridesTest, ShadowMapRebindsTheStateManagerWhenItsTablesChange) {
    vxgl::CCascadeLSPShadowMapper* mapper = static_cast<vxgl::CCascadeLSPShadowMapper*>(
        vxgl::CCascadeLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    ASSERT_NE(mapper, nullptr);
    vxgl::CShaderParamBlock* cascadeTable =
        vxgl::CShaderParamBlock::create(&m_allocator, vxgl::getShadowMapParameterDescription(), 0);
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.parameterSetSize = 12;
    for (int32_t alpha : {0, 1}) {
        desc.parameterSets.push_back(setOfWords({alpha, 0, 0}));
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    }
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    auto* shadow = static_cast<vxgl::CShadowMapShader*>(vxgl::loadShadowMapShader<vxgl::CShadowMapShader>(
        m_device, &stream, mapper, 0, nullptr, &m_allocator, true, m_manager, nullptr));
    ASSERT_NE(shadow, nullptr);
    // The slot in which the manager keeps this shader's stage table 0, as the first begin below
    // shows with the mapper's table.
    constexpr int kStageSlot = vxgl::CShaderStateManager::kSystemBlockCount + 1;

    // A cascade with the mapper's own table first, then one with a table of its own while the
    // shader is still bound: the cascade's table must reach the manager all the same.
    VxglProbe::setCascade(*mapper, 0, 0, mapper->getParameterTable());
    mapper->selectCascade(0);
    ASSERT_TRUE(shadow->begin());
    EXPECT_EQ(m_manager->getBlock(kStageSlot), mapper->getParameterTable());
    shadow->end();
    // Cascade 1 has a table other than the mapper's, and the shader is still the manager's current
    // one. Begin has to notice the new address and bind again, or the cascade would be drawn with
    // the values of the previous one.
    VxglProbe::setCascade(*mapper, 1, 3, cascadeTable);
    mapper->selectCascade(1);
    ASSERT_TRUE(shadow->begin());
    EXPECT_EQ(m_manager->getBlock(kStageSlot), cascadeTable) << "lent while bound";
    EXPECT_EQ(shadow->getStageParameterTable(0), mapper->getParameterTable()) << "given back after the binding";
    shadow->end();

    vxgl::CShadowMapper* other = vxgl::CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(m_manager->getCurrentShader(), shadow);
    // Swapping the mapper makes the manager forget the current shader. The next begin then binds
    // everything anew, and the manager is not left with a table of a mapper that the shader no
    // longer holds.
    shadow->setShadowMapper(other);
    EXPECT_EQ(m_manager->getCurrentShader(), nullptr) << "the old mapper's table is not left bound";
    ASSERT_TRUE(shadow->begin());
    EXPECT_EQ(m_manager->getBlock(kStageSlot), other->getParameterTable());
    shadow->end();

    // Replacing the mapper by none empties stage table 0 and forces the alpha variant.
    EXPECT_FALSE(shadow->isAlphaVariantForced());
    shadow->attachShadowMapper(nullptr);
    EXPECT_EQ(shadow->getMapper(), nullptr);
    EXPECT_EQ(shadow->getStageParameterTable(0), nullptr);
    EXPECT_TRUE(shadow->isAlphaVariantForced());
    EXPECT_EQ(other->getRefCount(), 1) << "the replaced mapper was released";
    // Attaching a mapper again takes a reference but does not lift the forced alpha variant. The
    // commit below therefore chooses word 0 = 1 although the device asks for neither alpha testing
    // nor blending.
    shadow->attachShadowMapper(other);
    EXPECT_EQ(other->getRefCount(), 2);
    shadow->getPassCountCommitted();
    EXPECT_EQ(current(shadow, 0), 1) << "forced without alpha test or blending";
    shadow->release();
    EXPECT_EQ(other->getRefCount(), 1);
    other->release();
    mapper->release();
    vxgl::CShaderParamBlock::destroy(cascadeTable);
}

} // namespace materialoverrides

namespace materialoverrides {

// The dirty bit of a row shows whether a setter wrote it. Skipping equal values keeps unchanged
// rows from being marked again when the same distances are set repeatedly.
TEST_F(MaterialShaderOverridesTest, GrassClipRowsChangeOnlyWhenTheirValueDoes) {
    auto* grass = makeShader<vxgl::CGrassShader>({});
    ASSERT_NE(grass, nullptr);
    vxgl::CShaderParamBlock* own = grass->getParameterTable();
    // Each setter is paired with the row it must write, as a pointer to a member function, so the
    // three run through identical checks and a setter aimed at the wrong row is caught.
    const struct {
        void (vxgl::CGrassShader::*set)(float);
        uint32_t row;
    } rows[] = {{&vxgl::CGrassShader::setFarClipBegin, 3},
                {&vxgl::CGrassShader::setFarClipEnd, 4},
                {&vxgl::CGrassShader::setNearClip, 5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        (grass->*r.set)(40.0f);
        EXPECT_EQ(rowFloats(own, r.row, 1)[0], 40.0f);
        EXPECT_TRUE(own->isDirty(r.row));
        // Clears the marks of the whole table. Without it the bit from the first write would still
        // be set, and the check after the second write could not tell whether the row was written
        // again.
        own->dirtyMask = 0;
        (grass->*r.set)(40.0f);
        EXPECT_FALSE(own->isDirty(r.row)) << "the same distance again";
    }
    // Row 6 follows directly on the clip rows, so its untouched 1000 shows that none of the
    // setters wrote one row too far.
    EXPECT_EQ(rowFloats(own, 6, 1)[0], 1000.0f) << "the thinning row is not a clip row (it keeps its default)";
    grass->release();
}

} // namespace materialoverrides
