// Pictures as test results: reads and writes RGB PNG files, shrinks a picture by a whole factor,
// compares an actual picture with an expected one by a per-channel tolerance and a count of
// pixels allowed beyond it (the outliers), and checks rectangles of a picture against what a
// person expects there (a colour, text brighter than its panel, a uniform panel). The picture
// tests of the game's runs and nerith-imagecompare use it; what a failure writes and prints is
// left to the caller. Alpha is dropped on reading: the back buffer's alpha is not what is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagecompare {

struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows top to bottom

    Image() = default;
    Image(uint32_t w, uint32_t h, Colour fill = {});
    Colour at(uint32_t x, uint32_t y) const;
    void set(uint32_t x, uint32_t y, Colour colour);
};

// The largest picture read: a sanity bound on sizes taken from a file's header.
constexpr uint32_t kMaxSide = 16384;

bool readPng(const std::string& path, Image* image, std::string* why);
// The picture's size from its header alone, checked as readPng checks it (the pixels are not
// decoded: a caller that only wants pictures of one size skips the others cheaply).
bool readPngSize(const std::string& path, uint32_t* width, uint32_t* height, std::string* why);
bool writePng(const std::string& path, const Image& image, std::string* why);

// Each pixel of the result is the mean of a factor x factor block (rounded); columns and rows
// that do not fill a block at the right and bottom edges are dropped. A factor of 1 copies.
Image shrink(const Image& image, uint32_t factor);

// Rec. 601 luma, 0..255: what "brighter" and "darker" mean below.
int luma(Colour colour);

struct PixelDifference {
    uint32_t x = 0;
    uint32_t y = 0;
    Colour actual;
    Colour expected;
    int difference = 0; // the largest of the three channels' differences
};

struct CompareOptions {
    int tolerance = 0;        // per channel: a pixel whose channels all differ by at most this passes
    uint64_t maxOutliers = 0; // pixels beyond the tolerance that are still accepted
    size_t worstListed = 5;   // how many of the worst pixels the result names
};

struct Comparison {
    bool sizesMatch = false;
    bool passed = false;
    uint64_t outliers = 0;              // pixels beyond the tolerance
    int largest = 0;                    // the largest channel difference of any pixel
    std::vector<PixelDifference> worst; // the worst pixels, worst first (ties: first in row order)
    Image difference;                   // the expected picture dimmed, outliers in red (sizes matching)
    std::string summary;                // one line for a person
};

Comparison compare(const Image& actual, const Image& expected, const CompareOptions& options);

// A rectangle of a picture and what it must show. Written as one string of words:
//   <name> <x>,<y> <w>x<h> colour <RRGGBB> <t>   every pixel within t of the colour in each channel
//   <name> <x>,<y> <w>x<h> bright <n> <level>    at least n pixels of luma above level (text present)
//   <name> <x>,<y> <w>x<h> dark <n> <level>      at least n pixels of luma below level
//   <name> <x>,<y> <w>x<h> uniform <t>           every pixel within t of the rectangle's mean colour
//   <name> <x>,<y> <w>x<h> near <RRGGBB> <t> <n>  at least n pixels within t of the colour in each
//                                                channel (text of a tint: a row's gold or grey text)
// The name is one word a person recognises ("menu-text", "panel"); the rectangle must lie inside the
// picture it is checked on.
struct RegionCheck {
    enum class Kind { Colour, Bright, Dark, Uniform, Near };
    std::string name;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    Kind kind = Kind::Colour;
    Colour colour;
    int tolerance = 0;
    uint64_t count = 0;
    int level = 0;
};

bool parseRegionCheck(const std::string& text, RegionCheck* check, std::string* why);

struct RegionResult {
    bool passed = false;
    std::string message; // what was found, for a person: the region, what it held and what was asked
};

RegionResult checkRegion(const Image& image, const RegionCheck& check);

} // namespace imagecompare
