// A one-frame field state that puts the field back after a menu the field opened (a shop, a
// container's main menu): at its start the player stops in its standing motion, the map's music
// is chosen again and the field ambience is switched back on; its single update ends it. The
// shop's and the container's states differ only in their class.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateAfterMenu : public FMIState {
public:
    static constexpr int32_t kStateId = 45;

    FMStateAfterMenu();
    ~FMStateAfterMenu() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

private:
    int32_t updateFinish(float dt);
    void drawWorld();

    std::unique_ptr<UtilMode<FMStateAfterMenu>> m_runner;
};
