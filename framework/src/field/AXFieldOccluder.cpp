// The field's occluder: read with the map's scene, released with it, and the render manager's
// per-frame hooks into it.
#include <cstdio>

#include "ambrix/field/AXField.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/model/Occluder.h"
#include "vxgl/system/Log.h"

namespace ambrix {

// Clears the old occluder first, so every early return leaves the field with none rather than the
// previous map's.
void AXField::loadOccluder(const char* name) {
    releaseOccluder();
    char path[256];
    // The map name goes in twice: "ab" gives RES:Field/ab/ab_le.voq. A result of 256 or more means
    // the path was cut, since the terminator needs a byte too.
    const int length = std::snprintf(path, sizeof path, "RES:Field/%s/%s_le.voq", name, name);
    if (length < 0 || size_t(length) >= sizeof path)
        return;
    AXBufferedFileInputStreamMemory file;
    // Most maps have none.
    if (!file.open(path))
        return;
    vxgl::CByteArrayInputStream stream;
    // The stream reads from the file's own buffer, so the file is closed only after load has run.
    stream.setBuffer(file.getData(), 0, file.getSize());
    m_occluder = vxgl::COccluder::create(vxgl::COccluder::kFieldCapacity, nullptr);
    if (m_occluder != nullptr && m_occluder->load(stream) < 0) {
        debugPrintf("field: %s is refused: not an occluder file\n", path);
        releaseOccluder();
    }
    file.close();
}

void AXField::releaseOccluder() {
    if (m_occluder != nullptr) {
        m_occluder->release();
        m_occluder = nullptr;
    }
}

void AXField::updateOccluderView(const vxgl::S_CAMERA& view) {
    if (m_occluder != nullptr)
        m_occluder->updateView(view);
}

// Without an occluder no box counts as hidden, so callers go on drawing everything.
bool AXField::isBoxOccluded(const vxgl::S_COLL_OBB& box) const {
    return m_occluder != nullptr && m_occluder->isBoxOccluded(box);
}

} // namespace ambrix
