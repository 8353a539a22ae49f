// GPU particles on a graphics device: the shader manager's programs, constant handles and depth
// source, and the particle effect's GPU buffers, passes (recorded and disassembled), count
// read-back and linked-kind draw lists. The node operations are replaced by recording ones.
#include "../dx11/Dx11TestSupport.h"

#include "ParticleWriter.h"
#include "RecordedCommands.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleElements.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace gpu_particle_test {

using namespace vxgl;
using platform::gpu::Call;
using Program = GpuParticleProgram;

// These tests swap the operations of each node kind for three lambdas that append a line to this
// list, so a test can compare which nodes were asked, in what order and with which pass or start.
// An effect is built from node descriptions, given a shader manager by bindParticleManager, then
// driven through simulateGpu or recordGpu. Results are read from the call list, the effect's
// counters and the device's command stream between two cursor positions. The lambdas can capture
// nothing, so the list and the answers below are globals, and SetUp clears both before a test
// runs.
std::vector<std::string> g_calls;
// Node id -> what its "needs the pass" operation answers.
std::vector<bool> g_needs;

// Nodes carry an id in their parameter block (+4), which no operation reads.
int32_t nodeId(uint8_t* n) {
    // Copied byte by byte because the node is raw record memory, where reading through an int32_t
    // pointer could break alignment and aliasing rules.
    int32_t id;
    std::memcpy(&id, elementParameters(n) + 4, 4);
    return id;
}

// Starts from the shared operations and replaces three of them, so anything else the effect calls
// on a node still behaves as usual.
S_EFFECT_ELEMENT_OPS recordingRow() {
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();
    row.prepareGpuPass = [](uint8_t* n, void*, int32_t pass) {
        g_calls.push_back("needs " + std::to_string(nodeId(n)) + " pass " + std::to_string(pass));
        // An id past the end of g_needs answers false, so a test that leaves the list empty gets
        // no for an answer. A negative id becomes a huge size_t and also fails the bound check
        // before the list is indexed.
        return size_t(nodeId(n)) < g_needs.size() && g_needs[size_t(nodeId(n))];
    };
    row.recordGpuPass = [](uint8_t* n, void*, float, int32_t pass) {
        g_calls.push_back("record " + std::to_string(nodeId(n)) + " pass " + std::to_string(pass));
        // Pass 1 reports that nothing was recorded and other passes report success, which lets one
        // effect show both results of the functions that combine the nodes' answers.
        return pass != 1;
    };
    row.drawGpu = [](uint8_t* n, void*, int32_t start, void*) {
        g_calls.push_back("draw " + std::to_string(nodeId(n)) + " at " + std::to_string(start));
    };
    return row;
}
// One table serves all kinds and is installed by address, so it has to outlive the tests that use
// it.
const S_EFFECT_ELEMENT_OPS kRecordingRow = recordingRow();

particlefile::ParticleElement node(int32_t kind, int32_t id, bool gpu) {
    particlefile::ParticleElement n = particlefile::makeNode(kind, gpu ? kEffectNodeFlagGpu : 0u);
    // Must land on the bytes nodeId reads, which are 4 past the start of the parameters. The
    // payload offset is the kind's header size less 8, plus 4, so a header of H bytes puts the id
    // at payload offset H - 4.
    std::memcpy(n.payload.data() + kindHeaderBytes(kind) - 8 + 4, &id, 4);
    return n;
}

// Gives each test a fresh device on a counting allocator and checks on the way out that GPU
// objects and memory blocks are back where they began. A test therefore has to release every
// manager, effect and texture it makes before its body ends, or TearDown fails it.
class GpuParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_needs.clear();
        for (int32_t kind = 0; kind < kEffectNodeKinds; ++kind)
            setEffectElementOps(kind, &kRecordingRow);
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Taken before the device exists, so the device's own objects count as leaks too if they
        // survive the release in TearDown.
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        // The 64 x 32 size matters beyond SetUp: the depth source test expects it as the default
        // viewport and divides by it in the port values.
        ASSERT_TRUE(m_device->createDevice(S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    }
    void TearDown() override {
        for (int32_t kind = 0; kind < kEffectNodeKinds; ++kind)
            setEffectElementOps(kind, nullptr);
        // The front() in the message is evaluated only when the expectation fails, which is when
        // the list has at least one entry.
        EXPECT_TRUE(m_test->validationErrors().empty()) << m_test->validationErrors().front();
        // The device goes before the two leak checks, since its objects and blocks would otherwise
        // still be counted. Validation errors are read ahead of this, while the device is alive.
        m_device->release();
        setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }

    // Goes through the serialised record form rather than filling an effect directly, so nodes get
    // the memory layout that nodeOf and nodeId rely on. The tests give each node an id equal to
    // its position in the list, so an id in the call log is also an index for nodeOf. The caller
    // owns the returned effect and releases it.
    CParticleEffect* makeEffect(const std::vector<particlefile::ParticleElement>& nodes) {
        particlefile::ParticleBlock block;
        block.nodes = nodes;
        const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
        return CParticleEffect::createFromRecord(record.data(), record.size(), &m_allocator, nullptr,
                                                 nullptr);
    }
    uint8_t* nodeOf(CParticleEffect* effect, uint32_t index) {
        return particleElement(effect->getSystem(), ParticleList::Nodes, index);
    }
    // Writes the word the GPU's copy of the counter would leave in a read-back buffer.
    static void writeReadBack(CDX11Buffer* buffer, int32_t count) {
        void* data = nullptr;
        // A fatal assertion leaves only this helper, not the test that called it; it keeps the
        // copy below from writing through a null or too small mapping.
        ASSERT_GE(buffer->lock(&data, GPU_LOCK_WRITE), 4u);
        std::memcpy(data, &count, 4);
        buffer->unlock();
    }
    const uint32_t* cursor() const { return m_device->getCursor(); }
    // The commands recorded since from, one disassembled line each.
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        // Reads up to the current cursor, so take from before the call under test and call this
        // before anything else is recorded.
        return effecttest::recordedLines(from, cursor());
    }
    static std::string words(const void* pointer) { return effecttest::pointerWords(pointer); }

    dx11test::CountingAllocator m_allocator;
    int64_t m_baseline = 0;
    CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
};

TEST_F(GpuParticleTest, ManagerHoldsAProgramPerPassAndKindWithItsConstantHandles) {
    EXPECT_EQ(CDX11GPUParticleShaderManager::create(nullptr, &m_allocator), nullptr);
    // Measured as a difference because the total belongs to the device and may already hold misses
    // from other programs.
    const uint64_t missedBefore = m_device->getMissedConstantTotal();
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getRefCount(), 1);
    // The names a program declares are required and found; the others are optional and not
    // counted as missed. Each program carries its table name for the miss report.
    EXPECT_EQ(m_device->getMissedConstantTotal(), missedBefore);
    EXPECT_STREQ(manager->getShader(Program::Update1, 1)->getDebugName(), "gpu_particle_update1_kind0");
    EXPECT_STREQ(manager->getShader(Program::LinkedUpdate, 11)->getDebugName(), "gpu_particle_linked_update_kind11");

    struct KindCase {
        Program program;
        int32_t kind;
        bool present;
    };
    // The table pairs kinds that have a program with kinds that lack one. Emission exists for 0, 2
    // and 11 but not 3, the linked update exists for 10 but not 0, and vertex building for 1 but
    // not 10. A missing combination gives null, so callers must test the pointer before use.
    for (const KindCase& c :
         {KindCase{Program::Emit, 0, true}, KindCase{Program::Emit, 2, true},
          KindCase{Program::Emit, 3, false}, KindCase{Program::Emit, 11, true},
          KindCase{Program::ScreenEmit, 10, false}, KindCase{Program::LinkedUpdate, 0, false},
          KindCase{Program::LinkedUpdate, 10, true}, KindCase{Program::Update3, 2, true},
          KindCase{Program::VertexBuilding, 1, true}, KindCase{Program::VertexBuilding, 10, false},
          KindCase{Program::LightAttributes, 11, true}, KindCase{Program::Initialise, 7, true},
          KindCase{Program::ClearCount, 0, true}})
        EXPECT_EQ(manager->getShader(c.program, c.kind) != nullptr, c.present)
            << int(c.program) << " " << c.kind;
    // Kinds 0 and 1 share their simulation programs; the vertex programs are their own.
    EXPECT_EQ(manager->getShader(Program::Update1, 0), manager->getShader(Program::Update1, 1));
    EXPECT_NE(manager->getShader(Program::VertexBuilding, 0), manager->getShader(Program::VertexBuilding, 1));
    EXPECT_EQ(manager->getShader(Program::DepthCollision, 9), manager->getShader(Program::DepthCollision, 0));
    // A kind without an emission program gives a null handle table, so indexing the result without
    // a check would fault.
    EXPECT_EQ(manager->getConstants(Program::Emit, 13), nullptr);

    // A handle is the program's own location of the name; a name the program lacks keeps 0.
    auto handle = [&](Program program, int32_t kind, const char* name) -> uint32_t {
        uint32_t count = 0;
        // This order is the contract between the two calls: the name at position i belongs to the
        // handle at position i of getConstants. Reordering the names without the handles would
        // bind values to the wrong constants.
        const char* const* names = CDX11GPUParticleShaderManager::constantNames(program, &count);
        for (uint32_t i = 0; i < count; ++i)
            if (std::strcmp(names[i], name) == 0) {
                const uint32_t h = manager->getConstants(program, kind)[i];
                // The stored handle is compared with a fresh lookup on the program itself, which
                // catches a table filled in the wrong order even when both entries are non-zero.
                EXPECT_EQ(h, manager->getShader(program, kind)->getConstantHandle(name)) << name;
                return h;
            }
        // Reached only when the name is not in the list at all. The failure is explicit because
        // the 0 returned next would otherwise pass as a correctly absent constant.
        ADD_FAILURE() << name << " is not in the lookup order";
        return 0;
    };
    struct NameCase {
        Program program;
        int32_t kind;
        const char* name;
        bool declared;
    };
    // Presence depends on the kind as well as the pass: fProbability has no location in emission
    // for kind 1 but has one for kind 10. Code that sets constants has to check the handle for the
    // kind in use.
    for (const NameCase& c :
         {NameCase{Program::Update1, 0, "vViewZ", true}, NameCase{Program::Update1, 0, "matP2W", false},
          NameCase{Program::Update2, 2, "fFadeParam", false},
          NameCase{Program::Update3, 0, "fSubDistance", false},
          NameCase{Program::LinkedUpdate, 11, "matVelocity", true},
          NameCase{Program::LinkedUpdate, 10, "nMainParticleManagerAddress", true},
          NameCase{Program::Emit, 1, "fProbability", false},
          NameCase{Program::Emit, 10, "fProbability", true}, NameCase{Program::ScreenEmit, 0, "vDPort", true},
          NameCase{Program::Initialise, 0, "prototype", true}})
        EXPECT_EQ(handle(c.program, c.kind, c.name) != 0, c.declared) << int(c.program) << " " << c.name;
    // The camera values live in their own block at b1.
    EXPECT_EQ(getConstantHandleSlot(handle(Program::Update1, 2, "vViewZ")), 1u);
    // The pass's own values sit in block 0, apart from the camera block. Slot and count are both
    // computed from the handle alone, without asking the program again.
    EXPECT_EQ(getConstantHandleSlot(handle(Program::Update1, 2, "dt")), 0u);
    EXPECT_EQ(getConstantHandleCount(handle(Program::Initialise, 0, "prototype")), 2u);
    manager->release();
}

TEST_F(GpuParticleTest, ARefusedProgramFailsTheManagerAndReleasesWhatWasMade) {
    const int32_t deviceRefs = m_device->getRefCount();
    // Lets that many shader creations succeed and refuses the next one, so 0 fails on the first
    // program and 22 fails late, with many programs already made and needing release.
    for (int passes : {0, 1, 7, 22}) {
        m_test->failAfter(Call::CreateShader, passes);
        EXPECT_EQ(CDX11GPUParticleShaderManager::create(m_device, &m_allocator), nullptr) << passes;
        // Lifts the refusal before the next round, so each count starts from a working device.
        m_test->failAlways(Call::CreateShader, false);
        // A failed manager must hand back the device reference it took, since the caller gets null
        // and has nothing to release.
        EXPECT_EQ(m_device->getRefCount(), deviceRefs) << passes;
    }
    // Here the allocator refuses instead of the device, so failure is reported the same way when
    // memory runs out.
    m_allocator.refuseNext(1);
    EXPECT_EQ(CDX11GPUParticleShaderManager::create(m_device, &m_allocator), nullptr);
    // Without an allocator the device's memory holds it.
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getAllocator(), m_device->getAllocator());
    EXPECT_EQ(m_device->getRefCount(), deviceRefs + 1);
    manager->release();
    EXPECT_EQ(m_device->getRefCount(), deviceRefs);
}

TEST_F(GpuParticleTest, DepthSourceDecodingVectors) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    ASSERT_NE(manager, nullptr);
    S_CAMERA camera{};
    camera.nearPlane = 1.0f;
    camera.farPlane = 2.0f;
    // n = 1, f = 2: N = 1, F = 0.5, E = F - N = -0.5, A = f - n = 1.
    const float N = 1.0f, F = 0.5f, E = -0.5f, A = 1.0f;
    // The three weights add up to exactly 1, as 65280/65536 + 255/65536 + 1/65536. Channels that
    // all hold 1 therefore weigh as much as a single channel holding 1, so the split formats and
    // the one-channel formats agree at the end of the range.
    const float k1 = 255.0f / 256.0f, k2 = 255.0f / 65536.0f, k3 = 256.0f / 16777216.0f;
    struct FormatCase {
        int32_t format;
        float dDot[4];
    };
    // Formats 1 to 4 use slope E and offset N: three channels, the same reversed, one channel
    // first, one channel last. Formats 5 to 8 repeat those four layouts with slope A and offset F.
    // In format 3 a stored 0 gives 1 and a stored 1 gives -0.5 + 1 = 0.5. The values 0 and 9 on
    // either side give zeros rather than a default decoding.
    for (const FormatCase& c : {FormatCase{0, {0, 0, 0, 0}}, FormatCase{1, {E * k1, E * k2, E * k3, N}},
                                FormatCase{2, {N, E * k3, E * k2, E * k1}}, FormatCase{3, {E, 0, 0, N}},
                                FormatCase{4, {N, 0, 0, E}}, FormatCase{5, {A * k1, A * k2, A * k3, F}},
                                FormatCase{6, {F, A * k3, A * k2, A * k1}}, FormatCase{7, {A, 0, 0, F}},
                                FormatCase{8, {F, 0, 0, A}}, FormatCase{9, {0, 0, 0, 0}}}) {
        manager->setDepthSource(nullptr, nullptr, &camera, c.format, nullptr, nullptr, false, false);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(manager->getDDot()[i], c.dDot[i]) << c.format << " " << i;
        EXPECT_EQ(manager->getDPort()[0], 0.0f) << "no depth texture";
    }
    // Through the viewport's depth range [0.25, 0.75]: g = 2, A = 2, E = -1, N = 1 (0.25 * 2 * 0.5 + 1).
    S_GPU_DEPTH_VIEWPORT viewport{32, 16, 8, 4, 0.25f, 0.75f};
    // The last argument asks for the viewport's depth range to be undone. The slope -0.5 is
    // multiplied by 1 / (0.75 - 0.25) = 2, giving -1, and the offset becomes 1.25. A stored 0.25
    // then decodes to 1 and a stored 0.75 to 0.5, the same ends as with a full range.
    manager->setDepthSource(nullptr, nullptr, &camera, 3, nullptr, &viewport, false, true);
    EXPECT_FLOAT_EQ(manager->getDDot()[0], -1.0f);
    EXPECT_FLOAT_EQ(manager->getDDot()[3], 1.25f);
    manager->setDepthSource(nullptr, nullptr, &camera, 7, nullptr, &viewport, false, true);
    EXPECT_FLOAT_EQ(manager->getDDot()[0], 2.0f);
    // Equality rather than a bit test, so the range flag must be the only one set when the
    // whole-view argument is false and no textures are given.
    EXPECT_EQ(manager->getDepthFlags(), kGpuDepthRange);

    // A 32 x 16 depth texture, rectangle (4, 2, 16, 8), back buffer 64 x 32.
    CDX11Texture* depth = m_device->createTexture(32, 16, 1, 0, 1);
    CDX11Texture* normal = m_device->createTexture(32, 16, 1, 0, 1);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(normal, nullptr);
    const int32_t depthRefs = depth->getRefCount();
    // The rectangle covers half the texture each way and starts an eighth in: 16/32 = 0.5 and 4/32
    // = 0.125 across, 8/16 and 2/16 down. The port values below are scaled and shifted by these.
    const S_GPU_DEPTH_RECT rect{4, 2, 16, 8};
    struct PortCase {
        bool wholeView;
        float port[4];
    };
    // Viewport (32 x 16 at 8, 4): sx = 0.25, ox = 0.375, sy = -0.25, oy = 0.375; the whole view
    // uses 0.5, 0.5, -0.5, 0.5.
    for (const PortCase& c : {PortCase{false, {0.125f, 0.3125f, -0.125f, 0.3125f}},
                              PortCase{true, {0.25f, 0.375f, -0.25f, 0.375f}}}) {
        // The view mapping is applied first, then the rectangle. With the viewport, x scales by
        // 0.25 * 0.5 = 0.125 and shifts by 0.375 * 0.5 + 0.125 = 0.3125. For the whole view the
        // same steps give 0.5 * 0.5 = 0.25 and 0.5 * 0.5 + 0.125 = 0.375. The y scale is negative
        // because texture rows run downwards.
        manager->setDepthSource(depth, normal, nullptr, 3, &rect, &viewport, c.wholeView, false);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(manager->getDPort()[i], c.port[i]) << c.wholeView << " " << i;
        EXPECT_EQ(manager->getDDot()[3], 0.0f) << "no camera";
    }
    // The same texture was set twice in the loop and holds one extra reference, so a new source
    // replaces the old one's reference instead of adding to it.
    EXPECT_EQ(depth->getRefCount(), depthRefs + 1);
    // Without a rectangle the whole texture, without a viewport the back buffer over 0 to 1.
    manager->setDepthSource(depth, normal, &camera, 3, nullptr, nullptr, false, false);
    EXPECT_EQ(manager->getDepthRect().width, 32);
    EXPECT_EQ(manager->getDepthRect().height, 16);
    EXPECT_EQ(manager->getDepthViewport().width, 64);
    EXPECT_EQ(manager->getDepthViewport().maxDepth, 1.0f);
    EXPECT_FLOAT_EQ(manager->getDPort()[1], 0.5f);
    manager->setDepthSource(nullptr, nullptr, &camera, 3, nullptr, nullptr, false, false);
    // With no texture to measure, the rectangle gets width 1 rather than 0, and the reference on
    // the earlier depth texture is dropped.
    EXPECT_EQ(manager->getDepthRect().width, 1);
    EXPECT_EQ(depth->getRefCount(), depthRefs);
    // The manager's last reference also drops the textures it holds.
    manager->setDepthSource(depth, normal, &camera, 3, nullptr, nullptr, false, false);
    manager->release();
    EXPECT_EQ(depth->getRefCount(), depthRefs);
    depth->release();
    normal->release();
}

TEST_F(GpuParticleTest, FanOutAsksEveryGpuNode) {
    CParticleEffect* effect =
        makeEffect({node(0, 0, false), node(0, 1, true), node(2, 2, true), node(10, 3, true)});
    ASSERT_NE(effect, nullptr);
    struct Case {
        std::vector<bool> needs;
        bool any;
    };
    // In the first case node 1 already says yes, yet nodes 2 and 3 are still asked, so the search
    // must not stop at the first yes. In the second case the yes belongs to node 0, which lacks
    // the GPU flag, so it is never asked and the result is false.
    for (const Case& c : {Case{{false, true, false, false}, true}, Case{{true, false, false, false}, false},
                          Case{{false, false, false, true}, true}}) {
        g_needs = c.needs;
        g_calls.clear();
        EXPECT_EQ(anyGpuNodeNeedsPass(effect->getSystem(), nullptr, 0.016f, 2), c.any);
        EXPECT_EQ(g_calls, (std::vector<std::string>{"needs 1 pass 2", "needs 2 pass 2", "needs 3 pass 2"}));
    }
    g_calls.clear();
    // Pass 4 succeeds and pass 1 fails because the recording operation answers pass != 1. Three
    // GPU nodes over two passes give the six calls counted below.
    EXPECT_TRUE(recordGpuNodePass(effect->getSystem(), m_device, 0.016f, 4));
    EXPECT_FALSE(recordGpuNodePass(effect->getSystem(), m_device, 0.016f, 1));
    EXPECT_EQ(g_calls.size(), 6u);
    effect->release();
}

TEST_F(GpuParticleTest, BindingGivesNodesTheManagerAndTheEffectItsBuffers) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    ASSERT_NE(manager, nullptr);
    CParticleEffect* cpuOnly = makeEffect({node(0, 0, false)});
    CParticleEffect* effect = makeEffect({node(0, 0, false), node(2, 1, true), node(10, 2, true)});
    ASSERT_NE(cpuOnly, nullptr);
    ASSERT_NE(effect, nullptr);

    // An effect with no GPU nodes takes nothing from the manager: no buffers, no shader, no
    // reference. Its GPU entry points still have to be callable, returning false or 0 and leaving
    // the raw count at its starting value of -3.
    cpuOnly->bindParticleManager(manager);
    EXPECT_EQ(cpuOnly->getBlockBuffer(0), nullptr);
    EXPECT_EQ(cpuOnly->getCountResetShader(), nullptr);
    EXPECT_EQ(loadPointer(nodeOf(cpuOnly, 0) + kElementGpuManager), nullptr);
    EXPECT_FALSE(cpuOnly->simulateGpu(nullptr, 0.016f, false, 0));
    EXPECT_EQ(cpuOnly->getRawLiveCount(), -3);
    EXPECT_EQ(cpuOnly->countKind10Draws(nullptr, nullptr, 0), 0);
    EXPECT_EQ(manager->getRefCount(), 1);

    effect->bindParticleManager(manager);
    // The second call checks that rebinding releases the old reference in each node. The total is
    // 3: one for the creator and one for each of the two GPU nodes. A leak would make it 5.
    effect->bindParticleManager(manager);
    EXPECT_EQ(manager->getRefCount(), 3) << "one reference per GPU node, replaced on a second binding";
    EXPECT_EQ(loadPointer(nodeOf(effect, 0) + kElementGpuManager), nullptr);
    EXPECT_EQ(loadPointer(nodeOf(effect, 2) + kElementGpuManager), manager);
    EXPECT_EQ(effect->getCountResetShader(), manager->getShader(Program::ClearCount));
    const uint32_t length = effect->getSystem()->length;
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(effect->getBlockBuffer(i), nullptr);
        // Each of the two copies has to hold the complete system block, because pass 0 uploads
        // into whichever is current.
        EXPECT_GE(effect->getBlockBuffer(i)->getSize(), length);
        ASSERT_NE(effect->getCountReadBuffer(i), nullptr);
        EXPECT_EQ(effect->getCountReadBuffer(i)->getUsage(), 3u);
    }
    ASSERT_NE(effect->getCounterBuffer(), nullptr);
    // The counter is cleared and written by compute shaders, which need an unordered access view
    // to reach it.
    EXPECT_NE(effect->getCounterBuffer()->getUnorderedView(), nullptr);

    // Binding null detaches the nodes and returns their references, leaving the creator's one. The
    // manager is bound again afterwards so that releasing the effect has references to drop.
    effect->bindParticleManager(nullptr);
    EXPECT_EQ(manager->getRefCount(), 1);
    EXPECT_EQ(loadPointer(nodeOf(effect, 1) + kElementGpuManager), nullptr);
    effect->bindParticleManager(manager);
    // Releasing the effect drops the nodes' references with its buffers.
    effect->release();
    cpuOnly->release();
    EXPECT_EQ(manager->getRefCount(), 1);
    manager->release();
}

TEST_F(GpuParticleTest, LiveCountIsReadTwoFlipsLate) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    CParticleEffect* effect = makeEffect({node(0, 0, true)});
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->simulateGpu(nullptr, 0.016f, false, 0)) << "no buffers before a manager is bound";
    effect->bindParticleManager(manager);

    // Each frame the GPU leaves its count in the read-back copy of that frame's index; the count
    // the CPU sees is the one of two frames before.
    std::vector<int32_t> written;
    // The raw count starts at -3 and climbs by one per flip while no finished read-back exists, so
    // a negative value means not known yet rather than an empty effect.
    const int32_t expected[] = {-2, -1};
    for (int32_t frame = 0; frame < 6; ++frame) {
        const uint8_t indexBefore = effect->getBufferIndex();
        // The call flips the index first, then reads the copy now current, which was last written
        // two frames earlier. Frame 2 comes back to the copy of frame 0 and reads 100; frame 3
        // reads 107 from frame 1.
        effect->simulateGpu(nullptr, 0.016f, false, 0);
        EXPECT_NE(effect->getBufferIndex(), indexBefore) << frame;
        if (frame < 2)
            EXPECT_EQ(effect->getRawLiveCount(), expected[frame]) << frame;
        else
            EXPECT_EQ(effect->getRawLiveCount(), written[size_t(frame) - 2]) << frame;
        // Passes other than 0 and a kept pass 0 neither flip nor read back.
        const int32_t count = effect->getRawLiveCount();
        for (int32_t pass : {1, 3})
            effect->simulateGpu(nullptr, 0.016f, false, pass);
        effect->simulateGpu(nullptr, 0.016f, true, 0);
        EXPECT_EQ(effect->getBufferIndex(), uint8_t(indexBefore ^ 1)) << frame;
        EXPECT_EQ(effect->getRawLiveCount(), count) << frame;
        written.push_back(100 + 7 * frame);
        // Written after the frame's calls, into the current copy, where the copy command of pass 3
        // would put the count. Writing before the flip would fill the other copy and shift the
        // delay.
        writeReadBack(effect->getCountReadBuffer(effect->getBufferIndex()), written.back());
    }
    // A read-back copy that cannot be locked keeps the last count.
    const int32_t last = effect->getRawLiveCount();
    m_test->failNext(Call::Map);
    effect->simulateGpu(nullptr, 0.016f, false, 0);
    // The last good count is written[3] = 121. A successful read would have given written[4] =
    // 128, so equality shows the failed lock left the value alone.
    EXPECT_EQ(effect->getRawLiveCount(), last);
    effect->release();
    manager->release();
}

TEST_F(GpuParticleTest, OnlyPassZeroUploadsTheBlock) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    CParticleEffect* effect = makeEffect({node(1, 0, true)});
    ASSERT_NE(effect, nullptr);
    effect->bindParticleManager(manager);
    m_test->setLogging(true);
    struct Case {
        int32_t pass;
        bool keep;
        bool uploads;
    };
    // A kept pass 0 still uploads although it does not flip, so the current copy is refreshed in
    // place. Passes 2 and 3 work from what pass 0 left there and must come after it.
    for (const Case& c :
         {Case{0, false, true}, Case{0, true, true}, Case{2, false, false}, Case{3, false, false}}) {
        m_test->clearCalls();
        effect->simulateGpu(nullptr, 0.016f, c.keep, c.pass);
        // Pass 0 maps the block copy (and, after two flips, a read-back copy).
        EXPECT_EQ(m_test->countCalls(Call::Map) > 0, c.uploads) << c.pass << " " << c.keep;
    }
    m_test->setLogging(false);
    effect->release();
    manager->release();
}

TEST_F(GpuParticleTest, AMissingBufferOfAPairStopsThePasses) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    CParticleEffect* effect = makeEffect({node(0, 0, true)});
    ASSERT_NE(effect, nullptr);
    // The buffers are made block 0, read-back 0, block 1, read-back 1, counter: block 1 fails.
    m_test->failAfter(Call::CreateBuffer, 2);
    effect->bindParticleManager(manager);
    ASSERT_NE(effect->getBlockBuffer(0), nullptr);
    ASSERT_EQ(effect->getBlockBuffer(1), nullptr);
    const uint32_t* from = cursor();
    // Both entry points stop before any side effect. Had the index flipped, later passes would use
    // the copy that was never made; had the count advanced, it would claim a flip that did not
    // happen.
    EXPECT_FALSE(effect->simulateGpu(nullptr, 0.016f, false, 0));
    EXPECT_FALSE(effect->recordGpu(m_device, 0.016f, false, 0));
    EXPECT_EQ(cursor(), from) << "nothing recorded";
    EXPECT_EQ(effect->getBufferIndex(), 0);
    EXPECT_EQ(effect->getRawLiveCount(), -3);
    EXPECT_TRUE(g_calls.empty());
    // A later binding makes the missing one.
    effect->bindParticleManager(manager);
    EXPECT_TRUE(effect->recordGpu(m_device, 0.016f, false, 0));
    effect->release();
    manager->release();
}

TEST_F(GpuParticleTest, RecordedPassesClearBindCountAndCopy) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    CParticleEffect* effect = makeEffect({node(0, 0, false), node(2, 1, true)});
    ASSERT_NE(effect, nullptr);
    effect->bindParticleManager(manager);

    const uint32_t* from = cursor();
    const int32_t countdown = m_device->getDrawCountdown();
    EXPECT_TRUE(effect->recordGpu(m_device, 0.016f, false, 0));
    // Read after the call, so it names the copy that is current once pass 0 is done. Taking it
    // beforehand would tie the test to the index as it was before pass 0.
    const std::string block = words(effect->getBlockBuffer(effect->getBufferIndex()));
    const std::string counterView = words(effect->getCounterBuffer()->getUnorderedView());
    // A single one-group dispatch zeroes the counter before any node adds to it, and its shader
    // and view are unbound again so they don't linger into the node passes. The block is then
    // bound around the nodes' own commands, of which the recording operations add none.
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{
                                       "COMPUTE_SHADER " + words(manager->getShader(Program::ClearCount)),
                                       "COMPUTE_UAV " + counterView,
                                       "DISPATCH 0x1 0x1 0x1",
                                       "COMPUTE_SHADER 0x0 0x0",
                                       "COMPUTE_UAV 0x0 0x0",
                                       "SHADER_RESOURCE_OBJECT(0x5) " + block,
                                       "SHADER_RESOURCE_OBJECT(0x5) 0x0 0x0",
                                   }));
    EXPECT_EQ(m_device->getDrawCountdown(), countdown - 1) << "the dispatch counts as a draw";

    from = cursor();
    EXPECT_TRUE(effect->recordGpu(m_device, 0.016f, false, 3));
    const std::string readBack = words(effect->getCountReadBuffer(effect->getBufferIndex())->getBuffer());
    const std::string counter = words(effect->getCounterBuffer()->getBuffer());
    // Pass 3 also binds the counter so nodes can write it. The view is unbound before the copy,
    // which has the read-back buffer as destination and the counter as source. That copy is what
    // simulateGpu reads after the index comes round again.
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{
                                       "SHADER_RESOURCE_OBJECT(0x5) " + block,
                                       "COMPUTE_UAV(0x1) " + counterView,
                                       "SHADER_RESOURCE_OBJECT(0x5) 0x0 0x0",
                                       "COMPUTE_UAV(0x1) 0x0 0x0",
                                       "COPY_RESOURCE " + readBack + " " + counter,
                                   }));
    from = cursor();
    EXPECT_FALSE(effect->recordGpu(m_device, 0.016f, false, 1)) << "no node recorded pass 1";
    // Just the block's bind and unbind: the clear belongs to pass 0 and the copy to pass 3. The
    // bindings are still undone when no node records anything.
    EXPECT_EQ(commandsSince(from).size(), 2u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"record 1 pass 0", "record 1 pass 3", "record 1 pass 1"}));
    effect->release();
    manager->release();
}

TEST_F(GpuParticleTest, NodePassesSeeTheNoiseTables) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    CParticleEffect* effect = makeEffect({node(2, 0, true)});
    ASSERT_NE(effect, nullptr);
    effect->bindParticleManager(manager);
    // The tables are shared and acquired separately from the effect. They are bound for node
    // passes once they exist; the tests that never acquire them see no such commands.
    ASSERT_TRUE(acquireNoiseTextures(m_device));
    const std::string block = words(effect->getBlockBuffer(effect->getBufferIndex()));
    const std::string permutation = words(getNoisePermutationBuffer());
    const std::string value = words(getNoiseValueBuffer());
    const std::string vector = words(getNoiseVectorBuffer());
    const uint32_t* from = cursor();
    // Pass 1 is used because it neither clears nor copies, leaving just the bindings in the
    // stream. It does not flip either, so the block taken above is still the current one. Whatever
    // is bound ahead of the node is unbound after it in the same order, so no table stays visible
    // to later work.
    EXPECT_FALSE(effect->recordGpu(m_device, 0.016f, false, 1));
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{
                                       "SHADER_RESOURCE_OBJECT(0x5) " + block,
                                       "SHADER_RESOURCE_OBJECT(0x7D05) " + permutation,
                                       "SHADER_RESOURCE_OBJECT(0x7E05) " + value,
                                       "SHADER_RESOURCE_OBJECT(0x7F05) " + vector,
                                       "SHADER_RESOURCE_OBJECT(0x5) 0x0 0x0",
                                       "SHADER_RESOURCE_OBJECT(0x7D05) 0x0 0x0",
                                       "SHADER_RESOURCE_OBJECT(0x7E05) 0x0 0x0",
                                       "SHADER_RESOURCE_OBJECT(0x7F05) 0x0 0x0",
                                   }));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"record 0 pass 1"}));
    // A result of 0 means this was the last user, so the tables go before the leak checks in
    // TearDown.
    EXPECT_EQ(releaseNoiseTextures(), 0);
    effect->release();
    manager->release();
}

TEST_F(GpuParticleTest, LinkedDrawListsSumTheDrawSizes) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    CParticleEffect* effect = makeEffect(
        {node(10, 0, true), node(11, 1, true), node(10, 2, true), node(0, 3, true), node(10, 4, true)});
    ASSERT_NE(effect, nullptr);
    effect->bindParticleManager(manager);
    // Written straight into each node at byte 12, where the draw lists take their sizes from. Kind
    // 10 holds nodes 0, 2 and 4, so its sum is 4 + 0 + 6 = 10. Kind 11 holds node 1 with 9, and
    // the 5 of node 3 belongs to neither list.
    const int32_t sizes[] = {4, 9, 0, 5, 6};
    for (uint32_t i = 0; i < 5; ++i)
        std::memcpy(nodeOf(effect, i) + 12, &sizes[i], 4);

    // The start of 100 does not enter the result, so callers add it themselves when placing what
    // follows.
    EXPECT_EQ(effect->countKind10Draws(nullptr, nullptr, 100), 10);
    EXPECT_EQ(effect->countKind11Draws(nullptr, nullptr, 100), 9);
    EXPECT_TRUE(g_calls.empty()) << "counting records nothing";
    const uint32_t* from = cursor();
    EXPECT_EQ(effect->recordKind10Draws(m_device, nullptr, 100), 10);
    // Each start is the previous start plus the previous node's size: 100, then 100 + 4, then 104
    // + 0. Node 2 is still drawn although its size is 0, and it takes up no room.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"draw 0 at 100", "draw 2 at 104", "draw 4 at 104"}));
    const std::vector<std::string> commands = commandsSince(from);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0],
              "SHADER_RESOURCE_OBJECT(0x5) " + words(effect->getBlockBuffer(effect->getBufferIndex())));
    EXPECT_EQ(commands[1], "SHADER_RESOURCE_OBJECT(0x5) 0x0 0x0");
    g_calls.clear();
    // The start is passed on unchanged even when negative; no clamping takes place on the way to
    // the node.
    EXPECT_EQ(effect->recordKind11Draws(m_device, nullptr, -3), 9);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"draw 1 at -3"}));
    EXPECT_EQ(effect->getKind10NodeCount(), 3);
    effect->release();
    manager->release();
}

TEST_F(GpuParticleTest, FeedingEmitterKeepsTheGpuSideAliveForThreeFlips) {
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
    CParticleEffect* effect = makeEffect({node(0, 0, true)});
    ASSERT_NE(effect, nullptr);
    effect->bindParticleManager(manager);
    effect->setRawLiveCount(0);
    // Both copies are zeroed because the loop below reads each of them in turn. A leftover value
    // would raise the live count and hide whether the countdown alone keeps the effect alive.
    writeReadBack(effect->getCountReadBuffer(0), 0);
    writeReadBack(effect->getCountReadBuffer(1), 0);
    EXPECT_FALSE(effect->isGpuAlive());
    // A count that arrives two flips late can still be zero just after particles were fed in, so
    // zero alone does not prove the effect is finished. The countdown bridges that gap.
    effect->armReadbackCountdown();
    for (int flip = 1; flip <= 3; ++flip) {
        // Checked before the flip, so the effect is alive ahead of flips 1, 2 and 3. The third
        // flip uses up the countdown, and with the count still 0 the check after the loop is
        // false.
        EXPECT_TRUE(effect->isGpuAlive()) << flip;
        effect->simulateGpu(nullptr, 0.016f, false, 0);
        EXPECT_EQ(effect->getRawLiveCount(), 0);
    }
    EXPECT_FALSE(effect->isGpuAlive());
    effect->release();
    manager->release();
}

} // namespace gpu_particle_test
