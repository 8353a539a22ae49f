// The file object over the engine file device reached through the engine system.
#include "vxgl/file/NormalFile.h"

#include "FileDeviceAccess.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Keeps one device handle in m_handle, where 0 means none, and turns member calls into calls on
// the device that systemFileDevice() returns at that moment. open, openSubRange and attachHandle
// fill the handle; close, abortAndClose and detachHandle empty it. Results are the device's own
// codes, passed through unchanged, while the plain getters fall back to fixed values without a
// device or handle. Destroying an object that still has a handle takes the abortAndClose path, so
// a caller who wants an ordinary close must call close first.
CNormalFile::~CNormalFile() {
    if (m_handle != 0)
        abortAndClose();
}

// Passes a copy of the handle, which the device may set to 0. m_handle is dropped only when that
// happened or the device no longer knows the handle. After any other result, including success
// with the copy still nonzero, the handle stays so the caller can ask for its state or close
// again.
int32_t CNormalFile::close(bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    uint64_t handle = m_handle;
    const int32_t result = files->close(&handle, noWait);
    if (handle == 0 || result == kFileErrBadHandle)
        m_handle = 0;
    return result;
}

// The handle goes by value here, so the result code alone decides: success or a bad handle empties
// the object, and any other error keeps the handle for another attempt.
int32_t CNormalFile::abortAndClose() {
    VXGL_FILE_HANDLE_GATE();
    const int32_t result = files->abortAndClose(m_handle);
    if (result == kFileOk || result == kFileErrBadHandle)
        m_handle = 0;
    return result;
}

int32_t CNormalFile::read(void* buffer, uint64_t count, uint64_t* countRead, bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    return files->read(m_handle, buffer, count, countRead, noWait);
}

int32_t CNormalFile::write(const void* buffer, uint64_t count, uint64_t* countWritten, bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    return files->write(m_handle, buffer, count, countWritten, noWait);
}

int32_t CNormalFile::cancel(bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    return files->cancel(m_handle, noWait);
}

int32_t CNormalFile::clearError() {
    VXGL_FILE_HANDLE_GATE();
    return files->clearError(m_handle);
}

// Returns a request state, not an error code, so a missing device or handle reads as kRequestIdle.
// In that case error is left unwritten, and callers should initialise it.
int32_t CNormalFile::getState(int32_t* error) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr || m_handle == 0)
        return kRequestIdle;
    return files->getState(m_handle, error);
}

int32_t CNormalFile::wait(int32_t* state) {
    VXGL_FILE_HANDLE_GATE();
    return files->wait(m_handle, state);
}

// Always passes false as the last argument, so unlike read and write this call offers no noWait
// choice.
int32_t CNormalFile::seek(int64_t offset, int32_t origin, uint64_t* position) {
    VXGL_FILE_HANDLE_GATE();
    return files->seek(m_handle, offset, origin, position, false);
}

int32_t CNormalFile::setPriority(int32_t priority) {
    VXGL_FILE_HANDLE_GATE();
    return files->setPriority(m_handle, priority);
}

uint64_t CNormalFile::getSize() {
    CFileDevice* files = systemFileDevice();
    return files != nullptr && m_handle != 0 ? files->getSize(m_handle) : 0;
}

uint64_t CNormalFile::getPosition() {
    CFileDevice* files = systemFileDevice();
    return files != nullptr && m_handle != 0 ? files->getPosition(m_handle) : 0;
}

// Without a device or handle the answer is the fixed priority 2, not an error code.
int32_t CNormalFile::getPriority() {
    CFileDevice* files = systemFileDevice();
    return files != nullptr && m_handle != 0 ? files->getPriority(m_handle) : 2;
}

// The handle counts as in use only while it is nonzero, a device exists and its state is not
// kRequestIdle. The open calls and attachHandle refuse to replace a handle in use, and
// detachHandle gives out only such a handle.
bool CNormalFile::heldHandleBusy() {
    CFileDevice* files = systemFileDevice();
    return m_handle != 0 && files != nullptr && files->getState(m_handle, nullptr) != kRequestIdle;
}

int32_t CNormalFile::open(const char* path, uint32_t flags, int32_t priority, uint32_t word, bool noWait) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr)
        return kFileErrNoDevice;
    if (heldHandleBusy())
        return kFileErrAlreadyOpen;
    // Cleared before the device call and set again only on kFileOk, so a failed open leaves the
    // object empty whatever the device wrote to the local handle.
    m_handle = 0;
    uint64_t handle = 0;
    const int32_t result = files->open(path, flags, priority, &handle, word, noWait);
    m_handle = result == kFileOk ? handle : 0;
    return result;
}

// Opens a range of the file that source holds and stores the new handle here; source keeps its
// own. source must be a different object, because m_handle is cleared before source.m_handle is
// read.
int32_t CNormalFile::openSubRange(CNormalFile& source, uint64_t offset, uint64_t length, uint32_t flags,
                                  int32_t priority) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr)
        return kFileErrNoDevice;
    if (heldHandleBusy())
        return kFileErrAlreadyOpen;
    m_handle = 0;
    uint64_t handle = 0;
    const int32_t result = files->openSubRange(source.m_handle, offset, length, flags, priority, &handle);
    m_handle = result == kFileOk ? handle : 0;
    return result;
}

int32_t CNormalFile::flush(bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    return files->flush(m_handle, noWait);
}

int32_t CNormalFile::getInfo(S_FILE_INFO* info) {
    VXGL_FILE_HANDLE_GATE();
    return files->getHandleInfo(m_handle, info);
}

int32_t CNormalFile::getCachedLength(uint64_t* length, bool touch) {
    VXGL_FILE_HANDLE_GATE();
    return files->getCachedLengthOfHandle(m_handle, length, touch);
}

// Takes over a handle opened elsewhere without checking it with the device. From then on this
// object's destructor will abort and close it, so the giver must not close it as well.
int32_t CNormalFile::attachHandle(uint64_t handle) {
    if (systemFileDevice() == nullptr)
        return kFileErrNoDevice;
    if (heldHandleBusy())
        return kFileErrAlreadyOpen;
    m_handle = handle;
    return kFileOk;
}

// The object is empty afterwards in every case, so its destructor leaves the returned handle alone
// and closing it falls to the caller. A result of 0 means there was no handle in use.
uint64_t CNormalFile::detachHandle() {
    const uint64_t handle = heldHandleBusy() ? m_handle : 0;
    m_handle = 0;
    return handle;
}

} // namespace vxgl
