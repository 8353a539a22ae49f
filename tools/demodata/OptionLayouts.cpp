// The options screen's layout "24_config" in every language's layout folder: eleven rows (four
// volume sliders with their bars over their tracks, the vibration row, five switches with a text, a dot and a cursor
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

// The rows in layout units from the screen's middle, y up: a title at the top, then each row's
// caption on the left and its gauge or its choices on the right, one row every kConfigRowStep; the
// vibration row (4) has no panes, so its place stays empty.
constexpr float kConfigRowTop = 380.0f;
constexpr float kConfigRowStep = 66.0f;
constexpr float kConfigHeadX = -420.0f;
constexpr float kConfigValueX = 260.0f;
constexpr float kConfigChoiceStep = 220.0f;
constexpr int16_t kConfigHeadWidth = 560;
constexpr int16_t kConfigChoiceWidth = 200;
constexpr int16_t kConfigLine = 40;

float configRowY(int32_t row) { return kConfigRowTop - 40.0f - kConfigRowStep * float(row); }

void setConfigText(layoutfile::LayoutDescription& d, const std::string& name, const char16_t* text, uint8_t alignment) {
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == name) {
            pane.text = text;
            pane.textAlignment = alignment;
        }
}

void placeConfigRows(layoutfile::LayoutDescription& d, const std::vector<SwitchRowData>& switches) {
    d.panes.push_back({"Txt_config_title", 2, false, kConfigHeadWidth, 48, 0x11, 1, u"Options", kConfigHeadX, kConfigRowTop + 40.0f});
    d.panes.back().textAlignment = 0x01;
    const char16_t* sliderHeads[] = {u"Music volume", u"Voice volume", u"Sound effects volume", u"Movie volume"};
    const char* sliderKeys[] = {"bgm", "voice", "se", "movie"};
    const auto rowPane = [&d](int32_t row, const std::string& pane) {
        hangPane(d, pane, optionName("Null_set_%02d", row));
    };
    for (int32_t row = 0; row < 4; ++row) {
        const std::string root = optionName("Null_set_%02d", row);
        placeDemoPane(d, root, 0, 0, 0.0f, configRowY(row));
        const std::string head = optionName("Txt_head_%02d", row);
        placeDemoPane(d, head, kConfigHeadWidth, kConfigLine, kConfigHeadX, 0.0f);
        setConfigText(d, head, sliderHeads[row], 0x01);
        const std::string mark = optionName("cursor_%02d_%02d", row, 0);
        placeDemoPane(d, mark, 32, 32, kConfigHeadX - 310.0f, 0.0f, "cmn_cursor");
        const std::string bar = optionName("cursor_%02d_%02d", row, 1);
        placeDemoPane(d, bar, 260, 44, kConfigValueX, 0.0f, "dialog_sel_frame");
        const std::string gauge = optionName("Gg_cfg_gauge_%02d", row);
        const std::string track = optionName("Pic_cfg_gauge_track_%02d", row);
        // The gauge fills from its left end, so it hangs by its left middle; its track lies under
        // it at its full length, so a gauge short of full shows how much is left.
        placeDemoPane(d, track, 200, 12, kConfigValueX - 100.0f, 0.0f);
        placeDemoPane(d, gauge, 200, 12, kConfigValueX - 100.0f, 0.0f);
        for (layoutfile::LayoutPaneDescription& p : d.panes)
            if (p.name == gauge || p.name == track)
                p.origin = 0x01;
        for (const std::string& pane : {head, mark, bar, track, gauge})
            rowPane(row, pane);
        showPaneWith(d, mark, optionName("Tag_head_%s_in", sliderKeys[row]), kOptionAnimationFrames);
        showPaneWith(d, bar, optionName("Tag_sel_%s_in", sliderKeys[row]), kOptionAnimationFrames);
    }
    const std::vector<const char16_t*> switchHeads = {u"Keep auto-forward", u"Event skip", u"Camera up and down",
                                                      u"Camera left and right", u"Battle difficulty"};
    const std::vector<std::vector<const char16_t*>> choiceTexts = {
        {u"On", u"Off"}, {u"Seen only", u"All"}, {u"Normal", u"Reverse"}, {u"Normal", u"Reverse"},
        {u"Easy", u"Normal", u"Hard"}};
    for (size_t s = 0; s < switches.size(); ++s) {
        const SwitchRowData& sw = switches[s];
        const int32_t row = sw.row;
        placeDemoPane(d, optionName("Null_set_%02d", row), 0, 0, 0.0f, configRowY(row));
        const std::string head = optionName("Txt_head_%02d", row);
        placeDemoPane(d, head, kConfigHeadWidth, kConfigLine, kConfigHeadX, 0.0f);
        setConfigText(d, head, switchHeads[s], 0x01);
        const std::string mark = optionName("cursor_%02d_%02d", row, 0);
        placeDemoPane(d, mark, 32, 32, kConfigHeadX - 310.0f, 0.0f, "cmn_cursor");
        rowPane(row, head);
        rowPane(row, mark);
        showPaneWith(d, mark, optionName("Tag_head_%s_in", sw.key), kOptionAnimationFrames);
        const float first = kConfigValueX - kConfigChoiceStep * 0.5f * float(sw.choices.size() - 1);
        for (size_t p = 0; p < sw.choices.size(); ++p) {
            const char* c = sw.choices[p];
            const float x = first + kConfigChoiceStep * float(p);
            const std::string text = sw.textSuffix < 0 ? optionName("Txt_%s", c)
                                                       : optionName("Txt_%s_%02d_%02d", c, 0, sw.textSuffix);
            const std::string frame = optionName("cursor_%02d_%02d", row, int32_t(p) + 1);
            const std::string dot = optionName("Swt_dot_cursor_%c_%02d", sw.dots[p], row - 3);
            placeDemoPane(d, frame, kConfigChoiceWidth, 44, x, 0.0f, "dialog_sel_frame");
            placeDemoPane(d, text, kConfigChoiceWidth, kConfigLine, x, 0.0f);
            setConfigText(d, text, choiceTexts[s][p], 0x11);
            // The chosen value is underlined by a bar of the accent's colour (a small dot under a
            // word was easy to miss).
            placeDemoPane(d, dot, int16_t(kConfigChoiceWidth - 40), 8, x, -26.0f, "cfg_choice_mark");
            for (const std::string& pane : {frame, text, dot})
                rowPane(row, pane);
            const std::string key = std::string(sw.key) + "_" + c;
            showPaneWith(d, frame, optionName("Tag_sel_%s_in", key.c_str()), kOptionAnimationFrames);
        }
    }
    placeDemoPane(d, "Null_set_10", 0, 0, 0.0f, configRowY(10));
    placeDemoPane(d, "Txt_setdef", kConfigHeadWidth, kConfigLine, kConfigHeadX, 0.0f);
    setConfigText(d, "Txt_setdef", u"Restore the defaults", 0x01);
    placeDemoPane(d, "cursor_10", 32, 32, kConfigHeadX - 310.0f, 0.0f, "cmn_cursor");
    rowPane(10, "Txt_setdef");
    rowPane(10, "cursor_10");
    showPaneWith(d, "cursor_10", "Tag_head_setdef_in", kOptionAnimationFrames);
}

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
        d.panes.push_back({optionName("Pic_cfg_gauge_track_%02d", row), 1, false, 200, 12, 0x11, 1, {}, 0.0f, 0.0f,
                           "btl_gauge_track"});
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
    placeConfigRows(d, switches);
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
