// The effect system: what creation makes and shares, the undoing of every failed creation step,
// the display lists it makes and begins and ends, the GPU-pass output descriptors, and the
// forwarding operations on a missing list.
#include "vxgl/effect/EffectSystem.h"
#include "../EngineSystemSupport.h"
#include "EffectFileFixtures.h"
#include "../dx11/Dx11TestSupport.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/ParticleElements.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/SharedParticleResources.h"
#include "vxgl/system/CriticalSection.h"
#include <gtest/gtest.h>

#include "RecordedCommands.h"
#include "vxgl/VxglProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace effectsystemtest {

using vxgl::CEffectSystem;
using vxgl::S_EFFECT_SYSTEM_SETTINGS;

namespace {

// Users of the shared particle lock, which is the effect noise's lock (0 when it does not exist).
int32_t sharedParticleLockUsers() {
    // The lock pointer is looked up on every call, because it comes and goes with the effect
    // systems. A missing lock counts as 0, so a test can expect 0 users after the last release
    // without first asking whether the lock exists.
    vxgl::CDX11CriticalSection* lock = vxgl::getNoiseLock();
    return lock != nullptr ? int32_t(lock->getRefCount()) : 0;
}

// Shared buffer i (0 the permutation, 1 the value table, 2 the vector table), or null.
vxgl::CDX11Buffer* sharedParticleBuffer(uint32_t i) {
    // The index order matches the byte sizes in tableBytes of the test that walks the buffers, so
    // a change here must be made there too. An index above 2 gives null instead of failing.
    switch (i) {
    case 0:
        return vxgl::getNoisePermutationBuffer();
    case 1:
        return vxgl::getNoiseValueBuffer();
    case 2:
        return vxgl::getNoiseVectorBuffer();
    default:
        return nullptr;
    }
}

} // namespace

// Fixture with a small live device. The device and the effect systems draw on two separate
// counting heaps, so the leak check on m_heap counts effect blocks alone and is not disturbed by
// whatever the device still holds.
class EffectSystemTest : public enginetest::EngineTest {
protected:
    // The display controls are reset before noPacing is set, since a reset afterwards could undo
    // it. A fatal assertion here ends the set-up and gtest then skips the test body, so the tests
    // use m_device without checking it.
    void SetUp() override {
        ASSERT_NE(createOverBlock(), nullptr);
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceHeap);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    }
    // The release queue is processed while the device still exists, and the heap is counted only
    // afterwards, so blocks whose release was queued are not reported as leaks. The global device
    // pointer is cleared so that no later test finds the released device through it.
    void TearDown() override {
        m_device->processReleaseQueue();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(m_heap.liveBlocks(), 0u) << "effect system blocks left allocated";
        platform::gpu::resetDisplayControls();
        EngineTest::TearDown();
    }
    // Settings other than the pool size and the graphics-processor switch keep their defaults. A
    // refused creation comes back as null, which the failure test relies on; otherwise the caller
    // owns one reference and must release it before the tear-down counts m_heap.
    CEffectSystem* make(uint32_t pool, bool gpu) {
        S_EFFECT_SYSTEM_SETTINGS settings;
        settings.poolSize = pool;
        settings.gpuParticles = gpu;
        return CEffectSystem::CreateEffectSystem(m_device, &settings, &m_heap);
    }

    dx11test::CountingAllocator m_deviceHeap;
    dx11test::CountingAllocator m_heap;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

// With both settings off, the count of systems and the particle lock are what remains to observe.
// Both must go from 1 back to 0 with the single release, while the shared buffers gain no user at
// all.
TEST_F(EffectSystemTest, WithoutPoolOrGpuParticlesNeitherExists) {
    CEffectSystem* system = make(0, false);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEffectWorkPool(), nullptr);
    EXPECT_EQ(system->getGpuShaderManager(), nullptr);
    EXPECT_EQ(CEffectSystem::liveSystemCount(), 1);
    EXPECT_EQ(sharedParticleLockUsers(), 1) << "the particle lock is shared whatever the settings";
    EXPECT_EQ(vxgl::sharedParticleBufferUsers(), 0);
    system->release();
    EXPECT_EQ(CEffectSystem::liveSystemCount(), 0);
    EXPECT_EQ(sharedParticleLockUsers(), 0);
}

// Two systems live at once here, which separates what belongs to one system (pool, manager) from
// what is shared by count (lock and noise buffers).
TEST_F(EffectSystemTest, TheFrameworkSettingsMakeThePoolTheGpuManagerAndTheSharedState) {
    CEffectSystem* system = make(0x800000, true);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getEffectWorkPool(), nullptr);
    EXPECT_EQ(system->getEffectWorkPool()->size, 0x800000u);
    EXPECT_NE(system->getGpuShaderManager(), nullptr);
    EXPECT_EQ(vxgl::sharedParticleBufferUsers(), 1);
    // The shared buffers are the noise tables the GPU particle programs read: the permutation and
    // the value table of 256 words each, the vector table of 256 four-float vectors.
    const uint32_t tableBytes[] = {1024, 1024, 4096};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(sharedParticleBuffer(i), nullptr) << i;
        EXPECT_EQ(sharedParticleBuffer(i)->getSize(), tableBytes[i]) << i;
    }
    // 1000 is not a power of two, so the size is rounded up to 1024, whereas the 0x800000 of the
    // first system is one already and stays as it is. The second system joins the existing shared
    // state, so the user counts rise to 2.
    CEffectSystem* second = make(1000, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getEffectWorkPool()->size, 1024u) << "the pool is a power of two of at least 1 KiB";
    EXPECT_EQ(vxgl::sharedParticleBufferUsers(), 2);
    EXPECT_EQ(sharedParticleLockUsers(), 2);

    // The effect camera starts 45 degrees wide from near 1 to far 10.
    EXPECT_FLOAT_EQ(system->camera().nearPlane, 1.0f);
    EXPECT_FLOAT_EQ(system->camera().farPlane, 10.0f);
    EXPECT_FLOAT_EQ(system->camera().fov, 0.785398f);

    // The program sets: 17 draws with depth only, 29 with the scene (and its copy), 32 reads the
    // scene without copying it, 2 uses neither.
    const struct {
        uint32_t program;
        bool depth, scene;
    } programs[] = {{17, true, false}, {29, false, true}, {32, false, true}, {2, false, false}, {97, true, true}};
    // A program number selects one bit in eight 32-bit words: 97 lands in word 3 (97 / 32) at bit
    // 1 (97 % 32). A mask with a single bit shows which sets that one program belongs to; 97 is in
    // both.
    for (const auto& p : programs) {
        uint32_t mask[8] = {};
        mask[p.program / 32] = 1u << (p.program % 32);
        EXPECT_EQ(vxgl::meetsDepthSet(mask), p.depth) << p.program;
        EXPECT_EQ(vxgl::meetsSceneSet(mask), p.scene) << p.program;
    }
    const vxgl::S_EFFECT_PATTERN_RECORD* records = vxgl::effectPatternRecords();
    // The pattern records use 64-bit words, so program 32 is bit 32 of words[0] here, while in the
    // 32-bit mask above it is bit 0 of word 1. The literal must be widened before the shift, as
    // shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(records[vxgl::kEffectSceneSetRecord].words[0] & (uint64_t(1) << 32), uint64_t(1) << 32);
    EXPECT_EQ(records[vxgl::kEffectThirdSetRecord].words[0] & (uint64_t(1) << 32), 0u) << "32 is not copied";
    // Records 3 to 5 must repeat records 0 to 2 in both words, so a change to one of the first
    // three sets has to reach its twin.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(records[r + 3].words[0], records[r].words[0]) << r;
        EXPECT_EQ(records[r + 3].words[1], records[r].words[1]) << r;
    }

    // Releasing one of two users must leave the shared buffers in place with a count of 1. They
    // disappear with the last user, which is why the pointers are checked for null only after the
    // second release.
    second->release();
    EXPECT_EQ(vxgl::sharedParticleBufferUsers(), 1);
    system->release();
    EXPECT_EQ(vxgl::sharedParticleBufferUsers(), 0);
    EXPECT_EQ(sharedParticleBuffer(0), nullptr);
    EXPECT_EQ(vxgl::getNoiseVectorBuffer(), nullptr);
    EXPECT_EQ(sharedParticleLockUsers(), 0);
}

// Pool and graphics-processor particles are both requested so that all three allocations take
// place; with either one off there would be fewer steps to fail.
TEST_F(EffectSystemTest, AFailureAtEachCreationStepLeavesNothingBehind) {
    // The allocations of a creation in order: the system, the work pool, the GPU manager.
    for (int step = 0; step < 3; ++step) {
        // Lets the first step allocations through and refuses the next one: step 0 refuses the
        // system itself, step 1 the work pool after the system exists, step 2 the manager after
        // both. The later a refusal comes, the more the creation has to undo.
        m_heap.refuseAfter(step, 1);
        EXPECT_EQ(make(0x10000, true), nullptr) << "step " << step;
        EXPECT_EQ(CEffectSystem::liveSystemCount(), 0) << "step " << step;
        EXPECT_EQ(sharedParticleLockUsers(), 0) << "step " << step;
        EXPECT_EQ(vxgl::sharedParticleBufferUsers(), 0) << "step " << step;
        EXPECT_EQ(m_heap.liveBlocks(), 0u) << "step " << step;
    }
    // Ends the refusals, so the two null results below come from the missing device and the
    // missing settings and not from the heap.
    m_heap.refuseAfter(0, 0);
    S_EFFECT_SYSTEM_SETTINGS settings;
    EXPECT_EQ(CEffectSystem::CreateEffectSystem(nullptr, &settings, &m_heap), nullptr);
    EXPECT_EQ(CEffectSystem::CreateEffectSystem(m_device, nullptr, &m_heap), nullptr);
    EXPECT_EQ(CEffectSystem::liveSystemCount(), 0);
}

// Follows a list through refused, successful and repeated begins and ends, checking after each
// whether the system's current list changed. A refusal must leave the current list as it was,
// whether that was none or an open one.
TEST_F(EffectSystemTest, ListsAreMadeBegunOnlyOnceAndEndedThroughTheSystem) {
    CEffectSystem* system = make(0, false);
    ASSERT_NE(system, nullptr);
    vxgl::CDX11EffectDisplayList* list = system->createDisplayList(64, 100, 2, &m_heap, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getVertexCapacity(), 400u) << "stride 0: four times the capacity";
    // A last argument other than 0 is taken as the vertex capacity itself: 48 gives 48, with no
    // multiplication by four and no influence of the 100.
    vxgl::CDX11EffectDisplayList* strided = system->createDisplayList(64, 100, 2, &m_heap, 48);
    ASSERT_NE(strided, nullptr);
    EXPECT_EQ(strided->getVertexCapacity(), 48u);

    vxgl::CCamera camera;
    EXPECT_FALSE(system->beginDisplayList(list, nullptr, nullptr, nullptr));
    EXPECT_EQ(system->getCurrentDisplayList(), nullptr) << "a refused begin records nothing";
    EXPECT_FALSE(system->beginDisplayList(nullptr, &camera, nullptr, nullptr));
    ASSERT_TRUE(system->beginDisplayList(list, &camera, nullptr, nullptr));
    EXPECT_EQ(system->getCurrentDisplayList(), list);
    EXPECT_FALSE(system->beginDisplayList(list, &camera, nullptr, nullptr)) << "the list is open";
    // The open form reports refusal as null and success as the list itself. The list is already
    // open here, so it is refused, and the current list must survive the attempt.
    EXPECT_EQ(system->openDisplayList(1, list, &camera, nullptr, nullptr), nullptr);
    EXPECT_EQ(system->getCurrentDisplayList(), list);
    system->endDisplayList();
    EXPECT_EQ(system->getCurrentDisplayList(), nullptr);
    EXPECT_FALSE(list->isOpen());
    EXPECT_EQ(list->currentFrame().state.load(), vxgl::EFFECT_FRAME_READY);
    // A second end with no current list must be harmless.
    system->endDisplayList();

    // The open form does not make the list current.
    EXPECT_EQ(system->openDisplayList(2, strided, &camera, nullptr, nullptr), strided);
    EXPECT_EQ(system->getCurrentDisplayList(), nullptr);
    strided->end(&system->renderer());
    EXPECT_TRUE(strided->isOpen()) << "mode 2 needs two ends";
    strided->end(&system->renderer());

    list->release();
    strided->release();
    system->release();
}

// Rows are family, pass flags, extra switch and expected mask. Adding 8 to the flags 0x80 in
// family 0 raises the mask from 1 to 5, so value 4 appears. Value 2 occurs only in rows with the
// extra switch on, yet the switch is not enough by itself: family 2 with it on still gives 0. The
// flags must come back unchanged in each case.
TEST_F(EffectSystemTest, OutputDescriptorsOfThePassFlags) {
    const struct {
        int32_t family, flags;
        bool extra;
        uint32_t mask;
    } cases[] = {{0, 0, false, 1}, {0, 3, true, 6},   {0, 0x88, false, 5}, {1, 0x88, true, 7},
                 {1, 8, false, 0},  {0, 1, true, 2},   {0, 0x80, false, 1}, {2, 0, true, 0}};
    for (const auto& c : cases) {
        const vxgl::S_EFFECT_OUTPUT_PASS pass = vxgl::effectOutputPass(c.family, c.flags, c.extra);
        EXPECT_EQ(pass.mask, c.mask) << c.family << " " << c.flags << " " << c.extra;
        EXPECT_EQ(pass.flags, c.flags);
    }
}

// Covers the static operations and the member ones alike: a null list has to give false, 0 or null
// without touching the other arguments, which are null as well.
TEST_F(EffectSystemTest, ForwardingToAMissingListDoesNothing) {
    CEffectSystem* system = make(0, false);
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->drawDisplayList(nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(system->drawDisplayListGpuOnly(nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(system->drawDisplayListNoGpu(nullptr, nullptr, nullptr, nullptr, nullptr, 1));
    const vxgl::S_EFFECT_OUTPUT_PASS pass = vxgl::effectOutputPass(0, 0, false);
    EXPECT_EQ(CEffectSystem::gatherGpuParticles(nullptr, pass, 5), 0u);
    EXPECT_EQ(CEffectSystem::drawGpuParticles(nullptr, nullptr, nullptr, nullptr, nullptr, pass, 5), 0u);
    EXPECT_EQ(system->gatherGpuParticles2ForPass(nullptr, 0, 3, true, 5), 0u);
    EXPECT_EQ(system->drawGpuParticles2ForPass(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 3, true, 5), 0u);
    vxgl::S_EFFECT_DECAL_TARGET target;
    EXPECT_EQ(CEffectSystem::exportDisplayListDecals(nullptr, target), 0u);
    system->registerEffectObject(nullptr);
    system->endDisplayList();
    // The same call is refused for two different reasons. Here a system lives but there is no
    // bounding-volume context; after the release below the system is missing too, so the order of
    // release and second call matters.
    EXPECT_FALSE(CEffectSystem::initializeEffectCollision(nullptr)) << "no bounding-volume context";
    EXPECT_EQ(CEffectSystem::createEffectCollisionScene(nullptr, nullptr), nullptr);
    system->release();
    EXPECT_FALSE(CEffectSystem::initializeEffectCollision(nullptr)) << "no effect system";
}

// Plays one second in 60 frames, with seven lists begun, ended and drawn in each frame, and then
// relies on the tear-down to show that nothing stays allocated.
TEST_F(EffectSystemTest, ADemoEffectPlaysThroughTheSevenListsAndNothingOutlivesShutDown) {
    CEffectSystem* system = make(0x10000, false);
    ASSERT_NE(system, nullptr);
    vxgl::CEffectData* data = effectfixture::readEffectData(effectfixture::demoEffectFile(), &m_heap);
    ASSERT_NE(data, nullptr);
    vxgl::CEffectObject* object = system->createEffectObject(data, nullptr, &m_heap);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CEffectSystem::objectsBuilt() > 0, true);
    ASSERT_EQ(object->getContainerCount(), 1u);
    // Attachment 1 is the address of the system's own camera and not a copy, so the setCamera call
    // in each frame below is seen by the container without attaching it again.
    EXPECT_EQ(object->getContainer(0)->getAttachment(1), &system->camera()) << "the effect camera";

    const uint32_t capacities[7] = {64, 64, 32, 32, 16, 16, 16};
    vxgl::CDX11EffectDisplayList* lists[7] = {};
    for (int g = 0; g < 7; ++g) {
        lists[g] = system->createDisplayList(64, capacities[g], 2, &m_heap, 0);
        ASSERT_NE(lists[g], nullptr) << g;
    }
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(0.0f, 0.0f, 10.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     0.785398f, 1.0f, 100.0f, 1.0f, 1.0f);
    uint32_t registered = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // The camera is set and the container updated before the lists are begun, so the object is
        // registered in the state of this frame.
        system->setCamera(camera);
        object->getContainer(0)->update(1.0f / 60.0f);
        for (int g = 0; g < 7; ++g) {
            ASSERT_TRUE(system->beginDisplayList(lists[g], &camera, nullptr, nullptr)) << frame << " " << g;
            // The object goes into the first list alone. The other six run the same begin, end and
            // draw with nothing in them, which must work just as well.
            if (g == 0)
                system->registerEffectObject(object);
            system->endDisplayList();
            EXPECT_EQ(lists[g]->currentFrame().state.load(), vxgl::EFFECT_FRAME_READY) << frame << " " << g;
        }
        // The count is read per frame and summed. It has to start anew with each begin: 60 frames
        // of one object give 60, whereas a running count would add up to 1 + 2 + ... + 60 = 1830.
        registered += lists[0]->getRegisteredObjects();
        for (int g = 0; g < 7; ++g) {
            // Drawing takes the frame from ready to free. This also has to happen for the empty
            // lists, as all seven are begun again in the next frame.
            system->drawDisplayList(lists[g], nullptr, nullptr, nullptr, nullptr);
            EXPECT_EQ(lists[g]->currentFrame().state.load(), vxgl::EFFECT_FRAME_FREE) << frame << " " << g;
        }
    }
    EXPECT_EQ(registered, 60u);
    EXPECT_GT(object->countLiveInstances(), 0) << "the demo emitter kept emitting";
    EXPECT_TRUE(object->getContainer(0)->isStarted());
    EXPECT_EQ(lists[1]->getRegisteredObjects(), 0u) << "the other groups were begun and ended empty";
    // The demo particle's records have no quad layout, so the quad kind submits none of them: the
    // lists stay without drawables (the kinds' own tests cover their submissions).
    EXPECT_EQ(lists[0]->getRefusals(), 0u);

    // The object and the data each carry a reference owned by this test, so both are released, the
    // object first because it was built from the data. The system goes last, after the lists it
    // made.
    object->release();
    data->release();
    // waitFrame comes before the release so that a list is not given up while its frame may still
    // be in use.
    for (vxgl::CDX11EffectDisplayList* list : lists) {
        list->waitFrame();
        list->release();
    }
    system->release();
    // The fixture's tear-down finds every block of the system, object, data and lists given back.
}

TEST_F(EffectSystemTest, TheSecondSwitchDrawsTheGraphicsObjectsBetweenTheMarkers) {
    CEffectSystem* system = make(0x10000, false);
    ASSERT_NE(system, nullptr);
    // Nothing has spawned yet: the container runs until its end time rather than while busy.
    vxgl::CEffectData* data = effectfixture::readEffectData(effectfixture::demoEffectFile(1, 10.0f), &m_heap);
    ASSERT_NE(data, nullptr);
    vxgl::CEffectObject* object = system->createEffectObject(data, nullptr, &m_heap);
    ASSERT_NE(object, nullptr);
    vxgl::CDX11EffectDisplayList* list = system->createDisplayList(64, 16, 2, &m_heap, 0);
    ASSERT_NE(list, nullptr);
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(0.0f, 0.0f, 10.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     0.785398f, 1.0f, 100.0f, 1.0f, 1.0f);
    // Reduces the recorded commands to the order of the markers. Neither marker name contains the
    // other, so the order of the two searches does not matter. Each hit adds a trailing space,
    // which the expected strings must carry too.
    auto markers = [](const std::vector<std::string>& lines) {
        std::string found;
        for (const std::string& line : lines) {
            if (line.find("PARAM_DEFER_ON") != std::string::npos)
                found += "on ";
            else if (line.find("PARAM_DEFER_OFF") != std::string::npos)
                found += "off ";
        }
        return found;
    };
    struct Case {
        bool graphicsObject;
        bool secondSwitch;
        const char* markers;
    };
    // Markers need both a graphics object and the second switch. The other two cases take one of
    // them away in turn and expect an empty string.
    for (const Case& c : {Case{true, true, "on off "}, Case{true, false, ""}, Case{false, true, ""}}) {
        SCOPED_TRACE(std::to_string(c.graphicsObject) + " " + std::to_string(c.secondSwitch));
        // The same list serves all three cases. It can be begun again because each case draws it
        // back to the free state, and the object added in an earlier case must not linger, or the
        // last case would show markers.
        ASSERT_TRUE(system->beginDisplayList(list, &camera, nullptr, nullptr));
        if (c.graphicsObject) {
            ASSERT_TRUE(list->addGraphicsObject(object));
        }
        system->endDisplayList();
        // The cursor is taken after the list has ended and before it is drawn, so the decoded
        // range holds the commands of this draw alone.
        const uint32_t* from = m_device->getCursor();
        // The demo object runs no graphics-processor particles: its set-up passes record nothing,
        // so nothing is drawn for it, but the markers bracket its preparation.
        system->drawDisplayListEx(list, nullptr, nullptr, nullptr, nullptr, true, c.secondSwitch, 0);
        EXPECT_EQ(markers(effecttest::recordedLines(from, m_device->getCursor())), c.markers);
        EXPECT_EQ(list->currentFrame().state.load(), vxgl::EFFECT_FRAME_FREE);
    }
    // An object whose containers have all finished is not taken.
    ASSERT_TRUE(system->beginDisplayList(list, &camera, nullptr, nullptr));
    // Disabling all containers makes the object count as finished. The refusal must also leave the
    // list's count at 0, so that nothing is added before the check fails.
    for (uint32_t i = 0; i < object->getContainerCount(); ++i)
        object->getContainer(i)->setEnabled(false);
    EXPECT_FALSE(list->addGraphicsObject(object));
    EXPECT_EQ(VxglProbe::graphicsObjectCount(*list), 0u);
    system->endDisplayList();
    object->release();
    data->release();
    list->waitFrame();
    list->release();
    system->release();
}

// What the graphics-processor nodes were asked, pass by pass: "prepare" when the pass was only to
// be decided and its state advanced, "record" when it was to be recorded.
std::vector<std::string> g_nodePasses;

// Starts from a copy of the shared row, so the operations not replaced here keep working. The two
// replacements are lambdas without captures, as the row stores plain function pointers; that is
// why they write to a global list. Both return true to report the pass as accepted.
vxgl::S_EFFECT_ELEMENT_OPS passRecordingRow() {
    vxgl::S_EFFECT_ELEMENT_OPS row = vxgl::sharedElementOps();
    row.prepareGpuPass = [](uint8_t*, void*, int32_t pass) {
        g_nodePasses.push_back("prepare " + std::to_string(pass));
        return true;
    };
    row.recordGpuPass = [](uint8_t*, void*, float, int32_t pass) {
        g_nodePasses.push_back("record " + std::to_string(pass));
        return true;
    };
    return row;
}

// The first graphics pass after a close runs the objects' collected time steps through their
// effects, nine sub-steps a step. A gather pass records nothing, so the effects only decide and
// advance their passes; a draw pass records them; either way they run once per close.
TEST_F(EffectSystemTest, TheFirstGraphicsPassAfterACloseRunsTheStepsRecordedOnlyByTheDrawPasses) {
    // The system has to be made before the rows are replaced, since its creation would otherwise
    // install the regular kinds over the recording ones.
    CEffectSystem* system = make(0x10000, true);
    ASSERT_NE(system, nullptr);
    // The system installs the element kinds as it is made; the nodes of this test record instead.
    static const vxgl::S_EFFECT_ELEMENT_OPS kRow = passRecordingRow();
    const vxgl::S_EFFECT_ELEMENT_OPS* installed[vxgl::kEffectNodeKinds];
    for (int32_t kind = 0; kind < vxgl::kEffectNodeKinds; ++kind) {
        // The address of the present row is saved before it is overwritten. The table holds
        // pointers and not copies, so the recording row is static and stays valid while it is
        // installed.
        installed[kind] = &vxgl::effectElementOps(kind);
        vxgl::setEffectElementOps(kind, &kRow);
    }
    // One node of kind 0 with the graphics-processor flag is enough: a single node gives exactly
    // one log entry per sub-step. Without the flag the object would have no such elements and the
    // test would see no passes.
    vxgl::CEffectData* data = effectfixture::readEffectData(effectfixture::oneNodeEffectFile(0, vxgl::kEffectNodeFlagGpu), &m_heap);
    ASSERT_NE(data, nullptr);
    vxgl::CEffectObject* object = system->createEffectObject(data, nullptr, &m_heap);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->hasGpuElements());
    vxgl::CDX11EffectDisplayList* list = system->createDisplayList(64, 16, 2, &m_heap, 0);
    ASSERT_NE(list, nullptr);
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(0.0f, 0.0f, 10.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     0.785398f, 1.0f, 100.0f, 1.0f, 1.0f);
    const vxgl::S_EFFECT_OUTPUT_PASS output = vxgl::effectOutputPass(0, 0, false);
    std::vector<std::string> prepared, recorded;
    // Builds the expected logs for one time step: "prepare 0" to "prepare 8" for a gather first,
    // "record 0" to "record 8" for a draw first.
    for (int32_t sub = 0; sub < 9; ++sub) {
        prepared.push_back("prepare " + std::to_string(sub));
        recorded.push_back("record " + std::to_string(sub));
    }
    struct Case {
        const char* name;
        // A plain function pointer gives the gather and draw operations, whose parameters differ,
        // one common shape. The lambdas that fill it must therefore capture nothing.
        uint32_t (*pass)(vxgl::CDX11EffectDisplayList*, const vxgl::S_EFFECT_OUTPUT_PASS&);
        const std::vector<std::string>* first;
    };
    const Case cases[] = {
        {"gather kind 10",
         [](vxgl::CDX11EffectDisplayList* l, const vxgl::S_EFFECT_OUTPUT_PASS& o) {
             return CEffectSystem::gatherGpuParticles(l, o, 0);
         },
         &prepared},
        {"gather kind 11",
         [](vxgl::CDX11EffectDisplayList* l, const vxgl::S_EFFECT_OUTPUT_PASS& o) {
             return CEffectSystem::gatherGpuParticles2(l, o, 0);
         },
         &prepared},
        {"draw kind 10",
         [](vxgl::CDX11EffectDisplayList* l, const vxgl::S_EFFECT_OUTPUT_PASS& o) {
             return CEffectSystem::drawGpuParticles(l, nullptr, nullptr, nullptr, nullptr, o, 0);
         },
         &recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object->getContainer(0)->update(1.0f / 60.0f);
        ASSERT_TRUE(object->getContainer(0)->isStarted());
        // One step is pushed per case, so the first pass has nine sub-steps to run. Steps left
        // over from an earlier case would lengthen the log and fail the comparison.
        object->pushTimeStep(1.0f / 60.0f);
        ASSERT_TRUE(system->beginDisplayList(list, &camera, nullptr, nullptr));
        system->registerEffectObject(object);
        system->endDisplayList();
        // Registering is enough to enter the object among the graphics objects, without a call to
        // addGraphicsObject. The count stays 1 in each case because begin empties the list.
        ASSERT_EQ(VxglProbe::graphicsObjectCount(*list), 1u);
        // Clears what registration or closing may have logged, so that the comparison covers the
        // first graphics pass only.
        g_nodePasses.clear();
        c.pass(list, output);
        EXPECT_EQ(g_nodePasses, *c.first);
        g_nodePasses.clear();
        // Repeats the same pass and then adds a draw. Even when a gather came first and recorded
        // nothing, the later draw must not run the sub-steps again, because the steps were used up
        // by the first pass after the close.
        c.pass(list, output);
        CEffectSystem::drawGpuParticles(list, nullptr, nullptr, nullptr, nullptr, output, 0);
        EXPECT_TRUE(g_nodePasses.empty()) << "prepared once per close";
    }
    object->release();
    data->release();
    list->waitFrame();
    list->release();
    system->release();
    // The table of element kinds is global and outlives the system, so the saved rows are put back
    // for the tests that follow. This comes after the release, when no object of this test can
    // still call through the table.
    for (int32_t kind = 0; kind < vxgl::kEffectNodeKinds; ++kind)
        vxgl::setEffectElementOps(kind, installed[kind]);
}

} // namespace effectsystemtest
