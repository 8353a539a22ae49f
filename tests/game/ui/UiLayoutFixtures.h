// Layout descriptions the UI tests register with the layout system, in place of layout files.
#pragma once

#include <string>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayoutSystem.h"

namespace uitest {

// The shared dialog's layout with every pane and animation it names.
inline void addDialogLayout() {
    // Pane and tag names are spelled out in full, since the registered description stands in for a
    // file and has to match the names code asks for.
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_cmn_dialog_a", 0, false});
    // Each pass adds one numbered frame: f = 1 gives Null_cmn_dialog_a_01, Txt_msg_01 and an in
    // and out tag. The literal "0" pads a single digit only, so the count has to stay below ten.
    for (int f = 0; f < 3; ++f) {
        const std::string n = "0" + std::to_string(f);
        d.panes.push_back({"Null_cmn_dialog_a_" + n, 0, false});
        d.panes.push_back({"Txt_msg_" + n, 2, false});
        d.animationTags.push_back({"Tag_cmn_dialog_a_" + n + "_in", 0, 5, {}});
        d.animationTags.push_back({"Tag_cmn_dialog_a_" + n + "_out", 0, 5, {}});
    }
    d.panes.push_back({"Txt_yes_01", 2, false});
    d.panes.push_back({"Txt_no_01", 2, false});
    d.animationTags.push_back({"Tag_cmn_dialog_a_01_yes_in", 0, 3, {}});
    d.animationTags.push_back({"Tag_cmn_dialog_a_01_no_in", 0, 3, {}});
    // The running number sits inside the name and the 02 stays fixed. It is padded in the pane but
    // not in the tag: i = 1 gives Txt_sel_01_02 and Tag_cmn_dialog_a_02_sel1_in.
    for (int i = 0; i < 3; ++i) {
        d.panes.push_back({"Txt_sel_0" + std::to_string(i) + "_02", 2, false});
        d.animationTags.push_back({"Tag_cmn_dialog_a_02_sel" + std::to_string(i) + "_in", 0, 3, {}});
    }
    layoutfile::cacheLayoutDescription("99_cmn_dialog_a", d);
}

// Registers one description under two layout names, so both offer the same panes and tags.
inline void addButtonHelpLayouts() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_btn_help", 0, false}, {"Txt_btn_help", 2, false}};
    d.animationTags = {{"Tag_btn_help_in", 0, 5, {"Txt_btn_help"}}, {"Tag_btn_help_out", 0, 5, {"Txt_btn_help"}}};
    layoutfile::cacheLayoutDescription("99_cmn_btn_help", d);
    layoutfile::cacheLayoutDescription("99_cmn_btn_help_ivent", d);
}

} // namespace uitest
