// Shell fur: the pass layout the "Dir" accessory chooses, the shell colours, offsets and render
// state of the fur-utility shader, the direction ring, and the legacy shell shader's material
// colours and pore transform.
#include "../accessory/AccessoryTestSupport.h"

#include "vxgl/accessory/FurAccessories.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/material/FurShaders.h"
#include "vxgl/VxglProbe.h"

#include <cmath>

namespace {

using accessorytest::block;
using M = vxgl::CShaderStateManager;
using Floats = std::vector<float>;

// Tests here build a shader with makeFur, write its own rows through its parameter table and the
// material rows through the shared block manager, then drive begin, setPass and apply as a draw
// does. Where restored state is checked, flushDeferredParameters comes first, because the flush
// puts back what the shells changed.
class FurTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        vxgl::CFurDirectionMapAccessory::registerCreator();
        vxgl::CFurEnableBlendColorAccessory::registerCreator();
    }
    void TearDown() override {
        // The threshold is static, so a value left by one test would reach the next one.
        vxgl::CFurUtilShader::setFurDepthWriteThreshold(0.0f);
        MaterialFixture::TearDown();
    }
    // A three-pass file of class T with the given accessories; null when creation fails.
    template <class T>
    T* makeFur(const std::vector<shaderfile::Accessory>& accessories, uint32_t directionKind = 129) {
        shaderfile::ShaderFileDesc desc = accessorytest::materialDesc(accessories, {}, {{directionKind, 3}});
        desc.passCount = 3;
        // One technique entry for each file pass: enough for a direction pass, a base pass and the
        // single pass that the shells share.
        desc.techniques.assign(3, {0, 0, -1, -1, -1, -1, 0});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        vxgl::CShader* shader =
            vxgl::createShader<T>(m_recorder, file, 0, nullptr, &m_allocator, false, m_manager);
        if (shader != nullptr)
            m_shaders.push_back(shader);
        // A shader of another class comes back as null, so the callers' null check covers a wrong
        // type as well as a failed load.
        return dynamic_cast<T*>(shader);
    }
    void setMaterial(uint32_t row, Floats value) { m_manager->getBlock(M::BLOCK_MATERIAL)->setVector4(row, value.data()); }
    Floats material(uint32_t row) {
        const float* v = reinterpret_cast<const float*>(m_manager->getBlock(M::BLOCK_MATERIAL)->row(row).elements());
        return Floats(v, v + 4);
    }
    static void expectNear(const Floats& got, const Floats& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
    }
};

TEST_F(FurTest, DirectionAccessoryChoosesThePassesBeforeTheShells) {
    struct Case {
        int32_t type, drawBase, prePasses, direction, base;
    };
    // Type 2 adds a direction pass and DrawBase 1 a base pass, in that order, and -1 marks an
    // absent pass. With {2, 1} the direction pass is 0, the base pass 1 and the shells follow two
    // passes; with {1, 1} the base moves up to 0.
    for (const Case& c : std::vector<Case>{{2, 1, 2, 0, 1}, {2, 0, 1, 0, -1}, {1, 1, 1, -1, 0}, {1, 0, 0, -1, -1}}) {
        auto* fur = makeFur<vxgl::CFurUtilShader>({block("Dir", {{"Type", c.type}, {"DrawBase", c.drawBase}})});
        ASSERT_NE(fur, nullptr);
        EXPECT_EQ(fur->getPrePassCount(), c.prePasses) << c.type << c.drawBase;
        EXPECT_EQ(fur->getDirectionPass(), c.direction) << c.type << c.drawBase;
        EXPECT_EQ(fur->getBasePass(), c.base) << c.type << c.drawBase;
    }
    auto* plain = makeFur<vxgl::CFurUtilShader>({});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPrePassCount(), 0);
    EXPECT_EQ(floats(plain, "vTF", 3), (Floats{0, -0.4f, 0}));
    EXPECT_EQ(integer(plain, "nLayer"), 12);
    EXPECT_EQ(makeFur<vxgl::CFurUtilShader>({block("Dir", {{"Type", 2}})}), nullptr) << "DrawBase is required";
    EXPECT_EQ(makeFur<vxgl::CFurUtilShader>({block("Dir", {{"DrawBase", 1}})}), nullptr) << "Type is required";
}

TEST_F(FurTest, PassesRunUntilTheLastShell) {
    auto* fur = makeFur<vxgl::CFurUtilShader>({block("Dir", {{"Type", 1}, {"DrawBase", 1}})});
    ASSERT_NE(fur, nullptr);
    // An upper bound for a caller's loop, not the number of draws: the layer count sits in a row
    // that can change, so setPass returning false is what ends the drawing.
    EXPECT_EQ(fur->getPassCountCommitted(), 65535u);
    ASSERT_TRUE(fur->begin());
    EXPECT_TRUE(fur->setPass(0));
    EXPECT_EQ(fur->getCurrentPass(), 0) << "the base pass";
    // The base takes pass 0, so the default twelve shells take 1 to 12. getDrawnPass keeps this
    // running number, while getCurrentPass gives the pass in the file.
    EXPECT_TRUE(fur->setPass(12));
    EXPECT_EQ(fur->getCurrentPass(), 1) << "every shell uses the file pass after the base";
    EXPECT_EQ(fur->getDrawnPass(), 12);
    EXPECT_FALSE(fur->setPass(13)) << "one base pass and twelve shells";
    fur->end();
}

TEST_F(FurTest, ShellColoursOffsetsAndBlendColour) {
    auto* fur = makeFur<vxgl::CFurUtilShader>({block("BlendColor")});
    ASSERT_NE(fur, nullptr);
    EXPECT_TRUE(fur->isBlendColorEnabled());
    vxgl::CShaderParamBlock* table = fur->getParameterTable();
    // Four layers and no base pass give t = (pass + 1) / 4, so pass 1 is at 0.5 and pass 3 at 1.
    table->setInt(vxgl::CFurUtilShader::ROW_LAYERS, 4);
    table->setFloat2(vxgl::CFurUtilShader::ROW_ROC, 0.0f, 0.0f);
    table->setFloat(vxgl::CFurUtilShader::ROW_LENGTH, 2.0f);
    // The object's colour comes first, as a draw sets it before its material's colours.
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    m_manager->setGlobalColour(half);
    // This is the colour at the root and is not multiplied; the end colour is white times the 0.5
    // multiplier. Red at t = 0.5 is therefore 0.2 x 0.5 + 0.5 x 0.5 = 0.35.
    setMaterial(M::ROW_DIFF, {0.2f, 0.4f, 0.6f, 1.0f});
    setMaterial(M::ROW_AMB, {0.1f, 0.1f, 0.1f, 1.0f});
    setMaterial(M::ROW_SPEC, {1.0f, 0.5f, 0.25f, 8.0f});

    ASSERT_TRUE(fur->begin());
    ASSERT_TRUE(fur->setPass(0));
    fur->apply();
    ASSERT_TRUE(fur->setPass(1));
    fur->apply();
    // t = 0.5; end colours halved by the colour multiplier; linear curves.
    expectNear(floats(fur, "curDif"), {0.35f, 0.45f, 0.55f, 0.5f}, "diffuse half way");
    expectNear(floats(fur, "curAmb"), {0.3f, 0.3f, 0.3f, 0.5f}, "ambient half way, w the specular curve");
    expectNear(floats(fur, "curSpc"), {0.5f, 0.25f, 0.125f, 8.0f}, "specular scaled by the curve");
    // k is -(0.25 + 0.2) x 2 = -0.9, the 2 being the length set above, which puts the offset near
    // (-0.365, -0.782). The w component carries t.
    const float k = -(1.0f * 0.25f + 0.4f * 0.5f) * 2.0f;
    expectNear(floats(fur, "vOfSc"), {k * 0.405105f, k * 0.868689f, 1.0f, 0.5f}, "offset and scale");
    ASSERT_TRUE(fur->setPass(3));
    fur->apply();
    expectNear(floats(fur, "curDif"), {0.5f, 0.5f, 0.5f, 0.0f}, "the last shell is the end colour");
    EXPECT_EQ(floats(fur, "vOfSc")[3], 1.0f);
    EXPECT_FALSE(fur->setPass(4));
    fur->flushDeferredParameters();
    fur->end();
}

TEST_F(FurTest, NoLayersWritesNoShellValues) {
    auto* fur = makeFur<vxgl::CFurUtilShader>({});
    ASSERT_NE(fur, nullptr);
    ASSERT_TRUE(fur->begin());
    ASSERT_TRUE(fur->setPass(0));
    // The count drops to 0 after setPass(0) has succeeded, since setPass refuses a shader without
    // layers; in this order apply still runs and meets the zero count.
    fur->getParameterTable()->setInt(vxgl::CFurUtilShader::ROW_LAYERS, 0);
    fur->apply();
    for (const char* row : {"curDif", "curAmb", "curSpc", "vOfSc"}) {
        const Floats values = floats(fur, row);
        for (float v : values)
            EXPECT_FALSE(std::isnan(v) || std::isinf(v)) << row;
        // All four rows stay at zero; dividing by the layer count would have left a NaN or an
        // infinity in them.
        EXPECT_EQ(values, (Floats{0, 0, 0, 0})) << row;
    }
    EXPECT_FALSE(fur->setPass(0)) << "no shells to draw";
    fur->end();
}

TEST_F(FurTest, DepthWriteThresholdAndStateRestoredAtFlush) {
    auto* fur = makeFur<vxgl::CFurUtilShader>({});
    ASSERT_NE(fur, nullptr);
    fur->getParameterTable()->setInt(vxgl::CFurUtilShader::ROW_LAYERS, 4);
    fur->getParameterTable()->setFloat2(vxgl::CFurUtilShader::ROW_ROC, 0.0f, 0.0f);
    setMaterial(M::ROW_DIFF, {1, 1, 1, 0.0f});
    vxgl::CFurUtilShader::setFurDepthWriteThreshold(0.4f);
    // Both states start at values the shells change, so the flush has something visible to
    // restore.
    m_recorder->setRenderState28(0x7F);
    m_recorder->setBlendEnable(0, false);
    const auto& cache = m_recorder->getRecordCache();

    ASSERT_TRUE(fur->begin());
    // End diffuse alpha is 0: shell alpha (1 - t) x 0 + t x 0 stays 0 below the threshold.
    setMaterial(M::ROW_DIFF, {1, 1, 1, 1.0f});
    // With material alpha 1 and end alpha 0 the shell alpha is 1 - t. Shell 0 has t = 0.25 and
    // alpha 0.75, above 0.4, so it writes depth; shell 2 has t = 0.75 and alpha 0.25, so depth
    // writes and the stencil write mask both go off.
    for (const auto& [pass, depthWrite] : std::vector<std::pair<int32_t, bool>>{{0, true}, {2, false}}) {
        ASSERT_TRUE(fur->setPass(pass));
        fur->apply();
        EXPECT_TRUE(cache.blendEnable[0]) << "shells blend";
        EXPECT_EQ(cache.depthWrite, depthWrite) << "shell " << pass;
        EXPECT_EQ(cache.stencilWriteMask, depthWrite ? 0x7Fu : 0u) << "shell " << pass;
    }
    fur->flushDeferredParameters();
    EXPECT_FALSE(cache.blendEnable[0]);
    EXPECT_TRUE(cache.depthWrite);
    EXPECT_EQ(cache.stencilWriteMask, 0x7Fu);
    fur->end();
}

TEST_F(FurTest, DirectionRingAlternatesBetweenFrames) {
    auto* fur = makeFur<vxgl::CFurUtilShader>({block("Dir", {{"Type", 2}, {"DrawBase", 0}})});
    ASSERT_NE(fur, nullptr);
    ASSERT_TRUE(fur->begin());
    EXPECT_FALSE(fur->setPass(0)) << "the direction pass needs a ring";
    fur->end();

    vxgl::CDX11Surface* second = keep(dx11test::makeTargetSurface(m_device, 16, 16));
    vxgl::S_TEXTURE_DATA views[2]{};
    vxgl::CFurDirectionRing ringObject({{m_color, &views[0]}, {second, &views[1]}});
    vxgl::CFurDirectionRing* ring = &ringObject;
    ring->addRef();
    fur->setDirectionRing(ring);
    EXPECT_EQ(ring->getRefCount(), 2);
    std::vector<vxgl::CDX11Surface*> targets;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(fur->begin());
        // The flush drops the ring, so each frame sets it again. In the first frame this repeats
        // the call before the loop, and the final count of 1 shows that the repeat keeps no extra
        // reference.
        fur->setDirectionRing(ring);
        ASSERT_TRUE(fur->setPass(0));
        targets.push_back(m_recorder->getRenderTargetSet()->colors[0]);
        fur->apply();
        EXPECT_EQ(fur->getPixelTexture(3), &views[0]) << "the direction pass reads entry 2 mod 2";
        fur->clearPass2();
        ASSERT_TRUE(fur->setPass(1));
        fur->apply();
        EXPECT_EQ(fur->getPixelTexture(3), &views[1]) << "shells read entry 1";
        fur->flushDeferredParameters();
        fur->end();
    }
    EXPECT_EQ(targets, (std::vector<vxgl::CDX11Surface*>{second, m_color, second}));
    EXPECT_EQ(ring->getRefCount(), 1) << "the flush lets the ring go";
    EXPECT_EQ(fur->getCurrentRingTexture(), nullptr) << "no ring";

    // A file that gives the slot to usage kind 65 alone: the direction texture goes there too.
    auto* shared = makeFur<vxgl::CFurUtilShader>({block("Dir", {{"Type", 2}, {"DrawBase", 0}})}, 65);
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(shared->begin());
    shared->setDirectionRing(ring);
    ASSERT_TRUE(shared->setPass(0));
    // Built from the current entry, so the check holds whichever of the two the ring has reached
    // after the three frames above.
    EXPECT_EQ(VxglProbe::nextRingTexture(*shared),
              shared->getCurrentRingTexture() == &views[0] ? &views[1] : &views[0]) << "the other entry";
    shared->clearPass2();
    ASSERT_TRUE(shared->setPass(1));
    shared->apply();
    EXPECT_EQ(shared->getPixelTexture(3), &views[1]) << "shells read entry 1 through kind 65's slot";
    shared->flushDeferredParameters();
    shared->end();
    ring->release();
}

class LegacyFurTest : public FurTest {};

TEST_F(LegacyFurTest, ShellFractionAndPassLimit) {
    auto* fur = makeFur<vxgl::CLegacyFurShader>({});
    ASSERT_NE(fur, nullptr);
    EXPECT_EQ(fur->getPassCountCommitted(), 65535u);
    ASSERT_TRUE(fur->begin());
    ASSERT_TRUE(fur->setPass(6));
    // Here t starts as pass / layers, 6 / 12 = 0.5, and the default curve raises it to the power
    // 0.6; ROW_EQUAL leaves the plain 0.5. The fraction is worked out on request, so a table
    // change shows without another apply.
    EXPECT_NEAR(fur->shellFraction(), std::pow(0.5f, 0.6f), 1e-6f);
    EXPECT_NEAR(fur->shellFraction(), 0.65975f, 1e-4f);
    fur->getParameterTable()->setInt(vxgl::CLegacyFurShader::ROW_EQUAL, 1);
    EXPECT_EQ(fur->shellFraction(), 0.5f);
    EXPECT_TRUE(fur->setPass(12));
    EXPECT_EQ(fur->getCurrentPass(), 1);
    EXPECT_FALSE(fur->setPass(13));
    fur->getParameterTable()->setInt(vxgl::CLegacyFurShader::ROW_LAYERS, 0);
    EXPECT_EQ(fur->shellFraction(), 0.0f) << "no layers: no fraction";
    EXPECT_FALSE(fur->setPass(1));
    fur->end();
}

TEST_F(LegacyFurTest, ShellsTintTheMaterialAndTheFlushRestoresIt) {
    auto* fur = makeFur<vxgl::CLegacyFurShader>({});
    ASSERT_NE(fur, nullptr);
    vxgl::CShaderParamBlock* table = fur->getParameterTable();
    table->setFloat2(vxgl::CLegacyFurShader::ROW_ROC, 0.44f, 0.0f);
    table->setFloat(vxgl::CLegacyFurShader::ROW_LENGTH, 3.0f);
    setMaterial(M::ROW_DIFF, {0.3f, 0.3f, 0.3f, 1});
    setMaterial(M::ROW_AMB, {0.2f, 0.2f, 0.2f, 1});
    setMaterial(M::ROW_SPEC, {1, 1, 1, 16});

    ASSERT_TRUE(fur->begin());
    ASSERT_TRUE(fur->setPass(0));
    fur->apply();
    ASSERT_TRUE(fur->setPass(12));
    fur->apply();
    // Pass 12 of 12 gives a fraction of 1, and 1 to any power is 1, so the 0.44 in ROW_ROC does
    // not affect these values. The end colour replaces the 0.3 in the material block itself, and
    // the specular is scaled by 1 - 1 = 0.
    EXPECT_EQ(material(M::ROW_DIFF), (Floats{1, 1, 1, 1})) << "the last shell is the end colour";
    EXPECT_EQ(material(M::ROW_SPEC), (Floats{0, 0, 0, 16})) << "no specular at the tip";
    EXPECT_EQ(floats(fur, "vFur", 2), (Floats{3.0f, 1.0f}));
    fur->flushDeferredParameters();
    // The shells overwrite the shared material rows, so a later draw with this material depends on
    // the flush writing back the values from before the first shell.
    EXPECT_EQ(material(M::ROW_DIFF), (Floats{0.3f, 0.3f, 0.3f, 1}));
    EXPECT_EQ(material(M::ROW_AMB), (Floats{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(material(M::ROW_SPEC), (Floats{1, 1, 1, 16})) << "the specular does not shrink across draws";
    fur->end();
}

TEST_F(LegacyFurTest, PoreTransformFromScaleRotationAndTranslation) {
    auto* fur = makeFur<vxgl::CLegacyFurShader>({});
    ASSERT_NE(fur, nullptr);
    // Six floats form two rows of three, with the translation in the third column. They are the
    // identity until an apply builds them from the pore rows.
    EXPECT_EQ(Floats(fur->getPoreTransform(), fur->getPoreTransform() + 6), (Floats{1, 0, 0, 0, 1, 0}));
    vxgl::CShaderParamBlock* table = fur->getParameterTable();
    table->setFloat3(vxgl::CLegacyFurShader::ROW_PORE_SR, 2, 1, 90);
    table->setFloat2(vxgl::CLegacyFurShader::ROW_PORE_T, 0.5f, 0);
    ASSERT_TRUE(fur->begin());
    ASSERT_TRUE(fur->setPass(0));
    fur->apply();
    // The rotation acts first and the scale second, so the whole first row is doubled: (x, y) goes
    // to (-2y + 0.5, x), and (0, 1) to (-1.5, 0). The other order would put the 2 in the second
    // row. A tolerance is needed because the cosine of 90 degrees does not come out as exactly 0
    // in floats.
    expectNear(Floats(fur->getPoreTransform(), fur->getPoreTransform() + 6), {0, -2, 0.5f, 1, 0, 0}, "rotated 90");
    fur->end();
}

} // namespace
