// The grass shader: row defaults and the wind caches, the scale rows, the wind from a wind object
// and from a block handed over under the lock, the auto-camera values, the extra texture kinds,
// the bound buffer's command and the parameter-set words each grass shader compares.
#include "DisplayListText.h"
#include "MaterialShaderTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/grass/GrassWind.h"
#include "vxgl/math/ScalarMath.h"

#include <sstream>

namespace materialoverrides {

namespace {

using G = vxgl::CGrassShader;

// Drives grass shaders made from a file built in memory. Parameter values are checked by reading
// rows back, recorded commands by reading the display list as text. makeGrass keeps no pointer to
// the shader, so each test releases what it creates.
class GrassShaderTest : public MaterialShaderOverridesTest {
protected:
    // One pass; parameter sets of eight words; kind 128 has vertex register slot 2, kind 129 none.
    template <class T>
    T* makeGrass(std::vector<std::vector<int32_t>> sets) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        // Eight words of 4 bytes; each set passed in also gets a technique entry.
        desc.parameterSetSize = 32;
        for (const auto& words : sets) {
            desc.parameterSets.push_back(setOfWords(words));
            desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        }
        desc.blocks.push_back({0, {{1, 0, 0, 8, "sDiffuse"}}});
        desc.registerSlots[0].push_back({128, 2});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<T*>(vxgl::createShader<T>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    static std::vector<float> row(const G& shader, uint32_t r, uint32_t count = 4) {
        std::vector<float> v(count);
        shader.getRow(r, v.data(), count);
        return v;
    }
    // The display-list lines recorded by one apply.
    std::vector<std::string> applyAndRecord(G* shader) {
        // The reset comes before the cursor is taken, so the text starts at this apply and holds
        // nothing recorded by begin, setPass or an earlier apply.
        m_device->resetDisplayList();
        const uint32_t* from = m_device->getCursor();
        shader->apply();
        std::istringstream lines(testsupport::disassembleDisplayList(from, m_device->getCursor()));
        std::vector<std::string> out;
        for (std::string line; std::getline(lines, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(GrassShaderTest, DefaultsAndTheWindCaches) {
    G* grass = makeGrass<G>({{0, 0, 0, 0, 0, 0, 0, 0}});
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(row(*grass, G::ROW_ATT_CACHE0), (std::vector<float>{7, 0, 60, 0})) << "before any wind";
    EXPECT_EQ(row(*grass, G::ROW_ATTRIBUTE), (std::vector<float>{10, 0.7f, 6, 0.5f}));
    EXPECT_EQ(row(*grass, G::ROW_FAR_CLIP_END, 1)[0], 20000.0f);
    EXPECT_EQ(row(*grass, G::ROW_PIGMENT_MAP_SCALE, 2), (std::vector<float>{1, 1}));
    ASSERT_NE(grass->getDummyTable(), nullptr);
    EXPECT_EQ(grass->getDummyTable()->findRow("fDummy"), 0);
    grass->updateWindCaches();
    const std::vector<float> cache = row(*grass, G::ROW_ATT_CACHE0);
    // From power 1, direction (1, 0, 0) and the attribute row above: 1 x 0.7 x 10 = 7 in x and -(6
    // x 1 x 10) = -60 in w, while the two terms with the direction's z are 0. The row keeps its
    // starting values until this first update replaces them.
    EXPECT_FLOAT_EQ(cache[0], 7.0f);
    EXPECT_EQ(cache[1], 0.0f);
    EXPECT_EQ(cache[2], 0.0f);
    EXPECT_FLOAT_EQ(cache[3], -60.0f) << "the default wind's caches";

    // The caches follow every wind setter.
    grass->getParameterTable()->dirtyMask = 0;
    grass->setWindPower(2.0f);
    EXPECT_TRUE(grass->getParameterTable()->isDirty(G::ROW_ATT_CACHE0));
    // The setter rebuilds the cache itself, with no updateWindCaches call: 2 x 0.7 x 10 = 14.
    EXPECT_FLOAT_EQ(row(*grass, G::ROW_ATT_CACHE0)[0], 14.0f);
    // With the mask cleared, a bit seen after the next call can come from that call alone.
    grass->getParameterTable()->dirtyMask = 0;
    grass->setWindPower(2.0f);
    EXPECT_EQ(grass->getParameterTable()->dirtyMask, 0u) << "an unchanged value marks nothing";

    const struct {
        float width, height, widthRow, heightRow;
    } scales[] = {{1, 1, 0, 0}, {-3, 0.5f, -1, -0.5f}, {2.5f, 0, 1.5f, -1}};
    // The rows hold the scale less 1, after a negative scale is raised to 0: 2.5 gives 1.5, 0.5
    // gives -0.5, and both 0 and -3 give -1. An unscaled blade is therefore stored as 0.
    for (const auto& s : scales) {
        grass->setScaleParameters(100, 200, s.width, s.height);
        EXPECT_EQ(row(*grass, G::ROW_WIDTH_SCALE, 1)[0], s.widthRow) << s.width;
        EXPECT_EQ(row(*grass, G::ROW_HEIGHT_SCALE, 1)[0], s.heightRow) << s.height;
    }
    EXPECT_EQ(row(*grass, G::ROW_FAR_SCALE_END, 1)[0], 200.0f);
    grass->release();
}

TEST_F(GrassShaderTest, TheWindAndTheWindBlockFillTheWindRows) {
    G* grass = makeGrass<G>({{0, 0, 0, 0, 0, 0, 0, 0}});
    ASSERT_NE(grass, nullptr);
    vxgl::grass::CWind* wind = vxgl::grass::CWind::create(&m_allocator);
    ASSERT_NE(wind, nullptr);
    wind->setAttributeX(5.0f);
    wind->setAttributeY(0.7f);
    wind->setAttributeW(0.5f);
    // Equal minimum and maximum take the gust strength out of the result: the amplitude is 1 at
    // any strength, which is the third value of the attribute row below.
    wind->setAmplitudeMin(1.0f);
    wind->setAmplitudeMax(1.0f);
    wind->setFrequencyMin(2.0f);
    wind->setFrequencyMax(2.0f);
    vxgl::CGustState gust;
    gust.setParameters({2.0f, 0.5f, 3.0f, 3.0f, 8.0f, 0.3f, 7.0f, 5.0f});
    gust.setDirection(Vector4(0.0f, 0.0f, 1.0f, 0.0f), 0.0f);
    gust.update(0.25f);
    wind->updateFromGustState(gust);
    grass->applyWind(*wind);
    EXPECT_FLOAT_EQ(row(*grass, G::ROW_WIND_POWER, 1)[0], 0.3f);
    EXPECT_EQ(row(*grass, G::ROW_WIND_DIRECTION), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(row(*grass, G::ROW_ATTRIBUTE), (std::vector<float>{5, 0.7f, 1, 0.5f}));
    EXPECT_FLOAT_EQ(row(*grass, G::ROW_PHASE, 1)[0], 0.5f);
    EXPECT_EQ(row(*grass, G::ROW_OSC_PHASE, 1)[0], row(*grass, G::ROW_PHASE, 1)[0]) << "the wind has one phase";
    // (W.x P A.y A.x, W.z P A.y A.x, A.z W.z A.x, -(A.z W.x A.x)).
    const std::vector<float> cache = row(*grass, G::ROW_ATT_CACHE0);
    EXPECT_EQ(cache[0], 0.0f);
    // The wind blows along z, so the terms with W.x vanish: 1 x 0.3 x 0.7 x 5 = 1.05 here, and 1 x
    // 1 x 5 = 5 in the next value.
    EXPECT_FLOAT_EQ(cache[1], 0.3f * 0.7f * 5.0f);
    EXPECT_FLOAT_EQ(cache[2], 5.0f);
    wind->release();

    // A block handed over reaches the rows at the next apply, once.
    G::S_WIND_BLOCK block{};
    block.attribute[0] = 3.0f;
    block.direction[0] = 1.0f;
    block.attributeYSource = 0.25f;
    block.amplitudeFactor = 2.0f;
    block.phaseSpeed = 1.0f;
    block.oscSpeed = 3.0f;
    grass->setWindBlock(block);
    // Strength 4 gives power 2. The third attribute is amplitude factor x power, 2 x 2 = 4, and
    // each phase moves by speed x power x time: 1 x 2 x 0.5 = 1 and 3 x 2 x 0.5 = 3.
    grass->updateWindBlock(4.0f, Vector4(1.0f, 0.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_TRUE(grass->isWindBlockPending());
    ASSERT_TRUE(grass->begin());
    ASSERT_TRUE(grass->setPass(0));
    grass->apply();
    EXPECT_FALSE(grass->isWindBlockPending());
    EXPECT_EQ(row(*grass, G::ROW_WIND_POWER, 1)[0], 2.0f) << "the square root of the strength";
    EXPECT_EQ(row(*grass, G::ROW_ATTRIBUTE), (std::vector<float>{3, 0.25f, 4, 0}));
    EXPECT_EQ(row(*grass, G::ROW_PHASE, 1)[0], 1.0f);
    EXPECT_EQ(row(*grass, G::ROW_OSC_PHASE, 1)[0], 3.0f);
    EXPECT_EQ(row(*grass, G::ROW_WIND_DIRECTION), (std::vector<float>{1, 0, 0, 0}));
    grass->updateWindBlock(4.0f, Vector4(1.0f, 0.0f, 0.0f, 0.0f), 2.0f);
    // The second step adds 3 x 2 x 2 = 12 to the phase of 3, and 15 is beyond two pi, so the block
    // has to bring it back into range. The check reads the block, as no apply has copied it to the
    // rows yet.
    EXPECT_LE(grass->getWindBlock().oscPhase, kTwoPi);
    grass->clearPass();
    grass->end();
    grass->release();
}

TEST_F(GrassShaderTest, AutoCameraFlagsTakeTheCurrentCameraAtApply) {
    G* grass = makeGrass<G>({{0, 0, 0, 0, 0, 0, 0, 0}});
    ASSERT_NE(grass, nullptr);
    // These differ from the values set by hand below, so a row shows which source it came from.
    m_camera.eye = Vector4(1.0f, 2.0f, 3.0f, 1.0f);
    m_camera.nearPlane = 4.0f;
    m_camera.farPlane = 900.0f;
    grass->setFarClipBegin(2500.0f);
    grass->setFarClipEnd(5000.0f);
    grass->setNearClip(10.0f);
    ASSERT_TRUE(grass->begin());
    ASSERT_TRUE(grass->setPass(0));
    grass->apply();
    EXPECT_EQ(row(*grass, G::ROW_FAR_CLIP_BEGIN, 1)[0], 2500.0f) << "flags off: the values stay";
    // With the far flag alone, begin and end of the far clip both take the one far plane, 900,
    // while near clip and eye keep their values. The flags act at the next apply, without a new
    // setPass.
    grass->setAutoCameraValues(false, true, false);
    grass->apply();
    EXPECT_EQ(row(*grass, G::ROW_FAR_CLIP_BEGIN, 1)[0], 900.0f);
    EXPECT_EQ(row(*grass, G::ROW_FAR_CLIP_END, 1)[0], 900.0f);
    EXPECT_EQ(row(*grass, G::ROW_NEAR_CLIP, 1)[0], 10.0f);
    EXPECT_EQ(row(*grass, G::ROW_EYE_POSITION), (std::vector<float>{0, 0, 0, 0}));
    // A single true switches near clip and eye position on together, through the defaults of the
    // arguments left out.
    grass->setAutoCameraValues(true);
    grass->apply();
    EXPECT_EQ(row(*grass, G::ROW_NEAR_CLIP, 1)[0], 4.0f);
    EXPECT_EQ(row(*grass, G::ROW_EYE_POSITION), (std::vector<float>{1, 2, 3, 1}));
    grass->clearPass();
    grass->end();
    grass->release();
}

TEST_F(GrassShaderTest, ExtraTexturesAndTheBoundBufferCommand) {
    G* grass = makeGrass<G>({{0, 0, 0, 0, 0, 7, 0, 0}});
    ASSERT_NE(grass, nullptr);
    vxgl::S_TEXTURE_DATA pigment{};
    vxgl::S_TEXTURE_DATA other{};
    vxgl::CDX11VertexStream* owner = m_device->createVertexStream(nullptr, 64, 0);
    ASSERT_NE(owner, nullptr);
    const int32_t references = owner->getRefCount();
    // The kinds just outside 128 and 129 test both ends of the range; a refused kind must not take
    // a reference on the owner either.
    for (uint32_t kind : {127u, 130u})
        grass->setTextureImpl(kind, &other, owner);
    EXPECT_EQ(grass->getExtraTexture(0), nullptr) << "kinds 127 and 130 change nothing";
    EXPECT_EQ(owner->getRefCount(), references);
    grass->setTextureImpl(128, &pigment, owner);
    grass->setTextureImpl(129, &other, owner);
    EXPECT_EQ(grass->getExtraTexture(0), &pigment);
    EXPECT_EQ(grass->getExtraTexture(1), &other);
    // One reference for each of the two textures, though they share an owner; setting a null
    // texture below gives each one back.
    EXPECT_EQ(owner->getRefCount(), references + 2);

    ASSERT_TRUE(grass->begin());
    ASSERT_TRUE(grass->setPass(0));
    const std::vector<std::string> lines = applyAndRecord(grass);
    int buffers = 0;
    for (const std::string& line : lines) {
        if (line.rfind("SHADER_RESOURCE_OBJECT", 0) != 0)
            continue;
        ++buffers;
        // Stage 0 in byte 2, the sixth set word (7) as the register in the top byte; no buffer bound.
        EXPECT_EQ(line, "SHADER_RESOURCE_OBJECT(0x700) 0x0 0x0");
    }
    // The count matters because the loop checks nothing when the command is absent. The command is
    // recorded even with no buffer bound, with zero operands.
    EXPECT_EQ(buffers, 1);
    grass->clearPass();
    grass->end();
    grass->setTextureImpl(128, nullptr, nullptr);
    grass->setTextureImpl(129, nullptr, nullptr);
    EXPECT_EQ(owner->getRefCount(), references);
    owner->release();
    grass->release();
}

TEST_F(GrassShaderTest, GrassComparesSixSetWordsAndPhysicallyBasedGrassEight) {
    auto* grass = makeGrass<G>({{0, 0, 0, 0, 0, 0, 0, 0}});
    auto* based = makeGrass<vxgl::CPhysicallyBasedGrassShader>({{0, 0, 0, 0, 0, 0, 0, 0}});
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(based, nullptr);
    const std::vector<uint8_t> a = setOfWords({1, 2, 3, 4, 5, 6, 7, 8});
    const std::vector<uint8_t> sixth = setOfWords({1, 2, 3, 4, 5, 0, 7, 8});
    const std::vector<uint8_t> seventh = setOfWords({1, 2, 3, 4, 5, 6, 0, 8});
    // The sixth word, at index 5, is inside the range the plain grass shader compares. The
    // seventh, at index 6, is outside it, so sets that differ only there are equal for that shader
    // and different for the physically based one.
    EXPECT_FALSE(grass->isParameterSetEqual(a.data(), sixth.data()));
    EXPECT_TRUE(grass->isParameterSetEqual(a.data(), seventh.data()));
    EXPECT_FALSE(based->isParameterSetEqual(a.data(), seventh.data()));
    EXPECT_TRUE(based->isParameterSetEqual(a.data(), a.data()));

    // A changed selection word marks the set for the next apply.
    grass->setSelection(2, 9);
    EXPECT_NE(grass->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u);
    EXPECT_EQ(requested(grass, 2), 9);
    grass->release();
    based->release();
}

} // namespace

} // namespace materialoverrides
