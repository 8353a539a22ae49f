// What the library's category states ask of a content window beside the window base: the tab
// selected on its tab strip, and showing one library entry of its category (an empty detail for
// -1).
#pragma once

#include <cstdint>

#include "menu/library/LibraryWinBase.h"

class LibraryPageWindow : public LibraryWinBase {
public:
    // The tab selected on the window's tab strip (0 for a window without one).
    virtual int32_t getTab() const { return 0; }
    // Shows library entry `entry` of the window's category; -1 shows the empty detail.
    virtual void showEntry(int32_t entry) = 0;
};
