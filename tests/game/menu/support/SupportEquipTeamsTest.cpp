// The support team edits and the repair of stored teams, as tables of teams before and after.
#include <gtest/gtest.h>

#include <vector>

#include "menu/support/SupportTeams.h"

namespace {

using Team = std::vector<int32_t>;

// Slots hold member numbers and -1 marks a free one. Member 0 is valid, so a test for emptiness
// must compare with -1, not with zero. Filled slots stay at the front: removing 5 from {3, 5, 7,
// -1} moves 7 forward and gives {3, 7, -1, -1}.
TEST(SupportEquipTeams, EditsKeepTheTeamCompactAndRefuseWhatCannotApply) {
    struct Case {
        const char* what;
        Team before;
        bool add; // else remove
        int32_t member;
        Team after;
        // False goes with an unchanged team: a refused edit must leave the slots as they were.
        bool applied;
    } cases[] = {
        {"a removed member's gap closes", {3, 5, 7, -1}, false, 5, {3, 7, -1, -1}, true},
        {"removing the first of a full team", {1, 2, 3, 4}, false, 1, {2, 3, 4, -1}, true},
        {"removing the last member", {1, 2, 3, 4}, false, 4, {1, 2, 3, -1}, true},
        {"removing a member not in the team", {1, 2, -1, -1}, false, 9, {1, 2, -1, -1}, false},
        {"a new member fills the first free slot", {1, 2, 3, -1}, true, 8, {1, 2, 3, 8}, true},
        {"an empty team takes a member in slot 0", {-1, -1, -1, -1}, true, 0, {0, -1, -1, -1}, true},
        {"a full team refuses a member", {1, 2, 3, 4}, true, 8, {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        Team team = c.before;
        const bool applied = c.add ? support_team::add(team, c.member) : support_team::remove(team, c.member);
        EXPECT_EQ(team, c.after) << c.what;
        EXPECT_EQ(applied, c.applied) << c.what;
        // Runs on the team after the edit, refused or not, so both queries must agree on four
        // slots: {1, 2, 3, 8} counts 4 and has none free.
        EXPECT_EQ(support_team::hasFreeSlot(team), support_team::countFilled(team) < 4) << c.what;
    }
}

// Earlier places win across all three teams. With {4, 4, 5, -1}, {5, 6, -1, -1} and {6, 4, 7, -1},
// the second 4 goes, then the 5 of the second team, then 6 and 4 of the third, which keeps only 7.
TEST(SupportEquipTeams, StoredTeamsAreRepairedBeforeUse) {
    struct Case {
        const char* what;
        support_team::Teams stored;
        support_team::Teams repaired;
        bool changed;
    } cases[] = {
        {"sound teams stay as they are",
         {Team{0, 1, -1, -1}, Team{2, -1, -1, -1}, Team{-1, -1, -1, -1}},
         {Team{0, 1, -1, -1}, Team{2, -1, -1, -1}, Team{-1, -1, -1, -1}},
         false},
        {"slots outside 0..11 become empty and the team closes up",
         {Team{12, 3, -7, 11}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         {Team{3, 11, -1, -1}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         true},
        {"a member placed earlier in the team or in an earlier team is dropped",
         {Team{4, 4, 5, -1}, Team{5, 6, -1, -1}, Team{6, 4, 7, -1}},
         {Team{4, 5, -1, -1}, Team{6, -1, -1, -1}, Team{7, -1, -1, -1}},
         true},
        {"a gap before a member closes",
         {Team{-1, 2, -1, 3}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         {Team{2, 3, -1, -1}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         true},
        {"a team of the wrong length gets four slots",
         {Team{1}, Team{}, Team{2, 3, 4, 5, 6}},
         {Team{1, -1, -1, -1}, Team{-1, -1, -1, -1}, Team{2, 3, 4, 5}},
         true},
    };
    for (const Case& c : cases) {
        support_team::Teams teams = c.stored;
        // The repair works in place, so it must run before the teams are compared.
        EXPECT_EQ(support_team::repair(teams), c.changed) << c.what;
        EXPECT_EQ(teams, c.repaired) << c.what;
    }
}

} // namespace
