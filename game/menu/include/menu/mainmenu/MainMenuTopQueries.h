// What the top menu asks of the screens above the menu library: the type of the current field
// map (save is not offered on map types 3 to 11) and the story summary that applies now (the
// headline). The field installs them; without them no map counts and there is no headline.
#pragma once

#include <cstdint>

struct MainMenuTopQueries {
    // The current field map's type; -1 outside the field.
    int32_t (*fieldMapType)() = nullptr;
    // The title and body text ids of the first story summary whose event window is open; false
    // when none is.
    bool (*currentSummary)(int32_t& titleText, int32_t& bodyText) = nullptr;
};

void setMainMenuTopQueries(const MainMenuTopQueries& queries);
const MainMenuTopQueries& getMainMenuTopQueries();
