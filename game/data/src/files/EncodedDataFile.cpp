// The encoded-file reader over the installed whole-file reader and path localiser.
#include "data/files/EncodedDataFile.h"

#include "data/files/DataFileProblem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "data/codec/DataFileCodec.h"
#include "platform/system/Debug.h"

namespace {

// Reads data files through whichever reader and localiser are installed, and decodes the encoded
// ones. For an encoded file the path gets its suffix, is localised, and the whole file is read
// into a temporary buffer; the bytes are then copied into a larger buffer and decoded in place.
// Both pointers are shared by all callers and may be null: without a reader, sizes are 0 and reads
// fail, and without a localiser, paths pass unchanged. Size limits apply before reading and again
// after decoding.
std::atomic<IDataFileReader*> g_reader{nullptr};
std::atomic<DataPathLocalizer> g_localizer{nullptr};

const char* localize(const char* path) {
    // Loaded once into a local, so that a change by another thread between the test and the call
    // cannot turn it null.
    DataPathLocalizer localizer = g_localizer.load();
    return localizer != nullptr ? localizer(path) : path;
}

uint32_t fileSize(const char* name) {
    IDataFileReader* reader = g_reader.load();
    return reader != nullptr && name != nullptr ? reader->getFileSize(name) : 0;
}

bool readWhole(const char* name, uint8_t* destination, uint32_t size) {
    IDataFileReader* reader = g_reader.load();
    return reader != nullptr && name != nullptr && reader->readFile(name, destination, size);
}

// Refuses a table text of more than kMaxDataTextBytes with one line and the file problem.
bool refusedForSize(const char* name, uint64_t size, const char* what) {
    if (size <= kMaxDataTextBytes)
        return false;
    const std::string reason = std::string(what) + " " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(kMaxDataTextBytes) + " bytes a table may have";
    platform::noticeUser(std::string("the file ") + name + ": " + reason + "; it was not read");
    noteDataFileProblem(name, reason);
    return true;
}

} // namespace

void setDataFileReader(IDataFileReader* reader) { g_reader.store(reader); }
IDataFileReader* getDataFileReader() { return g_reader.load(); }
void setDataPathLocalizer(DataPathLocalizer localizer) { g_localizer.store(localizer); }
const char* localizeDataPath(const char* path) { return path != nullptr ? localize(path) : nullptr; }

// Works out the buffer size for decoding in place; 0 means the file needs more than the codec
// allows. The sums are in 64 bits, so a large extraCapacity cannot wrap round to a small result.
uint32_t getEncodedDecodeCapacity(const uint8_t* encoded, uint32_t encodedSize, uint32_t extraCapacity) {
    uint64_t hint = getEncodedDecodedSize(encoded, encodedSize);
    // A stored size that is absent or too small to be relied on is replaced by an estimate from
    // the file length. The encoder pads its files to suit this formula.
    if (hint < kTrustedDecodedSizeMinimum)
        hint = uint64_t(extraCapacity) + uint64_t(kDecodedSizeEstimateFactor) * encodedSize;
    // The encoded bytes are copied into this same buffer first, so it must hold them even when the
    // decoded text is shorter.
    hint = std::max<uint64_t>(hint, encodedSize);
    const uint64_t capacity = (hint + kDecodeCapacityAlignment - 1) / kDecodeCapacityAlignment * kDecodeCapacityAlignment;
    return capacity <= kMaxDecodeCapacity ? uint32_t(capacity) : 0;
}

// Anything buffer held before is lost, even on failure. The encoded bytes must not lie in buffer,
// because reserve frees its block before they are copied.
bool decodeEncodedDataBytes(const uint8_t* encoded, uint32_t encodedSize, ByteBuffer& buffer,
                            uint32_t extraCapacity) {
    const uint32_t capacity = getEncodedDecodeCapacity(encoded, encodedSize, extraCapacity);
    // The whole capacity is zeroed and counted as size, since decoding may use all of it; the size
    // is cut to the real length at the end.
    if (capacity == 0 || !buffer.reserve(capacity) || !buffer.resize(capacity, 0)) {
        buffer.release();
        return false;
    }
    std::memcpy(buffer.data(), encoded, encodedSize);
    DataCodecContext context;
    initDataCodec(context);
    size_t decoded = 0;
    if (!decodeDataFile(context, buffer.data(), encodedSize, capacity, decoded)) {
        // Hides the half-decoded bytes but keeps the block, unlike the allocation failure above,
        // which releases it.
        buffer.resize(0);
        return false;
    }
    buffer.resize(uint32_t(decoded));
    return true;
}

uint32_t getDataFileSize(const char* path) { return path != nullptr ? fileSize(localize(path)) : 0; }

bool dataFileExists(const char* path) {
    IDataFileReader* reader = g_reader.load();
    return reader != nullptr && path != nullptr && reader->fileExists(localize(path));
}

bool readDataFile(const char* path, ByteBuffer& buffer) {
    const uint32_t size = getDataFileSize(path);
    buffer.resize(0);
    if (refusedForSize(path, size, "it is"))
        return false;
    if (!buffer.resize(size, 0))
        return false;
    return readWhole(path, buffer.data(), size);
}

bool readDataFileDirect(const char* path, void* destination, uint32_t capacity, uint32_t* countOut) {
    IDataFileReader* reader = g_reader.load();
    if (reader == nullptr || path == nullptr || (destination == nullptr && capacity != 0))
        return false;
    // The count goes to a local first, so the caller's variable changes only on success.
    uint32_t count = 0;
    if (!reader->readFileDirect(localize(path), static_cast<uint8_t*>(destination), capacity, &count))
        return false;
    if (countOut != nullptr)
        *countOut = count;
    return true;
}

// Each failure past the null test records a problem for the data-load entry, and only the first
// one noted is kept. The text arrives in buffer without the caller knowing its size beforehand.
bool readEncodedDataFile(const char* path, ByteBuffer& buffer, uint32_t extraCapacity) {
    if (path == nullptr)
        return false;
    const size_t pathLength = std::strlen(path);
    const size_t suffixLength = std::strlen(kEncodedFileSuffix);
    // The limit counts the suffix but not the terminator, for which the array below has one extra
    // byte.
    if (pathLength + suffixLength > size_t(kMaxDataPathLength)) {
        noteDataFileProblem(path, "the name is too long");
        return false;
    }
    char name[kMaxDataPathLength + 1];
    std::memcpy(name, path, pathLength);
    // One byte more than the suffix length is copied, which brings the terminating zero along.
    std::memcpy(name + pathLength, kEncodedFileSuffix, suffixLength + 1);
    const char* localized = localize(name);

    const uint32_t encodedSize = fileSize(localized);
    // A size of 0 also comes back when no reader is installed, so that case is noted with the same
    // words.
    if (encodedSize == 0) {
        noteDataFileProblem(localized, "missing or empty");
        return false;
    }
    if (refusedForSize(localized, encodedSize, "it is"))
        return false;
    ByteBuffer encoded;
    if (!encoded.resize(encodedSize, 0) || !readWhole(localized, encoded.data(), encodedSize)) {
        noteDataFileProblem(localized, "could not be read");
        return false;
    }
    if (!decodeEncodedDataBytes(encoded.data(), encodedSize, buffer, extraCapacity)) {
        noteDataFileProblem(localized, "does not decode (not an encoded data file, or damaged)");
        return false;
    }
    // A small encoded file can expand past the table limit, so the decoded length is tested
    // separately and the oversized text is released.
    if (refusedForSize(localized, buffer.size(), "its text decodes to")) {
        buffer.release();
        return false;
    }
    return true;
}
