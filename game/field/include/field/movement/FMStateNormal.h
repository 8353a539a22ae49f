// The free-movement state at the back of the field's state queue: the player walks about, the
// field world runs under it, and every way out of free movement starts here. Each frame it lets
// the player's brain move the player, polls the buttons that open the menu, the free-space apps,
// the school map or the dungeon exit, and asks the field's triggers (events, a lost battle,
// pending requests, talk, gimmick access, enemy contact, missions) in a fixed order, turning what
// they find into requests for other field states. The triggers are reached through the world's
// free-movement slots, filled by the parts of the field that answer them. It never finishes.
//
// The frame after a state was removed or a map was loaded it does nothing but clear the returned
// flag, so a press that closed a menu does not open another.
#pragma once

#include "field/states/FMIState.h"

class FMStateNormal final : public FMIState {
public:
    // Logical buttons and their button-help captions.
    static constexpr int32_t kMenuButton = 3;     // TRIANGLE
    static constexpr int32_t kMenuCaption = 0x40002D;
    static constexpr int32_t kFreeSpaceButton = 7;  // R1
    static constexpr int32_t kFreeSpaceCaption = 0x400032;
    static constexpr int32_t kL1Button = 4;
    static constexpr int32_t kExitDungeonCaption = 0x400036;
    static constexpr int32_t kSchoolMapCaption = 0x40002E;
    // The events that open the buttons' ways out.
    static constexpr int32_t kDungeonExitClosedEvent = 1095;   // EVENT_XF03_020
    static constexpr int32_t kFreeSpaceFirstEvent = 36;        // EVENT_CE03_120
    static constexpr int32_t kFreeSpaceSecondEvent = 1098;     // EVENT_XF03_050
    static constexpr int32_t kFreeSpaceClosedEvent = 1097;     // EVENT_XF03_040
    static constexpr int32_t kSchoolMapEvent = 1074;           // EVENT_XF02_010
    static constexpr int32_t kEncounterSe = 311;

    void initialize() override;
    // The control step: camera, gimmick check, the player's move and the buttons.
    bool animate(float dt) override;
    // The world's frame and the triggers; false only while the framework is quitting.
    bool update(float dt) override;
    bool render() override;
    // True when a trigger requested a state or took the frame over.
    bool checkTriggers();
};
