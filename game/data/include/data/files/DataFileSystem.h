// The encoded-data readers' link to the framework's file layer: a whole-file reader over the
// buffered memory stream (mounted pack archives first, then the disk) and the language rewrite.
#pragma once

#include <cstdint>

#include "data/files/EncodedDataFile.h"

class FileSystemDataFileReader : public IDataFileReader {
public:
    // The archive entry's size, else the disk file's; 0 when neither exists, the file is empty or
    // larger than 32 bits can say.
    uint32_t getFileSize(const char* name) override;
    // Opens the name with the buffered memory stream and copies it out. False when it cannot be
    // opened (an empty file included) or no longer has the size the caller was told.
    bool readFile(const char* name, uint8_t* destination, uint32_t size) override;
    // Opens the name on the file device, reads at most capacity bytes and closes it; a failed
    // open, read or close answers false.
    bool readFileDirect(const char* name, uint8_t* destination, uint32_t capacity, uint32_t* countRead) override;
    // The framework's existence test: a non-empty entry of a mounted archive, else the disk.
    bool fileExists(const char* name) override;
};

// Sets the language (normalised to 1..3) and installs the file-system reader and localizePath
// for every data-file read and every XML document name. The reader is a process-wide object; nothing needs freeing later.
void installDataFileSystemAccess(int32_t language);
// Takes both out again: every data file reads as missing, names are used as given.
void uninstallDataFileSystemAccess();
