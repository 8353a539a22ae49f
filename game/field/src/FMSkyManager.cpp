// The sky's preset and the environment sound of its weather.
#include "field/FMSkyManager.h"

#include "field/FMDataInformation.h"
#include "field/FMSkyIds.h"

namespace {

// Picks a map's sky and supplies the id and volume of the ambient sound for its weather. The
// weather is the sky id modulo 5, so sky 12 has weather 2 and reads slot 2 of the map's area
// record. With no sky, no record or a weather from kSpecialWeather up, the id is -1 and the volume
// 1.0.
constexpr int32_t kSkyWeathers = 5;

const FMAreaRecord* skyAreaRecord(int32_t map) {
    const FMDataInformation* info = FMDataInformation::getInstance();
    return info != nullptr ? info->getAreaInfo(map) : nullptr;
}

} // namespace

void FMSkyManager::loadMap(int32_t map) {
    m_map = map;
    m_skyId = pickSkyId();
}

int32_t FMSkyManager::getAmbientId() const {
    const int32_t weather = m_skyId >= 0 ? m_skyId % kSkyWeathers : -1;
    const FMAreaRecord* area = skyAreaRecord(m_map);
    if (area == nullptr || weather < 0 || weather >= kSpecialWeather)
        return -1;
    return area->skyValue[size_t(weather)];
}

float FMSkyManager::getAmbientVolume() const {
    const int32_t weather = m_skyId >= 0 ? m_skyId % kSkyWeathers : -1;
    const FMAreaRecord* area = skyAreaRecord(m_map);
    if (area == nullptr || weather < 0 || weather >= kSpecialWeather)
        return 1.0f;
    return area->slotValue[size_t(weather)];
}
