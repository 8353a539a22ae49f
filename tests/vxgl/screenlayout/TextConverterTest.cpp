// Text conversion over a synthetic font set: the line formatter's fit and position rules, the
// break corrections, control sequences and blocks, the assembled output and shrink-to-fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FontsetTestSupport.h"
#include "LayoutTestSupport.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/TextConverter.h"

using namespace vxgl::scl;
using CFormatting = CFontRenderCmdGenarateWithFormatting::CFormatting;

namespace {

fontsetfile::Glyph glyph(uint8_t width, int8_t advance) { return scltext::metricGlyph(width, 20, 20, advance); }

// Glyph 0 (every unit not listed): 30 wide. ',' 10 wide; 'W' 95; 'n' 0 (zero width); 'i' advance 10;
// 'w' advance 99. Font 1: every unit 50 wide.
std::vector<uint8_t> testFontset() {
    fontsetfile::File file;
    file.fonts.push_back({{glyph(30, 30), glyph(10, 10), glyph(95, 95), glyph(0, 0), glyph(10, 10), glyph(99, 99)},
                          {{u',', 1}, {u'W', 2}, {u'n', 3}, {u'i', 4}, {u'w', 5}},
                          0});
    file.fonts.push_back({{glyph(50, 50)}, {}, 0});
    return fontsetfile::writeFontset(file);
}

float asFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

class TextConverterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> file = testFontset();
        fontset = vxgl::CFontset::create(file.data(), file.size());
        ASSERT_NE(fontset, nullptr);
        converter = CTextConverter::create(heap.get());
        converter->initialize(heap.get(), fontset);
        resource = prvt::sclCreateAllocatorRes(heap.get(), heap.get());
        commands.setAllocator(resource);
        bytes.setAllocator(resource);
        commands.reserve(16);
        bytes.reserve(8);
        format.alignment = 0x00;
        format.lineAlignment = 0;
    }
    void TearDown() override {
        commands.release();
        bytes.release();
        commands.setAllocator(nullptr);
        bytes.setAllocator(nullptr);
        prvt::sclReleaseRes(resource);
        converter->release();
        fontset->release();
        EXPECT_EQ(heap.usedBlocks(), 0);
    }
    void list(CTextConverter::CharList& chars, const char16_t* units) {
        for (; *units != 0; ++units)
            chars.add(uint16_t(*units));
    }
    bool convert(const char16_t* text, int32_t boxWidth = 100, int32_t boxHeight = 100) {
        commands.clear();
        bytes.clear();
        return converter->convertText({&commands, &bytes}, text, format, boxWidth, boxHeight);
    }
    // The output as one string per line: glyphs as themselves, other commands as [kind].
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < commands.getCount(); ++i) {
            const vxgl::S_SCL_FONT_RENDER_CMD& cmd = *commands.at(i);
            if (cmd.words[0] == vxgl::kFontCmdSetPosition && cmd.words[3] == (1u | 1u << 8))
                out.emplace_back();
            else if (cmd.words[0] == vxgl::kFontCmdGlyph)
                out.back() += char(cmd.words[1]);
            else
                out.back() += "[" + std::to_string(cmd.words[0]) + "]";
        }
        return out;
    }
    std::vector<uint32_t> kinds() {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < commands.getCount(); ++i)
            out.push_back(commands.at(i)->words[0]);
        return out;
    }

    scltest::TestHeap heap{1 << 22};
    vxgl::CFontset* fontset = nullptr;
    CTextConverter* converter = nullptr;
    prvt::CMemoryAllocatorRes* resource = nullptr;
    prvt::S_SCL_ARRAY_EX<vxgl::S_SCL_FONT_RENDER_CMD> commands;
    prvt::S_SCL_ARRAY_EX<char> bytes;
    S_TEXT_FORMAT format;
};

using Lines = std::vector<std::string>;

// ---- line formatter ----

class FormatterFixture : public TextConverterFixture {
protected:
    CFormatting& start(int32_t wrapMode, uint32_t rules, const char16_t* hanging = u"") {
        format.wrapMode = wrapMode;
        hangingUnits.assign(hanging, hanging + std::char_traits<char16_t>::length(hanging));
        generator = std::make_unique<CFontRenderCmdGenarateWithFormatting>(
            fontset, format, 100, 100,
            S_TEXT_CHAR_LISTS{{}, {}, {}, {hangingUnits.data(), uint32_t(hangingUnits.size())}});
        generator->getFormatting().setRules(rules);
        return generator->getFormatting();
    }
    std::vector<uint16_t> hangingUnits;
    std::unique_ptr<CFontRenderCmdGenarateWithFormatting> generator;
};

TEST_F(FormatterFixture, WidthLimitsHangingAndUnboundedLines) {
    CFormatting& f = start(0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.addChar(u'A', 0), CFormatting::kAccepted);
    EXPECT_EQ(f.addChar(u'A', 0), CFormatting::kNoFit);
    EXPECT_EQ(f.getCurrentLine().width, 90) << "the refused glyph is taken out again";
    EXPECT_EQ(f.getGlyphCount(), 3);

    CFormatting& h = start(0, kTextRuleHanging, u",");
    EXPECT_EQ(h.getHangingAllowance(), 10);
    EXPECT_EQ(h.addChar(u'W', 0), CFormatting::kTooWide) << "95 alone is past the limit 90";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h.addChar(u'A', 0), CFormatting::kAccepted);
    EXPECT_EQ(h.addChar(u'i', 0), CFormatting::kNoFit) << "an ordinary glyph stops at 90";
    EXPECT_EQ(h.addChar(u',', 0), CFormatting::kAccepted);
    EXPECT_EQ(h.addChar(u',', 0), CFormatting::kAccepted) << "hanging characters go past the box";
    EXPECT_EQ(h.getCurrentLine().width, 110);

    CFormatting& u = start(2, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(u.addChar(u'A', 0), CFormatting::kAccepted);
    EXPECT_TRUE(u.addAdvance(500));
    EXPECT_TRUE(u.addObject(500, 10, 0));
    EXPECT_EQ(u.getCurrentLine().width, 1300);
}

TEST_F(FormatterFixture, NoBreakSpaceAtALineStartAndBreakRefusals) {
    CFormatting& f = start(0, 0);
    EXPECT_EQ(f.addChar(0xA0, 0), CFormatting::kAccepted) << "the first line may start with it";
    EXPECT_EQ(f.breakLine(), CFormatting::kBreakRefused) << "a line ending in a no-break space";
    EXPECT_TRUE(f.undoElement(nullptr));
    EXPECT_EQ(f.breakLine(), CFormatting::kAccepted) << "an empty line breaks";
    EXPECT_EQ(f.addChar(0xA0, 0), CFormatting::kNoLineStart) << "even with the rule off";
    std::vector<uint16_t> drop = {0xA0};
    format.wrapMode = 0;
    CFontRenderCmdGenarateWithFormatting dropping(fontset, format, 100, 100,
                                                  S_TEXT_CHAR_LISTS{{}, {drop.data(), 1}, {}, {}});
    CFormatting& d = dropping.getFormatting();
    EXPECT_EQ(d.breakLine(), CFormatting::kAccepted);
    EXPECT_EQ(d.addChar(0xA0, 0), CFormatting::kDropAtLineStart);
}

TEST_F(FormatterFixture, TheLineBuffersEndAt1024Glyphs) {
    CFormatting& f = start(2, 0);
    for (int i = 0; i < CFormatting::kLineGlyphs; ++i)
        ASSERT_EQ(f.addChar(u'n', 0), CFormatting::kAccepted) << i;
    EXPECT_EQ(f.addChar(u'n', 0), CFormatting::kLineFull);
    format.wrapMode = 2;
    std::u16string zeros(1025, u'n');
    EXPECT_FALSE(convert(zeros.c_str())) << "the 1,025th glyph fails the conversion";
    EXPECT_EQ(commands.getCount(), 0u);
    zeros.pop_back();
    EXPECT_TRUE(convert(zeros.c_str()));
}

TEST_F(FormatterFixture, UndoingABreakRestoresTheLineExactly) {
    CFormatting& f = start(0, 0);
    f.addChar(u'A', 0);
    f.addChar(u'7', 0);
    ASSERT_TRUE(f.addObject(20, 40, 2));
    const CFormatting::S_LINE_FORMAT before = f.getCurrentLine();
    const int32_t state = f.getWordState();
    ASSERT_EQ(f.breakLine(), CFormatting::kAccepted);
    f.addChar(u'B', 0);
    CFormatting::DISP_ELEMENT element;
    ASSERT_TRUE(f.undoElement(&element));
    ASSERT_TRUE(f.undoElement(&element));
    EXPECT_EQ(element.kind, CFormatting::kElementBreak);
    EXPECT_TRUE(f.getLines().empty());
    EXPECT_EQ(f.getGlyphCount(), 2);
    EXPECT_EQ(std::u16string(f.getLineUnits()), u"A7");
    EXPECT_EQ(f.getCurrentLine().width, before.width);
    EXPECT_EQ(f.getCurrentLine().fixedWidth, 20);
    EXPECT_EQ(f.getWordState(), state);
    ASSERT_EQ(f.breakLine(), CFormatting::kAccepted);
    EXPECT_EQ(f.getLines()[0].lineHeight, 20);
    EXPECT_EQ(f.getLines()[0].extraHeight, 24) << "a bottom-aligned object 20 over the glyphs: 20 + 4 above";
}

TEST_F(TextConverterFixture, LinePositionsInTheBox) {
    struct Case {
        uint8_t alignment;
        uint8_t lineAlignment;
        const char16_t* text;
        std::vector<std::pair<float, float>> positions;
    } const cases[] = {
        {0x01, 0, u"A\nA\nA", {{0, 20}, {0, 40}, {0, 60}}},
        {0x02, 0, u"A\nA\nA", {{0, 39}, {0, 59}, {0, 79}}},
        {0x20, 0, u"iiii\niiii\niiii\niiii", {{59, 0}, {59, 20}, {59, 40}, {59, 60}}},
        {0x00, 2, u"iiiiiiiiii\niiiiii", {{0, 0}, {20, 20}}},
        {0x00, 3, u"iiiiiiiiii\niiiiii", {{0, 0}, {40, 20}}},
    };
    for (const Case& c : cases) {
        format.alignment = c.alignment;
        format.lineAlignment = c.lineAlignment;
        ASSERT_TRUE(convert(c.text, 100, 100));
        std::vector<std::pair<float, float>> got;
        for (uint32_t i = 0; i < commands.getCount(); ++i)
            if (commands.at(i)->words[0] == vxgl::kFontCmdSetPosition)
                got.emplace_back(asFloat(commands.at(i)->words[1]), asFloat(commands.at(i)->words[2]));
        EXPECT_EQ(got, c.positions) << int(c.alignment) << " " << int(c.lineAlignment);
    }
}

// ---- break corrections ----

TEST_F(TextConverterFixture, BreakCorrections) {
    list(converter->getNoLineStartChars(), u". ");
    list(converter->getDropAtLineStartChars(), u" ");
    list(converter->getNoLineEndChars(), u"(");
    struct Case {
        const char16_t* text;
        int32_t wrapMode;
        uint32_t options;
        bool ok;
        Lines lines;
    } const cases[] = {
        {u"ABXY", 0, 0, true, {"ABX", "Y"}},
        {u"ABX.", 0, kTextRuleNoLineStart, true, {"AB", "X."}},
        {u"ABX.", 0, 0, true, {"ABX", "."}},
        {u"ABX Y", 0, kTextRuleNoLineStart, true, {"ABX", "Y"}},
        {u"AB(X", 0, kTextRuleNoLineEnd, true, {"AB", "(X"}},
        {u"A BXY", 1, 0, true, {"A ", "BXY"}},
        // Words kept together with the no-line-end rule (the game's texts): an opening bracket
        // goes down with the word after it instead of ending the line.
        {u"A (BX", 1, kTextRuleNoLineEnd, true, {"A ", "(BX"}},
        {u"A (BX", 1, 0, true, {"A (", "BX"}},
        {u"ABXYZ", 1, 0, false, {}},
        {u"A 123", 0, kTextRuleKeepDigits, true, {"A ", "123"}},
        {u"A 1234", 0, kTextRuleKeepDigits, false, {}},
        // A no-line-start character right after a forced break moves that break back a glyph.
        {u"AB\n.C", 0, kTextRuleNoLineStart, true, {"A", "B.C"}},
        // A forced break ends the word, so the next word starts freely and wraps as a whole.
        {u"AB\nCD", 1, 0, true, {"AB", "CD"}},
        {u"AB\nC DE", 1, 0, true, {"AB", "C ", "DE"}},
    };
    for (const Case& c : cases) {
        format.wrapMode = c.wrapMode;
        format.options = c.options;
        const std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(convert(c.text), c.ok) << name;
        if (c.ok)
            EXPECT_EQ(lines(), c.lines) << name;
        else
            EXPECT_EQ(commands.getCount(), 0u) << name;
    }
}

TEST_F(TextConverterFixture, CommandsTakenBackComeBackInOrder) {
    converter->setTagCallback(
        [](CFontRenderCmdGenarateWithFormatting* generator, uint8_t code, const char16_t*) {
            return code == 0x01 && generator->setColor(0xFF0000FFu);
        },
        false);
    list(converter->getNoLineStartChars(), u".");
    format.options = kTextRuleNoLineStart;
    ASSERT_TRUE(convert(u"ABX^01."));
    EXPECT_EQ(lines(), (Lines{"AB", "X[6]."}));
}

TEST_F(TextConverterFixture, GlyphsAreMeasuredInTheirOwnFont) {
    // A glyph given a font other than the current one takes that font's width: two 50-wide glyphs
    // fill the 100-wide line, where three 30-wide ones of the current font would have fitted.
    CFontRenderCmdGenarateWithFormatting generator(fontset, format, 100, 100, S_TEXT_CHAR_LISTS{});
    EXPECT_TRUE(generator.addGlyph(u'A', 1));
    EXPECT_TRUE(generator.addGlyph(u'A', 1));
    EXPECT_EQ(generator.getFormatting().getCurrentLine().width, 100);
    EXPECT_TRUE(generator.addGlyph(u'A', -1));
    EXPECT_EQ(generator.getFormatting().getCurrentLine().width, 30) << "the 30-wide glyph wraps";

    // Glyphs taken back by a correction come back in the font they were written in, not in the
    // font current when the correction runs: "C" (font 0) moves down next to "." (font 1).
    converter->setTagCallback(
        [](CFontRenderCmdGenarateWithFormatting* g, uint8_t code, const char16_t*) {
            return code == 0x01 && g->setFont(1);
        },
        false);
    list(converter->getNoLineStartChars(), u".");
    format.options = kTextRuleNoLineStart;
    S_TEXT_EXTENT extent;
    ASSERT_TRUE(converter->measureText(&extent, u"ABC^01.", format, 100, 100));
    EXPECT_EQ(extent.lineCount, 2);
    EXPECT_EQ(extent.width, 80) << "30 for C in font 0 and 50 for the full stop in font 1";
}

// ---- control sequences and output ----

TEST_F(TextConverterFixture, ControlSequences) {
    std::vector<std::pair<uint32_t, std::u16string>> seen;
    static std::vector<std::pair<uint32_t, std::u16string>>* record;
    record = &seen;
    converter->setTagCallback(
        [](CFontRenderCmdGenarateWithFormatting* generator, uint8_t code, const char16_t* argument) {
            record->emplace_back(code, argument);
            return code == 0 && generator->newLine();
        },
        false);
    format.wrapMode = 2;
    struct Case {
        const char16_t* text;
        Lines lines;
    } const cases[] = {
        {u"AB^00XY", {"AB", "XY"}},
        {u"^G1x", {"x"}},
        {u"^fe~LEFT~", {"~LEFT~"}},
        {u"^FE~MIDDLE~ab", {"ab"}},
        {u"ab^01~RE", {"ab"}},
        {u"ab^0", {"ab"}},
        {u"a\r\nb", {"a", "b"}},
        {u"a\nb", {"a", "b"}},
        {u"a\r", {"a", ""}},
        {u"", {""}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(convert(c.text));
        EXPECT_EQ(lines(), c.lines) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    EXPECT_EQ(seen.front(), (std::pair<uint32_t, std::u16string>{0, u""}));

    seen.clear();
    std::u16string longArgument = u"^05~" + std::u16string(256, u'a') + u"b~c";
    ASSERT_TRUE(convert(longArgument.c_str()));
    EXPECT_TRUE(seen.empty()) << "a 256-unit argument drops the sequence";
    EXPECT_EQ(lines(), (Lines{"b~c"})) << "parsing goes on at the 257th unit";
    longArgument = u"^05~" + std::u16string(255, u'a') + u"~c";
    ASSERT_TRUE(convert(longArgument.c_str()));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second.size(), 255u);
}

TEST_F(TextConverterFixture, EmptyTextAndOffsets) {
    int32_t lineCount = 0;
    S_TEXT_EXTENT size;
    ASSERT_TRUE(converter->generateCommands({&commands, &bytes}, u"", format, 100, 100, &lineCount, &size, nullptr));
    EXPECT_EQ(kinds(), std::vector<uint32_t>{vxgl::kFontCmdSetPosition});
    EXPECT_EQ(lineCount, 1);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 20) << "the base line height";
    EXPECT_TRUE(converter->convertText({&commands, &bytes}, nullptr, format, 100, 100));

    format.offsetX = -2.25f;
    format.offsetY = 1.5f;
    ASSERT_TRUE(convert(u"A"));
    EXPECT_EQ(asFloat(commands.at(0)->words[1]), -2.75f);
    EXPECT_EQ(asFloat(commands.at(0)->words[2]), 1.5f);

    CTextConverter* bare = CTextConverter::create(heap.get());
    EXPECT_FALSE(bare->convertText({&commands, &bytes}, u"A", format, 100, 100)) << "not initialised";
    bare->release();
}

TEST_F(TextConverterFixture, MeasureGivesWidestLineHeightAndCount) {
    S_TEXT_EXTENT extent;
    ASSERT_TRUE(converter->measureText(&extent, u"AB\nAAAAA", format, 100, 100));
    EXPECT_EQ(extent.width, 90);
    EXPECT_EQ(extent.height, 60);
    EXPECT_EQ(extent.lineCount, 3);
}

// ---- alignment blocks ----

class BlockFixture : public TextConverterFixture {
protected:
    void SetUp() override {
        TextConverterFixture::SetUp();
        format.spacing = 2;
        format.wrapMode = 2;
    }
};

TEST_F(BlockFixture, BlocksAreAlignedInTheBox) {
    ASSERT_TRUE(convert(u"^FE~CENTER~ii^FF~CENTER~"));
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{3, 4, 3, 19, 0, 0, 5, 20}));
    EXPECT_EQ(asFloat(commands.at(2)->words[1]), 39.0f) << "(100 - 22) / 2";
    EXPECT_EQ(commands.at(2)->words[3], 1u) << "x only";
    EXPECT_EQ(commands.at(1)->words[3], 1u | 1u << 8) << "push keeps both";

    ASSERT_TRUE(convert(u"^FE~RIGHT~ii^FF~RIGHT~"));
    EXPECT_EQ(asFloat(commands.at(2)->words[1]), 78.0f);

    ASSERT_TRUE(convert(u"^FE~CENTER=ab~i^FF~CENTER~"));
    ASSERT_EQ(bytes.getCount(), 4u);
    EXPECT_EQ(std::string(bytes.at(0), 4), std::string("a\0b\0", 4));
    const vxgl::S_SCL_FONT_RENDER_CMD& open = *commands.at(3);
    EXPECT_EQ(open.words[0], 19u);
    EXPECT_EQ(open.words[1], 2u);
    EXPECT_EQ(open.words[2], 1u);
    EXPECT_EQ(open.words[3], 0u);
    EXPECT_EQ(open.words[4], 4u);
}

TEST_F(BlockFixture, MismatchedEarlyAndUserBlocksInsertNothing) {
    for (const char16_t* text : {u"^FE~RIGHT~ii^FF~LEFT~", u"^FE~LEFT~i^FF~LEFT~^FF~LEFT~i"}) {
        ASSERT_TRUE(convert(text));
        for (uint32_t kind : kinds())
            EXPECT_TRUE(kind != 4 && kind != 5) << "no insertions at all";
    }
    ASSERT_TRUE(convert(u"^FE~USER=ab~i^FF~USER~"));
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{3, 19, 0, 20}));
    const vxgl::S_SCL_FONT_RENDER_CMD& open = *commands.at(1);
    EXPECT_EQ(open.words[1], 0u);
    EXPECT_EQ(open.words[3], 0u);
    ASSERT_TRUE(convert(u"^FE~LEFT~i^FF~LEFT~"));
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{3, 4, 3, 19, 0, 5, 20}));
    ASSERT_TRUE(convert(u"^FE~LEFT~i"));
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{3, 19, 0})) << "a block never closed gets nothing";
}

TEST_F(BlockFixture, LongBlocksAreMeasuredWholeAndNestingShiftsInsertions) {
    format.spacing = 0;
    format.scaleX = 0.1f; // advance 10 becomes 1
    const std::u16string run(300, u'i');
    const std::u16string text = u"^FE~RIGHT~" + run + u"^FF~RIGHT~";
    ASSERT_TRUE(convert(text.c_str(), 1000));
    EXPECT_EQ(asFloat(commands.at(2)->words[1]), 700.0f) << "all 300 glyphs count";

    format.scaleX = 1.0f;
    ASSERT_TRUE(convert(u"^FE~LEFT~i^FE~RIGHT~i^FF~RIGHT~^FF~LEFT~"));
    // The inner block's insertions land at indexes the outer ones have already shifted.
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{3, 4, 3, 4, 3, 19, 0, 5, 19, 0, 20, 5, 20}));
}

// ---- shrink to fit ----

TEST_F(TextConverterFixture, ShrinkToFit) {
    format.spacing = 2;
    format.alignment = 0x11;
    S_TEXT_FORMAT working;
    for (bool keepHeight : {false, true}) {
        commands.clear();
        ASSERT_TRUE(converter->convertTextToFit({&commands, &bytes}, &working, u"ww", format, 100, 100, keepHeight));
        EXPECT_FLOAT_EQ(working.scaleX, 0.495f);
        EXPECT_FLOAT_EQ(working.scaleY, keepHeight ? 1.0f : 0.495f);
        EXPECT_EQ(working.spacing, 0);
        EXPECT_EQ(kinds(), (std::vector<uint32_t>{3, 0, 0}));
        // Re-measured: two glyphs of trunc(99 x 0.495) = 49.
        EXPECT_FLOAT_EQ(asFloat(commands.at(0)->words[1]), 1.0f);
        const float height = keepHeight ? 20.0f : 20.0f * 0.495f;
        EXPECT_FLOAT_EQ(asFloat(commands.at(0)->words[2]), (100.0f - height) * 0.5f);
    }
    format.spacing = 0;
    commands.clear();
    ASSERT_TRUE(converter->convertTextToFit({&commands, &bytes}, &working, u"iiiiiiii", format, 100, 100, false));
    EXPECT_EQ(working.scaleX, 1.0f) << "80 fits";
    EXPECT_EQ(asFloat(commands.at(0)->words[1]), 10.0f);
    commands.clear();
    ASSERT_TRUE(converter->convertTextToFit({&commands, &bytes}, &working, u"ii\nii", format, 100, 100, false));
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{3, 0, 0, 0, 0})) << "the LF is removed";
}

TEST_F(TextConverterFixture, ShrinkToFitFailures) {
    converter->setTagCallback(
        [](CFontRenderCmdGenarateWithFormatting* generator, uint8_t code, const char16_t*) {
            return code == 0 ? generator->newLine() : generator->addObjectCallback(0, 120);
        },
        false);
    S_TEXT_FORMAT working;
    format.scaleX = 3.0f;
    for (const char16_t* text : {u"i^00i", u"^01i"}) {
        EXPECT_FALSE(converter->convertTextToFit({&commands, &bytes}, &working, text, format, 100, 100, false));
        EXPECT_EQ(commands.getCount(), 0u);
        EXPECT_EQ(working.scaleX, 3.0f) << "left a copy of the format";
    }
    EXPECT_TRUE(converter->convertTextToFit({&commands, &bytes}, &working, nullptr, format, 100, 100, false));
}

} // namespace
