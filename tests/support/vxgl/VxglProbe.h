// What the engine's tests read of its private state and the engine never asks: the recycled nodes
// of a range heap, the graphics objects of an effect list's current frame, the records a layout
// file loader caches, a water shader's parameter as a vector, a fur shader's next ring texture and
// the broad phases of a collision engine; a graphics context's cached sampler keys, constant
// shadows and viewport count, the device's release queue, a video allocator's ring textures; a
// broad phase's moved count, the blocks a collision object pool has out; the tracker's debug table
// of sequence numbers; a post-effect pass's parameter bindings, a post-effect vertex shader's
// position offset and the texture creator's fixed-slot replaceable bit; a scene's light factor
// arrays; a view mask resource's corner record; the device's vertex declaration count; a cascade
// shadow mapper's cascades staged by the shadow tests; the deferred merge shader's bindings and
// textures; a river's grid and instance ring buffers; a sourced parameter row's size word;
// a reflection shader's second output and blur intermediate; a fixed light configuration
// of a shader without a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/ViewMask.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VMRAllocator.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/material/FurShaders.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/RealtimeLocalReflectionShader.h"
#include "vxgl/memory/RangeHeap.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"
#include "vxgl/posteffect/PostEffectVertexShader.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/water/OceanShader.h"
#include "vxgl/water/River.h"

struct VxglProbe {
    static uint32_t recycledNodeCount(const vxgl::CRangeHeap& heap) {
        uint32_t count = 0;
        for (const vxgl::S_RANGE_NODE* node = heap.m_recycledHead; node != nullptr; node = node->nextRecycled)
            ++count;
        return count;
    }
    static uint32_t graphicsObjectCount(const vxgl::CDX11EffectDisplayList& list) {
        return list.m_frames[list.getCurrentFrameIndex()].graphicsCount;
    }
    static uint32_t cachedRecordCount(const vxgl::scl::CVSCLFileLoader& loader) {
        return loader.m_textures.getCount() + loader.m_panes.getCount() + loader.m_curves.getCount() +
               loader.m_groups.getCount() + loader.m_animationTags.getCount();
    }
    static Vector4 paramVector(const vxgl::COceanShader& shader, uint32_t k) {
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        shader.getParam(k, v, 4);
        return Vector4(v[0], v[1], v[2], v[3]);
    }
    // The view of the ring entry after the current one; null without a ring or with an empty one.
    static const vxgl::S_TEXTURE_DATA* nextRingTexture(const vxgl::CFurShader& shader) {
        const vxgl::CFurDirectionRing* ring = shader.getDirectionRing();
        return ring != nullptr && ring->count() != 0 ? ring->entry(ring->currentIndex() + 1).view : nullptr;
    }
    static uint64_t broadPhaseCount(const vxgl::CCollisionEngine& engine) {
        SpinLockGuard guard(&engine.m_spinLock);
        return engine.m_broadPhases.size();
    }

    // A graphics context's cached state; out-of-range stages and slots answer the empty value.
    static uint64_t samplerKey(const vxgl::CDX11GraphicsContext& c, int stage, uint32_t slot) {
        using C = vxgl::CDX11GraphicsContext;
        return stage >= 0 && stage < C::kStages && slot < uint32_t(C::kSamplerSlots) ? c.m_samplerKeys[stage][slot]
                                                                                      : vxgl::kNoSamplerKey;
    }
    static uint32_t constantDirtyMask(const vxgl::CDX11GraphicsContext& c, int stage) {
        return stage >= 0 && stage < vxgl::CDX11GraphicsContext::kStages ? c.m_dirtyMasks[stage] : 0;
    }
    static const uint8_t* constantShadow(const vxgl::CDX11GraphicsContext& c, int stage, int slot) {
        using C = vxgl::CDX11GraphicsContext;
        return stage >= 0 && stage < C::kStages && slot >= 0 && slot < C::kConstantSlots ? c.m_shadowData[stage][slot]
                                                                                          : nullptr;
    }
    static uint32_t constantShadowSize(const vxgl::CDX11GraphicsContext& c, int stage, int slot) {
        using C = vxgl::CDX11GraphicsContext;
        return stage >= 0 && stage < C::kStages && slot >= 0 && slot < C::kConstantSlots ? c.m_shadowSizes[stage][slot]
                                                                                          : 0;
    }
    static uint32_t viewportCount(const vxgl::CDX11GraphicsContext& c) {
        const vxgl::S_RENDER_TARGET_SET* set = c.getCurrentSet();
        return set ? set->viewportCount : 0;
    }
    static size_t releaseQueueLength(vxgl::CDX11GraphicsDevice& device) {
        std::lock_guard guard(device.m_releaseLock);
        return device.m_releaseQueue.size();
    }
    static const vxgl::S_TEXTURE_DATA* ringTexture(const vxgl::CDX11VXGLVMRAllocator& a, uint32_t slot) {
        using A = vxgl::CDX11VXGLVMRAllocator;
        return a.m_textures != nullptr && slot < A::kRingSize ? &a.m_textures->getRecord(int32_t(slot)) : nullptr;
    }

    // The moved objects a broad phase holds for its next update (emptied positions not counted).
    static uint64_t movedCount(const vxgl::CCollisionBroadPhase& bp) {
        SpinLockGuard guard(&bp.m_spinLock);
        const vxgl::CCollisionBpGrid& grid = bp.m_grid;
        const uint64_t movedEntries = std::min<uint64_t>(grid.movedCount(), grid.m_moved.size());
        return uint64_t(std::count_if(grid.m_moved.begin(), grid.m_moved.begin() + int64_t(movedEntries),
                                      [](vxgl::CCollisionObject* o) { return o != nullptr; }));
    }
    static uint64_t blocksInUse(const vxgl::CCollisionObjectPool& pool) {
        std::lock_guard<std::mutex> guard(pool.m_mutex);
        return pool.m_blocksInUse;
    }

    // An allocation tracker's debug table: false for an index outside it.
    static bool setDebugSequence(vxgl::CRangeAllocationTracker& tracker, size_t index, uint32_t sequence) {
        if (index >= tracker.m_debugTable.size())
            return false;
        tracker.m_debugTable[index] = sequence;
        return true;
    }
    static void clearDebugTable(vxgl::CRangeAllocationTracker& tracker) { tracker.m_debugTable.fill(0); }

    // Parameter binding `index` of global pass k, through the pass's binding record; null out of range.
    static const vxgl::S_PE_PARAMETER_BINDING* parameterBinding(const vxgl::CPostEffectShader& shader, uint32_t k,
                                                                uint32_t index) {
        const vxgl::S_PE_PASS_BINDING* binding = shader.getPassBinding(k);
        return binding != nullptr && index < binding->parameterCount ? &binding->parameters[index] : nullptr;
    }
    static void setPositionOffset(vxgl::CPostEffectVertexShader& shader, float x, float y) {
        shader.m_positionOffset[0] = x;
        shader.m_positionOffset[1] = y;
    }
    // Bit 1 of fixed slot 0-2; other slots are left alone.
    static void setReplaceable(vxgl::CPostEffectTextureCreator& creator, uint32_t usage, bool replaceable) {
        using T = vxgl::CPostEffectTextureCreator;
        if (usage >= T::kFixedSlots)
            return;
        if (replaceable)
            creator.m_entries[usage].flags |= T::kReplaceable;
        else
            creator.m_entries[usage].flags &= ~T::kReplaceable;
    }

    // Factor arrays of a scene's directional, point and spot groups; null without them.
    static const float* factors(const vxgl::CSceneContext& scene, int group) { return scene.factorData(group); }

    // Points a view mask's resource at a corner record kept elsewhere (its sets and rotations with it).
    using ViewMaskResource = vxgl::scl::prvt::CViewMaskGraphicsResource;
    static void useCornerRecord(ViewMaskResource& resource, ViewMaskResource::S_CORNER_RECORD* record, bool rotated) {
        using R = ViewMaskResource;
        resource.m_record = record;
        resource.m_flags = record == nullptr ? 0 : uint8_t(R::kFlagOwnsRecord | (rotated ? R::kFlagRotatedCorners : 0));
    }

    static uint32_t declarationCount(vxgl::CDX11GraphicsDevice& device) {
        std::lock_guard guard(device.m_declarationLock);
        return uint32_t(device.m_declarations.size());
    }

    // Cascade i (below the cascade limit) draws with value and table (not owned); the cascade count
    // grows to cover it.
    static void setCascade(vxgl::CCascadeLSPShadowMapper& mapper, int32_t i, uint32_t value,
                           vxgl::CShaderParamBlock* table) {
        if (i < 0 || i >= vxgl::CCascadeLSPShadowMapper::kMaxCascades)
            return;
        mapper.m_cascades[i] = {value, table};
        if (uint32_t(i) >= mapper.m_cascadeCount)
            mapper.setCascades(uint32_t(i) + 1, mapper.m_publication.splitDistances);
    }
    // Stores cascade i's matrix, offset and depth-to-light rows as given.
    static void setCascadeView(vxgl::CCascadeLSPShadowMapper& mapper, int32_t i, const float matrix[16],
                               const float offset[4], const float depthToLightZ[8]) {
        if (i < 0 || i >= vxgl::CCascadeLSPShadowMapper::kMaxCascades)
            return;
        std::copy_n(matrix, 16, mapper.m_publication.viewProjections[i].raw());
        std::copy_n(offset, 4, mapper.m_publication.uvRects[i].raw());
        std::copy_n(depthToLightZ, 4, mapper.m_publication.depthToLightZ[i][0].raw());
        std::copy_n(depthToLightZ + 4, 4, mapper.m_publication.depthToLightZ[i][1].raw());
    }

    // The merge shader's binding and texture of a usage kind; null for a kind it does not merge.
    static const vxgl::S_TEXTURE_DATA* mergeBinding(const vxgl::CPhysicallyBasedMergeRLR2Shader& shader,
                                                    uint32_t usageKind) {
        const int32_t n = vxgl::CPhysicallyBasedMergeRLR2Shader::mergeIndex(usageKind);
        return n >= 0 ? shader.m_mergeBindings[n] : nullptr;
    }
    static vxgl::CResource* mergeTexture(const vxgl::CPhysicallyBasedMergeRLR2Shader& shader, uint32_t usageKind) {
        const int32_t n = vxgl::CPhysicallyBasedMergeRLR2Shader::mergeIndex(usageKind);
        return n >= 0 ? shader.m_mergeTextures[n] : nullptr;
    }

    // A river's ring buffers; null past the ring.
    static vxgl::CDX11VertexStream* riverGridBuffer(const vxgl::CRiver& river, uint32_t slot) {
        return slot < river.m_ringSize ? river.m_gridBuffers[slot].buffer : nullptr;
    }
    static vxgl::CDX11VertexStream* riverInstanceBuffer(const vxgl::CRiver& river, uint32_t slot) {
        return slot < river.m_ringSize ? river.m_instanceBuffers[slot].buffer : nullptr;
    }

    // The size word a sourced row keeps after its storage pointer.
    static uint32_t sizeWord(const vxgl::S_PARAM_ROW& row) {
        uint32_t word;
        std::memcpy(&word, row.value + 8, 4);
        return word;
    }

    // A reflection shader's second output and blur intermediate, each holding a reference.
    static void setReflectionSecondOutput(vxgl::CPhysicallyBasedRealtimeLocalReflectionShader& shader,
                                          vxgl::CDX11Texture* texture) {
        exchangeCounted(shader.m_secondOutput, texture);
    }
    static void setReflectionBlurIntermediate(vxgl::CPhysicallyBasedRealtimeLocalReflectionShader& shader,
                                              vxgl::CDX11Texture* texture) {
        exchangeCounted(shader.m_intermediate, texture);
    }
    static void setLightConfiguration(vxgl::CShader& shader, const vxgl::S_LIGHT_CONFIGURATION& configuration) {
        shader.m_lightConfiguration = configuration;
        shader.m_tablePresence |= 1;
    }

    static void exchangeCounted(vxgl::CDX11Texture*& slot, vxgl::CDX11Texture* object) {
        if (object != nullptr)
            object->addRef();
        if (slot != nullptr)
            slot->release();
        slot = object;
    }
};
