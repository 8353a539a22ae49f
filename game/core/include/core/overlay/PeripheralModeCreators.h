// Factory creators of the overlay, movie and screen modes that events, the battle and the menus
// open (skip icon, movie, item and money windows, screen adjustment). The application registers them once at
// start-up.
#pragma once

void registerPeripheralModeCreators();
