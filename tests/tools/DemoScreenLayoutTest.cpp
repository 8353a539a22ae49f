// The demo set's screen layouts where a player saw them go wrong: what shows while a screen's
// help line goes, text boxes that cut their own letters, labels on a panel's edge, and pictures
// that must show what their names say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "LayoutDescription.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/TextAttributes.h"
#include "screenlayout/TextConverter.h"
#include "screenlayout/TextFormat.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace {

const layoutfile::LayoutDescription* findLayout(const char* name) {
    for (const auto& [layout, description] : demodata::demoLayoutDescriptions())
        if (layout == name)
            return &description;
    return nullptr;
}

const layoutfile::LayoutAnimationDescription* findTag(const layoutfile::LayoutDescription& d, const char* name) {
    const auto found = std::find_if(d.animationTags.begin(), d.animationTags.end(),
                                    [&](const layoutfile::LayoutAnimationDescription& t) { return t.name == name; });
    return found == d.animationTags.end() ? nullptr : &*found;
}

// A constant-keyed curve's value at a frame: the last key at or before it (the first key's before).
float constantValueAt(const layoutfile::LayoutCurveDescription& curve, float frame) {
    float value = curve.keys.front().value;
    for (const layoutfile::LayoutKeyDescription& key : curve.keys)
        if (key.frame <= frame)
            value = key.value;
    return value;
}

} // namespace

// The help bar hides once no button was polled for two frames; its out animation must take the
// line away on its first frame. Held to the out animation's last frame, the line of a list just
// left (its buttons no longer answering) stayed on the screen while the page behind came in.
TEST(DemoScreenLayoutTest, TheHelpLineGoesWhenItsOutAnimationStartsAndShowsOnceItsInHasBegun) {
    for (const char* name : {"99_cmn_btn_help", "99_cmn_btn_help_ivent"}) {
        SCOPED_TRACE(name);
        const layoutfile::LayoutDescription* d = findLayout(name);
        ASSERT_NE(d, nullptr);
        const layoutfile::LayoutAnimationDescription* in = findTag(*d, "Tag_btn_help_in");
        const layoutfile::LayoutAnimationDescription* out = findTag(*d, "Tag_btn_help_out");
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        const auto curve = std::find_if(d->curves.begin(), d->curves.end(), [](const auto& c) {
            return c.pane == "Null_btn_help_line" && c.attribute == layoutfile::kCurveVisibility;
        });
        ASSERT_NE(curve, d->curves.end());
        EXPECT_EQ(constantValueAt(*curve, float(in->endFrame)), 1.0f) << "shown at the in animation's end";
        EXPECT_EQ(constantValueAt(*curve, float(out->startFrame)), 0.0f) << "still shown as the out animation starts";
        EXPECT_EQ(constantValueAt(*curve, float(out->endFrame)), 0.0f);
    }
}

namespace {

const layoutfile::LayoutPaneDescription* findPane(const layoutfile::LayoutDescription& d, const std::string& name) {
    const auto found = std::find_if(d.panes.begin(), d.panes.end(),
                                    [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
    return found == d.panes.end() ? nullptr : &*found;
}

float leftOf(const layoutfile::LayoutPaneDescription& p) { return p.x - float(p.width) * p.scale / 2.0f; }
float rightOf(const layoutfile::LayoutPaneDescription& p) { return p.x + float(p.width) * p.scale / 2.0f; }

} // namespace

// The raising app's parameter names stand inside its panel, clear of the panel's edge, and end
// before their gauges' track; all at one size (the longest name was drawn smaller than the rest).
TEST(DemoScreenLayoutTest, TheRaisingAppsParameterNamesStandBetweenThePanelsEdgeAndTheirGauges) {
    constexpr float kMargin = 8.0f;
    const layoutfile::LayoutDescription* d = findLayout("17_nurture");
    ASSERT_NE(d, nullptr);
    const layoutfile::LayoutPaneDescription* panel = findPane(*d, "Pic_nurture_panel");
    ASSERT_NE(panel, nullptr);
    float scale = -1.0f;
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        const layoutfile::LayoutPaneDescription* name = findPane(*d, "Txt_nurture_param_" + std::to_string(p));
        const layoutfile::LayoutPaneDescription* track = findPane(*d, "Pic_nurture_track_" + std::to_string(p));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(track, nullptr);
        EXPECT_GE(leftOf(*name), leftOf(*panel) + kMargin) << "the name stands on the panel's edge";
        EXPECT_LE(rightOf(*name), leftOf(*track)) << "the name runs under its gauges";
        if (scale < 0.0f)
            scale = name->textScale;
        EXPECT_EQ(name->textScale, scale);
    }
}

// The journal's and the hide-and-seek list's cursor: a bar behind the newest entry and behind the
// cursor's row, in the picture the phone's other lists highlight their rows with, and as wide as
// the row's text at least. The round icon frame stood there, stretched to a thin ring whose pointed
// ends cut through the row's first and last letters.
TEST(DemoScreenLayoutTest, ThePhoneListsCursorIsTheRowBarBehindTheWholeText) {
    const layoutfile::LayoutDescription* jukeboxRow = findLayout("17_jukebox_VL");
    ASSERT_NE(jukeboxRow, nullptr);
    const layoutfile::LayoutPaneDescription* rowBar = findPane(*jukeboxRow, "select_hilight");
    ASSERT_NE(rowBar, nullptr);
    struct Case {
        const char* layout;
        std::string highlight, text;
    };
    const Case cases[] = {{"17_gossip", "gossip_hot_list_on", "Txt_gossip_hot_on"},
                          {"17_gossip_SL", "gossip_list_on", "Txt_gossip_list_on"},
                          {"17_hide_and_seek", "has_hot_list_on", "Txt_has_hot_on"},
                          {"17_hide_and_seek_SL", "has_list_on", "Txt_has_list_on"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const layoutfile::LayoutDescription* d = findLayout(c.layout);
        ASSERT_NE(d, nullptr);
        const layoutfile::LayoutPaneDescription* highlight = findPane(*d, c.highlight);
        const layoutfile::LayoutPaneDescription* text = findPane(*d, c.text);
        ASSERT_NE(highlight, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(highlight->texture, rowBar->texture);
        EXPECT_LE(leftOf(*highlight), leftOf(*text));
        EXPECT_GE(rightOf(*highlight), rightOf(*text));
    }
}

// The craft screen's making count: its up and down arrows are what shows a player that up and down
// change the count. They were null panes, so nothing drew however the count window showed them;
// they are pictures now, above and below the two digits and clear of the question over them.
TEST(DemoScreenLayoutTest, TheMakingCountsArrowsArePicturesAboveAndBelowItsDigits) {
    const layoutfile::LayoutDescription* d = nullptr;
    for (const auto& [layout, description] : demodata::craftLayoutDescriptions())
        if (layout == "15_creating")
            d = &description;
    ASSERT_NE(d, nullptr);
    const layoutfile::LayoutPaneDescription* up = findPane(*d, "crt_icn_arw_up");
    const layoutfile::LayoutPaneDescription* down = findPane(*d, "crt_icn_arw_down");
    const layoutfile::LayoutPaneDescription* digit = findPane(*d, "Tex_crt_mkg_set_num_0");
    const layoutfile::LayoutPaneDescription* caption = findPane(*d, "Txt_crt_mkg_caption");
    ASSERT_TRUE(up != nullptr && down != nullptr && digit != nullptr && caption != nullptr);
    const auto top = [](const layoutfile::LayoutPaneDescription* p) { return p->y + float(p->height) / 2.0f; };
    const auto bottom = [](const layoutfile::LayoutPaneDescription* p) { return p->y - float(p->height) / 2.0f; };
    for (const layoutfile::LayoutPaneDescription* arrow : {up, down}) {
        EXPECT_EQ(arrow->kind, 1) << arrow->name;
        EXPECT_FALSE(arrow->texture.empty()) << arrow->name;
    }
    EXPECT_GE(bottom(up), top(digit));
    EXPECT_LE(top(up), bottom(caption)) << "the up arrow stands under the question";
    EXPECT_LE(top(down), bottom(digit));
}

// The options' volume gauges show their share over a track of their full length: a gauge alone
// showed only its filled part, so a player could not tell how much of the range was left. Each
// track is a picture under its gauge (drawn first, in the same row), at the gauge's place, size
// and anchor.
TEST(DemoScreenLayoutTest, EachOptionsVolumeGaugeLiesOverATrackOfItsFullLength) {
    const layoutfile::LayoutDescription* d = nullptr;
    for (const auto& [layout, description] : demodata::optionLayoutDescriptions())
        if (layout == "24_config")
            d = &description;
    ASSERT_NE(d, nullptr);
    const auto indexOf = [&](const std::string& name) {
        return std::find_if(d->panes.begin(), d->panes.end(), [&](const auto& p) { return p.name == name; }) -
               d->panes.begin();
    };
    const auto parentOf = [&](const std::string& name) {
        for (const auto& [child, parent] : d->parents)
            if (child == name)
                return parent;
        return std::string();
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const std::string gaugeName = "Gg_cfg_gauge_0" + std::to_string(row);
        const std::string trackName = "Pic_cfg_gauge_track_0" + std::to_string(row);
        const layoutfile::LayoutPaneDescription* gauge = findPane(*d, gaugeName);
        const layoutfile::LayoutPaneDescription* track = findPane(*d, trackName);
        ASSERT_TRUE(gauge != nullptr && track != nullptr);
        EXPECT_EQ(track->kind, 1);
        EXPECT_FALSE(track->texture.empty());
        EXPECT_NE(track->texture, gauge->texture) << "the track is the empty part's picture, not the fill's";
        EXPECT_LT(indexOf(trackName), indexOf(gaugeName)) << "the track draws under the gauge";
        EXPECT_EQ(parentOf(trackName), parentOf(gaugeName));
        EXPECT_EQ(parentOf(trackName), "Null_set_0" + std::to_string(row));
        EXPECT_EQ(leftOf(*track), leftOf(*gauge));
        EXPECT_EQ(rightOf(*track), rightOf(*gauge));
        EXPECT_EQ(track->y, gauge->y);
        EXPECT_EQ(track->height, gauge->height);
        EXPECT_EQ(track->origin, gauge->origin);
    }
}

// The recipe list's scroll arrows show a player that more recipes lie above or below its ten rows.
// They were null panes, so nothing drew when the list showed them; they are pictures now, the up
// arrow above the list area and the down arrow below it, both over its middle.
TEST(DemoScreenLayoutTest, TheRecipeListsScrollArrowsArePicturesAboveAndBelowTheList) {
    const layoutfile::LayoutDescription* detail = nullptr;
    const layoutfile::LayoutDescription* area = nullptr;
    for (const auto& [layout, description] : demodata::craftLayoutDescriptions()) {
        if (layout == "15_creating")
            detail = &description;
        if (layout == "15_creating_VL")
            area = &description;
    }
    ASSERT_TRUE(detail != nullptr && area != nullptr);
    const layoutfile::LayoutPaneDescription& list = area->panes.front(); // anchored at its top-left corner
    const float listTop = list.y, listBottom = list.y - float(list.height);
    const float listMiddle = list.x + float(list.width) / 2.0f;
    const layoutfile::LayoutPaneDescription* up = findPane(*detail, "crt_list_icn_arw_up");
    const layoutfile::LayoutPaneDescription* down = findPane(*detail, "crt_list_icn_arw_down");
    ASSERT_TRUE(up != nullptr && down != nullptr);
    for (const layoutfile::LayoutPaneDescription* arrow : {up, down}) {
        EXPECT_EQ(arrow->kind, 1) << arrow->name;
        EXPECT_FALSE(arrow->texture.empty()) << arrow->name;
        EXPECT_FLOAT_EQ(arrow->x, listMiddle) << arrow->name;
    }
    EXPECT_GE(up->y - float(up->height) / 2.0f, listTop) << "the up arrow stands above the first row";
    EXPECT_LE(down->y + float(down->height) / 2.0f, listBottom) << "the down arrow stands below the last row";
    EXPECT_GT(up->rotationDegrees, 0.0f);
    EXPECT_LT(down->rotationDegrees, 0.0f);
}

// The extras phone's movie list: every pane stood at the screen's middle, so the page number and
// the page count were drawn over each other ("01" on "08") and no row, picture or dot could be
// told apart. The rows stand one under another inside the list panel, each row's highlight (a
// picture hung under the null the list shows on the cursor's row) at its title; the page's picture
// below the rows, the page dots below it and the number, the slash and the count side by side at
// the bottom.
TEST(DemoScreenLayoutTest, TheMovieListsRowsPicturePageDotsAndPageNumberStandApart) {
    const layoutfile::LayoutDescription d = demodata::movieChannelLayout();
    const layoutfile::LayoutPaneDescription* panel = findPane(d, "list_bg");
    ASSERT_NE(panel, nullptr);
    const auto top = [](const layoutfile::LayoutPaneDescription* p) { return p->y + float(p->height) / 2.0f; };
    const auto bottom = [](const layoutfile::LayoutPaneDescription* p) { return p->y - float(p->height) / 2.0f; };
    const auto inside = [&](const layoutfile::LayoutPaneDescription* p) {
        return leftOf(*p) >= leftOf(*panel) && rightOf(*p) <= rightOf(*panel) && top(p) <= top(panel) &&
               bottom(p) >= bottom(panel);
    };
    const layoutfile::LayoutPaneDescription* above = nullptr;
    for (int row = 0; row < 3; ++row) {
        const std::string suffix = "000" + std::to_string(row);
        const layoutfile::LayoutPaneDescription* title = findPane(d, "Tex_text_" + suffix);
        const layoutfile::LayoutPaneDescription* null = findPane(d, "Null_hilight" + suffix);
        ASSERT_TRUE(title != nullptr && null != nullptr) << row;
        EXPECT_TRUE(title->width > 0 && title->height > 0 && inside(title)) << title->name;
        EXPECT_EQ(null->y, title->y) << "the highlight stands at its row's title";
        const auto bar = std::find_if(d.parents.begin(), d.parents.end(),
                                      [&](const auto& link) { return link.second == null->name; });
        ASSERT_NE(bar, d.parents.end()) << "nothing to show under " << null->name;
        const layoutfile::LayoutPaneDescription* picture = findPane(d, bar->first);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->kind, 1);
        EXPECT_FALSE(picture->texture.empty());
        if (above != nullptr)
            EXPECT_LE(top(title), bottom(above)) << title->name << " overlaps the row above";
        above = title;
    }
    const layoutfile::LayoutPaneDescription* page = findPane(d, "23_movie_image_list_0000");
    const layoutfile::LayoutPaneDescription* firstDot = findPane(d, "ten_off_0000");
    const layoutfile::LayoutPaneDescription* lastDot = findPane(d, "ten_off_0007");
    const layoutfile::LayoutPaneDescription* number = findPane(d, "Tex_page01");
    const layoutfile::LayoutPaneDescription* slash = findPane(d, "Tex_page02");
    const layoutfile::LayoutPaneDescription* count = findPane(d, "Tex_page03");
    ASSERT_TRUE(page && firstDot && lastDot && number && slash && count);
    EXPECT_TRUE(page->width > 0 && page->height > 0 && inside(page));
    EXPECT_LE(top(page), bottom(above)) << "the page's picture stands below the rows";
    EXPECT_LE(top(firstDot), bottom(page)) << "the page dots stand below the picture";
    EXPECT_LT(rightOf(*firstDot), leftOf(*lastDot));
    EXPECT_LE(top(number), bottom(firstDot)) << "the page number stands below the dots";
    EXPECT_EQ(number->y, count->y);
    EXPECT_LE(rightOf(*number), leftOf(*slash));
    EXPECT_LE(rightOf(*slash), leftOf(*count)) << "the page number and the page count overlap";
    EXPECT_TRUE(inside(number) && inside(count));
}

namespace {

float topOf(const layoutfile::LayoutPaneDescription& p) { return p.y + float(p.height) * p.scale / 2.0f; }
float bottomOf(const layoutfile::LayoutPaneDescription& p) { return p.y - float(p.height) * p.scale / 2.0f; }

} // namespace

// The growth screen's chart stands clear under the last stat row: its upper number (and its
// caption) a good gap below the technique row's cursor bar, so the number does not read as the
// row's second value, and its lower number still inside the left panel. The number's digits sat
// over the bar's lower edge, tight on the row's caption.
TEST(DemoScreenLayoutTest, TheGrowthChartsUpperNumberStandsClearUnderTheLastStatRow) {
    constexpr float kGap = 30.0f;
    const layoutfile::LayoutDescription* d = nullptr;
    for (const auto& [layout, description] : demodata::growthLayoutDescriptions())
        if (layout == "29_growth")
            d = &description;
    ASSERT_NE(d, nullptr);
    const layoutfile::LayoutPaneDescription* bar = findPane(*d, "Pic_grw_cursor_tec");
    const layoutfile::LayoutPaneDescription* caption = findPane(*d, "Txt_grw_stat_tec");
    const layoutfile::LayoutPaneDescription* panel = findPane(*d, "Pic_grw_left");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(panel, nullptr);
    const float rowBottom = std::min(bottomOf(*bar), bottomOf(*caption));
    for (const char* name : {"Tex_graph_num_00_atk", "Tex_graph_num_0_atk", "Txt_grw_graph_lbl_atk"}) {
        const layoutfile::LayoutPaneDescription* upper = findPane(*d, name);
        ASSERT_NE(upper, nullptr) << name;
        EXPECT_LE(topOf(*upper), rowBottom - kGap) << name;
    }
    for (const char* name : {"Tex_graph_num_0_def", "Txt_grw_graph_lbl_def"}) {
        const layoutfile::LayoutPaneDescription* lower = findPane(*d, name);
        ASSERT_NE(lower, nullptr) << name;
        EXPECT_GE(bottomOf(*lower), bottomOf(*panel)) << name;
    }
}

// Every item's explanation stands whole in each box that shows it under the item's name: the item
// screen's detail, the library's item page and the craft screen's recipe detail. Each box wraps
// its text at its width and cuts what lies below its height, so a box one line high showed only
// the top of a wrapped explanation's second line ("Water so clear the light passes straight
// through." on the craft screen). The lines are laid out as the box lays them out, by the demo
// font set's converter with the box's text settings.
TEST(DemoScreenLayoutTest, EveryItemsExplanationStandsWholeInEachBoxThatShowsIt) {
    demodata::DemoDataSet set;
    demodata::writeDemoFontsets(set);
    ASSERT_FALSE(set.entries().empty());
    const std::vector<uint8_t>& font = set.entries()[0].input.data;
    vxgl::CFontset* fontset = vxgl::CFontset::create(font.data(), font.size());
    ASSERT_NE(fontset, nullptr);
    std::vector<uint64_t> memory(1 << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size() * 8, 4, 4, 8);
    vxgl::scl::CTextConverter* converter = vxgl::scl::CTextConverter::create(&heap);
    ASSERT_NE(converter, nullptr);
    converter->initialize(&heap, fontset);

    using Layouts = std::vector<std::pair<std::string, layoutfile::LayoutDescription>>;
    const std::pair<const Layouts*, const char*> boxes[] = {
        {&demodata::itemScreenLayoutDescriptions(), "Txt_det_itemexp"},
        {&demodata::libraryLayoutDescriptions(), "txt_itm_exp"},
        {&demodata::craftLayoutDescriptions(), "Txt_crt_dtl_item_detail"},
    };
    ASSERT_FALSE(demodata::demoItemNotes().empty());
    for (const auto& [layouts, name] : boxes) {
        SCOPED_TRACE(name);
        const layoutfile::LayoutPaneDescription* box = nullptr;
        for (const auto& [layout, description] : *layouts)
            if (box == nullptr)
                box = findPane(description, name);
        ASSERT_NE(box, nullptr);
        vxgl::scl::S_TEXT_ATTRIBUTES attributes;
        attributes.initialize();
        attributes.scaleX = attributes.scaleY = box->textScale;
        attributes.fontIndex = box->fontIndex;
        attributes.lineSpacing = box->lineSpacing;
        attributes.alignment = box->textAlignment;
        const vxgl::scl::S_TEXT_FORMAT format = vxgl::scl::textFormatOf(attributes.toStyle());
        int32_t mostLines = 0;
        for (const auto& [item, note] : demodata::demoItemNotes()) {
            const std::string ascii = note;
            const std::u16string text(ascii.begin(), ascii.end());
            vxgl::scl::S_TEXT_EXTENT extent;
            ASSERT_TRUE(converter->measureText(&extent, text.c_str(), format, box->width, box->height)) << note;
            EXPECT_LE(extent.height, box->height) << "item " << item << ": \"" << note << "\" in "
                                                  << extent.lineCount << " lines";
            mostLines = std::max(mostLines, extent.lineCount);
        }
        EXPECT_EQ(mostLines, 2) << "the longest explanations wrap once in each box";
    }
    converter->release();
    fontset->release();
}
