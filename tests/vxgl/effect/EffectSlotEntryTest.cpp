// Tests of the effect slot entry's forwarding: a dead entry calls nobody, a live one calls every member
// even after a true answer, and the draw counts sum with every member seeing the same base index.
#include "vxgl/effect/EffectSlotEntry.h"
#include "vxgl/effect/Effect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vxgl;

// Stands in for a real effect: it logs each call and gives back a fixed answer or draw count. One
// log serves all six overrides, so a test can tell how often a member was called and with which
// values.
class RecordingEffect final : public CEffect {
public:
    RecordingEffect(bool answer, int32_t draws) : m_answer(answer), m_draws(draws) {}
    bool simulateGpu(void* context, float dt, bool keepBuffers, int32_t pass) override {
        calls.push_back({context, dt, keepBuffers, pass, 0});
        return m_answer;
    }
    bool recordGpu(void* list, float dt, bool keepBuffers, int32_t pass) override {
        calls.push_back({list, dt, keepBuffers, pass, 0});
        return m_answer;
    }
    int32_t countKind10Draws(void* target, void*, int32_t base) override { return draw(target, base); }
    int32_t recordKind10Draws(void* list, void*, int32_t base) override { return draw(list, base); }
    // Multiplies by ten so that a sum from the kind 11 calls cannot be mistaken for one from the
    // kind 10 calls.
    int32_t countKind11Draws(void* target, void*, int32_t base) override { return draw(target, base) * 10; }
    int32_t recordKind11Draws(void* list, void*, int32_t base) override { return draw(list, base) * 10; }

    struct Call {
        void* target;
        float dt;
        bool keep;
        int32_t pass;
        int32_t base;
    };
    std::vector<Call> calls;

private:
    // Logs the base index and fills the fields a draw call does not have with zeros. The second
    // pointer of the four draw overrides is not logged.
    int32_t draw(void* target, int32_t base) {
        calls.push_back({target, 0.0f, false, 0, base});
        return m_draws;
    }
    bool m_answer;
    int32_t m_draws;
};

TEST(EffectSlotEntry, LiveEntriesCallEveryMemberAndDeadOnesNobody) {
    // The member that answers true comes first. A loop that stopped at the first true answer would
    // leave the other two with empty logs.
    RecordingEffect first(true, 2), second(false, 0), third(false, 5);
    CEffect* members[] = {&first, &second, &third};
    S_EFFECT_SLOT_ENTRY entry;
    entry.members = members;
    entry.memberCount = 3;
    int context = 0;

    EXPECT_EQ(updateMembers(entry, &context, 0.5, 1, 3), 0u);
    EXPECT_TRUE(first.calls.empty()) << "the live bit is clear";

    entry.flags = S_EFFECT_SLOT_ENTRY::kLive;
    // One true answer among three gives 1. The 1 and 3 passed here arrive as the keep flag and the
    // pass number.
    EXPECT_EQ(updateMembers(entry, &context, 0.5, 1, 3), 1u);
    for (RecordingEffect* e : {&first, &second, &third}) {
        ASSERT_EQ(e->calls.size(), 1u) << "no early stop after a true answer";
        EXPECT_EQ(e->calls[0].target, &context);
        EXPECT_EQ(e->calls[0].dt, 0.5f);
        EXPECT_TRUE(e->calls[0].keep);
        EXPECT_EQ(e->calls[0].pass, 3);
    }
    CEffect* quiet[] = {&second, &third};
    entry.members = quiet;
    entry.memberCount = 2;
    EXPECT_EQ(recordMemberUpdates(entry, &context, 0.25, 0, 1), 0u);
    // Reads the last entry because this member still has its call from the update above in the
    // log.
    EXPECT_FALSE(second.calls.back().keep);
}

TEST(EffectSlotEntry, DrawCountsSumOverMembersWithTheSameBaseIndex) {
    RecordingEffect first(false, 2), second(false, 0), third(false, 5);
    CEffect* members[] = {&first, &second, &third};
    S_EFFECT_SLOT_ENTRY entry; // the sums do not look at the live bit
    entry.members = members;
    entry.memberCount = 3;
    int target = 0, out = 0;
    // The sum is 2 + 0 + 5 = 7, and for the B forms 20 + 0 + 50 = 70. The zero in the middle shows
    // that a member without draws does not end the loop.
    EXPECT_EQ(collectMembersA(entry, &target, &out, 9), 7u);
    EXPECT_EQ(recordMembersA(entry, &target, &out, 9), 7u);
    EXPECT_EQ(collectMembersB(entry, &target, &out, 9), 70u);
    EXPECT_EQ(recordMembersB(entry, &target, &out, 9), 70u);
    // A base index that moved on with each count would read 9, 11, 11 over the three members; each
    // must see 9.
    for (RecordingEffect* e : {&first, &second, &third})
        for (const RecordingEffect::Call& c : e->calls)
            EXPECT_EQ(c.base, 9);
    entry.memberCount = 0;
    EXPECT_EQ(collectMembersA(entry, &target, &out, 9), 0u);
}

} // namespace
