// The effect duplicator's arena, culling, depth sort and instance drawing.
#include "vxgl/effect/EffectDuplicator.h"

#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectSystem.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

constexpr uint64_t kMatrixBytes = sizeof(Matrix4);
constexpr uint64_t kEntryBytes = sizeof(CEffectDuplicatorBase::Entry);
// The object size is rounded up to a multiple of 16, for example 100 to 112, so the arena behind
// it keeps the 16-byte alignment of the allocation.
constexpr uint64_t kObjectBytes = (sizeof(CEffectDuplicator) + 15) / 16 * 16;

// The translation row of the effect's world matrix (its first container's placement).
Vector4 effectOrigin(CEffectObject* effect) {
    // Without an effect or a container the origin is the zero point, so a copy is then culled at
    // the translation of its own instance matrix.
    if (effect == nullptr || effect->getContainerCount() == 0)
        return Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    const Matrix4& world = effect->getContainer(0)->matrix();
    return Vector4(world.at(3, 0), world.at(3, 1), world.at(3, 2), 1.0f);
}

} // namespace

// Matrices grow upwards from m_front and entries grow downwards from m_back. The gap between the
// two is the free room, and drawing borrows it for its visible list and records.
CEffectDuplicatorBase::CEffectDuplicatorBase(IMemoryAllocator* allocator, uint8_t* arena, uint64_t arenaBytes)
    : m_allocator(allocator), m_arena(arena), m_arenaBytes(arenaBytes), m_front(arena), m_back(arena + arenaBytes) {}

// The allocator pointer is copied out first, since the member is gone after the destructor. Object
// and arena share one allocation, so a single free releases both.
void CEffectDuplicatorBase::destroySelf() {
    reset();
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectDuplicatorBase();
    allocator->free(this);
}

// The matrices are only reserved; the caller fills them through the returned entry. Removing an
// entry shifts the newer ones, so an entry pointer must not be kept across a removal.
CEffectDuplicatorBase::Entry* CEffectDuplicatorBase::addEffect(CEffectObject* effect, uint32_t count, float radius) {
    // The entry stores its count in 16 bits, hence the upper limit.
    if (m_arena == nullptr || count > 0xFFFF)
        return nullptr;
    // The matrices, the entry and one spare record must fit between the fronts.
    const uint64_t needed = uint64_t(count) * kMatrixBytes + kEntryBytes + kRecordBytes;
    if (needed > uint64_t(m_back - m_front))
        return nullptr;
    m_back -= kEntryBytes;
    auto* entry = reinterpret_cast<Entry*>(m_back);
    // No reference is taken, so the effect has to stay alive as long as its entry.
    entry->effect = effect;
    entry->matrices = reinterpret_cast<Matrix4*>(m_front);
    entry->radius = radius;
    entry->count = uint16_t(count);
    entry->filled = 0;
    m_front += count * kMatrixBytes;
    ++m_entryCount;
    return entry;
}

// Nothing stops an effect from being added twice. The search then finds the entry with the lower
// index, and removeEffect likewise removes only that one.
CEffectDuplicatorBase::Entry* CEffectDuplicatorBase::findEntry(const CEffectObject* effect) {
    for (uint32_t i = 0; i < m_entryCount; ++i)
        if (entryAt(i)->effect == effect)
            return entryAt(i);
    return nullptr;
}

// Both ends of the arena are closed up. With counts 4, 2 and 3, removing index 1 moves the last
// three matrices down by two places, puts their entry at index 1 and leaves m_front after seven
// matrices.
bool CEffectDuplicatorBase::removeEntryAt(uint32_t index) {
    if (index >= m_entryCount)
        return false;
    auto* destination = reinterpret_cast<uint8_t*>(entryAt(index)->matrices);
    for (uint32_t i = index + 1; i < m_entryCount; ++i) {
        Entry* newer = entryAt(i);
        // Every instance matrix moves, not only those marked as filled: the filled count is never
        // raised by the owners, so copying by it would lose the moved entries' matrices.
        const uint64_t bytes = uint64_t(newer->count) * kMatrixBytes;
        // Source and destination overlap when the moved block is larger than the gap, so memcpy
        // would not do.
        std::memmove(destination, newer->matrices, bytes);
        // The pointer is corrected before the entry is copied to its new slot, so the copy carries
        // the new address.
        newer->matrices = reinterpret_cast<Matrix4*>(destination);
        destination += bytes;
        *entryAt(i - 1) = *newer;
    }
    // When the newest entry is removed the loop does not run, and the front falls back to where
    // that entry's matrices began.
    m_front = destination;
    m_back += kEntryBytes;
    --m_entryCount;
    return true;
}

bool CEffectDuplicatorBase::removeEffect(const CEffectObject* effect) {
    for (uint32_t i = 0; i < m_entryCount; ++i)
        if (entryAt(i)->effect == effect)
            return removeEntryAt(i);
    return false;
}

void CEffectDuplicatorBase::reset() {
    m_front = m_arena;
    m_back = m_arena + m_arenaBytes;
    m_entryCount = 0;
    m_recordCursor = nullptr;
    m_currentMatrix = nullptr;
}

// The cursor is null until a draw has set it and again after a reset; records are refused in that
// state.
bool CEffectDuplicatorBase::hasRecordRoom() const {
    return m_recordCursor != nullptr && m_recordCursor + kRecordBytes <= m_back;
}

CEffectDuplicator* CEffectDuplicator::create(IMemoryAllocator* allocator, uint64_t arenaBytes) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    // Entries are laid from the arena end: keep it 8-aligned.
    arenaBytes &= ~uint64_t(7);
    // Rounding down to a multiple of 8 turns any size under 8 into zero, which is refused here.
    if (allocator == nullptr || arenaBytes == 0)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    auto* memory = static_cast<uint8_t*>(allocator->allocateZero(kObjectBytes + arenaBytes, tag));
    if (memory == nullptr)
        return nullptr;
    return new (memory) CEffectDuplicator(allocator, memory + kObjectBytes, arenaBytes);
}

CEffectDuplicator* CEffectDuplicator::createFor(IMemoryAllocator* allocator, uint32_t effects, uint32_t matrices,
                                                uint32_t visibleItems) {
    // Visible items are budgeted at the size of an entry. The 64-bit casts keep large counts from
    // wrapping before the multiplication.
    return create(allocator, uint64_t(matrices) * kMatrixBytes + (uint64_t(effects) + visibleItems) * kEntryBytes);
}

// During a draw the copies file their primitives here. Each is wrapped in a record with the
// current instance matrix and passed on to the wrapped engine. The record lies in the arena gap,
// where the next drawDuplicates writes over it.
void CEffectDuplicator::registerPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth) {
    if (!hasRecordRoom() || m_engine == nullptr)
        return;
    auto* record = new (m_recordCursor) S_EFFECT_GROUP_RECORD;
    record->kind = EFFECT_PRIMITIVE_GROUP;
    record->child = primitive;
    record->parent = m_currentMatrix;
    m_engine->registerEffectPrimitive(record, sortDepth, m_engineUserData);
    m_recordCursor += kRecordBytes;
}

// Copies are culled against the view, sorted by depth and then drawn one by one with their own
// camera. The result counts the copies handed to the target.
uint32_t CEffectDuplicator::drawDuplicates(CDX11EffectDisplayList* target, IEffectEngine* drawData,
                                           const CEffectCamera& camera) {
    // An effect object carries no display list of its own, so the caller names the one the
    // copies draw into; without one they go to the wrapped engine.
    if (target == nullptr)
        target = m_engine;
    if (m_arena == nullptr || target == nullptr)
        return 0;
    // While the copies draw, this duplicator is the engine they file into (it wraps their
    // primitives with the instance matrix), unless the caller names another.
    IEffectEngine* engine = drawData != nullptr ? drawData : static_cast<IEffectEngine*>(this);
    const Matrix4& viewProjection = camera.getEffectViewProjection();
    const Matrix4& projection = camera.getEffectProjection();
    const float p00 = projection.at(0, 0);
    const float p11 = projection.at(1, 1);
    const float p22 = projection.at(2, 2);
    const float p23 = projection.at(2, 3);

    // The list sits in the gap without moving m_front, so no entry may be added or removed until
    // the draw is over.
    auto* visible = reinterpret_cast<VisibleItem*>(m_front);
    uint32_t visibleCount = 0;
    for (uint32_t e = 0; e < m_entryCount; ++e) {
        Entry* entry = entryAt(e);
        const float c = entry->radius;
        const Vector4 origin = effectOrigin(entry->effect);
        const float depthReach = std::fabs((-p22 - p23) * c);
        // Scaling the radius by the projection gives its reach in clip units. With radius 2 and
        // p00 1.5 the reach is 3: at w 5 a copy at x -6 is kept (-3 > -5), one at x -9 is culled
        // (-6 < -5).
        const float xReach = std::fabs(c * p00);
        const float yReach = std::fabs(c * p11);
        for (uint32_t i = 0; i < entry->count; ++i) {
            const Matrix4* m = instanceMatrix(entry, i);
            // Written as a negated comparison, the test also drops a copy whose alpha is not a
            // number.
            if (!(groupAlpha(*m) > 0.0f))
                continue;
            Vector4 placed;
            Vector4 clip;
            Matrix4::transformVector4(&placed, *m, origin);
            Matrix4::transformVector4(&clip, viewProjection, placed);
            const float x = clip[0], y = clip[1], z = clip[2], w = std::fabs(clip[3]);
            const bool inside = -w < z + depthReach && z - depthReach < w && -w < x + xReach && x - xReach < w &&
                                -w < y + yReach && y - yReach < w;
            if (!inside)
                continue;
            // If the list does not fit, nothing is drawn at all; drawing starts only after the
            // whole list is built.
            if (m_front + (uint64_t(visibleCount) + 1) * sizeof(VisibleItem) > m_back)
                return 0;
            // Ascending depth; an equal depth goes behind those already there.
            uint32_t at = 0;
            while (at < visibleCount && visible[at].depth <= w)
                ++at;
            // Into depths 3, 5, 5 a new 4 goes at index 1 and a new 5 at index 3.
            std::memmove(visible + at + 1, visible + at, (visibleCount - at) * sizeof(VisibleItem));
            visible[at] = VisibleItem{w, entry, m};
            ++visibleCount;
        }
    }

    m_recordCursor = m_front + uint64_t(visibleCount) * sizeof(VisibleItem);
    uint32_t drawn = 0;
    // Records start behind the visible list. Once they run out, the remaining copies, those of
    // greatest depth, are not drawn.
    for (uint32_t v = 0; v < visibleCount && hasRecordRoom(); ++v) {
        // A fresh camera copy for each instance keeps the matrices from accumulating.
        CEffectCamera instanceCamera(camera);
        instanceCamera.preMultiply(*visible[v].matrix);
        // Set before the draw call, because registerPrimitive reads it for the records filed
        // during that call.
        m_currentMatrix = visible[v].matrix;
        target->drawEffectObject(visible[v].entry->effect, engine, instanceCamera);
        ++drawn;
    }
    m_currentMatrix = nullptr;
    return drawn;
}

} // namespace vxgl
