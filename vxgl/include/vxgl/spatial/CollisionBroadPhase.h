// A collision world: it registers collision objects, keeps their boxes in a slab grid that finds
// the candidate pairs of moved objects, filters the candidates by the objects' group and mask
// words and by user pair filters, queues a narrow-phase test per surviving pair in a deferred
// command list, runs the lists serially, on OpenMP threads or on a task queue, and then hands every
// hit to its group table and to the user's contact callbacks. It also answers ray, sweep and
// overlap queries over the grid.
//
// Locks, in the order they are taken: the object section (add, remove, clear, refreshGrid), the
// grid lock, an object's lock, the array lock (the table's contents and the objects' owner and
// index). The update lock serialises update, dispatchPairs and setCallback. A mover holds its
// object's lock when it appends to the moved list (markMoved). The grid lock is shared by the
// queries and held alone by whatever rewrites the grid (refreshGrid, update, add, remove, clear):
// the field's character jobs query the grid on several workers while one of them rebuilds it
// after a move, and no query may read a grid half rebuilt.
#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/spatial/CollisionBpGrid.h"
#include "vxgl/spatial/CollisionBpGroupTable.h"
#include "vxgl/spatial/CollisionBpQueries.h"
#include "vxgl/spatial/CollisionCommandList.h"
#include "vxgl/spatial/EngineContainers.h"
#include "vxgl/system/LazyFunctionoid.h"
#include "vxgl/system/Resource.h"
#include "vxgl/system/SpinLock.h"

struct VxglProbe;

namespace vxgl {

class CCollisionObject;
class CCollisionBody;
class CCollisionEngine;
class IStandardTaskQueue;

struct S_COLLISION_BP_SETTINGS {
    uint64_t objectCapacity = 32;
    // 0: objectCapacity. Also the grid's reserve.
    uint64_t objectGrowth = 0;
    // 0: objectCapacity.
    uint64_t listCapacity = 0;
    // 0: listCapacity.
    uint64_t listGrowth = 0;
    // The allocator of the grid's per-object arrays (null: the broad phase's).
    IMemoryAllocator* gridAllocator = nullptr;
    // The allocator of the two command lists (null: the broad phase's).
    IMemoryAllocator* listAllocator = nullptr;
    // Clamped to 1..64; the second also to at most the first.
    uint64_t primarySlabs = 8;
    uint64_t secondarySlabs = 4;
};

// The argument of pair filters.
struct CCollisionBpPair {
    CCollisionObject* a;
    CCollisionObject* b;
    uint64_t word;
};

struct S_CE_BNP_OUTPUT {
    CollVector pointA;
    CollVector pointB;
    // Non-zero when the objects touch.
    int32_t hit;
    // The contact normal from A toward B (contact test only).
    float normal[3];
};

// A pair-list record: the pair, its word and the test state, then the test's output.
struct S_CE_BNP_INPUT {
    CCollisionObject* a;
    CCollisionObject* b;
    uint64_t word;
    int64_t state;
    S_CE_BNP_OUTPUT output;
};
static_assert(sizeof(S_CE_BNP_INPUT) == 80);

// The output of a manifold-list record. Its hit flag is one byte placed where a pair-list record
// keeps its hit word (32 bytes into the output, behind the two points), so that both kinds of
// record answer "did they touch" at the same offset; the three bytes behind it stay 0. The rest
// belongs to the test that fills the record.
struct S_CE_MANIFOLD_OUTPUT {
    CollVector pointA;
    CollVector pointB;
    uint8_t hit;
    uint8_t reserved[3];
    uint8_t data[236];
};
static_assert(sizeof(S_CE_MANIFOLD_OUTPUT) == 272);

// A manifold-list record: the same four words as a pair-list record, then the manifold output.
struct S_CE_MANIFOLD_INPUT {
    CCollisionObject* a;
    CCollisionObject* b;
    uint64_t word;
    int64_t state;
    S_CE_MANIFOLD_OUTPUT output;
};
static_assert(sizeof(S_CE_MANIFOLD_INPUT) == 304);

// What copyManifoldSummary hands out of a manifold output.
struct S_CE_MANIFOLD_SUMMARY {
    CollVector pointA;
    CollVector pointB;
    uint8_t hit;
};

class CCollisionBroadPhase final : public CResource {
public:
    // Pair states: undecided, overlap test, contact test; any other value queues nothing.
    static constexpr int64_t kStateUndecided = -1;
    static constexpr int64_t kStateOverlap = 0;
    static constexpr int64_t kStateContact = 1;
    // Callback rows.
    static constexpr uint32_t kPairFilters = 0;
    static constexpr uint32_t kContactCallbacks = 1;
    static constexpr uint32_t kManifoldRecordSize = sizeof(S_CE_MANIFOLD_INPUT);
    // The command lists, as the list controls below name them.
    static constexpr uint32_t kPairRecords = 0;
    static constexpr uint32_t kManifoldRecords = 1;
    // Entries a full callback row grows by.
    static constexpr uint64_t kRowGrowth = 4;

    // allocator holds the command lists; null takes the engine system's.
    explicit CCollisionBroadPhase(IMemoryAllocator* allocator = nullptr, const S_COLLISION_BP_SETTINGS* settings = nullptr,
                                  uint64_t capacity = 0);
    // Drops the reference of every object still registered and leaves the engine's list.
    ~CCollisionBroadPhase() override;

    // One made by an engine goes back to the engine's allocator; one made by a caller stays.
    void destroySelf() override;
    // Called by the engine that made this broad phase and listed it.
    void attachToEngine(CCollisionEngine* engine, IMemoryAllocator* blockAllocator) {
        m_engine = engine;
        m_blockAllocator = blockAllocator;
    }

    // Whether construction got its storage.
    bool isInitialised() const { return m_initialised; }
    const S_COLLISION_BP_SETTINGS& getSettings() const { return m_settings; }
    // The multithread switch: without it every run is serial whatever the caller asks.
    void setMultithreaded(bool flag) { m_multithreaded = flag; }

    // False for null, an object already in a broad phase, or when the table cannot grow.
    bool addObject(CCollisionObject* object);
    // Nothing when the object is not in this broad phase. The last object moves into the freed slot.
    void removeObject(CCollisionObject* object);
    bool contains(CCollisionObject* object) const;
    // Leaves every group, drops every object and makes the next update rebuild the grid bounds.
    void clear();
    // Appends the object at that slot to the moved list; called under that object's lock.
    void markMoved(int64_t index);
    // Sets every object's update-pending flag; clearing also empties the moved list.
    void setUpdatePendingAll(bool flag);
    bool addBody(CCollisionBody* body);
    bool removeBody(CCollisionBody* body);

    // Stores the functor (id 0..15) in a row; true on replacement, else whether it was appended.
    // mode 0: both objects have callback bit id; 1: at least one; 2: exactly one.
    bool setCallback(uint16_t id, uint32_t row, uint32_t mode, gp::LazyFunctionoid<uint64_t>* functor);
    // A pair filter's request for the pair being filtered: the state it wants.
    bool setPairState(const CCollisionBpPair& pair, int64_t state);

    // One frame's pair finding; false when storage failed or a pair asked for no test.
    bool update(bool parallelPairs, bool parallelManifolds, bool parallelGrid, bool clearLists,
                IStandardTaskQueue* queue);
    // Offers every hit to the group table and the contact callbacks.
    bool dispatchPairs();
    // Brings the grid up to date for queries.
    bool refreshGrid(bool parallel, IStandardTaskQueue* queue);
    // Runs one update of a temporary grid over this broad phase's objects, made from the settings
    // with the parallel flag and the per-cell option byte, and frees it again; this broad phase's
    // own grid is untouched. False when the temporary grid could not be had or its update failed.
    bool oneShotGridPass(bool parallel, uint8_t cellOption = 1);

    // List controls for callers that drive the phases themselves, from the thread that steps the
    // frame (never during update or dispatchPairs). list is kPairRecords or kManifoldRecords; any
    // other value answers false or null and does nothing.
    //
    // Appends a prepared record (the list's record size read from request.payload).
    bool pushRecord(uint32_t list, const S_COLLISION_COMMAND& request);
    // Queues the pair with the caller's test function: a record of the list's size holding a, b,
    // word and state, the rest 0, for the test to fill. False for a null object or when the list
    // cannot grow.
    bool queuePairTest(uint32_t list, CCollisionObject* a, CCollisionObject* b, uint64_t word, int64_t state,
                       CollisionCommandFunction test);
    // Runs the list's records (on the queue when given, else on OpenMP threads; serially when the
    // engine is not multithreaded), then rewinds it.
    bool runRecords(uint32_t list, IStandardTaskQueue* queue);
    // Forgets the list's records under its lock; the storage stays.
    bool resetRecords(uint32_t list);
    // Whether the list's last run covered every record now in it.
    bool recordsRan(uint32_t list) const;
    // The next record, skipping the hits the group table takes; null at the end or before the list
    // ran. Called between beginGroupPass and endGroupPass.
    void* takeUnconsumedRecord(uint32_t list);
    // Offers every hit of the manifold list to the group table alone, in a pass of its own.
    void dispatchManifoldsToGroups();
    void beginGroupPass() { m_groups.beginPairPass(); }
    void endGroupPass() { m_groups.endPairPass(); }
    // The output behind a record of either list.
    static void* outputOf(void* record) { return static_cast<uint8_t*>(record) + 32; }
    static void copyManifoldSummary(const S_CE_MANIFOLD_OUTPUT& output, S_CE_MANIFOLD_SUMMARY& out);

    // Bytes a caller may supply as bit-set memory for castRayDown and the query records.
    uint64_t queryScratchSize() const;
    // The highest hit's y below top (a ray down from top to bottom), or FLT_MAX. The bit-set
    // memory (bytes long) spares the query its own candidate bits.
    float castRayDown(float x, float z, uint64_t groupMask, float bottom, float top, void* bitSetMemory = nullptr,
                      uint64_t bitSetBytes = 0);
    CCollisionObject* castRay(CollVector& point, CollVector& normal, const S_COLL_RAY& ray, float maximumDistance);
    CCollisionObject* sweep(S_BP_SWEEP_QUERY& query);
    uint64_t queryOverlaps(S_BP_OVERLAP_QUERY& query);

    // The smallest time of impact of the body against every object in slot order, starting at 1.
    void sweepBody(float& time, CCollisionBody& body, bool flag);
    // Lets the body gather contact planes from every object in slot order.
    void collectBodyContacts(CCollisionBody& body, bool flag);

    int32_t addGroup(const S_COLLISION_GROUP& group, ICollisionGroupHandler* handler);
    bool removeGroup(uint32_t slot);
    bool isGroupActive(uint32_t slot);
    bool registerInGroups(CCollisionObject* object);
    bool unregisterFromGroups(CCollisionObject* object);
    bool unregisterFromGroup(uint32_t slot, CCollisionObject* object);
    bool joinGroup(uint32_t slot, CCollisionObject* object, uint32_t side);
    bool bindGroupBit(uint32_t slot, uint32_t bit, uint32_t side);
    bool unbindGroupBit(uint32_t slot, uint32_t bit);

    uint64_t getObjectCount() const;
    CCollisionObject* getObject(uint64_t index) const;
    bool isChanged() const;
    uint64_t candidatePairCount() const { return m_grid.pairCount(); }
    uint64_t pendingPairRecords() const { return m_pairList.count(); }
    const CCollisionBpGrid& getGrid() const { return m_grid; }
    CCollisionBpGroupTable& getGroupTable() { return m_groups; }
    CCollisionCommandList& getPairList() { return m_pairList; }

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    struct CallbackEntry {
        gp::LazyFunctionoid<uint64_t>* functor;
        uint32_t mode;
        uint16_t id;
        uint64_t mask;
    };

    static bool entryMatches(const CallbackEntry& entry, uint16_t bitsA, uint16_t bitsB);
    // Whether a record of that list reports a touch: the hit word of a pair record, the hit byte of
    // a manifold record.
    bool recordHit(const CCollisionCommandList& list, const void* record) const;
    CCollisionCommandList* listAt(uint32_t list);
    const CCollisionCommandList* listAt(uint32_t list) const;
    // Queues the test the current state asks for on the current pair; false when it asks for none.
    bool queuePair();
    void runList(CCollisionCommandList& list, bool parallel, IStandardTaskQueue* queue);
    bool joinUnlocked(uint32_t slot, CCollisionObject* object, uint32_t side, uint32_t type);
    // The moved list's count read under the array lock the movers append under.
    uint64_t movedSnapshot() const;

    IMemoryAllocator* m_allocator;
    CCollisionEngine* m_engine = nullptr;
    IMemoryAllocator* m_blockAllocator = nullptr;
    S_COLLISION_BP_SETTINGS m_settings;
    bool m_initialised = false;
    bool m_multithreaded = true;
    mutable std::mutex m_section;
    mutable std::shared_mutex m_gridLock;
    mutable SpinLock m_spinLock{-1, 0};
    SpinLock m_updateLock{-1, 0};
    CEngineVector<CCollisionObject*> m_objects;
    CCollisionBpGrid m_grid;
    CCollisionBpGroupTable m_groups;
    CCollisionCommandList m_pairList{sizeof(S_CE_BNP_INPUT)};
    CCollisionCommandList m_manifoldList{kManifoldRecordSize};
    CEngineVector<CallbackEntry> m_rows[2];
    CCollisionBpPair m_currentPair{};
    int64_t m_currentState = 0;
    bool m_changed = true;
};

} // namespace vxgl
