// Fuzzes the scene-file reader: the bytes are read as a scene file with one caller table of each
// kind; the header, the skipped table, every entry head and each embedded shader file come from
// the bytes. Without a device the entries' shaders cannot create their programs, so a load that
// reaches a shader fails there; every block must come back either way.
#include <cstdint>
#include <cstdlib>

#include "FuzzTrackingHeap.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/SceneFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"
#include "vxgl/shader/ShaderStateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::TrackingHeap heap;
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
