// The effect memory heap: one power-of-two buddy heap the effect system gets at creation, and node
// pools carved from its blocks (or standing alone in an allocation of their own).
//
// Blocks describe themselves in place. A block of order n split k times is its head (the first
// 2^(n-k) bytes, where the header itself sits) and k children: child j starts 2^(n-j) bytes in and
// has order n-j, so a child's parent lies 2^(child order) bytes before it and any block can walk
// back to the root and the heap header 64 bytes in front of it.
//
// A pool is a block whose head starts with a 48-byte pool header; its nodes follow. Pools of one
// kind are chained; sortPoolChain keeps fuller pools first so empty ones can be given back.
//
// Locking: freeBlock takes the heap's critical section itself; allocateBlock and the pool
// operations run under the lock their caller holds (lockEffectHeap). Standalone pools have no lock;
// their owner serialises access.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

inline constexpr uint32_t kEffectHeapMinOrder = 10;
inline constexpr uint32_t kEffectHeapMaxOrder = 31;
inline constexpr uint32_t kEffectHeapHeaderBytes = 64;

struct S_EFFECT_BLOCK {
    enum Flag : uint16_t {
        FLAG_ROOT = 1u << 0,
        FLAG_HEAD_USED = 1u << 1,
        // Freeing the root gives the whole allocation back.
        FLAG_RELEASE_WITH_ROOT = 1u << 2,
    };
    uint8_t order;
    uint8_t splits;
    uint16_t flags;
    // Free bytes in the head and every child.
    uint32_t freeBytes;
    // 2^order; a standalone pool: its byte size.
    uint32_t size;
};
static_assert(sizeof(S_EFFECT_BLOCK) == 12);

// The smallest order n >= 10 with 2^n >= bytes; -1 when that is above 31.
int32_t effectBlockOrder(uint64_t bytes);

// ---- heap ----
// The root block of a new heap of at least minimumBytes (at least 1 KiB), or null without an
// allocator, when the size needs an order above 31 or the allocation fails.
S_EFFECT_BLOCK* createEffectHeap(IMemoryAllocator* allocator, uint64_t minimumBytes);
// Gives the heap (or standalone pool) that holds block back to its allocator.
void destroyEffectHeap(S_EFFECT_BLOCK* block);
// The block whose head of 2^order bytes was taken, or null when block has no room for it.
S_EFFECT_BLOCK* allocateBlock(S_EFFECT_BLOCK* block, uint32_t order);
// Frees the head of block (an answer of allocateBlock), merging free buddies on the way up.
void freeBlock(S_EFFECT_BLOCK* block);
// Under the heap lock: every block's order, splits, size and free count agree with its children.
bool validateHeap(S_EFFECT_BLOCK* block);
void lockEffectHeap(S_EFFECT_BLOCK* block);
void unlockEffectHeap(S_EFFECT_BLOCK* block);

bool isRootBlock(const S_EFFECT_BLOCK* block);
bool isHeadUsed(const S_EFFECT_BLOCK* block);
// No splits and the head free.
bool isFreeLeaf(const S_EFFECT_BLOCK* block);
// Child j (1 .. splits) and the parent of a non-root block.
S_EFFECT_BLOCK* childBlock(S_EFFECT_BLOCK* block, uint32_t j);
S_EFFECT_BLOCK* parentBlock(S_EFFECT_BLOCK* block);
S_EFFECT_BLOCK* findRootBlock(S_EFFECT_BLOCK* block);
// Free head bytes plus every child's free bytes, counted from the tree (not the free fields).
uint64_t freeBytes(const S_EFFECT_BLOCK* block);
// The block and all its children.
uint32_t blockCount(const S_EFFECT_BLOCK* block);

// ---- pools ----
// What a node type gives its pools: the node size and the bytes every node starts from.
struct S_EFFECT_NODE_TEMPLATE {
    uint32_t nodeSize;
    uint8_t head[8];
    uint8_t tail[8];
};

// The start of every pool node: eight template bytes (the word at byte 6 is the state), the list
// links, eight more template bytes; the node's own data follows.
struct S_EFFECT_NODE {
    static constexpr uint16_t kStateFree = 0;
    static constexpr uint16_t kStateUsed = 7;
    uint8_t head[6];
    uint16_t state;
    S_EFFECT_NODE* previous;
    S_EFFECT_NODE* next;
    uint8_t tail[8];
};
static_assert(sizeof(S_EFFECT_NODE) == 32);

struct S_EFFECT_POOL {
    S_EFFECT_BLOCK block;
    uint16_t nodeCount;
    uint16_t usedCount;
    S_EFFECT_POOL* previous;
    S_EFFECT_POOL* next;
    S_EFFECT_NODE* freeList;
    S_EFFECT_NODE* usedList;
};
static_assert(sizeof(S_EFFECT_POOL) == 48);

struct S_EFFECT_NODE_TAKEN {
    S_EFFECT_NODE* node = nullptr;
    S_EFFECT_POOL* pool = nullptr;
};

// A pool of nodeCount nodes in an allocation of its own (freed with the pool's block), or null
// without an allocator, for 0 or more than 65535 nodes, a node smaller than its header, or when
// the allocation fails.
S_EFFECT_POOL* createPoolBlock(IMemoryAllocator* allocator, const S_EFFECT_NODE_TEMPLATE& type, uint32_t nodeCount);
// Formats nodeCount nodes behind the pool header; false for 0 or more than 65535 nodes or a node
// smaller than its header.
bool formatPool(S_EFFECT_POOL* pool, const S_EFFECT_NODE_TEMPLATE& type, uint32_t nodeCount);
// Formats as many nodes as the head of the block holds.
bool formatPoolInBlock(S_EFFECT_POOL* pool, const S_EFFECT_NODE_TEMPLATE& type);
// The first free node of the chain, moved to the front of its pool's used list; null when every
// pool is full.
S_EFFECT_NODE_TAKEN takeNode(S_EFFECT_POOL* first);
void releaseNode(S_EFFECT_POOL* pool, S_EFFECT_NODE* node);
// Links newPool into the chain in front of pool.
void linkPoolBefore(S_EFFECT_POOL* pool, S_EFFECT_POOL* newPool);
void linkNodeBefore(S_EFFECT_NODE* node, S_EFFECT_NODE* newNode);
void unlinkNode(S_EFFECT_NODE* node);
// Every node free again, in address order.
void resetPool(S_EFFECT_POOL* pool, uint32_t nodeSize);
void resetPoolChain(S_EFFECT_POOL* first, uint32_t nodeSize);
// Unlinks every pool of the chain and frees each block.
void freeBlockChain(S_EFFECT_POOL* first);
// Sorts the chain by descending used count (stable) and answers its new first pool. A first pool
// that owns its allocation (standalone) stays first: its owner holds the chain by it.
S_EFFECT_POOL* sortPoolChain(S_EFFECT_POOL* first);

} // namespace vxgl
