/*
 * Fans one call on a slot entry out to its member effects and folds their answers into one number.
 * Simulation and its recording go through anyMember, which answers 0 for an entry that is not live
 * and otherwise 1 if a member returned true. The draw calls go through sumMembers, which adds the
 * members' results and does not look at the live flag.
 */
#include "vxgl/effect/EffectSlotEntry.h"

#include "vxgl/effect/Effect.h"

namespace vxgl {

namespace {

template <class Call> uint32_t anyMember(const S_EFFECT_SLOT_ENTRY& entry, Call call) {
    if ((entry.flags & S_EFFECT_SLOT_ENTRY::kLive) == 0)
        return 0;
    bool any = false;
    // The call stands left of the or, so every member runs even after one has returned true.
    // Swapping the operands would skip the remaining members.
    for (uint32_t i = 0; i < entry.memberCount; ++i)
        any = call(*entry.members[i]) || any;
    return any ? 1u : 0u;
}

template <class Call> uint32_t sumMembers(const S_EFFECT_SLOT_ENTRY& entry, Call call) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < entry.memberCount; ++i)
        sum += uint32_t(call(*entry.members[i]));
    return sum;
}

} // namespace

uint32_t updateMembers(const S_EFFECT_SLOT_ENTRY& entry, void* context, double time, uint32_t layer, int32_t pass) {
    return anyMember(entry, [&](CEffect& e) { return e.simulateGpu(context, float(time), layer != 0, pass); });
}

uint32_t recordMemberUpdates(const S_EFFECT_SLOT_ENTRY& entry, void* displayList, double time, uint32_t layer,
                             int32_t pass) {
    return anyMember(entry, [&](CEffect& e) { return e.recordGpu(displayList, float(time), layer != 0, pass); });
}

uint32_t collectMembersA(const S_EFFECT_SLOT_ENTRY& entry, void* context, void* out, uint32_t base) {
    return sumMembers(entry, [&](CEffect& e) { return e.countKind10Draws(context, out, int32_t(base)); });
}

uint32_t recordMembersA(const S_EFFECT_SLOT_ENTRY& entry, void* displayList, void* out, uint32_t base) {
    return sumMembers(entry, [&](CEffect& e) { return e.recordKind10Draws(displayList, out, int32_t(base)); });
}

uint32_t collectMembersB(const S_EFFECT_SLOT_ENTRY& entry, void* context, void* out, uint32_t base) {
    return sumMembers(entry, [&](CEffect& e) { return e.countKind11Draws(context, out, int32_t(base)); });
}

uint32_t recordMembersB(const S_EFFECT_SLOT_ENTRY& entry, void* displayList, void* out, uint32_t base) {
    return sumMembers(entry, [&](CEffect& e) { return e.recordKind11Draws(displayList, out, int32_t(base)); });
}

} // namespace vxgl
