// The framework scene coordinators over a model written by the model tool: the kinds' draw states
// (each draw's fixed states, the empty group that records nothing, the blend override, the
// depth-sorted kind's runs with their parameter blocks), the sorted items drawn in shader runs with
// each item's state, the framework mesh loops (per-pass records, the subsurface stencil mark) and
// the palette tables' index rule. Commands are read back through the display-list disassembler.
#include "DisplayListText.h"
#include "HeapTestSupport.h"
#include "ModelFileWriter.h"
#include "PostEffectRuntime.h"

#include "ambrix/render/AXSceneCoordinator.h"
#include "ambrix/render/FrameStack.h"
#include "ambrix/render/PrimSetDraw.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/RenderResources.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/EngineSceneCoordinator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ambrix::AXSceneCoordinator;
using ambrix::AXSceneItem;
using ambrix::SceneCoordinatorKind;

namespace {

using Lines = std::vector<std::string>;

// A slot shader that logs what the drawing asks of it; it may refuse to begin, take each item
// through all its passes, or carry the subsurface accessory.
// Ends the scene when it leaves scope. A body declares it after its local shaders, so that the
// scene, whose current shader may be one of them, is ended before they go.
struct SceneEnd {
    vxgl::CScene* scene;
    ~SceneEnd() { scene->endScene(); }
};

class LoggingShader final : public vxgl::CShader {
public:
    LoggingShader(Lines* log, std::string name, uint32_t passes = 1, bool begins = true)
        : m_log(log), m_name(std::move(name)), m_passes(passes), m_begins(begins) {
        m_manager = vxgl::CShaderStateManager::getInstance();
        if (m_manager != nullptr)
            m_manager->addRef();
    }
    bool begin() override {
        add("begin");
        return m_begins;
    }
    void end() override { add("end"); }
    uint32_t getPassCountCommitted() override { return m_passes; }
    bool setPass(int32_t pass) override {
        add("pass" + std::to_string(pass));
        return uint32_t(pass) < m_passes;
    }
    void clearPass() override { add("clear"); }
    void flushDeferredParameters() override { add("flush"); }
    void apply() override {}
    vxgl::CShaderAccessory* findAccessory(const char* name) override {
        // Never dereferenced: the mesh loops only ask whether the shader has one.
        return transmits && std::string(name) == "SSSTransmit" ? reinterpret_cast<vxgl::CShaderAccessory*>(this) : nullptr;
    }
    void add(const std::string& what) {
        if (m_log != nullptr)
            m_log->push_back(m_name + "." + what);
    }
    bool transmits = false;

private:
    Lines* m_log;
    std::string m_name;
    uint32_t m_passes;
    bool m_begins;
};

class RunHostLog final : public ambrix::ISemiTransRunHost {
public:
    void loadCharacterParameters() override { calls.push_back("chara"); }
    void loadFieldParameters() override { calls.push_back("field"); }
    void beginRunScene(vxgl::CScene*) override { calls.push_back("begin"); }
    void endRunScene(vxgl::CScene*) override { calls.push_back("end"); }
    bool writesFieldSemiTransDepth() const override { return depthWrite; }
    Lines calls;
    bool depthWrite = false;
};

modelfile::MeshEntry meshEntry(const std::string& name, std::vector<uint32_t> submeshes, uint16_t kind = 0,
                               uint8_t cull = 0, uint16_t value16 = 0) {
    modelfile::MeshEntry entry;
    entry.name = name;
    entry.kind = kind;
    entry.value8 = cull;
    entry.value16 = value16;
    entry.submeshes = std::move(submeshes);
    return entry;
}

// One skeleton, one palette, a triangle submesh of one range and material 0. Three colour groups
// (columns 0 to 2): group 0 has the opaque entries SOLID (slot 1) and FRONT (slot 1, cull code 3)
// and the translucent entry GLASS (slot 2); groups 1 and 2 one translucent entry each (slots 2
// and 1). A shadow group (row 1) has one opaque entry.
std::vector<uint8_t> coordinatedModel() {
    modelfile::ModelFile file;
    modelfile::Geometry g = modelfile::addTriangleSkeleton(file);
    modelfile::MeshGroup colour0;
    colour0.lists[0] = {meshEntry("SOLID", {0}), meshEntry("FRONT", {0}, 0, 3)};
    colour0.lists[1] = {meshEntry("GLASS", {0})};
    modelfile::MeshGroup colour1;
    colour1.lists[1] = {meshEntry("VEIL", {0})};
    modelfile::MeshGroup colour2;
    colour2.lists[1] = {meshEntry("MIST", {0})};
    modelfile::MeshGroup shadow;
    shadow.kind = 1;
    shadow.lists[0] = {meshEntry("CAST", {0})};
    g.meshGroups = {colour0, colour1, colour2, shadow};
    modelfile::addGeometry(file, g);
    return modelfile::writeModelFile(file);
}

class SceneCoordinatorGroupsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceHeap);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_memory.resize(1u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
        m_manager = vxgl::CShaderStateManager::create(m_device, &m_deviceHeap);
        ASSERT_NE(m_manager, nullptr);
        const std::vector<uint8_t> bytes = coordinatedModel();
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        m_model = vxgl::CModelData::CreateModelData(stream, m_device, &m_heap, nullptr);
        ASSERT_NE(m_model, nullptr);
        // The slots a scene's binding would give the entries.
        const vxgl::S_MODEL_MESH_GROUP_TABLE* groups = m_model->getMeshGroups();
        ASSERT_NE(groups, nullptr);
        const uint16_t slots[3][3] = {{1, 1, 2}, {2, 0, 0}, {1, 0, 0}};
        for (uint32_t column = 0; column < 3; ++column) {
            const vxgl::S_MODEL_MESH_GROUP* group = groups->groupOfKind(0, column);
            ASSERT_NE(group, nullptr);
            for (uint32_t i = 0; i < group->entryCount(); ++i)
                const_cast<vxgl::S_MODEL_MESH_ENTRY*>(group->entries()[i])->sceneSlot = slots[column][i];
        }
        const_cast<vxgl::S_MODEL_MESH_ENTRY*>(groups->groupOfKind(1, 0)->entries()[0])->sceneSlot = 1;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(m_objects[i].setup(&m_heap, m_model, nullptr));
            m_objects[i].groupIndex = i;
        }
        m_scene = vxgl::CScene::create(m_device, &m_heap);
        ASSERT_NE(m_scene, nullptr);
        m_lights = vxgl::CSceneContext::create(0, &m_heap);
        ASSERT_NE(m_lights, nullptr);
        const vxgl::S_CAMERA view{};
        ASSERT_TRUE(m_scene->beginScene(&view, nullptr, m_lights));
        m_stackWords.resize(4096);
        m_stack.init(m_stackWords.data(), m_stackWords.size() * 4);
    }
    void TearDown() override {
        if (m_scene != nullptr) {
            m_scene->endScene();
            for (uint32_t slot = 0; slot < 4; ++slot)
                m_scene->setShader(slot, nullptr);
            m_scene->release();
        }
        if (m_lights != nullptr)
            m_lights->release();
        for (ambrix::AXClothModelObject& object : m_objects)
            object.releaseModelData();
        if (m_model != nullptr)
            m_model->release();
        if (m_manager != nullptr)
            m_manager->release();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        platform::gpu::resetDisplayControls();
    }

    // A coordinator of the kind holding the frame of (object, bucket, mode, draw flags) adds.
    struct Add {
        int object;
        uint32_t bucket;
        uint16_t mode;
        uint16_t flags;
    };
    std::unique_ptr<AXSceneCoordinator> collect(SceneCoordinatorKind kind, const std::vector<Add>& adds,
                                                bool backInInsertionOrder = false) {
        std::unique_ptr<AXSceneCoordinator> coordinator = ambrix::createSceneCoordinator(kind, "c");
        EXPECT_TRUE(coordinator->initialize(&m_heap, 4, 16, 16));
        void* mark = m_stack.mark();
        EXPECT_TRUE(coordinator->begin(&m_stack));
        for (const Add& add : adds)
            EXPECT_TRUE(coordinator->addByBucket(&m_objects[add.object], add.bucket, add.mode, 0, add.flags, 0, nullptr));
        coordinator->sort(nullptr, backInInsertionOrder, true, false);
        m_stack.release(mark);
        return coordinator;
    }
    // A known starting state, unlike every row's.
    void resetStates() {
        m_device->setDepthWriteEnable(false);
        m_device->setAlphaTestEnable(false);
        m_device->setBlendEnable(0, false);
        m_device->setBlendMode(0x110000);
        m_device->setCullMode(1);
        m_device->setDepthFunc(7);
    }
    Lines commandsSince(const uint32_t* from) const {
        std::istringstream text(testsupport::disassembleDisplayList(from, cursor()));
        Lines out;
        for (std::string line; std::getline(text, line);)
            out.push_back(line);
        return out;
    }
    static int count(const Lines& lines, const std::string& name) {
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(name, 0) == 0; }));
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }

    testsupport::SmallFrameworkHeaps m_heaps;
    testsupport::CountedPostEffectHeap m_deviceHeap;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::CModelData* m_model = nullptr;
    ambrix::AXClothModelObject m_objects[3];
    vxgl::CScene* m_scene = nullptr;
    vxgl::CSceneContext* m_lights = nullptr;
    std::vector<uint32_t> m_stackWords;
    ambrix::FrameStack m_stack;
};

TEST_F(SceneCoordinatorGroupsTest, RealModelsFillTheGroupsByModeAndKey) {
    // Object 0 split: SOLID and FRONT (slot 1) to the front, GLASS (slot 2) to the back; object 1 whole
    // to the back (VEIL, slot 2).
    auto coordinator = collect(SceneCoordinatorKind::Opaque, {{0, 1, 0, 0}, {1, 0, 1, 0}});
    ASSERT_EQ(coordinator->frontDrawCount(), 2u);
    ASSERT_EQ(coordinator->backDrawCount(), 2u);
    const AXSceneItem* back = coordinator->backItems();
    EXPECT_EQ(back[0].record->model, &m_objects[0]) << "the later processed entry comes first within a key";
    EXPECT_EQ(back[1].record->model, &m_objects[1]);
    EXPECT_EQ(coordinator->getDrawRecordsUsed(), 2u);
    EXPECT_EQ(coordinator->getDrawRecords()[0].model, &m_objects[1]) << "records in bucket order";

    // A slot outside the keys (an entry the scene never bound) is dropped and counted.
    const_cast<vxgl::S_MODEL_MESH_ENTRY*>(m_model->getMeshGroups()->groupOfKind(0, 2)->entries()[0])->sceneSlot = 0xFFFF;
    auto dropping = collect(SceneCoordinatorKind::Opaque, {{2, 0, 0, 0}});
    EXPECT_EQ(dropping->backDrawCount(), 0u);
    EXPECT_EQ(dropping->getDrops().primitives, 1u);
}

TEST_F(SceneCoordinatorGroupsTest, TheEngineInstanceCollectsAndDrawsEngineModelsAlike) {
    // Plain engine model objects over the same model data, collected by the engine's own instance.
    vxgl::CModelObject engineObjects[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(engineObjects[i].setup(&m_heap, m_model, nullptr));
        engineObjects[i].groupIndex = i;
    }
    vxgl::CSGSceneCoordinator engine;
    ASSERT_TRUE(engine.initialize(&m_heap, 4, 16, 16));
    void* mark = m_stack.mark();
    ASSERT_TRUE(engine.begin(&m_stack));
    EXPECT_TRUE(engine.addByBucket(&engineObjects[0], 1, 0, 0, 0, 0, nullptr));
    EXPECT_TRUE(engine.addByBucket(&engineObjects[1], 0, 1, 0, 0, 0, nullptr));
    engine.sort(nullptr, false, true, false);
    m_stack.release(mark);
    ASSERT_EQ(engine.frontDrawCount(), 2u);
    ASSERT_EQ(engine.backDrawCount(), 2u);
    EXPECT_EQ(engine.backItems()[0].record->model, &engineObjects[0]);
    EXPECT_EQ(engine.backItems()[0].record->references[2], nullptr) << "no followed object";
    EXPECT_EQ(engine.backItems()[0].record->references[3], m_model);

    // Drawn through the scene's primitive list: slot 1 takes the front pair in one run, slot 2 the
    // back pair; the framework coordinator's shader calls for the same collection are the same.
    Lines engineLog, frameworkLog;
    LoggingShader slot1(&engineLog, "s1"), slot2(&engineLog, "s2");
    m_scene->setShader(1, &slot1);
    m_scene->setShader(2, &slot2);
    engine.coordinate(m_scene);
    EXPECT_EQ(std::count(engineLog.begin(), engineLog.end(), "s1.begin"), 1);
    EXPECT_EQ(std::count(engineLog.begin(), engineLog.end(), "s2.begin"), 1);
    // The last shader stays current until the next one begins: compare what each draw logged.
    const Lines engineDraw = engineLog;
    LoggingShader frameworkSlot1(&frameworkLog, "s1"), frameworkSlot2(&frameworkLog, "s2");
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &frameworkSlot1);
    m_scene->setShader(2, &frameworkSlot2);
    auto framework = collect(SceneCoordinatorKind::Normal, {{0, 1, 0, 0}, {1, 0, 1, 0}});
    framework->drawFront(m_scene, nullptr);
    framework->drawBack(m_scene, nullptr);
    EXPECT_EQ(engineDraw, frameworkLog);
    for (vxgl::CModelObject& object : engineObjects)
        object.releaseModelData();
}

struct RowCase {
    const char* name;
    SceneCoordinatorKind kind;
    int draw; // 0 front, 1 front without depth write, 2 back, 3 culled front, 4 culled back
    bool depthWrite;
    int alphaTest; // -1: the caller's (false after resetStates)
    bool blend;
    uint32_t blendWord;
    uint32_t cull; // after the draw
};

void runDraw(AXSceneCoordinator& c, vxgl::CScene* scene, int draw, const ambrix::S_AX_BLEND_OVERRIDE* o) {
    switch (draw) {
    case 0: c.drawFront(scene, o); break;
    case 1: c.drawFrontNoDepthWrite(scene, o); break;
    case 2: c.drawBack(scene, o); break;
    case 3: c.drawFrontCulled(scene, o); break;
    default: c.drawBackCulled(scene, o); break;
    }
}

TEST_F(SceneCoordinatorGroupsTest, EachDrawSetsItsStatesAndLeavesItsAfterStates) {
    // Shaders that refuse to begin: the runs are skipped, the states around them stay recorded.
    LoggingShader refusing(nullptr, "r", 1, false);
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &refusing);
    m_scene->setShader(2, &refusing);
    using K = SceneCoordinatorKind;
    const RowCase cases[] = {
        {"O0", K::Opaque, 0, true, 1, false, 0x554400, 1},     {"O1", K::Opaque, 1, false, 1, false, 0x554400, 1},
        {"O2", K::Opaque, 2, false, -1, true, 0x554400, 1},    {"O3", K::Opaque, 3, true, 1, true, 0x554400, 2},
        {"O4", K::Opaque, 4, false, 0, true, 0x554400, 3},     {"A0", K::AlphaAdd, 0, false, 0, true, 0x114400, 1},
        {"A2", K::AlphaAdd, 2, false, 0, true, 0x114400, 1},   {"S0", K::AlphaSub, 0, false, 0, true, 0x554400, 1},
        {"S2", K::AlphaSub, 2, false, 0, true, 0x554400, 1},   {"Z0", K::SemiTransZSort, 0, true, 1, false, 0x554400, 2},
        {"N0", K::Normal, 0, true, 1, false, 0x554400, 1},     {"N2", K::Normal, 2, false, 0, true, 0x554400, 1},
    };
    for (const RowCase& c : cases) {
        auto coordinator = collect(c.kind, {{0, 0, 0, 0}});
        resetStates();
        runDraw(*coordinator, m_scene, c.draw, nullptr);
        const auto& cache = m_device->getRecordCache();
        EXPECT_TRUE(cache.depthTest) << c.name;
        EXPECT_EQ(cache.depthFunc, 3u) << c.name;
        EXPECT_EQ(cache.depthWrite, c.depthWrite) << c.name;
        EXPECT_EQ(cache.alphaTest, c.alphaTest == 1) << c.name;
        EXPECT_EQ(cache.blendEnable[0], c.blend) << c.name;
        EXPECT_EQ(cache.blendWords[0], c.blendWord) << c.name;
        EXPECT_EQ(cache.cullMode, c.cull) << c.name;
    }
    // The subtractive draws blend with the reverse-subtract word before they put alpha blending back.
    auto sub = collect(K::AlphaSub, {{0, 0, 0, 0}});
    resetStates();
    const uint32_t* from = cursor();
    sub->drawFront(m_scene, nullptr);
    EXPECT_EQ(count(commandsSince(from), "BLEND_MODE"), 2) << "0x114422 while drawing, 0x554400 after";

    // The opaque kind's back group with depth writes.
    auto opaque = collect(K::Opaque, {{1, 0, 1, 0}});
    resetStates();
    static_cast<ambrix::AXSceneCoordinatorOpaque&>(*opaque).drawBackDepthWrite(m_scene, nullptr);
    EXPECT_TRUE(m_device->getRecordCache().depthWrite);
    EXPECT_TRUE(m_device->getRecordCache().blendEnable[0]);
    EXPECT_EQ(opaque->getTargetState(), 1u);
    EXPECT_EQ(sub->getTargetState(), 0u);
}

TEST_F(SceneCoordinatorGroupsTest, EmptyGroupsRecordNothingAndTheShadowKindDrawsItsFrontOnly) {
    LoggingShader refusing(nullptr, "r", 1, false);
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &refusing);
    m_scene->setShader(2, &refusing);
    auto frontOnly = collect(SceneCoordinatorKind::Opaque, {{0, 0, 2, 0}});
    resetStates();
    const uint32_t* from = cursor();
    frontOnly->drawBack(m_scene, nullptr);
    frontOnly->drawBackCulled(m_scene, nullptr);
    EXPECT_EQ(cursor(), from) << "the back group is empty";
    auto nothing = collect(SceneCoordinatorKind::Opaque, {});
    nothing->coordinate(m_scene);
    EXPECT_EQ(cursor(), from) << "an empty collection sets no state";

    auto shadow = collect(SceneCoordinatorKind::ShadowMap, {{1, 0, 1, 0}});
    shadow->coordinate(m_scene);
    shadow->drawFront(m_scene, nullptr);
    EXPECT_EQ(cursor(), from) << "the shadow kind never draws its back group";
    auto caster = collect(SceneCoordinatorKind::ShadowMap, {{0, 0, 2, 0}});
    caster->coordinate(m_scene);
    EXPECT_TRUE(m_device->getRecordCache().alphaTest);
    EXPECT_FALSE(m_device->getRecordCache().blendEnable[0]);
}

TEST_F(SceneCoordinatorGroupsTest, BlendOverrideReplacesTheWordWhereTheDrawTakesIt) {
    LoggingShader refusing(nullptr, "r", 1, false);
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &refusing);
    const ambrix::S_AX_BLEND_OVERRIDE override{this, 0x114400};
    auto opaque = collect(SceneCoordinatorKind::Opaque, {{0, 0, 2, 0}});
    resetStates();
    opaque->drawFront(m_scene, &override);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x114400u);
    const ambrix::S_AX_BLEND_OVERRIDE none{this, -1};
    opaque->drawFront(m_scene, &none);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x554400u) << "a negative word is no override";

    auto sorted = collect(SceneCoordinatorKind::SemiTransZSort, {{0, 0, 2, 0}});
    resetStates();
    sorted->drawFront(m_scene, &override);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x554400u) << "the sorted front takes no override";
}

TEST_F(SceneCoordinatorGroupsTest, SortedRunsSelectTheirBlockOncePerKindChange) {
    RunHostLog host;
    LoggingShader one(nullptr, "one", 1, false), two(nullptr, "two", 1, false);
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &one);
    m_scene->setShader(2, &two);
    // Processed: MIST (slot 1, kind 7), VEIL (slot 2, kind 2), GLASS (slot 2 after SOLID and FRONT
    // went to the front group: its object's kind unset, so 0). The back group in reverse
    // processing order: GLASS, VEIL, MIST: runs of slot 2 (kind 0, taking VEIL along), then slot 1
    // (kind 7). The kinds are the model objects'; the draw flags' low bits say otherwise.
    m_objects[2].semiTransKind = 7;
    m_objects[1].semiTransKind = 2;
    ASSERT_EQ(m_objects[0].semiTransKind, ambrix::AXClothModelObject::kUnsetSemiTransKind);
    auto coordinator = collect(SceneCoordinatorKind::SemiTransZSort, {{2, 0, 1, 1}, {1, 1, 1, 1}, {0, 2, 0, 5}}, true);
    auto& sorted = static_cast<ambrix::AXSceneCoordinatorSemiTransZSort&>(*coordinator);
    sorted.setHost(&host);
    ASSERT_EQ(sorted.backDrawCount(), 3u);
    EXPECT_EQ(sorted.backItems()[0].record->model, &m_objects[0]);
    EXPECT_EQ(sorted.backItems()[2].record->model, &m_objects[2]);
    resetStates();
    sorted.drawBack(m_scene, nullptr);
    EXPECT_EQ(host.calls, (Lines{"chara", "begin", "end", "field", "begin", "end"}))
        << "kind 0 loads the character block, kind 7 the field block; skipped runs still open their scene";
    EXPECT_EQ(sorted.getParameterBlockState(), 1);
    const auto& cache = m_device->getRecordCache();
    EXPECT_EQ(cache.blendWords[0], 0x554400u) << "kind 7 changes no state: kind 0's stays";
    EXPECT_EQ(cache.cullMode, 1u) << "the cull mode of the entry comes back";

    // An empty back group resets the block state and records nothing.
    auto empty = collect(SceneCoordinatorKind::SemiTransZSort, {{0, 0, 2, 0}});
    auto& emptySorted = static_cast<ambrix::AXSceneCoordinatorSemiTransZSort&>(*empty);
    emptySorted.setHost(&host);
    const uint32_t* from = cursor();
    host.calls.clear();
    emptySorted.drawBack(m_scene, nullptr);
    EXPECT_EQ(emptySorted.getParameterBlockState(), 0);
    EXPECT_EQ(cursor(), from);
    EXPECT_TRUE(host.calls.empty());

    // Kind 3 writes depth as the field says; kinds past 5 change nothing.
    ambrix::AXSceneCoordinatorSemiTransZSort::applyBlendKindState(m_device, 3, true);
    EXPECT_TRUE(m_device->getRecordCache().depthWrite);
    ambrix::AXSceneCoordinatorSemiTransZSort::applyBlendKindState(m_device, 1, false);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x114400u);
    ambrix::AXSceneCoordinatorSemiTransZSort::applyBlendKindState(m_device, 6, false);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x114400u);
}

// ---- the items' drawing ----

class PrimSetDrawTest : public SceneCoordinatorGroupsTest {
protected:
    ambrix::AXDrawRecord record(int object, uint16_t flags = 0, const ambrix::S_AX_DRAW_EXTRA* extra = nullptr) {
        ambrix::AXDrawRecord r{};
        r.model = &m_objects[object];
        r.drawFlags = flags;
        r.references[0] = extra;
        return r;
    }
    const vxgl::S_MODEL_MESH_ENTRY* entry(uint32_t column, uint32_t i) const {
        return m_model->getMeshGroups()->groupOfKind(0, column)->entries()[i];
    }
    Lines draw(uint32_t n, const AXSceneItem* items, int32_t pass, bool reverse = false) {
        ambrix::AXPrimSetTraits::setPass(m_state, pass);
        const uint32_t* from = cursor();
        ambrix::drawPrimSets(m_scene, n, items, m_state, reverse);
        return commandsSince(from);
    }
    ambrix::S_AX_PRIMSET_DRAW_STATE m_state;
};

TEST_F(PrimSetDrawTest, RunsDrawPassByPassAndSkipItemsWithoutRecords) {
    Lines log;
    LoggingShader one(&log, "one"), two(&log, "two", 2);
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &one);
    m_scene->setShader(2, &two);
    ambrix::AXDrawRecord r = record(0);
    // GLASS (slot 2), an open batch, GLASS again, SOLID (slot 1).
    const AXSceneItem items[] = {{entry(0, 2), &r}, {entry(0, 2), nullptr}, {entry(0, 2), &r}, {entry(0, 0), &r}};
    const Lines commands = draw(4, items, 0);
    EXPECT_EQ(log, (Lines{"two.begin", "two.pass0", "two.clear", "two.pass1", "two.clear", "two.flush", "two.end",
                          "one.begin", "one.pass0", "one.clear", "one.flush"}))
        << "the two-pass run draws pass 0 for both items before pass 1";
    EXPECT_EQ(count(commands, "DRAW_INDEXED"), 5) << "two items in two passes, then one";

    // Only items without a record: nothing begins and nothing is recorded.
    log.clear();
    const AXSceneItem open[] = {{entry(0, 2), nullptr}, {entry(0, 0), nullptr}};
    EXPECT_TRUE(draw(2, open, 0).empty());
    EXPECT_TRUE(log.empty());

    // A shader taking each item through all its passes.
    log.clear();
    two.setDrawingFlags(vxgl::CShader::kDrawEntryByEntry);
    m_scene->setCurrentShader(nullptr);
    log.clear();
    draw(3, items, 0);
    EXPECT_EQ(log, (Lines{"two.begin", "two.pass0", "two.clear", "two.pass1", "two.clear", "two.flush", "two.pass0",
                          "two.clear", "two.pass1", "two.clear", "two.flush"}));
}

TEST_F(PrimSetDrawTest, CullModesFollowTheFlagsOfThePassAndTheEntry) {
    LoggingShader one(nullptr, "one");
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &one);
    ambrix::AXDrawRecord plain = record(0), noCullFront = record(0, 0x20), noCullBack = record(0, 0x40);
    struct CullCase {
        const char* name;
        ambrix::AXDrawRecord* record;
        uint32_t item; // 0 SOLID (no cull code), 1 FRONT (cull code 3)
        int32_t pass;
        uint32_t drawnWith;
    };
    const CullCase cases[] = {
        {"inherits", &plain, 0, 0, 2},          {"own code", &plain, 1, 0, 3},
        {"bit 5, pass 0", &noCullFront, 1, 0, 1}, {"bit 5, pass 1", &noCullFront, 1, 1, 3},
        {"bit 6, pass 1", &noCullBack, 0, 1, 1},  {"bit 6, pass 0", &noCullBack, 0, 0, 2},
    };
    for (const CullCase& c : cases) {
        m_device->setCullMode(2);
        const AXSceneItem items[] = {{entry(0, c.item), c.record}};
        const Lines commands = draw(1, items, c.pass);
        const std::string expected = "CULL_MODE(0x" + std::to_string(c.drawnWith) + ")";
        if (c.drawnWith == 2)
            EXPECT_EQ(count(commands, "CULL_MODE"), 0) << c.name << ": the mode in force stays";
        else
            EXPECT_EQ(commands.front().rfind("CULL_MODE", 0) == 0 ? commands.front() : "", expected) << c.name;
        EXPECT_EQ(m_device->getRecordCache().cullMode, 2u) << c.name << ": the saved mode comes back";
    }
}

TEST_F(PrimSetDrawTest, PerPassRecordsAndTheSubsurfaceMark) {
    LoggingShader one(nullptr, "one");
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &one);
    const ambrix::S_AX_DRAW_EXTRA backOnly{{0, 1}, nullptr, 0, nullptr};
    ambrix::AXDrawRecord r = record(0, 0, &backOnly);
    const AXSceneItem items[] = {{entry(0, 0), &r}};
    ambrix::clearSubsurfaceMarks();
    EXPECT_EQ(count(draw(1, items, 0), "DRAW_INDEXED"), 0) << "a back-only record is not drawn in the front pass";
    EXPECT_EQ(count(draw(1, items, 1), "DRAW_INDEXED"), 1);
    EXPECT_FALSE(ambrix::hasSubsurfaceMarks()) << "no transmitting shader, no skin for the deferred shading";

    // A shader that transmits subsurface light marks bit 6 over the stencil reference in force and
    // puts the remembered stencil state back afterwards.
    one.transmits = true;
    ambrix::setStencilState(m_device, true, 3, 2, 255, 0);
    ambrix::AXDrawRecord plain = record(0);
    const AXSceneItem marked[] = {{entry(0, 0), &plain}};
    const Lines commands = draw(1, marked, 0);
    const auto drawAt = std::find_if(commands.begin(), commands.end(),
                                     [](const std::string& line) { return line.rfind("DRAW_INDEXED", 0) == 0; });
    ASSERT_NE(drawAt, commands.end());
    // Function 7 (always), reference and read mask 66.
    EXPECT_NE(std::find(commands.begin(), drawAt, "STENCIL_FUNC 0x424207"), drawAt) << "reference 2 | 64 before the draw";
    EXPECT_EQ(m_device->getRecordCache().stencilReference, 2u) << "and 2 again after it";
    EXPECT_EQ(ambrix::getStencilValueC(), 2u);
    EXPECT_TRUE(ambrix::hasSubsurfaceMarks()) << "the deferred shading learns that skin was drawn";
    ambrix::setStencilState(m_device, false, 0, 0, 0, 0);
    ambrix::clearSubsurfaceMarks();
}

TEST_F(PrimSetDrawTest, TheMeshesOfAHiddenNodeAreLeftOut) {
    LoggingShader one(nullptr, "one");
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &one);
    ambrix::AXDrawRecord first = record(0);
    ambrix::AXDrawRecord second = record(1);
    const AXSceneItem items[] = {{entry(0, 0), &first}, {entry(0, 0), &second}};
    ASSERT_EQ(count(draw(2, items, 0), "DRAW_INDEXED"), 2);

    // The triangle hangs on bone 0 alone: hiding that node of the first object drops its draw only.
    m_objects[0].setNodeHidden(0, true);
    EXPECT_EQ(count(draw(2, items, 0), "DRAW_INDEXED"), 1);
    EXPECT_EQ(count(draw(1, items + 1, 0), "DRAW_INDEXED"), 1) << "another object of the same model still draws";
    m_objects[0].setNodeHidden(7, false);
    EXPECT_EQ(count(draw(1, items, 0), "DRAW_INDEXED"), 0) << "showing a node never hidden changes nothing";
    m_objects[0].setNodeHidden(0, false);
    EXPECT_FALSE(m_objects[0].hasHiddenNodes());
    EXPECT_EQ(count(draw(2, items, 0), "DRAW_INDEXED"), 2);
}

TEST_F(PrimSetDrawTest, EachObjectOfOneModelUploadsItsOwnPalette) {
    LoggingShader one(nullptr, "one");
    const SceneEnd sceneEnd{m_scene};
    m_scene->setShader(1, &one);
    auto* mesh = const_cast<vxgl::S_MODEL_MESH_ENTRY*>(entry(0, 0));
    const uint16_t kind = mesh->meshKind;
    // Two objects of the one model data, and so of one palette, stand apart: each one's palette
    // element (three float4 columns) carries its own x in the first column's last lane.
    const float places[2] = {100.0f, -250.0f};
    std::array<float, 12> palettes[2] = {};
    for (int i = 0; i < 2; ++i) {
        palettes[i][3] = places[i];
        m_objects[i].palette = reinterpret_cast<uint8_t*>(palettes[i].data());
        m_objects[i].paletteBytes = sizeof palettes[i];
    }
    ambrix::AXDrawRecord first = record(0);
    ambrix::AXDrawRecord second = record(1);
    // The matrices in force after a run are the last item's, whichever object of the model drew
    // before it; a lone item sets its own over whatever the run before it left.
    const auto lastX = [&](uint32_t n, const AXSceneItem* items) {
        EXPECT_EQ(count(draw(n, items, 0), "DRAW_INDEXED"), int(n));
        return m_manager->getMatrixRegisters(0)[3];
    };
    const AXSceneItem forwards[] = {{entry(0, 0), &first}, {entry(0, 0), &second}};
    const AXSceneItem backwards[] = {{entry(0, 0), &second}, {entry(0, 0), &first}};
    // Plain meshes (kinds 0 and 2) place their vertices through the same palette as skinned ones.
    for (const uint16_t meshKind : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE("mesh kind " + std::to_string(meshKind));
        mesh->meshKind = meshKind;
        EXPECT_EQ(lastX(2, forwards), -250.0f) << "the second object drew with the first one's palette";
        EXPECT_EQ(lastX(2, backwards), 100.0f);
        EXPECT_EQ(lastX(1, backwards), -250.0f) << "a lone object drew with the matrices of the draw before it";
    }
    for (int i = 0; i < 2; ++i) {
        m_objects[i].palette = nullptr;
        m_objects[i].paletteBytes = 0;
    }
    mesh->meshKind = kind;
}

// A skinned entry's value below 10000 names one of the model data's bone palettes; from 10000 on
// it names a Verlet (or, from 20000, a second-generation) cloth record, whose mesh the entry is:
// it draws when that record exists, and a number naming no record draws nothing.
TEST_F(PrimSetDrawTest, ASkinnedEntryOfAVerletClothNumberDrawsWhenItsRecordExists) {
    modelfile::ModelFile file;
    modelfile::Geometry g = modelfile::addTriangleSkeleton(file);
    const uint16_t numbers[] = {0, 1, 10000, 10001, 20000, uint16_t(0x8000u | 10000u)};
    modelfile::MeshGroup group;
    for (uint16_t number : numbers)
        group.lists[0].push_back(meshEntry("E" + std::to_string(number), {0}, 1, 0, number));
    g.meshGroups = {group};
    modelfile::addGeometry(file, g);
    modelfile::VerletClothRecord ribbon;
    ribbon.points = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f, 1.0f}};
    ribbon.neighbors.resize(3);
    ribbon.neighbors[0].down = 2;
    ribbon.neighbors[0].restDown = 1.0f;
    ribbon.neighbors[2].up = 0;
    ribbon.pins.resize(2);
    std::fill(ribbon.head.begin() + 16, ribbon.head.begin() + 20, uint8_t(0xFF)); // palette list entry 0
    const std::vector<uint8_t> ribbonBytes = modelfile::verletClothRecordBytes(file, ribbon);
    modelfile::addBlockChunk(file, modelfile::word("VNUN"), modelfile::word("0300"),
                             {modelfile::Block{1, {ribbonBytes}, 0}});
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CModelData* model = vxgl::CModelData::CreateModelData(stream, m_device, &m_heap, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->getClothVertexRecord(0), nullptr);
    const vxgl::S_MODEL_MESH_GROUP* drawn = model->getMeshGroups()->groupOfKind(0, 0);
    ASSERT_EQ(drawn->entryCount(), std::size(numbers));
    for (uint32_t i = 0; i < drawn->entryCount(); ++i)
        const_cast<vxgl::S_MODEL_MESH_ENTRY*>(drawn->entries()[i])->sceneSlot = 1;
    {
        ambrix::AXClothModelObject object;
        ASSERT_TRUE(object.setup(&m_heap, model, nullptr));
        LoggingShader one(nullptr, "one");
        const SceneEnd sceneEnd{m_scene};
        m_scene->setShader(1, &one);
        ambrix::AXDrawRecord r{};
        r.model = &object;
        const int expected[] = {1, 0, 1, 0, 0, 0};
        for (uint32_t i = 0; i < drawn->entryCount(); ++i) {
            const AXSceneItem items[] = {{drawn->entries()[i], &r}};
            EXPECT_EQ(count(draw(1, items, 0), "DRAW_INDEXED"), expected[i]) << "cloth number " << numbers[i];
        }
        object.releaseModelData();
    }
    model->release();
}

TEST(PrimSetPaletteTest, PaletteIndicesPickTheirTableAndModelAndAreChecked) {
    // Tables of 2, 1 and 3 palettes; the secondary model has one table of 1.
    struct Tables {
        explicit Tables(std::vector<uint32_t> sizes) {
            for (size_t t = 0; t < sizes.size(); ++t) {
                storage[t].assign(2 + sizes[t] * 2, 0);
                auto* table = reinterpret_cast<vxgl::S_MODEL_PALETTE_TABLE*>(storage[t].data());
                table->count = sizes[t];
                for (uint32_t i = 0; i < sizes[t]; ++i)
                    table->palettes()[i] = &palettes[t * 4 + i];
                tables.tables[t] = table;
            }
        }
        std::vector<uint32_t> storage[3];
        vxgl::S_MODEL_PALETTE palettes[12] = {};
        ambrix::S_AX_PALETTE_TABLES tables;
    };
    Tables primary({2, 1, 3});
    Tables secondary({1});
    struct Case {
        int32_t index;
        const vxgl::S_MODEL_PALETTE* expected;
    };
    const Case cases[] = {
        {1, &primary.palettes[1]},
        {10000, &primary.palettes[4]},
        {19999, nullptr}, // the second table holds one palette
        {20002, &primary.palettes[10]},
        {20003, nullptr},
        {2, nullptr},
        {int16_t(0x8000), &secondary.palettes[0]},
        {int16_t(0x8000 | 10000), nullptr}, // the secondary model has no second table
        {int16_t(0xFFFF), nullptr},         // 32,767: past every table
    };
    for (const Case& c : cases)
        EXPECT_EQ(ambrix::selectPalette(primary.tables, &secondary.tables, int16_t(c.index)), c.expected) << c.index;
    EXPECT_EQ(ambrix::selectPalette(primary.tables, nullptr, int16_t(0x8001)), nullptr) << "no secondary model";
}

TEST(RenderFrameStacks, EachStackHoldsAFullFrameOfItsSets) {
    using Entry = ambrix::AXCoordinatorTemplate::S_SC_ENTRY;
    const uint64_t n = ambrix::RenderManager::kObjectCapacity;
    struct Case {
        int32_t stack;
        uint64_t entries;
    };
    for (const Case& c : {Case{0, 2 * n}, Case{1, uint64_t(ambrix::RenderManager::kShadowFaces) * n}}) {
        std::vector<uint32_t> words(size_t(ambrix::RenderManager::frameStackBytes(c.stack) / 4));
        ambrix::FrameStack stack;
        stack.init(words.data(), words.size() * 4);
        void* mark = stack.mark();
        ASSERT_NE(mark, nullptr);
        for (uint64_t i = 0; i < c.entries; ++i) {
            ASSERT_NE(stack.allocate(sizeof(Entry)), nullptr) << c.stack << ": entry " << i;
            ASSERT_NE(stack.allocate(sizeof(vxgl::S_INSTANCE_BATCH)), nullptr) << c.stack << ": tally " << i;
        }
        stack.release(mark);
        EXPECT_EQ(stack.getWordsUsed(), 1u);
    }
}

} // namespace
