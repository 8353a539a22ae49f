// The advertise core's gimmick layout as the icon tests register it: per icon kind 0 to 9 a
// template "Null_gim_NN" with the icon pane "fld_gim_NN" under it, and its in (4 frames), loop
// (20 frames) and out (4 frames) animations. The gimmick prompts are left out.
#pragma once

#include <cstdio>
#include <string>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayoutSystem.h"

namespace icontest {

constexpr uint16_t kInFrames = 4;
constexpr uint16_t kLoopFrames = 20;
constexpr uint16_t kOutFrames = 4;

inline void addGimmickLayout() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_05_field_gimmick", 0, false});
    for (int kind = 0; kind < 10; ++kind) {
        char name[32];
        std::snprintf(name, sizeof name, "%02d", kind);
        const std::string n = name;
        d.panes.push_back({"Null_gim_" + n, 0, false});
        d.panes.push_back({"fld_gim_" + n, 1, false});
        d.parents.push_back({"fld_gim_" + n, "Null_gim_" + n});
        d.animationTags.push_back({"Tag_fld_gim_" + n + "_in", 0, kInFrames, {"Null_gim_" + n}});
        d.animationTags.push_back({"Tag_fld_gim_" + n + "_loop", 0, kLoopFrames, {"Null_gim_" + n}});
        d.animationTags.push_back({"Tag_fld_gim_" + n + "_out", 0, kOutFrames, {"Null_gim_" + n}});
    }
    layoutfile::cacheLayoutDescription("05_field_gimmick", d);
}

} // namespace icontest
