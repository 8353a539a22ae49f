// Copies of layouts, list views and scroll views over a layout system on the test device, and the
// corner-alpha fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LayoutDeviceTestSupport.h"
#include "LayoutTestSupport.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/ViewMask.h"

using namespace vxgl::scl;

namespace {

// Layouts made by rootLayout are noted in layouts and released in TearDown, so tests leave them
// alone. Layouts a test makes in another way must be added to that list or released by hand. Views
// live in smart pointers local to the test and are therefore gone before TearDown releases the
// layouts and the system.
class LayoutControlsFixture : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        // The base class comes first because createWithoutShader needs the device it sets up.
        LayoutDeviceFixture::SetUp();
        // Layout mode 1 gives display lists the scratch arena view masks are copied into.
        S_LAYOUT_SYSTEM_CREATE_PARAM param;
        param.layoutMode = 1;
        system = CLayoutSystem::createWithoutShader(m_device, &heap, param);
        ASSERT_NE(system, nullptr);
    }
    void TearDown() override {
        // Teardown runs opposite to setup: the layouts, then the system, then the device. The heap
        // is counted last, when nothing should be using it any more.
        for (CLayout* layout : layouts)
            layout->release();
        // TearDown also runs when the ASSERT in SetUp failed, and then there is no system to
        // release.
        if (system != nullptr)
            system->release();
        LayoutDeviceFixture::TearDown();
        EXPECT_EQ(heap.usedBlocks(), 0) << "memory left behind";
    }
    // A layout whose root is a pane of the given kind, size and origin.
    CLayout* rootLayout(uint8_t kind, int16_t width, int16_t height, uint8_t origin = 0, uint32_t panes = 4) {
        CLayout* layout = scltest::makeTestLayout(&heap, false, panes);
        // Noted before anything else is done with it, so the layout is released even if a later
        // step of the test fails.
        layouts.push_back(layout);
        CPaneBase* root = layout->createPane("Root", kind, width, height, 2);
        root->setOrigin(origin);
        return layout;
    }
    // An item: a null root of 200 × 64 with one picture child showing texture "Icon".
    CLayout* itemLayout() {
        CLayout* item = rootLayout(CPaneBase::KIND_NULL, 200, 64);
        // The layout is handed the address of a fixture member, which outlives the layouts because
        // they are released in TearDown.
        item->registerTextureHandle("Icon", &iconHandle, false);
        auto* picture = static_cast<CPicturePane*>(
            item->createPane("Picture", CPaneBase::KIND_PICTURE, 32, 32, 0));
        // The stage has to exist before its property can be fetched on the next line.
        picture->setTextureStageCount(1);
        picture->getTextureStageProperty(0, 0)->setTextureHandle(item->findTexture("Icon"));
        CPaneBase::attachTo(item->getPane(0), picture, false);
        return item;
    }
    // Positions grow upwards, so an item further down the list has a more negative y.
    static float rootY(CLayout* layout) { return layout->getPane(0)->getPosition().y; }

    scltest::SystemTestAllocator heap;
    scltest::ScopedLayoutResources resources{&heap};
    CLayoutSystem* system = nullptr;
    std::vector<CLayout*> layouts;
    S_TEXTURE_HANDLE iconHandle{};
};

// Views are reference counted, so the smart pointer gives up a reference where a default deleter
// would call delete.
struct ViewRelease {
    void operator()(vxgl::CResource* view) const { view->release(); }
};
using ListViewPtr = std::unique_ptr<ctrl::CListView, ViewRelease>;
using ScrollViewPtr = std::unique_ptr<ctrl::CScrollView, ViewRelease>;

} // namespace

TEST_F(LayoutControlsFixture, ClonedLayoutCopiesPanesTreesTexturesGroupsAndSections) {
    CLayout* source = scltest::makeTestLayout(&heap, false, 4, 2, 2, 4);
    layouts.push_back(source);
    S_TEXTURE_HANDLE other{};
    // Registering a name with a null handle leaves the texture pending, which accounts for the one
    // pending texture expected in the copy.
    source->registerTextureHandle("Waiting", nullptr, false);
    source->registerTextureHandle("Face", &other, false);
    const uint32_t parameters[CLayout::kTextureParameterCount] = {7};
    // Registered third, so it has index 2, the index the copy is asked for below.
    source->registerTexture("Back", prvt::S_TEXTURE_SOURCE::fromHandle(&iconHandle), parameters, false);
    CPaneBase* root = source->createPane("Root", CPaneBase::KIND_NULL, 100, 50, 2);
    auto* picture = static_cast<CPicturePane*>(source->createPane("Pic", CPaneBase::KIND_PICTURE, 10, 20, 0));
    picture->setTextureStageCount(2);
    picture->getTextureStageProperty(1, 0)->setAllocator(source->getAllocatorRes());
    picture->getTextureStageProperty(1, 0)->reserveElements(1);
    // The stage's element list gets "Face" while its main texture is "Back", so a copy that
    // confused the two would be caught.
    picture->getTextureStageProperty(1, 0)->addElement(source->findTexture("Face"));
    picture->getTextureStageProperty(1, 0)->setTextureHandle(source->findTexture("Back"));
    // Stage 1 and corner 3 are used, not the first of each, so a copy that handles only the first
    // stage or corner fails.
    picture->setTexCoord(1, 3, 0.25f, 0.5f, 0);
    picture->setVertexColour(2, 0x80112233u);
    picture->setPosition(S_FLOAT_VECTOR4{3.0f, -4.0f, 0.0f, 1.0f});
    // Position, visibility and colour are all moved away from plain values, so a pane that was
    // newly created but not copied cannot pass.
    picture->setVisible(false);
    CPaneBase::attachTo(root, picture, false);
    CPaneGroup* group = source->createPaneGroup("G", 2);
    group->addPane(picture);
    CAnimationSectionInfo* section = source->addAnimationSection("In", 1);
    section->setFrames(0, 30);
    section->setOptionBits(1);
    section->setTargetBits(0);
    section->addGroup(group);
    source->setFlags(source->getFlags() | CLayout::kFlagSortPanesByDepth);
    source->setFileSettings(11, 12);

    // The system clones through its own entry point; the result belongs to the caller, hence the
    // entry in layouts.
    CLayout* copy = system->cloneLayout(source);
    ASSERT_NE(copy, nullptr);
    layouts.push_back(copy);
    ASSERT_EQ(copy->getPaneCount(), 2u);
    CPaneBase* copyRoot = copy->getPane(0);
    auto* copyPicture = asPicturePane(copy->findPane("Pic"));
    // asPicturePane is checked before use because a missing pane or one of another kind would
    // leave nothing to compare.
    ASSERT_NE(copyPicture, nullptr);
    EXPECT_NE(copyPicture, picture);
    EXPECT_EQ(copyPicture->getParent(), copyRoot) << "the tree is linked as in the template";
    EXPECT_EQ(copyPicture->getLayout(), copy);
    EXPECT_FLOAT_EQ(copyPicture->getPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(copyPicture->getPosition().y, -4.0f);
    EXPECT_FALSE(copyPicture->isVisible());
    EXPECT_EQ(copyPicture->getVertexColour(2), 0x80112233u);
    EXPECT_EQ(copyPicture->getSize()[1], 20);

    // Textures keep their names, order and parameters; the pending one stays pending.
    ASSERT_EQ(copy->getTextureCount(), 3u);
    EXPECT_EQ(copy->getPendingTextureCount(), 1u);
    CLayout::S_TEXTURE_INFO info;
    ASSERT_TRUE(copy->getTextureInfo(2, &info));
    EXPECT_STREQ(info.name, "Back");
    // The copy has its own texture element, but that element leads to the same handle as the
    // template's.
    EXPECT_EQ(info.element->handle(), &iconHandle);
    // The stage binds the copy's own elements, not the template's.
    CTextureStageProperty* stage = copyPicture->getTextureStageProperty(1, 0);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getTextureHandle(), copy->findTexture("Back"));
    ASSERT_EQ(stage->getElementCount(), 1u);
    EXPECT_EQ(stage->getElement(0), copy->findTexture("Face"));
    float u = 0, v = 0;
    ASSERT_TRUE(copyPicture->getTexCoord(1, 3, 0, &u, &v));
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);

    CPaneGroup* copyGroup = copy->findPaneGroup("G");
    ASSERT_NE(copyGroup, nullptr);
    ASSERT_EQ(copyGroup->getPaneCount(), 1u);
    EXPECT_EQ(copyGroup->getPane(0), copyPicture);
    CAnimationSectionInfo* copySection = copy->findAnimationSection("In");
    ASSERT_NE(copySection, nullptr);
    ASSERT_EQ(copySection->getGroups().getCount(), 1u);
    // The section must refer to the group of the copy, just as the group refers to the copy's
    // pane.
    EXPECT_EQ(copySection->getGroups()[0], copyGroup);
    EXPECT_EQ(copySection->getEndFrame(), 30);
    EXPECT_NE(copy->getFlags() & CLayout::kFlagSortPanesByDepth, 0u);
    EXPECT_EQ(copy->getFileSettings()[1], 12u);

    // The copy moves on its own.
    copyPicture->setPosition(S_FLOAT_VECTOR4{50.0f, 0.0f, 0.0f, 1.0f});
    // The template still has its old x after the copy was moved, so the two share no position.
    EXPECT_FLOAT_EQ(picture->getPosition().x, 3.0f);
}

TEST_F(LayoutControlsFixture, ALayoutWithoutPanesClonesToItsTexturesAndAnEmptyPaneList) {
    // A null source gives null, whereas a layout with nothing in it gives a real, empty copy.
    EXPECT_EQ(system->cloneLayout(nullptr), nullptr);
    CLayout* source = scltest::makeTestLayout(&heap, false, 4);
    layouts.push_back(source);
    source->registerTextureHandle("Only", &iconHandle, false);
    CLayout* copy = system->cloneLayout(source);
    ASSERT_NE(copy, nullptr);
    layouts.push_back(copy);
    EXPECT_EQ(copy->getPaneCount(), 0u);
    ASSERT_EQ(copy->getTextureCount(), 1u);
    EXPECT_EQ(copy->findTexture("Only")->handle(), &iconHandle);

    // A layout never set up has nothing to copy either.
    CLayout* unset = CLayout::create(&heap, nullptr, nullptr, 0, false);
    // Neither of these two is added to layouts, so both are released by hand at the end of the
    // test.
    CLayout* unsetCopy = system->cloneLayout(unset);
    ASSERT_NE(unsetCopy, nullptr);
    EXPECT_EQ(unsetCopy->getPaneCount(), 0u);
    unsetCopy->release();
    unset->release();
}

TEST_F(LayoutControlsFixture, ListViewBindingChecksTheLayouts) {
    struct Case {
        const char* what;
        uint8_t frameKind;
        uint8_t frameOrigin;
        uint8_t itemOrigin;
        int16_t itemHeight;
        bool bound;
    };
    // The first row is the valid case, and each other row changes a single property of it, so a
    // refusal can be put down to that property.
    const Case cases[] = {
        {"a null frame over a 64-high item", CPaneBase::KIND_NULL, 0, 0, 64, true},
        {"a picture pane as the frame", CPaneBase::KIND_PICTURE, 0, 0, 64, false},
        {"a centred frame root", CPaneBase::KIND_NULL, 0x11, 0, 64, false},
        {"a centred item root", CPaneBase::KIND_NULL, 0, 0x11, 64, false},
        {"an item 0 high", CPaneBase::KIND_NULL, 0, 0, 0, false},
        {"an item of negative height", CPaneBase::KIND_NULL, 0, 0, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A view binds only once, so every case needs a new one.
        ListViewPtr view(system->createListView());
        ASSERT_NE(view, nullptr);
        CLayout* frame = rootLayout(c.frameKind, 200, 300, c.frameOrigin);
        CLayout* item = rootLayout(CPaneBase::KIND_NULL, 200, c.itemHeight, c.itemOrigin);
        EXPECT_EQ(view->bind(frame, item), c.bound);
        EXPECT_EQ(view->isBound(), c.bound);
        // 300 / 64 is 4.69, rounded up to 5. The extra slot is needed between items: scrolled by
        // 40, the frame shows 40 to 340, which touches items 0 to 5, six in all.
        EXPECT_EQ(view->getSlotCount(), c.bound ? 6u : 0u) << "300 over 64 takes 5 slots and one more";
        // A bound view gives slot 0 the index 0 even before an item count is set; -1 is the answer
        // of an unbound one.
        EXPECT_EQ(view->getItemIndexOfSlot(0), c.bound ? 0 : -1);
    }
    ListViewPtr view(system->createListView());
    CLayout* empty = scltest::makeTestLayout(&heap, false, 2);
    layouts.push_back(empty);
    // A refused bind leaves the view unbound and usable, as the successful bind of the same view
    // shows next.
    EXPECT_FALSE(view->bind(empty, itemLayout())) << "a frame without panes";
    CLayout* frame = rootLayout(CPaneBase::KIND_NULL, 200, 300);
    ASSERT_TRUE(view->bind(frame, itemLayout()));
    // Both layouts are valid here, so the refusal comes only from the view being bound already.
    EXPECT_FALSE(view->bind(frame, itemLayout())) << "bound once";
}

TEST_F(LayoutControlsFixture, ListViewShowsOnlyTheItemsThereAreAndClampsItsPosition) {
    ListViewPtr view(system->createListView());
    CLayout* item = itemLayout();
    ASSERT_TRUE(view->bind(rootLayout(CPaneBase::KIND_NULL, 200, 300), item));
    // Each slot is its own copy of the item, with its own picture bound to its own texture.
    for (uint32_t slot = 0; slot < 6; ++slot) {
        CLayout* layout = view->getSlotLayout(slot);
        ASSERT_NE(layout, nullptr);
        EXPECT_NE(layout, item);
        // The lookup goes through the slot's own layout, so a slot still showing the item
        // template's texture element fails.
        EXPECT_EQ(asPicturePane(layout->findPane("Picture"))->getTextureStageProperty(0, 0)->getTextureHandle(),
                  layout->findTexture("Icon"));
        // Slot n starts at -64 * n, so slot 5 lies at -320.
        EXPECT_FLOAT_EQ(rootY(layout), -64.0f * float(slot));
    }
    EXPECT_EQ(view->getSlotLayout(6), nullptr);

    view->setItemCount(3);
    // Three items take 192 of the 300 available. The range is unsigned and has to stop at 0, where
    // a plain subtraction would wrap.
    EXPECT_EQ(view->getMaxScroll(), 0u);
    for (uint32_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(view->getSlotLayout(slot)->getPane(0)->isVisible(), slot < 3) << slot;
    view->setScrollPosition(40.0f);
    EXPECT_FLOAT_EQ(view->getScrollPosition(), 0.0f) << "no range: the position stays at 0";

    view->setItemCount(10);
    // Ten items are 640 high, less the 300 of the frame leaves 340.
    EXPECT_EQ(view->getMaxScroll(), 10u * 64u - 300u);
    for (uint32_t slot = 0; slot < 6; ++slot)
        EXPECT_TRUE(view->getSlotLayout(slot)->getPane(0)->isVisible());
    view->setScrollPosition(1000.0f);
    EXPECT_FLOAT_EQ(view->getScrollPosition(), 340.0f);
    // 340 / 64 is 5.31, and the fraction is dropped: the top item is the one partly scrolled out.
    EXPECT_EQ(view->getTopIndex(), 5u) << "340 / 64";
    EXPECT_EQ(view->getItemIndexOfSlot(0), 5);
    view->setScrollPosition(-20.0f);
    EXPECT_FLOAT_EQ(view->getScrollPosition(), 0.0f);
    view->setTopIndex(2);
    // Setting the top index goes to the start of that item, 2 * 64 = 128.
    EXPECT_FLOAT_EQ(view->getScrollPosition(), 128.0f);
    // 10 equals the item count, so it is the first invalid index. It is ignored, unlike a scroll
    // position out of range, which is clamped.
    view->setTopIndex(10);
    EXPECT_FLOAT_EQ(view->getScrollPosition(), 128.0f) << "an index past the items changes nothing";
}

TEST_F(LayoutControlsFixture, ScrollingRotatesSlotsAndReportsEachChangedSlotOnce) {
    ListViewPtr view(system->createListView());
    ASSERT_TRUE(view->bind(rootLayout(CPaneBase::KIND_NULL, 200, 300), itemLayout()));
    view->setItemCount(100);
    // Binding and setting the count may leave slots to refresh; update clears them, so that the
    // lists below contain only what scrolling caused.
    view->update();
    EXPECT_EQ(view->popRefreshSlot(), -1) << "update empties the refresh list";

    std::vector<CLayout*> before;
    // The slot layouts are remembered by address to show later that scrolling moves existing
    // layouts around and does not make new ones.
    for (uint32_t slot = 0; slot < 6; ++slot)
        before.push_back(view->getSlotLayout(slot));
    // Pops until -1 marks the end. The result is sorted because the test is about which slots are
    // reported, not in what order.
    const auto drain = [&] {
        std::vector<int32_t> slots;
        for (int32_t slot = view->popRefreshSlot(); slot != -1; slot = view->popRefreshSlot())
            slots.push_back(slot);
        std::sort(slots.begin(), slots.end());
        return slots;
    };

    view->setScrollPosition(64.0f);
    EXPECT_EQ(drain(), std::vector<int32_t>{5}) << "one item down: the old top slot comes last";
    EXPECT_EQ(view->getSlotLayout(5), before[0]);
    EXPECT_EQ(view->getSlotLayout(0), before[1]);
    // The top item is now 1, so the last slot shows item 1 + 5 = 6.
    EXPECT_EQ(view->getItemIndexOfSlot(5), 6);
    // The rotation exchanges the layouts among the slots and puts them at the same places as
    // before, since 64 is a whole number of items.
    for (uint32_t slot = 0; slot < 6; ++slot)
        EXPECT_FLOAT_EQ(rootY(view->getSlotLayout(slot)), -64.0f * float(slot));

    view->setScrollPosition(64.0f + 20.0f);
    EXPECT_EQ(drain(), std::vector<int32_t>{}) << "within an item nothing rotates";
    EXPECT_FLOAT_EQ(rootY(view->getSlotLayout(0)), 20.0f) << "the slots move up by the part of an item";
    // 84 is one item and 20 more. Slot 2 starts at -128 and is raised by 20 to -108.
    EXPECT_FLOAT_EQ(rootY(view->getSlotLayout(2)), 20.0f - 128.0f);

    // The top goes from item 1 to item 20, 19 steps with only 6 slots. Reporting per step would
    // name slots repeatedly, but each needs just one refresh.
    view->setScrollPosition(64.0f * 20);
    EXPECT_EQ(drain(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5})) << "more items than slots: each slot once";

    view->setScrollPosition(64.0f * 18);
    // The slots showed items 20 to 25 and now show 18 to 23. Items 20 to 23 keep their layouts,
    // and the two from the bottom come to the top for items 18 and 19.
    EXPECT_EQ(drain(), (std::vector<int32_t>{0, 1})) << "up two items: the two top slots";
    view->update();
    EXPECT_EQ(view->popRefreshSlot(), -1);
}

TEST_F(LayoutControlsFixture, ControlsRecordTheirMaskFirstAndTagTheirPanesWithItsIndex) {
    CLayoutDisplayList* list =
        system->createDisplayList(1, 64 * 1024, 32 * 1024, 64, 16 * 1024, 8, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ListViewPtr listView(system->createListView());
    ScrollViewPtr scrollView(system->createScrollView());
    // A frame 100 high over items 64 high takes 2 slots and one more, which gives the three slot
    // pictures counted below.
    ASSERT_TRUE(listView->bind(rootLayout(CPaneBase::KIND_NULL, 200, 100), itemLayout()));
    CLayout* content = rootLayout(CPaneBase::KIND_NULL, 200, 500);
    CPaneBase* picture = content->createPane("Pic", CPaneBase::KIND_PICTURE, 20, 20, 0);
    CPaneBase::attachTo(content->getPane(0), picture, false);
    ASSERT_TRUE(scrollView->bind(rootLayout(CPaneBase::KIND_NULL, 200, 100), content));
    listView->setItemCount(2);
    // Both views are updated before recording starts, so draw works with settled positions.
    listView->update();
    scrollView->update();

    CLayoutDisplayListMaster* master = list->acquireForRecording();
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->beginRecording());
    // The order of these two calls decides the mask indices: the list view gets 0 and the scroll
    // view 1.
    EXPECT_TRUE(listView->draw(master));
    EXPECT_TRUE(scrollView->draw(master));
    master->endRecording();
    EXPECT_EQ(master->getViewMaskCount(), 2);
    EXPECT_EQ(master->getPacketCount(), 6u) << "two masks, three slot pictures, the content picture";
    for (uint32_t i = 0; i < 2; ++i) {
        // Packets 0 and 1 are both masks although the second was recorded after the list view's
        // pictures, so packet order is not simply the order of recording.
        const auto* mask = static_cast<const ISpriteDrawInfo*>(master->getPacket(i).drawInfo);
        EXPECT_EQ(mask->getKind(), kDrawKindViewMask);
        EXPECT_TRUE(mask->isMaskInverted()) << "the views' panes are tested for the inside of the mask";
    }
    for (uint32_t slot = 0; slot < listView->getSlotCount(); ++slot) {
        CPaneBase* slotPicture = listView->getSlotLayout(slot)->findPane("Picture");
        // The panes in every slot carry the index of the mask that their own view recorded.
        EXPECT_EQ(slotPicture->getMaskIndex(), 0);
        EXPECT_NE(slotPicture->getMaskWord() & 2u, 0u);
    }
    EXPECT_EQ(picture->getMaskIndex(), 1) << "the second mask recorded";
    EXPECT_NE(picture->getMaskWord() & 2u, 0u);
    // The recording is given back first, then the list is taken out of the system, and only then
    // is the test's reference released.
    list->releaseRecording(false);
    system->removeDisplayList(list);
    list->release();
}

TEST_F(LayoutControlsFixture, ControlMasksLieOverTheirFrameRoot) {
    CLayoutDisplayList* list =
        system->createDisplayList(1, 64 * 1024, 32 * 1024, 64, 16 * 1024, 8, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ListViewPtr listView(system->createListView());
    CLayout* frame = rootLayout(CPaneBase::KIND_NULL, 200, 100);
    // The frame is moved off the origin because a mask that ignored the frame's position would
    // otherwise match by chance.
    frame->getPane(0)->setPosition(S_FLOAT_VECTOR4{30.0f, -40.0f, 0.0f, 1.0f});
    // The world matrix compared at the end is worked out from the position by this call, so it
    // must follow setPosition.
    frame->getPane(0)->updateTree(nullptr);
    ASSERT_TRUE(listView->bind(frame, itemLayout()));
    listView->setItemCount(1);
    listView->update();
    CLayoutDisplayListMaster* master = list->acquireForRecording();
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->beginRecording());
    EXPECT_TRUE(listView->draw(master));
    master->endRecording();
    ASSERT_GE(master->getPacketCount(), 1u);
    const auto* mask = static_cast<const ISpriteDrawInfo*>(master->getPacket(0).drawInfo);
    ASSERT_EQ(mask->getKind(), kDrawKindViewMask);
    // Elements (3, 0) and (3, 1) carry the x and y translation, which the mask must share with the
    // frame root.
    EXPECT_FLOAT_EQ(mask->getWorldMatrix()->at(3, 0), frame->getPane(0)->getWorldMatrix()->at(3, 0));
    EXPECT_FLOAT_EQ(mask->getWorldMatrix()->at(3, 1), frame->getPane(0)->getWorldMatrix()->at(3, 1));
    list->releaseRecording(false);
    system->removeDisplayList(list);
    list->release();
}

TEST_F(LayoutControlsFixture, ScrollViewRangesAndDistancesFollowTheRoots) {
    ScrollViewPtr view(system->createScrollView());
    // An unbound view has no content pane to read, and its answer is 0.
    EXPECT_FLOAT_EQ(view->getScrollY(), 0.0f) << "unbound";
    CLayout* frame = rootLayout(CPaneBase::KIND_NULL, 200, 100);
    CLayout* content = rootLayout(CPaneBase::KIND_NULL, 150, 400);
    ASSERT_TRUE(view->bind(frame, content));
    // 150 - 200 would be negative, so the range is held at 0 and does not wrap.
    EXPECT_EQ(view->getMaxScrollX(), 0u) << "narrower content does not scroll";
    // The content is 400 high and the frame shows 100 of it, which leaves 300 to scroll.
    EXPECT_EQ(view->getMaxScrollY(), 300u);
    int16_t size[2] = {};
    view->getViewSize(size);
    EXPECT_EQ(size[0], 200);
    EXPECT_EQ(size[1], 100);
    EXPECT_EQ(view->getContentRootPane(), content->getPane(0));
    // The view derives its scroll offset from the position of the content's root, so moving that
    // pane is how one scrolls.
    content->getPane(0)->setPosition(S_FLOAT_VECTOR4{0.0f, 120.5f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(view->getScrollY(), 120.5f);
    // The getter clamps what it returns, so a pane outside the range still reads as a valid
    // offset, even before the next update.
    content->getPane(0)->setPosition(S_FLOAT_VECTOR4{0.0f, 900.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(view->getScrollY(), 300.0f) << "clamped to the range";
    content->getPane(0)->setPosition(S_FLOAT_VECTOR4{0.0f, -3.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(view->getScrollY(), 0.0f);
    // The pane was left at -3; update writes the clamped offset back into its position.
    view->update();
    EXPECT_FLOAT_EQ(content->getPane(0)->getPosition().y, 0.0f) << "update puts the content at the scroll offset";
}

// Works on plain numbers, so it needs neither the device nor the layout fixture.
TEST(LayoutControls, CornerAlphasFadeTowardsTheClipEdges) {
    struct Case {
        const char* what;
        // Top left, top right and bottom left. The fourth corner follows from them: in the last
        // case it is (70, 30) + (30, 120) - (30, 30) = (70, 120), beyond the bottom like its
        // neighbour.
        vxgl::scl::S_INT_POINT corners[3];
        // A width of 0 turns the fade off for that edge, so in the second case corners lying
        // exactly on the edge keep their full alpha.
        uint16_t fade[4];  // left, top, right, bottom
        // Top left, top right, bottom left, bottom right. Each edge contributes its distance
        // divided by the fade width, held between 0 and 1, and the factors multiply: 5 pixels into
        // two 10-pixel fades gives 200 * 0.5 * 0.5 = 50, and 5 pixels from the edge of a 20-pixel
        // fade gives 200 * 0.25 = 50.
        uint32_t alphas[4];
    };
    const vxgl::scl::S_INT_RECT clip{0, 0, 100, 100};
    const Case cases[] = {
        {"well inside", {{30, 30}, {70, 30}, {30, 70}}, {10, 10, 10, 10}, {200, 200, 200, 200}},
        {"no fade widths", {{0, 0}, {100, 0}, {0, 100}}, {0, 0, 0, 0}, {200, 200, 200, 200}},
        {"left corners half into the left fade", {{5, 30}, {70, 30}, {5, 70}}, {10, 0, 0, 0}, {100, 200, 100, 200}},
        {"left corners on the edge", {{0, 30}, {70, 30}, {0, 70}}, {10, 0, 0, 0}, {0, 200, 0, 200}},
        {"right corners 5 pixels from the edge of a 20-pixel fade", {{30, 30}, {95, 30}, {30, 70}}, {0, 0, 20, 0},
         {200, 50, 200, 50}},
        {"top and left multiply", {{5, 5}, {70, 5}, {5, 70}}, {10, 10, 0, 0}, {50, 100, 100, 200}},
        {"bottom corners beyond the bottom", {{30, 30}, {70, 30}, {30, 120}}, {0, 0, 0, 10}, {200, 200, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set afresh for every case because fadeCornerAlphas changes the colours in place.
        uint32_t colours[4];
        for (uint32_t& colour : colours)
            colour = 0xC8332211u;  // alpha 200
        ctrl::fadeCornerAlphas(colours, c.corners, clip, c.fade[0], c.fade[1], c.fade[2], c.fade[3]);
        for (int i = 0; i < 4; ++i) {
            // Alpha is the top byte, so the shift by 24 isolates it; the starting 0xC8 is the 200
            // that the table scales down.
            EXPECT_EQ(colours[i] >> 24, c.alphas[i]) << "corner " << i;
            EXPECT_EQ(colours[i] & 0x00FFFFFFu, 0x332211u) << "colour bytes kept";
        }
    }
}
