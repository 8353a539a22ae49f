// nerith-save: looks into the game's save files and writes the system file's scrambled form.
//   dump <file>                 the header stamp and the records of a game save file or a system
//                               file (restored first when it is scrambled): each section with its
//                               field records, their offsets and lengths (or the size of the values
//                               a section writes directly); files are taken by the
//                               game's size rule (shorter than the fixed size: zeros after its
//                               end, and a game file whose end cuts a record rejected; longer:
//                               read as the first 768,000 or 51,200 bytes); non-zero when the game
//                               would not read the file
//   scramble <plain> <out>      a plain 51,200-byte system archive to the form stored as SYSTEM.DAT
//   unscramble <file> <out>     the reverse
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "data/files/ByteBuffer.h"
#include "data/codec/CodecRandom.h"
#include "data/codec/SystemDataScrambler.h"
#include "save/archive/SaveArchive.h"

namespace {

using Bytes = std::vector<uint8_t>;

int usage() {
    std::fprintf(stderr, "usage: nerith-save dump <file>\n"
                         "       nerith-save scramble <plain system archive> <out>\n"
                         "       nerith-save unscramble <SYSTEM.DAT> <out>\n");
    return 2;
}

constexpr const char* kTool = "nerith-save";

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

// True when the bytes from at to limit are a chain of well-formed records that ends at a zero
// length or exactly at limit. A section's payload is either such a chain of field records or the
// section's values written directly (a block of numbers), which seldom scans as one.
bool isRecordChain(const Bytes& bytes, uint32_t at, uint32_t limit) {
    while (limit - at >= kRecordLengthBytes) {
        RecordHeader record;
        const RecordScan scan = scanRecord(bytes.data(), at, limit, record);
        if (scan != RecordScan::Record)
            return scan == RecordScan::End;
        at += record.length;
    }
    return at == limit;
}

// Lists the records from at to limit and, below each top-level record, its field records, or the
// size of its directly written values. False at a malformed top-level record, which the game's
// check of the archive refuses.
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
        const uint32_t end = at + record.length;
        std::printf("%*s%-20s at %7u, %6u bytes, payload %u\n", depth * 2, "", record.name, at, record.length,
                    end - record.payload);
        if (depth == 0 && record.payload < end) {
            if (isRecordChain(bytes, record.payload, end))
                listRecords(bytes, record.payload, end, depth + 1);
            else
                std::printf("%*s(%u bytes of values)\n", (depth + 1) * 2, "", end - record.payload);
        }
        at = end;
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
    // The game's size rule: shorter than the fixed size is read with zeros after its end (a game
    // file whose end cuts a record is refused), longer is read as its first fixed-size bytes. A
    // file named SYSTEM.DAT (or exactly the system size) is a system file.
    Bytes bytes;
    uint64_t fileSize = 0;
    std::string error;
    if (!toolfiles::readInputHead(path, kGameArchiveBytes, bytes, &fileSize, &error))
        return toolfiles::fail(kTool, error);
    const bool system = namedSystemFile(path) || fileSize == kSystemArchiveBytes;
    const uint32_t fixedSize = system ? kSystemArchiveBytes : kGameArchiveBytes;
    if (fileSize < fixedSize) {
        std::printf("%llu bytes, fewer than the %u of a %s: read with zeros after its end, as the game does\n",
                    static_cast<unsigned long long>(fileSize), fixedSize, system ? "system file" : "game save file");
        bytes.resize(fixedSize, 0);
    } else if (fileSize > fixedSize) {
        std::printf("%llu bytes: read as its first %u, the rest ignored, as the game does\n",
                    static_cast<unsigned long long>(fileSize), fixedSize);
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
    if (!system && fileSize < fixedSize) {
        if (const uint32_t cutAt = archiveRecordsCutAt(buffer, uint32_t(fileSize)); cutAt != 0) {
            std::printf("its records run on to offset %u: rejected (the game does not read it)\n", cutAt);
            return 1;
        }
    }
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
    const std::string fault = describeArchiveFault(buffer);
    if (!fault.empty())
        std::printf("refused: %s\n", fault.c_str());
    return accepted && listed && fault.empty() ? 0 : 1;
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
    std::string error;
    if (!toolfiles::readInputFile(argv[2], kSystemArchiveBytes, bytes, &error))
        return toolfiles::fail(kTool, error);
    if (!scramble(bytes, toScrambled ? kScrambleDirectionScramble : kScrambleDirectionRestore))
        return 1;
    if (!toolfiles::writeOutputFile(argv[3], bytes, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}
