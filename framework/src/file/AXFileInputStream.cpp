// The device-handle input stream.
#include "ambrix/file/AXFileInputStream.h"

#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {
// Passes stream calls on to the system's file device, keeping nothing but a handle in m_handle,
// where 0 means no open file. The device is looked up again for every call, and without a system,
// a device or a handle the calls return their failure value: 0, false or -1. open closes the
// previous handle first, so one object can be used for several files in turn.
vxgl::CFileDevice* fileDevice() {
    vxgl::CDX11System* system = vxgl::getSystem();
    return system != nullptr ? system->getFileDevice() : nullptr;
}
} // namespace

AXFileInputStream::~AXFileInputStream() { close(); }

void AXFileInputStream::close() {
    if (m_handle == 0)
        return;
    if (vxgl::CFileDevice* device = fileDevice())
        device->close(&m_handle, false);
    // Cleared even when the device is already gone, so a second close does nothing.
    m_handle = 0;
}

uint64_t AXFileInputStream::skip(uint64_t count) {
    vxgl::CFileDevice* device = fileDevice();
    if (device == nullptr || m_handle == 0)
        return 0;
    const uint64_t before = device->getPosition(m_handle);
    uint64_t after = 0;
    // seek takes a signed distance, so a larger count is capped and cannot turn into a backward
    // move.
    const int64_t distance = count > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(count);
    if (device->seek(m_handle, distance, vxgl::kSeekCurrent, &after, false) != vxgl::kFileOk)
        return 0;
    // Reports the distance really moved, as the difference of two device positions, which may
    // differ from count.
    return after - before;
}

int32_t AXFileInputStream::readByte(uint8_t* byte) { return int32_t(read(byte, 0, 1)); }

uint64_t AXFileInputStream::read(void* buffer, uint64_t offset, uint64_t count) {
    vxgl::CFileDevice* device = fileDevice();
    if (device == nullptr || m_handle == 0 || buffer == nullptr)
        return 0;
    uint64_t done = 0;
    if (device->read(m_handle, static_cast<uint8_t*>(buffer) + offset, count, &done, false) != vxgl::kFileOk)
        return 0;
    // May be less than count, so callers have to check it.
    return done;
}

bool AXFileInputStream::open(const char* name, uint32_t flags, int32_t priority, void*) {
    close();
    vxgl::CFileDevice* device = fileDevice();
    if (device == nullptr || name == nullptr)
        return false;
    uint64_t handle = 0;
    const int32_t result = device->open(name, flags, priority, &handle, 0, false);
    // A failed open leaves 0 here, and later calls then see a closed stream.
    m_handle = result == vxgl::kFileOk ? handle : 0;
    return result == vxgl::kFileOk;
}

uint64_t AXFileInputStream::getSize() {
    vxgl::CFileDevice* device = fileDevice();
    return device != nullptr && m_handle != 0 ? device->getSize(m_handle) : 0;
}

int32_t AXFileInputStream::getState() {
    vxgl::CFileDevice* device = fileDevice();
    if (device == nullptr || m_handle == 0)
        return -1;
    int32_t error = 0;
    return device->getState(m_handle, &error);
}

int32_t AXFileInputStream::wait() {
    vxgl::CFileDevice* device = fileDevice();
    if (device == nullptr || m_handle == 0)
        return -1;
    int32_t state = -1;
    device->wait(m_handle, &state);
    return state;
}

} // namespace ambrix
