// Support team edits.
#include "menu/support/SupportTeams.h"

#include <algorithm>
#include <utility>

#include "data/battle/SupportMember.h"

namespace support_team {

bool hasFreeSlot(const std::vector<int32_t>& team) {
    return std::find(team.begin(), team.end(), kEmpty) != team.end();
}

bool add(std::vector<int32_t>& team, int32_t member) {
    const auto free = std::find(team.begin(), team.end(), kEmpty);
    if (free == team.end())
        return false;
    *free = member;
    return true;
}

// Later members move up one slot so that the filled slots stay together at the front, which
// countFilled() relies on. Removing 4 from {4, 7, 9} gives {7, 9, kEmpty}.
bool remove(std::vector<int32_t>& team, int32_t member) {
    const int32_t k = findSlot(team, member);
    if (k < 0)
        return false;
    team[size_t(k)] = kEmpty;
    for (size_t j = size_t(k) + 1; j < team.size(); ++j) {
        if (team[j] == kEmpty)
            continue;
        team[j - 1] = team[j];
        team[j] = kEmpty;
    }
    return true;
}

int32_t findSlot(const std::vector<int32_t>& team, int32_t member) {
    const auto it = std::find(team.begin(), team.end(), member);
    return it != team.end() ? int32_t(it - team.begin()) : -1;
}

int32_t countFilled(const std::vector<int32_t>& team) {
    return int32_t(std::find(team.begin(), team.end(), kEmpty) - team.begin());
}

// Rebuilds each team from its valid members, packed to the front and filled up to kSlotCount. The
// placed flags are shared by the teams, so a member found twice stays in the earlier place: {5, 2}
// followed by {5, 8} leaves the second team with just 8, in its first slot.
bool repair(Teams& teams) {
    bool changed = false;
    std::array<bool, kSupportMemberCount> placed{};
    for (std::vector<int32_t>& team : teams) {
        std::vector<int32_t> kept;
        for (size_t s = 0; s < team.size() && s < size_t(kSlotCount); ++s) {
            const int32_t m = team[s];
            // Validity is tested first because m indexes placed.
            if (SupportMember::isValid(m) && !placed[size_t(m)]) {
                placed[size_t(m)] = true;
                kept.push_back(m);
            }
        }
        kept.resize(size_t(kSlotCount), kEmpty);
        if (kept != team) {
            changed = true;
            team = std::move(kept);
        }
    }
    return changed;
}

} // namespace support_team
