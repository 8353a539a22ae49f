// The menu background.
#include "menu/mainmenu/MainMenuWinBackground.h"

#include "screenlayout/AnimatorSteps.h"

// Loads the background's layout and sets its in animation to the start at once.
MainMenuWinBackground::MainMenuWinBackground() : MainMenuLayoutWindow(kLayout, {kRoot, kIn, kOut, kLoop}) {
    vxgl::scl::steps::setStartNow(getInAnimator());
}
