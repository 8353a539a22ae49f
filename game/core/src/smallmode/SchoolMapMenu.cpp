/*
 * Creates the school map's menu through a replaceable factory, whose result is returned as it is,
 * even null; without a factory the default class is built.
 */
#include "core/smallmode/SchoolMapMenu.h"

#include "core/gamemode/GameObjectHeap.h"

namespace {
SchoolMapMenu::Factory g_schoolMapMenuFactory = nullptr;
}

void SchoolMapMenu::setFactory(Factory factory) { g_schoolMapMenuFactory = factory; }

SchoolMapMenu* SchoolMapMenu::create() {
    return g_schoolMapMenuFactory != nullptr ? g_schoolMapMenuFactory() : createGameObject<SchoolMapMenu>();
}
