// The framework's layout drawing: the layout library's system with its five display lists and
// renderer, a layout file's frame recorded and drawn into command words, and the release of
// layouts after the lists forget their recordings.
#include <gtest/gtest.h>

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

using ambrix::AXLayout;
using ambrix::AXLayoutSystem;

namespace {

class LayoutDrawingTest : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        LayoutDeviceFixture::SetUp();
        shader = vxgl::scl::CLayoutShader::create(&m_allocator);
        ASSERT_TRUE(shader->initialize(m_device, nullptr, nullptr));
        layoutfile::LayoutDescription definition;
        definition.panes = {{"Root_d", 0, false}, {"Tex_a", 1, false}, {"Tex_b", 1, false}, {"Tex_hidden", 1, true}};
        layoutfile::cacheLayoutDescription("00_draw_test", definition);
    }
    void TearDown() override {
        AXLayoutSystem::destroyInstance();
        shader->release();
        LayoutDeviceFixture::TearDown();
    }
    vxgl::scl::CLayoutShader* shader = nullptr;
};

} // namespace

TEST_F(LayoutDrawingTest, SetupMakesFiveListsAndAPerspectiveRenderer) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    vxgl::scl::CLayoutSystem* library = system->getLayoutLibrarySystem();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->getLayoutMode(), 1);
    EXPECT_EQ(vxgl::scl::getLayoutVertexStride(), 44u);
    EXPECT_EQ(library->getDisplayListCount(), 5u);
    struct Expect {
        int32_t list;
        uint32_t masters;
        uint64_t scratch;
    };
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
    AXLayout handle;
    handle.load("00_draw_test");
    ASSERT_TRUE(handle.isReady());
    handle.update(1.0f / 60.0f);
    ASSERT_TRUE(handle.draw());
    const uint32_t* from = m_device->getCursor();
    system->render(0);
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
    for (AXLayout* handle : {&frame, &item}) {
        handle->getPane(0)->setOrigin(0);
        handle->getPane(0)->setSize(200, handle == &frame ? 100 : 64);
    }
    EXPECT_EQ(item.createListView(frame), nullptr) << "no layout library system before drawing is set up";

    ASSERT_TRUE(system->setupDrawing(m_device, shader));
    vxgl::scl::ctrl::CListView* view = item.createListView(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getSlotCount(), 3u) << "100 over 64: two slots and one more";
    view->setItemCount(3);
    view->setScrollPosition(64.0f);
    EXPECT_NE(view->popRefreshSlot(), -1);
    item.update(1.0f / 60.0f);
    EXPECT_EQ(view->popRefreshSlot(), -1) << "the item handle's update updates the view it keeps";
    ASSERT_TRUE(item.draw());
    system->render(0);
    EXPECT_EQ(system->getPacketsDrawn(), 5u) << "the view's mask, the three slots' pictures, then the item's own";
    EXPECT_EQ(view->getSlotLayout(0)->findPane("Icon_i")->getMaskIndex(), 0);

    // The slots go with the item handle's layout, after the lists forget their recordings.
    item.release();
    EXPECT_EQ(item.getViewCount(), 0u);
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
    ASSERT_TRUE(item.draw());
    system->render(0);
    EXPECT_EQ(view->popRefreshSlot(), -1) << "rendering updated the view before recording it";
    EXPECT_EQ(item.getDrawCount(), 1u);

    EXPECT_FALSE(item.updateAndRender(0.0f, nullptr)) << "no master";
    vxgl::scl::CLayoutDisplayListMaster* master = system->getDisplayList(1)->acquireForRecording();
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->beginRecording());
    EXPECT_TRUE(item.updateAndRender(1.0f / 60.0f, master));
    EXPECT_EQ(item.getDrawCount(), 2u);
    item.setEnabled(false);
    EXPECT_FALSE(item.updateAndRender(1.0f / 60.0f, master));
    AXLayout empty;
    EXPECT_FALSE(empty.updateAndRender(1.0f / 60.0f, master));
    master->endRecording();
    system->getDisplayList(1)->releaseRecording(true);
}
