// Fuzzes the model file loader over a heap of its own: a file loads into one block or is refused,
// and either way the heap holds nothing afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> memory(8u << 20);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CModelData* model = vxgl::CModelData::CreateModelData(stream, nullptr, &heap, nullptr);
    if (model != nullptr) {
        if (model->getRefCount() != 1 || heap.getUsedBlockCount() != 1)
            std::abort();
        model->release();
    }
    if (heap.getUsedBlockCount() != 0)
        std::abort();
    return 0;
}
