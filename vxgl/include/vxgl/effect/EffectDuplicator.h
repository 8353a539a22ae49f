// The effect duplicator draws an already simulated effect many times, once per instance transform
// (the same flame on every torch of a corridor), without simulating the copies. Its owner adds
// effects with room for their 4 x 4 instance matrices and fills them; at draw time every instance
// is culled against the effect camera, the visible ones are sorted by depth (stable), and each is
// drawn through a camera pre-multiplied by its matrix. While it draws, the duplicator stands in as
// the effect engine: every primitive the effect files is wrapped into a group record carrying the
// current instance matrix and forwarded to the real display list.
//
// One allocation holds the object and its arena: instance matrices grow from the front (during a
// draw followed by the visible list and the group records), the entry array grows down from the
// arena end, newest entry lowest. 24 bytes always stay free between the two.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectBatch.h"
#include "vxgl/effect/EffectEngine.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CEffectCamera;
class CDX11EffectDisplayList;
class CEffectObject;

class CEffectDuplicatorBase : public CResource {
public:
    struct Entry {
        CEffectObject* effect;
        Matrix4* matrices;
        // The effect's bounding radius.
        float radius;
        uint16_t count;
        // Matrices the owner marked as filled; 0 at creation.
        uint16_t filled;
    };
    static_assert(sizeof(Entry) == 24);
    struct VisibleItem {
        // The instance's clip w under the effect view-projection.
        float depth;
        Entry* entry;
        const Matrix4* matrix;
    };
    static_assert(sizeof(VisibleItem) == 24);
    static constexpr uint32_t kRecordBytes = 24;

    bool isThreadSafe() const override { return false; }
    void destroySelf() override;

    // Null without an arena or when the matrices and the entry would leave fewer than 24 free
    // bytes between the fronts. The caller fills the count matrices.
    Entry* addEffect(CEffectObject* effect, uint32_t count, float radius);
    // Entries in order of addition.
    Entry* findEntry(const CEffectObject* effect);
    // Closes the gap: newer entries move one place and their matrices move down. False for an
    // index outside the entries or an effect not found.
    bool removeEntryAt(uint32_t index);
    bool removeEffect(const CEffectObject* effect);
    void reset();
    static Matrix4* instanceMatrix(Entry* entry, uint32_t index) { return entry->matrices + index; }
    bool hasRecordRoom() const;

    uint32_t getEntryCount() const { return m_entryCount; }
    // Entry i in order of addition (0 the oldest).
    Entry* entryAt(uint32_t i) { return i < m_entryCount ? arenaEnd() - 1 - i : nullptr; }
    uint64_t getFreeBytes() const { return uint64_t(m_back - m_front); }
    const Matrix4* getCurrentMatrix() const { return m_currentMatrix; }

protected:
    CEffectDuplicatorBase(IMemoryAllocator* allocator, uint8_t* arena, uint64_t arenaBytes);
    ~CEffectDuplicatorBase() override = default;
    Entry* arenaEnd() { return reinterpret_cast<Entry*>(m_arena + m_arenaBytes); }

    IMemoryAllocator* m_allocator;
    uint8_t* m_arena;
    uint64_t m_arenaBytes;
    uint32_t m_entryCount = 0;
    uint8_t* m_front;
    uint8_t* m_recordCursor = nullptr;
    uint8_t* m_back;
    const Matrix4* m_currentMatrix = nullptr;
};

class CEffectDuplicator final : public CEffectDuplicatorBase, public IEffectEngine {
public:
    // Null for 0 bytes, or without an allocator when the engine system has none.
    static CEffectDuplicator* create(IMemoryAllocator* allocator, uint64_t arenaBytes);
    // Room for the given effects, matrices and visible instances.
    static CEffectDuplicator* createFor(IMemoryAllocator* allocator, uint32_t effects, uint32_t matrices,
                                        uint32_t visibleItems);

    // The display list that receives the wrapped primitives, and its user data.
    void setEngine(CDX11EffectDisplayList* engine, void* userData) {
        m_engine = engine;
        m_engineUserData = userData;
    }
    // Wraps the primitive into a group record with the current instance matrix and files it with
    // the engine; dropped when no record fits or no engine is set.
    void registerPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth) override;
    // Culls, sorts and draws every instance into the target (null: the engine set above); the
    // effect's containers file into drawData, null for this duplicator itself. Drawables (which
    // carry no instance matrix) are refused by the duplicator; only primitives are wrapped.
    // Answers the instances drawn.
    uint32_t drawDuplicates(CDX11EffectDisplayList* target, IEffectEngine* drawData, const CEffectCamera& camera);

private:
    CEffectDuplicator(IMemoryAllocator* allocator, uint8_t* arena, uint64_t arenaBytes)
        : CEffectDuplicatorBase(allocator, arena, arenaBytes) {}

    CDX11EffectDisplayList* m_engine = nullptr;
    void* m_engineUserData = nullptr;
};

} // namespace vxgl
