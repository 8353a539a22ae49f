// nerith-damaged-demodata: writes the demo data set into a folder with named entries damaged the
// way a bad copy or a careless edit damages a file, for the runs that check that the game names
// each damaged file it meets.
//
// Usage: nerith-damaged-demodata <folder> <stored path>=<damage>...
//   a stored path is the entry's path below the game folder, such as "Saves_EN/achievements.txt";
//   <damage> is one of
//     half           the entry cut to its first half
//     flip:N         byte N inverted (N counted from the end when negative)
//     flip-first:HEX the first run of the bytes HEX (such as 03022307) inverted
//   an entry the set does not hold, or a damage that cannot be done, fails the run (status 1).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoDataSet.h"

namespace {

std::string storedName(const std::string& path) {
    std::string name = "\\" + path;
    for (char& c : name)
        c = c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool parseHex(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        bytes.push_back(uint8_t(value));
    }
    return true;
}

// Damages the bytes as asked; false with a reason when it cannot be done.
bool damage(std::vector<uint8_t>& bytes, const std::string& how, std::string& why) {
    if (how == "half") {
        bytes.resize(bytes.size() / 2);
        return true;
    }
    if (how.rfind("flip:", 0) == 0) {
        char* end = nullptr;
        const long long at = std::strtoll(how.c_str() + 5, &end, 10);
        const long long index = at < 0 ? (long long)bytes.size() + at : at;
        if (*end != '\0' || index < 0 || index >= (long long)bytes.size()) {
            why = "no byte " + how.substr(5);
            return false;
        }
        bytes[size_t(index)] ^= 0xFF;
        return true;
    }
    if (how.rfind("flip-first:", 0) == 0) {
        std::vector<uint8_t> pattern;
        if (!parseHex(how.substr(11), pattern)) {
            why = "not hex bytes: " + how.substr(11);
            return false;
        }
        const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
        if (found == bytes.end()) {
            why = "the bytes " + how.substr(11) + " are not in it";
            return false;
        }
        for (size_t i = 0; i < pattern.size(); ++i)
            found[std::ptrdiff_t(i)] ^= 0xFF;
        return true;
    }
    why = "no damage " + how;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: nerith-damaged-demodata <folder> <stored path>=<damage>...\n");
        return 2;
    }
    demodata::DemoDataSet set;
    for (const demodata::TableWriterEntry& entry : demodata::tableWriters())
        entry.writer(set);
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.rfind('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "nerith-damaged-demodata: %s has no =<damage>\n", argv[i]);
            return 2;
        }
        const std::string path = argument.substr(0, equals);
        const std::string name = storedName(path);
        std::vector<uint8_t> bytes;
        bool found = false;
        for (const demodata::DemoDataSet::Entry& entry : set.entries())
            if (entry.input.name == name) {
                bytes = entry.input.data;
                found = true;
                break;
            }
        std::string why;
        if (!found) {
            std::fprintf(stderr, "nerith-damaged-demodata: the demo set has no entry %s\n", path.c_str());
            return 1;
        }
        if (!damage(bytes, argument.substr(equals + 1), why)) {
            std::fprintf(stderr, "nerith-damaged-demodata: %s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
        set.replaceFile(path, bytes);
    }
    std::string error;
    if (!set.write(argv[1], &error)) {
        std::fprintf(stderr, "nerith-damaged-demodata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
