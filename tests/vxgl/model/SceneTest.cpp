// Scenes and scene contexts: the light block and its apply operations, opening and closing a
// scene, shadow passes, the current shader, named slots, the scene parameter object, context
// switching and fog suppression.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/VxglProbe.h"
#include "vxgl/shader/SceneFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace {

using vxgl::CScene;
using vxgl::CSceneContext;

vxgl::S_DIRECTIONAL_LIGHT dirLight(float x) { return {Vector4(x, 0.0f, 0.0f, 0.0f), Vector4(1.0f, 1.0f, 1.0f, 1.0f)}; }
vxgl::S_POINT_LIGHT pointLight(float x) {
    return {Vector4(x, 0.0f, 0.0f, 1.0f), Vector4(1.0f, 0.0f, 0.0f, 1.0f), Vector4(), Vector4()};
}

// Blocks from the C heap; remembers the size of each allocation and can refuse the next ones.
class RecordingAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        if (refuse > 0) {
            --refuse;
            return nullptr;
        }
        sizes.push_back(size);
        ++live;
        return std::aligned_alloc(size_t(alignment), size_t((size + alignment - 1) / alignment * alignment));
    }
    void free(void* pointer) override {
        if (pointer != nullptr)
            --live;
        std::free(pointer);
    }
    uint64_t last() const { return sizes.empty() ? 0 : sizes.back(); }
    std::vector<uint64_t> sizes;
    int live = 0;
    int refuse = 0;
};

// A shader that counts its begins and ends; begin answers what the test asks.
class CountingShader : public vxgl::CShader {
public:
    bool begin() override {
        ++begins;
        return beginResult;
    }
    void end() override { ++ends; }
    int begins = 0;
    int ends = 0;
    bool beginResult = true;
};

// A mapper that counts its pass and scene notifications; beginShadowPass answers what the test asks.
class CountingMapper : public vxgl::CShadowMapper {
public:
    CountingMapper() { addRef(); }
    bool beginShadowPass(vxgl::CDX11SynergisticGraphicsContext*, int32_t argument) override {
        renderArguments.push_back(argument);
        return renderResult;
    }
    void endShadowPass(vxgl::CDX11SynergisticGraphicsContext*) override { ++renderEnds; }
    void beginSceneUse() override { ++sceneBegins; }
    void endSceneUse() override { ++sceneEnds; }
    std::vector<int32_t> renderArguments;
    int renderEnds = 0, sceneBegins = 0, sceneEnds = 0;
    bool renderResult = true;
};

class SceneContextTest : public ::testing::Test {
protected:
    CSceneContext* make(uint32_t descriptor) {
        CSceneContext* context = CSceneContext::create(descriptor, &m_allocator);
        if (context != nullptr)
            m_contexts.push_back(context);
        return context;
    }
    void TearDown() override {
        for (CSceneContext* context : m_contexts)
            context->release();
        EXPECT_EQ(m_allocator.live, 0);
    }
    RecordingAllocator m_allocator;
    std::vector<CSceneContext*> m_contexts;
};

TEST_F(SceneContextTest, CapacitiesLayoutAndClamps) {
    CSceneContext* empty = make(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(m_allocator.last(), sizeof(CSceneContext) + 0u) << "descriptor 0: the object only";
    EXPECT_EQ(empty->getRefCount(), 1);

    make(CSceneContext::kFactorsBit);
    EXPECT_EQ(m_allocator.last(), sizeof(CSceneContext) + 0u) << "bit 24 alone reserves no factor space";

    CSceneContext* lights = make(CSceneContext::descriptor(4, 2, 1, 1, true, true));
    ASSERT_NE(lights, nullptr);
    // Records 4x32 + 2x64 + 96 + 48 + 16 ambient, factors 4 x 7 rounded to 32.
    const auto* base = reinterpret_cast<const uint8_t*>(lights->getDirLights());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(lights->getPointLights()) - base, 128);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(lights->getSpotLights()) - base, 256);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(lights->getHemiLights()) - base, 352);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(lights->getAmbient()) - base, 400);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(VxglProbe::factors(*lights, 0)) - base, 416);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(lights) - base, 448);
    for (int g = 0; g < 3; ++g)
        for (uint32_t i = 0; i < lights->getCapacity(g); ++i)
            EXPECT_EQ(VxglProbe::factors(*lights, g)[i], 1.0f) << "factors start at 1.0";

    std::vector<vxgl::S_DIRECTIONAL_LIGHT> twenty;
    std::vector<float> factors;
    for (int i = 0; i < 20; ++i) {
        twenty.push_back(dirLight(float(i)));
        factors.push_back(float(i) * 0.5f);
    }
    lights->setDirLightsWithFactors(20, twenty.data(), factors.data());
    EXPECT_EQ(lights->getDirLightCount(), 4);
    EXPECT_EQ(lights->getDirLights()[3].direction[0], 3.0f);
    EXPECT_EQ(VxglProbe::factors(*lights, 0)[3], 1.5f);
    EXPECT_EQ(lights->getPointLights()[0].position[0], 0.0f) << "nothing written past the group";

    lights->setDirLights(0, twenty.data() + 10);
    EXPECT_EQ(lights->getDirLightCount(), 0);
    EXPECT_EQ(lights->getDirLights()[0].direction[0], 0.0f) << "count 0 leaves the records";

    CSceneContext* dark = make(CSceneContext::descriptor(1, 0, 0, 0, false));
    dark->setAmbient(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(dark->hasAmbient()) << "no ambient slot";
    vxgl::S_SHADER_STATE_TABLE table{};
    table.ambient = Vector4(9.0f, 9.0f, 9.0f, 9.0f);
    dark->fillStateTableWithFactors(table);
    EXPECT_EQ(table.ambient[0], 0.0f);
    EXPECT_EQ(table.occlusion[0], nullptr);
    EXPECT_EQ(table.directionalLights, dark->getDirLights());

    m_allocator.refuse = 1;
    EXPECT_EQ(CSceneContext::create(0, &m_allocator), nullptr);
}

TEST_F(SceneContextTest, LayoutWordsAndActiveCountsClampToTheCapacities) {
    // The render manager's layout: two directional, eight point lights and an ambient entry.
    EXPECT_EQ(vxgl::packSceneContextLayout(2, 8, 0, 0, 1, 0, 0), 0x8082u);
    // Each field masked to its width; the extra floats set bit 24 from their low byte only.
    EXPECT_EQ(vxgl::packSceneContextLayout(0x1F, 0, 0, 0xF, 3, 0x1AB, 0), 0x00AB800Fu | 0x7000u);
    EXPECT_EQ(vxgl::packSceneContextLayout(0, 0, 0, 0, 0, 0, 0x100), 0u);
    EXPECT_EQ(vxgl::packSceneContextLayout(0, 0, 0, 0, 0, 0, 1), 1u << 24);

    CSceneContext* context = make(vxgl::packSceneContextLayout(2, 8, 0, 0, 1, 0, 0));
    ASSERT_NE(context, nullptr);
    const struct {
        int32_t (CSceneContext::*set)(int32_t);
        int32_t (CSceneContext::*get)() const;
        int32_t asked;
        int32_t active;
    } cases[] = {
        {&CSceneContext::setActivePointCount, &CSceneContext::getPointLightCount, 20, 8},
        {&CSceneContext::setActivePointCount, &CSceneContext::getPointLightCount, 3, 3},
        {&CSceneContext::setActiveDirectionalCount, &CSceneContext::getDirLightCount, 5, 2},
        {&CSceneContext::setActiveDirectionalCount, &CSceneContext::getDirLightCount, -4, 0},
        {&CSceneContext::setActiveSpotCount, &CSceneContext::getSpotLightCount, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((context->*c.set)(c.asked), c.active) << c.asked;
        EXPECT_EQ((context->*c.get)(), c.active) << c.asked;
    }
    EXPECT_EQ(context->getPointLightCount(), 3) << "the directional count left the point count alone";
    EXPECT_EQ(context->directionalLightData(), context->getDirLights());
    EXPECT_EQ(make(vxgl::packSceneContextLayout(0, 8, 0, 0, 1, 0, 0))->directionalLightData(), nullptr);
}

TEST_F(SceneContextTest, BoxCountClampsUnsignedToItsCapacityAndKeepsTheOtherCounts) {
    CSceneContext* context = make(CSceneContext::descriptor(2, 8, 1, 2, true));
    ASSERT_NE(context, nullptr);
    context->setActivePointCount(5);
    context->setActiveDirectionalCount(1);
    context->setAmbient(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    const struct {
        uint32_t asked;
        uint32_t stored;
    } cases[] = {{5, 2}, {1, 1}, {0, 0}, {0xFFFFFFFFu, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(context->setBoxCount(c.asked), c.stored) << c.asked;
        EXPECT_EQ(context->getHemiLightCount(), int32_t(c.stored)) << c.asked;
        EXPECT_EQ(context->getPointLightCount(), 5);
        EXPECT_EQ(context->getDirLightCount(), 1);
        EXPECT_TRUE(context->hasAmbient());
    }
    EXPECT_EQ(make(CSceneContext::descriptor(1, 1, 0, 0, false))->setBoxCount(1), 0u) << "no box capacity";
}

TEST_F(SceneContextTest, ApplyOverAdditiveAndRemove) {
    vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(nullptr, &m_allocator);
    ASSERT_NE(manager, nullptr);
    CSceneContext* base = make(CSceneContext::descriptor(2, 2, 0, 0, true));
    CSceneContext* other = make(CSceneContext::descriptor(2, 2, 0, 0, false));
    CSceneContext* overlay = make(CSceneContext::descriptor(0, 2, 0, 0, true));
    overlay->setKind(CSceneContext::kKindOverlay);
    const vxgl::S_DIRECTIONAL_LIGHT sun = dirLight(1.0f);
    base->setDirLights(1, &sun);
    base->setAmbient(Vector4(0.25f, 0.25f, 0.25f, 1.0f));
    const vxgl::S_POINT_LIGHT lamps[2] = {pointLight(5.0f), pointLight(6.0f)};
    other->setPointLights(2, lamps);
    overlay->setPointLights(1, lamps);
    overlay->setAmbient(Vector4(0.5f, 0.0f, 0.0f, 0.0f));

    vxgl::S_SHADER_STATE_TABLE table{};
    base->fillStateTable(table);
    const vxgl::S_SPOT_LIGHT* spots = table.spotLights;
    table.lightCounts[vxgl::LIGHT_KIND_SPOT] = 77;
    other->applyOver(table, manager, base);
    EXPECT_EQ(table.lightCounts[vxgl::LIGHT_KIND_DIRECTIONAL], 0);
    EXPECT_EQ(table.lightCounts[vxgl::LIGHT_KIND_POINT], 2);
    EXPECT_EQ(table.pointLights, other->getPointLights());
    EXPECT_EQ(table.lightCounts[vxgl::LIGHT_KIND_SPOT], 77) << "no spot lights on either side: untouched";
    EXPECT_EQ(table.spotLights, spots);
    EXPECT_EQ(table.ambient[0], 0.0f) << "the base had an ambient colour, the new one has none";

    base->applyOver(table, manager, other);
    overlay->applyAdditive(table, manager);
    EXPECT_FLOAT_EQ(table.ambient[0], 0.75f);
    EXPECT_EQ(table.lightCounts[vxgl::LIGHT_KIND_POINT], 0) << "the overlay's lights are additional";
    overlay->removeAdditive(table, manager, base);
    EXPECT_FLOAT_EQ(table.ambient[0], 0.25f) << "the base's colour back";
    manager->release();
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_manager = vxgl::CShaderStateManager::create(nullptr, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        m_base = CSceneContext::create(CSceneContext::descriptor(2, 2, 0, 0, true), &m_allocator);
        ASSERT_NE(m_base, nullptr);
        m_view.eye = Vector4(1.0f, 2.0f, 3.0f, 1.0f);
        m_view.nearPlane = 1.0f;
        m_view.farPlane = 100.0f;
        m_fog.kind = 4;
        m_fog.color[0] = 0.5f;
        m_fog.sunIntensity = 7.0f;
        m_fog.scatteringDistance = 11.0f;
    }
    void TearDown() override {
        if (m_scene != nullptr)
            m_scene->release();
        m_base->release();
        m_manager->release();
        EXPECT_EQ(m_allocator.live, 0);
    }
    CScene* scene() {
        if (m_scene == nullptr)
            m_scene = CScene::create(nullptr, &m_allocator);
        return m_scene;
    }

    RecordingAllocator m_allocator;
    vxgl::CShaderStateManager* m_manager = nullptr;
    CSceneContext* m_base = nullptr;
    CScene* m_scene = nullptr;
    vxgl::S_CAMERA m_view{};
    vxgl::S_FOG_RECORD m_fog{};
};

TEST_F(SceneTest, BeginSceneRefusalsAndTheOpenScene) {
    CScene* s = scene();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getStateTable().camera, &s->getView()) << "the table names the scene's own view";
    EXPECT_FALSE(s->beginScene(nullptr, &m_fog, m_base)) << "no view";
    EXPECT_FALSE(s->beginScene(&m_view, &m_fog, nullptr)) << "no context";
    CSceneContext* overlay = CSceneContext::create(0, &m_allocator);
    overlay->setKind(CSceneContext::kKindOverlay);
    EXPECT_FALSE(s->beginScene(&m_view, &m_fog, overlay)) << "an overlay context";
    overlay->release();
    EXPECT_EQ(m_base->getRefCount(), 1);

    ASSERT_TRUE(s->beginScene(&m_view, &m_fog, m_base));
    EXPECT_EQ(m_base->getRefCount(), 2);
    EXPECT_EQ(s->getView().eye[1], 2.0f);
    EXPECT_EQ(s->getStateTable().fog.kind, 4);
    EXPECT_EQ(m_manager->getStateTable(), &s->getStateTable());
    EXPECT_EQ(s->getSelectRow(), 1);
    EXPECT_EQ(s->getSelectColumn(), 0);
    vxgl::S_CAMERA other = m_view;
    other.eye = Vector4(9.0f, 9.0f, 9.0f, 1.0f);
    EXPECT_FALSE(s->beginScene(&other, nullptr, m_base)) << "already open";
    EXPECT_EQ(s->getView().eye[0], 1.0f) << "a refused begin changes nothing";
    EXPECT_EQ(s->getStateTable().fog.kind, 4);

    s->endScene();
    EXPECT_FALSE(s->isOpen());
    EXPECT_EQ(m_base->getRefCount(), 1);
    s->endScene(); // without an open scene: nothing
    EXPECT_EQ(m_base->getRefCount(), 1);
    ASSERT_TRUE(s->beginScene(&m_view, nullptr, m_base));
    EXPECT_EQ(s->getStateTable().fog.kind, 0) << "no fog block: fog kind 0";
    s->endScene();

    // Without a state manager nothing opens.
    m_manager->release();
    EXPECT_FALSE(s->beginScene(&m_view, nullptr, m_base));
    m_manager = vxgl::CShaderStateManager::create(nullptr, &m_allocator);
}

TEST_F(SceneTest, CurrentShaderSlotsAndTheirHashes) {
    CountingShader first, second;
    second.beginResult = false;
    CScene* s = scene();
    EXPECT_TRUE(s->setCurrentShader(&first));
    EXPECT_TRUE(s->setCurrentShader(&first));
    EXPECT_EQ(first.begins, 1) << "the same shader again: nothing";
    EXPECT_FALSE(s->setCurrentShader(&second));
    EXPECT_EQ(first.ends, 1);
    EXPECT_EQ(s->getCurrentShader(), &second) << "kept though its begin failed";
    EXPECT_TRUE(s->setCurrentShader(nullptr));
    EXPECT_EQ(second.ends, 1);

    const std::string longName(40, 'q');
    EXPECT_EQ(vxgl::hashName(longName.c_str(), CScene::kSlotNameLength),
              vxgl::hashName(longName.substr(0, 33).c_str(), CScene::kSlotNameLength));
    EXPECT_EQ(vxgl::hashName("", CScene::kSlotNameLength), 0u);
    s->setNamedSlot(9, "STD");
    s->setNamedSlot(4, "STD");
    EXPECT_EQ(s->findSlot(vxgl::hashName("STD", 33)), 4) << "the lowest slot of the hash";
    EXPECT_EQ(s->findSlot(12345u), -1);

    s->setSlotObject(4, &first);
    EXPECT_EQ(first.getRefCount(), 2);
    s->setCurrentShader(&first);
    s->setSlotObject(4, &second);
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(s->getCurrentShader(), nullptr) << "changing a slot ends the current shader";
    s->setAuxiliaryObject(3, &first);

    CScene* copy = CScene::create(nullptr, &m_allocator);
    CountingMapper mapper;
    s->setShadowMapper(&mapper);
    copy->copySlotsFrom(s);
    EXPECT_EQ(copy->getShader(4), &second);
    EXPECT_EQ(copy->getSlotHash(9), s->getSlotHash(9));
    EXPECT_EQ(copy->getShadowMapper(), &mapper);
    EXPECT_EQ(second.getRefCount(), 3);
    copy->copySlotsFrom(nullptr);
    copy->release();
    m_scene->release();
    m_scene = nullptr;
    EXPECT_EQ(second.getRefCount(), 1) << "slots released with the scene";
    EXPECT_EQ(first.getRefCount(), 1) << "auxiliary objects released with the scene";
    EXPECT_EQ(mapper.getRefCount(), 1);
}

TEST_F(SceneTest, ShadowPassesCountTheMapperAndSelectTheirSlot) {
    CScene* s = scene();
    CountingMapper mapper;
    CountingShader object;
    mapper.renderResult = false;
    EXPECT_FALSE(s->beginShadowPass(&mapper, nullptr, 3, 5)) << "the mapper refuses to render";
    EXPECT_EQ(mapper.getPassCount(), 0);
    mapper.renderResult = true;
    vxgl::S_CAMERA light{};
    light.eye = Vector4(0.0f, 50.0f, 0.0f, 1.0f);
    mapper.setView(light);

    ASSERT_TRUE(s->beginShadowPass(&mapper, nullptr, 3, 5));
    EXPECT_EQ(s->getView().eye[1], 50.0f) << "outside a scene the mapper's view is taken";
    EXPECT_EQ(mapper.getPassCount(), 1);
    EXPECT_EQ(mapper.getActive(), &mapper);
    EXPECT_EQ(s->getSelectRow(), 1);
    EXPECT_EQ(s->getSelectColumn(), 5);
    EXPECT_TRUE(s->suppressesObjectColour() && s->suppressesObjectFlags());
    EXPECT_FALSE(s->beginShadowPass(&mapper, nullptr, 3, 5)) << "passes do not nest";
    EXPECT_FALSE(s->setContextOverride(nullptr, true)) << "no override during a shadow pass";
    s->endShadowPass();
    EXPECT_EQ(mapper.renderEnds, 1);
    EXPECT_EQ(mapper.getActive(), nullptr);
    s->endShadowPass(); // nothing runs: nothing happens
    EXPECT_EQ(mapper.renderEnds, 1);

    // Inside an open scene the view stays; a slot object binds slot 256.
    s->setShadowMapper(&mapper);
    ASSERT_TRUE(s->beginScene(&m_view, nullptr, m_base));
    EXPECT_EQ(mapper.sceneBegins, 1);
    ASSERT_TRUE(s->beginShadowPass(&mapper, &object, 8, 0));
    EXPECT_EQ(s->getView().eye[1], 2.0f);
    EXPECT_EQ(mapper.renderArguments, (std::vector<int32_t>{3, 3, 8}));
    EXPECT_EQ(s->getSlotObject(CScene::kBoundSlot), &object);
    EXPECT_EQ(s->getSelectRow(), 0);
    EXPECT_EQ(s->getSelectColumn(), 256);
    EXPECT_EQ(object.getRefCount(), 2);
    s->endShadowPass();
    EXPECT_EQ(object.getRefCount(), 1);
    EXPECT_EQ(s->getSlotObject(CScene::kBoundSlot), nullptr);
    s->endScene();
    EXPECT_EQ(mapper.sceneEnds, 1);
}

TEST_F(SceneTest, SceneParameterObjectIsBorrowedInSlot256) {
    CScene* s = scene();
    CountingShader parameters;
    EXPECT_FALSE(s->setSceneParameterObject(&parameters)) << "no open scene";
    ASSERT_TRUE(s->beginScene(&m_view, nullptr, m_base));
    EXPECT_FALSE(s->setSceneParameterObject(nullptr));
    ASSERT_TRUE(s->setSceneParameterObject(&parameters));
    EXPECT_FALSE(s->setSceneParameterObject(&parameters)) << "one at a time";
    EXPECT_EQ(parameters.getRefCount(), 2) << "one reference for the holder, none for slot 256";
    EXPECT_EQ(s->getShader(CScene::kBoundSlot), &parameters);

    // A shadow pass without its own object leaves the borrowed slot unreleased.
    CountingMapper mapper;
    ASSERT_TRUE(s->beginShadowPass(&mapper, nullptr, 0, 2));
    s->endShadowPass();
    EXPECT_EQ(parameters.getRefCount(), 2);

    s->clearSceneParameterObject();
    EXPECT_EQ(parameters.getRefCount(), 1);
    EXPECT_EQ(s->getSelectRow(), 1);
    EXPECT_EQ(s->getSelectColumn(), 0);
    s->endScene();
}

TEST_F(SceneTest, FogSuppressionSavesOnceAndRestores) {
    CScene* s = scene();
    ASSERT_TRUE(s->beginScene(&m_view, &m_fog, m_base));
    ASSERT_TRUE(s->setContextOverride(nullptr, true));
    EXPECT_EQ(s->getStateTable().fog.sunIntensity, 0.0f) << "kind 4: words 7 and 11";
    EXPECT_EQ(s->getStateTable().fog.scatteringDistance, 0.0f);
    EXPECT_EQ(s->getStateTable().fog.color[0], 0.5f) << "the colour stays for kind 4";
    ASSERT_TRUE(s->setContextOverride(nullptr, true)) << "suppressing twice saves once";
    ASSERT_TRUE(s->setContextOverride(nullptr, false));
    EXPECT_EQ(s->getStateTable().fog.sunIntensity, 7.0f);
    EXPECT_EQ(s->getStateTable().fog.scatteringDistance, 11.0f);
    ASSERT_TRUE(s->setContextOverride(nullptr, false)) << "restoring without suppression: nothing";
    EXPECT_EQ(s->getStateTable().fog.sunIntensity, 7.0f);
    s->endScene();

    m_fog.kind = 1;
    ASSERT_TRUE(s->beginScene(&m_view, &m_fog, m_base));
    s->setContextOverride(nullptr, true);
    EXPECT_EQ(s->getStateTable().fog.color[0], 0.0f) << "other kinds: the colour";
    EXPECT_EQ(s->getStateTable().fog.sunIntensity, 7.0f);
    s->endScene();
    EXPECT_FALSE(s->isFogSuppressed());
    EXPECT_FALSE(s->setContextOverride(nullptr, true)) << "no open scene";
}

TEST_F(SceneTest, SwitchingContextsReplacesOrAddsLights) {
    CScene* s = scene();
    CSceneContext* room = CSceneContext::create(CSceneContext::descriptor(0, 2, 0, 0, false), &m_allocator);
    CSceneContext* glow = CSceneContext::create(CSceneContext::descriptor(0, 1, 0, 0, true), &m_allocator);
    glow->setKind(CSceneContext::kKindOverlay);
    const vxgl::S_DIRECTIONAL_LIGHT sun = dirLight(1.0f);
    m_base->setDirLights(1, &sun);
    m_base->setAmbient(Vector4(0.25f, 0.0f, 0.0f, 1.0f));
    const vxgl::S_POINT_LIGHT lamp = pointLight(3.0f);
    room->setPointLights(1, &lamp);
    glow->setPointLights(1, &lamp);
    glow->setAmbient(Vector4(0.5f, 0.0f, 0.0f, 0.0f));

    ASSERT_TRUE(s->beginScene(&m_view, nullptr, m_base));
    s->switchSceneContext(room);
    EXPECT_EQ(s->getAppliedContext(), room);
    EXPECT_EQ(s->getStateTable().lightCounts[vxgl::LIGHT_KIND_POINT], 1);
    EXPECT_EQ(s->getStateTable().lightCounts[vxgl::LIGHT_KIND_DIRECTIONAL], 0);
    s->switchSceneContext(glow);
    EXPECT_EQ(s->getAppliedContext(), glow);
    EXPECT_EQ(s->getStateTable().lightCounts[vxgl::LIGHT_KIND_DIRECTIONAL], 1) << "the base is back under the overlay";
    EXPECT_FLOAT_EQ(s->getStateTable().ambient[0], 0.75f);
    s->switchSceneContext(m_base);
    EXPECT_EQ(s->getAppliedContext(), m_base);
    EXPECT_FLOAT_EQ(s->getStateTable().ambient[0], 0.25f);

    // While an override is set, switching waits.
    ASSERT_TRUE(s->setContextOverride(room, false));
    s->switchSceneContextIfFree(m_base);
    EXPECT_EQ(s->getAppliedContext(), room);
    ASSERT_TRUE(s->setContextOverride(nullptr, false));
    EXPECT_EQ(s->getAppliedContext(), m_base);
    s->switchSceneContextIfFree(glow);
    s->endScene();
    EXPECT_EQ(s->getAppliedContext(), glow) << "kept after the scene ends";
    EXPECT_FLOAT_EQ(s->getStateTable().ambient[0], 0.25f) << "the overlay's lights taken back";
    room->release();
    glow->release();
}

TEST_F(SceneTest, MapperCreatorsAddTheirSlotTables) {
    static const vxgl::S_PARAM_ROW_DESC rows[3] = {};
    static const vxgl::S_PARAM_SET_DESC parent = {nullptr, 0, 2, rows};
    const vxgl::S_PARAM_SET_DESC description = {&parent, 2, 3, rows};
    using Creator = vxgl::CShadowMapper* (*)(vxgl::IMemoryAllocator*, const vxgl::S_PARAM_SET_DESC*);
    const struct {
        Creator create;
        int32_t kind;
    } creators[] = {{vxgl::createShadowMapper, 0},
                    {vxgl::createLSPShadowMapper, 1},
                    {vxgl::createCubeShadowMapper, 2},
                    {vxgl::createCascadeLSPShadowMapper, 6}};
    for (const auto& c : creators) {
        vxgl::CShadowMapper* bare = c.create(&m_allocator, nullptr);
        ASSERT_NE(bare, nullptr);
        const uint64_t without = m_allocator.last();
        EXPECT_EQ(bare->getParameterTable(), nullptr);
        EXPECT_EQ(bare->getMapperKind(), c.kind);
        EXPECT_EQ(bare->getRefCount(), 1);
        vxgl::CShadowMapper* described = c.create(&m_allocator, &description);
        ASSERT_NE(described, nullptr);
        EXPECT_EQ(m_allocator.last() - without, 112u * 6) << "a head and one slot per parameter";
        ASSERT_NE(described->getParameterTable(), nullptr);
        bare->release();
        described->release();
    }
    m_allocator.refuse = 1;
    EXPECT_EQ(vxgl::createShadowMapper(&m_allocator, nullptr), nullptr);
}

} // namespace
