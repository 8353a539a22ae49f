// The save point's state: stores where the player stands and every gimmick's state in the save
// data, hands the screen to the save-point menu (game mode SAVELOAD, pushed over the field on
// layer 0) and takes the field back once that menu has gone. A day that passed while the menu was
// open (a load, a calendar change) is answered with the day-change event, when one applies.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateSaveLoad final : public FMIState {
public:
    static constexpr int32_t kStateId = 38;
    // Event-check group of the events that follow a day change at a save point.
    static constexpr int32_t kDayChangeTriggerGroup = 28;
    static constexpr int32_t kOpenSound = 260;
    static constexpr float kStandBlendSeconds = 0.9f;

    FMStateSaveLoad();
    ~FMStateSaveLoad() override;

    void initialize() override;
    // What a save takes from the field before a save screen opens (here and in the main menu):
    // the player's location and every gimmick's state go into the save data, the player stops and
    // stands, the ambience goes off (each step where its owner exists). False when no field world
    // exists.
    static bool settleFieldForSave();
    bool update(float dt) override;
    bool render() override;

    int32_t getSubMode() const { return m_runner->currentMode(); }
    int32_t getDayAtOpening() const { return m_dayAtOpening; }
    // False when the save-point menu could not be pushed (no field mode or manager): the state
    // then ends at its first update instead of waiting for a menu that never comes.
    bool wasMenuOpened() const { return m_menuOpened; }

private:
    void enterWait() {}
    int32_t updateWait(float dt);
    void enterDayCheck();
    int32_t updateDayCheck(float dt);
    void drawWorld();

    std::unique_ptr<UtilMode<FMStateSaveLoad>> m_runner;
    int32_t m_dayAtOpening = 0;
    bool m_firstFrame = true;
    bool m_menuOpened = false;
};
