// What the run reports of the first main menu opened: the frame it opened and the page it opened
// on, what its top menu offered (when it showed one), and the frame it closed. Plain storage, so it
// outlives the menu.
#pragma once

#include <cstdint>

struct MainMenuRunRecord {
    bool opened = false;
    int32_t openedFrame = -1;
    int32_t page = -1;
    // The top menu's items and how many of them were released; -1 when it did not show.
    int32_t items = -1;
    int32_t released = -1;
    int32_t closedFrame = -1;
    int32_t openings = 0;
};

namespace MainMenuRunLog {

// The first opening is kept; later ones are only counted.
void noteOpened(int32_t page);
void noteTopMenu(int32_t items, int32_t released);
void noteClosed();
const MainMenuRunRecord& first();
void reset();

} // namespace MainMenuRunLog
