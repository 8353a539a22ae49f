// The reinforcement screen's background window.
#include "menu/reinforce/window/ReinforceFragmentWinBG.h"

#include "menu/MakingBackground.h"

// Passes update and draw on to the background when there is one, and answers true either way so
// the window set carries on.
bool ReinforceFragmentWinBG::update(float dt) {
    if (m_background != nullptr)
        m_background->update(dt);
    return true;
}

bool ReinforceFragmentWinBG::draw() {
    if (m_background != nullptr) {
        m_background->drawPictures();
        m_background->draw();
    }
    return true;
}
