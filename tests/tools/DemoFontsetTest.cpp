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
    ASSERT_EQ(fontset->getFontCount(), 2u);
    ASSERT_NE(fontset->getPalette(1), nullptr);
    const uint8_t heights[2] = {32, 24};
    for (uint32_t font = 0; font < 2; ++font) {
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

} // namespace
