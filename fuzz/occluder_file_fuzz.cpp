// Fuzzes the occluder file reader over a heap of its own: the count must match the size and fit the
// pool, a refused or cut-short file leaves the pool as it was. Loaded quads are then turned into
// volumes for two views and boxes are tested against them, and the group is removed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vxgl/camera/Camera.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/Occluder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> memory(4u << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::COccluder* occluder = vxgl::COccluder::create(64, &heap);
    if (occluder == nullptr)
        std::abort();
    vxgl::CollVector corners[4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
    occluder->addQuad(corners);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    const int32_t group = occluder->load(stream);
    if (group < 0 && occluder->getUsedCount() != 1)
        std::abort();
    vxgl::CCamera camera;
    for (float eyeZ : {10.0f, -10.0f}) {
        camera.setLookAt(Vector4(0.5f, 0.5f, eyeZ, 1), Vector3(0, 0, 0), Vector3(0, 1, 0), 0.0f, 1.0f, 0.5f, 500.0f,
                         1.5f, 0.0f);
        occluder->updateView(camera.getBlock());
        if (occluder->getVolumeCount() > occluder->getUsedCount())
            std::abort();
        for (float z : {-5.0f, 0.0f, 5.0f}) {
            vxgl::S_COLL_OBB box{{0, 0, z, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 0}};
            (void)occluder->isBoxOccluded(box);
        }
    }
    if (group >= 0 && (!occluder->removeGroup(uint32_t(group)) || occluder->getUsedCount() != 1))
        std::abort();
    occluder->release();
    if (heap.getUsedBlockCount() != 0)
        std::abort();
    return 0;
}
