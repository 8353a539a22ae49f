// nerith-pack: bundles every file below a folder into one pack archive. Each file is stored under
// "\" + its path below the folder, lower-cased with '\' separators, which is the key the game
// looks files up by when the folder is its root folder.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "ToolFiles.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: nerith-pack [--scramble-data] [--seed N] <archive> <folder>\n"
                 "  Stores every file below <folder> as \\<relative path, lower case>.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool scrambleData = false;
    uint32_t seed = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scramble-data") == 0)
            scrambleData = true;
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 0));
        else if (argv[i][0] == '-')
            return usage();
        else
            positional.emplace_back(argv[i]);
    }
    if (positional.size() != 2)
        return usage();
    const std::filesystem::path folder = positional[1];
    std::error_code failure;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::recursive_directory_iterator it(folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        if (it->is_regular_file(failure))
            files.push_back(it->path());
    }
    if (failure) {
        std::fprintf(stderr, "nerith-pack: cannot list %s: %s\n", folder.string().c_str(), failure.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    std::vector<nerithpack::PackInput> inputs;
    for (const auto& file : files) {
        std::string name = "\\" + file.lexically_relative(folder).generic_string();
        for (char& c : name) {
            if (c == '/')
                c = '\\';
            else if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        // An entry records its size in 32 bits; an empty file is an entry like any other.
        nerithpack::PackInput input;
        std::string error;
        if (!toolfiles::readInputFile(file.string(), UINT32_MAX, input.data, &error, toolfiles::Empty::Allowed))
            return toolfiles::fail("nerith-pack", error);
        input.name = name;
        input.key = nerithpack::makeEntryKey(name, seed);
        inputs.push_back(std::move(input));
    }
    std::string error;
    if (!nerithpack::writePackArchive(positional[0], inputs, scrambleData, &error)) {
        std::fprintf(stderr, "nerith-pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu entries written to %s\n", inputs.size(), positional[0].c_str());
    return 0;
}
