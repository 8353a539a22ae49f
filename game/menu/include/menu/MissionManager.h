// The mission manager as the field reads it so far: the current mission value that enemy
// placements compare with (-1 when no mission runs).
#pragma once

#include <cstdint>

class MissionManager {
public:
    static MissionManager& getInstance() {
        static MissionManager instance;
        return instance;
    }
    int32_t getCurrent() const { return m_current; }
    void setCurrent(int32_t mission) { m_current = mission; }

private:
    int32_t m_current = -1;
};
