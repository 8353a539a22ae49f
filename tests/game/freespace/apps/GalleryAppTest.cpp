// The art album inside the extras phone: the art table's categories, the album following the
// menu cursor, page wrapping both ways, the cursor pulled back from empty cells, and the viewer
// stepping through the whole category with the album following.
#include "../phone/PhoneTestSupport.h"

#include "freespace/apps/FreeSpaceGallary.h"

namespace {

using namespace phonetest;
using freespace::FreeSpaceGallary;
namespace win = freespace::FreeSpaceGallaryWin;

void cacheGalleryLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root", 0, false},      {"caption", 1, false},   {"list_bg", 1, false},
               {"Root_artbook", 0, false}, {"Txt_text", 2, false}, {"Txt_count", 2, false}};
    for (int row = 0; row < 5; ++row) {
        char name[32];
        std::snprintf(name, sizeof name, "hilight_%02d", row);
        d.panes.push_back({name, 1, false});
        std::snprintf(name, sizeof name, "material_%02d", row);
        d.panes.push_back({name, 1, false});
    }
    std::vector<std::string> pages;
    for (int cell = 0; cell < 12; ++cell) {
        char name[32];
        std::snprintf(name, sizeof name, "Null_list_hilight_%04d", cell);
        d.panes.push_back({name, 0, false});
        char frame[32];
        std::snprintf(frame, sizeof frame, "frame_%04d", cell);
        d.panes.push_back({frame, 1, false});
        d.parents.push_back({frame, name});
    }
    for (int page = 0; page < 3; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "design_image_list_%04d", page);
        d.panes.push_back({name, 1, false});
        pages.push_back(name);
    }
    d.animationTags = {{"caption_in", 0, 4, {"caption"}},  {"caption_out", 0, 4, {"caption"}},
                       {"list_bg_in", 0, 4, {"list_bg"}},  {"list_bg_out", 0, 4, {"list_bg"}},
                       {"image_scroll_up", 0, 3, pages},   {"image_scroll_down", 0, 3, pages}};
    layoutfile::cacheLayoutDescription(freespace::GallaryWinSet::kLayoutName, d);
}

class GalleryAppTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        freespace::registerGalleryApp();
        freespace::resetGalleryRunRecord();
        cacheGalleryLayout();
    }
    void TearDown() override {
        freespace::registerGalleryApp(false);
        PhoneTest::TearDown();
    }
    // Presses the keys and runs until the album stops scrolling.
    void step(std::initializer_list<const char*> keys) {
        press(keys);
        ASSERT_TRUE(runUntil([this] { return !gallery()->getWindows()->isBusy(); }));
    }
    FreeSpaceGallary* gallery() const { return dynamic_cast<FreeSpaceGallary*>(phone()->getTop()); }
    win::GallaryAlbum& album() const { return gallery()->getWindows()->album(); }
};

TEST(GalleryArtTable, CategoriesHoldTheirPicturesAndTheFirstThreeAreNeverShown) {
    std::array<int32_t, 5> shown{};
    for (const freespace::GallaryArtEntry& entry : freespace::getGallaryArtTable())
        if (entry.enabled)
            ++shown[size_t(entry.category)];
    EXPECT_EQ(shown, (std::array<int32_t, 5>{27, 12, 5, 26, 10}));
    const auto& table = freespace::getGallaryArtTable();
    EXPECT_EQ(table[0].pictureId, 4);
    EXPECT_FALSE(table[2].enabled);
    EXPECT_EQ(table[3].pictureId, 154);
    EXPECT_EQ(table[82].pictureId, 233);
    EXPECT_EQ(table[82].titleTextId, 0x1C0053);
    EXPECT_EQ(freespace::getGallaryRowCategory(3), 4) << "rows 3 and 4 swap their categories";
    EXPECT_EQ(freespace::getGallaryRowCategory(5), -1);
}

TEST_F(GalleryAppTest, TheAlbumFollowsTheMenuAndItsPagesWrapBothWays) {
    loadChannels({});
    ASSERT_TRUE(open(GAME_MODE_TYPE_EXTRA));
    step({kDecide}); // the gallery is the first icon
    ASSERT_NE(gallery(), nullptr);
    ASSERT_TRUE(runUntil([this] { return gallery()->getMode() == FreeSpaceGallary::kModeMenu; }));
    EXPECT_EQ(album().getItems().size(), 27u);
    EXPECT_EQ(album().getLastPage(), 2);

    // The album follows the menu cursor before any decision.
    step({"DOWN_ARROW"});
    EXPECT_EQ(album().getItems().size(), 12u);
    step({"UP_ARROW"});
    ASSERT_EQ(album().getItems().size(), 27u);

    step({kDecide});
    ASSERT_EQ(gallery()->getMode(), FreeSpaceGallary::kModeAlbum);
    step({"UP_ARROW"});
    EXPECT_EQ(album().getPage(), 2) << "UP on page 0's top row wraps to the last page";
    // The last page holds three pictures: every move lands on its one row.
    step({"DOWN_ARROW"});
    EXPECT_EQ(album().getPage(), 0) << "DOWN on the last row of the last page wraps to page 0";
    EXPECT_EQ(album().getPad().getRow(), 0);
    // On page 2, a move right from the last picture turns to page 0; a move into an empty cell
    // is pulled back to the last picture's row and column.
    step({"UP_ARROW"});
    ASSERT_EQ(album().getPage(), 2);
    EXPECT_LT(album().getGlobalIndex(), 27);
    EXPECT_EQ(album().getPad().getRow(), 0);

    // The viewer steps through the whole category; the album follows it across pages.
    step({"LEFT_ARROW"});
    const int32_t before = album().getGlobalIndex();
    step({kDecide});
    ASSERT_EQ(gallery()->getMode(), FreeSpaceGallary::kModeViewer);
    EXPECT_EQ(gallery()->getWindows()->viewer().getShown().ordinal, before);
    const int32_t firstShown = gallery()->getWindows()->viewer().getShown().pictureId;
    for (int32_t k = 0; k < 27 - before; ++k)
        step({kRight});
    EXPECT_EQ(gallery()->getWindows()->viewer().getShown().ordinal, 0) << "past the last picture: the first";
    EXPECT_EQ(album().getPage(), 0);
    step({kCancel});
    EXPECT_EQ(gallery()->getMode(), FreeSpaceGallary::kModeAlbum);
    step({kCancel});
    step({kCancel});
    EXPECT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));

    // The run's record: one album of category 0, each picture the viewer put on screen.
    const freespace::GalleryRunRecord& record = freespace::getGalleryRunRecord();
    EXPECT_EQ(record.openings, 1);
    EXPECT_EQ(record.albums, 1);
    EXPECT_EQ(record.lastCategory, 0);
    EXPECT_EQ(record.lastAlbumSize, 27);
    EXPECT_EQ(record.shownCount, 1 + 27 - before);
    EXPECT_EQ(record.shown[0], firstShown);
    EXPECT_EQ(record.closings, 1);
}

} // namespace
