// The title screen's layout as the title tests register it: the panes and animation tags the
// title menu looks up, with short animations so that the menu reaches its entries in a few steps.
#pragma once

#include <string>
#include <vector>

#include "LayoutFromDescription.h"

namespace modetest {

inline const char* const kTitleEntryNames[] = {"newgame", "loadgame", "config", "extrachannel", "endgame"};

inline std::vector<std::string> titleLayoutPanes() {
    std::vector<std::string> panes = {"Root_title", "Txt_ver", "fnt_press_any_btn"};
    for (const char* entry : kTitleEntryNames)
        for (int list = 0; list < 2; ++list)
            panes.push_back(std::string("fnt_") + entry + std::to_string(list));
    return panes;
}

inline std::vector<layoutfile::LayoutAnimationDescription> titleLayoutTags() {
    std::vector<layoutfile::LayoutAnimationDescription> tags = {
        {"Tag_title_in", 0, 30, {}},           {"Tag_title_in_00", 0, 30, {}},
        {"Tag_title_in_03", 0, 30, {}},        {"Tag_title_out", 0, 2, {}},
        {"Tag_press_any_btn_in", 0, 2, {}},    {"Tag_press_any_btn_loop", 0, 2, {}},
        {"Tag_press_any_btn_enter", 0, 2, {}}, {"Tag_title_menu_in_loadgame_ghost", 0, 2, {}},
        {"Tag_title_menu_in", 0, 2, {}}};
    for (const char* entry : kTitleEntryNames)
        for (const char* state : {"on", "off", "enter"})
            tags.push_back({std::string("Tag_menu_sel_") + entry + "_" + state, 0, 2, {}});
    return tags;
}

} // namespace modetest
