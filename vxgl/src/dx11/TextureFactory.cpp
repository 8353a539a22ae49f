// The device's texture side: creation hooks, texture sets and contexts and their list.
#include "vxgl/dx11/TextureFactory.h"

#include "vxgl/dx11/DeviceServices.h"

#include <new>

namespace vxgl {

namespace {

S_ALLOC_TAG textureFactoryTag() { return {kGraphicsAllocCategory, 0, nullptr}; }

// Has the same shape as a creation hook, so createTexture2DResource can call either one with the
// same request; the user data is ignored.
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

// Hook and user data are replaced together. A null hook brings back the default format table.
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

// A hook starts from a freshly initialised record, so fields it does not set keep their defaults
// instead of whatever the caller's variable held.
void CDX11TextureFactory::getFormatInfo(S_FORMAT_INFO& info, int32_t code) const {
    if (m_formatHook != nullptr) {
        info = S_FORMAT_INFO{};
        m_formatHook(info, code, m_formatHookData);
    } else {
        getDefaultFormatInfo(info, code);
    }
}

// The 2D textures made by the factory's own creation functions come through here, so a hook sees
// each of them. An unknown format or a missing device is refused before the hook is called.
platform::gpu::Result CDX11TextureFactory::createTexture2DResource(platform::gpu::Texture2D** texture,
                                                                   const platform::gpu::Texture2DDesc& description,
                                                                   const platform::gpu::SubresourceData* initialData) {
    *texture = nullptr;
    if (description.Format == platform::gpu::kFormatUnknown || m_textureDevice == nullptr)
        return platform::gpu::kErrorInvalidArg;
    const S_TEXTURE2D_REQUEST request{m_textureDevice, description, initialData};
    const int32_t result = m_createHook != nullptr ? m_createHook(texture, request, m_createHookData)
                                                   : createTextureThroughDevice(texture, request, nullptr);
    // A hook may report failure and still leave a texture behind. It is released here so that
    // callers see a null pointer whenever the result is an error.
    if (result < 0 && *texture != nullptr) {
        (*texture)->Release();
        *texture = nullptr;
    }
    return result;
}

namespace {

// Values 6 and 7 are left out: they are Direct3D 11's multisampled 2D views, which have no mip
// range to rewrite.
bool isRebuildableViewDimension(uint32_t dimension) {
    // 2D, 2D array, 3D, cube and cube array (and the one-dimensional pair below them).
    return (dimension >= 2 && dimension <= 5) || (dimension >= 8 && dimension <= 10);
}

} // namespace

// Selects the linear (0) or sRGB (nonzero) shader view. With dual views only the selection bit
// changes; otherwise the wanted view is created first, and any failure returns with the record
// untouched.
void CDX11TextureFactory::switchShaderView(S_TEXTURE_DATA& record, uint32_t variant) {
    const uint32_t selected = (record.description & kTextureSrgbSelected) != 0 ? 1 : 0;
    variant = variant != 0 ? 1 : 0;
    if (variant == selected)
        return;
    if (!hasDualViews()) {
        platform::gpu::View* current = record.getSelectedView();
        if (current == nullptr || m_textureDevice == nullptr)
            return;
        platform::gpu::ViewDesc desc = current->desc();
        // The extra test drops the one-dimensional pair that the helper accepts, leaving 2D, 3D
        // and cube views.
        if (!isRebuildableViewDimension(desc.Dimension) || desc.Dimension < 4)
            return;
        S_FORMAT_INFO info;
        getFormatInfo(info, int32_t(record.getFormatCode()));
        desc.Format = variant == 1 ? info.shaderViewFormatSrgb : info.shaderViewFormat;
        // The new view spans the full mip chain, so a range set earlier by restrictMipRange does
        // not carry over to it.
        desc.MostDetailedMip = 0;
        desc.MipLevels = getTextureMipCount(record);
        platform::gpu::View* made = nullptr;
        if (desc.Format == platform::gpu::kFormatUnknown ||
            !platform::gpu::succeeded(m_textureDevice->CreateShaderResourceView(record.resource, &desc, &made)) ||
            made == nullptr)
            return;
        // Just the slot of the wanted variant is replaced. The view of the other variant stays in
        // its own slot, and is replaced in turn when the selection goes back.
        platform::gpu::View*& slot = variant == 1 ? record.srgbView : record.linearView;
        if (slot != nullptr)
            slot->Release();
        slot = made;
    }
    record.description = uint16_t((record.description & ~kTextureSrgbSelected) | (variant != 0 ? kTextureSrgbSelected : 0));
    // The cached reinterpreting view is dropped together with its format code, so the two never
    // disagree.
    if (record.reinterpretView != nullptr)
        record.reinterpretView->Release();
    record.reinterpretView = nullptr;
    record.reinterpretFormat = kNoFormatCode;
}

// Narrows the shader views to mips `first` to `last`, both included. The limits refer to the whole
// texture, not to the present range, so a later call can widen it again. Either every needed view
// is rebuilt or the record stays as it was.
bool CDX11TextureFactory::restrictMipRange(S_TEXTURE_DATA& record, uint32_t first, uint32_t last) {
    if (first > last || last >= getTextureMipCount(record) || m_textureDevice == nullptr)
        return false;
    const bool srgbSelected = (record.description & kTextureSrgbSelected) != 0;
    platform::gpu::View* sources[2] = {nullptr, nullptr};
    if (hasDualViews()) {
        sources[0] = record.linearView;
        sources[1] = record.srgbView;
    } else {
        // Without dual views just the selected view is rebuilt. The other slot has no source, so
        // it ends up null after the swap below.
        sources[srgbSelected ? 1 : 0] = srgbSelected ? record.srgbView : record.linearView;
    }
    platform::gpu::View* made[2] = {nullptr, nullptr};
    bool ok = sources[0] != nullptr || sources[1] != nullptr;
    for (int i = 0; i < 2 && ok; ++i) {
        if (sources[i] == nullptr)
            continue;
        platform::gpu::ViewDesc desc = sources[i]->desc();
        desc.MostDetailedMip = first;
        // Both ends count: first 2 and last 4 give 3 levels.
        desc.MipLevels = last - first + 1;
        ok = isRebuildableViewDimension(desc.Dimension) &&
             platform::gpu::succeeded(m_textureDevice->CreateShaderResourceView(record.resource, &desc, &made[i])) &&
             made[i] != nullptr;
    }
    if (!ok) {
        for (platform::gpu::View* view : made)
            if (view != nullptr)
                view->Release();
        return false;
    }
    // The old views go only once their replacements exist, so a failure above never leaves the
    // record without a view.
    for (platform::gpu::View* old : {record.linearView, record.srgbView})
        if (old != nullptr)
            old->Release();
    record.linearView = made[0];
    record.srgbView = made[1];
    return true;
}

// Blocks come back zeroed and 16-byte aligned. Code building on them relies on the zeroes: fresh
// lock records read as unlocked and unfilled view pointers as null.
void* CDX11TextureFactory::allocateBlock(uint64_t size) {
    return m_textureAllocator != nullptr ? m_textureAllocator->allocateAlignedZero(size, 16, textureFactoryTag())
                                         : nullptr;
}

void CDX11TextureFactory::freeBlock(void* block) {
    if (block != nullptr)
        m_textureAllocator->free(block);
}

// Puts the set, its texture records and its attribute bytes in one block. The attribute size is
// rounded up, so 20 bytes take 32. The returned set carries one reference for the caller.
CDX11TexContextMaster* CDX11TextureFactory::createTexContextMaster(int32_t count, uint64_t attributeBytes) {
    if (count < 0)
        return nullptr;
    const uint64_t records = uint64_t(count) * sizeof(S_TEXTURE_DATA);
    void* block = allocateBlock(sizeof(CDX11TexContextMaster) + records + roundUpTo16(attributeBytes));
    if (block == nullptr)
        return nullptr;
    auto* master = new (block) CDX11TexContextMaster(this, count, attributeBytes);
    master->addRef();
    // The lock is taken only for the insertion at the head of the list, after the set is fully
    // built, so another thread walking the list never meets an unfinished one.
    std::lock_guard guard(m_masterLock);
    master->m_next = m_masters;
    m_masters = master;
    return master;
}

// The entry pointers lie directly behind the context in its block. `master` may be null, which is
// how createTexContext makes a context without a set.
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

// Shares the master and the count but does not carry over the source's entries;
// duplicateTexContext adds those.
CDX11TexContext* CDX11TextureFactory::copyTexContext(CDX11TexContext* context) {
    return context != nullptr ? createBoundTexContext(context->getMaster(), context->getCount()) : nullptr;
}

// Copies the entry pointers, not the records, so both contexts refer to the same texture data
// afterwards.
CDX11TexContext* CDX11TextureFactory::duplicateTexContext(CDX11TexContext* context) {
    CDX11TexContext* copy = copyTexContext(context);
    if (copy != nullptr)
        for (int32_t i = 0; i < context->getCount(); ++i)
            copy->getEntries()[i] = context->getEntries()[i];
    return copy;
}

S_TEXTURE_DATA* CDX11TextureFactory::createTextureData() {
    return static_cast<S_TEXTURE_DATA*>(allocateBlock(sizeof(S_TEXTURE_DATA)));
}

// Gives back the memory alone; the views and the resource named in the record are not released
// here.
void CDX11TextureFactory::freeTextureData(S_TEXTURE_DATA* record) {
    freeBlock(record);
}

int32_t CDX11TextureFactory::getTexContextMasterCount() {
    std::lock_guard guard(m_masterLock);
    int32_t count = 0;
    for (CDX11TexContextMaster* master = m_masters; master != nullptr; master = master->m_next)
        ++count;
    return count;
}

// Walks the links rather than the sets, so removing the head needs no special case. A set that is
// not in the list, as after the factory emptied it, changes nothing.
void CDX11TextureFactory::unlinkTexContextMaster(CDX11TexContextMaster* master) {
    std::lock_guard guard(m_masterLock);
    for (CDX11TexContextMaster** link = &m_masters; *link != nullptr; link = &(*link)->m_next)
        if (*link == master) {
            *link = master->m_next;
            break;
        }
}

// Unlinking comes first so that a walk of the list cannot reach a set being destroyed, and the
// memory goes last.
void CDX11TextureFactory::destroyTexContextMaster(CDX11TexContextMaster* master) {
    unlinkTexContextMaster(master);
    master->~CDX11TexContextMaster();
    freeBlock(master);
}

void CDX11TextureFactory::destroyTexContext(CDX11TexContext* context) {
    context->~CDX11TexContext();
    freeBlock(context);
}

} // namespace vxgl
