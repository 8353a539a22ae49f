// The reinforcement screen's background window: the making station's animated background, which
// the station lends the mode and keeps using after it ends. The states ask it whether the
// background is busy and start its transitions.
#pragma once

#include "menu/reinforce/window/ReinforceFragmentWinBase.h"

class MakingBackground;

class ReinforceFragmentWinBG final : public ReinforceFragmentWinBase {
public:
    explicit ReinforceFragmentWinBG(MakingBackground* background) : m_background(background) {}

    // Steps the background; true.
    bool update(float dt) override;
    // The background's pictures (when it has some), then the background; true.
    bool draw() override;

    MakingBackground* getBackground() const { return m_background; }

private:
    MakingBackground* m_background;
};
