// The picture comparer on tiny pictures made here: whole-picture comparisons within and beyond the
// tolerance and the outlier count, sizes that differ, the worst pixels and the difference picture,
// shrinking, PNG files written and read back (alpha dropped, not composed), the rectangle checks
// and their written forms, and nerith-imagecompare as the picture tests run it: what it prints,
// what it writes on a failure and its exit status.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ImageCompare.h"
#include "TempFolder.h"
#include "ToolRun.h"

namespace {

using imagecompare::Colour;
using imagecompare::Image;
using imagecompare::RegionCheck;
using tooltest::runTool;

// A 6x4 picture: a dark panel with a bright 2x2 block of "text" at (3,1).
Image panelWithText() {
    // The panel colour is #141e3c and the text #f0f0e6 in the hex form that region checks use.
    // Panel and text lie 220, 210 and 170 apart by channel, so tests that count bright, dark or
    // differing pixels depend on these values and on the block's place.
    Image image(6, 4, {20, 30, 60});
    for (uint32_t y = 1; y < 3; ++y)
        for (uint32_t x = 3; x < 5; ++x)
            image.set(x, y, {240, 240, 230});
    return image;
}

// It yields a plain bool, so a failed EXPECT_TRUE shows the expression but not the channel values.
bool sameColour(Colour a, Colour b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(ImageCompareTest, WholePicturesPassWithinTheToleranceAndTheOutlierCount) {
    // The rows below fill these fields by position, so a field moved or added here changes what
    // each row means.
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, Colour>> changes; // pixel index (row order) and its colour
        int tolerance;
        uint64_t maxOutliers;
        bool passed;
        uint64_t outliers;
        int largest;
    };
    // A pixel's difference is that of its worst channel, not the sum: {23, 27, 60} is off by 3 in
    // two channels and still passes a tolerance of 4. A difference equal to the tolerance passes,
    // 5 against 4 does not, and as many outliers as the count allows still pass. The largest
    // difference is reported even when nothing is an outlier.
    const Case cases[] = {
        {"equal", {}, 0, 0, true, 0, 0},
        {"every change within the tolerance", {{0, {23, 27, 60}}, {7, {20, 30, 64}}}, 4, 0, true, 0, 4},
        {"one past the tolerance", {{0, {25, 30, 60}}}, 4, 0, false, 1, 5},
        {"outliers up to the count", {{0, {90, 30, 60}}, {23, {20, 30, 0}}}, 4, 2, true, 2, 70},
        {"outliers over the count",
         {{0, {90, 30, 60}}, {5, {0, 0, 0}}, {23, {20, 30, 0}}},
         4,
         2,
         false,
         3,
         70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both pictures are made afresh for each row, so one row's changes never reach the next.
        const Image expected = panelWithText();
        Image actual = expected;
        // The width of 6 turns the index into a place: 7 is (1,1) and 23 is (5,3), the last pixel.
        // Every index used in the rows falls on the panel, which is why the largest differences
        // are counted from {20, 30, 60}.
        for (const auto& [pixel, colour] : c.changes)
            actual.set(pixel % 6, pixel / 6, colour);
        imagecompare::CompareOptions options;
        options.tolerance = c.tolerance;
        options.maxOutliers = c.maxOutliers;
        const imagecompare::Comparison result = imagecompare::compare(actual, expected, options);
        EXPECT_TRUE(result.sizesMatch);
        EXPECT_EQ(result.passed, c.passed);
        EXPECT_EQ(result.outliers, c.outliers);
        EXPECT_EQ(result.largest, c.largest);
        // The count is in the summary of a pass as well as of a failure; 24 is the 6x4 picture's
        // pixel count.
        EXPECT_NE(result.summary.find(std::to_string(c.outliers) + " of 24 pixels"), std::string::npos)
            << result.summary;
    }
}

TEST(ImageCompareTest, PicturesOfOtherSizesFailWithBothSizesNamed) {
    const Image expected = panelWithText();
    const Image wider(7, 4, {20, 30, 60});
    const Image taller(6, 5, {20, 30, 60});
    for (const Image* actual : {&wider, &taller}) {
        imagecompare::CompareOptions options;
        // No channel can differ by more than 255, and 1000 outliers is more than either picture
        // has pixels, so only the size can make these comparisons fail.
        options.tolerance = 255;
        options.maxOutliers = 1000;
        const imagecompare::Comparison result = imagecompare::compare(*actual, expected, options);
        EXPECT_FALSE(result.sizesMatch);
        EXPECT_FALSE(result.passed);
        // The actual size comes first in the message, the expected one second.
        EXPECT_NE(result.summary.find("actual " + std::to_string(actual->width) + "x" +
                                      std::to_string(actual->height) + ", expected 6x4"),
                  std::string::npos)
            << result.summary;
    }
}

TEST(ImageCompareTest, TheWorstPixelsComeWorstFirstAndTheDifferencePictureMarksTheOutliers) {
    const Image expected = panelWithText();
    Image actual = expected;
    // This pixel is set before the one at (1,0) but lies later in row order. Both are off by 100,
    // so the two show that ties are listed in row order and not by the order of the changes.
    actual.set(5, 3, {20, 30, 160});   // by 100
    actual.set(1, 0, {20, 130, 60});   // by 100, earlier in row order
    actual.set(4, 2, {240, 240, 200}); // by 30
    actual.set(0, 1, {22, 30, 60});    // by 2, within the tolerance
    imagecompare::CompareOptions options;
    options.tolerance = 3;
    // Room for exactly the three outliers; the pixel off by 2 at (0,1) is within the tolerance and
    // must not be counted.
    options.worstListed = 3;
    const imagecompare::Comparison result = imagecompare::compare(actual, expected, options);
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.outliers, 3u);
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(result.worst.size(), 3u);
    EXPECT_EQ(result.worst[0].x, 1u);
    EXPECT_EQ(result.worst[0].y, 0u);
    EXPECT_EQ(result.worst[0].difference, 100);
    EXPECT_TRUE(sameColour(result.worst[0].actual, {20, 130, 60}));
    EXPECT_TRUE(sameColour(result.worst[0].expected, {20, 30, 60}));
    EXPECT_EQ(result.worst[1].x, 5u);
    EXPECT_EQ(result.worst[1].y, 3u);
    EXPECT_EQ(result.worst[2].difference, 30);

    // The size has to hold before the loops, which read every pixel of a 6x4 picture.
    ASSERT_EQ(result.difference.width, 6u);
    ASSERT_EQ(result.difference.height, 4u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            const Colour d = result.difference.at(x, y);
            const bool outlier = (x == 5 && y == 3) || (x == 1 && y == 0) || (x == 4 && y == 2);
            if (outlier) {
                // Red of at least 128 with no green sets an outlier apart from the grey of the
                // other pixels, however small its difference.
                EXPECT_GE(d.r, 128) << x << "," << y;
                EXPECT_EQ(d.g, 0) << x << "," << y;
            } else {
                // The expected picture dimmed: grey, darker than the picture itself.
                EXPECT_TRUE(d.r == d.g && d.g == d.b) << x << "," << y;
                // A quarter of the expected pixel's luma is the upper bound, so even the bright
                // text stays below 64 and cannot be taken for a mark.
                EXPECT_LE(d.r, imagecompare::luma(expected.at(x, y)) / 4) << x << "," << y;
            }
        }
    // The red grows with the difference: the pixel off by 100 is marked more strongly than the one
    // off by 30.
    EXPECT_GT(result.difference.at(5, 3).r, result.difference.at(4, 2).r);
}

TEST(ImageCompareTest, ShrinkingAveragesBlocksAndDropsTheEdgesThatFillNone) {
    // Pixels left unset count as black in the averages expected below. With blocks of 2, 5x3 gives
    // 2x1, since 5 / 2 is 2 and 3 / 2 is 1.
    Image image(5, 3);
    // The first 2x2 block: 10, 20, 30, 41 in red (mean 25.25 -> 25); green 1,1,1,2 (1.25 -> 1);
    // blue 0,0,1,1 (0.5 rounds up).
    image.set(0, 0, {10, 1, 0});
    image.set(1, 0, {20, 1, 0});
    image.set(0, 1, {30, 1, 1});
    image.set(1, 1, {41, 2, 1});
    // The second block is columns 2 and 3 of the first two rows: this pixel, (100, 0, 0) and two
    // black ones. Red is 300 / 4 = 75, green and blue 200 / 4 = 50.
    image.set(2, 0, {200, 200, 200});
    image.set(3, 1, {100, 0, 0});
    // White here would raise the averages plainly if an edge pixel were drawn into a block.
    image.set(4, 0, {255, 255, 255}); // the fifth column and third row fill no block
    image.set(0, 2, {255, 255, 255});
    const Image small = imagecompare::shrink(image, 2);
    ASSERT_EQ(small.width, 2u);
    ASSERT_EQ(small.height, 1u);
    EXPECT_TRUE(sameColour(small.at(0, 0), {25, 1, 1}));
    EXPECT_TRUE(sameColour(small.at(1, 0), {75, 50, 50}));
    // A factor of 1 has to return the picture unchanged, byte for byte.
    const Image same = imagecompare::shrink(image, 1);
    EXPECT_EQ(same.rgb, image.rgb);
}

TEST(ImageCompareTest, PngFilesRoundTripAndAlphaIsDroppedNotComposed) {
    nerith_test::TempFolder folder;
    const Image picture = panelWithText();
    std::string why;
    ASSERT_TRUE(imagecompare::writePng(folder.file("p.png"), picture, &why)) << why;
    Image back;
    ASSERT_TRUE(imagecompare::readPng(folder.file("p.png"), &back, &why)) << why;
    EXPECT_EQ(back.width, 6u);
    EXPECT_EQ(back.height, 4u);
    EXPECT_EQ(back.rgb, picture.rgb);

    // A back buffer's dump carries alpha; a pixel of alpha 0 keeps its colour.
    const uint8_t rgba[] = {200, 100, 50, 0, 10, 20, 30, 255};
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // call. The file is written with libpng directly because the pixels need an alpha channel,
    // which Image's three-channel colours do not have.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed; the call returns 0 on
    // failure.
    ASSERT_NE(png_image_write_to_file(&png, folder.file("alpha.png").c_str(), 0, rgba, 0, nullptr), 0);
    ASSERT_TRUE(imagecompare::readPng(folder.file("alpha.png"), &back, &why)) << why;
    // Composed over a background, a pixel of alpha 0 would take the background's colour and lose
    // its own.
    EXPECT_TRUE(sameColour(back.at(0, 0), {200, 100, 50}));
    EXPECT_TRUE(sameColour(back.at(1, 0), {10, 20, 30}));

    // The PNG signature and header chunk take 33 bytes, so 40 bytes leave a valid header that
    // gives a size but no pixel data. The reader has to fail after a good start, unlike with
    // text.png, which fails at the signature.
    nerith_test::writeWholeFile(folder.file("short.png"),
                                nerith_test::readWholeFile(folder.file("p.png")).substr(0, 40));
    nerith_test::writeWholeFile(folder.file("text.png"), "not a picture");
    for (const char* name : {"short.png", "text.png", "none.png"}) {
        why.clear();
        EXPECT_FALSE(imagecompare::readPng(folder.file(name), &back, &why)) << name;
        // The message has to name the file, also for none.png, which was never written.
        EXPECT_NE(why.find(name), std::string::npos) << why;
    }
    // The parent folders do not exist, and writing a picture does not create them.
    EXPECT_FALSE(imagecompare::writePng(folder.file("no/such/folder.png"), picture, &why));
}

TEST(ImageCompareTest, RegionChecksAreReadFromTheirWrittenForm) {
    RegionCheck check;
    std::string why;
    // The form is a name, the corner, the size, the kind and then the kind's own values. Hex
    // digits may be of either case and the # may be left out, as the later forms show.
    ASSERT_TRUE(imagecompare::parseRegionCheck("panel 10,20 30x40 colour #1a2B3c 6", &check, &why)) << why;
    EXPECT_EQ(check.name, "panel");
    EXPECT_EQ(check.x, 10u);
    EXPECT_EQ(check.y, 20u);
    EXPECT_EQ(check.width, 30u);
    EXPECT_EQ(check.height, 40u);
    EXPECT_EQ(check.kind, RegionCheck::Kind::Colour);
    EXPECT_TRUE(sameColour(check.colour, {0x1a, 0x2b, 0x3c}));
    EXPECT_EQ(check.tolerance, 6);
    // Leading, doubled and trailing spaces are accepted. For bright and dark the pixel count comes
    // before the luma level.
    ASSERT_TRUE(imagecompare::parseRegionCheck("  text 0,0  8x2 bright 300 160 ", &check, &why)) << why;
    EXPECT_EQ(check.kind, RegionCheck::Kind::Bright);
    EXPECT_EQ(check.count, 300u);
    EXPECT_EQ(check.level, 160);
    ASSERT_TRUE(imagecompare::parseRegionCheck("shade 1,1 1x1 dark 1 40", &check, &why)) << why;
    EXPECT_EQ(check.kind, RegionCheck::Kind::Dark);
    ASSERT_TRUE(imagecompare::parseRegionCheck("flat 1,1 2x2 uniform 0", &check, &why)) << why;
    EXPECT_EQ(check.kind, RegionCheck::Kind::Uniform);
    // Here the order is colour, tolerance, count: the tolerance comes first, where bright and dark
    // begin with the count.
    ASSERT_TRUE(imagecompare::parseRegionCheck("gold 1,1 2x2 near ffd880 20 3", &check, &why)) << why;
    EXPECT_EQ(check.kind, RegionCheck::Kind::Near);
    EXPECT_TRUE(sameColour(check.colour, {0xff, 0xd8, 0x80}));
    EXPECT_EQ(check.tolerance, 20);
    EXPECT_EQ(check.count, 3u);

    // Each form breaks one rule: a part absent or left over, a wrong separator, an empty or
    // negative measure, a colour without exactly six hex digits, a tolerance above 255, an unknown
    // kind. A count of 0 is refused too, as it would hold on any picture.
    for (const char* bad : {"",
                            "panel",
                            "panel 10,20 30x40",
                            "panel 10;20 30x40 uniform 3",
                            "panel 10,20 0x40 uniform 3",
                            "panel 10,20 30x uniform 3",
                            "panel -1,20 3x4 uniform 3",
                            "panel 1,2 3x4 colour 12345 3",
                            "panel 1,2 3x4 colour 1234567 3",
                            "panel 1,2 3x4 colour zz0000 3",
                            "panel 1,2 3x4 colour 102030 256",
                            "panel 1,2 3x4 colour 102030",
                            "text 1,2 3x4 bright 0 100",
                            "text 1,2 3x4 bright 5",
                            "text 1,2 3x4 bright 5 100 7",
                            "flat 1,2 3x4 uniform",
                            "flat 1,2 3x4 round 3",
                            "gold 1,2 3x4 near ffd880 20",
                            "gold 1,2 3x4 near ffd880 20 0",
                            "gold 1,2 3x4 near ffd880 300 2"}) {
        // Without this, the message of the form before would satisfy the check that a reason was
        // given.
        why.clear();
        EXPECT_FALSE(imagecompare::parseRegionCheck(bad, &check, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(ImageCompareTest, RegionsPassOrFailOnWhatTheyHold) {
    // The message is checked for passing rows too, since it carries the counts in both cases.
    struct Case {
        const char* spec;
        bool passed;
        const char* said; // part of the message
    };
    // The 4x4 region at (2,0) holds the 4 text pixels and 12 of the panel. Its mean red is (12 *
    // 20 + 4 * 240) / 16 = 75, so the text is 165 off and the panel 55: a uniform tolerance of 100
    // leaves 4 pixels out, 200 none. The edge rows would hold for the pixels inside the picture,
    // but 4 + 3 and 3 + 2 reach past 6x4, which fails the check. The nearest pixel is named by its
    // place in the picture, (3,1), not in the region.
    const Case cases[] = {
        {"panel 0,0 3x4 colour 141e3c 0", true, "0 of 12 pixels differ from #141e3c"},
        {"panel 0,0 3x4 colour 161e3c 1", false, "12 of 12 pixels differ from #161e3c by more than 1"},
        {"panel 0,0 4x4 colour 141e3c 10", false, "2 of 16 pixels differ"},
        {"text 2,0 4x4 bright 4 200", true, "4 of 16 pixels brighter than luma 200"},
        {"text 2,0 4x4 bright 5 200", false, "at least 5 asked"},
        {"text 0,0 3x4 bright 1 200", false, "0 of 12 pixels brighter"},
        {"shade 2,0 4x4 dark 12 100", true, "12 of 16 pixels darker than luma 100"},
        {"shade 3,1 2x2 dark 1 100", false, "0 of 4 pixels darker"},
        {"flat 0,0 3x4 uniform 0", true, "0 of 12 pixels differ from the mean #141e3c"},
        {"flat 3,1 2x2 uniform 0", true, "from the mean #f0f0e6"},
        {"flat 2,0 4x4 uniform 100", false, "4 of 16 pixels differ from the mean"},
        {"flat 2,0 4x4 uniform 200", true, "0 of 16 pixels"},
        {"edge 4,2 3x2 uniform 255", false, "outside the 6x4 picture"},
        {"edge 0,3 1x2 bright 1 0", false, "outside the 6x4 picture"},
        {"tint 2,0 4x4 near f0f0e6 0 4", true, "4 of 16 pixels within 0 of #f0f0e6"},
        {"tint 2,0 4x4 near f0f0e6 0 5", false, "at least 5 asked (the nearest, (3,1) is #f0f0e6, by 0"},
        {"tint 0,0 3x4 near f0f0e6 30 1", false, "0 of 12 pixels within 30"},
        {"tint 0,0 3x4 near 1e283c 10 12", true, "12 of 12 pixels within 10 of #1e283c"},
    };
    const Image picture = panelWithText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        RegionCheck check;
        std::string why;
        // A form that does not parse ends the whole test here, so the later rows are not run.
        ASSERT_TRUE(imagecompare::parseRegionCheck(c.spec, &check, &why)) << why;
        const imagecompare::RegionResult result = imagecompare::checkRegion(picture, check);
        EXPECT_EQ(result.passed, c.passed) << result.message;
        EXPECT_NE(result.message.find(c.said), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("region " + check.name + " at "), std::string::npos) << result.message;
    }
}

// GoogleTest builds a new fixture object for each test, so each starts with its own folder, and
// file names such as frame.png can be used again without one test seeing another's files.
class ImageCompareToolTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
    // without the file and is still reported as failed.
    void write(const std::string& name, const Image& image) {
        std::string why;
        ASSERT_TRUE(imagecompare::writePng(m_folder.file(name), image, &why)) << why;
    }
    std::string path(const std::string& name) const { return m_folder.file(name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(m_folder.file(name)); }

    nerith_test::TempFolder m_folder;
};

// A 12x8 frame that shrinks by 2 to panelWithText().
Image frameOfPanel() {
    const Image small = panelWithText();
    Image frame(12, 8);
    // Halving the coordinates repeats each small pixel as a 2x2 block. Every block is of one
    // colour, so its average is exact and shrinking by 2 gives the small picture back without
    // rounding. The text lands on columns 6 to 9 and rows 2 to 5.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            frame.set(x, y, small.at(x / 2, y / 2));
    return frame;
}

TEST_F(ImageCompareToolTest, AFrameMatchingItsShrunkExpectedPicturePassesAndWritesNothing) {
    write("frame.png", frameOfPanel());
    write("expected.png", panelWithText());
    // Regions are given in the frame's own pixels, before shrinking, so the 2x2 text is 4x4 at
    // (6,2) here and all 16 pixels are bright. The single quotes keep each check, which holds
    // spaces, one argument.
    const auto run = runTool(std::string(NERITH_IMAGECOMPARE_TOOL) + " compare --shrink 2 --tolerance 2 " +
                             "--region 'text 6,2 4x4 bright 16 200' --region 'panel 0,0 6x8 uniform 0' " +
                             path("frame.png") + " " + path("expected.png"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ok: region text at (6,2) 4x4: 16 of 16 pixels brighter"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("ok: the whole picture against "), std::string::npos) << run.output;
    EXPECT_FALSE(exists("expected.actual.png"));
    EXPECT_FALSE(exists("expected.diff.png"));
}

TEST_F(ImageCompareToolTest, AFailureWritesTheActualAndTheDifferenceAndNamesTheWorstPixels) {
    Image frame = frameOfPanel();
    // Four by four frame pixels shrink to four pixels at (0,2) to (1,3), one more than
    // --max-outliers allows. Red goes from 20 to 220, the difference of 200 in the report.
    for (uint32_t y = 4; y < 8; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            frame.set(x, y, {220, 30, 60}); // a red corner where the panel was
    write("frame.png", frame);
    write("expected.png", panelWithText());
    // The folder given to --out is made before the tool runs.
    std::filesystem::create_directories(path("out"));
    const auto run = runTool(std::string(NERITH_IMAGECOMPARE_TOOL) + " compare --shrink 2 --tolerance 4 " +
                             "--max-outliers 3 --out " + path("out") + " " + path("frame.png") + " " +
                             path("expected.png"));
    // Status 1 means that a check failed; 2 is for a bad command line or, with the same command, a
    // picture that cannot be read.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(
        run.output.find("FAILED: the whole picture against " + path("expected.png") +
                        ": 4 of 24 pixels differ by more than 4 (3 allowed); the largest difference is 200"),
        std::string::npos)
        << run.output;
    // All four outliers are off by 200, and (0,2) is the first of them in row order.
    EXPECT_NE(run.output.find("  (0,2): actual #dc1e3c, expected #141e3c, by 200"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("the actual picture: " + path("out/expected.actual.png")), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("the difference: " + path("out/expected.diff.png")), std::string::npos)
        << run.output;
    Image actual;
    Image difference;
    std::string why;
    ASSERT_TRUE(imagecompare::readPng(path("out/expected.actual.png"), &actual, &why)) << why;
    ASSERT_TRUE(imagecompare::readPng(path("out/expected.diff.png"), &difference, &why)) << why;
    // The actual picture is saved as it was compared, after shrinking, so it has the expected
    // picture's size and could stand in its place.
    EXPECT_EQ(actual.rgb, imagecompare::shrink(frame, 2).rgb);
    EXPECT_GE(difference.at(0, 3).r, 128);
    EXPECT_EQ(difference.at(0, 3).g, 0);
    EXPECT_FALSE(exists("expected.actual.png")); // --out was given: nothing beside the expected picture
}

TEST_F(ImageCompareToolTest, AFailedRegionOrAMissingExpectedPictureFailsBesideTheExpectedOne) {
    write("frame.png", frameOfPanel());
    write("expected.png", panelWithText());
    auto run =
        runTool(std::string(NERITH_IMAGECOMPARE_TOOL) + " compare --shrink 2 " +
                "--region 'text 0,0 4x4 bright 1 200' " + path("frame.png") + " " + path("expected.png"));
    // The text starts at column 6 of the frame, so this region holds only panel. One failed region
    // fails the run although the whole picture matches, and the actual picture is still written.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("FAILED: region text at (0,0) 4x4: 0 of 16 pixels brighter"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("ok: the whole picture"), std::string::npos) << run.output;
    EXPECT_TRUE(exists("expected.actual.png"));

    run = runTool(std::string(NERITH_IMAGECOMPARE_TOOL) + " compare --shrink 2 " + path("frame.png") + " " +
                  path("missing.png"));
    // An expected picture that is not there counts as a failed check, not as a bad command line.
    // The actual picture is written under the name the expected one would have had, which gives a
    // first picture to look at.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("FAILED: no expected picture"), std::string::npos) << run.output;
    Image actual;
    std::string why;
    ASSERT_TRUE(imagecompare::readPng(path("missing.actual.png"), &actual, &why)) << why;
    EXPECT_EQ(actual.rgb, panelWithText().rgb);

    // A frame of another size than the expected picture's, shrunk.
    run = runTool(std::string(NERITH_IMAGECOMPARE_TOOL) + " compare " + path("frame.png") + " " +
                  path("expected.png"));
    // Without --shrink the frame keeps its 12x8 pixels and cannot match a 6x4 picture.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the sizes differ: actual 12x8, expected 6x4"), std::string::npos)
        << run.output;
}

// The check that no two expected pictures are one picture: the others within the tolerance and
// outliers are named, another size is another picture, nothing is written, and a picture that
// cannot be read fails the check rather than passing as "not the same".
TEST_F(ImageCompareToolTest, SameNamesTheOtherPicturesWithinTheToleranceAndWritesNothing) {
    const Image panel = panelWithText();
    Image near = panel; // two pixels 3 levels off: the same picture at a tolerance of 3
    near.set(0, 0, {23, 30, 60});
    near.set(5, 3, {20, 33, 60});
    // The two text blocks overlap in column 3, so only columns 2 and 4 differ, over two rows.
    Image moved(6, 4, {20, 30, 60}); // the text block one pixel to the left: 4 pixels differ
    for (uint32_t y = 1; y < 3; ++y)
        for (uint32_t x = 2; x < 4; ++x)
            moved.set(x, y, {240, 240, 230});
    write("panel.png", panel);
    write("near.png", near);
    write("moved.png", moved);
    write("frame.png", frameOfPanel()); // 12x8: its pixels are never compared
    const std::string tool = std::string(NERITH_IMAGECOMPARE_TOOL) + " same ";
    const std::string others = " " + path("near.png") + " " + path("moved.png") + " " + path("frame.png");

    auto run = runTool(tool + "--tolerance 3 " + path("panel.png") + others);
    EXPECT_EQ(run.status, 1) << run.output;
    // The whole output is compared, so any line about the moved or the larger picture would fail
    // this.
    EXPECT_EQ(run.output, "same: " + path("near.png") + "\n");

    // At a tolerance of 2 both changed pixels of near.png become outliers, and 2 is over the 1
    // allowed. With no picture the same, the tool prints nothing and returns 0.
    run = runTool(tool + "--tolerance 2 --max-outliers 1 " + path("panel.png") + others);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    // Enough outliers allowed, the moved text is the same picture too.
    run = runTool(tool + "--tolerance 3 --max-outliers 4 " + path("panel.png") + others);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("same: " + path("moved.png")), std::string::npos) << run.output;
    // The four are the pictures written above. The count has to be taken before broken.png is
    // added to the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()), {}), 4); // nothing written

    std::FILE* broken = std::fopen(path("broken.png").c_str(), "wb");
    ASSERT_NE(broken, nullptr);
    std::fputs("not a picture", broken);
    std::fclose(broken);
    // The unreadable picture stands between two good ones, so the run must report it even though
    // moved.png differs from the panel.
    run = runTool(tool + path("panel.png") + " " + path("broken.png") + " " + path("moved.png"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("a picture cannot be read: " + path("broken.png")), std::string::npos)
        << run.output;
    // In turn: one picture with nothing to hold it against, an option that same does not take, and
    // a first picture that is not there.
    for (const std::string& bad :
         {tool + path("panel.png"), tool + "--shrink 2 " + path("panel.png") + others,
          tool + path("none.png") + others})
        EXPECT_EQ(runTool(bad).status, 2) << bad;
}

TEST_F(ImageCompareToolTest, TheRegionsAndShrinkCommandsAndBadCommandLines) {
    write("frame.png", frameOfPanel());
    const std::string tool = NERITH_IMAGECOMPARE_TOOL;
    auto run = runTool(tool + " regions --region 'panel 0,0 6x8 colour 141e3c 0' " + path("frame.png"));
    EXPECT_EQ(run.status, 0) << run.output;
    run = runTool(tool +
                  " regions --region 'panel 0,0 6x8 colour 141e3c 0' --region 'text 0,0 2x2 bright 1 100' " +
                  path("frame.png"));
    // Both regions are reported, the one that holds and the one that fails, and a single failure
    // decides the status.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("ok: region panel"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED: region text"), std::string::npos) << run.output;

    // The order is the source, the factor, then the file to write.
    run = runTool(tool + " shrink " + path("frame.png") + " 2 " + path("small.png"));
    EXPECT_EQ(run.status, 0) << run.output;
    Image small;
    std::string why;
    ASSERT_TRUE(imagecompare::readPng(path("small.png"), &small, &why)) << why;
    EXPECT_EQ(small.rgb, panelWithText().rgb);

    // Most of the compare lines give the same file twice, which would pass if the bad option were
    // overlooked; status 2 can then come only from the command line being refused. The empty
    // string runs the tool with no command at all.
    for (const std::string& bad :
         {std::string(""), std::string(" paint"), " compare " + path("frame.png"),
          " compare --tolerance 300 " + path("frame.png") + " " + path("frame.png"),
          " compare --shrink 0 " + path("frame.png") + " " + path("frame.png"),
          " compare --region 'x 0,0 1x1 round' " + path("frame.png") + " " + path("frame.png"),
          " compare --colour red " + path("frame.png") + " " + path("frame.png"),
          " shrink " + path("frame.png") + " 0 " + path("s.png"), " regions " + path("none.png")}) {
        run = runTool(tool + bad);
        EXPECT_EQ(run.status, 2) << bad << "\n" << run.output;
    }
}

} // namespace
