// The deferred frame on a graphics device: the order of its passes under the two event-command
// flags and the order mode, the stencil test each lighting shader draws under, what a missing
// shader or object skips, the reflection target's clear and the reflection settings' clamps.
// The passes are read back as the debug events and commands the recording context wrote.
#include "DisplayListText.h"
#include "framework/FrameworkProbe.h"
#include "vxgl/VxglProbe.h"
#include "ResourceTestSupport.h"
#include "../../vxgl/shader/ShaderTestSupport.h"
#include "EventTextSupport.h"
#include "FieldSceneWriter.h"

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/PrimSetDraw.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/accessory/HeightFogAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Primitive2DPrograms.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/Stream.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/material/RealtimeLocalReflectionShader.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/StandInLog.h"
#include "vxgl/system/System.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

using namespace ambrix;

namespace {

using Lines = std::vector<std::string>;

// A one-pass shader that notes, at each draw, its name and the stencil test the context holds.
class StencilSpyShader : public vxgl::CShader {
public:
    StencilSpyShader(const char* name, vxgl::CDX11SynergisticGraphicsContext* context, Lines* draws)
        : m_name(name), m_context(context), m_draws(draws) {}
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override {
        const auto& cache = m_context->getRecordCache();
        std::string line = m_name + " " + (cache.stencil ? "on" : "off") + " " + std::to_string(cache.stencilFunc) + "," +
                           std::to_string(cache.stencilReference) + "," + std::to_string(cache.stencilReadMask);
        // A draw that writes only some stencil bits: the bits, and the operation on a pass.
        if (cache.stencil && cache.stencilWriteMask != 0xFF)
            line += " writes " + std::to_string(cache.stencilWriteMask) + " by " + std::to_string(cache.stencilOps[2]);
        m_draws->push_back(line);
        if (blends != nullptr)
            blends->push_back(m_name + (cache.blendEnable[0] ? " blended" : " unblended"));
    }

    // When set, each draw also notes whether target 0 blends.
    Lines* blends = nullptr;

private:
    std::string m_name;
    vxgl::CDX11SynergisticGraphicsContext* m_context;
    Lines* m_draws;
};

// A one-pass shader that notes, at each draw, its name and how many point lights the scene
// context holds.
class PointLightSpyShader : public vxgl::CShader {
public:
    PointLightSpyShader(const char* name, const vxgl::CSceneContext* lights, Lines* draws)
        : m_name(name), m_lights(lights), m_draws(draws) {}
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override { m_draws->push_back(m_name + " " + std::to_string(m_lights->getPointLightCount())); }

private:
    std::string m_name;
    const vxgl::CSceneContext* m_lights;
    Lines* m_draws;
};

// The indirect-light writer of the pass, noting at each draw which texture each input holds.
class IndirectSpyShader : public vxgl::CWriteIndirectPassShader {
public:
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override {
        indirect.push_back(getIndirectBinding());
        fourthInput.push_back(getInputBinding(3));
        const vxgl::CLPVParameter* propagation = vxgl::getLPVParameter();
        propagationScale.push_back(propagation != nullptr ? propagation->getDiffuseScale() : -1.0f);
    }

    std::vector<const vxgl::S_TEXTURE_DATA*> indirect;
    std::vector<const vxgl::S_TEXTURE_DATA*> fourthInput;
    // The scale of the process-wide light propagation at each draw (-1 with none installed).
    std::vector<float> propagationScale;
};

// The reflection merge of the pass, noting at each draw what it was given.
class MergeSpyShader : public vxgl::CPhysicallyBasedMergeRLR2Shader {
public:
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override {
        reflections.push_back(VxglProbe::mergeBinding(*this, kUsageMergeReflection));
        fourthInputs.push_back(getInputBinding(1 + 3));
        mergeZ.push_back(getMerge()[2]);
    }

    std::vector<const vxgl::S_TEXTURE_DATA*> reflections;
    std::vector<const vxgl::S_TEXTURE_DATA*> fourthInputs;
    std::vector<float> mergeZ;
};

// A one-pass merge that binds the given vertex program as its file's program would.
class VertexProgramMergeShader : public vxgl::CPhysicallyBasedMergeRLR2Shader {
public:
    explicit VertexProgramMergeShader(vxgl::CDX11SynergisticGraphicsContext* context) : m_context(context) {}
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override { m_context->setVertexShader(program); }

    vxgl::CDX11HLVertexShader* program = nullptr;

private:
    vxgl::CDX11SynergisticGraphicsContext* m_context;
};

class RecordingRiver : public DeferredRiver {
public:
    void preRender() override { ++preRenders; }
    void renderGBuffer(const vxgl::S_CAMERA*) override { ++gBuffers; }
    vxgl::CDX11Texture* getIndirectTarget() override { return indirect; }
    vxgl::CDX11Texture* getRefractionTexture(int32_t) override { return nullptr; }
    bool inView(const vxgl::S_CAMERA*) override { return seen; }
    bool screenBounds(const vxgl::S_CAMERA*, float out[4]) override {
        std::copy(std::begin(bounds), std::end(bounds), out);
        return bounded;
    }
    bool seen = true;
    bool bounded = false;
    float bounds[4] = {};
    int preRenders = 0;
    int gBuffers = 0;
    vxgl::CDX11Texture* indirect = nullptr;
};

class ByteSink : public vxgl::IOutputStream {
public:
    int32_t writeByte(uint8_t byte) override {
        out.push_back(byte);
        return 1;
    }
    uint64_t write(const void* buffer, uint64_t offset, uint64_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer) + offset;
        out.insert(out.end(), bytes, bytes + count);
        return count;
    }
    std::vector<uint8_t> out;
};

class DeferredSequenceTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ASSERT_TRUE(m_device->setEventMarkersEnabled(true));
        m_stateManager = vxgl::CShaderStateManager::create(nullptr, nullptr);
        ASSERT_NE(m_stateManager, nullptr);
        ASSERT_TRUE(initRenderResources(m_device));
        vxgl::CDX11Texture* shared[4] = {};
        for (vxgl::CDX11Texture*& target : shared)
            target = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
        vxgl::CDX11Texture* depth = m_device->createRenderTarget(64, 32, 1, 5, 0, 0);
        setSceneRenderTargets(shared, 4, depth);
        for (vxgl::CDX11Texture* target : shared)
            target->release();
        depth->release();

        m_view.view = Matrix4::identity();
        m_view.projection = Matrix4::identity();
        m_view.eye = Vector4(0.0f, 0.0f, 2.0f, 1.0f);
        m_view.nearPlane = 1.0f;
        m_view.farPlane = 100.0f;
        m_view.fov = 1.0f;
        m_view.aspect = 2.0f;
        m_manager = std::make_unique<RenderManager>();
        m_manager->cameraBlock = &m_view;
        m_manager->initialize(nullptr, RenderManager::kObjectCapacity);
        m_manager->environment = &m_environment;
        m_manager->setCoordinatorMask(RenderManager::kAllGroupsMask);
        m_manager->setSemiTransOrderMode(1);
        // The scene colour the passes draw over.
        vxgl::CDX11Surface* scene[1] = {getSharedRenderTarget(2)->getSurface(0)};
        ASSERT_TRUE(m_device->pushColorTargets(scene, 1, true, 0, 0));
        // The frames here have skin unless a test says otherwise.
        noteSubsurfaceMark();
    }
    void TearDown() override {
        clearSubsurfaceMarks();
        for (int32_t slot = 0; slot < kWellKnownShaderCount; ++slot)
            setWellKnownShader(WellKnownShader(slot), nullptr);
        if (m_device->hasRenderTargets())
            m_device->popRenderTargets(0);
        // The recorded frame runs before the manager's pass objects let their targets go.
        m_device->present();
        m_manager.reset();
        setSceneRenderTargets(nullptr, 0, nullptr);
        releaseRenderResources();
        if (m_stateManager != nullptr)
            m_stateManager->release();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }

    // Stands a spy in for each of the lighting shaders the passes look up by name.
    void installSpies() {
        static constexpr WellKnownShader kSlots[] = {kShaderDsCll,   kShaderDsCharaCll, kShaderDsCharaS4Cll,
                                                     kShaderDsCllRr, kShaderMrlr,       kShaderWid};
        for (const WellKnownShader slot : kSlots) {
            m_spies.emplace_back(std::make_unique<StencilSpyShader>(kWellKnownShaderNames[slot], m_device, &m_draws));
            setWellKnownShader(slot, m_spies.back().get());
        }
    }

    // A reflection shader of three passes whose file stores two sets of its fixed options: one with
    // the G-buffer input unclamped (word 4 = 5) and the second input never clamped (word 10 = -1),
    // one with those values in words 1 and 5.
    vxgl::CPhysicallyBasedRealtimeLocalReflectionShader* makeReflectionShader() {
        using Rlr = vxgl::CPhysicallyBasedRealtimeLocalReflectionShader;
        shaderfile::ShaderFileDesc desc;
        desc.version = "3000";
        desc.passCount = 3;
        desc.programs[0].push_back(
            shaderfile::programContainer(0, {"cDiff"}, shaderfile::VertexInputs::None));
        desc.programs[1].push_back(shaderfile::programContainer(1, {"cDiff"}));
        shaderfile::TextureSlotBlock block;
        block.entries = {{128, 0, 0, 8, "sDepth"}, {129, 0, 1, 8, "sColor"}, {130, 0, 2, 8, "sGBuffer2"}};
        desc.blocks.push_back(block);
        desc.parameterSetSize = 60;
        const std::vector<int32_t> sets[2] = {{0, 5, 0, 0, 0, -1, 0, 2, 0, 128, 0, 0, 0, 0, 0},
                                              {0, 0, 0, 0, 5, 0, 0, 2, 0, 128, -1, 0, 0, 0, 0}};
        for (const std::vector<int32_t>& words : sets) {
            std::vector<uint8_t> set(60);
            std::memcpy(set.data(), words.data(), 60);
            desc.parameterSets.push_back(set);
        }
        desc.techniques.assign(desc.parameterSets.size() * desc.passCount, {0, 0, -1, -1, -1, -1, 0});
        vxgl::CShaderFile* file =
            shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), vxgl::getSystem()->getAllocator());
        if (file == nullptr)
            return nullptr;
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        return static_cast<Rlr*>(
            vxgl::createShader<Rlr>(m_device, file, 0, nullptr, allocator, true, m_stateManager));
    }

    // A deferred lighting shader of one pass whose file holds one light configuration a row of
    // light counts (directional, point, spot, hemisphere).
    using LightCounts = std::array<int32_t, 4>;
    vxgl::CShader* makeLightingShader(const std::vector<LightCounts>& configurations) {
        shaderfile::ShaderFileDesc desc;
        desc.version = "3000";
        desc.passCount = 1;
        desc.programs[0].push_back(shaderfile::programContainer(0, {"cDiff"}, shaderfile::VertexInputs::None));
        desc.programs[1].push_back(shaderfile::programContainer(1, {"cDiff"}));
        desc.blocks.push_back(shaderfile::TextureSlotBlock{});
        for (const LightCounts& c : configurations)
            desc.states[0].push_back(shaderfile::wordRecord({0, c[0], c[1], c[2], c[3], 0, 0, 0, 0, 0, 0, 0}));
        desc.techniques.assign(configurations.size(), {0, 0, -1, -1, -1, -1, 0});
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), allocator);
        if (file == nullptr)
            return nullptr;
        return vxgl::createShader<vxgl::CPhysicallyBasedDeferredShadingShader>(m_device, file, 0, nullptr, allocator,
                                                                               true, m_stateManager);
    }

    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // The render resources made again over a screen-sized scene depth, so that the G-buffer is
    // their five screen-sized targets over it.
    void makeScreenSizedGBuffer() {
        vxgl::CDX11Texture* shared[4] = {};
        for (int32_t i = 0; i < 4; ++i)
            shared[i] = getSharedRenderTarget(i);
        vxgl::CDX11Texture* depth = m_device->createRenderTarget(uint32_t(getScreenWidth()),
                                                                 uint32_t(getScreenHeight()), 1, 5, 0, 0);
        ASSERT_NE(depth, nullptr);
        setSceneRenderTargets(shared, 4, depth);
        depth->release();
        releaseRenderResources();
        ASSERT_TRUE(initRenderResources(m_device));
        for (int32_t i = 0; i < 5; ++i)
            ASSERT_NE(getRenderTargetA(i), nullptr) << "G-buffer target " << i;
    }
    // A recorded command's operand word.
    static uint32_t operandOf(const std::string& line) {
        const size_t space = line.find(' ');
        return space == std::string::npos ? 0u : uint32_t(std::stoul(line.substr(space + 1), nullptr, 16));
    }
    Lines commandsSince(const uint32_t* from) const {
        std::istringstream lines(testsupport::disassembleDisplayList(from, cursor()));
        Lines out;
        for (std::string line; std::getline(lines, line);)
            out.push_back(line);
        return out;
    }
    // The debug events in the order they began, "/" marking each end.
    Lines eventsSince(const uint32_t* from) const {
        Lines out;
        for (const std::string& line : commandsSince(from)) {
            if (line.rfind("END_EVENT", 0) == 0) {
                out.push_back("/");
                continue;
            }
            if (line.rfind("BEGIN_EVENT", 0) == 0)
                out.push_back(eventText(line));
        }
        return out;
    }
    static std::string eventText(const std::string& line) { return rendertest::beginEventText(line); }
    static Lines beginsOnly(const Lines& events) {
        Lines out;
        std::copy_if(events.begin(), events.end(), std::back_inserter(out), [](const std::string& e) { return e != "/"; });
        return out;
    }
    static long countOf(const Lines& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    static ptrdiff_t indexOf(const Lines& lines, const std::string& name) {
        const auto found = std::find(lines.begin(), lines.end(), name);
        return found == lines.end() ? -1 : found - lines.begin();
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_stateManager = nullptr;
    vxgl::S_CAMERA m_view{};
    EnvData m_environment;
    std::unique_ptr<RenderManager> m_manager;
    std::vector<std::unique_ptr<StencilSpyShader>> m_spies;
    Lines m_draws;
};

TEST_F(DeferredSequenceTest, PassOrderFollowsThePrePassPlacementAndTheTransparentFirstFlag) {
    installSpies();
    struct Row {
        uint8_t early;
        uint8_t transparentFirst;
        // Top-level passes of the sequence, in order.
        Lines passes;
    };
    const Row rows[] = {
        {1, 0, {"deferredIndirectPass", "deferredShadingPass", "refractionPrePass", "heightFogPass",
                "realtimeLocalReflectionPass", "mergeReflectionPass", "1st refraction", "2nd refraction", "Outline",
                "Alpha"}},
        {0, 0, {"deferredIndirectPass", "deferredShadingPass", "heightFogPass", "realtimeLocalReflectionPass",
                "mergeReflectionPass", "refractionPrePass", "1st refraction", "2nd refraction", "Outline", "Alpha"}},
        {2, 1, {"deferredIndirectPass", "deferredShadingPass", "heightFogPass", "realtimeLocalReflectionPass",
                "mergeReflectionPass", "Alpha", "1st refraction", "2nd refraction", "Outline"}},
    };
    const Lines topLevel = {"deferredIndirectPass", "deferredShadingPass", "refractionPrePass", "heightFogPass",
                            "realtimeLocalReflectionPass", "mergeReflectionPass", "1st refraction",
                            "2nd refraction", "Outline", "Alpha", "deferredRiverPass"};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "early " << int(row.early) << ", transparent first " << int(row.transparentFirst));
        m_manager->setRefractionPrePassEarly(row.early);
        m_manager->setTransparentFirst(row.transparentFirst);
        const vxgl::S_RENDER_TARGET_SET* before = m_device->getRenderTargetSet();
        const uint32_t* from = cursor();
        m_manager->renderDeferred(*m_device);
        const Lines events = eventsSince(from);
        // The pre-pass inside the reflection pass is not the sequence's own: keep the top level.
        Lines passes;
        int depth = 0;
        for (const std::string& e : events) {
            if (e == "/") {
                --depth;
                continue;
            }
            if (depth == 0 && std::find(topLevel.begin(), topLevel.end(), e) != topLevel.end())
                passes.push_back(e);
            ++depth;
        }
        EXPECT_EQ(passes, row.passes);
        EXPECT_EQ(depth, 0) << "every event ends";
        EXPECT_EQ(m_device->getRenderTargetSet(), before) << "every push is popped";
        EXPECT_EQ(countOf(commandsSince(from), "PUSH_RENDER_TARGETS"), countOf(commandsSince(from), "POP_RENDER_TARGETS"));
        EXPECT_FALSE(getStencilEnable()) << "the frame ends with the stencil off";
    }
}

TEST_F(DeferredSequenceTest, EachLightingShaderDrawsUnderItsStencilTest) {
    installSpies();
    const uint32_t* from = cursor();
    m_manager->renderDeferred(*m_device);
    // Each refraction pass writes depth first, then draws colour; with no refracting object its
    // depth draw draws nothing, and the copies of the scene that only its colour draw would read
    // are left out.
    const Lines events = beginsOnly(eventsSince(from));
    for (const char* pass : {"1st refraction", "2nd refraction"}) {
        const ptrdiff_t first = indexOf(events, pass);
        ASSERT_GE(first, 0) << pass;
        EXPECT_EQ((Lines(events.begin() + first + 1, events.begin() + first + 3)),
                  (Lines{"refraction-depth", "refraction-color"}))
            << pass;
    }
    EXPECT_EQ(indexOf(events, "copy-buffer"), -1);
    // Function, reference, read mask: map pixels (not-equal 0 under 5), characters (equal 2), the
    // characters' shading leaving out the skin bit (read mask 66), the skin pixels alone into the
    // skin pass's targets (equal 64 under 64); the merge adds the river bit.
    EXPECT_EQ(m_draws, (Lines{"WID on 5,0,5", "WID on 2,2,2", "DS-Cll on 5,0,5", "DSChara-Cll on 2,2,66",
                              "DSCharaS4-Cll on 2,64,64", "MRLR on 5,0,13", "MRLR on 2,2,15"}));
}

TEST_F(DeferredSequenceTest, TheMapAndCharacterLightingWriteUnblendedAndThePassesAfterFindTheBlendOn) {
    // The lighting programs write alpha 1, so the reset's alpha blend would be a plain write that
    // still reads the scene at every lit pixel: the two lighting draws run with blending off, and
    // the skin pass after them finds the reset's blend again.
    installSpies();
    Lines blends;
    for (const auto& spy : m_spies)
        spy->blends = &blends;
    m_manager->renderDeferred(*m_device);
    Lines lighting;
    std::copy_if(blends.begin(), blends.end(), std::back_inserter(lighting),
                 [](const std::string& line) { return line.rfind("DS", 0) == 0; });
    EXPECT_EQ(lighting, (Lines{"DS-Cll unblended", "DSChara-Cll unblended", "DSCharaS4-Cll blended"}));
}

TEST_F(DeferredSequenceTest, CharactersAreLitByThePointLightsNearestTheViewsTargetAndTheMapByAll) {
    const vxgl::CSceneContext* lights = m_manager->getLightSet().getSceneContext();
    ASSERT_NE(lights, nullptr);
    // Three lights far apart; the view looks at the first.
    for (float x : {0.0f, 100.0f, 200.0f}) {
        AXPointLight light;
        light.position.set(x, 0.0f, 0.0f, 1.0f);
        light.attenuation.set(0.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(m_manager->getLightSet().setPointLight(light, -1));
    }
    const int32_t all = lights->getPointLightCount();
    ASSERT_GE(all, 3) << "the manager's scene context holds the whole list";
    m_view.target = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    std::vector<std::unique_ptr<PointLightSpyShader>> spies;
    for (const WellKnownShader slot : {kShaderDsCll, kShaderDsCharaCll, kShaderDsCharaS4Cll, kShaderWid}) {
        spies.emplace_back(std::make_unique<PointLightSpyShader>(kWellKnownShaderNames[slot], lights, &m_draws));
        setWellKnownShader(slot, spies.back().get());
    }
    m_manager->renderDeferred(*m_device);
    const std::string whole = std::to_string(all);
    EXPECT_EQ(m_draws, (Lines{"WID " + whole, "WID 2", "DS-Cll " + whole, "DSChara-Cll 2", "DSCharaS4-Cll 2"}));
    EXPECT_EQ(lights->getPointLightCount(), all) << "each pass ends the upload with the whole list back";
}

TEST_F(DeferredSequenceTest, WithoutAReflectionShaderTheRefractionInTheReflectionIsStillDrawn) {
    m_environment.rlr.maxRaySamples = 8.0f;
    const uint32_t* from = cursor();
    m_manager->renderDeferred(*m_device);
    const Lines events = beginsOnly(eventsSince(from));
    const ptrdiff_t pass = indexOf(events, "realtimeLocalReflectionPass");
    ASSERT_GE(pass, 0);
    const ptrdiff_t merge = indexOf(events, "mergeReflectionPass");
    for (const char* name : {"1st refraction in RLR", "2nd refraction in RLR"}) {
        const ptrdiff_t at = indexOf(events, name);
        EXPECT_GT(at, pass) << name;
        EXPECT_LT(at, merge) << name;
    }
    EXPECT_EQ(m_manager->getSkippedPasses(), 8) << "the tracing's shader is missed as well";
}

TEST_F(DeferredSequenceTest, MissingShadersAndObjectsSkipTheirPasses) {
    // No shader at all: the lighting draws nothing and counts what it missed.
    const uint32_t* from = cursor();
    m_manager->renderDeferred(*m_device);
    Lines commands = commandsSince(from);
    EXPECT_EQ(countOf(commands, "DRAW"), 0);
    EXPECT_EQ(m_manager->getSkippedPasses(), 7) << "indirect twice, map, character and skin shading, merge twice";
    EXPECT_EQ(getRenderFigures().skippedPasses, 7);
    Lines events = beginsOnly(eventsSince(from));
    EXPECT_EQ(indexOf(events, "deferredRiverPass"), -1) << "no field, no river";
    EXPECT_GE(indexOf(events, "SSS"), 0) << "the skin pass of the manager's own skin object";

    installSpies();
    m_draws.clear();
    m_manager->renderDeferred(*m_device);
    EXPECT_EQ(m_manager->getSkippedPasses(), 0);
    EXPECT_FALSE(m_draws.empty());

    // Without an environment nothing at all is recorded.
    m_manager->environment = nullptr;
    from = cursor();
    m_manager->renderDeferred(*m_device);
    EXPECT_EQ(cursor(), from);
}

TEST_F(DeferredSequenceTest, WithoutASkinMarkedDrawTheSkinPassesRecordNothingAndTheRestIsUnchanged) {
    installSpies();
    // The commands of a frame outside the two skin passes' events, and what those events hold.
    const auto frame = [&](Lines& skin) {
        m_draws.clear();
        const uint32_t* from = cursor();
        m_manager->renderDeferred(*m_device);
        Lines rest;
        int depth = 0, skinDepth = 0;
        for (const std::string& line : commandsSince(from)) {
            const bool begins = line.rfind("BEGIN_EVENT", 0) == 0, ends = line.rfind("END_EVENT", 0) == 0;
            if (begins) {
                ++depth;
                if (skinDepth == 0 && (eventText(line) == "SSS" || eventText(line) == "S4Pass")) {
                    skinDepth = depth;
                    rest.push_back(line);
                    continue;
                }
            }
            if (ends && depth-- == skinDepth && skinDepth != 0) {
                skinDepth = 0;
                rest.push_back(line);
                continue;
            }
            (skinDepth != 0 ? skin : rest).push_back(line);
        }
        return rest;
    };
    // Each frame starts from the states the one before it left, which had skin.
    Lines withSkin, withoutSkin;
    frame(withSkin);
    withSkin.clear();
    const Lines marked = frame(withSkin);
    const Lines markedDraws = m_draws;
    EXPECT_FALSE(withSkin.empty());
    EXPECT_NE(std::find(markedDraws.begin(), markedDraws.end(), "DSCharaS4-Cll on 2,64,64"), markedDraws.end());

    clearSubsurfaceMarks();
    const Lines unmarked = frame(withoutSkin);
    EXPECT_EQ(withoutSkin, Lines{}) << "no skin pixel: nothing to light, blur or add";
    EXPECT_EQ(unmarked, marked) << "every other pass records what it did with skin";
    Lines expectedDraws = markedDraws;
    expectedDraws.erase(std::remove(expectedDraws.begin(), expectedDraws.end(), "DSCharaS4-Cll on 2,64,64"),
                        expectedDraws.end());
    EXPECT_EQ(m_draws, expectedDraws);
    EXPECT_EQ(m_manager->getSkippedPasses(), 0) << "a skipped skin pass is not a missing shader";

    // A mark drawn again brings the passes back.
    noteSubsurfaceMark();
    Lines again;
    frame(again);
    EXPECT_EQ(again, withSkin);
}

TEST_F(DeferredSequenceTest, ARiverOfTheFieldGetsItsOwnPassesBeforeTheSky) {
    installSpies();
    AXField field;
    RecordingRiver river;
    river.indirect = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    m_manager->setField(&field);
    m_manager->setRiver(&river);
    m_manager->setRefractionPrePassEarly(1);
    const uint32_t* from = cursor();
    m_manager->renderDeferred(*m_device);
    const Lines events = beginsOnly(eventsSince(from));
    const ptrdiff_t riverAt = indexOf(events, "deferredRiverPass");
    ASSERT_GE(riverAt, 0);
    EXPECT_LT(indexOf(events, "refractionPrePass"), riverAt) << "the early pre-pass comes before the river";
    EXPECT_LT(riverAt, indexOf(events, "heightFogPass"));
    EXPECT_EQ((Lines(events.begin() + riverAt + 1, events.begin() + riverAt + 5)),
              (Lines{"AXRiver::preRender", "AXRiver::renderGBuffer", "AXRiver::deferredIndirectPass",
                     "AXRiver::deferredShadingPass"}));
    EXPECT_EQ(river.preRenders, 1);
    EXPECT_EQ(river.gBuffers, 1);
    // The river's lighting reads only river pixels.
    EXPECT_NE(std::find(m_draws.begin(), m_draws.end(), "DS-CllRr on 5,0,8"), m_draws.end());
    m_manager->setField(nullptr);
    // The recorded frame still names the river's target: it runs before the target goes.
    m_device->present();
    river.indirect->release();
}

TEST_F(DeferredSequenceTest, TheRiversShadingTakesTheFirstTechniqueBuiltForTheLightsTheSceneHolds) {
    AXField field;
    RecordingRiver river;
    river.indirect = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    m_manager->setField(&field);
    m_manager->setRiver(&river);
    AXPointLight light;
    light.attenuation.set(0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(m_manager->getLightSet().setPointLight(light, -1));
    // The light set leaves the scene context between passes as the river's shading finds it.
    m_manager->renderDeferred(*m_device);
    const vxgl::CSceneContext* lights = m_manager->getLightSet().getSceneContext();
    ASSERT_NE(lights, nullptr);
    const LightCounts held = {lights->getDirLightCount(), lights->getPointLightCount(), lights->getSpotLightCount(),
                              lights->getHemiLightCount()};
    ASSERT_GE(held[1], 1);
    const LightCounts fewer = {held[0], held[1] - 1, held[2], held[3]};
    const LightCounts more = {held[0], held[1] + 4, held[2], held[3]};
    struct Row {
        const char* name;
        std::vector<LightCounts> configurations;
        uint32_t before;
        int32_t after;
    };
    const Row rows[] = {
        {"the first of two that match", {fewer, held, held}, 0, 1},
        {"a match before the one selected", {held, fewer}, 1, 0},
        // The nearest configuration is not taken for a match: the selection stays.
        {"none that matches", {fewer, more}, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vxgl::CShader* shader = makeLightingShader(row.configurations);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->setStateBlock0(row.before));
        setWellKnownShader(kShaderDsCllRr, shader);
        m_manager->renderDeferred(*m_device);
        EXPECT_EQ(shader->getSelection(0), row.after);
        setWellKnownShader(kShaderDsCllRr, nullptr);
        m_device->present();
        shader->release();
    }
    m_manager->setField(nullptr);
    river.indirect->release();
}

// The river is lit by the map's upload: every point light, not the characters' nearest two.
TEST_F(DeferredSequenceTest, TheRiversTechniqueIsChosenForTheMapsWholeLightListNotTheCharactersNearest) {
    AXField field;
    RecordingRiver river;
    river.indirect = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    m_manager->setField(&field);
    m_manager->setRiver(&river);
    // Three lights far apart; the view looks at the first, so the character set-up keeps two.
    for (float x : {0.0f, 100.0f, 200.0f}) {
        AXPointLight light;
        light.position.set(x, 0.0f, 0.0f, 1.0f);
        light.attenuation.set(0.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(m_manager->getLightSet().setPointLight(light, -1));
    }
    m_view.target = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    const vxgl::CSceneContext* lights = m_manager->getLightSet().getSceneContext();
    ASSERT_NE(lights, nullptr);
    const LightCounts whole = {lights->getDirLightCount(), lights->getPointLightCount(), lights->getSpotLightCount(),
                               lights->getHemiLightCount()};
    ASSERT_GE(whole[1], 3);
    LightCounts nearest = whole;
    nearest[1] = 2;
    struct Row {
        const char* name;
        std::vector<LightCounts> configurations;
        uint32_t before;
        int32_t after;
    };
    const Row rows[] = {
        {"the characters' counts first", {nearest, whole}, 0, 1},
        {"the map's counts first", {whole, nearest}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vxgl::CShader* shader = makeLightingShader(row.configurations);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->setStateBlock0(row.before));
        setWellKnownShader(kShaderDsCllRr, shader);
        m_manager->renderDeferred(*m_device);
        EXPECT_EQ(shader->getSelection(0), row.after);
        setWellKnownShader(kShaderDsCllRr, nullptr);
        m_device->present();
        shader->release();
    }
    m_manager->setField(nullptr);
    river.indirect->release();
}

TEST_F(DeferredSequenceTest, ARiverOutOfViewIsDrawnButNeitherCopiedForNorLit) {
    installSpies();
    AXField field;
    RecordingRiver river;
    river.seen = false;
    river.indirect = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    m_manager->setField(&field);
    m_manager->setRiver(&river);
    const uint32_t* from = cursor();
    m_manager->renderDeferred(*m_device);
    const Lines events = beginsOnly(eventsSince(from));
    const ptrdiff_t riverAt = indexOf(events, "deferredRiverPass");
    ASSERT_GE(riverAt, 0);
    EXPECT_EQ(events[size_t(riverAt) + 1], "AXRiver::renderGBuffer");
    for (const char* skipped : {"AXRiver::preRender", "AXRiver::deferredIndirectPass", "AXRiver::deferredShadingPass"})
        EXPECT_LT(indexOf(events, skipped), 0) << skipped;
    EXPECT_EQ(river.preRenders, 0);
    EXPECT_EQ(river.gBuffers, 1);
    EXPECT_EQ(std::find(m_draws.begin(), m_draws.end(), "DS-CllRr on 5,0,8"), m_draws.end());
    // The passes after the river's still run.
    EXPECT_GT(indexOf(events, "heightFogPass"), riverAt);
    m_manager->setField(nullptr);
    m_device->present();
    river.indirect->release();
}

TEST_F(DeferredSequenceTest, TheRiversLightingIsDrawnInsideTheScreenRectangleItsSegmentsReach) {
    installSpies();
    AXField field;
    RecordingRiver river;
    river.indirect = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    m_manager->setField(&field);
    m_manager->setRiver(&river);
    // Per river: the scissor commands and draws inside each of its two lighting events.
    auto lighting = [&] {
        const uint32_t* from = cursor();
        m_manager->renderDeferred(*m_device);
        std::map<std::string, Lines> inside;
        std::string event;
        for (const std::string& line : commandsSince(from)) {
            if (line.rfind("BEGIN_EVENT", 0) == 0) {
                const std::string name = eventText(line);
                event = name == "AXRiver::deferredIndirectPass" || name == "AXRiver::deferredShadingPass" ? name : "";
            } else if (line.rfind("END_EVENT", 0) == 0) {
                event.clear();
            } else if (!event.empty()) {
                for (const char* name : {"SET_SCISSOR_RECTS", "SCISSOR_ENABLE", "DRAW"})
                    if (line.rfind(name, 0) == 0)
                        inside[event].push_back(line);
            }
        }
        return inside;
    };
    // Clip bounds x -0.5..0.25, y 0..0.5 on the 64 x 32 target: pixels 16..40 across and 8..16
    // down, a pixel wider on every side.
    river.bounded = true;
    const float bounds[4] = {-0.5f, 0.0f, 0.25f, 0.5f};
    std::copy(std::begin(bounds), std::end(bounds), river.bounds);
    std::map<std::string, Lines> inside = lighting();
    for (const char* pass : {"AXRiver::deferredIndirectPass", "AXRiver::deferredShadingPass"}) {
        const Lines& lines = inside[pass];
        ASSERT_EQ(lines.size(), 4u) << pass;
        EXPECT_EQ(lines[0], "SET_SCISSOR_RECTS(0x1) 0xF 0x7 0x1A 0xA") << pass;
        EXPECT_EQ(lines[1], "SCISSOR_ENABLE(0x1)") << pass;
        EXPECT_EQ(lines[2].rfind("DRAW", 0), 0u) << pass;
        EXPECT_EQ(lines[3], "SCISSOR_ENABLE") << pass << ": the scissor goes off after the draw";
    }
    EXPECT_FALSE(m_device->getRecordCache().scissorTest);

    // A river that may reach any pixel is lit over the whole target.
    river.bounded = false;
    inside = lighting();
    for (const char* pass : {"AXRiver::deferredIndirectPass", "AXRiver::deferredShadingPass"}) {
        const Lines& lines = inside[pass];
        ASSERT_EQ(lines.size(), 1u) << pass;
        EXPECT_EQ(lines[0].rfind("DRAW", 0), 0u) << pass;
    }
    m_manager->setField(nullptr);
    m_device->present();
    river.indirect->release();
}

TEST_F(DeferredSequenceTest, LightingTargetsClearOnlyTheirColourAndKeepTheGBufferStencil) {
    installSpies();
    AXField field;
    RecordingRiver river;
    river.indirect = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    m_manager->setField(&field);
    m_manager->setRiver(&river);
    const uint32_t* from = cursor();
    m_manager->renderDeferred(*m_device);
    // The clear flags of the first push inside each event: the lighting passes share the scene
    // depth-stencil, whose stencil marks say which pixels each pass lights.
    std::vector<std::pair<std::string, uint32_t>> clears;
    std::string event;
    for (const std::string& line : commandsSince(from)) {
        if (line.rfind("BEGIN_EVENT", 0) == 0) {
            event = eventText(line);
        } else if (line.rfind("PUSH_RENDER_TARGETS", 0) == 0 && !event.empty()) {
            const uint32_t word = uint32_t(std::stoul(line.substr(line.find(' ') + 1), nullptr, 16));
            clears.emplace_back(event, word >> 16 & 0xFF);
            event.clear();
        }
    }
    for (const char* name : {"deferredIndirectPass", "SSS", "AXRiver::deferredIndirectPass"}) {
        const auto found = std::find_if(clears.begin(), clears.end(), [&](const auto& c) { return c.first == name; });
        ASSERT_NE(found, clears.end()) << name;
        EXPECT_EQ(found->second, 15u) << name << ": colour targets only";
    }
    m_manager->setField(nullptr);
    m_device->present();
    river.indirect->release();
}

TEST_F(DeferredSequenceTest, TheGBufferIsPushedWithItsOwnStates) {
    // From the reset states (blending on, alpha test off, no culling) the push sets its own,
    // whether or not the scene targets are there to push.
    m_device->resetRenderStates();
    const bool pushed = m_manager->pushGBuffer(*m_device);
    const auto& cache = m_device->getRecordCache();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(cache.blendEnable[i]) << "target " << i;
        EXPECT_EQ(cache.writeMask[i], 0xF) << "target " << i;
    }
    EXPECT_TRUE(cache.alphaTest);
    EXPECT_EQ(cache.alphaFunc, 4u);
    EXPECT_EQ(cache.alphaReference, 128u);
    EXPECT_TRUE(cache.depthTest);
    EXPECT_TRUE(cache.depthWrite);
    EXPECT_EQ(cache.depthFunc, 3u);
    EXPECT_EQ(cache.cullMode, 2u);
    if (pushed)
        m_device->popRenderTargets(0);
}

TEST_F(DeferredSequenceTest, TheGBufferIsClearedWholeAndClosedWithAFreshReadableDepth) {
    makeScreenSizedGBuffer();
    const uint32_t* from = cursor();
    m_manager->runFrameJobs(*m_device);
    const Lines commands = commandsSince(from);
    const auto operand = operandOf;
    // The G-buffer's push (five targets) and the pop that matches it.
    ptrdiff_t push = -1;
    for (size_t i = 0; i < commands.size() && push < 0; ++i)
        if (commands[i].rfind("PUSH_RENDER_TARGETS", 0) == 0 && (operand(commands[i]) & 0xFF) == 5)
            push = ptrdiff_t(i);
    ASSERT_GE(push, 0);
    EXPECT_EQ(operand(commands[size_t(push)]) >> 16 & 0xFF, 63u) << "colours, depth and stencil cleared";
    int depthLevel = 0;
    std::string pop;
    for (size_t i = size_t(push) + 1; i < commands.size() && pop.empty(); ++i) {
        if (commands[i].rfind("PUSH_RENDER_TARGETS", 0) == 0)
            ++depthLevel;
        else if (commands[i].rfind("POP_RENDER_TARGETS", 0) == 0 && depthLevel-- == 0)
            pop = commands[i];
    }
    ASSERT_FALSE(pop.empty());
    EXPECT_NE(operand(pop) & vxgl::kPopCopyDepth, 0u) << "the pop copies the drawn depth into its readable copy";
    EXPECT_FALSE(hasSubsurfaceMarks()) << "the cleared stencil holds no skin from an earlier frame";
    m_device->present();
}

TEST_F(DeferredSequenceTest, TheCharactersSemiTransparentPassEndsOnTheSemiTransparentDefaults) {
    // Map first, characters last: the alpha pass ends with the characters' closing states.
    m_manager->setSemiTransOrderMode(2);
    m_device->setRenderState25(true);
    m_manager->alphaPass(*m_device, true);
    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.fillMode, 3u);
    EXPECT_TRUE(cache.depthTest);
    EXPECT_FALSE(cache.depthWrite);
    EXPECT_FALSE(cache.alphaTest);
    EXPECT_EQ(cache.cullMode, 1u) << "the pass drew with back faces culled";
    EXPECT_TRUE(cache.blendEnable[0]);
    EXPECT_FALSE(cache.stencil);
}

TEST_F(DeferredSequenceTest, TheIndirectWriterReadsTheSceneDepthAsItsDepthInput) {
    // The resources borrow the scene depth of the target set-up: a screen-sized one stands in and
    // the resources are made again over it.
    vxgl::CDX11Texture* shared[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        shared[i] = getSharedRenderTarget(i);
    vxgl::CDX11Texture* depth = m_device->createRenderTarget(uint32_t(getScreenWidth()), uint32_t(getScreenHeight()),
                                                             1, 5, 0, 0);
    ASSERT_NE(depth, nullptr);
    setSceneRenderTargets(shared, 4, depth);
    depth->release();
    releaseRenderResources();
    ASSERT_TRUE(initRenderResources(m_device));
    ASSERT_NE(getSceneDepthTarget(), nullptr);
    IndirectSpyShader wid;
    setWellKnownShader(kShaderWid, &wid);
    m_manager->renderDeferred(*m_device);
    ASSERT_EQ(wid.indirect.size(), 2u) << "the map's and the characters' indirect light";
    for (size_t i = 0; i < wid.indirect.size(); ++i) {
        EXPECT_EQ(wid.indirect[i], &getSceneDepthTarget()->getData());
        EXPECT_EQ(wid.fourthInput[i], nullptr) << "only G-buffer inputs 0 to 2 are read";
    }
    EXPECT_EQ(wid.getIndirectBinding(), nullptr) << "the pass lets the depth go afterwards";
    setWellKnownShader(kShaderWid, nullptr);
}

// Each indirect draw reads the light propagation with its own record's scale: the map's, the
// characters', and the map's again for the river. The parameter is the process-wide one the shader
// system installed; the manager is handed nothing.
TEST_F(DeferredSequenceTest, EachIndirectDrawGivesTheProcessWideLightPropagationItsRecordsScale) {
    vxgl::CLPVParameter* const before = vxgl::getLPVParameter();
    vxgl::CLPVParameter* propagation = vxgl::CLPVParameter::create(nullptr);
    ASSERT_NE(propagation, nullptr);
    vxgl::setLPVParameter(propagation);
    m_environment.indirectStage.idlScalerOfLPV = 0.25f;
    m_environment.indirectChara.idlScalerOfLPV = 0.75f;
    IndirectSpyShader wid;
    setWellKnownShader(kShaderWid, &wid);
    AXField field;
    RecordingRiver river;
    river.indirect = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    m_manager->setField(&field);
    m_manager->setRiver(&river);
    m_manager->renderDeferred(*m_device);
    EXPECT_EQ(wid.propagationScale, (std::vector<float>{0.25f, 0.75f, 0.25f}));

    // With none installed the passes still draw.
    vxgl::setLPVParameter(nullptr);
    wid.propagationScale.clear();
    m_manager->renderDeferred(*m_device);
    EXPECT_EQ(wid.propagationScale, (std::vector<float>{-1.0f, -1.0f, -1.0f}));

    m_manager->setField(nullptr);
    setWellKnownShader(kShaderWid, nullptr);
    m_device->present();
    river.indirect->release();
    propagation->release();
    vxgl::setLPVParameter(before);
}

TEST_F(DeferredSequenceTest, TheReflectionReachesTheMergeAsItsReflectionTexture) {
    MergeSpyShader merge;
    setWellKnownShader(kShaderMrlr, &merge);
    m_manager->renderDeferred(*m_device);
    ASSERT_EQ(merge.reflections.size(), 2u) << "the map's and the characters' merge";
    for (size_t i = 0; i < merge.reflections.size(); ++i) {
        EXPECT_NE(merge.reflections[i], nullptr);
        EXPECT_EQ(merge.fourthInputs[i], nullptr) << "G-buffer inputs 0 to 2 only";
        EXPECT_FLOAT_EQ(merge.mergeZ[i], 0.9999f) << "the options' third merge value, kept below 1";
    }
    EXPECT_EQ(VxglProbe::mergeTexture(merge, vxgl::CPhysicallyBasedMergeRLR2Shader::kUsageMergeReflection), nullptr)
        << "let go after the draw";
    setWellKnownShader(kShaderMrlr, nullptr);
}

// Over a scene without alpha the map's merge draws only the map pixels its reflection reaches: a
// 2D copy of the reflection that writes no colour and keeps the pixels of some alpha marks them in
// a stencil bit of their own under the map's test, and the merge tests that bit, clearing it as it
// draws. Over a scene with alpha (which keeps the merge's alpha everywhere) nothing is marked and
// the merge keeps its own test. The characters' merge keeps its test either way.
TEST_F(DeferredSequenceTest, OverASceneWithoutAlphaTheMapsMergeDrawsOnlyThePixelsItsReflectionReaches) {
    // The device's stencil operations and comparisons by their values.
    constexpr uint32_t kOpReplace = 3, kNotEqual = 6;
    installSpies();
    m_environment.rlr.maxRaySamples = 8.0f;
    platform::gpu::GpuTest test(m_device->getGpuDevice());
    struct Row {
        int32_t code;
        bool keepsAlpha;
        Lines merges;
    };
    const Row rows[] = {
        // Operation 1: zero.
        {107, false, {"MRLR on 2,128,128 writes 128 by 1", "MRLR on 2,2,15"}},
        {0, true, {"MRLR on 5,0,13", "MRLR on 2,2,15"}},
    };
    // The reflection is made for unordered access: its mark loads it as a storage image.
    vxgl::CDX11HLPixelShader* mark = m_device->getServices()->get2DHalfFloatAlphaMarkPixelShader();
    ASSERT_NE(mark, nullptr);
    const uint64_t markProgram = mark->getShader()->id();
    // It is drawn over the screen's 16 x 16 tiles, six vertices a tile, after the mask of the tiles
    // the reflection reaches is reduced from it.
    vxgl::CDX11HLPixelShader* reduce = m_device->getServices()->getReachTilesPixelShader();
    vxgl::CDX11HLVertexShader* tiles = m_device->getServices()->getReachTileVertexShader();
    ASSERT_NE(reduce, nullptr);
    ASSERT_NE(tiles, nullptr);
    const auto tileCount = uint32_t((getScreenWidth() + 15) / 16 * ((getScreenHeight() + 15) / 16));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_EQ(vxgl::formatCodeKeepsAlpha(row.code), row.keepsAlpha);
        vxgl::CDX11Texture* scene = m_device->createRenderTarget(uint32_t(getScreenWidth()),
                                                                 uint32_t(getScreenHeight()), 1, row.code, 0, 0);
        ASSERT_NE(scene, nullptr);
        vxgl::CDX11Surface* surface = scene->getSurface(0);
        ASSERT_TRUE(m_device->pushColorTargets(&surface, 1, true, 0, 0));
        m_draws.clear();
        test.clearDraws();
        m_manager->mergeReflectionPass(*m_device);
        m_device->popRenderTargets(0);
        m_device->present();
        EXPECT_EQ(m_draws, row.merges);
        int marks = 0;
        for (const platform::gpu::DrawRecord& draw : test.draws()) {
            const platform::gpu::DepthStencilDesc& d = draw.depthStencil;
            if (!d.StencilEnable || d.StencilWriteMask != 128 || draw.programs[4] == reduce->getShader()->id())
                continue; // (the mask's draw has no depth target for the stencil state to act on)
            ++marks;
            EXPECT_EQ(d.FrontFace.StencilPassOp, kOpReplace);
            EXPECT_EQ(d.FrontFace.StencilFunc, kNotEqual);
            EXPECT_EQ(d.StencilReadMask, 13u) << "the map, grass and river bits";
            EXPECT_EQ(draw.stencilRef, 128u);
            EXPECT_EQ(draw.blend.RenderTarget[0].RenderTargetWriteMask, 0u) << "no colour";
            EXPECT_EQ(draw.programs[4], markProgram) << "the half-float alpha mark's program";
            EXPECT_EQ(draw.programs[0], tiles->getShader()->id()) << "the tile quads' program";
            EXPECT_EQ(draw.counts[0], 6 * tileCount);
        }
        EXPECT_EQ(marks, row.keepsAlpha ? 0 : 1);
        const auto reductions = std::count_if(test.draws().begin(), test.draws().end(), [&](const auto& draw) {
            return draw.programs[4] == reduce->getShader()->id();
        });
        EXPECT_EQ(reductions, row.keepsAlpha ? 0 : 1) << "one mask a mark";
        scene->release();
    }
}

// Where the mark was drawn over the reach mask's tiles, both merges are drawn over the same tile
// quads by the tile form of the merge's own full-screen vertex program; over a scene with alpha
// (no mark), or for a merge whose vertex program has no tile form, the full-screen triangle stays.
// One merge pass a fixture: the vertex counts of the draws made with the merge's program, or with
// its tile form where that is expected.
class MergeTilesTest : public DeferredSequenceTest {
protected:
    enum class Program { MergeScreen, Other };
    std::vector<uint32_t> mergeCounts(int32_t code, Program which, bool expectTiles) {
        m_environment.rlr.maxRaySamples = 8.0f;
        vxgl::CDX11DeviceServices* services = m_device->getServices();
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(vxgl::kMergeScreenVertexProgramName);
        vxgl::CDX11HLVertexShader* screen =
            bytes.empty() ? nullptr : vxgl::createVertexShader(services, bytes.data(), bytes.size());
        vxgl::CDX11HLVertexShader* other = services->getReachTileVertexShader();
        vxgl::CDX11HLVertexShader* tiles = screen != nullptr ? services->mergeTileVertexShaderFor(*screen) : nullptr;
        vxgl::CDX11Texture* scene = m_device->createRenderTarget(uint32_t(getScreenWidth()),
                                                                 uint32_t(getScreenHeight()), 1, code, 0, 0);
        if (screen == nullptr || other == nullptr || tiles == nullptr || scene == nullptr) {
            ADD_FAILURE() << "the programs and the scene";
            return {};
        }
        EXPECT_EQ(services->mergeTileVertexShaderFor(*other), nullptr) << "no tile form of another program";
        VertexProgramMergeShader merge(m_device);
        merge.program = which == Program::MergeScreen ? screen : other;
        setWellKnownShader(kShaderMrlr, &merge);
        platform::gpu::GpuTest test(m_device->getGpuDevice());
        vxgl::CDX11Surface* surface = scene->getSurface(0);
        EXPECT_TRUE(m_device->pushColorTargets(&surface, 1, true, 0, 0));
        m_manager->mergeReflectionPass(*m_device);
        m_device->popRenderTargets(0);
        m_device->present();
        const uint64_t drawnBy = (expectTiles ? tiles : merge.program)->getShader()->id();
        // (The other program is the mark's own, whose draw is left out.)
        const uint64_t mark = services->get2DHalfFloatAlphaMarkPixelShader()->getShader()->id();
        std::vector<uint32_t> counts;
        for (const platform::gpu::DrawRecord& draw : test.draws())
            if (draw.programs[0] == drawnBy && draw.programs[4] != mark)
                counts.push_back(draw.counts[0]);
        setWellKnownShader(kShaderMrlr, nullptr);
        scene->release();
        screen->release();
        return counts;
    }
    uint32_t tileVertices() const {
        return uint32_t(6 * ((getScreenWidth() + 15) / 16) * ((getScreenHeight() + 15) / 16));
    }
};

TEST_F(MergeTilesTest, BothMergesAreDrawnOverTheReachTilesWhereTheMarkWas) {
    EXPECT_EQ(mergeCounts(107, Program::MergeScreen, true), (std::vector<uint32_t>{tileVertices(), tileVertices()}))
        << "the map's and the characters' merge, six vertices a tile";
}

TEST_F(MergeTilesTest, OverASceneWithAlphaTheMergesKeepTheFullScreenTriangle) {
    EXPECT_EQ(mergeCounts(0, Program::MergeScreen, false), (std::vector<uint32_t>{3, 3}));
}

TEST_F(MergeTilesTest, AMergeOfAnotherVertexProgramKeepsTheFullScreenTriangle) {
    EXPECT_EQ(mergeCounts(107, Program::Other, false), (std::vector<uint32_t>{3, 3}));
}

// Both reflection marks write no colour and alpha-test their copy, and give the states they change
// back as they found them: the merge and the passes after it draw with the caller's blending,
// write mask, alpha test and cull mode.
TEST_F(DeferredSequenceTest, TheReflectionMarksLeaveTheStatesTheyChangeAsTheyFoundThem) {
    m_environment.rlr.maxRaySamples = 8.0f;
    vxgl::CDX11Texture* scene =
        m_device->createRenderTarget(uint32_t(getScreenWidth()), uint32_t(getScreenHeight()), 1, 107, 0, 0);
    ASSERT_NE(scene, nullptr);
    vxgl::CDX11Surface* surface = scene->getSurface(0);
    ASSERT_TRUE(m_device->pushColorTargets(&surface, 1, true, 0, 0));
    for (const bool tiles : {true, false}) {
        SCOPED_TRACE(tiles ? "tile mark" : "stencil-only copy");
        m_device->setBlendEnable(0, true);
        m_device->setColorWriteMask(0, true, false, true, false);
        m_device->setAlphaTestEnable(true);
        m_device->setAlphaTestFunc(3, 77);
        m_device->setCullMode(2);
        ASSERT_TRUE(FrameworkProbe::markReflection(*m_manager, *m_device, tiles));
        const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = m_device->getRecordCache();
        EXPECT_TRUE(cache.blendEnable[0]);
        EXPECT_EQ(cache.writeMask[0], 0b0101u);
        EXPECT_TRUE(cache.alphaTest);
        EXPECT_EQ(cache.alphaFunc, 3u);
        EXPECT_EQ(cache.alphaReference, 77u);
        EXPECT_EQ(cache.cullMode, 2u);
    }
    m_device->popRenderTargets(0);
    m_device->present();
    scene->release();
}

// A map merge that cannot draw (here: no merge shader) leaves no mark behind: the bit is cleared
// over the whole target, for the passes after it that test every stencil bit.
TEST_F(DeferredSequenceTest, AMapMergeThatDrawsNothingClearsTheMarksItWasGiven) {
    // The device's stencil operations and comparisons by their values.
    constexpr uint32_t kOpZero = 2, kOpReplace = 3, kAlways = 8;
    m_environment.rlr.maxRaySamples = 8.0f;
    platform::gpu::GpuTest test(m_device->getGpuDevice());
    vxgl::CDX11Texture* scene =
        m_device->createRenderTarget(uint32_t(getScreenWidth()), uint32_t(getScreenHeight()), 1, 107, 0, 0);
    ASSERT_NE(scene, nullptr);
    vxgl::CDX11Surface* surface = scene->getSurface(0);
    ASSERT_TRUE(m_device->pushColorTargets(&surface, 1, true, 0, 0));
    test.clearDraws();
    m_manager->mergeReflectionPass(*m_device);
    m_device->popRenderTargets(0);
    m_device->present();
    std::vector<uint32_t> operations;
    // (The reach mask's draw, into a target of its own, carries the mark's stencil state unused.)
    const uint64_t reduce = m_device->getServices()->getReachTilesPixelShader()->getShader()->id();
    for (const platform::gpu::DrawRecord& draw : test.draws())
        if (draw.depthStencil.StencilEnable && draw.depthStencil.StencilWriteMask == 128 && draw.programs[4] != reduce) {
            operations.push_back(draw.depthStencil.FrontFace.StencilPassOp);
            if (draw.depthStencil.FrontFace.StencilPassOp == kOpZero) {
                EXPECT_EQ(draw.depthStencil.FrontFace.StencilFunc, kAlways) << "over every pixel";
            }
        }
    EXPECT_EQ(operations, (std::vector<uint32_t>{kOpReplace, kOpZero})) << "marked, then cleared";
    scene->release();
}

TEST_F(DeferredSequenceTest, TheFogPassHandsItsLayersToTheMaterialsAccessories) {
    AXField field;
    m_manager->setField(&field);
    HeightFogRenderer* fog = m_manager->getHeightFogRenderer();
    ASSERT_NE(fog, nullptr);
    EnvDataHeightFog layers{};
    layers.layers[0].mode = 5; // fog type 1, heights relative to the camera
    layers.layers[0].start = 10.0f;
    layers.layers[0].end = 30.0f;
    layers.layers[0].color[0] = 0.5f;
    layers.layers[1].mode = 0; // no fog
    fog->setEnvironment(layers);
    fog->setHeightOffset(20.0f);
    // A type left from an earlier frame on the layer the pass never writes.
    vxgl::CHeightFogAccessory::setFogType(2, 2);
    vxgl::CHeightFogAccessory::setFogType(0, 1);

    m_manager->renderDeferred(*m_device);
    const vxgl::S_HEIGHT_FOG_STATE& state = vxgl::CHeightFogAccessory::getState();
    EXPECT_EQ(state.fogType[0], 1);
    EXPECT_EQ(state.fogType[1], -1);
    EXPECT_EQ(state.fogType[2], -1) << "the frame starts with no fog type";
    // Heights 30 .. 50 after the camera's offset.
    EXPECT_FLOAT_EQ(state.range[0][0], 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(state.range[0][1], -1.5f);
    EXPECT_FLOAT_EQ(state.color[0][0], 0.5f);
    m_manager->setField(nullptr);
    vxgl::CHeightFogAccessory::resetStateForTests();
}

TEST_F(DeferredSequenceTest, OrderModesPutTheSemiTransparentGroupsInTheirOrder) {
    struct Row {
        uint32_t mode;
        Lines order;
    };
    // No refraction pre-pass, whose alpha drawing would show as well.
    m_manager->setRefractionPrePassEarly(2);
    for (const Row& row : {Row{1, {"TransChara", "TransMap"}}, Row{2, {"TransMap", "TransChara"}}}) {
        m_manager->setSemiTransOrderMode(row.mode);
        const uint32_t* from = cursor();
        m_manager->renderDeferred(*m_device);
        const Lines events = beginsOnly(eventsSince(from));
        const ptrdiff_t alpha = indexOf(events, "Alpha");
        ASSERT_GE(alpha, 0) << row.mode;
        EXPECT_EQ((Lines(events.begin() + alpha + 1, events.begin() + alpha + 3)), row.order) << row.mode;
    }
    // The depth-sorted mode draws through the sorted pass instead.
    m_manager->setSemiTransOrderMode(0);
    vxgl::standInLog().clear();
    const uint32_t* from = cursor();
    m_manager->renderDeferred(*m_device);
    const Lines sorted = beginsOnly(eventsSince(from));
    EXPECT_EQ(indexOf(sorted, "Alpha"), -1);
    EXPECT_GE(indexOf(sorted, "renderSemiTransZSort"), 0);
}

TEST_F(DeferredSequenceTest, NoRaysClearTheReflectionTargetAndTheMergeReadsBlack) {
    vxgl::CDX11Texture* reflection = getRenderTargetA(10);
    ASSERT_NE(reflection, nullptr);
    vxgl::CDX11Surface* target[1] = {reflection->getSurface(0)};
    ASSERT_TRUE(m_device->pushColorTargets(target, 1, true, 15, 0xFFFFFFFFu));
    m_device->popRenderTargets(0);

    m_environment.rlr.maxRaySamples = 0.0f;
    m_manager->realtimeLocalReflectionPass(*m_device);
    ASSERT_TRUE(m_device->pushColorTargets(target, 1, true, 0, 0));
    ByteSink sink;
    const uint32_t rowBytes = uint32_t(reflection->getWidth()) * 8;
    ASSERT_GT(m_device->readRenderTarget(&sink, 0, rowBytes), 0u);
    m_device->popRenderTargets(0);
    EXPECT_TRUE(std::all_of(sink.out.begin(), sink.out.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(m_manager->mergeReflectionInput(), getRenderTargetA(11)) << "the 1 x 1 black texture";

    m_environment.rlr.maxRaySamples = 8.0f;
    EXPECT_EQ(m_manager->mergeReflectionInput(), reflection);
}

TEST_F(DeferredSequenceTest, TheGroundDrawsIntoTheFirstThreeTargetsAndTheObjectsIntoAllFive) {
    // The terrain and the grass write albedo, specular and normal alone: they draw with those
    // three targets bound over the same depth, pushed with nothing cleared, and the pop before
    // the map's objects brings all five back without copying the depth.
    makeScreenSizedGBuffer();
    AXField field;
    m_manager->setField(&field);
    const uint32_t* from = cursor();
    m_manager->runFrameJobs(*m_device);
    std::vector<uint32_t> bound;
    Lines drawnInto;
    uint32_t groundClear = ~0u, groundPop = ~0u;
    for (const std::string& line : commandsSince(from)) {
        if (line.rfind("PUSH_RENDER_TARGETS", 0) == 0) {
            bound.push_back(operandOf(line) & 0xFF);
            if (bound.back() == 3)
                groundClear = operandOf(line) >> 16 & 0xFF;
        } else if (line.rfind("POP_RENDER_TARGETS", 0) == 0 && !bound.empty()) {
            if (bound.back() == 3)
                groundPop = operandOf(line);
            bound.pop_back();
        } else if (line.rfind("BEGIN_EVENT", 0) == 0 && !bound.empty()) {
            drawnInto.push_back(eventText(line) + " " + std::to_string(bound.back()));
        }
    }
    // The G-buffer's drawing events with the number of targets bound under each.
    Lines gBufferDraws;
    std::copy_if(drawnInto.begin(), drawnInto.end(), std::back_inserter(gBufferDraws), [](const std::string& d) {
        return d.rfind("Terrain ", 0) == 0 || d.rfind("Grass ", 0) == 0 || d.rfind("SC_", 0) == 0;
    });
    EXPECT_EQ(gBufferDraws, (Lines{"Terrain 3", "Grass 3", "SC_MAP_OPAQUE 5", "SC_OPAQUE 5"}));
    EXPECT_EQ(groundClear, 0u) << "the ground's push clears nothing";
    EXPECT_EQ(groundPop, 0u) << "the ground's pop copies no depth";
    EXPECT_TRUE(bound.empty()) << "every push is popped";
    m_manager->setField(nullptr);
    m_device->present();
}

TEST_F(DeferredSequenceTest, GBufferDrawingMarksEachClassOfPixelsInTheStencil) {
    AXField field;
    m_manager->setField(&field);
    const uint32_t* from = cursor();
    m_manager->runFrameJobs(*m_device);
    // The stencil function each G-buffer drawing starts with: always (7), its value as the
    // reference and its read mask.
    Lines marks;
    std::string event;
    for (const std::string& line : commandsSince(from)) {
        if (line.rfind("BEGIN_EVENT", 0) == 0)
            event = eventText(line);
        else if (line.rfind("STENCIL_FUNC", 0) == 0 && !event.empty()) {
            marks.push_back(event + " " + line.substr(line.find(' ') + 1));
            event.clear();
        }
    }
    EXPECT_EQ(marks, (Lines{"Terrain 0xF0107", "Grass 0xF0407", "SC_MAP_OPAQUE 0x10107", "SC_OPAQUE 0x20207"}));
    EXPECT_FALSE(getStencilEnable());
    m_manager->setField(nullptr);
}

TEST_F(DeferredSequenceTest, AShownOverlayThatDoesNotDrawTheMapLeavesTheMapOutOfTheGBuffer) {
    struct Overlay final : RenderOverlay {
        bool isHidden() const override { return hidden; }
        bool drawsMap() const override { return map; }
        void draw(vxgl::CDX11SynergisticGraphicsContext&) override {}
        bool hidden = false, map = false;
    } overlay;
    AXField field;
    m_manager->setField(&field);
    // The terrain, the grass and the map's objects are left out under a shown overlay that does
    // not draw the map; a hidden one, or one that draws the map, leaves the frame as it is. The
    // characters are drawn either way.
    const Lines all = {"Terrain", "Grass", "SC_MAP_OPAQUE", "SC_OPAQUE"};
    const struct {
        bool set, hidden, map;
        Lines drawn;
    } cases[] = {
        {false, false, false, all},
        {true, false, false, {"SC_OPAQUE"}},
        {true, true, false, all},
        {true, false, true, all},
        {false, false, false, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "overlay " << c.set << ", hidden " << c.hidden << ", draws the map " << c.map);
        overlay.hidden = c.hidden;
        overlay.map = c.map;
        m_manager->setOverlay(c.set ? &overlay : nullptr);
        const uint32_t* from = cursor();
        m_manager->runFrameJobs(*m_device);
        Lines drawn;
        for (const std::string& line : commandsSince(from))
            if (line.rfind("BEGIN_EVENT", 0) == 0 && std::find(all.begin(), all.end(), eventText(line)) != all.end())
                drawn.push_back(eventText(line));
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_FALSE(getStencilEnable());
    }
    m_manager->setOverlay(nullptr);
    m_manager->setField(nullptr);
}

// The shader table's cluster light-culling shader: a pre-pass and the cluster pass, both compute,
// with tiles of 64 pixels and 16 depth slices.
vxgl::CClusterLightCullingShader* makeLightCullingShader(vxgl::CDX11GraphicsDevice* device,
                                                         vxgl::CShaderStateManager* manager) {
    shaderfile::ShaderFileDesc desc;
    desc.targetCode = 44;
    desc.passCount = 2;
    desc.programs[5].push_back(shaderfile::programContainer(5));
    desc.parameterSetSize = 48;
    const int32_t words[12] = {3, 64, 16, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> set(48);
    std::memcpy(set.data(), words, 48);
    desc.parameterSets.push_back(set);
    for (int i = 0; i < 2; ++i)
        desc.techniques.push_back({-1, -1, -1, -1, -1, 0, -1});
    vxgl::CShaderFile* file =
        shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), vxgl::getSystem()->getAllocator());
    if (file == nullptr)
        return nullptr;
    return static_cast<vxgl::CClusterLightCullingShader*>(vxgl::createShader<vxgl::CClusterLightCullingShader>(
        device, file, 0, nullptr, vxgl::getSystem()->getAllocator(), true, manager));
}

TEST_F(DeferredSequenceTest, LightCullingDispatchesEveryPassOfTheTablesShader) {
    // The render resources take the scene depth target the fixture made after them; the frame
    // recorded so far runs before the first set of targets goes.
    m_device->present();
    releaseRenderResources();
    ASSERT_TRUE(initRenderResources(m_device));
    ASSERT_NE(getSceneDepthTarget(), nullptr);
    vxgl::CClusterLightCullingShader* shader = makeLightCullingShader(m_device, m_stateManager);
    ASSERT_NE(shader, nullptr);
    AXResourceHandle handle{0, 1};
    handle.setResource(shader);
    struct Row {
        const char* entryName;
        // The dispatches recorded inside the pass's event.
        Lines dispatches;
    };
    // A 64 x 32 depth target: one tile each way for the cluster pass, one group for the pre-pass.
    const Row rows[] = {
        {"CLC", {"DISPATCH 0x1 0x1 0x1", "DISPATCH 0x1 0x1 0x10"}},
        {"CLC2", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entryName);
        ShaderTableEntry entry;
        entry.handle = &handle;
        entry.name = row.entryName;
        shaderTableEntries() = {entry};
        const uint32_t* from = cursor();
        m_manager->lightCullingPass();
        Lines dispatches;
        // Views set after the last dispatch: the cluster pass's unbinding of its two outputs.
        int viewsAfterLast = 0;
        for (const std::string& line : commandsSince(from)) {
            if (line.rfind("DISPATCH", 0) == 0) {
                dispatches.push_back(line);
                viewsAfterLast = 0;
            } else if (line.rfind("COMPUTE_UAV", 0) == 0) {
                ++viewsAfterLast;
            }
        }
        EXPECT_EQ(dispatches, row.dispatches);
        if (!row.dispatches.empty()) {
            EXPECT_EQ(viewsAfterLast, 2) << "the index and counter views are unbound after the cluster pass";
        }
        EXPECT_EQ(eventsSince(from), (Lines{"LightCulling", "/"})) << "the event is recorded with or without the shader";
    }
    EXPECT_EQ(shader->getClusterIndexBuffer(), getClusterIndexBuffer())
        << "the lists go into the index buffer the lighting passes read";
    ASSERT_NE(getClusterIndexBuffer(), nullptr);
    int32_t width = 0, height = 0;
    shader->getScreenSize(&width, &height);
    EXPECT_EQ(width, 64) << "the scene depth target's size";
    EXPECT_EQ(height, 32);
    shaderTableEntries().clear();
    handle.setResource(nullptr);
    m_device->present();
    shader->release();
}

TEST_F(DeferredSequenceTest, TheFieldsDecalsRunInFrameJobsEightAndNine) {
    std::vector<uint8_t> packed;
    ASSERT_TRUE(nerithfieldscene::buildSceneContainer(
        {{AXField::kDecalSection, nerithfieldscene::buildDecalSection(std::vector<nerithfieldscene::PlacedDecal>(3))},
         {AXField::kDecalTextureSection, {1, 2, 3, 4}}},
        15, packed));
    writeResource("Field/fd/fd.ambrix.gz", packed);
    AXField field;
    ASSERT_TRUE(field.load("fd"));
    ASSERT_NE(field.getDecals(), nullptr);
    m_manager->setField(&field);
    const uint32_t* from = cursor();
    m_manager->runFrameJobs(*m_device);
    const Lines events = beginsOnly(eventsSince(from));
    const ptrdiff_t calc = indexOf(events, "DecalCalc");
    const ptrdiff_t render = indexOf(events, "DecalRender");
    ASSERT_GE(calc, 0);
    ASSERT_GT(render, calc);
    EXPECT_EQ(indexOf(events, "DecalCullingPass"), render + 1);
    EXPECT_EQ(indexOf(events, "GBufferEditPassDecal"), render + 2);
    EXPECT_EQ(field.getDecals()->getDecalCount(), 3u);
    m_manager->setField(nullptr);
}

// The reflection pass writes its fixed options into the words that carry them: of two stored sets,
// the one with the G-buffer input unclamped (word 4 = 5) and the second input never clamped
// (word 10 = -1) is the one drawn, not one with those values in words 1 and 5.
TEST_F(DeferredSequenceTest, TheReflectionPassSelectsTheSetOfItsFixedOptions) {
    using Rlr = vxgl::CPhysicallyBasedRealtimeLocalReflectionShader;
    Rlr* rlr = makeReflectionShader();
    ASSERT_NE(rlr, nullptr);
    setWellKnownShader(kShaderRlr, rlr);
    m_environment.rlr.maxRaySamples = 8.0f;
    m_manager->realtimeLocalReflectionPass(*m_device);
    EXPECT_EQ(rlr->getSelection(6), 1) << "the stored set drawn";
    EXPECT_EQ(rlr->getWord(Rlr::WORD_INPUT130_ADDRESSING), 5);
    EXPECT_EQ(rlr->getWord(Rlr::WORD_INPUT131_ADDRESSING), -1);
    EXPECT_EQ(rlr->getWord(1), 0);
    EXPECT_EQ(rlr->getWord(5), 0);
    EXPECT_EQ(rlr->getBlurVariance(), -1.0f);
    setWellKnownShader(kShaderRlr, nullptr);
    // The recorded frame still names the shader's resources: it runs before they go.
    m_device->present();
    rlr->release();
}

// The reflection pass traces a copy of the lit scene in shared target 2 and keeps target 0: a copy
// the other way round would put the last frame's post-effect picture over the scene.
TEST_F(DeferredSequenceTest, TheReflectionPassCopiesTheSceneIntoTargetTwoAndLeavesTargetZero) {
    vxgl::CPhysicallyBasedRealtimeLocalReflectionShader* rlr = makeReflectionShader();
    ASSERT_NE(rlr, nullptr);
    setWellKnownShader(kShaderRlr, rlr);
    m_environment.rlr.maxRaySamples = 8.0f;
    platform::gpu::GpuTest test(m_device->getGpuDevice());
    // The lit scene and the last frame's picture in the two targets, told apart by their colours.
    vxgl::CDX11Surface* sceneSurface = getSharedRenderTarget(0)->getSurface(0);
    vxgl::CDX11Surface* copySurface = getSharedRenderTarget(2)->getSurface(0);
    for (auto [surface, colour] : {std::pair{sceneSurface, 0xFF204060u}, std::pair{copySurface, 0xFF808080u}}) {
        ASSERT_TRUE(m_device->pushColorTargets(&surface, 1, true, vxgl::CLEAR_COLOR, colour));
        m_device->popRenderTargets(1);
    }
    m_device->present();
    const std::vector<uint8_t> lit = test.subresourceBytes(sceneSurface->m_texture, 0);
    test.clearDraws();
    m_manager->realtimeLocalReflectionPass(*m_device);
    m_device->present();
    EXPECT_EQ(test.subresourceBytes(copySurface->m_texture, 0), lit) << "the scene is copied into target 2";
    EXPECT_EQ(test.subresourceBytes(sceneSurface->m_texture, 0), lit) << "and stays as it was";
    ASSERT_FALSE(test.draws().empty());
    const uint64_t scene = sceneSurface->getView()->id();
    for (const platform::gpu::DrawRecord& draw : test.draws())
        EXPECT_NE(draw.renderTargets[0], scene) << "nothing is drawn over the lit scene";
    setWellKnownShader(kShaderRlr, nullptr);
    rlr->release();
}

// The reflection's depth copy is the scene depth's readable texture copied as a resource. The
// recording device runs no programs, so a drawn copy would leave the copy as it was made.
TEST_F(DeferredSequenceTest, TheReflectionsDepthCopyTakesTheSceneDepthsBytes) {
    vxgl::CPhysicallyBasedRealtimeLocalReflectionShader* rlr = makeReflectionShader();
    ASSERT_NE(rlr, nullptr);
    setWellKnownShader(kShaderRlr, rlr);
    m_environment.rlr.maxRaySamples = 8.0f;
    // The render resources take the scene depth target the fixture made after them.
    m_device->present();
    releaseRenderResources();
    ASSERT_TRUE(initRenderResources(m_device));
    ASSERT_NE(getSceneDepthTarget(), nullptr);
    platform::gpu::GpuTest test(m_device->getGpuDevice());
    vxgl::CDX11Surface* sceneDepth = getSceneDepthTarget()->getSurface(0);
    ASSERT_TRUE(m_device->pushDepthTarget(sceneDepth, true, vxgl::CLEAR_DEPTH_STENCIL, 0.375f, 5));
    m_device->popRenderTargets(vxgl::kPopCopyDepth);
    m_device->present();
    const std::vector<uint8_t> scene = test.subresourceBytes(sceneDepth->m_secondResource, 0);
    ASSERT_FALSE(scene.empty());
    test.clearDraws();
    m_manager->realtimeLocalReflectionPass(*m_device);
    m_device->present();
    vxgl::CDX11Texture* copy = m_manager->getReflectionDepthCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(test.subresourceBytes(copy->getSurface(0)->m_texture, 0), scene);
    const uint64_t copyView = copy->getSurface(0)->getView()->id();
    for (const platform::gpu::DrawRecord& draw : test.draws())
        EXPECT_FALSE(draw.depthTarget == copyView && draw.depthStencil.DepthFunc == platform::gpu::kComparisonAlways)
            << "no drawn copy into the depth copy";
    setWellKnownShader(kShaderRlr, nullptr);
    rlr->release();
}

TEST(ReflectionSettingsTest, EachValueIsClampedFromTheRecord) {
    struct Row {
        EnvRLR record;
        ReflectionSettings expected;
    };
    // maxRaySamples, sampleFadeStart, pixelsPerStep, viewFadeStart, viewFadeEnd, depthFadeStart,
    // depthFadeEnd, edgeFadeRange.
    const Row rows[] = {
        {{80.0f, 0.5f, 4.0f, 0.2f, 0.6f, 0.0f, 0.5f, 0.1f}, {50, 0.5f, 4, 0.2f, 0.6f, 0.0f, 1.0f, 0.1f}},
        {{0.5f, -1.0f, 0.0f, 2.0f, 0.2f, -3.0f, 9.0f, 0.9f}, {1, 0.0f, 1, 1.0f, 1.0f, 0.0f, 1.0f, 0.5f}},
        {{12.9f, 3.0f, 2.7f, -5.0f, -0.5f, 0.25f, 0.1f, -1.0f}, {12, 1.0f, 2, -1.0f, -0.5f, 0.25f, 1.25f, 0.0f}},
    };
    for (const Row& row : rows) {
        const ReflectionSettings got = computeReflectionSettings(row.record);
        SCOPED_TRACE(testing::Message() << "samples " << row.record.maxRaySamples);
        EXPECT_EQ(got.raySamples, row.expected.raySamples);
        EXPECT_EQ(got.sampleFadeStart, row.expected.sampleFadeStart);
        EXPECT_EQ(got.pixelsPerStep, row.expected.pixelsPerStep);
        EXPECT_EQ(got.viewFadeStart, row.expected.viewFadeStart);
        EXPECT_EQ(got.viewFadeEnd, row.expected.viewFadeEnd);
        EXPECT_EQ(got.depthFadeStart, row.expected.depthFadeStart);
        EXPECT_EQ(got.depthFadeEnd, row.expected.depthFadeEnd) << "always the start + 1";
        EXPECT_EQ(got.edgeFadeRange, row.expected.edgeFadeRange);
    }
}

TEST(RenderManagerEventTargetTest, TheBattleManagerWinsOverTheFieldsAndLeavesWithIt) {
    RenderManager field;
    field.setEventRole(RenderManager::EventRole::Field);
    EXPECT_EQ(RenderManager::getEventTarget(), &field);
    {
        RenderManager battle;
        battle.setEventRole(RenderManager::EventRole::Battle);
        EXPECT_EQ(RenderManager::getEventTarget(), &battle);
    }
    EXPECT_EQ(RenderManager::getEventTarget(), &field) << "a battle manager that goes leaves the field's";
    field.setEventRole(RenderManager::EventRole::None);
    EXPECT_EQ(RenderManager::getEventTarget(), nullptr);
}

TEST(RenderManagerSwitchTest, SwitchesZeroAndOneAreTheSequencesFlags) {
    RenderManager manager;
    manager.setRefractionPrePassEarly(2);
    EXPECT_FALSE(FrameworkProbe::deferredSwitch(manager, 1)) << "placement 2 runs the pre-pass nowhere";
    FrameworkProbe::setDeferredSwitch(manager, 1, true);
    EXPECT_EQ(manager.getRefractionPrePassEarly(), 1);
    FrameworkProbe::setDeferredSwitch(manager, 0, true);
    EXPECT_EQ(manager.getTransparentFirst(), 1);
    FrameworkProbe::setDeferredSwitch(manager, 0, false);
    EXPECT_FALSE(FrameworkProbe::deferredSwitch(manager, 0));
}

} // namespace

TEST_F(DeferredSequenceTest, TheFogPassWritesEveryPixelOfItsTargetBeforeTheCopyOrCopiesNothing) {
    // The fog target is copied whole over the scene, so it starts as the lit scene and both
    // stencil halves of it (the drawn pixels, the background) are drawn in every frame, whether
    // or not the stage stored a fog record: a half left undrawn (a fade-in's near pixels, a draw
    // that failed) keeps this frame's scene. A fog that cannot draw leaves the scene alone.
    auto fogPassCommands = [this] {
        const uint32_t* from = cursor();
        m_manager->renderDeferred(*m_device);
        Lines inside;
        int depth = 0;
        for (const std::string& line : commandsSince(from)) {
            if (line.rfind("BEGIN_EVENT", 0) == 0 && (depth > 0 || eventText(line) == "heightFogPass")) {
                ++depth;
                continue;
            }
            if (depth > 0 && line.rfind("END_EVENT", 0) == 0) {
                --depth;
                continue;
            }
            if (depth > 0)
                inside.push_back(line);
        }
        return inside;
    };
    // What the pass drew, in order: "fog <stencil function>" for each plane, "copy" for the copy (a
    // copy of the resource, or a draw where the target's shape differs).
    auto drawsOf = [](const Lines& commands) {
        Lines out;
        std::string function;
        for (const std::string& line : commands) {
            if (line.rfind("STENCIL_FUNC", 0) == 0)
                function = line.substr(std::string("STENCIL_FUNC ").size());
            else if (line.rfind("DRAW", 0) == 0 && !function.empty())
                out.push_back("fog " + function);
            else if ((line.rfind("2D_RECT", 0) == 0 || line.rfind("COPY_RESOURCE", 0) == 0) && function.empty())
                out.push_back("copy");
            else if (line.rfind("STENCIL_ENABLE", 0) == 0 && line.find("0x1") == std::string::npos)
                function.clear();
        }
        return out;
    };
    const Lines copyThenFogThenCopy = {"copy", "fog 0xFF0005", "fog 0xFF0002", "copy"};

    // No shader file: nothing is drawn and nothing is copied.
    EXPECT_EQ(drawsOf(fogPassCommands()), Lines{});

    shaderfile::ShaderFileDesc desc;
    desc.passCount = 1;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.parameterSetSize = 32;
    desc.parameterSets.push_back(std::vector<uint8_t>(32));
    desc.blocks.push_back(shaderfile::TextureSlotBlock{});
    desc.techniques.push_back(shaderfile::PassRecord{0, 0, -1, -1, -1, -1, 0});
    HeightFogRenderer* own = m_manager->getHeightFogRenderer();
    // A file with no set for the sky's key: the sky's draw would change none of its pixels, so
    // only the ground's is drawn (its own key falls back to the stored set).
    {
        writeResource("Shader/HeightFog.g1s", shaderfile::writeShaderFile(desc));
        HeightFogRenderer fog;
        fog.create(m_device);
        ASSERT_NE(fog.getShader(), nullptr);
        m_manager->setHeightFogRenderer(&fog);
        EXPECT_EQ(drawsOf(fogPassCommands()), (Lines{"copy", "fog 0xFF0005", "copy"})) << "no set for the sky";
        m_manager->setHeightFogRenderer(own);
    }
    // The sets of the sky's keys, with the fade-in off and on: layer 0 of kind 1, the colour
    // source given, the background variant.
    for (const int32_t fade : {0, 1}) {
        std::vector<uint8_t> set(32);
        for (const auto& [word, value] : {std::pair{0, 1}, {5, fade}, {6, 1}, {7, 1}})
            std::memcpy(set.data() + word * 4, &value, 4);
        desc.parameterSets.push_back(set);
        desc.techniques.push_back(desc.techniques.front()); // a record per set
    }
    writeResource("Shader/HeightFog.g1s", shaderfile::writeShaderFile(desc));
    HeightFogRenderer fog;
    fog.create(m_device);
    ASSERT_NE(fog.getShader(), nullptr);
    m_manager->setHeightFogRenderer(&fog);
    // A scene of its own (no stage) has no fog record; a stage stores one.
    ASSERT_EQ(m_manager->getParallelLight(0), nullptr);
    EXPECT_EQ(drawsOf(fogPassCommands()), copyThenFogThenCopy) << "without a fog record";
    m_manager->setParallelLight(0, ScatteringParam{});
    EXPECT_EQ(drawsOf(fogPassCommands()), copyThenFogThenCopy) << "with the stage's fog record";
    // A fog that fades in from its start leaves the nearer pixels undrawn, which keep the copy of
    // the lit scene; a fade-in that ends before it starts draws every pixel.
    EnvDataHeightFog fadeIn = fog.getLayers();
    fadeIn.layers[0].fadeInMode = 1;
    fadeIn.layers[0].fadeInStart = 20.0f;
    fadeIn.layers[0].fadeInEnd = 80.0f;
    fog.setEnvironment(fadeIn);
    EXPECT_EQ(drawsOf(fogPassCommands()), copyThenFogThenCopy) << "fading in from the start";
    fadeIn.layers[0].fadeInEnd = 10.0f;
    fog.setEnvironment(fadeIn);
    EXPECT_EQ(drawsOf(fogPassCommands()), copyThenFogThenCopy) << "a fade-in ending before its start";
    m_manager->setHeightFogRenderer(own);
}

namespace {

// A one-pass shader that notes, at each draw, its name and the fog kind and start of the scene
// it draws in.
class FogSpyShader : public vxgl::CShader {
public:
    FogSpyShader(const char* name, const vxgl::CScene* scene, Lines* draws) : m_name(name), m_scene(scene), m_draws(draws) {}
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override {
        const vxgl::S_FOG_RECORD& fog = m_scene->getStateTable().fog;
        std::ostringstream line;
        line << m_name << " " << fog.kind << " " << fog.start;
        m_draws->push_back(line.str());
    }

private:
    std::string m_name;
    const vxgl::CScene* m_scene;
    Lines* m_draws;
};

} // namespace

TEST_F(DeferredSequenceTest, TheMergeTheRefractionInTheReflectionAndTheFogBeginWithAFogRecordAndTheLightingWithNone) {
    vxgl::CScene* scene = m_manager->scene;
    ASSERT_NE(scene, nullptr);
    // The stage's fog: the manager's fog state and its stored record.
    m_manager->setScatteringParam(0, ScatteringParam(5.0f, 50.0f, Vector4(0.1f), Vector4(0.2f), 0.7f, 3.0f, 0.5f));
    std::vector<std::unique_ptr<FogSpyShader>> spies;
    for (const WellKnownShader slot : {kShaderWid, kShaderDsCll, kShaderDsCharaCll, kShaderDsCharaS4Cll, kShaderMrlr}) {
        spies.emplace_back(std::make_unique<FogSpyShader>(kWellKnownShaderNames[slot], scene, &m_draws));
        setWellKnownShader(slot, spies.back().get());
    }
    m_manager->renderDeferred(*m_device);
    EXPECT_EQ(m_draws, (Lines{"WID 0 0", "WID 0 0", "DS-Cll 0 0", "DSChara-Cll 0 0", "DSCharaS4-Cll 0 0",
                              "MRLR 4 5", "MRLR 4 5"}));

    // The scene keeps the fog it began with after it ends: each call below begins one scene at most.
    auto fogAfter = [&](auto&& pass) {
        scene->getStateTable().fog.kind = -1;
        pass();
        const vxgl::S_FOG_RECORD& fog = scene->getStateTable().fog;
        return std::array<float, 3>{float(fog.kind), fog.start, fog.end};
    };
    EXPECT_EQ(fogAfter([&] { m_manager->refractionColorInReflection(*m_device, 1); }),
              (std::array<float, 3>{4.0f, 5.0f, 50.0f}));
    // The stand-alone refraction begins with none, as the outline and semi-transparent passes do.
    EXPECT_EQ(fogAfter([&] { m_manager->refractionSubPass(*m_device, 0); })[0], 0.0f) << "the refraction sub-pass";
    // The fog pass's core takes the record it is given, as a scattering record.
    ScatteringParam given(1, 7.0f, 70.0f, Vector4(1.0f));
    EXPECT_EQ(fogAfter([&] { m_manager->heightFogPassCore(*m_device, &given); }),
              (std::array<float, 3>{4.0f, 7.0f, 70.0f}));
    EXPECT_EQ(fogAfter([&] { m_manager->heightFogPassCore(*m_device, nullptr); })[0], 0.0f) << "no record, no fog";
    // The whole fog pass ends on the background draw, with the sky's fog over the stage's record.
    m_environment.skyFog.start = 11.0f;
    m_environment.skyFog.end = 110.0f;
    EXPECT_EQ(fogAfter([&] { m_manager->heightFogPass(*m_device); }), (std::array<float, 3>{4.0f, 11.0f, 110.0f}));
    EXPECT_EQ(m_manager->getFogState().start, 5.0f) << "the manager's fog is left as the stage set it";
}

namespace {

// A one-pass shader that notes, at each draw, its name and the indexed-rim mode of set 3 the
// shared rim table holds.
class RimSpyShader : public vxgl::CShader {
public:
    RimSpyShader(const char* name, Lines* draws) : m_name(name), m_draws(draws) {}
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override {
        const vxgl::CIndexedRimLightingParameter* rim = vxgl::getIndexedRimLightingParameter();
        m_draws->push_back(m_name + " " + (rim != nullptr ? std::to_string(rim->getRimExtY(3)) : "none"));
    }

private:
    std::string m_name;
    Lines* m_draws;
};

} // namespace

TEST_F(DeferredSequenceTest, TheMapAndTheCharactersAreShadedWithTheirOwnRecordsRimSets) {
    vxgl::CIndexedRimLightingParameter* rim = vxgl::CIndexedRimLightingParameter::create(vxgl::getSystem()->getAllocator());
    ASSERT_NE(rim, nullptr);
    vxgl::setIndexedRimLightingParameter(rim);
    m_environment.indirectStage.rimParams[3].rmMode = 1;
    m_environment.indirectChara.rimParams[3].rmMode = 2;
    RimSpyShader map(kWellKnownShaderNames[kShaderDsCll], &m_draws);
    RimSpyShader chara(kWellKnownShaderNames[kShaderDsCharaCll], &m_draws);
    setWellKnownShader(kShaderDsCll, &map);
    setWellKnownShader(kShaderDsCharaCll, &chara);
    m_manager->renderDeferred(*m_device);
    EXPECT_EQ(m_draws, (Lines{"DS-Cll 1", "DSChara-Cll 2"}));
    vxgl::setIndexedRimLightingParameter(nullptr);
    rim->release();
}
