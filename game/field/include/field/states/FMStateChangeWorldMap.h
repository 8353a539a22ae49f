// The world-map change state: leaves the field through the map-link table. It asks for an event
// before leaving, then has the game-mode manager replace the field mode by a new one at the
// destination the link names. A link that leads to no field map leaves the field as it is.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateChangeWorldMap final : public FMIState {
public:
    enum Mode : int32_t {
        MODE_BEFORE_LEAVE = 0,
        MODE_LOADING_ICON = 1,
        MODE_LEAVE = 2,
        MODE_END = 3,
    };

    FMStateChangeWorldMap();
    ~FMStateChangeWorldMap() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    // Only the map number (the origin map) and the entry value (the link key) are set.
    FMMapEntry origin;
    int32_t reserved = -1;
    bool resetLoadingIcon = true;
    bool checkBeforeEvents = true;
    int32_t reservedValues[2] = {0, 0};

    int32_t getMode() const { return m_runner->currentMode(); }

private:
    void enterBeforeLeave();
    int32_t updateBeforeLeave(float);
    int32_t updateLoadingIcon(float);
    void enterLeave();
    int32_t updateLeave(float);
    int32_t updateEnd(float);
    void draw();

    std::unique_ptr<UtilMode<FMStateChangeWorldMap>> m_runner;
};
