// The whole-file reader over the framework's file layer and the call that installs it.
#include "data/files/DataFileSystem.h"

#include <cstring>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/file/SimpleFileStream.h"
#include "vxgl/system/System.h"

namespace {

// Connects the data-file functions to the framework's files. Size queries ask the mounted archives
// before the file system, readFile copies a file whose size was queried earlier, and
// readFileDirect reads through the engine's file device into the caller's memory. Installation
// registers one static reader together with the path localiser; until then the data-file functions
// have no reader from here. Sizes are reported in 32 bits, with 0 standing for failure as well as
// for an empty file.
constexpr uint64_t kMaxReportableSize = UINT32_MAX;

FileSystemDataFileReader g_fileSystemReader;

} // namespace

uint32_t FileSystemDataFileReader::getFileSize(const char* name) {
    if (name == nullptr || name[0] == '\0')
        return 0;
    if (ambrix::isAnyArchiveMounted()) {
        const uint32_t archived = ambrix::existsInArchives(name);
        // The archive lookup returns the size itself, so an answer of 0 falls through to the file
        // system.
        if (archived != 0)
            return archived;
    }
    if (!ambrix::fileExists(name))
        return 0;
    vxgl::CSimpleFileInputStream file;
    if (!file.open(name, ambrix::AXBufferedFileInputStreamMemory::kDefaultFlags,
                   ambrix::AXBufferedFileInputStreamMemory::kDefaultPriority, 0))
        return 0;
    const uint64_t size = file.getSize();
    file.close();
    // A larger file is reported as 0 instead of being cut to 32 bits, where 2^32 + 10 bytes would
    // look like 10.
    return size <= kMaxReportableSize ? uint32_t(size) : 0;
}

bool FileSystemDataFileReader::fileExists(const char* name) {
    return name != nullptr && name[0] != '\0' && ambrix::fileExists(name);
}

// Succeeds only when the file still has exactly the given size, and destination must have room for
// that many bytes.
bool FileSystemDataFileReader::readFile(const char* name, uint8_t* destination, uint32_t size) {
    if (name == nullptr || (destination == nullptr && size != 0))
        return false;
    ambrix::AXBufferedFileInputStreamMemory stream;
    if (!stream.open(name))
        return false;
    // The size came from an earlier query; a file replaced in between is not copied half.
    if (stream.getSize() != size)
        return false;
    std::memcpy(destination, stream.getData(), size);
    stream.close();
    return true;
}

bool FileSystemDataFileReader::readFileDirect(const char* name, uint8_t* destination, uint32_t capacity,
                                              uint32_t* countRead) {
    vxgl::CDX11System* system = vxgl::getSystem();
    vxgl::CFileDevice* files = system != nullptr ? system->getFileDevice() : nullptr;
    // A null destination is accepted only with a capacity of 0.
    if (files == nullptr || name == nullptr || name[0] == '\0' || (destination == nullptr && capacity != 0))
        return false;
    uint64_t handle = 0;
    if (files->open(name, ambrix::AXBufferedFileInputStreamMemory::kDefaultFlags | vxgl::kOpenRead,
                    ambrix::AXBufferedFileInputStreamMemory::kDefaultPriority, &handle, 0, false) != vxgl::kFileOk)
        return false;
    uint64_t counted = 0;
    // With no capacity the read is skipped and counted stays 0, so the call only tests that the
    // file opens and closes.
    const bool read = capacity == 0 || files->read(handle, destination, capacity, &counted, false) == vxgl::kFileOk;
    // Closing comes before the read result is examined, so a failed read does not leave the handle
    // open.
    const bool closed = files->close(&handle, false) == vxgl::kFileOk;
    if (!read || !closed || counted > capacity)
        return false;
    if (countRead != nullptr)
        *countRead = uint32_t(counted);
    return true;
}

void installDataFileSystemAccess(int32_t language) {
    ambrix::setLanguage(language);
    setDataPathLocalizer(&ambrix::localizePath);
    // Plain XML tables load through the document, which rewrites its names the same way.
    ambrix::setXmlPathLocalizer(&ambrix::localizePath);
    // The reader goes in last, so whoever finds it also finds the localiser set.
    setDataFileReader(&g_fileSystemReader);
}

void uninstallDataFileSystemAccess() {
    // Removal starts with the reader, so new reads stop before the localisers go. The language
    // stays as it was set.
    setDataFileReader(nullptr);
    setDataPathLocalizer(nullptr);
    ambrix::setXmlPathLocalizer(nullptr);
}
