// The demo set's layout font set: one file in every language's layout folder that the font set
// loader takes, with DejaVu glyphs for Latin text and the box for the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "screenlayout/Fontset.h"

namespace {

TEST(DemoFontsetTest, EveryLanguageHasTheLayoutFontSet) {
    demodata::DemoDataSet set;
    demodata::writeDemoFontsets(set);
    std::vector<std::string> names;
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        names.push_back(entry.input.name);
        EXPECT_EQ(entry.archive, "PACK00_01.PAK");
        EXPECT_EQ(entry.input.data, set.entries()[0].input.data) << "one font set for every language";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"\\data\\x64\\res_en\\layout\\default.g1n",
                                               "\\data\\x64\\res_ch\\layout\\default.g1n",
                                               "\\data\\x64\\res_jp\\layout\\default.g1n"}));
    ASSERT_FALSE(names.empty());

    const std::vector<uint8_t>& bytes = set.entries()[0].input.data;
    vxgl::CFontset* fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
    ASSERT_NE(fontset, nullptr);
    ASSERT_EQ(fontset->getFontCount(), 3u);
    ASSERT_NE(fontset->getPalette(1), nullptr);
    const uint8_t heights[3] = {32, 24, uint8_t(demodata::kCellFontPixels)};
    for (uint32_t font = 0; font < 3; ++font) {
        const uint8_t* table = fontset->getFontTable(font);
        const uint8_t* box = vxgl::fontsetGlyph(table, u'\u3042');
        EXPECT_EQ(box[1], heights[font]) << "the reference glyph gives the line height: " << font;
        EXPECT_NE(vxgl::fontsetGlyph(table, u'A'), box) << font;
        EXPECT_NE(vxgl::fontsetGlyph(table, u'\u00E9'), box) << font;
        EXPECT_GT(vxgl::measureFontsetText(table, false, 1.0f, u"Nerith", 10), heights[font]) << font;
    }
    const int32_t regular = vxgl::measureFontsetText(fontset->getFontTable(0), false, 1.0f, u"m", 1);
    EXPECT_GT(regular, vxgl::measureFontsetText(fontset->getFontTable(1), false, 1.0f, u"m", 1));
    fontset->release();
}

// A message window sized to its text gives each character a cell 48 units across at text scale 1
// (the pane's font height), each line that height and the pane's line spacing. The demo field
// window sets its message in the fixed-pitch font, so a line of the widest fitted length fills its
// cells, and the lines of the tallest fitted window fit its height: with the proportional face a
// line took about a third of its cells.
TEST(DemoFontsetTest, TheFieldWindowsMessageFillsTheCellsItsWindowIsFittedTo) {
    demodata::DemoDataSet set;
    demodata::writeDemoFontsets(set);
    ASSERT_FALSE(set.entries().empty());
    const std::vector<uint8_t>& bytes = set.entries()[0].input.data;
    vxgl::CFontset* fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
    ASSERT_NE(fontset, nullptr);

    const layoutfile::LayoutPaneDescription* message = nullptr;
    for (const auto& [name, layout] : demodata::hudLayoutDescriptions())
        if (name == "05_field_window")
            for (const layoutfile::LayoutPaneDescription& pane : layout.panes)
                if (pane.name == "Txt_win_txt_00")
                    message = &pane;
    ASSERT_NE(message, nullptr);
    ASSERT_LT(message->fontIndex, fontset->getFontCount());
    const uint8_t* table = fontset->getFontTable(message->fontIndex);
    const float scale = message->textScale;
    const int32_t cell = int32_t(48.0f * scale);
    ASSERT_GT(cell, 0);
    for (const char16_t* line : {u"Save to this file?", u"Shall I show you the way to class?", u"iiiiiiiiii",
                                 u"WWWWWWWWWW", u"Mm, 1.5 km."}) {
        const int32_t length = int32_t(std::char_traits<char16_t>::length(line));
        const int32_t drawn = vxgl::measureFontsetText(table, false, scale, line, length);
        EXPECT_LE(drawn, length * cell + length) << "a character takes its cell";
        EXPECT_GE(drawn, length * cell - length) << "a character fills its cell";
    }
    // Three lines (the most a field window fits) in three rows of the cell and the spacing, with
    // the text pane's margin of 34 x 0.5 units.
    const int32_t lineHeight = int32_t(float(vxgl::fontsetGlyph(table, u'\u3042')[1]) * scale) + message->lineSpacing;
    const int32_t fitted = 3 * cell + 4 * message->lineSpacing + 17;
    EXPECT_GE(fitted, 3 * lineHeight - message->lineSpacing);
    fontset->release();
}

} // namespace
