// Stream file: memory or path source with counted references.
#include "vxsl/CVxslStrFile.h"

#include "vxsl/VxslTypes.h"

// Records where stream data comes from, a memory block or a path, and counts the references to the
// object. Opening only stores the source: the memory is not copied and must outlive its use, and
// the path is not tried. A second open answers -8 until close, which leaves the reference count
// alone.
int32_t CVxslStrFile::openMemory(const void* memory, uint64_t size) {
    if (memory == nullptr)
        return VXSL_E_ARGUMENT;
    if (isOpen())
        return -8;
    m_memory = memory;
    m_size = size;
    m_mediaKind = kMediaMemory;
    return VXSL_OK;
}

int32_t CVxslStrFile::openPath(const char* path) {
    if (path == nullptr || *path == '\0')
        return VXSL_E_ARGUMENT;
    if (isOpen())
        return -8;
    m_path = path;
    m_mediaKind = kMediaFixedDisk;
    return VXSL_OK;
}

int32_t CVxslStrFile::close() {
    m_memory = nullptr;
    m_size = 0;
    m_path.clear();
    m_mediaKind = kMediaNone;
    return VXSL_OK;
}

uint32_t CVxslStrFile::addRef() {
    const int32_t count = m_refCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    // The fetch returns the old count, so exactly one caller sees the step from 0 to 1 and runs
    // the hook.
    if (count == 1)
        onFirstReference();
    return static_cast<uint32_t>(count);
}

uint32_t CVxslStrFile::release() {
    const int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        onLastRelease();
    return static_cast<uint32_t>(count);
}
