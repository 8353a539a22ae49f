// The field's sky as far as the field music asks of it: the map it stands over and its current
// preset (time zone x 5 + weather, -1 none), and that map's environment sound for the preset's
// weather. The sky's drawing, blending and weather effects are not here.
#pragma once

#include <cstdint>

class FMSkyManager {
public:
    static constexpr int32_t kSpecialWeather = 4;

    // The map's sky at the calendar's time zone and weather.
    void loadMap(int32_t map);
    void setSky(int32_t skyId) { m_skyId = skyId; }
    int32_t getSkyId() const { return m_skyId; }
    int32_t getMap() const { return m_map; }
    // The map record's environment sound id and volume for the current weather; -1 and 1.0 for
    // the special weather, without a record or without a preset.
    int32_t getAmbientId() const;
    float getAmbientVolume() const;

private:
    int32_t m_map = -1;
    int32_t m_skyId = -1;
};
