// What the characters and the turn order tell the battle's field action and ask of it, without knowing its
// manager: the field-action manager (BtlFieldActMgr) fills these when the mode builds the model. Unset, no
// field action runs or waits and nothing is counted.
#pragma once

#include <cstdint>
#include <functional>

struct BtlFieldActNotices {
    // A field action runs (its hits and the statuses given meanwhile are its own).
    std::function<bool()> running;
    // A hit marker dealt the running field action's hit.
    std::function<void(int32_t a, int32_t b, float scale)> hitDealt;
    // A skill's last hit was dealt: the field action it asked for starts.
    std::function<void()> skillHitsDone;
    // A status given while the field action runs.
    std::function<void(int32_t kind)> statusGiven;
    // HP healed, counted by a drain field action; the count so far.
    std::function<void(int32_t amount)> healed;
    std::function<int32_t()> healCounter;
    // The count was turned into a share of healing: it starts again.
    std::function<void()> healCountTaken;

    // The turn order reached a field action's entry: the action starts and deals its hit.
    std::function<void(int32_t actionId)> actionDue;

    bool isRunning() const { return running && running(); }
    int32_t healCount() const { return healCounter ? healCounter() : 0; }
};
