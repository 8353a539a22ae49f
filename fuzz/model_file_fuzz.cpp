// Fuzzes the model file loader over a heap of its own: a file loads into one block or is refused,
// and either way the heap holds nothing afterwards. A loaded model is bound to a model object,
// posed and updated, and every palette format, the bone-pair fades and the texture range check run
// over its tables into bounded output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"

namespace {

void exercise(vxgl::CModelData* model) {
    static std::vector<Matrix4> bones;
    static std::vector<float> palette(4096);
    static std::vector<Vector4> fades;
    vxgl::CModelObject object;
    object.setup(nullptr, model, nullptr);
    bones.resize(object.getBoneCount());
    object.setBoneMatrices(bones.data());
    object.resetBindPose();
    object.updateWorldMatrices(nullptr);
    // Half the storage for the elements: the history gaps take the other half.
    object.palette = reinterpret_cast<uint8_t*>(palette.data());
    object.paletteBytes = uint32_t(palette.size() * sizeof(float) / 2);
    object.paletteHistoryMode = 2;
    object.buildSkinningMatrices();
    object.buildSkinningDualQuaternions();
    object.buildSkinningDualQuaternionsScaled();
    const vxgl::S_MODEL_EXTRA_TABLE* extra = model->getExtra();
    fades.resize(extra != nullptr ? extra->count : 0);
    object.bonePairFades = fades.data();
    object.updateBonePairFades();
    alignas(16) static uint8_t textureSet[sizeof(vxgl::CDX11TexContext) + 8 * 4];
    auto* textures = new (textureSet) vxgl::CDX11TexContext(nullptr, nullptr, 4);
    for (int32_t group = 0; group < 3; ++group)
        object.checkTextureRange(group, textures);
    textures->~CDX11TexContext();
    object.releaseModelData();
}

} // namespace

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
        exercise(model);
        if (model->getRefCount() != 1)
            std::abort();
        model->release();
    }
    if (heap.getUsedBlockCount() != 0)
        std::abort();
    return 0;
}
