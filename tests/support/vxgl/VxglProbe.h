// What the engine's tests read of its private state and the engine never asks: the recycled nodes
// of a range heap, the graphics objects of an effect list's current frame, the records a layout
// file loader caches, a water shader's parameter as a vector, a fur shader's next ring texture and
// the broad phases of a collision engine.
#pragma once

#include <cstdint>

#include "screenlayout/LayoutFileLoader.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/material/FurShaders.h"
#include "vxgl/memory/RangeHeap.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/water/OceanShader.h"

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
};
