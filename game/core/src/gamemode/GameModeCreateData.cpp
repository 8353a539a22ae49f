// The create-data record's reset, setters and link-table constructor.
#include "core/gamemode/GameModeCreateData.h"

namespace {

MapLinkLookup g_mapLinkLookup = nullptr;
MapPositionLookup g_mapPositionLookup = nullptr;

} // namespace

void setMapLinkLookup(MapLinkLookup lookup) { g_mapLinkLookup = lookup; }
void setMapPositionLookup(MapPositionLookup lookup) { g_mapPositionLookup = lookup; }

bool findLinkTableEntry(MapLinkEntry& out, const int32_t key[3], bool remember, bool* notFound) {
    const bool found = g_mapLinkLookup != nullptr && g_mapLinkLookup(out, key, remember);
    if (notFound != nullptr)
        *notFound = !found;
    return found;
}

GAMEMODE_CREATE_DATA::GAMEMODE_CREATE_DATA(int32_t a, int32_t b, int32_t c) {
    reset();
    const int32_t key[3] = {a, b, c};
    MapLinkEntry entry;
    if (g_mapLinkLookup != nullptr && g_mapLinkLookup(entry, key, true) && entry.kind == 0)
        setFieldMapDestination(entry.destination, false);
}

void GAMEMODE_CREATE_DATA::reset() {
    m_fieldMap = FieldMapDestination{};
    m_balloonMessages.clear();
    m_balloonMessageBase = -1;
    m_optionPage = -1;
    m_screenControlFlag = false;
    m_menuArg = 0;
    m_callerArg = 0;
    m_stdSaveLoadFlag = false;
    m_stdSaveLoadArgs[0] = m_stdSaveLoadArgs[1] = 0;
    m_calendarArgs.values[0] = 0;
    m_calendarArgs.values[1] = 1;
    m_calendarArgs.values[2] = 0;
    for (int32_t& param : m_params)
        param = 0;
}

void GAMEMODE_CREATE_DATA::setFieldMapDestination(const FieldMapDestination& destination, bool start) {
    m_type = GAME_MODE_TYPE_FIELDMAP;
    m_fieldMap = destination;
    m_fieldMapStart = start;
}

void GAMEMODE_CREATE_DATA::setFieldMap(int32_t number) {
    m_type = GAME_MODE_TYPE_FIELDMAP;
    m_fieldMap.mapNumber = number;
    if (number == -1)
        return;
    FieldMapDestination destination;
    destination.mapNumber = number;
    // An unknown map (or no field data yet) keeps a zero position rather than stale values.
    if (g_mapPositionLookup == nullptr || !g_mapPositionLookup(number, destination.position))
        destination.position[0] = destination.position[1] = destination.position[2] = 0.0f;
    m_fieldMap = destination;
}

void GAMEMODE_CREATE_DATA::setWorldMap(const FieldMapDestination& bytes24) {
    m_type = GAME_MODE_TYPE_WORLDMAP;
    m_fieldMap = bytes24;
}

void GAMEMODE_CREATE_DATA::setBattle(BtlSetupData* setup, BtlReturn* returnRecord, bool f0, bool f1, bool f2) {
    m_type = GAME_MODE_TYPE_BATTLE;
    m_battleSetup = setup;
    m_battleReturn = returnRecord;
    m_battleFlags[0] = f0;
    m_battleFlags[1] = f1;
    m_battleFlags[2] = f2;
}

void GAMEMODE_CREATE_DATA::setMovie(int32_t id, bool flag, int32_t p0, int32_t p1, int32_t p2) {
    m_type = GAME_MODE_TYPE_MOVIE;
    m_movieId = id;
    m_movieFlag = flag;
    m_movieParams[0] = p0;
    m_movieParams[1] = p1;
    m_movieParams[2] = p2;
}

void GAMEMODE_CREATE_DATA::setBalloonMessages(const std::vector<BalloonMessageRecord>& list, int32_t base) {
    m_balloonMessages = list;
    m_balloonMessageBase = base;
}

void GAMEMODE_CREATE_DATA::setOption(int32_t page) {
    m_type = GAME_MODE_TYPE_OPTION;
    m_optionPage = page;
}

void GAMEMODE_CREATE_DATA::setDelivery(int64_t value) {
    m_type = GAME_MODE_TYPE_DELIVERY;
    m_deliveryValue = value;
}

void GAMEMODE_CREATE_DATA::setReinforceFragment(int64_t caller, int64_t arg) {
    m_type = GAME_MODE_TYPE_REINFORCE_FRAGMENT;
    m_value64 = caller;
    m_callerArg = arg;
}

void GAMEMODE_CREATE_DATA::setCraft(int64_t caller, int64_t arg) {
    m_type = GAME_MODE_TYPE_CRAFT;
    m_value64 = caller;
    m_callerArg = arg;
}

void GAMEMODE_CREATE_DATA::setSaveLoad(int64_t caller) {
    m_type = GAME_MODE_TYPE_SAVELOAD;
    m_value64 = caller;
}

void GAMEMODE_CREATE_DATA::setCalendarMenu(int32_t a, int32_t b, int32_t c, int32_t d, bool e) {
    m_type = GAME_MODE_TYPE_CALENDAR_MENU;
    m_menuArg = a;
    m_calendarArgs.values[0] = b;
    m_calendarArgs.values[1] = c;
    m_calendarArgs.values[2] = d;
    m_calendarArgs.flag = e;
}

void GAMEMODE_CREATE_DATA::setTownMap(int32_t arg) {
    m_type = GAME_MODE_TYPE_TOWN_MAP;
    m_townMapArg = arg;
}
