// The skill hit sequence: each hit's share, the reset after the last hit and group ends, with a
// damage manager that records what reaches it.
#include <gtest/gtest.h>

#include <vector>

#include "battle/model/BtlDamageMgr.h"
#include "battle/model/chara/BtlHitRecord.h"

namespace {

// Records the hits that reach it.
class RecordingDamageMgr final : public BtlDamageMgr {
public:
    // Runs hit sequences on a BtlHitRecord and looks at what reaches the damage manager. A
    // sequence begins with start, then setTargets and setKeepRate adjust it, and each hit call
    // goes through the handler to executeHit, which stores one of these entries. The record counts
    // the hits itself and resets after the last one, so its settings have to be given again for a
    // new sequence.
    struct Hit {
        int32_t userBattleId;
        int32_t skillNo;
        float rate;
    };
    void executeHit(BtlHitRecord& request) override {
        // The values are copied out because the record resets after its last hit; a kept reference
        // would then show a user id of -1.
        hits.push_back(Hit{request.getUserBattleId(), request.getSkillNo(), request.getRate()});
    }
    const std::vector<Hit>& getDealtHits() const { return hits; }
    std::vector<Hit> hits;
};

struct HitShareCase {
    int32_t hitCount;
    int32_t repeats;
    bool keepRate;
    float given;
    float dealt;
};

TEST(BtlHitRecordTest, ARateOfExactlyOneBecomesAnEqualShareUnlessTheRecordKeepsIt) {
    // A given rate of exactly 1 becomes repeats / hitCount: 1/4 for four hits, 2/2 for two hits
    // with two repeats. Repeats of 0 count as 1, giving 1/3. A rate of 0.5 passes unchanged.
    const HitShareCase cases[] = {
        {4, 1, false, 1.0f, 0.25f}, {2, 2, false, 1.0f, 1.0f}, {4, 1, false, 0.5f, 0.5f},
        {4, 1, true, 1.0f, 1.0f},   {1, 1, false, 1.0f, 1.0f}, {3, 0, false, 1.0f, 1.0f / 3.0f},
    };
    for (const HitShareCase& c : cases) {
        RecordingDamageMgr damage;
        // A new record for each row, since a sequence of several hits is left unfinished after the
        // single hit made here.
        BtlHitRecord record(BtlDamageMgr::hitHandlerOf(&damage));
        record.start(BtlHitRecord::kSourceSkill, 7, 3, -1, c.hitCount);
        record.setTargets(0, c.repeats);
        record.setKeepRate(c.keepRate);
        record.hit(1, 2, c.given);
        ASSERT_EQ(damage.getDealtHits().size(), 1u) << c.hitCount << " x " << c.repeats;
        EXPECT_FLOAT_EQ(damage.getDealtHits()[0].rate, c.dealt) << c.hitCount << " x " << c.repeats;
        EXPECT_EQ(damage.getDealtHits()[0].userBattleId, 3);
        EXPECT_EQ(damage.getDealtHits()[0].skillNo, 7);
    }
}

TEST(BtlHitRecordTest, NoSequenceDealsNothingAndTheLastHitResetsTheRecord) {
    RecordingDamageMgr damage;
    BtlHitRecord record(BtlDamageMgr::hitHandlerOf(&damage));
    record.hit(1, 1, 1.0f);
    EXPECT_TRUE(damage.getDealtHits().empty());

    record.start(BtlHitRecord::kSourceSupport, 4, 9, 20, 2);
    record.setTargets(1, 2);
    // Two hits times two repeats make four, so three leave the sequence one short of its reset.
    for (int32_t i = 0; i < 3; ++i)
        record.hit(5, 6, 1.0f);
    EXPECT_TRUE(record.isRunning());
    EXPECT_EQ(record.getHitsDone(), 3);
    record.hit(7, 8, 0.4f);
    EXPECT_EQ(damage.getDealtHits().size(), 4u);
    // Reset after hitCount x repeats hits; the rate, the last values and the repeats stay.
    EXPECT_FALSE(record.isRunning());
    EXPECT_EQ(record.getHitsDone(), 0);
    EXPECT_EQ(record.getUserBattleId(), -1);
    EXPECT_EQ(record.getValue20(), -1);
    EXPECT_EQ(record.getTargetMode(), 0);
    EXPECT_EQ(record.getRepeats(), 2);
    EXPECT_FLOAT_EQ(record.getRate(), 0.4f);
    EXPECT_EQ(record.getLastA(), 7);
    EXPECT_EQ(record.getLastB(), 8);
}

TEST(BtlHitRecordTest, GroupEndsFollowTheGroupSizeAndOddRepeatsNeverDivideByZero) {
    struct Case {
        int32_t hitCount;
        int32_t repeats;
        std::vector<bool> ends;
    };
    const Case cases[] = {
        {6, 2, {false, false, true, false, false, true}},
        {4, 1, {false, false, false, true}},
        // Repeats below 1 count as 1; more repeats than hits make every hit its own group.
        {3, 0, {false, false, true}},
        {2, 5, {true, true}},
    };
    for (const Case& c : cases) {
        // This record has no damage handler. Its hits still advance the count, which is all the
        // group ends depend on.
        BtlHitRecord record;
        record.start(0, 0, 0, -1, c.hitCount);
        record.setTargets(0, c.repeats);
        for (size_t i = 0; i < c.ends.size(); ++i) {
            // Asked before the hit, so the answer concerns the hit about to be made. With 6 hits
            // and 2 repeats a group has 3, ending at the third and sixth; 2/5 would give a group
            // of 0, which has to count as 1.
            EXPECT_EQ(record.isGroupEnd(), c.ends[i]) << c.hitCount << " x " << c.repeats << " hit " << i;
            record.hit(0, 0, 1.0f);
        }
    }
}

} // namespace
