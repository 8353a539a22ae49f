// Text nodes from scene snippets: defaults, the text attributes and their copy and reset rules,
// string ids, the text setters, drawing state handed to the rich text, and the checked formatter
// behind text-table formats.
#include "../UiSceneFixtures.h"
#include "data/text/TextDataXml.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "ui/text/JText.h"
#include "ui/widgets/SimpleMenu.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "ui/text/TextFormat.h"
#include "ui/scene/UIDataBase.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/text/UIText.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Gives each test a small text table and a scene loader. Tests write only the inner part of a
// scene and look at the node named "t".
class UITextNodeTest : public uitest::UiSceneTest {
protected:
    // The base fixture comes first, as the files are written with its help. File access for
    // English is installed only while the table loads, since the scene files lie in another
    // folder.
    void SetUp() override {
        uitest::UiSceneTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        writeText("Saves_EN/Text/strCombineAll.xml",
                  "<root><t String_No='65537' Text='Hello'/><t String_No='65538' Text='Got %d of %s'/>"
                  "<t String_No='65539' Text='%s%s%n'/></root>");
        // The table is read whole; the scene files are read from the plain "Saves/" folder.
        const bool loaded = TextDataXml::getInstance()->loadAll();
        // Comes before the check on purpose: a failed ASSERT returns at once and would leave the
        // file access installed for later tests.
        uninstallDataFileSystemAccess();
        ASSERT_TRUE(loaded);
    }
    // Writes the snippet into a root element, loads it and answers the text node "t", or null when
    // the scene can't be read. The node belongs to m_scene, so callers take the new pointer after
    // each load and do not go on with an older one.
    UIText* load(const std::string& body) {
        writeText("Saves/ui/scene.xml", "<root>" + body + "</root>");
        if (!m_scene.load("Saves/ui/scene.xml"))
            return nullptr;
        return m_scene.getRoot()->findText("t");
    }
    UIDataBase m_scene;
};

// These defaults are what other tests measure changes against: size 24 means scale 1, -1 means no
// number set or no limit on characters, and the bold colour is opaque black.
TEST_F(UITextNodeTest, ABareNodeShowsNothingInTheDefaultFont) {
    UIText* node = load("<text name='t'/>");
    ASSERT_NE(node, nullptr);
    const JText* text = node->getJText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(node->getString(), "");
    EXPECT_EQ(text->getFontIndex(), kMainFontIndex);
    EXPECT_EQ(text->getNumberFont(), -1);
    EXPECT_EQ(text->getFontSize(), 24.0f);
    EXPECT_EQ(text->getAlign(), 0);
    EXPECT_EQ(text->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(text->getBoldColor(), 0xFF000000u);
    EXPECT_EQ(text->getBlend(), 0x554400u);
    EXPECT_EQ(node->getBlendKind(), UI_BLEND_AVE);
    EXPECT_TRUE(text->areTagsEnabled());
    EXPECT_EQ(text->getLineCharLength(), -1);
    EXPECT_FALSE(node->isMenuItemColorCancel());
}

// One node sets each attribute to something other than its default, so an attribute that is not
// passed on shows up as the default.
TEST_F(UITextNodeTest, AttributesReachTheRichText) {
    UIText* node = load("<text name='t' font='Q27_LV01' align='center' font_size='36' word_space='2' line_space='3'"
                        " event_disp_flag='false' limit_width='100' line_char_length='12' drop_shadow='true'"
                        " bold_size='1.5' bold_color='10,20,30,40' font_color='255,0,0,128' alpha_blend='add'"
                        " screen_clip='true' menu_item_color_cancel='true' text='words'/>");
    ASSERT_NE(node, nullptr);
    const JText& text = *node->getJText();
    EXPECT_EQ(text.getNumberFont(), 17);
    EXPECT_EQ(text.getFontIndex(), kNumberFontIndex);
    EXPECT_EQ(text.getAlign(), 1);
    // 36 / 24 gives 1.5.
    EXPECT_EQ(text.getScale(), 1.5f);
    EXPECT_EQ(text.getWordSpace(), 2.0f);
    EXPECT_EQ(text.getLineSpace(), 3.0f);
    // The attribute event_disp_flag arrives as the switch for tags: false makes the rich text draw
    // them as they stand.
    EXPECT_FALSE(text.areTagsEnabled());
    EXPECT_EQ(text.getLimitWidth(), 100.0f);
    EXPECT_EQ(text.getLineCharLength(), 12);
    EXPECT_TRUE(text.hasDropShadow());
    EXPECT_EQ(text.getBoldSize(), 1.5f);
    // Colours are written red, green, blue, alpha and packed with alpha on top: 10, 20, 30, 40 is
    // 0A, 14, 1E, 28 in hexadecimal, hence 0x281E140A.
    EXPECT_EQ(text.getBoldColor(), 0x281E140Au);
    EXPECT_EQ(text.getColor(), 0x800000FFu);
    EXPECT_EQ(node->getBlendKind(), UI_BLEND_ADD);
    EXPECT_TRUE(text.isScreenClip());
    EXPECT_TRUE(node->isMenuItemColorCancel());
    EXPECT_EQ(node->getString(), "words");

    // Wrong words do not make the load fail. The font name differs from a valid one only in case,
    // which is enough to be unknown, and "middle" falls back to alignment 0.
    UIText* unknown = load("<text name='t' font='q27_lv01' align='middle'/>");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getJText()->getNumberFont(), -1) << "an unknown font name keeps the font";
    EXPECT_EQ(unknown->getJText()->getAlign(), 0);
}

TEST_F(UITextNodeTest, StringIdsWinOverTextAndUnknownIdsSaySo) {
    struct Case {
        const char* attributes;
        const char* shown;
    };
    // The first name leads to row 65537 of the fixture's table, so its text replaces "other". A
    // name that does not resolve shows a fixed notice and not the text attribute, which makes a
    // misspelt id visible on screen. An empty string_id counts as absent.
    const Case cases[] = {
        {"string_id='STR_SYSTEM_MESSAGE_000' text='other'", "Hello"},
        {"string_id='STR_NOT_A_NAME' text='other'", UIText::kInvalidStringId},
        {"string_id='STR_INVALID_ID'", UIText::kInvalidStringId},
        {"string_id='' text='kept'", "kept"},
    };
    for (const Case& c : cases) {
        UIText* node = load(std::string("<text name='t' ") + c.attributes + "/>");
        ASSERT_NE(node, nullptr) << c.attributes;
        EXPECT_EQ(node->getString(), c.shown) << c.attributes;
    }
}

TEST_F(UITextNodeTest, CopiedNodesKeepSpacingAndAlignmentPlainNodesReset) {
    // The source sits inside a plain node, and the copy names it without a path. "plain" stands
    // beside them to show that the copied spacing does not leak into a node that copies nothing.
    UIText* node = load("<node name='templates'><text name='src' align='right' word_space='3' line_space='4'"
                        " font_size='48' font='MIX_CHAIN' menu_item_color_cancel='true' text='from'/></node>"
                        "<text name='t' copy='src'/><text name='plain' align='bogus'/>");
    ASSERT_NE(node, nullptr);
    const JText& copied = *node->getJText();
    EXPECT_EQ(copied.getWordSpace(), 3.0f);
    EXPECT_EQ(copied.getLineSpace(), 4.0f);
    EXPECT_EQ(copied.getAlign(), 2) << "an absent align keeps the copied one";
    EXPECT_EQ(copied.getFontSize(), 48.0f);
    EXPECT_EQ(copied.getNumberFont(), 27);
    EXPECT_EQ(node->getString(), "from");
    EXPECT_TRUE(node->isMenuItemColorCancel());
    ASSERT_NE(m_scene.getRoot()->findJText("plain"), nullptr);
    // The lookup also checks the type: the name exists, but its node holds no rich text, so the
    // answer is null.
    EXPECT_EQ(m_scene.getRoot()->findJText("templates"), nullptr) << "not a text node";
    const JText& plain = *m_scene.getRoot()->findJText("plain");
    EXPECT_EQ(plain.getWordSpace(), 0.0f);
    EXPECT_EQ(plain.getAlign(), 0);
}

TEST_F(UITextNodeTest, Setters) {
    UIText* node = load("<text name='t'/>");
    ASSERT_NE(node, nullptr);
    JText& text = *node->getJText();
    node->setText("same");
    // The update clears the dirty flag left by the first setText. Without it the check below could
    // not tell a repeated text from a new one.
    node->update(0.0f);
    node->setText("same");
    EXPECT_FALSE(text.isDirty()) << "unchanged words keep the layout clean";
    node->setFontColor(ColorRGBA8(1, 2, 3, 4));
    EXPECT_FALSE(text.isDirty());
    EXPECT_EQ(text.getColor(), 0x04030201u);
    // 24 is already the size in force, so this is a repeat and not a change.
    node->setFontSize(24.0f);
    EXPECT_FALSE(text.isDirty());

    struct Case {
        void (*set)(UIText&);
        const char* shown;
    };
    // With the sign wanted, a plus is added to positive numbers only; the smallest int keeps its
    // own minus. It is written as a subtraction because its digits alone do not fit an int. An
    // unknown id shows the empty text, and setString takes "%d" literally.
    const Case cases[] = {
        {[](UIText& t) { t.setNumber(5, true); }, "+5"},
        {[](UIText& t) { t.setNumber(5, false); }, "5"},
        {[](UIText& t) { t.setNumber(-2147483647 - 1, true); }, "-2147483648"},
        {[](UIText& t) { t.setFloat(1.5f, false); }, "1.500000"},
        {[](UIText& t) { t.setFloat(1.5f, true); }, "+1.500000"},
        {[](UIText& t) { t.setTextById(65537); }, "Hello"},
        {[](UIText& t) { t.setTextById(0x7FFF); }, ""},
        {[](UIText& t) { t.setText(65537, nullptr); }, "Hello"},
        {[](UIText& t) { t.setString("literal %d"); }, "literal %d"},
        {[](UIText& t) { t.clearText(); }, ""},
    };
    for (const Case& c : cases) {
        // Puts a known word in first, so a setter that did nothing would leave "x" and fail, even
        // in the cases that expect an empty string.
        node->setText("x");
        c.set(*node);
        EXPECT_EQ(node->getString(), c.shown) << c.shown;
    }
}

TEST_F(UITextNodeTest, DrawingTakesCullTintMatrixAndAForcedBlendForOneDraw) {
    UIText* node = load("<node name='p' cull='cw' color='255,255,255,128' pos='10,20,0'><text name='t'/></node>"
                        "<text name='u' cull='ccw'/><text name='v'/>");
    ASSERT_NE(node, nullptr);
    UINode* root = m_scene.getRoot();
    // Drawing does not climb the tree itself. Position, colour and cull are passed down from the
    // root by these three calls, and the node then hands over what it has inherited, so they must
    // run before the draw.
    UINode::updateWorldMatrix(root, true);
    root->updateColor();
    root->updateCull();
    UIRendererBase forced(nullptr, 0x114400u);
    node->draw(forced);
    const JText& text = *node->getJText();
    EXPECT_EQ(text.getFaceMode(), 2) << "the parent's cw";
    // The tint's alpha lies in the top byte and comes from the parent's colour; the text node sets
    // none of its own.
    EXPECT_EQ(text.getMaterialColor() >> 24, 128u);
    EXPECT_EQ(text.getTransform().translation().getX(), 10.0f);
    EXPECT_EQ(text.getBlend(), 0x554400u) << "the forced blend is undone after the draw";
    // The other two nodes are drawn without a forced blend. They complete the face modes: 2 for
    // "cw", 3 for "ccw" and 1 when neither the node nor its parent names a cull.
    UIRendererBase plain(nullptr);
    root->findText("u")->draw(plain);
    EXPECT_EQ(root->findText("u")->getJText()->getFaceMode(), 3);
    root->findText("v")->draw(plain);
    EXPECT_EQ(root->findText("v")->getJText()->getFaceMode(), 1);
}

TEST_F(UITextNodeTest, TextTableFormatsAreCheckedAgainstTheirArguments) {
    JText text;
    text.setTextFormat(65538, {3, "apples"});
    EXPECT_EQ(text.getText(), "Got 3 of apples");
    // The same two arguments in the wrong order. The number would be read as a pointer by %s, so
    // the kinds are compared before formatting and the raw format is shown instead.
    text.setTextFormat(65538, {"apples", 3});
    EXPECT_EQ(text.getText(), "Got %d of %s") << "mismatched kinds: shown unformatted";
    // Both arguments fit, but %n has printf write to memory through an argument, so the format is
    // refused as a whole and not just cut before it.
    text.setTextFormat(65539, {"a", "b"});
    EXPECT_EQ(text.getText(), "%s%s%n");
    // Under this id the first argument is itself the finished text. Its "%s" stays as it is and
    // asks for no further argument.
    text.setTextFormat(JText::kReadyTextIdLast, {"ready %s"});
    EXPECT_EQ(text.getText(), "ready %s");
    text.setTextFormat(0x7FFF, {1});
    EXPECT_EQ(text.getText(), "") << "an unknown id formats the empty text";
}

TEST(TextFormatChecked, HostileAndOrdinaryFormats) {
    struct Case {
        const char* format;
        std::vector<TextFormatArg> args;
        std::optional<std::string> expected;
    };
    // Longer than the limit of 255 passed below, to show that long text is cut and not refused.
    const std::string wide(300, 'w');
    // Surplus arguments are ignored, while missing ones or ones of another kind are refused; even
    // %f with a whole number fails, as nothing is converted. Widths up to 255 pass and 256 does
    // not. A star is refused because it would take the width from the arguments. The length letter
    // in %ld is accepted, and the value still prints as an int.
    const Case cases[] = {
        {"%d items", {7, "extra"}, "7 items"},
        {"%5.2f|%-4d|%03d", {1.5, 7, 5}, " 1.50|7   |005"},
        {"%x %X %o %u", {-1, 255, 8, -1}, "ffffffff FF 10 4294967295"},
        {"%c%%", {65}, "A%"},
        {"%s", {wide}, std::string(255, 'w')},
        {"%255d", {1}, std::string(254, ' ') + "1"},
        {"%s%s%n", {"a", "b"}, std::nullopt},
        {"%n", {1}, std::nullopt},
        {"%p", {1}, std::nullopt},
        {"%s", {}, std::nullopt},
        {"%s", {5}, std::nullopt},
        {"%d", {"five"}, std::nullopt},
        {"%f", {5}, std::nullopt},
        {"%*d", {5, 5}, std::nullopt},
        {"%.*f", {2, 1.0}, std::nullopt},
        {"%256d", {1}, std::nullopt},
        {"%99999999999d", {1}, std::nullopt},
        {"%.1000f", {1.0}, std::nullopt},
        {"%", {}, std::nullopt},
        {"%ld", {1}, "1"},
        {"%k", {1}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The starting word shows that a refused format leaves the output alone: in those cases
        // the same word is expected back.
        std::string out = "untouched";
        const bool ok = formatTextChecked(c.format, c.args, &out, 255);
        EXPECT_EQ(ok, c.expected.has_value()) << c.format;
        EXPECT_EQ(out, c.expected.value_or("untouched")) << c.format;
    }
    std::string out;
    // The cast picks the constructor for text, giving an argument of the right kind with nothing
    // behind it. The kind check alone would let it through to %s.
    const TextFormatArg nullText(static_cast<const char*>(nullptr));
    EXPECT_FALSE(formatTextChecked("%s", std::span<const TextFormatArg>(&nullText, 1), &out, 255));
}

TEST_F(UITextNodeTest, MenuRowsRecolourTheirTextsUnlessTheTextCancelsIt) {
    // Writes the row layout the menu uses, with two texts that differ in whether they opt out of
    // recolouring. It has to be on disk before setup and the two items added below.
    writeText("Saves/ui/_line_format/uil_lf_default.xml",
              "<root><node name='lf_default'><text name='label'/>"
              "<text name='item_count' menu_item_color_cancel='true' font_color='1,2,3,255'/></node></root>");
    SimpleMenu menu;
    ASSERT_TRUE(menu.setup(10, 0.0f, false, "default_menu"));
    menu.addItemString("first");
    menu.addItemString("second");
    UIMenu* list = menu.getMenu();
    // Fetches the row and its text anew at each call, so the value is the one in force after the
    // latest update.
    const auto colour = [&](int32_t row, const char* name) {
        return list->getItemNode(row)->findJText(name)->getColor();
    };
    // An odd colour is set by hand so that the update has something to overwrite. If rows were not
    // recoloured, the label would still show it instead of white.
    list->getItemNode(0)->findText("label")->setFontColor(ColorRGBA8(9, 9, 9, 9));
    list->update(0.0f);
    EXPECT_EQ(colour(0, "label"), 0xFFFFFFFFu) << "the cursor row with input on: selected";
    EXPECT_EQ(colour(1, "label"), 0xFFFFFFFFu) << "normal";
    // With deciding switched off, the cursor row takes the decided look, whose default grey of 192
    // is C0 in hexadecimal. Only the label follows; the other text stays at 1, 2, 3.
    list->setDecideEnabled(false);
    list->update(0.0f);
    EXPECT_EQ(colour(0, "label"), 0xFFC0C0C0u) << "the cursor row with input off: decided";
    EXPECT_EQ(colour(0, "item_count"), 0xFF030201u) << "menu_item_color_cancel keeps the text's own colour";
    EXPECT_EQ(colour(1, "item_count"), 0xFF030201u);
}

// The menu's width follows its widest entry, here the second, plus a fixed 164. The sums can be
// compared exactly because the same string is measured by the same function on both sides.
TEST_F(UITextNodeTest, SimpleMenusSizeTheirRowsByTheRichTextMeasure) {
    const float narrow = JText::measureWidth("I");
    const float wide = JText::measureWidth("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    EXPECT_GT(wide, 200.0f);
    EXPECT_LT(narrow, wide);
    SimpleMenuCtrl ctrl(SimpleMenuCtrl::PLACE_LEFT);
    ctrl.setItems(std::vector<std::string>{"I", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}, "move", true);
    EXPECT_EQ(ctrl.getMenu()->getMenu()->getCreateData().size_w, wide + 164.0f);
}

} // namespace
