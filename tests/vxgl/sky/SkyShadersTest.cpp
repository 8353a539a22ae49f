// The sky, star and cloud shaders on a graphics device: the sky plane's defaults, sun ramp, sky
// matrix, depth value and draw; the scattering constants; the twinkle table and the star draw
// with its point-sprite switch; the cloud plane's rows, option words and strip; the cloud height
// bands and the states it puts back; and the cloud particles' world and draw.
#include "DisplayListText.h"
#include "../material/MaterialShaderTestSupport.h"

#include "StarFileWriter.h"

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/sky/SkyShaders.h"
#include "vxgl/sky/StarField.h"

#include <cmath>
#include <numbers>

namespace materialoverrides {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Angles in these tests are written in degrees and multiplied by this before they reach sin or
// setSun, which take radians.
constexpr float kDegrees = kPi / 180.0f;
// The pixel stage of the recording context's binding tables.
constexpr int kPixelStage = 4;

// The ramp a (k, offset) row gives at an elevation.
float ramp(const std::vector<float>& row, float elevationDegrees) {
    // The ramp is linear in the sine of the elevation, not in the angle. The default row must give
    // 0 at 15 degrees and 1 at -15 degrees, so with sin 15 = 0.2588 the offset is 0.5 and the
    // factor is -0.5 / 0.2588 = -1.932.
    return row[0] * std::sin(elevationDegrees * kDegrees) + row[1];
}

} // namespace

// Fixture for the five shader classes of the sky. Device, allocator and manager come from the base
// fixture; the helpers here build a shader from a file written in memory and read back what it
// records on the device's display list.
class SkyShadersTest : public MaterialShaderOverridesTest {
protected:
    // A file with one pass whose texture slot 2 takes the usage kind, with parameter sets of
    // setBytes bytes.
    template <class T> T* makeSky(uint32_t setBytes = 16, int16_t kind = 128) {
        // The file is written to bytes, loaded through the test's allocator and handed to
        // createShader, so a shader goes through the real loading path. The result is null when
        // the file does not load, which is why callers assert on it, and they release it
        // themselves.
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = setBytes;
        // The set's bytes start at 0, so a word that reads as something else afterwards was
        // written by the shader or is the answer for a word beyond the set. With setBytes 0 the
        // file holds no set at all.
        if (setBytes > 0)
            desc.parameterSets.push_back(std::vector<uint8_t>(setBytes, 0));
        shaderfile::TextureSlotBlock block;
        block.entries = {{kind, 0, 2, 8, "sSky"}};
        desc.blocks.push_back(block);
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<T*>(vxgl::createShader<T>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    // The words recorded from `from` to the cursor, disassembled.
    std::string recorded(const uint32_t* from) {
        // The cursor is read at the time of the call, so a later call with the same start covers
        // the earlier commands too. Tests use this to check first that nothing was drawn and then
        // that something was.
        return testsupport::disassembleDisplayList(from, m_device->getCursor());
    }
    std::vector<std::string> names(const uint32_t* from) {
        // The two pointers form a range, so the start must have been taken after the latest
        // resetDisplayList; a pointer from before the reset need not lie ahead of the cursor.
        const uint32_t* to = m_device->getCursor();
        return shadertest::commandNames(std::vector<uint32_t>(from, to));
    }
    static bool has(const std::vector<std::string>& all, const std::string& name) {
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    static vxgl::S_CAMERA lookingAlongZ(float eyeY, uint32_t flags) {
        // Eye and target share x = 100 and the height, and z runs from -200 to 0, so the view
        // direction is exactly +z. The eye is off the origin on purpose of the sky matrix check,
        // where a leftover translation would show as a sideways component.
        vxgl::CCamera camera;
        camera.setLookAt(Vector4(100.0f, eyeY, -200.0f, 1.0f), Vector3(100.0f, eyeY, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                         0.0f, 1.0f, 1.0f, 1000.0f, 1.5f, 1.0f);
        vxgl::S_CAMERA block = camera;
        // The flags are overwritten after the conversion, so the block carries the test's value
        // whatever the camera put there.
        block.flags = flags;
        return block;
    }
};

TEST_F(SkyShadersTest, SkyPlaneDefaultsAndTheSunRamp) {
    vxgl::CSkyPlane* sky = makeSky<vxgl::CSkyPlane>();
    ASSERT_NE(sky, nullptr);
    const vxgl::CShaderParamBlock* own = sky->getParameterTable();
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_COLOR0, 2), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_COLOR1, 2), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_PARAMETER, 2), (std::vector<float>{-0.2f, 1.0f}));
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_SUN_DIRECTION, 3), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_SUN_COLOR), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(sky->getPlanetRadius(), 6378000.0f);
    EXPECT_EQ(sky->getShellHeight(), 10000.0f);

    // The default ramp: 0 with the sun 15 degrees up, 1 with it 15 degrees down.
    const std::vector<float> byDefault = rowFloats(own, vxgl::CSkyPlane::ROW_SUN_RAMP, 2);
    EXPECT_NEAR(ramp(byDefault, 15.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(ramp(byDefault, -15.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(ramp(byDefault, 0.0f), 0.5f, 1e-5f);

    // The direction is normalised: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The ramp now
    // rises from 30 to 60 degrees, so the factor is 1 / (0.8660 - 0.5) = 2.732 and the offset is
    // -0.5 * 2.732 = -1.366.
    sky->setSun(Vector4(0.0f, 3.0f, 4.0f, 0.0f), Vector4(0.5f, 0.6f, 0.7f, 0.25f), 30.0f * kDegrees, 60.0f * kDegrees);
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_SUN_DIRECTION, 3), (std::vector<float>{0.0f, 0.6f, 0.8f}));
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_SUN_COLOR), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.25f}));
    const std::vector<float> set = rowFloats(own, vxgl::CSkyPlane::ROW_SUN_RAMP, 2);
    EXPECT_NEAR(ramp(set, 30.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(ramp(set, 60.0f), 1.0f, 1e-5f);
    // Equal elevations have no slope: the ramp stays as it was instead of dividing by zero.
    sky->setSun(Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(1.0f, 1.0f, 1.0f, 1.0f), 0.2f, 0.2f);
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_SUN_RAMP, 2), set);
    sky->release();
}

TEST_F(SkyShadersTest, SkyPlaneSettingWordsAndTheirComparison) {
    // The setting survives only where the set has room for a third word: 8 bytes hold two words
    // and the value 9 reads back as 0, while 12 and 16 bytes return it.
    const struct {
        uint32_t setBytes;
        int32_t setting;
    } sizes[] = {{8, 0}, {12, 9}, {16, 9}};
    for (const auto& size : sizes) {
        vxgl::CSkyPlane* sky = makeSky<vxgl::CSkyPlane>(size.setBytes);
        ASSERT_NE(sky, nullptr);
        sky->setSetting(9);
        EXPECT_EQ(sky->getSetting(), size.setting) << size.setBytes << "-byte sets";
        sky->release();
    }
    vxgl::CSkyPlane* sky = makeSky<vxgl::CSkyPlane>(12);
    ASSERT_NE(sky, nullptr);
    // The last case differs in word 2 alone, 3 against 4. Both are true as flags, so it shows that
    // this word is compared by value, unlike the two before it.
    const struct {
        std::vector<int32_t> a;
        std::vector<int32_t> b;
        bool equal;
    } cases[] = {
        {{1, 0, 3}, {5, 0, 3}, true}, // words 0 and 1 count by truth
        {{1, 0, 3}, {0, 0, 3}, false},
        {{0, 2, 3}, {0, 0, 3}, false},
        {{0, 0, 3}, {0, 0, 4}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sky->isParameterSetEqual(setOfWords(c.a).data(), setOfWords(c.b).data()), c.equal);
    sky->release();
}

TEST_F(SkyShadersTest, DrawSkyLooksAlongTheCameraWithItsDepthValueAndTextures) {
    vxgl::CSkyPlane* sky = makeSky<vxgl::CSkyPlane>();
    ASSERT_NE(sky, nullptr);
    vxgl::CDX11Texture* first = m_device->createTexture(8, 4, 1, 0, 1);
    vxgl::CDX11Texture* second = m_device->createTexture(16, 32, 1, 0, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The count is taken before the sky gets the texture, so the later checks measure just the
    // sky's own reference: one more while it is set, back to this value once it is replaced.
    const int32_t held = first->getRefCount();
    sky->setSkyTexture1(first, &first->getData());
    sky->setSkyTexture2(second, &second->getData());
    EXPECT_EQ(first->getRefCount(), held + 1);
    const vxgl::CShaderParamBlock* own = sky->getParameterTable();
    // Half a texel of each texture, with texture 2 (16 x 32) in the first two places and texture 1
    // (8 x 4) in the last two: 0.03125, 0.015625, 0.0625 and 0.125.
    EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_TEXEL),
              (std::vector<float>{0.5f / 16.0f, 0.5f / 32.0f, 0.5f / 8.0f, 0.5f / 4.0f}));

    // The projection flags are static and shared by every camera, so the value found here is put
    // back after the loop; otherwise later tests would run under the last convention tried.
    const uint32_t convention = vxgl::CCamera::getProjectionFlags();
    // The depth value depends on both inputs. With camera flag 2 set, convention 2 gives 0 and
    // convention 4 gives -1; with it clear, convention 4 gives 0 and convention 2 gives 1.
    const struct {
        uint32_t cameraFlags;
        uint32_t convention;
        float depth;
    } depths[] = {{2, 2, 0.0f}, {2, 4, -1.0f}, {0, 4, 0.0f}, {0, 2, 1.0f}};
    for (const auto& d : depths) {
        vxgl::CCamera::setProjectionFlags(d.convention);
        // This empties the recorded commands but not the device's knowledge of what is bound. That
        // is why the rounds after the first record no texture binding, although the slots still
        // hold both textures.
        m_device->resetDisplayList();
        const uint32_t* from = m_device->getCursor();
        ASSERT_TRUE(sky->drawSky(lookingAlongZ(50.0f, d.cameraFlags)));
        EXPECT_EQ(rowFloats(own, vxgl::CSkyPlane::ROW_DEPTH)[0], d.depth)
            << "camera flags " << d.cameraFlags << ", convention " << d.convention;
        const std::string text = recorded(from);
        EXPECT_NE(text.find("DRAW(0x4) 0x0 0x4\n"), std::string::npos) << "one strip of four per pass\n" << text;
        // The first draw binds the textures; later ones find them bound and record no binding.
        EXPECT_EQ(has(names(from), "SHADER_RESOURCE"), &d == &depths[0]) << text;
        // The passes' apply leaves the two textures bound: texture 2 in pixel slot 0, texture 1 in 1.
        const auto& bound = m_device->getRecordCache().views[kPixelStage];
        EXPECT_EQ(bound[0], second->getData().getSelectedView());
        EXPECT_EQ(bound[1], first->getData().getSelectedView());
    }
    vxgl::CCamera::setProjectionFlags(convention);

    // The far point straight ahead in clip space comes out along the camera's forward axis, the
    // eye's position taken away.
    const Matrix4& matrix = sky->getSkyMatrix();
    float direction[4] = {};
    const float clip[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            direction[c] += clip[r] * matrix.at(r, c);
    EXPECT_NEAR(direction[0] / direction[2], 0.0f, 1e-5f);
    EXPECT_NEAR(direction[1] / direction[2], 0.0f, 1e-5f);
    // The two ratios above would also hold for a view along -z, because the sign cancels. Dividing
    // by w gives the true sign and settles the direction.
    EXPECT_GT(direction[2] / direction[3], 0.0f) << "forward is +z";

    // g is the eye's distance from the planet's centre, 6378050, and e the height left up to the
    // shell, 9950. Their sum 6388000 is the shell's radius, so 2eg + e * e is the shell radius
    // squared less g squared, formed without subtracting two huge squares.
    const float g = 50.0f + 6378000.0f;
    const float e = 10000.0f - 50.0f;
    const std::vector<float> sphere = rowFloats(own, vxgl::CSkyPlane::ROW_SPHERE);
    EXPECT_EQ(sphere[0], -g);
    EXPECT_FLOAT_EQ(sphere[1], g * g);
    EXPECT_FLOAT_EQ(sphere[2], 2.0f * e * g + e * e);

    sky->setSkyTexture1(nullptr, nullptr);
    EXPECT_EQ(first->getRefCount(), held) << "the replaced texture's owner is released";
    sky->release();
    first->release();
    second->release();
}

TEST_F(SkyShadersTest, ScatteringConstants) {
    vxgl::CSkyPlane* sky = makeSky<vxgl::CSkyPlane>();
    ASSERT_NE(sky, nullptr);
    // The braces zero the words, so whatever is not assigned below counts as 0. Green and blue
    // therefore have no extinction and take the path that must not divide.
    vxgl::CSkyPlane::S_ATMOSPHERE atmosphere{};
    float* w = atmosphere.words;
    w[3] = 0.75f;
    w[5] = 100.0f;  // start
    w[6] = 300.0f;  // end
    w[7] = 2.0f;    // light factor
    w[8] = 1.0f;    // Rayleigh red; green and blue have none, and no Mie either
    w[11] = 4.0f;   // scattering factor
    w[12] = 1.0f;   // Mie red
    w[15] = 0.5f;   // g
    const float colour[3] = {1.0f, 1.0f, 1.0f};
    const float direction[4] = {0.0f, 1.0f, 0.0f, 0.25f};
    float out[vxgl::CSkyPlane::kScatteringWords];
    sky->computeScattering(out, atmosphere, colour, direction, Vector4(0.0f, 50.0f, 0.0f, 1.0f));
    // Red: extinction 2, q = 4 / 2.
    EXPECT_EQ(out[0], -2.0f);
    // With q = 2 and a Rayleigh value of 1 the red constant is 3 / (16 pi) * 2, about 0.119.
    EXPECT_FLOAT_EQ(out[8], 3.0f / (16.0f * kPi) * 2.0f);
    // The Mie constant carries (1 - g) squared, which is 0.25 for g = 0.5, over 4 pi and times q:
    // about 0.040.
    EXPECT_FLOAT_EQ(out[12], 0.25f / (4.0f * kPi) * 2.0f);
    // Green: no extinction, so q is the extinction itself and nothing is divided by zero.
    EXPECT_EQ(out[1], -0.0f);
    EXPECT_EQ(out[9], 0.0f);
    EXPECT_EQ(out[13], 0.0f);
    EXPECT_EQ(out[3], 0.75f);
    // The direction (0, 1, 0) is scaled by the light factor 2, but its fourth value 0.25 passes
    // through unscaled.
    EXPECT_EQ((std::vector<float>(out + 4, out + 8)), (std::vector<float>{0.0f, 2.0f, 0.0f, 0.25f}));
    // These two places hold the g terms of the Mie phase function: -2g = -1 here and 1 + g * g =
    // 1.25 in place 15.
    EXPECT_EQ(out[11], -1.0f);
    EXPECT_EQ(out[15], 1.25f);
    EXPECT_EQ(out[16], -(50.0f + 6378000.0f));
    // The reciprocal of the range from start to end, 1 / (300 - 100) = 0.005, with the start
    // itself in the next place.
    EXPECT_EQ(out[20], 1.0f / 200.0f);
    EXPECT_EQ(out[21], 100.0f);
    // This also covers the words not compared by value above, so a division by the zero extinction
    // of green or blue cannot pass as NaN or infinity.
    for (float value : out)
        EXPECT_TRUE(std::isfinite(value));
    sky->release();
}

// The table has 16 rows of 4 values, and a row advances by 3 because its last value is repeated as
// the first of the next. Row i starts with v(3i): v(24) is at index 8 * 4 = 32, and v(4) is at
// index 5.
TEST_F(SkyShadersTest, TwinkleTable) {
    float table[vxgl::CStarShader::kTwinkleFloats];
    vxgl::CStarShader::twinkleTable(table);
    // t = 0 and t = pi / 2 make every sin(2^k t) vanish: v(0) = v(24) = 0.8.
    EXPECT_EQ(table[0], 0.8f);
    EXPECT_NEAR(table[32], 0.8f, 1e-5f) << "row 8 starts with v(24)";
    EXPECT_EQ(table[63], table[0]) << "the last row ends with v(48) = v(0)";
    EXPECT_EQ(table[3], table[4]) << "rows overlap by one value: row 0 ends with v(3), row 1 starts with it";
    for (float v : table) {
        EXPECT_GT(v, 0.4f);
        EXPECT_LT(v, 1.2f);
    }
}

TEST_F(SkyShadersTest, StarsDrawOnePointPerStarAndNothingWhenDark) {
    vxgl::CStarShader* shader = makeSky<vxgl::CStarShader>();
    ASSERT_NE(shader, nullptr);
    starfile::StarFileDesc desc;
    desc.stars = starfile::makeSky(3, 5);
    const std::vector<uint8_t> bytes = starfile::writeStarFile(desc);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CStarField* stars = vxgl::CStarField::create(&stream, nullptr, m_device, &m_allocator);
    ASSERT_NE(stars, nullptr);
    const vxgl::S_CAMERA camera = lookingAlongZ(50.0f, 0);

    m_device->resetDisplayList();
    const uint32_t* from = m_device->getCursor();
    ASSERT_TRUE(shader->beginStars());
    // The point sprites are switched by beginStars and not by the draw, so the switch is expected
    // even though a field with intensity 0 records no draw.
    stars->setIntensity(0.0f);
    shader->drawStars(*stars, camera);
    std::string text = recorded(from);
    EXPECT_NE(text.find("GEOMETRY_INT(0x1)\n"), std::string::npos) << "the point sprites switched on\n" << text;
    EXPECT_FALSE(has(names(from), "DRAW")) << "nothing drawn at intensity 0\n" << text;

    stars->setIntensity(0.5f);
    stars->setPhaseScale(2.0f);
    stars->setPhase(0.25f);
    shader->drawStars(*stars, camera);
    shader->endStars();
    text = recorded(from);
    EXPECT_NE(text.find("DRAW 0x0 0x3\n"), std::string::npos) << "a point list of three\n" << text;
    // The command without an argument is the switch to 0. The one recorded at the start reads
    // GEOMETRY_INT(0x1), so it cannot satisfy this search.
    EXPECT_NE(text.rfind("GEOMETRY_INT\n"), std::string::npos) << "switched off at the end\n" << text;
    const vxgl::CShaderParamBlock* own = shader->getParameterTable();
    EXPECT_EQ(rowFloats(own, vxgl::CStarShader::ROW_INTENSITY), (std::vector<float>{0.0f, 1.0f, 0.5f, 0.0005f}));
    EXPECT_EQ(rowFloats(own, vxgl::CStarShader::ROW_PHASE), (std::vector<float>{0.25f, 16.0f, 3.0f, 2.0f}));
    float table[vxgl::CStarShader::kTwinkleFloats];
    vxgl::CStarShader::twinkleTable(table);
    EXPECT_EQ(rowFloats(own, vxgl::CStarShader::ROW_TWINKLE, 64), std::vector<float>(table, table + 64));
    EXPECT_EQ(shader->getViewProjection().at(0, 0), camera.viewProjection.at(0, 0));

    // A second draw moves the current view-projection to the previous one.
    vxgl::S_CAMERA moved = camera;
    // One changed element is enough to tell the two matrices apart; with the same camera twice, a
    // shader that never kept the previous matrix would still pass.
    moved.viewProjection.at(0, 0) += 1.0f;
    ASSERT_TRUE(shader->beginStars());
    shader->drawStars(*stars, moved);
    shader->endStars();
    EXPECT_EQ(shader->getPreviousViewProjection().at(0, 0), camera.viewProjection.at(0, 0));
    EXPECT_EQ(shader->getViewProjection().at(0, 0), moved.viewProjection.at(0, 0));
    stars->release();
    shader->release();
}

TEST_F(SkyShadersTest, CloudPlaneRowsAndStrip) {
    // A 4 x 2 plane has 5 x 3 = 15 vertices. Its strip takes 2 * 5 = 10 indices per row and 2 more
    // to join the two rows: 22.
    EXPECT_EQ(vxgl::CCloudPlaneShader::indexCount(4, 2), 22u);
    EXPECT_EQ(vxgl::CCloudPlaneShader::vertexCount(4, 2), 15u);

    vxgl::CCloudPlaneShader* shader = makeSky<vxgl::CCloudPlaneShader>();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getWord(0), 1) << "the plane switch is on after preparation";
    // The pointer is to the shader's own storage. It is read again after the draw, where the same
    // eight places must hold the layers' values.
    const float* block = shader->getLayerBlock();
    EXPECT_EQ((std::vector<float>(block, block + 8)), (std::vector<float>{1, 1, 1, 1, 0, 0, 0, 0}));

    // The buffers match the counts above: 15 vertices of 8 bytes and 22 indices of 2 bytes.
    vxgl::CDX11VertexStream* vertices = m_device->createVertexStream(nullptr, 15 * 8, 0);
    vxgl::CDX11IndexStream* indices = m_device->createIndexStream(nullptr, 22 * 2, 1, 0);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    vxgl::S_CLOUD_PLANE_DRAW plane;
    plane.columns = 4;
    plane.rows = 2;
    plane.cellSizeX = 100.0f;
    plane.cellSizeZ = 50.0f;
    plane.strength = 0.0f;
    plane.hasScene = true;
    plane.vertices = vertices;
    plane.indices = indices;
    plane.layerCount = 2;
    plane.layers[0] = {{2.0f, 4.0f, 0.5f, 0.25f}, nullptr, 0};
    plane.layers[1] = {{8.0f, 1.0f, 0.125f, 0.75f}, nullptr, 0};
    plane.radius = 2.0f;
    plane.shade[2] = 4.0f;

    m_device->resetDisplayList();
    const uint32_t* from = m_device->getCursor();
    // The two refused draws and the accepted one share one begin and end, so a refused draw must
    // leave the shader ready for the next.
    ASSERT_TRUE(shader->beginCloudPlane());
    shader->drawCloudPlane(plane);
    EXPECT_FALSE(has(names(from), "DRAW_INDEXED")) << "strength 0 draws nothing";
    plane.strength = 0.5f;
    plane.hasScene = false;
    shader->drawCloudPlane(plane);
    EXPECT_FALSE(has(names(from), "DRAW_INDEXED")) << "nor does a plane without a scene";
    plane.hasScene = true;
    shader->drawCloudPlane(plane);
    shader->endCloudPlane();
    const std::string text = recorded(from);
    EXPECT_NE(text.find("DRAW_INDEXED(0x4) 0x0 0x16\n"), std::string::npos) << "22 strip indices\n" << text;
    EXPECT_TRUE(has(names(from), "INDEX_STREAM"));

    const vxgl::CShaderParamBlock* own = shader->getParameterTable();
    // The plane's full extent is cells times cell size: 4 * 100 = 400 along x and 2 * 50 = 100
    // along z.
    EXPECT_EQ(rowFloats(own, vxgl::CCloudPlaneShader::ROW_SIZE), (std::vector<float>{400.0f, 100.0f, 0.0f, 0.0f}));
    EXPECT_EQ(rowFloats(own, vxgl::CCloudPlaneShader::ROW_DENSITY), (std::vector<float>{0.25f, 0.5f, 0.0f, 0.0f}));
    // The third shade value 4 arrives as its reciprocal.
    EXPECT_EQ(rowFloats(own, vxgl::CCloudPlaneShader::ROW_SHADE)[2], 0.25f);
    // Each layer's first two values are divided by the plane's extent on x and z, so layer 0 gives
    // 2 / 400 = 0.005 and 4 / 100 = 0.04. The layer block below keeps the undivided values.
    EXPECT_EQ(rowFloats(own, vxgl::CCloudPlaneShader::ROW_FREQUENCY),
              (std::vector<float>{2.0f / 400.0f, 4.0f / 100.0f, 8.0f / 400.0f, 1.0f / 100.0f}));
    EXPECT_EQ((std::vector<float>(block, block + 8)),
              (std::vector<float>{2.0f, 4.0f, 8.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.75f}))
        << "first values in row 0, next two in row 1, two places per layer";
    vertices->release();
    indices->release();
    shader->release();
}

TEST_F(SkyShadersTest, CloudPlaneWordsDependOnTheSetLength) {
    const struct {
        uint32_t setBytes;
        std::vector<int32_t> words; // words 0 to 3 after setPlaneValues(5, 6, 7)
    } cases[] = {
        {4, {5, 0, 1, 1}},  // beyond the set: word 1 reads 0, words 2 and 3 read 1
        {12, {5, 0, 0, 1}}, // words 1 to 3 are written only into 16-byte sets
        {16, {5, 6, 7, 0}},
    };
    for (const auto& c : cases) {
        vxgl::CCloudPlaneShader* shader = makeSky<vxgl::CCloudPlaneShader>(c.setBytes);
        ASSERT_NE(shader, nullptr);
        shader->setPlaneValues(5, 6, 7);
        for (uint32_t w = 0; w < 4; ++w)
            EXPECT_EQ(shader->getWord(w), c.words[w]) << c.setBytes << " bytes, word " << w;
        shader->release();
    }
    vxgl::CCloudPlaneShader* shader = makeSky<vxgl::CCloudPlaneShader>(16);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->isParameterSetEqual(setOfWords({1, 2, 3, 4}).data(), setOfWords({1, 2, 9, 9}).data()))
        << "only the first two words are compared";
    EXPECT_FALSE(shader->isParameterSetEqual(setOfWords({1, 2, 3, 4}).data(), setOfWords({1, 3, 3, 4}).data()));
    shader->release();
}

TEST_F(SkyShadersTest, CloudHeightBandsAndTheStatesItPutsBack) {
    // The texture slot is given usage kind 64 instead of the default 128; the check on pixel
    // texture 2 further down relies on it. The set is a single word.
    vxgl::CCloudHeightShader* shader = makeSky<vxgl::CCloudHeightShader>(4, 64);
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Texture* texture = m_device->createTexture(8, 8, 1, 0, 1);
    ASSERT_NE(texture, nullptr);
    // Known values for states the quad may change. The checks after the draw compare with these,
    // so they must be set before beginCloudHeight.
    m_device->setCullMode(3);
    m_device->setAlphaTestEnable(true);
    m_device->setBlendEnable(0, true);

    m_device->resetDisplayList();
    const uint32_t* from = m_device->getCursor();
    ASSERT_TRUE(shader->beginCloudHeight());
    shader->drawCloudHeight(nullptr, nullptr);
    EXPECT_FALSE(has(names(from), "DRAW")) << "nothing without a texture";

    vxgl::S_CLOUD_PLANE_DRAW plane;
    plane.height[0][0] = 7.0f;
    plane.height[1][3] = 9.0f;
    // Factor n is n / (1 - band), with the divisor held at 0.001 or more. The bands 0.8, 1, 0 and
    // 1.5 therefore give about 5, 2000, 3 and 4000.
    shader->setBandHeights(Vector4(0.8f, 1.0f, 0.0f, 1.5f));
    shader->setExtra(Vector4(-1.0f, 2.0f, -0.5f, 0.0f), Vector4(-1.0f, 1.0f, 1.0f, 1.0f));
    shader->drawCloudHeight(&texture->getData(), &plane);
    const std::string text = recorded(from);
    EXPECT_NE(text.find("DRAW(0x4) 0x0 0x4\n"), std::string::npos) << text;
    const vxgl::CShaderParamBlock* own = shader->getParameterTable();
    const std::vector<float> factors = rowFloats(own, vxgl::CCloudHeightShader::ROW_FACTORS);
    EXPECT_FLOAT_EQ(factors[0], 1.0f / (1.0f - 0.8f));
    EXPECT_FLOAT_EQ(factors[1], 2.0f / 0.001f) << "a band of 1.0 divides by 0.001";
    EXPECT_FLOAT_EQ(factors[2], 3.0f);
    EXPECT_FLOAT_EQ(factors[3], 4.0f / 0.001f) << "and so does a band above 1";
    EXPECT_EQ(rowFloats(own, vxgl::CCloudHeightShader::ROW_EXTRA0), (std::vector<float>{0.0f, 2.0f, 0.0f, 0.0f}))
        << "the first further values are kept at 0 or above";
    EXPECT_EQ(rowFloats(own, vxgl::CCloudHeightShader::ROW_EXTRA1)[0], -1.0f) << "the second are not";
    EXPECT_EQ(rowFloats(own, vxgl::CCloudHeightShader::ROW_PLANE0)[0], 7.0f);
    EXPECT_EQ(rowFloats(own, vxgl::CCloudHeightShader::ROW_PLANE1)[3], 9.0f);
    EXPECT_EQ(shader->getPixelTexture(2), &texture->getData()) << "the texture in the usage kind 64 slot";

    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.cullMode, 3u) << "states put back after the quad";
    EXPECT_TRUE(cache.alphaTest);
    EXPECT_TRUE(cache.blendEnable[0]);
    EXPECT_TRUE(cache.depthTest);
    EXPECT_TRUE(cache.depthWrite);

    // The previous draw left 7 in this row, so a draw without a plane has to write zeros rather
    // than skip the rows.
    shader->drawCloudHeight(&texture->getData(), nullptr);
    EXPECT_EQ(rowFloats(own, vxgl::CCloudHeightShader::ROW_PLANE0)[0], 0.0f) << "no plane: its rows are 0";
    shader->endCloudHeight();

    shader->setWord0(3);
    EXPECT_EQ(shader->getWord0(), 3);
    EXPECT_FALSE(shader->isParameterSetEqual(setOfWords({1}).data(), setOfWords({2}).data()));
    texture->release();
    shader->release();
}

TEST_F(SkyShadersTest, CloudParticlesFollowTheEyeWhenFlaggedAndDrawThemselves) {
    vxgl::CCloudParticleShader* shader = makeSky<vxgl::CCloudParticleShader>();
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(shader->getFollowCamera());
    const Vector4 eye(30.0f, 40.0f, 50.0f, 1.0f);
    const struct {
        bool follow;
        float x;
        float z;
    } cases[] = {{false, 0.0f, 0.0f}, {true, 30.0f, 50.0f}};
    for (const auto& c : cases) {
        shader->setFollowCamera(c.follow);
        ASSERT_TRUE(shader->beginCloudParticles(eye));
        // The world matrix is stored as rows of four with the translation in the last column, so
        // x, y and z are at 3, 7 and 11.
        const float* registers = m_manager->getMatrixRegisters(0);
        ASSERT_NE(registers, nullptr);
        EXPECT_EQ(registers[3], c.x);
        EXPECT_EQ(registers[7], 0.0f) << "never the eye's height";
        EXPECT_EQ(registers[11], c.z);
        shader->endCloudParticles();
    }

    struct Drawn {
        int count = 0;
        vxgl::CDX11SynergisticGraphicsContext* context = nullptr;
    } drawn;
    vxgl::S_CLOUD_PARTICLE_DRAW particles;
    particles.object = &drawn;
    // The callback captures nothing and finds the test's record through the object pointer, just
    // as a real particle object would be reached.
    particles.draw = [](void* object, vxgl::CDX11SynergisticGraphicsContext* context) {
        auto* seen = static_cast<Drawn*>(object);
        ++seen->count;
        seen->context = context;
    };
    ASSERT_TRUE(shader->beginCloudParticles(eye));
    shader->drawCloudParticles(particles);
    // The count was left at its default here, so the callback must not run even though object and
    // function are both set.
    EXPECT_EQ(drawn.count, 0) << "an object without particles is not drawn";
    particles.particleCount = 12;
    shader->drawCloudParticles(particles);
    EXPECT_EQ(drawn.count, 1);
    EXPECT_EQ(drawn.context, m_device);
    shader->endCloudParticles();
    shader->release();
}

} // namespace materialoverrides
