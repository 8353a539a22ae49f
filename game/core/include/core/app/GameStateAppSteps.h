// The application's steps that belong to the game state: the field transition values, the
// data-load table's entries, queue and release, and the save sections' lists, new-game reset and
// party reset. The executable installs them before the framework starts.
#pragma once

void installGameStateAppSteps();
