// The gimmick services of the dungeon and encounter states.
#include "field/dungeon/FMGimmickServices.h"

#include "field/mode/FMGlobal.h"
#include "field/dungeon/FMDungeonGimmickLoader.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"

namespace {

// Gives the dungeon and encounter states replaceable access to gimmicks through a table of
// function pointers. The default functions look up the field's gimmick manager on each call, so
// they cope with a field that has none. setFieldGimmickServices() swaps the whole table.
FMGimmickBase* findFieldGimmick(int32_t index) {
    const FMGimmickManager* manager = FMGlobal::getGimmickManager();
    return manager != nullptr && index >= 0 ? manager->findGimmickByIndex(index) : nullptr;
}

bool managerGimmickPlace(int32_t index, Vector3& position, float& yaw) {
    const FMGimmickBase* gimmick = findFieldGimmick(index);
    // On failure position and yaw keep the caller's values.
    if (gimmick == nullptr)
        return false;
    position = gimmick->getPosition();
    yaw = gimmick->getRotationY();
    return true;
}

bool managerGimmickParameterPlace(int32_t index, Vector3& position, float& yaw) {
    const FMGimmickBase* gimmick = findFieldGimmick(index);
    const int32_t* values = gimmick != nullptr ? gimmick->getParameters() : nullptr;
    if (values == nullptr)
        return false;
    // The parameters hold a place in field units, scaled by 100 here: 12 becomes 1200. The angle
    // in values[1] is passed on unscaled.
    position = Vector3(float(values[2]), float(values[3]), float(values[4])) * 100.0f;
    yaw = float(values[1]);
    return true;
}

bool managerLoadDungeonGimmicks(const FMDungeonSetup& setup, FMMapEntry* start, std::string* error) {
    FMGimmickManager* manager = FMGlobal::getGimmickManager();
    if (manager == nullptr) {
        if (error != nullptr)
            *error = "the field has no gimmick manager";
        return false;
    }
    return dungeongimmick::load(*manager, setup, start, error);
}

// Starts out with the defaults, so the services work before anyone sets them.
FMGimmickServices g_fieldGimmickServices = defaultFieldGimmickServices();

} // namespace

FMGimmickServices defaultFieldGimmickServices() {
    return FMGimmickServices{&managerGimmickPlace, &managerGimmickParameterPlace, &managerLoadDungeonGimmicks};
}

void setFieldGimmickServices(const FMGimmickServices& services) { g_fieldGimmickServices = services; }
// The reference is to the shared table, so a later setFieldGimmickServices() shows through it.
const FMGimmickServices& fieldGimmickServices() { return g_fieldGimmickServices; }
