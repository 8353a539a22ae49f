// Scroll bars read from scene files (their style's template, the knob's length and place for
// stretch and fixed knobs, missing styles and parts, clones) and sprite nodes drawing their tint.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "HeapTestSupport.h"
#include "TestTextures.h"
#include "../UiSceneFixtures.h"
#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/widgets/UIScrollBar.h"
#include "ui/nodes/UISprite.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

using uitest::UiSceneTest;

// A bar of height 300 whose knob slides in a track 4 shorter (296); the knob's image keeps at
// least 8 + 8 units and is 24 high as a fixed knob.
class UIScrollBarTest : public UiSceneTest {
protected:
    // "stretch" and "fixed" share one template and differ in the knob flag alone. The default
    // style points to a template that lacks the knob. The knob image has margins of 8 at the top
    // and bottom of its 24 units.
    void SetUp() override {
        UiSceneTest::SetUp();
        writeText("Saves/ui/bar_styles.xml",
                  "<root><image name='knob' uvwh='0,0,8,24' edge_margin='0,8,0,8'/>"
                  "<scroll_bar name='stretch' template_xml='Saves/ui/sb.xml'/>"
                  "<scroll_bar name='fixed' template_xml='Saves/ui/sb.xml' is_stretch_knob='false'/>"
                  "<scroll_bar name='default_scroll_bar' template_xml='Saves/ui/sb_half.xml'/></root>");
        // The knob is drawn 296 high in a base of 300, which gives the track offset of -4. It also
        // stands at y 5, yet the layouts below put it at 0 for the top, so the drawn y is
        // replaced.
        writeText("Saves/ui/sb.xml", "<root><image name='_base' size='8,300'/>"
                                     "<image name='_slider' style='knob' pos='0,5,0' size='8,296'/></root>");
        writeText("Saves/ui/sb_half.xml", "<root><image name='_base' size='8,300'/><node name='deco'/></root>");
    }
    // A scene with the styles and the given elements below its root.
    UIDataBase& load(const std::string& body) {
        // The same scene file is written anew for each load, with the style file named first and
        // the body after it.
        writeText("Saves/ui/scene.xml", "<root><command load_style='Saves/ui/bar_styles.xml'/>" + body + "</root>");
        EXPECT_TRUE(scene.load("Saves/ui/scene.xml"));
        return scene;
    }
    // The bar is looked up on each call, so after another load the result comes from the current
    // scene.
    UIScrollBar* bar(const char* name = "bar") { return scene.getRoot()->findScrollBar(name); }

    UIDataBase scene;
};

TEST_F(UIScrollBarTest, AStretchKnobShowsTheShownShareAndFollowsThePage) {
    // The file names the selected line but no page head. The selection on the last line alone must
    // carry the page to the end when the bar loads.
    load("<scroll_bar name='bar' style='stretch' size_h='300' disp_lines='5' total_lines='20' select_lines='19'/>");
    UIScrollBar* b = bar();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->getSlider(), nullptr);
    EXPECT_EQ(b->getTrackOffset(), -4.0f);
    EXPECT_EQ(b->getSlider()->getPosition().getY(), 226.0f) << "laid out as it loads";
    // The flag marks the parts that came from the template, not the bar that contains them.
    EXPECT_FALSE(b->testFlags(UINode::kFlagInsideWidgetTemplate));
    EXPECT_TRUE(b->getSlider()->testFlags(UINode::kFlagInsideWidgetTemplate));

    // The first five values after the name are the input; the last three are the expected knob
    // length, knob position and base height.
    struct Case {
        const char* what;
        float height;
        int32_t shown, total, selected, head;
        float knob, y, base;
    };
    const Case cases[] = {
        {"top", 300.0f, 5, 20, 0, 0, 70.0f, 0.0f, 300.0f},
        {"selection below the page moves it down", 300.0f, 5, 20, 19, 0, 70.0f, 226.0f, 300.0f},
        {"selection above the page moves it up", 300.0f, 5, 20, 2, 10, 70.0f, 30.0f, 300.0f},
        {"page inside", 300.0f, 5, 20, 12, 10, 70.0f, 150.0f, 300.0f},
        {"all shown", 300.0f, 5, 3, 2, 0, 296.0f, 0.0f, 300.0f},
        {"no lines", 300.0f, 5, 0, 0, 0, 296.0f, 0.0f, 300.0f},
        {"at least the edge margins", 300.0f, 5, 200, 0, 0, 16.0f, 0.0f, 300.0f},
        {"a shorter bar", 200.0f, 5, 20, 19, 0, 45.0f, 151.0f, 200.0f},
        {"negative counts count as none", 300.0f, -3, -1, 0, 0, 296.0f, 0.0f, 300.0f},
        {"the largest counts", 300.0f, 5, INT32_MAX, INT32_MAX, 0, 16.0f, 280.0f, 300.0f},
        {"an absurd height", 1e30f, 5, 20, 0, 0, 262140.0f, 0.0f, 1e30f},
    };
    for (const Case& c : cases) {
        // Starting from the bar's own parameters keeps the style and whatever else the case does
        // not set.
        UIScrollParams params = b->getParams();
        params.height = c.height;
        params.shownLines = c.shown;
        params.totalLines = c.total;
        params.selectedLine = c.selected;
        params.pageHead = c.head;
        b->setParams(params);
        EXPECT_EQ(b->getSlider()->getHeight(), c.knob) << c.what;
        EXPECT_EQ(b->getSlider()->getPosition().getY(), c.y) << c.what;
        EXPECT_EQ(b->getBase()->getHeight(), c.base) << c.what;
    }
}

TEST_F(UIScrollBarTest, AFixedKnobKeepsItsImageHeightAndMovesWithTheSelection) {
    // The template draws the knob 296 high, but a fixed one takes the 24 of its image whatever the
    // line count is.
    load("<scroll_bar name='bar' style='fixed' size_h='300'/>");
    UIScrollBar* b = bar();
    ASSERT_NE(b->getSlider(), nullptr);
    struct Case {
        int32_t total, selected;
        float y;
    };
    // (296 - 24) x selected / (total - 1); a single line (nothing to divide by) stays at the top.
    const Case cases[] = {{5, 0, 0.0f}, {5, 4, 272.0f}, {5, 2, 136.0f}, {1, 0, 0.0f}, {0, 0, 0.0f}};
    for (const Case& c : cases) {
        UIScrollParams params = b->getParams();
        params.totalLines = c.total;
        params.selectedLine = c.selected;
        b->setParams(params);
        EXPECT_EQ(b->getSlider()->getHeight(), 24.0f) << c.total;
        EXPECT_EQ(b->getSlider()->getPosition().getY(), c.y) << c.total << " " << c.selected;
    }
}

TEST_F(UIScrollBarTest, MissingStylesAndPartsLeaveTheBarUnlaidAndItsTemplateHidden) {
    // An unknown style falls back to "default_scroll_bar", whose template has no knob.
    load("<scroll_bar name='bar' style='nope' size_h='120'/>");
    UIScrollBar* b = bar();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->getParams().style, nullptr);
    EXPECT_EQ(b->getParams().style->name, UIScrollBar::kDefaultStyle);
    EXPECT_EQ(b->getSlider(), nullptr);
    UINode* base = UINode::findNode(b, UIScrollBar::kBaseName);
    ASSERT_NE(base, nullptr) << "the template was read";
    // The file asks for a height of 120, yet the base keeps the 300 of its template, because the
    // layout needs both base and knob.
    EXPECT_EQ(base->asImage()->getHeight(), 300.0f) << "no layout without both parts";
    EXPECT_FALSE(base->isVisible());
    EXPECT_FALSE(UINode::findNode(b, "deco")->isVisible());
    UIScrollParams params = b->getParams();
    params.totalLines = 40;
    // New parameters do not bring about a layout either while the knob is missing.
    b->setParams(params);
    EXPECT_EQ(base->asImage()->getHeight(), 300.0f);

    // Without any scroll-bar style the bar reads no template and stays empty.
    writeText("Saves/ui/scene.xml", "<root><scroll_bar name='bar' size_h='120'/></root>");
    // This scene has no load_style command, and the styles of the previous load do not carry over:
    // the bar finds not even the default one.
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->getParams().style, nullptr);
    EXPECT_EQ(bar()->getFirstChild(), nullptr);
    EXPECT_EQ(bar()->getParams().height, 120.0f);
    // The bar has no parts here, so setting parameters has nothing to lay out and must pass
    // without touching a missing node.
    bar()->setParams(bar()->getParams());
}

TEST_F(UIScrollBarTest, ACloneLaysOutItsOwnParts) {
    load("<scroll_bar name='bar' style='stretch' size_h='300' disp_lines='5' total_lines='20'/>"
         "<node name='holder'/>");
    UINode* copy = scene.cloneTree(bar(), UINode::findNode(scene.getRoot(), "holder"));
    ASSERT_NE(copy, nullptr);
    UIScrollBar* clone = copy->asScrollBar();
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->getSlider(), nullptr);
    // The clone's knob must lie below the clone itself; a pointer still leading to the source's
    // knob would move the wrong bar.
    EXPECT_TRUE(clone->getSlider()->hasAncestor(clone));
    EXPECT_EQ(clone->getTrackOffset(), -4.0f);
    UIScrollParams params = clone->getParams();
    params.selectedLine = 19;
    clone->setParams(params);
    EXPECT_EQ(clone->getSlider()->getPosition().getY(), 226.0f);
    // The source was loaded without a selected line, so its knob stands at the top while the
    // clone's goes to 226.
    EXPECT_EQ(bar()->getSlider()->getPosition().getY(), 0.0f) << "the source's knob stays";
}

// Sprites over the 2D vertex pool, drawn into a recording device.
class UISpriteTest : public ::testing::Test {
protected:
    // The heaps and the device are checked before 2D drawing starts, and the scene is created
    // last, once drawing is ready.
    void SetUp() override {
        ASSERT_TRUE(heaps.ok());
        ASSERT_NE(device.get(), nullptr);
        ASSERT_TRUE(ambrix::init2DDrawing());
        scene = std::make_unique<UIDataBase>();
        scene->reset(true);
    }
    // The scene is released by hand before 2D drawing shuts down. Left to the fixture's
    // destructor, it would go after the shutdown, with its sprites outliving the vertex pool.
    void TearDown() override {
        scene.reset();
        ambrix::shutdown2DDrawing();
    }

    testsupport::SmallFrameworkHeaps heaps;
    testsupport::TestGraphicsDevice device;
    std::unique_ptr<UIDataBase> scene;
};

TEST_F(UISpriteTest, ASpriteTakesItsTintAndMatrixAndATransparentOneIsNotDrawn) {
    UINode* node = scene->createNodeOfKind(UI_NODE_KIND_SPRITE);
    ASSERT_NE(node, nullptr);
    UISprite* sprite = node->asSprite();
    ASSERT_NE(sprite, nullptr);
    // The sprite has to hang below the scene's root, so that prepareRender on the scene reaches
    // it.
    sprite->attachTo(scene->getRoot(), true);
    sprite->getPrimitive()->setRect(Vector3(0.0f, 0.0f, 0.0f), Vector2(10.0f, 10.0f));
    // The primitive's face mode tells whether it reached the device.
    sprite->getPrimitive()->setCullMode(UI_CULL_CCW);
    sprite->setPosition(Vector3(30.0f, 40.0f, 0.0f));
    UIRendererBase renderer(device.get());

    // Faded out by an animation: still walked, but fully transparent.
    sprite->setColor(ColorRGBA8(255, 128, 0, 255));
    // The two colours multiply by channel: 255 leaves red, green and blue as they are, and 0 takes
    // the alpha to 0.
    sprite->setAnimColor(ColorRGBA8(255, 255, 255, 0));
    scene->prepareRender();
    // The device starts from a mode different from the sprite's, so a later change can come from
    // nothing but the draw.
    device->setCullMode(UI_CULL_OFF);
    sprite->draw(renderer);
    // The tint and the matrix reach the primitive even though it is not drawn.
    EXPECT_EQ(sprite->getPrimitive()->getVertexColor(0), ColorRGBA8(255, 128, 0, 0).toWord());
    EXPECT_EQ(sprite->getPrimitive()->getMatrix().translation().getX(), 30.0f);
    EXPECT_EQ(device->getRecordCache().cullMode, uint32_t(UI_CULL_OFF)) << "alpha 0 draws nothing";

    sprite->setColor(ColorRGBA8(255, 128, 0, 200));
    sprite->setAnimColor(ColorRGBA8(255, 255, 255, 255));
    // Colours set on the sprite reach the draw through this pass, so it runs again after the
    // change.
    scene->prepareRender();
    sprite->draw(renderer);
    // The alpha is 200 x 255 / 255 = 200. Reading vertex 3 instead of 0 shows that the tint
    // reaches another corner too.
    EXPECT_EQ(sprite->getPrimitive()->getVertexColor(3), ColorRGBA8(255, 128, 0, 200).toWord());
    EXPECT_EQ(device->getRecordCache().cullMode, uint32_t(UI_CULL_CCW));
}

} // namespace
