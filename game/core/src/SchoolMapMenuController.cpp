#include "core/SchoolMapMenuController.h"

#include "core/GameObjectHeap.h"

namespace {
SchoolMapMenuController::Factory g_factory = nullptr;
}

void SchoolMapMenuController::setFactory(Factory factory) { g_factory = factory; }

SchoolMapMenuController* SchoolMapMenuController::create() {
    return g_factory != nullptr ? g_factory() : createGameObject<SchoolMapMenuController>();
}
