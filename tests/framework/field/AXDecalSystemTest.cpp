// The clustered decals on a graphics device: the CPU cull against the camera (and the far rule),
// the channel weights of textures the array has or lacks, the field rotation turning boxes in
// place, the bound on the record count, the cluster sort and the G-buffer edit as the recording
// context wrote them.
#include "DisplayListText.h"

#include "platform/gpu/GpuTest.h"
#include "ResourceTestSupport.h"
#include "FieldSceneWriter.h"
#include "ShaderFileWriter.h"
#include "TextureFileWriter.h"

#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/AXFieldShaderBinding.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/accessory/ClusterListAccessories.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/GBufferEditShaders.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace ambrix;
using nerithfieldscene::PlacedDecal;

namespace {

using Lines = std::vector<std::string>;

// A one-pass decal shader that notes its draws.
template <class Base>
class DrawSpy : public Base {
public:
    DrawSpy(const char* name, Lines* draws) : m_name(name), m_draws(draws) {}
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void apply() override {
        m_draws->push_back(m_name);
        if (m_context != nullptr)
            targets.push_back(m_context->getRenderTarget(0));
    }
    // With a context, each draw also notes the colour target 0 it draws into.
    void watchTargets(vxgl::CDX11SynergisticGraphicsContext* context) { m_context = context; }
    std::vector<const vxgl::CDX11Surface*> targets;

private:
    std::string m_name;
    Lines* m_draws;
    vxgl::CDX11SynergisticGraphicsContext* m_context = nullptr;
};

class AXDecalSystemTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_device->setBackBuffer(1280, 720, 1);
        m_camera.setLookAt(Vector4(0.0f, 100.0f, 0.0f, 1.0f), Vector3(0.0f, 100.0f, 1000.0f),
                           Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, 1.0f, 20000.0f, 16.0f / 9.0f, 0.0f);
    }
    void TearDown() override {
        shaderTableEntries().clear();
        setSceneRenderTargets(nullptr, 0, nullptr);
        if (m_textures != nullptr)
            m_textures->release();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }

    // A texture array of count 4 x 4 textures.
    vxgl::CDX11TexContext* textures(int count) {
        if (m_textures != nullptr)
            m_textures->release();
        texfile::File file;
        for (int i = 0; i < count; ++i)
            file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(64, uint8_t(i)), 4, 4, false));
        const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        m_textures = m_device->createTextureFromFile(&stream);
        EXPECT_NE(m_textures, nullptr);
        return m_textures;
    }
    bool initialize(AXDecalSystem& decals, const std::vector<PlacedDecal>& placed, int textureCount = 4,
                    int32_t countOverride = -1) {
        const std::vector<uint8_t> section = nerithfieldscene::buildDecalSection(placed, countOverride);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(section.data(), 0, section.size());
        AXResourceDecal* resource = createResourceDecal(&stream, nullptr);
        EXPECT_NE(resource, nullptr);
        const bool ok = decals.initialize(resource, textures(textureCount));
        if (resource != nullptr)
            resource->release();
        return ok;
    }
    static PlacedDecal at(float x, float y, float z, float half = 50.0f) {
        PlacedDecal d;
        d.position = {x, y, z};
        d.halfExtents = {half, half, half};
        return d;
    }
    Lines commandsSince(const uint32_t* from) const {
        std::istringstream lines(
            testsupport::disassembleDisplayList(from, static_cast<const uint32_t*>(m_device->getCursor())));
        Lines out;
        for (std::string line; std::getline(lines, line);)
            out.push_back(line);
        return out;
    }
    static std::string joined(const Lines& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
    static size_t countStarting(const Lines& lines, const std::string& prefix) {
        size_t n = 0;
        for (const std::string& line : lines)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CDX11TexContext* m_textures = nullptr;
    vxgl::CCamera m_camera;
};

TEST_F(AXDecalSystemTest, TheCameraCullsBySphereAndFarDecalsLeaveNoneVisible) {
    struct Case {
        const char* name;
        std::vector<PlacedDecal> decals;
        uint32_t inView;
        uint32_t visible;
        std::vector<float> visibleNumbers;
    };
    const Case cases[] = {
        {"ahead, behind, aside",
         {at(0, 100, 500), at(0, 100, -500), at(5000, 100, 500), at(0, 100, 2000)}, 2, 2, {0, 3}},
        // The sphere of a box just behind the eye still reaches through the near plane.
        {"straddling the near plane", {at(0, 100, -30)}, 1, 1, {0}},
        {"one far among near ones", {at(0, 100, 9000), at(0, 100, 500)}, 2, 2, {0, 1}},
        {"every visible one far", {at(0, 100, 9000), at(0, 100, 12000), at(0, 100, -500)}, 2, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, c.decals));
        decals.update(&m_camera.getBlock());
        EXPECT_EQ(decals.getInViewCount(), c.inView);
        EXPECT_EQ(decals.getVisibleCount(), c.visible);
        for (size_t i = 0; i < c.visibleNumbers.size(); ++i)
            EXPECT_EQ(decals.getBox(uint32_t(i))[11], c.visibleNumbers[i]) << "box " << i;
    }
}

TEST_F(AXDecalSystemTest, TheCoveredRectangleBoundsTheBoxesOnTheScreen) {
    constexpr uint32_t kWidth = 1280, kHeight = 720;
    struct Case {
        const char* name;
        std::vector<PlacedDecal> decals;
        bool haveCamera;
        bool covers;
        // Expected: the whole screen, or a rectangle about the centre.
        enum { Whole, Centre } where;
    };
    const Case cases[] = {
        {"none in view", {at(0, 100, -500)}, true, false, Case::Whole},
        {"one ahead", {at(0, 100, 500)}, true, true, Case::Centre},
        // A box reaching behind the camera has corners with no place on the screen.
        {"straddling the camera", {at(0, 100, -30)}, true, true, Case::Whole},
        {"without a camera", {at(0, 100, 500)}, false, true, Case::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, c.decals));
        decals.update(c.haveCamera ? &m_camera.getBlock() : nullptr);
        int32_t rect[4] = {-7, -7, -7, -7};
        ASSERT_EQ(decals.getCoveredRect(kWidth, kHeight, rect), c.covers);
        if (!c.covers)
            continue;
        const int32_t right = rect[0] + rect[2], bottom = rect[1] + rect[3];
        EXPECT_GE(rect[0], 0);
        EXPECT_GE(rect[1], 0);
        EXPECT_LE(right, int32_t(kWidth));
        EXPECT_LE(bottom, int32_t(kHeight));
        switch (c.where) {
        case Case::Whole:
            EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 0, 1280, 720}));
            break;
        case Case::Centre:
            // The box lies on the view axis: its rectangle holds the centre, evenly about it, and
            // is a small part of the screen (100 units across at 450 to 550 away).
            EXPECT_LT(rect[0], 640);
            EXPECT_GT(right, 640);
            EXPECT_LT(rect[1], 360);
            EXPECT_GT(bottom, 360);
            EXPECT_NEAR(rect[0] + right, 1280, 2);
            EXPECT_NEAR(rect[1] + bottom, 720, 2);
            EXPECT_LT(rect[2], 640);
            EXPECT_LT(rect[3], 360);
            break;
        }
    }
    // Two boxes as far to either side of the view axis: mirrored rectangles, each wholly on its
    // own side of the centre, and one rectangle over both when both are in view.
    std::vector<std::vector<int32_t>> sides;
    for (const std::vector<PlacedDecal>& placed : std::vector<std::vector<PlacedDecal>>{
             {at(400, 100, 500)}, {at(-400, 100, 500)}, {at(400, 100, 500), at(-400, 100, 500)}}) {
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, placed));
        decals.update(&m_camera.getBlock());
        std::vector<int32_t> rect(4);
        ASSERT_TRUE(decals.getCoveredRect(kWidth, kHeight, rect.data()));
        sides.push_back(rect);
    }
    const std::vector<int32_t>& one = sides[0];
    const std::vector<int32_t>& other = sides[1];
    EXPECT_TRUE(one[0] > 640 || one[0] + one[2] < 640);
    EXPECT_NEAR(one[0] + one[2] + other[0], 1280, 2);
    EXPECT_EQ(one[1], other[1]);
    EXPECT_EQ(one[3], other[3]);
    EXPECT_EQ(sides[2][0], std::min(one[0], other[0]));
    EXPECT_EQ(sides[2][0] + sides[2][2], std::max(one[0] + one[2], other[0] + other[2]));
}

TEST_F(AXDecalSystemTest, TheCoveredRectanglesShareNoPixelAndHoldEachBoxsOwn) {
    constexpr uint32_t kWidth = 1280, kHeight = 720;
    using Rect = AXDecalSystem::PixelRect;
    const auto rectsOf = [&](const std::vector<PlacedDecal>& placed, bool haveCamera) {
        AXDecalSystem decals;
        EXPECT_TRUE(initialize(decals, placed));
        decals.update(haveCamera ? &m_camera.getBlock() : nullptr);
        Rect bound{};
        const bool any = decals.getCoveredRect(kWidth, kHeight, bound.data());
        const std::vector<Rect> rects = decals.getCoveredRects(kWidth, kHeight);
        // However they are split, the rectangles have the one rectangle's bound.
        if (any && !rects.empty()) {
            Rect all = rects[0];
            for (const Rect& r : rects) {
                const int32_t x1 = std::max(all[0] + all[2], r[0] + r[2]), y1 = std::max(all[1] + all[3], r[1] + r[3]);
                all = {std::min(all[0], r[0]), std::min(all[1], r[1]), 0, 0};
                all[2] = x1 - all[0];
                all[3] = y1 - all[1];
            }
            EXPECT_EQ(all, bound);
        }
        return rects;
    };
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
    };
    const auto inside = [](const Rect& inner, const Rect& outer) {
        return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[0] + inner[2] <= outer[0] + outer[2] &&
               inner[1] + inner[3] <= outer[1] + outer[3];
    };
    struct Case {
        const char* name;
        std::vector<PlacedDecal> decals;
        size_t rects;
    };
    const Case cases[] = {
        {"none in view", {at(0, 100, -500)}, 0},
        {"two apart", {at(400, 100, 500), at(-400, 100, 500)}, 2},
        {"two sharing pixels", {at(0, 100, 500), at(60, 100, 500)}, 1},
        // The outer two share no pixel, but the wide one between reaches both.
        {"a chain", {at(-150, 100, 500), at(150, 100, 500), at(0, 100, 500, 100)}, 1},
        {"apart and sharing", {at(400, 100, 500), at(-400, 100, 500), at(-350, 100, 500)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> rects = rectsOf(c.decals, true);
        ASSERT_EQ(rects.size(), c.rects);
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlap(rects[i], rects[j])) << i << ", " << j;
        // Every box in view lies wholly in one rectangle, and each rectangle is the bound of the
        // boxes' own in it, no wider.
        std::vector<std::vector<Rect>> held(rects.size());
        for (const PlacedDecal& d : c.decals) {
            const std::vector<Rect> own = rectsOf({d}, true);
            if (own.empty())
                continue;
            size_t in = 0;
            for (size_t i = 0; i < rects.size(); ++i)
                if (inside(own[0], rects[i])) {
                    held[i].push_back(own[0]);
                    ++in;
                }
            EXPECT_EQ(in, 1u);
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            ASSERT_FALSE(held[i].empty());
            Rect bound = held[i][0];
            for (const Rect& r : held[i]) {
                const int32_t x1 = std::max(bound[0] + bound[2], r[0] + r[2]);
                const int32_t y1 = std::max(bound[1] + bound[3], r[1] + r[3]);
                bound = {std::min(bound[0], r[0]), std::min(bound[1], r[1]), 0, 0};
                bound[2] = x1 - bound[0];
                bound[3] = y1 - bound[1];
            }
            EXPECT_EQ(bound, rects[i]);
        }
    }
    // The whole screen once: a box reaching behind the camera, no camera, and more boxes in view
    // than the rectangles are worked out for (the one rectangle about them all).
    const Rect whole = {0, 0, int32_t(kWidth), int32_t(kHeight)};
    EXPECT_EQ(rectsOf({at(400, 100, 500), at(0, 100, -30)}, true), std::vector<Rect>{whole});
    EXPECT_EQ(rectsOf({at(400, 100, 500)}, false), std::vector<Rect>{whole});
    std::vector<PlacedDecal> many;
    for (size_t i = 0; i <= AXDecalSystem::kMaxCoverRects; ++i)
        many.push_back(at(-600.0f + 70.0f * float(i), 100, 2000, 10));
    const std::vector<Rect> crowd = rectsOf(many, true);
    ASSERT_EQ(crowd.size(), 1u);
    EXPECT_LT(crowd[0][2], int32_t(kWidth));
}

TEST_F(AXDecalSystemTest, ChannelsWithoutATextureInTheArrayWeighNothing) {
    struct Case {
        int arraySize;
        std::array<int16_t, 4> textures;
        std::array<float, 4> weights;
    };
    // Strengths 1, 0.5, 0.25, 2 at opacity 0.5.
    const Case cases[] = {
        {4, {0, 1, 2, 3}, {0.5f, 0.25f, 0.125f, 1.0f}},
        {4, {0, 1, -1, 3}, {0.5f, 0.25f, 0.0f, 1.0f}},
        {4, {4, 1, 9, -2}, {0.0f, 0.25f, 0.0f, 0.0f}},
        {2, {0, 1, 2, 3}, {0.5f, 0.25f, 0.0f, 0.0f}},
        {6, {3, 4, 5, 0}, {0.5f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "array of " << c.arraySize << ", textures " << c.textures[0] << ","
                                        << c.textures[1] << "," << c.textures[2] << "," << c.textures[3]);
        PlacedDecal d = at(0, 100, 500);
        d.strengths = {1.0f, 0.5f, 0.25f, 2.0f};
        d.opacity = 0.5f;
        d.textures = c.textures;
        d.parameters = {7.0f, 8.0f};
        d.angle = 90.0f;
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, {d}, c.arraySize));
        decals.update(&m_camera.getBlock());
        const float* record = decals.getParamRecord(0);
        ASSERT_NE(record, nullptr);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(record[12 + ch], float(c.textures[size_t(ch)])) << ch;
            EXPECT_FLOAT_EQ(record[16 + ch], c.weights[size_t(ch)]) << ch;
        }
        EXPECT_EQ(record[20], 7.0f);
        EXPECT_EQ(record[21], 8.0f);
        EXPECT_FLOAT_EQ(record[22], std::numbers::pi_v<float> / 2.0f);
    }
}

TEST_F(AXDecalSystemTest, TheFieldRotationTurnsBoxesInPlace) {
    PlacedDecal d = at(200, 100, 500);
    d.halfExtents = {10.0f, 20.0f, 30.0f};
    // Box coordinates of a world point through the packed world-to-box columns.
    auto boxOf = [](const float* record, const Vector3& w) {
        Vector3 out;
        for (int j = 0; j < 3; ++j)
            out[j] = record[j * 4] * w[0] + record[j * 4 + 1] * w[1] + record[j * 4 + 2] * w[2] + record[j * 4 + 3];
        return out;
    };
    AXDecalSystem decals;
    ASSERT_TRUE(initialize(decals, {d}));
    decals.update(&m_camera.getBlock());
    Vector3 unturned = boxOf(decals.getParamRecord(0), Vector3(200.0f, 100.0f, 530.0f));
    EXPECT_NEAR(unturned[2], 0.5f, 1e-5f) << "the +z face of the box";

    decals.setRotation(std::numbers::pi_v<float> / 2.0f);
    decals.update(&m_camera.getBlock());
    const float* box = decals.getBox(0);
    EXPECT_EQ(box[0], 200.0f);
    EXPECT_EQ(box[1], 100.0f);
    EXPECT_EQ(box[2], 500.0f);
    const float* record = decals.getParamRecord(0);
    EXPECT_NEAR(boxOf(record, Vector3(200.0f, 100.0f, 500.0f))[0], 0.0f, 1e-5f) << "the centre stays";
    // A quarter turn about y: the box's x extent of 10 now lies along z.
    const Vector3 turned = boxOf(record, Vector3(200.0f, 100.0f, 510.0f));
    EXPECT_NEAR(std::fabs(turned[0]), 0.5f, 1e-5f);
    EXPECT_NEAR(turned[1], 0.0f, 1e-5f);
    EXPECT_NEAR(turned[2], 0.0f, 1e-5f);
}

TEST_F(AXDecalSystemTest, RecordsAreBoundedBySectionAndSystem) {
    // More than the system takes: the first 256.
    std::vector<PlacedDecal> many(300, at(0, 100, 500));
    for (size_t i = 0; i < many.size(); ++i)
        many[i].index = uint16_t(i);
    AXDecalSystem decals;
    ASSERT_TRUE(initialize(decals, many));
    EXPECT_EQ(decals.getDecalCount(), AXDecalSystem::kMaxDecals);
    decals.update(nullptr);
    EXPECT_EQ(decals.getInViewCount(), AXDecalSystem::kMaxDecals) << "nothing culled before a first view";
    EXPECT_EQ(decals.getIndices()[255], 255u);

    // A header that claims more records than the section holds is refused whole.
    const std::vector<uint8_t> section = nerithfieldscene::buildDecalSection({at(0, 0, 0)}, 2);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(section.data(), 0, section.size());
    EXPECT_EQ(createResourceDecal(&stream, nullptr), nullptr);
    EXPECT_FALSE(AXDecalSystem().initialize(nullptr, nullptr));
}

TEST_F(AXDecalSystemTest, TheBuffersArePublishedWhileTheSystemLives) {
    {
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, {at(0, 100, 500)}));
        EXPECT_EQ(decals.getTilesX() * decals.getTilesY(), 240u);
        EXPECT_EQ(decals.getClusterCounterStart(), 11520u);
        ASSERT_NE(decals.getClusterBuffer(), nullptr);
        EXPECT_EQ(decals.getClusterBuffer()->getSize(), 2u * (240u * 16u * 3u + 1000000u));
        EXPECT_EQ(vxgl::getClusterDecalIndexBuffer(), decals.getClusterBuffer());
        EXPECT_EQ(vxgl::getClusterDecalPositionBuffer(), decals.getBoundsBuffer());
        EXPECT_EQ(vxgl::getClusterDecalAttributeBuffer(), decals.getParamBuffer());
    }
    EXPECT_EQ(vxgl::getClusterDecalIndexBuffer(), nullptr);
    EXPECT_EQ(vxgl::getClusterDecalAttributeBuffer(), nullptr);
}

TEST_F(AXDecalSystemTest, TheCullPassClearsTwiceAndDispatchesTheGroupsThatCoverItsTilesAndSlices) {
    writeResource("ShaderOriginal/ClearCountBufferCS.cpo", shaderfile::programContainerSized(5, {{"nClearValue", 4}}));
    writeResource("ShaderOriginal/ClusterDecalCullingCS.cpo",
                  shaderfile::programContainerSized(5, {{"vScreenSize", 8}, {"mP2V", 64}, {"mW2V", 64},
                                                        {"nDecalNum", 4}, {"fClusterZ", 68}}));
    ASSERT_TRUE(initRenderResources(m_device));
    vxgl::CDX11Texture* depth = m_device->createRenderTarget(1280, 720, 1, 5, 0, 0);
    setSceneRenderTargets(nullptr, 0, depth);
    depth->release();
    AXDecalSystem decals;
    ASSERT_TRUE(initialize(decals, {at(0, 100, 500), at(0, 100, 700)}));
    ASSERT_NE(decals.getCullShader(), nullptr);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_NE(decals.getCullParameter(i), 0u) << AXDecalSystem::kCullParameterNames[i];
    decals.update(&m_camera.getBlock());

    const uint32_t* from = static_cast<const uint32_t*>(m_device->getCursor());
    decals.cullPass(&m_camera.getBlock(), m_device);
    const Lines lines = commandsSince(from);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    SCOPED_TRACE(text);
    EXPECT_EQ(countStarting(lines, "DISPATCH 0x1 0x1 0x1"), 2u);
    EXPECT_EQ(countStarting(lines, "DISPATCH 0x5 0x3 0x4"), 1u)
        << "groups of 4 x 4 tiles by 4 slices over 20 x 12 tiles and 16 slices";
    // The first clear starts the cluster counter past the headers (11,520 = 0x2D00); the culling
    // program gets the screen size, the decal count and the 17 slice boundaries.
    EXPECT_EQ(countStarting(lines, "CONSTANTS_CS(0x1) 0x10000 0x2D00"), 1u);
    EXPECT_EQ(countStarting(lines, "CONSTANTS_CS(0x2) 0x10000 0x500 0x2D0"), 1u);
    EXPECT_EQ(countStarting(lines, "CONSTANTS_CS(0x1) 0x10090 0x2"), 1u);
    EXPECT_EQ(countStarting(lines, "CONSTANTS_CS(0x11)"), 1u);

    // A screen whose tiles the groups do not divide: 1000 x 600 has 16 x 10 tiles, so the last
    // row of groups covers the last two rows of tiles and two rows past them.
    vxgl::CDX11Texture* odd = m_device->createRenderTarget(1000, 600, 1, 5, 0, 0);
    setSceneRenderTargets(nullptr, 0, odd);
    odd->release();
    from = static_cast<const uint32_t*>(m_device->getCursor());
    decals.cullPass(&m_camera.getBlock(), m_device);
    EXPECT_EQ(countStarting(commandsSince(from), "DISPATCH 0x4 0x3 0x4"), 1u);

    // Without its programs the pass sorts nothing.
    AXDecalSystem bare;
    setSceneRenderTargets(nullptr, 0, nullptr);
    ASSERT_TRUE(initialize(bare, {at(0, 100, 500)}));
    from = static_cast<const uint32_t*>(m_device->getCursor());
    bare.cullPass(&m_camera.getBlock(), m_device);
    EXPECT_EQ(countStarting(commandsSince(from), "DISPATCH"), 0u);
    releaseRenderResources();
}

TEST_F(AXDecalSystemTest, TheEditPassCopiesTheGBufferAndDrawsBothShadersOverAStripTheDecalsBlendedByAlpha) {
    ASSERT_TRUE(initRenderResources(m_device));
    vxgl::CDX11Texture* targets[7] = {};
    for (vxgl::CDX11Texture*& target : targets)
        target = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    // The scene depth of the render resources' screen size, which the G-buffer targets share.
    vxgl::CDX11Texture* depth = m_device->createRenderTarget(getRenderTargetA(0)->getWidth(),
                                                             getRenderTargetA(0)->getHeight(), 1, 5, 0, 0);
    setSceneRenderTargets(targets, 7, depth);
    for (vxgl::CDX11Texture* target : targets)
        target->release();
    depth->release();
    Lines draws;
    auto decalSpy = std::make_unique<DrawSpy<vxgl::CPhysicallyBasedDeferredDecalShader>>("decal", &draws);
    auto editSpy = std::make_unique<DrawSpy<vxgl::CPhysicallyBasedGBufferEditShader>>("edit", &draws);
    decalSpy->watchTargets(m_device);
    editSpy->watchTargets(m_device);
    vxgl::CPhysicallyBasedDeferredDecalShader* decalShader = decalSpy.get();
    vxgl::CPhysicallyBasedGBufferEditShader* editShader = editSpy.get();
    AXResourceHandle decalHandle(0, 1), editHandle(0, 2);
    decalHandle.setResource(decalShader);
    editHandle.setResource(editShader);
    ShaderTableEntry entry;
    entry.name = AXDecalSystem::kDecalShaderName;
    entry.handle = &decalHandle;
    shaderTableEntries().push_back(entry);
    entry.name = AXDecalSystem::kEditShaderName;
    entry.handle = &editHandle;
    shaderTableEntries().push_back(entry);

    vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(nullptr, nullptr);
    vxgl::CScene* scene = vxgl::CScene::create(m_device, nullptr);
    vxgl::CSceneContext* context =
        vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(1, 1, 0, 1, true), nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(context, nullptr);
    // One box ahead, then two boxes whose rectangles share no pixel: the decal shader's quad is
    // drawn once inside each rectangle.
    for (const std::vector<PlacedDecal>& placed :
         std::vector<std::vector<PlacedDecal>>{{at(0, 100, 500)}, {at(400, 100, 500), at(-400, 100, 500)}}) {
        SCOPED_TRACE(testing::Message() << placed.size() << " boxes");
        draws.clear();
        decalSpy->targets.clear();
        editSpy->targets.clear();
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, placed));
        decals.update(&m_camera.getBlock());
        const std::vector<AXDecalSystem::PixelRect> rects = decals.getCoveredRects(
            uint32_t(getRenderTargetA(0)->getWidth()), uint32_t(getRenderTargetA(0)->getHeight()));
        ASSERT_EQ(rects.size(), placed.size());
        EXPECT_EQ(decals.getDecalShader(), decalShader);
        EXPECT_EQ(decals.getDecalShader()->getDecalBinding(3), m_textures->getEntry(3));
        const auto* from = static_cast<const uint32_t*>(m_device->getCursor());
        platform::gpu::GpuTest test(m_device->getGpuDevice());
        m_device->present();
        test.clearDraws();
        decals.gbufferEditPass(scene, &m_camera.getBlock(), context, m_device);
        const Lines lines = commandsSince(from);
        m_device->present();
        // The G-buffer targets 0 to 2 are copied as they stand into the render resources' targets
        // 5 to 7 (of their own size and format: copies of the resources, not draws) and the shaders
        // draw into 0 to 2: no scene target is written.
        EXPECT_TRUE(test.draws().empty());
        auto resourceOf = [](int32_t entry) { return getRenderTargetA(entry)->getData().resource; };
        std::vector<std::string> copies;
        for (const std::string& line : lines)
            if (line.rfind("COPY_RESOURCE", 0) == 0)
                copies.push_back(line);
        ASSERT_EQ(copies.size(), 3u) << joined(lines);
        for (int32_t i = 0; i < 3; ++i) {
            const uint64_t to = uint64_t(reinterpret_cast<uintptr_t>(resourceOf(5 + i)));
            const uint64_t from = uint64_t(reinterpret_cast<uintptr_t>(resourceOf(i)));
            char expected[96];
            std::snprintf(expected, sizeof expected, "COPY_RESOURCE 0x%X 0x%X 0x%X 0x%X", uint32_t(to),
                          uint32_t(to >> 32), uint32_t(from), uint32_t(from >> 32));
            EXPECT_EQ(copies[i], expected);
        }
        for (const auto* spy : {&decalSpy->targets, &editSpy->targets})
            EXPECT_EQ(*spy, (std::vector<const vxgl::CDX11Surface*>{getRenderTargetA(0)->getSurface(0)}));
        EXPECT_EQ(draws, (Lines{"decal", "edit"}));
        const std::string text = joined(lines);
        EXPECT_EQ(countStarting(lines, "DRAW(0x4) 0x0 0x4"), rects.size() + 1) << text;
        // The decals draw blended by their alpha (source alpha, one less source alpha) into the
        // albedo's colour channels, its alpha kept, and write nothing into the specular and normal
        // targets (the program leaves them as they are): the state in force at the first draw.
        std::string blendMode;
        std::vector<std::string> writeMasks;
        for (const std::string& line : lines) {
            if (line.rfind("DRAW", 0) == 0)
                break;
            if (line.rfind("BLEND_MODE", 0) == 0)
                blendMode = line;
            if (line.rfind("COLOR_WRITE_MASK", 0) == 0)
                writeMasks.push_back(line);
        }
        EXPECT_EQ(blendMode, "BLEND_MODE(0xFF) 0x554400") << text;
        EXPECT_EQ(writeMasks, (Lines{"COLOR_WRITE_MASK(0x700)", "COLOR_WRITE_MASK(0x1)", "COLOR_WRITE_MASK(0x2)"}))
            << text;
        EXPECT_EQ(countStarting(lines, "2D_RECT"), 0u) << text;
        EXPECT_EQ(countStarting(lines, "PUSH_RENDER_TARGETS 0x103"), 1u) << "three G-buffer targets, no clear";
        // The decal shader draws inside the scissor of each of its boxes' rectangles; the edit
        // shader after it over the whole screen again.
        std::vector<std::string> order;
        for (const std::string& line : lines)
            for (const char* name : {"SET_SCISSOR_RECTS", "SCISSOR_ENABLE", "DRAW"})
                if (line.rfind(name, 0) == 0)
                    order.push_back(line.substr(0, line.find_first_of("( ")));
        Lines expected = {"SCISSOR_ENABLE"};
        for (size_t i = 0; i < rects.size(); ++i)
            expected.insert(expected.end(), {"SET_SCISSOR_RECTS", "DRAW"});
        expected.insert(expected.end(), {"SCISSOR_ENABLE", "DRAW"});
        EXPECT_EQ(order, expected) << text;
        EXPECT_FALSE(m_device->getRecordCache().scissorTest);
        EXPECT_EQ(decalShader->getInputTexture(1), nullptr) << "inputs taken away after the draw";
        EXPECT_FALSE(scene->isOpen());
    }
    shaderTableEntries().clear();
    decalHandle.setResource(nullptr);
    editHandle.setResource(nullptr);
    context->release();
    scene->release();
    manager->release();
    releaseRenderResources();
}

TEST_F(AXDecalSystemTest, TheShaderBindingGivesTheDecalTexturesBackAfterAnotherScreenBoundItsOwn) {
    Lines draws;
    auto decalSpy = std::make_unique<DrawSpy<vxgl::CPhysicallyBasedDeferredDecalShader>>("decal", &draws);
    vxgl::CPhysicallyBasedDeferredDecalShader* decalShader = decalSpy.get();
    AXResourceHandle decalHandle(0, 1);
    decalHandle.setResource(decalShader);
    ShaderTableEntry entry;
    entry.name = AXDecalSystem::kDecalShaderName;
    entry.handle = &decalHandle;
    shaderTableEntries().push_back(entry);
    {
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, {at(0, 100, 500)}));
        AXFieldShaderBinding binding;
        EXPECT_TRUE(binding.isEmpty());
        EXPECT_EQ(binding.rebind(), 0) << "nothing lent, nothing bound";
        binding.setDecals(&decals);
        EXPECT_FALSE(binding.isEmpty());

        // Another screen's decals take the shader over.
        decalShader->setDecalTextures(vxgl::S_DECAL_TEXTURE_SET{});
        ASSERT_EQ(decalShader->getDecalBinding(0), nullptr);
        EXPECT_EQ(binding.rebind(), 1);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(decalShader->getDecalBinding(i), m_textures->getEntry(int32_t(i))) << i;
        EXPECT_EQ(binding.getRebindCount(), 2u);
    }
    EXPECT_EQ(decalShader->getDecalBinding(0), nullptr) << "the textures leave the shader with the decals";
    shaderTableEntries().clear();
    decalHandle.setResource(nullptr);
}

} // namespace
