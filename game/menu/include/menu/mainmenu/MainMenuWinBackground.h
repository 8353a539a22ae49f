// The menu background (window slot 0, layout "04x_mainmenu_bg"), open for the whole life of the
// menu: it fades in, runs its grid loop once the fade-in has ended, and fades out when the menu
// ends.
#pragma once

#include "menu/mainmenu/MainMenuLayoutWindow.h"

class MainMenuWinBackground final : public MainMenuLayoutWindow {
public:
    static constexpr const char* kLayout = "04x_mainmenu_bg";
    static constexpr const char* kRoot = "Root_main_menu_bg";
    static constexpr const char* kIn = "Tag_main_menu_bg_in";
    static constexpr const char* kOut = "Tag_main_menu_bg_out";
    static constexpr const char* kLoop = "Tag_main_menu_grid_loop";

    MainMenuWinBackground();
};
