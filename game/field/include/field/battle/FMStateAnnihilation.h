// The annihilation state, asked for by the free-movement state after a lost battle. It runs the
// annihilation event when one is due; then either the event has taken over (it set the game-over
// flag) and the field goes on, or the defeat stands: the game goes back to the title, the party
// leaves the dungeon, or the field is rebuilt at the restart point.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateAnnihilation final : public FMIState {
public:
    enum Mode : int32_t {
        MODE_EVENT = 0,
        MODE_FADE = 1,
        MODE_DECIDE = 2,
        MODE_EVENT_TOOK_OVER = 3,
        MODE_DEFEAT = 4,
    };

    FMStateAnnihilation();
    ~FMStateAnnihilation() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getMode() const { return m_runner->currentMode(); }
    bool isFaded() const { return m_faded; }

private:
    void enterEvent();
    int32_t updateEvent(float dt);
    void enterFade();
    int32_t updateFade(float dt);
    int32_t updateDecide(float dt);
    void enterEventTookOver();
    int32_t updateDone(float dt);
    void enterDefeat();
    void draw();

    std::unique_ptr<UtilMode<FMStateAnnihilation>> m_runner;
    bool m_faded = false;
};
