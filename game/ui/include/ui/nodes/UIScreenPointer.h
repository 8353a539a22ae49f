// The UI screen pointer: a pointer service whose operations all do nothing. The application never
// makes one, so getInstance answers null; callers call its operations without testing the
// instance, so every operation is static and touches no object state.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class UIFeed;

class UIScreenPointer {
public:
    static UIScreenPointer* getInstance() { return nullptr; }

    static void load() {}
    static void update(float) {}
    static void hide() {}
    static void show() {}
    static void notifyFeed(UIFeed*) {}
    static void setValue(int32_t) {}
    static bool isActive() { return false; }
    static Vector3 getPosition() { return Vector3(0.0f, 0.0f, 0.0f); }
};
