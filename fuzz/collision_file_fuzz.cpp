// Fuzzes the stream loaders of the collision data images and the collision-file reader (from a
// stream or from memory): the first byte picks the collision file, the hierarchy image or the hull
// image, and the way a collision file is read; the input is either taken as
// it is or laid over a valid image from the writers (header kept right), so the fuzzer reaches the
// content checks. An accepted collision file must give objects whose bounds and positions can be
// asked for.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vxgl/collision/CollisionDataFile.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/spatial/CollisionFileReader.h"

#include "CollisionImageWriter.h"

namespace {

class FileFuzzHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
};

std::vector<uint8_t> fuzzBaseImage(int kind) {
    std::vector<nerithcollision::HullPoint> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
    const std::vector<uint16_t> faces = {1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2, 2, 6, 7, 2, 7, 3,
                                         0, 1, 5, 0, 5, 4, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1};
    std::vector<uint8_t> hull;
    nerithcollision::buildHullImage(corners, faces, kind == 3, hull);
    const std::vector<uint8_t> mesh = nerithcollision::buildBvhImage(
        {nerithcollision::makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 12, 0)}, faces, corners);
    switch (kind) {
    case 0:
        return nerithcollision::buildCollisionFileImage(
            0, {{0, std::vector<uint8_t>(80, 0)}, {3, std::vector<uint8_t>(40, 0)}, {9, {}}}, {}, 4);
    case 1:
        return nerithcollision::buildCollisionFileImage(1, {}, mesh);
    case 2:
        return nerithcollision::buildCollisionFileImage(2, {}, hull);
    case 3:
        return hull;
    default:
        return mesh;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int mode = data[0] % 10;
    const bool fromMemory = ((data[0] / 10) & 1) != 0;
    std::vector<uint8_t> image(data + 1, data + size);
    if (mode >= 5) {
        // Changes over a valid image, past its 16-byte header.
        std::vector<uint8_t> base = fuzzBaseImage(mode - 5);
        for (size_t i = 0; i < image.size() && 16 + i < base.size(); ++i)
            base[16 + i] ^= image[i];
        image = base;
    }
    static FileFuzzHeap heap;
    static vxgl::CCollisionEngine context(&heap);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    std::string error;
    const int kind = mode % 5;
    if (kind <= 2) {
        vxgl::CCollisionObjectList* list =
            fromMemory ? vxgl::parseCollisionFile(context, image.data(), image.size(), (mode & 1) != 0, &error)
                       : vxgl::readCollisionFile(context, &stream, (mode & 1) != 0, &error);
        if (list != nullptr) {
            for (uint64_t i = 0; i < list->getCount(); ++i) {
                vxgl::CCollisionObject* object = list->getItem(i);
                if (object == nullptr)
                    continue;
                vxgl::S_COLL_BOUNDS bounds;
                object->getBounds(bounds);
                vxgl::CollVector p;
                object->getPosition(p);
                (void)object->containsPoint(p);
            }
            list->release();
        }
    } else {
        void* block = kind == 3 ? vxgl::loadHullImage(&stream, &heap, 32, &error)
                                : vxgl::loadBvhImage(&stream, &heap, 32, &error);
        if (block != nullptr)
            heap.free(block);
    }
    return 0;
}
