// The river shaders: the river's own parameters with scrolling on and off, the surface texture
// entry, the planes raised by the reference height, the calm-river wave term and the name count.
#include "WaterSurfaceTestSupport.h"

#include <cmath>

namespace watertest {

namespace {

using River = vxgl::CRiverShaderCommon;

} // namespace

class RiverShadersTest : public WaterShaderTest {
protected:
    void SetUp() override {
        WaterShaderTest::SetUp();
        m_view = camera(Vector4(0.0f, 30.0f, 0.0f, 1.0f), Vector3(30.0f, 0.0f, 40.0f));
        vxgl::S_RIVER_SURFACE& r = m_river.river;
        r.levelDistance = 2000.0f;
        r.tileSizeX = 1000.0f;
        r.tileSizeZ = 500.0f;
        r.wrapX1 = 250.0f;
        r.wrapZ1 = 125.0f;
        r.offsetX1 = 50.0f;
        r.offsetZ1 = -25.0f;
        r.wrapX2 = 100.0f;
        r.wrapZ2 = 200.0f;
        r.offsetX2 = 10.0f;
        r.offsetZ2 = 20.0f;
        r.surfaceColorScale[0] = 0.5f;
        r.shaderScalar = 2.0f;
        r.waveAmplitude = 50.0f;
        m_river.water.waterLevel = 3.0f;
    }

    vxgl::S_CAMERA m_view{};
    FakeRiver m_river;
};

TEST_F(RiverShadersTest, RiverParametersFollowTheLayersAndTheScrollingFlag) {
    TextureList normals(4);
    TextureList surfaces(2);
    m_river.water.normalMaps = normals.get();
    m_river.river.surfaceTextures = surfaces.get();
    m_river.river.scrolling = true;
    auto* river = makeWaterShader<vxgl::CDX11RiverShader>();
    ASSERT_NE(river, nullptr);
    ASSERT_TRUE(river->setupWater(m_river, m_view));
    EXPECT_EQ(param(river, River::PARAM_CAMERA_DIR_XZ),
              (std::vector<float>{0.6f, 0.8f, 1.0f / 2000.0f, 3.0f}));
    EXPECT_EQ(param(river, River::PARAM_SURFACE_UV_SCALE),
              (std::vector<float>{1.0f / 250.0f, 1.0f / 125.0f, 4.0f, 4.0f}));
    EXPECT_EQ(param(river, River::PARAM_SURFACE_UV_OFFSET, 2), (std::vector<float>{0.2f, -0.2f}));
    EXPECT_EQ(param(river, River::PARAM_SURFACE_COLOR_SCALE), (std::vector<float>{0.5f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(param(river, River::PARAM_SURFACE_NORMAL_UV_SCALE),
              (std::vector<float>{1.0f / 100.0f, 1.0f / 200.0f, 10.0f, 2.5f}));
    EXPECT_EQ(param(river, River::PARAM_SURFACE_NORMAL_UV_OFFSET, 2), (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(param(river, River::PARAM_TILE_SIZE_XZ, 2), (std::vector<float>{1000.0f, 500.0f}));
    EXPECT_EQ(param(river, River::PARAM_WAVE, 2), (std::vector<float>{2.0f * 100.0f / 50.0f, 0.0f}));

    // Scrolling off: the normal layer's scale becomes zero, its offset keeps its last value even
    // when the river's offset moved; the tile size, written twice, is marked only when it changes.
    vxgl::CShaderParamBlock* own = river->getParameterTable();
    own->dirtyMask = 0;
    m_river.river.scrolling = false;
    m_river.river.offsetX2 = 70.0f;
    ASSERT_TRUE(river->setupWater(m_river, m_view));
    EXPECT_EQ(param(river, River::PARAM_SURFACE_NORMAL_UV_SCALE),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(param(river, River::PARAM_SURFACE_NORMAL_UV_OFFSET, 2), (std::vector<float>{0.1f, 0.1f}));
    EXPECT_FALSE(own->isDirty(River::PARAM_SURFACE_NORMAL_UV_OFFSET));
    EXPECT_FALSE(own->isDirty(River::PARAM_TILE_SIZE_XZ));
    EXPECT_FALSE(own->isDirty(River::PARAM_CAMERA_DIR_XZ));
    m_river.river.tileSizeZ = 600.0f;
    ASSERT_TRUE(river->setupWater(m_river, m_view));
    EXPECT_TRUE(own->isDirty(River::PARAM_TILE_SIZE_XZ));
    river->release();
}

TEST_F(RiverShadersTest, CalmRiversAndZeroWrapsKeepFiniteTerms) {
    TextureList normals(1);
    TextureList surfaces(1);
    m_river.water.normalMaps = normals.get();
    m_river.river.surfaceTextures = surfaces.get();
    m_river.river.scrolling = true;
    m_river.river.waveAmplitude = 0.0f;
    m_river.river.wrapX1 = 0.0f;
    m_river.river.wrapZ2 = 0.0f;
    auto* river = makeWaterShader<vxgl::CDX11RiverShader>();
    ASSERT_NE(river, nullptr);
    ASSERT_TRUE(river->setupWater(m_river, m_view));
    for (uint32_t k = River::PARAM_CAMERA_DIR_XZ; k < River::kRiverParamCount; ++k)
        for (float v : param(river, k))
            EXPECT_TRUE(std::isfinite(v)) << "parameter " << k;
    river->release();
}

TEST_F(RiverShadersTest, SurfaceEntryTakesTheIndexedTexture) {
    TextureList surfaces(3);
    m_river.river.surfaceTextures = surfaces.get();
    auto* river = makeWaterShader<vxgl::CDX11RiverShader>();
    ASSERT_NE(river, nullptr);
    for (int32_t index : {1, -1, 3, 2}) {
        SCOPED_TRACE(index);
        m_river.river.surfaceTextureIndex = index;
        ASSERT_TRUE(river->setupWater(m_river, m_view));
        draw(river);
        const uint32_t b = uint32_t(vxgl::getClassSlotStart(*river));
        EXPECT_EQ(river->getPixelTexture(b + River::ENTRY_SURFACE),
                  index >= 0 && index < 3 ? surfaces.record(index) : nullptr);
    }
    EXPECT_EQ(river->getSurfaceTextureIndex(), 2);
    EXPECT_EQ(surfaces.get()->getRefCount(), 2);
    river->release();
    EXPECT_EQ(surfaces.get()->getRefCount(), 1) << "released with the shader";
}

TEST_F(RiverShadersTest, PlanesRiseByTheReferenceHeight) {
    vxgl::CDX11Texture* reflection = m_device->createRenderTarget(4, 4, 1, 1, 0, 0);
    vxgl::CDX11Texture* refraction = m_device->createRenderTarget(4, 4, 1, 1, 0, 0);
    m_river.water.reflectionTarget = reflection;
    m_river.water.refractionTarget = refraction;
    m_river.river.referenceHeight = 12.0f;
    auto* river = makeWaterShader<vxgl::CDX11RiverShader>();
    auto* ocean = makeWaterShader<vxgl::COceanShader>();
    ASSERT_NE(river, nullptr);
    ASSERT_NE(ocean, nullptr);
    ASSERT_TRUE(river->setupWater(m_river, m_view));
    // The same surface as plain water at the raised level.
    FakeOcean raised;
    raised.water = m_river.water;
    raised.water.waterLevel = 3.0f + 12.0f;
    ASSERT_TRUE(ocean->setupWater(raised, m_view));
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(river->getReflectionMatrix().raw()[i], ocean->getReflectionMatrix().raw()[i]) << i;
        EXPECT_FLOAT_EQ(river->getRefractionMatrix().raw()[i], ocean->getRefractionMatrix().raw()[i]) << i;
    }
    EXPECT_EQ(param(river, River::PARAM_CAMERA_DIR_XZ)[3], 3.0f) << "the river's own level is unraised";
    river->release();
    ocean->release();
    reflection->release();
    refraction->release();
}

TEST_F(RiverShadersTest, NameCountIsTheFilesBlockCount) {
    auto* plain = makeWaterShader<vxgl::CDX11RiverShader>();
    auto* waved = makeWaterShader<vxgl::CDX11RiverShader>(1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(waved, nullptr);
    EXPECT_EQ(plain->getNameCount(), 0u);
    EXPECT_EQ(waved->getNameCount(), 1u);
    plain->release();
    waved->release();
}

} // namespace watertest
