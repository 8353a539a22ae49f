// Compares a screenshot of a window (an X window dump, as xwd writes it: 32 bits a pixel) with
// PNG dumps of the back buffer (RGBA, 8 bits a channel). Prints the dump whose pixels all equal
// the screenshot's and exits 0; otherwise prints, for each dump, how many pixels differ (or why it
// could not be compared) and exits 1; a screenshot of one colour matches nothing. Usage: shot-matches-dump
// <shot.xwd> <dump.png>...
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows top to bottom
};

uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// Mask shift: the lowest set bit's position.
int shiftOf(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

bool readShot(const char* path, Picture* picture, std::string* why) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 100) {
        *why = "not a window dump (shorter than its header)";
        return false;
    }
    const uint32_t headerSize = bigEndian(bytes, 0);
    const uint32_t width = bigEndian(bytes, 16);
    const uint32_t height = bigEndian(bytes, 20);
    const uint32_t byteOrder = bigEndian(bytes, 28);
    const uint32_t bitsPerPixel = bigEndian(bytes, 44);
    const uint32_t bytesPerLine = bigEndian(bytes, 48);
    const uint32_t masks[3] = {bigEndian(bytes, 56), bigEndian(bytes, 60), bigEndian(bytes, 64)};
    const uint32_t colours = bigEndian(bytes, 76);
    if (bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384 || height > 16384 ||
        bytesPerLine < width * 4 || headerSize < 100 || colours > 65536) {
        *why = "a window dump this reader does not take (it takes 32-bit pixels)";
        return false;
    }
    const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    if (bytes.size() < pixels + size_t(bytesPerLine) * height) {
        *why = "a window dump shorter than its pixels";
        return false;
    }
    picture->width = width;
    picture->height = height;
    picture->rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* at = bytes.data() + pixels + size_t(y) * bytesPerLine + size_t(x) * 4;
            const uint32_t value =
                byteOrder == 0
                    ? uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24
                    : uint32_t(at[3]) | uint32_t(at[2]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[0]) << 24;
            for (int c = 0; c < 3; ++c)
                picture->rgb[(size_t(y) * width + x) * 3 + c] =
                    uint8_t((value & masks[c]) >> shiftOf(masks[c]));
        }
    return true;
}

bool readDump(const char* path, Picture* picture, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) {
        *why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture->width = image.width;
    picture->height = image.height;
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) == 0) {
        *why = image.message;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: shot-matches-dump <shot.xwd> <dump.png>...\n");
        return 2;
    }
    Picture shot;
    std::string why;
    if (!readShot(argv[1], &shot, &why)) {
        std::printf("%s: %s\n", argv[1], why.c_str());
        return 1;
    }
    // A screenshot of one colour (a window that shows nothing, or a frame of one clear) proves nothing.
    bool varied = false;
    for (size_t p = 3; p < shot.rgb.size() && !varied; p += 3)
        varied =
            shot.rgb[p] != shot.rgb[0] || shot.rgb[p + 1] != shot.rgb[1] || shot.rgb[p + 2] != shot.rgb[2];
    if (!varied) {
        std::printf("%s: the screenshot is of one colour\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        Picture dump;
        if (!readDump(argv[i], &dump, &why)) {
            std::printf("%s: %s\n", argv[i], why.c_str());
            continue;
        }
        if (dump.width != shot.width || dump.height != shot.height) {
            std::printf("%s: %ux%u, the screenshot %ux%u\n", argv[i], dump.width, dump.height, shot.width,
                        shot.height);
            continue;
        }
        size_t differing = 0;
        for (size_t p = 0; p < size_t(shot.width) * shot.height; ++p)
            differing += shot.rgb[p * 3] != dump.rgb[p * 3] || shot.rgb[p * 3 + 1] != dump.rgb[p * 3 + 1] ||
                         shot.rgb[p * 3 + 2] != dump.rgb[p * 3 + 2];
        if (differing == 0) {
            std::printf("the screenshot equals %s\n", argv[i]);
            return 0;
        }
        std::printf("%s: %zu of %zu pixels differ\n", argv[i], differing, size_t(shot.width) * shot.height);
    }
    return 1;
}
