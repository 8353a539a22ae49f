// The main menu's layouts in every language's layout folder, with the panes and animation tags
// its windows look up: the background "04x_mainmenu_bg" (fade-in, fade-out and the grid loop).
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kMainMenuFadeFrames = 12;
constexpr uint16_t kMainMenuGridLoopFrames = 120;

layoutfile::LayoutDescription mainMenuBackground() {
    layoutfile::LayoutDescription d;
    d.panes = {
        {"Root_main_menu_bg", 0, false}, {"Tex_main_menu_bg", 1, false}, {"Tex_main_menu_grid", 1, false}};
    d.animationTags = {{"Tag_main_menu_bg_in", 0, kMainMenuFadeFrames, {}},
                       {"Tag_main_menu_bg_out", 0, kMainMenuFadeFrames, {}},
                       {"Tag_main_menu_grid_loop", 0, kMainMenuGridLoopFrames, {}}};
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& mainMenuLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"04x_mainmenu_bg", mainMenuBackground()},
    };
    return layouts;
}

void writeMainMenuLayouts(DemoDataSet& set) {
    writeScreenLayouts(set, mainMenuLayoutDescriptions(), {});
}

} // namespace demodata
