// Light propagation volumes: the reflective shadow map of the main light is injected, one virtual
// point light per texel, into a camera-centred grid of spherical-harmonics volumes; compute passes
// then spread that light from cell to cell (optionally blocked by voxel occupancy) and blend it
// with the previous frame's result. Volume groups are double-buffered: a pass reads one set and
// writes the other, then the sets swap instead of being copied.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class CDX11VolumeTexture;
class CLPVInjectionShader;
class CLPVPropagationShader;
class CSceneVoxelBuffer;
class IMemoryAllocator;

class CLPVResource {
public:
    virtual ~CLPVResource() = default;
    virtual void releaseResources() = 0;
};

// One group of volume textures in one or two sets; set 0 uses slots 0..2, set 1 slots 3..5.
class CCombinedPropagationVolume final : public CLPVResource {
public:
    ~CCombinedPropagationVolume() override { releaseResources(); }

    // The slot of the current set (or the other set when asked and there are two) plus the
    // component when components are separate.
    CDX11VolumeTexture* textureOf(uint32_t component, bool other) const;
    void restartSets() { m_currentOffset = 0; }
    void swapSets() { m_currentOffset = m_currentOffset == 0 && m_lastSet != 0 ? 3 : 0; }
    bool isDoubleBuffered() const { return m_lastSet != 0; }
    bool hasSeparateComponents() const { return m_separate != 0; }
    uint32_t getCurrentOffset() const { return m_currentOffset; }
    uint32_t getComponentCount() const { return m_components; }
    CDX11VolumeTexture* getSlot(uint32_t slot) const { return slot < 6 ? m_textures[slot] : nullptr; }
    void releaseResources() override;

    // Makes the group's textures: per set, the components (one texture each when separate, else
    // one holding them one behind the other in depth). False when a texture cannot be made.
    bool build(CDX11GraphicsDevice* device, const char* name, uint32_t x, uint32_t y, uint32_t z, uint32_t cascades,
               uint32_t sets, uint32_t components, bool separate);

private:
    CDX11VolumeTexture* m_textures[6] = {};
    uint32_t m_lastSet = 0;
    uint32_t m_currentOffset = 0;
    uint32_t m_separate = 0;
    uint32_t m_components = 0;
};

class CCascadeLightPropagationVolume final : public CLPVResource {
public:
    enum Slot : uint32_t { SLOT_INJECTION = 0, SLOT_ACCUMULATION = 1, SLOT_PROPAGATION = 2, SLOT_GEOMETRY = 3, SLOT_REFLECTION = 4 };
    static constexpr uint32_t kSlots = 5;
    // Clear flags: bit n clears slot n.
    static constexpr uint32_t kClearAll = 31;
    // Views one clear gathers, and views one push takes.
    static constexpr uint32_t kMaxClearViews = 10;
    static constexpr uint32_t kMaxClearGroup = 8;

    ~CCascadeLightPropagationVolume() override { releaseResources(); }
    void releaseResources() override;

    // Builds the slots (3 with flags bit 3, 4 with bit 4) and the per-cascade arrays; false when an
    // allocation or a texture fails (the slots made so far stay for releaseResources).
    bool build(IMemoryAllocator* memorySource, CDX11GraphicsDevice* device, uint32_t x, uint32_t y, uint32_t z,
               uint32_t cascades, float cascadeScale, const Vector4& originStep, uint32_t flags);

    // Clears the volume textures the flags choose to the colour word, in groups of equal-sized
    // views of at most 8, on the device's recording context. Answers the views cleared.
    uint32_t clear(uint32_t flags, uint32_t colour);

    CCombinedPropagationVolume* getSlot(uint32_t slot) const { return slot < kSlots ? m_slots[slot] : nullptr; }
    uint32_t getCascadeCount() const { return m_cascades; }
    float getCascadeScale() const { return m_cascadeScale; }
    uint32_t getSizeX() const { return m_sizeX; }
    uint32_t getSizeY() const { return m_sizeY; }
    uint32_t getSizeZ() const { return m_sizeZ; }
    const Matrix4& getSnapped(uint32_t c) const { return m_snapped[c]; }
    const Matrix4& getPreviousSnapped(uint32_t c) const { return m_previousSnapped[c]; }
    const Matrix4& getUnsnapped(uint32_t c) const { return m_unsnapped[c]; }
    const Matrix4& getPreviousUnsnapped(uint32_t c) const { return m_previousUnsnapped[c]; }
    const Vector4& getExtent(uint32_t c) const { return m_extents[c]; }
    CDX11GraphicsDevice* getDevice() const { return m_device; }
    IMemoryAllocator* getMemorySource() const { return m_memorySource; }

    // Recomputes every cascade's matrices around the camera of the view matrix (see the system).
    void updateCascades(const Matrix4& viewMatrix, const Vector3& size, bool centred);

private:
    void freeArrays();

    IMemoryAllocator* m_memorySource = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    CCombinedPropagationVolume* m_slots[kSlots] = {};
    uint32_t m_cascades = 1;
    float m_cascadeScale = 1.0f;
    Vector4 m_originStep{0.0f, 0.0f, 0.0f, 0.0f};
    Matrix4* m_snapped = nullptr;
    Matrix4* m_previousSnapped = nullptr;
    Matrix4* m_unsnapped = nullptr;
    Matrix4* m_previousUnsnapped = nullptr;
    Vector4* m_extents = nullptr;
    uint32_t m_sizeY = 0;
    uint32_t m_sizeX = 0;
    uint32_t m_sizeZ = 0;
};

struct S_LPV_INJECTION_PARAMS {
    Matrix4 lightViewProjection = Matrix4::identity();
    float lightScale = 1.0f;
    float displacement = 1.0f;
    uint8_t geometryInjection = 1;
    uint8_t occlusion = 0;
    uint8_t scatter = 0;
    float scatterAmount = 0.0f;
};

struct S_LPV_PROPAGATION_PARAMS {
    int32_t iterations = 0;
    float fluxAmplification = 1.0f;
    uint8_t occlusion = 0;
    uint8_t reflection = 0;
    float occlusionAmplification = 0.0f;
    float reflectionAmplification = 0.0f;
    int32_t iterationsPerCascade = 0;
    float temporalFactor = 0.0f;
    int32_t peripheryCount = -1;
    float peripheryFadeFactor = 0.0f;
};

class CLightPropagationVolumeSystem final : public CSafeResource {
public:
    // Blend words of the injection: additive with the scatter mode, else the maximum.
    static constexpr uint32_t kBlendAdd = 0x111100;
    static constexpr uint32_t kBlendMax = 0x111144;
    static constexpr int32_t kMaxIterations = 0x7FFFFFFF;

    // A system of reference count 1 from the memory source (null: the engine system's allocator);
    // null when the allocation fails.
    static CLightPropagationVolumeSystem* create(CDX11GraphicsDevice* device, IMemoryAllocator* memorySource);

    void setInjectionShader(CLPVInjectionShader* shader);
    void setPropagationShader(CLPVPropagationShader* shader);
    CLPVInjectionShader* getInjectionShader() const { return m_injection; }
    CLPVPropagationShader* getPropagationShader() const { return m_propagation; }
    CDX11GraphicsDevice* getDevice() const { return m_device; }

    // A volume built for the grid, or null without a memory source. A volume whose build failed
    // part-way is destroyed and null answered.
    CCascadeLightPropagationVolume* createVolume(uint32_t x, uint32_t y, uint32_t z, uint32_t cascades,
                                                 float cascadeScale, const Vector4& originStep, uint32_t flags);
    void destroyVolume(CCascadeLightPropagationVolume* volume);

    void updateCascades(CCascadeLightPropagationVolume* volume, const Matrix4& viewMatrix, const Vector3& size,
                        bool centred) {
        if (volume != nullptr)
            volume->updateCascades(viewMatrix, size, centred);
    }
    // One point per texel of rsmTarget0 per cascade into the injection volumes, then (with the
    // geometry switch) one per texel of rsmTarget2 into the geometry and reflection volumes.
    void inject(CCascadeLightPropagationVolume* volume, CDX11Texture* rsmTarget0, CDX11Texture* rsmTarget1,
                CDX11Texture* rsmDepth, CDX11Texture* rsmTarget2, const S_LPV_INJECTION_PARAMS& params,
                int32_t variant, int32_t extra);
    // The iterations of every cascade, then the propagation slot's sets swap so that the texture
    // written last is current.
    void propagate(CCascadeLightPropagationVolume* volume, const S_LPV_PROPAGATION_PARAMS& params,
                   CSceneVoxelBuffer* voxelBuffer);

    void destroySelf() override;

private:
    CLightPropagationVolumeSystem() = default;
    ~CLightPropagationVolumeSystem() override = default;

    IMemoryAllocator* m_memorySource = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    CLPVInjectionShader* m_injection = nullptr;
    CLPVPropagationShader* m_propagation = nullptr;
};

} // namespace vxgl
