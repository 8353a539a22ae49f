// The shared tab bar "99_cmn_listchange": one layout that every list screen with tabs loads and
// moves to its own place. Each screen's tabs are a group of their own under the root, hidden in
// the file: the screen's in animation shows its group and its out animation hides it again, so a
// screen shows only its own tabs. Within a group each tab is a plate with its caption and the chosen
// tab's framed plate over it; a tab's "on" animation shows its framed plate and hides the others',
// and before any tab change the first tab is the chosen one.
//
// The party group (the status, growth and support screens) shows the shown member's portrait
// between the pips of the neighbours the shoulder buttons lead to and the two buttons' caps; the
// status screen shows and hides the pips and the caps itself.
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

// Every tag's range is kFrames long on the layout's one timeline: in from 0, out from 2 x, the
// party's second in from 4 x, and tab k's "on" from 6 x + 2 k x, each apart from the next.
constexpr uint16_t kFrames = 8;
constexpr float kOutStart = 2.0f * kFrames, kReInStart = 4.0f * kFrames, kOnStart = 6.0f * kFrames;
float onStart(size_t tab) { return kOnStart + 2.0f * float(kFrames) * float(tab); }

// Sizes in layout units (a 1920 x 1080 screen; the pictures are drawn at two thirds).
constexpr int16_t kTabWidth = 132, kTabHeight = 42;
constexpr float kTabStep = 140.0f;
constexpr int16_t kPortraitSide = 60, kPipSide = 18, kCapWidth = 60, kCapHeight = 36;

struct Tab {
    const char* key; // the picture's caption key ("tabbar_<key>")
    const char* on;  // the animation that makes it the chosen tab
};

struct TabGroup {
    const char* pane;   // the group's null pane
    const char* parent; // the pane it hangs under
    const char* in;
    const char* out;
    const char* prefix; // its tabs' pane names: "Tex_tab_<prefix>_<key>"
    std::vector<Tab> tabs;
};

layoutfile::LayoutKeyDescription step(float frame, bool shown) {
    return {frame, shown ? 1.0f : 0.0f, layoutfile::kKeyConstant};
}

void addTag(layoutfile::LayoutDescription& d, const std::string& name, float start, std::vector<std::string> panes) {
    d.animationTags.push_back({name, uint16_t(start), uint16_t(start + kFrames), std::move(panes)});
}

void addChild(layoutfile::LayoutDescription& d, layoutfile::LayoutPaneDescription pane, const std::string& parent) {
    d.parents.push_back({pane.name, parent});
    d.panes.push_back(std::move(pane));
}

void addPicture(layoutfile::LayoutDescription& d, const std::string& name, const std::string& parent, int16_t width,
                int16_t height, float x, const std::string& texture, bool hidden = false) {
    addChild(d, {name, 1, hidden, width, height, 0x11, 1, {}, x, 0.0f, "tabbar_" + texture}, parent);
}

// A group shown by its in animation and hidden at the end of its out animation (and shown again
// by a second in animation when there is one).
void addGroup(layoutfile::LayoutDescription& d, const std::string& pane, const std::string& parent,
              const std::string& in, const std::string& out, const std::string& reIn = {}) {
    addChild(d, {pane, 0, true}, parent);
    addTag(d, in, 0.0f, {pane});
    addTag(d, out, kOutStart, {pane});
    std::vector<layoutfile::LayoutKeyDescription> keys = {step(0.0f, false), step(1.0f, true),
                                                         step(kOutStart + kFrames - 0.5f, false)};
    if (!reIn.empty()) {
        addTag(d, reIn, kReInStart, {pane});
        keys.push_back(step(kReInStart, true));
    }
    d.curves.push_back({pane, layoutfile::kCurveVisibility, 0, std::move(keys)});
}

// Panes of which one shows at a time: pane k shows over tag k's range and the others hide.
void addOneOf(layoutfile::LayoutDescription& d, const std::vector<std::string>& panes,
              const std::vector<std::string>& tags) {
    for (size_t k = 0; k < tags.size(); ++k)
        addTag(d, tags[k], onStart(k), panes);
    for (size_t i = 0; i < panes.size(); ++i) {
        std::vector<layoutfile::LayoutKeyDescription> keys;
        for (size_t k = 0; k < tags.size(); ++k)
            keys.push_back(step(onStart(k), i == k));
        d.curves.push_back({panes[i], layoutfile::kCurveVisibility, 0, std::move(keys)});
    }
}

void addTabGroup(layoutfile::LayoutDescription& d, const TabGroup& group) {
    addGroup(d, group.pane, group.parent, group.in, group.out);
    const float left = -kTabStep * float(group.tabs.size() - 1) / 2.0f;
    std::vector<std::string> chosen, tags;
    for (size_t k = 0; k < group.tabs.size(); ++k) {
        const std::string name = std::string("Tex_tab_") + group.prefix + "_" + group.tabs[k].key;
        const float x = left + kTabStep * float(k);
        addPicture(d, name, group.pane, kTabWidth, kTabHeight, x, group.tabs[k].key);
        addPicture(d, name + "_s", group.pane, kTabWidth, kTabHeight, x, std::string(group.tabs[k].key) + "_s", k != 0);
        chosen.push_back(name + "_s");
        tags.push_back(group.tabs[k].on);
    }
    addOneOf(d, chosen, tags);
}

void addPartyGroup(layoutfile::LayoutDescription& d) {
    addGroup(d, "Null_pc", "Root_listchange", "Tag_tab_pc_in", "Tag_tab_pc_out", "Tag_tab_pc_re_in");
    addPicture(d, "ps4_btn_L1", "Null_pc", kCapWidth, kCapHeight, -170.0f, "btn_l1");
    addPicture(d, "sub_l_01_02", "Null_pc", kPipSide, kPipSide, -106.0f, "pip", true);
    addPicture(d, "sub_l_00_02", "Null_pc", kPipSide, kPipSide, -78.0f, "pip", true);
    std::vector<std::string> members, tags;
    for (int32_t n = 0; n < 3; ++n) {
        const std::string number = n < 10 ? "0" + std::to_string(n) : std::to_string(n);
        members.push_back("Tex_tab_pc_" + number);
        tags.push_back("Tag_tab_pc_" + number + "_on");
        addPicture(d, members.back(), "Null_pc", kPortraitSide, kPortraitSide, 0.0f, "pc_" + number, n != 0);
    }
    addOneOf(d, members, tags);
    addPicture(d, "sub_r_00_02", "Null_pc", kPipSide, kPipSide, 78.0f, "pip", true);
    addPicture(d, "sub_r_01_02", "Null_pc", kPipSide, kPipSide, 106.0f, "pip", true);
    addPicture(d, "ps4_btn_R1", "Null_pc", kCapWidth, kCapHeight, 170.0f, "btn_r1");
}

} // namespace

layoutfile::LayoutDescription listChangeLayout() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_listchange", 0, false});
    addPartyGroup(d);
    // The item screen's four tabs and the making station's three share the making group.
    addChild(d, {"Null_create", 0, false}, "Root_listchange");
    addTabGroup(d, {"Null_tab_crt", "Null_create", "Tag_tab_crt_in", "Tag_tab_crt_out", "crt",
                    {{"all", "Tag_tab_crt_all_on"},
                     {"use", "Tag_tab_crt_use_on"},
                     {"mat", "Tag_tab_crt_mat_on"},
                     {"oth", "Tag_tab_crt_oth_on"}}});
    addTabGroup(d, {"Null_tab_crt_b", "Null_create", "Tag_tab_crt_in_b", "Tag_tab_crt_out_b", "crt_b",
                    {{"all", "Tag_tab_crt_all_on_b"}, {"use", "Tag_tab_crt_use_on_b"}, {"mat", "Tag_tab_crt_mat_on_b"}}});
    // The fragment lists' four kinds and the mission list's current and completed missions.
    addTabGroup(d, {"Null_memories", "Root_listchange", "Tag_tab_mmr_in", "Tag_tab_mmr_out", "mmr",
                    {{"all", "Tag_tab_mmr_all_on"},
                     {"atk", "Tag_tab_mmr_atk_on"},
                     {"hel", "Tag_tab_mmr_hel_on"},
                     {"cmn", "Tag_tab_mmr_cmn_on"}}});
    addTabGroup(d, {"Null_msn", "Root_listchange", "Tag_tab_msn_in", "Tag_tab_msn_out", "msn",
                    {{"now", "Tag_tab_msn_now_on"}, {"hst", "Tag_tab_man_hst_on"}}});
    return d;
}

} // namespace demodata
