// nerith-imagecompare: checks a picture (a frame the game dumped) against what is expected of it.
//
//   nerith-imagecompare compare [option...] <actual.png> <expected.png>
//     Checks each --region on the actual picture as it is, then shrinks it by --shrink and compares
//     it with the expected picture. On a failure it writes <name>.actual.png (the actual picture as
//     compared) and <name>.diff.png (the expected picture dimmed, the outliers in red) beside the
//     expected picture, or into --out, and names the worst pixels. A missing expected picture fails
//     the same way, with the actual written, so a person can look at it and adopt it.
//       --tolerance T     per-channel difference a pixel may have (default 0)
//       --max-outliers N  pixels beyond the tolerance that are still accepted (default 0)
//       --shrink F        the expected picture is the actual one shrunk by F (default 1)
//       --region SPEC     a rectangle of the actual picture and what it must show (repeatable; the
//                         forms are listed in ImageCompare.h: colour, bright, dark, uniform, near)
//       --out DIR         where a failure's pictures go (default: the expected picture's folder)
//   nerith-imagecompare regions [--region SPEC]... <picture.png>
//     Checks the regions only.
//   nerith-imagecompare shrink <in.png> <factor> <out.png>
//     Writes the picture shrunk by the factor (each pixel the mean of a factor x factor block).
//   nerith-imagecompare same [--tolerance T] [--max-outliers N] <picture.png> <other.png>...
//     Names each other picture that is the same picture as the first: one that compare would pass
//     as the first's actual picture within that tolerance and those outliers ("same: <other>" a
//     line). Another size is another picture, known from its header alone. The first is decoded
//     once for all the others, and nothing is written: this is the check that no two expected
//     pictures show states a run could not be told apart by. Exit status 1 when one is the same.
//
// Exit status: 0 when everything asked holds, 1 when something does not, 2 on a bad command line
// or a picture that cannot be read.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ImageCompare.h"

namespace {

using imagecompare::Image;

int usage(const char* problem) {
    std::fprintf(stderr,
                 "nerith-imagecompare: %s\n"
                 "usage: nerith-imagecompare compare [--tolerance T] [--max-outliers N] [--shrink F] "
                 "[--region SPEC]... [--out DIR] <actual.png> <expected.png>\n"
                 "       nerith-imagecompare regions [--region SPEC]... <picture.png>\n"
                 "       nerith-imagecompare shrink <in.png> <factor> <out.png>\n"
                 "       nerith-imagecompare same [--tolerance T] [--max-outliers N] <picture.png> "
                 "<other.png>...\n",
                 problem);
    return 2;
}

template <typename T> bool parseCount(const char* text, T* value) {
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-' ||
        parsed > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
        return false;
    *value = T(parsed);
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    return name;
}

std::string hex(imagecompare::Colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

bool checkRegions(const Image& picture, const std::vector<imagecompare::RegionCheck>& regions) {
    bool passed = true;
    for (const imagecompare::RegionCheck& region : regions) {
        const imagecompare::RegionResult result = imagecompare::checkRegion(picture, region);
        std::printf("%s %s\n", result.passed ? "ok:" : "FAILED:", result.message.c_str());
        passed = passed && result.passed;
    }
    return passed;
}

bool writeOrSay(const std::string& path, const Image& picture, const char* what) {
    std::string why;
    if (!imagecompare::writePng(path, picture, &why)) {
        std::printf("%s could not be written: %s\n", what, why.c_str());
        return false;
    }
    std::printf("%s: %s\n", what, path.c_str());
    return true;
}

// Walks a command's arguments: a plain one is a path; each "--name value" pair goes to take, which
// answers 0, or the status to end with (usage's for a bad option or value).
template <typename Take>
int walkArguments(int argc, char** argv, std::vector<std::string>* paths, Take take) {
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0) {
            paths->push_back(option);
            continue;
        }
        if (i + 1 >= argc)
            return usage((option + " needs a value").c_str());
        if (const int status = take(option, argv[++i]); status != 0)
            return status;
    }
    return 0;
}

// The options every comparing command takes. Answers false for another option; sets *status to
// usage's for a bad value, else to 0.
bool takeCompareOption(const std::string& option, const char* value, imagecompare::CompareOptions* options,
                       int* status) {
    *status = 0;
    if (option == "--tolerance") {
        if (!parseCount(value, &options->tolerance) || options->tolerance > 255)
            *status = usage("--tolerance takes 0..255");
        return true;
    }
    if (option == "--max-outliers") {
        if (!parseCount(value, &options->maxOutliers))
            *status = usage("--max-outliers takes a count");
        return true;
    }
    return false;
}

int compareCommand(int argc, char** argv) {
    imagecompare::CompareOptions options;
    uint32_t factor = 1;
    std::vector<imagecompare::RegionCheck> regions;
    std::string out;
    std::vector<std::string> paths;
    const int walked = walkArguments(argc, argv, &paths, [&](const std::string& option, const char* value) {
        int status = 0;
        std::string why;
        if (takeCompareOption(option, value, &options, &status))
            return status;
        if (option == "--shrink") {
            if (!parseCount(value, &factor) || factor == 0 || factor > 64)
                return usage("--shrink takes 1..64");
        } else if (option == "--region") {
            regions.emplace_back();
            if (!imagecompare::parseRegionCheck(value, &regions.back(), &why))
                return usage(why.c_str());
        } else if (option == "--out") {
            out = value;
        } else {
            return usage(("unknown option " + option).c_str());
        }
        return 0;
    });
    if (walked != 0)
        return walked;
    if (paths.size() != 2)
        return usage("compare takes an actual and an expected picture");
    const std::string& actualPath = paths[0];
    const std::string& expectedPath = paths[1];
    if (out.empty())
        out = folderOf(expectedPath);
    const std::string stem = out + "/" + stemOf(expectedPath);

    Image frame;
    std::string why;
    if (!imagecompare::readPng(actualPath, &frame, &why)) {
        std::printf("the actual picture cannot be read: %s\n", why.c_str());
        return 2;
    }
    if (frame.width < factor || frame.height < factor) {
        std::printf("%s: %ux%u is smaller than the shrink factor %u\n", actualPath.c_str(), frame.width,
                    frame.height, factor);
        return 1;
    }
    // The regions first: they say in a person's words what is wrong before the pixel counts do.
    const bool regionsPassed = checkRegions(frame, regions);
    const Image actual = imagecompare::shrink(frame, factor);

    Image expected;
    if (!imagecompare::readPng(expectedPath, &expected, &why)) {
        std::printf("FAILED: no expected picture (%s)\n", why.c_str());
        writeOrSay(stem + ".actual.png", actual, "the actual picture");
        return 1;
    }
    const imagecompare::Comparison comparison = imagecompare::compare(actual, expected, options);
    std::printf("%s the whole picture against %s: %s\n",
                comparison.passed ? "ok:" : "FAILED:", expectedPath.c_str(), comparison.summary.c_str());
    if (!comparison.passed && !comparison.worst.empty()) {
        std::printf("the worst pixels (x,y in the compared picture; in the frame times %u):\n", factor);
        for (const imagecompare::PixelDifference& pixel : comparison.worst)
            std::printf("  (%u,%u): actual %s, expected %s, by %d\n", pixel.x, pixel.y,
                        hex(pixel.actual).c_str(), hex(pixel.expected).c_str(), pixel.difference);
    }
    if (comparison.passed && regionsPassed)
        return 0;
    writeOrSay(stem + ".actual.png", actual, "the actual picture");
    if (comparison.sizesMatch)
        writeOrSay(stem + ".diff.png", comparison.difference, "the difference");
    return 1;
}

int regionsCommand(int argc, char** argv) {
    std::vector<imagecompare::RegionCheck> regions;
    std::vector<std::string> paths;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--region") {
            if (option.rfind("--", 0) == 0)
                return usage(("unknown option " + option).c_str());
            paths.push_back(option);
            continue;
        }
        if (i + 1 >= argc)
            return usage("--region needs a value");
        std::string why;
        regions.emplace_back();
        if (!imagecompare::parseRegionCheck(argv[++i], &regions.back(), &why))
            return usage(why.c_str());
    }
    if (paths.size() != 1)
        return usage("regions takes one picture");
    Image picture;
    std::string why;
    if (!imagecompare::readPng(paths[0], &picture, &why)) {
        std::printf("the picture cannot be read: %s\n", why.c_str());
        return 2;
    }
    return checkRegions(picture, regions) ? 0 : 1;
}

int shrinkCommand(int argc, char** argv) {
    uint32_t factor = 0;
    if (argc != 3 || !parseCount(argv[1], &factor) || factor == 0 || factor > 64)
        return usage("shrink takes <in.png> <factor 1..64> <out.png>");
    Image picture;
    std::string why;
    if (!imagecompare::readPng(argv[0], &picture, &why)) {
        std::printf("the picture cannot be read: %s\n", why.c_str());
        return 2;
    }
    if (picture.width < factor || picture.height < factor) {
        std::printf("%s: %ux%u is smaller than the factor %u\n", argv[0], picture.width, picture.height,
                    factor);
        return 1;
    }
    if (!imagecompare::writePng(argv[2], imagecompare::shrink(picture, factor), &why)) {
        std::printf("%s\n", why.c_str());
        return 1;
    }
    return 0;
}

int sameCommand(int argc, char** argv) {
    imagecompare::CompareOptions options;
    options.worstListed = 0;
    std::vector<std::string> paths;
    const int walked = walkArguments(argc, argv, &paths, [&](const std::string& option, const char* value) {
        int status = 0;
        if (takeCompareOption(option, value, &options, &status))
            return status;
        return usage(("unknown option " + option).c_str());
    });
    if (walked != 0)
        return walked;
    if (paths.size() < 2)
        return usage("same takes a picture and at least one other");
    Image picture;
    std::string why;
    if (!imagecompare::readPng(paths[0], &picture, &why)) {
        std::printf("the picture cannot be read: %s\n", why.c_str());
        return 2;
    }
    bool unreadable = false;
    bool same = false;
    for (size_t i = 1; i < paths.size(); ++i) {
        uint32_t width = 0;
        uint32_t height = 0;
        Image other;
        const bool sized = imagecompare::readPngSize(paths[i], &width, &height, &why);
        if (sized && (width != picture.width || height != picture.height))
            continue;
        if (!sized || !imagecompare::readPng(paths[i], &other, &why)) {
            std::printf("a picture cannot be read: %s\n", why.c_str());
            unreadable = true;
            continue;
        }
        if (imagecompare::compare(other, picture, options).passed) {
            std::printf("same: %s\n", paths[i].c_str());
            same = true;
        }
    }
    return unreadable ? 2 : same ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage("a command is needed");
    const std::string command = argv[1];
    if (command == "compare")
        return compareCommand(argc - 2, argv + 2);
    if (command == "regions")
        return regionsCommand(argc - 2, argv + 2);
    if (command == "shrink")
        return shrinkCommand(argc - 2, argv + 2);
    if (command == "same")
        return sameCommand(argc - 2, argv + 2);
    return usage(("unknown command " + command).c_str());
}
