// The school map screen's layouts in every language's layout folder: "11_school_map" with the top
// list of the four areas, the place windows of the first three (the school building, the
// facilities and the other places, whose last row is the changing room) and their animations, and
// "11_school_map_add" with the person and event marker templates. The rows are as many as the demo
// set's place table gives each area. Tests open the menu over the same descriptions.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kSchoolMapAnimationFrames = 8;
constexpr int32_t kSchoolMapTopRows = 4;
// The place windows of kinds 0 to 2: rows, picture base and switch base.
struct SchoolMapWindowRows {
    const char* kind;
    int32_t rows;
    int32_t pictureBase;
    int32_t switchBase;
};
constexpr SchoolMapWindowRows kSchoolMapWindows[] = {{"sclhouse", 7, 3, 0}, {"facility", 6, 7, 4}, {"other", 6, 11, 8}};

std::string schoolMapName(const char* pattern, int32_t a, int32_t b = 0) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, int(a), int(b));
    return name;
}

void schoolMapAddPane(layoutfile::LayoutDescription& d, const std::string& name, const char* parent = "") {
    for (const layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == name)
            return; // windows share numbered rows
    d.panes.push_back(demoPane(name, uint8_t(name.rfind("Txt_", 0) == 0 ? 2 : 0)));
    if (*parent != '\0')
        d.parents.emplace_back(name, parent);
}

void schoolMapAddTag(layoutfile::LayoutDescription& d, const std::string& name, const char* pane) {
    d.animationTags.push_back({name, 0, kSchoolMapAnimationFrames, {pane}});
}

// One list row: its switch pane and its frame, selected mark and cursor pictures.
void schoolMapAddRow(layoutfile::LayoutDescription& d, const char* switchPattern, int32_t switchNumber,
                     int32_t pictureNumber) {
    schoolMapAddPane(d, schoolMapName(switchPattern, switchNumber));
    for (const char* pattern : {"pic_select_l_%02d", "pic_selected_%02d", "cursor_%02d"})
        schoolMapAddPane(d, schoolMapName(pattern, pictureNumber));
}

layoutfile::LayoutDescription schoolMapScreen() {
    layoutfile::LayoutDescription d;
    for (const char* pane : {"Root_school_map", "Txt_msg_00", "Top_pic"})
        schoolMapAddPane(d, pane);
    for (int32_t row = 0; row < kSchoolMapTopRows; ++row) {
        schoolMapAddRow(d, "Swt_menu_pic_%02d", row, row);
        schoolMapAddPane(d, schoolMapName("Top_menu_%02d", row));
        schoolMapAddPane(d, schoolMapName("Pos_add_m_%02d", row));
    }
    schoolMapAddTag(d, "Tag_school_map_in", "Root_school_map");
    schoolMapAddTag(d, "Tag_school_map_out", "Root_school_map");
    for (const char* tag : {"Tag_1st_sele_in", "Tag_1st_select", "Tag_1st_school_map", "Tag_1st_school_map_01",
                            "Tag_1st_sele_enter_00", "Tag_1st_sele_enter"})
        schoolMapAddTag(d, tag, "Top_pic");
    for (int32_t kind = 0; kind < int32_t(std::size(kSchoolMapWindows)); ++kind) {
        const SchoolMapWindowRows& window = kSchoolMapWindows[kind];
        const std::string picture = schoolMapName("Select_%02d_pic", kind);
        schoolMapAddPane(d, picture);
        for (int32_t row = 0; row < window.rows; ++row) {
            schoolMapAddRow(d, "Swt_select_pic_%02d", window.switchBase + row, window.pictureBase + row);
            schoolMapAddPane(d, schoolMapName("Select_%02d_%02d", kind, row));
            schoolMapAddPane(d, schoolMapName("Pos_add_s_%02d_%02d", kind, row));
        }
        for (const char* pattern : {"Tag_2nd_%s", "Tag_2nd_%s_sele_enter", "Tag_2nd_%s_select", "Tag_2nd_%s_out"}) {
            char name[64];
            std::snprintf(name, sizeof name, pattern, window.kind);
            schoolMapAddTag(d, name, picture.c_str());
        }
    }
    for (const char* tag : {"Tag_2nd_sclhouse_sele_enter_00", "Tag_2nd_sclhouse_sele_enter_01", "Tag_2nd_facility_00"})
        schoolMapAddTag(d, tag, "Select_00_pic");
    return d;
}

layoutfile::LayoutDescription schoolMapMarkers() {
    layoutfile::LayoutDescription d;
    for (const char* pane : {"Root_school_map_add", "Root_sclmap_add_m", "Root_sclmap_add_s"})
        schoolMapAddPane(d, pane);
    for (int32_t icon = 0; icon < 4; ++icon) {
        schoolMapAddPane(d, schoolMapName("scl_map_icn_m_%02d", icon), "Root_sclmap_add_m");
        schoolMapAddPane(d, schoolMapName("scl_map_icn_s_%02d", icon), "Root_sclmap_add_s");
    }
    schoolMapAddTag(d, "Tag_schoolmap_add_m_in", "Root_sclmap_add_m");
    schoolMapAddTag(d, "Tag_schoolmap_add_m_out", "Root_sclmap_add_m");
    schoolMapAddTag(d, "Tag_schoolmap_add_s_in", "Root_sclmap_add_s");
    schoolMapAddTag(d, "Tag_schoolmap_add_s_out", "Root_sclmap_add_s");
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& schoolMapLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"11_school_map", schoolMapScreen()}, {"11_school_map_add", schoolMapMarkers()}};
    return layouts;
}

void writeSchoolMapLayouts(DemoDataSet& set) { writeScreenLayouts(set, schoolMapLayoutDescriptions(), {}); }

} // namespace demodata
