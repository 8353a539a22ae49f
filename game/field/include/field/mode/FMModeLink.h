// What the field's characters and gimmicks ask of the running field mode, without knowing the
// mode: its event queue, whether it stands in the event state, whether it holds the gimmick
// selection back, and the talk and encounter requests they hand it. The field mode installs its
// answers while it lives; with none installed no field mode runs.
#pragma once

#include <cstdint>

class EventManager;
class FMICharacter;

struct FMModeLink {
    EventManager* (*eventQueue)() = nullptr;
    bool (*inEventState)() = nullptr;
    bool (*holdsGimmickSelection)() = nullptr;
    void (*askTalk)(FMICharacter* npc) = nullptr;
    void (*askEncount)(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t kind) = nullptr;

    // The running field mode's answers, or null while no field mode runs.
    static const FMModeLink* get() { return s_link; }
    static void set(const FMModeLink* link) { s_link = link; }

    // The running mode's event queue, or null when no mode (or no queue) is there.
    static EventManager* runningEventQueue() {
        return s_link != nullptr && s_link->eventQueue != nullptr ? s_link->eventQueue() : nullptr;
    }

private:
    static inline const FMModeLink* s_link = nullptr;
};
