// Style files: the four kinds in separate maps, image rectangles brought from "resolution_hd"
// to 720-line units, the defaults of each kind, image lists answering image 0 past their end, the
// first style of a name kept, a file read once, and loading on one thread while another looks
// styles up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../UiSceneFixtures.h"
#include "ui/scene/UICommonStyleMgr.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"
#include "ui/scene/UIStyleTable.h"

namespace {

using uitest::UiSceneTest;

// Compares component by component in the order x, y, width, height, each with gtest's tolerance of
// a few units in the last place. The checks are non-fatal, so a wrong rectangle shows its four
// values in one run, each tagged with the attribute text of the case.
void expectStyleRect(const Vector4& rect, float x, float y, float w, float h, const std::string& what) {
    EXPECT_FLOAT_EQ(rect[0], x) << what;
    EXPECT_FLOAT_EQ(rect[1], y) << what;
    EXPECT_FLOAT_EQ(rect[2], w) << what;
    EXPECT_FLOAT_EQ(rect[3], h) << what;
}

// The expected numbers come from a factor of 720 / resolution_hd. With 1080 that is 2/3, so the
// 108 x 54 rectangle becomes 72 x 36 and the margin 12 becomes 8. Margins follow the same factor
// as the rectangle; if only one of them were scaled, the borders would no longer match the
// cut-out.
TEST_F(UiSceneTest, ImageRectanglesAreBroughtToTheNativeResolution) {
    struct Case {
        const char* rootAttributes;
        float w;
        float h;
        bool native;
    };
    // Only a resolution above 720 shrinks the rectangles. 480 keeps 108 x 54 and counts as native,
    // so a lower value must not enlarge them to 162 x 81.
    const Case cases[] = {
        {" resolution_hd='1080'", 72.0f, 36.0f, false},
        {"", 108.0f, 54.0f, true},
        {" resolution_hd='720'", 108.0f, 54.0f, true},
        {" resolution_hd='480'", 108.0f, 54.0f, true},
        // 0 or below would divide by nothing or turn the rectangles round: taken as absent.
        {" resolution_hd='0'", 108.0f, 54.0f, true},
        {" resolution_hd='-1080'", 108.0f, 54.0f, true},
    };
    // The same path is rewritten for each case, so each case also needs a fresh table: one that
    // has already read the path answers true without reading it again and would keep the first
    // case's numbers.
    for (const Case& c : cases) {
        writeText("Saves/ui/uis_res.xml", std::string("<root") + c.rootAttributes +
                                              "><image name='i' uvwh='0,0,108,54' edge_margin='12,6,0,0'/>"
                                              "<image name='whole'/></root>");
        UIStyleTable table;
        ASSERT_TRUE(table.load("Saves/ui/uis_res.xml")) << c.rootAttributes;
        const UIStyleImage* image = table.findImage("i");
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE(image, nullptr);
        expectStyleRect(image->getUvwh(0), 0.0f, 0.0f, c.w, c.h, c.rootAttributes);
        EXPECT_FLOAT_EQ(image->getEdgeMargin(0)[0], c.native ? 12.0f : 8.0f) << c.rootAttributes;
        EXPECT_EQ(image->isNativeResolution(0), c.native) << c.rootAttributes;
        // The whole-texture defaults (-1) are scaled too.
        EXPECT_FLOAT_EQ(table.findImage("whole")->getUvwh(0)[2], c.native ? -1.0f : -2.0f / 3.0f) << c.rootAttributes;
    }
}

// Three nodes cover three paths: "plain" gives nothing but a name and shows the defaults, "set"
// overrides them, and "odd" holds a primitive type the reader does not know.
TEST_F(UiSceneTest, ImageStylesReadTheirAttributesAndDefaults) {
    writeText("Saves/ui/uis_img.xml",
              "<root><image name='plain'/>"
              "<image name='set' texture='ui_common' texture_index='2' color='10,20.4,30.5,300'"
              " tex_min_linear='false' tex_mag_linear='FALSE' alpha_blend='add' prim_type='stretch'"
              " u_wrap='true' v_wrap='false'/>"
              "<image name='odd' prim_type='tiles'/></root>");
    UIStyleTable table;
    ASSERT_TRUE(table.load("Saves/ui/uis_img.xml"));
    const UIStyleImage* plain = table.findImage("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTextureName(0), "none");
    // Primitive types come out as numbers: 0 when the attribute is absent, 2 for "stretch", and -1
    // for an unknown word such as "tiles", so a misspelt type can be told from a missing one.
    EXPECT_EQ(plain->getPrimType(0), 0);
    EXPECT_EQ(plain->getAlphaBlend(0), UI_BLEND_AVE);
    EXPECT_EQ(plain->getColor(0), ColorRGBA8(255, 255, 255, 255));
    EXPECT_TRUE(plain->isMinLinear(0));
    EXPECT_TRUE(plain->isClampU(0)) << "no u_wrap: clamped";
    EXPECT_TRUE(plain->isClampV(0));
    EXPECT_EQ(plain->getLastIndex(), 0);
    EXPECT_EQ(plain->getKind(), UI_STYLE_IMAGE);

    const UIStyleImage* set = table.findImage("set");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getTextureName(0), "ui_common");
    EXPECT_EQ(set->getTextureIndex(0), 2);
    // Colour parts are rounded to the nearest whole number and capped at 255: 20.4 gives 20, 30.5
    // gives 31 and 300 gives 255.
    EXPECT_EQ(set->getColor(0), ColorRGBA8(10, 20, 31, 255));
    EXPECT_FALSE(set->isMinLinear(0));
    // The file has "FALSE" here and "false" for the minifying filter; both turn filtering off, so
    // the case of the word does not matter.
    EXPECT_FALSE(set->isMagLinear(0));
    EXPECT_EQ(set->getAlphaBlend(0), UI_BLEND_ADD);
    EXPECT_EQ(set->getPrimType(0), 2);
    EXPECT_FALSE(set->isClampU(0)) << "u_wrap true: wraps";
    EXPECT_TRUE(set->isClampV(0));
    EXPECT_EQ(table.findImage("odd")->getPrimType(0), -1);
}

// Children that are not images take no index. The note between the second and third image is
// passed over, so the last image is number 2 and not 3.
TEST_F(UiSceneTest, ImageListsAnswerImageZeroPastTheirEndAndEmptyOnesAreDropped) {
    writeText("Saves/ui/uis_list.xml",
              "<root resolution_hd='1080'><image_list name='digits'>"
              "<image uvwh='0,0,30,30'/><image uvwh='30,0,30,30'/><note/><image uvwh='60,0,30,30' texture='t2'/>"
              "</image_list><image_list name='empty'><note/></image_list></root>");
    UIStyleTable table;
    ASSERT_TRUE(table.load("Saves/ui/uis_list.xml"));
    const UIStyleImageList* digits = table.findImageList("digits");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getLastIndex(), 2);
    // The third image starts at 60 in 1080-line units, and 60 x 2/3 is 40.
    EXPECT_FLOAT_EQ(digits->getUvwh(2)[0], 40.0f) << "list images are scaled like single ones";
    EXPECT_EQ(digits->getTextureName(2), "t2");
    // Image 0 starts at x 0, while images 1 and 2 start at 20 and 40, so a result of 0 can only
    // come from image 0. The negative index takes the same way out as one past the end.
    for (int32_t past : {3, 5, -1})
        EXPECT_FLOAT_EQ(digits->getUvwh(past)[0], 0.0f) << past;
    EXPECT_EQ(digits->getKind(), UI_STYLE_IMAGE_LIST);
    // The conversion answers null for another kind of style, so a caller can test the result
    // instead of comparing kinds first.
    EXPECT_EQ(digits->asImage(), nullptr);
    // A list holding nothing but a note has no image 0 to fall back on, which is why it is not
    // entered at all.
    EXPECT_EQ(table.findImageList("empty"), nullptr);
}

TEST_F(UiSceneTest, MenuAndScrollBarStylesReadTheirFieldsWithDefaults) {
    writeText("Saves/ui/uis_menu.xml",
              "<root><menu name='six' template_disp_lines='6' selected_font_color='255,200,0,255'"
              " inactive_font_color='90,90,90,255' decided_bold_font_size='2.5'/>"
              "<menu name='four' template_disp_lines='6' disp_lines='4'/>"
              "<menu name='plain'/>"
              "<scroll_bar name='bar' template_xml='Saves/ui/bar.xml' is_stretch_knob='false'/>"
              "<scroll_bar name='bar_default'/></root>");
    UIStyleTable table;
    ASSERT_TRUE(table.load("Saves/ui/uis_menu.xml"));
    const UIStyleMenu* six = table.findMenu("six");
    ASSERT_NE(six, nullptr);
    // This row gives only template_disp_lines, and the number of shown lines follows it. "four"
    // gives both attributes, and there its own disp_lines of 4 wins over the template's 6.
    EXPECT_EQ(six->dispLines, 6) << "shown lines default to the template's";
    EXPECT_EQ(table.findMenu("four")->dispLines, 4);
    EXPECT_EQ(six->states[UIStyleMenu::kSelected].fontColor, ColorRGBA8(255, 200, 0, 255));
    EXPECT_EQ(six->states[UIStyleMenu::kSelected].boldColor, ColorRGBA8(255, 200, 0, 255))
        << "a state's bold colour starts as its font colour";
    // Bold sizes are kept per state: the attribute names the decided state and is read back from
    // that state's entry.
    EXPECT_FLOAT_EQ(six->states[UIStyleMenu::kDecided].boldSize, 2.5f);
    EXPECT_EQ(six->states[UIStyleMenu::kInactiveSelected].fontColor, ColorRGBA8(90, 90, 90, 255))
        << "the disabled row under the cursor takes the inactive look";

    const UIStyleMenu* plain = table.findMenu("plain");
    ASSERT_NE(plain, nullptr);
    // With no attributes the template counts 10 lines and the menu is 400 units wide. The decided
    // state falls back to a light grey and the inactive one to a darker grey, so the states stay
    // distinct without a style author naming colours.
    EXPECT_EQ(plain->templateDispLines, 10);
    EXPECT_FLOAT_EQ(plain->sizeW, 400.0f);
    EXPECT_EQ(plain->states[UIStyleMenu::kDecided].fontColor, ColorRGBA8(192, 192, 192, 255));
    EXPECT_EQ(plain->states[UIStyleMenu::kInactiveSelected].boldColor, ColorRGBA8(128, 128, 128, 255));

    const UIStyleScrollBar* bar = table.findScrollBar("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->templateXml, "Saves/ui/bar.xml");
    EXPECT_FALSE(bar->stretchKnob);
    EXPECT_TRUE(table.findScrollBar("bar_default")->stretchKnob);
}

// One name is used by four kinds and twice within one kind. The four live side by side, while the
// second image of that name is ignored, so the order of elements in a file decides which one is
// kept.
TEST_F(UiSceneTest, KindsAreSeparateMapsAndTheFirstStyleOfANameStays) {
    writeText("Saves/ui/uis_kinds.xml",
              "<root><image name='same' texture='first'/><image_list name='same'><image/></image_list>"
              "<menu name='same'/><scroll_bar name='same'/><image name='same' texture='second'/>"
              "<sprite name='sprite'/><image texture='unnamed_1'/><image texture='unnamed_2'/></root>");
    UIStyleTable table;
    ASSERT_TRUE(table.load("Saves/ui/uis_kinds.xml"));
    EXPECT_EQ(table.findImage("same")->getTextureName(0), "first");
    EXPECT_NE(table.findImageList("same"), nullptr);
    EXPECT_NE(table.findMenu("same"), nullptr);
    EXPECT_NE(table.findScrollBar("same"), nullptr);
    EXPECT_EQ(table.find(UI_STYLE_IMAGE, "sprite"), nullptr) << "an unknown element is no style";
    // An image without a name is entered as "none". The second unnamed image then meets a taken
    // name and is dropped like any other duplicate.
    EXPECT_EQ(table.findImage("none")->getTextureName(0), "unnamed_1");
    // A kind number outside the known ones is answered with null, so find can be asked with an
    // unchecked number.
    EXPECT_EQ(table.find(7, "same"), nullptr);

    std::vector<const UIStyle*> all;
    table.getAll(all);
    // The five are the images "none" and "same" plus one image list, one menu and one scroll bar.
    // The sprite and the two duplicates do not count.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0]->getKind(), UI_STYLE_IMAGE);
    EXPECT_EQ(all[0]->name, "none") << "each kind in name order";
    // Styles are gathered kind by kind, images first and scroll bars last, and by name only within
    // a kind. A caller can't take the whole result as sorted by name.
    EXPECT_EQ(all[4]->getKind(), UI_STYLE_SCROLL_BAR);
    std::vector<const UIStyle*> menus;
    table.getAllOfKind(menus, UI_STYLE_MENU);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_NE(menus[0]->asMenu(), nullptr);
}

TEST_F(UiSceneTest, AStyleFileIsReadOnceAndABadOneLeavesTheTableAlone) {
    writeText("Saves/ui/uis_once.xml", "<root><image name='first'/></root>");
    writeText("Saves/ui/uis_bad_root.xml", "<styles><image name='x'/></styles>");
    writeText("Saves/ui/uis_broken.xml", "<root><image name='y'></root>");
    UIStyleTable table;
    ASSERT_TRUE(table.load("Saves/ui/uis_once.xml"));
    // Rewriting the file between two loads makes a second read visible: if the table opened it
    // again, "second" would appear.
    writeText("Saves/ui/uis_once.xml", "<root><image name='second'/></root>");
    EXPECT_TRUE(table.load("Saves/ui/uis_once.xml")) << "a second load answers true";
    EXPECT_TRUE(table.load("/Saves/ui/uis_once.xml")) << "a leading separator names the same file";
    EXPECT_EQ(table.findImage("second"), nullptr) << "without reading the file again";
    // The three ways to fail are a root element of another name, mismatched tags, and no file at
    // all. Each one answers false, and the counts below show that nothing of them was entered,
    // neither a style nor a loaded path.
    for (const char* bad : {"Saves/ui/uis_bad_root.xml", "Saves/ui/uis_broken.xml", "Saves/ui/uis_missing.xml"})
        EXPECT_FALSE(table.load(bad)) << bad;
    EXPECT_EQ(table.getStyleCount(), 1u);
    EXPECT_EQ(table.getLoadedFileCount(), 1);
    // Clearing drops the remembered paths along with the styles. Otherwise the load below would be
    // answered from memory and the table would stay empty.
    table.clear();
    EXPECT_EQ(table.findImage("first"), nullptr);
    ASSERT_TRUE(table.load("Saves/ui/uis_once.xml"));
    EXPECT_NE(table.findImage("second"), nullptr);
}

TEST_F(UiSceneTest, ASceneLooksEveryKindUpInItsOwnTableThenTheSharedOne) {
    writeText("Saves/ui/uis_shared_kinds.xml",
              "<root><image name='img' texture='shared'/><image_list name='list'><image/></image_list>"
              "<scroll_bar name='bar'/></root>");
    // This fills the shared table before the scene is loaded. "img" is then defined in both tables
    // with different textures, while "list" and "bar" exist only in the shared one.
    ASSERT_TRUE(m_commonStyles->getStyleTable().load("Saves/ui/uis_shared_kinds.xml"));
    writeText("Saves/ui/uis_own.xml", "<root><image name='img' texture='own'/></root>");
    writeText("Saves/ui/scene.xml", "<root><command load_style='Saves/ui/uis_own.xml'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    ASSERT_NE(scene.findImageStyle("img"), nullptr);
    EXPECT_EQ(scene.findImageStyle("img")->getTextureName(0), "own");
    EXPECT_NE(scene.findImageListStyle("list"), nullptr);
    EXPECT_NE(scene.findScrollBarStyle("bar"), nullptr);
    // Falling back changes the table but not the kind: "list" is an image list in the shared
    // table, so asking for an image of that name finds nothing.
    EXPECT_EQ(scene.findImageStyle("list"), nullptr);
}

// The shared table fills on the loading thread while the game thread looks styles up. Under
// ThreadSanitizer this shows every table operation holding the lock.
TEST_F(UiSceneTest, StylesLoadOnOneThreadWhileAnotherLooksThemUp) {
    constexpr int kFiles = 24;
    for (int i = 0; i < kFiles; ++i)
        writeText("Saves/ui/gen/uis_" + std::to_string(i) + ".xml",
                  "<root resolution_hd='1080'><image name='img" + std::to_string(i) +
                      "' uvwh='0,0,108,54'/><menu name='menu" + std::to_string(i) +
                      "' disp_lines='3'/><image_list name='list" + std::to_string(i) + "'><image/></image_list></root>");
    UIStyleTable table;
    // The flag is set after the last load, so the lookup loop runs for as long as files may still
    // be coming in. It is atomic because both threads touch it.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < kFiles; ++i)
            table.load(("Saves/ui/gen/uis_" + std::to_string(i) + ".xml").c_str());
        done.store(true);
    });
    // Only non-fatal checks may stand in this loop. A fatal one would return from the test while
    // the loader is still joinable, and destroying a joinable std::thread ends the whole program.
    while (!done.load()) {
        for (int i = 0; i < kFiles; ++i)
            // A style found is complete: it was read before it was entered.
            if (const UIStyleImage* image = table.findImage("img" + std::to_string(i))) {
                // 108 x 2/3 is 72. Any other width would mean that a style became visible before
                // its rectangle was scaled.
                EXPECT_FLOAT_EQ(image->getUvwh(0)[2], 72.0f);
            }
        // How many styles come back depends on timing, so the results are not checked; the calls
        // are there to run beside the loads.
        std::vector<const UIStyle*> all;
        table.getAll(all);
        table.getLoadedFileCount();
    }
    // After the join the loader's writes are visible here and nothing changes the table any more,
    // so the exact counts below hold.
    loader.join();
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_NE(table.findMenu("menu" + std::to_string(i)), nullptr) << i;
        EXPECT_NE(table.findImageList("list" + std::to_string(i)), nullptr) << i;
    }
    // Each of the 24 files brings an image, a menu and an image list under names of its own, which
    // makes 72. A lost or doubled entry changes the count.
    EXPECT_EQ(table.getStyleCount(), size_t(3 * kFiles));
}

} // namespace
