// The dressing room's shader state: its textures and the lighting block on the physically based
// shaders of the shader table and on the six deferred shaders, the pattern shaders handed to the
// projector, taking everything off again, the effect shader's HDR range and the light-propagation
// volume switched off.
#include "../../../vxgl/accessory/AccessoryTestSupport.h"

#include <memory>
#include <tuple>
#include <vector>

#include "HeapTestSupport.h"
#include "TestTextures.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ResourceLoader.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "menu/costume/preview/CostumePreview.h"
#include "menu/costume/preview/CostumeVoiceTrigger.h"
#include "ambrix/field/AXFieldPatternMap.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "menu/costume/preview/CostumeRoomShaders.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/PhysicallyBasedShaderParameter.h"
#include "vxgl/shader/LPVParameter.h"

namespace costume_room_test {

using Standard = vxgl::CPhysicallyBasedStandardShader;

// Gives the tests three one-texture sets and a lighting block, which the test itself owns, and
// checks the shaders by comparing pointers and reference counts against them. A test makes
// shaders, lays them out with table(), runs the room's bind or clear call and reads the shaders
// back with expectRoomValues(). The shader table and the well-known shader slots are reached
// through free functions and outlive a test, so TearDown empties both before it releases what they
// point to.
class CostumeRoomShadersTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        ASSERT_NE(m_textureDevice.get(), nullptr);
        m_diffuse = textureSet();
        m_specular = textureSet();
        m_white = textureSet();
        m_lighting = vxgl::CPhysicallyBasedShaderParameter::create(&m_allocator);
        ASSERT_NE(m_lighting, nullptr);
    }
    void TearDown() override {
        // The entries point at m_handles, which dies with the fixture, so the table must not keep
        // them past this test.
        ambrix::shaderTableEntries().clear();
        for (int32_t slot = 0; slot < ambrix::kWellKnownShaderCount; ++slot)
            ambrix::setWellKnownShader(ambrix::WellKnownShader(slot), nullptr);
        // The handles are emptied while the shaders they name still exist; the shaders are
        // released just below.
        for (ambrix::AXResourceHandle& handle : m_handles)
            handle.setResource(nullptr);
        // Shaders still holding the room's textures let go of them first.
        for (vxgl::CShader* shader : m_shaders)
            shader->release();
        m_shaders.clear();
        for (vxgl::CResource* set : {m_diffuse, m_specular, m_white})
            set->release();
        m_lighting->release();
        MaterialFixture::TearDown();
    }
    // A texture set of one texture, as a loaded texture file leaves it.
    vxgl::CDX11TexContext* textureSet() {
        // The master is needed only to make the set and is released at once. The caller gets the
        // set with a single reference, which is what the exact counts of 1 and 2 in the tests rely
        // on.
        vxgl::CDX11TexContextMaster* master = m_textureDevice->createTexContextMaster(1, 0);
        vxgl::CDX11TexContext* set = m_textureDevice->createBoundTexContext(master, 1);
        master->release();
        return set;
    }
    // Shader-table rows: the shader, its kind and its name.
    void table(const std::vector<std::tuple<vxgl::CShader*, int32_t, const char*>>& rows) {
        // Replaces the whole table on each call, so a test can call it again with other rows. Row
        // i uses m_handles[i], so a second call also changes what the earlier handles name, and
        // more than six rows would run past the array.
        std::vector<ambrix::ShaderTableEntry>& entries = ambrix::shaderTableEntries();
        entries.clear();
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& [shader, kind, name] = rows[i];
            m_handles[i].setResource(shader);
            ambrix::ShaderTableEntry entry;
            entry.handle = &m_handles[i];
            entry.kind = kind;
            entry.name = name;
            entries.push_back(entry);
        }
    }
    Standard* standard(const std::vector<shaderfile::Accessory>& accessories = {}) {
        // The cast gives null when the shader made is of another class, so callers check the
        // result before using it.
        return dynamic_cast<Standard*>(make(accessories));
    }
    // The framework's effect shader, which carries "HdrRangeInv" (1 once prepared).
    vxgl::CShader* effectShader() {
        vxgl::CShaderFile* file =
            shadertest::loadShaderFile(shaderfile::writeShaderFile(accessorytest::materialDesc({})), &m_allocator);
        if (file == nullptr)
            return nullptr;
        vxgl::CShader* shader =
            vxgl::createShader<ambrix::AXEffectShader>(m_recorder, file, 0, nullptr, &m_allocator, false, m_manager);
        if (shader != nullptr)
            m_shaders.push_back(shader);
        return shader;
    }
    static void setHdrRangeInv(vxgl::CShader* shader, float value) {
        shader->setParameterByName("HdrRangeInv", int(vxgl::PARAM_TYPE_FLOAT), 1, &value);
    }
    // The order of the values matters: the diffuse set, the specular set, the white set, then the
    // lighting block.
    costume::RoomShaderTextures room() const { return {m_diffuse, m_specular, m_white, m_lighting}; }
    // Checks one shader against either state. Bound means the diffuse set's first entry as ambient
    // specular, the specular set in multi slot 0 with weight 1, and the lighting block; unbound
    // means null for each of these and weight 0. The white texture is not looked at here, the
    // tests follow it by its reference count.
    void expectRoomValues(Standard* shader, bool bound, const char* what) {
        EXPECT_EQ(shader->getAmbientSpecularBinding(), bound ? m_diffuse->getEntry(0) : nullptr) << what;
        EXPECT_EQ(shader->getMultiBinding(0), bound ? m_specular->getEntry(0) : nullptr) << what;
        EXPECT_EQ(shader->getMultiTexture(0), bound ? m_specular : nullptr) << what;
        EXPECT_EQ(shader->getMultiWeights()[0], bound ? 1.0f : 0.0f) << what;
        EXPECT_EQ(shader->getParameterBlock(), bound ? m_lighting : nullptr) << what;
    }

    testsupport::TestGraphicsDevice m_textureDevice;
    vxgl::CDX11TexContext* m_diffuse = nullptr;
    vxgl::CDX11TexContext* m_specular = nullptr;
    vxgl::CDX11TexContext* m_white = nullptr;
    vxgl::CPhysicallyBasedShaderParameter* m_lighting = nullptr;
    // One handle for each table row. The first test fills all six, so a longer table needs more
    // handles here.
    ambrix::AXResourceHandle m_handles[6] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}};
};

TEST_F(CostumeRoomShadersTest, TheRoomsTexturesGoOnEveryPhysicallyBasedShaderAndComeOffAgain) {
    Standard* model = standard();
    Standard* patterned = standard({accessorytest::block("PatternMap", {{"MapType", 1}})});
    Standard* deferred = standard();
    Standard* otherKind = standard();
    // No table row names this one, so it can get its textures only through the well-known slot it
    // is put in below.
    Standard* ownDeferred = standard();  // a deferred pass shader outside the table's rows
    vxgl::CShader* effect = make(accessorytest::materialDesc({}));
    for (vxgl::CShader* shader : std::vector<vxgl::CShader*>{model, patterned, deferred, otherKind, ownDeferred, effect})
        ASSERT_NE(shader, nullptr);
    // A row whose shader is not loaded comes first; kind 1 is not a physically based row.
    table({{nullptr, 8, "EMPTY"}, {model, 8, "PBB"}, {patterned, 8, "PBB-Ptn"}, {deferred, 14, "DS-Cll"},
           {otherKind, 1, "OTHER"}, {effect, 1, "G1E"}});
    ambrix::setWellKnownShader(ambrix::kShaderDsCll, deferred);
    ambrix::setWellKnownShader(ambrix::kShaderWid, ownDeferred);
    // Taken once the shaders exist and before anything is bound, so later differences come from
    // the room's calls alone.
    const int32_t whiteBefore = m_white->getRefCount();

    ambrix::AXFieldPatternMap projector;
    // The expected counts below rise by one for the pattern shader only, so they also show that
    // the projector adds no reference of its own.
    projector.setSource(nullptr, m_white);
    // The three are model, patterned and deferred. The empty row is passed over, ownDeferred is
    // dressed without being counted, and deferred counts once although it stands both in the table
    // and in a well-known slot.
    EXPECT_EQ(costume::bindRoomShaders(room(), &projector), 3);
    expectRoomValues(model, true, "model");
    expectRoomValues(patterned, true, "patterned");
    expectRoomValues(deferred, true, "deferred");
    expectRoomValues(ownDeferred, true, "one of the six");
    // This shader is of the same class as model, but its row has kind 1: the row's kind decides,
    // not the class.
    expectRoomValues(otherKind, false, "another kind");
    EXPECT_EQ(projector.getShaders(), (std::vector<vxgl::CShader*>{patterned})) << "only the pattern sampler";
    EXPECT_EQ(m_white->getRefCount(), whiteBefore + 1) << "the pattern sampler holds the white texture";

    costume::clearRoomShaders();
    for (Standard* shader : {model, patterned, deferred, ownDeferred})
        expectRoomValues(shader, false, "cleared");
    EXPECT_EQ(m_white->getRefCount(), whiteBefore);
    EXPECT_EQ(m_lighting->getRefCount(), 1) << "no shader keeps the lighting block";
    // The one reference left is the fixture's own.
    EXPECT_EQ(m_specular->getRefCount(), 1);

    // Without a specular texture the environment map goes with weight 0; without a projector the
    // pattern shaders still get the white texture.
    costume::RoomShaderTextures partial = room();
    // Everything was cleared just before, so the values read after this second bind cannot be left
    // over from the first.
    partial.specular = nullptr;
    EXPECT_EQ(costume::bindRoomShaders(partial, nullptr), 3);
    EXPECT_EQ(model->getMultiWeights()[0], 0.0f);
    EXPECT_EQ(model->getMultiTexture(0), nullptr);
    EXPECT_EQ(model->getAmbientSpecularBinding(), m_diffuse->getEntry(0));
    // The null projector affects only the list of pattern shaders; the pattern sampler still takes
    // its one reference to the white texture.
    EXPECT_EQ(m_white->getRefCount(), whiteBefore + 1);
    costume::clearRoomShaders();
}

TEST_F(CostumeRoomShadersTest, TheEffectShaderTakesItsHdrRangeWhenItHasOne) {
    vxgl::CShader* effect = effectShader();
    vxgl::CShader* bare = make(accessorytest::materialDesc({}));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(bare, nullptr);
    // Starts away from 1, so that a write of 1.0 can be told from no write at all.
    setHdrRangeInv(effect, 0.5f);
    EXPECT_FALSE(costume::setEffectShaderHdrRangeInv(1.0f)) << "no table";
    table({{bare, 1, "G1E"}});
    EXPECT_FALSE(costume::setEffectShaderHdrRangeInv(1.0f)) << "no such value";
    // One name is shorter than G1E and the other longer, so a match on a prefix in either
    // direction would wrongly find a shader here.
    table({{effect, 1, "G1"}, {bare, 1, "G1EX"}});
    EXPECT_FALSE(costume::setEffectShaderHdrRangeInv(1.0f)) << "the name must match whole";
    // The three refused calls must also have left the value alone.
    EXPECT_EQ(floats(effect, "HdrRangeInv", 1)[0], 0.5f);
    // The shader without the value now stands first under a similar name, so the lookup has to go
    // past it to reach the right row.
    table({{bare, 1, "G1"}, {effect, 1, "G1E"}});
    EXPECT_TRUE(costume::setEffectShaderHdrRangeInv(1.0f));
    EXPECT_EQ(floats(effect, "HdrRangeInv", 1)[0], 1.0f);
}

TEST_F(CostumeRoomShadersTest, TheLightPropagationVolumeIsSwitchedOffAndLetGo) {
    // Runs before this test has set a parameter, so the call has to cope with having none.
    costume::clearLightPropagationVolume();  // nothing to switch off yet
    vxgl::CLPVParameter* parameter = vxgl::CLPVParameter::create(&m_allocator);
    ASSERT_NE(parameter, nullptr);
    vxgl::setLPVParameter(parameter);
    vxgl::CDX11TexContext* volume = textureSet();
    parameter->setComputeMode(1);
    parameter->setVolumeTexture(volume, volume->getEntry(0));
    // One reference is the test's and one the parameter's; the second must be gone after the
    // clear, giving 1.
    ASSERT_EQ(volume->getRefCount(), 2);
    ASSERT_NE(parameter->getTextureBinding(), nullptr);

    costume::clearLightPropagationVolume();
    EXPECT_FALSE(parameter->isComputeMode());
    EXPECT_EQ(volume->getRefCount(), 1) << "the volume is let go";
    EXPECT_EQ(parameter->getTextureBinding(), nullptr) << "no binding left naming it";
    volume->release();
    // The global pointer is cleared before the release, so it never names a parameter that is
    // already gone.
    vxgl::setLPVParameter(nullptr);
    parameter->release();
}

namespace {

// Stands in for the character factory. It uses only the two ids and ignores the other four
// arguments, the scene among them, and hands back a new object that the caller must own.
Chara* makeStandIn(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) { return new Chara(charaId, baseId); }

// What the shaders held when the field's restore step ran.
struct RestoreSeen {
    // The restorer is installed as a plain function pointer and cannot carry an object, so what it
    // sees is kept in statics. They last from test to test: the fixture's SetUp zeroes the calls
    // and its TearDown clears the shader.
    static inline Standard* shader = nullptr;
    static inline int32_t calls = 0;
    static inline bool textureStillOn = false;
    static void restore() {
        ++calls;
        // False also results when no shader was set, so the flag means something only together
        // with a shader and a call count above zero.
        textureStillOn = shader != nullptr && shader->getAmbientSpecularBinding() != nullptr;
    }
};

} // namespace

// The preview's set-up with the dressing room's three textures in the resource cache (the room's
// container itself is absent), over a shader table with one physically based shader and the
// effect shader, and with a light-propagation volume in use.
class CostumeRoomSetUpTest : public CostumeRoomShadersTest {
protected:
    void SetUp() override {
        CostumeRoomShadersTest::SetUp();
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        // The cache keys textures by their file names; it releases them when the loader stops.
        for (const char* name : {"CharaTest_ad.g1t", "CharaTest_as.g1t", "sys_white.g1t"})
            ASSERT_NE(ambrix::registerResource(name, textureSet(), 0), nullptr) << name;
        m_volume = textureSet();
        m_parameter = vxgl::CLPVParameter::create(&m_allocator);
        ASSERT_NE(m_parameter, nullptr);
        vxgl::setLPVParameter(m_parameter);
        // The volume starts switched on and bound, so the test can see the set-up switch it off.
        m_parameter->setComputeMode(1);
        m_parameter->setVolumeTexture(m_volume, m_volume->getEntry(0));
        setCharaCreateFunction(&makeStandIn);
        RestoreSeen::calls = 0;
        CostumePreview::setFieldSceneRestorer(&RestoreSeen::restore);
    }
    void TearDown() override {
        // Taken out first, so that nothing later in the teardown can reach the static restore
        // step.
        CostumePreview::setFieldSceneRestorer(nullptr);
        RestoreSeen::shader = nullptr;
        finalCharaRegistry();
        CharaDataTable::destroy();
        setCharaCreateFunction(nullptr);
        vxgl::setLPVParameter(nullptr);
        m_parameter->release();
        m_volume->release();
        // The base teardown releases the shaders, which may still hold the cached textures, so the
        // resource loader is stopped only after it.
        CostumeRoomShadersTest::TearDown();
        ambrix::terminateResourceLoader();
    }

    // A member and not a local of SetUp, so the heaps exist before SetUp starts the resource
    // loader and last until after TearDown has stopped it.
    testsupport::SmallFrameworkHeaps m_heaps;
    vxgl::CDX11TexContext* m_volume = nullptr;
    vxgl::CLPVParameter* m_parameter = nullptr;
};

TEST_F(CostumeRoomSetUpTest, TheSetUpDressesTheShadersAndTheEndUndressesThemBeforeTheFieldsRestore) {
    // With its pattern map this one shader covers both cases: it takes the room's textures and it
    // belongs in the projector's list.
    Standard* model = standard({accessorytest::block("PatternMap", {{"MapType", 1}})});
    vxgl::CShader* effect = effectShader();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(effect, nullptr);
    setHdrRangeInv(effect, 0.5f);  // as the field's scene dims it
    table({{model, 8, "PBB"}, {effect, 1, "G1E"}});
    RestoreSeen::shader = model;

    // Held by pointer so that the test can destroy the preview at a chosen point and look at the
    // shaders afterwards.
    auto preview = std::make_unique<CostumePreview>();
    preview->setUp(nullptr);
    ASSERT_NE(preview->getStandModel(), nullptr) << "the set-up ran to its end";
    EXPECT_NE(preview->getVoiceTrigger(), nullptr);
    // Asserted, because the later check that the texture came off proves nothing unless it was on
    // here.
    ASSERT_NE(model->getAmbientSpecularBinding(), nullptr);
    EXPECT_NE(model->getMultiBinding(0), nullptr);
    EXPECT_EQ(model->getMultiWeights()[0], 1.0f);
    // The block comes from the preview's own render manager, not from the fixture's m_lighting.
    EXPECT_EQ(model->getParameterBlock(), preview->getRenderManager()->getLightingBlock());
    EXPECT_EQ(preview->getPatternProjector().getShaders(), (std::vector<vxgl::CShader*>{model}));
    EXPECT_EQ(floats(effect, "HdrRangeInv", 1)[0], 1.0f);
    EXPECT_FALSE(m_parameter->isComputeMode());
    EXPECT_EQ(m_parameter->getTextureBinding(), nullptr);
    EXPECT_EQ(m_volume->getRefCount(), 1);

    // Destroying the preview is what undresses the shaders and runs the field's restore step.
    preview.reset();
    // Checked first: without a call the flag below would be false merely by default.
    EXPECT_EQ(RestoreSeen::calls, 1);
    EXPECT_FALSE(RestoreSeen::textureStillOn) << "the room's textures came off before the field's restore";
    EXPECT_EQ(model->getAmbientSpecularBinding(), nullptr);
    EXPECT_EQ(model->getMultiTexture(0), nullptr);
}

} // namespace costume_room_test
