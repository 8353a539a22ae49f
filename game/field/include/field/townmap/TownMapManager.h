// The town map game mode (layer 0): owns the presentation window and pops itself once it has
// faded out. Its argument is the point, 15 standing for the school (point 99); an argument with
// no visited slot is refused: the mode builds no window and leaves at its first update.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

class TownMapWin;

class TownMapManager final : public GameModeBase {
public:
    static constexpr int32_t kSchoolArgument = 15;
    static constexpr int32_t kSchoolPoint = 99;

    TownMapManager(GameModeManager* manager, int32_t argument);
    ~TownMapManager() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    // The point an argument shows; -1 for an argument that has none.
    static int32_t pointOfArgument(int32_t argument);
    // Installs (or removes) the factory's creator of the mode.
    static void registerCreator(bool install);

    TownMapWin* getWindow() const { return m_pWindow; }

private:
    TownMapWin* m_pWindow = nullptr;
    bool m_popRequested = false;
};
