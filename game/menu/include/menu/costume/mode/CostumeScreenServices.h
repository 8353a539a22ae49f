// The costume change controller's services as the costume screen answers them: the menu is the
// costume menu, the slots are the fifteen costume characters and their working selections, and
// the field's part goes through the costume field services.
#pragma once

#include "data/screens/CostumeChangeController.h"
#include "menu/costume/mode/CostumeFieldServices.h"

class CostumeScreenServices final : public CostumeChangeServices {
public:
    CostumeCtrlMenu* createMenu(void* costumeMode) override;
    void destroyMenu(CostumeCtrlMenu* menu) override;
    // Re-evaluates the costume flags and stores the field player's state (defaults without one).
    void saveCostumePlayerState() override;
    void clearFieldCharas() override;
    void showLoading() override;
    int32_t getSlotChara(int32_t slot) override;
    bool isCostumeChanged(int32_t slot) override;
    bool existsChara(int32_t chara) override;
    void rebuildFieldCharas(const std::vector<CostumeChangeEntry>& entries) override;
    bool restorePlayer() override;
    void updateFieldWorld(float dt) override;
};

// Installs (or with false removes) the costume screen's services.
void installCostumeScreenServices(bool install);
