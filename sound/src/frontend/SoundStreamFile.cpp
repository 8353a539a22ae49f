// The engine's stream file: reads from memory or through the engine's file device.
#include "vxgl/frontend/SoundStreamFile.h"

#include <cstring>

#include "vxgl/file/FileDevice.h"
#include "vxgl/file/FileDeviceTypes.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Read priority levels 0 to 4 as file device priorities.
constexpr int32_t kStreamReadPriorities[5] = {0, 4, 5, 6, 7};
constexpr uint32_t kStreamOpenSizeHintFlag = 0x100;

int32_t mediaKindOf(uint32_t media) {
    if (media >= 1 && media <= 3)
        return CVxslStrFile::kMediaFixedDisk;
    if (media == kMediaCdrom)
        return CVxslStrFile::kMediaOptical;
    return CVxslStrFile::kMediaOther;
}

void putSysError(int32_t* sysError, int32_t value) {
    if (sysError != nullptr)
        *sysError = value;
}

} // namespace

CSoundStreamFile::~CSoundStreamFile() {
    forget();
}

CFileDevice* CSoundStreamFile::fileDevice() {
    CDX11System* system = getSystem();
    return system != nullptr ? system->getFileDevice() : nullptr;
}

int32_t CSoundStreamFile::systemErrorOf(int32_t deviceResult) {
    switch (deviceResult) {
    case kFileOk:
        return 0;
    case kFileErrAlreadyExists:
        return 183;
    case kFileErrNotFound:
        return 2;
    case kFileErrNoMoreEntries:
        return 18;
    case kFileErrNoSlot:
        return 4;
    case kFileErrInvalid:
        return 160;
    default:
        return 1359;
    }
}

void CSoundStreamFile::forget() {
    m_path[0] = '\0';
    m_fileHandle = 0;
    m_attached = false;
    m_memory = nullptr;
    m_size = 0;
    m_mediaKind = kMediaNone;
}

int32_t CSoundStreamFile::openFileW(const platform::WCHAR*, int32_t* sysError) {
    putSysError(sysError, 0);
    return kNotSupported;
}

int32_t CSoundStreamFile::openFileA(const char* path, int32_t* sysError) {
    return openPath(path, kOpenFlags, kPriorityClass, 0, sysError);
}

int32_t CSoundStreamFile::takeOpenedHandle(CFileDevice* device, uint64_t handle, uint64_t sizeHint) {
    S_FILE_INFO info;
    const bool known = device->getHandleInfo(handle, &info) == kFileOk;
    m_fileHandle = handle;
    m_size = sizeHint != 0 ? sizeHint : (known ? info.size : device->getSize(handle));
    m_mediaKind = mediaKindOf(known ? info.media : 0);
    return kOk;
}

int32_t CSoundStreamFile::openPath(const char* path, uint32_t flags, int32_t priorityClass, uint64_t sizeHint,
                                   int32_t* sysError) {
    putSysError(sysError, 0);
    if (isOpen())
        return kAlreadyOpen;
    if (path == nullptr || std::strlen(path) >= sizeof(m_path))
        return kBadArgument;
    CFileDevice* device = fileDevice();
    if (device == nullptr)
        return kNoDevice;
    uint64_t handle = 0;
    // The size-hint flag is ours; the device opens for reading.
    const int32_t result = device->open(path, flags & ~kStreamOpenSizeHintFlag, priorityClass, &handle, 0, false);
    if (result != kFileOk || handle == 0) {
        putSysError(sysError, systemErrorOf(result));
        return kOpenFailed;
    }
    std::strcpy(m_path, path);
    m_openFlags = flags & ~kStreamOpenSizeHintFlag;
    m_priority = priorityClass;
    return takeOpenedHandle(device, handle, (flags & kStreamOpenSizeHintFlag) != 0 ? sizeHint : 0);
}

int32_t CSoundStreamFile::openRegion(uint64_t parent, uint64_t offset, uint64_t size, int32_t* sysError) {
    putSysError(sysError, 0);
    if (isOpen())
        return kAlreadyOpen;
    CFileDevice* device = fileDevice();
    if (device == nullptr)
        return kNoDevice;
    uint64_t handle = 0;
    const int32_t result = device->openSubRange(parent, offset, size, kOpenFlags, kPriorityClass, &handle);
    if (result != kFileOk || handle == 0) {
        putSysError(sysError, systemErrorOf(result));
        return kOpenFailed;
    }
    m_path[0] = '\0';
    takeOpenedHandle(device, handle, 0);
    m_size = size;
    S_FILE_INFO info;
    if (device->getHandleInfo(parent, &info) == kFileOk)
        m_mediaKind = mediaKindOf(info.media);
    return kOk;
}

int32_t CSoundStreamFile::attach(uint64_t handle) {
    if (m_attached || handle == 0)
        return kBadArgument;
    CFileDevice* device = fileDevice();
    if (device == nullptr)
        return kOk;
    takeOpenedHandle(device, handle, 0);
    m_path[0] = '\0';
    m_attached = true;
    return kOk;
}

int32_t CSoundStreamFile::close(int32_t* sysError) {
    putSysError(sysError, 0);
    if (m_fileHandle != 0 && !m_attached) {
        if (CFileDevice* device = fileDevice())
            device->close(&m_fileHandle, false);
    }
    forget();
    return kOk;
}

int32_t CSoundStreamFile::read(void* destination, uint32_t size, uint64_t offset, int32_t* sysError) {
    putSysError(sysError, 0);
    if (!isOpen())
        return kNotOpen;
    if (destination == nullptr)
        return kBadArgument;
    if (size == 0)
        return kOk;
    if (m_memory != nullptr) {
        // Written so that no sum can wrap: the offset first, then the room behind it.
        if (offset > m_size || size > m_size - offset)
            return kBadArgument;
        std::memcpy(destination, m_memory + offset, size);
        return kOk;
    }
    CFileDevice* device = fileDevice();
    if (device == nullptr)
        return kNoDevice;
    if (device->getState(m_fileHandle, nullptr) == kRequestError && !m_attached && m_path[0] != '\0') {
        // The device gave up on the handle: open the file again.
        uint64_t handle = m_fileHandle;
        device->close(&handle, false);
        m_fileHandle = 0;
        const int32_t result = device->open(m_path, m_openFlags, m_priority, &handle, 0, false);
        if (result != kFileOk || handle == 0) {
            putSysError(sysError, systemErrorOf(result));
            return kReadFailed;
        }
        m_fileHandle = handle;
    }
    // The read holds a reference, so an owner that lives by this file's references (a stream
    // set) outlives it.
    addRef();
    uint64_t arrived = 0;
    const int32_t result = device->readAt(m_fileHandle, offset, destination, size, &arrived, false);
    release();
    if (result != kFileOk || arrived != size) {
        putSysError(sysError, systemErrorOf(result));
        return kReadFailed;
    }
    return kOk;
}

int32_t CSoundStreamFile::getReadState() const {
    CFileDevice* device = fileDevice();
    if (m_fileHandle == 0 || device == nullptr)
        return 2;
    const int32_t state = device->getState(m_fileHandle, nullptr);
    if (state == kRequestIdle)
        return 0;
    if (state >= kRequestDone && state <= kRequestReadPending)
        return 1;
    if (state == kRequestFlushPending)
        return 3;
    if (state == kRequestCancelRequested)
        return 4;
    return 2;
}

int32_t CSoundStreamFile::setReadPriority(int32_t level) {
    if (level < 0 || level > 4)
        return kBadArgument;
    if (m_fileHandle == 0)
        return -6;
    CFileDevice* device = fileDevice();
    if (device == nullptr)
        return kNoDevice;
    const int32_t result = device->setPriority(m_fileHandle, kStreamReadPriorities[level]);
    if (result == kFileOk)
        return kOk;
    return result == kFileErrInvalid ? kBadArgument : -6;
}

} // namespace vxgl
