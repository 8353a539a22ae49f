// The path engine: creation in one block, the request queue, the time-budgeted update, link
// states, the restriction circle, corridor costs and segment clipping.
#include "vxgl/path/PathEngine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/path/PathEngineHandle.h"
#include "vxgl/path/PathTracker.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace vxgl {

using namespace pathgeom;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Both allocations that create makes directly, the file data and the engine's block, carry this
// tag.
constexpr S_ALLOC_TAG kPathTag{CPathEngine::kAllocCategory, 0, nullptr};

// Rounds up to the next multiple of 8 by adding 7 and dropping the low three bits: 13 gives 16,
// and 16 stays 16.
uint64_t alignUp8(uint64_t n) {
    return (n + 7) & ~uint64_t(7);
}

// Sizes what initialise carves first: 16 bytes of obstacle entry per cell, 4 of state per link,
// and two arrays of 12-byte search nodes with links + 2 nodes. With 10 cells and 20 links that is
// 160 + 80 + 528 = 768. Padding between the pieces is not counted here and comes out of the
// fragments' share.
uint64_t fixedBytes(int32_t cells, int32_t links) {
    return 16 * uint64_t(cells) + 4 * uint64_t(links) + 2 * 12 * (uint64_t(links) + 2);
}

// The link partner lists (starts, then at most two entries per distance entry) and the two
// processors' search scratch, the scratch starting 8-byte aligned for their heaps.
uint64_t searchScratchAt(int32_t links, int32_t entries) {
    // The starts take links + 1 ints, so the last one can hold the end of the last list. With 4
    // links and no entries, 20 bytes of starts round up to 24.
    return ((uint64_t(links) + 1) * sizeof(int32_t) + 2 * uint64_t(entries) * sizeof(S_LINK_PARTNER) + 7) / 8 * 8;
}
uint64_t searchBlockBytes(int32_t links, int32_t entries) {
    // buildSearchBlock borrows the first 3 * (links + 2) of these scratch ints for its counters,
    // so the room for the two processors together must not drop below that.
    return searchScratchAt(links, entries) +
           2 * uint64_t(CDijkstraProcessor::kScratchPerNode) * (uint64_t(links) + 2) * sizeof(int32_t);
}

// The move lists' starts (two lists per link, then the end), corridors and least clearances,
// aligned for the moves that follow.
uint64_t moveListsAt(int32_t links) {
    // List 2 * l + side belongs to link l, so 3 links have 6 lists: 7 starts, 6 corridors and 6
    // clearances, 76 bytes before rounding.
    const uint64_t lists = 2 * uint64_t(links);
    const uint64_t startBytes = (lists + 1) * sizeof(int32_t) + lists * (sizeof(int32_t) + sizeof(float));
    return (startBytes + alignof(S_LINK_MOVE) - 1) / alignof(S_LINK_MOVE) * alignof(S_LINK_MOVE);
}
// Where the move tables of a given number of moves lie in their piece of the block: the moves,
// their clearances and sides, then the same lists as runs (the runs' starts, the runs, at most one
// a move, and the moves' distances and sides in run order).
struct S_MOVE_LAYOUT {
    // Byte offsets from the start of the piece, not of the block. The end is the first byte past
    // the last table, and so the size needed.
    uint64_t movesAt, clearancesAt, sidesAt, runStartAt, runsAt, runDistancesAt, runSidesAt, end;
};
// Used both to reserve the piece, from an upper bound of moves, and to fill it, from the exact
// count. The offsets grow with the number of moves, so the exact tables fit in what the bound
// reserved.
S_MOVE_LAYOUT moveLayout(int32_t links, uint64_t moves) {
    const auto align = [](uint64_t at, uint64_t to) { return (at + to - 1) / to * to; };
    S_MOVE_LAYOUT l{};
    l.movesAt = moveListsAt(links);
    l.clearancesAt = l.movesAt + moves * sizeof(S_LINK_MOVE);
    l.sidesAt = l.clearancesAt + moves * sizeof(float);
    // The sides are single bytes, so the ints behind them need aligning again: 5 sides from offset
    // 100 end at 105, and the runs' starts go to 108.
    l.runStartAt = align(l.sidesAt + moves * sizeof(uint8_t), alignof(int32_t));
    l.runsAt = align(l.runStartAt + (2 * uint64_t(links) + 1) * sizeof(int32_t), alignof(S_MOVE_RUN));
    l.runDistancesAt = l.runsAt + moves * sizeof(S_MOVE_RUN);
    l.runSidesAt = l.runDistancesAt + moves * sizeof(float);
    l.end = l.runSidesAt + moves * sizeof(uint8_t);
    return l;
}
// Room for the moves of every list with the clearance and side of each: at most one per link
// reference of the corridor on each side of each link.
uint64_t moveListBytes(const CPathMesh& mesh) {
    // An upper bound: references to the link itself, to links without a distance entry, or at
    // distance FLT_MAX are counted here but make no move later. A cell without a corridor adds
    // nothing, and a negative reference count adds 0.
    uint64_t moves = 0;
    for (int32_t l = 0; l < mesh.linkCount(); ++l)
        for (const int32_t cell : {mesh.link(l).cell0, mesh.link(l).cell1}) {
            const int32_t k = mesh.cellCorridor(cell);
            if (k >= 0)
                moves += uint64_t(std::max<int32_t>(mesh.corridor(k).linkRefCount, 0));
        }
    return (moveLayout(mesh.linkCount(), moves).end + 7) / 8 * 8;
}

// Paths, their nodes (one per corridor and per cell), obstacles and two list entries per
// obstacle and cell.
uint64_t defaultWorkBytes(int64_t paths, int64_t obstacles, int64_t cells, int64_t corridors) {
    using F = CFragmentAllocator;
    // The fragments are counted per size, since a chunk holds fragments of one size. The list
    // entries are counted as two separate sets of cells * obstacles.
    const int64_t n = F::chunksFor(paths + 1, 32) + F::chunksFor((paths + 1) * (corridors + cells), 32) +
                      F::chunksFor(obstacles, 128) + 2 * F::chunksFor(cells * obstacles, 16);
    // The caller raises negative maxima to 0, so there is at least one path fragment and n is at
    // least 1; the unsigned subtraction cannot wrap. For n = 40 this gives 10240 + 4 + 32 = 10276
    // bytes.
    return 256 * uint64_t(n) + uint64_t((n + 31) / 32 - 1) * 4 + 32;
}

// A short read counts as a failure, so a stream that ends early is caught here instead of leaving
// a buffer partly filled.
bool readExactly(IInputStream* stream, void* buffer, uint64_t count) {
    return stream->read(buffer, 0, count) == count;
}

} // namespace

// The engine and its handle are both constructed in the first kHeaderBytes of the block, and
// initialise starts carving right behind them. If the classes outgrew that room, the first table
// would overwrite them.
static_assert(sizeof(CPathEngine) + sizeof(CPathEngineHandle) <= CPathEngine::kHeaderBytes);

// ---------------------------------------------------------------------------------------------
// Request queue

void CPathTaskQueue::clear() {
    *this = CPathTaskQueue();
}

// Priority 3 goes to the head of its list and the others to the tail of theirs. Two tasks A then B
// run as B, A at priority 3 and as A, B at priority 1. Values above 3 count as 3. The stored
// priority also tells remove which list holds the task.
void CPathTaskQueue::enqueue(S_PATH_FIND_TASK* task, uint8_t priority) {
    priority = std::min<uint8_t>(priority, 3);
    task->priority = priority;
    task->previous = task->next = nullptr;
    if (priority == 3) {
        task->next = m_heads[3];
        if (m_heads[3] != nullptr)
            m_heads[3]->previous = task;
        else
            m_tails[3] = task;
        m_heads[3] = task;
    } else {
        task->previous = m_tails[priority];
        if (m_tails[priority] != nullptr)
            m_tails[priority]->next = task;
        else
            m_heads[priority] = task;
        m_tails[priority] = task;
    }
    ++m_count;
}

// Looks from priority 3 down to 0 and leaves the task linked; the caller removes it when it is
// done. A search already under way is not displaced by a newer urgent one, since update resumes
// the current task before it asks here. Null means the queue is empty.
S_PATH_FIND_TASK* CPathTaskQueue::nextTask() const {
    for (int32_t p = 3; p >= 0; --p)
        if (m_heads[p] != nullptr)
            return m_heads[p];
    return nullptr;
}

// An unchanged priority keeps the task's place in its list. The removal comes first because remove
// finds the list by the old priority, which enqueue overwrites.
void CPathTaskQueue::setPriority(S_PATH_FIND_TASK* task, uint8_t priority) {
    if (task->priority == priority)
        return;
    remove(task);
    enqueue(task, priority);
}

// Walks the lists one after another and returns the first match, so a caller that wants all of a
// holder's tasks has to remove each one and ask again, as cancelRequests does.
S_PATH_FIND_TASK* CPathTaskQueue::findByHolder(const CPathTracker* holder) const {
    for (S_PATH_FIND_TASK* head : m_heads)
        for (S_PATH_FIND_TASK* task = head; task != nullptr; task = task->next)
            if (task->holder == holder)
                return task;
    return nullptr;
}

// The task must be linked in the list its priority names: with no neighbours it is taken for the
// head or tail, and that list's ends are rewritten. The task's memory stays with the caller, who
// frees it.
void CPathTaskQueue::remove(S_PATH_FIND_TASK* task) {
    const uint8_t p = task->priority;
    if (task->previous != nullptr)
        task->previous->next = task->next;
    else
        m_heads[p] = task->next;
    if (task->next != nullptr)
        task->next->previous = task->previous;
    else
        m_tails[p] = task->previous;
    task->previous = task->next = nullptr;
    // Callers free the task after this, so update must not find it as the one to resume.
    if (m_current == task)
        m_current = nullptr;
    --m_count;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

CPathEngineHandle* CPathEngine::create(IInputStream* stream, const S_PATH_ENGINE_PARAM* param,
                                       IMemoryAllocator* allocator) {
    // Without an allocator from the caller the system's is used; with no system either, creation
    // fails just below.
    if (allocator == nullptr) {
        CDX11System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (stream == nullptr || allocator == nullptr)
        return nullptr;
    // A null parameter block means the structure's default values.
    const S_PATH_ENGINE_PARAM p = param != nullptr ? *param : S_PATH_ENGINE_PARAM{};

    // 1. The path data, read whole into its own block.
    S_PATH_DATA_HEADER header;
    if (!readExactly(stream, &header, sizeof header))
        return refused("file shorter than its header");
    // The total counts the header too. The check keeps total - sizeof header below from wrapping
    // to a huge read.
    if (header.totalSize < sizeof header)
        return refused("its header's size is smaller than the header");
    const uint64_t total = header.totalSize;
    auto* data = static_cast<uint8_t*>(allocator->allocate(total, kPathTag));
    if (data == nullptr)
        return refused("no memory for the size its header gives");
    // The header has already been taken from the stream, so it is copied in front of the rest:
    // bind expects the whole file in one piece.
    std::memcpy(data, &header, sizeof header);
    CPathMesh mesh;
    if (!readExactly(stream, data + sizeof header, total - sizeof header)) {
        allocator->free(data);
        return refused("the file ends before the size its header gives");
    }
    // Once this succeeds the mesh holds descriptors of its own, so the later failure exits unbind
    // it before they free the data it refers to.
    if (!mesh.bind(data, total, allocator)) {
        allocator->free(data);
        return refused("a count, offset or index of its tables lies outside the data");
    }

    // 2. The work area and the block.
    const int32_t cells = header.cells;
    const int32_t links = header.links;
    const uint64_t fixed = fixedBytes(cells, links);
    uint64_t work = 0;
    // A positive memory size is a grant for the file data, the header, the fixed tables and the
    // work area together. With a file of 600000 bytes and fixed tables of 100000, a grant of
    // 1000000 leaves 300000 less kHeaderBytes for work.
    if (p.memorySize >= 1) {
        const uint64_t grant = uint64_t(p.memorySize);
        // Equality is refused too, so the work area has at least one byte and the unsigned
        // subtraction below cannot wrap.
        if (grant <= total + fixed + kHeaderBytes) {
            mesh.unbind();
            allocator->free(data);
            return nullptr;
        }
        work = grant - total - fixed - kHeaderBytes;
    } else {
        work = defaultWorkBytes(std::max(p.maxPaths, 0), std::max(p.maxObstacles, 0), cells, header.corridors);
    }
    // The search tables built from the mesh sit in the same block, after the work area's share a
    // caller grants for paths and obstacles (which sizes its grant from the file alone).
    if (header.linkDistances < 0 || header.linkDistances > INT32_MAX / 2) {
        mesh.unbind();
        allocator->free(data);
        return nullptr;
    }
    // The search and move tables come on top of the grant, so the block together with the file
    // data can exceed the memory size the caller gave.
    const uint64_t blockSize =
        kHeaderBytes + fixed + work + searchBlockBytes(links, header.linkDistances) + moveListBytes(mesh);
    // A block that is not smaller than the largest free piece is not asked for at all; it leaves
    // through the same exit as a failed allocation.
    uint8_t* block = nullptr;
    if (blockSize < allocator->getLargestFreeSize())
        block = static_cast<uint8_t*>(allocator->allocate(blockSize, kPathTag));
    if (block == nullptr) {
        mesh.unbind();
        allocator->free(data);
        return nullptr;
    }
    // The engine sits at the very start of the block, so its own address is the one to free. The
    // handle shares the block and is gone when the block is freed.
    auto* engine = new (block) CPathEngine();
    auto* handle = new (block + alignUp8(sizeof(CPathEngine))) CPathEngineHandle();
    // From here the engine answers for the data and the bound mesh. These members are set before
    // initialise because its failure exit runs the destructor, which needs all three.
    engine->m_allocator = allocator;
    engine->m_mesh = mesh;
    engine->m_data = data;
    if (!engine->initialise(block, blockSize)) {
        engine->~CPathEngine(); // frees the mesh's descriptors and the data
        allocator->free(block);
        return nullptr;
    }
    // Records the work share alone, without the search tables, and stops at UINT32_MAX where the
    // share is larger.
    engine->m_workSize = uint32_t(std::min<uint64_t>(work, UINT32_MAX));
    handle->m_engine = engine;
    // This reference goes with the returned handle. Each path adds one of its own in createPath
    // and gives it back in releasePath.
    engine->addRef();
    return handle;
}

// Carves the block in a fixed order and leaves the rest to the fragment allocator. The sizes come
// from the same formulas create used for the total, so a table added here needs its bytes added
// there.
bool CPathEngine::initialise(uint8_t* block, uint64_t blockSize) {
    // With this at 0, corridorCost compares a radius with the cells' clearance, not with the width
    // of the edges crossed.
    m_wideClearance = 0;
    const int32_t cells = m_mesh.cellCount();
    const int32_t links = m_mesh.linkCount();
    uint64_t at = kHeaderBytes;
    // Hands out the next piece and moves on to an 8-byte boundary. The rounding can step past the
    // end: in a block of 100, 19 bytes at 80 fit, yet the next offset is 104. That is why the
    // offset is compared with the block size again before anything is written to the pieces.
    auto carve = [&](uint64_t bytes) -> uint8_t* {
        if (bytes >= blockSize - at)
            return nullptr;
        uint8_t* piece = block + at;
        at = alignUp8(at + bytes);
        return piece;
    };
    auto* obstacles = carve(16 * uint64_t(cells));
    auto* states = carve(4 * uint64_t(links));
    auto* syncNodes = carve(12 * (uint64_t(links) + 2));
    auto* asyncNodes = carve(12 * (uint64_t(links) + 2));
    if (obstacles == nullptr || states == nullptr || syncNodes == nullptr || asyncNodes == nullptr ||
        at >= blockSize)
        return false;
    m_cellObstacles = reinterpret_cast<S_CELL_OBSTACLES*>(obstacles);
    std::memset(m_cellObstacles, 0, sizeof(S_CELL_OBSTACLES) * size_t(cells));
    // A zeroed state is an open two-way link, which is why the count of restricted links starts at
    // 0.
    m_linkStates = reinterpret_cast<S_LINK_STATE*>(states);
    std::memset(m_linkStates, 0, sizeof(S_LINK_STATE) * size_t(links));
    m_restrictedLinks = 0;
    // The search tables, ahead of the work area's fragments.
    const int32_t entries = m_mesh.header().linkDistances;
    // buildSearchBlock sums up to two partners per entry in a 32-bit int, so more entries than
    // half of INT32_MAX would overflow it.
    if (entries < 0 || entries > INT32_MAX / 2)
        return false;
    auto* search = carve(searchBlockBytes(links, entries));
    const uint64_t moveBytes = moveListBytes(m_mesh);
    auto* moves = carve(moveBytes);
    if (search == nullptr || moves == nullptr || at >= blockSize)
        return false;
    // The order matters: buildMoveLists reads the partner lists and uses the scratch that
    // buildSearchBlock sets up.
    if (!buildSearchBlock(search) || !buildMoveLists(moves, moveBytes))
        return false;
    // The scratch is split in two, the synchronous processor taking the first kScratchPerNode *
    // nodes ints and the asynchronous one the rest. They attach after both builds, which use the
    // same memory for their counters.
    const size_t nodes = size_t(links) + 2;
    int32_t* scratch = m_searchScratch;
    m_syncProcessor.attach(this, reinterpret_cast<S_PATH_SEARCH_NODE*>(syncNodes), links + 2, scratch);
    m_asyncProcessor.attach(this, reinterpret_cast<S_PATH_SEARCH_NODE*>(asyncNodes), links + 2,
                            scratch + CDijkstraProcessor::kScratchPerNode * nodes);
    // The fragments take all that is left, so this has to stay behind the last carve.
    if (!m_fragments.initialize(block + at, blockSize - at, CFragmentAllocator::kEnginePayload,
                                CFragmentAllocator::kEngineMostPerChunk))
        return false;
    m_queue.clear();
    return true;
}

// Turns the mesh's one-way distance entries into a list of partners for each link. Take three
// links with entries e0 and e1 both from 0 to 1, and e2 from 1 to 2. Link 0 gets {1, e0}, link 1
// gets {0, e0} and {2, e2}, link 2 gets {1, e2}; the repeat e1 is dropped.
bool CPathEngine::buildSearchBlock(uint8_t* block) {
    const int32_t links = m_mesh.linkCount();
    const int32_t entries = m_mesh.header().linkDistances;
    const size_t nodes = size_t(links) + 2;
    // Each distance entry gives at most one partner to each of its two links. A first pass counts
    // into an upper bound; the lists are then filled without repeats.
    auto* start = reinterpret_cast<int32_t*>(block);
    auto* partners = reinterpret_cast<S_LINK_PARTNER*>(start + (size_t(links) + 1));
    auto* scratch = reinterpret_cast<int32_t*>(block + searchScratchAt(links, entries));
    // Upper bounds per link, turned into starts; each list is filled at its start, then the lists
    // are closed up.
    auto* bound = scratch; // links + 1 counters
    auto* seen = scratch + nodes; // the lower link of the last pair taken for each link
    for (int32_t l = 0; l <= links; ++l)
        bound[l] = 0;
    // The entries lie grouped by link, so a link's group ends where the next link's begins; the
    // last group ends with the table.
    auto listEnd = [&](int32_t i) {
        return i + 1 < links ? m_mesh.link(i + 1).firstDistance : entries;
    };
    for (int32_t i = 0; i < links; ++i)
        for (int32_t e = m_mesh.link(i).firstDistance; e < listEnd(i); ++e) {
            ++bound[i];
            ++bound[m_mesh.linkDistance(e).other];
        }
    // Replaces each count by the sum of those before it. In the example above the counts 2, 3, 1
    // become the starts 0, 2, 5.
    int32_t total = 0;
    for (int32_t l = 0; l < links; ++l) {
        const int32_t count = bound[l];
        bound[l] = total;
        total += count;
    }
    auto* fill = seen + nodes; // next free place of each link's list
    for (int32_t l = 0; l < links; ++l) {
        fill[l] = bound[l];
        // No link has index -1, so the first pair met for a link is not mistaken for a repeat.
        seen[l] = -1;
    }
    // A pair (i, j), i < j, is found by scanning i's entries for the first whose other link is j;
    // the lower link's scan runs in ascending order, so the first entry of a pair wins.
    for (int32_t i = 0; i < links; ++i)
        for (int32_t e = m_mesh.link(i).firstDistance; e < listEnd(i); ++e) {
            const int32_t j = m_mesh.linkDistance(e).other;
            // A pair is taken from the lower link's entries only; an entry that names a lower
            // link, or the link itself, gives no partner.
            if (j <= i || seen[j] == i)
                continue;
            seen[j] = i;
            // Both links record the same entry, so a lookup from either side reads the same
            // distance and clearance.
            partners[fill[i]++] = {j, e};
            partners[fill[j]++] = {i, e};
        }
    // Closes the gaps left by dropped repeats: the starts 0, 2, 5 with 1, 2 and 1 partners become
    // 0, 1, 3, with 4 as the end. Copying within the one array works because the write position
    // cannot pass the read position.
    int32_t at = 0;
    for (int32_t l = 0; l < links; ++l) {
        start[l] = at;
        for (int32_t k = bound[l]; k < fill[l]; ++k)
            partners[at++] = partners[k];
    }
    start[links] = at;
    m_partnerStart = start;
    m_partners = partners;
    m_searchScratch = scratch;
    return true;
}

// A linear scan of one link's partners. Pairs are stored under both links, so the order of the
// arguments does not change the result; -1 means the two have no distance entry.
int32_t CPathEngine::pairEntry(int32_t link, int32_t other) const {
    int32_t count = 0;
    const S_LINK_PARTNER* partners = linkPartners(link, count);
    for (int32_t p = 0; p < count; ++p)
        if (partners[p].link == other)
            return partners[p].entry;
    return -1;
}

// Lists, for each link and each of its two cells, the moves through that cell's corridor to other
// links. List 2 * l is for cell0 and 2 * l + 1 for cell1, so link 5 through its cell1 is list 11.
// One walk counts the moves, the tables are laid out, and a second identical walk fills them.
bool CPathEngine::buildMoveLists(uint8_t* block, uint64_t blockBytes) {
    const int32_t links = m_mesh.linkCount();
    // The processors' scratch is free until they attach: it maps each partner of the link being
    // listed to the pair's entry.
    int32_t* entryOf = m_searchScratch;
    for (int32_t l = 0; l < links; ++l)
        entryOf[l] = -1;
    // Calls take(list, ref, entry) for every move, list by list in order.
    auto forEachMove = [&](auto&& take) {
        for (int32_t l = 0; l < links; ++l) {
            int32_t count = 0;
            const S_LINK_PARTNER* partners = linkPartners(l, count);
            for (int32_t p = 0; p < count; ++p)
                entryOf[partners[p].link] = partners[p].entry;
            for (int32_t cellSide = 0; cellSide < 2; ++cellSide) {
                const S_PATH_LINK& link = m_mesh.link(l);
                // A cell outside any corridor yields no moves; its list stays empty but keeps its
                // place in the numbering.
                const int32_t k = m_mesh.cellCorridor(cellSide == 0 ? link.cell0 : link.cell1);
                if (k < 0)
                    continue;
                const S_PATH_CORRIDOR& co = m_mesh.corridor(k);
                for (int32_t r = 0; r < co.linkRefCount; ++r) {
                    const S_PATH_LINK_REF& ref = m_mesh.linkRef(co.firstLinkRef + r);
                    // A move of distance FLT_MAX is never taken, so it is left out.
                    if (ref.link != l && m_mesh.isLink(ref.link) && entryOf[ref.link] >= 0 &&
                        m_mesh.linkDistance(entryOf[ref.link]).distance != FLT_MAX)
                        take(2 * l + cellSide, ref, entryOf[ref.link]);
                }
            }
            // Only the entries set for this link are put back to -1, which spares a pass over all
            // links for each one.
            for (int32_t p = 0; p < count; ++p)
                entryOf[partners[p].link] = -1;
        }
    };
    uint64_t moves = 0;
    forEachMove([&](int32_t, const S_PATH_LINK_REF&, int32_t) { ++moves; });
    if (moves > uint64_t(INT32_MAX))
        return false;
    const size_t lists = 2 * size_t(links);
    // Laid out from the exact count, while the piece was sized from the upper bound; the check
    // below guards the writes that follow.
    const S_MOVE_LAYOUT layout = moveLayout(links, moves);
    if (layout.end > blockBytes)
        return false;
    const size_t movesAt = size_t(layout.movesAt);
    const size_t clearancesAt = size_t(layout.clearancesAt);
    const size_t sidesAt = size_t(layout.sidesAt);
    auto* starts = reinterpret_cast<int32_t*>(block);
    auto* listCorridors = starts + lists + 1;
    auto* listClearances = reinterpret_cast<float*>(listCorridors + lists);
    for (int32_t l = 0; l < links; ++l) {
        listCorridors[2 * size_t(l)] = m_mesh.cellCorridor(m_mesh.link(l).cell0);
        listCorridors[2 * size_t(l) + 1] = m_mesh.cellCorridor(m_mesh.link(l).cell1);
    }
    auto* list = reinterpret_cast<S_LINK_MOVE*>(block + movesAt);
    auto* clearances = reinterpret_cast<float*>(block + clearancesAt);
    uint8_t* sides = block + sidesAt;
    // A list without moves keeps FLT_MAX as its least clearance.
    for (size_t l = 0; l < lists; ++l)
        listClearances[l] = FLT_MAX;
    int32_t at = 0;
    size_t nextList = 0;
    forEachMove([&](int32_t owner, const S_PATH_LINK_REF& ref, int32_t entry) {
        // Gives empty lists passed over the same start as the next list that has moves. With two
        // moves in list 0 and the next in list 3, the starts become 0, 2, 2, 2.
        while (nextList <= size_t(owner))
            starts[nextList++] = at;
        const S_PATH_LINK_DISTANCE& d = m_mesh.linkDistance(entry);
        list[at] = {ref.link, d.distance};
        sides[at] = uint8_t(ref.side & 1);
        clearances[at++] = d.clearance;
        // A NaN clearance fits no radius; kept as the list's least, it keeps the list on the
        // checked path.
        float& least = listClearances[owner];
        // A NaN fails the comparison and is stored, and from then on the first test keeps it;
        // otherwise the smaller value wins.
        least = std::isnan(least) || d.clearance >= least ? least : d.clearance;
    });
    // Fills in the lists after the last move and the closing entry, so starts[l + 1] - starts[l]
    // is the count for the last list as well.
    while (nextList <= lists)
        starts[nextList++] = at;
    // The runs: each list's moves ordered by the link reached (a stable insertion sort, so moves
    // to one link keep their order), then cut where the next link is not the one after.
    auto* runStart = reinterpret_cast<int32_t*>(block + layout.runStartAt);
    auto* runs = reinterpret_cast<S_MOVE_RUN*>(block + layout.runsAt);
    auto* runDistances = reinterpret_cast<float*>(block + layout.runDistancesAt);
    uint8_t* runSides = block + layout.runSidesAt;
    int32_t runCount = 0;
    for (size_t l = 0; l < lists; ++l) {
        runStart[l] = runCount;
        const int32_t first = starts[l];
        const int32_t count = starts[l + 1] - first;
        // A list holds one move at most a link reference of a corridor, whose count is a signed byte.
        int32_t order[128];
        // A longer list would overrun the sort's fixed buffer, so building fails and with it the
        // engine's creation.
        if (count > int32_t(sizeof(order) / sizeof(order[0])))
            return false;
        // The buffer sorts positions, not the moves themselves, because the unsorted list is kept
        // as a table of its own.
        for (int32_t i = 0; i < count; ++i) {
            int32_t j = i;
            for (; j > 0 && list[first + order[j - 1]].to > list[first + i].to; --j)
                order[j] = order[j - 1];
            order[j] = i;
        }
        for (int32_t i = 0; i < count; ++i) {
            const S_LINK_MOVE& move = list[first + order[i]];
            // Distances and sides stay in the list's own index range, one per move. A run's first
            // position is the list's start plus the counts of the runs before it in that list.
            runDistances[first + i] = move.distance;
            runSides[first + i] = sides[first + order[i]];
            // The test on i keeps a run from continuing one of the previous list. Moves to 7, 3,
            // 4, 5 become the runs {3, 3} and {7, 1}. A repeated link starts a new run: 3, 3, 4
            // gives {3, 1} and {3, 2}.
            if (i > 0 && move.to == runs[runCount - 1].firstTo + runs[runCount - 1].count)
                ++runs[runCount - 1].count;
            else
                runs[runCount++] = {move.to, 1};
        }
    }
    runStart[lists] = runCount;
    m_runStart = runStart;
    m_runs = runs;
    m_runDistances = runDistances;
    m_runSides = runSides;
    m_moveStart = starts;
    m_listCorridors = listCorridors;
    m_listClearances = listClearances;
    m_moves = list;
    m_moveClearances = clearances;
    m_moveSides = sides;
    return true;
}

CPathEngine::~CPathEngine() {
    // Queued requests are dropped without completing; their holders stay not ready but no longer
    // point at this engine.
    for (S_PATH_FIND_TASK* task = m_queue.nextTask(); task != nullptr; task = m_queue.nextTask()) {
        if (task->holder != nullptr)
            task->holder->m_requestEngine = nullptr;
        m_queue.remove(task);
    }
    // The tasks unlinked above were not freed one by one; this returns their chunks together with
    // the others in the list.
    m_fragments.releaseAll();
    m_syncProcessor.reset();
    m_asyncProcessor.reset();
    IMemoryAllocator* allocator = m_allocator;
    // The mesh was bound to the data block, so it lets go before that block is freed.
    m_mesh.unbind();
    if (m_data != nullptr && allocator != nullptr)
        allocator->free(m_data);
    m_data = nullptr;
}

// The allocator is copied first because the member is gone once the destructor has run. The
// engine's address is that of the block, so this frees the handle and the tables too.
void CPathEngine::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CPathEngine();
    allocator->free(this);
}

// ---------------------------------------------------------------------------------------------
// Update

float CPathEngine::update(float budgetSeconds) {
    // The lock is held for the whole budget, so calls from other threads that need it wait until
    // the update returns.
    Guard guard(m_lock);
    const int64_t frequency = std::max<int64_t>(getTimerFrequency(), 1);
    // Turns the budget into timer ticks: 0.002 seconds at 10000000 ticks a second is 20000. A
    // zero, negative or non-finite budget becomes 0 and runs no step.
    const float ticks = budgetSeconds * float(frequency);
    const uint64_t budget = ticks > 0.0f && std::isfinite(ticks) ? uint64_t(ticks) : 0;
    const int64_t start = getTimerCount();
    // A timer that reads earlier than the start counts as no time passed, not as a huge unsigned
    // value.
    auto elapsed = [&] { return uint64_t(std::max<int64_t>(getTimerCount() - start, 0)); };
    if (elapsed() < budget) {
        do {
            // A search left unfinished by an earlier step or update is resumed first. The slot is
            // emptied meanwhile and filled again only if the task is still not done.
            S_PATH_FIND_TASK* task = m_queue.current();
            m_queue.current() = nullptr;
            if (task == nullptr) {
                task = m_queue.nextTask();
                if (task == nullptr)
                    break;
                if (task->kind == kPathTaskSearch)
                    m_asyncProcessor.begin(task);
            }
            // The clock is read between steps and not within one, so the last step can carry the
            // update past its budget.
            m_asyncProcessor.step();
            if (task->state != PATH_TASK_FINISHED) {
                m_queue.current() = task;
            } else {
                // The holder becomes ready for any finished task; whether a path was found is not
                // looked at here.
                m_queue.remove(task);
                if (task->holder != nullptr) {
                    task->holder->m_ready = 1;
                    task->holder->m_requestEngine = nullptr;
                }
                // The processor lets go of the task before its fragment returns to the pool, where
                // the next request may reuse it.
                m_asyncProcessor.reset();
                m_fragments.free(task);
            }
        } while (elapsed() < budget);
    }
    // Reports the seconds really spent, which can be less than the budget when the queue runs
    // empty and more when the last step runs over.
    return float(double(elapsed()) / double(frequency));
}

int32_t CPathEngine::findCell(S_POINT2 p, int32_t floor, float* height) {
    return height != nullptr ? m_mesh.heightAt(p, floor, height) : m_mesh.findCell(p, floor);
}

// ---------------------------------------------------------------------------------------------
// Requests and paths

// Paths are made only inside the engine's own calls (the update's and the synchronous search's
// path building, a request whose start and goal share a cell, a straight path), which already hold
// the lock, so the path is carved without taking it again.
S_PATH* CPathEngine::createPath() {
    // The fragment is 32 bytes, so S_PATH has to fit in that. Zeroing it gives a path with no
    // nodes and no length.
    auto* path = static_cast<S_PATH*>(m_fragments.allocate(32));
    if (path == nullptr)
        return nullptr;
    std::memset(path, 0, sizeof(S_PATH));
    path->engine = this;
    // Keeps the engine, and so the memory the path lies in, alive until releasePath.
    addRef();
    return path;
}

// Trackers give their paths back from any field worker (a character's tracker clears its path in
// its own update), so the fragments go back under the lock.
void CPathEngine::releasePath(S_PATH* path) {
    if (path == nullptr)
        return;
    {
        Guard guard(m_lock);
        for (S_PATH_NODE* node = path->first; node != nullptr;) {
            // The link is read before the node is freed, since a freed fragment may go back with
            // its whole chunk.
            S_PATH_NODE* next = node->next;
            m_fragments.free(node);
            node = next;
        }
        m_fragments.free(path);
    }
    release(); // may destroy the engine: the lock is left first
}

// Takes constant time, where appendNode walks the list. The floor is cut to 8 bits and the cell
// and link to 16, which keeps -1 intact. When no fragment is left the path is unchanged.
bool CPathEngine::prependNode(S_PATH* path, S_POINT2 p, int32_t floor, int32_t cell, int32_t link) {
    auto* node = static_cast<S_PATH_NODE*>(m_fragments.allocate(32));
    if (node == nullptr)
        return false;
    *node = {nullptr, path->first, p.x, p.y, uint8_t(floor), int16_t(cell), int16_t(link)};
    if (path->first != nullptr)
        path->first->previous = node;
    path->first = node;
    ++path->nodeCount;
    return true;
}

bool CPathEngine::appendNode(S_PATH* path, S_POINT2 p, int32_t floor, int32_t cell, int32_t link) {
    auto* node = static_cast<S_PATH_NODE*>(m_fragments.allocate(32));
    if (node == nullptr)
        return false;
    // The last node is found by walking from the first, so appending n nodes one by one costs
    // about n * n / 2 steps.
    S_PATH_NODE* last = path->first;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    *node = {last, nullptr, p.x, p.y, uint8_t(floor), int16_t(cell), int16_t(link)};
    if (last != nullptr)
        last->next = node;
    else
        path->first = node;
    ++path->nodeCount;
    return true;
}

// The holder is switched to the new path before the old one is released, so it does not point at
// freed nodes. The old path goes back through the engine that made it, which may be another one.
void CPathEngine::attachPath(CPathTracker* holder, S_PATH* path) {
    S_PATH* old = holder->m_path;
    holder->m_path = path;
    holder->m_current = path != nullptr ? path->first : nullptr;
    if (old != nullptr)
        old->engine->releasePath(old);
}

// True means either that the search was queued or that a path is already attached. A queued holder
// is not ready until update or cancelRequests sets it so, which limits a holder to one request at
// a time.
bool CPathEngine::requestPath(CPathTracker* holder, S_POINT2 start, int32_t startFloor, S_POINT2 goal,
                              int32_t goalFloor, int32_t priority) {
    Guard guard(m_lock);
    if (holder == nullptr || holder->m_ready == 0)
        return false;
    auto* task = static_cast<S_PATH_FIND_TASK*>(m_fragments.allocate(64));
    if (task == nullptr)
        return false;
    std::memset(task, 0, sizeof(S_PATH_FIND_TASK));
    task->kind = kPathTaskSearch;
    task->priority = 1;
    task->startCell = task->goalCell = -1;
    if (!m_asyncProcessor.prepare(*task, holder, start, startFloor, goal, goalFloor)) {
        m_fragments.free(task);
        return false;
    }
    if (task->startCell != task->goalCell) {
        m_queue.enqueue(task, uint8_t(std::clamp(priority, 0, 3)));
        // Update, cancelRequests and the engine's destructor use the stored engine pointer's
        // counterpart in the task, its holder, to clear this link again.
        holder->m_ready = 0;
        holder->m_requestEngine = this;
        return true;
    }
    // Start and goal share a cell: the straight line is the path.
    S_PATH* path = createPath();
    if (path == nullptr) {
        m_fragments.free(task);
        return false;
    }
    if (!appendNode(path, start, startFloor, task->startCell, -1) ||
        !appendNode(path, goal, goalFloor, -1, -1)) {
        // The new path is not attached yet, so it is released here directly; the holder's earlier
        // path is cleared as well.
        releasePath(path);
        holder->clearPath();
        m_fragments.free(task);
        return false;
    }
    path->length = distance(start, goal);
    attachPath(holder, path);
    // The task was not queued in this case, so no later update will free it.
    m_fragments.free(task);
    return true;
}

// Searches to the end within the call, under the lock. It has its own processor and a task on the
// stack, so a search that update has left half done keeps its state.
bool CPathEngine::findPath(CPathTracker* holder, S_POINT2 start, int32_t startFloor, S_POINT2 goal,
                           int32_t goalFloor) {
    Guard guard(m_lock);
    if (holder == nullptr)
        return false;
    S_PATH_FIND_TASK task{};
    task.kind = kPathTaskSearch;
    task.priority = 1;
    task.startCell = task.goalCell = -1;
    if (!m_syncProcessor.prepare(task, holder, start, startFloor, goal, goalFloor))
        return false;
    m_syncProcessor.begin(&task);
    const bool reached = m_syncProcessor.runToEnd();
    // The task ends with this call, so the processor must not keep pointing at it.
    m_syncProcessor.reset();
    return reached;
}

// Lays a line of nodes from start to goal without a search: the line is sampled, and a node is
// added where the cell changes.
bool CPathEngine::makeStraightPath(CPathTracker* holder, S_POINT2 start, S_POINT2 goal, int32_t floor) {
    Guard guard(m_lock);
    if (holder == nullptr)
        return false;
    // The holder's path is cleared before the new one is built, so a failure further down leaves
    // it without one.
    holder->clearPath();
    S_PATH* path = createPath();
    if (path == nullptr)
        return false;
    path->length = distance(start, goal);
    const int32_t floorCells = m_mesh.isFloor(floor) ? m_mesh.grid(floor).cellCount : 0;
    // An invalid floor counts as 0 cells and gets 100 samples; 80 cells get 160.
    const int32_t samples = floorCells < 50 ? 100 : 2 * floorCells;
    int32_t lastCell = m_mesh.findCell(start, floor);
    bool ok = appendNode(path, start, floor, lastCell, -1);
    for (int32_t i = 1; ok && i < samples; ++i) {
        // With 100 samples from x = 0 to x = 10 the points lie 0.1 apart. The start and goal are
        // added outside the loop, so i runs from 1 to samples - 1.
        const S_POINT2 sample{start.x + (goal.x - start.x) / float(samples) * float(i),
                              start.y + (goal.y - start.y) / float(samples) * float(i)};
        const int32_t cell = m_mesh.findCell(sample, floor);
        // The node goes at the first sample inside the new cell, not on its border. A sample
        // outside the mesh has a negative cell and counts as a change like any other.
        if (cell != lastCell) {
            ok = appendNode(path, sample, floor, cell, -1);
            lastCell = cell;
        }
    }
    ok = ok && appendNode(path, goal, floor, -1, -1);
    if (!ok) {
        releasePath(path);
        return false;
    }
    attachPath(holder, path);
    return true;
}

// Moves the end of an existing path to a new goal. If the rest of the path already passes through
// the goal's cell it is cut there; otherwise a search from its last node is joined on.
bool CPathEngine::retargetPath(CPathTracker* holder, S_POINT2 goal, int32_t floor) {
    Guard guard(m_lock);
    if (holder == nullptr || holder->m_path == nullptr || holder->m_path->engine != this ||
        holder->m_path->first == nullptr)
        return false;
    const int32_t goalCell = m_mesh.findCell(goal, floor);
    if (goalCell < 0)
        return false;
    S_PATH* path = holder->m_path;
    S_PATH_NODE* found = nullptr;
    // Begins at the holder's current node, so a cell that was passed before it does not cut the
    // path.
    for (S_PATH_NODE* n = holder->m_current != nullptr ? holder->m_current : path->first; n != nullptr;
         n = n->next)
        if (n->cell == goalCell) {
            found = n;
            break;
        }
    auto recount = [&] {
        int16_t count = 0;
        for (S_PATH_NODE* n = path->first; n != nullptr; n = n->next)
            ++count;
        path->nodeCount = count;
    };
    auto isOnPath = [&](const S_PATH_NODE* node) {
        for (S_PATH_NODE* n = path->first; n != nullptr; n = n->next)
            if (n == node)
                return true;
        return false;
    };
    if (found != nullptr) {
        if (found->next != nullptr) {
            // The node after the match is reused as the goal, so this case needs no new fragment.
            // For nodes A, B, C, D with the goal in B's cell, C becomes the goal, D is freed and
            // the count is 3.
            S_PATH_NODE* end = found->next;
            for (S_PATH_NODE* n = end->next; n != nullptr;) {
                S_PATH_NODE* next = n->next;
                if (holder->m_current == n)
                    holder->m_current = nullptr;
                m_fragments.free(n);
                n = next;
            }
            *end = {found, nullptr, goal.x, goal.y, uint8_t(floor), -1, -1};
            recount();
            if (holder->m_current == nullptr)
                holder->m_current = end;
        } else if (!appendNode(path, goal, floor, -1, -1)) {
            return false;
        }
        return true;
    }
    // Extend by a search from the last node into a temporary holder.
    S_PATH_NODE* last = path->first;
    while (last->next != nullptr)
        last = last->next;
    // The search writes to a tracker of its own, so when it fails the holder still has its path
    // unchanged.
    CPathTracker temporary;
    temporary.m_radius = 0.0f;
    temporary.m_user = holder->m_user;
    if (!findPath(&temporary, {last->x, last->y}, last->floor, goal, floor) || temporary.m_path == nullptr)
        return false;
    S_PATH* extension = temporary.m_path;
    S_PATH_NODE* newFirst = extension->first;
    // Detaches the nodes so that releasing the path object does not free them. They come from this
    // engine's fragments, as the holder's do, and can join its list.
    extension->first = nullptr;
    temporary.m_path = nullptr;
    temporary.m_current = nullptr;
    // The reference dropped here cannot be the engine's last, since the holder's own path still
    // has one.
    releasePath(extension); // the object only: its nodes were taken
    auto removeNode = [&](S_PATH_NODE* node) {
        if (holder->m_current == node)
            holder->m_current = nullptr;
        m_fragments.free(node);
    };
    // Drop the old last node and the new first node (the same point), then any back-and-forth.
    S_PATH_NODE* oldLast = last->previous;
    removeNode(last);
    S_PATH_NODE* first = newFirst->next;
    removeNode(newFirst);
    // Removes detours at the joint. If the old path now ends in cells 1, 2, 3 and the extension
    // goes on with 2, 7, then 3 and the second 2 are dropped and the path runs 1, 2, 7.
    while (oldLast != nullptr && first != nullptr && oldLast->previous != nullptr &&
           oldLast->previous->cell == first->cell) {
        S_PATH_NODE* before = oldLast->previous;
        S_PATH_NODE* after = first->next;
        removeNode(oldLast);
        removeNode(first);
        oldLast = before;
        first = after;
    }
    // Until here the nodes at the joint may still link to freed ones. Either side can be empty, in
    // which case the other one alone makes the path.
    if (oldLast != nullptr)
        oldLast->next = first;
    else
        path->first = first;
    if (first != nullptr)
        first->previous = oldLast;
    recount();
    // The holder's node may have been removed above; it then continues at the first node of the
    // extension, or at the path's start if nothing of the extension is left.
    if (holder->m_current == nullptr || !isOnPath(holder->m_current))
        holder->m_current = first != nullptr ? first : path->first;
    return true;
}

// Drops a holder's queued and running searches and makes it ready again. The holder is used after
// the loop even when it had no task, so it must not be null.
void CPathEngine::cancelRequests(CPathTracker* holder) {
    Guard guard(m_lock);
    while (S_PATH_FIND_TASK* task = m_queue.findByHolder(holder)) {
        // The processor must forget a task under way before its fragment is freed.
        if (m_asyncProcessor.task() == task)
            m_asyncProcessor.reset();
        m_queue.remove(task);
        m_fragments.free(task);
    }
    holder->m_ready = 1;
    holder->m_requestEngine = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Link states

S_CELL_OBSTACLES* CPathEngine::cellObstacles(int32_t cell) const {
    return m_mesh.isCell(cell) ? &m_cellObstacles[cell] : nullptr;
}

namespace {

// Closed and one-way count as one restriction, so the two setters add the difference before and
// after a change. Closing a link that is already one-way leaves the count as it was.
bool isRestricted(const S_LINK_STATE& state) {
    return state.closed != 0 || state.oneWay != 0;
}

} // namespace

// An index that is not a link counts as open here, while isLinkPassable refuses it.
bool CPathEngine::isLinkOpen(int32_t link) const {
    return !m_mesh.isLink(link) || m_linkStates[link].closed == 0;
}

// Changes only links whose partner is -1; others are refused and keep their state.
bool CPathEngine::setLinkOpen(int32_t link, bool open) {
    Guard guard(m_lock);
    if (!m_mesh.isLink(link) || m_mesh.link(link).partner != -1)
        return false;
    const bool restricted = isRestricted(m_linkStates[link]);
    m_linkStates[link].closed = open ? 0 : 1;
    m_restrictedLinks += int32_t(isRestricted(m_linkStates[link])) - int32_t(restricted);
    return true;
}

// The side is written for a two-way link as well, so it means something only when the result is
// not 0. For an invalid link it is left untouched.
uint8_t CPathEngine::getLinkOneWay(int32_t link, uint8_t* side) const {
    if (!m_mesh.isLink(link))
        return 0;
    if (side != nullptr)
        *side = m_linkStates[link].allowedSide;
    return m_linkStates[link].oneWay;
}

bool CPathEngine::setLinkOneWay(int32_t link, bool oneWay, uint8_t side) {
    Guard guard(m_lock);
    if (!m_mesh.isLink(link) || m_mesh.link(link).partner != -1)
        return false;
    const S_PATH_LINK& l = m_mesh.link(link);
    // A direction is accepted only between cells of different attributes. This applies to
    // switching one-way off as well.
    if (m_mesh.cellAttribute(l.cell0) == m_mesh.cellAttribute(l.cell1))
        return false;
    const bool restricted = isRestricted(m_linkStates[link]);
    m_linkStates[link].oneWay = oneWay ? 1 : 0;
    m_linkStates[link].allowedSide = side & 1;
    m_restrictedLinks += int32_t(isRestricted(m_linkStates[link])) - int32_t(restricted);
    return true;
}

// A closed link refuses both sides whatever its direction; an open one checks the side only when
// it is one-way.
bool CPathEngine::isLinkPassable(int32_t link, int32_t side) const {
    if (!m_mesh.isLink(link) || m_linkStates[link].closed != 0)
        return false;
    return m_linkStates[link].oneWay == 0 || int32_t(m_linkStates[link].allowedSide) == side;
}

// Side 0 is the crossing out of cell1 and side 1 the crossing out of cell0. A cell that does not
// touch the link cannot use it.
bool CPathEngine::isLinkPassableFromCell(int32_t link, int32_t cell) const {
    if (!m_mesh.isLink(link))
        return false;
    const S_PATH_LINK& l = m_mesh.link(link);
    if (cell == l.cell1)
        return isLinkPassable(link, 0);
    if (cell == l.cell0)
        return isLinkPassable(link, 1);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Settings, corridors and clipping

bool CPathEngine::setRestrictionCircle(S_POINT2 centre, float radius) {
    Guard guard(m_lock);
    // A circle in place is not replaced; it has to be cleared before another can be set.
    if (hasRestrictionCircle())
        return false;
    m_restrictionCentre[0] = centre.x;
    m_restrictionCentre[1] = centre.y;
    m_restrictionRadius = radius;
    return true;
}

void CPathEngine::clearRestrictionCircle() {
    Guard guard(m_lock);
    m_restrictionCentre[0] = m_restrictionCentre[1] = 0.0f;
    m_restrictionRadius = 0.0f;
}

// Measures the way from entry to exit through the portal points between cells a and b of corridor
// k, in either direction. FLT_MAX means the way is blocked or an index is invalid. The corridor's
// cells have consecutive indices, which is what lets the loops step by one.
float CPathEngine::corridorCost(int32_t k, S_POINT2 entry, S_POINT2 exit, int32_t a, int32_t b, float r,
                                bool finalPortal) const {
    if (k < 0 || k >= m_mesh.corridorCount() || !m_mesh.isCell(a) || !m_mesh.isCell(b))
        return FLT_MAX;
    const S_PATH_CORRIDOR& co = m_mesh.corridor(k);
    const int32_t first = co.firstCell;
    const bool circle = hasRestrictionCircle();
    const S_POINT2 centre{m_restrictionCentre[0], m_restrictionCentre[1]};
    const float r2 = m_restrictionRadius * m_restrictionRadius;
    // A point exactly on the circle counts as outside. Without a circle no point does.
    auto outside = [&](S_POINT2 p) { return circle && !(squaredDistance(p, centre) < r2); };
    auto cellBlocks = [&](int32_t c) { return r > m_mesh.clearance(c); };
    // In wide mode the width of the shared edge decides, not the cell's clearance: an edge 1.5
    // long stops a radius of 0.8, which needs 1.6, and lets 0.75 through. Where no shared edge is
    // found the cell's clearance is used.
    auto crossingBlocks = [&](int32_t c, int32_t next) {
        if (!m_wideClearance)
            return cellBlocks(c);
        int32_t edge = 0;
        if (!m_mesh.portalEdge(c, next, edge))
            return cellBlocks(c);
        const int32_t n = m_mesh.cell(c).corners;
        return distance(m_mesh.corner(c, edge), m_mesh.corner(c, (edge + 1) % n)) < 2.0f * r;
    };
    if (outside(entry) || outside(exit))
        return FLT_MAX;
    S_POINT2 current = entry;
    float length = 0.0f;
    if (a < b) {
        for (int32_t c = a; c < b; ++c) {
            const S_POINT2 portal = m_mesh.portalPoint(k, c - first);
            if (crossingBlocks(c, c + 1) || outside(portal))
                return FLT_MAX;
            length += distance(current, portal);
            current = portal;
        }
    } else if (a > b) {
        for (int32_t c = a; c > b; --c) {
            // Portal j lies between cells first + j and first + j + 1, so going down takes the
            // index below. With first = 10, the way from 12 to 10 uses portals 1 and 0, and the
            // way up uses 0 and 1.
            const S_POINT2 portal = m_mesh.portalPoint(k, c - first - 1);
            if (crossingBlocks(c, c - 1) || outside(portal))
                return FLT_MAX;
            length += distance(current, portal);
            current = portal;
        }
    }
    // The loops test the cells being left, so the last cell b still needs its own check; when a
    // equals b this is the only one. In wide mode it is made for the final portal only, against
    // the edge of b nearest the exit.
    if (!m_wideClearance) {
        if (cellBlocks(b))
            return FLT_MAX;
    } else if (finalPortal) {
        int32_t edge = 0;
        if (m_mesh.nearestEdge(b, exit, false, edge)) {
            const int32_t n = m_mesh.cell(b).corners;
            if (distance(m_mesh.corner(b, edge), m_mesh.corner(b, (edge + 1) % n)) < 2.0f * r)
                return FLT_MAX;
        } else if (cellBlocks(b)) {
            return FLT_MAX;
        }
    }
    return length + distance(current, exit);
}

// Returns true when the whole segment can be walked, and then leaves out unwritten. Otherwise out
// is the point where the segment is cut.
bool CPathEngine::clipSegment(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor, float radius) {
    Guard guard(m_lock);
    int32_t start = -1;
    int32_t end = -1;
    int32_t stop = -1;
    if (m_mesh.walkSegmentCached(p, q, floor, radius, &start, &end, &stop))
        return true;
    // With no cell to stop in, there is nothing to intersect, and the result falls back to the
    // start point.
    if (stop < 0) {
        out = p;
        return false;
    }
    S_POINT2 first = p;
    S_POINT2 last = p;
    const int32_t crossings = m_mesh.lineCrossings(p, q, stop, first, last);
    // One crossing is the answer itself. Otherwise the point nearer to the start is taken, so the
    // result does not lie beyond the first obstacle border met.
    if (crossings == 1)
        out = first;
    else
        out = squaredDistance(first, p) <= squaredDistance(last, p) ? first : last;
    return false;
}

} // namespace vxgl
