// An entry of an effect object's slot table and the operations that hand one per-frame request to
// every effect of the entry and combine their answers. The entry only reads its member list.
#pragma once

#include <cstdint>

namespace vxgl {

class CEffect;

struct S_EFFECT_SLOT_ENTRY {
    // Bit 1: the entry is live.
    static constexpr uint32_t kLive = 2u;
    uint32_t flags = 0;
    CEffect* const* members = nullptr;
    uint32_t memberCount = 0;
};

// Every member's GPU pass (immediate, or recorded into a display list); 1 when the entry is live and
// some member answered true, 0 without calling anyone when it is not live. Every member is called.
// The layer index is the members' keep-buffers switch (non-zero keeps them).
uint32_t updateMembers(const S_EFFECT_SLOT_ENTRY& entry, void* context, double time, uint32_t layer, int32_t pass);
uint32_t recordMemberUpdates(const S_EFFECT_SLOT_ENTRY& entry, void* displayList, double time, uint32_t layer,
                             int32_t pass);

// The sums of the members' draw counts of the two node kinds, every member given the same base index;
// the flags are the caller's to test.
uint32_t collectMembersA(const S_EFFECT_SLOT_ENTRY& entry, void* context, void* out, uint32_t base);
uint32_t recordMembersA(const S_EFFECT_SLOT_ENTRY& entry, void* displayList, void* out, uint32_t base);
uint32_t collectMembersB(const S_EFFECT_SLOT_ENTRY& entry, void* context, void* out, uint32_t base);
uint32_t recordMembersB(const S_EFFECT_SLOT_ENTRY& entry, void* displayList, void* out, uint32_t base);

} // namespace vxgl
