// The particle effect: creation as one allocation, the block verifier, binding, the frame step,
// fading, liveness and message routing.
#include "vxgl/effect/ParticleEffect.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/effect/ParticleElements.h"
#include "vxgl/effect/ParticleEmitter.h"
#include "vxgl/effect/ParticleField.h"
#include "vxgl/file/Stream.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
namespace {

// Holds a particle effect as one allocation: the object, then a copy of its data block, whose
// emitters, generators, nodes and field sets are reached through self-relative offsets. Records,
// streams and live effects all end in create, which copies the block, checks it unless it is a
// clone, clears runtime words, binds the lists and makes node resources. After that, step drives a
// frame: fade, emitter locators, field sets, nodes, then emission. The fade level and the live
// count read back from the GPU are shared state that emission, liveness and stopping depend on.
// The offset walkers do no range checks, so verification has to come first.
constexpr uint32_t kTableFieldOffset[4] = {24, 28, 32, 36};
// Indexed by the ParticleList value, in step with the table offsets, the minimum sizes and the
// names; a reordered list would have to change in all four.
constexpr uint32_t kCountFieldOffset[4] = {8, 12, 16, 20};
// A node needs 12 bytes because its kind is read at offset 4 and its flags at offset 8.
constexpr uint32_t kMinElementBytes[4] = {8, 8, 12, 8};
constexpr const char* kListNames[4] = {"emitter", "generator", "node", "field set"};
// The object is padded so the block behind it starts 16-byte aligned.
constexpr size_t kObjectBytes = (sizeof(CParticleEffect) + 15) & ~size_t(15);
// One tally for the whole process. It publishes no other data, so relaxed ordering is enough.
std::atomic<uint64_t> g_warmUpSteps{0};

// Copying the four bytes puts no alignment demand on the pointer; record cursors can lie at odd
// addresses.
uint32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Logs only; the caller still has to return its own failure value.
void refuse(const std::string& reason) {
    logPrint(kLogLevelError1R, false, __FILE__, __LINE__, "particle", "particle record refused: %s\n", reason.c_str());
}

// The stream's bytes after what was already read.
bool readWhole(IInputStream* stream, void* buffer, uint64_t count) { return stream->read(buffer, 0, count) == count; }

} // namespace

uint32_t particleListCount(const S_PARTICLE_SYSTEM* system, ParticleList list) {
    return read32(reinterpret_cast<const uint8_t*>(system) + kCountFieldOffset[int(list)]);
}

// Takes two signed hops: the table field is relative to itself, and so is the table entry. With
// nodes (field at 32) holding 40, the table is at 72; entry 1 lies at 76, and if it holds 100 the
// element is at 176. Neither the index nor the offsets are checked here, so the block must have
// passed verifyParticleSystem.
uint8_t* particleElement(S_PARTICLE_SYSTEM* system, ParticleList list, uint32_t index) {
    uint8_t* field = reinterpret_cast<uint8_t*>(system) + kTableFieldOffset[int(list)];
    uint8_t* entry = field + int32_t(read32(field)) + 4 * size_t(index);
    return entry + int32_t(read32(entry));
}

// Works from the outside in: header, length, tables, elements, then the contents of the elements.
// Each stage proves the range that the next one reads, so the order matters. The text goes to
// error when that is not null, and the first failure ends the check.
bool verifyParticleSystem(const uint8_t* block, size_t available, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    if (available < kParticleSystemHeaderBytes)
        return fail("block of " + std::to_string(available) + " bytes is shorter than its 72-byte header");
    // Readable only because the check above has shown that the whole header is there.
    const uint32_t length = read32(block);
    if (length < kParticleSystemHeaderBytes || length > available)
        return fail("block length " + std::to_string(length) + " outside [72, " + std::to_string(available) + "]");
    for (int list = 0; list < 4; ++list) {
        const uint32_t count = read32(block + kCountFieldOffset[list]);
        if (count == 0)
            continue;
        // The sum is formed in 64 bits so that a large negative or positive offset cannot wrap
        // back into range.
        const int64_t table = int64_t(kTableFieldOffset[list]) + int32_t(read32(block + kTableFieldOffset[list]));
        // In a block of 200 bytes a table at 72 can hold 32 entries (72 + 128 = 200); a count of
        // 33 is refused.
        if (count > length / 4 || table < 0 || table % 4 != 0 || table + 4 * int64_t(count) > int64_t(length))
            return fail(std::string(kListNames[list]) + " table of " + std::to_string(count) + " entries outside the block");
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t entry = table + 4 * int64_t(i);
            const int64_t at = entry + int32_t(read32(block + entry));
            const std::string name = std::string(kListNames[list]) + " " + std::to_string(i);
            // The smallest size must fit before the element's own size word is read just below.
            if (at < kParticleSystemHeaderBytes || at % 4 != 0 || at + kMinElementBytes[list] > int64_t(length))
                return fail(name + " outside the block");
            const uint32_t bytes = read32(block + at);
            // The check above keeps at below length, so the unsigned subtraction cannot wrap.
            if (bytes < kMinElementBytes[list] || bytes > length - uint64_t(at))
                return fail(name + " of " + std::to_string(bytes) + " bytes runs past the block");
            if (list == int(ParticleList::Nodes)) {
                // Read as signed so that a kind with the top bit set fails the lower bound instead
                // of passing as a large index.
                const int32_t kind = int32_t(read32(block + at + 4));
                if (kind < 0 || kind >= kEffectNodeKinds)
                    return fail(name + " has kind " + std::to_string(kind) + " outside the node table");
            }
        }
    }
    float duration, step;
    std::memcpy(&duration, block + 44, 4);
    std::memcpy(&step, block + 68, 4);
    // Infinity is refused as well as NaN. Zero and negative durations pass, and stepFade treats
    // them as a fade that is over at once.
    if (!std::isfinite(duration))
        return fail("fade duration is not a number");
    const uint32_t steps = read32(block + 64);
    // Warm-up runs its steps in one call, so this bound is what limits the time that call takes.
    if (steps > kMaxParticleWarmUpSteps)
        return fail("warm-up of " + std::to_string(steps) + " steps (at most " + std::to_string(kMaxParticleWarmUpSteps) + ")");
    // A block without warm-up steps does not use the step length, so it is checked only when there
    // are some. The negated comparison also refuses NaN.
    if (steps != 0 && !(step >= 0.0f && std::isfinite(step)))
        return fail("warm-up step length is not a time");
    // These follow the tables without checking them again, so they must come after the loop above.
    // The first one to fail leaves its message in error.
    return verifyParticleEmitters(block, length, error) && verifyEffectElements(block, length, error) &&
           verifyParticleFieldSets(block, length, error);
}

CParticleEffect::CParticleEffect() : CEffect(1) {}

// Peels off the version word and leaves the rest to createFromMemory, which expects the cursor at
// the effect record.
CParticleEffect* CParticleEffect::createFromRecord(const uint8_t* cursor, size_t available, IMemoryAllocator* allocator,
                                                   CEffectData* effectData, void* shaderOps) {
    if (available < 4) {
        refuse("record shorter than its version word");
        return nullptr;
    }
    if (read32(cursor) != kParticleRecordVersion) {
        refuse("record version " + std::to_string(read32(cursor)) + " is not 1");
        return nullptr;
    }
    return createFromMemory(cursor + 4, available - 4, allocator, effectData, shaderOps);
}

CParticleEffect* CParticleEffect::createFromRecordStream(IInputStream* stream, IMemoryAllocator* allocator,
                                                         CEffectData* effectData, void* shaderOps) {
    uint32_t version = 0;
    // A short read and a wrong version are refused alike; a stream cannot say beforehand how much
    // it holds.
    if (!readWhole(stream, &version, 4) || version != kParticleRecordVersion) {
        refuse("record version missing or not 1");
        return nullptr;
    }
    return createFromStream(stream, allocator, effectData, shaderOps);
}

CParticleEffect* CParticleEffect::createFromMemory(const uint8_t* cursor, size_t available, IMemoryAllocator* allocator,
                                                   CEffectData*, void* shaderOps) {
    // The extra 4 bytes are the block's length word, which is read below before create can compare
    // it with anything.
    if (available < kEffectRecordBytes + 4) {
        refuse("record shorter than the effect record and the block length");
        return nullptr;
    }
    // Carries just the CEffect fields into create, which copies them by assignment; it has no
    // block of its own and ends with this call.
    CParticleEffect temporary;
    const uint8_t* block = temporary.loadFromMemory(cursor, allocator);
    // The available size counts from the start of the block, length word included, because the
    // block's length includes that word too.
    return create(temporary, read32(block), Fill::Memory, block, available - kEffectRecordBytes, allocator, shaderOps);
}

CParticleEffect* CParticleEffect::createFromStream(IInputStream* stream, IMemoryAllocator* allocator, CEffectData*,
                                                   void* shaderOps) {
    CParticleEffect temporary;
    uint32_t length = 0;
    if (!temporary.loadFromStream(stream, allocator) || !readWhole(stream, &length, 4)) {
        refuse("stream ends inside the effect record");
        return nullptr;
    }
    // The 0 is not compared with the length: for a stream the size is proved by reading the bytes.
    return create(temporary, length, Fill::Stream, stream, 0, allocator, shaderOps);
}

// Copies the block as it stands now, runtime state included; create then clears the runtime words
// and binds the copy afresh, so the new effect starts from the beginning rather than in
// mid-flight.
CEffect* CParticleEffect::clone(CEffectData*, IMemoryAllocator* allocator, void* shaderOps) {
    CParticleEffect temporary;
    static_cast<CEffect&>(temporary) = *this;
    temporary.m_allocator = allocator;
    return create(temporary, m_pSystem->length, Fill::Clone, m_pSystem, m_pSystem->length, allocator, shaderOps);
}

// On each failure nothing is left allocated and null is returned. Failures before binding destroy
// the object by hand with its block detached; a failure after binding goes through release, since
// by then the elements may own resources.
CParticleEffect* CParticleEffect::create(const CEffect& base, uint32_t length, Fill fill, const void* source,
                                         size_t available, IMemoryAllocator* allocator, void* shaderOps) {
    // The stream's length is known only from its length word: sizes that cannot be a block are
    // refused before anything is allocated.
    if (length < kParticleSystemHeaderBytes || length > kMaxParticleBlockBytes ||
        (fill != Fill::Stream && length > available)) {
        refuse("block length " + std::to_string(length) + " does not fit the record");
        return nullptr;
    }
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    // Object and block share this allocation, so freeing the object's address frees both.
    void* memory = allocator->allocateZero(kObjectBytes + length, tag);
    if (memory == nullptr)
        return nullptr;
    auto* effect = new (memory) CParticleEffect();
    // Assigning through the base copies the CEffect part alone. The allocator is set afterwards so
    // that the effect is freed by the one that made it.
    static_cast<CEffect&>(*effect) = base;
    effect->m_allocator = allocator;
    // kObjectBytes is a multiple of 16, for example 208 for an object of 200 bytes, so the block
    // is as well aligned as the allocation, up to 16 bytes.
    uint8_t* block = static_cast<uint8_t*>(memory) + kObjectBytes;
    effect->m_pSystem = reinterpret_cast<S_PARTICLE_SYSTEM*>(block);
    if (fill == Fill::Stream) {
        // The length word has already been taken from the stream, so it is put back by hand and
        // the read continues 4 bytes in.
        std::memcpy(block, &length, 4);
        if (!readWhole(static_cast<IInputStream*>(const_cast<void*>(source)), block + 4, length - 4)) {
            refuse("stream ends inside the block");
            // Detached before the destructor runs, because the destructor walks the lists and this
            // block is only partly read.
            effect->m_pSystem = nullptr;
            effect->~CParticleEffect();
            allocator->free(memory);
            return nullptr;
        }
    } else {
        std::memcpy(block, source, length);
    }
    std::string error;
    // The copy is checked rather than the source, so the bytes that pass are the bytes used. A
    // clone skips this because its source is the block of a live effect.
    if (fill != Fill::Clone && !verifyParticleSystem(block, length, &error)) {
        refuse(error);
        // Same reason as above: the lists of a refused block must not be walked.
        effect->m_pSystem = nullptr;
        effect->~CParticleEffect();
        allocator->free(memory);
        return nullptr;
    }
    // Must precede bindBlock: initEmitter reaches the attach list through the block's owner.
    effect->m_pSystem->owner = effect;
    // Runtime words of a file's or a live effect's elements are never trusted: they start cleared.
    if (const S_PARTICLE_LIST_OPS& ops = particleListOps(); ops.clearEmitterRuntime != nullptr)
        effect->forEach(ParticleList::Emitters, [&](uint8_t* e) { ops.clearEmitterRuntime(e); });
    effect->forEach(ParticleList::Nodes, [fill](uint8_t* n) {
        clearElementRuntime(n);
        // A cloned node still carries words that belong to the source's node. Left in place, they
        // could make the clone release references it did not take.
        if (fill == Fill::Clone)
            effectElementOps(elementKind(n)).clearRuntime(n);
    });
    effect->bindBlock(fill == Fill::Clone);
    if (!effect->createNodeResources(allocator, shaderOps)) {
        // The elements are bound now, so the full destructor path is needed to give back what the
        // earlier nodes obtained.
        effect->release();
        return nullptr;
    }
    return effect;
}

namespace {

// Reads the word whose range verifyParticleSystem checked, so the result can select an operations
// table.
int32_t nodeKind(const uint8_t* node) { return int32_t(read32(node + 4)); }
bool isGpuNode(const uint8_t* node) { return (read32(node + 8) & kEffectNodeFlagGpu) != 0; }

} // namespace

// Puts all four lists and the fade into their starting state. It runs at creation and again on
// restart, so whatever it calls must cope with elements that are already in use.
void CParticleEffect::bindBlock(bool clone) {
    S_PARTICLE_SYSTEM* system = m_pSystem;
    const S_PARTICLE_LIST_OPS& ops = particleListOps();
    // A clone keeps the word it copied, even 0; other blocks have 0 turned into 1.
    if (!clone && system->word4 == 0)
        system->word4 = 1;
    forEach(ParticleList::Emitters, [&](uint8_t* e) { ops.initEmitter(e, system); });
    forEach(ParticleList::Generators, [&](uint8_t* g) { ops.initGenerator(g, system); });
    forEach(ParticleList::Nodes, [](uint8_t* n) { resetElement(n); });
    forEach(ParticleList::FieldSets, [&](uint8_t* f) { ops.initFieldSet(f, system); });
    system->fading = 0;
    system->fadeElapsed = 0.0f;
    // 1 is full strength: updateEmission multiplies by this level for emitters that fade with the
    // system.
    system->fadeLevel = 1.0f;
}

bool CParticleEffect::createNodeResources(IMemoryAllocator* allocator, void*) {
    const uint32_t count = particleListCount(m_pSystem, ParticleList::Nodes);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* node = particleElement(m_pSystem, ParticleList::Nodes, i);
        // Stored before the node's resources are made, so the node already holds its allocator at
        // that point.
        storePointer(node + kElementPoolAllocator, allocator);
        // Stops at the first failure; create then releases the whole effect, so a half-equipped
        // one is not handed out.
        if (!effectElementOps(nodeKind(node)).createResources(node, allocator))
            return false;
    }
    return true;
}

// Gives back references and resources but not the memory, which release or create frees
// afterwards.
CParticleEffect::~CParticleEffect() {
    // Comes first, while the nodes are intact, because it drops the counted manager reference
    // stored in each of them.
    bindParticleManager(nullptr);
    // The operations table can be replaced, and a replacement may leave this entry null.
    if (const S_PARTICLE_LIST_OPS& ops = particleListOps(); ops.releaseEmitter != nullptr)
        forEach(ParticleList::Emitters, [&](uint8_t* e) { ops.releaseEmitter(e); });
    forEach(ParticleList::Nodes, [this](uint8_t* n) { destroyElementResources(n, m_allocator); });
    for (CDX11Buffer*& buffer : m_pBlockBuffer)
        if (buffer != nullptr)
            buffer->release();
    if (m_pCounterBuffer != nullptr)
        m_pCounterBuffer->release();
    for (CDX11Buffer*& buffer : m_pCountReadBuffer)
        if (buffer != nullptr)
            buffer->release();
    if (m_pCountResetShader != nullptr)
        m_pCountResetShader->release();
}

void CParticleEffect::release() {
    // Saved first because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CParticleEffect();
    allocator->free(this);
}

void CParticleEffect::restart() {
    CEffect::restart();
    bindBlock(false);
    // Restart works on the block already in place; the owner is set again so that the block points
    // at this effect.
    m_pSystem->owner = this;
    // runGpuPass counts -3 up to -2 and -1 on the first two buffer flips and reads a count on the
    // third. Until then the read-back buffers may not hold a count from this run.
    m_liveCount = -3;
    m_readbackCountdown = 0;
}

void CParticleEffect::warmUp() {
    CEffect::warmUp();
    // With 60 steps of 0.05 the effect starts 3 seconds in. The steps run here in full, before the
    // call returns.
    for (uint32_t i = 0; i < m_pSystem->warmUpSteps; ++i)
        step(m_pSystem->warmUpStep);
    g_warmUpSteps.fetch_add(m_pSystem->warmUpSteps, std::memory_order_relaxed);
}

uint64_t CParticleEffect::warmUpStepsRun() { return g_warmUpSteps.load(std::memory_order_relaxed); }

void CParticleEffect::update(float dt) { step(dt); }

// The order matters. The fade goes first because emission scales by its level, locators move
// before emission because births use their velocity, and nodes advance before emission so that
// particles born in this step are not advanced in it.
void CParticleEffect::step(float dt) {
    const S_PARTICLE_LIST_OPS& ops = particleListOps();
    stepFade(dt);
    forEach(ParticleList::Emitters, [&](uint8_t* e) { ops.updateEmitterLocator(e, dt); });
    forEach(ParticleList::FieldSets, [&](uint8_t* f) { ops.updateFieldSet(f, dt); });
    forEach(ParticleList::Nodes, [&](uint8_t* n) { updateElement(n, dt, 1); });
    forEach(ParticleList::Emitters, [&](uint8_t* e) { ops.updateEmission(e, dt); });
}

void CParticleEffect::stepFade(float dt) {
    S_PARTICLE_SYSTEM* s = m_pSystem;
    if (s->fading == 0)
        return;
    s->fadeElapsed += dt;
    // Mode 1 falls in a straight line from the elapsed time: with duration 2 and elapsed 0.5 the
    // level is 0.75. Other modes shrink the level by a share of itself: with duration 3 and dt 0.1
    // it goes 1, 0.9, 0.81.
    if (s->fadeMode == 1) {
        s->fadeLevel = s->fadeElapsed < s->fadeDuration ? (s->fadeDuration - s->fadeElapsed) / s->fadeDuration : 0.0f;
    } else {
        // A duration of 0 or less ends the fade at once instead of dividing by it.
        float level = s->fadeDuration > 0.0f ? s->fadeLevel - s->fadeLevel * 3.0f * dt / s->fadeDuration : 0.0f;
        // A long step can overshoot: with duration 3 and dt 1.5 the level would go from 1 to -0.5,
        // so it stops at 0.
        s->fadeLevel = level > 0.0f ? level : 0.0f;
    }
    // A low level alone does not end the fade; live nodes or active emitters keep it running. GPU
    // particles are left out of this test.
    if (s->fadeLevel < kParticleFadeEndLevel && !aliveWithoutGpu()) {
        forEach(ParticleList::Nodes, [](uint8_t* n) { trimPools(n); });
        // Clearing the playing flag marks the end of the effect; fading is cleared so that this
        // branch does not run again on the next step.
        s->owner->setFlags(s->owner->getFlags() & ~kEffectFlagPlaying);
        s->fading = 0;
    }
}

bool CParticleEffect::emittersActive(bool gpuOnly) {
    // Below this level the emitters count as finished, whatever their rate. This is what lets a
    // fade end while the rates are still above zero.
    if (m_pSystem->fadeLevel < kParticleNothingLevel)
        return false;
    const S_PARTICLE_LIST_OPS& ops = particleListOps();
    bool active = false;
    forEach(ParticleList::Emitters, [&](uint8_t* e) {
        // The walk goes on over the whole list, so the flag spares the remaining emitters the
        // test.
        if (!active)
            active = gpuOnly ? ops.isEmitterFeedingGpu(e) : ops.isEmitterActive(e);
    });
    return active;
}

bool CParticleEffect::aliveWithoutGpu() {
    bool live = false;
    forEach(ParticleList::Nodes, [&](uint8_t* n) {
        if (!live)
            live = effectElementOps(nodeKind(n)).isActive(n);
    });
    return live || emittersActive(false);
}

// -2 and -1 mean that a count is still on its way, so they count as alive. The countdown, armed by
// emit when it sends births to GPU nodes, covers the gap before those births show up in a
// read-back.
bool CParticleEffect::gpuSideAlive() const {
    return m_liveCount >= 1 || m_readbackCountdown != 0 || m_liveCount == -2 || m_liveCount == -1;
}

bool CParticleEffect::isAlive() { return aliveWithoutGpu() || gpuSideAlive(); }

// Leaves out nodes simulated on the CPU and emitters that feed no GPU node, so it can be false
// while isAlive is true.
bool CParticleEffect::isGpuAlive() { return emittersActive(true) || gpuSideAlive(); }

void CParticleEffect::setNodeResource(void* resource) {
    forEach(ParticleList::Nodes, [resource](uint8_t* n) { effectElementOps(nodeKind(n)).notify(n, resource); });
}

void CParticleEffect::prepareDraw(void* first, void* second) {
    forEach(ParticleList::Nodes, [&](uint8_t* n) { effectElementOps(nodeKind(n)).cullAndSubmit(n, first, second); });
}

// The totals are not set here: with no nodes both values stay as the caller left them.
void CParticleEffect::getParticleCounts(int32_t* live, int32_t* capacity) {
    forEach(ParticleList::Nodes, [&](uint8_t* n) { countTreeUsage(n, live, capacity); });
}

void CParticleEffect::sendMessage(uint32_t code, uint64_t value) {
    // The code packs the command in bits 0 to 7, the target in bits 8 to 15 and the element index
    // in bits 24 to 31. With the emitters as target, index 2 and command 1 restart the third
    // emitter.
    const uint32_t target = (code >> 8) & 0xFFu;
    if (target == kEffectMessageTargetSelf) {
        CEffect::sendMessage(code, value);
        return;
    }
    ParticleList list;
    switch (target) {
    case kParticleMessageEmitters:
        list = ParticleList::Emitters;
        break;
    case kParticleMessageGenerators:
        list = ParticleList::Generators;
        break;
    case kParticleMessageNodes:
    case kParticleMessageNodesAlt:
        list = ParticleList::Nodes;
        break;
    case kParticleMessageFieldSets:
        list = ParticleList::FieldSets;
        break;
    default:
        // Unknown targets are dropped without a message.
        return;
    }
    const uint32_t command = code & 0xFFu;
    const uint32_t index = code >> 24;
    const uint32_t count = particleListCount(m_pSystem, list);
    const S_PARTICLE_LIST_OPS& ops = particleListOps();
    auto deliver = [&](uint8_t* element) {
        // Handlers receive a pointer and may write through it, so each element gets its own copy.
        // When the value is an address, the elements still share what it points to.
        uint64_t copy = value;
        switch (list) {
        case ParticleList::Emitters:
            ops.handleEmitterMessage(element, command, &copy);
            break;
        case ParticleList::Generators:
            ops.generatorMessage(element, command, &copy);
            break;
        case ParticleList::Nodes:
            // Nodes receive the whole code, while the other lists receive just the command byte.
            effectElementOps(nodeKind(element)).handleMessage(element, code, &copy);
            break;
        case ParticleList::FieldSets:
            ops.handleFieldSetMessage(element, command, &copy);
            break;
        }
    };
    if (index == kEffectMessageAllElements) {
        // An index beyond the list is ignored, and so is a message to an empty list.
        for (uint32_t i = 0; i < count; ++i)
            deliver(particleElement(m_pSystem, list, i));
    } else if (index < count) {
        deliver(particleElement(m_pSystem, list, index));
    }
}

void CParticleEffect::emitBurst(float count) {
    // Written as a negation so that NaN is refused along with zero and negative counts.
    if (!(count > 0.0f))
        return;
    // Fractions are cut off, so 2.9 asks for 2. The frame time of 0 below also keeps the births
    // from being spread over a frame.
    const float n = float(truncToInt32(count));
    const S_PARTICLE_LIST_OPS& ops = particleListOps();
    forEach(ParticleList::Emitters, [&](uint8_t* e) { ops.emit(e, n, 0.0f); });
}

void CParticleEffect::emitAt(const S_EMIT_REQUEST& request) {
    const S_PARTICLE_LIST_OPS& ops = particleListOps();
    // Goes straight to the generators: no emitter rate, shape or remainder takes part.
    forEach(ParticleList::Generators, [&](uint8_t* g) { ops.emitAtGenerator(g, request); });
}

void CParticleEffect::stop() {
    S_PARTICLE_SYSTEM* s = m_pSystem;
    // Mode 0 has no fade to start, and a fade already under way is not begun again.
    if (s->fadeMode == 0 || s->fading != 0)
        return;
    s->fading = 1;
    // Mode 1 derives its level from the elapsed time, so that time is worked back from the present
    // level. With duration 2 and level 0.5 it starts at 1, and the fade goes on from 0.5 without a
    // jump.
    s->fadeElapsed = s->fadeMode == 1 ? s->fadeDuration - s->fadeDuration * s->fadeLevel : 0.0f;
}

void CParticleEffect::setFadeLevel(float level) {
    S_PARTICLE_SYSTEM* s = m_pSystem;
    s->fadeLevel = level;
    // Without this, the next stepFade would compute the level from the old elapsed time and undo
    // the change. The other modes step from the level itself and need nothing more.
    if (s->fading != 0 && s->fadeMode == 1)
        s->fadeElapsed = s->fadeDuration - s->fadeDuration * level;
}

void CParticleEffect::commitPendingEmission() {
    forEach(ParticleList::Nodes, [](uint8_t* n) {
        if (isGpuNode(n))
            stageEmission(n);
    });
}

void CParticleEffect::commitCurrentEmission() {
    forEach(ParticleList::Nodes, [](uint8_t* n) {
        if (isGpuNode(n))
            commitEmission(n);
    });
}

bool CParticleEffect::drawGpuNodesForPass(void* context, int32_t pass) {
    bool any = false;
    forEach(ParticleList::Nodes, [&](uint8_t* n) {
        // The pass is recorded inside the condition for each GPU node, so a node that reports work
        // does not stop the later ones from recording theirs.
        if (isGpuNode(n) && effectElementOps(nodeKind(n)).recordGpuSetupPass(n, context, pass))
            any = true;
    });
    return any;
}

void CParticleEffect::drawGpuNodes(void* context) {
    forEach(ParticleList::Nodes, [context](uint8_t* n) {
        if (isGpuNode(n))
            effectElementOps(nodeKind(n)).recordGpuVertexPass(n, context);
    });
}

int32_t CParticleEffect::countNodesOfKind(int32_t kind) {
    int32_t count = 0;
    forEach(ParticleList::Nodes, [&](uint8_t* n) { count += nodeKind(n) == kind ? 1 : 0; });
    return count;
}

} // namespace vxgl
