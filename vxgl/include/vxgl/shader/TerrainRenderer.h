// The interface part of the terrain shaders, carried beside their shader part. The terrain
// subsystem calls the layer operations while it draws the layers of a terrain block; the defaults
// change nothing.
#pragma once

#include <cstdint>

namespace vxgl {

class CDX11SynergisticGraphicsContext;

class ITerrainRenderer {
public:
    virtual ~ITerrainRenderer() = default;
    // The layer mode the next layer is drawn in (the shader's begin, end and texture-slot
    // preparation reset it to kNoLayerMode).
    virtual void setLayerMode(int32_t mode) {}
    // Sets the render state of the current layer on context (layer, the terrain's layer record, is
    // not read); the answer is always true.
    virtual bool applyLayerState(CDX11SynergisticGraphicsContext* context, const void* layer, bool blended) {
        return true;
    }

    static constexpr int32_t kNoLayerMode = 0x7FFFFFFF;
    // The layer mode in which applyLayerState switches between the blended and the solid state.
    static constexpr int32_t kBlendedLayerMode = 1;
};

} // namespace vxgl
