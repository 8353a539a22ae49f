// The free-time movie list's layout "23_moviechannel" in every language's layout folder, with the
// page indicator, the three rows and the page-picture strip the list looks up, and its "External/"
// sheet of the eight page pictures.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kMovieListFrames = 10;
constexpr int32_t kMovieListPages = 8;
constexpr int32_t kMovieListRows = 3;

std::string movieListName(const char* format, int32_t n) {
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

layoutfile::LayoutDescription movieChannelList() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_moviechannel", 0, false}, demoPane("Tex_page01", 2), demoPane("Tex_page03", 2)};
    for (int32_t i = 0; i < kMovieListPages; ++i) {
        d.panes.push_back({movieListName("ten_on_%04d", i), 1, false});
        d.panes.push_back({movieListName("ten_off_%04d", i), 1, false});
    }
    for (int32_t r = 0; r < kMovieListRows; ++r) {
        d.panes.push_back({movieListName("Null_hilight%04d", r), 0, false});
        d.panes.push_back(demoPane(movieListName("Tex_text_%04d", r), 2));
        d.panes.push_back({movieListName("23_movie_image_list_%04d", r), 1, false});
    }
    for (const char* tag : {"bg_in", "bg_out", "list_bg_in", "list_arrow", "image_scroll_up",
                            "image_scroll_down", "list_bg_out"})
        d.animationTags.push_back({tag, 0, kMovieListFrames, {}});
    return d;
}

} // namespace

void writeMovieChannelLayouts(DemoDataSet& set) {
    std::vector<std::string> pictures;
    for (int32_t page = 0; page < kMovieListPages; ++page)
        pictures.push_back(movieListName("23_movie_image_list%02d", page));
    writeScreenLayouts(set, {{"23_moviechannel", movieChannelList()}}, {{"23_moviechannel", pictures}});
}

} // namespace demodata
