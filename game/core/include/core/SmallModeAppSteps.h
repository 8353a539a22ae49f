// The application's steps for the screen services the small modes draw through (the layout system
// and the button-help bar), and the factory creators of the small modes. The executable installs
// them before the framework starts.
#pragma once

void installSmallModeAppSteps();
