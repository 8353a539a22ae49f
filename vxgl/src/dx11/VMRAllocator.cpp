// The movie allocator-presenter.
#include "vxgl/dx11/VMRAllocator.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VideoStreamset.h"
#include "vxgl/system/CriticalSection.h"

#include <algorithm>
#include <new>

namespace vxgl {

namespace {

// Engine format codes of the two movie surface formats.
constexpr int32_t kMovieCodeA8R8G8B8 = 1;
constexpr int32_t kMovieCodeX8R8G8B8 = 33;

// Holds the lock for the length of a scope, so each early return also leaves it. No reference is
// taken here; the presenter's own reference keeps the lock alive.
class PresenterLockScope {
public:
    explicit PresenterLockScope(CDX11CriticalSection* lock) : m_lock(lock) { m_lock->enter(); }
    ~PresenterLockScope() { m_lock->leave(); }

private:
    CDX11CriticalSection* m_lock;
};

} // namespace

CDX11VXGLVMRAllocator* CDX11VXGLVMRAllocator::create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                                     CDX11CriticalSection* lock,
                                                     platform::media::SurfaceDevice* surfaces) {
    if (allocator == nullptr || device == nullptr || lock == nullptr || surfaces == nullptr)
        return nullptr;
    void* memory = allocator->allocateZero(sizeof(CDX11VXGLVMRAllocator), {kMovieAllocCategory, 0, nullptr});
    if (memory == nullptr)
        return nullptr;
    return new (memory) CDX11VXGLVMRAllocator(allocator, device, lock, surfaces);
}

// Takes its own references on the device, lock and surface device, so the caller may drop its own
// as soon as create returns.
CDX11VXGLVMRAllocator::CDX11VXGLVMRAllocator(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                             CDX11CriticalSection* lock, platform::media::SurfaceDevice* surfaces)
    : m_allocator(allocator), m_device(device), m_lock(lock), m_surfaceDevice(surfaces) {
    m_device->addRef();
    m_lock->addRef();
    m_surfaceDevice->AddRef();
}

// The surfaces go first, because releaseSurfaces still needs m_device to hand over the ring
// textures.
CDX11VXGLVMRAllocator::~CDX11VXGLVMRAllocator() {
    releaseSurfaces();
    if (m_notify != nullptr)
        m_notify->Release();
    m_surfaceDevice->Release();
    m_lock->release();
    m_device->release();
}

platform::HRESULT CDX11VXGLVMRAllocator::QueryInterface(const platform::IID& iid, void** object) {
    if (object == nullptr)
        return platform::E_POINTER;
    // A request for IUnknown gets the ISurfaceAllocator base each time. COM compares IUnknown
    // pointers to tell whether two interfaces belong to one object, so this choice must stay
    // fixed.
    if (iid == platform::IID_IUnknown || iid == platform::media::IID_ISurfaceAllocator) {
        *object = static_cast<platform::media::ISurfaceAllocator*>(this);
    } else if (iid == platform::media::IID_IImagePresenter) {
        *object = static_cast<platform::media::IImagePresenter*>(this);
    } else {
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    AddRef();
    return platform::S_OK;
}

uint32_t CDX11VXGLVMRAllocator::AddRef() { return m_refs.fetch_add(1) + 1; }

uint32_t CDX11VXGLVMRAllocator::Release() {
    const uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0) {
        // The allocator pointer is copied out first, since members can't be read once the
        // destructor has run.
        IMemoryAllocator* allocator = m_allocator;
        this->~CDX11VXGLVMRAllocator();
        allocator->free(this);
    }
    return left;
}

// Puts the presenter back to its state before InitializeDevice. Pointers are nulled as they are
// released, so a second call, or a call after a half-finished InitializeDevice, finds just what is
// left. m_notify is kept, which lets the renderer initialize again.
void CDX11VXGLVMRAllocator::releaseSurfaces() {
    for (uint32_t i = 0; i < kMaxSurfaces; ++i) {
        if (m_surfaces[i] != nullptr)
            m_surfaces[i]->Release();
        m_surfaces[i] = nullptr;
    }
    // With a count of zero, GetSurface fails and PresentImage returns success without touching a
    // surface.
    m_surfaceCount = 0;
    if (m_shared != nullptr)
        m_shared->Release();
    m_shared = nullptr;
    m_sharedHandle = 0;
    if (m_sharedTexture != nullptr)
        m_sharedTexture->Release();
    m_sharedTexture = nullptr;
    // The ring's views may sit in display lists the dispatcher thread has yet to run (a movie
    // drawn this frame and stopped before its end): the device destroys the set once the frames'
    // lists have run.
    if (m_textures != nullptr)
        m_device->releaseLater(CDX11GraphicsDevice::RELEASE_TEXTURE_SET, m_textures);
    m_textures = nullptr;
    std::fill(std::begin(m_copied), std::end(m_copied), uint8_t(0));
}

// Builds the ring of textures that the engine samples, one record per slot. On failure the partly
// filled set stays in m_textures, and the next releaseSurfaces passes it on for destruction.
bool CDX11VXGLVMRAllocator::makeEngineTextures(uint32_t width, uint32_t height) {
    m_textures = m_device->createTexContextMaster(int32_t(kRingSize), 0);
    if (m_textures == nullptr)
        return false;
    S_FORMAT_INFO format;
    m_device->getFormatInfo(format, m_formatCode);
    for (uint32_t slot = 0; slot < kRingSize; ++slot) {
        platform::gpu::Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.Format = format.resourceFormat;
        desc.BindFlags = platform::gpu::kBindShaderResource;
        platform::gpu::Texture2D* texture = nullptr;
        if (!platform::gpu::succeeded(m_device->createTexture2DResource(&texture, desc, nullptr)))
            return false;
        S_TEXTURE_DATA& record = m_textures->getRecord(int32_t(slot));
        // Stored before the view is created, so that if the view fails the texture is still
        // released along with the set's records.
        record.resource = texture;
        platform::gpu::ViewDesc view;
        view.Format = format.shaderViewFormat;
        if (!platform::gpu::succeeded(m_device->getGpuDevice()->CreateShaderResourceView(texture, &view,
                                                                                         &record.linearView)))
            return false;
        record.width = uint16_t(width);
        record.height = uint16_t(height);
        record.depth = 1;
        record.description = packTextureDescription(uint32_t(m_formatCode), TEXTURE_KIND_2D, 1, false);
        record.samplerKey = getDefaultTextureSamplerKey(1);
    }
    return true;
}

// Replaces the surfaces of an earlier call and builds the chain a frame passes through: renderer
// surfaces, a shared render target, and the engine's ring textures. It needs a prior successful
// AdviseNotify and accepts two 32-bit formats. A failure part way leaves the pieces made so far
// for the next releaseSurfaces.
platform::HRESULT CDX11VXGLVMRAllocator::InitializeDevice(uintptr_t, platform::media::AllocationInfo* info,
                                                          uint32_t* buffers) {
    if (buffers == nullptr)
        return platform::E_POINTER;
    if (m_notify == nullptr || info == nullptr ||
        (info->Format != platform::media::kFormatA8R8G8B8 && info->Format != platform::media::kFormatX8R8G8B8))
        return platform::E_FAIL;
    PresenterLockScope held(m_lock);
    releaseSurfaces();
    info->Flags |= platform::media::kAllocTextureSurface;
    // m_surfaces has room for kMaxSurfaces pointers, so the request is capped before the helper
    // fills the array. The count it reports is capped again, because GetSurface and PresentImage
    // rely on it.
    uint32_t count = std::min(*buffers, kMaxSurfaces);
    platform::HRESULT hr = m_notify->AllocateSurfaceHelper(info, &count, m_surfaces);
    if (platform::FAILED(hr))
        return hr;
    m_surfaceCount = std::min(count, kMaxSurfaces);
    *buffers = m_surfaceCount;
    m_allocation = *info;
    m_formatCode = info->Format == platform::media::kFormatA8R8G8B8 ? kMovieCodeA8R8G8B8 : kMovieCodeX8R8G8B8;
    // m_shared and m_sharedTexture are two views of the same memory: the first belongs to the
    // surface device, the second is opened on the engine's GPU device through the handle. This is
    // how a frame crosses from one device to the other.
    hr = m_surfaceDevice->CreateRenderTarget(info->Width, info->Height, info->Format, true, &m_shared, &m_sharedHandle);
    if (platform::FAILED(hr))
        return hr;
    hr = platform::media::OpenSharedTexture(m_device->getGpuDevice(), m_sharedHandle, &m_sharedTexture);
    if (platform::FAILED(hr))
        return hr;
    if (!makeEngineTextures(info->Width, info->Height))
        return platform::E_FAIL;
    return platform::S_OK;
}

platform::HRESULT CDX11VXGLVMRAllocator::TerminateDevice(uintptr_t) {
    PresenterLockScope held(m_lock);
    releaseSurfaces();
    return platform::S_OK;
}

platform::HRESULT CDX11VXGLVMRAllocator::GetSurface(uintptr_t, uint32_t index, uint32_t,
                                                    platform::media::Surface** surface) {
    if (surface == nullptr)
        return platform::E_POINTER;
    PresenterLockScope held(m_lock);
    if (index >= m_surfaceCount || m_surfaces[index] == nullptr)
        return platform::E_FAIL;
    // The caller receives its own reference and must release it.
    m_surfaces[index]->AddRef();
    *surface = m_surfaces[index];
    return platform::S_OK;
}

// Replaces the renderer's notify interface; null just drops the current one, as the player does on
// destruction. The new pointer gains its reference before the old one loses its own, so passing
// the same pointer twice is harmless.
platform::HRESULT CDX11VXGLVMRAllocator::AdviseNotify(platform::media::ISurfaceAllocatorNotify* notify) {
    PresenterLockScope held(m_lock);
    if (notify != nullptr)
        notify->AddRef();
    if (m_notify != nullptr)
        m_notify->Release();
    m_notify = notify;
    if (notify == nullptr)
        return platform::S_OK;
    const platform::HRESULT hr = notify->SetD3DDevice(m_surfaceDevice, platform::media::GetAdapterMonitor(0));
    if (platform::FAILED(hr)) {
        // With m_notify null again, InitializeDevice refuses to run until a later advise succeeds.
        m_notify->Release();
        m_notify = nullptr;
    }
    return hr;
}

// Called by the renderer for each frame. It copies the picture to the shared target and marks the
// new ring slot as stale; getFrameTexture later does the copy into the ring on the engine's side.
platform::HRESULT CDX11VXGLVMRAllocator::PresentImage(uintptr_t, platform::media::PresentationInfo* info) {
    PresenterLockScope held(m_lock);
    // Before initialization or after termination the frame is dropped with a success code, so the
    // renderer sees no error.
    if (m_surfaceCount == 0)
        return platform::S_OK;
    if (info == nullptr || info->lpSurf == nullptr)
        return platform::E_POINTER;
    if (m_shared == nullptr)
        return platform::E_FAIL;
    // Moving on before the copy leaves the slot last handed out by getFrameTexture unchanged while
    // display lists may still use it. If kRingSize were 3, the slots would run 0, 1, 2, 0.
    m_ring = (m_ring + 1) % int32_t(kRingSize);
    const platform::HRESULT hr = m_surfaceDevice->StretchRect(info->lpSurf, m_shared);
    if (platform::SUCCEEDED(hr)) {
        // A read lock waits until the copy has completed before the frame is announced.
        uint8_t* bits = nullptr;
        uint32_t pitch = 0;
        if (platform::SUCCEEDED(m_shared->LockRect(true, &bits, &pitch)))
            m_shared->UnlockRect();
    }
    m_copied[m_ring] = 0;
    m_presented = *info;
    return hr;
}

// Returns the current slot's record, or null while no movie surfaces exist. The record belongs to
// m_textures and no reference is added for the caller. The presenter lock is taken before the
// device lock, and code that needs both must keep that order.
const S_TEXTURE_DATA* CDX11VXGLVMRAllocator::getFrameTexture(int64_t* start, int64_t* end) {
    PresenterLockScope held(m_lock);
    if (m_textures == nullptr || m_sharedTexture == nullptr)
        return nullptr;
    S_TEXTURE_DATA& record = m_textures->getRecord(m_ring);
    // The flag limits the work to one copy per presented frame; further calls before the next
    // PresentImage return the same slot.
    if (m_copied[m_ring] == 0) {
        m_device->lock();
        if (platform::gpu::DeviceContext* immediate = m_device->getGpuContext())
            immediate->CopyResource(record.resource, m_sharedTexture);
        m_device->unlock();
        m_copied[m_ring] = 1;
    }
    // The times are those of the last presented frame, in the renderer's units; either pointer may
    // be null.
    if (start != nullptr)
        *start = m_presented.rtStart;
    if (end != nullptr)
        *end = m_presented.rtEnd;
    return &record;
}

} // namespace vxgl
