// The prize state: hands its prize list over through the get-item state (as the obtained list,
// with nothing new to give) and, once the get-item state reports the items obtained, registers
// each prize with the goals and raises its knowledge level. Nothing in the game fills the prize
// list yet, so a prize state registers nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"
#include "field/item/FMItemList.h"

class FMStateGetPrizeItem final : public FMIState {
public:
    static constexpr int32_t kStateId = 47;
    static constexpr int32_t kPrizeKnowledge = 3;

    FMStateGetPrizeItem();
    ~FMStateGetPrizeItem() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    FMItemList& getPrizes() { return m_prizes; }
    bool isObtained() const { return m_obtained; }

private:
    void enterRequest();
    int32_t updateRequest(float dt);
    void enterRegister();
    int32_t updateRegister(float dt);
    int32_t updateFinish(float dt);
    void drawWorld();

    std::unique_ptr<UtilMode<FMStateGetPrizeItem>> m_runner;
    FMItemList m_prizes;
    bool m_obtained = false;
    bool m_second = false;
};
