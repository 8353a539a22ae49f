// What the free-time parts ask of the field above them: the marquee. The field installs it; the
// music list, the table chats and the talk topics queue their messages through it, so they need
// nothing of the free-time services that drive them. An entry left null means that part of the
// game does not exist now (no field map, so no marquee).
#pragma once

#include <cstdint>

struct FreeTimeServices {
    // Queues a field marquee message {kind, value}; null outside the field.
    bool (*addMarqueeEntry)(int32_t kind, int32_t value) = nullptr;
};

void setFreeTimeServices(const FreeTimeServices& services);
const FreeTimeServices& freeTimeServices();
// Queues a marquee message when the field's marquee exists.
void queueFreeTimeMarquee(int32_t kind, int32_t value);
