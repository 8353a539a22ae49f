// The id of the field state in front, as the field's state stack answers it. The parts beneath
// the states (the stage fades, the effects, the camera services, the player's brain, the gimmick
// manager) read it here; the state core installs the query while it lives and takes it back
// as it goes, so they never reach the state stack itself.
#pragma once

#include <cstdint>

// Field state ids other objects test.
enum FMStateId : int32_t {
    FM_STATE_NORMAL = 0,
    FM_STATE_CHANGE_FIELD_MAP = 1,
    FM_STATE_CHANGE_WORLD_MAP = 2,
    FM_STATE_ANNIHILATION = 3,
    FM_STATE_ENCOUNT = 7,
    FM_STATE_EVENT = 8,
    FM_STATE_DUNGEON = 9,
    FM_STATE_GIMMICK_EXEC = 21,
    FM_STATE_GIMMICK_FORCE_ENCOUNT = 22,
    FM_STATE_SELECT_ALTERNATIVE = 33,
    FM_STATE_AREAMAP = 48,
    FM_STATE_LOG_VIEWER = 58,
};

class FMFrontState {
public:
    // The front state's id; -1 with no state or no state core installed.
    using Query = int32_t (*)();

    static int32_t getId() { return s_query != nullptr ? s_query() : -1; }
    static void install(Query query) { s_query = query; }
    // Takes the query back only while it is still the one installed.
    static void uninstall(Query query) {
        if (s_query == query)
            s_query = nullptr;
    }

private:
    static inline Query s_query = nullptr;
};
