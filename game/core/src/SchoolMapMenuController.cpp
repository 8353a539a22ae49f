/*
 * Creates the school map menu through a replaceable factory, or as a plain SchoolMapMenuController
 * while the factory is null.
 */
#include "core/SchoolMapMenuController.h"

#include "core/GameObjectHeap.h"

namespace {
SchoolMapMenuController::Factory g_schoolMapMenuFactory = nullptr;
}

void SchoolMapMenuController::setFactory(Factory factory) { g_schoolMapMenuFactory = factory; }

SchoolMapMenuController* SchoolMapMenuController::create() {
    return g_schoolMapMenuFactory != nullptr ? g_schoolMapMenuFactory() : createGameObject<SchoolMapMenuController>();
}
