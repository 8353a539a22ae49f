// The particle effect over records made by the particle writer: creation as one allocation, the
// block verifier, binding, the frame order, fading, liveness, messages and release. The element
// operations are replaced by recording ones; each element carries an id word (+8, nodes +12).
#include "vxgl/effect/ParticleEffect.h"

#include "ParticleWriter.h"
#include "vxgl/effect/ParticleElements.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vxgl;
using particlefile::ParticleBlock;
using particlefile::ParticleElement;

// Backs every allocation with malloc and keeps the live ones in a map, so a test can count blocks,
// look up one block's category, and find leaks when the fixture is torn down.
class RecordingHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override {
        // Refusal comes before the map is touched, so a refused request leaves no entry and the
        // leak check in TearDown still holds.
        if (refuse)
            return nullptr;
        void* p = std::malloc(size);
        blocks[p] = tag.category;
        return p;
    }
    void free(void* p) override {
        // A null pointer is accepted and ignored, as with std::free, and does not touch the map.
        if (p == nullptr)
            return;
        blocks.erase(p);
        std::free(p);
    }
    // Live block to allocation category. An entry exists exactly from allocate to free, so the
    // map's size is the number of allocations outstanding.
    std::map<void*, int16_t> blocks;
    bool refuse = false;
};

// Every recorded operation appends "name id" here, in call order. Tests compare the whole list, so
// an extra, missing or reordered call shows up. It has to be cleared just before the step under
// test.
std::vector<std::string> g_events;
std::map<int32_t, int32_t> g_nodeLive;   // node id -> live particles
std::map<int32_t, bool> g_emitterActive; // emitter id -> active
// Makes the recorded createResources report failure without building a pool.
bool g_failCreate = false;

// The default offset 8 is where an element's payload begins: the helpers below write the id into
// payload byte 0. The copy goes through memcpy because the element is a raw byte block with no
// int32_t object to point at.
int32_t idOf(const uint8_t* element, uint32_t at = 8) {
    int32_t id;
    std::memcpy(&id, element + at, 4);
    return id;
}

void log(const std::string& what, const uint8_t* element, uint32_t at = 8) {
    g_events.push_back(what + " " + std::to_string(idOf(element, at)));
}

// The entries are positional, so their order has to follow the fields of S_PARTICLE_LIST_OPS. The
// lambdas capture nothing, because only then do they convert to plain function pointers; that is
// why all recording goes through globals. An emitter that no test marked active reads as inactive,
// since the map's operator[] inserts false.
const S_PARTICLE_LIST_OPS kRecordingOps = {
    [](uint8_t* e, S_PARTICLE_SYSTEM*) { log("initEmitter", e); },
    [](uint8_t* e, float) { log("locator", e); },
    [](uint8_t* e, float) { log("emission", e); },
    [](uint8_t* e, float n, float) { log("emit" + std::to_string(int32_t(n)), e); },
    [](const uint8_t* e) { return g_emitterActive[idOf(e)]; },
    [](const uint8_t* e) { return g_emitterActive[idOf(e)]; },
    [](uint8_t* e, uint32_t command, uint64_t* value) {
        // The value is logged before it is zeroed. If the effect handed one shared word to all
        // emitters, the first would log =9 and the next =0; the broadcast test expects =9 from
        // each.
        log("emitterMessage" + std::to_string(command) + "=" + std::to_string(*value), e);
        *value = 0; // every element has its own copy
    },
    [](uint8_t* g, S_PARTICLE_SYSTEM*) { log("initGenerator", g); },
    [](uint8_t* g, uint32_t command, uint64_t*) { log("generatorMessage" + std::to_string(command), g); },
    [](uint8_t* g, const S_EMIT_REQUEST& r) { log("emitAt" + std::to_string(r.count), g); },
    [](uint8_t* f, S_PARTICLE_SYSTEM*) { log("initFieldSet", f); },
    [](uint8_t* f, float) { log("fieldSet", f); },
    [](uint8_t* f, uint32_t command, uint64_t*) { log("fieldSetMessage" + std::to_string(command), f); },
    nullptr,
    nullptr,
};

// Nodes keep their id in their parameter block (+4), which no operation reads.
int32_t nodeId(uint8_t* n) {
    int32_t id;
    std::memcpy(&id, elementParameters(n) + 4, 4);
    return id;
}

void logNode(const std::string& what, uint8_t* n) { g_events.push_back(what + " " + std::to_string(nodeId(n))); }

// The shared runtime row with the operations the particle effect drives recorded; pools are still
// made and released, so trimming and counting act on real blocks.
S_EFFECT_ELEMENT_OPS recordingRow() {
    // Starts from a copy of the shared row, so any operation not replaced below keeps its real
    // behaviour. The replacements either only log, or log and then call the shared version.
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();
    row.resetState = [](uint8_t* n, uint64_t, uint64_t, uint64_t) { logNode("initNode", n); };
    row.clearRuntime = [](uint8_t* n) { logNode("clearRuntime", n); };
    row.createResources = [](uint8_t* n, IMemoryAllocator* allocator) {
        logNode("create", n);
        // The short circuit matters: with g_failCreate set, the shared version is not called, so a
        // failing node leaves no pool block behind, while the attempt is still logged.
        return !g_failCreate && sharedElementOps().createResources(n, allocator);
    };
    // Has to pass on to the shared release after logging, or the pools made by createResources
    // would stay in the heap map and fail TearDown.
    row.releaseResources = [](uint8_t* n, IMemoryAllocator* allocator) {
        logNode("releaseResources", n);
        sharedElementOps().releaseResources(n, allocator);
    };
    row.updateInstances = [](uint8_t* n, float, int32_t flag) { logNode("nodeUpdate" + std::to_string(flag), n); };
    // Liveness is answered from g_nodeLive and not from the pool, so a test can hold real
    // instances in a node and still have it report nothing alive, or the reverse.
    row.isActive = [](uint8_t* n) { return g_nodeLive[nodeId(n)] > 0; };
    row.cullAndSubmit = [](uint8_t* n, void*, void*) { logNode("prepareDraw", n); };
    row.notify = [](uint8_t* n, void*) { logNode("setResource", n); };
    row.handleMessage = [](uint8_t* n, uint32_t code, void*) { logNode("nodeMessage" + std::to_string(code), n); };
    row.recordGpuSetupPass = [](uint8_t* n, void*, int32_t) {
        logNode("drawForPass", n);
        return true;
    };
    row.recordGpuVertexPass = [](uint8_t* n, void*) { logNode("draw", n); };
    return row;
}

// Kept at namespace scope because its address is registered for every node kind and has to stay
// valid for the whole run of each test.
const S_EFFECT_ELEMENT_OPS kRecordingNodes = recordingRow();

// An empty field group (the verifier checks it) with the id in its restart word.
ParticleElement fieldSet(int32_t id) {
    ParticleElement e = particlefile::makeFieldNode({});
    std::memcpy(e.payload.data(), &id, 4);
    return e;
}

// A whole emitter record (the verifier checks it) with the id in its elapsed-time word.
ParticleElement emitter(int32_t id) {
    ParticleElement e = particlefile::makeEmitter({});
    std::memcpy(e.payload.data(), &id, 4);
    return e;
}

// Generators are spawners: the whole record, no target; the id at +8.
ParticleElement generator(int32_t id) {
    ParticleElement g = particlefile::makeSpawner(0, -1, 0.0f);
    std::memcpy(g.payload.data(), &id, 4);
    return g;
}

ParticleElement node(int32_t kind, int32_t id, uint32_t flags = 0) {
    ParticleElement n = particlefile::makeNode(kind, flags | kElementFlagUpdated);
    // The payload starts 8 bytes into the element, so the parameter block, found at
    // kindHeaderBytes(kind) in the element, is 8 less in the payload. With a 32-byte header the id
    // would go to payload byte 28, which is element byte 36, where nodeId reads it.
    std::memcpy(n.payload.data() + kindHeaderBytes(kind) - 8 + 4, &id, 4);
    return n;
}

class ParticleEffectTest : public ::testing::Test {
protected:
    // The log and the maps are globals that outlive a test, so each test starts by emptying them.
    // Both operation tables are in place before any effect is created, since creation already
    // calls them.
    void SetUp() override {
        g_events.clear();
        g_nodeLive.clear();
        g_emitterActive.clear();
        g_failCreate = false;
        setParticleListOps(&kRecordingOps);
        for (int32_t kind = 0; kind < kEffectNodeKinds; ++kind)
            setEffectElementOps(kind, &kRecordingNodes);
    }
    // Puts the operation tables back to null so that the recording ones do not leak into other
    // test suites of the same program. The heap check requires each test to release every effect
    // it made.
    void TearDown() override {
        setParticleListOps(nullptr);
        for (int32_t kind = 0; kind < kEffectNodeKinds; ++kind)
            setEffectElementOps(kind, nullptr);
        EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind";
    }

    // Ids run 1 to 6 through the lists in the order emitters, generators, nodes, field sets, so
    // the log shows the binding order directly. Node 4 is a CPU node with a pool and node 5 a GPU
    // node. The fade lasts 2 seconds, which the fade tests' numbers rest on.
    static ParticleBlock standard() {
        ParticleBlock block;
        block.emitters = {emitter(1), emitter(2)};
        block.generators = {generator(3)};
        block.nodes = {node(0, 4), node(10, 5, kEffectNodeFlagGpu)};
        block.fieldSets = {fieldSet(6)};
        block.fadeDuration = 2.0f;
        return block;
    }

    // Drops the events of creation, so a test sees only what it triggers itself. The result may be
    // null and the callers assert on it. The record dies on return, so the effect has to live from
    // its own copy.
    CParticleEffect* make(const ParticleBlock& block) {
        std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
        CParticleEffect* effect = CParticleEffect::createFromRecord(record.data(), record.size(), &m_heap, nullptr, nullptr);
        g_events.clear();
        return effect;
    }

    RecordingHeap m_heap;
};

TEST_F(ParticleEffectTest, CreationIsOneAllocationWithABoundBlock) {
    std::vector<uint8_t> record = particlefile::buildParticleRecord(standard());
    CParticleEffect* effect = CParticleEffect::createFromRecord(record.data(), record.size(), &m_heap, nullptr, nullptr);
    ASSERT_NE(effect, nullptr);
    // The object and its block are one allocation; the CPU node's instance pool is the other.
    S_PARTICLE_SYSTEM* system = effect->getSystem();
    ASSERT_EQ(m_heap.blocks.size(), 2u);
    ASSERT_EQ(m_heap.blocks.count(effect), 1u);
    EXPECT_EQ(m_heap.blocks[effect], kEffectAllocCategory);
    EXPECT_EQ(m_heap.blocks.count(firstPoolBlock(particleElement(system, ParticleList::Nodes, 0))), 1u);
    // The block has to begin after the object, with at most 16 bytes of room for alignment between
    // them; together with the two heap entries this shows that both share one allocation.
    EXPECT_GT(reinterpret_cast<uint8_t*>(system), reinterpret_cast<uint8_t*>(effect));
    EXPECT_LT(reinterpret_cast<uint8_t*>(system), reinterpret_cast<uint8_t*>(effect) + sizeof(CParticleEffect) + 16);
    EXPECT_EQ(system->owner, effect);
    EXPECT_EQ(system->word4, 1u);
    EXPECT_EQ(system->fadeLevel, 1.0f);
    EXPECT_EQ(effect->getRawLiveCount(), -3);
    EXPECT_EQ(effect->getKind10NodeCount(), 1);
    // Binding runs in two passes: every element of every list is initialised first, and only then
    // do the nodes create their resources, in list order. The GPU node is asked too, though the
    // heap count above shows it takes no block.
    const std::vector<std::string> binding = {"initEmitter 1", "initEmitter 2", "initGenerator 3", "initNode 4",
                                              "initNode 5",    "initFieldSet 6", "create 4",        "create 5"};
    EXPECT_EQ(g_events, binding);

    // The stream path gives the same block; the clone copies it and rebinds with the runtime cleared.
    CByteArrayInputStream stream;
    // The stream starts 4 bytes into the record, while createFromRecord takes the record from its
    // first byte.
    stream.setBuffer(record.data(), 4, record.size() - 4);
    CParticleEffect* streamed = CParticleEffect::createFromStream(&stream, &m_heap, nullptr, nullptr);
    ASSERT_NE(streamed, nullptr);
    // Only the leading 56 bytes are compared. The owner pointer differs between the two effects
    // and so cannot lie within that range.
    EXPECT_EQ(std::memcmp(streamed->getSystem(), system, 56), 0);
    g_events.clear();
    CEffect* copy = effect->clone(nullptr, &m_heap, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CParticleEffect*>(copy)->getSystem()->owner, copy);
    // The clone's block is a byte copy and still holds the original's runtime words, pool pointers
    // included. They have to be cleared before binding, or the copy would use and later free the
    // original's pool. The clears take events 0 and 1, the emitters and the generator 2 to 4, so
    // node 4 follows at 5.
    EXPECT_EQ(g_events[0], "clearRuntime 4");
    EXPECT_EQ(g_events[1], "clearRuntime 5");
    EXPECT_EQ(g_events[5], "initNode 4");
    // The copy made its own pool: the original's runtime words were not carried over.
    uint8_t* original = particleElement(system, ParticleList::Nodes, 0);
    uint8_t* copied = particleElement(static_cast<CParticleEffect*>(copy)->getSystem(), ParticleList::Nodes, 0);
    ASSERT_NE(firstPoolBlock(original), nullptr);
    EXPECT_NE(firstPoolBlock(copied), nullptr);
    EXPECT_NE(firstPoolBlock(copied), firstPoolBlock(original));
    g_events.clear();
    effect->release();
    // Release touches only the nodes' resources, in list order; emitters, generators and field
    // sets log nothing.
    EXPECT_EQ(g_events, (std::vector<std::string>{"releaseResources 4", "releaseResources 5"}));
    streamed->release();
    copy->release();
}

TEST_F(ParticleEffectTest, BadRecordsGiveNoInstanceAndKeepNoMemory) {
    // Overwrites one 32-bit word of an otherwise good record. The block starts 84 bytes into the
    // record, so the offsets in the table below count from the block: 0 is its length and 72 the
    // first entry after the header.
    auto patched = [](uint32_t at, uint32_t value) {
        std::vector<uint8_t> record = particlefile::buildParticleRecord(standard());
        std::memcpy(record.data() + 84 + at, &value, 4);
        return record;
    };
    std::vector<uint8_t> good = particlefile::buildParticleRecord(standard());
    const uint32_t length = uint32_t(good.size() - 84);
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
    };
    // The header takes 72 bytes, so a length of 71 is the largest that is too short. Table entries
    // are offsets from their own position: the entry at 72 holding -72 points at byte 0, inside
    // the header. The cut record keeps 100 bytes, which is only 16 of the block.
    std::vector<Case> cases = {
        {"version 2", particlefile::buildParticleRecord(standard(), 2)},
        {"length below the header", patched(0, 71)},
        {"length past the record", patched(0, length + 4)},
        {"emitter table outside", patched(24, 0x7FFFFF00u)},
        {"node count past the table", patched(16, 40)},
        {"element entry outside", patched(72, 0x10000u)},
        {"element entry into the header", patched(72, uint32_t(-72))},
        {"warm-up too long", patched(64, kMaxParticleWarmUpSteps + 1)},
        {"cut record", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
    };
    // The first node: its table entry is the fifth of the block's tables.
    const uint32_t nodeEntry = 72 + 4 * 3;
    // Two emitter entries and one generator entry come first, so the node's entry lies at 72 + 12
    // = 84 in the block.
    int32_t offset;
    std::memcpy(&offset, good.data() + 84 + nodeEntry, 4);
    // The offset is relative to the entry itself. At the element, word 0 is the size and word 1
    // the kind, which the two cases below overwrite. A size equal to the whole block cannot fit,
    // because the node starts well after byte 0.
    const uint32_t nodeAt = nodeEntry + uint32_t(offset);
    cases.push_back({"node kind 13", patched(nodeAt + 4, 13)});
    cases.push_back({"node size past the block", patched(nodeAt, length)});
    for (const Case& c : cases) {
        EXPECT_EQ(CParticleEffect::createFromRecord(c.record.data(), c.record.size(), &m_heap, nullptr, nullptr), nullptr)
            << c.name;
        // Checked after every case, so a refusal has to come before allocating or give the memory
        // back.
        EXPECT_TRUE(m_heap.blocks.empty()) << c.name;
    }
    // A stream whose block is shorter than its length word, or whose length is below 4.
    CByteArrayInputStream stream;
    // Four bytes fewer than the stream that succeeds in the creation test, with the length word
    // left unchanged.
    stream.setBuffer(good.data(), 4, good.size() - 8);
    EXPECT_EQ(CParticleEffect::createFromStream(&stream, &m_heap, nullptr, nullptr), nullptr);
    std::vector<uint8_t> tiny = patched(0, 3);
    stream.setBuffer(tiny.data(), 4, tiny.size() - 4);
    EXPECT_EQ(CParticleEffect::createFromStream(&stream, &m_heap, nullptr, nullptr), nullptr);
    // No memory, or a node that cannot make its resources.
    m_heap.refuse = true;
    EXPECT_EQ(CParticleEffect::createFromRecord(good.data(), good.size(), &m_heap, nullptr, nullptr), nullptr);
    m_heap.refuse = false;
    g_failCreate = true;
    g_events.clear();
    EXPECT_EQ(CParticleEffect::createFromRecord(good.data(), good.size(), &m_heap, nullptr, nullptr), nullptr);
    // A failed creation still runs the release through to the last node, although no create
    // succeeded. Releasing a node that never got its resources therefore has to work.
    EXPECT_EQ(g_events.back(), "releaseResources 5");
}

TEST_F(ParticleEffectTest, UpdateRunsTheFixedOrderAndWarmUpRepeatsIt) {
    ParticleBlock block = standard();
    block.warmUpSteps = 2;
    block.warmUpStep = 0.1f;
    CParticleEffect* effect = make(block);
    ASSERT_NE(effect, nullptr);
    // Locators and field sets come first so that the nodes move with this frame's values. Emission
    // is last, so a particle born in this frame is not advanced by the node update of the same
    // frame.
    const std::vector<std::string> frame = {"locator 1",     "locator 2",     "fieldSet 6", "nodeUpdate1 4",
                                            "nodeUpdate1 5", "emission 1",    "emission 2"};
    effect->update(0.016f);
    EXPECT_EQ(g_events, frame);
    g_events.clear();
    effect->warmUp();
    // The log does not hold the time step, so this checks the number of repeats and their order
    // only.
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(g_events, twice);
    effect->release();
}

TEST_F(ParticleEffectTest, LinearAndExponentialFades) {
    CParticleEffect* effect = make(standard());
    ASSERT_NE(effect, nullptr);
    S_PARTICLE_SYSTEM* s = effect->getSystem();
    effect->stop();
    EXPECT_EQ(s->fading, 1);
    // The linear level is 1 - elapsed / duration: 1 - 1/2 = 0.5.
    effect->update(1.0f);
    EXPECT_FLOAT_EQ(s->fadeLevel, 0.5f);
    effect->stop(); // a second stop keeps the running fade
    EXPECT_FLOAT_EQ(s->fadeElapsed, 1.0f);
    // Setting a level during a fade moves the elapsed time to match, (1 - 0.25) * 2 = 1.5, so the
    // fade goes on from the new level without a jump.
    effect->setFadeLevel(0.25f);
    EXPECT_FLOAT_EQ(s->fadeElapsed, 1.5f);
    // Still alive through a node: the fade waits at 0.
    g_nodeLive[4] = 3;
    g_events.clear();
    // Elapsed becomes 2.5, past the 2 seconds, so the level is held at 0 and does not go negative.
    // The fade stays on while node 4 reports live particles.
    effect->update(1.0f);
    EXPECT_EQ(s->fadeLevel, 0.0f);
    EXPECT_EQ(s->fading, 1);
    g_nodeLive[4] = 0;
    // A live instance keeps node 4's block through the frame; the end of the fade frees it.
    uint8_t* pooled = particleElement(s, ParticleList::Nodes, 0);
    ASSERT_NE(allocateInstance(pooled), nullptr);
    g_events.clear();
    // With nothing alive the fade ends, which also clears the playing flag and trims the pool,
    // even though an allocated instance still sits in it.
    effect->update(0.1f);
    EXPECT_EQ(s->fading, 0);
    EXPECT_EQ(effect->getFlags() & kEffectFlagPlaying, 0u);
    EXPECT_EQ(firstPoolBlock(pooled), nullptr);
    effect->release();

    ParticleBlock exponential = standard();
    exponential.fadeMode = 2;
    effect = make(exponential);
    s = effect->getSystem();
    effect->stop();
    EXPECT_EQ(s->fadeElapsed, 0.0f);
    effect->update(0.2f);
    // This mode shrinks the current level by the factor 1 - 3 * dt / duration on each update, here
    // 1 - 0.6 / 2 = 0.7.
    EXPECT_FLOAT_EQ(s->fadeLevel, 1.0f - 3.0f * 0.2f / 2.0f);
    // The factor would be 1 - 3 / 2 = -0.5, so the level is cut to 0. Nothing is alive, and the
    // fade ends in the same update.
    effect->update(1.0f); // 3 dt > d
    EXPECT_EQ(s->fadeLevel, 0.0f);
    EXPECT_EQ(s->fading, 0);
    effect->release();

    ParticleBlock never = standard();
    never.fadeMode = 0;
    effect = make(never);
    effect->stop();
    // Mode 0 has no fade, so stop leaves the fading word at 0.
    EXPECT_EQ(effect->getSystem()->fading, 0);
    effect->release();
}

TEST_F(ParticleEffectTest, LivenessAndGpuCounts) {
    // An empty block has no emitter or node to answer, which leaves the raw live count as the only
    // input.
    CParticleEffect* effect = make(ParticleBlock{});
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isAlive());
    struct Case {
        int32_t liveCount;
        bool alive;
        int32_t reported;
    };
    // Of the negative counts, -3 means not alive while -2 and -1 mean alive; none of them is
    // reported as a number, so getLiveCount gives 0. From 0 upwards the count speaks for itself.
    for (const Case& c : {Case{-3, false, 0}, Case{-2, true, 0}, Case{-1, true, 0}, Case{0, false, 0}, Case{4, true, 4}}) {
        effect->setRawLiveCount(c.liveCount);
        EXPECT_EQ(effect->isAlive(), c.alive) << c.liveCount;
        EXPECT_EQ(effect->isGpuAlive(), c.alive) << c.liveCount;
        EXPECT_EQ(effect->getLiveCount(), c.reported) << c.liveCount;
    }
    effect->setRawLiveCount(-3);
    // A running readback countdown keeps the effect alive even though the raw count of -3 says it
    // is not.
    effect->armReadbackCountdown();
    EXPECT_TRUE(effect->isAlive());
    effect->release();

    effect = make(standard());
    g_emitterActive[2] = true;
    EXPECT_TRUE(effect->isAlive());
    effect->setFadeLevel(1e-3f); // emitters stop counting below the nothing level
    EXPECT_FALSE(effect->isAlive());
    EXPECT_FALSE(effect->isGpuAlive());
    int32_t live = 0, capacity = 0;
    uint8_t* pooled = particleElement(effect->getSystem(), ParticleList::Nodes, 0);
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(allocateInstance(pooled), nullptr);
    effect->getParticleCounts(&live, &capacity);
    // Only node 4's real pool contributes: seven instances live, and the capacity of its one
    // block. The GPU node adds nothing to either sum.
    EXPECT_EQ(live, 7);
    EXPECT_EQ(capacity, int32_t(firstPoolBlock(pooled)->size));
    EXPECT_FALSE(effect->isAlive()); // liveness is the elements' own answer
    // The fade level is still 1e-3 here: it silences emitters, but live nodes keep the effect
    // alive at any level.
    g_nodeLive[5] = 7;
    EXPECT_TRUE(effect->isAlive());
    effect->release();
}

TEST_F(ParticleEffectTest, MessagesReachTheirTargets) {
    ParticleBlock block = standard();
    // A third emitter whose id is not its index, so a broadcast has to walk the list and the id
    // cannot be mistaken for a position.
    block.emitters.push_back(emitter(7));
    CParticleEffect* effect = make(block);
    ASSERT_NE(effect, nullptr);
    // Index in the top byte, target from bit 8 and command in the low byte: index 1, target 2,
    // command 3 gives 0x01000203. Index 255 addresses the whole list.
    auto code = [](uint32_t index, uint32_t target, uint32_t command) { return index << 24 | target << 8 | command; };
    effect->sendMessage(code(255, kParticleMessageEmitters, 4), 9);
    EXPECT_EQ(g_events, (std::vector<std::string>{"emitterMessage4=9 1", "emitterMessage4=9 2", "emitterMessage4=9 7"}));
    g_events.clear();
    effect->sendMessage(code(1, kParticleMessageEmitters, 0), 1);
    effect->sendMessage(code(3, kParticleMessageEmitters, 0), 1); // past the list: nothing
    effect->sendMessage(code(0, kParticleMessageGenerators, 6), 0);
    effect->sendMessage(code(1, kParticleMessageNodesAlt, 2), 0);
    effect->sendMessage(code(0, kParticleMessageFieldSets, 12), 0);
    effect->sendMessage(code(0, 150, 1), 0);
    // A node receives the complete code, unlike emitters, generators and field sets, which receive
    // only the command byte. The expected text is therefore built from the full code.
    const uint32_t nodeCode = code(1, kParticleMessageNodesAlt, 2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"emitterMessage0=1 2", "generatorMessage6 3",
                                                  "nodeMessage" + std::to_string(nodeCode) + " 5", "fieldSetMessage12 6"}));
    // To the effect itself: command 0 with 0 stops playing, and nothing reaches the elements.
    g_events.clear();
    effect->sendMessage(code(255, kEffectMessageTargetSelf, 0), 0);
    EXPECT_EQ(effect->getFlags() & kEffectFlagPlaying, 0u);
    EXPECT_TRUE(g_events.empty());
    // Bursts ask every emitter for the whole part of the count; requests go to the generators.
    effect->emitBurst(2.9f);
    // Zero and negative bursts never reach an emitter. The effect stopped playing just above, and
    // bursts are still delivered.
    effect->emitBurst(0.0f);
    effect->emitBurst(-1.0f);
    S_EMIT_REQUEST request;
    request.count = 5;
    effect->emitAt(request);
    EXPECT_EQ(g_events, (std::vector<std::string>{"emit2 1", "emit2 2", "emit2 7", "emitAt5 3"}));
    // Node passes: draw preparation on every node, GPU operations on the GPU node only.
    g_events.clear();
    uint8_t* gpu = particleElement(effect->getSystem(), ParticleList::Nodes, 1);
    const int32_t requested = 3;
    std::memcpy(gpu + kElementEmissionNew, &requested, 4);
    effect->prepareDraw(nullptr, nullptr);
    // Moves the requested count of GPU nodes from the new word to the staged word and zeroes the
    // new one, so the same request is not staged twice. It calls no recorded operation and so
    // leaves no event.
    effect->commitPendingEmission();
    EXPECT_TRUE(effect->drawGpuNodesForPass(nullptr, 0));
    EXPECT_EQ(g_events, (std::vector<std::string>{"prepareDraw 4", "prepareDraw 5", "drawForPass 5"}));
    int32_t staged = 0, pending = -1;
    std::memcpy(&staged, gpu + kElementEmissionStaged, 4);
    std::memcpy(&pending, gpu + kElementEmissionNew, 4);
    EXPECT_EQ(staged, 3);
    EXPECT_EQ(pending, 0);
    effect->release();
}

TEST_F(ParticleEffectTest, RestartRebindsTheBlock) {
    CParticleEffect* effect = make(standard());
    ASSERT_NE(effect, nullptr);
    effect->stop();
    // Leaves a fade half done, so the restart has running state to undo.
    effect->update(1.0f);
    effect->setRawLiveCount(5);
    g_events.clear();
    effect->restart();
    EXPECT_EQ(effect->getSystem()->fading, 0);
    EXPECT_EQ(effect->getSystem()->fadeLevel, 1.0f);
    EXPECT_EQ(effect->getRawLiveCount(), -3);
    // Restart goes through binding again from the first emitter, not just a reset of the fade
    // words.
    EXPECT_EQ(g_events.front(), "initEmitter 1");
    effect->release();
}

} // namespace
