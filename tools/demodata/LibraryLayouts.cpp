// The library screen's layouts in every language's layout folder: the shared screen "21_database"
// (background, scroll arrows and the pages' panes and animations), the top menu's row
// "21_database_SL_00" and six-row list area "21_database_VL_00", the entry list's row
// "21_database_SL_01" and ten-row list area "21_database_VL_01"; and the "External/" sheet of the
// library's tab icons and fragment frames. Tests open the screen over the same descriptions.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kLibraryAnimationFrames = 8;
constexpr int16_t kScreenWidth = 1920;
constexpr int16_t kScreenHeight = 1080;
constexpr int16_t kTopRowWidth = 480;
constexpr int16_t kTopRowHeight = 96;
constexpr int32_t kTopRows = 6;
constexpr int16_t kEntryRowWidth = 560;
constexpr int16_t kEntryRowHeight = 64;
constexpr int32_t kEntryRows = 10;
constexpr uint8_t kNull = 0, kPicture = 1, kText = 2;

std::string libraryName(const char* format, int32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

std::vector<layoutfile::LayoutAnimationDescription> animations(const std::vector<std::string>& names) {
    std::vector<layoutfile::LayoutAnimationDescription> out;
    for (const std::string& name : names)
        out.push_back({name, 0, kLibraryAnimationFrames, {}});
    return out;
}

// The shared screen. The root spans the screen the layout was designed for.
layoutfile::LayoutDescription databaseScreen() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_database", kNull, false, kScreenWidth, kScreenHeight},
               {"base", kNull, false},
               {"scroll_arrow_up", kPicture, true},
               {"scroll_arrow_down", kPicture, true}};
    d.animationTags = animations({"database_TOP_IN", "database_TOP_OUT", "scroll_arrow_up_in", "scroll_arrow_down_in",
                                  "scroll_arrow_up", "scroll_arrow_down"});
    // The pages' in animations, one per category page.
    for (int32_t page = 0; page < 6; ++page)
        d.animationTags.push_back({libraryName("page_%02d_IN", page), 0, kLibraryAnimationFrames, {}});
    return d;
}

// A list row: lists want their roots anchored at the top-left corner.
layoutfile::LayoutDescription topMenuRow() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_database_SL_00", kNull, false, kTopRowWidth, kTopRowHeight, 0},
               {"list_title_00", kPicture, false},
               {"list_title_00_s", kPicture, false},
               {"new", kPicture, false},
               {"new_s", kPicture, false},
               {"new_line", kPicture, false}};
    d.animationTags = animations({"database_SL_00_in", "database_SL_00_out", "database_SL_00_select_on",
                                  "database_SL_00_select_off", "database_SL_00_select_in", "database_SL_00_in_back",
                                  "database_SL_00_select_in_back", "database_SL_00_select_loop"});
    for (int32_t row = 0; row < kTopRows; ++row) {
        d.textures.push_back(libraryName("list_title_%02d", row));
        d.textures.push_back(libraryName("list_title_%02d_s", row));
    }
    return d;
}

layoutfile::LayoutDescription entryRow() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_database_SL_01", kNull, false, kEntryRowWidth, kEntryRowHeight, 0}};
    for (const char* pane : {"txt_db_name", "txt_db_name_s", "txt_db_num", "txt_db_num_s"})
        d.panes.push_back({pane, kText, false});
    for (const char* pane : {"new", "new_s", "new_line", "db_frm", "db_frm_s", "db_frm_base", "db_frm_base_s"})
        d.panes.push_back({pane, kPicture, false});
    d.animationTags = animations({"database_SL_01_in", "database_SL_01_out", "database_SL_01_select_on",
                                  "database_SL_01_select_off", "database_SL_01_select_in", "database_SL_01_select_loop"});
    for (int32_t type = 0; type < 3; ++type)
        d.textures.push_back(libraryName("fragment_%02d", type));
    return d;
}

layoutfile::LayoutDescription listArea(const char* root, int16_t width, int16_t height) {
    layoutfile::LayoutDescription d;
    d.panes = {{root, kNull, false, width, height, 0}};
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& libraryLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"21_database", databaseScreen()},
        {"21_database_SL_00", topMenuRow()},
        {"21_database_VL_00", listArea("Root_database_VL_00", kTopRowWidth, kTopRows * kTopRowHeight)},
        {"21_database_SL_01", entryRow()},
        {"21_database_VL_01", listArea("Root_database_VL_01", kEntryRowWidth, kEntryRows * kEntryRowHeight)},
    };
    return layouts;
}

// The tab icons ("listchange_NN", plain and highlighted) and the fragment type frames the pages
// look up in the shared layout.
std::vector<std::pair<std::string, std::vector<std::string>>> librarySheets() {
    std::vector<std::string> database;
    for (int32_t icon = 0; icon < 18; ++icon) {
        database.push_back(libraryName("listchange_%02d", icon));
        database.push_back(libraryName("listchange_%02d_s", icon));
    }
    for (int32_t type = 0; type < 3; ++type)
        database.push_back(libraryName("fragment_%02d", type));
    return {{"21_database", database}};
}

void writeLibraryLayouts(DemoDataSet& set) { writeScreenLayouts(set, libraryLayoutDescriptions(), librarySheets()); }

} // namespace demodata
