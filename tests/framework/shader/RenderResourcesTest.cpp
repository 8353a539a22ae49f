// The shared render resources: the two target tables, the utility programs read from RES:, the
// cluster buffers and slice distances, the per-frame light list written into the mapped light
// buffers, the stencil state and the full-screen copies, on a graphics device.
#include "DisplayListText.h"
#include "ResourceTestSupport.h"
#include "ShaderFileWriter.h"

#include "ambrix/field/AXField.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/RenderResources.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureMipView.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

using namespace ambrix;

namespace {

class RenderResourcesTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    }
    void TearDown() override {
        releaseRenderResources();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }
    void writePrograms(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string path = std::string(kUtilityProgramPaths[i]).substr(4);
            writeResource(path, shaderfile::programContainer(1));
        }
    }
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        std::istringstream lines(
            testsupport::disassembleDisplayList(from, static_cast<const uint32_t*>(m_device->getCursor())));
        std::vector<std::string> names;
        for (std::string line; std::getline(lines, line);)
            names.push_back(line.substr(0, line.find_first_of(" (")));
        return names;
    }
    std::vector<uint8_t> bufferBytes(vxgl::CDX11Buffer* buffer) {
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        return gpu.subresourceBytes(buffer->getBuffer(), 0);
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

TEST_F(RenderResourcesTest, TablesProgramsAndClusterBuffersOfTheScreen) {
    writePrograms(3);
    ASSERT_TRUE(initRenderResources(m_device));
    EXPECT_FALSE(initRenderResources(m_device)) << "made once";
    const RenderResourceSummary& s = getRenderResourceSummary();
    EXPECT_EQ(s.targets, 15);
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_EQ(s.mipViews, 6);
    EXPECT_EQ(s.utilityPrograms, 3);
    EXPECT_EQ(s.tilesX, 20u);
    EXPECT_EQ(s.tilesY, 12u);
    EXPECT_EQ(s.slices, 16u);

    struct TargetCase {
        int32_t entry;
        uint32_t width;
        uint32_t format;
        uint32_t mips;
    };
    const uint32_t colour = uint32_t(m_device->getDisplayMode().colorFormat);
    for (const TargetCase& c : {TargetCase{0, 1280, colour, 1}, TargetCase{2, 1280, 65, 1}, TargetCase{3, 1280, 3, 1},
                                TargetCase{4, 1280, 1, 1}, TargetCase{7, 1280, 65, 1}, TargetCase{9, 640, 2, 1},
                                TargetCase{10, 640, 3, 6}, TargetCase{11, 1, 1, 1}}) {
        vxgl::CDX11Texture* target = getRenderTargetA(c.entry);
        ASSERT_NE(target, nullptr) << c.entry;
        EXPECT_EQ(target->getWidth(), c.width) << c.entry;
        EXPECT_EQ(target->getFormatCode(), c.format) << c.entry;
        EXPECT_EQ(target->getMipCount(), c.mips) << c.entry;
    }
    // The albedo (0), specular (1), normal (2) and glow (3) the lighting programs load as storage
    // images, the reflectance's target (4) the indirect light loads so, the half-size depth (9) the
    // reflection's march loads so and the reflection (10) the merge's mark loads so, are made for
    // unordered access; the others are not.
    for (int32_t entry : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10})
        EXPECT_EQ(getRenderTargetA(entry)->getData().unorderedView != nullptr, entry <= 4 || entry == 9 || entry == 10)
            << "entry " << entry << " with unordered access";
    // The sampling fields of the sampler word (bits 10-15: magnification, minification, mip filter)
    // are point for the G-buffer-sized targets and the half-size depth, linear with a linear mip
    // filter for the reflection; their address modes stay the default clamp (bits 0-5).
    struct WordCase {
        const char* name;
        vxgl::CDX11TextureBase* target;
        uint16_t word;
    };
    auto* floatCopy = dynamic_cast<vxgl::CDX11Texture*>(getRenderTargetB(10));
    ASSERT_NE(floatCopy, nullptr);
    const WordCase words[] = {{"A 0", getRenderTargetA(0), 0x0015}, {"A 3", getRenderTargetA(3), 0x0015},
                              {"A 7", getRenderTargetA(7), 0x0015}, {"A 9", getRenderTargetA(9), 0x0015},
                              {"A 10", getRenderTargetA(10), 0x9415}, {"B 10", floatCopy, 0x0015}};
    auto expectWords = [&](const char* when) {
        for (const WordCase& c : words) {
            ASSERT_NE(c.target, nullptr) << c.name;
            EXPECT_EQ(c.target->getData().getSamplerWord() & 0xFC3F, c.word) << c.name << " " << when;
        }
        EXPECT_FLOAT_EQ(getRenderTargetA(10)->getLodBias(), -16.0f) << when;
    };
    expectWords("as made");
    // The reflection's filters and the float copy's clamped U and V equal what the device makes a
    // target with: scribbled over, they come back only because they are written.
    for (const WordCase& c : words)
        c.target->getData().setFilters(3, 3, 3);
    floatCopy->setAddressModes(2, 2);
    getRenderTargetA(10)->setLodBias(0.0f);
    setRenderTargetSampling();
    expectWords("written again");
    for (int32_t mip = 0; mip < 6; ++mip) {
        auto* view = dynamic_cast<vxgl::CTextureMipView*>(getRenderTargetB(mip));
        ASSERT_NE(view, nullptr) << mip;
        EXPECT_EQ(view->getData().width, 640u >> mip);
        EXPECT_EQ(view->getMip(), uint32_t(mip));
    }
    // The indirect light (B 12) is loaded as a storage image by the lighting programs; the scene
    // copies beside it are not.
    auto* indirect = dynamic_cast<vxgl::CDX11Texture*>(getRenderTargetB(12));
    ASSERT_NE(indirect, nullptr);
    EXPECT_EQ(indirect->getFormatCode(), 3u);
    EXPECT_NE(indirect->getData().unorderedView, nullptr) << "the indirect light with unordered access";
    EXPECT_EQ(dynamic_cast<vxgl::CDX11Texture*>(getRenderTargetB(9))->getData().unorderedView, nullptr);
    EXPECT_NE(getUtilityProgram(2), nullptr);
    EXPECT_EQ(getRenderTargetB(13), nullptr) << "left for the passes";

    ASSERT_NE(getClusterIndexBuffer(), nullptr);
    EXPECT_EQ(getClusterIndexBuffer()->getSize(), (20u * 12u * 16u * 4u + 1000000u) * 2u);
    EXPECT_EQ(vxgl::getClusterLightIndexBuffer(), getClusterIndexBuffer());
    EXPECT_EQ(getLightPositionBuffer()->getSize(), 32768u);
    EXPECT_EQ(getLightAttributeBuffer()->getSize(), 65536u);
    EXPECT_EQ(getLightExAttributeBuffer()->getSize(), 2048u);
    EXPECT_EQ(vxgl::getClusterLightExAttributeBuffer(), getLightExAttributeBuffer());
    EXPECT_EQ(getLightListCount(), 512);
    prepareLightCount();
    EXPECT_EQ(getLightListCount(), 128);

    releaseRenderResources();
    EXPECT_EQ(vxgl::getClusterLightIndexBuffer(), nullptr);
    EXPECT_EQ(getRenderTargetA(0), nullptr);
    EXPECT_EQ(getRenderTargetB(3), nullptr);
    EXPECT_EQ(getClusterSliceDistances(), nullptr);
}

TEST_F(RenderResourcesTest, AMissingProgramEndsTheReadsButNotTheTargets) {
    // Only the first program is there: the second read fails and the third is never tried.
    writePrograms(1);
    writeResource(std::string(kUtilityProgramPaths[2]).substr(4), shaderfile::programContainer(1));
    ASSERT_TRUE(initRenderResources(m_device));
    EXPECT_EQ(getRenderResourceSummary().utilityPrograms, 1);
    EXPECT_EQ(getUtilityProgram(2), nullptr);
    EXPECT_EQ(getRenderResourceSummary().targets, 15) << "every target is still made";

    // The depth copy then falls back to the default program.
    vxgl::CDX11Surface* surface = m_device->createDepthSurface(64, 32, 5, 0, 0);
    ASSERT_NE(surface, nullptr);
    const uint32_t* from = static_cast<const uint32_t*>(m_device->getCursor());
    copyDepthToDepthSurface(surface);
    const std::vector<std::string> names = commandsSince(from);
    EXPECT_NE(std::find(names.begin(), names.end(), "2D_PIXEL_SHADER"), names.end());
    EXPECT_EQ(m_device->getRecordCache().pixelKind2D, 3u) << "the default program";
    surface->release();
}

TEST_F(RenderResourcesTest, LightListWritesTheMappedBuffersUpTo128) {
    EXPECT_FALSE(beginLightList()) << "no buffers yet";
    EXPECT_FALSE(addPointLight(Vector3(0.0f), 1.0f, Vector3(1.0f), 1.0f, 1.0f)) << "outside a list";
    ASSERT_TRUE(initRenderResources(m_device));
    EXPECT_FALSE(addPointLight(Vector3(0.0f), 1.0f, Vector3(1.0f), 1.0f, 1.0f)) << "outside a list";
    ASSERT_TRUE(beginLightList());
    EXPECT_FALSE(beginLightList()) << "already open";
    clearLightList();
    EXPECT_TRUE(addPointLight(Vector3(1.0f, 2.0f, 3.0f), 10.0f, Vector3(0.5f, 0.25f, 1.0f), -1.0f, -1.0f));
    EXPECT_TRUE(addPointLight(Vector3(4.0f, 5.0f, 6.0f), 2.0f, Vector3(1.0f), 1.0f, 0.5f));
    for (int i = 2; i < 128; ++i)
        EXPECT_TRUE(addPointLight(Vector3(0.0f), 1.0f, Vector3(1.0f), 0.0f, 1.0f));
    EXPECT_FALSE(addPointLight(Vector3(9.0f), 1.0f, Vector3(1.0f), 0.0f, 1.0f)) << "the 129th is dropped";
    EXPECT_EQ(getListedLightCount(), 128);
    endLightList();
    EXPECT_FALSE(isLightListOpen());

    const std::vector<uint8_t> positions = bufferBytes(getLightPositionBuffer());
    const std::vector<uint8_t> attributes = bufferBytes(getLightAttributeBuffer());
    const std::vector<uint8_t> extra = bufferBytes(getLightExAttributeBuffer());
    ASSERT_GE(positions.size(), 32u);
    float p[8], a[16];
    std::memcpy(p, positions.data(), sizeof p);
    std::memcpy(a, attributes.data(), sizeof a);
    EXPECT_EQ(p[3], 10.0f);
    EXPECT_EQ(p[4], 4.0f);
    EXPECT_EQ(a[1], 0.25f);
    EXPECT_EQ(a[3], 0.0f);
    const float scale = std::sqrt(1.0f / 6.0f) * 10.0f;
    EXPECT_FLOAT_EQ(a[4], 1.0f / (scale * scale)) << "a negative scale means sqrt(1/6)";
    EXPECT_EQ(a[5], 4.0f) << "a negative exponent means 3, plus 1";
    EXPECT_EQ(a[6], 0.0f);
    EXPECT_FLOAT_EQ(a[12], 1.0f / (1.0f * 1.0f)) << "scale 0.5 of radius 2";
    EXPECT_EQ(a[13], 2.0f);
    EXPECT_EQ(extra[0], 2u) << "the curve byte";
    EXPECT_EQ(extra[127], 2u);

    float x = -1, y = -1, z = -1;
    EXPECT_FALSE(computeLightAttenuation(4, 1.0f, &x, &y, &z, 0.0f, 1.0f));
    EXPECT_EQ(x, -1.0f);
    EXPECT_TRUE(computeLightAttenuation(1, 2.0f, &x, &y, &z, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(z, 0.25f);
}

TEST_F(RenderResourcesTest, AFieldsPlacedLightsReplaceThePointLightList) {
    ASSERT_TRUE(initRenderResources(m_device));
    // Something listed before: the placed lights take its place.
    ASSERT_TRUE(beginLightList());
    addPointLight(Vector3(7.0f), 1.0f, Vector3(1.0f), 0.0f, 1.0f);
    addPointLight(Vector3(7.0f), 1.0f, Vector3(1.0f), 0.0f, 1.0f);
    addPointLight(Vector3(7.0f), 1.0f, Vector3(1.0f), 0.0f, 1.0f);
    endLightList();

    AXResourceLight resource;
    resource.lights.resize(3);
    for (size_t i = 0; i < 3; ++i) {
        AXFieldLight& placed = resource.lights[i];
        placed.light.position = Vector4(float(i + 1), 0.0f, 0.0f, 10.0f * float(i + 1));
        placed.light.color = Vector4(0.5f, 0.25f, 1.0f, 0.0f);
        placed.falloffFactor = 0.5f;
        placed.falloffExponent = 1.0f;
    }
    resource.lights[1].timeFilter = 2;  // night only
    resource.lights[2].timeFilter = 1;  // day only

    applyFieldLights(&resource, 0, Vector3(100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(isLightListOpen());
    ASSERT_EQ(getListedLightCount(), 2) << "the night light is left out by day";
    std::vector<uint8_t> positions = bufferBytes(getLightPositionBuffer());
    std::vector<uint8_t> attributes = bufferBytes(getLightAttributeBuffer());
    float p[12], a[16];
    std::memcpy(p, positions.data(), sizeof p);
    std::memcpy(a, attributes.data(), sizeof a);
    EXPECT_EQ(p[0], 101.0f) << "moved by the origin";
    EXPECT_EQ(p[3], 10.0f) << "the range";
    EXPECT_EQ(p[4], 103.0f);
    EXPECT_EQ(p[7], 30.0f);
    EXPECT_EQ(p[8], 0.0f) << "the earlier third light is gone";
    EXPECT_EQ(a[1], 0.25f);
    EXPECT_FLOAT_EQ(a[4], 1.0f / 25.0f) << "factor 0.5 of range 10";
    EXPECT_EQ(a[5], 2.0f) << "exponent 1, plus 1";

    applyFieldLights(&resource, 5, Vector3(0.0f));
    EXPECT_EQ(getListedLightCount(), 3);
    clearFieldLights();
    EXPECT_EQ(getListedLightCount(), 0);
    positions = bufferBytes(getLightPositionBuffer());
    std::memcpy(p, positions.data(), sizeof p);
    EXPECT_EQ(p[3], 0.0f) << "an emptied list holds no light";
    applyFieldLights(&resource, 1, Vector3(0.0f));
    EXPECT_EQ(getListedLightCount(), 2) << "by night the day light is left out";
    applyFieldLights(nullptr, 0, Vector3(0.0f));
    EXPECT_EQ(getListedLightCount(), 0);
}

TEST_F(RenderResourcesTest, ClusterDepthRangeFromTheCamera) {
    ASSERT_TRUE(initRenderResources(m_device));
    vxgl::S_CAMERA camera{};
    camera.nearPlane = 10.0f;
    camera.farPlane = 2.0e9f;
    const float nearSlice = updateClusterDepthRange(camera);
    EXPECT_FLOAT_EQ(nearSlice, 10.0f + 1.1920929e-05f);
    const float* slices = getClusterSliceDistances();
    EXPECT_EQ(slices[0], 10.0f);
    EXPECT_EQ(slices[16], 1.0e9f) << "a far distance above 1e9 is clamped";
    float n = 0, f = 0;
    vxgl::getClusterLightDepthRange(&n, &f);
    EXPECT_EQ(f, 1.0e9f);
    vxgl::getClusterDecalDepthRange(&n, &f);
    EXPECT_EQ(n, nearSlice);
    camera.nearPlane = -5.0f;
    camera.farPlane = 100.0f;
    EXPECT_EQ(updateClusterDepthRange(camera), 0.0f) << "a negative near end becomes 0";
    EXPECT_EQ(getClusterSliceDistances()[16], 100.0f);
    vxgl::setClusterLightDepthRange(500.0f, 50000.0f);
    vxgl::setClusterDecalDepthRange(500.0f, 50000.0f);
}

TEST_F(RenderResourcesTest, StencilStateAndTheColourCopy) {
    // Whatever passes ran before, released resources start again from the default state.
    setStencilState(m_device, true, 1, 2, 3, 4);
    releaseRenderResources();
    EXPECT_FALSE(getStencilEnable());
    EXPECT_EQ(getStencilValueB(), 7u);
    setStencilState(m_device, true, 3, 0x80, 0xF0, 2);
    const auto& cache = m_device->getRecordCache();
    EXPECT_TRUE(cache.stencil);
    EXPECT_EQ(cache.stencilFunc, 3u);
    EXPECT_EQ(cache.stencilReference, 0x80u);
    EXPECT_EQ(cache.stencilReadMask, 0xF0u);
    EXPECT_EQ(cache.stencilOps[2], 2u);
    EXPECT_EQ(getStencilValueC(), 0x80u);
    EXPECT_EQ(getStencilValueD(), 0xF0u);
    setStencilState(m_device, false, 0, 0, 0, 0);
    EXPECT_FALSE(cache.stencil);
    EXPECT_EQ(cache.stencilWriteMask, 255u);
    setStencilState(nullptr, true, 3, 1, 2, 4);
    reapplyStencilState(m_device);
    EXPECT_TRUE(cache.stencil) << "the last values again";

    writePrograms(3);
    ASSERT_TRUE(initRenderResources(m_device));
    vxgl::CDX11Texture* target = getRenderTargetA(1);
    const uint32_t* from = static_cast<const uint32_t*>(m_device->getCursor());
    copyDepthToColor(target->getSurface(0));
    EXPECT_EQ(m_device->getRecordCache().pixelKind2D, 5u) << "CopyDepthToColor";
    const std::vector<std::string> names = commandsSince(from);
    EXPECT_FALSE(names.empty());
    EXPECT_FALSE(m_device->hasRenderTargets()) << "the target is popped again";
    EXPECT_TRUE(isDeferredRendering());
}

// A copy into a target of the source's own size and format copies the bytes on the device; one
// into another format or size is drawn, since the draw converts or filters. Drawn at the source's
// own size, each pixel loads its own texel with the texel copy; a copy of another size keeps the
// filtering copy role.
TEST_F(RenderResourcesTest, TheColourCopyOfATextureOfTheTargetsShapeCopiesItsBytes) {
    writePrograms(3);
    ASSERT_TRUE(initRenderResources(m_device));
    // Targets 0 and 5 share the screen's size and colour format, 3 is a half-float target and 9
    // a half-size one.
    vxgl::CDX11Surface* source = getRenderTargetA(0)->getSurface(0);
    ASSERT_TRUE(m_device->pushColorTargets(&source, 1, true, vxgl::CLEAR_COLOR, 0xFF306090u));
    m_device->popRenderTargets(1);
    const uint32_t* from = static_cast<const uint32_t*>(m_device->getCursor());
    copyTexture(getRenderTargetA(0), getRenderTargetA(5)->getSurface(0));
    const std::vector<std::string> copied = commandsSince(from);
    EXPECT_EQ(std::count(copied.begin(), copied.end(), "COPY_RESOURCE"), 1);
    EXPECT_EQ(std::count(copied.begin(), copied.end(), "2D_RECT"), 0);
    EXPECT_FALSE(m_device->hasRenderTargets());
    m_device->present();
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    const std::vector<uint8_t> written = gpu.subresourceBytes(getRenderTargetA(5)->getSurface(0)->m_texture, 0);
    EXPECT_EQ(written, gpu.subresourceBytes(source->m_texture, 0));
    EXPECT_NE(std::count(written.begin(), written.end(), uint8_t(0)), std::ptrdiff_t(written.size()))
        << "the cleared colour, not an empty target";

    const vxgl::CDX11HLPixelShader* texelCopy = m_device->getServices()->get2DTexelCopyPixelShader();
    ASSERT_NE(texelCopy, nullptr);
    const auto& cache = m_device->getRecordCache();
    for (const int32_t other : {3, 9}) {
        from = static_cast<const uint32_t*>(m_device->getCursor());
        copyTexture(getRenderTargetA(0), getRenderTargetA(other)->getSurface(0));
        const std::vector<std::string> drawn = commandsSince(from);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "COPY_RESOURCE"), 0) << other;
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "2D_RECT"), 1) << other;
        if (other == 3) {
            EXPECT_EQ(cache.pixelKind2D, 5u) << "the texel copy as the custom program";
            EXPECT_EQ(cache.pixelProgram2D, uint64_t(reinterpret_cast<uintptr_t>(texelCopy)));
        } else {
            EXPECT_EQ(cache.pixelKind2D, 3u) << "the half-size copy filters";
        }
    }
}

// The copy of a screen-size depth (as the reflection's copy of the scene depth is made: format 108,
// the default linear sampler) into the half-size depth target draws with the filtered depth copy,
// which filters loaded texels where the device would first make a filterable colour copy of the
// depth; a point sampler on the depth keeps the copy role (the hand filter is only the linear
// one's), and a depth of the target's own size takes the texel copy.
TEST_F(RenderResourcesTest, TheHalfSizeCopyOfADepthFiltersItsLoadedTexels) {
    writePrograms(3);
    ASSERT_TRUE(initRenderResources(m_device));
    vxgl::CDX11Surface* screen = getRenderTargetA(0)->getSurface(0);
    vxgl::CDX11Texture* depth =
        m_device->createRenderTarget(uint32_t(screen->getWidth()), uint32_t(screen->getHeight()), 1, 108, 0, 0);
    ASSERT_NE(depth, nullptr);
    vxgl::CDX11HLPixelShader* filtered = m_device->getServices()->get2DDepthFilteredCopyPixelShader();
    ASSERT_NE(filtered, nullptr);
    const auto& cache = m_device->getRecordCache();
    const uint16_t linear = depth->getData().getSamplerWord();
    const struct {
        const char* what;
        int32_t target;
        uint16_t word;
        uint32_t kind;
        const vxgl::CDX11HLPixelShader* program;
    } cases[] = {
        {"half size, linear", 9, linear, 5u, filtered},
        {"half size, point", 9, uint16_t(linear & ~0x3C00u), 3u, nullptr},
        {"own size", 4, linear, 5u, m_device->getServices()->get2DTexelCopyPixelShader()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        depth->getData().setSamplerWord(c.word);
        const uint32_t* from = static_cast<const uint32_t*>(m_device->getCursor());
        copyTexture(depth, getRenderTargetA(c.target)->getSurface(0));
        const std::vector<std::string> drawn = commandsSince(from);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "2D_RECT"), 1);
        EXPECT_EQ(cache.pixelKind2D, c.kind);
        if (c.program != nullptr)
            EXPECT_EQ(cache.pixelProgram2D, uint64_t(reinterpret_cast<uintptr_t>(c.program)));
    }
    depth->release();
}

// A texel copy from a packed 11-11-10 float target made for unordered access (as the scene colour's
// targets are made) loads its texels as a storage image with the packed-float texel copy; from one
// made without unordered access the plain texel copy stays (a storage read of it would be refused
// and the copy lost).
TEST_F(RenderResourcesTest, TheTexelCopyOfAPackedFloatTargetMadeForUnorderedAccessLoadsItAsAStorageImage) {
    writePrograms(3);
    ASSERT_TRUE(initRenderResources(m_device));
    vxgl::CDX11HLPixelShader* plain = m_device->getServices()->get2DTexelCopyPixelShader();
    vxgl::CDX11HLPixelShader* packed = m_device->getServices()->get2DPackedFloatTexelCopyPixelShader();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(packed, nullptr);
    const auto& cache = m_device->getRecordCache();
    for (const bool unorderedAccess : {true, false}) {
        SCOPED_TRACE(unorderedAccess ? "made for unordered access" : "made without unordered access");
        vxgl::CDX11Surface* target = getRenderTargetA(0)->getSurface(0);
        vxgl::CDX11Texture* scene = m_device->createRenderTargetEx(uint32_t(target->getWidth()), uint32_t(target->getHeight()),
                                                                   1, 107, 0, 0, unorderedAccess, 0, false);
        ASSERT_NE(scene, nullptr);
        scene->switchShaderView(0);
        const uint32_t* from = static_cast<const uint32_t*>(m_device->getCursor());
        copyTexture(scene, target);
        const std::vector<std::string> drawn = commandsSince(from);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "2D_RECT"), 1);
        EXPECT_EQ(cache.pixelKind2D, 5u) << "a texel copy as the custom program";
        EXPECT_EQ(cache.pixelProgram2D, uint64_t(reinterpret_cast<uintptr_t>(unorderedAccess ? packed : plain)));
        scene->release();
    }
}

// The stencil mark of a texture of four 16-bit floats made for unordered access (as the reflection
// is made) loads its texels as a storage image with the half-float mark, which filters them as a
// linear sampler clamped to the edges does; any other texture, view or sampler keeps the sampled
// mark (a storage read of a texture not made for it would be refused and the mark lost, and the
// hand filter is only that sampler's).
TEST_F(RenderResourcesTest, TheAlphaMarkOfAHalfFloatTargetMadeForUnorderedAccessLoadsItAsAStorageImage) {
    writePrograms(3);
    ASSERT_TRUE(initRenderResources(m_device));
    vxgl::CDX11DeviceServices* services = m_device->getServices();
    vxgl::CDX11HLPixelShader* sampled = services->get2DAlphaMarkPixelShader();
    vxgl::CDX11HLPixelShader* storage = services->get2DHalfFloatAlphaMarkPixelShader();
    ASSERT_NE(sampled, nullptr);
    ASSERT_NE(storage, nullptr);
    const auto chosen = [&](vxgl::CDX11Texture* texture) {
        const vxgl::S_TEXTURE_DATA& data = texture->getData();
        const auto* source = dynamic_cast<const platform::gpu::Texture2D*>(data.resource);
        return source != nullptr ? services->alphaMarkPixelShaderFor(*source, data.getSelectedView(), data.samplerKey)
                                 : nullptr;
    };
    EXPECT_EQ(chosen(getRenderTargetA(10)), storage) << "the reflection";
    const struct {
        const char* name;
        int32_t format;
        bool unorderedAccess;
        uint32_t u, v;
        uint32_t magnification;
        bool storage;
    } rows[] = {
        {"half floats, unordered access, linear, clamped", 3, true, 1, 1, 1, true},
        {"without unordered access", 3, false, 1, 1, 1, false},
        {"8-bit channels", 1, true, 1, 1, 1, false},
        {"wrapped in U", 3, true, 0, 1, 1, false},
        {"mirrored in V", 3, true, 1, 2, 1, false},
        {"magnified by the nearest texel", 3, true, 1, 1, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        vxgl::CDX11Texture* texture =
            m_device->createRenderTargetEx(64, 32, 1, row.format, 0, 0, row.unorderedAccess, 0, false);
        ASSERT_NE(texture, nullptr);
        texture->setAddressModes(row.u, row.v);
        texture->setFilters(row.magnification, 1, 0);
        EXPECT_EQ(chosen(texture), row.storage ? storage : sampled);
        texture->release();
    }
}

} // namespace
