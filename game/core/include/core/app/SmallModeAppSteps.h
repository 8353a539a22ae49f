// The application's steps for the screen services the small modes draw through (the layout system,
// the button-help bar, the UI scene registry and the shared UI styles), and the factory creators
// of the small modes. The executable installs them before the framework starts.
#pragma once

#include <cstddef>
#include <cstdint>

void installSmallModeAppSteps();
// The loading sequence's set-up of the layout system (installed as APP_STEP_INIT_LAYOUT_SYSTEM).
bool initLayoutSystem();

// The UI scenes registered at the last frame's walk with their nodes and animations, and the
// shared style files read with the styles they gave; taken when the UI managers are released
// (recorded false until then).
struct UiSceneCounts {
    bool recorded = false;
    size_t liveScenes = 0;
    size_t nodes = 0;
    size_t animations = 0;
    int32_t styleFiles = 0;
    size_t sharedStyles = 0;
};
const UiSceneCounts& getUiSceneCountsAtRelease();
