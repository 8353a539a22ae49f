// Screen-space reflection, light propagation, G-buffer edit and decal, and the deferred pass
// shaders: their values, pass plans and bindings recorded on a graphics device.
#include "../shader/ShaderDeviceFixture.h"
#include "DisplayListText.h"
#include "vxgl/VxglProbe.h"
#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/material/GBufferEditShaders.h"
#include "vxgl/material/LightPropagationShaders.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/RealtimeLocalReflectionShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace deferred_frame_shaders_test {

using Reflection = vxgl::CPhysicallyBasedRealtimeLocalReflectionShader;

// The few properties in which the test shaders differ; makeShader turns them into a complete
// shader file. The defaults give a version 3000 file with one drawn pass and no parameter set.
struct FileSpec {
    std::string version = "3000";
    uint32_t passes = 1;
    // Size of the parameter set in bytes, a multiple of 4; 0 leaves the set out of the file.
    // Several shaders accept or ignore a setter depending on this size.
    uint32_t setBytes = 0;
    // The leading words of the set. Missing words become 0 and words past setBytes are cut off, so
    // a test spells out no more than it needs.
    std::vector<int32_t> words;
    // In each entry the first number is the binding id and the third the slot it is placed on.
    std::vector<shaderfile::TextureSlotEntry> slots;
    bool compute = false;
    // The vertex- and compute-stage binding tables: {binding id, slot}.
    std::vector<std::pair<int16_t, int16_t>> vertexBindings, computeBindings;
};

class DeferredFrameShadersTest : public materialtest::ShaderDeviceFixture {
protected:
    // Identity matrices leave coordinates as they are, and near 1 with far 100 gives a depth range
    // that is not empty.
    void placeCamera() override {
        m_camera.view = Matrix4::identity();
        m_camera.projection = Matrix4::identity();
        m_camera.viewProjection = Matrix4::identity();
        m_camera.nearPlane = 1.0f;
        m_camera.farPlane = 100.0f;
    }

    // Builds the file image in memory, loads it and creates the shader from it. Returns null when
    // the file does not load or the shader does not accept it; tests of refused versions rely on
    // that. The caller releases the shader.
    template <class T> T* makeShader(const FileSpec& spec) {
        shaderfile::ShaderFileDesc desc;
        desc.version = spec.version;
        desc.passCount = spec.passes;
        if (spec.compute) {
            desc.targetCode = 44;
            // Programs are grouped by stage: index 5 is the compute stage, 0 and 1 the vertex and
            // pixel stages. A compute file carries no drawing programs at all.
            desc.programs[5].push_back(shaderfile::programContainer(5));
        } else {
            desc.programs[0].push_back(shaderfile::programContainer(0));
            desc.programs[1].push_back(shaderfile::programContainer(1));
        }
        desc.parameterSetSize = spec.setBytes;
        if (spec.setBytes != 0) {
            std::vector<int32_t> words = spec.words;
            // Brings the list to the exact size of the set, with zeros where words are missing, so
            // that the copy below cannot read past its end.
            words.resize(spec.setBytes / 4);
            std::vector<uint8_t> set(spec.setBytes);
            std::memcpy(set.data(), words.data(), spec.setBytes);
            desc.parameterSets.push_back(set);
        }
        shaderfile::TextureSlotBlock block;
        block.entries = spec.slots;
        desc.blocks.push_back(block);
        // The vertex and the compute stage each have a table of their own. An empty table means
        // that no id has a slot in that stage.
        desc.registerSlots[0] = spec.vertexBindings;
        desc.registerSlots[1] = spec.computeBindings;
        // All passes share the same programs. A pass record names program 0 for a stage that the
        // file carries and -1 for a stage that it lacks.
        for (uint32_t p = 0; p < spec.passes; ++p)
            desc.techniques.push_back(spec.compute ? shaderfile::PassRecord{-1, -1, -1, -1, -1, 0, 0}
                                                   : shaderfile::PassRecord{0, 0, -1, -1, -1, -1, 0});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<T*>(vxgl::createShader<T>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    // The caller owns the texture and releases it, here after the shader that uses it.
    vxgl::CDX11Texture* target(uint32_t width, uint32_t height, uint32_t mips = 1) {
        return m_device->createRenderTarget(width, height, mips, 1, 0, 0);
    }
    // The current write position in the command buffer. Two positions taken around a call enclose
    // what that call recorded.
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // The command names recorded since from that start with prefix.
    int countSince(const uint32_t* from, const std::string& prefix) const {
        // Needs from to be an earlier position in the same buffer. The words are copied first, so
        // the disassembler works on a fixed range.
        const std::vector<uint32_t> words(from, cursor());
        std::istringstream lines(
            testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
        int count = 0;
        // A name that goes on with an underscore is a different command: SHADER_RESOURCE counts
        // SHADER_RESOURCE(0x900) but not SHADER_RESOURCE_OBJECT. The prefix may include the
        // argument to count a single slot.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(prefix, 0) == 0 && line.rfind(prefix + "_", 0) != 0)
                ++count;
        return count;
    }
    // Points into the shader's own table, so a pointer taken once shows later changes too; several
    // tests set a value and read the same pointer again.
    static const float* rowFloats(vxgl::CShader* shader, uint32_t row) {
        return reinterpret_cast<const float*>(shader->getParameterTable()->row(row).elements());
    }
    // Returns a copy, unlike rowFloats: read the row again after each change.
    static int32_t rowInt(vxgl::CShader* shader, uint32_t row) {
        int32_t value = 0;
        std::memcpy(&value, shader->getParameterTable()->row(row).elements(), 4);
        return value;
    }
};

// ---- screen-space reflection ----

FileSpec reflectionFile(std::vector<int32_t> words, bool compute = false) {
    // The file that the reflection tests share: three pass records, a set of 15 words and three
    // inputs on slots 0 to 2. In the words, 0 selects the mode, 7 the blur taps and 11 the second
    // output.
    FileSpec spec;
    spec.passes = 3;
    spec.setBytes = 60;
    spec.words = std::move(words);
    spec.slots = {{128, 0, 0, 8, "sDepth"}, {129, 0, 1, 8, "sColor"}, {130, 0, 2, 8, "sG2"}};
    spec.compute = compute;
    return spec;
}

TEST_F(DeferredFrameShadersTest, ReflectionPreparesOnlyForVersions2000And3000) {
    for (const auto& [version, prepares] :
         std::vector<std::pair<std::string, bool>>{{"1000", false}, {"2000", true}, {"3000", true}}) {
        FileSpec spec = reflectionFile({});
        spec.version = version;
        Reflection* shader = makeShader<Reflection>(spec);
        // A version that is not accepted shows as a null shader, so there is something to release
        // for 2000 and 3000 alone.
        EXPECT_EQ(shader != nullptr, prepares) << version;
        if (shader != nullptr)
            shader->release();
    }
}

TEST_F(DeferredFrameShadersTest, ReflectionSettersClampTheirValues) {
    Reflection* shader = makeShader<Reflection>(reflectionFile({}));
    ASSERT_NE(shader, nullptr);
    // Every argument is out of range: 0 samples become 1, the fraction 1.5 becomes 1 and the
    // stride -2 becomes 1.
    shader->setRayMarch(0, 1.5f, -2);
    EXPECT_EQ(shader->getMaxRaySamples(), 1);
    EXPECT_EQ(shader->getFadeFraction(), 1.0f);
    EXPECT_EQ(shader->getRayStride(), 1);
    // The order of the clamps matters. The start -3 is first raised to -1, then the end -2 is
    // raised to that new start.
    shader->setReflectionFade(-3.0f, -2.0f);
    EXPECT_EQ(shader->getReflectionFade()[0], -1.0f);
    EXPECT_EQ(shader->getReflectionFade()[1], -1.0f) << "end kept to at least start";
    shader->setDepthFade(-5.0f, -1.0f);
    EXPECT_EQ(shader->getDepthFade()[0], 0.0f);
    EXPECT_EQ(shader->getDepthFade()[1], 0.0f);
    shader->setEdgeFade(0.9f);
    EXPECT_EQ(shader->getEdgeFade(), 0.5f);
    // Taps stay within 1 to 7, tried from above and from below.
    shader->setWord(Reflection::WORD_TAPS, 12);
    EXPECT_EQ(shader->getWord(Reflection::WORD_TAPS), 7);
    shader->setWord(Reflection::WORD_TAPS, 0);
    EXPECT_EQ(shader->getWord(Reflection::WORD_TAPS), 1);
    shader->release();
}

TEST_F(DeferredFrameShadersTest, ReflectionPassCountsWeightsAndDispatch) {
    // m is the number of mips of the target, 7 here: 7 passes for the plain chain, 2 * 7 + 1 = 15
    // for the separable blur and 2 * 7 + 3 = 17 with the second output.
    const struct {
        std::vector<int32_t> words;
        uint32_t passes;
    } cases[] = {
        {{0}, 7},                                  // down-sampling chain: m
        {{2, 0, 0, 0, 0, 0, 0, 3}, 15},            // separable: 2m + 1
        {{2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1}, 17}, // with the second output: 2m + 3
    };
    for (const auto& c : cases) {
        Reflection* shader = makeShader<Reflection>(reflectionFile(c.words));
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getPassCountCommitted(), 0u) << "no target";
        // The full chain of a 64 x 64 texture: 64, 32, 16, 8, 4, 2, 1.
        vxgl::CDX11Texture* mips = target(64, 64, 7);
        ASSERT_TRUE(shader->setReflectionTarget(mips));
        EXPECT_NE(shader->getMipView(5), nullptr);
        EXPECT_EQ(shader->getMipView(6), nullptr) << "views of mips 0 .. m - 2";
        EXPECT_EQ(shader->getPassCountCommitted(), c.passes);
        if (c.words[0] == 2) {
            // Points at the shader's own weights, which are read again through the same pointer
            // once the variance has changed.
            const float* w = shader->getWeights();
            // The centre is counted once and each of the three taps twice, once for either side.
            EXPECT_NEAR(w[0] + 2.0f * (w[1] + w[2] + w[3]), 1.0f, 1e-5f) << "normalised";
            EXPECT_GT(w[0], w[1]);
            EXPECT_GT(w[1], w[2]);
            shader->setBlurVariance(0.0f);
            // Called for its effect, with the count ignored: the weights are checked against the
            // new variance after this call.
            shader->getPassCountCommitted();
            EXPECT_EQ(w[0], 1.0f) << "no blur without variance";
            EXPECT_EQ(w[1], 0.0f);
        }
        shader->release();
        mips->release();
    }

    // Compute path, down-sampling: pass p works on the target shifted by p.
    Reflection* shader = makeShader<Reflection>(reflectionFile({0, 0, 0, 0, 0, 0, 0, 1, 1, 16}));
    ASSERT_NE(shader, nullptr);
    // Mips 64 x 32 down to 2 x 1, six in all, and one pass for each in the down-sampling mode.
    vxgl::CDX11Texture* mips = target(64, 32, 6);
    ASSERT_TRUE(shader->setReflectionTarget(mips));
    ASSERT_EQ(shader->getPassCountCommitted(), 6u);
    uint32_t x = 0, y = 0, z = 0;
    // The order the shader needs: begin, then setPass and clearPass2 in pairs, then end. The
    // dispatch size belongs to the pass that is set at the moment.
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    EXPECT_FALSE(shader->getDispatchSize(&x, &y, &z)) << "pass 0 is drawn";
    shader->clearPass2();
    ASSERT_TRUE(shader->setPass(1));
    // Pass 1 works on 32 x 16: the 32 columns make 2 groups of 16, and the 16 rows make 16 groups
    // of one.
    ASSERT_TRUE(shader->getDispatchSize(&x, &y, &z));
    EXPECT_EQ(x, 2u);
    EXPECT_EQ(y, 16u);
    EXPECT_EQ(z, 1u);
    shader->clearPass2();
    shader->end();
    shader->release();
    mips->release();
}

TEST_F(DeferredFrameShadersTest, ReflectionFirstPassRowsAndTargets) {
    Reflection* shader = makeShader<Reflection>(reflectionFile({2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
    ASSERT_NE(shader, nullptr);
    // Three mips with the separable blur and the second output plan 2 * 3 + 3 = 9 passes, numbered
    // 0 to 8.
    vxgl::CDX11Texture* mips = target(64, 32, 3);
    vxgl::CDX11Texture* second = target(64, 32);
    ASSERT_TRUE(shader->setReflectionTarget(mips));
    VxglProbe::setReflectionSecondOutput(*shader, second);
    // Start equal to end leaves a fade range of zero length, whose reciprocal would be infinite;
    // the row has to hold 0 instead.
    shader->setReflectionFade(0.5f, 0.5f);
    shader->setRayMarch(50, 1.0f, 3);
    shader->setEdgeFade(0.0f);
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    EXPECT_NE(m_device->getRenderTarget(1), nullptr) << "the second output is pushed with mip 0";
    shader->apply();
    const float* refl = rowFloats(shader, Reflection::ROW_REFLECTION);
    EXPECT_FLOAT_EQ(refl[0], 6.0f / 32.0f);
    EXPECT_FLOAT_EQ(refl[1], 2.0f);
    EXPECT_EQ(refl[2], 0.0f) << "start = end: no fade";
    EXPECT_EQ(refl[3], 0.0f);
    const float* fade = rowFloats(shader, Reflection::ROW_SAMPLE_EDGE_FADE);
    EXPECT_TRUE(std::isinf(fade[0])) << "fraction 1 divides by zero, as computed";
    EXPECT_TRUE(std::isinf(fade[2])) << "edge fade 0 divides by zero, as computed";
    shader->clearPass2();
    // No target was open before the pass, so taking the pass's set off leaves slot 0 empty.
    EXPECT_EQ(m_device->getRenderTarget(0), nullptr);
    // Even separable pass: the intermediate's texel and the mip's share of it.
    vxgl::CDX11Texture* intermediate = target(64, 32);
    VxglProbe::setReflectionBlurIntermediate(*shader, intermediate);
    ASSERT_TRUE(shader->setPass(4));
    shader->apply();
    const float* mip = rowFloats(shader, Reflection::ROW_MIP_MAP);
    // The first value is the texel width of the 64 wide intermediate. Mip 1 is 32 wide, and 32 /
    // 64 gives the 0.5 below.
    EXPECT_FLOAT_EQ(mip[0], 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(mip[2], 0.5f) << "mip 1 is half the intermediate";
    shader->clearPass2();
    // Pass 8 is the last of the nine planned.
    EXPECT_FALSE(shader->setPass(9)) << "past the plan";
    shader->end();
    shader->release();
    // These are the test's own references, given back after the shader is gone.
    for (vxgl::CDX11Texture* t : {mips, second, intermediate})
        t->release();
}

// The reflection chain is smaller than the scene: each pass pushes its mip as a colour-only set,
// so a screen-sized depth target open around the pass does not stop it.
TEST_F(DeferredFrameShadersTest, ReflectionPassesPushTheirMipWithoutTheScenesDepth) {
    Reflection* shader = makeShader<Reflection>(reflectionFile({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Texture* scene = target(64, 32);
    vxgl::CDX11Surface* depth = m_device->createDepthSurface(64, 32, 5, 0, 0);
    // Half the size of the scene, so its mips 32, 16, 8 and 4 wide all differ from the 64 x 32
    // depth surface.
    vxgl::CDX11Texture* chain = target(32, 16, 4);
    ASSERT_NE(depth, nullptr);
    ASSERT_TRUE(shader->setReflectionTarget(chain));
    // Not released below: the test holds a reference to the scene texture, not one to this
    // surface.
    vxgl::CDX11Surface* colour = scene->getSurface(0);
    ASSERT_TRUE(m_device->pushRenderTargets(&colour, depth, 1, true, 0, 0, 1.0f, 0));
    const uint32_t passes = shader->getPassCountCommitted();
    ASSERT_EQ(passes, 4u);
    ASSERT_TRUE(shader->begin());
    for (uint32_t pass = 0; pass < passes; ++pass) {
        ASSERT_TRUE(shader->setPass(int32_t(pass))) << pass;
        EXPECT_EQ(m_device->getRenderTarget(0), chain->getSurface(pass)) << pass;
        EXPECT_EQ(m_device->getRenderTargetSet()->depth, nullptr) << pass;
        // The viewport follows the mip: 32, 16, 8, 4. A width of 64 would mean that the scene's
        // viewport was still in force.
        EXPECT_EQ(m_device->getViewport().width, 32u >> pass) << pass;
        shader->clearPass2();
        // Checked after each pass and not just at the end, so a pass that left its set on the
        // stack is found at once.
        EXPECT_EQ(m_device->getRenderTarget(0), colour) << "the scene's set is back after the pass";
    }
    shader->end();
    // Takes off the set pushed above the loop; the passes have already removed their own.
    m_device->popRenderTargets(0);
    shader->release();
    depth->release();
    chain->release();
    scene->release();
}

// ---- light propagation ----

TEST_F(DeferredFrameShadersTest, InjectionBindsByInputKindAndKeepsTheSliceWhenAsked) {
    FileSpec spec;
    spec.setBytes = 4;
    // Each id sits on the slot of the same rank, so none of the six bindings is dropped for want
    // of a slot.
    spec.vertexBindings = {{128, 0}, {129, 1}, {130, 2}, {131, 3}, {132, 4}, {133, 5}};
    vxgl::CLPVInjectionShader* shader = makeShader<vxgl::CLPVInjectionShader>(spec);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(rowInt(shader, vxgl::CLPVInjectionShader::ROW_ARRAY_SLICE), -1);
    EXPECT_EQ(rowInt(shader, vxgl::CLPVInjectionShader::ROW_RSM_WIDTH), 256);
    // The cases run in this order on one shader, and the last three expect the 4 that the array
    // case wrote into row 11. Moving a case changes what the ones after it have to expect.
    const struct {
        uint16_t kind;
        int32_t slice;
        bool withInput0;
        int binds;
        int32_t row11;
    } cases[] = {
        {0, 5, true, 3, -1},   // two-dimensional: three bound, row 11 = -1
        {3, 4, true, 6, 4},    // array: ids 128..130 unbound, 131..133 bound, the slot's slice
        {3, -2, true, 3, 4},   // a negative slice keeps the row
        {2, 7, true, 0, 4},    // volume: nothing bound, row kept
        {0, 7, false, 0, 4},   // no input 0: nothing bound
    };
    // 64 bits wide, because it is shifted up by 32 to form the upper half of the sampler key.
    uint64_t round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A key of its own per round, so every binding is recorded again.
        ++round;
        vxgl::S_TEXTURE_DATA inputs[3] = {};
        for (vxgl::S_TEXTURE_DATA& input : inputs) {
            // The kind goes in from bit 7 upwards: kind 3 gives 0x180 | 0x400 = 0x580.
            input.description = uint16_t(c.kind << 7 | 1 << 10);
            // The low six bits start out all set, so the address modes that the shader writes
            // there can be told from what was there before.
            input.samplerKey = 0x3F | round << 32;
        }
        // Puts the wanted slice straight into the row's value slot; whether it reaches row 11 is
        // decided by apply from the kind of input 0.
        std::memcpy(shader->valueSlot(vxgl::CLPVInjectionShader::ROW_ARRAY_SLICE), &c.slice, 4);
        shader->setInputs(c.withInput0 ? &inputs[0] : nullptr, &inputs[1], &inputs[2]);
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        // Taken after begin and setPass, so their commands stay out of the count.
        const uint32_t* from = cursor();
        shader->apply();
        // Unbinding a slot records the same command as binding one, hence 6 for the array: three
        // slots cleared and three filled.
        EXPECT_EQ(countSince(from, "SHADER_RESOURCE"), c.binds);
        EXPECT_EQ(rowInt(shader, vxgl::CLPVInjectionShader::ROW_ARRAY_SLICE), c.row11);
        if (c.withInput0) {
            // Two bits for each axis, U lowest: W = 1 is 1 << 4 = 0x10.
            EXPECT_EQ(inputs[0].samplerKey & 0x3F, 0x10u) << "U = V = 0, W = 1";
        }
        shader->clearPass();
        shader->end();
    }
    shader->release();
}

TEST_F(DeferredFrameShadersTest, PropagationDispatchAndGeometryPairs) {
    // Groups are the volume's width divided by the group size: 32 / (8, 8, 4) = (4, 4, 8) and 64 /
    // (4, 4, 2) = (16, 16, 32). An 8-byte set ends before words 2 to 4, which hold the sizes in
    // the last case, so the default sizes apply.
    const struct {
        uint32_t setBytes;
        std::vector<int32_t> words;
        uint32_t width;
        uint32_t x, y, z;
    } cases[] = {
        {8, {}, 32, 4, 4, 8},                // no group sizes: (8, 8, 4)
        {8, {}, 16, 4, 4, 8},                // 16 wide dispatches as 32
        {32, {0, 0, 4, 4, 2}, 64, 16, 16, 32},
    };
    for (const auto& c : cases) {
        FileSpec spec;
        spec.compute = true;
        spec.setBytes = c.setBytes;
        spec.words = c.words;
        spec.computeBindings = {{128, 0}, {129, 1}, {130, 2}, {131, 3}, {132, 4}, {133, 5}};
        auto* shader = makeShader<vxgl::CLPVPropagationShader>(spec);
        ASSERT_NE(shader, nullptr);
        uint32_t x = 0, y = 0, z = 0;
        // The size is derived from the source volume, so without one there is nothing to compute
        // and the call fails.
        EXPECT_FALSE(shader->getDispatchSize(&x, &y, &z)) << "no source";
        vxgl::CDX11Texture* volume = target(c.width, c.width);
        // One texture fills all three source places; the checks look at its width and at the
        // number of bindings, not at which texture is which.
        vxgl::CDX11TextureBase* sources[3] = {volume, volume, volume};
        shader->setSources(sources, volume);
        ASSERT_TRUE(shader->getDispatchSize(&x, &y, &z));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
        // One geometry volume binds none; both bind two more.
        ASSERT_TRUE(shader->begin());
        for (const auto& [second, expected] : std::vector<std::pair<bool, int>>{{false, 0}, {true, 2}}) {
            shader->setGeometryVolumes(volume, second ? volume : nullptr);
            // A new texture in each round makes the source bindings be recorded again, so that the
            // fixed share of 4 in the count holds for both rounds.
            vxgl::CDX11Texture* other = target(c.width, c.width);
            vxgl::CDX11TextureBase* fresh[3] = {other, other, other};
            shader->setSources(fresh, other);
            const uint32_t* from = cursor();
            shader->apply();
            // Four of the commands belong to the three sources and the fourth texture passed with
            // them; what is left over comes from the geometry volumes.
            EXPECT_EQ(countSince(from, "SHADER_RESOURCE") - 4, expected) << second;
            shader->clearPass2();
            other->release();
        }
        // The textures made in the loop have been released by now, so the shader is pointed back
        // at the volume, which outlives it.
        shader->setSources(sources, volume);
        shader->end();
        shader->release();
        volume->release();
    }
}

// The texture-slot block places every id on slot 0; the stage binding tables decide.
TEST_F(DeferredFrameShadersTest, BindingIdsTakeTheirSlotsFromTheStagesBindingTable) {
    const std::vector<shaderfile::TextureSlotEntry> pixelSlots = {
        {128, 0, 0, 8, "a"}, {129, 0, 0, 8, "b"}, {130, 0, 0, 8, "c"}, {131, 0, 0, 8, "d"}};

    FileSpec reflection = reflectionFile({});
    reflection.slots = pixelSlots;
    // Id 128 is on slot 7 in the compute table but on slot 0 in the block, so the result tells
    // which of the two was used.
    reflection.computeBindings = {{128, 7}};
    FileSpec pixelOnly = reflectionFile({});
    pixelOnly.slots = pixelSlots;
    // 16 is the answer for an id without a slot in the stage. The second file has no compute
    // table, and its pixel slots do not fill in for one.
    for (const auto& [spec, slot] : std::vector<std::pair<FileSpec, uint32_t>>{{reflection, 7}, {pixelOnly, 16}}) {
        Reflection* shader = makeShader<Reflection>(spec);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getComputeSlot(), slot) << "the reflection chain's compute source";
        shader->release();
    }

    FileSpec injection;
    injection.setBytes = 4;
    injection.slots = pixelSlots;
    // Slots 9 to 11 lie away from the block's slot 0, so a binding placed by the block would be
    // noticed. Ids 131 to 133 are left out on purpose.
    injection.vertexBindings = {{128, 9}, {129, 10}, {130, 11}};
    auto* inject = makeShader<vxgl::CLPVInjectionShader>(injection);
    ASSERT_NE(inject, nullptr);
    // Zeroed descriptions mean kind 0, the two-dimensional case, which binds ids 128 to 130.
    vxgl::S_TEXTURE_DATA inputs[3] = {};
    for (vxgl::S_TEXTURE_DATA& input : inputs)
        input.samplerKey = 0x3F;
    inject->setInputs(&inputs[0], &inputs[1], &inputs[2]);
    ASSERT_TRUE(inject->begin());
    ASSERT_TRUE(inject->setPass(0));
    const uint32_t* from = cursor();
    inject->apply();
    // The argument is the slot times 0x100: 9 gives 0x900, 10 gives 0xA00 and 11 gives 0xB00.
    for (const char* command : {"SHADER_RESOURCE(0x900)", "SHADER_RESOURCE(0xA00)", "SHADER_RESOURCE(0xB00)"})
        EXPECT_EQ(countSince(from, command), 1) << command << ": the inputs at vertex slots 9, 10 and 11";
    EXPECT_EQ(countSince(from, "SHADER_RESOURCE"), 3) << "ids 131..133, absent from the table, unbind nothing";
    inject->clearPass();
    inject->end();
    inject->release();

    FileSpec propagation;
    propagation.compute = true;
    propagation.setBytes = 8;
    propagation.slots = pixelSlots;
    propagation.computeBindings = {{128, 3}, {131, 6}, {134, 2}};
    auto* propagate = makeShader<vxgl::CLPVPropagationShader>(propagation);
    ASSERT_NE(propagate, nullptr);
    // One entry for each id from 128 to 134: 3, 6 and 2 come from the table, and the four ids it
    // does not list read 16.
    const uint32_t expected[7] = {3, 16, 16, 6, 16, 16, 2};
    for (uint32_t k = 0; k < 7; ++k)
        EXPECT_EQ(propagate->getBindingSlot(k), expected[k]) << "id " << 128 + k;
    propagate->release();
}

// ---- G-buffer edit and decals ----

TEST_F(DeferredFrameShadersTest, DecalInputsGroupsAndScreenSize) {
    FileSpec spec;
    spec.setBytes = 28;
    // Word 2 is set to 1, which leaves out the fourth decal texture; the check on pixel slot 7
    // depends on it.
    spec.words = {0, 0, 1};
    // Id 134 is listed on slot 4, and the decal textures take the slots from there on: the third
    // lands on 6 and the fourth would land on 7.
    spec.slots = {{8, 0, 0, 8, "sDepth"}, {134, 0, 4, 8, "sDecal0"}};
    auto* shader = makeShader<vxgl::CPhysicallyBasedDeferredDecalShader>(spec);
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Texture* g = target(8, 8);
    // Eight inputs are offered, though only 0 to 5 may be taken; input k ends up in binding k + 1.
    vxgl::CDX11Texture* inputs[8] = {g, g, g, g, g, g, g, g};
    shader->setGBufferInputs(inputs, 8);
    EXPECT_NE(shader->getInputBinding(6), nullptr) << "input 5";
    EXPECT_EQ(shader->getInputBinding(7), nullptr) << "inputs 6 and 7 are the decal kinds";
    // Id 134 belongs to a decal texture. The general setter must not fill it, because the decal
    // textures are replaced together, as one set.
    shader->setTextureImpl(134, &g->getData(), g);
    EXPECT_EQ(shader->getDecalBinding(0), nullptr) << "decal textures only through their set";
    vxgl::S_DECAL_TEXTURE_SET set{};
    set.fade = 0.25f;
    set.emissiveScale = 2.0f;
    for (auto& pair : set.pairs)
        pair = {&g->getData(), g};
    shader->setDecalTextures(set);
    // The fade is in its row as soon as the set is given, before any pass is applied.
    EXPECT_EQ(rowFloats(shader, vxgl::CPhysicallyBasedDeferredDecalShader::ROW_FADE)[0], 0.25f);
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    EXPECT_EQ(shader->getPixelTexture(6), &g->getData());
    EXPECT_EQ(shader->getPixelTexture(7), vxgl::CShader::unchangedTexture()) << "word 2 drops the fourth";
    // The pointer stays on the live row, so the check after the second apply reads the new values
    // through it. With no depth input the size is the display's, 64 x 32.
    const float* rcp = rowFloats(shader, vxgl::CPhysicallyBasedDeferredDecalShader::ROW_RCP_SCREEN_SIZE);
    EXPECT_FLOAT_EQ(rcp[0], 1.0f / 64.0f) << "the display without a depth input";
    EXPECT_FLOAT_EQ(rcp[1], 1.0f / 32.0f);
    // The row is worked out by apply, so the new size shows after the next apply and not at this
    // call.
    shader->setDepthInput(g);
    shader->apply();
    EXPECT_FLOAT_EQ(rcp[0], 1.0f / 8.0f) << "the depth input's size";
    shader->clearPass();
    shader->end();
    shader->release();
    g->release();
}

// ---- deferred pass shaders ----

TEST_F(DeferredFrameShadersTest, AmbientMergeAndItsSetSize) {
    FileSpec spec;
    // Two words: word 0 for the indirect mode and word 1 for the ambient merge. The 12-byte set
    // further down uses another layout.
    spec.setBytes = 8;
    auto* shader = makeShader<vxgl::CWriteIndirectPassShader>(spec);
    ASSERT_NE(shader, nullptr);
    const struct {
        float start, end, rate, x, y;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 2.0f / 1.1920929e-5f, 0.0f}, // start = end: the smallest span
        {0.0f, 4.0f, 1.5f, 0.0f, -1.0f},                // rate kept to 1
        {2.0f, 6.0f, 0.5f, 0.25f, -0.25f},
    };
    // One shader takes all the cases in turn, so each call has to overwrite both values of the one
    // before.
    for (const auto& c : cases) {
        shader->setAmbientMerge(1, c.start, c.end, c.rate);
        EXPECT_FLOAT_EQ(shader->getAmbientLerp()[0], c.x);
        EXPECT_FLOAT_EQ(shader->getAmbientLerp()[1], c.y);
    }
    EXPECT_EQ(shader->getWord(1), 1);
    shader->release();

    // The same shader class with a larger set. Both setters leave it alone, so words 0 and 1 keep
    // the zeros from the file and the lerp stays at 0.
    spec.setBytes = 12;
    shader = makeShader<vxgl::CWriteIndirectPassShader>(spec);
    ASSERT_NE(shader, nullptr);
    shader->setAmbientMerge(1, 0.0f, 4.0f, 0.5f);
    shader->setIndirectMode(3);
    EXPECT_EQ(shader->getAmbientLerp()[0], 0.0f) << "12-byte sets ignore the setters";
    EXPECT_EQ(shader->getLiveParameterSet()[0], 0);
    EXPECT_EQ(shader->getWord(1), 0);
    shader->release();
}

TEST_F(DeferredFrameShadersTest, MergeTakesOnlyItsVersionsAndStartsWithItsMergeRow) {
    using Merge = vxgl::CPhysicallyBasedMergeRLR2Shader;
    FileSpec spec;
    // The same as the default version, written out because this test is about the version.
    spec.version = "3000";
    EXPECT_EQ(makeShader<Merge>(spec), nullptr) << "a 3000 file fails its slot preparation";
    for (const char* version : {"1000", "2000"}) {
        spec.version = version;
        auto* shader = makeShader<Merge>(spec);
        ASSERT_NE(shader, nullptr) << version;
        // The row already holds its starting values when the shader has just been created. The
        // pointer stays valid for the checks after the setters below.
        const float* merge = rowFloats(shader, Merge::kRowMerge);
        EXPECT_EQ((std::vector<float>(merge, merge + 4)), (std::vector<float>{1.0f, 1.0f, 0.5f, 1.0f}));
        // z is held between 0 and 0.9999: 1 comes out as 0.9999 and -2 as 0.
        shader->setMergeZ(1.0f);
        EXPECT_FLOAT_EQ(merge[2], 0.9999f) << "z is kept below 1";
        shader->setMergeZ(-2.0f);
        EXPECT_EQ(merge[2], 0.0f);
        shader->setMergeY(0.25f);
        EXPECT_EQ(merge[1], 0.25f);
        shader->release();
    }
}

TEST_F(DeferredFrameShadersTest, MergeBindsItsOwnTexturesWithTheirAddressing) {
    using Merge = vxgl::CPhysicallyBasedMergeRLR2Shader;
    FileSpec spec;
    spec.version = "2000";
    // The ids are given in an order that does not rise, on slots 0, 1 and 2, so the textures have
    // to follow their ids and not their rank.
    spec.slots = {{17, 0, 0, 8, "sReflection"}, {6, 0, 1, 8, "sEnvironment"}, {9, 0, 2, 8, "sExtra"}};
    auto* shader = makeShader<Merge>(spec);
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Texture* reflection = target(8, 8);
    vxgl::CDX11Texture* environment = target(8, 8);
    vxgl::CDX11Texture* extra = target(8, 8);
    shader->setTextureImpl(17, &reflection->getData(), reflection);
    shader->setTextureImpl(6, &environment->getData(), environment);
    shader->setTextureImpl(9, &extra->getData(), extra);
    EXPECT_EQ(VxglProbe::mergeTexture(*shader, 17), reflection);
    // Id 6 also exists among the multi maps of the shared shader code; here the merge has to take
    // it first, or the texture would end up in the wrong place.
    EXPECT_EQ(shader->getMultiBinding(0), nullptr) << "kind 6 is the merge's own texture, not a multi map";
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    EXPECT_EQ(shader->getPixelTexture(0), &reflection->getData());
    EXPECT_EQ(shader->getPixelTexture(1), &environment->getData());
    EXPECT_EQ(shader->getPixelTexture(2), &extra->getData());
    // Address modes U, V, W in bits 0-5 of the sampler word: (1, 1, 2) and (1, 1, 0).
    EXPECT_EQ(environment->getSamplerWord() & 0x3Fu, 1u | 1u << 2 | 2u << 4);
    EXPECT_EQ(extra->getSamplerWord() & 0x3Fu, 1u | 1u << 2);
    shader->clearPass();
    shader->end();
    // A null texture removes the binding, so the shader no longer refers to the reflection when
    // the textures are released.
    shader->setTextureImpl(17, nullptr, nullptr);
    EXPECT_EQ(VxglProbe::mergeBinding(*shader, 17), nullptr);
    shader->release();
    reflection->release();
    environment->release();
    extra->release();
}

TEST_F(DeferredFrameShadersTest, MergeComparesWordsOneToFiveWithinItsSets) {
    using Merge = vxgl::CPhysicallyBasedMergeRLR2Shader;
    FileSpec spec;
    spec.version = "2000";
    // 20 bytes hold words 0 to 4. Word 5 exists from 24 bytes on, and both the comparison and the
    // setter have to respect that.
    spec.setBytes = 20;
    auto* shader = makeShader<Merge>(spec);
    ASSERT_NE(shader, nullptr);
    // Six words, one more than the first set holds, so a comparison that read too far would meet 7
    // against 9 and report a difference.
    int32_t a[6] = {1, 0, 2, 1, 0, 7};
    int32_t b[6] = {1, 0, 2, 1, 0, 9};
    auto bytes = [](const int32_t* w) { return reinterpret_cast<const uint8_t*>(w); };
    EXPECT_TRUE(shader->isParameterSetEqual(bytes(a), bytes(b))) << "word 5 lies past 20-byte sets";
    // Word 3 lies inside the set, so this difference counts.
    b[3] = 0;
    EXPECT_FALSE(shader->isParameterSetEqual(bytes(a), bytes(b)));
    shader->setMergeWord2(2);
    shader->setMergeWord5(1);
    EXPECT_EQ(shader->getWord(2), 2);
    EXPECT_EQ(shader->getWord(5), 0) << "word 5 needs 24-byte sets";
    shader->release();

    spec.setBytes = 24;
    shader = makeShader<Merge>(spec);
    ASSERT_NE(shader, nullptr);
    // Makes word 3 equal again, which leaves word 5 as the one difference that the 24-byte set can
    // find.
    b[3] = 1;
    EXPECT_FALSE(shader->isParameterSetEqual(bytes(a), bytes(b)));
    shader->setMergeWord5(1);
    EXPECT_EQ(shader->getWord(5), 1);
    shader->release();
}

TEST_F(DeferredFrameShadersTest, ClusterCountOfAViewportAndTheKeptEnd) {
    auto* shader = makeShader<vxgl::CDebugClusterLightCountShader>(FileSpec{});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getLitCountCeiling(), 10);
    EXPECT_EQ(shader->getEmptyColor()[3], 0.3f);
    vxgl::CDX11Texture* screen = target(1280, 720);
    vxgl::CDX11Surface* surface = screen->getSurface(0);
    // The cluster count is taken from the current viewport, so the 1280 x 720 target has to be
    // open before apply.
    ASSERT_TRUE(m_device->pushColorTargets(&surface, 1, true, 0, 0));
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    shader->apply();
    // 1280 / 64 = 20 exactly, while 720 / 64 = 11.25 is rounded up to 12, so the partly covered
    // last row gets clusters too.
    EXPECT_EQ(shader->getClusterCount()[0], 20);
    EXPECT_EQ(shader->getClusterCount()[1], 12);
    // The end unbinds the count buffer and nothing else (the base end is not run).
    const uint32_t* from = cursor();
    shader->end();
    EXPECT_EQ(countSince(from, "SHADER_RESOURCE_OBJECT"), 1);
    // Unbinding the programs would record one of these commands, so their absence shows that end()
    // stops after the count buffer.
    EXPECT_EQ(countSince(from, "VERTEX_SHADER") + countSince(from, "PIXEL_SHADER"), 0);
    m_device->popRenderTargets();
    shader->release();
    screen->release();
}

TEST_F(DeferredFrameShadersTest, VoxelizeDefaultsAndOutputView) {
    auto* shader = makeShader<vxgl::CVoxelizeShader>(FileSpec{});
    ASSERT_NE(shader, nullptr);
    // 0.03125 is 1 / 32, which matches the default resolution of 32.
    EXPECT_EQ(shader->getTexelSize(), 0.03125f);
    EXPECT_EQ(shader->getResolution()[2], 32);
    // Sixteen floats to a matrix: index 16 + 5 is the second diagonal element of the second
    // matrix.
    EXPECT_EQ(shader->getGridMatrices()[16 + 5], 1.0f) << "identities";
    ASSERT_TRUE(shader->begin());
    ASSERT_TRUE(shader->setPass(0));
    const uint32_t* from = cursor();
    shader->apply();
    EXPECT_EQ(countSince(from, "PIXEL_UAV"), 1);
    shader->clearPass2();
    // Counted from the same start as before, so 2 is the binding made by apply plus one more
    // command from clearPass2, which takes the output view off again.
    EXPECT_EQ(countSince(from, "PIXEL_UAV"), 2);
    shader->end();
    shader->release();
}

} // namespace deferred_frame_shaders_test
