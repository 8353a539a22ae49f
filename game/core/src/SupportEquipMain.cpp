/*
 * Creates the support equipment screen with the installed factory, or as a plain SupportEquipMain
 * when none is set.
 */
#include "core/SupportEquipMain.h"

#include "core/GameObjectHeap.h"

namespace {
SupportEquipMain::Factory g_factory = nullptr;
}

void SupportEquipMain::setFactory(Factory factory) { g_factory = factory; }

SupportEquipMain* SupportEquipMain::create() {
    return g_factory != nullptr ? g_factory() : createGameObject<SupportEquipMain>();
}
