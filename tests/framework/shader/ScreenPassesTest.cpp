// The height-fog, ambient-occlusion and S4 skin passes on a graphics device, with their shader
// files and composite program written under RES:, and the S4 skin shader's kernel.
#include "DisplayListText.h"
#include "vxgl/VxglProbe.h"
#include "ResourceTestSupport.h"
#include "ShaderFileWriter.h"

#include "ambrix/render/RenderManager.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/AmbientOcclusionRenderer.h"
#include "ambrix/env/EnvData.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/shader/RenderResources.h"
#include "ambrix/shader/S4SkinRenderer.h"
#include "vxgl/accessory/HeightFogAccessory.h"
#include "vxgl/accessory/SSSTransmitAccessory.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/figure/FigurePlane.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/posteffect/HeightFogShader.h"
#include "vxgl/posteffect/HorizonBasedAmbientOcclusionShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <cfloat>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <tuple>

using namespace ambrix;

namespace {

using Hbao = vxgl::CHorizonBasedAmbientOcclusionShader;

// Builds the bytes of the smallest shader file the loaders here accept: one program container of
// each of the two kinds, one parameter set and one texture slot block, with every technique
// pointing at program 0 of both kinds. Tests differ only in the number of passes, the size of the
// set and, where they need them, accessories or texture slots.
std::vector<uint8_t> passFile(uint32_t passes, uint32_t setBytes, std::vector<shaderfile::Accessory> accessories = {},
                              shaderfile::TextureSlotBlock block = {}) {
    shaderfile::ShaderFileDesc desc;
    desc.passCount = passes;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.parameterSetSize = setBytes;
    // With a size of 0 the set is left out altogether instead of being written empty; otherwise it
    // is that many zero bytes, so no value a test reads back can come from the file's set.
    if (setBytes != 0)
        desc.parameterSets.push_back(std::vector<uint8_t>(setBytes));
    // A block is written even when the caller passes none, so the file has exactly one in each
    // case.
    desc.blocks.push_back(std::move(block));
    for (uint32_t p = 0; p < passes; ++p)
        desc.techniques.push_back(shaderfile::PassRecord{0, 0, -1, -1, -1, -1, 0});
    desc.accessories = std::move(accessories);
    return shaderfile::writeShaderFile(desc);
}

// Fixture shared by the tests below. It gives each test its own device and a fixed camera, and
// clears the process-wide state the passes use (the scene target table, render resources, shader
// table and fog accessory state), so no test depends on the one run before it.
class ScreenPassesTest : public restest::ResourceLoaderTest {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, which is why
    // TearDown checks the device pointer before it releases it.
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        // The fog accessory's state is static and outlives a renderer, so it is reset here as well
        // as in TearDown; otherwise fog types left by an earlier test would show up in the checks
        // on getState.
        vxgl::CHeightFogAccessory::resetStateForTests();
        m_view.view = Matrix4::identity();
        m_view.projection = Matrix4::identity();
        // Later expectations are worked out from this camera: the eye is 2 units from the target,
        // which gives the occlusion ramp its base of 20, and the field of view of 1 radian is what
        // the skin pass reports as 57.29578 degrees.
        m_view.eye = Vector4(0.0f, 0.0f, 2.0f, 1.0f);
        m_view.target = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        m_view.nearPlane = 1.0f;
        m_view.farPlane = 100.0f;
        m_view.fov = 1.0f;
        m_view.aspect = 2.0f;
    }
    // Everything made from the device goes first: the scene target table is emptied and the render
    // resources are released while the device still exists. The global device pointer is cleared
    // last, so nothing can reach a released device through it.
    void TearDown() override {
        setSceneRenderTargets(nullptr, 0, nullptr);
        releaseRenderResources();
        shaderTableEntries().clear();
        vxgl::CHeightFogAccessory::resetStateForTests();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // Disassembles the display list words recorded between a saved cursor and the current one and
    // keeps the command names, in recording order. A test saves cursor() just before the call it
    // examines, so earlier commands do not count.
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        std::istringstream lines(testsupport::disassembleDisplayList(from, cursor()));
        std::vector<std::string> names;
        // The name ends at the first space or parenthesis, so "SHADER_RESOURCE(0x405) ..." becomes
        // "SHADER_RESOURCE". A line with neither is kept whole, because find_first_of then returns
        // npos.
        for (std::string line; std::getline(lines, line);)
            names.push_back(line.substr(0, line.find_first_of(" (")));
        return names;
    }
    static bool has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Scene colour, normals and the scene depth-stencil in the shared table.
    void shareSceneTargets(int32_t depthFormat, int32_t colourFormat = 1) {
        // Only the first colour target takes the caller's format; the other two are always code 1.
        // This lets a test swap in a scene colour without alpha and leave the rest of the table as
        // it was.
        vxgl::CDX11Texture* targets[3] = {m_device->createRenderTarget(1280, 720, 1, colourFormat, 0, 0),
                                          m_device->createRenderTarget(1280, 720, 1, 1, 0, 0),
                                          m_device->createRenderTarget(1280, 720, 1, 1, 0, 0)};
        vxgl::CDX11Texture* depth = m_device->createRenderTarget(1280, 720, 1, depthFormat, 0, 0);
        // The table gets the pointers before the local references are dropped, so from here on the
        // textures live by the table's hold on them, until TearDown sets an empty table.
        setSceneRenderTargets(targets, 3, depth);
        for (vxgl::CDX11Texture* t : targets)
            t->release();
        if (depth != nullptr)
            depth->release();
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::S_CAMERA m_view{};
};

// ---- height fog ----

TEST_F(ScreenPassesTest, HeightFogWithoutItsFileOnlyPushesAndPops) {
    HeightFogRenderer fog;
    fog.create(m_device);
    EXPECT_EQ(fog.getShader(), nullptr);
    EXPECT_EQ(fog.getPlane(), nullptr);
    EXPECT_EQ(fog.getLayers().layers[0].mode, 0) << "layers stay zero";
    // The same texture serves as target and source, which does no harm here because without a
    // shader the pass never gets as far as sampling or drawing.
    vxgl::CDX11Texture* target = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    const uint32_t* from = cursor();
    fog.draw(target, target, nullptr);
    const std::vector<std::string> names = commandsSince(from);
    EXPECT_FALSE(has(names, "DRAW")) << "nothing drawn";
    // The fixture binds no target of its own, so a null target 0 means the stack is back to where
    // it was before draw. A push without its pop would leave the texture bound.
    EXPECT_EQ(m_device->getRenderTarget(0), nullptr) << "the pushed set is popped";
    target->release();
}

TEST_F(ScreenPassesTest, HeightFogStartsWhiteAndDrawsItsLayersAtStoredHeights) {
    // The file has to exist before create, which is where the renderer loads its shader and makes
    // its plane. The layer defaults checked below also come with a successful load: in the test
    // without the file, mode stays 0 instead of 1.
    writeResource("Shader/HeightFog.g1s", passFile(1, 32));
    HeightFogRenderer fog;
    fog.create(m_device);
    ASSERT_NE(fog.getShader(), nullptr);
    ASSERT_NE(fog.getPlane(), nullptr);
    const EnvDataHeightFogLayer& first = fog.getLayers().layers[0];
    EXPECT_EQ(first.mode, 1);
    EXPECT_EQ(first.start, 150.0f);
    EXPECT_EQ(first.end, -1.0f);
    EXPECT_EQ(first.fadeInMode, 0);
    EXPECT_EQ(first.fadeInStart, 410.0f);
    EXPECT_EQ(first.fadeInEnd, 1000.0f);
    EXPECT_EQ(first.color[3], 1.0f);

    EnvDataHeightFog block;
    block.layers[0].mode = 5;
    block.layers[0].start = 10.0f;
    block.layers[0].end = 30.0f;
    block.layers[0].color[0] = 0.25f;
    block.layers[1].mode = 0;
    // Layer 1 is given a colour although its mode is 0, so the later check for 0 shows that the
    // colour is cleared and not merely left unset.
    block.layers[1].color[0] = 1.0f;
    fog.setEnvironment(block);
    fog.setHeightOffset(20.0f);
    vxgl::CDX11Texture* target = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    vxgl::CDX11Texture* source = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    const uint32_t* from = cursor();
    fog.draw(target, source, nullptr);
    EXPECT_TRUE(has(commandsSince(from), "DRAW"));
    vxgl::CHeightFogShader* shader = fog.getShader();
    // The two parameters are a scale and a bias that map height to a 0 to 1 ramp: 1 / (30 - 10) =
    // 0.05 and -10 / 20 = -0.5. Height 10 gives 0.05 * 10 - 0.5 = 0 and height 30 gives 1. With
    // the offset of 20 applied, the bias would have been -1.5.
    EXPECT_FLOAT_EQ(shader->getLayerParams(0)[0], 0.05f) << "at the stored heights, no offset";
    EXPECT_FLOAT_EQ(shader->getLayerParams(0)[1], -0.5f);
    EXPECT_EQ(shader->getLayerColor(1)[0], 0.0f) << "mode 0 clears the layer's colour";
    EXPECT_EQ(shader->getColorSource(), source);
    EXPECT_EQ(m_device->getRecordCache().fillMode, 3u);
    target->release();
    source->release();
}

// The accessory path needs neither a shader file nor create: the renderer turns its stored layers
// into the static accessory state. Unlike the draw path it adds the height offset, except for a
// layer of mode 2.
TEST_F(ScreenPassesTest, HeightFogHandsTheAccessoriesTheirLayers) {
    HeightFogRenderer fog;
    EnvDataHeightFog block;
    block.layers[0].mode = 5;
    block.layers[0].start = 10.0f;
    block.layers[0].end = 30.0f;
    block.layers[0].fadeInMode = 0x100; // low byte 0: the second range is not used
    block.layers[0].flucScaler = 2.0f;
    // Five different numbers show which one ends up where: the first becomes value0, the third
    // frequencyA and the fifth frequencyB. Using index 3 also shows that a wave keeps its index.
    block.layers[0].flucs[3] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    block.layers[1].mode = 0;
    fog.setEnvironment(block);
    fog.setHeightOffset(20.0f);
    fog.applyToAccessories();
    // This is a reference to the static state, not a copy, so the checks after the second
    // applyToAccessories and after resetFogTypes see the new values without fetching it again.
    const vxgl::S_HEIGHT_FOG_STATE& state = vxgl::CHeightFogAccessory::getState();
    EXPECT_EQ(state.fogType[0], 1);
    EXPECT_EQ(state.fogType[1], -1) << "mode 0: no fog type";
    EXPECT_FALSE(state.enabled[1]);
    // The range is again scale and bias, now over the raised heights 10 + 20 = 30 and 30 + 20 =
    // 50: the scale stays 1 / 20 = 0.05 and the bias becomes -30 / 20 = -1.5. The unused second
    // range is 0 and 1, a ramp that gives 1 at any distance.
    EXPECT_FLOAT_EQ(state.range[0][0], 0.05f);
    EXPECT_FLOAT_EQ(state.range[0][1], -1.5f) << "heights raised by the offset: 30 to 50";
    EXPECT_EQ(state.range[0][2], 0.0f);
    EXPECT_EQ(state.range[0][3], 1.0f);
    EXPECT_EQ(state.speed[0], 2.0f);
    EXPECT_EQ(state.waves[0][3].value0, 1.0f);
    EXPECT_EQ(state.waves[0][3].frequencyA, 3.0f);
    EXPECT_EQ(state.waves[0][3].frequencyB, 5.0f);

    // Same start and end as before, but mode 2 leaves the offset out, so the bias returns to -10 /
    // 20 = -0.5. With a non-zero low byte in fadeInMode the second range is now filled from 100 to
    // 200, a scale of 1 / 100 = 0.01.
    block.layers[0].mode = 2;
    block.layers[0].fadeInMode = 1;
    block.layers[0].fadeInStart = 100.0f;
    block.layers[0].fadeInEnd = 200.0f;
    fog.setEnvironment(block);
    fog.applyToAccessories();
    EXPECT_FLOAT_EQ(state.range[0][1], -0.5f) << "mode 2: absolute heights";
    EXPECT_FLOAT_EQ(state.range[0][2], 0.01f) << "the fade-in as the second range";
    HeightFogRenderer::resetFogTypes();
    EXPECT_EQ(state.fogType[0], -1);
}

// ---- ambient occlusion ----

TEST_F(ScreenPassesTest, OcclusionWithoutItsFilesStaysDisabledAndDrawsNothing) {
    // The cursor is taken before either renderer exists, so the comparisons below cover create as
    // well as render: neither may record a single word.
    const uint32_t* from = cursor();
    AmbientOcclusionRenderer none;
    none.create(m_device);
    EXPECT_EQ(none.getShader(), nullptr);
    none.setEnabled(true);
    none.render(m_view);
    EXPECT_EQ(cursor(), from) << "switched on by the field without a shader: nothing, not even the event";

    // Only one of the two files is written. The shader then loads, but the renderer ends up
    // without targets and switched off, so having a shader alone does not mean the pass can run.
    writeResource("Shader/HBAO.g1s", passFile(7, 64));
    AmbientOcclusionRenderer ao;
    ao.create(m_device);
    EXPECT_NE(ao.getShader(), nullptr);
    EXPECT_EQ(ao.getFinalOcclusionTarget(), nullptr) << "the composite program is missing: no targets";
    EXPECT_FALSE(ao.isEnabled());
    ao.render(m_view);
    EXPECT_EQ(cursor(), from) << "disabled: nothing";
}

TEST_F(ScreenPassesTest, OcclusionTargetsAndDepthInput) {
    writeResource("Shader/HBAO.g1s", passFile(7, 64));
    writeResource("ShaderOriginal/L8Blend.fpo", shaderfile::programContainer(1));
    // One run for each scene depth format: code 108 is taken as the occlusion's depth input and
    // code 1 is turned down. The pass stays enabled in both cases, so a caller must be ready for a
    // null depth input.
    for (const auto& [format, kept] : std::vector<std::pair<int32_t, bool>>{{108, true}, {1, false}}) {
        // The scene targets must be in the table before create, because that is when the renderer
        // picks its depth input. Sharing them afterwards would leave it with whatever the table
        // held at that time.
        shareSceneTargets(format);
        ASSERT_TRUE(initRenderResources(m_device));
        AmbientOcclusionRenderer ao;
        ao.create(m_device);
        ASSERT_NE(ao.getShader(), nullptr);
        EXPECT_TRUE(ao.isEnabled());
        EXPECT_EQ(ao.getDepthInput() != nullptr, kept) << "format " << format;
        ASSERT_NE(getRenderTargetA(2), nullptr);
        EXPECT_EQ(ao.getNormalInput(), getRenderTargetA(2)) << "the G-buffer's normals, not a scene target";
        ASSERT_NE(ao.getFinalOcclusionTarget(), nullptr);
        // The expected format comes from the same static function the renderer uses, so the check
        // holds whichever format that function picks for the device.
        const int32_t f = AmbientOcclusionRenderer::chooseTargetFormat(m_device);
        EXPECT_EQ(int32_t(ao.getFinalOcclusionTarget()->getFormatCode()), f);
        EXPECT_EQ(ao.getFinalOcclusionTarget()->getWidth(), 1280u);
        EXPECT_EQ(ao.getHalfOcclusionTarget()->getWidth(), 640u);
        EXPECT_EQ(ao.getBlurIntermediateTarget()->getHeight(), 360u);
        // The linear depth is the screen's size, the half depth half of it, both of code 2.
        for (const auto& [depth, width, height] : {std::tuple{ao.getLinearDepthTarget(), 1280u, 720u},
                                                   std::tuple{ao.getHalfDepthTarget(), 640u, 360u}}) {
            ASSERT_NE(depth, nullptr);
            EXPECT_EQ(depth->getFormatCode(), 2u);
            EXPECT_EQ(depth->getWidth(), width);
            EXPECT_EQ(depth->getHeight(), height);
        }
        // Every target the occlusion pass or a compute blur reads or writes is made for unordered
        // access: they read theirs as storage images.
        EXPECT_NE(ao.getBlurIntermediateTarget()->getData().unorderedView, nullptr);
        EXPECT_NE(ao.getFinalOcclusionTarget()->getData().unorderedView, nullptr);
        EXPECT_NE(ao.getHalfOcclusionTarget()->getData().unorderedView, nullptr);
        EXPECT_NE(ao.getLinearDepthTarget()->getData().unorderedView, nullptr);
        EXPECT_NE(ao.getHalfDepthTarget()->getData().unorderedView, nullptr);
        EXPECT_EQ(ao.getSceneColorCopy()->getFormatCode(), 3u);
        Hbao* shader = ao.getShader();
        EXPECT_EQ(shader->getLayer(5).contrast, 3.0f);
        EXPECT_FLOAT_EQ(shader->getLayer(0).maxOcclusion, 0.9f);
        EXPECT_EQ(shader->getBlurKernel(), 13);
        EXPECT_TRUE(shader->getComputeBlur());
        // Released at the end of each round so that the next initRenderResources starts from
        // nothing. TearDown calls it once more, so a second release in a row has to be harmless.
        releaseRenderResources();
    }
}

TEST_F(ScreenPassesTest, OcclusionParametersFromTheEnvironment) {
    writeResource("Shader/HBAO.g1s", passFile(7, 64));
    writeResource("ShaderOriginal/L8Blend.fpo", shaderfile::programContainer(1));
    AmbientOcclusionRenderer ao;
    ao.create(m_device);
    Hbao* shader = ao.getShader();
    ASSERT_NE(shader, nullptr);
    EnvData environment;
    EnvSSAO& s = environment.ssao;
    s.radius = 0.5f;         // below 1 after scaling: 1
    s.endRadius = 40.0f;
    s.maxRadiusRate = 1.3f;  // clamped to 1
    // The environment holds degrees and the shader layer radians: 30 * pi / 180 is about 0.5236,
    // which the loop below checks for both layers.
    s.angleBias = 30.0f;
    s.contrast = -2.0f;      // at least 0
    s.maxOcclusion = 1.3f;   // clamped to 1
    s.rayNum = 1.7f;         // 1 becomes 2
    s.stepNum = 0.5f;        // at least 1
    s.blurSharpness = 4.0f;
    s.blurSize = 15.0f;      // Gaussian: 13
    // Unscaled, but for the field group's end radius.
    for (ambrix::EnvAOScale& scale : environment.aoScales)
        std::fill(std::begin(scale.values), std::end(scale.values), 1.0f);
    // Entry 1 of aoScales belongs to layer 1 and value 4 scales the end radius, so layer 0 keeps
    // 40 and layer 1 gets 40 * 0.5 = 20. With all other scales at 1, only the clamps can change
    // the other values.
    environment.aoScales[1].values[4] = 0.5f;
    // Setting the environment only marks the renderer dirty; the shader gets the values in
    // applyParameters, which clears the mark again.
    ao.setEnvironment(&environment);
    EXPECT_TRUE(ao.isDirty());
    ao.applyParameters();
    EXPECT_FALSE(ao.isDirty());
    EXPECT_EQ(shader->getRayCount(), 2);
    EXPECT_EQ(shader->getBlurKernel(), 13);
    EXPECT_EQ(shader->getBlurSharpness(), 4.0f);
    EXPECT_EQ(shader->getLayerCount(), 2);
    EXPECT_EQ(shader->getLayerMode(), 63);
    EXPECT_EQ(shader->getExtraInputMode(), 4);
    EXPECT_EQ(shader->getKeyField52(), 7);
    EXPECT_EQ(shader->getSwitchRef(0), 2);
    EXPECT_EQ(shader->getSwitchRef(1), 0);
    for (uint32_t i = 0; i < 2; ++i) {
        const Hbao::S_LAYER& layer = shader->getLayer(i);
        EXPECT_EQ(layer.radius, 1.0f) << i;
        EXPECT_EQ(layer.maxRadiusRate, 1.0f);
        EXPECT_EQ(layer.maxOcclusion, 1.0f);
        EXPECT_EQ(layer.contrast, 0.0f);
        EXPECT_EQ(layer.stepCount, 1);
        EXPECT_FLOAT_EQ(layer.angleBias, 30.0f * 3.14159265f / 180.0f);
    }
    EXPECT_EQ(shader->getLayer(0).secondRadius, 40.0f);
    EXPECT_EQ(shader->getLayer(1).secondRadius, 20.0f) << "the field group's scale";

    s.blurSize = 15.0f;
    // Gaussian weights are on after create, which is why 15 came out as 13 above. The switch is
    // made on the shader itself, behind the renderer's back, so the test marks the renderer dirty
    // by hand before the parameters are applied again.
    shader->setGaussianBlur(false);
    ao.markDirty();
    ao.applyParameters();
    EXPECT_EQ(shader->getBlurKernel(), 15) << "without Gaussian weights";
}

TEST_F(ScreenPassesTest, OcclusionOverASceneWithoutAlphaNeitherCopiesNorComposites) {
    // The composite writes alpha only; a scene target of the 11-11-10 float format has none.
    writeResource("Shader/HBAO.g1s", passFile(7, 64));
    writeResource("ShaderOriginal/L8Blend.fpo", shaderfile::programContainer(1));
    // Depth code 108 is usable, so the occlusion can be computed; only the colour format stands in
    // the way of the composite. That separates the two decisions: the dispatches remain while the
    // copy and the rectangle disappear.
    shareSceneTargets(108, 107);
    ASSERT_TRUE(initRenderResources(m_device));
    AmbientOcclusionRenderer ao;
    ao.create(m_device);
    ASSERT_NE(ao.getShader(), nullptr);
    EnvData environment;
    ao.setEnvironment(&environment);
    EXPECT_EQ(ao.getDrawnOcclusion(), nullptr) << "nothing drawn yet";
    const uint32_t* from = cursor();
    ao.render(m_view);
    const std::vector<std::string> names = commandsSince(from);
    EXPECT_TRUE(has(names, "DISPATCH")) << "the occlusion itself is still made";
    EXPECT_FALSE(has(names, "2D_RECT"));
    EXPECT_FALSE(has(names, "COPY_RESOURCE"));
    EXPECT_EQ(m_device->getRenderTarget(0), nullptr) << "every pushed set popped";
    EXPECT_FALSE(getStencilEnable());
    // The lighting takes the occlusion from its own target instead, while the last render drew it.
    ASSERT_NE(ao.getFinalOcclusionTarget(), nullptr);
    EXPECT_EQ(ao.getDrawnOcclusion(), ao.getFinalOcclusionTarget());
    // Switching off does not clear the result by itself in this check; the following render does.
    // getDrawnOcclusion therefore describes the last render call, and the final target goes on
    // existing while it returns null.
    ao.setEnabled(false);
    ao.render(m_view);
    EXPECT_EQ(ao.getDrawnOcclusion(), nullptr) << "a render that drew nothing leaves no occlusion";
}

TEST_F(ScreenPassesTest, OcclusionComputeBlurReadsItsOcclusionAndDepthAtTheFilesComputeSlots) {
    // The file's block names the blur's occlusion (kind 131) at t4 and its depth (kind 128) at t5;
    // each compute pass binds both, with their views, at those compute slots before it dispatches.
    shaderfile::TextureSlotBlock block;
    // In each entry the first number is the kind and the third the slot. The two blur inputs sit
    // at slots 4 and 5, away from the slot 0 of the ordinary depth, so a pass that ignored the
    // file's slots would not match the prefixes below.
    block.entries = {{8, 0, 0, 8, "sDepth"}, {131, 0, 4, 8, "sBlur"}, {128, 0, 5, 8, "sDepthCs"}};
    writeResource("Shader/HBAO.g1s", passFile(7, 64, {}, block));
    writeResource("ShaderOriginal/L8Blend.fpo", shaderfile::programContainer(1));
    shareSceneTargets(108);
    ASSERT_TRUE(initRenderResources(m_device));
    AmbientOcclusionRenderer ao;
    ao.create(m_device);
    ASSERT_NE(ao.getShader(), nullptr);
    EnvData environment;
    ao.setEnvironment(&environment);
    const uint32_t* from = cursor();
    ao.render(m_view);
    std::istringstream lines(testsupport::disassembleDisplayList(from, cursor()));
    // Stage 5 (compute) in the low byte of the operand, the slot in the high byte; the view's
    // handle in the last two words.
    bool bound[2] = {};
    int dispatches = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("DISPATCH", 0) == 0) {
            // Both flags are dropped after each dispatch, so the second pass has to bind its
            // inputs itself. Bindings left over from the first do not count.
            EXPECT_TRUE(bound[0] && bound[1]) << "dispatch " << dispatches << " without both inputs";
            ++dispatches;
            bound[0] = bound[1] = false;
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            // The operand is slot * 256 + stage: slot 4 with stage 5 gives 0x405, slot 5 gives
            // 0x505.
            const std::string prefix = k == 0 ? "SHADER_RESOURCE(0x405)" : "SHADER_RESOURCE(0x505)";
            if (line.rfind(prefix, 0) == 0) {
                // A view handle of two zero words is an unbind. Because the last matching line
                // decides, an input that is bound and then cleared before the dispatch counts as
                // missing. The length test comes first because size() is unsigned and the
                // subtraction would wrap on a line shorter than the suffix.
                const std::string none = " 0x0 0x0";
                bound[k] = line.size() < none.size() || line.compare(line.size() - none.size(), none.size(), none) != 0;
            }
        }
    }
    EXPECT_EQ(dispatches, 2) << "the rows and the columns";
}

TEST_F(ScreenPassesTest, OcclusionRenderRampsDispatchesAndComposites) {
    writeResource("Shader/HBAO.g1s", passFile(7, 64));
    writeResource("ShaderOriginal/L8Blend.fpo", shaderfile::programContainer(1));
    shareSceneTargets(108);
    ASSERT_TRUE(initRenderResources(m_device));
    AmbientOcclusionRenderer ao;
    ao.create(m_device);
    Hbao* shader = ao.getShader();
    ASSERT_NE(shader, nullptr);
    EnvData environment;
    // Equal start and end would make a ramp of zero width, the case the renderer has to widen. The
    // end becomes about 25.00031 for a start of 25, far enough apart that EXPECT_FLOAT_EQ, which
    // allows 4 float steps, would fail on an unwidened end.
    environment.ssao.lerpStart = 5.0f;
    environment.ssao.lerpEnd = 5.0f;
    environment.ssao.rayNum = 8.0f;
    environment.ssao.blurSize = 13.0f;
    ao.setEnvironment(&environment);
    const uint32_t* from = cursor();
    ao.render(m_view);
    // Eye 2 from the target: d = 20, ramp start 25; start = end widens the end by a float step.
    EXPECT_FLOAT_EQ(shader->getLayer(0).rampStart, 25.0f);
    EXPECT_FLOAT_EQ(shader->getLayer(3).rampEnd, 25.0f * 1.0000119f + 1.1920929e-5f);
    const std::vector<std::string> names = commandsSince(from);
    EXPECT_TRUE(has(names, "DISPATCH")) << "the compute blur";
    EXPECT_TRUE(has(names, "2D_RECT")) << "the composite";
    EXPECT_EQ(m_device->getRenderTarget(0), nullptr) << "every pushed set popped";
    EXPECT_FALSE(getStencilEnable());

    // The field is changed without a new setEnvironment call and the next render still picks it
    // up: 20 + 50 = 70. The renderer reads through the pointer it was given, so the environment
    // has to outlive its use.
    environment.ssao.lerpEnd = 50.0f;
    ao.render(m_view);
    EXPECT_FLOAT_EQ(shader->getLayer(0).rampEnd, 70.0f);
}

// ---- S4 skin ----

TEST_F(ScreenPassesTest, SkinKernelSamplesRangesAndStrength) {
    const std::vector<uint8_t> bytes = passFile(2, 12);
    vxgl::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.setBuffer(bytes.data(), 0, bytes.size()));
    auto* skin = static_cast<AXS4SkinShader*>(vxgl::loadShader<AXS4SkinShader>(
        m_device, &stream, 0, nullptr, vxgl::getSystem()->getAllocator(), true, nullptr, nullptr));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getSampleCount(), 25u) << "reset: mode 3";
    EXPECT_EQ(skin->getScatterWidth(), 0.012f);
    EXPECT_EQ(skin->getCameraRange()[0], 1.0f);
    const struct {
        int32_t mode;
        uint32_t samples;
        float range;
    } cases[] = {{1, 11, 2.0f}, {2, 17, 2.0f}, {3, 25, 3.0f}};
    const float full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Strength is set before the modes are tried because setSampleMode builds the weights with the
    // strength in force. At strength 1 in each channel nothing is shifted to the centre, so the
    // sums and the comparison of weights test the plain kernel.
    skin->setStrength(full);
    for (const auto& c : cases) {
        skin->setSampleMode(c.mode);
        ASSERT_EQ(skin->getSampleCount(), c.samples);
        EXPECT_EQ(skin->getSample(0)[3], 0.0f) << "the centre first";
        // Elements 0 to 2 of a sample are the weights of the three colour channels and element 3
        // is its offset. The offsets must reach exactly from -range to +range, for example -3 to 3
        // over 25 samples in mode 3.
        float lowest = 0.0f, highest = 0.0f;
        float sums[3] = {};
        for (uint32_t i = 0; i < c.samples; ++i) {
            lowest = std::min(lowest, skin->getSample(i)[3]);
            highest = std::max(highest, skin->getSample(i)[3]);
            for (int k = 0; k < 3; ++k)
                sums[k] += skin->getSample(i)[k];
        }
        EXPECT_FLOAT_EQ(lowest, -c.range) << c.mode;
        EXPECT_FLOAT_EQ(highest, c.range) << c.mode;
        for (float sum : sums)
            EXPECT_NEAR(sum, 1.0f, 1e-5f) << "full strength: normalised weights";
        EXPECT_GT(skin->getSample(0)[0], skin->getSample(1)[0]) << "the centre weighs most";
    }
    skin->setSampleMode(7);
    EXPECT_EQ(skin->getSampleCount(), 25u) << "other modes keep the count";
    const float weak[4] = {0.5f, 0.0f, 1.0f, 1.0f};
    // Both weights are read before setStrength, which rewrites the samples in place. Afterwards
    // the centre is (1 - s) + s * old and any other sample s * old, so a channel still sums to 1:
    // at s = 0.5 the sum is 0.5 + 0.5 * 1.
    const float centre = skin->getSample(0)[0];
    const float side = skin->getSample(1)[0];
    skin->setStrength(weak);
    EXPECT_FLOAT_EQ(skin->getSample(0)[0], 0.5f + 0.5f * centre);
    EXPECT_FLOAT_EQ(skin->getSample(1)[0], 0.5f * side);
    EXPECT_EQ(skin->getSample(0)[1], 1.0f) << "strength 0: the centre alone";
    EXPECT_EQ(skin->getSample(1)[1], 0.0f);
    skin->release();
}

TEST_F(ScreenPassesTest, SkinTargetsTransmissionAndPasses) {
    // The creator must be registered before the shader is loaded, since the accessory is made from
    // the file's "SSSTransmit" entry during the load. Without it, findAccessory further down would
    // have nothing to return.
    vxgl::registerSSSTransmitAccessoryCreator();
    shaderfile::Accessory transmit;
    transmit.name = "SSSTransmit";
    // Options are stored under the hash of their name, not the name itself, so the test hashes
    // each key with the function from the library.
    for (const auto& [key, value] : std::vector<std::pair<const char*, int32_t>>{
             {"SeparateSpec", 1}, {"Transmit", 1}, {"DepthInMRT", 0}, {"DepthMapType", 15}})
        transmit.options.push_back({int32_t(vxgl::hashShaderName(key)), value});
    const std::vector<uint8_t> bytes = passFile(2, 12, {transmit});
    vxgl::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.setBuffer(bytes.data(), 0, bytes.size()));
    vxgl::CShader* skin = vxgl::loadShader<AXS4SkinShader>(m_device, &stream, 0, nullptr,
                                                           vxgl::getSystem()->getAllocator(), true, nullptr, nullptr);
    ASSERT_NE(skin, nullptr);
    AXResourceHandle handle(0, 1);
    handle.setResource(skin);
    ShaderTableEntry entry;
    entry.handle = &handle;
    entry.name = "S4";
    // The table must hold the entry before the S4SkinRenderer below is constructed, because the
    // renderer has its shader straight after construction, found by the name "S4". The entry holds
    // only the address of the local handle.
    shaderTableEntries() = {entry};

    RenderManager manager;
    AXDirectionalLight light;
    light.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    light.color = Vector4(2.0f, 2.0f, 2.0f, 1.0f);
    manager.getLightSet().setDirectional(light, 0);
    S4SkinRenderer s4;
    ASSERT_EQ(s4.getShader(), skin) << "found by its table name";
    ASSERT_TRUE(s4.initialise(m_device));
    // The targets are 1280 wide although SetUp asks for a 64 by 32 display mode and this test
    // shares no scene targets.
    for (vxgl::CDX11Texture* t : {s4.getDiffuseTarget(), s4.getSpecularTarget(), s4.getBlurTarget()}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getWidth(), 1280u);
        EXPECT_EQ(t->getFormatCode(), 3u);
        EXPECT_EQ(t->getSamplerWord() & 0xFC00, 0) << "address bits cleared";
    }
    EXPECT_EQ(s4.getPlane()->getColor(), 0xFF000000u);

    // Three cascades: the fourth depth texture stays as it was until the reset.
    auto* acc = dynamic_cast<vxgl::CSSSTransmitAccessory*>(skin->findAccessory("SSSTransmit"));
    ASSERT_NE(acc, nullptr);
    vxgl::CDX11Texture* depth = m_device->createRenderTarget(16, 16, 1, 1, 0, 0);
    // Slot 3 is filled by hand first. Setup for three cascades writes slots 0 to 2 only, so
    // finding the texture still there afterwards proves that it does not clear the slots it has no
    // cascade for.
    acc->setDepthTexture(3, depth);
    ASSERT_TRUE(createSharedRenderResources());
    getSharedRenderResources()->initialize();
    vxgl::CCascadeLSPShadowMapper* mapper = getSharedRenderResources()->getFirst();
    ASSERT_NE(mapper, nullptr);
    const float offset[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float toLight[8] = {};
    for (int32_t i = 0; i < 3; ++i) {
        VxglProbe::setCascade(*mapper, i, 0, nullptr);
        VxglProbe::setCascadeView(*mapper, i, Matrix4::identity().raw(), offset, toLight);
        mapper->setCascadeDepthTexture(i, depth);
    }
    const float splits[3] = {40.0f, 90.0f, 200.0f};
    mapper->setCascades(3, splits);
    EnvData environment;
    environment.indirectChara.s4Width = 0.02f;
    environment.indirectChara.s4Translucency = 0.6f;
    environment.indirectChara.s4TransThreshold = 0.1f;
    environment.s4.strengthRGB[0] = 0.9f;
    s4.setEnvironment(&environment);
    s4.setupTransmission(manager, skin);
    // With an identity cascade view, only the mapping from -1..1 to 0..1 is left: x * 0.5 + 0.5.
    // Element 12 is its x translation, hence 0.5.
    EXPECT_FLOAT_EQ(acc->getTrsMatrix(1)[12], 0.5f) << "the cascade matrix into texture space";
    EXPECT_EQ(acc->getDepthBinding(2), &depth->getData());
    EXPECT_EQ(acc->getDepthBinding(3), &depth->getData()) << "kept";
    EXPECT_EQ(acc->getScaleDivisor(), 0.02f);
    EXPECT_EQ(acc->getScaleBase(), 0.6f);
    EXPECT_FLOAT_EQ(acc->getThreshold(), 0.13f);
    EXPECT_EQ(acc->getScreenScale(), 100.0f);
    // The depths between the three cascades; the third's far end is not a split.
    EXPECT_EQ(std::vector<float>(acc->getCascadeDepth(), acc->getCascadeDepth() + 4),
              (std::vector<float>{40.0f, 90.0f, 0.0f, 0.0f}));
    // One cascade has no split: the first two stay at the largest float.
    mapper->setCascades(1, splits);
    s4.setupTransmission(manager, skin);
    // Setup writes the split depths afresh on each call: the 40 and 90 of the three-cascade run
    // are gone. At the largest float no real depth lies beyond a split, so everything falls into
    // the first cascade.
    EXPECT_EQ(std::vector<float>(acc->getCascadeDepth(), acc->getCascadeDepth() + 4),
              (std::vector<float>{FLT_MAX, FLT_MAX, 0.0f, 0.0f}));
    // The reset clears all four slots, including slot 3 that setup leaves alone, so no depth
    // texture stays bound to the accessory once the shadow maps go away.
    S4SkinRenderer::resetTransmission(skin);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(acc->getDepthBinding(i), nullptr) << i;
    // The mapper was given the depth texture for its cascades, so it is destroyed while the test
    // still holds its own reference to that texture.
    destroySharedRenderResources();
    depth->release();

    // The two blur passes over the plane, the lit scene target on top for the second.
    vxgl::CDX11Texture* scene = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    vxgl::CDX11Surface* sceneSurface = scene->getSurface(0);
    // The pass works on whatever colour target is on top of the stack, so the test pushes one as
    // the lit scene. The render must leave this same surface on top, and the test pops it itself
    // before releasing the texture.
    ASSERT_TRUE(m_device->pushColorTargets(&sceneSurface, 1, true, 0, 0));
    const uint32_t* from = cursor();
    s4.render(manager, m_view);
    const std::vector<std::string> names = commandsSince(from);
    EXPECT_TRUE(has(names, "DRAW"));
    auto* shader = static_cast<AXS4SkinShader*>(skin);
    EXPECT_FLOAT_EQ(shader->getStrength()[0], 0.9f);
    EXPECT_EQ(shader->getStrength()[3], 1.0f);
    EXPECT_FLOAT_EQ(shader->getViewAngle(), 57.29578f);
    EXPECT_EQ(shader->getInput(AXS4SkinShader::kUsageSource), nullptr) << "inputs cleared after the passes";
    EXPECT_EQ(m_device->getRenderTarget(0), sceneSurface) << "the scene target is on top again";
    m_device->popRenderTargets(0);
    scene->release();
    // Undone in the reverse order of the set-up: the table points at the local handle and is
    // emptied first, then the handle lets go of the shader, and only then does the test give up
    // its own reference.
    shaderTableEntries().clear();
    handle.setResource(nullptr);
    skin->release();
}

// ---- outline ----

TEST_F(ScreenPassesTest, OutlineTakesTheRecordOrItsDefaultsAndKeepsTheColourOnReset) {
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.blocks.push_back(shaderfile::TextureSlotBlock{});
    desc.techniques.push_back(shaderfile::PassRecord{0, 0, -1, -1, -1, -1, 0});
    desc.hasDefaults = true;
    // The two defaults tell the load order apart. Nothing else sets the scaler, so 2.5 survives
    // and shows that the file's defaults were applied; the intensity of 7 and 8 is overwritten
    // with 0 and 1, which shows that the record defaults come later.
    desc.defaults.push_back({"fOLSSTexScaler", 0, 1, 1, {2.5f}});
    desc.defaults.push_back({"vOLIntensity", 0, 2, 1, {7.0f, 8.0f}});
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
    vxgl::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.setBuffer(bytes.data(), 0, bytes.size()));
    auto* outline = static_cast<AXOutlineShader*>(vxgl::loadShader<AXOutlineShader>(
        m_device, &stream, 0, nullptr, vxgl::getSystem()->getAllocator(), true, nullptr, nullptr));
    ASSERT_NE(outline, nullptr);
    using O = vxgl::COutlineShader;
    const vxgl::CShaderParamBlock* table = outline->getParameterTable();
    // Copies the first count floats of a row out of the live table at each call, so every check
    // sees the values of that moment and the vectors can be compared whole.
    auto row = [&](uint32_t r, uint32_t count) {
        std::vector<float> values(count);
        std::memcpy(values.data(), table->row(r).elements(), 4 * count);
        return values;
    };
    EXPECT_EQ(row(O::ROW_SCREEN_SPACE_SCALER, 1)[0], 2.5f) << "the file's defaults apply";
    EXPECT_EQ(row(O::ROW_INTENSITY, 2), (std::vector<float>{0.0f, 1.0f})) << "then the record defaults over them";
    EXPECT_EQ(row(O::ROW_LPV_SCALER, 3), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(row(O::ROW_AMBIENT_SCALER, 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    EnvOutline record;
    record.intensityMin = 0.25f;
    record.intensityMax = 0.75f;
    record.zDecayRatio = 3.0f;
    record.thicknessConstantRatio = 4.0f;
    record.colorScaler[0] = 0.5f;
    record.colorScaler[1] = 0.6f;
    record.colorScaler[2] = 0.7f;
    record.colorSaturationFade = 0.125f;
    record.lightEffectFade = 0.375f;
    // Only one component of this scaler and of the next is set; the others stay at the record's
    // own initial 0. For the second scaler that differs from the defaults without a record, whose
    // third component is 1, so the expected 9, 0, 0 shows the whole row being replaced.
    record.ambientLightEffectScaler[1] = 2.0f;
    record.lpvEffectScaler[0] = 9.0f;
    outline->setOutlineParameters(&record);
    EXPECT_EQ(row(O::ROW_INTENSITY, 2), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(row(O::ROW_Z_DECAY, 1)[0], 3.0f);
    EXPECT_EQ(row(O::ROW_THICKNESS_CONSTANT, 1)[0], 4.0f);
    EXPECT_EQ(row(O::ROW_LIGHT_FADE, 1)[0], 0.375f);
    EXPECT_EQ(row(O::ROW_AMBIENT_SCALER, 3), (std::vector<float>{0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(row(O::ROW_LPV_SCALER, 3), (std::vector<float>{9.0f, 0.0f, 0.0f}));
    EXPECT_EQ(row(O::ROW_COLOR_SCALER, 3), (std::vector<float>{0.5f, 0.6f, 0.7f}));
    EXPECT_EQ(row(O::ROW_SATURATION_FADE, 1)[0], 0.125f);

    // Null means "no record" and restores the defaults for the rows the load had set. The colour
    // scaler and saturation fade are not among them and keep the last record's values.
    outline->setOutlineParameters(nullptr);
    EXPECT_EQ(row(O::ROW_INTENSITY, 2), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(row(O::ROW_Z_DECAY, 1)[0], 0.0f);
    EXPECT_EQ(row(O::ROW_LPV_SCALER, 3), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(row(O::ROW_COLOR_SCALER, 3), (std::vector<float>{0.5f, 0.6f, 0.7f})) << "reset keeps the colour";
    EXPECT_EQ(row(O::ROW_SATURATION_FADE, 1)[0], 0.125f);

    // The pass culls the other faces than the model and puts the mode back; no culling, no pass.
    const struct {
        uint32_t before;
        bool accepted;
        uint32_t during;
    } cases[] = {{2, true, 3}, {3, true, 2}, {1, false, 1}};
    ASSERT_TRUE(outline->begin());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // The mode is set before the cursor is saved, so the words this call may record are not
        // counted against a refused pass, which has to leave the list untouched.
        m_device->setCullMode(c.before);
        const uint32_t* from = cursor();
        EXPECT_EQ(outline->setPass(0), c.accepted);
        EXPECT_EQ(m_device->getRecordCache().cullMode, c.during);
        if (!c.accepted) {
            EXPECT_TRUE(commandsSince(from).empty()) << "a refused pass records nothing";
        }
        // Called after a refused pass too, where there is nothing to undo: mode 1 must still be 1
        // afterwards.
        outline->clearPass();
        EXPECT_EQ(m_device->getRecordCache().cullMode, c.before);
    }
    // By now two passes have saved and restored a mode. A clear with no pass open must not restore
    // one of those again, so the mode set just before has to stay.
    m_device->setCullMode(2);
    outline->clearPass();
    EXPECT_EQ(m_device->getRecordCache().cullMode, 2u) << "a clear without a pass leaves the mode";
    outline->end();
    outline->release();
}

} // namespace
