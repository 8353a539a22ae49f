// The effect buddy heap and its node pools.
#include "vxgl/effect/EffectHeap.h"

#include <cstring>
#include <new>

#include "platform/threads/Threads.h"
#include "vxgl/effect/Effect.h"

namespace vxgl {

namespace {

// The 64 bytes in front of a root block.
struct S_HEAP_HEADER {
    // Set up only when locked is 1, so locking, unlocking and destroying test that field before
    // touching it.
    platform::CRITICAL_SECTION section;
    IMemoryAllocator* allocator;
    // 1 for heaps; standalone pools have no critical section.
    uint32_t locked;
};
// Root blocks start kEffectHeapHeaderBytes into the allocation, so a larger header would run into
// the root block's own fields.
static_assert(sizeof(S_HEAP_HEADER) <= kEffectHeapHeaderBytes);

constexpr uint32_t kPoolHeaderBytes = sizeof(S_EFFECT_POOL);
// The pool stores its node count in 16 bits, which sets this limit.
constexpr uint32_t kMaxPoolNodes = 0xFFFF;

uint8_t* bytes(S_EFFECT_BLOCK* block) { return reinterpret_cast<uint8_t*>(block); }

S_HEAP_HEADER* headerOfRoot(S_EFFECT_BLOCK* root) {
    return reinterpret_cast<S_HEAP_HEADER*>(bytes(root) - kEffectHeapHeaderBytes);
}

// Makes the block one free, unsplit piece: freeBytes covers the whole subtree, and with no splits
// that is the full size.
void initBlock(S_EFFECT_BLOCK* block, uint32_t order) {
    block->order = uint8_t(order);
    block->splits = 0;
    block->flags = 0;
    block->freeBytes = 1u << order;
    block->size = 1u << order;
}

S_EFFECT_BLOCK* lastChild(S_EFFECT_BLOCK* block) { return childBlock(block, block->splits); }

// Drops the block's trailing children while the smallest is a free leaf (its head then absorbs it).
void mergeTrailingChildren(S_EFFECT_BLOCK* block) {
    // The head spans size >> splits, so it can only grow over its smallest child, and a free child
    // behind a smaller used one has to wait. No byte count changes, because the child's free bytes
    // become head bytes. The head must be free here, or the absorbed bytes would drop out of the
    // sum.
    while (block->splits > 0 && isFreeLeaf(lastChild(block)))
        --block->splits;
}

// Halves the head and turns its upper half into a new free child. An order 10 block gets an order
// 9 child at offset 512, then an order 8 child at offset 256, leaving a 256-byte head. The head
// must be free, since the child's fields are written inside it. The block's freeBytes stays right
// because the total is only divided differently.
void splitOnce(S_EFFECT_BLOCK* block) {
    ++block->splits;
    initBlock(lastChild(block), block->order - block->splits);
}

bool validateBlock(const S_EFFECT_BLOCK* block) {
    const uint32_t order = block->order;
    if (order < kEffectHeapMinOrder || order > kEffectHeapMaxOrder)
        return false;
    // Keeps even the smallest child at or above the minimum order.
    if (block->splits > order - kEffectHeapMinOrder)
        return false;
    const uint64_t full = uint64_t(1) << order;
    if (!(block->size > full / 2 && block->size <= full))
        return false;
    // Children first: the free-byte sum walks them, which is only safe once their orders and
    // splits are known to be sound.
    for (uint32_t j = 1; j <= block->splits; ++j)
        if (!validateBlock(childBlock(const_cast<S_EFFECT_BLOCK*>(block), j)))
            return false;
    // Compares the running count kept by allocateBlock and freeBlock with a sum recomputed from
    // the split structure.
    return block->freeBytes == freeBytes(block);
}

// Writes the template around the two list links, which it leaves alone. The state copied here is
// temporary, as chainFreeNodes marks the node free afterwards.
void fillNode(S_EFFECT_NODE* node, const S_EFFECT_NODE_TEMPLATE& type) {
    std::memcpy(node->head, type.head, 6);
    std::memcpy(&node->state, type.head + 6, 2);
    std::memcpy(node->tail, type.tail, 8);
}

S_EFFECT_NODE* nodeAt(S_EFFECT_POOL* pool, uint32_t index, uint32_t nodeSize) {
    return reinterpret_cast<S_EFFECT_NODE*>(reinterpret_cast<uint8_t*>(pool) + kPoolHeaderBytes +
                                            uint64_t(index) * nodeSize);
}

// Chains the nodes as a free list in address order.
void chainFreeNodes(S_EFFECT_POOL* pool, uint32_t nodeSize) {
    S_EFFECT_NODE* previous = nullptr;
    for (uint32_t i = 0; i < pool->nodeCount; ++i) {
        S_EFFECT_NODE* node = nodeAt(pool, i, nodeSize);
        node->previous = previous;
        node->next = nullptr;
        node->state = S_EFFECT_NODE::kStateFree;
        if (previous != nullptr)
            previous->next = node;
        previous = node;
    }
    pool->freeList = pool->nodeCount > 0 ? nodeAt(pool, 0, nodeSize) : nullptr;
    pool->usedList = nullptr;
    pool->usedCount = 0;
}

// Among the pools set up here, only those from createPoolBlock carry this flag; pools formatted
// inside heap blocks do not.
bool isPinnedFirst(const S_EFFECT_POOL* pool) { return (pool->block.flags & S_EFFECT_BLOCK::FLAG_RELEASE_WITH_ROOT) != 0; }

} // namespace

// Smallest order whose power of two holds size, but not below the minimum order; -1 when even the
// maximum order is too small. Within those limits, 5000 bytes give order 13 (8192).
int32_t effectBlockOrder(uint64_t size) {
    uint32_t order = kEffectHeapMinOrder;
    while (order <= kEffectHeapMaxOrder && (uint64_t(1) << order) < size)
        ++order;
    return order <= kEffectHeapMaxOrder ? int32_t(order) : -1;
}

S_EFFECT_BLOCK* createEffectHeap(IMemoryAllocator* allocator, uint64_t minimumBytes) {
    const int32_t order = effectBlockOrder(minimumBytes);
    if (allocator == nullptr || order < 0)
        return nullptr;
    // The header comes on top of the power of two, so the root keeps its full size for blocks.
    const uint64_t total = (uint64_t(1) << order) + kEffectHeapHeaderBytes;
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    auto* memory = static_cast<uint8_t*>(allocator->allocate(total, tag));
    if (memory == nullptr)
        return nullptr;
    auto* header = new (memory) S_HEAP_HEADER;
    platform::InitializeCriticalSection(&header->section);
    header->allocator = allocator;
    header->locked = 1;
    auto* root = reinterpret_cast<S_EFFECT_BLOCK*>(memory + kEffectHeapHeaderBytes);
    initBlock(root, uint32_t(order));
    root->flags = S_EFFECT_BLOCK::FLAG_ROOT;
    return root;
}

// Accepts any block of the heap and releases the whole heap, so all blocks in it become invalid.
// Null is ignored.
void destroyEffectHeap(S_EFFECT_BLOCK* block) {
    if (block == nullptr)
        return;
    S_HEAP_HEADER* header = headerOfRoot(findRootBlock(block));
    // Read before the header is destroyed, because the header lies in the memory being freed.
    IMemoryAllocator* allocator = header->allocator;
    if (header->locked != 0)
        platform::DeleteCriticalSection(&header->section);
    header->~S_HEAP_HEADER();
    allocator->free(header);
}

void lockEffectHeap(S_EFFECT_BLOCK* block) {
    S_HEAP_HEADER* header = headerOfRoot(findRootBlock(block));
    if (header->locked != 0)
        platform::EnterCriticalSection(&header->section);
}

void unlockEffectHeap(S_EFFECT_BLOCK* block) {
    S_HEAP_HEADER* header = headerOfRoot(findRootBlock(block));
    if (header->locked != 0)
        platform::LeaveCriticalSection(&header->section);
}

bool isRootBlock(const S_EFFECT_BLOCK* block) { return (block->flags & S_EFFECT_BLOCK::FLAG_ROOT) != 0; }
bool isHeadUsed(const S_EFFECT_BLOCK* block) { return (block->flags & S_EFFECT_BLOCK::FLAG_HEAD_USED) != 0; }
bool isFreeLeaf(const S_EFFECT_BLOCK* block) { return block->splits == 0 && !isHeadUsed(block); }

// Child j has order block->order - j and starts at an offset equal to its own size. j counts from
// 1, the largest child, to splits, the smallest.
S_EFFECT_BLOCK* childBlock(S_EFFECT_BLOCK* block, uint32_t j) {
    return reinterpret_cast<S_EFFECT_BLOCK*>(bytes(block) + (uint64_t(1) << (block->order - j)));
}

// Works because a child's offset in its parent equals the child's size: an order 8 child lies 256
// bytes in, whatever the parent's order. Not valid for a root, which has no parent.
S_EFFECT_BLOCK* parentBlock(S_EFFECT_BLOCK* block) {
    return reinterpret_cast<S_EFFECT_BLOCK*>(bytes(block) - (uint64_t(1) << block->order));
}

S_EFFECT_BLOCK* findRootBlock(S_EFFECT_BLOCK* block) {
    while (!isRootBlock(block))
        block = parentBlock(block);
    return block;
}

// Recomputes the sum from the head and all descendants without using the stored freeBytes fields.
uint64_t freeBytes(const S_EFFECT_BLOCK* block) {
    uint64_t total = isHeadUsed(block) ? 0 : uint64_t(block->size >> block->splits);
    for (uint32_t j = 1; j <= block->splits; ++j)
        total += freeBytes(childBlock(const_cast<S_EFFECT_BLOCK*>(block), j));
    return total;
}

uint32_t blockCount(const S_EFFECT_BLOCK* block) {
    uint32_t count = 1;
    for (uint32_t j = 1; j <= block->splits; ++j)
        count += blockCount(childBlock(const_cast<S_EFFECT_BLOCK*>(block), j));
    return count;
}

// Returns a block of exactly the given order, or null if none fits. Takes no lock itself, so
// callers sharing the heap hold lockEffectHeap around it. Each level on the path to the result
// subtracts the wanted bytes, keeping every ancestor's freeBytes a subtree total.
S_EFFECT_BLOCK* allocateBlock(S_EFFECT_BLOCK* block, uint32_t order) {
    if (order < kEffectHeapMinOrder || order > block->order)
        return nullptr;
    const uint32_t wanted = 1u << order;
    // Only a quick rejection: enough free bytes may still be scattered over blocks that are each
    // too small.
    if (block->freeBytes < wanted)
        return nullptr;
    // Number of halvings that bring the head to the wanted size. For order 7 in an order 10 block
    // this is 3: 1024, 512, 256, 128.
    uint32_t splits = block->order - order;
    if (block->splits == splits && !isHeadUsed(block)) {
        block->flags |= S_EFFECT_BLOCK::FLAG_HEAD_USED;
        block->freeBytes -= wanted;
        return block;
    }
    // A used head cannot be split further, so the search is limited to the children that already
    // exist.
    if (block->splits < splits && isHeadUsed(block))
        splits = block->splits;
    if (block->splits >= splits) {
        // From the smallest child that can hold the request to the largest.
        for (uint32_t j = splits; j >= 1; --j) {
            if (S_EFFECT_BLOCK* found = allocateBlock(childBlock(block, j), order)) {
                block->freeBytes -= wanted;
                return found;
            }
        }
        return nullptr;
    }
    // Here the head is free and still too large, so it is cut down until it matches the request.
    while (block->splits < splits)
        splitOnce(block);
    block->flags |= S_EFFECT_BLOCK::FLAG_HEAD_USED;
    block->freeBytes -= wanted;
    return block;
}

// Expects a block in use; a second call for the same block would count its bytes twice. For a root
// flagged FLAG_RELEASE_WITH_ROOT the memory itself is given back as well.
void freeBlock(S_EFFECT_BLOCK* block) {
    S_EFFECT_BLOCK* root = findRootBlock(block);
    lockEffectHeap(root);
    block->flags &= uint16_t(~S_EFFECT_BLOCK::FLAG_HEAD_USED);
    // Taken before merging, while splits still describes the head that was in use.
    const uint32_t freed = block->size >> block->splits;
    block->freeBytes += freed;
    mergeTrailingChildren(block);

    // Climb while whole blocks merge into their parents; the freed bytes are then added from the
    // block where merging stopped up to the root.
    S_EFFECT_BLOCK* stop = nullptr;
    if (!isRootBlock(block)) {
        stop = parentBlock(block);
        S_EFFECT_BLOCK* current = block;
        while (current->splits == 0 && !isRootBlock(current)) {
            S_EFFECT_BLOCK* parent = parentBlock(current);
            stop = parent;
            // True when current is the parent's smallest child, the only one next to its head. An
            // order 8 block in an order 10 parent qualifies when the parent has 2 splits.
            const bool lastOfParent = parent->order == parent->splits + current->order;
            if (!lastOfParent || isHeadUsed(parent))
                break;
            mergeTrailingChildren(parent);
            if (parent->splits != 0 || isRootBlock(parent))
                break;
            // The parent is now entirely free, so its count is set directly. The climb then moves
            // stop above it, so the loop below does not add the freed bytes to it again.
            parent->freeBytes = 1u << parent->order;
            current = parent;
        }
        for (S_EFFECT_BLOCK* b = stop; b != nullptr; b = isRootBlock(b) ? nullptr : parentBlock(b))
            b->freeBytes += freed;
    }
    // Decided under the lock but carried out after unlocking, since destroying the heap deletes
    // the critical section.
    const bool release = block == root && (root->flags & S_EFFECT_BLOCK::FLAG_RELEASE_WITH_ROOT) != 0;
    unlockEffectHeap(root);
    if (release)
        destroyEffectHeap(root);
}

// Locks the whole heap but checks only the given block and its descendants; pass the root to check
// everything.
bool validateHeap(S_EFFECT_BLOCK* block) {
    lockEffectHeap(block);
    const bool valid = validateBlock(block);
    unlockEffectHeap(block);
    return valid;
}

S_EFFECT_POOL* createPoolBlock(IMemoryAllocator* allocator, const S_EFFECT_NODE_TEMPLATE& type, uint32_t nodeCount) {
    if (allocator == nullptr || nodeCount == 0 || nodeCount > kMaxPoolNodes || type.nodeSize < sizeof(S_EFFECT_NODE))
        return nullptr;
    const uint64_t nodeBytes = uint64_t(nodeCount) * type.nodeSize;
    const int32_t order = effectBlockOrder(nodeBytes);
    // The size including the pool header has to fit the block's 32-bit size field.
    if (order < 0 || nodeBytes + kPoolHeaderBytes > UINT32_MAX)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    auto* memory = static_cast<uint8_t*>(allocator->allocate(nodeBytes + kEffectHeapHeaderBytes + kPoolHeaderBytes, tag));
    if (memory == nullptr)
        return nullptr;
    auto* header = new (memory) S_HEAP_HEADER;
    header->allocator = allocator;
    header->locked = 0;
    auto* pool = reinterpret_cast<S_EFFECT_POOL*>(memory + kEffectHeapHeaderBytes);
    pool->block.order = uint8_t(order);
    pool->block.splits = 0;
    // As its own root, the pool finds its header directly in front of it. The used head keeps
    // allocateBlock from handing it out, and the release flag makes freeBlock return the memory to
    // the allocator.
    pool->block.flags = S_EFFECT_BLOCK::FLAG_ROOT | S_EFFECT_BLOCK::FLAG_HEAD_USED | S_EFFECT_BLOCK::FLAG_RELEASE_WITH_ROOT;
    pool->block.freeBytes = 0;
    pool->block.size = uint32_t(nodeBytes + kPoolHeaderBytes);
    if (!formatPool(pool, type, nodeCount)) {
        header->~S_HEAP_HEADER();
        allocator->free(memory);
        return nullptr;
    }
    return pool;
}

bool formatPool(S_EFFECT_POOL* pool, const S_EFFECT_NODE_TEMPLATE& type, uint32_t nodeCount) {
    if (nodeCount == 0 || nodeCount > kMaxPoolNodes || type.nodeSize < sizeof(S_EFFECT_NODE))
        return false;
    pool->nodeCount = uint16_t(nodeCount);
    pool->previous = nullptr;
    pool->next = nullptr;
    for (uint32_t i = 0; i < nodeCount; ++i)
        fillNode(nodeAt(pool, i, type.nodeSize), type);
    // Has to follow fillNode, which overwrites the state field.
    chainFreeNodes(pool, type.nodeSize);
    return true;
}

bool formatPoolInBlock(S_EFFECT_POOL* pool, const S_EFFECT_NODE_TEMPLATE& type) {
    // The pool owns only the head of its block; the split-off children may belong to others.
    const uint32_t head = pool->block.size >> pool->block.splits;
    if (head <= kPoolHeaderBytes || type.nodeSize == 0)
        return false;
    // The check above keeps this subtraction from wrapping. With 1000 bytes left and 48-byte
    // nodes, 20 nodes fit and 40 bytes stay unused. A count above kMaxPoolNodes is refused, not
    // capped.
    return formatPool(pool, type, (head - kPoolHeaderBytes) / type.nodeSize);
}

// Takes from the first pool in chain order that has a free node, and returns an empty result when
// all are full. Only links and state change, so the node keeps its previous head and tail
// contents.
S_EFFECT_NODE_TAKEN takeNode(S_EFFECT_POOL* first) {
    for (S_EFFECT_POOL* pool = first; pool != nullptr; pool = pool->next) {
        S_EFFECT_NODE* node = pool->freeList;
        if (node == nullptr)
            continue;
        pool->freeList = node->next;
        if (node->next != nullptr)
            node->next->previous = nullptr;
        node->previous = nullptr;
        node->next = pool->usedList;
        if (pool->usedList != nullptr)
            pool->usedList->previous = node;
        pool->usedList = node;
        node->state = S_EFFECT_NODE::kStateUsed;
        ++pool->usedCount;
        return {node, pool};
    }
    return {};
}

void releaseNode(S_EFFECT_POOL* pool, S_EFFECT_NODE* node) {
    // Must come before unlinkNode, which clears node->next.
    if (pool->usedList == node)
        pool->usedList = node->next;
    unlinkNode(node);
    node->state = S_EFFECT_NODE::kStateFree;
    node->next = pool->freeList;
    if (pool->freeList != nullptr)
        pool->freeList->previous = node;
    pool->freeList = node;
    --pool->usedCount;
}

// Updates no stored chain head: when pool was first, the caller has to take newPool as the new
// first.
void linkPoolBefore(S_EFFECT_POOL* pool, S_EFFECT_POOL* newPool) {
    newPool->previous = pool->previous;
    newPool->next = pool;
    if (pool->previous != nullptr)
        pool->previous->next = newPool;
    pool->previous = newPool;
}

void linkNodeBefore(S_EFFECT_NODE* node, S_EFFECT_NODE* newNode) {
    newNode->previous = node->previous;
    newNode->next = node;
    if (node->previous != nullptr)
        node->previous->next = newNode;
    node->previous = newNode;
}

// Leaves the pool's list heads and count alone; releaseNode handles those.
void unlinkNode(S_EFFECT_NODE* node) {
    if (node->previous != nullptr)
        node->previous->next = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    node->previous = nullptr;
    node->next = nullptr;
}

// Returns all nodes to the free list, including those still in use, without restoring template
// contents. nodeSize must be the one the pool was formatted with.
void resetPool(S_EFFECT_POOL* pool, uint32_t nodeSize) { chainFreeNodes(pool, nodeSize); }

void resetPoolChain(S_EFFECT_POOL* first, uint32_t nodeSize) {
    for (S_EFFECT_POOL* pool = first; pool != nullptr; pool = pool->next)
        resetPool(pool, nodeSize);
}

void freeBlockChain(S_EFFECT_POOL* first) {
    S_EFFECT_POOL* pool = first;
    while (pool != nullptr) {
        // Read first, because freeBlock may release the memory that holds the pool.
        S_EFFECT_POOL* next = pool->next;
        pool->previous = nullptr;
        pool->next = nullptr;
        freeBlock(&pool->block);
        pool = next;
    }
}

// Insertion sort by usedCount, highest first, so takeNode fills the fullest pools with room first.
// Equal counts keep their order. Counts 2, 5, 3 become 5, 3, 2, but stay 2, 5, 3 if the first pool
// is pinned. Pass the chain's first pool and keep the returned one as the new first.
S_EFFECT_POOL* sortPoolChain(S_EFFECT_POOL* first) {
    if (first == nullptr)
        return nullptr;
    S_EFFECT_POOL* head = first;
    // The pool in front of which nothing may move.
    const S_EFFECT_POOL* floor = isPinnedFirst(first) ? first : nullptr;
    S_EFFECT_POOL* pool = first->next;
    while (pool != nullptr) {
        // Saved before the move, which changes pool->next.
        S_EFFECT_POOL* next = pool->next;
        S_EFFECT_POOL* before = pool->previous;
        if (before != nullptr && before != floor && before->usedCount < pool->usedCount) {
            while (before->previous != nullptr && before->previous != floor &&
                   before->previous->usedCount < pool->usedCount)
                before = before->previous;
            // Unlink, then insert in front of `before`.
            pool->previous->next = pool->next;
            if (pool->next != nullptr)
                pool->next->previous = pool->previous;
            linkPoolBefore(before, pool);
            if (before == head)
                head = pool;
        }
        pool = next;
    }
    return head;
}

} // namespace vxgl
