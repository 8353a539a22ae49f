/*
 * Reads and writes PNG files as 8-bit RGB pictures, shrinks them, and judges them either against
 * an expected picture or by a rule about one rectangle. Pixels lie row by row, three bytes each
 * with no padding, and the reader, the writer and the pixel accessors all rely on that layout. A
 * line of text becomes a RegionCheck through parseRegionCheck, and checkRegion then measures it on
 * a picture. Reading, writing and parsing answer false with the reason in *why, while the two
 * judging functions put their verdict and its wording into the result they return.
 */
#include "ImageCompare.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace imagecompare {

// The casts to size_t come before the multiplications, so the byte count is not worked out in 32
// bits where size_t is wider.
Image::Image(uint32_t w, uint32_t h, Colour fill) : width(w), height(h), rgb(size_t(w) * h * 3) {
    for (size_t p = 0; p < size_t(w) * h; ++p) {
        rgb[p * 3] = fill.r;
        rgb[p * 3 + 1] = fill.g;
        rgb[p * 3 + 2] = fill.b;
    }
}

// There is no range check: x must be below width and y below height. In a picture 10 wide, pixel
// (3,2) starts at byte (2 * 10 + 3) * 3 = 69.
Colour Image::at(uint32_t x, uint32_t y) const {
    const uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
}

// Finds the pixel the same way as at, with the same demand on x and y.
void Image::set(uint32_t x, uint32_t y, Colour colour) {
    uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

namespace {

// Reads the header into png; on a failure png is freed and why says what is wrong.
bool beginRead(const std::string& path, png_image* png, std::string* why) {
    *png = png_image{};
    // libpng refuses a png_image whose version is not set, and expects the rest of the structure
    // to be zeroed beforehand.
    png->version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(png, path.c_str()) == 0) {
        *why = path + ": " + png->message;
        // libpng has released its own state by now; the message survives because it is an array
        // inside the structure.
        return false;
    }
    // The sides are known from the header alone, so an oversized picture is turned down before
    // memory for its pixels is asked for.
    if (png->width == 0 || png->height == 0 || png->width > kMaxSide || png->height > kMaxSide) {
        *why = path + ": a picture of " + std::to_string(png->width) + "x" + std::to_string(png->height) +
               " pixels, outside 1.." + std::to_string(kMaxSide) + " a side";
        // The header read succeeded here, so libpng still holds state that has to be released by
        // hand.
        png_image_free(png);
        return false;
    }
    return true;
}

} // namespace

// Only the header is looked at, so a file whose pixel data is damaged can still give its size here
// and fail later in readPng.
bool readPngSize(const std::string& path, uint32_t* width, uint32_t* height, std::string* why) {
    png_image png;
    if (!beginRead(path, &png, why))
        return false;
    *width = png.width;
    *height = png.height;
    // No finish call follows that would release the reading state, so it is released here.
    png_image_free(&png);
    return true;
}

bool readPng(const std::string& path, Image* image, std::string* why) {
    png_image png;
    if (!beginRead(path, &png, why))
        return false;
    // Read with alpha and drop it here: without an alpha channel in the output, libpng would
    // compose the colours over a background instead of keeping them.
    png.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, which therefore has to be set first: at four bytes a
    // pixel, 100x50 needs 20,000 bytes.
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps, top row first. This call releases the
    // reading state whether it succeeds or fails, so neither path below frees it.
    if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
        *why = path + ": " + png.message;
        return false;
    }
    // The caller's picture is changed only once the whole file has been decoded; a failed read
    // leaves it as it was.
    image->width = png.width;
    image->height = png.height;
    image->rgb.resize(size_t(png.width) * png.height * 3);
    for (size_t p = 0; p < size_t(png.width) * png.height; ++p)
        std::copy_n(rgba.data() + p * 4, 3, image->rgb.data() + p * 3);
    return true;
}

bool writePng(const std::string& path, const Image& image, std::string* why) {
    // The row pointers below are worked out from width and height, so rgb must hold exactly that
    // many bytes or libpng would read past its end. Testing this before fopen also keeps a bad
    // picture from emptying an existing file.
    if (image.width == 0 || image.height == 0 || image.rgb.size() != size_t(image.width) * image.height * 3) {
        *why = path + ": no picture to write";
        return false;
    }
    // The file closes itself on every return below, including the one reached through setjmp.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        *why = path + ": cannot be opened for writing";
        return false;
    }
    // With no error handlers given, libpng uses its own: it prints the message and jumps to the
    // setjmp point.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, as it is also null when png could not be made; the destroy
    // call accepts a null png.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *why = path + ": libpng could not start a writer";
        return false;
    }
    // Any libpng error in the calls below lands here, which is why none of them has its result
    // tested. png and info are set before this point and not changed until the final destroy, so
    // they still hold after the jump. Objects with destructors should not be created between here
    // and that destroy, because the jump would skip them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *why = path + ": libpng failed while writing";
        return false;
    }
    png_init_io(png, file.get());
    // Expected pictures live in the source tree: the smallest file zlib makes is worth the time.
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y)
        png_write_row(png, image.rgb.data() + size_t(y) * image.width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Output is buffered, so a full disk may show up only at this flush. The closing done by the
    // unique_ptr reports nothing, which makes this the last place to notice.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) {
        *why = path + ": the file could not be written";
        return false;
    }
    return true;
}

// Averages squares of factor by factor pixels. Columns and rows that do not fill a square are left
// out: 101x50 shrunk by 4 gives 25x12, without column 100 and rows 48 and 49. A factor of 0 or 1
// gives a plain copy, and one larger than a side gives a picture with no pixels.
Image shrink(const Image& image, uint32_t factor) {
    if (factor <= 1)
        return image;
    Image small(image.width / factor, image.height / factor);
    const uint32_t block = factor * factor;
    for (uint32_t y = 0; y < small.height; ++y)
        for (uint32_t x = 0; x < small.width; ++x) {
            uint32_t sums[3] = {0, 0, 0};
            for (uint32_t by = 0; by < factor; ++by)
                for (uint32_t bx = 0; bx < factor; ++bx) {
                    const Colour c = image.at(x * factor + bx, y * factor + by);
                    sums[0] += c.r;
                    sums[1] += c.g;
                    sums[2] += c.b;
                }
            // Adding half the divisor rounds to the nearest value: reds of 10, 10, 11 and 11 sum
            // to 42, and (42 + 2) / 4 gives 11 where 42 / 4 would give 10.
            small.set(x, y,
                      {uint8_t((sums[0] + block / 2) / block), uint8_t((sums[1] + block / 2) / block),
                       uint8_t((sums[2] + block / 2) / block)});
        }
    return small;
}

// The weights add up to 1000, so a grey keeps its own value and the result stays within 0..255;
// the 500 rounds to nearest. Pure red gives (76,245 + 500) / 1000 = 76.
int luma(Colour colour) {
    return (299 * colour.r + 587 * colour.g + 114 * colour.b + 500) / 1000;
}

namespace {

// The widest gap of the three channels, not their sum: (10,20,30) against (12,15,30) gives 5.
int channelDifference(Colour a, Colour b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string hex(Colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

std::string place(uint32_t x, uint32_t y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

} // namespace

Comparison compare(const Image& actual, const Image& expected, const CompareOptions& options) {
    Comparison result;
    if (actual.width != expected.width || actual.height != expected.height) {
        result.summary = "the sizes differ: actual " + std::to_string(actual.width) + "x" +
                         std::to_string(actual.height) + ", expected " + std::to_string(expected.width) +
                         "x" + std::to_string(expected.height);
        // With different widths the same pixel index would mean different places, so nothing is
        // compared; apart from the summary the result keeps its initial values.
        return result;
    }
    result.sizesMatch = true;
    result.difference = Image(expected.width, expected.height);
    const size_t pixels = size_t(expected.width) * expected.height;
    // Differences within the tolerance are kept too, so the worst list can name pixels even when
    // there is no outlier.
    std::vector<std::pair<int, size_t>> differing; // (difference, pixel index) of every differing pixel
    for (size_t p = 0; p < pixels; ++p) {
        const uint32_t x = uint32_t(p % expected.width);
        const uint32_t y = uint32_t(p / expected.width);
        const Colour a = actual.at(x, y);
        const Colour e = expected.at(x, y);
        const int difference = channelDifference(a, e);
        result.largest = std::max(result.largest, difference);
        if (difference > 0)
            differing.emplace_back(difference, p);
        // A difference equal to the tolerance is still accepted: with a tolerance of 2, a 2 is
        // dimmed and a 3 is an outlier.
        if (difference > options.tolerance) {
            // The red runs up to 128 + 255 / 2 = 255, so it cannot overflow its byte.
            ++result.outliers;
            // Outliers in red, brighter the more they differ, over the expected picture dimmed.
            result.difference.set(x, y, {uint8_t(128 + difference / 2), 0, 0});
        } else {
            // A quarter of the luma is at most 63, well below the weakest red, so outliers stand
            // out even over white.
            const uint8_t grey = uint8_t(luma(e) / 4);
            result.difference.set(x, y, {grey, grey, grey});
        }
    }
    // Asking for more than there are would put the middle iterator of the sort past the end.
    const size_t listed = std::min(options.worstListed, differing.size());
    // Only the entries to be listed are put in order, which spares sorting every differing pixel
    // of two very unlike pictures.
    std::partial_sort(differing.begin(), differing.begin() + ptrdiff_t(listed), differing.end(),
                      [](const auto& a, const auto& b) {
                          // Equal differences go by pixel index, so the list comes out the same on
                          // every run.
                          return a.first != b.first ? a.first > b.first : a.second < b.second;
                      });
    for (size_t i = 0; i < listed; ++i) {
        const uint32_t x = uint32_t(differing[i].second % expected.width);
        const uint32_t y = uint32_t(differing[i].second / expected.width);
        result.worst.push_back({x, y, actual.at(x, y), expected.at(x, y), differing[i].first});
    }
    // Only the number of outliers decides; how far a single one is off does not matter.
    result.passed = result.outliers <= options.maxOutliers;
    result.summary = std::to_string(result.outliers) + " of " + std::to_string(pixels) +
                     " pixels differ by more than " + std::to_string(options.tolerance) + " (" +
                     std::to_string(options.maxOutliers) + " allowed); the largest difference is " +
                     std::to_string(result.largest);
    return result;
}

namespace {

// The whole text must be the number. Empty text, leading spaces, a plus sign, a value too large
// for T and trailing characters all fail, but "12px" has stored 12 by then, so *value counts only
// when the answer is true.
template <typename T> bool parseNumber(const std::string& text, T* value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && at == end;
}

// Splits at the first separator, so "3,4,5" fails on its second half "4,5". *first may already be
// written when that happens.
bool parsePair(const std::string& text, char separator, uint32_t* first, uint32_t* second) {
    const size_t at = text.find(separator);
    return at != std::string::npos && parseNumber(text.substr(0, at), first) &&
           parseNumber(text.substr(at + 1), second);
}

bool parseColour(std::string text, Colour* colour) {
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    // Exactly six digits keep the value within 24 bits, and the end test rejects text such as
    // "ff80zz", where parsing stops early. "ff8000" gives 255, 128, 0.
    if (text.size() != 6 || std::from_chars(text.data(), end, value, 16).ptr != end)
        return false;
    *colour = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return true;
}

bool parseLevel(const std::string& text, int* level) {
    return parseNumber(text, level) && *level >= 0 && *level <= 255;
}

} // namespace

// Splits the line at white space, so a name cannot contain any. "sky 0,0 64x32 near 80c0ff 12 500"
// asks for at least 500 pixels within 12 of that colour in the top left 64x32. *check is written
// only when everything parses.
bool parseRegionCheck(const std::string& text, RegionCheck* check, std::string* why) {
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    // Answers false so that each error can be a single return statement.
    auto fail = [&](const std::string& problem) {
        *why = "region \"" + text + "\": " + problem;
        return false;
    };
    if (w.size() < 4)
        return fail("needs <name> <x>,<y> <w>x<h> <kind> ...");
    RegionCheck made;
    made.name = w[0];
    if (!parsePair(w[1], ',', &made.x, &made.y))
        return fail("the corner \"" + w[1] + "\" is not <x>,<y>");
    if (!parsePair(w[2], 'x', &made.width, &made.height) || made.width == 0 || made.height == 0)
        return fail("the size \"" + w[2] + "\" is not <w>x<h> of at least 1x1");
    const std::string& kind = w[3];
    // Cannot wrap, since fewer than four words were refused above. Each branch tests this count
    // first, and the short circuit keeps it from reading words that are not there.
    const size_t arguments = w.size() - 4;
    if (kind == "colour") {
        made.kind = RegionCheck::Kind::Colour;
        if (arguments != 2 || !parseColour(w[4], &made.colour) || !parseLevel(w[5], &made.tolerance))
            return fail("colour takes <RRGGBB> <tolerance 0..255>");
    } else if (kind == "bright" || kind == "dark") {
        made.kind = kind == "bright" ? RegionCheck::Kind::Bright : RegionCheck::Kind::Dark;
        if (arguments != 2 || !parseNumber(w[4], &made.count) || made.count == 0 ||
            !parseLevel(w[5], &made.level))
            return fail(kind + " takes <count of at least 1> <luma level 0..255>");
    } else if (kind == "uniform") {
        made.kind = RegionCheck::Kind::Uniform;
        if (arguments != 1 || !parseLevel(w[4], &made.tolerance))
            return fail("uniform takes <tolerance 0..255>");
    } else if (kind == "near") {
        made.kind = RegionCheck::Kind::Near;
        if (arguments != 3 || !parseColour(w[4], &made.colour) || !parseLevel(w[5], &made.tolerance) ||
            !parseNumber(w[6], &made.count) || made.count == 0)
            return fail("near takes <RRGGBB> <tolerance 0..255> <count of at least 1>");
    } else {
        return fail("the kind \"" + kind + "\" is not colour, bright, dark, uniform or near");
    }
    *check = made;
    return true;
}

RegionResult checkRegion(const Image& image, const RegionCheck& check) {
    RegionResult result;
    const std::string where = "region " + check.name + " at " + place(check.x, check.y) + " " +
                              std::to_string(check.width) + "x" + std::to_string(check.height);
    // The sums are made in 64 bits because a corner near the 32-bit limit would wrap and seem to
    // fit: 4,294,967,295 + 2 would become 1. This must come before any pixel is read, and refusing
    // empty regions keeps the mean from dividing by zero.
    if (check.width == 0 || check.height == 0 || uint64_t(check.x) + check.width > image.width ||
        uint64_t(check.y) + check.height > image.height) {
        result.message = where + ": outside the " + std::to_string(image.width) + "x" +
                         std::to_string(image.height) + " picture";
        return result;
    }
    const uint64_t pixels = uint64_t(check.width) * check.height;
    uint64_t sums[3] = {0, 0, 0};
    for (uint32_t y = check.y; y < check.y + check.height; ++y)
        for (uint32_t x = check.x; x < check.x + check.width; ++x) {
            const Colour c = image.at(x, y);
            sums[0] += c.r;
            sums[1] += c.g;
            sums[2] += c.b;
        }
    // The mean needs a pass of its own, as Uniform measures every pixel against it; the other
    // kinds at most show it in their message.
    const Colour mean{uint8_t((sums[0] + pixels / 2) / pixels), uint8_t((sums[1] + pixels / 2) / pixels),
                      uint8_t((sums[2] + pixels / 2) / pixels)};
    // The pixel farthest from what is asked (first in row order among equals), for the message.
    uint64_t counted = 0;
    // Below any real distance, so the first pixel always takes the place, even at distance 0.
    int farthest = -1;
    uint32_t fx = check.x;
    uint32_t fy = check.y;
    for (uint32_t y = check.y; y < check.y + check.height; ++y)
        for (uint32_t x = check.x; x < check.x + check.width; ++x) {
            const Colour c = image.at(x, y);
            int distance = 0;
            // In each case a larger distance marks the pixel worth naming, while counted changes
            // its meaning: pixels that break the rule for Colour and Uniform, pixels that meet it
            // for the other three.
            switch (check.kind) {
            case RegionCheck::Kind::Colour:
                distance = channelDifference(c, check.colour);
                counted += distance > check.tolerance;
                break;
            case RegionCheck::Kind::Uniform:
                distance = channelDifference(c, mean);
                counted += distance > check.tolerance;
                break;
            case RegionCheck::Kind::Bright:
                distance = luma(c);
                counted += distance > check.level;
                break;
            case RegionCheck::Kind::Dark:
                // Turned round so that the darkest pixel has the largest distance; the message
                // turns it back, so luma 40 is held as 215 and shown as 40.
                distance = 255 - luma(c);
                counted += luma(c) < check.level;
                break;
            case RegionCheck::Kind::Near:
                // The nearest pixel is the one named.
                distance = 255 - channelDifference(c, check.colour);
                // The tolerance is included here, whereas Bright and Dark leave out a pixel
                // exactly at their level.
                counted += channelDifference(c, check.colour) <= check.tolerance;
                break;
            }
            if (distance > farthest) {
                farthest = distance;
                fx = x;
                fy = y;
            }
        }
    const std::string total = " of " + std::to_string(pixels);
    const std::string at = place(fx, fy) + " is " + hex(image.at(fx, fy));
    switch (check.kind) {
    case RegionCheck::Kind::Colour:
        // A single pixel beyond the tolerance fails the region; there is no allowance as in
        // compare.
        result.passed = counted == 0;
        result.message = where + ": " + std::to_string(counted) + total + " pixels differ from " +
                         hex(check.colour) + " by more than " + std::to_string(check.tolerance) + " (mean " +
                         hex(mean) + "; the farthest, " + at + ", by " + std::to_string(farthest) + ")";
        break;
    case RegionCheck::Kind::Uniform:
        result.passed = counted == 0;
        result.message = where + ": " + std::to_string(counted) + total + " pixels differ from the mean " +
                         hex(mean) + " by more than " + std::to_string(check.tolerance) + " (the farthest, " +
                         at + ", by " + std::to_string(farthest) + ")";
        break;
    case RegionCheck::Kind::Bright:
        // A count above the number of pixels can never be met: asking for 20 in a 4x4 region
        // always fails.
        result.passed = counted >= check.count;
        result.message = where + ": " + std::to_string(counted) + total + " pixels brighter than luma " +
                         std::to_string(check.level) + ", at least " + std::to_string(check.count) +
                         " asked (the brightest, " + at + ", luma " + std::to_string(farthest) + "; mean " +
                         hex(mean) + ")";
        break;
    case RegionCheck::Kind::Dark:
        result.passed = counted >= check.count;
        result.message = where + ": " + std::to_string(counted) + total + " pixels darker than luma " +
                         std::to_string(check.level) + ", at least " + std::to_string(check.count) +
                         " asked (the darkest, " + at + ", luma " + std::to_string(255 - farthest) +
                         "; mean " + hex(mean) + ")";
        break;
    case RegionCheck::Kind::Near:
        result.passed = counted >= check.count;
        result.message = where + ": " + std::to_string(counted) + total + " pixels within " +
                         std::to_string(check.tolerance) + " of " + hex(check.colour) + ", at least " +
                         std::to_string(check.count) + " asked (the nearest, " + at + ", by " +
                         std::to_string(255 - farthest) + "; mean " + hex(mean) + ")";
        break;
    }
    return result;
}

} // namespace imagecompare
