// The game-mode factory: builds the mode class of a request's type. Each subsystem that owns a
// mode class registers a creator for its type; the creator allocates the mode in the User heap
// (createGameObject) with the arguments its class takes from the request.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeCreateData.h"

class GameModeManager;
class IGameMode;

using GameModeCreator = IGameMode* (*)(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

// True for the types that have a mode class (12, 17, 18, 26, 31, 38 and 40 to 52 have none).
bool isBuildableGameModeType(int32_t type);
// Installs (or, with null, removes) the creator of a type. False for a type that has no mode
// class: those always build nothing.
bool registerGameModeCreator(int32_t type, GameModeCreator creator);
GameModeCreator getGameModeCreator(int32_t type);
// The mode for data's type, not yet attached or started; null when the type builds nothing, no
// creator is registered or the allocation fails.
IGameMode* createMode(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

// Constructor arguments that the factory derives from a request rather than copying.
inline constexpr int32_t kFreeSpaceVariantFreeSpace = 1;
inline constexpr int32_t kFreeSpaceVariantExtra = 2;
inline int32_t getCostumeVariant(const GAMEMODE_CREATE_DATA& data) { return data.m_menuArg != 0 ? 0 : 1; }
