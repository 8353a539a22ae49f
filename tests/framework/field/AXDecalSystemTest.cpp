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

TEST_F(AXDecalSystemTest, EachVisibleBoxGoesToTheDrawWithItsDecalNumberTheEyeInItsUnitSpaceAndItsCornersInClipSpace) {
    // The camera stands at (0, 100, 0) looking along +z; a box of 100 across placed at z has the
    // eye at (0, 0, -z / 100) of its unit space, and its corners' clip w is their view depth.
    PlacedDecal flat = at(0, 100, 700);
    flat.halfExtents = {50.0f, 0.0f, 50.0f};
    struct Case {
        const char* name;
        std::vector<PlacedDecal> decals;
        // Per visible box: its decal number (-1: it draws nothing) and the eye in its unit space.
        std::vector<std::array<float, 4>> heads;
    };
    const Case cases[] = {
        {"ahead, behind, further", {at(0, 100, 500), at(0, 100, -500), at(0, 100, 2000)},
         {{0, 0, 0, -5}, {2, 0, 0, -20}}},
        // The eye inside the box: every face turns its inner side to it.
        {"around the eye", {at(0, 100, -30)}, {{0, 0, 0, 0.3f}}},
        {"above and aside", {at(300, 400, 1000)}, {{0, -3, -3, -10}}},
        // A box without volume has no unit space: it draws nothing.
        {"flat", {flat, at(0, 100, 500)}, {{-1, 0, 0, 0}, {1, 0, 0, -5}}},
        // Across the far plane (20,000), its near corners before it and its far ones past: the
        // whole box is drawn at the plane's depth, not clipped away there nor bent nearer (with a
        // near one, as a frame of far boxes only draws none).
        {"across the far plane", {at(0, 100, 500), at(0, 100, 19900, 500.0f)}, {{0, 0, 0, -5}, {1, 0, 0, -19.9f}}},
    };
    const Matrix4& viewProjection = m_camera.getBlock().viewProjection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, c.decals));
        decals.update(&m_camera.getBlock());
        ASSERT_EQ(decals.getVisibleCount(), c.heads.size());
        for (uint32_t i = 0; i < c.heads.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "box " << i);
            const float* box = decals.getDrawBox(i);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box[0], c.heads[i][0]);
            if (c.heads[i][0] < 0.0f)
                continue;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(box[1 + axis], c.heads[i][1 + axis], 1e-4f) << "eye axis " << axis;
            // Corner k lies at the box's centre plus half its size along each axis, the high side
            // where bit k of the corner is set, placed by the camera's view and projection.
            const PlacedDecal& placed = c.decals[size_t(box[0])];
            const bool crossesFar = placed.position[2] + placed.halfExtents[2] > 20000.0f;
            for (int corner = 0; corner < 8; ++corner) {
                const auto& h = placed.halfExtents;
                Vector4 world(placed.position[0] + ((corner & 1) != 0 ? h[0] : -h[0]),
                              placed.position[1] + ((corner & 2) != 0 ? h[1] : -h[1]),
                              placed.position[2] + ((corner & 4) != 0 ? h[2] : -h[2]), 1.0f);
                Vector4 clip;
                Matrix4::transformVector4(&clip, viewProjection, world);
                if (world[2] > 20000.0f) {
                    ASSERT_GT(clip[2], clip[3]) << "corner " << corner << " lies past the far plane";
                } else {
                    ASSERT_LT(clip[2], clip[3]) << "corner " << corner << " lies before the far plane";
                }
                if (crossesFar) {
                    EXPECT_EQ(box[4 + corner * 4 + 2], box[4 + corner * 4 + 3]) << "corner " << corner << " at depth 1";
                    clip[2] = clip[3];
                }
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(box[4 + corner * 4 + k], clip[k], 1e-3f * (1.0f + std::fabs(clip[k])))
                        << "corner " << corner << " element " << k;
                EXPECT_NEAR(box[4 + corner * 4 + 3], world[2], 1e-2f) << "the clip w is the view depth";
            }
        }
    }
    // Every visible decal far: the frame draws no box.
    AXDecalSystem far;
    ASSERT_TRUE(initialize(far, {at(0, 100, 9000)}));
    far.update(&m_camera.getBlock());
    EXPECT_EQ(far.getInViewCount(), 1u);
    EXPECT_EQ(far.getVisibleCount(), 0u);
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
    // One box ahead, then two: the decal shader draws each visible box's 36 corners in one draw.
    for (const std::vector<PlacedDecal>& placed :
         std::vector<std::vector<PlacedDecal>>{{at(0, 100, 500)}, {at(400, 100, 500), at(-400, 100, 500)}}) {
        SCOPED_TRACE(testing::Message() << placed.size() << " boxes");
        draws.clear();
        decalSpy->targets.clear();
        editSpy->targets.clear();
        AXDecalSystem decals;
        ASSERT_TRUE(initialize(decals, placed));
        decals.update(&m_camera.getBlock());
        ASSERT_EQ(decals.getVisibleCount(), placed.size());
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
        char boxDraw[64];
        std::snprintf(boxDraw, sizeof boxDraw, "DRAW(0x3) 0x0 0x%zX", placed.size() * 36);
        EXPECT_EQ(countStarting(lines, boxDraw), 1u) << text;
        EXPECT_EQ(countStarting(lines, "DRAW(0x4) 0x0 0x4"), 1u) << text;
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
        // The decal shader's draw reads the boxes at the vertex stage's register 16 and the decal
        // records at its register 14 (the vertex program hands each box's record to its pixels),
        // with no face culled (the program itself drops the faces that turn their outer side to
        // the eye), and lets go of both after; the edit shader draws its strip after it. No
        // scissor is set.
        // The boxes' faces are tested against the scene depth, greater or equal and not written,
        // so the pixels whose surface lies beyond a box are rejected before the program; the
        // pass's own states (no depth test) are back for the strip, which covers the screen.
        std::vector<std::string> order;
        bool pushed = false;
        for (const std::string& line : lines) {
            pushed = pushed || line.rfind("PUSH_RENDER_TARGETS", 0) == 0;
            for (const char* name :
                 {"SET_SCISSOR_RECTS", "SCISSOR_ENABLE", "DRAW", "SHADER_RESOURCE_OBJECT", "CULL_MODE", "DEPTH_"})
                if (pushed && line.rfind(name, 0) == 0)
                    order.push_back(line.rfind("DRAW", 0) == 0 ? line.substr(0, line.find(' ')) : line);
        }
        const uint64_t boxes = uint64_t(reinterpret_cast<uintptr_t>(decals.getDrawBoxBuffer()));
        char bind[96];
        std::snprintf(bind, sizeof bind, "SHADER_RESOURCE_OBJECT(0x1000) 0x%X 0x%X", uint32_t(boxes),
                      uint32_t(boxes >> 32));
        ASSERT_NE(boxes, 0u);
        const uint64_t records = uint64_t(reinterpret_cast<uintptr_t>(decals.getParamBuffer()));
        char bindRecords[96];
        std::snprintf(bindRecords, sizeof bindRecords, "SHADER_RESOURCE_OBJECT(0xE00) 0x%X 0x%X", uint32_t(records),
                      uint32_t(records >> 32));
        ASSERT_NE(records, 0u);
        EXPECT_EQ(order, (Lines{"DEPTH_TEST_ENABLE(0x1)", "DEPTH_WRITE_ENABLE", "DEPTH_FUNC(0x6)", bind, bindRecords,
                                "DRAW(0x3)", "SHADER_RESOURCE_OBJECT(0xE00) 0x0 0x0",
                                "SHADER_RESOURCE_OBJECT(0x1000) 0x0 0x0", "DEPTH_FUNC(0x3)",
                                "DEPTH_WRITE_ENABLE(0x1)", "DEPTH_TEST_ENABLE", "DRAW(0x4)"}))
            << text;
        EXPECT_EQ(m_device->getRecordCache().cullMode, 1u) << "no face culled by its winding";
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
