// The demo set's drawn pictures: the block encoder keeps what it is given, the boot logos are
// block textures of the screen's picture with their names where the screen shows them, text sets
// DejaVu glyphs, and the layouts' sheets and icons are drawn pictures, each in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "DemoArt.h"
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "SpriteSheetWriter.h"
#include "TempFolder.h"
#include "TextureFileWriter.h"

namespace {

using demodata::art::Canvas;
using demodata::art::Colour;
using demodata::art::rgb;

// The texels of 4 x 4 blocks as the device reads them (four-colour blocks; a block whose first end
// is not above the second is a three-colour block with a transparent fourth entry).
std::vector<Colour> decodeBlocks(const uint8_t* blocks, uint32_t width, uint32_t height) {
    std::vector<Colour> texels(size_t(width) * height);
    auto unpack = [](uint16_t v) {
        return Colour{uint8_t(((v >> 11) & 31) * 255 / 31), uint8_t(((v >> 5) & 63) * 255 / 63),
                      uint8_t((v & 31) * 255 / 31), 255};
    };
    for (uint32_t by = 0; by < height / 4; ++by)
        for (uint32_t bx = 0; bx < width / 4; ++bx) {
            const uint8_t* b = blocks + (size_t(by) * (width / 4) + bx) * 8;
            const uint16_t e0 = uint16_t(b[0] | b[1] << 8), e1 = uint16_t(b[2] | b[3] << 8);
            const Colour c0 = unpack(e0), c1 = unpack(e1);
            Colour palette[4] = {c0, c1, {}, {}};
            if (e0 > e1) {
                palette[2] = demodata::art::mix(c0, c1, 1.0f / 3.0f);
                palette[3] = demodata::art::mix(c0, c1, 2.0f / 3.0f);
            } else {
                palette[2] = demodata::art::mix(c0, c1, 0.5f);
                palette[3] = {0, 0, 0, 0};
            }
            const uint32_t indices = uint32_t(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24);
            for (uint32_t i = 0; i < 16; ++i)
                texels[(size_t(by) * 4 + i / 4) * width + bx * 4 + i % 4] = palette[(indices >> (2 * i)) & 3];
        }
    return texels;
}

int channelDifference(Colour a, Colour b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// How many texels of the rectangle are within tolerance of the colour.
size_t countNear(const Canvas& canvas, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Colour colour,
                 int tolerance) {
    size_t count = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            count += channelDifference(canvas.at(x, y), colour) <= tolerance ? 1 : 0;
    return count;
}

TEST(DemoArtTest, BlocksDecodeToTheTexelsTheyWereMadeFrom) {
    // A flat ground, a block of one colour, anti-aliased text and a gradient: every block decodes
    // opaque and close to its texels, flat blocks to the ground's 5:6:5 colour.
    Canvas canvas(64, 32, rgb(0x303848));
    std::string error;
    ASSERT_TRUE(demodata::art::drawText(canvas, demodata::art::Face::SansBold, 24, "Ag", 2.0f, 24.0f, rgb(0xF0E0C0),
                                        0.0f, &error))
        << error;
    Canvas ramp(16, 16);
    ramp.horizontalGradient(rgb(0x000000), rgb(0xFFFFFF));
    canvas.draw(ramp, 44, 8);
    const std::vector<uint8_t> blocks = demodata::art::encodeBlocks(canvas);
    ASSERT_EQ(blocks.size(), size_t(64 / 4) * (32 / 4) * 8);
    const std::vector<Colour> texels = decodeBlocks(blocks.data(), 64, 32);
    int worst = 0;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            ASSERT_EQ(texels[y * 64 + x].a, 255) << "a three-colour block at " << x << ", " << y;
            worst = std::max(worst, channelDifference(texels[y * 64 + x], canvas.at(x, y)));
        }
    EXPECT_LE(worst, 48) << "text and ramp blocks stay near their texels";
    EXPECT_LE(channelDifference(texels[31 * 64 + 0], rgb(0x303848)), 4);
    EXPECT_LE(channelDifference(texels[0], texels[63]), 0) << "flat blocks decode alike";
}

TEST(DemoArtTest, FlatBlocksKeepTheirColourWithinTwoLevelsSoAGradientOfThemDoesNotBand) {
    // 256 blocks of one colour each: a grey ramp through every level in red and blue, green
    // running faster; and a vertical gradient drawn small and scaled four times, as the gallery's
    // grounds are, so that each block is one texel of it. Snapped to one 5:6:5 colour, red and blue
    // would step by 8 levels and miss by up to 4.
    Canvas canvas(256, 16);
    for (uint32_t n = 0; n < 256; ++n) {
        const Colour colour{uint8_t(n), uint8_t((n * 7) % 256), uint8_t(255 - n), 255};
        for (uint32_t i = 0; i < 16; ++i)
            canvas.blend(int32_t((n % 64) * 4 + i % 4), int32_t((n / 64) * 4 + i / 4), colour, 1.0f);
    }
    Canvas small(4, 64);
    small.verticalGradient(rgb(0x5C6490), rgb(0xB8602C));
    Canvas scaled(16, 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            scaled.blend(int32_t(x), int32_t(y), small.at(x / 4, y / 4), 1.0f);
    for (const Canvas* picture : {&canvas, &scaled}) {
        const std::vector<uint8_t> blocks = demodata::art::encodeBlocks(*picture);
        ASSERT_EQ(blocks.size(), size_t(picture->width() / 4) * (picture->height() / 4) * 8);
        const std::vector<Colour> texels = decodeBlocks(blocks.data(), picture->width(), picture->height());
        int misses = 0;
        for (uint32_t y = 0; y < picture->height(); ++y)
            for (uint32_t x = 0; x < picture->width(); ++x) {
                const Colour got = texels[size_t(y) * picture->width() + x], wanted = picture->at(x, y);
                if ((got.a != 255 || channelDifference(got, wanted) > 2) && ++misses <= 4)
                    ADD_FAILURE() << picture->width() << " x " << picture->height() << " at " << x << ", " << y
                                  << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a)
                                  << " for " << int(wanted.r) << " " << int(wanted.g) << " " << int(wanted.b);
            }
        EXPECT_EQ(misses, 0);
    }
}

TEST(DemoArtTest, TheBootLogosAreBlockTexturesWithTheirNamesInTheScreensMiddle) {
    demodata::DemoDataSet set;
    demodata::writeDemoTextures(set);
    const struct {
        const char* file;
        Colour ground, ink;
    } logos[] = {{"logo_tern.g1t", rgb(0xF0E0C0), rgb(0x303848)}, {"logo_vx.g1t", rgb(0x1C7CC8), rgb(0xF4F6FA)}};
    for (const auto& logo : logos) {
        std::vector<std::vector<uint8_t>> files;
        for (const demodata::DemoDataSet::Entry& entry : set.entries())
            if (entry.input.name.size() > 14 && entry.input.name.find(std::string("\\ipu\\") + logo.file) != std::string::npos)
                files.push_back(entry.input.data);
        ASSERT_EQ(files.size(), 3u) << logo.file << ": one in every language";
        std::string text, problem;
        ASSERT_TRUE(texfile::describeTextureFile(files[0].data(), files[0].size(), &text, &problem)) << problem;
        EXPECT_NE(text.find("code 6, 2048x1024, 1 mips"), std::string::npos) << text;
        // The file ends with the texels' blocks; the screen shows the top-left 1280 x 720 of them.
        const size_t blockBytes = size_t(2048 / 4) * (1024 / 4) * 8;
        ASSERT_GT(files[0].size(), blockBytes);
        const std::vector<Colour> texels = decodeBlocks(files[0].data() + files[0].size() - blockBytes, 2048, 1024);
        Canvas screen(1280, 720);
        for (uint32_t y = 0; y < 720; ++y)
            for (uint32_t x = 0; x < 1280; ++x)
                screen.blend(int32_t(x), int32_t(y), texels[size_t(y) * 2048 + x], 1.0f);
        // The ground in the corners, the name's ink in the middle band and nowhere near the edges.
        for (const auto& [x, y] : {std::pair{8u, 8u}, {1270u, 8u}, {8u, 710u}, {1270u, 710u}})
            EXPECT_LE(channelDifference(screen.at(x, y), logo.ground), 40) << logo.file << " " << x << ", " << y;
        const size_t inkInName = countNear(screen, 380, 230, 900, 480, logo.ink, 24);
        EXPECT_GT(inkInName, 20000u) << logo.file << ": the name's letters";
        EXPECT_EQ(countNear(screen, 0, 0, 1280, 60, logo.ink, 24), 0u) << logo.file;
        EXPECT_EQ(countNear(screen, 0, 0, 200, 720, logo.ink, 24), 0u) << logo.file;
    }
}

TEST(DemoArtTest, TextSetsGlyphsAndRefusesAFaceThatCannotBeSized) {
    std::string error;
    float plain = 0.0f, spaced = 0.0f;
    ASSERT_TRUE(demodata::art::textWidth(demodata::art::Face::Sans, 32, "NERITH", 0.0f, &plain, &error)) << error;
    ASSERT_TRUE(demodata::art::textWidth(demodata::art::Face::Sans, 32, "NERITH", 4.0f, &spaced, &error)) << error;
    EXPECT_GT(plain, 6 * 16.0f);
    EXPECT_FLOAT_EQ(spaced - plain, 5 * 4.0f) << "spacing between the six letters";
    Canvas canvas(200, 48);
    ASSERT_TRUE(demodata::art::drawTextCentred(canvas, demodata::art::Face::Sans, 32, "NERITH", 100.0f, 36.0f,
                                               rgb(0xFFFFFF), 0.0f, &error));
    const size_t lit = countNear(canvas, 0, 0, 200, 48, rgb(0xFFFFFF), 8);
    EXPECT_GT(lit, 300u);
    EXPECT_EQ(countNear(canvas, 0, 0, 200 / 2 - uint32_t(plain / 2) - 2, 48, rgb(0xFFFFFF), 200), 0u)
        << "nothing left of the centred line";
    float width = 0.0f;
    EXPECT_FALSE(demodata::art::textWidth(demodata::art::Face::Sans, 0, "x", 0.0f, &width, &error));
    EXPECT_NE(error.find("cannot be sized"), std::string::npos) << error;
}

TEST(DemoArtTest, IconsDifferByNameAndPadButtonsAreDrawn) {
    // Each of the item and skill icons is a picture of its own, in the panel's frame.
    std::set<std::vector<uint8_t>> distinct;
    for (const char* name : {"cmn_item_icon_0", "cmn_item_icon_1", "cmn_item_icon_2", "cmn_item_icon_3"}) {
        const Canvas icon = demodata::art::icon(name, 32);
        ASSERT_EQ(icon.width(), 32u);
        EXPECT_LE(channelDifference(icon.at(16, 0), demodata::art::palette::kFrame), 60) << name;
        distinct.insert(icon.rgba());
    }
    EXPECT_GE(distinct.size(), 3u);
    std::string error;
    Canvas cross, circle, shoulder;
    ASSERT_TRUE(demodata::art::padButton("pad_cross", 32, &cross, &error)) << error;
    ASSERT_TRUE(demodata::art::padButton("pad_circle", 32, &circle, &error)) << error;
    ASSERT_TRUE(demodata::art::padButton("pad_l1", 32, &shoulder, &error)) << error;
    EXPECT_NE(cross.rgba(), circle.rgba());
    EXPECT_GT(countNear(shoulder, 4, 8, 28, 24, demodata::art::palette::kText, 40), 10u) << "the tab's label";
    EXPECT_EQ(cross.at(0, 0).a, 0) << "the disc leaves its corners clear";

    // The sticks (the help line's Move) are drawn as sticks, a light cap on a round well, not as
    // their names' letters "L0" and "R0" on a tab.
    Canvas left, right;
    ASSERT_TRUE(demodata::art::padButton("pad_l0", 32, &left, &error)) << error;
    ASSERT_TRUE(demodata::art::padButton("pad_r0", 32, &right, &error)) << error;
    for (const Canvas* stick : {&left, &right}) {
        EXPECT_GT(countNear(*stick, 8, 8, 24, 24, demodata::art::palette::kFrame, 40), 150u) << "the cap";
        EXPECT_EQ(stick->at(0, 0).a, 0) << "round";
        EXPECT_GT(stick->at(16, 2).a, 0) << "the well reaches up to the edge";
    }
    EXPECT_NE(left.rgba(), right.rgba()) << "each stick's letter";
}

TEST(DemoArtTest, ItemSkillAndEvaluationIconsAreOnePictureEachInTheirSheetsUnderTheNamesTheirListsGive) {
    // Every picture number draws a picture of its own.
    std::set<std::vector<uint8_t>> items, skills, marks;
    for (uint32_t n = 0; n < demodata::art::kDemoIconCount; ++n) {
        items.insert(demodata::art::itemIcon(n, 48).rgba());
        skills.insert(demodata::art::skillIcon(n, 48).rgba());
    }
    for (uint32_t n = 0; n < 5; ++n)
        marks.insert(demodata::art::evaluationIcon(n, 48).rgba());
    EXPECT_EQ(items.size(), demodata::art::kDemoIconCount);
    EXPECT_EQ(skills.size(), demodata::art::kDemoIconCount);
    EXPECT_EQ(marks.size(), 5u);
    // A screen finds a picture number's entry in a layout list and the picture of that name in the
    // list's sheet: every entry of the item, skill and monster icon lists is a picture of its sheet.
    demodata::DemoDataSet set;
    demodata::writeCoreTables(set);
    demodata::writeDemoSpriteSheets(set);
    const auto file = [&set](const std::string& suffix) -> const std::vector<uint8_t>* {
        for (const demodata::DemoDataSet::Entry& entry : set.entries())
            if (entry.input.name.ends_with(suffix))
                return &entry.input.data;
        return nullptr;
    };
    const struct {
        const char* list;
        const char* sheet;
        size_t entries;
    } pairs[] = {{"\\layout\\item_icon.xml", "external\\x0_cmn_item_icon.vslt", 16},
                 {"\\layout\\skill_icon.xml", "external\\x0_cmn_skl_icon.vslt", 16},
                 {"\\layout\\battle_target_icon.xml", "external\\x0_btl_enemy_icon.vslt", 8}};
    for (const auto& pair : pairs) {
        const std::vector<uint8_t>* list = file(pair.list);
        const std::vector<uint8_t>* sheet = file(pair.sheet);
        ASSERT_NE(list, nullptr) << pair.list;
        ASSERT_NE(sheet, nullptr) << pair.sheet;
        std::string text;
        ASSERT_TRUE(spritesheet::describeSheet(*sheet, &text)) << text;
        const std::string xml(list->begin(), list->end());
        size_t found = 0;
        for (size_t at = xml.find("filename=\""); at != std::string::npos; at = xml.find("filename=\"", at + 1)) {
            const size_t begin = at + 10;
            const std::string name = xml.substr(begin, xml.find('"', begin) - begin);
            EXPECT_NE(text.find("  " + name + ": "), std::string::npos) << pair.sheet << " has no " << name;
            ++found;
        }
        EXPECT_EQ(found, pair.entries) << pair.list;
    }
}

TEST(DemoArtTest, SheetsHoldTheirPicturesBlueFirst) {
    // A sprite sheet's format code 0 is read as blue, green, red, alpha: the loading dot (in the
    // warm accent) is stored in that order in the common sheet.
    demodata::DemoDataSet set;
    demodata::writeDemoSpriteSheets(set);
    std::string error;
    Canvas dot;
    ASSERT_TRUE(demodata::art::layoutPicture("cmn_loading_dot", &dot, &error)) << error;
    const std::vector<uint8_t> blueFirst = dot.bgra(), redFirst = dot.rgba();
    ASSERT_NE(blueFirst, redFirst);
    bool checked = false;
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        if (entry.input.name.ends_with("slecommontextures.vslt")) {
            const std::vector<uint8_t>& bytes = entry.input.data;
            EXPECT_NE(std::search(bytes.begin(), bytes.end(), blueFirst.begin(), blueFirst.end()), bytes.end());
            EXPECT_EQ(std::search(bytes.begin(), bytes.end(), redFirst.begin(), redFirst.end()), bytes.end());
            checked = true;
        }
    EXPECT_TRUE(checked);
}

TEST(DemoArtTest, PanelEntriesShareOneBlockAndNamedPicturesKeepTheirOwn) {
    // Three names without pictures of their own are the panel, stored once; a named picture keeps
    // its own block, and an icon sheet gives each name an icon of its own.
    std::string error;
    const std::vector<uint8_t> panels =
        demodata::drawnSheet({"placeholder", "frame_a", "frame_b", "cmn_cursor"}, demodata::DrawnSheet::Panels, &error);
    ASSERT_FALSE(panels.empty()) << error;
    std::string text;
    ASSERT_TRUE(spritesheet::describeSheet(panels, &text)) << text;
    const size_t panelBytes = size_t(demodata::art::kPanelSide) * demodata::art::kPanelSide * 4;
    EXPECT_LT(panels.size(), 2 * panelBytes) << "one panel block";
    auto blockOf = [&text](const std::string& name) {
        const size_t at = text.find("  " + name + ": ");
        if (at == std::string::npos)
            return std::string();
        const size_t block = text.find("block at", at);
        return text.substr(block, text.find('\n', block) - block);
    };
    EXPECT_FALSE(blockOf("placeholder").empty()) << text;
    EXPECT_EQ(blockOf("frame_a"), blockOf("placeholder")) << text;
    EXPECT_EQ(blockOf("frame_b"), blockOf("placeholder")) << text;
    EXPECT_NE(blockOf("cmn_cursor"), blockOf("placeholder")) << text;
    EXPECT_NE(text.find("placeholder: code 0, 64 x 64"), std::string::npos) << text;
    const std::vector<uint8_t> icons =
        demodata::drawnSheet({"icon_a", "icon_b"}, demodata::DrawnSheet::Icons, &error);
    ASSERT_TRUE(spritesheet::describeSheet(icons, &text)) << text;
    EXPECT_NE(blockOf("icon_a"), blockOf("icon_b")) << text;
}

TEST(DemoArtTest, TheTitlesPicturesAreDrawnAndEveryPaneTextureIsTheLayoutsOwn) {
    std::string error;
    Canvas background, name;
    ASSERT_TRUE(demodata::art::layoutPicture("title_bg", &background, &error)) << error;
    ASSERT_TRUE(demodata::art::layoutPicture("title_logo", &name, &error)) << error;
    // The sky is dark at the top with a warm sun low over the hills; the name is light on a clear
    // ground.
    const uint32_t band = background.height() / 10;
    EXPECT_GT(countNear(background, 0, 0, background.width(), band, demodata::art::palette::kNight, 16),
              size_t(background.width()) * band * 8 / 10)
        << "the night blue, but for the stars";
    EXPECT_GT(countNear(background, 0, background.height() / 3, background.width(), background.height() * 2 / 3,
                        rgb(0xF1BE81), 16),
              200u);
    EXPECT_EQ(name.at(0, 0).a, 0);
    EXPECT_GT(countNear(name, 0, 0, name.width(), name.height(), demodata::art::palette::kText, 8), 5000u);
    // A name with no picture of its own is left to the caller, without a reason.
    Canvas none;
    error.clear();
    EXPECT_FALSE(demodata::art::layoutPicture("no_such_picture", &none, &error));
    EXPECT_TRUE(error.empty());
    // Every picture pane's texture is among the layout's own, and the title's panes name theirs.
    size_t named = 0;
    for (const auto* layouts : {&demodata::demoLayoutDescriptions(), &demodata::mainMenuLayoutDescriptions(),
                                &demodata::optionLayoutDescriptions(), &demodata::hudLayoutDescriptions()})
        for (const auto& [layout, description] : *layouts)
            for (const layoutfile::LayoutPaneDescription& pane : description.panes)
                if (!pane.texture.empty()) {
                    ++named;
                    EXPECT_EQ(pane.kind, 1) << layout << " " << pane.name;
                    Canvas picture;
                    EXPECT_TRUE(demodata::art::layoutPicture(pane.texture, &picture, &error)) << pane.texture;
                }
    EXPECT_GE(named, 10u);
    // The writer resolves each against the textures it puts in the layout's sheet (a name it does
    // not have fails the set, and the set then refuses to be written).
    demodata::DemoDataSet set;
    demodata::writeDemoLayouts(set);
    nerith_test::TempFolder folder;
    EXPECT_TRUE(set.write(folder.file("set"), &error)) << error;
}

// The main menu's six entries each show an icon of their own beside their panel: every icon pane
// of an entry names that entry's picture, and no two entries' pictures are alike.
TEST(DemoArtTest, TheMainMenusEntriesEachShowAnIconOfTheirOwn) {
    const auto& layouts = demodata::mainMenuLayoutDescriptions();
    const auto top = std::find_if(layouts.begin(), layouts.end(),
                                  [](const auto& layout) { return layout.first == "04x_mainmenu_top"; });
    ASSERT_NE(top, layouts.end());
    std::vector<std::vector<uint8_t>> pictures;
    for (const char* entry : {"itm", "msn", "stt", "sav", "db", "cfg"}) {
        std::string texture;
        for (const std::string suffix : {"", "_true_0", "_true_1"}) {
            const std::string name = std::string("mn_icn_") + entry + suffix;
            const auto pane = std::find_if(top->second.panes.begin(), top->second.panes.end(),
                                           [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
            ASSERT_NE(pane, top->second.panes.end()) << name;
            EXPECT_FALSE(pane->texture.empty()) << name;
            if (suffix.empty())
                texture = pane->texture;
            EXPECT_EQ(pane->texture, texture) << name;
        }
        Canvas picture;
        std::string error;
        ASSERT_TRUE(demodata::art::layoutPicture(texture, &picture, &error)) << texture << " " << error;
        const std::vector<uint8_t> texels = picture.bgra();
        for (const std::vector<uint8_t>& other : pictures)
            EXPECT_NE(texels, other) << texture;
        pictures.push_back(texels);
    }
}

// The fragment screen's skill panel (the chosen skill's name, type, explanation, icon, slot counts
// and slot rows) stands beside the skill list, which starts at the screen's middle, not over it.
TEST(DemoArtTest, TheFragmentScreensSkillPanelStandsBesideTheSkillList) {
    const auto& layouts = demodata::fragmentLayoutDescriptions();
    const auto find = [&](const std::string& layout) {
        const auto found = std::find_if(layouts.begin(), layouts.end(), [&](const auto& l) { return l.first == layout; });
        return found == layouts.end() ? nullptr : &found->second;
    };
    const layoutfile::LayoutDescription* screen = find("13_fragment");
    const layoutfile::LayoutDescription* list = find("13_fragment_VL_00");
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(list, nullptr);
    const float listLeft = list->panes.front().x;
    std::vector<std::string> panel = {"Tex_skillname_base", "Tex_skill_icon_00", "Txt_skill_name_00",
                                      "Txt_skill_type_00",  "Txt_skill_exp_00",  "Num_slot_equiped",
                                      "Num_slot_max"};
    for (int row = 0; row < 5; ++row)
        panel.push_back("slot_0" + std::to_string(row));
    for (const std::string& name : panel) {
        const auto pane = std::find_if(screen->panes.begin(), screen->panes.end(),
                                       [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        ASSERT_NE(pane, screen->panes.end()) << name;
        EXPECT_GT(pane->width, 0) << name;
        EXPECT_LE(pane->x + float(pane->width) / 2.0f, listLeft) << name;
    }
}

// The fragment kinds' marks are drawn pictures, one each, where the rows had shown the empty
// window panel; the highlighted row's mark differs from the plain one, and the reinforcement
// detail's type pictures are the same marks.
TEST(DemoArtTest, TheFragmentKindsEachHaveAMarkOfTheirOwn) {
    std::string error;
    std::vector<std::vector<uint8_t>> plain;
    for (const char* kind : {"fragment_00", "fragment_01", "fragment_02"}) {
        demodata::art::Canvas mark, chosen;
        ASSERT_TRUE(demodata::art::layoutPicture(kind, &mark, &error)) << kind << error;
        ASSERT_TRUE(demodata::art::layoutPicture(std::string(kind) + "_s", &chosen, &error)) << kind << error;
        EXPECT_NE(mark.bgra(), chosen.bgra()) << kind;
        for (const std::vector<uint8_t>& other : plain)
            EXPECT_NE(mark.bgra(), other) << kind;
        plain.push_back(mark.bgra());
    }
    const char* const detail[] = {"mmr_type_atk", "mmr_type_rcv", "mmr_type_cmm"};
    for (size_t kind = 0; kind < 3; ++kind) {
        demodata::art::Canvas type;
        ASSERT_TRUE(demodata::art::layoutPicture(detail[kind], &type, &error)) << detail[kind] << error;
        EXPECT_EQ(type.bgra(), plain[kind]) << detail[kind];
    }
    // A fragment choice that does not fit the skill carries the caution mark over the member's
    // portrait; a skill's slot strip shows as many sockets as it has slots.
    const struct {
        const char* one;
        const char* other;
    } differ[] = {{"equip_icon_00", "equip_icon_04"}, {"equip_icon_03", "equip_icon_00"},
                  {"fragment_set_00", "fragment_set_02"}, {"fragment_set_00", "fragment_set_00_s"}};
    for (const auto& c : differ) {
        demodata::art::Canvas one, other;
        ASSERT_TRUE(demodata::art::layoutPicture(c.one, &one, &error)) << c.one << error;
        ASSERT_TRUE(demodata::art::layoutPicture(c.other, &other, &error)) << c.other << error;
        EXPECT_NE(one.bgra(), other.bgra()) << c.one << " and " << c.other;
    }
}

// Every picture the fragment and reinforcement screens' layouts list is drawn for what it stands
// for, none left to the empty window panel that looked like a broken placeholder.
TEST(DemoArtTest, TheFragmentScreensPicturesAreAllDrawn) {
    for (const auto* layouts : {&demodata::fragmentLayoutDescriptions(), &demodata::reinforceLayoutDescriptions()})
        for (const auto& [layout, description] : *layouts)
            for (const std::string& texture : description.textures) {
                demodata::art::Canvas canvas;
                std::string error;
                EXPECT_TRUE(demodata::art::layoutPicture(texture, &canvas, &error)) << layout << " " << texture << error;
            }
}

// The phone's body is drawn over its wallpaper and apps, so its screen is a hole; the home screen's
// icon layout carries a picture for every app id the icon list names, and the growth screen's
// digits are light on nothing.
TEST(DemoArtTest, ThePhonesScreenIsOpenItsAppIconsAreDrawnAndDigitsAreLightOnNothing) {
    std::string error;
    Canvas body;
    ASSERT_TRUE(demodata::art::layoutPicture("phone_body", &body, &error)) << error;
    EXPECT_EQ(body.at(body.width() / 2, body.height() / 2).a, 0);
    EXPECT_EQ(body.at(body.width() / 2, body.height() / 4).a, 0);
    EXPECT_EQ(body.at(3, body.height() / 2).a, 255) << "the body's side";
    EXPECT_EQ(body.at(body.width() / 2, 4).a, 255) << "the body above the screen";

    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto icons = std::find_if(layouts.begin(), layouts.end(),
                                    [](const auto& layout) { return layout.first == "17_freespe_top_channel00"; });
    ASSERT_NE(icons, layouts.end());
    std::set<std::string> drawn;
    for (const std::string& texture : icons->second.textures) {
        Canvas icon;
        EXPECT_TRUE(demodata::art::layoutPicture(texture, &icon, &error)) << texture;
        EXPECT_GT(icon.width(), 0u) << texture;
        drawn.insert(texture);
    }
    for (int app = 0; app < 8; ++app) {
        char name[32];
        std::snprintf(name, sizeof name, "17_freespe_app_icon_%02d", app);
        EXPECT_EQ(drawn.count(name), 1u) << name;
    }

    Canvas digit;
    ASSERT_TRUE(demodata::art::layoutPicture("grw_num_3", &digit, &error)) << error;
    EXPECT_EQ(digit.at(0, 0).a, 0);
    EXPECT_GT(countNear(digit, 0, 0, digit.width(), digit.height(), demodata::art::palette::kText, 16), 20u);
    Canvas notADigit;
    error.clear();
    EXPECT_FALSE(demodata::art::layoutPicture("grw_num_12", &notADigit, &error));
}

// The library item page's tab row names the kinds of item it lists: each of its four tabs, in its
// normal and its chosen look, shows a picture of its own (the tabs had none and showed as empty
// boxes).
TEST(DemoArtTest, TheLibraryItemPagesTabsEachShowTheirKind) {
    const auto& layouts = demodata::libraryLayoutDescriptions();
    const auto screen = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "21_database"; });
    ASSERT_NE(screen, layouts.end());
    std::string error;
    std::vector<std::vector<uint8_t>> pictures;
    for (int tab = 0; tab < 4; ++tab)
        for (const char* format : {"listchange_03_%02d", "listchange_03_%02d_s"}) {
            char name[32];
            std::snprintf(name, sizeof name, format, tab);
            const auto pane = std::find_if(screen->second.panes.begin(), screen->second.panes.end(),
                                           [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
            ASSERT_NE(pane, screen->second.panes.end()) << name;
            ASSERT_FALSE(pane->texture.empty()) << name;
            Canvas picture;
            ASSERT_TRUE(demodata::art::layoutPicture(pane->texture, &picture, &error)) << name << " " << error;
            const std::vector<uint8_t> texels = picture.bgra();
            for (const std::vector<uint8_t>& other : pictures)
                EXPECT_NE(texels, other) << name;
            pictures.push_back(texels);
        }
}

// The glossary's and help's chosen tab is the plain tab's mark framed in the accent: its middle
// is the plain icon's, its edge carries the accent all round where the plain one has none.
TEST(DemoArtTest, TheLibraryIconTabsFrameTheirChosenTabInTheAccent) {
    const uint32_t s = demodata::kDrawnIconSide;
    for (int icon : {7, 12, 17}) {
        char plainName[32], chosenName[32];
        std::snprintf(plainName, sizeof plainName, "listchange_%02d", icon);
        std::snprintf(chosenName, sizeof chosenName, "listchange_%02d_s", icon);
        Canvas chosen;
        std::string error;
        ASSERT_TRUE(demodata::art::layoutPicture(chosenName, &chosen, &error)) << chosenName << error;
        const Canvas plain = demodata::art::icon(plainName, s);
        ASSERT_EQ(chosen.width(), plain.width());
        for (uint32_t y = s / 4; y < 3 * s / 4; ++y)
            for (uint32_t x = s / 4; x < 3 * s / 4; ++x)
                ASSERT_EQ(channelDifference(chosen.at(x, y), plain.at(x, y)), 0) << chosenName << " " << x << "," << y;
        const Colour accent = demodata::art::palette::kAccent;
        for (const auto& [x0, y0, x1, y1] : {std::array<uint32_t, 4>{s / 3, 0, 2 * s / 3, 3},
                                             std::array<uint32_t, 4>{s / 3, s - 3, 2 * s / 3, s},
                                             std::array<uint32_t, 4>{0, s / 3, 3, 2 * s / 3},
                                             std::array<uint32_t, 4>{s - 3, s / 3, s, 2 * s / 3}}) {
            EXPECT_GT(countNear(chosen, x0, y0, x1, y1, accent, 40), 0u) << chosenName << " edge at " << x0 << "," << y0;
            EXPECT_EQ(countNear(plain, x0, y0, x1, y1, accent, 40), 0u) << plainName;
        }
    }
    // A pane name of the same shape is no icon name: "listchange_04_00_s" stays someone else's.
    Canvas none;
    std::string error;
    EXPECT_FALSE(demodata::art::layoutPicture("listchange_04_00_s", &none, &error));
}

// The library monster page names what its figures are: each of the five values has a name in its
// own row, in the values' section (so that it goes when the page turns to where the monster is met),
// and the sub-page number stands between "PAGE" and "/ 2".
TEST(DemoArtTest, TheLibraryMonsterPagesValuesAndPageNumberCarryTheirNames) {
    const auto& layouts = demodata::libraryLayoutDescriptions();
    const auto screen = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "21_database"; });
    ASSERT_NE(screen, layouts.end());
    const auto& d = screen->second;
    const auto pane = [&](const std::string& name) {
        return std::find_if(d.panes.begin(), d.panes.end(),
                            [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
    };
    const auto parentOf = [&](const std::string& name) {
        const auto link = std::find_if(d.parents.begin(), d.parents.end(), [&](const auto& p) { return p.first == name; });
        return link != d.parents.end() ? link->second : std::string();
    };
    const char* const values[] = {"txt_enemy_hp", "txt_enemy_atk", "txt_enemy_def", "txt_enemy_spd", "txt_enemy_luk"};
    const std::u16string names[] = {u"HP", u"ATK", u"DEF", u"SPD", u"LCK"};
    for (size_t i = 0; i < std::size(values); ++i) {
        const auto value = pane(values[i]);
        ASSERT_NE(value, d.panes.end()) << values[i];
        const auto label = std::find_if(d.panes.begin(), d.panes.end(), [&](const layoutfile::LayoutPaneDescription& p) {
            return p.kind == 2 && p.text == names[i];
        });
        ASSERT_NE(label, d.panes.end()) << values[i];
        EXPECT_EQ(label->y, value->y) << values[i];
        EXPECT_LT(label->x, value->x) << values[i];
        EXPECT_EQ(parentOf(label->name), parentOf(values[i])) << values[i];
    }
    const auto number = pane("page_num_02");
    ASSERT_NE(number, d.panes.end());
    int around = 0;
    for (const layoutfile::LayoutPaneDescription& p : d.panes)
        if (p.kind == 2 && p.y == number->y && parentOf(p.name) == parentOf("page_num_02") &&
            ((p.text == u"PAGE" && p.x < number->x) || (p.text == u"/ 2" && p.x > number->x)))
            ++around;
    EXPECT_EQ(around, 2);
}

// The phone's home screen tells its apps apart: every app's icon is a picture of its own, and the
// table chat and the jukebox look as the field's news header shows them (the shapes the icons
// were drawn as before, a star or a triangle by the name's hash, said nothing of the app and
// repeated one another's marks).
TEST(DemoArtTest, ThePhonesAppIconsEachShowTheirAppAsTheNewsHeaderDoes) {
    std::string error;
    std::vector<std::vector<uint8_t>> pictures;
    for (int app = 0; app < 8; ++app) {
        char name[32];
        std::snprintf(name, sizeof name, "17_freespe_app_icon_%02d", app);
        Canvas icon;
        ASSERT_TRUE(demodata::art::layoutPicture(name, &icon, &error)) << name << " " << error;
        const std::vector<uint8_t> texels = icon.bgra();
        for (const std::vector<uint8_t>& other : pictures)
            EXPECT_NE(texels, other) << name;
        pictures.push_back(texels);
        if (app <= 1) {
            Canvas news;
            ASSERT_TRUE(demodata::art::layoutPicture("fld_icon_frsp_0" + std::to_string(app), &news, &error));
            EXPECT_EQ(texels, news.bgra()) << name;
        }
    }
}

// A picture pane stretches its texture over its rectangle, so a window panel is drawn at the
// size of the pane that shows it: its frame is as wide across as down. Other names, sizes beyond
// the limits and malformed sizes are left alone.
TEST(DemoArtTest, AWindowPanelIsDrawnAtItsPanesSizeWithAnEvenFrame) {
    const struct {
        const char* texture;
        int32_t width, height;
        const char* name;
    } cases[] = {{"dialog_window", 1040, 200, "dialog_window_694x134"},
                 {"field_window", 480, 96, "field_window_320x64"},
                 {"cmn_cursor", 480, 96, "cmn_cursor"},
                 {"dialog_window", 0, 0, "dialog_window"},
                 {"dialog_window", 4000, 96, "dialog_window"}};
    for (const auto& c : cases)
        EXPECT_EQ(demodata::art::sizedPanelName(c.texture, c.width, c.height), c.name) << c.texture;
    std::string error;
    Canvas panel;
    ASSERT_TRUE(demodata::art::layoutPicture("dialog_window_694x134", &panel, &error)) << error;
    ASSERT_EQ(panel.width(), 694u);
    ASSERT_EQ(panel.height(), 134u);
    // The light frame's texels along the middle row from the left and down the middle column from
    // the top.
    const auto frameTexels = [&](bool across) {
        uint32_t count = 0;
        for (uint32_t i = 0; i < 12; ++i) {
            const Colour c = across ? panel.at(i, panel.height() / 2) : panel.at(panel.width() / 2, i);
            count += c.r > 150 && c.g > 150 && c.b > 150 ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(frameTexels(true), 0u);
    EXPECT_EQ(frameTexels(true), frameTexels(false));
    // The dialog's window is opaque inside its frame, sized or not, so no text of a screen behind
    // it shows through (its fill once had alpha 235); so is the field's message window, sized or
    // not, through which the talking characters' edges once showed (its fill had alpha 225).
    Canvas plainDialog, fieldWindow;
    ASSERT_TRUE(demodata::art::layoutPicture("dialog_window", &plainDialog, &error)) << error;
    ASSERT_TRUE(demodata::art::layoutPicture("field_window_320x64", &fieldWindow, &error)) << error;
    EXPECT_EQ(panel.at(panel.width() / 2, panel.height() / 2).a, 255);
    EXPECT_EQ(panel.at(20, 20).a, 255);
    EXPECT_EQ(plainDialog.at(plainDialog.width() / 2, plainDialog.height() / 2).a, 255);
    EXPECT_EQ(fieldWindow.at(160, 32).a, 255);
    Canvas plainField;
    ASSERT_TRUE(demodata::art::layoutPicture("field_window", &plainField, &error)) << error;
    EXPECT_EQ(plainField.at(plainField.width() / 2, plainField.height() / 2).a, 255);
    for (const char* malformed : {"dialog_window_694x", "dialog_window_8x8", "dialog_window_694x134x", "cmn_cursor_64x64"}) {
        Canvas none;
        error.clear();
        EXPECT_FALSE(demodata::art::layoutPicture(malformed, &none, &error)) << malformed;
    }
}

} // namespace

// The status page's growth graph is one kite, as on the growth screen: its four quarters meet at
// the graph's middle, each anchored at its corner there and drawn as its triangle, so scaled down
// by a small growth they stay joined (anchored at their own middles they fell apart into four
// small boxes at the page's top right).
TEST(DemoArtTest, TheStatusPagesGraphQuartersMeetAtItsMiddle) {
    const auto& layouts = demodata::mainMenuLayoutDescriptions();
    const auto status = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "02x_statusmenu"; });
    ASSERT_NE(status, layouts.end());
    const auto paneOf = [&](const std::string& name) {
        return std::find_if(status->second.panes.begin(), status->second.panes.end(),
                            [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
    };
    struct Quarter {
        const char* name;
        const char* picture;
        uint8_t origin;
    };
    const Quarter quarters[] = {{"Gg_graph_gauge_LT_00", "grw_radar_lt", 0x22},
                                {"Gg_graph_gauge_RT_00", "grw_radar_rt", 0x02},
                                {"Gg_graph_gauge_RB_00", "grw_radar_rb", 0x00},
                                {"Gg_graph_gauge_LB_00", "grw_radar_lb", 0x20}};
    const auto graph = paneOf("Null_grw_l_graph_00");
    ASSERT_NE(graph, status->second.panes.end());
    for (const Quarter& q : quarters) {
        const auto pane = paneOf(q.name);
        ASSERT_NE(pane, status->second.panes.end()) << q.name;
        EXPECT_EQ(pane->texture, q.picture) << q.name;
        EXPECT_EQ(pane->origin, q.origin) << q.name;
        EXPECT_EQ(pane->x, graph->x) << q.name;
        EXPECT_EQ(pane->y, graph->y) << q.name;
    }
}

// Each status page names its growth graph's four axes near the graph's ends, under the page's
// root: a member of little growth draws only a small kite at the graph's middle, which without
// its axes read as a stray mark on the page.
TEST(DemoArtTest, TheStatusPagesGraphNamesItsAxes) {
    const auto& layouts = demodata::mainMenuLayoutDescriptions();
    const auto status = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "02x_statusmenu"; });
    ASSERT_NE(status, layouts.end());
    const auto& d = status->second;
    const auto paneOf = [&](const std::string& name) {
        const auto found = std::find_if(d.panes.begin(), d.panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        return found == d.panes.end() ? nullptr : &*found;
    };
    const struct {
        const char* axis;
        const char16_t* caption;
        int across, up;
    } axes[] = {{"atk", u"ATK", 0, 1}, {"def", u"DEF", 0, -1}, {"spt", u"SPT", 1, 0}, {"tec", u"TEC", -1, 0}};
    for (int page = 0; page < 3; ++page) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "_%02d", page);
        const auto* graph = paneOf(std::string("Null_grw_l_graph") + suffix);
        ASSERT_NE(graph, nullptr) << page;
        for (const auto& axis : axes) {
            const std::string name = std::string("Txt_stt_graph_lbl_") + axis.axis + suffix;
            const auto* label = paneOf(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->kind, 2) << name;
            EXPECT_EQ(label->text, axis.caption) << name;
            EXPECT_NE(std::find(d.parents.begin(), d.parents.end(),
                                std::pair<std::string, std::string>(name, std::string("Root_status_pc") + suffix)),
                      d.parents.end())
                << name << " outside its page";
            // Towards the graph's end on its axis (in its outer half, clear of a small kite at the
            // middle), level with the graph's middle across the other.
            const float dx = label->x - graph->x, dy = label->y - graph->y;
            const float along = dx * float(axis.across) + dy * float(axis.up);
            EXPECT_GT(along, float(graph->width) / 4.0f) << name;
            EXPECT_LE(along, float(graph->width) / 2.0f) << name;
            EXPECT_EQ(axis.across == 0 ? dx : dy, 0.0f) << name;
        }
    }
}

// Each status page names the attack kind under each of its four grades, and the six grades are six
// different pictures: a member with no resistances showed four copies of one sword with nothing
// to say which kind each stood for, or that the sword meant "as any other".
TEST(DemoArtTest, TheStatusPagesGradesNameTheirAttackKindsAndDifferByGrade) {
    const auto& layouts = demodata::mainMenuLayoutDescriptions();
    const auto status = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "02x_statusmenu"; });
    ASSERT_NE(status, layouts.end());
    const auto& d = status->second;
    const auto paneOf = [&](const std::string& name) {
        const auto found = std::find_if(d.panes.begin(), d.panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        return found == d.panes.end() ? nullptr : &*found;
    };
    const struct {
        const char* kind;
        const char16_t* caption;
    } kinds[] = {{"slash", u"SLASH"}, {"strike", u"STRIKE"}, {"spear", u"SPEAR"}, {"shoot", u"SHOOT"}};
    for (int page = 0; page < 3; ++page) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "_%02d", page);
        for (int slot = 0; slot < 4; ++slot) {
            char gradeName[32];
            std::snprintf(gradeName, sizeof gradeName, "Tex_stt_eval_%02d%s", slot, suffix);
            const std::string name = std::string("Txt_stt_atr_") + kinds[slot].kind + suffix;
            const auto* grade = paneOf(gradeName);
            const auto* label = paneOf(name);
            ASSERT_NE(grade, nullptr) << gradeName;
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->text, kinds[slot].caption) << name;
            EXPECT_EQ(label->x, grade->x) << name << " under its grade";
            EXPECT_LT(label->y, grade->y - float(grade->height) / 2.0f) << name << " below its grade";
            EXPECT_NE(std::find(d.parents.begin(), d.parents.end(),
                                std::pair<std::string, std::string>(name, std::string("Root_status_pc") + suffix)),
                      d.parents.end())
                << name << " outside its page";
        }
    }
    std::vector<demodata::art::Canvas> grades;
    for (int grade = 0; grade <= 5; ++grade) {
        demodata::art::Canvas picture;
        std::string error;
        char name[16];
        std::snprintf(name, sizeof name, "stt_eval_%02d", grade);
        ASSERT_TRUE(demodata::art::layoutPicture(name, &picture, &error)) << error;
        for (size_t other = 0; other < grades.size(); ++other) {
            ASSERT_EQ(picture.width(), grades[other].width());
            size_t differing = 0;
            for (uint32_t y = 0; y < picture.height(); ++y)
                for (uint32_t x = 0; x < picture.width(); ++x)
                    differing += channelDifference(picture.at(x, y), grades[other].at(x, y)) > 40 ? 1 : 0;
            EXPECT_GT(differing, 40u) << name << " looks like grade " << other;
        }
        grades.push_back(picture);
    }
}

// The party tab's small picture of a member on the shared tab bar is the member's own face, as
// the status page's large picture is, where it was the anonymous silhouette.
TEST(DemoArtTest, ThePartyTabsShowTheMembersFaces) {
    const auto near = [](demodata::art::Colour c, uint32_t hex) {
        const int r = int(hex >> 16 & 0xFF), g = int(hex >> 8 & 0xFF), b = int(hex & 0xFF);
        return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
    };
    const struct {
        const char* name;
        uint32_t skin;
    } members[] = {{"tabbar_pc_00", 0xE9BF9A}, {"tabbar_pc_01", 0xD9A57F}};
    for (const auto& member : members) {
        SCOPED_TRACE(member.name);
        demodata::art::Canvas picture;
        std::string error;
        ASSERT_TRUE(demodata::art::layoutPicture(member.name, &picture, &error)) << error;
        ASSERT_EQ(picture.width(), 40u);
        // Both cheeks, beside the eyes.
        EXPECT_TRUE(near(picture.at(16, 18), member.skin));
        EXPECT_TRUE(near(picture.at(24, 18), member.skin));
    }
}

// The status page's picture of a party member shows the member: a face in the figures' skin under
// its hair, the player's (member 0) dark and the others' fair, where each was once the same
// night-blue silhouette.
TEST(DemoArtTest, TheStatusPagesMemberPicturesShowAFaceUnderTheMembersHair) {
    const auto near = [](demodata::art::Colour c, uint32_t hex) {
        const int r = int(hex >> 16 & 0xFF), g = int(hex >> 8 & 0xFF), b = int(hex & 0xFF);
        return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
    };
    const struct {
        const char* name;
        uint32_t skin;
        uint32_t hair;
    } members[] = {{"stt_chara_pic_00", 0xE9BF9A, 0x4A3322}, {"stt_chara_pic_01", 0xD9A57F, 0xC9A25A}};
    for (const auto& member : members) {
        SCOPED_TRACE(member.name);
        demodata::art::Canvas picture;
        std::string error;
        ASSERT_TRUE(demodata::art::layoutPicture(member.name, &picture, &error)) << error;
        ASSERT_EQ(picture.width(), 256u);
        // The cheek below an eye, and the hair over the forehead.
        EXPECT_TRUE(near(picture.at(100, 120), member.skin));
        EXPECT_TRUE(near(picture.at(128, 62), member.hair));
    }
}

// The field's news line is one line beside the header's icons: its box is one text line high and
// shrinks a longer news text to fit, where "A new song for the jukebox" wrapped onto a second line
// that the header's band cut off.
TEST(DemoArtTest, TheFieldsNewsLineShrinksToItsOneLineBox) {
    const auto& layouts = demodata::hudLayoutDescriptions();
    const auto field =
        std::find_if(layouts.begin(), layouts.end(), [](const auto& layout) { return layout.first == "05_field"; });
    ASSERT_NE(field, layouts.end());
    const auto news = std::find_if(field->second.panes.begin(), field->second.panes.end(),
                                   [](const layoutfile::LayoutPaneDescription& p) { return p.name == "Txt_update_msg"; });
    ASSERT_NE(news, field->second.panes.end());
    EXPECT_EQ(news->kind, 2);
    EXPECT_EQ(news->height, demodata::kDemoTextBoxHeight);
    EXPECT_TRUE(news->shrinksToFit);
}

// Each school map place window's panel is drawn under all its rows' marks: the frames, cursors
// and marks are numbered on through the windows (pictures from 3, 7 and 11), so a window's first
// rows share their numbers with an earlier list's; listed before its panel, they were drawn under
// it and its first row's lit frame did not show until the cursor moved.
TEST(DemoArtTest, TheSchoolMapsPlaceWindowsDrawTheirRowsMarksOverTheirPanels) {
    const auto& layouts = demodata::schoolMapLayoutDescriptions();
    const auto screen = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "11_school_map"; });
    ASSERT_NE(screen, layouts.end());
    const auto& panes = screen->second.panes;
    const auto indexOf = [&](const std::string& name) {
        const auto found = std::find_if(panes.begin(), panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        return found == panes.end() ? -1 : int(found - panes.begin());
    };
    const int pictureBases[] = {3, 7, 11};
    char name[32];
    for (int kind = 0; kind < 3; ++kind) {
        std::snprintf(name, sizeof name, "Select_%02d_pic", kind);
        const int panel = indexOf(name);
        ASSERT_GE(panel, 0) << name;
        int rows = 0;
        for (;; ++rows) {
            std::snprintf(name, sizeof name, "Select_%02d_%02d", kind, rows);
            if (indexOf(name) < 0)
                break;
        }
        ASSERT_GT(rows, 0) << kind;
        for (int row = 0; row < rows; ++row)
            for (const char* pattern : {"pic_select_l_%02d", "cursor_%02d", "pic_selected_%02d"}) {
                std::snprintf(name, sizeof name, pattern, pictureBases[kind] + row);
                EXPECT_GT(indexOf(name), panel) << name << " of window " << kind;
            }
    }
}

// Each area of the school map's top list marks itself on the plan: its switch pane (the pane the
// cursor row shows) is a picture under the plan, inside it, over a spot of its own, drawn in the
// accent with the plan showing through its middle; the plan itself carries no accent, so the
// accent on it means the chosen area. The switch panes had been empty and the plan never changed.
TEST(DemoArtTest, TheSchoolMapsAreasEachMarkTheirSpotOnThePlan) {
    const auto& layouts = demodata::schoolMapLayoutDescriptions();
    const auto screen = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "11_school_map"; });
    ASSERT_NE(screen, layouts.end());
    const auto& d = screen->second;
    const auto pane = [&](const std::string& name) -> const layoutfile::LayoutPaneDescription* {
        for (const layoutfile::LayoutPaneDescription& p : d.panes)
            if (p.name == name)
                return &p;
        return nullptr;
    };
    const layoutfile::LayoutPaneDescription* plan = pane("Top_pic");
    ASSERT_NE(plan, nullptr);
    const Colour accent = demodata::art::palette::kAccent;
    std::string error;
    Canvas planPicture;
    ASSERT_TRUE(demodata::art::layoutPicture(plan->texture, &planPicture, &error)) << error;
    EXPECT_EQ(countNear(planPicture, 0, 0, planPicture.width(), planPicture.height(), accent, 40), 0u);
    std::set<std::pair<float, float>> spots;
    for (int row = 0; row < 4; ++row) {
        char name[32];
        std::snprintf(name, sizeof name, "Swt_menu_pic_%02d", row);
        SCOPED_TRACE(name);
        const layoutfile::LayoutPaneDescription* mark = pane(name);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->kind, 1);
        EXPECT_NE(std::find(d.parents.begin(), d.parents.end(), std::make_pair(std::string(name), std::string("Top_pic"))),
                  d.parents.end());
        EXPECT_LE(std::abs(mark->x) + float(mark->width) / 2.0f, float(plan->width) / 2.0f);
        EXPECT_LE(std::abs(mark->y) + float(mark->height) / 2.0f, float(plan->height) / 2.0f);
        EXPECT_TRUE(spots.insert({mark->x, mark->y}).second) << "a spot of its own";
        Canvas picture;
        ASSERT_TRUE(demodata::art::layoutPicture(mark->texture, &picture, &error)) << mark->texture << error;
        const uint32_t w = picture.width(), h = picture.height();
        EXPECT_GT(countNear(picture, 0, h / 2 - 2, w / 4, h / 2 + 2, accent, 40), 0u) << "the mark's left side";
        EXPECT_EQ(picture.at(w / 2, h / 2).a, 0) << "the plan shows through the middle";
    }
}

// The button help's two layouts are drawn every frame, the event one over the normal one, and only
// their lines take turns: a bar of the event layout's own lay over the normal line and dimmed it
// to a shadow on the title, the field and every menu. The event layout holds its line alone, at
// the normal line's place, and the normal layout keeps the bar both styles show, under its line.
TEST(DemoArtTest, TheEventButtonHelpDrawsNothingOverTheNormalHelpsLine) {
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto find = [&](const std::string& name) -> const layoutfile::LayoutDescription* {
        for (const auto& [layout, description] : layouts)
            if (layout == name)
                return &description;
        return nullptr;
    };
    const layoutfile::LayoutDescription* normal = find("99_cmn_btn_help");
    const layoutfile::LayoutDescription* event = find("99_cmn_btn_help_ivent");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(event, nullptr);
    const auto pane = [](const layoutfile::LayoutDescription& d, const std::string& name) {
        const auto found = std::find_if(d.panes.begin(), d.panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        return found == d.panes.end() ? nullptr : &*found;
    };
    for (const layoutfile::LayoutPaneDescription& p : event->panes)
        EXPECT_TRUE(p.kind == 0 || p.kind == 2) << "the event help's " << p.name << " covers the normal line";
    ASSERT_NE(pane(*normal, "Pic_btn_help_bar"), nullptr);
    const layoutfile::LayoutPaneDescription* normalLine = pane(*normal, "Txt_btn_help");
    // The normal layout's own bar lies under its line: listed before it.
    for (const layoutfile::LayoutPaneDescription& p : normal->panes) {
        if (p.kind == 1) {
            EXPECT_LT(&p, normalLine) << p.name << " over the normal line";
        }
    }
    const layoutfile::LayoutPaneDescription* eventLine = pane(*event, "Txt_btn_help");
    ASSERT_NE(normalLine, nullptr);
    ASSERT_NE(eventLine, nullptr);
    EXPECT_EQ(eventLine->x, normalLine->x);
    EXPECT_EQ(eventLine->y, normalLine->y);
    EXPECT_EQ(event->panes.front().name, "Root_btn_help");
}

// The button help's line holds its pad-button icons whole: an inline icon hangs from 3 to 60
// units below the pen at text scale 1, lower than the letters, and a text box draws nothing past
// its own edges. So each help layout sets its line from the top of a box at least an icon's drop
// high, and that box lies inside the normal layout's bar and the screen's bottom edge (-540);
// a line set in the middle of a 40-unit box lost the icons' lower part.
TEST(DemoArtTest, TheButtonHelpsBoxHoldsItsIconsWhole) {
    constexpr float kIconDrop = 60.0f, kScreenBottom = -540.0f;
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto find = [&](const char* name) -> const layoutfile::LayoutDescription* {
        for (const auto& [layoutName, description] : layouts)
            if (layoutName == name)
                return &description;
        return nullptr;
    };
    const auto pane = [](const layoutfile::LayoutDescription& d, const std::string& name) {
        const auto found = std::find_if(d.panes.begin(), d.panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        return found == d.panes.end() ? nullptr : &*found;
    };
    const layoutfile::LayoutDescription* normal = find("99_cmn_btn_help");
    ASSERT_NE(normal, nullptr);
    const layoutfile::LayoutPaneDescription* bar = pane(*normal, "Pic_btn_help_bar");
    ASSERT_NE(bar, nullptr);
    const float barTop = bar->y + float(bar->height) / 2.0f, barBottom = bar->y - float(bar->height) / 2.0f;
    EXPECT_GE(barBottom, kScreenBottom);
    for (const char* layout : {"99_cmn_btn_help", "99_cmn_btn_help_ivent"}) {
        SCOPED_TRACE(layout);
        const layoutfile::LayoutDescription* d = find(layout);
        ASSERT_NE(d, nullptr);
        const layoutfile::LayoutPaneDescription* line = pane(*d, "Txt_btn_help");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->textAlignment & 0x0F, 0) << "the line set from its box's top";
        const float top = line->y + float(line->height) / 2.0f, bottom = line->y - float(line->height) / 2.0f;
        const float iconBottom = top - kIconDrop * line->textScale;
        EXPECT_GE(iconBottom, bottom) << "the box cuts the icons";
        EXPECT_LE(top, barTop);
        EXPECT_GE(iconBottom, barBottom) << "the icons hang below the bar";
        EXPECT_GE(bottom, kScreenBottom);
    }
}

// The extras gallery's category menu shows the cursor's row alone, with the name its layout's text
// box carries (the game sets no text there): rows without a name showed an empty highlight bar.
TEST(DemoArtTest, TheGallerysCategoryRowsEachCarryAName) {
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto gallery = std::find_if(layouts.begin(), layouts.end(),
                                      [](const auto& layout) { return layout.first == "23_designchannel"; });
    ASSERT_NE(gallery, layouts.end());
    std::set<std::u16string> names;
    char name[32];
    for (int row = 0; row < 5; ++row) {
        std::snprintf(name, sizeof name, "material_%02d", row);
        const auto& panes = gallery->second.panes;
        const auto found = std::find_if(panes.begin(), panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        ASSERT_NE(found, panes.end()) << name;
        EXPECT_EQ(found->kind, 2) << name;
        EXPECT_FALSE(found->text.empty()) << name;
        names.insert(found->text);
    }
    EXPECT_EQ(names.size(), 5u) << "each category its own name";
}

// An open chat lays its six row slots down the phone's screen, each at a height of its own (slot 6,
// which carries the row scrolling in, below slot 1), and a message's bubble is a framed panel of a
// size drawn before its text: with every pane at the screen's middle and of no size, the chat
// showed nothing but its scroll bar's bare placeholder.
TEST(DemoArtTest, TheOpenChatsRowsStandDownThePhoneAndTheirBubblesAreDrawnUnderTheirTexts) {
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto chat = std::find_if(layouts.begin(), layouts.end(),
                                   [](const auto& layout) { return layout.first == "17_tablechat_02"; });
    ASSERT_NE(chat, layouts.end());
    const auto& panes = chat->second.panes;
    const auto find = [&](const std::string& name) -> const layoutfile::LayoutPaneDescription* {
        const auto found = std::find_if(panes.begin(), panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        return found == panes.end() ? nullptr : &*found;
    };
    char name[40];
    float previousY = 1e9f;
    for (int slot : {5, 4, 3, 2, 1, 6}) {
        for (const char* side : {"Null_chat_l_%02d", "Null_chat_r_%02d"}) {
            std::snprintf(name, sizeof name, side, slot);
            const auto* row = find(name);
            ASSERT_NE(row, nullptr) << name;
            EXPECT_LT(row->y, previousY) << name;
            EXPECT_GT(row->y, -352.0f) << name;
        }
        std::snprintf(name, sizeof name, "Null_chat_l_%02d", slot);
        previousY = find(name)->y;
        for (const char* pair : {"17_tc_win04_acc_%03d txt_talk_%03d", "17_tc_win03_acc_%02d txt_talk_%02d"}) {
            char bubble[40], text[40];
            const std::string formats = pair;
            const size_t space = formats.find(' ');
            std::snprintf(bubble, sizeof bubble, formats.substr(0, space).c_str(), slot);
            std::snprintf(text, sizeof text, formats.substr(space + 1).c_str(), slot);
            const auto* panel = find(bubble);
            const auto* line = find(text);
            ASSERT_NE(panel, nullptr) << bubble;
            ASSERT_NE(line, nullptr) << text;
            EXPECT_LT(panel, line) << bubble << " is drawn over its text";
            EXPECT_FALSE(panel->texture.empty()) << bubble;
            EXPECT_GE(panel->width, line->width) << bubble;
            EXPECT_GE(panel->height, line->height) << bubble;
            // Every line at one size, wrapped when long: shrunk to the bubble's width, the longest
            // lines lost the one-texel stems of their thin letters.
            EXPECT_FALSE(line->shrinksToFit) << text;
            EXPECT_GE(line->textScale, 0.7f) << text;
        }
    }
    const auto* bar = find("scroll_base");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->texture.empty());
}

// The wallpaper carousel reads as a list with its cursor on a row: the slots stand in the
// carousel's order from the top (slot 0, the wallpaper before the chosen one, above the chosen
// slot 1, then slots 2 to 6), the cursor's frame lies on slot 1's row and holds its picture, and
// no other row reaches into the frame.
TEST(DemoArtTest, TheWallpaperListsCursorFramesTheChosenRowBetweenItsNeighbours) {
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto screen = std::find_if(layouts.begin(), layouts.end(),
                                     [](const auto& layout) { return layout.first == "17_wallpaper_change"; });
    ASSERT_NE(screen, layouts.end());
    const auto& panes = screen->second.panes;
    const auto find = [&](const std::string& name) -> const layoutfile::LayoutPaneDescription* {
        const auto found = std::find_if(panes.begin(), panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        return found == panes.end() ? nullptr : &*found;
    };
    const auto* cursor = find("wpc_cursor");
    ASSERT_NE(cursor, nullptr);
    char name[32];
    float previousY = 1e9f;
    for (int slot = 0; slot < 7; ++slot) {
        std::snprintf(name, sizeof name, "Null_slot_%02d", slot);
        const auto* row = find(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_LT(row->y, previousY) << name << " is out of the carousel's order";
        previousY = row->y;
        std::snprintf(name, sizeof name, "Tex_wpc_pic_%02d", slot);
        const auto* picture = find(name);
        ASSERT_NE(picture, nullptr) << name;
        const float top = row->y + picture->y + picture->height / 2.0f;
        const float bottom = row->y + picture->y - picture->height / 2.0f;
        const float frameTop = cursor->y + cursor->height / 2.0f, frameBottom = cursor->y - cursor->height / 2.0f;
        if (slot == 1) {
            EXPECT_LE(top, frameTop) << name;
            EXPECT_GE(bottom, frameBottom) << name;
            EXPECT_LE(std::abs(picture->x) + picture->width / 2.0f, cursor->width / 2.0f) << name;
        } else {
            EXPECT_TRUE(bottom >= frameTop || top <= frameBottom) << name << " reaches into the cursor's frame";
        }
    }
}

// The mission panel's client portrait while no mission is shown (an empty tab) is entry 15 of the
// portrait list: it shows nothing, where a client's entry shows a face (a question mark tile stood
// there and read as a picture gone missing).
TEST(DemoArtTest, TheMissionPanelsClientsHaveFacesAndNoClientIsClear) {
    std::string error;
    Canvas none, client;
    ASSERT_TRUE(demodata::art::layoutPicture("tex_msn_chara_icon_15", &none, &error)) << error;
    ASSERT_TRUE(demodata::art::layoutPicture("tex_msn_chara_icon_00", &client, &error)) << error;
    ASSERT_GT(none.width(), 0u);
    size_t drawn = 0;
    for (uint32_t y = 0; y < none.height(); ++y)
        for (uint32_t x = 0; x < none.width(); ++x)
            drawn += none.at(x, y).a != 0 ? 1 : 0;
    EXPECT_EQ(drawn, 0u);
    EXPECT_EQ(client.at(client.width() / 2, client.height() / 2).a, 255) << "a client's portrait shows a face";
    // A face in the figures' skin, not the anonymous figure every other picture uses.
    EXPECT_GT(countNear(client, 16, 10, 48, 40, rgb(0xD9A57F), 30), 150u) << "the client's face";
}

// The nine wallpapers (Dusk, Dawn, Noon, Night, Stripes, Checks, Dots, Waves, Festival) each have a
// home screen whose wallpaper is a picture of its own, and every icon grid and music strip their
// rows name is in the set (choosing a wallpaper changed the setting while the phone kept one
// picture, and every thumbnail was the same hill recoloured).
TEST(DemoArtTest, EachWallpaperHasItsOwnHomeScreenPictureAndItsThumbnailShowsItsName) {
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto layout = [&](const std::string& name) -> const layoutfile::LayoutDescription* {
        const auto found = std::find_if(layouts.begin(), layouts.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        return found == layouts.end() ? nullptr : &found->second;
    };
    std::string error;
    char name[40];
    std::set<std::string> wallpapers;
    std::vector<Canvas> thumbnails;
    for (int n = 0; n < 9; ++n) {
        std::snprintf(name, sizeof name, "17_freespe_top_%02d", n);
        const auto* home = layout(name);
        ASSERT_NE(home, nullptr) << name;
        const auto pane = std::find_if(home->panes.begin(), home->panes.end(),
                                       [](const auto& p) { return p.name == "Pic_wallpaper"; });
        ASSERT_NE(pane, home->panes.end()) << name;
        wallpapers.insert(pane->texture);
        Canvas picture;
        EXPECT_TRUE(demodata::art::layoutPicture(pane->texture, &picture, &error)) << pane->texture;
        std::snprintf(name, sizeof name, "17_wpc_pic_image%02d", n);
        thumbnails.emplace_back();
        ASSERT_TRUE(demodata::art::layoutPicture(name, &thumbnails.back(), &error)) << name;
    }
    EXPECT_EQ(wallpapers.size(), 9u) << "a wallpaper shares another's picture";
    for (const char* other :
         {"17_freespe_top_channel01", "17_freespe_top_channel02", "17_freespe_top_music_07"})
        EXPECT_NE(layout(other), nullptr) << other;

    // Thumbnails are 128 x 72 with a frame; sample inside it.
    const Canvas& noon = thumbnails[2];
    const Canvas& night = thumbnails[3];
    EXPECT_GT(noon.at(10, 6).b, noon.at(10, 6).r + 60) << "Noon's sky is blue";
    EXPECT_LT(int(night.at(10, 6).r) + night.at(10, 6).g + night.at(10, 6).b, 150) << "Night is dark";
    EXPECT_GT(thumbnails[0].at(10, 44).r, thumbnails[0].at(10, 44).b + 60) << "Dusk's low sky is orange";
    // Stripes: a row crosses several bands; Checks: neighbouring squares differ, diagonal ones match.
    int changes = 0;
    for (uint32_t x = 5; x + 1 < 123; ++x)
        changes += channelDifference(thumbnails[4].at(x, 36), thumbnails[4].at(x + 1, 36)) > 40 ? 1 : 0;
    EXPECT_GE(changes, 6) << "Stripes shows no stripes";
    const Canvas& checks = thumbnails[5];
    EXPECT_GT(channelDifference(checks.at(9, 9), checks.at(27, 9)), 60) << "Checks shows no squares";
    EXPECT_LE(channelDifference(checks.at(9, 9), checks.at(27, 27)), 8);
    for (size_t a = 0; a < thumbnails.size(); ++a)
        for (size_t b = a + 1; b < thumbnails.size(); ++b) {
            size_t differing = 0;
            for (uint32_t y = 4; y < 68; y += 4)
                for (uint32_t x = 4; x < 124; x += 4)
                    differing +=
                        channelDifference(thumbnails[a].at(x, y), thumbnails[b].at(x, y)) > 40 ? 1 : 0;
            EXPECT_GT(differing, 150u) << "thumbnails " << a << " and " << b << " look alike";
        }
}

// The album's page pictures are grids of four by three cells, as the album's cell frames stand
// over them, each cell showing a picture of the page's own (a page was one scene stretched under
// all twelve frames); the cells past a category's last picture stay empty.
TEST(DemoArtTest, TheAlbumsPagesShowTheirPicturesOneACell) {
    std::string error;
    const uint32_t cell = demodata::art::kAlbumCell;
    const auto middle = [&](const Canvas& page, int n) {
        return page.at(uint32_t(n % 4) * cell + cell / 2, uint32_t(n / 4) * cell + cell / 2);
    };
    Canvas first, last, emblems;
    ASSERT_TRUE(demodata::art::layoutPicture("23_design_image_list00", &first, &error)) << error;
    ASSERT_TRUE(demodata::art::layoutPicture("23_design_image_list02", &last, &error)) << error;
    ASSERT_TRUE(demodata::art::layoutPicture("23_design_image_list04", &emblems, &error)) << error;
    ASSERT_EQ(first.width(), 4 * cell);
    ASSERT_EQ(first.height(), 3 * cell);
    // Between two cells a dark gap, inside each a picture lighter than the gap.
    for (int n = 0; n < 12; ++n) {
        const Colour inside = middle(first, n);
        EXPECT_GT(int(inside.r) + inside.g + inside.b, 120) << "cell " << n << " is empty";
    }
    EXPECT_LE(channelDifference(first.at(cell, cell / 2), demodata::art::palette::kNight), 8)
        << "no gap between cells";
    // The category's last page holds its three last pictures; the emblems' page its five.
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(channelDifference(middle(last, n), demodata::art::palette::kNight) > 8, n < 3)
            << "last page, cell " << n;
        EXPECT_EQ(channelDifference(middle(emblems, n), demodata::art::palette::kNight) > 8, n < 5)
            << "emblems, cell " << n;
    }
    Canvas none;
    EXPECT_FALSE(demodata::art::layoutPicture("23_design_image_list09", &none, &error));
}

// The album's and the table chat's people are told apart by their faces: the portraits repeated
// every four numbers (shirt and ring by the number's remainder), so faces 1 and 5 of a page were
// one person. Every face of the chat's nineteen and the album's first pages is a picture of its own.
TEST(DemoArtTest, TheTableChatsAndTheAlbumsPeopleEachLookLikeNobodyElse) {
    std::string error;
    std::vector<std::vector<uint8_t>> faces;
    for (int face = 0; face < 32; ++face) {
        char name[32];
        std::snprintf(name, sizeof name, "17_tc_char_icon%02d", face);
        Canvas picture;
        ASSERT_TRUE(demodata::art::layoutPicture(name, &picture, &error)) << name << ": " << error;
        for (size_t other = 0; other < faces.size(); ++other)
            EXPECT_NE(picture.rgba(), faces[other]) << "faces " << other << " and " << face << " are alike";
        faces.push_back(picture.rgba());
    }
}

// The sky plane's textures by height: the colour runs from a deep blue overhead to a paler
// horizon and on to a ground a shade darker with no step between rows (a jump from the horizon's
// colour to a dark ground grey on one row drew a hard band across every field's horizon), and the
// haze rises softly to the horizon and stays under it.
TEST(DemoArtTest, TheSkyTexturesAreSmoothGradientsAboutTheHorizon) {
    std::vector<uint8_t> colour, haze;
    demodata::demoSkyTexels(colour, haze);
    ASSERT_EQ(colour.size(), size_t(demodata::kDemoSkyWidth) * demodata::kDemoSkyHeight * 4);
    ASSERT_EQ(haze.size(), colour.size());
    const auto at = [](const std::vector<uint8_t>& texels, uint32_t row, uint32_t c) {
        return int(texels[(size_t(row) * demodata::kDemoSkyWidth) * 4 + c]);
    };
    const uint32_t horizon = uint32_t(0.8f * float(demodata::kDemoSkyHeight));
    const uint32_t bottom = demodata::kDemoSkyHeight - 1;
    for (uint32_t row = 1; row < demodata::kDemoSkyHeight; ++row) {
        SCOPED_TRACE(row);
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(at(colour, row, c) - at(colour, row - 1, c)), 6) << "channel " << c;
        EXPECT_LE(std::abs(at(haze, row, 3) - at(haze, row - 1, 3)), 16);
    }
    const auto light = [&](uint32_t row) { return at(colour, row, 0) + at(colour, row, 1) + at(colour, row, 2); };
    EXPECT_GE(at(colour, 0, 2) - at(colour, 0, 0), 40) << "the zenith is blue";
    EXPECT_GT(light(horizon), light(0) + 30) << "the horizon is paler than the zenith";
    EXPECT_LT(light(bottom), light(horizon)) << "the ground under the horizon is darker";
    EXPECT_GT(light(bottom), light(horizon) - 40) << "but close to the horizon's look";
    uint32_t peak = 0;
    for (uint32_t row = 0; row < demodata::kDemoSkyHeight; ++row)
        if (at(haze, row, 3) > at(haze, peak, 3))
            peak = row;
    EXPECT_GE(peak + 3, horizon);
    EXPECT_LE(peak, horizon);
    EXPECT_GE(at(haze, bottom, 3) * 10, at(haze, peak, 3) * 7) << "the haze stays thick under the horizon";
    EXPECT_LT(at(haze, 0, 3), 10) << "no haze overhead";
}

// The field's news header lights a badge on an app's icon; each icon there is the one the phone
// shows for the same app, so the badge names the app the player then finds on the phone.
TEST(DemoArtTest, TheNewsHeaderShowsEachAppWithThePhonesIcon) {
    for (int32_t app = 0; app < 5; ++app) {
        const std::string header = "fld_icon_frsp_0" + std::to_string(app);
        const std::string phone = "17_freespe_app_icon_0" + std::to_string(app);
        demodata::art::Canvas inHeader, onPhone;
        std::string error;
        ASSERT_TRUE(demodata::art::layoutPicture(header, &inHeader, &error)) << header << error;
        ASSERT_TRUE(demodata::art::layoutPicture(phone, &onPhone, &error)) << phone << error;
        EXPECT_EQ(inHeader.width(), onPhone.width()) << header;
        EXPECT_EQ(inHeader.bgra(), onPhone.bgra()) << header << " differs from " << phone;
    }
}
