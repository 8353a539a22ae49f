// Fuzzes the general section of shader files: an accepted file is made into a general shader (no
// programs are created), so its parameter records become rows with their data areas and initial
// values; then textures are set by every usage kind an item names and by every item's name. The
// allocator must get every block back.
#include <cstdint>
#include <cstdlib>

#include "FuzzTrackingHeap.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/GeneralShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::TrackingHeap heap;
    {
        vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(nullptr, &heap);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, size);
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        if (file != nullptr) {
            file->addRef();
            auto* shader = static_cast<vxgl::CGeneralShader*>(
                vxgl::createShader<vxgl::CGeneralShader>(nullptr, file, 0, nullptr, &heap, false, manager));
            if (shader != nullptr) {
                vxgl::S_TEXTURE_DATA record{};
                for (uint32_t n = 0; n < file->getTextureItemCount(); ++n) {
                    const vxgl::S_SHADER_TEXTURE_ITEM* item = file->getTextureItem(n);
                    shader->setTexture(uint32_t(item->firstKind), &record, nullptr);
                    shader->setTexture(uint32_t(item->secondKind), &record, nullptr);
                    shader->setTextureByName(item->name(), nullptr, &record);
                }
                shader->release();
            }
            file->release();
        }
        if (manager != nullptr)
            manager->release();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
