// The field's gimmick manager as the field data tables use it so far: the saved state of each
// collection point, per map (1: chosen for the map's gathering). The manager publishes itself in
// the field-object registry while it lives.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

class FMGimmickManager {
public:
    // -1 when the point has no saved state.
    int32_t getPointState(int32_t map, int32_t point) const {
        auto found = m_pointStates.find({map, point});
        return found != m_pointStates.end() ? found->second : -1;
    }
    void setPointState(int32_t map, int32_t point, int32_t value) { m_pointStates[{map, point}] = value; }

private:
    std::map<std::pair<int32_t, int32_t>, int32_t> m_pointStates;
};
