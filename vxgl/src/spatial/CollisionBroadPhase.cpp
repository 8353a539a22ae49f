// The broad phase: its object table, the frame step (grid update, pair filters, narrow-phase
// command lists, dispatch to groups and contact callbacks), its queries and its groups.
#include "vxgl/spatial/CollisionBroadPhase.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "vxgl/collision/CollisionBody.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Holds the table of collision objects and drives the collision frame. update refreshes the grid,
// passes its candidate pairs through the filters into command records and runs the tests;
// dispatchPairs then offers the hits to the groups and gives what they do not consume to the
// contact callbacks. m_updateLock keeps those two and setCallback apart, m_section guards changes
// to the table, m_gridLock is exclusive for grid changes and shared for grid queries, and
// m_spinLock covers short accesses to the table and the moved list. Where several are held, they
// are taken in that order, with an object's own lock before m_spinLock.
uint64_t lowestBpGroupBit(const CCollisionObject& object) {
    const uint32_t low = uint32_t(object.getGroupBits());
    return low == 0 ? 64 : uint64_t(__builtin_ctz(low));
}

void runBpOverlapTest(void* record) {
    auto* input = static_cast<S_CE_BNP_INPUT*>(record);
    input->output.hit = testObjectOverlap(*input->a, *input->b) ? 1 : 0;
}

// Runs on a record of the pair list. The points go straight into the record's output; the normal
// goes through a local that starts at zero, so the output has defined components even if the test
// leaves it unset.
void runBpContactTest(void* record) {
    auto* input = static_cast<S_CE_BNP_INPUT*>(record);
    CollVector normal(0.0f, 0.0f, 0.0f, 0.0f);
    const bool hit = getObjectPenetration(input->output.pointA, input->output.pointB, *input->a, *input->b, &normal);
    input->output.hit = hit ? 1 : 0;
    input->output.normal[0] = normal.x();
    input->output.normal[1] = normal.y();
    input->output.normal[2] = normal.z();
}

uint64_t acceptEveryBpPair(void*) { return 1; }

// The constructor installs this under id 0, so setCallback with id 0 on the filter row replaces
// it.
gp::LazyPlainFunctionoid<uint64_t> g_defaultBpPairFilter(&acceptEveryBpPair);

} // namespace

CCollisionBroadPhase::CCollisionBroadPhase(IMemoryAllocator* allocator, const S_COLLISION_BP_SETTINGS* settings,
                                           uint64_t capacity)
    : m_allocator(allocator) {
    // Without a system the allocator stays null, and the constructor returns below before
    // m_initialised is set.
    if (m_allocator == nullptr) {
        CDX11System* system = getSystem();
        m_allocator = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (settings != nullptr)
        m_settings = *settings;
    // The larger request wins, up to the grid's limit: 100 in the settings and 300 as argument
    // give 300. The defaults below derive from this value, so it has to be settled first.
    m_settings.objectCapacity = std::min(std::max(m_settings.objectCapacity, capacity), CCollisionBpGrid::kMaxObjects);
    // A growth of 0 means growing by the starting capacity: a table of 300 goes to 600, then 900.
    if (m_settings.objectGrowth == 0)
        m_settings.objectGrowth = std::max<uint64_t>(m_settings.objectCapacity, 1);
    if (m_settings.listCapacity == 0)
        m_settings.listCapacity = std::max<uint64_t>(m_settings.objectCapacity, 1);
    if (m_settings.listGrowth == 0)
        m_settings.listGrowth = m_settings.listCapacity;

    // Every table of the broad phase and its grid takes its storage from the broad phase's
    // allocator.
    m_objects.setAllocator(m_allocator);
    m_groups.setAllocator(m_allocator);
    for (auto& row : m_rows)
        row.setAllocator(m_allocator);
    if (m_settings.listAllocator == nullptr)
        m_settings.listAllocator = m_allocator;
    if (m_settings.gridAllocator == nullptr)
        m_settings.gridAllocator = m_allocator;
    m_pairList.init(m_settings.listAllocator, sizeof(S_CE_BNP_INPUT));
    m_manifoldList.init(m_settings.listAllocator, kManifoldRecordSize);
    m_grid.initialize(m_allocator, &m_objects, m_settings.primarySlabs, m_settings.secondarySlabs);
    m_grid.setBlockAllocator(m_settings.gridAllocator);
    m_grid.setReserve(m_settings.objectGrowth);
    m_grid.setScratchInBlock(m_multithreaded);
    if (m_allocator == nullptr || !m_objects.reserve(std::max<uint64_t>(m_settings.objectCapacity, 1)))
        return;
    if (!m_rows[kPairFilters].reserve(kRowGrowth))
        return;
    // Mode 1 with mask 1 runs the default filter on pairs where at least one object has flag bit
    // 0. Pairs that match no filter are accepted as well.
    m_rows[kPairFilters].append(CallbackEntry{&g_defaultBpPairFilter, 1, 0, 1});
    // Reached only when the table and the filter row have their storage; the grid must then match
    // the table's capacity.
    m_initialised = m_grid.grow(m_objects.capacity());
}

CCollisionBroadPhase::~CCollisionBroadPhase() {
    clear();
    if (m_engine != nullptr)
        m_engine->unregisterBroadPhase(this);
}

// The allocator is copied out first because the member is gone once the destructor has run.
// Without a block allocator the call does nothing.
void CCollisionBroadPhase::destroySelf() {
    IMemoryAllocator* allocator = m_blockAllocator;
    if (allocator == nullptr)
        return;
    this->~CCollisionBroadPhase();
    allocator->free(this);
}

// Fails for an object that already belongs to a broad phase, this one included. On success the
// table holds one reference, which removeObject or clear gives back.
bool CCollisionBroadPhase::addObject(CCollisionObject* object) {
    if (object == nullptr)
        return false;
    std::lock_guard<std::mutex> section(m_section);
    std::unique_lock<std::shared_mutex> grid(m_gridLock);
    object->lock();
    if (object->m_broadPhase != nullptr) {
        object->unlock();
        return false;
    }
    {
        SpinLockGuard guard(&m_spinLock);
        // A full table grows by the growth setting, and the grid with it. A table that grew while
        // its grid could not is still short of grid room: the grid is asked again.
        if (m_objects.full() || m_grid.capacity() <= m_objects.size()) {
            const uint64_t capacity = m_objects.full()
                                          ? m_objects.capacity() + std::max<uint64_t>(m_settings.objectGrowth, 1)
                                          : m_objects.capacity();
            // Tried in order: the limit, the table, the grid. A failure leaves the object without
            // an owner or index, and the caller can try again later.
            if (capacity > CCollisionBpGrid::kMaxObjects || !m_objects.reserve(capacity) || !m_grid.grow(capacity)) {
                object->unlock();
                return false;
            }
        }
        object->m_broadPhase = this;
        // The index is the object's slot both in the table and in the grid's boxes and bits, so it
        // is set in the same locked step as the append.
        object->m_broadPhaseIndex = int64_t(m_objects.size());
        m_objects.append(object);
        m_grid.pushMoved(object);
    }
    object->addRef();
    object->m_updatePending.store(1, std::memory_order_release);
    object->unlock();
    m_changed = true;
    return true;
}

// The last object moves into the freed slot, which keeps the table dense. Removing index 2 of 5
// puts object 4 at index 2, along with its boxes and bits. An object owned by another broad phase,
// or by none, is left alone.
void CCollisionBroadPhase::removeObject(CCollisionObject* object) {
    if (object == nullptr)
        return;
    std::lock_guard<std::mutex> section(m_section);
    std::unique_lock<std::shared_mutex> grid(m_gridLock);
    object->lock();
    const bool owned = object->m_broadPhase == this;
    // The index stays valid after the object's lock is dropped, because changing it takes
    // m_section, which is held here.
    const int64_t index = object->m_broadPhaseIndex;
    object->unlock();
    if (!owned)
        return;
    // The removed object's box tells the next update whether the grid bounds still hold.
    m_grid.retireObject(uint64_t(index));
    object->lock();
    const int64_t lastIndex = int64_t(m_objects.size()) - 1;
    CCollisionObject* last = m_objects.back();
    // The last object's index changes under its own lock, which a mover holds when it reads it.
    if (last != object)
        last->lock();
    {
        SpinLockGuard guard(&m_spinLock);
        m_grid.swapObjectBoxes(index, lastIndex);
        m_grid.swapObjectBits(index, lastIndex);
        m_objects[uint64_t(index)] = last;
        // When the removed object is itself the last, this writes its old index back; the lines
        // below then set -1.
        last->m_broadPhaseIndex = index;
        m_objects.pop_back();
    }
    if (last != object)
        last->unlock();
    object->m_broadPhase = nullptr;
    object->m_broadPhaseIndex = -1;
    object->unlock();
    m_changed = true;
    // Word 0 is the membership word the group table keeps, one bit per slot. The table's own
    // reference is still held here, so the releases made by the groups cannot be the last one.
    const uint32_t membership = object->getChannelWords()[0];
    for (uint32_t bit = 0; bit < CCollisionBpGroupTable::kGroupCount; ++bit)
        if ((membership >> bit) & 1u)
            m_groups.unregisterObjectFromGroup(bit, object);
    object->release();
}

bool CCollisionBroadPhase::contains(CCollisionObject* object) const {
    std::lock_guard<std::mutex> section(m_section);
    return object != nullptr && m_objects.find(object) >= 0;
}

// Also removes the groups, so they have to be added again afterwards. Groups go first, while the
// table still holds its references to the objects.
void CCollisionBroadPhase::clear() {
    std::lock_guard<std::mutex> section(m_section);
    std::unique_lock<std::shared_mutex> grid(m_gridLock);
    m_groups.removeAllGroups();
    // The objects are let go outside the array lock; the table's storage comes back afterwards,
    // so clearing never needs new storage.
    CEngineVector<CCollisionObject*> objects;
    {
        SpinLockGuard guard(&m_spinLock);
        // From here the table is empty, so a late markMoved fails its range check and adds nothing
        // to the grid just told to forget everything.
        objects.swap(m_objects);
        m_grid.forgetAll();
    }
    for (CCollisionObject* object : objects) {
        object->lock();
        object->m_broadPhase = nullptr;
        object->m_broadPhaseIndex = -1;
        object->unlock();
        object->release();
    }
    objects.clear();
    {
        SpinLockGuard guard(&m_spinLock);
        m_objects.swap(objects);
    }
    m_changed = true;
    m_pairList.clear();
    m_manifoldList.clear();
}

// Takes only m_spinLock, so a moving object does not wait for a whole grid update. The index may
// be out of date by now: -1 or one past the end is ignored.
void CCollisionBroadPhase::markMoved(int64_t index) {
    SpinLockGuard guard(&m_spinLock);
    if (index >= 0 && uint64_t(index) < m_objects.size())
        m_grid.appendMoved(m_objects[uint64_t(index)]);
}

void CCollisionBroadPhase::setUpdatePendingAll(bool flag) {
    std::lock_guard<std::mutex> section(m_section);
    // Clearing the flags also empties the moved list, so the two do not disagree about what is
    // waiting; setting them leaves the list as it is.
    if (!flag) {
        SpinLockGuard guard(&m_spinLock);
        m_grid.drainMoved();
    }
    for (CCollisionObject* object : m_objects)
        object->setUpdatePending(flag);
}

bool CCollisionBroadPhase::addBody(CCollisionBody* body) { return body != nullptr && body->attach(this); }

// True means only that a body was given, not that it was attached here.
bool CCollisionBroadPhase::removeBody(CCollisionBody* body) {
    if (body == nullptr)
        return false;
    body->detach(this);
    return true;
}

// Each row holds one entry per id, and a second call with the same id replaces the first. Ids stop
// at 15 because they select one of an object's 16 flag bits: id 3 gives mask 8. A null functor
// keeps the entry but switches it off, as entryMatches skips it.
bool CCollisionBroadPhase::setCallback(uint16_t id, uint32_t row, uint32_t mode, gp::LazyFunctionoid<uint64_t>* functor) {
    if (id >= 16 || row > 1)
        return false;
    SpinLockGuard guard(&m_updateLock);
    for (CallbackEntry& entry : m_rows[row]) {
        if (entry.id == id) {
            entry = CallbackEntry{functor, mode, id, uint64_t(1) << id};
            return true;
        }
    }
    CEngineVector<CallbackEntry>& entries = m_rows[row];
    if (entries.full() && !entries.reserve(entries.capacity() + kRowGrowth))
        return false;
    entries.append(CallbackEntry{functor, mode, id, uint64_t(1) << id});
    return true;
}

// Mode 0 needs the bit on both objects, mode 1 on at least one, mode 2 on exactly one. With mask 8
// and flags 0x8 and 0x0, mode 0 fails while modes 1 and 2 match.
bool CCollisionBroadPhase::entryMatches(const CallbackEntry& entry, uint16_t bitsA, uint16_t bitsB) {
    if (entry.functor == nullptr)
        return false;
    const bool inA = (bitsA & entry.mask) != 0;
    const bool inB = (bitsB & entry.mask) != 0;
    switch (entry.mode) {
    case 0:
        return inA && inB;
    case 1:
        return inA || inB;
    case 2:
        return inA != inB;
    default:
        return false;
    }
}

// A filter calls this during update to choose the test. The first choice is taken, overlap can
// still rise to contact, and contact does not fall back to overlap; state 3 replaces whatever was
// set. An ignored request also returns true.
bool CCollisionBroadPhase::setPairState(const CCollisionBpPair& pair, int64_t state) {
    if (m_currentState == kStateUndecided || state == 3 || (m_currentState == kStateOverlap && state == kStateContact)) {
        m_currentPair = pair;
        m_currentState = state;
    }
    return true;
}

// Turns the current pair and state into a record for the pair list. A state other than overlap or
// contact, or a null object, queues nothing and returns false, which update reports in its result.
bool CCollisionBroadPhase::queuePair() {
    CollisionCommandFunction function;
    if (m_currentState == kStateOverlap)
        function = &runBpOverlapTest;
    else if (m_currentState == kStateContact)
        function = &runBpContactTest;
    else
        return false;
    // The record carries the current pair, which a filter's setPairState may have replaced.
    CCollisionObject* a = m_currentPair.a;
    CCollisionObject* b = m_currentPair.b;
    if (a == nullptr || b == nullptr)
        return false;
    S_CE_BNP_INPUT record{};
    record.a = a;
    record.b = b;
    record.word = m_currentPair.word;
    record.state = m_currentState;
    S_COLLISION_COMMAND command;
    command.payload = &record;
    command.function = function;
    command.growthRequest = m_settings.listCapacity;
    command.growthStep = m_settings.listGrowth;
    command.kindA = uint8_t(a->getKind());
    command.kindB = uint8_t(b->getKind());
    return m_pairList.push(command, 1.0f);
}

// Rewinds after each way of running, so that takeNext starts again at the first record.
void CCollisionBroadPhase::runList(CCollisionCommandList& list, bool parallel, IStandardTaskQueue* queue) {
    if (!parallel)
        list.runSerial();
    else if (queue == nullptr)
        list.runParallel();
    else if (!list.runTasks(queue))
        list.runSerial(); // the chunk tasks could not be had: nothing ran yet
    list.rewind();
}

// Runs the grid update, the filtering and the tests of both lists. False means that the grid
// update failed or at least one pair could not be queued; the records that were queued are still
// run.
bool CCollisionBroadPhase::update(bool parallelPairs, bool parallelManifolds, bool parallelGrid, bool clearLists,
                                  IStandardTaskQueue* queue) {
    // The object's own setting overrides the caller's wishes for parallel work.
    if (!m_multithreaded)
        parallelPairs = parallelManifolds = parallelGrid = false;
    SpinLockGuard updateGuard(&m_updateLock);
    bool queued = true;
    bool ok;
    {
        std::lock_guard<std::mutex> section(m_section);
        std::unique_lock<std::shared_mutex> grid(m_gridLock);
        m_grid.setParallel(parallelGrid);
        ok = m_grid.update(queue, movedSnapshot());
        m_changed = false;
        // Without clearLists the records of earlier updates stay in the lists beside the new ones.
        if (clearLists) {
            m_pairList.resetCount();
            m_manifoldList.resetCount();
        }
        {
            SpinLockGuard guard(&m_spinLock);
            m_grid.resetMoved(ok);
        }

        for (uint32_t cell = 0; cell < CCollisionBpGrid::kCellCount; ++cell) {
            for (uint32_t key : m_grid.pairList(cell)) {
                // A is the object of the key's low half (the higher index), B that of its high half.
                const uint64_t low = key & 0xFFFFu, high = key >> 16;
                if (low >= m_objects.size() || high >= m_objects.size())
                    continue;
                CCollisionObject* a = m_objects[low];
                CCollisionObject* b = m_objects[high];
                m_currentPair = CCollisionBpPair{a, b, m_currentPair.word};
                // Reset for each pair, so a choice made by setPairState for the previous pair does
                // not carry over.
                m_currentState = kStateUndecided;
                if (a->ignores(*b))
                    continue;
                const uint16_t bitsA = a->getFlagBits();
                const uint16_t bitsB = b->getFlagBits();
                bool accept = true;
                CCollisionBpPair argument{a, b, 0};
                // The loop goes on after a refusal, since a later filter may still choose a state
                // through setPairState.
                for (const CallbackEntry& entry : m_rows[kPairFilters]) {
                    if (!entryMatches(entry, bitsA, bitsB))
                        continue;
                    const gp::ArgumentSlot slot = entry.functor->argumentSlot(0);
                    // The argument is written only when the functor offers a slot that can hold a
                    // pointer; it is invoked either way.
                    if (slot.address != nullptr && slot.size >= sizeof(void*)) {
                        CCollisionBpPair* pointer = &argument;
                        *static_cast<CCollisionBpPair**>(slot.address) = pointer;
                    }
                    if (entry.functor->invoke() == 0)
                        accept = false;
                }
                // An accepted pair without a chosen state gets the contact test. A refused pair is
                // dropped only if no filter chose a state; a chosen state queues it despite the
                // refusal.
                if (accept) {
                    if (m_currentState == kStateUndecided)
                        m_currentState = kStateContact;
                } else if (m_currentState == kStateUndecided) {
                    continue;
                }
                if (!queuePair())
                    queued = false;
            }
        }
    }
    // Both lists run after m_section and m_gridLock are released, so the narrow-phase tests do not
    // hold up queries or table changes.
    runList(m_manifoldList, parallelManifolds, queue);
    runList(m_pairList, parallelPairs, queue);
    return ok && queued;
}

// Meant to follow update. Handlers and callbacks are called with m_updateLock held, which update,
// setCallback and this method itself also take.
bool CCollisionBroadPhase::dispatchPairs() {
    SpinLockGuard updateGuard(&m_updateLock);
    // Records pushed since the last run have not been tested: test them here rather than wait for
    // a run that will not come.
    for (CCollisionCommandList* list : {&m_pairList, &m_manifoldList})
        if (list->executed() < list->count())
            list->runSerial();
    // One pass spans both lists: a pair found in both is counted once per pair record, and a
    // contact ends only if neither list has a hit for it.
    m_groups.beginPairPass();
    for (CCollisionCommandList* list : {&m_pairList, &m_manifoldList}) {
        list->rewind();
        while (void* raw = list->takeNext()) {
            auto* record = static_cast<S_CE_BNP_INPUT*>(raw);
            // A pair whose boxes met but whose shapes did not touch is skipped here, so its group
            // record stays untouched and the contact ends with this pass.
            if (!recordHit(*list, raw))
                continue;
            // A consumed pair does not reach the contact callbacks.
            if (m_groups.activeCount() > 0 && m_groups.dispatchPair(record->a, record->b, &record->output))
                continue;
            const uint16_t bitsA = record->a->getFlagBits();
            const uint16_t bitsB = record->b->getFlagBits();
            for (const CallbackEntry& entry : m_rows[kContactCallbacks]) {
                if (!entryMatches(entry, bitsA, bitsB))
                    continue;
                // A callback may take up to two arguments, the record and its output; a slot that
                // is missing or too small for a pointer is left unfilled.
                const gp::ArgumentSlot first = entry.functor->argumentSlot(0);
                if (first.address != nullptr && first.size >= sizeof(void*))
                    *static_cast<S_CE_BNP_INPUT**>(first.address) = record;
                const gp::ArgumentSlot second = entry.functor->argumentSlot(1);
                if (second.address != nullptr && second.size >= sizeof(void*))
                    *static_cast<S_CE_BNP_OUTPUT**>(second.address) = &record->output;
                entry.functor->invoke();
            }
        }
    }
    m_groups.endPairPass();
    return true;
}

// The two record types are read through different casts, so the list a record came from decides
// how its hit is found.
bool CCollisionBroadPhase::recordHit(const CCollisionCommandList& list, const void* record) const {
    if (&list == &m_manifoldList)
        return static_cast<const S_CE_MANIFOLD_INPUT*>(record)->output.hit != 0;
    return static_cast<const S_CE_BNP_INPUT*>(record)->output.hit != 0;
}

// Any other list number gives null, which the public methods below turn into false or null.
CCollisionCommandList* CCollisionBroadPhase::listAt(uint32_t list) {
    return list == kPairRecords ? &m_pairList : list == kManifoldRecords ? &m_manifoldList : nullptr;
}

const CCollisionCommandList* CCollisionBroadPhase::listAt(uint32_t list) const {
    return list == kPairRecords ? &m_pairList : list == kManifoldRecords ? &m_manifoldList : nullptr;
}

bool CCollisionBroadPhase::pushRecord(uint32_t list, const S_COLLISION_COMMAND& request) {
    CCollisionCommandList* target = listAt(list);
    return target != nullptr && target->push(request, 1.0f);
}

// Queues a test for a given pair directly, past the grid, the ignore check and the pair filters.
// The test function is the caller's and must suit the record type of the chosen list.
bool CCollisionBroadPhase::queuePairTest(uint32_t list, CCollisionObject* a, CCollisionObject* b, uint64_t word,
                                         int64_t state, CollisionCommandFunction test) {
    CCollisionCommandList* target = listAt(list);
    if (target == nullptr || a == nullptr || b == nullptr)
        return false;
    // Large enough for either record kind; the list copies its own record size.
    S_CE_MANIFOLD_INPUT record{};
    record.a = a;
    record.b = b;
    record.word = word;
    record.state = state;
    S_COLLISION_COMMAND command;
    command.payload = &record;
    command.function = test;
    command.growthRequest = m_settings.listCapacity;
    command.growthStep = m_settings.listGrowth;
    command.kindA = uint8_t(a->getKind());
    command.kindB = uint8_t(b->getKind());
    return target->push(command, 1.0f);
}

bool CCollisionBroadPhase::runRecords(uint32_t list, IStandardTaskQueue* queue) {
    CCollisionCommandList* target = listAt(list);
    if (target == nullptr)
        return false;
    runList(*target, m_multithreaded, queue);
    return true;
}

bool CCollisionBroadPhase::resetRecords(uint32_t list) {
    CCollisionCommandList* target = listAt(list);
    if (target == nullptr)
        return false;
    target->resetCount();
    return true;
}

// An empty list counts as having run, as 0 >= 0 holds.
bool CCollisionBroadPhase::recordsRan(uint32_t list) const {
    const CCollisionCommandList* target = listAt(list);
    return target != nullptr && target->executed() >= target->count();
}

// Goes on from the list's current position and returns the next record the caller has to deal
// with: one without a hit, or a hit that no group consumed. Consumed records are passed over, and
// null marks the end of the list.
void* CCollisionBroadPhase::takeUnconsumedRecord(uint32_t list) {
    CCollisionCommandList* target = listAt(list);
    if (target == nullptr)
        return nullptr;
    while (void* raw = target->takeNext()) {
        if (!recordHit(*target, raw))
            return raw;
        auto* record = static_cast<S_CE_BNP_INPUT*>(raw);
        if (m_groups.activeCount() == 0 || !m_groups.dispatchPair(record->a, record->b, outputOf(raw)))
            return raw;
    }
    return nullptr;
}

// This is a full pass of its own over the manifold list alone, so a contact without a hit in that
// list counts as ended here. Contact callbacks are not called.
void CCollisionBroadPhase::dispatchManifoldsToGroups() {
    m_groups.beginPairPass();
    m_manifoldList.rewind();
    while (void* raw = m_manifoldList.takeNext()) {
        auto* record = static_cast<S_CE_MANIFOLD_INPUT*>(raw);
        if (record->output.hit != 0)
            m_groups.dispatchPair(record->a, record->b, &record->output);
    }
    m_groups.endPairPass();
}

void CCollisionBroadPhase::copyManifoldSummary(const S_CE_MANIFOLD_OUTPUT& output, S_CE_MANIFOLD_SUMMARY& out) {
    out.pointA = output.pointA;
    out.pointB = output.pointB;
    out.hit = output.hit;
}

uint64_t CCollisionBroadPhase::movedSnapshot() const {
    SpinLockGuard guard(&m_spinLock);
    return m_grid.movedCount();
}

// Brings the grid up to date without queuing pairs. The moved list is not reset here, so the next
// update still sees the same movers.
bool CCollisionBroadPhase::refreshGrid(bool parallel, IStandardTaskQueue* queue) {
    std::lock_guard<std::mutex> section(m_section);
    std::unique_lock<std::shared_mutex> grid(m_gridLock);
    m_grid.setParallel(m_multithreaded && parallel);
    const bool ok = m_grid.update(queue, movedSnapshot());
    m_changed = false;
    return ok;
}

// Builds a temporary grid over the same object table, updates it once and discards it; the broad
// phase's own grid is not touched. The result is that of the update, or false when storage could
// not be had.
bool CCollisionBroadPhase::oneShotGridPass(bool parallel, uint8_t cellOption) {
    if (m_allocator == nullptr)
        return false;
    S_ALLOC_TAG tag;
    tag.category = CCollisionEngine::kAllocCategory;
    void* block = m_allocator->allocateAligned(sizeof(CCollisionBpGrid), 128, tag);
    if (block == nullptr)
        return false;
    auto* grid = new (block) CCollisionBpGrid();
    bool ok = false;
    {
        std::lock_guard<std::mutex> section(m_section);
        grid->initialize(m_allocator, &m_objects, m_settings.primarySlabs, m_settings.secondarySlabs);
        grid->setBlockAllocator(m_settings.gridAllocator);
        grid->setReserve(m_settings.objectGrowth);
        grid->setParallel(m_multithreaded && parallel);
        grid->setScratchInBlock(m_multithreaded && parallel);
        grid->setCellOption(cellOption);
        if (grid->grow(std::max<uint64_t>(m_objects.capacity(), 1))) {
            ok = grid->update(nullptr);
            grid->resetMoved(true);
        }
    }
    // The grid was constructed in a raw block, so its destructor is called by hand before the
    // block is freed.
    grid->~CCollisionBpGrid();
    m_allocator->free(block);
    return ok;
}

// Room for both candidate sets at the current object count. If objects are added before the query,
// the buffer may be too small, and the query then uses sets of its own.
uint64_t CCollisionBroadPhase::queryScratchSize() const { return CCollisionBpGrid::queryBitBytes(getObjectCount()); }

// Returns the height of the first hit below top, or FLT_MAX when there is none or top is not above
// bottom. With top 50 and bottom -10 the ray covers 60 units.
float CCollisionBroadPhase::castRayDown(float x, float z, uint64_t groupMask, float bottom, float top,
                                        void* bitSetMemory, uint64_t bitSetBytes) {
    if (!(top - bottom > 0.0f))
        return FLT_MAX;
    S_BP_SWEEP_QUERY query;
    query.origin = CollVector(x, top, z, 1.0f);
    query.direction = CollVector(0.0f, -1.0f, 0.0f, 0.0f);
    query.mask = groupMask;
    // In mode 0 the mask excludes: objects whose group bits meet groupMask are passed over, and a
    // mask of 0 excludes nothing.
    query.maskMode = 0;
    query.maximumDistance = top - bottom;
    query.bitSetMemory = bitSetMemory;
    query.bitSetBytes = bitSetBytes;
    std::shared_lock<std::shared_mutex> grid(m_gridLock);
    return m_grid.querySweep(query) != nullptr ? query.hitPoint.y() : FLT_MAX;
}

// The point and normal are written only on a hit. maximumDistance is in world units whatever the
// length of the ray's direction, because the sweep normalizes it.
CCollisionObject* CCollisionBroadPhase::castRay(CollVector& point, CollVector& normal, const S_COLL_RAY& ray,
                                                float maximumDistance) {
    S_BP_SWEEP_QUERY query;
    query.origin = ray.origin;
    query.direction = ray.direction;
    query.maximumDistance = maximumDistance;
    query.maskMode = 1;
    std::shared_lock<std::shared_mutex> grid(m_gridLock);
    CCollisionObject* hit = m_grid.querySweep(query);
    if (hit != nullptr) {
        point = query.hitPoint;
        normal = query.hitNormal;
    }
    return hit;
}

// The shared lock lets queries run side by side while keeping grid updates and table changes out
// until they finish. The hit details are left in the query itself.
CCollisionObject* CCollisionBroadPhase::sweep(S_BP_SWEEP_QUERY& query) {
    std::shared_lock<std::shared_mutex> grid(m_gridLock);
    return m_grid.querySweep(query);
}

uint64_t CCollisionBroadPhase::queryOverlaps(S_BP_OVERLAP_QUERY& query) {
    std::shared_lock<std::shared_mutex> grid(m_gridLock);
    return m_grid.queryOverlaps(query);
}

void CCollisionBroadPhase::sweepBody(float& time, CCollisionBody& body, bool flag) {
    time = 1.0f;
    // Index by index: the body's own object never leaves the table during its step, and other
    // objects are read by slot so a concurrent add only lengthens the walk.
    for (uint64_t i = 0; i < getObjectCount(); ++i) {
        CCollisionObject* object = getObject(i);
        if (object == nullptr)
            continue;
        const float t = body.sweepAgainst(*object, flag);
        if (!(t >= time))
            time = t;
    }
}

// No lock is held while the body works on an object; each step reads the count and the slot
// afresh.
void CCollisionBroadPhase::collectBodyContacts(CCollisionBody& body, bool flag) {
    for (uint64_t i = 0; i < getObjectCount(); ++i) {
        CCollisionObject* object = getObject(i);
        if (object != nullptr)
            body.collectContactsFrom(*object, flag);
    }
}

int32_t CCollisionBroadPhase::addGroup(const S_COLLISION_GROUP& group, ICollisionGroupHandler* handler) {
    return m_groups.addGroup(group, handler);
}
bool CCollisionBroadPhase::removeGroup(uint32_t slot) { return m_groups.removeGroup(slot); }
bool CCollisionBroadPhase::isGroupActive(uint32_t slot) { return slot < 32 && m_groups.isGroupActive(slot); }
bool CCollisionBroadPhase::registerInGroups(CCollisionObject* object) { return m_groups.registerObject(object); }
bool CCollisionBroadPhase::unregisterFromGroups(CCollisionObject* object) { return m_groups.unregisterObject(object); }
bool CCollisionBroadPhase::unregisterFromGroup(uint32_t slot, CCollisionObject* object) {
    return m_groups.unregisterObjectFromGroup(slot, object);
}

// The group's type decides how the object joins. The caller's side counts only for type 0;
// exclusive and same-side groups put every member on side A. The group table takes its own lock in
// these calls.
bool CCollisionBroadPhase::joinUnlocked(uint32_t slot, CCollisionObject* object, uint32_t side, uint32_t type) {
    switch (type) {
    case S_COLLISION_GROUP::kTypeExclusive:
        return m_groups.registerObjectInGroup(slot, object, CCollisionBpGroupTable::kSideA, false, true);
    case 0:
        return m_groups.registerObjectInGroup(slot, object, side, false, false);
    case S_COLLISION_GROUP::kTypeSameSide:
        return m_groups.registerObjectInGroup(slot, object, CCollisionBpGroupTable::kSideA, true, false);
    default:
        return false;
    }
}

bool CCollisionBroadPhase::joinGroup(uint32_t slot, CCollisionObject* object, uint32_t side) {
    if (object == nullptr || !m_groups.isGroupActive(slot))
        return false;
    return joinUnlocked(slot, object, side, m_groups.groupType(slot));
}

// Adds the bit to the group's side mask, which later registerInGroups calls match against, then
// joins the objects already in the table. False can mean that the bit was refused or that some
// objects could not join; in the second case the bit and the joins already made remain.
bool CCollisionBroadPhase::bindGroupBit(uint32_t slot, uint32_t bit, uint32_t side) {
    if (!m_groups.isGroupActive(slot))
        return false;
    const uint32_t type = m_groups.groupType(slot);
    if (type > S_COLLISION_GROUP::kTypeExclusive)
        return false;
    const uint32_t bitSide = type == 0 ? side : uint32_t(CCollisionBpGroupTable::kSideA);
    if (!m_groups.addSideBit(slot, bit, bitSide))
        return false;
    std::lock_guard<std::mutex> section(m_section);
    bool all = true;
    for (CCollisionObject* object : m_objects) {
        // Only the lowest group bit counts here: an object with bits 0b1010 joins when bit 1 is
        // bound, not bit 3. An object with no low bits yields 64, which equals no bit that
        // addSideBit accepts.
        if (lowestBpGroupBit(*object) != bit)
            continue;
        if (!joinUnlocked(slot, object, side, type)) {
            all = false;
            if (type == S_COLLISION_GROUP::kTypeSameSide)
                break;
        }
    }
    return all;
}

// Objects leave by the same lowest-bit rule that bindGroupBit uses. The result of each removal is
// ignored, since an object with that bit need not be a member.
bool CCollisionBroadPhase::unbindGroupBit(uint32_t slot, uint32_t bit) {
    if (!m_groups.removeSideBit(slot, bit))
        return false;
    std::lock_guard<std::mutex> section(m_section);
    for (CCollisionObject* object : m_objects)
        if (lowestBpGroupBit(*object) == bit)
            m_groups.unregisterObjectFromGroup(slot, object);
    return true;
}

uint64_t CCollisionBroadPhase::getObjectCount() const {
    SpinLockGuard guard(&m_spinLock);
    return m_objects.size();
}

// An index past the end gives null, so a walk by index can run while the table shrinks. No
// reference is taken for the caller.
CCollisionObject* CCollisionBroadPhase::getObject(uint64_t index) const {
    SpinLockGuard guard(&m_spinLock);
    return index < m_objects.size() ? m_objects[index] : nullptr;
}

// True after an object was added or removed or the table was cleared, until the next update or
// refreshGrid. Movement alone does not set it.
bool CCollisionBroadPhase::isChanged() const {
    std::lock_guard<std::mutex> section(m_section);
    return m_changed;
}

} // namespace vxgl
