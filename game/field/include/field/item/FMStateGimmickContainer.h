// The container state: stands in front while the main menu a container gimmick opened is on
// screen, and ends once no menu mode is left on the main layer.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateGimmickContainer final : public FMIState {
public:
    static constexpr int32_t kStateId = 20;

    FMStateGimmickContainer();
    ~FMStateGimmickContainer() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

private:
    int32_t updateWait(float dt);
    void drawWorld();

    std::unique_ptr<UtilMode<FMStateGimmickContainer>> m_runner;
};
