// What the event tests read and the game never asks: whether the process data holds a list for an
// event, and a character's own shadow switch of a model slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "event/EventProcessData.h"
#include "event/chara/Chara.h"

struct EventProbe {
    static bool hasList(const EventProcessData& data, int32_t eventIndex, int32_t list) {
        const auto event = data.m_events.find(eventIndex);
        return event != data.m_events.end() && event->second.count(list) != 0;
    }
    // False outside the main model slots.
    static bool isShadowDisplayed(const Chara& chara, int32_t slot) {
        return slot >= 0 && size_t(slot) < chara.m_shadowDisplay.size() && chara.m_shadowDisplay[size_t(slot)] != 0;
    }
};
