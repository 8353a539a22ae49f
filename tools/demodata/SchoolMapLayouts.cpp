// The school map screen's layouts in every language's layout folder: "11_school_map" with the top
// list of the four areas, the place windows of the first three (the school building, the
// facilities and the other places, whose last row is the changing room) and their animations, and
// "11_school_map_add" with the person and event marker templates. The rows are as many as the demo
// set's place table gives each area. Tests open the menu over the same descriptions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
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
static_assert(kSchoolMapWindows[0].rows <= 7 && kSchoolMapWindows[1].rows <= 7 &&
              kSchoolMapWindows[2].rows <= 7);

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

// Where the screen's panes go, in layout units from the screen's middle, y up: the background over
// the whole screen, the plan of the school on the right, the four areas in a column on the left
// and the place windows in a column beside them, the message line at the bottom. The rows' frames,
// cursors and marks are numbered on from the top list's through the windows' (windows share
// numbers where their rows follow on), so each number has one place: number n at the height of
// the n-th row of the place column, and each window's rows where its numbers are. Number 3 is
// both the top list's last row and the first window's first row; it is placed with the window.
constexpr float kTopListX = -660.0f;
constexpr float kTopListTop = 300.0f;
constexpr float kTopListStep = 100.0f;
constexpr int16_t kAreaRowWidth = 440;
constexpr int16_t kAreaRowHeight = 76;
constexpr float kPlaceX = -150.0f;
constexpr float kPlaceTop = 548.0f; // the height number 0 would have in the place column
constexpr float kPlaceStep = 56.0f;
constexpr int16_t kPlaceRowWidth = 460;
constexpr int16_t kPlaceRowHeight = 50;

// Where each area stands on the plan ("school_map_plan", drawn over the 820 x 480 of "Top_pic"),
// in layout units from the plan's middle, y up, with the mark's size and picture: the building
// the long block along the top, the facilities the block at the bottom left, the other places the
// block right of the middle path, the grounds the round field at the bottom right.
struct SchoolMapPlanSpot {
    float x, y;
    int16_t width, height;
    const char* picture;
};
constexpr SchoolMapPlanSpot kSchoolMapPlanSpots[kSchoolMapTopRows] = {
    {0.0f, 134.4f, 680, 139, "school_map_area_00"},
    {-246.0f, -129.6f, 188, 149, "school_map_area_01"},
    {106.6f, -129.6f, 139, 149, "school_map_area_02"},
    {262.4f, -124.8f, 148, 148, "school_map_area_03"}};

void placeDemoChild(layoutfile::LayoutDescription& d, const std::string& name, const std::string& parent) {
    d.parents.emplace_back(name, parent);
}

void placeSchoolMapRowMarks(layoutfile::LayoutDescription& d, int32_t number, float x, float y, int16_t width,
                            int16_t height) {
    placeDemoPane(d, schoolMapName("pic_select_l_%02d", number), width, height, x, y, "dialog_sel_frame");
    placeDemoPane(d, schoolMapName("cursor_%02d", number), 32, 32, x - float(width) / 2.0f - 24.0f, y, "cmn_cursor");
    placeDemoPane(d, schoolMapName("pic_selected_%02d", number), 20, 20, x + float(width) / 2.0f - 22.0f, y,
                  "cmn_cursor");
}

void placeSchoolMapScreen(layoutfile::LayoutDescription& d) {
    // Pictures and texts the names alone do not make.
    for (layoutfile::LayoutPaneDescription& pane : d.panes) {
        const bool picture = pane.name.rfind("pic_", 0) == 0 || pane.name.rfind("cursor_", 0) == 0 ||
                             pane.name == "Top_pic" || pane.name.rfind("Top_menu_", 0) == 0 ||
                             (pane.name.rfind("Select_", 0) == 0 && pane.name.ends_with("_pic"));
        if (picture)
            pane.kind = 1;
    }
    d.panes.insert(d.panes.begin() + 1,
                   {"Pic_school_map_bg", 1, false, 1920, 1080, 0x11, 1, {}, 0.0f, 0.0f, "mainmenu_bg"});
    placeDemoPane(d, "Top_pic", 820, 480, 540.0f, 120.0f, "school_map_plan");
    // Each area's switch pane marks that area on the plan in the accent while its row has the
    // cursor (and keeps it while the area's places are listed): a frame round the area's block,
    // a ring over the grounds. Under the plan, so that they go with it.
    for (int32_t row = 0; row < kSchoolMapTopRows; ++row) {
        const SchoolMapPlanSpot& spot = kSchoolMapPlanSpots[row];
        const std::string mark = schoolMapName("Swt_menu_pic_%02d", row);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == mark)
                pane.kind = 1;
        placeDemoPane(d, mark, spot.width, spot.height, spot.x, spot.y, spot.picture);
        placeDemoChild(d, mark, "Top_pic");
    }
    placeDemoPane(d, "Txt_msg_00", 1400, kDemoTextBoxHeight, 0.0f, -430.0f);
    const char16_t* areas[kSchoolMapTopRows] = {u"SCHOOL BUILDING", u"FACILITIES", u"OTHER PLACES", u"GROUNDS"};
    for (int32_t row = 0; row < kSchoolMapTopRows; ++row) {
        const float y = kTopListTop - kTopListStep * float(row);
        const std::string menu = schoolMapName("Top_menu_%02d", row);
        placeDemoPane(d, menu, kAreaRowWidth, kAreaRowHeight, kTopListX, y, "dialog_window");
        // The row's panel goes before its frame, cursor and mark, so that they are drawn over it.
        const auto byName = [&](const std::string& name) {
            return std::find_if(d.panes.begin(), d.panes.end(),
                                [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        };
        const layoutfile::LayoutPaneDescription panel = *byName(menu);
        d.panes.erase(byName(menu));
        d.panes.insert(byName(schoolMapName("Swt_menu_pic_%02d", row)), panel);
        d.panes.push_back({schoolMapName("Txt_top_menu_%02d", row), 2, false, kAreaRowWidth - 60, kDemoTextBoxHeight,
                           0x11, 1, areas[row]});
        placeDemoChild(d, d.panes.back().name, menu);
        placeDemoPane(d, schoolMapName("Pos_add_m_%02d", row), 0, 0, kTopListX + 180.0f, y + 20.0f);
        if (row < kSchoolMapWindows[0].pictureBase)
            placeSchoolMapRowMarks(d, row, kTopListX, y, kAreaRowWidth, kAreaRowHeight);
    }
    // The rows' place names, by window: the building's floors, the facilities and the other places
    // (the last of them the changing room).
    const char16_t* const places[][7] = {
        {u"GROUND FLOOR", u"1ST FLOOR", u"2ND FLOOR", u"3RD FLOOR", u"4TH FLOOR", u"ROOFTOP", u"ANNEX"},
        {u"LIBRARY", u"GYMNASIUM", u"CAFETERIA", u"INFIRMARY", u"MUSIC ROOM", u"ART ROOM"},
        {u"COURTYARD", u"FRONT GATE", u"BACK GATE", u"GARDEN", u"POOL", u"CHANGING ROOM"}};
    for (int32_t kind = 0; kind < int32_t(std::size(kSchoolMapWindows)); ++kind) {
        const SchoolMapWindowRows& window = kSchoolMapWindows[kind];
        const float top = kPlaceTop - kPlaceStep * float(window.pictureBase);
        const float middle = top - kPlaceStep * float(window.rows - 1) / 2.0f;
        const std::string picture = schoolMapName("Select_%02d_pic", kind);
        placeDemoPane(d, picture, kPlaceRowWidth + 40, int16_t(kPlaceStep * float(window.rows) + 24.0f), kPlaceX,
                      middle, "dialog_window");
        // The window's panel goes before its first row's marks: a window whose first rows share
        // their numbers with an earlier list's rows found those marks already listed before its
        // panel, which then covered the first rows' lit frame.
        {
            const auto byName = [&](const std::string& name) {
                return std::find_if(d.panes.begin(), d.panes.end(),
                                    [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
            };
            const layoutfile::LayoutPaneDescription panel = *byName(picture);
            d.panes.erase(byName(picture));
            d.panes.insert(byName(schoolMapName("pic_select_l_%02d", window.pictureBase)), panel);
        }
        for (int32_t row = 0; row < window.rows; ++row) {
            const float y = top - kPlaceStep * float(row);
            // The row: its place's name, under the window so that it goes with it.
            const std::string name = schoolMapName("Select_%02d_%02d", kind, row);
            for (layoutfile::LayoutPaneDescription& pane : d.panes)
                if (pane.name == name)
                    pane = {name, 2, false, kPlaceRowWidth - 60, kDemoTextBoxHeight, 0x11, 1,
                            places[kind][row], 0.0f, y - middle};
            placeDemoChild(d, name, picture);
            const std::string marker = schoolMapName("Pos_add_s_%02d_%02d", kind, row);
            placeDemoPane(d, marker, 0, 0, float(kPlaceRowWidth) / 2.0f - 40.0f, y - middle + 16.0f);
            placeDemoChild(d, marker, picture);
            placeSchoolMapRowMarks(d, window.pictureBase + row, kPlaceX, y, kPlaceRowWidth, kPlaceRowHeight);
        }
    }
}

// Backing out of a place window plays its out tag and leaves the hiding to it: the tag runs on
// frames of its own after the window's other tags (kSchoolMapAnimationFrames to twice that) and
// ends with the window's panel (its place names under it) and its rows' frames, cursors and
// selected marks hidden, those marks not being under the panel. Over the other tags' frames the
// same curves keep them shown, so opening the window again and the code's own row highlight
// still decide what is seen. Windows whose rows share numbers share those marks' one curve.
void hideSchoolMapWindowsOnTheirWayOut(layoutfile::LayoutDescription& d) {
    constexpr uint16_t frames = kSchoolMapAnimationFrames;
    std::vector<std::string> curved;
    const auto hideBy = [&](layoutfile::LayoutAnimationDescription& tag, const std::string& pane) {
        tag.panes.push_back(pane);
        if (std::find(curved.begin(), curved.end(), pane) != curved.end())
            return;
        curved.push_back(pane);
        d.curves.push_back({pane, layoutfile::kCurveVisibility, 0,
                            {{0.0f, 1.0f, layoutfile::kKeyConstant},
                             {2.0f * float(frames) - 0.5f, 0.0f, layoutfile::kKeyConstant}}});
    };
    for (int32_t kind = 0; kind < int32_t(std::size(kSchoolMapWindows)); ++kind) {
        const SchoolMapWindowRows& window = kSchoolMapWindows[kind];
        const std::string out = std::string("Tag_2nd_") + window.kind + "_out";
        for (layoutfile::LayoutAnimationDescription& tag : d.animationTags) {
            if (tag.name != out)
                continue;
            tag.startFrame = frames;
            tag.endFrame = uint16_t(2 * frames);
            tag.panes.clear();
            hideBy(tag, schoolMapName("Select_%02d_pic", kind));
            for (int32_t row = 0; row < window.rows; ++row)
                for (const char* pattern : {"pic_select_l_%02d", "pic_selected_%02d", "cursor_%02d"})
                    hideBy(tag, schoolMapName(pattern, window.pictureBase + row));
        }
    }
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
    placeSchoolMapScreen(d);
    hideSchoolMapWindowsOnTheirWayOut(d);
    return d;
}

layoutfile::LayoutDescription schoolMapMarkers() {
    layoutfile::LayoutDescription d;
    for (const char* pane : {"Root_school_map_add", "Root_sclmap_add_m", "Root_sclmap_add_s"})
        schoolMapAddPane(d, pane);
    // The four marks of a row side by side: the player is here, closed now, and the two activities.
    for (int32_t icon = 0; icon < 4; ++icon) {
        for (const char* pattern : {"scl_map_icn_m_%02d", "scl_map_icn_s_%02d"}) {
            const std::string name = schoolMapName(pattern, icon);
            d.panes.push_back({name, 1, false, 20, 20, 0x11, 1, {}, -28.0f * float(icon), 0.0f, "cmn_cursor"});
            d.parents.emplace_back(name, pattern[12] == 'm' ? "Root_sclmap_add_m" : "Root_sclmap_add_s");
        }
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
