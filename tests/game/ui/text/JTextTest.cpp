// The UI bitmap fonts and the rich text: the generated glyph tables, glyph lists from UTF-8, and the
// layout of tagged text (codes, colours, positions, lines) over a small table made here, with the
// quads checked on the 2D vertex pool.
#include <gtest/gtest.h>

#include <cfloat>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HeapTestSupport.h"
#include "TestTextures.h"
#include "UiFontWriter.h"
#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "ui/text/JFontManager.h"
#include "ui/text/JText.h"

namespace {

// Packs the bytes of one UTF-8 character into a number, first byte highest, which is the form
// glyph codes have: E3 81 82 becomes 0xE38182. The cast to uint8_t matters where char is signed,
// since a byte such as 0xE3 would otherwise spread its sign over the upper bits. More than four
// bytes would push the first ones out.
uint32_t packed(const char* utf8) {
    uint32_t code = 0;
    for (const char* p = utf8; *p != '\0'; ++p)
        code = code << 8 | uint8_t(*p);
    return code;
}

// Turns a glyph list into plain numbers, so that expected lists can be written by hand. Line
// breaks are known by their lineBreak field and not by their code, and are folded into one marker:
// "A\nB" gives 0x41, 0xFFFFFFFF, 0x42.
std::vector<uint32_t> codes(const char* text, int32_t font, int32_t numberSet) {
    std::vector<const JGlyph*> list;
    JFontManager::buildGlyphList(text, list, font, numberSet);
    std::vector<uint32_t> out;
    for (const JGlyph* glyph : list)
        out.push_back(glyph->lineBreak != 0 ? 0xFFFFFFFFu : glyph->code);
    return out;
}

// The marker can't be mistaken for a main font glyph, as that table ends at 0xEFBD9E.
constexpr uint32_t kBreak = 0xFFFFFFFFu;

// Checks the tables as data, without a device or a texture. Lookups, layout and texture cells
// depend on these rules, so a regenerated table that breaks one fails here first.
TEST(JFontTables, TheGeneratedTablesKeepTheirRules) {
    const JGlyphTables& tables = builtInGlyphTables();
    ASSERT_FALSE(tables.main.empty());
    EXPECT_EQ(tables.main.front().code, 0u);
    EXPECT_EQ(tables.main.back().code, 0xEFBD9Eu);
    const JFontInfo* main = builtInFontInfo(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->glyphCount, tables.main.size());
    for (size_t i = 0; i < tables.main.size(); ++i) {
        const JGlyph& g = tables.main[i];
        if (i > 0) {
            // Strictly rising also rules out duplicate codes, which a plain sorted check would let
            // through.
            EXPECT_LT(tables.main[i - 1].code, g.code) << "sorted strictly at " << i;
        }
        // A cell may end exactly at the texture's edge but not beyond it, where it would sample
        // texels that belong to no glyph.
        EXPECT_LE(uint32_t(g.x) + g.width, main->textureWidth) << std::hex << g.code;
        EXPECT_LE(uint32_t(g.y) + g.height, main->textureHeight) << std::hex << g.code;
        EXPECT_EQ(g.lineBreak, 0);
    }
    // Codes 0 to 32 each have a cell of their own, space included. They are 3 wide but move the
    // pen by 8, so a space is mostly advance and not picture.
    for (uint32_t c = 0; c <= 0x20; ++c) {
        const JGlyph* g = JFontManager::findGlyph(c, 0, -1);
        ASSERT_NE(g, nullptr) << c;
        EXPECT_EQ(g->width, 3) << "narrow control cell " << c;
        EXPECT_EQ(g->advance, 8) << c;
    }
    for (int32_t icon = 0; icon < kIconGlyphCount; ++icon)
        EXPECT_NE(JFontManager::findGlyph(kFirstIconCode + uint32_t(icon), 0, -1), nullptr) << icon;
    // The icon codes follow one another from kFirstIconCode without a gap, and the first code
    // after them is unused. Raising kIconGlyphCount without new cells fails in the loop above; new
    // cells without a new count fail here.
    EXPECT_EQ(JFontManager::findGlyph(kFirstIconCode + kIconGlyphCount, 0, -1), nullptr);
    EXPECT_NE(JFontManager::findGlyph(kFallbackGlyphCode, 0, -1), nullptr);
    EXPECT_NE(JFontManager::findGlyph(packed("\xE3\x81\x82"), 0, -1), nullptr) << "U+3042";

    ASSERT_EQ(tables.numberSets.size(), size_t(kNumberFontSetCount));
    const JFontInfo* numbers = builtInFontInfo(1);
    ASSERT_NE(numbers, nullptr);
    // The position in this list is the set's id, the same number that font names resolve to. A new
    // set therefore belongs at the end, or the ids of the later ones shift.
    const size_t counts[kNumberFontSetCount] = {16, 16, 16, 16, 16, 16, 16, 16, 10, 16, 16, 14, 14, 12,
                                                12, 16, 16, 10, 14, 10, 10, 14, 14, 14, 14, 14, 14, 14};
    for (size_t id = 0; id < tables.numberSets.size(); ++id) {
        EXPECT_EQ(tables.numberSets[id].glyphs.size(), counts[id]) << tables.numberSets[id].name;
        for (const JGlyph& g : tables.numberSets[id].glyphs) {
            // Number glyphs stand flush: the pen moves by exactly the picture's width. In the main
            // font the two differ, as with the control cells' 3 and 8.
            EXPECT_EQ(g.advance, g.width);
            EXPECT_LE(uint32_t(g.x) + g.width, numbers->textureWidth);
            EXPECT_LE(uint32_t(g.y) + g.height, numbers->textureHeight);
            if (id >= 21) {
                EXPECT_EQ(g.x, 43) << "one picture per badge set";
            }
        }
    }
    // Spot checks on two cells of set 0. They share x 37, but "%" lies 40 rows lower, so a table
    // that mixed up its rows would be caught even if its sizes were right.
    const JGlyph* one = JFontManager::findGlyph('1', 1, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->x, 37);
    EXPECT_EQ(one->y, 0);
    const JGlyph* percent = JFontManager::findGlyph('%', 1, 0);
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->x, 37);
    EXPECT_EQ(percent->y, 40);
    EXPECT_EQ(percent->width, 43);
}

// The textures the demo data renders and the tables the game is built with come from one
// rendering: a font package that changes its outlines shows here, before cells and tables part.
TEST(JFontTables, TheCommittedTablesMatchTheFontRendering) {
    // Renders the fonts afresh, writes the table source from them and compares it with the
    // committed file character for character. Even a change of layout in the generator's output
    // counts as a difference.
    uifont::UiFonts fonts;
    std::string error;
    ASSERT_TRUE(uifont::renderUiFonts(uifont::FontFaces{}, &fonts, &error)) << error;
    std::ifstream file(NERITH_GLYPH_TABLE_SOURCE);
    std::stringstream committed;
    // If the file can't be opened, nothing is copied and the comparison with the generated text
    // fails, so a wrong path does not pass unnoticed.
    committed << file.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both complete
    // sources before the hint on how to regenerate.
    EXPECT_TRUE(committed.str() == uifont::glyphTableSource(fonts))
        << "regenerate with nerith-uifont <folder> game/ui/src/tables/UiGlyphTables.cpp";
    // Four bytes for each pixel. Widening the first factor makes the whole product size_t.
    EXPECT_EQ(fonts.mainRgba.size(), size_t(uifont::kMainWidth) * uifont::kMainHeight * 4);
    EXPECT_EQ(fonts.numberRgba.size(), size_t(uifont::kNumberWidth) * uifont::kNumberHeight * 4);
}

// The cases pair a text with a font and a number set, because the same text gives different lists:
// the number font with a set drops characters it lacks, while the main font puts the black square
// in their place.
TEST(JFontManagerLookups, GlyphListsFromUtf8) {
    struct Case {
        const char* text;
        int32_t font, numberSet;
        std::vector<uint32_t> expected;
    };
    const uint32_t square = kFallbackGlyphCode;
    // Set 0 has digits but no letters, so "12a" yields two glyphs there and three in the main
    // font. Both a real newline and the two characters backslash and "n" become a break, and a
    // break at the very end is kept. In the last case the string stops at its embedded zero, as it
    // is passed by pointer.
    const Case cases[] = {
        {"A\nB", 0, -1, {'A', kBreak, 'B'}},
        {"A\\nB", 0, -1, {'A', kBreak, 'B'}},
        {"AB\n", 0, -1, {'A', 'B', kBreak}},
        {"", 0, -1, {}},
        {"12a", 1, 0, {'1', '2'}},
        {"12a", 0, -1, {'1', '2', 'a'}},
        // A rare ideograph the main font lacks is drawn as the black square.
        {"\xF0\xA0\x80\x8B", 0, -1, {square}},
        {"1\xE4\xB8\x80", 1, 8, {'1'}},
        // The escape stays armed past another character until an "n" comes.
        {"\\xyn", 0, -1, {'x', 'y', kBreak}},
        {"\\\\n", 0, -1, {'\\', kBreak}},
        // U+2212 draws with the fullwidth hyphen-minus.
        {"\xE2\x88\x92", 0, -1, {JFontManager::kFullwidthHyphenCode}},
        // A character cut short by the end packs what is there.
        {"A\xE3\x81", 0, -1, {'A', square}},
        {"A\0B", 0, -1, {'A'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.text, c.font, c.numberSet), c.expected) << c.text;
    // Font 1 with set -1 has no glyphs to look in, yet "Q" still yields one entry. The dropping of
    // unknown characters thus needs a valid set and not just the number font.
    std::vector<const JGlyph*> list;
    JFontManager::buildGlyphList("Q", list, 1, -1);
    EXPECT_EQ(list.size(), 1u) << "the number font without a set falls back like the main font";
}

TEST(JFontManagerLookups, CodesNamesAndLengths) {
    // Compares addresses: the lookup hands out the table's own entry and not a copy, so its result
    // is valid only as long as the table is.
    EXPECT_EQ(JFontManager::findGlyph(0, 0, -1), &builtInGlyphTables().main.front());
    // 0xEFBD9F is one above the last code of the main table, the nearest miss past its end. The
    // next line tries the largest possible value.
    EXPECT_EQ(JFontManager::findGlyph(0xEFBD9F, 0, -1), nullptr);
    EXPECT_EQ(JFontManager::findGlyph(0xFFFFFFFF, 0, -1), nullptr);
    // The number font answers only for sets 0 to 27. Both -1 and 28 give null, as does font 2,
    // which does not exist, instead of reading outside the arrays.
    EXPECT_EQ(JFontManager::findGlyph('1', 1, -1), nullptr);
    EXPECT_EQ(JFontManager::findGlyph('1', 1, 28), nullptr);
    EXPECT_EQ(JFontManager::findGlyph('A', 2, -1), nullptr);
    EXPECT_EQ(JFontManager::findFontName("Q27_LV01"), 17);
    // Font names are matched with regard to case, so the lower-case spelling is unknown and gives
    // -1. That is also the value for "no number set", so an unknown name can be passed on without
    // harm.
    EXPECT_EQ(JFontManager::findFontName("q27_lv01"), -1);
    EXPECT_EQ(JFontManager::findFontName("MIX_CHAIN"), 27);
    EXPECT_EQ(JFontManager::findFontName(nullptr), -1);
    EXPECT_FLOAT_EQ(JFontManager::getWidthFactor(1), 0.933f);
    // Sets out of range get a factor of 1, which leaves widths as they are when multiplied in.
    EXPECT_FLOAT_EQ(JFontManager::getWidthFactor(-1), 1.0f);
    EXPECT_FLOAT_EQ(JFontManager::getWidthFactor(28), 1.0f);
    // The pairs sit on both sides of each change in length, for example 0xDF with 2 and 0xE0 with
    // 3. A stray continuation byte such as 0x80 counts as one byte, so a reader still moves on.
    // Only the terminating zero has length 0.
    const std::pair<uint8_t, int32_t> lengths[] = {{0x00, 0}, {0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2},
                                                   {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4},
                                                   {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (const auto& [lead, length] : lengths)
        EXPECT_EQ(JFontManager::getUtf8Length(lead), length) << int(lead);
}

// Glyph sizes and advances come from the tables and not from the texture, so text can be measured
// and laid out before, or without, a successful load.
TEST(JFontManagerLookups, AMissingTextureStillLaysOut) {
    JFontManager fonts;
    fonts.createFonts();
    ASSERT_NE(fonts.getFont(0), nullptr);
    // Failing to load leaves the font objects in place with a null texture. A caller has to test
    // the texture, as a font that exists does not mean it can be drawn.
    EXPECT_FALSE(fonts.loadFonts()) << "no device and no texture file";
    EXPECT_EQ(fonts.getFont(0)->getTexture(), nullptr);
    EXPECT_EQ(fonts.getFont(2), nullptr);
    JText text;
    text.setText("AB");
    text.update();
    EXPECT_EQ(text.getGlyphs().size(), 2u);
    EXPECT_GT(text.getWidth(), 0.0f);
}

// A small table: printable ASCII in 8 x 10 cells 1 pixel right of the pen and 2 below the line top,
// advancing 10; the black square, the icons and U+3001 (a no-line-start comma).
class SmallGlyphTable {
public:
    // Codes are added in rising order, the order the built-in main table is checked for above. New
    // characters have to go in at their sorted place and not simply at the end. The number sets
    // are taken over from the built-in tables, so tests with number fonts see the real ones.
    SmallGlyphTable() {
        for (uint32_t c = 0x20; c <= 0x7E; ++c)
            m_main.push_back(cell(c));
        for (int32_t i = 0; i < kIconGlyphCount; ++i)
            m_main.push_back(cell(kFirstIconCode + uint32_t(i)));
        m_main.push_back(cell(kFallbackGlyphCode));
        m_main.push_back(cell(0xE38081));
        m_tables.main = m_main;
        m_tables.numberSets = builtInGlyphTables().numberSets;
        // Hands out the address of a member, so the object must stay where it is and outlive each
        // layout made with it. The destructor withdraws the pointer before the member goes away.
        JFontManager::useGlyphTables(&m_tables);
    }
    ~SmallGlyphTable() { JFontManager::useGlyphTables(nullptr); }

private:
    // The cell's x in the texture is the low byte of its code, so "A" (0x41) lies at 65. The
    // numbers after it are y 0, size 8 x 10, offset 1 and 2, and advance 10, from which the
    // positions expected below are worked out.
    static JGlyph cell(uint32_t code) { return JGlyph{code, uint16_t(code & 0xFF), 0, 8, 10, 1, 2, 10, 0, 0, 0}; }
    std::vector<JGlyph> m_main;
    JGlyphTables m_tables;
};

class JTextLayoutTest : public ::testing::Test {
protected:
    // The heaps and the device are checked first because 2D drawing is started on top of them. A
    // failed check here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(heaps.ok());
        ASSERT_NE(device.get(), nullptr);
        ASSERT_TRUE(ambrix::init2DDrawing());
    }
    // Runs before the members are destroyed, so the drawing system closes while the device and the
    // heaps still exist.
    void TearDown() override { ambrix::shutdown2DDrawing(); }

    // Members are built in this order and destroyed in reverse: the device comes after the heaps
    // and goes before them. Keep the heaps first.
    testsupport::SmallFrameworkHeaps heaps;
    testsupport::TestGraphicsDevice device;
    SmallGlyphTable table;
};

// The part of a laid-out glyph the tests compare. The generated equality compares the floats
// exactly, which works because the small table's sizes make the expected positions whole numbers.
struct Placed {
    uint32_t code;
    uint32_t colour;
    float x, y;
    uint16_t line;
    bool operator==(const Placed&) const = default;
};

// Found by gtest when a comparison fails, so a mismatch prints readable codes and colours instead
// of raw bytes. The switch back to decimal keeps the coordinates and the line, and whatever is
// written next, out of hexadecimal.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << std::hex << "{0x" << p.code << " 0x" << p.colour << std::dec << " " << p.x << "," << p.y << " l"
               << p.line << "}";
}

// Runs the layout first; without update the records would still be those of the text's earlier
// state, or empty for a new one.
std::vector<Placed> placed(JText& text) {
    text.update();
    std::vector<Placed> out;
    for (const JTextGlyph& g : text.getGlyphs())
        out.push_back({g.code, g.color, g.x, g.y, g.line});
    return out;
}

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Colours are packed with alpha in the highest byte and red in the lowest. This is opaque red of
// strength 200, the colour that the tag <CLRE> gives on an opaque base.
constexpr uint32_t kRed = 0xFF0000C8u;

TEST_F(JTextLayoutTest, TagsColoursAndLines) {
    struct Settings {
        int32_t align = 0;
        int32_t lineCharLength = -1;
        float limitWidth = 0.0f;
        float wordSpace = 0.0f;
        bool tags = true;
        uint32_t colour = kWhite;
    };
    struct Case {
        const char* text;
        Settings settings;
        std::vector<Placed> expected;
    };
    const auto row = [](const char* letters, uint32_t colour, uint16_t line) {
        std::vector<Placed> out;
        for (int i = 0; letters[i] != '\0'; ++i)
            out.push_back({uint32_t(uint8_t(letters[i])), colour, 1.0f + 10.0f * float(i), 2.0f + 24.0f * line, line});
        return out;
    };
    const auto join = [](std::vector<std::vector<Placed>> parts) {
        std::vector<Placed> out;
        for (auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // A width limit of 25 holds two advances of 10, and the third "A" would pass it, so "AAAA"
    // breaks in the middle. Alignment shifts each line by its own width: "AB" is 20 wide, so
    // centring takes 10 off x and right alignment 20, while the single "C" moves by only 10.
    // Bracket colours are read in the order red, green, blue, alpha, so 11223344 packs to
    // 0x44332211.
    const Case cases[] = {
        {"AB", {}, row("AB", kWhite, 0)},
        {"A\nB", {}, join({row("A", kWhite, 0), row("B", kWhite, 1)})},
        // Named colours keep the base alpha; NR returns to the base colour.
        {"<CLRE>Hit<CLNR>!", {.colour = 0x80FFFFFFu},
         join({row("Hit", 0x800000C8u, 0), {{'!', 0x80FFFFFFu, 31.0f, 2.0f, 0}}})},
        {"<CLZZ>A", {.colour = 0xFF123456u}, row("A", 0xFF123456u, 0)},
        {"[ff0000]A", {}, row("A", 0xFF0000FFu, 0)},
        {"[11223344]A", {}, row("A", 0x44332211u, 0)},
        // Upper-case digits start no bracket colour: all nine characters are drawn.
        {"[FF0000]A", {}, row("[FF0000]A", kWhite, 0)},
        {"<#ff8000>A", {}, row("A", 0xFF0080FFu, 0)},
        {"<#FF0000>A", {.colour = 0x7FFFFFFFu}, row("A", 0x7F000000u, 0)},
        // Not a tag: drawn as it stands.
        {"<CLR>", {}, row("<CLR>", kWhite, 0)},
        {"<CS>A", {}, row("A", kWhite, 0)},
        {"<RG>", {}, row("R", kWhite, 0)},
        {"A<CR>B", {}, join({row("A", kWhite, 0), row("B", kWhite, 1)})},
        {"A^00B", {}, join({row("A", kWhite, 0), row("B", kWhite, 1)})},
        {"<CR>", {}, {}},
        // Tags off: "^00" is drawn as "<CR>"; icons and "<RG>" still convert.
        {"^00<RG>", {.tags = false}, row("<CR>R", kWhite, 0)},
        {"<CLRE>A", {.tags = false}, row("<CLRE>A", kWhite, 0)},
        {"AAAAAAAAAAAAAAAAAAAAAAAAA", {.lineCharLength = 10},
         join({row("AAAAAAAAAA", kWhite, 0), row("AAAAAAAAAA", kWhite, 1), row("AAAAA", kWhite, 2)})},
        // A full stop in the eleventh place stays on the line; a "<CR>" after the tenth letter adds
        // no empty line.
        {"AAAAAAAAAA.B", {.lineCharLength = 10}, join({row("AAAAAAAAAA.", kWhite, 0), row("B", kWhite, 1)})},
        {"AAAAAAAAAA<CR>B", {.lineCharLength = 10}, join({row("AAAAAAAAAA", kWhite, 0), row("B", kWhite, 1)})},
        {"AAA<CR>B", {.lineCharLength = 10}, join({row("AAA", kWhite, 0), row("B", kWhite, 1)})},
        {"AAAA", {.limitWidth = 25.0f}, join({row("AA", kWhite, 0), row("AA", kWhite, 1)})},
        {"AB", {.align = 1}, {{'A', kWhite, -9.0f, 2.0f, 0}, {'B', kWhite, 1.0f, 2.0f, 0}}},
        {"AB", {.align = 2}, {{'A', kWhite, -19.0f, 2.0f, 0}, {'B', kWhite, -9.0f, 2.0f, 0}}},
        {"AB\nC", {.align = 2},
         {{'A', kWhite, -19.0f, 2.0f, 0}, {'B', kWhite, -9.0f, 2.0f, 0}, {'C', kWhite, -9.0f, 26.0f, 1}}},
        {"AB", {.wordSpace = 2.0f}, {{'A', kWhite, 1.0f, 2.0f, 0}, {'B', kWhite, 13.0f, 2.0f, 0}}},
        // Icon numbers past the font's 27 icons draw the black square.
        {"<IM30>", {}, {{kFallbackGlyphCode, kWhite, 1.0f, 2.0f, 0}}},
    };
    // A fresh object for each case keeps a tag colour or a limit from carrying over. The setters
    // come before the text, and the layout runs only inside placed, with everything in force.
    for (const Case& c : cases) {
        JText text;
        text.setAlign(c.settings.align);
        text.setLineCharLength(c.settings.lineCharLength);
        text.setLimitWidth(c.settings.limitWidth);
        text.setWordSpace(c.settings.wordSpace);
        text.setTagsEnabled(c.settings.tags);
        text.setColor(c.settings.colour);
        text.setText(c.text);
        EXPECT_EQ(placed(text), c.expected) << c.text;
    }
}

TEST_F(JTextLayoutTest, IconsDrawWhiteAndANewBaseColourRepaintsAtTheNextDraw) {
    JText text;
    text.setText("<CLRE>A<IM03>");
    text.update();
    ASSERT_EQ(text.getGlyphs().size(), 2u);
    // Icon codes count up from a base, so number 3 ends up at 0xD093. The two glyphs also show
    // that the colour tag leaves no record of its own.
    EXPECT_EQ(text.getGlyphs()[1].code, 0xD093u);
    EXPECT_EQ(text.getGlyphs()[1].color, kRed) << "the record keeps the tag colour";
    const ambrix::AXPrimQuads2D* quads = text.getPrimitive();
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(quads->getQuadCount(), 20u) << "room for 20 quads below 11 glyphs";
    EXPECT_EQ(quads->getVertexColor(0), kRed);
    // A quad takes six vertices, so vertex 6 is the first one of the second glyph, here the icon.
    EXPECT_EQ(quads->getVertexColor(6), kWhite) << "icons are never tinted";

    text.draw(nullptr);
    EXPECT_EQ(quads->getVertexColor(0), kRed) << "an unchanged base colour keeps the tag colours";
    // A colour change does not ask for a new layout; the next draw writes it over the finished
    // vertices. That pass knows no tags or icons: both the red "A" and the icon end up in the new
    // base colour.
    text.setColor(0xFF00FF00u);
    EXPECT_FALSE(text.isDirty());
    text.draw(nullptr);
    // Runs over the used vertices only. The buffer has room for 20 quads, and the spare ones are
    // not part of the text.
    for (uint32_t v = 0; v < quads->getUsedVertexCount(); ++v)
        EXPECT_EQ(quads->getVertexColor(v), 0xFF00FF00u) << v;
    EXPECT_EQ(text.getPrimitive(), quads) << "no new layout";

    // Twelve glyphs lie past the limit of the fixed room: 12 + 10 gives 22 quads.
    JText longer;
    longer.setText("AAAAAAAAAAAA");
    longer.update();
    ASSERT_NE(longer.getPrimitive(), nullptr);
    EXPECT_EQ(longer.getPrimitive()->getQuadCount(), 22u) << "count + 10 from 11 glyphs on";
}

TEST_F(JTextLayoutTest, SizesQuadsAndRepeatedPlacement) {
    JText text;
    // No update is called here: asking for the width lays the text out when needed, so the
    // measures and the primitive below are current.
    text.setText("AB");
    // Cells from x 1 to 19; quads stand 4 pixels above the cell's top (2 - 4 to 12 - 4).
    EXPECT_EQ(text.getWidth(), 18.0f);
    EXPECT_EQ(text.getHeight(), 10.0f);
    const ambrix::AXPrimQuads2D* quads = text.getPrimitive();
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(quads->getVertexPosition(6)[0], 11.0f);
    EXPECT_EQ(quads->getVertexPosition(6)[1], -2.0f);
    // The scale is the font size over the 24 pixels the glyphs are made for, so 48 gives 2 and the
    // width doubles from 18 to 36.
    text.setFontSize(48.0f);
    EXPECT_EQ(text.getScale(), 2.0f);
    EXPECT_EQ(text.getWidth(), 36.0f);

    JText empty;
    empty.setText("<CR>");
    EXPECT_EQ(empty.getWidth(), -FLT_MAX) << "no glyphs: 0 minus the largest float";
    EXPECT_EQ(empty.getHeight(), -FLT_MAX);
    // A text without glyphs has no primitive, so callers must test the pointer even after a
    // layout.
    EXPECT_EQ(empty.getPrimitive(), nullptr);

    // Placing again for a new alignment breaks the lines at the same places.
    JText wrapped;
    wrapped.setLineCharLength(2);
    wrapped.setText("AAAAA");
    wrapped.update();
    // placeGlyphs is called directly and twice to show that it starts over each time. If it added
    // breaks to the earlier ones, the line numbers would grow beyond 0, 0, 1, 1, 2.
    wrapped.setAlign(2);
    wrapped.placeGlyphs();
    wrapped.placeGlyphs();
    std::vector<uint16_t> lines;
    for (const JTextGlyph& g : wrapped.getGlyphs())
        lines.push_back(g.line);
    EXPECT_EQ(lines, (std::vector<uint16_t>{0, 0, 1, 1, 2}));
    // The second "A" of a full line stands at 11, and right alignment takes off the line's 20,
    // giving -9.
    EXPECT_EQ(wrapped.getGlyphs()[1].x, -9.0f);
    EXPECT_EQ(wrapped.getLastLine(), 2);
}

// Setting a value that is already in force must not cost a new layout. The calls below repeat the
// defaults, except for alignment 7, which is out of range and ignored, and the colour, which
// differs but needs no layout.
TEST_F(JTextLayoutTest, SettersMarkDirtyOnlyOnChange) {
    JText text;
    text.setText("A");
    text.update();
    text.setText("A");
    text.setAlign(0);
    text.setAlign(7);
    text.setFontSize(24.0f);
    text.setLineSpace(0.0f);
    text.setColor(0xFF0000FFu);
    text.setNumberFont(-1);
    EXPECT_FALSE(text.isDirty());
    text.setWordSpace(0.0f);
    EXPECT_TRUE(text.isDirty()) << "word space marks dirty on every call";
    text.update();
    text.clearText();
    EXPECT_TRUE(text.isDirty());
    text.update();
    EXPECT_EQ(text.getPrimitive(), nullptr);
    // Clearing an already empty text changes nothing, so it stays clean; only the first clear,
    // which took a glyph away, asked for a layout.
    text.clearText();
    EXPECT_FALSE(text.isDirty());
    // Choosing a number set also switches the font index to the number font, so callers need not
    // set the two separately.
    text.setNumberFont(17);
    EXPECT_EQ(text.getFontIndex(), kNumberFontIndex);
    EXPECT_EQ(text.getNumberFont(), 17);
}

TEST_F(JTextLayoutTest, ScreenClipUsesTheBoundsThroughTransformAndCamera) {
    JText text;
    text.setText("AB");
    text.update();
    EXPECT_EQ(text.getBoundsSize().x(), 18.0f);
    EXPECT_TRUE(text.isOnScreen(Matrix4::identity()) == false) << "pixels are far outside clip space";
    // Builds a projection that maps 640 x 360 pixels to 1 on each axis. The text's right edge at
    // 19 lands near 0.03 and is well inside, and the depth of 0.5 keeps it between the near and
    // far planes.
    Matrix4 toClip = Matrix4::identity();
    Matrix4::makeTranslation(&toClip, Vector3(0.0f, 0.0f, 0.5f));
    Matrix4 scale;
    Matrix4::scale(&scale, toClip, Vector3(1.0f / 640.0f, 1.0f / 360.0f, 1.0f));
    EXPECT_TRUE(text.isOnScreen(scale));
    Matrix4 moved;
    Matrix4::makeTranslation(&moved, Vector3(5000.0f, 0.0f, 0.0f));
    // 5000 / 640 is about 7.8, far to the right of the visible range that ends at 1. The clip test
    // must therefore include the text's own transform and not just the camera.
    text.setTransform(moved);
    EXPECT_FALSE(text.isOnScreen(scale));
    JText none;
    EXPECT_FALSE(none.isOnScreen(scale)) << "no size yet";
}

} // namespace
