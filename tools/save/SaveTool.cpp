// nerith-save: looks into the game's save files and writes the system file's scrambled form.
//   dump <file>                 the header stamp and the records of a game save file or a system
//                               file (restored first when it is scrambled): each section with its
//                               field records, their offsets and lengths; files are taken by the
//                               game's size rule (shorter than the fixed size: rejected; longer:
//                               read as the first 768,000 or 51,200 bytes); non-zero when the game
//                               would not read the file
//   scramble <plain> <out>      a plain 51,200-byte system archive to the form stored as SYSTEM.DAT
//   unscramble <file> <out>     the reverse
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/ByteBuffer.h"
#include "data/CodecRandom.h"
#include "data/SystemDataScrambler.h"
#include "save/SaveArchive.h"

namespace {

using Bytes = std::vector<uint8_t>;

int usage() {
    std::fprintf(stderr, "usage: nerith-save dump <file>\n"
                         "       nerith-save scramble <plain system archive> <out>\n"
                         "       nerith-save unscramble <SYSTEM.DAT> <out>\n");
    return 2;
}

bool readFile(const char* path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool scramble(Bytes& bytes, int direction) {
    if (bytes.size() != kSystemArchiveBytes) {
        std::fprintf(stderr, "nerith-save: a system file holds %u bytes, not %zu\n", kSystemArchiveBytes, bytes.size());
        return false;
    }
    DataCodecContext context;
    initDataCodec(context);
    if (!scrambleSystemData(context, bytes.data(), bytes.size(), nullptr, direction)) {
        std::fprintf(stderr, "nerith-save: %s\n",
                     direction == kScrambleDirectionScramble ? "the data does not fit the scrambled form"
                                                             : "not a sound scrambled system file");
        return false;
    }
    return true;
}

// Lists the records from at to limit, and one level below each when nested is set; false at a
// malformed record.
bool listRecords(const Bytes& bytes, uint32_t at, uint32_t limit, int depth) {
    while (limit - at >= kRecordLengthBytes) {
        RecordHeader record;
        const RecordScan scan = scanRecord(bytes.data(), at, limit, record);
        if (scan == RecordScan::End)
            return true;
        if (scan == RecordScan::Malformed) {
            std::printf("%*smalformed record at %u\n", depth * 2, "", at);
            return false;
        }
        std::printf("%*s%-20s at %7u, %6u bytes, payload %u\n", depth * 2, "", record.name, at, record.length,
                    at + record.length - record.payload);
        if (depth == 0 && !listRecords(bytes, record.payload, at + record.length, depth + 1))
            return false;
        at += record.length;
    }
    return true;
}

bool namedSystemFile(const char* path) {
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name == "SYSTEM.DAT";
}

int dump(const char* path) {
    Bytes bytes;
    if (!readFile(path, bytes)) {
        std::fprintf(stderr, "nerith-save: cannot read %s\n", path);
        return 1;
    }
    // The game's size rule: shorter than the fixed size is refused, longer is read as its first
    // fixed-size bytes. A file named SYSTEM.DAT (or exactly the system size) is a system file.
    const bool system = namedSystemFile(path) || bytes.size() == kSystemArchiveBytes;
    const uint32_t fixedSize = system ? kSystemArchiveBytes : kGameArchiveBytes;
    if (bytes.size() < fixedSize) {
        std::printf("%zu bytes, fewer than the %u of a %s: rejected (the game does not read it)\n", bytes.size(),
                    fixedSize, system ? "system file" : "game save file");
        return 1;
    }
    if (bytes.size() > fixedSize) {
        std::printf("%zu bytes: read as its first %u, the rest ignored, as the game does\n", bytes.size(), fixedSize);
        bytes.resize(fixedSize);
    }
    ByteBuffer buffer;
    auto load = [&buffer](const Bytes& from) {
        buffer.reserve(uint32_t(from.size()));
        buffer.resize(uint32_t(from.size()));
        if (!from.empty())
            std::memcpy(buffer.data(), from.data(), from.size());
    };
    load(bytes);
    if (system && !isAcceptedArchiveVersion(readArchiveVersion(buffer))) {
        std::printf("scrambled system file\n");
        if (!scramble(bytes, kScrambleDirectionRestore))
            return 1;
        load(bytes);
    }
    const uint32_t version = readArchiveVersion(buffer);
    const bool accepted = isAcceptedArchiveVersion(version);
    std::printf("%zu bytes, version stamp %u (%s)\n", bytes.size(), version, accepted ? "accepted" : "rejected");
    const bool listed = listRecords(bytes, kSaveArchiveHeaderBytes, uint32_t(bytes.size()), 0);
    return accepted && listed && isWellFormedArchive(buffer) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return dump(argv[2]);
    if (argc != 4)
        return usage();
    const bool toScrambled = std::strcmp(argv[1], "scramble") == 0;
    if (!toScrambled && std::strcmp(argv[1], "unscramble") != 0)
        return usage();
    Bytes bytes;
    if (!readFile(argv[2], bytes)) {
        std::fprintf(stderr, "nerith-save: cannot read %s\n", argv[2]);
        return 1;
    }
    if (!scramble(bytes, toScrambled ? kScrambleDirectionScramble : kScrambleDirectionRestore))
        return 1;
    if (!writeFile(argv[3], bytes)) {
        std::fprintf(stderr, "nerith-save: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
