// How the file objects, finders and streams reach the engine system's file device. Private to
// the device's own sources.
#pragma once

#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace vxgl {

// The device of the engine system, or null when there is no system or no device.
inline CFileDevice* systemFileDevice() {
    CDX11System* system = getSystem();
    return system != nullptr ? system->getFileDevice() : nullptr;
}

} // namespace vxgl

// Declares files as the system's device and answers from the enclosing operation when there is
// no device (-12) or the object holds no handle (-19).
#define VXGL_FILE_HANDLE_GATE()                      \
    CFileDevice* files = ::vxgl::systemFileDevice(); \
    if (files == nullptr)                            \
        return kFileErrNoDevice;                     \
    if (m_handle == 0)                               \
    return kFileErrNotOpen
