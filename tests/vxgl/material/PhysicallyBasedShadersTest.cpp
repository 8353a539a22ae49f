// The physically based family on a graphics device: the shared parameter block and its rows, the
// texture arrays the ambient maps come from, the ambient maps and weights of the standard shader,
// its parameter-set words, and the deferred shading shader's inputs and matrices.
#include "../shader/ShaderDeviceFixture.h"
#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Deferred = vxgl::CPhysicallyBasedDeferredShadingShader;
using Standard = vxgl::CPhysicallyBasedStandardShader;

// Builds shaders of the physically based family from shader files written in memory and checks
// their constant rows, texture bindings, chosen parameter sets and reference counts. The base
// fixture makes the device and the state manager and calls placeCamera before the camera is handed
// to the shaders. A test sets its inputs and then runs begin, setPass, apply, clearPass and end in
// that order: the ambient rows are read after begin, the bound inputs and the selected set after
// apply. The shaders hold references to what they are given, so counts are compared around a
// release.
std::vector<float> rowFloats(const vxgl::CShaderParamBlock* table, uint32_t row) {
    std::vector<float> values(4);
    std::memcpy(values.data(), table->row(row).elements(), 16);
    return values;
}

// A deferred shader that records the texture kinds set on it, and whether they were cleared.
class RecordingDeferred : public Deferred {
public:
    void setTextureImpl(uint32_t usageKind, const vxgl::S_TEXTURE_DATA* binding, vxgl::CResource* texture) override {
        // The pointer stays null until a test installs a list, so calls made while the shader is
        // created and given its inputs are not recorded.
        if (record != nullptr)
            record->push_back({usageKind, texture == nullptr});
        // The base class still gets the call, so its own handling of the binding goes on
        // unchanged.
        Deferred::setTextureImpl(usageKind, binding, texture);
    }
    // The list belongs to the test and has to outlive the shader's release, because the release
    // itself calls setTextureImpl.
    std::vector<std::pair<uint32_t, bool>>* record = nullptr;
};

class PhysicallyBasedShadersTest : public materialtest::ShaderDeviceFixture {
protected:
    void placeCamera() override {
        m_camera.view = Matrix4::identity();
        m_camera.viewProjection = Matrix4::identity();
        // The scale of 2 on x becomes 0.5 in the inverse, and the translation of 5 on the next
        // line becomes -5. Those are the two numbers the matrix test looks for.
        m_camera.viewProjection.at(0, 0) = 2.0f;
        m_camera.view.at(3, 2) = 5.0f;
    }

    // A deferred shading shader whose parameter sets are 8 bytes, words 0 and 1 as given, each set
    // with a pixel program of its own; null when the file or the shader cannot be made.
    Deferred* shaderWithEightByteSets(const std::vector<std::pair<int32_t, int32_t>>& sets) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        for (size_t n = 0; n < sets.size(); ++n) {
            desc.programs[1].push_back(shaderfile::programContainer(1, {"vAmbParam"}));
            desc.parameterSets.push_back(shaderfile::wordRecord({sets[n].first, sets[n].second}));
            // Technique n takes program 0 of the first stage and pixel program n, so two sets
            // never share a pixel program.
            desc.techniques.push_back({0, int16_t(n), -1, -1, -1, -1, 0});
        }
        desc.parameterSetSize = 8;
        shaderfile::TextureSlotBlock block;
        block.entries = {{8, 0, 0, 8, "sDepth"}};
        desc.blocks.push_back(block);
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<Deferred*>(
            vxgl::createShader<Deferred>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }

    // One pass with slots: depth 0, G-buffer inputs 0 and 1 at 1 and 2, ambient map at 3, multi
    // maps from 4; optionally a "MultiAmbientSpecularMap" option block; parameter sets of the
    // given size (one set of zeros, one with word 0 = 1).
    template <class T>
    T* makeShader(uint32_t setSize, std::vector<std::pair<const char*, int32_t>> multiOptions = {},
                  bool withBlock = false) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1, {"vAmbParam"}));
        desc.parameterSetSize = setSize;
        // Size 0 gives a file without parameter sets and with a single technique; otherwise there
        // are two sets and one technique for each.
        if (setSize != 0) {
            desc.parameterSets.push_back(std::vector<uint8_t>(setSize, 0));
            std::vector<uint8_t> second(setSize, 0);
            // Only the lowest byte is written. Read as a little-endian integer, word 0 is then 1,
            // the value that a flag set to true is stored as.
            second[0] = 1;
            desc.parameterSets.push_back(second);
        }
        shaderfile::TextureSlotBlock block;
        // The third value of an entry is its pixel slot, so a test that looks for the kind-26 map
        // reads getPixelTexture(3). Slots 0 to 4 are the only ones declared.
        block.entries = {{8, 0, 0, 8, "sDepth"}, {128, 0, 1, 8, "sG0"}, {129, 0, 2, 8, "sG1"},
                         {26, 0, 3, 8, "sAmbSpc"}, {27, 0, 4, 8, "MultiAmbientSpecularMap"}};
        desc.blocks.push_back(block);
        const uint32_t sets = setSize != 0 ? 2 : 1;
        for (uint32_t s = 0; s < sets; ++s)
            desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        // The block has a switch of its own because a file can carry the block and still name no
        // options in it, as the release test does.
        if (withBlock) {
            shaderfile::Accessory options;
            options.name = "MultiAmbientSpecularMap";
            // Options are keyed by the hash of their name, so the file holds the hash of "Count"
            // and not its text.
            for (const auto& [key, value] : multiOptions)
                options.options.push_back({int32_t(vxgl::hashShaderName(key)), value});
            desc.accessories.push_back(options);
        }
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        // The static cast is valid because createShader was asked for this same T.
        return static_cast<T*>(vxgl::createShader<T>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    vxgl::CDX11Texture* target(uint32_t width, uint32_t mips = 1) {
        return m_device->createRenderTarget(width, width, mips, 1, 0, 0);
    }
};

TEST_F(PhysicallyBasedShadersTest, AmbientRowsWithAndWithoutAParameterBlock) {
    Standard* shader = makeShader<Standard>(16);
    ASSERT_NE(shader, nullptr);
    const vxgl::CShaderParamBlock* table = shader->getParameterTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(shader->begin());
    EXPECT_EQ(rowFloats(table, 0), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f})) << "no map: (0, 1, z, w)";
    EXPECT_EQ(rowFloats(table, 1), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(rowFloats(table, 4), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(rowFloats(table, 5), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    shader->end();

    // A fresh block gives the same rows; a changed block shows in them.
    vxgl::CPhysicallyBasedShaderParameter* block = vxgl::CPhysicallyBasedShaderParameter::create(&m_allocator);
    ASSERT_NE(block, nullptr);
    EXPECT_FLOAT_EQ(block->getAmbientSpecularScale()[3], 1.0f);
    shader->setParameterBlock(block);
    EXPECT_EQ(block->getRefCount(), 2);
    ASSERT_TRUE(shader->begin());
    EXPECT_EQ(rowFloats(table, 1), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    shader->end();
    block->setOcclusionRatio0(0.25f);
    block->setAmbientScaleY(0.5f);
    block->setAmbientDiffuseScale(Vector4(2.0f, 3.0f, 4.0f, 5.0f));
    // The block was changed after it had been handed over, and this begin picks up the new values.
    // The shader therefore has to read the block here and must not rely on a copy taken in
    // setParameterBlock.
    ASSERT_TRUE(shader->begin());
    // Row 1 starts with the ratio and its complement, 0.25 and 1 - 0.25 = 0.75. The last two
    // values belong to settings that were not changed and stay 1 and 0.
    EXPECT_EQ(rowFloats(table, 1), (std::vector<float>{0.25f, 0.75f, 1.0f, 0.0f}));
    EXPECT_EQ(rowFloats(table, 0)[1], 0.5f);
    EXPECT_EQ(rowFloats(table, 4), (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
    shader->end();
    shader->release();
    // The test's own reference keeps the block alive, so its count can still be read after the
    // shader has gone.
    EXPECT_EQ(block->getRefCount(), 1) << "the shader's reference goes with it";
    block->release();
}

TEST_F(PhysicallyBasedShadersTest, TextureArraysMakeEveryElementOrNone) {
    vxgl::CTextureArray* array = vxgl::createTextureArray(m_device, 2, 8, 8, 1, 1, 0, 0, &m_allocator);
    ASSERT_NE(array, nullptr);
    EXPECT_NE(array->element(1), nullptr);
    // Two elements have the indices 0 and 1. An index on either side of that range gives null
    // instead of reading outside the array.
    EXPECT_EQ(array->element(-1), nullptr);
    EXPECT_EQ(array->element(2), nullptr);
    EXPECT_EQ(array->binding(2), nullptr);
    array->release();

    for (int32_t count : {0, -1})
        EXPECT_EQ(vxgl::createTextureArray(m_device, count, 8, 8, 1, 1, 0, 0, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::createTextureArray(m_device, 1, 0, 8, 1, 1, 0, 0, &m_allocator), nullptr);

    // The count is taken after the first array has been released, so the failed creation below has
    // to return to exactly this number.
    const int64_t before = platform::gpu::liveObjectsTotal();
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    // Two texture creations succeed and the third fails, so the array of three breaks off with two
    // elements already made.
    gpu.failAfter(platform::gpu::Call::CreateTexture2D, 2, 1);
    EXPECT_EQ(vxgl::createTextureArray(m_device, 3, 8, 8, 1, 1, 0, 0, &m_allocator), nullptr);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), before) << "the two targets made are released";
}

TEST_F(PhysicallyBasedShadersTest, MultiMapsWeightsAndTheirRows) {
    struct OptionCase {
        std::vector<std::pair<const char*, int32_t>> options;
        bool withBlock;
        int32_t count;
        int32_t registers;
        bool branch;
    };
    // Weights are packed four to a register and rounded up, so 5 maps need 2 registers and 8 maps
    // still need 2. Without a Count option there is one map, and the Branch values 1 and 2 both
    // turn branching on.
    const OptionCase cases[] = {
        {{}, false, 1, 1, false},
        {{{"Count", 5}}, true, 5, 2, false},
        {{{"Count", 8}, {"Branch", 1}}, true, 8, 2, true},
        {{{"Branch", 2}}, true, 1, 1, true},
    };
    for (const OptionCase& c : cases) {
        Standard* shader = makeShader<Standard>(16, c.options, c.withBlock);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getMultiMapCount(), c.count);
        EXPECT_EQ(shader->getWeightRegisterCount(), c.registers);
        EXPECT_EQ(shader->isBranching(), c.branch);
        shader->release();
    }

    Standard* shader = makeShader<Standard>(16, {{"Count", 5}, {"Branch", 1}}, true);
    ASSERT_NE(shader, nullptr);
    vxgl::CShaderParamBlock* table = shader->getParameterTable();
    vxgl::CDX11Texture* cube = target(16, 3);
    vxgl::CDX11Texture* other = target(8);
    // The generic environment kind fills multi map 0 at weight 1, and with it source z and w.
    shader->setTexture(vxgl::kUsageEnvironmentMap, &cube->getData(), cube);
    // The binding is the address of the texture's own record and not a copy, so later edits to
    // that record can be seen through it.
    EXPECT_EQ(shader->getMultiBinding(0), &cube->getData());
    EXPECT_EQ(shader->getMultiWeights()[0], 1.0f);
    // The cube has 3 mips and a width of 16, which gives 3 - 1 = 2 here and 1 / 16 on the next
    // line.
    EXPECT_EQ(shader->getAmbientSource()[2], 2.0f) << "mips - 1";
    EXPECT_EQ(shader->getAmbientSource()[3], 1.0f / 16.0f);
    EXPECT_EQ(cube->getRefCount(), 2);
    shader->setMultiAmbientSpecularMapView(3, &other->getData(), other, 0.5f);
    ASSERT_TRUE(shader->begin());
    EXPECT_TRUE(table->isDirty(2)) << "changed weights upload";
    int32_t live = 0;
    std::memcpy(&live, table->row(3).elements(), 4);
    // Element 3 is the last one bound, so the count is 3 + 1 = 4 although elements 1 and 2 are
    // empty.
    EXPECT_EQ(live, 4) << "up to and including the last bound element";
    shader->end();
    // The mask is cleared by hand, so a dirty row 2 after the next begin could only come from the
    // repeated call or from that begin.
    table->dirtyMask = 0;
    shader->setMultiAmbientSpecularMapView(3, &other->getData(), other, 0.5f);
    ASSERT_TRUE(shader->begin());
    EXPECT_FALSE(table->isDirty(2)) << "an unchanged weight is not uploaded again";
    shader->end();
    // The same texture on element 0 again keeps z and w as they were worked out, even where the
    // texture's record has changed since; another texture works them out anew.
    cube->getData().width = 64;
    shader->setMultiAmbientSpecularMapView(0, &cube->getData(), cube, 0.25f);
    // The record says 64 by now, yet the value is still the one worked out from 16.
    EXPECT_EQ(shader->getAmbientSource()[3], 1.0f / 16.0f);
    EXPECT_EQ(shader->getMultiWeights()[0], 0.25f) << "the intensity still changes";
    EXPECT_EQ(cube->getRefCount(), 2) << "one reference for the slot";
    shader->setMultiAmbientSpecularMapView(0, &other->getData(), other, 1.0f);
    EXPECT_EQ(shader->getAmbientSource()[3], 1.0f / 8.0f);
    shader->setMultiAmbientSpecularMapView(0, &cube->getData(), cube, 1.0f);
    // Element 0 held the other texture in between, so the cube counts as a new texture and its
    // edited width of 64 is read, giving 1 / 64.
    EXPECT_EQ(shader->getAmbientSource()[3], 1.0f / 64.0f);
    cube->getData().width = 16;
    other->getData().width = 0;
    // Element 0 holds the cube at this point, so this is a change of texture and the width of 0 is
    // really read. Without a special case for it the inverse would be infinite.
    shader->setMultiAmbientSpecularMapView(0, &other->getData(), other, 1.0f);
    EXPECT_EQ(shader->getAmbientSource()[3], 0.0f) << "a texture of size 0 gives an inverse size of 0";
    other->getData().width = 8;
    shader->setMultiAmbientSpecularMapView(0, &cube->getData(), cube, 1.0f);
    // Clearing element 3 leaves z and w; clearing element 0 resets them.
    shader->setMultiAmbientSpecularMapView(3, nullptr, nullptr, 0.0f);
    EXPECT_EQ(shader->getAmbientSource()[2], 2.0f);
    shader->setMultiAmbientSpecularMapView(0, nullptr, nullptr, 0.0f);
    EXPECT_EQ(shader->getAmbientSource()[2], 0.0f);
    EXPECT_EQ(shader->getAmbientSource()[3], 0.0f);
    // Only the test's own reference is left once element 0 has been cleared.
    EXPECT_EQ(cube->getRefCount(), 1);

    // The single map through a texture array; its binding goes to the kind-26 slot at apply.
    vxgl::CTextureArray* array = vxgl::createTextureArray(m_device, 2, 8, 8, 1, 1, 0, 0, &m_allocator);
    ASSERT_NE(array, nullptr);
    shader->setAmbientSpecularMap(array, 1);
    // The first source value says whether there is a single ambient map: 1 with one, and 0 after
    // the index outside the array below.
    EXPECT_EQ(shader->getAmbientSource()[0], 1.0f);
    EXPECT_EQ(array->getRefCount(), 2);
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    // Slot 3 is the one makeShader declares for kind 26, and it is filled only after begin,
    // setPass and apply have run in this order.
    EXPECT_EQ(shader->getPixelTexture(3), array->binding(1));
    shader->clearPass();
    shader->end();
    shader->setAmbientSpecularMap(array, 7);
    EXPECT_EQ(shader->getAmbientSource()[0], 0.0f) << "an index outside the array is an empty map";
    // A valid element is set again so that the shader holds the array when it is released, which
    // is what the count below checks.
    shader->setAmbientSpecularMap(array, 0);
    shader->release();
    EXPECT_EQ(array->getRefCount(), 1) << "released with the shader";
    EXPECT_EQ(other->getRefCount(), 1);
    array->release();
    cube->release();
    other->release();
}

TEST_F(PhysicallyBasedShadersTest, WordSettersFollowTheSetSize) {
    struct SizeCase {
        uint32_t size;
        bool word4;
        bool word5;
    };
    // 16 bytes hold words 0 to 3, 20 bytes add word 4 and 24 bytes add word 5. A word past the end
    // is not written and reads as 0.
    for (const SizeCase& c : {SizeCase{16, false, false}, SizeCase{20, true, false}, SizeCase{24, true, true}}) {
        Standard* shader = makeShader<Standard>(c.size);
        ASSERT_NE(shader, nullptr);
        // The flag may already be set at this point. With it cleared first, finding it set below
        // proves that the setters did it.
        shader->setFlags(shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
        shader->setWord0(true);
        shader->setWord3(7);
        shader->setWord4(true);
        shader->setWord5(9);
        EXPECT_EQ(shader->getWord(0), 1);
        EXPECT_EQ(shader->getWord(3), 7);
        EXPECT_EQ(shader->getWord(4), c.word4 ? 1 : 0) << c.size;
        EXPECT_EQ(shader->getWord(5), c.word5 ? 9 : 0) << c.size;
        EXPECT_NE(shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u);
        shader->setFlags(shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
        shader->setWord3(7);
        EXPECT_EQ(shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u) << "the same word again";

        std::vector<uint8_t> a(c.size, 0), b(c.size, 0);
        EXPECT_TRUE(shader->isParameterSetEqual(a.data(), b.data()));
        // Byte size - 4 is where the last word starts: byte 12 is word 3 of a 16-byte set, and
        // byte 20 is word 5 of a 24-byte set.
        b[c.size - 4] = 1;
        EXPECT_FALSE(shader->isParameterSetEqual(a.data(), b.data())) << "the last word counts, size " << c.size;
        shader->release();
    }
}

TEST_F(PhysicallyBasedShadersTest, DeferredInputsFlagAndMatrices) {
    Deferred* shader = makeShader<Deferred>(4);
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Texture* depth = target(8);
    vxgl::CDX11Texture* g[3] = {target(8), target(8), target(8)};
    shader->setDepthInput(depth);
    // Input 0 is the depth texture, so G-buffer texture i lands at input i + 1 and g[2] is found
    // at input 3.
    shader->setGBufferInputs(g, 3);
    EXPECT_EQ(shader->getInputBinding(0), &depth->getData());
    EXPECT_EQ(shader->getInputBinding(3), &g[2]->getData());
    EXPECT_EQ(g[2]->getRefCount(), 2);
    shader->setGBufferInputs(g, 2);
    EXPECT_EQ(shader->getInputBinding(3), nullptr) << "inputs 2 to 7 cleared";
    EXPECT_EQ(g[2]->getRefCount(), 1);

    shader->setFlags(shader->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    shader->setDeferredFlag(true);
    EXPECT_EQ(shader->getWord(0), 1);
    ASSERT_TRUE(shader->begin());
    // The inputs were set before begin but do not reach the pixel slots until the pass is applied,
    // so the 16 slots still hold the unchanged marker.
    for (uint32_t slot = 0; slot < 16; ++slot)
        EXPECT_EQ(shader->getPixelTexture(slot), vxgl::CShader::unchangedTexture()) << slot;
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    EXPECT_EQ(shader->getSelection(6), 1) << "word 0 = 1 selects the second stored set";
    EXPECT_EQ(shader->getPixelTexture(0), &depth->getData());
    EXPECT_EQ(shader->getPixelTexture(1), &g[0]->getData());
    EXPECT_EQ(shader->getPixelTexture(5), vxgl::CShader::unchangedTexture()) << "no slot of kind 130 declared";
    EXPECT_FLOAT_EQ(shader->getProjectionToWorld()[0], 0.5f);
    // Element 14 is row 3, column 2 (3 * 4 + 2), the cell where placeCamera put the translation of
    // 5.
    EXPECT_FLOAT_EQ(shader->getViewToWorld()[14], -5.0f);
    shader->clearPass();
    shader->end();

    // A singular camera leaves both matrices as they were.
    m_camera.viewProjection = Matrix4(Vector4(0.0f), Vector4(0.0f), Vector4(0.0f), Vector4(0.0f));
    m_camera.view = m_camera.viewProjection;
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    EXPECT_FLOAT_EQ(shader->getProjectionToWorld()[0], 0.5f);
    EXPECT_FLOAT_EQ(shader->getViewToWorld()[14], -5.0f);
    shader->clearPass();
    shader->end();
    shader->setDepthInput(nullptr);
    // A null array is accepted together with a count of 0, and it drops the two G-buffer inputs
    // still held.
    shader->setGBufferInputs(nullptr, 0);
    EXPECT_EQ(depth->getRefCount(), 1);
    shader->release();

    // Sets of 4 bytes carry no cascade count: it is ignored.
    Deferred* flagOnly = makeShader<Deferred>(4);
    ASSERT_NE(flagOnly, nullptr);
    flagOnly->setFlags(flagOnly->getFlags() & ~vxgl::CShader::FLAG_PARAMETER_SET_EDITED);
    // The cascade count is word 1, bytes 4 to 7, which a 4-byte set does not have, so the edited
    // flag has to stay clear.
    flagOnly->setShadowCascades(2);
    EXPECT_EQ(flagOnly->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u);
    flagOnly->release();

    // Sets shorter than 4 bytes: the flag is ignored and every set counts as equal.
    Deferred* bare = makeShader<Deferred>(0);
    ASSERT_NE(bare, nullptr);
    bare->setDeferredFlag(true);
    EXPECT_EQ(bare->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED, 0u);
    // The two sets differ in their first byte and still compare equal, because a set size of 0
    // leaves nothing to compare.
    const uint8_t a[4] = {1, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    EXPECT_TRUE(bare->isParameterSetEqual(a, b));
    bare->release();
    depth->release();
    for (vxgl::CDX11Texture* t : g)
        t->release();
}

// Releasing the shader clears its ambient map through the class's own texture setter and lets go of
// every input, map and block exactly once.
TEST_F(PhysicallyBasedShadersTest, ReleasingTheDeferredShaderClearsItsMapsAndDropsEachReferenceOnce) {
    RecordingDeferred* shader = makeShader<RecordingDeferred>(4, {}, true);
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Texture* depth = target(8);
    vxgl::CDX11Texture* g[2] = {target(8), target(8)};
    vxgl::CDX11Texture* ambient = target(8);
    vxgl::CDX11Texture* multi = target(8);
    vxgl::CPhysicallyBasedShaderParameter* block = vxgl::CPhysicallyBasedShaderParameter::create(&m_allocator);
    ASSERT_NE(block, nullptr);
    shader->setDepthInput(depth);
    shader->setGBufferInputs(g, 2);
    shader->setAmbientSpecularMapView(&ambient->getData(), ambient);
    shader->setMultiAmbientSpecularMapView(5, &multi->getData(), multi, 0.5f);
    shader->setParameterBlock(block);
    std::vector<std::pair<uint32_t, bool>> record;
    // The list is installed just before the release, so it holds the calls of the release and none
    // from the setters above.
    shader->record = &record;
    shader->release();
    // A single entry is expected: the ambient map's kind with a null texture. Dropping the depth,
    // G-buffer and multi maps must not go through this setter.
    EXPECT_EQ(record, (std::vector<std::pair<uint32_t, bool>>{{vxgl::kUsageAmbientSpecularMap, true}}));
    // The test still owns one reference to each of these objects, so a count of 1 shows that the
    // shader gave up exactly what it took. The loop then drops the test's own.
    for (vxgl::CResource* held : {static_cast<vxgl::CResource*>(depth), static_cast<vxgl::CResource*>(g[0]),
                                  static_cast<vxgl::CResource*>(g[1]), static_cast<vxgl::CResource*>(ambient),
                                  static_cast<vxgl::CResource*>(multi), static_cast<vxgl::CResource*>(block)}) {
        EXPECT_EQ(held->getRefCount(), 1);
        held->release();
    }
}

TEST_F(PhysicallyBasedShadersTest, TheShadowCascadeCountPicksItsLightingSet) {
    // Sets of 8 bytes (the deferred flag, the cascade count), each with its own pixel program.
    Deferred* shader = shaderWithEightByteSets({{0, 4}, {1, 4}, {0, 2}, {1, 2}, {1, 1}});
    ASSERT_NE(shader, nullptr);
    struct Case {
        bool deferred;
        uint32_t cascades;
        int32_t set;
    };
    // Counts past 4 take the four-cascade set, 0 the one-cascade set.
    for (const Case& c : {Case{true, 2, 3}, Case{false, 2, 2}, Case{true, 4, 1}, Case{true, 9, 1}, Case{true, 0, 4},
                          Case{false, 4, 0}}) {
        shader->setDeferredFlag(c.deferred);
        // A flag of true with 9 cascades asks for the words 1 and 4, which is stored set 1; true
        // with 0 cascades asks for 1 and 1, which is set 4.
        shader->setShadowCascades(c.cascades);
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        EXPECT_EQ(shader->getSelection(6), c.set) << "flag " << c.deferred << ", cascades " << c.cascades;
        shader->clearPass();
        shader->end();
    }
    shader->release();
}

TEST_F(PhysicallyBasedShadersTest, SetsWhoseWordOneIsNoCascadeCountAreToldApartByTheDeferredFlagAlone) {
    // Sets of 8 bytes whose word 1 means something else (0 and 7): the cascade count is neither
    // written nor compared, so the deferred flag picks its set whatever count the pass gives.
    Deferred* shader = shaderWithEightByteSets({{0, 0}, {1, 7}});
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(shader->carriesCascadeCount());
    // The flag goes from true to false and back to true, so a selection left over from the
    // previous round would be noticed.
    for (const auto& [deferred, set] : {std::pair{true, 1}, std::pair{false, 0}, std::pair{true, 1}}) {
        shader->setDeferredFlag(deferred);
        // If this 2 were written to word 1, the request would equal neither stored set, as their
        // second words are 0 and 7.
        shader->setShadowCascades(2);
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        EXPECT_EQ(shader->getSelection(6), set) << "flag " << deferred;
        shader->clearPass();
        shader->end();
    }
    shader->release();
}

} // namespace
