// The default model reader: model files become model data, the framework's callback reads '@'
// names as written-out identifiers, and reads and refusals are counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ModelFileWriter.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelNames.h"

namespace {

std::vector<uint8_t> namedMeshFile() { return modelfile::writeBufferlessModel(1, "@1F"); }

TEST(ModelReaderTest, ReadsModelDataWithEitherCallback) {
    std::vector<uint8_t> memory(1u << 18);
    vxgl::CMemoryAllocator heap;
    heap.init(memory.data(), memory.size(), 4, 4, 16);
    const std::vector<uint8_t> bytes = namedMeshFile();
    const ambrix::ModelReadCounts before = ambrix::getModelReadCounts();
    for (const bool withCallback : {true, false}) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CResource* resource = ambrix::getResourceReaders()->readModel(&stream, 0, &heap, withCallback);
        auto* model = dynamic_cast<vxgl::CModelData*>(resource);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getBlockAllocator(), &heap);
        const uint32_t hash = model->getMeshGroups()->groups()[0]->entries()[0]->nameHash;
        EXPECT_EQ(hash, withCallback ? 31u : vxgl::hashName("@1F", 33)) << withCallback;
        model->release();
    }
    // A cut file is refused and counted.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(cut.data(), 0, cut.size());
    EXPECT_EQ(ambrix::getResourceReaders()->readModel(&stream, 0, &heap, true), nullptr);
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
    const ambrix::ModelReadCounts after = ambrix::getModelReadCounts();
    EXPECT_EQ(after.files - before.files, 2u);
    EXPECT_EQ(after.refused - before.refused, 1u);
    EXPECT_EQ(after.vertexBuffers, before.vertexBuffers);
}

} // namespace
