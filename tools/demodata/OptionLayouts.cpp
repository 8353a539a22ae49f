// The options screen's layout "24_config" in every language's layout folder: eleven rows (four
// volume sliders with their bars, the vibration row, five switches with a text, a dot and a cursor
// per choice, and the restore-defaults row), the open and close animations and each row's focus
// animations. Tests open the screen over the same description.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kOptionAnimationFrames = 8;

template <class... Args>
std::string optionName(const char* format, Args... args) {
    char name[48];
    std::snprintf(name, sizeof name, format, args...);
    return name;
}

struct SwitchRowData {
    int32_t row;
    const char* key;
    std::vector<const char*> choices;
    // The text pane's form: "Txt_<choice>_00_<suffix>", or "Txt_<choice>" for a negative suffix.
    int32_t textSuffix;
    const char* dots; // one letter per choice
};

layoutfile::LayoutDescription configLayout() {
    layoutfile::LayoutDescription d;
    const auto pane = [&d](const std::string& name, uint8_t kind) { d.panes.push_back(demoPane(name, kind)); };
    const auto tag = [&d](const std::string& name) {
        d.animationTags.push_back({name, 0, kOptionAnimationFrames, {}});
    };
    pane("Root_config", 0);
    tag("Tag_config_in");
    tag("Tag_config_out");
    const char* sliders[] = {"bgm", "voice", "se", "movie"};
    for (int32_t row = 0; row < 4; ++row) {
        pane(optionName("Null_set_%02d", row), 0);
        pane(optionName("Txt_head_%02d", row), 2);
        pane(optionName("cursor_%02d_%02d", row, 0), 1);
        pane(optionName("cursor_%02d_%02d", row, 1), 1);
        d.panes.push_back({optionName("Gg_cfg_gauge_%02d", row), 1, false, 200, 12, 0x11, 1, {}, 0.0f, 0.0f, "cfg_gauge"});
        tag(optionName("Tag_head_%s_in", sliders[row]));
        tag(optionName("Tag_sel_%s_in", sliders[row]));
        tag(optionName("Tag_sel_%s_loop", sliders[row]));
    }
    const std::vector<SwitchRowData> switches = {
        {5, "comskip", {"on", "off"}, 2, "lr"},          {6, "iveskip", {"alr_on", "all_on"}, -1, "lm"},
        {7, "cam_updown", {"nor", "rev"}, 0, "lr"},      {8, "cam_lr", {"nor", "rev"}, 1, "lr"},
        {9, "btldif", {"easy", "normal", "hard"}, -1, "lmr"},
    };
    for (const SwitchRowData& sw : switches) {
        pane(optionName("Null_set_%02d", sw.row), 0);
        pane(optionName("Txt_head_%02d", sw.row), 2);
        pane(optionName("cursor_%02d_%02d", sw.row, 0), 1);
        tag(optionName("Tag_head_%s_in", sw.key));
        for (size_t p = 0; p < sw.choices.size(); ++p) {
            const char* c = sw.choices[p];
            pane(optionName("cursor_%02d_%02d", sw.row, int32_t(p) + 1), 1);
            pane(sw.textSuffix < 0 ? optionName("Txt_%s", c) : optionName("Txt_%s_%02d_%02d", c, 0, sw.textSuffix), 2);
            pane(optionName("Swt_dot_cursor_%c_%02d", sw.dots[p], sw.row - 3), 1);
            const std::string s = std::string(sw.key) + "_" + c;
            tag(optionName("Tag_sel_%s_in", s.c_str()));
            tag(optionName("Tag_sel_%s_loop", s.c_str()));
        }
    }
    pane("Null_set_10", 0);
    pane("Txt_setdef", 2);
    pane("cursor_10", 1);
    tag("Tag_head_setdef_in");
    tag("Tag_head_setdef_enter");
    tag("Tag_head_setdef_loop");
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& optionLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"24_config", configLayout()},
    };
    return layouts;
}

void writeOptionLayouts(DemoDataSet& set) { writeScreenLayouts(set, optionLayoutDescriptions(), {}); }

} // namespace demodata
