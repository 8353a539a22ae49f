// The screen cross-fade the cutting cameras start: the game installs the starter (the current game
// mode's post effects); without one a cut happens with no fade.
#pragma once

// Starts a screen cross-fade of the given seconds on the current game mode's post effects.
using CameraCrossFadeStarter = void (*)(float seconds);
void setCameraCrossFadeStarter(CameraCrossFadeStarter starter);
void startCameraCrossFade(float seconds);
