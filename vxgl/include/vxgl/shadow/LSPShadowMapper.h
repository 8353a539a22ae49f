// The directional light's shadow mapper with the light-space perspective warp (LightSpaceWarp.h):
// each frame it decides between the warped and the uniform path, prepares its one warp state, hands
// out the matching caster collector and tester, and computes the light's view-projection.
#pragma once

#include <cstdint>

#include "vxgl/shadow/LightSpaceWarp.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

class CLSPShadowMapper : public CShadowMapper {
public:
    CLSPShadowMapper();
    int32_t getMapperKind() const override { return 1; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

    void gatherBounds() override;
    void computeMatrices() override;
    CasterCallback getCasterCollector(int32_t mode, IFrameAllocator* frame, uint32_t count) override;
    CasterCallback getCasterTester(int32_t mode) override;
    bool resetBounds() override;

    S_LSP_STATE& lspState() { return m_lspState; }
    S_LSP_SETTINGS& lspSettings() { return m_lspSettings; }
    bool isWarped() const { return m_lspSettings.warped != 0; }

private:
    static uint32_t collectWeighted(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t collectPlain(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t collectAabb(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t testClipped(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t testAabb(CShadowMapper* mapper, const Matrix4& box);

    S_LSP_STATE m_lspState;
    S_LSP_SETTINGS m_lspSettings;
};

// Room for 48 clip points per caster from the frame allocator, 16-byte aligned; null when the
// frame cannot hold them.
Vector4* reserveCasterPoints(IFrameAllocator* frame, uint64_t casters);

// The AABB collector of the uniform path for one state: an accepted caster's light-space box is
// merged and its nearest depth written (with the stable fit also kept as the state's minimum).
bool lspCollectCasterAabb(S_LSP_STATE* state, const Matrix4& casterBox, float* nearestDepth);

} // namespace vxgl
