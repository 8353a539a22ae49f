// Light propagation volumes: the double-buffered volume groups, the cascaded volume and the system
// that injects the reflective shadow map and propagates it.
#include "vxgl/lpv/LightPropagationVolume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/lpv/SceneVoxelizer.h"
#include "vxgl/material/LightPropagationShaders.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/dx11/GpuBuffers.h"

namespace vxgl {

namespace {

// Engine format code of every volume texture.
constexpr int32_t kLpvVolumeFormat = 3;
constexpr float kLpvPi = 3.14159265358979f;

const S_ALLOC_TAG kLpvObjectTag{kLpvAllocCategory, 0, nullptr};

// The block arrives zeroed and 16-byte aligned, and placement new then builds the object in it. A
// null source or a failed allocation gives nullptr, so callers have to test the result. Plain
// delete does not fit such an object: it goes back through destroyLpvObject with the same source.
template <typename T>
T* constructLpvObject(IMemoryAllocator* source) {
    if (source == nullptr)
        return nullptr;
    void* block = source->allocateAlignedZero(sizeof(T), 16, kLpvObjectTag);
    return block != nullptr ? new (block) T() : nullptr;
}

// Counterpart of constructLpvObject: placement new needs an explicit destructor call before the
// block returns to its source. A null object is accepted, so empty slots can be passed without a
// test.
template <typename T>
void destroyLpvObject(IMemoryAllocator* source, T* object) {
    if (object == nullptr)
        return;
    object->~T();
    if (source != nullptr)
        source->free(object);
}

// Returns raw zeroed memory and runs no constructors, so elements start as all-zero bytes until
// the caller writes them. The size is multiplied in 64 bits, which keeps a large count from
// wrapping before the allocator sees it.
template <typename T>
T* allocateLpvArray(IMemoryAllocator* source, uint32_t count) {
    void* block = source->allocateAlignedZero(uint64_t(sizeof(T)) * count, 16, kLpvObjectTag);
    return static_cast<T*>(block);
}

// A null slot is ignored, which lets callers pass the result of valueSlot straight in without
// checking each row. memcpy is used because the slot is a plain byte pointer with no promised
// alignment.
void putLpvInt(uint8_t* slot, int32_t value) {
    if (slot != nullptr)
        std::memcpy(slot, &value, 4);
}
void putLpvFloat(uint8_t* slot, float value) {
    if (slot != nullptr)
        std::memcpy(slot, &value, 4);
}
// Copies the sixteen floats in the order Matrix4 stores them, without a transpose, so the shader
// has to read the same row-vector layout the matrices here are built in.
void putLpvMatrix(uint8_t* slot, const Matrix4& value) {
    if (slot != nullptr)
        std::memcpy(slot, value.raw(), 64);
}

// Passes null through, so a group without a texture in some slot yields a null target instead of a
// dereference.
CDX11Surface* volumeSurface(CDX11VolumeTexture* texture) { return texture != nullptr ? texture->getSurface(0) : nullptr; }

// The point the inverse light matrix maps a clip-space point to.
Vector3 unprojectLight(const Matrix4& inverseLight, float x, float y) {
    Vector4 out;
    // Clip depth is fixed at 1, so the corners that inject measures all lie on that one plane of
    // the light's volume.
    Matrix4::transformVector4(&out, inverseLight, Vector4(x, y, 1.0f, 1.0f));
    // Perspective divide. A w of exactly 0 is replaced by 1 so that the result stays free of a
    // division by zero.
    const float w = out[3] != 0.0f ? out[3] : 1.0f;
    return Vector3(out[0] / w, out[1] / w, out[2] / w);
}

float pointDistance(const Vector3& a, const Vector3& b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// ---- volume group ----

CDX11VolumeTexture* CCombinedPropagationVolume::textureOf(uint32_t component, bool other) const {
    // The six slots hold two sets: 0 to 2 and 3 to 5. m_currentOffset is the first slot of the
    // current set, so the other set starts at 3 when the offset is 0 and at 0 otherwise.
    const uint32_t otherOffset = m_currentOffset == 0 ? 3 : 0;
    // A group built with one set has m_lastSet 0, and asking for its other set falls back to the
    // current one. Callers that must not get the same texture twice have to check isDoubleBuffered
    // first.
    const uint32_t base = other && m_lastSet != 0 ? otherOffset : m_currentOffset;
    // In a packed group one texture holds all components, so the component index is ignored. In a
    // separate group with offset 3, component 2 resolves to slot 5, and its counterpart in the
    // other set to slot 2.
    const uint32_t slot = base + (m_separate != 0 ? component : 0);
    return slot < 6 ? m_textures[slot] : nullptr;
}

void CCombinedPropagationVolume::releaseResources() {
    for (CDX11VolumeTexture*& texture : m_textures)
        replaceReference(texture, static_cast<CDX11VolumeTexture*>(nullptr));
}

// Creates one texture per set, or one per set and component when separate. On failure the textures
// made so far stay in m_textures, and the caller has to dispose of the whole group.
bool CCombinedPropagationVolume::build(CDX11GraphicsDevice* device, const char* name, uint32_t x, uint32_t y,
                                       uint32_t z, uint32_t cascades, uint32_t sets, uint32_t components,
                                       bool separate) {
    // The limits of two sets and three components follow from the six texture slots: the highest
    // index used is 1 * 3 + 2 = 5.
    if (device == nullptr || sets == 0 || sets > 2 || components == 0 || components > 3)
        return false;
    // Depth in 64 bits: a grid from the environment may be large.
    const uint64_t depth = separate ? uint64_t(z) * cascades : uint64_t(z) * components * cascades;
    // Cascades are stacked along depth, and packed components are stacked there too. With z 32, 3
    // cascades and 3 components, a separate texture is 96 deep and a packed one 288. Zero is
    // refused here, as is a depth that the cast to 32 bits below would cut short.
    if (depth == 0 || depth > 0xFFFFFFFFull)
        return false;
    // Holds 0 or 1, which textureOf reads as "there is a second set".
    m_lastSet = sets - 1;
    m_currentOffset = 0;
    m_separate = separate ? 1 : 0;
    m_components = components;
    for (uint32_t set = 0; set < sets; ++set)
        for (uint32_t component = 0; component < (separate ? components : 1); ++component) {
            CDX11VolumeTexture* texture = device->createVolumeTexture(x, y, uint32_t(depth), 1, kLpvVolumeFormat, true, true);
            if (texture == nullptr)
                return false;
            // Debugger names: volume, component and set, or volume and set.
            char label[CDX11TextureBase::kDebugNameLength];
            const char* volume = name != nullptr ? name : "";
            if (separate)
                std::snprintf(label, sizeof label, "%s %u %u", volume, component, set);
            else
                std::snprintf(label, sizeof label, "%s %u", volume, set);
            texture->setDebugName(label);
            // The pointer is stored without releasing what the slot held before, so build expects
            // a freshly constructed group. The index must match the layout textureOf assumes: set
            // 1, component 2 goes to slot 5.
            m_textures[set * 3 + component] = texture;
        }
    return true;
}

// ---- cascaded volume ----

void CCascadeLightPropagationVolume::freeArrays() {
    // The arrays came from allocateLpvArray without constructors, so they are freed as raw blocks
    // with no destructor calls.
    for (void* array : {static_cast<void*>(m_snapped), static_cast<void*>(m_previousSnapped),
                        static_cast<void*>(m_unsnapped), static_cast<void*>(m_previousUnsnapped),
                        static_cast<void*>(m_extents)})
        if (array != nullptr && m_memorySource != nullptr)
            m_memorySource->free(array);
    // Cleared so that a second call frees nothing twice, and so that updateCascades sees there is
    // nothing to write.
    m_snapped = m_previousSnapped = m_unsnapped = m_previousUnsnapped = nullptr;
    m_extents = nullptr;
}

// Gives up the groups and arrays but not the volume object itself, which destroyVolume frees
// afterwards. It copes with a partly built volume, since empty slots and null arrays are skipped.
void CCascadeLightPropagationVolume::releaseResources() {
    for (CCombinedPropagationVolume*& slot : m_slots) {
        destroyLpvObject(m_memorySource, slot);
        slot = nullptr;
    }
    freeArrays();
}

// Returns false at the first failure and leaves whatever was already stored in place. The caller
// then has to run releaseResources, as createVolume does through destroyVolume.
bool CCascadeLightPropagationVolume::build(IMemoryAllocator* memorySource, CDX11GraphicsDevice* device, uint32_t x,
                                           uint32_t y, uint32_t z, uint32_t cascades, float cascadeScale,
                                           const Vector4& originStep, uint32_t flags) {
    // Stored before any early return, because releaseResources frees through this member even when
    // build fails halfway.
    m_memorySource = memorySource;
    m_device = device;
    if (memorySource == nullptr || cascades == 0)
        return false;
    struct SlotPlan {
        const char* name;
        uint32_t sets;
        uint32_t components;
        bool separate;
    };
    // Indexed by slot number, so the rows must stay in the order of the SLOT_ constants. The
    // injection group keeps its components in separate textures because inject binds them as three
    // render targets; the other groups use one texture per set.
    static constexpr SlotPlan kPlans[kSlots] = {
        {"Injection", 2, 3, true}, {"Accumulate", 2, 3, false}, {"Propagate", 2, 3, false},
        {"Geometry", 1, 1, false}, {"Reflect", 1, 1, false},
    };
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        // From SLOT_GEOMETRY on, a group is built when the bit with its slot number is set in
        // flags: 8 for slot 3, 16 for slot 4. A slot left out stays null, and inject, propagate
        // and clear test for that.
        if (slot >= SLOT_GEOMETRY && (flags & (1u << slot)) == 0)
            continue;
        CCombinedPropagationVolume* group = constructLpvObject<CCombinedPropagationVolume>(memorySource);
        if (group == nullptr)
            return false;
        const SlotPlan& plan = kPlans[slot];
        // The failed group is not in m_slots yet, so releaseResources would not find it and it has
        // to be destroyed here.
        if (!group->build(device, plan.name, x, y, z, cascades, plan.sets, plan.components, plan.separate)) {
            destroyLpvObject(memorySource, group);
            return false;
        }
        m_slots[slot] = group;
    }
    m_cascades = cascades;
    m_cascadeScale = cascadeScale;
    m_originStep = originStep;
    m_sizeX = x;
    m_sizeY = y;
    m_sizeZ = z;
    // One element per cascade in each array. They are tested together below; if one is missing,
    // the others remain for freeArrays to return.
    m_snapped = allocateLpvArray<Matrix4>(memorySource, cascades);
    m_previousSnapped = allocateLpvArray<Matrix4>(memorySource, cascades);
    m_unsnapped = allocateLpvArray<Matrix4>(memorySource, cascades);
    m_previousUnsnapped = allocateLpvArray<Matrix4>(memorySource, cascades);
    m_extents = allocateLpvArray<Vector4>(memorySource, cascades);
    if (m_snapped == nullptr || m_previousSnapped == nullptr || m_unsnapped == nullptr ||
        m_previousUnsnapped == nullptr || m_extents == nullptr)
        return false;
    // The memory is all zero, and a zero matrix has no inverse. Identity gives propagate something
    // invertible, and gives the first updateCascades a usable matrix to move into the previous
    // slot. The extents stay zero until that call.
    for (uint32_t c = 0; c < cascades; ++c)
        m_snapped[c] = m_previousSnapped[c] = m_unsnapped[c] = m_previousUnsnapped[c] = Matrix4::identity();
    return true;
}

// Bits 1, 2, 4, 8 and 16 of flags pick the injection, accumulation, propagation, geometry and
// reflection groups. Views are first collected and then cleared in batches of equal size. The
// result is the number of views cleared, so it falls short of the number collected when a push
// fails, and is 0 without a device.
uint32_t CCascadeLightPropagationVolume::clear(uint32_t flags, uint32_t colour) {
    CDX11VolumeTexture* views[kMaxClearViews] = {};
    uint32_t count = 0;
    auto add = [&](CDX11VolumeTexture* texture) {
        if (texture != nullptr && count < kMaxClearViews)
            views[count++] = texture;
    };
    if ((flags & 1u) != 0 && m_slots[SLOT_INJECTION] != nullptr) {
        CCombinedPropagationVolume* injection = m_slots[SLOT_INJECTION];
        injection->restartSets();
        for (bool other : {false, true})
            for (uint32_t component = 0; component < 3; ++component)
                add(injection->textureOf(component, other));
    }
    if ((flags & 2u) != 0 && m_slots[SLOT_ACCUMULATION] != nullptr) {
        CCombinedPropagationVolume* accumulation = m_slots[SLOT_ACCUMULATION];
        accumulation->restartSets();
        add(accumulation->textureOf(0, false));
        // Without this test a single-set group would add the same texture twice, since textureOf
        // falls back to the current set.
        if (accumulation->isDoubleBuffered())
            add(accumulation->textureOf(0, true));
    }
    if ((flags & 4u) != 0 && m_slots[SLOT_PROPAGATION] != nullptr) {
        // No restartSets here, unlike the two groups above: which set is current stays as the last
        // propagate left it, and both sets are cleared.
        CCombinedPropagationVolume* propagation = m_slots[SLOT_PROPAGATION];
        if (propagation->isDoubleBuffered())
            add(propagation->textureOf(0, true));
        add(propagation->textureOf(0, false));
    }
    if ((flags & 8u) != 0 && m_slots[SLOT_GEOMETRY] != nullptr)
        add(m_slots[SLOT_GEOMETRY]->textureOf(0, false));
    if ((flags & 16u) != 0 && m_slots[SLOT_REFLECTION] != nullptr)
        add(m_slots[SLOT_REFLECTION]->textureOf(0, false));
    if (m_device == nullptr)
        return 0;
    // Equal-sized views are pushed together, at most 8 at a time.
    bool done[kMaxClearViews] = {};
    uint32_t cleared = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (done[i])
            continue;
        CDX11Surface* group[kMaxClearGroup] = {};
        uint32_t members = 0;
        // Direct3D 11 wants render targets that are bound together to match in size. With all
        // flags set and three packed components, the six injection textures, geometry and
        // reflection share depth z * cascades and fill one group of 8; the four accumulation and
        // propagation textures, three times as deep, form a second. Views left over when a group
        // is full are not marked done and start a later one.
        for (uint32_t j = i; j < count && members < kMaxClearGroup; ++j) {
            if (done[j] || views[j]->getWidth() != views[i]->getWidth() ||
                views[j]->getHeight() != views[i]->getHeight() || views[j]->getDepth() != views[i]->getDepth())
                continue;
            group[members++] = volumeSurface(views[j]);
            done[j] = true;
        }
        // Nothing is drawn between push and pop: the clear happens as part of the push, which
        // takes the colour.
        if (m_device->pushColorTargets(group, members, true, 15, colour)) {
            m_device->popRenderTargets(0);
            cleared += members;
        }
    }
    return cleared;
}

// Fills the per-cascade matrices and extents that inject and propagate read, so it belongs before
// both. Call it once per frame: a second call would move this frame's matrices into the previous
// slots and lose the real history.
void CCascadeLightPropagationVolume::updateCascades(const Matrix4& viewMatrix, const Vector3& size, bool centred) {
    if (m_snapped == nullptr)
        return;
    const uint32_t grid[3] = {m_sizeX, m_sizeY, m_sizeZ};
    for (uint32_t c = 0; c < m_cascades; ++c) {
        // The old matrices must be saved before they are overwritten below; propagate uses the
        // snapped pair to find last frame's position of a cell.
        m_previousSnapped[c] = m_snapped[c];
        m_previousUnsnapped[c] = m_unsnapped[c];
        // Growth is linear in the cascade index, not a power. With a scale of 2, cascades 0 to 3
        // get factors 1, 2, 4 and 6.
        const float factor = c > 0 ? float(c) * m_cascadeScale : 1.0f;
        const Vector3 extent(size[0] * factor, size[1] * factor, size[2] * factor);
        // Kept for inject, which derives the world size of a cell from it.
        m_extents[c] = Vector4(extent[0], extent[1], extent[2], 0.0f);
        // Cascade 0 gets no offset, and each further cascade moves by one more m_originStep.
        const Vector3 origin(m_originStep[0] * float(c), m_originStep[1] * float(c), m_originStep[2] * float(c));
        // Both matrices share every input except the last flag. inject and propagate work with the
        // snapped one.
        m_snapped[c] = lpvGridMatrix(viewMatrix, extent, grid, centred, origin, true);
        m_unsnapped[c] = lpvGridMatrix(viewMatrix, extent, grid, centred, origin, false);
    }
}

// ---- system ----

CLightPropagationVolumeSystem* CLightPropagationVolumeSystem::create(CDX11GraphicsDevice* device,
                                                                     IMemoryAllocator* memorySource) {
    IMemoryAllocator* source = lpvMemorySource(memorySource);
    if (source == nullptr)
        return nullptr;
    void* block = source->allocateAlignedZero(sizeof(CLightPropagationVolumeSystem), 16, kLpvObjectTag);
    if (block == nullptr)
        return nullptr;
    auto* system = new (block) CLightPropagationVolumeSystem();
    // Remembered because destroySelf has to return the object's own block to the source it came
    // from.
    system->m_memorySource = source;
    system->m_device = device;
    // The caller receives the system with a reference already taken and has to release it.
    system->addRef();
    return system;
}

// The shader references are dropped first, while the object is still alive.
void CLightPropagationVolumeSystem::destroySelf() {
    replaceReference(m_injection, static_cast<CLPVInjectionShader*>(nullptr));
    replaceReference(m_propagation, static_cast<CLPVPropagationShader*>(nullptr));
    // Copied to a local because members must not be read once the destructor has run, and the
    // source is still needed to free the block.
    IMemoryAllocator* source = m_memorySource;
    this->~CLightPropagationVolumeSystem();
    if (source != nullptr)
        source->free(this);
}

void CLightPropagationVolumeSystem::setInjectionShader(CLPVInjectionShader* shader) {
    replaceReference(m_injection, shader);
}

void CLightPropagationVolumeSystem::setPropagationShader(CLPVPropagationShader* shader) {
    replaceReference(m_propagation, shader);
}

// Returns a fully built volume or nullptr. The caller owns it and hands it back through
// destroyVolume of this system, whose memory source it was allocated from.
CCascadeLightPropagationVolume* CLightPropagationVolumeSystem::createVolume(uint32_t x, uint32_t y, uint32_t z,
                                                                            uint32_t cascades, float cascadeScale,
                                                                            const Vector4& originStep, uint32_t flags) {
    if (m_memorySource == nullptr)
        return nullptr;
    auto* volume = constructLpvObject<CCascadeLightPropagationVolume>(m_memorySource);
    if (volume == nullptr)
        return nullptr;
    if (!volume->build(m_memorySource, m_device, x, y, z, cascades, cascadeScale, originStep, flags)) {
        // A half-built volume is of no use to the passes: it goes at once.
        destroyVolume(volume);
        return nullptr;
    }
    return volume;
}

// The groups and arrays go first, while the volume still holds the pointers to them; then the
// object itself is destroyed and freed. Null is accepted.
void CLightPropagationVolumeSystem::destroyVolume(CCascadeLightPropagationVolume* volume) {
    if (volume == nullptr)
        return;
    volume->releaseResources();
    destroyLpvObject(m_memorySource, volume);
}

// Draws one point per RSM texel into the three injection textures, once per cascade, and can
// follow each cascade with a second draw into the geometry volumes. It needs the matrices and
// extents of updateCascades. Without a volume, a device or rsmTarget0 it returns before touching
// any state.
void CLightPropagationVolumeSystem::inject(CCascadeLightPropagationVolume* volume, CDX11Texture* rsmTarget0,
                                           CDX11Texture* rsmTarget1, CDX11Texture* rsmDepth,
                                           CDX11Texture* rsmTarget2, const S_LPV_INJECTION_PARAMS& params,
                                           int32_t variant, int32_t extra) {
    CDX11GraphicsDevice* rc = m_device;
    CCombinedPropagationVolume* injection = volume != nullptr ? volume->getSlot(volume->SLOT_INJECTION) : nullptr;
    if (rc == nullptr || injection == nullptr || rsmTarget0 == nullptr)
        return;
    const uint32_t width = rsmTarget0->getWidth();
    const uint32_t height = rsmTarget0->getHeight();

    // States: blending into targets 0..2 with every channel written; no depth or stencil test.
    const auto& cache = rc->getRecordCache();
    // Copied by value: cache is a reference to live state, which the calls below change.
    const uint32_t savedBlend = cache.blendWords[0];
    bool savedEnable[3];
    // kBlendAdd sums the texels that land in one cell, so the flux has to be weighted by area
    // below. kBlendMax keeps the larger value, and the weight stays 1.
    rc->setBlendMode(params.scatter != 0 ? kBlendAdd : kBlendMax);
    for (uint32_t t = 0; t < 3; ++t) {
        rc->setColorWriteMask(t, true, true, true, true);
        // Has to be read before setBlendEnable on the next line, or the restore at the end would
        // bring back the forced value.
        savedEnable[t] = cache.blendEnable[t];
        rc->setBlendEnable(t, true);
    }
    rc->setDepthTestEnable(false);
    rc->setRenderState25(false);

    Matrix4 inverseLight = Matrix4::identity();
    Matrix4::inverse(&inverseLight, params.lightViewProjection);
    float weight = 1.0f;
    // The weight is the world area one RSM texel covers, found from three corners of the light's
    // plane. A light spanning 64 by 64 units with a 256 by 256 map gives 4096 / 65536 = 0.0625.
    // The max keeps an empty map from dividing by zero.
    if (params.scatter != 0) {
        const Vector3 corner = unprojectLight(inverseLight, 1.0f, 1.0f);
        const float worldWidth = pointDistance(corner, unprojectLight(inverseLight, -1.0f, 1.0f));
        const float worldHeight = pointDistance(corner, unprojectLight(inverseLight, 1.0f, -1.0f));
        weight = worldWidth * worldHeight / float(std::max(1u, width * height));
    }
    const uint32_t kind = getTextureKind(rsmTarget0->getData()) & 7u;
    // The pass depends on the kind of rsmTarget0, and the geometry draw below reuses it although
    // it reads rsmTarget2 in that place, so the two should be of the same kind.
    const int32_t pass = kind == 1 || kind == 4 ? 1 : 0;
    const int32_t sizeX = int32_t(volume->getSizeX()), sizeY = int32_t(volume->getSizeY()),
                  sizeZ = int32_t(volume->getSizeZ());

    // Light goes into the set that is current after a restart. propagate restarts the group as
    // well before each cascade, and so finds the light there.
    injection->restartSets();
    for (uint32_t c = 0; c < volume->getCascadeCount(); ++c) {
        // RSM clip space back to the world, then into the cascade's box (row vectors).
        Matrix4 rsmToVolume;
        Matrix4::multiply(&rsmToVolume, inverseLight, volume->getSnapped(c));
        float cascadeWeight = weight;
        if (params.scatter != 0) {
            const Vector4& extent = volume->getExtent(c);
            // Scales the weight by 4 pi over the surface area of one cell. An extent of 64 on a
            // grid of 32 gives cells of 2 units and 2 * (4 + 4 + 4) = 24 units of surface, so the
            // factor is about 0.524. Cells twice as wide get a quarter of that. Zero extents, as
            // before the first updateCascades, give weight 0.
            const float cx = extent[0] / float(sizeX), cy = extent[1] / float(sizeY), cz = extent[2] / float(sizeZ);
            const float faces = 2.0f * (cx * cy + cy * cz + cz * cx);
            cascadeWeight *= faces != 0.0f ? 4.0f * kLpvPi / faces : 0.0f;
        }
        // Every cascade draws into the same three textures, since cascades are stacked along
        // depth; ROW_CASCADE_LEVEL tells the shader which one is meant.
        CDX11Surface* targets[3] = {volumeSurface(injection->textureOf(0, false)), volumeSurface(injection->textureOf(1, false)),
                                    volumeSurface(injection->textureOf(2, false))};
        if (rc->pushColorTargets(targets, 3, true, 0, 0)) {
            CLPVInjectionShader* shader = m_injection;
            // end is called just where begin succeeded, and the pop below just where the push did.
            // Keep both pairs matched when adding an exit.
            if (shader != nullptr && shader->begin()) {
                shader->setInputResources(rsmTarget0, rsmTarget1, rsmDepth);
                // All rows have to be written between begin and apply, before the draw that uses
                // them.
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_RSM_WIDTH), int32_t(width));
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_RSM_HEIGHT), int32_t(height));
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_LPV_WIDTH), sizeX);
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_LPV_HEIGHT), sizeY);
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_LPV_DEPTH), sizeZ);
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_CASCADE_LEVEL), int32_t(c));
                // The caller's extra goes to the face row and variant to the array slice row.
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_FACE), extra);
                putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_ARRAY_SLICE), variant);
                putLpvFloat(shader->valueSlot(CLPVInjectionShader::ROW_DISPLACEMENT), params.displacement);
                // Without scatter cascadeWeight is 1, and the flux scale is lightScale alone.
                putLpvFloat(shader->valueSlot(CLPVInjectionShader::ROW_FLUX_SCALE), params.lightScale * cascadeWeight);
                putLpvFloat(shader->valueSlot(CLPVInjectionShader::ROW_SCATTER_INJECTION),
                           params.scatter != 0 ? params.scatterAmount : 0.0f);
                putLpvMatrix(shader->valueSlot(CLPVInjectionShader::ROW_RSM_TO_LPV), rsmToVolume);
                shader->setInjectionFlag(false);
                shader->setPass(pass);
                shader->apply();
                // One point per texel, placed from the vertex index alone: the vertex layout of the
                // last model drawn must not make the draw read its vertex buffer.
                rc->setVertexDeclaration(nullptr);
                // The vertex count is the texel count: a 256 by 256 map draws 65536 points.
                rc->drawPrimitive(0, 0, width * height);
                shader->clearPass();
                shader->end();
            }
            rc->popRenderTargets(0);
        }

        // The geometry volumes take the occluders the RSM saw, half a cell further in.
        CCombinedPropagationVolume* geometry = volume->getSlot(volume->SLOT_GEOMETRY);
        CCombinedPropagationVolume* reflection = volume->getSlot(volume->SLOT_REFLECTION);
        // This draw needs a geometry group and rsmTarget2. The reflection group is optional and,
        // when present, becomes the second target.
        if (params.geometryInjection != 0 && m_injection != nullptr && rsmTarget2 != nullptr && geometry != nullptr) {
            rc->setBlendMode(kBlendMax);
            CDX11Surface* occluders[2] = {volumeSurface(geometry->textureOf(0, false)),
                                          reflection != nullptr ? volumeSurface(reflection->textureOf(0, false)) : nullptr};
            const uint32_t occluderCount = occluders[1] != nullptr ? 2 : 1;
            if (rc->pushColorTargets(occluders, occluderCount, true, 0, 0)) {
                CLPVInjectionShader* shader = m_injection;
                if (shader->begin()) {
                    Matrix4 offset;
                    // The offset is a fraction of the whole box: on a grid of 32 half a cell is
                    // 0.5 / 32 = 0.015625.
                    Matrix4::translate(&offset, rsmToVolume,
                                       Vector3(0.5f / float(sizeX), 0.5f / float(sizeY), 0.5f / float(sizeZ)));
                    putLpvMatrix(shader->valueSlot(CLPVInjectionShader::ROW_RSM_TO_LPV), offset);
                    // Just the transform and the level are written for this draw. The map size,
                    // grid size and displacement rows are expected to hold what the light draw
                    // wrote.
                    putLpvInt(shader->valueSlot(CLPVInjectionShader::ROW_CASCADE_LEVEL), int32_t(c));
                    shader->setInputResources(rsmTarget2, rsmTarget1, rsmDepth);
                    // Tells the shader that this draw injects occluders; the light draw passes
                    // false.
                    shader->setInjectionFlag(true);
                    shader->setPass(pass);
                    shader->apply();
                    rc->setVertexDeclaration(nullptr);
                    rc->drawPrimitive(0, 0, uint32_t(rsmTarget2->getWidth()) * rsmTarget2->getHeight());
                    shader->clearPass();
                    shader->end();
                }
                rc->popRenderTargets(0);
            }
        }
    }

    // Blend enables and blend mode return to the saved values. Depth testing is not saved: it is
    // switched on whatever it was on entry.
    for (uint32_t t = 0; t < 3; ++t)
        rc->setBlendEnable(t, savedEnable[t]);
    rc->setBlendMode(savedBlend);
    rc->setDepthTestEnable(true);
}

// Runs each cascade through a number of compute iterations that alternate between the two sets of
// the injection and accumulation groups. The final iteration writes its sum to the propagation
// group, whose current set holds the previous call's result. Without the shader or one of those
// three groups nothing happens; geometry and reflection may be absent.
void CLightPropagationVolumeSystem::propagate(CCascadeLightPropagationVolume* volume,
                                              const S_LPV_PROPAGATION_PARAMS& params, CSceneVoxelBuffer* voxelBuffer) {
    CDX11GraphicsDevice* rc = m_device;
    CLPVPropagationShader* shader = m_propagation;
    if (volume == nullptr || rc == nullptr || shader == nullptr)
        return;
    CCombinedPropagationVolume* injection = volume->getSlot(volume->SLOT_INJECTION);
    CCombinedPropagationVolume* accumulation = volume->getSlot(volume->SLOT_ACCUMULATION);
    CCombinedPropagationVolume* propagation = volume->getSlot(volume->SLOT_PROPAGATION);
    if (injection == nullptr || accumulation == nullptr || propagation == nullptr)
        return;
    CCombinedPropagationVolume* geometry = volume->getSlot(volume->SLOT_GEOMETRY);
    CCombinedPropagationVolume* reflection = volume->getSlot(volume->SLOT_REFLECTION);
    const int32_t sizeZ = int32_t(volume->getSizeZ());

    // The group counts come from the shader, so call this after the pass is set and applied.
    // Without a size the dispatch is skipped.
    auto dispatch = [&]() {
        uint32_t x = 0, y = 0, z = 0;
        if (shader->getDispatchSize(&x, &y, &z))
            rc->dispatchCompute(x, y, z);
    };
    // Reads come from the current sets and writes go to the other ones, because Direct3D 11 does
    // not let a dispatch read and write the same texture through separate views. In the last
    // iteration the accumulated light goes to the propagation group's other set instead of back to
    // accumulation.
    auto bindGroups = [&](bool lastIteration) {
        CDX11TextureBase* current[3] = {injection->textureOf(0, false), injection->textureOf(1, false),
                                        injection->textureOf(2, false)};
        CDX11TextureBase* other[3] = {injection->textureOf(0, true), injection->textureOf(1, true),
                                      injection->textureOf(2, true)};
        shader->setSources(current, accumulation->textureOf(0, false));
        shader->setDestinations(other, lastIteration ? propagation->textureOf(0, true) : accumulation->textureOf(0, true));
    };

    for (uint32_t c = 0; c < volume->getCascadeCount(); ++c) {
        // Outer cascades can get more iterations: 4 plus 2 per cascade gives 4, 6 and 8 before the
        // clamp. The sum is formed in 64 bits, so large settings cannot overflow before they are
        // clamped.
        const int64_t wanted = int64_t(params.iterations) + int64_t(params.iterationsPerCascade) * int64_t(c);
        const int32_t n = int32_t(std::clamp<int64_t>(wanted, 0, kMaxIterations));
        // After an odd number of iterations the previous cascade leaves the second set current.
        // Without the restart this cascade would begin reading there, and not where inject wrote.
        injection->restartSets();
        accumulation->restartSets();
        // Maps this frame's cascade box onto the previous frame's (row vectors).
        Matrix4 inverseCurrent = Matrix4::identity();
        Matrix4::inverse(&inverseCurrent, volume->getSnapped(c));
        Matrix4 history;
        // A point goes from this frame's box to the world and from there into last frame's box. If
        // the cascade did not move, the product is the identity.
        Matrix4::multiply(&history, inverseCurrent, volume->getPreviousSnapped(c));

        shader->setFlagWord(5, false);
        if (!shader->begin())
            continue;
        // The voxel buffer counts just when the shader has a second pass; otherwise voxelWords is
        // null and the iterations take the branch without voxels.
        CSceneVoxelBuffer* voxels = shader->getPassCount() >= 2 ? voxelBuffer : nullptr;
        CDX11Buffer* voxelWords = voxels != nullptr ? voxels->getBuffer() : nullptr;

        // Runs once per cascade ahead of the iterations. No swapSets follows, so the first
        // iteration binds the same sources and destinations again.
        if (params.occlusion != 0 && voxelWords != nullptr && shader->setPass(1)) {
            bindGroups(false);
            putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_CASCADE_LEVEL), int32_t(c));
            putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_LPV_DEPTH), sizeZ);
            shader->setFlagWord(0, params.occlusion != 0);
            shader->setFlagWord(1, params.reflection != 0);
            shader->setFlagWord(6, true);
            shader->setVoxelBuffer(voxelWords);
            putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_USE_VOXEL_INFO), 1);
            shader->apply();
            dispatch();
            shader->clearPass2();
        }

        for (int32_t i = 0; i < n; ++i) {
            // With n equal to 1 the first iteration is also the last and writes straight to the
            // propagation group.
            const bool last = i == n - 1;
            if (shader->setPass(0)) {
                bindGroups(last);
                // The previous call's result. It stays the same for all cascades and iterations,
                // because the propagation group is swapped after the outer loop.
                shader->setExtraInput(propagation->textureOf(0, false));
                putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_CASCADE_LEVEL), int32_t(c));
                putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_PREVIOUS_LEVEL), 0);
                putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_ITERATION), i);
                putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_ITERATION_MAX), n);
                putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_LPV_DEPTH), sizeZ);
                putLpvFloat(shader->valueSlot(CLPVPropagationShader::ROW_FLUX_AMPLIFIER), params.fluxAmplification);
                // Just the last iteration receives the temporal factor and the matrix into the
                // previous frame's box. The others get -1, which also replaces the factor left by
                // the cascade before.
                if (last) {
                    putLpvFloat(shader->valueSlot(CLPVPropagationShader::ROW_INTERPOLATE), params.temporalFactor);
                    putLpvMatrix(shader->valueSlot(CLPVPropagationShader::ROW_NEW_TO_OLD), history);
                } else {
                    putLpvFloat(shader->valueSlot(CLPVPropagationShader::ROW_INTERPOLATE), -1.0f);
                }
                shader->setFlagWord(0, params.occlusion != 0);
                // With voxels, flag 0 set from params.occlusion just above is turned off again.
                // Flag 6, the buffer and ROW_USE_VOXEL_INFO change together, and the other branch
                // resets all three so that no earlier setting lingers.
                if (voxelWords != nullptr) {
                    shader->setFlagWord(0, false);
                    shader->setFlagWord(6, true);
                    shader->setVoxelBuffer(voxelWords);
                    putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_USE_VOXEL_INFO), 1);
                } else {
                    shader->setFlagWord(6, false);
                    shader->setVoxelBuffer(nullptr);
                    putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_USE_VOXEL_INFO), 0);
                }
                putLpvFloat(shader->valueSlot(CLPVPropagationShader::ROW_OCCLUSION_AMPLIFIER),
                           params.occlusionAmplification);
                shader->setFlagWord(1, params.reflection != 0);
                putLpvFloat(shader->valueSlot(CLPVPropagationShader::ROW_REFLECT_AMPLIFIER),
                           params.reflectionAmplification);
                // The two fade rows are written just when the flag is on; with a count of 0 or
                // less they keep old values behind a cleared flag.
                shader->setFlagWord(7, params.peripheryCount > 0);
                if (params.peripheryCount > 0) {
                    putLpvInt(shader->valueSlot(CLPVPropagationShader::ROW_PERIPHERAL_FADE_START), params.peripheryCount);
                    putLpvFloat(shader->valueSlot(CLPVPropagationShader::ROW_PERIPHERAL_FADE_FACTOR),
                               params.peripheryFadeFactor);
                }
                // Null is passed for a group the volume was built without.
                shader->setGeometryVolumes(geometry != nullptr ? geometry->textureOf(0, false) : nullptr,
                                           reflection != nullptr ? reflection->textureOf(0, false) : nullptr);
                shader->apply();
                dispatch();
                shader->clearPass2();
            }
            // This iteration's output becomes the next one's input. With n equal to 3,
            // accumulation is read from sets 0, 1 and 0, and written to 1, then 0, while the third
            // result goes to the propagation group.
            injection->swapSets();
            accumulation->swapSets();
        }
        shader->clearPass();
        shader->end();
    }
    // Swapped once, after all cascades: each writes its own part of the same texture, and a swap
    // inside the loop would spread them over both sets. Afterwards textureOf(0, false) gives the
    // new result, which the next call reads as history.
    propagation->swapSets();
}

} // namespace vxgl
