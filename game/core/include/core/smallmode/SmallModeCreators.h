// Factory creators of the small game modes kept in this library (game over, chapter and time-zone
// titles, message log viewer, school map, save/load select, fragment reinforcement, support
// equipment). The application registers them once at start-up.
#pragma once

void registerSmallModeCreators();
