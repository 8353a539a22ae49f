// Effect containers and effect objects: reading and cloning, the container clock and forwarding,
// the object's creation, flags, time-step ring, draw masks, list links, program mask and teardown.
#include "vxgl/effect/EffectObject.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/threads/Threads.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectData.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/file/Stream.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// 64 bytes of matrix, 16 of clock and 4 of effect count, the fixed part that readFromData copies
// before the effects.
constexpr uint32_t kContainerRecordHeadBytes = 84;
// The object is padded so that the containers behind it keep their alignment.
constexpr size_t kObjectBytes = (sizeof(CEffectObject) + alignof(CEffectContainer) - 1) & ~(alignof(CEffectContainer) - 1);
// The shading type word of a kind element's parameter block.
constexpr uint32_t kParameterShadingType = 42;

// A null argument falls back to the system's allocator; the result is null when there is no system
// either, and allocate then fails.
IMemoryAllocator* effectAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr)
        return allocator;
    CDX11System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

S_ALLOC_TAG effectTag() {
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    return tag;
}

// The kind elements of a particle effect (the only effect type with a body).
template <typename Fn>
void forEachEffectElement(CEffect* effect, Fn fn) {
    if (effect == nullptr || effect->getType() != kEffectTypeParticle)
        return;
    S_PARTICLE_SYSTEM* system = static_cast<CParticleEffect*>(effect)->getSystem();
    if (system == nullptr)
        return;
    // The count is read once, so fn must not add or remove elements during the walk.
    const uint32_t count = particleListCount(system, ParticleList::Nodes);
    for (uint32_t i = 0; i < count; ++i)
        fn(particleElement(system, ParticleList::Nodes, i));
}

// A kind-3 container stands for its children; every other kind (the spline container too) for
// its own shading type.
void orProgramBit(uint8_t* element, uint32_t mask[8]) {
    if (elementKind(element) == 3) {
        const uint32_t children = containerChildCount(element);
        for (uint32_t i = 0; i < children; ++i)
            if (uint8_t* child = containerChild(element, i))
                orProgramBit(child, mask);
        return;
    }
    const uint8_t* parameters = elementParameters(element);
    if (parameters == nullptr)
        return;
    // Copied bytewise because the parameter block is a plain byte array with no alignment promise.
    // Only the low byte is used below, so the value passed on lies in 0..255.
    int16_t shading;
    std::memcpy(&shading, parameters + kParameterShadingType, 2);
    const int32_t program = effectProgramOfShading(uint8_t(shading));
    // The mask holds 8 x 32 = 256 bits and the range check keeps the write inside it. Program 37
    // sets bit 5 of word 1.
    if (program >= 0 && program < 256)
        mask[program / 32] |= 1u << (program % 32);
}

// Compares just the first four words of the mask, so programs 128 and above have no influence on
// the answer.
bool meetsRecord(const uint32_t mask[8], int record) {
    const S_EFFECT_PATTERN_RECORD& set = effectPatternRecords()[record];
    uint32_t words[4];
    std::memcpy(words, set.words, sizeof words);
    return masksShareBit(mask, words);
}

} // namespace

// Low shading types go through the table, whose low 16 bits hold the program; from 70 on the
// program is the type minus 70, so 75 gives 5. -1 means no program.
int32_t effectProgramOfShading(int32_t shadingType) {
    if (shadingType < 0)
        return -1;
    if (uint32_t(shadingType) < kEffectShadingTypes)
        return int32_t(S_EFFECT_PROGRAM_IDS[shadingType] & 0xFFFFu);
    // 61 to 69 name no program.
    return shadingType >= 70 ? shadingType - 70 : -1;
}

bool masksShareBit(const uint32_t a[4], const uint32_t b[4]) {
    return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

bool meetsDepthSet(const uint32_t mask[8]) { return meetsRecord(mask, kEffectDepthSetRecord); }
bool meetsSceneSet(const uint32_t mask[8]) { return meetsRecord(mask, kEffectSceneSetRecord); }

// The offset counts from the address of the word itself, so the data works wherever it is loaded,
// without fixing up pointers. A word copied elsewhere would resolve to the wrong place. An offset
// of 0 stands for null.
uint8_t* resolveSelfRelative(uint8_t* word) {
    const int32_t offset = effectwords::load32(word);
    return offset == 0 ? nullptr : word + offset;
}

// Each 4-byte entry is relative to its own address: entry 3 is read at table + 12 and resolved
// from there. The index is not checked here; containerChild does that first.
uint8_t* resolveSelfRelativeEntry(uint8_t* table, uint32_t index) {
    return table == nullptr ? nullptr : resolveSelfRelative(table + 4 * size_t(index));
}

// Other kinds report 0 children, so their bytes at this offset are not read as a count and loops
// over children need no kind test.
uint32_t containerChildCount(const uint8_t* element) {
    return isContainerKind(elementKind(element)) ? effectwords::loadU32(element + kContainerChildCount) : 0;
}

// The index test also turns away elements that are not containers, since their child count is 0.
uint8_t* containerChild(uint8_t* element, uint32_t index) {
    if (index >= containerChildCount(element))
        return nullptr;
    return resolveSelfRelativeEntry(resolveLink(element, kContainerChildTable), index);
}

int32_t getChildKind(uint8_t* element, uint32_t index) {
    const uint8_t* child = containerChild(element, index);
    return child != nullptr ? elementKind(child) : -1;
}

// ---------------------------------------------------------------------------------------------
// Containers

CEffectContainer::CEffectContainer() {
    // The clock is four raw words: elapsed time, start delay and end time as float bit patterns,
    // then the flags. It is stored this way so that it can be copied as one block. A negative end
    // time means the container has no fixed end.
    m_clock[0] = 0;
    m_clock[1] = 0;
    m_clock[2] = std::bit_cast<uint32_t>(-1.0f);
    m_clock[3] = kContainerClockRunning;
    // Point 0 is the container itself. Effects receive a pointer to this list in adoptEffect, so
    // it must be set before they use it.
    m_attachments.points[0] = this;
}

// destroyEffects clears its fields, so this does nothing more after destroySelf has already called
// it.
CEffectContainer::~CEffectContainer() { destroyEffects(); }

// With a parent, the shifted index and the local matrix go up to the parent, which multiplies them
// onto its own world matrix, and so on up the chain. The result is whatever the parent returns, so
// callers here also handle null.
Matrix4* CEffectContainer::getWorldMatrix(int32_t index, Matrix4* out) {
    if (m_parent != nullptr)
        return m_parent->multiplyWorldMatrix(index + m_parentIndexOffset, out, m_matrix);
    *out = m_matrix;
    return out;
}

Matrix4* CEffectContainer::getInverseWorldMatrix(int32_t index, Matrix4* out) {
    Matrix4 world = m_matrix;
    if (getWorldMatrix(index, &world) == nullptr)
        world = m_matrix;
    Matrix4::invertAffine(out, world);
    return out;
}

// m stands on the left and is applied first, which matches the row-vector layout where translation
// sits in row 3.
Matrix4* CEffectContainer::multiplyWorldMatrix(int32_t index, Matrix4* out, const Matrix4& m) {
    Matrix4 world = m_matrix;
    if (getWorldMatrix(index, &world) == nullptr)
        world = m_matrix;
    Matrix4::multiply(out, m, world);
    return out;
}

// A pointer can be handed out only when the local matrix already is the world matrix. Null tells
// the caller to have it computed by getWorldMatrix.
const Matrix4* CEffectContainer::getWorldMatrixPointer(int32_t) { return m_parent == nullptr ? &m_matrix : nullptr; }

// The count stays 0 here and grows in adoptEffect, so after a failed read it covers just the
// effects that were really created. Expects a container without effects, as an earlier array is
// not released. Widening count to 64 bits keeps the byte size from wrapping.
bool CEffectContainer::allocateEffects(uint32_t count, IMemoryAllocator* allocator) {
    m_allocator = allocator;
    m_effectCount = 0;
    if (count == 0)
        return true;
    m_effects = static_cast<CEffect**>(allocator->allocateZero(uint64_t(count) * sizeof(CEffect*), effectTag()));
    return m_effects != nullptr;
}

// Takes over the caller's reference, which destroyEffects gives back. There is no bounds check:
// the array has room for the count passed to allocateEffects and no more.
void CEffectContainer::adoptEffect(CEffect* effect) {
    effect->setAttachList(&m_attachments);
    m_effects[m_effectCount++] = effect;
}

bool CEffectContainer::readFromData(const uint8_t* record, const uint8_t* end, CEffectData* data,
                                    IMemoryAllocator* allocator, void* pool) {
    m_attachments.points[0] = this;
    // end < record is tested before the subtraction, because a negative difference cast to size_t
    // would look like a huge amount of room.
    if (record == nullptr || end < record || size_t(end - record) < kContainerRecordHeadBytes)
        return false;
    std::memcpy(m_matrix.raw(), record, 64);
    const uint8_t* cursor = copyClockBlock(m_clock, record + 64);
    const uint32_t count = effectwords::loadU32(cursor);
    cursor += 4;
    if (!allocateEffects(count, allocator))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Each effect starts where cursor stands and is given the bytes left up to end as its
        // limit. On failure the effects adopted so far stay in the container for the owner's
        // destroySelf to release.
        CEffect* effect = createEffectFromMemory(cursor, size_t(end - cursor), allocator, data, pool);
        if (effect == nullptr)
            return false;
        adoptEffect(effect);
    }
    return true;
}

// Reads the same fields in the same order as readFromData, but with no effect data object to pass
// to the effects.
bool CEffectContainer::readFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* pool) {
    m_attachments.points[0] = this;
    uint32_t count = 0;
    if (stream->read(m_matrix.raw(), 0, 64) != 64 || !readClockBlock(m_clock, stream) ||
        stream->read(&count, 0, 4) != 4)
        return false;
    if (!allocateEffects(count, allocator))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        CEffect* effect = createEffectFromStream(stream, allocator, nullptr, pool);
        if (effect == nullptr)
            return false;
        adoptEffect(effect);
    }
    return true;
}

// The clock is copied too, so the clone carries on at the source's elapsed time. The parent link
// is not copied; the clone needs its own setParent.
bool CEffectContainer::cloneFrom(CEffectContainer& source, IMemoryAllocator* allocator, void* pool) {
    m_attachments.points[0] = this;
    m_matrix = source.m_matrix;
    std::memcpy(m_clock, source.m_clock, sizeof m_clock);
    if (!allocateEffects(source.m_effectCount, allocator))
        return false;
    for (uint32_t i = 0; i < source.m_effectCount; ++i) {
        CEffect* effect = source.m_effects[i]->clone(nullptr, allocator, pool);
        if (effect == nullptr)
            return false;
        adoptEffect(effect);
    }
    return true;
}

// Effects are released, not deleted, so one that is still referenced elsewhere outlives the
// container. Clearing the pointer and the count allows a second call.
void CEffectContainer::destroyEffects() {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        if (m_effects[i] != nullptr)
            m_effects[i]->release();
    if (m_effects != nullptr && m_allocator != nullptr)
        m_allocator->free(m_effects);
    m_effects = nullptr;
    m_effectCount = 0;
}

// The clock moves first, so a container whose delay runs out in this step updates its effects at
// once with the full dt: time 0.4, delay 0.5 and dt 0.2 start it at 0.6 and pass on 0.2. Pausing
// stops the clock but keeps the started bit, so a paused container that had started still updates
// its effects.
void CEffectContainer::update(float dt) {
    stepClock(dt);
    if (!isStarted())
        return;
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->update(dt);
}

// The state is mirrored in the effects' playing flags because isFinished looks at both.
void CEffectContainer::setEnabled(bool enabled) {
    setRunning(enabled);
    for (uint32_t i = 0; i < m_effectCount; ++i) {
        const uint32_t flags = m_effects[i]->getFlags();
        m_effects[i]->setFlags(enabled ? flags | kEffectFlagPlaying : flags & ~kEffectFlagPlaying);
    }
}

// The running bit, the start delay and the end time are kept, so a running container waits out its
// delay again.
void CEffectContainer::reset() {
    resetClock();
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->restart();
}

// Sets the running bit but not the started one, so update still honours the start delay. The
// playing flag is set before the burst is emitted.
void CEffectContainer::start(float value) {
    m_clock[3] |= kContainerClockRunning;
    for (uint32_t i = 0; i < m_effectCount; ++i) {
        m_effects[i]->setFlags(m_effects[i]->getFlags() | kEffectFlagPlaying);
        m_effects[i]->emitBurst(value);
    }
}

// A stopped container counts as finished. With an end time, the clock alone decides and living
// effects are ignored; without one, it is finished when no playing effect is alive.
bool CEffectContainer::isFinished() {
    if (!isRunning())
        return true;
    if (getEndState() >= 0)
        return getEndState() == 1;
    for (uint32_t i = 0; i < m_effectCount; ++i)
        if ((m_effects[i]->getFlags() & kEffectFlagPlaying) != 0 && m_effects[i]->isAlive())
            return false;
    return true;
}

// Same order of tests as isFinished, but it asks the effects for their GPU state.
bool CEffectContainer::isFinishedBusy() {
    if (!isRunning())
        return true;
    if (getEndState() >= 0)
        return getEndState() == 1;
    for (uint32_t i = 0; i < m_effectCount; ++i)
        if ((m_effects[i]->getFlags() & kEffectFlagPlaying) != 0 && m_effects[i]->isGpuAlive())
            return false;
    return true;
}

// Tests stage 0, the mask most recently set, while the later stages hold the values latched by
// onRegister and onGpuCollect.
void CEffectContainer::collectVisible(void* drawList, void* view) {
    if (!isStarted() || (m_stages[0] & 1) == 0)
        return;
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->prepareDraw(drawList, view);
}

// Latches the draw mask for the next stage. onGpuCollect passes it on once more, so the later
// stages do not see a mask set after registration until these calls run again. The latch happens
// even for a container that has not started.
void CEffectContainer::onRegister() {
    m_stages[1] = m_stages[0];
    if (isStarted())
        for (uint32_t i = 0; i < m_effectCount; ++i)
            m_effects[i]->commitPendingEmission();
}

void CEffectContainer::onGpuCollect() {
    m_stages[2] = m_stages[1];
    if (isStarted())
        for (uint32_t i = 0; i < m_effectCount; ++i)
            m_effects[i]->commitCurrentEmission();
}

void CEffectContainer::beginFadeOut() {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->stop();
}

void CEffectContainer::setFadeRate(float rate) {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->setFadeLevel(rate);
}

void CEffectContainer::countInstances(int32_t* live, int32_t* capacity) {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->getParticleCounts(live, capacity);
}

void CEffectContainer::updateFixedSteps() {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->warmUp();
}

void CEffectContainer::bindGpuShaderSet(void* manager) {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->bindParticleManager(manager);
}

void CEffectContainer::recordGpuVertexPasses(void* view) {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->drawGpuNodes(view);
}

void CEffectContainer::bindMeshContainer(CResource* meshContainer) {
    for (uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->setNodeResource(meshContainer);
}

bool CEffectContainer::recordGpuSetupPasses(void* view, int32_t pass) {
    bool any = false;
    // The call stands left of the ||, so every effect is drawn; the other way round, the first
    // success would skip the rest.
    for (uint32_t i = 0; i < m_effectCount; ++i)
        any = m_effects[i]->drawGpuNodesForPass(view, pass) || any;
    return any;
}

int32_t CEffectContainer::getGpuParticleCount() {
    int32_t total = 0;
    for (uint32_t i = 0; i < m_effectCount; ++i)
        total += m_effects[i]->getLiveCount();
    return total;
}

int32_t CEffectContainer::countKind10Particles() {
    int32_t total = 0;
    for (uint32_t i = 0; i < m_effectCount; ++i)
        total += m_effects[i]->getKind10NodeCount();
    return total;
}

int32_t CEffectContainer::countKind11Particles() {
    int32_t total = 0;
    for (uint32_t i = 0; i < m_effectCount; ++i)
        total += m_effects[i]->getKind11NodeCount();
    return total;
}

// The container is one slot entry over its effects: started means live.
S_EFFECT_SLOT_ENTRY CEffectContainer::slotEntry() const {
    S_EFFECT_SLOT_ENTRY entry;
    entry.flags = isStarted() ? S_EFFECT_SLOT_ENTRY::kLive : 0;
    // The entry borrows the effect array, so it must not be kept past destroyEffects. It is built
    // afresh for each forwarding call and thus reflects the current started state.
    entry.members = m_effects;
    entry.memberCount = m_effects != nullptr ? m_effectCount : 0;
    return entry;
}

bool CEffectContainer::prepareGpu(void* context, float dt, bool keepBuffers, int32_t pass) {
    return updateMembers(slotEntry(), context, dt, keepBuffers ? 1 : 0, pass) != 0;
}

bool CEffectContainer::dispatchGpu(void* displayList, float dt, bool keepBuffers, int32_t pass) {
    return recordMemberUpdates(slotEntry(), displayList, dt, keepBuffers ? 1 : 0, pass) != 0;
}

int32_t CEffectContainer::runDrawHook1(void* target, void* out, int32_t base) {
    return int32_t(collectMembersA(slotEntry(), target, out, uint32_t(base)));
}

int32_t CEffectContainer::runDrawHook2(void* list, void* out, int32_t base) {
    return int32_t(recordMembersA(slotEntry(), list, out, uint32_t(base)));
}

int32_t CEffectContainer::runDrawHook3(void* target, void* out, int32_t base) {
    return int32_t(collectMembersB(slotEntry(), target, out, uint32_t(base)));
}

int32_t CEffectContainer::runDrawHook4(void* list, void* out, int32_t base) {
    return int32_t(recordMembersB(slotEntry(), list, out, uint32_t(base)));
}

// w is copied as well and lands in the corner of the matrix, so it has to be 1 for the matrix to
// stay affine, as getInverseWorldMatrix expects.
void CEffectContainer::setTranslation(const Vector4& translation) {
    for (int c = 0; c < 4; ++c)
        m_matrix.at(3, c) = translation[c];
}

// The parent is kept as a plain pointer without a reference, so it must be detached before it is
// destroyed; CEffectObject::detachParent does this for a whole object.
void CEffectContainer::setParent(IModelAttachment* parent, int32_t indexOffset) {
    m_parent = parent;
    m_parentIndexOffset = indexOffset;
}

IModelAttachment* CEffectContainer::getAttachment(int32_t i) const { return getAttachPoint(&m_attachments, i); }

// Slots out of range are ignored. Slot 0 can be replaced too, after which it no longer names the
// container itself.
void CEffectContainer::setAttachment(int32_t i, IModelAttachment* attachment) {
    if (i >= 0 && i < kEffectContainerAttachments)
        m_attachments.points[i] = attachment;
}

// Looks at the first effect alone. The walk has no early exit, so the flag makes it ignore the
// elements after the first. Null when there is no element.
void* CEffectContainer::getFirstElementUserA() const {
    void* user = nullptr;
    bool first = true;
    if (m_effectCount != 0)
        forEachEffectElement(m_effects[0], [&](uint8_t* element) {
            if (first)
                user = loadPointer(element + kElementCollisionUserA);
            first = false;
        });
    return user;
}

void* CEffectContainer::getFirstElementUserB() const {
    void* user = nullptr;
    bool first = true;
    if (m_effectCount != 0)
        forEachEffectElement(m_effects[0], [&](uint8_t* element) {
            if (first)
                user = loadPointer(element + kElementCollisionUserB);
            first = false;
        });
    return user;
}

void CEffectContainer::setRunning(bool running) {
    m_clock[3] = running ? m_clock[3] | kContainerClockRunning : m_clock[3] & ~kContainerClockRunning;
}

void CEffectContainer::setStarted() { m_clock[3] |= kContainerClockStarted; }

void CEffectContainer::clearStarted() { m_clock[3] &= ~kContainerClockStarted; }

void CEffectContainer::resetClock() {
    clearStarted();
    m_clock[0] = 0;
}

// Returns false while paused, even if the started bit is set. The comparison includes equality, so
// a delay of 0 starts the container on its first step.
bool CEffectContainer::stepClock(float dt) {
    if (!isRunning())
        return false;
    const float time = getTime() + dt;
    m_clock[0] = std::bit_cast<uint32_t>(time);
    if (time >= getStartDelay())
        setStarted();
    return isStarted();
}

// -1 without an end time, 0 before it and 1 once it is reached. The end is measured on the same
// clock as the start delay: delay 1 and end 3 leave 2 units of play.
int32_t CEffectContainer::getEndState() const {
    if (getEndTime() < 0.0f)
        return -1;
    return getTime() >= getEndTime() ? 1 : 0;
}

float CEffectContainer::getTime() const { return std::bit_cast<float>(m_clock[0]); }
float CEffectContainer::getStartDelay() const { return std::bit_cast<float>(m_clock[1]); }
float CEffectContainer::getEndTime() const { return std::bit_cast<float>(m_clock[2]); }

// The four bytes are copied raw to the start of m_stages, so on a little-endian machine
// m_stages[0], which collectVisible tests, receives the low end of value.
void CEffectContainer::setDrawMaskWord(uint32_t value) { std::memcpy(m_stages, &value, 4); }

// ---------------------------------------------------------------------------------------------
// Objects

CEffectObject::CEffectObject(uint32_t containers, IMemoryAllocator* allocator)
    : m_allocator(allocator), m_containerCount(containers),
      m_containers(reinterpret_cast<CEffectContainer*>(reinterpret_cast<uint8_t*>(this) + kObjectBytes)) {
    // The containers live in the same memory block, kObjectBytes behind the object. The
    // constructor therefore relies on allocate having reserved that room.
    for (uint32_t i = 0; i < containers; ++i)
        new (&m_containers[i]) CEffectContainer();
}

// Containers built with placement new need explicit destructor calls. The memory itself is freed
// by destroySelf.
CEffectObject::~CEffectObject() {
    for (uint32_t i = 0; i < m_containerCount; ++i)
        m_containers[i].~CEffectContainer();
}

CEffectObject* CEffectObject::allocate(uint32_t containers, IMemoryAllocator* allocator) {
    allocator = effectAllocator(allocator);
    if (allocator == nullptr)
        return nullptr;
    // Computed in 64 bits so that a large container count cannot wrap to a small block.
    const uint64_t bytes = kObjectBytes + uint64_t(containers) * sizeof(CEffectContainer);
    void* memory = allocator->allocateZero(bytes, effectTag());
    if (memory == nullptr)
        return nullptr;
    return new (memory) CEffectObject(containers, allocator);
}

// The first reference is taken only once the contents are complete. Until then a failure calls
// destroySelf directly, with no reference to give back.
void CEffectObject::finishCreation() {
    addRef();
    resetTimeSteps();
}

CEffectObject* CEffectObject::createFromEffectData(CEffectData* data, IMemoryAllocator* allocator, void* pool) {
    if (data == nullptr || data->getImage() == nullptr)
        return nullptr;
    const uint32_t count = data->getContainerCount();
    CEffectObject* object = allocate(count, allocator);
    if (object == nullptr)
        return nullptr;
    const uint8_t* end = data->getImage() + data->getHeader()->totalSize;
    for (uint32_t i = 0; i < count; ++i) {
        // Uses the object's own allocator, because the argument may be null and allocate has
        // resolved it.
        if (!object->m_containers[i].readFromData(data->getContainer(i), end, data, object->m_allocator, pool)) {
            object->destroySelf();
            return nullptr;
        }
    }
    object->m_flags &= ~kEffectObjectUserFlag;
    object->finishCreation();
    // The head flags are ORed in. The recompute calls after it walk the elements, so they need the
    // containers fully read.
    object->applyHeadFlags(data->getHeader()->flags);
    object->recomputeCollisionFlag();
    object->recomputeGpuElementFlag();
    object->recomputeGpuFlags();
    return object;
}

CEffectObject* CEffectObject::createFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* pool) {
    if (stream == nullptr)
        return nullptr;
    S_EFFECT_FILE_HEAD head;
    if (stream->read(&head, 0, sizeof head) != sizeof head || !isEffectFileHead(&head))
        return nullptr;
    // The head's count sizes the allocation: a count no file of the accepted size could hold is
    // refused before anything is allocated.
    if (head.containerCount > head.totalSize / kContainerRecordHeadBytes)
        return nullptr;
    CEffectObject* object = allocate(head.containerCount, allocator);
    if (object == nullptr)
        return nullptr;
    bool ok = true;
    if (head.containerCount != 0) {
        int32_t first = 0;
        // The word is the offset of the first container, counted from the file start. Head and
        // word are already consumed, so the difference is what remains to be skipped; a failed
        // read or an offset pointing backwards gives a negative gap and fails the load. The
        // containers then have to follow one another, as no further offsets are read.
        const int64_t gap = stream->read(&first, 0, 4) == 4 ? int64_t(first) - int64_t(kEffectFileHeadBytes + 4) : -1;
        ok = gap >= 0 && (gap == 0 || stream->skip(uint64_t(gap)) == uint64_t(gap));
    }
    for (uint32_t i = 0; ok && i < head.containerCount; ++i)
        ok = object->m_containers[i].readFromStream(stream, object->m_allocator, pool);
    if (!ok) {
        object->destroySelf();
        return nullptr;
    }
    object->m_flags &= ~kEffectObjectUserFlag;
    object->finishCreation();
    object->applyHeadFlags(head.flags);
    object->recomputeCollisionFlag();
    object->recomputeGpuElementFlag();
    object->recomputeGpuFlags();
    return object;
}

CEffectObject* CEffectObject::clone(IMemoryAllocator* allocator, void* pool) {
    CEffectObject* object = allocate(m_containerCount, allocator);
    if (object == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < m_containerCount; ++i) {
        if (!object->m_containers[i].cloneFrom(m_containers[i], object->m_allocator, pool)) {
            object->destroySelf();
            return nullptr;
        }
    }
    // Copied before finishCreation, which clears the new-steps flag again: the clone begins with
    // an empty step ring. The flags derived from elements need no recomputing, since the effects
    // are clones.
    object->m_flags = m_flags;
    object->finishCreation();
    object->setTextureSet(m_textureSet);
    return object;
}

// Bindings are withdrawn while the effects still exist, since the container forwards them to its
// effects. Unlinking keeps the list neighbours from pointing at freed memory.
void CEffectObject::destroySelf() {
    bindMeshContainer(nullptr);
    unlink();
    for (uint32_t i = 0; i < m_containerCount; ++i) {
        CEffectContainer& container = m_containers[i];
        container.setKindListPointer(0, nullptr);
        container.bindGpuShaderSet(nullptr);
        container.setFirstListValues(nullptr, 0, 0, 3, 0, 0, false, true);
        container.destroyEffects();
    }
    if (m_textureSet != nullptr) {
        m_textureSet->release();
        m_textureSet = nullptr;
        m_textureList = S_EFFECT_TEXTURE_LIST{};
    }
    // Copied out first, because the member must not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectObject();
    allocator->free(this);
}

CEffectContainer* CEffectObject::getContainer(uint32_t i) { return i < m_containerCount ? &m_containers[i] : nullptr; }

// A stopped container counts as finished, so an object with all its containers paused is not
// active.
bool CEffectObject::isAnyContainerActive() {
    // The count is read again before each step.
    for (uint32_t i = 0; i < m_containerCount; ++i)
        if (!m_containers[i].isFinished())
            return true;
    return false;
}

int32_t CEffectObject::getGpuParticleCount() {
    int32_t total = 0;
    for (uint32_t i = 0; i < m_containerCount; ++i)
        total += m_containers[i].getGpuParticleCount();
    return total;
}

// Visits the element lists of the particle effects. A visitor that needs the children inside a
// container element descends by itself, as orProgramBit does.
template <typename Fn>
void CEffectObject::forEachKindElement(Fn fn) {
    for (uint32_t c = 0; c < m_containerCount; ++c)
        for (uint32_t e = 0; e < m_containers[c].getEffectCount(); ++e)
            forEachEffectElement(m_containers[c].getEffect(e), fn);
}

int32_t CEffectObject::countLiveInstances() {
    int32_t total = 0;
    forEachKindElement([&](uint8_t* element) {
        // A GPU element contributes its stored per-block number; the others have their instances
        // counted through the tree.
        if ((elementFlags(element) & kElementFlagGpu) != 0)
            total += effectwords::load32(element + kElementPerBlock);
        else
            total += countTreeInstances(element);
    });
    return total;
}

void CEffectObject::setUserFlag(bool on) {
    m_flags = on ? m_flags | kEffectObjectUserFlag : m_flags & ~kEffectObjectUserFlag;
}

// Replaces the file bits and leaves the rest alone, while applyHeadFlags can only add bits.
void CEffectObject::setFileFlags(uint32_t bits) {
    m_flags = (m_flags & ~kEffectObjectFileFlags) | (bits & kEffectObjectFileFlags);
}

void CEffectObject::applyHeadFlags(uint16_t headFlags) { m_flags |= headFlags & kEffectObjectFileFlags; }

void CEffectObject::lock() {
    int32_t expected = 0;
    while (!m_spin.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        // A failed exchange writes the current value into expected. Without the reset, the next
        // try would swap 1 for 1 and enter while another thread holds the lock. The lock is not
        // recursive: a second lock() on the same thread would spin forever.
        expected = 0;
        platform::Sleep(0);
    }
}

void CEffectObject::unlock() { m_spin.exchange(0, std::memory_order_release); }

uint32_t CEffectObject::pushTimeStep(float dt) {
    lock();
    // Committed steps occupy m_head up to m_committedEnd, pending ones follow up to pos. The
    // counters run past the slot count and are reduced only when a slot is addressed.
    const uint32_t pos = m_committedEnd + m_pending;
    if (pos < m_head + kEffectTimeStepSlots) {
        m_steps[pos % kEffectTimeStepSlots] = dt;
        ++m_pending;
    } else if ((m_head + 1) % kEffectTimeStepSlots == m_committedEnd % kEffectTimeStepSlots) {
        // Exactly one committed step: it takes the oldest pending one, so no time is lost.
        const uint32_t e = m_committedEnd;
        // The oldest pending step is merged into the pending one after it, then the committed step
        // moves up a slot and dt takes the slot it left. With 4 slots, head 0 and one committed
        // step, c p1 p2 p3 becomes dt c p1+p2 p3. The number of pending steps stays 3.
        m_steps[(e + 1) % kEffectTimeStepSlots] += m_steps[e % kEffectTimeStepSlots];
        m_steps[(m_head + 1) % kEffectTimeStepSlots] = m_steps[m_head % kEffectTimeStepSlots];
        m_steps[pos % kEffectTimeStepSlots] = dt;
        ++m_head;
        ++m_committedEnd;
    } else {
        // Merges the two oldest steps to free a slot. With nothing committed these are pending
        // ones, and m_head moves past m_committedEnd, the case collectTimeSteps tests for.
        m_steps[(m_head + 1) % kEffectTimeStepSlots] += m_steps[m_head % kEffectTimeStepSlots];
        m_steps[pos % kEffectTimeStepSlots] = dt;
        ++m_head;
        ++m_pending;
    }
    // Copied while locked, as another thread may push or commit right after unlock.
    const uint32_t pending = m_pending;
    unlock();
    return pending;
}

// The caller holds the lock. No step is moved, only the boundary between committed and pending.
// The flag is set even if nothing was pending.
void CEffectObject::commitLocked() {
    m_committedEnd += m_pending;
    m_pending = 0;
    m_flags |= kEffectObjectNewSteps;
}

uint32_t CEffectObject::commitTimeSteps() {
    lock();
    commitLocked();
    const uint32_t end = m_committedEnd;
    unlock();
    return end;
}

// The containers are told after the lock is released, so their effects commit pending emission
// without holding up a thread that pushes steps.
uint32_t CEffectObject::commitTimeStepsForDisplayList() {
    const uint32_t end = commitTimeSteps();
    for (uint32_t i = 0; i < m_containerCount; ++i)
        m_containers[i].onRegister();
    return end;
}

void CEffectObject::collectTimeSteps() {
    lock();
    // Merging may have moved the head past the committed end. Committing the pending steps brings
    // the end forward again; with 4 slots, head 1, end 0 and 5 pending, the end becomes 5 and four
    // steps are collected. The second test guards the unsigned subtraction below.
    if (m_committedEnd < m_head) {
        commitLocked();
        if (m_committedEnd < m_head)
            m_head = m_committedEnd;
    }
    m_collectedCount = m_committedEnd - m_head;
    // The ring holds at most its slots; a longer run cannot be handed on whole.
    if (m_collectedCount > kEffectTimeStepSlots)
        m_collectedCount = kEffectTimeStepSlots;
    for (uint32_t i = 0; i < m_collectedCount; ++i)
        m_collected[i] = m_steps[(m_head + i) % kEffectTimeStepSlots];
    // Reducing the counter keeps it small without changing the slot it names: with 8 slots, 13
    // becomes 5. Setting the head equal to it empties the committed run, while pending steps keep
    // their slots.
    m_committedEnd %= kEffectTimeStepSlots;
    m_head = m_committedEnd;
    unlock();
}

// Collects the steps before the containers latch their mask and emission. The count returned says
// how many entries of m_collected are filled.
uint32_t CEffectObject::collectForGpuPass() {
    collectTimeSteps();
    for (uint32_t i = 0; i < m_containerCount; ++i)
        m_containers[i].onGpuCollect();
    return m_collectedCount;
}

void CEffectObject::resetCollectedCount() { m_collectedCount = 0; }

// Takes the lock itself, so it must not be called with the lock held.
void CEffectObject::resetTimeSteps() {
    lock();
    std::memset(m_steps, 0, sizeof m_steps);
    std::memset(m_collected, 0, sizeof m_collected);
    m_pending = m_head = m_committedEnd = m_collectedCount = 0;
    m_flags &= ~kEffectObjectNewSteps;
    unlock();
}

bool CEffectObject::hasNewTimeSteps() {
    lock();
    const bool set = (m_flags & kEffectObjectNewSteps) != 0;
    unlock();
    return set;
}

void CEffectObject::clearNewTimeSteps() {
    lock();
    m_flags &= ~kEffectObjectNewSteps;
    unlock();
}

void CEffectObject::setDrawMask(uint32_t container, uint32_t value) {
    if (container < m_containerCount)
        m_containers[container].setDrawMaskWord(value);
}

void CEffectObject::setAllDrawMasks(bool on) {
    // 3 sets the two low bits, and bit 0 is the one collectVisible tests.
    for (uint32_t i = 0; i < m_containerCount; ++i)
        m_containers[i].setDrawMaskWord(on ? 3u : 0u);
}

// Call before the parent is destroyed, as containers hold it without a reference. Returns whether
// a container was attached to it.
bool CEffectObject::detachParent(IModelAttachment* parent) {
    bool any = false;
    for (uint32_t i = 0; i < m_containerCount; ++i) {
        if (m_containers[i].getParent() == parent) {
            m_containers[i].setParent(nullptr, 0);
            any = true;
        }
    }
    return any;
}

// Inserts other between this object and its former successor, which is returned. The old links of
// other are overwritten, so it has to be unlinked from another list first.
CEffectObject* CEffectObject::linkAfter(CEffectObject* other) {
    CEffectObject* former = m_next;
    other->m_previous = this;
    other->m_next = former;
    if (former != nullptr)
        former->m_previous = other;
    m_next = other;
    return former;
}

CEffectObject* CEffectObject::linkBefore(CEffectObject* other) {
    CEffectObject* former = m_previous;
    other->m_next = this;
    other->m_previous = former;
    if (former != nullptr)
        former->m_next = other;
    m_previous = other;
    return former;
}

// Clearing both links makes a repeated call do nothing, so destroySelf can call it on an object
// that is in no list.
int32_t CEffectObject::unlink() {
    if (m_previous != nullptr)
        m_previous->m_next = m_next;
    if (m_next != nullptr)
        m_next->m_previous = m_previous;
    m_previous = m_next = nullptr;
    return 0;
}

// Bits are only added, so the caller clears the mask first or gathers several objects into one.
void CEffectObject::collectShadingFeatures(uint32_t mask[8]) {
    forEachKindElement([&](uint8_t* element) { orProgramBit(element, mask); });
}

void CEffectObject::bindMeshContainer(CResource* meshContainer) {
    for (uint32_t i = 0; i < m_containerCount; ++i)
        m_containers[i].bindMeshContainer(meshContainer);
}

// The texture list is taken from the set, so the two have to be replaced together.
void CEffectObject::setTextureSet(CResource* textureSet) {
    replaceReference(m_textureSet, textureSet);
    m_textureList = effectTextureListOf(m_textureSet);
}

S_EFFECT_TEXTURE_LIST effectTextureListOf(CResource* textureSet) {
    // A null pointer, another resource type and an empty set all end up as the empty list.
    auto* set = dynamic_cast<CDX11TexContext*>(textureSet);
    if (set == nullptr || set->getCount() <= 0)
        return {};
    return {uint32_t(set->getCount()), set->getEntries()};
}

void CEffectObject::recomputeGpuFlags() {
    int32_t kind10 = 0, kind11 = 0;
    for (uint32_t i = 0; i < m_containerCount; ++i) {
        kind10 += m_containers[i].countKind10Particles();
        kind11 += m_containers[i].countKind11Particles();
    }
    m_flags = kind10 != 0 ? m_flags | kEffectObjectKind10 : m_flags & ~kEffectObjectKind10;
    m_flags = kind11 != 0 ? m_flags | kEffectObjectKind11 : m_flags & ~kEffectObjectKind11;
}

void CEffectObject::recomputeCollisionFlag() {
    bool any = false;
    forEachKindElement([&](uint8_t* element) {
        // The walk cannot stop early, so the test spares further queries after the first hit.
        if (!any)
            any = effectElementOps(elementKind(element)).queryCollision(element, nullptr, nullptr);
    });
    m_flags = any ? m_flags | kEffectObjectColliding : m_flags & ~kEffectObjectColliding;
}

void CEffectObject::recomputeGpuElementFlag() {
    bool any = false;
    forEachKindElement([&](uint8_t* element) { any = any || (elementFlags(element) & kElementFlagGpu) != 0; });
    m_flags = any ? m_flags | kEffectObjectGpuElements : m_flags & ~kEffectObjectGpuElements;
}

// The two create functions do not call this, so the flag reflects the last explicit call or, in a
// clone, the source's value.
void CEffectObject::updateBoxVolumeFlag() {
    bool any = false;
    forEachKindElement([&](uint8_t* element) { any = any || elementKind(element) == 12; });
    m_flags = any ? m_flags | kEffectObjectBoxVolume : m_flags & ~kEffectObjectBoxVolume;
}

namespace {

// Element i of effect e's kind-element list, or null past any count.
uint8_t* kindElementAt(CEffectContainer* container, uint32_t effect, uint32_t element) {
    // getContainer returns null for an index out of range, so callers can pass its result straight
    // in.
    if (container == nullptr)
        return nullptr;
    CEffect* e = container->getEffect(effect);
    if (e == nullptr || e->getType() != kEffectTypeParticle)
        return nullptr;
    S_PARTICLE_SYSTEM* system = static_cast<CParticleEffect*>(e)->getSystem();
    if (system == nullptr || element >= particleListCount(system, ParticleList::Nodes))
        return nullptr;
    return particleElement(system, ParticleList::Nodes, element);
}

} // namespace

int32_t CEffectObject::getElementKind(uint32_t container, uint32_t effect, uint32_t element) {
    const uint8_t* e = kindElementAt(getContainer(container), effect, element);
    return e != nullptr ? elementKind(e) : -1;
}

// Null covers both a missing element and one whose kind has no children.
uint8_t* CEffectObject::findContainerElement(uint32_t container, uint32_t effect, uint32_t element) {
    uint8_t* e = kindElementAt(getContainer(container), effect, element);
    return e != nullptr && isContainerKind(elementKind(e)) ? e : nullptr;
}

} // namespace vxgl
