// The effect shader base over a real shader file and recording context: the scene light table
// begin installs, the depth texture binding, the slot layout switch, what end records and
// restores, and pass selection through the keep and direct masks.
#include "../dx11/RecorderTestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectShaderBase.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/StageProgramBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using Names = std::vector<std::string>;

// An effect shader over a loaded file, counting its slot layout rebuilds.
class EffectFileShader : private shadertest::FileShaderStorage, public vxgl::CVXGLEffectShaderBase {
public:
    // Builds the storage the base's setup takes as bare pointers. The arrays live in this object
    // because they are handed over by address. Each of the six stages gets one null binding
    // pointer per program plus one extra, so a stage without programs still hands over a real
    // array. A null file counts as zero programs and is passed on to setup as it is.
    bool setUp(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::IMemoryAllocator* allocator,
               vxgl::CShaderFile* file, vxgl::CShaderStateManager* manager) {
        vxgl::CStageProgramBinding** arrays[6] = {};
        for (int s = 0; s < 6; ++s) {
            m_bindingStore[s].assign((file != nullptr ? file->getProgramCount(s) : 0) + 1, nullptr);
            arrays[s] = m_bindingStore[s].data();
        }
        // Holds twice the file's parameter set size plus 16 spare elements, all zero. With no file
        // only the 16 are left, so data() still points at real memory.
        m_sets.assign(2 * (file != nullptr ? file->getParameterSetSize() : 0) + 16, 0);
        m_ownMemory.assign(1, Chunk{});
        return setup(context, allocator, file, m_ownMemory.data(), nullptr, 0, nullptr, arrays, m_sets.data(),
                     manager);
    }
    // Compares raw bytes, so both pointers must cover a whole parameter set of the file that was
    // set up. Two floats that are equal as numbers but differ in their bits, such as 0 and -0,
    // count as different here.
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override {
        return std::memcmp(a, b, getShaderFile()->getParameterSetSize()) == 0;
    }
    // Public so that a test can read it; it goes up by one for each call the base makes to
    // rebuildSlotLayout.
    int rebuilds = 0;

protected:
    void rebuildSlotLayout() override { ++rebuilds; }
};

// Two passes over one vertex program and two pixel programs.
shaderfile::ShaderFileDesc effectDesc() {
    shaderfile::ShaderFileDesc desc;
    desc.name = "effect";
    desc.passCount = 2;
    desc.states[0].push_back(shaderfile::wordRecord({0, 1, 0, 0, 0, 0, 0, 1}));
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    // Adds the same pair of rows four times, eight rows in all. Within a pair the first column
    // stays 0, the one vertex program, while the second goes from 0 to 1, so the two passes differ
    // only in their pixel program. The pass tests rely on this: going from pass 0 to pass 1 has
    // only a pixel change to record. The -1 entries stand for stages that have no program in this
    // file.
    for (int s = 0; s < 4; ++s) {
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        desc.techniques.push_back({0, 1, -1, -1, -1, -1, 0});
    }
    return desc;
}

// Holds a live shader with everything it needs. SetUp builds in order of dependence: recorder,
// state manager on that recorder, graphics device, shader file, shader, then renderer. Each step
// is an ASSERT, so a failure ends SetUp there and leaves the later members null.
class EffectShaderBaseTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        m_graphics = std::make_unique<shadertest::ScopedGraphicsDevice>(&m_allocator);
        ASSERT_NE(m_graphics->get(), nullptr);
        vxgl::CShaderFile* file =
            shadertest::loadShaderFile(shaderfile::writeShaderFile(effectDesc()), &m_allocator);
        ASSERT_NE(file, nullptr);
        m_shader = std::make_unique<EffectFileShader>();
        ASSERT_TRUE(m_shader->setUp(m_recorder, &m_allocator, file, m_manager));
        // Drops the hold this function got from loading, once the shader has been set up with the
        // file. From here on the tests reach the file only through the shader.
        file->release();
        m_renderer = std::make_unique<vxgl::CEffectRenderer>();
        ASSERT_TRUE(m_renderer->createResources(m_recorder));
    }
    // Takes things down against the order of SetUp, so the shader goes while the device and the
    // manager it was given still exist. GoogleTest runs TearDown even after a fatal failure in
    // SetUp, hence the null check on the manager; resetting an empty unique_ptr does nothing.
    void TearDown() override {
        m_renderer.reset();
        m_shader.reset();
        m_graphics.reset();
        if (m_manager != nullptr)
            m_manager->release();
        RecorderFixture::TearDown();
    }
    // Starts drawing with the fixture's camera and parameter block, so a test changes m_parameters
    // before calling it. Null lights ask the shader to inherit whatever table the manager has
    // installed. Each successful call in these tests that looks at restored state is paired with
    // an end.
    bool begin(const vxgl::S_EFFECT_LIGHT_SET* lights, void* user = nullptr) {
        return m_shader->begin(m_renderer.get(), &m_camera, &m_parameters, lights, user, 0);
    }

    vxgl::CShaderStateManager* m_manager = nullptr;
    std::unique_ptr<shadertest::ScopedGraphicsDevice> m_graphics;
    std::unique_ptr<EffectFileShader> m_shader;
    std::unique_ptr<vxgl::CEffectRenderer> m_renderer;
    vxgl::S_CAMERA m_camera{};
    vxgl::S_FOG_RECORD m_parameters{};
};

TEST_F(EffectShaderBaseTest, BeginWithNothingToInheritLightsWithWhiteAmbientOnly) {
    m_parameters.start = 12.5f;
    ASSERT_TRUE(begin(nullptr));
    const vxgl::S_SHADER_STATE_TABLE& table = m_shader->getSceneTable();
    EXPECT_EQ(m_manager->getStateTable(), &table) << "the own table is installed while drawing";
    EXPECT_NE(m_shader->getEffectFlags() & vxgl::CVXGLEffectShaderBase::FLAG_DEFAULT_LIGHTS, 0u);
    EXPECT_EQ(table.ambient, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    // One sum covers the four light kinds, since none of the counts is expected to be anything but
    // zero.
    EXPECT_EQ(table.lightCounts[0] + table.lightCounts[1] + table.lightCounts[2] + table.lightCounts[3], 0);
    EXPECT_EQ(table.fog.start, 12.5f) << "the parameter block is copied";
    EXPECT_EQ(table.camera, &m_shader->getCameraCopy());
    EXPECT_EQ(m_shader->getRendererContext(), m_recorder);
    m_shader->end(m_renderer.get());
    EXPECT_EQ(m_manager->getInstalledStateTable(), nullptr) << "nothing was installed before";

    // A table installed by the scene is inherited and comes back at the end.
    vxgl::S_SHADER_STATE_TABLE scene{};
    scene.lightCounts[1] = 2;
    scene.ambient.set(0.25f, 0.25f, 0.25f, 1.0f);
    // From here the manager has a table before begin runs. With null lights the shader must copy
    // its two lights and its grey ambient into the own table, and not fall back to the white
    // default checked above.
    m_manager->setStateTable(&scene);
    ASSERT_TRUE(begin(nullptr));
    EXPECT_EQ(m_shader->getSceneTable().lightCounts[1], 2);
    EXPECT_EQ(m_shader->getSceneTable().ambient, scene.ambient);
    m_shader->end(m_renderer.get());
    EXPECT_EQ(m_manager->getStateTable(), &scene);
    // The scene table is a local, while the manager lives until TearDown. Taking the pointer out
    // here keeps the manager from holding an address on a stack frame that is gone.
    m_manager->setStateTable(nullptr);
}

TEST_F(EffectShaderBaseTest, ATableInstalledWithOcclusionIsInheritedAndRestoredInThatForm) {
    const float occlusion[2] = {0.5f, 0.75f};
    vxgl::S_SHADER_STATE_TABLE scene{};
    scene.lightCounts[0] = 1;
    scene.occlusion[0] = occlusion;

    m_manager->setStateTableWithOcclusion(&scene);
    ASSERT_TRUE(begin(nullptr));
    const vxgl::S_SHADER_STATE_TABLE& own = m_shader->getSceneTable();
    EXPECT_EQ(m_manager->getOcclusionSource(), &own) << "the inherited lights keep their occlusion";
    // Compares addresses, not values: the own table points at the scene's occlusion floats and
    // does not copy them, so the array must outlive the drawing.
    EXPECT_EQ(own.occlusion[0], occlusion);
    m_shader->end(m_renderer.get());
    EXPECT_EQ(m_manager->getStateTable(), &scene);
    EXPECT_EQ(m_manager->getOcclusionSource(), &scene) << "the scene's occlusion comes back with its table";

    // Installed without occlusion, the table's occlusion pointers are not the scene's to hand on.
    m_manager->setStateTable(&scene);
    // The scene table still has its occlusion pointer set, since only the way it was installed has
    // changed. The light count is inherited as before, but the own table must hold null in place
    // of that pointer.
    ASSERT_TRUE(begin(nullptr));
    EXPECT_EQ(m_manager->getOcclusionSource(), nullptr);
    EXPECT_EQ(m_shader->getSceneTable().occlusion[0], nullptr);
    EXPECT_EQ(m_shader->getSceneTable().lightCounts[0], 1);
    m_shader->end(m_renderer.get());
    EXPECT_EQ(m_manager->getStateTable(), &scene);
    EXPECT_EQ(m_manager->getOcclusionSource(), nullptr);
    m_manager->setStateTable(nullptr);
}

TEST_F(EffectShaderBaseTest, BeginHandsTheShaderOneWorldMatrixAndTheOneEntryTextureList) {
    ASSERT_TRUE(begin(nullptr));
    // Reads twelve floats, which are the first three rows of an identity matrix. The fourth row, 0
    // 0 0 1, is not part of what is compared.
    const float* world = m_manager->getMatrixRegisters(0);
    EXPECT_EQ(std::vector<float>(world, world + 12),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    const vxgl::S_MATERIAL_TEXTURE_LIST& list = m_shader->getTextureList();
    EXPECT_EQ(list.totalCount, 1);
    EXPECT_EQ(list.primaryCount, 1);
    EXPECT_EQ(list.specialIndex, -1);
    const vxgl::S_MATERIAL_TEXTURE_LIST_ENTRY& entry = list.entries[0];
    // Gathers the six fields into one vector so that a mismatch prints the whole entry at once.
    EXPECT_EQ((std::vector<int>{entry.textureIndex, entry.coordinateSet, entry.firstCode, entry.secondCode,
                                entry.firstBlend, entry.secondBlend}),
              (std::vector<int>{0, 0, 1, 1, 4, 4}));
    m_shader->end(m_renderer.get());
}

TEST_F(EffectShaderBaseTest, LightSetsAreReadOnlyAsFarAsTheirContentWordGoes) {
    // Two directional and one point record, the ambient record, then the extension blocks.
    alignas(16) uint8_t records[2 * 32 + 64 + 16 + 2 * 36 + 68] = {};
    // The record bytes are laid out by hand: two directional records of 32 bytes at 0, one point
    // record of 64 at 64, the ambient colour at 128, and the extension blocks at 144 and 216. The
    // second block starts at 216 because the first takes 2 * 36 = 72 bytes.
    const float ambient[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    std::memcpy(records + 128, ambient, sizeof ambient);
    vxgl::S_EFFECT_LIGHT_SET set;
    set.records = records;
    // Says what the memory holds: two directional records in the low four bits, one point record
    // in the next four, and no spot records, plus the ambient and extension bits.
    set.content = 2 | 1 << 4 | vxgl::kLightSetAmbient | vxgl::kLightSetExtensions;
    set.counts = 7 | 1 << 4 | 3 << 8 | vxgl::kLightSetAmbient; // more than the array holds
    int user = 0;
    ASSERT_TRUE(begin(&set, &user));
    const vxgl::S_SHADER_STATE_TABLE& table = m_shader->getSceneTable();
    // The count word asks for 7, 1 and 3 lights and the content word offers 2, 1 and 0. The table
    // takes the smaller of each pair, which gives 2, 1 and 0, so no pointer or count reaches past
    // the array.
    EXPECT_EQ(table.lightCounts[0], 2);
    EXPECT_EQ(table.lightCounts[1], 1);
    EXPECT_EQ(table.lightCounts[2], 0) << "no spot records to read";
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(table.directionalLights), records);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(table.pointLights), records + 64);
    EXPECT_EQ(table.spotLights, nullptr);
    EXPECT_EQ(table.ambient, Vector4(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(m_shader->getExtensionBlock(0), records + 144);
    EXPECT_EQ(m_shader->getExtensionBlock(1), records + 144 + 72);
    EXPECT_EQ(m_shader->getExtensionBlock(2), nullptr);
    EXPECT_EQ(m_shader->getUser(), &user);
    EXPECT_EQ(m_shader->getEffectFlags() & vxgl::CVXGLEffectShaderBase::FLAG_DEFAULT_LIGHTS, 0u);
    m_shader->end(m_renderer.get());

    // Without the count word's ambient bit the ambient colour is zero.
    set.counts &= ~vxgl::kLightSetAmbient;
    // The content word still lists the ambient record and its bytes are unchanged, so the count
    // word alone turns it off. The result is zero, unlike the white used when there is no light
    // set and nothing to inherit.
    ASSERT_TRUE(begin(&set));
    EXPECT_EQ(m_shader->getSceneTable().ambient, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    m_shader->end(m_renderer.get());
}

TEST_F(EffectShaderBaseTest, DepthTextureBindingKeepsItsReferenceAndViewport) {
    // With no texture the size is 1 by 1 and not 0 by 0, and the origin is 0.
    m_shader->setDepthTexture(nullptr, 3, nullptr, false, true);
    EXPECT_EQ(m_shader->getDepthSize()[0], 1);
    EXPECT_EQ(m_shader->getDepthSize()[1], 1);
    EXPECT_EQ(m_shader->getDepthOrigin()[0], 0);
    // The mask 6 covers the two bits that follow the last two arguments: false and true give 4
    // here, while true and false give 2 further down.
    EXPECT_EQ(m_shader->getEffectFlags() & 6u, 4u);

    vxgl::CDX11Texture* texture = m_graphics->get()->createTexture(32, 16, 1, 1, 0);
    ASSERT_NE(texture, nullptr);
    m_shader->setDepthTexture(texture, 5, nullptr, true, false);
    // One reference belongs to this test from createTexture and one to the shader. The release
    // below gives up the first, which leaves the shader as the only holder.
    EXPECT_EQ(texture->getRefCount(), 2);
    EXPECT_EQ(m_shader->getDepthSize()[0], 32);
    EXPECT_EQ(m_shader->getDepthSize()[1], 16);
    EXPECT_EQ(m_shader->getDepthKind(), 5);
    EXPECT_EQ(m_shader->getEffectFlags() & 6u, 2u);
    texture->release();
    // Binding the only holder again must not free it on the way.
    const int32_t rect[4] = {4, 2, 20, 10};
    m_shader->setDepthTexture(texture, 5, rect, false, true);
    ASSERT_EQ(texture->getRefCount(), 1);
    EXPECT_EQ(texture->getWidth(), 32);
    // The rectangle reads as left, top, right, bottom. 4, 2, 20, 10 gives the origin (4, 2) and
    // the size 20 - 4 = 16 by 10 - 2 = 8, in place of the full 32 by 16 used when no rectangle is
    // passed.
    EXPECT_EQ(m_shader->getDepthOrigin()[0], 4);
    EXPECT_EQ(m_shader->getDepthOrigin()[1], 2);
    EXPECT_EQ(m_shader->getDepthSize()[0], 16);
    EXPECT_EQ(m_shader->getDepthSize()[1], 8);
    m_shader->setDepthTexture(nullptr, 3, nullptr, false, true); // releases it
}

TEST_F(EffectShaderBaseTest, SlotLayoutIsRebuiltOncePerSwitchOn) {
    using Base = vxgl::CVXGLEffectShaderBase;
    m_shader->setSlotLayoutEnabled(true);
    // Enabling what is already enabled must not rebuild, so the counter stays at 1.
    m_shader->setSlotLayoutEnabled(true);
    EXPECT_EQ(m_shader->rebuilds, 1);
    EXPECT_NE(m_shader->getEffectFlags() & Base::FLAG_SLOT_LAYOUT, 0u);
    EXPECT_TRUE(m_shader->prepareTextureSlots());
    EXPECT_EQ(m_shader->rebuilds, 2) << "slot preparation rebuilds while the layout is on";

    // Sets one low and one high pass number in two different keep masks. Switching the layout off
    // must clear both, so no kept pass survives from a layout that is no longer in use.
    Base::setPassBit(m_shader->passMask(Base::MASK_VERTEX_KEEP), 3, true);
    Base::setPassBit(m_shader->passMask(Base::MASK_PIXEL_KEEP), 127, true);
    m_shader->setSlotLayoutEnabled(false);
    EXPECT_FALSE(Base::testPassBit(m_shader->passMask(Base::MASK_VERTEX_KEEP), 3));
    EXPECT_FALSE(Base::testPassBit(m_shader->passMask(Base::MASK_PIXEL_KEEP), 127));
    // Preparation still succeeds with the layout off; it just has nothing to rebuild, and the
    // counter stays at 2.
    EXPECT_TRUE(m_shader->prepareTextureSlots());
    EXPECT_EQ(m_shader->rebuilds, 2);
}

TEST_F(EffectShaderBaseTest, EndEmptiesVertexStreamOneAndTheStageBindings) {
    bindDrawables();
    platform::gpu::BufferDesc desc;
    desc.ByteWidth = 64 * 4;
    desc.BindFlags = platform::gpu::kBindVertexBuffer;
    platform::gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
    auto* stream = keep(new vxgl::CDX11VertexStream(buffer));
    stream->addRef();
    buffer->Release();
    m_recorder->setVertexStream(1, stream, 64, 0);

    ASSERT_TRUE(begin(nullptr));
    ASSERT_TRUE(m_shader->setPass(0));
    EXPECT_NE(m_manager->getStageProgram(vxgl::SHADER_STAGE_VERTEX), nullptr);
    // Marks the place in the command words after begin and setPass, so the words read back are
    // those of end alone.
    const uint32_t* from = m_recorder->getCursor();
    m_shader->end(m_renderer.get());
    const std::vector<uint32_t> words = wordsSince(from);
    // Finds the word 0x10028 and wants the three words behind it to be zero. The distance to the
    // end is asserted first, because at + 4 would otherwise run past the vector.
    const auto at = std::find(words.begin(), words.end(), 0x10028u);
    ASSERT_NE(at, words.end());
    ASSERT_GE(words.end() - at, 4);
    EXPECT_EQ(std::vector<uint32_t>(at + 1, at + 4), (std::vector<uint32_t>{0, 0, 0}));
    // Looks at all six stages, the ones this file has no program for included.
    for (int stage = 0; stage < 6; ++stage)
        EXPECT_EQ(m_manager->getStageProgram(stage), nullptr) << stage;

    // The second round sets no stream and no pass. Stream 1 was emptied by the first end, so this
    // time the word must not be recorded at all.
    from = m_recorder->getCursor();
    ASSERT_TRUE(begin(nullptr));
    m_shader->end(m_renderer.get());
    const std::vector<uint32_t> again = wordsSince(from);
    EXPECT_EQ(std::count(again.begin(), again.end(), 0x10028u), 0) << "an empty stream 1 is not emptied again";
}

TEST_F(EffectShaderBaseTest, PassesBindThroughTheManagerUnlessTheirBitIsDirect) {
    using Base = vxgl::CVXGLEffectShaderBase;
    ASSERT_TRUE(begin(nullptr));
    // The file has two passes, so 0 and 1 are valid and 2 is the first number to be refused.
    EXPECT_FALSE(m_shader->setPass(2)) << "past the pass count";
    ASSERT_TRUE(m_shader->setPass(0));
    vxgl::CStageProgramBinding* pixel0 = m_manager->getStageProgram(vxgl::SHADER_STAGE_PIXEL);
    ASSERT_NE(pixel0, nullptr);

    // Direct: recorded on the context, the manager keeps what it had and binds rows again later.
    Base::setPassBit(m_shader->passMask(Base::MASK_PIXEL_DIRECT), 1, true);
    // Taken just before the switch to pass 1. Both passes share the vertex program, so the pixel
    // shader is the one command expected.
    const uint32_t* from = m_recorder->getCursor();
    ASSERT_TRUE(m_shader->setPass(1));
    EXPECT_EQ(shadertest::commandNames(wordsSince(from)), Names{"PIXEL_SHADER"});
    EXPECT_EQ(m_manager->getStageProgram(vxgl::SHADER_STAGE_PIXEL), pixel0);
    EXPECT_TRUE(m_manager->getStageChanged(vxgl::SHADER_STAGE_PIXEL));
    EXPECT_EQ(m_shader->getCurrentPass(), 1);

    // Through the manager, a pass not kept forgets every direct pass; a kept one leaves them.
    Base::setPassBit(m_shader->passMask(Base::MASK_PIXEL_KEEP), 0, true);
    // Pass 0 goes through the manager with its keep bit set, so the direct bit of pass 1 must live
    // through it. Repeating the same call with the keep bit clear wipes that bit.
    ASSERT_TRUE(m_shader->setPass(0));
    EXPECT_TRUE(Base::testPassBit(m_shader->passMask(Base::MASK_PIXEL_DIRECT), 1));
    Base::setPassBit(m_shader->passMask(Base::MASK_PIXEL_KEEP), 0, false);
    ASSERT_TRUE(m_shader->setPass(0));
    EXPECT_FALSE(Base::testPassBit(m_shader->passMask(Base::MASK_PIXEL_DIRECT), 1));
    // Pass 1 has lost its direct bit and now binds through the manager, which is why the manager's
    // pixel program changes here and did not when the same pass was direct.
    ASSERT_TRUE(m_shader->setPass(1));
    EXPECT_NE(m_manager->getStageProgram(vxgl::SHADER_STAGE_PIXEL), pixel0);

    // begin clears the direct masks.
    Base::setPassBit(m_shader->passMask(Base::MASK_VERTEX_DIRECT), 0, true);
    m_shader->end(m_renderer.get());
    ASSERT_TRUE(begin(nullptr));
    EXPECT_FALSE(Base::testPassBit(m_shader->passMask(Base::MASK_VERTEX_DIRECT), 0));
    m_shader->end(m_renderer.get());
}

} // namespace
