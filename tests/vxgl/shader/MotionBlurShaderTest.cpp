// The motion-blur shader: its rows bound over its own storage, the sample count, the blend set-up
// around its passes and the blur texture at pixel slot 0.
#include "ShaderTestSupport.h"
#include "vxgl/VxglProbe.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/shader/MotionBlurShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Names = std::vector<std::string>;

// Takes the test's own reference on construction, so a count of 1 after the shader's release means
// that the shader gave its reference back.
class BlurTexture final : public vxgl::CResource {
public:
    BlurTexture() { addRef(); }
};

class MotionBlurShaderTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0, {"mPrevW2P"}));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 8;
        // Both sets are eight bytes long and differ just in the first byte. Read as a
        // little-endian integer it is the sample count, so the shader starts with 4 from the first
        // set.
        desc.parameterSets.push_back({4, 0, 0, 0, 7, 0, 0, 0});
        desc.parameterSets.push_back({2, 0, 0, 0, 7, 0, 0, 0});
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        m_shader = static_cast<vxgl::CMotionBlurShader*>(vxgl::createShader<vxgl::CMotionBlurShader>(
            m_recorder, file, 0, nullptr, &m_allocator, true, m_manager));
        ASSERT_NE(m_shader, nullptr);
    }
    // The shader may be null here, either because SetUp failed or because a test released it
    // early. It goes before the manager it was created with.
    void TearDown() override {
        if (m_shader != nullptr)
            m_shader->release();
        m_manager->release();
        RecorderFixture::TearDown();
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_recorder->getCursor()); }

    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::CMotionBlurShader* m_shader = nullptr;
};

} // namespace

TEST_F(MotionBlurShaderTest, RowsSampleCountAndParameterSetEquality) {
    EXPECT_EQ(m_shader->getFlags() & vxgl::CShader::FLAG_CLASS_OPTION, 0u);
    const vxgl::CShaderParamBlock* table = m_shader->getParameterTable();
    ASSERT_NE(table, nullptr);
    // 384 * 16 bytes = 6144, the full size before any matrices are set.
    EXPECT_EQ(VxglProbe::sizeWord(table->row(0)), 6144u) << "384 float4 of previous bone matrices";
    EXPECT_TRUE(table->row(3).hasStorage());
    EXPECT_EQ(m_shader->getSampleCount(), 4);
    struct Case {
        int32_t set;
        int32_t stored;
    };
    // Counts are clamped to 1 through 8. Starting from 4 the stored value runs 1, 8, 5, so each
    // call is a real change and has to raise the edited flag, which is cleared before each one.
    for (const Case& c : {Case{0, 1}, Case{12, 8}, Case{5, 5}}) {
        m_shader->setFlags(m_shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
        m_shader->setSampleCount(c.set);
        int32_t live;
        std::memcpy(&live, m_shader->getLiveParameterSet(), 4);
        EXPECT_EQ(live, c.stored) << "set " << c.set;
        EXPECT_NE(m_shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u);
    }
    m_shader->setFlags(m_shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    // Depends on the loop above ending with 5: storing an equal count must leave the flag clear.
    m_shader->setSampleCount(5);
    EXPECT_EQ(m_shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u) << "the same count again";

    const uint8_t a[8] = {4, 0, 0, 0, 7, 0, 0, 0};
    const uint8_t b[8] = {2, 0, 0, 0, 7, 0, 0, 0};
    // These are the same bytes as the file's two sets, so a count of 4 against 2 is enough to make
    // sets unequal.
    EXPECT_FALSE(m_shader->isParameterSetEqual(a, b)) << "sets differing only in the sample count";
    EXPECT_TRUE(m_shader->isParameterSetEqual(a, a));

    float bones[12] = {};
    m_shader->setPreviousBoneMatrices(bones, 4);
    // Setting four matrices shrinks the row from 6144 to 4 * 48 = 192 bytes and marks it dirty.
    EXPECT_EQ(VxglProbe::sizeWord(table->row(0)), 4u * 48u);
    EXPECT_TRUE(table->isDirty(0));
}

TEST_F(MotionBlurShaderTest, BlendSetUpIsRestoredAndTheBlurTextureBindsAtSlotZero) {
    // Puts the recorder in the very state the shader asks for, so that both the set-up and the
    // restore find nothing to change.
    m_recorder->setBlendEnable(0, true);
    m_recorder->setBlendMode(vxgl::CMotionBlurShader::kBlendWord);
    const uint32_t* from = cursor();
    // Besides returning the count, this call lets go of bound pixel textures and sets the blend
    // state. flushDeferredParameters puts the earlier blend state back, so the two calls belong
    // together as a pair around the passes.
    EXPECT_EQ(m_shader->getPassCountCommitted(), 1u);
    m_shader->flushDeferredParameters();
    EXPECT_EQ(shadertest::commandNames(wordsSince(from)), Names{}) << "already set: nothing recorded either way";

    // Pixel slots still bound are let go first; the blend already set adds nothing.
    int placeholder[2] = {};
    // The views are merely the addresses of two local ints, there to give the slots distinct
    // non-null pointers.
    vxgl::S_TEXTURE_DATA bound{};
    bound.linearView = reinterpret_cast<platform::gpu::View*>(&placeholder[0]);
    m_recorder->setTexture(4, 3, &bound);
    bound.linearView = reinterpret_cast<platform::gpu::View*>(&placeholder[1]);
    m_recorder->setTexture(4, 15, &bound);
    // Taken after the two bindings, so their own commands are not counted. What remains is one
    // command for each of slots 3 and 15; the empty slots add none.
    from = cursor();
    m_shader->getPassCountCommitted();
    m_shader->flushDeferredParameters();
    EXPECT_EQ(shadertest::commandNames(wordsSince(from)), (Names{"SHADER_RESOURCE", "SHADER_RESOURCE"}));
    EXPECT_EQ(m_recorder->getRecordCache().views[4][3], nullptr);
    EXPECT_EQ(m_recorder->getRecordCache().views[4][15], nullptr);

    // Now both blend settings differ from the shader's, so enable and mode are each recorded
    // twice, once on the way in and once on the way back.
    m_recorder->setBlendEnable(0, false);
    m_recorder->setBlendMode(0x00110000);
    from = cursor();
    m_shader->getPassCountCommitted();
    EXPECT_TRUE(m_recorder->getRecordCache().blendEnable[0]);
    // Looking at entry 7 shows that the blend word is set beyond target 0.
    EXPECT_EQ(m_recorder->getRecordCache().blendWords[7], vxgl::CMotionBlurShader::kBlendWord);
    m_shader->flushDeferredParameters();
    EXPECT_EQ(shadertest::commandNames(wordsSince(from)),
              (Names{"BLEND_ENABLE", "BLEND_MODE", "BLEND_ENABLE", "BLEND_MODE"}));
    EXPECT_FALSE(m_recorder->getRecordCache().blendEnable[0]);
    EXPECT_EQ(m_recorder->getRecordCache().blendWords[0], 0x00110000u);

    auto* texture = new BlurTexture;
    vxgl::S_TEXTURE_DATA record{};
    record.samplerKey = 0x30FFFF;
    m_shader->setBlurTexture(texture, &record);
    // The key is rewritten in the caller's own record. The kept bits 4-9 give 0x3F0, the first two
    // filter codes add 0x400 and 0x1000, which makes 0x17F0, and the upper 0x30 stays as it was.
    EXPECT_EQ(record.samplerKey, 0x3017F0u) << "address codes 0, bits 4-9 kept, filter codes 1, 1, 0";
    EXPECT_EQ(texture->getRefCount(), 2);
    ASSERT_TRUE(m_shader->begin());
    // Read after begin, so just the commands of apply are counted.
    from = cursor();
    m_shader->apply();
    const Names names = shadertest::commandNames(wordsSince(from));
    EXPECT_EQ(std::count(names.begin(), names.end(), "SHADER_RESOURCE"), 1) << "the blur texture, pixel slot 0";
    m_shader->end();
    m_shader->release();
    // Keeps TearDown from releasing the shader a second time; the early release is needed to see
    // the texture's count fall back to 1.
    m_shader = nullptr;
    EXPECT_EQ(texture->getRefCount(), 1);
    delete texture;
}
