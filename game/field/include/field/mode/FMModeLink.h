// What the field's characters, gimmicks and encounter states ask of the running field mode, without
// knowing the mode: its event queue, whether it stands in the event state, whether it holds the
// gimmick selection back, the talk and encounter requests they hand it, and the battle, repeat and
// event requests of a battle started from the field; and what the world asks of it: the mode as a
// game mode (its manager, event queue, post effects, pass device and repeat flag), its effect core
// and a camera cut. The field mode installs its answers while it lives; with none installed no
// field mode runs.
#pragma once

#include <cstdint>

class EventManager;
class FMEffectCore;
class FMICharacter;
class GAMEMODE_CREATE_DATA;
class GameModeBase;

struct FMModeLink {
    EventManager* (*eventQueue)() = nullptr;
    bool (*inEventState)() = nullptr;
    bool (*holdsGimmickSelection)() = nullptr;
    void (*askTalk)(FMICharacter* npc) = nullptr;
    void (*askEncount)(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t kind) = nullptr;
    // Pushes the battle mode on layer 0 above the field and lets the manager create it at once; false,
    // with nothing pushed, while the field mode has no manager.
    bool (*pushBattle)(const GAMEMODE_CREATE_DATA& data) = nullptr;
    // Another update pass of the field this frame.
    void (*askRepeat)() = nullptr;
    // The event state in front, for an event a battle's outcome found.
    void (*askEvent)(int32_t eventId) = nullptr;
    // The running field mode as a game mode.
    GameModeBase* (*mode)() = nullptr;
    FMEffectCore* (*effectCore)() = nullptr;
    // The field camera jumps to its next place instead of easing there.
    void (*askCameraCut)() = nullptr;

    // The running field mode's answers, or null while no field mode runs.
    static const FMModeLink* get() { return s_link; }
    static void set(const FMModeLink* link) { s_link = link; }

    // The running mode's event queue, or null when no mode (or no queue) is there.
    static EventManager* runningEventQueue() {
        return s_link != nullptr && s_link->eventQueue != nullptr ? s_link->eventQueue() : nullptr;
    }

    // The running field mode as a game mode, or null while none runs.
    static GameModeBase* runningMode() {
        return s_link != nullptr && s_link->mode != nullptr ? s_link->mode() : nullptr;
    }
    // The running mode's effect core, or null.
    static FMEffectCore* runningEffectCore() {
        return s_link != nullptr && s_link->effectCore != nullptr ? s_link->effectCore() : nullptr;
    }
    static void cutCamera() {
        if (s_link != nullptr && s_link->askCameraCut != nullptr)
            s_link->askCameraCut();
    }

private:
    static inline const FMModeLink* s_link = nullptr;
};
