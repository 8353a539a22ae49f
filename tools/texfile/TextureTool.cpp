// nerith-texture: writes texture files and cloud particle atlases and prints texture headers.
//   nerith-texture png <in.png> <out.g1t> [--no-mips] [--srgb]
//   nerith-texture solid <out.g1t> <width> <height> <rrggbbaa>
//   nerith-texture atlas <in.g1t> <out.tc1g> <columns> <rows>
//   nerith-texture print <file.g1t>
#include "CloudAtlasWriter.h"
#include "TextureFileWriter.h"
#include "ToolFiles.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Runs one of four commands chosen by the first argument. The print and atlas commands finish
// inside their own branches, while png and solid each fill the same Texture and output path and
// share the write at the end of main. Input files go through the toolfiles checks before their
// contents are used. A command line that matches no command ends in usage with status 2; a failure
// during the work ends in toolfiles::fail with status 1.
constexpr const char* kTool = "nerith-texture";

// Clearing the lowest set bit leaves zero only for a power of two: 16 & 15 is 0, but 12 & 11 is 8.
// Zero would pass that test too, so it is excluded by itself. The upper limit keeps width x height
// x 4 at 2^30 bytes or less.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0 && value <= 16384; }

// Reads a PNG picture as RGBA texels; false with the reason. The sizes are checked before the
// texels are allocated.
bool readPngRgba(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                 std::string* error) {
    uint64_t size = 0;
    if (!toolfiles::checkInputFile(path, UINT32_MAX, &size, error))
        return false;
    png_image image;
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": not a PNG picture (" + image.message + ")";
        return false;
    }
    // Only the header has been read here, so a picture of the wrong size is refused before its
    // texels cost any memory. The reader is already open, which is why this path has to free it.
    if (!isPowerOfTwo(image.width) || !isPowerOfTwo(image.height)) {
        *error = path + ": picture sizes must be powers of two up to 16384, not " + std::to_string(image.width) +
                 "x" + std::to_string(image.height);
        png_image_free(&image);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: 256 x 128
    // at four bytes gives 131072. It also makes libpng convert grey, palette or 16-bit pictures to
    // 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // The row stride of 0 means tightly packed rows, top row first. No background is needed
    // because alpha is kept, and no colour map because the format has none.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        *error = path + ": the PNG picture does not read (" + image.message + ")";
        png_image_free(&image);
        return false;
    }
    // The sizes are handed out only after the texels have been read whole.
    width = image.width;
    height = image.height;
    return true;
}

int usage() {
    std::cerr << "usage: nerith-texture png <in.png> <out.g1t> [--no-mips] [--srgb]\n"
                 "       nerith-texture solid <out.g1t> <width> <height> <rrggbbaa>\n"
                 "       nerith-texture atlas <in.g1t> <out.tc1g> <columns> <rows>\n"
                 "       nerith-texture print <file.g1t>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Past this point argv[1] and argv[2] exist; the longer commands test argc again for the rest.
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "print") {
        // The header records the file's size in 32 bits.
        std::vector<uint8_t> bytes;
        std::string text, problem;
        if (!toolfiles::readInputFile(argv[2], UINT32_MAX, bytes, &problem))
            return toolfiles::fail(kTool, problem);
        // The result is kept and the text printed first, since a damaged file still yields the
        // headers read before the fault. The flush puts them out ahead of the reason on standard
        // error.
        const bool described = texfile::describeTextureFile(bytes.data(), bytes.size(), &text, &problem);
        std::cout << text << std::flush;
        if (!described)
            return toolfiles::fail(kTool, std::string(argv[2]) + ": " + problem);
        return 0;
    }
    if (command == "atlas" && argc == 6) {
        // The texture file goes in as it is; the cells cut its first texture into the grid.
        texfile::CloudAtlasFile atlas;
        std::string problem;
        if (!toolfiles::readInputFile(argv[2], UINT32_MAX, atlas.texture, &problem))
            return toolfiles::fail(kTool, problem);
        std::string text;
        // Only the verdict matters here: a file that cannot be described is not wrapped in an
        // atlas, and the text is dropped.
        if (!texfile::describeTextureFile(atlas.texture.data(), atlas.texture.size(), &text, &problem))
            return toolfiles::fail(kTool, std::string(argv[2]) + ": " + problem);
        // strtoul answers 0 for text without a number, so such arguments fall under the zero
        // refusal. The range is tested on the unsigned long values, before they are narrowed to 32
        // bits.
        const unsigned long columns = std::strtoul(argv[4], nullptr, 10);
        const unsigned long rows = std::strtoul(argv[5], nullptr, 10);
        if (columns == 0 || rows == 0 || columns > 256 || rows > 256)
            return toolfiles::fail(kTool, "columns and rows must lie in 1 to 256");
        atlas.cells = texfile::gridCells(uint32_t(columns), uint32_t(rows), 1);
        if (!toolfiles::writeOutputFile(argv[3], texfile::writeCloudAtlasFile(atlas), &problem))
            return toolfiles::fail(kTool, problem);
        return 0;
    }
    texfile::Texture texture;
    std::string out;
    if (command == "png" && argc >= 4) {
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        std::string error;
        if (!readPngRgba(argv[2], rgba, width, height, &error))
            return toolfiles::fail(kTool, error);
        bool mips = true, srgb = false;
        // Options may come in either order and may be repeated: mips can only turn off and srgb
        // can only turn on.
        for (int i = 4; i < argc; ++i) {
            mips = mips && std::strcmp(argv[i], "--no-mips") != 0;
            srgb = srgb || std::strcmp(argv[i], "--srgb") == 0;
        }
        texture = texfile::makeRgbaTexture(rgba, width, height, mips);
        // The sRGB mark is kept in the header extension, so both are set together. The file
        // written below keeps the default version 0600, the first that carries the extension.
        texture.extension = srgb;
        texture.srgb = srgb;
        out = argv[3];
    } else if (command == "solid" && argc == 6) {
        const uint32_t width = uint32_t(std::strtoul(argv[3], nullptr, 10));
        const uint32_t height = uint32_t(std::strtoul(argv[4], nullptr, 10));
        const uint32_t colour = uint32_t(std::strtoul(argv[5], nullptr, 16));
        if (!isPowerOfTwo(width) || !isPowerOfTwo(height))
            return toolfiles::fail(kTool, "sizes must be powers of two up to 16384");
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        // The highest byte of the number comes first in each texel. For ff8000c0 the shifts 24,
        // 16, 8 and 0 give ff, 80, 00 and c0, that is red, green, blue and alpha.
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t(colour >> (24 - 8 * (i % 4)));
        texture = texfile::makeRgbaTexture(rgba, width, height, false);
        out = argv[2];
    } else {
        return usage();
    }
    texfile::File file;
    file.textures.push_back(std::move(texture));
    std::string error;
    if (!toolfiles::writeOutputFile(out, texfile::writeTextureFile(file), &error))
        return toolfiles::fail(kTool, error);
    return 0;
}
