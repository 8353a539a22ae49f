// The render manager's frame: visibility and the shadow-caster box, the job graph, the deferred
// and forward sequences, the hand-over to the post effects, and the field's hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "framework/FrameworkProbe.h"
#include "ModelTestSupport.h"
#include "ambrix/model/AXEffectManager.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/camera/AXCamera.h"
#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/AXSceneCoordinator.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "RecordedCommands.h"
#include "SceneTargets.h"
#include "TestTextures.h"
#include "ambrix/shader/AmbientOcclusionRenderer.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/shader/RenderResources.h"
#include "ambrix/shader/S4SkinRenderer.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/accessory/LightMapAccessory.h"
#include "vxgl/accessory/MaterialMapAccessories.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/Occluder.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shadow/CascadeShadowMapper.h"
#include "vxgl/system/SimpleThread.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/StandInLog.h"

namespace {

using ambrix::AXModelBase;
using ambrix::AXSceneCoordinator;
using ambrix::RenderManager;
using Lines = std::vector<std::string>;

// The lines of the log that name a pass, an event or a drawing coordinator.
Lines passLines() {
    // rfind with a start position of 0 can match only at index 0, so each of the three conditions
    // is a prefix test. "field.drawSky" is kept, while a line that merely mentions "field."
    // further in is dropped. The kept lines stay in log order.
    Lines out;
    for (const std::string& line : vxgl::standInLog().lines())
        if (line.rfind("coordinator(", 0) == 0 || line.rfind("context.beginEvent", 0) == 0 ||
            line.rfind("field.", 0) == 0)
            out.push_back(line);
    return out;
}

// Sets the render path switch for one scope. The destructor writes 1 rather than the value it
// found, so a nested scope would not give an outer scope its value back. The tests count on 1
// being in force outside such a scope.
struct RenderPathScope {
    explicit RenderPathScope(int32_t value) { ambrix::setRenderPathSwitch(value); }
    ~RenderPathScope() { ambrix::setRenderPathSwitch(1); }
};

// Stands in for the post-effect owner and draws nothing. Each override adds one string to calls,
// so a test can compare a whole frame's hand-over, order included, with a list of lines. A second
// recorder can write into the same list, as the overlay test does, to show how its calls fall
// between these.
class RecordingPostEffects : public ambrix::AXPostEffectManager {
public:
    int32_t renderList(vxgl::CDX11SynergisticGraphicsContext& context, int32_t list) override {
        // The bound set is looked up at the moment of the call, because the frame pops it again
        // before the test can look. If no set is bound or target 2 is missing, the line is
        // recorded without its suffix, so a list drawn into the wrong place shows up as a
        // different string.
        const vxgl::S_RENDER_TARGET_SET* set = context.getRenderTargetSet();
        vxgl::CDX11Texture* source = ambrix::getSharedRenderTarget(2);
        const bool intoSource = set != nullptr && source != nullptr && set->colors[0] == source->getSurface(0);
        calls.push_back("renderList(" + std::to_string(list) + (intoSource ? ") into target 2" : ")"));
        return 0;
    }
    bool beginPost(vxgl::CDX11SynergisticGraphicsContext&, bool clearColor) override {
        // The clear flag is part of the recorded text, so a test that expects plain "beginPost"
        // also checks that no colour clear was asked for.
        calls.push_back(clearColor ? "beginPost(clear)" : "beginPost");
        return true;
    }
    void endPost(vxgl::CDX11SynergisticGraphicsContext&) override { calls.push_back("endPost"); }
    Lines calls;
};

// Stands in for the effect manager. The recorded words follow the role in the frame and not the
// method names: draw() is noted as "prepare" and updateGroups() as "draw". A frame with its
// effects in order therefore reads update, prepare, draw.
class RecordingEffects : public ambrix::AXEffectManager {
public:
    void update(float dt, const ambrix::AXCamera*) override {
        updates.push_back(dt);
        calls.push_back("update");
    }
    void draw(const ambrix::AXCamera*, const void* first, const void*) override {
        ++draws;
        // Only the first of the two untyped pointers is kept. The tests check that it is not null,
        // not what it points to.
        fog = first;
        calls.push_back("prepare");
    }
    void updateGroups(vxgl::CDX11SynergisticGraphicsContext& context) override {
        ++groupDraws;
        // The target and the scene texture are read while the pass is drawing. The pass puts both
        // back before it returns, so reading them afterwards would give the outer state.
        drawnInto = context.getRenderTarget(0);
        sampled = ambrix::getEffectSceneTexture();
        calls.push_back("draw");
    }
    Lines calls;
    std::vector<float> updates;
    int draws = 0;
    int groupDraws = 0;
    const void* fog = nullptr;
    const vxgl::CDX11Surface* drawnInto = nullptr;
    const vxgl::CDX11Texture* sampled = nullptr;
};

// A colour mesh group (row 0, column 0) of one opaque mesh entry of slot 1 and, unless left out,
// a shadow mesh group (row 1, column 0) of the same entry, laid out as model data holds its
// groups; a described model takes them before it is loaded.
struct OneEntryMeshGroups {
    // Lays the block out by hand: the table at byte 0, the colour group at 48, the mesh entry at
    // 112 and the shadow group at 160, in 224 bytes. The memory is zeroed first, so each count and
    // pointer not written below stays zero. The table holds pointers into this same object, so an
    // instance must not be copied or moved once it is built.
    explicit OneEntryMeshGroups(bool withShadow = true) {
        std::memset(bytes, 0, sizeof bytes);
        auto* table = reinterpret_cast<vxgl::S_MODEL_MESH_GROUP_TABLE*>(bytes);
        auto* group = reinterpret_cast<vxgl::S_MODEL_MESH_GROUP*>(bytes + 48);
        auto* entry = reinterpret_cast<vxgl::S_MODEL_MESH_ENTRY*>(bytes + 112);
        auto* shadow = reinterpret_cast<vxgl::S_MODEL_MESH_GROUP*>(bytes + 160);
        table->count = withShadow ? 2 : 1;
        table->kindCounts[0] = 1;
        table->groups()[0] = group;
        // Points at the slot in the table's own pointer array, not at the group itself, so the
        // groups of one kind are reached by stepping through that array from here. The shadow row
        // below does the same with slot 1.
        table->firstOfKind[0] = &table->groups()[0];
        group->listCounts[0] = 1;
        group->entries()[0] = entry;
        // Scene slot 1 is the slot whose shader draws this mesh. The refraction test puts its
        // counting shader there to see each draw.
        entry->sceneSlot = 1;
        if (withShadow) {
            table->kindCounts[1] = 1;
            table->groups()[1] = shadow;
            table->firstOfKind[1] = &table->groups()[1];
            shadow->listCounts[0] = 1;
            // The shadow group lists the same entry as the colour group, so both rows lead to one
            // mesh and no second entry needs room in the block.
            shadow->entries()[0] = entry;
        }
    }
    vxgl::S_MODEL_MESH_GROUP_TABLE* table() { return reinterpret_cast<vxgl::S_MODEL_MESH_GROUP_TABLE*>(bytes); }
    // The raw bytes are read through structs that hold pointers, so the array needs an alignment
    // that an array of unsigned char would not have by itself.
    alignas(16) unsigned char bytes[224];
};

// Builds one manager over a known camera, scene and environment. A test places models, runs a
// frame or a single pass, and then reads the coordinators, the snapshot or the recorded commands.
// The eye is at z 100 looking down -z, so a model at z has the view depth 100 - z: one at z -800
// is 900 deep and one at z 300 lies behind the eye.
class RenderFrameTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since it supplies the allocator that the objects made
        // below are taken from.
        modeltest::ModelTest::SetUp();
        // The passes open the scene, which needs the shader state manager.
        m_stateManager = vxgl::CShaderStateManager::create(nullptr, nullptr);
        ASSERT_NE(m_stateManager, nullptr);
        // Eye on +z looking at the origin; 1 to 1000 units deep.
        camera.setView(Vector3(0.0f, 0.0f, 100.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.8f,
                       1.0f, 1000.0f, 16.0f / 9.0f);
        camera.updateMatrices(true, true);
        // The scene is set before initialize, and the environment only after it. A test that wants
        // the pass objects to take the environment's blocks goes through setEnvironment, or builds
        // a manager whose environment is set before it is initialized.
        manager.scene = &scene;
        manager.initialize(&camera, 1024);
        manager.environment = &environment;
        // Emptied last, so that log lines written during set-up do not appear in what a test
        // reads.
        vxgl::standInLog().clear();
    }

    void TearDown() override {
        // The scene holds the mapper too; both let it go while the engine's allocator is there.
        scene.setShadowMapper(nullptr);
        // The mapper exists only in tests that called useShadowFaces, hence the null check. The
        // fixture owns the reference that create returned.
        if (m_mapper != nullptr)
            m_mapper->release();
        // The manager gives its own scene context back to the engine's allocator, which the base
        // fixture's tear-down takes away.
        m_managerStore.reset();
        if (m_stateManager != nullptr)
            m_stateManager->release();
        modeltest::ModelTest::TearDown();
    }

    // A loaded model placed at (x, y, z) whose culling box is a unit box there; its data's box,
    // which its shadow bounds are taken from, spans (-1, -2, -3) to (1, 2, 3) around it.
    // withShadow false leaves its data without shadow geometry.
    void place(AXModelBase& model, const std::string& name, float x, float y, float z, bool withShadow = true) {
        // Builds the model in a fixed order: the mesh groups go into the data before load, the
        // layer's translation is set before the update, and the model joins draw list 0 only once
        // it is complete. Since this is a void helper, a failed load assertion leaves only the
        // helper: the model is then not registered and the calling test goes on.
        vxgl::CModelData* data = modeltest::makeModel();
        data->setMeshGroups(m_meshGroups.emplace_back(withShadow).table());
        model.m_request.model[0] = modeltest::cacheEntry(name, data);
        model.getLayers()[0].translation = Vector3(x, y, z);
        ASSERT_TRUE(model.load(nullptr));
        model.updateIfActive();
        // Written after updateIfActive, so that this known box replaces whatever bounds the update
        // left. With unit axes and half extents of 1, a model placed at x 5 has a culling box from
        // 4 to 6 in x.
        model.m_bounds = ambrix::OrientedBox{};
        model.m_bounds.centre = Vector4(x, y, z, 0.0f);
        for (int i = 0; i < 3; ++i)
            model.m_bounds.axes[i][i] = 1.0f;
        model.m_bounds.halfExtents = Vector4(1.0f, 1.0f, 1.0f, 0.0f);
        manager.addObject(&model, 0);
    }

    // The models of the coordinator's draw records, in the order the sort took them.
    static std::vector<const void*> entryModels(const AXSceneCoordinator* coordinator) {
        // Goes by the number of records used in this frame, not by the size of the storage. The
        // order of the result is the sort order, so comparing it with a list checks membership and
        // sorting at once.
        std::vector<const void*> out;
        for (uint32_t i = 0; i < coordinator->getDrawRecordsUsed(); ++i)
            out.push_back(coordinator->getDrawRecords()[i].model);
        return out;
    }
    // An item without a record becomes a null entry instead of being skipped. The result therefore
    // has exactly count entries, and a stray item makes a comparison fail.
    static std::vector<const void*> itemModels(const ambrix::AXSceneItem* items, uint32_t count) {
        std::vector<const void*> out;
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(items[i].record != nullptr ? items[i].record->model : nullptr);
        return out;
    }

    // Hands the manager a cascaded shadow mapper of count faces split at the view distances.
    vxgl::CCascadeShadowMapper* useShadowFaces(uint32_t count, const float* splits) {
        // The mapper is made on the first call and reused afterwards. A test can call this again
        // with another count and the same object is split anew, so pointers it got earlier stay
        // good.
        if (m_mapper == nullptr)
            m_mapper = vxgl::CCascadeShadowMapper::create(nullptr);
        m_mapper->setCascades(count, splits);
        manager.setShadowMapper(m_mapper);
        return m_mapper;
    }

    // A deque because model data keeps pointers into these blocks, and the blocks point into
    // themselves. Adding at the end of a deque does not move the elements already there, whereas a
    // vector would move them when it grows.
    std::deque<OneEntryMeshGroups> m_meshGroups;
    vxgl::CCascadeShadowMapper* m_mapper = nullptr;

    ambrix::AXCamera camera;
    vxgl::CScene scene;
    ambrix::EnvData environment;
    // Held in an optional so that TearDown can destroy the manager before the base fixture takes
    // the allocator away. As an ordinary member it would live until the fixture's destructor,
    // which is too late.
    std::optional<RenderManager> m_managerStore;
    // The initializer creates the manager and binds the reference in one step, which needs
    // m_managerStore to be declared first. After TearDown has reset the optional the reference
    // must not be used.
    RenderManager& manager = m_managerStore.emplace();
    // The context handed to render: one without display-list memory, which records nothing. A
    // test that reads what a frame records makes a device and renders into it.
    vxgl::CDX11SynergisticGraphicsContext context{nullptr};
    vxgl::CShaderStateManager* m_stateManager = nullptr;
};

// The frame stacks, several MiB each, are taken whole from the VXGL-System heap, so a field's and a
// battle's render managers leave operator new's User heap its large free pieces.
TEST_F(RenderFrameTest, TheFrameStacksAreTakenFromTheVxglSystemHeap) {
    // The heap is fetched by kind, and its whole address range is the measure below: a stack
    // counts as taken from it when both its first byte and its end lie inside that range.
    auto* heap = static_cast<AXHeap*>(getHeapByKind(HEAP_KIND_VXGL_SYSTEM));
    ASSERT_NE(heap, nullptr);
    const auto* begin = static_cast<const uint8_t*>(heap->getMemory());
    for (int32_t i = 0; i < RenderManager::kFrameStacks; ++i) {
        SCOPED_TRACE(i);
        const FrameStack& stack = manager.getFrameStack(i);
        const auto* words = reinterpret_cast<const uint8_t*>(stack.bufferStart());
        ASSERT_NE(words, nullptr);
        // The stack reports its capacity in words of 4 bytes, whereas frameStackBytes gives bytes.
        // Equal sizes show that the requested size was given in full as one block.
        EXPECT_EQ(stack.getCapacityWords() * 4, RenderManager::frameStackBytes(i));
        EXPECT_GE(words, begin);
        // The end pointer is one past the last byte, so it may equal the end of the heap. That is
        // why this compares with less-or-equal.
        EXPECT_LE(words + RenderManager::frameStackBytes(i), begin + heap->getMemorySize());
    }
}

// Without an environment the frame must stop before it uses anything up. An ordinary frame sets
// the frame time back to 0 and fills the job order, so a time still at 0.25 and an empty order
// show that neither happened.
TEST_F(RenderFrameTest, WithoutAnEnvironmentNothingIsRecordedAndTheFrameStateStays) {
    AXModelBase model;
    place(model, "idle.g1m", 0.0f, 0.0f, 0.0f);
    manager.environment = nullptr;
    manager.setFrameTime(0.25f);
    // Cleared again because loading and placing the model may have written lines of their own, and
    // the check below wants a log that is completely empty.
    vxgl::standInLog().clear();
    manager.render(context);
    EXPECT_TRUE(vxgl::standInLog().lines().empty());
    EXPECT_EQ(manager.getFrameTime(), 0.25f);
    EXPECT_FALSE(manager.isSnapshotTaken());
    EXPECT_TRUE(manager.getJobOrder().empty());
}

// One frame with a model for each outcome: opaque, semi-transparent, another draw group, behind
// the eye, fully transparent and beyond the distance limit. The records, the front and back items
// and the job order are then checked against each other.
TEST_F(RenderFrameTest, VisibilitySortsTheFrameIntoItsCoordinators) {
    AXModelBase solid, glass, lamp, behind, ghost, far;
    place(solid, "solid.g1m", 0.0f, 0.0f, 0.0f);
    place(glass, "glass.g1m", 0.0f, 0.0f, -50.0f);
    // An alpha between 0 and 1 makes the model semi-transparent. It still gets a record in group
    // 0, but its set is drawn from the sorted group's back items instead of the front items.
    glass.m_color[3] = 0.5f;
    place(lamp, "lamp.g1m", 5.0f, 0.0f, 0.0f);
    lamp.setDrawKind(4);
    place(behind, "behind.g1m", 0.0f, 0.0f, 300.0f);
    place(ghost, "ghost.g1m", 0.0f, 0.0f, -10.0f);
    ghost.m_color[3] = 0.0f;
    place(far, "far.g1m", 0.0f, 0.0f, -800.0f);
    // This limit clamps the stored distance and does not cull. The far model, 900 away, reads 400
    // afterwards and is still drawn, because the camera's far plane is at 1000.
    manager.setMaxObjectDistance(400.0f);
    manager.setFrameTime(0.5f);

    manager.render(context);

    // The jobs ran on the worker pool: each once, and each after the jobs it waits for.
    EXPECT_TRUE(manager.getWorkerPool().isRunning());
    const std::vector<int32_t>& order = manager.getJobOrder();
    // A sorted copy is compared with 0 to kFrameJobs - 1, so a job that ran twice or not at all
    // changes the list. The unsorted order is kept for the dependency checks below.
    std::vector<int32_t> ran = order;
    std::sort(ran.begin(), ran.end());
    std::vector<int32_t> allJobs(RenderManager::kFrameJobs);
    for (int32_t i = 0; i < RenderManager::kFrameJobs; ++i)
        allJobs[size_t(i)] = i;
    EXPECT_EQ(ran, allJobs);
    // Each pair is a job followed by a job it must wait for: {5, 4} means that job 4 finishes
    // before job 5. The exact order differs from run to run on the worker pool, so only these
    // relations are tested.
    const std::pair<int32_t, int32_t> waits[] = {{5, 4}, {5, 0}, {6, 5}, {6, 2}, {7, 6},  {9, 7},  {9, 8},
                                                 {10, 9}, {12, 6}, {12, 11}, {13, 1}, {13, 11}, {13, 6}};
    auto position = [&order](int32_t job) { return std::find(order.begin(), order.end(), job) - order.begin(); };
    for (const auto& [job, dependency] : waits)
        EXPECT_LT(position(dependency), position(job)) << "job " << job << " before job " << dependency;
    EXPECT_TRUE(solid.m_visibleThisFrame);
    EXPECT_FALSE(behind.m_visibleThisFrame) << "behind the eye";
    EXPECT_TRUE(ghost.m_visibleThisFrame) << "in view, but fully transparent";
    EXPECT_EQ(far.m_cameraDistance.load(), 400.0f) << "900 away, clamped";

    const auto* objectOpaque = manager.getGroupCoordinator(0);
    const auto* mapAdd = manager.getGroupCoordinator(4);
    const auto* sorted = manager.getGroupCoordinator(RenderManager::kSemiTransGroup);
    ASSERT_NE(objectOpaque, nullptr);
    // Near to far by view depth: solid at 100, glass at 150, far at 900. The ghost and the model
    // behind the eye leave no record, and the lamp is in group 4 because of its draw kind.
    EXPECT_EQ(entryModels(objectOpaque),
              (std::vector<const void*>{solid.getCurrentModelObject(), glass.getCurrentModelObject(),
                                        far.getCurrentModelObject()}));
    EXPECT_EQ(entryModels(mapAdd), std::vector<const void*>{lamp.getCurrentModelObject()});
    // The depth-sorted order mode hands group 0 to the sorted group as well (records near to far).
    EXPECT_EQ(entryModels(sorted),
              (std::vector<const void*>{solid.getCurrentModelObject(), glass.getCurrentModelObject(),
                                        far.getCurrentModelObject()}));
    // Record 1 is the glass, second in near-to-far order. The pointer is asserted first because
    // the next line reads through it.
    ASSERT_NE(sorted->getDrawRecords()[1].colour, nullptr);
    EXPECT_EQ(sorted->getDrawRecords()[1].colour[3], 0.5f) << "the record carries the model's colour";

    // The opaque sets go to the front groups (into the G-buffer), the semi-transparent glass whole
    // to the back groups, which the sorted coordinator draws.
    EXPECT_EQ(itemModels(objectOpaque->frontItems(), objectOpaque->frontDrawCount()),
              (std::vector<const void*>{solid.getCurrentModelObject(), far.getCurrentModelObject()}));
    EXPECT_EQ(itemModels(sorted->backItems(), sorted->backDrawCount()),
              std::vector<const void*>{glass.getCurrentModelObject()});
    // The frame uses its time step up. Rendering again without setFrameTime runs with a step of 0.
    EXPECT_EQ(manager.getFrameTime(), 0.0f);
    EXPECT_FALSE(manager.isSnapshotTaken());

    // On a device the G-buffer is the frame's first push, cleared whole, and every set is popped.
    {
        testsupport::TestGraphicsDevice device;
        ASSERT_NE(device.get(), nullptr);
        const testsupport::SceneTargets targets(device.get(), 5);
        // The G-buffer's five targets are the render resources', screen-sized over a screen-sized
        // scene depth.
        vxgl::CDX11Texture* shared[5] = {};
        // The shared targets are installed as the scene's own five, so the G-buffer and later
        // passes that look up a shared target meet the same textures.
        for (int32_t i = 0; i < 5; ++i)
            shared[i] = ambrix::getSharedRenderTarget(i);
        vxgl::CDX11Texture* depth = device->createRenderTarget(uint32_t(ambrix::getScreenWidth()),
                                                               uint32_t(ambrix::getScreenHeight()), 1, 5, 0, 0);
        ASSERT_NE(depth, nullptr);
        ambrix::setSceneRenderTargets(shared, 5, depth);
        depth->release();
        ASSERT_TRUE(ambrix::initRenderResources(device.get()));
        // Kept as a pointer to the set in force before the frame. After the frame the device must
        // be back at the same set, which fails if one push is not matched by a pop or one pop is
        // too many.
        const vxgl::S_RENDER_TARGET_SET* outer = device->getRenderTargetSet();
        const testsupport::RecordedCommands recorded(*device.get());
        manager.render(*device.get());
        const std::vector<std::vector<uint32_t>> pushes = recorded.operands("PUSH_RENDER_TARGETS");
        ASSERT_FALSE(pushes.empty());
        // Bits 16 to 23 of the first operand word hold the push's clear mask, and 63 has its six
        // low bits set. The shift binds more tightly than the mask, so this reads as (word >> 16)
        // & 0xFF.
        EXPECT_EQ(pushes.front()[0] >> 16 & 0xFF, 63u) << "the G-buffer is pushed first, cleared whole";
        EXPECT_EQ(device->getRenderTargetSet(), outer) << "every pushed set was popped";
        ambrix::releaseRenderResources();
    }

    // Another order mode keeps the sorted group to its own sets.
    manager.setSemiTransOrderMode(1);
    // The sorted pointer taken after the first frame is still used here: the manager fills the
    // same coordinator again each frame. An empty list shows that the previous frame's records are
    // gone as well as that no new ones came.
    manager.render(context);
    EXPECT_TRUE(entryModels(sorted).empty());
}

// The commands recorded inside the first event of that name (nested events' commands included).
Lines commandsInEvent(const testsupport::RecordedCommands& recorded, const std::string& event) {
    // Names and event texts are recorded as two lists, so the event is found by position: the n-th
    // text belongs to the n-th BEGIN_EVENT. If the text is absent, nth equals the number of texts,
    // no BEGIN_EVENT reaches that index, and the result is empty.
    const Lines names = recorded.names();
    const Lines texts = recorded.eventTexts();
    const auto nth = std::find(texts.begin(), texts.end(), event) - texts.begin();
    Lines out;
    // Starts at -1 so that the first BEGIN_EVENT gets index 0. It advances at each BEGIN_EVENT up
    // to the wanted one, nested ones included, which keeps it in step with the texts.
    ptrdiff_t begins = -1;
    int depth = 0;
    for (const std::string& name : names) {
        if (depth > 0) {
            // Follows the nesting so that an inner END_EVENT does not end the search. From depth
            // 1, an inner begin gives 2 and its end gives 1 again; only the end of the wanted
            // event reaches 0. That event's own begin and end are left out of the result, while
            // markers nested inside it are kept.
            depth += name == "BEGIN_EVENT" ? 1 : name == "END_EVENT" ? -1 : 0;
            if (depth == 0)
                break;
            out.push_back(name);
        } else if (name == "BEGIN_EVENT" && ++begins == nth) {
            depth = 1;
        }
    }
    return out;
}

TEST_F(RenderFrameTest, TheSortedPassDrawsTheTranslucentSetsUnderScaledLightsAndPutsTheLightsBack) {
    AXModelBase solid, glass;
    place(solid, "solid.g1m", 0.0f, 0.0f, 0.0f);
    place(glass, "glass.g1m", 0.0f, 0.0f, -50.0f);
    glass.m_color[3] = 0.5f;
    ASSERT_TRUE(manager.getLightSet().setAmbient(Vector4(0.25f, 0.5f, 0.75f, 1.0f), 0));
    // A scale of 2 makes a missing restore visible: lights left scaled would differ from the 0.25,
    // 0.5, 0.75 set above.
    environment.indirectStage.ambientLightScale = 2.0f;
    ASSERT_EQ(manager.getSemiTransOrderMode(), 0u) << "the depth-sorted order is the default";

    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    // Event markers must be on for this test, since commandsInEvent finds the pass by its event
    // text and would return nothing without it.
    ASSERT_TRUE(device->setEventMarkersEnabled(true));
    // A frame fills the coordinators; the pass then records on the device through a scene there.
    const auto sortedPass = [&]() {
        // Two steps on two contexts. The frame goes to the context that records nothing and only
        // fills the coordinators; the pass is then run by itself on the device. For that, the
        // manager's scene is exchanged for one that belongs to the device.
        manager.render(context);
        vxgl::CScene* onDevice = vxgl::CScene::create(device.get(), nullptr);
        manager.scene = onDevice;
        // Created after the frame and after the scene, so that what is read back starts with the
        // pass itself.
        const testsupport::RecordedCommands recorded(*device.get());
        manager.renderSemiTransZSort(*device.get(), 1);
        // The fixture's scene goes back in before the device's scene is released, so the manager
        // does not keep a pointer to a released object. This also leaves the next call of the
        // lambda a manager in its usual state.
        manager.scene = &scene;
        if (onDevice != nullptr)
            onDevice->release();
        return commandsInEvent(recorded, RenderManager::kSemiTransEventName);
    };
    // The sorted group's back draw ran inside the pass: its state turns depth writes off.
    EXPECT_EQ(sortedPass(), (Lines{"ALPHA_TEST_ENABLE", "DEPTH_WRITE_ENABLE", "ALPHA_TEST_ENABLE",
                                   "DEPTH_WRITE_ENABLE", "ALPHA_TEST_ENABLE"}));
    ASSERT_NE(manager.sceneContext, nullptr);
    // Compared exactly with the values set at the start of the test. This works only if the pass
    // puts the original lights back; undoing its scale by arithmetic could leave rounding errors.
    EXPECT_EQ(manager.sceneContext->getAmbientColor(), Vector4(0.25f, 0.5f, 0.75f, 1.0f))
        << "the lights the pass scaled are put back";

    EXPECT_EQ(glass.getCurrentModelObject()->semiTransKind, 0u) << "the character group's run kind";

    // A map model's run is kind 3: alpha testing off, depth writes as the field says.
    glass.m_drawKind = 3;
    // The two settings of this switch are told apart by the recorded list: with depth writes
    // allowed, one more DEPTH_WRITE_ENABLE follows at the end. The kind comes from the draw kind
    // set above, which the next call's frame passes on to the model object.
    manager.setFieldSemiTransWriteDepth(false);
    EXPECT_EQ(sortedPass(), (Lines{"ALPHA_TEST_ENABLE", "DEPTH_WRITE_ENABLE", "ALPHA_TEST_ENABLE"}));
    EXPECT_EQ(glass.getCurrentModelObject()->semiTransKind, 3u);
    manager.setFieldSemiTransWriteDepth(true);
    EXPECT_EQ(sortedPass(), (Lines{"ALPHA_TEST_ENABLE", "DEPTH_WRITE_ENABLE", "ALPHA_TEST_ENABLE", "DEPTH_WRITE_ENABLE"}));

    // In another order mode the sorted group collects nothing, and the pass draws nothing.
    manager.setSemiTransOrderMode(1);
    // The one alpha test command belongs to the pass itself. It comes even when there is nothing
    // to draw, so an empty list would mean that the event was not found.
    EXPECT_EQ(sortedPass(), Lines{"ALPHA_TEST_ENABLE"});
}

// A one-pass shader that notes, at each pass it is set to, how many point lights the scene
// context holds.
class PointCountShader : public vxgl::CShader {
public:
    // Answers with one pass per draw, so each draw calls setPass once and adds one entry to
    // counts. The length of counts is then the number of draws and the values are the lights in
    // force at each. The scene context is only borrowed and must outlive the shader.
    explicit PointCountShader(const vxgl::CSceneContext* lights) : m_lights(lights) {}
    bool begin() override { return true; }
    void end() override {}
    uint32_t getPassCountCommitted() override { return 1; }
    bool setPass(int32_t) override {
        counts.push_back(m_lights->getPointLightCount());
        return true;
    }
    std::vector<int32_t> counts;

private:
    const vxgl::CSceneContext* m_lights;
};

// The refracting characters are lit by the character record with the whole light list, as the
// map is: the two lights nearest the view's target are the other character passes' set-up.
TEST_F(RenderFrameTest, TheRefractionPassesLightTheirObjectsWithTheWholeLightList) {
    AXModelBase glass;
    place(glass, "glass.g1m", 0.0f, 0.0f, 0.0f);
    // Three lights far apart; the view looks at the first.
    for (float x : {0.0f, 300.0f, 600.0f}) {
        // The lights sit 300 apart, so which two are nearest to the view's target at the origin is
        // clear: those at 0 and 300. A pass that used the short list would count 2 here and not 3.
        ambrix::AXPointLight light;
        light.position.set(x, 0.0f, 0.0f, 1.0f);
        light.attenuation.set(0.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(manager.getLightSet().setPointLight(light, -1));
    }
    manager.render(context);
    ASSERT_NE(manager.sceneContext, nullptr);
    const int32_t all = manager.sceneContext->getPointLightCount();
    // With fewer than three lights in the context the whole list could not be told from the two
    // nearest, and the comparisons below would prove nothing. The test therefore stops here in
    // that case.
    ASSERT_GE(all, 3) << "the scene context holds the whole list between passes";

    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    const testsupport::SceneTargets targets(device.get(), 5);
    ASSERT_TRUE(ambrix::initRenderResources(device.get()));
    // The passes are called directly, outside a frame, so the test pushes the colour target they
    // draw into itself. It is popped at the end, before the render resources go.
    vxgl::CDX11Surface* colour[1] = {ambrix::getSharedRenderTarget(2)->getSurface(0)};
    ASSERT_TRUE(device->pushColorTargets(colour, 1, true, 0, 0));
    vxgl::CScene* onDevice = vxgl::CScene::create(device.get(), nullptr);
    ASSERT_NE(onDevice, nullptr);
    PointCountShader spy(manager.sceneContext);
    // Slot 1 is the slot of the mesh entry in the placed model's data, so this shader is the one
    // the glass is drawn with.
    onDevice->setShader(1, &spy);
    manager.scene = onDevice;

    struct Pass {
        const char* name;
        // A pointer to a member function lets one loop run both passes through the same checks;
        // they differ only in the expected number of draws.
        void (RenderManager::*run)(vxgl::CDX11SynergisticGraphicsContext&);
        size_t draws; // the glass's front group: depth and colour in each of two passes, or colour
    };
    const Pass passes[] = {{"refractionPass", &RenderManager::refractionPass, 4},
                           {"refractionPassInReflection", &RenderManager::refractionPassInReflection, 2}};
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        // Emptied for each pass, since the shader stays in its slot across both and its entries
        // would otherwise add up.
        spy.counts.clear();
        (manager.*pass.run)(*device.get());
        // Built with parentheses, the vector holds pass.draws copies of all: for the first pass
        // with three lights, {3, 3, 3, 3}. This checks the number of draws and the light count of
        // each at once.
        EXPECT_EQ(spy.counts, std::vector<int32_t>(pass.draws, all));
        EXPECT_EQ(manager.sceneContext->getPointLightCount(), all) << "the pass ends its upload";
    }

    // The order matters. The manager gets the fixture's scene back before the device's scene is
    // released, and the slot is emptied because the shader is a local variable that ends with the
    // test.
    manager.scene = &scene;
    onDevice->setShader(1, nullptr);
    onDevice->release();
    device->popRenderTargets(0);
    ambrix::releaseRenderResources();
}

TEST_F(RenderFrameTest, ShadowCastersComeFromTheBoxTowardTheLight) {
    ambrix::AXDirectionalLight sun;
    // The light shines straight down, so a caster far above the view can throw its shadow into it,
    // and one far below cannot. That is what separates the models at y 3000 and y -5000.
    sun.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(sun, 0));
    AXModelBase above, below, hidden, flat, far, faded;
    place(above, "above.g1m", 0.0f, 3000.0f, 0.0f); // out of view, between the view and the sun
    place(below, "below.g1m", 0.0f, -5000.0f, 0.0f);
    place(hidden, "hidden.g1m", 0.0f, 3000.0f, 0.0f);
    hidden.m_castsShadow = false;
    place(flat, "flat.g1m", 0.0f, 0.0f, 0.0f);
    place(far, "far.g1m", 0.0f, 0.0f, -800.0f);
    place(faded, "faded.g1m", 2.0f, 0.0f, 0.0f);
    faded.m_color[3] = 0.0f; // not drawn, but still casts
    // The splits are view depths. The flat model at depth 100 falls in the first face, which ends
    // at 500, and the far one at 900 in the second, which ends at 1000.
    const float splits[2] = {500.0f, 1000.0f};
    useShadowFaces(2, splits);
    // Large enough that no model in this test is left out for its distance. The last part of the
    // test lowers it to see the limit work.
    manager.setShadowDistance(20000.0f);

    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    ASSERT_TRUE(device->setEventMarkersEnabled(true));
    // Held in an optional so that the recording can be ended by hand, before the second frame is
    // rendered.
    std::optional<testsupport::RecordedCommands> recorded(std::in_place, *device.get());
    manager.render(context);

    EXPECT_FALSE(above.m_visibleThisFrame);
    EXPECT_TRUE(above.m_shadowVisibleThisFrame);
    EXPECT_FALSE(below.m_shadowVisibleThisFrame);
    EXPECT_FALSE(hidden.m_shadowVisibleThisFrame);
    EXPECT_TRUE(faded.m_shadowVisibleThisFrame);
    EXPECT_NEAR(faded.m_cameraDistance.load(), std::sqrt(4.0f + 100.0f * 100.0f), 1e-3f)
        << "a caster that is not drawn still gets its distance";
    // The snapshot keeps one place for each registered model, in the order of placement, and
    // blanks those not drawn. The model above is null here although it casts, so the shadow job
    // cannot be relying on this list after the blanking.
    EXPECT_EQ(manager.getSnapshot(),
              (std::vector<AXModelBase*>{nullptr, nullptr, nullptr, &flat, &far, nullptr}))
        << "only what is drawn stays in the snapshot";
    // The order goes by distance to the eye: 100 for the flat model and about 3002 for the one
    // above, the root of 100 squared plus 3000 squared.
    EXPECT_EQ(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 0)),
              (std::vector<const void*>{flat.getCurrentModelObject(), above.getCurrentModelObject()}))
        << "the near face, near to far";
    EXPECT_EQ(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 1)), std::vector<const void*>{far.getCurrentModelObject()})
        << "each caster goes only to the faces its box reaches";
    EXPECT_EQ(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 2)), std::vector<const void*>{}) << "the mapper has two faces";
    // The faces record on the main recording context, the device.
    const Lines events = recorded->eventTexts();
    recorded.reset();
    // The event text counts faces from 1 and names the number of faces after the slash. Checking
    // for a third face as well shows that the loop stops at the mapper's count.
    EXPECT_EQ(std::count(events.begin(), events.end(), "ShadowMap Face 1/2"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ShadowMap Face 2/2"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ShadowMap Face 3/2"), 0);

    // Beyond the shadow distance nothing casts (the flat box is 100 away, the one above 3000).
    manager.setShadowDistance(500.0f);
    manager.render(context);
    EXPECT_EQ(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 0)), std::vector<const void*>{flat.getCurrentModelObject()});
}

// Light bounces off what the camera does not see: the light propagation picks its casters from
// every registered model inside its grid, not from the culled snapshot of what is drawn.
TEST_F(RenderFrameTest, LightCastersOutOfViewStillReachTheLightPropagation) {
    LPVManager* lpv = LPVManager::getInstance();
    ASSERT_NE(lpv, nullptr);
    // 8 cells of 100 around the eye at z 100 looking down -z: the grid spans z -600 to 200.
    ambrix::EnvLPV block;
    // Eight cells of 100 make a grid 800 long on each axis. A small cell count keeps the expected
    // borders easy to work out.
    block.width = block.height = block.depth = 8;
    block.voxelSize = 100.0f;
    lpv->readEnvironment(block);
    AXModelBase seen, behind, outside, dark;
    place(seen, "seen.g1m", 0.0f, 0.0f, 0.0f);
    place(behind, "behind.g1m", 0.0f, 0.0f, 150.0f);
    // At z -900 this model lies outside the grid. The dark one at the origin lies inside, so only
    // its unset light-casting flag can keep it out of the result.
    place(outside, "outside.g1m", 0.0f, 0.0f, -900.0f);
    place(dark, "dark.g1m", 10.0f, 0.0f, 0.0f);
    for (AXModelBase* model : {&seen, &behind, &outside})
        model->m_castsLight = true;

    manager.render(context);

    EXPECT_FALSE(behind.m_visibleThisFrame) << "behind the eye";
    // This is the point of the test: the model is missing from the culled snapshot and must still
    // be among the casters below. Without this check, a culling that failed to remove it would let
    // the test pass for the wrong reason.
    EXPECT_EQ(std::count(manager.getSnapshot().begin(), manager.getSnapshot().end(), &behind), 0);
    std::vector<AXModelBase*> casters;
    for (const LPVManager::Caster& caster : lpv->getCasters())
        casters.push_back(caster.model);
    EXPECT_EQ(casters, (std::vector<AXModelBase*>{&seen, &behind}));
}

// A shadow range that ends before the later cascades start leaves their faces empty.
TEST_F(RenderFrameTest, ShadowRangeBeforeTheLaterCascadesSkipsTheirFaces) {
    ambrix::AXDirectionalLight sun;
    sun.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(sun, 0));
    AXModelBase models[4];
    // With the eye at z 100 these give view depths of 100, 250, 450 and 800. Against the splits
    // 150, 300, 500 and 1000, each falls in a face of its own, so an empty face can only mean a
    // skipped one.
    const float depths[4] = {0.0f, -150.0f, -350.0f, -700.0f}; // one in each cascade
    for (int i = 0; i < 4; ++i)
        place(models[i], "cascade" + std::to_string(i) + ".g1m", 0.0f, 0.0f, depths[i]);
    const float splits[4] = {150.0f, 300.0f, 500.0f, 1000.0f};
    useShadowFaces(4, splits);
    // The range is 900. In the cases below a cascade start of 100 lies within it, while starts of
    // 1000 and 2000 lie beyond it.
    manager.setShadowDistance(900.0f);
    struct Case {
        float cascade2Start, cascade3Start;
        std::vector<bool> filled;
    };
    const Case cases[] = {
        {0.0f, 0.0f, {true, true, true, true}},
        {100.0f, 1000.0f, {true, true, true, false}}, // the third start lies beyond the range
        {1000.0f, 2000.0f, {true, true, false, false}}, // both starts do
    };
    for (const Case& c : cases) {
        environment.shadowMap.cascade2Start = c.cascade2Start;
        environment.shadowMap.cascade3Start = c.cascade3Start;
        // The same models and mapper serve each case, so a face that was filled in the case before
        // must come out empty when its cascade is skipped. Old records left in a coordinator would
        // fail here.
        manager.render(context);
        for (int32_t face = 0; face < 4; ++face)
            EXPECT_EQ(!entryModels(FrameworkProbe::shadowFaceCoordinator(manager, face)).empty(), c.filled[size_t(face)])
                << "face " << face << " with starts " << c.cascade2Start << ", " << c.cascade3Start;
    }
}

// A face whose casters draw nothing (its only caster a model without shadow geometry) is
// cleared once; the frames after leave its pass out, where each pushed and cleared it again, until
// something is drawn into it.
TEST_F(RenderFrameTest, AFaceWhoseCastersDrawNothingIsClearedOnce) {
    ambrix::AXDirectionalLight sun;
    sun.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(sun, 0));
    AXModelBase caster, bare, farCaster;
    // View depths again decide the faces: the caster is at 100, inside the first split of 150, and
    // the bare model at 800, inside the second face.
    place(caster, "caster.g1m", 0.0f, 0.0f, 0.0f);
    place(bare, "bare.g1m", 0.0f, 0.0f, -700.0f, false); // alone in the second cascade
    const float splits[2] = {150.0f, 1000.0f};
    vxgl::CCascadeShadowMapper* mapper = useShadowFaces(2, splits);
    manager.setShadowDistance(20000.0f);
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    ASSERT_TRUE(device->setEventMarkersEnabled(true));
    constexpr int32_t kDepthFormat = 20;
    vxgl::CDX11Texture* maps[2] = {device->createRenderTarget(64, 64, 1, kDepthFormat, 0, 0),
                                   device->createRenderTarget(64, 64, 1, kDepthFormat, 0, 0)};
    ASSERT_NE(maps[0], nullptr);
    ASSERT_NE(maps[1], nullptr);
    ASSERT_TRUE(mapper->setRenderTargets(maps, nullptr, 2));
    // The faces open on the scene's context: a scene on the device.
    vxgl::CScene* onDevice = vxgl::CScene::create(device.get(), nullptr);
    ASSERT_NE(onDevice, nullptr);
    manager.scene = onDevice;

    // The render-target pushes recorded inside each face's event, frame by frame.
    std::vector<std::vector<int>> pushes;
    // Walks the command names and keeps the event index in step by advancing it at each
    // BEGIN_EVENT. Any other event, and any END_EVENT, sets face to -1, so a push is counted only
    // while the last marker seen opened one of the two faces.
    auto renderFrame = [&] {
        testsupport::RecordedCommands recorded(*device.get());
        manager.render(context);
        const Lines names = recorded.names();
        const Lines events = recorded.eventTexts();
        std::vector<int> faces(2, 0);
        size_t event = 0;
        int face = -1;
        for (const std::string& name : names) {
            if (name == "BEGIN_EVENT") {
                const std::string& text = events[event++];
                face = text == "ShadowMap Face 1/2" ? 0 : text == "ShadowMap Face 2/2" ? 1 : -1;
            } else if (name == "END_EVENT") {
                face = -1;
            } else if (name == "PUSH_RENDER_TARGETS" && face >= 0) {
                ++faces[size_t(face)];
            }
        }
        pushes.push_back(faces);
    };
    for (int frame = 0; frame < 3; ++frame) {
        renderFrame();
        // The mask has one bit per face, so 3 means that both have casters in reach. The bare
        // model's face is therefore left out later because nothing was drawn into it, not because
        // it had no casters.
        EXPECT_EQ(mapper->getContentMask(), 3u) << "the bare model's box still reaches its face";
    }
    EXPECT_EQ(pushes, (std::vector<std::vector<int>>{{1, 1}, {1, 0}, {1, 0}}));
    // Only the two low bits are looked at, since the mapper has two faces here. The value 1 means
    // that the first face holds drawn content and the second does not.
    EXPECT_EQ(mapper->getDirtyMask() & 3u, 1u) << "the second face holds only its clear";

    // A caster that draws comes into the second face: it is pushed again.
    place(farCaster, "far-caster.g1m", 0.0f, 0.0f, -650.0f);
    renderFrame();
    EXPECT_EQ(pushes.back(), (std::vector<int>{1, 1}));
    EXPECT_EQ(mapper->getDirtyMask() & 3u, 3u);

    // Takes everything apart from the outside in: the manager drops the device's scene, the scene
    // drops the mapper, and the mapper's targets are set to null before the test releases the
    // textures it made.
    manager.scene = &scene;
    onDevice->setShadowMapper(nullptr);
    onDevice->release();
    vxgl::CDX11Texture* none[2] = {};
    mapper->setRenderTargets(none, nullptr, 2);
    maps[0]->release();
    maps[1]->release();
}

TEST_F(RenderFrameTest, EachShadowFaceDrawsWithItsCascadesBiasPair) {
    ASSERT_TRUE(ambrix::createSharedRenderResources());
    ambrix::SharedRenderResources* shared = ambrix::getSharedRenderResources();
    environment.shadowMap.cascadeStart = 10.0f;
    environment.shadowMap.cascade2Start = 20.0f;
    environment.shadowMap.cascade3Start = 30.0f;
    environment.shadowMap.eraseFarEnd = 40.0f;
    // Each bias has a value of its own, so a result read from the wrong field or the wrong cascade
    // gives a different number. The unnumbered fields serve the first face and the fields with a 1
    // the second.
    environment.shadowMap.slopeBias = 0.001f;
    environment.shadowMap.cascade1SlopeBias = 0.002f;
    environment.shadowMap.biasForShadowBiasAccessory = 0.01f;
    environment.shadowMap.biasForCascade1BiasAccessory = 0.02f;
    shared->setEnvironment(&environment);
    vxgl::CShadowBiasSource* source = vxgl::CShadowBiasSource::create(nullptr);
    ASSERT_NE(source, nullptr);
    // The source is installed globally, which is why the test takes it out again before releasing
    // it. A source left behind would reach the tests that run later.
    vxgl::setShadowBiasSource(source);
    const float splits[4] = {150.0f, 300.0f, 500.0f, 1000.0f};
    struct Case {
        uint32_t faces;
        float slope, accessory;
    };
    // The values left behind are the last face's.
    for (const Case& c : {Case{1, 0.001f, 0.01f}, Case{2, 0.002f, 0.02f}}) {
        // Returns the same mapper as in the case before, now with another number of faces. The
        // checks below so also show that the second run replaces the values of the first.
        vxgl::CCascadeShadowMapper* mapper = useShadowFaces(c.faces, splits);
        manager.render(context);
        EXPECT_EQ(mapper->getDepthBias(), RenderManager::kShadowFaceDepthBias) << c.faces;
        EXPECT_EQ(mapper->getConstantBias(), c.slope) << c.faces;
        EXPECT_EQ(source->slopeBias, c.accessory) << c.faces;
    }
    vxgl::setShadowBiasSource(nullptr);
    source->release();
    ambrix::destroySharedRenderResources();
}

// The shadow faces draw without the slot shaders of the materials the shader table excludes from
// shadows; the other slots keep theirs.
TEST_F(RenderFrameTest, TheShadowPassClearsTheSlotsOfShadowExcludedShaders) {
    // The shader needs no behaviour, since the test compares only addresses in the slots.
    struct PlainShader : vxgl::CShader {};
    PlainShader excluded, kept;
    ambrix::AXResourceHandle excludedHandle{0, 1}, keptHandle{0, 2};
    excludedHandle.setResource(&excluded);
    keptHandle.setResource(&kept);
    ambrix::ShaderTableEntry first;
    first.handle = &excludedHandle;
    first.kind = 8;
    first.name = "GLASS";
    first.slot = 6;
    first.scm = 1;
    // The second entry is a copy that differs in handle, name, slot and scm. The entry with scm 1
    // is the one taken out of its slot.
    ambrix::ShaderTableEntry second = first;
    second.handle = &keptHandle;
    second.name = "STONE";
    second.slot = 7;
    second.scm = 0;
    ambrix::shaderTableEntries() = {first, second};
    // Both slots are filled first, so that an empty slot 6 afterwards shows a removal and not a
    // slot that never had a shader.
    scene.setShader(6, &excluded);
    scene.setShader(7, &kept);
    const float splits[4] = {150.0f, 300.0f, 500.0f, 1000.0f};
    useShadowFaces(1, splits);
    // Only the shadow pass is run, not a whole frame, so a later pass cannot put the slot's shader
    // back before the check.
    manager.shadowPass();
    EXPECT_EQ(scene.getShader(6), nullptr) << "excluded from the shadow faces";
    EXPECT_EQ(scene.getShader(7), &kept);
    // The shaders and handles are local variables, so the scene slot, the table and the handles
    // all let go of them before the test ends. Slot 6 is already empty at this point.
    scene.setShader(7, nullptr);
    ambrix::shaderTableEntries().clear();
    excludedHandle.setResource(nullptr);
    keptHandle.setResource(nullptr);
}

// The forward outline draws with the outline shaders in the slots and gives the registered shaders
// their slots back afterwards.
TEST_F(RenderFrameTest, TheForwardOutlinePutsTheRegisteredShadersBack) {
    struct PlainShader : vxgl::CShader {};
    PlainShader toon;
    ambrix::AXResourceHandle handle{0, 1};
    handle.setResource(&toon);
    ambrix::ShaderTableEntry entry;
    entry.handle = &handle;
    entry.kind = 8;
    entry.name = "CharaToon";
    entry.slot = 6;
    entry.autoload = 1;
    // Marks the entry for the outline. It also has a kind, a slot and a loaded resource, so the
    // slot can be filled again from the table.
    entry.outline = 1;
    ambrix::shaderTableEntries() = {entry};
    // The slot starts empty and holds the toon shader after the pass. What is put back therefore
    // comes from the shader table and not from a copy of what the slot held before.
    scene.setShader(6, nullptr);
    manager.grassBlendPass(context);
    EXPECT_EQ(scene.getShader(6), &toon) << "the registered shader is back in its slot";
    scene.setShader(6, nullptr);
    ambrix::shaderTableEntries().clear();
    handle.setResource(nullptr);
}

// A model that notes which thread updated it, and how often.
class CountedModel : public AXModelBase {
public:
    // Notes the call and then runs the real update, so the model still behaves like an ordinary
    // one. Relaxed order is enough for a counter that is only read after the frame has waited for
    // its threads. The thread id is a plain member, which holds as long as a single thread updates
    // a model in a frame, and that is what the test checks.
    void updateIfActive() override {
        updates.fetch_add(1, std::memory_order_relaxed);
        thread = std::this_thread::get_id();
        AXModelBase::updateIfActive();
    }
    std::atomic<int32_t> updates{0};
    std::thread::id thread;
};

// The three threads are the caller of prepareFrame and the manager's two side threads, which are
// checked first. Without them the share would run on one thread and the test would prove little.
TEST_F(RenderFrameTest, VisibilityHandsEachModelToExactlyOneOfThreeThreads) {
    ASSERT_NE(FrameworkProbe::sideThread(manager, 0), nullptr);
    ASSERT_NE(FrameworkProbe::sideThread(manager, 1), nullptr);
    EXPECT_STREQ(FrameworkProbe::sideThread(manager, 0)->getName(), "RegisterModelInit");
    // A deque keeps the models where they are while more are added. The manager holds their
    // addresses from the moment they are placed, and the child holds the address of its parent.
    std::deque<CountedModel> models;
    for (int i = 0; i < 300; ++i)
        place(models.emplace_back(), "counted" + std::to_string(i) + ".g1m", float(i % 20) - 10.0f, 0.0f,
              i % 3 == 0 ? 500.0f : 0.0f); // every third behind the eye
    CountedModel& child = models.emplace_back();
    place(child, "child.g1m", 0.0f, 0.0f, 500.0f);
    // Model 1 stands in view, as 1 is not a multiple of 3. The child itself is behind the eye, so
    // it can only be drawn because of its parent.
    child.m_parent = &models[1];

    for (int frame = 0; frame < 3; ++frame) {
        // Set back to 0 before each frame, because place has already called the update once and
        // the frames before have added theirs.
        for (CountedModel& model : models)
            model.updates = 0;
        manager.prepareFrame();
        for (const CountedModel& model : models)
            ASSERT_EQ(model.updates.load(), 1) << "frame " << frame;
    }
    size_t kept = 0;
    for (AXModelBase* entry : manager.getSnapshot())
        kept += entry != nullptr ? 1 : 0;
    // Of the 300 models, those with an index divisible by 3 stand behind the eye. That is 100,
    // which leaves 200 in view, and the attached child makes 201.
    EXPECT_EQ(kept, 201u) << "the 200 in view and the child drawn with its parent";
    EXPECT_TRUE(child.m_visibleThisFrame) << "never tested while attached";
    EXPECT_EQ(child.thread, std::this_thread::get_id()) << "attached models go after the parallel share";
}

// A model that reads its own visible-this-frame flag in the middle of its view test, as a reader on
// another thread may at any moment.
class WatchedModel : public AXModelBase {
public:
    // Called in the middle of the manager's view test, which makes it a place to read the flag at
    // that moment. A test that first cleared the flag and set it again later would leave a false
    // here for a model in view. The answer false keeps attached effects from affecting the result.
    bool hasAttachedEffects() override {
        seenMidTest.push_back(m_visibleThisFrame.load());
        return false;
    }
    std::vector<bool> seenMidTest;
};

TEST_F(RenderFrameTest, AModelInViewNeverReadsAsHiddenWhileItIsTested) {
    WatchedModel inView, behind;
    place(inView, "watched.g1m", 0.0f, 0.0f, 0.0f);
    place(behind, "watched-behind.g1m", 0.0f, 0.0f, 300.0f);
    // Two frames are needed. In the first the flag still holds its starting value, which is true
    // even for the model behind the eye; only in the second does it hold the answer of a real
    // test.
    for (int frame = 0; frame < 2; ++frame)
        manager.prepareFrame();
    // Each frame's test ran with the answer of the frame before still standing: true for the model
    // in view, false for the one behind the eye after its first frame.
    EXPECT_EQ(inView.seenMidTest, (std::vector<bool>{true, true}));
    EXPECT_EQ(behind.seenMidTest, (std::vector<bool>{true, false}));
    EXPECT_TRUE(inView.m_visibleThisFrame);
    EXPECT_FALSE(behind.m_visibleThisFrame);
}

TEST_F(RenderFrameTest, AnAsynchronousSnapshotIsWhatTheNextFrameSees) {
    AXModelBase first, second;
    place(first, "first.g1m", 0.0f, 0.0f, 0.0f);
    // Takes the list on another thread. The snapshot stays pending until the next prepareFrame
    // collects it, which is why the flag is read both before and after.
    manager.startSnapshotAsync();
    EXPECT_TRUE(manager.isSnapshotPending());
    manager.prepareFrame();
    EXPECT_FALSE(manager.isSnapshotPending());
    EXPECT_EQ(manager.getSnapshot(), std::vector<AXModelBase*>{&first});

    // One taken while the list was empty is taken again by the frame.
    manager.clearDrawList();
    // The snapshot is started while no object is registered, and the second model joins only
    // afterwards. A frame that used the empty result would show nothing, so a size of 1 proves
    // that the list was read again.
    manager.startSnapshotAsync();
    place(second, "second.g1m", 0.0f, 0.0f, 0.0f);
    manager.prepareFrame();
    EXPECT_EQ(manager.getSnapshot().size(), 1u);
}

// Objects join and leave from another thread while frames are drawn (run it under the thread
// sanitizer too).
TEST_F(RenderFrameTest, ObjectsJoinAndLeaveWhileFramesRun) {
    // Deques, since the manager and the second thread hold the addresses of these models while
    // others are still being added.
    std::deque<AXModelBase> steady, moving;
    for (int i = 0; i < 40; ++i)
        place(steady.emplace_back(), "steady" + std::to_string(i) + ".g1m", float(i), 0.0f, 0.0f);
    for (int i = 0; i < 40; ++i) {
        place(moving.emplace_back(), "moving" + std::to_string(i) + ".g1m", float(i), 2.0f, 0.0f);
        // Loading and placing is done on this thread before the other one starts. The mover then
        // only adds and removes, so the test exercises the draw list and not the loading.
        manager.removeObject(&moving.back());
    }
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        // The stop flag is read only between rounds, and a round ends with the removal of all
        // moving models. Whenever the thread stops, the list is back to the steady ones.
        while (!stop.load()) {
            for (AXModelBase& model : moving)
                manager.addObject(&model, 0);
            for (AXModelBase& model : moving)
                manager.removeObject(&model);
        }
    });
    for (int frame = 0; frame < 20; ++frame)
        manager.render(context);
    stop = true;
    // Joined before the counts are read. From here on only this thread touches the list, so the 40
    // steady models are an exact result and not a momentary one.
    mover.join();
    EXPECT_EQ(manager.getObjects(0).size(), steady.size());
    // One more frame without the mover shows that the records follow the list again: 40 objects
    // give 40 records, with none left over from the moving ones.
    manager.render(context);
    EXPECT_EQ(manager.getGroupCoordinator(0)->getDrawRecordsUsed(), steady.size());
}

TEST_F(RenderFrameTest, InitializeMakesThePassObjectsAndTheyTakeTheEnvironment) {
    ambrix::AmbientOcclusionRenderer* occlusion = manager.getAmbientOcclusionRenderer();
    ambrix::HeightFogRenderer* fog = manager.getHeightFogRenderer();
    ambrix::S4SkinRenderer* skin = manager.getSkinRenderer();
    ASSERT_NE(occlusion, nullptr);
    ASSERT_NE(fog, nullptr);
    ASSERT_NE(skin, nullptr);
    environment.heightFog.layers[1].end = 77.0f;
    // The manager was initialized before it had an environment, so this call has to pass the
    // blocks on to pass objects that already exist. The two settings checks compare addresses,
    // while the fog check reads a value set just before.
    manager.setEnvironment(&environment);
    EXPECT_EQ(occlusion->getSettings(), &environment.ssao);
    EXPECT_EQ(fog->getLayers().layers[1].end, 77.0f);
    EXPECT_EQ(skin->getSettings(), &environment.s4);
    EXPECT_EQ(manager.countPassObjects(), 0) << "no shader files to load here: none has what it draws with";

    // One handed in before initialize stays in use; the manager's own waits beside it.
    ambrix::HeightFogRenderer mine;
    RenderManager other;
    other.setHeightFogRenderer(&mine);
    // The opposite order to the fixture: here the environment is set before initialize. The check
    // on the skin renderer shows that objects made later take the block already in force.
    other.environment = &environment;
    other.initialize(nullptr, RenderManager::kObjectCapacity);
    EXPECT_EQ(other.getHeightFogRenderer(), &mine);
    EXPECT_EQ(other.getSkinRenderer()->getSettings(), &environment.s4) << "the block in force reaches new objects";
}

TEST_F(RenderFrameTest, UnknownStandardMaterialNamesDrawWithSlotEight) {
    struct Case {
        const char* name;
        bool named;
    };
    // The first two names hold the marks that count, "PBB-Mm0N" and "STD". The lower-case "std" is
    // there to show that upper and lower case are told apart.
    const Case cases[] = {{"chr_PBB-Mm0N_skin", true}, {"bld_STD_wall", true}, {"bld_std_wall", false}, {"Water", false}};
    // The return value is kept to decide at the end whether this test takes the registry down, so
    // that a registry it did not set up is left alone.
    const bool ownRegistry = vxgl::setModelNameRegistry(true, 16, nullptr);
    for (const Case& c : cases) {
        // Set to 0 before each name. Otherwise the hash left by a matching name could still be in
        // the slot when the next case is checked.
        scene.setSlotHash(RenderManager::kStandardMaterialSlot, 0);
        const uint32_t hash = vxgl::hashName(c.name, 33);
        // The callback is handed only a hash, so it has to find the name in the registry. Without
        // this line each case would look like an unknown hash.
        vxgl::addModelName(hash, c.name);
        // The callback is a static function, so the manager is passed along as its last argument,
        // as a registered callback would receive it.
        RenderManager::onMissingShaderName(hash, 0, &manager);
        EXPECT_EQ(scene.getSlotHash(RenderManager::kStandardMaterialSlot) == hash, c.named) << c.name;
    }
    // A hash the registry does not know changes nothing.
    scene.setSlotHash(RenderManager::kStandardMaterialSlot, 7);
    RenderManager::onMissingShaderName(0x12345u, 0, &manager);
    EXPECT_EQ(scene.getSlotHash(RenderManager::kStandardMaterialSlot), 7u);
    if (ownRegistry)
        vxgl::setModelNameRegistry(false, 0, nullptr);
}

TEST_F(RenderFrameTest, AttachedModelsFollowTheirParentAndRemovalBlanksTheSnapshot) {
    AXModelBase parent, child, other;
    place(parent, "parent.g1m", 0.0f, 0.0f, 0.0f);
    place(child, "child.g1m", 0.0f, 0.0f, 500.0f); // behind the eye: never tested while attached
    child.m_parent = &parent;
    place(other, "other.g1m", 1.0f, 0.0f, 0.0f);
    manager.prepareFrame();
    EXPECT_EQ(manager.getSnapshot(), (std::vector<AXModelBase*>{&parent, &child, &other}));
    // Removal leaves a null in place instead of shortening the list. Jobs that go through the
    // snapshot by index therefore keep their indices, and the entry of the removed model is simply
    // passed over.
    manager.removeObject(&other);
    EXPECT_EQ(manager.getSnapshot()[2], nullptr) << "no job touches a model removed during its frame";

    // Hides the parent through its alpha alone; its box is still in view. The child has an opaque
    // colour of its own, so its null entry shows that it follows what was decided for its parent.
    // The list has two entries because the other model has left.
    parent.m_color[3] = 0.0f;
    manager.prepareFrame();
    EXPECT_EQ(manager.getSnapshot(), (std::vector<AXModelBase*>{nullptr, nullptr}));
    // Once detached, the child is tested with its own box at z 500, behind the eye, and
    // disappears. This gives the starting point for the box without extent below.
    child.m_parent = nullptr;

    // A box never computed (no extent) is not tested: it does not hide the model behind the eye.
    manager.prepareFrame();
    EXPECT_FALSE(child.m_visibleThisFrame) << "alone, its box behind the eye is tested";
    child.m_bounds.halfExtents = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    manager.prepareFrame();
    EXPECT_TRUE(child.m_visibleThisFrame);
}

TEST_F(RenderFrameTest, ForwardSequenceDrawsGroupsInItsOrder) {
    // Holds the forward path for the whole test and sets the switch back to 1 when it ends, also
    // when an assertion leaves the test early.
    RenderPathScope forward(0);
    AXModelBase models[6];
    for (int32_t group = 0; group < 6; ++group) {
        place(models[group], "group" + std::to_string(group) + ".g1m", float(group), 0.0f, 0.0f);
        models[group].setDrawKind(group);
    }
    // The order of the draw kinds matters here: group 0 now has only this semi-transparent model,
    // so the opaque one placed next supplies its front item.
    models[0].m_color[3] = 0.5f; // group 0 holds one semi-transparent set for the blend pass
    AXModelBase opaque;
    place(opaque, "opaque.g1m", 0.0f, 1.0f, 0.0f);
    const float splits[1] = {1000.0f};
    useShadowFaces(1, splits);
    // The steps of a frame are run one at a time, so that the forward sequence can be recorded
    // alone. prepareFrame makes the snapshot, runFrameJobs fills the coordinators from it, and
    // renderForward then draws from them.
    manager.prepareFrame();
    // The mask is opened to all groups for the jobs, so that each coordinator is filled, and group
    // 4 is taken out only afterwards. The loop below still finds group 4's model, since the
    // narrower mask does not empty what was collected.
    manager.setCoordinatorMask(RenderManager::kAllGroupsMask);
    manager.runFrameJobs(context);
    manager.setCoordinatorMask(RenderManager::kAllGroupsMask & ~(1u << 4));
    {
        testsupport::TestGraphicsDevice device;
        ASSERT_NE(device.get(), nullptr);
        ASSERT_TRUE(device->setEventMarkersEnabled(true));
        const testsupport::RecordedCommands recorded(*device.get());
        manager.renderForward(*device.get());
        EXPECT_EQ(recorded.eventTexts(), (Lines{"LightCulling", "ShadowMap Face 1/1"}))
            << "light culling and the shadow faces run again";
    }
    // What the forward groups draw: each group's opaque model in its front group, the
    // semi-transparent one of group 0 whole in its back group.
    for (int32_t group = 1; group < 6; ++group) {
        // Group 0 is checked separately below because it has two models, one for the front items
        // and one for the back items.
        const AXSceneCoordinator* coordinator = manager.getGroupCoordinator(group);
        EXPECT_EQ(itemModels(coordinator->frontItems(), coordinator->frontDrawCount()),
                  std::vector<const void*>{models[group].getCurrentModelObject()})
            << group;
    }
    const AXSceneCoordinator* objects = manager.getGroupCoordinator(0);
    EXPECT_EQ(itemModels(objects->frontItems(), objects->frontDrawCount()),
              std::vector<const void*>{opaque.getCurrentModelObject()});
    EXPECT_EQ(itemModels(objects->backItems(), objects->backDrawCount()),
              std::vector<const void*>{models[0].getCurrentModelObject()});
}

TEST_F(RenderFrameTest, EffectsArePreparedByTheirJobAndDrawnAndCompositedByTheEffectPass) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    vxgl::CDX11SynergisticGraphicsContext& rc = *device.get();
    ASSERT_TRUE(device->setEventMarkersEnabled(true));
    // The scene's set the effect layer is drawn over, and a full-size effect surface that fits it.
    vxgl::CDX11Surface* frame[1] = {device->getFrameColor()};
    // The effect pass needs a set to work over, and outside a frame there is none. The test pushes
    // one here and pops it at the end.
    ASSERT_TRUE(rc.pushRenderTargets(frame, device->getFrameDepth(), 1, true, 0, 0, 1.0f, 0));
    ambrix::EffectSurface surface;
    ASSERT_TRUE(surface.create(device.get(), 64, 32, 12, 0, 0));
    ambrix::setEffectSurfaces(&surface, nullptr);
    // Keeps the effects at full size, so that they go to the surface installed above. The surface
    // is 64 by 32 like the frame it is laid over.
    ambrix::setEffectResolutionMode(ambrix::EFFECT_FRAME_NEVER_SLOW);
    {
        const testsupport::RecordedCommands recorded(rc);
        manager.renderEffect(rc);
        EXPECT_TRUE(recorded.names().empty()) << "no effect manager: nothing recorded";
    }

    RecordingEffects effects;
    manager.setEffectManager(&effects);
    manager.setFrameTime(0.016f);
    manager.render(rc);
    // Exactly one entry with the time set above: the job updates once per frame and passes the
    // step on unchanged.
    EXPECT_EQ(effects.updates, std::vector<float>{0.016f});
    EXPECT_EQ(effects.calls, (Lines{"update", "prepare", "draw"}))
        << "the effect job updates and prepares the display lists, the effect pass draws them";
    EXPECT_NE(effects.fog, nullptr) << "prepared with the scene's fog";

    {
        const testsupport::RecordedCommands recorded(rc);
        manager.renderEffect(rc);
        // The second draw: the first came from the whole frame just before, and this one from
        // calling the pass directly.
        EXPECT_EQ(effects.groupDraws, 2);
        EXPECT_EQ(effects.drawnInto, surface.target()->getSurface(0)) << "into the effect surface";
        EXPECT_EQ(recorded.count("PUSH_RENDER_TARGETS"), 2) << "the effects' set over the scene depth, then the surface";
        EXPECT_EQ(recorded.count("2D_RECT"), 0) << "drawn, not composited";
        EXPECT_EQ(recorded.eventTexts(), Lines{"renderEffect"});
    }
    // Turns on the switch under which the pass also lays its surface over the scene. The same call
    // is then recorded again to show what is added: one rectangle and one more push.
    FrameworkProbe::setDeferredSwitch(manager, 2, true);
    {
        const testsupport::RecordedCommands recorded(rc);
        manager.renderEffect(rc);
        EXPECT_EQ(recorded.count("2D_RECT"), 1) << "the layer over the scene";
        const std::vector<std::vector<uint32_t>> pushes = recorded.operands("PUSH_RENDER_TARGETS");
        ASSERT_EQ(pushes.size(), 3u)
            << "the effects' set, drawn into the surface, then the surface cleared for the next frame";
        // The third push binds the same surface as the second, now only to clear it. Both operands
        // are read through the same helper, so they can be compared directly.
        EXPECT_EQ(testsupport::RecordedCommands::pushedColour(pushes[2], 0),
                  testsupport::RecordedCommands::pushedColour(pushes[1], 0));
        // The clear mask sits in bits 16 to 23 of the first word. Here its four low bits are set,
        // compared with six for the G-buffer push of a full frame.
        EXPECT_EQ(pushes[2][0] >> 16 & 0xFF, 15u);
    }
    // Three passes have drawn by now, but the lists were prepared only in the one full frame.
    // Calling the pass directly must not prepare them again.
    EXPECT_EQ(effects.draws, 1) << "the pass only draws what the job prepared";
    EXPECT_EQ(rc.getRenderTargetSet()->colors[0], device->getFrameColor()) << "every surface push popped";
    ambrix::setEffectSurfaces(nullptr, nullptr);
    ambrix::setEffectResolutionMode(ambrix::EFFECT_FRAME_ALWAYS_SLOW);
    rc.popRenderTargets(0);
}

// The effects are drawn under a set that keeps the scene's colour target and takes the render
// resources' scene depth, so they test against the scene whatever depth the caller had bound.
TEST_F(RenderFrameTest, TheEffectPassDrawsOverTheRenderResourcesSceneDepth) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    vxgl::CDX11SynergisticGraphicsContext& rc = *device.get();
    const testsupport::SceneTargets targets(device.get());
    ASSERT_TRUE(ambrix::initRenderResources(device.get()));
    vxgl::CDX11Texture* sceneDepth = ambrix::getSceneDepthTarget();
    ASSERT_NE(sceneDepth, nullptr);
    vxgl::CDX11Surface* frame[1] = {device->getFrameColor()};
    // The device's own depth is bound here on purpose and not the scene depth. A pass that simply
    // kept the caller's depth would then be caught by the comparison below.
    ASSERT_TRUE(rc.pushRenderTargets(frame, device->getFrameDepth(), 1, true, 0, 0, 1.0f, 0));
    const vxgl::S_RENDER_TARGET_SET* outer = rc.getRenderTargetSet();
    ambrix::EffectSurface surface;
    ASSERT_TRUE(surface.create(device.get(), 64, 32, 12, 0, 0));
    ambrix::setEffectSurfaces(&surface, nullptr);
    ambrix::setEffectResolutionMode(ambrix::EFFECT_FRAME_NEVER_SLOW);
    RecordingEffects effects;
    manager.setEffectManager(&effects);
    {
        const testsupport::RecordedCommands recorded(rc);
        manager.renderEffect(rc);
        // What a push of the frame colour over the scene depth records, for comparison.
        ASSERT_TRUE(rc.pushRenderTargets(frame, sceneDepth->getSurface(0), 1, true, 0, 0, 1.0f, 0));
        // The comparison push is undone at once. It is made while the recorder is running, so that
        // its operands appear as the third entry and have the same form as the two from the pass.
        rc.popRenderTargets(0);
        const std::vector<std::vector<uint32_t>> pushes = recorded.operands("PUSH_RENDER_TARGETS");
        ASSERT_EQ(pushes.size(), 3u);
        const auto depthOf = [](const std::vector<uint32_t>& push) {
            // Words 3 and 4 of a push hold the low and high halves of a 64-bit value for the
            // depth. A push with fewer words gives 0 instead of reading past the end.
            return push.size() > 4 ? uint64_t(push[3]) | uint64_t(push[4]) << 32 : 0;
        };
        EXPECT_EQ(depthOf(pushes[0]), depthOf(pushes[2])) << "the effects' set takes the scene depth";
        EXPECT_EQ(testsupport::RecordedCommands::pushedColour(pushes[0], 0),
                  testsupport::RecordedCommands::pushedColour(pushes[2], 0))
            << "and keeps the frame's colour target";
        EXPECT_EQ(depthOf(pushes[1]), depthOf(pushes[0])) << "the surface draws over that depth";
        EXPECT_EQ(effects.drawnInto, surface.target()->getSurface(0));
        EXPECT_EQ(effects.groupDraws, 1);
        ASSERT_NE(ambrix::getSceneRenderTarget(0), nullptr);
        // The recording manager noted this texture while it was drawing. The check after it reads
        // the current one, which shows that the exchange lasts only for the pass.
        EXPECT_EQ(effects.sampled, ambrix::getSceneRenderTarget(0)) << "the effects sample the scene drawn so far";
        EXPECT_NE(ambrix::getEffectSceneTexture(), ambrix::getSceneRenderTarget(0))
            << "and their own scene texture again after the pass";
    }
    // Comparing the set's address catches both a push that was left and a pop too many.
    EXPECT_EQ(rc.getRenderTargetSet(), outer) << "every set the pass pushed is popped";
    manager.setEffectManager(nullptr);
    ambrix::setEffectSurfaces(nullptr, nullptr);
    ambrix::setEffectResolutionMode(ambrix::EFFECT_FRAME_ALWAYS_SLOW);
    rc.popRenderTargets(0);
    ambrix::releaseRenderResources();
}

// The composite's fill has the alpha of its colour, 1. An alpha test the earlier passes left on
// that passes 1 is turned off around the fill (so the 2D path draws with its program that cannot
// discard) and on again after it; a test that would refuse the fill stays, as does a test that is off.
TEST_F(RenderFrameTest, TheCompositeFillsWithTheAlphaTestOffOnlyWhereTheTestLeftOnWouldPassItsFill) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    vxgl::CDX11SynergisticGraphicsContext& rc = *device.get();
    // Scene targets 0 to 4: the composite copies target 0 into target 4.
    const testsupport::SceneTargets targets(device.get(), 5);
    ASSERT_TRUE(ambrix::initRenderResources(device.get()));
    ASSERT_NE(ambrix::getSceneRenderTarget(4), nullptr);
    vxgl::CDX11Surface* frame[1] = {device->getFrameColor()};
    ASSERT_TRUE(rc.pushRenderTargets(frame, device->getFrameDepth(), 1, true, 0, 0, 1.0f, 0));
    // The fill has alpha 255 on this scale, and each case asks whether it passes. Function 4 needs
    // more than the reference: 255 over 100 passes, 255 over 255 does not. Function 6 also accepts
    // an equal value, so 250 passes, and function 0 refuses everything. Only an enabled test that
    // passes is switched off around the fill.
    const struct {
        bool enabled;
        uint32_t function, reference;
        Lines expected;
        const char* what;
    } cases[] = {
        {true, 4, 100, {"ALPHA_TEST_ENABLE", "2D_RECT", "ALPHA_TEST_ENABLE"}, "greater than 100: off for the fill"},
        {true, 6, 250, {"ALPHA_TEST_ENABLE", "2D_RECT", "ALPHA_TEST_ENABLE"}, "at least 250: off for the fill"},
        {true, 4, 255, {"2D_RECT"}, "greater than 255 refuses the fill: kept"},
        {true, 0, 0, {"2D_RECT"}, "never: kept"},
        {false, 4, 100, {"2D_RECT"}, "already off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // State is set before the recorder is made, so that these commands do not end up in the
        // list that is compared.
        rc.setAlphaTestFunc(c.function, c.reference);
        rc.setAlphaTestEnable(c.enabled);
        const testsupport::RecordedCommands recorded(rc);
        manager.finalComposite(rc);
        // Keeps just the two commands of interest, in order. The place of the rectangle between
        // the two switches is what shows that the test is off during the fill.
        Lines alphaAndFill;
        for (const std::string& name : recorded.names())
            if (name == "ALPHA_TEST_ENABLE" || name == "2D_RECT")
                alphaAndFill.push_back(name);
        EXPECT_EQ(alphaAndFill, c.expected);
        // Read from the context's state rather than the commands, so it also covers the cases
        // where nothing was recorded for the alpha test.
        EXPECT_EQ(rc.getRecordCache().alphaTest, c.enabled) << "the test is left as it was found";
        EXPECT_EQ(rc.getRecordCache().alphaFunc, c.function);
    }
    rc.setAlphaTestEnable(false);
    rc.popRenderTargets(0);
    ambrix::releaseRenderResources();
}

// The composite reads scene target 0 through the packed-float storage copy only where that copy
// writes what program 1 writes: a packed-float target made for unordered access, covered by the
// viewport texel for texel, and an alpha test that lets the fill pass. Anywhere else program 1.
TEST_F(RenderFrameTest, TheCompositeCopiesPackedTexelsOnlyFromATargetMadeForIt) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    vxgl::CDX11SynergisticGraphicsContext& rc = *device.get();
    const testsupport::SceneTargets targets(device.get(), 5);
    ASSERT_TRUE(ambrix::initRenderResources(device.get()));
    vxgl::CDX11HLPixelShader* packedCopy = rc.getServices()->get2DPackedFloatTexelCopyPixelShader();
    ASSERT_NE(packedCopy, nullptr);
    // The recorded command carries the shader as a 64-bit number in two words, so the pointer is
    // turned into the same form for the comparison.
    const uint64_t packedHandle = uint64_t(reinterpret_cast<uintptr_t>(packedCopy));
    vxgl::CDX11Surface* frame[1] = {device->getFrameColor()};
    ASSERT_TRUE(rc.pushRenderTargets(frame, device->getFrameDepth(), 1, true, 0, 0, 1.0f, 0));
    constexpr int32_t kPackedFloat = 107;
    constexpr int32_t kDisplayColour = 1;
    // The first case meets each condition. The four after it change one field each, so a failure
    // points at the condition that was ignored.
    const struct {
        int32_t format;
        bool unorderedAccess;
        bool alphaTestRefusesFill;
        uint32_t sourceWidth;
        bool packed;
        const char* what;
    } cases[] = {
        {kPackedFloat, true, false, 64, true, "packed floats made for unordered access"},
        {kPackedFloat, false, false, 64, false, "not made for unordered access"},
        {kDisplayColour, true, false, 64, false, "another format"},
        {kPackedFloat, true, true, 64, false, "an alpha test that refuses the fill"},
        {kPackedFloat, true, false, 32, false, "a source narrower than the composite's viewport"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vxgl::CDX11Texture* colours[5] = {};
        // Only target 0, the composite's source, varies with the case. The other four have the
        // same size and format in each case.
        for (int32_t i = 0; i < 5; ++i)
            colours[i] = device->createRenderTargetEx(i == 0 ? c.sourceWidth : 64, 32, 1, i == 0 ? c.format : kPackedFloat,
                                                      0, 0, i == 0 && c.unorderedAccess, 0, false);
        vxgl::CDX11Texture* depth = device->createRenderTarget(64, 32, 1, testsupport::SceneTargets::kDepthFormat, 0, 0);
        ambrix::setSceneRenderTargets(colours, 5, depth);
        // Greater than 255 can never hold, so this test would refuse the fill. It is always set
        // up, and the next line alone decides whether it is in force.
        rc.setAlphaTestFunc(4, 255);
        rc.setAlphaTestEnable(c.alphaTestRefusesFill);
        // Another program before the composite, so that its own choice is recorded.
        rc.setShaderProgram(0, nullptr);
        const testsupport::RecordedCommands recorded(rc);
        manager.finalComposite(rc);
        const std::vector<std::string> names = recorded.names();
        // Looks for the program in force at the fill. With two program commands before the
        // rectangle, programsBefore is 2 and programs[1] is the last one set. Programs set after
        // the fill do not count.
        const auto fill = std::find(names.begin(), names.end(), "2D_RECT");
        ASSERT_NE(fill, names.end());
        const auto programsBefore = std::count(names.begin(), fill, "2D_PIXEL_SHADER");
        const std::vector<std::vector<uint32_t>> programs = recorded.operands("2D_PIXEL_SHADER");
        ASSERT_GE(programsBefore, 1);
        const std::vector<uint32_t>& drawn = programs[size_t(programsBefore - 1)];
        ASSERT_EQ(drawn.size(), 2u);
        // Joins the low and high words back into the handle. A value of 0 stands for a built-in
        // program and not for a shader of the test's interest.
        const uint64_t handle = uint64_t(drawn[0]) | uint64_t(drawn[1]) << 32;
        EXPECT_EQ(handle == packedHandle, c.packed);
        if (!c.packed) {
            EXPECT_EQ(handle, 0u) << "program 1 of the built-in roles";
        }
        // The targets are taken out of the render state before they are released, and a new set is
        // made for the next case.
        ambrix::setSceneRenderTargets(nullptr, 0, nullptr);
        for (vxgl::CDX11Texture* colour : colours)
            colour->release();
        depth->release();
    }
    rc.setAlphaTestEnable(false);
    rc.popRenderTargets(0);
    ambrix::releaseRenderResources();
}

// Over a scene colour without alpha the composite's fill has alpha 1 everywhere, so the blend by
// the source alpha that the earlier passes left on is a plain write: it is off for the fill and on
// again after it. Over a scene colour with alpha, or with a blend that is no plain write at alpha 1
// (subtractive, by the target's colour), the fill blends as it found the state.
TEST_F(RenderFrameTest, TheCompositeFillsUnblendedOnlyFromASceneColourWithoutAlpha) {
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    vxgl::CDX11SynergisticGraphicsContext& rc = *device.get();
    const testsupport::SceneTargets targets(device.get(), 5);
    ASSERT_TRUE(ambrix::initRenderResources(device.get()));
    vxgl::CDX11Surface* frame[1] = {device->getFrameColor()};
    ASSERT_TRUE(rc.pushRenderTargets(frame, device->getFrameDepth(), 1, true, 0, 0, 1.0f, 0));
    constexpr int32_t kPackedFloat = 107;
    constexpr int32_t kDisplayColour = 1;
    // The cases rest on this property of the two formats, so it is checked first. If one of the
    // format codes behaved differently, the test would stop here instead of failing in a case.
    ASSERT_FALSE(vxgl::formatCodeKeepsAlpha(kPackedFloat));
    ASSERT_TRUE(vxgl::formatCodeKeepsAlpha(kDisplayColour));
    // At a source alpha of 1 this gives source times 1 plus target times 0, which is the same
    // result as the one-and-zero word below. Both can therefore be drawn with blending off. The
    // other two words still bring the target's colour in, or change the operation, so they must
    // stay on.
    constexpr uint32_t kSourceAlphaOver = 0x554400;   // source by its alpha, target by one minus it
    constexpr uint32_t kOneZero = 0x001100;           // source by one, target by zero
    constexpr uint32_t kSubtractive = 0x554401;       // the same factors, the colours subtracted
    constexpr uint32_t kByTargetColour = 0x006600;    // source by the target's colour
    const struct {
        int32_t format;
        uint32_t blendWord;
        Lines expected;
    } cases[] = {
        {kPackedFloat, kSourceAlphaOver, {"BLEND_ENABLE", "2D_RECT", "BLEND_ENABLE"}},
        {kPackedFloat, kOneZero, {"BLEND_ENABLE", "2D_RECT", "BLEND_ENABLE"}},
        {kPackedFloat, kSubtractive, {"2D_RECT"}},
        {kPackedFloat, kByTargetColour, {"2D_RECT"}},
        {kDisplayColour, kSourceAlphaOver, {"2D_RECT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " blend word " << std::hex << c.blendWord);
        vxgl::CDX11Texture* colours[5] = {};
        for (int32_t i = 0; i < 5; ++i)
            colours[i] = device->createRenderTarget(64, 32, 1, i == 0 ? c.format : kPackedFloat, 0, 0);
        vxgl::CDX11Texture* depth = device->createRenderTarget(64, 32, 1, testsupport::SceneTargets::kDepthFormat, 0, 0);
        ambrix::setSceneRenderTargets(colours, 5, depth);
        // The blend is set and switched on before recording starts. A BLEND_ENABLE in the list
        // therefore comes from the composite and not from this set-up.
        rc.setBlendMode(c.blendWord);
        rc.setBlendEnable(0, true);
        const testsupport::RecordedCommands recorded(rc);
        manager.finalComposite(rc);
        Lines blendAndFill;
        for (const std::string& name : recorded.names())
            if (name == "BLEND_ENABLE" || name == "2D_RECT")
                blendAndFill.push_back(name);
        EXPECT_EQ(blendAndFill, c.expected);
        // Checked for each case, also where the composite should not have touched the state at
        // all.
        EXPECT_TRUE(rc.getRecordCache().blendEnable[0]) << "the blend is left as it was found";
        ambrix::setSceneRenderTargets(nullptr, 0, nullptr);
        for (vxgl::CDX11Texture* colour : colours)
            colour->release();
        depth->release();
    }
    rc.popRenderTargets(0);
    ambrix::releaseRenderResources();
}

TEST_F(RenderFrameTest, TheFinishedSceneGoesToThePostEffectOwner) {
    RecordingPostEffects owner;
    manager.setPostEffectOwner(&owner);
    manager.setPostEffectOwner(nullptr);
    EXPECT_EQ(manager.getPostEffectOwner(), &owner) << "a null owner keeps the one set";
    // The fixture's context has no memory for commands, so the frame ends before the hand-over.
    // The empty list is the starting point for the same frame on a device.
    manager.render(context);
    EXPECT_TRUE(owner.calls.empty()) << "without a recording context the owner is not reached";

    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    const testsupport::SceneTargets targets(device.get());
    const vxgl::S_RENDER_TARGET_SET* outer = device->getRenderTargetSet();
    manager.render(*device.get());
    // The order is the contract: the first list is drawn into the scene's target 2 between the end
    // of one post pass and the beginning of the next.
    EXPECT_EQ(owner.calls, (Lines{"endPost", "renderList(1) into target 2", "beginPost"}));
    EXPECT_TRUE(owner.isPostPassDone());
    // A shown overlay draws over the scene's result after the post effects' first list; a hidden
    // one draws nothing.
    struct Overlay final : ambrix::RenderOverlay {
        bool isHidden() const override { return hidden; }
        bool drawsMap() const override { return false; }
        void draw(vxgl::CDX11SynergisticGraphicsContext& context) override {
            const vxgl::S_RENDER_TARGET_SET* set = context.getRenderTargetSet();
            vxgl::CDX11Texture* source = ambrix::getSharedRenderTarget(2);
            const bool intoSource = set != nullptr && source != nullptr && set->colors[0] == source->getSurface(0);
            calls->push_back(intoSource ? "overlay into target 2" : "overlay");
        }
        Lines* calls = nullptr;
        bool hidden = false;
    } overlay;
    overlay.calls = &owner.calls;
    manager.setOverlay(&overlay);
    owner.calls.clear();
    manager.render(*device.get());
    EXPECT_EQ(owner.calls, (Lines{"endPost", "renderList(1) into target 2", "overlay into target 2", "beginPost"}));
    overlay.hidden = true;
    owner.calls.clear();
    manager.render(*device.get());
    // Taken out before the expectations, because the overlay is a local object and the later
    // frames of this test run without it.
    manager.setOverlay(nullptr);
    EXPECT_EQ(owner.calls, (Lines{"endPost", "renderList(1) into target 2", "beginPost"}));
    EXPECT_EQ(device->getRenderTargetSet(), outer) << "every set the frame pushed on the device is popped";

    // Refused pushes (scene targets whose depth does not fit their colours) pop nothing of the
    // caller's, and the post list is not drawn into a set that was not pushed.
    owner.calls.clear();
    vxgl::CDX11Surface* frame[1] = {device->getFrameColor()};
    // Gives the refused pushes something they could damage. A pop without a matching push would
    // remove this set, and the check on held below would fail.
    ASSERT_TRUE(device->pushRenderTargets(frame, device->getFrameDepth(), 1, true, 0, 0, 1.0f, 0))
        << "the caller's scene target";
    const vxgl::S_RENDER_TARGET_SET* held = device->getRenderTargetSet();
    vxgl::CDX11Texture* colours[3] = {};
    for (vxgl::CDX11Texture*& colour : colours)
        colour = device->createRenderTarget(64, 32, 1, 1, 0, 0);
    // A depth of 16 by 16 under colours of 64 by 32 cannot be bound together, so each push of the
    // scene's targets is refused.
    vxgl::CDX11Texture* smallDepth = device->createRenderTarget(16, 16, 1, testsupport::SceneTargets::kDepthFormat, 0, 0);
    ambrix::setSceneRenderTargets(colours, 3, smallDepth);
    manager.render(*device.get());
    EXPECT_EQ(device->getRenderTargetSet(), held);
    // The post pass is still closed and opened, so the owner's state stays in step, but the list
    // between them is missing since it had no target to draw into.
    EXPECT_EQ(owner.calls, (Lines{"endPost", "beginPost"}));
    device->popRenderTargets(0);
    ambrix::setSceneRenderTargets(nullptr, 0, nullptr);
    for (vxgl::CDX11Texture* colour : colours)
        colour->release();
    smallDepth->release();
}

TEST_F(RenderFrameTest, TheLayout3DLayerDrawsUnderItsStencilTestOnlyWhenItsListHoldsALayout) {
    RecordingPostEffects owner;
    manager.setPostEffectOwner(&owner);
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    const testsupport::SceneTargets targets(device.get());
    ambrix::AXLayoutSystem layouts;
    layouts.initialize(nullptr, "", nullptr, nullptr);
    manager.setLayoutSystem(&layouts);

    // A frame's commands and the operands of its stencil functions.
    auto frameCommands = [&] {
        // The recorder listens on the device although the frame is handed the fixture's context:
        // the frame's main commands are recorded on the device. It is made anew per call, so each
        // result covers one frame.
        const testsupport::RecordedCommands recorded(*device.get());
        manager.render(context);
        return std::make_pair(recorded.names(), recorded.operands("STENCIL_FUNC"));
    };
    // The result is thrown away. Compared with a later frame, the first one would show extra
    // commands that have nothing to do with the layer.
    frameCommands(); // the first frame makes what later frames reuse
    const auto [idle, idleStencil] = frameCommands();
    ambrix::AXLayout handle;
    // Puts a layout into list 3 for one frame. Drawing empties the list, as the check after the
    // frame shows, so a further frame would need a new call.
    ASSERT_TRUE(layouts.draw(&handle, 3));
    const auto [shown, stencil] = frameCommands();
    EXPECT_TRUE(layouts.isDrawList3Empty()) << "the layer's list was drawn";

    // The frames differ only by the layer's commands between the post list and the presentation.
    size_t prefix = 0;
    while (prefix < idle.size() && prefix < shown.size() && idle[prefix] == shown[prefix])
        ++prefix;
    // Counts only in the part behind the prefix, so that the two stretches cannot overlap when a
    // command at the seam equals its neighbour.
    size_t suffix = 0;
    while (suffix < idle.size() - prefix && suffix < shown.size() - prefix &&
           idle[idle.size() - 1 - suffix] == shown[shown.size() - 1 - suffix])
        ++suffix;
    const Lines layer(shown.begin() + ptrdiff_t(prefix), shown.end() - ptrdiff_t(suffix));
    ASSERT_FALSE(layer.empty());
    EXPECT_EQ(std::count(layer.begin(), layer.end(), "PUSH_RENDER_TARGETS"), 1)
        << "the layer pushes the post effects' source once more";
    EXPECT_EQ(std::count(layer.begin(), layer.end(), "STENCIL_ENABLE"), 2) << "on for the layer, off after it";
    const auto on = std::find(layer.begin(), layer.end(), "STENCIL_ENABLE");
    EXPECT_LT(std::find(layer.begin(), layer.end(), "PUSH_RENDER_TARGETS"), on) << "set inside the layer's push";
    // One stencil function more than in the idle frame, the layer's own. The next lines find which
    // one it is.
    ASSERT_EQ(stencil.size(), idleStencil.size() + 1);
    // The number of stencil functions before the inserted part is also the index of the first one
    // inside it, since the operands are stored in recording order.
    const size_t before = size_t(std::count(shown.begin(), shown.begin() + ptrdiff_t(prefix), "STENCIL_FUNC"));
    ASSERT_LT(before, stencil.size());
    ASSERT_FALSE(stencil[before].empty());
    // The word packs three bytes: the compare function lowest, then the reference, then the mask,
    // which gives 0x0F0205. The top byte is masked off and not checked.
    EXPECT_EQ(stencil[before][0] & 0xFFFFFFu, 5u | 2u << 8 | 15u << 16) << "compare 5, reference 2, mask 15";
    manager.setLayoutSystem(nullptr);
}

TEST_F(RenderFrameTest, TheFieldHandsItselfOverWithItsPlacedObjects) {
    ambrix::AXField field;
    ambrix::AXFieldObject shown, faded;
    field.addObject(&shown, "shown");
    field.addObject(&faded, "faded");
    // Hands over the field and its placed objects in one call: the manager then knows the field,
    // and the objects stand in draw list 0 in the order they were added.
    field.attachToRenderManager(&manager);
    EXPECT_EQ(manager.getField(), &field);
    EXPECT_EQ(manager.getObjects(0), (std::vector<AXModelBase*>{&shown, &faded}));

    manager.render(context);
    const Lines lines = passLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "field.drawSky"), lines.end())
        << "the sky draws inside the deferred passes, which record on a device (none here)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "field.drawOpaqueMap(0)"), lines.end())
        << "the placed objects draw through the manager's coordinators, not the field's map pass";
    {
        RenderManager other;
        // Moving the field to a second manager must first take it away from the first, objects
        // included. Otherwise both would draw the same objects.
        field.attachToRenderManager(&other);
        EXPECT_EQ(manager.getField(), nullptr);
        EXPECT_TRUE(manager.getObjects(0).empty());
        EXPECT_EQ(other.getObjects(0).size(), 2u);
    }
    EXPECT_EQ(field.getRenderManager(), nullptr) << "a manager that goes takes the field's link with it";

    {
        // The inner scope checks two ways of going. release takes the objects out of the manager
        // but leaves the field handed over, while the destructor at the end of the scope also
        // takes the field back.
        ambrix::AXField reloaded;
        reloaded.addObject(&shown, "shown");
        reloaded.attachToRenderManager(&manager);
        reloaded.release();
        EXPECT_TRUE(manager.getObjects(0).empty()) << "released objects leave the draw list first";
        EXPECT_EQ(manager.getField(), &reloaded) << "the field stays handed over for its next load";
    }
    EXPECT_EQ(manager.getField(), nullptr) << "a field that goes takes itself back";
}

TEST_F(RenderFrameTest, OnAMapEveryObjectTakesItsNearestLightsFromTheFieldsLightList) {
    // Notes how often the hook ran and which light set it was given. The pointer is checked as
    // well as the count, since the hook also runs without a field, then with null.
    struct ListedLights : AXModelBase {
        void updateForField(const ambrix::AXLightSet* lights) override {
            ++calls;
            seen = lights;
        }
        int calls = 0;
        const ambrix::AXLightSet* seen = nullptr;
    };
    ambrix::AXFieldObject lamp;
    place(lamp, "lit.g1m", 0.0f, 0.0f, 0.0f);
    ListedLights listed, removed;
    place(listed, "listed.g1m", 2.0f, 0.0f, 0.0f);
    place(removed, "removed.g1m", 4.0f, 0.0f, 0.0f);
    ambrix::AXPointLight light;
    light.position = Vector4(3.0f, 4.0f, 5.0f, 1.0f);
    light.color = Vector4(0.5f, 0.25f, 1.0f, 1.0f);
    light.attenuation = Vector4(1.0f, 0.001f, 0.1f, 100.0f);
    ASSERT_TRUE(manager.getLightSet().setPointLight(light, -1));
    // Kept across both frames, so that the same object's parameter can be read before and after
    // the field is set.
    vxgl::CModelObject* object = lamp.getCurrentModelObject();

    manager.render(context);
    EXPECT_EQ(listed.calls, 1) << "off a map the hook still runs, with no light list";
    EXPECT_EQ(listed.seen, nullptr);
    EXPECT_EQ(modeltest::parameterValues(object, 1, 2), (std::vector<float>{0, 0, 0, 7}));

    ambrix::AXField field;
    manager.setField(&field);
    // Removed between the frames, so its count stays at 1 from the first frame while the listed
    // one's goes to 2.
    manager.removeObject(&removed);
    manager.render(context);
    EXPECT_EQ(listed.calls, 2);
    EXPECT_EQ(listed.seen, &manager.getLightSet()) << "the field's lights are the manager's light set";
    EXPECT_EQ(removed.calls, 1) << "an object that left the list is not handed the lights";
    // The light was set with the position 3, 4, 5 and w 1. The object's parameter takes over the
    // first three, and its w is written as 0.
    EXPECT_EQ(modeltest::parameterValues(object, 1, 2), (std::vector<float>{3, 4, 5, 0}))
        << "the nearest light's position, w 0";
    manager.setField(nullptr);
}

TEST_F(RenderFrameTest, TheFieldsTwoRebindStepsHandItBackAfterAnotherScreenTookTheManager) {
    // Notes the last colour handed to the object, which is how the test sees whether the field's
    // tint reached it. The base call keeps the object's normal behaviour.
    struct TintedObject : ambrix::AXFieldObject {
        void setColor(const Vector4& color) override {
            tint = color;
            AXModelBase::setColor(color);
        }
        Vector4 tint{1.0f};
    };
    ambrix::AXField field;
    TintedObject placed;
    field.addObject(&placed, "placed");
    field.attachToRenderManager(&manager);
    EXPECT_EQ(field.getShaderBinding(), nullptr) << "no decals, no terrain: nothing lent";

    // Another screen draws its own scene through the same manager.
    ambrix::AXField preview;
    manager.setField(&preview);
    manager.removeObject(&placed);
    // The field's colour is changed while another one holds the manager, and then the object's own
    // tint is set back to 1. A green value of 0.25 later on can then only come from the field
    // giving its colour again.
    field.setColor(Vector4(0.5f, 0.25f, 1.0f, 1.0f));
    placed.setColor(Vector4(1.0f));
    ASSERT_EQ(placed.tint.y(), 1.0f);

    field.attachToRenderManager(&manager);
    EXPECT_EQ(manager.getField(), &field) << "the first step hands the field over again";
    EXPECT_EQ(manager.getObjects(0), (std::vector<AXModelBase*>{&placed}));
    // Repeats the hand-over to the same manager. The list must still hold the object once, so the
    // step can be run again without checking first.
    field.attachToRenderManager(&manager);
    EXPECT_EQ(manager.getObjects(0).size(), 1u) << "a second hand-over adds nothing twice";

    manager.setField(&preview);
    field.rebindRenderResources(&manager);
    EXPECT_EQ(manager.getField(), &field);
    EXPECT_EQ(placed.tint.y(), 0.25f) << "the second step gives the tint back";
    // A null manager is ignored: the field keeps the link it has.
    field.rebindRenderResources(nullptr);
    EXPECT_EQ(field.getRenderManager(), &manager);
    manager.setField(nullptr);
}

// A model that may keep to the common draw priority (as characters do) and adjusts its shadow box
// by a shift, noting each box it was handed.
class PriorityModel : public AXModelBase {
public:
    bool usesCommonDrawPriority() override { return common; }
    // Keeps the box as it was handed in, before the shift, so a test can check what the manager
    // computed. Both corners move by the same amount, which changes the place of the box but not
    // its size.
    CornerBox hook23(const CornerBox& box) override {
        seen.push_back(box);
        CornerBox out = box;
        for (int i = 0; i < 3; ++i) {
            out.minimum[i] += shift[i];
            out.maximum[i] += shift[i];
        }
        return out;
    }
    bool common = false;
    Vector3 shift{0.0f, 0.0f, 0.0f};
    std::vector<CornerBox> seen;
};

// The draw record of a model in a coordinator (null when it has none).
const ambrix::AXDrawRecord* recordOf(const AXSceneCoordinator* coordinator, const void* model) {
    // The null test sits in the loop condition, so a missing coordinator gives null like a missing
    // model. The result points at the coordinator's own record, so it is to be read before the
    // next frame fills the records again.
    for (uint32_t i = 0; coordinator != nullptr && i < coordinator->getDrawRecordsUsed(); ++i)
        if (coordinator->getDrawRecords()[i].model == model)
            return &coordinator->getDrawRecords()[i];
    return nullptr;
}

TEST_F(RenderFrameTest, TheSortPriorityBiasesTheKeysUnlessTheModelKeepsToTheCommonPriority) {
    AXModelBase plain;
    PriorityModel chara;
    place(plain, "plain.g1m", 0.0f, 0.0f, 0.0f);
    place(chara, "chara.g1m", 5.0f, 0.0f, 0.0f);
    // Both models get the same priority of 3. The only thing that differs is the answer to
    // usesCommonDrawPriority, so a key bias of 0 can only come from that.
    plain.m_drawPriority = 3;
    chara.m_drawPriority = 3;
    chara.common = true;
    manager.render(context);
    // The bias has to reach both the model's own group and the sorted group, as each keeps its own
    // records.
    for (const int32_t group : {0, RenderManager::kSemiTransGroup}) {
        SCOPED_TRACE(group);
        const ambrix::AXDrawRecord* own = recordOf(manager.getGroupCoordinator(group), plain.getCurrentModelObject());
        const ambrix::AXDrawRecord* common = recordOf(manager.getGroupCoordinator(group), chara.getCurrentModelObject());
        ASSERT_NE(own, nullptr);
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(own->keyBias, 3);
        EXPECT_EQ(common->keyBias, 0);
    }
}

TEST_F(RenderFrameTest, ShadowBoundsAreTheDataBoxScaledAndAdjustedByTheModel) {
    ambrix::AXDirectionalLight sun;
    sun.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(sun, 0));
    const float splits[2] = {500.0f, 1000.0f};
    useShadowFaces(2, splits);
    manager.setShadowDistance(20000.0f);
    PriorityModel caster;
    place(caster, "caster.g1m", 0.0f, 0.0f, 0.0f);
    // Doubles the data's box: from (-1, -2, -3) and (1, 2, 3) to (-2, -4, -6) and (2, 4, 6). The
    // three half sizes differ, so exchanged axes would be noticed.
    caster.m_boundsScale = 2.0f;

    manager.render(context);
    // Asserted before the first element is read. An empty list would mean that the caster never
    // got as far as the box adjustment.
    ASSERT_FALSE(caster.seen.empty());
    const float low[4] = {-2.0f, -4.0f, -6.0f, 1.0f}, high[4] = {2.0f, 4.0f, 6.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(caster.seen[0].minimum[i], low[i]) << i;
        EXPECT_FLOAT_EQ(caster.seen[0].maximum[i], high[i]) << i;
    }
    EXPECT_EQ(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 0)),
              std::vector<const void*>{caster.getCurrentModelObject()});

    // The box the model moves far behind the view reaches no face, though its culling box is in view.
    caster.shift = Vector3(0.0f, 0.0f, 100000.0f);
    manager.render(context);
    EXPECT_TRUE(caster.m_visibleThisFrame);
    EXPECT_TRUE(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 0)).empty());
    EXPECT_TRUE(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 1)).empty());
}

// One colour mesh group and, when asked, one shadow mesh group (row 1), each of one opaque entry.
struct MeshGroupsWithShadow {
    // Places the groups at bytes 48 and 104 and the entries at 160 and 184, so a block with both
    // rows ends at 208 of its 224 bytes. Unlike OneEntryMeshGroups, each row has an entry of its
    // own. The pointers lead into the object itself, so it must stay where it was built.
    explicit MeshGroupsWithShadow(bool shadow) {
        std::memset(bytes, 0, sizeof bytes);
        auto* table = reinterpret_cast<vxgl::S_MODEL_MESH_GROUP_TABLE*>(bytes);
        table->count = shadow ? 2 : 1;
        for (uint32_t kind = 0; kind < table->count; ++kind) {
            auto* group = reinterpret_cast<vxgl::S_MODEL_MESH_GROUP*>(bytes + 48 + kind * 56);
            auto* entry = reinterpret_cast<vxgl::S_MODEL_MESH_ENTRY*>(bytes + 160 + kind * 24);
            table->kindCounts[kind] = 1;
            table->groups()[kind] = group;
            table->firstOfKind[kind] = &table->groups()[kind];
            group->listCounts[0] = 1;
            group->entries()[0] = entry;
            entry->sceneSlot = 1;
        }
    }
    vxgl::S_MODEL_MESH_GROUP_TABLE* table() { return reinterpret_cast<vxgl::S_MODEL_MESH_GROUP_TABLE*>(bytes); }
    alignas(16) unsigned char bytes[224];
};

TEST_F(RenderFrameTest, SubModelsCastOnlyWhenTheirDataHasShadowSetsAndACharactersFirstIsFlagged) {
    ambrix::AXDirectionalLight sun;
    sun.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(sun, 0));
    const float splits[1] = {1000.0f};
    useShadowFaces(1, splits);
    manager.setShadowDistance(20000.0f);
    PriorityModel chara;
    place(chara, "chara.g1m", 0.0f, 0.0f, 0.0f);
    MeshGroupsWithShadow withShadow(true), withoutShadow(false), alsoShadow(true);
    // The middle part has no shadow row. It would show up between the other two if the manager
    // took sub-models without looking at their data.
    MeshGroupsWithShadow* groups[3] = {&withShadow, &withoutShadow, &alsoShadow};
    ambrix::AXClothModelObject parts[3];
    for (int i = 0; i < 3; ++i) {
        vxgl::CModelData* data = modeltest::makeModel();
        data->setMeshGroups(groups[i]->table());
        ASSERT_TRUE(parts[i].setup(nullptr, data, nullptr));
        // The test gives up its own reference once the part has been set up with the data.
        data->release();
        chara.m_subModels.push_back({&parts[i], "sub.g1m"});
    }

    struct Case {
        bool common;
        uint16_t firstFlags;
    };
    // The same three parts are drawn twice. As an ordinary model no part is flagged; with the
    // common priority the first one gets draw flags 2 and the third stays at 0.
    for (const Case& c : {Case{false, 0}, Case{true, 2}}) {
        SCOPED_TRACE(c.common);
        chara.common = c.common;
        manager.render(context);
        const AXSceneCoordinator* face = FrameworkProbe::shadowFaceCoordinator(manager, 0);
        EXPECT_EQ(entryModels(face), (std::vector<const void*>{&parts[0], &parts[2]}))
            << "the sub-models with shadow sets, not the model's own object";
        const ambrix::AXDrawRecord* first = recordOf(face, &parts[0]);
        const ambrix::AXDrawRecord* third = recordOf(face, &parts[2]);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(first->drawFlags, c.firstFlags);
        EXPECT_EQ(third->drawFlags, 0);
    }
    // The sub-model objects are the test's, not the model's to let go.
    chara.m_subModels.clear();
}

TEST_F(RenderFrameTest, AModelThatIsNotActiveIsNeitherDrawnNorCastsAShadow) {
    ambrix::AXDirectionalLight sun;
    sun.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(sun, 0));
    const float splits[1] = {1000.0f};
    useShadowFaces(1, splits);
    AXModelBase ready, waiting;
    place(ready, "ready.g1m", 0.0f, 0.0f, 0.0f);
    place(waiting, "waiting.g1m", 5.0f, 0.0f, 0.0f);
    // Set after place, which needs a fully loaded model. The box is in view and the data has
    // shadow geometry, so this flag is the only reason left for the model to be missing from each
    // list.
    waiting.m_loaded = false; // its objects are made, but not yet loaded

    manager.render(context);
    EXPECT_EQ(manager.getSnapshot(), (std::vector<AXModelBase*>{&ready, nullptr}));
    EXPECT_FALSE(waiting.m_visibleThisFrame);
    EXPECT_EQ(entryModels(manager.getGroupCoordinator(0)), std::vector<const void*>{ready.getCurrentModelObject()});
    EXPECT_EQ(entryModels(FrameworkProbe::shadowFaceCoordinator(manager, 0)),
              std::vector<const void*>{ready.getCurrentModelObject()});
}

TEST_F(RenderFrameTest, TheMapIsDrawnUnderItsTerrainScaleAndTheObjectScaleIsLeftInstalled) {
    // The parameter in force is global, so the test remembers it and holds a reference until it
    // has been put back at the end.
    vxgl::CLightMapParameter* previous = vxgl::getCurrentLightMapParameter();
    if (previous != nullptr)
        previous->addRef();
    vxgl::CLightMapParameter* lightMap = vxgl::CLightMapParameter::create(nullptr);
    ASSERT_NE(lightMap, nullptr);
    vxgl::setCurrentLightMapParameter(lightMap);
    ambrix::AXField field;
    manager.setField(&field);
    // The first scale is for the terrain and the second for objects. The second has three
    // different values, so a row left at the terrain's 0.5 or with its channels exchanged is
    // noticed.
    manager.setDiffuseScales(Vector4(0.5f, 0.5f, 0.5f, 1.0f), Vector4(2.0f, 3.0f, 4.0f, 1.0f));
    const float unset[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    for (const int32_t path : {1, 0}) {
        SCOPED_TRACE(path);
        const RenderPathScope scope(path);
        // Filled with 9 before each frame. The value found afterwards must then have been written
        // during this frame and cannot be left from the path tested before.
        lightMap->setDiffuseScaler(RenderManager::kDiffuseScaleRow, unset);
        manager.render(context);
        const float* row = lightMap->getDiffuseScaler(RenderManager::kDiffuseScaleRow);
        EXPECT_EQ(std::vector<float>(row, row + 4), (std::vector<float>{2.0f, 3.0f, 4.0f, 1.0f}));
        // Row 2 stands for the rows that the frame has no business writing.
        EXPECT_EQ(lightMap->getDiffuseScaler(2)[0], 0.0f) << "the other rows are the parameter's own";
    }
    manager.setField(nullptr);
    vxgl::setCurrentLightMapParameter(previous);
    if (previous != nullptr)
        previous->release();
    lightMap->release();
}

TEST_F(RenderFrameTest, AScreenLayers3DListLeavesTerrainAndGrassOutUnlessItAsksForThePass) {
    ambrix::AXField field;
    manager.setField(&field);
    RecordingPostEffects owner;
    manager.setPostEffectOwner(&owner);
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    ASSERT_TRUE(device->setEventMarkersEnabled(true));
    const testsupport::SceneTargets targets(device.get());
    ambrix::AXLayoutSystem layouts;
    layouts.initialize(nullptr, "", nullptr, nullptr);
    manager.setLayoutSystem(&layouts);
    ambrix::AXLayout handle;
    // The frame's terrain and grass events.
    auto mapEvents = [&](bool shown, bool force) {
        // Fills the list anew for each frame that shows the layer, because drawing empties it. The
        // lambda returns a value, so it uses EXPECT: a failing ASSERT needs a function that
        // returns nothing.
        layouts.setForce3DPass(force);
        if (shown)
            EXPECT_TRUE(layouts.draw(&handle, 3));
        const testsupport::RecordedCommands recorded(*device.get());
        manager.render(context);
        const Lines texts = recorded.eventTexts();
        return std::make_pair(std::count(texts.begin(), texts.end(), "Terrain"),
                              std::count(texts.begin(), texts.end(), "Grass"));
    };
    using Counts = std::pair<std::ptrdiff_t, std::ptrdiff_t>;
    // The first call, without a layer, is the measure for the other two: one terrain and one grass
    // event per frame.
    EXPECT_EQ(mapEvents(false, false), Counts(1, 1));
    EXPECT_EQ(mapEvents(true, false), Counts(0, 0)) << "the layer covers the map";
    EXPECT_EQ(mapEvents(true, true), Counts(1, 1)) << "the layout system asks for the 3D pass";
    manager.setLayoutSystem(nullptr);
    manager.setField(nullptr);
}

TEST_F(RenderFrameTest, TheMapsOccludersHideEveryObjectInViewBehindThemWithCullingOffToo) {
    ambrix::AXField field;
    vxgl::COccluder* occluder = vxgl::COccluder::create(vxgl::COccluder::kFieldCapacity, nullptr);
    ASSERT_NE(occluder, nullptr);
    // A wall between the eye (z 100) and the origin.
    const vxgl::CollVector wall[4] = {vxgl::CollVector(-20.0f, -20.0f, 50.0f, 1.0f),
                                      vxgl::CollVector(20.0f, -20.0f, 50.0f, 1.0f),
                                      vxgl::CollVector(20.0f, 20.0f, 50.0f, 1.0f),
                                      vxgl::CollVector(-20.0f, 20.0f, 50.0f, 1.0f)};
    // Seen from the eye at z 100, the wall at z 50 is half as far away as the origin. Its 20 units
    // to each side therefore cover 40 at z 0. The boxes around x 0 and x 2 lie behind it, and the
    // one from 49 to 51 stands clear.
    occluder->addQuad(wall);
    // The field takes the occluder over, so the test does not release it.
    field.adoptOccluder(occluder);
    manager.setField(&field);
    AXModelBase tested, untested, beside;
    place(tested, "tested.g1m", 0.0f, 0.0f, 0.0f);
    place(untested, "untested.g1m", 2.0f, 0.0f, 0.0f);
    untested.m_cullFlags = 3; // never frustum-tested
    place(beside, "beside.g1m", 50.0f, 0.0f, 0.0f);
    // Runs with frustum culling on and off. The same result both times shows that the occluder
    // test does not depend on that switch or on the model's own cull flags.
    for (const bool culling : {true, false}) {
        SCOPED_TRACE(culling);
        manager.setCullingEnabled(culling);
        manager.render(context);
        EXPECT_FALSE(tested.m_visibleThisFrame);
        EXPECT_FALSE(untested.m_visibleThisFrame);
        EXPECT_TRUE(beside.m_visibleThisFrame) << "in view beside the wall";
    }
    manager.setField(nullptr);
}

} // namespace
