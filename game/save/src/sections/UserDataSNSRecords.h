// The phone's save state that UserDataSNS.cpp keeps: talk matters, journal, monster, map changes,
// juke box, chat groups and lines. Private to the save library: the section works on it, and the
// tests' reader (tests/support/save) looks at it.
#pragma once

#include <cstdint>

#include "save/sections/UserDataSNS.h"

namespace snsrecords {

// The monster tag of no monster.
inline constexpr uint8_t kNoMonster = 255;

struct SnsState {
    int32_t talkMatter[UserDataSNS::kTalkMatterCount] = {};
    uint8_t journal[UserDataSNS::kJournalBytes] = {};
    uint8_t monsterTag = kNoMonster;
    uint8_t stuffed[UserDataSNS::kStuffedBytes] = {};
    uint8_t gameState = 0;
    uint8_t mapChangeCount = 0;
    uint8_t newChat = 0;
    int32_t monsterParam[UserDataSNS::kMonsterValues] = {};
    int32_t skin = 0;
    int32_t monsterParamSum[UserDataSNS::kMonsterValues] = {};
    int32_t jukeBox[UserDataSNS::kJukeBoxCount] = {};
    TableChatGroup groups[UserDataSNS::kGroupCount];
    ChatLineEntry lines[UserDataSNS::kChatLineCount];
};

extern SnsState g_snsState;

} // namespace snsrecords
