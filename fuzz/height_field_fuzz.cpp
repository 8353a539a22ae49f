// Fuzzes the height-field file loader ("VHM_"): an image that is accepted must survive every query
// over it, inside and outside the grid: heights, normals, the triangles around a point, the cell
// queries, the point test and ray casts with and without a length limit. The first byte picks the
// input's form: the image itself (with or without its magic and version put right), or changes laid
// over a valid 3 x 2 grid from the writer, so the fuzzer reaches the size checks and the queries.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/collision/HeightFieldRayCast.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "HeightFieldImageWriter.h"

namespace {

class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
};

const float kPoints[][2] = {{0.5f, 0.5f}, {-3.0f, 2.0f}, {1e6f, -1e6f}, {2.9999f, 1.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};

void exercise(vxgl::CHeightField& field) {
    vxgl::S_COLL_HEIGHT_FIELD shape;
    vxgl::initHeightFieldShape(shape, &field);
    for (const auto& p : kPoints) {
        vxgl::CollVector normal;
        (void)vxgl::getHeightFieldHeight(field, p[0], p[1]);
        (void)vxgl::getHeightFieldNormalAndHeight(field, normal, p[0], p[1]);
        vxgl::S_COLL_TRIANGLE around[18];
        vxgl::getHeightFieldTriangles(field, around, p[0], p[1]);
        vxgl::S_COLL_HEIGHT_FIELD_QUERY query{};
        query.x = p[0];
        query.z = p[1];
        vxgl::queryHeightField(field, query);
        vxgl::S_COLL_HEIGHT_FIELD_CELL cell{};
        cell.cellIndex = query.cellIndex;
        cell.selector = query.selector;
        if (!vxgl::getHeightFieldCellCorners(field, cell))
            __builtin_trap(); // a located cell is always inside the grid
        (void)vxgl::heightFieldContainsPoint(shape, vxgl::CollVector(p[0], 0.0f, p[1], 1.0f));
        const vxgl::S_COLL_RAY down{vxgl::CollVector(p[0], 100.0f, p[1], 0.0f), vxgl::CollVector(0, -1, 0, 0)};
        const vxgl::S_COLL_RAY slant{vxgl::CollVector(p[0], 5.0f, p[1], 0.0f), vxgl::CollVector(0.6f, -0.8f, 0, 0)};
        const vxgl::S_COLL_HF_RAY_OPTIONS limit{0, 50.0f};
        vxgl::CollVector point;
        for (const vxgl::S_COLL_RAY* ray : {&down, &slant}) {
            (void)vxgl::rayCastHeightField(point, normal, shape, *ray);
            (void)vxgl::rayCastHeightField(point, normal, shape, *ray, &limit);
            (void)vxgl::rayTestHeightField(shape, *ray);
        }
    }
}

const std::vector<uint8_t>& baseImage() {
    static const std::vector<uint8_t> image = [] {
        nerithcollision::HeightFieldGrid grid;
        grid.cellsX = 3;
        grid.cellsZ = 2;
        grid.heights = {0, 1, 2, 1, 0.5f, 3, -1, 0, 2, 2, 1, 0};
        grid.flags = {0, 1, 0, 1, 1, 0};
        return nerithcollision::buildHeightFieldImage(grid);
    }();
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> image(data + 1, data + size);
    if ((mode & 8) != 0) {
        std::vector<uint8_t> changed = baseImage();
        for (size_t i = 1; i < size; ++i)
            changed[(i - 1) % changed.size()] ^= data[i];
        image = std::move(changed);
    } else if ((mode & 2) != 0 && image.size() >= 8) {
        const uint32_t words[2] = {vxgl::S_HEIGHT_FIELD_HEADER::kMagic, vxgl::S_HEIGHT_FIELD_HEADER::kVersion};
        std::memcpy(image.data(), words, 8);
    }
    MallocHeap heap;
    vxgl::CHeightField* field = nullptr;
    if ((mode & 1) != 0) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        field = vxgl::CHeightField::create(stream, &heap);
    } else {
        field = vxgl::CHeightField::createFromImage(image.data(), image.size(), &heap);
    }
    if (field != nullptr) {
        exercise(*field);
        field->release();
    }
    return 0;
}
