// The cloth work arena: one memory block shared by every cloth object of the program, from which a
// cloth step takes its short-lived arrays (swept colliders, contacts, normals, solver scratch) in
// stack order and gives them back before it returns. Each cloth object set holds a handle on it;
// each cloth object reserves its worst-case per-step need once, when it is built.
//
// Models load on loader threads while the game thread steps cloth, so the arena has a guard: a
// step holds it from its first push to its last pop (ClothArenaStepScope), and a reservation that
// would replace the block waits for the step to end. A push checks the room left and answers null
// when the block cannot hold it; a step that cannot get its arrays only tracks its root.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vxgl {

class IMemoryAllocator;

// Allocation tag category of every cloth allocation.
inline constexpr int16_t kClothAllocCategory = 8;
// The least block a first reservation makes.
inline constexpr uint32_t kClothArenaMinimumBytes = 0x10000;

struct S_CLOTH_WORK_ARENA {
    IMemoryAllocator* allocator = nullptr; // obtains and frees the block; null until a set binds one
    uint8_t* block = nullptr;
    uint8_t* cursor = nullptr; // the top of the stack of pushes
    uint32_t capacity = 0;     // bytes of the block (kept when the block goes, so the next one is as big)
    std::atomic<uint32_t> refCount{0};
    std::recursive_mutex guard;
};

struct S_CLOTH_ARENA_HANDLE {
    IMemoryAllocator* allocator = nullptr; // the allocator the set was given
    S_CLOTH_WORK_ARENA* arena = nullptr;
    uint32_t users = 0; // objects of the set that reserved their need
};

// The program's arena, made on first use (once, whichever thread gets there first) and released
// at exit.
S_CLOTH_WORK_ARENA& clothWorkArena();

// Points the handle at the program's arena (or at arena when given) and counts it; allocator null,
// users 0.
void initArenaHandle(S_CLOTH_ARENA_HANDLE* handle, S_CLOTH_WORK_ARENA* arena = nullptr);
// Stores the allocator in the handle. An arena without an allocator is bound to it: when it keeps a
// capacity from before and the allocator is not null, a block of that capacity is made; otherwise
// its capacity, block and cursor are cleared. An arena with an allocator keeps it.
void setArenaAllocator(S_CLOTH_ARENA_HANDLE* handle, IMemoryAllocator* allocator);
// Makes the arena hold at least bytes and counts one more user; false when the handle has no arena
// or the block cannot be had.
bool reserveArena(S_CLOTH_ARENA_HANDLE* handle, uint32_t bytes);
// The same without counting a user: an object whose need grew (more colliders) renews its
// reservation.
bool renewArenaReservation(S_CLOTH_ARENA_HANDLE* handle, uint32_t bytes);
void releaseArenaUse(S_CLOTH_ARENA_HANDLE* handle);
// Drops the handle's count on the arena; the last one frees the block and unbinds the allocator.
void releaseArenaHandle(S_CLOTH_ARENA_HANDLE* handle);

// Bytes a push of n takes: n plus the 8-byte back link, brought up to a multiple of 16.
constexpr uint32_t clothArenaPushBytes(uint32_t n) {
    return (n + 23u) & ~15u;
}
// Takes n bytes at the cursor (16-byte aligned when the block is); null, with nothing moved, when
// the block has no room for them.
void* clothArenaPush(S_CLOTH_WORK_ARENA* arena, uint32_t n);
// Sets the cursor back to where the last push found it.
void clothArenaPop(S_CLOTH_WORK_ARENA* arena);

// Holds the arena's guard for one step (or one set's steps): reservations wait until it ends.
class ClothArenaStepScope {
public:
    explicit ClothArenaStepScope(S_CLOTH_WORK_ARENA* arena) : m_arena(arena) {
        if (m_arena != nullptr)
            m_arena->guard.lock();
    }
    ~ClothArenaStepScope() {
        if (m_arena != nullptr)
            m_arena->guard.unlock();
    }
    ClothArenaStepScope(const ClothArenaStepScope&) = delete;
    ClothArenaStepScope& operator=(const ClothArenaStepScope&) = delete;

private:
    S_CLOTH_WORK_ARENA* m_arena;
};

} // namespace vxgl
