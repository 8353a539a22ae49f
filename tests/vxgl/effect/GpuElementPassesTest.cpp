// The compute passes of GPU kind elements recorded into a device's display list (and prepared
// without recording), the emission counters, and the rows of kinds 10 and 11.
#include "../dx11/Dx11TestSupport.h"

#include "ParticleWriter.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectCollisionShape.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/GpuElementPasses.h"
#include "vxgl/effect/GpuParticlePrograms.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleElements.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace gpu_element_passes_test {

using namespace vxgl;
using Program = GpuParticleProgram;

// Runs the GPU passes against a 64 x 32 device and checks them by reading the display list. A test
// saves the cursor, records a pass and searches the words between the two positions for constants,
// bindings and dispatches. An unmoved cursor proves that nothing was recorded. TearDown then
// checks that GPU objects and allocator blocks are all gone.
class GpuElementPassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installEffectElementKinds();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // The count is taken before the device exists, so that after its release TearDown can
        // expect exactly the same number again.
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
        m_manager = CDX11GPUParticleShaderManager::create(m_device, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
    }
    void TearDown() override {
        // The effect goes first because its elements refer to the manager, and the manager goes
        // before the device it was created on. The leak counts are only meaningful after all three
        // releases.
        if (m_effect != nullptr)
            m_effect->release();
        m_manager->release();
        // The streamed message is evaluated only when the check fails, so front() is not reached
        // on an empty list.
        EXPECT_TRUE(m_test->validationErrors().empty()) << m_test->validationErrors().front();
        m_device->release();
        setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }

    // An effect of the given nodes; binding the manager gives the GPU nodes their buffers.
    void makeEffect(const std::vector<particlefile::ParticleElement>& nodes) {
        // Goes through a serialised record instead of building elements in memory, so the nodes
        // are created the way loaded effects are. The effect pointer is simply overwritten, so a
        // test calls this once.
        particlefile::ParticleBlock block;
        block.nodes = nodes;
        const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
        m_effect = CParticleEffect::createFromRecord(record.data(), record.size(), &m_allocator, nullptr, nullptr);
        ASSERT_NE(m_effect, nullptr);
        m_effect->bindParticleManager(m_manager);
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            uint8_t* n = node(i);
            // Binding the manager must give a buffer to each node with the GPU flag and to no
            // other.
            EXPECT_EQ(loadPointer(n + kElementGpuBuffer) != nullptr, (elementFlags(n) & kElementFlagGpu) != 0) << i;
        }
    }
    uint8_t* node(uint32_t index) { return particleElement(m_effect->getSystem(), ParticleList::Nodes, index); }
    // The start of the effect's memory block. Addresses passed to the shaders are byte offsets
    // from here.
    uint8_t* body() { return reinterpret_cast<uint8_t*>(m_effect->getSystem()); }
    // A link is a signed 32-bit distance from the link field itself to its target. It therefore
    // survives moving the whole block, but both ends have to lie in the same block.
    static void link(uint8_t* at, const uint8_t* to) { effectwords::store32(at, int32_t(to - at)); }
    // Emission from `source` (its link at 128 leads to `sourceElement`) through `factory`.
    static void setSource(uint8_t* element, uint8_t* source, uint8_t* sourceElement, uint8_t* factory) {
        link(element + kElementEmissionEffect, source);
        link(element + kElementEmissionSpawner, factory);
        link(source + kEmissionSourceElement, sourceElement);
    }

    const uint32_t* cursor() const { return m_device->getCursor(); }
    // Names and handles are parallel arrays, so the position of a name in the program's list is
    // also the position of its handle for that program and kind. A name the program does not have
    // gives 0.
    uint32_t handle(Program program, int32_t kind, const char* name) const {
        uint32_t count = 0;
        const char* const* names = CDX11GPUParticleShaderManager::constantNames(program, &count);
        for (uint32_t i = 0; i < count; ++i)
            if (std::strcmp(names[i], name) == 0)
                return m_manager->getConstants(program, kind)[i];
        return 0;
    }
    // The first word of the constant recorded for a handle since `from` (none when not recorded).
    std::optional<uint32_t> constant(const uint32_t* from, uint32_t location) const {
        // The scan steps word by word and not command by command, so it needs no command lengths.
        // A match takes the command in the low 16 bits and the handle in the next word, and the
        // first one wins. The bound keeps all three words before the cursor.
        for (const uint32_t* w = from; w + 2 < cursor(); ++w)
            if ((w[0] & 0xFFFF) == DLCMD_CONSTANTS_CS && w[1] == location)
                return w[2];
        return std::nullopt;
    }
    std::optional<float> constantFloat(const uint32_t* from, uint32_t location) const {
        const std::optional<uint32_t> word = constant(from, location);
        return word ? std::optional<float>(std::bit_cast<float>(*word)) : std::nullopt;
    }
    // The compute-stage buffer bindings at `slot` recorded since `from`, in order (null: unbound).
    std::vector<const void*> computeBuffers(const uint32_t* from, uint32_t slot) const {
        std::vector<const void*> bound;
        // The header word carries the stage in bits 16 to 23 and the slot from bit 24, and the
        // object's address follows as two words, low half first. Null bindings are kept in the
        // result, so a test can see that a slot was released after use.
        for (const uint32_t* w = from; w + 2 < cursor(); ++w)
            if (*w == (DLCMD_SHADER_RESOURCE_OBJECT | 5u << 16 | slot << 24))
                bound.push_back(
                    reinterpret_cast<const void*>(uintptr_t(w[1]) | uintptr_t(uint64_t(w[2]) << 32)));
        return bound;
    }
    // The dispatches recorded since `from`, as their group counts in x.
    std::vector<uint32_t> dispatches(const uint32_t* from) const {
        std::vector<uint32_t> groups;
        // A dispatch is the command word and three group counts, so the bound looks three words
        // ahead. One with y or z other than 1 is left out of the result.
        for (const uint32_t* w = from; w + 3 < cursor(); ++w)
            if (*w == DLCMD_DISPATCH && w[2] == 1 && w[3] == 1)
                groups.push_back(w[1]);
        return groups;
    }

    // Declared first and so destroyed last, after the members that might still hold memory from
    // it.
    dx11test::CountingAllocator m_allocator;
    int64_t m_baseline = 0;
    CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    CDX11GPUParticleShaderManager* m_manager = nullptr;
    CParticleEffect* m_effect = nullptr;
};

TEST_F(GpuElementPassesTest, WithoutAShaderManagerEveryPassSucceedsAndRecordsNothing) {
    makeEffect({particlefile::makeNode(0, kElementFlagGpu), particlefile::makeNode(10, kElementFlagGpu)});
    for (uint32_t i = 0; i < 2; ++i) {
        uint8_t* n = node(i);
        // The manager is hidden from the element only for the calls below. Without it each pass
        // number counts as done, even 9, which an element with a manager refuses.
        storePointer(n + kElementGpuManager, nullptr);
        const uint32_t* from = cursor();
        for (int32_t pass = 0; pass <= 9; ++pass) {
            EXPECT_TRUE(effectElementOps(elementKind(n)).recordGpuPass(n, m_device, 0.016f, pass)) << pass;
            EXPECT_TRUE(effectElementOps(elementKind(n)).prepareGpuPass(n, m_device, pass)) << pass;
        }
        EXPECT_EQ(cursor(), from);
        // The bound reference is still held: the release drops it.
        storePointer(n + kElementGpuManager, m_manager);
    }
}

TEST_F(GpuElementPassesTest, InitialisationRunsOnceWhetherRecordedOrPrepared) {
    makeEffect({particlefile::makeNode(0, kElementFlagGpu)});
    uint8_t* n = node(0);
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(0);
    ASSERT_NE(elementFlags(n) & kElementFlagUpload, 0u) << "a new buffer needs its first pass";
    // Preparing makes the state change of a pass without recording it, and so needs no device.
    // Here it clears the upload flag, which is why the recording that follows finds nothing to do.
    EXPECT_TRUE(ops.prepareGpuPass(n, nullptr, 0));
    const uint32_t* from = cursor();
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.016f, 0)) << "prepared already";
    EXPECT_EQ(cursor(), from);

    // The reset raises the upload flag again, so the pass can now be seen in its recorded form.
    resetElement(n);
    from = cursor();
    EXPECT_TRUE(ops.recordGpuPass(n, m_device, 0.016f, 0));
    EXPECT_EQ(dispatches(from), std::vector<uint32_t>{1u}) << "16 records in one group";
    // The lookup returns an optional, and an empty one equals no value, so a constant that was not
    // recorded fails the comparison as well.
    EXPECT_EQ(constant(from, handle(Program::Initialise, 0, "nMaxParticleNum")), 16u);
    const uint32_t record = uint32_t(instanceRecordSize(n));
    // The counter lies 16 bytes behind the end of the 16 particle records.
    EXPECT_EQ(constant(from, handle(Program::Initialise, 0, "nCounterOffset")), record * 16 + 16);
    EXPECT_EQ(elementFlags(n) & kElementFlagUpload, 0u);

    from = cursor();
    // A refused pass must also leave the list untouched, which the unchanged cursor shows for both
    // calls.
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.016f, 9)) << "no pass 9";
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.016f, 6)) << "pass 6 is the linked kinds'";
    EXPECT_EQ(cursor(), from);
}

TEST_F(GpuElementPassesTest, EmissionWalksTheRingAndClampsToTheCapacity) {
    makeEffect({particlefile::makeNode(0, kElementFlagGpu, 0), particlefile::makeNode(0, 0), particlefile::makeNode(0, 0)});
    uint8_t* n = node(0);
    // The other two nodes only lend their memory: node 1 is the source record, and node 2 serves
    // as both the source's element and the factory.
    setSource(n, node(1), node(2), node(2));
    effectwords::store32(n + kElementPerBlock, 100);
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(0);
    struct Case {
        int32_t capacity;
        uint32_t start;
        uint32_t amount;
        bool ran;
        uint32_t created;
        uint32_t groups;
        uint32_t nextStart;
    };
    // The new start is (start + created) modulo the capacity: 90 + 20 gives 10. 150 is cut to the
    // capacity of 100, and 5 + 100 comes round to 5. Groups hold 64 particles, so 20 need one and
    // 100 need two. A capacity of 0 must be refused before the modulo, with the start left at 3.
    for (const Case& c : {Case{100, 90, 20, true, 20, 1, 10}, Case{100, 0, 0, false, 0, 0, 0},
                          Case{100, 5, 150, true, 100, 2, 5}, Case{0, 3, 20, false, 0, 0, 3}}) {
        effectwords::store32(n + kElementPerBlock, c.capacity);
        effectwords::store32(n + kElementEmissionWord, int32_t(c.start));
        effectwords::store32(n + kElementEmissionCommitted, int32_t(c.amount));
        const uint32_t* from = cursor();
        EXPECT_EQ(ops.recordGpuPass(n, m_device, 0.016f, 1), c.ran) << c.capacity << " " << c.amount;
        EXPECT_EQ(effectwords::loadU32(n + kElementEmissionWord), c.nextStart) << c.amount;
        // A refused emission records nothing, so there are no constants to look up.
        if (!c.ran)
            continue;
        EXPECT_EQ(dispatches(from), std::vector<uint32_t>{c.groups});
        EXPECT_EQ(constant(from, handle(Program::Emit, 0, "nCreateNum")), c.created);
        EXPECT_EQ(constant(from, handle(Program::Emit, 0, "nStartIndex")), c.start);
        // Both addresses are offsets from the start of the body, not pointers.
        EXPECT_EQ(constant(from, handle(Program::Emit, 0, "nSourceAddress")), uint32_t(node(1) - body()));
        EXPECT_EQ(constant(from, handle(Program::Emit, 0, "nParticleManagerAddress")), uint32_t(n - body()));
        // The committed amount is spent by the pass. Were it kept, the next frame would emit the
        // same particles again.
        EXPECT_EQ(effectwords::loadU32(n + kElementEmissionCommitted), 0u);
    }
    // Preparing makes the same state changes.
    effectwords::store32(n + kElementPerBlock, 100);
    effectwords::store32(n + kElementEmissionWord, 90);
    effectwords::store32(n + kElementEmissionCommitted, 20);
    const uint32_t* from = cursor();
    EXPECT_TRUE(ops.prepareGpuPass(n, nullptr, 1));
    EXPECT_EQ(cursor(), from);
    EXPECT_EQ(effectwords::loadU32(n + kElementEmissionWord), 10u);
    // A source link leading out of the body emits nothing.
    effectwords::store32(n + kElementEmissionEffect, 0x40000000);
    effectwords::store32(n + kElementEmissionCommitted, 20);
    // The link points 1 GiB ahead, far past the body, and has to be rejected before it is
    // followed. The amount stays committed, since no pass used it up.
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.016f, 1));
    EXPECT_EQ(effectwords::loadU32(n + kElementEmissionCommitted), 20u);
}

TEST_F(GpuElementPassesTest, AScreenSourceEmitsOverTheScreenWithFloatAmounts) {
    makeEffect({particlefile::makeNode(0, kElementFlagGpu), particlefile::makeNode(0, 0), particlefile::makeNode(11, 0)});
    uint8_t* n = node(0);
    uint8_t* screen = node(2);
    // The source's element is now the kind-11 node, and this alone makes the emission a screen
    // emission. The amount is then a float probability and no longer a particle count.
    setSource(n, node(1), screen, node(1));
    // Any non-null pointer marks the source as ready, so the element itself serves. The three
    // views cleared below may be null without stopping the pass.
    storePointer(screen + kScreenSourceReadyA, n);
    storePointer(screen + kScreenSourceReadyB, n);
    for (uint32_t at : {kScreenSourceColour, kScreenSourceDepth, kScreenSourceView})
        storePointer(screen + at, nullptr);
    EXPECT_TRUE(hasScreenSource(n));
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(0);

    // The counters move as floats for a screen source.
    effectwords::storeFloat(n + kElementEmissionNew, 0.25f);
    // Staging adds the new amount to the staged one, and committing moves the sum on and clears
    // the stage. Two steps of 0.25 make 0.5. Added as integers, the same bits would give
    // 0x7D000000, which reads as about 1e37.
    stageEmission(n);
    effectwords::storeFloat(n + kElementEmissionNew, 0.25f);
    stageEmission(n);
    commitEmission(n);
    EXPECT_FLOAT_EQ(effectwords::loadFloat(n + kElementEmissionCommitted), 0.5f);
    EXPECT_EQ(effectwords::loadU32(n + kElementEmissionStaged), 0u);

    effectwords::store32(n + kElementEmissionWord, 7);
    const uint32_t* from = cursor();
    EXPECT_TRUE(ops.recordGpuPass(n, m_device, 0.016f, 1));
    EXPECT_EQ(dispatches(from), std::vector<uint32_t>{64u * 32u / 64u}) << "groups of the 64 x 32 screen";
    EXPECT_EQ(constantFloat(from, handle(Program::ScreenEmit, 0, "fProbabilityScale")), 0.5f);
    // How many pixels will pass the probability test is not known when the pass is recorded, so
    // there is no count by which to advance the ring.
    EXPECT_EQ(effectwords::loadU32(n + kElementEmissionWord), 7u) << "the ring start stays";
    EXPECT_EQ(effectwords::loadFloat(n + kElementEmissionCommitted), 0.0f);

    from = cursor();
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.016f, 1)) << "amount 0.0";
    effectwords::storeFloat(n + kElementEmissionCommitted, 0.5f);
    // One missing pointer of the two is enough to refuse the pass. The dispatch check that follows
    // covers both refused calls, as the saved position lies before the first.
    storePointer(screen + kScreenSourceReadyB, nullptr);
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.016f, 1)) << "source not ready";
    EXPECT_TRUE(dispatches(from).empty());

    // An ordinary source counts whole instances.
    setSource(n, node(1), node(1), node(1));
    // The refused pass left 0.5 here as float bits. These would mean nothing as an integer, so the
    // word is cleared before whole instances are counted.
    effectwords::store32(n + kElementEmissionCommitted, 0);
    effectwords::store32(n + kElementEmissionNew, 3);
    stageEmission(n);
    commitEmission(n);
    EXPECT_EQ(effectwords::loadU32(n + kElementEmissionCommitted), 3u);
}

TEST_F(GpuElementPassesTest, UpdateAndDepthCollisionPasses) {
    makeEffect({particlefile::makeNode(2, kElementFlagGpu)});
    uint8_t* n = node(0);
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(2);
    for (int32_t pass = 2; pass <= 4; ++pass) {
        const uint32_t* from = cursor();
        EXPECT_TRUE(ops.recordGpuPass(n, m_device, 0.25f, pass)) << pass;
        EXPECT_EQ(dispatches(from), std::vector<uint32_t>{1u});
        // Passes 2, 3 and 4 select consecutive programs starting at Update1, so the enumerators
        // must stay in this order without gaps.
        const Program program = Program(int32_t(Program::Update1) + pass - 2);
        EXPECT_EQ(constantFloat(from, handle(program, 2, "dt")), 0.25f);
    }
    // No collision shape: no depth pass.
    EXPECT_FALSE(queryGpuCollision(n));
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.25f, 5));
    EXPECT_FALSE(ops.prepareGpuPass(n, nullptr, 5));
}

// A GPU quad given a collision shape by the writer records its depth-collision pass once the
// manager has a depth texture, and the process count of those passes grows; preparing it (no
// list) counts nothing.
TEST_F(GpuElementPassesTest, AQuadWithACollisionShapeRecordsItsDepthCollisionPass) {
    particlefile::ParticleElement quad = particlefile::makeQuadNode(0x20 | kElementFlagGpu, 16.0f, 16.0f);
    particlefile::addSphereCollisionShape(quad, 8.0f);
    makeEffect({quad});
    uint8_t* n = node(0);
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(0);
    // Asserted, because the lines below read through the shape pointer.
    ASSERT_TRUE(queryGpuCollision(n));
    const uint8_t* shape = static_cast<const uint8_t*>(ops.getCollisionShape(n, nullptr, nullptr));
    EXPECT_EQ(effectwords::load32(shape + kEffectShapeBody + kEffectShapeKind), EFFECT_SHAPE_SPHERE);
    EXPECT_EQ(effectwords::loadFloat(shape + kEffectShapeBody + 32), 8.0f);
    EXPECT_FALSE(ops.recordGpuPass(n, m_device, 0.25f, 5)) << "no depth texture yet";

    CDX11Texture* depth = m_device->createRenderTarget(16, 16, 1, 1, 0, 0);
    ASSERT_NE(depth, nullptr);
    // The same element is refused above and accepted below, so the manager's depth source is the
    // only thing that changed.
    m_manager->setDepthSource(depth, nullptr, nullptr, 3, nullptr, nullptr, true, false);
    // The counter belongs to the process and may already have grown in other tests, so only its
    // difference is checked.
    const uint64_t before = depthCollisionPassesRecorded();
    const uint32_t* from = cursor();
    EXPECT_TRUE(ops.recordGpuPass(n, m_device, 0.25f, 5));
    EXPECT_EQ(dispatches(from).size(), 1u);
    EXPECT_EQ(depthCollisionPassesRecorded(), before + 1);
    EXPECT_TRUE(ops.prepareGpuPass(n, nullptr, 5));
    EXPECT_EQ(depthCollisionPassesRecorded(), before + 1);
    // The manager must let go of the depth texture before the test releases it, or it would keep a
    // pointer to a dead object.
    m_manager->setDepthSource(nullptr, nullptr, nullptr, 3, nullptr, nullptr, true, false);
    depth->release();
}

TEST_F(GpuElementPassesTest, KindTenHasNoPoolAndItsParametersRoundTrip) {
    makeEffect({particlefile::makeNode(10, 0), particlefile::makeNode(11, 0)});
    uint8_t* ten = node(0);
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(10);
    EXPECT_EQ(allocateInstance(ten), nullptr);
    EXPECT_EQ(firstPoolBlock(ten), nullptr);
    EXPECT_FALSE(ops.isActive(ten));
    EXPECT_EQ(ops.getVertexCount(ten), 0);
    EXPECT_EQ(ops.getCollisionGroup(ten), 0xFFFFFFFFu);
    EXPECT_FALSE(ops.recordGpuSetupPass(ten, m_device, 0));
    // Without a device (no manager) nothing is made.
    EXPECT_TRUE(ops.createResources(ten, &m_allocator));
    EXPECT_EQ(loadPointer(ten + kElementGpuBuffer), nullptr);

    uint32_t value[16];
    for (uint32_t i = 0; i < 16; ++i)
        value[i] = 100 + i;
    // Messages 16 and 17 take a pointer to a 64-bit word that holds the address of the parameter
    // array. 16 copies the array into the element and 17 copies it back out.
    uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(value));
    ops.handleMessage(ten, 16, &address);
    uint32_t back[16] = {};
    // The marker shows that word 3 is really written. The block does not store it, so the copy
    // back has to deliver 0 and not leave the 77.
    back[3] = 77;
    address = uint64_t(reinterpret_cast<uintptr_t>(back));
    ops.handleMessage(ten, 17, &address);
    for (uint32_t word : {0u, 1u, 2u, 4u, 5u, 6u, 7u})
        EXPECT_EQ(back[word], value[word]) << word;
    EXPECT_EQ(back[3], 0u) << "value word 12 has no place in the block";

    uint8_t* eleven = node(1);
    for (uint32_t i = 0; i < 16; ++i)
        value[i] = 200 + i;
    address = uint64_t(reinterpret_cast<uintptr_t>(value));
    effectElementOps(11).handleMessage(eleven, 16, &address);
    // Filled with set bits, so that both the copied words and the 0 expected in word 7 must come
    // from the message. Words 10, 12 and 15 are not compared.
    std::memset(back, 0xFF, sizeof back);
    address = uint64_t(reinterpret_cast<uintptr_t>(back));
    effectElementOps(11).handleMessage(eleven, 17, &address);
    for (uint32_t word : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, 9u, 11u, 13u, 14u})
        EXPECT_EQ(back[word], value[word]) << word;
    EXPECT_EQ(back[7], 0u) << "value word 28 has no place in the block";
}

// Resetting a kind-10 or kind-11 element links every linked track to it: the alpha kind by address,
// the depth kinds by a self-relative offset. (Effect data cannot carry linked tracks; the reset is
// what gives them their element.)
TEST(GpuLinkedKinds, AResetGivesEveryTrackItsElement) {
    struct Case {
        int32_t elementKind, trackKind;
    };
    // This test does without the fixture, so it has to install the element kinds itself before
    // looking up their functions.
    installEffectElementKinds();
    for (const Case& c : {Case{10, 27}, Case{11, 27}, Case{10, 29}, Case{11, 31}}) {
        alignas(16) uint8_t bytes[1024] = {};
        uint8_t* element = bytes;
        // Offsets within the hand-built block, placed so that the table and the track do not
        // overlap. The element's link leads to the table at 600, and the table's single entry
        // stores 640 - 600 = 40, measured from the entry.
        constexpr uint32_t kTableAt = 600, kTrackAt = 640;
        effectwords::store32(element + kElementKind, c.elementKind);
        effectwords::store32(element + kLinkedTrackCount, 1);
        effectwords::store32(element + kLinkedTrackTable, int32_t(kTableAt - kLinkedTrackTable));
        effectwords::store32(element + kTableAt, int32_t(kTrackAt - kTableAt));
        uint8_t* track = element + kTrackAt;
        effectwords::store32(track, 96);
        effectwords::store32(track + kModuleKind, c.trackKind);
        // A link the reset must replace.
        effectwords::store32(track + kModuleLink, 0x55);
        effectElementOps(c.elementKind).resetState(element, 0, 0, 0);
        if (c.trackKind == 27) {
            // Kind 27 stores a full pointer, which is copied out because the field need not be
            // aligned for it.
            uint8_t* linked = nullptr;
            std::memcpy(&linked, track + kModuleLink, sizeof linked);
            EXPECT_EQ(linked, element) << c.elementKind;
        } else {
            // The offset counts from the link field, and because the element lies before its track
            // it is negative.
            EXPECT_EQ(track + kModuleLink + effectwords::load32(track + kModuleLink), element)
                << c.elementKind << " " << c.trackKind;
        }
    }
}

TEST_F(GpuElementPassesTest, TheLinkedInstanceBufferIsARawReadWriteBufferWithoutDrawArguments) {
    makeEffect({particlefile::makeNode(10, kElementFlagGpu), particlefile::makeNode(11, kElementFlagGpu)});
    for (uint32_t i = 0; i < 2; ++i) {
        uint8_t* n = node(i);
        auto* buffer = static_cast<CDX11Buffer*>(loadPointer(n + kElementGpuBuffer));
        ASSERT_NE(buffer, nullptr) << i;
        const platform::gpu::BufferDesc& desc = buffer->getBuffer()->GetDesc();
        // The size is the particle records followed by 20 bytes.
        EXPECT_EQ(desc.ByteWidth, uint32_t(instanceRecordSize(n) * effectwords::load32(n + kElementPerBlock) + 20)) << i;
        // The flags are compared whole, not masked, so an additional bind flag or a flag for
        // indirect draw arguments would fail the test.
        EXPECT_EQ(desc.BindFlags, uint32_t(platform::gpu::kBindShaderResource | platform::gpu::kBindUnorderedAccess)) << i;
        EXPECT_EQ(desc.MiscFlags, uint32_t(platform::gpu::kMiscBufferAllowRawViews)) << i;
        EXPECT_NE(elementFlags(n) & kElementFlagUpload, 0u) << i;
    }
}

TEST_F(GpuElementPassesTest, LinkedKindsFollowTheirMainElement) {
    makeEffect({particlefile::makeNode(0, kElementFlagGpu), particlefile::makeNode(10, kElementFlagGpu),
                particlefile::makeNode(0, 0, 1200)});
    // The linked element emits from the particles of the main one. The third node only lends its
    // memory, as source and factory and, from byte 800 on, as the parent-motion record.
    uint8_t* main = node(0);
    uint8_t* linked = node(1);
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(10);
    ASSERT_NE(loadPointer(linked + kElementGpuBuffer), nullptr);
    // Without a main element the linked passes do not run.
    EXPECT_FALSE(ops.recordGpuPass(linked, m_device, 0.016f, 6));
    link(linked + kLinkedMainElement, main);
    // Refused although the new buffer still has its upload flag: a linked kind is initialised by
    // pass 6, not by pass 0.
    EXPECT_FALSE(ops.recordGpuPass(linked, m_device, 0.016f, 0)) << "passes 0 to 5 are the other kinds'";
    const uint32_t* from = cursor();
    EXPECT_TRUE(ops.recordGpuPass(linked, m_device, 0.016f, 6));
    EXPECT_EQ(dispatches(from).size(), 1u);

    // Emission from the main element walks modulo the main element's capacity.
    effectwords::store32(main + kElementPerBlock, 8);
    setSource(linked, node(2), node(2), node(2));
    // The walk starts at 6 and takes 4 of the main element's 8 places, so it ends at (6 + 4) mod 8
    // = 2.
    effectwords::store32(linked + kElementEmissionWord, 6);
    effectwords::store32(linked + kElementEmissionCommitted, 4);
    effectwords::storeFloat(linked + kLinkedProbability, 0.75f);
    from = cursor();
    EXPECT_TRUE(ops.recordGpuPass(linked, m_device, 0.016f, 7));
    EXPECT_EQ(effectwords::loadU32(linked + kElementEmissionWord), 2u);
    EXPECT_EQ(constant(from, handle(Program::Emit, 10, "nMaxMainParticleNum")), 8u);
    EXPECT_EQ(constantFloat(from, handle(Program::Emit, 10, "fProbability")), 0.75f);
    EXPECT_EQ(constant(from, handle(Program::Emit, 10, "nMainParticleManagerAddress")), uint32_t(main - body()));
    // The emission and the update read the main element's particles at t1, unbound afterwards.
    const std::vector<const void*> mainBound{loadPointer(main + kElementGpuBuffer), nullptr};
    ASSERT_NE(mainBound[0], nullptr);
    EXPECT_EQ(computeBuffers(from, kGpuParticleMainSlot), mainBound);

    // The update follows the owner through the parent-motion record.
    EXPECT_TRUE(ops.prepareGpuPass(linked, nullptr, 8));
    // Attribute offsets are a table of 4-byte entries, and 8 is where a particle now keeps its
    // owner. With the owner and the motion record both present, the update records the parent
    // matrix.
    effectwords::store32(linked + kElementAttributes + 4 * kAttributeOwner, 8);
    uint8_t* motion = node(2) + 800;
    link(linked + kLinkedParentMotion, motion);
    effectwords::storeFloat(motion + kParentMotionSubDistance, 3.5f);
    from = cursor();
    EXPECT_TRUE(ops.recordGpuPass(linked, m_device, 0.016f, 8));
    EXPECT_EQ(computeBuffers(from, kGpuParticleMainSlot), mainBound);
    EXPECT_EQ(constantFloat(from, handle(Program::LinkedUpdate, 10, "fSubDistance")), 3.5f);
    EXPECT_TRUE(constant(from, handle(Program::LinkedUpdate, 10, "matP2W")).has_value());
    // Above the threshold the shift takes the offset below 0: no owner to follow.
    effectwords::store32(linked + kLinkedOwnerThreshold, 4);
    // The owner's offset of 8 is above the threshold of 4, so the shift applies: 8 - 30 = -22. The
    // update itself still runs and only leaves the parent matrix out.
    effectwords::store32(linked + kLinkedOwnerShift, 30);
    from = cursor();
    EXPECT_TRUE(ops.recordGpuPass(linked, m_device, 0.016f, 8));
    EXPECT_FALSE(constant(from, handle(Program::LinkedUpdate, 10, "matP2W")).has_value());

    // The attribute pass: the flags' bit count and the clamped occlusion rate.
    effectwords::storeFloat(linked + kLinkedOcclusionRate, 4.0f);
    // The first word is a set of flags and 0b1011 has three bits set, so the shader is told of 3
    // attributes. The second word is passed on unchanged as the type.
    const uint32_t attributes[2] = {0b1011, 2};
    from = cursor();
    // For this kind the draw call dispatches a compute pass, and the 40 becomes its start index.
    // The cast removes const from a constant array, so the call may only read it.
    ops.drawGpu(linked, m_device, 40, const_cast<uint32_t*>(attributes));
    EXPECT_EQ(dispatches(from).size(), 1u);
    EXPECT_EQ(constant(from, handle(Program::LightAttributes, 10, "nExAttrNum")), 3u);
    EXPECT_EQ(constant(from, handle(Program::LightAttributes, 10, "nAttType")), 2u);
    EXPECT_EQ(constant(from, handle(Program::LightAttributes, 10, "nStartIndex")), 40u);
    // The rate of 4 stored above is limited to 1 before it reaches the shader.
    EXPECT_EQ(constantFloat(from, handle(Program::LightAttributes, 10, "fOccRate")), 1.0f);
}

} // namespace gpu_element_passes_test
