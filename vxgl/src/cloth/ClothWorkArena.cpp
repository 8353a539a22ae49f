// The shared cloth work arena.
#include "vxgl/cloth/ClothWorkArena.h"

#include <cstring>
#include <new>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {
namespace {

// Hands out short-lived arrays from one block, in stack order, to the cloth objects that share it.
// A handle joins an arena and counts as a reference, names an allocator and reserves bytes; then
// clothArenaPush and clothArenaPop move the cursor. The last handle to leave frees the block.
// Reserving, setting the allocator and leaving take the guard, while push and pop do not.
constexpr S_ALLOC_TAG kArenaTag{kClothAllocCategory, 0, nullptr};

// Frees a block that is still held when the program ends.
struct ArenaHolder {
    S_CLOTH_WORK_ARENA arena;
    ~ArenaHolder() {
        if (arena.block != nullptr && arena.allocator != nullptr)
            arena.allocator->free(arena.block);
    }
};

ArenaHolder* g_holder = nullptr;
std::once_flag g_holderOnce;

void freeBlock(S_CLOTH_WORK_ARENA* arena) {
    if (arena->block != nullptr && arena->allocator != nullptr)
        arena->allocator->free(arena->block);
    arena->block = nullptr;
    arena->cursor = nullptr;
}

bool allocateBlock(S_CLOTH_WORK_ARENA* arena) {
    arena->block = arena->allocator != nullptr
                       ? static_cast<uint8_t*>(arena->allocator->allocate(arena->capacity, kArenaTag))
                       : nullptr;
    arena->cursor = arena->block;
    return arena->block != nullptr;
}

bool reserve(S_CLOTH_ARENA_HANDLE* handle, uint32_t bytes) {
    S_CLOTH_WORK_ARENA* arena = handle->arena;
    if (arena == nullptr)
        return false;
    std::lock_guard lock(arena->guard);
    if (arena->block == nullptr) {
        // The capacity is kept even if there is no allocator yet; setArenaAllocator then allocates
        // that amount.
        arena->capacity = bytes > kClothArenaMinimumBytes ? bytes : kClothArenaMinimumBytes;
        return allocateBlock(arena);
    }
    if (arena->capacity >= bytes)
        return true;
    // A step of this thread still has arrays on the block: replacing it now would pull them away.
    if (arena->cursor != arena->block)
        return false;
    freeBlock(arena);
    arena->capacity = bytes;
    return allocateBlock(arena);
}

} // namespace

S_CLOTH_WORK_ARENA& clothWorkArena() {
    std::call_once(g_holderOnce, [] {
        static ArenaHolder holder;
        g_holder = &holder;
    });
    return g_holder->arena;
}

void initArenaHandle(S_CLOTH_ARENA_HANDLE* handle, S_CLOTH_WORK_ARENA* arena) {
    handle->arena = arena != nullptr ? arena : &clothWorkArena();
    handle->arena->refCount.fetch_add(1, std::memory_order_acq_rel);
    handle->allocator = nullptr;
    handle->users = 0;
}

void setArenaAllocator(S_CLOTH_ARENA_HANDLE* handle, IMemoryAllocator* allocator) {
    handle->allocator = allocator;
    S_CLOTH_WORK_ARENA* arena = handle->arena;
    if (arena == nullptr)
        return;
    std::lock_guard lock(arena->guard);
    // The first allocator given to the arena stays, because the block has to go back to the one it
    // came from.
    if (arena->allocator != nullptr)
        return;
    arena->allocator = allocator;
    if (arena->capacity != 0 && allocator != nullptr) {
        allocateBlock(arena);
    } else {
        arena->capacity = 0;
        arena->block = nullptr;
        arena->cursor = nullptr;
    }
}

bool reserveArena(S_CLOTH_ARENA_HANDLE* handle, uint32_t bytes) {
    if (!reserve(handle, bytes))
        return false;
    ++handle->users;
    return true;
}

// Grows the block like reserveArena but does not count another user.
bool renewArenaReservation(S_CLOTH_ARENA_HANDLE* handle, uint32_t bytes) {
    return reserve(handle, bytes);
}

void releaseArenaUse(S_CLOTH_ARENA_HANDLE* handle) {
    if (handle->users > 0)
        --handle->users;
}

void releaseArenaHandle(S_CLOTH_ARENA_HANDLE* handle) {
    S_CLOTH_WORK_ARENA* arena = handle->arena;
    if (arena == nullptr)
        return;
    handle->arena = nullptr;
    std::lock_guard lock(arena->guard);
    // fetch_sub returns the count before the change, so 1 means that this was the last handle.
    // Clearing the allocator lets a later handle bring its own.
    if (arena->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        freeBlock(arena);
        arena->allocator = nullptr;
    }
}

void* clothArenaPush(S_CLOTH_WORK_ARENA* arena, uint32_t n) {
    if (arena == nullptr || arena->block == nullptr)
        return nullptr;
    const uint64_t used = uint64_t(arena->cursor - arena->block);
    // Rounds n plus 8 bytes up to a multiple of 16: 8 gives 16, 9 gives 32. The 64-bit sum cannot
    // wrap for a large n.
    const uint64_t step = (uint64_t(n) + 23u) & ~uint64_t(15);
    if (used + step > arena->capacity)
        return nullptr;
    uint8_t* start = arena->cursor;
    arena->cursor += step;
    // The last 8 bytes of each piece keep its start, which is how clothArenaPop finds the way back
    // without a size. Pops must therefore come in reverse order of the pushes.
    std::memcpy(arena->cursor - 8, &start, sizeof start);
    return start;
}

void clothArenaPop(S_CLOTH_WORK_ARENA* arena) {
    if (arena == nullptr || arena->cursor == nullptr || arena->cursor == arena->block)
        return;
    uint8_t* previous = nullptr;
    std::memcpy(&previous, arena->cursor - 8, sizeof previous);
    arena->cursor = previous;
}

} // namespace vxgl
