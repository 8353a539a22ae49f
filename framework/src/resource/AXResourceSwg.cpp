// Swing data resources.
#include "ambrix/resource/AXResourceSwg.h"

#include <cstring>
#include <vector>

#include "ambrix/resource/ResourceStreamReader.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {
SkinStringReset g_skinStringReset = nullptr;
} // namespace

void setSkinStringReset(SkinStringReset reset) { g_skinStringReset = reset; }

vxgl::CSwingStd* AXResourceSwg::createController(void* modelObject) const {
    if (g_skinStringReset != nullptr)
        g_skinStringReset(modelObject);
    if (!isLoaded())
        return nullptr;
    auto* controller = static_cast<vxgl::CSwingStd*>(allocateMemory(
        sizeof(vxgl::CSwingStd), getHeapByKind(HEAP_KIND_USER), vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT}));
    if (controller == nullptr)
        return nullptr;
    std::memset(controller, 0, sizeof *controller);
    if (!vxgl::CSwingStd::init(controller, m_data, m_length, modelObject, getAllocator())) {
        destroyController(controller);
        return nullptr;
    }
    return controller;
}

void AXResourceSwg::destroyController(vxgl::CSwingStd* controller) {
    freeMemory(controller, getHeapByKind(HEAP_KIND_USER));
}

AXResourceSwg::~AXResourceSwg() { freeMemory(m_data, m_bufferAllocator); }

AXResourceSwg* createResourceSwg(vxgl::IInputStream* stream, uint64_t size, vxgl::IMemoryAllocator* allocator) {
    if (size <= AXResourceSwg::kMinimumSize || size > UINT32_MAX)
        return nullptr;
    AXResourceSwg* swg = createAllocatedResource<AXResourceSwg>(allocator);
    if (swg == nullptr)
        return nullptr;
    std::vector<uint8_t> bytes;
    ResourceStreamReader reader(stream);
    if (!reader.block(bytes, size))
        return swg; // fewer bytes than the section claims: the data stays unloaded
    vxgl::IMemoryAllocator* bufferAllocator = allocator;
    if (bufferAllocator == nullptr && vxgl::getSystem() != nullptr)
        bufferAllocator = vxgl::getSystem()->getAllocator();
    auto* data = static_cast<uint8_t*>(
        allocateMemory(size, bufferAllocator, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_FONT_CACHE}));
    if (data == nullptr)
        return swg;
    std::memcpy(data, bytes.data(), size);
    swg->m_data = data;
    swg->m_length = uint32_t(size);
    swg->m_bufferAllocator = bufferAllocator;
    std::memcpy(swg->m_header, data, AXResourceSwg::kHeaderBytes);
    if (std::memcmp(data, AXResourceSwg::kMagic, sizeof AXResourceSwg::kMagic) == 0) {
        std::memcpy(swg->m_version, data + AXResourceSwg::kHeaderBytes, AXResourceSwg::kVersionBytes);
        swg->m_dataStart = AXResourceSwg::kDataStart;
        swg->m_loaded = 1;
    }
    return swg;
}

} // namespace ambrix
