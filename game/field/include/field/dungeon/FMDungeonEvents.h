// The short events the dungeon entry and exit play on the player, built from event command words
// (each list ends with ECT_END): the walk to the entrance, the warp of a mission, the jump into the
// entrance and the way out. The events that leave the map end on a wave and a black fade.
#pragma once

#include <cstdint>
#include <vector>

namespace dungeonevent {

// The voices of the warp, one chosen at random.
inline constexpr int32_t kWarpVoices[2] = {8280, 8281};
inline constexpr int32_t kJumpVoice = 8280;

// How the player turns towards the entrance before walking there: the turn motion, the division
// word of its motion and the turn time (hundredths of a second).
struct WalkInTurn {
    int32_t motion = 0;
    int32_t division = 1;
    int32_t time = 20;
};
// The turn for an angle difference d (radians, -pi .. pi) between the way to the entrance and the
// player's facing.
WalkInTurn chooseWalkInTurn(float d);

// player: the player's character number; angle: the way to the entrance, radians; x, z: the
// entrance in whole field units.
std::vector<uint32_t> buildWalkInEvent(int32_t player, float angle, const WalkInTurn& turn, int32_t x, int32_t z);
std::vector<uint32_t> buildWarpEvent(int32_t player, int32_t voice);
std::vector<uint32_t> buildJumpInEvent(int32_t player);
std::vector<uint32_t> buildExitEvent(int32_t player);

// Starts the words as an unnumbered event on the field with the field left as it is (the state
// queue's event hold is set first). False when there is no event manager.
bool startDungeonEvent(const std::vector<uint32_t>& words);

} // namespace dungeonevent
