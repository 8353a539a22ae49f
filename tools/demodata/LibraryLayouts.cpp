// The library screen's layouts in every language's layout folder: the shared screen "21_database"
// (background, scroll arrows and the content pages' panes and animations), the top menu's row
// "21_database_SL_00" and six-row list area "21_database_VL_00", the entry list's row
// "21_database_SL_01" and ten-row list area "21_database_VL_01"; and the "External/" sheet of the
// library's tab icons, fragment frames, section headings, attribute evaluations and monster portraits. Tests open the screen over the same descriptions.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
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
// The library's text boxes are a whole line of the layout font high, its descenders included: a
// text box draws nothing past its own edges, and the demo set's common 40-unit box cut the tails
// of "g", "p" and "y" off the entries' names.
constexpr int16_t kLibraryLineHeight = 52;
constexpr int32_t kEntryRows = 10;
constexpr uint8_t kNull = 0, kPicture = 1, kText = 2;
// The cursor's text colour on the library's lists (red in the low byte): the warm orange of the menus' cursors.
constexpr uint32_t kSelectedTextColour = 0xFF70D0FFu;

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

std::string libraryName(const char* format, int32_t a, int32_t b) {
    char name[32];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

// The content pages' panes and animations: the tab rows of pages 00, 01, 03, 04 and 05, the
// fragment, monster, item, glossary and help details with their rows, and the tab-change and
// page-turn animations.
void addPagePanes(layoutfile::LayoutDescription& d) {
    auto add = [&](const std::string& pane, uint8_t kind) { d.panes.push_back(demoPane(pane, kind)); };
    const std::pair<int32_t, int32_t> strips[] = {{0, 4}, {1, 4}, {3, 4}, {4, 5}, {5, 6}};
    for (const auto& [page, tabs] : strips) {
        for (int32_t t = 0; t < tabs; ++t) {
            add(libraryName("listchange_%02d_%02d", page, t), kPicture);
            add(libraryName("listchange_%02d_%02d_s", page, t), kPicture);
        }
        d.animationTags.push_back({libraryName("LRchange_page_%02d", page), 0, kLibraryAnimationFrames, {}});
    }
    for (int32_t page : {2, 4, 5})
        d.animationTags.push_back({libraryName("PAGEchange_page_%02d", page), 0, kLibraryAnimationFrames, {}});
    for (const char* pane : {"detail_00", "detail_01", "right_02", "detail_02_00", "detail_02_01", "detail_02_02",
                             "detail_02_03", "txt_other_02_02", "txt_other_02_03", "detail_03_00", "detail_03_01",
                             "detail_03_02", "txt_other_03_01", "txt_other_03_02", "page_change_04", "detail_04",
                             "page_change_05", "detail_05"})
        add(pane, kNull);
    for (const char* pane : {"icn_fragment_type_00", "fragment_00", "dammy_f", "icn_fragment_type_01", "fragment_01",
                             "extra_mob_00_0", "icn_itm_type_00", "itm_icn_dammy", "subject_06", "subject_07",
                             "glossary_capture", "help_capture"})
        add(pane, kPicture);
    for (const char* pane : {"txt_frag_num_00", "txt_frag_name", "txt_frag_owner_name", "txt_frag_episode",
                             "txt_frag_num_01", "txt_frag_eff_name", "txt_frag_exp", "page_num_02", "txt_enemy_num",
                             "txt_enemy_name", "txt_enemy_hp", "txt_enemy_atk", "txt_enemy_def", "txt_enemy_spd",
                             "txt_enemy_luk", "txt_enemy_exp", "txt_itm_num", "txt_itm_name", "txt_itm_exp",
                             "page_num_04", "page_all_num_04", "txt_glossary_num", "txt_glossary_name",
                             "txt_glossary_exp", "page_num_05", "page_all_num_05", "txt_help_num", "txt_help_name",
                             "txt_help_exp"})
        add(pane, kText);
    for (int32_t k = 0; k < 4; ++k)
        add(libraryName("enemy_data_att_%02d", k), kPicture);
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t section : {2, 3}) {
            add(libraryName("name_02_%02d_%02d", section, row), kNull);
            add(libraryName("txt_name_02_%02d_%02d", section, row), kText);
        }
        for (int32_t section : {1, 2}) {
            add(libraryName("name_03_%02d_%02d", section, row), kNull);
            add(libraryName("txt_name_03_%02d_%02d", section, row), kText);
        }
    }
}

// Places the fragment-effect page and the monster page on the right of the screen, each pane under
// its page body, and the monster page's three sections under the body with their rows, so that
// hiding a body or a section hides what belongs to it. Layout units from the screen's middle, y up;
// a child's place is taken from its parent's middle.
void placeEffectAndMonsterPages(layoutfile::LayoutDescription& d) {
    constexpr float kPageX = 420.0f;
    constexpr float kPageY = -60.0f;
    constexpr int16_t kText = kDemoTextBoxWidth;
    constexpr int16_t kNumber = kDemoNumberBoxWidth;
    constexpr int16_t kLine = kLibraryLineHeight;
    auto hang = [&](const std::string& child, const char* parent) { d.parents.emplace_back(child, parent); };

    placeDemoPane(d, "detail_01", 0, 0, kPageX, kPageY);
    placeDemoPane(d, "icn_fragment_type_01", 64, 64, -320.0f, 220.0f);
    placeDemoPane(d, "txt_frag_num_01", kNumber, kLine, -200.0f, 220.0f);
    placeDemoPane(d, "txt_frag_eff_name", kText, kLine, 120.0f, 220.0f);
    placeDemoPane(d, "fragment_01", 160, 160, -280.0f, 60.0f);
    placeDemoPane(d, "txt_frag_exp", 720, kLine, 0.0f, -120.0f);
    for (const char* pane : {"icn_fragment_type_01", "txt_frag_num_01", "txt_frag_eff_name", "fragment_01", "txt_frag_exp"})
        hang(pane, "detail_01");

    placeDemoPane(d, "right_02", 0, 0, kPageX, kPageY);
    placeDemoPane(d, "page_num_02", kNumber, kLine, 340.0f, 280.0f);
    // The sub-page number says what it counts: "PAGE" before it, "/ 2" after it.
    d.panes.push_back({"lbl_page_02", 2, false, 120, kLine, 0x11, 1, u"PAGE", 250.0f, 280.0f});
    d.panes.push_back({"lbl_page_count_02", 2, false, 80, kLine, 0x11, 1, u"/ 2", 400.0f, 280.0f});
    hang("lbl_page_02", "right_02");
    hang("lbl_page_count_02", "right_02");
    placeDemoPane(d, "txt_enemy_num", kNumber, kLine, -200.0f, 220.0f);
    placeDemoPane(d, "txt_enemy_name", kText, kLine, 120.0f, 220.0f);
    placeDemoPane(d, "extra_mob_00_0", 160, 160, -280.0f, 60.0f);
    for (const char* pane : {"page_num_02", "txt_enemy_num", "txt_enemy_name", "extra_mob_00_0", "detail_02_00",
                             "detail_02_01", "detail_02_02", "detail_02_03"})
        hang(pane, "right_02");
    // Sub-page 0: the five values in a column, the four evaluations in a row, the description.
    const char* const values[] = {"txt_enemy_hp", "txt_enemy_atk", "txt_enemy_def", "txt_enemy_spd", "txt_enemy_luk"};
    for (int32_t i = 0; i < 5; ++i) {
        placeDemoPane(d, values[i], kNumber, kLine, -40.0f, 140.0f - 44.0f * float(i));
        hang(values[i], "detail_02_01");
    }
    // Each value's name at the left of its row, in the sub-page's section so that it goes with
    // the values (alone, the five numbers read as figures nobody explained).
    const char16_t* const valueNames[] = {u"HP", u"ATK", u"DEF", u"SPD", u"LCK"};
    for (int32_t i = 0; i < 5; ++i) {
        const std::string label = libraryName("lbl_enemy_value_%02d", i);
        d.panes.push_back({label, 2, false, 120, kLine, 0x11, 1, valueNames[i], -150.0f, 140.0f - 44.0f * float(i)});
        hang(label, "detail_02_01");
    }
    for (int32_t k = 0; k < 4; ++k) {
        const std::string pane = libraryName("enemy_data_att_%02d", k);
        placeDemoPane(d, pane, 48, 48, 120.0f + 60.0f * float(k), 100.0f);
        hang(pane, "detail_02_01");
    }
    placeDemoPane(d, "txt_enemy_exp", 720, kLine, 0.0f, -140.0f);
    hang("txt_enemy_exp", "detail_02_01");
    // Sub-page 1: where the monster is met above, what it drops below, four rows each.
    placeDemoPane(d, "detail_02_02", 0, 0, 80.0f, 100.0f);
    placeDemoPane(d, "detail_02_03", 0, 0, 80.0f, -120.0f);
    for (int32_t section : {2, 3}) {
        const std::string body = libraryName("detail_02_%02d", section);
        for (int32_t row = 0; row < 4; ++row) {
            const std::string rowPane = libraryName("name_02_%02d_%02d", section, row);
            placeDemoPane(d, rowPane, 0, 0, 0.0f, 40.0f - 40.0f * float(row));
            hang(rowPane, body.c_str());
            hang(libraryName("txt_name_02_%02d_%02d", section, row), rowPane.c_str());
        }
        const std::string more = libraryName("txt_other_02_%02d", section);
        placeDemoPane(d, more, kText, kLine, 0.0f, -120.0f);
        hang(more, body.c_str());
    }

    // Both pages share the place: each body stays hidden until its page shows an entry, and its
    // page's in animation shows it from its first frame on, so closing the page (the animation
    // played back to its start) hides it again.
    for (const auto& [body, animation] : {std::pair{"detail_01", "page_01_IN"}, std::pair{"right_02", "page_02_IN"}}) {
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == body)
                pane.hidden = true;
        for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
            if (tag.name == animation)
                tag.panes = {body};
        d.curves.push_back({body, layoutfile::kCurveVisibility, 0,
                            {{0.0f, 0.0f, layoutfile::kKeyConstant}, {1.0f, 1.0f, layoutfile::kKeyConstant}}});
    }
}

// The fragment, item, glossary and help pages take the same place on the right as the other two,
// each pane under its page's body, which stays hidden until its page's in animation shows it; each
// page's tab row runs along the top of the page.
void placeOtherPages(layoutfile::LayoutDescription& d) {
    constexpr float kPageX = 420.0f;
    constexpr float kPageY = -60.0f;
    constexpr int16_t kWide = kDemoTextBoxWidth;
    constexpr int16_t kNumber = kDemoNumberBoxWidth;
    constexpr int16_t kLine = kLibraryLineHeight;
    struct Placed {
        const char* pane;
        int16_t width, height;
        float x, y;
    };
    struct Page {
        int32_t page;
        const char* body;
        std::vector<Placed> panes;
    };
    const Page pages[] = {
        {0, "detail_00",
         {{"icn_fragment_type_00", 64, 64, -320.0f, 220.0f}, {"txt_frag_num_00", kNumber, kLine, -200.0f, 220.0f},
          {"txt_frag_name", kWide, kLine, 120.0f, 220.0f}, {"fragment_00", 160, 160, -280.0f, 60.0f},
          {"dammy_f", 0, 0, -280.0f, 60.0f}, {"txt_frag_owner_name", kWide, kLine, 120.0f, 100.0f},
          {"txt_frag_episode", 720, kLine, 0.0f, -120.0f}}},
        {3, "detail_03_00",
         {{"icn_itm_type_00", 64, 64, -320.0f, 220.0f}, {"txt_itm_num", kNumber, kLine, -200.0f, 220.0f},
          {"txt_itm_name", kWide, kLine, 120.0f, 220.0f}, {"itm_icn_dammy", 96, 96, -280.0f, 100.0f},
          // The description takes two lines (the items' texts wrap at the box's width, its lines
          // centred on the box's middle), and the two sections start below its second line: with
          // one line of room the wrapped line ran over the sections' headings.
          {"txt_itm_exp", 720, 2 * kLine, 0.0f, 0.0f}, {"detail_03_01", 0, 0, -200.0f, -140.0f},
          {"detail_03_02", 0, 0, 200.0f, -140.0f}}},
        {4, "detail_04",
         {{"glossary_capture", 320, 180, -200.0f, 100.0f},
          {"txt_glossary_num", kNumber, kLine, -200.0f, 220.0f}, {"txt_glossary_name", kWide, kLine, 120.0f, 220.0f},
          {"txt_glossary_exp", 720, kLine, 0.0f, -80.0f}, {"page_num_04", 64, kLine, 260.0f, -200.0f},
          {"page_all_num_04", 64, kLine, 340.0f, -200.0f}}},
        {5, "detail_05",
         {{"help_capture", 320, 180, -200.0f, 100.0f},
          {"txt_help_num", kNumber, kLine, -200.0f, 220.0f}, {"txt_help_name", kWide, kLine, 120.0f, 220.0f},
          {"txt_help_exp", 720, kLine, 0.0f, -80.0f}, {"page_num_05", 64, kLine, 260.0f, -200.0f},
          {"page_all_num_05", 64, kLine, 340.0f, -200.0f}}},
    };
    for (const Page& page : pages) {
        placeDemoPane(d, page.body, 0, 0, kPageX, kPageY);
        for (const Placed& placed : page.panes) {
            placeDemoPane(d, placed.pane, placed.width, placed.height, placed.x, placed.y);
            d.parents.emplace_back(placed.pane, page.body);
        }
        const std::string in = libraryName("page_%02d_IN", page.page);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == page.body)
                pane.hidden = true;
        for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
            if (tag.name == in)
                tag.panes = {page.body};
        d.curves.push_back({page.body, layoutfile::kCurveVisibility, 0,
                            {{0.0f, 0.0f, layoutfile::kKeyConstant}, {1.0f, 1.0f, layoutfile::kKeyConstant}}});
    }
    // The item page's two sections: their headings over four rows each.
    for (int32_t section : {1, 2}) {
        const std::string body = libraryName("detail_03_%02d", section);
        const std::string heading = libraryName("subject_%02d", section + 5);
        placeDemoPane(d, heading, 240, 40, 0.0f, 40.0f);
        d.parents.emplace_back(heading, body);
        for (int32_t row = 0; row < 4; ++row) {
            const std::string rowPane = libraryName("name_03_%02d_%02d", section, row);
            placeDemoPane(d, rowPane, 0, 0, 0.0f, -40.0f * float(row));
            d.parents.emplace_back(rowPane, body);
            const std::string text = libraryName("txt_name_03_%02d_%02d", section, row);
            placeDemoPane(d, text, 360, kLine, 0.0f, 0.0f);
            d.parents.emplace_back(text, rowPane);
        }
        const std::string more = libraryName("txt_other_03_%02d", section);
        placeDemoPane(d, more, 360, kLine, 0.0f, -170.0f);
        d.parents.emplace_back(more, body);
    }
    // Each page's tab row, under its body: its tabs side by side along the top of the page.
    const std::tuple<int32_t, int32_t, const char*> strips[] = {
        {0, 4, "detail_00"}, {1, 4, "detail_01"}, {3, 4, "detail_03_00"}, {4, 5, "detail_04"}, {5, 6, "detail_05"}};
    for (const auto& [page, tabs, body] : strips)
        for (int32_t t = 0; t < tabs; ++t)
            for (const char* format : {"listchange_%02d_%02d", "listchange_%02d_%02d_s"}) {
                // A pane hangs under an earlier one: the tab moves after its body.
                const std::string tab = libraryName(format, page, t);
                const auto found =
                    std::find_if(d.panes.begin(), d.panes.end(),
                                 [&](const layoutfile::LayoutPaneDescription& p) { return p.name == tab; });
                if (found == d.panes.end())
                    continue;
                layoutfile::LayoutPaneDescription moved = *found;
                d.panes.erase(found);
                moved.width = 72;
                moved.height = 48;
                moved.x = -250.0f + 80.0f * float(t);
                moved.y = 440.0f;
                // The fragment pages' tabs carry no icon the screen puts on them: each shows the
                // mark of what it lists, all and the three fragment types, drawn as the marks the
                // pages give a fragment of that type (the shared sheet's "listchange_01" to "_03"),
                // under names of their own so that they do not hide the shared sheet's.
                const bool highlighted = std::string(format).back() == 's';
                if (page == 0 || page == 1)
                    moved.texture = libraryName(highlighted ? "lib_tab_frag_%02d_s" : "lib_tab_frag_%02d", t);
                // The item page's tabs carry no icon either: each names the kind of item it lists,
                // as the item menu's and the making station's tab rows do (all, use, material,
                // other); without a picture they showed as four empty boxes.
                if (page == 3) {
                    static const char* const kItemTabs[] = {"all", "use", "mat", "oth"};
                    moved.texture = std::string("tabbar_") + kItemTabs[t] + (highlighted ? "_s" : "");
                    moved.width = 88;
                    moved.height = 28;
                    moved.x = -250.0f + 96.0f * float(t);
                }
                d.panes.push_back(moved);
                d.parents.emplace_back(tab, body);
            }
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
    addPagePanes(d);
    placeEffectAndMonsterPages(d);
    placeOtherPages(d);
    return d;
}

// A row's body: a null at the row root's top-left corner that holds what the row shows, shown by
// the row's in animations (the first of `shows` and the others) and hidden by its out animation, so
// that rows leave the screen with the window they belong to. (The list itself shows and hides the
// row roots by the count of rows it fills.)
void addRowBody(layoutfile::LayoutDescription& d, const std::string& body,
                const std::vector<std::string>& shows, const std::string& out) {
    d.panes.push_back({body, kNull, false});
    hangPane(d, body, d.panes.front().name);
    showPaneWith(d, body, shows.front(), kLibraryAnimationFrames, out);
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
        if (std::find(shows.begin() + 1, shows.end(), tag.name) != shows.end()) {
            tag.startFrame = 0;
            tag.endFrame = kLibraryAnimationFrames;
            tag.panes.push_back(body);
        }
}

// A list row: lists want their roots anchored at the top-left corner.
layoutfile::LayoutDescription topMenuRow() {
    layoutfile::LayoutDescription d;
    // From the row's top-left corner: the category's title picture filling the row (its selected
    // look over it, shown while the row has the cursor).
    constexpr float kMiddleX = float(kTopRowWidth) / 2.0f, kMiddleY = -float(kTopRowHeight) / 2.0f;
    d.panes = {{"Root_database_SL_00", kNull, false, kTopRowWidth, kTopRowHeight, 0},
               {"list_title_00",
                kPicture,
                false,
                kTopRowWidth - 16,
                kTopRowHeight - 16,
                0x11,
                1,
                {},
                kMiddleX,
                kMiddleY,
                "list_title_00"},
               {"list_title_00_s",
                kPicture,
                false,
                kTopRowWidth - 16,
                kTopRowHeight - 16,
                0x11,
                1,
                {},
                kMiddleX,
                kMiddleY,
                "list_title_00_s"},
               {"new", kPicture, false},
               {"new_s", kPicture, false},
               {"new_line", kPicture, false}};
    d.animationTags = animations({"database_SL_00_in", "database_SL_00_out", "database_SL_00_select_on",
                                  "database_SL_00_select_off", "database_SL_00_select_in", "database_SL_00_in_back",
                                  "database_SL_00_select_in_back", "database_SL_00_select_loop"});
    showPaneWith(d, "list_title_00_s", "database_SL_00_select_on", kLibraryAnimationFrames,
                 "database_SL_00_select_off");
    addRowBody(d, "Null_database_SL_00_body",
               {"database_SL_00_in", "database_SL_00_select_in", "database_SL_00_in_back",
                "database_SL_00_select_in_back"},
               "database_SL_00_out");
    // The cursor's row comes in selected: its selected look shows by the end of its select-in (the
    // menu opening) and of its select-in-back (the menu back from a category), as by select-on.
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
        if (tag.name == "database_SL_00_select_in" || tag.name == "database_SL_00_select_in_back")
            tag.panes.push_back("list_title_00_s");
    // The body comes before what it holds.
    std::rotate(d.panes.begin() + 1, d.panes.end() - 1, d.panes.end());
    for (const char* pane : {"list_title_00", "list_title_00_s", "new", "new_s", "new_line"})
        hangPane(d, pane, "Null_database_SL_00_body");
    for (int32_t row = 0; row < kTopRows; ++row) {
        d.textures.push_back(libraryName("list_title_%02d", row));
        d.textures.push_back(libraryName("list_title_%02d_s", row));
    }
    return d;
}

layoutfile::LayoutDescription entryRow() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_database_SL_01", kNull, false, kEntryRowWidth, kEntryRowHeight, 0}};
    // From the row's top-left corner: the entry's number at its left, its name beside it.
    constexpr float kMiddleY = -float(kEntryRowHeight) / 2.0f;
    // The "_s" copies are the row's selected look: the same texts in the cursor's orange over the
    // white ones, shown while the row has the cursor.
    for (const char* pane : {"txt_db_name", "txt_db_name_s", "txt_db_num", "txt_db_num_s"}) {
        d.panes.push_back(demoPane(pane, kText));
        const std::string name = pane;
        const bool number = name.rfind("txt_db_num", 0) == 0;
        d.panes.back().width = number ? 120 : 400;
        d.panes.back().height = kLibraryLineHeight;
        d.panes.back().x = number ? 70.0f : 340.0f;
        d.panes.back().y = kMiddleY;
        if (name.back() == 's')
            d.panes.back().textColour = kSelectedTextColour;
    }
    for (const char* pane : {"new", "new_s", "new_line", "db_frm", "db_frm_s", "db_frm_base", "db_frm_base_s"})
        d.panes.push_back({pane, kPicture, false});
    d.animationTags = animations({"database_SL_01_in", "database_SL_01_out", "database_SL_01_select_on",
                                  "database_SL_01_select_off", "database_SL_01_select_in", "database_SL_01_select_loop"});
    for (const char* pane : {"txt_db_name_s", "txt_db_num_s"})
        showPaneWith(d, pane, "database_SL_01_select_on", kLibraryAnimationFrames, "database_SL_01_select_off");
    addRowBody(d, "Null_database_SL_01_body", {"database_SL_01_in", "database_SL_01_select_in"},
               "database_SL_01_out");
    // The cursor's row comes in selected, as by select-on.
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
        if (tag.name == "database_SL_01_select_in")
            tag.panes.insert(tag.panes.end(), {"txt_db_name_s", "txt_db_num_s"});
    std::rotate(d.panes.begin() + 1, d.panes.end() - 1, d.panes.end());
    for (size_t i = 2; i < d.panes.size(); ++i)
        hangPane(d, d.panes[i].name, "Null_database_SL_01_body");
    for (int32_t type = 0; type < 3; ++type)
        d.textures.push_back(libraryName("fragment_%02d", type));
    return d;
}

// The lists stand on the screen's left, their roots at their top-left corners, beside the pages on
// the right.
constexpr float kListLeft = -880.0f, kListTop = 380.0f;

layoutfile::LayoutDescription listArea(const char* root, int16_t width, int16_t height) {
    layoutfile::LayoutDescription d;
    d.panes = {{root, kNull, false, width, height, 0, 1, {}, kListLeft, kListTop}};
    return d;
}


// Every one-line text box of the common height made a whole line high.
layoutfile::LayoutDescription withWholeLines(layoutfile::LayoutDescription d) {
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.kind == kText && pane.height == kDemoTextBoxHeight)
            pane.height = kLibraryLineHeight;
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& libraryLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"21_database", withWholeLines(databaseScreen())},
        {"21_database_SL_00", topMenuRow()},
        {"21_database_VL_00", listArea("Root_database_VL_00", kTopRowWidth, kTopRows * kTopRowHeight)},
        {"21_database_SL_01", withWholeLines(entryRow())},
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
    // The item page's section headings and the monster page's attribute evaluations.
    for (int32_t heading = 6; heading <= 8; ++heading)
        database.push_back(libraryName("subject_%02d", heading));
    for (int32_t evaluation = 0; evaluation < 5; ++evaluation)
        database.push_back(libraryName("stt_eval_%02d", evaluation));
    // The monster page's portraits, one for each icon number of the monster table.
    for (int32_t portrait = 0; portrait < 12; ++portrait)
        database.push_back(libraryName("tex_extra_mob_icon_%02d", portrait));
    return {{"21_database", database}};
}

void writeLibraryLayouts(DemoDataSet& set) { writeScreenLayouts(set, libraryLayoutDescriptions(), librarySheets()); }

} // namespace demodata
