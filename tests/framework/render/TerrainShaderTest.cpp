// The framework terrain shader (plain or decorated, values, failures, slot pairing of the
// decorator) and the render manager's semi-transparent pass and lighting blocks, checked in call
// order against the graphics library's recording stand-ins.
#include "HeapTestSupport.h"

#include "RecordedCommands.h"
#include "ShaderFileWriter.h"
#include "TestTextures.h"
#include "ambrix/render/AXSceneCoordinator.h"
#include "ambrix/render/AXTerrainShader.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/PhysicallyBasedShaderParameter.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderDecorator.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/StandInLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace ambrix;
using Lines = std::vector<std::string>;

namespace {

using Decorated = vxgl::CShaderDecorator<AXTerrainShader>;

// An accessory that writes its operations to the stand-in log, so they interleave with the
// terrain shader's own; its creator reports the given size and may hand out a shared table.
class LoggedAccessory final : public vxgl::CShaderAccessory {
public:
    // The table is borrowed: this class neither adds nor drops a reference. Null means the
    // accessory has no table to share.
    explicit LoggedAccessory(vxgl::CShaderParamBlock* shared) : m_shared(shared) {}
    // Logged so that a test can see the decorated shader end its accessories when it is released.
    ~LoggedAccessory() override { vxgl::standInLog().add("accessory.destroy"); }
    vxgl::CShaderParamBlock* getSharedParameterTable(vxgl::IMemoryAllocator*) override { return m_shared; }
    bool onAttach(vxgl::CShader*) override {
        vxgl::standInLog().add("accessory.attach");
        return true;
    }
    bool begin(vxgl::CShader*) override {
        vxgl::standInLog().add("accessory.begin");
        return true;
    }
    void end(vxgl::CShader*) override { vxgl::standInLog().add("accessory.end"); }
    void applyTextures(vxgl::CShader*) override { vxgl::standInLog().add("accessory.apply"); }
    void onTextureSlotsRegistered(vxgl::CShader*) override { vxgl::standInLog().add("accessory.registered"); }
    void setTexture(int32_t, const vxgl::S_TEXTURE_DATA*, vxgl::CResource*, vxgl::CShader*) override {
        vxgl::standInLog().add("accessory.setTexture");
    }

private:
    vxgl::CShaderParamBlock* m_shared;
};

// Creator that answers for one accessory name. The tests never pass it to the creation functions;
// it is found through the name given to its base class, so it has to exist while the shader is
// being built.
class LoggedCreator final : public vxgl::CShaderAccessoryCreator {
public:
    LoggedCreator(const char* name, uint32_t size, vxgl::CShaderParamBlock* shared = nullptr)
        : vxgl::CShaderAccessoryCreator(name), m_size(size), m_shared(shared) {}
    // The size decides whether the shader is decorated: 0 means no storage and leads to the plain
    // shader. Any other size must be large enough for a LoggedAccessory, since construct builds
    // one in that space.
    uint32_t getAccessorySize(const vxgl::S_SHADER_ACCESSORY_RECORD*) const override { return m_size; }
    vxgl::CShaderAccessory* construct(void* memory, const vxgl::S_SHADER_ACCESSORY_RECORD*,
                                      const vxgl::CShaderFile*) override {
        // Placement new builds the accessory in memory the caller supplies, so it must be ended by
        // a destructor call and not by delete.
        return new (memory) LoggedAccessory(m_shared);
    }

private:
    uint32_t m_size;
    vxgl::CShaderParamBlock* m_shared;
};

// A one-pass file with a vertex and a pixel program and the given accessory records.
std::vector<uint8_t> terrainFileBytes(std::vector<shaderfile::Accessory> accessories) {
    shaderfile::ShaderFileDesc desc;
    desc.name = "terrain";
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    // The single pass uses entry 0 of the vertex list and entry 0 of the pixel list; the other
    // five places hold -1 and name no program.
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    desc.parameterSetSize = 16;
    // The set's length has to match parameterSetSize. Filling it with ones lets a test tell a
    // copied set from zeroed memory.
    desc.parameterSets.push_back(std::vector<uint8_t>(16, 1));
    desc.accessories = std::move(accessories);
    return shaderfile::writeShaderFile(desc);
}

const vxgl::S_PARAM_ROW_DESC kTerrainTestSharedRows[] = {{"shared", 0x02, vxgl::PARAM_TYPE_FLOAT4, 0, 0}};
const vxgl::S_PARAM_SET_DESC kTerrainTestShared = {nullptr, 0, 1, kTerrainTestSharedRows};

// Fixture that supplies small heaps, a cleared log and one shared parameter table. Heap allocation
// counts and the table's reference count are how the tests notice leaks, so both have to return to
// their starting values.
class TerrainShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        // The log is global, so lines from an earlier test would otherwise turn up in this one's
        // comparisons.
        vxgl::standInLog().clear();
        // The table is built inside the fixture's own buffer and starts with one reference, the
        // fixture's. Shaders must give back only what they took: a count of 1 after a release
        // means the fixture's reference is intact.
        m_shared = vxgl::CShaderParamBlock::construct(m_sharedMemory, &kTerrainTestShared);
    }
    vxgl::IMemoryAllocator* heap() { return getHeapByKind(HEAP_KIND_VXGL_SYSTEM); }
    // Writes a file image and loads it on the system heap. The image is kept in m_bytes, and a
    // further call replaces it. The creation functions take over the returned file, as the heap
    // counts of 0 after release or failure show.
    vxgl::CShaderFile* file(std::vector<shaderfile::Accessory> accessories = {}) {
        m_bytes = terrainFileBytes(std::move(accessories));
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(m_bytes.data(), 0, m_bytes.size());
        return vxgl::CShaderFile::load(&stream, heap(), nullptr);
    }
    static Lines logged() { return vxgl::standInLog().lines(); }

    // Declared first and therefore destroyed last, after the other members.
    testsupport::SmallFrameworkHeaps m_heaps;
    std::vector<uint8_t> m_bytes;
    alignas(16) uint8_t m_sharedMemory[256] = {};
    vxgl::CShaderParamBlock* m_shared = nullptr;
};

} // namespace

TEST_F(TerrainShaderTest, WithoutAccessoryStorageThePlainShaderIsBuilt) {
    LoggedCreator noStorage("noStorage", 0);
    const uint32_t values[2] = {7, 8};
    // Neither record stops creation: the first has a creator that asks for no storage, the second
    // has no creator but carries 0. The same lack of a creator with 2 makes creation fail in
    // CreationFailures.
    vxgl::CResource* resource = createTerrainShaderFromFile(
        nullptr, file({{"noStorage", 2, {}}, {"unknown", 0, {}}}), values, 2, heap(), false, nullptr);
    ASSERT_NE(resource, nullptr);
    auto* shader = dynamic_cast<AXTerrainShader*>(resource);
    ASSERT_NE(shader, nullptr);
    // A decorated shader would pass the cast to AXTerrainShader as well, so the plain type needs
    // this second check.
    EXPECT_EQ(dynamic_cast<Decorated*>(resource), nullptr);
    EXPECT_TRUE(shader->getShaderFile()->hasPrograms()) << "flag clear: the programs are still to be made";
    EXPECT_EQ(shader->getValueCount(), 2u);
    EXPECT_EQ(shader->getValues()[1], 8u);
    EXPECT_STREQ(shader->getName(), "terrain");
    // Byte 15 is the last of the 16-byte set, so the whole set must have been copied for it to be
    // 1.
    EXPECT_EQ(shader->getWorkingParameterSet()[15], 1) << "parameter set 0 selected at set-up";
    ASSERT_EQ(shader->getExtraDeclaration(), &kTerrainShaderExtraParameters);
    EXPECT_EQ(kTerrainShaderExtraParameters.firstCount + kTerrainShaderExtraParameters.secondCount,
              kTerrainShaderExtraParameterCount);
    EXPECT_STREQ(kTerrainShaderExtraParameters.first[9].name, "mNormalL2V");
    EXPECT_EQ(kTerrainShaderExtraParameters.first[9].code, 0x30403u);
    EXPECT_EQ(shader->getTerrainShaderKind(), 0);
    EXPECT_EQ(shader->getTargetCount(), 1);
    EXPECT_EQ(shader->getTargetRole(1), 2);
    EXPECT_EQ(shader->getTargetRole(0), 1);
    EXPECT_EQ(resource->release(), 0u) << "the creator's reference is the only one";
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0) << "shader, file and state manager given back";
}

TEST_F(TerrainShaderTest, AccessoriesWithStorageDecorateTheShaderAndShareTheirTables) {
    LoggedCreator fog("fog", 40, m_shared);
    const uint32_t values[1] = {9};
    vxgl::CResource* resource = createTerrainShaderFromFile(nullptr, file({{"fog", 2, {}}}), values, 1, heap(), false, nullptr);
    auto* shader = dynamic_cast<Decorated*>(resource);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->getValueCount(), 1u);
    EXPECT_EQ(shader->getValues()[0], 9u);
    // The accessory's table takes stage 0 even though the caller passed a value of its own, which
    // is still reported as value 0.
    EXPECT_EQ(shader->getStageParameterTable(0), m_shared) << "the accessory's shared table";
    // One reference is the fixture's, the other is held by the shader for as long as it uses the
    // table.
    EXPECT_EQ(m_shared->referenceCount, 2u);
    // Shader and accessories share one block of memory. The offset is the rounded size of the
    // decorated type, so a bare sizeof would give the wrong address whenever rounding adds bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(shader->getAccessoryHead()),
              reinterpret_cast<uint8_t*>(shader) + vxgl::roundAccessorySize(sizeof(Decorated)))
        << "the first accessory right behind the shader";
    EXPECT_EQ(shader->getFlags() & vxgl::CShader::FLAG_DECORATOR_APPLY, 0u);
    // Building already attaches the accessory and then reports the texture slots, in that order.
    // Tests that look at later operations clear the log first.
    EXPECT_EQ(logged(), (Lines{"accessory.attach", "accessory.registered"}));
    vxgl::standInLog().clear();
    resource->release();
    EXPECT_EQ(logged(), (Lines{"accessory.destroy"}));
    EXPECT_EQ(m_shared->referenceCount, 1u);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0);
}

TEST_F(TerrainShaderTest, CreationFailures) {
    LoggedCreator fog("fog", 16, m_shared);
    const uint32_t values[4] = {1, 2, 3, 4};
    // The accessory's table and the caller's values count together: 1 + 4 = 5 is refused, while 1
    // + 1 in the test above is accepted.
    EXPECT_EQ(createTerrainShaderFromFile(nullptr, file({{"fog", 2, {}}}), values, 4, heap(), true, nullptr), nullptr)
        << "one accessory table and four of the caller's";
    EXPECT_EQ(createTerrainShaderFromFile(nullptr, file({{"missing", 2, {}}}), values, 0, heap(), true, nullptr), nullptr)
        << "a required accessory without a creator";
    // The loaded files were on this heap too, so a failed creation has to free the file it was
    // given as well as its own memory.
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), 0) << "nothing left behind";
    // The first failure involved the shared table, so a reference taken on the way must have been
    // returned.
    EXPECT_EQ(m_shared->referenceCount, 1u);
}

TEST_F(TerrainShaderTest, DecoratorRunsTheAccessoriesAroundEachOperation) {
    LoggedCreator fog("fog", 16);
    // The cast is unchecked and relies on the creator asking for 16 bytes, which makes the result
    // a decorated shader.
    auto* shader = static_cast<Decorated*>(
        createTerrainShaderFromFile(nullptr, file({{"fog", 0, {}}}), nullptr, 0, heap(), false, nullptr));
    ASSERT_NE(shader, nullptr);
    // Drops the attach and registered lines written while the shader was built.
    vxgl::standInLog().clear();
    shader->setTexture(1, nullptr, nullptr);
    vxgl::S_TEXTURE_REGISTER_MAP map{};
    shader->registerTextureSlots(map);
    shader->end();
    // The shader's own begin runs first, and its refusal ends the operation, so no accessory.begin
    // appears in the log.
    EXPECT_FALSE(shader->begin()) << "without a context pass 0's programs cannot be made";
    // This is the call behind accessory.attach in the expected lines: preparing the slots attaches
    // the accessories again.
    shader->prepareTextureSlots();
    EXPECT_NE(shader->findAccessory("fog"), nullptr);
    // A name that differs in one letter finds nothing, so lookup compares the name and does not
    // just return the first accessory.
    EXPECT_EQ(shader->findAccessory("fig"), nullptr);
    shader->apply();
    EXPECT_EQ(logged(), (Lines{"accessory.setTexture", "accessory.registered", "accessory.end", "accessory.attach",
                               "accessory.apply"}))
        << "a refused begin of the shader asks no accessory";
    shader->release();
}

TEST_F(TerrainShaderTest, CreationFromAStreamTakesProgramsFromTheSecondAllocatorOnlyWithTheFlag) {
    const std::vector<uint8_t> bytes = terrainFileBytes({});
    vxgl::CByteArrayInputStream stream;
    vxgl::IMemoryAllocator* second = getHeapByKind(HEAP_KIND_USER);
    // Counts are compared with this reading, so allocations already on the user heap do not
    // matter.
    const int32_t before = getHeapAllocationCount(HEAP_KIND_USER);
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CResource* a = createTerrainShader(nullptr, &stream, heap(), false, nullptr, second);
    ASSERT_NE(a, nullptr);
    // With the flag clear, the second allocator is passed but must stay unused.
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before);
    // The first load has read the stream, so the buffer is set again to start the second load from
    // the beginning.
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CResource* b = createTerrainShader(nullptr, &stream, heap(), true, nullptr, second);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before + 1) << "the program section, kept while programs are missing";
    const uint8_t garbage[200] = {};
    stream.setBuffer(garbage, 0, sizeof garbage);
    // Input of 200 zero bytes is no shader file and must give null instead of a shader.
    EXPECT_EQ(createTerrainShader(nullptr, &stream, heap(), true, nullptr, nullptr), nullptr);
    a->release();
    b->release();
    // Releasing the second shader has to return the program section to the allocator it came from.
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), before);
}

TEST_F(TerrainShaderTest, SemiTransparentPassRunsInOrder) {
    vxgl::CShaderStateManager* stateManager = vxgl::CShaderStateManager::create(nullptr, heap());
    ASSERT_NE(stateManager, nullptr);
    vxgl::CSceneContext* lights = vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(2, 8, 0, 1, true), heap());
    ASSERT_NE(lights, nullptr);
    vxgl::CCamera camera;
    camera.updateMatrices(true, true);
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    vxgl::CDX11SynergisticGraphicsContext& context = *device.get();
    // Event markers must be on, because the order checks below use BEGIN_EVENT and END_EVENT as
    // their fixed points.
    ASSERT_TRUE(device->setEventMarkersEnabled(true));
    vxgl::CScene scene;
    EnvData environment;
    // The first eleven values of each indirect block feed the physically based parameters.
    for (int i = 0; i < 11; ++i) {
        (&environment.indirectStage.idlScalerOfAmbientDiffuseMap)[i] = float(i);
        (&environment.indirectChara.idlScalerOfAmbientDiffuseMap)[i] = float(100 + i);
    }
    // The propagation parameter is a global, so the one found here is remembered and put back at
    // the end for later tests.
    vxgl::CLPVParameter* const installed = vxgl::getLPVParameter();
    vxgl::CLPVParameter* propagation = vxgl::CLPVParameter::create(heap());
    ASSERT_NE(propagation, nullptr);
    vxgl::setLPVParameter(propagation);
    RenderManager manager;
    // The manager works on plain pointers to the test's objects, so they have to outlive its use;
    // clearing cameraBlock later is enough to take the view away.
    manager.scene = &scene;
    manager.sceneContext = lights;
    manager.cameraBlock = &camera.getBlock();
    manager.environment = &environment;

    // Both states start away from the 2 and 3 the pass sets, so it has real changes to issue. They
    // are set before recording starts, which keeps them out of the command list.
    context.setCullMode(0);
    context.setDepthFunc(0);
    // Held in an optional so that recording can be restarted with emplace for the second pass.
    std::optional<testsupport::RecordedCommands> recorded(std::in_place, context);
    EXPECT_TRUE(manager.renderSemiTransZSort(context, 7)) << "the answer of ending the current shader";
    // The states before the pass's event, alpha testing inside it.
    const Lines commands = recorded->names();
    // Gives the position of a command's first occurrence, or the list's length when it is missing.
    // A missing BEGIN_EVENT therefore fails the comparison with ALPHA_TEST_ENABLE; a missing
    // END_EVENT would pass here and is caught by the count further down.
    const auto at = [&commands](const char* name) {
        return std::find(commands.begin(), commands.end(), name) - commands.begin();
    };
    EXPECT_LT(at("CULL_MODE"), at("BEGIN_EVENT"));
    EXPECT_LT(at("DEPTH_FUNC"), at("BEGIN_EVENT"));
    EXPECT_LT(at("BEGIN_EVENT"), at("ALPHA_TEST_ENABLE"));
    EXPECT_LT(at("ALPHA_TEST_ENABLE"), at("END_EVENT"));
    EXPECT_EQ(recorded->eventTexts(), Lines{"renderSemiTransZSort"});
    EXPECT_EQ(context.getRecordCache().cullMode, 2u);
    EXPECT_EQ(context.getRecordCache().depthFunc, 3u);
    EXPECT_FALSE(scene.isOpen()) << "the pass closes the scene it opened";
    // Back at the creator's single reference: whatever the pass took on the scene context it has
    // also dropped.
    EXPECT_EQ(lights->getRefCount(), 1);
    // The map record in the shared lighting block: scales, fades and both colours.
    const vxgl::CPhysicallyBasedShaderParameter* block = manager.getLightingBlock();
    ASSERT_NE(block, nullptr);
    // Each field was filled with its own index, so the numbers show where it went: 0 and 1 to the
    // ambient scales, 2 to 4 to the diffuse colour, 5 to 7 to the specular colour, 8 and 9 to the
    // occlusion ratios. The colours' fourth component is 1 and does not come from the record.
    EXPECT_EQ(block->getAmbientScaleX(), 0.0f);
    EXPECT_EQ(block->getAmbientScaleY(), 1.0f);
    EXPECT_EQ(block->getOcclusionRatio0(), 8.0f);
    EXPECT_EQ(block->getOcclusionRatio1(), 9.0f);
    EXPECT_EQ(block->getAmbientDiffuseScale(), Vector4(2.0f, 3.0f, 4.0f, 1.0f));
    EXPECT_EQ(block->getAmbientSpecularScale(), Vector4(5.0f, 6.0f, 7.0f, 1.0f));
    EXPECT_EQ(propagation->getDiffuseScale(), 10.0f) << "value 10 of the map record";
    EXPECT_EQ(recorded->count("END_EVENT"), 1);

    EXPECT_TRUE(context.getRecordCache().alphaTest) << "set to the pass value inside the scene";
    // Without a view the scene does not open: the reset leaves alpha testing off, and nothing is
    // closed.
    recorded.emplace(context);
    manager.cameraBlock = nullptr;
    manager.renderSemiTransZSort(context, 7);
    EXPECT_FALSE(context.getRecordCache().alphaTest);
    // The restarted recorder holds only the second pass, so the event is still begun and ended
    // once when the scene stays closed.
    EXPECT_EQ(recorded->count("END_EVENT"), 1);
    recorded.reset();

    // The character record goes the same way.
    manager.applyLightingBlockB();
    // The block pointer fetched after the first pass is read again, so the character values must
    // replace the stage values in the same block: field 0 goes from 0 to 100.
    EXPECT_EQ(block->getAmbientScaleX(), 100.0f);
    EXPECT_EQ(block->getOcclusionRatio1(), 109.0f);
    EXPECT_EQ(block->getAmbientSpecularScale(), Vector4(105.0f, 106.0f, 107.0f, 1.0f));
    // Field 10 of the character record, 100 + 10, reaches the propagation parameter and not the
    // lighting block, as in the stage case.
    EXPECT_EQ(propagation->getDiffuseScale(), 110.0f);

    propagation->release();
    vxgl::setLPVParameter(installed);
    lights->release();
    stateManager->release();
}
