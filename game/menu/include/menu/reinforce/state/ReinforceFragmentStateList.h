// The list state of the fragment reinforcement screen: the player moves over the held fragments,
// switches the type tabs with L1/R1, decides on a fragment that can be reinforced now (the
// confirmation follows in the same frame) or leaves the screen. Input waits while the making
// background plays a transition.
#pragma once

#include <cstdint>

#include "menu/reinforce/state/ReinforceFragmentStates.h"

class MakingBackground;
class RFSTPadConStrID;
class ReinforceFragmentWinBG;
class ReinforceFragmentWinInfo;
class ReinforceFragmentWinList;

class ReinforceFragmentStateList final : public ReinforceFragmentStateBase {
public:
    static constexpr int32_t kSeDecide = 256;
    static constexpr int32_t kSeRefused = 258;

    explicit ReinforceFragmentStateList(GameModeReinforceFragment& owner);
    ~ReinforceFragmentStateList() override;

    int32_t enter() override;
    int32_t exit() override;
    bool animate(float dt) override;
    int32_t getEndCode() const override { return 0; }

    RFSTPadConStrID* getPad() const { return m_pad; }

private:
    void showListArrows();
    MakingBackground* getBackground() const;

    ReinforceFragmentWinBG* m_background = nullptr;
    ReinforceFragmentWinInfo* m_info = nullptr;
    ReinforceFragmentWinList* m_list = nullptr;
    RFSTPadConStrID* m_pad = nullptr;
};
