// Game-mode type ids and their names. Requests name the mode they want by one of these ids; the
// factory maps the id to a class and the modes report it back through getTypeId.
#pragma once

#include <cstdint>

enum GameModeType : int32_t {
    GAME_MODE_TYPE_NONE = -1,
    GAME_MODE_TYPE_FIELDMAP = 0,
    GAME_MODE_TYPE_BATTLE = 1,
    GAME_MODE_TYPE_BALLOON_BUC = 2,
    GAME_MODE_TYPE_TITLE = 3,
    GAME_MODE_TYPE_BALLOON_SELECT = 4,
    GAME_MODE_TYPE_MONEY_GP = 5,
    GAME_MODE_TYPE_OPTION = 6,
    GAME_MODE_TYPE_LIBRARY = 7,
    GAME_MODE_TYPE_EVENT_TELOP = 8,
    GAME_MODE_TYPE_SKIP_ICON = 9,
    GAME_MODE_TYPE_CLEAR_SAVE = 10,
    GAME_MODE_TYPE_MOVIE = 11,
    GAME_MODE_TYPE_WORLDMAP = 12,
    GAME_MODE_TYPE_MESSAGE_ITEM_GP = 13,
    GAME_MODE_TYPE_GAMEOVER = 14,
    GAME_MODE_TYPE_SCREEN_CONTROLLER = 15,
    GAME_MODE_TYPE_MENU = 16,
    GAME_MODE_TYPE_CALENDAR_MENU = 17,
    GAME_MODE_TYPE_DELIVERY = 18,
    GAME_MODE_TYPE_REINFORCE_FRAGMENT = 19,
    GAME_MODE_TYPE_SAVELOAD = 20,
    GAME_MODE_TYPE_SAVELOAD_MENU_SELECT = 21,
    GAME_MODE_TYPE_EVENT_ITEM_SELECT = 22,
    GAME_MODE_TYPE_EXTRA = 23,
    GAME_MODE_TYPE_DLCBGM = 24,
    GAME_MODE_TYPE_SCHOOL_MAP = 25,
    GAME_MODE_TYPE_QUEST = 26,
    GAME_MODE_TYPE_STDSAVELOAD = 27,
    GAME_MODE_TYPE_COSTUME = 28,
    GAME_MODE_TYPE_MESSAGE_LOG = 29,
    GAME_MODE_TYPE_CRAFT = 30,
    GAME_MODE_TYPE_ZOZ_IPU = 31,
    GAME_MODE_TYPE_FREE_SPACE = 32,
    GAME_MODE_TYPE_TOWN_MAP = 33,
    GAME_MODE_TYPE_CHAPTER_TITLE = 34,
    GAME_MODE_TYPE_TIMEZONE_TITLE = 35,
    GAME_MODE_TYPE_SUPPORT_EQUIP = 36,
    GAME_MODE_TYPE_EVENT_INFORMATION = 37,
    GAME_MODE_TYPE_DEBUG_EVENT_FLAG = 38,
    GAME_MODE_TYPE_DEBUG_EVENT_CHECK = 39,
    GAME_MODE_TYPE_DEBUG_USER_DATA = 40,
    GAME_MODE_TYPE_DEBUG_PARTY = 41,
    GAME_MODE_TYPE_DEBUG_ITEM = 42,
    GAME_MODE_TYPE_DEBUG_KNOWLEDGE = 43,
    GAME_MODE_TYPE_DEBUG_WORLDMAP_ROUTE = 44,
    GAME_MODE_TYPE_DEBUG_WORLDMAP_POINTER = 45,
    GAME_MODE_TYPE_DEBUG_LIBRARY = 46,
    GAME_MODE_TYPE_DEBUG_EXTRA = 47,
    GAME_MODE_TYPE_DEBUG_MIX_DEBUG = 48,
    GAME_MODE_TYPE_DEBUG_FRAGMENT = 49,
    GAME_MODE_TYPE_DEBUG_GROWTH = 50,
    GAME_MODE_TYPE_DEBUG_TOWN_MAP = 51,
    GAME_MODE_TYPE_DEBUG_FS_GROW = 52,
};

inline constexpr int32_t kGameModeTypeCount = 53;
inline constexpr const char* kInvalidGameModeName = "INVALID GAMEMODE(check IGameModeTagName.h)";

// The "GAME_MODE_TYPE_INFO_" name of a type id 0..52, else the invalid-mode name.
const char* getGameModeTypeName(int32_t type);

inline bool isValidGameModeType(int32_t type) { return type >= 0 && type < kGameModeTypeCount; }

// Render priorities of the modes that do not draw at the default 0; lower draws first.
inline constexpr int32_t kRenderPriorityGameOver = 100;
inline constexpr int32_t kRenderPriorityMovie = 100;
inline constexpr int32_t kRenderPriorityBalloonBuc = 150;
inline constexpr int32_t kRenderPriorityBalloonSelect = 200;
inline constexpr int32_t kRenderPriorityEventItemSelect = 200;
inline constexpr int32_t kRenderPriorityMoneyGp = 200;
inline constexpr int32_t kRenderPrioritySkipIcon = 200;
inline constexpr int32_t kRenderPriorityClearSave = 1000;
inline constexpr int32_t kRenderPriorityEventTelop = 1000;
inline constexpr int32_t kRenderPriorityMessageItemGp = 1000;
inline constexpr int32_t kRenderPriorityMessageLog = 32766;
