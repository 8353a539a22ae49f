// Stream file: disk files read at explicit offsets, or memory blocks, with counted references.
#include "vxsl/streams/CVxslStrFile.h"

#include <cstring>

using namespace platform;

namespace {

void clearSysError(int32_t* sysError) {
    if (sysError != nullptr)
        *sysError = 0;
}

void storeSysError(int32_t* sysError) {
    if (sysError != nullptr)
        *sysError = int32_t(GetLastError());
}

// The media kind of the drive a full path names: only "X:\..." paths have a drive to ask.
int32_t mediaKindOfPath(const WCHAR* path) {
    WCHAR full[kMaxPath] = {};
    if (_wfullpath(full, path, kMaxPath) == nullptr)
        return CVxslStrFile::kMediaOther;
    uint32_t length = 0;
    while (length < uint32_t(kMaxPath) && full[length] != 0)
        ++length;
    if (length - 3u > 256u || full[0] == u'\\' || full[1] != u':' || full[2] != u'\\')
        return CVxslStrFile::kMediaOther;
    full[3] = 0;
    switch (GetDriveTypeW(full)) {
    case kDriveFixed:
        return CVxslStrFile::kMediaFixedDisk;
    case kDriveCdrom:
        return CVxslStrFile::kMediaOptical;
    default:
        return CVxslStrFile::kMediaOther;
    }
}

} // namespace

CVxslStrFile::CVxslStrFile() { m_refCount.exchange(0); }

CVxslStrFile::~CVxslStrFile() {
    if (m_handle != kInvalidFileHandle)
        CloseFileHandle(m_handle);
    m_handle = kInvalidFileHandle;
    m_size = 0;
    m_memory = nullptr;
    m_mediaKind = kMediaNone;
}

int32_t CVxslStrFile::openMemory(const void* data, uint32_t size, int32_t* sysError) {
    clearSysError(sysError);
    if (isOpen())
        return kAlreadyOpen;
    if (data == nullptr)
        return kBadArgument;
    m_memory = static_cast<const uint8_t*>(data);
    m_size = size;
    m_mediaKind = kMediaMemory;
    return kOk;
}

int32_t CVxslStrFile::openFileA(const char* path, int32_t* sysError) {
    clearSysError(sysError);
    if (isOpen())
        return kAlreadyOpen;
    if (path == nullptr)
        return kBadArgument;
    WCHAR wide[kMaxPath * 2] = {};
    if (MultiByteToWideChar(kCodePageAnsi, path, -1, wide, kMaxPath * 2) == 0) {
        storeSysError(sysError);
        return kOpenFailed;
    }
    return openWide(wide, sysError);
}

int32_t CVxslStrFile::openFileW(const WCHAR* path, int32_t* sysError) {
    clearSysError(sysError);
    if (isOpen())
        return kAlreadyOpen;
    if (path == nullptr)
        return kBadArgument;
    return openWide(path, sysError);
}

int32_t CVxslStrFile::openWide(const WCHAR* path, int32_t* sysError) {
    const FileHandle handle = CreateFileW(path, kGenericRead, kFileShareRead, kOpenExisting, 0);
    storeSysError(sysError);
    if (handle == kInvalidFileHandle)
        return kOpenFailed;
    int64_t size = 0;
    if (!GetFileSizeEx(handle, &size)) {
        storeSysError(sysError);
        CloseFileHandle(handle);
        return kOpenFailed;
    }
    m_handle = handle;
    m_size = uint64_t(size);
    m_mediaKind = mediaKindOfPath(path);
    return kOk;
}

int32_t CVxslStrFile::close(int32_t* sysError) {
    clearSysError(sysError);
    if (m_handle != kInvalidFileHandle) {
        CloseFileHandle(m_handle);
        storeSysError(sysError);
        m_handle = kInvalidFileHandle;
    }
    m_size = 0;
    m_memory = nullptr;
    m_mediaKind = kMediaNone;
    return kOk;
}

int32_t CVxslStrFile::read(void* destination, uint32_t size, uint64_t offset, int32_t* sysError) {
    clearSysError(sysError);
    if (!isOpen())
        return kNotOpen;
    if (destination == nullptr)
        return kBadArgument;
    if (size == 0)
        return kOk;
    if (m_mediaKind == kMediaMemory) {
        if (m_memory == nullptr)
            return kNotOpen;
        // Written so that no sum can wrap: the offset first, then the room behind it.
        if (offset > m_size || size > m_size - offset)
            return kBadArgument;
        std::memcpy(destination, getPointer(offset), size);
        return kOk;
    }
    OVERLAPPED at;
    at.offset = offset;
    uint32_t transferred = 0;
    if (!ReadFile(m_handle, destination, size, &transferred, &at)) {
        storeSysError(sysError);
        return kReadFailed;
    }
    return transferred == size ? kOk : kReadFailed;
}

const uint8_t* CVxslStrFile::getPointer(uint64_t offset) const {
    return m_memory != nullptr ? m_memory + offset : nullptr;
}

int32_t CVxslStrFile::addRef() {
    const int32_t count = m_refCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (count == 1)
        onFirstReference();
    return count;
}

int32_t CVxslStrFile::release() {
    const int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        onLastRelease();
    return count;
}
