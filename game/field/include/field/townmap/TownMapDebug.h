// A development screen listing the town map's sixteen points; choosing one opens the town map
// for it. Not reachable from the running game: it is built directly.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"
#include "ui/scene/UIDataBase.h"

class SimpleMenuCtrl;

class TownMapDebug final : public GameModeBase {
public:
    static constexpr int32_t kPointRows = 16;
    static constexpr int32_t kVisibleRows = 15;
    static constexpr int kButtonClose = 9;

    explicit TownMapDebug(GameModeManager* manager);
    ~TownMapDebug() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    SimpleMenuCtrl* getMenu() const { return m_pMenu; }
    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getChosenRow() const { return m_row; }

private:
    void enterList();
    int32_t updateList(float dt);
    void enterOpen();
    int32_t updateOpen(float dt);
    void onStackEmpty();
    void onModeChange();

    UIDataBase m_scene;
    UtilMode<TownMapDebug> m_modes{this};
    SimpleMenuCtrl* m_pMenu = nullptr;
    int32_t m_row = -1;
};
