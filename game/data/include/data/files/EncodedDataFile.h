// Reading encoded data files (name + ".e") into memory: the whole file is read through a
// whole-file reader, then decoded in place inside the caller's ByteBuffer, whose capacity is fixed
// before decoding (the header's decoded size when it is trusted, otherwise an estimate).
//
// The file layer is not part of this library: readEncodedDataFile, getDataFileSize and
// readDataFile go through the installed IDataFileReader (none installed: every file is missing)
// and the installed path localiser (none installed: names are used as given).
#pragma once

#include <cstdint>

#include "data/files/ByteBuffer.h"

// Every caller of readEncodedDataFile passes this extra capacity.
inline constexpr uint32_t kDefaultExtraCapacity = 0x40000;
// A header size below this is not trusted; the capacity is estimated instead.
inline constexpr uint32_t kTrustedDecodedSizeMinimum = 1024;
// Estimated capacity: extra capacity + this many times the encoded size.
inline constexpr uint32_t kDecodedSizeEstimateFactor = 8;
inline constexpr uint32_t kDecodeCapacityAlignment = 16;
// No data table comes near this; larger capacities are refused before anything is allocated.
inline constexpr uint64_t kMaxDecodeCapacity = 256ull << 20;
inline constexpr const char* kEncodedFileSuffix = ".e";
// The largest table text read: the texts are parsed as XML documents, which take no more (the
// framework's AXXMLDocument::kMaxFileBytes). A larger plain or encoded file, or a larger decoded
// text, is refused with one line naming the file, its size and the limit.
inline constexpr uint32_t kMaxDataTextBytes = 16u << 20;
// Longest name (suffix included) the readers build.
inline constexpr int kMaxDataPathLength = 255;

// The whole-file reader the readers use: archives first, then the disk, with path aliases.
class IDataFileReader {
public:
    virtual ~IDataFileReader() = default;
    // Size in bytes of the named file; 0 when it does not exist or cannot be opened.
    virtual uint32_t getFileSize(const char* name) = 0;
    // Reads the named file whole (size bytes, as getFileSize answered) into destination. False
    // when it cannot be opened or read.
    virtual bool readFile(const char* name, uint8_t* destination, uint32_t size) = 0;
    // Reads at most capacity bytes of the named file from the file device (the disk: archives are
    // not searched) into destination and answers the count read in countRead. False when it
    // cannot be opened, read or closed. A reader without a file device reads nothing this way.
    virtual bool readFileDirect(const char* /*name*/, uint8_t* /*destination*/, uint32_t /*capacity*/,
                                uint32_t* /*countRead*/) {
        return false;
    }
    // Whether the named file exists (a non-empty archive entry, or a file on the disk, empty or
    // not). A reader without a file layer answers for the files it can size.
    virtual bool fileExists(const char* name) { return getFileSize(name) != 0; }
};

// Rewrites a data path for the current language (the "Saves/" folder to "Saves_EN/" and so on);
// the answer must stay valid until the next call on the same thread.
using DataPathLocalizer = const char* (*)(const char* path);

// Whether the named data file exists (the name as given, through the localiser); false without
// a reader.
bool dataFileExists(const char* path);

// Installs the reader and the localiser (null uninstalls); they are shared by every thread.
void setDataFileReader(IDataFileReader* reader);
IDataFileReader* getDataFileReader();
void setDataPathLocalizer(DataPathLocalizer localizer);
// path through the installed localiser (as given when none is installed).
const char* localizeDataPath(const char* path);

// The capacity the decoder gets for an encoded file of encodedSize bytes (header included):
// the header's decoded size when the version is 2 and the size at least 1,024, otherwise
// extraCapacity + 8 x encodedSize; at least encodedSize; rounded up to 16. 0 when it would exceed
// kMaxDecodeCapacity.
uint32_t getEncodedDecodeCapacity(const uint8_t* encoded, uint32_t encodedSize, uint32_t extraCapacity);

// Decodes the encodedSize bytes of an encoded file into buffer (its old contents discarded): the
// buffer gets the capacity above, then holds the decoded bytes with size the decoded length.
// False on failure, with the buffer empty (size 0).
bool decodeEncodedDataBytes(const uint8_t* encoded, uint32_t encodedSize, ByteBuffer& buffer,
                            uint32_t extraCapacity = kDefaultExtraCapacity);

// Size of a data file after the language rewrite; 0 when absent or unreadable.
uint32_t getDataFileSize(const char* path);

// Reads a plain file whole into buffer (exactly its size, new bytes zero). path is used as given
// for the read. False when it cannot be read; the buffer then has the file's size, zero-filled.
// A file larger than kMaxDataTextBytes answers false with the buffer empty, before anything is
// allocated for it.
bool readDataFile(const char* path, ByteBuffer& buffer);

// Reads at most capacity bytes of the plain file path, rewritten for the language, through the
// file device into caller memory; countOut (when given) gets the number of bytes read, which is
// less than capacity for a shorter file. False, with countOut unwritten, when the file cannot be
// opened, read or closed.
bool readDataFileDirect(const char* path, void* destination, uint32_t capacity, uint32_t* countOut);

// Reads path + ".e" (after the language rewrite) and decodes it into buffer. A missing or
// unreadable file answers false and leaves the buffer as it was; a decoding failure answers false
// with the buffer empty. An encoded file larger than kMaxDataTextBytes is refused before it is
// read, as an unreadable one is; a decoded text larger than that is refused with the buffer empty.
bool readEncodedDataFile(const char* path, ByteBuffer& buffer, uint32_t extraCapacity = kDefaultExtraCapacity);
