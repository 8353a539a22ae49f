// Framework shader classes over the graphics library's: the outline shader, the effect shader,
// the translucent eye shader (each adding one row of its own behind its base's) and the S4 skin
// shader. Their drawing behaviour beyond their bases comes with the passes that draw them.
#pragma once

#include <cstdint>

#include "vxgl/material/EffectShader.h"
#include "vxgl/material/OutlineShader.h"
#include "vxgl/shader/ConcreteShaders.h"

namespace ambrix {

// Row 13: the material colour "cvColor".
class AXOutlineShader : public vxgl::COutlineShader {
public:
    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();
};

// The shader part of the effect shader is its second base; row 17: "HdrRangeInv".
class AXEffectShader : public vxgl::CVXGLPhysicallyBasedEffectShader {
public:
    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();
    // The physically based effect's preparation, then "HdrRangeInv" 1; nothing is written when the
    // base fails.
    bool prepareTextureSlots() override;
};

// Row 5: the material colour "cvColor".
class AXEyeTShader : public vxgl::CTwinkleEyeTranslucenceShader {
public:
    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();
};

// The skin-scattering shader of the S4 path. Its "mV2W" row reads a storage record of its own:
// {element size 64, 0, current element 0, element count 4} followed by room for four matrices.
class AXS4SkinShader : public vxgl::CShader {
public:
    struct ViewToWorldStorage {
        uint32_t elementSize = 64;
        uint32_t reserved = 0;
        uint32_t currentElement = 0;
        uint32_t elementCount = 4;
        float matrices[4][16] = {};
    };

    static const vxgl::S_PARAM_SET_DESC* getParameterDescription();
    const ViewToWorldStorage& getViewToWorldStorage() const { return m_viewToWorld; }

private:
    ViewToWorldStorage m_viewToWorld;
};

} // namespace ambrix
