// Directory listings over the engine file device reached through the engine system.
#include "vxgl/file/FileFind.h"

#include "FileDeviceAccess.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/file/FileDeviceText.h"
#include "vxgl/system/System.h"

#include <cstring>

namespace vxgl {

CFileFind::~CFileFind() {
    if (m_handle != 0)
        abort();
}

int32_t CFileFind::findFirst(const char* pattern, uint32_t flags, int32_t priority, bool noWait) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr)
        return kFileErrNoDevice;
    if (m_handle != 0)
        return kFileErrAlreadyOpen;
    m_entry = S_FILE_INFO();
    uint64_t handle = 0;
    const int32_t result = files->findFirst(pattern, flags, priority, &m_entry, &handle, noWait);
    if (result == kFileOk)
        m_handle = handle;
    return result;
}

int32_t CFileFind::findNext(bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    return files->findNext(m_handle, &m_entry, noWait);
}

int32_t CFileFind::close(bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    uint64_t handle = m_handle;
    const int32_t result = files->findClose(&handle, noWait);
    if (result == kFileOk && handle == 0)
        m_handle = 0;
    return result;
}

int32_t CFileFind::abort() {
    VXGL_FILE_HANDLE_GATE();
    const int32_t result = files->abortFind(m_handle);
    if (result == kFileOk || result == kFileErrBadHandle)
        m_handle = 0;
    return result;
}

int32_t CFileFind::cancel(bool noWait) {
    VXGL_FILE_HANDLE_GATE();
    return files->cancel(m_handle, noWait);
}

int32_t CFileFind::getState(int32_t* error) {
    CFileDevice* files = systemFileDevice();
    if (files == nullptr || m_handle == 0)
        return kRequestIdle;
    return files->getState(m_handle, error);
}

int32_t CFileFind::wait(int32_t* state) {
    VXGL_FILE_HANDLE_GATE();
    return files->wait(m_handle, state);
}

int32_t CFileFind::setPriority(int32_t priority) {
    VXGL_FILE_HANDLE_GATE();
    return files->setPriority(m_handle, priority);
}

int32_t CFileFind::getPriority() {
    CFileDevice* files = systemFileDevice();
    return files != nullptr && m_handle != 0 ? files->getPriority(m_handle) : 2;
}

const char* CFileFind::getPath() const {
    return m_entry.kind != kFileKindNone ? m_entry.path : nullptr;
}

const char* CFileFind::getFileName() const {
    if (m_entry.kind == kFileKindNone)
        return nullptr;
    const CFileDevice* files = systemFileDevice();
    const uint32_t codePage = files != nullptr ? files->getCodePage() : platform::kCodePageAnsi;
    const char* name = nullptr;
    for (const char* c = m_entry.path; c != nullptr && *c != 0; c = filetext::nextChar(c, codePage))
        if (*c == '/')
            name = c + 1;
    return name;
}

bool CFileFind::isDotEntry() const {
    const char* name = getFileName();
    return name != nullptr && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

} // namespace vxgl
