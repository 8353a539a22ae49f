// The device's texture side: creation hooks, texture sets and contexts and their list.
#include "vxgl/dx11/TextureFactory.h"

#include "vxgl/dx11/DeviceServices.h"

#include <new>

namespace vxgl {

namespace {

S_ALLOC_TAG textureFactoryTag() { return {kGraphicsAllocCategory, 0, nullptr}; }

int32_t createTextureThroughDevice(platform::gpu::Texture2D** texture, const S_TEXTURE2D_REQUEST& request, void*) {
    return request.device->CreateTexture2D(&request.description, request.initialData, texture);
}

// Record storage behind a set starts 16-byte aligned.
uint64_t roundUpTo16(uint64_t value) { return (value + 15) & ~uint64_t(15); }

} // namespace

CDX11TextureFactory::CDX11TextureFactory(IMemoryAllocator* allocator, platform::gpu::Device* device,
                                         uint32_t viewFlags, IMemoryAllocator* stagingAllocator)
    : m_textureAllocator(allocator), m_textureDevice(device), m_viewFlags(viewFlags),
      m_stagingAllocator(stagingAllocator) {}

CDX11TextureFactory::~CDX11TextureFactory() {
    // Sets still alive outlive the factory's list; they no longer unlink themselves.
    std::lock_guard guard(m_masterLock);
    m_masters = nullptr;
}

void CDX11TextureFactory::setFormatHook(FormatHook hook, void* userData) {
    m_formatHook = hook;
    m_formatHookData = userData;
}

void CDX11TextureFactory::setTextureCreateHook(TextureCreateHook hook, void* userData) {
    m_createHook = hook;
    m_createHookData = userData;
}

void CDX11TextureFactory::resetCreationHooks() {
    setFormatHook(nullptr, nullptr);
    setTextureCreateHook(nullptr, nullptr);
}

void CDX11TextureFactory::getFormatInfo(S_FORMAT_INFO& info, int32_t code) const {
    if (m_formatHook != nullptr) {
        info = S_FORMAT_INFO{};
        m_formatHook(info, code, m_formatHookData);
    } else {
        getDefaultFormatInfo(info, code);
    }
}

platform::gpu::Result CDX11TextureFactory::createTexture2DResource(platform::gpu::Texture2D** texture,
                                                                   const platform::gpu::Texture2DDesc& description,
                                                                   const platform::gpu::SubresourceData* initialData) {
    *texture = nullptr;
    if (description.Format == platform::gpu::kFormatUnknown || m_textureDevice == nullptr)
        return platform::gpu::kErrorInvalidArg;
    const S_TEXTURE2D_REQUEST request{m_textureDevice, description, initialData};
    const int32_t result = m_createHook != nullptr ? m_createHook(texture, request, m_createHookData)
                                                   : createTextureThroughDevice(texture, request, nullptr);
    if (result < 0 && *texture != nullptr) {
        (*texture)->Release();
        *texture = nullptr;
    }
    return result;
}

void* CDX11TextureFactory::allocateBlock(uint64_t size) {
    return m_textureAllocator != nullptr ? m_textureAllocator->allocateAlignedZero(size, 16, textureFactoryTag())
                                         : nullptr;
}

void CDX11TextureFactory::freeBlock(void* block) {
    if (block != nullptr)
        m_textureAllocator->free(block);
}

CDX11TexContextMaster* CDX11TextureFactory::createTexContextMaster(int32_t count, uint64_t attributeBytes) {
    if (count < 0)
        return nullptr;
    const uint64_t records = uint64_t(count) * sizeof(S_TEXTURE_DATA);
    void* block = allocateBlock(sizeof(CDX11TexContextMaster) + records + roundUpTo16(attributeBytes));
    if (block == nullptr)
        return nullptr;
    auto* master = new (block) CDX11TexContextMaster(this, count, attributeBytes);
    master->addRef();
    std::lock_guard guard(m_masterLock);
    master->m_next = m_masters;
    m_masters = master;
    return master;
}

CDX11TexContext* CDX11TextureFactory::createBoundTexContext(CDX11TexContextMaster* master, int32_t count) {
    if (count < 0)
        return nullptr;
    void* block = allocateBlock(sizeof(CDX11TexContext) + uint64_t(count) * sizeof(S_TEXTURE_DATA*));
    if (block == nullptr)
        return nullptr;
    auto* context = new (block) CDX11TexContext(this, master, count);
    context->addRef();
    context->bindToMaster();
    return context;
}

CDX11TexContext* CDX11TextureFactory::createTexContext(int32_t count) { return createBoundTexContext(nullptr, count); }

CDX11TexContext* CDX11TextureFactory::copyTexContext(CDX11TexContext* context) {
    return context != nullptr ? createBoundTexContext(context->getMaster(), context->getCount()) : nullptr;
}

int32_t CDX11TextureFactory::getTexContextMasterCount() {
    std::lock_guard guard(m_masterLock);
    int32_t count = 0;
    for (CDX11TexContextMaster* master = m_masters; master != nullptr; master = master->m_next)
        ++count;
    return count;
}

void CDX11TextureFactory::destroyTexContextMaster(CDX11TexContextMaster* master) {
    {
        std::lock_guard guard(m_masterLock);
        for (CDX11TexContextMaster** link = &m_masters; *link != nullptr; link = &(*link)->m_next)
            if (*link == master) {
                *link = master->m_next;
                break;
            }
    }
    master->~CDX11TexContextMaster();
    freeBlock(master);
}

void CDX11TextureFactory::destroyTexContext(CDX11TexContext* context) {
    context->~CDX11TexContext();
    freeBlock(context);
}

} // namespace vxgl
