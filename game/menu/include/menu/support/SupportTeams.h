// The support teams of the three party members: four slots each holding a support member index
// (0 .. 11) or -1, filled slots first. These operations keep a team compact; the screen edits
// the teams only through them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace support_team {

inline constexpr int32_t kTeamCount = 3;
inline constexpr int32_t kSlotCount = 4;
inline constexpr int32_t kEmpty = -1;

using Teams = std::array<std::vector<int32_t>, kTeamCount>;

bool hasFreeSlot(const std::vector<int32_t>& team);
// Writes the member into the first empty slot; false (team unchanged) when there is none.
bool add(std::vector<int32_t>& team, int32_t member);
// Empties the member's first slot and moves the later members up one slot; false (team
// unchanged) when the member is not in the team.
bool remove(std::vector<int32_t>& team, int32_t member);
// The slot holding the member; -1 when none.
int32_t findSlot(const std::vector<int32_t>& team, int32_t member);
// Members before the first empty slot.
int32_t countFilled(const std::vector<int32_t>& team);

// Teams as the save data stores them, made fit for editing: every team gets exactly four slots,
// slots outside 0 .. 11 become empty, a member already placed in an earlier slot or team is
// dropped, and each team is compacted. True when anything had to change.
bool repair(Teams& teams);

} // namespace support_team
