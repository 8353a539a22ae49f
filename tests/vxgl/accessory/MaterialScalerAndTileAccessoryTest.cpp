// The material scaler, colour controller, precomputed pixel light and glossiness fader, the
// parallax map accessories and the tile light list with its extra attribute layout.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/GlossinessFaderAccessory.h"
#include "vxgl/accessory/MaterialScalerAccessories.h"
#include "vxgl/accessory/ParallaxMapAccessories.h"
#include "vxgl/accessory/TileLightListAccessory.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"

#include <new>

namespace {

using accessorytest::block;
using Floats = std::vector<float>;

// Fixture shared by the tests of this file. It pushes a target set only for a test that asks for a
// viewport, and undoes that push and the global glossiness parameter afterwards.
class SmallAccessoryTest : public accessorytest::MaterialFixture {
protected:
    // The target set is popped and the global parameter cleared before the base fixture goes down.
    // The global parameter outlives a single test, so without the reset the next test's shaders
    // would still follow it.
    void TearDown() override {
        if (m_pushed)
            m_recorder->popRenderTargets();
        vxgl::setGlossinessFaderParameter(nullptr);
        MaterialFixture::TearDown();
    }
    // A target set whose viewport the tile light list reads.
    void viewport(int32_t width) {
        // Pushed once per test: a second call only changes the viewport, so a loop over widths
        // still needs a single pop.
        if (!m_pushed)
            m_pushed = m_recorder->pushColorTargets(&m_color, 1, true, 0, 0);
        ASSERT_TRUE(m_pushed);
        m_recorder->setViewport(vxgl::S_VIEWPORT{width, 720, 0, 0, 0.0f, 1.0f});
    }
    // Set only by a successful push, so that TearDown pops exactly when there is something to pop.
    bool m_pushed = false;
    // One complete draw. The ASSERT returns from this helper only, so after a failed begin the
    // calling test runs on and reports its own checks too.
    void draw(vxgl::CShader* shader) {
        ASSERT_TRUE(shader->begin());
        shader->apply();
        shader->end();
    }
};

TEST_F(SmallAccessoryTest, GlossinessFadeRangeIsClampedAndPacked) {
    struct Case {
        float start, end, strength;
        Floats stored;
        Floats packed;
    };
    // The packed vector is 1 / (end - start), -start / (end - start), strength, 0. For 10 to 30
    // that is 1 / 20 = 0.05 and -10 / 20 = -0.5, with the strength cut from 1.5 to 1. A negative
    // start becomes 0, an end below the start is raised to it, so (4, 2) is stored as (4, 4), and
    // such an empty range packs a scale of 0 instead of dividing by zero.
    const std::vector<Case> cases = {
        {10, 30, 1.5f, {10, 30, 1}, {0.05f, -0.5f, 1, 0}},
        {-5, -10, 0.3f, {0, 0, 0.3f}, {0, -0.0f, 0.3f, 0}},
        {0, 0, 1, {0, 0, 1}, {0, -0.0f, 1, 0}},
        {4, 2, -1, {4, 4, 0}, {0, -0.0f, 0, 0}},
    };
    vxgl::CGlossinessFaderParameter* p = vxgl::CGlossinessFaderParameter::create(&m_allocator);
    ASSERT_NE(p, nullptr);
    // A new parameter already packs like an empty range at full strength. The sign of the zero
    // does not matter here, because -0.0f compares equal to 0.
    EXPECT_EQ(Floats(p->getPackedValue(), p->getPackedValue() + 4), (Floats{0, -0.0f, 1, 0}));
    for (const Case& c : cases) {
        p->setFade(c.start, c.end, c.strength);
        EXPECT_EQ((Floats{p->getFadeStart(), p->getFadeEnd(), p->getStrength()}), c.stored) << c.start;
        const Floats packed(p->getPackedValue(), p->getPackedValue() + 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(packed[i], c.packed[i], 1e-7f) << c.start << " [" << i << "]";
    }
    // A result of 0 shows that the test held the only reference and that setFade took none.
    EXPECT_EQ(p->release(), 0u);
}

TEST_F(SmallAccessoryTest, GlossinessFollowsTheGlobalParameterUnlessItHasItsOwn) {
    vxgl::CShader* shader = make({block("GlossinessFader")}, {"vGfPrm"});
    ASSERT_NE(shader, nullptr);
    // Drawing with no global and no own parameter must work and leave the row at its start value
    // of zeros.
    draw(shader);
    EXPECT_EQ(floats(shader, "vGfPrm"), (Floats{0, 0, 0, 0})) << "no parameter anywhere: nothing written";

    vxgl::CGlossinessFaderParameter* global = vxgl::CGlossinessFaderParameter::create(&m_allocator);
    ASSERT_NE(global, nullptr);
    vxgl::setGlossinessFaderParameter(global);
    global->setFade(10, 30, 1);
    draw(shader);
    EXPECT_EQ(floats(shader, "vGfPrm"), (Floats{0.05f, -0.5f, 1, 0}));
    // 1 / (4 - 0) gives 0.25. The shader was not touched since the last draw, so the new value can
    // only come from reading the global parameter again at draw time.
    global->setFade(0, 4, 0.5f);
    draw(shader);
    EXPECT_EQ(floats(shader, "vGfPrm"), (Floats{0.25f, -0.0f, 0.5f, 0})) << "a later global change is followed";

    vxgl::CGlossinessFaderParameter* own = vxgl::CGlossinessFaderParameter::create(&m_allocator);
    own->setFade(1, 3, 1);
    // The shader takes its own reference, hence the count of 2. That is why the test can release
    // its reference at once and still use the pointer further down.
    EXPECT_TRUE(vxgl::setShaderGlossinessFaderParameter(shader, own));
    EXPECT_EQ(vxgl::getShaderGlossinessFaderParameter(shader), own);
    EXPECT_EQ(own->getRefCount(), 2);
    own->release();
    draw(shader);
    // The range 1 to 3 packs as 1 / 2 = 0.5 and -1 / 2 = -0.5. The global parameter is still
    // installed, so this also shows that the shader's own one takes precedence.
    EXPECT_EQ(floats(shader, "vGfPrm"), (Floats{0.5f, -0.5f, 1, 0}));
    // The change marks are cleared first, so a mark found after the draw could only come from that
    // draw.
    clean(shader);
    draw(shader);
    EXPECT_FALSE(dirty(shader, "vGfPrm")) << "an unchanged value is not written again";

    // A shader without the fader accessory refuses the parameter and reports none, rather than
    // falling back to the global one.
    vxgl::CShader* plain = make({block("MaterialScaler")});
    EXPECT_FALSE(vxgl::setShaderGlossinessFaderParameter(plain, own));
    EXPECT_EQ(vxgl::getShaderGlossinessFaderParameter(plain), nullptr);
    // This gives up the reference from create; TearDown empties the global slot afterwards.
    global->release();
}

// Scales start at one and the ccrACol row at zero, so a material that sets nothing keeps its
// colours.
TEST_F(SmallAccessoryTest, ScalerAndControllerStartAsNoChange) {
    vxgl::CShader* shader = make({block("MaterialScaler"), block("ColorController")});
    ASSERT_NE(shader, nullptr);
    for (const char* name : {"vDifScl", "vSpcScl", "vAmbScl"})
        EXPECT_EQ(floats(shader, name), (Floats{1, 1, 1, 1})) << name;
    EXPECT_EQ(floats(shader, "ccrACol", 3), (Floats{0, 0, 0}));
    EXPECT_EQ(floats(shader, "ccrMCol", 3), (Floats{1, 1, 1}));
    // Accessory rows follow the order of the blocks in the description: the controller's first row
    // comes directly after the scaler's last one.
    EXPECT_EQ(rowOf(shader, "ccrACol"), rowOf(shader, "vAmbScl") + 1);
}

TEST_F(SmallAccessoryTest, PrecomputedLightTexturesFillTheirEntries) {
    // Each pair is a texture kind and the register entry it goes to: kind 22 to entry 3, kind 23
    // to entry 4.
    vxgl::CShader* shader = make(accessorytest::materialDesc({block("PrecomputedPixelLight")}, {}, {{22, 3}, {23, 4}}));
    ASSERT_NE(shader, nullptr);
    auto* light = accessory<vxgl::CPrecomputedPixelLightAccessory>(shader, "PrecomputedPixelLight");
    ASSERT_NE(light, nullptr);
    // Equal row counts with an accessory-free shader show that this accessory works through
    // textures only and adds no parameter row.
    EXPECT_EQ(shader->getParameterTable()->rowCount, make(std::vector<shaderfile::Accessory>{})->getParameterTable()->rowCount);
    vxgl::S_TEXTURE_DATA first{};
    vxgl::S_TEXTURE_DATA other{};
    vxgl::CResource owner;
    // The owner is handed over together with the texture data and gains one reference, which keeps
    // it alive for as long as the accessory holds the texture.
    light->setTexture(22, &first, &owner, shader);
    // Kind 24 belongs to neither declared entry. Had it been taken for one of them, the checks
    // after apply would find this texture there.
    light->setTexture(24, &other, nullptr, shader);
    EXPECT_EQ(owner.getRefCount(), 1);
    const int32_t second = shader->getRegisterEntry(23);
    // The entry is filled beforehand, so a null after apply proves that it was actively cleared
    // and not merely left empty.
    shader->setPixelTextureEntry(uint32_t(second), &other);
    ASSERT_TRUE(shader->begin());
    shader->apply();
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(22))), &first);
    EXPECT_EQ(shader->getPixelTexture(uint32_t(second)), nullptr) << "no kind-23 texture clears its entry";
    shader->end();
    // Replacing the texture with null gives the reference back. The owner is a local object, so
    // the accessory must let go of it before the test returns.
    light->setLightTexture(0, nullptr, nullptr);
    EXPECT_EQ(owner.getRefCount(), 0);
}

TEST_F(SmallAccessoryTest, ParallaxRowsAndRequiredOptions) {
    // TexCoord is given although it is 0: a missing option is not the same as a zero one, as the
    // two failing materials at the end show.
    const accessorytest::Options options = {{"Mirror", 1}, {"TexCoord", 0}};
    vxgl::CShader* shader = make({block("ParallaxMap", options)});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(floats(shader, "vPlx", 2), (Floats{0.02f, 0.04f}));
    EXPECT_EQ(integer(shader, "nPlxExtraSampleNum"), 0);
    EXPECT_EQ(accessory<vxgl::CParallaxMapAccessory>(shader, "ParallaxMap")->getMirror(), 1);
    // Leaving out either option makes creation fail as a whole, so the result is null and not a
    // shader without the accessory.
    EXPECT_EQ(make({block("ParallaxMap", {{"Mirror", 1}})}), nullptr);
    EXPECT_EQ(make({block("ParallaxMap", {{"TexCoord", 1}})}), nullptr);
}

TEST_F(SmallAccessoryTest, ParallaxBlendFillsTheEntriesUpToTheNormalMapEntry) {
    // The creator is registered before make has to resolve a block of this name.
    vxgl::CParallaxMapBlendAccessory::registerCreator();
    const accessorytest::Options options = {{"Mirror", 0}, {"TexCoord", 0}};
    vxgl::CShader* shader = make(accessorytest::materialDesc({block("ParallaxMapBlend", options)}, {}, {{3, 2}, {3, 3}}));
    ASSERT_NE(shader, nullptr);
    const int32_t weights = rowOf(shader, "fBW");
    ASSERT_GE(weights, 0);
    // The weights are one array parameter of 16 elements with four floats each, which makes the 64
    // floats read here.
    EXPECT_EQ(floats(shader, "fBW", 64), Floats(64, 0.0f));
    EXPECT_EQ(shader->getParameterTable()->row(uint32_t(weights)).elementCount, 16u);
    // Kind 3 is declared at entries 2 and 3, and the lookup gives the later one. The accessory
    // fills entries up to this one, so the rest of the test depends on it being 3.
    ASSERT_EQ(shader->getRegisterEntry(3), 3);

    // Entries 2 and 3 start with a marker to see what is written.
    vxgl::S_TEXTURE_DATA marker{};
    shader->setPixelTextureEntry(2, &marker);
    shader->setPixelTextureEntry(3, &marker);
    accessory<vxgl::CParallaxMapBlendAccessory>(shader, "ParallaxMapBlend")->apply(shader);
    EXPECT_EQ(shader->getPixelTexture(2), nullptr) << "the material has no normal maps";
    EXPECT_EQ(shader->getPixelTexture(3), nullptr);

    // Each normal-map slot passes on the material's texture at the slot's index, whatever usage
    // code the material's entry carries.
    alignas(16) uint8_t memory[sizeof(vxgl::CDX11TexContext) + 4 * sizeof(void*)];
    // The set is built in a local buffer with room behind the object for its four entry pointers.
    auto* textures = new (memory) vxgl::CDX11TexContext(nullptr, nullptr, 4);
    // The test keeps a reference of its own, so the one the shader drops later is never the last
    // and does not end the life of an object in a local buffer.
    textures->addRef();
    vxgl::S_TEXTURE_DATA maps[4] = {};
    for (int i = 0; i < 4; ++i)
        textures->getEntries()[i] = &maps[i];
    vxgl::S_MATERIAL_TEXTURE_LIST list{};
    list.primaryCount = 4;
    list.totalCount = 4;
    list.specialIndex = -1;
    // The indices run backwards so that slot and texture number differ: slot 2 names texture 1 and
    // slot 3 names texture 0. Passing on the slot number itself would therefore be noticed.
    for (uint16_t i = 0; i < 4; ++i)
        list.entries[i].textureIndex = uint16_t(3 - i);
    ASSERT_TRUE(shader->setTextureList(list, textures, 0));
    accessory<vxgl::CParallaxMapBlendAccessory>(shader, "ParallaxMapBlend")->apply(shader);
    EXPECT_EQ(shader->getPixelTexture(2), &maps[1]) << "slot 2's texture before the kind-3 entry";
    EXPECT_EQ(shader->getPixelTexture(3), &maps[0]) << "slot 3's texture into the kind-3 entry";
    // With three textures the valid slots are 0 to 2. Entry 3 must then be cleared, or it would
    // keep maps[0] from the apply before.
    list.totalCount = 3;
    ASSERT_TRUE(shader->setTextureList(list, textures, 0));
    accessory<vxgl::CParallaxMapBlendAccessory>(shader, "ParallaxMapBlend")->apply(shader);
    EXPECT_EQ(shader->getPixelTexture(3), nullptr) << "slot 3 lies outside a material of three textures";
    // The shader lets the texture set go before the set leaves the stack.
    ASSERT_TRUE(shader->setTextureList(list, nullptr, 0));
    // An object made by placement new has its destructor called by hand; its memory belongs to the
    // local array.
    textures->~CDX11TexContext();

    // A kind-3 entry at 0 has no entry before it: nothing is written.
    vxgl::CShader* first = make(accessorytest::materialDesc({block("ParallaxMapBlend", options)}, {}, {{3, 0}}));
    ASSERT_NE(first, nullptr);
    first->setPixelTextureEntry(0, &marker);
    accessory<vxgl::CParallaxMapBlendAccessory>(first, "ParallaxMapBlend")->apply(first);
    EXPECT_EQ(first->getPixelTexture(0), &marker);
    // The write must not be diverted to the sink slot either.
    EXPECT_EQ(first->getPixelTexture(vxgl::CShader::kSinkSlot), nullptr);
}

TEST(TileLightLayoutTest, ExtraVectorIndicesPerCurveCode) {
    struct Case {
        int32_t curve;
        bool occlusion;
        int32_t curveIndex, occlusionIndex, secondIndex, count;
    };
    // Extra vectors are numbered without gaps in a fixed order: curve, occlusion, second curve. An
    // index of -1 means the vector is absent, and the count is the number of present ones. Code
    // 0x88 with occlusion has all three at 0, 1 and 2; without occlusion the second curve moves
    // down to 1. Code 3 has only the second curve, which follows occlusion at 1 or stands alone at
    // 0.
    const std::vector<Case> cases = {
        {0, false, 0, -1, -1, 1},   {0, true, 0, 1, -1, 2},   {3, true, -1, 0, 1, 2}, {3, false, -1, -1, 0, 1},
        {0x88, false, 0, -1, 1, 2}, {0x88, true, 0, 1, 2, 3}, {1, false, -1, -1, -1, 0}, {8, false, -1, -1, -1, 0},
        {0x80, true, 0, 1, -1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vxgl::tileLightCurveVectorIndex(c.curve), c.curveIndex) << c.curve;
        EXPECT_EQ(vxgl::tileLightOcclusionVectorIndex(c.curve, c.occlusion), c.occlusionIndex) << c.curve;
        EXPECT_EQ(vxgl::tileLightSecondCurveVectorIndex(c.curve, c.occlusion), c.secondIndex) << c.curve;
        EXPECT_EQ(vxgl::tileLightExtraVectorCount(c.curve, c.occlusion), c.count) << c.curve;
    }
}

TEST_F(SmallAccessoryTest, TileLightListCountsTilesAndBindsItsSlots) {
    vxgl::CTileLightListAccessory::registerCreator();
    // TileSize stays last and IndicesSlot first, because the failing cases further down change or
    // drop an option by its position.
    const accessorytest::Options base = {{"IndicesSlot", 1}, {"PositionsSlot", 2}, {"AttributesSlot", 3},
                                         {"TileSize", 16}};
    vxgl::CShader* shader = make(accessorytest::materialDesc({block("TileLightList", base)}, {"nTileNumX"}));
    ASSERT_NE(shader, nullptr);
    auto* tiles = accessory<vxgl::CTileLightListAccessory>(shader, "TileLightList");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getSlot(vxgl::CTileLightListAccessory::EX_ATTRIBUTES), -1) << "curve 1 has no extra vector";
    // The tile count is rounded up so that a partly covered tile still counts: 1280 / 16 is
    // exactly 80, 1281 needs an 81st tile, and a target of 15 pixels still has one.
    for (const auto& [width, expected] : std::vector<std::pair<int32_t, int32_t>>{{1280, 80}, {1281, 81}, {15, 1}}) {
        viewport(width);
        // The cursor is taken after the viewport is set, so that only the words of this begin and
        // end are examined.
        const uint32_t* from = m_recorder->getCursor();
        ASSERT_TRUE(shader->begin());
        shader->end();
        EXPECT_EQ(integer(shader, "nTileNumX"), expected) << width;
        std::vector<uint32_t> slots;
        for (uint32_t w : wordsSince(from)) {
            // The low 16 bits of the word are compared with the command code, and the top 8 bits
            // give the slot it addresses.
            if ((w & 0xFFFF) == vxgl::DLCMD_SHADER_RESOURCE_OBJECT)
                slots.push_back(w >> 24);
        }
        EXPECT_EQ(slots, (std::vector<uint32_t>{1, 2, 3, 1, 2, 3})) << "bound at begin, unbound at end";
    }

    // Extra slots are read only when the lights carry extra vectors, and are then required.
    accessorytest::Options curved = base;
    // Code 0 has one extra vector even without occlusion, as the layout test shows, so the slot
    // for it becomes mandatory.
    curved.push_back({"AttCurv", 0});
    EXPECT_EQ(make({block("TileLightList", curved)}), nullptr) << "curve 0 needs ExAttributesSlot";
    curved.push_back({"ExAttributesSlot", 5});
    curved.push_back({"SptAttributesSlot", 6});
    vxgl::CShader* extra = make({block("TileLightList", curved)});
    ASSERT_NE(extra, nullptr);
    auto* extraTiles = accessory<vxgl::CTileLightListAccessory>(extra, "TileLightList");
    EXPECT_EQ(extraTiles->getSlot(vxgl::CTileLightListAccessory::EX_ATTRIBUTES), 5);
    EXPECT_EQ(extraTiles->getSlot(vxgl::CTileLightListAccessory::SPOT_ATTRIBUTES), 6);
    // This slot was not among the options and the shader was still made, so unlike
    // ExAttributesSlot it may be left out and then reads as -1.
    EXPECT_EQ(extraTiles->getSlot(vxgl::CTileLightListAccessory::SPOT_EX_ATTRIBUTES), -1);

    // The width is divided by the tile size, so zero and negative sizes are rejected when the
    // shader is made, not at the first draw.
    for (int32_t size : {0, -16}) {
        accessorytest::Options bad = base;
        bad.back().second = size;
        EXPECT_EQ(make({block("TileLightList", bad)}), nullptr) << "tile size " << size;
    }
    accessorytest::Options missing(base.begin() + 1, base.end());
    EXPECT_EQ(make({block("TileLightList", missing)}), nullptr) << "IndicesSlot is required";
}

TEST_F(SmallAccessoryTest, TileLightTextureOnlyWithAKind32Entry) {
    vxgl::CTileLightListAccessory::registerCreator();
    const accessorytest::Options base = {{"IndicesSlot", 1}, {"PositionsSlot", 2}, {"AttributesSlot", 3},
                                         {"TileSize", 16}};
    vxgl::CShader* with = make(accessorytest::materialDesc({block("TileLightList", base)}, {}, {{32, 5}}));
    vxgl::CShader* without = make({block("TileLightList", base)});
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    vxgl::S_TEXTURE_DATA lists{};
    // Both shaders get the same calls, so the declared kind-32 entry is the only difference
    // between them.
    for (vxgl::CShader* shader : {with, without}) {
        accessory<vxgl::CTileLightListAccessory>(shader, "TileLightList")->setTexture(32, &lists, nullptr, shader);
        accessory<vxgl::CTileLightListAccessory>(shader, "TileLightList")->apply(shader);
    }
    EXPECT_EQ(with->getPixelTexture(5), &lists);
    // Without an entry the texture is dropped and must not end up in the sink slot.
    EXPECT_EQ(without->getPixelTexture(vxgl::CShader::kSinkSlot), nullptr);
}

} // namespace
