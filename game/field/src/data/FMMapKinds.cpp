// A field map's kind from the field-map information.
#include "field/data/FMMapKinds.h"

#include "field/data/FMDataInformation.h"

// Looks up a map's area number and sorts maps by it; a map out of range or without a record gives
// -1, which fits none of the tests below.
int32_t getFieldMapKind(int32_t map) {
    if (map < 0 || map >= FMDataInformation::kMapCount)
        return -1;
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMAreaRecord* area = info != nullptr ? info->getAreaInfo(map) : nullptr;
    return area != nullptr ? area->area : -1;
}

bool isSchoolLifeMap(int32_t map) {
    const int32_t kind = getFieldMapKind(map);
    return kind == 0 || kind == 1;
}

bool isSchoolMap(int32_t map) { return getFieldMapKind(map) == 0; }

bool isOffCampusMap(int32_t map) { return getFieldMapKind(map) == 1; }

bool isDungeonMap(int32_t map) {
    const int32_t kind = getFieldMapKind(map);
    // Kinds 3 and 11 both count; kind 2 belongs to no group here.
    return kind >= 3 && kind <= 11;
}
