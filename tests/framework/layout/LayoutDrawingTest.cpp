// The framework's layout drawing: the layout library's system with its five display lists and
// renderer, a layout file's frame recorded and drawn into command words, and the release of
// layouts after the lists forget their recordings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LayoutFromDescription.h"
#include "../../vxgl/dx11/Dx11TestSupport.h"
#include "../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/dx11/DisplayList.h"
#include "framework/FrameworkProbe.h"

using ambrix::AXLayout;
using ambrix::AXLayoutSystem;

namespace {

// Shared fixture for the drawing tests. The base fixture provides m_device and m_allocator; this
// class adds a layout shader made from them and a cached layout named 00_draw_test. The layout
// system is a singleton that each test fetches itself, so TearDown has to destroy it or the next
// test would start with the lists and counters of this one.
class LayoutDrawingTest : public scldraw::LayoutDeviceFixture {
protected:
    // The base SetUp has to run first, because the lines after it already use the device and the
    // allocator. A failed assertion leaves SetUp before the layout description is cached.
    void SetUp() override {
        LayoutDeviceFixture::SetUp();
        shader = vxgl::scl::CLayoutShader::create(&m_allocator);
        ASSERT_TRUE(shader->initialize(m_device, nullptr, nullptr));
        layoutfile::LayoutDescription definition;
        // Each entry is a name, a pane kind and a hidden flag. Kind 0 is a null pane that draws
        // nothing and kind 1 is a picture, so this layout yields two packets per frame: Tex_a and
        // Tex_b, but not Root_d or the hidden Tex_hidden. The packet counts in the tests below
        // depend on this mix.
        definition.panes = {{"Root_d", 0, false}, {"Tex_a", 1, false}, {"Tex_b", 1, false}, {"Tex_hidden", 1, true}};
        layoutfile::cacheLayoutDescription("00_draw_test", definition);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of use. The system was handed the shader and the
        // device by setupDrawing, so it goes first, then the reference from create is given up,
        // and the base fixture ends last.
        AXLayoutSystem::destroyInstance();
        shader->release();
        LayoutDeviceFixture::TearDown();
    }
    vxgl::scl::CLayoutShader* shader = nullptr;
};

} // namespace

TEST_F(LayoutDrawingTest, SetupMakesFiveListsAndAPerspectiveRenderer) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    // setupDrawing comes before initialize so that the drawing uses the fixture's shader.
    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    system->initialize(nullptr, "", nullptr, nullptr);
    vxgl::scl::CLayoutSystem* library = system->getLayoutLibrarySystem();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->getLayoutMode(), 1);
    EXPECT_EQ(vxgl::scl::getLayoutVertexStride(), 44u);
    EXPECT_EQ(library->getDisplayListCount(), 5u);
    // Expected number of masters and scratch capacity for one display list. The capacities are
    // compared with what the first master of the list reports.
    struct Expect {
        int32_t list;
        uint32_t masters;
        uint64_t scratch;
    };
    // The lists differ in size: list 0 has 1048576 (1024 times 1024), list 3 has 65536, list 1 has
    // 16384 and list 4 has 4096. List 4 also has two masters where the others in this table have
    // four. List 2 is not in the table; it counts towards the five lists checked above.
    for (const Expect& e : {Expect{0, 4, 1048576}, Expect{1, 4, 16384}, Expect{3, 4, 65536}, Expect{4, 2, 4096}}) {
        vxgl::scl::CLayoutDisplayList* list = system->getDisplayList(e.list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getMasterCount(), e.masters) << e.list;
        EXPECT_EQ(list->getMaster(0)->getScratchCapacity(), e.scratch) << e.list;
    }
    ASSERT_NE(system->getRenderer(), nullptr);
    EXPECT_EQ(library->getRendererListCount(), 1u);
}

TEST_F(LayoutDrawingTest, ALayoutFilesFrameReadsBackAsCommandWords) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    system->initialize(nullptr, "", nullptr, nullptr);
    AXLayout handle;
    handle.load("00_draw_test");
    ASSERT_TRUE(handle.isReady());
    handle.update(1.0f / 60.0f);
    // draw queues the handle on its draw list and records no commands yet. The recording and the
    // drawing happen in render, which is why the cursor is read after this call.
    ASSERT_TRUE(handle.draw());
    const uint32_t* from = m_device->getCursor();
    system->render(0);
    // The commands are decoded from the stretch between the two cursor positions, so anything the
    // device held before render does not disturb the counts.
    const std::vector<scldraw::RecordedCommand> commands = scldraw::readRecordedCommands(from, m_device->getCursor());
    EXPECT_EQ(system->getFramesRendered(), 1u);
    EXPECT_EQ(system->getPacketsDrawn(), 2u) << "two visible pictures; the hidden one and the null pane draw nothing";
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 1u) << "one instanced batch";
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_BLEND_ENABLE), 2u)
        << "on and off for list 0 only: lists 1 and 2 had no handle and draw nothing";
    EXPECT_EQ(handle.getDrawCount(), 1u);

    // A frame in which no handle asks to be drawn records and draws nothing on any list, and does
    // not draw the previous frame's recording again.
    const uint32_t* idle = m_device->getCursor();
    // The three calls cover the three render passes: render for lists 0 to 2, renderLoading for
    // list 4 and render3D for list 3. The unchanged draw count below shows that the queue was
    // emptied by the first render.
    system->render(0);
    system->renderLoading();
    system->render3D();
    EXPECT_TRUE(scldraw::readRecordedCommands(idle, m_device->getCursor()).empty());
    EXPECT_EQ(handle.getDrawCount(), 1u);

    // A released layout goes only after the lists forget what they recorded from it.
    handle.release();
    EXPECT_EQ(system->getPendingReleaseCount(), 1u);
    system->update(0.0f);
    EXPECT_EQ(system->getPendingReleaseCount(), 0u);
    EXPECT_EQ(system->getDisplayList(0)->getNewestMaster()->getPacketCount(), 0u);
}

// The texts of the debug events a stretch of commands opens, in order.
std::vector<std::string> eventTexts(const std::vector<scldraw::RecordedCommand>& commands) {
    // The text starts after the first two words of the command and is read as a zero-terminated
    // string. The size test skips commands too short to hold any text.
    std::vector<std::string> texts;
    for (const scldraw::RecordedCommand& command : commands)
        if (command.number == vxgl::DLCMD_BEGIN_EVENT && command.words.size() > 2)
            texts.emplace_back(reinterpret_cast<const char*>(command.words.data() + 2));
    return texts;
}

TEST_F(LayoutDrawingTest, EachRenderPassIsAProfileScopeAroundItsListsEvents) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    system->initialize(nullptr, "", nullptr, nullptr);
    ASSERT_TRUE(m_device->setEventMarkersEnabled(true));
    AXLayout handle;
    handle.load("00_draw_test");
    ASSERT_TRUE(handle.isReady());
    char render[64];
    // The first scope's name contains the address of the system, so it has to be formatted at run
    // time. The fixed part is 34 characters and a 64-bit pointer printed as 0x with 16 digits adds
    // 18, so with the terminator 53 of the 64 bytes are enough.
    std::snprintf(render, sizeof render, "AXLayoutSystem::Impl::Render this=%p", static_cast<const void*>(system));
    // Outer scope first, then the event of the one list drawn inside it. The rows are indexed by
    // pass, in step with the array of list numbers below.
    const std::vector<std::string> expected[] = {
        {render, "Layout list 0"},
        {"AXLayoutSystem::Impl::Render3D", "Layout list 3"},
        {"AXLayoutSystem::Impl::RenderLoading", "Layout list 4"},
    };
    const int32_t lists[] = {0, 3, 4};
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // The list has to be chosen before draw, because draw queues the handle on the list set at
        // that moment. The same handle serves all three passes this way.
        handle.setDrawList(lists[pass]);
        ASSERT_TRUE(handle.draw());
        const uint32_t* from = m_device->getCursor();
        if (pass == 0)
            system->render(0);
        else if (pass == 1)
            system->render3D();
        else
            system->renderLoading();
        const std::vector<scldraw::RecordedCommand> commands =
            scldraw::readRecordedCommands(from, m_device->getCursor());
        EXPECT_EQ(eventTexts(commands), expected[pass]);
        // Two ends match the two begins, one for the pass and one for the list, so no scope stays
        // open after the pass.
        EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_END_EVENT), 2u);
    }
    m_device->setEventMarkersEnabled(false);
}

TEST_F(LayoutDrawingTest, InitializeSetsUpTheDrawingAndList2DrawsOverList0) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    // initialize is given no device in its arguments, so the test first makes sure that the global
    // graphics device is the one of the fixture.
    ASSERT_EQ(vxgl::getGraphicsDevice(), m_device);
    EXPECT_EQ(system->getLayoutLibrarySystem(), nullptr);
    system->initialize(nullptr, "", nullptr, nullptr);
    ASSERT_NE(system->getLayoutLibrarySystem(), nullptr) << "made by initialize, before any render";
    // Covers the whole range of draw lists from 0 to kDrawListCount - 1, including list 2, which
    // the table of sizes in the first test leaves out.
    for (int32_t list = 0; list < AXLayoutSystem::kDrawListCount; ++list)
        EXPECT_NE(system->getDisplayList(list), nullptr) << list;
    EXPECT_NE(system->getRenderer(), nullptr);

    // Two handles in one frame, the later-drawn one added first: list order decides. (The drawing
    // again, with the test's shader: no shader table holds a "Layout" entry here.)
    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    ASSERT_TRUE(m_device->setEventMarkersEnabled(true));
    AXLayout top;
    AXLayout bottom;
    top.load("00_draw_test");
    bottom.load("00_draw_test");
    top.update(1.0f / 60.0f);
    bottom.update(1.0f / 60.0f);
    // bottom keeps the default list 0 while top moves to list 2. top is queued first, so if the
    // order of the draw calls decided, the events would come out the other way round.
    top.setDrawList(2);
    ASSERT_TRUE(top.draw());
    ASSERT_TRUE(bottom.draw());
    const uint32_t* from = m_device->getCursor();
    system->render(0);
    const std::vector<scldraw::RecordedCommand> commands = scldraw::readRecordedCommands(from, m_device->getCursor());
    const std::vector<std::string> events = eventTexts(commands);
    // The first event is the scope of the render pass itself, so the lists are at indices 1 and 2.
    // The size is asserted because the next lines index into the vector.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], "Layout list 0");
    EXPECT_EQ(events[2], "Layout list 2");
    // Each list's draw lies inside its own event.
    std::vector<std::string> drawsUnder;
    // Holds the text of the latest event begun. Each indexed draw is filed under it, which gives
    // one entry per batch: first list 0, then list 2.
    std::string open;
    for (const scldraw::RecordedCommand& command : commands) {
        if (command.number == vxgl::DLCMD_BEGIN_EVENT)
            open = reinterpret_cast<const char*>(command.words.data() + 2);
        else if (command.number == vxgl::DLCMD_DRAW_INDEXED)
            drawsUnder.push_back(open);
    }
    EXPECT_EQ(drawsUnder, (std::vector<std::string>{"Layout list 0", "Layout list 2"}));
    m_device->setEventMarkersEnabled(false);
}

TEST_F(LayoutDrawingTest, WithNoFreeWriteBufferTheHandlesAreNotRenderedAndTheNewestBufferIsDrawnAgain) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    system->initialize(nullptr, "", nullptr, nullptr);
    AXLayout handle;
    handle.load("00_draw_test");
    ASSERT_TRUE(handle.isReady());
    ASSERT_TRUE(handle.draw());
    system->render(0);
    ASSERT_EQ(handle.getDrawCount(), 1u);
    // The packet counter is a running total over all frames. Its value after one frame is kept so
    // that drawing the same recording again must exactly double it.
    const uint64_t drawn = system->getPacketsDrawn();

    // Someone else holds the list's write buffer: this frame records nothing.
    vxgl::scl::CLayoutDisplayList* list = system->getDisplayList(0);
    ASSERT_NE(list->acquireForRecording(), nullptr);
    ASSERT_TRUE(handle.draw());
    system->render(0);
    EXPECT_EQ(handle.getDrawCount(), 1u) << "the handle's frame was dropped";
    // The queue is emptied although nothing was recorded. The handle is therefore not carried over
    // to the next frame, and it has to call draw again to be shown.
    EXPECT_EQ(FrameworkProbe::drawListSize(*system, 0), 0u);
    EXPECT_EQ(system->getPacketsDrawn(), drawn * 2) << "the last recording is drawn again";
    // Nothing was recorded into the buffer held by the test, so it is given back with false. After
    // that the list can record again and the draw count moves on from 1 to 2.
    list->releaseRecording(false);
    ASSERT_TRUE(handle.draw());
    system->render(0);
    EXPECT_EQ(handle.getDrawCount(), 2u);
}

TEST_F(LayoutDrawingTest, AHandlesListViewIsUpdatedRecordedAfterItsLayoutAndReleasedWithIt) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    layoutfile::LayoutDescription frameDefinition;
    frameDefinition.panes = {{"Root_f", 0, false}};
    layoutfile::cacheLayoutDescription("00_list_frame", frameDefinition);
    layoutfile::LayoutDescription itemDefinition;
    itemDefinition.panes = {{"Root_i", 0, false}, {"Icon_i", 1, false}};
    layoutfile::cacheLayoutDescription("00_list_item", itemDefinition);
    AXLayout frame, item;
    frame.load("00_list_frame");
    item.load("00_list_item");
    ASSERT_TRUE(frame.isReady() && item.isReady());
    // The heights of the two root panes decide how many slots the view makes: 100 for the frame
    // and 64 for an item.
    for (AXLayout* handle : {&frame, &item}) {
        handle->getPane(0)->setOrigin(0);
        handle->getPane(0)->setSize(200, handle == &frame ? 100 : 64);
    }
    EXPECT_EQ(item.createListView(frame), nullptr) << "no layout library system before drawing is set up";

    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    system->initialize(nullptr, "", nullptr, nullptr);
    vxgl::scl::ctrl::CListView* view = item.createListView(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getSlotCount(), 3u) << "100 over 64: two slots and one more";
    view->setItemCount(3);
    // Scrolls down by exactly one item height. That leaves slots waiting to be refreshed, and
    // popRefreshSlot hands them out until it answers -1 for none.
    view->setScrollPosition(64.0f);
    EXPECT_NE(view->popRefreshSlot(), -1);
    item.update(1.0f / 60.0f);
    EXPECT_EQ(view->popRefreshSlot(), -1) << "the item handle's update updates the view it keeps";
    ASSERT_TRUE(item.draw());
    system->render(0);
    // The sum is 1 + 3 + 1. Each copy of the item layout adds one packet for Icon_i, since Root_i
    // is a null pane, and the mask adds the fifth.
    EXPECT_EQ(system->getPacketsDrawn(), 5u) << "the view's mask, the three slots' pictures, then the item's own";
    EXPECT_EQ(view->getSlotLayout(0)->findPane("Icon_i")->getMaskIndex(), 0);

    // The slots go with the item handle's layout, after the lists forget their recordings.
    item.release();
    EXPECT_EQ(item.getViewCount(), 0u);
    // Four layouts wait: the item's own and the three slot layouts of its view. The frame handle
    // is not released here and does not count.
    EXPECT_EQ(system->getPendingReleaseCount(), 4u);
    system->update(0.0f);
    EXPECT_EQ(system->getPendingReleaseCount(), 0u);
}

TEST_F(LayoutDrawingTest, RenderUpdatesEachViewBeforeRecordingItAndUpdateAndRenderNeedsAMaster) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    layoutfile::LayoutDescription frameDefinition;
    frameDefinition.panes = {{"Root_f", 0, false}};
    layoutfile::cacheLayoutDescription("00_view_frame", frameDefinition);
    layoutfile::LayoutDescription itemDefinition;
    itemDefinition.panes = {{"Root_i", 0, false}, {"Icon_i", 1, false}};
    layoutfile::cacheLayoutDescription("00_view_item", itemDefinition);
    AXLayout frame, item, content;
    frame.load("00_view_frame");
    item.load("00_view_item");
    content.load("00_view_item");
    for (AXLayout* handle : {&frame, &item, &content}) {
        handle->getPane(0)->setOrigin(0);
        handle->getPane(0)->setSize(200, handle == &frame ? 100 : 64);
    }
    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    system->initialize(nullptr, "", nullptr, nullptr);
    vxgl::scl::ctrl::CListView* view = item.createListView(frame);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(content.createScrollView(frame), nullptr);
    EXPECT_EQ(content.getViewCount(), 1u);

    // A view that cannot be bound is kept and answered all the same.
    AXLayout unloaded;
    vxgl::scl::ctrl::CListView* unbound = unloaded.createListView(frame);
    ASSERT_NE(unbound, nullptr);
    EXPECT_FALSE(unbound->isBound());
    EXPECT_EQ(unloaded.getViewCount(), 1u);

    view->setItemCount(3);
    view->setScrollPosition(64.0f);
    // item.update is deliberately absent between the scroll and the render, so a refresh slot
    // still waiting afterwards would mean that render had not updated the view.
    ASSERT_TRUE(item.draw());
    system->render(0);
    EXPECT_EQ(view->popRefreshSlot(), -1) << "rendering updated the view before recording it";
    EXPECT_EQ(item.getDrawCount(), 1u);

    EXPECT_FALSE(item.updateAndRender(0.0f, nullptr)) << "no master";
    // updateAndRender records straight into a master supplied by the caller, without draw or a
    // queue. The steps around it are ordered: acquire the master, begin recording, record, end
    // recording, then give the master back with true. List 1 is used because no handle in this
    // test is queued on it.
    vxgl::scl::CLayoutDisplayListMaster* master = system->getDisplayList(1)->acquireForRecording();
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->beginRecording());
    EXPECT_TRUE(item.updateAndRender(1.0f / 60.0f, master));
    // Recording directly counts as a draw too: 1 from render and 1 from updateAndRender.
    EXPECT_EQ(item.getDrawCount(), 2u);
    // With a valid master in the middle of a recording, the two refusals that follow can come from
    // the handle alone: one is disabled and the other has no layout.
    item.setEnabled(false);
    EXPECT_FALSE(item.updateAndRender(1.0f / 60.0f, master));
    AXLayout empty;
    EXPECT_FALSE(empty.updateAndRender(1.0f / 60.0f, master));
    master->endRecording();
    system->getDisplayList(1)->releaseRecording(true);
}
