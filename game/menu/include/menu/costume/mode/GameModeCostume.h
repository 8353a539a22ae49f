// The costume mode (type 28): a thin shell over the costume change controller, which takes the
// field's characters away while the screen runs, owns the costume menu and, once the menu has
// closed, builds the field's characters again in their new costumes. The mode then removes
// itself from layer 0. The school map's changing room and the save point's costume action open it.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

class CostumeChangeController;
class GAMEMODE_CREATE_DATA;

class GameModeCostume final : public GameModeBase {
public:
    // The flag comes from the request's create flag; the screen does not read it.
    GameModeCostume(GameModeManager* manager, int32_t flag);
    ~GameModeCostume() override;
    GameModeCostume(const GameModeCostume&) = delete;
    GameModeCostume& operator=(const GameModeCostume&) = delete;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    // The list window and the preview, the mode's post effects, then the dialog on top.
    bool render() override;

    CostumeChangeController* getCore() const { return m_core; }

    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

private:
    CostumeChangeController* m_core = nullptr;
    bool m_popRequested = false;
};

// Registers (or with false removes) the creator of type 28 and the services the costume change
// controller runs on.
void installCostumeMode(bool install);
