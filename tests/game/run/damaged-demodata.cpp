// nerith-damaged-demodata: writes the demo data set into a folder with named entries damaged the
// way a bad copy or a careless edit damages a file, for the runs that check that the game names
// each damaged file it meets.
//
// Usage: nerith-damaged-demodata <folder> <stored path>=<damage>...
//   a stored path is the entry's path below the game folder, such as "Data/x64/Res_EN/Layout/12_title.vscl";
//   <damage> is one of
//     half           the entry cut to its first half
//     flip:N         byte N inverted (N counted from the end when negative)
//     flip-first:HEX the first run of the bytes HEX (such as 03022307) inverted
//     inner-<damage> one of the above done to what a zlib block stream (a ".ambrix.gz" container)
//                    holds, which is then packed again
//   an entry the set does not hold, or a damage that cannot be done, fails the run (status 1).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "DemoDataSet.h"
#include "GzBlockWriter.h"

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

uint32_t wordAt(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What a block stream holds: each block a length word and a zlib stream, a length of 0 at the end.
bool inflateBlocks(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
    size_t at = 0;
    while (at + 4 <= packed.size()) {
        const uint32_t length = wordAt(packed.data() + at);
        at += 4;
        if (length == 0)
            return true;
        if (length > packed.size() - at)
            return false;
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return false;
        z.next_in = const_cast<Bytef*>(packed.data() + at);
        z.avail_in = length;
        int result = Z_OK;
        uint8_t chunk[1 << 15];
        while (result == Z_OK) {
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            result = inflate(&z, Z_NO_FLUSH);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        }
        inflateEnd(&z);
        if (result != Z_STREAM_END)
            return false;
        at += length;
    }
    return false;
}

bool damage(std::vector<uint8_t>& bytes, const std::string& how, std::string& why);

// The damage done to what the stream holds, packed again as the demo set packs its containers.
bool damageInner(std::vector<uint8_t>& bytes, const std::string& how, std::string& why) {
    std::vector<uint8_t> inner;
    if (!inflateBlocks(bytes, inner)) {
        why = "it is not a zlib block stream";
        return false;
    }
    if (!damage(inner, how, why))
        return false;
    std::vector<uint8_t> packed;
    if (!gzblock::writeUnpackableContainer(packed, inner.data(), inner.size())) {
        why = "it cannot be packed again";
        return false;
    }
    bytes = std::move(packed);
    return true;
}

// Damages the bytes as asked; false with a reason when it cannot be done.
bool damage(std::vector<uint8_t>& bytes, const std::string& how, std::string& why) {
    if (how.rfind("inner-", 0) == 0)
        return damageInner(bytes, how.substr(6), why);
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
