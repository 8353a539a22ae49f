// Fuzzes the path data loader (".g1pf"): the engine's creation from a stream, which checks the
// image whole at bind. An accepted image must survive every query over it: cell lookups, segment
// walks and clips, nearest points, a synchronous and a queued search, stepping the found path and
// obstacles. The first byte picks the input's form: the image itself, or bytes laid over a valid
// image from the writer (so the fuzzer reaches the record checks behind the header).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/path/PathEngineHandle.h"

#include "PathDataWriter.h"

namespace {

class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        return size > (64u << 20) ? nullptr : std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void free(void* pointer) override { std::free(pointer); }
    uint64_t getLargestFreeSize() override { return 256u << 20; }
    bool isThreadSafe() override { return true; }
};

const std::vector<uint8_t>& validImage() {
    static const std::vector<uint8_t> image = [] {
        nerithpath::PathDataInput input;
        input.floors.push_back(nerithpath::gridFloor(4, 3, 100.0f));
        input.floors.push_back(nerithpath::gridFloor(2, 2, 100.0f));
        for (auto& cell : input.floors[0].cells)
            cell.attribute = 0;
        input.warps.push_back({3, 350.0f, 50.0f, 12, 50.0f, 50.0f, 10.0f});
        input.attributeRecordSize = 1;
        input.attributeWords = {7};
        return nerithpath::buildPathData(input);
    }();
    return image;
}

float costCallback(const vxgl::S_PATH_COST_INFO* info, void*) {
    return info->fromRecord != nullptr ? float(info->fromRecord[0]) : -info->baseCost;
}

void exercise(vxgl::CPathEngineHandle* handle) {
    using vxgl::S_POINT2;
    const float ex = handle->getExtentX();
    const float ey = handle->getExtentY();
    const S_POINT2 points[] = {
        {ex * 0.1f, ey * 0.1f}, {ex * 0.9f, ey * 0.8f}, {ex * 0.5f, ey * 0.5f}, {-5.0f, ey * 0.5f}};
    handle->setCostCallback(costCallback);
    for (int32_t floor = -1; floor <= handle->getFloorCount(); ++floor) {
        for (const S_POINT2& p : points) {
            float height = 0.0f;
            handle->findCell(p, floor, &height);
            handle->attributeAt(p, floor);
            for (const S_POINT2& q : points) {
                S_POINT2 out{};
                handle->walkSegment(p, q, floor, 5.0f);
                handle->clipSegment(out, p, q, floor, 5.0f);
                handle->nearestReachablePoint(out, p, q, floor);
                handle->findMeshCellToward(p, q, floor);
            }
            S_POINT2 ring{};
            handle->ringSearch(ring, p, floor, 0.7f);
        }
    }
    std::vector<vxgl::S_POINT4> vertices(size_t(handle->getVertexCount(-1)) + 1);
    handle->exportVertices(-1, vertices.data(), int32_t(vertices.size()));
    std::vector<int32_t> indices(size_t(handle->getTriangleIndexCount(-1)) + 3);
    handle->exportIndices(-1, indices.data(), int32_t(indices.size()));

    vxgl::S_BASE_OBSTACLE* circle = handle->createCircleObstacle(20.0f);
    handle->moveObstacle(circle, points[2], 0, 0.3f);
    for (int32_t floor = 0; floor < handle->getFloorCount(); ++floor) {
        vxgl::CPathTracker tracker;
        tracker.setRadius(3.0f);
        tracker.setSmoothing(true);
        if (handle->findPath(&tracker, points[0], floor, points[1], floor)) {
            tracker.smoothPath(2);
            S_POINT2 position = points[0];
            int32_t at = floor;
            for (int i = 0; i < 64; ++i)
                if (tracker.stepAvoiding(position, at, 40.0f, (i & 1) != 0) == vxgl::PATH_STEP_ARRIVED)
                    break;
            handle->retargetPath(&tracker, points[2], floor);
        }
        vxgl::CPathTracker queued;
        if (handle->requestPath(&queued, points[1], floor, points[0], 0, 3))
            handle->update(1.0f);
    }
    handle->destroyObstacle(circle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    std::vector<uint8_t> image;
    if (data[0] % 2 == 0) {
        image.assign(data + 1, data + size);
    } else {
        image = validImage();
        // Pairs of (offset byte pair, value byte) laid over the image.
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = (size_t(data[i]) << 8 | data[i + 1]) % image.size();
            image[at] = data[i + 2];
        }
    }
    MallocHeap heap;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    const vxgl::S_PATH_ENGINE_PARAM param{2, 4, -1};
    vxgl::CPathEngineHandle* handle = vxgl::CPathEngineHandle::create(&stream, &param, &heap, nullptr);
    if (handle != nullptr) {
        exercise(handle);
        handle->release();
    }
    return 0;
}
