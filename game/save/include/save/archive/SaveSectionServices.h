// What the save sections ask of the game above them: the field, the menus, the free-time screens
// and the sound players live in libraries that link this one, so they install these entries when
// they start. An entry left null means that part of the game does not exist now (no field map,
// no marquee, no table loaded), and the sections behave as their rules say for that case.
#pragma once

#include <cstdint>
#include <vector>

class PartyMember;

struct FriendLimits {
    float initialValue = 0.0f;
    float defaultMaximum = 100.0f;
    // Up to five {event id, maximum} pairs; event -1 marks an unused pair.
    int32_t events[5] = {-1, -1, -1, -1, -1};
    float maxima[5] = {};
};

struct SaveSectionServices {
    // ---- event progress ----
    // The unlock steps that follow an event's first (or any) execution: free-time unlock tables,
    // music list, hide-and-seek refresh, table chat.
    void (*onEventExecuted)(int32_t eventId) = nullptr;

    // ---- items, knowledge, library ----
    int32_t (*libraryItemEntry)(int32_t itemId) = nullptr;       // -1 none
    int32_t (*libraryMonsterEntry)(int32_t monsterId) = nullptr; // -1 none
    int32_t (*recipeOfItem)(int32_t itemId) = nullptr;           // -1 none
    int32_t (*areaOfFieldMap)(int32_t map) = nullptr;            // -1 no area record

    // ---- calendar ----
    // The field's sky manager switches to the preset of the current time category and weather;
    // null outside the field.
    void (*applyCurrentSky)() = nullptr;

    // ---- field map ----
    // Copies at most max queued marquee messages {kind, value} in queue order; answers the count,
    // or -1 when the marquee manager does not exist.
    int32_t (*copyMarqueeQueue)(int32_t* pairs, int32_t max) = nullptr;
    // The default visibility of map-control object index; -1 when the table has no record.
    int32_t (*mapControlDefaultVisibility)(int32_t index) = nullptr;

    // ---- missions ----
    // The field item log's entries {first, second value}; false when the notice core is absent.
    bool (*copyItemLog)(std::vector<int32_t>& pairs) = nullptr;
    void (*markMissionDataDirty)() = nullptr;

    // ---- fragments, friends, downloadable music ----
    int32_t (*fragmentEffectOf)(int32_t fragment) = nullptr; // 0 when absent
    // Overrides the friend table's point records (null: the friend table answers).
    bool (*friendLimits)(int32_t friendId, FriendLimits& out) = nullptr;
    // Whether the downloadable-music catalogue holds a pack of that number.
    bool (*isDownloadableMusic)(int32_t packNumber) = nullptr;
    // The reinforcement board data's hooks around the "Fragment" record: before it is written and
    // after it was read.
    void (*beforeFragmentsWritten)() = nullptr;
    void (*afterFragmentsRead)() = nullptr;

    // ---- party members (growth data of the main menu) ----
    // The sum of the character's fragment effect values with effect code 389 + stat (stats 0..5).
    int32_t (*fragmentStatBonus)(int32_t charaId, int32_t stat) = nullptr;
    // The skills the growth data grants the character, appended in order.
    void (*growthSkillsOf)(int32_t charaId, std::vector<int32_t>& skills) = nullptr;
    // Of those, the ones the character's saved growth levels have learned, appended in order.
    void (*learnedGrowthSkillsOf)(int32_t charaId, std::vector<int32_t>& skills) = nullptr;
    // Whether the growth data has unlocked the character's skill at list index i (i above 43).
    bool (*isGrowthSkillUnlocked)(int32_t charaId, int32_t index) = nullptr;
    // Adds the attribute modifier ids the growth data grants the character to list.
    void (*addGrowthEffects)(int32_t charaId, std::vector<int32_t>& list) = nullptr;
    // After a distribution reset: the growth data removes the member's skill choices that are no
    // longer usable.
    void (*dropUnusableSkillChoices)(PartyMember& member) = nullptr;

    // ---- costumes ----
    int32_t (*costumeFirstConditionKind)(int32_t costume) = nullptr; // 0 when absent
    int32_t (*defaultCostumeOf)(int32_t costumeCharacter) = nullptr; // 0 when absent
    // Whether costume i is available now by its unlock conditions.
    bool (*isCostumeUnlocked)(int32_t costume) = nullptr;
    // The costume screen's working selection: taken from the saved current costumes after the
    // section was read or reset (the flags re-evaluated and unavailable choices repaired on the
    // way), and stored into them before the section is written.
    void (*loadCostumeSelection)() = nullptr;
    void (*storeCostumeSelection)() = nullptr;

    // ---- chat channel master tables ----
    const int16_t* (*chatGroupTags)(int32_t& count) = nullptr;    // 19 group tags in master order
    const int16_t* (*chatLineTags)(int32_t& count) = nullptr;     // 1,614 chat-line tags
    int32_t (*chatLineIndexOf)(int32_t lineId) = nullptr;         // -1 unknown

    // ---- loading ----
    // After a game archive was restored, in this order: the main menu forgets it was opened, so
    // its openings play in full; the event character lists let go of the master character, which
    // the loaded game builds anew; the general entry (the music list's unlock table).
    void (*onGameLoadedMenu)() = nullptr;
    void (*onGameLoadedCharas)() = nullptr;
    void (*onGameLoaded)() = nullptr;

    // ---- options ----
    void (*applyVolumes)(float bgm, float se, float env, float voice) = nullptr;
};

// The process-wide entries; the game's libraries fill them at start-up.
SaveSectionServices& saveServices();
