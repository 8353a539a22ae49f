// The compute programs of particles simulated on the GPU and where each of their named constants
// lives. One manager serves every effect of an effect system: the GPU nodes of the particle
// effects read the program of their pass and effect kind from it and set each constant whose
// handle is not 0. The manager also keeps the depth source of screen-space collision and derives
// the two vectors the programs decode depth with.
//
// The programs are compiled into the engine (data/shaders/particle, named by the table of
// GpuParticlePrograms.h) and created on the graphics device once, at creation.
#pragma once

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

#include <cstdint>

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11HLComputeShader;
class CDX11TextureBase;
struct S_CAMERA;

// The programs, one per pass (a row of 13 slots by effect kind where a pass has kinds).
enum class GpuParticleProgram : int32_t {
    Initialise,
    Emit,
    ScreenEmit,
    LinkedUpdate,
    Update1,
    Update2,
    Update3,
    DepthCollision,
    IndirectArguments,
    VertexBuilding,
    LightAttributes,
    ClearCount,
};
inline constexpr int32_t kGpuParticlePrograms = 12;
inline constexpr int32_t kGpuParticleKinds = 13;
// The most names one program's lookup tables hold (both tables of a program together).
inline constexpr uint32_t kGpuParticleMaxConstants = 13;

// Flag bits of the depth source.
inline constexpr uint32_t kGpuDepthWholeView = 1u;
inline constexpr uint32_t kGpuDepthRange = 2u;

// Part of the depth texture that holds the view.
struct S_GPU_DEPTH_RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// The viewport the depth was rendered with.
struct S_GPU_DEPTH_VIEWPORT {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

class CDX11GPUParticleShaderManager final : public CSafeResource {
public:
    // The manager with one reference, or null: without a device, without memory, or when the
    // device refuses any program (those made are released with the half-built manager). Its
    // memory comes from the allocator (the device's when none is given), zero-filled, category 9.
    static CDX11GPUParticleShaderManager* create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator);

    // Releases every program, the depth and normal textures and the device, and frees the memory.
    void destroySelf() override;

    // Creates every program in pass order, looking up its names right after each creation; false
    // at the first program the device refuses.
    bool initialize();

    // The program of a pass for an effect kind (kind is ignored by the passes with one program);
    // null where the pass has no program for the kind.
    CDX11HLComputeShader* getShader(GpuParticleProgram program, int32_t kind = 0) const;
    // The constant handles of that program in the lookup order of constantNames (0: the program
    // does not declare the name, or there is no program); null for a program or kind outside the
    // tables.
    const uint32_t* getConstants(GpuParticleProgram program, int32_t kind = 0) const;
    // The names a program's handles are looked up by, in order; *count receives how many.
    static const char* const* constantNames(GpuParticleProgram program, uint32_t* count);
    // Threads per group of a program (dispatches of n threads use ceil(n / size) groups).
    static uint32_t threadGroupSize(GpuParticleProgram program);

    // Exchanges the counted texture references, keeps the camera (not owned) and the depth
    // format, takes the rectangle (the whole depth texture, or 1 x 1 without one, when null) and
    // the viewport (the back buffer over depth 0 to 1 when null), sets the two flag bits, then
    // recomputes vDDot and vDPort.
    void setDepthSource(CDX11TextureBase* depth, CDX11TextureBase* normal, const S_CAMERA* camera,
                        int32_t depthFormat, const S_GPU_DEPTH_RECT* rect,
                        const S_GPU_DEPTH_VIEWPORT* viewport, bool wholeView, bool depthRange);

    CDX11GraphicsDevice* getDevice() const { return m_device; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CDX11TextureBase* getDepthTexture() const { return m_depthTexture; }
    CDX11TextureBase* getNormalTexture() const { return m_normalTexture; }
    const S_CAMERA* getCamera() const { return m_camera; }
    int32_t getDepthFormat() const { return m_depthFormat; }
    const S_GPU_DEPTH_RECT& getDepthRect() const { return m_rect; }
    const S_GPU_DEPTH_VIEWPORT& getDepthViewport() const { return m_viewport; }
    uint32_t getDepthFlags() const { return m_flags; }
    // Depth decoding weights and the clip-to-texture mapping (x scale, x offset, y scale, y offset).
    const float* getDDot() const { return m_dDot; }
    const float* getDPort() const { return m_dPort; }

private:
    CDX11GPUParticleShaderManager(CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    ~CDX11GPUParticleShaderManager() override;
    void computeDepthVectors();

    struct S_SLOT {
        CDX11HLComputeShader* shader;
        uint32_t constants[kGpuParticleMaxConstants];
    };

    CDX11GraphicsDevice* m_device;
    IMemoryAllocator* m_allocator;
    S_SLOT m_slots[kGpuParticlePrograms][kGpuParticleKinds] = {};
    CDX11TextureBase* m_depthTexture = nullptr;
    CDX11TextureBase* m_normalTexture = nullptr;
    const S_CAMERA* m_camera = nullptr;
    int32_t m_depthFormat = 0;
    S_GPU_DEPTH_RECT m_rect;
    S_GPU_DEPTH_VIEWPORT m_viewport;
    uint32_t m_flags = 0;
    float m_dDot[4] = {};
    float m_dPort[4] = {};
};

// The GPU pass fan-out over the GPU nodes (flag 0x200) of a particle system block.
struct S_PARTICLE_SYSTEM;
// Asks every GPU node whether it needs the pass (node operation 26); every node is asked, and the
// answer is whether any said yes.
bool anyGpuNodeNeedsPass(S_PARTICLE_SYSTEM* system, void* context, float dt, int32_t pass);
// Has every GPU node record the pass (node operation 25); true when any node recorded it.
bool recordGpuNodePass(S_PARTICLE_SYSTEM* system, void* displayList, float dt, int32_t pass);

} // namespace vxgl
