// The movie allocator-presenter: the media graph's renderless video renderer asks it for surfaces
// and presents every decoded frame to it. It copies each frame onto one render target shared with
// the GPU device and, when the player asks for the frame, copies that into one of four engine
// textures, which rotate so that the texture being filled is not the one recently drawn. Both
// sides run under its critical section; its reference count is COM style.
#pragma once

#include "vxgl/dx11/TextureData.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/media/MediaGraph.h"

#include <atomic>
#include <cstdint>

struct VxglProbe;

namespace vxgl {

class CDX11CriticalSection;
class CDX11GraphicsDevice;
class CDX11TexContextMaster;

class CDX11VXGLVMRAllocator final : public platform::media::ISurfaceAllocator,
                                    public platform::media::IImagePresenter {
public:
    static constexpr uint32_t kMaxSurfaces = 16;
    static constexpr uint32_t kRingSize = 4;

    // Takes its own references on the device, the lock and the surface device; count 1.
    static CDX11VXGLVMRAllocator* create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                         CDX11CriticalSection* lock, platform::media::SurfaceDevice* surfaces);

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    platform::HRESULT InitializeDevice(uintptr_t userId, platform::media::AllocationInfo* info,
                                       uint32_t* buffers) override;
    platform::HRESULT TerminateDevice(uintptr_t userId) override;
    platform::HRESULT GetSurface(uintptr_t userId, uint32_t index, uint32_t flags,
                                 platform::media::Surface** surface) override;
    platform::HRESULT AdviseNotify(platform::media::ISurfaceAllocatorNotify* notify) override;
    platform::HRESULT StartPresenting(uintptr_t) override { return platform::S_OK; }
    platform::HRESULT StopPresenting(uintptr_t) override { return platform::S_OK; }
    platform::HRESULT PresentImage(uintptr_t userId, platform::media::PresentationInfo* info) override;

    // The newest frame as an engine texture (copied on the first ask), with its times; null
    // before the textures exist.
    const S_TEXTURE_DATA* getFrameTexture(int64_t* start, int64_t* end);

    platform::media::SurfaceDevice* getSurfaceDevice() const { return m_surfaceDevice; }
    uint32_t getSurfaceCount() const { return m_surfaceCount; }
    int32_t getRingIndex() const { return m_ring; }
    int32_t getFormatCode() const { return m_formatCode; }
    bool isSlotCopied(uint32_t slot) const { return slot < kRingSize && m_copied[slot] != 0; }
    bool hasNotify() const { return m_notify != nullptr; }

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    CDX11VXGLVMRAllocator(IMemoryAllocator* allocator, CDX11GraphicsDevice* device, CDX11CriticalSection* lock,
                          platform::media::SurfaceDevice* surfaces);
    ~CDX11VXGLVMRAllocator();
    void releaseSurfaces();
    bool makeEngineTextures(uint32_t width, uint32_t height);

    IMemoryAllocator* m_allocator;
    CDX11GraphicsDevice* m_device;
    CDX11CriticalSection* m_lock;
    platform::media::SurfaceDevice* m_surfaceDevice;
    platform::media::ISurfaceAllocatorNotify* m_notify = nullptr;
    uint32_t m_surfaceCount = 0;
    platform::media::Surface* m_surfaces[kMaxSurfaces] = {};
    platform::media::Surface* m_shared = nullptr;
    platform::media::SharedHandle m_sharedHandle = 0;
    platform::gpu::Texture2D* m_sharedTexture = nullptr;
    CDX11TexContextMaster* m_textures = nullptr;
    uint8_t m_copied[kRingSize] = {};
    int32_t m_ring = 0;
    platform::media::PresentationInfo m_presented{};
    platform::media::AllocationInfo m_allocation{};
    int32_t m_formatCode = 0;
    std::atomic<uint32_t> m_refs{1};
};

} // namespace vxgl
