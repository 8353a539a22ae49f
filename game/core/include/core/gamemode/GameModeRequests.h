// What a game-mode request asks (push, pop, change, clear, add, remove a type) with the record
// it carries, and the layer numbers the requests and the find functions take.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeCreateData.h"

enum GameModeRequestKind : int32_t {
    GAME_MODE_REQUEST_PUSH = 0,
    GAME_MODE_REQUEST_POP = 1,
    GAME_MODE_REQUEST_CHANGE = 2,
    GAME_MODE_REQUEST_CLEAR = 3,
    GAME_MODE_REQUEST_ADD = 4,
    GAME_MODE_REQUEST_REMOVE_TYPE = 5,
};

struct GameModeRequest {
    int32_t kind = GAME_MODE_REQUEST_PUSH;
    GAMEMODE_CREATE_DATA data;
};

inline constexpr int32_t kGameModeLayerCount = 3;
// A layer argument of this or more means every layer in the find functions.
inline constexpr int32_t kGameModeAllLayers = 3;

