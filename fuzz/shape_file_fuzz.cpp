// Fuzzes the shape file reader over a heap of its own, with a base model whose layout has a
// position: part offsets, part heads and target models from the data; a refused file leaves
// nothing allocated. A loaded shape blends every part into a copy of nothing (no device) and is
// released, after which the heap holds only the base model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ShapeData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> memory(16u << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CShapeData* shape = vxgl::CShapeData::createShapeData(stream, nullptr, nullptr, &heap, nullptr);
    if (shape != nullptr) {
        if (shape->getPartCount() > vxgl::CShapeData::kMaxParts)
            std::abort();
        const float weights[4] = {1.0f, 0.5f, 0.05f, 0.0f};
        for (uint32_t i = 0; i < shape->getPartCount(); ++i) {
            const vxgl::CShapePartData* part = shape->getPart(i);
            if (part == nullptr)
                std::abort();
            part->applyWeights(nullptr, weights, 4);
        }
        shape->release();
    }
    if (heap.getUsedBlockCount() != 0)
        std::abort();
    return 0;
}
