// The support equipment screen as a game mode (type 36): it owns the screen, forwards the frame
// passes to it and removes the top of layer 0 once the screen is done. While it lives every layer
// keeps animating during events and the button-help bar shows its normal style; when the screen
// closes the bar is put in its event style, whatever style it had before.
#pragma once

#include "core/gamemode/GameModeBase.h"

class SupportEquipMain;

class GameModeSupportEquip final : public GameModeBase {
public:
    explicit GameModeSupportEquip(GameModeManager* manager);
    ~GameModeSupportEquip() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    SupportEquipMain* getScreen() const { return m_pMain; }

private:
    GameModeManager* m_pManager;
    SupportEquipMain* m_pMain = nullptr;
    bool m_popRequested = false;
};
