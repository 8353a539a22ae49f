// nerith-vslt: writes sprite sheets (".vslt") and lists them.
//
//   nerith-vslt build OUTPUT.vslt [--version 1100|2100|3100] [--reverse] ENTRY...
//   nerith-vslt info FILE...
//
// An ENTRY is one of
//   NAME=rgba:WIDTHxHEIGHT:FILE          raw RGBA pixels, rows of WIDTH x 4 bytes (format code 0)
//   NAME=solid:WIDTHxHEIGHT:RRGGBBAA      one colour (format code 0)
//   NAME=raw:CODE:WIDTHxHEIGHT:ROWBYTES:FILE   pixel data stored as given under any format code
//   NAME=none                            an entry without texture ("3100")
// --reverse writes the texture blocks in reverse entry order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SpriteSheetWriter.h"
#include "ToolFiles.h"

namespace {

constexpr const char* kTool = "nerith-vslt";
// 64 MiB, the size of 4096 x 4096 pixels at four bytes each; passed as the limit for each input
// file, sheets included.
constexpr uint64_t kMaxInputBytes = 64u << 20;

int usage() {
    std::fprintf(stderr,
                 "usage: %s build OUTPUT.vslt [--version 1100|2100|3100] [--reverse] ENTRY...\n"
                 "       %s info FILE...\n"
                 "ENTRY: NAME=rgba:WxH:FILE | NAME=solid:WxH:RRGGBBAA | NAME=raw:CODE:WxH:ROWBYTES:FILE | NAME=none\n",
                 kTool, kTool);
    return 2;
}

// The last part keeps whatever separators remain, so with five parts "raw:0:8x8:32:a:b.bin" ends
// in the file name "a:b.bin". There is at least one part even for empty text, which lets
// parseEntry read parts[0] unchecked.
std::vector<std::string> split(const std::string& text, char separator, size_t maxParts) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos)
            break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool parseNumber(const std::string& text, int base, uint64_t max, uint64_t* out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, base);
    // Text left over after the digits is refused. A number too large for strtoull comes back as
    // its highest value, which is above every max used in this tool, so the range test catches it
    // too.
    if (end == nullptr || *end != '\0' || value > max)
        return false;
    *out = value;
    return true;
}

// The limit of 32767 is the highest value the int16_t fields hold. The entry is written only after
// both numbers pass, and "64x32x2" fails because its second part is "32x2".
bool parseSize(const std::string& text, spritesheet::Entry* entry) {
    const std::vector<std::string> parts = split(text, 'x', 2);
    uint64_t width = 0, height = 0;
    if (parts.size() != 2 || !parseNumber(parts[0], 10, 32767, &width) || !parseNumber(parts[1], 10, 32767, &height) ||
        width == 0 || height == 0)
        return false;
    entry->width = int16_t(width);
    entry->height = int16_t(height);
    return true;
}

bool parseEntry(const std::string& argument, spritesheet::Entry* entry, std::string* error) {
    // Splits at the first equals sign, so a name cannot contain one but a file path can.
    const size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "entry \"" + argument + "\" has no NAME=";
        return false;
    }
    entry->name = argument.substr(0, equals);
    const std::string spec = argument.substr(equals + 1);
    // Five is the part count of the longest form, raw; each form below also checks its own exact
    // count.
    const std::vector<std::string> parts = split(spec, ':', 5);
    const std::string& kind = parts[0];
    if (kind == "none" && parts.size() == 1) {
        entry->noTexture = true;
        return true;
    }
    if (kind == "solid" && parts.size() == 3) {
        uint64_t colour = 0;
        // The size goes to a temporary because solidEntry's result replaces the whole entry
        // afterwards.
        spritesheet::Entry sized;
        // Exactly eight digits are required, since a shorter number would shift every channel.
        // FF800040 (red FF, green 80, blue 00, alpha 40) turns into the word 0x400080FF.
        if (!parseSize(parts[1], &sized) || parts[2].size() != 8 || !parseNumber(parts[2], 16, 0xFFFFFFFFu, &colour)) {
            *error = "entry \"" + argument + "\": solid:WxH:RRGGBBAA expected";
            return false;
        }
        // RRGGBBAA as written; the colour word keeps red in its low byte.
        const uint32_t rgba = uint32_t((colour >> 24) & 0xFF) | uint32_t((colour >> 16) & 0xFF) << 8 |
                              uint32_t((colour >> 8) & 0xFF) << 16 | uint32_t(colour & 0xFF) << 24;
        *entry = spritesheet::solidEntry(entry->name, sized.width, sized.height, rgba);
        return true;
    }
    if (kind == "rgba" && parts.size() == 3) {
        spritesheet::Entry sized;
        if (!parseSize(parts[1], &sized)) {
            *error = "entry \"" + argument + "\": rgba:WxH:FILE expected";
            return false;
        }
        std::vector<uint8_t> pixels;
        if (!toolfiles::readInputFile(parts[2], kMaxInputBytes, pixels, error))
            return false;
        // Widened before multiplying, because 32767 x 32767 x 4 does not fit in 32 bits. A 64x32
        // image needs exactly 8192 bytes.
        if (pixels.size() != size_t(sized.width) * size_t(sized.height) * 4) {
            *error = parts[2] + ": " + std::to_string(pixels.size()) + " bytes, not " + parts[1] + " RGBA pixels";
            return false;
        }
        *entry = spritesheet::rgbaEntry(entry->name, sized.width, sized.height, pixels);
        return true;
    }
    if (kind == "raw" && parts.size() == 5) {
        uint64_t code = 0, rowBytes = 0;
        if (!parseNumber(parts[1], 10, 8, &code) || !parseSize(parts[2], entry) ||
            !parseNumber(parts[3], 10, 0xFFFFFFFFu, &rowBytes)) {
            *error = "entry \"" + argument + "\": raw:CODE(0-8):WxH:ROWBYTES:FILE expected";
            return false;
        }
        // Code and row length are taken as given; nothing in this function compares them with the
        // size or the length of the pixel file.
        entry->code = uint32_t(code);
        entry->rowBytes = uint32_t(rowBytes);
        return toolfiles::readInputFile(parts[4], kMaxInputBytes, entry->pixels, error);
    }
    *error = "entry \"" + argument + "\": unknown form";
    return false;
}

int build(int argc, char** argv) {
    if (argc < 3)
        return usage();
    spritesheet::Sheet sheet;
    std::string error;
    for (int i = 3; i < argc; ++i) {
        // A trailing --version without a value falls through to parseEntry, which refuses it for
        // lack of an equals sign.
        if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
            sheet.version = argv[++i];
        } else if (std::strcmp(argv[i], "--reverse") == 0) {
            sheet.reverseBlocks = true;
        } else {
            spritesheet::Entry entry;
            // The first bad entry ends the run before any output is written. Good ones are kept in
            // command line order.
            if (!parseEntry(argv[i], &entry, &error))
                return toolfiles::fail(kTool, error);
            sheet.entries.push_back(entry);
        }
    }
    const std::vector<uint8_t> bytes = spritesheet::writeSheet(sheet, &error);
    // An empty result is how writeSheet signals failure, with the reason in error.
    if (bytes.empty())
        return toolfiles::fail(kTool, error);
    if (!toolfiles::writeOutputFile(argv[2], bytes, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}

int info(int argc, char** argv) {
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        std::string text;
        // The description is attempted only if the read succeeded. Both calls share text, which
        // holds the reason on failure and the listing on success.
        if (!toolfiles::readInputFile(argv[i], kMaxInputBytes, bytes, &text) ||
            !spritesheet::describeSheet(bytes, &text)) {
            // A bad file does not stop the listing of the others, and a later success does not
            // reset the status, so the exit code still shows the failure.
            status = toolfiles::fail(kTool, std::string(argv[i]) + ": " + text);
            continue;
        }
        std::printf("%s: %s", argv[i], text.c_str());
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Both commands need at least one argument after their name, so argv[2] exists once either is
    // called; anything else gets the usage text.
    if (argc >= 3 && std::strcmp(argv[1], "build") == 0)
        return build(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0)
        return info(argc, argv);
    return usage();
}
