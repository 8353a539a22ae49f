// The balloon frame's geometry: line measuring and counting, the window fitted to a text, the
// anchor grid, the safe-area clamp and the placements; and a scene frame's minimum size.
#include <algorithm>
#include <gtest/gtest.h>

#include "../../vxgl/dx11/Dx11TestSupport.h"
#include "DemoTables.h"
#include "LayoutFromDescription.h"
#include "HeapTestSupport.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "event/BalloonFrame.h"
#include "platform/display/GpuDisplay.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextBoxPane.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace {

TEST(BalloonFrameGeometryTest, LinesAreSplitMeasuredAndCounted) {
    struct Case {
        const char* text;
        int32_t width;  // measureLineWidth (text, 0, 100)
        int32_t lines;  // countLines (text, 0, 100, 20)
    };
    const Case cases[] = {
        {"", 0, 1},
        {"abc<CR>abcdef", 6, 2},
        {"ab\ncd<CR>efgh", 6, 2},                       // "\n" wins over "<CR>"
        {"ab\ncd^00efghij", 6, 2},                       // "^00" wins over "\n"
        {"<CL01>red<CLNR> and <IM03>", 9, 1},            // colour tags hidden, an icon is one character
        {"あいう", 3, 1},                                // UTF-8 characters, not bytes
        {"aaaaaaaaaaaaaaaaaaaaa", 21, 2},                // 21 wide at wrap 20: one more line
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 40, 2}, // exactly twice the wrap: one more
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 41, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BalloonFrame::measureLineWidth(c.text, 0, 100), c.width) << c.text;
        EXPECT_EQ(BalloonFrame::countLines(c.text, 0, 100, 20), c.lines) << c.text;
    }
    EXPECT_EQ(BalloonFrame::measureLineWidth("ab", 10, 20), 10);
    EXPECT_EQ(BalloonFrame::countLines("a<CR>b<CR>c<CR>d", 1, 3, 20), 3);
}

TEST(BalloonFrameGeometryTest, WindowsGrowWithTheirTextUpToTheirCaps) {
    const std::string longLine(60, 'x');
    const std::string sixLines = "a<CR>b<CR>c<CR>d<CR>e<CR>f<CR>g";
    struct Case {
        std::string text;
        int32_t type, columns, rows;
    };
    const Case cases[] = {
        {"short", 2, 11, 1},    // at least 10 columns (+1)
        {longLine, 2, 21, 3},   // 20 columns and 3 rows at most for types 2 to 4
        {longLine, 4, 21, 3},
        {longLine, 5, 27, 3},   // 26 columns (+1) and 6 rows at most for type 5; 60 wraps twice at 27
        // A question just wider than the window: it wraps, so it takes a second row.
        {"Really go on without saving?", 5, 27, 2},
        {std::string(27, 'x'), 5, 27, 1},
        {sixLines, 5, 11, 6},
    };
    for (const Case& c : cases) {
        const BalloonWindowFit fit = BalloonFrame::fitWindowToText(c.text, c.type, 24, 4, 2);
        EXPECT_EQ(fit.columns, c.columns) << c.text;
        EXPECT_EQ(fit.rows, c.rows) << c.text;
    }
    // 11 columns, 1 row, font 24, line spacing 4, character spacing 2, scale 0.5.
    const BalloonWindowFit fit = BalloonFrame::fitWindowToText("short", 2, 24, 4, 2);
    EXPECT_EQ(fit.textWidth, 11 * 24 + 10 * 2 + 9);
    EXPECT_EQ(fit.textHeight, 24 + 2 * 4 + 17);
    EXPECT_EQ(fit.windowWidth, 11 * 24 + 10 * 2 + 124);
    EXPECT_EQ(fit.windowHeight, 24 + 2 * 4 + 77);
}

TEST(BalloonFrameGeometryTest, AnchorGridSplitsTheScreenAt144And256FromEachEdge) {
    struct Case {
        float x, y;
        int32_t window, scene;
    };
    const Case cases[] = {
        {0, 0, 5, 5},       {640, 0, 6, 6},     {1024, 0, 7, 7},   {255, 143, 5, 5}, {256, 144, 10, 2},
        {0, 360, 4, 4},     {640, 360, 10, 2},  {1024, 360, 8, 8}, {1023, 575, 10, 2},
        {0, 576, 3, 3},     {640, 576, 2, 2},   {1024, 576, 9, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BalloonFrame::computeAnchorCode(Vector3(c.x, c.y, 0), 1280, 720, true), c.window) << c.x << "," << c.y;
        EXPECT_EQ(BalloonFrame::computeAnchorCode(Vector3(c.x, c.y, 0), 1280, 720, false), c.scene) << c.x << "," << c.y;
    }
}

TEST(BalloonFrameGeometryTest, PlacementsShiftByTheAnchorAndStayInTheSafeArea) {
    const BalloonSafeArea canvas = BalloonFrame::kCanvasSafeArea;
    const Vector3 size(200, 100, 0);
    struct Case {
        int32_t placement, anchor;
        float x, y, expectX, expectY;
    };
    const Case cases[] = {
        {-1, 0, -50, 900, -50, 900},  // the point unchanged, even off screen
        {0, 0, 0, 0, 32, 18},         // clamped to the top left
        {0, 0, 1200, 700, 1048, 602}, // clamped so the frame ends at the right and bottom edges
        {1, 2, 640, 400, 540, 300},   // centred above the point
        {1, 8, 900, 400, 700, 350},   // left of the point, vertically centred
        {1, 5, 100, 100, 100, 100},   // below right of the point: no shift
        {2, 0, 0, 0, 540, 602},       // bottom centre
        {3, 0, 0, 0, 540, 310},       // screen centre
    };
    for (const Case& c : cases) {
        const Vector3 at = BalloonFrame::computePosition(c.placement, c.anchor, Vector3(c.x, c.y, 0), size, canvas);
        EXPECT_FLOAT_EQ(at.getX(), c.expectX) << c.placement << "/" << c.anchor;
        EXPECT_FLOAT_EQ(at.getY(), c.expectY) << c.placement << "/" << c.anchor;
    }
    const BalloonSafeArea screen = BalloonFrame::screenSafeArea(1920, 1080);
    EXPECT_FLOAT_EQ(screen.left, 48);
    EXPECT_FLOAT_EQ(screen.right, 1872);
    const Vector3 right = BalloonFrame::computePosition(0, 0, Vector3(1900, 500, 0), size, screen);
    EXPECT_FLOAT_EQ(right.getX(), 1872 - 200) << "a point near the right edge is pulled left";

    // A 60-line name plate on a 720-line screen takes 40 lines off the bottom, and off the top
    // while no name is shown.
    const BalloonSafeArea small = BalloonFrame::screenSafeArea(1280, 720);
    const BalloonSafeArea named = BalloonFrame::withNameBase(small, 60, 720, true);
    EXPECT_FLOAT_EQ(named.bottom, small.bottom - 40);
    EXPECT_FLOAT_EQ(named.top, small.top);
    const BalloonSafeArea unnamed = BalloonFrame::withNameBase(small, 60, 720, false);
    EXPECT_FLOAT_EQ(unnamed.top, small.top - 40);
    const Vector3 low = BalloonFrame::computePosition(0, 0, Vector3(100, 700, 0), size, named);
    EXPECT_FLOAT_EQ(low.getY(), small.bottom - 40 - size.getY());
}

TEST(BalloonFrameTest, ConversationFramesKeepTheirMinimumSizeAndCallOutsDoNot) {
    BalloonFrameSetup setup;
    setup.frameType = 0;
    setup.option2 = 1;
    BalloonFrame talk(nullptr);
    talk.setMessage(setup, Vector3(640, 360, 0), Vector3(100, 20, 0), "Hi", false, false);
    EXPECT_FLOAT_EQ(talk.getSize().getX(), 350);
    EXPECT_FLOAT_EQ(talk.getSize().getY(), 85);
    EXPECT_EQ(talk.getSceneFile(), BalloonFrame::kSceneNpcTalk);
    EXPECT_EQ(talk.getSetup().option1, 2) << "anchored by the point's cell";
    EXPECT_FLOAT_EQ(talk.getPosition().getX(), 640 - 175);
    EXPECT_FLOAT_EQ(talk.getPosition().getY(), 360 - 85);

    setup.frameType = 1;
    BalloonFrame callOut(nullptr);
    callOut.setMessage(setup, Vector3(640, 360, 0), Vector3(100, 20, 0), "Hey", false, false);
    EXPECT_FLOAT_EQ(callOut.getSize().getX(), 125);
    EXPECT_FLOAT_EQ(callOut.getSize().getY(), 20);
    EXPECT_FALSE(callOut.isWindowFrame());

    setup.frameType = 3;
    BalloonFrame system(nullptr);
    system.setMessage(setup, Vector3(325, 370, 0), Vector3(0, 0, 0), "A line.", false, false);
    EXPECT_TRUE(system.isWindowFrame());
    EXPECT_EQ(system.getWindowName(), BalloonFrame::kFieldWindow);
}

TEST(BalloonFrameTest, AFrameWithoutAnAnimationOfItsOwnOpensAndClosesAtOnce) {
    BalloonFrameSetup setup;
    setup.frameType = 0;
    BalloonFrame frame(nullptr);
    frame.setMessage(setup, Vector3(0, 0, 0), Vector3(0, 0, 0), "Hi", false, false);
    frame.open(0.25f);
    EXPECT_TRUE(frame.isEntered());
    EXPECT_FALSE(frame.isAnimating());
    frame.close(0.25f);
    EXPECT_FALSE(frame.isEntered());
    EXPECT_FALSE(frame.isAnimating());
}

// A field window built from a cached layout file: fitting the window to its text sizes the text and
// body panes and puts the page arrow at the text's lower right corner.
class BalloonWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        layoutfile::LayoutDescription window;
        window.panes = {{"Null_fld_window_00", 0, false},
                        {"fld_win_00", 3, false},
                        {"Txt_win_txt_00", 2, false, 600, 100},
                        {"fld_win_arrow_00", 1, false}};
        layoutfile::cacheLayoutDescription(BalloonFrame::kFieldWindow, window);
    }
    void TearDown() override { ambrix::AXLayoutSystem::destroyInstance(); }
    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(BalloonWindowTest, FittingSizesTheTextAndBodyPanesAndPlacesTheArrow) {
    BalloonFrameSetup setup;
    setup.frameType = 3;
    BalloonFrame frame(nullptr);
    frame.setMessage(setup, Vector3(325, 370, 0), Vector3(0, 0, 0), "A line of the system.", true, false);
    ambrix::AXLayout* layout = frame.getWindow();
    ASSERT_NE(layout, nullptr);
    vxgl::scl::CPaneBase* text = layout->findPane("Txt_win_txt_00");
    vxgl::scl::CPaneBase* body = layout->findPane("fld_win_00");
    vxgl::scl::CPaneBase* arrow = layout->findPane("fld_win_arrow_00");
    ASSERT_TRUE(text != nullptr && body != nullptr && arrow != nullptr);
    const BalloonWindowFit fit = BalloonFrame::fitWindowToText("A line of the system.", 3, frame.getFontHeight(),
                                                               frame.getLineSpacing(), frame.getCharSpacing());
    EXPECT_EQ(text->getSize()[0], fit.textWidth);
    EXPECT_EQ(text->getSize()[1], fit.textHeight);
    EXPECT_EQ(body->getSize()[0], fit.windowWidth);
    EXPECT_EQ(body->getSize()[1], fit.windowHeight);
    EXPECT_FLOAT_EQ(arrow->getPosition().x, text->getPosition().x + float(fit.textWidth));
    EXPECT_FLOAT_EQ(arrow->getPosition().y, text->getPosition().y - float(fit.textHeight));
}

// A window sized to its text stands at its placement: the root pane takes the point in layout
// units (x from the screen's middle, y up, on a 1920 x 1080 layout). A window that keeps its
// layout's size keeps its layout's place too.
TEST_F(BalloonWindowTest, AWindowSizedToItsTextMovesItsRootPaneToThePlacement) {
    BalloonFrameSetup setup;
    setup.frameType = 3;
    const float w = float(ambrix::getScreenWidth());
    const float h = float(ambrix::getScreenHeight());
    ASSERT_GT(w, 0.0f);
    for (const bool centred : {true, false}) {
        BalloonFrame frame(nullptr);
        frame.setMessage(setup, Vector3(325, 370, 0), Vector3(0, 0, 0), "A line of the system.", centred, false);
        ASSERT_NE(frame.getWindow(), nullptr);
        vxgl::scl::CPaneBase* root = frame.getWindow()->findPane("Null_fld_window_00");
        ASSERT_NE(root, nullptr);
        const float x = centred ? (325.0f - w / 2.0f) * 1920.0f / w : 0.0f;
        const float y = centred ? (h / 2.0f - 370.0f) * 1080.0f / h : 0.0f;
        EXPECT_NEAR(root->getPosition().x, x, 0.01f) << centred;
        EXPECT_NEAR(root->getPosition().y, y, 0.01f) << centred;
    }
}

// The demo set's field window, fitted to one, two and three lines: its message stands in the
// middle of the window's height (the system's nameless windows of the file screen and the
// questions showed their line on the window's bottom edge), and below the name's plate.
class DemoFieldWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        for (const auto& [name, description] : demodata::hudLayoutDescriptions())
            if (name == BalloonFrame::kFieldWindow) {
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
            }
    }
    void TearDown() override { ambrix::AXLayoutSystem::destroyInstance(); }
    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(DemoFieldWindowTest, AFittedWindowCarriesItsMessageInTheMiddleBelowTheNamePlate) {
    for (const char* text : {"Save", "[NEW] GAMEDATA", "Save to this file?", "First line\nsecond line",
                             "One\ntwo\nthree"}) {
        for (const int32_t type : {2, 3}) {
            BalloonFrameSetup setup;
            setup.frameType = type;
            BalloonFrame frame(nullptr);
            frame.setMessage(setup, Vector3(640, 200, 0), Vector3(0, 0, 0), text, true, false);
            ambrix::AXLayout* layout = frame.getWindow();
            ASSERT_NE(layout, nullptr);
            vxgl::scl::CPaneBase* message = layout->findPane("Txt_win_txt_00");
            vxgl::scl::CPaneBase* body = layout->findPane("fld_win_00");
            vxgl::scl::CPaneBase* plate = layout->findPane("fld_win_nmbase_00");
            ASSERT_TRUE(message != nullptr && body != nullptr && plate != nullptr);
            // y up from the window's top-left corner, where the body hangs from its own.
            const float top = body->getPosition().y - message->getPosition().y;
            const float below = float(body->getSize()[1]) - top - float(message->getSize()[1]);
            EXPECT_NEAR(top, below, 2.0f) << text << " in frame type " << type;
            EXPECT_GT(below, 0.0f) << text << " in frame type " << type;
            const float plateReach = float(plate->getSize()[1]) / 2.0f - plate->getPosition().y;
            EXPECT_GE(top, plateReach) << text << " in frame type " << type;
        }
    }
}

// A question's window over its Yes and No: its balloon takes no press to go on, so the window
// shows no page arrow (the save point's question before returning to the title showed one, which
// pointed at a press that did nothing). Hidden before the window is made, as a balloon whose press
// is off makes it, and through its updates; shown again once a press goes on, but not in the
// window kinds that have none.
TEST_F(DemoFieldWindowTest, APageArrowIsHiddenWhileAPressDoesNotGoOnAndComesBackWhenItDoes) {
    for (const int32_t type : {2, 3, 5}) {
        BalloonFrameSetup setup;
        setup.frameType = type;
        BalloonFrame frame(nullptr);
        frame.setPageArrowShown(false);
        frame.setMessage(setup, Vector3(640, 360, 0), Vector3(0, 0, 0), "Return to the title screen?", true, false);
        ASSERT_NE(frame.getWindow(), nullptr);
        const vxgl::scl::CPaneBase* arrow = frame.getWindow()->findPane("fld_win_arrow_00");
        ASSERT_NE(arrow, nullptr);
        frame.open(0.25f);
        for (int i = 0; i < 60; ++i)
            frame.update(1.0f / 60.0f);
        EXPECT_FALSE(arrow->isVisibleInTree()) << "frame type " << type;
        frame.setPageArrowShown(true);
        frame.update(1.0f / 60.0f);
        EXPECT_EQ(arrow->isVisibleInTree(), type != 5) << "frame type " << type;
        frame.setPageArrowShown(false);
        EXPECT_FALSE(arrow->isVisibleInTree()) << "frame type " << type;
    }
}

// The demo window's page arrow while a line waits and as the window closes: the loop pulses it
// between full and dim once the opening has ended, and the close takes it away at once, with no
// further update of the window (a talk's choice draws the closing window on, frozen, under its
// question). The arrow once stayed at full strength under every choice.
TEST_F(DemoFieldWindowTest, ThePageArrowPulsesWhileALineWaitsAndGoesAtOnceWhenTheWindowCloses) {
    BalloonFrameSetup setup;
    setup.frameType = 2;
    BalloonFrame frame(nullptr);
    frame.setMessage(setup, Vector3(640, 600, 0), Vector3(0, 0, 0), "Shall I show you the way?", true, false);
    ASSERT_NE(frame.getWindow(), nullptr);
    const vxgl::scl::CPaneBase* arrow = frame.getWindow()->findPane("fld_win_arrow_00");
    ASSERT_NE(arrow, nullptr);
    frame.open(0.25f);
    uint8_t lowest = 255, highest = 0;
    for (int i = 0; i < 120; ++i) {
        frame.update(1.0f / 60.0f);
        if (!frame.isAnimating() && arrow->isVisibleInTree()) {
            lowest = std::min(lowest, arrow->getEffectiveAlpha());
            highest = std::max(highest, arrow->getEffectiveAlpha());
        }
    }
    EXPECT_EQ(highest, 255) << "the arrow comes up full";
    EXPECT_LT(lowest, 128) << "and dims on its pulse";
    frame.close(0.25f);
    EXPECT_EQ(arrow->getEffectiveAlpha(), 0) << "gone with the close, before any update";
    for (int i = 0; i < 30; ++i)
        frame.update(1.0f / 60.0f);
    EXPECT_EQ(arrow->getEffectiveAlpha(), 0) << "and stays gone";
}

// The same window with the layout system drawing on a graphics device, so its text boxes have
// render targets.
class BalloonWindowDrawnTest : public BalloonWindowTest {
protected:
    void SetUp() override {
        BalloonWindowTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &gpuAllocator);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        shader = vxgl::scl::CLayoutShader::create(&gpuAllocator);
        ASSERT_TRUE(shader->initialize(device, nullptr, nullptr));
        ASSERT_TRUE(ambrix::AXLayoutSystem::getInstance()->setupDrawing(device, shader));
    }
    void TearDown() override {
        ambrix::AXLayoutSystem::destroyInstance();
        if (shader != nullptr)
            shader->release();
        if (device != nullptr)
            device->release();
        platform::gpu::resetDisplayControls();
    }
    dx11test::CountingAllocator gpuAllocator;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::scl::CLayoutShader* shader = nullptr;
};

// The window measures its text in the message pane's metrics (a font of 48 units at text scale 1),
// and the message pane's text targets follow its new size, so the text is drawn at the size it
// shows rather than drawn for the layout's box and squeezed into the fitted one.
TEST_F(BalloonWindowDrawnTest, AFittedMessageIsMeasuredInItsPanesMetricsAndDrawnAtItsNewSize) {
    BalloonFrameSetup setup;
    setup.frameType = 3;
    BalloonFrame frame(nullptr);
    frame.setMessage(setup, Vector3(325, 370, 0), Vector3(0, 0, 0), "Save your clear data?", true, false);
    EXPECT_EQ(frame.getFontHeight(), 48);
    ambrix::AXLayout* layout = frame.getWindow();
    ASSERT_NE(layout, nullptr);
    vxgl::scl::CTextBoxPane* text = vxgl::scl::CTextBoxPane::asTextBoxPane(layout->findPane("Txt_win_txt_00"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getTextTexture(), nullptr);
    EXPECT_NE(text->getSize()[0], 600);
    EXPECT_EQ(text->getTextTexture()->getWidth(), uint32_t(text->getSize()[0]));
    EXPECT_EQ(text->getTextTexture()->getHeight(), uint32_t(text->getSize()[1]));
}

} // namespace
