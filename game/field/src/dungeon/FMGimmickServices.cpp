// The gimmick services of the dungeon and encounter states.
#include "field/dungeon/FMGimmickServices.h"

namespace {
FMGimmickServices g_fieldGimmickServices;
} // namespace

void setFieldGimmickServices(const FMGimmickServices& services) { g_fieldGimmickServices = services; }
const FMGimmickServices& fieldGimmickServices() { return g_fieldGimmickServices; }
