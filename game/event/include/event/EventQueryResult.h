// The answer record of a query command (codes 0x7600xxxx). A query is answered, not run: the
// asker builds a fresh record, every answering executor fills the fields its query defines, and
// the asker reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

struct EventQueryResult {
    // Set by the game-mode manager when one of the modes answered; the running event and the
    // post-effect manager fill their fields without it.
    bool answered = false;
    int64_t data = 0;
    int32_t first = -1;
    int32_t second = -1;
    int32_t count = 0;
    std::vector<int32_t> list;
    // Position queries (a character's screen position, 0x76000013).
    Vector3 position{0.0f, 0.0f, 0.0f};
    // The event answers 0x76000010 here: the code of its own current command.
    int32_t code = 0x70000000;
    // 0x76000011: the value an event variable receives.
    int32_t value = -1;
    // 0x7600001a fills the first, 0x76000019 the second, 0x7600001b the third.
    int32_t words[3] = {0, 0, 0};
    int32_t last = -1;
    // Object queries (a character, a camera, a field character or gimmick) answer the object here;
    // the asker knows its type from the query code.
    void* object = nullptr;
    // Angle queries (the reference yaw, the battle facing) answer radians here.
    float angle = 0.0f;
};
