/*
 * Creates the support equipment screen's main object, preferring an installed factory; a null
 * factory brings back the default class for later calls.
 */
#include "core/smallmode/SupportEquipMain.h"

#include "core/gamemode/GameObjectHeap.h"

namespace {
SupportEquipMain::Factory g_supportEquipFactory = nullptr;
}

void SupportEquipMain::setFactory(Factory factory) { g_supportEquipFactory = factory; }

SupportEquipMain* SupportEquipMain::create() {
    return g_supportEquipFactory != nullptr ? g_supportEquipFactory() : createGameObject<SupportEquipMain>();
}
