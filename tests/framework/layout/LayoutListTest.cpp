// Layout lists over a list view: rows as copies of the item layout wrapped in handles, rows mapped
// to items and slots as the list scrolls, the scroll bar's knob sized and moved along its track,
// and textures read from a sheet file that screens put into single rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../HeapTestSupport.h"
#include "../PackArchiveTestSupport.h"
#include "LayoutFromDescription.h"
#include "SpriteSheetWriter.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureSources.h"

using ambrix::AXLayout;
using ambrix::AXLayoutList;
using ambrix::AXLayoutSystem;

namespace {

// Two names whose 32-bit name hashes are equal.
constexpr const char* kHashTwinFirst = "ic_aipfs";
// Both names are put into the same sheet, so a lookup by hash alone cannot tell them apart and its
// answer depends on which was read first.
constexpr const char* kHashTwinSecond = "ic_a1vja";

constexpr int16_t kItemHeight = 64;
// Five whole rows of 64 give 320, which is why the tests expect five visible rows and six slots:
// one more slot is needed while a row is partly scrolled out.
constexpr int16_t kAreaHeight = 5 * kItemHeight;

// A graphics device with the layout system's drawing set up, framework heaps, and "ROOT:" on a
// temporary folder holding the layout folder's "External/x0_list_icon.vslt". The list area
// "00_list_area" holds five rows of the item "00_list_item" and a scroll bar (a track 100 high
// and a knob 120 high).
class LayoutListTest : public scldraw::LayoutDeviceFixture {
protected:
    // TearDown undoes these steps in reverse order. GoogleTest runs TearDown even when an ASSERT
    // here stops the set-up halfway, so it also has to cope with a fixture that is only partly
    // built.
    void SetUp() override {
        m_root = packtest::makeTempFolder();
        m_heaps.emplace(testsupport::kSmallHeapSizes, &packtest::kGameFileDevice);
        ASSERT_TRUE(m_heaps->ok());
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(packtest::drivePath(m_root).c_str(), ambrix::kAliasRoot);
        LayoutDeviceFixture::SetUp();
        // The twins go in first and in this order. The texture test relies on it: either name then
        // answers with the record of kHashTwinFirst, while "ic_other" has a hash of its own to
        // compare against.
        writeSheet("x0_list_icon", {kHashTwinFirst, kHashTwinSecond, "ic_other"});
        m_system = AXLayoutSystem::getInstance();
        m_system->initialize(nullptr, "ROOT:/layout/", AXLayoutSystem::kCommonSheetName,
                             AXLayoutSystem::kFontSetName);
        ASSERT_TRUE(m_system->setupDrawing(m_device, nullptr));

        layoutfile::LayoutDescription area;
        // The knob is made taller than its track on purpose. With unequal heights, a knob size
        // taken from the track's 100 instead of the knob's own 120 would show up in the expected
        // numbers.
        area.panes = {{"Root_list_area", 0, false, 300, kAreaHeight, 0},
                      {"scroll_base", 0, false, 8, 100},
                      {"scroll_slider", 0, false, 8, 120}};
        layoutfile::cacheLayoutDescription("00_list_area", area);
        layoutfile::LayoutDescription item;
        item.panes = {{"Root_list_row", 0, false, 300, kItemHeight, 0}, {"Txt_row", 2, false}};
        item.animationTags = {{"Tag_row_in", 0, 10, {"Txt_row"}}};
        layoutfile::cacheLayoutDescription("00_list_item", item);
        // Copied from the good item so that only the height differs; when a list over this one
        // gets no rows, the zero height is the one possible cause.
        layoutfile::LayoutDescription flat = item;
        flat.panes[0].height = 0;
        layoutfile::cacheLayoutDescription("00_list_flat_item", flat);
        // The same description is cached a second time with nothing but the root's origin changed,
        // which is enough to stop a list view from binding to it.
        area.panes[0].origin = 0x11;
        layoutfile::cacheLayoutDescription("00_list_middle_area", area);
        m_area.load("00_list_area");
        m_item.load("00_list_item");
        ASSERT_TRUE(m_area.isReady() && m_item.isReady());
    }
    void TearDown() override {
        // The handles are released while the layout system still exists, since unloading goes
        // through it; destroying the instance comes after, then the device, the alias table and
        // the heaps.
        m_item.release();
        m_area.release();
        AXLayoutSystem::destroyInstance();
        LayoutDeviceFixture::TearDown();
        ambrix::destroyPathAliasTable();
        m_heaps.reset();
        // With an error code the removal reports failure instead of throwing, so a file still held
        // open cannot turn the clean-up into a test failure.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Writes one solid 4 by 4 picture per name, keeping the order of the names, to the External
    // folder under the layout root, where the list looks for a sheet given by its bare name.
    void writeSheet(const std::string& name, const std::vector<std::string>& entries) {
        spritesheet::Sheet sheet;
        for (const std::string& entry : entries)
            sheet.entries.push_back(spritesheet::solidEntry(entry, 4, 4, 0xFF20A040u));
        std::string error;
        const std::vector<uint8_t> bytes = spritesheet::writeSheet(sheet, &error);
        // A fatal assertion leaves only this helper. The test that called it carries on and then
        // fails at its own checks for the sheet.
        ASSERT_FALSE(bytes.empty()) << error;
        const std::filesystem::path path = m_root / "layout" / "External" / (name + ".vslt");
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before anything reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The panes belong to the area's layout, not to a list. Every list a test builds over m_area
    // therefore moves, sizes and hides the same two panes.
    vxgl::scl::CPaneBase* track() const { return m_area.findPane("scroll_base"); }
    vxgl::scl::CPaneBase* knob() const { return m_area.findPane("scroll_slider"); }

    // The texture object registered in a row's layout under the name; null when none.
    static vxgl::scl::CTextureObject* boundTexture(const AXLayout* row, const char* name) {
        const vxgl::scl::prvt::S_LAYOUT_TEXELEM* element = row != nullptr ? row->findTexture(name) : nullptr;
        // The source pointer may be read as a texture object only for this kind. An element of
        // another kind answers null as well, so null does not prove that the name is unregistered.
        if (element == nullptr || element->kind != vxgl::scl::prvt::kTexElemObject)
            return nullptr;
        return static_cast<vxgl::scl::CTextureObject*>(element->source);
    }

    std::filesystem::path m_root;
    // Optional, so that the heaps can be built and dropped at an exact point of SetUp and TearDown
    // rather than with the fixture object.
    std::optional<testsupport::SmallFrameworkHeaps> m_heaps;
    AXLayoutSystem* m_system = nullptr;
    AXLayout m_area;
    AXLayout m_item;
};

} // namespace

// One list is followed from creation through scrolling to drawing. The steps build on each other:
// the slot numbers expected after a scroll depend on the scrolls before it.
TEST_F(LayoutListTest, RowsWrapTheViewsCopiesAndFollowTheSlotsAsTheListScrolls) {
    AXLayoutList* list = AXLayoutList::create(&m_area, &m_item);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->getListView(), nullptr);
    EXPECT_EQ(m_item.getViewCount(), 1u) << "the item handle keeps the view";
    ASSERT_EQ(list->getSlotCount(), 6) << "five rows in the area and one spare";
    for (int32_t row = 0; row < list->getSlotCount(); ++row) {
        AXLayout* handle = list->getItemLayout(row);
        ASSERT_NE(handle, nullptr);
        // The handle and the view's slot share one layout object, so a change made through the
        // handle is what the view shows.
        EXPECT_EQ(handle->getLayout(), list->getListView()->getSlotLayout(uint32_t(row)));
        EXPECT_NE(handle->getLayout(), m_item.getLayout()) << "a copy, not the template";
        EXPECT_NE(handle->findPane("Txt_row"), nullptr);
        EXPECT_EQ(list->findSlotOfItem(row), row) << "before scrolling row r shows slot r";
    }
    EXPECT_EQ(list->getItemHeight(), kItemHeight);
    EXPECT_EQ(list->getViewHeight(), kAreaHeight);
    // Each row answers its own animators.
    EXPECT_NE(list->getItemLayout(0)->createAnimator("Tag_row_in"), nullptr);

    // Ten rows of 64 are 640 high; less the 320 of the area, 320 remain to scroll.
    list->setItemCount(10);
    EXPECT_EQ(list->getItemCount(), 10);
    EXPECT_EQ(list->getVisibleRowCount(), 5);
    EXPECT_EQ(list->getScrollMax(), uint32_t(10 * kItemHeight - kAreaHeight));
    // Giving a count may leave rows waiting to be filled. They are drained here, up to the -1 that
    // marks the end, so that the next pops report only what the scroll changes.
    while (list->popChangedRow() != -1) {
    }
    EXPECT_EQ(list->popChangedRow(), -1) << "nothing moved since the last -1";
    list->setScroll(list->getScroll());
    EXPECT_EQ(list->popChangedRow(), -1) << "scrolling to where the list stands moves nothing";

    // One row further is an offset of 64. Slot 0 leaves at the top and is reused at the bottom, so
    // just one row needs new content; the other five slots keep theirs.
    list->setTopIndex(1);
    EXPECT_EQ(list->getTopIndex(), 1u);
    EXPECT_EQ(list->getScroll(), float(kItemHeight));
    EXPECT_EQ(list->popChangedRow(), 5) << "the top slot went to the bottom row";
    EXPECT_EQ(list->popChangedRow(), -1);
    // The argument counts rows from the top of the view, not items: the top row, now item 1, lies
    // in slot 1, and the bottom row in the reused slot 0.
    EXPECT_EQ(list->findSlotOfItem(0), 1);
    EXPECT_EQ(list->findSlotOfItem(5), 0);
    // getItemLayout takes a slot, not a row. Row 5 is in slot 0 by now, yet 5 still gives slot 5,
    // so code that fills a row must go through findSlotOfItem first.
    EXPECT_EQ(list->getItemLayout(5)->getLayout(), list->getListView()->getSlotLayout(5));

    // The last useful top: 10 items less 5 visible rows. The six rows then stand for items 5 to
    // 10, and 10 does not exist, so a caller has to compare the index with the count before using
    // it.
    list->setTopIndex(5);
    EXPECT_EQ(list->getItemIndex(0), 5);
    EXPECT_EQ(list->getItemIndex(5), 10) << "rows past the last item give indices at or above the count";
    // With six slots, 6 is the first number past the end.
    for (int32_t row : {-1, 6, 100}) {
        EXPECT_EQ(list->findSlotOfItem(row), -1) << row;
        EXPECT_EQ(list->getItemLayout(row), nullptr) << row;
    }
    // A top outside 0 to 9 is ignored, not limited to the nearest valid one, so the list stays at
    // 5. An offset given to setScroll is limited instead.
    for (int32_t top : {10, 11, -1}) {
        list->setTopIndex(top);
        EXPECT_EQ(list->getTopIndex(), 5u) << top << " is outside the items";
    }

    // Rows are updated and drawn through their own handles, on their draw list.
    list->updateItems(1.0f / 60.0f);
    // drawItems only puts the handles on their draw list; the draw counts rise when the system
    // renders. The spare row is drawn like the others, although its index is past the last item.
    list->drawItems();
    m_system->render(0);
    for (int32_t row = 0; row < list->getSlotCount(); ++row)
        EXPECT_EQ(list->getItemLayout(row)->getDrawCount(), 1u) << row;
    // The pointer is passed by reference and set to null, so the caller is not left with a stale
    // one.
    ambrix::deleteLayoutList(list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(LayoutListTest, TheKnobTakesTheShareOfVisibleRowsAndMovesAStepPerItem) {
    AXLayoutList list(&m_area, &m_item);
    // The track's scale enters the knob's height: 120 x 0.5 gives 60 when all items just fit, and
    // the share of visible rows is applied to that.
    track()->setScale(1.0f, 0.5f);
    // The track's position is where the knob stands for the first item. Moving down the list
    // lowers y from here, and x is taken over unchanged.
    const vxgl::scl::S_FLOAT_VECTOR4 trackAt{12.0f, 40.0f, 0.0f, 1.0f};
    track()->setPosition(trackAt);
    list.setScrollBar(track(), knob(), 5);
    EXPECT_EQ(knob()->getSize()[1], 120) << "attaching sizes nothing";

    struct Case {
        int32_t items;
        bool shown;
        int16_t knobHeight;  // 120 x 0.5 x 5 / items
    };
    // Each height is worked out from the original 120, not from the height left by the count
    // before: 6 items give 60 x 5 / 6 = 50, whatever came earlier. Five items or fewer hide the
    // bar but still size the knob, so 3 items give 100, longer than the 60 of a full list.
    for (const Case& c : {Case{5, false, 60}, Case{6, true, 50}, Case{3, false, 100}, Case{10, true, 30}}) {
        list.setItemCount(c.items);
        EXPECT_EQ(track()->isVisible(), c.shown) << c.items;
        EXPECT_EQ(knob()->isVisible(), c.shown) << c.items;
        EXPECT_EQ(list.isScrollBarShown(), c.shown) << c.items;
        EXPECT_EQ(knob()->getSize()[1], c.knobHeight) << c.items;
        EXPECT_EQ(knob()->getSize()[0], 8) << "the width stays";
    }

    // Ten items on a track 100 high: a step of 10 per item.
    list.setTopIndex(3);
    EXPECT_FLOAT_EQ(knob()->getPosition().y, trackAt.y - 30.0f);
    EXPECT_FLOAT_EQ(knob()->getPosition().x, trackAt.x);
    // Ten items end at index 9, so 10 is refused and the knob stays where index 3 put it.
    list.setTopIndex(10);
    EXPECT_FLOAT_EQ(knob()->getPosition().y, trackAt.y - 30.0f) << "an index past the items moves nothing";
    // Offset scrolling moves the knob by the offset in items.
    list.setScroll(2.5f * kItemHeight);
    EXPECT_FLOAT_EQ(knob()->getPosition().y, trackAt.y - 25.0f);
    // The limit is 10 x 64 - 320 = 320, which is 5 items, so the knob comes to rest 50 below its
    // start.
    list.setScroll(1.0e6f);
    EXPECT_FLOAT_EQ(knob()->getPosition().y, trackAt.y - 50.0f) << "the offset is limited to the scroll maximum";

    // No items: the bar hides; the knob keeps its size and the step stays.
    list.setItemCount(0);
    EXPECT_FALSE(track()->isVisible());
    EXPECT_FALSE(knob()->isVisible());
    // The share of visible rows would divide by zero here, so the knob keeps the 30 it had for ten
    // items.
    EXPECT_EQ(knob()->getSize()[1], 30);
    list.setItemCount(-4);
    EXPECT_EQ(list.getItemCount(), 0) << "a negative count is none";

    // Hiding the list hides the bar; showing it again shows the bar only while items overflow.
    list.setItemCount(10);
    // Three things hide together: the area's root pane, the root pane of each row's own layout and
    // the scroll bar. The rows are separate layouts, so hiding the area alone would not reach
    // them.
    list.setVisible(false);
    EXPECT_FALSE(m_area.getPane(0)->isVisible());
    EXPECT_FALSE(list.getItemLayout(0)->getPane(0)->isVisible());
    EXPECT_FALSE(knob()->isVisible());
    // Twelve items overflow five rows and would show the bar on a visible list; the hidden state
    // has to win over the count.
    list.setItemCount(12);
    EXPECT_FALSE(knob()->isVisible()) << "a count given to a hidden list leaves the bar hidden";
    list.setVisible(true);
    EXPECT_TRUE(list.getItemLayout(5)->getPane(0)->isVisible());
    EXPECT_TRUE(knob()->isVisible());
    // Showing the list decides anew whether the bar is needed instead of simply turning it on, as
    // two items fit into five rows.
    list.setItemCount(2);
    list.setVisible(true);
    EXPECT_FALSE(knob()->isVisible()) << "items that fit show no bar";

    // A knob without a track is not attached.
    AXLayoutList bare(&m_area, &m_item);
    bare.setScrollBar(nullptr, knob(), 5);
    // A height the formula cannot give for ten items, which would be 30 from the original 120. If
    // it survives the new count, the knob was not attached.
    knob()->setSize(8, 77);
    bare.setItemCount(10);
    EXPECT_EQ(knob()->getSize()[1], 77);
}

TEST_F(LayoutListTest, AListWhoseViewCannotBeBoundHasNoRowsAndIgnoresCountsAndTops) {
    AXLayout flat, middle, unloaded;
    flat.load("00_list_flat_item");
    middle.load("00_list_middle_area");
    ASSERT_TRUE(flat.isReady() && middle.isReady());
    struct Case {
        const char* what;
        AXLayout* area;
        AXLayout* item;
    };
    // Each case replaces one part of a pair that is known to bind, so the empty list can be put
    // down to that part.
    for (const Case& c : {Case{"an item of no height", &m_area, &flat}, Case{"an area anchored mid-way", &middle, &m_item},
                          Case{"an item not loaded", &m_area, &unloaded}}) {
        AXLayoutList list(c.area, c.item);
        ASSERT_NE(list.getListView(), nullptr) << c.what << ": the view is kept all the same";
        EXPECT_EQ(list.getSlotCount(), 0) << c.what;
        list.setScrollBar(track(), knob(), 5);
        // Eight items would overflow five rows and show the bar, but without rows the count is
        // dropped before it gets that far.
        list.setItemCount(8);
        list.setTopIndex(2);
        EXPECT_EQ(list.getItemCount(), 0) << c.what;
        EXPECT_EQ(list.getTopIndex(), 0u) << c.what;
        // Without a bound view there is no mapping from rows to items at all, hence -1 rather than
        // the 0 a bound view gives for its first row.
        EXPECT_EQ(list.getItemIndex(0), -1) << c.what;
        EXPECT_EQ(list.getItemHeight(), 0) << c.what;
        EXPECT_EQ(list.getVisibleRowCount(), 0) << c.what;
        EXPECT_EQ(list.getItemLayout(0), nullptr) << c.what;
        EXPECT_EQ(list.popChangedRow(), -1) << c.what;
        EXPECT_FALSE(knob()->isVisible()) << c.what;
    }
    // Without an area no view is made, unlike in the cases above, so every call on the list has to
    // cope with a null view.
    AXLayoutList none(nullptr, &m_item);
    EXPECT_EQ(none.getListView(), nullptr);
    EXPECT_EQ(none.getSlotCount(), 0);
    none.setItemCount(3);
    none.setScroll(10.0f);
    EXPECT_EQ(none.getScrollMax(), 0u);
    EXPECT_EQ(none.setItemTexture(0, "ic_other", "item_icon", true), nullptr);
}

TEST_F(LayoutListTest, KeptTexturesGoIntoSingleRowsByTheHashOfTheirName) {
    AXLayoutList list(&m_area, &m_item);
    // Loading only collects textures in the list; no row shows one until setItemTexture puts it
    // there.
    list.loadTextureList("x0_missing");
    EXPECT_EQ(list.getTextureCount(), 0u) << "a missing sheet changes nothing";
    list.loadTextureList("x0_list_icon");
    ASSERT_EQ(list.getTextureCount(), 3u);

    // Two names are at work: the first finds the texture in the list, the second is the name it is
    // registered under in the row's layout.
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* first = list.setItemTexture(0, kHashTwinFirst, "icon_a", true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(list.setItemTexture(0, kHashTwinSecond, "icon_b", true), nullptr);
    AXLayout* row = list.getItemLayout(0);
    EXPECT_EQ(row->findTexture("icon_a"), first);
    EXPECT_EQ(boundTexture(row, "icon_a"), boundTexture(row, "icon_b")) << "hash twins give the one read first";
    EXPECT_EQ(boundTexture(list.getItemLayout(1), "icon_a"), nullptr) << "only the row asked for";

    // Replace off keeps a binding; replace on changes it. Only a new register name grows the
    // row's registry, by one.
    const vxgl::scl::CLayout* rowOne = list.getItemLayout(1)->getLayout();
    // The capacity is read before the first new name, so growth can be told from room the layout
    // already had.
    const uint64_t capacity = rowOne->getTextureCapacity();
    ASSERT_NE(list.setItemTexture(1, "ic_other", "item_icon", false), nullptr);
    EXPECT_EQ(rowOne->getTextureCapacity(), capacity + 1);
    vxgl::scl::CTextureObject* other = boundTexture(list.getItemLayout(1), "item_icon");
    ASSERT_NE(other, nullptr);
    // With replace off a name that is already bound gives null. A null result therefore means that
    // nothing was bound, not necessarily that the texture or the row is missing.
    EXPECT_EQ(list.setItemTexture(1, kHashTwinFirst, "item_icon", false), nullptr);
    EXPECT_EQ(boundTexture(list.getItemLayout(1), "item_icon"), other);
    EXPECT_NE(list.setItemTexture(1, kHashTwinFirst, "item_icon", true), nullptr);
    EXPECT_EQ(boundTexture(list.getItemLayout(1), "item_icon"), boundTexture(row, "icon_a"));
    EXPECT_EQ(rowOne->getTextureCapacity(), capacity + 1) << "a known name takes no room";

    for (int32_t outside : {-1, 6})
        EXPECT_EQ(list.setItemTexture(outside, "ic_other", "item_icon", true), nullptr) << outside;
    EXPECT_EQ(list.setItemTexture(2, "ic_unknown", "item_icon", true), nullptr);
    EXPECT_EQ(list.setItemTexture(2, nullptr, "item_icon", true), nullptr);

    // A second read appends; the first record of a name still wins.
    list.loadTextureList("x0_list_icon");
    // Reading the same sheet again adds three more records instead of replacing the first three,
    // so the count grows with each read. Lookups still stop at the earlier record, and rows bound
    // before and after share one object.
    EXPECT_EQ(list.getTextureCount(), 6u);
    ASSERT_NE(list.setItemTexture(2, "ic_other", "item_icon", true), nullptr);
    EXPECT_EQ(boundTexture(list.getItemLayout(2), "item_icon"), other);

    // Slot textures go into every slot under the sheet's own names.
    EXPECT_TRUE(list.loadSlotTextures("x0_list_icon"));
    for (int32_t r = 0; r < list.getSlotCount(); ++r)
        EXPECT_NE(list.getItemLayout(r)->findTexture("ic_other"), nullptr) << r;
    // The result tells whether the sheet could be read, in contrast to loadTextureList, where only
    // the count shows it.
    EXPECT_FALSE(list.loadSlotTextures("x0_missing"));
}

TEST_F(LayoutListTest, RowsTheUserHeapCannotTakeAreMissingAndAnswerNothing) {
    // Fill the User heap, where row handles come from.
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    ASSERT_NE(user, nullptr);
    vxgl::S_ALLOC_TAG tag;
    // The sizes go from large to small: big blocks use up most of the heap quickly, and the
    // smaller ones fill the gaps until not even 16 bytes are left.
    std::vector<void*> taken;
    for (uint64_t size : {uint64_t(4096), uint64_t(256), uint64_t(16)})
        while (void* block = user->allocate(size, tag))
            taken.push_back(block);
    {
        // The list lives in its own block so that it is destroyed while the heap is still full,
        // before the taken blocks are given back.
        AXLayoutList list(&m_area, &m_item);
        ASSERT_NE(list.getListView(), nullptr);
        // The view made all six slots with the User heap full, so their memory comes from
        // elsewhere and just the handles are missing.
        EXPECT_EQ(list.getListView()->getSlotCount(), 6u);
        EXPECT_EQ(list.getSlotCount(), 0) << "the rows end at the first handle the heap refuses";
        list.setItemCount(8);
        EXPECT_EQ(list.getItemIndex(0), 0) << "the view still maps rows to items";
        EXPECT_EQ(list.findSlotOfItem(0), -1);
        EXPECT_EQ(list.getItemLayout(0), nullptr);
        list.loadTextureList("x0_list_icon");
        // The texture may well be in the list, but there is no row to receive it. Null covers both
        // cases.
        EXPECT_EQ(list.setItemTexture(0, "ic_other", "item_icon", true), nullptr);
        // These three walk over the rows and have to do nothing when there are none.
        list.setVisible(false);
        list.updateItems(0.0f);
        list.drawItems();
    }
    for (void* block : taken)
        user->free(block);
}
