// The free-time movie list's layout "23_moviechannel" in every language's layout folder: on the
// phone's screen a caption band with the list's name over a list panel, the three rows of the page
// (a highlight bar behind each title, shown on the cursor's row), the page's picture under them
// (with the two panes that carry the page scrolling in), a dot for each of the eight pages and the
// page indicator ("01 / 08") at the bottom; and its "External/" sheet of the eight page pictures.
// Places are layout units from the screen's middle, y up.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kMovieListFrames = 10;
constexpr int32_t kMovieListPages = 8;
constexpr int32_t kMovieListRows = 3;
constexpr int16_t kMovieRowWidth = 320;
constexpr int16_t kMovieRowHeight = 44;
constexpr float kMovieFirstRowY = 240.0f;
constexpr float kMovieRowStep = 56.0f;
constexpr float kMoviePictureY = -20.0f;
constexpr float kMovieDotsY = -200.0f;
constexpr float kMovieDotStep = 30.0f;
constexpr float kMoviePageY = -260.0f;

std::string movieListName(const char* format, int32_t n) {
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

layoutfile::LayoutPaneDescription movieTextBox(const std::string& name, int16_t width, float x, float y,
                                               const char16_t* text = nullptr) {
    layoutfile::LayoutPaneDescription pane = demoPane(name, 2);
    pane.width = width;
    pane.x = x;
    pane.y = y;
    if (text != nullptr)
        pane.text = text;
    return pane;
}

} // namespace

layoutfile::LayoutDescription movieChannelLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_moviechannel", 0, false},
               {"caption", 1, false, 366, 40, 0x11, 1, {}, 0.0f, 320.0f, "phone_band"},
               movieTextBox("Txt_movie_caption", 340, 0.0f, 320.0f, u"MOVIES"),
               {"list_bg", 1, false, 360, 620, 0x11, 1, {}, 0.0f, -20.0f, "phone_list_frame"},
               movieTextBox("Tex_page01", 60, -40.0f, kMoviePageY),
               movieTextBox("Tex_page02", 20, 0.0f, kMoviePageY, u"/"),
               movieTextBox("Tex_page03", 60, 40.0f, kMoviePageY)};
    // A dot for each page: the frame for every page, the filled mark over the shown page's.
    for (int32_t i = 0; i < kMovieListPages; ++i) {
        const float x = (float(i) - float(kMovieListPages - 1) / 2.0f) * kMovieDotStep;
        d.panes.push_back({movieListName("ten_off_%04d", i), 1, false, 16, 16, 0x11, 1, {}, x, kMovieDotsY,
                           "phone_icon_frame"});
        d.panes.push_back({movieListName("ten_on_%04d", i), 1, false, 12, 12, 0x11, 1, {}, x, kMovieDotsY,
                           "phone_new_mark"});
    }
    // The rows: the list shows and hides each row's null, and with it the bar hung under it.
    for (int32_t r = 0; r < kMovieListRows; ++r) {
        const float y = kMovieFirstRowY - kMovieRowStep * float(r);
        const std::string null = movieListName("Null_hilight%04d", r);
        const std::string bar = movieListName("hilight_bar_%04d", r);
        d.panes.push_back({null, 0, false, 0, 0, 0x11, 1, {}, 0.0f, y});
        d.panes.push_back({bar, 1, false, kMovieRowWidth + 20, kMovieRowHeight, 0x11, 1, {}, 0.0f, 0.0f,
                           "phone_row_hilight"});
        d.parents.push_back({bar, null});
        layoutfile::LayoutPaneDescription title = movieTextBox(movieListName("Tex_text_%04d", r), kMovieRowWidth, 0.0f, y);
        title.shrinksToFit = true;
        d.panes.push_back(title);
    }
    // The page's picture in three panes at one place: the list shows the page it opens on in the
    // first and puts the page it goes to in the third on a move forward, in the second on a move
    // back. Its scrolls do not move them but show the pane of the page gone to, from their second
    // frame on, and hide the others (forward over frames 0 to 10, back over 20 to 30).
    for (int32_t pane = 0; pane < 3; ++pane)
        d.panes.push_back({movieListName("23_movie_image_list_%04d", pane), 1, pane != 0, 300, 170, 0x11, 1, {}, 0.0f,
                           kMoviePictureY});
    using layoutfile::kKeyConstant;
    d.curves.push_back({"23_movie_image_list_0000", layoutfile::kCurveVisibility, 0,
                        {{0.0f, 1.0f, kKeyConstant}, {1.0f, 0.0f, kKeyConstant}}});
    d.curves.push_back({"23_movie_image_list_0001", layoutfile::kCurveVisibility, 0,
                        {{0.0f, 0.0f, kKeyConstant}, {21.0f, 1.0f, kKeyConstant}}});
    d.curves.push_back({"23_movie_image_list_0002", layoutfile::kCurveVisibility, 0,
                        {{0.0f, 0.0f, kKeyConstant}, {1.0f, 1.0f, kKeyConstant}, {20.0f, 0.0f, kKeyConstant}}});
    const std::vector<std::string> pages = {"23_movie_image_list_0000", "23_movie_image_list_0001",
                                            "23_movie_image_list_0002"};
    d.animationTags = {{"bg_in", 0, kMovieListFrames, {"caption"}},
                       {"bg_out", 0, kMovieListFrames, {"caption"}},
                       {"list_bg_in", 0, kMovieListFrames, {"list_bg"}},
                       {"list_arrow", 0, kMovieListFrames, {"ten_off_0000"}},
                       {"image_scroll_up", 0, kMovieListFrames, pages},
                       {"image_scroll_down", 2 * kMovieListFrames, 3 * kMovieListFrames, pages},
                       {"list_bg_out", 0, kMovieListFrames, {"list_bg"}}};
    return d;
}

void writeMovieChannelLayouts(DemoDataSet& set) {
    std::vector<std::string> pictures;
    for (int32_t page = 0; page < kMovieListPages; ++page)
        pictures.push_back(movieListName("23_movie_image_list%02d", page));
    writeScreenLayouts(set, {{"23_moviechannel", movieChannelLayout()}}, {{"23_moviechannel", pictures}});
}

} // namespace demodata
