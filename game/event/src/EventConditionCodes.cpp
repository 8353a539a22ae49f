// The condition code table and the rule of every code.
#include "event/EventConditionCodes.h"

#include <climits>
#include <cstdlib>

#include "event/EventCheck.h"
#include "save/sections/CalendarDate.h"
#include "save/party/PartyMember.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/FriendQuery.h"
#include "save/sections/UserDataFriend.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataMission.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"

namespace {

// Decides whether a single event start condition holds. Each row gives a code's length in words,
// the trigger kind it answers, or -1 for a plain condition, and its name. evaluateEventCondition
// finds the row, then sends plain codes to evaluatePlain, which looks at saved state and services,
// and trigger codes to evaluateTrigger, which looks mainly at the query. Rows are found by
// position, so inserting or moving one changes the meaning of all codes behind it. The length
// includes the code word: a date condition of 4 words has three operands.
const EventConditionCodeInfo kConditionCodes[kEventConditionCodeCount] = {
    {2, -1, "EVENT_CONDITION_MAP_FIELDMAP_BE"}, // 00
    {8, -1, "EVENT_CONDITION_MAP_FIELDMAP_RECT"}, // 01
    {2, -1, "EVENT_CONDITION_MAP_FIELDAREA_BE"}, // 02
    {2, -1, "EVENT_CONDITION_MAP_WORLDMAP_POINTER_BE"}, // 03
    {2, -1, "EVENT_CONDITION_MAP_COLLECL_NUM"}, // 04
    {5, -1, "EVENT_CONDITION_ITEM_MT"}, // 05
    {5, -1, "EVENT_CONDITION_ITEM_LT"}, // 06
    {5, -1, "EVENT_CONDITION_ITEM_EQ"}, // 07
    {5, -1, "EVENT_CONDITION_ITEM_QUALITY_HAVE_MT"}, // 08
    {5, -1, "EVENT_CONDITION_ITEM_QUALITY_HAVE_LT"}, // 09
    {5, -1, "EVENT_CONDITION_ITEM_QUALITY_HAVE_EQ"}, // 0a
    {2, -1, "EVENT_CONDITION_INVENTORY_MT"}, // 0b
    {2, -1, "EVENT_CONDITION_INVENTORY_LT"}, // 0c
    {2, -1, "EVENT_CONDITION_INVENTORY_EQ"}, // 0d
    {2, -1, "EVENT_CONDITION_CHARA_PARTY_IN"}, // 0e
    {2, -1, "EVENT_CONDITION_CHARA_PARTY_NOT_IN"}, // 0f
    {3, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_MT"}, // 10
    {3, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_LT"}, // 11
    {3, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_EQ"}, // 12
    {2, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_TOP_IS"}, // 13
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_COUNT_MT"}, // 14
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_COUNT_LT"}, // 15
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_COUNT_EQ"}, // 16
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_MT"}, // 17
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_LT"}, // 18
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_EQ"}, // 19
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_MT"}, // 1a
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_LT"}, // 1b
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_EQ"}, // 1c
    {2, -1, "EVENT_CONDITION_CHARA_AB_LV_DIFF_MT"}, // 1d
    {2, -1, "EVENT_CONDITION_CHARA_AB_LV_DIFF_LT"}, // 1e
    {2, -1, "EVENT_CONDITION_CHARA_AB_LV_DIFF_EQ"}, // 1f
    {2, -1, "EVENT_CONDITION_EVENT_OCCURRENCE"}, // 20
    {2, -1, "EVENT_CONDITION_EVENT_NOT_OCCURRENCE"}, // 21
    {3, -1, "EVENT_CONDITION_EVENT_END_AND_BATTLE_MT"}, // 22
    {3, -1, "EVENT_CONDITION_EVENT_END_AND_BATTLE_LT"}, // 23
    {3, -1, "EVENT_CONDITION_EVENT_END_AND_BATTLE_EQ"}, // 24
    {3, -1, "EVENT_CONDITION_EVENT_PASSAGE_MT"}, // 25
    {3, -1, "EVENT_CONDITION_EVENT_PASSAGE_LT"}, // 26
    {3, -1, "EVENT_CONDITION_EVENT_PASSAGE_EQ"}, // 27
    {3, -1, "EVENT_CONDITION_EVENTFLAG_MT"}, // 28
    {3, -1, "EVENT_CONDITION_EVENTFLAG_LT"}, // 29
    {3, -1, "EVENT_CONDITION_EVENTFLAG_EQ"}, // 2a
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MT"}, // 2b
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_LT"}, // 2c
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_EQ"}, // 2d
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_MT"}, // 2e
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_LT"}, // 2f
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_EQ"}, // 30
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_MAP_MT"}, // 31
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_MAP_LT"}, // 32
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_MAP_EQ"}, // 33
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_AREA_MT"}, // 34
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_AREA_LT"}, // 35
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_AREA_EQ"}, // 36
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ENEMY_MT"}, // 37
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ENEMY_LT"}, // 38
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ENEMY_EQ"}, // 39
    {3, -1, "EVENT_CONDITION_PLAYER_PARAM_MT"}, // 3a
    {3, -1, "EVENT_CONDITION_PLAYER_PARAM_LT"}, // 3b
    {3, -1, "EVENT_CONDITION_PLAYER_PARAM_EQ"}, // 3c
    {4, -1, "EVENT_CONDITION_DATE_IS"}, // 3d
    {7, -1, "EVENT_CONDITION_DATE_BETWEEN"}, // 3e
    {4, -1, "EVENT_CONDITION_DATE_BEFORE"}, // 3f
    {4, -1, "EVENT_CONDITION_DATE_AFTER"}, // 40
    {1, -1, "EVENT_CONDITION_PIPKIN_IS_COLLECTTING"}, // 41
    {1, -1, "EVENT_CONDITION_PIPKIN_IS_NOT_COLLECTTING"}, // 42
    {2, -1, "EVENT_CONDITION_MAP_TRAVERSAL_RITU_MT"}, // 43
    {2, -1, "EVENT_CONDITION_MAP_TRAVERSAL_RITU_LT"}, // 44
    {2, -1, "EVENT_CONDITION_MAP_TRAVERSAL_RITU_EQ"}, // 45
    {2, -1, "EVENT_CONDITION_QUEST_EVAL_MT"}, // 46
    {2, -1, "EVENT_CONDITION_QUEST_EVAL_LT"}, // 47
    {2, -1, "EVENT_CONDITION_QUEST_EVAL_EQ"}, // 48
    {2, -1, "EVENT_CONDITION_QUEST_TICKET_NUM_MT"}, // 49
    {2, -1, "EVENT_CONDITION_QUEST_TICKET_NUM_LT"}, // 4a
    {2, -1, "EVENT_CONDITION_QUEST_TICKET_NUM_EQ"}, // 4b
    {1, -1, "EVENT_CONDITION_LICENSE_RANK_UP_OK"}, // 4c
    {2, -1, "EVENT_CONDITION_ITEM_SELECT_IS_HAVE"}, // 4d
    {3, -1, "EVENT_CONDITION_LAST_BATTLE_RESULT_ALIVE"}, // 4e
    {3, -1, "EVENT_CONDITION_RECLAIM_BONUS_ENTRY_MT"}, // 4f
    {3, -1, "EVENT_CONDITION_RECLAIM_BONUS_ENTRY_LT"}, // 50
    {3, -1, "EVENT_CONDITION_RECLAIM_BONUS_ENTRY_EQ"}, // 51
    {2, -1, "EVENT_CONDITION_RECLAIM_TARGET_CLEAR"}, // 52
    {2, -1, "EVENT_CONDITION_RECLAIM_TARGET_NOT_CLEAR"}, // 53
    {2, -1, "EVENT_CONDITION_RECLAIM_FACILITY_BUILT"}, // 54
    {2, -1, "EVENT_CONDITION_RECLAIM_FACILITY_NOT_BUILT"}, // 55
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULARITY_MT"}, // 56
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULARITY_LT"}, // 57
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULARITY_EQ"}, // 58
    {2, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_MT"}, // 59
    {2, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_LT"}, // 5a
    {2, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_EQ"}, // 5b
    {1, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_UP_OK"}, // 5c
    {2, -1, "EVENT_CONDITION_RECLAIM_SEED_UNKNOWN"}, // 5d
    {2, -1, "EVENT_CONDITION_RECLAIM_SEED_FIND"}, // 5e
    {2, -1, "EVENT_CONDITION_RECLAIM_SEED_OPEN"}, // 5f
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULATION_MT"}, // 60
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULATION_LT"}, // 61
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULATION_EQ"}, // 62
    {2, -1, "EVENT_CONDITION_SPECIAL_EVENT_FILE_EXISTS"}, // 63
    {2, -1, "EVENT_CONDITION_SPECIAL_EVENT_FILE_NOT_EXISTS"}, // 64
    {2, -1, "EVENT_CONDITION_SPECIAL_WENNA_CLEAR_MT"}, // 65
    {2, -1, "EVENT_CONDITION_SPECIAL_WENNA_CLEAR_LT"}, // 66
    {2, -1, "EVENT_CONDITION_SPECIAL_WENNA_CLEAR_EQ"}, // 67
    {1, -1, "EVENT_CONDITION_SPECIAL_ENDING"}, // 68
    {2, -1, "EVENT_CONDITION_MIX_QUALITY_MT"}, // 69
    {2, -1, "EVENT_CONDITION_MONEY_MT"}, // 6a
    {2, -1, "EVENT_CONDITION_MONEY_LT"}, // 6b
    {3, -1, "EVENT_CONDITION_EQUIPMENT_CHECK"}, // 6c
    {3, -1, "EVENT_CONDITION_TOTAL_BUY"}, // 6d
    {2, -1, "EVENT_CONDITION_DLC_NO"}, // 6e
    {1, -1, "EVENT_CONDITION_DLC_PARTY_TAMSIN"}, // 6f
    {1, -1, "EVENT_CONDITION_DLC_PARTY_VORIEL"}, // 70
    {1, -1, "EVENT_CONDITION_DLC_EXTRA_MAP_00"}, // 71
    {1, -1, "EVENT_CONDITION_DLC_EXTRA_MAP_01"}, // 72
    {2, -1, "EVENT_CONDITION_CHARA_FIELDMAP_BE_WITH_PLAYER"}, // 73
    {2, -1, "EVENT_CONDITION_CHARA_WMPOINTER_BE_WITH_PLAYER"}, // 74
    {2, -1, "EVENT_CONDITION_SUBJECT_CLEAR"}, // 75
    {2, -1, "EVENT_CONDITION_SUBJECT_NOT_CLEAR"}, // 76
    {2, -1, "EVENT_CONDITION_QUEST_OCCURRENCE"}, // 77
    {2, -1, "EVENT_CONDITION_QUEST_NOT_OCCURRENCE"}, // 78
    {3, -1, "EVENT_CONDITION_MEMORIES_BONUS_ENTRY_MT"}, // 79
    {3, -1, "EVENT_CONDITION_MEMORIES_BONUS_ENTRY_LT"}, // 7a
    {3, -1, "EVENT_CONDITION_MEMORIES_BONUS_ENTRY_EQ"}, // 7b
    {2, -1, "EVENT_CONDITION_MEMORIES_RANK_MT"}, // 7c
    {2, -1, "EVENT_CONDITION_MEMORIES_RANK_LT"}, // 7d
    {2, -1, "EVENT_CONDITION_MEMORIES_RANK_EQ"}, // 7e
    {2, -1, "EVENT_CONDITION_DLC"}, // 7f
    {2, -1, "EVENT_CONDITION_TIME_DIAL_MT"}, // 80
    {2, -1, "EVENT_CONDITION_TIME_DIAL_LT"}, // 81
    {2, -1, "EVENT_CONDITION_TIME_DIAL_EQ"}, // 82
    {3, -1, "EVENT_CONDITION_TIME_DIAL_EVENT_PSSAGE_MT"}, // 83
    {3, -1, "EVENT_CONDITION_TIME_DIAL_EVENT_PSSAGE_LT"}, // 84
    {3, -1, "EVENT_CONDITION_TIME_DIAL_EVENT_PSSAGE_EQ"}, // 85
    {6, -1, "EVENT_CONDITION_EXPLORE_EQUIP_MT"}, // 86
    {6, -1, "EVENT_CONDITION_EXPLORE_EQUIP_LT"}, // 87
    {6, -1, "EVENT_CONDITION_EXPLORE_EQUIP_EQ"}, // 88
    {2, -1, "EVENT_CONDITION_MISSION_CLEAR"}, // 89
    {2, -1, "EVENT_CONDITION_MISSION_NOT_CLEAR"}, // 8a
    {3, -1, "EVENT_CONDITION_LIFETASK_CHECK_PROGRESS"}, // 8b
    {2, -1, "EVENT_CONDITION_LIFE_POINT_MT"}, // 8c
    {2, -1, "EVENT_CONDITION_LIFE_POINT_LT"}, // 8d
    {2, -1, "EVENT_CONDITION_LIFE_POINT_EQ"}, // 8e
    {2, -1, "EVENT_CONDITION_MAP_WORLDMAP_ROUTE_BE"}, // 8f
    {2, -1, "EVENT_CONDITION_WEATHER"}, // 90
    {2, -1, "EVENT_CONDITION_NON_WEATHER"}, // 91
    {3, -1, "EVENT_CONDITION_TIMEPART"}, // 92
    {3, -1, "EVENT_CONDITION_WEEK"}, // 93
    {2, -1, "EVENT_CONDITION_RECIPE_IDEA_LEARN_NUM_MT"}, // 94
    {2, -1, "EVENT_CONDITION_MIX_ITEM_NUM_MT"}, // 95
    {1, -1, "EVENT_CONDITION_PLATFORM_CONSOLE_A"}, // 96
    {1, -1, "EVENT_CONDITION_PLATFORM_CONSOLE_B"}, // 97
    {1, -1, "EVENT_CONDITION_PLATFORM_HANDHELD"}, // 98
    {1, -1, "EVENT_CONDITION_PLATFORM_WIN"}, // 99
    {5, 0, "EVENT_TRIGGER_MAP_FROM_TO_BEFORE"}, // 9a
    {5, 1, "EVENT_TRIGGER_MAP_FROM_TO_AFTER"}, // 9b
    {2, 2, "EVENT_TRIGGER_MAP_FIELDMAP_BE"}, // 9c
    {8, 2, "EVENT_TRIGGER_MAP_FIELDMAP_RECT"}, // 9d
    {2, 2, "EVENT_TRIGGER_MAP_FIELDAREA_BE"}, // 9e
    {2, 3, "EVENT_TRIGGER_MAP_WORLDMAP_POINTER_BE"}, // 9f
    {2, 4, "EVENT_TRIGGER_MAP_COLLECT"}, // a0
    {1, 5, "EVENT_TRIGGER_MAP_FIELD_ENEMY_KILL"}, // a1
    {2, 6, "EVENT_TRIGGER_ITEM_GET"}, // a2
    {2, 7, "EVENT_TRIGGER_MIX_SUCCESS"}, // a3
    {2, 8, "EVENT_TRIGGER_MIX_FAILED"}, // a4
    {1, 9, "EVENT_TRIGGER_MIX_HP_EMPTY"}, // a5
    {1, 10, "EVENT_TRIGGER_MIX_ACCESS"}, // a6
    {2, 11, "EVENT_TRIGGER_EVENT_END"}, // a7
    {2, 12, "EVENT_TRIGGER_OTHER_TALK_BEFORE_IS"}, // a8
    {2, 13, "EVENT_TRIGGER_OTHER_TALK_AFTER_IS"}, // a9
    {2, 14, "EVENT_TRIGGER_OTHER_PLAYER_PUSH_BUTTON"}, // aa
    {2, 15, "EVENT_TRIGGER_GIMMICK_ACCESS_BEFORE"}, // ab
    {2, 16, "EVENT_TRIGGER_GIMMICK_ACCESS_AFTER"}, // ac
    {4, 17, "EVENT_TRIGGER_DATE_SLEEP_IS_OVER"}, // ad
    {4, 18, "EVENT_TRIGGER_DATE_MIX_IS_OVER"}, // ae
    {4, 19, "EVENT_TRIGGER_DATE_WORLDMOVE_IS_OVER"}, // af
    {3, 17, "EVENT_TRIGGER_DATE_EVENT_SLEEP_IS_OVER"}, // b0
    {3, 18, "EVENT_TRIGGER_DATE_EVENT_MIX_IS_OVER"}, // b1
    {3, 19, "EVENT_TRIGGER_DATE_EVENT_WORLD_IS_OVER"}, // b2
    {1, 20, "EVENT_TRIGGER_BATTLE_ANNIHILATION"}, // b3
    {1, 21, "EVENT_TRIGGER_BATTLE_ANNIHILATION_CORVANE"}, // b4
    {2, 22, "EVENT_TRIGGER_ENEMY_KILL_IS"}, // b5
    {2, 23, "EVENT_TRIGGER_RECLAIM_TARGET_CLEAR"}, // b6
    {2, 24, "EVENT_TRIGGER_RECLAIM_FACILITY_BUILT"}, // b7
    {1, 25, "EVENT_TRIGGER_RECLAIM_KINGDOM_LV_UP"}, // b8
    {1, 26, "EVENT_TRIGGER_CORVANE_RETURN"}, // b9
    {1, 27, "EVENT_TRIGGER_CORVANE_ITEM_RETURN"}, // ba
    {1, 28, "EVENT_TRIGGER_CORVANE_SLEEP_MIX"}, // bb
    {1, 29, "EVENT_TRIGGER_PROGRAM_EXEC"}, // bc
    {1, 30, "EVENT_TRIGGER_MAP_WORLDMAP_ROUTE_MOVE"}, // bd
    {2, 31, "EVENT_TRIGGER_SUBJECT_CLEAR"}, // be
    {1, 32, "EVENT_TRIGGER_MEMORIES_LV_UP"}, // bf
    {1, 33, "EVENT_TRIGGER_ON_WM_POINTER_ANYWHERE"}, // c0
    {1, 33, "EVENT_TRIGGER_ON_WM_POINTER_NO_TOWN"}, // c1
    {2, 33, "EVENT_TRIGGER_ON_WM_POINTER_AREA"}, // c2
    {3, 34, "EVENT_TRIGGER_TIME_DIAL_MIX_IS_OVER"}, // c3
    {3, 35, "EVENT_TRIGGER_TIME_DIAL_WORLD_IS_OVER"}, // c4
    {1, 36, "EVENT_TRIGGER_SAVEDATA_LOAD"}, // c5
    {2, 37, "EVENT_TRIGGER_MISSION_CLEAR"}, // c6
    {2, 38, "EVENT_TRIGGER_BATTLE_LOSE"}, // c7
    {2, 39, "EVENT_TRIGGER_BATTLE_DRAW"}, // c8
    {1, 40, "EVENT_TRIGGER_AFTER_RECIPE_IDEA_RESULT"}, // c9
    {1, 41, "EVENT_TRIGGER_TIMEPART"}, // ca
    {2, 42, "EVENT_TRIGGER_TIMEPART_CURRENT"}, // cb
};

// The three item selections: two leading words, then five item ids.
constexpr int32_t kItemSelections[3][7] = {
    {0, 1, 0, -1, -1, -1, -1},
    {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
};
// Only this exact state counts as cleared; higher or lower ones do not.
constexpr int32_t kMissionClearState = 3;
// MIX_ITEM_NUM_MT counts the recipes that stand at exactly this level.
constexpr int32_t kFullRecipeLevel = 10;

// The values 0, 1 and 2 matter: comparisonOf casts the distance from the first code of a family
// straight to this type.
enum Comparison { MT, LT, EQ };

// MT: at least, LT: at most, EQ: equal.
bool compareValue(int64_t value, int64_t operand, Comparison how) {
    // The comparisons overlap on equality: 5 against 5 passes all three. Both sides are 64 bits
    // wide, so callers can pass differences that would overflow 32 bits.
    switch (how) {
    case MT: return value >= operand;
    case LT: return value <= operand;
    case EQ: return value == operand;
    }
    return false;
}

// The rows of a family (MT, LT, EQ in this order) starting at code `first`.
Comparison comparisonOf(int32_t code, int32_t first) { return Comparison(code - first); }

// Uses the same conversion as the date window of the records, so both agree on what a day is.
int32_t dayOf(int32_t year, int32_t month, int32_t day) { return eventCheckDayIndex(year, month, day); }

int32_t today() { return UserDataDate::getDay(); }

// The money word: the wallet of the lead named by event flag 4 (0 for any other flag value).
int32_t moneyWord() {
    const int32_t lead = UserDataEvent::getFlagValue(UserDataEvent::kFlagLead);
    return lead == 0 || lead == 1 ? UserDataMoney::getWallet(lead) : 0;
}

bool isCharaInSquad(int32_t character) {
    // The squad holds party slots and not character numbers, so the character has to be turned
    // into its slot before comparing.
    const int32_t slot = UserDataParty::findSlot(character);
    const int32_t* squad = UserDataParty::squad();
    for (int32_t i = 0; i < UserDataParty::kSlotCount; ++i)
        if (squad[i] == slot)
            return true;
    return false;
}

// Null when the character has no party slot. Callers must test for it, and they let the condition
// fail, even an "at most" one.
const PartyMember* memberOf(int32_t character) {
    const int32_t slot = UserDataParty::findSlot(character);
    return slot >= 0 ? UserDataParty::getMember(slot) : nullptr;
}

// A missing service reads as not being in the field, which makes the conditions that need a field
// map fail.
bool hasFieldMode() {
    const EventCheckServices& services = eventCheckServices();
    return services.hasFieldMode != nullptr && services.hasFieldMode();
}

// On false `preset` may not have been written, so it must not be used.
bool currentSkyPreset(int32_t& preset) {
    const EventCheckServices& services = eventCheckServices();
    return services.currentSkyPreset != nullptr && services.currentSkyPreset(preset);
}

// A position (field units) in the box of corner operands written in hundredths.
bool isInBox(const Vector3& position, const int32_t* a, const int32_t* b) {
    // Both sides are scaled by a hundredth: with corners 1000 and 2000, a coordinate of 1500 is
    // tested as 10 <= 15 <= 20. The edges belong to the box. `a` must hold the lower value on
    // every axis, since swapped corners match nothing.
    const float p[3] = {position.getX() * 0.01f, position.getY() * 0.01f, position.getZ() * 0.01f};
    for (int axis = 0; axis < 3; ++axis)
        if (!(float(a[axis] / 100.0) <= p[axis] && p[axis] <= float(b[axis] / 100.0)))
            return false;
    return true;
}

// The item condition: item op1's held count against op4; with "any" (or -1) some item passes.
bool itemCondition(const int32_t* w, Comparison how) {
    // One passing item is enough for "any". With LT and an operand of 0 that means some item is
    // held 0 times, not that nothing is held.
    if (w[1] == EVENT_CHECK_VALUE_ANY || w[1] == -1) {
        for (int32_t item = 0; item < UserDataItem::kItemCount; ++item)
            if (compareValue(UserDataItem::getCount(item), w[4], how))
                return true;
        return false;
    }
    return compareValue(UserDataItem::getCount(w[1]), w[4], how);
}

// The time-part rule: op1 <= t <= op2, wrapping round the end of the day when op2 < op1.
bool inWrappingRange(int32_t t, int32_t from, int32_t to) {
    // With from 5 and to 1, the values 6 and 0 pass and 3 does not. With from equal to to, just
    // that value passes.
    return to < from ? (t >= from || t <= to) : (from <= t && t <= to);
}

bool anyMissionCleared() {
    for (int32_t mission = 0; mission < UserDataMission::kMissionCount; ++mission)
        if (UserDataMission::getState(mission) == kMissionClearState)
            return true;
    return false;
}

// The friend slot with the highest friendship above the smallest normal float; -1 when none. The
// friend-slot lookup of characters answers no slot, so the "top" condition holds exactly when no
// friend has any friendship yet.
int32_t topFriendSlot() {
    // The comparison below is strict, so the lowest slot wins a tie: totals of 40, 70 and 70 give
    // slot 1.
    int32_t best = -1;
    float bestTotal = 1.1754944e-38f;
    for (int32_t slot = 0; slot < UserDataFriend::kFriendCount; ++slot)
        if (const float total = UserDataFriend::getFriendship(slot); total > bestTotal) {
            best = slot;
            bestTotal = total;
        }
    return best;
}

// w[0] is the code and the operands start at w[1]. There are no length checks in here:
// evaluateEventCondition has already made sure that as many words as the row states are present.
// eventIndex is the event being asked about, which only the ending condition looks at.
bool evaluatePlain(int32_t offset, const int32_t* w, int32_t eventIndex) {
    const int32_t code = kEventConditionFirst + offset;
    const EventCheckServices& services = eventCheckServices();
    switch (code) {
    case EVENT_CONDITION_MAP_FIELDMAP_BE: {
        // This comes before the test for "any", so even that value fails while there is no field
        // map to be on.
        if (!hasFieldMode() || services.currentFieldMap == nullptr)
            return false;
        const int32_t map = services.currentFieldMap();
        if (w[1] == EVENT_CHECK_VALUE_ANY)
            return true;
        // Stands for a whole class of maps, so it is decided by the map's area and not by
        // comparing numbers.
        if (w[1] == EVENT_CHECK_VALUE_OUTER_AREA)
            return isOuterAreaMap(map);
        return map == w[1];
    }
    case EVENT_CONDITION_MAP_FIELDMAP_RECT: {
        Vector3 position;
        // Words 2 to 4 are the lower corner and 5 to 7 the upper one, which makes up the 8 words
        // of the row. The position must have been delivered before the box is tested, which the
        // order of the && terms ensures.
        return hasFieldMode() && services.playerPosition != nullptr && services.playerPosition(position) &&
               isInBox(position, w + 2, w + 5);
    }
    case EVENT_CONDITION_MAP_FIELDAREA_BE:
        return hasFieldMode() && services.currentFieldArea != nullptr && services.currentFieldArea() == w[1];
    case EVENT_CONDITION_MAP_COLLECL_NUM:
        // Holds from the operand upwards: with an operand of 3, a count of 3 is enough.
        return int64_t(UserDataFMap::getCollectCount()) >= w[1];
    case EVENT_CONDITION_ITEM_MT:
    case EVENT_CONDITION_ITEM_LT:
    case EVENT_CONDITION_ITEM_EQ:
        // The second argument must be the family's first code, here and in the cases below.
        // Passing another member would shift the result, or cast a value that is no Comparison.
        return itemCondition(w, comparisonOf(code, EVENT_CONDITION_ITEM_MT));
    case EVENT_CONDITION_ITEM_QUALITY_HAVE_MT:
    case EVENT_CONDITION_ITEM_QUALITY_HAVE_LT:
    case EVENT_CONDITION_ITEM_QUALITY_HAVE_EQ:
        return itemCondition(w, comparisonOf(code, EVENT_CONDITION_ITEM_QUALITY_HAVE_MT));
    case EVENT_CONDITION_INVENTORY_MT:
    case EVENT_CONDITION_INVENTORY_LT:
    case EVENT_CONDITION_INVENTORY_EQ:
    case EVENT_CONDITION_DLC:
        // These hold whatever their operand is, so they never stop a group.
        return true;
    case EVENT_CONDITION_CHARA_PARTY_IN:
        return isCharaInSquad(w[1]);
    case EVENT_CONDITION_CHARA_PARTY_NOT_IN:
        return !isCharaInSquad(w[1]);
    case EVENT_CONDITION_CHARA_FRIEND_POINT_TOP_IS:
        // The character's friend slot (the friendship queries map no character to a friend)
        // against the top slot.
        return FriendQuery::get().getFriendOfChara(w[1]) == topFriendSlot();
    case EVENT_CONDITION_CHARA_ADVENTURE_COUNT_MT:
    case EVENT_CONDITION_CHARA_ADVENTURE_COUNT_LT:
    case EVENT_CONDITION_CHARA_ADVENTURE_COUNT_EQ: {
        const PartyMember* member = memberOf(w[1]);
        // For a character without a member record all three codes fail, so "at most" does not
        // stand for "not in the party".
        return member != nullptr && compareValue(member->getConditionValue(), w[2],
                                                 comparisonOf(code, EVENT_CONDITION_CHARA_ADVENTURE_COUNT_MT));
    }
    case EVENT_CONDITION_CHARA_ADVENTURE_LV_MT:
    case EVENT_CONDITION_CHARA_ADVENTURE_LV_LT:
    case EVENT_CONDITION_CHARA_ADVENTURE_LV_EQ: {
        const PartyMember* member = memberOf(w[1]);
        return member != nullptr &&
               compareValue(member->getLevel(), w[2], comparisonOf(code, EVENT_CONDITION_CHARA_ADVENTURE_LV_MT));
    }
    case EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_MT:
    case EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_LT:
    case EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_EQ: {
        const PartyMember* a = memberOf(w[1]);
        const PartyMember* b = memberOf(w[2]);
        // Both characters need a member record; with either one missing not even the equal case
        // holds.
        if (a == nullptr || b == nullptr)
            return false;
        // These three compare two members with each other, and strictly, unlike compareValue:
        // levels 10 and 10 pass only the EQ code, 11 and 10 only the MT code.
        if (code == EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_MT)
            return a->getLevel() > b->getLevel();
        if (code == EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_LT)
            return a->getLevel() < b->getLevel();
        return a->getLevel() == b->getLevel();
    }
    case EVENT_CONDITION_EVENT_OCCURRENCE:
        return UserDataEvent::isExecuted(w[1]);
    case EVENT_CONDITION_EVENT_NOT_OCCURRENCE:
        return !UserDataEvent::isExecuted(w[1]);
    case EVENT_CONDITION_EVENT_END_AND_BATTLE_MT:
    case EVENT_CONDITION_EVENT_END_AND_BATTLE_LT:
    case EVENT_CONDITION_EVENT_END_AND_BATTLE_EQ: {
        // An event that has not been executed fails all three codes, so LT cannot be used to ask
        // for "not yet".
        if (!UserDataEvent::isExecuted(w[1]))
            return false;
        // Read as an unsigned 16-bit number, so a count above 32767 does not turn negative: a
        // value held as -6 is taken as 65530.
        const int64_t stored = uint16_t(UserDataEvent::getExecBattleCount(w[1]));
        // The distance counts regardless of which side is larger: 120 battles now against 100
        // stored gives 20.
        const int64_t battles = std::llabs(int64_t(UserDataGlobal::getBattleCount()) - stored);
        return compareValue(battles, w[2], comparisonOf(code, EVENT_CONDITION_EVENT_END_AND_BATTLE_MT));
    }
    case EVENT_CONDITION_EVENT_PASSAGE_MT:
    case EVENT_CONDITION_EVENT_PASSAGE_LT:
    case EVENT_CONDITION_EVENT_PASSAGE_EQ:
        // Counts the days since the event ran. Run on day 25 and asked on day 30 gives 5, which
        // meets MT 5 and fails MT 6. The subtraction is done in 64 bits, and an event that has not
        // run fails all three codes.
        return UserDataEvent::isExecuted(w[1]) &&
               compareValue(int64_t(today()) - UserDataEvent::getExecDate(w[1]).getDay(), w[2],
                            comparisonOf(code, EVENT_CONDITION_EVENT_PASSAGE_MT));
    case EVENT_CONDITION_EVENTFLAG_MT:
    case EVENT_CONDITION_EVENTFLAG_LT:
    case EVENT_CONDITION_EVENTFLAG_EQ:
        return compareValue(UserDataEvent::getFlagValue(w[1]), w[2], comparisonOf(code, EVENT_CONDITION_EVENTFLAG_MT));
    case EVENT_CONDITION_KNOWLEDGE_ITEM_MT:
    case EVENT_CONDITION_KNOWLEDGE_ITEM_LT:
    case EVENT_CONDITION_KNOWLEDGE_ITEM_EQ:
        return compareValue(UserDataKnowledge::getItemLevel(w[1]), w[2],
                            comparisonOf(code, EVENT_CONDITION_KNOWLEDGE_ITEM_MT));
    case EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_MT:
    case EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_LT:
    case EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_EQ:
        // The operand is an item, not a recipe; UserDataKnowledge goes from the item to the recipe
        // level.
        return compareValue(UserDataKnowledge::getRecipeLevelOfItem(w[1]), w[2],
                            comparisonOf(code, EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_MT));
    case EVENT_CONDITION_KNOWLEDGE_MAP_MT:
    case EVENT_CONDITION_KNOWLEDGE_MAP_LT:
    case EVENT_CONDITION_KNOWLEDGE_MAP_EQ:
        return compareValue(UserDataKnowledge::getFieldMapLevel(w[1]), w[2],
                            comparisonOf(code, EVENT_CONDITION_KNOWLEDGE_MAP_MT));
    case EVENT_CONDITION_KNOWLEDGE_AREA_MT:
    case EVENT_CONDITION_KNOWLEDGE_AREA_LT:
    case EVENT_CONDITION_KNOWLEDGE_AREA_EQ:
        return compareValue(UserDataKnowledge::getAreaLevel(w[1]), w[2],
                            comparisonOf(code, EVENT_CONDITION_KNOWLEDGE_AREA_MT));
    case EVENT_CONDITION_KNOWLEDGE_ENEMY_MT:
    case EVENT_CONDITION_KNOWLEDGE_ENEMY_LT:
    case EVENT_CONDITION_KNOWLEDGE_ENEMY_EQ:
        return compareValue(UserDataKnowledge::getMonsterLevel(w[1]), w[2],
                            comparisonOf(code, EVENT_CONDITION_KNOWLEDGE_ENEMY_MT));
    case EVENT_CONDITION_PLAYER_PARAM_MT:
    case EVENT_CONDITION_PLAYER_PARAM_LT:
    case EVENT_CONDITION_PLAYER_PARAM_EQ:
        // Parameter 0 is the money. Any other parameter compares as the smallest int, which passes
        // every LT and fails MT and EQ, unless the operand is that same smallest value.
        return compareValue(w[1] == 0 ? moneyWord() : INT32_MIN, w[2],
                            comparisonOf(code, EVENT_CONDITION_PLAYER_PARAM_MT));
    case EVENT_CONDITION_DATE_IS:
        return today() == dayOf(w[1], w[2], w[3]);
    case EVENT_CONDITION_DATE_BETWEEN:
        // Both end days belong to the range. If the first date lies after the second, no day
        // passes.
        return dayOf(w[1], w[2], w[3]) <= today() && today() <= dayOf(w[4], w[5], w[6]);
    case EVENT_CONDITION_DATE_BEFORE:
        // The named day itself counts here and also for DATE_AFTER, so on that day both conditions
        // hold.
        return today() <= dayOf(w[1], w[2], w[3]);
    case EVENT_CONDITION_DATE_AFTER:
        return today() >= dayOf(w[1], w[2], w[3]);
    case EVENT_CONDITION_ITEM_SELECT_IS_HAVE: {
        // The operand indexes kItemSelections, which has three rows; any other value has to be
        // turned away before the read.
        if (w[1] < 0 || w[1] > 2)
            return false;
        for (int32_t i = 2; i < 5; ++i) {
            const int32_t item = kItemSelections[w[1]][i];
            if (item != -1 && UserDataItem::getCount(item) >= 1)
                return true;
        }
        return false;
    }
    case EVENT_CONDITION_LAST_BATTLE_RESULT_ALIVE: {
        // Both characters must be in the squad. The flag must then be false for the first and true
        // for the second, so the order of the operands matters.
        if (!isCharaInSquad(w[1]) || !isCharaInSquad(w[2]) || services.lastBattleFlag == nullptr)
            return false;
        return !services.lastBattleFlag(UserDataParty::findSlot(w[1])) &&
               services.lastBattleFlag(UserDataParty::findSlot(w[2]));
    }
    case EVENT_CONDITION_SPECIAL_EVENT_FILE_EXISTS:
        return isEventFileAvailable(w[1]);
    case EVENT_CONDITION_SPECIAL_EVENT_FILE_NOT_EXISTS:
        // While no event check data exists, no file counts as available, and this condition holds.
        return !isEventFileAvailable(w[1]);
    case EVENT_CONDITION_SPECIAL_ENDING:
        // Depends on which event is being asked about and not on an operand, so the same group can
        // hold for one event and fail for another.
        return eventIndex == getEndingEventIndex();
    case EVENT_CONDITION_MONEY_MT:
        // The exact amount passes both money codes: with 500 in the wallet, an operand of 500
        // meets MT and LT alike.
        return moneyWord() >= w[1];
    case EVENT_CONDITION_MONEY_LT:
        return moneyWord() <= w[1];
    case EVENT_CONDITION_CHARA_FIELDMAP_BE_WITH_PLAYER:
        // The lead is accepted without asking the service, so the condition can hold for that
        // character even when hasFieldCharacter is not set. Others depend on the service.
        return hasFieldMode() && (w[1] == UserDataEvent::getFlagValue(UserDataEvent::kFlagLead) ||
                                  (services.hasFieldCharacter != nullptr && services.hasFieldCharacter(w[1])));
    case EVENT_CONDITION_MEMORIES_BONUS_ENTRY_MT:
    case EVENT_CONDITION_MEMORIES_BONUS_ENTRY_LT:
    case EVENT_CONDITION_MEMORIES_BONUS_ENTRY_EQ:
        return compareValue(UserDataBonus::getValue(w[1]), w[2],
                            comparisonOf(code, EVENT_CONDITION_MEMORIES_BONUS_ENTRY_MT));
    case EVENT_CONDITION_TIME_DIAL_MT:
    case EVENT_CONDITION_TIME_DIAL_LT:
    case EVENT_CONDITION_TIME_DIAL_EQ:
        // The operand is already a day index and is compared without conversion, in contrast to
        // the date codes, which carry year, month and day.
        return compareValue(today(), w[1], comparisonOf(code, EVENT_CONDITION_TIME_DIAL_MT));
    case EVENT_CONDITION_MISSION_CLEAR:
        // With "any" a single cleared mission is enough.
        return w[1] == EVENT_CHECK_VALUE_ANY ? anyMissionCleared()
                                             : UserDataMission::getState(w[1]) == kMissionClearState;
    case EVENT_CONDITION_MISSION_NOT_CLEAR:
        // With "any" this asks that no mission at all is cleared, not that some mission is still
        // open.
        return w[1] == EVENT_CHECK_VALUE_ANY ? !anyMissionCleared()
                                             : UserDataMission::getState(w[1]) != kMissionClearState;
    case EVENT_CONDITION_WEATHER:
    case EVENT_CONDITION_NON_WEATHER: {
        int32_t preset = -1;
        // With the sky unknown both codes fail, so NON_WEATHER is not simply the opposite of
        // WEATHER.
        if (!currentSkyPreset(preset))
            return false;
        // Presets repeat in groups of five, and the place within the group is what counts: preset
        // 7 gives 7 % 5 = 2. With an operand of 2, WEATHER then holds and NON_WEATHER does not.
        return (preset % 5 == w[1]) == (code == EVENT_CONDITION_WEATHER);
    }
    case EVENT_CONDITION_TIMEPART:
        return inWrappingRange(UserDataDate::getTimePart(), w[1], w[2]);
    case EVENT_CONDITION_WEEK:
        // Takes the same wrapping rule as the time part, so a range may run over the end of the
        // cycle.
        return inWrappingRange(UserDataDate::getDate().getDayCycle(), w[1], w[2]);
    case EVENT_CONDITION_MIX_ITEM_NUM_MT: {
        int32_t full = 0;
        for (int32_t recipe = 0; recipe < UserDataKnowledge::kRecipeCount; ++recipe)
            full += UserDataKnowledge::getRecipeLevel(recipe) == kFullRecipeLevel ? 1 : 0;
        // Three recipes at level 10 and one at level 9 count as 3, which meets an operand of 3 and
        // fails 4. An operand of 0 holds even without a full recipe.
        return full >= w[1];
    }
    default:
        // Friend points and worn equipment: their lookups answer "none" for every character and
        // item, so these never hold; the other codes have no rule.
        return false;
    }
}

// Reached only when the code's kind equals the kind of the query. The cases therefore decide just
// on operands, position or date, and may rely on the words of the row being present.
bool evaluateTrigger(int32_t offset, const int32_t* w, int32_t n, const EventCheckQuery& query, int32_t eventIndex) {
    const int32_t code = kEventConditionFirst + offset;
    switch (code) {
    case EVENT_TRIGGER_MAP_FROM_TO_BEFORE:
    case EVENT_TRIGGER_MAP_FROM_TO_AFTER:
        // Four operands in two pairs, each a kind followed by a map. Mode 1 lets the outer-area
        // value stand only in the map places.
        return matchTriggerOperands(w, n, 4, 1, query);
    case EVENT_TRIGGER_MAP_FIELDMAP_BE:
        // Mode 2 applies the outer-area test to the asked map itself.
        return matchTriggerOperands(w, n, 1, 2, query);
    case EVENT_TRIGGER_MAP_FIELDMAP_RECT:
        // The map is matched first, then the first position of the query. A query of this kind
        // that carries no position can still match the two codes around this one, but never the
        // rectangle.
        return matchTriggerOperands(w, n, 1, 2, query) && !query.positions.empty() &&
               isInBox(query.positions[0], w + 2, w + 5);
    case EVENT_TRIGGER_MAP_FIELDAREA_BE: {
        if (w[1] == EVENT_CHECK_VALUE_ANY)
            return true;
        const SaveSectionServices& save = saveServices();
        // The query names a map while the condition names an area, so the map is converted first.
        // Without the service the area is -1.
        const int32_t area = save.areaOfFieldMap != nullptr ? save.areaOfFieldMap(query.operand(0)) : -1;
        return area == w[1];
    }
    case EVENT_TRIGGER_MAP_COLLECT:
    case EVENT_TRIGGER_ITEM_GET:
    case EVENT_TRIGGER_MIX_SUCCESS:
    case EVENT_TRIGGER_MIX_FAILED:
    case EVENT_TRIGGER_EVENT_END:
    case EVENT_TRIGGER_OTHER_TALK_BEFORE_IS:
    case EVENT_TRIGGER_OTHER_TALK_AFTER_IS:
    case EVENT_TRIGGER_OTHER_PLAYER_PUSH_BUTTON:
    case EVENT_TRIGGER_GIMMICK_ACCESS_BEFORE:
    case EVENT_TRIGGER_GIMMICK_ACCESS_AFTER:
    case EVENT_TRIGGER_ENEMY_KILL_IS:
    case EVENT_TRIGGER_BATTLE_LOSE:
    case EVENT_TRIGGER_BATTLE_DRAW:
        // In mode 0 the outer-area value has no special meaning and matches only itself; "any"
        // still matches everything.
        return matchTriggerOperands(w, n, 1, 0, query);
    case EVENT_TRIGGER_MIX_HP_EMPTY:
    case EVENT_TRIGGER_MIX_ACCESS:
    case EVENT_TRIGGER_BATTLE_ANNIHILATION:
    case EVENT_TRIGGER_BATTLE_ANNIHILATION_CORVANE:
    case EVENT_TRIGGER_CORVANE_RETURN:
    case EVENT_TRIGGER_CORVANE_SLEEP_MIX:
    case EVENT_TRIGGER_MAP_WORLDMAP_ROUTE_MOVE:
    case EVENT_TRIGGER_MEMORIES_LV_UP:
    case EVENT_TRIGGER_SAVEDATA_LOAD:
    case EVENT_TRIGGER_AFTER_RECIPE_IDEA_RESULT:
    case EVENT_TRIGGER_TIMEPART:
        // Being asked with the right kind is the whole condition, so there is nothing more to
        // compare.
        return true;
    case EVENT_TRIGGER_DATE_SLEEP_IS_OVER:
    case EVENT_TRIGGER_DATE_MIX_IS_OVER:
    case EVENT_TRIGGER_DATE_WORLDMOVE_IS_OVER:
        // The date of the condition must lie strictly before the date of the query: day 10 fails
        // against day 10 and holds against day 11. The date given with the question is used, not
        // the saved current day.
        return dayOf(w[1], w[2], w[3]) < query.date.getDay();
    case EVENT_TRIGGER_DATE_EVENT_SLEEP_IS_OVER:
    case EVENT_TRIGGER_DATE_EVENT_MIX_IS_OVER:
    case EVENT_TRIGGER_DATE_EVENT_WORLD_IS_OVER:
        // Holds from w[2] days after the event ran, that day included: run on day 20 with an
        // operand of 3, it holds from day 23 on. The sum is made in 64 bits so that a large
        // operand cannot overflow.
        return UserDataEvent::isExecuted(w[1]) &&
               int64_t(query.date.getDay()) >= int64_t(UserDataEvent::getExecDate(w[1]).getDay()) + w[2];
    case EVENT_TRIGGER_PROGRAM_EXEC:
        // The caller names the event it wants as operand 0, so out of all events with this trigger
        // just that one can pass.
        return !query.operands.empty() && query.operands[0] == eventIndex;
    case EVENT_TRIGGER_MISSION_CLEAR:
        return !query.operands.empty() && w[1] == query.operands[0];
    case EVENT_TRIGGER_TIMEPART_CURRENT:
        // Reads the saved time part, because a question of this kind carries no operands.
        return w[1] == UserDataDate::getTimePart();
    default:
        // Trigger codes without a case above never hold, so a group containing one cannot start
        // its event.
        return false;
    }
}

} // namespace

// Null for a number outside the code range. evaluateConditionGroup relies on that to refuse
// unknown codes instead of reading past the table.
const EventConditionCodeInfo* getConditionCodeInfo(int32_t code) {
    return isEventConditionCode(code) ? &kConditionCodes[code - kEventConditionFirst] : nullptr;
}

bool isOuterAreaMap(int32_t map) {
    const SaveSectionServices& save = saveServices();
    const int32_t area = save.areaOfFieldMap != nullptr ? save.areaOfFieldMap(map) : -1;
    // Every area other than 0 and 1 is outer. That includes the -1 used when the area service is
    // missing, so then every map counts as outer.
    return area != 0 && area != 1;
}

// Compares the operands of a condition, from words[1] on, with those of the query in the same
// places; all `count` of them must match. `mode` settles only what the outer-area value means: 0 a
// plain value, 1 an outer map in the map places of a from-to pair, 2 an outer map in any place.
// Example for mode 1: the operands 0, outer, 0, 7 match a query of 0, 12, 0, 7 if map 12 is an
// outer one.
bool matchTriggerOperands(const int32_t* words, int32_t wordCount, int32_t count, int32_t mode,
                          const EventCheckQuery& query) {
    // One more word than operands is needed, because words[0] is the code.
    if (wordCount < count + 1)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = words[i + 1];
        const int32_t asked = query.operand(size_t(i));
        // Skips this place only; the remaining operands must still match.
        if (value == EVENT_CHECK_VALUE_ANY)
            continue;
        if (value == EVENT_CHECK_VALUE_OUTER_AREA) {
            bool matches = false;
            if (mode == 0)
                matches = asked == value;
            else if (mode == 1)
                // Only the map operands (fromMap, toMap), and only when the condition names a field
                // map (kind 0) for them.
                matches = (i == 1 || i == 3) && words[i] == 0 && isOuterAreaMap(asked);
            else
                matches = isOuterAreaMap(asked);
            if (!matches)
                return false;
            // The place is settled here; going on to the plain comparison would reject it, as the
            // asked map is normally a different number.
            continue;
        }
        if (value != asked)
            return false;
    }
    return true;
}

bool evaluateEventCondition(const int32_t* words, int32_t wordCount, const EventCheckQuery& query,
                            int32_t eventIndex) {
    if (words == nullptr || wordCount < 1)
        return false;
    const EventConditionCodeInfo* info = getConditionCodeInfo(words[0]);
    // The rules read the code's own operands: a shorter condition than the table's holds nothing.
    if (info == nullptr || wordCount < info->wordCount)
        return false;
    // The table starts at kEventConditionFirst, and the two rule functions add it back to get the
    // code.
    const int32_t offset = words[0] - kEventConditionFirst;
    // Plain conditions ignore the kind of the query, so they can stand beside any trigger in a
    // group.
    if (info->triggerKind < 0)
        return evaluatePlain(offset, words, eventIndex);
    // A trigger holds only for its own kind. Since all conditions of a group must hold, a group
    // with triggers of two different kinds can never pass.
    if (info->triggerKind != query.kind)
        return false;
    return evaluateTrigger(offset, words, wordCount, query, eventIndex);
}
