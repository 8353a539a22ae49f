// The water shaders on a graphics device: Fresnel and lighting terms from the scene's lights and
// the material colour, the reflection texture's scale, texture kinds, the mirror and refraction
// cameras and the animated textures.
#include "MaterialShaderTestSupport.h"

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/WaterShaders.h"

#include <cmath>
#include <new>

namespace materialoverrides {

namespace {

using Water = vxgl::CWaterShaderBase;

// A texture list over count records whose attribute blocks the test chooses; the test keeps a
// reference, so the shaders' releases never destroy it.
class TextureList {
public:
    // Room for the object and eight more pointers is set aside in m_memory, so count has to stay
    // small; the tests use 2 to 4.
    explicit TextureList(int32_t count) : m_records(size_t(count)) {
        m_list = new (m_memory) vxgl::CDX11TexContext(nullptr, nullptr, count);
        // This reference is the baseline of the count checks below: a list that no shader holds
        // reads 1.
        m_list->addRef();
        for (int32_t i = 0; i < count; ++i) {
            m_records[size_t(i)] = vxgl::S_TEXTURE_DATA{};
            m_records[size_t(i)].samplerKey = 0x100 + uint64_t(i);
            // The entries point into the vector, which gets its full size in the initialiser and
            // must not grow afterwards, or these pointers would dangle.
            m_list->getEntries()[i] = &m_records[size_t(i)];
        }
    }
    // Placement new needs an explicit destructor call and no delete, since the storage is a
    // member. The records are still alive here, because members are destroyed after this body.
    ~TextureList() { m_list->~CDX11TexContext(); }
    vxgl::CDX11TexContext* get() const { return m_list; }
    vxgl::S_TEXTURE_DATA* record(int32_t i) { return &m_records[size_t(i)]; }

private:
    alignas(16) uint8_t m_memory[sizeof(vxgl::CDX11TexContext) + 8 * sizeof(void*)];
    // Points into m_memory of the same object, so a TextureList must stay where it was built and
    // not be copied or moved.
    vxgl::CDX11TexContext* m_list;
    std::vector<vxgl::S_TEXTURE_DATA> m_records;
};

// Attribute blocks: {u16 id, u8 size in words, u8 last} then the words.
const uint8_t kScaleTwoKindTwo[] = {0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0x40, 3, 0, 1, 1, 2, 0, 0, 0};
const uint8_t kKindTwo[] = {3, 0, 1, 1, 2, 0, 0, 0};
const uint8_t kKindOne[] = {3, 0, 1, 1, 1, 0, 0, 0};

} // namespace

// Fixture for the water tests. The usual order is makeWater, then scene or material values, then
// draw, because the derived rows are read back from the shader's own parameter table after a draw.
// A test releases each shader it makes before its texture lists leave scope.
class WaterShadersTest : public MaterialShaderOverridesTest {
protected:
    // A directional light along (0, -0.6, -0.8), white, under an ambient of 0.5, seen from
    // (0, 3, 4) looking at the origin; the material colour (0.5, 0.25, 1, 0.5).
    void lightTheScene(float lightY = -0.6f) {
        // With -0.8 in z, a lightY of 0.6 or -0.6 keeps the direction at unit length (0.36 + 0.64
        // = 1); other values would need a new z.
        m_light.direction = Vector4(0.0f, lightY, -0.8f, 0.0f);
        m_light.color = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
        m_table.lightCounts[vxgl::LIGHT_KIND_DIRECTIONAL] = 1;
        m_table.directionalLights = &m_light;
        m_table.ambient = Vector4(0.5f, 0.5f, 0.5f, 1.0f);
        // The line of sight, (0, -3, -4) / 5, equals the default light direction, so view and
        // light meet the surface at the same angle, with a cosine of 0.6.
        m_camera.eye = Vector4(0.0f, 3.0f, 4.0f, 1.0f);
        m_camera.target = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        m_manager->setStateTable(&m_table);
        setMaterial(0.5f);
    }
    // The opacity travels in w of the diffuse row. lightTheScene also ends here with 0.5, so a
    // test that wants another opacity has to call this after it.
    void setMaterial(float opacity) {
        const float diffuse[4] = {0.5f, 0.25f, 1.0f, opacity};
        m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_MATERIAL)
            ->setVector4(vxgl::CShaderStateManager::ROW_DIFF, diffuse);
    }
    // Each inner vector is one combination of four selection words, as the tests use them: water
    // mode, lighting model, texture kind and whether the RGB scale is on. The result may be null,
    // so callers assert on it before use. Depth is set to 2 here because a depth of 0 would blank
    // the scattering colours.
    template <class T> T* makeWater(std::vector<std::vector<int32_t>> sets) {
        T* water = makeShader<T>(std::move(sets), {"wtRGBS"});
        if (water != nullptr)
            water->getParameterTable()->setFloat(Water::ROW_DEPTH, 2.0f);
        return water;
    }
    // A failed ASSERT leaves this helper but not the calling test, which then goes on to its own
    // checks with rows that were not refreshed.
    void draw(vxgl::CShader* shader) {
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        shader->clearPass2();
        shader->end();
    }

    // A member and not a local of lightTheScene, because m_table keeps its address and the draws
    // come later.
    vxgl::S_DIRECTIONAL_LIGHT m_light{};
};

TEST_F(WaterShadersTest, FresnelTermsFollowTheIndexAndTheLightingModel) {
    for (int32_t model : {0, 1}) {
        SCOPED_TRACE(model);
        auto* water = makeWater<vxgl::CCalmWaterShader>({{0, model, 0, 0}});
        ASSERT_NE(water, nullptr);
        const vxgl::CShaderParamBlock* own = water->getParameterTable();
        EXPECT_EQ(rowFloats(own, Water::ROW_REFRACTIVE_INDEX),
                  (std::vector<float>{1.33299f, 1.33299f, 1.33299f, 1.0f}));
        draw(water);
        const std::vector<float> f0 = rowFloats(own, Water::ROW_F0);
        const std::vector<float> f1 = rowFloats(own, Water::ROW_F1);
        // The simple model keeps w at 1. The extended one stores the inverse index, 1 / 1.33299 =
        // 0.75019317, and F1 takes the remainder.
        const float u = model == 0 ? 1.0f : 0.75019317f;
        for (int c = 0; c < 3; ++c) {
            // Reflectance at normal incidence: ((n - 1) / (n + 1))^2 = (0.33299 / 2.33299)^2 =
            // 0.020372. F1 is 1 minus that.
            EXPECT_NEAR(f0[size_t(c)], 0.02037214f, 1e-6f);
            EXPECT_NEAR(f1[size_t(c)], 0.97962786f, 1e-6f);
        }
        EXPECT_NEAR(f0[3], u, 1e-6f);
        EXPECT_NEAR(f1[3], 1.0f - u, 1e-6f);
        water->release();
    }
}

TEST_F(WaterShadersTest, LightingTermsOfBothModels) {
    lightTheScene();
    auto* simple = makeWater<vxgl::CCalmWaterShader>({{0, 0, 0, 0}});
    auto* extended = makeWater<vxgl::CStreamWaterShader>({{0, 1, 0, 0}});
    ASSERT_NE(simple, nullptr);
    ASSERT_NE(extended, nullptr);
    draw(simple);
    setMaterial(0.5f);
    const vxgl::CShaderParamBlock* own = simple->getParameterTable();
    const auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
        // Stops the lambda on a size mismatch, so the loop can't index past the end of want.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 2e-5f) << "component " << i;
    };
    near(rowFloats(own, Water::ROW_COLOR0), {0.47537266f, 0.23862757f, 0.95577189f, 0.0f});
    near(rowFloats(own, Water::ROW_COLOR1), {0.12781320f, 0.06415967f, 0.25697789f, 1.0f});
    near(rowFloats(own, Water::ROW_COLOR2), {0.05022682f, 0.02530592f, 0.10148202f, -0.74885752f});
    // The w component is the inverse cosine of the light's angle to the vertical: 1 / 0.6 =
    // 1.6666667.
    near(rowFloats(own, Water::ROW_FADING), {-0.50531507f, -0.50332192f, -0.50265753f, 1.6666667f});

    draw(extended);
    own = extended->getParameterTable();
    // The shares are stored as log2, so a share below 1 is negative: 2^-0.6426 is about 0.64 and
    // 2^-1.8595 about 0.28. The three channels agree because both the light and the ambient are
    // colourless.
    near(rowFloats(own, Water::ROW_DIRECT_SHARE, 3), {-0.64257651f, -0.64257651f, -0.64257651f});
    near(rowFloats(own, Water::ROW_AMBIENT_SHARE, 3), {-1.85952671f, -1.85952671f, -1.85952671f});
    near(rowFloats(own, Water::ROW_COLOR2), {0.74211123f, 0.37252500f, 1.49206952f, 0.0f});
    // x, y and z are half the simple model's values for the same scene, while w, which depends on
    // the light's angle, is unchanged.
    near(rowFloats(own, Water::ROW_FADING), {-0.25265754f, -0.25166096f, -0.25132876f, 1.6666667f});
    simple->release();
    extended->release();
}

TEST_F(WaterShadersTest, LightingEdgeCases) {
    auto* water = makeWater<vxgl::CCalmWaterShader>({{0, 0, 0, 0}});
    auto* extended = makeWater<vxgl::CCalmWaterShader>({{0, 1, 0, 0}});
    ASSERT_NE(water, nullptr);
    ASSERT_NE(extended, nullptr);
    vxgl::CShaderParamBlock* own = water->getParameterTable();

    // An opaque material is clamped, so the scattering stays finite.
    lightTheScene();
    setMaterial(1.0f);
    draw(water);
    for (float v : rowFloats(own, Water::ROW_COLOR0))
        EXPECT_TRUE(std::isfinite(v));
    // Zero would pass the finite check too, so the red channel must also stay positive.
    EXPECT_GT(rowFloats(own, Water::ROW_COLOR0)[0], 0.0f);

    // A light from below (or along the surface) transmits nothing: T = 0 and 1/cos = 10000.
    lightTheScene(0.6f);
    draw(water);
    EXPECT_EQ(rowFloats(own, Water::ROW_COLOR0), std::vector<float>(4, 0.0f));
    EXPECT_NEAR(rowFloats(own, Water::ROW_FADING)[3], 10000.0f, 0.01f);

    // No depth: no scattering, so every colour is 0 but the fixed w of "wtCol1".
    lightTheScene();
    // The depth belongs to this shader's own table; the extended shader used further down keeps
    // its 2.
    own->setFloat(Water::ROW_DEPTH, 0.0f);
    draw(water);
    EXPECT_EQ(rowFloats(own, Water::ROW_COLOR1), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(rowFloats(own, Water::ROW_COLOR0), std::vector<float>(4, 0.0f));

    // No light at all in the extended model: the log2 shares would be 0/0 and are left alone.
    m_table.lightCounts[vxgl::LIGHT_KIND_DIRECTIONAL] = 0;
    // The table still points at m_light, but the zero count switches it off. With black ambient as
    // well, the total that the shares are divided by is 0.
    m_table.ambient = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    m_manager->setStateTable(&m_table);
    setMaterial(0.5f);
    draw(extended);
    for (uint32_t row : {uint32_t(Water::ROW_DIRECT_SHARE), uint32_t(Water::ROW_AMBIENT_SHARE)})
        for (float v : rowFloats(extended->getParameterTable(), row, 3))
            EXPECT_TRUE(std::isfinite(v)) << "row " << row;
    water->release();
    extended->release();
}

TEST_F(WaterShadersTest, ReflectionTextureScaleAndTextureKinds) {
    // The later sets supply the combinations requested below: scale word on, kind 2 and kind 4.
    auto* water = makeWater<vxgl::CCalmWaterShader>({{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 2, 0}, {0, 0, 4, 0}});
    ASSERT_NE(water, nullptr);
    TextureList list(3);
    list.record(0)->attributes = kScaleTwoKindTwo;
    list.record(1)->attributes = kKindTwo;
    list.record(2)->attributes = kKindOne;
    const int32_t slot = water->getFirstClassSlot();

    // Without attribute 0 the scale is 1 and word 3 stays clear.
    water->setTexture(Water::kReflectionKind, list.record(1), list.get());
    EXPECT_EQ(water->getRgbScale(), 1.0f);
    EXPECT_EQ(requested(water, 3), 0);
    water->setTexture(Water::kReflectionKind, list.record(0), list.get());
    EXPECT_EQ(water->getRgbScale(), 2.0f);
    EXPECT_EQ(requested(water, 3), 1);
    draw(water);
    EXPECT_EQ(rowFloats(water->getParameterTable(), Water::ROW_RGB_SCALE, 1)[0], 2.0f);
    EXPECT_EQ(water->getPixelTexture(uint32_t(slot)), list.record(0)) << "class slot 0";
    // One reference is the test's and one the shader's. Replacing record 1 by record 0 of the same
    // list did not add a second.
    EXPECT_EQ(list.get()->getRefCount(), 2) << "the shader holds the texture's owner";

    // A set's scale and mode, superseded by the texture's own attribute.
    const Water::S_REFLECTION_SET_ENTRY entries[2] = {{0.0f, 3, {}}, {0.5f, 6, {}}};
    water->setReflectionTextureFromSet({entries, 2, list.get()}, 1);
    EXPECT_EQ(water->getReflectionBinding(), list.record(1));
    EXPECT_EQ(water->getRgbScale(), 1.0f);
    EXPECT_EQ(requested(water, 0), 6);
    water->setReflectionTexture(nullptr, 0);
    EXPECT_EQ(water->getReflectionBinding(), nullptr);
    EXPECT_EQ(list.get()->getRefCount(), 1);

    const struct {
        int32_t kind;
        vxgl::S_TEXTURE_DATA* a;
        vxgl::S_TEXTURE_DATA* b;
        bool matches;
    } cases[] = {
        {2, list.record(0), list.record(1), true},
        {2, list.record(1), list.record(2), false},
        {0, list.record(2), list.record(2), false},
        {4, list.record(1), list.record(2), true}, // 4 accepts any
        {4, nullptr, list.record(2), false},
    };
    // The set above left mode 6 requested, while the combinations given to makeWater all have 0 in
    // that word.
    water->setWaterMode(0);
    for (const auto& c : cases) {
        water->setTextureKind(c.kind);
        // Called for its effect: it commits the requested words, and getTextureKind and
        // matchesTextureKind are checked against the committed kind.
        water->getPassCountCommitted();
        ASSERT_EQ(water->getTextureKind(), c.kind);
        EXPECT_EQ(water->matchesTextureKind(c.a, c.b), c.matches) << c.kind;
    }
    water->setTextureKind(2);
    water->getPassCountCommitted();
    // Entries 0 and 1 both have kind 2; the arguments keep entry 2, which has kind 1, out of the
    // check.
    EXPECT_TRUE(water->matchesTextureKind(list.get(), 0, 1));
    EXPECT_FALSE(water->matchesTextureKind(list.get())) << "entry 2 has kind 1";
    EXPECT_FALSE(water->matchesTextureKind(nullptr));
    water->release();
}

TEST_F(WaterShadersTest, MirrorAndRefractionCameras) {
    vxgl::CCamera source;
    source.setLookAt(Vector4(1.0f, 3.0f, 4.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                     0.25f, 0.8f, 1.0f, 100.0f, 1.5f, 1.0f);
    vxgl::CCamera mirror;
    Water::makeReflectionCameraY(mirror, source, 0.0f, 1.5f);
    EXPECT_EQ(mirror.eye.y(), -3.0f);
    EXPECT_EQ(mirror.target.y(), -1.0f);
    EXPECT_EQ(mirror.eye.x(), 1.0f);
    EXPECT_EQ(mirror.roll, -0.25f);
    // The last argument scales the field of view: 0.8 * 1.5 = 1.2.
    EXPECT_FLOAT_EQ(mirror.fov, 1.2f);

    // The plane y = 0 as (0, 1, 0, 0): the same mirror through the general form.
    const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    vxgl::CCamera general;
    Water::makeReflectionCamera(general, source, plane, 1.5f);
    EXPECT_EQ(general.eye.y(), -3.0f);
    EXPECT_EQ(general.target.y(), -1.0f);
    EXPECT_EQ(general.roll, -0.25f);

    vxgl::CCamera refracted;
    Water::makeRefractionCameraY(refracted, source, 1.0f, 1.0f);
    // The height above the water is multiplied by the index: the eye is 2 above y = 1, so it moves
    // to 2 * 1.33299 + 1 = 3.66598. The target lies on the surface and stays at 1.
    EXPECT_FLOAT_EQ(refracted.eye.y(), 2.0f * 1.33299f + 1.0f);
    EXPECT_FLOAT_EQ(refracted.target.y(), 1.0f);
    EXPECT_EQ(refracted.roll, 0.25f);
    Water::makeRefractionCamera(refracted, source, plane, 1.0f);
    // The same stretch written as an offset along the plane normal: distance 3 times (n - 1) is
    // added to the eye's height of 3.
    EXPECT_FLOAT_EQ(refracted.eye.y(), 3.0f + 3.0f * 0.33299005f);

    // Source and destination may be one camera.
    Water::makeReflectionCameraY(source, source, 0.0f, 1.0f);
    EXPECT_EQ(source.eye.y(), -3.0f);
}

TEST_F(WaterShadersTest, AnimatedTexturesFollowTheTimer) {
    auto* calm = makeWater<vxgl::CCalmWaterShader>({{0, 0, 0, 0}});
    auto* calm2 = makeWater<vxgl::CCalmWaterShader2>({{0, 0, 0, 0}});
    auto* stream = makeWater<vxgl::CStreamWaterShader>({{0, 0, 0, 0}});
    ASSERT_NE(calm, nullptr);
    ASSERT_NE(calm2, nullptr);
    ASSERT_NE(stream, nullptr);
    // The time stays at 1 for the whole test, so a phase equals the speed with whole turns
    // removed.
    m_manager->advanceTime(1.0f);

    TextureList frames(4);
    calm->setFrameTextures(frames.get());
    calm->setFrameSpeed(0.5f);
    draw(calm);
    // The frame is the phase times the frame count: 0.5 * 4 = 2. A speed of -0.25 wraps to 0.75
    // and gives frame 3.
    EXPECT_EQ(calm->getPixelTexture(uint32_t(calm->getFirstClassSlot() + 2)), frames.record(2))
        << "phase 0.5 of 4";
    calm->setFrameSpeed(-0.25f);
    draw(calm);
    EXPECT_EQ(calm->getPixelTexture(uint32_t(calm->getFirstClassSlot() + 2)), frames.record(3))
        << "phase 0.75";
    calm->setFrameTextures(nullptr);
    EXPECT_EQ(frames.get()->getRefCount(), 1);

    // Cycle (4, 8): t = 1/4, phase = 1/8.
    calm2->getParameterTable()->setFloat2(Water::BASE_ROW_COUNT + 1, 4.0f, 8.0f);
    draw(calm2);
    EXPECT_EQ(rowFloats(calm2->getParameterTable(), Water::BASE_ROW_COUNT),
              (std::vector<float>{0.25f, 0.125f, -0.125f, 0.0f}));
    const float speed[4] = {2.0f, 3.0f, 0.25f, 1.5f};
    stream->getParameterTable()->setVector4(Water::BASE_ROW_COUNT + 1, speed);
    draw(stream);
    // Just the fourth value is cut to its fraction, 1.5 to 0.5; 2 and 3 come through whole. The
    // values are exact in binary, so plain equality works.
    EXPECT_EQ(rowFloats(stream->getParameterTable(), Water::BASE_ROW_COUNT),
              (std::vector<float>{2.0f, 3.0f, 0.25f, 0.5f}));
    calm->release();
    calm2->release();
    stream->release();
}

// A stream-water texture set binds its first two textures, holding the set once for each; a new
// set moves every per-draw slot that showed the old textures onto the new ones, and no set lets go
// of both references and empties those slots.
TEST_F(WaterShadersTest, StreamTextureSetsMoveTheirSlotsAndHoldTheirOwners) {
    auto* stream = makeWater<vxgl::CStreamWaterShader>({{0, 0, 0, 0}});
    ASSERT_NE(stream, nullptr);
    TextureList first(2);
    // The third texture shows that a longer list still gains two references, not one for each
    // entry.
    TextureList second(3);
    const int32_t slot = stream->getFirstClassSlot();
    stream->setStreamTextureSet(first.get());
    EXPECT_EQ(first.get()->getRefCount(), 3) << "one reference for each of the two textures";
    // Fills the per-draw slots, so that the next set has old textures to replace there.
    draw(stream);
    EXPECT_EQ(stream->getPixelTexture(uint32_t(slot + 2)), first.record(0));
    EXPECT_EQ(stream->getPixelTexture(uint32_t(slot + 3)), first.record(1));

    stream->setStreamTextureSet(second.get());
    EXPECT_EQ(first.get()->getRefCount(), 1);
    EXPECT_EQ(second.get()->getRefCount(), 3);
    EXPECT_EQ(stream->getPixelTexture(uint32_t(slot + 2)), second.record(0)) << "switched without a new draw";
    EXPECT_EQ(stream->getPixelTexture(uint32_t(slot + 3)), second.record(1));
    EXPECT_EQ(stream->getStreamTextureOwner(1), second.get());

    stream->setStreamTextureSet(nullptr);
    EXPECT_EQ(second.get()->getRefCount(), 1);
    EXPECT_EQ(stream->getPixelTexture(uint32_t(slot + 2)), nullptr);
    EXPECT_EQ(stream->getStreamTexture(0), nullptr);
    stream->release();
}

} // namespace materialoverrides
