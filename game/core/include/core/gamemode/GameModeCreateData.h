// The record a game-mode request carries: the type of the mode wanted and the parameter group of
// that type. The manager keeps its own copy until the request has run.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/GameModeType.h"
#include "event/Balloon.h"

class BtlReturn;
class BtlSetupData;

// Where a field-map mode starts: map number (-1: where the saved game stands), a value from the
// map link table, a position in metres and a second link-table value.
struct FieldMapDestination {
    int32_t mapNumber = -1;
    float linkValue = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int32_t value = 0;
};
static_assert(sizeof(FieldMapDestination) == 24);

// Layout values the movie mode reads in its start.
struct MovieLayout {
    int32_t values[5] = {0, 0, 0, 0, 0};
    bool flag = true;
};
static_assert(sizeof(MovieLayout) == 24);


// The answer of the map link table for a three-int key.
struct MapLinkEntry {
    int32_t kind = -1; // 0: a field-map destination
    FieldMapDestination destination;
};
// The map link table lookup (installed by the UI toolkit); answers false when no entry matches.
// With remember set, a matching key is kept as the last one used.
using MapLinkLookup = bool (*)(MapLinkEntry& out, const int32_t key[3], bool remember);
void setMapLinkLookup(MapLinkLookup lookup);
// Looks a key up in the map link table; false, with notFound set when given, when nothing matches
// or no table is installed.
bool findLinkTableEntry(MapLinkEntry& out, const int32_t key[3], bool remember, bool* notFound);
// The field-map information lookup (installed by the field data): the map's position; false for
// an unknown map.
using MapPositionLookup = bool (*)(int32_t mapNumber, float position[3]);
void setMapPositionLookup(MapPositionLookup lookup);

class GAMEMODE_CREATE_DATA {
public:
    GAMEMODE_CREATE_DATA() { reset(); }
    explicit GAMEMODE_CREATE_DATA(int32_t type) : m_type(type) { reset(); }
    GAMEMODE_CREATE_DATA(int32_t type, int64_t value64) : m_type(type), m_value64(value64) { reset(); }
    // Looks the key up in the map link table (remembering it); a field-map entry makes this a
    // field-map request, anything else leaves the type at -1.
    GAMEMODE_CREATE_DATA(int32_t a, int32_t b, int32_t c);
    GAMEMODE_CREATE_DATA(const GAMEMODE_CREATE_DATA&) = default;
    GAMEMODE_CREATE_DATA& operator=(const GAMEMODE_CREATE_DATA&) = default;
    virtual ~GAMEMODE_CREATE_DATA() = default;

    // Puts back the defaults of the parameter fields that every request kind shares.
    void reset();

    void setFieldMapDestination(const FieldMapDestination& destination, bool start);
    void setFieldMap(int32_t number);
    void setWorldMap(const FieldMapDestination& bytes24);
    // A battle for the set-up record (handed over: the battle deletes it) that writes its outcome
    // into the return record (kept by the caller; may be null); flags: stage, music, intro.
    void setBattle(BtlSetupData* setup, BtlReturn* returnRecord, bool f0, bool f1, bool f2);
    void setMovie(int32_t id, bool flag, int32_t p0, int32_t p1, int32_t p2);
    void setBalloonMessages(const std::vector<BalloonMessageRecord>& list, int32_t base);
    void setOption(int32_t page);
    void setDelivery(int64_t value);
    void setReinforceFragment(int64_t caller, int64_t arg);
    void setCraft(int64_t caller, int64_t arg);
    void setSaveLoad(int64_t caller);
    void setCalendarMenu(int32_t a, int32_t b, int32_t c, int32_t d, bool e);
    void setTownMap(int32_t arg);

    int32_t m_type = GAME_MODE_TYPE_NONE;
    int32_t m_dlcBgmArg = -1;
    FieldMapDestination m_fieldMap;
    int64_t m_value64 = 0;
    bool m_battleFlags[3] = {false, false, false};
    BtlSetupData* m_battleSetup = nullptr;
    BtlReturn* m_battleReturn = nullptr;
    std::vector<BalloonMessageRecord> m_balloonMessages;
    int32_t m_balloonMessageBase = -1;
    int32_t m_movieId = -1;
    bool m_movieFlag = false;
    int32_t m_movieParams[3] = {0, 0, 0};
    MovieLayout m_movieLayout;
    bool m_fieldMapStart = false;
    int32_t m_optionPage = -1;
    bool m_screenControlFlag = false;
    int32_t m_menuArg = 0;
    int32_t m_libraryArg = 0;
    int64_t m_deliveryValue = 0;
    int64_t m_callerArg = 0;
    bool m_stdSaveLoadFlag = false;
    int64_t m_stdSaveLoadArgs[2] = {0, 0};
    struct CalendarArgs {
        int32_t values[3] = {0, 1, 0};
        bool flag = false;
    } m_calendarArgs;
    int32_t m_townMapArg = 0;
    int32_t m_params[4] = {0, 0, 0, 0};
};
