// Fuzzes the scene-file reader: the bytes are read as a scene file with one caller table of each
// kind; the header, the skipped table, every entry head and each embedded shader file come from
// the bytes. Without a device the entries' shaders cannot create their programs, so a load that
// reaches a shader fails there; every block must come back either way.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/SceneFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

class SceneFuzzHeap final : public vxgl::IMemoryAllocator {
public:
    static constexpr uint64_t kLargest = 64u << 20;
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        if (size > kLargest)
            return nullptr;
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            m_live.insert(block);
        return block;
    }
    void free(void* pointer) override {
        if (m_live.erase(pointer) == 0)
            std::abort();
        std::free(pointer);
    }
    size_t live() const { return m_live.size(); }

private:
    std::set<void*> m_live;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SceneFuzzHeap heap;
    {
        vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(nullptr, &heap);
        vxgl::CShaderParamBlock* tables[3] = {
            vxgl::CShaderParamBlock::create(&heap, vxgl::getWavingSharedParameterDescription(), 0),
            vxgl::CShaderParamBlock::create(&heap, vxgl::getWaterSharedParameterDescription(), 0),
            vxgl::CShaderParamBlock::create(&heap, vxgl::getHairParameterDescription(), 0),
        };
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, size);
        if (vxgl::CScene* scene = vxgl::loadScene(&stream, nullptr, &heap, 3, tables))
            scene->release();
        for (vxgl::CShaderParamBlock* table : tables)
            vxgl::CShaderParamBlock::destroy(table);
        if (manager != nullptr)
            manager->release();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
