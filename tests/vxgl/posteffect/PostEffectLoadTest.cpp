// The post-effect system over a recording device: loading packages into post effects (block,
// targets, shared vertex shaders, refusals), rendering, the simple functors, parameter containers,
// the technique's state restore and the post-effect vertex shaders.
#include "DisplayListText.h"
#include "vxgl/VxglProbe.h"
#include "PostEffectRuntime.h"
#include "PostEffectWriter.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"
#include "platform/gpu/GpuProgram.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using posteffectfile::floatBytes;
using posteffectfile::PackageDesc;
using posteffectfile::Pass;
using Names = std::vector<std::string>;

// The disassembler's text is read as one command per line, and each line is cut at its first space
// or opening parenthesis, so "DRAW (3)" and "DRAW 3" would both give "DRAW". A line with neither
// is kept whole, because find_first_of then returns npos. Order and duplicates are kept, which
// lets tests compare sequences and count commands.
Names commandNames(const uint32_t* from, const uint32_t* to) {
    std::istringstream lines(testsupport::disassembleDisplayList(from, to));
    Names names;
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(0, line.find_first_of(" (")));
    return names;
}

// Each test gets its own runtime, so the pool, the shader cache and the recorded list start fresh.
// TearDown turns every test into a leak check: a reference that a test or the code under test
// forgets to release shows up as a device object above the baseline.
class PostEffectLoadTest : public testing::Test {
protected:
    void SetUp() override {
        // Counted before the runtime exists, so objects the runtime itself makes must also be gone
        // by the time TearDown compares.
        m_baseline = platform::gpu::liveResourceObjects();
        m_runtime = new testsupport::PostEffectRuntime();
        // A fatal failure here skips the test body, but gtest still calls TearDown, which then
        // deletes a runtime that has no system.
        ASSERT_NE(m_runtime->system, nullptr);
        // Targets sized by a scale are computed from these numbers; the sizing test expects 640 x
        // 360 for a scale of 0.5.
        m_runtime->device->setBackBuffer(1280, 720, 1);
    }
    void TearDown() override {
        // The runtime must go before the count is taken, since its caches hold textures and
        // shaders. A test therefore has to release its own references before it ends.
        delete m_runtime;
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << "device objects left alive";
    }
    // Serialises the description to package bytes and loads those, so tests go through the real
    // reader. The result is null on refusal, with the reason in error if the caller passed one;
    // otherwise the caller owns a reference and must release it.
    vxgl::CPostEffect* load(const PackageDesc& desc, const vxgl::S_PE_SIZE* size = nullptr,
                            const char** error = nullptr) {
        return m_runtime->load(posteffectfile::writePackage(desc), size, error);
    }
    vxgl::CDX11GraphicsDevice* device() const { return m_runtime->device; }

    testsupport::PostEffectRuntime* m_runtime = nullptr;
    int64_t m_baseline = 0;
};

// Two kind-4 targets (textures 1 and 2) switched by the first pass; an exposed float4 and an input.
PackageDesc switchingPackage() {
    // The base package already has texture 0 and render target 0, so what is appended here starts
    // at index 1. Tests rely on these positions: texA is key 1, texB is key 2 and texIn is key 3.
    PackageDesc d = posteffectfile::basePackage();
    d.renderTargets.push_back({1, 32, 32, 0.0f, 0.0f, 1, 0, 0});
    // Both textures name target description 1, yet each must end up with a texture of its own;
    // otherwise exchanging them would have no effect.
    d.textures.push_back({"texA", "", 4, 1});
    d.textures.push_back({"texB", "", 4, 1});
    // An input is filled by the caller, so it names no target description and carries -1.
    d.textures.push_back({"texIn", "", 5, -1});
    d.parameters.push_back({"g_vTint", "TINT", 4, 0, true, -1, floatBytes({1, 0.5f, 0.25f, 1})});
    // A second parameter of the same name with different bytes. Lookups by name must find the
    // first one, and the value 9 would give away a wrong pick.
    d.parameters.push_back({"g_vTint", "", 4, 0, true, -1, floatBytes({9, 9, 9, 9})});
    Pass& copy = d.techniques[0].passes[0];
    copy.functor = "PostEffectFunctorSwitchTex";
    // Functor arguments are floats even where they mean texture keys; these two ask for keys 1 and
    // 2 to be exchanged.
    copy.arguments[0] = 1.0f;
    copy.arguments[1] = 2.0f;
    // Indexes into the parameter list: the pass binds the first g_vTint, not its duplicate.
    copy.parameters = {0};
    d.pixelShaders[0] = posteffectfile::pixelProgram({"g_vTint"}, {"sScene"});
    return d;
}

TEST_F(PostEffectLoadTest, ASecondCreateAnswersTheSystemAndAllocatesNothing) {
    // The heap's live count is compared across the second create, so a system that was built and
    // then thrown away again would pass, but one that was kept would not.
    const int live = m_runtime->heap.live;
    EXPECT_EQ(vxgl::CPostEffectSystem::create(&m_runtime->heap, device()), m_runtime->system);
    EXPECT_EQ(m_runtime->heap.live, live);
    EXPECT_EQ(vxgl::CPostEffectSystem::getInstance(), m_runtime->system);
}

TEST_F(PostEffectLoadTest, APostEffectLivesInOneBlockWithItsTechniquesAndFunctors) {
    PackageDesc desc = switchingPackage();
    // The second technique has two passes of which just the last names a functor, so functor slot
    // and pass index differ: slot 0 must report pass 1.
    desc.techniques.push_back({"Second", {Pass{}, Pass{}}});
    desc.techniques[1].passes[1].functor = "PostEffectFunctorOnce";
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    const auto* start = reinterpret_cast<const uint8_t*>(effect);
    auto inside = [&](const void* p) {
        const auto* at = static_cast<const uint8_t*>(p);
        // The lower bound is strict because the effect itself sits at the start of the block; a
        // part of it has to lie further in.
        return at > start && at < start + effect->getBlockSize();
    };
    EXPECT_TRUE(inside(effect->getTextureList()));
    ASSERT_EQ(effect->getTechniqueCount(), 2u);
    for (int32_t t = 0; t < 2; ++t)
        EXPECT_TRUE(inside(effect->getTechnique(t))) << t;
    // The dynamic_cast checks that the functor name in the package chose the right class, not
    // merely that some functor was made.
    EXPECT_NE(dynamic_cast<vxgl::CPostEffectFunctorSwitchTex*>(effect->getFunctor(0, 0)), nullptr);
    EXPECT_TRUE(inside(effect->getFunctor(0, 0)));
    // A pass without a functor name has none: the next functor takes the first free slot and
    // keeps its own pass index.
    ASSERT_NE(dynamic_cast<vxgl::CPostEffectFunctorOnce*>(effect->getFunctor(1, 0)), nullptr);
    EXPECT_EQ(effect->getFunctor(1, 0)->getPassIndex(), 1);
    EXPECT_EQ(effect->getFunctor(1, 0)->getTechniqueIndex(), 1);
    EXPECT_EQ(effect->getFunctor(1, 0)->getTextureList(), effect->getTextureList());
    // Technique 1 has one functor in spite of its two passes, so slot 1 is empty and answers null,
    // as does a technique index past the end.
    EXPECT_EQ(effect->getFunctor(1, 1), nullptr);
    EXPECT_EQ(effect->getFunctor(2, 0), nullptr);
    // The texture list has room for every texture but the input.
    vxgl::CPostEffectTextureList* list = effect->getTextureList();
    // Scene, texA and texB make three; texIn gets no place at load.
    EXPECT_EQ(list->getCapacity(), 3u);
    EXPECT_EQ(effect->getTechnique(0)->getRefCount(), 1);
    // Replacing a texture hands back the one held; a key without an entry changes nothing.
    vxgl::CDX11Texture* scene = list->findTexture(0);
    ASSERT_NE(scene, nullptr);
    // The list is about to drop its reference to the scene. This extra one keeps the texture alive
    // until it is put back below.
    scene->addRef();
    vxgl::CDX11Texture* other = device()->createRenderTarget(8, 8, 1, 1, 0, 0);
    EXPECT_EQ(list->replaceTexture(0, other), scene);
    EXPECT_EQ(list->findTexture(0), other);
    // One reference is the test's, the other the list's.
    EXPECT_EQ(other->getRefCount(), 2);
    EXPECT_EQ(list->replaceTexture(7, other), nullptr);
    // The returned pointer carries no reference with it: other falls back to 1 below, so the list
    // has let go of its own and the caller must not release for it.
    EXPECT_EQ(list->replaceTexture(0, scene), other);
    EXPECT_EQ(other->getRefCount(), 1);
    scene->release();
    other->release();
    EXPECT_EQ(list->findTexture(1), nullptr) << "container targets arrive with a render";
    // 0x7FFFFFFF is the value for no current technique; it stays until a render is accepted.
    EXPECT_EQ(effect->getCurrentTechnique(), 0x7FFFFFFF);
    effect->release();
}

// Three ways to give a size: a scale of the reference size, fixed pixels, or neither, which means
// the full reference size. An override replaces the back buffer as the reference, so 0.5 gives 256
// of 512, while the fixed 256 x 100 stays as it is.
TEST_F(PostEffectLoadTest, RenderTargetsAreSizedFromTheBackBufferOrTheOverride) {
    PackageDesc desc = posteffectfile::basePackage();
    desc.renderTargets.push_back({1, 0, 0, 0.5f, 0.5f, 1, 0, 0});
    desc.renderTargets.push_back({1, 256, 100, 0.0f, 0.0f, 1, 0, 0});
    desc.renderTargets.push_back({1, 0, 0, 0.0f, 0.0f, 1, 0, 0});
    desc.textures.push_back({"half", "", 3, 1});
    desc.textures.push_back({"fixed", "", 3, 2});
    desc.textures.push_back({"full", "", 3, 3});
    struct Size {
        uint32_t width, height;
    };
    const struct {
        const vxgl::S_PE_SIZE* override;
        Size half, fixed, full;
    } cases[] = {{nullptr, {640, 360}, {256, 100}, {1280, 720}},
                 {new vxgl::S_PE_SIZE{512, 512}, {256, 256}, {256, 100}, {512, 512}}};
    for (const auto& c : cases) {
        vxgl::CPostEffect* effect = load(desc, c.override);
        ASSERT_NE(effect, nullptr);
        const Size expected[3] = {c.half, c.fixed, c.full};
        // Key 0 is the base package's own texture, so the three targets are keys 1 to 3 and the
        // expected sizes sit one index lower.
        for (int32_t key = 1; key <= 3; ++key) {
            const vxgl::CDX11Texture* target = effect->getTextureList()->findTexture(key);
            ASSERT_NE(target, nullptr) << key;
            EXPECT_EQ(target->getWidth(), expected[key - 1].width) << key;
            EXPECT_EQ(target->getHeight(), expected[key - 1].height) << key;
        }
        effect->release();
        // The first case holds null, which delete accepts.
        delete c.override;
    }
}

// Byte 22 of a target description takes part in what a kept texture must match: a later package
// gets the kept texture whose description flag equals its own, not the first one free.
TEST_F(PostEffectLoadTest, KeptTargetsAreSharedOnlyUnderTheSameDescriptionFlag) {
    // Makes one target and one texture for each flag, in the order given, so the first flag
    // belongs to key 1 and the second to key 2. Size and format are the same throughout, which
    // leaves the flag as the sole difference between targets.
    auto package = [](std::vector<uint8_t> notFlags) {
        PackageDesc d = posteffectfile::basePackage();
        for (uint8_t notFlag : notFlags) {
            d.renderTargets.push_back({1, 64, 32, 0.0f, 0.0f, 1, 0, notFlag});
            // The running texture count makes the names differ within a package, and the last
            // field points at the target description pushed just before.
            d.textures.push_back({"work" + std::to_string(d.textures.size()), "", 3,
                                  int32_t(d.renderTargets.size() - 1)});
        }
        return d;
    };
    vxgl::CPostEffect* first = load(package({1, 0}));
    ASSERT_NE(first, nullptr);
    // The byte in the file is the inverse of the flag: 1 in the package means false, 0 means true.
    vxgl::CDX11Texture* flagFalse = first->getTextureList()->findTexture(1);
    vxgl::CDX11Texture* flagTrue = first->getTextureList()->findTexture(2);
    ASSERT_NE(flagFalse, nullptr);
    ASSERT_NE(flagTrue, nullptr);
    EXPECT_NE(flagFalse, flagTrue);
    // The byte is read as zero or nonzero, so 9 must find the same texture as 1. The case for 0
    // comes first because it has to pass over the first pooled texture and take the second.
    const struct {
        uint8_t notFlag;
        vxgl::CDX11Texture* shared;
    } cases[] = {{0, flagTrue}, {1, flagFalse}, {9, flagFalse}};
    for (const auto& c : cases) {
        vxgl::CPostEffect* later = load(package({c.notFlag}));
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->getTextureList()->findTexture(1), c.shared) << int(c.notFlag);
        later->release();
    }
    first->release();
}

TEST_F(PostEffectLoadTest, SharedVertexShadersAreReadOnceAndTheirBytesSkippedAfter) {
    vxgl::CPostEffect* first = load(posteffectfile::basePackage());
    ASSERT_NE(first, nullptr);
    // The second package's kind-0 entry is not a program at all: it is skipped, not read.
    PackageDesc desc = posteffectfile::basePackage();
    // The length stays the same and the content becomes garbage. If the loader tried to build a
    // program from these bytes the load would fail, so success shows they were stepped over.
    desc.vertexShaders[0].code.assign(desc.vertexShaders[0].code.size(), 0xEE);
    vxgl::CPostEffect* second = load(desc);
    ASSERT_NE(second, nullptr);
    vxgl::CPostEffectVertexShader* shared = first->getPackage()->getPassBinding(0)->vertexShader;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(second->getPackage()->getPassBinding(0)->vertexShader, shared);
    EXPECT_EQ(shared->getRefCount(), 3) << "the cache and both packages";
    // A package's own vertex shader (kind 256) is read even then.
    desc.vertexShaders[0].kind = 256;
    // With kind 256 the same garbage is no longer skipped, and the load has to refuse it. Both
    // earlier effects stay alive here, so the shared shader is still in the cache.
    EXPECT_EQ(load(desc), nullptr);
    second->release();
    first->release();
}

TEST_F(PostEffectLoadTest, RefusedPackagesReleaseEverythingTheyMade) {
    // A first load fills the target pool and the shared shader, so later refusals add nothing.
    vxgl::CPostEffect* warm = load(posteffectfile::basePackage());
    ASSERT_NE(warm, nullptr);
    // Both counters are taken while warm is alive and must match exactly after each refusal. One
    // catches heap blocks, the other device objects, since a load can fail after making either.
    const int live = m_runtime->heap.live;
    const int64_t objects = platform::gpu::liveResourceObjects();
    const struct {
        const char* reason;
        // Lambdas without captures convert to a plain function pointer, so each row can carry its
        // own small change to a fresh base package.
        void (*breakIt)(PackageDesc&);
    } cases[] = {
        {"unknown functor type", [](PackageDesc& d) { d.techniques[0].passes[0].functor = "NoSuchFunctor"; }},
        {"pixel shader could not be made", [](PackageDesc& d) { d.pixelShaders[0].assign(16, 0xEE); }},
        {"vertex shader profile, kind or length out of range", [](PackageDesc& d) { d.vertexShaders[0].kind = -1; }},
        {"vertex shader profile, kind or length out of range", [](PackageDesc& d) { d.vertexShaders[0].profile = 5; }},
        {"vertex shader could not be made", [](PackageDesc& d) { d.vertexShaders[0].kind = 9; }},
        {"vertex shader could not be made",
         [](PackageDesc& d) {
             // Kind 256 makes the loader read these bytes instead of taking a shared shader.
             // Without it the garbage would be skipped, because the warm load has already filled
             // the cache.
             d.vertexShaders[0] = {4, 256, std::vector<uint8_t>(8, 0xEE)};
         }},
    };
    for (const auto& c : cases) {
        PackageDesc desc = posteffectfile::basePackage();
        c.breakIt(desc);
        const char* error = nullptr;
        EXPECT_EQ(load(desc, nullptr, &error), nullptr) << c.reason;
        // The text is compared as well, so a package that is refused for another reason than the
        // one it was broken for does not count as a pass.
        EXPECT_STREQ(error, c.reason);
        EXPECT_EQ(m_runtime->heap.live, live) << c.reason;
        EXPECT_EQ(platform::gpu::liveResourceObjects(), objects) << c.reason;
    }
    // A shader blob longer than the header's largest size.
    std::vector<uint8_t> bytes = posteffectfile::writePackage(posteffectfile::basePackage());
    // Lowers the largest size stated in the header to 8 and leaves the blobs alone, so the pixel
    // shader is now longer than the header permits.
    posteffectfile::put32(bytes, posteffectfile::kMaxShaderSizeOffset, 8);
    const char* error = nullptr;
    EXPECT_EQ(m_runtime->load(bytes, nullptr, &error), nullptr);
    EXPECT_STREQ(error, "pixel shader entry short or larger than the largest shader size");
    EXPECT_EQ(m_runtime->heap.live, live);
    warm->release();
}

TEST_F(PostEffectLoadTest, RenderNeedsASceneInputAndAnExistingTechnique) {
    vxgl::CPostEffect* effect = load(posteffectfile::basePackage());
    ASSERT_NE(effect, nullptr);
    vxgl::CDX11Texture* scene = device()->createRenderTarget(16, 16, 1, 1, 0, 0);
    ASSERT_NE(scene, nullptr);
    // The render puts the scene into the list under its semantic, which the later call without an
    // input depends on.
    EXPECT_TRUE(effect->render(scene, 0, nullptr));
    EXPECT_EQ(effect->getCurrentTechnique(), 0);
    EXPECT_EQ(effect->getTextureList()->findTextureBySemantic("INPUT_SCENE"), scene);
    // Out of range: nothing runs and the current technique stays.
    EXPECT_FALSE(effect->render(scene, 1, nullptr));
    EXPECT_FALSE(effect->render(scene, -1, nullptr));
    // The two refused calls must leave the 0 set by the first render, not the index they were
    // asked for.
    EXPECT_EQ(effect->getCurrentTechnique(), 0);
    // The list still holds the scene, so a render without an input runs on it.
    EXPECT_TRUE(effect->render(nullptr, 0, nullptr));
    effect->release();

    // Without an "INPUT_SCENE" texture nothing renders, with or without an input.
    PackageDesc desc = posteffectfile::basePackage();
    desc.textures[0].semantic = "";
    effect = load(desc);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->render(nullptr, 0, nullptr));
    EXPECT_FALSE(effect->render(scene, 0, nullptr));
    // The refusal comes before the technique is recorded as current, so the initial value is still
    // there.
    EXPECT_EQ(effect->getCurrentTechnique(), 0x7FFFFFFF);
    effect->release();
    scene->release();
}

// One parameter for each outcome: index 0 is found in the vertex program, 1 in the pixel program
// and 2 in neither. A location of 0 means not found.
TEST_F(PostEffectLoadTest, ShaderLocationsArePixelFirstAndMissingOnesStayZero) {
    PackageDesc desc = posteffectfile::basePackage();
    desc.parameters.push_back({"g_vTexParam", "", 4, 0, true, -1, floatBytes({1, 1, 0, 0})});
    desc.parameters.push_back({"g_vShared", "", 4, 0, true, -1, floatBytes({0, 0, 0, 0})});
    desc.parameters.push_back({"g_vNowhere", "", 4, 0, true, -1, floatBytes({0, 0, 0, 0})});
    // g_vPad comes first and takes 16 bytes, which moves g_vShared to offset 16. With it at offset
    // 0 the test could not tell a real offset from a missing one.
    desc.pixelShaders[0] = posteffectfile::pixelProgram({"g_vPad", "g_vShared"}, {"sScene"});
    desc.techniques[0].passes[0].parameters = {0, 1, 2};
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    const vxgl::CPostEffectShader* package = effect->getPackage();
    const vxgl::S_PE_PARAMETER_BINDING* vertexOnly = VxglProbe::parameterBinding(*package, 0, 0);
    const vxgl::S_PE_PARAMETER_BINDING* pixel = VxglProbe::parameterBinding(*package, 0, 1);
    const vxgl::S_PE_PARAMETER_BINDING* nowhere = VxglProbe::parameterBinding(*package, 0, 2);
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(vertexOnly->pixelLocation, 0u);
    EXPECT_NE(vertexOnly->vertexLocation, 0u);
    // The register count is taken from the location that was found: the vertex one here, the pixel
    // one for g_vShared below, and 0 when there is neither.
    EXPECT_EQ(vertexOnly->registerWord, vxgl::getConstantHandleCount(vertexOnly->vertexLocation));
    EXPECT_EQ(vxgl::getConstantHandleOffset(pixel->pixelLocation), 16u);
    EXPECT_EQ(pixel->registerWord, vxgl::getConstantHandleCount(pixel->pixelLocation));
    EXPECT_EQ(pixel->typeCode, 4u);
    EXPECT_EQ(nowhere->pixelLocation, 0u);
    EXPECT_EQ(nowhere->vertexLocation, 0u);
    EXPECT_EQ(nowhere->registerWord, 0u);
    const vxgl::S_PE_SAMPLER_BINDING* sampler = package->getSamplerBinding(0, 0);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->found, 1u);
    EXPECT_EQ(sampler->pixelSlot, 0u);
    effect->release();
}

// Single targets of formats 2, 4, 11, 12 and 13 and a pair of format 3 are accepted. Format 1 is
// refused though the device can make such a target, 2 with 3 is refused because they differ
// although each is listed, and an empty set is refused too.
TEST_F(PostEffectLoadTest, CheckedPushAcceptsOneCommonListedFormat) {
    const struct {
        std::vector<int32_t> formats;
        bool pushed;
    } cases[] = {{{2}, true},  {{3, 3}, true}, {{4}, true}, {{11}, true}, {{12}, true},
                 {{13}, true}, {{1}, false},   {{2, 3}, false}, {{}, false}};
    for (const auto& c : cases) {
        std::vector<vxgl::CDX11Texture*> targets;
        for (int32_t format : c.formats)
            targets.push_back(device()->createRenderTarget(8, 8, 1, format, 0, 0));
        // Checked before the push, so a refusal below comes from the formats and not from a target
        // the device failed to make.
        for (vxgl::CDX11Texture* target : targets)
            ASSERT_NE(target, nullptr);
        const bool pushed = vxgl::CPostEffectShader::pushRenderTargetsChecked(device(), targets.data(), nullptr,
                                                                              uint32_t(targets.size()));
        EXPECT_EQ(pushed, c.pushed) << (c.formats.empty() ? -1 : c.formats[0]);
        // A refused push leaves nothing on the target stack, so popping then would unbalance it.
        if (pushed)
            device()->popRenderTargets();
        for (vxgl::CDX11Texture* target : targets)
            target->release();
    }
    // A null entry inside the array is refused like a bad format, without being read as a texture.
    vxgl::CDX11Texture* none[1] = {nullptr};
    EXPECT_FALSE(vxgl::CPostEffectShader::pushRenderTargetsChecked(device(), none, nullptr, 1));
}

// The plain push checks nothing and hands the context the caller's viewport values.
TEST_F(PostEffectLoadTest, ThePlainPushForwardsAnyTargetsWithTheirViewportValues) {
    // Formats 1 and 2 break both rules of the checked push, one unlisted and the two unequal. The
    // checked call must refuse them before the plain call takes the same array.
    vxgl::CDX11Texture* first = device()->createRenderTarget(8, 8, 1, 1, 0, 0);
    vxgl::CDX11Texture* second = device()->createRenderTarget(8, 8, 1, 2, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    vxgl::CDX11Texture* targets[2] = {first, second};
    EXPECT_FALSE(vxgl::CPostEffectShader::pushRenderTargetsChecked(device(), targets, nullptr, 2));
    // Taken just before the push, so word 0 is the header of the push command and the following
    // words are its payload.
    const uint32_t* mark = device()->getCursor();
    ASSERT_TRUE(vxgl::CPostEffectShader::pushRenderTargets(device(), targets, nullptr, 2, false, 15, 0xFF336699u,
                                                           0.5f, 3));
    EXPECT_EQ(device()->getRenderTarget(0), first->getSurface(0));
    EXPECT_EQ(device()->getRenderTarget(1), second->getSurface(0));
    ASSERT_EQ(mark[0] & 0xFFFF, uint32_t(vxgl::DLCMD_PUSH_RENDER_TARGETS));
    // Four values are packed a byte or more apart: 2 | 0 << 8 | 15 << 16 | 3 << 24 gives
    // 0x030F0002. The colour follows in word 2 and the depth in word 3.
    EXPECT_EQ(mark[1], 2u | 0u << 8 | 15u << 16 | 3u << 24) << "count, whole-target flag, clear flags, stencil";
    EXPECT_EQ(mark[2], 0xFF336699u);
    float depth = 0.0f;
    // The depth is stored as the bits of a float, so it is copied rather than converted from the
    // integer word.
    std::memcpy(&depth, &mark[3], sizeof depth);
    EXPECT_EQ(depth, 0.5f);
    device()->popRenderTargets();
    EXPECT_FALSE(vxgl::CPostEffectShader::pushRenderTargets(nullptr, targets, nullptr, 2));
    first->release();
    second->release();
}

TEST_F(PostEffectLoadTest, SharedTexturesServeOneRequestPerFrameAndTheFirstSlotGivesWayWhenFull) {
    vxgl::CPostEffectTextureCreator* creator = m_runtime->creator;
    // The shared slots come after three fixed ones, so they are entries 3 to 50. The loops below
    // count on both numbers.
    ASSERT_EQ(creator->getCapacity(), 48u);
    creator->beginFrame();
    vxgl::CDX11Texture* first = creator->acquire(32, 16, 1, 0, true, false, 3);
    // Each acquire marks its texture as used for the rest of the frame, so the same request must
    // make a second texture instead of handing out one that may still be read.
    vxgl::CDX11Texture* second = creator->acquire(32, 16, 1, 0, true, false, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "one description twice in a frame";
    EXPECT_EQ(first->getRefCount(), 2) << "the caller's and the slot's";
    EXPECT_EQ(creator->find(32, 16, 1, 0), nullptr) << "both in use";
    // A new frame clears the marks but keeps the textures, which is what makes them reusable.
    creator->beginFrame();
    EXPECT_EQ(creator->find(32, 16, 1, 0), first) << "free again, and find marks nothing";
    vxgl::CDX11Texture* again = creator->acquire(32, 16, 1, 0, true, false, 3);
    EXPECT_EQ(again, first);
    // The acquire above marked first again while find had not, so the next match for this
    // description is second.
    EXPECT_EQ(creator->find(32, 16, 1, 0), second);
    EXPECT_EQ(creator->find(32, 16, 7, 0), nullptr) << "another format";

    // Fill the other 46 shared slots, then ask for one description more.
    std::vector<vxgl::CDX11Texture*> held = {first, second, again};
    // first and second take two of the 48 slots, and widths 8 to 53 at height 8 match neither each
    // other nor those two, so each request fills a new slot.
    for (uint32_t i = 0; i < 46; ++i)
        held.push_back(creator->acquire(8 + i, 8, 1, 0, true, false, 3));
    for (uint32_t i = 3; i < 51; ++i)
        ASSERT_NE(creator->getEntryTexture(i), nullptr) << i;
    vxgl::CDX11Texture* extra = creator->acquire(4, 4, 1, 0, true, false, 3);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(creator->getEntryTexture(3), extra) << "the first shared slot takes it";
    // Before this the count was 3: the slot, first and again. The slot gave up its reference and
    // the two callers' remain, so eviction never pulls a texture from under its user.
    EXPECT_EQ(first->getRefCount(), 2) << "the callers keep the texture it held";
    held.push_back(extra);
    for (vxgl::CDX11Texture* texture : held)
        texture->release();
}

TEST_F(PostEffectLoadTest, FixedSlotsUncachedTexturesAndRefusals) {
    vxgl::CPostEffectTextureCreator* creator = m_runtime->creator;
    using C = vxgl::CPostEffectTextureCreator;
    // A fixed slot answers what it holds, whatever is asked; empty, nothing.
    EXPECT_EQ(creator->acquire(32, 16, 1, 0, true, false, 0), nullptr);
    vxgl::CDX11Texture* scene = device()->createRenderTarget(16, 16, 1, 1, 0, 0);
    // Storing adds the slot's own reference. With the creator's here and the one acquire adds for
    // its caller, that makes the 3 expected below.
    creator->store(scene, 0);
    vxgl::CDX11Texture* fixed = creator->acquire(8, 8, 7, 1, true, false, 0);
    EXPECT_EQ(fixed, scene);
    EXPECT_EQ(scene->getRefCount(), 3);
    fixed->release();

    // A replaceable slot keeps a matching texture and replaces another; usage 1 ignores the kind.
    VxglProbe::setReplaceable(*creator, 1, true);
    vxgl::CDX11Texture* depth = creator->acquire(16, 8, 1, 1, true, false, 1);
    ASSERT_NE(depth, nullptr);
    // Kind 1 was asked for and the texture has kind 0, which is also why the later request with
    // kind 0 fits the same slot.
    EXPECT_TRUE(vxgl::matchesPostEffectTexture(depth, 16, 8, 1, 0)) << "surface kind 0";
    vxgl::CDX11Texture* same = creator->acquire(16, 8, 1, 1, true, false, 1);
    EXPECT_EQ(same, depth);
    vxgl::CDX11Texture* bigger = creator->acquire(32, 8, 1, 0, true, false, 1);
    EXPECT_NE(bigger, depth);
    EXPECT_EQ(creator->getEntryTexture(1), bigger);
    // depth and same are one texture with two caller references. The slot's third is gone, because
    // the wider request took its place.
    EXPECT_EQ(depth->getRefCount(), 2) << "the slot let go of it";
    EXPECT_EQ(creator->getEntryFlags(1) & C::kReplaceable, C::kReplaceable);

    // Usage 4 makes a texture nobody keeps: a target, or one the processor fills.
    vxgl::CDX11Texture* own = creator->acquire(16, 8, 1, 0, true, false, 4);
    vxgl::CDX11Texture* filled = creator->acquire(16, 8, 1, 0, false, true, 4);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(filled, nullptr);
    // A count of 1 shows that the caller alone holds the texture; a stored one would have 2.
    EXPECT_EQ(own->getRefCount(), 1);
    EXPECT_NE(own->getSurface(0), nullptr);
    EXPECT_EQ(filled->getRefCount(), 1);
    EXPECT_EQ(creator->find(16, 8, 1, 0), nullptr) << "neither was stored";

    // Usage 5 and textures the device cannot make answer nothing and store nothing.
    EXPECT_EQ(creator->acquire(16, 8, 1, 0, true, false, 5), nullptr);
    EXPECT_EQ(creator->acquire(0, 8, 1, 0, true, false, 3), nullptr);
    EXPECT_EQ(creator->getEntryTexture(3), nullptr);
    EXPECT_EQ(creator->acquire(0, 8, 1, 0, true, false, 1), nullptr);
    // The replacement has to exist before the old texture is dropped, so a failed request leaves
    // the slot as it was.
    EXPECT_EQ(creator->getEntryTexture(1), bigger);

    creator->store(nullptr, 0);
    VxglProbe::setReplaceable(*creator, 1, false);
    for (vxgl::CDX11Texture* texture : {scene, depth, same, bigger, own, filled})
        texture->release();

    // The creator and its entries are one block from the heap: a refused block is no creator.
    m_runtime->heap.refuseNext(1);
    EXPECT_EQ(C::create(&m_runtime->heap, device(), 4), nullptr);
    // Zero shared slots is still a valid creator, with just the fixed ones. A request for a shared
    // texture then answers null instead of handing out one that no slot keeps.
    C* small = C::create(&m_runtime->heap, device(), 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->acquire(8, 8, 1, 0, true, false, 3), nullptr) << "no shared slot to keep it";
    small->release();
}

// ---- functors ----

TEST_F(PostEffectLoadTest, OnceRunsOncePerResetAndTheBaseDoesNothing) {
    // The functor is built in place in this buffer, as in the block of an effect, so the caller
    // supplies room and alignment. The size needed comes back through the last argument.
    alignas(16) uint8_t memory[256];
    size_t size = 0;
    vxgl::CPostEffectFunctor* once = m_runtime->system->createFunctor(memory, "PostEffectFunctorOnce", &size);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(size, sizeof(vxgl::CPostEffectFunctorOnce));
    EXPECT_EQ(once->getRefCount(), 1);
    // The object lives on the stack, so its last release may run the destructor but must not free
    // the memory.
    once->release();

    // In a package, its pass draws on the first run after loading or a reset only.
    PackageDesc desc = posteffectfile::basePackage();
    desc.techniques[0].passes[0].functor = "PostEffectFunctorOnce";
    vxgl::CPostEffect* effect = load(desc);
    ASSERT_NE(effect, nullptr);
    vxgl::CDX11Texture* scene = device()->createRenderTarget(16, 16, 1, 1, 0, 0);
    // Counts the draws recorded by one render by looking at the commands between two cursor
    // positions. The render must report success even when the functor skips its pass, so the draw
    // count is the sole sign of a skip.
    auto draws = [&] {
        const uint32_t* from = device()->getCursor();
        EXPECT_TRUE(effect->render(scene, 0, nullptr));
        const Names names = commandNames(from, device()->getCursor());
        return std::count(names.begin(), names.end(), "DRAW");
    };
    EXPECT_EQ(draws(), 1);
    EXPECT_EQ(draws(), 0);
    effect->getFunctor(0, 0)->reset();
    EXPECT_EQ(draws(), 1);
    EXPECT_EQ(draws(), 0);
    effect->release();
    scene->release();

    vxgl::CPostEffectFunctor base;
    EXPECT_FALSE(base.execute(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_runtime->system->createFunctor(memory, "NoSuchFunctor", &size), nullptr);
    // On an unknown name the size is set to 0 and does not keep the value from the earlier call.
    EXPECT_EQ(size, 0u);
    const int32_t unknown = vxgl::computePostEffectTypeId("NoSuchFunctor");
    for (int i = 0; i < vxgl::kBuiltInPostEffectCreatorCount; ++i) {
        // A creator answers null and size 0 for a type id it does not know, so an unknown type is
        // no error to an individual creator. The id is computed from the functor's name.
        EXPECT_EQ(vxgl::getBuiltInPostEffectCreators()[i]->construct(memory, unknown), nullptr) << i;
        EXPECT_EQ(vxgl::getBuiltInPostEffectCreators()[i]->getSize(unknown), 0u) << i;
    }
}

TEST_F(PostEffectLoadTest, MrtTakesItsTargetKeysAndRefusesCountsOutsideOneToFour) {
    // Word 0 is the count and keys follow it, cut to whole numbers: 3, 5, 6.9 gives keys 5 and 6.
    // The count includes one target without a key word, so a count of 1 reads none and ignores the
    // 5. Refused counts become 0 and leave the keys at their initial 0x7FFFFFFF and 0.
    const struct {
        float words[4];
        uint32_t count;
        int32_t keys[2];
    } cases[] = {{{3.0f, 5.0f, 6.9f, 8.0f}, 3, {5, 6}},
                 {{1.0f, 5.0f, 0, 0}, 1, {0x7FFFFFFF, 0}},
                 {{0.0f, 5.0f, 0, 0}, 0, {0x7FFFFFFF, 0}},
                 {{5.0f, 1.0f, 2.0f, 3.0f}, 0, {0x7FFFFFFF, 0}},
                 {{-2.0f, 0, 0, 0}, 0, {0x7FFFFFFF, 0}}};
    for (const auto& c : cases) {
        vxgl::CPostEffectFunctorMRT mrt;
        // setArguments gets a whole argument block, so the words are copied into a zeroed buffer
        // of the full size.
        uint8_t arguments[vxgl::kPostEffectFunctorArgumentBytes] = {};
        std::memcpy(arguments, c.words, sizeof c.words);
        mrt.setArguments(arguments);
        EXPECT_EQ(mrt.getTargetCount(), c.count) << c.words[0];
        EXPECT_EQ(mrt.getTargetKey(0), c.keys[0]) << c.words[0];
        EXPECT_EQ(mrt.getTargetKey(1), c.keys[1]) << c.words[0];
        // A refused count makes the pass do nothing.
        EXPECT_EQ(mrt.preRender(nullptr, nullptr, nullptr), c.count != 0) << c.words[0];
    }
}

TEST_F(PostEffectLoadTest, SwitchTexSwapsTheContainerTargetsAfterEveryRun) {
    vxgl::CPostEffect* effect = load(switchingPackage());
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->getBindingCount(), 2u);
    // Borrowed pointers: the container owns the targets, so they are compared while it is alive
    // and not released here.
    vxgl::CDX11Texture* a = container->getBinding(0)->target;
    vxgl::CDX11Texture* b = container->getBinding(1)->target;
    ASSERT_NE(a, b) << "each container target is its own";
    vxgl::CDX11Texture* scene = device()->createRenderTarget(16, 16, 1, 1, 0, 0);
    ASSERT_TRUE(effect->render(scene, 0, container));
    // The run saw texture 1 as a, and the keys are exchanged after it.
    EXPECT_EQ(effect->getTextureList()->findTexture(1), a);
    // The targets stay in their bindings and the keys move. Binding 0 now answers to key 2, so the
    // next render finds b under key 1, and after that render the keys are back where they began.
    EXPECT_EQ(container->getBindingKey(0), 2);
    ASSERT_TRUE(effect->render(scene, 0, container));
    EXPECT_EQ(effect->getTextureList()->findTexture(1), b);
    EXPECT_EQ(container->getBindingKey(0), 1);

    // A key without a binding exchanges nothing; the switch still answers true.
    vxgl::CPostEffectFunctorSwitchTex lonely;
    // Key 1 exists in the container and key 7 does not, so a half-done exchange would show as a
    // changed key in binding 0.
    const float words[4] = {1.0f, 7.0f, 0, 0};
    uint8_t arguments[vxgl::kPostEffectFunctorArgumentBytes] = {};
    std::memcpy(arguments, words, sizeof words);
    lonely.setArguments(arguments);
    EXPECT_TRUE(lonely.postRender(container, nullptr, nullptr));
    EXPECT_EQ(container->getBindingKey(0), 1);
    EXPECT_EQ(container->getBindingKey(1), 2);
    container->release();
    effect->release();
    scene->release();
}

// ---- containers ----

TEST_F(PostEffectLoadTest, ContainersHoldDefaultsAndCheckWrites) {
    vxgl::CPostEffect* effect = load(switchingPackage());
    ASSERT_NE(effect, nullptr);
    // Extra bytes that are no multiple of 8 still leave the targets' bindings aligned.
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(83);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(effect->getRefCount(), 2);
    ASSERT_EQ(container->getNodeCount(), 3u) << "two parameters and the input";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(container->getBinding(0)) % alignof(vxgl::S_PE_RENDER_TARGET_BINDING), 0u);
    // The first of two equal names.
    EXPECT_EQ(container->getParameterIndex("g_vTint"), 0);
    EXPECT_EQ(container->getParameterIndexBySemantic("TINT"), 0);
    EXPECT_EQ(container->getParameterIndex("texIn"), 2);
    EXPECT_EQ(container->getParameterIndex("none"), -1);
    uint32_t size = 0;
    int32_t type = 0, count = 0;
    // This points into the container's own storage, not at a copy: the checks on tint further down
    // see the values that later writes put there.
    const auto* tint = static_cast<const float*>(container->getValue("g_vTint", &size, &type, &count));
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(tint[1], 0.5f);
    bool dirty = false;
    container->getNodeValue(container->getFirstNode(), nullptr, nullptr, nullptr, &dirty);
    EXPECT_TRUE(dirty) << "defaults are written like any value";

    const float values[4] = {2, 3, 4, 5};
    // The size must match the parameter's 16 bytes exactly. 12 is refused outright, and tint[0]
    // shows that no part of it was written.
    EXPECT_FALSE(container->setValue("g_vTint", values, 12));
    EXPECT_EQ(tint[0], 1.0f);
    EXPECT_TRUE(container->setValueAt(256, values, 16)) << "index 256 is node 0";
    EXPECT_EQ(tint[3], 5.0f);
    EXPECT_FALSE(container->setValueAt(-1, values, 16));
    // A failed read also resets its results, so the 16 and 4 left from the read above cannot be
    // mistaken for an answer.
    EXPECT_EQ(container->getValueAt(-1, &size, &type, &count), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(type, 0x7FFFFFFF);

    // Textures go into input nodes only.
    vxgl::CDX11Texture* input = device()->createRenderTarget(8, 8, 1, 1, 0, 0);
    EXPECT_FALSE(container->setTextureAt(0, input));
    EXPECT_TRUE(container->setTexture("texIn", input));
    EXPECT_EQ(container->getTextureAt(2), input);
    EXPECT_EQ(container->getTextureAt(0), nullptr);
    // The caller must keep an input texture alive for as long as the container may be rendered
    // with.
    EXPECT_EQ(input->getRefCount(), 1) << "the container does not hold its inputs";
    input->release();

    EXPECT_EQ(container->addParameter("g_extra", 84, 1), -1) << "a type of size 0";
    // Nodes 0 to 2 exist already, so the new one is 3. Two elements of 16 bytes use 32 of the 83
    // extra bytes, and the four asked for next would need 64 more, which no longer fits.
    EXPECT_EQ(container->addParameter("g_extra", 4, 2), 3);
    EXPECT_EQ(container->getNodeCount(), 4u);
    EXPECT_FALSE(container->setValue("g_extra", values, 32)) << "no parameter record carries it";
    EXPECT_EQ(container->addParameter("g_more", 4, 4), -1) << "the extra space is taken";

    // Exchanging twice restores the first arrangement, so the checks that follow start from key 1
    // in binding 0.
    EXPECT_TRUE(container->swapRenderTargets(1, 2));
    EXPECT_TRUE(container->swapRenderTargets(1, 2));
    EXPECT_EQ(container->getBindingKey(0), 1);
    EXPECT_STREQ(container->getBindingName(0), "texA");
    EXPECT_FALSE(container->swapRenderTargets(1, 9));
    EXPECT_EQ(container->getBindingKey(0), 1);
    // Accepted because this container was made by this effect; the same call with another effect's
    // container is refused at the end of the test.
    EXPECT_TRUE(m_runtime->system->recreateResources(effect, container));
    container->release();
    // The container held a reference to its effect, so the effect outlives it whichever the caller
    // releases first.
    EXPECT_EQ(effect->getRefCount(), 1);

    // A package with nothing exposed and no container targets gives an empty container.
    vxgl::CPostEffect* plain = load(posteffectfile::basePackage());
    ASSERT_NE(plain, nullptr);
    vxgl::CPostEffectParamContainer* empty = plain->createParamContainer(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getNodeCount(), 0u);
    EXPECT_EQ(empty->getParameterIndex("g_vTint"), -1);
    // Null result pointers are allowed, even on a failing read.
    EXPECT_EQ(empty->getValueAt(0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(empty->swapRenderTargets(1, 2));
    EXPECT_FALSE(m_runtime->system->recreateResources(effect, empty)) << "another effect's container";
    empty->release();
    plain->release();
    effect->release();
}

// ---- technique ----

// Changes blend, depth, alpha test and scissor, as a pass might.
class StateChangingFunctor final : public vxgl::CPostEffectFunctor {
public:
    // These functors come from new, unlike those built inside an effect's block, so they have to
    // free themselves.
    void destroySelf() override { delete this; }
    bool execute(vxgl::CPostEffectParamContainer*, vxgl::CDX11SynergisticGraphicsContext* context,
                 vxgl::CPostEffectShader*) override {
        ++runs;
        context->setBlendEnable(0, true);
        context->setBlendEnable(3, true);
        context->setBlendMode(0x12345);
        context->setAlphaTestEnable(true);
        context->setAlphaTestFunc(4, 77);
        context->setDepthWriteEnable(true);
        context->setDepthFunc(5);
        context->setScissorEnable(true);
        context->setScissorRect({1, 2, 3, 4});
        return false;
    }
    int runs = 0;
};

TEST_F(PostEffectLoadTest, TechniquesRestoreTheRenderStateTheirFunctorsChanged) {
    vxgl::CDX11GraphicsDevice* context = device();
    vxgl::CDX11Texture* target = context->createRenderTarget(16, 16, 1, 1, 0, 0);
    vxgl::CDX11Surface* surface = target->getSurface(0);
    ASSERT_TRUE(context->pushColorTargets(&surface, 1, true, 0, 0));
    // Set after the push because the rectangle belongs to the current render target set, which is
    // also where it is read back.
    context->setScissorRect({0, 0, 16, 16});
    // Depth test on and depth write off are the opposite of what happens during the run, so a
    // missing restore of either one shows.
    context->setDepthTestEnable(true);
    context->setDepthWriteEnable(false);
    // A copy, not a reference: the cache changes with each command, and the comparison needs the
    // values from before the run.
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE before = context->getRecordCache();

    // sizeFor gives a compile-time size, so the technique and its functor slots can be built in a
    // stack buffer. destroySelf then ends the object without freeing that memory.
    alignas(16) uint8_t empty[vxgl::CPostEffectTechnique::sizeFor(0)];
    vxgl::CPostEffectTechnique* none = vxgl::CPostEffectTechnique::construct(empty, 0, 0, nullptr);
    const uint32_t* from = context->getCursor();
    EXPECT_TRUE(none->execute(nullptr, context, nullptr));
    EXPECT_EQ(context->getCursor(), from) << "no passes, nothing recorded";
    none->destroySelf();

    alignas(16) uint8_t memory[vxgl::CPostEffectTechnique::sizeFor(2)];
    vxgl::CPostEffectTechnique* technique = vxgl::CPostEffectTechnique::construct(memory, 0, 2, nullptr);
    auto* first = new StateChangingFunctor();
    auto* second = new StateChangingFunctor();
    // A new functor starts without a reference. The one added here is what the technique takes
    // over and gives up when it is destroyed.
    first->addRef();
    second->addRef();
    first->addRef(); // kept for the check after the technique is gone
    ASSERT_TRUE(technique->addFunctor(first));
    ASSERT_TRUE(technique->addFunctor(second));
    EXPECT_FALSE(technique->addFunctor(first)) << "every slot is taken";
    from = context->getCursor();
    EXPECT_TRUE(technique->execute(nullptr, context, nullptr)) << "whatever the functors answer";
    const Names names = commandNames(from, context->getCursor());
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(second->runs, 1);
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& after = context->getRecordCache();
    // The functor turned on targets 0 and 3; checking all eight also shows that the restore
    // disturbs no other.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(after.blendEnable[t], before.blendEnable[t]) << t;
    EXPECT_EQ(after.blendWords[0], before.blendWords[0]);
    EXPECT_EQ(after.alphaTest, before.alphaTest);
    EXPECT_EQ(after.alphaFunc, before.alphaFunc);
    EXPECT_EQ(after.alphaReference, before.alphaReference);
    EXPECT_EQ(after.depthWrite, before.depthWrite);
    EXPECT_EQ(after.depthTest, before.depthTest);
    EXPECT_EQ(after.depthFunc, before.depthFunc);
    EXPECT_EQ(after.scissorTest, before.scissorTest);
    EXPECT_EQ(context->getRenderTargetSet()->scissors[0].width, 16);
    // The run turned the depth test off and the restore back on; depth writes were already off
    // before the run, so only the functor's change is undone. The restore order is fixed.
    const Names restore = {"BLEND_ENABLE",  "BLEND_ENABLE",     "BLEND_MODE",       "ALPHA_TEST_ENABLE",
                           "ALPHA_TEST_FUNC", "DEPTH_WRITE_ENABLE", "DEPTH_TEST_ENABLE", "DEPTH_FUNC",
                           "SCISSOR_ENABLE", "SET_SCISSOR_RECTS"};
    ASSERT_GE(names.size(), restore.size());
    EXPECT_EQ(names.front(), "DEPTH_TEST_ENABLE");
    EXPECT_EQ(Names(names.end() - long(restore.size()), names.end()), restore);
    technique->destroySelf();
    // Two references were added and the technique gave up one, so the test's own remains and the
    // functor could still be read above.
    EXPECT_EQ(first->getRefCount(), 1);
    first->release();
    context->popRenderTargets();
    target->release();
}

// ---- vertex shaders ----

TEST_F(PostEffectLoadTest, SharedVertexShadersByKindAndProfile) {
    vxgl::PostEffectVertexShaderCache& cache = m_runtime->system->getVertexShaders();
    const std::vector<uint8_t> code = posteffectfile::quadVertexProgram(true);
    // The first request for a profile and kind reads the program; the cache then keeps a reference
    // of its own.
    vxgl::CPostEffectVertexShader* a = cache.acquire(4, 3, code.data(), uint32_t(code.size()), device(),
                                                     &m_runtime->heap);
    // No code is passed at all, which works because the cached shader is found first. Cache and
    // two callers make the count of 3.
    vxgl::CPostEffectVertexShader* b = cache.acquire(4, 3, nullptr, 0, device(), &m_runtime->heap);
    // The same kind under another profile is a separate cache entry, even with identical bytes.
    vxgl::CPostEffectVertexShader* c = cache.acquire(2, 3, code.data(), uint32_t(code.size()), device(),
                                                     &m_runtime->heap);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getRefCount(), 3);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(a->getKind(), 3);
    EXPECT_EQ(a->getVertexStream(), cache.getQuadStream());
    // Kind 256 bypasses the cache: the same bytes give two objects, each held by its caller alone.
    vxgl::CPostEffectVertexShader* user1 = cache.acquire(4, 256, code.data(), uint32_t(code.size()), device(),
                                                         &m_runtime->heap);
    vxgl::CPostEffectVertexShader* user2 = cache.acquire(4, 256, code.data(), uint32_t(code.size()), device(),
                                                         &m_runtime->heap);
    ASSERT_NE(user1, nullptr);
    EXPECT_NE(user1, user2);
    EXPECT_EQ(user1->getRefCount(), 1);
    // The code is valid here, so it is the kind that is refused; 9 and 255 are neither shared
    // kinds nor 256.
    EXPECT_EQ(cache.acquire(4, 9, code.data(), uint32_t(code.size()), device(), &m_runtime->heap), nullptr);
    EXPECT_EQ(cache.acquire(4, 255, code.data(), uint32_t(code.size()), device(), &m_runtime->heap), nullptr);

    // Applying binds the program, the quad declaration and the quad stream in slot 0.
    a->apply(device());
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& bound = device()->getRecordCache();
    EXPECT_EQ(bound.shaders[0], reinterpret_cast<uint64_t>(a->getDeviceShader()));
    ASSERT_NE(a->getVertexDeclaration(), nullptr);
    EXPECT_EQ(bound.declaration, reinterpret_cast<uint64_t>(a->getVertexDeclaration()));
    EXPECT_EQ(bound.streams[0], a->getVertexStream());
    EXPECT_EQ(bound.strides[0], 24u);

    // Sixteen taps in eight registers: offsets past them are dropped, and the commit writes the
    // placing constants and the eight registers.
    float offsets[10][4];
    // The values are numbered through, so any float tells which offset it came from: offset 7
    // starts with 7 * 4 = 28.
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 4; ++k)
            offsets[i][k] = float(i * 4 + k);
    a->setSamplingOffsets(offsets, 10);
    vxgl::CDX11Texture* target = device()->createRenderTarget(16, 8, 1, 1, 0, 0);
    vxgl::CDX11Surface* surface = target->getSurface(0);
    // The commit divides by the size of the bound target, so one must be pushed first: 4 / 16 and
    // 2 / 8 both give 0.25.
    ASSERT_TRUE(device()->pushColorTargets(&surface, 1, true, 0, 0));
    VxglProbe::setPositionOffset(*a, 4.0f, 2.0f);
    const uint32_t* from = device()->getCursor();
    a->commitParameters(device());
    // The words are copied out at once, so later recording cannot disturb the checks.
    const std::vector<uint32_t> words(from, static_cast<const uint32_t*>(device()->getCursor()));
    EXPECT_EQ(commandNames(words.data(), words.data() + words.size()),
              (Names{"CONSTANTS_VS", "CONSTANTS_VS", "CONSTANT_ARRAY_VS"}));
    float position[2];
    std::memcpy(position, &words[2], sizeof position);
    EXPECT_EQ(position[0], 0.25f);
    EXPECT_EQ(position[1], 0.25f);
    // Each of the two constant commands is 2 words of header and 4 of values. The array command
    // has 3 words of header and 8 registers of 4 words, 47 in all.
    ASSERT_EQ(words.size(), 6u + 6u + 3u + 32u);
    // Word 14 is the last header word of the array command, 6 + 6 + 2, and holds the register
    // count in its upper half.
    EXPECT_EQ(words[14] >> 16, 8u) << "eight registers";
    float last[4];
    // The last four words of the list are register 7. Had offsets 8 and 9 been written as well, it
    // would end with 36 to 39.
    std::memcpy(last, &words.back() - 3, sizeof last);
    EXPECT_EQ(last[0], 28.0f) << "register 7 holds offset 7";

    // A program without the constants commits nothing.
    platform::gpu::ProgramBuilder builder(0);
    builder.input("POSITION", 0, 0);
    const std::vector<uint8_t> plain = builder.build();
    // Kind 0 has not been requested in this test, so the cache has no entry for it and builds the
    // shader from this small program.
    vxgl::CPostEffectVertexShader* quiet = cache.acquire(4, 0, plain.data(), uint32_t(plain.size()), device(),
                                                         &m_runtime->heap);
    ASSERT_NE(quiet, nullptr);
    // A handle of 0 stands for a constant the program lacks, and the commit skips it, so the
    // cursor does not move.
    EXPECT_EQ(quiet->getPositionOffsetHandle(), 0u);
    from = device()->getCursor();
    quiet->commitParameters(device());
    EXPECT_EQ(device()->getCursor(), from);
    device()->popRenderTargets();
    target->release();
    // a and b are one shader listed twice, once for each acquire. The references held by the cache
    // go with the runtime.
    for (vxgl::CPostEffectVertexShader* shader : {a, b, c, user1, user2, quiet})
        shader->release();
}

} // namespace
